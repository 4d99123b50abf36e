// The project tree of a project of 1,000 POUs built anew, as after an open:
// 100 programs (10 of them SFC with three actions and a transition each),
// 600 function blocks and 300 functions in nested folders, 10 tasks of 10
// programs. The dock is shown in a main window, so the view's own work
// (model set, every item expanded) is counted.
//
//   projecttree_bench [--benchmark_repetitions=N] [--benchmark_min_time=S]

#include "QtBenchMain.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"

#include <common/UiHost.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <testsupport/ProjectBuilder.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <functional>

namespace {

constexpr int kPrograms = 100;
constexpr int kSfcPrograms = 10;
constexpr int kBlocks = 600;
constexpr int kFunctions = 300;
constexpr int kTasks = 10;

void buildProject(vp::test::ProjectBuilder& b)
{
    b.project(QStringLiteral("Big"));
    QStringList programs;
    for (int p = 0; p < kPrograms; ++p) {
        const QString name = QStringLiteral("Prog%1").arg(p);
        const bool sfc = p < kSfcPrograms;
        b.pou(QStringLiteral("PROGRAM %1 VAR n : INT; END_VAR").arg(name), QString(),
              sfc ? vp::PouLang::SFC : vp::PouLang::ST, p % 2 ? QStringLiteral("Line%1").arg(p % 5) : QString());
        if (sfc) {
            for (int a = 0; a < 3; ++a)
                b.child(name, QStringLiteral("Act%1").arg(a), vp::PouType::Action, vp::PouLang::LD, QString());
            b.child(name, QStringLiteral("Tr0"), vp::PouType::Transition, vp::PouLang::ST, QString());
        }
        programs << name;
    }
    for (int f = 0; f < kBlocks; ++f)
        b.pou(QStringLiteral("FUNCTION_BLOCK Block%1 VAR_INPUT x : BOOL; END_VAR").arg(f), QString(),
              f % 3 ? vp::PouLang::CFC : vp::PouLang::LD, QStringLiteral("Area%1/Unit%2").arg(f % 6).arg(f % 5));
    for (int f = 0; f < kFunctions; ++f)
        b.pou(QStringLiteral("FUNCTION Fun%1 : INT VAR_INPUT a : INT; END_VAR").arg(f), QString(), vp::PouLang::ST,
              QStringLiteral("Math%1").arg(f % 10));
    for (int t = 0; t < kTasks; ++t)
        b.task(QStringLiteral("Task%1").arg(t), 0, 10000, programs.mid(t * 10, 10));
    if (!b.ok()) {
        std::fprintf(stderr, "projecttree_bench: %s\n", qPrintable(b.errors().join(QLatin1Char('\n'))));
        std::exit(1);
    }
}

// InitTreeModel alone (withView false), or together with the view's own
// layout and painting that follow it in the event loop (withView true).
void runInitTreeModel(benchmark::State& state, bool withView)
{
    vp::test::ProjectBuilder b;
    buildProject(b);
    QMainWindow host;
    auto* dock = new CProMgrDockWin(QStringLiteral("工程管理窗口"), &host);
    host.addDockWidget(Qt::LeftDockWidgetArea, dock);
    host.resize(400, 800);
    host.show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (!dock->InitTreeModel(true)) {
            state.SkipWithError("no tree");
            break;
        }
        if (!withView)
            state.PauseTiming();
        QApplication::processEvents();
        if (!withView)
            state.ResumeTiming();
    }
    std::function<int(const QModelIndex&)> count = [&](const QModelIndex& parent) {
        int n = 0;
        const QAbstractItemModel* m = dock->GetTreeView()->model();
        for (int row = 0; row < m->rowCount(parent); ++row)
            n += 1 + count(m->index(row, 0, parent));
        return n;
    };
    state.counters["items"] = count(QModelIndex());
}

void BM_InitTreeModel(benchmark::State& state)
{
    runInitTreeModel(state, false);
}
BENCHMARK(BM_InitTreeModel)->Unit(benchmark::kMillisecond);

void BM_InitTreeModelShown(benchmark::State& state)
{
    runInitTreeModel(state, true);
}
BENCHMARK(BM_InitTreeModelShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv);
}
