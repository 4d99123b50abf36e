// The IP address editor: typing into its octet fields, setting its text, the
// default mask of a linked address, publishing the controller address.

#include "IpAddrEdit.h"
#include "Selection.h"
#include "ToolTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace tooltest;

namespace {

// Puts two IpAddrEdit widgets into a shown window, an address and a mask linked to it, and checks
// what typing, focus changes and setText() do to their octet fields and signals. Keys go through
// type() to whichever widget has the focus, so a test first calls enter() to put the focus into a
// known field. settle() runs after window and focus changes so that queued events are handled
// before anything is read. The window owns the layout and both editors, which gives each test a
// new pair.
class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        address = new IpAddrEdit(&window);
        mask = new IpAddrEdit(&window);
        layout->addWidget(address);
        layout->addWidget(mask);
        // The link runs one way. The address editor gets none, and the end of the mask test relies
        // on that to show that an unlinked editor changes nothing.
        mask->linkedAddressEdit = address;
        window.show();
        // Without an active window QApplication::focusWidget() is null, and type() would stop at
        // its assertion.
        QApplication::setActiveWindow(&window);
        settle();
    }

    // Key presses go where the focus is, as for a user.
    void type(const QString& keys)
    {
        // The focus is looked up again for each character because a completed octet can move it.
        // Typing "300" puts "30" into the first field and the last "0" into the second.
        for (const QChar c : keys) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (c == QLatin1Char('\b'))
                QTest::keyClick(target, Qt::Key_Backspace);
            else
                QTest::keyClicks(target, QString(c));
        }
    }
    int focusedPart(IpAddrEdit* edit) const
    {
        for (int i = 0; i < 4; ++i) {
            if (QApplication::focusWidget() == edit->part(i))
                return i;
        }
        // The focus is outside this editor, for instance in the other one.
        return -1;
    }
    QStringList parts(IpAddrEdit* edit) const
    {
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << edit->part(i)->text();
        return out;
    }
    void enter(IpAddrEdit* edit, int part)
    {
        // A Qt line edit selects its whole text on Tab focus, so tests that need the cursor behind
        // existing text call end(false) after this.
        edit->part(part)->setFocus(Qt::TabFocusReason);
        settle();
    }

    QWidget window;
    IpAddrEdit* address = nullptr;
    IpAddrEdit* mask = nullptr;
};

TEST_F(Editor, StartsAtZeroesWithItsLinks)
{
    EXPECT_EQ(address->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(address->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
    EXPECT_EQ(address->part(0)->prevPart, nullptr);
    EXPECT_EQ(address->part(0)->nextPart, address->part(1));
    EXPECT_EQ(address->part(3)->nextPart, nullptr);
    EXPECT_EQ(address->part(3)->prevPart, address->part(2));
    EXPECT_EQ(address->part(0)->maxLength(), 3);
    EXPECT_FALSE(address->publishesAddress);
}

// Typing into the first field; the focus moves on when no further digit can
// make a valid octet.
TEST_F(Editor, TypingMovesOnAsTheOctetCompletes)
{
    struct Row { const char* keys; QStringList parts; int focus; int cursor; };
    // A field is complete once another digit would exceed 255: "25" waits, as 250 to 255 are
    // possible, while "30" moves on. "256" is cut to 255 with the cursor put back to 0. Leading
    // zeros give way to the next digit, so "0015" in the third field ends as "15", which could
    // still grow to 150 and keeps the focus. A cursor of -1 means the position is not checked.
    const Row rows[] = {
        {"19", {"19", "", "", ""}, 0, -1},
        {"192", {"192", "", "", ""}, 1, -1},
        {"30", {"30", "", "", ""}, 1, -1},
        {"25", {"25", "", "", ""}, 0, -1},
        {"255", {"255", "", "", ""}, 1, -1},
        {"256", {"255", "", "", ""}, 0, 0},
        {"300", {"30", "0", "", ""}, 1, -1},
        {"05", {"5", "", "", ""}, 0, -1},
        {"00", {"0", "", "", ""}, 0, -1},
        {"10.", {"10", "", "", ""}, 1, -1},
        {".", {"", "", "", ""}, 0, -1},
        {"1.2.3.4", {"1", "2", "3", "4"}, 3, -1},
        {"192168110", {"192", "168", "110", ""}, 3, -1},
        {"1921680015", {"192", "168", "15", ""}, 2, -1},
        {"1-2", {"12", "", "", ""}, 0, -1},
        {"1e2", {"12", "", "", ""}, 0, -1},
        {"1 2", {"12", "", "", ""}, 0, -1},
    };
    for (const Row& r : rows) {
        // The focus moves before the text is emptied. The other way round, leaving an empty field
        // from the previous row would write a zero into it and spoil the expected parts.
        enter(address, 0);
        address->setText(QString());
        type(QString::fromLatin1(r.keys));
        EXPECT_EQ(parts(address), r.parts) << r.keys;
        EXPECT_EQ(focusedPart(address), r.focus) << r.keys;
        if (r.cursor >= 0) {
            EXPECT_EQ(address->part(0)->cursorPosition(), r.cursor) << r.keys;
        }
    }
}

TEST_F(Editor, ADotJumpsAndSelectsTheNextField)
{
    address->setText(QStringLiteral("10.20.30.40"));
    enter(address, 0);
    // Drops the selection, so the dot is typed behind "10" and not over it.
    address->part(0)->end(false);
    type(QStringLiteral("."));
    EXPECT_EQ(focusedPart(address), 1);
    EXPECT_EQ(address->part(1)->selectedText(), QStringLiteral("20"));
    // The jump selected "20", so the single digit replaces the old octet.
    type(QStringLiteral("7"));
    EXPECT_EQ(address->text(), QStringLiteral("10.7.30.40"));
}

TEST_F(Editor, BackspaceInAnEmptyFieldGoesBack)
{
    address->setText(QString());
    enter(address, 2);
    type(QStringLiteral("\b"));
    EXPECT_EQ(focusedPart(address), 1);
    // The first field has no predecessor, so the focus has nowhere to go and stays.
    enter(address, 0);
    type(QStringLiteral("\b"));
    EXPECT_EQ(focusedPart(address), 0);
    // Backspace in a field with text deletes as usual.
    address->setText(QStringLiteral("1.2.3.44"));
    enter(address, 3);
    address->part(3)->end(false);
    type(QStringLiteral("\b"));
    EXPECT_EQ(address->part(3)->text(), QStringLiteral("4"));
    EXPECT_EQ(focusedPart(address), 3);
}

TEST_F(Editor, LeavingAnEmptyFieldWritesZero)
{
    address->setText(QString());
    enter(address, 1);
    enter(mask, 0);
    EXPECT_EQ(address->part(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(address->part(2)->text(), QString()) << "only the field that was left";
}

TEST_F(Editor, SetTextTakesOnlyWholeAddresses)
{
    struct Row { const char* text; QStringList parts; };
    const Row rows[] = {
        {"192.168.1.10", {"192", "168", "1", "10"}},
        {"10.0.001.1", {"10", "0", "001", "1"}},
        {"0.0.0.0", {"0", "0", "0", "0"}},
        {"255.255.255.255", {"255", "255", "255", "255"}},
        {"192.168.1", {"", "", "", ""}},
        {"256.1.1.1", {"", "", "", ""}},
        {"a.b.c.d", {"", "", "", ""}},
        {"1.2.3.4.5", {"", "", "", ""}},
        {"1.2.3.4 ", {"", "", "", ""}},
        {"", {"", "", "", ""}},
        {"0001.2.3.4", {"", "", "", ""}},
    };
    for (const Row& r : rows) {
        // Fills the fields with a marker first: a refused text leaves four empty fields, not the
        // old address. Up to three digits per octet are kept as written ("001"), four are refused
        // ("0001").
        address->setText(QStringLiteral("9.9.9.9"));
        address->setText(QString::fromLatin1(r.text));
        EXPECT_EQ(parts(address), r.parts) << r.text;
    }
    address->setText(QStringLiteral("192.168.1.10"));
    // Emptying one field bypasses setText(). text() keeps the three dots around the gap, and an
    // empty octet counts as 0 in lastOctet().
    address->part(1)->clear();
    EXPECT_EQ(address->text(), QStringLiteral("192..1.10"));
    EXPECT_EQ(address->firstOctet(), 192);
    EXPECT_EQ(address->lastOctet(), 10);
    address->part(3)->clear();
    EXPECT_EQ(address->lastOctet(), 0);
    address->setFirstOctet(QStringLiteral("7"));
    EXPECT_EQ(address->text(), QStringLiteral("7..1."));
}

TEST_F(Editor, SetTextSignalsOncePerChangedField)
{
    address->setText(QStringLiteral("192.168.1.10"));
    QStringList seen;
    QObject::connect(address, &IpAddrEdit::textchanged, [&](const QString& t) { seen << t; });
    QStringList edited;
    QObject::connect(address, &IpAddrEdit::textedited, [&](const QString& t) { edited << t; });
    address->setText(QStringLiteral("192.168.2.20"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("192.168.2.10"), QStringLiteral("192.168.2.20")}));
    EXPECT_TRUE(edited.isEmpty()) << "the program's changes are no edits";
}

TEST_F(Editor, AMaskProposesTheDefaultOfTheAddressClass)
{
    struct Row { const char* address; const char* mask; };
    const Row rows[] = {
        {"10.1.2.3", "255.0.0.0"},         {"126.0.0.1", "255.0.0.0"},     {"172.16.0.1", "255.255.0.0"},
        {"191.1.1.1", "255.255.0.0"},      {"192.168.0.1", "255.255.255.0"}, {"223.1.1.1", "255.255.255.0"},
        {"127.0.0.1", "1.2.3.4"},          {"224.0.0.1", "1.2.3.4"},        {"0.1.1.1", "1.2.3.4"},
    };
    for (const Row& r : rows) {
        enter(address, 0);
        address->setText(QStringLiteral("0.0.0.0"));
        mask->lastFirstOctet = 0;
        mask->setText(QStringLiteral("1.2.3.4"));
        address->setText(QString::fromLatin1(r.address));
        enter(mask, 0);
        EXPECT_EQ(mask->text(), QString::fromLatin1(r.mask)) << r.address;
    }
    // The user's own mask stays until the address's first octet changes.
    address->setText(QStringLiteral("10.1.2.3"));
    // Entering the mask here uses up the proposal for first octet 10. The mask set next is
    // therefore still there when the focus leaves and comes back.
    enter(mask, 1);
    mask->setText(QStringLiteral("255.255.0.0"));
    enter(address, 0);
    enter(mask, 2);
    EXPECT_EQ(mask->text(), QStringLiteral("255.255.0.0"));
    address->setText(QStringLiteral("192.1.2.3"));
    enter(mask, 0);
    EXPECT_EQ(mask->text(), QStringLiteral("255.255.255.0"));
    // An editor without a link proposes nothing.
    address->setText(QStringLiteral("5.5.5.5"));
    enter(address, 1);
    EXPECT_EQ(address->text(), QStringLiteral("5.5.5.5"));
}

TEST_F(Editor, APublishingEditorHandsEveryTextToTheSelection)
{
    address->publishesAddress = true;
    address->setText(QString());
    // Emptied after the editor, which already publishes and would otherwise write its own text of
    // bare dots into the selection.
    setCurrentControllerIp(QString());
    QStringList published;
    const QMetaObject::Connection watch = QObject::connect(address, &IpAddrEdit::textchanged, [&](const QString& t) {
        EXPECT_EQ(currentControllerIp(), t) << "stored before the signal";
        published << currentControllerIp();
    });
    enter(address, 0);
    type(QStringLiteral("192.168.0.5"));
    EXPECT_EQ(currentControllerIp(), QStringLiteral("192.168.0.5"));
    ASSERT_FALSE(published.isEmpty());
    // Unfinished addresses are published too: the first key alone gives "1...", and the second
    // field passes through "16" on its way to "168".
    EXPECT_EQ(published.first(), QStringLiteral("1..."));
    EXPECT_TRUE(published.contains(QStringLiteral("192.16..")));
    EXPECT_EQ(published.last(), QStringLiteral("192.168.0.5"));
    // The watcher expects the selection to equal the signalled text. That no longer holds once
    // publishing is off, so it must be gone before the next setText().
    QObject::disconnect(watch);
    address->publishesAddress = false;
    address->setText(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(currentControllerIp(), QStringLiteral("192.168.0.5"));
}

} // namespace
