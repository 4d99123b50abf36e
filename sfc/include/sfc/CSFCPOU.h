#pragma once
// The document of one Sequential Function Chart POU. It owns the chart (the
// root flow, whose blocks hold the steps, transitions and jumps), an index of
// the chart's elements by id, and the child POUs that hold the bodies of the
// chart's actions and transition conditions written in ST, LD or CFC (in the
// base's child container, names "<POU>.<name>", keys upper-cased). It keeps
// the chart's display options, the paper and the print title block.
//
// Child names: a step's own action body "<POU>.VP_<id>", its entry and exit
// actions "<POU>.VP_<id>_Entry" / "_Exit", a transition's condition body
// "<POU>.VP_<id>"; shown as "<POU>.<step>" (with "_Entry" / "_Exit") and
// "<POU>.<transition text>" and marked internal. Actions that action blocks
// name are "<POU>.<action>" and stand in the project tree.
//
// Stream (after CIECPOU's record): step count, transition count, step
// length, step height, step text width (qint32 each), three display flags
// (one legacy bool below serialize version 30), paper, the chart, the child
// count and one record per child (name, qint8 type, qint8 language, the
// child's own record), the constant-action count and texts. A damaged
// record is refused as a whole: load answers false (LastLoadError says why),
// frees what it read and the POU keeps what it had.
//
// GUI thread only. The class registers itself for language 3 when the
// library loads.

#include <iec/CIEC2STPOU.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CBaseDB;
class CCrossRecord;
class CElementTextInfo;
class CError;
class CFind;
class CPOUDetail;
class CPOUTreeNode;
class CSFCActionBlock;
class CSFCElement;
class CSFCMultiSelected;
class CSFCRedoUndoCmd;
class CSFCFlow;
class CSFCLogicBlock;
class CSFCStep;
class CSFCView;
class CSFCModifyTextEdit;
class CListBoxEdit;
class QPainter;
class CSyntaxElement;
class QAction;
class QGraphicsScene;

class CSFCPOU : public CIEC2STPOU {
    Q_OBJECT
public:
    CSFCPOU();
    ~CSFCPOU() override;

    // The layout sizes the options allow.
    static constexpr int kMinStepLength = 8;
    static constexpr int kMaxStepLength = 16;
    static constexpr int kMinStepHeight = 4;
    static constexpr int kMaxStepHeight = 16;
    static constexpr int kMinStepTextWidth = 4;
    static constexpr int kMaxStepTextWidth = 20;
    // SFC children nested in SFC children, deeper than any project goes.
    static constexpr int kMaxNestedCharts = 16;

    // --- the chart of a new POU: initial step "InitStep", transition
    // "Trans1" and a jump to "InitStep", ids 1, 2 and 3 ---
    void InitializePOU() override;

    // --- child POUs ---
    // A new child of type 3 or 4 in language 0 (LD), 1 (CFC) or 2 (ST): named,
    // fathered, on paper "A0" (LD, CFC), entered under its upper-cased name
    // and opened (sendOpenSubView). False, nothing made, for another type or
    // language.
    bool AddPOU(quint8 type, const QString& name, quint8 language);
    // A new child of type 3 or 4 in language 0-2 as AddPOU makes it (name,
    // shown name, internal mark, father, paper), not entered; null for
    // another type or language.
    CPOU* NewChildPOU(quint8 type, const QString& name, const QString& showName, quint8 language);
    // Enters an existing child (type 3 or 4, not null); no signal.
    bool AddPOU(quint8 type, CPOU* pou);
    // Enters a child again after an undo.
    bool RecoverPOU(CPOU* pou);
    // A copy of source (LD, CFC, ST or SFC) under name, appended to created;
    // not entered into the container.
    void CreatePOU(quint8 type, const QString& name, const QString& showName, QList<CPOU*>& created,
                   CPOU* source);
    // target takes source's content through source's record (LD, CFC, ST
    // and SFC sources).
    void CopyPOU(CPOU* target, CPOU* source);
    // Takes the child out of the container (it is not deleted: commands keep
    // it and enter it again on undo). False when it is not there.
    bool DelPOU(const QString& name);
    bool DelPOU(CPOU* pou);
    // The child of that name, ignoring case.
    bool GetActionPOU(const QString& name, CPOU*& pou) override;
    // A user-named action: type 4, a "." after the first character, the part
    // after it not beginning with "VP_" (any case).
    bool IsActionPOUInProManagerTree(CPOU* pou) override;
    // The workbench's find and replace reach it by name.
    Q_INVOKABLE void OpenPOUView(CPOU* pou);
    void ClosePouView(CPOU* pou);
    // Every step's and transition's children get their shown names and the
    // internal mark.
    void UpdateChildPOUShowName() override;
    // The same for one element's children, whose open windows are re-titled.
    void UpdateChildPOUShowNameAndDocTitle(CSFCElement* element);
    // The action blocks follow a renamed or removed child action (names
    // without the POU's prefix); see CSFCActionBlock::UpdateActionName.
    void UpdatePOUAcionBlock(const QString& oldName, bool removed, const QString& newName) override;

    // --- element index ---
    int GetNewID() const;
    void SetElement(CSFCElement* element);
    bool RemoveElement(int id);
    void SetElementMap();
    const QMap<int, CSFCElement*>& GetElementMap() const { return m_elementMap; }
    // The first step (ascending id) of that name, ignoring case; null when none.
    CSFCStep* GetStepElement(const QString& name) const;
    void AddLogicBlock(CSFCLogicBlock* block);
    void RemoveLogicBlock(CSFCLogicBlock* block);
    const QList<CSFCLogicBlock*>& GetLogicBlockList() const { return m_labelBlocks; }
    void GetAllStepName(QStringList* names) const;
    void GetParallelLabelArray(QStringList* labels) const;
    // The labelled parallel block a (normalised) jump target names; null when none.
    CSFCLogicBlock* FindJumpTargetBlock(const QString& target) const;
    // Whether a jump that is a branch of its own targets the parallel block
    // that encloses it.
    bool IsJumpToSelfLogicBlock(CSFCElement* jump, const QString& target) const;
    // "Step<n>" / "Trans<n>": the first n from 1 whose name no step (no
    // transition) has, ignoring case. With every number up to the configured
    // limit taken, the first free number above it.
    QString GetNewStepName() const;
    QString GetNewTransName() const;
    CSFCFlow* GetSFCFlow() const { return m_pFlow; }
    QStringList* GetConstActionArray() { return &m_constActions; }

    // --- counts and sizes ---
    int GetStepCount() const { return m_nStepCount; }
    void SetStepCount(int count) { m_nStepCount = count; }
    int GetTransCount() const { return m_nTransCount; }
    void SetTransCount(int count) { m_nTransCount = count; }
    int GetStepLength() const { return m_nStepLength; }
    void SetStepLength(int length) { m_nStepLength = length; }
    int GetStepHeight() const { return m_nStepHeight; }
    void SetStepHeight(int height) { m_nStepHeight = height; }
    int GetStepTextWidth() const { return m_nStepTextWidth; }
    void SetStepTextWidth(int width) { m_nStepTextWidth = width; }
    float GetScaleFactor() const { return m_fScale; }

    // --- display flags ---
    bool GetShowStepTime() const { return m_bShowStepTime; }
    void SetShowStepTime(bool show) { m_bShowStepTime = show; }
    bool GetShowStepComment() const { return m_bShowStepComment; }
    void SetShowStepComment(bool show) { m_bShowStepComment = show; }
    bool GetInvisibleShow() const { return m_bHideStepText; }
    void SetInvisibleShow(bool hide) { m_bHideStepText = hide; }
    bool GetLoadlibFlag() const { return m_bLibLoaded; }
    void SetLoadlibFlag(bool loaded) { m_bLibLoaded = loaded; }
    // A chart part is selected (set by the editor's selection).
    bool GetSelectedFlag() const { return m_bSelected; }
    // Whether the chart is drawn in its online form: the project is online
    // and the POU can be.
    bool IsShownOnline() const;

    // --- view, scene, paper and font ---
    CSFCView* GetView() const { return m_pView; }
    void SetView(CSFCView* view) { m_pView = view; }
    // The scene the chart is shown in (the editor's); null without one.
    QGraphicsScene* GetSFCScene() const { return m_pScene; }
    void SetSFCScene(QGraphicsScene* scene) { m_pScene = scene; }
    // Lays the chart out and makes the root flow the scene's item.
    void AddSFCFlowToScene();
    void AddSFCEleItemToScene();
    void RemoveSFCElementFromScene();
    QString GetPaperType() const { return m_strPaper; }
    // Stores the paper (also as the base's paper text) and fits the page.
    void SetPagesize(const QString& paper) override;
    // "Ax", "A0", "A3", "A4", "B5" (any case); other names change nothing.
    void AdjustSFCViewToPage(const QString& paper);
    void SetViewSizeAccordToPaperSize(int widthMm, int heightMm);
    int GetPageWidth() const { return m_nPageWidth; }
    int GetPageHeight() const { return m_nPageHeight; }
    // Lays the chart out; with a scene, sizes it to the page or the chart
    // (the larger) and repaints it.
    bool UpdatePOU();
    // With a scene: UpdatePOU, and the selection refreshed while one stands.
    void ResetSFCViewSize();
    // Shown online: the visible variables collected (between the two
    // monitor marks). Then the chart font from the workbench view font, the
    // font height, the page.
    void OnInitialUpdate();
    QFont GetFont() const { return m_font; }
    int GetFontHeight() const { return m_nFontHeight; }
    CPOUDetail* GetPOUDetail() const { return m_pPOUDetail; }
    void InitPOUDetail();
    void DealWithPOUDetailModify(const QString& text);
    // Chart colours from the options: 1 variable-name background, 2 element
    // background, 4 keyword, 5 constant, 6 invalid, 7 undeclared variable, 8
    // variable-name font, 9 highlight, 10 energy flow, 12 manual variable,
    // 13 online debug colour, 14 address name; anything else opaque black.
    QColor GetSFCColor(char item) const;

    // --- function blocks used inside the children ---
    void ChangeBoxName(const QString& oldName, const QString& newName) override;
    void UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode) override;
    void UpdataBoxToFBVar(const QString& name) override;
    virtual void UpdataBoxType(const QString& name, const QString& type);

    // --- variables ---
    // Offers the declaration of an identifier of an edited transition text.
    void AutoVarDeclear(const QString& name);
    // The member of an instance variable of that name, ignoring case.
    bool GetFBInstanceCplVar(CBaseDB* instance, const QString& member, CBaseDB*& found) const;
    // The direct addresses of the inline transition conditions, then every
    // child's.
    void CollectDirectVar() override;

    // --- the check (temporaries, elements, names, children) ---
    // The file name of the library the chart's code builds on.
    static QString SFCLibraryFileName() { return QStringLiteral("IEC SFC Functions.vlk"); }
    // The syntax check: the library must be loaded; the temporaries are
    // made, every element checks itself, step names and parallel labels are
    // compared, every child checks itself. Errors go to the output; a pass
    // records the cross references. True when neither the POU nor a child
    // has an error (warnings allowed). A compiled POU only clears the
    // errors of itself and its children.
    // Completes the content (auxiliary text, a blank, the type text of the
    // index, the content) and appends the error, which the POU then owns.
    bool CheckPOUErrors() override;
    void AddSFCError(CError* error);
    // A step whose name a step before it has (ignoring case): 2501.
    void CheckStepNameDuplicate();
    // A label that is a step's name (upper case, blanks around it removed):
    // 2514; every pair of equal labels (upper case): 2514.
    void CheckParallalNameDuplicate();
    // Whether a step name may name the step's structure variable: an
    // identifier that names no library POU, no variable of the POU, no POU
    // or type, no task and no child action, and does not begin with "VP_"
    // (the generated names).
    bool CheckForStepName(const QString& name);
    // At least two of the first count names equal name, ignoring case.
    static bool FindTwoSameStep(const QStringList& names, int count, const QString& name);
    // A valid identifier (GBK bytes) that names nothing yet: no library
    // POU, POU, global or program variable, group, task, data type or
    // enumeration constant.
    bool IsValidAndUndefinedVar(const char* text);
    // Whether the library of SFCLibraryFileName is loaded.
    static bool IsSFCLibraryLoaded();

    // --- temporaries (made by the check; the map owns them) ---
    // Every step's structure variable (and its action blocks' control
    // instances), every step bound, every transition's value, the
    // first-cycle flag, the controller time and the two flag states.
    void CreateTempForCheck();
    void CreateTempVarForSFCStep(CSFCElement* step);
    void CreateTempVarForSFCAction(CSFCActionBlock* block);
    void CreateTempVarForSFCControlBlock(const QString& name);
    void CreateTempVarForSFCTansition(CSFCElement* transition);
    bool CreateTempVarForSFCTansition(const QString& name);
    void CreateTempVarForTransReturnValue(const QString& transitionPOUName);
    void CreateTempVarForCallFlag(const QString& pouName);
    void CreateTempVarForControllerTime();
    void CreateTempVarForPOUFlagState();
    void CreateRTSTimeTempVar(const QString& name);
    static QString GetTempVarNameForControllerTime();
    // "VP_<POU>_ACTIONCONTROL_<action>", upper-cased.
    QString ActionControlName(const QString& action) const;
    // Binds every element's variables (ascending id).
    void FindVar();
    // Deletes what the parser left on the syntax element stack.
    void ClearSyntaxElementStack();
    QVector<CSyntaxElement*>& GetSyntaxElementStack() { return m_syntaxElements; }

    // --- code generation (sfc/codegen) ---
    // Compiles the children (named actions as POUs of their own), then the
    // chart into one tree for the code generator. False with a message
    // (3300 at the POU or at the element that cannot be built, or the code
    // generator's own) whenever nothing or not all of the chart was built.
    bool CompilePOU() override;
    // A stand-in for the code generator (tests): it receives the body's root
    // and answers as InvokeXcgEntrance does; an empty function restores it.
    static void SetCodeGeneratorForTests(std::function<int(tagXcgTreeNode*)> generator);
    // Stand-ins for the compile of the children and for the lookup of the
    // controller-time function's symbol (tests); empty functions restore them.
    static void SetChildCompileForTests(std::function<bool(CPOU*)> compile);
    static void SetControllerTimeSymbolForTests(std::function<tagXcgSymbol*()> lookup);
    // Tree helpers: the target := value assignment; IF (NOT) condition THEN
    // ... [ELSE ...] END_IF (null unless the condition is BOOL and the THEN
    // chain exists); chain B appended to chain A.
    tagXcgTreeNode* CreateAssgnNode(const QString& target, const QString& value);
    tagXcgTreeNode* CreateIFNode(const QString& condition, bool negate, tagXcgTreeNode* thenChain,
                                 tagXcgTreeNode* elseChain);
    tagXcgTreeNode* CreateIFNode(tagXcgTreeNode* condition, tagXcgTreeNode* thenChain, tagXcgTreeNode* elseChain);
    static void LinkTwoXcgTree(tagXcgTreeNode* a, tagXcgTreeNode* b);
    // The cycle: controller time, chart-control block, guarded chart logic.
    tagXcgTreeNode* GetControllerTime();
    tagXcgTreeNode* DealWithPOUFlags();
    tagXcgTreeNode* DealWithSFCInit(CBaseDB* init, CBaseDB* reset, CBaseDB* pause);
    tagXcgTreeNode* DealWithSFCReset(CBaseDB* reset, CBaseDB* pause);
    tagXcgTreeNode* SetInitFlag();
    tagXcgTreeNode* SetResetFlag();
    tagXcgTreeNode* JudgePOUFlag(CBaseDB* init, CBaseDB* reset, CBaseDB* pause);
    tagXcgTreeNode* GetPOUFlagState();
    tagXcgTreeNode* GetPOUExecLogicWithSFCFlag();
    tagXcgTreeNode* CompilePOULogic();
    // The BOOL chart-control variables SFCINIT, SFCPAUSE, SFCRESET; null
    // when not declared or not BOOL.
    CBaseDB* __GetSFCInitVar();
    CBaseDB* __GetSFCPauseVar();
    CBaseDB* __GetSFCResetVar();
    // Step and action logic.
    tagXcgTreeNode* GetStepLastTime();
    tagXcgTreeNode* AsgnStepStartTime();
    tagXcgTreeNode* ResetStepLastTime();
    tagXcgTreeNode* ResetStepsState();
    tagXcgTreeNode* CallExitAction();
    tagXcgTreeNode* CallEntryAction();
    tagXcgTreeNode* CallStepAction();
    tagXcgTreeNode* CallActionControlandRunAction();
    // Boolean (constant) actions: inputs, instance call, name := instance.Q.
    tagXcgTreeNode* CallConstAction();
    tagXcgTreeNode* AssgnActionControlParameter(const QString& action);
    void __ClassifyActionByQualitifier(const QString& action, QMap<QString, QStringList>& map);
    tagXcgTreeNode* __AsgnActionBlockTime(const QString& action);
    tagXcgTreeNode* GetQualitifierState(const QStringList& steps);
    tagXcgTreeNode* CallActionControlFB(const QString& instance);
    tagXcgTreeNode* AssgnAllParameterOfTransOrActionPOU();
    tagXcgTreeNode* InitActionControlOutpout();
    tagXcgTreeNode* InitActionBlockInputPin(const QString& instance);
    tagXcgTreeNode* InitActionControlParameter(const QString& instance);
    tagXcgTreeNode* GetActionControlFBParameter();
    // Evolution: first cycle, or the transitions of the chart.
    tagXcgTreeNode* Evolution();
    tagXcgTreeNode* InitPOUState();
    // The statements of a child POU to inline (entry, exit, step action,
    // transition body); null when it has none.
    tagXcgTreeNode* InlineChildTree(const QString& childName);
    // Steps in flow order.
    QList<CSFCStep*> StepsInFlowOrder() const;
    // Every step name (flow order), then every parallel label.
    void GetAllJumpTargetArray(QStringList& list) const;
    // A piece that cannot be built: 3300 at the element (-1: the POU),
    // naming what is missing. Set by the builders during a compile.
    void NoteCodeGap(int elementId, const QString& what);

    // --- find and cross references ---
    // A match of find in text at or after pos (pos moved to it): upper-case
    // both without matchCase; with wholeWord the texts must be equal.
    static bool FindStr(const QString& find, const QString& text, bool matchCase, bool wholeWord, int& pos);
    // A search hit in an element's own text ("步:#<id> <name>", "转换:...",
    // "跳转:..."), to the find output; the station counts it.
    static void AddFindElementToCFind(CSFCPOU* pou, const QString& find, int id, int pos, int kind);
    // A search hit in a part ("qualifier": an action block's time, "action",
    // "parallel": a label; "<kind text>: <part text>"); index is the action
    // block's index in its step, or the labelled block's index in the POU's
    // labelled-block list.
    static void AddFindElementToCFind(CSFCPOU* pou, const QString& find, int id, int pos, int kind,
                                      const QString& partText, const QString& part, int index);
    // Every element's and label's hits go to the find output; answers their
    // number.
    int OnSearch(const QString& find, bool matchCase, bool wholeWord) override;
    // Replace through the in-place editor, one hit at a time: mode 0 shows
    // the next hit, 1 replaces the shown hit and shows the next, 2 replaces
    // every hit. False when refused (empty chart, online work going on, an
    // empty find text, no edit right) or when the hits are used up; the
    // station's restart flag then makes the next call collect them again.
    // children is not used here (see OnReplaceAllProject).
    Q_INVOKABLE bool OnReplace(const QString& find, const QString& replacement, bool wholeWord, bool matchCase,
                               quint8& mode, bool children);
    // OnReplace, then, with children, every child POU through its own class.
    bool OnReplaceAllProject(const QString& find, const QString& replacement, bool wholeWord, bool matchCase,
                             quint8& mode, bool children) override;
    CFind* SFCFindNext(const QString& find, bool wholeWord, bool matchCase);
    void SFCReplace(const QString& find, const QString& replacement, bool wholeWord, bool matchCase);
    void SFCReplaceAll(const QString& find, const QString& replacement, bool wholeWord, bool matchCase);
    // Without editor: labels, then the element texts, each through
    // __ReplaceString; the station counts the replacements.
    void SFCDoReplaceAll(const QString& find, const QString& replacement, bool wholeWord, bool matchCase);
    // 0 when a replace may run (the refusals of OnReplace), else -1.
    int CheckReplaceCondition(const QString& find, const QString& replacement);
    // Shows a hit and opens the in-place editor on it, the match selected
    // (read-only unless the workbench is idle online). A hit whose element
    // is gone, or that lies in an action name, opens nothing.
    Q_INVOKABLE void FixElementPositionWhenSFCFind(CElementPosition* position);
    // The selected part of the open in-place editor's text; empty without one.
    QString GetSFCSelectStringWhenFindReplace() const;
    QString GetSelectStringWhenFindReplace() override;
    // Selects and shows the element of an error; an id not in the chart
    // (-1: label errors) selects nothing.
    bool FindErrorElementPosition(CElementPosition* position) override;
    // Scrolls the chart's view so that the point is shown: a coordinate
    // strictly inside the visible range keeps its bar. Nothing without view.
    void ScrollChartTo(const QPointF& corner);
    // The hits collected for replace (owned).
    QList<CFind*>* GetReplaceHitList() { return m_pReplaceHits; }
    int GetNextReplaceIndex() const { return m_nNextReplaceHit; }
    bool GetReplaceHitsExhausted() const { return m_bReplaceHitsExhausted; }
    int GetReplaceCount() const { return m_nReplaceCount; }
    // Set while a replace edits a text: ending that edit offers no
    // declaration of the new text's identifiers.
    bool GetReplaceEditFlag() const { return m_bReplaceEditing; }
    void SetReplaceEditFlag(bool on) { m_bReplaceEditing = on; }

    // --- online (only what the view shows is monitored) ---
    // Registers the variables of the elements the view shows (inside rect
    // when given, else the view's visible part) and releases what the
    // previous collection registered. Nothing without a view or when the
    // console compiles the project.
    void CollectOnlineVars();
    void CollectOnlineVars(const QRectF& visible);
    // One more search hit reported (OnSearch answers their number).
    void CountSearchHit() { ++m_nSearchHits; }
    // After a passed check: the variables of the inline conditions, then
    // SFCINIT, SFCPAUSE and SFCRESET where the POU declares them.
    void RecordCrossReference();
    void RecordCrossReference(const QString& name);
    void RecordCrossReference(CSFCElement* element, CElementTextInfo* info, int referType);
    CCrossRecord* CreateCrossRecord(const QString& name, CSFCElement* element);
    // The chart's variables bound again, then every child's.
    void UpdateForSyncWithVar() override;

    // --- selection ---
    CSFCMultiSelected* GetMultiSelected() const { return m_pMultiSelected; }
    void SetSelectedFlag(bool selected) { m_bSelected = selected; }
    bool GetMultiSelectedFlag() const { return m_bMultiSelected; }
    void SetMultiSelectedFlag(bool selected) { m_bMultiSelected = selected; }
    bool GetSelectActionBlockFlag() const { return m_bActionBlockSelected; }
    void SetSelectActionBlockFlag(bool selected) { m_bActionBlockSelected = selected; }
    CSFCActionBlock* GetSelectActionBlock() const { return m_pSelectedActionBlock; }
    void SetSelectActionBlock(CSFCActionBlock* block) { m_pSelectedActionBlock = block; }
    QRectF GetSelectedRect() const { return m_selectedRect; }
    void SetSelectedRect(const QRectF& rect) { m_selectedRect = rect; }
    QRectF GetMultiSelectedRect() const { return m_multiSelectedRect; }
    void SetMultiSelectedRect(const QRectF& rect) { m_multiSelectedRect = rect; }
    CSFCElement* GetFirstSelected() const { return m_pFirstSelected; }
    void SetFirstSelected(CSFCElement* element) { m_pFirstSelected = element; }
    CSFCElement* GetLastSelected() const { return m_pLastSelected; }
    void SetLastSelected(CSFCElement* element) { m_pLastSelected = element; }
    QList<CSFCLogicBlock*>* GetlabelLogicBlockList() { return &m_labelBlocks; }
    // Nothing selected: chart and action-block selection off, both
    // rectangles zero.
    void ClearSelection();
    // The selection corners become the rounded centres of the first and
    // last selected elements, the selection rectangle the last one's, and
    // the rubber band between them refills the multi-selection.
    void RefreshSelect();
    // The step that owns the selected action block; null without one.
    CSFCElement* FindElementAction() const;
    // The selected action block's action name; empty without one.
    QString FindActionName() const;
    // Whether a block of the root flow's own list meets rect.
    bool IsRectHasElement(const QRectF& rect) const;
    // Whether the branch ending with block may be closed by a jump without
    // closing the last open branch of the blocks around it.
    bool CanInsertJump2(CSFCLogicBlock* block);
    // The project-tree node of the POU of that name (upper-cased); null when
    // the station has none.
    CPOUTreeNode* GetSelectedNode(const QString& name) const;
    // The width of text in the chart font: its bounding rectangle's, plus 2.
    int GetStringWidth(const QString& text) const;
    // The chart has no help page: the workbench's help goes to none.
    void OnHelp();

    // --- editing verbs: each checks its precondition and limits, then runs
    // one command (limit messages are information boxes "提示") ---
    void OnInsertPreviousStep();
    void OnInsertNextStep();
    void OnInsertRightAlterNative();
    void OnInsertLeftAlterNative();
    void OnInsertRightParallel();
    void OnInsertLeftParallel();
    void OnInsertTransJump();
    void OnInsertSFCJump();
    void OnExtrasAssociateAction();
    void OnExtrasAddLabel();
    // Child POUs (refused with "子POU数目超限！" when the container is full)
    // and what hangs on a step; each may stop at its dialog.
    void OnInsertEntryAction();
    void OnInsertExitAction();
    void OnExtrasAddActionOrTrans();
    void OnExtrasClearActionOrTrans();
    void OnExtrasStepOption();
    void OnExtrasTimeOverview();
    void OnExtrasOption();
    // Deletes the selection or the selected action block; true when done.
    bool OnEditDel();
    // The enabled state of a workbench or SFC tool-bar action (ids of the
    // edit menu 20100-20900, the tool bar 100100-100800, the view's menu
    // keys); other ids are left alone.
    void OnUpdateToorbarMenuEditState(int id, QAction* action);
    // Whether the clipboard's chart parts may be pasted at the selection:
    // 15 after it, 14 right of it, 20500 either.
    bool PasteEnabled(int id);
    // --- clipboard ("SFC_Clipboard_V4": transitions, steps, parts, shape,
    // source POU, child POUs with their language, block records) ---
    bool OnEditCopy();
    // Copy, then delete the selection; true when deleted.
    bool OnEditCut();
    static QString GetSFCClipBoard();
    // 4 without a sound record of the format, else its shape.
    qint8 GetClipboardLogiclistType();
    // Transitions, steps and child POUs of the clipboard's record, counted
    // from what it holds (not from its header); unchanged without one.
    void GetClipboardTransAndStepAndChildPOUAccount(quint32& transitions, quint32& steps, quint32& children);
    // The record read into new blocks bound to this POU (new ids, counted)
    // and new child POUs under their new names. A damaged record (cut,
    // counts, shape, type codes, block kinds, languages, missing children)
    // gives false with nothing read and this POU as it was.
    bool CreakClipboardLogiclist(QList<CSFCLogicBlock*>& blocks, QList<CPOU*>& pous);
    void OnEditPaste();
    void OnExtrasPasteAfter();
    void OnExtrasPasteRight();
    // The qualifier pick list is open.
    bool GetListBoxState() const { return m_bListBoxShown; }
    void SetListBoxState(bool shown) { m_bListBoxShown = shown; }

    // --- mouse, in-place editing and the pick list (sfc/editor) ---
    // What the open in-place editor edits: 0 a title-block field, 1 a step
    // name, 2 a transition text, 3 a jump target, 4 an action time, 5 an
    // action name, 6 a parallel label.
    enum TEXT_TYPE { TitleField = 0, StepName, TransText, JumpTarget, ActionTime, ActionName, Label };
    // A press selects a chart part, extends the selection (Ctrl or Shift),
    // or selects an action row and opens its pick list; p in scene points.
    void OnLButtonDown(const QPoint& p);
    // Opens the in-place editor on the text under p, a child POU, or
    // online the write dialog of a transition's variable.
    void OnLButtonDblClk(const QPoint& p);
    // Ends an open in-place edit (a changed text becomes one command) and
    // closes the pick list.
    void DestroyEditWindow();
    // Ends every edit state, applying the pick list's current row.
    void DoStopSFCEditState();
    // The input assistant on the selected transition's text.
    void OnHelpManager();
    // The information of the variable the selected action row or
    // transition names.
    void OnF2Help();
    // The variable the selected transition names (empty when none).
    QString getSfcPouJumpVarName() const;
    // The in-place editor exists and an edit runs on it.
    bool GetEditState() const { return m_bTextEditing || m_bPOUDetailEditing; }
    int GetEditType() const { return m_nEditType; }
    CSFCElement* GetEditElement() const { return m_pEditElement; }
    CSFCActionBlock* GetEditActionBlock() const { return m_pEditActionBlock; }
    CSFCLogicBlock* GetEditLogicBlock() const { return m_pEditLogicBlock; }
    bool IsPOUDetailEditing() const { return m_bPOUDetailEditing; }
    bool GetTextChange() const { return m_bTextChanged; }
    void SetTextChange(bool changed) { m_bTextChanged = changed; }
    // The caret position at which "." opened the member list.
    int GetMemberListPos() const { return m_nMemberListPos; }
    void SetMemberListPos(int pos) { m_nMemberListPos = pos; }
    CSFCModifyTextEdit* GetEditCtrl() const;
    CListBoxEdit* GetListBox() const;
    // The view going away deletes the editor and the list it parents.
    void ReleaseEditWidgets();
    // One-shot: the edit that ends next declares no new variable.
    void SetNoAutoDeclare(bool on) { m_bNoAutoDeclare = on; }
    bool GetNoAutoDeclare() const { return m_bNoAutoDeclare; }
    // Text verbs on the open in-place editor (only while it has the focus).
    void OnlyEditUndo();
    void OnlyEditCut();
    void OnlyEditCopy();
    void OnlyEditPaste();
    void OnlyEditDel();
    void OnlyEditAllSelected();
    // The ended in-place edit becomes a text command when its text changed.
    void OnModifyText(bool linked);
    // Paints the dashed rectangle around the selection.
    void DrawSelectedRect(QPainter* painter);

    // --- undo and redo (the POU owns both lists and their commands) ---
    QList<CSFCRedoUndoCmd*>* GetUndoCmdList() const { return m_pUndoList; }
    QList<CSFCRedoUndoCmd*>* GetRedoCmdList() const { return m_pRedoList; }
    // Takes back the last applied command (and the linked text edits below
    // it); the selection is cleared, the POU marked changed and laid out.
    // Nothing happens with an empty list.
    void Undo();
    void Redo();
    // Deletes the oldest command when the list is longer than the maximum
    // (one per call).
    void AdjustUndoList();
    void FlushRedoCmdList();
    // The verbs' protocol after Execute: Redo, then the command goes on the
    // undo list (state 1), the list is bounded, the redo list emptied and
    // the POU marked changed (for saving only when forSaveOnly). A command
    // whose Redo fails releases what it prepared and is deleted. True when
    // applied.
    bool ApplyNewCommand(CSFCRedoUndoCmd* cmd, bool forSaveOnly = false);

    // --- stream ---
    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    // The child count and one record per child written.
    void SerializeToFile(QDataStream& s) const;
    bool SerializeFromFile(QDataStream& s);
    QString LastLoadError() const { return m_strLoadError; }

signals:
    void sendOpenSubView(CPOU* pPOU);
    void sendCloseSubWorkWin(QString name);
    void sendUpdateWorkWinTitle(QString name, QString title);

private:
    // The children an element owns, in the order step body, entry, exit (or
    // the condition body), each with its internal and shown name.
    struct ChildName {
        QString internal;
        QString shown;
    };
    QList<ChildName> ChildNamesOf(CSFCElement* element);
    // The child of that internal name takes its shown name and the internal
    // mark; null when there is none.
    CPOU* ShowChildUnderName(const ChildName& name);
    // Children read from a stream; false (with the reason) on a damaged one.
    bool ReadChildren(QDataStream& s, CPOUContainer& into, QString& why);
    // A new object of a child language (0-3); null for another.
    static CPOU* NewChildOfLanguage(quint8 language);
    void MarkProjectChanged();
    // Enters a temporary under its (upper-case) name and appends the name to
    // the lists; false (the object deleted) when the name is taken.
    bool InsertTemporary(CBaseDB* var);
    // A BOOL temporary of that name with the common properties.
    CBaseDB* NewBoolTemporary(const QString& name) const;

    bool m_bPrevWholeWord = false;
    bool m_bPrevMatchCase = false;
    int m_nReplaceCount = 0;
    int m_nSearchHits = 0;
    int m_nNextReplaceHit = 0;
    bool m_bReplaceHitsExhausted = false;
    QList<CFind*>* m_pReplaceHits;
    bool m_bReplaceEditing = false;
    bool m_bReplacePending = false;
    bool m_bLegacyShow = false;
    bool m_bShowStepTime = true;
    bool m_bShowStepComment = true;
    bool m_bHideStepText = false;
    int m_nStepTextWidth = 20;
    int m_nStepHeight = 4;
    int m_nStepLength = 10;
    float m_fScale = 1.0f;
    int m_nStepCount = 1;
    int m_nTransCount = 1;
    QFont m_font;
    bool m_bLibLoaded = false;
    bool m_bActionBlockSelected = false;
    QStringList m_constActions;
    QMap<int, CSFCElement*> m_elementMap;
    CSFCView* m_pView = nullptr;
    QGraphicsScene* m_pScene = nullptr;
    CSFCFlow* m_pFlow;
    bool m_bSelected = false;
    QString m_strPaper = QStringLiteral("A0");
    QList<CSFCLogicBlock*> m_labelBlocks;
    bool m_bPOUDetailEditing = false;
    int m_nPageWidth = -1;
    int m_nPageHeight = -1;
    CPOUDetail* m_pPOUDetail;
    CSFCMultiSelected* m_pMultiSelected;
    QVector<CSyntaxElement*> m_syntaxElements;
    int m_nFontHeight = 0;
    QString m_strLoadError;
    // What a compile could not build: element id (-1 the POU) and cause.
    QList<QPair<int, QString>> m_codeGaps;
    static std::function<int(tagXcgTreeNode*)> s_codeGenerator;
    static std::function<bool(CPOU*)> s_childCompile;
    static std::function<tagXcgSymbol*()> s_controllerTimeSymbol;
    // Selection and history.
    bool m_bMultiSelected = false;
    // In-place editing (owned: deleted by the view that parents them, or
    // by the POU when it goes first).
    QPointer<CSFCModifyTextEdit> m_pEditCtrl;
    QPointer<CListBoxEdit> m_pListBox;
    bool m_bTextEditing = false;
    int m_nEditType = 0;
    CSFCElement* m_pEditElement = nullptr;
    CSFCActionBlock* m_pEditActionBlock = nullptr;
    CSFCLogicBlock* m_pEditLogicBlock = nullptr;
    bool m_bTextChanged = false;
    int m_nMemberListPos = 0;
    bool m_bNoAutoDeclare = false;
    // Opens the editor on a chart text (types 1 to 6).
    void startTextEdit(int type, const QRectF& rect, const QString& text);
    void openPickList(CSFCActionBlock* block, bool qualifiers);
    bool editIdleWritable() const;
    bool m_bListBoxShown = false;
    CSFCActionBlock* m_pSelectedActionBlock = nullptr;
    CSFCElement* m_pFirstSelected = nullptr;
    CSFCElement* m_pLastSelected = nullptr;
    int m_nSelStartX = 0;
    int m_nSelStartY = 0;
    int m_nSelEndX = 0;
    int m_nSelEndY = 0;
    QRectF m_selectedRect;
    QRectF m_multiSelectedRect;
    QList<CSFCRedoUndoCmd*>* m_pUndoList;
    QList<CSFCRedoUndoCmd*>* m_pRedoList;
};
