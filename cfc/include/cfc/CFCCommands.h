#pragma once
// The undoable changes of a CFC chart. Every edit builds one command, lets
// it perform the change (Redo) and hands it to the POU's undo list; undo and
// redo move it between the POU's two lists. A command owns what its change
// took out of the chart: an adding command owns its objects while undone
// (state 1), a removing command while performed (state -1); its destructor
// deletes exactly those, and deleting a command never changes the chart.
// Kinds are told apart by class name (QObject::inherits).

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QSet>
#include <QString>

class CCFCBox;
class CCFCElement;
class CCFCInputPin;
class CCFCLine;
class CCFCOutput;
class CCFCOutputPin;
class CCFCPin;
class CCFCPOU;
class CFCUpstreamIndex;

class CCFCCommand : public QObject {
    Q_OBJECT
public:
    ~CCFCCommand() override = default;
};

class CRedoUndoCmd : public CCFCCommand {
    Q_OBJECT
public:
    // -1 after it was performed (first time or redo), 1 after it was undone.
    virtual void SetCmdState(int state) { m_nState = state; }
    int GetCmdState() const { return m_nState; }
    virtual void ResetCmd() {}
    virtual bool Redo(CCFCPOU* pou) = 0;
    virtual bool Undo(CCFCPOU* pou) = 0;
    // The grid step went from `from` to `to` (a zoom): stored positions and
    // grid widths follow it. Commands that keep none ignore it.
    virtual void FollowGrid(int from, int to)
    {
        Q_UNUSED(from);
        Q_UNUSED(to);
    }

protected:
    int m_nState = 0;
};

// The order of the lines on output pins that a change takes lines off and
// gives back later: re-attaching appends, so the undo puts every recorded
// pin's lines back into their former order. Pins are named by (element id,
// pin position) and lines only compared, never followed, so a pin or line
// gone meanwhile costs nothing.
class CFCLineOrder {
public:
    void Clear() { m_pins.clear(); }
    // The output pin at the source of the line.
    void RecordSourceOf(CCFCPOU* pou, const CCFCLine* line);
    void Record(CCFCPOU* pou, int elementID, int pinIndex);
    void Restore(CCFCPOU* pou) const;

private:
    struct Entry {
        int id;
        int index;
        QList<const CCFCLine*> lines;
    };
    QList<Entry> m_pins;
};

// --- elements, lines and texts ---------------------------------------------------------

class CInsertElementCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CInsertElementCmd() override;
    void SetPOU(CCFCPOU* pou);
    void AddElement(CCFCElement* element);
    void SetSnapCount(int n) { m_nSnapCount = n; }
    int GetSnapCount() const { return m_nSnapCount; }
    const QList<CCFCElement*>& Elements() const { return m_elements; }
    void ResetCmd() override;
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    QList<CCFCElement*> m_elements;
    CCFCPOU* m_pPOU = nullptr;
    int m_nSnapCount = 0;
    int m_nGridWidth = 0;
};

class CMoveElementCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    CMoveElementCmd(int startX, int startY, int endX, int endY);
    void ClearElements() { m_elements.clear(); }
    void AddElement(CCFCElement* element) { m_elements.append(element); }
    void SetSnapCount(int n) { m_nSnapCount = n; }
    int GetSnapCount() const { return m_nSnapCount; }
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
    void FollowGrid(int from, int to) override
    {
        if (from <= 0)
            return;
        for (int* v : {&m_nStartX, &m_nStartY, &m_nEndX, &m_nEndY})
            *v = *v / from * to;
    }
    QPoint StartPoint() const { return QPoint(m_nStartX, m_nStartY); }
    QPoint EndPoint() const { return QPoint(m_nEndX, m_nEndY); }

private:
    int m_nStartX, m_nStartY, m_nEndX, m_nEndY;
    int m_nSnapCount = 0;
    QList<CCFCElement*> m_elements;
};

class CDeleteElementCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CDeleteElementCmd() override;
    void SetPOU(CCFCPOU* pou);
    void ClearLists();
    void AddElement(CCFCElement* element);
    void CollectBoundaryLines();
    const QList<CCFCLine*>& BoundaryLines() const { return m_boundaryLines; }
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
    void FollowGrid(int, int to) override { m_nGridWidth = to; }

private:
    QList<CCFCElement*> m_elements;
    QList<CCFCElement*> m_executed;
    QList<CCFCElement*> m_shifted;
    QList<int> m_shifts;
    QList<CCFCLine*> m_boundaryLines;
    CCFCPOU* m_pPOU = nullptr;
    int m_nGridWidth = 0;
    // Where each element stood in the drawing order, so that undo puts it
    // back there (its stacking number is part of the saved chart).
    QList<QPair<int, CCFCElement*>> m_listIndexes;
    CFCLineOrder m_lineOrder;
};

class CLinkLineCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    explicit CLinkLineCmd(CCFCLine* line);
    ~CLinkLineCmd() override;
    void SetReplacesLine(bool on) { m_bReplacesLine = on; }
    bool ReplacesLine() const { return m_bReplacesLine; }
    void SetSnapLink(bool on) { m_bSnapLink = on; }
    bool IsSnapLink() const { return m_bSnapLink; }
    CCFCLine* GetLine() const { return m_pLine; }
    void ReplaceLinePointer(CCFCLine* newLine, CCFCLine* oldLine);
    void ResetCmd() override;
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    CCFCLine* m_pLine = nullptr;
    bool m_bReplacesLine = false;
    bool m_bSnapLink = false;
};

class CDeleteLineCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CDeleteLineCmd() override;
    void Clear();
    void SetPin(CCFCPin* pin) { m_pPin = pin; }
    CCFCPin* GetPin() const { return m_pPin; }
    void AddLine(CCFCLine* line);
    const QList<CCFCLine*>& Lines() const { return m_lines; }
    void ReplaceLinePointer(CCFCLine* newLine, CCFCLine* oldLine);
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    CCFCPin* m_pPin = nullptr;
    QList<CCFCLine*> m_lines;
    CFCLineOrder m_lineOrder;
};

class CModifyTextCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    void Init(CCFCPOU* pou, const QString& newText, CCFCElement* element, bool instanceName);
    void ResetCmd() override;
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    void ExchangeCompanions();
    void Relayout(CCFCPOU* pou, bool redo);

    bool m_bCommentEdit = false;
    bool m_bAliasEdit = false;
    bool m_bInstanceEdit = false;
    QString m_strCompanionA;
    QString m_strCompanionB;
    QString m_strOld;
    QString m_strNew;
    CCFCElement* m_pElement = nullptr;
};

class CModifyBoxTypeCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CModifyBoxTypeCmd() override;
    void Init(const QString& newType, CCFCBox* box, CCFCPOU* pou);
    CCFCBox* NewBox() const { return m_pNewBox; }
    CCFCBox* OldBox() const { return m_pOldBox; }
    void ResetCmd() override;
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
    void FollowGrid(int, int to) override { m_nGridWidth = to; }
    void CopyInputLines(CCFCBox* oldBox, CCFCBox* newBox);
    void CopyOutputLines(CCFCBox* oldBox, CCFCBox* newBox);

private:
    QString m_strNewType;
    CCFCBox* m_pOldBox = nullptr;
    CCFCBox* m_pNewBox = nullptr;
    QList<CCFCLine*> m_oldInputLines;
    QList<CCFCLine*> m_newInputLines;
    bool m_bBuilt = false;
    int m_nGridWidth = 0;
    CFCLineOrder m_lineOrder;
};

class CPasteCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CPasteCmd() override;
    void Init(int xOffset, int yOffset, bool first, int pasteCount, const QList<CCFCElement*>& elements,
              CCFCPOU* pou);
    const QList<CCFCElement*>& PlacedElements() const { return m_placed; }
    void ResetCmd() override;
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
    void FollowGrid(int, int to) override { m_nGridWidth = to; }

private:
    void RelinkElements();
    void PlaceElements(CCFCPOU* pou, int pasteCount);
    // The elements placed are the ones to paste.
    void MarkPlaced();
    // Every element into the chart, selected (an executed one after the
    // first time raising the highest order); false when the chart refuses one.
    bool AddToPOU(CCFCPOU* pou);
    void RouteLines(CCFCPOU* pou);
    CCFCInputPin* FindInputPin(int id, int index) const;
    CCFCOutputPin* FindOutputPin(int id, int index) const;

    int m_nXOffset = -1;
    int m_nYOffset = -1;
    int m_nHighestOrder = 0;
    int m_nPasteCount = 0;
    bool m_bFirst = true;
    QList<CCFCElement*> m_toPaste;
    QList<CCFCElement*> m_placed;
    QList<CCFCLine*> m_lines;
    int m_nGridWidth = 0;
};

class CAlignElementCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    void Init(CCFCPOU* pou, char mode);
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
    void FollowGrid(int from, int to) override
    {
        const int own = m_nGridWidth > 0 ? m_nGridWidth : from;
        if (own <= 0)
            return;
        for (QPoint& p : m_positions)
            p = QPoint(p.x() / own * to, p.y() / own * to);
        m_nGridWidth = to;
    }
    const QList<QPoint>& Positions() const { return m_positions; }
    static bool CheckPosition(CCFCPOU* pou, CCFCElement* element);

private:
    void MoveOne(CCFCPOU* pou, CCFCElement* e, const QPoint& from, const QPoint& to);

    QList<QPoint> m_positions;
    int m_nGridWidth = 0;
    char m_nMode = 0;
    CCFCElement* m_pReference = nullptr;
    QList<CCFCElement*> m_elements;
};

// --- pins, outputs and the execution order ----------------------------------------------

class CSetPinNOTCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    void ResetCmd() override { m_pPin = nullptr; }
    void SetPin(CCFCPin* pin) { m_pPin = pin; }
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override { return Redo(pou); }

private:
    CCFCPin* m_pPin = nullptr;
};

class CShowHideENOCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CShowHideENOCmd() override;
    void ResetCmd() override;
    void AddENLine(CCFCLine* line);
    void AddENOLine(CCFCLine* line);
    void SetBox(CCFCBox* box) { m_pBox = box; }
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    void Show(bool show);
    CCFCBox* m_pBox = nullptr;
    QList<CCFCLine*> m_enoLines;
    QList<CCFCLine*> m_enLines;
    CFCLineOrder m_lineOrder;
};

// The names of a box's inputs after their number changed: "IN" for a single
// one, else IN0, IN1, ...; MUX's first is "K".
void NameBoxInputPins(CCFCBox* box);

class CAddInputPinCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CAddInputPinCmd() override;
    void ResetCmd() override;
    void SetBoxAndPin(CCFCBox* box, CCFCInputPin* pin);
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    CCFCBox* m_pBox = nullptr;
    CCFCInputPin* m_pPin = nullptr;
};

class CDeleteInputPinCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CDeleteInputPinCmd() override;
    void ResetCmd() override;
    void SetBoxAndPin(CCFCBox* box, CCFCPin* pin);
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    CCFCPin* m_pPin = nullptr;
    CCFCBox* m_pBox = nullptr;
};

class CSetOutputCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    void ResetCmd() override { m_pOutput = nullptr; }
    void SetOutput(CCFCOutput* output);
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    CCFCOutput* m_pOutput = nullptr;
    int m_nModeBefore = 0;
};

class CSetFBPinHideCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    ~CSetFBPinHideCmd() override;
    void ClearLists();
    void SetPins(const QList<CCFCPin*>& pins);
    const QList<CCFCLine*>& Lines() const { return m_lines; }
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

private:
    QList<CCFCLine*> m_lines;
    QList<CCFCPin*> m_pins;
    CFCLineOrder m_lineOrder;
};

// The four moves of one element in the execution order.
class COrderMoveCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    void ResetCmd() override
    {
        m_nOrderBefore = 0;
        m_pElement = nullptr;
    }
    void SetElement(CCFCElement* element);

protected:
    int m_nOrderBefore = 0;
    CCFCElement* m_pElement = nullptr;
};

class CGoAheadExeOrderCmd : public COrderMoveCmd {
    Q_OBJECT
public:
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
};

class CGoBehindExeOrderCmd : public COrderMoveCmd {
    Q_OBJECT
public:
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
};

class COneForwardOrderCmd : public COrderMoveCmd {
    Q_OBJECT
public:
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
};

class COneBackwardOrderCmd : public COrderMoveCmd {
    Q_OBJECT
public:
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;
};

// Renumbers the executed elements by the data flow of the lines: group by
// group from the top of the sheet, within a group every element after those
// that feed it. Afterwards the orders are dense (0 .. max order, each once).
class CSortByDataFlowCmd : public CRedoUndoCmd {
    Q_OBJECT
public:
    void ResetCmd() override;
    void RecordOrders(CCFCPOU* pou);
    bool Redo(CCFCPOU* pou) override;
    bool Undo(CCFCPOU* pou) override;

    static void CollectSuccessors(CCFCPOU* pou, CCFCElement* element, QList<CCFCElement*>* outputs,
                                  QList<CCFCElement*>* jumps, QList<CCFCElement*>* boxes);
    static int CountExecuted(const QList<CCFCElement*>& list);

private:
    CCFCElement* PickStartElement() const;
    void SortGroup(CCFCPOU* pou, QList<CCFCElement*> group);
    void CutSelfLoops(CCFCPOU* pou, const QList<CCFCElement*>& group, QList<CCFCLine*>& cut);
    void BreakCycles(CCFCPOU* pou, const QList<CCFCElement*>& group, QList<CCFCLine*>& cut);
    void PeelBoundary(CCFCPOU* pou, QList<CCFCElement*>& work, QList<CCFCLine*>& peeled);
    void OrderGroup(CCFCPOU* pou, QList<CCFCElement*>& group);
    int NumberList(int first, QList<CCFCElement*>& group, const QList<CCFCElement*>& list);
    CCFCElement* PickUpstreamBox(CCFCPOU* pou, const QList<CCFCElement*>& boxes) const;
    // The executed elements it took out.
    int RemoveGroup(const QList<CCFCElement*>& group);
    static void Reattach(CCFCPOU* pou, const QList<CCFCLine*>& lines);

    QMap<int, int> m_ordersBefore;
    QList<CCFCElement*> m_remaining;
    QList<CCFCElement*> m_group;
    int m_nLastAllowed = 0;
    int m_nNextFirst = 0;
    // The elements the numbering of the current group reached.
    QSet<CCFCElement*> m_numbered;
    CFCUpstreamIndex* m_pIndex = nullptr;
};
