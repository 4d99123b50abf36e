#pragma once
// Small pieces the node bases share on their pages and menus: message boxes
// through the UI seam, the edit state of a page's widgets, the context-menu
// entries that emit the project tree's signals, the shown value of a
// device-information row and the page layout.

#include <common/UiHost.h>

#include <QList>
#include <QString>

class CUnknown;
class QAction;
class QComboBox;
class QFormLayout;
class QMenu;
class QScrollArea;
class QWidget;
struct tagHWDevInfoItem;

// A modal box with the one button "确定" (or the given buttons); the
// button pressed.
int HWMessageBox(vp::ui::Icon icon, const QString& title, const QString& text, int buttons = vp::ui::Ok);
inline void HWInformation(const QString& text) { HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), text); }

// Enables or disables every push button, radio button, spin box, combo box,
// check box and line edit below the widget; tree views get or lose their
// edit triggers; a table widget stays enabled read-only with its cell
// widgets disabled.
void HWApplyEditState(QWidget* widget, bool editable);

// An entry of a node's context menu that emits the signal (SIGNAL() text)
// of the menu's parent, the project tree view; the entry (null without a
// menu).
QAction* HWAddMenuEntry(QMenu* menu, const QString& text, const char* treeSignal);

// A style-sheet resource's text (empty when the resource is missing, as in
// the tests, which have no workbench resources).
QString HWResourceStyleSheet(const QString& resource);

// The second column of a device-information row: its fixed text, else the
// node's value for the row's key.
QString HWDeviceInfoText(CUnknown* node, const tagHWDevInfoItem* row);

// The text of an application resource up to its first zero byte (empty
// when there is none).
QString HWResourceText(const QString& path);
// The workbench's table style (":/frame/frame/ViewBase.css") followed by the
// cell padding of the hardware tables.
QString HWViewTableStyleSheet();

// A scroll area holding a widget with a form layout (minimum-size
// constraint, spacing 10 both ways); the layout through `form`.
QScrollArea* HWNewFormPage(QFormLayout*& form);

// A page's task selector ("No Task" first, then the tasks) follows a change
// of the project's task list without counting as the user's choice: 1 a task
// added, 2 one deleted (the selector falls back to "No Task" when it showed
// it), 3 one renamed; other kinds change nothing.
void HWFollowTaskList(QComboBox* box, int operateType, const QList<QString>& orgList, const QString& orgTaskName,
                      const QString& destTaskName);
