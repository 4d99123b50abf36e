// Find and replace over the texts of networks, contacts, coils and jumps,
// and the reporting helpers they share. The search walks the tree in
// document order (FindNext / FindNextAfterChild of the base) and never
// wraps around; a hit leaves the search state just behind it.

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/CLabelEdit.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

namespace {

// The text-area codes of the search.
constexpr qint8 kPartText = 5;
constexpr qint8 kPartComment = 6;
constexpr qint8 kPartLabel = 9;
constexpr qint8 kPartKKS = 10;
constexpr qint8 kPartAddress = 15;

// A pin is named as such only under a box; for an element of another kind a subKind other than 0
// gives an empty name, so a hit on an assignment element's pin is listed without one.
QString kindName(const CLDElement* element, qint8 subKind)
{
    if (!element)
        return QString();
    if (subKind == 0) {
        switch (element->GetKind()) {
        case LDNetwork: return QStringLiteral("网络元素");
        case LDJump: return QStringLiteral("跳转元素");
        case LDOutput: return QStringLiteral("线圈元素");
        case LDContact: return QStringLiteral("触点元素");
        case LDBox: return QStringLiteral("块元素");
        default: return QString();
        }
    }
    if (element->GetKind() == LDBox)
        return subKind == 1 ? QStringLiteral("输入引脚") : subKind == 2 ? QStringLiteral("输出引脚") : QString();
    return QString();
}

// Takes the getter as a member pointer so that the null test stands in one place. Without an
// options object every option counts as off, and the texts that hang on it are left out.
bool optionOn(bool (COptionsInfo::*option)() const)
{
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    return options && (options->*option)();
}

void countHit()
{
    if (CStation* station = CAppGlobalFunc::GetStation())
        ++station->FindHitCount();
}

// Goes through a CFind because its setters put together the position that GetElementPosition hands
// out. An ID the POU does not know, or no POU at all, gives network 0.
CElementPosition makePosition(CLDPOU* pou, int elementID, qint8 positionType, qint8 subKind, qint8 pinIndex,
                              const QString& pouName, qint8 part, int position, int length)
{
    CFind find;
    const CLDElement* element = pou ? pou->GetElement(elementID) : nullptr;
    find.SetFindPosition(char(positionType), pouName, QString(), qint16(elementID),
                         qint16(element ? element->GetNetworkID() : 0), subKind, pinIndex);
    find.SetTextFindInfo(part, position, length);
    return find.GetElementPosition();
}

// Opens the editor over a found text of an operand (the operand itself or
// its KKS text): online with a value shown, the display text with the hit
// one character further and (an operand, not a box's instance name)
// left-aligned; otherwise the text, centred.
bool locateOperandText(CLDElement* element, CLDPOU* pou, CLDView* view, const QRectF& rect, const QString& text,
                       const CElementTextInfo& info, CBaseDB* online, const CElementPosition* position,
                       bool displayOnline, bool leftWithValue = true)
{
    // The position counts within the stored text, so this offset must move along whenever the
    // editor shows the display text instead. A hit at offset 0 of length 3 then selects 1 to 4,
    // while the plain text keeps 0 to 3.
    int start = position->GetTextOffset();
    const int length = position->GetTextLength();
    QString shown = text;
    int alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    if (displayOnline && IsPOUOnline(pou)) {
        QString display = text;
        bool fill = false;
        pou->GetTextAndColor(display, fill, info, false, online, nullptr);
        // Two blanks and "<" are what marks a display text that carries a value. Without them the
        // stored text stays in the editor, and with it the unshifted offset and the centred
        // alignment.
        if (display.contains(QStringLiteral("  <"))) {
            shown = display;
            start += 1;
            if (leftWithValue)
                alignment = Qt::AlignLeft;
        }
    }
    if (!OpenFoundTextEditor(view, rect, shown, start, length, alignment, false))
        return false;
    // Written only once the editor is open, so a failed call leaves no range behind. The end is
    // exclusive: start 4 and length 3 give end 7, and KeepEditorOver gets the length back as 7 -
    // 4. The pins are not set here; boxes and assignment elements add theirs after the call.
    CLDPOU::EditRecord& edit = pou->CurrentEdit();
    edit.element = element->GetID();
    edit.part = qint8(position->GetPartCode());
    edit.start = start;
    edit.end = start + length;
    return true;
}

// The search of a leaf element: its texts (unless it is detached or the
// state is on a pin), then on behind it in document order.
bool findNextInLeaf(CLDElement* element, const QList<LDFindText>& texts, tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou)
        return false;
    // A state on a pin belongs to another kind of element, since a leaf has no pins. Its part and
    // position mean nothing for these texts, so they are passed over.
    if (!element->IsDetached() && state->pinSide == 0 && FindNextInTexts(element, texts, state, pou))
        return true;
    // The state has to be fresh before the next element sees it. A part left over, say 5 on
    // reaching a network whose texts are 9 and 6, would make FindNextInTexts give up at once and
    // pass over the network's label and comment.
    state->pinSide = 0;
    state->part = 0;
    state->position = 0;
    // The parent needs the index to know which child is done. An element whose parent the POU does
    // not find ends the search here, as nothing leads on from it.
    if (CLDElement* parent = pou->GetElement(element->GetParentID()))
        return parent->FindNextAfterChild(element->GetIndex(), state, pou);
    return false;
}

// What every LocateTextRange does first: the POU's edit record cleared;
// the POU when the position names the element itself (not a pin).
CLDPOU* beginLocate(CLDElement* element, const CElementPosition* position, CLDView* view)
{
    // Without a view the owner still supplies the POU, so its edit record is cleared even though
    // no editor can open.
    CLDPOU* pou = view ? view->GetPOU() : element->GetOwner();
    if (pou)
        pou->ClearCurrentEdit();
    // Value 3 is the pin side, 0 for the element's own texts. Boxes and assignment elements do
    // accept pin sides, and for that reason do their own start instead of calling this.
    if (!position || !view || !pou || position->GetValue3() != 0)
        return nullptr;
    return pou;
}

}  // namespace

// --- helpers ---------------------------------------------------------------------------------

void ReportFindResult(const QString& networkNumber, const QString& foundIn, const QString& pattern, int elementID,
                      qint8 positionType, qint8 subKind, qint8 pinIndex, const QString& pouName, qint8 part,
                      int position, CLDPOU* pou)
{
    const CLDElement* element = pou ? pou->GetElement(elementID) : nullptr;
    const QString marker = part == kPartKKS       ? QStringLiteral("ALIAS___")
                           : part == kPartComment ? QStringLiteral("COMMENT__")
                                                  : QString();
    CFind find;
    // For network number 3 and a contact, the operand M0 reads "#3:触点元素 M0", and the same text
    // found as KKS reads "#3:触点元素 ALIAS___M0". All four values go into one arg call, so a "%1"
    // inside the found text is not taken for a placeholder.
    find.SetDescription(
        QStringLiteral("#%1:%2 %3%4").arg(networkNumber, kindName(element, subKind), marker, foundIn));
    find.SetFindContent(pattern);
    find.SetFindPosition(char(positionType), pouName, QString(), qint16(elementID),
                         qint16(element ? element->GetNetworkID() : 0), subKind, pinIndex);
    // The length of a hit is that of the pattern. SpliceReplacement relies on the same when it
    // counts back from the end of a hit to its start.
    find.SetTextFindInfo(part, position, pattern.size());
    CAppGlobalFunc::OutputFindHit(&find);
}

void ShowFoundPosition(CPOU* pou, int elementID, qint8 positionType, qint8 subKind, qint8 pinIndex,
                       const QString& pouName, qint8 part, int position, int length)
{
    // A POU that is not a ladder POU casts to null here, which leaves the network at 0; the
    // position is still passed to it below.
    CElementPosition where = makePosition(qobject_cast<CLDPOU*>(pou), elementID, positionType, subKind, pinIndex,
                                          pouName, part, position, length);
    if (pou)
        pou->FindErrorElementPosition(&where);
    // Counting is part of showing. The searches therefore call countHit themselves only when they
    // run silently, and a hit is counted once either way.
    countHit();
}

void ReportAllHits(CLDElement* element, const QString& text, const QString& pattern, bool matchCase, bool wholeWord,
                   qint8 part, CLDPOU* pou)
{
    if (!element || !pou || pattern.isEmpty())
        return;
    int position = 0;
    // MatchFindText takes the place to start from in position and leaves the place of the hit
    // there. Stepping on by the whole pattern keeps hits from overlapping: "aa" in "aaaa" is
    // reported at 0 and 2, in "aaa" only at 0. The test for an empty pattern above is what lets
    // this loop end.
    while (position <= text.size() && MatchFindText(pattern, text, matchCase, wholeWord, position)) {
        ReportFindResult(element->GetNetworkNumberText(pou), text, pattern, element->GetID(), 1, 0, -1,
                         pou->GetPOUName(), part, position, pou);
        position += pattern.size();
    }
}

// Looks for one hit from the state's place on and leaves the state just behind it. The order of
// the list is the search order, whatever the part codes are. On false the state is unchanged, and
// the caller must reset it before it goes on to another element.
bool FindNextInTexts(CLDElement* element, const QList<LDFindText>& texts, tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!element || !state || !pou || state->pattern.isEmpty())
        return false;
    int first = 0;
    // Part 0 means a fresh start at the first text. Otherwise the search resumes in the text that
    // held the last hit. If that text is no longer in the list, for example because the option for
    // KKS texts was switched off in between, this element is finished.
    if (state->part != 0) {
        first = -1;
        for (int i = 0; i < texts.size() && first < 0; ++i)
            if (texts.at(i).part == state->part)
                first = i;
        if (first < 0)
            return false;
    }
    for (int i = first; i < texts.size(); ++i) {
        const LDFindText& t = texts.at(i);
        // Only the first text looked at begins at the state's position; the ones behind it begin
        // at 0. On a fresh start the position is used as well, so whoever sets part to 0 must set
        // position to 0 too.
        int position = i == first ? state->position : 0;
        // A text may have become shorter since the last hit. A position behind its end then means
        // that nothing is left in it, and the next text has its turn.
        if (position < 0 || position > t.text.size())
            continue;
        if (!MatchFindText(state->pattern, t.text, state->matchCase, state->wholeWord, position))
            continue;
        if (state->silent)
            countHit();
        else
            ShowFoundPosition(pou, element->GetID(), 1, 0, -1, pou->GetPOUName(), t.part, position,
                              state->pattern.size());
        pou->SetFindHit(true);
        // With a pattern of three characters found at 4 the state holds 7. A further search starts
        // there, and a replacement finds the hit again at 7 - 3.
        state->position = position + state->pattern.size();
        state->element = element->GetID();
        state->part = t.part;
        return true;
    }
    return false;
}

// Replaces the hit that ends at the state's position, in the caller's text. False means that the
// pattern no longer stands there, for instance because the text was edited since the search; text,
// state and history are then untouched.
bool SpliceReplacement(QString& text, tagSearchAndReplace* state, bool trim, CLDPOU* pou)
{
    const int length = state->pattern.size();
    const int at = state->position - length;
    if (at < 0 || at > text.size() || !CompareTextAt(state->pattern, text, state->matchCase, at, length))
        return false;
    // The element holding the hit (a box for its pins) as it was, before
    // anything of it changes.
    if (pou)
        pou->UpDateHistory(state->element);
    text = text.left(at) + state->replacement + text.mid(at + length);
    // The position moves to the end of what was put in. "M100" with pattern "M1", replacement
    // "D20" and position 2 becomes "D2000" with position 3. The next search thus starts behind the
    // replacement, and a replacement that contains the pattern is not hit again.
    state->position += state->replacement.size() - length;
    // Comes after the shift, because the position handed over has to belong to the text as it now
    // reads.
    if (trim)
        TrimReplacedText(text, state->position);
    return true;
}

namespace {

// Over the scene rectangle mapped into the viewport. The text is set only
// when it differs: setting it anew would drop what the editor holds besides.
// An alignment of 0 leaves the editor's own.
void placeEditor(CLabelEdit* edit, CLDView* view, const QRectF& sceneRect, const QString& text, int start, int length,
                 int alignment)
{
    // The scene rectangle is fixed to the diagram, the editor to the viewport, so the scroll
    // position enters here. After scrolling the mapping has to be done anew.
    const QRectF r = CAppGlobalFunc::AdjustRectSize(sceneRect, view->ScrollPosition(), true);
    edit->move(int(r.left()), int(r.top()));
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
    // Selects after the text is set, since setPlainText drops the selection. The alignment follows
    // for a like reason: QTextEdit applies it to the paragraph the cursor is in.
    edit->SelectTextRange(start, length);
    if (alignment != 0)
        edit->setAlignment(Qt::Alignment(alignment));
    edit->resize(int(r.width()), int(r.height()));
}

}  // namespace

CLabelEdit* OpenFoundTextEditor(CLDView* view, const QRectF& sceneRect, const QString& text, int start, int length,
                                int alignment, bool wrap)
{
    CLDScene* scene = view ? view->getScene() : nullptr;
    if (!scene)
        return nullptr;
    scene->Enter(5, 5, true);
    // A child of the viewport, where the mapped rectangle lies.
    auto* edit = new CLabelEdit(view->viewport());
    // EditRecordNames and KeepEditorOver reach the editor through the scene, so it has to be
    // registered there. As a child of the viewport it is deleted with the viewport at the latest.
    scene->SetLabelEdit(edit);
    edit->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (wrap)
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setFont(CLDView::m_Font);
    placeEditor(edit, view, sceneRect, text, start, length, alignment);
    edit->setFocus();
    edit->show();
    return edit;
}

// True while an editor is open and the record names exactly this place. Both pin numbers have to
// agree: the input of an assignment element is asked for with inPin 0 and outPin -1, its second
// output with inPin -1 and that pin's index.
bool EditRecordNames(CLDPOU* pou, int element, int inPin, int outPin)
{
    if (!pou || !pou->GetLDScene() || !pou->GetLDScene()->GetLabelEdit())
        return false;
    const CLDPOU::EditRecord& edit = pou->CurrentEdit();
    return edit.element == element && edit.inPin == inPin && edit.outPin == outPin;
}

// Places the open editor anew over its text, for a rectangle that has moved or a text that has
// changed. The selection comes from the edit record, so the record has to describe the text passed
// in, including the shift by one when a value is shown. Without a scene, editor or view nothing
// happens.
void KeepEditorOver(CLDPOU* pou, const QRectF& sceneRect, const QString& text, int alignment)
{
    CLDScene* scene = pou ? pou->GetLDScene() : nullptr;
    CLabelEdit* edit = scene ? scene->GetLabelEdit() : nullptr;
    CLDView* view = edit ? pou->GetView() : nullptr;
    if (!view)
        return;
    const CLDPOU::EditRecord& record = pou->CurrentEdit();
    placeEditor(edit, view, sceneRect, text, record.start, record.end - record.start, alignment);
}

void MarkReplaced(CLDPOU* pou)
{
    if (!pou)
        return;
    if (CLDScene* scene = pou->GetLDScene())
        scene->invalidate();
    // The project has to be saved and the POU compiled again after a replacement. Left marked as
    // compiled, the POU would pass for up to date with the old text.
    SetProjectChangeFlags(true, true);
    pou->SetPOUChanged(true);
    pou->SetPOUCompiled(false);
}

void OfferDeclaration(CLDPOU* pou, const QString& text, const QString& kks, const QString& comment)
{
    CLDScene* scene = pou ? pou->GetLDScene() : nullptr;
    // Both scene and view are required, so a POU that is not on display is never asked about a
    // declaration.
    if (!scene || !pou->GetView())
        return;
    // A project-wide replace declares nothing on its way (as a commit does not).
    if (CStation* station = CAppGlobalFunc::GetStation(); station && station->ReplaceAll())
        return;
    // AutoVarDeclare gets a local copy as the name, so the caller's text stays as it is whatever
    // the call makes of the name.
    QString name = text;
    scene->AutoVarDeclare(name, pou, kks, comment);
}

// A replaced operand, instance name or KKS text committed: a new KKS text
// names its variable first, then the text is recognised again (recognise),
// and a new operand brings up its variable's display strings.
template <typename Recognise>
void CommitReplaced(CLDPOU* pou, const QString& text, bool kks, CLDElement* element, CLDInPin* in, CLDOutPin* out,
                    Recognise recognise)
{
    if (kks)
        pou->UpdateElementContentByAlias(text, element, in, out);
    recognise();
    // The callers pass a reference to the element's or pin's own member as text, so for an operand
    // this call sees it as recognise left it. Hence it has to stand behind recognise.
    if (!kks)
        pou->UpdateElementContentByVar(text, element, in, out);
    MarkReplaced(pou);
}

// --- the POU ---------------------------------------------------------------------------------

int CLDPOU::OnSearch(const QString& text, bool matchCase, bool wholeWord)
{
    if (CLDScene* scene = GetLDScene())
        scene->Enter(5, 5, true);
    CStation* station = CAppGlobalFunc::GetStation();
    // The result is what the station's counter gains during the search: 12 before and 15 after
    // give 3. Without a station the search still runs, but 0 is returned.
    const int before = station ? station->FindHitCount() : 0;
    OnGlobalSearch(text, matchCase, wholeWord);
    return station ? station->FindHitCount() - before : 0;
}

void CLDPOU::OnGlobalSearch(const QString& text, bool matchCase, bool wholeWord)
{
    CalcRelation();
    // The POU's own comment belongs to no element and would not be met on the way through the
    // tree, so it is searched first and apart.
    if (!m_strComment.isEmpty())
        PouGlobalSerch(text, matchCase, wholeWord);
    if (CLDElement* root = Root())
        root->FindAll(text, matchCase, wholeWord, this);
}

void CLDPOU::PouGlobalSerch(const QString& text, bool matchCase, bool wholeWord)
{
    // An empty pattern would match at every index without moving on.
    if (text.isEmpty())
        return;
    int position = 0;
    while (position <= m_strComment.size() && MatchFindText(text, m_strComment, matchCase, wholeWord, position)) {
        CFind find;
        find.SetDescription(QStringLiteral("COMMENT__") + m_strComment);
        find.SetFindContent(text);
        // Element -1 and network 0 say that the hit lies in no element; the part code alone tells
        // that it is in the comment.
        find.SetFindPosition(vp::ModuleType::LDElement, GetPOUName(), QString(), -1, 0, 0, -1);
        find.SetTextFindInfo(kPartComment, position, text.size());
        CAppGlobalFunc::OutputFindHit(&find);
        position += text.size();
    }
}

// --- network: label (9) and comment (6) ------------------------------------------------------

bool CLDNetwork::TestText(tagSearchAndReplace* state, CLDPOU*)
{
    if (IsTextMatched(state, m_strLabel))
        return true;
    // The comment counts here only while it is displayed. FindAll and FindNext search it whatever
    // the option says.
    return optionOn(&COptionsInfo::GetLDShowNetNodeComment) && IsTextMatched(state, m_strComment);
}

void CLDNetwork::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
    // A detached network ends the search for everything below it too. FindNext differs: there it
    // passes over its own two texts but still goes on with the base.
    if (m_bDetached)
        return;
    ReportAllHits(this, m_strLabel, pattern, matchCase, wholeWord, kPartLabel, pou);
    ReportAllHits(this, m_strComment, pattern, matchCase, wholeWord, kPartComment, pou);
    CLDElement::FindAll(pattern, matchCase, wholeWord, pou);
}

bool CLDNetwork::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou)
        return false;
    if (!m_bDetached && state->pinSide == 0 &&
        FindNextInTexts(this, {{kPartLabel, m_strLabel}, {kPartComment, m_strComment}}, state, pou))
        return true;
    // The children are searched next and have to start fresh. The part of a network text would
    // mean nothing to them, and the old position could skip the start of their first text.
    state->pinSide = 0;
    state->part = 0;
    state->position = 0;
    return CLDElement::FindNext(state, pou);
}

bool CLDNetwork::LocateTextRange(CElementPosition* position, CLDView* view)
{
    // The edit record is left cleared for a network: label and comment open their editor without
    // writing a range, so KeepEditorOver has no recorded selection for them.
    if (!beginLocate(this, position, view))
        return false;
    const int start = position->GetTextOffset();
    const int length = position->GetTextLength();
    if (position->GetPartCode() == kPartLabel)
        return OpenFoundTextEditor(view, m_rcLabel, m_strLabel, start, length, Qt::AlignLeft, false) != nullptr;
    if (position->GetPartCode() == kPartComment)
        return OpenFoundTextEditor(view, m_rcComment, m_strComment, start, length, Qt::AlignLeft, true) != nullptr;
    return false;
}

void CLDNetwork::ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou)
{
    // Replaces only when the state names this very network and one of its own texts, so a state
    // left by a hit elsewhere changes nothing.
    if (!state || !pou || state->element < 2 || state->element != m_nID || state->pinSide != 0)
        return;
    if (state->part == kPartLabel) {
        // The splice works on a copy and the setter gets the finished text. When the hit is stale
        // the network keeps its label, and nothing is marked as changed.
        QString label = m_strLabel;
        if (!SpliceReplacement(label, state, true, pou))
            return;
        // The cut does not adjust the state. Should the position then lie behind the end of the
        // label, FindNextInTexts passes over the rest of it and goes on with the comment.
        TruncateLocal8Bit(label, 32);
        SetLabel(label);
    } else if (state->part == kPartComment) {
        QString comment = m_strComment;
        // Not trimmed, unlike the label: blanks at either end of a comment stay as they were
        // written.
        if (!SpliceReplacement(comment, state, false, pou))
            return;
        SetComment(comment);
    } else {
        return;
    }
    MarkReplaced(pou);
}

// --- contact and coil: operand (5), KKS (10), address (15, find all only) --------------------

bool CLDOperandElement::TestText(tagSearchAndReplace* state, CLDPOU*)
{
    return IsTextMatched(state, m_strText);
}

void CLDOperandElement::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
    if (m_bDetached)
        return;
    ReportAllHits(this, m_strText, pattern, matchCase, wholeWord, kPartText, pou);
    if (optionOn(&COptionsInfo::GetIECShowByName))
        ReportAllHits(this, m_strKKS, pattern, matchCase, wholeWord, kPartKKS, pou);
    // Addresses are merely listed. FindNext does not offer them and ReplaceMatch returns on their
    // part code, so a replacement never changes one.
    if (optionOn(&COptionsInfo::IsLDDisAddress))
        ReportAllHits(this, m_strAddress, pattern, matchCase, wholeWord, kPartAddress, pou);
}

bool CLDOperandElement::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
    // The list is made anew on every call. If KKS texts are switched off while the state is on
    // one, its part is missing from the list, and the search goes on behind the element.
    QList<LDFindText> texts{{kPartText, m_strText}};
    if (optionOn(&COptionsInfo::GetIECShowByName))
        texts.append({kPartKKS, m_strKKS});
    return findNextInLeaf(this, texts, state, pou);
}

bool CLDOperandElement::LocateTextRange(CElementPosition* position, CLDView* view)
{
    CLDPOU* pou = beginLocate(this, position, view);
    if (!pou)
        return false;
    if (position->GetPartCode() == kPartText)
        return locateOperandText(this, pou, view, m_textRect, m_strText, m_textInfo, m_pOnlineVar, position, true);
    // A KKS text is shown without a value even online: no variable and no display text are passed,
    // so offset and centring stay as they are.
    if (position->GetPartCode() == kPartKKS)
        return locateOperandText(this, pou, view, m_rcKKS, m_strKKS, m_textInfo, nullptr, position, false);
    return false;
}

void CLDOperandElement::ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou || state->element < 2 || state->element != m_nID || state->pinSide != 0)
        return;
    if (state->part == kPartText) {
        QString text = m_strText;
        if (!SpliceReplacement(text, state, true, pou)) {
            // The hit no longer stands there: the operand as it is may still
            // name a variable nobody declared.
            OfferDeclaration(pou, m_strText, m_strKKS, m_strComment);
            return;
        }
        m_strText = text;
    } else if (state->part == kPartKKS) {
        QString kks = m_strKKS;
        if (!SpliceReplacement(kks, state, true, pou))
            return;
        m_strKKS = kks;
    } else {
        return;
    }
    // The operand's variable and display texts follow the new text.
    const bool kks = state->part == kPartKKS;
    // The member holds the new text already, as RecognizeText works on the element itself. Its
    // error text is dropped; nothing here takes the replacement back when the new text is not
    // recognised.
    CommitReplaced(pou, kks ? m_strKKS : m_strText, kks, this, nullptr, nullptr, [&] {
        QString error;
        RecognizeText(pou, error);
    });
}

// --- jump: label (5) -------------------------------------------------------------------------

bool CLDJump::TestText(tagSearchAndReplace* state, CLDPOU*)
{
    return IsTextMatched(state, m_strText);
}

void CLDJump::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
    if (!m_bDetached)
        ReportAllHits(this, m_strText, pattern, matchCase, wholeWord, kPartText, pou);
}

bool CLDJump::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
    return findNextInLeaf(this, {{kPartText, m_strText}}, state, pou);
}

bool CLDJump::LocateTextRange(CElementPosition* position, CLDView* view)
{
    CLDPOU* pou = beginLocate(this, position, view);
    if (!pou)
        return false;
    CLDPOU::EditRecord& edit = pou->CurrentEdit();
    // The element is recorded before the part is checked, so a jump is named in the record even
    // when no editor opens. Part and range follow only after the editor is there.
    edit.element = m_nID;
    if (position->GetPartCode() != kPartText)
        return false;
    const int start = position->GetTextOffset();
    const int length = position->GetTextLength();
    if (!OpenFoundTextEditor(view, m_textRect, m_strText, start, length, Qt::AlignHCenter | Qt::AlignVCenter, false))
        return false;
    edit.part = kPartText;
    edit.start = start;
    edit.end = start + length;
    return true;
}

void CLDJump::ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou || state->element < 2 || state->element != m_nID || state->pinSide != 0 ||
        state->part != kPartText)
        return;
    QString label = m_strText;
    if (!SpliceReplacement(label, state, true, pou))
        return;
    m_strText = label;
    // A jump label names no variable. There is nothing to recognise or to look up, so marking the
    // change is enough and CommitReplaced is not used.
    MarkReplaced(pou);
}

// --- boxes and assignment elements ------------------------------------------------------------

namespace {

// One searchable text of a box or assignment element: its place (pin side
// 0 own text, 1 input pin, 2 output pin; pin index; part), the text, or
// the element linked into the pin that is searched instead.
struct PinText {
    // Side, pin and part together are the sort key of the search. The same three go into the state
    // with a hit and lead back to this text on the next call.
    qint8 side;
    int pin;
    qint8 part;
    // Points at the pin's own member, so the list must not outlive the pins; it is built for one
    // call and dropped. Null stands for a box's own text, read through boxOwnText, or for a pin
    // with a linked element.
    QString* text;
    CLDElement* linked;
    CLDPin* owner;
};

int partOrder(qint8 part)
{
    return part == 1 ? 0 : part == kPartText ? 1 : 2;
}

// Compares side, then pin, then part. With the state at side 1, pin 2, KKS, the operand of pin 2
// lies before it, while the operand of pin 3 and every output do not.
bool before(const PinText& t, qint8 side, int pin, qint8 part)
{
    if (t.side != side)
        return t.side < side;
    if (t.pin != pin)
        return t.pin < pin;
    return partOrder(t.part) < partOrder(part);
}

// The texts of a box in search order; flow pins and hidden pins are left
// out (their operands are the power wire's placeholder).
QList<PinText> boxTexts(CLDBox* box, CLDPOU* pou)
{
    QList<PinText> texts;
    const bool kks = optionOn(&COptionsInfo::GetIECShowByName);
    // The type name is in the list for every box and is found, but ReplaceMatch refuses its part.
    // The box's own texts carry pin -1, which goes into the state with the hit.
    texts << PinText{0, -1, 1, nullptr, nullptr, nullptr};
    if (box->GetBoxType() == LDBoxFB) {
        texts << PinText{0, -1, kPartText, nullptr, nullptr, nullptr};
        if (kks)
            texts << PinText{0, -1, kPartKKS, nullptr, nullptr, nullptr};
    }
    for (CLDInPin* pin : box->InPins()) {
        if (!pin->m_bShown || box->IsFlowPin(2, pin->m_nPinIndex, pou))
            continue;
        if (CLDElement* linked = pin->LinkedElement(pou)) {
            // One entry stands for the whole pin. The linked element brings its own texts, KKS
            // included, so none is added for the pin.
            texts << PinText{1, pin->m_nPinIndex, kPartText, nullptr, linked, pin};
            continue;
        }
        texts << PinText{1, pin->m_nPinIndex, kPartText, &pin->m_strText, nullptr, pin};
        if (kks)
            texts << PinText{1, pin->m_nPinIndex, kPartKKS, &pin->m_strKKS, nullptr, pin};
    }
    // Only firstOut is used, to leave out the flow output below. The inputs were sorted out one by
    // one with IsFlowPin.
    quint8 firstIn = 255, firstOut = 255;
    box->GetFlowPinIndices(firstIn, firstOut);
    for (CLDOutPin* pin : box->OutPins()) {
        if (!pin->m_bShown || pin->m_nPinIndex == firstOut)
            continue;
        texts << PinText{2, pin->m_nPinIndex, kPartText, &pin->m_strText, nullptr, pin};
        if (kks)
            texts << PinText{2, pin->m_nPinIndex, kPartKKS, &pin->m_strKKS, nullptr, pin};
    }
    return texts;
}

// The texts of an assignment element in mode 2 (output pins: only the
// shown ones unless every one is asked for).
QList<PinText> bracketTexts(CLDBracket* bracket, CLDPOU* pou, bool allOutputs)
{
    // The input always has pin number 0 and is taken whether shown or not. FindNext asks for the
    // shown outputs, FindAll for all of them.
    QList<PinText> texts;
    const bool kks = optionOn(&COptionsInfo::GetIECShowByName);
    if (CLDInPin* in = bracket->GetInPin()) {
        if (CLDElement* linked = in->LinkedElement(pou)) {
            texts << PinText{1, 0, kPartText, nullptr, linked, in};
        } else {
            texts << PinText{1, 0, kPartText, &in->m_strText, nullptr, in};
            if (kks)
                texts << PinText{1, 0, kPartKKS, &in->m_strKKS, nullptr, in};
        }
    }
    for (CLDOutPin* pin : bracket->OutPins()) {
        if (!pin->m_bShown && !allOutputs)
            continue;
        texts << PinText{2, pin->m_nPinIndex, kPartText, &pin->m_strText, nullptr, pin};
        if (kks)
            texts << PinText{2, pin->m_nPinIndex, kPartKKS, &pin->m_strKKS, nullptr, pin};
    }
    return texts;
}

QString boxOwnText(CLDBox* box, qint8 part)
{
    switch (part) {
    case 1: return box->GetText();
    case kPartText: return box->GetInstanceName();
    case kPartKKS: return box->GetInstanceKKS();
    default: return QString();
    }
}

// Walks the texts from the state's place on. A linked element is searched
// with its own FindNext; its answer is the caller's.
bool findInPinTexts(CLDElement* element, const QList<PinText>& texts, tagSearchAndReplace* state, CLDPOU* pou,
                    bool& delegated)
{
    // Tells the caller that the returned answer is final. A linked element's FindNext goes on
    // behind itself by way of its owner, so the rest has been searched already when it returns
    // false.
    delegated = false;
    if (state->pattern.isEmpty())
        return false;
    const bool fresh = state->pinSide == 0 && state->part == 0;
    for (const PinText& t : texts) {
        // Compares by order and not for equality, because the place in the state need not exist.
        // With three inputs and an element nested in the last, continueBehind asks for pin 3; no
        // input qualifies, and the walk goes on with the outputs. The same holds when a pin has
        // been hidden meanwhile.
        if (!fresh && before(t, state->pinSide, state->pinIndex, state->part))
            continue;
        const bool resumed = !fresh && t.side == state->pinSide && t.pin == state->pinIndex && t.part == state->part;
        if (t.linked) {
            // The linked element starts fresh. With the owner's pin side still set, a leaf would
            // pass over its own texts.
            state->pinSide = 0;
            state->part = 0;
            state->position = 0;
            state->pinIndex = 0;
            delegated = true;
            return t.linked->FindNext(state, pou);
        }
        // The cast relies on the lists: bracketTexts gives every entry a text or a linked element,
        // so entries with neither come from boxTexts, and then the element is a box.
        const QString text = t.text ? *t.text : boxOwnText(static_cast<CLDBox*>(element), t.part);
        int position = resumed ? state->position : 0;
        if (position < 0 || position > text.size())
            continue;
        if (!MatchFindText(state->pattern, text, state->matchCase, state->wholeWord, position))
            continue;
        if (state->silent)
            countHit();
        else
            ShowFoundPosition(pou, element->GetID(), 1, t.side, qint8(t.pin), pou->GetPOUName(), t.part, position,
                              state->pattern.size());
        pou->SetFindHit(true);
        state->position = position + state->pattern.size();
        // The hit is booked under the owner together with side and pin, as pins are not elements.
        // ReplaceMatch looks up both again from the state.
        state->element = element->GetID();
        state->pinSide = t.side;
        state->pinIndex = t.pin;
        state->part = t.part;
        return true;
    }
    return false;
}

// Where the search goes on behind an element nested in a pin (or behind
// any other element): the owner resumes behind the pin that links it.
bool continueBehind(CLDElement* element, tagSearchAndReplace* state, CLDPOU* pou)
{
    state->part = 0;
    state->pinSide = 0;
    state->position = 0;
    CLDElement* parent = pou->GetElement(element->GetParentID());
    if (!parent)
        return false;
    if (auto* box = qobject_cast<CLDBox*>(parent)) {
        // If no input links the element, the index stays at the number of inputs, and the search
        // resumes behind all of them. Linked into the first of two inputs, index 0, it resumes at
        // pin 1. The position is 0 by now, so that text is searched from its start.
        int index = box->InPins().size();
        for (int i = 0; i < box->InPins().size(); ++i)
            if (box->InPins().at(i)->GetLinkElementID() == element->GetID()) {
                index = i;
                break;
            }
        state->pinSide = 1;
        state->pinIndex = index + 1;
        state->part = kPartText;
        return box->FindNext(state, pou);
    }
    if (parent->GetKind() == LDBracket) {
        // An assignment element has one input, and that is where the nested element sits. What
        // remains are its outputs, from pin 0 on.
        state->pinSide = 2;
        state->pinIndex = 0;
        state->part = kPartText;
        return parent->FindNext(state, pou);
    }
    return parent->FindNextAfterChild(element->GetIndex(), state, pou);
}

// Does for pins what ReportAllHits does for plain elements, which reports with side 0 and pin -1
// throughout. Here every hit has to name its own side and pin, or it could not be located
// afterwards.
void reportPinTexts(CLDElement* element, const QList<PinText>& texts, const QString& pattern, bool matchCase,
                    bool wholeWord, CLDPOU* pou)
{
    for (const PinText& t : texts) {
        if (t.linked) {
            t.linked->FindAll(pattern, matchCase, wholeWord, pou);
            continue;
        }
        const QString text = t.text ? *t.text : boxOwnText(static_cast<CLDBox*>(element), t.part);
        int position = 0;
        while (!pattern.isEmpty() && position <= text.size() &&
               MatchFindText(pattern, text, matchCase, wholeWord, position)) {
            ReportFindResult(element->GetNetworkNumberText(pou), text, pattern, element->GetID(), 1, t.side,
                             qint8(t.pin), pou->GetPOUName(), t.part, position, pou);
            position += pattern.size();
        }
    }
}

// Replaces the hit in one pin text and refreshes what depends on it.
// declare: an assignment element's operand offers the declaration of what
// it names, replaced or (a stale hit) as it stands; a box's pin does not.
void replaceInPin(CLDPin* pin, QString& text, bool kks, tagSearchAndReplace* state, CLDPOU* pou, bool declare)
{
    // The text is the pin's own member, so the pin already holds the new operand when GetText is
    // asked below. The offer comes before CommitReplaced, so the text is recognised after the user
    // had the chance to declare it.
    const bool replaced = SpliceReplacement(text, state, true, pou);
    if (declare && !kks)
        OfferDeclaration(pou, pin->GetText(), pin->GetKKSText(), pin->GetCommentText());
    if (!replaced)
        return;
    // The pin is passed as input or output according to what it is; the cast that does not fit
    // gives null, and so does the element, as the text is not the box's own.
    CommitReplaced(pou, text, kks, nullptr, qobject_cast<CLDInPin*>(pin), qobject_cast<CLDOutPin*>(pin), [&] {
        QString error;
        pin->RecognizeText(pou, error);
    });
}

}  // namespace

bool CLDBox::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou)
        return false;
    if (!IsDetached()) {
        bool delegated = false;
        const bool found = findInPinTexts(this, boxTexts(this, pou), state, pou, delegated);
        if (found || delegated)
            return found;
    }
    // A box nested through an assignment element continues in the element
    // that owns that assignment element.
    CLDElement* parent = pou->GetElement(m_nParentID);
    // Going back through the assignment element would not do: in mode 1 its FindNext resets the
    // state and searches this box from the start, so the same hits would return without end.
    if (parent && parent->GetKind() == LDBracket)
        return continueBehind(parent, state, pou);
    return continueBehind(this, state, pou);
}

void CLDBox::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
    if (pou)
        reportPinTexts(this, boxTexts(this, pou), pattern, matchCase, wholeWord, pou);
}

bool CLDBox::TestText(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state)
        return false;
    // Answers for operands and names but not for KKS texts, which the searches do cover when the
    // option is on. The instance name counts for a function block only, as in boxTexts.
    if ((m_nBoxType == LDBoxFB && IsTextMatched(state, m_strInstance)) || IsTextMatched(state, m_strText))
        return true;
    for (CLDInPin* pin : m_inPins) {
        if (!pin->m_bShown)
            continue;
        CLDElement* linked = pin->LinkedElement(pou);
        if (linked ? linked->TestText(state, pou) : IsTextMatched(state, pin->GetText()))
            return true;
    }
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown && IsTextMatched(state, pin->GetText()))
            return true;
    return false;
}

void CLDBox::ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou || state->element < 2)
        return;
    // Works on the element the state names and not on this object, so the pin flags and texts
    // below are read from box and not from the members.
    auto* box = qobject_cast<CLDBox*>(pou->GetElement(state->element));
    if (!box)
        return;
    const bool kks = state->part == kPartKKS;
    if (state->part != kPartText && !kks)
        return;  // the type name is never replaced
    switch (state->pinSide) {
    case 0:
        if (box->m_nBoxType == LDBoxFB) {
            // A reference to the member: the splice changes the box directly, and CommitReplaced
            // is reached only if it did.
            QString& text = kks ? box->m_strInstKKS : box->m_strInstance;
            if (SpliceReplacement(text, state, true, pou))
                CommitReplaced(pou, text, kks, box, nullptr, nullptr, [&] {
                    QString error;
                    box->RecognizeText(pou, error);
                });
        }
        break;
    case 1:
        if (CLDInPin* pin = box->GetInPin(state->pinIndex); pin && pin->m_bShown) {
            if (CLDElement* linked = pin->LinkedElement(pou))
                linked->ReplaceMatch(state, pou);
            else
                replaceInPin(pin, kks ? pin->m_strKKS : pin->m_strText, kks, state, pou, false);
        }
        break;
    case 2:
        if (CLDOutPin* pin = box->GetOutPin(state->pinIndex); pin && pin->m_bShown)
            replaceInPin(pin, kks ? pin->m_strKKS : pin->m_strText, kks, state, pou, false);
        break;
    default: break;
    }
}

bool CLDBox::LocateTextRange(CElementPosition* position, CLDView* view)
{
    CLDPOU* pou = view ? view->GetPOU() : GetOwner();
    if (pou)
        pou->ClearCurrentEdit();
    if (!position || !view || !pou)
        return false;
    const int side = position->GetValue3();
    const int part = position->GetPartCode();
    const int start = position->GetTextOffset();
    const int length = position->GetTextLength();
    // Leaves start and end alone. Where locateOperandText has run before, its range, shifted for a
    // displayed value, has to survive this call.
    auto record = [&](int in, int out) {
        CLDPOU::EditRecord& edit = pou->CurrentEdit();
        edit.element = m_nID;
        edit.inPin = in;
        edit.outPin = out;
        edit.part = qint8(part);
    };
    const int align = Qt::AlignHCenter | Qt::AlignVCenter;
    if (side == 0) {
        if (part == 1 && OpenFoundTextEditor(view, m_rectTypeName, m_strText, start, length, align, false)) {
            if (IsPOUOnline(pou)) {
                record(-1, -1);
                pou->CurrentEdit().start = start;
                pou->CurrentEdit().end = start + length;
            }
            return true;
        }
        if (part == kPartText) {
            const bool opened = locateOperandText(this, pou, view, m_textRect, m_strInstance, m_textInfo,
                                                  m_pInstanceVar, position, true, false);
            // Offline no record is kept for the instance name, although its editor stays open. The
            // record that locateOperandText wrote is therefore taken back.
            if (!IsPOUOnline(pou))
                pou->ClearCurrentEdit();
            return opened;
        }
        if (part == kPartKKS)
            return OpenFoundTextEditor(view, m_rectInstKKS, m_strInstKKS, start, length, align, false);
        return false;
    }
    CLDPin* pin = nullptr;
    if (side == 1)
        pin = GetInPin(int(position->GetPinIndex()));
    else if (side == 2)
        pin = GetOutPin(int(position->GetPinIndex()));
    if (!pin)
        return false;
    // Online the KKS text of an input pin keeps the editor's own alignment.
    if (part == kPartKKS)
        return OpenFoundTextEditor(view, pin->m_rcKKS, pin->GetKKSText(), start, length,
                                   side == 1 && IsPOUOnline(pou) ? 0 : align, false);
    if (part != kPartText)
        return false;
    // Left and top move by 2, right and bottom by 1, so a 100 by 20 operand becomes 99 by 19 and
    // lies a little inside the frame's upper left corner.
    const QRectF rect = pin->m_rcOperand.adjusted(2, 2, 1, 1);
    const bool opened =
        locateOperandText(this, pou, view, rect, pin->GetText(), pin->m_textInfo, pin->GetOnlineVar(), position, true);
    if (opened && IsPOUOnline(pou))
        record(side == 1 ? pin->m_nPinIndex : -1, side == 2 ? pin->m_nPinIndex : -1);
    else
        pou->ClearCurrentEdit();
    return opened;
}

bool CLDBracket::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou)
        return false;
    // In mode 1 the element has no texts of its own to offer and merely leads to its box. Whatever
    // place the state held is dropped, and the box is searched from its start.
    if (m_nMode == 1) {
        state->pinSide = 0;
        state->part = 0;
        state->position = 0;
        if (CLDBox* box = LinkedBox(pou))
            return box->FindNext(state, pou);
        return continueBehind(this, state, pou);
    }
    if (!IsDetached()) {
        bool delegated = false;
        const bool found = findInPinTexts(this, bracketTexts(this, pou, false), state, pou, delegated);
        if (found || delegated)
            return found;
    }
    return continueBehind(this, state, pou);
}

void CLDBracket::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
    if (!pou)
        return;
    if (m_nMode == 1) {
        if (CLDBox* box = LinkedBox(pou))
            box->FindAll(pattern, matchCase, wholeWord, pou);
        return;
    }
    reportPinTexts(this, bracketTexts(this, pou, true), pattern, matchCase, wholeWord, pou);
}

bool CLDBracket::TestText(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state)
        return false;
    // A missing box counts as no match, since in this mode there is no other text to test.
    if (m_nMode == 1) {
        CLDBox* box = LinkedBox(pou);
        return box && box->TestText(state, pou);
    }
    if (m_pInPin) {
        CLDElement* linked = m_pInPin->LinkedElement(pou);
        if (linked ? linked->TestText(state, pou) : IsTextMatched(state, m_pInPin->GetText()))
            return true;
    }
    for (CLDOutPin* pin : m_outPins)
        if (IsTextMatched(state, pin->GetText()))
            return true;
    return false;
}

void CLDBracket::ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!state || !pou || state->element < 2)
        return;
    auto* bracket = qobject_cast<CLDBracket*>(pou->GetElement(state->element));
    if (!bracket)
        return;
    const bool kks = state->part == kPartKKS;
    if (state->part != kPartText && !kks)
        return;
    if (state->pinSide == 1) {
        CLDInPin* pin = bracket->GetInPin();
        if (!pin || !pin->m_bShown)
            return;
        if (CLDElement* linked = pin->LinkedElement(pou)) {
            linked->ReplaceMatch(state, pou);
            return;
        }
        // The input's KKS text keeps its trailing blanks; a leading run of
        // blanks goes as everywhere.
        if (kks) {
            QString& t = pin->m_strKKS;
            if (SpliceReplacement(t, state, false, pou)) {
                // The position has to follow the cut. "X1 " with pattern "X", replacement of two
                // blanks and "Y", and position 1 is spliced to "  Y1 " with position 3; removing
                // the two blanks leaves "Y1 " and position 1, again just behind the "Y".
                if (t.startsWith(QLatin1Char(' '))) {
                    int n = 0;
                    while (n < t.size() && t.at(n).isSpace())
                        ++n;
                    t.remove(0, n);
                    state->position -= n;
                }
                // The new code names its variable, as every KKS text does.
                const QString code = t;
                // Passes the copy, since t refers to the pin's member and the pin is what these
                // calls update.
                CommitReplaced(pou, code, true, nullptr, pin, nullptr, [&] {
                    QString error;
                    pin->RecognizeText(pou, error);
                });
            }
            return;
        }
        replaceInPin(pin, pin->m_strText, false, state, pou, true);
    } else if (state->pinSide == 2) {
        if (CLDOutPin* pin = bracket->GetOutPin(state->pinIndex); pin && pin->m_bShown)
            replaceInPin(pin, kks ? pin->m_strKKS : pin->m_strText, kks, state, pou, true);
    }
}

bool CLDBracket::LocateTextRange(CElementPosition* position, CLDView* view)
{
    CLDPOU* pou = view ? view->GetPOU() : GetOwner();
    if (pou)
        pou->ClearCurrentEdit();
    if (!position || !view || !pou)
        return false;
    CLDPin* pin = nullptr;
    // There is one input, so the pin index of the position is not looked at on side 1. Side 0
    // finds no pin and is refused: the element has no text of its own to open.
    if (position->GetValue3() == 1)
        pin = m_pInPin;
    else if (position->GetValue3() == 2)
        pin = GetOutPin(int(position->GetPinIndex()));
    if (!pin)
        return false;
    const int align = Qt::AlignHCenter | Qt::AlignVCenter;
    if (position->GetPartCode() == kPartKKS)
        return OpenFoundTextEditor(view, pin->m_rcKKS, pin->GetKKSText(), position->GetTextOffset(),
                                   position->GetTextLength(), align, false);
    if (position->GetPartCode() != kPartText)
        return false;
    const bool opened = locateOperandText(this, pou, view, pin->m_rcOperand, pin->GetText(), pin->m_textInfo,
                                          pin->GetOnlineVar(), position, true);
    if (opened && IsPOUOnline(pou)) {
        // Element, part and range are already in the record from locateOperandText; only the pins
        // are missing. The input is recorded as 0 with outPin -1, an output as -1 with its own
        // index. Offline the record is cleared although the editor stays open.
        pou->CurrentEdit().inPin = pin == m_pInPin ? 0 : -1;
        pou->CurrentEdit().outPin = pin == m_pInPin ? -1 : pin->m_nPinIndex;
    } else {
        pou->ClearCurrentEdit();
    }
    return opened;
}
