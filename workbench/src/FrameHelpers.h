#pragma once
// Small helpers the frame, the project tree and the dialogs share: icons of
// project-tree nodes, default folders, searches for the project root in an
// item model, and the user manual.

#include <QIcon>
#include <QModelIndex>
#include <QString>
#include <QUrl>

#include <functional>

class QAbstractItemModel;

// The icon of a project-tree node: ":/pt/protree/" + name + "lock" when
// locked + "unused" for a POU or action that is not used + ".png".
QIcon GetProTreeIcon(int type, int subtype, bool locked, bool used);
// The resource path GetProTreeIcon reads.
QString ProTreeIconPath(int type, int subtype, bool locked, bool used);

// A style-sheet resource's text up to its first NUL byte (empty when the
// resource is missing).
QString ResourceStyleSheet(const QString& path);
// The style sheet of the workbench's trees (":/frame/frame/TreeWithLine.css"):
// branch lines, hover and selection.
QString TreeStyleSheet();

// <PLC path>/project and <PLC path>/Library in native separators.
QString GetDefaultProjectDir();
QString GetDefaultLibraryDir();

// From the index upwards, the first index whose node type (Qt::UserRole+1)
// is 0; invalid when there is none.
QModelIndex FindRootAncestorIndex(const QModelIndex& index);
// The first top-level row (column 0) whose node type is 0.
QModelIndex FindRootItemIndex(const QAbstractItemModel* model);

namespace vp::frame {

// <PLC path>/Help/Chinese/KX-Vireoplan使用手册/index.htm
QString UserManualPath();
// How local documents are opened (the desktop's handler unless replaced).
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl& url);

}  // namespace vp::frame

// Opens the user manual with the desktop's handler; without the file, the
// warning "帮助文件不存在！..." and false.
bool OpenUserManual();
