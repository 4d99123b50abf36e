// The cross-reference window over 100,000 records: 10 programs, 1,000
// global variables (every fourth at a direct address %MWn, every other one
// INT, the rest BOOL), each program using each variable ten times. A search
// with both filters (one program, type INT) and its first page of 1,000
// rows shown, by name and by direct address; and the switch to the next
// page.
//
//   workwin_bench [--benchmark_repetitions=N] [--benchmark_min_time=S]

#include "CEditorMainWin.h"
#include "QtBenchMain.h"
#include "workwin/CCrossReferenceWorkWin.h"

#include <base/Paths.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <testsupport/ProjectBuilder.h>

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPrograms = 10;
constexpr int kVars = 1000;
constexpr int kRecords = 100000;

struct Fixture {
    QTemporaryDir root;
    vp::test::ProjectBuilder b;
    std::unique_ptr<CEditorMainWin> win;
    std::unique_ptr<CCrossReferenceWorkWin> cross;

    Fixture()
    {
        QDir().mkpath(root.filePath(QStringLiteral("bin")));
        vp::paths::setInstallRoot(root.path());
        vp::paths::setProgramDir(root.filePath(QStringLiteral("bin")));
        b.project(QStringLiteral("Big"));
        QString vars = QStringLiteral("VAR_GLOBAL\n");
        for (int v = 0; v < kVars; ++v)
            vars += QStringLiteral("  Var%1 %2 : %3;\n")
                        .arg(v)
                        .arg(v % 4 == 0 ? QStringLiteral("AT %MW%1").arg(v) : QString())
                        .arg(v % 2 == 0 ? QStringLiteral("INT") : QStringLiteral("BOOL"));
        b.group(QStringLiteral("Globals"), vars + QStringLiteral("END_VAR"));
        for (int p = 0; p < kPrograms; ++p)
            b.pou(QStringLiteral("PROGRAM Prog%1").arg(p), QString());
        if (!b.ok()) {
            std::fprintf(stderr, "workwin_bench: %s\n", qPrintable(b.errors().join(QLatin1Char('\n'))));
            std::exit(1);
        }
        for (int p = 0; p < kPrograms; ++p) {
            CPOU* pou = b.pouNamed(QStringLiteral("Prog%1").arg(p));
            QList<CCrossRecord*> records;
            for (int i = 0; i < kRecords / kPrograms; ++i) {
                const int v = i % kVars;
                auto* r = new CCrossRecord;
                r->SetVarName(QStringLiteral("Var%1").arg(v));
                r->SetVarType(v % 2 == 0 ? QStringLiteral("INT") : QStringLiteral("BOOL"));
                r->SetReferType(vp::emReferType(i % 3));
                r->GetPosition()->SetPOUPosition(vp::ModuleType::STText, pou->GetPOUName(), 0, 2);
                r->GetPosition()->SetSTRowNOAndColumnNO(short(i % 30000 + 1), 1);
                records << r;
            }
            pou->AddCrossRecords(records);
        }
        CAppGlobalFunc::SetCompileProjectFlag(1);
        win = std::make_unique<CEditorMainWin>();
        CAppGlobalFunc::SetMainFrmHwnd(win.get());
        cross = std::make_unique<CCrossReferenceWorkWin>(nullptr, QStringLiteral("查看交叉引用表"));
        cross->resize(1200, 700);
        cross->show();
        if (!cross->load()) {
            std::fprintf(stderr, "workwin_bench: the window did not load\n");
            std::exit(1);
        }
    }
    ~Fixture()
    {
        cross.reset();
        CAppGlobalFunc::SetMainFrmHwnd(nullptr);
        win.reset();
        CAppGlobalFunc::SetCompileProjectFlag(0);
    }
    void setSearch(const QString& text)
    {
        const CCrossReferenceWorkWin::Form& f = cross->form();
        f.m_checkBox->setChecked(false);
        f.m_VarNameValueEdit->setText(text);
        f.m_POUNameValueComboBox->setCurrentIndex(f.m_POUNameValueComboBox->findText(QStringLiteral("PROG3")));
        f.m_VarTypeValueComboBox->setCurrentIndex(f.m_VarTypeValueComboBox->findText(QStringLiteral("INT")));
    }
};

Fixture* g_fixture = nullptr;

void runSearch(benchmark::State& state, const QString& text)
{
    g_fixture->setSearch(text);
    for (auto _ : state)
        g_fixture->cross->doFindButtonPush(true);
    state.counters["hits"] = g_fixture->cross->hitCount();
    state.counters["rows"] = g_fixture->cross->resultModel()->rowCount();
}

// Every name holds "var": the 500 INT variables, 5,000 hits in the program.
void BM_SearchByNameFirstPage(benchmark::State& state)
{
    runSearch(state, QStringLiteral("var"));
}
BENCHMARK(BM_SearchByNameFirstPage)->Unit(benchmark::kMillisecond);

// No name holds it: every record's variable is looked up for its address.
void BM_SearchByAddressFirstPage(benchmark::State& state)
{
    runSearch(state, QStringLiteral("%mw"));
}
BENCHMARK(BM_SearchByAddressFirstPage)->Unit(benchmark::kMillisecond);

void BM_NextPage(benchmark::State& state)
{
    g_fixture->setSearch(QStringLiteral("var"));
    g_fixture->cross->doFindButtonPush(true);
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            g_fixture->cross->doNextButtonPush();
        else
            g_fixture->cross->doPrivateButtonPush();
        forward = !forward;
    }
    state.counters["pages"] = g_fixture->cross->pageCount();
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto fixture = std::make_shared<Fixture>();
        g_fixture = fixture.get();
        return std::shared_ptr<void>(fixture);
    });
}
