/*
 * Checks the dock window and its side bar button through their signals, their title bar and a
 * rendered picture. The QSignalSpy objects are created before the clicks, because they record only
 * what is sent afterwards.
 */
#include <common/CBaseDockWin.h>
#include <common/CDockButton.h>
#include <common/CTreeView.h>

#include <testsupport/Screenshot.h>

#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(CDockButton, ClickSendsTheTextTheButtonHasThen)
{
    CDockButton button;   // made without text, as the side bars make them
    QSignalSpy clicks(&button, &CDockButton::sendClick);
    button.click();
    button.setText(QStringLiteral("输出窗口"));
    button.click();
    button.setText(QStringLiteral("查找结果"));
    // A simulated mouse click must send the same signal as click().
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks[0][0].toString(), QString());
    EXPECT_EQ(clicks[1][0].toString(), QStringLiteral("输出窗口"));
    EXPECT_EQ(clicks[2][0].toString(), QStringLiteral("查找结果"));
}

TEST(CBaseDockWin, HideButtonAsksToBeHidden)
{
    QMainWindow window;
    // The window is the dock's parent and deletes it.
    auto* dock = new CBaseDockWin(QStringLiteral("输出窗口"), &window);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.show();
    QSignalSpy hide(dock, &CBaseDockWin::emitTabHide);

    ASSERT_NE(dock->hideButton(), nullptr);
    // The hide button has to sit directly in the title bar widget that the dock installed.
    EXPECT_EQ(dock->titleBarWidget(), dock->hideButton()->parentWidget());
    QTest::mouseClick(dock->hideButton(), Qt::LeftButton);
    ASSERT_EQ(hide.count(), 1);
    EXPECT_TRUE(hide[0][0].toBool());
    // Hiding is the main window's decision, not the dock's.
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("输出窗口"));
}

TEST(CBaseDockWin, TitleBarFollowsTheWindowTitle)
{
    CBaseDockWin dock(QStringLiteral("库管理器"));
    auto* label = dock.titleBarWidget()->findChild<QLabel*>();
    // ASSERT ends the test here on null, as the next line dereferences the label.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("库管理器"));
    // The label must follow from the title change alone; the test does not touch the title bar
    // itself.
    dock.setWindowTitle(QStringLiteral("设备库"));
    EXPECT_EQ(label->text(), QStringLiteral("设备库"));
}

TEST(CBaseDockWin, Screenshot)
{
    // A main window with a bottom dock and the side bar button that stands
    // for a hidden one, as the workbench lays them out.
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("工作区")));
    auto* dock = new CBaseDockWin(QStringLiteral("变量监视"), &window);
    auto* view = new CTreeView(dock);
    auto* model = new CTreeModel(view);
    // Columns come first, because insertRows creates items with the column count the root has at
    // that moment.
    model->insertColumns(0, 2);
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("变量名"));
    model->setHeaderData(1, Qt::Horizontal, QStringLiteral("在线值"));
    // modifyDataValue writes through the view's model, so the model has to be set before the cells
    // are filled.
    view->setModel(model);
    model->insertRows(0, 2);
    view->modifyDataValue(0, 0, QStringLiteral("MAIN.COUNTER"));
    view->modifyDataValue(0, 1, QStringLiteral("42"));
    view->modifyDataValue(1, 0, QStringLiteral("MAIN.RUN"));
    view->modifyDataValue(1, 1, QStringLiteral("TRUE"));
    dock->setWidget(view);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);

    auto* bar = new QToolBar(QStringLiteral("buttombar"), &window);
    window.addToolBar(Qt::BottomToolBarArea, bar);
    // Made without a parent; the tool bar takes it over in addWidget.
    auto* button = new CDockButton;
    bar->addWidget(button);
    button->setText(QStringLiteral("输出窗口"));

    window.resize(640, 400);
    window.show();
    // Only a non-empty return value is checked; the picture is not compared with anything here.
    EXPECT_FALSE(vp::test::saveScreenshot(&window, QStringLiteral("common_CBaseDockWin")).isEmpty());
}
