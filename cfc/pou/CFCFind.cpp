// Find and replace in a chart: search all to the output window, find next
// showing the hit in the in-place editor, replace through the text commit
// (one command each), replace all until no hit is left.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCPin.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QScrollBar>

namespace {

// Where the search text occurs in the text from `from` on; whole word means
// the whole text.
int matchAt(const QString& text, const QString& search, bool wholeWord, bool matchCase, int from)
{
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A whole-word match ignores from and returns 0 each time, so a caller that looks for further
    // hits must stop after the first one itself.
    if (wholeWord)
        return text.compare(search, cs) == 0 ? 0 : -1;
    // From 3 on, "bc" is found in "abcabc" at 4. A negative start is raised to 0, because Qt would
    // count it from the end of the text.
    return text.indexOf(search, qMax(0, from), cs);
}

// Inputs and comments are described without a number because they take no part in the execution
// order. A box with order 5 gives "块元件#5", and an element of no tested class is taken as a return.
QString describe(const CCFCElement* e)
{
    const QString order = QString::number(e->GetExecuteOrder());
    if (e->inherits("CCFCInput"))
        return QStringLiteral("输入元件 ");
    if (e->inherits("CCFCComment"))
        return QStringLiteral("注释元件 ");
    if (e->inherits("CCFCOutput"))
        return QStringLiteral("输出元件#%1").arg(order);
    if (e->inherits("CCFCBox"))
        return QStringLiteral("块元件#%1").arg(order);
    if (e->inherits("CCFCJump"))
        return QStringLiteral("跳转元件#%1").arg(order);
    if (e->inherits("CCFCLabel"))
        return QStringLiteral("标签元件#%1").arg(order);
    return QStringLiteral("返回元件#%1").arg(order);
}

}  // namespace

// Pairs each text with its field kind: 0 is a box's type text, 1 a box's instance name or another
// element's own text, 2 the alias. The kinds must stay in ascending order, since FindNextHit
// resumes by skipping the kinds below the one it stopped at. With searchAll the list serves the
// output window, without it find next.
QList<QPair<int, QString>> CCFCPOU::SearchedTexts(CCFCElement* e, bool searchAll) const
{
    QList<QPair<int, QString>> texts;
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    if (auto* box = qobject_cast<CCFCBox*>(e)) {
        texts.append({0, box->GetElementText()});
        if (box->GetBoxKind() == 1)
            texts.append({1, box->GetInstanceName()});
        // Find next takes the alias of a box only for kind 1, while the full search takes it for
        // the other boxes too. Either way the alias counts only while the option shows it.
        if ((searchAll || box->GetBoxKind() == 1) && o && o->GetIECFBShowByName())
            texts.append({2, box->GetAlias()});
    } else if (e->inherits("CCFCInput") || e->inherits("CCFCOutput")) {
        texts.append({1, e->GetElementText()});
        if (o && o->GetIECShowByName())
            texts.append({2, e->GetAlias()});
    } else if (!(searchAll && e->inherits("CCFCReturn"))) {
        texts.append({1, e->GetElementText()});
    }
    return texts;
}

// The result counts hits, not elements: a text holding the search text twice adds two.
int CCFCPOU::OnSearch(const QString& text, bool matchCase, bool wholeWord)
{
    FindCFCElementByName(text, wholeWord, matchCase);
    return m_findResults.size();
}

void CCFCPOU::FindCFCElementByName(const QString& text, bool wholeWord, bool matchCase)
{
    ClearFindInfoList();
    // An empty search text has to stop here. It would match with length 0, and the inner loop
    // below would never get past its start.
    if (CheckFindCondition(text) != 0)
        return;
    for (CCFCElement* e : qAsConst(m_drawList)) {
        for (const auto& t : SearchedTexts(e, true)) {
            int from = 0;
            for (;;) {
                const int at = matchAt(t.second, text, wholeWord, matchCase, from);
                if (at < 0)
                    break;
                tagFindInfo hit;
                hit.id = e->GetID();
                hit.kind = t.first;
                hit.index = at;
                hit.length = text.size();
                FillFindInfoToList(&hit);
                // The whole text was the hit, and matchAt would report the same one again for
                // ever.
                if (wholeWord)
                    break;
                // Hits do not overlap: "aa" in "aaaa" is found at 0 and 2, not at 1.
                from = at + text.size();
            }
        }
    }
    ProduceOutputInfoOfSearchResult();
}

void CCFCPOU::FillFindInfoToList(const tagFindInfo* info)
{
    if (info)
        m_findResults.append(*info);
}

// Builds the line shown for a hit. Instance name T1 of a box with order 3 gives the content "FB
// VAR__T1" and the description "块元件#3  FB VAR__T1". If the element no longer exists, both strings
// come back empty.
void CCFCPOU::SetDescriptionOfCFCFindResult(const tagFindInfo& hit, QString& description, QString& content) const
{
    description.clear();
    content.clear();
    CCFCElement* e = m_elements.value(hit.id);
    if (!e)
        return;
    auto* box = qobject_cast<CCFCBox*>(e);
    switch (hit.kind) {
    case 0: content = QStringLiteral("TYPE__") + e->GetElementText(); break;
    case 1: content = box ? QStringLiteral("FB VAR__") + box->GetInstanceName() : e->GetElementText(); break;
    case 2: content = QStringLiteral("ALIAS__") + e->GetAlias(); break;
    default: content = QStringLiteral("COMMENT__") + e->GetComment(); break;
    }
    description = describe(e) + QStringLiteral("  ") + content;
}

void CCFCPOU::ProduceOutputInfoOfSearchResult()
{
    CStation* station = CAppGlobalFunc::GetStation();
    for (const tagFindInfo& hit : qAsConst(m_findResults)) {
        QString description, content;
        SetDescriptionOfCFCFindResult(hit, description, content);
        // The output window keeps a copy of the record.
        CFind find;
        find.SetDescription(description);
        find.SetFindContent(content);
        find.SetFindPosition(4, GetPOUName(), QString(), qint16(hit.id), 0, 0, -1);
        find.SetTextFindInfo(hit.kind, hit.index, hit.length);
        CGlobalFunc::OutputInformation(&find);
        // FindHitCount hands out a reference, so the station's total grows by one per listed hit.
        if (station)
            ++station->FindHitCount();
    }
}

// Moves the find position m_find to the next hit and returns its element, or resets m_find and
// returns null at the end of the draw list. In "abxab" a search for "ab" stops at 0, then resumes
// at 0 + 2 and stops at 3.
CCFCElement* CCFCPOU::FindNextHit(const QString& text, bool wholeWord, bool matchCase)
{
    // An open editor is closed before the walk, so that the texts are compared as they stand after
    // the edit.
    DoStopCFCEditState();
    int list = qMax(0, m_find.listIndex);
    // A hit whose element is gone starts the walk again at the top.
    if (m_find.id != -1 && !m_elements.contains(m_find.id)) {
        list = 0;
        m_find = tagFindInfo();
    }
    for (; list < m_drawList.size(); ++list) {
        CCFCElement* e = m_drawList.at(list);
        // Both id and list position must agree. An element that has changed its place in the draw
        // list is searched from its first text again.
        const bool same = e->GetID() == m_find.id && m_find.listIndex == list;
        if (e->inherits("CCFCReturn"))
            continue;
        // A whole-word search shows one hit of an element per pass (the
        // first of its texts that is the search text), then moves on.
        if (same && wholeWord && m_find.kind >= 0 && m_find.kind <= 3)
            continue;
        for (const auto& t : SearchedTexts(e, false)) {
            int from = 0;
            if (same) {
                if (t.first < m_find.kind)
                    continue;
                if (t.first == m_find.kind) {
                    // After a shown hit (increment 1) the search goes on behind it. After a
                    // replacement (increment 0) the index already stands behind the new text, and
                    // adding the length would skip characters: "abab" with "ab" replaced by "x"
                    // becomes "xab", and the next hit is at 1.
                    from = m_find.increment == 0 ? m_find.index : m_find.index + m_find.length;
                }
            }
            const int at = matchAt(t.second, text, wholeWord, matchCase, from);
            if (at < 0)
                continue;
            m_find.id = e->GetID();
            m_find.listIndex = list;
            m_find.kind = t.first;
            m_find.index = at;
            m_find.length = text.size();
            m_find.increment = 1;
            return e;
        }
    }
    // With the position reset, the next call begins at the top of the chart again.
    m_find = tagFindInfo();
    return nullptr;
}

// Without a view there is nothing to show, so the hit is dropped. Replacing does not pass through
// here but calls OpenEditorOnHit directly, which is why it also works without a window.
void CCFCPOU::FixFindResultTextPosition(CCFCElement* e, int kind, int index, int length)
{
    if (m_pView)
        OpenEditorOnHit(e, kind, index, length);
}

// Opens the in-place editor on the field the kind names and selects the hit in it.
// DoReplaceByFindIndex depends on that selection, because it overwrites whatever is selected.
void CCFCPOU::OpenEditorOnHit(CCFCElement* e, int kind, int index, int length)
{
    if (!e)
        return;
    // Ending the previous edit may hand back a different element object, so everything below must
    // use the returned pointer and not the one passed in.
    e = StopEditAndFollow(e);
    auto* box = qobject_cast<CCFCBox*>(e);
    // These three flags tell which field is being edited. With none of them set it is the
    // element's own text, which covers kind 0 and also kind 1 of an element that is not a box.
    m_bFBNameEdit = box && kind == 1;
    m_bAliasEdit = kind == 2;
    m_bCommentEdit = kind == 3;
    m_pEditedElement = e;
    m_bElementEdit = true;
    e->SetEditState(kind);
    // Inside the field's frame as an edit opens it, the rows taken from the
    // options rather than from the element.
    const QRectF r = InPlaceEditViewportRect(e, true);
    // Without a view (replace all over the project opens no window) the
    // editor has no parent and is never shown: the replacement still goes
    // through the text commit, one command each.
    auto* edit = new CModifyTextEdit(m_pView);
    m_pEditCtrl = edit;
    edit->InitEdit(this, r.x(), r.y(), r.width(), r.height());
    if (m_pView) {
        edit->show();
        edit->SetScenePos(m_pView->mapToScene(edit->pos()).toPoint());
    }
    edit->setReadOnly(!CAppGlobalFunc::GetOnLineIdleFlag());
    // The hit is kept as start and end: index 4 with length 3 gives 4 and 7.
    e->SetFindTextStart(index);
    e->SetFindTextPos(index + length);
    QString text;
    if (box) {
        text = m_bFBNameEdit    ? box->GetInstanceName()
               : m_bAliasEdit   ? box->GetAlias()
               : m_bCommentEdit ? box->GetComment()
                                : box->GetElementText();
    } else if (m_bAliasEdit || m_bCommentEdit) {
        text = m_bAliasEdit ? e->GetAlias() : e->GetComment();
    } else if (IsOnLine() && CanBeOnLine() && GetPOUType() == vp::PouType::Program &&
               (e->inherits("CCFCInput") || e->inherits("CCFCOutput"))) {
        // Online, a program's inputs and outputs show their value too.
        text = e->GetShowText();
    } else {
        text = e->GetElementText();
    }
    edit->setPlainText(text);
    // Must follow setPlainText, which replaces the content and with it any selection made earlier.
    edit->SelectRange(index, index + length);
}

// Sets the find position from outside, so that a following find next goes on from there. The
// increment field keeps the value it had.
void CCFCPOU::SetFindIndex(int id, int listIndex, int kind, int index, int length)
{
    m_find.id = id;
    m_find.listIndex = listIndex;
    m_find.kind = kind;
    m_find.index = index;
    m_find.length = length;
}

// Mode 2 is the silent form used by replace all: the view does not scroll, no editor is opened on
// the hit and m_bNotFound stays untouched. In the other modes m_bNotFound is how OnReplace learns
// that the search came to its end.
CCFCElement* CCFCPOU::CFCFindNext(const QString& text, bool wholeWord, bool matchCase, quint8 mode)
{
    CCFCElement* hit = FindNextHit(text, wholeWord, matchCase);
    if (!hit) {
        if (mode != 2)
            m_bNotFound = true;
        m_bFindPositioned = false;
        InitFindIndex();
        return nullptr;
    }
    if (mode != 2) {
        SetViewPostionToErrorElement(hit);
        FixFindResultTextPosition(hit, m_find.kind, m_find.index, m_find.length);
    }
    m_bFindPositioned = true;
    return hit;
}

// Replaces the hit the position stands on, then looks for the next one. Without a position it only
// searches, so a first replace shows a hit and changes nothing. The result tells whether another
// hit was found, not whether a text was replaced.
CCFCElement* CCFCPOU::CFCReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                 quint8 mode)
{
    if (m_find.id != -1)
        DoReplaceByFindIndex(find, replace);
    return CFCFindNext(find, wholeWord, matchCase, mode);
}

// With two hits and no position, the first pass finds A, the second replaces A and finds B, the
// third replaces B, finds nothing and ends the loop. m_nReplaced is then 2.
void CCFCPOU::CFCReplaceAll(const QString& find, const QString& replace, bool wholeWord, bool matchCase)
{
    m_nReplaced = 0;
    // From the find position on: the hit find next showed is the first one
    // replaced.
    for (;;) {
        // A copy, because CFCReplace moves m_find on and the old position is needed for the
        // comparison below.
        const tagFindInfo at = m_find;
        const QString before = HitText(at);
        if (!CFCReplace(find, replace, wholeWord, matchCase, 2))
            break;
        // A replacement that leaves its text as it was and is found again
        // where it stands (" " by " ") would run for ever: the run ends there.
        if (at.id != -1 && m_find.id == at.id && m_find.kind == at.kind && m_find.index == at.index &&
            HitText(m_find) == before)
            break;
    }
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->FindHitCount() += m_nReplaced;
    InitFindIndex();
}

// Reads the same field that the kind stands for in SearchedTexts, plus kind 3 for the comment. A
// missing element or an unknown kind gives an empty string.
QString CCFCPOU::HitText(const tagFindInfo& hit) const
{
    CCFCElement* e = m_elements.value(hit.id, nullptr);
    if (!e)
        return QString();
    auto* box = qobject_cast<CCFCBox*>(e);
    switch (hit.kind) {
    case 0: return e->GetElementText();
    case 1: return box ? box->GetInstanceName() : e->GetElementText();
    case 2: return e->GetAlias();
    case 3: return e->GetComment();
    default: return QString();
    }
}

QString CCFCPOU::GetSelectStringWhenFindReplace()
{
    return GetCFCSelectStringWhenFindReplace();
}

QString CCFCPOU::GetCFCSelectStringWhenFindReplace() const
{
    return m_pEditCtrl && m_bElementEdit ? m_pEditCtrl->textCursor().selectedText() : QString();
}

// Replaces the current hit through the editor. It moves m_find past the new text and counts the
// replacement in m_nReplaced.
bool CCFCPOU::DoReplaceByFindIndex(const QString& find, const QString& replace)
{
    CCFCElement* e = m_elements.value(m_find.id);
    if (!e || e->inherits("CCFCReturn"))
        return false;
    OpenEditorOnHit(e, m_find.kind, m_find.index, m_find.length);
    // If the text has changed since the hit was found, the selection no longer equals the search
    // text and nothing is replaced. Case is ignored here, as the search itself has already applied
    // the match-case choice.
    if (GetSelectStringWhenFindReplace().compare(find, Qt::CaseInsensitive) != 0 || !m_pEditCtrl)
        return false;
    QTextCursor cursor = m_pEditCtrl->textCursor();
    // Inserting at a cursor that has a selection replaces the selected text.
    cursor.insertText(replace);
    m_pEditCtrl->setTextCursor(cursor);
    // The next search must not find the search text inside its own replacement. From index 4,
    // replacing by "xyz" moves the position to 7. A single blank leaves it in place, a case
    // CFCReplaceAll guards against.
    if (replace.compare(QLatin1String(" "), Qt::CaseInsensitive) != 0)
        m_find.index += replace.size();
    m_find.increment = 0;
    // Closing the editor is what carries the new text into the element.
    DoStopCFCEditState();
    ++m_nReplaced;
    return true;
}

// Mode 2 replaces all, mode 1 replaces the current hit and goes to the next, any other mode only
// finds. The result is false if the conditions fail or no further hit was found; replace all
// returns true even with no hit.
bool CCFCPOU::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                        bool)
{
    if (CheckReplaceCondition(find, replace, mode) != 0)
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    // The station's flag works once: it sends the search back to the top and is cleared, so that
    // later calls continue from the last hit.
    if (station && station->ReplaceDialog()) {
        InitFindIndex();
        station->ReplaceDialog() = false;
    }
    if (mode == 2) {
        CFCReplaceAll(find, replace, wholeWord, matchCase);
        return true;
    }
    m_bNotFound = false;
    if (mode == 1)
        CFCReplace(find, replace, wholeWord, matchCase, mode);
    else
        CFCFindNext(find, wholeWord, matchCase, mode);
    return !m_bNotFound;
}

bool CCFCPOU::OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                                  quint8& mode, bool inProject)
{
    // Over the project replace all starts at the top of every chart: only the
    // first chart the dialog reaches restarts through the station's flag, and
    // a position another kept from an earlier search (its window perhaps
    // closed since) would leave the hits above it unseen.
    if (mode == 2)
        InitFindIndex();
    return OnReplace(find, replace, wholeWord, matchCase, mode, inProject);
}

// Tests whether a replacement would find anything, without moving the find position. Of the boxes
// only kind 1 counts, by its instance name; type texts and aliases are not looked at.
bool CCFCPOU::OnPreReplace(const QString& find, const QString&, bool wholeWord, bool matchCase, quint8&, bool, bool)
{
    for (CCFCElement* e : qAsConst(m_drawList)) {
        QString text = e->GetElementText();
        if (auto* box = qobject_cast<CCFCBox*>(e)) {
            if (box->GetBoxKind() != 1)
                continue;
            text = box->GetInstanceName();
        }
        if (matchAt(text, find, wholeWord, matchCase, 0) >= 0)
            return true;
    }
    return false;
}

// Replaces directly in the elements, without the editor, the find position or a command pushed
// here. The chart is marked as changed whenever a text was replaced.
void CCFCPOU::CFCDoReplaceAll(const QString& find, const QString& replace, bool wholeWord, bool matchCase)
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        int count = 0;
        auto* box = qobject_cast<CCFCBox*>(e);
        QString text = e->GetElementText();
        if (!text.isEmpty() && CIECPOU::__ReplaceString(find, replace, wholeWord, matchCase, text, count) &&
            count > 0) {
            e->SetElementText(text);
            SetPOUChanged(true);
            m_nReplaced += count;
        }
        if (box && box->GetBoxKind() == 1 && !box->GetInstanceName().isEmpty()) {
            QString name = box->GetInstanceName();
            // Reset, so that the hits in the type text are not counted a second time with those in
            // the instance name.
            count = 0;
            if (CIECPOU::__ReplaceString(find, replace, wholeWord, matchCase, name, count) && count > 0) {
                box->SetInstanceName(name);
                SetPOUChanged(true);
                m_nReplaced += count;
            }
        }
    }
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->FindHitCount() += m_nReplaced;
}

void CCFCPOU::FixPositionForFindNext(CElementPosition* position)
{
    RemoveAllSelect();
    if (!position)
        return;
    if (CCFCElement* e = m_elements.value(position->GetCFCElementID(), nullptr))
        SetViewPostionToErrorElement(e);
    InvalidateScene();
}

// Returns 0 when the search may run and -1 when it may not, as CheckReplaceCondition does.
int CCFCPOU::CheckFindCondition(const QString& text) const
{
    return m_elements.isEmpty() || text.isEmpty() ? -1 : 0;
}

int CCFCPOU::CheckReplaceCondition(const QString& find, const QString&, quint8) const
{
    return !m_elements.isEmpty() && CAppGlobalFunc::GetOnLineIdleFlag() && !find.isEmpty() &&
                   CAppGlobalFunc::IsPOUEditAuthority(const_cast<CCFCPOU*>(this))
               ? 0
               : -1;
}

// Brings a stored position back on screen: it selects the pin, if one is named, scrolls to the
// element and opens the editor on the text part.
void CCFCPOU::FixElementPositionWhenCFCFind(CElementPosition* position)
{
    RemoveAllSelect();
    if (!position)
        return;
    CCFCElement* e = m_elements.value(position->GetCFCElementID(), nullptr);
    if (!e)
        return;
    CCFCPin* pin = nullptr;
    if (position->GetPinKind() == 1)
        pin = e->GetInputPin(position->GetPinIndex());
    else if (position->GetPinKind() == 2)
        pin = e->GetOutputPin(position->GetPinIndex());
    if (pin) {
        pin->SetSelected(true);
        AddSelectElement(pin);
    }
    if (m_pView)
        SetViewPostionToErrorElement(e);
    if (IsOnLine() && CanBeOnLine())
        e->LayoutOnLine(this);
    const int kind = position->GetPartCode();
    // A position without a text part, with a kind outside 0 to 3 or no length, ends with the
    // element shown and no editor.
    if (kind >= 0 && kind <= 3 && position->GetTextLength() > 0) {
        // The find position moves here too, so find next continues behind this hit. An element
        // missing from the draw list gives list index -1, which FindNextHit treats as 0.
        SetFindIndex(e->GetID(), m_drawList.indexOf(e), kind, position->GetTextOffset(), position->GetTextLength());
        FixFindResultTextPosition(e, kind, m_find.index, m_find.length);
    }
    InvalidateScene();
}
