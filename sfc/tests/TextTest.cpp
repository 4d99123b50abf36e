// Texts of the chart: qualifier texts, the names of child POUs, tool tips,
// the colours of transition texts and action rows offline and online, the
// online variables of steps, transitions and action rows, and renamed or
// removed actions.
#include "SFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QToolTip>

namespace {

using sfctest::Chart;

// Fixture that gives each category of text a colour of its own, so that a test can tell from the
// pixels of a drawn element how a text was classified. Tests change the chart held in pou,
// optionally call goOnline(), then draw and count colours or read names and tool tips back. A test
// that needs both modes makes its offline checks first, because nothing here switches back from
// online.
class Texts : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        sfctest::SfcTest::SetUp();
        COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
        options->SetColour(vp::options::ClrVarNameFont, kVariable);
        options->SetColour(vp::options::ClrConst, kConst);
        options->SetColour(vp::options::ClrKeyWord, kKeyword);
        options->SetColour(vp::options::ClrAddressName, kAddress);
        options->SetColour(vp::options::ClrEnergyStream, kEnergy);
        options->SetColour(vp::options::ClrManualVar, kManual);
        options->SetColour(vp::options::ClrInValid, kInvalid);
        options->SetColour(vp::options::ClrElementBground, kBackground);
    }
    void TearDown() override
    {
        // The tool tip belongs to the application, not to the fixture, so one left by a test would
        // still be there for the next unless it is hidden.
        QToolTip::hideText();
        sfctest::SfcTest::TearDown();
    }

    // The element drawn alone (aliased text, so that glyphs carry the pen's
    // colour exactly).
    QImage draw(CSFCElement* element, bool online)
    {
        // White is none of the fixture's colours, so untouched pixels never count towards a
        // category.
        QImage image(400, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(pou->GetFont());
        if (online)
            element->DrawOnLine(&painter, pou);
        else
            element->Draw(&painter, pou);
        return image;
    }

    // Looks a global variable up by name. The pointer starts as null, so callers check it before
    // use.
    CBaseDB* var(const QString& name)
    {
        CBaseDB* v = nullptr;
        pou->LookupGlobalVar(name, v);
        return v;
    }

    // Switches the project flag to online and clears the POU's changed flag before asserting that
    // the POU is shown online. It returns void because ASSERT_TRUE needs that. As the changed flag
    // is reset here, a test that checks the flag later sees only changes made after this call.
    void goOnline()
    {
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        pou->SetPOUChanged(false);
        ASSERT_TRUE(pou->IsShownOnline());
    }

    // These colours must stay different from each other and from white, since the tests identify a
    // category by exact colour. Two equal values would make one text count as two categories.
    static inline const QColor kVariable{200, 0, 0};
    static inline const QColor kConst{0, 150, 0};
    static inline const QColor kKeyword{0, 0, 200};
    static inline const QColor kAddress{150, 0, 150};
    static inline const QColor kEnergy{0, 200, 200};
    static inline const QColor kManual{250, 120, 0};
    static inline const QColor kInvalid{120, 120, 0};
    static inline const QColor kBackground{230, 230, 255};
};

// Parses a qualifier text and joins the results as qualifier|time|text, so that one comparison
// covers all three: "  l t#5s" gives "L|t#5s|l t#5s". The three-argument arg() substitutes in one
// pass, so a percent sign in a value is not taken for a placeholder.
QString parsed(const QString& text)
{
    CSFCActionBlock block(QRectF(), text, 0);
    block.ParseQualifierText();
    return QStringLiteral("%1|%2|%3").arg(block.GetQualifier(), block.GetTime(), block.GetQualifierText());
}

}  // namespace

TEST(SfcQualifier, TextsSplitIntoQualifierAndTime)
{
    // The qualifier comes back in upper case, while the time and the text keep their case and lose
    // only outer blanks; the two blanks inside "SD  T#1s" stay in the text. What is not a known
    // qualifier, such as "X T#1s", "p 3" or an empty text, falls back to N. N takes no time, so "N
    // T#1s" leaves the time empty.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("  l t#5s"), QStringLiteral("L|t#5s|l t#5s")},
        {QStringLiteral("p 3"), QStringLiteral("N||p 3")},
        {QStringLiteral("D"), QStringLiteral("D||D")},
        {QStringLiteral("P1"), QStringLiteral("P1||P1")},
        {QStringLiteral("p0"), QStringLiteral("P0||p0")},
        {QStringLiteral("s"), QStringLiteral("S||s")},
        {QStringLiteral("SD  T#1s "), QStringLiteral("SD|T#1s|SD  T#1s")},
        {QStringLiteral("ds T#2s"), QStringLiteral("DS|T#2s|ds T#2s")},
        {QStringLiteral("SL T#3s"), QStringLiteral("SL|T#3s|SL T#3s")},
        {QStringLiteral("X T#1s"), QStringLiteral("N||X T#1s")},
        {QStringLiteral("N T#1s"), QStringLiteral("N||N T#1s")},
        {QString(), QStringLiteral("N||")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.first), c.second) << c.first.toStdString();
    for (const char* q : {"L", "D", "SD", "DS", "SL"})
        EXPECT_TRUE(SFCQualifier::IsTimed(QLatin1String(q))) << q;
    // X is no qualifier at all and must count as untimed too.
    for (const char* q : {"N", "R", "S", "P", "P0", "P1", "X"})
        EXPECT_FALSE(SFCQualifier::IsTimed(QLatin1String(q))) << q;
}

TEST(SfcQualifier, ABlockReadsItsRecordAndDerivesTheRest)
{
    CSFCActionBlock block(QRectF(1, 2, 3, 4), QStringLiteral("  l t#5s"), 7);
    block.SetActionName(QStringLiteral("Fill"));
    const QByteArray bytes = vp::test::streamBytes([&](QDataStream& s) { block.save(s); });
    CSFCActionBlock back;
    // A default block starts with an action text. It is checked here so that the empty text after
    // load() proves that loading replaced the default.
    EXPECT_EQ(back.GetAction()->GetActionText(), QStringLiteral("Action_1"));
    QDataStream in(bytes);
    vp::prepareStream(in);
    ASSERT_TRUE(back.load(in));
    EXPECT_EQ(back.GetQualifierText(), QStringLiteral("l t#5s"));
    // The expected qualifier is the upper-case form of what the loaded text holds, and the time is
    // the rest of that text.
    EXPECT_EQ(back.GetQualifier(), QStringLiteral("L"));
    EXPECT_EQ(back.GetTime(), QStringLiteral("t#5s"));
    EXPECT_EQ(back.GetActionName(), QStringLiteral("Fill"));
    EXPECT_EQ(back.GetBlockRect(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(back.GetReserved(), 7);
    EXPECT_TRUE(back.GetAction()->GetActionText().isEmpty());
    // Saved again it keeps what it read, the trimmed qualifier text included.
    const QByteArray again = vp::test::streamBytes([&](QDataStream& s) { back.save(s); });
    CSFCActionBlock trimmed(QRectF(1, 2, 3, 4), QStringLiteral("l t#5s"), 7);
    trimmed.SetActionName(QStringLiteral("Fill"));
    // The comparison is with a block built from the trimmed text, not with the first bytes,
    // because the first block was given leading blanks.
    EXPECT_EQ(again, vp::test::streamBytes([&](QDataStream& s) { trimmed.save(s); }));
}

TEST_F(Texts, ToolTipsNameWhatIsUnderThePoint)
{
    auto* init = qobject_cast<CSFCStep*>(pou->GetElementMap().value(1));
    init->SetMinTime(QStringLiteral("T#3s"));
    init->SetComment(QStringLiteral("waits"));
    Chart c(pou);
    c.action(init, QStringLiteral("L T#1s"), QStringLiteral("Fill"));
    // The rectangles used as hit points below are read only after this update, when the new row
    // and the texts are part of the chart.
    pou->UpdatePOU();
    // A tip left standing ("-") means the point showed none.
    auto tipAt = [&](const QPointF& p) {
        QToolTip::showText(QPoint(), QStringLiteral("-"));
        init->ShowToolTip(int(p.x()), int(p.y()), pou);
        return QToolTip::text();
    };
    // The suffixes in the expected tips are Chinese for step, qualifier and action.
    EXPECT_EQ(tipAt(init->GetNameRect().center()), QStringLiteral("InitStep:步"));
    QString box = QStringLiteral("InitStep:\r\nMinTime:T#3s");
    // The expected text goes through the same shortening as real tips, so the comparison does not
    // depend on where a line is cut.
    CAppGlobalFunc::ElidedToolTipText(box);
    // Two units above the bottom edge is still inside the step box but away from the name, which
    // has a tip of its own.
    EXPECT_EQ(tipAt(QPointF(init->GetStepRect().center().x(), init->GetStepRect().bottom() - 2)), box);
    CSFCActionBlock* row = init->GetActionBlockList()->first();
    EXPECT_EQ(tipAt(row->GetQualifierRect().center()), QStringLiteral("L T#1s:限定符"));
    EXPECT_EQ(tipAt(row->GetActionNameRect().center()), QStringLiteral("Fill:动作"));
    EXPECT_EQ(tipAt(init->GetTextRect().center()), QStringLiteral("Comment:waits"));
    pou->SetShowStepComment(false);
    // The same point named the comment a moment ago. With step comments switched off, the marker
    // survives, so no tip was shown.
    EXPECT_EQ(tipAt(init->GetTextRect().center()), QStringLiteral("-"));

    // Online the elapsed time is named too (empty while no time variable
    // is bound).
    goOnline();
    QString online = QStringLiteral("InitStep:\r\nRunTime:\r\nMinTime:T#3s");
    CAppGlobalFunc::ElidedToolTipText(online);
    EXPECT_EQ(tipAt(QPointF(init->GetStepRect().center().x(), init->GetStepRect().bottom() - 2)), online);
}

TEST_F(Texts, TransitionTextsAreColouredByWhatTheyName)
{
    // Draws a transition with the given text and returns the names of the categories whose colour
    // appears, joined by commas. An expected "variable" therefore also asserts that none of the
    // other six colours was used, and an empty result means none of the seven appeared.
    auto colourOf = [this](const QString& text, bool online) {
        CSFCTransition trans(QRectF(0, 0, 300, 60), text);
        const QImage image = draw(&trans, online);
        QStringList found;
        const QList<QPair<const char*, QColor>> colours = {
            {"variable", kVariable}, {"const", kConst},     {"keyword", kKeyword}, {"address", kAddress},
            {"energy", kEnergy},     {"manual", kManual},   {"invalid", kInvalid}};
        // More than three pixels are required, so a few stray ones do not count as text.
        for (const auto& c : colours)
            if (vp::test::countColour(image, c.second) > 3)
                found << QLatin1String(c.first);
        return found.join(QLatin1Char(','));
    };
    const struct {
        const char* text;
        const char* offline;
    } cases[] = {
        {"Start", "variable"}, {"TRUE", "const"}, {"16#FF", "const"}, {"IF", "keyword"}, {"%IX0.0", "address"},
        {"Nowhere", ""},       {"a;b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourOf(QLatin1String(c.text), false), QLatin1String(c.offline)) << c.text;

    // Online: a variable in the variable colour, TRUE in the energy colour,
    // forced in the manual colour even when TRUE; constants and keywords
    // keep theirs.
    goOnline();
    CBaseDB* start = var(QStringLiteral("Start"));
    ASSERT_NE(start, nullptr);
    start->SetOnlineValue(QStringLiteral("FALSE"));
    EXPECT_EQ(colourOf(QStringLiteral("Start"), true), QStringLiteral("variable"));
    start->SetOnlineValue(QStringLiteral("TRUE"));
    EXPECT_EQ(colourOf(QStringLiteral("Start"), true), QStringLiteral("energy"));
    // The value is still TRUE from the step before, which is what shows that manual wins over
    // energy.
    start->SetManu(true);
    EXPECT_EQ(colourOf(QStringLiteral("Start"), true), QStringLiteral("manual"));
    start->SetManu(false);
    EXPECT_EQ(colourOf(QStringLiteral("TRUE"), true), QStringLiteral("const"));
    EXPECT_EQ(colourOf(QStringLiteral("IF"), true), QStringLiteral("keyword"));
    EXPECT_EQ(colourOf(QStringLiteral("Nowhere"), true), QString());
    // An empty text draws no text at all.
    CSFCTransition empty(QRectF(0, 0, 300, 60), QString());
    EXPECT_EQ(vp::test::countColour(draw(&empty, true), kVariable), 0);
}

TEST_F(Texts, ADirectAddressIsMonitoredOnce)
{
    CStation* station = CAppGlobalFunc::GetStation();
    // The direct variables are kept by the station, not by a transition. The list is emptied first
    // because the reference numbers checked below start at 1.
    station->DeleteAllOnLineDirectVar();
    CSFCTransition trans(QRectF(0, 0, 300, 60), QStringLiteral("%IX0.0"));
    CBaseDB* first = trans.GetOnLineCondVar(pou);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTypeID(), 12);
    EXPECT_EQ(first->GetOffset(), 0);
    EXPECT_EQ(first->GetSize(), 0);
    EXPECT_EQ(first->GetRefID(), 1);
    EXPECT_EQ(trans.GetOnLineVar(), first);
    EXPECT_EQ(station->LookupOnLineDirectVar(QStringLiteral("%IX0.0")), first);
    CSFCTransition again(QRectF(0, 0, 300, 60), QStringLiteral("%IX0.0"));
    // A second transition with the same address gets the existing record, and so does the first
    // one when it asks again.
    EXPECT_EQ(again.GetOnLineCondVar(pou), first);
    EXPECT_EQ(trans.GetOnLineCondVar(pou), first);
    // A byte and a bit further on are records of their own.
    CSFCTransition bit(QRectF(0, 0, 300, 60), QStringLiteral("%QX2.5"));
    CBaseDB* other = bit.GetOnLineCondVar(pou);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // The number is 2 although there were three requests for the first address, so repeated
    // requests use up no number.
    EXPECT_EQ(other->GetRefID(), 2);
    station->DeleteAllOnLineDirectVar();
}

TEST_F(Texts, ActionRowsKeepTheirNames)
{
    auto* init = qobject_cast<CSFCStep*>(pou->GetElementMap().value(1));
    Chart c(pou);
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, QStringLiteral("Main.Fill"), vp::PouLang::ST));
    // The row says "FILL" while the action is "Main.Fill": rows hold the name without the POU
    // prefix, and case does not matter for the match.
    CSFCActionBlock* fill = c.action(init, QStringLiteral("S"), QStringLiteral("FILL"));
    CSFCActionBlock* motor = c.action(init, QStringLiteral("N"), QStringLiteral("Motor"));
    CSFCActionBlock* address = c.action(init, QStringLiteral("N"), QStringLiteral("%QX0.1"));
    CSFCActionBlock* typo = c.action(init, QStringLiteral("N"), QStringLiteral("Fil"));
    pou->SetPOUChanged(false);
    pou->UpdatePOU();
    draw(init, false);
    goOnline();
    draw(init, true);
    // Drawing never changes a row: the BOOL variable, the address and the
    // name naming nothing stay for the check to judge.
    EXPECT_EQ(fill->GetActionName(), QStringLiteral("FILL"));
    EXPECT_EQ(motor->GetActionName(), QStringLiteral("Motor"));
    EXPECT_EQ(address->GetActionName(), QStringLiteral("%QX0.1"));
    EXPECT_EQ(typo->GetActionName(), QStringLiteral("Fil"));
    EXPECT_FALSE(pou->IsPOUChanged());

    // A renamed action: the rows naming it follow in upper case.
    ASSERT_TRUE(pou->GetChildPOUMap().Rename(QStringLiteral("Main.Fill"), QStringLiteral("Main.FillTank")));
    // The child map is renamed before this call, because a row takes the new name only if the POU
    // has an action of that name. The second argument is false for a rename and true for a
    // removal.
    pou->UpdatePOUAcionBlock(QStringLiteral("fill"), false, QStringLiteral("FillTank"));
    EXPECT_EQ(fill->GetActionName(), QStringLiteral("FILLTANK"));
    EXPECT_EQ(motor->GetActionName(), QStringLiteral("Motor"));
    // Renamed to a name the POU has no action of: the row is emptied.
    pou->UpdatePOUAcionBlock(QStringLiteral("Motor"), false, QStringLiteral("Nothing"));
    EXPECT_TRUE(motor->GetActionName().isEmpty());
    // The name is put back so that the removal below can show that it leaves this row alone.
    motor->SetActionName(QStringLiteral("Motor"));

    // Removed: only the rows naming that action are emptied, and only once
    // it is gone.
    pou->UpdatePOUAcionBlock(QStringLiteral("FillTank"), true, QString());
    // The action is still in the POU at this point, so the removal call changes neither the row
    // nor the changed flag.
    EXPECT_EQ(fill->GetActionName(), QStringLiteral("FILLTANK"));
    EXPECT_FALSE(pou->IsPOUChanged());
    CPOU* removed = nullptr;
    // The pointer is fetched before DelPOU(), since the name can no longer be looked up
    // afterwards. DelPOU() only takes the action out, and the caller deletes the object.
    ASSERT_TRUE(pou->GetActionPOU(QStringLiteral("Main.FillTank"), removed));
    ASSERT_TRUE(pou->DelPOU(QStringLiteral("Main.FillTank")));
    delete removed;
    // The flag is cleared here so that finding it set at the end is due to the emptied row.
    pou->SetPOUChanged(false);
    pou->UpdatePOUAcionBlock(QString(), true, QString());
    // An empty name matches no row: the text stays even though its action is already gone.
    EXPECT_EQ(fill->GetActionName(), QStringLiteral("FILLTANK"));
    pou->UpdatePOUAcionBlock(QStringLiteral("filltank"), true, QString());
    EXPECT_TRUE(fill->GetActionName().isEmpty());
    EXPECT_TRUE(pou->IsPOUChanged());
    EXPECT_EQ(motor->GetActionName(), QStringLiteral("Motor"));
    EXPECT_EQ(address->GetActionName(), QStringLiteral("%QX0.1"));
    EXPECT_EQ(typo->GetActionName(), QStringLiteral("Fil"));
}

TEST_F(Texts, TheTimeColumnShowsTimedQualifiersOnly)
{
    // The row of a qualifier text with the time T#1s stored; whether its
    // time cell is mostly invalid-coloured, and whether it shows a constant.
    auto rowColours = [this](const QString& qualifierText, const QString& time) {
        CSFCStep step(QStringLiteral("S"), QRectF(), QRectF(0, 0, 350, 80));
        Chart c(pou);
        CSFCActionBlock* row = c.action(&step, qualifierText, QStringLiteral("A"));
        // The time is stored directly, so that even a row with an untimed qualifier has one that
        // could be shown by mistake.
        row->SetTime(time);
        // The rectangles must be calculated before drawing, as both Draw() and the time cell read
        // below rely on them.
        step.CalcRect(pou, false);
        QImage image(400, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(pou->GetFont());
        row->Draw(&painter, pou);
        painter.end();
        // One pixel is cut from each side so that the cell's border lines are not counted.
        const QRect cell = row->GetTimeRect().toRect().adjusted(1, 1, -1, -1);
        const QImage part = image.copy(cell);
        return QStringLiteral("%1 %2 %3")
            .arg(vp::test::countColour(part, kInvalid) > cell.width() * cell.height() / 2)
            .arg(vp::test::countColour(part, kInvalid) > 3)
            .arg(vp::test::countColour(part, kConst) > 3);
    };
    // Untimed: the whole column in the invalid colour, whatever time is stored.
    EXPECT_EQ(rowColours(QStringLiteral("S"), QStringLiteral("T#1s")), QStringLiteral("1 1 0"));
    EXPECT_EQ(rowColours(QStringLiteral("P0"), QStringLiteral("T#1s")), QStringLiteral("1 1 0"));
    // Timed with a TIME literal: the time in the constant colour.
    EXPECT_EQ(rowColours(QStringLiteral("SD T#1s"), QStringLiteral("T#1s")), QStringLiteral("0 0 1"));
    // Timed with something else: in the invalid colour.
    EXPECT_EQ(rowColours(QStringLiteral("L Count"), QStringLiteral("Count")), QStringLiteral("0 1 0"));
}
