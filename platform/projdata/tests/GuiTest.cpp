// The model's own widgets and UI helpers, offscreen.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDlgSetString.h>
#include <projdata/CFrameLocker.h>

#include <common/UiHost.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

// Pins the accepted range from both ends: a length of 0 leaves the stored 80 untouched, while a
// value above the top is cut down to 65534.
TEST(DlgSetString, LengthIsAskedAndBounded)
{
    CDlgSetString dialog(80);
    EXPECT_EQ(dialog.GetStringLength(), 80);
    dialog.SetStringLength(0);
    EXPECT_EQ(dialog.GetStringLength(), 80);
    vp::test::ScriptedUiHost ui;
    // The answer has to be queued before exec runs. The lambda plays the user, and the code it
    // returns becomes the result of exec.
    ui.expectDialog(QStringLiteral("CDlgSetString"), [](QDialog* d) {
        auto* box = d->findChild<QSpinBox*>(QStringLiteral("stringLength"));
        EXPECT_NE(box, nullptr);
        box->setValue(32);
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("projdata_CDlgSetString")).isEmpty());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(vp::ui::host().exec(&dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.GetStringLength(), 32);
    dialog.lengthBox()->setValue(100000);
    EXPECT_EQ(dialog.GetStringLength(), 65534);
}

TEST(FileDialog, FilterOfPairsBecomesQtFilter)
{
    vp::test::ScriptedUiHost ui;
    ui.expectFile(QStringLiteral("打开工程"), {QStringLiteral("/tmp/a.vpk")});
    // The filter holds label|pattern pairs closed by a double bar, and one pattern field may carry
    // several masks split by a semicolon. The last argument 0 asks for opening, where 1 asks for
    // saving.
    const QStringList files = CAppGlobalFunc::gFileDialog(nullptr, QStringLiteral("打开工程"), QStringLiteral("/tmp"),
                                                          QString(), QStringLiteral("工程文件|*.vpk|库文件|*.vlk;*.VLK||"),
                                                          0);
    EXPECT_EQ(files, QStringList{QStringLiteral("/tmp/a.vpk")});
}

// Covers both forms of the start path. "/tmp/p/A_1.der" ends in the proposed name, so the request
// must carry "/tmp/p"; a plain "/tmp/p" goes through as it is.
TEST(FileDialog, APathEndingInTheProposedNameStandsForItsFolder)
{
    vp::test::ScriptedUiHost ui;
    // Empty answers are enough, because the test reads the recorded requests and not the returned
    // files.
    ui.expectFile(QStringLiteral("导出证书"), {});
    ui.expectFile(QStringLiteral("另存"), {});
    CAppGlobalFunc::gFileDialog(nullptr, QStringLiteral("导出证书"), QStringLiteral("/tmp/p/A_1.der"),
                                QStringLiteral("A_1.der"), QStringLiteral("Der Files (*.der)|*.der||"), 1);
    CAppGlobalFunc::gFileDialog(nullptr, QStringLiteral("另存"), QStringLiteral("/tmp/p"), QStringLiteral("A_1.der"),
                                QString(), 1);
    // Without this stop the loop below would pass on an empty record list.
    ASSERT_EQ(ui.records().size(), 2);
    for (const auto& r : ui.records()) {
        EXPECT_EQ(r.request.dir, QStringLiteral("/tmp/p"));
        EXPECT_EQ(r.request.proposedName, QStringLiteral("A_1.der"));
        EXPECT_TRUE(r.request.save);
    }
}

TEST(Clipboard, StringListsTravelAndBadRecordsAreRefused)
{
    const QString format = QStringLiteral("WatchView_v4.1");
    CAppGlobalFunc::SendStringListToClipBoard(format, {QStringLiteral("Main.n"), QStringLiteral("Speed")});
    QStringList list;
    ASSERT_TRUE(CAppGlobalFunc::GetStringListFromClipBoard(format, list));
    EXPECT_EQ(list, QStringList({QStringLiteral("Main.n"), QStringLiteral("Speed")}));

    // The clipboard takes ownership of the object in setMimeData, so the test must not delete it.
    auto* mime = new QMimeData;
    mime->setData(format, QByteArray("\x7f\xff\xff\xff", 4));  // a count no record can hold
    QApplication::clipboard()->setMimeData(mime);
    // The list starts filled so that the last check can tell a cleared list from one left alone on
    // refusal.
    list = QStringList{QStringLiteral("kept?")};
    EXPECT_FALSE(CAppGlobalFunc::GetStringListFromClipBoard(format, list));
    EXPECT_TRUE(list.isEmpty());
}

TEST(UiHelpers, TransparentCornerAndElidedTips)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(2, 2, qRgb(255, 0, 0));
    // White, the colour of the corner pixel, turns transparent while red stays opaque. The source
    // format has no alpha channel, so the result needs a format that has one.
    const QImage result = CAppGlobalFunc::ConvertImageToTransparent(image);
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(result.pixel(2, 2)), 255);

    QString tip = QString(200, QLatin1Char('x'));
    for (int i = 0; i < 40; ++i)
        tip += QStringLiteral("\nline");
    // The text is shortened in place. It goes in as 41 lines, the first 200 characters long, and
    // both the line count and the line length are cut.
    CAppGlobalFunc::ElidedToolTipText(tip);
    const QStringList lines = tip.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 31);
    EXPECT_EQ(lines.first().size(), 123);
}

TEST(AppGlobalFuncTest, AdjustRectSizeMovesBetweenSceneAndViewport)
{
    struct Case {
        QRectF rect;
        QPoint scroll;
        bool toViewport;
        QRectF expected;
    };
    const Case cases[] = {
        {QRectF(100, 200, 30, 10), QPoint(40, 150), true, QRectF(60, 50, 30, 10)},
        {QRectF(0, 0, 640, 480), QPoint(40, 150), false, QRectF(40, 150, 640, 480)},
        {QRectF(10.5, 20.25, 5, 5), QPoint(0, 0), true, QRectF(10.5, 20.25, 5, 5)},
        {QRectF(5, 5, 10, 10), QPoint(20, 30), true, QRectF(-15, -25, 10, 10)},
    };
    for (const Case& c : cases) {
        // Towards the viewport the scroll position is subtracted, 100 - 40 = 60 and 200 - 150 =
        // 50; the other way it is added. The size stays, and a result may be negative, as 5 - 20 =
        // -15.
        const QRectF moved = CAppGlobalFunc::AdjustRectSize(c.rect, c.scroll, c.toViewport);
        EXPECT_EQ(moved, c.expected);
        // The two directions undo each other.
        EXPECT_EQ(CAppGlobalFunc::AdjustRectSize(moved, c.scroll, !c.toViewport), c.rect);
    }
}

TEST(FrameLocker, NullWindowSetsTheBusyFlagAndNests)
{
    // The flag is global, so one left set by earlier code would make the checks below meaningless.
    ASSERT_FALSE(CAppGlobalFunc::IsUiBusy());
    {
        CFrameLocker outer(nullptr);
        EXPECT_EQ(outer.mainWin(), nullptr);
        EXPECT_TRUE(CAppGlobalFunc::IsUiBusy());
        {
            CFrameLocker inner(nullptr);
            EXPECT_TRUE(CAppGlobalFunc::IsUiBusy());
        }
        EXPECT_TRUE(CAppGlobalFunc::IsUiBusy());  // the outer one still holds it
    }
    EXPECT_FALSE(CAppGlobalFunc::IsUiBusy());
    // The flag also works without a locker. It is set back to false at the end because it outlives
    // this test.
    CAppGlobalFunc::SetUiBusy(true);
    EXPECT_TRUE(CAppGlobalFunc::IsUiBusy());
    CAppGlobalFunc::SetUiBusy(false);
    EXPECT_FALSE(CAppGlobalFunc::IsUiBusy());
}
