// Open and save of a project of 1,000 POUs (ST-sized bodies), 100 variable
// groups with 10,000 variables and 10 tasks, through the main window as the
// File commands do it: OpenProjectFile (read, backup folder, lock, tree,
// menus) and SaveProject of a changed project (windows, write, lock).
//
//   workbench_bench [--benchmark_repetitions=N] [--benchmark_min_time=S]

#include "CEditorMainWin.h"
#include "QtBenchMain.h"

#include <base/Paths.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ProjectBuilder.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPous = 1000;
constexpr int kGroups = 100;
constexpr int kVarsPerGroup = 100;
constexpr int kTasks = 10;

// About 40 lines of ST, as a function block of a real project has.
QString bodyOf(int n)
{
    QString body;
    for (int line = 0; line < 10; ++line)
        body += QStringLiteral("IF in%1 > %2 THEN\n    out := out + in%1 * %3;\nELSE\n    out := 0;\nEND_IF;\n")
                    .arg(line % 4)
                    .arg(n + line)
                    .arg(line + 1);
    return body;
}

struct Installation {
    QTemporaryDir root;
    QString project;

    Installation()
    {
        QDir().mkpath(root.filePath(QStringLiteral("bin")));
        QDir().mkpath(root.filePath(QStringLiteral("config")));
        vp::paths::setInstallRoot(root.path());
        vp::paths::setProgramDir(root.filePath(QStringLiteral("bin")));
        project = root.filePath(QStringLiteral("work/Big/Big.vpk"));
        QDir().mkpath(root.filePath(QStringLiteral("work/Big")));

        vp::test::ProjectBuilder b;
        b.project(QStringLiteral("Big"));
        for (int g = 0; g < kGroups; ++g) {
            QString vars = QStringLiteral("VAR_GLOBAL\n");
            for (int v = 0; v < kVarsPerGroup; ++v)
                vars += QStringLiteral("  g%1_v%2 : %3 := %4;\n")
                            .arg(g)
                            .arg(v)
                            .arg(v % 3 == 0 ? QStringLiteral("INT") : v % 3 == 1 ? QStringLiteral("REAL")
                                                                                 : QStringLiteral("BOOL"))
                            .arg(v % 3 == 1 ? QStringLiteral("1.5") : v % 3 == 0 ? QString::number(v)
                                                                                 : QStringLiteral("TRUE"));
            vars += QStringLiteral("END_VAR");
            b.group(QStringLiteral("Group%1").arg(g), vars);
        }
        QStringList programs;
        for (int p = 0; p < kPous; ++p) {
            const bool program = p < kTasks * 10;
            const QString name = (program ? QStringLiteral("Prog%1") : QStringLiteral("Block%1")).arg(p);
            const QString header = program ? QStringLiteral("PROGRAM %1").arg(name)
                                           : QStringLiteral("FUNCTION_BLOCK %1").arg(name);
            b.pou(header + QStringLiteral(" VAR_INPUT in0 : INT; in1 : INT; in2 : INT; in3 : INT; END_VAR "
                                          "VAR_OUTPUT out : INT; END_VAR"),
                  bodyOf(p));
            if (program)
                programs << name;
        }
        for (int t = 0; t < kTasks; ++t)
            b.task(QStringLiteral("Task%1").arg(t), 0, 10000, programs.mid(t * 10, 10));
        if (!b.ok() || !vp::ProjectFile::write(project, *b.station(), false).ok()) {
            std::fprintf(stderr, "workbench_bench: the project could not be made\n");
            std::exit(1);
        }
    }
};

Installation* g_install = nullptr;

void BM_OpenProjectFile(benchmark::State& state)
{
    CEditorMainWin win;
    CAppGlobalFunc::SetMainFrmHwnd(&win);
    for (auto _ : state) {
        if (!win.OpenProjectFile(g_install->project)) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        win.CloseProject(true);
        state.ResumeTiming();
    }
    CAppGlobalFunc::SetMainFrmHwnd(nullptr);
}
BENCHMARK(BM_OpenProjectFile)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state)
{
    CEditorMainWin win;
    CAppGlobalFunc::SetMainFrmHwnd(&win);
    if (!win.OpenProjectFile(g_install->project)) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        win.doProjectModified();
        state.ResumeTiming();
        if (!win.SaveProject()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["file_KiB"] = double(QFileInfo(g_install->project).size()) / 1024.0;
    win.CloseProject(true);
    CAppGlobalFunc::SetMainFrmHwnd(nullptr);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto install = std::make_shared<Installation>();
        g_install = install.get();
        return std::shared_ptr<void>(install);
    });
}
