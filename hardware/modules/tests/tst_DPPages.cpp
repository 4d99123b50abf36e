// DP slaves' pages: the device information with the watchdog field, the
// channel table (renames, descriptions, online values, colours), the
// input/output selection, the context menu, and the module's part of the
// project-wide find; the module helpers of redundancy, area tables and
// tree bit sizes.
#include "DPTestSupport.h"

#include <modules/BusHeads.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <projdata/VarContainers.h>

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeView>

using namespace vp::test;

namespace {

// Adds a host that answers message boxes from a script and a main window to the DP station, so
// that pages and menus can be opened without a user.
struct DPPages : DPStation {
    ScriptedUiHost ui;
    TstMainWin* win = nullptr;
    void SetUp() override
    {
        DPStation::SetUp();
        win = new TstMainWin;
    }
    void TearDown() override
    {
        // The window goes before the station is taken down, the reverse of SetUp, so it does not
        // outlive the data set up before it.
        delete win;
        DPStation::TearDown();
    }
    // The rows "caption=value" of the device information page.
    static QStringList infoRows(QTabWidget* tabs)
    {
        QStringList rows;
        // Page 0 has to be a scroll area around a form layout. With anything else form stays null,
        // the loop does not run and the caller gets an empty list.
        auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(0));
        auto* form = scroll ? qobject_cast<QFormLayout*>(scroll->widget()->layout()) : nullptr;
        for (int r = 0; form && r < form->rowCount(); ++r) {
            QLayoutItem* l = form->itemAt(r, QFormLayout::LabelRole);
            QLayoutItem* f = form->itemAt(r, QFormLayout::FieldRole);
            QString label = l && qobject_cast<QLabel*>(l->widget()) ? static_cast<QLabel*>(l->widget())->text() : QString();
            QString value;
            // Fixed values are labels and editable ones line edits, so both are read. A field of
            // another kind gives "caption=" with nothing behind it.
            if (f && qobject_cast<QLabel*>(f->widget()))
                value = static_cast<QLabel*>(f->widget())->text();
            else if (f && qobject_cast<QLineEdit*>(f->widget()))
                value = static_cast<QLineEdit*>(f->widget())->text();
            rows << label + QLatin1Char('=') + value;
        }
        return rows;
    }
    static QStringList tabTitles(QTabWidget* tabs)
    {
        QStringList t;
        for (int i = 0; i < tabs->count(); ++i)
            t << tabs->tabText(i);
        return t;
    }
};

}  // namespace

TEST_F(DPPages, WithoutAGsdRecordNothingOpens)
{
    CDPModule bare;
    bare.init(QStringLiteral("NOGSD"));
    QTabWidget tabs;
    // Announces the one message box that may appear and its answer. pending() at 0 afterwards
    // proves that the box was really shown.
    ui.expectMessage(QStringLiteral("操作失败！"), vp::ui::Ok);
    // A refused open has to leave the tab widget empty; otherwise a page would remain without a
    // GSD record behind it.
    EXPECT_FALSE(bare.onOpenModule(&tabs));
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(DPPages, ThePagesOfASlave)
{
    CDPModule* m = slave("CNX965", QStringLiteral("3"));
    ASSERT_TRUE(m);
    m->CreateDiagnoseInfor(QString());
    QTabWidget tabs;
    tabs.resize(900, 600);
    ASSERT_TRUE(m->onOpenModule(&tabs));
    EXPECT_EQ(tabTitles(&tabs), (QStringList{"设备信息", "通道", "输入/输出选择", "用户参数"}));
    const QStringList rows = infoRows(&tabs);
    EXPECT_TRUE(rows.contains(QStringLiteral("站地址=3"))) << rows.join(' ').toStdString();
    // The page shows the start in bytes while the module keeps it in bits, hence the division by
    // 8.
    EXPECT_TRUE(rows.contains(QStringLiteral("输入地址=%1").arg(m->GetInputBitOffset() / 8)));
    EXPECT_TRUE(rows.contains(QStringLiteral("看门狗时间(ms)=1000")));
    EXPECT_TRUE(rows.contains(QStringLiteral("支持冗余=否")));
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        saveScreenshot(&tabs, QStringLiteral("dp_slave_page_%1").arg(i));
    }
    // The channel table: one group per sub-module, the online column
    // hidden while editing is allowed, name and value coloured.
    QStandardItemModel* model = m->channelModel();
    // The rows are a tree: a top item per sub-module with its channels below. The second group has
    // 32 rows, 16 inputs and then 16 outputs.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(0)->text(), QStringLiteral("24 DI"));
    ASSERT_EQ(model->item(0)->rowCount(), 24);
    ASSERT_EQ(model->item(1)->rowCount(), 32);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("在线值"));
    EXPECT_TRUE(m->channelView()->isColumnHidden(4));
    // Rows count from 0 within their group, so the first row of the second group is channel 25.
    // Column 1 is the name, 2 the type, 3 the address, 4 the online value and 5 the description.
    QStandardItem* name = model->item(1)->child(0, 1);
    EXPECT_EQ(name->text(), m->channelMap().value(25)->name);
    EXPECT_EQ(name->background().color(), QColor(180, 205, 255));
    EXPECT_EQ(model->item(1)->child(0, 2)->text(), QStringLiteral("BOOL"));
    EXPECT_FALSE(model->item(1)->child(0, 0)->isEditable());
    EXPECT_TRUE(model->item(1)->child(0, 5)->isEditable());
    // The I/O selection of a maker's module: the lengths and the slots, the
    // buttons off.
    EXPECT_EQ(m->optionalTree()->model()->rowCount(), 3);  // input, output, input/output groups
    // The slots hang below the first top row of the tree, so they are counted under that index;
    // the root's own count would give the number of top rows.
    EXPECT_EQ(m->addedTree()->model()->rowCount(m->addedTree()->model()->index(0, 0)), 2);
    auto* inout = tabs.findChild<QScrollArea*>(QStringLiteral("InOutScrollArea"));
    ASSERT_TRUE(inout);
    for (QPushButton* b : inout->findChildren<QPushButton*>())
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // A start-address move refreshes the table without the colours.
    ASSERT_TRUE(m->moveIOStart(1, 2000));
    // The item is fetched from the model again and not through the earlier pointer, since a
    // refresh may replace the items.
    EXPECT_EQ(model->item(1)->child(0, 1)->background().style(), Qt::NoBrush);
    EXPECT_EQ(model->item(0)->child(0, 3)->text(), QStringLiteral("%IX2000.0"));
    // The start-address fields follow the device page.
    QString shown;
    QObject::connect(m, &CModule::updateInputAddr, [&shown](const QString& text) { shown = text; });
    QObject::connect(&tabs, &QTabWidget::currentChanged, m, &CDPModule::onTabSheetChange);
    // currentChanged is sent only when the index really changes. Going to page 1 first makes the
    // step to page 0 such a change, whichever page was open.
    tabs.setCurrentIndex(1);
    tabs.setCurrentIndex(0);
    EXPECT_EQ(shown, QStringLiteral("2000"));
}

TEST_F(DPPages, WithoutTheCatalogsModulesTheSelectionTreesStayEmpty)
{
    CDPModule* m = slave("CNX965C", QStringLiteral("2"));
    ASSERT_TRUE(m && m->gsdData());
    ASSERT_FALSE(m->subModules().isEmpty());
    // The catalog keeps the GSD record but has lost its decoded modules.
    QMap<QString, tagDP_MODULE_CFG*>& modules = QHWCatalogContainer::getInstance()->m_GsdModuleMap;
    QMap<QString, tagDP_MODULE_CFG*> kept;
    // keys() returns a list of its own, which is why entries can be taken out of the map inside
    // the loop.
    for (const QString& key : modules.keys())
        if (key.compare(QStringLiteral("NX965C.GSD"), Qt::CaseInsensitive) == 0)
            kept.insert(key, modules.take(key));
    ASSERT_FALSE(kept.isEmpty());
    QTabWidget tabs;
    // The result is kept and checked only after the modules are back in the catalog. A failing
    // ASSERT leaves the function at once and would skip the restore.
    const bool opened = m->onOpenModule(&tabs);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        modules.insert(it.key(), it.value());
    ASSERT_TRUE(opened);
    // The page still builds both trees; they merely have no rows, so code that uses them need not
    // expect null pointers here.
    ASSERT_TRUE(m->optionalTree() && m->addedTree());
    EXPECT_EQ(m->optionalTree()->model()->rowCount(), 0);
    EXPECT_EQ(m->addedTree()->model()->rowCount(), 0);
}

TEST_F(DPPages, AModuleWithoutInputsShowsNoInputAddress)
{
    CDPModule* out = slave("CNX966C", QStringLiteral("2"));
    // The slave has outputs alone, so there is no input start to show and the text says "not
    // configured" in place of a number.
    EXPECT_EQ(GetModuleInfoText(out, QStringLiteral("SYS_InputAddr")), QStringLiteral("未配置"));
    EXPECT_EQ(GetModuleInfoText(out, QStringLiteral("SYS_Vendor")), QStringLiteral("Tervalis"));
    EXPECT_EQ(GetModuleInfoText(out, QStringLiteral("SYS_MT_DES")), QStringLiteral("NX966C 16DO"));
    CDPModule bare;
    // Without a GSD record the two texts differ: the vendor reads "not configured", the
    // description is empty.
    EXPECT_EQ(GetModuleInfoText(&bare, QStringLiteral("SYS_Vendor")), QStringLiteral("未配置"));
    EXPECT_EQ(GetModuleInfoText(&bare, QStringLiteral("SYS_MT_DES")), QString());
}

TEST_F(DPPages, ChannelNamesAndDescriptions)
{
    CDPModule* m = slave("CNX965C", QStringLiteral("2"));
    CDPModule* other = slave("CNX966C", QStringLiteral("3"));
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    QStandardItem* group = m->channelModel()->item(0);
    QStandardItem* cell = group->child(0, 1);
    QDPChannel* channel = m->channelMap().value(1);
    // A new name: checked, taken, its variable renamed, the project compiled.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    // Setting the item's text sends the model's change signal, the same way an edit in the table
    // does, so the checks have run when the call returns.
    cell->setText(QStringLiteral("Motor1"));
    EXPECT_EQ(channel->name, QStringLiteral("Motor1"));
    EXPECT_TRUE(hw->GetPhyVars()->contains(QStringLiteral("MOTOR1")));
    EXPECT_TRUE(m->NeedCompile());
    // Only the letter case: taken and saved, no compile.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(m->NeedCompile());
    // The upper-case key of the variable is the same as before, so the program does not change.
    // The spelling still has to reach both the channel and the variable.
    cell->setText(QStringLiteral("MOTOR1"));
    EXPECT_EQ(channel->name, QStringLiteral("MOTOR1"));
    EXPECT_FALSE(m->NeedCompile());
    EXPECT_EQ(hw->GetPhyVars()->value(QStringLiteral("MOTOR1"))->GetName(), QStringLiteral("MOTOR1"));
    // Another channel's name is refused: the old name is back.
    cell->setText(other->channels().first()->name);
    EXPECT_EQ(channel->name, QStringLiteral("MOTOR1"));
    EXPECT_EQ(cell->text(), QStringLiteral("MOTOR1"));
    // A description of 300 characters keeps 256.
    group->child(0, 5)->setText(QString(300, QLatin1Char('d')));
    EXPECT_EQ(channel->comment.size(), 256);
    EXPECT_EQ(group->child(0, 5)->text().size(), 256);
    EXPECT_EQ(hw->GetPhyVars()->value(QStringLiteral("MOTOR1"))->GetComment().size(), 256);
}

TEST_F(DPPages, TheContextMenu)
{
    CDPModule* pairable = slave("CNX965C", QStringLiteral("2"));
    CDPModule* single = slave("CNX165C", QStringLiteral("3"));
    // Gives the menu as plain texts and marks a disabled entry with "(off)", so that a missing
    // entry and a greyed one can be told apart.
    auto texts = [this](CUnknown* node) {
        QMenu menu(win->tree);
        node->createContextMenu(&menu);
        QStringList t;
        for (QAction* a : menu.actions())
            t << a->text() + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
        return t;
    };
    // The redundancy entry appears for the first model, though disabled, and is absent for the
    // second.
    EXPECT_EQ(texts(pairable), (QStringList{"打开", "移除", "冗余(off)"}));
    EXPECT_EQ(texts(single), (QStringList{"打开", "移除"}));
    QMenu shown(win->tree);
    pairable->createContextMenu(&shown);
    saveScreenshot(&shown, QStringLiteral("dp_slave_menu"));
    // With editing locked the entries that change the project disappear altogether; opening
    // remains.
    win->editAllowed = false;
    EXPECT_EQ(texts(pairable), QStringList{"打开"});
}

TEST_F(DPPages, FindInChannelsAndDiagnosis)
{
    CDPModule* m = slave("CNX965C", QStringLiteral("2"));
    m->CreateDiagnoseInfor(QString());
    QDPChannel* c3 = m->channelMap().value(3);
    // Name and comment are set on the channel itself, so the search has to read the channels and
    // not the cells of the table.
    c3->name = QStringLiteral("PumpA");
    c3->comment = QStringLiteral("pump running");
    QDPChannel* c4 = m->channelMap().value(4);
    c4->comment = QStringLiteral("Pump fault");
    FindHits hits;
    QStringList& found = hits.list;
    const uint id = m->ObjectID();
    // The pages the hits name: 1 the channel table, 2 the diagnosis page.
    QTabWidget tabs;
    ASSERT_TRUE(m->onOpenModule(&tabs));
    EXPECT_EQ(tabs.widget(1), m->channelView());
    ASSERT_TRUE(m->diagnoseView());
    EXPECT_TRUE(tabs.widget(2)->isAncestorOf(m->diagnoseView()));
    // The two numbers switch on whole-text and case-sensitive search. With both at 0 "pump"
    // matches "PumpA" and "Pump fault" alike.
    m->find(QStringLiteral("pump"), 0, 0, false);
    // A hit is a text, then page:row,column and the module's id. "1:3,1" is the channel page,
    // channel 3, name column; "1:4,5" is channel 4 with its description column.
    EXPECT_EQ(found, (QStringList{QStringLiteral("%1 第3通道 PumpA|1:3,1@%2").arg(m->DisplayName()).arg(id),
                                  QStringLiteral("%1 第4通道 %2|1:4,5@%3").arg(m->DisplayName(), c4->name).arg(id)}));
    // Channel 3 matches in both texts but gives one hit, and the map keeps one column per channel.
    EXPECT_EQ(m->channelMatches().value(3), 1);  // the name wins over the description
    found.clear();
    m->find(QStringLiteral("pump"), 1, 0, false);  // whole text: none
    EXPECT_TRUE(found.isEmpty());
    m->find(QStringLiteral("PUMPA"), 1, 1, false);  // whole text, case counts: none
    EXPECT_TRUE(found.isEmpty());
    m->find(QStringLiteral("PUMPA"), 1, 0, false);
    EXPECT_EQ(found.size(), 1);
    // The diagnosis variables: by name, address or comment.
    found.clear();
    const QString faultVar = QStringLiteral("NX965C_%1_Fault_Local").arg(m->ObjectID());
    m->find(faultVar, 1, 0, false);
    ASSERT_EQ(found.size(), 1);
    // The hit points to page 2, row 0, column 0, the same row that findVarRow returns for the name
    // in lower case.
    EXPECT_EQ(found.first(), QStringLiteral("%1 %2|2:0,0@%3").arg(m->DisplayName(), faultVar).arg(id));
    EXPECT_EQ(m->findVarRow(faultVar.toLower()), 0);
    EXPECT_EQ(m->findVarRow(QStringLiteral("nothing")), -1);
    m->collectFindMatches(QStringLiteral("本机"));
    // The map holds a column for each matching row: row 1 was found in column 6.
    EXPECT_EQ(m->diagnoseMatches().value(1), 6);
    CDPModule plain;
    // Without a diagnosis group the answer is 0 and not -1, so a 0 does not prove that the
    // variable exists.
    EXPECT_EQ(plain.findVarRow(QStringLiteral("x")), 0);  // no diagnosis group
}

TEST_F(DPPages, ModuleHelpersOfAreasAndTreeSizes)
{
    CDPModule* in = slave("CNX965C", QStringLiteral("2"));
    CDPModule* both = slave("CNX067C", QStringLiteral("3"));
    QVector<qint32> table(2 * kDPAreaHalf, 0);
    in->SetInputByteSize(2);
    // Unlike getIOAreaTable, which lists slots, this fills in one entry for the whole module. A
    // fourth column starts at 1 + 192 = 193, and its value here equals the byte size set before
    // the call.
    in->fillIOAreaTable(table.data(), 2);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[1], qint32(in->GetInputBitOffset() / 8));
    EXPECT_EQ(table[65], 1);
    EXPECT_EQ(table[129], 4);
    EXPECT_EQ(table[193], 2);
    EXPECT_EQ(table[kDPAreaHalf], 0);
    table.fill(0);
    both->fillIOAreaTable(table.data(), 2);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[kDPAreaHalf], 1);
    // The output half has the same layout as the input half, shifted by kDPAreaHalf, with offsets
    // counted in the output area.
    EXPECT_EQ(table[kDPAreaHalf + 1], qint32(both->GetOutputBitOffset() / 8));
    table.fill(7);
    CDPModule none;
    // Without user-parameter bytes no pair, whatever the address.
    for (const char* address : {"10", "11"}) {
        none.setModuleAddress(QLatin1String(address));
        EXPECT_FALSE(none.isRedundant()) << address;
        EXPECT_EQ(none.getRedundancyRole(), 9) << address;
    }
    // A module without inputs and outputs still writes its two counts as 0 over the 7s. With room
    // for one half, as below, nothing is written and the 7 stays.
    none.fillIOAreaTable(table.data(), 2);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[kDPAreaHalf], 0);
    table.fill(7);
    none.fillIOAreaTable(table.data(), 1);
    EXPECT_EQ(table[0], 7);
    // Sub-modules with inputs and outputs, and the tree bit sizes.
    uint inputs = 0, outputs = 0;
    // Both counters are passed by reference and added to, so the caller has to start them at 0 and
    // can sum up several modules.
    both->addIOModuleCounts(inputs, outputs);
    EXPECT_EQ(inputs, 1u);
    EXPECT_EQ(outputs, 1u);
    EXPECT_EQ(GetTreeInputBitSize(in), in->GetInputBitSize());
    auto* head = new CNX794C(nullptr);
    auto* com = new CCOM(head);
    auto* bus = new CDP_Master(com);
    auto* dp = new CDPModule(bus);
    dp->subModules().append(new QDPModule);
    // 6 bytes are 48 bits. calcIOBitSizes() has to run after the length is set and rounds them up
    // to a block of 64.
    dp->subModules().first()->m_usInputLength = 6;
    dp->calcIOBitSizes();
    // The sum starts at the head and goes down through the port and the master to the slave, the
    // one node here with any inputs.
    EXPECT_EQ(GetTreeInputBitSize(head), 64u);
    EXPECT_EQ(GetTreeOutputBitSize(head), 0u);
    EXPECT_EQ(GetTreeInputBitSize(nullptr), 0u);
    // The nodes were each built with the one above as parent, so deleting the head is enough for
    // the whole chain.
    delete head;
}
