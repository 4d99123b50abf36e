// The pages of the Modbus slave protocols: the tabs of both kinds, the
// catalog's controls on "设备参数" and what they store, the access-space
// table and its item-change rules, the cell editors and the dialog
// "设置映射地址", the edit state; a screenshot of every page and dialog.
#include "SlaveTestSupport.h"

#include <core/CIPInputWidget.h>
#include <ports/AccessSpaceEditors.h>
#include <ports/EthernetPorts.h>
#include <ports/ModbusSlaveProtocols.h>
#include <ports/SerialPorts.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

using namespace vp::test;

namespace {

// Each test gets its own instance of this station: one controller with a TCP slave under its
// Ethernet port and an RTU slave under COM1. The tests act on the pages in a tab widget or on the
// access-space model and then check what the slave nodes have stored, so widget, model and node
// data are compared in one place.
struct SlavePages : SlaveStation {
    // The base class has to be set up first, as the controller is added to its station. A failed
    // ASSERT here only leaves SetUp, but googletest then skips the test body, so the tests can use
    // the pointers without checking them again.
    void SetUp() override
    {
        SlaveStation::SetUp();
        cpu = addController(QStringLiteral("NX776C"));
        ASSERT_TRUE(cpu);
        eth = childOf<CEthernet>(cpu);
        com1 = childOf<CCOM1>(cpu);
        ASSERT_TRUE(eth && com1);
        tcp = add<CModbusTCP_Slave>("CModbusTCP_Slave", eth);
        rtu = add<CModbusRTU_Slave>("CModbusRTU_Slave", com1);
        ASSERT_TRUE(tcp && rtu);
        // Bound to a task, as a station that compiles has them.
        b.task(QStringLiteral("T1"), 0, 10000, {});
        tcp->setIECTaskName(QStringLiteral("T1"));
        rtu->setIECTaskName(QStringLiteral("T1"));
        tabs.resize(720, 520);
    }
    // Searches the whole widget tree below the tabs. The object name is the parameter's label, an
    // underscore and its id, as in "端口号_10087"; radio buttons add an option number. A wrong name
    // or a wrong widget type both give null, so callers assert the result before using it.
    template <typename T>
    T* control(const QString& objectName)
    {
        return tabs.findChild<T*>(objectName);
    }
    // Unit and row count from 0, so unit 0 is the row "分配单元1". Row 0 is the mapped address, row 1
    // the Modbus start, row 2 the point count; column 0 holds the labels and columns 1 to 4 the
    // four tables. The model is fetched from the TCP slave on every call, so after a page is
    // opened again the cell comes from the model then in use.
    QStandardItem* cell(int unit, int row, int column)
    {
        QStandardItemModel* model = tcp->accessSpaceModel();
        QStandardItem* top = model ? model->item(unit) : nullptr;
        return top ? top->child(row, column) : nullptr;
    }
    // The texts of one unit in one table, in the order address, start, count. The cells are
    // dereferenced unchecked, so the unit must be one of the eight rows and the column must exist.
    QStringList column(int unit, int column)
    {
        return {cell(unit, 0, column)->text(), cell(unit, 1, column)->text(), cell(unit, 2, column)->text()};
    }
    // Numbers the pictures by tab index and leaves the last tab current.
    void shootAll(const QString& name)
    {
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            saveScreenshot(&tabs, QStringLiteral("%1_%2").arg(name).arg(i));
        }
    }

    CUnknown* cpu = nullptr;
    CEthernet* eth = nullptr;
    CCOM1* com1 = nullptr;
    CModbusTCP_Slave* tcp = nullptr;
    CModbusRTU_Slave* rtu = nullptr;
    // As a member of the derived fixture it is destroyed before the base class's members, so the
    // pages are gone before anything the base still holds.
    QTabWidget tabs;
};

}  // namespace

TEST_F(SlavePages, BothKindsOpenTheirPages)
{
    // Only the tab widget is passed here, so the defaults of the other two arguments are used; the
    // RTU slave below gets them spelled out as an empty string and -1.
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    EXPECT_EQ(tabTitles(tabs),
              (QStringList{QStringLiteral("设备参数"), QStringLiteral("访问空间限制"), QStringLiteral("信息")}));
    // Index 2 is the information page. A field without content is expected as "-", not as an empty
    // text.
    EXPECT_EQ(infoRows(tabs.widget(2)),
              (QStringList{"名称=ModbusTCP_Slave", "供应商=Tervalis", "组=-", "类型=Modbus TCP从协议", "ID=-",
                           "模块号=-", "说明=通过以太网作为Modbus从站工作的设备"}));
    shootAll(QStringLiteral("hw_modbus_tcp_slave"));

    // A tab widget of its own, so that the titles compared below belong to the RTU slave alone.
    QTabWidget rtuTabs;
    rtuTabs.resize(720, 520);
    // The fourth tab, "诊断信息", is expected on this ground, so the condition is asserted before the
    // titles are compared.
    ASSERT_TRUE(rtu->getDiagnose()) << "the catalog gives the RTU slave a diagnosis";
    ASSERT_TRUE(rtu->onOpenModule(&rtuTabs, QString(), -1));
    EXPECT_EQ(tabTitles(rtuTabs), (QStringList{QStringLiteral("设备参数"), QStringLiteral("访问空间限制"),
                                               QStringLiteral("信息"), QStringLiteral("诊断信息")}));
    EXPECT_EQ(infoRows(rtuTabs.widget(2)),
              (QStringList{"名称=ModbusRTU_Slave", "供应商=Tervalis", "组=-", "类型=Modbus RTU从协议", "ID=-",
                           "模块号=-", "说明=作为Modbus RTU从站工作的设备"}));
    for (int i = 0; i < rtuTabs.count(); ++i) {
        rtuTabs.setCurrentIndex(i);
        saveScreenshot(&rtuTabs, QStringLiteral("hw_modbus_rtu_slave_%1").arg(i));
    }

    // Without the catalog's page of the model the other pages are built.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NOSUCHMODEL"));
    // With an unknown model name the tab "设备参数" drops out and the others move up: the access-space
    // page is now at index 0 instead of 1. Opening still returns true.
    QTabWidget bare;
    ASSERT_TRUE(tcp->onOpenModule(&bare, QString(), -1));
    EXPECT_EQ(tabTitles(bare), (QStringList{QStringLiteral("访问空间限制"), QStringLiteral("信息")}));
}

// The open slot in its four forms: all arguments, without the page index,
// with the tab widget only, without arguments.
TEST_F(SlavePages, TheOpenSlotHasItsFourForms)
{
    // The cast to the base type is needed because a braced list in a range-for must have one
    // element type. Calls still reach the RTU object, as metaObject() is virtual.
    for (CModbusTCP_Slave* node : {tcp, static_cast<CModbusTCP_Slave*>(rtu)}) {
        // indexOfSlot() compares normalized signatures, without spaces or argument names, and also
        // searches the base classes; it returns -1 for a form that is not registered.
        const QMetaObject* meta = node->metaObject();
        SCOPED_TRACE(meta->className());
        for (const char* form : {"onOpenModule(QTabWidget*,QString,int)", "onOpenModule(QTabWidget*,QString)",
                                 "onOpenModule(QTabWidget*)", "onOpenModule()"})
            EXPECT_GE(meta->indexOfSlot(form), 0) << form;
        QTabWidget pages;
        // Starts as false so that a call which never delivers its return value fails the check
        // below.
        bool opened = false;
        // A return value can only be fetched from a direct call; a queued one would come back
        // before the slot had run.
        ASSERT_TRUE(QMetaObject::invokeMethod(node, "onOpenModule", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                              Q_ARG(QTabWidget*, &pages)));
        EXPECT_TRUE(opened);
        // value(1) yields an empty string when there are fewer than two tabs, so a missing page
        // fails the comparison instead of stopping the program.
        EXPECT_EQ(tabTitles(pages).value(1), QStringLiteral("访问空间限制"));
    }
}

TEST_F(SlavePages, DeviceParametersShowStoreAndMarkTheCompile)
{
    // Written before the page opens, and with a value other than the default, so the spin box can
    // show 17 only by reading the stored parameter.
    tcp->getModuleParmeter()[QStringLiteral("10083")] = QStringLiteral("17");
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    // A stored value is shown; an empty one shows the default and stores it.
    auto* station = control<QSpinBox>(QStringLiteral("站号_10083"));
    // The number at the end of the object name is also the key in the parameter map and the
    // control's ObjectID property. The change handling depends on these agreeing.
    auto* port = control<QSpinBox>(QStringLiteral("端口号_10087"));
    auto* master = control<CIPInputWidget>(QStringLiteral("主站地址_10085"));
    auto* format = control<QComboBox>(QStringLiteral("数据格式_10088"));
    ASSERT_TRUE(station && port && master && format);
    EXPECT_EQ(station->value(), 17);
    EXPECT_EQ(port->value(), 502);
    EXPECT_EQ(port->minimum(), 1);
    EXPECT_EQ(port->maximum(), 65535);
    EXPECT_LE(port->maximumWidth(), 150);
    EXPECT_EQ(port->property("ObjectID").toString(), QStringLiteral("10087"));
    EXPECT_EQ(master->getIPAddress(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(format->currentIndex(), 0);
    EXPECT_EQ(format->property("ObjectID").toString(), QStringLiteral("10088"));
    // The whole map is compared: opening must fill in the five defaults, keep the 17 and add no
    // further key. Values are stored as text, the choice of a combo box as its index.
    const QMap<QString, QString> shown{{"10083", "17"},     {"10087", "502"}, {"10084", "0"},
                                       {"10085", "0.0.0.0"}, {"10086", "5"},   {"10088", "0"}};
    EXPECT_EQ(tcp->getModuleParmeter(), shown);
    // The protocol's task row closes the page.
    auto* form = qobject_cast<QFormLayout*>(qobject_cast<QScrollArea*>(tabs.widget(0))->widget()->layout());
    ASSERT_TRUE(form);
    // Six parameter rows, one for each key in the map above, plus the task row, which is therefore
    // at index 6.
    EXPECT_EQ(form->rowCount(), 7);
    EXPECT_EQ(qobject_cast<QLabel*>(form->itemAt(6, QFormLayout::LabelRole)->widget())->text(),
              QStringLiteral("协议关联的任务名"));

    // Every change is stored under the control's id and marks the compile.
    struct Step {
        // The parameter id under which the new value must appear; the change itself goes through
        // the widget, so its signal connections are part of what is checked.
        const char* id;
        std::function<void()> change;
        const char* value;
    } steps[] = {
        {"10087", [&] { port->setValue(1502); }, "1502"},
        {"10085", [&] { master->setIPAddress(QStringLiteral("192.168.1.9")); }, "192.168.1.9"},
        {"10088", [&] { format->setCurrentIndex(1); }, "1"},
    };
    // Each step sets a value different from the one shown, for instance 502 to 1502. Qt's spin
    // boxes and combo boxes send no change signal when the value stays the same, and then nothing
    // would be stored or marked.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        // A successful compile resets the node's mark. Without it the mark left by the previous
        // step would let the next one pass unnoticed.
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(tcp->NeedCompile());
        // Set to 1 beforehand so that the 0 expected below can only come from the change.
        CAppGlobalFunc::SetCompileProjectFlag(1);
        s.change();
        EXPECT_EQ(tcp->getModuleParmeter().value(QLatin1String(s.id)), QLatin1String(s.value));
        EXPECT_TRUE(tcp->NeedCompile());
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    }
    // Opened again, the page shows what is stored.
    QTabWidget again;
    // A fresh tab widget makes sure that the values come from the node and not from controls that
    // are still open.
    ASSERT_TRUE(tcp->onOpenModule(&again, QString(), -1));
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("数据格式_10088"))->currentIndex(), 1);
    EXPECT_EQ(again.findChild<QSpinBox*>(QStringLiteral("端口号_10087"))->value(), 1502);
    saveScreenshot(&again, QStringLiteral("hw_modbus_tcp_slave_params_changed"));
}

TEST_F(SlavePages, RtuRadioButtonsStoreTheirOptionValue)
{
    ASSERT_TRUE(rtu->onOpenModule(&tabs, QString(), -1));
    // The option number in the object name counts from 1, while the stored text is the button's
    // VALUE property: button "_2" stores "1". The name must not be taken for the value.
    auto* high = control<QRadioButton>(QStringLiteral("数据格式_10083_1"));
    auto* low = control<QRadioButton>(QStringLiteral("数据格式_10083_2"));
    auto* station = control<QSpinBox>(QStringLiteral("站号_10081"));
    ASSERT_TRUE(high && low && station);
    EXPECT_TRUE(high->isChecked());
    EXPECT_FALSE(low->isChecked());
    EXPECT_EQ(low->property("VALUE").toString(), QStringLiteral("1"));
    EXPECT_EQ(low->property("ObjectID").toString(), QStringLiteral("10083"));
    EXPECT_EQ(rtu->getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("1"));
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(rtu->NeedCompile());
    // A real click rather than a write to the node: it checks this button, unchecks the other one
    // and stores the option under 10083.
    low->click();
    EXPECT_EQ(rtu->getModuleParmeter().value(QStringLiteral("10083")), QStringLiteral("1"));
    EXPECT_TRUE(rtu->NeedCompile());
    EXPECT_FALSE(high->isChecked());
    station->setValue(9);
    EXPECT_EQ(rtu->getModuleParmeter().value(QStringLiteral("10081")), QStringLiteral("9"));
    saveScreenshot(&tabs, QStringLiteral("hw_modbus_rtu_slave_params_changed"));
    // The stored option is the one checked when the page opens again.
    QTabWidget again;
    ASSERT_TRUE(rtu->onOpenModule(&again, QString(), -1));
    // Both buttons are tested, as a page that ignored the stored "1" would come up with the first
    // option checked, as it did on the first opening.
    EXPECT_TRUE(again.findChild<QRadioButton*>(QStringLiteral("数据格式_10083_2"))->isChecked());
    EXPECT_FALSE(again.findChild<QRadioButton*>(QStringLiteral("数据格式_10083_1"))->isChecked());
}

TEST_F(SlavePages, TheAccessSpaceTableShowsTheFourTables)
{
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    QStandardItemModel* model = tcp->accessSpaceModel();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->columnCount(), 5);
    const QStringList headers{"分配单元", "线圈", "离散量输入", "输入寄存器", "保持寄存器"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // The view has eight unit rows whether or not the units exist; units without data only have
    // empty cells.
    ASSERT_EQ(model->rowCount(), 8);
    for (int u = 0; u < 8; ++u) {
        QStandardItem* top = model->item(u);
        EXPECT_EQ(top->text(), QStringLiteral("分配单元%1").arg(u + 1));
        EXPECT_FALSE(top->isEditable());
        ASSERT_EQ(top->rowCount(), 3);
        EXPECT_EQ(top->child(0, 0)->text(), QStringLiteral("映射地址"));
        EXPECT_EQ(top->child(1, 0)->text(), QStringLiteral("Modbus起始地址"));
        EXPECT_EQ(top->child(2, 0)->text(), QStringLiteral("分配点数"));
        EXPECT_EQ(top->child(0, 0)->toolTip(), QStringLiteral("分配给本单元使用的映射空间起始地址."));
        EXPECT_EQ(top->child(1, 0)->toolTip(), QStringLiteral("指定Modbus请求指令的起始地址"));
        EXPECT_FALSE(top->child(2, 0)->isEditable());
        for (int c = 1; c <= 4; ++c) {
            EXPECT_TRUE(top->child(0, c)->isEditable());
            EXPECT_EQ(top->child(0, c)->textAlignment(), Qt::AlignCenter);
        }
    }
    // Columns 1 and 2 hold bits, so their addresses have the form X with byte and bit; columns 3
    // and 4 hold registers and use W with an offset only.
    EXPECT_EQ(column(0, 1), (QStringList{"%QX0.0", "0", "3000"}));
    // The second unit begins where the first ends, and the two together fill the Modbus address
    // space: 0 + 3000 = 3000, and 3000 + 62536 = 65536.
    EXPECT_EQ(column(1, 1), (QStringList{"%MX0.0", "3000", "62536"}));
    EXPECT_EQ(column(0, 2), (QStringList{"%IX0.0", "0", "3000"}));
    EXPECT_EQ(column(0, 3), (QStringList{"%IW0", "0", "3000"}));
    EXPECT_EQ(column(1, 4), (QStringList{"%MW0", "3000", "62536"}));
    for (int u = 2; u < 8; ++u)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(column(u, c), (QStringList{"", "", ""})) << u << " " << c;
    QTreeView* view = tcp->accessSpaceView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->header()->sectionsMovable());
    for (int c = 1; c <= 4; ++c)
        EXPECT_TRUE(qobject_cast<CAccessSpaceLimitDelegate*>(view->itemDelegateForColumn(c)));
    // The flags are compared exactly, so a further trigger, such as editing on a single click,
    // would fail here.
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    // Units the view has no row for are not shown; unset values are empty.
    tcp->accessSpaces()[2].units.insert(9, tagAccessSpaceLimit{9, 1, 0, 0, 0, 1});
    // Table index 2 is shown in column 3, one higher because column 0 holds the labels. A start of
    // -1 means unset and gives an empty cell, whereas 0 is a valid start and is shown as "0".
    tcp->accessSpaces()[2].units[0].iModbusStart = -1;
    QTabWidget again;
    ASSERT_TRUE(tcp->onOpenModule(&again, QString(), -1));
    EXPECT_EQ(column(0, 3), (QStringList{"%IW0", "", "3000"}));
}

TEST_F(SlavePages, TypedCellsCreateUpdateAndRemoveUnits)
{
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    // A reference into the node's own data, so each later check sees what the last cell change
    // did.
    tagAccessSpaceArea& coils = tcp->accessSpaces()[0];
    // A start typed for the unit with index 2 creates it: area unset, count 0.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(tcp->NeedCompile());
    // The value is written straight into the model, without an editor; the slave's reaction to the
    // item change creates the unit. The compile above comes first so that the mark checked below
    // stems from this write.
    cell(2, 1, 1)->setData(QStringLiteral("4000"), Qt::EditRole);
    ASSERT_TRUE(coils.units.contains(2));
    // Two units are preset in each table, so the new one makes three.
    EXPECT_EQ(coils.byUnitCount, 3);
    // Unset is written differently by field: 255 for area and bit, -1 for offset and start, 0 for
    // the count. An offset or bit of 0 is a real address and cannot serve as the mark.
    EXPECT_EQ(coils.units[2].byMemArea, 255);
    EXPECT_EQ(coils.units[2].iByteOffset, -1);
    EXPECT_EQ(coils.units[2].byBit, 255);
    EXPECT_EQ(coils.units[2].iModbusStart, 4000);
    EXPECT_EQ(coils.units[2].iPointCount, 0);
    EXPECT_TRUE(tcp->NeedCompile());
    // The count afterwards keeps the start.
    cell(2, 2, 1)->setData(QStringLiteral("16"), Qt::EditRole);
    EXPECT_EQ(coils.units[2].iModbusStart, 4000);
    EXPECT_EQ(coils.units[2].iPointCount, 16);
    cell(2, 0, 1)->setData(QStringLiteral("%MX10.2"), Qt::EditRole);
    // "%MX10.2" is taken apart into area M, stored as 0, byte 10 and bit 2. The start and count
    // typed before are not part of the address.
    EXPECT_EQ(coils.units[2].byMemArea, 0);
    EXPECT_EQ(coils.units[2].iByteOffset, 10);
    EXPECT_EQ(coils.units[2].byBit, 2);
    // Clearing an existing unit's start leaves it incomplete.
    cell(0, 1, 1)->setData(QString(), Qt::EditRole);
    // One cleared cell does not remove the unit, since its address and count are still there.
    EXPECT_EQ(coils.units[0].iModbusStart, -1);
    EXPECT_EQ(coils.units[0].iPointCount, 3000);
    // Three cleared cells remove the unit from that table only.
    for (int row : {0, 1, 2})
        cell(1, row, 1)->setData(QString(), Qt::EditRole);
    // Units are keyed by their row, not packed: after unit 1 goes, the keys 0 and 2 remain, and
    // the counter falls from 3 to 2.
    EXPECT_FALSE(coils.units.contains(1));
    EXPECT_EQ(coils.byUnitCount, 2);
    for (int t = 1; t < 4; ++t)
        EXPECT_TRUE(tcp->accessSpaces()[size_t(t)].units.contains(1)) << t;
    // Clearing cells of a unit that does not exist changes nothing.
    cell(5, 1, 2)->setData(QStringLiteral("1"), Qt::EditRole);
    // Typing the 1 gives unit 5 a start and nothing else; clearing it leaves no field set, so the
    // unit disappears again and the counter is back at 2.
    cell(5, 1, 2)->setData(QString(), Qt::EditRole);
    EXPECT_FALSE(tcp->accessSpaces()[1].units.contains(5));
    EXPECT_EQ(tcp->accessSpaces()[1].byUnitCount, 2);
    // A label cell changes nothing.
    cell(3, 0, 0)->setText(QStringLiteral("x"));
    // Only columns 1 to 4 carry data; a changed text in column 0 must not create a unit.
    EXPECT_FALSE(coils.units.contains(3));
}

TEST_F(SlavePages, TheDelegateGivesEachRowItsEditor)
{
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    QTreeView* view = tcp->accessSpaceView();
    QStandardItemModel* model = tcp->accessSpaceModel();
    // Each table column has its own delegate, which knows its column; that number decides which
    // areas the address dialog offers.
    auto* delegate = qobject_cast<CAccessSpaceLimitDelegate*>(view->itemDelegateForColumn(3));
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->column(), 3);
    QStyleOptionViewItem option;
    // Declared before the editors, so it is destroyed after them. The unique_ptrs delete the
    // editors first, each leaves its parent's child list, and none is deleted twice.
    QWidget parent;
    // The unit's own row has no editor.
    EXPECT_EQ(delegate->createEditor(&parent, option, model->index(0, 3)), nullptr);
    std::unique_ptr<QWidget> dialog(delegate->createEditor(&parent, option, cell(4, 0, 3)->index()));
    auto* address = qobject_cast<CStartAddressInput*>(dialog.get());
    ASSERT_TRUE(address);
    std::unique_ptr<QWidget> start(delegate->createEditor(&parent, option, cell(4, 1, 3)->index()));
    std::unique_ptr<QWidget> count(delegate->createEditor(&parent, option, cell(4, 2, 3)->index()));
    auto* startBox = qobject_cast<QSpinBox*>(start.get());
    auto* countBox = qobject_cast<QSpinBox*>(count.get());
    ASSERT_TRUE(startBox && countBox);
    // The start is an address, 0 to 65535. The count is an amount, so it begins at 1 and reaches
    // 65536, the size of a unit that covers the whole space from 0.
    EXPECT_EQ(startBox->minimum(), 0);
    EXPECT_EQ(startBox->maximum(), 65535);
    EXPECT_EQ(countBox->minimum(), 1);
    EXPECT_EQ(countBox->maximum(), 65536);
    // Empty cells open at the boxes' minimum.
    delegate->setEditorData(startBox, cell(4, 1, 3)->index());
    delegate->setEditorData(countBox, cell(4, 2, 3)->index());
    EXPECT_EQ(startBox->value(), 0);
    EXPECT_EQ(countBox->value(), 1);
    startBox->setValue(600);
    // The delegate writes only to the model; the item change then creates unit 4 in the node, as a
    // value typed into the cell would.
    delegate->setModelData(startBox, model, cell(4, 1, 3)->index());
    EXPECT_EQ(cell(4, 1, 3)->text(), QStringLiteral("600"));
    EXPECT_EQ(tcp->accessSpaces()[2].units[4].iModbusStart, 600);
    // A filled cell opens at its value; the dialog at its address.
    delegate->setEditorData(startBox, cell(1, 1, 3)->index());
    EXPECT_EQ(startBox->value(), 3000);
    delegate->setEditorData(address, cell(0, 0, 3)->index());
    EXPECT_EQ(address->getAddress(), QStringLiteral("%IW0"));
    EXPECT_EQ(address->areaBox()->currentText(), QStringLiteral("I"));
}

TEST_F(SlavePages, TheMappingDialogComposesAddressesByColumn)
{
    struct Row {
        // The column number of the access-space table, 1 to 4. Kinds 1 and 2 compose bit
        // addresses, 3 and 4 register addresses.
        int kind;
        QStringList areas;
        // Whether the bit input is shown; for registers it is hidden and the bit stays out of the
        // text.
        bool bitRow;
        QString area;
        int byte;
        int bit;
        QString text;
    } rows[] = {
        {1, {"Q", "M"}, true, "Q", 12, 3, "%QX12.3"},
        {2, {"Q", "M", "I", "S"}, true, "S", 4, 7, "%SX4.7"},
        {3, {"Q", "M", "I", "S"}, false, "I", 40, 0, "%IW40"},
        {4, {"Q", "M"}, false, "M", 100, 0, "%MW100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        CStartAddressInput dialog(r.kind);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置映射地址"));
        EXPECT_TRUE(dialog.isModal());
        QStringList areas;
        for (int i = 0; i < dialog.areaBox()->count(); ++i)
            areas << dialog.areaBox()->itemText(i);
        EXPECT_EQ(areas, r.areas);
        // A new dialog has no area chosen, and until one is chosen the byte offset cannot leave 0.
        EXPECT_EQ(dialog.areaBox()->currentIndex(), -1);
        EXPECT_EQ(dialog.byteBox()->maximum(), 0);
        EXPECT_TRUE(dialog.addressEdit()->isReadOnly());
        EXPECT_EQ(dialog.addressEdit()->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("确定(&O)"));
        EXPECT_EQ(dialog.deleteButton()->text(), QStringLiteral("删除(&D)"));
        EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("取消(&C)"));
        // The area has to be chosen first, as it sets the upper limit of the byte box. In the
        // other order the box would cut 12 down to 0 and the text would be wrong.
        dialog.areaBox()->setCurrentText(r.area);
        dialog.byteBox()->setValue(r.byte);
        dialog.bitBox()->setValue(r.bit);
        EXPECT_EQ(dialog.addressEdit()->text(), r.text);
        dialog.show();
        // isVisible() is false for any child of a hidden window, so the dialog must be shown
        // before this can tell the kinds apart.
        EXPECT_EQ(dialog.bitBox()->isVisible(), r.bitRow);
        saveScreenshot(&dialog, QStringLiteral("hw_modbus_slave_address_dialog_%1").arg(r.kind));
        // The dialog is not run with exec(); the click sets its result, which can be read directly
        // afterwards.
        dialog.okButton()->click();
        EXPECT_EQ(dialog.getAddress(), r.text);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    // The byte offset goes up to the area's size - 1.
    target.m_areaM = 1024;
    CStartAddressInput m(1);
    m.areaBox()->setCurrentText(QStringLiteral("M"));
    EXPECT_EQ(m.byteBox()->minimum(), 0);
    // An area size of 1024 gives the offsets 0 to 1023.
    EXPECT_EQ(m.byteBox()->maximum(), 1023);
    EXPECT_EQ(m.bitBox()->maximum(), 7);
    // A given address comes back unchanged; a parse failure shows the text
    // and touches no control; an area the column does not offer stays
    // without choice.
    m.setAddress(QStringLiteral("%MX1023.7"));
    EXPECT_EQ(m.addressEdit()->text(), QStringLiteral("%MX1023.7"));
    EXPECT_EQ(m.byteBox()->value(), 1023);
    m.setAddress(QStringLiteral("%QX1.2.3"));
    EXPECT_EQ(m.addressEdit()->text(), QStringLiteral("%QX1.2.3"));
    // The text has one part too many to be an address, so the area keeps the M chosen before, even
    // though the text names Q.
    EXPECT_EQ(m.areaBox()->currentText(), QStringLiteral("M"));
    CStartAddressInput coil(1);
    coil.setAddress(QStringLiteral("%IX2.0"));
    // "%IX2.0" is well formed, but kind 1 offers only Q and M. The area stays without choice while
    // the text is kept, so the user still sees what was stored.
    EXPECT_EQ(coil.areaBox()->currentIndex(), -1);
    EXPECT_EQ(coil.addressEdit()->text(), QStringLiteral("%IX2.0"));
    coil.setAddress(QString());
    EXPECT_EQ(coil.areaBox()->currentIndex(), -1);
    // An empty address, as from an empty cell, opens the dialog without an area and at offset 0.
    EXPECT_EQ(coil.byteBox()->value(), 0);
    // Cancel keeps the given text, Delete empties it.
    CStartAddressInput cancel(1);
    cancel.setAddress(QStringLiteral("%MX0.0"));
    cancel.byteBox()->setValue(0);
    cancel.cancelButton()->click();
    EXPECT_EQ(cancel.getAddress(), QStringLiteral("%MX0.0"));
    CStartAddressInput erase(4);
    erase.setAddress(QStringLiteral("%QW8"));
    erase.deleteButton()->click();
    // Delete returns an empty string, which is what tells the cell to clear itself.
    EXPECT_EQ(erase.getAddress(), QString());
    EXPECT_EQ(erase.addressEdit()->text(), QString());
    // Without the target the byte offset can only be 0; another kind is off.
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
    // The limits are looked up through the target, so it is taken away before this dialog is
    // built. Choosing an area is then still possible but leaves the range at 0.
    CStartAddressInput none(2);
    none.areaBox()->setCurrentText(QStringLiteral("I"));
    EXPECT_EQ(none.byteBox()->maximum(), 0);
    CStartAddressInput other(5);
    // Kinds outside 1 to 4 have no areas to offer, so the dialog is disabled as a whole.
    EXPECT_FALSE(other.isEnabled());
    EXPECT_EQ(other.areaBox()->count(), 0);
}

// The dialog as the cell's editor: opened by the view, committed when it
// closes itself.
TEST_F(SlavePages, TheViewCommitsTheDialogWhenItCloses)
{
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    tabs.setCurrentIndex(1);
    tabs.show();
    QTreeView* view = tcp->accessSpaceView();
    // Starts the edit as the view would and then looks for the dialog among the viewport's
    // children, which is where a view puts its editors. It gives null if no editor was opened. A
    // closed dialog not yet deleted would be found again, so the deferred deletions have to be
    // carried out before the next call.
    auto open = [&](int unit, int column) -> CStartAddressInput* {
        view->edit(cell(unit, 0, column)->index());
        QApplication::processEvents();
        return view->viewport()->findChild<CStartAddressInput*>();
    };
    CStartAddressInput* dialog = open(1, 1);
    ASSERT_TRUE(dialog);
    // Though a child of the viewport, the editor must be a window of its own and not be squeezed
    // into the cell.
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->getAddress(), QStringLiteral("%MX0.0"));
    saveScreenshot(dialog, QStringLiteral("hw_modbus_slave_address_dialog_open"));
    dialog->areaBox()->setCurrentText(QStringLiteral("Q"));
    dialog->byteBox()->setValue(400);
    dialog->bitBox()->setValue(5);
    dialog->okButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(cell(1, 0, 1)->text(), QStringLiteral("%QX400.5"));
    const tagAccessSpaceLimit& u = tcp->accessSpaces()[0].units[1];
    // "%QX400.5" splits into area Q, stored as 2, byte 400 and bit 5.
    EXPECT_EQ(u.byMemArea, 2);
    EXPECT_EQ(u.iByteOffset, 400);
    EXPECT_EQ(u.byBit, 5);
    // The view disposes of a closed editor with deleteLater(), and processEvents() called from
    // here does not carry that out. Sending the deferred deletions by hand removes the dialog
    // before the next one is looked for.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Cancel leaves the cell; Delete empties address, start and count, and
    // the unit goes.
    dialog = open(0, 4);
    ASSERT_TRUE(dialog);
    dialog->cancelButton()->click();
    QApplication::processEvents();
    // Column 4 stands for table index 3; its first unit must still have its preset values.
    EXPECT_EQ(column(0, 4), (QStringList{"%QW0", "0", "3000"}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog = open(0, 4);
    ASSERT_TRUE(dialog);
    dialog->deleteButton()->click();
    QApplication::processEvents();
    // The dialog edits the address cell alone, yet Delete must also clear start and count, as a
    // unit is removed only when all three are empty.
    EXPECT_EQ(column(0, 4), (QStringList{"", "", ""}));
    EXPECT_FALSE(tcp->accessSpaces()[3].units.contains(0));
    EXPECT_EQ(tcp->accessSpaces()[3].byUnitCount, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->viewport()->findChild<CStartAddressInput*>(), nullptr);

    // Start and count go through the view's spin boxes: an empty count opens
    // at 1, Return commits the typed value into the cell and the table.
    struct Typed {
        // The row inside the unit: 1 for the start, 2 for the count.
        int row;
        const char* keys;
        // The value shown for an empty cell, which is the minimum of the box: 0 for the start, 1
        // for the count.
        int opensAt;
        const char* text;
    };
    // Both rows belong to unit 4 of table 2, which does not exist at first. The start creates it,
    // and the count must then be added without losing the 600.
    for (const Typed& t : {Typed{1, "600", 0, "600"}, Typed{2, "25", 1, "25"}}) {
        SCOPED_TRACE(t.row);
        view->edit(cell(4, t.row, 3)->index());
        QApplication::processEvents();
        auto* box = view->viewport()->findChild<QSpinBox*>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->value(), t.opensAt);
        // The typed digits have to replace the shown value; added to the opening 1 of the count,
        // "25" would become another number.
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(t.keys));
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(cell(4, t.row, 3)->text(), QLatin1String(t.text));
        // The box must be deleted after Return, or the next round would find the old one.
        EXPECT_EQ(view->viewport()->findChild<QSpinBox*>(), nullptr);
    }
    // Checked before the index operator is used, because that operator inserts a default entry for
    // a missing key in a Qt map.
    ASSERT_TRUE(tcp->accessSpaces()[2].units.contains(4));
    EXPECT_EQ(tcp->accessSpaces()[2].units[4].iModbusStart, 600);
    EXPECT_EQ(tcp->accessSpaces()[2].units[4].iPointCount, 25);
}

TEST_F(SlavePages, PagesFollowTheEditState)
{
    // The main window supplies the edit permission. It must exist with editing forbidden before
    // the page opens, since the controls and the view's triggers are set up at that moment.
    win = std::make_unique<TstMainWin>();
    win->editAllowed = false;
    ASSERT_TRUE(tcp->onOpenModule(&tabs));
    // Without triggers the view opens no editor by mouse or key, while the table can still be
    // read.
    EXPECT_EQ(tcp->accessSpaceView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Only the parameter page is searched; the access-space page is locked through its triggers
    // instead of disabled widgets.
    for (QSpinBox* box : tabs.widget(0)->findChildren<QSpinBox*>())
        EXPECT_FALSE(box->isEnabled());
    for (QComboBox* box : tabs.widget(0)->findChildren<QComboBox*>())
        EXPECT_FALSE(box->isEnabled());
    saveScreenshot(&tabs, QStringLiteral("hw_modbus_tcp_slave_read_only"));
}
