/*
 * Models the parallel node of a ladder network: its child branches are stacked from top to bottom
 * and their results are ORed. Layout runs in two passes, because CalcPosition places the branches
 * inside the rectangle and line offset that CalcSize has left in m_rect and m_nAbove. Painting
 * then draws the lines recorded by CalcPosition, coloured by the power flags that CalcOnlineState
 * stores. Code generation walks the same children, giving each a copy of the incoming power and
 * merging what they return.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDTree.h"
#include "LDXml.h"

#include <QPainter>

CLDOr::CLDOr()
{
    m_nType = LDOr;
    setAcceptDrops(true);
    setZValue(3);
}

bool CLDOr::ContainsBox(CLDPOU* pou) const
{
    return ldtree::holdsBox<CLDAnd>(this, pou);
}

bool CLDOr::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    return ldxml::structure(this, file, pou, indent, QStringLiteral("<element type=\"ldor\">"), QStringLiteral("</element>"));
}

bool CLDOr::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    forEachChild(pou, [&](CLDElement* c) { c->PaintHighlight(painter, pou, colour); });
    return true;
}

// Adds up the branch heights and takes the widest branch as the width. The node's own line is that
// of its first branch, so what lies under that line counts as below. With a first branch of 30
// above and 10 below and a second branch 60 high, m_nAbove is 30, m_nBelow is 10 + 60 = 70 and the
// height is 100.
bool CLDOr::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    m_nAbove = m_nBelow = 0;
    m_rect = QRectF();
    if (m_children.isEmpty())
        return true;
    bool result = true;
    bool first = true;
    bool box = false;
    double width = 0, height = 0;
    for (int id : m_children) {
        CLDElement* c = pou->GetElement(id);
        if (!c)
            continue;
        result = c->CalcSize(pou);
        // A failing branch ends the measuring; m_rect then covers just the branches before it, and
        // the caller gets false.
        if (!result)
            break;
        if (first) {
            m_nAbove = c->GetAbove();
            m_nBelow += c->GetBelow();
        } else {
            m_nBelow = int(m_nBelow + c->GetRect().height());
        }
        first = false;
        width = int(qMax(c->GetRect().width(), width));
        height = int(height) + int(c->GetRect().height());
        box = box || c->GetKind() == LDBox;
    }
    // One more layout unit of width is added when a direct child is a box; a box inside a series
    // branch does not count here.
    if (box)
        width += pou->LDLayoutUnit();
    m_rect = QRectF(0, 0, width, height);
    return result;
}

bool CLDOr::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    int cy = y;
    CLDElement* last = nullptr;
    forEachChild(pou, [&](CLDElement* c) {
        c->CalcPosition(x, cy, pou);
        const QRectF r = c->GetRect();
        const int right = int(r.left() + r.width());
        const int l = int(r.top() + r.height()) - c->GetBelow();
        // Extends the branch to the node's right edge at the height of its own line. In a node 100
        // wide at x = 10, a branch 60 wide ends at 70 and gets a wire from 70 to 110.
        AddLine(1, -1, right, l, right + int(m_rect.width() - r.width()), l);
        cy = int(cy + r.height());
        last = c;
    });
    // The two vertical bars need the final position of the last branch, so they are added after
    // the loop. They run from the line of the first branch to the line of the last one.
    if (last) {
        const int lastLine = last->GetAbove() + int(last->GetRect().top());
        const int lastLeft = int(last->GetRect().left());
        AddLine(1, -2, x, y + m_nAbove, lastLeft, lastLine);
        AddLine(1, -1, x + int(m_rect.width()), y + m_nAbove, lastLeft + int(m_rect.width()), lastLine);
    }
    return true;
}

bool CLDOr::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    return IsPointInRect(x, y, m_rect) && CLDElement::HitTest(x, y, part, id, pinIndex, pou);
}

// Takes the power expression in *power and leaves the combined one there. Plain branches are ORed
// and then ANDed with the incoming power, while the result of a branch holding a box is ORed on
// afterwards, outside that AND. For plain branches a and b and a box branch c, the outcome is
// (incoming && (a || b)) || c.
void CLDOr::GenerateXCGTree(tagXcgTreeNode** power, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    m_strInLogic = logic;
    tagXcgTreeNode* incoming = *power;
    const bool hasBox = ContainsBox(pou);
    QString text;
    tagXcgTreeNode* orNode = nullptr;
    QStringList boxTexts;
    QList<tagXcgTreeNode*> boxNodes;
    bool first = true;
    forEachChild(pou, [&](CLDElement* c) {
        // Every branch gets its own copy of the power expression.
        *power = ldtree::copy(incoming);
        // Each branch starts from the same incoming text, so what one branch writes into t does
        // not reach the next.
        QString t = m_strInLogic;
        tagXcgTreeNode* childNode = nullptr;
        c->GenerateXCGTree(power, &childNode, t, pou);
        auto* series = qobject_cast<CLDAnd*>(c);
        if (c->GetKind() == LDBox || (series && series->ContainsBox(pou))) {
            boxTexts << t;
            boxNodes << childNode;
        } else {
            if (!text.isEmpty())
                text += QStringLiteral("||");
            text += series ? QLatin1Char('(') + t + QLatin1Char(')') : t;
            if (first || !orNode)
                orNode = childNode;
            else
                orNode = ldtree::logicOr(orNode, childNode);
        }
        first = false;
    });
    QString s;
    for (const QString& b : qAsConst(boxTexts))
        s += QStringLiteral("||") + b;
    s = m_strInLogic + QStringLiteral("&&(") + text + QStringLiteral(") ") + s;
    if (!boxTexts.isEmpty())
        logic = s;
    m_strOutLogic = s;
    if (orNode) {
        *power = ldtree::logicAnd(incoming, orNode);
        *result = orNode;
    } else {
        *power = ldtree::boolConst(false);
    }
    // With a box inside, power and result end as the same node, so the caller must not treat them
    // as two separate trees.
    if (hasBox) {
        for (tagXcgTreeNode* n : qAsConst(boxNodes))
            *power = ldtree::logicOr(*power, n);
        *result = *power;
    }
}

// Passes the state on to the branches through m_pPOU; a node without children stays at 0 whatever
// state is asked for.
void CLDOr::SetDropState(int state)
{
    if (m_children.isEmpty()) {
        m_nDropState = 0;
        return;
    }
    m_nDropState = state;
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropState(state); });
    update(boundingRect());
}

void CLDOr::CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->CalcDropState(dragged, outputSeen, inputSeen); });
    // Which element may be dropped on a parallel node is decided with the
    // editor's insertion rules.
    m_nDropState = 4;
}

void CLDOr::SetDropSideRecursive(int side)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropSideRecursive(side); });
    SetDropSide(side);
}

void CLDOr::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible)
{
    m_bPowerIn = powerIn;
    bool any = false;
    forEachChild(pou, [&](CLDElement* c) {
        bool out = false;
        c->CalcOnlineState(powerIn, out, pou, visible);
        // The branch is evaluated before the OR, so a powered branch does not keep later ones from
        // refreshing their own state.
        any = any || out;
    });
    powerOut = any;
    m_bPowerOut = any;
}

QRectF CLDOr::boundingRect() const
{
    if (m_rect.width() > 0 && m_rect.height() > 0)
        return QRectF(m_rect.x() - 4, m_rect.y(), m_rect.width() + 8, m_rect.height() - 4);
    return m_rect;
}

void CLDOr::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    const int u = pou->LDLayoutUnit();
    // The drop squares sit on both ends of the first branch's line. Halving after the integer
    // division keeps the side even, so it centres exactly: a unit of 30 gives 2 * 7 = 14, with 7
    // on either side. A detached node keeps its former squares.
    if (!m_bDetached) {
        const int side = 2 * (u / 4);
        const int line = int(m_rect.top()) + m_nAbove;
        m_rcLeftDrop = QRectF(int(m_rect.left()) - side / 2, line - side / 2, side, side);
        m_rcRightDrop = QRectF(int(int(m_rect.left()) + m_rect.width()) - side / 2, line - side / 2, side, side);
    }
    // The left bar carries the incoming power, the right wires the branches'.
    DrawLines(painter, IsPOUOnline(pou), m_bPowerOut, m_bPowerIn);
}
