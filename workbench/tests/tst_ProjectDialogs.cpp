// The project dialogs one by one: the new-POU dialog (types, return type,
// string length, alias, properties), the return-type and category dialogs,
// the action, group, folder and data-type dialogs, and the new project
// dialog (controller tree, OK rule, results, and the replacement of an
// existing project or library, which must never reach beyond its own
// folder or file).

#include "ProjectTreeFixture.h"
#include "ViewClicks.h"
#include "WorkbenchTestSupport.h"
#include "dialogs/CAddDataTypeDlg.h"
#include "dialogs/CDlgAddAction.h"
#include "dialogs/CDlgAddGroup.h"
#include "dialogs/CDlgNewFolder.h"
#include "dialogs/CDlgNewProject.h"
#include "dialogs/CNewPouDlg.h"
#include "projecttree/CPouCategory.h"
#include "projecttree/CReturnTypeDlg.h"

#include <base/Paths.h>
#include <hwcatalog/CStringTableSys.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDlgSetString.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QTreeWidget>

namespace {

// Looks a widget up by type and object name. The check is non-fatal, so a wrong name is reported
// but null is still returned, and a caller that dereferences it at once ends the test run there.
template <typename W>
W* child(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Showing the dialog and draining the event queue lets layout and painting finish before the
// picture is taken. Hiding it afterwards leaves the result code alone, so a test can go on using
// the same dialog.
void shoot(QWidget* dialog, const char* name)
{
    dialog->show();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(dialog, QLatin1String(name)).isEmpty()) << name;
    dialog->hide();
}

// Creates missing parent folders first, so one call such as touch("P/pou/a.pou") builds a whole
// branch. An existing file is truncated. The result is false if the file cannot be opened or
// written in full, which is why callers wrap it in ASSERT_TRUE.
bool touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Every entry below a folder, relative, sorted: what a replacement may and
// may not have touched.
QStringList listing(const QString& root)
{
    QStringList entries;
    QDir dir(root);
    // Hidden and system entries are included so that a leftover of any kind shows up in a
    // comparison.
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                   QDir::Name)) {
        entries << info.fileName();
        // A link is listed by name but not entered. Otherwise the content of its target would
        // appear as if it lay inside the root, and a loop of links would not end.
        if (info.isDir() && !info.isSymLink())
            for (const QString& inner : listing(info.absoluteFilePath()))
                entries << info.fileName() + QLatin1Char('/') + inner;
    }
    return entries;
}

// Common ground for the POU tests: a project filled by buildFixture and a scripted host that
// answers the nested dialogs. It is declared first in each test, so it outlives the dialogs made
// after it.
struct Pou {
    vp::test::FakeDpContainer dp;
    vp::test::ProjectBuilder b;
    vp::test::ScriptedUiHost ui;
    Pou() { pttest::buildFixture(b, dp); }
    // The destructor body runs before the members are destroyed, so the station lets go of the
    // container while both still exist.
    ~Pou() { b.station()->SetBaseDpContainer(nullptr); }
};

}  // namespace

// --- new POU -------------------------------------------------------------------------------------

TEST(NewPouDialog, ShowsThePresetTypeOnly)
{
    Pou p;
    // One row per preset type: the radio button that must be checked, whether the action button is
    // visible, and whether the return type button and the SFC language are offered. Type 2, the
    // function, is the one row with a return type and without SFC.
    struct Case {
        int type;
        const char* checked;
        bool actionShown;
        bool returnType;
        bool sfc;
    };
    // Type 9 matches none of the buttons and falls back to the program button, so it expects the
    // same as type 0.
    for (const Case c : {Case{0, "prgRBtn", false, false, true}, Case{1, "FBRBtn", false, false, true},
                         Case{2, "funcRBtn", false, true, false}, Case{4, "actionBtn", true, false, true},
                         Case{9, "prgRBtn", false, false, true}}) {
        // A new dialog for each row, so no state set for one type can leak into the next. The type
        // has to be set before ShowPouType, which brings the buttons in line with it.
        CNewPouDlg dlg(nullptr, nullptr);
        dlg.SetPouType(c.type);
        dlg.ShowPouType();
        for (const char* name : {"prgRBtn", "FBRBtn", "funcRBtn", "actionBtn"}) {
            auto* b = child<QRadioButton>(&dlg, name);
            EXPECT_EQ(b->isChecked(), QLatin1String(name) == QLatin1String(c.checked)) << c.type << name;
            // Even the checked button is disabled: the type is fixed by the caller and the user
            // cannot change it here.
            EXPECT_FALSE(b->isEnabled()) << c.type << name;
        }
        // isVisibleTo asks whether the button would appear if the dialog were shown. isVisible
        // would be false for every button, since the dialog is not on screen yet.
        EXPECT_EQ(child<QRadioButton>(&dlg, "actionBtn")->isVisibleTo(&dlg), c.actionShown) << c.type;
        EXPECT_EQ(child<QPushButton>(&dlg, "typeBtn")->isEnabled(), c.returnType) << c.type;
        EXPECT_EQ(child<QRadioButton>(&dlg, "sfcRBtn")->isEnabled(), c.sfc) << c.type;
        EXPECT_TRUE(child<QRadioButton>(&dlg, "ldRBtn")->isChecked());
        EXPECT_EQ(dlg.GetPouLanguage(), 0);
        EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("BOOL"));
        // No name has been entered so far, and that alone keeps OK disabled.
        EXPECT_FALSE(child<QPushButton>(&dlg, "okBtn")->isEnabled());
        if (c.type == 2) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新增POU"));
            EXPECT_EQ(dlg.width(), 425);
            shoot(&dlg, "workbench_NewPouDialog");
        }
    }
}

TEST(NewPouDialog, NameLanguageAndReturnKey)
{
    Pou p;
    CNewPouDlg dlg(nullptr, nullptr);
    dlg.ShowPouType();
    auto* name = child<QLineEdit>(&dlg, "pouName");
    // The validator takes no leading digit, no dot and no 33rd character.
    for (const char* typed : {"1a", "a.b"}) {
        // The test relies on typeInto replacing the old text: the field ends up as exactly Motor_2
        // although several other names were typed before it.
        pttest::typeInto(name, QLatin1String(typed));
        EXPECT_NE(name->text(), QLatin1String(typed));
    }
    // 40 characters go in and 32 stay; the rest is dropped while typing.
    pttest::typeInto(name, QString(40, QLatin1Char('b')));
    EXPECT_EQ(name->text().size(), 32);

    // Return accepts only while OK is enabled.
    pttest::typeInto(name, QStringLiteral("MAIN"));
    QTest::keyClick(name, Qt::Key_Return);
    // Rejected is also the result of a dialog nobody has closed, so this check means that Return
    // did not accept the name MAIN.
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    pttest::typeInto(name, QStringLiteral("Motor_2"));
    QTest::mouseClick(child<QRadioButton>(&dlg, "sfcRBtn"), Qt::LeftButton);
    // The language numbers do not follow a simple button order: LD is 0, CFC is 1, ST is 2 and SFC
    // is 3, as the checks in this and the neighbouring tests show.
    EXPECT_EQ(dlg.GetPouLanguage(), 3);
    QTest::mouseClick(child<QRadioButton>(&dlg, "cfcRBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.GetPouLanguage(), 1);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.GetPouName(), QStringLiteral("Motor_2"));
    // For a new POU this is true although neither alias nor comment was entered.
    EXPECT_TRUE(dlg.IsAliasOrDescChanged());
}

// Walks one dialog through a chain of choices in which each step starts from the type the step
// before left behind: BOOL, INT, STRING(20), then two cancelled attempts that must leave
// STRING(20) in place.
TEST(NewPouDialog, ReturnTypeWithStringLength)
{
    Pou p;
    CNewPouDlg dlg(nullptr, nullptr);
    // The return type button is enabled for functions alone, so without this type the clicks below
    // would do nothing.
    dlg.SetPouType(vp::PouType::Function);
    dlg.ShowPouType();
    // Queues an answer for the next return type dialog. The handler runs later, inside the button
    // click, so choose must be called before the click, and the type is captured by value because
    // the parameter is gone by then. An unknown type rejects the dialog, which makes the following
    // type check fail.
    auto choose = [&p](const QString& type) {
        p.ui.expectDialog(QStringLiteral("CReturnTypeDlg"), [type](QDialog* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("strandtypelistwin"));
            const QList<QListWidgetItem*> found = list->findItems(type, Qt::MatchExactly);
            if (found.isEmpty())
                return int(QDialog::Rejected);
            list->setCurrentItem(found.first());
            d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
            return d->result();
        });
    };
    // Queues the length dialog that follows a choice of STRING. It checks the proposed value
    // first, then enters the answer; an answer of 0 or less stands for cancelling.
    auto length = [&p](int proposed, int answer) {
        p.ui.expectDialog(QStringLiteral("CDlgSetString"), [proposed, answer](QDialog* d) {
            auto* box = static_cast<CDlgSetString*>(d)->lengthBox();
            EXPECT_EQ(box->value(), proposed);
            if (answer <= 0)
                return int(QDialog::Rejected);
            box->setValue(answer);
            return int(QDialog::Accepted);
        });
    };
    auto* button = child<QPushButton>(&dlg, "typeBtn");

    choose(QStringLiteral("INT"));
    button->click();
    EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("INT"));
    // STRING from a type without length proposes 80.
    choose(QStringLiteral("STRING"));
    // Queued after the type list because the dialogs open in that order. The proposal 80 is
    // checked, 20 is entered, and the type becomes STRING(20).
    length(80, 20);
    button->click();
    EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("STRING(20)"));
    // Again: the current length is proposed; cancelling keeps the type.
    choose(QStringLiteral("STRING"));
    // The proposal is now 20, taken from STRING(20), and the answer 0 cancels.
    length(20, 0);
    button->click();
    EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("STRING(20)"));
    // Cancelling the type list changes nothing.
    p.ui.expectDialog(QStringLiteral("CReturnTypeDlg"), [](QDialog*) { return int(QDialog::Rejected); });
    button->click();
    EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("STRING(20)"));
    // Nothing may be left in the queue. A dialog that failed to open would otherwise go unnoticed
    // where the expected type is the same as before.
    EXPECT_EQ(p.ui.pending(), 0);
}

TEST(NewPouDialog, AliasPanelOfALibraryKeepsSixtyFourBytes)
{
    Pou p;
    {
        // Without a library project the alias panel can be neither seen nor opened.
        CNewPouDlg dlg(nullptr, nullptr);
        EXPECT_FALSE(child<QPushButton>(&dlg, "libsetBtn")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(&dlg, "aliseLine")->isVisibleTo(&dlg));
    }
    // The project must become a library before the next dialog is created; the dialog above, made
    // earlier, has the button disabled.
    p.b.project(QStringLiteral("Lib1"), vp::ProjectType::Library);
    CNewPouDlg dlg(nullptr, nullptr);
    dlg.ShowPouType();
    auto* toggle = child<QPushButton>(&dlg, "libsetBtn");
    ASSERT_TRUE(toggle->isEnabled());
    // The folded height, kept to show that opening the panel makes the dialog taller and that
    // closing it restores exactly this size.
    const int compact = dlg.height();
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("库设置<<"));
    EXPECT_TRUE(child<QLineEdit>(&dlg, "aliseLine")->isVisibleTo(&dlg));
    EXPECT_GT(dlg.height(), compact);

    auto* alias = child<QLineEdit>(&dlg, "aliseLine");
    // The limit counts bytes, with two for a Chinese character and one for a Latin letter. 40
    // Chinese characters are cut to 32, which is 64 bytes. One letter and 32 Chinese characters
    // would be 65 bytes, so the last character goes as a whole and 63 bytes remain.
    struct Case {
        QString typed;
        QString kept;
    };
    for (const Case& c : {Case{QString(40, QChar(0x522B)), QString(32, QChar(0x522B))},
                          Case{QString(64, QLatin1Char('a')), QString(64, QLatin1Char('a'))},
                          Case{QString(65, QLatin1Char('a')), QString(64, QLatin1Char('a'))},
                          Case{QStringLiteral("a") + QString(32, QChar(0x522B)), QStringLiteral("a") + QString(31, QChar(0x522B))}}) {
        // The text is set from code, not typed, so the cut must also work for input that does not
        // arrive key by key.
        alias->setText(c.typed);
        EXPECT_EQ(alias->text(), c.kept) << c.typed.size();
    }
    child<QLineEdit>(&dlg, "commentLine")->setText(QStringLiteral("注释"));
    pttest::typeInto(child<QLineEdit>(&dlg, "pouName"), QStringLiteral("LibFb"));
    shoot(&dlg, "workbench_NewPouDialogLibrary");
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("库设置>>"));
    // Closing the panel must not discard its fields: the alias and the comment are read back below
    // after it is hidden.
    EXPECT_EQ(dlg.height(), compact);
    child<QPushButton>(&dlg, "okBtn")->click();
    // The field still holds the last row of the table, one letter followed by 31 Chinese
    // characters.
    EXPECT_EQ(dlg.GetPouByName(), alias->text());
    EXPECT_EQ(dlg.GetPouDesc(), QStringLiteral("注释"));
}

TEST(NewPouDialog, PropertiesOfAnExistingPou)
{
    Pou p;
    // Alias and comment are stored before the dialog is created, because the dialog later compares
    // its fields with them.
    CPOU* f1 = p.b.pouNamed(QStringLiteral("F1"));
    f1->SetPOUByName(QStringLiteral("Alias"));
    f1->SetPOUDesc(QStringLiteral("Text"));
    // Passing a POU turns the dialog into a property view: name, language and type are filled in
    // and locked, and OK is enabled from the start since there is no name left to enter.
    CNewPouDlg dlg(f1, nullptr);
    // The title is set by the caller here, as the dialog class serves both purposes.
    dlg.setWindowTitle(QStringLiteral("程序单元属性"));
    EXPECT_EQ(child<QLineEdit>(&dlg, "pouName")->text(), QStringLiteral("F1"));
    EXPECT_FALSE(child<QLineEdit>(&dlg, "pouName")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&dlg, "okBtn")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&dlg, "stRBtn")->isChecked());
    for (const char* b : {"ldRBtn", "stRBtn", "cfcRBtn", "sfcRBtn"})
        EXPECT_FALSE(child<QRadioButton>(&dlg, b)->isEnabled()) << b;
    EXPECT_TRUE(child<QRadioButton>(&dlg, "funcRBtn")->isChecked());
    EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("INT"));
    EXPECT_EQ(dlg.GetPouType(), 2);
    EXPECT_EQ(dlg.GetPouLanguage(), 2);
    // Alias and comment compare without case.
    child<QLineEdit>(&dlg, "aliseLine")->setText(QStringLiteral("ALIAS"));
    // Alias and ALIAS count as equal, and the comment is still the stored Text, so nothing has
    // changed yet.
    EXPECT_FALSE(dlg.IsAliasOrDescChanged());
    child<QLineEdit>(&dlg, "commentLine")->setText(QStringLiteral("Other"));
    EXPECT_TRUE(dlg.IsAliasOrDescChanged());
    shoot(&dlg, "workbench_PouPropertiesDialog");
}

// --- return type and category ----------------------------------------------------------------------

TEST(ReturnTypeDialog, SortedSimpleTypesAndTheChoice)
{
    Pou p;
    // A user type with a lower-case first letter. In a case-sensitive sort it comes after every
    // name that starts with a capital, so it must end up last; a sort that ignores case would put
    // it near the top.
    p.b.type(QStringLiteral("TYPE aLow : (L1, L2); END_TYPE"));
    ASSERT_TRUE(p.b.ok());
    CReturnTypeDlg dlg;
    QStringList listed;
    for (int i = 0; i < dlg.TypeList()->count(); ++i)
        listed << dlg.TypeList()->item(i)->text();
    // POINTER and ARRAY need further details to form a type and cannot stand alone as a return
    // type.
    EXPECT_FALSE(listed.contains(QStringLiteral("POINTER"), Qt::CaseInsensitive));
    EXPECT_FALSE(listed.contains(QStringLiteral("ARRAY"), Qt::CaseInsensitive));
    for (const char* type : {"BOOL", "INT", "STRING", "Color"})
        EXPECT_TRUE(listed.contains(QLatin1String(type))) << type;
    QStringList sorted = listed;
    // The comparison is by character code, not by locale, so the expected order is the same on
    // every machine.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
    EXPECT_EQ(listed.last(), QStringLiteral("aLow"));
    EXPECT_EQ(dlg.size(), QSize(400, 300));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("返回类型"));

    // The lookup is case-sensitive: int does not find INT. A failed lookup leaves the list without
    // a current item.
    dlg.SelectType(QStringLiteral("int"));
    EXPECT_EQ(dlg.TypeList()->currentItem(), nullptr);
    dlg.SelectType(QStringLiteral("NOPE"));
    EXPECT_EQ(dlg.TypeList()->currentItem(), nullptr);
    // OK without a choice neither fails nor chooses.
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    // BOOL is the default when nothing was chosen, the same as in the new POU dialog.
    EXPECT_EQ(dlg.GetReturnType(), QStringLiteral("BOOL"));
    dlg.SelectType(QStringLiteral("INT"));
    ASSERT_NE(dlg.TypeList()->currentItem(), nullptr);
    EXPECT_EQ(dlg.TypeList()->currentItem()->text(), QStringLiteral("INT"));
    shoot(&dlg, "workbench_ReturnTypeDialog");

    // A double click takes the type.
    CReturnTypeDlg other;
    // The rows need a laid-out, visible list before their rectangles can be used for mouse
    // positions.
    other.show();
    QApplication::processEvents();
    QListWidgetItem* real = other.TypeList()->findItems(QStringLiteral("REAL"), Qt::MatchExactly).value(0);
    ASSERT_NE(real, nullptr);
    // REAL may lie below the visible part of the list. Without scrolling, its rectangle could fall
    // outside the viewport and the clicks would miss it.
    other.TypeList()->scrollToItem(real);
    const QPoint at = other.TypeList()->visualItemRect(real).center();
    // The single click makes the row current, as the first half of a real double click does.
    QTest::mouseClick(other.TypeList()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(other.TypeList()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(other.result(), int(QDialog::Accepted));
    EXPECT_EQ(other.GetReturnType(), QStringLiteral("REAL"));
}

TEST(ReturnTypeDialog, CategoryChooserChangesNothing)
{
    Pou p;
    // Queued before doCategory, which opens the dialog; the handler runs while that call is in
    // progress.
    p.ui.expectDialog(QStringLiteral("CPouCategory"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("POU类别"));
        EXPECT_GE(d->width(), 300);
        // OK has no effect: the dialog stays until it is closed.
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Still visible after the click, so OK did not close it. Returning Rejected then ends the
        // dialog.
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("workbench_PouCategoryDialog")).isEmpty());
        return int(QDialog::Rejected);
    });
    CNewPouDlg dlg(nullptr, nullptr);
    dlg.doCategory();
    EXPECT_EQ(p.ui.pending(), 0);
}

// --- action, group, folder, data type ------------------------------------------------------------

TEST(SmallDialogs, ActionsAreLadderDiagrams)
{
    Pou p;
    CDlgAddAction dlg(nullptr);
    // The action name is judged against the actions of this POU. SEQ already has Act1, which is
    // why the test types Act2.
    dlg.m_strFatherPouName = QStringLiteral("SEQ");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("添加动作"));
    // 31 characters are typed and 30 are kept, two fewer than the 32 a POU name may have.
    pttest::typeInto(dlg.NameEdit(), QString(31, QLatin1Char('a')));
    EXPECT_EQ(dlg.NameEdit()->text().size(), 30);
    pttest::typeInto(dlg.NameEdit(), QStringLiteral("Act2"));
    for (QRadioButton* b : dlg.findChildren<QRadioButton*>()) {
        // Clicking a disabled button has no effect. All languages are tried, and the language must
        // still be 0 afterwards.
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(b->isEnabled(), b->text() == QStringLiteral("梯形图LD")) << b->text().toStdString();
    }
    EXPECT_EQ(dlg.m_byLanguage, 0);
    // 4 is the same number the new POU dialog uses for an action.
    EXPECT_EQ(dlg.m_byPouType, 4);
    shoot(&dlg, "workbench_AddActionDialog");
    // The buttons are looked up by caption here, and the one reading "确定" is the OK button.
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("确定"))
            b->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_strActionName, QStringLiteral("Act2"));
    EXPECT_TRUE(dlg.m_strDesc.isEmpty());
    // Another SFC POU may use the same action name.
    EXPECT_TRUE(CDlgAddAction::IsActionNameValid(QStringLiteral("MAIN"), QStringLiteral("Act1")) ==
                IsValidActionName(QStringLiteral("MAIN"), QStringLiteral("Act1")));
    // Both the POU name and the action name are compared without case: seq and ACT1 collide with
    // SEQ and its Act1.
    EXPECT_FALSE(IsValidActionName(QStringLiteral("seq"), QStringLiteral("ACT1")));
}

TEST(SmallDialogs, GroupFolderAndDataType)
{
    Pou p;
    {
        CDlgAddGroup dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新建全局变量组"));
        EXPECT_EQ(dlg.size(), QSize(362, 95));
        // An empty name keeps OK disabled.
        EXPECT_FALSE(dlg.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        pttest::typeInto(dlg.lineEdit, QStringLiteral("Motion"));
        shoot(&dlg, "workbench_AddGroupDialog");
        dlg.buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(dlg.m_strGroupName, QStringLiteral("Motion"));
    }
    {
        // The names below the node are taken; a parent path goes before the
        // name in the tree check.
        const QSet<QString> used{QStringLiteral("SIBLING")};
        // The set is handed over by address, so it is declared before the dialog and outlives it.
        // The lookup ignores case: sibling is refused because of SIBLING.
        CDlgNewFolder dlg(&used);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("添加文件夹"));
        // Each row gives a parent path, the typed name and whether OK is enabled. The same name
        // can be free in one place and taken in another: NewPOU2 is refused with no parent path
        // but accepted under "\/程序块", where Pumps is refused instead.
        struct Case {
            const char* parent;
            const char* typed;
            bool ok;
        };
        for (const Case c : {Case{"", "sibling", false}, Case{"", " Lead", false}, Case{"", "Trail", true},
                             Case{"", "NewPOU2", false}, Case{"\\/程序块", "NewPOU2", true},
                             Case{"\\/程序块", "Pumps", false}, Case{"", "Free_1", true}}) {
            // The path is set before the name is typed, so the check triggered by typing already
            // uses it.
            dlg.SetParentPath(QString::fromUtf8(c.parent));
            pttest::typeInto(dlg.NameEdit(), QLatin1String(c.typed));
            EXPECT_EQ(dlg.OkButton()->isEnabled(), c.ok) << c.parent << c.typed;
        }
        shoot(&dlg, "workbench_NewFolderDialog");
        // Works because the last row, Free_1, leaves OK enabled. A row added at the end must be a
        // valid name, or this click does nothing.
        dlg.OkButton()->click();
        EXPECT_EQ(dlg.GetFolderName(), QStringLiteral("Free_1"));
    }
    {
        CAddDataTypeDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("添加类型"));
        EXPECT_EQ(dlg.size(), QSize(400, 115));
        dlg.show();
        // Enter with nothing typed cancels.
        QTest::keyClick(dlg.nameLine, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        // A dialog that was not closed also reports Rejected, so being hidden is what shows that
        // Enter closed it.
        EXPECT_FALSE(dlg.isVisible());
        // The same dialog is opened again after the cancel, so it must still take a name and be
        // accepted.
        dlg.show();
        pttest::typeInto(dlg.nameLine, QStringLiteral("Mode"));
        dlg.enumButton->click();
        shoot(&dlg, "workbench_AddDataTypeDialog");
        dlg.buttonOk->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(dlg.GetTypeName(), QStringLiteral("Mode"));
        EXPECT_TRUE(dlg.m_bIsEnum);
    }
}

// --- new project ---------------------------------------------------------------------------------

namespace {

// A private installation, a scripted host and a working folder for the new project dialog. The
// dialog is held by pointer because it must not be built until the catalog, the settings and any
// changes made by prepare are on disk. Some of the state is global to the process, so the
// destructor has to reset it for the next test.
struct NewProject {
    vp::test::InstallFixture install;
    vp::test::ScriptedUiHost ui;
    QTemporaryDir work;
    std::unique_ptr<CDlgNewProject> dlg;

    // The installation with the shipped hardware catalog; prepare runs on it
    // before the dialog reads the series files.
    explicit NewProject(bool systemLibraries = false, const std::function<void(NewProject&)>& prepare = {})
    {
        // The path must be in place before the dialog is created, since the dialog finds its
        // default folders and series files through it.
        CAppGlobalFunc::SetInstancePrjPath(install.programDir() + QLatin1Char('/'));
        EXPECT_TRUE(install.addSampleCatalog());
        // Drops the shared string table, which may still hold captions of an earlier installation.
        // The next use loads the table of this one.
        CStringTableSys::ReleaseInstance();
        if (systemLibraries) {
            // Appending keeps the existing settings, and the leading newline starts the section on
            // its own line. The file object goes out of scope with this block, which flushes and
            // closes the file before the dialog is built.
            QFile ini(install.filePath(QStringLiteral("bin/VP_PLC_CombineLib.ini")));
            ini.open(QIODevice::Append);
            ini.write("\n[Setting]\nIsShowSysLib=1\n");
        }
        // The callback receives the fixture while dlg is still null, so it may change files but
        // must not touch the dialog.
        if (prepare)
            prepare(*this);
        dlg = std::make_unique<CDlgNewProject>();
    }
    ~NewProject()
    {
        // The dialog goes first, while the string table and the installation path it was built
        // with are still valid.
        dlg.reset();
        CStringTableSys::ReleaseInstance();
        CAppGlobalFunc::SetInstancePrjPath(QString());
    }
    // Finds a controller by its full caption below a series with the given caption. Returns null
    // if either is missing, so a wrong caption shows up at the click and not here.
    QTreeWidgetItem* controller(const char* series, const char* name) const
    {
        for (QTreeWidgetItem* s : dlg->PlatformTree()->findItems(QString::fromUtf8(series), Qt::MatchExactly))
            for (int i = 0; i < s->childCount(); ++i)
                if (s->child(i)->text(0) == QString::fromUtf8(name))
                    return s->child(i);
        return nullptr;
    }
    void click(QTreeWidgetItem* item)
    {
        // The dialog has to be on screen so that the item has a position to click at.
        dlg->show();
        wbtest::clickItem(dlg->PlatformTree(), item);
    }
    // Turns a path relative to the working folder into a full one.
    QString at(const QString& relative) const { return QDir(work.path()).filePath(relative); }
};

}  // namespace

// Writes the tree as one string per series, for example "series:first,second", so a whole tree can
// be compared in one check. A series without controllers ends with the colon.
QStringList seriesShown(const CDlgNewProject* dlg)
{
    QTreeWidget* tree = dlg->PlatformTree();
    QStringList shown;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* s = tree->topLevelItem(i);
        QStringList children;
        for (int c = 0; c < s->childCount(); ++c) {
            children << s->child(c)->text(0);
            // Every controller item carries the number 4, the same value getPlatformType reports
            // once a controller is chosen.
            EXPECT_EQ(s->child(c)->data(0, Qt::UserRole + 1).toInt(), 4);
        }
        shown << s->text(0) + QLatin1Char(':') + children.join(QLatin1Char(','));
    }
    return shown;
}

TEST(NewProjectDialog, ControllersFromTheSeriesFiles)
{
    // The shipped series with their Chinese captions from the catalog's
    // string table; nested controllers become children of their series.
    NewProject n;
    EXPECT_EQ(seriesShown(n.dlg.get()),
              (QStringList{QString::fromUtf8("大型PLC系列:NX776C(标准型控制器),NX776(四串口控制器),NX767(三串口控制器),"
                                             "NX771C(紧凑型控制器)"),
                           QString::fromUtf8("中型PLC系列:NX765(中型标准控制器),NX750(中型经济型控制器),"
                                             "NX752(中型增强型控制器)"),
                           QString::fromUtf8("小型PLC系列:BQ-656(PC型控制器),BW-656(PC型总线控制器)")}));
    EXPECT_EQ(n.dlg->windowTitle(), QStringLiteral("新建"));
    EXPECT_EQ(n.dlg->size(), QSize(614, 430));
    EXPECT_EQ(n.dlg->NameEdit()->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(n.dlg->LocationEdit()->text(), QDir::toNativeSeparators(CAppGlobalFunc::getPlcPath() + QStringLiteral("/project")));
    // Without the extra setting the toolbox has two pages, the project page and one library page.
    EXPECT_EQ(n.dlg->ToolBox()->count(), 2);
    // Name and location are already filled in, so the missing controller is what keeps OK
    // disabled.
    EXPECT_FALSE(n.dlg->OkButton()->isEnabled());
    n.click(n.controller("大型PLC系列", "NX776C(标准型控制器)"));
    shoot(n.dlg.get(), "workbench_NewProjectDialog");

    // A second installation with the setting switched on adds the internal and external library
    // pages. It takes over the global path and the string table, so n must not be used after this
    // line. It is also destroyed before n, being declared later.
    NewProject all(true);
    EXPECT_EQ(all.dlg->ToolBox()->count(), 4);
    EXPECT_EQ(all.dlg->ToolBox()->itemText(2), QStringLiteral("内部库"));
    EXPECT_EQ(all.dlg->ToolBox()->itemText(3), QStringLiteral("外部库"));
}

TEST(NewProjectDialog, DamagedSeriesAndUnknownCaptions)
{
    // A key the string table lacks shows the key; a damaged series file keeps
    // its series without controllers; a missing one drops its series.
    NewProject n(false, [](NewProject& p) {
        const QString table = p.install.filePath(QStringLiteral("config/String_Table_SYS_zh.ini"));
        QFile file(table);
        // ASSERT macros return from the enclosing function, here the lambda. The test itself goes
        // on, and a failed preparation is then reported along with the tree comparison.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const int at = bytes.indexOf("CPU_NX771C=");
        ASSERT_GE(at, 0);
        // Cuts the whole entry, from the key up to and including its line break, so the
        // neighbouring lines stay intact.
        bytes.remove(at, bytes.indexOf('\n', at) - at + 1);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const QString medium = p.install.filePath(QStringLiteral("Target/HardWare/NVLibTree.xml"));
        // QFile::copy does not overwrite, so the good file has to go before the damaged one can
        // take its place.
        QFile::remove(medium);
        QFile::copy(QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/hardware/NVLibTree.xml"), medium);
        QFile::remove(p.install.filePath(QStringLiteral("Target/HardWare/NRLibTree.xml")));
    });
    // Two series remain out of three. The first shows the bare key CPU_NX771C where the caption is
    // missing, the second has nothing after its colon, and the third is gone together with its
    // file.
    EXPECT_EQ(seriesShown(n.dlg.get()),
              (QStringList{QString::fromUtf8("大型PLC系列:NX776C(标准型控制器),NX776(四串口控制器),NX767(三串口控制器),"
                                             "CPU_NX771C"),
                           QString::fromUtf8("中型PLC系列:")}));
}

TEST(NewProjectDialog, OkRuleAndPageChanges)
{
    NewProject n;
    // Each row is a complete input state: page, selected item, name, whether a location is set,
    // and whether OK is expected. The project page needs a controller, not just a series, while
    // the library page needs none. Names of 32 characters pass and names of 33 do not.
    struct Case {
        int page;
        const char* item;  // "series" / "controller" / none
        QString name;
        bool location;
        bool ok;
    };
    const Case cases[] = {
        {0, nullptr, QStringLiteral("P1"), true, false},
        {0, "series", QStringLiteral("P1"), true, false},
        {0, "controller", QStringLiteral("P1"), true, true},
        {0, "controller", QStringLiteral("P1"), false, false},
        {0, "controller", QStringLiteral("工程一"), true, true},
        {0, "controller", QString(32, QLatin1Char('p')), true, true},
        {0, "controller", QString(33, QLatin1Char('p')), true, false},
        {1, nullptr, QStringLiteral("L1"), true, true},
        {1, nullptr, QString(), true, false},
    };
    for (const Case& c : cases) {
        // The page comes first because a page change overwrites the location. Setting the location
        // earlier would lose it.
        n.dlg->ToolBox()->setCurrentIndex(c.page);
        // One dialog serves all rows, so a row without an item must clear the selection left by
        // the row before.
        if (c.item)
            n.click(QLatin1String(c.item) == QLatin1String("series") ? n.dlg->PlatformTree()->topLevelItem(0)
                                                                      : n.controller("大型PLC系列", "NX776C(标准型控制器)"));
        else
            n.dlg->PlatformTree()->setCurrentItem(nullptr);
        n.dlg->LocationEdit()->setText(c.location ? n.work.path() : QString());
        n.dlg->NameEdit()->setText(c.name);
        EXPECT_EQ(n.dlg->OkButton()->isEnabled(), c.ok) << c.page << c.name.toStdString();
    }
    // Names that are no plain file name never enable OK, on any page.
    for (const char* bad : {".", "..", "a b", "a/b", "a\\b", "a?", "a:b", "a|b", "a*b", "a\"b", "a<b", "a>b"}) {
        // The table ended on the library page with a location set, where no controller is
        // required. The name is therefore the one thing that can disable OK here.
        n.dlg->NameEdit()->setText(QLatin1String(bad));
        EXPECT_FALSE(n.dlg->OkButton()->isEnabled()) << bad;
        EXPECT_FALSE(CDlgNewProject::IsNameValid(QLatin1String(bad))) << bad;
    }

    // Switching the page puts the page's default folder back.
    n.dlg->ToolBox()->setCurrentIndex(0);
    // A location other than the default, so that the reset caused by the page change can be seen.
    n.dlg->LocationEdit()->setText(n.work.path());
    n.dlg->ToolBox()->setCurrentIndex(1);
    EXPECT_EQ(n.dlg->LocationEdit()->text(), QDir::toNativeSeparators(CAppGlobalFunc::getPlcPath() + QStringLiteral("/Library")));
    n.dlg->ToolBox()->setCurrentIndex(0);
    EXPECT_EQ(n.dlg->LocationEdit()->text(), QDir::toNativeSeparators(CAppGlobalFunc::getPlcPath() + QStringLiteral("/project")));

    // "..." picks a folder (starting in the project folder); cancelling
    // keeps the location.
    n.ui.expectFile(QStringLiteral("路径"), {n.work.path()});
    QTest::mouseClick(n.dlg->findChild<QWidget*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    EXPECT_EQ(n.dlg->LocationEdit()->text(), QDir::toNativeSeparators(n.work.path()));
    n.ui.expectFile(QStringLiteral("路径"), {});
    // The empty list queued above means that the user cancelled the folder choice.
    QTest::mouseClick(n.dlg->findChild<QWidget*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    EXPECT_EQ(n.dlg->LocationEdit()->text(), QDir::toNativeSeparators(n.work.path()));

    // A pasted text of two lines keeps its first.
    n.dlg->NameEdit()->clear();
    QApplication::clipboard()->setText(QStringLiteral("First\nSecond"));
    n.dlg->NameEdit()->paste();
    EXPECT_EQ(n.dlg->NameEdit()->text(), QStringLiteral("First"));
    // The same cut applies when the text is set from code, not just when it is pasted.
    n.dlg->NameEdit()->setText(QStringLiteral("One\nTwo\nThree"));
    EXPECT_EQ(n.dlg->NameEdit()->text(), QStringLiteral("One"));
}

TEST(NewProjectDialog, Results)
{
    // System libraries are switched on so that all four pages exist for the table below.
    NewProject n(true);
    n.dlg->NameEdit()->setText(QStringLiteral("Plant"));
    n.dlg->LocationEdit()->setText(n.work.path());
    // 0xFF stands for no controller chosen yet; the platform name is empty in that state.
    EXPECT_EQ(n.dlg->getPlatformType(), 0xFF);
    EXPECT_TRUE(n.dlg->GetPlatformName().isEmpty());
    n.click(n.controller("大型PLC系列", "NX776C(标准型控制器)"));
    // The project kind is 1 for a project and 2 for a library. The library kind depends on the
    // page: 4 on the project page, then 3, 1 and 2 on pages 1, 2 and 3.
    EXPECT_EQ(n.dlg->GetProjectKind(), 1);
    EXPECT_EQ(n.dlg->GetLibKind(), 4);
    EXPECT_EQ(n.dlg->getPlatformType(), 4);
    // The name is the part of the caption before the bracket: "NX776C(标准型控制器)" gives NX776C.
    EXPECT_EQ(n.dlg->GetPlatformName(), QStringLiteral("NX776C"));
    EXPECT_EQ(n.dlg->GetPlatformGroupName(), QStringLiteral("大型PLC系列"));
    EXPECT_EQ(n.dlg->GetFileName(), QStringLiteral("Plant.vpk"));
    // The entry name is what will appear in the chosen location: the folder Plant for a project,
    // but the file Plant.vlk for a library.
    EXPECT_EQ(n.dlg->GetEntryName(), QStringLiteral("Plant"));
    // A project gets its own folder below the location. A library is a single file placed directly
    // in it, so its path below is the location itself.
    EXPECT_EQ(n.dlg->GetProjectPath(), QDir::toNativeSeparators(n.at(QStringLiteral("Plant"))));
    struct Case {
        int page;
        int libKind;
    };
    for (const Case c : {Case{1, 3}, Case{2, 1}, Case{3, 2}}) {
        n.dlg->ToolBox()->setCurrentIndex(c.page);
        // Needed on each pass, because changing the page has just restored the default folder.
        n.dlg->LocationEdit()->setText(n.work.path());
        EXPECT_EQ(n.dlg->GetProjectKind(), 2);
        EXPECT_EQ(n.dlg->GetLibKind(), c.libKind);
        // The controller chosen on the project page is kept while the library pages are shown.
        EXPECT_EQ(n.dlg->getPlatformType(), 4);
        EXPECT_EQ(n.dlg->GetFileName(), QStringLiteral("Plant.vlk"));
        EXPECT_EQ(n.dlg->GetEntryName(), QStringLiteral("Plant.vlk"));
        EXPECT_EQ(n.dlg->GetProjectPath(), QDir::toNativeSeparators(n.work.path()));
    }
    // A free name closes the dialog.
    n.dlg->OkButton()->click();
    // The working folder is empty, so there is nothing to replace and no question is expected.
    EXPECT_EQ(n.dlg->result(), int(QDialog::Accepted));
}

TEST(NewProjectDialog, ReplacingAProjectRemovesOnlyItsOwnFolder)
{
    NewProject n;
    QTemporaryDir outside;
    // The folders cover the cases one by one: P and Q are proper projects, R has no project file
    // of its own name, F is a plain file, and CON holds a matching project file but has a name
    // that is refused.
    ASSERT_TRUE(touch(n.at(QStringLiteral("P/P.vpk"))));
    ASSERT_TRUE(touch(n.at(QStringLiteral("P/pou/a.pou"))));
    ASSERT_TRUE(touch(n.at(QStringLiteral("Q/Q.vpk"))));
    ASSERT_TRUE(touch(n.at(QStringLiteral("R/other.txt"))));
    ASSERT_TRUE(touch(n.at(QStringLiteral("F"))));
    ASSERT_TRUE(touch(n.at(QStringLiteral("CON/CON.vpk"))));
    ASSERT_TRUE(touch(QDir(outside.path()).filePath(QStringLiteral("L.vpk"))));
    // The link target contains L.vpk, so L looks like a valid project from the inside. Only the
    // fact that it is a link sets it apart, and following it would delete files outside the
    // working folder.
    ASSERT_TRUE(QFile::link(outside.path(), n.at(QStringLiteral("L"))));
    const QStringList outsideBefore = listing(outside.path());
    // A controller must be selected, otherwise OK stays disabled and none of the attempts below
    // would start.
    n.click(n.controller("小型PLC系列", "BQ-656(PC型控制器)"));
    n.dlg->LocationEdit()->setText(n.work.path());

    // One attempt with the given name, true if the dialog was accepted. The result is reset first
    // because it keeps its value between attempts. If the name leaves OK disabled, the click does
    // nothing and the attempt counts as refused.
    auto tryName = [&n](const QString& name) {
        n.dlg->setResult(QDialog::Rejected);
        n.dlg->NameEdit()->setText(name);
        n.dlg->OkButton()->click();
        return n.dlg->result() == QDialog::Accepted;
    };
    const QString failed = QStringLiteral("替换失败，请关闭目标目录打开的文件");

    // "否" leaves everything as it was and the dialog open.
    n.ui.expectMessage(QStringLiteral("p 工程已存在，是否替换？"), vp::ui::No);
    // The typed p finds the existing folder P, while the question shows the name as it was typed.
    EXPECT_FALSE(tryName(QStringLiteral("p")));
    EXPECT_TRUE(QFileInfo::exists(n.at(QStringLiteral("P/pou/a.pou"))));

    // Not a project's folder, a file, a link to elsewhere: refused, nothing
    // touched.
    for (const char* name : {"R", "f", "L"}) {
        // The user agrees to the replacement, and the refusal comes afterwards as a second
        // message. The order of the two expectations matters.
        n.ui.expectMessage(QStringLiteral("工程已存在"), vp::ui::Yes).expectMessage(failed, vp::ui::Ok);
        EXPECT_FALSE(tryName(QLatin1String(name))) << name;
    }
    EXPECT_EQ(listing(outside.path()), outsideBefore);
    // A name the project model refuses never reaches the replacement.
    EXPECT_FALSE(tryName(QStringLiteral("CON")));
    // "." and ".." are never taken, whatever is asked.
    for (const char* name : {".", ".."}) {
        n.dlg->NameEdit()->setText(QLatin1String(name));
        EXPECT_FALSE(n.dlg->OkButton()->isEnabled()) << name;
        // accept is called directly, past the disabled button, so the dialog itself must check the
        // name again and not depend on OK being disabled.
        n.dlg->accept();
        QTest::keyClick(n.dlg->NameEdit(), Qt::Key_Return);
        EXPECT_NE(n.dlg->result(), int(QDialog::Accepted)) << name;
    }
    // The folder the replacement would move to exists already: refused.
    ASSERT_TRUE(touch(n.at(QStringLiteral("P_delete/keep.txt"))));
    n.ui.expectMessage(QStringLiteral("工程已存在"), vp::ui::Yes).expectMessage(failed, vp::ui::Ok);
    EXPECT_FALSE(tryName(QStringLiteral("P")));
    EXPECT_TRUE(QFileInfo::exists(n.at(QStringLiteral("P/P.vpk"))));
    EXPECT_TRUE(QFileInfo::exists(n.at(QStringLiteral("P_delete/keep.txt"))));
    // Clears the obstacle so that the next attempt can succeed, and keeps it out of the snapshot
    // taken below.
    ASSERT_TRUE(QDir(n.at(QStringLiteral("P_delete"))).removeRecursively());

    const QStringList before = listing(n.work.path());
    // "是": the project's folder goes, found in any letter case.
    n.ui.expectMessage(QStringLiteral("p 工程已存在，是否替换？"), vp::ui::Yes);
    EXPECT_TRUE(tryName(QStringLiteral("p")));
    // Keeps every entry except P and what lies below it: "P" and "P/pou/a.pou" are dropped,
    // "Q/Q.vpk" stays. As the snapshot has no P_delete, a folder of that name left behind by the
    // replacement would fail the comparison.
    QStringList expected = before.filter(QRegularExpression(QStringLiteral("^(?!P($|/))")));
    EXPECT_EQ(listing(n.work.path()), expected);
    // Checked again after the successful replacement, because this is the step that really
    // deletes.
    EXPECT_EQ(listing(outside.path()), outsideBefore);
    EXPECT_EQ(n.ui.pending(), 0);
    // Each message shown during the test must carry the title for a question or the one for an
    // error.
    for (const auto& r : n.ui.records())
        if (r.kind == vp::test::ScriptedUiHost::Kind::Message)
            EXPECT_TRUE(r.title == QStringLiteral("请确认") || r.title == QStringLiteral("错误")) << r.title.toStdString();
}

TEST(NewProjectDialog, ReplacingALibraryRemovesOnlyItsFile)
{
    NewProject n;
    // The extension and first letter differ in case from what the dialog would build for Lib1, so
    // the file must be found without regard to case.
    ASSERT_TRUE(touch(n.at(QStringLiteral("lib1.VLK"))));
    // touch creates Lib2.vlk as a folder. It has the name of a library but is not a file, so a
    // replacement must refuse it instead of deleting its content.
    ASSERT_TRUE(touch(n.at(QStringLiteral("Lib2.vlk/inside.txt"))));
    ASSERT_TRUE(touch(n.at(QStringLiteral("Other.vlk"))));
    n.dlg->ToolBox()->setCurrentIndex(1);
    n.dlg->LocationEdit()->setText(n.work.path());

    n.dlg->NameEdit()->setText(QStringLiteral("Lib2"));
    n.ui.expectMessage(QStringLiteral("Lib2 库已存在，是否替换？"), vp::ui::Yes)
        .expectMessage(QStringLiteral("替换失败，请关闭目标文件"), vp::ui::Ok);
    n.dlg->OkButton()->click();
    EXPECT_NE(n.dlg->result(), int(QDialog::Accepted));
    EXPECT_TRUE(QFileInfo::exists(n.at(QStringLiteral("Lib2.vlk/inside.txt"))));

    // The same dialog is used again, as the refused replacement has left it usable.
    n.dlg->NameEdit()->setText(QStringLiteral("Lib1"));
    n.ui.expectMessage(QStringLiteral("Lib1 库已存在，是否替换？"), vp::ui::No);
    n.dlg->OkButton()->click();
    EXPECT_TRUE(QFileInfo::exists(n.at(QStringLiteral("lib1.VLK"))));
    n.ui.expectMessage(QStringLiteral("Lib1 库已存在，是否替换？"), vp::ui::Yes);
    // The second attempt with the same name asks again: the earlier No is not remembered.
    n.dlg->OkButton()->click();
    EXPECT_EQ(n.dlg->result(), int(QDialog::Accepted));
    // Just lib1.VLK is gone. The folder with the library name and the other library are as they
    // were, and no new file has been written for Lib1.
    EXPECT_EQ(listing(n.work.path()),
              QStringList({QStringLiteral("Lib2.vlk"), QStringLiteral("Lib2.vlk/inside.txt"), QStringLiteral("Other.vlk")}));
}
