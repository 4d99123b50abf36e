/*
 * Builds the charts for routing, compiling and ordering, and resets them between timed runs. Each
 * builder makes a project, places elements in its CFC program and links their pins. It sets pou in
 * the returned struct as the last step, so a null pou tells the caller that the build stopped
 * early. The struct also holds the project the POU was taken from and must be kept as long as the
 * POU is used. Before a repeated compile forgetCompile has to run, and before a repeated sort
 * scrambleOrders, or the next run starts from the results of the last one.
 */
#include "CfcBenchChart.h"

#include "CFCTestSupport.h"

#include <xcg/XcgApi.h>

#include <QList>

#include <random>

namespace cfcbench {

// Works in two passes. The first places the boxes, each with an input element on pin 1, and the
// second feeds pin 2. They cannot be merged, because a backward line starts at a box that may have
// a higher index than its target.
BenchChart buildBenchChart(int boxes)
{
    BenchChart chart;
    chart.project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*chart.project, QStringLiteral("Main"));
    if (!pou)
        return chart;
    const int columns = 25;
    // The fixed seed gives the same chart on every run of a build, so timings can be compared.
    // Adding or removing a draw shifts all later ones and changes the chart.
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
        // Column 12 of each row feeds itself. The test comes first, so these boxes take no random
        // draw in this pass.
        if (i % columns == columns / 2) {
            from = to;  // feedback
            ++chart.feedbackLines;
        } else if (random() % 5 == 0 && c + 2 < columns) {
            // From two to four columns further right, a row up or down:
            // back around the boxes between.
            const int back = qMin(columns - 1 - c, 2 + int(random() % 3));
            // The row moves by -1, 0 or 1 and is held inside the grid. For box 30 (row 1, column
            // 5) with back 3 and a step down, j is 2 * 25 + 5 + 3 = 58. The limit on j matters
            // when the last row is not full.
            const int row = qBound(0, i / columns + int(random() % 3) - 1, (placed.size() - 1) / columns);
            const int j = qMin(row * columns + c + back, placed.size() - 1);
            from = placed[j];
            ++chart.backwardLines;
        } else if (c > 0) {
            from = placed[i - 1];
        } else if (i >= columns) {
            from = placed[i - 1];  // the last box of the row above
        }
        // Box 0 has no box before it, so from stays null unless the draw above gave it a backward
        // line.
        if (from && cfctest::link(pou, from->GetOutputPin(1), to->GetInputPin(2)))
            ++chart.lines;
    }
    chart.pou = pou;
    return chart;
}

CompileChart buildCompileChart(int chains)
{
    CompileChart chart;
    // Four boxes of a chain write one output and the last writes two, so 100 chains need the
    // variables Q0 to Q599. The counter named output below must stay within this range, since the
    // names are declared here.
    const int outputs = chains * 6;
    QString decl = QStringLiteral("PROGRAM Chains VAR N : INT; M : INT; G : BOOL; ");
    for (int i = 0; i < outputs; ++i)
        decl += QStringLiteral("Q%1 : INT; ").arg(i);
    decl += QStringLiteral("END_VAR");
    chart.project = std::make_unique<vp::test::ProjectBuilder>();
    chart.project->pou(decl, QString(), vp::PouLang::CFC);
    if (!chart.project->ok())
        return chart;
    CCFCPOU* pou = cfctest::cfcPou(*chart.project, QStringLiteral("Chains"));
    if (!pou)
        return chart;
    // Per box: its operator and the texts of its data inputs, "" where the
    // box before it feeds the input.
    const struct {
        const char* op;
        QStringList inputs;
    } links[] = {
        {"ADD", {"N", "M"}},
        {"MUL", {"", "3"}},
        {"LIMIT", {"-1000", "", "1000"}},
        {"SEL", {"G", "", "N"}},
        {"MUX", {"M", "", "7"}},
    };
    // Runs on across chains, so no variable is written twice. Chain 1 starts at Q6, and the last
    // box of chain 99 writes Q598 and Q599.
    int output = 0;
    for (int c = 0; c < chains; ++c) {
        // Chains side by side, 1,200 apart, rows of 20 chains 400 apart.
        const int x0 = 100 + (c % 20) * 1200, y0 = 100 + (c / 20) * 400;
        // Starts as null for each chain, which keeps the chains unconnected. The first operator
        // has no empty input text, so the null is not reached as a source.
        CCFCBox* before = nullptr;
        for (int b = 0; b < 5; ++b) {
            const int x = x0 + b * 220 + 60;
            CCFCBox* box = cfctest::addBox(pou, QString::fromLatin1(links[b].op), x, y0);
            if (!box)
                return chart;
            ++chart.boxes;
            // Text i belongs to pin i + 1, as the data inputs are linked from index 1 here. The
            // texts give 9 input elements per chain, which with 5 boxes and 6 outputs makes the 20
            // of kChainElements. Changing the table changes that sum.
            for (int i = 0; i < links[b].inputs.size(); ++i) {
                CCFCInputPin* pin = box->GetInputPin(i + 1);
                if (!pin)
                    return chart;
                const QString& text = links[b].inputs[i];
                if (text.isEmpty()) {
                    if (!before || !cfctest::link(pou, before->GetOutputPin(1), pin))
                        return chart;
                    continue;
                }
                CCFCInput* in = cfctest::addInput(pou, text, x - 40, y0 + 20 + 20 * i);
                if (!in || !cfctest::link(pou, in->GetOutputPin(0), pin))
                    return chart;
            }
            for (int k = 0; k < (b == 4 ? 2 : 1); ++k) {
                CCFCOutput* out =
                    cfctest::addOutput(pou, QStringLiteral("Q%1").arg(output++), x + 100, y0 + 200 + 40 * k);
                if (!out || !cfctest::link(pou, box->GetOutputPin(1), out->GetInputPin(0)))
                    return chart;
            }
            before = box;
        }
    }
    chart.pou = pou;
    return chart;
}

// The arena reset and the new symbol generation take no POU, so what they drop is not limited to
// this chart. The other three calls act on the given POU alone.
void forgetCompile(CCFCPOU* pou)
{
    pou->ClearXcgSymbolMaps();
    vp::xcg::Arena::reset();
    vp::NewXcgSymbolGeneration();
    pou->SetPOUCompiled(false);
    pou->ClearAllError();
}

// CompilePOU runs only when the check passes. Nothing is cleared here, so a run from scratch needs
// forgetCompile before it.
bool checkAndCompile(CCFCPOU* pou)
{
    return pou->CheckPOUErrors() && pou->CompilePOU();
}

OrderChart buildOrderChart(OrderShape shape)
{
    OrderChart chart;
    chart.project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*chart.project, QStringLiteral("Main"));
    if (!pou)
        return chart;
    // Counts a box only when it was placed and passes null on, so the callers below test the
    // result before wiring it.
    auto box = [&](int x, int y) {
        CCFCBox* b = cfctest::addBox(pou, QStringLiteral("ADD"), x, y);
        chart.boxes += b ? 1 : 0;
        return b;
    };
    auto wire = [&](CCFCPin* from, CCFCPin* to) {
        if (!cfctest::link(pou, from, to))
            return false;
        ++chart.lines;
        return true;
    };
    if (shape == OrderShape::Chains || shape == OrderShape::FeedbackLoops) {
        const bool loops = shape == OrderShape::FeedbackLoops;
        // Elements per group: an input, an output and size - 2 boxes. Size 5 gives 400 chains of
        // three boxes, size 4 gives 500 loops of two, and both divide 2,000 without remainder.
        const int size = loops ? 4 : 5;
        for (int k = 0; k < kOrderElements / size; ++k) {
            const int x = 100 + (k % 20) * (loops ? 800 : 1000), y = 100 + (k / 20) * 160;
            CCFCInput* in = cfctest::addInput(pou, QStringLiteral("N"), x, y + 20);
            CCFCBox* first = box(x + 100, y);
            if (!in || !first || !wire(in->GetOutputPin(0), first->GetInputPin(1)))
                return chart;
            CCFCBox* last = first;
            for (int b = 1; b < size - 2; ++b) {
                CCFCBox* next = box(x + 100 + 200 * b, y);
                if (!next || !wire(last->GetOutputPin(1), next->GetInputPin(1)))
                    return chart;
                last = next;
            }
            // Closes the loop on pin 2, since pin 1 of the first box already takes the input
            // element.
            if (loops && !wire(last->GetOutputPin(1), first->GetInputPin(2)))
                return chart;
            CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("M"), x + 100 + 200 * (size - 2), y + 20);
            if (!out || !wire(last->GetOutputPin(1), out->GetInputPin(0)))
                return chart;
        }
    } else {
        // 40 * 49 = 1,960 boxes, one input and 39 outputs add up to 2,000. These numbers have to
        // change together with kOrderElements.
        const int columns = 40, rows = 49;
        CCFCInput* in = cfctest::addInput(pou, QStringLiteral("N"), 100, 100);
        if (!in)
            return chart;
        QList<CCFCBox*> previous;
        for (int r = 0; r < rows; ++r) {
            QList<CCFCBox*> row;
            for (int c = 0; c < columns; ++c) {
                CCFCBox* b = box(200 + 200 * r, 100 + 120 * c);
                if (!b)
                    return chart;
                row << b;
            }
            for (int c = 0; c < columns; ++c) {
                // Box c of a row feeds pin 1 of box c and pin 2 of box c + 1 in the next row, and
                // column 39 wraps round to column 0. The first row has no row before it and takes
                // the single input on pin 1.
                const bool ok = r == 0 ? wire(in->GetOutputPin(0), row[c]->GetInputPin(1))
                                       : wire(previous[c]->GetOutputPin(1), row[c]->GetInputPin(1))
                                             && wire(previous[c]->GetOutputPin(1), row[(c + 1) % columns]->GetInputPin(2));
                if (!ok)
                    return chart;
            }
            previous = row;
        }
        // Stops one column short, because a 40th output would make 2,001 elements.
        for (int c = 0; c + 1 < columns; ++c) {
            CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("M"), 200 + 200 * rows, 100 + 120 * c);
            if (!out || !wire(previous[c]->GetOutputPin(1), out->GetInputPin(0)))
                return chart;
        }
    }
    // Also catches elements the program held before the build, which would change the size being
    // measured.
    if (pou->Elements().size() != kOrderElements)
        return chart;
    scrambleOrders(pou);
    chart.pou = pou;
    return chart;
}

// Hands out orders downwards from the present maximum, in the sequence of Elements(). With orders
// 0 to 1998 the first executed element gets 1998 and the last gets 0. The maximum stays the same,
// so repeated calls give the same start.
void scrambleOrders(CCFCPOU* pou)
{
    int order = pou->GetMaxOrder();
    for (CCFCElement* e : pou->Elements())
        if (!e->inherits("CCFCInput") && !e->inherits("CCFCComment"))
            e->SetExecuteOrder(order--);
}

}  // namespace cfcbench
