// The ST editor window offscreen: what it shows, its gutter, its read-only
// states, its edit commands and hostile texts.
#include "TextEditTestSupport.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTTextEdit.h>
#include <projdata/CBaseDB.h>

#include "CSTLexer.h"

#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// The point of a line (from 1) in the breakpoint margin.
QPoint marginPoint(CSTTextEdit* edit, int line)
{
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
    const int y = int(edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start));
    const int height = int(edit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line - 1));
    const int x = edit->marginWidth(CSTTextEdit::LineNumberMargin) + edit->marginWidth(CSTTextEdit::BreakpointMargin) / 2;
    return QPoint(x, y + height / 2);
}

int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

bool hasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

const char* const kSample = "(* 计数到上限后复位 *)\n"
                            "IF x > 10 THEN\n"
                            "    x := 0; // reset\n"
                            "ELSE\n"
                            "    x := x + 1;\n"
                            "END_IF\n"
                            "s := 'text';\n"
                            "%QX0.1 := TRUE;\n"
                            "y := ;\n";

}  // namespace

TEST_F(TextEditTest, EditorShowsColoursNumbersMarksAndTheArrow)
{
    main->setSTCode(QString::fromUtf8(kSample));
    EXPECT_FALSE(main->CheckPOUErrors());  // line 9
    ASSERT_TRUE(main->AddBP(3));
    CSTEditorWin win(main);
    win.resize(900, 520);
    win.show();
    win.GoToCurrentExePos(5);
    QApplication::processEvents();
    CSTTextEdit* edit = win.getSTWin();
    EXPECT_EQ(edit->text(), main->getSTCode());
    EXPECT_EQ(edit->breakpointMarks(), (QList<QPair<int, bool>>{{3, true}}));
    EXPECT_EQ(edit->errorLines(), QList<int>{9});
    EXPECT_EQ(edit->executionLine(), 5);
    const QString shot = vp::test::saveScreenshot(&win, QStringLiteral("iectextedit_CSTEditorWin"));
    ASSERT_FALSE(shot.isEmpty());
    const QImage image(shot);
    EXPECT_GT(distinctColours(image), 20);
    // Keywords blue, the breakpoint red, the arrow yellow.
    EXPECT_TRUE(hasColour(image, QColor(0, 0, 255)));
    EXPECT_TRUE(hasColour(image, QColor(200, 0, 0)));
    EXPECT_TRUE(hasColour(image, QColor(255, 220, 0)));
    // The colours come from the tokenizer: a comment, a keyword, a string.
    const QVector<quint8> styles = CSTLexer::styleOf(edit->text());
    const QString text = edit->text();
    EXPECT_EQ(styles.at(text.indexOf(QStringLiteral("计数"))), 1);
    EXPECT_EQ(styles.at(text.indexOf(QStringLiteral("THEN"))), 2);
    EXPECT_EQ(styles.at(text.indexOf(QStringLiteral("'text'"))), 5);
    EXPECT_EQ(styles.at(text.indexOf(QStringLiteral("%QX0.1"))), 6);
    EXPECT_EQ(styles.at(text.indexOf(QStringLiteral("reset"))), 1);
    win.clearBPExeArrow();
    EXPECT_EQ(edit->executionLine(), 0);
}

// An open editor follows the checks run while it is open: the error lines
// of each check are marked, those of an earlier one go; a picked message
// marks and shows its line.
TEST_F(TextEditTest, AnOpenEditorMarksTheLinesOfEachCheck)
{
    main->setSTCode(QStringLiteral("x := 1;\n"));
    EXPECT_TRUE(main->CheckPOUErrors());
    CSTEditorWin win(main);
    win.resize(700, 400);
    win.show();
    QApplication::processEvents();
    CSTTextEdit* edit = win.getSTWin();
    EXPECT_TRUE(edit->errorLines().isEmpty());

    main->setSTCode(QString::fromUtf8(kSample) + QStringLiteral("z := ;\n"));
    win.load();
    EXPECT_TRUE(edit->errorLines().isEmpty()) << "not checked yet";
    EXPECT_FALSE(main->CheckPOUErrors());
    EXPECT_EQ(edit->errorLines(), (QList<int>{9, 10}));
    vp::test::saveScreenshot(&win, QStringLiteral("iectextedit_error_lines"));

    ASSERT_FALSE(main->GetErrorList().isEmpty());
    edit->setCursorPosition(0, 0);
    main->LocateVarError(main->GetErrorList().last());
    int line = 0, column = 0;
    edit->getCursorPosition(&line, &column);
    EXPECT_EQ(line + 1, 10);

    main->setSTCode(QStringLiteral("x := 1;\n") + QString::fromUtf8(kSample).section(QLatin1Char('\n'), 1, 7) +
                    QStringLiteral("\n"));
    EXPECT_TRUE(main->CheckPOUErrors());
    EXPECT_TRUE(edit->errorLines().isEmpty());
}

TEST_F(TextEditTest, AClickInTheGutterTogglesABreakpoint)
{
    main->setSTCode(QString::fromUtf8(kSample));
    CSTEditorWin win(main);
    win.resize(700, 400);
    win.show();
    QApplication::processEvents();
    CSTTextEdit* edit = win.getSTWin();
    // Where the code cannot halt, nothing is set and a message says why.
    const struct {
        bool debug;
        int line;
        const char* why;
    } refused[] = {
        {false, 2, "调试模式"},  // no breakpoint checks without the debug mode
        {true, 1, "没有语句"},   // a comment only
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        station()->SetIsDebugMode(r.debug);
        vp::test::ScriptedUiHost ui;
        ui.expectMessage(QString::fromUtf8(r.why), vp::ui::Ok);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, marginPoint(edit, r.line));
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_TRUE(main->BreakpointLines().isEmpty());
        EXPECT_TRUE(edit->breakpointMarks().isEmpty());
    }
    station()->SetIsDebugMode(true);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, marginPoint(edit, 2));
    EXPECT_EQ(main->BreakpointLines(), (QList<QPair<int, bool>>{{2, true}}));
    EXPECT_EQ(edit->breakpointMarks(), (QList<QPair<int, bool>>{{2, true}}));
    EXPECT_EQ(win.doEditorDisableBP(2), 1);
    EXPECT_EQ(edit->breakpointMarks(), (QList<QPair<int, bool>>{{2, false}}));
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, marginPoint(edit, 2));
    EXPECT_TRUE(main->BreakpointLines().isEmpty());
    EXPECT_TRUE(edit->breakpointMarks().isEmpty());
    // F9 toggles the line of the cursor.
    edit->setFocus();
    edit->setCursorPosition(4, 2);
    QTest::keyClick(edit, Qt::Key_F9);
    EXPECT_EQ(main->BreakpointLines(), (QList<QPair<int, bool>>{{5, true}}));
    QTest::keyClick(edit, Qt::Key_F9);
    EXPECT_TRUE(main->BreakpointLines().isEmpty());
    station()->SetIsDebugMode(false);
}

TEST_F(TextEditTest, ReadOnlyWhileOnlineOrProtected)
{
    main->setSTCode(QStringLiteral("x := 1;"));
    goOnline();
    {
        CSTEditorWin win(main);
        EXPECT_TRUE(win.IsTextReadOnly());
        online->GoOffline();
        EXPECT_FALSE(win.IsTextReadOnly());
        win.setEdited(false);
        EXPECT_TRUE(win.IsTextReadOnly());
        win.setEdited(true);
        EXPECT_FALSE(win.IsTextReadOnly());
    }
    // Protected by a password that was not entered this session.
    const uchar digest[16] = {1, 2, 3};
    main->SetPOURWEncrypt128(digest);
    main->SetPasswordEntered(false);
    CSTEditorWin win(main);
    EXPECT_TRUE(win.IsTextReadOnly());
    QTest::keyClicks(win.getSTWin(), QStringLiteral("y"));  // refused by the widget
    EXPECT_EQ(main->getSTCode(), QStringLiteral("x := 1;"));
    main->SetPasswordEntered(true);
    win.refreshMenuState();
    EXPECT_FALSE(win.IsTextReadOnly());
}

TEST_F(TextEditTest, CommentUndoAndRedo)
{
    main->setSTCode(QStringLiteral("x := 1;\ny := 2;\nx := 3;"));
    CSTEditorWin win(main);
    CSTTextEdit* edit = win.getSTWin();
    edit->setSelection(0, 2, 1, 3);
    win.doComment();
    EXPECT_EQ(main->getSTCode(), QStringLiteral("//x := 1;\n//y := 2;\nx := 3;"));
    edit->setSelection(0, 0, 2, 0);
    win.doUncomment();
    EXPECT_EQ(main->getSTCode(), QStringLiteral("x := 1;\ny := 2;\nx := 3;"));
    win.undo();
    EXPECT_EQ(main->getSTCode(), QStringLiteral("//x := 1;\n//y := 2;\nx := 3;"));
    win.redo();
    EXPECT_EQ(main->getSTCode(), QStringLiteral("x := 1;\ny := 2;\nx := 3;"));
    // The POU's text follows every edit.
    edit->setCursorPosition(2, 0);
    edit->insert(QStringLiteral("z := 0;\n"));
    EXPECT_EQ(main->getSTLineCode(3), QStringLiteral("z := 0;"));
    EXPECT_TRUE(main->IsPOUChanged());
}

// The editor's context menu speaks the workbench's language; a read-only
// text offers only what does not change it.
TEST_F(TextEditTest, TheContextMenuHasTheEditMenusTexts)
{
    CSTTextEdit edit;
    edit.setText(QStringLiteral("x := 1;"));
    const auto texts = [&edit] {
        std::unique_ptr<QMenu> menu(edit.contextMenu());
        QStringList items;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                items << action->text();
        return items;
    };
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("撤销(&U)"), QStringLiteral("恢复(&R)"), QStringLiteral("剪切(&T)"),
                                    QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&P)"), QStringLiteral("删除(&D)"),
                                    QStringLiteral("全选(&A)")}));
    edit.setReadOnly(true);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("复制(&C)"), QStringLiteral("全选(&A)")}));
}

TEST_F(TextEditTest, HostileTextsNeitherCrashNorHang)
{
    QString longLine;
    for (int i = 0; longLine.size() < (1 << 20); ++i)
        longLine += QStringLiteral("x := x + %1; ").arg(i % 10);
    const QString texts[] = {
        QStringLiteral("x := 1;") + QChar(0) + QChar(0) + QStringLiteral("y := 2;"),
        QStringLiteral("x := 1; (* ") + QChar(0xD800) + QStringLiteral(" *) y := ") + QString::fromUtf8("\xF0\x9F\x98\x80") +
            QStringLiteral(";\n\xFF\xFE;"),
        QStringLiteral("x := 1;\n(* never closed\ny := 2;\n"),
        QStringLiteral("'unclosed string\nx := 1;"),
    };
    CSTEditorWin win(main);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        main->setSTCode(text);
        win.load();
        win.getSTWin()->colouriseAll();
        // Each is refused; a NUL does not hide the statement after it.
        EXPECT_FALSE(main->CheckPOUErrors());
        win.markErrors();
    }
    // A line of 1 MB is shown and coloured.
    main->setSTCode(longLine);
    win.load();
    win.getSTWin()->colouriseAll();
    EXPECT_EQ(win.getSTWin()->text(), longLine);
    vp::test::saveScreenshot(&win, QStringLiteral("iectextedit_CSTEditorWin_hostile"));
}

// Online, the editor shows the values of the variables of each line shown
// at the line's end: showing them registers the variables for monitoring
// (the controller is asked to define its list), and every read of the
// monitored values redraws them. A line without variables shows nothing;
// switched off, no value is shown.
TEST_F(TextEditTest, OnlineValuesAtTheEndsOfTheLines)
{
    // Every variable is a 2-byte INT at its own descriptor.
    COnlineContainer::SetAddressBuilder([](CBaseDB* var, vp::online::VarAddress& out, QString&) {
        out.descriptor = var->GetName().toUpper().toLatin1();
        out.size = 2;
        return true;
    });
    main->setSTCode(QStringLiteral("x := x + 1;\n(* only a comment *)\ny := x * 2;\n"));
    goOnline();
    CSTEditorWin win(main);
    win.resize(700, 300);
    win.show();
    QApplication::processEvents();
    // The values the controller reports for the read list, in its order.
    auto serve = [this](const QList<qint16>& values) {
        vp::ByteWriter w;
        w.u16le(0x1111);
        w.u16le(0);  // access unchanged
        w.u32le(0);  // controller time
        w.u16le(0);  // no states
        for (qint16 v : values) {
            w.u8(1);
            w.u16le(quint16(v));
        }
        link->reply(vp::online::Service::ReadVarList, vp::test::FakeLink::ok(w.take()));
    };
    win.showRTValueField(true);
    EXPECT_TRUE(link->services().contains(vp::online::Service::DefineVarList));
    const QByteArray list = link->lastArgs(vp::online::Service::DefineVarList);
    EXPECT_TRUE(list.contains("X") && list.contains("Y")) << list.toStdString();
    ASSERT_EQ(online->ReadListSize(), 2);

    serve({5, 10});
    ASSERT_TRUE(online->RefreshOnlineValues());
    CSTTextEdit* edit = win.getSTWin();
    EXPECT_EQ(edit->lineValues(), (QMap<int, QString>{{1, QStringLiteral("x=5")},
                                                       {3, QStringLiteral("y=10  x=5")}}));
    QApplication::processEvents();
    const QString shot = vp::test::saveScreenshot(&win, QStringLiteral("iectextedit_CSTEditorWin_online_values"));
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_GT(distinctColours(QImage(shot)), 10);

    // The next cycle's values replace them; the same variables shown need
    // no new list on the controller.
    const int definitions = link->services().count(vp::online::Service::DefineVarList);
    serve({6, 12});
    ASSERT_TRUE(online->RefreshOnlineValues());
    EXPECT_EQ(edit->lineValues().value(3), QStringLiteral("y=12  x=6"));
    EXPECT_EQ(link->services().count(vp::online::Service::DefineVarList), definitions);

    win.showRTValueField(false);
    EXPECT_TRUE(edit->lineValues().isEmpty());
    COnlineContainer::SetAddressBuilder({});
}

// The squiggle lies under the error line alone, a line with Chinese text
// (three bytes a character) as any other, and goes with a clean check of
// the text the user corrected, also when the text ends in Chinese.
TEST_F(TextEditTest, TheSquiggleCoversTheErrorLineOnly)
{
    struct Case {
        const char* text;
        int line;          // the error line
        int column;        // where the user types the missing 0
        const char* fixed; // that line corrected
    };
    const Case cases[] = {
        {"x := 1;\ny := ; (* 计数计数 *)\nx := 2;\nx := 3;\n", 2, 5, "y := 0; (* 计数计数 *)"},
        {"y := ;\nx := 2;\n(* 计数计数 *)", 1, 5, "y := 0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        main->setSTCode(QString::fromUtf8(c.text));
        CSTEditorWin win(main);
        win.show();
        QApplication::processEvents();
        CSTTextEdit* edit = win.getSTWin();
        auto squiggled = [edit] {
            QList<int> lines;
            const long end = edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            for (long pos = 0; pos < end; ++pos)
                if (edit->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, CSTTextEdit::kErrorIndicator, pos)) {
                    const int line = int(edit->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos)) + 1;
                    if (!lines.contains(line))
                        lines << line;
                }
            return lines;
        };
        EXPECT_FALSE(main->CheckPOUErrors());
        EXPECT_EQ(edit->errorLines(), QList<int>{c.line});
        EXPECT_EQ(squiggled(), QList<int>{c.line});
        // The user types the missing operand.
        edit->setFocus();
        edit->setCursorPosition(c.line - 1, c.column);
        QTest::keyClick(edit, Qt::Key_0);
        ASSERT_EQ(main->getSTLineCode(c.line), QString::fromUtf8(c.fixed));
        EXPECT_TRUE(main->CheckPOUErrors());
        EXPECT_TRUE(edit->errorLines().isEmpty());
        EXPECT_TRUE(squiggled().isEmpty());
    }
}
