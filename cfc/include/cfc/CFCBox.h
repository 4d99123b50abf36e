#pragma once
// The box of a CFC chart: a call of a program, function block or function,
// or an operator. Input pin 0 is EN, output pin 0 is ENO, then the pins of
// the type's interface. The box owns its pins; its output pins own the
// lines that leave them.

#include <cfc/CFCElement.h>

#include <QFont>
#include <QGraphicsRectItem>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>

class CBaseDB;
class CPOUInfo;
class CLocalVarContainer;
class PinNode;

// The small value box beside an output pin while online: the current value
// of the variable behind the pin (an operator's result, an instance's
// output). It lies above the chart; the box owns it.
class CCFCOnLineTempVar : public QGraphicsRectItem {
public:
    CCFCOnLineTempVar(const QRectF& rect, const QString& text, const QFont& font);
    QString GetText() const { return m_strText; }
    void SetText(const QString& text);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QString m_strText;
    QFont m_font;
};

class CCFCBox : public CCFCElement {
    Q_OBJECT
public:
    enum Kind { Program = 0, FunctionBlock = 1, Function = 2, Operator = 3, Unknown = 4 };

    CCFCBox();
    ~CCFCBox() override;

    // --- element operations ---
    QString GetDisplayName() const override;
    bool HitsBodyOrPin(qreal x, qreal y) const override;
    void SetListIndex(int index) override { m_nListIndex = index; }
    int GetListIndex() const override { return m_nListIndex; }
    void UnselectLines() override;
    CCFCPin* FindSnapPin(CCFCPin* pin) override;
    void ForgetLines() override;
    void CollectLines(QList<CCFCLine*>& lines) const override;
    void DeleteLinesLeavingList(CCFCPOU* pou, const QList<CCFCElement*>* list) override;
    void StampIDInLines() override;
    void StampIDInPins() override;
    void CollectFeedingInputs(CCFCPOU* pou, QList<CCFCElement*>* list) override;
    void CollectSiblingTargets(CCFCPOU* pou, QList<CCFCElement*>* list) override;
    void CollectDownstream(CCFCPOU* pou, QList<CCFCElement*>* list) override;
    void AttachLinesToNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list) override;
    void DetachLinesFromNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list) override;
    CCFCOutputPin* GetOutputPin(int index) const override;
    CCFCInputPin* GetInputPin(int index) const override;
    void RenumberPins() override;
    bool SelectByClick(qreal x, qreal y, CCFCPOU* pou) override;
    void LayoutOffLine(CCFCPOU* pou) override;
    void LayoutOnLine(CCFCPOU* pou) override { LayoutOffLine(pou); }
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou) override;
    void Save(QDataStream& s) const override;
    bool Load(QDataStream& s) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // --- fields ---
    int GetBoxKind() const { return m_nBoxKind; }
    void SetBoxKind(int kind) { m_nBoxKind = kind; }
    QString GetInstanceName() const { return m_strInstanceName; }
    void SetInstanceName(const QString& name) { m_strInstanceName = name; }
    QRectF GetInstanceNameRect() const { return m_rcInstanceName; }
    bool IsShowENO() const { return m_bShowENO; }
    void SetShowENO(bool show) { m_bShowENO = show; }
    bool IsSquare() const { return m_bSquare; }
    QRectF GetSquareRect() const { return m_rcSquare; }
    CBaseDB* GetBoxVar() const { return m_pBoxVar; }
    void SetBoxVar(CBaseDB* var) { m_pBoxVar = var; }
    CBaseDB* GetEnEnoVar() const { return m_pEnEnoVar; }
    void SetEnEnoVar(CBaseDB* var) { m_pEnEnoVar = var; }
    bool GetTempVarChangedFlag() const { return m_bTempVarChanged; }
    void SetTempVarChangedFlag(bool changed) { m_bTempVarChanged = changed; }
    int GetInputPinCount() const { return m_inputPins.size(); }
    int GetOutputPinCount() const { return m_outputPins.size(); }
    const QList<CCFCInputPin*>& InputPins() const { return m_inputPins; }
    const QList<CCFCOutputPin*>& OutputPins() const { return m_outputPins; }
    int GetPinNameColumnWidth() const { return m_nPinNameWidth; }

    // --- pins ---
    // EN, ENO and the pins of the type; a new id unless keepID.
    void CreatePins(CCFCPOU* pou, bool keepID);
    // Rebuilds the pins from the current interface of the type, keeping
    // lines, negation and visibility by pin name.
    void UpdateBoxPins(CCFCPOU* pou);
    // A function box's result pin (output 1) takes the function's new name;
    // a box without one gets it appended.
    void RenameResultPin(const QString& name);
    bool CanAddInput() const;
    bool CanDeleteInputPin() const;
    void InsertInputPin(CCFCInputPin* pin);
    void RemoveInputPin(CCFCInputPin* pin);
    void ApplyPinVisibility(QList<PinNode*>& inputs, QList<PinNode*>& outputs) const;
    CCFCInputPin* GetInputPinByName(const QString& name) const;
    CCFCOutputPin* GetOutputPinByName(const QString& name) const;
    int GetInputPinIndex(const CCFCPin* pin) const;
    int GetOutputPinPosition(const CCFCPin* pin) const;

    // --- pin variables ---
    void RecognizeInstanceText(CCFCPOU* pou);
    CBaseDB* GetVarOfOutputPin(int n);
    CBaseDB* GetOnlineVarOfOutputPin(CCFCPin* pin, CCFCPOU* pou);
    CBaseDB* GetOnlineVarOfInputPin(CCFCPin* pin, CCFCPOU* pou);
    // "VP_<POU>_EN_<id>" and "VP_<POU>_<id>", the POU name with '.' as '_',
    // upper case: the names of the box's temporaries.
    static QString EnEnoTempName(const QString& pouName, int id);
    static QString ResultTempName(const QString& pouName, int id);
    QString GetFunctionReturnType() const;
    // For a MOVE box: false when the constant reaching its input pin 1,
    // directly or through a chain of MOVE boxes, does not fit the type (a
    // typed constant by the part after its first ':'); `constant` gets the
    // constant's text. Any other box: true. `limit` is not used.
    bool IsMoveSourceConstInRange(CCFCPOU* pou, int typeId, QString& constant, double limit = 0) const;
    // The output pin that feeds the input pin: an input element's one
    // output, a box's output at the line's index; null otherwise.
    CCFCOutputPin* GetLinkedSourcePin(CCFCInputPin* pin, CCFCPOU* pou) const;
    void SplitConversionTypes(QString& source, QString& target) const;

    // --- online ---
    // The variables behind the output pins (compound ones excepted) are
    // registered with the POU for monitoring.
    void CollectVisiblePODVars(CCFCPOU* pou);
    // One value item per visible output pin with an online variable, put
    // into the POU's scene; Remove takes them out and frees them.
    void AddOnLineTempVarItems(CCFCPOU* pou);
    void RemoveOnLineTempVarItems(CCFCPOU* pou);
    // Places the items on their pins and fills in the current values.
    void RefreshOnLineTempVarItems(CCFCPOU* pou);
    // The value item of the output pin of that name; null without one.
    CCFCOnLineTempVar* OnLineTempVarItem(const QString& pinName) const { return m_onlineItems.value(pinName); }

    // --- check ---
    // The called type exists and fits, an instance box names a writable
    // instance of its type (2513, 2520 end the check), an operator belongs
    // to a group, EN takes a truth value, the first result is used.
    bool CheckElement(CCFCPOU* pou) override;
    bool MatchesTypeInterface(const CPOUInfo& info) const;
    // The operator's group check (the checks below; an operator of no
    // group: 2506) and the negated pins.
    void CheckOperatorInputs(CCFCPOU* pou);
    // A conversion the target lacks (2507), the input against the source type.
    void CheckConversionInput(CCFCPOU* pou);
    void CheckMoveInput(CCFCPOU* pou);
    void CheckSizeofInput(CCFCPOU* pou);
    // Arithmetic with TIME products, pointer arithmetic and the zero
    // divisor 2508.
    void CheckArithmeticInputs(CCFCPOU* pou);
    void CheckLogicInputs(CCFCPOU* pou);
    void CheckBitShiftInputs(CCFCPOU* pou);
    // Every operand against the widest value fed in (FindMaxPriorityPinType).
    void CheckComparisonInputs(CCFCPOU* pou);
    // The selector of SEL and MUX; 2510 for a value that cannot be selected.
    void CheckSelectionInputs(CCFCPOU* pou);
    void CheckBasicMathInputs(CCFCPOU* pou);
    void CheckValInput(CCFCPOU* pou);
    // The inputs of an instance box against the instance's members; the
    // inputs and in-outs of a function box against its parameters (an
    // in-out takes writable data only).
    void CheckFunctionBlockCall(CCFCPOU* pou, CBaseDB* instance);
    void CheckFunctionParameters(CCFCPOU* pou, const CPOUInfo& info);
    // An input element holding zero (or an enumeration value 0) feeds the pin.
    bool IsZeroConstantInput(CCFCInputPin* pin, CCFCPOU* pou) const;
    // A finding of this box (side 0 the box, 1 an input pin, 2 an output pin).
    void ReportAt(CCFCPOU* pou, int index, const QString& content, qint8 side = 0, int pinIndex = 0,
                  bool warning = false);

    // --- code ---
    // EN stored in the EN/ENO variable (TRUE when EN is open), then the
    // call, run only while that variable is TRUE when EN is linked; the
    // call alone with EN and ENO hidden. Null when any part is missing.
    tagXcgTreeNode* GenerateXcgNode(CCFCPOU* pou) override;
    tagXcgTreeNode* GetPrgCallTreeNode(CCFCPOU* pou);
    // The linked visible inputs assigned to the instance, then the call
    // with the instance's address.
    tagXcgTreeNode* GetFBCallTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetFBInputAsgnTreeNode(CCFCPOU* pou, CCFCInputPin* pin);
    // The assignments of the visible linked inputs in pin order, chained.
    tagXcgTreeNode* GetFBInputsAsgnTreeNode(CCFCPOU* pou);
    // The address of the instance the box calls.
    tagXcgTreeNode* GetFBInstancePointer(CCFCPOU* pou);
    // The result variable := the call (a STRING through the local buffer).
    tagXcgTreeNode* GetFunCallTreeNode(CCFCPOU* pou);
    // Inputs by value (blocks by address), in-outs by address, then each
    // output by the address of a scratch variable whose declarations go to
    // `declarations`, then a STRING result's buffer.
    tagXcgTreeNode* GetFunParameterTreeNode(CCFCPOU* pou, tagXcgTreeNode** declarations = nullptr);
    // The operator box's statement, by group (the generators below); null
    // for anything else: the compile fails there.
    tagXcgTreeNode* GetOperatorBoxTreeNode(CCFCPOU* pou);
    // ADD, SUB and MUL (pointer arithmetic in bytes), DIV and MOD (guarded
    // against zero when the project asks: a zero divisor stores the left
    // operand plus the routine Divide_By_0's value).
    tagXcgTreeNode* GetArithmeticTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetAddSubMulTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetDivModTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetLogicTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetBitShiftTreeNode(CCFCPOU* pou);
    // In the wider operand type (DWORD in the basic-math type, WORD on
    // target 2 in DINT); STRINGs through the sign of sysStrCmp.
    tagXcgTreeNode* GetComparisonTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetBasicMathTreeNode(CCFCPOU* pou);
    // SEL: IF G THEN r := IN1 ELSE r := IN0. MAX, MIN: r := IN1, then
    // IF INk beats r THEN r := INk for each further input. LIMIT: nested
    // IF statements (MN above MX gives MX). MUX: IF K <= 0 THEN r := IN0
    // ELSIF K = 1 ... ELSIF K >= last THEN r := INlast.
    tagXcgTreeNode* GetSelectionTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetSelTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetMaxTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetMinTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetLimitTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetMuxTreeNode(CCFCPOU* pou);
    // MOVE (a block copied whole), SIZEOF (the size as a constant), ADR
    // (an address whatever the result's type), VAL (what the pointer
    // designates, copied whole).
    tagXcgTreeNode* GetMoveTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetSizeOfTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetAdrTreeNode(CCFCPOU* pou);
    tagXcgTreeNode* GetValTreeNode(CCFCPOU* pou);
    // How an ADD or SUB box uses POINTER operands.
    enum PointerArithmetic {
        PointerPlusNumbers = 0,  // ADD into a POINTER: one POINTER and integers
        PointerMinusNumber = 1,  // SUB: POINTER - integer
        PointerDistance = 2,     // SUB: POINTER - POINTER
        PointersAdded = 3,       // ADD into a POINTER of two or more POINTERs
        NumberMinusPointer = 4,  // SUB: integer - POINTER
        PointerWithOther = 5,    // a POINTER with an operand neither POINTER nor integer
        NoPointerArithmetic = 6
    };
    int GetPointerArithmeticKind(CCFCPOU* pou) const;
    // ADR takes a variable or an instance: not a POINTER, a constant, a
    // function's or operator's result or a BIT.
    void CheckAdrInput(CCFCPOU* pou);
    // What feeds an in-out parameter: exactly its type (arrays by their
    // shape, STRINGs by capacity, pointers by target), no BIT, no BIT array.
    void CheckInOutSource(CCFCPOU* pou, int pinIndex, CBaseDB* parameter, CCFCElement* source);
    // X_TO_Y and TRUNC into the result variable; to STRING the run-time
    // routine writes the result's buffer itself.
    tagXcgTreeNode* GetTypeConversionTreeNode(CCFCPOU* pou);
    // Bytes of what feeds input 1 (a STRING: its length); -1 when unknown.
    int SizeOfInput(CCFCPOU* pou);
    tagXcgTreeNode* GetBoxVarAsgnTreeNode(tagXcgTreeNode* target, int t, tagXcgTreeNode* value, CCFCPOU* pou);

    // --- line bookkeeping ---
    CCFCElement* GetLinkedSourceElement(CCFCInputPin* pin, CCFCPOU* pou) const;
    bool HasNoLinkedInput() const;
    bool HasNoLinkedOutput() const;
    void ResetPinLineShapes(CCFCPOU* pou);
    bool CheckLinesCrossRect(CCFCPOU* pou, const QRectF& r) const;
    void DetachLinksExcept(CCFCPOU* pou, CCFCElement* except);
    void AttachLinksExcept(CCFCPOU* pou, CCFCElement* except);
    void CollectInputLines(QList<CCFCLine*>& lines) const;
    void CollectBoundaryInputLines(CCFCPOU* pou, QList<CCFCLine*>& lines, const QList<CCFCElement*>* list) const;
    void CollectPastedLinks(QList<CCFCLine*>& lines, const QList<CCFCElement*>* list) const;
    void DetachSelfLoopLines(CCFCPOU* pou, QList<CCFCLine*>& lines);
    void DetachFirstInnerInputLine(CCFCPOU* pou, const QList<CCFCElement*>* list, QList<CCFCLine*>& lines);
    void DetachInputLines(CCFCPOU* pou, QList<CCFCLine*>& lines);
    void DetachOutputLines(CCFCPOU* pou, QList<CCFCLine*>& lines);
    void CollectSuccessors(CCFCPOU* pou, QList<CCFCElement*>* outputs, QList<CCFCElement*>* jumps,
                           QList<CCFCElement*>* boxes);
    bool IsUpstreamOf(CCFCPOU* pou, CCFCElement* element) const;

private:
    void DeletePins();
    // The result variable as a target (its value type in t); null without one.
    tagXcgTreeNode* ResultLeftValue(CCFCPOU* pou, int& t);
    // The value feeding input pin `pin`, read afresh.
    tagXcgTreeNode* Operand(CCFCPOU* pou, int pin);
    // The comparison type of MAX, MIN and LIMIT: LREAL for a DWORD or UDINT
    // result off target 2, DINT for a WORD or UINT result on it, else normal.
    int SelectionCompareType(int normal) const;
    tagXcgTreeNode* MaxMinTreeNode(CCFCPOU* pou, quint8 compare);
    tagXcgTreeNode* BlockCopyInto(CCFCPOU* pou, tagXcgTreeNode* target, tagXcgTreeNode* from);
    // Instance row, alias and comment rows, body, header and type name;
    // online a forced instance takes the forced colour.
    void DrawFrame(QPainter* painter, CCFCPOU* pou, bool online);
    // The instance as the controller sees it: the box variable in a
    // program, the monitored instance's member in a function block; null
    // elsewhere.
    CBaseDB* MonitoredInstance(CCFCPOU* pou);
    // The type at an operand pin for the messages ("POINTER TO ...", ZO as
    // BOOL when asked); false after reporting a missing or invalid value.
    bool OperandType(CCFCPOU* pou, int pin, int& typeId, QString& typeName, bool zoAsBool);
    void ReportAssignability(CCFCPOU* pou, int pin, int fromId, const QString& fromName, int toId,
                             const QString& toName);
    // The type of the value at a linked pin as the messages name it (a ZO
    // as zoShownAs); false after reporting an invalid one.
    // Every linked negated input whose value cannot carry a negation.
    void CheckNegatedValues(CCFCPOU* pou);
    bool LinkedSourceType(CCFCPOU* pou, int pin, int& typeId, QString& typeName, const QString& zoShownAs);
    // A constant reaching the pin (directly or through MOVE boxes) fits the
    // parameter; false after reporting one that does not, from an input.
    bool ConstantFits(CCFCPOU* pou, CCFCInputPin* pin, CBaseDB* parameter, int pinIndex);
    // Lines whose far-end element id `outside` accepts leave (or rejoin)
    // the far-end pins; the box's own pins keep them.
    void DetachOutside(CCFCPOU* pou, const std::function<bool(int)>& outside);
    void AttachOutside(CCFCPOU* pou, const std::function<bool(int)>& outside);
    void AppendInterfacePins(CCFCPOU* pou, int pouType, CLocalVarContainer* vars);
    bool IsUpstreamOf(CCFCPOU* pou, CCFCElement* element, QSet<const CCFCBox*>& visited) const;
    // Program context 0, instance context 1, anything else -1.
    static int PinContext(CCFCPOU* pou);
    CBaseDB* OnlineVarOfPin(CCFCPin* pin, CCFCPOU* pou, const QString& special);

    QList<CCFCInputPin*> m_inputPins;
    QList<CCFCOutputPin*> m_outputPins;
    int m_nBoxKind = Unknown;
    QRectF m_rcInstanceName;
    QString m_strInstanceName = QStringLiteral("???");
    bool m_bShowENO = true;
    qint32 m_nReservedBox = 0;  // the pin-name column width as read
    bool m_bPinNameWidthRead = false;
    bool m_bSquare = false;
    QRectF m_rcSquare;
    CBaseDB* m_pBoxVar = nullptr;
    CBaseDB* m_pEnEnoVar = nullptr;
    bool m_bTempVarChanged = false;
    int m_nPinNameWidth = 0;
    int m_nListIndex = 0;
    QMap<QString, CCFCOnLineTempVar*> m_onlineItems;
};
