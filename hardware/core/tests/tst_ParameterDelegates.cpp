// The module and channel parameter editors: what the roles of a value cell
// give, what a chosen value writes, the wheel and the geometry.
#include <core/ParameterDelegates.h>
#include <core/PLCChannel.h>

#include <hwcatalog/CCParam.h>
#include <hwcatalog/CModCFG.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>

#include <cstring>
#include <memory>

namespace {

// A module record with one parameter of three value definitions (a range,
// options, a text) and one channel with the same parameter.
struct Catalog {
    Catalog()
    {
        std::memset(&module, 0, sizeof module);
        std::memset(sections, 0, sizeof sections);
        std::memset(&param, 0, sizeof param);
        std::memset(&channel, 0, sizeof channel);
        sections[0].Class = 0;
        sections[0].Simple = {0, 15, 3};
        sections[1].Class = 1;
        std::memset(symbols, 0, sizeof symbols);
        std::strcpy(symbols[0].Text, "Off");
        symbols[0].Value = 0;
        std::strcpy(symbols[1].Text, "4-20mA");
        symbols[1].Value = 0x12345;
        std::strcpy(symbols[2].Text, "0-10V");
        symbols[2].Value = 7;
        sections[1].Symbolic = {3, symbols, 1};
        sections[2].Class = 2;
        param.SectionCount = 3;
        param.Sections = sections;
        module.ParamCount = 1;
        module.Params = &param;
        channel.ParamCount = 1;
        channel.Params = &param;
        module.ChannelCount = 1;
        module.Channels = &channel;
    }
    tagCFG_MOD_INFO module;
    tagCFG_PARAM param;
    tagCFG_PARAM_SECTION sections[3];
    tagPARAM_SYMBOL_ITEM symbols[3];
    tagMOD_CHAN_PARAM channel;
};

std::unique_ptr<_tagCCParam> item(quint32 length, qint32 value)
{
    auto p = std::make_unique<_tagCCParam>();
    QByteArray bytes(int(length), '\0');
    std::memcpy(bytes.data(), &value, qMin<size_t>(length, sizeof value));
    p->setValue(bytes.constData(), length);
    return p;
}

qint32 valueOf(const _tagCCParam& p)
{
    qint32 v = 0;
    std::memcpy(&v, p.Value, qMin<size_t>(p.ValueLength, sizeof v));
    return v;
}

// A value cell with the module delegate's roles.
QModelIndex cell(QStandardItemModel& model, int param, int section, int kind, int itemIndex, int role256 = 0)
{
    auto* name = new QStandardItem(QStringLiteral("参数"));
    auto* value = new QStandardItem(QStringLiteral("text"));
    value->setData(role256, 256);
    value->setData(param, 257);
    value->setData(section, 258);
    value->setData(kind, 259);
    value->setData(itemIndex, 260);
    model.appendRow({name, value});
    return model.index(model.rowCount() - 1, 1);
}

}  // namespace

TEST(ParameterDelegates, ModuleItemsByRow)
{
    Catalog c;
    auto two = item(2, 3), three = item(3, 0x010203), four = item(4, 7), text = item(4, 0);
    std::memcpy(text->Value, "abcd", 4);
    QList<_tagCCParam*> items{two.get(), three.get(), four.get(), text.get()};
    QStandardItemModel model(0, 2);
    QTableView view;
    view.setModel(&model);
    CModelParametersDelegate d(&view, &c.module, &items);
    QStyleOptionViewItem option;
    option.rect = QRect(10, 20, 120, 24);

    // Spin box: the range and the item's value.
    const QModelIndex spinCell = cell(model, 0, 0, 0, 0);
    std::unique_ptr<QWidget> e(d.createEditor(view.viewport(), option, spinCell));
    auto* spin = qobject_cast<QSpinBox*>(e.get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 15);
    EXPECT_EQ(spin->value(), 3);
    d.updateEditorGeometry(spin, option, spinCell);
    EXPECT_EQ(spin->geometry(), option.rect);
    spin->setValue(12);
    d.setModelData(spin, &model, spinCell);
    EXPECT_EQ(valueOf(*two), 12);
    EXPECT_EQ(spinCell.data(Qt::EditRole).toString(), QStringLiteral("12"));

    // Combo: the options, the item's current; a length-2 item keeps the low
    // 16 bits; a length-3 item is left as it was.
    const QModelIndex comboCell = cell(model, 0, 1, 1, 0);
    e.reset(d.createEditor(view.viewport(), option, comboCell));
    auto* combo = qobject_cast<QComboBox*>(e.get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), -1);  // 12 is no option
    combo->setCurrentIndex(1);
    d.setModelData(combo, &model, comboCell);
    EXPECT_EQ(valueOf(*two), 0x2345);
    EXPECT_EQ(comboCell.data(Qt::EditRole).toString(), QStringLiteral("4-20mA"));
    const QModelIndex oddCell = cell(model, 0, 1, 1, 1);
    e.reset(d.createEditor(view.viewport(), option, oddCell));
    combo = qobject_cast<QComboBox*>(e.get());
    combo->setCurrentIndex(2);
    d.setModelData(combo, &model, oddCell);
    EXPECT_EQ(valueOf(*three), 0x010203);
    // A spin box leaves it too, and the cell keeps showing what the item
    // holds.
    const QModelIndex oddSpin = cell(model, 0, 0, 0, 1);
    e.reset(d.createEditor(view.viewport(), option, oddSpin));
    spin = qobject_cast<QSpinBox*>(e.get());
    ASSERT_NE(spin, nullptr);
    spin->setValue(9);
    d.setModelData(spin, &model, oddSpin);
    EXPECT_EQ(valueOf(*three), 0x010203);
    EXPECT_EQ(oddSpin.data(Qt::EditRole).toString(), QStringLiteral("text"));
    e.reset(d.createEditor(view.viewport(), option, cell(model, 0, 1, 1, 2)));
    EXPECT_EQ(qobject_cast<QComboBox*>(e.get())->currentText(), QStringLiteral("0-10V"));  // value 7

    // Line edit: the item's bytes as text; a longer text is cut.
    const QModelIndex textCell = cell(model, 0, 2, 2, 3);
    e.reset(d.createEditor(view.viewport(), option, textCell));
    auto* edit = qobject_cast<QLineEdit*>(e.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("abcd"));
    edit->setText(QStringLiteral("wxyz-long"));
    d.setModelData(edit, &model, textCell);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(text->Value), 4), QByteArray("wxyz"));

    // Roles out of range or missing: no editor.
    for (QModelIndex bad : {cell(model, 1, 0, 0, 0), cell(model, 0, 3, 0, 0), cell(model, 0, 0, 0, 4),
                            cell(model, 0, 0, 5, 0), cell(model, -1, 0, 0, 0)})
        EXPECT_EQ(d.createEditor(view.viewport(), option, bad), nullptr);
    CModelParametersDelegate empty(nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.createEditor(view.viewport(), option, spinCell), nullptr);
}

TEST(ParameterDelegates, ChannelItemsAndTheWheel)
{
    Catalog c;
    CPLCChannel ch;
    ch.itemCount = 1;
    ch.items.reset(new _tagCCParam[1]);
    const qint16 start = 5;
    ch.items[0].setValue(&start, 2);
    QStandardItemModel model(0, 2);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    CChannleParametersDelegate d(&view, &c.module, &ch);
    view.setItemDelegateForColumn(1, &d);
    QStyleOptionViewItem option;
    // Roles: 256 value, 257 channel item, 258 definition, 259 kind, 260 channel description.
    auto channelCell = [&](int value, int itemIndex, int section, int kind, int desc) {
        auto* value1 = new QStandardItem(QString::number(value));
        value1->setData(value, 256);
        value1->setData(itemIndex, 257);
        value1->setData(section, 258);
        value1->setData(kind, 259);
        value1->setData(desc, 260);
        model.appendRow({new QStandardItem(QStringLiteral("量程")), value1});
        return model.index(model.rowCount() - 1, 1);
    };
    const QModelIndex comboCell = channelCell(7, 0, 1, 1, 0);
    view.show();
    view.edit(comboCell);
    auto* combo = view.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("0-10V"));  // role 256 is the current value
    vp::test::saveScreenshot(&view, QStringLiteral("hw_channel_parameter_editor"));
    // The wheel over the open editor changes nothing.
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentText(), QStringLiteral("0-10V"));
    // Choosing an option commits it at once: item, role 256 and text.
    combo->setCurrentIndex(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qint16 stored = 0;
    std::memcpy(&stored, ch.items[0].Value, 2);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(comboCell.data(256).toInt(), 0);
    EXPECT_EQ(comboCell.data(Qt::DisplayRole).toString(), QStringLiteral("Off"));
    EXPECT_EQ(view.viewport()->findChild<QComboBox*>(), nullptr);  // closed

    const QModelIndex spinCell = channelCell(9, 0, 0, 0, 0);
    std::unique_ptr<QWidget> e(d.createEditor(view.viewport(), option, spinCell));
    auto* spin = qobject_cast<QSpinBox*>(e.get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 9);
    spin->setValue(14);
    d.setModelData(spin, &model, spinCell);
    std::memcpy(&stored, ch.items[0].Value, 2);
    EXPECT_EQ(stored, 14);
    EXPECT_EQ(spinCell.data(256).toInt(), 14);
    EXPECT_EQ(spinCell.data(Qt::DisplayRole).toString(), QStringLiteral("14"));
    // A line edit starts with the cell's text; its text goes over the start
    // of the item (at most its two bytes) and into the cell.
    const QModelIndex textCell = channelCell(0, 0, 2, 2, 0);
    model.setData(textCell, QStringLiteral("ab"), Qt::DisplayRole);
    e.reset(d.createEditor(view.viewport(), option, textCell));
    auto* edit = qobject_cast<QLineEdit*>(e.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    edit->setText(QStringLiteral("xyz"));
    d.setModelData(edit, &model, textCell);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(ch.items[0].Value), 2), QByteArray("xy"));
    EXPECT_EQ(textCell.data(Qt::DisplayRole).toString(), QStringLiteral("xyz"));
    // The channel's item must exist; the description must be the module's.
    EXPECT_EQ(d.createEditor(view.viewport(), option, channelCell(0, 1, 0, 0, 0)), nullptr);
    EXPECT_EQ(d.createEditor(view.viewport(), option, channelCell(0, 0, 0, 0, 1)), nullptr);
    EXPECT_EQ(d.createEditor(view.viewport(), option, channelCell(0, 0, 7, 0, 0)), nullptr);
    view.setItemDelegateForColumn(1, nullptr);
}
