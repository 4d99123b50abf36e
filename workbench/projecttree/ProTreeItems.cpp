/*
 * Works out what a project tree item shows and carries: its texts, icon, text colour, node type
 * and data. For a new item the POU is found from the item's text, its state gives the look, and
 * the look gives the icon and colour roles. A refresh takes the same path but asks the POU for the
 * icon's subtype, as no item data is at hand. POU lookups use upper-case names without the type
 * suffix, so letter case plays no part. Apart from this, the dock's commands get the mapping from
 * task rows to program entries, the delete question and the change of an item's texts.
 */
#include "ProTreeItems.h"

#include "FrameHelpers.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QAbstractItemModel>
#include <QColor>
#include <QObject>

namespace vp::tree {

// The suffixes are translated, so code that removes them must not compare with fixed text;
// BeforeLastBracket relies only on the opening bracket.
QString PouTypeSuffix(int pouType)
{
    switch (pouType) {
    case vp::PouType::Program: return QObject::tr("(PRG)");
    case vp::PouType::FunctionBlock: return QObject::tr("(FB)");
    case vp::PouType::Function: return QObject::tr("(FUN)");
    case vp::PouType::Transition: return QObject::tr("(TRANS)");
    case vp::PouType::Action: return QObject::tr("(ACTION)");
    default: return QString();
    }
}

QString BeforeLastBracket(const QString& text)
{
    // The last bracket counts: "A(1)(PRG)" gives "A(1)", and a text without a bracket comes back
    // unchanged.
    const int bracket = text.lastIndexOf(QLatin1Char('('));
    return bracket >= 0 ? text.left(bracket) : text;
}

bool IsPouNode(int nodeType)
{
    return nodeType == vp::NodeType::TaskProgram || nodeType == vp::NodeType::Pou ||
           nodeType == vp::NodeType::SfcAction;
}

// For these nodes the item's data is the number that selects the icon. Other nodes carry something
// else, such as a hardware ID or a task pointer, which must not be taken for a subtype.
bool DataIsSubtype(int nodeType)
{
    return nodeType == vp::NodeType::DataType || IsPouNode(nodeType);
}

// "Main(PRG)" is looked up as "MAIN". Null means no station or no such POU.
CPOU* PouOfText(const QString& text)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = nullptr;
    if (!station || !station->POUs().Lookup(BeforeLastBracket(text).toUpper(), pou))
        return nullptr;
    return pou;
}

namespace {

// The POU an item stands for and, for an action, its SFC POU; the look
// follows from both.
struct ItemPous {
    CPOU* pou = nullptr;     // program entry or POU; the action itself
    CPOU* father = nullptr;  // the SFC POU of an action
};

ItemPous pousOf(int nodeType, const QString& text, const QString& parentText)
{
    ItemPous found;
    if (nodeType == vp::NodeType::TaskProgram || nodeType == vp::NodeType::Pou) {
        found.pou = PouOfText(text);
    } else if (nodeType == vp::NodeType::SfcAction) {
        CPOU* father = PouOfText(parentText);
        // Only an SFC POU has actions, so with another parent both pointers stay null.
        if (!father || father->GetPOULanguage() != vp::PouLang::SFC)
            return found;
        found.father = father;
        // Actions are filed under both names: "Seq(PRG)" and "Open(ACTION)" give the key
        // "SEQ.OPEN".
        const QString child = BeforeLastBracket(parentText) + QLatin1Char('.') + BeforeLastBracket(text);
        father->GetChildPOUMap().Lookup(child.toUpper(), found.pou);
    }
    return found;
}

ItemLook lookOf(int nodeType, const ItemPous& pous)
{
    ItemLook look;
    if (nodeType == vp::NodeType::SfcAction) {
        if (pous.father && pous.pou) {
            // An action counts as used only if its SFC POU is called too, and the lock is that of
            // the SFC POU alone.
            look.used = pous.pou->IsPOUCalled() && pous.father->IsPOUCalled();
            look.locked = pous.father->hasRreadWritePasswd();
        }
    } else if (pous.pou) {
        look.used = pous.pou->IsPOUCalled();
        look.locked = pous.pou->hasRreadWritePasswd();
    }
    return look;
}

}  // namespace

// The subtype comes from the data given with the new item; -1 stands for none.
ItemLook LookWhenAdded(int nodeType, const QString& text, const QString& parentText, const QVariant& data)
{
    ItemLook look = lookOf(nodeType, pousOf(nodeType, text, parentText));
    look.subtype = DataIsSubtype(nodeType) && data.isValid() ? data.toInt() : -1;
    return look;
}

ItemLook LookOnRefresh(int nodeType, const QString& text, const QString& parentText)
{
    const ItemPous pous = pousOf(nodeType, text, parentText);
    ItemLook look = lookOf(nodeType, pous);
    // For an action this is the action's own language, not that of its SFC POU.
    look.subtype = pous.pou ? int(pous.pou->GetPOULanguage()) : -1;
    return look;
}

// Icon and icon path are made from the same four values, so the stored path always matches the
// icon shown.
Roles LookRoles(int nodeType, const ItemLook& look)
{
    return {
        {Qt::DecorationRole, GetProTreeIcon(nodeType, look.subtype, look.locked, look.used)},
        {IconPathRole, ProTreeIconPath(nodeType, look.subtype, look.locked, look.used)},
        {Qt::ForegroundRole, QColor(look.used ? Qt::black : Qt::gray)},
    };
}

Roles NewItemRoles(int nodeType, const QString& text, const QVariant& data, const QString& parentText)
{
    Roles roles{{Qt::DisplayRole, text}, {Qt::ToolTipRole, text}, {NodeTypeRole, nodeType}};
    roles += LookRoles(nodeType, LookWhenAdded(nodeType, text, parentText, data));
    // Without valid data the role is left out rather than stored empty.
    if (data.isValid())
        roles.append({DataRole, data});
    return roles;
}

// Positions come in rising order. They match the tree's rows only while the option for hidden POUs
// is the one the rows were built with.
QList<int> ShownTaskEntries(const CTask* task)
{
    QList<int> positions;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!task || !station)
        return positions;
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    const bool showHidden = options && options->GetChoosenPouSH();
    const QStringList& programs = task->GetPouList();
    for (int i = 0; i < programs.size(); ++i) {
        const CPOU* pou = station->POUs().Lookup(programs.at(i).toUpper());
        // An entry whose POU no longer exists is left out just like a hidden one.
        if (pou && (pou->GetHiddenMark() != 1 || showHidden))
            positions.append(i);
    }
    return positions;
}

bool ConfirmDelete(const QString& text)
{
    vp::ui::Prompt prompt;
    prompt.icon = vp::ui::Icon::Question;
    prompt.title = QStringLiteral("请确认");
    prompt.text = text;
    prompt.buttons = vp::ui::Yes | vp::ui::No;
    // No is the default button, so pressing Enter by habit deletes nothing; any answer but Yes
    // counts as a refusal.
    prompt.defaultButton = vp::ui::No;
    return vp::ui::host().message(prompt) == vp::ui::Yes;
}

QString DeleteQuestion()
{
    return QStringLiteral("删除之后不可恢复，是否确认删除?");
}

void SetItemTexts(QAbstractItemModel* model, const QModelIndex& index, const QString& text)
{
    if (!model || !index.isValid())
        return;
    // Edit and display text are written separately for models that keep them apart, and the
    // tooltip repeats the text as it did when the item was made.
    model->setData(index, text, Qt::EditRole);
    model->setData(index, text, Qt::DisplayRole);
    model->setData(index, text, Qt::ToolTipRole);
}

}  // namespace vp::tree
