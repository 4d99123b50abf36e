#include "SfcBenchChart.h"

#include "SFCTestSupport.h"

#include <QGraphicsScene>
#include <QPainter>

namespace sfcbench {

BenchChart buildBenchChart(int steps)
{
    BenchChart chart;
    sfctest::pinEnvironment();
    chart.project = sfctest::buildProject();
    CSFCPOU* pou = sfctest::sfcPou(*chart.project, QStringLiteral("Tank"));
    if (!chart.project->ok() || !pou)
        return chart;
    pou->OnInitialUpdate();
    sfctest::Chart c(pou);
    int n = 0;
    auto step = [&](bool initial = false) {
        ++n;
        const QString name = QStringLiteral("S%1").arg(n);
        CSFCStep* s = initial ? c.initStep(name) : c.step(name);
        c.action(s, QStringLiteral("N"), QStringLiteral("Motor"));
        c.action(s, QStringLiteral("L T#1s"), QStringLiteral("Done"));
        chart.rows += 2;
        return s;
    };
    int t = 0;
    auto trans = [&]() { return c.trans(QStringLiteral("Start AND NOT Stop OR T%1").arg(++t)); };

    QList<QObject*> parts{step(true), trans()};
    // One round: 7 steps, 7 transitions, two divergences.
    while (n + 7 <= steps - 1) {
        parts << step();
        parts << c.diverge(SFCBlockKind::Alternative,
                           {c.seq({trans(), step(), trans()}), c.seq({trans(), step(), trans()})});
        parts << step() << trans();
        parts << c.diverge(SFCBlockKind::Parallel, {c.seq({step(), trans(), step()}), c.lone(step())},
                           QStringLiteral("P%1").arg(n));
        parts << trans();
        chart.branchBlocks += 2;
    }
    while (n < steps)
        parts << step() << trans();
    parts << c.jump(QStringLiteral("S1"));
    c.root(parts);
    chart.steps = pou->GetStepCount();
    chart.transitions = pou->GetTransCount();
    pou->SetPOUChanged(false);
    chart.pou = pou;
    return chart;
}

void paintChart(CSFCPOU* pou, QImage& image, const QRect& area)
{
    QGraphicsScene scene;
    pou->SetSFCScene(&scene);
    pou->AddSFCFlowToScene();
    if (image.size() != area.size())
        image = QImage(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(area.size())), QRectF(area));
    }
    scene.removeItem(pou->GetSFCFlow());
    pou->SetSFCScene(nullptr);
}

}  // namespace sfcbench
