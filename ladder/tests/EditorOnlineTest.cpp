// The LD editor window online against the real SoftPlcHost on 127.0.0.1:
// the diagram registers the variables it shows, shows their values and the
// power flow, refuses writes to a read-only login and releases everything
// when the values are switched off.

#include "StOnlineFixture.h"

#include "EditorTestSupport.h"
#include "LDTestSupport.h"

#include <ladder/CLDEditorWin.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <ladder/CLabelEdit.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <serialize/ProjectFile.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

class LdEditorOnline : public sttest::StOnline {};

TEST_F(LdEditorOnline, TheEditorShowsValuesAndPowerFlowFromSoftPlcHost)
{
    builder.group(QStringLiteral("GV_Group"),
                  QStringLiteral("VAR_GLOBAL A : BOOL; B : BOOL; C AT %MX10.0 : BOOL; Y : BOOL; Z : BOOL; END_VAR"));
    builder.pou(QStringLiteral("PROGRAM MAIN"), QString(), vp::PouLang::LD);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    QString why;
    ASSERT_TRUE(ldtest::buildBody(main, {QStringLiteral("A (B | C) => Y"), QStringLiteral("C => Z")}, &why))
        << why.toStdString();
    var(QStringLiteral("A"))->SetComment(QStringLiteral("启动"));
    var(QStringLiteral("A"))->SetRefName(QStringLiteral("K-A"));
    var(QStringLiteral("Y"))->SetComment(QStringLiteral("lamp"));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(CAppGlobalFunc::GetOnlineProjectFlag(), 1);
    ASSERT_TRUE(main->CanBeOnLine()) << "the compile left MAIN unchanged";
    ASSERT_FALSE(CAppGlobalFunc::GetOnLineIdleFlag());

    // Opened online: the diagram registers what it shows, globals that
    // MAIN's table does not hold, and the container reads them from then on.
    vp::test::ScriptedUiHost ui;
    auto win = std::make_unique<CLDEditorWin>(main, nullptr);
    win->resize(900, 600);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->setActived(true);
    win->showRTValueField(true);
    win->refreshRtValue();
    const QList<CBaseDB*> monitored = CAppGlobalFunc::GetOnlineMonitorList();
    for (const char* name : {"A", "B", "C", "Y", "Z"})
        EXPECT_TRUE(monitored.contains(var(QLatin1String(name)))) << name;
    EXPECT_EQ(c->ReadListSize(), 5) << "the container reads what the diagram shows";
    // The display texts are never saved: the diagram derives them when it
    // opens, online as offline.
    struct Shown {
        int kind;
        const char* operand;
        const char* comment;
        const char* kks;
        const char* address;
    };
    const Shown texts[] = {
        {LDContact, "A", "启动", "K-A", ""},
        {LDContact, "C", "", "", "%MX10.0"},
        {LDOutput, "Y", "lamp", "", ""},
    };
    for (const Shown& row : texts) {
        SCOPED_TRACE(row.operand);
        auto* e = qobject_cast<CLDOperandElement*>(ldtest::findElement(main, row.kind, QLatin1String(row.operand)));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetCommentText(), QString::fromUtf8(row.comment));
        EXPECT_EQ(e->GetKKSText(), QLatin1String(row.kks));
        EXPECT_EQ(e->GetAddressText(), QLatin1String(row.address));
    }

    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("A")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("B")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_TRUE(c->RefreshOnlineValues());
    // The periodic refresh lays the diagram out and computes its power flow.
    win->refreshRtValue();
    QApplication::processEvents();

    CLDElement* y = nullptr;
    CLDElement* a = nullptr;
    for (CLDElement* e : main->Elements()) {
        if (e->GetKind() == LDOutput && e->GetText() == QLatin1String("Y"))
            y = e;
        if (e->GetKind() == LDContact && e->GetText() == QLatin1String("A"))
            a = e;
    }
    ASSERT_TRUE(y && a);
    bool fill = false;
    QString text = y->GetText();
    main->GetTextAndColor(text, fill, y->TextInfo(), false, static_cast<CLDOperandElement*>(y)->GetOnlineVar());
    EXPECT_EQ(text, QStringLiteral("Y=TRUE  "));
    EXPECT_TRUE(fill);
    EXPECT_TRUE(y->IsPowerIn());
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_online_softplc")).isEmpty());
    const QImage shot = win->grab().toImage();
    int powered = 0;
    for (int yy = 0; yy < shot.height(); ++yy)
        for (int xx = 0; xx < shot.width(); ++xx)
            powered += (shot.pixel(xx, yy) & 0xFFFFFF) == (GetLDColor(12).rgb() & 0xFFFFFF);
    EXPECT_GT(powered, 0) << "power flow drawn";

    // A read-only login: a double click on a contact writes nothing.
    CAppGlobalFunc::setOnlineAccess(1);
    ui.expectMessage(QStringLiteral("权限不足！"), vp::ui::Ok);
    CLDView* view = win->getLdView();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view->mapFromScene(static_cast<CLDOperandElement*>(a)->GetSymbolRect().center()));
    EXPECT_EQ(ui.pending(), 0);
    CAppGlobalFunc::setOnlineAccess(0);

    // Offline, values off: nothing of the diagram stays registered.
    c->GoOffline();
    win->showRTValueField(false);
    for (const char* name : {"A", "B", "C", "Y", "Z"})
        EXPECT_EQ(var(QLatin1String(name))->GetOnlineRefNum(), 0) << name;
    EXPECT_EQ(static_cast<CLDOperandElement*>(y)->GetOnlineVar(), nullptr);
    win.reset();
}

// The whole road: a rung drawn with input events in the editor (contact,
// parallel contact, TON box with its instance and PT, coil), saved through
// the project file and read back into a fresh station, compiled,
// downloaded to SoftPlcHost and shown online until the timer has elapsed.
TEST_F(LdEditorOnline, DrawSaveReopenCompileDownloadAndWatchTheTimer)
{
    builder.group(QStringLiteral("GV_Group"), QStringLiteral("VAR_GLOBAL A : BOOL; B : BOOL; Y : BOOL; E : TIME; END_VAR"));
    builder.pou(QStringLiteral("PROGRAM MAIN VAR T1 : TON; END_VAR"), QString(), vp::PouLang::LD);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);

    ldtest::TestMainWin mainWin;
    vp::test::ScriptedUiHost ui;
    auto win = std::make_unique<CLDEditorWin>(main, nullptr);
    win->resize(1000, 600);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    CLDView* view = win->getLdView();
    CLDScene* scene = view->getScene();
    auto press = [&](const QPointF& p) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(p));
        QApplication::processEvents();
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        mainWin.enableAll();
        QTest::keyClick(view, k, mods);
        QApplication::processEvents();
    };
    auto type = [&](const QString& text) {
        CLabelEdit* edit = scene->GetLabelEdit();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        if (CLabelEdit* still = scene->GetLabelEdit())
            QTest::keyClick(still, Qt::Key_Return);
        QApplication::processEvents();
    };
    auto element = [&](int kind, const QString& text) -> CLDElement* {
        for (CLDElement* e : main->Elements())
            if (!e->IsDetached() && e->GetKind() == kind && e->GetText() == text)
                return e;
        return nullptr;
    };

    auto* network = qobject_cast<CLDNetwork*>(main->GetElement(main->Root()->GetChildID(0)));
    press(network->GetRect().topLeft() + QPointF(network->GetNumberRect().width() / 2, network->GetRect().height() / 2));
    key(Qt::Key_F3);
    auto* a = qobject_cast<CLDContact*>(element(5, QStringLiteral("???")));
    ASSERT_NE(a, nullptr);
    press(a->GetTextRect().center());
    type(QStringLiteral("A"));
    ASSERT_EQ(main->GetElement(a->GetID())->GetText(), QStringLiteral("A"));

    press(a->GetSymbolRect().center());
    key(Qt::Key_F9, Qt::ControlModifier);
    auto* box = qobject_cast<CLDBox*>(element(3, QStringLiteral("AND")));
    ASSERT_NE(box, nullptr);
    const int boxID = box->GetID();
    press(box->GetTypeNameRect().center());
    type(QStringLiteral("TON"));
    box = qobject_cast<CLDBox*>(main->GetElement(boxID));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetText(), QStringLiteral("TON"));
    // EN and ENO off: IN and Q carry the power.
    press(box->GetFrameRect().center());
    key(Qt::Key_E, Qt::ControlModifier);
    box = qobject_cast<CLDBox*>(main->GetElement(boxID));
    ASSERT_FALSE(box->GetInPin(0)->m_bShown);
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    press(box->GetTextRect().center());
    type(QStringLiteral("T1"));
    box = qobject_cast<CLDBox*>(main->GetElement(boxID));
    ASSERT_EQ(box->GetInstanceName(), QStringLiteral("T1"));
    for (const char* pinName : {"PT", "ET"}) {
        box = qobject_cast<CLDBox*>(main->GetElement(boxID));
        CLDPin* pin = nullptr;
        for (CLDInPin* p : box->InPins())
            if (p->GetPinName() == QLatin1String(pinName))
                pin = p;
        for (CLDOutPin* p : box->OutPins())
            if (p->GetPinName() == QLatin1String(pinName))
                pin = p;
        ASSERT_NE(pin, nullptr) << pinName;
        press(pin->m_rcOperand.center());
        type(QLatin1String(pinName) == QLatin1String("PT") ? QStringLiteral("T#100ms") : QStringLiteral("E"));
    }

    box = qobject_cast<CLDBox*>(main->GetElement(boxID));
    press(box->GetFrameRect().center());
    key(Qt::Key_F6);
    auto* y = qobject_cast<CLDOutput*>(element(6, QStringLiteral("???")));
    ASSERT_NE(y, nullptr);
    press(y->GetTextRect().center());
    type(QStringLiteral("Y"));

    a = qobject_cast<CLDContact*>(element(5, QStringLiteral("A")));
    press(a->GetSymbolRect().center());
    key(Qt::Key_F10);
    auto* b = qobject_cast<CLDContact*>(element(5, QStringLiteral("???")));
    ASSERT_NE(b, nullptr);
    press(b->GetTextRect().center());
    type(QStringLiteral("B"));
    EXPECT_EQ(ldtest::describe(main).count(QStringLiteral("TON")), 1) << ldtest::describe(main).toStdString();
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_road_drawn")).isEmpty());

    // Saved and read back into a fresh station: the same POU, byte for
    // byte, and the same body. (A station read without its libraries knows
    // no TON, so the model dumps would differ in T1's line.)
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("road.vpk"));
    const QByteArray drawn = ldtest::saveBytes(main);
    const QString body = ldtest::describe(main);
    ASSERT_TRUE(vp::ProjectFile::write(path, *st()).ok());
    {
        CStation fresh;
        const vp::ProjectFile::Result read = vp::ProjectFile::read(path, fresh);
        ASSERT_TRUE(read.ok()) << read.detail.toStdString();
        auto* loaded = qobject_cast<CLDPOU*>(fresh.POUs().Lookup(QStringLiteral("MAIN")));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(ldtest::saveBytes(loaded), drawn);
        EXPECT_EQ(ldtest::describe(loaded), body);
    }

    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(main->CanBeOnLine()) << "the compile left MAIN unchanged";
    // Online with the editor open: the values switched on, the diagram's
    // registration reaches the container's read list.
    win->setActived(true);
    win->showRTValueField(true);
    win->refreshRtValue();
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("A")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(5), 5) << sim.process.log();
    ASSERT_TRUE(c->RefreshOnlineValues());
    EXPECT_EQ(var(QStringLiteral("Y"))->GetOnlineValue(), QStringLiteral("FALSE")) << "50 ms: the timer runs";
    ASSERT_EQ(stepCycles(10), 10) << sim.process.log();
    ASSERT_TRUE(c->RefreshOnlineValues());
    // The periodic refresh lays the diagram out and computes its power flow.
    win->refreshRtValue();
    QApplication::processEvents();
    y = qobject_cast<CLDOutput*>(element(6, QStringLiteral("Y")));
    ASSERT_NE(y, nullptr);
    bool fill = false;
    QString text = y->GetText();
    main->GetTextAndColor(text, fill, y->TextInfo(), false, y->GetOnlineVar());
    EXPECT_EQ(text, QStringLiteral("Y=TRUE  "));
    EXPECT_TRUE(y->IsPowerIn());
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_road_online")).isEmpty());

    c->GoOffline();
    win->showRTValueField(false);
    win.reset();
}

// What only the diagram shows (a block member, globals outside the POU's
// table, members of structures and instances) gets its value once the
// diagram shows it: the editor opened online and grown, a zoom, a scroll,
// and online again after going offline; a member written from the diagram
// is that member. Each step is the user's or the workbench's; the container
// defines its read list itself.
TEST_F(LdEditorOnline, WhatOnlyTheDiagramShowsGetsItsValue)
{
    builder.type(QStringLiteral("TYPE PointT : STRUCT B : BOOL; C : BOOL; N : INT; M : INT; END_STRUCT END_TYPE"));
    builder.group(QStringLiteral("GV_Group"),
                  QStringLiteral("VAR_GLOBAL G_IN : BOOL; G_TOP : BOOL; G_R : BOOL; G_R_Y : BOOL; G_Z : BOOL; G_Z_Y : BOOL;"
                                 " G_S : BOOL; G_S_Y : BOOL; F : BOOL; ARR : ARRAY[0..3] OF BOOL; GP : PointT; END_VAR"));
    builder.pou(QStringLiteral("PROGRAM MAIN VAR T1 : TON; P : PointT; END_VAR"), QString(), vp::PouLang::LD);
    builder.pou(QStringLiteral("PROGRAM OTHER VAR X : BOOL; END_VAR"), QString());
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("OTHER"), QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(setBody(QStringLiteral("OTHER"), "X := TRUE;"));
    vp::test::ScriptedUiHost ui;
    // Networks: 0 the block member, 1 an array's element, members (of a
    // program's structure, of a global one, of the block's instance) and
    // another program's variable on contacts, members on a coil, on box pins
    // and on an assignment element's pins, 2 shown once the window grows, 6
    // shown by a zoom out, 30 by a scroll; fillers between.
    QStringList rungs{QStringLiteral("G_IN <TON:T1 ~EN IN PT=T#0ms | ~ENO Q ET=> => G_TOP"),
                      QStringLiteral("ARR[2] P.B GP.B T1.Q OTHER.X <ADD IN0=P.N IN1=GP.N | OUT=P.M> => GP.C, MOV(P.M -> GP.M)"),
                      QStringLiteral("G_R => G_R_Y")};
    while (rungs.size() < 6)
        rungs << QStringLiteral("F => F");
    rungs << QStringLiteral("G_Z => G_Z_Y");
    while (rungs.size() < 30)
        rungs << QStringLiteral("F => F");
    rungs << QStringLiteral("G_S => G_S_Y");
    QString why;
    ASSERT_TRUE(ldtest::buildBody(main, rungs, &why)) << why.toStdString();
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    for (const char* name : {"G_IN", "G_R", "G_Z", "G_S", "ARR[2]", "MAIN.P.B", "GP.B"})
        ASSERT_TRUE(c->PrepareWriteValue(var(QLatin1String(name)), QStringLiteral("TRUE"))) << name;
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("MAIN.P.N")), QStringLiteral("5")));
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("GP.N")), QStringLiteral("7")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();

    // Opened online as the workbench opens it: values on, then shown, small
    // at first and then grown, and activated.
    auto win = std::make_unique<CLDEditorWin>(main, nullptr);
    win->showRTValueField(true);
    win->resize(900, 420);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->setInactiveView(true);
    CLDView* view = win->getLdView();
    auto network = [&](int index) { return main->GetElement(main->Root()->GetChildID(index))->GetRect(); };
    auto inView = [&](int index) { return view->visibleRect().intersects(network(index)); };
    auto element = [&](int kind, const char* operand) -> CLDOperandElement* {
        for (CLDElement* e : main->Elements())
            if (auto* o = qobject_cast<CLDOperandElement*>(e);
                o && !o->IsDetached() && o->GetKind() == kind && o->GetText() == QLatin1String(operand))
                return o;
        return nullptr;
    };
    // The value the diagram writes beside the contact (the coil).
    auto shown = [&](const char* operand, int kind = LDContact) {
        CLDOperandElement* e = element(kind, operand);
        return e ? e->OnlineValue(main) : QStringLiteral("<no element>");
    };
    // A pin's operand as the diagram draws it.
    auto pinShown = [&](const CLDPin* pin) {
        if (!pin)
            return QStringLiteral("<no pin>");
        QString text = pin->GetText();
        bool fill = false;
        main->GetTextAndColor(text, fill, pin->m_textInfo, false, pin->GetOnlineVar());
        return text;
    };
    auto boxPin = [&](const char* name) -> const CLDPin* {
        for (CLDElement* e : main->Elements())
            if (auto* box = qobject_cast<CLDBox*>(e); box && !box->IsDetached() && box->GetText() == QLatin1String("ADD")) {
                for (const CLDInPin* pin : box->InPins())
                    if (pin->GetPinName() == QLatin1String(name))
                        return pin;
                for (const CLDOutPin* pin : box->OutPins())
                    if (pin->GetPinName() == QLatin1String(name))
                        return pin;
            }
        return nullptr;
    };
    auto bracket = [&]() -> CLDBracket* {
        for (CLDElement* e : main->Elements())
            if (auto* b = qobject_cast<CLDBracket*>(e); b && !b->IsDetached())
                return b;
        return nullptr;
    };
    // One cycle of the container's reading, then the workbench's refresh.
    auto readAndRefresh = [&] {
        ASSERT_TRUE(c->RefreshOnlineValues());
        win->refreshRtValue();
        QApplication::processEvents();
    };
    ASSERT_TRUE(inView(0));
    ASSERT_FALSE(inView(2)) << "the small window shows the first networks only";
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    // The box's flow output is the instance's Q: its value gives the
    // power after the box.
    EXPECT_EQ(var(QStringLiteral("MAIN.T1.Q"))->GetOnlineValue(), QStringLiteral("TRUE")) << "opened online: a block member";
    EXPECT_TRUE(element(LDOutput, "G_TOP")->IsPowerIn()) << "opened online: the power after the block";
    EXPECT_EQ(shown("G_IN"), QStringLiteral("TRUE")) << "opened online: a global outside the table";
    EXPECT_EQ(shown("ARR[2]"), QStringLiteral("TRUE")) << "opened online: an array's element";
    EXPECT_EQ(shown("P.B"), QStringLiteral("TRUE")) << "opened online: a program structure's member";
    EXPECT_EQ(shown("GP.B"), QStringLiteral("TRUE")) << "opened online: a global structure's member";
    EXPECT_EQ(shown("T1.Q"), QStringLiteral("TRUE")) << "opened online: the block instance's member";
    EXPECT_EQ(shown("OTHER.X"), QStringLiteral("TRUE")) << "opened online: another program's variable";
    EXPECT_EQ(shown("GP.C", LDOutput), QStringLiteral("TRUE")) << "opened online: a coil on a member";
    EXPECT_EQ(pinShown(boxPin("IN0")), QStringLiteral("P.N=5  ")) << "opened online: a box input on a member";
    EXPECT_EQ(pinShown(boxPin("IN1")), QStringLiteral("GP.N=7  ")) << "opened online: a box input on a member";
    EXPECT_EQ(pinShown(boxPin("OUT")), QStringLiteral("P.M=12  ")) << "opened online: a box output on a member";
    ASSERT_NE(bracket(), nullptr);
    EXPECT_EQ(pinShown(bracket()->GetInPin()), QStringLiteral("P.M=12  "))
        << "opened online: an assignment's source on a member";
    EXPECT_EQ(pinShown(bracket()->OutPins().value(0)), QStringLiteral("GP.M=12  "))
        << "opened online: an assignment's target on a member";
    EXPECT_EQ(shown("G_R"), QString()) << "not shown, not read";

    // Written from the diagram: a double click on the member's contact
    // offers the member itself.
    QString asked;
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
        auto* dialog = static_cast<CDlgWriteVar*>(d);
        asked = dialog->fullName();
        dialog->setValue(QStringLiteral("FALSE"));
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("ld_editor_online_write_member")).isEmpty());
        EXPECT_TRUE(dialog->Write());
        return d->result();
    });
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                       view->mapFromScene(element(LDContact, "P.B")->GetSymbolRect().center()));
    EXPECT_EQ(ui.pending(), 0) << "the write dialog was offered";
    EXPECT_EQ(asked, QStringLiteral("P.B"));
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    EXPECT_EQ(shown("P.B"), QStringLiteral("FALSE")) << "written from the diagram";
    EXPECT_EQ(shown("GP.C", LDOutput), QStringLiteral("FALSE")) << "written from the diagram";

    win->resize(900, 700);
    QApplication::processEvents();
    ASSERT_TRUE(inView(2));
    ASSERT_FALSE(inView(6));
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    EXPECT_EQ(shown("G_R"), QStringLiteral("TRUE")) << "grown";
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_online_members")).isEmpty());

    // Nothing changed: the refresh does not register again.
    QSignalSpy announced(st(), &CStation::notifyMonitorVarChange);
    win->refreshRtValue();
    win->refreshRtValue();
    EXPECT_EQ(announced.count(), 0) << "refreshes with nothing new to show";

    auto wheel = [&](int delta, int times) {
        const QPoint p(50, 50);
        for (int i = 0; i < times; ++i) {
            QWheelEvent event(p, view->viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &event);
        }
        QApplication::processEvents();
    };
    const float zoom = CGlobalFunc::GetZoomRatio();
    view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    wheel(-120, 8);
    ASSERT_EQ(view->verticalScrollBar()->value(), 0) << "the zoom keeps the top";
    ASSERT_TRUE(inView(6)) << "zoomed out";
    ASSERT_FALSE(inView(30));
    // The refresh after the zoom registers what came into view; the cycle
    // after it reads it.
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    EXPECT_EQ(shown("G_Z"), QStringLiteral("TRUE")) << "zoomed out";
    wheel(120, 8);
    EXPECT_NEAR(CGlobalFunc::GetZoomRatio(), zoom, 1e-4);

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(inView(30));
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    EXPECT_EQ(shown("G_S"), QStringLiteral("TRUE")) << "scrolled";
    EXPECT_TRUE(element(LDOutput, "G_S_Y")->IsPowerIn()) << "scrolled";
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_online_scrolled")).isEmpty());

    // Offline, and online again as the workbench switches the values.
    c->GoOffline();
    win->showRTValueField(false);
    EXPECT_EQ(shown("G_S"), QString());
    EXPECT_EQ(bracket()->OutPins().value(0)->GetOnlineVar(), nullptr) << "offline: the assignment's target lets go";
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    win->showRTValueField(true);
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("G_S")), QStringLiteral("FALSE")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(readAndRefresh());
    EXPECT_EQ(shown("G_S"), QStringLiteral("FALSE")) << "online again";

    c->GoOffline();
    win->showRTValueField(false);
    win.reset();
}

// A block's body opened online through its instance (a double click on the
// instance's box) shows that instance's members: its own structure's, its
// inner block's, and a global structure's as it is.
TEST_F(LdEditorOnline, ABlockShownThroughItsInstanceShowsTheInstancesMembers)
{
    builder.type(QStringLiteral("TYPE PointT : STRUCT B : BOOL; C : BOOL; END_STRUCT END_TYPE"));
    builder.group(QStringLiteral("GV_Group"), QStringLiteral("VAR_GLOBAL G_IN : BOOL; G_TOP : BOOL; GP : PointT; END_VAR"));
    builder.pou(QStringLiteral("FUNCTION_BLOCK FBM VAR_INPUT IN : BOOL; END_VAR VAR P : PointT; T2 : TON; END_VAR"),
                QString(), vp::PouLang::LD);
    builder.pou(QStringLiteral("PROGRAM MAIN VAR FB1 : FBM; END_VAR"), QString(), vp::PouLang::LD);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* main = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
    auto* fbm = qobject_cast<CLDPOU*>(builder.pouNamed(QStringLiteral("FBM")));
    ASSERT_TRUE(main && fbm);
    QString why;
    ASSERT_TRUE(ldtest::buildBody(main, {QStringLiteral("<FBM:FB1 EN IN=G_IN | ENO> => G_TOP")}, &why))
        << why.toStdString();
    ASSERT_TRUE(ldtest::buildBody(fbm, {QStringLiteral("IN P.B GP.B => P.C"), QStringLiteral("T2.Q => GP.C")}, &why))
        << why.toStdString();
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    for (const char* name : {"G_IN", "MAIN.FB1.P.B", "GP.B"})
        ASSERT_TRUE(c->PrepareWriteValue(var(QLatin1String(name)), QStringLiteral("TRUE"))) << name;
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();

    auto open = [](CLDPOU* pou) {
        auto win = std::make_unique<CLDEditorWin>(pou, nullptr);
        win->showRTValueField(true);
        win->resize(900, 600);
        win->show();
        return win;
    };
    auto mainWin = open(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWin.get()));
    mainWin->setInactiveView(true);
    CLDBox* box = nullptr;
    for (CLDElement* e : main->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached() && b->GetInstanceName() == QLatin1String("FB1"))
            box = b;
    ASSERT_NE(box, nullptr);
    CLDView* mainView = mainWin->getLdView();
    QTest::mouseDClick(mainView->viewport(), Qt::LeftButton, Qt::NoModifier,
                       mainView->mapFromScene(box->GetFrameRect().center()));
    ASSERT_EQ(fbm->GetFBInstanceName(), QStringLiteral("MAIN.FB1"));
    ASSERT_NE(fbm->GetFBOnlineFather(), nullptr);

    // The block's window, as the workbench opens it for the instance.
    auto fbWin = open(fbm);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fbWin.get()));
    fbWin->setInactiveView(true);
    // The opened window registered what it shows; one cycle of reading and
    // the workbench's refresh.
    ASSERT_TRUE(c->RefreshOnlineValues());
    fbWin->refreshRtValue();
    QApplication::processEvents();
    auto shown = [&](int kind, const char* operand) {
        CLDElement* e = ldtest::findElement(fbm, kind, QLatin1String(operand));
        auto* o = qobject_cast<CLDOperandElement*>(e);
        return o ? o->OnlineValue(fbm) : QStringLiteral("<no element>");
    };
    EXPECT_EQ(shown(LDContact, "IN"), QStringLiteral("TRUE")) << "the instance's input";
    EXPECT_EQ(shown(LDContact, "P.B"), QStringLiteral("TRUE")) << "the instance's structure's member";
    EXPECT_EQ(shown(LDContact, "GP.B"), QStringLiteral("TRUE")) << "a global structure's member";
    EXPECT_EQ(shown(LDOutput, "P.C"), QStringLiteral("TRUE")) << "a coil on the instance's member";
    EXPECT_EQ(shown(LDContact, "T2.Q"), QStringLiteral("FALSE")) << "the inner block's member";
    EXPECT_EQ(shown(LDOutput, "GP.C"), QStringLiteral("FALSE")) << "a coil on a global structure's member";
    EXPECT_FALSE(vp::test::saveScreenshot(fbWin.get(), QStringLiteral("ld_editor_online_instance_members")).isEmpty());

    c->GoOffline();
    fbWin->showRTValueField(false);
    mainWin->showRTValueField(false);
    EXPECT_EQ(fbm->GetFBOnlineFather(), nullptr) << "the values switched off let go of the instance";
    EXPECT_EQ(fbm->GetFBInstanceName(), QString());
    fbWin.reset();
    mainWin.reset();
}

}  // namespace
