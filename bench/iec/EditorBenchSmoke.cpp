// What the editor benchmark measures succeeds: the 10,000-line body opens
// in the editor with its last line coloured, the function and the function
// block it calls check and compile, and the body is checked, built and
// lowered to the end, where its 1.9 MB of code meet the 512 KiB limit of one
// POU; a 2,000-line body compiles. CI runs this once.
#include "StEditorBench.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

TEST(IecEditorBenchSmoke, TheBodyOpensColouredAndCompiles)
{
    iecbench::EditorBenchProject project(10000);
    ASSERT_EQ(project.error(), QString());

    CSTEditorWin win(project.bench());
    win.load();
    CSTTextEdit* edit = win.getSTWin();
    edit->colouriseAll();
    EXPECT_EQ(edit->lines(), 10000);
    // The last line ("x := INT_TO_REAL(b) ...") is styled: its ":=" is an
    // operator, not the default style left where styling stopped.
    const long last = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 9999);
    EXPECT_EQ(edit->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, last + 2), 7);

    for (CSTPOU* pou : {project.scale(), project.counter()}) {
        QString why;
        EXPECT_TRUE(project.checkAndCompile(pou, &why)) << pou->GetPOUName().toStdString() << ": " << why.toStdString();
        EXPECT_TRUE(pou->IsPOUCompiled());
        EXPECT_EQ(vp::xcg::LastEntrance().result, 0);
    }
    QString why;
    EXPECT_FALSE(project.checkAndCompile(project.bench(), &why));
    EXPECT_EQ(vp::xcg::LastEntrance().result, vp::xcg::result::CodeTooLarge) << why.toStdString();
    EXPECT_TRUE(XcgLastError().contains(QStringLiteral("above the limit of 512 KiB"))) << XcgLastError().toStdString();

    iecbench::EditorBenchProject smaller(2000);
    ASSERT_EQ(smaller.error(), QString());
    EXPECT_TRUE(smaller.checkAndCompile(smaller.bench(), &why)) << why.toStdString();
    EXPECT_EQ(vp::xcg::LastEntrance().result, 0);
}
