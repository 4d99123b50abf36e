// The sample chart SEQ as the user sees it at every screen scale: the texts
// of steps, action rows, transitions and jumps fit the places the chart's
// layout gives them.

#include "RoadSteps.h"

#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <QFontMetrics>
#include <QGraphicsView>

namespace {

using vp::road::Road;

// Whether a text of the chart font stands whole in its cell: no higher than
// the cell (rows are cut at their bottom) and, when asked, no wider.
bool fits(const QFontMetrics& metrics, const QRectF& cell, const QString& text, bool width)
{
    return metrics.height() <= cell.height() + 1 && (!width || metrics.horizontalAdvance(text) < cell.width());
}

}  // namespace

VP_ROAD(sfc_draw)
{
    roads::openPou(road, QStringLiteral("SEQ"));
    QGraphicsView* chart = road.activeChart();
    auto* view = dynamic_cast<CSFCView*>(chart);
    road.require(view && view->GetPOU(), QStringLiteral("SEQ opens in its chart view"));
    CSFCPOU* pou = view->GetPOU();
    Road::settle();
    road.check(Road::inkPixels(chart->viewport(), Road::chartOnScreen(chart)) > 0,
               QStringLiteral("the chart is drawn"));
    const QFontMetrics metrics(pou->GetFont());
    road.note(QStringLiteral("chart font: %1 px, line height %2").arg(pou->GetFont().pixelSize()).arg(metrics.height()));

    int rows = 0;
    int transitions = 0;
    int jumps = 0;
    for (CSFCElement* element : roads::sfcElements(chart)) {
        if (auto* step = qobject_cast<CSFCStep*>(element)) {
            for (CSFCActionBlock* block : *step->GetActionBlockList()) {
                ++rows;
                road.check(fits(metrics, block->GetQualifierRect(), block->GetQualifierText(), true) &&
                               fits(metrics, block->GetActionNameRect(), block->GetActionName(), true),
                           QStringLiteral("the action row %1 %2 of %3 shows whole (cells %4 high, text %5)")
                               .arg(block->GetQualifierText(), block->GetActionName(), step->GetStepName())
                               .arg(block->GetActionNameRect().height())
                               .arg(metrics.height()));
            }
        } else if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
            ++transitions;
            // A short condition stands whole; a longer one may be cut at
            // the element's right edge, never at its bottom.
            const bool shortText = transition->GetTransText().size() <= 5;
            road.check(fits(metrics, transition->GetTextRect(), transition->GetTransText(), shortText),
                       QStringLiteral("the transition \"%1\" shows %2 (text rectangle %3 × %4)")
                           .arg(transition->GetTransText(), shortText ? QStringLiteral("whole") : QStringLiteral("uncut below"))
                           .arg(transition->GetTextRect().width())
                           .arg(transition->GetTextRect().height()));
        } else if (auto* jump = qobject_cast<CSFCJump*>(element)) {
            ++jumps;
            road.check(fits(metrics, jump->GetTargetRect(), jump->GetTarget(), true),
                       QStringLiteral("the jump to %1 shows its target whole (rectangle %2 high)")
                           .arg(jump->GetTarget())
                           .arg(jump->GetTargetRect().height()));
        }
    }
    road.check(rows == 3 && transitions == 3 && jumps == 1,
               QStringLiteral("SEQ has its three action rows, three transitions and its jump (%1, %2, %3)")
                   .arg(rows)
                   .arg(transitions)
                   .arg(jumps));
    road.shot(QStringLiteral("SEQ"), chart->viewport());
}
