#pragma once
// The document of one CFC POU: the elements in an id map (which owns them)
// and in a drawing list, id allocation under the 2000-element limit, the
// edit guard, grid, font and colours, the selection, the sheet size, the
// line routing of the whole chart, the stream and the execution order.
//
// Stream (after CIECPOU's record): qint32 n, paper, qint32 max order,
// qint16 last id, n element records in ascending id order, float zoom ratio
// (1.0 when elements were written), four qint32 -1. A damaged body is
// refused as a whole: load answers false, frees what it read and the POU
// keeps its old chart.

#include <cfc/CModifyTextEdit.h>
#include <iec/CIECPOU.h>
#include <projdata/VpCodes.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class CArrayDB;
class CBaseDB;
class CCFCBox;
class CCFCElement;
class CCFCInputPin;
class CCFCLine;
class CCFCOutputPin;
class CCFCPin;
class PinNode;
class CElementTextInfo;
class CCrossRecord;
class CError;
class CElementPosition;
class CPOUDetail;
class CRedoUndoCmd;
class QAction;
class QGraphicsScene;
class QGraphicsLineItem;
class QGraphicsRectItem;
class CCFCScene;
class CCFCView;
class QPainter;

// One (element id, execution order) pair of the sorted order list.
class CCFCElementIDAndExecuteOrder {
public:
    CCFCElementIDAndExecuteOrder(int id = 0, int order = -1) : m_nID(id), m_nOrder(order) {}
    virtual ~CCFCElementIDAndExecuteOrder() = default;
    int m_nID;
    int m_nOrder;
};

// The selection: elements by id, or one pin.
// What the next click on the chart inserts (the POU's insert mode). The
// values differ from the element records' type codes.
enum enum_INSERTELEMENT_TYPE {
    INSERTELEMENT_NONE = 0,
    INSERTELEMENT_INPUT = 1,
    INSERTELEMENT_OUTPUT = 2,
    INSERTELEMENT_BOX = 3,
    INSERTELEMENT_LABEL = 4,
    INSERTELEMENT_JUMP = 5,
    INSERTELEMENT_RETURN = 6,
    INSERTELEMENT_COMMENT = 7,
    INSERTELEMENT_LINE = 8,  // a line is being drawn from a pin
};

class CCFCPOUMultiSelected : public QObject {
    Q_OBJECT
public:
    enum Kind { None = 0, Elements = 1, Pin = 2 };
    int m_nKind = None;
    QMap<int, CCFCElement*> m_elements;
    CCFCPin* m_pPin = nullptr;
};

class CCFCPOU : public CIECPOU {
    Q_OBJECT
public:
    CCFCPOU();
    ~CCFCPOU() override;

    static constexpr int kMaxElements = 2000;
    static constexpr int kMaxID = 32766;

    // --- element map and drawing list ---
    quint16 GetElementID();
    // Refuses (false) when the edit guard fails, the map is full (message
    // "元件数目已达上限！") or the id is already in the map.
    bool AddElementToMap(CCFCElement* element, int position);
    CCFCElement* RemoveElementFromMap(CCFCElement* element);
    CCFCElement* GetCFCElementByID(int id) const { return m_elements.value(id, nullptr); }
    bool LookupElementByID(int id, CCFCElement*& element) const;
    CCFCInputPin* GetInputPinByIDAndIndex(int id, int index) const;
    CCFCOutputPin* GetOutputPinByIDAndIndex(int id, int index) const;
    void AddCFCEleItemToScene(CCFCElement* element);
    void RemoveCFCElementFromScene(CCFCElement* element);
    void FillDrawElementList();
    int GetIndexOfCFCElementInDrawList(CCFCElement* element) const { return m_drawList.indexOf(element); }
    const QMap<int, CCFCElement*>& Elements() const { return m_elements; }
    const QList<CCFCElement*>& DrawList() const { return m_drawList; }
    // Editing is allowed: online-idle and a writable POU.
    bool CanEdit() const;

    // --- grid, font and colours ---
    void SetGridWidth();
    int GetGridWidth() const { return m_nGridWidth; }
    int GetInitialGridWidth() const { return m_nInitialGridWidth; }
    // The grid width of a computed width: truncated, plus one from a
    // dropped fraction of 0.5 on.
    static int GridWidthOf(double width);
    QPoint CalcGridTopLeftPoint(const QPoint& p) const;
    int GetPinLineOffset() const { return m_nGridWidth % 2 == 0 ? 1 : 0; }
    int GetOriginHorizonGridCount() const { return m_nViewWidth / qMax(1, m_nGridWidth); }
    int GetOriginVerticalGridCount() const { return m_nViewHeight / qMax(1, m_nGridWidth); }
    void SetTextFont(float ignored = 0);
    QFont GetFont() const { return m_font; }
    int GetFontHeight() const;
    int GetStringWidth(const QString& text) const;
    void DestroyFont();
    QColor GetCFCColor(quint8 role) const;
    QColor GetColorSelectElement() const;
    QColor GetColorSelectPin() const { return QColor(0, 200, 200); }
    QColor GetColorConst() const { return QColor(0, 200, 200); }
    QColor GetColorKeyWord() const { return QColor(100, 100, 100); }
    QColor GetColorGridPoint() const { return QColor(100, 100, 100); }
    QColor GetColorVariable() const { return QColor(255, 100, 255); }
    QColor GetColorInvalidText() const { return QColor(0, 255, 255); }
    QColor GetColorNormal() const { return QColor(235, 235, 235); }
    QColor GetTextShowColor(int) const { return QColor(255, 0, 0); }
    QColor GetDrawStringColor(const QString&) const { return QColor(0, 255, 0); }

    // --- display options per element ---
    bool GetShowInputOutputAliasFlag(CCFCElement* element);
    bool GetShowInputOutputCommentFlag(CCFCElement* element);
    bool GetShowFBAliasFlag(CCFCElement* element = nullptr) const;
    bool GetShowFBCommentFlag(CCFCElement* element = nullptr) const;
    int GetInputOutputCommentShowDirection() const;
    void UpdateForOptionChanged();

    // --- settings ---
    bool GetShowOrder() const { return m_bShowOrder; }
    void SetShowOrder(bool show) { m_bShowOrder = show; }
    bool GetShowGrid() const { return m_bShowGrid; }
    void SetShowGrid(bool show) { m_bShowGrid = show; }
    void SetShowENODefault(bool show) { m_bShowENODefault = show; }
    bool GetShowENODefault() const;
    void SetHitCheck(bool check) { m_bHitCheck = check; }
    bool GetHitCheck() const;
    int GetMaxOrder() const { return m_nMaxOrder; }
    void SetMaxOrder(int order) { m_nMaxOrder = order; }
    qint16 GetLastID() const { return m_nLastID; }
    void SetLastID(qint16 id) { m_nLastID = id; }
    float GetCFCViewCurrentRatio() const { return m_fCurrentRatio; }
    void SetCFCViewCurrentRatio(float ratio) { m_fCurrentRatio = ratio; }
    enum_INSERTELEMENT_TYPE GetInsertModel() const { return enum_INSERTELEMENT_TYPE(m_nInsertMode); }
    // The mode as a signed byte, widened with its sign.
    void SetInsertModel(char mode) { m_nInsertMode = static_cast<signed char>(mode); }
    // Insert mode 0; the element that followed the mouse is dropped.
    void CancelInsertMode();
    bool GetElementMoveState() const { return m_bElementMoving; }
    void SetElementMoveState(bool moving) { m_bElementMoving = moving; }
    bool GetSycWithVarFlag() const { return m_bSyncWithVar; }
    void SetSycWithVarFlag(bool sync) { m_bSyncWithVar = sync; }
    void SetPouCopyFlag(bool copy) { m_bPouCopy = copy; }
    bool GetPouCopyFlag() const { return m_bPouCopy; }
    QString GetClipboardFormat() const { return m_strClipboardFormat; }
    void SetPasteIndex(int index) { m_nPasteIndex = index; }
    int GetPasteIndex() const { return m_nPasteIndex; }
    CPOUDetail* GetPOUDetail() const { return m_pPOUDetail; }
    // Lays the title block out for the view's size and the zoom.
    void InitPOUDetail();
    CCFCPOUMultiSelected* GetCFCPOUMultiSelecte() { return &m_selection; }
    QList<CCFCElement*>& GetCFCLabelList() { return m_labelList; }
    CCFCElement* GetCFCElementPrepareToInsert() const { return m_pPrepared; }
    // The box a library drag is placing (a drop builds its box at once, so
    // none stands while the drag runs); a drag leaving the view deletes it.
    CCFCBox* GetBoxDragedFromLib() const { return m_pBoxFromLib; }
    void DealWithDragElementFromLibOnMouseLeave();
    QGraphicsScene* GetCFCScene() const { return m_pScene; }
    // The scene additions and removals go to (the editor's scene; a test's).
    void SetCFCScene(QGraphicsScene* scene) { m_pScene = scene; }
    bool HasView() const { return m_pScene != nullptr; }

    // --- selection ---
    void AddSelectElement(QObject* object);
    void RemoveAllSelect();
    void RemoveCFCElementFromSelectMap(CCFCElement* element);
    void SetAllElementSelected();
    CCFCElement* GetSingleSelectElement() const;
    bool IsSingleElementSelected() const { return m_selection.m_nKind == CCFCPOUMultiSelected::Elements; }
    int GetSelectState() const;

    // --- picking and geometry ---
    CCFCElement* GetTopMostShowOrderofElement(CCFCElement* element, const QPoint& pt);
    CCFCElement* GetNeighborUponElement(CCFCElement* element, const QPoint& pt);
    CCFCElement* GetNeighborUnderElement(CCFCElement* element, const QPoint& pt);
    // A pin of another element near enough to connect to; without a view
    // every element counts as visible.
    CCFCPin* FindNearByPin(CCFCPin* pin);
    static bool CanLinkLineBetweenTwoPins(CCFCPin* a, CCFCPin* b);
    static bool IsElementInRect(CCFCElement* element, QRectF r);
    bool CheckCFCElementCrossWithRect(const QRectF& r) const;
    bool CheckNullCFCElementInRect(const QRectF& r) const { return !CheckCFCElementCrossWithRect(r); }
    static CCFCElement* GetTopLeftElementInList(const QList<CCFCElement*>* list);
    static CCFCElement* GetBottomRightElementInList(const QList<CCFCElement*>* list);
    static QPoint GetTopLeftPointofElementsRect(const QList<CCFCElement*>* list);
    QRectF GetMaxSizeRectWithCFCElement() const;
    static void DrawDragBox(QPainter& painter, const QRectF& r, bool unused);
    // The drawing area: the sheet, from the origin.
    QRectF GetSceneRect() const { return QRectF(0, 0, m_nViewWidth, m_nViewHeight); }
    // May an element not yet in the chart stand where it is.
    bool CanPlaceElement(CCFCElement* element) const;
    bool CanMoveSingleElement(CCFCElement* element);
    bool CanMoveElement();
    bool GetOutOfSceneFlag() const { return m_bOutOfScene; }
    void SetOutOfSceneFlag(bool out) { m_bOutOfScene = out; }
    // The live drag: the selection by to - from, lines routed again.
    void MoveElement(const QPoint& from, const QPoint& to);
    // The listed elements by to - from, each snapped to the grid; lines stay.
    void MoveElement(const QList<CCFCElement*>* list, const QPoint& from, const QPoint& to);
    // 0 left edges, 1 right edges, 2 stacked below the topmost.
    void AlignElement(char kind);
    // Back into the chart at its former stacking number (the elements from
    // it on move up one), so that an undo gives back the chart as it was.
    bool RestoreElementToMap(CCFCElement* element, int listIndex);
    // Routes the lines an element is responsible for (input: its output
    // pin; box: all; any other: its input pin 0).
    void RerouteLinesOf(CCFCElement* element) { RerouteElementLines(element); }
    void InvalidateScene();

    // --- the editor: view, mouse gestures, insertion, zoom ---
    CCFCView* GetView() const { return m_pView; }
    void SetView(CCFCView* view) { m_pView = view; }
    // The editor's scene (null while no editor shows the chart).
    CCFCScene* GetEditorScene() const;
    // End any text edit and follow the mouse with an element of that kind.
    void OnInsertInput();
    void OnInsertOutput();
    void OnInsertBox();
    void OnInsertLabel();
    void OnInsertJump();
    void OnInsertReturn();
    void OnInsertComment();
    void PrepareElementGraphToInsert(const QPoint& p);
    // False when an insertion was made or refused; true when the insert mode
    // asks for none.
    bool DealWithInsertingElement(const QPoint& s);
    void SelectCFCElement(const QPoint& p);
    void OnLButtonDown(const QPoint& p);
    void OnMouseMove(const QPoint& p);
    void OnLButtonUp(const QPoint& p);
    void OnLButtonDblClk(const QPoint& p);
    void OnRButtonDown(const QPoint& p);
    // The double click while editing is not possible: write, inspect or
    // open an instance.
    void OnLButtonDblClkOnline(const QPoint& p, const QRectF& visible);
    bool DealWithDrawLineInOnLButtonDown(const QPoint& p);
    void DealWithDrawLineInOnLButtonUp(const QPoint& p);
    bool DealWithMoveElementInOnLButtonDown(const QPoint& p);
    void DealWithMoveElementInOnMouseMove(const QPoint& p);
    void DealWithMoveElementInOnLButtonUp(const QPoint& p);
    // One scroll step toward an edge the point is near; false when none.
    bool ScrollCFCView(const QPoint& p, const QRectF& visible);
    void InvalidateRect(const QRectF& r);
    QGraphicsLineItem* GetRubberLine() const { return m_pRubberLine; }
    QGraphicsRectItem* GetRubberBand() const { return m_pRubberBand; }
    // --- text editing in place ---
    // Opens the editor over the text the edit flags choose (set by the
    // caller: element edit, and FB-name, alias or comment edit).
    void ModifyCFCElementText(CCFCElement* element);
    // Where the in-place editor goes over the field the edit flags choose:
    // a box's type name and instance name as they are, any other field
    // inside its frame, which the element's rows (or, with globalRows, the
    // options' rows) and the comment direction move; in scene coordinates,
    // or in the view's (scrolled) viewport.
    QRectF InPlaceEditRect(CCFCElement* element, bool globalRows) const;
    QRectF InPlaceEditViewportRect(CCFCElement* element, bool globalRows) const;
    // Commits an open text edit; true when one was open.
    bool DoStopCFCEditState();
    // Ends the open edit and answers the element that stands under e's id
    // afterwards: a box whose type name was committed is rebuilt under the
    // same id (the type command keeps the old one for undo).
    CCFCElement* StopEditAndFollow(CCFCElement* e);
    void DealWithModifyText();
    bool CFCElementTextNoChange(CCFCElement* element, const QString& text);
    bool CFCAliasTextNoChange(CCFCElement* element, const QString& text) const;
    bool CFCCommentTextNoChange(CCFCElement* element, const QString& text) const;
    void DealWithAutoVarDeclare(const QString& name, char unused = 0);
    void DestroyEditState();
    CModifyTextEdit* GetEditCtrl() const { return m_pEditCtrl; }
    void ForgetEditCtrl() { m_pEditCtrl = nullptr; }
    CCFCElement* GetEditedElement() const { return m_pEditedElement; }
    bool GetFBNameEditState() const { return m_bFBNameEdit; }
    void SetFBNameEditState(bool on) { m_bFBNameEdit = on; }
    void SetElementEditState(bool on) { m_bElementEdit = on; }
    bool GetPOUDetailEditState() const { return m_bDetailEdit; }
    static int GetCFCElementEditState(const CCFCElement* element);
    // F2: the input help for the selected or edited element's text; its
    // answer becomes one command, pushed under the undo cap like any other.
    void OnF2();
    // Shift+F2: the variable's properties.
    void OnSHIFTF2();
    // F1: points the workbench's help at the page of the selected or edited
    // element's text (a library block or operator), or at none.
    void OnF1();
    int GetInputAssistPos() const { return m_nAssistPos; }
    void SetInputAssistPos(int pos) { m_nAssistPos = pos; }
    void SetFindPositioned(bool on) { m_bFindPositioned = on; }
    bool IsFindPositioned() const { return m_bFindPositioned; }
    bool GetCommitFlag() const { return m_bCommitPending; }
    // A new zoom ratio: positions, stored commands and sheet follow the new
    // grid. Ratios that are not finite or lie outside [0.1, 10] are refused.
    void CFCViewZoom(float ratio);
    void CFCViewZoom() override;
    static constexpr float kMinZoom = 0.1f;
    static constexpr float kMaxZoom = 10.0f;
    // The view and scene take the sheet (0, 0, W, H); an element that lies
    // wholly outside it is reported once ("因为更换了小纸张…").
    void ResetCFCViewSize();
    void ResetView_ChangePaper();
    void ResetView(bool& converted);
    void ResetFront();
    void ResetCFCElementShape();
    void SetOffLineShape();
    // The first showing in a view.
    void OnInitialUpdate();
    // --- clipboard and library drop ---
    void OnEditCopy();
    void OnEditCut();
    // Pastes what another chart copied. Data that is not a whole copy (a
    // grid width below 1, a count outside 1-2000 or beyond what the bytes
    // hold, an unknown kind, a cut record, an id twice) pastes nothing:
    // what was read is freed and the chart stays as it was.
    void OnEditPaste();
    QString GetCFCClipBoard() const { return m_strClipboardFormat; }
    // A box for a dragged POU name at the mouse; a function block gets a
    // unique, declared instance.
    bool InsertDragPou(const QString& name);
    void OnlyEditUndo();
    void OnlyEditCopy();
    void OnlyEditCut();
    void OnlyEditPaste();
    void OnlyEditAllSelected();
    void OnlyEditDel();
    // Each offered pin that finds a partner snaps onto it (DealWithSorb);
    // the number of partners found.
    int SnapOfferedPins(const QList<CCFCPin*>& pins);
    // Why the last paste pasted nothing (empty after a paste).
    QString LastPasteRefusal() const { return m_pasteRefusal; }

    // --- box detail ---
    // "查看": opens the selected box's type; while monitored a function
    // block is bound to the instance the box shows.
    void OnBoxView();
    // The online double click: writes an elementary variable (the write
    // dialog) or shows a structured one.
    void ShowBoxDetail();
    // A double click on the title block opens the field under it in place
    // (the title block reports no editable field: nothing opens); the next
    // commit writes the field's text.
    void DealWithPOUDetailOnLButtonDBClick(const QPoint& p);
    void DealWithPOUDetailOnLButtonDown();
    // The instance path a program gives the opened block of this box; empty
    // when the instance text never decides it.
    QString InstancePathOf(CCFCBox* box) const;

    // --- find and replace ---
    // One hit: element id, position in the draw list, which text (0 box
    // type, 1 element text or instance name, 2 alias, 3 comment), where.
    struct tagFindInfo {
        int id = -1;
        int listIndex = -1;
        int kind = 0xFF;
        int index = -1;
        int length = 0;
        int increment = -1;
    };
    // Every hit of the chart to the output window; the number of hits.
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) override;
    const QList<tagFindInfo>& FindResults() const { return m_findResults; }
    // mode 0 find next, 1 replace, 2 replace all.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                   bool unused = false);
    bool OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                             quint8& mode, bool inProject) override;
    QString GetSelectStringWhenFindReplace() override;
    void InitFindIndex() { m_find = tagFindInfo(); }
    // Search all: the hits of every element in draw order, then one
    // output-window record each.
    void FindCFCElementByName(const QString& text, bool wholeWord, bool matchCase);
    void ClearFindInfoList() { m_findResults.clear(); }
    void FillFindInfoToList(const tagFindInfo* info);  // a null record is ignored
    void ProduceOutputInfoOfSearchResult();
    void SetDescriptionOfCFCFindResult(const tagFindInfo& hit, QString& description, QString& content) const;
    // Find next (mode 0 find, 1 replace, 2 replace all: the hit is not
    // shown); the element of the hit or null.
    CCFCElement* CFCFindNext(const QString& text, bool wholeWord, bool matchCase, quint8 mode);
    CCFCElement* CFCReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                            quint8 mode);
    void CFCReplaceAll(const QString& find, const QString& replace, bool wholeWord, bool matchCase);
    // Replaces the hit of the find position through the text commit; false
    // when nothing was replaced.
    bool DoReplaceByFindIndex(const QString& find, const QString& replace);
    // The text a find position's hit lies in (kind: 0 box type, 1 text or
    // instance name, 2 alias, 3 comment); empty when its element is gone.
    QString HitText(const tagFindInfo& hit) const;
    // Opens the in-place editor on the hit (kind: 0 box type, 1 text or
    // instance name, 2 alias, 3 comment) with it selected.
    void FixFindResultTextPosition(CCFCElement* element, int kind, int index, int length);
    // The same, also without a view (for a replacement made with no window
    // open): the editor then has no parent and is not shown.
    void OpenEditorOnHit(CCFCElement* element, int kind, int index, int length);
    QString GetCFCSelectStringWhenFindReplace() const;
    // Whether an element text (an instance name for a block) holds a hit.
    bool OnPreReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                      bool, bool) override;
    // Replaces in every element text and instance name at once, without
    // commands or editor.
    void CFCDoReplaceAll(const QString& find, const QString& replace, bool wholeWord, bool matchCase);
    void FixPositionForFindNext(CElementPosition* position);
    int CheckFindCondition(const QString& text) const;  // 0 or -1
    int CheckReplaceCondition(const QString& find, const QString& replace, quint8 mode) const;  // 0 or -1
    // The find position field by field.
    void SetFindIndex(int id, int listIndex, int kind, int index, int length);
    int GetTextTypeOfFindIndex() const { return m_find.kind; }
    int GetTextIndexOfFindIndex() const { return m_find.index; }
    void SetTextIndexOfFindIndex(int index) { m_find.index = index; }
    int GetTextIncreIndexOfFindIndex() const { return m_find.increment; }
    void SetTextIncreIndexOfFindIndex(int increment) { m_find.increment = increment; }
    // The output window's double click on a hit or reference: selects the
    // element (and the pin it names), scrolls to it and shows the hit. The
    // output window finds it by name through the meta object.
    Q_INVOKABLE void FixElementPositionWhenCFCFind(CElementPosition* position);
    static void FixElementPositionWhenCFCFind(CCFCPOU* pou, CElementPosition* position)
    {
        if (pou)
            pou->FixElementPositionWhenCFCFind(position);
    }
    const tagFindInfo& FindIndex() const { return m_find; }
    bool IsFindNotFound() const { return m_bNotFound; }
    int ReplacedCount() const { return m_nReplaced; }

    // --- online monitoring of the visible part ---
    void SetOnLineShape();
    void ResetInputOutputElementOffLineShape();
    // Registers the variables of the elements in view (the previous
    // registrations are released).
    void CollectVisiblePODVars();
    // One registration of the running collection (null and compound
    // variables are ignored).
    void RegisterVisibleVar(CBaseDB* var);
    // What a text of this chart names inside the monitored instance M: M's
    // member of that name; otherwise a global (scope 1) keeps `var`, a local
    // name is followed along its member path in M. Null when nothing is
    // found (a null M gives `var`).
    static CBaseDB* MemberOfMonitoredInstance(CBaseDB* instance, const QString& name, CBaseDB* var,
                                              const CElementTextInfo* info);
    void AddOnLineTempVarItem();
    void RemoveOnLineTempVarItem();
    void ResetEditPosWhenOnLine();
    QString GetElementTextToGetTipContent(qreal x, qreal y) const;
    // Registered variables of the last collection, for tests.
    QList<CBaseDB*> CollectedVars() const { return m_collected; }
    // The visible part of the sheet; the whole sheet without a view.
    QRectF VisibleRect() const;

    // --- undo and redo ---
    // Every change is one command on the undo list, capped by
    // CAppGlobalFunc::GetMaxRedoUndoNum; snap links and their delete-line
    // commands lie below the move or insert that caused them and go with it.
    void Undo();
    void Redo();
    // Performs a new command (Redo) and pushes it; a command whose Redo
    // fails is deleted. False then.
    bool ExecuteCommand(CRedoUndoCmd* cmd);
    // Appends a performed command, drops the oldest beyond the cap and
    // empties the redo list.
    void PushCommand(CRedoUndoCmd* cmd);
    void FlushRedoCmdList();
    void ClearRedoUndoList();
    QList<CRedoUndoCmd*>* GetUndoCmdList() { return &m_undoList; }
    QList<CRedoUndoCmd*>* GetRedoCmdList() { return &m_redoList; }
    void ResetCmdLineWhenLibChange(CCFCLine* newLine, CCFCLine* oldLine);
    void DealWithDeleteLineCmdInRedoList(CRedoUndoCmd* cmd);
    void ExcuteSorbCmds(CRedoUndoCmd*& cmd, int direction);
    void ExcuteLinkAndDeleteCmds(CRedoUndoCmd*& cmd);
    CRedoUndoCmd* GetTheCmdAfterSorbRedoList() const;
    // Connects the two snap pins with a new line (a delete-line command
    // first for an input pin that had one).
    void SetSorbPins(QObject* a, QObject* b)
    {
        m_pSorbA = a;
        m_pSorbB = b;
    }
    void DealWithSorb();

    // --- text editing state (the in-place editor comes with the view) ---
    bool GetEditState() const { return m_bElementEdit || m_bDetailEdit; }
    bool GetAliasEditState() const { return m_bAliasEdit; }
    void SetAliasEditState(bool on) { m_bAliasEdit = on; }
    bool GetCommentEditState() const { return m_bCommentEdit; }
    void SetCommentEditState(bool on) { m_bCommentEdit = on; }

    // --- edit operations ---
    void Delete();
    void DeleteCFCElement();
    void DeleteLine(CCFCPin* pin);
    void DeleteInputPin(CCFCPin* pin);
    void OnAddInputPin();
    void OnSetPinNot();
    void OnSetOutput();
    void OnSetEno();
    void OnSetPinAttrib();
    void SetPinVisibleAttrib(const QPoint& p, const QRectF& r);
    void DealWithSetPinVisibleCmd(CCFCBox* box);
    void CollectChangedPinNode(CCFCBox* box, QList<PinNode*>* inputs, QList<PinNode*>* outputs,
                               QList<CCFCPin*>* result);
    // The box takes the type typed for it (letter case alone changes nothing).
    void DealWithModifyBoxType(CCFCBox* box, const QString& newType);
    // Enables or disables one action of the edit menu or the CFC tool bar.
    void OnUpdateCFCMenuEdit(int id, QAction* action);

    // --- order verbs (edit guard on every one) ---
    void OnHeadOrder();
    void OnTailOrder();
    void OnForwardOrder();
    void OnBackwardOrder();
    void OnDataflowOrder();

    // --- line routing of the chart ---
    bool IsGridInCFCElementMap(const QRectF& r) const;
    static bool IsRectCross(const QRectF& a, const QRectF& b);
    void ReSetInputPinLineShape(CCFCInputPin* pin);
    void ReSetOutputPinLineShape(CCFCOutputPin* pin);
    void ResetAllElementLineShape();
    void ResetCFCElementShapeforCopy();
    bool CheckCFCLineCrossWithRect(const QRectF& r);

    // --- sheet ---
    void SetPagesize(const QString& paper) override;
    void AdjustCFCViewToPage(const QString& paper);
    void SetViewSizeAccordToPaperSize(int heightMm, int widthMm);
    QString GetPaperType() const { return m_strPaper; }
    void SetViewWidth(int w) { m_nViewWidth = w; }
    void SetViewHeight(int h) { m_nViewHeight = h; }
    int GetViewWidth() const { return m_nViewWidth; }
    int GetViewHeight() const { return m_nViewHeight; }
    QSize GetViewSizeOnlyWithGrid() const;
    bool IsPageFitPending() const { return m_bPageFitPending; }

    // --- stream ---
    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    QString LastLoadError() const { return m_loadError; }

    // --- execution order ---
    CCFCElement* GetCFCElementByExecuteOrder(int order) const;
    void SortCFCExecute(QList<CCFCElementIDAndExecuteOrder*>& list) const;
    static void BubbleSort(QList<int>& list);
    void FillElementWithOrderList(QList<CCFCElement*>& list) const;
    void CollectElementsExecuteOrder(QList<int>& list) const;
    bool CheckExecuteOrderChangedFromList(const QList<int>& list) const;
    static int GetSelectElementNumBeforeOrder(int order, const QList<CCFCElement*>* list);
    void ReSetExecuteOrderWhenDeleteElement(const QList<CCFCElement*>& deleted, QList<CCFCElement*>& affected);
    void ReSetExecuteOrderWhenUndoDeleteElement(const QList<CCFCElement*>* deleted,
                                                const QList<CCFCElement*>* affected);
    static void InsertElementToListAndSort(CCFCElement* element, QList<CCFCElement*>* list);

    // --- values feeding input pins ---
    // Fills info with the recognised text of the value feeding the pin.
    void GetInputElementTextInfoByInputPin(CCFCInputPin* pin, CElementTextInfo* info);
    CBaseDB* GetInputVarByInputPin(CCFCInputPin* pin) const;
    // The value (a NOT over it when exactly one end of the line is negated)
    // and the assignment target of what feeds the pin; null when the
    // source, its variable or its symbol is missing.
    tagXcgTreeNode* GetInputRightValueTreeNodeByInputPin(CCFCInputPin* pin);
    tagXcgTreeNode* GetInputLeftValueTreeNodeByInputPin(CCFCInputPin* pin);
    // Whether a line of the pin goes to an in-out of a function box.
    bool IsLinkedToInOutOfFunBox(CCFCOutputPin* pin);
    tagXcgTreeNode* TempVarValue(CBaseDB* var);
    tagXcgTreeNode* TempVarLeftValue(CBaseDB* var, int& xcgType);
    // The value converted to that code value type (unchanged when it has
    // it); null when no conversion exists.
    static tagXcgTreeNode* ConvertValue(tagXcgTreeNode* value, int valueType);
    // IF NOT <force mark of target> THEN assign when the target can be
    // forced; null when it can but its mark cannot be read; assign itself
    // for a target that cannot be forced.
    tagXcgTreeNode* ForceGuarded(const QString& target, tagXcgTreeNode* assign);
    // IF condition THEN statement; null when either is missing.
    static tagXcgTreeNode* Conditional(tagXcgTreeNode* condition, tagXcgTreeNode* statement);
    // Both arrays exist and show the same type, letter case aside.
    static bool AreTwoArrayVarCompatible(CArrayDB* a, CArrayDB* b);
    // A conversion by its name alone: "<simple type>_TO_<another simple
    // type>", trimmed and letter case aside (TRUNC is none). The checks and
    // the temporaries ask the IEC base's keyword test instead.
    static bool IsTypeConversionOperator(const QString& name);
    // The type of the value at the pin as the user declared it ("STRING(80)",
    // "ARRAY[0..9] OF INT", "POINTER TO INT"); a negated ZO is BOOL. The
    // out-arguments stay as they are without a pin, line or source.
    void GetInputTypeByInputPin(CCFCInputPin* pin, int& typeId, QString& typeName) const;
    // A value's type as a check message names it: a POINTER with one
    // "POINTER TO " in front, a ZO as zoShownAs when that is given.
    static QString ShownValueType(int typeId, const QString& typeName, const QString& zoShownAs = QString());
    // That text at the box's input pin of the index; empty without the pin.
    QString GetInputTypeByInputPinIndex(int index, CCFCBox* box) const;
    // The text at input 1 of a bit-shift, respectively basic-math box; empty
    // for a box of another family.
    QString GetInputTypeOfBitShift(CCFCBox* box) const;
    QString GetInputTypeOfBasicMath(CCFCBox* box) const;
    // The text at input 1 of a bit-shift box when it is an integer type.
    QString GetBitShiftOperatorType(CCFCBox* box) const;
    // The widest type among what feeds the box's data inputs (from input 2
    // for SEL and MUX); empty when an input is open or its source has no type.
    QString FindMaxPriorityPinType(CCFCBox* box) const;

    // A member of the monitored instance: by name, or inside the named
    // function-block member; false without an online instance.
    bool CollectFBonlineVar(const QString& name, const QString& instance, CBaseDB*& var) const;

    // --- box temporaries ---
    // The EN/ENO temporary of every box and the result temporary of
    // function and operator boxes, made again for this box.
    void RefreshTempVarForBox(CCFCBox* box);
    // Every box's EN/ENO variable ("TRUE" at first) and a function box's
    // result variable, by ascending id.
    void CreateCFCTempInfo();
    void CreateEnEnoVarForBox(CCFCBox* box);
    void CreateTempVarForFunction(CCFCBox* box);
    // The result rule of an operator box (run while its changed flag is up
    // or it has no result variable): creates, keeps or drops its result.
    void CheckPinCompatibility(CCFCBox* box);
    void CreateTempVarForOperator(QString type, CCFCBox* box);
    // VAL: the result takes the type the pointer at input 1 points to.
    void CreateTempVarForValOperator(CCFCBox* box);
    // ADR outside the check: an operator box that has a result gets a new
    // POINTER to the type shown at input 1; one without only raises its
    // changed flag.
    void CreateTempVarForAddrOperator(CCFCBox* box);
    // A first result for a box: a function box its return type; ADR a
    // POINTER TO BOOL, any other operator a BOOL, both with initial value
    // 0 (the type follows at the next check); other boxes nothing.
    void CreateInitVarForBox(CCFCBox* box);
    void DeleteTempVarOfOperator(CCFCBox* box);
    // The operator boxes fed by output 1 run their rule again.
    void NotifyOperatorTempVarChanged(CCFCBox* box);
    // Settles operator results after a failed (ZO -> BYTE, a POINTER TO ZO
    // -> POINTER TO BYTE) or a passed check (the computing types of the
    // target).
    void PromoteDT_ZO();
    void CreateTempInfoForDispatchingOffset();
    // Type at a pin as the result rule reads it: an open pin is BOOL.
    void GetInputIecTypeByInputPin(CCFCInputPin* pin, int& typeId, QString& typeName) const;
    // The widest of the inputs from that index on.
    void GetBoxVarTypeFormPinIndex(CCFCBox* box, int first, int& typeId, QString& typeName) const;
    // Boxes forget the temporaries of the last check (a function-block box
    // keeps its instance).
    void ForgetBoxTemporaries();

    // --- check and compile ---
    // The statements of the executed elements in execution order, jumps
    // linked to their labels, a function closed by its default return. An
    // executed element without code is remembered (CodeGapElements) and
    // fails the compile with 3300 at that element.
    tagXcgTreeNode* GeneratePOUXCGTree() override;
    bool CompilePOU() override;
    bool CheckPOUErrors() override;
    bool CheckLabelRedefined();
    // Every element text classified again; the label list gets the labels
    // with a text.
    void FindVar();
    void RemoveAllTempInfoGeneratedByLastCompiling();
    const QList<int>& CodeGapElements() const { return m_codeGaps; }
    // Tests stand in for the code generator's answer (a result it cannot be
    // brought to give); an empty function restores the real one.
    static void SetCodeGeneratorForTests(std::function<int(tagXcgTreeNode*)> generator);
    // Selects the element or pin of a finding and scrolls the view to it.
    bool FindErrorElementPosition(CElementPosition* position) override;
    // Scrolls the view so the element (or the selected pin) is brought to
    // the middle when it is not wholly visible; online the visible
    // variables are collected again.
    void SetViewPostionToErrorElement(CCFCElement* element);
    // The scroll rule in scene units: nothing when `shown` lies wholly in
    // `visible`; else `target` less half the visible size, each value
    // truncated and raised to 0.
    static bool ErrorScrollValues(const QRectF& visible, const QRectF& shown, const QPoint& target, QPoint& values);
    bool GetCurSelectElementPostion(CElementPosition*& position) override;

    // --- cross references (after a passed check) ---
    // Inputs read (0), outputs write (1), instance boxes call (3); a
    // program's own variables are named "<PRG>.X"; globals, program
    // variables, enumeration constants and addresses go to the project's
    // list, locals to the POU's.
    void RecordCrossReference();
    void RecordCrossReference(CCFCElement* element, CElementTextInfo* info, int referType);
    CCrossRecord* CreateCrossRecord(const QString& name, CCFCElement* element);
    // The direct addresses that inputs and outputs reach, written or through
    // a located variable, handed to the station.
    void CollectDirectVar() override;

    // --- errors ---
    // Completes the text (auxiliary text, pin name, type text of the index,
    // content) and appends the error; the list owns it.
    void AddCFCError(CError* error);
    // A finding at an element (module type 4).
    void AddElementError(const CCFCElement* element, int index, const QString& content, bool warning = false);
    // The name of the pin a position names (pin kind 1 input, 2 output); empty otherwise.
    QString PinTextOf(const CElementPosition& position) const;

    // --- library hooks ---
    void UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode) override;
    // Boxes of a POU type that got a new name follow it (a function's
    // result pin too).
    void ChangeBoxName(const QString& oldName, const QString& newName) override;
    // Inputs, outputs and boxes laid out again after declarations changed;
    // instance boxes recognise their instance and its alias and comment.
    void UpdateForSyncWithVar() override;
    void RefreshFBBoxVar();
    // Every function block box one grid step down (INC) or up (DEC), each
    // switching off the option of the blocks' name row, or else of their
    // comment row.
    void INCFBRow();
    void DECFBRow();

private:
    void MoveFBRows(int step);
    // The sheet (0, 0, W, H) as the view's and the scene's rectangle.
    void ApplySheetRect();
    // The smaller-paper message when an element of the draw list lies
    // wholly outside the sheet.
    void WarnElementsOffSheet() const;
    // An operator box's new result: the temporary's attributes, its default
    // initial value, the box and the map take it, the boxes it feeds follow.
    void AttachOperatorResult(CCFCBox* box, CBaseDB* var);
    // The body read from the stream into fresh elements; false with a reason.
    bool ReadBody(QDataStream& s, QMap<int, CCFCElement*>& read, QString& paper, qint32& maxOrder, qint16& lastID,
                  float& ratio, QString& why);
    void ClearChart();
    void RescaleAfterLoad();
    // The grid the stream's positions stand on: what the load rescales
    // from and the save normalises to.
    int StreamGridWidth() const;
    // Routes the lines an element is responsible for (input: its output
    // pin; box: all; any other: its input pin 0).
    void RerouteElementLines(CCFCElement* element);
    // A box temporary as a value and as an assignment target (its address):
    // a program's by its symbol, a function's by its local, a function
    // block's inside the instance. Null without symbol or offset.
    tagXcgTreeNode* TempVarAccess(CBaseDB* var, bool asValue, int& xcgType);
    // Into the temporary map, replacing a variable of the same name.
    void AddTempVarReplacing(CBaseDB* var);
    // The value of a box's output pin read through its temporary or instance.
    tagXcgTreeNode* BoxOutputValue(CCFCBox* box, int pinIndex);

    // The single element the order verbs act on: exactly one selected
    // entry that is executed.
    CCFCElement* OrderVerbElement() const;

    QMap<int, CCFCElement*> m_elements;
    CCFCPOUMultiSelected m_selection;
    QList<CRedoUndoCmd*> m_undoList;
    QList<CRedoUndoCmd*> m_redoList;
    QObject* m_pSorbA = nullptr;
    QObject* m_pSorbB = nullptr;
    bool m_bOutOfScene = false;
    bool m_bElementEdit = false;
    bool m_bDetailEdit = false;
    bool m_bAliasEdit = false;
    bool m_bCommentEdit = false;
    int m_nInsertMode = 0;
    QList<CCFCElement*> m_labelList;
    CCFCElement* m_pPrepared = nullptr;
    QFont m_font;
    int m_nGridWidth = 20;
    qint16 m_nLastID = 0;
    bool m_bElementMoving = false;
    bool m_bShowOrder = true;
    bool m_bShowGrid = true;
    bool m_bShowENODefault = false;
    bool m_bHitCheck = true;
    int m_nMaxOrder = -1;
    QString m_strClipboardFormat = QString::fromLatin1(vp::MimeFormat::CfcClipboard);
    int m_nPasteIndex = 0;
    int m_nInitialGridWidth = 20;
    float m_fCurrentRatio = 1.0f;
    int m_nViewWidth = 1123;
    int m_nViewHeight = 794;
    QString m_strPaper = QStringLiteral("A0");
    CPOUDetail* m_pPOUDetail = nullptr;
    CCFCBox* m_pBoxFromLib = nullptr;
    QList<CCFCElement*> m_drawList;
    bool m_bPageFitPending = true;
    bool m_bSyncWithVar = false;
    bool m_bPouCopy = false;
    QGraphicsScene* m_pScene = nullptr;
    QString m_loadError;
    QList<int> m_codeGaps;
    static std::function<int(tagXcgTreeNode*)> s_codeGenerator;
    bool m_errorsShown = false;
    CCFCView* m_pView = nullptr;
    QPoint m_ptLineStart, m_ptLineEnd;
    QGraphicsLineItem* m_pRubberLine = nullptr;
    bool m_bMoved = false;
    QPoint m_ptDragStart, m_ptDragLast, m_ptDragCurrent, m_ptPress;
    bool m_bRubberBand = false;
    QRectF m_rcRubberBand;
    QGraphicsRectItem* m_pRubberBand = nullptr;
    bool m_bCommitPending = false;
    QPointer<CModifyTextEdit> m_pEditCtrl;
    CCFCElement* m_pEditedElement = nullptr;
    bool m_bFBNameEdit = false;
    int m_nAssistPos = 0;
    bool m_bFindPositioned = false;
    QList<CBaseDB*> m_collected;
    QString m_pasteRefusal;
    // While the whole chart is routed the elements stand still: their
    // rectangles are looked up by cell instead of walking the map.
    struct ObstacleGrid;
    const ObstacleGrid* m_pObstacles = nullptr;
    tagFindInfo m_find;
    QList<tagFindInfo> m_findResults;
    bool m_bNotFound = false;
    int m_nReplaced = 0;
    // The texts of an element searched by find next, in order.
    QList<QPair<int, QString>> SearchedTexts(CCFCElement* element, bool searchAll) const;
    CCFCElement* FindNextHit(const QString& text, bool wholeWord, bool matchCase);
};
