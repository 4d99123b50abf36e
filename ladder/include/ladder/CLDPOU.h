#pragma once
// The document of one Ladder Diagram POU: the element store keyed by
// element ID, the tree relations, the body stream, layout and page, the
// check and the compile into the code generator's tree.
//
// Body stream (after CIECPOU's record): qint32 n, n element records in
// ascending ID order (each: qint32 kind, qint32 ID, text, in-logic,
// out-logic, qint32 child count, child IDs, the kind's fields), the POU
// comment (QString), the paper type (QString). A damaged body is refused
// as a whole: load returns false and the store keeps its old body.

#include <ladder/LDElement.h>

#include <iec/CIECPOU.h>

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QString>

#include <limits>

class CLDScene;
class CElementPosition;
class CLDView;
class CPOUDetail;
class CLDNetwork;
class CLDBracket;
class CLDInPin;
class CLDOutPin;
class QDomElement;
class CLDBox;
class QAction;
class CLocalVarContainer;
class PinNode;
class QGraphicsView;

class CLDPOU : public CIECPOU {
    Q_OBJECT
public:
    CLDPOU();
    ~CLDPOU() override;

    static constexpr const char* kDefaultComment = "请在此处添加注释...";
    // The editor's limits per POU and per network.
    static constexpr int kMaxNetworks = 999;

    // --- element store ---
    CLDElement* GetElement(int id) const { return id > 0 ? m_elements.value(id, nullptr) : nullptr; }
    const QMap<int, CLDElement*>& Elements() const { return m_elements; }
    CLDElement* Root() const { return GetElement(1); }
    // From the number of elements upward, the first ID no element uses.
    int GetNewID() const;
    void SetElement(CLDElement* element);
    // A new element of kind 0-11 with a new ID, in the store (and scene,
    // except boxes); null for other kinds.
    CLDElement* CreateElement(int kind);
    // A bare element of the kind (no ID, not stored); null outside 0-11.
    static CLDElement* SerializeLDElement(int kind);
    // An unstored clone (same ID) made by the element's CopyFrom.
    static CLDElement* Factory(const CLDElement* element);
    // Frees the element and its subtree (IDs of 0 or less ignored).
    void DelElementClear(int id);
    void RemoveElement(CLDElement* element, bool withChildren);
    void CalcRelation();
    bool GetNextID(int id, int& out) const;
    CLDPOU& operator=(const CLDPOU& other);
    // The body of a new POU: root 1, network 2, assign node 3.
    void InitLDElement();

    // The elements linked into the pins of a box or standing for the box
    // of an assignment element: reached through their owner, not through
    // child lists.
    static QVector<int> LinkedIDs(const CLDElement* element);

    // --- boxes ---
    // A new box for the type name with its pins, in the store, not yet in
    // the tree nor in the scene. A function block box made with a view and
    // without an instance name gets a fresh unique one.
    CLDBox* MakeNewBox(const QString& typeName, QGraphicsView* view, const QString& instanceName);
    // Pin builders of a new box from the called POU's declarations (the
    // in-out variables after the inputs and after the outputs).
    bool AddFBPin(CLDBox* box, const CLocalVarContainer* vars);
    bool AddPRGPin(CLDBox* box, const CLocalVarContainer* vars) { return AddFBPin(box, vars); }
    bool AddFunPin(CLDBox* box, const CLocalVarContainer* vars);
    bool AddOperatorPin(CLDBox* box, int inputs, int outputs, const QStringList* inputNames,
                        const QStringList* outputNames);
    bool ModifyBoxEnPin(CLDBox* box);
    void UpdateOperatorPinName(CLDBox* box);
    bool UpdateBoxPin(CLDBox* box, const QList<PinNode*>& inputs, const QList<PinNode*>& outputs);
    // Replaces box by a box made for typeName (the interface as it is now)
    // under the same ID; operands, links and visibility go over by pin name
    // (same function or function block type) or onto the next shown pins
    // (another type). box then names the new box.
    void UpdataOneBox(CLDBox*& box, const QString& typeName);
    // Rebuilds every attached box of the type (name); mode 0 with a new
    // name is the type renamed: ChangeBoxName, then the boxes that waited
    // for the new name are rebuilt.
    void UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode) override;
    // Renames every box of a type (attached or not); a POU without editor
    // is not marked changed.
    void ChangeBoxName(const QString& oldName, const QString& newName) override;
    // The pin layout of function block instances applied again to the
    // attached boxes: mode 1 of the instance, 2 of the type, else every box;
    // a box whose instance is declared of its type and has pins shows EN
    // and ENO when a side would show none.
    void UpdataBoxToFBVar(const QString& instanceName, const QString& typeName, char mode);
    // The instance of that name.
    void UpdataBoxToFBVar(const QString& instanceName) override;
    // flags: one entry per input after EN (0 hide, else show), 255, one per
    // output after ENO.
    void ShowHideBoxPin(const QString& typeName, const QVector<quint8>& flags);
    // A box from its XML exchange form: made for its type name (pins from
    // the current interface), the file's operands placed by pin name or
    // position; parent (when given) gets it as last child; network positions
    // the warnings. 0 done, 1 done with a warning, 2 no usable name, no box,
    // a nested form that cannot be built or nesting beyond kMaxImportNesting.
    int CreateBoxFromXML(QDomElement* element, CLDElement* parent, CLDBox*& box, CLDNetwork* network,
                         bool fromAssignOutput, bool& connectionNegated);
    // An assignment element (mode 2) from its "assign" form, not attached to
    // parent; connectionNegated when the form negates the pin it feeds. 0;
    // 2 when a nested form cannot be built or nests too deep.
    int CreateBracketFromXML(QDomElement* element, CLDElement* parent, CLDBracket*& bracket, CLDNetwork* network,
                             bool& connectionNegated);

    // --- XML exchange file (LDXmlExport.cpp, LDXmlImport.cpp) ---
    // The <ld> element of the exchange file: the POU comment and every
    // network (CIECPOU::ExportXMLPOUContent writes the frame around it).
    bool WriteXMLPOULogicContent(QFile* file) override;
    using CIECPOU::WriteXMLPOULogicContent;
    // Kept for callers by name: the body's XML is written and read by the
    // two operations around them, so both do nothing and succeed.
    virtual bool ImportXml() { return true; }
    virtual bool ExportXml() { return true; }
    // Rebuilds the body from the exchange file at path (element null) or
    // from the <ld> of an SFC "action", "entry" or "exit" element. The body
    // is built aside and replaces the POU's body only on success: 0 done,
    // 5 done with warnings; on 1 (no POU, no file), 2 (not well-formed, a
    // network beyond the cell limits, nesting too deep), 3 (empty document)
    // or 4 (wrong root, unsupported return type, a body that cannot be
    // built) the POU is as before.
    static int ImportXMLPOUContent(CLDPOU* pou, const QString& path, QDomElement* element);
    // The workbench's POU import calls the file mode by name.
    Q_INVOKABLE int ImportXMLPOUContent(const QString& path) { return ImportXMLPOUContent(this, path, nullptr); }
    // The networks of one <ld> element: 0, 1 with a warning, 2 failed.
    int ImportPOULogicContent(QDomElement* ld);
    // Builds below parent what the children of element describe: 0, 1, 2.
    int ImportElementFromXML(QDomElement* element, CLDElement* parent, CLDNetwork* network, bool& outputsSeen);
    // Children named output plus the child nodes of each child named enlist.
    static int GetOutputNumFromXML(QDomElement* element);
    // Rebuilds every attached box from the current interface of what it
    // calls, keeping operands, flags and linked elements by pin name.
    void RefreshImportBox();
    // Whether an attached box calls the type (names compared ignoring case).
    bool HasBoxOfType(const QString& typeName) const;
    // How deep rung and box forms may nest in an imported file: a rung has
    // at most 32 cells across and 16 down, and each level needs one more.
    static constexpr int kMaxImportNesting = 32 + 16;
    // After an operand or instance text changed: the display strings derived
    // from the declaration of the variable text names (a contact's or coil's
    // address, comment and KKS text; a box's instance comment and KKS text; a
    // pin's comment and KKS text) of the one target given (element first,
    // else inPin, else outPin). A text that names no variable empties comment
    // and KKS text; the address is then left as it was.
    void UpdateElementContentByVar(const QString& text, CLDElement* element, CLDInPin* inPin, CLDOutPin* outPin);
    // After a KKS text changed: every target given (element, inPin, outPin)
    // names the variable that carries the code ("POU.NAME" for a local of
    // another POU) and shows its comment; a code no variable carries empties
    // name and comment. The KKS text stays as the caller stored it; the POU is
    // marked changed when a target changed.
    void UpdateElementContentByAlias(const QString& kks, CLDElement* element, CLDInPin* inPin, CLDOutPin* outPin);
    // The name a KKS code binds to: the variable's name, "POU.NAME" for a
    // local variable of another POU.
    QString KKSBoundName(const CBaseDB* var, const QString& owner) const;
    // Whether binding to newKks would change an element that shows text,
    // kks and comment.
    bool IsUpdateByAlias(const QString& text, const QString& kks, const QString& comment, const QString& newKks);
    // The display texts of the whole body from the declarations (online
    // and busy: only a repaint).
    void UpdateForSyncWithVar() override;
    // The display texts of the whole body from the declarations, online or
    // not, then the body laid out and painted again. They are never saved:
    // a diagram opened while online has none until it derives them.
    void DeriveDisplayTexts();
    // mode 0 address, 1 comment, 2 address and comment, 3 KKS and comment,
    // 4 all: of a contact or coil, or of a box's instance and of the pins
    // whose operand is text.
    void ChangeElementContent(CLDElement* element, const QString& text, char mode);
    // kind as ChangeElementContent: empties those texts of every attached
    // contact, coil and box and derives them again.
    void UpdateAdressString(char kind);
    void FillEnumTypeArray(QStringList& list);
    // Texts and instance names read by the clipboard readers (the paste
    // declares or renames what they name).
    QStringList& PasteTexts() { return m_pasteTexts; }
    QStringList& PasteInstances() { return m_pasteInstances; }
    // The first and last index of the networks painted since the header
    // was (first above last while none was): the header's paint starts the
    // range again, each network's paint widens it.
    int PaintedFirstNetwork() const { return m_nPaintedFirst; }
    int PaintedLastNetwork() const { return m_nPaintedLast; }
    void RestartPaintedNetworks();
    void NotePaintedNetwork(int index);

    // --- scene and view ---
    void SetView(CLDView* view);
    CLDView* GetView() const { return m_pView; }
    // The printed page's title block (owned).
    CPOUDetail* GetPOUDetail() const { return m_pDetail; }
    CLDScene* GetLDScene() const;
    void AddEleItemToScene(CLDElement* element, bool recursive);
    void RemoveEleItemFromScene(CLDElement* element, bool recursive);

    // --- networks ---
    bool HasNoNetWork() const;
    bool GetLastNonEmptyNetworkID(int& id) const;
    QString GetNetWorkNumber(int id);
    int GetOutputNumber(int id) const;
    QString GetPOUCode() const { return QString(); }
    QString GetComment() const { return m_strComment; }
    void SetComment(const QString& comment) { m_strComment = comment; }
    // The POU comment being typed in the in-place editor (laid out live).
    void SetEditedComment(const QString& text)
    {
        m_bCommentEdit = true;
        m_strEditComment = text;
    }
    // The POU comment is laid out from what it holds again.
    void EndCommentEdit() { m_bCommentEdit = false; }

    // --- the body stream ---
    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;
    // Why the last load refused the body; empty after a good one.
    QString LastLoadError() const { return m_loadError; }

    // --- layout, page and zoom ---
    int LDLayoutUnit() const;
    void SetLayoutUnit(int unit) { m_nLayoutUnit = unit; }
    // The layout unit of CLDView::m_Font at the screen scale (even).
    static int ComputeLayoutUnit();
    void RectForText(QRectF& r, const QString& text, int width, int unit, int minWidth, bool online);
    bool CalcElementSize();
    bool CalcElementPosition(int x, int y);
    bool CalcElementPosition(const QPoint& origin) { return CalcElementPosition(origin.x(), origin.y()); }
    QRectF GetTitleRect() const { return m_rcTitle; }
    QRectF GetCommentRect() const { return m_rcComment; }
    QString TitleText() const;
    void SetViewSizeAccordToPaperSize(int widthMm, int heightMm);
    void SetPagesize(const QString& paper) override;
    void GetPageSize();
    void SetLDViewSize(const QSize& size) { m_viewSize = size; }
    QSize GetViewSize() const { return m_viewSize; }
    QSize GetPaperSize() const { return m_paperSize; }
    QString GetPaperType() const { return m_strPaper; }
    void SetLDOptionInfo() override;
    static void ApplyLDOptions();
    // The LD font of the view font at a zoom: the point size rounded to the
    // nearest whole point, halves away from zero (font 9 at 1.1 is 10).
    static void ApplyLDFontZoom(float zoom);
    // Set while the view lays the body out again for a zoom: texts then take
    // their new size even online (no steadiness of a shrinking value).
    void SetZoomRelayout(bool on) { m_bZoomRelayout = on; }
    bool IsZoomRelayout() const { return m_bZoomRelayout; }
    // The workbench's zoom command: the font follows the zoom ratio of the
    // options and the view lays the body out again.
    Q_INVOKABLE void LDViewZoom();
    void LDViewZoom(float ratio);
    // After a rename the title changes: the body is laid out again.
    void ReshapeAfterRename() override;
    // The menu refresh of the editor window: an edit action (and the view's
    // variable-property action 31) by the view's rules; a tool-bar action
    // by the advanced rules for set/reset (81200), else the insert rules.
    // Nothing for a null action or without a view.
    void OnUpdateLDMenuEditState(int id, QAction* action);
    void OnUpdateLDToorbarState(int id, QAction* action);
    int GetMaxHCount(int networkId) const;
    int GetMaxVCount(int networkId) const;
    int GetMaxHofOR(const CLDElement* node) const;
    int GetMaxVofOR(const CLDElement* node) const;
    int GetMaxHofBranches(const CLDElement* node) const;
    int GetMaxVofBranches(const CLDElement* node) const;

    // --- check and compile ---
    bool CheckPOUErrors() override;
    // Every entry of the POU's error list to the compile output window.
    static void SendErrorInfoToOutputInCompile(CPOU* pou);
    bool CompilePOU() override;
    tagXcgTreeNode* GeneratePOUXCGTree() override;
    void CollectDirectVar() override;
    void CreateVarInfo();
    void GetInvokeArray1();
    void FindVars();
    bool IsCheckPassed() const { return m_bCheckPassed; }
    // Label and jump bookkeeping of the check and the compile.
    QMap<QString, int>& LabelMap() { return m_labels; }
    QMap<QString, tagXcgTreeNode*>& LabelNodeMap() { return m_labelNodes; }
    QList<CLDElement*>& JumpList() { return m_jumps; }
    // After a clean check: an operator box's temporary takes the type its
    // code computes in (CLDBox::PromoteTempVarType).
    void PromoteOperatorTemporaries();
    // Puts a statement chain in front of the body's end (after those put before).
    void AddPreBodyStatement(tagXcgTreeNode* chain);
    // The symbol of a local name of the POU for the element code.
    bool GetLocalSymbol(const QString& name, tagXcgSymbol*& symbol);
    // Appends a check record: "<network>节 <type text><detail>" at the element.
    void AddElementError(const CLDElement* element, int index, const QString& detail, bool prefix = true,
                         int pinIndex = -1);
    // A check record of a box, a pin or an assignment element: "<network>节 "
    // + (the type text of the index when typeText) + detail, at (element,
    // side 0 itself / 1 input pin / 2 output pin, pin index).
    void AddBoxRecord(const CLDElement* element, int index, const QString& detail, bool typeText, int side,
                      int pinIndex, bool warning = false);

    // --- online ---
    // Lays the body out for the values it shows and computes the power flow
    // of the networks inside visible from the left rail (the view's online
    // refresh runs it after registering what is visible).
    void CalcOnlineState(const QRectF& visible);
    // Registers the variables of the networks inside visible (programs and
    // function blocks, with their actions and transitions) and releases
    // what the previous collection registered and this one did not.
    void CollectOnLineData(const QRectF& visible);
    void SetVarInMonitorList(CBaseDB* var);
    // Registers each array element of a logic text as an array monitor
    // record, once per collection.
    void UnFoldArray(const QString& logic);
    void AddArrayOnlineVar(const QString& name, CElementTextInfo* info, const CBaseDB* variable);
    // Going offline, in this order: RemoveDirectVar, RemoveAllOnlineData,
    // ClearElementVar.
    void RemoveDirectVar();
    void RemoveAllOnlineData();
    void ClearElementVar();
    QMap<int, CLDElement*>& DirectAddressElements() { return m_directElements; }
    // The display form of an operand and its colour: a direct address in
    // capitals, a 16# constant's digits in capitals; online the value
    // appended ("Y=TRUE  " with fill set, drawn white on the power-flow
    // colour), the forced colour, a debug value. keep and extra are not
    // used by the LD POU.
    QColor GetTextAndColor(QString& text, bool& fill, const CElementTextInfo& info, bool keep, CBaseDB* variable,
                           CBaseDB* extra = nullptr);

    // --- search ---
    tagSearchAndReplace& SearchState() { return m_search; }
    bool FindHit() const { return m_bFindHit; }
    void SetFindHit(bool hit) { m_bFindHit = hit; }
    // Find all: every hit of the POU comment and of the elements in tree
    // order goes to the find window; the result is the number of hits.
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) override;
    void OnGlobalSearch(const QString& text, bool matchCase, bool wholeWord);
    // The hits of the POU comment (part 6, element -1).
    void PouGlobalSerch(const QString& text, bool matchCase, bool wholeWord);
    // The text the in-place editor shows over a found text: the element,
    // its pins, the part and the selected range [start, end).
    struct EditRecord {
        int element = -1;
        int inPin = -1;
        int outPin = -1;
        qint8 part = 0;
        int start = 0;
        int end = 0;
    };
    EditRecord& CurrentEdit() { return m_edit; }
    // Find next (mode 0), replace the current hit and find the next (1),
    // replace every hit (2): the POU comment first, then the elements. True
    // while a hit is pending; false at the end, when the next call starts
    // again at the comment. An empty find text is refused.
    bool OnGlobalReplace(const QString& find, const QString& replacement, bool wholeText, bool caseSensitive,
                         char& mode, bool);
    // The replace command: refused (false, nothing changed) while online,
    // for an empty POU or find text, or without the right to edit the POU.
    bool OnReplace(const QString& find, const QString& replacement, bool wholeText, bool caseSensitive, char& mode);
    bool OnReplaceAllProject(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                             quint8& mode, bool inProject) override;
    // 0 when a replace may run, -1 otherwise.
    int CheckReplaceCondition(QString& find, QString& replacement, char mode);
    // The next hit in the POU comment (comment phase only).
    bool FindPouStr(tagSearchAndReplace& state);
    // Replaces the current hit in the POU comment (an undo step unless only
    // the letter case changed).
    void PouStrReplace(tagSearchAndReplace& state);
    // Whether some element holds the find text (the mode and the two flags
    // are not used).
    bool OnPreReplace(const QString& find, const QString& replacement, bool wholeText, bool caseSensitive,
                      quint8& mode, bool, bool) override;
    QString GetSelectStringWhenFindReplace() override;
    bool GetCurSelectElementPostion(CElementPosition*& position) override;
    // Selects and shows the element of a find or check result; the POU
    // comment's result opens its in-place editor with the hit selected.
    bool FindErrorElementPosition(CElementPosition* position) override;
    void ClearCurrentEdit() { m_edit = EditRecord(); }

    // --- selection ---
    // The clicked element and the range end are kept by ID: an undo or redo
    // swaps elements for clones under the same IDs, so a kept pointer would
    // name an element that left the store.
    CLDElement* CurrentElement() const { return GetElement(m_nCurrentID); }
    void SetCurrentElement(CLDElement* element) { m_nCurrentID = element ? element->GetID() : -1; }
    CLDElement* RangeEndElement() const { return GetElement(m_nRangeEndID); }
    void SetRangeEndElement(CLDElement* element) { m_nRangeEndID = element ? element->GetID() : -1; }
    quint8 ChosenPart() const { return m_nChosenPart; }
    void SetChosenPart(quint8 part) { m_nChosenPart = part; }
    quint8 ChosenPin() const { return m_nChosenPin; }
    void SetChosenPin(quint8 pin) { m_nChosenPin = pin; }
    int SelectionNetwork() const { return m_nSelectionNetwork; }
    void SetSelectionNetwork(int id) { m_nSelectionNetwork = id; }
    QList<int>& Selection() { return m_selection; }
    // Empties the selection; keepEdit keeps the clicked element, part, pin
    // and network (the anchor of a Shift+click), otherwise an open in-place
    // edit is committed and they are cleared too.
    void ClearChosenData(bool keepEdit);
    void UpdateEditAndDestroy(bool);
    // Hit test of the POU comment: part 6, id -1, pin 0xFF.
    bool MouseClick(const QPoint& p, char& part, int& id, char& pin);
    // Clears the selection and hit-tests the body.
    bool LMouseClick(const QPoint& p, bool keepEdit, char& part, int& id, char& pin);
    // Extends the selection from the clicked element to the element at p.
    bool ShiftLMouseClick(const QPoint& p);
    // Appends the range between the two elements (lifted to their common
    // parent; across networks: whole networks) to the selection.
    bool GetSelectList(CLDElement*& end, CLDElement*& anchor, CLDElement*& parent);
    bool IsCorrectMulSel(const CLDElement* a, const CLDElement* b) const;
    // Rubber band inside one network: the contacts and boxes (not under an
    // assignment element) lying in the band rectangle.
    bool FindCircleEle(const QRectF& r, CLDElement*& first, CLDElement*& last);
    QRectF BandRect() const { return m_rcBand; }
    void SetBandRect(const QRectF& r) { m_rcBand = r; }
    // The selection type of a list; a list of all children of a parallel or
    // series node becomes that node.
    LDSelectType ChoiceType(QList<int>& list);
    void ModifyTheChosen(const QList<int>& ids);
    // Whether the editing command may change the clicked element.
    bool IsModifyAble(int command) const;
    bool IsAbleENSwitch(const CLDElement* element) const;

    // --- undo and redo ---
    // A snapshot of the element before it changes (false: history off).
    bool UpDateHistory(int id);
    // A snapshot of the POU comment before it changes (ID -1, the old text).
    bool AddCommentHistory(const QString& oldComment);
    bool Undo();
    bool Redo();
    // Frees both lists and every detached element of the store.
    bool CleanUnReList();
    // Detaches what lies below the store's element of the snapshot's ID and
    // attaches what lies below the snapshot's children.
    void CompareUnReToFact(CLDElement* snapshot);
    const QList<CLDElement*>& UndoList() const { return m_undo; }
    const QList<CLDElement*>& RedoList() const { return m_redo; }

    // --- editing: deletion (src/LDDelete.cpp) ---
    // The deletion code of the selection (1, 2, 4, 5, 7-11; 255 nothing may
    // be deleted); takes the undo snapshot of what the removal changes.
    quint8 IsAbleToDelete(bool move);
    // Removes the selection and repairs the rung; true when something went.
    bool DeleteElement(bool move);
    void MergeConditionElement(int condition, int added, int assign);
    void MergeMulConditionElement(int assign, int branchPoint);

    // --- editing: clipboard (src/LDClipboard.cpp) ---
    // Nesting of records the reader follows (a rung never comes near it).
    static constexpr int kMaxClipboardDepth = 256;
    bool CopyElement(QDataStream& s);
    bool CutElement(QDataStream& s);
    // Reads one record tree into new elements and fills the paste list.
    // Damaged or hostile bytes paste nothing: every element made is freed
    // and the store is as before.
    bool ReadClipBoard(QDataStream& s);
    // For the element readers: the kind of a nested record, its element
    // made and read; null (stream marked corrupt) for a kind outside 0-11,
    // another kind than requiredKind (when >= 0) or nesting past the limit.
    CLDElement* ReadCopyChild(QDataStream& s, int requiredKind = -1);
    void ClearPasteElement();
    QList<int>& PasteList() { return m_paste; }

    // --- editing: structure and insertion (src/LDInsert.cpp) ---
    bool AddElement(quint8 code, int target, char direction);
    bool NewHeadInsteadChildren(int kind, QList<int>& ids);
    bool ReleaseChildrenInsHead(QList<int>& ids);
    void NewBranches(int target, QList<int>& ids, char direction);
    void NewAssign(int branchPoint, QList<int>& ids);
    void NewAssignInBranches(int branchPoint, QList<int>& ids, int position);
    void AndOrNewBack(int assign, QList<int>& ids);
    void NewBandAssign(int target, QList<int>& ids);
    void NewBranchesAndAssign(QList<int>& selection, QList<int>& ids);
    int GetChildPositionOFOrElement(QList<int>& selection);
    void UpdataTailLogic(CLDElement* node);
    // Inserts the paste list at the selection: 0 left, 1 right, 3 below.
    bool AddTotal(char direction);
    quint8 IsAblePaste(char direction, int& target);
    // The insertion rule for the elements at the target in that direction,
    // asked without changing anything (the tree, the history and the
    // selection stay as they were); an empty list asks for a new box of
    // boxType. Below 128 the insertion would be made.
    quint8 PasteRuleAt(int targetId, char direction, const QList<int>& elements, const QString& boxType);
    quint8 IsAbleMIO(char direction, int& target);
    quint8 IsAbleMIA(char direction, int& target);
    quint8 IsAbleSIO(char direction, int& target);
    quint8 IsAbleSIA(char direction, int& target);
    quint8 IsAbleEO(char direction, int& target);
    quint8 IsAbleEA(char direction, int& target);
    quint8 IsAbleEC(char direction, int& target);
    quint8 IsAbleEB(char direction, int& target) { return IsAbleEC(direction, target); }
    quint8 IsAbleEAssign(char direction, int& target);
    quint8 IsAbleEOutput(char direction, int& target);
    quint8 IsAbleER(char direction, int& target);
    quint8 IsAbleEJ(char direction, int& target) { return IsAbleER(direction, target); }
    quint8 IsAbleIIB(char direction, int& target);
    quint8 IsAbleIIBox(char direction, int& target);
    quint8 IsAbleEN(char direction, int& target);
    quint8 IsAbleMN(char direction, int& target);
    // Rule names kept for callers of the full rule set; none of them ever
    // allows an insertion.
    quint8 IsAbleBB(char, int&) { return 255; }
    quint8 IsAbleEBracket(char, int&) { return 255; }
    quint8 IsAbleOIB(char, int&) { return 255; }
    quint8 IsAbleOIBox(char, int&) { return 255; }
    quint8 IsAbleORB(char, int&) { return 255; }
    // The output placement tests (the view's forward here).
    bool IsAbleToAddOutputElement();
    bool IsAbleToBreakOr(QList<int>& list);

    // --- editing: networks and element commands (src/LDNetworks.cpp) ---
    bool AddAfterNetWork();
    bool AddBeforeNetWork();
    void AddAssistTailNetwork(int networkID);
    bool IsAllowToAddNetwork(int firstPastedID, int count);
    bool AddLDContact();
    bool AddParalletContact(bool negated);
    bool AddOutput(char coilKind);
    bool AddLDJump();
    bool AddLDReturn();
    bool AddLDBox(const QPoint& at, const QString& typeName, QGraphicsView* view);
    bool AddLDParallelBox(const QString& typeName, QGraphicsView* view);
    // A new box of the type inserted at the current element in that
    // direction (0 before, 1 after, 3 below).
    bool InsertNewBox(char direction, const QString& typeName, QGraphicsView* view);
    bool AddAssign();

    // --- editing: text entry (src/LDWriteText.cpp) ---
    bool WriteText(QString& oldText, QString text, int elementId, uchar& part, int pinIndex, bool& operandFlag,
                   QString& oldKKS, QString& oldComment);
    static void ChangeTextForShow(QString& text);

    // Display switches shared by all LD POUs.
    static bool m_bShowAddress;
    static bool m_bDirToVar;
    static bool m_bNetWorkComment;

private:
    bool readBody(QDataStream& s, QList<CLDElement*>& read, QString& comment, QString& paper, QString& why);
    void buildCompileFrame(tagXcgTreeNode*& begin, tagXcgTreeNode*& end);
    void generateBody(tagXcgTreeNode* begin);
    bool restoreStep(QList<CLDElement*>& from, QList<CLDElement*>& to);
    void restoreEntry(CLDElement* snapshot, QList<CLDElement*>& from, QList<CLDElement*>& to, int curGrouped);
    void dropOldestStep();
    void trimHistory();
    void restoreComment(QList<CLDElement*>& from, QList<CLDElement*>& to);
    void appendSnapshot(CLDElement* snapshot, int cap);
    void replaceCurrent(tagSearchAndReplace& state, bool trimTypeName);
    void replaceTypeName(CLDBox* box, tagSearchAndReplace& state, bool trim);
    // One user action's snapshots form one undo step; an insertion is
    // undone as a whole when it breaks the size limits (src/LDInsert.cpp).
    struct EditBackup;
    void beginEditAction();
    void endEditAction();
    void takeBackup(EditBackup& backup, int networkId);
    void restoreBackup(EditBackup& backup);
    quint8 pasteRuleForOutput(int selected, int& target);
    int m_nEditActionDepth = 0;
    bool m_bActionSnapped = false;
    int m_nClipboardDepth = 0;

    CLDView* m_pView = nullptr;
    tagSearchAndReplace m_search;
    EditRecord m_edit;
    CPOUDetail* m_pDetail = nullptr;
    QSize m_viewSize{794, 1123};
    QString m_strPaper;
    QSize m_paperSize{-1, -1};
    bool m_bFindHit = false;
    bool m_bCommentEdit = false;
    bool m_bZoomRelayout = false;
    bool m_bNetworkCommentEdit = false;
    int m_nLayoutUnit = 0;
    QMap<int, CLDElement*> m_elements;
    QList<int> m_paste;
    QList<int> m_selection;
    int m_nCurrentID = -1;
    int m_nRangeEndID = -1;
    QRectF m_rcBand;
    QList<CLDElement*> m_undo;
    QList<CLDElement*> m_redo;
    quint8 m_nChosenPart = 0;
    quint8 m_nChosenPin = 0xFF;
    QRectF m_rcTitle;
    QRectF m_rcComment;
    QString m_strComment;
    QString m_strEditComment;
    bool m_bCheckPassed = true;
    int m_nSelectionNetwork = -1;
    QMap<int, CLDElement*> m_directElements;
    QList<CLDElement*> m_jumps;
    QMap<QString, int> m_labels;
    QMap<QString, tagXcgTreeNode*> m_labelNodes;
    tagXcgTreeNode* m_pBodyEnd = nullptr;
    tagXcgParameter* m_pParams = nullptr;
    // The nesting level of the XML import under way, and whether a form
    // nested beyond kMaxImportNesting stopped it.
    int m_nImportDepth = 0;
    bool m_bImportTooDeep = false;
    QString m_loadError;
    QStringList m_pasteTexts;
    QStringList m_pasteInstances;
    int m_nPaintedFirst = std::numeric_limits<int>::max();
    int m_nPaintedLast = -1;
    QSet<QString> m_unfolded;
};

template <typename F>
void CLDElement::forEachChild(CLDPOU* pou, F f) const
{
    if (!pou)
        return;
    for (int id : m_children)
        if (CLDElement* child = pou->GetElement(id))
            f(child);
}
