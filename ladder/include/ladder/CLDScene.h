#pragma once
// The scene of an LD view: it holds the elements' items, hosts the in-place
// text editor and offers every editing command of the LD editor as a slot
// (the view's menus and keys, the editor window and the workbench's LD tool
// bar call them). Every command that changes the POU asks for idle online
// operation and a POU that may be written (GetPOUReadOnlyOrRW() == 0);
// refused commands change nothing and show nothing.

#include <QGraphicsScene>
#include <QPointer>
#include <QString>
#include <QStringList>

class CLDPOU;
#include <ladder/CLabelEdit.h>
class CPOU;
class CBaseDB;
class CLDBox;
class CLDBracket;
class CLDElement;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;

// What a commit hands to the automatic declaration: pin -1 when no pin was
// involved; part 1 element, 2 input pin, 3 output pin.
struct tagAutoDeclearInfo {
    char pin = -1;
    char part = 1;
    QString name;
    QString oldText;
    QString comment;
    QString kks;
    QString spare;
};

class CLDScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit CLDScene(CLDPOU* pou, QObject* parent = nullptr);
    ~CLDScene() override;

    CLDPOU* GetPOU() const { return m_pPOU; }
    int GetCurrentElementID() const { return m_nCurrentID; }
    void SetCurrentElementID(int id) { m_nCurrentID = id; }
    // The highlighted hit of a find or a jump: the element, the clicked part
    // it stands for and the pin index (-1 none).
    void SetHighlightedHit(int id, quint8 part, int pin)
    {
        m_nCurrentID = id;
        m_nHitPart = part;
        m_nHitPin = pin;
    }
    quint8 GetHighlightedPart() const { return m_nHitPart; }
    int GetHighlightedPin() const { return m_nHitPin; }
    bool IsTypeNameHit() const { return m_bTypeNameHit; }
    void SetTypeNameHit(bool hit) { m_bTypeNameHit = hit; }
    // The in-place editor and the online value editor (null when none is open).
    CLabelEdit* GetLabelEdit() const { return m_pLabelEdit; }
    // A new editor starts from the stored comments (an unstored typed
    // comment is no longer laid out).
    void SetLabelEdit(CLabelEdit* edit);
    CLabelEdit* GetValueEdit() const { return m_pValueEdit; }
    bool isEdited() const { return m_bEdited; }
    void setEdited(bool edited) { m_bEdited = edited; }
    bool IsMoveOk() const { return m_bMoveOk; }
    bool GetMoveOkState() const { return m_bMoveOk; }
    void SetMoveOkState(bool ok) { m_bMoveOk = ok; }
    // Commits an open in-place edit (the elements' callers: the point is
    // not used, commit false skips the automatic declaration).
    void Enter(int x, int y, bool commit);
    // The commit of the in-place edit; noDeclare skips the declaration.
    void Enter(const QPoint& point, bool noDeclare);
    // Lays the body out at (5, 5) and fits the scene rectangle to the page.
    void Shape();
    // The page of the paper type with a margin of 5, grown to hold the laid
    // out body: below it the height of the POU comment and 5 more. Also the
    // POU's view size afterwards.
    QSize PageExtent();

    // Whether a modifying command may run now: online operation idle and
    // the POU writable (access state 0).
    bool CanModify() const;

    // --- in-place editing ---
    void EditText(CLDElement* element, uchar& part, int pin);
    void GetTextEditRect(QRectF& rect, int elementId, char part, int pin);
    void LocateElement(int id);
    // The POU comment editor of a press on the comment.
    void EditPOUComment();
    // A field of the printed title block: a double click opens an editor on
    // a field the title block reports as editable; a press or a commit
    // stores what it holds (the POU changed when the text did) and closes
    // it. The title block of this system reports no editable field.
    void DealWithPOUDetailEditOnLButtonDbClk(const QPoint& point);
    void DealWithPOUDetailEditOnLButtonDown();
    CLabelEdit* GetPOUDetailEdit() const { return m_pPOUDetailEdit; }
    // Moves the selection ids next to the element at the scene point (to
    // its right; to its left when it is a coil, jump or return): one undo
    // step. False, nothing changed, when no element is there, the target is
    // one of the moved elements, or the rung cannot take them there.
    bool MoveElementsTo(const QList<int>& ids, const QPoint& point);
    // A box of the named POU or function inserted at the element under the
    // scene point (a library or project block dropped there), on the side
    // its drop mark shows; false, nothing changed, where the mark refuses.
    bool DropBoxAt(const QString& name, const QPoint& point);

    // --- drop marks ---
    // Where a drag over the diagram would go: the element under the pointer
    // (-1 none), the side (0 before it, 1 after it, 3 below it) and the drop
    // state: 1 a block name into a network, 4 refused, 5 a contact or box
    // into a network or before an output, 6 a coil, jump or return, 8 a
    // contact or box beside a contact, box or parallel node, or an output
    // below an output. The insertion rules decide, asked without a change.
    struct DropMark {
        int target = -1;
        int side = -1;
        int state = 0;
    };
    // The mark for the dragged elements (ids) or, with an empty list, for the
    // named block, at the scene point.
    DropMark CalcDropMark(const QList<int>& ids, const QPoint& point, const QString& blockName = QString());
    const DropMark& GetDropMark() const { return m_drop; }
    void ClearDropMark();

    // --- automatic declaration ---
    void IsUpdateForSyncWithVar(const tagAutoDeclearInfo& info, CLDElement* element, CLDPOU* pou);
    bool AutoVarDeclare(QString& name, CPOU* pou, const QString& kks, const QString& comment);
    bool AutoVarDeclare(QString& name, CPOU* pou, const QString& type, CBaseDB*& variable, const QString& kks,
                        const QString& comment, bool instance);
    static QString GetFBOrFunDefaultType(CBaseDB* variable);
    static QString GetOperatorDefaultType(const tagAutoDeclearInfo& info, CLDBox* box, CLDPOU* pou);
    static QString GetBracketDefaultType(const tagAutoDeclearInfo& info, CLDBracket* bracket, CLDPOU* pou);
    static QString GetBracketPinType(const tagAutoDeclearInfo& info, CLDBracket* bracket, CLDPOU* pou, CLDBox* box);
    // The type the declaration would propose for a commit (what
    // IsUpdateForSyncWithVar passes on); instance tells a function block
    // instance name.
    static QString ProposedType(const tagAutoDeclearInfo& info, CLDElement* element, CLDPOU* pou, bool& instance);

    // --- scope queries ---
    bool VarInLocal(const QString& text);
    bool VarInPRGLocal(const QString& text);
    bool VarInGlobal(const QString& text);
    bool VarInChannel(const QString& text);
    bool VarInDiagnoseGroup(const QString& text);

    // Scene members the in-place editor shares.
    bool m_bFocusRequest = false;
    bool m_bTextPress = false;
    int m_nMemberPos = 0;
    bool m_bDeclareSuspended = false;
    bool m_bCommitOnFocusLoss = true;
    QString m_strRawText;
    int m_nLastClickedID = -1;
    quint8 m_nLastClickedPart = 0;
    int m_nLastClickedPin = 0xFF;

signals:
    void sendVarJump(QString strSelectTxt, QString strPouName);
    void sendVarListToWatchView(QStringList* list);
    // A variable was declared from the diagram: the window's variable
    // table shows it from now on.
    void sendVarDeclared();

public slots:
    void OnAddLDAfterNetwork();
    void OnAddLDBeforeNetwork();
    void OnAddLDContact();
    void OnAddRightContact();
    void OnAddLDParalletContact();
    void OnAddNegateContact();
    void OnAddNegateParalletContact();
    void OnAddLDCoil();
    void OnAddNegateCoil();
    void OnAddSetCoil();
    void OnAddResetCoil();
    void OnAddBox();
    void OnAddLDParallelBox();
    void OnAddLDJump();
    void OnAddLDReturn();
    void OnDeleteLDElement(bool bMove);
    void OnDeleteLDElement() { OnDeleteLDElement(false); }
    void OnNegate();
    void OnSetReset();
    void OnAddInPin();
    void OnAddOutPin();
    void OnAddAssign();
    void OnEditLabel();
    void OnShowHideBoxPin();
    void OnSwitchEN();
    void OnShowFBBox();
    void OnVarJump();
    void OnEditComment();
    void OnCopy();
    void OnPaste();
    void OnRightPaste();
    void OnBelowPaste();
    void OnCut();
    void OnVarProperty();
    void OnF2Help();
    void OnUnDo();
    void OnReDo();
    void HideOrShowDBView() {}
    void OnCtrlAll();
    void OnAddToWatchList();
    int OnGetStructMember(QString strMember);
    int OnKillFocusAndInput(QString strMember);
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void OnBoxNameAutoComplete(QString strContent);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void refresh();
    void stepHistory(bool redo);
    void markChanged();
    void locateSelection();
    void insertByOutput(char kind);
    void paste(char direction, bool editorRoute);
    bool addContactRight(bool negated);
    CLabelEdit* newEditor();
    QRectF mapForPlacement(const QRectF& r) const;
    CLabelEdit* visibleEditor() const;
    // Online double click on a function block box: the block's editor shows
    // this instance (or its detail view for a library block).
    void openInstance(CLDBox* box);
    // Inside a function block shown for one instance (context): the block fb
    // of the box shows the box's instance under that instance.
    void showNestedInstance(CPOU* fb, CPOU* context, CLDBox* box);
    // The path under which a program (context) shows the instance of a box.
    static QString ProgramInstancePath(CPOU* context, CLDBox* box);
    // The element a press at the point hits (the selection cleared first).
    CLDElement* elementAt(const QPoint& point);
    // The element under the point, the selection left as it was.
    CLDElement* elementUnder(const QPoint& point);
    // The mark of a drag event (its data and position); refused for data
    // of another POU.
    DropMark dropMarkOf(const QGraphicsSceneDragDropEvent* event);
    void showDropMark(const DropMark& mark);
    // The target when it draws its drop marks itself (a box), else null.
    CLDElement* drawsOwnDropMark(int target) const;

    CLDPOU* m_pPOU = nullptr;
    int m_nCurrentID = -1;
    quint8 m_nHitPart = 0;
    int m_nHitPin = -1;
    bool m_bTypeNameHit = false;
    bool m_bEdited = true;
    bool m_bMoveOk = false;
    // Where a press on a movable element started a possible drag.
    QPointF m_dragStart;
    bool m_bDragArmed = false;
    DropMark m_drop;
    // What the shown mark was asked for.
    QList<int> m_dropIds;
    QString m_dropBlock;
    QPointer<CLabelEdit> m_pLabelEdit;
    QPointer<CLabelEdit> m_pValueEdit;
    QPointer<CLabelEdit> m_pPOUDetailEdit;
    bool m_bPOUDetailEditing = false;
};
