#include "CfcBenchChart.h"

#include "CFCTestSupport.h"

#include <QList>

#include <random>

namespace cfcbench {

BenchChart buildBenchChart(int boxes)
{
    BenchChart chart;
    chart.project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*chart.project, QStringLiteral("Main"));
    if (!pou)
        return chart;
    const int columns = 25;
    std::mt19937 random(500);
    QList<CCFCBox*> placed;
    for (int i = 0; i < boxes; ++i) {
        const int c = i % columns, r = i / columns;
        // Columns 300 apart, rows 160, shifted by up to two grid cells so
        // that lanes and boxes do not all line up.
        CCFCBox* box = cfctest::addBox(pou, QStringLiteral("ADD"), 200 + c * 300 + int(random() % 3) * 20,
                                       100 + r * 160 + int(random() % 2) * 20);
        if (!box)
            return chart;
        CCFCInput* in = cfctest::addInput(pou, QStringLiteral("N"), box->GetPosition().x() - 40,
                                          box->GetPosition().y() + 20);
        if (!in || !cfctest::link(pou, in->GetOutputPin(0), box->GetInputPin(1)))
            return chart;
        ++chart.lines;
        placed << box;
    }
    for (int i = 0; i < placed.size(); ++i) {
        CCFCBox* to = placed[i];
        const int c = i % columns;
        CCFCBox* from = nullptr;
        if (i % columns == columns / 2) {
            from = to;  // feedback
            ++chart.feedbackLines;
        } else if (random() % 5 == 0 && c + 2 < columns) {
            // From two to four columns further right, a row up or down:
            // back around the boxes between.
            const int back = qMin(columns - 1 - c, 2 + int(random() % 3));
            const int row = qBound(0, i / columns + int(random() % 3) - 1, (placed.size() - 1) / columns);
            const int j = qMin(row * columns + c + back, placed.size() - 1);
            from = placed[j];
            ++chart.backwardLines;
        } else if (c > 0) {
            from = placed[i - 1];
        } else if (i >= columns) {
            from = placed[i - 1];  // the last box of the row above
        }
        if (from && cfctest::link(pou, from->GetOutputPin(1), to->GetInputPin(2)))
            ++chart.lines;
    }
    chart.pou = pou;
    return chart;
}

}  // namespace cfcbench
