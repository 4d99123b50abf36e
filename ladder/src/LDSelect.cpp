// The selection of an LD body: clicks and ranges, the selection type that
// chooses the editing rule, and whether a command may change the clicked
// element.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <iec/COperatorManager.h>

// Keeps the selection as a list of element IDs, with the current element and the range end as its
// two ends, plus the clicked part, pin and network. Clicks clear the old state before the hit
// test, and ranges are lifted by GetSelectList until both ends share a parent. ChoiceType and
// IsModifyAble then judge what was selected. Clearing with keepEdit drops just the list and the
// range end: the current element survives, and ShiftLMouseClick needs it as its anchor.
void CLDPOU::ClearChosenData(bool keepEdit)
{
    m_selection.clear();
    m_nRangeEndID = -1;
    if (keepEdit)
        return;
    UpdateEditAndDestroy(true);
    m_nChosenPart = 0;
    m_nChosenPin = 0xFF;
    m_nCurrentID = -1;
    m_nSelectionNetwork = -1;
}

// Closes the in-place editor through the scene. Without a scene or an open editor it does nothing,
// so it can be called ahead of a change without checking.
void CLDPOU::UpdateEditAndDestroy(bool)
{
    if (CLDScene* scene = GetLDScene())
        if (scene->GetLabelEdit())
            scene->Enter(5, 5, true);
}

// Tests the POU comment alone. The comment is no element, hence ID -1 and pin 0xFF; on a miss the
// outputs stay untouched.
bool CLDPOU::MouseClick(const QPoint& p, char& part, int& id, char& pin)
{
    if (!m_rcComment.contains(QPointF(p)))
        return false;
    part = 6;
    id = -1;
    pin = char(0xFF);
    return true;
}

// Reports the hit through its outputs but does not make it the current element; that is left to
// the caller. The old selection is gone even when nothing is hit.
bool CLDPOU::LMouseClick(const QPoint& p, bool keepEdit, char& part, int& id, char& pin)
{
    ClearChosenData(keepEdit);
    CLDElement* root = Root();
    return root && root->HitTest(p.x(), p.y(), part, id, pin, this);
}

bool CLDPOU::ShiftLMouseClick(const QPoint& p)
{
    ClearChosenData(true);
    CLDElement* root = Root();
    char part = 0;
    int id = -1;
    char pin = char(0xFF);
    if (!root || !root->HitTest(p.x(), p.y(), part, id, pin, this))
        return false;
    CLDElement* anchor = CurrentElement();
    if (!anchor)
        return false;
    CLDElement* end = GetElement(id);
    // Set before the pair is checked, so a range that fails below still counts as one for
    // IsModifyAble, which then refuses.
    m_nRangeEndID = id;
    if (!end)
        return false;
    CLDElement* parent = nullptr;
    if (!GetSelectList(end, anchor, parent))
        return false;
    // The two ends now name the range at the level of their common parent.
    m_nCurrentID = anchor->GetID();
    m_nRangeEndID = end->GetID();
    return true;
}

// Decides whether two elements can span a range. Elements of different networks can, as they may
// climb to the networks themselves; within one network both must stand directly in a series or
// parallel group.
bool CLDPOU::IsCorrectMulSel(const CLDElement* a, const CLDElement* b) const
{
    if (!a || !b || a == b)
        return false;
    if (a->GetNetworkID() != b->GetNetworkID())
        return true;
    auto seriesOrParallel = [&](const CLDElement* e) {
        const CLDElement* parent = GetElement(e->GetParentID());
        return parent && (parent->inherits("CLDOr") || parent->inherits("CLDAnd"));
    };
    return seriesOrParallel(a) && seriesOrParallel(b);
}

// Lifts both ends until they are siblings, then appends the children from one to the other. The
// caller's pointers move along with them. It does not empty m_selection, so callers clear it
// first.
bool CLDPOU::GetSelectList(CLDElement*& end, CLDElement*& anchor, CLDElement*& parent)
{
    if (!IsCorrectMulSel(end, anchor))
        return false;
    // The deeper end climbs first: with depths 5 and 3 it goes up two parents. If one end lies
    // inside the other, both meet here and the range is that single element.
    while (end && anchor && end->GetDepth() != anchor->GetDepth()) {
        if (end->GetDepth() > anchor->GetDepth())
            end = GetElement(end->GetParentID());
        else
            anchor = GetElement(anchor->GetParentID());
    }
    while (end && anchor && end->GetParentID() != anchor->GetParentID()) {
        end = GetElement(end->GetParentID());
        anchor = GetElement(anchor->GetParentID());
    }
    if (!end || !anchor)
        return false;
    parent = GetElement(end->GetParentID());
    if (!parent)
        return false;
    // The order of the clicks does not matter: indexes 4 and 1 select children 1 to 4.
    const int from = qMin(end->GetIndex(), anchor->GetIndex());
    const int to = qMax(end->GetIndex(), anchor->GetIndex());
    for (int i = from; i <= to; ++i)
        m_selection.append(parent->GetChildID(i));
    return true;
}

// Finds the two ends of the range inside the selection band. The rectangle r chooses the network,
// while the elements are tested against m_rcBand, which must be set before the call.
bool CLDPOU::FindCircleEle(const QRectF& r, CLDElement*& first, CLDElement*& last)
{
    const CLDElement* root = Root();
    if (!root)
        return false;
    const QPoint topLeft = r.topLeft().toPoint();
    const QPoint bottomRight = r.bottomRight().toPoint();
    int networkId = -1;
    for (int id : root->Children()) {
        const CLDElement* network = GetElement(id);
        // Both corners must lie in the same network, so a band reaching across two networks
        // selects nothing.
        if (network && network->GetRect().contains(topLeft) && network->GetRect().contains(bottomRight)) {
            networkId = id;
            break;
        }
    }
    if (networkId < 0)
        return false;
    first = nullptr;
    last = nullptr;
    CLDElement* parent = nullptr;
    CLDElement* lastParent = nullptr;
    int low = 0, high = 0;
    for (CLDElement* e : qAsConst(m_elements)) {
        if (e->IsDetached() || e->GetNetworkID() != networkId)
            continue;
        const CLDElement* ownParent = GetElement(e->GetParentID());
        // A box inside a bracket does not count by itself.
        const bool takesPart = e->GetKind() == LDContact ||
                               (e->GetKind() == LDBox && !(ownParent && ownParent->GetKind() == LDBracket));
        if (!takesPart)
            continue;
        if (!m_rcBand.contains(e->GetRect().topLeft().toPoint()) ||
            !m_rcBand.contains(e->GetRect().bottomRight().toPoint()))
            continue;
        if (!first) {
            first = e;
            low = high = e->GetIndex();
            continue;
        }
        // The copy climbs instead of e, but first is passed by reference and climbs for good.
        // Later elements are therefore compared with the lifted element.
        CLDElement* a = e;
        // GetSelectList appends, and its list is mere scratch here; it is emptied again after the
        // loop.
        m_selection.clear();
        if (!GetSelectList(a, first, parent))
            continue;
        // Under the same parent the range widens: 1 to 2 with a new index 4 becomes 1 to 4. Under
        // a new parent it starts afresh, and nothing is lost because the earlier range lies inside
        // the lifted first.
        if (parent == lastParent) {
            low = qMin(low, a->GetIndex());
            high = qMax(high, a->GetIndex());
        } else {
            low = qMin(a->GetIndex(), first->GetIndex());
            high = qMax(a->GetIndex(), first->GetIndex());
        }
        lastParent = parent;
    }
    m_selection.clear();
    if (!first)
        return false;
    // Without a common parent just one element was caught, and it is both ends.
    if (lastParent) {
        first = GetElement(lastParent->GetChildID(low));
        last = GetElement(lastParent->GetChildID(high));
    } else {
        last = first;
    }
    return first && last;
}

// Gives the number of the editing rule for a selection, or 0 when there is none. The list must be
// in child order without gaps, as GetSelectList builds it, since only its ends are compared with
// the parent's.
LDSelectType CLDPOU::ChoiceType(QList<int>& list)
{
    if (list.isEmpty())
        return 0;
    if (list.size() == 1) {
        CLDElement* e = GetElement(list.first());
        return e ? e->GetSelectType(this) : 0;
    }
    const CLDElement* firstElement = GetElement(list.first());
    const CLDElement* parent = firstElement ? GetElement(firstElement->GetParentID()) : nullptr;
    if (!parent)
        return 0;
    const bool whole = parent->ChildCount() > 0 && list.first() == parent->GetChildID(0) &&
                       list.last() == parent->GetChildID(parent->ChildCount() - 1);
    switch (parent->GetKind()) {
    case LDOr:
        // A fully selected group is replaced in the list by the group itself. If an LDAnd has
        // children 7, 8 and 9, selecting all three gives its own ID and 6, while 7 and 8 alone
        // give 2.
        if (whole) {
            list = {parent->GetID()};
            return 5;
        }
        return 1;
    case LDAnd:
        if (whole) {
            list = {parent->GetID()};
            return 6;
        }
        return 2;
    case LDRoot: return 21;
    default: return 0;
    }
}

// Selects the given IDs, or nothing for an empty list. The argument must not be m_selection
// itself, because that is emptied before ids is read.
void CLDPOU::ModifyTheChosen(const QList<int>& ids)
{
    // Saved first, because ClearChosenData sets it to -1.
    const int network = m_nSelectionNetwork;
    ClearChosenData(false);
    if (ids.isEmpty())
        return;
    m_selection = ids;
    m_nCurrentID = ids.first();
    // A single element leaves the range end at -1, which IsModifyAble requires.
    if (ids.size() > 1)
        m_nRangeEndID = ids.last();
    const CLDElement* current = CurrentElement();
    m_nSelectionNetwork = current && current->GetKind() == LDNetwork ? current->GetID() : network;
    m_nChosenPart = 1;
}

bool CLDPOU::IsAbleENSwitch(const CLDElement* element) const
{
    const auto* box = qobject_cast<const CLDBox*>(element);
    return box && box->GetVisiblePinState(const_cast<CLDPOU*>(this)) == 3;
}

// Tells whether a command may act on the clicked part of the current element. A range is refused
// whatever the command.
bool CLDPOU::IsModifyAble(int command) const
{
    CLDElement* current = CurrentElement();
    if (!current || m_nRangeEndID >= 0)
        return false;
    const int part = m_nChosenPart;
    const int pin = m_nChosenPin;
    auto* box = qobject_cast<CLDBox*>(current);
    // A pin may lose what is linked into it.
    auto pinLinks = [&](int index) {
        // False for anything but a box, for a pin index that does not exist and for a pin with no
        // element linked.
        const CLDInPin* in = box ? box->GetInPin(index) : nullptr;
        return in && GetElement(in->GetLinkElementID());
    };
    switch (command) {
    case 17:
    case 80900:
        if (part == 2 || part == 3)
            return true;
        if (part != 1)
            return false;
        // Coils are decided by their kind before the general test below, which does not list them.
        if (const auto* coil = qobject_cast<const CLDOutput*>(current))
            return coil->GetCoilKind() == 0;
        return current->GetKind() == LDContact || current->GetKind() == LDReturn || current->GetKind() == LDJump;
    case 18:
    case 81200: return current->GetKind() == LDOutput;
    case 20:
        // An input can be added from the box itself or from an input pin, but not from pin 0,
        // which is EN.
        return box && (part == 1 || part == 2) && !(part == 2 && pin == 0) &&
               COperatorManager::CanOperatorAddInput(box->GetText());
    case 21: return part != 2 && part != 3 && IsAbleENSwitch(current);
    case 23: return part == 4 || (part == 3 && current->GetKind() == LDBracket);
    case 30:
    case 20600: {
        if (!box)
            return current->GetKind() == LDBracket;
        static const char* const extensible[] = {"ADD", "AND", "OR", "XOR", "MUX", "MUL"};
        bool named = false;
        for (const char* name : extensible)
            named = named || box->GetText().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        if (!named)
            return pinLinks(pin);
        const int n = box->InPins().size();
        const bool mux = box->GetText().compare(QLatin1String("MUX"), Qt::CaseInsensitive) == 0;
        // The count includes EN. An ADD with EN and three inputs has four pins and one to spare,
        // while a MUX needs five pins before one may go.
        const bool extra = n > 4 || (n == 4 && !mux);
        if (!extra)
            return pinLinks(pin);
        if (box->IsFlowPin(2, pin, const_cast<CLDPOU*>(this)))
            return pinLinks(pin);
        // In a bracket EN is kept hidden, so pin 0 itself cannot go, just what is linked into it.
        const CLDElement* parent = GetElement(box->GetParentID());
        if (parent && parent->GetKind() == LDBracket && pin == 0)
            return pinLinks(0);
        return true;
    }
    default: return false;
    }
}
