// A CFC program that calls a library function with a body of its own, and
// nothing else calls it: the project compile takes the function in because
// the chart's box names it, links it and the program runs on the virtual
// machine.
#include "LinkRunner.h"
#include "StProject.h"

#include "CFCTestSupport.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <serialize/ProjectFile.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The library "Tools.vlk" in the folder: FUNCTION Twice, written in ST.
bool writeTools(const QString& dir, QString* why)
{
    const vp::DocumentInfo before = CAppGlobalFunc::GetDocumentInfo();
    bool ok = false;
    {
        vp::test::ProjectBuilder b;
        b.project(QStringLiteral("Tools"), vp::ProjectType::Library);
        b.pou(QStringLiteral("FUNCTION Twice : INT VAR_INPUT X : INT; END_VAR"), QString(), vp::PouLang::ST);
        auto* twice = qobject_cast<CSTPOU*>(b.station()->POUs().Lookup(QStringLiteral("Twice")));
        if (!twice) {
            *why = QStringLiteral("no ST function");
        } else {
            twice->setSTCode(QStringLiteral("Twice := X * 2;"));
            const vp::ProjectFile::Result r =
                vp::ProjectFile::write(QDir(dir).filePath(QStringLiteral("Tools.vlk")), *b.station(), true);
            ok = r.ok();
            if (!ok)
                *why = r.message + QLatin1Char(' ') + r.detail;
        }
    }
    CAppGlobalFunc::SetDocumentInfo(before);
    return ok;
}

}  // namespace

TEST(CfcRun, ALibraryFunctionCalledOnlyFromABoxIsCompiledAndRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString why;
    ASSERT_TRUE(writeTools(dir.path(), &why)) << why.toStdString();

    vp::test::StProject project;
    const QString savedDir = CAppGlobalFunc::GetProjectFileDir();
    CAppGlobalFunc::SetProjectFileDir(dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(project.addLibrary(QStringLiteral("Standard.vlk")));
    ASSERT_TRUE(project.addLibrary(QStringLiteral("Tools.vlk"))) << project.errors.join('\n').toStdString();
    project.addGlobals(QStringLiteral("VAR_GLOBAL N : INT := 21; Y : INT; END_VAR"));
    project.builder.pou(QStringLiteral("PROGRAM MAIN"), QString(), vp::PouLang::CFC);
    auto* main = qobject_cast<CCFCPOU*>(project.station()->POUs().Lookup(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    // N -> Twice -> Y
    CCFCInput* n = cfctest::addInput(main, QStringLiteral("N"), 100, 100);
    CCFCBox* twice = cfctest::addBox(main, QStringLiteral("Twice"), 200, 80);
    CCFCOutput* y = cfctest::addOutput(main, QStringLiteral("Y"), 360, 100);
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(twice->GetInputPinByName(QStringLiteral("X")), nullptr);
    cfctest::link(main, n->GetOutputPin(0), twice->GetInputPinByName(QStringLiteral("X")));
    cfctest::link(main, twice->GetOutputPin(1), y->GetInputPin(0));
    project.addTask(QStringLiteral("T1"), 10000, {QStringLiteral("MAIN")});

    ASSERT_TRUE(project.compile()) << project.errors.join('\n').toStdString();
    // In the compile order, after the project's own POU.
    EXPECT_GT(project.cpl.GetPOUIndex(QStringLiteral("Twice")), 0);

    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, 0)) << run.error;
    vp::Layout::Location where;
    ASSERT_TRUE(project.station()->DataLayout().locate(QStringLiteral("Y"), where));
    EXPECT_EQ(run.at<qint16>(where.dataOffset), 42);
    CAppGlobalFunc::SetProjectFileDir(savedDir);
}
