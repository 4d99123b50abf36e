#pragma once
// The element classes of Ladder Diagram bodies, one per LDElementKind.
// Sizes are in scene units computed from the POU's layout unit u.

#include <ladder/LDElement.h>

struct tagXcgSymbol;

// Kind 10: one network (rung) with its number column, label and comment.
// Its only child is the rung's assign node.
class CLDNetwork : public CLDElement {
    Q_OBJECT
public:
    CLDNetwork();

    QString GetComment() const { return m_strComment; }
    void SetComment(const QString& comment) { m_strComment = comment; }
    QString GetLabel() const { return m_strLabel; }
    void SetLabel(const QString& label) { m_strLabel = label; }
    void SetEditComment(const QString& text) { m_strEditComment = text; }
    QRectF GetLabelRect() const { return m_rcLabel; }
    QRectF GetCommentRect() const { return m_rcComment; }
    QRectF GetNumberRect() const { return m_rcNumber; }
    // The assign node has no children and the label is empty.
    bool IsEmpty(CLDPOU* pou) const;
    // The assign node holds nothing or exactly one output-side child.
    bool HasOnlyOutputSide(CLDPOU* pou) const;
    bool IsInVerticalRange(double y, double height) const;
    bool IsInVerticalRange(const QRectF& r) const { return IsInVerticalRange(r.top(), r.height()); }

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool FindNext(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool LocateTextRange(CElementPosition* position, CLDView* view) override;
    void FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou) override;
    bool TestText(tagSearchAndReplace* state, CLDPOU* pou) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU* pou) override;
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    void CreateVarInfo(CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    void SetDropSide(int side) override { m_nDropSide = qint8(side); }
    void SetDropState(int state) override;
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;
    void SetDropSideRecursive(int side) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QString m_strComment;
    QString m_strLabel;
    qint8 m_nDropSide = 0;
    QRectF m_rcCommentCaption;
    QRectF m_rcLabelCaption;
    QRectF m_rcComment;
    QRectF m_rcLabel;
    QRectF m_rcFrame;
    QRectF m_rcNumber;
    QString m_strEditComment;
};

// Kind 2: a series connection, children left to right (AND).
class CLDAnd : public CLDElement {
    Q_OBJECT
public:
    CLDAnd();
    // A child is a box, or a parallel node holding one.
    bool ContainsBox(CLDPOU* pou) const;

    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 6; }
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    QRectF GetRightDropRect() override { return m_rcRightDrop; }
    void SetDropSide(int side) override { m_nDropSide = qint8(side); }
    void SetDropState(int state) override;
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;
    void SetDropSideRecursive(int side) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rcRightDrop;
    qint8 m_nDropSide = -1;
};

// Kind 1: a parallel connection, branches top to bottom (OR).
class CLDOr : public CLDElement {
    Q_OBJECT
public:
    CLDOr();
    // A child is a box, or a series node holding one.
    bool ContainsBox(CLDPOU* pou) const;

    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 5; }
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    QRectF GetRightDropRect() override { return m_rcRightDrop; }
    QRectF GetLeftDropRect() override { return m_rcLeftDrop; }
    void SetDropSide(int side) override { m_nDropSide = qint8(side); }
    void SetDropState(int state) override;
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;
    void SetDropSideRecursive(int side) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_rcLeftDrop;
    QRectF m_rcRightDrop;
    qint8 m_nDropSide = -1;
};

// Kind 9: one rung line: the input side first, then the outputs.
class CLDAssign : public CLDElement {
    Q_OBJECT
public:
    CLDAssign();
    QRectF GetMarkRect() const { return m_rcMark; }

    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 10; }
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    void SetDropState(int state) override;
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;
    void SetDropSideRecursive(int side) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Size and place the node as a row of a branch point.
    bool SizeBranchRow(CLDPOU* pou);
    void PlaceBranchRow(int x, int y, CLDPOU* pou, int right);

private:
    QRectF m_rcMark;
};

// Kind 11: splits the power into rows (assign nodes) drawn one below the other.
class CLDBranches : public CLDElement {
    Q_OBJECT
public:
    CLDBranches();

    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 22; }
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    void SetDropSide(int side) override { m_nDropSide = qint8(side); }
    void SetDropState(int state) override;
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;
    void SetDropSideRecursive(int side) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    qint8 m_nDropSide = -1;
};

// What contacts and coils share: an operand with its variable, the display
// strings of its declaration and their rectangles.
class CLDOperandElement : public CLDElement {
    Q_OBJECT
public:
    bool IsNegated() const { return m_bNegated; }
    void SetNegated(bool negated) { m_bNegated = negated; }
    CBaseDB* GetOnlineVar() const { return m_pOnlineVar; }
    void ClearOnlineVar() { m_pOnlineVar = nullptr; }
    QString GetCommentText() const { return m_strComment; }
    void SetCommentText(const QString& text) { m_strComment = text; }
    QString GetAddressText() const { return m_strAddress; }
    // An equal text (an empty one for none) keeps the stored one: a save
    // that syncs the addresses must not change the project's stream, whose
    // digest tells that the compiled outputs are still the project's.
    void SetAddressText(const QString& text)
    {
        if (text != m_strAddress)
            m_strAddress = text;
    }
    QString GetKKSText() const { return m_strKKS; }
    void SetKKSText(const QString& text) { m_strKKS = text; }
    QRectF GetSymbolRect() const { return m_rcSymbol; }
    // Where the comment and the KKS text are drawn (the in-place editor opens there).
    QRectF GetCommentRect() const { return m_rcComment; }
    QRectF GetKKSRect() const { return m_rcKKS; }
    void ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool FindNext(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool LocateTextRange(CElementPosition* position, CLDView* view) override;
    void FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou) override;
    bool TestText(tagSearchAndReplace* state, CLDPOU* pou) override;
    void RecognizeText(CPOU* pou, QString& error) override;
    void CollectOnlineVar(CLDPOU* pou) override;
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    void CreateVarInfo(CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    void SetDropSide(int side) override { m_nDropSide = qint8(side); }
    void SetDropSideRecursive(int side) override { SetDropSide(side); }
    void CollectFBOnlineVar(CLDPOU* pou) override;
    void CollectDirectVarInfo(CLDPOU* pou) override;

    // The online value of the operand: its variable's, or an array
    // element's monitor record; empty when there is none.
    QString OnlineValue(CLDPOU* pou) const;

protected:
    // Measures the operand and display rectangles (contact and coil share
    // the measuring; visibility passes differ).
    void MeasureTexts(CLDPOU* pou, int u, QRectF& operand);
    void StackTexts(int cx, int y);
    void DrawTexts(QPainter* painter, CLDPOU* pou, bool online);
    void collectOnline(CLDPOU* pou, bool fbInstance);

    CBaseDB* m_pOnlineVar = nullptr;
    bool m_bNegated = false;
    QString m_strComment;
    QString m_strAddress;
    QString m_strKKS;
    QRectF m_rcSymbol;
    QRectF m_rcAddress;
    QRectF m_rcComment;
    QRectF m_rcKKS;
    qint8 m_nDropSide = -1;
};

// Kind 5: a contact reading one Boolean operand.
class CLDContact : public CLDOperandElement {
    Q_OBJECT
public:
    CLDContact();

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    bool PaintOnlineState(QPainter* painter, const QRectF& rect, bool online, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU* pou) override;
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    QRectF GetRightDropRect() override { return m_rcRightDrop; }
    QRectF GetLeftDropRect() override { return m_rcLeftDrop; }
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Whether the operand closes the contact online; false without a value.
    bool IsClosed(CLDPOU* pou) const;

private:
    QRectF m_rcLeftDrop;
    QRectF m_rcRightDrop;
};

// Kind 6: a coil writing the power flow into one Boolean operand.
class CLDOutput : public CLDOperandElement {
    Q_OBJECT
public:
    CLDOutput();

    quint8 GetCoilKind() const { return m_nCoilKind; }
    void SetCoilKind(quint8 kind) { m_nCoilKind = kind; }
    bool IsImmediate() const { return m_bImmediate; }
    void SetImmediate(bool immediate) { m_bImmediate = immediate; }
    quint16 GetChannel() const { return m_nChannel; }
    // Clears the negation and steps the kind 1 → 2 → 0, any other → 1.
    void CycleCoilKind();
    // OUTPUT_BIT(channel, operand): the immediate write of the coil's value.
    tagXcgTreeNode* BuildOutputBitCall(CLDPOU* pou);

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    bool PaintOnlineState(QPainter* painter, const QRectF& rect, bool online, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 11; }
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    QRectF GetRightDropRect() override { return m_rcUpperDrop; }
    QRectF GetLeftDropRect() override { return m_rcLowerDrop; }
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool IsEnergised(CLDPOU* pou) const;

private:
    static QRectF coilArea(const LDLineSegment& left, int u);
    void computeDropMarks(int u);
    void paintCoil(QPainter* painter, CLDPOU* pou, const QRectF& area, const QColor& letters, const QColor& arcs) const;

    bool m_bImmediate = false;
    quint8 m_nCoilKind = 0;
    quint16 m_nChannel = 0;
    QRectF m_rcLowerDrop;
    QRectF m_rcUpperDrop;
    QRectF m_rcMiddleDrop;
};

// What jumps and returns share: the negation and the drop marks.
class CLDFlowElement : public CLDElement {
    Q_OBJECT
public:
    bool IsNegated() const { return m_bNegated; }
    void SetNegated(bool negated) { m_bNegated = negated; }

    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    void SetDropSide(int side) override { m_nDropSide = quint8(side); }
    void SetDropSideRecursive(int side) override { SetDropSide(side); }
    QRectF GetRightDropRect() override { return m_rcRightDrop; }
    QRectF GetLeftDropRect() override { return m_rcLeftDrop; }
    // The mark shown for a dragged contact, box or block name.
    QRectF GetSingleDropRect() const { return m_rcSingleDrop; }
    void CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen) override;

protected:
    // The statement the element runs while it acts.
    virtual tagXcgTreeNode* Statement(CLDPOU* pou) = 0;
    // The gap before the symbol of a negated element.
    static int NegationGap(int u);
    void PaintFlow(QPainter* painter, CLDPOU* pou, bool online);
    // The circle of a negated jump or return at the end of its lead-in wire.
    void PaintNegationCircle(QPainter* painter, CLDPOU* pou, int pen, const QColor& colour) const;
    void ComputeDropMarks(int u);
    // The marks of a drag in progress by the drop state and side (0 the
    // left or single mark, 1 the right mark, 255 none chosen).
    void PaintDropMarks(QPainter* painter) const;

    bool m_bNegated = false;
    QRectF m_rcLeftDrop;
    QRectF m_rcRightDrop;
    QRectF m_rcSingleDrop;
    quint8 m_nDropSide = 255;
};

// Kind 8: a jump to the network whose label is the element text.
class CLDJump : public CLDFlowElement {
    Q_OBJECT
public:
    CLDJump();
    QString GetComment() const { return m_strComment; }
    void SetComment(const QString& text) { m_strComment = text; }

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool FindNext(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool LocateTextRange(CElementPosition* position, CLDView* view) override;
    void FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou) override;
    bool TestText(tagSearchAndReplace* state, CLDPOU* pou) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 13; }
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    void CreateVarInfo(CLDPOU* pou) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    tagXcgTreeNode* Statement(CLDPOU* pou) override;

private:
    QString m_strComment;
    QRectF m_rcSymbol;
};

// Kind 7: leaves the POU (a function returns its value).
class CLDReturn : public CLDFlowElement {
    Q_OBJECT
public:
    CLDReturn();

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    LDSelectType GetSelectType(CLDPOU*) override { return 12; }
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    tagXcgTreeNode* Statement(CLDPOU* pou) override;
};

// Box types (CLDBox::m_nBoxType).
enum LDBoxType : int {
    LDBoxProgram = 0,
    LDBoxFB = 1,
    LDBoxFunction = 2,
    LDBoxOperator = 3,
    LDBoxUnknown = 4,
};

// What the input and output pins share: the formal name, the operand and
// its recognised meaning, the shown and negated flags, the display strings
// and their rectangles. Pins are no elements of the tree: their owner
// (a box or an assignment element) creates, saves and frees them.
class CLDPin : public QObject {
    Q_OBJECT
public:
    QString GetPinName() const { return m_strPinName; }
    void SetPinName(const QString& name) { m_strPinName = name; }
    QString GetText() const { return m_strText; }
    void SetText(const QString& text) { m_strText = text; }
    QString GetKKSText() const { return m_strKKS; }
    void SetKKSText(const QString& text) { m_strKKS = text; }
    QString GetCommentText() const { return m_strComment; }
    void SetCommentText(const QString& text) { m_strComment = text; }
    CBaseDB* GetOnlineVar() const { return m_pOnlineVar; }
    // Recognises the operand; a variable's declaration becomes the online
    // variable.
    void RecognizeText(CLDPOU* pou, QString& error);
    // Registers the operand's variable for monitoring (program POUs; in a
    // function block body shown through an instance, its member).
    virtual void CollectOnlineVar(CLDPOU* pou);
    virtual void CollectFBOnlineVar(CLDPOU* pou);
    void CollectDirectVarInfo(CLDPOU* pou);

    QRectF m_rcMark;
    QRectF m_rcName;
    QRectF m_rcOperand;
    QRectF m_rcKKS;
    QRectF m_rcComment;
    CElementTextInfo m_textInfo;
    int m_nOwnerID = 0;
    int m_nPinIndex = 0;
    QString m_strPinName;
    bool m_bShown = true;
    bool m_bNegated = false;
    QString m_strText;
    QString m_strKKS;
    QString m_strComment;
    CBaseDB* m_pOnlineVar = nullptr;

protected:
    // shown, negated, pin name, operand (the binary record's common part).
    void saveCommon(QDataStream& s) const;
    void loadCommon(QDataStream& s);
    // The common part and the KKS and comment texts (clipboard).
    void writeCopyCommon(QDataStream& s) const;
    void readCopyCommon(QDataStream& s, CLDPOU* pou);
    void copyCommon(const CLDPin* other);
    // The <comment>, <PinName> and <tt_id> lines of the XML form.
    bool writeXMLTail(QFile* file, const QString& inner) const;
    bool hit(int x, int y, char& part, int& id, char& pinIndex, char markPart, char commentPart, char kksPart,
             char operandPart) const;
};

// One input of a box (pin 0 is EN) or the input of an assignment element.
// Instead of an operand an assignment element can be linked into it by ID.
class CLDInPin : public CLDPin {
    Q_OBJECT
public:
    int GetLinkElementID() const { return m_nLinkID; }
    void SetLinkElementID(int id) { m_nLinkID = id; }
    void SetElementPtr(CLDElement* element) { m_pLinked = element; }
    // The linked element when the POU knows its ID.
    CLDElement* LinkedElement(CLDPOU* pou) const;

    void save(QDataStream& s) const;
    void load(QDataStream& s);
    void WriteCopy(QDataStream& s, CLDPOU* pou);
    void ReadCopy(QDataStream& s, CLDPOU* pou);
    bool CopyFrom(const CLDInPin* other);
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent);
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou);
    CBaseDB* LookupVarDB(CLDElement* owner, CLDPOU* pou);
    void CollectOnlineVar(CLDPOU* pou) override;
    void CollectFBOnlineVar(CLDPOU* pou) override;
    virtual bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    virtual void CreateVarInfo(CLDPOU* pou);
    bool CheckOperandType(int& errors, int& warnings, CLDPOU* pou);
    bool CheckInOutParam(int& errors, int& warnings, CLDPOU* pou);
    // An IN_OUT parameter of the function of that name.
    bool IsInOutPin(const QString& functionName) const;
    bool IsFunctionInOutPin(CLDElement* box) const;
    // statement comes in holding what feeds the pin (the power or a linked
    // element's value) and leaves holding the pin's statement or null.
    bool GenerateXCGTree(tagXcgTreeNode*& statement, tagXcgTreeNode*& value, int boxType, CLDPOU* pou);

    QRectF m_rcLink;
    CLDElement* m_pLinked = nullptr;
    int m_nLinkID = -1;
};

// One output of a box (pin 0 is ENO) or an assignment target of an
// assignment element.
class CLDOutPin : public CLDPin {
    Q_OBJECT
public:
    // The width of the KKS and operand texts (the box's layout).
    QRectF m_rcExtent;
    void save(QDataStream& s) const { saveCommon(s); }
    void load(QDataStream& s) { loadCommon(s); }
    void WriteCopy(QDataStream& s, CLDPOU*) { writeCopyCommon(s); }
    void ReadCopy(QDataStream& s, CLDPOU* pou) { readCopyCommon(s, pou); }
    bool CopyFrom(const CLDOutPin* other);
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent);
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou);
    CBaseDB* LookupVarDB(CLDElement* owner, CLDPOU* pou);
    virtual bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    virtual void CreateVarInfo(CLDPOU* pou);
    bool CheckOperandType(int& errors, int& warnings, CLDPOU* pou);
    // value: the box's output value, or for an assignment element the value
    // it assigns (coming in).
    bool GenerateXCGTree(tagXcgTreeNode*& statement, tagXcgTreeNode*& value, int boxType, CLDPOU* pou);
};

class PinNode;

// Kind 3: a call of a program, function block, function or operator: the
// type name is the element text; input pins on the left (0 = EN), output
// pins on the right (0 = ENO). Elements linked into input pins are reached
// through the pins, never through the child list.
class CLDBox : public CLDElement {
    Q_OBJECT
public:
    CLDBox();
    ~CLDBox() override;

    QString GetInstanceName() const { return m_strInstance; }
    void SetInstanceName(const QString& name) { m_strInstance = name; }
    QString GetInstanceComment() const { return m_strInstComment; }
    void SetInstanceComment(const QString& text) { m_strInstComment = text; }
    QString GetInstanceKKS() const { return m_strInstKKS; }
    void SetInstanceKKS(const QString& text) { m_strInstKKS = text; }
    int GetBoxType() const { return m_nBoxType; }
    void SetBoxType(int type) { m_nBoxType = type; }
    CBaseDB* GetInstanceVar() const { return m_pInstanceVar; }
    void ClearInstanceVar() { m_pInstanceVar = nullptr; }

    const QList<CLDInPin*>& InPins() const { return m_inPins; }
    const QList<CLDOutPin*>& OutPins() const { return m_outPins; }
    CLDInPin* GetInPin(int index) const { return index >= 0 && index < m_inPins.size() ? m_inPins.at(index) : nullptr; }
    CLDOutPin* GetOutPin(int index) const
    {
        return index >= 0 && index < m_outPins.size() ? m_outPins.at(index) : nullptr;
    }
    // Takes ownership; the pin gets its list position and this box as owner.
    CLDInPin* AppendInPin(const QString& name, const QString& text = QStringLiteral("???"));
    CLDOutPin* AppendOutPin(const QString& name, const QString& text = QStringLiteral("???"));
    // Inserts an input pin at index (appends when index is out of range);
    // the pins behind it move one position on.
    CLDInPin* InsertInPin(int index, const QString& name, const QString& text = QStringLiteral("???"));
    // Frees the input pins from position `from` on.
    void TruncateInPins(int from);

    // Positions of the first shown input and output pin (255: none); the
    // same code as GetVisiblePinState.
    int GetFlowPinIndices(quint8& input, quint8& output) const;
    // 3 both sides show a pin, 1 only inputs, 0 only outputs, 2 neither.
    qint8 GetVisiblePinState(CLDPOU* pou = nullptr) const;
    // side 2 input, 3 output.
    bool IsFlowPin(int side, int position, CLDPOU* pou) const;
    void CountShownPins(int& inputs, int& outputs) const;
    bool SetPinShownFromNode(PinNode* node);
    void BuildPinNodes(QList<PinNode*>& inputs, QList<PinNode*>& outputs) const;
    void ShowEnEnoPins();
    void EnsureFlowPinsShown(CLDPOU* pou = nullptr);
    void EnsureFlowPinsForInstance(CPOU* pou);
    bool IsParentNotBracket(CLDPOU* pou) const;
    CBaseDB* LookupInstanceMember(const QString& instance, const QString& member, CPOU* pou);
    // The name a shown unnamed pin gets by its position ("" for none).
    QString DefaultInputPinName(int position) const;
    QString DefaultOutputPinName(int position) const;
    // The input pin whose linked element is id; null when none.
    CLDInPin* InPinLinking(int id) const;
    // The called function's own output (VAR_OUTPUT) that an output pin of a
    // function box stands for: the pins between ENO and the result pin, by
    // name. Null for ENO, the result pin and pins of other boxes.
    CBaseDB* FunctionOutputOf(const CLDOutPin* pin) const;
    // While the box's code is built: the scratch variable whose address the
    // call hands over for that output pin's output (null otherwise).
    tagXcgSymbol* FunctionOutputScratch(const CLDOutPin* pin) const { return m_outputScratch.value(pin, nullptr); }
    // Frees the input pin at that position; the pins behind it move up.
    bool RemoveInPin(int index);

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void UpdateRelation(CLDPOU* pou) override;
    void ReleaseSubObjects(CLDPOU*) override {}
    void RecognizeText(CPOU* pou, QString& error) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    LDSelectType GetSelectType(CLDPOU* pou) override;
    void CollectInvokes(CLDPOU* pou) override;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    void ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool FindNext(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool LocateTextRange(CElementPosition* position, CLDView* view) override;
    void FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou) override;
    bool TestText(tagSearchAndReplace* state, CLDPOU* pou) override;
    int GetDropSide() override { return m_nDropSide; }
    void SetDropSide(int side) override { m_nDropSide = quint8(side); }
    QRectF GetRightDropRect() override { return m_rectRightDrop; }
    QRectF GetLeftDropRect() override { return m_rectLeftDrop; }
    QRectF boundingRect() const override;

    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    bool ResolveType(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    void CreateVarInfo(CLDPOU* pou) override;
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& logic, CLDPOU* pou) override;
    // The operator's statement over its operand values (null: none).
    tagXcgTreeNode* BuildOperatorTree(const QVector<tagXcgTreeNode*>& operands, CLDPOU* pou);

    // The checks and the type pass.
    bool CheckPinsAgainstDefinition(const class CPOUInfo& info) const;
    bool ResolveBlockBox(int& errors, int& warnings, CLDPOU* pou);
    bool ResolveFunctionBox(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    bool ResolveOperatorBox(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    bool DeclareBoxTempVars(int& errors, CLDPOU* pou);
    QString GetOperatorResultType(CLDPOU* pou, int& priority) const;
    bool FinishOperatorResultType(CLDPOU* pou, const QString& typeName, int& errors, int& warnings);
    bool CheckOperatorOperands(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou);
    bool CheckOperandsAgainstResult(int& errors, int& warnings, const QString& resultType, CLDPOU* pou,
                                    int priority);
    void PromoteTempVarType(int& type, CLDPOU* pou) const;
    void SplitConversionName(QString& source, QString& target) const;
    static bool IsConstantZero(const CElementTextInfo* info);
    bool HasTimeInput() const;
    // The result type the box publishes during the type pass (id -1 and ""
    // outside it).
    int ResultTypeID() const { return m_nResultType; }
    QString ResultTypeName() const { return m_strResultType; }
    void SetResultType(const QString& name, int id);
    void DropResultType();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Selected: the frame filled in the colour, the type name and the shown
    // pins' names drawn again over it (the network's selection painter draws
    // after the box).
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    void CollectOnlineVar(CLDPOU* pou) override;
    void CollectFBOnlineVar(CLDPOU* pou) override;
    void CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible) override;
    void CollectDirectVarInfo(CLDPOU* pou) override;

    QRectF GetFrameRect() const { return m_rectFrame; }
    QRectF GetTypeNameRect() const { return m_rectTypeName; }
    QRectF GetInstanceCommentRect() const { return m_rectInstComment; }
    QRectF GetInstanceKKSRect() const { return m_rectInstKKS; }

    bool m_bPointerArith = false;
    qint32 m_nPointerOperand = -1;

private:
    void CalcBodySize(CLDPOU* pou);
    void CalcPinExtents(CLDPOU* pou);
    void collectPins(CLDPOU* pou, bool fbBody);
    // A pin name's colour: black, the forced colour for a forced member of
    // a monitored instance.
    QColor PinNameColour(const QString& pinName, CLDPOU* pou);

    QRectF m_rectInstComment;
    QRectF m_rectTypeName;
    QRectF m_rectFrame;
    QRectF m_rectInstKKS;
    QList<CLDInPin*> m_inPins;
    QList<CLDOutPin*> m_outPins;
    QRectF m_rectLeftDrop;
    QRectF m_rectRightDrop;
    quint8 m_nDropSide = 255;
    qint32 m_nBoxType = LDBoxFB;
    QString m_strInstance;
    QString m_strInstComment;
    CBaseDB* m_pInstanceVar = nullptr;
    QString m_strInstKKS;
    qint32 m_nTextWidth = 0;
    int m_nResultType = -1;
    QString m_strResultType;
    // Filled by GenerateXCGTree for the output pins of a function's own
    // outputs; the symbols belong to the code generator's arena.
    QMap<const CLDOutPin*, tagXcgSymbol*> m_outputScratch;
};

// Kind 4: an assignment element. Mode 2 assigns the value of its input pin
// (an operand or the element linked into it) to its output pins; mode 1
// stands for one box (the linked element) nested into another's input.
class CLDBracket : public CLDElement {
    Q_OBJECT
public:
    CLDBracket();
    ~CLDBracket() override;

    quint8 GetMode() const { return m_nMode; }
    int GetLinkedID() const { return m_nLinkedID; }
    // Mode 1 standing for the box: the input pin is freed.
    void SetForwarding(int boxID);
    CLDInPin* GetInPin() const { return m_pInPin; }
    CLDOutPin* GetJunctionPin() const { return m_pJunction; }
    const QList<CLDOutPin*>& OutPins() const { return m_outPins; }
    CLDOutPin* GetOutPin(int index) const
    {
        return index >= 0 && index < m_outPins.size() ? m_outPins.at(index) : nullptr;
    }
    CLDOutPin* AppendOutPin(const QString& text = QStringLiteral("???"));
    // Inserts a further output pin at index (appends when out of range).
    CLDOutPin* InsertOutPin(int index, const QString& text = QStringLiteral("???"));
    // Frees the further output pin at that position.
    bool RemoveOutPin(int index);
    // Mode 1: the box it stands for (null when the POU lacks it).
    CLDBox* LinkedBox(CLDPOU* pou) const;
    bool CalcSize(CLDPOU* pou) override;
    bool CalcPosition(int x, int y, CLDPOU* pou) override;
    bool HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou) override;
    void ReplaceMatch(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool FindNext(tagSearchAndReplace* state, CLDPOU* pou) override;
    bool LocateTextRange(CElementPosition* position, CLDView* view) override;
    void FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou) override;
    bool TestText(tagSearchAndReplace* state, CLDPOU* pou) override;

    void save(QDataStream& s) const override;
    void load(QDataStream& s) override;
    bool WriteXML(QFile* file, CLDPOU* pou, const QString& indent) override;
    void UpdateRelation(CLDPOU* pou) override;
    void ReleaseSubObjects(CLDPOU* pou) override;
    bool CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    bool ResolveType(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou) override;
    void CreateVarInfo(CLDPOU* pou) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Mode 1 highlights the box it stands for; mode 2 has no symbol of its
    // own (its parts are highlighted by the selection painter).
    bool PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour) override;
    QRectF boundingRect() const override;
    void CollectOnlineVar(CLDPOU* pou) override;
    void CollectFBOnlineVar(CLDPOU* pou) override;
    void CollectDirectVarInfo(CLDPOU* pou) override;
    // chain receives the element's statements, result the assigned value.
    void GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& logic, CLDPOU* pou) override;
    void WriteCopy(QDataStream& s, CLDPOU* pou) override;
    void ReadCopy(QDataStream& s, CLDPOU* pou) override;
    bool CopyFrom(const CLDElement* other) override;
    LDSelectType GetSelectType(CLDPOU* pou) override;

private:
    quint8 m_nMode = 2;
    int m_nLinkedID = -1;
    CLDInPin* m_pInPin = nullptr;
    CLDOutPin* m_pJunction = nullptr;
    QList<CLDOutPin*> m_outPins;
};
