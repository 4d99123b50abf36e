/*
 * Keeps a ladder program body as a tree that is stored flat: m_elements owns the objects by ID,
 * while parents name their children, and pins their linked elements, by ID alone. The root has ID
 * 1, networks hang below it and the logic below those. Elements enter through CreateElement or
 * load, leave the body through RemoveElement and are freed by DelElementClear. CalcRelation
 * derives from the root which elements belong to the body, so it has to run after a change to the
 * tree before indices or save are relied on.
 */
#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <iec/CPOUDetail.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>

#include <QDataStream>
#include <QHash>
#include <QSet>

VP_REGISTER_POU_CLASS(vp::PouLang::LD, CLDPOU)

bool CLDPOU::m_bShowAddress = false;
bool CLDPOU::m_bDirToVar = false;
bool CLDPOU::m_bNetWorkComment = true;

CLDPOU::CLDPOU()
{
    m_strComment = QString::fromUtf8(kDefaultComment);
    m_strEditComment = m_strComment;
    m_pDetail = new CPOUDetail;
    InitLDElement();
}

CLDPOU::~CLDPOU()
{
    // The view lets go of the POU before the elements are deleted.
    if (m_pView)
        m_pView->SetPOU(nullptr);
    m_pView = nullptr;
    qDeleteAll(m_undo);
    qDeleteAll(m_redo);
    qDeleteAll(m_elements);
    m_elements.clear();
    delete m_pDetail;
}

// ---------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------

int CLDPOU::GetNewID() const
{
    // The search starts at the count plus one: with IDs 1, 2 and 5 stored it returns 4, with 1, 3
    // and 4 it finds 4 taken and returns 5. The ID is not reserved, so a caller has to insert its
    // element before asking again.
    int id = m_elements.size() + 1;
    while (m_elements.contains(id))
        ++id;
    return id;
}

// Stores the element under its own ID and takes ownership. Another element that held the ID is
// deleted, so pointers to it go stale.
void CLDPOU::SetElement(CLDElement* element)
{
    if (!element)
        return;
    CLDElement*& slot = m_elements[element->GetID()];
    if (slot && slot != element)
        delete slot;
    slot = element;
}

// Makes a bare object of the kind, without ID or owner and outside the store, so the caller owns
// it. An unknown kind gives null, which readBody turns into a refused stream.
CLDElement* CLDPOU::SerializeLDElement(int kind)
{
    switch (kind) {
    case LDRoot: return new CLDElement;
    case LDOr: return new CLDOr;
    case LDAnd: return new CLDAnd;
    case LDBox: return new CLDBox;
    case LDBracket: return new CLDBracket;
    case LDContact: return new CLDContact;
    case LDOutput: return new CLDOutput;
    case LDReturn: return new CLDReturn;
    case LDJump: return new CLDJump;
    case LDAssign: return new CLDAssign;
    case LDNetwork: return new CLDNetwork;
    case LDBranches: return new CLDBranches;
    default: return nullptr;
    }
}

// The new element is in the store at once, but adding it to a parent's child list is left to the
// caller, for networks too, which just get the root's ID as parent.
CLDElement* CLDPOU::CreateElement(int kind)
{
    CLDElement* e = SerializeLDElement(kind);
    if (!e)
        return nullptr;
    if (kind == LDNetwork)
        e->SetParentID(1);
    e->SetID(GetNewID());
    e->SetOwner(this);
    m_elements.insert(e->GetID(), e);
    // A box joins the scene once its pins exist (its creator adds it).
    if (kind != LDBox)
        AddEleItemToScene(e, false);
    return e;
}

CLDElement* CLDPOU::Factory(const CLDElement* element)
{
    if (!element)
        return nullptr;
    CLDElement* clone = SerializeLDElement(element->GetKind());
    if (clone)
        clone->CopyFrom(element);
    return clone;
}

// Frees an element and, by recursion, its children. IDs of 0 or below and IDs not in the store are
// ignored. The parent's child list is not touched: taking the ID out of it is the caller's part.
void CLDPOU::DelElementClear(int id)
{
    if (id <= 0)
        return;
    CLDElement* e = GetElement(id);
    if (!e)
        return;
    e->ReleaseSubObjects(this);
    // The element leaves the store before its children are freed, so a
    // child list that named it again could not reach it twice.
    m_elements.remove(id);
    const QVector<int> children = e->Children();
    for (int child : children)
        DelElementClear(child);
    // These members must not go on naming the element that is freed below; m_jumps holds the
    // pointer itself.
    if (m_nCurrentID == id)
        m_nCurrentID = -1;
    if (m_nRangeEndID == id)
        m_nRangeEndID = -1;
    m_directElements.remove(id);
    m_jumps.removeAll(e);
    delete e;
}

// Takes an element out of the body without freeing it: the object stays in the store under its ID,
// marked detached, and save leaves it out.
void CLDPOU::RemoveElement(CLDElement* element, bool withChildren)
{
    if (!element)
        return;
    // Set before the links are followed: two elements that link to each other would otherwise
    // recurse without end.
    element->SetDetached(true);
    // What its pins link (a box's pins, an assignment element's box or the
    // element in its own input pin) leaves the body with it.
    for (int id : LinkedIDs(element))
        if (CLDElement* linked = GetElement(id); linked && linked != element && !linked->IsDetached())
            RemoveElement(linked, withChildren);
    RemoveEleItemFromScene(element, withChildren);
}

// Starts from the assumption that nothing is attached and lets UpdateRelation work down from the
// root. Without a root all elements stay detached and save writes a count of 0.
void CLDPOU::CalcRelation()
{
    for (CLDElement* e : qAsConst(m_elements))
        e->SetDetached(true);
    if (CLDElement* root = Root()) {
        root->SetDetached(false);
        root->UpdateRelation(this);
    }
}

// Finds what follows once the element's own subtree is passed: the next sibling, or else that of
// the nearest ancestor that has one. If network 2 holds only element 4 and network 3 follows, ID 4
// has no sibling, so the walk climbs to 2 and gives 3. On false, out is unchanged.
bool CLDPOU::GetNextID(int id, int& out) const
{
    const CLDElement* e = GetElement(id);
    while (e) {
        const CLDElement* parent = GetElement(e->GetParentID());
        if (!parent)
            return false;
        const int next = parent->GetChildID(e->GetIndex() + 1);
        if (next > 0) {
            out = next;
            return true;
        }
        e = parent;
    }
    return false;
}

// Replaces the elements with clones of the other body's attached ones; comment, paper type,
// history and base class data stay as they are.
CLDPOU& CLDPOU::operator=(const CLDPOU& other)
{
    if (this == &other)
        return *this;
    if (GetElement(1))
        DelElementClear(1);
    for (CLDElement* e : other.m_elements)
        if (!e->IsDetached())
            SetElement(Factory(e));
    return *this;
}

// Resets the body to its least form. Each element is inserted before the next GetNewID call, since
// that looks in the store: from the emptied map the IDs become 1 for the root, 2 for the network
// and 3 for the assignment element.
void CLDPOU::InitLDElement()
{
    qDeleteAll(m_elements);
    m_elements.clear();
    CLDElement* root = new CLDElement;
    root->SetID(GetNewID());
    // No element has ID 0, so walks up the parents end at the root.
    root->SetParentID(0);
    root->SetDepth(1);
    root->SetOwner(this);
    m_elements.insert(root->GetID(), root);
    CLDElement* network = new CLDNetwork;
    network->SetID(GetNewID());
    network->SetOwner(this);
    root->AddChild(network->GetID(), false);
    m_elements.insert(network->GetID(), network);
    CLDElement* assign = new CLDAssign;
    assign->SetID(GetNewID());
    assign->SetOwner(this);
    network->AddChild(assign->GetID(), false);
    m_elements.insert(assign->GetID(), assign);
    ClearChosenData(false);
    CalcRelation();
}

// ---------------------------------------------------------------------------
// Scene and view
// ---------------------------------------------------------------------------

void CLDPOU::SetView(CLDView* view)
{
    m_pView = view;
}

// Leaves an empty range, first above last, so that the first network noted sets both ends. Noting
// 4, 2 and 7 then gives 2 to 7.
void CLDPOU::RestartPaintedNetworks()
{
    m_nPaintedFirst = std::numeric_limits<int>::max();
    m_nPaintedLast = -1;
}

void CLDPOU::NotePaintedNetwork(int index)
{
    m_nPaintedFirst = qMin(m_nPaintedFirst, index);
    m_nPaintedLast = qMax(m_nPaintedLast, index);
}

CLDScene* CLDPOU::GetLDScene() const
{
    return m_pView ? m_pView->getScene() : nullptr;
}

void CLDPOU::AddEleItemToScene(CLDElement* element, bool recursive)
{
    CLDScene* scene = GetLDScene();
    if (!element || !scene)
        return;
    if (recursive) {
        for (int id : element->Children())
            if (CLDElement* c = GetElement(id))
                AddEleItemToScene(c, true);
        for (int id : LinkedIDs(element))
            if (CLDElement* c = GetElement(id))
                AddEleItemToScene(c, true);
    }
    if (element->GetKind() == LDAssign)
        element->setVisible(true);
    if (element->scene() != scene)
        scene->addItem(element);
    element->SetOwner(this);
}

void CLDPOU::RemoveEleItemFromScene(CLDElement* element, bool recursive)
{
    CLDScene* scene = GetLDScene();
    if (!element || !scene)
        return;
    if (recursive) {
        for (int id : element->Children())
            if (CLDElement* c = GetElement(id))
                RemoveEleItemFromScene(c, true);
        for (int id : LinkedIDs(element))
            if (CLDElement* c = GetElement(id))
                RemoveEleItemFromScene(c, true);
    }
    // removeItem gives up the scene's ownership; the object lives on in m_elements.
    if (element->scene() == scene)
        scene->removeItem(element);
}

// ---------------------------------------------------------------------------
// Networks
// ---------------------------------------------------------------------------

bool CLDPOU::HasNoNetWork() const
{
    const CLDElement* root = Root();
    return root && root->ChildCount() == 0;
}

bool CLDPOU::GetLastNonEmptyNetworkID(int& id) const
{
    const CLDElement* root = Root();
    if (!root)
        return false;
    // Set even when the result is false: if all networks are empty, the caller gets the first
    // one's ID.
    id = root->GetChildID(0);
    for (int i = root->ChildCount() - 1; i >= 0; --i) {
        const auto* network = qobject_cast<const CLDNetwork*>(GetElement(root->GetChildID(i)));
        if (network && !network->IsEmpty(const_cast<CLDPOU*>(this))) {
            id = network->GetID();
            return true;
        }
    }
    return false;
}

QString CLDPOU::GetNetWorkNumber(int id)
{
    CalcRelation();
    const CLDElement* e = GetElement(id);
    if (!e)
        return QString();
    // The number of the network holding the element, not the element's own
    // place among its siblings.
    const CLDElement* network = GetElement(e->GetNetworkID());
    // The index counts from 0: 0 gives "0001", and 11 gives "00012", cut to "0012". Above 9999
    // just the last four digits remain.
    return QStringLiteral("000%1").arg((network ? network : e)->GetIndex() + 1).right(4);
}

// Counts the outputs, returns and jumps in the subtree, but neither the element itself nor what is
// linked into pins. An output beside a branch that holds a jump makes 2.
int CLDPOU::GetOutputNumber(int id) const
{
    const CLDElement* e = GetElement(id);
    if (!e)
        return 0;
    int n = 0;
    for (int child : e->Children()) {
        const CLDElement* c = GetElement(child);
        if (!c)
            continue;
        const int k = c->GetKind();
        n += (k == LDOutput || k == LDReturn || k == LDJump) ? 1 : GetOutputNumber(child);
    }
    return n;
}

// ---------------------------------------------------------------------------
// The body stream
// ---------------------------------------------------------------------------

void CLDPOU::save(QDataStream& s) const
{
    CIECPOU::save(s);
    QList<const CLDElement*> attached;
    for (const CLDElement* e : m_elements)
        if (!e->IsDetached())
            attached << e;
    s << qint32(attached.size());
    for (const CLDElement* e : attached)
        e->save(s);
    s << m_strComment << m_strPaper;
}

namespace {

// Every record is at least a kind, an ID, three empty strings and a count.
constexpr int kMinRecordBytes = 4 + 4 + 3 * 4 + 4;

}  // namespace

// Reads a body and checks it without touching the store. Elements are handed over in read even on
// failure, so the caller has to free them; why then holds the reason.
bool CLDPOU::readBody(QDataStream& s, QList<CLDElement*>& read, QString& comment, QString& paper, QString& why)
{
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinRecordBytes)) {
        why = QStringLiteral("bad element count");
        return false;
    }
    QHash<int, CLDElement*> byId;
    for (qint32 i = 0; i < n; ++i) {
        qint32 kind = -1;
        s >> kind;
        CLDElement* e = s.status() == QDataStream::Ok ? SerializeLDElement(kind) : nullptr;
        if (!e) {
            why = s.status() == QDataStream::Ok ? QStringLiteral("record %1: unknown kind %2").arg(i).arg(kind)
                                                : QStringLiteral("stream ends in record %1").arg(i);
            return false;
        }
        // Listed before it is loaded, so that a record that fails halfway is freed by the caller
        // too.
        read << e;
        e->load(s);
        e->SetKind(kind);
        if (s.status() != QDataStream::Ok) {
            why = QStringLiteral("record %1 (kind %2) is cut short or damaged").arg(i).arg(kind);
            return false;
        }
        if (e->GetID() <= 0) {
            why = QStringLiteral("record %1: ID %2").arg(i).arg(e->GetID());
            return false;
        }
        // A second element of the same ID would push the first out of the store and leak it.
        if (byId.contains(e->GetID())) {
            why = QStringLiteral("ID %1 twice").arg(e->GetID());
            return false;
        }
        byId.insert(e->GetID(), e);
    }
    s >> comment >> paper;
    if (s.status() != QDataStream::Ok) {
        why = QStringLiteral("stream ends before the comment and paper type");
        return false;
    }
    CLDElement* root = byId.value(1);
    if (!root || root->GetKind() != LDRoot) {
        why = QStringLiteral("no root");
        return false;
    }
    // Every child must exist and have one parent, no chain of parents may
    // close a circle and no element may lie deeper than the clipboard reader
    // follows: the tree is walked recursively everywhere (relations, layout,
    // checks, code), one stack frame per level.
    QHash<int, int> parentOf;
    for (CLDElement* e : qAsConst(read)) {
        // Elements linked into box pins and the boxes of assignment elements
        // hang below their owner as children do; a link to an ID no record
        // carries is dropped by the owner's relations.
        QVector<int> below = e->Children();
        for (int linked : LinkedIDs(e))
            if (byId.contains(linked))
                below.append(linked);
        for (int child : qAsConst(below)) {
            if (!byId.contains(child)) {
                why = QStringLiteral("element %1 names child %2, which no record carries").arg(e->GetID()).arg(child);
                return false;
            }
            // The root may not be anyone's child, and a child named twice by one parent is refused
            // as well.
            if (child == 1 || parentOf.contains(child)) {
                why = QStringLiteral("element %1 has two parents").arg(child);
                return false;
            }
            parentOf.insert(child, e->GetID());
        }
    }
    // The level of every element (a topmost one is level 1), each found once:
    // a walk up stops at the first element whose level is known, so the
    // whole pass is linear. A walk that meets its own path is a cycle.
    constexpr int kOnPath = -1;
    QHash<int, int> level;
    level.reserve(read.size());
    QVector<int> path;
    for (CLDElement* e : qAsConst(read)) {
        path.clear();
        int id = e->GetID();
        int known = 0;
        while (true) {
            const auto at = level.constFind(id);
            if (at != level.cend()) {
                if (*at == kOnPath) {
                    why = QStringLiteral("element %1 lies in a cycle").arg(id);
                    return false;
                }
                known = *at;
                break;
            }
            level.insert(id, kOnPath);
            path.append(id);
            const auto parent = parentOf.constFind(id);
            if (parent == parentOf.cend())
                break;
            id = *parent;
        }
        // Levels are given from the top of the path down. If 3 lies below 2 and 2 below 1, a start
        // at 3 gives the path 3, 2, 1 and the levels 1 for ID 1, 2 for ID 2 and 3 for ID 3. A
        // later start at another child of 2 stops there with known at 2 and gets level 3.
        for (int i = path.size() - 1; i >= 0; --i) {
            ++known;
            if (known > kMaxClipboardDepth) {
                why = QStringLiteral("element %1 lies deeper than %2 levels").arg(path.at(i)).arg(kMaxClipboardDepth);
                return false;
            }
            level.insert(path.at(i), known);
        }
    }
    // Elements outside the root's tree pass too; it is left to CalcRelation to mark them detached.
    return true;
}

// Replaces the body as a whole or not at all, though the base class part has already been read
// when a bad body is refused.
bool CLDPOU::load(QDataStream& s)
{
    m_loadError.clear();
    if (!CIECPOU::load(s)) {
        m_loadError = QStringLiteral("POU record");
        return false;
    }
    QList<CLDElement*> read;
    QString comment, paper;
    if (!readBody(s, read, comment, paper, m_loadError)) {
        // The body is refused as a whole; the store keeps what it had.
        qDeleteAll(read);
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    if (GetElement(1))
        DelElementClear(1);
    // Elements outside the root's tree are left over from the recursive delete and go here.
    qDeleteAll(m_elements);
    m_elements.clear();
    m_directElements.clear();
    m_jumps.clear();
    // The snapshots name elements of the old body: a loaded POU starts
    // without history.
    qDeleteAll(m_undo);
    m_undo.clear();
    qDeleteAll(m_redo);
    m_redo.clear();
    ClearChosenData(false);
    for (CLDElement* e : qAsConst(read)) {
        e->SetOwner(this);
        m_elements.insert(e->GetID(), e);
    }
    m_strComment = comment;
    m_strPaper = paper;
    SetXMLPaperSize(paper);
    CalcRelation();
    if (GetLDScene())
        AddEleItemToScene(Root(), true);
    return true;
}

// Refreshes the comment and KKS text of one target: the element if given, else the input pin, else
// the output pin. Text that is no variable gives empty strings, which clear what was there before.
void CLDPOU::UpdateElementContentByVar(const QString& text, CLDElement* element, CLDInPin* inPin, CLDOutPin* outPin)
{
    CElementTextInfo record;
    CBaseDB* var = nullptr;
    RecognizeData(text, &record, var);
    const bool named = record.GetTextType() == TextType::Variable;
    const QString comment = named ? GetCommentByTextInfo(&record) : QString();
    const QString kks = named ? GetKKSByTextInfo(&record) : QString();
    if (auto* operand = qobject_cast<CLDOperandElement*>(element)) {
        // Only variables of %M, %I and %Q show an address.
        if (var && var->GetRefID() <= 2)
            operand->SetAddressText(var->GetAddress());
        operand->SetCommentText(comment);
        operand->SetKKSText(kks);
    } else if (auto* box = qobject_cast<CLDBox*>(element)) {
        box->SetInstanceComment(comment);
        box->SetInstanceKKS(kks);
    } else if (element) {
        return;
    } else if (CLDPin* pin = inPin ? static_cast<CLDPin*>(inPin) : outPin) {
        pin->SetCommentText(comment);
        pin->SetKKSText(kks);
    }
}

// Binds the targets to the variable behind the KKS text. If the lookup fails, name and comment
// stay empty and the targets are cleared. Unlike UpdateElementContentByVar, it updates the element
// and both pins in one call.
void CLDPOU::UpdateElementContentByAlias(const QString& kks, CLDElement* element, CLDInPin* inPin, CLDOutPin* outPin)
{
    CBaseDB* var = nullptr;
    QString owner;
    QString name, comment;
    if (LookupVarByKKS(kks, var, owner) && var) {
        name = KKSBoundName(var, owner);
        comment = var->GetComment();
    }
    bool changed = false;
    // A target shows name and comment through its own getters and setters.
    auto rebind = [&](const QString& oldName, const QString& oldComment, const auto& setName, const auto& setComment) {
        // Names count as equal apart from case, comments must match exactly: "Pump1" against
        // "PUMP1" with the same comment is no change, though the new spelling is still set.
        // Without a variable, having something to clear counts as a change.
        if (var)
            changed = changed || oldName.compare(name, Qt::CaseInsensitive) != 0 || oldComment != comment;
        else
            changed = changed || !oldName.isEmpty() || !oldComment.isEmpty();
        setName(name);
        setComment(comment);
    };
    if (auto* box = qobject_cast<CLDBox*>(element)) {
        rebind(box->GetInstanceName(), box->GetInstanceComment(), [&](const QString& t) { box->SetInstanceName(t); },
               [&](const QString& t) { box->SetInstanceComment(t); });
    } else if (auto* operand = qobject_cast<CLDOperandElement*>(element)) {
        rebind(operand->GetText(), operand->GetCommentText(), [&](const QString& t) { operand->SetText(t); },
               [&](const QString& t) { operand->SetCommentText(t); });
    }
    for (CLDPin* pin : {static_cast<CLDPin*>(inPin), static_cast<CLDPin*>(outPin)})
        if (pin)
            rebind(pin->GetText(), pin->GetCommentText(), [&](const QString& t) { pin->SetText(t); },
                   [&](const QString& t) { pin->SetCommentText(t); });
    if (changed)
        SetPOUChanged(true);
}
