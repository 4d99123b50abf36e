#pragma once
// The element kinds of a CFC chart beside the box: input (a value source
// with one output pin), output (an assignment target with one input pin),
// jump and return (conditional, one input pin), label and comment (text
// boxes without pins).

#include <cfc/CFCElement.h>

class CBaseDB;

// The line operations of the kinds with one input pin (output, jump,
// return): "the line" is the input pin's line, "the source" the element at
// its output end.
class CCFCSingleInputElement : public CCFCElement {
    Q_OBJECT
public:
    CCFCSingleInputElement();
    ~CCFCSingleInputElement() override;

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
    CCFCInputPin* GetInputPin(int index) const override { return m_pInputPin; }
    void RenumberPins() override;
    bool SelectByClick(qreal x, qreal y, CCFCPOU* pou) override;
    // The record, the list index and the input pin record.
    void Save(QDataStream& s) const override;
    bool Load(QDataStream& s) override;

    // Creates the input pin (visible), takes a new id, renumbers.
    void InitNew(CCFCPOU* pou);
    // The input pin record (an empty pin's when there is none); reading
    // makes a new pin.
    void SaveInputPin(QDataStream& s) const;
    bool LoadInputPin(QDataStream& s);

protected:
    // The element and output pin at the output end of the line.
    CCFCElement* SourceElement(CCFCPOU* pou) const;
    void CollectAlongSource(CCFCPOU* pou, QList<CCFCElement*>* list, bool downstream);

    CCFCInputPin* m_pInputPin = nullptr;
    int m_nListIndex = 0;
};

class CCFCInput : public CCFCElement {
    Q_OBJECT
public:
    CCFCInput();
    ~CCFCInput() override;

    void DrawOffViewNeighbours(QPainter* painter, CCFCPOU* pou) override;
    void SetListIndex(int index) override { m_nListIndex = index; }
    int GetListIndex() const override { return m_nListIndex; }
    void UnselectLines() override;
    bool CheckElement(CCFCPOU* pou) override;
    CCFCPin* FindSnapPin(CCFCPin* pin) override;
    void ForgetLines() override;
    void CollectLines(QList<CCFCLine*>& lines) const override;
    void DeleteLinesLeavingList(CCFCPOU* pou, const QList<CCFCElement*>* list) override;
    void StampIDInLines() override;
    void StampIDInPins() override;
    void CollectDownstream(CCFCPOU* pou, QList<CCFCElement*>* list) override;
    void AttachLinesToNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list) override;
    void DetachLinesFromNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list) override;
    CCFCOutputPin* GetOutputPin(int index) const override { return m_pOutputPin; }
    void RenumberPins() override;
    bool SelectByClick(qreal x, qreal y, CCFCPOU* pou) override;
    void LayoutOffLine(CCFCPOU* pou) override;
    void LayoutOnLine(CCFCPOU* pou) override;
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou) override;
    void Save(QDataStream& s) const override;
    bool Load(QDataStream& s) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void InitNew(CCFCPOU* pou);
    void RecognizeElementText(CCFCPOU* pou);
    CBaseDB* GetVar() const { return m_pVar; }
    // The variable to monitor (a direct address gets the station's record).
    CBaseDB* GetOnLineVar(CCFCPOU* pou);
    // Whether the value shown online is TRUE (the line decides for a ZO
    // constant).
    bool IsOnLineValueTrue(CCFCPOU* pou, CCFCLine* line);
    void CollectSuccessors(CCFCPOU* pou, QList<CCFCElement*>* outputs, QList<CCFCElement*>* jumps,
                           QList<CCFCElement*>* boxes);
    bool CheckLinesCrossRect(CCFCPOU* pou, const QRectF& r) const;

private:
    void Layout(CCFCPOU* pou, bool online);

    CCFCOutputPin* m_pOutputPin = nullptr;
    CBaseDB* m_pVar = nullptr;
    int m_nListIndex = -1;
};

class CCFCOutput : public CCFCSingleInputElement {
    Q_OBJECT
public:
    CCFCOutput();
    ~CCFCOutput() override;

    void DrawOffViewNeighbours(QPainter* painter, CCFCPOU* pou) override;
    // The assignment (set, reset) of the value at the input pin, skipped
    // while the target is forced and, fed by a data output of a box whose
    // EN is linked, done only under the box's EN/ENO variable.
    tagXcgTreeNode* GenerateXcgNode(CCFCPOU* pou) override;
    bool CheckElement(CCFCPOU* pou) override;
    void LayoutOffLine(CCFCPOU* pou) override;
    void LayoutOnLine(CCFCPOU* pou) override;
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou) override;
    void Save(QDataStream& s) const override;
    bool Load(QDataStream& s) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // 0 assignment, 1 set, 2 reset.
    void SetOutputMode(int mode) { m_nOutputMode = mode; }
    int GetOutputMode() const { return m_nOutputMode; }
    void RecognizeElementText(CCFCPOU* pou);
    CBaseDB* GetVar() const { return m_pVar; }
    // The variable to monitor (a direct address gets the station's record).
    CBaseDB* GetOnLineVar(CCFCPOU* pou);

private:
    void Layout(CCFCPOU* pou, bool online);
    // The "S" or "R" cell of a set or reset output, online as offline.
    void DrawModeMarker(QPainter* painter, CCFCPOU* pou);

    CBaseDB* m_pVar = nullptr;
    int m_nOutputMode = 0;
};

// Jump and return: a condition pin in front of a text box.
class CCFCJump : public CCFCSingleInputElement {
    Q_OBJECT
public:
    CCFCJump();
    ~CCFCJump() override;

    QString GetDisplayName() const override;
    // IF condition THEN (GOTO label | RETURN result).
    tagXcgTreeNode* GenerateXcgNode(CCFCPOU* pou) override;
    bool CheckElement(CCFCPOU* pou) override;
    void LayoutOffLine(CCFCPOU* pou) override;
    void LayoutOnLine(CCFCPOU* pou) override { LayoutOffLine(pou); }
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The condition check shared with the return.
    static void CheckCondition(CCFCSingleInputElement* element, CCFCInputPin* pin, CCFCPOU* pou);

private:
    // Pin, arrow head, body, text and order badge, offline or online.
    void Draw(QPainter* painter, CCFCPOU* pou, bool online);
};

class CCFCReturn : public CCFCSingleInputElement {
    Q_OBJECT
public:
    CCFCReturn();
    ~CCFCReturn() override;

    QString GetDisplayName() const override;
    // IF condition THEN (GOTO label | RETURN result).
    tagXcgTreeNode* GenerateXcgNode(CCFCPOU* pou) override;
    bool CheckElement(CCFCPOU* pou) override;
    void LayoutOffLine(CCFCPOU* pou) override;
    void LayoutOnLine(CCFCPOU* pou) override { LayoutOffLine(pou); }
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
    void DrawOnLine(QPainter* painter, CCFCPOU* pou) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// Label and comment: a text box without pins.
class CCFCTextBoxElement : public CCFCElement {
    Q_OBJECT
public:
    CCFCTextBoxElement();
    ~CCFCTextBoxElement() override;

    void SetListIndex(int index) override { m_nListIndex = index; }
    int GetListIndex() const override { return m_nListIndex; }
    bool SelectByClick(qreal x, qreal y, CCFCPOU* pou) override;
    void LayoutOffLine(CCFCPOU* pou) override;
    void LayoutOnLine(CCFCPOU* pou) override { LayoutOffLine(pou); }
    void DrawOnLine(QPainter* painter, CCFCPOU* pou) override { DrawOffLine(painter, pou); }
    void Save(QDataStream& s) const override;
    bool Load(QDataStream& s) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Takes a new id.
    void InitNew(CCFCPOU* pou);

protected:
    int m_nListIndex = 0;
};

class CCFCLabel : public CCFCTextBoxElement {
    Q_OBJECT
public:
    CCFCLabel();
    // The empty statement the jumps of its name go to.
    tagXcgTreeNode* GenerateXcgNode(CCFCPOU* pou) override;
    bool CheckElement(CCFCPOU* pou) override;
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
};

class CCFCComment : public CCFCTextBoxElement {
    Q_OBJECT
public:
    CCFCComment();
    bool CheckElement(CCFCPOU* pou) override { return true; }
    void DrawOffLine(QPainter* painter, CCFCPOU* pou) override;
};
