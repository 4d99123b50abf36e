// Values written, preset and forced online: the value project (an
// enumeration ModeE, a global gMode of it) opened through 文件 → 打开,
// compiled and simulated; the write dialog opened by a double click on gMode
// in Main's ST text. And the compile key pressed in the project tree right
// after a dialog closed.

#include "RoadSteps.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableWidget>

namespace {

using vp::road::Road;

const QString kVar = QStringLiteral("gMode");

// The value project open, compiled, simulated and run; Main's window.
QWidget* valuesOnline(Road& road)
{
    const QString path = qEnvironmentVariable("VP_ROAD_WORK") + QStringLiteral("/Vireoplan/project/Values/Values.vpk");
    roads::openProject(road, path);
    const QString compiled = roads::compile(road);
    road.require(compiled.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" 0 错误")),
                 QStringLiteral("the value project compiles:\n%1").arg(compiled));
    roads::startSimulation(road);
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    road.require(main && main->findChild<QsciScintilla*>(), QStringLiteral("Main opens in the ST editor"));
    return main;
}

// The value Main's text shows for gMode once it has one.
QString shownMode(Road& road, QWidget* main)
{
    QString shown;
    road.waitFor([&] {
        shown = roads::inlineValue(main, kVar);
        return !shown.isEmpty();
    });
    return shown;
}

// The write dialog on gMode: the value typed, then the button clicked. A
// message on the way is noted and closed; answers whether the dialog took
// the value (it closed by itself).
bool throughDialog(Road& road, QWidget* main, const QString& value, const QString& button, QString* note = nullptr)
{
    bool closed = false;
    road.onDialog([](QWidget* w) { return w->inherits("CDlgWriteVar"); }, [&](QWidget* dialog) {
        auto* input = dialog->findChild<QLineEdit*>(QStringLiteral("value"));
        road.require(input && input->isVisible(), QStringLiteral("the write dialog takes a typed value for %1").arg(kVar));
        road.click(input, input->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(value);
        road.shot(QStringLiteral("dialog_") + button, dialog);
        QAbstractButton* b = road.button(dialog, button);
        road.require(b && b->isEnabled(), QStringLiteral("the write dialog offers %1").arg(button));
        road.onDialog([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                      [&road, note](QWidget* box) {
                          if (note)
                              *note = Road::widgetTexts(box);
                          road.note(QStringLiteral("message: ") + Road::widgetTexts(box));
                          road.clickButton(box, QStringLiteral("确定"));
                      },
                      true);
        road.clickButton(dialog, button);
        closed = !dialog->isVisible();
        road.dropOptionalDialogs();
        if (!closed)
            road.clickButton(dialog, QStringLiteral("关闭"));
    });
    roads::doubleClickText(road, main->findChild<QsciScintilla*>(), kVar);
    road.requireDialogsDone(QStringLiteral("the write dialog of %1").arg(kVar));
    return closed;
}

// Waits for reads made after the step before, then for the value shown.
void shows(Road& road, QWidget* main, const QString& value, const QString& what)
{
    roads::waitReads(road, 1);
    const bool shown = road.waitFor([&] { return roads::inlineValue(main, kVar) == value; });
    road.check(shown, QStringLiteral("%1 (%2 shows \"%3\")").arg(what, kVar, roads::inlineValue(main, kVar)));
}

}  // namespace

// An enumeration's value written by its name and by its number, and shown
// by its name.
VP_ROAD(enum_values)
{
    QWidget* main = valuesOnline(road);
    const QString first = shownMode(road, main);
    road.check(first == QStringLiteral("Manual"),
               QStringLiteral("%1 shows the name of its first value, Manual (shows \"%2\")").arg(kVar, first));

    QString refused;
    road.check(throughDialog(road, main, QStringLiteral("Auto"), QStringLiteral("写入"), &refused),
               QStringLiteral("the write dialog takes Auto for %1 (%2)").arg(kVar, refused));
    shows(road, main, QStringLiteral("Auto"), QStringLiteral("%1 reads back Auto").arg(kVar));
    road.shot(QStringLiteral("auto_written"));

    refused.clear();
    road.check(throughDialog(road, main, QStringLiteral("0"), QStringLiteral("写入"), &refused),
               QStringLiteral("the write dialog takes 0, Manual's number, for %1 (%2)").arg(kVar, refused));
    shows(road, main, QStringLiteral("Manual"), QStringLiteral("%1 reads back Manual").arg(kVar));

    // A number that is no value of ModeE is refused, and nothing is written.
    refused.clear();
    road.check(!throughDialog(road, main, QStringLiteral("5"), QStringLiteral("写入"), &refused) &&
                   refused.contains(QStringLiteral("不是ModeE类型的有效值")),
               QStringLiteral("the write dialog refuses 5 for %1 (%2)").arg(kVar, refused));
    roads::waitReads(road, 2);
    road.check(roads::inlineValue(main, kVar) == QStringLiteral("Manual"),
               QStringLiteral("%1 still shows Manual (shows \"%2\")").arg(kVar, roads::inlineValue(main, kVar)));
    roads::leaveSimulation(road);
}

// Values preset in the write dialog are written and forced by the Online
// menu's 写入变量 and 强制变量.
VP_ROAD(preset_values)
{
    QWidget* main = valuesOnline(road);
    road.require(shownMode(road, main) == QStringLiteral("Manual"), QStringLiteral("%1 starts at Manual").arg(kVar));

    road.check(throughDialog(road, main, QStringLiteral("Auto"), QStringLiteral("预置")),
               QStringLiteral("the write dialog presets Auto for %1").arg(kVar));
    roads::waitReads(road, 2);
    road.check(roads::inlineValue(main, kVar) == QStringLiteral("Manual"),
               QStringLiteral("a preset alone writes nothing (%1 shows \"%2\")").arg(kVar, roads::inlineValue(main, kVar)));
    road.menu({QStringLiteral("在线"), QStringLiteral("写入变量")});
    shows(road, main, QStringLiteral("Auto"), QStringLiteral("写入变量 writes the preset Auto"));
    road.shot(QStringLiteral("preset_written"));

    road.check(throughDialog(road, main, QStringLiteral("Manual"), QStringLiteral("预置")),
               QStringLiteral("the write dialog presets Manual for %1").arg(kVar));
    road.menu({QStringLiteral("在线"), QStringLiteral("强制变量")});
    shows(road, main, QStringLiteral("Manual"), QStringLiteral("强制变量 forces the preset Manual"));
    QString list;
    road.onDialog([](QWidget* w) { return w->inherits("CDlgForceVarList"); }, [&road, &list](QWidget* dialog) {
        for (QTableWidget* table : dialog->findChildren<QTableWidget*>())
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (table->item(row, column))
                        list += table->item(row, column)->text() + QLatin1Char(' ');
        road.shot(QStringLiteral("force_list"), dialog);
        road.clickButton(dialog, QStringLiteral("关闭"));
    });
    road.menu({QStringLiteral("在线"), QStringLiteral("强制变量列表")});
    road.requireDialogsDone(QStringLiteral("the force list"));
    road.check(list.contains(kVar) && list.contains(QStringLiteral("Manual")),
               QStringLiteral("the force list holds %1 = Manual (%2)").arg(kVar, list));
    roads::leaveSimulation(road);
}

namespace {

// The compile runs: the syntax check window gets its lines again.
bool compiledBy(Road& road, int key)
{
    QTableWidget* lines = nullptr;
    for (QTableWidget* table : road.main()->findChildren<QTableWidget*>())
        if (table->inherits("CSyntaxTableWidget"))
            lines = table;
    road.require(lines != nullptr, QStringLiteral("the main window has its syntax check window"));
    int inserted = 0;
    const QMetaObject::Connection counting =
        QObject::connect(lines->model(), &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    road.key(key);
    const bool ran = road.waitFor([&] {
        return inserted > 0 && roads::syntaxLines(road).join(QLatin1Char('\n')).contains(QStringLiteral("编译完成"));
    });
    QObject::disconnect(counting);
    return ran;
}

QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("nothing");
}

}  // namespace

// F11 with the keyboard in the project tree compiles, also right after a
// dialog opened from the tree closed.
VP_ROAD(compile_key_after_dialog)
{
    const QModelIndex row = road.requireRow({QStringLiteral("Sample"), QStringLiteral("程序块"), QStringLiteral("Main")});
    road.clickRow(row);
    road.check(compiledBy(road, Qt::Key_F11), QStringLiteral("F11 in the project tree compiles"));

    road.onDialog([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; }, [&road](QWidget* dialog) {
        road.shot(QStringLiteral("properties"), dialog);
        road.clickButton(dialog, QStringLiteral("取消"));
    });
    road.rowMenu(row, {QStringLiteral("属性")});
    road.requireDialogsDone(QStringLiteral("Main's properties"));
    const bool back = road.waitFor([&road] {
        return QApplication::focusWidget() == road.projectTree() && road.main()->isActiveWindow();
    });
    road.require(back, QStringLiteral("the keyboard is back in the project tree when the dialog closes (it is at %1)")
                           .arg(focusName()));
    road.check(compiledBy(road, Qt::Key_F11), QStringLiteral("F11 right after the dialog compiles"));
    road.check(compiledBy(road, Qt::Key_F11), QStringLiteral("F11 once more compiles"));
    road.shot(QStringLiteral("compiled"));

    // The modeless find dialog has the keyboard: F11 compiles there too, and
    // once it is closed, in the main window again.
    road.menu({QStringLiteral("编辑"), QStringLiteral("查找")});
    QWidget* find = nullptr;
    road.waitUntil([&find] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CDlgFind") && w->isVisible())
                find = w;
        return find != nullptr;
    },
                   QStringLiteral("编辑 → 查找 shows the find dialog"));
    auto* text = find->findChild<QLineEdit*>();
    road.require(text != nullptr, QStringLiteral("the find dialog has its text field"));
    road.click(text, text->rect().center());
    road.waitUntil([text] { return QApplication::focusWidget() == text; },
                   QStringLiteral("the keyboard is in the find dialog's text field"));
    road.check(compiledBy(road, Qt::Key_F11), QStringLiteral("F11 in the modeless find dialog compiles"));
    road.clickButton(find, QStringLiteral("取消"));
    // The compile focused the main window meanwhile: the keyboard goes back
    // there.
    road.require(road.waitFor([&road] {
        return road.main()->isActiveWindow() && QApplication::focusWidget() &&
               QApplication::focusWidget()->window() == road.main();
    }),
                 QStringLiteral("the keyboard is back in the main window when the find dialog closes (it is at %1)")
                     .arg(focusName()));
    road.check(compiledBy(road, Qt::Key_F11), QStringLiteral("F11 after the find dialog compiles"));
}
