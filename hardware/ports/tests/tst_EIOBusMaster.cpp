// The expansion-bus master: its names and answers, the module limit per
// controller, the dialog over the library group "EIO模块", the numbering of
// the modules (also after reopening), the header, data part and record
// written from the layout, the page, the search, the backplane budget of a
// BQ-656 and the streams it refuses.
#include "SlaveTestSupport.h"

#include <testsupport/HwTestNodes.h>

#include <core/CCModule.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <ports/EIOBusMaster.h>
#include <ports/SerialPorts.h>

#include <projdata/CBaseDB.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>

#include <QDir>
#include <QFile>
#include <QScrollArea>

using namespace vp::test;

namespace {

// Fixture with a controller, its expansion-bus port and the master on it. The tree is built by
// build() and not in SetUp, so a test can change the catalog first or do without a tree.
struct EIOBus : SlaveStation {
    void SetUp() override
    {
        // The base class sets up the station first; the test node classes are registered after it
        // so that trees holding them can be created.
        SlaveStation::SetUp();
        registerTestNodes();
    }
    // A controller with an expansion-bus port and the master on it.
    void build(const QString& model = QStringLiteral("BQ-656"))
    {
        // The order is fixed by the tree: the port comes with the controller and is only looked
        // up, then the master is added to it. An ASSERT here leaves just this method, which is why
        // the tests call it through ASSERT_NO_FATAL_FAILURE.
        cpu = addController(model);
        ASSERT_TRUE(cpu);
        eio = childOf<CEIO>(cpu);
        ASSERT_TRUE(eio);
        master = add<CEIOBus_Master>("CEIOBus_Master", eio);
        ASSERT_TRUE(master);
    }
    // A module chosen in the dialog "添加" of the master.
    CUnknown* addModule(const QString& model)
    {
        // The answer is queued first, because addAModule opens the dialog and returns only after
        // it is closed.
        ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(model));
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, master->ObjectID());
        // The id 0 means that nothing was added, after a cancel or a refusal, and becomes a null
        // pointer here.
        return id ? hw->getObjectByID(id) : nullptr;
    }
    // A test module of 16 input and 8 output bits under the master.
    CTstIo* testModule()
    {
        auto* io = new CTstIo(master);
        // Sizes are in bytes while the master's header counts bits: 2 and 1 become 16 and 8. They
        // are set before the module is entered.
        io->inputBytes = 2;
        io->outputBytes = 1;
        enter(io);
        return io;
    }
    void bindTask()
    {
        // The master's record names its task, so the tests that compile call this first.
        b.task(QStringLiteral("T1"), 0, 10000, {});
        master->setIECTaskName(QStringLiteral("T1"));
    }

    CUnknown* cpu = nullptr;
    CEIO* eio = nullptr;
    // Points into the open tree without owning it. After a load the objects are new ones, and the
    // pointer has to be fetched again by its id.
    CEIOBus_Master* master = nullptr;
};

// The master's record from the layout: port 200, type 22, the EIO port
// 105, the modules' bits, 28 data bytes (16 in the compare record).
ProtocolRecord masterRecord(const CEIOBus_Master* m, quint32 inputBits, quint32 outputBits, quint16 modules,
                            bool normal)
{
    ProtocolRecord r;
    r.node = m;
    r.type = 22;
    r.serial = 105;
    r.inputBits = inputBits;
    r.outputBits = outputBits;
    r.normal = normal;
    r.children = modules;
    // The normal form has 4 + 1 + 1 + 12 + 2 + 8 = 28 bytes. The compare form leaves out the 12
    // bytes of the item block and has 16.
    r.data = normal ? LE().u32(0).u8(2).u8(1).u32(8).u32(0).u32(0).u16(modules).zeros(8).b
                    : LE().u32(0).u8(2).u8(1).u16(modules).zeros(8).b;
    return r;
}

}  // namespace

TEST_F(EIOBus, NamesAndAnswers)
{
    CEIOBus_Master m;
    EXPECT_EQ(m.objectName(), QStringLiteral("EIOBus_Master_%1").arg(m.ObjectID()));
    EXPECT_EQ(m.DisplayName(), m.objectName());
    EXPECT_EQ(m.getModuleName(), QStringLiteral("EIOBus_Master"));
    EXPECT_EQ(m.getModuleAddress(), QStringLiteral("0"));
    EXPECT_EQ(m.getProtocolType(), 22);
    EXPECT_EQ(GetCCModuleType(&m), 22);
    EXPECT_EQ(m.getModuleFileName(), QString());
    m.setModuleFileName();
    EXPECT_EQ(m.getModuleFileName(), QStringLiteral("EIOBUS_MASTER.AHC"));
    // Although there is a range from 1 to 20, no address is proposed; the modules get their
    // numbers from getCurDeviceAddress.
    EXPECT_EQ(m.getIPAddress(), QString());
    uint low = 0, high = 0;
    m.getDeviceAddrRange(low, high);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, 20u);
    // Module numbers are never checked, not even for duplicates.
    for (int i = 0; i < 2; ++i)
        (new CTstIo(&m))->setModuleAddress(QStringLiteral("3"));
    EXPECT_TRUE(m.checkDeviceAddresses());
    // The factory is given no parent, so the caller owns the object and the unique_ptr deletes it.
    std::unique_ptr<QObject> made(HWCreateObject("CEIOBus_Master", nullptr));
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->metaObject()->className(), "CEIOBus_Master");
}

TEST_F(EIOBus, TheModuleLimitFollowsTheController)
{
    ASSERT_NO_FATAL_FAILURE(build());
    struct Row {
        // One step of the table: the controller name, the modules already present and the limit
        // that the message must name. The pairs 14/15 and 19/20 sit on both sides of the limits 15
        // and 20, and "bw-656" shows that letter case does not matter.
        const char* controller;
        int modules;
        int limit;  // 0: the dialog opens
    } rows[] = {
        {"BW-656", 14, 0}, {"BW-656", 15, 15}, {"bw-656", 15, 15}, {"BQ-656", 15, 0},
        {"BQ-656", 19, 0}, {"BQ-656", 20, 20}, {"NX776C", 20, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 with %2").arg(QLatin1String(r.controller)).arg(r.modules).toStdString());
        // The modules of the row before are deleted, so that the number under the master is
        // exactly the one in the table.
        qDeleteAll(master->ChildObjects());
        for (int i = 0; i < r.modules; ++i)
            new CTstIo(master);
        // The limit follows this global name and not the controller in the tree, which stays a
        // BQ-656 through all rows.
        CAppGlobalFunc::SetMainControlName(QLatin1String(r.controller));
        if (r.limit)
            ui.expectMessage(QStringLiteral("已达到最大设备数量%1个，不允许添加设备！").arg(r.limit), vp::ui::Ok);
        else
            ui.expectDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
        QString name;
        CUnknown* parent = nullptr;
        EXPECT_FALSE(master->addSubObject(name, parent));
        // The parent is set even when the limit refuses the module; the return value and the empty
        // name tell that nothing was chosen.
        EXPECT_EQ(parent, master);
        EXPECT_TRUE(name.isEmpty());
        EXPECT_EQ(ui.pending(), 0);
    }
    // The records count from 0 in the order of the rows. The first row opened the dialog, so the
    // record at 1 is the warning of the second.
    const ScriptedUiHost::Record& warning = ui.records().at(1);
    EXPECT_EQ(warning.title, QStringLiteral("警告"));
}

TEST_F(EIOBus, TheDialogOffersTheGroupWithoutAnAddress)
{
    ASSERT_NO_FATAL_FAILURE(build());
    QStringList groups;
    // Starts as true, the opposite of what is expected, so the check also fails if the handler did
    // not run.
    bool addressField = true;
    QString topClass;
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), [&](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        addressField = dialog->findChild<QLineEdit*>() != nullptr;
        QAbstractItemModel* model = dialog->treeView()->model();
        const QModelIndex top = model->index(0, 0);
        topClass = top.data(Qt::UserRole + 1).toString();
        groups << top.data().toString();
        // Only the direct children of the top group are listed, so the single devices below the
        // two subgroups do not appear in the result.
        for (int r = 0; r < model->rowCount(top); ++r)
            groups << model->index(r, 0, top).data().toString();
        dialog->treeView()->expandAll();
        saveScreenshot(dialog, QStringLiteral("hw_eio_add_dialog"));
        // choose() returns a handler for this model; it is called at once with the open dialog,
        // and its result closes that dialog.
        return choose(QStringLiteral("BQ-966"))(d);
    });
    QString name;
    CUnknown* parent = nullptr;
    ASSERT_TRUE(master->addSubObject(name, parent));
    EXPECT_EQ(name, QStringLiteral("BQ-966"));
    EXPECT_EQ(parent, master);
    EXPECT_FALSE(addressField);
    EXPECT_EQ(topClass, QStringLiteral("CEIOBus_Master"));
    EXPECT_EQ(groups, (QStringList{"EIO模块", "本地I/O模块", "扩展设备"}));
}

TEST_F(EIOBus, ModulesAreNumberedInCreationOrderAlsoAfterReopening)
{
    ASSERT_NO_FATAL_FAILURE(build());
    CUnknown* first = addModule(QStringLiteral("BQ-978"));
    CUnknown* second = addModule(QStringLiteral("BQ-977"));
    CUnknown* third = addModule(QStringLiteral("BQ-966"));
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(first->inherits("CBQ_978"));
    EXPECT_EQ(first->parent(), master);
    EXPECT_EQ(first->getModuleAddress(), QStringLiteral("1"));
    EXPECT_EQ(second->getModuleAddress(), QStringLiteral("2"));
    EXPECT_EQ(third->getModuleAddress(), QStringLiteral("3"));
    // A deleted number is not given again.
    hw->dataContainer()->deleteAModule(second->ObjectID());
    CUnknown* fourth = addModule(QStringLiteral("BQ-967"));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->getModuleAddress(), QStringLiteral("4"));

    // Reopened, the count goes on after the highest number under the master.
    const uint masterId = master->ObjectID();
    const QByteArray saved = hw->dataContainer()->saveBytes();
    ASSERT_EQ(hw->dataContainer()->loadBytes(saved), 0);
    // Loading replaces the tree, so the old pointers, first to fourth included, must not be used
    // any more. Ids survive the round trip and lead to the new master.
    master = qobject_cast<CEIOBus_Master*>(hw->getObjectByID(masterId));
    ASSERT_TRUE(master);
    QStringList numbers;
    for (CUnknown* child : master->ChildObjects())
        numbers << child->getModuleAddress();
    EXPECT_EQ(numbers, (QStringList{"1", "3", "4"}));
    CUnknown* fifth = addModule(QStringLiteral("BQ-978"));
    ASSERT_TRUE(fifth);
    // The highest number left is 4, hence 5. Counting the three modules would have given 4 a
    // second time.
    EXPECT_EQ(fifth->getModuleAddress(), QStringLiteral("5"));
    // The counter is not part of the stream: the same bytes as before but
    // for the new module.
    EXPECT_EQ(ui.pending(), 0);
    // A master without modules starts at 1 after a load.
    CEIOBus_Master empty;
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // The call moves the counter of the empty master on before it is saved. That the loaded
        // master still answers "1" shows that the counter itself is not stored.
        empty.getCurDeviceAddress();
        empty.save(s);
    }
    CEIOBus_Master loaded;
    QDataStream s(bytes);
    loaded.load(s);
    EXPECT_EQ(loaded.getCurDeviceAddress(), QStringLiteral("1"));
}

TEST_F(EIOBus, HeaderSumsTheModulesBits)
{
    ASSERT_NO_FATAL_FAILURE(build());
    testModule();
    testModule();
    new CTstPort(master);  // not a module: not summed
    _tagCCModule record;
    // The record is reset before it is filled and released at the end; between the two,
    // FillBlockHeader puts the sums into its header.
    ResetCCModule(record);
    EXPECT_EQ(master->FillBlockHeader(1, false, &record), 47);
    QByteArray header(47, '\0');
    ASSERT_EQ(WriteCCRecordHeader(record.header, false, header.data()), 47);
    EXPECT_EQ(header.at(0), 'I');
    EXPECT_EQ(header.at(5), 'P');
    // The offsets follow from the fields before them: 'I' (1 byte), record length (4), 'P' (1) and
    // object id (4) make 10.
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 10), 200);
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 12), 22);
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 14), 105);
    // Two modules of 16 input and 8 output bits give 32 and 16. The words at 22 and 30 next to
    // them stay 0.
    EXPECT_EQ(le32(header, 26), 32u);
    EXPECT_EQ(le32(header, 30), 0u);
    EXPECT_EQ(le32(header, 34), 16u);
    EXPECT_EQ(le32(header, 22), 0u);
    ReleaseCCModule(record);
}

TEST_F(EIOBus, DataPartAndRecordsWrittenFromTheLayout)
{
    ASSERT_NO_FATAL_FAILURE(build());
    bindTask();
    QList<CTstIo*> modules{testModule(), testModule(), testModule()};
    // The data part alone.
    tagEioBusMasterData data;
    data.moduleCount = 3;
    char out[32] = {};
    // Without a buffer nothing is written and the answer is 0, not the length that would be
    // needed.
    EXPECT_EQ(WriteEioBusMasterData(data, false, nullptr, true), 0u);
    ASSERT_EQ(WriteEioBusMasterData(data, false, out, true), 28u);
    EXPECT_EQ(QByteArray(out, 28).toHex(' '), QByteArray("00 00 00 00 02 01 08 00 00 00 00 00 00 00 00 00 00 00 03 00 "
                                                          "00 00 00 00 00 00 00 00"));
    ASSERT_EQ(WriteEioBusMasterData(data, false, out, false), 16u);
    EXPECT_EQ(QByteArray(out, 16).toHex(' '), QByteArray("00 00 00 00 02 01 03 00 00 00 00 00 00 00 00 00"));
    // The second argument selects big-endian order: the 8 becomes 00000008 and the module count
    // 0003. The length stays 28.
    ASSERT_EQ(WriteEioBusMasterData(data, true, out, true), 28u);
    EXPECT_EQ(QByteArray(out, 20).toHex(), QByteArray("00000000" "0201" "00000008" "00000000" "00000000" "0003"));
    // Items named by the record follow the block, (length - 8) of them, in a
    // normal download only; with the length 8 none is written.
    const tagDnLoadItem items[] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    data.items = items;
    char withItems[64] = {};
    EXPECT_EQ(WriteEioBusMasterData(data, false, withItems, true), 28u);
    // The length 10 stands for 10 - 8 = 2 items. Each takes 1 + 1 + 4 + 4 + 4 = 14 bytes, so the
    // part grows from 28 to 56. The items lie between the 18 fixed bytes and the module count,
    // which moves from offset 18 to 46.
    data.itemBlockLength = 10;
    ASSERT_EQ(WriteEioBusMasterData(data, true, withItems, true), 28u + 2 * 14);
    EXPECT_EQ(QByteArray(withItems, 48).toHex(),
              QByteArray("00000000" "0201" "0000000a" "00000000" "00000000"
                         "0102" "00000003" "00000004" "00000005" "0607" "00000008" "00000009" "0000000a" "0003"));
    EXPECT_EQ(WriteEioBusMasterData(data, false, withItems, false), 16u);
    data = tagEioBusMasterData{};
    data.moduleCount = 3;

    // The compile builds both records, the kept one and the compare one in the container's map,
    // and gives the modules their lengths, so the sums below can only be taken after it.
    ASSERT_EQ(master->compile(1), 0);
    quint32 modulesTotal = 0;
    for (CTstIo* m : modules)
        modulesTotal += m->GetConfigDataLen();
    ASSERT_GT(modulesTotal, 0u);
    // The 3 is "T1" with its closing zero, the 28 the data part and the 15 the three change
    // entries of 5 bytes each. Together this makes 120 bytes.
    const quint32 own = 47 + 2 + 13 + 3 + 4 + 28 + 4 + 15 + 4;
    // The change entries of a full compile: the three modules, new.
    ProtocolRecord normal = masterRecord(master, 48, 24, 3, true);
    normal.changeEntries = changeEntries({{modules[0]->ObjectID(), 1}, {modules[1]->ObjectID(), 1},
                                          {modules[2]->ObjectID(), 1}});
    // The modules' bytes are not in the master's own record, whose size stays 120, yet they count
    // in the master's length. The expected record needs their sum for that reason.
    normal.extraLength = modulesTotal;
    EXPECT_EQ(master->keptDownloadBytes().toHex(), normal.bytes().toHex());
    EXPECT_EQ(quint32(master->keptDownloadBytes().size()), own);
    EXPECT_EQ(master->GetConfigDataLen(), own + modulesTotal);
    // The compare record: its own length, 16 data bytes, no change entries.
    const tagHWDevInfo* info = hw->currentDevInfos().value(master->ObjectID());
    ASSERT_TRUE(info);
    const QByteArray compare = masterRecord(master, 48, 24, 3, false).bytes();
    // Here 16 appears twice: first the task item (13 bytes and the 3 of its value), then the data
    // part. The whole record has 89 bytes.
    EXPECT_EQ(compare.size(), 47 + 2 + 16 + 4 + 16 + 4);
    EXPECT_EQ(info->data.toHex(), compare.toHex());
    EXPECT_EQ(master->dataPart().size(), 28);
}

TEST_F(EIOBus, ThePageLooksUpTheUpperCaseName)
{
    ASSERT_NO_FATAL_FAILURE(build());
    QTabWidget tabs;
    tabs.resize(600, 400);
    ASSERT_TRUE(master->onOpenModule(&tabs));
    EXPECT_EQ(tabTitles(tabs), (QStringList{QStringLiteral("设备信息"), QStringLiteral("诊断信息")}));
    auto* scroll = qobject_cast<QScrollArea*>(tabs.widget(0));
    ASSERT_TRUE(scroll);
    auto* form = qobject_cast<QFormLayout*>(scroll->widget()->layout());
    ASSERT_TRUE(form);
    QStringList rows;
    for (int r = 0; r < form->rowCount(); ++r) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        QWidget* field = form->itemAt(r, QFormLayout::FieldRole)->widget();
        auto* value = qobject_cast<QLabel*>(field);
        // A field that is not a label is noted by its class name. That way the last row shows that
        // the task is chosen in a combo box, without depending on its content.
        rows << label->text() + QLatin1Char('=') + (value ? value->text() : QString::fromLatin1(field->metaObject()->className()));
    }
    EXPECT_EQ(rows, (QStringList{"设备型号=EIOBus_Master", "描述文件=EIOBUS_MASTER.AHC", "总线类型=扩展I/O总线",
                                 "厂商=Tervalis", "协议关联的任务名=QComboBox"}));
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        saveScreenshot(&tabs, QStringLiteral("hw_eio_master_%1").arg(i));
    }
    // Always true, also without a tab widget or a work area to make one in.
    EXPECT_TRUE(master->onOpenModule(nullptr));
}

TEST_F(EIOBus, TheSearchReportsDiagnosisVariablesThenTheModules)
{
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_FALSE(master->getDiagVarGroupName().isEmpty());
    Reported reported;
    // The text is in small letters while the names start with "EIOM_". With both options at 0 a
    // part of the name in any case is enough, and all four diagnosis variables are found.
    master->find(QStringLiteral("eiom"), 0, 0, true);
    ASSERT_EQ(reported.finds.size(), 4);
    const QString first = QStringLiteral("%1 EIOM_%2_State_Local").arg(master->DisplayName()).arg(master->ObjectID());
    EXPECT_EQ(reported.finds.first(), first);
    EXPECT_EQ(reported.hits.first().row, 0);
    EXPECT_EQ(master->reportedFinds().keys(), (QList<int>{0, 1, 2, 3}));
    // The hit collection: every field that holds the text, in any case.
    EXPECT_EQ(master->findHits().values(0), (QList<int>{0}));
    // Each call starts a new collection: the four hits of the find are gone and one is left. The
    // text stands in the comment of the first variable, so the hit is row 0 with column 6.
    master->collectFindHits(QStringLiteral("扩展总线运行"));
    EXPECT_EQ(master->findHits().size(), 1);
    EXPECT_EQ(master->findHits().value(0), 6);
    master->collectFindHits(QStringLiteral("%s"));
    EXPECT_EQ(master->findHits().count(), 4);
    master->collectFindHits(QStringLiteral("_"));
    EXPECT_EQ(master->findHits().values(2).size(), 1);
    // Whole text and case as asked: nothing for a part.
    reported.finds.clear();
    master->find(QStringLiteral("eiom"), 1, 1, true);
    EXPECT_TRUE(reported.finds.isEmpty());
}

TEST_F(EIOBus, TheBackplaneBudgetOfABQ656)
{
    // A catalog whose BQ-656 carries 100 mA on 5 V: one BQ-978 (90 mA) fits.
    const QString path = install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/BQ-656.AHC"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Makes sure that the replacement below finds its text; otherwise the budget would stay at
    // 2000 and the second module would fit.
    ASSERT_TRUE(text.contains("BackBoard_Load_Power5V=2000"));
    text.replace("BackBoard_Load_Power5V=2000", "BackBoard_Load_Power5V=100");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The catalog is kept in one shared instance. Releasing it before build() makes the controller
    // use the changed file.
    QHWCatalogContainer::ReleaseInstance();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(addModule(QStringLiteral("BQ-978")));
    // The second module would raise the load to 2 * 90 = 180 mA, above the 100. The sum is checked
    // after the choice, so the dialog comes first and the message second.
    ui.expectDialog(QStringLiteral("CAddObjectDialog"), choose(QStringLiteral("BQ-978")));
    ui.expectMessage(QStringLiteral("模块添加失败，扩展模块总功耗超过背板功耗！"), vp::ui::Ok);
    QString name;
    EXPECT_EQ(hw->dataContainer()->addAModule(name, master->ObjectID()), 0u);
    EXPECT_EQ(ui.records().last().title, QStringLiteral("提示"));
    EXPECT_EQ(master->getSonSize(), 1);
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(EIOBus, ADamagedStreamIsRefusedAndTheOpenTreeStays)
{
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(addModule(QStringLiteral("BQ-978")));
    ASSERT_TRUE(addModule(QStringLiteral("BQ-977")));
    const QByteArray saved = hw->dataContainer()->saveBytes();
    const QByteArray tree = treeBytes();
    // The master's module count ahead of the first module's class name.
    QByteArray marker;
    {
        // The marker is written by QDataStream as the tree itself is: a 4-byte count in big-endian
        // order, then the class name. Its first 4 bytes can be overwritten to change the count
        // alone.
        QDataStream s(&marker, QIODevice::WriteOnly);
        s << qint32(2) << QStringLiteral("CBQ_978");
    }
    // The marker has to occur exactly once, or the damage could land in some other part of the
    // stream.
    ASSERT_EQ(saved.count(marker), 1);
    const int at = saved.indexOf(marker);
    // Each row damages its own copy, as QByteArray::replace changes the array it is called on. The
    // two counts are -1 and 0x00100000 = 1048576; the last row ends 40 bytes behind the first
    // module's class name.
    struct Row {
        const char* why;
        QByteArray bytes;
    } rows[] = {
        {"a negative count", QByteArray(saved).replace(at, 4, QByteArray::fromHex("ffffffff"))},
        {"a count beyond the bytes left", QByteArray(saved).replace(at, 4, QByteArray::fromHex("00100000"))},
        {"a module cut short", saved.left(at + marker.size() + 40)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(hw->dataContainer()->loadBytes(r.bytes), -1);
        EXPECT_EQ(treeBytes(), tree);
        // The same pointer must come back, not just an equal object: a refused load leaves the
        // open tree in place and does not rebuild it.
        EXPECT_EQ(hw->getObjectByID(master->ObjectID()), master);
    }
}
