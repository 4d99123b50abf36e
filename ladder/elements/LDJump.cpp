/*
 * Draws, stores and translates the two elements that change program flow at the end of a network,
 * the jump and the return. Both build on CLDFlowElement, whose GenerateXCGTree wraps the incoming
 * power in an if-node and asks the subclass's Statement for the body. CalcSize measures the
 * rectangles at the origin, then CalcPosition moves them into place and records the line segments
 * that painting, highlighting and the negation circle read. m_bNegated runs through all of it: it
 * shortens the wire, inverts the condition and is carried in the stream, XML and copy formats.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDTree.h"
#include "LDXml.h"

#include <projdata/CAppGlobalFunc.h>

#include <QDataStream>
#include <QPainter>

// ---------------------------------------------------------------------------
// What both share
// ---------------------------------------------------------------------------

int CLDFlowElement::NegationGap(int u)
{
    // Room left between wire and symbol for the negation circle, at least 2 so that it stays
    // visible at small units: u = 12 gives 4, u = 5 gives 1 and so 2. PaintNegationCircle sizes
    // the circle by the same rule, so the two must change together.
    return u / 3 <= 1 ? 2 : u / 3;
}

// Builds "if (power) body". For a negated element the caller's *power is itself replaced by the
// inverted tree.
void CLDFlowElement::GenerateXCGTree(tagXcgTreeNode** statement, tagXcgTreeNode** power, QString& logic, CLDPOU* pou)
{
    m_strInLogic = logic;
    if (m_bNegated)
        *power = ldtree::logicNot(*power);
    tagXcgTreeNode* condition = ldtree::ifNode(*power);
    tagXcgTreeNode* body = Statement(pou);
    // Without a condition or a body the caller gets a null statement, not an if with nothing in
    // it.
    if (!condition || !body) {
        *statement = nullptr;
        return;
    }
    ldtree::addToIf(condition, body);
    *statement = condition;
}

// State 4 shows no marks, 5 the single mark and 8 the pair. outputSeen is set before any check, so
// elements visited later learn of this output even when it accepts no drop itself.
void CLDFlowElement::CalcDropState(CLDElement* dragged, bool& outputSeen, bool&)
{
    outputSeen = true;
    const int k = dragged ? dragged->GetKind() : -1;
    if (!dragged || dragged == this || m_bDetached)
        m_nDropState = 4;
    else if (k == LDContact || k == LDBox)
        m_nDropState = 5;
    else if (k == LDOutput || k == LDReturn || k == LDJump)
        m_nDropState = 8;
    else
        m_nDropState = 4;
}

// Works from m_rect, so the element must already be positioned. The pair shares one column with
// the left mark as the lower one: for u = 16 and an m_rect at (0, 0) that is 80 wide, c is 16, the
// left mark starts at (8, 8) and the right one at (8, 2).
void CLDFlowElement::ComputeDropMarks(int u)
{
    if (m_bDetached)
        return;
    const int X = int(m_rect.left()), Y = int(m_rect.top());
    const int c = X + int((m_rect.width() - u) / 4);
    m_rcLeftDrop = QRectF(c - u / 2, Y + u / 2, u / 2, u / 2);
    m_rcRightDrop = QRectF(c - u / 2, Y + u / 8, u / 2, u / 2);
    m_rcSingleDrop = QRectF(c - u / 4, Y + u / 4, u / 2, u / 2);
}

void CLDFlowElement::PaintDropMarks(QPainter* painter) const
{
    // Blue where the drag could go, red where it goes: a contact, box or
    // block name goes below (the single mark), a coil, jump or return above
    // (the right mark) or below (the left mark).
    const QColor blue(0, 0, 255), red(255, 0, 0);
    switch (m_nDropState) {
    case 1:
    case 5:
        // Side 255 means that no side is chosen yet, which leaves the mark blue.
        if (m_nDropSide == 255 || m_nDropSide == 0)
            FillRect(painter, m_rcSingleDrop, 0, m_nDropSide == 0 ? red : blue);
        break;
    case 8:
        if (m_nDropSide == 255 || m_nDropSide == 0 || m_nDropSide == 1) {
            FillRect(painter, m_rcLeftDrop, 0, m_nDropSide == 0 ? red : blue);
            FillRect(painter, m_rcRightDrop, 0, m_nDropSide == 1 ? red : blue);
        }
        break;
    default: break;
    }
}

void CLDFlowElement::PaintFlow(QPainter* painter, CLDPOU* pou, bool online)
{
    // Negation flips the result. The wire (link 0) shows the raw power and the other lines show
    // whether the element acts, so a negated jump without power has a black wire and a coloured
    // symbol.
    const bool acts = m_bPowerIn != m_bNegated;
    const QColor flow = GetLDColor(12);
    for (const LDLineSegment& l : m_lines) {
        bool on = false;
        if (online)
            on = l.link == 0 ? m_bPowerIn : acts;
        const QColor c = on ? flow : QColor(Qt::black);
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, online ? 2 : 0, c);
        if (l.link == 0)
            PaintNegationCircle(painter, pou, online ? 2 : 0, c);
    }
}

void CLDFlowElement::PaintNegationCircle(QPainter* painter, CLDPOU* pou, int pen, const QColor& colour) const
{
    if (!m_bNegated)
        return;
    const int k = qMax(pou->LDLayoutUnit() / 3, 2);
    for (const LDLineSegment& l : m_lines)
        if (l.link == 0) {
            // The circle begins where the shortened wire ends. Halving k before doubling it keeps
            // the circle centred on the wire: k = 5 gives an offset of 2 and a diameter of 4.
            DrawEllipse(painter, QRectF(l.x2, l.y2 - k / 2, 2 * (k / 2), 2 * (k / 2)), pen, colour);
            return;
        }
}

// ---------------------------------------------------------------------------
// Jump
// ---------------------------------------------------------------------------

CLDJump::CLDJump()
{
    m_nType = LDJump;
    // Placeholder for a target not yet named. It is not blank, so CheckErrors lists it like any
    // other name.
    m_strText = QStringLiteral("???");
    setAcceptDrops(true);
    setZValue(2);
}

// load reads the base part and the flag in this same order; a field added on one side alone would
// shift all that follows in the stream.
void CLDJump::save(QDataStream& s) const
{
    CLDElement::save(s);
    s << m_bNegated;
}

void CLDJump::load(QDataStream& s)
{
    CLDElement::load(s);
    s >> m_bNegated;
}

bool CLDJump::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    // The chain stops at the first line that cannot be written. The flags value carries the
    // negation: 4 plain and 5 negated, where a return uses 8 and 9.
    return ldxml::line(file, in, QStringLiteral("<output>")) &&
           ldxml::line(file, inner, QStringLiteral("<flags>%1</flags>").arg(m_bNegated ? 5 : 4)) &&
           ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")) &&
           ldxml::line(file, inner, QStringLiteral("<id>%1</id>").arg(m_nID)) &&
           ldxml::line(file, in, QStringLiteral("</output>"));
}

// The copy stream has a layout of its own, with the comment after the flag, so ReadCopy must read
// it and not load.
void CLDJump::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << m_bNegated << m_strComment;
}

void CLDJump::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    s >> m_bNegated >> m_strComment;
}

// The negation and the comment are taken over from another jump only. The result is true either
// way and does not tell whether the kinds matched.
bool CLDJump::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    if (const auto* j = qobject_cast<const CLDJump*>(other)) {
        m_bNegated = j->m_bNegated;
        m_strComment = j->m_strComment;
    }
    return true;
}

bool CLDJump::CalcSize(CLDPOU* pou)
{
    // Qt requires this call before an item's bounds change; otherwise the scene's index can go
    // stale.
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    pou->RectForText(m_textRect, m_strText, -1, u, 3 * u, false);
    m_rcSymbol = QRectF(0, 0, 2 * u, u);
    m_rect = QRectF(0, 0, 2 * u + m_textRect.width(), int(m_textRect.height()));
    // The wire runs half a unit above the bottom edge. With u = 12 and a text 30 high, m_nBelow is
    // 6 and m_nAbove 24, so a taller text grows upwards from the wire.
    m_nBelow = u / 2;
    m_nAbove = int(m_rect.height() - u / 2);
    return true;
}

bool CLDJump::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int L = x;
    const int B = int(y + m_rect.height());
    const int p = B - m_nBelow;
    MoveRectTo(L, p - u / 2, m_rcSymbol);
    const int g = m_bNegated ? NegationGap(u) : 0;
    // Link 0 marks the wire, which PaintFlow and PaintNegationCircle look for; the -1 lines form a
    // triangle with its tip at L + 2u.
    AddLine(1, 0, L, p, L + u - g, p);
    AddLine(1, -1, L + 2 * u, p, L + u, p - u / 2);
    // Written as p - u / 2 + u so that the triangle stays exactly u high for odd units: u = 13
    // runs from p - 6 to p + 7.
    AddLine(1, -1, L + 2 * u, p, L + u, p - u / 2 + u);
    AddLine(1, -1, L + u, p - u / 2, L + u, p - u / 2 + u);
    MoveRectTo(L + 2 * u, y, m_textRect);
    // A drag may reach the element before it is painted.
    ComputeDropMarks(u);
    return true;
}

// A text taller than the symbol leaves blank space inside m_rect above the symbol. A point there
// is no hit, and the output parameters stay untouched.
bool CLDJump::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU*)
{
    if (!IsPointInRect(x, y, m_rect))
        return false;
    if (IsPointInRect(x, y, m_textRect))
        part = 5;
    else if (IsPointInRect(x, y, m_rcSymbol))
        part = 1;
    else
        return false;
    id = m_nID;
    pinIndex = char(255);
    return true;
}

tagXcgTreeNode* CLDJump::Statement(CLDPOU* pou)
{
    tagXcgTreeNode* jump = ldtree::make(ldtree::kind::Jump, ldtree::vt::None);
    // The target is looked up by its trimmed upper-case name, the key CLDNetwork::GenerateXCGTree
    // uses too, so " loop1" finds LOOP1. The map must be filled beforehand; an unknown label
    // leaves partner null.
    if (jump)
        jump->partner = pou->LabelNodeMap().value(m_strText.trimmed().toUpper(), nullptr);
    return jump;
}

bool CLDJump::CheckErrors(int& errors, int&, QMap<QString, int>&, CLDPOU* pou)
{
    if (m_strText.trimmed().isEmpty()) {
        ++errors;
        pou->AddElementError(this, 2504, QStringLiteral("跳转位置为空"), true, 0);
        return false;
    }
    // The name is not compared with the labels here, because networks checked later may not have
    // registered theirs yet.
    pou->JumpList().append(this);
    return true;
}

void CLDJump::CreateVarInfo(CLDPOU* pou)
{
    // The contains test keeps a repeated pass from listing the same jump twice.
    if (!m_strText.trimmed().isEmpty() && !pou->JumpList().contains(this))
        pou->JumpList().append(this);
}

bool CLDJump::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    FillRect(painter, m_rcSymbol, 0, colour);
    for (const LDLineSegment& l : m_lines)
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, 2, Qt::black);
    PaintNegationCircle(painter, pou, 2, Qt::black);
    return true;
}

void CLDJump::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    ComputeDropMarks(pou->LDLayoutUnit());
    DrawElementText(painter, m_strText, m_textRect, kAlignCentre, Qt::black, pou);
    // A label found while online keeps its editor over it.
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 1 && EditRecordNames(pou, m_nID, -1, -1))
        KeepEditorOver(pou, m_textRect, m_strText, Qt::AlignHCenter | Qt::AlignVCenter);
    PaintFlow(painter, pou, IsPOUOnline(pou));
    // Drawn last so that the marks lie on top of the wire and the symbol.
    PaintDropMarks(painter);
}

// ---------------------------------------------------------------------------
// Return
// ---------------------------------------------------------------------------

CLDReturn::CLDReturn()
{
    m_nType = LDReturn;
    m_strText = QStringLiteral("Return");
    setAcceptDrops(true);
    setZValue(2);
}

void CLDReturn::save(QDataStream& s) const
{
    CLDElement::save(s);
    s << m_bNegated;
}

void CLDReturn::load(QDataStream& s)
{
    CLDElement::load(s);
    s >> m_bNegated;
}

bool CLDReturn::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    return ldxml::line(file, in, QStringLiteral("<output>")) &&
           ldxml::line(file, inner, QStringLiteral("<flags>%1</flags>").arg(m_bNegated ? 9 : 8)) &&
           ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")) &&
           ldxml::line(file, inner, QStringLiteral("<id>%1</id>").arg(m_nID)) &&
           ldxml::line(file, in, QStringLiteral("</output>"));
}

void CLDReturn::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << m_bNegated;
}

void CLDReturn::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    s >> m_bNegated;
}

bool CLDReturn::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    if (const auto* r = qobject_cast<const CLDReturn*>(other))
        m_bNegated = r->m_bNegated;
    return true;
}

bool CLDReturn::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    const QSize size = MeasureTextRect(QStringLiteral("Return"), -2, u, 0);
    // Three units go to the wire and the two pointed ends: with u = 12 and a text 50 wide the
    // element is 86 wide.
    m_rect = QRectF(0, 0, size.width() + 3 * u, size.height());
    m_textRect = QRectF(0, 0, size.width(), size.height());
    m_nBelow = u / 2;
    m_nAbove = int(size.height() - u / 2);
    return true;
}

bool CLDReturn::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int p = y + m_nAbove;
    const int g = m_bNegated ? NegationGap(u) : 0;
    // The left end points back at the wire, with its tip at x + u and its base at x + 2u, where
    // the text begins.
    AddLine(1, 0, x, p, x + u - g, p);
    AddLine(1, -1, x + u, p, x + 2 * u, p - u / 2);
    AddLine(1, -1, x + u, p, x + 2 * u, p - u / 2 + u);
    AddLine(1, -1, x + 2 * u, p - u / 2, x + 2 * u, p - u / 2 + u);
    MoveRectTo(x + 2 * u, p - u / 2, m_textRect);
    // R is the tip of the right end and Q its base at the edge of the text. With x = 0, u = 12 and
    // a text 50 wide, Q is 74 and R is 86, the right edge of m_rect.
    const int R = int(2 * u + m_textRect.width() + x + u);
    const int Q = R - u;
    AddLine(1, -1, R, p, Q, p - u / 2);
    AddLine(1, -1, R, p, Q, p - u / 2 + u);
    AddLine(1, -1, Q, p - u / 2, Q, p - u / 2 + u);
    ComputeDropMarks(u);
    return true;
}

bool CLDReturn::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU*)
{
    if (!IsPointInRect(x, y, m_rect))
        return false;
    // Unlike a jump, whose text is a part of its own, the whole rectangle counts as the symbol.
    part = 1;
    id = m_nID;
    pinIndex = char(255);
    return true;
}

tagXcgTreeNode* CLDReturn::Statement(CLDPOU* pou)
{
    // In a function the POU supplies the body in place of a bare Return node; GenerateXCGTree puts
    // either one under the condition.
    if (pou->GetPOUType() == vp::PouType::Function)
        return pou->GetDefaultReturnLogic();
    return ldtree::make(ldtree::kind::Return, ldtree::vt::None);
}

bool CLDReturn::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    // The fill covers the text as well, so it comes first and the text is drawn again on top.
    FillRect(painter, m_rect, 0, colour);
    for (const LDLineSegment& l : m_lines)
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, 2, Qt::black);
    PaintNegationCircle(painter, pou, 2, InvertColor(colour));
    DrawElementText(painter, m_strText, m_textRect, kAlignCentre, GetLDColor(8), pou);
    return true;
}

void CLDReturn::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    ComputeDropMarks(pou->LDLayoutUnit());
    DrawElementText(painter, m_strText, m_textRect, kAlignCentre, GetLDColor(8), pou);
    PaintFlow(painter, pou, IsPOUOnline(pou));
    PaintDropMarks(painter);
}
