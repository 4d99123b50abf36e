/*
 * Supplies the editors for the value column of the user-parameter table and writes committed
 * values into the module's parameter bytes. The view calls createEditor, then setEditorData to
 * show the cell's text, and setModelData on commit. The row number ties these steps together: it
 * indexes the GSD reference list, which gives the byte offset and the description. A commit
 * changes the bytes first, then the model, and last the redundant partner. Other columns go to the
 * standard delegate.
 */
#include "modules/DPUserParamDelegate.h"

#include "core/HWHelpers.h"
#include "core/QHWContainer.h"
#include "modules/DPModule.h"

#include <base/Local8.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <QComboBox>
#include <QDebug>
#include <QSpinBox>

namespace {

// Decimal is tried first, so "10" is ten and not sixteen; "FF" fails as decimal and gives 255,
// "0x1F" gives 31. Text that is neither gives 0.
int readSide(const QString& side)
{
    bool ok = false;
    const int value = side.toInt(&ok, 10);
    if (ok)
        return value;
    QString hex = side.trimmed();
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = hex.mid(2);
    return hex.toInt(nullptr, 16);
}

}  // namespace

// The module is held by a QPointer, which turns null when the module is destroyed; createEditor
// and setModelData test for that before use.
CUserParametersDelegate::CUserParametersDelegate(QObject* parent, CDPModule* module)
    : CParametersDelegateBase(parent), m_module(module)
{
}

void CUserParametersDelegate::rangeOf(const QString& typeText, int& low, int& high)
{
    low = high = 0;
    const QString trimmed = typeText.trimmed();
    const QString last = trimmed.mid(trimmed.lastIndexOf(QLatin1Char(' ')) + 1);
    // The last "-" separates the ends, so "-5-10" gives -5 and 10. A "-" at index 0 is a sign and
    // not a separator, which leaves 0..0.
    const int dash = last.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0)
        return;
    low = readSide(last.left(dash));
    high = readSide(last.mid(dash + 1));
}

QWidget* CUserParametersDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    if (index.column() != 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    CDPModule* module = m_module;
    const tagDP_DEVICE_PARAM* gsd = module ? module->gsdData() : nullptr;
    const int row = index.row();
    // Without an editor the cell cannot be changed, so returning null makes the row read-only.
    if (!gsd || row < 0 || row >= gsd->ExtUserPrmDataRefNum)
        return nullptr;
    int defIndex = -1;
    // defIndex is compared with the index stored in the cell: if the two differ, the row no longer
    // stands for the description the model was filled from.
    const tagExtUserPrmData_* def = module->userParamDefinition(row, &defIndex);
    // A parameter whose bytes are not all inside the user parameters gets
    // no editor: it is never written.
    if (!def || defIndex != index.data(257).toInt() || !module->isUserParamInBounds(row))
        return nullptr;
    const QString type = QString::fromLatin1(def->TypeLine);
    const tagExtUserPrmDataRef& ref = gsd->ExtUserPrmDataRefs[row];
    const quint32 offset = ref.Offset < module->userParamLength() ? ref.Offset : 0;
    if (index.data(256).toInt() == 1) {
        auto* spin = new QSpinBox(parent);
        int low = 0, high = 0;
        rangeOf(type, low, high);
        spin->setRange(low, high);
        return spin;
    }
    auto* combo = new QComboBox(parent);
    combo->setStyleSheet(QStringLiteral("QComboBox {combobox-popup: 0;}"));
    const int current = AnalyUserData(type, module->userParamData() + offset);
    // Entries that fail one of the three tests are skipped, so a combo box index is not an index
    // into the text table; the value travels as item data instead.
    if (const tagPrmTextTable* table = module->prmTextTable(index.data(258).toInt())) {
        for (int e = 0; table->Texts && e < table->TextNum; ++e) {
            const int value = table->Texts[e].Value;
            if (!module->checkUserParamValue(int(offset), value) || !IsValidValue(type, value) ||
                !module->isUserParamValueAllowed(int(ref.RefNumber), value))
                continue;
            const QString text = vp::local8::fromField(table->Texts[e].Text, int(sizeof table->Texts[e].Text));
            combo->addItem(text, value);
            combo->setItemData(combo->count() - 1, text, Qt::ToolTipRole);
        }
    }
    // findData gives -1 when the current value was filtered out or has no text, and the box then
    // shows no choice. Done before the connect, so filling does not count as a change.
    combo->setCurrentIndex(combo->findData(current));
    connect(combo, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &CParametersDelegateBase::onComboBoxValueChange);
    // createEditor is const, but an event filter has to be a non-const object.
    combo->installEventFilter(const_cast<CUserParametersDelegate*>(this));
    return combo;
}

void CUserParametersDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString shown = index.data(Qt::DisplayRole).toString();
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(shown.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Showing the cell's text is not a user's choice; unblocked, it would trigger
        // onComboBoxValueChange.
        const QSignalBlocker block(combo);
        // Matched by text, not by value: a text missing from the list clears the choice.
        combo->setCurrentIndex(combo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

// The bounds are tested again here, since the bytes are written through a raw pointer and the
// check in createEditor dates from when the editor opened.
void CUserParametersDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (index.column() != 1) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    CDPModule* module = m_module;
    const tagDP_DEVICE_PARAM* gsd = module ? module->gsdData() : nullptr;
    const int row = index.row();
    if (!editor || !gsd || row < 0 || row >= gsd->ExtUserPrmDataRefNum || !module->isUserParamInBounds(row))
        return;
    const tagExtUserPrmData_* def = module->userParamDefinition(row);
    if (!def)
        return;
    editor->setStyleSheet(QStringLiteral("border-color: rgb(255, 0, 0);"));
    const QString type = QString::fromLatin1(def->TypeLine);
    quint8* at = module->userParamData() + gsd->ExtUserPrmDataRefs[row].Offset;
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // The bytes change before the model does, so whoever reacts to the model's change signal
        // already finds the new value in them.
        ModifyParamValue(type, spin->value(), at);
        model->setData(index, spin->value(), Qt::EditRole);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // An empty text means that nothing is chosen; bytes and model then stay as they are.
        if (!combo->currentText().isEmpty()) {
            ModifyParamValue(type, combo->currentData().toInt(), at);
            model->setData(index, combo->currentText(), Qt::EditRole);
        }
        // Runs for combo boxes even if nothing was written; spin boxes do not come here.
        module->onUserParamValueChanged(model, index);
    } else {
        return;
    }
    // Comes last so that the partner receives the bytes just written. If the ID finds no object,
    // or one that is not a CDPModule, the copy is skipped.
    if (module->isRedundant())
        if (QHWContainer* hw = GetCurHWContainer())
            if (auto* partner = qobject_cast<CDPModule*>(hw->getObjectByID(uint(module->redundantPartnerId()))))
                module->syncRedundantPartnerParams(partner);
}
