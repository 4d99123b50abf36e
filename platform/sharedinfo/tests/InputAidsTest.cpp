// The input aids of the editors offscreen: the automatic declaration and
// its dialog through the scripted UI host, the member list, the box-name
// completion list, the input help, the variable properties and the online
// write dialog (against a recording online container; the real simulator
// is met in the ST editor's online suite).

#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CDlgAutoVarDeclare.h>
#include <sharedinfo/CDlgVarShow.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/CInputAssistant.h>
#include <sharedinfo/COptionsInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;

namespace {

// An online container that records what the write dialog asks of it.
class RecordingOnline : public CBaseOnlineContainer {
public:
    // The log in order of arrival. Tests compare the whole list, so a missing commit, an
    // additional call or a changed order shows up.
    QStringList calls;
    // The answer of the two Prepare calls and of PresetValue. False plays a container that refuses
    // the value; the call is logged all the same.
    bool accept = true;
    bool PrepareWriteValue(CBaseDB* var, const QString& value) override
    {
        calls << QStringLiteral("write %1=%2").arg(var->GetName(), value);
        return accept;
    }
    bool PrepareForceValue(CBaseDB* var, const QString& value) override
    {
        calls << QStringLiteral("force %1=%2").arg(var->GetName(), value);
        return accept;
    }
    bool WriteVars(bool, bool) override
    {
        calls << QStringLiteral("WriteVars");
        return true;
    }
    bool ForceVars(bool) override
    {
        calls << QStringLiteral("ForceVars");
        return true;
    }
    bool ReleaseVars(const QList<CBaseDB*>& vars) override
    {
        // value(0) gives null for an empty list instead of reading past its end, and the entry
        // then carries no name. Only the first variable of the list is logged.
        calls << QStringLiteral("release %1").arg(vars.value(0) ? vars.value(0)->GetName() : QString());
        return true;
    }
    // Keyed by address, so an entry means something only while the project that owns the variable
    // lives.
    QMap<const CBaseDB*, QString> presets;
    bool PresetValue(CBaseDB* var, const QString& value) override
    {
        calls << QStringLiteral("preset %1=%2").arg(var->GetName(), value);
        // A refused preset must not replace an earlier accepted one. The write test relies on this
        // when it finds 5 again after "abc" was refused.
        if (accept)
            presets[var] = value;
        return accept;
    }
    // A variable without a preset gives an empty text, the default of the map lookup.
    QString PresetValueOf(const CBaseDB* var) const override { return presets.value(var); }
};

// An editor that takes a completion the way the editors do.
class Editor : public QObject {
    Q_OBJECT
public:
    // Stays empty for as long as the list delivers a choice through its signal, which is how a
    // test tells the two routes apart.
    QString taken;
public slots:
    void OnDealCompleteListCtrlRep(QString name) { taken = name; }
};

class InputAids : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The options are installed before the project is built and withdrawn after it is gone.
        options = new COptionsInfo;
        options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(options);
        project = std::make_unique<ProjectBuilder>();
        // The small project that all tests here share. Point and Counter are declared ahead of
        // Main, which uses both. Counter has an inner variable cnt next to its interface, so a
        // test can tell whether inner variables are offered, and Other exists to be reached from
        // Main.
        project->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL gCount : DINT; gLimit : INT; END_VAR"))
            .pou(QStringLiteral("FUNCTION_BLOCK Counter VAR_INPUT IN : BOOL; END_VAR VAR_OUTPUT OUT : BOOL; "
                                "CV : INT; END_VAR VAR cnt : INT; END_VAR"),
                 QString())
            .pou(QStringLiteral("FUNCTION Scale : REAL VAR_INPUT v : INT; END_VAR"), QString())
            .pou(QStringLiteral("PROGRAM Main VAR x : INT; y : BOOL; fb1 : Counter; pt : Point; "
                                "arr : ARRAY[1..3] OF Point; END_VAR"),
                 QString())
            .pou(QStringLiteral("PROGRAM Other VAR a : INT; b : BOOL; END_VAR"), QString());
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        main = project->pouNamed(QStringLiteral("Main"));
        counter = project->pouNamed(QStringLiteral("Counter"));
        ASSERT_NE(main, nullptr);
        ASSERT_NE(counter, nullptr);
        // Starts from an unchanged project, so that a set flag later on comes from the test's own
        // action.
        CAppGlobalFunc::SetModifiedProjectFlag(0);
    }
    void TearDown() override
    {
        // A container set by a test is a local of the test body and already destroyed when this
        // runs, so the station lets go of it before anything else.
        station()->SetBaseOnlineContainer(nullptr);
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CAppGlobalFunc::setOnlineAccess(0);
        // From here on main and counter point to freed POUs, as the project owns them.
        project.reset();
        CGlobalFunc::SetOptionsInfo(nullptr);
    }
    CStation* station() const { return project->station(); }
    CBaseDB* programVar(const QString& name)
    {
        // Preset to null because the lookup's own result is ignored: an unknown name then comes
        // back as null.
        CBaseDB* v = nullptr;
        station()->GetDBContainer().LookUpInPRG(QStringLiteral("Main"), name, v);
        return v;
    }

    COptionsInfo* options = nullptr;
    std::unique_ptr<ProjectBuilder> project;
    // Borrowed from the project, like counter, and valid only until it is reset.
    CPOU* main = nullptr;
    CPOU* counter = nullptr;
};

QStringList categoriesOf(CHelpManager* help)
{
    QStringList out;
    for (int i = 0; i < help->categories()->count(); ++i)
        out << help->categories()->item(i)->text();
    return out;
}

// The entries the filter leaves shown, in order.
QStringList shownEntries(CHelpManager* help)
{
    QStringList names;
    // The filter hides entries and does not remove them, so the count covers hidden ones too and
    // they have to be skipped here.
    for (int i = 0; i < help->entries()->topLevelItemCount(); ++i)
        if (!help->entries()->topLevelItem(i)->isHidden())
            names << help->entries()->topLevelItem(i)->text(0);
    return names;
}

QStringList listNames(QListWidget* list)
{
    QStringList out;
    // Takes the name kept in the item's user data, not the text the item displays.
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

}  // namespace

// The dialog proposes the type it was given (BOOL without one) and the
// comment and KKS of the place; the user may keep, rename or cancel; the
// declaration lands where the scope says and the model is marked changed.
TEST_F(InputAids, AutoVarDeclareProposesDeclaresAndTakesTheNewName)
{
    struct Case {
        const char* what;
        CPOU* pou;
        const char* name;
        const char* type;
        bool instance;
        const char* typedName;  // what the user types over the name (null: keeps it)
        int scope;              // scope row chosen (-1 keeps the first)
        bool accept;
        const char* proposed;   // the type the dialog shows first
        const char* declared;   // the name handed back
        const char* where;      // "Main" (program group), "Counter" (locals), "GV"
        int kind;               // group variables count as VarKind::Global
    };
    // The meaning of a scope row depends on the POU: row 1 is VAR_INPUT when Counter asks, row 3
    // is the group GV when Main asks. Variables kept in a group report VarKind::Global even when
    // they belong to a program, and that is why a plain declaration in Main expects Global.
    const Case cases[] = {
        {"contact operand, program", nullptr, "Start", "BOOL", false, nullptr, -1, true, "BOOL", "Start", "Main",
         vp::VarKind::Global},
        {"no type proposed", nullptr, "Lamp", "", false, nullptr, -1, true, "BOOL", "Lamp", "Main",
         vp::VarKind::Global},
        {"renamed in the dialog", nullptr, "tmp", "INT", false, "Speed", -1, true, "INT", "Speed", "Main",
         vp::VarKind::Global},
        {"instance of a block", nullptr, "C1", "Counter", true, nullptr, -1, true, "Counter", "C1", "Main",
         vp::VarKind::Global},
        {"STRING result into a global group", nullptr, "Msg", "STRING(80)", false, nullptr, 3, true, "STRING(80)",
         "Msg", "GV", vp::VarKind::Global},
        {"block input", nullptr, "Reset", "BOOL", false, nullptr, 1, true, "BOOL", "Reset", "Counter",
         vp::VarKind::Input},
        {"cancelled", nullptr, "Nope", "INT", false, nullptr, -1, false, "INT", "Nope", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the block input is declared from Counter. The other cases, the cancelled one and
        // the global group included, ask from Main.
        CPOU* pou = QString::fromUtf8(c.where) == QLatin1String("Counter") ? counter : main;
        QString name = QString::fromUtf8(c.name);
        // A marker address that is never followed. After a cancel var must be null, so the call
        // has to overwrite the marker itself and cannot pass by leaving the argument alone.
        CBaseDB* var = reinterpret_cast<CBaseDB*>(quintptr(1));
        ScriptedUiHost ui;
        // The handler runs inside AutoVarDeclare while its dialog is open, so the expectation must
        // be queued before the call.
        ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&](QDialog* d) {
            auto* dlg = static_cast<CDlgAutoVarDeclare*>(d);
            EXPECT_EQ(dlg->name(), QString::fromUtf8(c.name));
            EXPECT_EQ(dlg->type(), QString::fromUtf8(c.proposed));
            EXPECT_EQ(dlg->comment(), QStringLiteral("启动按钮"));
            EXPECT_EQ(dlg->kks(), QStringLiteral("10HAB01"));
            // Typing over the name is the only way the name handed back can differ: "tmp" goes in
            // and "Speed" comes out.
            if (c.typedName)
                dlg->nameEdit()->setText(QString::fromUtf8(c.typedName));
            if (c.scope >= 0)
                dlg->scopeBox()->setCurrentIndex(c.scope);
            if (QString::fromUtf8(c.what) == QLatin1String("contact operand, program")) {
                EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CDlgAutoVarDeclare")).isEmpty());
            }
            (c.accept ? dlg->okButton() : dlg->cancelButton())->click();
            return int(QDialog::Rejected);
        });
        // Cleared in each pass, otherwise the first declaration's mark would satisfy all later
        // cases.
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        const bool done = CGlobalFunc::AutoVarDeclare(name, QString::fromUtf8(c.type), pou, nullptr, var,
                                                      QStringLiteral("启动按钮"), QStringLiteral("10HAB01"),
                                                      c.instance);
        EXPECT_EQ(done, c.accept);
        EXPECT_EQ(name, QString::fromUtf8(c.declared));
        EXPECT_EQ(ui.pending(), 0);
        // A cancel leaves the name as it was, hands back no variable and declares nothing in the
        // program.
        if (!c.accept) {
            EXPECT_EQ(var, nullptr);
            EXPECT_EQ(programVar(name), nullptr);
            continue;
        }
        ASSERT_NE(var, nullptr);
        EXPECT_EQ(var->GetName(), name);
        EXPECT_EQ(var->GetComment(), QStringLiteral("启动按钮"));
        // The KKS text of the dialog is kept as the variable's reference name.
        EXPECT_EQ(var->GetRefName(), QStringLiteral("10HAB01"));
        EXPECT_EQ(var->GetTypeIndex(), c.kind);
        CBaseDB* found = nullptr;
        const QString where = QString::fromUtf8(c.where);
        if (where == QLatin1String("Main"))
            found = programVar(name);
        else if (where == QLatin1String("GV"))
            station()->GetDBContainer().Lookup(name, QStringLiteral("GV"), found);
        else
            counter->LookupLocalVar(name, found);
        // The same address, not merely the same name: the variable handed back is the one stored
        // in the container, so the caller can go on working with it.
        EXPECT_EQ(found, var);
        EXPECT_TRUE(pou->IsPOUChanged());
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    }
    // The declared type text was kept.
    EXPECT_EQ(programVar(QStringLiteral("C1"))->GetType(), QStringLiteral("Counter"));
}

// An action declares into its program and sees the program's variables.
TEST_F(InputAids, ActionsDeclareIntoAndSeeTheirProgram)
{
    project->child(QStringLiteral("Main"), QStringLiteral("Act"), vp::PouType::Action, vp::PouLang::ST, QString());
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    // Children are keyed by their qualified name, so "Act" alone is not the key here.
    CPOU* act = main->GetChildPOUMap().Lookup(QStringLiteral("Main.Act"));
    ASSERT_NE(act, nullptr);
    QWidget window;
    window.show();
    CInputAssistant assistant;
    // Holds the text before the cursor, a position and the widget being edited.
    tagInputInfo info{QStringLiteral("pt."), 0, 0, &window};
    // pt is declared in Main and not in the action, so members turn up only if the lookup goes on
    // to the parent program.
    ASSERT_TRUE(assistant.InputAssistant(act, &info));
    EXPECT_EQ(assistant.offeredNames(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));

    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog* d) {
        static_cast<CDlgAutoVarDeclare*>(d)->okButton()->click();
        return int(QDialog::Rejected);
    });
    QString name = QStringLiteral("Step");
    CBaseDB* var = nullptr;
    EXPECT_TRUE(CGlobalFunc::AutoVarDeclare(name, QStringLiteral("INT"), act, nullptr, var, QString(), QString(), false));
    // The variable is found in Main's group although the call was made with the action, and the
    // change mark is expected on Main.
    EXPECT_EQ(programVar(QStringLiteral("Step")), var);
    EXPECT_TRUE(main->IsPOUChanged());
}

// Nothing is offered for a name that is declared, names a POU or a type, is
// no identifier, or when the options switch the declaration off; a name in
// use typed into the dialog is refused with a message and the dialog stays.
TEST_F(InputAids, AutoVarDeclareRefusesWhatCannotBeDeclared)
{
    ScriptedUiHost ui;  // no prompt expected
    // In order: a variable of the program, a global, a member path, a number literal, a direct
    // address, a POU name, a type name, and two texts that are no identifiers.
    for (const char* text : {"x", "gCount", "pt.x", "16#FF", "%IX0.0", "Counter", "Point", "a b", ""}) {
        SCOPED_TRACE(text);
        QString name = QString::fromUtf8(text);
        CBaseDB* var = nullptr;
        EXPECT_FALSE(CGlobalFunc::AutoVarDeclare(name, QStringLiteral("INT"), main, nullptr, var, QString(),
                                                 QString(), false));
        // A refusal without a dialog leaves the caller's name untouched and gives no variable.
        EXPECT_EQ(name, QString::fromUtf8(text));
        EXPECT_EQ(var, nullptr);
    }
    QString name = QStringLiteral("NewOne");
    CBaseDB* var = nullptr;
    // The option is static, so it is switched back right after the check; the dialog further down
    // depends on it.
    COptionsInfo::SetVarAutoDec(false);
    EXPECT_FALSE(CGlobalFunc::AutoVarDeclare(name, QString(), main, nullptr, var, QString(), QString(), false));
    COptionsInfo::SetVarAutoDec(true);
    // A read-only POU is never changed.
    main->SetPOUReadOnlyOrRW(1);
    EXPECT_FALSE(CGlobalFunc::AutoVarDeclare(name, QString(), main, nullptr, var, QString(), QString(), false));
    // Back to writable, as the same POU has to accept a declaration below.
    main->SetPOUReadOnlyOrRW(0);
    // None of the refusals so far opened a dialog or a message: they are decided before the user
    // sees anything.
    EXPECT_TRUE(ui.records().isEmpty());

    // Three clicks on OK: the first fails on the name x, the second on the unknown type, the third
    // goes through with the array type. The name Fresh set for the second try is kept for the
    // third, so a refusal must not clear the fields.
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&](QDialog* d) {
        auto* dlg = static_cast<CDlgAutoVarDeclare*>(d);
        dlg->nameEdit()->setText(QStringLiteral("x"));  // taken
        dlg->okButton()->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->typeBox()->setEditText(QStringLiteral("NoSuchType"));
        dlg->nameEdit()->setText(QStringLiteral("Fresh"));
        dlg->okButton()->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->typeBox()->setEditText(QStringLiteral("ARRAY[1..4] OF INT"));
        dlg->okButton()->click();
        return int(QDialog::Rejected);
    });
    // One answer for each of the two refused clicks, in that order, and queued before the call
    // that opens the dialog.
    ui.expectMessage(QStringLiteral("已被使用"), vp::ui::Ok).expectMessage(QStringLiteral("无效"), vp::ui::Ok);
    EXPECT_TRUE(CGlobalFunc::AutoVarDeclare(name, QString(), main, nullptr, var, QString(), QString(), false));
    EXPECT_EQ(name, QStringLiteral("Fresh"));
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->GetDisplayType(), QStringLiteral("ARRAY[1..4] OF INT"));
    EXPECT_EQ(ui.pending(), 0);
}

// After a "." the members of the structure, the block instance (its
// interface only) or the program; after a partial name the variables and
// programs of the scope that begin with it.
TEST_F(InputAids, MemberListOffersWhatTheTextBeforeTheCursorReaches)
{
    QWidget window;
    window.resize(500, 400);
    auto* view = new QWidget(&window);
    view->setGeometry(0, 0, 500, 400);
    window.show();
    struct Case {
        const char* text;
        QStringList names;
    };
    // Only the last expression counts, so "IF fb1." and "x := p" are read from fb1 and p. fb1
    // offers IN, OUT and CV but not its inner cnt. Case is ignored, as "fb1.o" finds OUT, and an
    // array element offers the members of its element type.
    const Case cases[] = {
        {"pt.", {"x", "y"}},
        {"IF fb1.", {"IN", "OUT", "CV"}},
        {"fb1.o", {"OUT"}},
        {"arr[2].", {"x", "y"}},
        {"Other.", {"a", "b"}},
        {"Main.f", {"fb1"}},
        {"g", {"gCount", "gLimit"}},
        {"x := p", {"pt"}},
        {"O", {"Other"}},
    };
    // One assistant serves all cases, so each text has to replace the list of the one before.
    CInputAssistant assistant;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tagInputInfo info{QString::fromUtf8(c.text), 40, 30, view};
        ASSERT_TRUE(assistant.InputAssistant(main, &info));
        EXPECT_EQ(assistant.offeredNames(), c.names);
        CMemberListCtrl* list = assistant.GetMemberList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(list->inherits("CMemberListCtrl"));
        // The list is expected in the top-level window, not in the view that was passed in, so the
        // view's borders do not clip it.
        EXPECT_EQ(list->parentWidget(), &window);
        EXPECT_EQ(listNames(list), c.names);
        if (QString::fromUtf8(c.text) == QLatin1String("IF fb1.")) {
            EXPECT_FALSE(vp::test::saveScreenshot(&window, QStringLiteral("sharedinfo_CInputAssistant")).isEmpty());
        }
    }
    // Elementary variables have no members, so "x.", "y." and "pt.x." fail at the last dot.
    // "nothing." and "zz" match no name, and "a]." has a bracket that was never opened.
    for (const char* text : {"x.", "nothing.", "zz", "y.", "pt.x.", "a]."}) {
        SCOPED_TRACE(text);
        // A list left open by an earlier call closes as well.
        tagInputInfo open{QStringLiteral("pt."), 0, 0, view};
        // Opening a list first makes the check below mean something: the failed call has to close
        // it.
        ASSERT_TRUE(assistant.InputAssistant(main, &open));
        tagInputInfo info{QString::fromUtf8(text), 0, 0, view};
        EXPECT_FALSE(assistant.InputAssistant(main, &info));
        EXPECT_FALSE(assistant.isListVisible());
    }
    // Without a widget there is no place for the list, so even a text that has members is refused.
    tagInputInfo noView{QStringLiteral("pt."), 0, 0, nullptr};
    EXPECT_FALSE(assistant.InputAssistant(main, &noView));
}

// Texts an editor may hold never crash the assistant, the properties or
// the write dialog's name lookup; they offer or find nothing they should not.
TEST_F(InputAids, HostileTextsOfferNothingAndNeverCrash)
{
    QWidget window;
    window.show();
    // A very long name and, in the next line, thousands of open brackets with a single close: both
    // would show a scan that recurses per character or runs past the start of the text.
    const QString huge = QString(100000, QLatin1Char('a')) + QLatin1Char('.');
    const QString deep = QString(5000, QLatin1Char('[')) + QStringLiteral("pt].");
    // QString keeps its length, so the zero character sits inside the text and does not end it.
    // The lookup must not stop there and see plain pt.
    const QString nul = QStringLiteral("pt") + QChar(0) + QStringLiteral("x.");
    // arr runs from 1 to 3, so 0 and 4 lie just outside. The long index does not fit a 32-bit
    // integer, and "1,2" gives two indexes to an array of one dimension.
    const QStringList texts{QStringLiteral("]]]."),       QStringLiteral("[[[."),        QStringLiteral("a[."),
                            QStringLiteral("a]."),        QStringLiteral("...."),        QStringLiteral("pt..x."),
                            QStringLiteral("pt.[."),      QStringLiteral("arr[0]."),     QStringLiteral("arr[4]."),
                            QStringLiteral("arr[99999999999999]."), QStringLiteral("arr[-1]."), QStringLiteral("arr[1,2]."),
                            QStringLiteral("变量."),       nul,                          QStringLiteral("MAIN..x."),
                            QStringLiteral("fb1.IN."),    QStringLiteral("16#FF."),      QStringLiteral("%IX0.0."),
                            huge,                         deep};
    CInputAssistant assistant;
    for (const QString& text : texts) {
        // Only the start of the text goes into the trace, or a failure on the long name would
        // print all of it.
        SCOPED_TRACE(text.left(40).toStdString());
        tagInputInfo info{text, 0, 0, &window};
        EXPECT_FALSE(assistant.InputAssistant(main, &info));
        CDlgVarShow show;
        EXPECT_FALSE(show.Fill(text, main));
        // The same text also goes through the name lookup of the write dialog. Without a variable
        // its write button has to stay disabled.
        CDlgWriteVar write;
        write.setFullVarName(text);
        EXPECT_EQ(write.variable(), nullptr);
        EXPECT_FALSE(write.writeButton()->isEnabled());
    }
}

// The keys of the list: Down and Return choose, a letter or Escape hands
// the typing back, a focus loss reports.
TEST_F(InputAids, MemberListKeysChooseOrHandBack)
{
    QWidget window;
    window.resize(400, 300);
    QLineEdit editor(&window);
    window.show();
    // Qt gives keyboard focus only to widgets of the active window, so the window is made active
    // before the list is opened.
    QApplication::setActiveWindow(&window);
    CInputAssistant assistant;
    QSignalSpy chosen(&assistant, &CInputAssistant::SendMouseDoubleClick);
    QSignalSpy released(&assistant, &CInputAssistant::SendReleaseMemerList);
    QSignalSpy focusOut(&assistant, &CInputAssistant::SendFocusOut);
    struct Case {
        QList<int> keys;
        const char* text;  // typed text of the last key
        int chosen, released;
        const char* payload;
    };
    // The list opens with its first row current, so Return alone picks x and one Down leads to y.
    // A letter is handed back with its text for the editor to insert, Escape with an empty one.
    const Case cases[] = {
        {{Qt::Key_Return}, "", 1, 0, "x"},
        {{Qt::Key_Down, Qt::Key_Return}, "", 1, 0, "y"},
        {{Qt::Key_A}, "a", 0, 1, "a"},
        {{Qt::Key_Escape}, "", 0, 1, ""},
    };
    for (const Case& c : cases) {
        chosen.clear();
        released.clear();
        // Opened anew in each pass, since each key sequence ends with the list hidden.
        tagInputInfo info{QStringLiteral("pt."), 10, 10, &editor};
        ASSERT_TRUE(assistant.InputAssistant(main, &info));
        CMemberListCtrl* list = assistant.GetMemberList();
        for (int key : c.keys) {
            // Only the last key carries the typed text; the ones before it just move the
            // selection.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                            key == c.keys.last() ? QString::fromUtf8(c.text) : QString());
            QApplication::sendEvent(list, &press);
        }
        EXPECT_EQ(chosen.count(), c.chosen);
        EXPECT_EQ(released.count(), c.released);
        // Reads the signal that should have fired. value(0) on a spy without entries gives an
        // empty list, so a signal that did not come shows as a wrong payload and not as an access
        // past the end.
        const QString payload = c.chosen ? chosen.value(0).value(0).toString() : released.value(0).value(0).toString();
        EXPECT_EQ(payload, QString::fromUtf8(c.payload));
        EXPECT_FALSE(list->isVisible());
    }
    // Closing the list by a key must not count as a loss of focus, or the editor would get two
    // reports for one action.
    EXPECT_EQ(focusOut.count(), 0);
    tagInputInfo info{QStringLiteral("pt."), 10, 10, &editor};
    ASSERT_TRUE(assistant.InputAssistant(main, &info));
    // The event is made by hand and sent directly, so the result does not depend on how the
    // platform moves the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(assistant.GetMemberList(), &out);
    EXPECT_EQ(focusOut.count(), 1);
}

// The completion list knows the operators, conversions and the project's
// blocks, functions and programs; it lists those that begin with the text,
// sorted, and hands a choice to the signal and the editor's slot.
TEST_F(InputAids, CompletionListFiltersAndHandsOnTheChoice)
{
    QWidget window;
    window.resize(300, 300);
    window.show();
    CAutoCompleteListCtrl list(&window);
    EXPECT_TRUE(list.GetBoxNameSet().contains(QStringLiteral("ADD")));
    EXPECT_TRUE(list.GetBoxNameSet().contains(QStringLiteral("INT_TO_REAL")));
    EXPECT_TRUE(list.GetBoxNameSet().contains(QStringLiteral("Counter")));
    EXPECT_TRUE(list.GetBoxNameSet().contains(QStringLiteral("Scale")));
    // Point is a data type and cannot be called, so it has no place among the box names.
    EXPECT_FALSE(list.GetBoxNameSet().contains(QStringLiteral("Point")));
    struct Case {
        const char* text;
        QStringList names;
    };
    // The match is on the beginning of the name and ignores case. An empty text offers nothing at
    // all, not the complete set.
    const Case cases[] = {
        {"a", {"ABS", "ACOS", "ADD", "ADR", "AND", "ASIN", "ATAN"}},
        {"cou", {"Counter"}},
        {"SC", {"Scale"}},
        {"int_to_r", {"INT_TO_REAL"}},
        {"zz", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The return value says whether anything is listed, so a caller can decide from it whether
        // to show the list.
        EXPECT_EQ(list.FillFor(QString::fromUtf8(c.text)), !c.names.isEmpty());
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown << list.item(i)->text();
        EXPECT_EQ(shown, c.names);
        // The first match is already current, so Return takes it without an arrow key.
        if (!c.names.isEmpty()) {
            EXPECT_EQ(list.currentRow(), 0);
        }
    }
    Editor editor;
    list.SetEditor(&editor);
    QSignalSpy chosen(&list, &CAutoCompleteListCtrl::SendMouseDoubleClick);
    ASSERT_TRUE(list.FillFor(QStringLiteral("a")));
    list.move(10, 10);
    list.resize(145, 150);
    list.show();
    EXPECT_FALSE(vp::test::saveScreenshot(&window, QStringLiteral("sharedinfo_CAutoCompleteListCtrl")).isEmpty());
    // The editor hands the list its keys.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Starting from ABS, one Down moves to ACOS. The key handler is called directly here, the way
    // an editor passes its keys on while it keeps the focus itself.
    list.keyPressEvent(&down);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("ACOS"));
    // The signal has a receiver (the spy): the editor's slot is not asked too.
    EXPECT_EQ(editor.taken, QString());
    // The choice also closes the list.
    EXPECT_FALSE(list.isVisible());

    // Without a receiver the editor's slot takes it; a receiver that
    // deletes the list (the edit ends with the choice) is survived.
    {
        // No spy is attached to this one, so its signal has no receiver. It is shown to nobody,
        // yet Return still takes the current row.
        CAutoCompleteListCtrl alone(&window);
        alone.SetEditor(&editor);
        ASSERT_TRUE(alone.FillFor(QStringLiteral("sqr")));
        QApplication::sendEvent(&alone, &enter);
        EXPECT_EQ(editor.taken, QStringLiteral("SQRT"));
    }
    auto* doomed = new CAutoCompleteListCtrl(&window);
    QObject::connect(doomed, &CAutoCompleteListCtrl::SendMouseDoubleClick, doomed, [doomed](QString) { delete doomed; });
    ASSERT_TRUE(doomed->FillFor(QStringLiteral("sel")));
    // The list is deleted by its own signal within this call. The pointer is dead afterwards, and
    // Choose itself must not touch a member once the signal has returned.
    doomed->Choose(QStringLiteral("SEL"));
}

// The input help: variables by category (mode 1) or the callable names
// (mode 2); a choice comes back, a cancel gives the text unchanged and
// result 1.
TEST_F(InputAids, InputHelpChoosesOrKeepsTheText)
{
    {
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CHelpManager"), [](QDialog* d) {
            auto* help = static_cast<CHelpManager*>(d);
            const QStringList categories = categoriesOf(help);
            EXPECT_EQ(categories, (QStringList{QStringLiteral("局部变量"), QStringLiteral("全局变量"),
                                               QStringLiteral("程序变量")}));
            // It opens on Main's own variables with the text's entry current.
            EXPECT_EQ(help->categories()->currentRow(), 0);
            // Sorted by name and not by declaration: Main declares x, y, fb1, pt and arr in that
            // order.
            EXPECT_EQ(shownEntries(help), (QStringList{QStringLiteral("arr"), QStringLiteral("fb1"),
                                                       QStringLiteral("pt"), QStringLiteral("x"), QStringLiteral("y")}));
            EXPECT_EQ(help->entries()->currentItem()->text(0), QStringLiteral("x"));
            help->categories()->setCurrentRow(1);
            EXPECT_EQ(shownEntries(help), (QStringList{QStringLiteral("gCount"), QStringLiteral("gLimit")}));
            help->categories()->setCurrentRow(2);
            // Variables of other programs are listed with the program's name in front, the form in
            // which the choice is handed back.
            EXPECT_EQ(help->entries()->topLevelItem(0)->text(0), QStringLiteral("Other.a"));
            // The name field decides what OK returns, not the entry that is current in the list.
            help->nameEdit()->setText(QStringLiteral("Other.b"));
            EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CHelpManager")).isEmpty());
            help->okButton()->click();
            return int(QDialog::Rejected);
        });
        CHelpManager help;
        // Starts with a value that is neither the 0 of a choice nor the 1 of a cancel, so the call
        // has to set it.
        int result = -1;
        EXPECT_EQ(help.InputHelper(QStringLiteral("x"), main, CHelpManager::Variables, &result),
                  QStringLiteral("Other.b"));
        EXPECT_EQ(result, 0);
    }
    {
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CHelpManager"), [](QDialog* d) {
            auto* help = static_cast<CHelpManager*>(d);
            EXPECT_EQ(help->categories()->count(), 2);
            // Typing filters the entries and follows the first one.
            help->categories()->setCurrentRow(1);
            // The field still holds the passed text ADD; with all of it selected the keys replace
            // it. keyClicks is used because QLineEdit reports such input as edited by the user,
            // which setText does not.
            help->nameEdit()->selectAll();
            QTest::keyClicks(help->nameEdit(), QStringLiteral("sc"));
            EXPECT_EQ(shownEntries(help), QStringList{QStringLiteral("Scale")});
            // The list follows to Scale, but the field keeps the two letters; filling in the name
            // would disturb the user while typing.
            EXPECT_EQ(help->nameEdit()->text(), QStringLiteral("sc"));  // the typing as it stands
            // The current entry may be null. An ASSERT cannot be used in a lambda that returns a
            // value, so the null is turned into an empty text that fails the comparison.
            const QTreeWidgetItem* followed = help->entries()->currentItem();
            EXPECT_EQ(followed ? followed->text(0) : QString(), QStringLiteral("Scale"));
            help->cancelButton()->click();
            return int(QDialog::Rejected);
        });
        CHelpManager help;
        int result = -1;
        // "sc" stood in the field at the cancel, yet the original text comes back. Result 1 is
        // what tells the caller that nothing was chosen.
        EXPECT_EQ(help.InputHelper(QStringLiteral("ADD"), main, CHelpManager::BoxTypes, &result), QStringLiteral("ADD"));
        EXPECT_EQ(result, 1);
        help.SetText(QStringLiteral("SUB"));
        EXPECT_EQ(help.GetText(), QStringLiteral("SUB"));
    }
    {
        // Without a POU (the watch list): every category, the globals and
        // the programs' variables among them.
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CHelpManager"), [](QDialog* d) {
            auto* help = static_cast<CHelpManager*>(d);
            const QStringList categories = categoriesOf(help);
            EXPECT_EQ(categories, (QStringList{QStringLiteral("局部变量"), QStringLiteral("全局变量"),
                                               QStringLiteral("程序变量"), QStringLiteral("运算符与函数"),
                                               QStringLiteral("POU"), QStringLiteral("数据类型")}));
            // The blanks around " gCount " are ignored both for finding the category to open and
            // in the name that is returned.
            EXPECT_EQ(help->categories()->currentRow(), 1);  // where "gCount" is
            help->okButton()->click();
            return int(QDialog::Rejected);
        });
        CHelpManager help;
        // Mode and result are left to their defaults, so the result pointer is optional.
        EXPECT_EQ(help.InputHelper(QStringLiteral(" gCount "), nullptr), QStringLiteral("gCount"));
    }
}

// F1 on a name without a page says so; a text that is no plain name never
// reaches a file.
TEST_F(InputAids, HelpWithoutAPageSaysSo)
{
    ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("没有“NOSUCHBLOCK”的帮助。"), vp::ui::Ok);
    EXPECT_FALSE(CHelpManager::ShowHelp(QStringLiteral("NOSUCHBLOCK")));
    // The miss did not record a page, so there is no help URL.
    EXPECT_EQ(CAppGlobalFunc::GetHelpURL(), QString());
    // Path separators, a dot or an empty text give no path at all. "TON.htm" is refused too:
    // callers pass the bare name, and the extension is added by the lookup.
    for (const char* text : {"../secret", "/etc/passwd", "a/b", "", "TON.htm"})
        EXPECT_TRUE(CHelpManager::HelpFilePath(QString::fromUtf8(text)).isEmpty()) << text;
}

// F1 on a library block with a page shows the page of the installed help
// folder, found ignoring case, and remembers it as the help URL.
TEST_F(InputAids, HelpShowsTheInstalledPage)
{
    vp::test::InstallFixture install;
    ASSERT_TRUE(install.isValid());
    // Made from the path the application itself reports, so the page lies where the help lookup
    // searches.
    const QString folder = CAppGlobalFunc::GetLibRefPath() + QStringLiteral("/Help");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString page = folder + QStringLiteral("/TON.htm");
    {
        // The block closes the file, and so writes it out, before the viewer opens it.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The page names no character set. Its bytes are the UTF-8 form of the text checked below,
        // so the viewer has to read it as UTF-8.
        f.write("<html><body><h1>TON</h1><p>\xe6\x8e\xa5\xe9\x80\x9a\xe5\xbb\xb6\xe6\x97\xb6 (on delay)</p></body></html>");
    }
    // The returned path carries the spelling of the file on disk, TON.htm, although the name asked
    // for was "ton".
    EXPECT_EQ(CHelpManager::HelpFilePath(QStringLiteral("ton")), page);
    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CHelpViewer"), [](QDialog* d) {
        auto* browser = d->findChild<QTextBrowser*>(QStringLiteral("page"));
        // An EXPECT with an if instead of an ASSERT, because ASSERT returns without a value and
        // this lambda has to return an int.
        EXPECT_NE(browser, nullptr);
        if (browser) {
            EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("接通延时 (on delay)")));
        }
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CHelpViewer")).isEmpty());
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(CHelpManager::ShowHelp(QStringLiteral("ton")));
    // The URL is the path of the page found, not the name that was asked for.
    EXPECT_EQ(CAppGlobalFunc::GetHelpURL(), page);
    EXPECT_EQ(ui.pending(), 0);
}

// Variable properties: the declaration's fields and the members with their
// online values.
TEST_F(InputAids, VariablePropertiesShowDeclarationAndMembers)
{
    CBaseDB* fb1 = programVar(QStringLiteral("fb1"));
    ASSERT_NE(fb1, nullptr);
    CBaseDB* out = nullptr;
    ASSERT_TRUE(fb1->Lookup(QStringLiteral("OUT"), out));
    // The value is set on the member itself before the dialog opens, in place of a running
    // monitoring.
    out->SetOnlineValue(QStringLiteral("TRUE"));
    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgVarShow"), [](QDialog* d) {
        auto* show = static_cast<CDlgVarShow*>(d);
        EXPECT_EQ(show->property(QStringLiteral("类型")), QStringLiteral("Counter"));
        QTreeWidgetItem* top = show->memberTree()->topLevelItem(0);
        // Unlike the member list of the editors, the properties also show the inner variable cnt.
        // Column 0 holds the name and column 2 the online value.
        EXPECT_EQ(top->childCount(), 4);  // IN, OUT, CV, cnt
        EXPECT_EQ(top->child(1)->text(0), QStringLiteral("OUT"));
        EXPECT_EQ(top->child(1)->text(2), QStringLiteral("TRUE"));
        // Values follow the monitoring.
        CBaseDB* shownOut = nullptr;
        // The new value goes into the variable the dialog itself refers to. The tree changes only
        // with refreshValue, and top is used again after it, so the refresh has to update the
        // existing items and not rebuild the tree.
        show->variable()->Lookup(QStringLiteral("OUT"), shownOut);
        shownOut->SetOnlineValue(QStringLiteral("FALSE"));
        show->refreshValue();
        EXPECT_EQ(top->child(1)->text(2), QStringLiteral("FALSE"));
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CDlgVarShow")).isEmpty());
        return int(QDialog::Rejected);
    });
    CDlgVarShow dialog;
    EXPECT_TRUE(dialog.ShowVarInfo(QStringLiteral("fb1"), main, nullptr));

    struct Case {
        const char* name;
        const char* type;
        const char* scope;
    };
    // A member takes the scope of the variable it belongs to, so pt.y shows VAR. A global also
    // names its group in brackets.
    for (const Case& c : {Case{"pt.y", "INT", "VAR"}, Case{"gLimit", "INT", "VAR_GLOBAL (GV)"},
                          Case{"Other.b", "BOOL", "VAR"}, Case{"IN", "BOOL", "VAR_INPUT"}}) {
        SCOPED_TRACE(c.name);
        CDlgVarShow d;
        // IN exists only inside Counter, so that case is looked up from there; the others start
        // from Main.
        ASSERT_TRUE(d.Fill(QString::fromUtf8(c.name), QString::fromUtf8(c.name) == QLatin1String("IN") ? counter : main));
        EXPECT_EQ(d.property(QStringLiteral("类型")), QString::fromUtf8(c.type));
        EXPECT_EQ(d.property(QStringLiteral("作用域")), QString::fromUtf8(c.scope));
    }
    CDlgVarShow none;
    // An unknown name and a number literal return false. The script expects no further dialog, so
    // none may open for them.
    EXPECT_FALSE(none.ShowVarInfo(QStringLiteral("nothing"), main, nullptr));
    EXPECT_FALSE(none.ShowVarInfo(QStringLiteral("16#FF"), main, nullptr));
}

// The write dialog: the three operations reach the online container; every
// refusal says why and sends nothing.
TEST_F(InputAids, WriteDialogWritesForcesReleasesOrRefuses)
{
    RecordingOnline online;
    // The station only refers to this local object; TearDown detaches it after the test body has
    // ended.
    station()->SetBaseOnlineContainer(&online);
    CTrgCfgInfo target;
    target.m_supportForce = 1;
    // The target configuration is global and is replaced by a local one here, so the earlier
    // pointer is kept for the end of the test.
    CTrgCfgInfo* before = CAppGlobalFunc::GetTrgCfgInfo();
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    CBaseDB* x = programVar(QStringLiteral("x"));
    CBaseDB* y = programVar(QStringLiteral("y"));
    ASSERT_TRUE(x && y);
    x->SetOnlineValue(QStringLiteral("7"));
    y->SetOnlineValue(QStringLiteral("FALSE"));
    y->SetNeedForce(true);  // x is not forcible

    struct Case {
        const char* what;
        const char* var;     // full name
        int online;          // project online flag
        int access;
        int button;          // 0 write, 1 force, 2 release, 3 preset
        const char* value;
        bool prepared;       // the container takes the value
        const char* message; // the refusal shown, "" none
        QStringList calls;
    };
    // Access 6 may write and access 1 may not. "MAIN.X" finds x in spite of its case, and a member
    // is logged by its own name, so "Main.pt.x" appears as x. Writing and forcing take two steps,
    // prepare and commit; a value refused in the first never reaches WriteVars. Releasing and
    // presetting need one call.
    const Case cases[] = {
        {"write INT", "MAIN.X", 1, 6, 0, "42", true, "", {"write x=42", "WriteVars"}},
        {"force BOOL", "Main.y", 1, 6, 1, "TRUE", true, "", {"force y=TRUE", "ForceVars"}},
        {"release", "Main.y", 1, 6, 2, "", true, "", {"release y"}},
        {"write a member", "Main.pt.x", 1, 6, 0, "-3", true, "", {"write x=-3", "WriteVars"}},
        {"read-only login", "Main.x", 1, 1, 0, "1", true, "权限不足！", {}},
        {"offline", "Main.x", 0, 6, 0, "1", true, "工程不在线", {}},
        {"bad value", "Main.x", 1, 6, 0, "abc", false, "不是INT类型的有效值", {"write x=abc"}},
        {"force what the program would overwrite", "Main.x", 1, 6, 1, "1", true, "没有设置为可强制", {}},
        {"preset", "Main.x", 1, 6, 3, "5", true, "", {"preset x=5"}},
        {"preset refused", "Main.x", 1, 6, 3, "abc", false, "不是INT类型的有效值", {"preset x=abc"}},
        {"preset offline", "Main.x", 0, 6, 3, "5", true, "工程不在线", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        online.calls.clear();
        online.accept = c.prepared;
        CAppGlobalFunc::SetOnlineProjectFlag(quint8(c.online));
        CAppGlobalFunc::setOnlineAccess(c.access);
        ScriptedUiHost ui;
        CDlgWriteVar dialog;
        dialog.setFullVarName(QString::fromUtf8(c.var));
        // The variable is resolved as soon as the name is set, before the dialog is shown.
        ASSERT_NE(dialog.variable(), nullptr);
        // The message column alone marks a refusal. From it follow three checks: the dialog stays
        // open, its result is Rejected, and exactly this message has to be queued.
        const bool refused = *c.message != 0;
        ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
            auto* w = static_cast<CDlgWriteVar*>(d);
            if (QString::fromUtf8(c.what) == QLatin1String("write INT")) {
                EXPECT_EQ(w->onlineValueLabel()->text(), QStringLiteral("7"));
                EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CDlgWriteVar")).isEmpty());
            }
            // Cases without a value, such as the release, leave the field as the dialog filled it.
            if (*c.value)
                w->setValue(QString::fromUtf8(c.value));
            // The order must match the numbers in the button column: write, force, release,
            // preset.
            QPushButton* buttons[] = {w->writeButton(), w->forceButton(), w->releaseButton(), w->presetButton()};
            // click() does nothing on a disabled button, so the refusal for x, which is not
            // forcible, is reached by calling Force() directly. It must return false and show its
            // message.
            if (buttons[c.button]->isEnabled())
                buttons[c.button]->click();
            else
                EXPECT_FALSE(w->Force());  // what a disabled button would not do either
            // An accepted operation closes the dialog by itself; after a refusal it stays open so
            // that the user can correct the value.
            EXPECT_EQ(w->isVisible(), refused);
            return int(QDialog::Rejected);
        });
        if (refused)
            ui.expectMessage(QString::fromUtf8(c.message), vp::ui::Ok);
        const int result = vp::ui::host().exec(&dialog);
        EXPECT_EQ(result, refused ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // Compares the complete log, so a refusal by access or offline state must not have reached
        // the container at all.
        EXPECT_EQ(online.calls, c.calls);
        EXPECT_EQ(ui.pending(), 0);
    }

    // The preset shows, and the value starts from it.
    {
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        CDlgWriteVar again;
        again.setFullVarName(QStringLiteral("Main.x"));
        // The 5 comes from the preset case of the loop and is still held by the recording
        // container: the refused "abc" did not replace it. It also takes precedence over the
        // online value 7 as the starting value.
        EXPECT_EQ(again.presetValueLabel()->text(), QStringLiteral("5"));
        EXPECT_EQ(again.value(), QStringLiteral("5"));
        EXPECT_TRUE(again.presetButton()->isEnabled());
    }

    // Structured variables and unknown names: nothing to write.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    CAppGlobalFunc::setOnlineAccess(6);
    // pt and fb1 exist but are no single values, and the last name does not exist. In all three
    // cases none of the buttons that send a value may be enabled, even online and with full
    // access.
    for (const char* name : {"Main.pt", "Main.fb1", "Main.nothing"}) {
        SCOPED_TRACE(name);
        CDlgWriteVar dialog;
        dialog.setFullVarName(QString::fromUtf8(name));
        EXPECT_FALSE(dialog.writeButton()->isEnabled());
        EXPECT_FALSE(dialog.forceButton()->isEnabled());
        EXPECT_FALSE(dialog.presetButton()->isEnabled());
    }
    // Forcing is offered only for forcible variables ...
    {
        CDlgWriteVar notForcible;
        // x was never marked as forcible. Writing stays possible, while forcing and releasing go
        // together and are both disabled.
        notForcible.setFullVarName(QStringLiteral("Main.x"));
        EXPECT_TRUE(notForcible.writeButton()->isEnabled());
        EXPECT_FALSE(notForcible.forceButton()->isEnabled());
        EXPECT_FALSE(notForcible.releaseButton()->isEnabled());
    }
    // ... on a target that forces: without it only writing is offered.
    target.m_supportForce = 0;
    // y is forcible, so the missing support of the target is the only thing that can disable the
    // force button here. The second argument and the null go straight to the constructor, without
    // a lookup by name.
    CDlgWriteVar writeOnly(y, true, nullptr);
    EXPECT_TRUE(writeOnly.writeButton()->isEnabled());
    EXPECT_FALSE(writeOnly.forceButton()->isEnabled());
    // Given only the variable and no path, the dialog shows its plain name without the program in
    // front.
    EXPECT_EQ(writeOnly.fullName(), QStringLiteral("y"));
    // target is a local, so the global pointer goes back to the earlier configuration before the
    // test returns.
    CAppGlobalFunc::SetTrgCfgInfo(before);
}

#include "InputAidsTest.moc"
