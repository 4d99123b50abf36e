// The view and the dock: context menus per node type (all commands handled,
// none handled, online), the keys, double clicks and the windows they ask
// for, OpenPou's titles, the windows after online mode, and the Edit-menu
// state.

#include "CEditorMainWin.h"
#include "FakeWorkWins.h"
#include "ProjectTreeFixture.h"
#include "WorkbenchTestSupport.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeModel.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <common/CTreeItem.h>
#include <core/CUnknown.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

// Receives the tree's commands in tests and does nothing with them.
class Sink : public QObject {
    Q_OBJECT
public slots:
    // Takes no arguments, which lets signals with any parameters be connected to it.
    // Dock::handleEveryCommand looks it up by its signature, so it must stay a slot of this name.
    void any() {}
};

// A hardware node as the hardware configuration gives it: its own menu
// entries and its removal answers.
class FakeHwNode : public CUnknown {
    Q_OBJECT
public:
    // Both answers default to yes, as CPU1 uses them. The fixture sets them to false for ETH1, and
    // the Delete key then emits nothing there.
    bool removable = true;
    bool canDelete = true;
    void createContextMenu(QMenu* menu) override
    {
        // The view is expected to be the menu's parent, and the entries forward to its signals.
        // The texts are compared by the menu tests, also while online.
        QObject* view = menu->parent();
        QAction* open = menu->addAction(QStringLiteral("打开"));
        QObject::connect(open, SIGNAL(triggered()), view, SIGNAL(openObject()));
        QAction* add = menu->addAction(QStringLiteral("添加模块"));
        QObject::connect(add, SIGNAL(triggered()), view, SIGNAL(addModule()));
    }
    bool isRemovable() const override { return removable; }
    bool isCanDelete() const override { return canDelete; }
};

namespace {

namespace NT = vp::NodeType;

// Gives out nodes by id from a table the fixture fills. The table does not own them, and an id
// without an entry yields null.
class HwDp : public vp::test::FakeDpContainer {
public:
    std::map<uint, CUnknown*> nodes;
    CUnknown* getObjectByID(uint id) override
    {
        const auto it = nodes.find(id);
        return it == nodes.end() ? nullptr : it->second;
    }
};

// Lets a test choose the online state that the dock reads when it titles a window.
class FakeOnline : public CBaseOnlineContainer {
public:
    int state = 0;
    int GetOnlineState() override { return state; }
};

// Every command signal of the view, counted.
class SignalLog {
public:
    explicit SignalLog(CProMgrTreeView* view)
    {
        // Starts at methodOffset, which leaves out the signals inherited from Qt's own view
        // classes. A signal added to CProMgrTreeView is covered without a change here.
        const QMetaObject* mo = &CProMgrTreeView::staticMetaObject;
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(QString::fromLatin1(m.name()),
                                     std::make_unique<QSignalSpy>(view, ("2" + m.methodSignature()).constData()));
        }
    }
    // The signals emitted since the last call, in declaration order.
    QStringList take()
    {
        // Reading empties the spies, so the next call starts afresh. A signal emitted several
        // times is listed once, and the order is that of the declarations, not that of the
        // emissions.
        QStringList fired;
        for (auto& spy : m_spies)
            if (!spy.second->isEmpty()) {
                fired << spy.first;
                spy.second->clear();
            }
        return fired;
    }

private:
    // The spies are held by pointer because QSignalSpy can be neither copied nor moved, which a
    // growing vector would need.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Builds the bytes of a copied block in the order the paste code reads them: name, a second text
// left empty, type and language as one byte each. Changing the order or a width would make the
// record unreadable and the paste tests would fail.
QByteArray record(const QString& name, qint8 pouType, qint8 language)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << name << QString() << pouType << language;
    return bytes;
}

// A record of the format: an action record for an action of SEQ, else a
// program record naming SEQ.
QByteArray recordFor(const char* format)
{
    // The format is tested for null before it is compared, and a null one counts as a program.
    const bool action = format && QLatin1String(format) == QLatin1String(vp::MimeFormat::ActionCopy);
    return record(QStringLiteral("SEQ"), action ? vp::PouType::Action : vp::PouType::Program, vp::PouLang::SFC);
}

void setClipboard(const char* format, const QByteArray& bytes)
{
    // The clipboard takes ownership of the object. It replaces the earlier content as a whole, so
    // at most one format is present; without a format the clipboard holds data with nothing in it.
    auto* data = new QMimeData;
    if (format)
        data->setData(QLatin1String(format), bytes);
    QApplication::clipboard()->setMimeData(data);
}

void clearClipboard()
{
    setClipboard(nullptr, {});
}

// Gives the whole look of a menu: separators as "---" and disabled entries marked with " (off)". A
// null menu gives an empty list as well, so callers that care about the difference check the
// pointer.
QStringList outline(const QMenu* menu)
{
    QStringList lines;
    if (!menu)
        return lines;
    for (const QAction* a : menu->actions())
        lines << (a->isSeparator() ? QStringLiteral("---") : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return lines;
}

// Just the texts, without separators and without the enabled state, for checks on which commands
// are offered whatever the clipboard holds.
QStringList entries(const QMenu* menu)
{
    QStringList lines;
    if (menu)
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                lines << a->text();
    return lines;
}

// The tree of the fixture with a few items the later branches fill (data
// types, groups, a hardware node), a program folder and an SFC function
// block, in the main window's dock.
struct Dock : wbtest::Workbench {
    // The main window belongs to the base class, so it exists before these members and is
    // destroyed after them. That is why the destructor has to close the work windows itself.
    wbtest::FakeWorkWinFactory factory;
    HwDp dp;
    FakeHwNode module;
    FakeHwNode port;
    vp::test::ProjectBuilder b;
    pttest::OptionsScope options{false};
    // Owned by the main window, as is the view; both pointers are set in the constructor and must
    // not be deleted here.
    CProMgrDockWin* dock = nullptr;
    CProMgrTreeView* view = nullptr;

    Dock()
    {
        pttest::buildFixture(b, dp);
        b.folder(QString::fromUtf8(vp::BlockRoot::Programs), QStringLiteral("PrgDir"))
            .pou(QStringLiteral("FUNCTION_BLOCK SFB VAR_INPUT q : BOOL; END_VAR"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("SFB"), QStringLiteral("Step"), vp::PouType::Action, vp::PouLang::LD, QString());
        EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
        // Makes ETH1 the counterpart of CPU1: a node that can be neither removed nor deleted.
        port.removable = false;
        port.canDelete = false;
        // The ids are the link between items and nodes: CPU1 and ETH1 are added below with 7 and 8
        // as their data, and the view asks for the node by that number.
        dp.nodes = {{7, &module}, {8, &port}};
        dock = win->GetProMgrDockWin();
        view = dock->GetTreeView();
        EXPECT_TRUE(dock->InitTreeModel(true));
        CTreeItem* project = dock->GetRootItem();
        // Relies on the order of the roots: the data types come last and the global variable
        // groups directly before them.
        CTreeItem* types = project->child(project->childCount() - 1);
        CTreeItem* groups = project->child(project->childCount() - 2);
        // This item and the ones after it exist in the tree alone. They have to be added after
        // InitTreeModel, which builds the tree from the project, and rebuilding the tree would not
        // bring them back.
        dock->AddTreeItem(types, NT::DataType, QStringLiteral("LibT[LIB]"), int(vp::UserTypeKind::Enum));
        dock->AddTreeItem(groups, NT::GlobalVarGroup, QStringLiteral("taskdiaggroup"), QVariant());
        dock->AddTreeItem(groups, NT::GlobalVarGroup, QStringLiteral("Shared.vlk"), QVariant());
        // The id is given as an unsigned number, the type in which the container looks nodes up.
        CTreeItem* cpu = dock->AddTreeItem(dock->GetHardwareItem(), NT::HwModule, QStringLiteral("CPU1"), 7u);
        dock->AddTreeItem(cpu, NT::HwPort, QStringLiteral("ETH1"), 8u);
        clearClipboard();
    }
    ~Dock()
    {
        // Clipboard, online flag and idle flag outlive the fixture, so whatever a test left there
        // is reset for the next one.
        clearClipboard();
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        // Containers that a test declared after its Dock are destroyed by now. They are taken off
        // the station before the windows close, so that closing cannot reach them.
        b.station()->SetBaseDpContainer(nullptr);
        b.station()->SetBaseLibContainer(nullptr);
        b.station()->SetBaseOnlineContainer(nullptr);
        // The windows go before the project they show, as in the workbench
        // (after the tests' containers, which may be gone already).
        win->CloseAllWorkWins();
    }

    // The item of a text: a POU or folder below the blocks first, else the
    // first item of that text; "T1/MAIN" is the program entry below the
    // task, "SEQ/Act1" the action below the SFC POU's own item.
    QModelIndex at(const QString& path) const
    {
        const QStringList parts = path.split(QLatin1Char('/'));
        // T1 is the one task these tests address by path, so any other first part is looked up
        // among the blocks.
        if (parts.size() == 2) {
            const QModelIndex parent = parts.first() == QLatin1String("T1")
                                           ? dock->FindItemByName(QModelIndex(), parts.first())
                                           : dock->FindPouItemIndex(parts.first());
            return dock->FindItemByName(parent, parts.last());
        }
        // The blocks are asked first because a program also appears below its task: a plain search
        // for MAIN could give the entry of T1.
        const QModelIndex pou = dock->FindPouItemIndex(path);
        return pou.isValid() ? pou : dock->FindItemByName(QModelIndex(), path);
    }
    // Connects every command signal of the view to the receiver alone (the
    // dock's handlers are taken off), so only the view is tested.
    void handleEveryCommand(QObject* receiver)
    {
        // Takes off the dock's handlers, which would open dialogs or change the project when a
        // test triggers a command.
        QObject::disconnect(view, nullptr, dock, nullptr);
        const QMetaObject* mo = &CProMgrTreeView::staticMetaObject;
        // The receiver must have a slot any(), found here by name at run time. It serves all the
        // signals in the loop.
        const QMetaMethod slot = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot("any()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal)
                QObject::connect(view, m, receiver, slot);
        }
    }
};

}  // namespace

TEST(TreeView, ContextMenusFollowTheNodeTypeWhenEveryCommandIsHandled)
{
    // With the signals going to the sink, entries can be triggered without the dock doing
    // anything, so the test is about the view alone.
    Dock d;
    Sink sink;
    d.handleEveryCommand(&sink);
    struct Case {
        const char* item;
        // Together with the next two fields this describes the copied block the menu finds. The
        // record's language is SFC throughout.
        const char* clipboard;  // record format, or null
        qint8 recordType;
        const char* recordName;
        QStringList menu;
    };
    // The end of the menu that program and function block items have in common. The cases join it
    // to a text that ends with "|", and splitting that text leaves an empty last part.
    const QString tail = QStringLiteral("---|权限设置|属性");
    auto L = [](const QString& s) { return s.split(QLatin1Char('|')); };
    // Pasting follows the clipboard. A block record is enabled where its type belongs: a program
    // below the programs, a function block below the function blocks, and the same record is off
    // elsewhere. A record in the action format enables pasting on SFC blocks, SEQ and SFB, and FB1
    // does not offer it at all. The last item of an item's own name, such as T1/Act1, can have an
    // empty menu that is still not null.
    const Case cases[] = {
        {"Demo", nullptr, 0, "", L("工程属性")},
        {"数据类型", nullptr, 0, "", L("添加类型|---|粘贴类型 (off)")},
        {"数据类型", vp::MimeFormat::DataTypeCopy, 0, "", L("添加类型|---|粘贴类型")},
        {"Point", nullptr, 0, "", L("删除|重命名|---|复制类型")},
        {"LibT[LIB]", nullptr, 0, "", L("---|复制类型")},
        {"全局变量", nullptr, 0, "", L("添加组")},
        {"Grp1", nullptr, 0, "", L("删除|重命名")},
        {"taskdiaggroup", nullptr, 0, "", {}},
        {"Shared.vlk", nullptr, 0, "", {}},
        {"任务配置", nullptr, 0, "", L("新建任务")},
        {"T1", nullptr, 0, "", L("编辑任务|删除任务")},
        {"T1/MAIN", nullptr, 0, "", L("删除POU|上移POU|下移POU")},
        {"T1/Act1", nullptr, 0, "", {}},
        {"程序块", nullptr, 0, "", L("新增文件夹|新增POU|粘贴POU (off)")},
        {"程序块", vp::MimeFormat::PouCopy, vp::PouType::Program, "P9", L("新增文件夹|新增POU|粘贴POU")},
        {"PrgDir", vp::MimeFormat::PouCopy, vp::PouType::Program, "P9",
         L("新增文件夹|删除文件夹|---|新增POU|粘贴POU|重命名")},
        {"程序块", vp::MimeFormat::PouCopy, vp::PouType::FunctionBlock, "F9", L("新增文件夹|新增POU|粘贴POU (off)")},
        {"功能块", vp::MimeFormat::PouCopy, vp::PouType::FunctionBlock, "F9", L("新增文件夹|新增POU|粘贴POU")},
        {"Motors", vp::MimeFormat::PouCopy, vp::PouType::Program, "P9",
         L("新增文件夹|删除文件夹|---|新增POU|粘贴POU (off)|重命名")},
        {"函数", vp::MimeFormat::PouCopy, vp::PouType::Function, "G9", L("新增文件夹|新增POU|粘贴POU")},
        // An action's POU record pastes into the blocks of SFC POUs when it
        // names one.
        {"功能块", vp::MimeFormat::PouCopy, vp::PouType::Action, "SEQ", L("新增文件夹|新增POU|粘贴POU")},
        {"函数", vp::MimeFormat::PouCopy, vp::PouType::Action, "SEQ", L("新增文件夹|新增POU|粘贴POU (off)")},
        {"程序块", vp::MimeFormat::ActionCopy, vp::PouType::Action, "SEQ", L("新增文件夹|新增POU|粘贴POU (off)")},
        {"MAIN", nullptr, 0, "", L("追加|打开|删除POU|重命名|复制POU|") + L(tail)},
        {"FB1", vp::MimeFormat::ActionCopy, vp::PouType::Action, "SEQ", L("打开|删除POU|重命名|复制POU|") + L(tail)},
        {"SEQ", nullptr, 0, "", L("追加|打开|删除POU|重命名|复制POU|粘贴动作 (off)|---|增加动作|") + L(tail)},
        {"SEQ", vp::MimeFormat::ActionCopy, vp::PouType::Action, "SEQ",
         L("追加|打开|删除POU|重命名|复制POU|粘贴动作|---|增加动作|") + L(tail)},
        {"SFB", vp::MimeFormat::ActionCopy, vp::PouType::Action, "SEQ",
         L("打开|删除POU|重命名|复制POU|粘贴动作|---|增加动作|") + L(tail)},
        {"SEQ/Act1", nullptr, 0, "", L("打开|删除动作|重命名|复制动作|---|属性")},
        {"硬件配置", nullptr, 0, "", {}},
        {"CPU1", nullptr, 0, "", L("打开|添加模块")},
    };
    for (const Case& c : cases) {
        QStringList expected = c.menu;
        // Removes the empty parts left by the splitting: "复制POU|" gives the text and an empty
        // string, which stands for no entry in the menu.
        expected.removeAll(QString());
        // The clipboard has to be ready before the menu is made, as the enabled state is settled
        // then. It is emptied in the other cases so that no earlier record shows through.
        if (c.clipboard)
            setClipboard(c.clipboard, record(QLatin1String(c.recordName), c.recordType, vp::PouLang::SFC));
        else
            clearClipboard();
        const QModelIndex i = d.at(QString::fromUtf8(c.item));
        ASSERT_TRUE(i.isValid()) << c.item;
        std::unique_ptr<QMenu> menu(d.view->CreateContextMenu(i));
        ASSERT_NE(menu, nullptr) << c.item;
        EXPECT_EQ(outline(menu.get()), expected) << c.item << (c.clipboard ? c.clipboard : "");
    }

    // An entry emits its command.
    SignalLog log(d.view);
    std::unique_ptr<QMenu> menu(d.view->CreateContextMenu(d.at(QStringLiteral("T1"))));
    // Entry 1 of a task's menu is the deletion, and it must emit that command and no other.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("delTask")});

    // A library's root offers nothing.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Library);
    menu.reset(d.view->CreateContextMenu(d.at(QStringLiteral("Demo"))));
    EXPECT_TRUE(outline(menu.get()).isEmpty());
    // The fixture's destructor does not reset the project type, so it has to be put back here.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
}

TEST(TreeView, OnlyHandledCommandsAreOfferedAndOnlineOnlyTheHardwareHasAMenu)
{
    // The dock's own connections are left in place, unlike in the test before, so these are the
    // menus a user gets.
    Dock d;
    // The dock handles every command of the menus.
    struct Case {
        const char* item;
        const char* menu;
    };
    const Case cases[] = {
        {"Demo", "工程属性"},
        {"数据类型", "添加类型|粘贴类型"},
        {"Point", "删除|重命名|复制类型"},
        {"全局变量", "添加组"},
        {"Grp1", "删除|重命名"},
        {"任务配置", "新建任务"},
        {"T1", "编辑任务|删除任务"},
        {"T1/MAIN", "删除POU|上移POU|下移POU"},
        {"程序块", "新增文件夹|新增POU|粘贴POU"},
        {"Motors", "新增文件夹|删除文件夹|新增POU|粘贴POU|重命名"},
        {"硬件配置", ""},
        {"MAIN", "追加|打开|删除POU|重命名|复制POU|权限设置|属性"},
        {"SEQ", "追加|打开|删除POU|重命名|复制POU|粘贴动作|增加动作|权限设置|属性"},
        {"FB1", "打开|删除POU|重命名|复制POU|权限设置|属性"},
        {"SEQ/Act1", "打开|删除动作|重命名|复制动作|属性"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMenu> menu(d.view->CreateContextMenu(d.at(QString::fromUtf8(c.item))));
        // An empty text has to be caught before splitting: split would turn it into a list with
        // one empty string, which is not equal to the empty list of a menu without entries.
        const QString expected = QString::fromUtf8(c.menu);
        EXPECT_EQ(entries(menu.get()), expected.isEmpty() ? QStringList() : expected.split(QLatin1Char('|'))) << c.item;
    }

    // Online the view returns no menu at all for these items, which differs from the empty menu
    // some items have offline. The hardware node still fills its own.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    for (const char* item : {"MAIN", "Demo", "Motors", "T1"})
        EXPECT_EQ(d.view->CreateContextMenu(d.at(QString::fromUtf8(item))), nullptr) << item;
    std::unique_ptr<QMenu> menu(d.view->CreateContextMenu(d.at(QStringLiteral("CPU1"))));
    EXPECT_EQ(entries(menu.get()), QStringList({QStringLiteral("打开"), QStringLiteral("添加模块")}));

    // The right click itself: the menu pops up at the cursor and is closed
    // again here.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    d.view->setCurrentIndex(d.at(QStringLiteral("MAIN")));
    bool shown = false;
    // Queued before the event is sent, because the menu runs an event loop of its own and
    // sendEvent does not return until it is closed. The timer fires inside that loop, notes what
    // has popped up and closes it.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = qobject_cast<QMenu*>(popup) != nullptr;
            popup->close();
        }
    });
    const QRect rect = d.view->visualRect(d.view->currentIndex());
    // The event needs the position twice, in the viewport's coordinates and on the screen.
    // visualRect supplies the former, since the event is sent to the viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), d.view->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(d.view->viewport(), &event);
    EXPECT_TRUE(shown);
}

TEST(TreeView, KeysEmitTheEditCommandOfTheItem)
{
    Dock d;
    Sink sink;
    // No command reaches the dock, so deletions leave the items in place for the later cases.
    d.handleEveryCommand(&sink);
    SignalLog log(d.view);
    struct Case {
        const char* item;
        int key;
        Qt::KeyboardModifiers mods;
        const char* clipboard;
        QStringList fired;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const QStringList none;
    // Modifiers must match exactly: Ctrl+C copies FB1 and Ctrl+Shift+C does nothing. Actions use
    // the commands of blocks, delPou and pouCopy, below their own SFC block, and nothing at all
    // below a task. Roots such as 程序块 take a paste but no deletion, and ETH1 refuses the deletion
    // that CPU1 allows.
    const Case cases[] = {
        {"FB1", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delPou")}},
        {"FB1", Qt::Key_C, ctrl, nullptr, {QStringLiteral("pouCopy")}},
        {"FB1", Qt::Key_V, ctrl, nullptr, none},
        {"FB1", Qt::Key_F2, Qt::NoModifier, nullptr, none},
        {"FB1", Qt::Key_C, ctrl | Qt::ShiftModifier, nullptr, none},
        {"SEQ", Qt::Key_V, ctrl, vp::MimeFormat::ActionCopy, {QStringLiteral("pasteAction")}},
        {"T1", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delTask")}},
        {"T1", Qt::Key_C, ctrl, nullptr, none},
        {"T1/MAIN", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delTaskPou")}},
        {"T1/Act1", Qt::Key_Delete, Qt::NoModifier, nullptr, none},
        {"T1/Act1", Qt::Key_C, ctrl, nullptr, none},
        {"SEQ/Act1", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delPou")}},
        {"SEQ/Act1", Qt::Key_C, ctrl, nullptr, {QStringLiteral("pouCopy")}},
        {"Motors", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delFolder")}},
        {"程序块", Qt::Key_V, ctrl, vp::MimeFormat::PouCopy, {QStringLiteral("pouPaste")}},
        {"程序块", Qt::Key_Delete, Qt::NoModifier, nullptr, none},
        {"数据类型", Qt::Key_V, ctrl, vp::MimeFormat::DataTypeCopy, {QStringLiteral("DataTypePaste")}},
        {"Point", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delDataType")}},
        {"Point", Qt::Key_C, ctrl, nullptr, {QStringLiteral("DataTypeCopy")}},
        {"Grp1", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("delGlobalVar")}},
        {"CPU1", Qt::Key_Delete, Qt::NoModifier, nullptr, {QStringLiteral("deleteModule")}},
        {"ETH1", Qt::Key_Delete, Qt::NoModifier, nullptr, none},
        {"Demo", Qt::Key_Delete, Qt::NoModifier, nullptr, none},
    };
    for (const Case& c : cases) {
        if (c.clipboard)
            setClipboard(c.clipboard, recordFor(c.clipboard));
        else
            clearClipboard();
        const QModelIndex i = d.at(QString::fromUtf8(c.item));
        ASSERT_TRUE(i.isValid()) << c.item;
        d.view->setCurrentIndex(i);
        // Drops whatever the change of the current item emitted, so that the next reading shows
        // the key's effect alone.
        log.take();
        QTest::keyClick(d.view, Qt::Key(c.key), c.mods);
        EXPECT_EQ(log.take(), c.fired) << c.item << " key " << c.key;
        // No key edits a name in place.
        EXPECT_EQ(d.view->viewport()->findChild<QLineEdit*>(), nullptr) << c.item;
    }
    // Busy online: nothing.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    d.view->setCurrentIndex(d.at(QStringLiteral("FB1")));
    // The same key on the same item emitted delPou in the first case, so the busy state is what
    // holds it back now.
    QTest::keyClick(d.view, Qt::Key_Delete);
    EXPECT_TRUE(log.take().isEmpty());
}

TEST(TreeDock, DoubleClicksAskForTheWindowsOfTheItems)
{
    Dock d;
    // The signal is observed while the main window still handles it, so windows are really created
    // and stay open from one case to the next.
    QSignalSpy opened(d.dock, &CProMgrDockWin::sendNewWorkWin);
    QSignalSpy exePos(d.dock, &CProMgrDockWin::sendShowCurExePos);
    struct Case {
        const char* item;
        QStringList windows;  // "name type language"
    };
    // The type tells where the item was opened: MAIN gives 20 among the blocks and 17 below the
    // task. An action asks for two windows, its SFC block first and then "SEQ.Act1", whether it is
    // opened below the block or below the task. The "[LIB]" of a library type is left out of the
    // window's name.
    const Case cases[] = {
        {"FB1", {QStringLiteral("FB1 20 1")}},
        {"MAIN", {QStringLiteral("MAIN 20 2")}},
        {"T1/MAIN", {QStringLiteral("MAIN 17 2")}},
        {"SEQ/Act1", {QStringLiteral("SEQ 20 3"), QStringLiteral("SEQ.Act1 27 0")}},
        {"T1/Act1", {QStringLiteral("SEQ 20 3"), QStringLiteral("SEQ.Act1 27 0")}},
        {"Point", {QStringLiteral("Point 2 11")}},
        {"LibT[LIB]", {QStringLiteral("LibT 2 10")}},
        {"Grp1", {QStringLiteral("Grp1 5 2")}},
        {"Motors", {}},
        {"功能块", {}},
        {"T1", {}},
    };
    // Rows inside collapsed items have no rectangle to click on.
    d.view->expandAll();
    for (const Case& c : cases) {
        const QModelIndex i = d.at(QString::fromUtf8(c.item));
        ASSERT_TRUE(i.isValid()) << c.item;
        // Starts collapsed so that an expansion seen at the end is the work of the double click.
        d.view->collapse(i);
        d.view->scrollTo(i);
        opened.clear();
        const QRect rect = d.view->visualRect(i);
        // The branch indicator left of the item opens nothing.
        QTest::mouseDClick(d.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() - 10, rect.center().y()));
        EXPECT_TRUE(opened.isEmpty()) << c.item;
        // The clicks on the branch indicator may have expanded the item, so it is collapsed once
        // more before the real one.
        d.view->collapse(i);
        QTest::mouseDClick(d.view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QStringList asked;
        for (const QList<QVariant>& call : opened)
            asked << QStringLiteral("%1 %2 %3").arg(call.at(0).toString()).arg(call.at(1).toInt()).arg(call.at(2).toInt());
        EXPECT_EQ(asked, c.windows) << c.item;
        // Containers open (expand) instead.
        if (c.windows.isEmpty())
            EXPECT_TRUE(d.view->isExpanded(i)) << c.item;
    }
    // The SFC POU's window came first, so the action's window was asked for.
    EXPECT_TRUE(d.win->HasWorkWin(QStringLiteral("SEQ")));
    // No debugging was going on, so none of these double clicks asked for an execution position.
    EXPECT_TRUE(exePos.isEmpty());

    // Without windows (no factory) an action asks for its SFC POU only.
    SetWorkWinFactory({});
    // SEQ's window from the cases above must go as well: if it still existed, the action's window
    // would be asked for in addition.
    d.win->CloseAllWorkWins();
    opened.clear();
    // Calls the handler directly with the item's text, type, data and index. Since no window for
    // SEQ comes up, the request for the action does not follow.
    d.dock->doDoubleClickItem(QStringLiteral("Act1(ACTION)"), NT::SfcAction, 0, d.at(QStringLiteral("SEQ/Act1")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("SEQ"));
}

TEST(TreeDock, DoubleClickWhileDebuggingShowsWhereTheTaskStopped)
{
    Dock d;
    QSignalSpy exePos(d.dock, &CProMgrDockWin::sendShowCurExePos);
    auto* bp = new CBreakPoint;
    // Written in small letters on purpose of the comparison: the item is called MAIN, and the
    // names must match without regard to case.
    bp->SetPouName(QStringLiteral("main"));
    d.b.station()->SetCurrentExeBP(bp);
    // Debug mode, the online flag and a current breakpoint are set together; the test varies the
    // item and the windows while these stay the same.
    d.b.station()->SetIsDebugMode(true);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    struct Case {
        const char* item;
        bool windows;
        int shown;
    };
    // The position is asked for when the opened block is the one that stopped and its window
    // exists. FB1 gets a window but is not that block. The case without windows has to be last,
    // because the factory is not put back.
    for (const Case c : {Case{"MAIN", true, 1}, Case{"FB1", true, 0}, Case{"T1/MAIN", true, 1}, Case{"MAIN", false, 0}}) {
        if (!c.windows) {
            SetWorkWinFactory({});
            d.win->CloseAllWorkWins();
        }
        exePos.clear();
        const QModelIndex i = d.at(QString::fromUtf8(c.item));
        // Takes the arguments from the item's own roles, so the entry below T1 is opened with its
        // own type and not that of the block.
        d.dock->doDoubleClickItem(i.data(Qt::EditRole).toString(), i.data(vp::tree::NodeTypeRole).toInt(),
                                  i.data(vp::tree::DataRole), i);
        EXPECT_EQ(exePos.size(), c.shown) << c.item << c.windows;
    }
}

TEST(TreeDock, OpenPouTitlesTheWindowOfflineAndOnline)
{
    Dock d;
    FakeOnline online;
    d.b.station()->SetBaseOnlineContainer(&online);
    CPOU* fb1 = d.b.pouNamed(QStringLiteral("FB1"));
    // Set before the first case, so the offline title shows that the name is left out then and is
    // not simply missing.
    fb1->SetFBInstanceName(QStringLiteral("INST1"));
    struct Case {
        const char* pou;
        int state;
        const char* title;
    };
    // A title is name, instance, kind and an ending for the language. The instance appears for a
    // function block while the state is 2 or 4: "FB1(FB).cfc" becomes "FB1(INST1)(FB).cfc". MAIN
    // keeps its title at 4, being a program.
    for (const Case c : {Case{"MAIN", 0, "MAIN(PRG).st"}, Case{"FB1", 0, "FB1(FB).cfc"}, Case{"FB1", 4, "FB1(INST1)(FB).cfc"},
                         Case{"FB1", 2, "FB1(INST1)(FB).cfc"}, Case{"MAIN", 4, "MAIN(PRG).st"}, Case{"FB2", 0, "FB2(FB).ld"},
                         Case{"SEQ", 0, "SEQ(PRG).sfc"}}) {
        online.state = c.state;
        CPOU* pou = d.b.pouNamed(QLatin1String(c.pou));
        ASSERT_TRUE(d.dock->OpenPou(pou)) << c.pou;
        // The window is found by the block's name and type, not by its title, so FB1 is found
        // again although its title changes between the cases.
        CWorkWin* w = d.win->FindWorkWin(QLatin1String(c.pou), 20);
        ASSERT_NE(w, nullptr) << c.pou;
        EXPECT_EQ(w->windowTitle(), QLatin1String(c.title)) << c.pou << c.state;
        EXPECT_EQ(d.win->GetCurWorkWin(), w) << c.pou;
        // Opening a window uses the instance name and leaves it with the block.
        EXPECT_EQ(fb1->GetFBInstanceName(), QStringLiteral("INST1"));
    }
    // The main window's request reaches the dock.
    online.state = 0;
    d.win->OnOpenPOUView(d.b.pouNamed(QStringLiteral("MAIN")));
    EXPECT_EQ(d.win->GetCurWorkWin()->windowTitle(), QStringLiteral("MAIN(PRG).st"));

    EXPECT_FALSE(d.dock->OpenPou(nullptr));
    SetWorkWinFactory({});
    // F1 has no window yet and none can be made without a factory, so the call reports failure, as
    // it does for a null block.
    EXPECT_FALSE(d.dock->OpenPou(d.b.pouNamed(QStringLiteral("F1"))));
}

TEST(TreeDock, AfterOnlineLibraryWindowsCloseAndInstancesLeaveTheTitles)
{
    Dock d;
    FakeLibs libs;
    // The blocks live in this test and the fake library just points to them. They go before the
    // Dock does, whose destructor takes the library container off the station.
    CPOU userFb, sysFb, sysFun;
    userFb.SetPOUType(vp::PouType::FunctionBlock);
    sysFb.SetPOUType(vp::PouType::FunctionBlock);
    sysFun.SetPOUType(vp::PouType::Function);
    libs.pous.insert(QStringLiteral("USERFB"), {QStringLiteral("User.vlk"), &userFb});
    libs.pous.insert(QStringLiteral("SYSFB"), {QStringLiteral("Sys.vlk"), &sysFb});
    libs.pous.insert(QStringLiteral("SYSFUN"), {QStringLiteral("Sys.vlk"), &sysFun});
    d.b.station()->SetBaseLibContainer(&libs);
    // Naming Sys.vlk among the default libraries is what sets its blocks apart from those of
    // User.vlk.
    CAppGlobalFunc::GetTrgCfgInfo()->m_defaultLibraries = QStringList{QStringLiteral("Sys.vlk")};

    struct Case {
        const char* window;
        int type;
        int language;
        const char* title;
        const char* after;  // null: closed
    };
    // What counts is the block named in the title, not the window's own name. A block of a user
    // library closes, and so does an instance of a library function block, even from a default
    // library. A function of a default library stays and loses the instance: "SYSFUN(I2)(FUN).st"
    // becomes "SYSFUN(FUN).st". Windows of another type keep their title, brackets included.
    const Case cases[] = {
        {"FB1", 20, 1, "FB1(INST1)(FB).cfc", "FB1(FB).cfc"},     // CFC window, project FB
        {"FB2", 20, 0, "USERFB(FB).ld", nullptr},                 // LD window, user library POU
        {"SEQ", 20, 3, "SYSFB(I1)(FB).sfc", nullptr},             // SFC window, library FB instance
        {"MAIN", 20, 2, "SYSFUN(I2)(FUN).st", "SYSFUN(FUN).st"},  // ST window, system library function
        {"Grp1", 5, 2, "USERFB(x)(y)", "USERFB(x)(y)"},           // not a POU window
    };
    for (const Case& c : cases) {
        d.win->doNewWorkWin(QLatin1String(c.window), c.type, c.language);
        // Looked up by the registered name, which stays the same when the title is replaced below.
        CWorkWin* w = d.win->FindRegisteredWorkWin(QLatin1String(c.window));
        ASSERT_NE(w, nullptr) << c.window;
        w->setWindowTitle(QLatin1String(c.title));
    }
    d.dock->CloseOnlineLibPouWindows();
    // Lets pending closes and deletions run before the windows are looked up again.
    QApplication::processEvents();
    for (const Case& c : cases) {
        CWorkWin* w = d.win->FindRegisteredWorkWin(QLatin1String(c.window));
        if (!c.after) {
            EXPECT_EQ(w, nullptr) << c.window;
            continue;
        }
        ASSERT_NE(w, nullptr) << c.window;
        EXPECT_EQ(w->windowTitle(), QLatin1String(c.after)) << c.window;
    }
    // The entry in the window menu has to follow the shortened title; otherwise it would go on
    // naming the instance.
    QAction* entry = d.win->GetWinMenuEntryMap().value(QStringLiteral("FB1"), nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(WinMenuEntryTitle(entry->text()), QStringLiteral("FB1(FB).cfc"));
}

TEST(TreeDock, EditMenuFollowsTheCurrentItem)
{
    Dock d;
    Sink sink;
    QMap<int, QAction*> actions;
    // The sink is the parent of the actions and deletes them at the end of the test.
    for (const int id : {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900}) {
        actions.insert(id, new QAction(QString::number(id), &sink));
    }
    // Makes the item current, lets the dock judge all nine actions and returns the result as text.
    // All are enabled first, so a 0 means that the dock switched the action off. FB1 gives "101
    // 000100": copy and delete on, paste off, and of the other six just find is on.
    auto states = [&](const char* item) {
        d.view->setCurrentIndex(d.at(QString::fromUtf8(item)));
        for (QAction* a : qAsConst(actions))
            a->setEnabled(true);
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            d.dock->UpdateEditActionState(it.key(), it.value());
        // copy paste delete, then the others (undo redo cut find replace input)
        QString s;
        for (const int id : {20400, 20500, 20600, 20100, 20200, 20300, 20700, 20800, 20900})
            s += actions.value(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s.left(3) + QLatin1Char(' ') + s.mid(3);
    };
    struct Case {
        const char* item;
        const char* clipboard;
        const char* handled;    // copy paste delete, with every command handled
        const char* unhandled;  // ... with the dock's own handlers (every command)
    };
    // Pasting depends on the record: a program record is taken by 程序块 and PrgDir but not by 功能块.
    // Library types can be copied and not deleted. Roots have no deletion, while folders, tasks
    // and the groups of the project do.
    const Case cases[] = {
        {"Demo", nullptr, "000", "000"},
        {"全局变量", nullptr, "000", "000"},
        {"硬件配置", nullptr, "000", "000"},
        {"任务配置", nullptr, "000", "000"},
        {"数据类型", nullptr, "000", "000"},
        {"数据类型", vp::MimeFormat::DataTypeCopy, "010", "010"},
        {"Point", nullptr, "101", "101"},
        {"LibT[LIB]", nullptr, "100", "100"},
        {"Grp1", nullptr, "001", "001"},
        {"taskdiaggroup", nullptr, "000", "000"},
        {"Shared.vlk", nullptr, "000", "000"},
        {"T1", nullptr, "001", "001"},
        {"T1/MAIN", nullptr, "001", "001"},
        {"程序块", vp::MimeFormat::PouCopy, "010", "010"},
        {"功能块", vp::MimeFormat::PouCopy, "000", "000"},
        {"PrgDir", vp::MimeFormat::PouCopy, "011", "011"},
        {"Motors", nullptr, "001", "001"},
        {"FB1", nullptr, "101", "101"},
        {"SEQ", vp::MimeFormat::ActionCopy, "111", "111"},
        {"SEQ/Act1", nullptr, "101", "101"},
        {"T1/Act1", nullptr, "000", "000"},
        {"CPU1", nullptr, "001", "001"},
        {"ETH1", nullptr, "000", "000"},
    };
    // The dock's own handlers come first, because handleEveryCommand takes them off and nothing in
    // the test connects them again.
    for (const bool handled : {false, true}) {
        if (handled)
            d.handleEveryCommand(&sink);
        for (const Case& c : cases) {
            if (c.clipboard)
                setClipboard(c.clipboard, recordFor(c.clipboard));
            else
                clearClipboard();
            const QString expected = QLatin1String(handled ? c.handled : c.unhandled) + QStringLiteral(" 000100");
            EXPECT_EQ(states(c.item), expected) << c.item << " handled " << handled;
        }
    }
    // Online busy: copy, paste and delete off whatever the item.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    EXPECT_EQ(states("FB1"), QStringLiteral("000 000100"));
    // The focus checks below are not meant to run in the busy state, so it ends here.
    CAppGlobalFunc::SetOnLineIdleFlag(1);

    // The main window's refresh asks only while the tree has the focus and a
    // current item.
    QApplication::setActiveWindow(d.win.get());
    d.view->setFocus();
    // The change of focus is delivered through the event loop; without this the view might not
    // have the focus yet when the dock is asked.
    QApplication::processEvents();
    d.view->setCurrentIndex(d.at(QStringLiteral("FB1")));
    EXPECT_TRUE(d.dock->HasCurrentItem());
    // FB1 remains the current item, so the false that follows is owed to the lost focus alone.
    d.view->clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(d.dock->HasCurrentItem());
}

#include "tst_TreeViewDock.moc"
