// The controllers: the NX776C family with the ports of each model and its
// controller record, and the PC-based BQ-656 (bound IEC task, its record
// with port entries and task name) and BW-656.
#include "ModuleTestSupport.h"

#include <core/CCModule.h>
#include <core/HWFactory.h>
#include <modules/CNRModule.h>
#include <modules/ControllerModules.h>
#include <modules/ModuleClasses.h>
#include <modules/PCBasedModels.h>
#include <ports/EthernetPorts.h>
#include <ports/SerialPorts.h>

#include <projdata/CTask.h>
#include <projdata/DiagnoseRecords.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialog>
#include <QFormLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>

#include <memory>

using namespace vp::test;

namespace {

// Builds controllers inside a test station, has them write their download records and compares
// those byte for byte with records put together by hand. Tests that need a compile or a lookup by
// ID get their controller from root(), which enters it in the station's container; others make one
// bare through HWCreateObject or on the stack. SetUp leaves two IEC tasks, Task1 and Task2, in the
// project, and the task binding and the selector tests count on exactly these two. Records are
// read back with incremental(), so offsets in the tests count from the first byte of one module's
// record.
struct Controllers : ModuleStation {
    void SetUp() override
    {
        ModuleStation::SetUp();
        registerTestNodes();
        b.task(QStringLiteral("Task1"), 0, 10000, {});
        b.task(QStringLiteral("Task2"), 0, 20000, {});
    }
    // The station's controller as the container's add path makes it (with
    // the ports of its model), or bare.
    template <typename T = CUnknown>
    T* root(const char* className, bool withPorts = true)
    {
        // The factory hands back a plain QObject, hence the cast. A failed cast is noted with
        // EXPECT because ASSERT cannot be used in a function that returns a value; the caller gets
        // null and has to assert on it before going on.
        auto* node = qobject_cast<CUnknown*>(HWCreateObject(className, nullptr));
        EXPECT_TRUE(node) << className;
        if (!node)
            return nullptr;
        node->setFrameContainer(hw->frameContainer());
        // This call also creates the ports of the model, so a bare controller is made by running
        // it and then taking the ports away again.
        node->AllocInOutMem();
        if (!withPorts)
            for (CUnknown* port : node->ChildObjects()) {
                // removeOutMap() has to run while the port still exists, so it comes before the
                // delete.
                port->removeOutMap();
                delete port;
            }
        hw->dataContainer()->addAModule(node->ObjectID(), node);
        // Null here means that the class is not a T. The node is already in the container by then.
        return qobject_cast<T*>(node);
    }
    QStringList menuOf(CUnknown* node, TstMainWin& win)
    {
        // The texts are copied out while the menu lives. They keep the order of the actions, so a
        // comparison with the returned list checks the order too.
        QMenu menu(win.tree);
        node->createContextMenu(&menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << a->text();
        return texts;
    }
    QByteArray incremental(CUnknown* node)
    {
        // The arguments 0 and false ask for an incremental compile whose record goes into the
        // device information, not into the controller's kept bytes. The record is then looked up
        // by object ID; if there is none the result is empty, and the comparisons in the tests
        // fail on it.
        EXPECT_EQ(node->CreateDownLoadData(0, false), 0);
        tagHWDevInfo* info = hw->currentDevInfos().value(node->ObjectID());
        return info ? info->data : QByteArray();
    }
    // A port child that carries one parameter (neither serial nor Ethernet).
    CTstPort* otherPort(CUnknown* parent)
    {
        auto* port = new CTstPort(parent);
        // The one parameter is what matters: a port without parameters is left out for that reason
        // alone, while this one shows that the kind of port decides as well.
        port->getModuleParmeter().insert(QStringLiteral("1"), QStringLiteral("1"));
        enter(port);
        return port;
    }
};

}  // namespace

TEST_F(Controllers, EveryModelWithItsPorts)
{
    const QStringList standard{QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEthernet")};
    const QStringList four{QStringLiteral("CCOM"), QStringLiteral("CCOM1"), QStringLiteral("CCOM2"),
                           QStringLiteral("CCOM3"), QStringLiteral("CEthernet")};
    // The port lists are compared as ordered lists, so a row also fixes the sequence in which a
    // model names its ports.
    struct Row { const char* className; const char* model; QStringList ports; };
    const Row rows[] = {
        {"CNX776C", "NX776C", standard},
        {"CNX765", "NX765", standard},
        {"CNX750", "NX750", standard},
        {"CNX752", "NX752", standard},
        {"CNX776CT6", "NX776CT6", standard},
        {"CNX771C", "NX771C", standard},
        {"CNX771CT6", "NX771CT6", standard},
        {"CNX775", "NX775", {QStringLiteral("CEthernet"), QStringLiteral("CPCIE")}},
        {"CNX776", "NX776", four},
        {"CNX767", "NX767", {QStringLiteral("CCOM"), QStringLiteral("CCOM1"), QStringLiteral("CCOM3"),
                             QStringLiteral("CEthernet")}},
        {"CNX760", "NX760", four},
        {"CNX762", "NX762", four},
    };
    for (const Row& r : rows) {
        // No AllocInOutMem() here: the object has no ports yet and getSubObjectList() is read as
        // the plain list of class names. The unique_ptr frees the object even when an ASSERT
        // leaves the loop early.
        std::unique_ptr<QObject> object(HWCreateObject(r.className, nullptr));
        // The cast succeeds only if the model derives from CNX776C, which the other tests rely on
        // when they handle NX776 or NX767 through that type.
        auto* c = qobject_cast<CNX776C*>(object.get());
        ASSERT_TRUE(c) << r.className;
        EXPECT_TRUE(c->inherits("CNX776C"));
        EXPECT_STREQ(c->metaObject()->className(), r.className);
        EXPECT_EQ(c->getModuleName(), QLatin1String(r.model));
        EXPECT_EQ(c->getModuleFileName(), QLatin1String(r.model) + QStringLiteral(".GSD"));
        EXPECT_EQ(c->getModuleCategory(), CModule::Controller);
        EXPECT_EQ(c->getSubObjectList(), r.ports) << r.className;
        EXPECT_FALSE(c->isCanDelete());
        EXPECT_FALSE(c->iFDelete());
    }
}

TEST_F(Controllers, ControllerRecordWithoutPortsAndIntoTheDeviceInformation)
{
    auto* c = root<CNX776C>("CNX776C", false);
    ASSERT_TRUE(c);
    // Ports with no parameters that are not Ethernet ports take no part.
    enter(new CTstPort(c));
    const QByteArray rec = incremental(c);
    LE e;
    // The fixed head takes 47 bytes up to the diagnosis size. The parameter count follows at 47,
    // the length L of the controller data at 49 and the data itself at 53. With L = 15 the data
    // ends at 68, and two zero words bring the record to the 72 bytes stated at its start.
    e.u8('I').u32(72).u8('M').u32(c->ObjectID()).u16(0xFFFF).u16(0).u16(0xFFFF).u8(0).u32(0xFFFFFFFF).zeros(17);
    e.u8(c->getDiagnose() ? c->getDiagnose()->m_byArea : 5).u32(c->GetDiagBitOffset()).u32(c->GetDiagBitSize());
    e.u16(0).u32(15);
    e.u32(0).u32(0).u16(0).u32(0).u8(0);  // L = 15: no entries, time synchronisation off
    e.u16(0).u16(0);
    EXPECT_EQ(rec.toHex(), e.b.toHex());
    // The run with false as second argument must leave the kept bytes alone; the runs with true
    // below fill them.
    EXPECT_TRUE(c->keptDownloadBytes().isEmpty());

    // A PCIe-like port with parameters adds no entry and is not counted.
    otherPort(c);
    EXPECT_EQ(incremental(c).mid(49, 4), LE().u32(15).b);

    // The normal record: bit 0 of the flag word says "unchanged" on an
    // incremental compile, never on a full one.
    ASSERT_EQ(c->CreateDownLoadData(0, true), 0);
    // The flag word sits behind the two 32-bit fields that open the controller data: 53 + 8 = 61.
    EXPECT_EQ(c->keptDownloadBytes().mid(61, 2), LE().u16(1).b);
    ASSERT_EQ(c->CreateDownLoadData(1, true), 0);
    EXPECT_EQ(c->keptDownloadBytes().mid(61, 2), LE().u16(0).b);
}

TEST_F(Controllers, MenusNeverOfferRemoval)
{
    TstMainWin win;
    auto* c = root<CNX776C>("CNX767");
    // These two are not entered in the station; building the menu needs neither a container nor
    // ports.
    auto bqOwner = std::make_unique<CBQ_656>();
    CBQ_656* bq = bqOwner.get();
    CBW_656 bw;
    // Editing is allowed at first, so the NX controller offers open and add. The PC-based ones
    // offer open alone even then, and once editing is off the NX controller drops to the same
    // single entry.
    EXPECT_EQ(menuOf(c, win), (QStringList{QStringLiteral("打开"), QStringLiteral("添加")}));
    EXPECT_EQ(menuOf(bq, win), QStringList{QStringLiteral("打开")});
    EXPECT_EQ(menuOf(&bw, win), QStringList{QStringLiteral("打开")});
    win.editAllowed = false;
    EXPECT_EQ(menuOf(c, win), QStringList{QStringLiteral("打开")});
    for (CUnknown* n : QList<CUnknown*>{c, bq, &bw}) {
        EXPECT_FALSE(n->isCanDelete());
        EXPECT_FALSE(n->iFDelete());
    }
}

TEST_F(Controllers, ControllerStreamKeepsItsPorts)
{
    // Created bare so that the test port is the one child. The NX776 has five ports of its own, so
    // a count of 1 after loading shows that load() takes the children from the stream and does not
    // add the model's ports.
    auto* c = root<CNX776C>("CNX776", false);
    ASSERT_TRUE(c);
    otherPort(c);
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        c->save(s);
    }
    CNX776 copy;
    QDataStream s(bytes);
    copy.load(s);
    ASSERT_EQ(s.status(), QDataStream::Ok);
    ASSERT_EQ(copy.ChildObjects().size(), 1);
    EXPECT_EQ(copy.ChildObjects().first()->getModuleParmeter().value(QStringLiteral("1")), QStringLiteral("1"));
    // Three bytes short, the data ends in the middle of the stream. The load has to come back and
    // leave an error in the stream status, since that status is how a caller learns that the
    // object is incomplete.
    QByteArray cut = bytes.left(bytes.size() - 3);
    CNX776 damaged;
    QDataStream t(cut);
    damaged.load(t);
    EXPECT_NE(t.status(), QDataStream::Ok);
}

TEST_F(Controllers, BQ656RecordWithPortEntriesAndTask)
{
    auto* bq = root<CBQ_656>("CBQ_656", false);
    ASSERT_TRUE(bq);
    EXPECT_EQ(bq->getModuleName(), QStringLiteral("BQ-656"));
    EXPECT_EQ(bq->DisplayName(), QStringLiteral("BQ-656"));
    EXPECT_EQ(bq->getModuleFileName(), QStringLiteral("BQ-656.AHC"));
    EXPECT_EQ(bq->getModuleCategory(), CModule::Controller);
    // The name before any binding. It is a real text and not an empty one, and the compile check
    // and the selector both work with it.
    EXPECT_EQ(bq->taskName(), QStringLiteral("No Task"));
    EXPECT_EQ(bq->getSubObjectList(), (QStringList{QStringLiteral("CCOM1"), QStringLiteral("CCOM2"),
                                                   QStringLiteral("CEIO"), QStringLiteral("CEthernet_PLC"),
                                                   QStringLiteral("CCanOpenPort")}));
    ASSERT_TRUE(bq->moduleInfo());
    QString name;
    CUnknown* parent = nullptr;
    EXPECT_TRUE(bq->addSubObject(name, parent));

    // The CANopen port with parameters: an entry of 7 zero bytes.
    auto* can = new CCanOpenPort(bq);
    can->getModuleParmeter().insert(QStringLiteral("1"), QStringLiteral("1"));
    enter(can);
    bq->setTaskName(QStringLiteral("Task1"));
    const QByteArray rec = incremental(bq);
    // 97 = 93 + 4: the 93 bytes ahead of the controller data and its length field. A shorter
    // record would make the fixed offsets below meaningless, so the test stops here.
    ASSERT_GE(rec.size(), 97);
    EXPECT_EQ(rec.at(0), 'I');
    EXPECT_EQ(rec.mid(12, 2), LE().u16(0).b);  // a controller: type 0
    EXPECT_EQ(rec.mid(47, 2), LE().u16(2).b);  // its two description parameters
    // Each parameter item is a 13-byte head and its value, here of 2 and 16 bytes. That gives 47 +
    // 2 + 15 + 29 = 93 as the position of the data length, against 49 on a controller with no
    // parameters.
    const int at = 47 + 2 + (13 + 2) + (13 + 16);
    LE data;
    // In order: two 32-bit fields, the flag word, the entry count 1, the 7-byte entry, time
    // synchronisation off, then the task name. Its length 6 counts the closing zero byte of
    // "Task1", which is why the QByteArray is given an explicit size. The sum is 14 + 7 + 1 + 4 +
    // 6 = 32.
    data.u32(0).u32(0).u16(0).u32(1).zeros(7).u8(0).u32(6).raw(QByteArray("Task1", 6));
    EXPECT_EQ(rec.mid(at, 4), LE().u32(quint32(data.b.size())).b);
    EXPECT_EQ(rec.mid(at + 4, data.b.size()).toHex(), data.b.toHex());
    EXPECT_EQ(rec.mid(at + 4 + data.b.size()), LE().u16(0).u16(0).b);  // no channels
    // The 32-bit value behind the leading 'I' is the size of the whole record, with the 'I' and
    // the field itself included.
    EXPECT_EQ(le32(rec, 1), quint32(rec.size()));
}

TEST_F(Controllers, BQ656WithoutATaskFailsWith3671)
{
    auto* bq = root<CBQ_656>("CBQ_656");
    ASSERT_TRUE(bq);
    struct Row { const char* task; bool fails; };
    // The spellings of "No Task" show that the compile check ignores case, although task names
    // themselves are compared with case when a task is deleted.
    const Row rows[] = {{"No Task", true}, {"no task", true}, {"NO TASK", true}, {"", true}, {"Task1", false}};
    for (const Row& r : rows) {
        // Made anew in each pass, so that an error from one row cannot count for the next; the
        // last row depends on it, as it expects no 3671 after rows that reported it.
        Reported reported;
        bq->setTaskName(QString::fromLatin1(r.task));
        const int result = compile(1);
        EXPECT_EQ(result, r.fails ? -1 : 0) << r.task;
        EXPECT_EQ(reported.has(3671), r.fails) << r.task;
        if (r.fails) {
            for (const Reported::Error& e : reported.errors) {
                if (e.index == 3671) {
                    EXPECT_EQ(e.text, QStringLiteral("BQ-656 控制器关联的IEC任务非法"));
                }
            }
        }
    }
}

TEST_F(Controllers, AControllerRecordOfAnotherLengthIsReportedAs3675)
{
    auto* bq = root<CBQ_656>("CBQ_656");
    ASSERT_TRUE(bq);
    bq->setTaskName(QStringLiteral("Task1"));
    // A good compile first: it shows that the failure below comes from the changed item and not
    // from the station.
    ASSERT_EQ(compile(1), 0);
    _tagCCParam* item = bq->getParamItems().first();
    // The item now announces 3 bytes but has no value to write, so the length worked out in
    // advance and the bytes produced differ.
    item->clearValue();
    item->ValueLength = 3;
    Reported reported;
    EXPECT_EQ(compile(1), -1);
    EXPECT_TRUE(reported.has(3675));
    uint length = 0;
    std::unique_ptr<char[]> image(hw->HWGetDownloadData(length));
    // After the failed compile there is no download image at all, not a partial one. The
    // unique_ptr would free an array if one did come back.
    EXPECT_FALSE(image);
}

TEST_F(Controllers, BQ656TaskFollowsTheTaskList)
{
    auto* bq = root<CBQ_656>("CBQ_656");
    ASSERT_TRUE(bq);
    bq->setTaskName(QStringLiteral("Task1"));
    // Renamed: the binding stays, under the new name.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(bq->NeedCompile());
    // The first argument tells what happened to the task: 1 added, 2 deleted, 3 renamed. The old
    // and the new name come last. The clean compile just before makes sure that NeedCompile() can
    // only have been set by this call.
    bq->onIECTaskItemChange(3, {QStringLiteral("Task1")}, QStringLiteral("Task1"), QStringLiteral("Main"));
    EXPECT_EQ(bq->taskName(), QStringLiteral("Main"));
    EXPECT_TRUE(bq->NeedCompile());
    // Another task deleted: nothing; the bound one deleted: "No Task".
    bq->onIECTaskItemChange(2, {}, QStringLiteral("Task2"), QString());
    EXPECT_EQ(bq->taskName(), QStringLiteral("Main"));
    bq->onIECTaskItemChange(2, {}, QStringLiteral("main"), QString());  // names compare with case
    EXPECT_EQ(bq->taskName(), QStringLiteral("Main"));
    bq->onIECTaskItemChange(2, {}, QStringLiteral("Main"), QString());
    EXPECT_EQ(bq->taskName(), QStringLiteral("No Task"));

    // The page's selector: "No Task" first, then the tasks.
    TstMainWin win;
    win.show();
    // Bound before the page opens, because the selector takes its current entry from the
    // controller at that point. The rename and delete calls above went to the controller alone;
    // the project still has Task1 and Task2, which with "No Task" makes three entries.
    bq->setTaskName(QStringLiteral("Task2"));
    ASSERT_TRUE(bq->onOpenModule(nullptr, QString(), -1));
    QComboBox* box = bq->taskCombo();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("No Task"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Task2"));
    ASSERT_TRUE(bq->deviceInfoForm());
    EXPECT_EQ(bq->deviceInfoForm()->itemAt(bq->deviceInfoForm()->rowCount() - 1, QFormLayout::FieldRole)->widget(),
              box);
    // Lets the pending layout and paint events run before the pages are captured.
    QApplication::processEvents();
    if (QMdiSubWindow* sub = win.area->activeSubWindow())
        if (auto* tabs = qobject_cast<QTabWidget*>(sub->widget()))
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                saveScreenshot(sub, QStringLiteral("bq656_page_%1").arg(i));
            }
    // A choice binds the task and asks for a compile.
    ASSERT_EQ(failedHardwareCompile(hw), "");
    ASSERT_FALSE(bq->NeedCompile());
    // The selector stands on index 2, so this is a real change and emits the signal; setting the
    // index it already has would emit nothing. Index 1 is Task1, as index 0 is "No Task".
    box->setCurrentIndex(1);
    EXPECT_EQ(bq->taskName(), QStringLiteral("Task1"));
    EXPECT_TRUE(bq->NeedCompile());
    // Added, renamed, deleted in the project: the list follows.
    const QList<QString> tasks{QStringLiteral("Task1"), QStringLiteral("Task2")};
    // The entries go from No Task, Task1, Task2 to a fourth one, Task3, at the end. The rename
    // then replaces Task2 in place at index 2, and deleting Task1 leaves No Task, Slow, Task3.
    bq->onRefreshComboxTaskList(1, tasks, QString(), QStringLiteral("Task3"));
    EXPECT_EQ(box->itemText(3), QStringLiteral("Task3"));
    bq->onRefreshComboxTaskList(3, tasks, QStringLiteral("Task2"), QStringLiteral("Slow"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("Slow"));
    bq->onRefreshComboxTaskList(2, tasks, QStringLiteral("Task1"), QString());
    // The deleted entry was the selected one, so the selector falls back to "No Task". This move
    // must not be taken for a user's choice: the binding changes through onIECTaskItemChange(),
    // and a list refresh that rebound the controller would overwrite it.
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(bq->taskName(), QStringLiteral("Task1"));  // the list alone does not rebind
}

TEST_F(Controllers, BW656RecordHasNoTaskName)
{
    auto* bw = root<CBW_656>("CBW_656", false);
    ASSERT_TRUE(bw);
    EXPECT_EQ(bw->getSubObjectList(), (QStringList{QStringLiteral("CCOM1"), QStringLiteral("CCOM2"),
                                                   QStringLiteral("CEIO"), QStringLiteral("CEthernet"),
                                                   QStringLiteral("CCOM")}));
    EXPECT_EQ(bw->moduleInfo(), nullptr);
    otherPort(bw);  // BW-656 makes entries only for its serial, EIO and Ethernet ports
    const QByteArray rec = incremental(bw);
    LE data;
    // Same start as the NX record with no entries, 15 bytes, plus a 32-bit zero at the place where
    // the BQ-656 writes the length of its task name: 19 bytes in all. The record is then 47 + 2 +
    // 4 + 19 + 4 = 76 bytes long.
    data.u32(0).u32(0).u16(0).u32(0).u8(0).u32(0);
    ASSERT_EQ(rec.size(), 47 + 2 + 4 + data.b.size() + 4);
    // Without a module description there are no parameter items, so the data length follows
    // directly at 49.
    EXPECT_EQ(rec.mid(47, 2), LE().u16(0).b);
    EXPECT_EQ(rec.mid(49, 4), LE().u32(19).b);
    EXPECT_EQ(rec.mid(53, 19).toHex(), data.b.toHex());
    EXPECT_EQ(rec.mid(72), LE().u16(0).u16(0).b);

    // Its stream is the module base's and its children: no items, channels or areas.
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        bw->save(s);
    }
    CBW_656 copy;
    QDataStream s(bytes);
    copy.load(s);
    EXPECT_EQ(s.status(), QDataStream::Ok);
    EXPECT_EQ(copy.ChildObjects().size(), 1);
    // load() has to consume exactly what save() wrote. In a larger stream a byte left over would
    // shift whatever is read next.
    EXPECT_TRUE(s.atEnd());
}

namespace {

// Takes the runtime class names in child order, so the result can be compared directly with
// getSubObjectList().
QStringList childClasses(const CUnknown* node)
{
    QStringList names;
    for (CUnknown* child : node->ChildObjects())
        names << QString::fromLatin1(child->metaObject()->className());
    return names;
}

// COM parameters: 10089 baud rate, 10005 data bits, 10040 parity, 10042
// stop bits, 10038 mode.
void setSerial(CUnknown* port, const char* baud)
{
    auto& p = port->getModuleParmeter();
    // Cleared first, so that the entry is built from these five values alone, whatever defaults
    // the port was created with.
    p.clear();
    p.insert(QStringLiteral("10089"), QLatin1String(baud));
    p.insert(QStringLiteral("10005"), QStringLiteral("8"));
    p.insert(QStringLiteral("10040"), QStringLiteral("2"));
    p.insert(QStringLiteral("10042"), QStringLiteral("1"));
    p.insert(QStringLiteral("10038"), QStringLiteral("3"));
}

}  // namespace

TEST_F(Controllers, ANewControllerGetsThePortsOfItsModel)
{
    for (const char* className : {"CNX776C", "CNX765", "CNX750", "CNX752", "CNX776CT6", "CNX771C", "CNX771CT6",
                                  "CNX775", "CNX776", "CNX767", "CNX760", "CNX762", "CBQ_656", "CBW_656"}) {
        auto* node = qobject_cast<CUnknown*>(HWCreateObject(className, nullptr));
        ASSERT_TRUE(node) << className;
        node->setFrameContainer(hw->frameContainer());
        // Entered in the container before the ports are made, the reverse of the order in root().
        // Ports must come out the same and be found by their ID.
        hw->dataContainer()->addAModule(node->ObjectID(), node);
        node->AllocInOutMem();
        EXPECT_EQ(childClasses(node), node->getSubObjectList()) << className;
        for (CUnknown* port : node->ChildObjects())
            EXPECT_EQ(hw->getObjectByID(port->ObjectID()), port) << className;
        // Made again, nothing is added twice.
        node->AllocInOutMem();
        EXPECT_EQ(childClasses(node), node->getSubObjectList()) << className;
        // The node leaves the station's maps before it is deleted, so that the next class in the
        // loop starts without entries that point to a dead object.
        node->removeOutMap();
        delete node;
    }
}

TEST_F(Controllers, PortEntriesAndTimeSynchronisationOfAnNX776C)
{
    auto* c = root<CNX776C>("CNX776C");
    ASSERT_TRUE(c);
    auto* com1 = childOf<CCOM1>(c);
    auto* com2 = childOf<CCOM2>(c);
    auto* eth = childOf<CEthernet>(c);
    ASSERT_TRUE(com1 && com2 && eth);
    setSerial(com1, "9600");
    setSerial(com2, "115200");
    eth->m_ipConfigState = 0;  // IP configuration off: the entry is the mode byte 0
    LE entries;
    // An entry is a 16-bit port number, a zero byte, a 32-bit payload length and the payload. A
    // serial payload has 9 bytes: a zero byte, the baud rate in 32 bits and four single bytes for
    // data bits, parity, stop bits and mode. Two entries of 16 bytes and an Ethernet entry of 8
    // give the 40 bytes asserted below.
    entries.u16(101).u8(0).u32(9).u8(0).u32(9600).u8(8).u8(2).u8(1).u8(3);
    entries.u16(102).u8(0).u32(9).u8(0).u32(115200).u8(8).u8(2).u8(1).u8(3);
    entries.u16(200).u8(0).u32(1).u8(0);

    ASSERT_EQ(entries.b.size(), 40);

    // Off: L = 14 + entries + 1.
    QByteArray rec = incremental(c);
    EXPECT_EQ(rec.mid(49, 4), LE().u32(14 + 40 + 1).b);
    // The entry count is the last field of the 14-byte start of the data, at offset 10. The
    // entries follow at 14, and the time synchronisation byte comes right behind them at 54.
    EXPECT_EQ(rec.mid(53 + 10, 4), LE().u32(3).b);
    EXPECT_EQ(rec.mid(53 + 14, 40).toHex(), entries.b.toHex());
    EXPECT_EQ(rec.at(53 + 14 + 40), '\0');

    // On with two servers and 60 s: 20 bytes more.
    eth->m_ntpEnabled = 1;
    eth->m_ntpServer[0] = 0xC0A8000A;  // 192.168.0.10
    eth->m_ntpServer[1] = 0xC0A8000B;
    eth->m_ntpInterval = 60;
    rec = incremental(c);
    EXPECT_EQ(rec.mid(49, 4), LE().u32(14 + 40 + 1 + 20).b);
    // The block has room for four server addresses, so two configured servers are followed by two
    // zeros before the interval: 4 * 4 + 4 = 20 bytes behind the switch byte.
    EXPECT_EQ(rec.mid(53 + 54, 21).toHex(),
              LE().u8(1).u32(0xC0A8000A).u32(0xC0A8000B).u32(0).u32(0).u32(60).b.toHex());
    EXPECT_EQ(rec.size(), 47 + 2 + 4 + 75 + 4);
}

TEST_F(Controllers, OneHiddenPcieAfterASecondAddAndAfterReload)
{
    ScriptedUiHost ui;
    // addSubObject() opens a modal dialog, which would wait for a user. Cancelling it also shows
    // that the hidden port is made even when no object is added.
    ui.alwaysDialog(QStringLiteral("CAddObjectDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    auto* c = root<CNX776C>("CNX776C");
    ASSERT_TRUE(c);
    // The first pass creates the hidden port, the second has to find and reuse it.
    for (int i = 0; i < 2; ++i) {
        QString name;
        CUnknown* parent = c;
        c->addSubObject(name, parent);
    }
    ASSERT_TRUE(c->hiddenPcie());
    EXPECT_FALSE(c->hiddenPcie()->getIsVisable());
    EXPECT_EQ(childClasses(c).count(QStringLiteral("CPCIE")), 1);
    EXPECT_EQ(hw->getObjectByID(c->hiddenPcie()->ObjectID()), c->hiddenPcie());

    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        c->save(s);
    }
    // The saved controller is taken out of the station and destroyed before the copy is loaded, so
    // the two do not exist in the container side by side.
    c->removeOutMap();
    hw->dataContainer()->removeAModuleFromMap(c->ObjectID());
    delete c;
    CNX776C copy;
    copy.setFrameContainer(hw->frameContainer());
    QDataStream s(bytes);
    copy.load(s);
    ASSERT_EQ(s.status(), QDataStream::Ok);
    // Loading has to restore the link to the hidden port as well as the child itself. With the
    // link lost, the add below would create a second one.
    ASSERT_TRUE(copy.hiddenPcie());
    EXPECT_FALSE(copy.hiddenPcie()->getIsVisable());
    QString name;
    CUnknown* parent = &copy;
    copy.addSubObject(name, parent);
    EXPECT_EQ(childClasses(&copy).count(QStringLiteral("CPCIE")), 1);
    copy.removeOutMap();

    // NX775's own PCIe port is the one the controller uses.
    auto* nx775 = qobject_cast<CNX776C*>(HWCreateObject("CNX775", nullptr));
    std::unique_ptr<CNX776C> owner(nx775);
    nx775->setFrameContainer(hw->frameContainer());
    nx775->AllocInOutMem();
    nx775->addSubObject(name, parent);
    // CPCIE is in the NX775's own port list, so a count of 1 means that no hidden port was put
    // beside it.
    EXPECT_EQ(childClasses(nx775).count(QStringLiteral("CPCIE")), 1);
    nx775->removeOutMap();
}

TEST_F(Controllers, BW656ShowsItsDeviceInformation)
{
    TstMainWin win;
    win.show();
    auto* bw = root<CBW_656>("CBW_656");
    ASSERT_TRUE(bw);
    ASSERT_TRUE(bw->onOpenModule(nullptr, QString(), -1));
    QMdiSubWindow* sub = win.area->activeSubWindow();
    ASSERT_TRUE(sub);
    auto* tabs = qobject_cast<QTabWidget*>(sub->widget());
    ASSERT_TRUE(tabs);
    // The device information page comes first. As this controller has no module description, a
    // page of module parameters must not appear among the tabs.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("设备信息"));
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_NE(tabs->tabText(i), QStringLiteral("模块参数"));
    QApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        saveScreenshot(sub, QStringLiteral("bw656_page_%1").arg(i));
    }
}

TEST_F(Controllers, TheFactoryMakesEveryModuleClassByItsName)
{
    QList<QByteArray> names{"CNX776C", "CNX776CT6", "CNX771C", "CNX771CT6", "CNX775", "CNX765", "CNX750", "CNX752",
                            "CNX776", "CNX767", "CNX760", "CNX762", "CBQ_656", "CBW_656", "CNRModule"};
    names << HWPCBasedIOClassNames();
    const QList<QByteArray>& product = HWProductClassNames();
    // Starts at -1 so that index 0 passes for the first name. Requiring a larger index each time
    // fails on a wrong order and on a repeated name; other product classes may stand in between.
    int last = -1;
    for (const QByteArray& name : names) {
        std::unique_ptr<QObject> object(HWCreateObject(name, nullptr));
        ASSERT_TRUE(object) << name.constData();
        EXPECT_EQ(QByteArray(object->metaObject()->className()), name);
        EXPECT_TRUE(qobject_cast<CModule*>(object.get())) << name.constData();
        EXPECT_TRUE(product.contains(name)) << name.constData();
    }
    // The folder's classes come in the product's order.
    for (const QByteArray& name : names) {
        const int at = product.indexOf(name);
        EXPECT_GT(at, last) << name.constData();
        last = at;
    }
}

TEST_F(Controllers, BQ656TimeSynchronisationAddsTwentyBytes)
{
    auto* bq = root<CBQ_656>("CBQ_656");
    ASSERT_TRUE(bq);
    bq->setTaskName(QStringLiteral("Task1"));
    auto* eth = childOf<CEthernet_PLC>(bq);
    ASSERT_TRUE(eth);
    // Ports without parameters give no entry, so the Ethernet port is left as the single one and
    // the offsets below stay simple.
    for (CUnknown* port : bq->ChildObjects())
        if (port != eth)
            port->getModuleParmeter().clear();
    eth->m_ipConfigState = 0;
    const int items = 47 + 2 + (13 + 2) + (13 + 16);
    QByteArray rec = incremental(bq);
    const quint32 off = le32(rec, items);
    // Only the Ethernet port's entry (mode 0): 14 + 8 + 1 + 4 + "Task1".
    EXPECT_EQ(off, quint32(14 + 8 + 1 + 4 + 6));
    eth->m_ntpEnabled = 1;
    eth->m_ntpServer[0] = 0xC0A80001;
    // Servers 0 and 3 are set and the two between stay empty, which shows that addresses keep
    // their slots and are not moved together.
    eth->m_ntpServer[3] = 0x0A000002;
    eth->m_ntpInterval = 120;
    rec = incremental(bq);
    EXPECT_EQ(le32(rec, items), off + 20);
    // 93 + 4 + 14 + 8 = 119 is the switch byte. The compared piece runs on through the task name,
    // to show that the name moves back by the 20 added bytes and is otherwise unchanged.
    const int sync = items + 4 + 14 + 8;
    EXPECT_EQ(rec.mid(sync, 21 + 4 + 6).toHex(),
              LE().u8(1).u32(0xC0A80001).u32(0).u32(0).u32(0x0A000002).u32(120).u32(6).raw(QByteArray("Task1", 6))
                  .b.toHex());
    EXPECT_EQ(le32(rec, 1), quint32(rec.size()));
}

TEST_F(Controllers, AnIOModuleRecordOfAnotherLengthIsReportedAs3675)
{
    // The area size is set before the memory list is initialised, and both before the I/O module
    // asks for its addresses further down.
    target.m_areaS = 4096;
    hw->HWInitializeMemoryList();
    auto* bq = root<CBQ_656>("CBQ_656");
    ASSERT_TRUE(bq);
    bq->setTaskName(QStringLiteral("Task1"));
    auto* eio = childOf<CEIO>(bq);
    ASSERT_TRUE(eio);
    // The module hangs below the controller's EIO port and not below the controller itself, so the
    // length check has to reach modules deeper in the tree.
    auto* io = qobject_cast<CNRModule*>(HWCreateObject("CBQ_978", eio));
    ASSERT_TRUE(io);
    enter(io);
    ASSERT_TRUE(io->AllocInOutMem());
    ASSERT_EQ(compile(1), 0);
    _tagCCParam* item = io->getParamItems().first();
    item->clearValue();
    item->ValueLength = 5;  // counted 5 bytes, none to write
    Reported reported;
    EXPECT_EQ(compile(1), -1);
    ASSERT_TRUE(reported.has(3675));
    for (const Reported::Error& e : reported.errors) {
        if (e.index == 3675) {
            // The message has to name the I/O module at fault and not the controller above it.
            EXPECT_TRUE(e.text.contains(QStringLiteral("BQ-978"))) << e.text.toStdString();
        }
    }
    uint length = 0;
    std::unique_ptr<char[]> image(hw->HWGetDownloadData(length));
    EXPECT_FALSE(image);
}

TEST_F(Controllers, BW656OpensThroughItsTwoArgumentSlot)
{
    CBW_656 bw;
    QTabWidget tabs;
    bool opened = false;
    // Called by name through the meta-object, so it fails if no invokable method takes exactly
    // these two argument types. The direct connection makes the call run at once, which is needed
    // to get the return value. The controller has no container here, and its pages go into the tab
    // widget passed in.
    ASSERT_TRUE(QMetaObject::invokeMethod(&bw, "onOpenModule", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                          Q_ARG(QTabWidget*, &tabs), Q_ARG(QString, QString())));
    EXPECT_TRUE(opened);
    ASSERT_GE(tabs.count(), 1);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("设备信息"));
    // No parameter or channel page, and no warning without a description.
    for (int i = 0; i < tabs.count(); ++i) {
        EXPECT_NE(tabs.tabText(i), QStringLiteral("模块参数"));
        EXPECT_NE(tabs.tabText(i), QStringLiteral("通道参数信息"));
    }
}
