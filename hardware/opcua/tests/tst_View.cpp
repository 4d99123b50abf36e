// The symbol table view: its columns, rows and numbers, the access-right
// editor, deleting rows, the mouse, the context menu, and a screenshot.
#include "OpcuaTestSupport.h"

#include <opcua/COpcuaView.h>
#include <testsupport/Screenshot.h>

#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace vp::test;

namespace {

// Drives a COpcuaView over a live server object and checks what the user sees against what the
// server holds. Rows go into the server through add before a view is built on it; the tests then
// read the view's model or act through the delegate, the menu, the mouse and the keys. SetUp
// leaves a station whose hardware compile succeeds. compiled depends on that to clear both compile
// marks, so that compileAsked can tell whether an edit set them again. The editor helpers search
// the viewport for a combo box, so a closed editor must be deleted before the next search.
struct View : OpcuaStation {
    void SetUp() override
    {
        OpcuaStation::SetUp();
        // Compiled: the controller's two ports as the catalog describes the
        // dual-Ethernet model, the converter and a server certificate.
        cpu->setModuleName(QStringLiteral("NX791C"));
        ASSERT_TRUE(addConverter());
        makeCertificate(certFolder(), QStringLiteral("server.der"), QStringLiteral("ServerCert"));
        s = server(eth1);
        ASSERT_TRUE(s);
    }
    // Puts a record straight into the server, without a project variable behind it. The server
    // files it under upper-case names, so Motor and Speed are later found as MOTOR and SPEED.
    OpcuaSymbolRow* add(const QString& group, const QString& name, quint32 area = 3, const QString& comment = {})
    {
        auto* r = new OpcuaSymbolRow;
        r->groupName = group;
        r->varName = name;
        r->typeName = QStringLiteral("INT");
        r->typeId = vp::TypeId::Int;
        r->comment = comment;
        r->area = area;
        // Area 5 is read-only, so such a row starts with writable 0 and its access editor offers a
        // single choice; the default area 3 gives 1.
        r->writable = area == 5 ? 0 : 1;
        EXPECT_TRUE(s->addSymbolRow(r));
        return r;
    }
    QString cell(const COpcuaView& v, int row, int column)
    {
        return v.treeModel()->index(row, column).data().toString();
    }
    // Sets the baseline for compileAsked: the compile has to clear the server's own mark, and the
    // project flag is set to 1 here. Without this step the marks left by an earlier edit could
    // pass for the effect of a later one.
    void compiled()
    {
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(s->NeedCompile());
        CAppGlobalFunc::SetCompileProjectFlag(1);
    }
    bool compileAsked() const { return CAppGlobalFunc::GetCompileProjectFlag() == 0 && s->NeedCompile(); }
    // Opens the access editor of a row, chooses the item, ends the edit.
    bool choose(COpcuaView& v, int row, const QString& text)
    {
        const QModelIndex index = v.treeModel()->index(row, COpcuaView::AccessColumn);
        v.setCurrentIndex(index);
        v.edit(index);
        auto* box = v.viewport()->findChild<QComboBox*>();
        if (!box)
            return false;
        const int at = box->findText(text);
        if (at < 0)
            return false;
        // Chosen from the opened list with the keys: the list's Return picks
        // the row, as a click would, even the one already shown.
        box->showPopup();
        QAbstractItemView* list = box->view();
        if (!list->isVisible())
            return false;
        // One arrow key per turn, towards the wanted row: from row 0 to row 1 it takes one Down.
        // The bound of box->count() turns ends the loop if the keys do not move the list, and the
        // check after it reports that.
        for (int step = 0; step < box->count() && list->currentIndex().row() != at; ++step)
            QTest::keyClick(list, list->currentIndex().row() < at ? Qt::Key_Down : Qt::Key_Up);
        if (list->currentIndex().row() != at)
            return false;
        QTest::keyClick(list, Qt::Key_Return);
        // A closed editor goes through deleteLater, and no event loop is running here to carry
        // that out. Sending the deferred deletes now keeps the next findChild from returning this
        // old box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    // Reads the choices without making one, since the box is left with Escape. A cell that opens
    // no editor gives an empty list.
    QStringList editorItems(COpcuaView& v, int row)
    {
        const QModelIndex index = v.treeModel()->index(row, COpcuaView::AccessColumn);
        v.edit(index);
        QStringList items;
        if (auto* box = v.viewport()->findChild<QComboBox*>()) {
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QTest::keyClick(box, Qt::Key_Escape);  // the delegate closes the editor
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return items;
    }

    COPCUA_Server* s = nullptr;
};

}  // namespace

TEST_F(View, ColumnsRowsAndScreenshot)
{
    add(QStringLiteral("Motor"), QStringLiteral("Speed"), 3, QStringLiteral("rpm"));
    add(QStringLiteral("Alarm"), QStringLiteral("Tick"), 5);
    for (int i = 0; i < 8; ++i)
        add(QStringLiteral("Line"), QStringLiteral("V%1").arg(i));
    s->symbolKeys().append(QStringLiteral("NONE,X"));  // a key without its record has no row
    COpcuaView view(nullptr, s);
    EXPECT_EQ(s->symbolView(), &view);
    const QStringList headers{QStringLiteral("序号"), QStringLiteral("变量名"), QStringLiteral("组名"),
                              QStringLiteral("OPCUA访问权限"), QStringLiteral("类型"), QStringLiteral("注释")};
    ASSERT_EQ(view.treeModel()->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(view.treeModel()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
        EXPECT_EQ(view.treeModel()->headerData(c, Qt::Horizontal, 257).toInt(), c);
    }
    ASSERT_EQ(view.treeModel()->rowCount(), 10);
    EXPECT_EQ(cell(view, 0, 0), QStringLiteral("0001"));
    EXPECT_EQ(cell(view, 0, 1), QStringLiteral("Speed"));
    EXPECT_EQ(cell(view, 0, 2), QStringLiteral("Motor"));
    EXPECT_EQ(cell(view, 0, 3), QStringLiteral("读写"));
    EXPECT_EQ(cell(view, 0, 4), QStringLiteral("INT"));
    EXPECT_EQ(cell(view, 0, 5), QStringLiteral("rpm"));
    EXPECT_EQ(cell(view, 1, 3), QStringLiteral("只读"));
    EXPECT_EQ(cell(view, 9, 0), QStringLiteral("0010"));
    // The number is the row index plus one, padded to at least four digits: 9998 gives 9999, and
    // 9999 gives 10000 with nothing cut off.
    EXPECT_EQ(COpcuaView::numberText(9998), QStringLiteral("9999"));
    EXPECT_EQ(COpcuaView::numberText(9999), QStringLiteral("10000"));
    // These cells carry the variable name under Qt::UserRole whatever they display, so a group,
    // type or comment cell leads to the variable too.
    for (int c : {1, 2, 4, 5})
        EXPECT_EQ(view.treeModel()->index(0, c).data(Qt::UserRole).toString(), QStringLiteral("Speed")) << c;
    EXPECT_EQ(view.treeModel()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(234, 234, 234));
    EXPECT_FALSE(view.treeModel()->index(0, 3).data(Qt::BackgroundRole).isValid());  // none before setEdited
    EXPECT_EQ(view.rowMap().value(QStringLiteral("ALARM,TICK")), 1);

    view.setEdited(true);
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(view.treeModel()->index(5, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    view.setEdited(false);
    EXPECT_EQ(view.treeModel()->index(5, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(234, 234, 234));
    // A server switched off wins over setEdited(true): the view stays disabled. setEdited is
    // called once more after switching it back on, so the screenshot shows the editable state.
    s->setServerActive(false);
    view.setEdited(true);
    EXPECT_FALSE(view.isEnabled());
    s->setServerActive(true);
    view.setEdited(true);

    // The delegate: 21 pixels high at scale 1.
    QStyleOptionViewItem option;
    EXPECT_EQ(view.itemDelegate()->sizeHint(option, view.treeModel()->index(0, 1)).height(), 21);
    view.resize(760, 320);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(&view, QStringLiteral("opcua_COpcuaView")).isEmpty());
}

TEST_F(View, AccessRightEditor)
{
    add(QStringLiteral("Motor"), QStringLiteral("Speed"));
    add(QStringLiteral("Alarm"), QStringLiteral("Tick"), 5);
    COpcuaView view(nullptr, s);
    view.setEdited(true);
    view.resize(600, 200);
    view.show();
    EXPECT_EQ(editorItems(view, 0), (QStringList{QStringLiteral("读写"), QStringLiteral("只读")}));
    EXPECT_EQ(editorItems(view, 1), QStringList{QStringLiteral("只读")});
    EXPECT_TRUE(view.itemDelegate()->createEditor(nullptr, QStyleOptionViewItem(), view.treeModel()->index(0, 1)) ==
                nullptr);  // only the access column has an editor

    OpcuaSymbolRow* speed = s->symbolRows()[QStringLiteral("MOTOR")][QStringLiteral("SPEED")];
    compiled();
    ASSERT_TRUE(choose(view, 0, QStringLiteral("只读")));
    EXPECT_EQ(speed->writable, 0);
    EXPECT_EQ(cell(view, 0, 3), QStringLiteral("只读"));
    EXPECT_TRUE(compileAsked());
    compiled();
    ASSERT_TRUE(choose(view, 0, QStringLiteral("只读")));  // the same again: nothing
    EXPECT_FALSE(compileAsked());
    // No compiled() is needed before this choice: the repeated one has just been shown not to ask
    // for a compile.
    ASSERT_TRUE(choose(view, 0, QStringLiteral("读写")));
    EXPECT_EQ(speed->writable, 1);
    EXPECT_TRUE(compileAsked());
}

TEST_F(View, DeletingRows)
{
    for (int i = 1; i <= 8; ++i)
        add(QStringLiteral("G"), QStringLiteral("V%1").arg(i));
    COpcuaView view(nullptr, s);
    // The context menu needs an open project as well as an editable view, so the null menu below
    // comes from the missing setEdited alone.
    CAppGlobalFunc::setProjectOrLibOpenState(true);
    compiled();
    // Single cells in two different columns are selected; the deletion takes their whole rows,
    // here V2 and V5.
    view.selectionModel()->select(view.treeModel()->index(1, 1), QItemSelectionModel::Select);
    view.selectionModel()->select(view.treeModel()->index(4, 2), QItemSelectionModel::Select);
    view.OnDelPin();  // not editable: nothing
    EXPECT_EQ(view.treeModel()->rowCount(), 8);
    EXPECT_EQ(view.createContextMenu(), nullptr);
    view.setEdited(true);
    std::unique_ptr<QMenu> menu(view.createContextMenu());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("删除"));
    EXPECT_TRUE(menu->actions().first()->isEnabled());
    menu->actions().first()->trigger();
    ASSERT_EQ(view.treeModel()->rowCount(), 6);
    QStringList numbers, names;
    for (int r = 0; r < 6; ++r) {
        numbers << cell(view, r, 0);
        names << cell(view, r, 1);
    }
    // The numbers are given out afresh with no gap, and rowMap has to follow: V6 stood at index 5
    // with two deleted rows above it, so it is now at 3.
    EXPECT_EQ(numbers, (QStringList{"0001", "0002", "0003", "0004", "0005", "0006"}));
    EXPECT_EQ(names, (QStringList{"V1", "V3", "V4", "V6", "V7", "V8"}));
    EXPECT_EQ(view.rowMap().value(QStringLiteral("G,V6")), 3);
    EXPECT_FALSE(view.rowMap().contains(QStringLiteral("G,V5")));
    EXPECT_FALSE(s->symbolKeys().contains(QStringLiteral("G,V2")));
    EXPECT_FALSE(s->symbolKeys().contains(QStringLiteral("G,V5")));
    EXPECT_EQ(s->symbolKeys().size(), 6);
    EXPECT_FALSE(s->symbolRows().value(QStringLiteral("G")).contains(QStringLiteral("V5")));
    EXPECT_TRUE(compileAsked());
    // The server's removal of unknown keys changes nothing.
    view.removeRowsByKeys({QStringLiteral("G,NONE")});
    view.removeRowsByKeys({});
    EXPECT_EQ(view.treeModel()->rowCount(), 6);
    // Without a selection the menu's entry is off; without an open project
    // there is no menu.
    view.selectionModel()->clear();
    menu.reset(view.createContextMenu());
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    CAppGlobalFunc::setProjectOrLibOpenState(false);
    EXPECT_EQ(view.createContextMenu(), nullptr);
}

TEST_F(View, MouseAndKeys)
{
    add(QStringLiteral("G"), QStringLiteral("A"), 3, QStringLiteral("c"));
    COpcuaView view(nullptr, s);
    view.setEdited(true);
    view.resize(600, 300);
    view.show();
    QCoreApplication::processEvents();
    // The point is in viewport coordinates, as the mouse events are sent to the viewport. The view
    // is shown and its events processed first, because visualRect depends on the layout.
    auto center = [&](int column) { return view.visualRect(view.treeModel()->index(0, column)).center(); };
    // A double click on the access right opens its editor; on the name or
    // the comment nothing.
    // (The test's double click is the second click only: a click first.)
    auto doubleClick = [&](int column) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, center(column));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, center(column));
    };
    doubleClick(3);
    auto* editor = view.viewport()->findChild<QComboBox*>();
    ASSERT_NE(editor, nullptr);
    // The editor has to be gone before the loop: a leftover box would be found there and look like
    // one opened by the name or comment column.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(view.viewport()->findChild<QComboBox*>(), nullptr);
    for (int column : {1, 5}) {
        doubleClick(column);
        EXPECT_EQ(view.viewport()->findChild<QComboBox*>(), nullptr) << column;
    }
    // A press below the rows makes nothing current.
    view.setCurrentIndex(QModelIndex());
    // One row of 21 pixels in a view 300 high leaves this point, 5 pixels above the bottom edge,
    // on empty ground. The current index was cleared first, so a valid one could come only from
    // the click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, view.viewport()->height() - 5));
    EXPECT_FALSE(view.currentIndex().isValid());
    // The Delete key deletes the selected row.
    view.setCurrentIndex(view.treeModel()->index(0, 1));
    view.selectionModel()->select(view.treeModel()->index(0, 1), QItemSelectionModel::Select);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.treeModel()->rowCount(), 0);
    EXPECT_TRUE(s->symbolKeys().isEmpty());
}

// The view outlives neither its server's pointer to it nor the server.
TEST_F(View, LifetimeWithTheServer)
{
    add(QStringLiteral("G"), QStringLiteral("A"));
    {
        COpcuaView view(nullptr, s);
        EXPECT_EQ(s->symbolView(), &view);
    }
    // The view has to take its pointer back out of the server when it is destroyed, or the server
    // would keep the address of a dead object.
    EXPECT_EQ(s->symbolView(), nullptr);
    auto* view = new COpcuaView(nullptr, s);
    view->setEdited(true);
    delete s;  // the window of a removed node may close later
    s = nullptr;
    // The record came from the server, so the view must answer with null rather than reach for it.
    // The deletion that follows has to get by without a server too and still leave no row.
    EXPECT_EQ(view->rowRecord(0), nullptr);
    view->selectionModel()->select(view->treeModel()->index(0, 1), QItemSelectionModel::Select);
    view->OnDelPin();
    EXPECT_EQ(view->treeModel()->rowCount(), 0);
    delete view;
}
