/*
 * Turns the type and state of a project-tree node into an icon, and gives the trees and dialogs
 * their style sheets, default folders, root lookup and user manual. An icon request goes from the
 * type to a name, from the name to a resource path, and from the path to a cache that lives as
 * long as the process. Local documents open through one shared, replaceable opener, so a
 * replacement has to be set before the first call that should use it.
 */
#include "FrameHelpers.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>

namespace {

QString iconNamePart(int type, int subtype)
{
    switch (type) {
    case 1: return QStringLiteral("datatype");
    case 2: return subtype == 11 ? QStringLiteral("struct") : QStringLiteral("enum");
    case 4: return QStringLiteral("globalvar");
    case 5: return QStringLiteral("globalTable");
    case 9: return QStringLiteral("libmgr");
    case 10: return QStringLiteral("lib");
    case 11: return QStringLiteral("device");
    case 12:
    case 13:
    case 19: return QStringLiteral("folder");
    case 15: return QStringLiteral("taskcfg");
    case 16: return QStringLiteral("task");
    case 17:
    case 20:
    case 21:
    case 27:
        // These node types are told apart by their subtype, numbered like the languages of the
        // tool bars: 0 LD, 1 CFC, 3 SFC. ST (2) and other numbers get the text editor icon.
        switch (subtype) {
        case 0: return QStringLiteral("ld");
        case 1: return QStringLiteral("cfc");
        case 3: return QStringLiteral("sfc");
        default: return QStringLiteral("texteditor");
        }
    case 18: return QStringLiteral("program");
    case 28: return QStringLiteral("oplog");
    case 29: return QStringLiteral("crossreference");
    default: return QStringLiteral("prgname");
    }
}

bool isPouNode(int type)
{
    return type == 17 || type == 20 || type == 21 || type == 27;
}

constexpr int kNodeTypeRole = Qt::UserRole + 1;

vp::frame::UrlOpener& urlOpener()
{
    static vp::frame::UrlOpener opener;
    return opener;
}

}  // namespace

QString ProTreeIconPath(int type, int subtype, bool locked, bool used)
{
    // Type 17 with subtype 0, locked and not used, gives ":/pt/protree/ldlockunused.png". A folder
    // (type 12) ignores the used flag.
    return QStringLiteral(":/pt/protree/%1%2%3.png")
        .arg(iconNamePart(type, subtype), locked ? QStringLiteral("lock") : QString(),
             isPouNode(type) && !used ? QStringLiteral("unused") : QString());
}

QIcon GetProTreeIcon(int type, int subtype, bool locked, bool used)
{
    // A tree of a large project asks for the same few icons again and
    // again; each resource image is decoded once. The cache is never
    // destroyed: its pixmaps must not outlive the application object.
    static auto* icons = new QHash<QString, QIcon>;
    const QString path = ProTreeIconPath(type, subtype, locked, used);
    auto it = icons->constFind(path);
    // A missing resource is stored as a null icon too, so later requests skip the file test.
    if (it == icons->cend())
        it = icons->insert(path, QFile::exists(path) ? QIcon(path) : QIcon());
    return it.value();
}

QString TreeStyleSheet()
{
    return ResourceStyleSheet(QStringLiteral(":/frame/frame/TreeWithLine.css"));
}

QString ResourceStyleSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = file.readAll();
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    return QString::fromUtf8(text);
}

QString GetDefaultProjectDir()
{
    return QDir::toNativeSeparators(CAppGlobalFunc::getPlcPath() + QDir::separator() + QStringLiteral("project"));
}

QString GetDefaultLibraryDir()
{
    return QDir::toNativeSeparators(CAppGlobalFunc::getPlcPath() + QDir::separator() + QStringLiteral("Library"));
}

QModelIndex FindRootAncestorIndex(const QModelIndex& index)
{
    QModelIndex i = index;
    while (i.row() >= 0 && i.column() >= 0 && i.model()) {
        // An index that has no data for this role gives an invalid QVariant, which toInt() turns
        // into 0, so it counts as a root as well.
        if (i.data(kNodeTypeRole).toInt() == 0)
            return i;
        i = i.parent();
    }
    return QModelIndex();
}

QModelIndex FindRootItemIndex(const QAbstractItemModel* model)
{
    if (!model)
        return QModelIndex();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex i = model->index(row, 0);
        if (i.isValid() && i.data(kNodeTypeRole).toInt() == 0)
            return i;
    }
    return QModelIndex();
}

namespace vp::frame {

QString UserManualPath()
{
    return CAppGlobalFunc::getPlcPath() + QStringLiteral("/Help/Chinese/KX-Vireoplan使用手册/index.htm");
}

void setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool openUrl(const QUrl& url)
{
    // An empty std::function tests as false, so passing one to setUrlOpener brings back the
    // desktop's handler.
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace vp::frame

bool OpenUserManual()
{
    const QString path = vp::frame::UserManualPath();
    if (QFile::exists(path)) {
        vp::frame::openUrl(QUrl::fromLocalFile(path));
        // True tells that the manual file was there, not that the opener managed to show it.
        return true;
    }
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Warning;
    prompt.title = QStringLiteral("警告");
    prompt.text = QStringLiteral("帮助文件不存在！\n请检查帮助文件是否存在！");
    prompt.buttons = vp::ui::Ok;
    prompt.flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    vp::ui::host().message(prompt);
    return false;
}
