// The undo and redo lists of a chart and the groups of snap links.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCCommands.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <projdata/CAppGlobalFunc.h>

#include <QGraphicsScene>

namespace {

// The class name is tested and null gives false, so the helpers below accept a list top that may
// be missing. The static casts in them rely on this test having been made first.
bool isLink(const CRedoUndoCmd* c)
{
    return c && c->inherits("CLinkLineCmd");
}

bool isDeleteLine(const CRedoUndoCmd* c)
{
    return c && c->inherits("CDeleteLineCmd");
}

bool isSnapLink(const CRedoUndoCmd* c)
{
    return isLink(c) && static_cast<const CLinkLineCmd*>(c)->IsSnapLink();
}

bool replacesLine(const CRedoUndoCmd* c)
{
    return isLink(c) && static_cast<const CLinkLineCmd*>(c)->ReplacesLine();
}

// The snap count of a move or insert command, -1 for any other command.
int snapCountOf(const CRedoUndoCmd* c)
{
    if (!c)
        return -1;
    if (c->inherits("CMoveElementCmd"))
        return static_cast<const CMoveElementCmd*>(c)->GetSnapCount();
    if (c->inherits("CInsertElementCmd"))
        return static_cast<const CInsertElementCmd*>(c)->GetSnapCount();
    return -1;
}

}  // namespace

void CCFCPOU::InvalidateScene()
{
    if (m_pScene)
        m_pScene->invalidate(m_pScene->sceneRect(), QGraphicsScene::AllLayers);
}

// Takes over a command that has already been carried out. State -1 marks a command in the undo
// list and 1 one in the redo list. A new command makes the undone ones obsolete, so the redo list
// is emptied.
void CCFCPOU::PushCommand(CRedoUndoCmd* cmd)
{
    if (!cmd)
        return;
    cmd->SetCmdState(-1);
    m_undoList.append(cmd);
    // One command is added at a time, so dropping one is enough: with a limit of 20, the 21st
    // command pushes out the oldest.
    if (m_undoList.size() > CAppGlobalFunc::GetMaxRedoUndoNum() && !m_undoList.isEmpty())
        delete m_undoList.takeFirst();
    FlushRedoCmdList();
}

// Owns the command from the call on. After false it has been deleted and the caller must not touch
// it again.
bool CCFCPOU::ExecuteCommand(CRedoUndoCmd* cmd)
{
    if (!cmd)
        return false;
    if (!cmd->Redo(this)) {
        delete cmd;
        return false;
    }
    PushCommand(cmd);
    InvalidateScene();
    return true;
}

void CCFCPOU::FlushRedoCmdList()
{
    // The member is emptied before the deletes run, so a destructor that looks at the list finds
    // no dead pointers in it.
    const QList<CRedoUndoCmd*> redo = m_redoList;
    m_redoList.clear();
    qDeleteAll(redo);
}

void CCFCPOU::ClearRedoUndoList()
{
    const QList<CRedoUndoCmd*> undo = m_undoList;
    m_undoList.clear();
    // Newest first: a later command may hold what an earlier one refers to.
    for (int i = undo.size() - 1; i >= 0; --i)
        delete undo[i];
    FlushRedoCmdList();
}

namespace {

// Only moves the command between the lists and marks it; running its Undo or Redo is left to the
// caller.
void moveTop(QList<CRedoUndoCmd*>& from, QList<CRedoUndoCmd*>& to, int state)
{
    if (from.isEmpty())
        return;
    CRedoUndoCmd* c = from.takeLast();
    c->SetCmdState(state);
    to.append(c);
}

}  // namespace

// A move or insert lies on top of the snap links made with it, and a link that replaced a line
// lies on top of that line's delete command. One undo step takes back the whole group.
void CCFCPOU::Undo()
{
    if (!CanEdit() || m_undoList.isEmpty())
        return;
    RemoveAllSelect();
    CRedoUndoCmd* c = m_undoList.last();
    if (c->inherits("CModifyTextCmd"))
        UpdateForSyncWithVar();
    const int snaps = snapCountOf(c);
    if (c->inherits("CMoveElementCmd")) {
        c->Undo(this);
        moveTop(m_undoList, m_redoList, 1);
        // With D, L, M in the undo list and a snap count of 1, M is undone, then L, then D. The
        // redo list then holds M, L, D with D on top, which is the order Redo expects.
        for (int i = 0; i < snaps; ++i) {
            if (m_undoList.isEmpty() || !isLink(m_undoList.last()))
                continue;
            CRedoUndoCmd* link = m_undoList.last();
            link->Undo(this);
            moveTop(m_undoList, m_redoList, 1);
            if (replacesLine(link) && !m_undoList.isEmpty() && isDeleteLine(m_undoList.last())) {
                m_undoList.last()->Undo(this);
                moveTop(m_undoList, m_redoList, 1);
            }
        }
    } else if (c->inherits("CInsertElementCmd") && snaps > 0) {
        // The commands are collected first because the order of undoing differs from the order in
        // the list: the insert is undone last but goes into the redo list first, below its links.
        QList<CRedoUndoCmd*> taken{m_undoList.takeLast()};
        for (int i = 0; i < snaps && !m_undoList.isEmpty(); ++i) {
            if (!isLink(m_undoList.last()))
                continue;
            CRedoUndoCmd* link = m_undoList.takeLast();
            taken.append(link);
            if (replacesLine(link) && !m_undoList.isEmpty() && isDeleteLine(m_undoList.last()))
                taken.append(m_undoList.takeLast());
        }
        // The lines go before the inserted elements leave the chart.
        for (int i = 1; i < taken.size(); ++i)
            taken[i]->Undo(this);
        taken.first()->Undo(this);
        for (CRedoUndoCmd* t : qAsConst(taken)) {
            t->SetCmdState(1);
            m_redoList.append(t);
        }
    } else if (isSnapLink(c)) {
        ExcuteSorbCmds(c, 1);
    } else {
        if (c->Undo(this))
            moveTop(m_undoList, m_redoList, 1);
    }
    ResetAllElementLineShape();
    InvalidateScene();
    RemoveAllSelect();
}

void CCFCPOU::Redo()
{
    if (!CanEdit() || m_redoList.isEmpty())
        return;
    CRedoUndoCmd* c = m_redoList.last();
    if (c->inherits("CModifyTextCmd"))
        UpdateForSyncWithVar();
    // A link on top may be a plain one, which is redone alone, or part of a snap group, whose move
    // or insert lies further down the redo list.
    if (isLink(c)) {
        const bool replaces = replacesLine(c);
        const bool snap = isSnapLink(c);
        if (replaces && snap) {
            ExcuteSorbCmds(c, -1);
            if (c && c->inherits("CInsertElementCmd") && snapCountOf(c) != 0 && !m_redoList.isEmpty()
                && m_redoList.last() == c && c->Redo(this))
                moveTop(m_redoList, m_undoList, -1);
            c = m_redoList.isEmpty() ? nullptr : m_redoList.last();
            if (c && c->inherits("CMoveElementCmd") && snapCountOf(c) != 0 && c->Redo(this))
                moveTop(m_redoList, m_undoList, -1);
        } else if (replaces) {
            if (c->Redo(this))
                moveTop(m_redoList, m_undoList, -1);
        } else if (snap) {
            CRedoUndoCmd* head = GetTheCmdAfterSorbRedoList();
            if (head && head->inherits("CInsertElementCmd") && snapCountOf(head) != 0) {
                const bool done = head->Redo(this);
                if (done)
                    head->SetCmdState(-1);
                ExcuteSorbCmds(c, -1);
                if (done && !m_redoList.isEmpty() && m_redoList.last() == head) {
                    m_redoList.removeLast();
                    m_undoList.append(head);
                }
            } else if (head && head->inherits("CMoveElementCmd")) {
                // A move needs no such head start, since its element is already in the chart: the
                // links are redone first and the move follows once it has come to the top.
                ExcuteSorbCmds(c, -1);
                if (snapCountOf(head) != 0 && !m_redoList.isEmpty() && m_redoList.last() == head
                    && head->Redo(this))
                    moveTop(m_redoList, m_undoList, -1);
            }
        } else {
            if (c->Redo(this))
                moveTop(m_redoList, m_undoList, -1);
        }
    } else if (isDeleteLine(c) && m_redoList.size() > 1 && replacesLine(m_redoList.at(m_redoList.size() - 2))) {
        DealWithDeleteLineCmdInRedoList(c);
    } else {
        c->Redo(this);
        moveTop(m_redoList, m_undoList, -1);
    }
    ResetAllElementLineShape();
    InvalidateScene();
}

// Redoes a group that starts with the delete command of a replaced line. It calls itself with the
// new top after each finished pair, until the move or insert that closes the group.
void CCFCPOU::DealWithDeleteLineCmdInRedoList(CRedoUndoCmd* cmd)
{
    if (!cmd || m_redoList.isEmpty() || m_redoList.last() != cmd)
        return;
    if (isDeleteLine(cmd)) {
        if (m_redoList.size() < 2)
            return;
        CRedoUndoCmd* link = m_redoList.at(m_redoList.size() - 2);
        if (!replacesLine(link))
            return;
        // The old line has to leave the input pin before the link that replaces it can be made.
        if (!cmd->Redo(this))
            return;
        if (link->Redo(this)) {
            moveTop(m_redoList, m_undoList, -1);
            moveTop(m_redoList, m_undoList, -1);
            if (!m_redoList.isEmpty())
                DealWithDeleteLineCmdInRedoList(m_redoList.last());
            return;
        }
        // The link's element is not in the chart yet: its insertion is
        // still undone below the group.
        CRedoUndoCmd* head = GetTheCmdAfterSorbRedoList();
        if (head && head->inherits("CInsertElementCmd") && snapCountOf(head) != 0) {
            const bool done = head->Redo(this);
            if (done)
                head->SetCmdState(-1);
            // The delete has already been redone above, so it is only moved; the link that failed
            // gets its second attempt in the call below. From I, L, D the undo list becomes D, L,
            // I.
            moveTop(m_redoList, m_undoList, -1);
            CRedoUndoCmd* top = m_redoList.isEmpty() ? nullptr : m_redoList.last();
            ExcuteLinkAndDeleteCmds(top);
            if (done && !m_redoList.isEmpty() && m_redoList.last() == head) {
                m_redoList.removeLast();
                m_undoList.append(head);
            }
        }
        return;
    }
    if (cmd->inherits("CMoveElementCmd") || cmd->inherits("CInsertElementCmd")) {
        // A move or insert with a snap count of 0 doesn't belong to the group and waits for the
        // next redo.
        if (snapCountOf(cmd) != 0) {
            cmd->Redo(this);
            moveTop(m_redoList, m_undoList, -1);
        }
        return;
    }
    if (isLink(cmd)) {
        ExcuteSorbCmds(cmd, -1);
        if (cmd && cmd->inherits("CMoveElementCmd") && !m_redoList.isEmpty() && m_redoList.last() == cmd) {
            cmd->Redo(this);
            moveTop(m_redoList, m_undoList, -1);
        }
    }
}

// Runs snap links from the top of one list to the other: -1 redoes, 1 undoes. The command is
// passed by reference and afterwards names the one where the run stopped, or null when the list
// ran empty. A link whose Redo or Undo fails stays where it is.
void CCFCPOU::ExcuteSorbCmds(CRedoUndoCmd*& cmd, int direction)
{
    while (isLink(cmd)) {
        if (!isSnapLink(cmd))
            break;
        QList<CRedoUndoCmd*>* next = nullptr;
        if (direction == -1) {
            if (m_redoList.isEmpty() || m_redoList.last() != cmd || !cmd->Redo(this))
                break;
            moveTop(m_redoList, m_undoList, -1);
            next = &m_redoList;
        } else if (direction == 1) {
            if (m_undoList.isEmpty() || m_undoList.last() != cmd || !cmd->Undo(this))
                break;
            moveTop(m_undoList, m_redoList, 1);
            if (replacesLine(cmd) && !m_undoList.isEmpty() && isDeleteLine(m_undoList.last())) {
                m_undoList.last()->Undo(this);
                moveTop(m_undoList, m_redoList, 1);
            }
            next = &m_undoList;
        } else {
            break;
        }
        if (next->isEmpty()) {
            cmd = nullptr;
            break;
        }
        cmd = next->last();
    }
    // In the redo list the delete lies above its link, so a run of snap links can meet one; the
    // rest of the group is then redone here.
    if (direction == -1 && isDeleteLine(cmd))
        ExcuteLinkAndDeleteCmds(cmd);
}

// Each pass shortens the redo list, whatever Redo returns, so the loop ends. If it ran at all, cmd
// names the last command moved, which is then in the undo list.
void CCFCPOU::ExcuteLinkAndDeleteCmds(CRedoUndoCmd*& cmd)
{
    while (!m_redoList.isEmpty() && (isDeleteLine(m_redoList.last()) || isLink(m_redoList.last()))) {
        cmd = m_redoList.last();
        cmd->Redo(this);
        moveTop(m_redoList, m_undoList, -1);
    }
}

// Only looks and changes nothing. It returns the first command below the group on top, or the
// bottom command when everything belongs to the group, so the caller has to test the class of the
// result. Any other top gives null.
CRedoUndoCmd* CCFCPOU::GetTheCmdAfterSorbRedoList() const
{
    const int n = m_redoList.size();
    if (n == 0)
        return nullptr;
    const CRedoUndoCmd* top = m_redoList.last();
    if (isLink(top)) {
        int i = n - 1;
        while (i >= 0) {
            const CRedoUndoCmd* c = m_redoList.at(i);
            const bool inRun = isSnapLink(c) || (isDeleteLine(c) && i > 0 && replacesLine(m_redoList.at(i - 1)));
            if (!inRun)
                return m_redoList.at(i);
            --i;
        }
        return m_redoList.first();
    }
    if (isDeleteLine(top)) {
        int i = n - 1;
        while (i >= 0) {
            const CRedoUndoCmd* c = m_redoList.at(i);
            if (!(isDeleteLine(c) || replacesLine(c)))
                return m_redoList.at(i);
            --i;
        }
        return m_redoList.first();
    }
    return nullptr;
}

// Link and delete commands refer to line objects by pointer, so when one line object takes the
// place of another, the commands in the undo list must be switched over.
void CCFCPOU::ResetCmdLineWhenLibChange(CCFCLine* newLine, CCFCLine* oldLine)
{
    for (CRedoUndoCmd* c : qAsConst(m_undoList)) {
        if (auto* link = qobject_cast<CLinkLineCmd*>(c))
            link->ReplaceLinePointer(newLine, oldLine);
        else if (auto* del = qobject_cast<CDeleteLineCmd*>(c))
            del->ReplaceLinePointer(newLine, oldLine);
    }
}

void CCFCPOU::DealWithSorb()
{
    if (!CanEdit())
        return;
    auto* a = qobject_cast<CCFCPin*>(m_pSorbA);
    auto* b = qobject_cast<CCFCPin*>(m_pSorbB);
    if (!CanLinkLineBetweenTwoPins(a, b))
        return;
    auto* line = new CCFCLine(this, a, b);
    auto* link = new CLinkLineCmd(line);
    // Either pin may be the input. Its old line is removed by a command of its own, pushed before
    // the link, which gives the order of delete below link that Undo and Redo rely on.
    for (CCFCPin* pin : {a, b}) {
        auto* in = qobject_cast<CCFCInputPin*>(pin);
        if (!in || !in->HasLine())
            continue;
        link->SetReplacesLine(true);
        auto* del = new CDeleteLineCmd;
        del->Clear();
        del->SetPin(in);
        del->AddLine(in->GetLine());
        if (del->Redo(this))
            PushCommand(del);
        else
            delete del;
    }
    if (!link->Redo(this)) {
        delete link;
        // The line was built on both pins, so it is taken off them before it is deleted; otherwise
        // they could keep a pointer to it.
        line->UnlinkPins(this);
        delete line;
        return;
    }
    // Set before the push so that Undo and Redo treat the link as part of a snap group and not as
    // a line drawn by itself.
    link->SetSnapLink(true);
    PushCommand(link);
}
