/*
 * Puts the fixture project behind a real main window, finds tree items by short paths and compares
 * the project with what a save and a reopen give back. The constructor fills the station first and
 * builds the tree last; the lookups then work on the dock's tree, so a change made directly in the
 * model needs rebuild() to show. Comparisons are made on text dumps of the model and the tree.
 */
#include "TreeCommandsFixture.h"

#include "CEditorMainWin.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeModel.h"
#include "projecttree/CProMgrTreeView.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <QApplication>
#include <QDir>
#include <QFile>

namespace tctest {

Bench::Bench(const std::function<void(vp::test::ProjectBuilder&)>& extra)
{
    // The commands' language hooks are observed through stub POUs, also for
    // the languages whose real classes this program links.
    vp::test::registerStubPouClasses(true);
    pttest::buildFixture(b, dp);
    if (extra)
        extra(b);
    // Covers the steps extra added. It is an EXPECT because a constructor cannot hold the fatal
    // ASSERT macros.
    EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
    CStation* station = b.station();
    station->SetBaseCplContainer(&cpl);
    // An action has a node in the folder tree below its SFC POU, as the
    // action command makes it.
    station->AddPouTreeNode(QStringLiteral("SEQ.Act1"), station->FindPouTreeNode(QStringLiteral("SEQ")));
    CAppGlobalFunc::SetProjectFileDir(work.path() + QLatin1Char('/'));
    CAppGlobalFunc::SetIsNewProject(0);
    dock = win->GetProMgrDockWin();
    view = dock->GetTreeView();
    rebuild();
}

Bench::~Bench()
{
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // The window belongs to the base class and outlives the members of Bench, the builder's
    // station among them. The work windows are therefore closed here, while the POUs and the
    // factory still exist.
    win->CloseAllWorkWins();
    if (CStation* station = b.station()) {
        station->SetBaseDpContainer(nullptr);
        station->SetBaseCplContainer(nullptr);
    }
}

void Bench::rebuild()
{
    EXPECT_TRUE(dock->InitTreeModel(true));
    view->expandAll();
}

// In "T1/MAIN" T1 is no POU, so it is found by its text and MAIN is searched below it; in
// "SEQ/Act1" the POU item itself is the parent. If the first part is not found, the invalid index
// makes the second search start at the root. A path with more than one slash is looked up whole,
// as a single name.
QModelIndex Bench::at(const QString& path) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() == 2) {
        const QModelIndex pouItem = dock->FindPouItemIndex(parts.first());
        const QModelIndex parent = pouItem.isValid() ? pouItem : dock->FindItemByName(QModelIndex(), parts.first());
        return dock->FindItemByName(parent, parts.last());
    }
    const QModelIndex pouItem = dock->FindPouItemIndex(path);
    return pouItem.isValid() ? pouItem : dock->FindItemByName(QModelIndex(), path);
}

bool Bench::select(const QString& path)
{
    const QModelIndex i = at(path);
    if (!i.isValid())
        return false;
    view->setCurrentIndex(i);
    return true;
}

CPOU* Bench::pou(const QString& name) const
{
    // The map is keyed by upper-case names, so "main" finds MAIN.
    return b.station()->POUs().Lookup(name.toUpper());
}

vp::test::CStubPOU* Bench::stub(const QString& name) const
{
    return qobject_cast<vp::test::CStubPOU*>(pou(name));
}

QString Bench::tree() const
{
    return pttest::dumpTree(dock->Model());
}

QString Bench::model() const
{
    return vp::test::ModelDump::dump(*b.station());
}

QStringList Bench::rows(const QString& path) const
{
    QStringList texts;
    const QModelIndex parent = at(path);
    const QAbstractItemModel* m = parent.model();
    // An invalid index has no model, so an unknown path ends the loop at once and gives an empty
    // list.
    for (int row = 0; m && row < m->rowCount(parent); ++row)
        texts << m->index(row, 0, parent).data(Qt::DisplayRole).toString();
    return texts;
}

// The early returns leave treeDifference as it was and report the failed step in the result.
QString Bench::roundTrip(QString* treeDifference, CStation* saved) const
{
    CStation* station = saved ? saved : b.station();
    const QString folder = QDir(work.path()).filePath(QStringLiteral("Demo"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("Demo.vpk"));
    if (!vp::ProjectFile::write(file, *station).ok())
        return QStringLiteral("not written");
    const QString before = vp::test::ModelDump::dump(*station);
    // This is the dock's tree as last built, also when another station is passed in.
    const QString beforeTree = tree();
    CStation other;
    vp::test::FakeDpContainer otherDp;
    other.SetBaseDpContainer(&otherDp);
    QString afterTree;
    {
        // The dock built below is given no station, so the reread one has to be the current one
        // until its tree is dumped. The dock is destroyed before the scope ends.
        vp::StationScope scope(&other);
        if (!vp::ProjectFile::read(file, other).ok())
            return QStringLiteral("not read");
        // Which POUs are called is found by a compile, not saved: the
        // reopened POUs are called as before, so the tree looks the same.
        for (CPOU* pou : other.POUs().InOrder()) {
            const CPOU* was = station->POUs().Lookup(pou->GetPOUName());
            pou->SetPOUCalled(was && was->IsPOUCalled() ? 1 : 0);
            for (CPOU* child : pou->GetChildPOUMap().InOrder()) {
                const CPOU* wasChild = was ? was->GetChildPOUMap().Lookup(child->GetPOUName()) : nullptr;
                child->SetPOUCalled(wasChild && wasChild->IsPOUCalled() ? 1 : 0);
            }
        }
        CProMgrDockWin reopened(QStringLiteral("工程管理窗口"), nullptr);
        reopened.InitTreeModel(true);
        afterTree = pttest::dumpTree(reopened.Model());
    }
    const QString after = vp::test::ModelDump::dump(other);
    // otherDp is declared after other and destroyed before it, so the station must drop the
    // address first.
    other.SetBaseDpContainer(nullptr);
    if (treeDifference)
        *treeDifference = vp::test::ModelDump::firstDifference(beforeTree, afterTree);
    return vp::test::ModelDump::firstDifference(before, after);
}

// A failed step shows up in the model part: an unreadable file gives "model: not read tree: ".
QString Bench::savedDifference(CStation* station) const
{
    QString treeDifference;
    const QString modelDifference = roundTrip(&treeDifference, station);
    if (modelDifference.isEmpty() && treeDifference.isEmpty())
        return QString();
    return QStringLiteral("model: %1 tree: %2").arg(modelDifference, treeDifference);
}

QStringList Bench::logLines() const
{
    QFile file(CAppGlobalFunc::GetOperationLogPath());
    // A log that cannot be opened counts as one without lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void shoot(QWidget* widget, const char* name)
{
    widget->show();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(widget, QLatin1String(name)).isEmpty()) << name;
}

}  // namespace tctest
