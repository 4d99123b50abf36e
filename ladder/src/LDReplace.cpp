// Find-next and replace over an LD POU: the POU comment first, then the
// elements in document order; a replaced box type name renames or rebuilds
// the box. Result positions of finds and checks are shown in the editor.

#include <ladder/CLDPOU.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/CLabelEdit.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <iec/COperatorManager.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QScrollBar>

namespace {

// Moves one search cursor, kept in m_search between calls, through the POU comment and then
// through the elements. A hit is remembered as a part and a position just behind the matched text,
// so a replacement goes in at position minus the pattern length and then shifts the position.
// OnReplace checks the conditions and hands over to OnGlobalReplace, whose mode decides between
// finding, replacing one hit and replacing all. When the search runs out, the cursor is reset and
// the station is told to restart. FindErrorElementPosition works the other way round and turns a
// stored position into a selection on screen.
constexpr qint8 kPartTypeName = 1;
constexpr qint8 kPartCommentText = 6;

// Removes white space (blanks, tabs, line breaks) at both ends; position
// follows what went at the front.
void trimWhiteSpace(QString& text, int& position)
{
    // Blanks removed in front shift the text, so the position moves with them: "  ADD" with
    // position 5 becomes "ADD" with position 3.
    int front = 0;
    while (front < text.size() && text.at(front).isSpace())
        ++front;
    text.remove(0, front);
    position -= front;
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
}

// Puts the cursor before the comment. Pattern, replacement and flags are left as they are, so
// callers set silent themselves.
void resetState(tagSearchAndReplace& s)
{
    s.element = 1;
    s.part = 0;
    s.position = 0;
    s.pinSide = 0;
    s.pinIndex = 0;
    s.commentPending = true;
}

}  // namespace

// A hit leaves commentPending set, so the next call goes on in the comment behind that hit. A miss
// clears it and sets the position back to 0 for the elements. With "ab" in "ab ab" the position
// becomes 2, then 5, and the third call ends the comment.
bool CLDPOU::FindPouStr(tagSearchAndReplace& s)
{
    if (!s.commentPending)
        return false;
    int at = s.position;
    // A start equal to the comment's length is valid, as a hit at the very end leaves the position
    // there. An empty pattern counts as a miss, which ends the comment phase.
    if (!s.pattern.isEmpty() && at >= 0 && at <= m_strComment.size() &&
        MatchFindText(s.pattern, m_strComment, s.matchCase, s.wholeWord, at)) {
        // Replacing all sets silent: hits are then counted at the station instead of being shown
        // one by one.
        if (s.silent) {
            if (CStation* station = CAppGlobalFunc::GetStation())
                ++station->FindHitCount();
        } else {
            ShowFoundPosition(this, -1, vp::ModuleType::LDElement, 0, -1, GetPOUName(), kPartCommentText, at,
                              s.pattern.size());
        }
        s.position = at + s.pattern.size();
        s.part = kPartCommentText;
        s.pinSide = 0;
        return true;
    }
    s.pinSide = 0;
    s.part = 0;
    s.commentPending = false;
    s.position = 0;
    return false;
}

// Replaces the hit FindPouStr left behind. After a reset the part is 0, so a call before the first
// hit does nothing.
void CLDPOU::PouStrReplace(tagSearchAndReplace& s)
{
    if (s.pinSide != 0 || s.part != kPartCommentText)
        return;
    const int length = s.pattern.size();
    const int at = s.position - length;
    // A stale hit (the comment changed since it was found) is left alone.
    if (at < 0 || at > m_strComment.size() || !CompareTextAt(s.pattern, m_strComment, s.matchCase, at, length))
        return;
    const QString old = m_strComment;
    const QString comment = old.left(at) + s.replacement + old.mid(at + length);
    // The search resumes behind the inserted text, so a replacement containing the pattern is not
    // found again. With "ab" replaced by "abcd" in "xaby", the position goes from 3 to 5.
    s.position += s.replacement.size() - length;
    // A change of letter case alone is stored but makes no history entry.
    if (comment.compare(old, Qt::CaseInsensitive) != 0)
        AddCommentHistory(old);
    m_strComment = comment;
    m_strEditComment = comment;
    if (CLDScene* scene = GetLDScene())
        scene->invalidate();
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    SetPOUChanged(true);
    SetPOUCompiled(false);
}

// Gives the box a new type name built from the hit in its old one. The box is either renamed in
// place or rebuilt, depending on whether its pins fit the new operator.
void CLDPOU::replaceTypeName(CLDBox* box, tagSearchAndReplace& s, bool trim)
{
    const QString old = box->GetText();
    const int length = s.pattern.size();
    const int at = s.position - length;
    if (at < 0 || at > old.size() || !CompareTextAt(s.pattern, old, s.matchCase, at, length))
        return;
    QString name = old.left(at) + s.replacement + old.mid(at + length);
    s.position += s.replacement.size() - length;
    // Trimmed before the comparison, so a replacement that adds nothing but outer blanks leaves
    // the box alone.
    if (trim)
        trimWhiteSpace(name, s.position);
    // The position has already moved, so the search still gets past a hit that changes nothing but
    // letter case.
    if (name.compare(old, Qt::CaseInsensitive) == 0)
        return;
    // Has to run while the box still has its old name and pins, so that the history can hold the
    // earlier state.
    UpDateHistory(box->GetID());
    SetCurrentElement(nullptr);
    name = name.toUpper();
    int inputs = 0, outputs = 0;
    const CLDElement* parent = GetElement(box->GetParentID());
    const bool inBracket = parent && parent->GetKind() == LDBracket;
    // The order of the conditions matters: inputs is filled by GetOperatorInOutPinInfo before it
    // is compared. The extra 1 is the EN pin at index 0, so an operator with two inputs needs a
    // box with at least three input pins.
    if (COperatorManager::CanOperatorAddInput(old) && COperatorManager::CanOperatorAddInput(name) &&
        COperatorManager::GetOperatorInOutPinInfo(name, inputs, outputs, nullptr, nullptr) &&
        box->InPins().size() >= inputs + 1) {
        // Both take more inputs and the box has enough: renamed in place,
        // its operands and links stay.
        box->SetText(name);
        UpdateOperatorPinName(box);
        box->m_bPointerArith = false;
        box->m_nPointerOperand = -1;
        if (box->GetBoxType() != LDBoxUnknown)
            ModifyBoxEnPin(box);
        // Inside a bracket the box shows neither EN nor ENO. This follows ModifyBoxEnPin, so the
        // hidden state is the one this branch ends with.
        if (inBracket) {
            if (CLDInPin* en = box->GetInPin(0))
                en->m_bShown = false;
            if (CLDOutPin* eno = box->GetOutPin(0))
                eno->m_bShown = false;
        }
    } else {
        // The box is used again below, so UpdataOneBox has to keep the object alive.
        UpdataOneBox(box, name);
    }
    if (box->GetVisiblePinState(this) != 3)
        box->ShowEnEnoPins();
    SetPOUChanged(true);
    // With a scene the layout is redone and repainted; a POU without one just has its relations
    // recalculated.
    if (CLDScene* scene = GetLDScene()) {
        scene->Shape();
        scene->invalidate();
    } else {
        CalcRelation();
    }
}

// Replaces at the cursor's element, and does nothing if that element no longer exists. A hit in a
// box's type name, not on a pin, takes its own path because it can change the pins.
void CLDPOU::replaceCurrent(tagSearchAndReplace& s, bool trimTypeName)
{
    CLDElement* current = GetElement(s.element);
    if (!current)
        return;
    auto* box = qobject_cast<CLDBox*>(current);
    if (box && s.part == kPartTypeName && s.pinSide == 0) {
        replaceTypeName(box, s, trimTypeName);
        return;
    }
    // An equal replacement changes nothing, unless the hit may differ from
    // it in letter case.
    if (s.pattern != s.replacement || !s.matchCase)
        current->ReplaceMatch(&s, this);
}

// Returns true while there is a current hit and false once the search has run out. Replacing all
// therefore ends with false even when it changed something.
bool CLDPOU::OnGlobalReplace(const QString& find, const QString& replacement, bool wholeText, bool caseSensitive,
                             char& mode, bool)
{
    CalcRelation();
    UpdateEditAndDestroy(true);
    tagSearchAndReplace& s = m_search;
    // An empty text would match at every index without moving on.
    if (find.isEmpty())
        return false;
    s.pattern = find;
    s.replacement = replacement;
    s.wholeWord = wholeText;
    s.matchCase = caseSensitive;
    s.silent = false;
    CStation* station = CAppGlobalFunc::GetStation();
    // The flag works once: it is consumed here and set again below when a search runs out, so the
    // following call starts at the comment.
    if (station && station->ReplaceRestart()) {
        resetState(s);
        station->ReplaceRestart() = false;
    }
    const bool differ = find != replacement;
    bool result = false;
    auto next = [&] {
        CLDElement* current = GetElement(s.element);
        return current && current->FindNext(&s, this);
    };
    switch (mode) {
    case 0:
        // A miss in the comment clears commentPending, so the same call goes straight on to the
        // elements.
        if (s.commentPending)
            result = FindPouStr(s);
        if (!s.commentPending)
            result = next();
        break;
    case 1:
        // Replaces the hit shown by the previous call, then looks for the next one. While the
        // comment still has a hit, the elements are not touched.
        if (s.commentPending) {
            if (differ)
                PouStrReplace(s);
            result = FindPouStr(s);
            if (s.commentPending)
                break;
        }
        replaceCurrent(s, true);
        result = next();
        break;
    case 2:
        resetState(s);
        s.silent = true;
        // Replacing comes before finding, so the first pass just finds. For "a" to "b" in "a a"
        // the second pass gives "b a", the third gives "b b" and misses, which ends the loop.
        while (s.commentPending) {
            if (differ)
                PouStrReplace(s);
            FindPouStr(s);
        }
        do {
            replaceCurrent(s, false);
            result = next();
        } while (result);
        break;
    // An unknown mode leaves before the reset below, so the cursor keeps its place.
    default: return false;
    }
    if (result)
        return true;
    resetState(s);
    s.silent = false;
    if (station)
        station->ReplaceRestart() = true;
    return false;
}

// Returns 0 when replacing is allowed and -1 when it is not.
int CLDPOU::CheckReplaceCondition(QString& find, QString&, char)
{
    return !m_elements.isEmpty() && CAppGlobalFunc::GetOnLineIdleFlag() && !find.isEmpty() &&
                   CAppGlobalFunc::IsPOUEditAuthority(this)
               ? 0
               : -1;
}

bool CLDPOU::OnReplace(const QString& find, const QString& replacement, bool wholeText, bool caseSensitive, char& mode)
{
    QString f = find, r = replacement;
    if (CheckReplaceCondition(f, r, mode) != 0)
        return false;
    UpdateEditAndDestroy(true);
    const bool result = OnGlobalReplace(find, replacement, wholeText, caseSensitive, mode, true);
    // Runs whatever the result is, since replacing all reports false after changing texts.
    UpdateForSyncWithVar();
    return result;
}

bool CLDPOU::OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                 quint8& mode, bool)
{
    char m = char(mode);
    const bool result = OnReplace(find, replace, wholeWord, matchCase, m);
    mode = quint8(m);
    return result;
}

bool CLDPOU::OnPreReplace(const QString& find, const QString&, bool wholeText, bool caseSensitive, quint8&, bool, bool)
{
    if (find.isEmpty())
        return false;
    // A separate probe keeps the cursor in m_search where it is. The elements alone are asked, not
    // the POU comment.
    tagSearchAndReplace probe;
    probe.pattern = find;
    probe.wholeWord = wholeText;
    probe.matchCase = caseSensitive;
    for (CLDElement* e : qAsConst(m_elements))
        if (e->TestText(&probe, this))
            return true;
    return false;
}

QString CLDPOU::GetSelectStringWhenFindReplace()
{
    CLDScene* scene = GetLDScene();
    CLabelEdit* edit = scene ? scene->GetLabelEdit() : nullptr;
    return edit ? edit->textCursor().selectedText() : QString();
}

// Fills the object the caller supplies; nothing is created when p is null.
bool CLDPOU::GetCurSelectElementPostion(CElementPosition*& p)
{
    const CLDElement* current = CurrentElement();
    if (!p || !current)
        return false;
    p->SetModuleName(GetPOUName());
    p->SetModuleType(vp::ModuleType::LDElement);
    p->SetLDNetworkIDAndElementID(short(current->GetNetworkID()), short(current->GetID()));
    // Part 0 means nothing was clicked, and the part and pin already in p then stay.
    if (m_nChosenPart != 0)
        p->SetValues(p->GetValue1(), p->GetValue2(), qint8(m_nChosenPart), qint32(m_nChosenPin));
    return true;
}

// IDs above 1 lead to an element, and -1 with the comment part leads to the POU comment. Other
// positions give false and leave the selection alone.
bool CLDPOU::FindErrorElementPosition(CElementPosition* position)
{
    if (!position)
        return false;
    short networkId = 0, elementId = 0;
    position->GetLDNetworkIDAndElementID(networkId, elementId);
    qint8 side = 0;
    qint32 pin = -1;
    position->GetBoxPinInfo(side, pin);
    const int part = position->GetPartCode();
    if (elementId > 1) {
        // Cleared before the lookup, so a position whose element is gone leaves nothing selected.
        ClearChosenData(false);
        CLDElement* e = GetElement(elementId);
        if (!e || e->IsDetached())
            return false;
        m_selection = {e->GetID()};
        m_nCurrentID = e->GetID();
        m_nRangeEndID = -1;
        m_nSelectionNetwork = e->GetNetworkID();
        // A pin of -1 becomes 0xFF here, the same value ClearChosenData uses for no pin.
        m_nChosenPin = quint8(pin);
        // The clicked part the hit's text stands for.
        auto byPart = [&](quint8 five, quint8 ten, quint8 nine, quint8 six, quint8 other) {
            switch (part) {
            case 5: return five;
            case 10: return ten;
            case 9: return nine;
            case 6: return six;
            default: return other;
            }
        };
        // The side chooses the column: part 5 gives 7 on side 1, 8 on side 2 and 5 without a side.
        // Parts not listed give 2, 3 or 1.
        m_nChosenPart = side == 1 ? byPart(7, 13, 2, 2, 2) : side == 2 ? byPart(8, 14, 3, 3, 3) : byPart(5, 10, 9, 6, 1);
        if (CLDScene* scene = GetLDScene()) {
            scene->SetHighlightedHit(e->GetID(), m_nChosenPart, pin);
            scene->Shape();
            // The hit to the middle of the view and its text in the in-place
            // editor, selected (online, the newly visible variables are read).
            if (m_pView)
                m_pView->CsrollandFindElementPosition(position);
            scene->invalidate();
        }
        return true;
    }
    if (part == kPartCommentText && elementId == -1) {
        ClearChosenData(false);
        m_nChosenPart = 6;
        CLDScene* scene = GetLDScene();
        // The comment counts as found even when there is no view to show it in.
        if (!scene || !m_pView)
            return true;
        scene->Shape();
        // Scrolled only when the comment is not wholly in view: its centre
        // to the centre of the visible part (the view keeps to the page).
        const QRectF visible = m_pView->mapToScene(m_pView->viewport()->rect()).boundingRect();
        if (!visible.contains(m_rcComment.topLeft()) || !visible.contains(m_rcComment.bottomRight()))
            m_pView->centerOn(m_rcComment.center());
        // The text can be selected while online but not edited.
        if (CLabelEdit* edit = OpenFoundTextEditor(m_pView, m_rcComment, m_strComment, position->GetTextOffset(),
                                                   position->GetTextLength(), Qt::AlignLeft, true))
            edit->setReadOnly(CAppGlobalFunc::GetOnlineProjectFlag() != 0);
        scene->invalidate();
        return true;
    }
    return false;
}
