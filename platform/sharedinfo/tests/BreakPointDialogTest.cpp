// The new-breakpoint and write-value dialogs over a station of stub POUs.

#include <sharedinfo/CDlgNewBreakPoint.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

using vp::test::CStubPOU;

namespace {

// Checks which POUs and lines the new-breakpoint dialog offers, and that OK stays disabled until
// both a POU and a line are chosen. One test hands raw texts straight to the static line scanner.
// The other fills a station with stub POUs, lets the dialog list them and walks the selection to
// an accepted result. StationScope publishes the station and the source of the code text globally,
// so it has to stand before the dialog is filled and outlive it.
CStubPOU* addStub(CPOU* owner, CStation& station, quint8 language, quint8 type, const QString& name,
                  const QString& body)
{
    auto* pou = new CStubPOU;
    pou->SetPOULanguage(language);
    pou->SetPOUType(type);
    pou->SetPOUName(name);
    pou->SetBody(body);
    // With an owner the stub is handed to that POU as a child and the station argument is not
    // touched; only a null owner puts the stub into the station's own list.
    if (owner)
        owner->AddChildPOU(pou);
    else
        station.POUs().Add(pou);
    return pou;
}

struct StationScope {
    std::unique_ptr<CStation> station = std::make_unique<CStation>();
    StationScope()
    {
        CAppGlobalFunc::SetStation(station.get());
        // The dialog knows no stub type and asks this callback for a POU's text. A POU that is not
        // a stub makes the cast null and yields an empty text.
        CDlgNewBreakPoint::SetCodeTextSource([](CPOU* pou) {
            auto* stub = qobject_cast<CStubPOU*>(pou);
            return stub ? stub->Body() : QString();
        });
    }
    ~StationScope()
    {
        // The destructor body runs before the station member is destroyed, so both globals are
        // cleared while the station still exists.
        CDlgNewBreakPoint::SetCodeTextSource({});
        CAppGlobalFunc::SetStation(nullptr);
    }
};

}  // namespace

// Any text: the lines on which code starts, never a crash.
TEST(CDlgNewBreakPoint, CodeLinesOfAnyText)
{
    struct Case {
        const char* text;
        QList<int> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"   \n\t\n", {}},
        {"a := 1;", {1}},
        {"a := 1;\n\nb := 2;\n", {1, 3}},
        {"(* one *)\na := 1; (* two\nthree *)\n// four\nb := 2;", {2, 5}},
        {"IF a THEN\n  b := 1;\nEND_IF;", {1, 2, 3}},
        {"a := 'x\ny';", {1, 2}},          // a string ends at its line: the rest is code
        {"(* never closed\na := 1;", {1}},  // the scanner reads an open comment as code
        {"\xE4\xB8\xAD := 1;", {1}},      // a character the scanner refuses is still code
        {"\r\na := 1;\r\n", {2}},
        {"@@@\n$$$", {1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgNewBreakPoint::CodeLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(CDlgNewBreakPoint, ListsTextPousAndListedStActionsAndAcceptsOnlyBoth)
{
    vp::test::registerStubPouClasses();
    StationScope scope;
    CStation& s = *scope.station;
    addStub(nullptr, s, vp::PouLang::ST, vp::PouType::Program, QStringLiteral("MAIN"), QStringLiteral("a := 1;\n\nb := 2;"));
    addStub(nullptr, s, vp::PouLang::LD, vp::PouType::Program, QStringLiteral("LADDER"), QString());
    addStub(nullptr, s, vp::PouLang::IL, vp::PouType::Function, QStringLiteral("ILFUN"), QStringLiteral("LD a\nST b"));
    CStubPOU* sfc = addStub(nullptr, s, vp::PouLang::SFC, vp::PouType::Program, QStringLiteral("SEQ"), QString());
    addStub(sfc, s, vp::PouLang::ST, vp::PouType::Action, QStringLiteral("ACT1"), QStringLiteral("\nx := 1;"));
    addStub(sfc, s, vp::PouLang::ST, vp::PouType::Action, QStringLiteral("VP_INIT"), QStringLiteral("x := 0;"));
    addStub(sfc, s, vp::PouLang::LD, vp::PouType::Action, QStringLiteral("ACT2"), QString());
    addStub(sfc, s, vp::PouLang::ST, vp::PouType::Transition, QStringLiteral("T1"), QStringLiteral("x > 1"));

    CDlgNewBreakPoint dlg;
    // The POU list is filled first. No POU is selected yet, so the position list that follows
    // stays empty.
    dlg.addPOUInfo();
    dlg.addPositionInfo();
    QStringList pous;
    for (int i = 0; i < dlg.PouList()->count(); ++i)
        pous << dlg.PouList()->item(i)->text();
    EXPECT_EQ(pous, (QStringList{QStringLiteral("MAIN"), QStringLiteral("ILFUN"), QStringLiteral("SEQ.ACT1")}));
    EXPECT_EQ(dlg.PositionList()->count(), 0);
    EXPECT_FALSE(dlg.OkButton()->isEnabled());

    struct Case {
        int pou;
        QStringList lines;
    };
    for (const Case& c : {Case{0, {QStringLiteral("行 1"), QStringLiteral("行 3")}},
                          Case{1, {QStringLiteral("行 1"), QStringLiteral("行 2")}},
                          Case{2, {QStringLiteral("行 2")}}}) {
        // Changing the row alone must refill the positions and put m_iLine back to 0, so a line
        // chosen for one POU cannot carry over to the next.
        dlg.PouList()->setCurrentRow(c.pou);
        QStringList lines;
        for (int i = 0; i < dlg.PositionList()->count(); ++i)
            lines << dlg.PositionList()->item(i)->text();
        EXPECT_EQ(lines, c.lines) << c.pou;
        EXPECT_EQ(dlg.m_iLine, 0);
        EXPECT_FALSE(dlg.OkButton()->isEnabled());
    }
    dlg.PositionList()->setCurrentRow(0);
    EXPECT_EQ(dlg.getPouName(), QStringLiteral("SEQ.ACT1"));
    EXPECT_EQ(dlg.m_iLine, 2);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
