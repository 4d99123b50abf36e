#pragma once
// What an item of the project tree carries: its node type (vp::NodeType)
// under Qt::UserRole+1, its data under Qt::UserRole (a POU's language, a
// folder's path, a task, the structure mark of a data type), the same text
// as display, edit and tool-tip text, and an icon and text colour that tell
// whether a POU or SFC action is used and whether it is protected. The dock
// and the view both write items through these helpers, so an item looks the
// same whichever of them added it.

#include <projdata/VpCodes.h>

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class CPOU;
class CTask;
class QAbstractItemModel;
class QModelIndex;

namespace vp::tree {

constexpr int DataRole = vp::ItemRole::Data;
constexpr int NodeTypeRole = vp::ItemRole::NodeType;
constexpr int IconPathRole = vp::ItemRole::TreeIconPath;

// The tree's name suffix of a POU type: "(PRG)", "(FB)", "(FUN)", "(TRANS)",
// "(ACTION)"; empty for any other value.
QString PouTypeSuffix(int pouType);
// The text before its last "(" (the whole text when it has none).
QString BeforeLastBracket(const QString& text);
// POU-like items: a task's program entry, a POU, an SFC action.
bool IsPouNode(int nodeType);
// Whether the item data of a node type goes into the icon (the structure
// mark of a data type, the language of a POU-like item).
bool DataIsSubtype(int nodeType);

// Used and locked of an item and the icon's sub-type. A program entry or POU
// is looked up by its text before the last "("; an action through its
// parent's text (the SFC POU) and its own. Every other item is used and
// unlocked.
struct ItemLook {
    bool used = true;
    bool locked = false;
    int subtype = -1;
};
// The look when the item is added: the sub-type is the item data for the
// types DataIsSubtype names.
ItemLook LookWhenAdded(int nodeType, const QString& text, const QString& parentText, const QVariant& data);
// The look on a refresh: the sub-type is the language of the POU (or the
// action's own POU) found in the project, -1 when there is none.
ItemLook LookOnRefresh(int nodeType, const QString& text, const QString& parentText);

using Roles = QVector<QPair<int, QVariant>>;
// Icon, icon path and text colour of a look.
Roles LookRoles(int nodeType, const ItemLook& look);
// Every role of a new item: texts, node type, look, and the data when valid.
Roles NewItemRoles(int nodeType, const QString& text, const QVariant& data, const QString& parentText);

// The POU of a tree text (its part before the last "("), or null.
CPOU* PouOfText(const QString& text);

// The positions in the task's program list of the entries the tree shows,
// in row order: programs that exist and are not hidden (unless the options
// show hidden POUs). Row r of a task item is entry ShownTaskEntries()[r].
QList<int> ShownTaskEntries(const CTask* task);

// The question before a deletion ("请确认", "是"/"否"); true only for "是".
// "否" is the default: a deletion cannot be undone.
bool ConfirmDelete(const QString& text);
// The question of the tree's POU, folder and task deletions.
QString DeleteQuestion();

// Gives an item a new text: edit, display and tool-tip text (one value for
// the first two in the tree's model).
void SetItemTexts(QAbstractItemModel* model, const QModelIndex& index, const QString& text);

}  // namespace vp::tree
