// A function block and a structure renamed in the project tree as a user
// renames them (the row's context menu 重命名, the new name typed): the
// project compiles without an error, and after a save and a reopen the
// declarations of them (a program's variables, an array, a structure's
// member, a global variable) and the boxes that call the block (LD, CFC)
// name them by their new names; a block whose name only contains the old
// one keeps its own.

#include "RoadSteps.h"

#include <cfc/CFCBox.h>
#include <ladder/LDElements.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMainWindow>

namespace {

using vp::road::Road;

const QString kOld = QStringLiteral("MyFb");
const QString kNew = QStringLiteral("MyBlock");

// The declared type of a variable or structure member as the model holds
// it ("Cabinet.d" a member of the structure Cabinet), read to check.
QString declared(const QString& path)
{
    CBaseDB* var = nullptr;
    if (path.startsWith(QLatin1String("Cabinet."))) {
        if (CStation* station = CAppGlobalFunc::GetStation())
            station->UserTypes().LookupStructValue(QStringLiteral("Cabinet"), path.mid(8), var);
    } else {
        CAppGlobalFunc::LookupMonitorVar(path, var);
    }
    return var ? var->GetDisplayType() : QStringLiteral("(none)");
}

struct Declaration {
    const char* path;
    const char* renamed;  // its type after the rename
};

const Declaration kDeclarations[] = {
    {"StProg.Fb1", "MyBlock"},
    {"StProg.many", "ARRAY[1..3] OF MyBlock"},
    {"StProg.c", "Cabinet"},
    {"StProg.c.d", "MyBlock"},
    {"Cabinet.d", "MyBlock"},
    {"Cabinet.ds", "ARRAY[0..1] OF MyBlock"},
    {"g", "MyBlock"},
    {"gs", "ARRAY[1..2] OF MyBlock"},
    {"LdProg.LdFb", "MyBlock"},
    {"CfcProg.CfcFb", "MyBlock"},
    {"StProg.x", "MyFbX"},
};

void checkDeclarations(Road& road, const QString& when)
{
    for (const Declaration& d : kDeclarations) {
        const QString path = QLatin1String(d.path);
        road.check(declared(path) == QLatin1String(d.renamed),
                   QStringLiteral("%1: %2 is declared %3 (%4)").arg(when, path, QLatin1String(d.renamed), declared(path)));
    }
}

// The type names of the boxes the open chart shows.
QStringList boxTypes(QGraphicsView* chart)
{
    QStringList types;
    if (chart && chart->scene())
        for (QGraphicsItem* item : chart->scene()->items(Qt::AscendingOrder)) {
            if (auto* ld = dynamic_cast<CLDBox*>(item))
                types << ld->GetText() + QLatin1Char(':') + ld->GetInstanceName();
            else if (auto* cfc = dynamic_cast<CCFCBox*>(item))
                types << cfc->GetElementText() + QLatin1Char(':') + cfc->GetInstanceName();
        }
    return types;
}

void checkBoxes(Road& road, const QString& when)
{
    const struct {
        const char* pou;
        const char* box;
    } charts[] = {{"LdProg", "MyBlock:LdFb"}, {"CfcProg", "MyBlock:CfcFb"}};
    for (const auto& c : charts) {
        roads::openPou(road, QLatin1String(c.pou));
        QGraphicsView* chart = road.activeChart();
        road.require(chart != nullptr, QStringLiteral("%1 shows its chart").arg(QLatin1String(c.pou)));
        const QString wanted = QLatin1String(c.box);
        road.check(road.waitFor([&] { return boxTypes(chart) == QStringList{wanted}; }),
                   QStringLiteral("%1: %2's box is %3 (%4)")
                       .arg(when, QLatin1String(c.pou), wanted, boxTypes(chart).join(QStringLiteral(", "))));
        road.shot(QStringLiteral("%1_%2").arg(QLatin1String(c.pou), when));
    }
}

QString errorsOf(const QString& compiled)
{
    return compiled.section(QLatin1Char('\n'), 0, 0);
}

// The row's context menu 重命名, the new name typed into the dialog, 确定;
// waits until the tree lists the row by its new name.
void renameRow(Road& road, const QStringList& row, const QString& dialogName, const QString& newName,
               const QString& newRow)
{
    road.onDialog([dialogName](QWidget* w) { return w->objectName() == dialogName; },
                  [&road, newName](QWidget* dialog) {
                      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("LENew"));
                      road.require(name != nullptr, QStringLiteral("the rename dialog has its new-name field"));
                      road.click(name, name->rect().center());
                      road.key(Qt::Key_A, Qt::ControlModifier);
                      road.type(newName);
                      road.shot(QStringLiteral("rename_") + newName, dialog);
                      road.clickButton(dialog, QStringLiteral("确定"));
                  });
    road.rowMenu(road.requireRow(row), {QStringLiteral("重命名")});
    road.requireDialogsDone(QStringLiteral("renaming %1").arg(row.last()));
    QStringList renamed = row;
    renamed.last() = newRow;
    road.waitUntil([&] { return road.treeRow(renamed).isValid(); },
                   QStringLiteral("the tree lists %1 as %2").arg(row.last(), newRow));
    road.check(!road.treeRow(row).isValid(), QStringLiteral("no row %1 is left").arg(row.last()));
}

}  // namespace

VP_ROAD(rename_compiles)
{
    const QString file = road.installDir() + QStringLiteral("/project/Rename/Rename.vpk");
    roads::openProject(road, file);
    const QString project = road.rowTexts().value(0);
    const QStringList blocks{project, QStringLiteral("功能块")};

    const QString before = roads::compile(road);
    road.require(errorsOf(before).contains(QStringLiteral(" 0 错误")),
                 QStringLiteral("the project compiles before the rename:\n%1").arg(before));
    // The LD program's window is open while its block is renamed; the CFC
    // program's is not.
    roads::openPou(road, QStringLiteral("LdProg"));

    renameRow(road, blocks + QStringList{kOld + QStringLiteral("(FB)")}, QStringLiteral("CDlgRenamePOU"), kNew,
              kNew + QStringLiteral("(FB)"));
    road.check(road.treeRow(blocks + QStringList{QStringLiteral("MyFbX(FB)")}).isValid(),
               QStringLiteral("the block MyFbX keeps its name"));
    // A structure the same way: its variables follow.
    renameRow(road, {project, QStringLiteral("数据类型"), QStringLiteral("Cell")}, QStringLiteral("CDlgRenameDataType"),
              QStringLiteral("Cabinet"), QStringLiteral("Cabinet"));
    checkDeclarations(road, QStringLiteral("renamed"));
    checkBoxes(road, QStringLiteral("renamed"));

    const QString after = roads::compile(road);
    road.note(after);
    road.check(errorsOf(after).contains(QStringLiteral(" 0 错误")),
               QStringLiteral("the project compiles after the rename:\n%1").arg(after));
    road.check(!after.contains(QStringLiteral("类型%1不存在").arg(kOld)),
               QStringLiteral("no declaration names the old type %1").arg(kOld));
    road.shot(QStringLiteral("compiled"));

    roads::saveProject(road);
    roads::closeProject(road);
    roads::openProject(road, file);
    checkDeclarations(road, QStringLiteral("reopened"));
    checkBoxes(road, QStringLiteral("reopened"));
    const QString reopened = roads::compile(road);
    road.check(errorsOf(reopened).contains(QStringLiteral(" 0 错误")),
               QStringLiteral("the reopened project compiles:\n%1").arg(reopened));
}
