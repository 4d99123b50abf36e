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
// one character further and left-aligned; otherwise the text, centred.
bool locateOperandText(CLDElement* element, CLDPOU* pou, CLDView* view, const QRectF& rect, const QString& text,
                       const CElementTextInfo& info, CBaseDB* online, const CElementPosition* position,
                       bool displayOnline)
{
    int start = position->GetTextOffset();
    const int length = position->GetTextLength();
    QString shown = text;
    int alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    if (displayOnline && IsPOUOnline(pou)) {
        QString display = text;
        bool fill = false;
        pou->GetTextAndColor(display, fill, info, false, online, nullptr);
        if (display.contains(QStringLiteral("  <"))) {
            shown = display;
            start += 1;
            alignment = Qt::AlignLeft;
        }
    }
    if (!OpenFoundTextEditor(view, rect, shown, start, length, alignment, false))
        return false;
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
    if (!element->IsDetached() && state->pinSide == 0 && FindNextInTexts(element, texts, state, pou))
        return true;
    state->pinSide = 0;
    state->part = 0;
    state->position = 0;
    if (CLDElement* parent = pou->GetElement(element->GetParentID()))
        return parent->FindNextAfterChild(element->GetIndex(), state, pou);
    return false;
}

// What every LocateTextRange does first: the POU's edit record cleared;
// the POU when the position names the element itself (not a pin).
CLDPOU* beginLocate(CLDElement* element, const CElementPosition* position, CLDView* view)
{
    CLDPOU* pou = view ? view->GetPOU() : element->GetOwner();
    if (pou)
        pou->ClearCurrentEdit();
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
    find.SetDescription(
        QStringLiteral("#%1:%2 %3%4").arg(networkNumber, kindName(element, subKind), marker, foundIn));
    find.SetFindContent(pattern);
    find.SetFindPosition(char(positionType), pouName, QString(), qint16(elementID),
                         qint16(element ? element->GetNetworkID() : 0), subKind, pinIndex);
    find.SetTextFindInfo(part, position, pattern.size());
    CAppGlobalFunc::OutputFindHit(&find);
}

void ShowFoundPosition(CPOU* pou, int elementID, qint8 positionType, qint8 subKind, qint8 pinIndex,
                       const QString& pouName, qint8 part, int position, int length)
{
    CElementPosition where = makePosition(qobject_cast<CLDPOU*>(pou), elementID, positionType, subKind, pinIndex,
                                          pouName, part, position, length);
    if (pou)
        pou->FindErrorElementPosition(&where);
    countHit();
}

void ReportAllHits(CLDElement* element, const QString& text, const QString& pattern, bool matchCase, bool wholeWord,
                   qint8 part, CLDPOU* pou)
{
    if (!element || !pou || pattern.isEmpty())
        return;
    int position = 0;
    while (position <= text.size() && MatchFindText(pattern, text, matchCase, wholeWord, position)) {
        ReportFindResult(element->GetNetworkNumberText(pou), text, pattern, element->GetID(), 1, 0, -1,
                         pou->GetPOUName(), part, position, pou);
        position += pattern.size();
    }
}

bool FindNextInTexts(CLDElement* element, const QList<LDFindText>& texts, tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!element || !state || !pou || state->pattern.isEmpty())
        return false;
    int first = 0;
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
        int position = i == first ? state->position : 0;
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
        state->position = position + state->pattern.size();
        state->element = element->GetID();
        state->part = t.part;
        return true;
    }
    return false;
}

bool SpliceReplacement(QString& text, tagSearchAndReplace* state, bool trim)
{
    const int length = state->pattern.size();
    const int at = state->position - length;
    if (at < 0 || at > text.size() || !CompareTextAt(state->pattern, text, state->matchCase, at, length))
        return false;
    text = text.left(at) + state->replacement + text.mid(at + length);
    state->position += state->replacement.size() - length;
    if (trim)
        TrimReplacedText(text, state->position);
    return true;
}

CLabelEdit* OpenFoundTextEditor(CLDView* view, const QRectF& sceneRect, const QString& text, int start, int length,
                                int alignment, bool wrap)
{
    CLDScene* scene = view ? view->getScene() : nullptr;
    if (!scene)
        return nullptr;
    scene->Enter(5, 5, true);
    // A child of the viewport, where the mapped rectangle lies.
    auto* edit = new CLabelEdit(view->viewport());
    scene->SetLabelEdit(edit);
    edit->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (wrap)
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QRectF r = CAppGlobalFunc::AdjustRectSize(sceneRect, view->ScrollPosition(), true);
    edit->move(int(r.left()), int(r.top()));
    edit->setFont(CLDView::m_Font);
    edit->setPlainText(text);
    edit->SelectTextRange(start, length);
    edit->setAlignment(Qt::Alignment(alignment));
    edit->setFocus();
    edit->resize(int(r.width()), int(r.height()));
    edit->show();
    return edit;
}

void MarkReplaced(CLDPOU* pou)
{
    if (!pou)
        return;
    if (CLDScene* scene = pou->GetLDScene())
        scene->invalidate();
    SetProjectChangeFlags(true, true);
    pou->SetPOUChanged(true);
    pou->SetPOUCompiled(false);
}

// --- the POU ---------------------------------------------------------------------------------

int CLDPOU::OnSearch(const QString& text, bool matchCase, bool wholeWord)
{
    if (CLDScene* scene = GetLDScene())
        scene->Enter(5, 5, true);
    CStation* station = CAppGlobalFunc::GetStation();
    const int before = station ? station->FindHitCount() : 0;
    OnGlobalSearch(text, matchCase, wholeWord);
    return station ? station->FindHitCount() - before : 0;
}

void CLDPOU::OnGlobalSearch(const QString& text, bool matchCase, bool wholeWord)
{
    CalcRelation();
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
    return optionOn(&COptionsInfo::GetLDShowNetNodeComment) && IsTextMatched(state, m_strComment);
}

void CLDNetwork::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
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
    state->pinSide = 0;
    state->part = 0;
    state->position = 0;
    return CLDElement::FindNext(state, pou);
}

bool CLDNetwork::LocateTextRange(CElementPosition* position, CLDView* view)
{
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
    if (!state || !pou || state->element < 2 || state->element != m_nID || state->pinSide != 0)
        return;
    if (state->part == kPartLabel) {
        QString label = m_strLabel;
        if (!SpliceReplacement(label, state, true))
            return;
        TruncateLocal8Bit(label, 32);
        SetLabel(label);
    } else if (state->part == kPartComment) {
        QString comment = m_strComment;
        if (!SpliceReplacement(comment, state, false))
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
    if (optionOn(&COptionsInfo::IsLDDisAddress))
        ReportAllHits(this, m_strAddress, pattern, matchCase, wholeWord, kPartAddress, pou);
}

bool CLDOperandElement::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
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
        if (!SpliceReplacement(text, state, true))
            return;
        m_strText = text;
        // The operand is recognised again: its variable and display texts
        // follow the new name.
        QString error;
        RecognizeText(pou, error);
    } else if (state->part == kPartKKS) {
        QString kks = m_strKKS;
        if (!SpliceReplacement(kks, state, true))
            return;
        m_strKKS = kks;
    } else {
        return;
    }
    MarkReplaced(pou);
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
    if (!SpliceReplacement(label, state, true))
        return;
    m_strText = label;
    MarkReplaced(pou);
}
