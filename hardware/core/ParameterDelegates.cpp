/*
 * Edits the value column (column 1) of the module and channel parameter tables in place. The roles
 * on a cell lead to a catalog section, which shapes the editor, and to a parameter item, whose
 * bytes receive the result. Both delegates share the editors and the storing code and differ in
 * how they look up section and item. On closing, the item is written before the model, so a number
 * or option that cannot be stored leaves the cell as it was.
 */
#include "core/ParameterDelegates.h"

#include "core/DiagnoseDelegates.h"
#include "core/PLCChannel.h"

#include <base/Local8.h>
#include <hwcatalog/CCParam.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

#include <cstring>
#include <limits>

namespace {

// Cell roles set by the page: 256 the value, 257 the parameter index, 258 the section index, 259
// the editor kind. Role 260 differs by table: the item's place in the list for modules, the
// channel description's index for channels.
constexpr int kRole256 = 256;
constexpr int kRole257 = 257;
constexpr int kRole258 = 258;
constexpr int kRole259 = 259;
constexpr int kRole260 = 260;

// The role's integer; false when the cell holds none.
bool roleInt(const QModelIndex& index, int role, int& out)
{
    const QVariant v = index.data(role);
    bool ok = false;
    // out is overwritten even on failure, with 0, so callers must go by the result.
    out = v.toInt(&ok);
    return v.isValid() && ok;
}

// Checks both indexes against the catalog's counts, so a row whose roles do not fit the module
// yields null and no editor.
const tagCFG_PARAM_SECTION* sectionOf(const tagCFG_PARAM* params, int paramCount, int param, int section)
{
    if (!params || param < 0 || param >= paramCount)
        return nullptr;
    const tagCFG_PARAM& p = params[param];
    if (!p.Sections || section < 0 || section >= int(p.SectionCount))
        return nullptr;
    return &p.Sections[section];
}

}  // namespace

// --- shared parts ---------------------------------------------------------------------

CParametersDelegateBase::CParametersDelegateBase(QObject* parent) : QStyledItemDelegate(parent) {}

// Swallowing the wheel keeps a user who scrolls the table from changing an option under the
// pointer.
bool CParametersDelegateBase::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(object))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

void CParametersDelegateBase::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    if (editor)
        editor->setGeometry(option.rect);
}

void CParametersDelegateBase::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The editors are filled when made; only other columns take the default.
    if (index.column() != 1)
        QStyledItemDelegate::setEditorData(editor, index);
}

void CParametersDelegateBase::onComboBoxValueChange(const QString&)
{
    // One slot serves the combo boxes of all rows; the sender tells which of them changed.
    vp::hw::commitComboEditor(this, sender());
}

QComboBox* CParametersDelegateBase::makeCombo(QWidget* parent, const tagCFG_PARAM_SECTION& def, qint32 value) const
{
    auto* combo = new QComboBox(parent);
    CStringTableSys* table = CStringTableSys::getInstance();
    const tagPARAM_TYPE_SIMBOLIC& s = def.Symbolic;
    // A section without symbols gives an empty box. Without a string table the raw catalog text is
    // shown.
    for (quint32 i = 0; s.Symbols && i < s.SymbolCount; ++i) {
        const QString raw = vp::local8::fromField(s.Symbols[i].Text, sizeof s.Symbols[i].Text);
        const QString text = table ? table->GetStringTableValue(raw) : raw;
        // The option's value travels as item data, since it need not equal its position: with
        // options 0, 5 and 10, the value 5 selects row 1, while 7 selects none.
        combo->addItem(text, s.Symbols[i].Value);
        combo->setItemData(combo->count() - 1, text, Qt::ToolTipRole);
    }
    // No option of the value: none current (not the first by default).
    combo->setCurrentIndex(combo->findData(value));
    // Connected after the selection is set, otherwise opening the editor would already count as a
    // choice.
    connect(combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &CParametersDelegateBase::onComboBoxValueChange);
    // The delegate filters the editor's events: the wheel is swallowed.
    combo->installEventFilter(const_cast<CParametersDelegateBase*>(this));
    return combo;
}

// Kind 0 is a number, 1 a list of options, 2 a text. Any other kind returns null, and the view
// then opens no editor.
QWidget* CParametersDelegateBase::makeEditor(QWidget* parent, int kind, const tagCFG_PARAM_SECTION& def,
                                             qint32 value, const QString& text) const
{
    switch (kind) {
    case 0: {
        auto* spin = new QSpinBox(parent);
        // The range goes first because a spin box clamps to its current one: a value of 500 set
        // under Qt's default 0 to 99 would become 99.
        spin->setRange(def.Simple.Min, def.Simple.Max);
        spin->setValue(value);
        return spin;
    }
    case 1:
        return makeCombo(parent, def, value);
    case 2: {
        auto* edit = new QLineEdit(parent);
        edit->setText(text);
        return edit;
    }
    default:
        return nullptr;
    }
}

qint32 CParametersDelegateBase::itemValue(const _tagCCParam& item)
{
    // The catalog's reading, which the page shows as well: a WORD of 40000
    // opens its editor at 40000, not at a negative number.
    qint64 value = 0;
    // An item that gives no number reads as -1.
    if (!GetParamItemNumber(item, value))
        return -1;
    // Clamped instead of cast: 3000000000 becomes 2147483647, where a cast would turn it negative.
    return qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), value, std::numeric_limits<qint32>::max()));
}

// Writes the low bytes of the value in the host's byte order and reports false for lengths other
// than 1, 2 and 4. The range is not checked here; that is the spin box's part, and 300 in a
// one-byte item would be kept as 44.
bool CParametersDelegateBase::storeValue(_tagCCParam& item, qint32 value)
{
    if (!item.Value)
        return false;
    switch (item.ValueLength) {
    case 1: item.Value[0] = quint8(value); break;
    case 2: {
        // 40000 becomes -25536 here, which has the same two bytes, so an unsigned reading gives
        // 40000 again.
        const qint16 v = qint16(value);
        // Copied bytewise, as the value buffer need not be aligned for a 16-bit access.
        std::memcpy(item.Value, &v, 2);
        break;
    }
    case 4: std::memcpy(item.Value, &value, 4); break;
    default: return false;
    }
    qDebug() << "Value = " << value;
    return true;
}

// The editor's class decides what is stored: a number, an option's value or a text. valueRole is
// true for the channel table, whose createEditor prefers role 256 to the item; leaving that role
// unset here would reopen the editor on the old value.
void CParametersDelegateBase::storeEdited(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index,
                                          _tagCCParam& item, bool valueRole)
{
    if (!model)
        return;
    // The module table shows the edited text; the channel table keeps the
    // value in role 256 beside the text it shows.
    const int textRole = valueRole ? Qt::DisplayRole : Qt::EditRole;
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        if (!storeValue(item, spin->value()))
            return;
        model->setData(index, QString::number(spin->value()), textRole);
        if (valueRole)
            model->setData(index, spin->value(), kRole256);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Without a selection the current data is empty and would convert to 0, so the item is
        // left alone.
        if (combo->currentIndex() < 0 || !storeValue(item, combo->currentData().toInt()))
            return;
        if (valueRole)
            model->setData(index, combo->currentData().toInt(), kRole256);
        model->setData(index, combo->currentText(), textRole);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        storeText(item, edit->text());
        model->setData(index, edit->text(), textRole);
    }
}

void CParametersDelegateBase::storeText(_tagCCParam& item, const QString& text)
{
    if (!item.Value)
        return;
    const QByteArray bytes = vp::local8::encode(text);
    // The length is counted in encoded bytes, not characters, and stops at the field's size. A
    // text that fills the field has no closing zero, so readers must go by ValueLength.
    const size_t length = size_t(qMin<qint64>(bytes.size(), item.ValueLength));
    std::memcpy(item.Value, bytes.constData(), length);
    // The rest of the field is cleared: a shorter text would otherwise keep
    // the old one's tail ("MODULE" edited to "AB" gave "ABDULE").
    std::memset(item.Value + length, 0, size_t(item.ValueLength) - length);
    qDebug() << "Value = " << text;
}

// --- module parameters --------------------------------------------------------------

CModelParametersDelegate::CModelParametersDelegate(QObject* parent, const tagCFG_MOD_INFO* module,
                                                   QList<_tagCCParam*>* items)
    : CParametersDelegateBase(parent), m_module(module), m_items(items)
{
}

// The parameter and section indexes count within the module's own parameters. Null when the module
// or a role is missing.
const tagCFG_PARAM_SECTION* CModelParametersDelegate::definition(const QModelIndex& index) const
{
    int param = -1, section = -1;
    if (!m_module || !roleInt(index, kRole257, param) || !roleInt(index, kRole258, section))
        return nullptr;
    return sectionOf(m_module->Params, m_module->ParamCount, param, section);
}

// Role 260 is the position in the item list, so the list must keep its order while the table shows
// it.
_tagCCParam* CModelParametersDelegate::item(const QModelIndex& index) const
{
    int at = -1;
    if (!m_items || !roleInt(index, kRole260, at) || at < 0 || at >= m_items->size())
        return nullptr;
    return m_items->at(at);
}

QWidget* CModelParametersDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    if (index.column() != 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const tagCFG_PARAM_SECTION* def = definition(index);
    _tagCCParam* it = item(index);
    int kind = -1;
    // Returning null makes the row read-only: this happens when the section, the item or the
    // editor kind is missing.
    if (!def || !it || !roleInt(index, kRole259, kind))
        return nullptr;
    // The length is passed along because the field may lack a closing zero.
    const QString text = it->Value ? vp::local8::decode(reinterpret_cast<const char*>(it->Value), int(it->ValueLength))
                                   : QString();
    return makeEditor(parent, kind, *def, itemValue(*it), text);
}

void CModelParametersDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                            const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The item is looked up afresh instead of being kept from createEditor, so a row that has lost
    // its item stores nothing.
    if (_tagCCParam* it = item(index))
        storeEdited(editor, model, index, *it, false);
}

// --- channel parameters -------------------------------------------------------------

CChannleParametersDelegate::CChannleParametersDelegate(QObject* parent, const tagCFG_MOD_INFO* module,
                                                       CPLCChannel* channel)
    : CParametersDelegateBase(parent), m_module(module), m_channel(channel)
{
}

// Goes one level deeper than the module's version: role 260 picks the channel description, then
// 257 and 258 the parameter and section inside it.
const tagCFG_PARAM_SECTION* CChannleParametersDelegate::definition(const QModelIndex& index) const
{
    int desc = -1, param = -1, section = -1;
    if (!m_module || !m_module->Channels || !roleInt(index, kRole260, desc) || !roleInt(index, kRole257, param) ||
        !roleInt(index, kRole258, section) || desc < 0 || desc >= m_module->ChannelCount)
        return nullptr;
    const tagMOD_CHAN_PARAM& ch = m_module->Channels[desc];
    return sectionOf(ch.Params, ch.ParamCount, param, section);
}

// Role 257 serves again as the item index, so the channel's items must stand in the order of the
// description's parameters. The pointer is good until the channel's items are reset by load or
// initFromConfig.
_tagCCParam* CChannleParametersDelegate::item(const QModelIndex& index) const
{
    int at = -1;
    if (!m_channel || !m_channel->items || !roleInt(index, kRole257, at) || at < 0 || at >= m_channel->itemCount)
        return nullptr;
    return &m_channel->items[at];
}

QWidget* CChannleParametersDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    if (index.column() != 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const tagCFG_PARAM_SECTION* def = definition(index);
    int kind = -1, value = 0;
    _tagCCParam* it = item(index);
    if (!def || !it || !roleInt(index, kRole259, kind))
        return nullptr;
    // The page keeps the value in role 256 for options only; a number row
    // starts from what its item holds, so that closing the editor unchanged
    // keeps the value.
    if (!roleInt(index, kRole256, value))
        value = itemValue(*it);
    // The shown text is passed through the 8-bit encoding that storeText uses, so the line edit
    // starts from text in the form it will be stored in.
    const QString text = vp::local8::decode(vp::local8::encode(index.data(Qt::DisplayRole).toString()));
    return makeEditor(parent, kind, *def, value, text);
}

void CChannleParametersDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Passing true keeps role 256 in step with the item for numbers and options; a text changes
    // the shown text alone.
    if (_tagCCParam* it = item(index))
        storeEdited(editor, model, index, *it, true);
}
