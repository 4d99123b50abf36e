// Replace in the chart through the in-place editor, and showing a find hit or
// an error's element.
//
// A replace runs on the hits collected once (the POU owns them): each call
// shows or replaces the hit at the next index. Every replacement is typed
// into the in-place editor over the selected match and committed as the
// user's own edit would be (one text command), so undo takes it back.
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>

#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

namespace {

CStation* station() { return CAppGlobalFunc::GetStation(); }

// Compares in full, not by prefix. With matchCase off, "Motor" and "MOTOR" count as the same text,
// so OnReplace goes on with the running search when just the case of the find text differs and
// case does not matter to the search.
bool sameText(const QString& a, const QString& b, bool matchCase)
{
    return a.compare(b, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// The hit after index lies in the same text: its offset follows a change of
// length of the text before it.
void shiftFollowingHit(QList<CFind*>& hits, int index, int delta)
{
    if (delta == 0 || index < 0 || index + 1 >= hits.size())
        return;
    CElementPosition& done = hits[index]->GetElementPosition();
    CElementPosition& next = hits[index + 1]->GetElementPosition();
    if (done.GetSFCElementID() == next.GetSFCElementID() && done.GetValue2() == next.GetValue2() &&
        done.GetValue4() == next.GetValue4())
        next.SetTextOffset(next.GetTextOffset() + delta);
}

// Types the replacement over the editor's selection; the length change of
// the text.
int typeReplacement(QTextEdit* editor, const QString& replacement)
{
    // Without an editor nothing is typed and the length change is 0, so a caller can pass the
    // result on unchecked.
    if (!editor)
        return 0;
    const int before = editor->toPlainText().size();
    editor->setFocus(Qt::OtherFocusReason);
    // textCursor() returns a copy, but the copy works on the editor's document, so inserting
    // through it replaces the selected match. With "Step1" in the editor, "Step" selected and
    // "Init_" as replacement, the text becomes "Init_1" and the result is 6 - 5 = 1. An empty
    // replacement deletes the match and gives a negative result.
    editor->textCursor().insertText(replacement);
    return editor->toPlainText().size() - before;
}

}  // namespace

// --- showing a hit ---------------------------------------------------------------------------------

void CSFCPOU::ScrollChartTo(const QPointF& corner)
{
    // Brings a scene point into view with as little movement as possible. The two axes are judged
    // apart: with 0..800 by 0..600 visible and a corner at (300, 900), the horizontal bar stays
    // and the vertical one is set to 900. A corner that is already visible moves nothing.
    CSFCView* view = m_pView;
    if (!view)
        return;
    const QRectF visible = view->visibleRect();
    if (visible.contains(corner))
        return;
    // A coordinate strictly inside the visible range keeps its bar.
    if (!(corner.x() > visible.left() && corner.x() < visible.right()))
        view->horizontalScrollBar()->setValue(int(corner.x()));
    if (!(corner.y() > visible.top() && corner.y() < visible.bottom()))
        view->verticalScrollBar()->setValue(int(corner.y()));
}

// Opens the in-place editor on the text a hit belongs to and selects the match in it. The early
// returns leave no editor open, and that is how SFCReplace and SFCReplaceAll notice that a hit has
// nothing to type into: they test the edit state after the call instead of a result.
void CSFCPOU::FixElementPositionWhenSFCFind(CElementPosition* position)
{
    // Closed before the lookup, so that an editor left from the previous hit is not taken for this
    // hit's when one of the returns below is reached.
    DestroyEditWindow();
    if (!position)
        return;
    const int id = position->GetSFCElementID();
    QString text;
    QRectF rect;
    int type = 0;
    CSFCElement* element = nullptr;
    CSFCActionBlock* block = nullptr;
    CSFCLogicBlock* label = nullptr;
    // The id -2 stands for a label block. These are not looked up in m_elementMap; value 4 of the
    // position is the index into m_labelBlocks, checked because the list may have become shorter
    // since the hit was collected.
    if (id == -2) {
        const int index = position->GetValue4();
        if (index < 0 || index >= m_labelBlocks.size())
            return;
        label = m_labelBlocks.at(index);
        text = label->GetLabel();
        rect = label->GetLabelRect();
        type = 6;
    } else {
        element = m_elementMap.value(id, nullptr);
        if (!element)
            return;
        if (auto* step = qobject_cast<CSFCStep*>(element)) {
            text = step->GetStepName();
            rect = step->GetNameRect();
            type = 1;
            // A sub-name moves the hit from the step's own name to one of its action blocks, with
            // value 4 as the index of the block in the step's list.
            if (!position->GetSubName().isEmpty()) {
                const int index = position->GetValue4();
                // Only an action time opens an editor; an action name is
                // shown in the find output alone.
                if (index < 0 || position->GetValue2() != 0 || index >= step->GetActionBlockList()->size())
                    return;
                block = step->GetActionBlockList()->at(index);
                text = block->GetTime();
                rect = block->GetTimeRect();
                type = 4;
                // The edit target is now the action block, not the step. Left set, the step would
                // be stored as m_pEditElement below next to the block.
                element = nullptr;
            } else {
                step->SetEditing(true);
            }
        } else if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
            text = transition->GetTransText();
            rect = transition->GetTextRect();
            type = 2;
            transition->SetEditing(true);
        } else if (auto* jump = qobject_cast<CSFCJump*>(element)) {
            text = jump->GetTarget();
            rect = jump->GetTargetRect();
            type = 3;
            jump->SetEditing(true);
        } else {
            return;
        }
    }
    ScrollChartTo(rect.topLeft());
    // One of the three targets is set here and the other two are null, matching the type passed to
    // startTextEdit: an element for 1, 2 and 3, an action block for 4, a label block for 6.
    // Assigning all three also drops the target of the edit before.
    m_pEditElement = element;
    m_pEditActionBlock = block;
    m_pEditLogicBlock = label;
    startTextEdit(type, rect, text);
    // The text may be shorter than when the hit was collected, so both ends are held inside it.
    // For "Step10" (6 characters), offset 4 and length 5 give start 4 and end 6 instead of 9; an
    // offset past the end gives an empty selection at the end.
    const int start = qBound(0, position->GetTextOffset(), text.size());
    m_pEditCtrl->SelectText(start, qBound(start, start + position->GetTextLength(), text.size()));
    // Online work going on: the hit is only shown.
    m_pEditCtrl->setReadOnly(!CAppGlobalFunc::GetOnLineIdleFlag());
    if (m_pScene)
        m_pScene->invalidate();
}

// Selects the element as the single selection and scrolls to it, without opening an editor. An id
// that is not in the element map returns false before anything is touched, so the present
// selection stays.
bool CSFCPOU::FindErrorElementPosition(CElementPosition* position)
{
    if (!position)
        return false;
    CSFCElement* element = m_elementMap.value(position->GetSFCElementID(), nullptr);
    if (!element)
        return false;
    m_bSelected = true;
    m_bMultiSelected = false;
    m_pFirstSelected = element;
    m_pLastSelected = element;
    RefreshSelect();
    ScrollChartTo(m_selectedRect.topLeft());
    if (m_pScene)
        m_pScene->invalidate();
    return true;
}

QString CSFCPOU::GetSFCSelectStringWhenFindReplace() const
{
    if (!m_pEditCtrl || !m_bTextEditing)
        return QString();
    // Cuts the selection out of the plain text by position. QTextCursor::selectedText() would
    // return a paragraph separator character in place of a line break, and such a string would not
    // match the text as toPlainText() gives it.
    const QTextCursor cursor = m_pEditCtrl->textCursor();
    const QString text = m_pEditCtrl->toPlainText();
    return text.mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

QString CSFCPOU::GetSelectStringWhenFindReplace() { return GetSFCSelectStringWhenFindReplace(); }

// --- replace ---------------------------------------------------------------------------------------

int CSFCPOU::CheckReplaceCondition(const QString& find, const QString&)
{
    // Returns 0 when a replace may run and -1 when it may not: no elements in the chart, online
    // work going on, nothing to find, or no right to edit this POU. The replacement is left
    // unnamed because an empty one is valid and deletes the matches.
    if (m_elementMap.isEmpty() || !CAppGlobalFunc::GetOnLineIdleFlag() || find.isEmpty() ||
        !CAppGlobalFunc::IsPOUEditAuthority(this))
        return -1;
    return 0;
}

// Shows the hit at m_nNextReplaceHit and steps the index on, so afterwards the index is one past
// the hit shown. The search arguments are not used, since the hits were collected with them. With
// 3 hits, the call at index 2 shows the last one, leaves 3 and sets the exhausted flag.
CFind* CSFCPOU::SFCFindNext(const QString&, bool, bool)
{
    CFind* hit = nullptr;
    if (m_nNextReplaceHit >= 0 && m_nNextReplaceHit < m_pReplaceHits->size()) {
        hit = m_pReplaceHits->at(m_nNextReplaceHit);
        FixElementPositionWhenSFCFind(&hit->GetElementPosition());
    }
    // The index moves on even when there was no hit to show. SFCReplace relies on this: after the
    // last replacement the index is one more than the number of hits, which tells "last one
    // replaced" from "last one shown".
    ++m_nNextReplaceHit;
    if (m_nNextReplaceHit >= m_pReplaceHits->size())
        m_bReplaceHitsExhausted = true;
    return hit;
}

// One press of Replace: it replaces the hit shown before and shows the next. With 2 hits, the
// first call shows hit 0 (index 1), the second replaces hit 0 and shows hit 1 (index 2), the third
// replaces hit 1 and finds no more (index 3), which leaves the exhausted flag set and lets
// OnReplace end the run.
void CSFCPOU::SFCReplace(const QString& find, const QString& replacement, bool wholeWord, bool matchCase)
{
    if (m_nNextReplaceHit == 0) {
        // The first call only shows the first hit.
        DestroyEditWindow();
        SFCFindNext(find, wholeWord, matchCase);
        // With a single hit, SFCFindNext has just set the flag although that hit is still to be
        // replaced; left set, OnReplace would end the run here.
        m_bReplaceHitsExhausted = false;
        return;
    }
    // The index points past the hit on show. OnReplace has closed its editor by now, so the step
    // back lets SFCFindNext open it again with the match selected.
    --m_nNextReplaceHit;
    const int current = m_nNextReplaceHit;
    SFCFindNext(find, wholeWord, matchCase);
    int delta = 0;
    // A hit that opens no editor, such as an action name, is passed over with a length change of
    // 0.
    if (m_pEditCtrl && m_bTextEditing) {
        delta = typeReplacement(m_pEditCtrl, replacement);
        DestroyEditWindow();
    }
    shiftFollowingHit(*m_pReplaceHits, current, delta);
    SFCFindNext(find, wholeWord, matchCase);
    // The index equals the number of hits just when the last hit has been shown but not yet
    // replaced, so one more call has to get through.
    if (m_nNextReplaceHit == m_pReplaceHits->size())
        m_bReplaceHitsExhausted = false;
}

// Needs m_nNextReplaceHit at 0, as collect() in OnReplace leaves it. The first hit is opened
// before the loop; round i then replaces hit i and opens hit i + 1, so the call in the last round
// finds nothing and just closes the editor.
void CSFCPOU::SFCReplaceAll(const QString& find, const QString& replacement, bool wholeWord, bool matchCase)
{
    m_nReplaceCount = 0;
    SFCFindNext(find, wholeWord, matchCase);
    for (int i = 0; i < m_pReplaceHits->size(); ++i) {
        m_bReplaceEditing = true;
        int delta = 0;
        if (m_pEditCtrl && GetEditState()) {
            // Read before typeReplacement, which itself gives the editor the focus. The view gets
            // the focus back just when the editor had it.
            const bool hadFocus = m_pEditCtrl->hasFocus();
            delta = typeReplacement(m_pEditCtrl, replacement);
            DestroyEditWindow();
            if (hadFocus)
                if (m_pView)
                    m_pView->setFocus(Qt::OtherFocusReason);
            ++m_nReplaceCount;
        }
        m_bListBoxShown = false;
        shiftFollowingHit(*m_pReplaceHits, i, delta);
        SFCFindNext(find, wholeWord, matchCase);
    }
    DestroyEditWindow();
    // Added to the station's count rather than assigned, so the counts of several POUs sum up over
    // one run.
    if (CStation* s = station())
        s->FindHitCount() += m_nReplaceCount;
}

// Replaces directly in the chart's labels, step names, transition texts and jump targets. It uses
// neither the collected hits nor the in-place editor, so no text command is made for the changes
// here, and action names and times are not touched.
void CSFCPOU::SFCDoReplaceAll(const QString& find, const QString& replacement, bool wholeWord, bool matchCase)
{
    int total = 0;
    // Works on the caller's copy and returns true just when something was replaced, so the setters
    // below run for changed texts alone. The number of replacements is added up, not the number of
    // texts: two matches in one name count as 2.
    auto replaceIn = [&](QString& text) {
        int count = 0;
        if (!text.isEmpty() && CIECPOU::__ReplaceString(find, replacement, wholeWord, matchCase, text, count) &&
            count > 0) {
            total += count;
            return true;
        }
        return false;
    };
    for (CSFCLogicBlock* block : qAsConst(m_labelBlocks)) {
        QString label = block->GetLabel();
        if (replaceIn(label))
            block->SetLabel(label);
    }
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        if (auto* step = qobject_cast<CSFCStep*>(element)) {
            QString name = step->GetStepName();
            if (replaceIn(name))
                step->SetStepName(name);
        } else if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
            QString text = transition->GetTransText();
            if (replaceIn(text))
                transition->SetTransText(text);
        } else if (auto* jump = qobject_cast<CSFCJump*>(element)) {
            QString target = jump->GetTarget();
            if (replaceIn(target))
                jump->SetTarget(target);
        }
    }
    if (total > 0)
        SetPOUChanged(true);
    if (CStation* s = station())
        s->FindHitCount() += total;
}

// Entry of the replace dialog's verbs: mode 0 shows the next hit, 1 replaces the shown hit and
// goes on, 2 replaces everything. True means the run can go on or, for mode 2, that it went
// through; false means it was refused, found nothing or has come to its end.
bool CSFCPOU::OnReplace(const QString& find, const QString& replacement, bool wholeWord, bool matchCase,
                        quint8& mode, bool)
{
    if (CheckReplaceCondition(find, replacement) != 0)
        return false;
    DestroyEditWindow();
    CStation* s = station();
    bool restart = s ? s->ReplaceRestart() : false;
    if (!m_pReplaceHits->isEmpty()) {
        // The collected hits belong to the search that found them. A changed find text, case or
        // whole-word setting makes them stale and forces a new collection.
        if (matchCase != m_bPrevMatchCase || wholeWord != m_bPrevWholeWord ||
            !sameText(m_pReplaceHits->first()->GetFindContent(), find, matchCase))
            restart = true;
    } else {
        // Nothing collected yet: the first call collects.
        restart = true;
    }
    // Drops the old hits and gathers new ones, setting the index back to 0. When nothing is found
    // the list stays empty, so the next call collects again whatever the station's restart flag
    // says.
    auto collect = [&]() {
        m_bReplaceHitsExhausted = false;
        qDeleteAll(*m_pReplaceHits);
        m_pReplaceHits->clear();
        if (m_pFlow)
            m_pFlow->FindForReplace(this, find, matchCase, wholeWord);
        if (m_pReplaceHits->isEmpty()) {
            m_bReplaceHitsExhausted = true;
            return false;
        }
        m_nNextReplaceHit = 0;
        restart = false;
        return true;
    };
    // Mode 2 is left out because its case below collects afresh anyway; the positions could have
    // moved through earlier single replacements.
    if (restart && mode != 2) {
        if (!collect())
            return false;
    }
    if (s)
        s->ReplaceRestart() = restart;
    m_bPrevMatchCase = matchCase;
    m_bPrevWholeWord = wholeWord;
    m_bReplacePending = true;
    // Ends the run: closes the editor and asks for a new collection at the next call. The result
    // is false in each case, so callers can return it directly.
    auto finished = [&]() {
        DestroyEditWindow();
        if (s)
            s->ReplaceRestart() = true;
        return false;
    };
    switch (mode) {
    case 0:
        m_bReplaceEditing = true;
        // The flag was set when the last hit was shown. With 2 hits, the third call ends here, and
        // the fourth collects again and starts from the first hit.
        if (m_bReplaceHitsExhausted)
            return finished();
        SFCFindNext(find, wholeWord, matchCase);
        break;
    case 1:
        SFCReplace(find, replacement, wholeWord, matchCase);
        if (m_bReplaceHitsExhausted) {
            m_bReplacePending = false;
            return finished();
        }
        m_bReplacePending = true;
        break;
    case 2:
        DestroyEditWindow();
        if (!collect())
            return false;
        SFCReplaceAll(find, replacement, wholeWord, matchCase);
        if (s)
            s->ReplaceRestart() = true;
        break;
    default: return false;
    }
    return true;
}

bool CSFCPOU::OnReplaceAllProject(const QString& find, const QString& replacement, bool wholeWord, bool matchCase,
                                  quint8& mode, bool children)
{
    // The chart itself goes first. A false result, such as no hit in the chart, does not keep the
    // children from being processed.
    const bool result = OnReplace(find, replacement, wholeWord, matchCase, mode, children);
    if (!children)
        return result;
    // Every child through its own class, in upper-case name order; their
    // answers do not change ours.
    for (CPOU* child : GetChildPOUMap().InOrder()) {
        // OnReplace takes the mode by reference, so each child gets a copy of its own and cannot
        // change the mode for the next child or the caller. The ladder class takes it as a char.
        if (auto* cfc = qobject_cast<CCFCPOU*>(child)) {
            quint8 m = mode;
            cfc->OnReplace(find, replacement, wholeWord, matchCase, m, children);
        } else if (auto* ld = qobject_cast<CLDPOU*>(child)) {
            char m = char(mode);
            ld->OnReplace(find, replacement, wholeWord, matchCase, m);
        } else if (auto* st = qobject_cast<CSTPOU*>(child)) {
            quint8 m = mode;
            st->OnReplace(find, replacement, wholeWord, matchCase, m, children);
        }
    }
    return result;
}
