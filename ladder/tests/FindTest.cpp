// Find and replace over the texts of networks, contacts, coils and jumps:
// find all into the find window, find next in document order, replace at
// the hit, the text test and the in-place editor over a found text.

#include "LDTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/CLabelEdit.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs searches over small ladder bodies built from text lines and checks what they leave behind.
// Find all reports through a signal of the display singleton, which the fixture turns into the
// lines of window. Find next works on the search state held by the pou: FindNext leaves the
// element, part and position of a hit there, and ReplaceMatch then acts on that hit. Both add to
// one hit count in the station, which SetUp sets to 0. A new pattern therefore needs a fresh
// state, and window has to be cleared between two find-all results that are compared.
struct Find : ::testing::Test {
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    CLDPOU* pou = nullptr;
    QStringList window;  // the find window's lines: description | part | offset | length
    QMetaObject::Connection listener;

    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
        listener = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow,
                                    [this](CDisplayInfo& info) {
                                        const CFind* f = info.getCFind();
                                        // A failed assertion leaves only this lambda, so the test
                                        // itself goes on with a line missing from window.
                                        ASSERT_NE(f, nullptr);
                                        const CElementPosition& p = f->GetElementPosition();
                                        window << QStringLiteral("%1 | %2 %3 %4")
                                                      .arg(f->GetDescription())
                                                      .arg(p.GetPartCode())
                                                      .arg(p.GetTextOffset())
                                                      .arg(p.GetTextLength());
                                    });
        station()->FindHitCount() = 0;
    }
    // The display manager is a singleton that outlives the fixture, and the lambda holds this.
    // Without the disconnect, a later test's search would write into a destroyed window list.
    void TearDown() override { QObject::disconnect(listener); }
    CStation* station() const { return project->station(); }
    // A failed build ends this helper, not the test that called it. CalcRelation runs after the
    // build so that the searches and the network lookup see the finished tree.
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, lines, &error)) << error.toStdString();
        pou->CalcRelation();
    }
    // The index counts the root's children from 0, while the reported texts count from 1:
    // network(1) is the one shown as #0002.
    CLDNetwork* network(int index) const
    {
        return qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(index)));
    }
    // Gives the first match in the order of the element store, comparing kind and exact text with
    // letter case. The store also holds detached elements and these are not filtered out, so a
    // text that occurs twice needs care.
    CLDElement* element(int kind, const QString& text) const
    {
        for (CLDElement* e : pou->Elements())
            if (e->GetKind() == kind && e->GetText() == text)
                return e;
        return nullptr;
    }
    // Find next from the start until the end; each hit as "<text of the
    // element or label>:<part>:<position behind the hit>".
    // A describe function gives each hit's line instead.
    using Describe = std::function<QString(const tagSearchAndReplace&, CLDElement*)>;
    QStringList findAllByNext(const QString& pattern, bool matchCase = false, bool wholeWord = false,
                              const Describe& describe = {})
    {
        tagSearchAndReplace& s = pou->SearchState();
        // Assigning a fresh state drops the element, part and position of an earlier search as
        // well as its flags. The element of a fresh state is where the walk begins.
        s = tagSearchAndReplace();
        s.pattern = pattern;
        s.matchCase = matchCase;
        s.wholeWord = wholeWord;
        QStringList hits;
        // The bound turns a search that wraps or stops advancing into a list of 100 hits that
        // fails its comparison, instead of a hang.
        for (int guard = 0; guard < 100; ++guard) {
            // Looked up again each round because FindNext moves the state to the element of the
            // hit. The position stays behind that hit, so the next call continues in the same
            // text: "ab ab" yields 2 and then 5.
            CLDElement* at = pou->GetElement(s.element);
            if (!at || !at->FindNext(&s, pou))
                break;
            CLDElement* hit = pou->GetElement(s.element);
            if (describe) {
                hits << describe(s, hit);
                continue;
            }
            const QString text = hit->GetKind() == LDNetwork
                                     ? (s.part == 9 ? qobject_cast<CLDNetwork*>(hit)->GetLabel()
                                                    : qobject_cast<CLDNetwork*>(hit)->GetComment())
                                     : hit->GetText();
            hits << QStringLiteral("%1:%2:%3").arg(text).arg(s.part).arg(s.position);
        }
        return hits;
    }
};

TEST_F(Find, FindAllReportsEveryHitInDocumentOrder)
{
    // The comment of the pou itself is searched before its networks. Its second hit is at offset
    // 16, behind the 16 characters of "motor start and ".
    pou->SetComment(QStringLiteral("motor start and MOTOR stop"));
    body({"MOTOR: Motor_on motorA => Motor", "B => JMP:motor"});
    network(1)->SetComment(QStringLiteral("restart the motor"));
    const int hits = pou->OnSearch(QStringLiteral("motor"), false, false);
    const QStringList expected = {
        QStringLiteral("COMMENT__motor start and MOTOR stop | 6 0 5"),
        QStringLiteral("COMMENT__motor start and MOTOR stop | 6 16 5"),
        QStringLiteral("#0001:网络元素 MOTOR | 9 0 5"),
        QStringLiteral("#0001:触点元素 Motor_on | 5 0 5"),
        QStringLiteral("#0001:触点元素 motorA | 5 0 5"),
        QStringLiteral("#0001:线圈元素 Motor | 5 0 5"),
        QStringLiteral("#0002:网络元素 COMMENT__restart the motor | 6 12 5"),
        QStringLiteral("#0002:跳转元素 motor | 5 0 5"),
    };
    EXPECT_EQ(window, expected);
    // The return value, the lines sent to the window and the station's count have to agree, here
    // at 8.
    EXPECT_EQ(hits, expected.size());
    EXPECT_EQ(station()->FindHitCount(), expected.size());

    // Letter case and whole texts.
    window.clear();
    // Whole word compares with the complete text, not with a word inside it: the two comments drop
    // out although "motor" stands alone in them. The label and the coil differ in case and motorA
    // is longer, which leaves the jump.
    pou->OnSearch(QStringLiteral("motor"), true, true);
    EXPECT_EQ(window, (QStringList{QStringLiteral("#0002:跳转元素 motor | 5 0 5")}));
    // An empty pattern finds nothing (and ends).
    window.clear();
    EXPECT_EQ(pou->OnSearch(QString(), false, false), 0);
    EXPECT_TRUE(window.isEmpty());
}

TEST_F(Find, FindAllSkipsDetachedElements)
{
    body({"Motor => Y", "Motor => Z"});
    CLDNetwork* second = network(1);
    // Deleted: out of the tree, kept in the store for undo.
    pou->ClearChosenData(false);
    // DeleteElement gets no element as an argument, so selection, current element and chosen part
    // are set up first to name the second network.
    pou->Selection() = {second->GetID()};
    pou->SetCurrentElement(second);
    pou->SetChosenPart(1);
    ASSERT_TRUE(pou->DeleteElement(false));
    pou->OnSearch(QStringLiteral("motor"), false, false);
    EXPECT_EQ(window, (QStringList{QStringLiteral("#0001:触点元素 Motor | 5 0 5")}));
    ASSERT_TRUE(second->IsDetached());
    // Called directly on the detached network, past the tree walk that no longer reaches it. The
    // window still has its one line, so the element itself refuses to report.
    second->FindAll(QStringLiteral("motor"), false, false, pou);
    EXPECT_EQ(window.size(), 1);
}

TEST_F(Find, FindNextWalksTheTreeAndEndsWithoutWrapping)
{
    body({"AB: xab ab => ab", "ab => JMP:ab"});
    network(0)->SetComment(QStringLiteral("ab ab"));
    // A network gives its label first, then its comment, then its elements from the condition to
    // the output.
    const QStringList expected = {
        QStringLiteral("AB:9:2"),    QStringLiteral("ab ab:6:2"), QStringLiteral("ab ab:6:5"),
        QStringLiteral("xab:5:3"),   QStringLiteral("ab:5:2"),    QStringLiteral("ab:5:2"),
        QStringLiteral("ab:5:2"),    QStringLiteral("ab:5:2"),
    };
    EXPECT_EQ(findAllByNext(QStringLiteral("ab")), expected);
    // After the last hit the state is back at no part, position 0.
    const tagSearchAndReplace& s = pou->SearchState();
    // These zeros let a following search begin at the start of a text rather than behind the last
    // hit.
    EXPECT_EQ(s.part, 0);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.pinSide, 0);
    // Every hit was shown once and counted once.
    EXPECT_EQ(station()->FindHitCount(), expected.size());
    EXPECT_TRUE(pou->FindHit());

    EXPECT_EQ(findAllByNext(QStringLiteral("AB"), true), (QStringList{QStringLiteral("AB:9:2")}));
    // The label AB and the four operands that are exactly "ab" remain. The comment "ab ab" and the
    // contact xab only contain the pattern.
    EXPECT_EQ(findAllByNext(QStringLiteral("ab"), false, true).size(), 5);
    EXPECT_TRUE(findAllByNext(QString()).isEmpty());
}

TEST_F(Find, SilentSearchOnlyCounts)
{
    body({"ab ab => Y"});
    tagSearchAndReplace& s = pou->SearchState();
    s = tagSearchAndReplace();
    s.pattern = QStringLiteral("ab");
    s.silent = true;
    int hits = 0;
    // There is no bound here: the loop ends when FindNext returns false, and until then the state
    // has to name an existing element.
    while (pou->GetElement(s.element)->FindNext(&s, pou))
        ++hits;
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(station()->FindHitCount(), 2);
    EXPECT_TRUE(window.isEmpty());
}

TEST_F(Find, TheSearchReachesTheEndOfTheLargestBody)
{
    QStringList lines;
    for (int i = 0; i < CLDPOU::kMaxNetworks; ++i)
        lines << QStringLiteral("A B (C | D) => Y");
    // Only the last network holds the pattern, so the first call has to pass through all the
    // networks before it without a hit.
    lines.last() = QStringLiteral("A B (C | needle) => Y");
    body(lines);
    EXPECT_EQ(findAllByNext(QStringLiteral("needle")), (QStringList{QStringLiteral("needle:5:6")}));
}

TEST_F(Find, ReplaceSplicesTheHitAndMarksThePou)
{
    struct Row {
        QString rung;
        QString pattern;
        QString replacement;
        int kind;
        QString before;  // the element's text before
        QString after;   // and after the replacement
        int position;    // the state's position after it
        QString held = QString();  // the text the element holds instead of the rung's (as a file may give it)
    };
    // The position after a replacement is the start of the hit plus the length of the new text,
    // less what is trimmed in front. Motor: 1 + 2 = 3. Alarm: 0 + 3 gives 3, less two leading
    // blanks is 1. For "end " it stays 4 although the text is then 3 long, because a cut at the
    // end does not move it.
    const QList<Row> rows = {
        {QStringLiteral("Motor => Y"), QStringLiteral("otor"), QStringLiteral("ix"), LDContact,
         QStringLiteral("Motor"), QStringLiteral("Mix"), 3},
        // Blank runs at both ends are trimmed; the position follows the cut.
        {QStringLiteral("A => Alarm"), QStringLiteral("A"), QStringLiteral("  B"), LDOutput, QStringLiteral("Alarm"),
         QStringLiteral("Blarm"), 1},
        {QStringLiteral("A => JMP:loop"), QStringLiteral("loop"), QStringLiteral("end "), LDJump,
         QStringLiteral("loop"), QStringLiteral("end"), 4},
        // A label of a blank and the letter: the new letter alone, the
        // position back by the blank.
        {QStringLiteral("A => JMP:L"), QStringLiteral("L"), QStringLiteral("M"), LDJump, QStringLiteral(" L"),
         QStringLiteral("M"), 1, QStringLiteral(" L")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rung.toStdString());
        // Each row gets a new project, so pou is assigned again and element pointers from the row
        // before must not be used.
        pou = ldtest::renewProject(project);
        body({row.rung});
        // The text after the last colon is the jump's label, "L" for "A => JMP:L". A rung without
        // a colon would give the whole rung and find no element, so held suits jump rows only.
        if (!row.held.isEmpty())
            ldtest::findElement(pou, row.kind, row.rung.section(QLatin1Char(':'), -1))->SetText(row.held);
        // Both flags are set to the opposite of what is expected, so that the replacement alone
        // can have changed them.
        pou->SetPOUChanged(false);
        pou->SetPOUCompiled(true);
        tagSearchAndReplace& s = pou->SearchState();
        s = tagSearchAndReplace();
        s.pattern = row.pattern;
        s.replacement = row.replacement;
        // Looked up by the text before the replacement, hence after held is applied. In the Alarm
        // row the contact A matches too and comes first, which is why the search runs on until it
        // reaches this element.
        CLDElement* target = element(row.kind, row.before);
        ASSERT_NE(target, nullptr);
        // Find up to the target's hit, then replace there.
        while (pou->GetElement(s.element)->FindNext(&s, pou) && s.element != target->GetID()) {
        }
        ASSERT_EQ(s.element, target->GetID());
        target->ReplaceMatch(&s, pou);
        EXPECT_EQ(target->GetText(), row.after);
        EXPECT_EQ(s.position, row.position);
        EXPECT_TRUE(pou->IsPOUChanged());
        EXPECT_FALSE(pou->IsPOUCompiled());
    }
}

TEST_F(Find, ReplaceLeavesTextsThatNoLongerMatch)
{
    body({"Motor => Y"});
    CLDElement* contact = element(LDContact, QStringLiteral("Motor"));
    ASSERT_NE(contact, nullptr);
    tagSearchAndReplace& s = pou->SearchState();
    s = tagSearchAndReplace();
    s.pattern = QStringLiteral("Motor");
    s.replacement = QStringLiteral("Pump");
    ASSERT_TRUE(pou->Root()->FindNext(&s, pou));
    // The state still points behind "Motor" at position 5, but those five characters now read
    // "Mover". ReplaceMatch compares the text at the hit again before it cuts.
    contact->SetText(QStringLiteral("Mover"));
    // Cleared after the body is built, so a set flag could only come from the refused replacement.
    pou->SetPOUChanged(false);
    contact->ReplaceMatch(&s, pou);
    EXPECT_EQ(contact->GetText(), QStringLiteral("Mover"));
    EXPECT_FALSE(pou->IsPOUChanged());
    // A state naming another element or a pin replaces nothing either.
    contact->SetText(QStringLiteral("Motor"));
    s.pinSide = 1;
    contact->ReplaceMatch(&s, pou);
    EXPECT_EQ(contact->GetText(), QStringLiteral("Motor"));
    s.pinSide = 0;
    // pinSide is back at 0, so the foreign element id is the only thing left that can stop the
    // replacement.
    s.element = contact->GetID() + 1;
    contact->ReplaceMatch(&s, pou);
    EXPECT_EQ(contact->GetText(), QStringLiteral("Motor"));
}

TEST_F(Find, NetworkLabelsAreCutToThirtyTwoBytesAndCommentsKeptWhole)
{
    body({"LBL: A => Y"});
    CLDNetwork* net = network(0);
    net->SetComment(QStringLiteral("  old comment  "));
    tagSearchAndReplace& s = pou->SearchState();
    s = tagSearchAndReplace();
    s.pattern = QStringLiteral("LBL");
    // 30 plain bytes, then a character of two bytes that would end at 32 + 1.
    s.replacement = QString(30, QLatin1Char('x')) + QStringLiteral("y中文");
    ASSERT_TRUE(net->FindNext(&s, pou));
    ASSERT_EQ(s.part, 9);
    net->ReplaceMatch(&s, pou);
    // 30 + 1 bytes fit; the next character would take bytes 32 and 33, so it is dropped whole and
    // the label ends at 31 bytes.
    EXPECT_EQ(net->GetLabel(), QString(30, QLatin1Char('x')) + QStringLiteral("y"));

    // The new label does not contain "old", so the first hit of the fresh search is in the
    // comment.
    s = tagSearchAndReplace();
    s.pattern = QStringLiteral("old");
    s.replacement = QStringLiteral("new");
    ASSERT_TRUE(net->FindNext(&s, pou));
    ASSERT_EQ(s.part, 6);
    net->ReplaceMatch(&s, pou);
    // The blanks at both ends stay, unlike in the operand texts, where a replacement trims them.
    EXPECT_EQ(net->GetComment(), QStringLiteral("  new comment  "));
}

// An assignment element is searched input first, then its output pins in
// order, then the next output of its rung; find next passes a hidden output
// pin that find all reports. One standing for a nested box answers the
// text test with the box's texts.
TEST_F(Find, AssignmentElementsSearchTheirPinsInOrder)
{
    body({"A => MOV(xab -> yab zab), abY", "<ADD IN0=<SUB IN0=xq IN1=P> IN1=R | OUT=N> => Y"});
    CLDBracket* assign = nullptr;
    CLDBracket* forwarding = nullptr;
    // Both elements are of one class and differ by mode: 2 is the assignment, the other stands for
    // the SUB box nested in the ADD. The conditional picks the pointer that is assigned.
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBracket*>(e); b && !b->IsDetached())
            (b->GetMode() == 2 ? assign : forwarding) = b;
    ASSERT_TRUE(assign && forwarding);
    // Writes a hit as kind, pin side/pin index and position, with a plain 0 for the element's own
    // text. So "4 2/1:3" is the second output pin of the assignment, zab, with the hit ending at
    // 3.
    auto nextHits = [this](const QString& pattern) {
        return findAllByNext(pattern, false, false, [](const tagSearchAndReplace& s, CLDElement* hit) {
            const QString pin = s.pinSide ? QStringLiteral("%1/%2").arg(s.pinSide).arg(s.pinIndex) : QStringLiteral("0");
            return QStringLiteral("%1 %2:%3").arg(hit->GetKind()).arg(pin).arg(s.position);
        });
    };
    EXPECT_EQ(nextHits(QStringLiteral("ab")),
              (QStringList{QStringLiteral("4 1/0:3"), QStringLiteral("4 2/0:3"), QStringLiteral("4 2/1:3"),
                           QStringLiteral("6 0:2")}));
    assign->GetOutPin(1)->m_bShown = false;
    EXPECT_EQ(nextHits(QStringLiteral("zab")), QStringList());
    window.clear();
    pou->OnSearch(QStringLiteral("zab"), false, false);
    EXPECT_EQ(window.size(), 1) << window.join(QLatin1Char('\n')).toStdString();

    // The text test takes a state of its own, so the search state of the pou is left alone.
    tagSearchAndReplace t;
    // xq is written only at an input of the nested SUB, so the answer has to come from that box.
    t.pattern = QStringLiteral("xq");
    EXPECT_TRUE(forwarding->TestText(&t, pou));
    t.pattern = QStringLiteral("nowhere");
    EXPECT_FALSE(forwarding->TestText(&t, pou));
}

TEST_F(Find, TheTextTestOfNetworksAndOperands)
{
    body({"START: Motor => Y"});
    network(0)->SetComment(QStringLiteral("pump"));
    tagSearchAndReplace s;
    s.pattern = QStringLiteral("start");
    EXPECT_TRUE(network(0)->TestText(&s, pou));
    s.wholeWord = true;
    // START contains STAR, so whole word is what makes this fail.
    s.pattern = QStringLiteral("STAR");
    EXPECT_FALSE(network(0)->TestText(&s, pou));
    // The comment counts only while network comments are shown.
    s = tagSearchAndReplace();
    s.pattern = QStringLiteral("pump");
    EXPECT_FALSE(network(0)->TestText(&s, pou));  // no options: nothing shown
    auto* options = new COptionsInfo;
    options->InitOptionsValue();
    CGlobalFunc::SetOptionsInfo(options);
    options->SetLDShowNetNodeComment(false);
    EXPECT_FALSE(network(0)->TestText(&s, pou));
    options->SetLDShowNetNodeComment(true);
    EXPECT_TRUE(network(0)->TestText(&s, pou));
    // The options are global, and the check above that runs without options depends on none being
    // set. Left in place, they would carry over into later tests.
    CGlobalFunc::SetOptionsInfo(nullptr);
    s.pattern = QStringLiteral("mot");
    EXPECT_TRUE(element(LDContact, QStringLiteral("Motor"))->TestText(&s, pou));
    s.matchCase = true;
    s.pattern = QStringLiteral("MOT");
    EXPECT_FALSE(element(LDContact, QStringLiteral("Motor"))->TestText(&s, pou));
}

TEST_F(Find, AFoundTextOpensTheInPlaceEditor)
{
    body({"START: Motor => Y", "B => JMP:start"});
    CLDView view(pou);
    view.resize(900, 500);
    // Laid out before the rows are filled, because they copy the text and label rectangles that
    // the editor's place is compared with.
    view.getScene()->Shape();
    struct Row {
        CLDElement* element;
        int part;
        int offset;
        int length;
        QString text;
        QString selected;
        QRectF over;
    };
    CLDElement* contact = element(LDContact, QStringLiteral("Motor"));
    CLDElement* jump = element(LDJump, QStringLiteral("start"));
    ASSERT_TRUE(contact && jump);
    const QList<Row> rows = {
        {contact, 5, 1, 3, QStringLiteral("Motor"), QStringLiteral("oto"), contact->GetTextRect()},
        {network(0), 9, 0, 5, QStringLiteral("START"), QStringLiteral("START"), network(0)->GetLabelRect()},
        {jump, 5, 2, 2, QStringLiteral("start"), QStringLiteral("ar"), jump->GetTextRect()},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.element, nullptr);
        CFind find;
        // The last two arguments, 0 and -1, name no pin; the position refused further down passes
        // 1 and 0 there.
        find.SetFindPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(row.element->GetID()),
                             0, 0, -1);
        find.SetTextFindInfo(row.part, row.offset, row.length);
        ASSERT_TRUE(row.element->LocateTextRange(&find.GetElementPosition(), &view)) << row.text.toStdString();
        // Asked for again in each row, since the rows open their texts one after another without
        // closing the editor between them.
        CLabelEdit* edit = view.getScene()->GetLabelEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), row.text);
        EXPECT_EQ(edit->textCursor().selectedText(), row.selected);
        // Over the found text as the view shows it.
        EXPECT_EQ(edit->parentWidget(), view.viewport());
        // The editor is a child of the viewport, so the scene rectangle has to be mapped to
        // viewport coordinates first.
        EXPECT_EQ(edit->geometry().topLeft(), view.mapFromScene(row.over.topLeft()));
        EXPECT_EQ(edit->width(), int(row.over.width()));
        EXPECT_EQ(edit->font().family(), CLDView::m_Font.family());
        EXPECT_EQ(edit->font().pointSizeF(), CLDView::m_Font.pointSizeF());
    }
    EXPECT_EQ(pou->CurrentEdit().element, rows.last().element->GetID());
    EXPECT_EQ(pou->CurrentEdit().start, 2);
    // The end lies behind the last selected character: offset 2 plus length 2 for the "ar" in
    // start.
    EXPECT_EQ(pou->CurrentEdit().end, 4);
    view.show();
    vp::test::saveScreenshot(&view, QStringLiteral("ld_found_text_editor"));

    // A pin position or another part opens nothing.
    CFind pin;
    pin.SetFindPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(),
                        qint16(rows.first().element->GetID()), 0, 1, 0);
    // Part 5 at offset 0 is valid for this contact, so the pin in the position is what causes the
    // refusal.
    pin.SetTextFindInfo(5, 0, 1);
    EXPECT_FALSE(rows.first().element->LocateTextRange(&pin.GetElementPosition(), &view));
    // The refused call also clears the current edit that the jump row had left behind.
    EXPECT_EQ(pou->CurrentEdit().element, -1);
    view.getScene()->Enter(5, 5, true);
}

}  // namespace
