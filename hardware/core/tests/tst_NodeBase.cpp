// The node base: ids, names, tree queries; the class factory.
#include <testsupport/HwTestNodes.h>

#include <core/HWFactory.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QSet>
#include <QTabWidget>

#include <functional>
#include <memory>

using namespace vp::test;

namespace {

struct NodeBase : ::testing::Test {
    // Runs before every test of the fixture, so the registration is repeated within one process
    // and must bear that.
    void SetUp() override { registerTestNodes(); }
};

}  // namespace

TEST_F(NodeBase, IdsAreConsecutiveAndFollowTheCounter)
{
    CTstIo a;
    CTstIo b;
    // The id counter belongs to the whole process and earlier tests have moved it, so the
    // difference is checked here and not a fixed number.
    EXPECT_EQ(b.ObjectID(), a.ObjectID() + 1);
    // The counter holds the last id given, not the next one: after 100 the new node gets 101, and
    // the counter then reads 101.
    CUnknown::SetGlobalID(100);
    CTstIo c;
    EXPECT_EQ(c.ObjectID(), 101u);
    EXPECT_EQ(CUnknown::GetGlobalID(), 101u);
}

TEST_F(NodeBase, InitNamesModulesAndPorts)
{
    CUnknown::SetGlobalID(11);
    CTstIo module;  // id 12
    module.init(QStringLiteral("NX776C"));
    EXPECT_EQ(module.objectName(), QStringLiteral("NX776C_12"));
    EXPECT_EQ(module.DisplayName(), QStringLiteral("NX776C_12"));
    EXPECT_EQ(module.getModuleName(), QStringLiteral("NX776C"));
    CTstPort port;  // id 13
    port.init(QStringLiteral("COM1"));
    EXPECT_EQ(port.objectName(), QStringLiteral("COM1_13"));
    // A port shows its bare model name, while its object name carries the id. A module shows the
    // id in both, as NX776C_12 above.
    EXPECT_EQ(port.DisplayName(), QStringLiteral("COM1"));
    EXPECT_EQ(port.Type(), int(CUnknown::Port));
    EXPECT_FALSE(port.isRemovable());
    EXPECT_TRUE(module.isRemovable());
    module.setModuleFileNameText(QStringLiteral("nx776c.gsd"));
    // The file name is kept in capitals whatever the case it was set in.
    EXPECT_EQ(module.getModuleFileName(), QStringLiteral("NX776C.GSD"));
    EXPECT_EQ(module.getModuleAddress(), QStringLiteral("0"));
    EXPECT_EQ(module.GetDiagBitOffset(), 0xFFFFFFFFu);
    CTstBus bus;
    EXPECT_EQ(bus.Type(), int(CUnknown::Protocol));
    EXPECT_EQ(bus.getIECTaskName(), QStringLiteral("No Task"));
}

TEST_F(NodeBase, TreeQueries)
{
    CTstCpu cpu;
    auto* p1 = new CTstPort(&cpu);
    auto* p2 = new CTstPort(&cpu);
    new CTstBus(p1);
    new CTstBus(p1);
    for (int i = 0; i < 3; ++i)
        new CTstBus(p2);
    new QObject(p1);  // not a node
    // The name may be that of a base class: both CTstBus children count as CProcotol. The plain
    // QObject under p1 is in neither this count nor the next.
    EXPECT_EQ(p1->getSonSizeByName("CProcotol"), 2);
    EXPECT_EQ(p1->getSonSize(), 2);
    // Counts one level further down: two protocols under p1 and three under p2. The ports
    // themselves are children, not grandchildren.
    EXPECT_EQ(cpu.getGrandsonSizeByName("CUnknown"), 5);
    uint n = 7;
    // A null root leaves the caller's number untouched, which is why it starts at 7 and not at 0.
    CUnknown::getCountofSonTree(nullptr, n);
    EXPECT_EQ(n, 7u);
    n = 0;
    CUnknown::getCountofSonTree(&cpu, n);
    EXPECT_EQ(n, 5u);  // protocols only; the ports do not count
    auto* inner = new CTstCpu(&cpu);
    new CTstCpu(inner);
    // Modules are counted on all levels: the inner controller and the one inside it make 2, while
    // the ports and protocols of this tree add nothing.
    EXPECT_EQ(cpu.getAllSubNodeSize(), 2);
}

TEST_F(NodeBase, FactoryCreatesByExactName)
{
    QObject parent;
    const QByteArray name = CTstCpu::staticMetaObject.className();
    // The object has two owners, the pointer and its QObject parent. That works because a deleted
    // child leaves its parent's list, provided the pointer lets go before the parent is destroyed,
    // as the order of declaration ensures.
    std::unique_ptr<QObject> made(HWCreateObject(name, &parent));
    ASSERT_NE(qobject_cast<CTstCpu*>(made.get()), nullptr);
    EXPECT_EQ(made->parent(), &parent);
    made.reset();
    // The lookup is case-sensitive and the abstract bases cannot be made. The bare "C" matters
    // because HWClassNameOfModel returns it for an empty model name.
    for (const QByteArray& refused : {name.toLower(), QByteArray("CUnknown"), QByteArray("CModule"),
                                      QByteArray("CPort"), QByteArray("CProcotol"), QByteArray(), QByteArray("C")}) {
        QObject* o = HWCreateObject(refused, &parent);
        EXPECT_EQ(o, nullptr) << refused.constData();
        delete o;
    }
    // A second data container leaves the registry as it was (the first
    // one registers the library's own classes).
    { QHWFrameContainer first; }
    // A product class by its name: the controller, a child of the parent.
    made.reset(HWCreateObject("CNX776C", &parent));
    ASSERT_TRUE(made);
    EXPECT_EQ(QByteArray(made->metaObject()->className()), QByteArray("CNX776C"));
    EXPECT_EQ(made->parent(), &parent);
    made.reset();
    const int before = HWRegisteredClasses().size();
    { QHWFrameContainer a; QHWFrameContainer b; }
    EXPECT_EQ(HWRegisteredClasses().size(), before);
}

TEST_F(NodeBase, ProductClassNamesAndModelNames)
{
    const QList<QByteArray>& names = HWProductClassNames();
    // Adding or removing a product class changes this number. The comparison with the set below
    // shows that no name is listed twice.
    EXPECT_EQ(names.size(), 117);
    EXPECT_EQ(QSet<QByteArray>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.first(), QByteArray("CNX776C"));
    EXPECT_EQ(names.last(), QByteArray("CNX265CT"));
    for (const char* base : {"CUnknown", "CModule", "CPort", "CProcotol"})
        EXPECT_FALSE(names.contains(base));
    struct Row { const char* model; const char* cls; };
    // The class name is "C" followed by the model, with each dash turned into an underscore and
    // blanks dropped: "NX-7 76" becomes "CNX_776".
    for (const Row& r : {Row{"NX776C", "CNX776C"}, Row{"NX-7 76", "CNX_776"}, Row{"BY-966", "CBY_966"},
                         Row{"", "C"}})
        EXPECT_EQ(HWClassNameOfModel(QString::fromUtf8(r.model)), QString::fromUtf8(r.cls));
}

// The pages slot can be reached by name with its trailing arguments left
// out: no tab widget, the model's page name, the default page.
TEST_F(NodeBase, ThePagesSlotTakesItsTrailingArgumentsAsDefaults)
{
    CTstPagedIo node;
    CUnknown* base = &node;
    struct Row {
        const char* what;
        // Two answers come back: the return value tells whether Qt found and called the slot, the
        // reference receives what the slot itself returned.
        std::function<bool(bool&)> invoke;
        // The recorded call is the slot's name, the page name and the page number, separated by
        // blanks. Two blanks in a row therefore mean an empty page name.
        const char* call;
    };
    const Row rows[] = {
        {"no argument",
         [base](bool& r) { return QMetaObject::invokeMethod(base, "onOpenModule", Qt::DirectConnection, Q_RETURN_ARG(bool, r)); },
         "onOpenModule  -1"},
        {"the tab widget",
         [base](bool& r) {
             // Qt looks the slot up by its name and the types given, and moc lists a shorter
             // signature for each default argument. The type must be spelled as declared, which is
             // why a null pointer still goes in as QTabWidget*.
             return QMetaObject::invokeMethod(base, "onOpenModule", Qt::DirectConnection, Q_RETURN_ARG(bool, r),
                                              Q_ARG(QTabWidget*, nullptr));
         },
         "onOpenModule  -1"},
        {"the tab widget and the name",
         [base](bool& r) {
             return QMetaObject::invokeMethod(base, "onOpenModule", Qt::DirectConnection, Q_RETURN_ARG(bool, r),
                                              Q_ARG(QTabWidget*, nullptr), Q_ARG(QString, QStringLiteral("P")));
         },
         "onOpenModule P -1"},
    };
    for (const Row& row : rows) {
        node.calls.clear();
        // Starts as true so that the false expected below can come only from the slot.
        bool result = true;
        EXPECT_TRUE(row.invoke(result)) << row.what;
        EXPECT_FALSE(result) << row.what;  // no tab widget and no work area: no pages
        EXPECT_EQ(node.calls, QStringList{QString::fromLatin1(row.call)}) << row.what;
    }
    node.calls.clear();
    EXPECT_FALSE(base->onOpenModule());
    EXPECT_EQ(node.calls, QStringList{QStringLiteral("onOpenModule  -1")});
}

// A node that goes while the workbench runs closes its page, marks the
// project for a compile and, unless it is a port, tells the project model
// that its diagnosis group is gone; a node without a group has none to tell.
TEST_F(NodeBase, DestructionTellsTheWorkbench)
{
    ProjectBuilder b;
    TstMainWin win;
    QStringList closed;
    QList<QStringList> groups;
    // Receiver of all the connections. It is declared after the lists the lambdas write to, so it
    // is destroyed first and its connections end while the lists still exist.
    QObject sink;
    QObject::connect(b.station(), &CStation::notifyGlobalVarGroupChanged, &sink,
                     [&](const QList<QString>& g) { groups.append(g); });
    // Gives a node what makes its group reportable: a diagnosis and the group name the node itself
    // expects.
    auto withGroup = [](CUnknown* node) {
        node->setDiagnose(new DIAGNOSEMODULE);
        node->setDiagVarGroupName(node->expectedDiagVarGroupName());
        return node;
    };
    struct Row {
        const char* what;
        CUnknown* node;
        bool reported;
    };
    const Row rows[] = {
        {"a module with a group", withGroup(new CTstIo), true},
        {"a port with a group", withGroup(new CTstPort), false},
        {"a protocol with a group", withGroup(new CTstBus), true},
        {"a module without a group", new CTstIo, false},
    };
    for (const Row& row : rows) {
        // Name and group are read before the delete, since the node can no longer be asked when
        // its signals are compared.
        const QString name = row.node->DisplayName();
        const QString group = row.node->getDiagVarGroupName();
        QObject::connect(row.node, &CUnknown::HWViewClosed, &sink, [&](const QString& n) { closed << n; });
        closed.clear();
        groups.clear();
        // Cleared for each row, otherwise the flag left by the previous node would hide a
        // destruction that does not set it.
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        delete row.node;
        EXPECT_EQ(closed, QStringList{name}) << row.what;
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1) << row.what;
        ASSERT_EQ(groups.size(), row.reported ? 1 : 0) << row.what;
        if (row.reported)
            EXPECT_TRUE(groups.first().contains(group)) << row.what;
    }
    // Without the workbench a node goes quietly.
    auto* quiet = withGroup(new CTstIo);
    // A null main window stands for no workbench. The node still has its group, so the silence
    // that follows comes from the missing window alone.
    CAppGlobalFunc::SetMainFrmHwnd(nullptr);
    groups.clear();
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    delete quiet;
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
    CAppGlobalFunc::SetMainFrmHwnd(&win);
}
