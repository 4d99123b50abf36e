// What the project compile benchmark measures succeeds: the generated
// project of 1,000 POUs compiles, links and writes its outputs with no
// error, and again after one program body changed, to the image a full
// compile gives.

#include "GeneratedProject.h"
#include "StProject.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CompileBenchSmoke, ThousandPousCompileAndLinkWithoutErrors)
{
    const compilebench::GeneratedProject generated = compilebench::generateProject(1000);
    ASSERT_EQ(generated.pous.size(), 1000);
    ASSERT_EQ(generated.tasks.size(), 5);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vp::test::StProject project;
    // The path is set before the compile because the outputs are looked for beside it, as Bench
    // with four extensions.
    CAppGlobalFunc::SetProjectFilePath(dir.filePath(QStringLiteral("Bench.vpk")));
    ASSERT_TRUE(compilebench::buildInto(project, generated)) << project.errors.join('\n').toStdString();

    ASSERT_TRUE(project.compile()) << project.errors.mid(0, 20).join('\n').toStdString();
    EXPECT_EQ(project.cpl.LastErrorCount(), 0);
    EXPECT_FALSE(project.cpl.LastBootFile().isEmpty());
    for (const char* ext : {".vp", ".iec", ".tmp", ".map"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Bench") + QLatin1String(ext)))) << ext;
    const QString map = project.cpl.LastLinkMap();
    // The highest number of each kind is looked up, as 1,000 POUs are split into 400 functions,
    // 300 blocks and 300 programs. The tasks are tested by the first and the last of the five.
    for (const char* name : {"__task_TASK1", "__task_TASK5", "FUN_399", "FB_299", "PRG_299"})
        EXPECT_TRUE(map.contains(QLatin1String(name))) << name;

    const compilebench::GeneratedPou& last = generated.pous.last();
    auto* st = qobject_cast<CSTPOU*>(project.station()->POUs().Lookup(last.name));
    ASSERT_NE(st, nullptr);
    st->setSTCode(compilebench::changedBody(last, 1));
    // What a compile links, apart from the compile time the program
    // information carries.
    auto linked = [&project] {
        // EXPECT_TRUE is used since the ASSERT macros cannot stand in a lambda that returns a
        // value.
        QByteArray image, taskList, ioDescription, programInfo, ioConfig;
        EXPECT_TRUE(project.cpl.LastMemorySections(image, taskList, ioDescription, programInfo, ioConfig));
        return QList<QByteArray>{image, taskList, ioDescription, ioConfig, project.cpl.LastSymbolFile(),
                                 project.cpl.LastLinkMap().toUtf8()};
    };
    const QList<QByteArray> before = linked();
    ASSERT_TRUE(project.compile(false, false)) << project.errors.mid(0, 20).join('\n').toStdString();
    EXPECT_EQ(project.cpl.LastErrorCount(), 0);
    // Taken before the next compile, because the Last getters report on the latest one. Three
    // results are compared: before the change, after the partial compile and after the full one.
    const QList<QByteArray> changed = linked();
    EXPECT_NE(changed.at(0), before.at(0)) << "the changed body is in the new image";
    ASSERT_TRUE(project.compile(false, true));
    // Comparing inside EXPECT_TRUE keeps whole images out of the failure output.
    EXPECT_TRUE(linked() == changed) << "the compile after the change links what a full compile links";
    // The path is global state and would otherwise still name the temporary directory after it has
    // been removed.
    CAppGlobalFunc::SetProjectFilePath(QString());
}
