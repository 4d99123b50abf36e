#pragma once
// Pieces the port classes share on their pages and menus: the information
// tab "信息" (seven rows; "供应商" Tervalis, "组", "ID" and "模块号" "-") and
// the port menu of "打开" and, while editing is allowed, "添加".

#include <QString>

class QMenu;
class QTabWidget;
class QWidget;

// Adds the tab "信息" with the rows "名称", "供应商", "组", "类型", "ID",
// "模块号", "说明"; the page.
QWidget* HWAddPortInfoPage(QTabWidget* tabs, const QString& name, const QString& type, const QString& description);

// "打开" (emits the project tree's openObject) when the project tree dock
// exists, then "添加" (addModule) when the main window allows editing;
// nothing without the dock.
void HWAddPortMenu(QMenu* menu);
