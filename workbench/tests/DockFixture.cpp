/*
 * Builds a project from type, group and POU declarations, writes it to disk and has the bench's
 * main window open the file; two further helpers add POUs and actions in memory. Problems while
 * building, writing or opening become test failures that do not stop the function, so the caller
 * still gets the path back. addPou() works on the open station, so a project must be open first.
 */
#include "DockFixture.h"

#include "CEditorMainWin.h"

#include <iectextedit/CSTPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <testsupport/StubPou.h>
#include <serialize/ProjectFile.h>
#include <projdata/VpCodes.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QDir>

namespace wbtest {

QString openProjectWithTypes(OnlineBench& bench, const QString& name, const QStringList& types,
                             const QList<QPair<QString, QString>>& pous, const QList<QPair<QString, QString>>& groups)
{
    // "Demo" gives the folder "Demo" in the bench's work directory and the file "Demo/Demo.vpk".
    const QString folder = bench.path(name);
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".vpk");
    {
        // The inner block ends the builder's life before the window opens the file.
        vp::test::ProjectBuilder b;
        b.project(name, vp::ProjectType::Project);
        for (const QString& type : types)
            b.type(type);
        for (const auto& group : groups)
            b.group(group.first, group.second);
        for (const auto& pou : pous) {
            b.pou(pou.first, pou.second, vp::PouLang::ST);
            // "PROGRAM MAIN\nVAR" is cut to its first line "PROGRAM MAIN", whose second word is
            // "MAIN".
            const QString pouName = pou.first.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1, 1);
            if (auto* st = dynamic_cast<CSTPOU*>(b.pouNamed(pouName)))
                st->setSTCode(pou.second);
            else
                ADD_FAILURE() << "no ST POU " << pouName.toStdString();
        }
        // The task runs the first program.
        for (const auto& pou : pous)
            if (pou.first.startsWith(QLatin1String("PROGRAM "))) {
                // One task is enough, so the loop ends at the first program; function blocks
                // listed before it are passed over.
                b.task(QStringLiteral("Task1"), 0, 10000,
                       {pou.first.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('\n'), 0, 0)});
                break;
            }
        EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
        const vp::ProjectFile::Result written = vp::ProjectFile::write(file, *b.station(), false);
        EXPECT_TRUE(written.ok()) << written.message.toStdString();
    }
    EXPECT_TRUE(bench.win->OpenProjectFile(file));
    return file;
}

CPOU* addPou(quint8 language, const QString& name, quint8 pouType)
{
    vp::test::registerStubPouClasses();
    CPOU* pou = CPOUFactory::Create(language);
    pou->SetPOUName(name);
    pou->SetPOUType(pouType);
    OnlineBench::station()->POUs().Add(pou);
    return pou;
}

CPOU* addAction(CPOU* sfc, quint8 language, const QString& name)
{
    CPOU* action = CPOUFactory::Create(language);
    action->SetPOUName(name);
    action->SetPOUType(vp::PouType::Action);
    // A refused action has no parent to own it, so it is deleted here and the caller gets null.
    if (!sfc->AddChildPOU(action)) {
        ADD_FAILURE() << "action not taken " << name.toStdString();
        delete action;
        return nullptr;
    }
    return action;
}

}  // namespace wbtest
