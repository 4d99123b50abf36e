/*
 * Lists one sub-module's GSD parameters in a table, takes edits in cell widgets and packs the
 * results back into the sub-module's parameter bytes. setSubModule decodes the bytes and stores,
 * in the item roles of column 1, the row's offset, width and a number ready for copying. The
 * change slots replace that number through rawOf, and OnOkCliecked copies it out, taking the type
 * again from the line in column 2. That line is shared state, so its text must not change after
 * filling. The byte buffer is borrowed and has to stay in place until OK.
 */
#include "modules/DPSubModuleDialog.h"

#include "modules/DPModule.h"
#include "modules/DPSubModule.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtEndian>

#include <cstring>

namespace {

// Swaps the low two bytes and drops the upper half: 0x1234 becomes 0x3412, and -2 becomes 0xFEFF.
quint16 swap16(quint32 v)
{
    return quint16(((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu));
}

// "UNSIGNED" contains "SIGNED", so finding the shorter word alone does not prove a signed type.
// Expects upper-case text.
bool isSignedType(const QString& up)
{
    return !up.contains(QLatin1String("UNSIGNED")) && up.contains(QLatin1String("SIGNED"));
}

// The bytes a row's value takes by the rules OK writes with.
int widthOf(const QString& up)
{
    // One test covers both signs, since "UNSIGNED8" contains "SIGNED8" as well; the 16-bit test
    // works the same way.
    if (up.contains(QLatin1String("SIGNED8")))
        return 1;
    if (up.contains(QLatin1String("SIGNED16")))
        return 2;
    if (up.contains(QLatin1String("BIT")))
        return 1;
    // Covers the 32-bit types and also a line without a known type word, so such a row needs four
    // bytes to count as inside.
    return 4;
}

// The number OK copies for a value as shown: 16- and 32-bit values
// byte-swapped, so that the bytes hold them big-endian.
qint32 rawOf(const QString& up, qint32 v)
{
    // A negative value stays negative here; OnOkCliecked masks it, so that -1 is written as 0xFF.
    if (up.contains(QLatin1String("SIGNED8")))
        return v;
    if (up.contains(QLatin1String("SIGNED16")))
        return swap16(quint32(v));
    if (up.contains(QLatin1String("SIGNED32")))
        return qint32(qbswap(quint32(v)));
    // Bit values stay unshifted; OnOkCliecked moves them to their bit position.
    return v;
}

// The numbers after "(" up to "-" and after the line's first "-" up to ")".
void bitArea(const QString& up, int& first, int& last)
{
    // For "BITAREA(0-3) 0-7" the first "-" is the one inside the brackets, which gives 0 and 3. A
    // part that is not a number counts as 0.
    const int open = up.indexOf(QLatin1Char('('));
    const int dash = up.indexOf(QLatin1Char('-'));
    const int close = up.indexOf(QLatin1Char(')'));
    first = open >= 0 && dash > open ? up.mid(open + 1, dash - open - 1).trimmed().toInt() : 0;
    last = dash >= 0 && close > dash ? up.mid(dash + 1, close - dash - 1).trimmed().toInt() : first;
}

// The spin box range: the part after the last blank, minimum and maximum
// around a "-" (a leading minus belongs to the minimum); 0..0 without one.
void spinRange(const QString& line, int& low, int& high)
{
    low = high = 0;
    const QString trimmed = line.trimmed();
    const QString last = trimmed.mid(trimmed.lastIndexOf(QLatin1Char(' ')) + 1);
    // The search starts at character 1 so that a leading minus is not taken for the separator:
    // "-128-127" splits at index 4 into -128 and 127.
    const int dash = last.indexOf(QLatin1Char('-'), 1);
    if (dash <= 0)
        return;
    bool okLow = false, okHigh = false;
    // Base 0 lets the prefix decide: "0x10" is 16, and a leading zero means octal, so "010" is 8.
    const int a = last.left(dash).toInt(&okLow, 0);
    const int b = last.mid(dash + 1).toInt(&okHigh, 0);
    // Both ends must parse; otherwise 0..0 stays instead of half a range.
    if (okLow && okHigh) {
        low = a;
        high = b;
    }
}

}  // namespace

// Builds the dialog without rows; setSubModule adds them. The labels are made without a parent and
// get one when the form joins the dialog's layout.
DialogSubModelPropery::DialogSubModelPropery(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("子模块属性"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(10);
    m_pName = new QLabel;
    m_pConfig = new QLabel;
    m_pCount = new QLabel;
    form->addRow(QStringLiteral("名字："), m_pName);
    form->addRow(QStringLiteral("配置数据："), m_pConfig);
    form->addRow(QStringLiteral("用户参数字节数："), m_pCount);
    layout->addLayout(form);
    m_pTable = new QTableWidget(0, 3, this);
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("参数名称"), QStringLiteral("参数值"), QStringLiteral("参数说明")});
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    // Cells are not edited in place: the widgets laid over column 1 take the input, and the items
    // beneath keep the matching raw numbers.
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without mouse tracking Qt reports entered() just while a button is held, and the tooltips
    // would not follow the plain cursor.
    m_pTable->setMouseTracking(true);
    connect(m_pTable, &QTableWidget::entered, this, &DialogSubModelPropery::onShowToolTip);
    connect(m_pTable, &QTableWidget::viewportEntered, this, &DialogSubModelPropery::onEnterView);
    layout->addWidget(m_pTable);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = box->button(QDialogButtonBox::Ok);
    m_pCancel = box->button(QDialogButtonBox::Cancel);
    m_pOk->setText(QStringLiteral("确定"));
    m_pCancel->setText(QStringLiteral("取消"));
    // Stays off until one of the two change slots has run.
    m_pOk->setEnabled(false);
    connect(m_pOk, &QPushButton::clicked, this, &DialogSubModelPropery::OnOkCliecked);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(box);
    const double scale = vp::ui::screenScale();
    setFixedSize(qRound(579 * scale), qRound(576 * scale));
}

DialogSubModelPropery::~DialogSubModelPropery() = default;

// Joins the sub-module's bytes, which give the current values, with the GSD module of the same
// name, whose references lead to the types, ranges and value texts.
void DialogSubModelPropery::setSubModule(CDPModule* module, QDPModule* sub)
{
    const tagDP_DEVICE_PARAM* gsd = module ? module->gsdData() : nullptr;
    if (!sub || !gsd)
        return;
    QStringList config;
    // Two hex digits per byte: 10 appears as "0x0a".
    for (int i = 0; sub->configData() && i < sub->configLength(); ++i)
        config << QStringLiteral("0x%1").arg(sub->configData()[i], 2, 16, QLatin1Char('0'));
    m_pConfig->setText(config.join(QLatin1Char(',')));
    m_pName->setText(sub->name());
    m_pCount->setText(QString::number(qMax(0, sub->userParamLength())));
    // OnOkCliecked writes through this pointer. A null buffer gets the length 0, and its rows then
    // all count as outside.
    m_pBytes = sub->userParamData();
    m_iByteCount = m_pBytes ? qMax(0, sub->userParamLength()) : 0;

    const tagMODULE* gsdModule = nullptr;
    // The name is the link to the GSD data; case is ignored and the first match ends the search.
    // Without a match the labels are filled but the table gets no rows.
    for (int m = 0; gsd->Modules && m < gsd->ModuleNum && !gsdModule; ++m)
        if (vp::local8::fromField(gsd->Modules[m].Name, int(sizeof gsd->Modules[m].Name))
                .compare(sub->name(), Qt::CaseInsensitive) == 0)
            gsdModule = &gsd->Modules[m];
    for (int r = 0; gsdModule && gsdModule->Refs && r < gsdModule->RefNum; ++r) {
        const tagExtUserPrmDataRef& ref = gsdModule->Refs[r];
        // A reference holds a description's number, not its index, so the list is searched. The
        // loop does not stop at a match: two descriptions with the same number give two rows.
        for (int d = 0; gsd->ExtUserPrmDatas && d < gsd->ExtUserPrmDataNum; ++d) {
            const tagExtUserPrmData_& def = gsd->ExtUserPrmDatas[d];
            if (quint32(def.Number) != ref.RefNumber)
                continue;
            const int row = m_pTable->rowCount();
            m_pTable->insertRow(row);
            const QString line = vp::local8::fromField(def.TypeLine, int(sizeof def.TypeLine));
            const QString up = line.toUpper();
            auto* name = new QTableWidgetItem(vp::local8::fromField(def.Name, int(sizeof def.Name)));
            name->setToolTip(name->text());
            auto* spec = new QTableWidgetItem(line);
            spec->setToolTip(line);
            m_pTable->setItem(row, 0, name);
            m_pTable->setItem(row, 2, spec);
            // A 4-byte value at offset 4 of 8 bytes is inside (4 + 4 <= 8), at offset 5 it is not.
            // The sum is taken in 64 bits so that a large offset cannot wrap round to a small one.
            const int width = widthOf(up);
            // Reads and writes stay inside the sub-module's parameter bytes.
            const bool inside = m_pBytes && quint64(ref.Offset) + quint64(width) <= quint64(m_iByteCount);
            const quint8* p = inside ? m_pBytes + ref.Offset : nullptr;
            auto* value = new QTableWidgetItem;
            value->setData(OffsetRole, int(ref.Offset));
            value->setData(WidthRole, width);
            value->setData(LeaveRole, !inside);
            const tagPrmTextTable* table = nullptr;
            for (int t = 0; def.PrmTextRef != -1 && gsd->PrmTexts && t < gsd->PrmTextNum && !table; ++t)
                if (gsd->PrmTexts[t].Number == def.PrmTextRef)
                    table = &gsd->PrmTexts[t];
            // Decided by the reference, not by the table found: with a reference but no table the
            // row still gets a combo box, an empty one.
            if (def.PrmTextRef != -1) {
                auto* combo = new QComboBox;
                combo->setEditable(false);
                // The 0 of a row outside the bytes is for display; LeaveRole, set above, keeps it
                // from being written.
                const int current = p ? AnalyUserData(line, p) : 0;
                int chosen = -1;
                for (int e = 0; table && table->Texts && e < table->TextNum; ++e) {
                    const tagPrmText_& entry = table->Texts[e];
                    combo->addItem(vp::local8::fromField(entry.Text, int(sizeof entry.Text)));
                    combo->setItemData(e, int(entry.Value), Qt::UserRole);
                    // The slot receives just an entry index, so each entry carries its row along.
                    combo->setItemData(e, row, Qt::UserRole + 1);
                    if (int(entry.Value) == current && chosen < 0)
                        chosen = e;
                }
                if (chosen >= 0) {
                    value->setText(combo->itemText(chosen));
                    value->setData(RawRole, rawOf(up, current));
                } else {
                    // A value without its text (or no text table): the number,
                    // no text chosen, the bytes left as they are.
                    value->setText(QString::number(current));
                    value->setData(RawRole, rawOf(up, current));
                    value->setData(LeaveRole, true);
                }
                // Set before the connect below: otherwise filling would reach
                // OnComboxIndexChanged, which enables OK and clears LeaveRole.
                combo->setCurrentIndex(chosen);
                combo->setEnabled(inside);
                connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        &DialogSubModelPropery::OnComboxIndexChanged);
                m_pTable->setItem(row, 1, value);
                m_pTable->setCellWidget(row, 1, combo);
            } else {
                // shown is the number read from the bytes, raw the same bytes as they lie in
                // memory, so an untouched row is written back unchanged.
                int shown = 0;
                qint32 raw = 0;
                if (p) {
                    if (isSignedType(up) && up.contains(QLatin1String("SIGNED8"))) {
                        shown = qint8(p[0]);
                        raw = shown;
                    } else if (isSignedType(up) && up.contains(QLatin1String("SIGNED16"))) {
                        // The bytes 0xFF 0xFE show as -2. On a little-endian host the native copy
                        // is 0xFEFF, the same number rawOf gives for -2 after an edit.
                        shown = qFromBigEndian<qint16>(p);
                        quint16 native;
                        std::memcpy(&native, p, 2);
                        raw = native;
                    } else if (up.contains(QLatin1String("BIT")) && !up.contains(QLatin1String("SIGNED"))) {
                        // Bits without value texts: the value of the bits.
                        shown = AnalyUserData(line, p);
                        raw = shown;
                    } else if (up.contains(QLatin1String("UNSIGNED8"))) {
                        shown = p[0];
                        raw = shown;
                    } else if (up.contains(QLatin1String("UNSIGNED16"))) {
                        shown = qFromBigEndian<quint16>(p);
                        quint16 native;
                        std::memcpy(&native, p, 2);
                        raw = native;
                    } else {
                        shown = qint32(qFromBigEndian<quint32>(p));
                        quint32 native;
                        std::memcpy(&native, p, 4);
                        raw = qint32(native);
                    }
                }
                auto* spin = new QSpinBox;
                int low = 0, high = 0;
                spinRange(line, low, high);
                // Puts the ends in order: a line ending in "10-1" gives 1..10.
                spin->setRange(qMin(low, high), qMax(low, high));
                // QSpinBox clamps to its range: a stored 300 with the range 0-255 appears as 255
                // in the box, while the cell's text and raw number keep 300 until editing
                // finishes.
                spin->setValue(shown);
                // OnTextEditFinished finds its row through this name, so it must stay the plain
                // row number.
                spin->setObjectName(QString::number(row));
                spin->setEnabled(inside);
                value->setText(QString::number(shown));
                value->setData(RawRole, raw);
                value->setData(ShownRole, shown);
                // Qt sends editingFinished on Enter and on loss of focus, not at each step.
                connect(spin, &QSpinBox::editingFinished, this, &DialogSubModelPropery::OnTextEditFinished);
                m_pTable->setItem(row, 1, value);
                m_pTable->setCellWidget(row, 1, spin);
            }
        }
    }
    m_pOk->setEnabled(false);
}

// Moves the edited number into the row's item; the parameter bytes wait for OK. A call that does
// not come from a spin box's signal does nothing.
void DialogSubModelPropery::OnTextEditFinished()
{
    auto* spin = qobject_cast<QSpinBox*>(sender());
    if (!spin)
        return;
    bool ok = false;
    const int row = spin->objectName().toInt(&ok);
    QTableWidgetItem* value = ok ? m_pTable->item(row, 1) : nullptr;
    QTableWidgetItem* spec = ok ? m_pTable->item(row, 2) : nullptr;
    if (!value || !spec)
        return;
    const int v = spin->value();
    value->setData(RawRole, rawOf(spec->text().toUpper(), v));
    value->setData(ShownRole, QString::number(v));
    value->setText(QString::number(v));
    m_pOk->setEnabled(true);
}

void DialogSubModelPropery::OnComboxIndexChanged(int index)
{
    // Index -1 means that no entry is chosen; the row then keeps its last number.
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (!combo || index < 0)
        return;
    const int row = combo->itemData(index, Qt::UserRole + 1).toInt();
    QTableWidgetItem* value = m_pTable->item(row, 1);
    QTableWidgetItem* spec = m_pTable->item(row, 2);
    if (!value || !spec)
        return;
    const int chosen = combo->itemData(index, Qt::UserRole).toInt();
    value->setText(combo->itemText(index));
    value->setData(RawRole, rawOf(spec->text().toUpper(), chosen));
    // The value now has a text, so a row left alone so far is written by OK from here on.
    value->setData(LeaveRole, false);
    m_pOk->setEnabled(true);
}

// Applies the rows in table order, untouched ones included. Rows may share a byte, so the bit
// branches work on what the rows before them left there.
void DialogSubModelPropery::OnOkCliecked()
{
    for (int row = 0; m_pBytes && row < m_pTable->rowCount(); ++row) {
        const QTableWidgetItem* value = m_pTable->item(row, 1);
        const QTableWidgetItem* spec = m_pTable->item(row, 2);
        if (!value || !spec || value->data(LeaveRole).toBool())
            continue;
        const int offset = value->data(OffsetRole).toInt();
        const int width = value->data(WidthRole).toInt();
        // Tested apart from LeaveRole, because choosing a combo box entry clears that flag.
        if (offset < 0 || offset + width > m_iByteCount)
            continue;
        quint8* p = m_pBytes + offset;
        const qint32 v = value->data(RawRole).toInt();
        const QString up = spec->text().toUpper();
        // The order of the tests matters: "BITAREA" contains "BIT" and has to come first.
        if (up.contains(QLatin1String("SIGNED8"))) {
            p[0] = quint8(v & 0xFF);
        } else if (up.contains(QLatin1String("SIGNED16"))) {
            const quint16 native = quint16(v);
            std::memcpy(p, &native, 2);
        } else if (up.contains(QLatin1String("BITAREA"))) {
            int a = 0, b = 0;
            bitArea(up, a, b);
            const int width = qAbs(b - a) + 1;
            if (a < 0 || a > 7 || width > 8)
                continue;
            const quint32 mask = (1u << width) - 1u;
            // BITAREA(2-4) with the value 5 over 0xFF: width 3, mask 7, the area cleared gives
            // 0xE3, and 5 << 2 = 0x14 makes it 0xF7.
            p[0] = quint8((p[0] & ~(mask << a)) | ((quint32(v) & mask) << a));
        } else if (up.contains(QLatin1String("BIT"))) {
            const int open = up.indexOf(QLatin1Char('('));
            const int close = up.indexOf(QLatin1Char(')'), open + 1);
            const int n = open >= 0 && close > open ? up.mid(open + 1, close - open - 1).trimmed().toInt() : 0;
            if (n < 0 || n > 7)
                continue;
            // BIT(3): the value 1 sets 0x08, the value 0 clears it and keeps the other seven bits.
            if ((quint32(v) << n) != 0)
                p[0] = quint8(p[0] | (quint32(v) << n));
            else
                p[0] = quint8(p[0] & ~(1u << n));
        } else {
            // For 32-bit types the number is already swapped, so a native copy on a little-endian
            // host leaves the bytes big-endian.
            const quint32 native = quint32(v);
            std::memcpy(p, &native, 4);
        }
    }
    // Also reached without a buffer: the dialog then closes as accepted with nothing written.
    accept();
}

void DialogSubModelPropery::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void DialogSubModelPropery::onEnterView()
{
    // viewportEntered carries no index, so the cell is looked up from the cursor position; beside
    // the cells the index is invalid.
    CAppGlobalFunc::TreeViewShowTip(m_pTable->indexAt(m_pTable->viewport()->mapFromGlobal(vp::ui::cursorPos())));
}
