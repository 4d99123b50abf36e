// Jumps: record, geometry and drawing.
#include <sfc/SFCJump.h>

#include <sfc/CSFCPOU.h>

#include "SFCPaint.h"

#include <QDataStream>
#include <QPainter>
#include <QPolygon>

using sfc::truncToInt;

CSFCJump::CSFCJump(const QRectF& rect, const QString& target) : CSFCElement(rect), m_strTarget(target) {}

// Upper-casing and TrimBlanks give the form CheckErrors compares; m_strTarget keeps its spelling
// for drawing and saving.
QString CSFCJump::GetNormalizedTarget() const
{
    return sfc::TrimBlanks(m_strTarget.toUpper());
}

void CSFCJump::save(QDataStream& s) const
{
    // load reads the base record, target and rectangle in this same order, so a field added here
    // must go in at the same place there.
    CSFCElement::save(s);
    s << m_strTarget << m_targetRect;
}

bool CSFCJump::load(QDataStream& s)
{
    if (!CSFCElement::load(s))
        return false;
    s >> m_strTarget >> m_targetRect;
    // The stream's status keeps its first error, so this one test covers both reads above.
    return s.status() == QDataStream::Ok;
}

// The text box fills about the lower 5/12 of the element. At scale 1 a rectangle 60 high at y 0
// gives a box from 35 to 58.5, just under the arrow's tip at 32. Without a POU the scale is 1.
void CSFCJump::CalcRect(CSFCPOU* pou, bool)
{
    const double s = pou ? pou->GetScaleFactor() : 1.0;
    const QRectF r = m_rect;
    const QPointF topLeft(r.x() + 6 * s, r.y() + r.height() - r.height() * 5 / 12);
    const QPointF bottomRight(r.x() + r.width() - 2, r.y() + r.height() - 1.5 * s);
    m_targetRect = QRectF(topLeft, bottomRight);
}

void CSFCJump::Draw(QPainter* painter, CSFCPOU* pou)
{
    if (!painter || !pou)
        return;
    // Pen and brush are put back at the end, because the same painter goes on to draw other
    // elements.
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(sfc::blackPen());
    painter->setBrush(QBrush(QColor(0, 0, 0), Qt::SolidPattern));
    CalcRect(pou, false);
    const double s = pou->GetScaleFactor();
    // This must be the centre line the layout uses for its top points, or the arrow would not meet
    // the incoming line. At scale 1 and step length 4 it lies at x + 40.
    const int cx = truncToInt(m_rect.x() + 20 * s + 5 * s * pou->GetStepLength());
    const int y0 = truncToInt(m_rect.y());
    const int y1 = truncToInt(y0 + 20 * s);
    painter->drawLine(cx, y0, cx, y1);
    QPolygon head;
    head << QPoint(truncToInt(cx - 10 * s), y1) << QPoint(truncToInt(cx + 10 * s), y1) << QPoint(cx, truncToInt(y1 + 12 * s));
    painter->drawPolygon(head, Qt::OddEvenFill);
    if (!m_strTarget.isEmpty())
        painter->drawText(m_targetRect, Qt::AlignLeft, m_strTarget);
    painter->setPen(pen);
    painter->setBrush(brush);
}

void CSFCJump::DrawOnLine(QPainter* painter, CSFCPOU* pou)
{
    Draw(painter, pou);
}

// --- check -------------------------------------------------------------------------------------

bool CSFCJump::CheckErrors(CSFCPOU* pou)
{
    if (!pou)
        return false;
    const QString auxiliary = QStringLiteral("跳转") + QLatin1Char(' ') + m_strTarget;
    // Records the error and yields false, so a failed check can report and leave in one statement.
    auto fail = [&](const QString& content) {
        pou->AddSFCError(CreateSFCError(pou, 2504, content, auxiliary));
        return false;
    };
    const QString target = GetNormalizedTarget();
    if (target.isEmpty())
        return fail(QStringLiteral("跳转位置为空"));
    QStringList names;
    pou->GetAllStepName(&names);
    QStringList labels;
    pou->GetParallelLabelArray(&labels);
    bool known = false;
    // Names and labels get the same normalising as the target, so case does not matter in the
    // match.
    for (const QString& name : qAsConst(names))
        known = known || sfc::TrimBlanks(name.toUpper()) == target;
    for (const QString& label : qAsConst(labels))
        known = known || sfc::TrimBlanks(label.toUpper()) == target;
    if (!known)
        return fail(QStringLiteral("跳转位置不存在"));
    if (m_bInFlow && pou->IsJumpToSelfLogicBlock(this, target))
        return fail(QStringLiteral("跳转位置不合理"));
    return true;
}
