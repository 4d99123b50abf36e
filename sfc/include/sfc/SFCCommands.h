#pragma once
// The edit commands of the SFC chart. Every change a user makes to a chart is
// one command: the verb constructs it, lets it prepare itself from the POU's
// selection (Execute), applies it (Redo) and hands it to the POU's undo list
// (CSFCPOU::ApplyNewCommand). Undo and Redo move the very same chart objects
// out of the tree and back in; no command copies the chart.
//
// State (set by the POU and the verbs): 0 new, 1 applied (on the undo list),
// 2 taken back (on the redo list). What a command owns follows from its
// state alone: in state 1 what its application took out of the chart, in
// state 2 what its application had put in; in state 0 nothing. Objects that
// are in the chart are never freed by a command.
//
// A command that found nothing to do answers false from Redo and Undo and
// changes nothing; its creator deletes it.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class CPOU;
class CSFCActionBlock;
class CSFCElement;
class CSFCFlow;
class CSFCLogicBlock;
class CSFCPOU;
class CSFCStep;

class CSFCCommand : public QObject {
    Q_OBJECT
public:
    CSFCCommand() = default;
    ~CSFCCommand() override = default;
};

class CSFCRedoUndoCmd : public CSFCCommand {
    Q_OBJECT
public:
    CSFCRedoUndoCmd() = default;
    ~CSFCRedoUndoCmd() override = default;

    virtual void Execute(CSFCPOU* pou) = 0;
    virtual bool Redo(CSFCPOU* pou) = 0;
    virtual bool Undo(CSFCPOU* pou) = 0;

    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }

protected:
    int m_nState = 0;
};

// --- structure insertion ------------------------------------------------------------------------

// A new step with its transition before (previous) or after (next) the
// selection. A one-element flow becomes a list of three blocks.
class CInsertStepCmdBase : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CInsertStepCmdBase() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    // Frees what Execute built when the first Redo failed.
    void ReleasePrepared(CSFCPOU* pou);
    // 0 nothing to do; 1 the edge part is transition-like; 2 step-like.
    int GetResult() const { return m_nResult; }

protected:
    explicit CInsertStepCmdBase(bool previous) : m_bPrevious(previous) {}

private:
    CSFCLogicBlock* stepBlock() const;
    CSFCLogicBlock* transBlock() const;
    CSFCElement* newStep() const;
    CSFCElement* newTrans() const;

    bool m_bPrevious;
    int m_nResult = 0;
    bool m_bSingle = false;
    CSFCFlow* m_pFlow = nullptr;
    int m_nPos = 0;
    int m_nOtherPos = 0;
    // [step block, empty block (only when single), transition block]
    QList<CSFCLogicBlock*> m_newBlocks;
};

class CInsertPreviousStepCmd : public CInsertStepCmdBase {
    Q_OBJECT
public:
    CInsertPreviousStepCmd() : CInsertStepCmdBase(true) {}
};

class CInsertNextStepCmd : public CInsertStepCmdBase {
    Q_OBJECT
public:
    CInsertNextStepCmd() : CInsertStepCmdBase(false) {}
};

// A new alternative (a transition) or parallel (a step) branch left or right
// of the selection: joining the block of a selected branch, growing a
// selected branch block of the same kind, or around the selected range.
class CInsertBranchCmdBase : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CInsertBranchCmdBase() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    void ReleasePrepared(CSFCPOU* pou);
    bool GetResult() const { return m_bResult; }

protected:
    CInsertBranchCmdBase(qint32 kind, bool left) : m_nKind(kind), m_bLeft(left) {}

private:
    CSFCElement* newElement() const;
    void countNew(CSFCPOU* pou, int delta) const;

    qint32 m_nKind;
    bool m_bLeft;
    bool m_bResult = false;
    bool m_bBranchMode = false;
    CSFCLogicBlock* m_pBlock = nullptr;
    int m_nBranchPos = 0;
    CSFCFlow* m_pFlow = nullptr;
    int m_nFirst = 0;
    int m_nLast = 0;
    CSFCLogicBlock* m_pNewBlock = nullptr;
    CSFCLogicBlock* m_pReplacedBlock = nullptr;
    CSFCFlow* m_pNewBranch = nullptr;
    CSFCFlow* m_pReceiving = nullptr;
};

class CInsertLeftAlternativeCmd : public CInsertBranchCmdBase {
    Q_OBJECT
public:
    CInsertLeftAlternativeCmd() : CInsertBranchCmdBase(1, true) {}
};

class CInsertRightAlternativeCmd : public CInsertBranchCmdBase {
    Q_OBJECT
public:
    CInsertRightAlternativeCmd() : CInsertBranchCmdBase(1, false) {}
};

class CInsertLeftParallelCmd : public CInsertBranchCmdBase {
    Q_OBJECT
public:
    CInsertLeftParallelCmd() : CInsertBranchCmdBase(2, true) {}
};

class CInsertRightParallelCmd : public CInsertBranchCmdBase {
    Q_OBJECT
public:
    CInsertRightParallelCmd() : CInsertBranchCmdBase(2, false) {}
};

// A jump closing an alternative branch, or a transition and a jump closing a
// parallel branch.
class CInsertJumpCmdBase : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CInsertJumpCmdBase() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    void ReleasePrepared(CSFCPOU* pou);
    bool GetResult() const { return m_bResult; }

protected:
    explicit CInsertJumpCmdBase(bool withTransition) : m_bWithTrans(withTransition) {}

private:
    CSFCFlow* targetBranch() const;
    // The blocks appended to the branch (transition, jump).
    QList<CSFCLogicBlock*> appended() const;

    bool m_bWithTrans;
    bool m_bResult = false;
    bool m_bSingle = false;
    CSFCLogicBlock* m_pBlock = nullptr;
    int m_nBranchPos = 0;
    // SFC jump: [empty (single), jump]; transition jump: [transition, empty
    // (single), jump].
    QList<CSFCLogicBlock*> m_newBlocks;
    CSFCLogicBlock* m_pEmptyBlock = nullptr;
};

class CInsertSFCJumpCmd : public CInsertJumpCmdBase {
    Q_OBJECT
public:
    CInsertSFCJumpCmd() : CInsertJumpCmdBase(false) {}
};

class CInsertTransJumpCmd : public CInsertJumpCmdBase {
    Q_OBJECT
public:
    CInsertTransJumpCmd() : CInsertJumpCmdBase(true) {}
};

// The label "LOOP" on the parallel block that follows a selected transition
// or alternative block.
class CExtrasAddLebelCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    int GetResult() const { return m_nResult; }

private:
    int m_nResult = 0;
    CSFCLogicBlock* m_pBlock = nullptr;
};

// --- actions, texts and options ---------------------------------------------------------------

// A new action block (qualifier "N", no time, no action name) at the end of
// a single selected step's list.
class CExtrasAssociateActionCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CExtrasAssociateActionCmd() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    int GetResult() const { return m_nResult; }
    CSFCActionBlock* GetNewBlock() const { return m_pBlock; }

private:
    int m_nResult = 0;
    CSFCStep* m_pStep = nullptr;
    CSFCActionBlock* m_pBlock = nullptr;
};

// A new child POU (entry action, exit action, step action or transition
// condition), language chosen in its dialog; made in Execute, entered at
// the first Redo.
class CChildPOUCmdBase : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    enum Kind { Entry, Exit, StepAction, Transition };
    ~CChildPOUCmdBase() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    bool IsNotCancelled() const { return m_nResult != 2; }
    int GetResult() const { return m_nResult; }
    CPOU* GetChildPOU() const { return m_pChild; }

protected:
    explicit CChildPOUCmdBase(Kind kind) : m_nKind(kind) {}

private:
    void setFlag(bool on) const;

    Kind m_nKind;
    int m_nResult = 0;
    CSFCStep* m_pStep = nullptr;
    CSFCElement* m_pTransition = nullptr;
    CPOU* m_pChild = nullptr;
    bool m_bFirstTime = true;
};

class CInsertEntryActionCmd : public CChildPOUCmdBase {
    Q_OBJECT
public:
    CInsertEntryActionCmd() : CChildPOUCmdBase(Entry) {}
};

class CInsertExitActionCmd : public CChildPOUCmdBase {
    Q_OBJECT
public:
    CInsertExitActionCmd() : CChildPOUCmdBase(Exit) {}
};

// A step's own action body, or a transition's condition body.
class CExtrasAddActionOrTransCmd : public CChildPOUCmdBase {
    Q_OBJECT
public:
    CExtrasAddActionOrTransCmd() : CChildPOUCmdBase(StepAction) {}
};

// Removes a transition's condition POU, or a step's entry, exit and step
// action POUs and action blocks (chosen in a dialog when there are several).
class CExtrasClearActionOrTransCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CExtrasClearActionOrTransCmd() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    bool IsNotCancelled() const { return m_nResult != 2; }
    int GetResult() const { return m_nResult; }

private:
    int m_nResult = 0;
    bool m_bForStep = false;
    CSFCStep* m_pStep = nullptr;
    CPOU* m_pEntry = nullptr;
    CPOU* m_pExit = nullptr;
    CPOU* m_pStepAction = nullptr;
    QList<CSFCActionBlock*> m_removed;
    QVector<int> m_positions;
    CSFCElement* m_pTransition = nullptr;
    CPOU* m_pTransPOU = nullptr;
};

// A text of the chart: 1 step name, 2 transition text, 3 jump target, 4
// action-block time, 5 action name, 6 parallel label.
class CSFCModifyTextCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
    // Taken back and done again together with the command above it.
    Q_PROPERTY(bool linked READ IsLinked WRITE SetLinked)
public:
    CSFCModifyTextCmd() = default;
    CSFCModifyTextCmd(int textType, CSFCElement* element, const QString& oldText, const QString& newText);
    CSFCModifyTextCmd(int textType, CSFCActionBlock* block, const QString& oldText, const QString& newText);
    CSFCModifyTextCmd(CSFCLogicBlock* block, const QString& oldText, const QString& newText);
    // Whether the open in-place edit changed its text (blanks around it
    // ignored); a title-block field is committed here and answers false.
    bool CheckTextChanged(CSFCPOU* pou);
    // Takes the change from the open in-place edit (nothing when the
    // command already holds one).
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    // A direct address upper-cased; a hexadecimal constant upper-cased from
    // its "16#" on.
    static void NormalizeText(CSFCPOU* pou, QString& text);
    bool IsLinked() const { return m_bLinked; }
    void SetLinked(bool linked) { m_bLinked = linked; }
    int GetTextType() const { return m_nTextType; }
    QString GetNewText() const { return m_strNew; }

private:
    void apply(CSFCPOU* pou, const QString& text, bool redo);

    int m_nTextType = 0;
    CSFCElement* m_pElement = nullptr;
    CSFCActionBlock* m_pActionBlock = nullptr;
    CSFCLogicBlock* m_pLogicBlock = nullptr;
    QString m_strOld;
    QString m_strNew;
    bool m_bLinked = false;
};

// An action block's qualifier or action name, chosen in the pick list.
class CQualifierCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    bool Init(CSFCPOU* pou, CSFCActionBlock* block, const QString& text, bool qualifierList);
    void Execute(CSFCPOU*) override {}
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    int GetResult() const { return m_nResult; }

private:
    int m_nResult = 0;
    CSFCActionBlock* m_pBlock = nullptr;
    bool m_bQualifierList = true;
    QString m_strOldQualifier;
    QString m_strOldTime;
    QString m_strOldName;
    QString m_strNew;
};

// A step's minimum time, maximum time and comment (step properties dialog).
class CExtrasStepOptionCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    bool IsNotCancelled() const { return m_nResult != 2; }
    int GetResult() const { return m_nResult; }

private:
    void write(const QString& minTime, const QString& maxTime, const QString& comment) const;

    int m_nResult = 0;
    CSFCStep* m_pStep = nullptr;
    QString m_strOldMin, m_strOldMax, m_strOldComment;
    QString m_strNewMin, m_strNewMax, m_strNewComment;
};

// The minimum and maximum times of the steps the time overview changed.
class CExtrasTimeOverviewCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    bool IsNotCancelled() const { return m_nResult != 2; }
    int GetResult() const { return m_nResult; }

private:
    bool write(bool redo) const;

    int m_nResult = 0;
    QList<int> m_changedRows;
    QList<CSFCStep*> m_steps;
    QStringList m_oldMaxTimes, m_oldMinTimes;
    QStringList m_newMaxTimes, m_newMinTimes;
};

// The chart's display options (options dialog); written into the POU at
// once when changed.
class CExtrasOptionCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    struct Options {
        int stepLength = 0;
        int stepHeight = 0;
        int stepTextWidth = 0;
        bool showTime = false;
        bool showComment = false;
        bool hideText = false;
        bool operator==(const Options& o) const
        {
            return stepLength == o.stepLength && stepHeight == o.stepHeight && stepTextWidth == o.stepTextWidth &&
                   showTime == o.showTime && showComment == o.showComment && hideText == o.hideText;
        }
    };
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    bool IsNotCancelled() const { return m_nResult != 2; }
    int GetResult() const { return m_nResult; }
    static Options Read(const CSFCPOU* pou);
    static void Write(CSFCPOU* pou, const Options& options);

private:
    int m_nResult = 0;
    Options m_old;
    Options m_new;
};

// --- paste -------------------------------------------------------------------------------------

// The clipboard's blocks after the selection in its flow.
class CExtrasPasteAfterCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CExtrasPasteAfterCmd() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    void ReleasePrepared(CSFCPOU* pou);
    bool IsPrepared() const { return m_bPrepared; }
    // Whether a pasted run ending with a jump may close the flow.
    bool CanCloseFlow(CSFCPOU* pou) const;
    // The paste-after test of a selection for a clipboard of shape c.
    static bool Fits(CSFCPOU* pou, int c, CSFCFlow** flow = nullptr);

private:
    QList<CSFCLogicBlock*> pasted() const;

    bool m_bPrepared = false;
    bool m_bWrap = false;
    CSFCFlow* m_pFlow = nullptr;
    int m_nIndex = 0;
    QList<CSFCLogicBlock*> m_blocks;
    QList<CPOU*> m_children;
    bool m_bFirst = true;
};

// The clipboard's parts as new branches right of the selection.
class CExtrasPasteRightCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CExtrasPasteRightCmd() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    void ReleasePrepared(CSFCPOU* pou);
    bool IsPrepared() const { return m_bPrepared; }
    // The paste-right test of a selection for a clipboard of shape c; the
    // kind of the new branch block in kind.
    static bool Fits(CSFCPOU* pou, int c, qint8* kind = nullptr);

private:
    bool m_bPrepared = false;
    bool m_bWholeFlow = false;
    CSFCLogicBlock* m_pParentBlock = nullptr;
    int m_nFlowIndex = 0;
    CSFCFlow* m_pFlow = nullptr;
    int m_nFirst = 0;
    int m_nLast = 0;
    CSFCLogicBlock* m_pNewBlock = nullptr;
    qint8 m_nKind = 2;
    CSFCLogicBlock* m_pWrapped = nullptr;
    CSFCLogicBlock* m_pBranchBlock = nullptr;
    QList<CPOU*> m_children;
    QList<CSFCFlow*> m_newFlows;
    bool m_bFirst = true;
};

// The step of a single selected step (a whole one-step flow, or one block
// holding one step); null otherwise.
CSFCStep* SingleSelectedStep(CSFCPOU* pou);
// The element of a one-element selection; null otherwise.
CSFCElement* SingleSelectedElement(CSFCPOU* pou);

// --- delete -------------------------------------------------------------------------------------

// Deletes the selected action block, a selected branch, or a run of blocks
// of one flow; a branch left with one block collapses into a simpler form.
class CDelCmd : public CSFCRedoUndoCmd {
    Q_OBJECT
public:
    ~CDelCmd() override;
    void Execute(CSFCPOU* pou) override;
    bool Redo(CSFCPOU* pou) override;
    bool Undo(CSFCPOU* pou) override;
    bool GetResult() const { return m_bResult; }
    // Range mode: the deletion type 1-8, 0 when none applies.
    int GetType() const { return m_nType; }

private:
    bool branchMayGo(CSFCPOU* pou, CSFCFlow* branch, CSFCLogicBlock* block) const;
    void executeRange(CSFCPOU* pou);
    void relabel(CSFCPOU* pou) const;
    void clearSelection(CSFCPOU* pou) const;

    bool m_bResult = false;
    bool m_bBranchMode = false;
    QList<CPOU*> m_childPOUs;
    CSFCLogicBlock* m_pRemaining = nullptr;
    int m_nPosInParent = 0;
    CSFCFlow* m_pFlow = nullptr;
    bool m_bTwoBranches = false;
    CSFCFlow* m_pOtherBranch = nullptr;
    bool m_bOtherSingle = false;
    int m_nBlockPos = 0;
    qint32 m_nBlockKind = 0;
    int m_nOtherCount = 0;
    QList<CSFCLogicBlock*> m_selected;
    int m_nFirst = 0;
    int m_nLast = 0;
    int m_nRemainingBranches = 0;
    int m_nType = 0;
    // The remaining block held one element when the range was deleted.
    bool m_bRemainingSingle = false;
    CSFCStep* m_pStep = nullptr;
    CSFCActionBlock* m_pActionBlock = nullptr;
    int m_nActionPos = 0;
    bool m_bActionMode = false;
};
