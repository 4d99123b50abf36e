/*
 * Implements a series connection: its children stand side by side on one power line, and power
 * passes through them from left to right. CalcSize must run before CalcPosition, which reuses the
 * extents it measured. Code generation threads one power node through the children and builds a
 * chain of ANDs, which a box interrupts because its own node takes over. The online calculation
 * follows the same order with plain booleans. Drop states and highlights are handed down to the
 * children, while painting just places the drop area at the right end.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDTree.h"
#include "LDXml.h"

#include <QPainter>

CLDAnd::CLDAnd()
{
    m_nType = LDAnd;
}

bool CLDAnd::ContainsBox(CLDPOU* pou) const
{
    return ldtree::holdsBox<CLDOr>(this, pou);
}

bool CLDAnd::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    return ldxml::structure(this, file, pou, indent, QStringLiteral("<element type=\"ldand\">"), QStringLiteral("</element>"));
}

bool CLDAnd::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    forEachChild(pou, [&](CLDElement* c) { c->PaintHighlight(painter, pou, colour); });
    return true;
}

bool CLDAnd::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    m_nAbove = m_nBelow = 0;
    m_rect = QRectF();
    const int u = pou->LDLayoutUnit();
    bool result = true;
    double width = 0;
    for (int id : m_children) {
        CLDElement* c = pou->GetElement(id);
        if (!c)
            continue;
        result = c->CalcSize(pou);
        // The first child that cannot be measured ends the loop, and the failure is passed up with
        // the size summed so far.
        if (!result)
            break;
        // The largest extents above and below the power line are kept apart, because the children
        // are aligned on that line. Children of 30 above and 20 below and of 10 and 40 need 30 +
        // 40 = 70, though each is 50 high.
        m_nAbove = qMax(m_nAbove, c->GetAbove());
        m_nBelow = qMax(m_nBelow, c->GetBelow());
        // A box takes one extra unit, which CalcPosition must add as well. With u = 10, a contact
        // 50 wide and a box 80 wide make 140: the contact at 0, the box at 50, the next child at
        // 140.
        width += c->GetRect().width() + (c->GetKind() == LDBox ? u : 0);
    }
    m_rect = QRectF(0, 0, width, m_nAbove + m_nBelow);
    return result;
}

bool CLDAnd::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int line = y + m_nAbove;
    int cx = x;
    forEachChild(pou, [&](CLDElement* c) {
        c->CalcPosition(cx, line - c->GetAbove(), pou);
        if (c->GetKind() == LDBox)
            cx += u;
        cx = int(cx + c->GetRect().width());
    });
    return true;
}

bool CLDAnd::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    return IsPointInRect(x, y, m_rect) && CLDElement::HitTest(x, y, part, id, pinIndex, pou);
}

// On entry *power is the incoming node, and after each child it is the chain built so far, so the
// next child starts from there. Children return their condition as text in logic, which is
// gathered in acc.
void CLDAnd::GenerateXCGTree(tagXcgTreeNode** power, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    m_strInLogic = logic;
    tagXcgTreeNode* cur = *power;
    QString acc;
    bool boxSeen = false;
    bool parallelBoxSeen = false;
    tagXcgTreeNode* firstAnd = nullptr;
    tagXcgTreeNode* last = nullptr;
    bool first = true;
    forEachChild(pou, [&](CLDElement* c) {
        tagXcgTreeNode* childNode = nullptr;
        c->GenerateXCGTree(power, &childNode, logic, pou);
        if (acc.isEmpty()) {
            acc = logic;
        } else {
            // A parallel group that follows other terms is put in brackets, since && binds tighter
            // than || in the text.
            if (c->GetKind() == LDOr)
                logic = QLatin1Char('(') + logic + QLatin1Char(')');
            acc += QStringLiteral("&&") + logic;
        }
        auto* parallel = qobject_cast<CLDOr*>(c);
        if (c->GetKind() == LDBox || (parallel && parallel->ContainsBox(pou))) {
            // The box has already taken in the power before it, so its node and its text replace
            // the chain instead of being joined to it.
            cur = *power = last = childNode;
            acc = logic;
            boxSeen = true;
            parallelBoxSeen = parallelBoxSeen || parallel;
        } else {
            tagXcgTreeNode* node = ldtree::logicAnd(cur, childNode);
            if (!node)
                pou->NoteCodeGap();
            cur = *power = last = node;
            if (first)
                firstAnd = node;
        }
        first = false;
        logic = acc;
    });
    // Without a box the text still lacks the incoming condition. With true coming in and children
    // A and B this gives "true&& (A&&B)".
    if (!boxSeen)
        acc = m_strInLogic + QStringLiteral("&& (") + acc + QLatin1Char(')');
    m_strOutLogic = acc;
    // The incoming power drops out of a chain of two or more children: in
    // AND(AND(P, A), B) the inner node gives way to A.
    if (!parallelBoxSeen && firstAnd && firstAnd->parent) {
        tagXcgTreeNode* parent = firstAnd->parent;
        tagXcgTreeNode* operand = firstAnd->child[1];
        parent->child[0] = operand;
        if (operand)
            operand->parent = parent;
    }
    *result = last;
}

void CLDAnd::SetDropState(int state)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropState(state); });
    update(boundingRect());
}

void CLDAnd::CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->CalcDropState(dragged, outputSeen, inputSeen); });
}

void CLDAnd::SetDropSideRecursive(int side)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropSideRecursive(side); });
    SetDropSide(side);
}

// Each child's output is the next child's input, so one open contact cuts off everything to its
// right. A series without children passes no power on.
void CLDAnd::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible)
{
    m_bPowerIn = powerIn;
    bool p = powerIn;
    bool any = false;
    forEachChild(pou, [&](CLDElement* c) {
        bool out = false;
        c->CalcOnlineState(p, out, pou, visible);
        p = out;
        any = true;
    });
    powerOut = any ? p : false;
    m_bPowerOut = powerOut;
}

void CLDAnd::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou || !pou->CurrentElement() || pou->CurrentElement() == this || m_bDetached)
        return;
    const int u = pou->LDLayoutUnit();
    const int r = int(int(m_rect.left()) + m_rect.width());
    const int line = int(m_rect.top()) + m_nAbove;
    // The drop area is half a unit square at the right end, centred on the power line. With u = 10
    // it is 5 wide and starts 2 above the line.
    m_rcRightDrop = QRectF(r - u / 2, line - u / 4, u / 2, u / 2);
}
