/*
 * Implements the assignment of a rung: an optional input side on the left feeds one or more
 * outputs stacked on the right behind a mark. CalcSize measures both sides, and CalcPosition must
 * stack the outputs with the same gaps. Code generation turns the input into one power expression
 * and adds a statement to the POU for each output, in child order. SizeBranchRow and
 * PlaceBranchRow are a second pair of layout methods, which set the children side by side in a
 * single row up to a given right edge.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDRung.h"
#include "LDTree.h"
#include "LDXml.h"

#include <QPainter>

using ldrung::isInputSide;
using ldrung::isOutput;

// Starts from an if node without a condition and lets the output complete it with the power it is
// given. If the output clears the statement, a code gap is noted and nothing is added to the POU.
void ldrung::emitOutput(CLDElement* output, tagXcgTreeNode* power, QString& logic, CLDPOU* pou)
{
    tagXcgTreeNode* statement = ldtree::ifNode(nullptr);
    tagXcgTreeNode* p = power;
    output->GenerateXCGTree(&statement, &p, logic, pou);
    if (!statement) {
        pou->NoteCodeGap();
        return;
    }
    pou->AddPreBodyStatement(statement);
    auto* coil = qobject_cast<CLDOutput*>(output);
    // An immediate coil needs a second statement. It is added after the coil's own, so it stands
    // behind the assignment in the program; if the call cannot be built, the assignment remains
    // and the gap is noted.
    if (coil && coil->IsImmediate()) {
        if (tagXcgTreeNode* call = coil->BuildOutputBitCall(pou))
            pou->AddPreBodyStatement(call);
        else
            pou->NoteCodeGap();
    }
}

CLDAssign::CLDAssign()
{
    m_nType = LDAssign;
}

bool CLDAssign::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    return ldxml::structure(this, file, pou, indent, QStringLiteral("<element type=\"ldassign\">"), QStringLiteral("</element>"));
}

bool CLDAssign::PaintHighlight(QPainter* painter, CLDPOU*, const QColor& colour)
{
    FillRect(painter, m_rcMark, 0, colour);
    DrawFrameRect(painter, m_rcMark, 0, QColor(255, 255, 255));
    return true;
}

bool CLDAssign::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    m_rcMark = QRectF(0, 0, 5 * u, u);
    // An empty rung still gets a size of 30 by 5 units, so that it has a line to show and an area
    // to drop on.
    if (m_children.isEmpty()) {
        m_rect = QRectF(0, 0, 30 * u, 5 * u);
        m_nAbove = 3 * u;
        m_nBelow = 2 * u;
        return true;
    }
    int leftAbove = 0, leftBelow = 0, rightAbove = 0, rightBelow = 0;
    double leftWidth = 0, rightWidth = 0;
    bool result = true;
    bool firstRight = true;
    forEachChild(pou, [&](CLDElement* c) {
        if (isInputSide(c->GetKind())) {
            result = c->CalcSize(pou);
            leftAbove += c->GetAbove();
            leftBelow += c->GetBelow();
            leftWidth = c->GetRect().width();
        } else if (firstRight) {
            // The first output lies on the power line of the rung, so its extents above and below
            // count separately. Its width starts the width of the output column.
            result = c->CalcSize(pou);
            rightAbove = c->GetAbove();
            rightBelow = c->GetBelow();
            rightWidth = c->GetRect().width();
            firstRight = false;
        } else {
            // Later outputs hang below the first and add half a unit of gap and their full height.
            // With u = 10 and two outputs of 30 above and 20 below, the part below is 20 + 5 + 50
            // = 75 and the rung is 105 high.
            rightBelow += int(u * 0.5);
            result = c->CalcSize(pou);
            rightBelow = int(rightBelow + c->GetRect().height());
            rightWidth = qMax(int(c->GetRect().width()), int(rightWidth));
        }
    });
    // The minimum of 30 units, and of 3 above and 2 below the line, is the size of the empty rung,
    // so a rung does not shrink when it gets its first small element.
    const int width = qMax(int(m_rcMark.width() + rightWidth + leftWidth), 30 * u);
    m_nAbove = qMax(qMax(leftAbove, rightAbove), 3 * u);
    m_nBelow = qMax(qMax(leftBelow, rightBelow), 2 * u);
    m_rect = QRectF(0, 0, width, m_nAbove + m_nBelow);
    return result;
}

bool CLDAssign::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int line = y + m_nAbove;
    const int right = x + int(m_rect.width());
    if (m_children.isEmpty()) {
        AddLine(1, -1, x, line, right, line);
        MoveRectTo(right - int(m_rcMark.width()), line - int(m_rcMark.height() * 0.5), m_rcMark);
        return true;
    }
    QList<CLDElement*> outputs;
    CLDElement* input = nullptr;
    // Just the first child can be the input. A child of an input kind that comes later is placed
    // in the output column with the others.
    forEachChild(pou, [&](CLDElement* c) {
        if (!input && outputs.isEmpty() && isInputSide(c->GetKind()))
            input = c;
        else
            outputs << c;
    });
    int W = 0;
    for (CLDElement* c : qAsConst(outputs))
        W = qMax(W, int(c->GetRect().width()));
    // The output column is as wide as its widest member and ends at the right edge of the rung;
    // the mark stands directly before it.
    MoveRectTo(right - int(W + m_rcMark.width()), line - int(m_rcMark.height() * 0.5), m_rcMark);
    if (input) {
        input->CalcPosition(x, line - input->GetAbove(), pou);
        const int xs = int(x + input->GetRect().width());
        AddLine(1, -2, xs, line, right - W, line);
    } else {
        AddLine(1, -1, x, line, right - W, line);
    }
    const int ox = int(m_rcMark.left() + m_rcMark.width());
    const int oy = int(m_rcMark.top() + m_rcMark.height()) - int(m_rcMark.height()) / 2;
    int top = 0;
    int lastLine = oy;
    bool first = true;
    for (CLDElement* c : qAsConst(outputs)) {
        // The first output is raised so that its own power line meets the rung's. The following
        // ones continue from its bottom edge with the half unit that CalcSize counted.
        if (first)
            top = oy - c->GetAbove();
        first = false;
        c->CalcPosition(ox, top, pou);
        const int power = top + c->GetAbove();
        // A coil narrower than the column gets a line from its right side to the edge, so that all
        // coils reach the same right border.
        if (c->GetKind() == LDOutput)
            AddLine(1, -2, ox + int(c->GetRect().width()), power, ox + W, power);
        lastLine = power;
        top = int(int(u * 0.5) + c->GetRect().height() + top);
    }
    // The upright line joins the power lines of the first and last output. With a single output
    // both ends coincide.
    AddLine(1, -2, ox, oy, ox, lastLine);
    return true;
}

void CLDAssign::GenerateXCGTree(tagXcgTreeNode** power, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    // The incoming node is kept because *power is cleared below, and it is handed back if the rung
    // has no input expression. The rung's own logic starts from true and does not use the incoming
    // node.
    tagXcgTreeNode* saved = *power;
    logic = QStringLiteral("true");
    m_strInLogic = m_strOutLogic = logic;
    *result = nullptr;
    *power = nullptr;
    QString branchLogic = QStringLiteral("true");
    tagXcgTreeNode* base = nullptr;
    int outputs = 0;
    int index = 0;
    forEachChild(pou, [&](CLDElement* c) {
        const int k = c->GetKind();
        if (k == LDBracket) {
            // An assignment element makes statements of its own: as the
            // input side they run before the rung's outputs and its value is
            // the power; as an output they run while the rung is powered.
            tagXcgTreeNode* statements = nullptr;
            tagXcgTreeNode* value = nullptr;
            c->GenerateXCGTree(&statements, &value, logic, pou);
            if (index++ == 0) {
                pou->AddPreBodyStatement(statements);
                base = value;
                return;
            }
            // The output is counted before the test here, so the first one has the number 1; the
            // other outputs below compare with 0 and count afterwards.
            ++outputs;
            // Without a power expression there is nothing to guard, so the statements run
            // unconditionally.
            if (!base) {
                pou->AddPreBodyStatement(statements);
                return;
            }
            // A tree node hangs under one parent. The first output therefore takes the power
            // expression itself, and later ones take a copy.
            tagXcgTreeNode* guard = ldtree::ifNode(outputs == 1 ? base : ldtree::copy(base));
            ldtree::addToIf(guard, statements);
            pou->AddPreBodyStatement(guard);
            return;
        }
        if (index++ == 0 && isInputSide(k)) {
            // The input side is fed from a constant true, standing for the left rail, and what it
            // returns becomes the power of the outputs.
            tagXcgTreeNode* start = ldtree::boolConst(true);
            c->GenerateXCGTree(&start, &base, logic, pou);
            if (!base)
                pou->NoteCodeGap();
            m_strOutLogic = c->GetOutLogic();
            return;
        }
        if (!isOutput(k) && k != LDBranches)
            return;
        // Every output has its statement, in child order, on its own copy
        // of the power expression.
        tagXcgTreeNode* p = base ? (outputs == 0 ? base : ldtree::copy(base)) : ldtree::boolConst(true);
        ++outputs;
        if (isOutput(k)) {
            ldrung::emitOutput(c, p, logic, pou);
        } else if (!base) {
            tagXcgTreeNode* r = nullptr;
            c->GenerateXCGTree(&p, &r, logic, pou);
        } else {
            // The text starts from true, so a logic of A reaches the branches as "true&&A". It is
            // kept across the loop and grows with each further branch child.
            branchLogic += QStringLiteral("&&") + logic;
            logic = branchLogic;
            tagXcgTreeNode* r = p;
            c->GenerateXCGTree(&p, &r, logic, pou);
        }
    });
    *result = base;
    *power = base ? base : saved;
}

void CLDAssign::SetDropState(int state)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropState(state); });
}

void CLDAssign::CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->CalcDropState(dragged, outputSeen, inputSeen); });
}

void CLDAssign::SetDropSideRecursive(int side)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropSideRecursive(side); });
}

// The first child decides the power unless it is an output, and then the value stays fixed.
// Outputs lie in parallel: they all receive the same power, and what one of them returns does not
// reach the next.
void CLDAssign::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible)
{
    m_bPowerIn = powerIn;
    bool p = powerIn;
    bool first = true;
    forEachChild(pou, [&](CLDElement* c) {
        bool out = false;
        c->CalcOnlineState(p, out, pou, visible);
        if (first && !isOutput(c->GetKind()))
            p = out;
        first = false;
    });
    powerOut = p;
    m_bPowerOut = p;
}

void CLDAssign::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_pPOU)
        DrawLines(painter, IsPOUOnline(m_pPOU), m_bPowerIn, m_bPowerOut);
}

// Measures the children side by side on one line, unlike CalcSize, which stacks the outputs. It
// must run before PlaceBranchRow, which relies on the extents set here.
bool CLDAssign::SizeBranchRow(CLDPOU* pou)
{
    prepareGeometryChange();
    m_nAbove = m_nBelow = 0;
    m_rect = QRectF();
    const int u = pou->LDLayoutUnit();
    double width = 0;
    bool first = true;
    for (int id : m_children) {
        CLDElement* c = pou->GetElement(id);
        if (!c)
            continue;
        // A child that cannot be measured leaves the rectangle empty, because it is assigned only
        // after the loop.
        if (!c->CalcSize(pou))
            return false;
        m_nAbove = qMax(m_nAbove, c->GetAbove());
        m_nBelow = qMax(m_nBelow, c->GetBelow());
        width = int(width) + int(c->GetRect().width());
        // One unit of line follows a leading input. With u = 10 and children of 50 and 40 the row
        // is 50 + 10 + 40 = 100 wide.
        if (first && isInputSide(c->GetKind()))
            width += u;
        first = false;
    }
    m_rect = QRectF(0, 0, width, m_nAbove + m_nBelow);
    return true;
}

// The right edge comes from the caller, which lets rows of different length end at the same
// border.
void CLDAssign::PlaceBranchRow(int x, int y, CLDPOU* pou, int right)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int line = y + m_nAbove;
    int cx = x;
    bool outputSeen = false;
    bool first = true;
    forEachChild(pou, [&](CLDElement* c) {
        const int k = c->GetKind();
        if (isOutput(k)) {
            // Outputs are aligned to the right edge, and a line bridges the space between the
            // preceding child and the output.
            const int ox = int(right - c->GetRect().width());
            c->CalcPosition(ox, line - c->GetAbove(), pou);
            AddLine(1, -2, cx, line, ox, line);
            outputSeen = true;
        } else {
            c->CalcPosition(cx, line - c->GetAbove(), pou);
            outputSeen = outputSeen || k == LDBranches;
        }
        cx = int(cx + c->GetRect().width());
        if (first && isInputSide(k)) {
            AddLine(1, -1, cx, line, cx + u, line);
            cx += u;
        }
        first = false;
    });
    // A row that ends without an output or further branches is still connected: its power line is
    // drawn on to the right edge. The bottom minus the part below gives the same height as the
    // line used above.
    if (!outputSeen) {
        const int d = int(m_rect.top() + m_rect.height()) - m_nBelow;
        AddLine(1, -2, cx, d, right, d);
    }
    // The measured width is replaced by the full span, so that the row's rectangle also covers the
    // lines drawn up to the edge.
    m_rect.setWidth(right - x);
}
