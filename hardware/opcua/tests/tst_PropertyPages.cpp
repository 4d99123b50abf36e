// The server's property tab: its pages, the parameter page's editors and
// what they store, the activation switch and the enabling rules (also while
// online), the application name with its checks and question, the tree's
// context menu, the sub-page to show, and a closed tab that leaves nothing
// behind.
#include "DialogTestSupport.h"

#include <opcua/COPCUASecurity.h>
#include <opcua/COpcuaView.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

using namespace vp::test;

namespace {

// Types over the field's text and confirms it with Return, as the user does.
void typeAndConfirm(QLineEdit* edit, const QString& text)
{
    // Selecting first makes the typed text replace the old one. Real key events also mark the
    // field as modified, which setText() would not do.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Adds a main window to the station and keeps a pointer to the server under test. Tests call
// open() first and then reach the pages through the server, whose page pointers are null while no
// tab exists.
struct PropertyPages : OpcuaStation {
    void SetUp() override
    {
        // Comes first, because the controller, the certificate folder and the Ethernet port used
        // below belong to the base fixture.
        OpcuaStation::SetUp();
        // Compiled: the controller's two ports as the catalog describes the
        // dual-Ethernet model, the converter and a server certificate.
        cpu->setModuleName(QStringLiteral("NX791C"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the server pointer.
        ASSERT_TRUE(addConverter());
        makeCertificate(certFolder(), QStringLiteral("server.der"), QStringLiteral("ServerCert"));
        qRegisterMetaType<CertInfo>();
        win = std::make_unique<TstMainWin>();
        win->resize(1100, 800);
        s = server(eth1);
        ASSERT_TRUE(s);
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so the open pages are destroyed
        // ahead of the station they show.
        win.reset();
        // The flag is global and some tests leave it at 1, which would switch the security page
        // off in the next test.
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        OpcuaStation::TearDown();
    }
    // Returns null if no sub-window is active, so callers check the result. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QTabWidget* open(int index = -1)
    {
        EXPECT_TRUE(s->onOpenModule(nullptr, QString(), index));
        QMdiSubWindow* w = win->area->activeSubWindow();
        return w ? qobject_cast<QTabWidget*>(w->widget()) : nullptr;
    }
    QStringList titles(QTabWidget* tabs)
    {
        QStringList t;
        for (int i = 0; i < tabs->count(); ++i)
            t << tabs->tabText(i);
        return t;
    }
    // Finds a parameter's widget by its ObjectID property, for example 10103 for the session
    // count, and returns null if there is none. The tab must be open, as the page is dereferenced.
    QWidget* editor(const QString& id)
    {
        for (QWidget* w : s->paramPage()->findChildren<QWidget*>())
            if (w->property("ObjectID").toString() == id)
                return w;
        return nullptr;
    }
    // findChild() prefers the most direct match, so the page's own field comes before the line
    // edits that sit inside the spin boxes.
    QLineEdit* nameEdit() { return s->paramPage()->findChild<QLineEdit*>(); }
    // The labels of the form, in order.
    QStringList labels()
    {
        QStringList texts;
        auto* form = qobject_cast<QFormLayout*>(s->paramPage()->layout());
        // A layout that is no form gives an empty list, and a row without a label, such as a
        // spanning note, is passed over.
        for (int r = 0; form && r < form->rowCount(); ++r)
            if (QLayoutItem* item = form->itemAt(r, QFormLayout::LabelRole))
                if (auto* l = qobject_cast<QLabel*>(item->widget()))
                    texts << l->text();
        return texts;
    }
    // Creates the state in which nothing asks for a compile, so that a later compileAsked() can be
    // put down to the step between them. An ASSERT here leaves only this helper, not the calling
    // test.
    void compiled()
    {
        ASSERT_EQ(failedHardwareCompile(hw), "");
        ASSERT_FALSE(s->NeedCompile());
        CAppGlobalFunc::SetCompileProjectFlag(1);
    }
    // Both must hold: the project flag has dropped to 0 and the server itself wants a compile.
    // Directly after compiled() the flag is 1, so the answer is false.
    bool compileAsked() const { return CAppGlobalFunc::GetCompileProjectFlag() == 0 && s->NeedCompile(); }
    // Builds a fresh menu and returns its texts. The output is written only if the export entry
    // exists, so callers preset it to the opposite of what they expect.
    QStringList menu(bool* exportEnabled = nullptr)
    {
        QMenu m(win->tree);
        s->createContextMenu(&m);
        QStringList texts;
        for (QAction* a : m.actions()) {
            texts << a->text();
            if (exportEnabled && a->text() == QStringLiteral("导出点表"))
                *exportEnabled = a->isEnabled();
        }
        return texts;
    }

    std::unique_ptr<TstMainWin> win;
    // Not owned here: the hardware object can delete the server, after which this pointer must be
    // cleared.
    COPCUA_Server* s = nullptr;
};

TEST_F(PropertyPages, TheTabAndItsPages)
{
    // Stored before the tab is opened, so the editors have to load these values and cannot merely
    // show their defaults.
    s->getModuleParmeter()[QStringLiteral("10103")] = QStringLiteral("7");
    s->securityData()->setAppName(QStringLiteral("NX776C_Srv"));
    QTabWidget* tabs = open();
    ASSERT_TRUE(tabs);
    // Compares only the first four titles, so further tabs behind them would not fail the test.
    EXPECT_EQ(titles(tabs).mid(0, 4),
              QStringList({"设备参数", "OPCUA_Server符号配置", "OPCUA_Server安全", "信息"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    ASSERT_TRUE(s->paramPage());
    EXPECT_EQ(tabs->widget(0), s->paramPage());
    EXPECT_EQ(qobject_cast<COpcuaView*>(tabs->widget(1)), s->symbolView());
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(2));
    ASSERT_TRUE(scroll);
    // The security page keeps its own size inside the scroll area and is scrolled instead of
    // squeezed.
    EXPECT_FALSE(scroll->widgetResizable());
    EXPECT_EQ(scroll->widget(), s->securityPage());
    EXPECT_TRUE(s->securityPage()->isEnabled());
    EXPECT_TRUE(s->symbolView()->isEditable());

    EXPECT_EQ(labels(), QStringList({"激活OPCUA服务器", "应用程序名称", "端口号", "最大会话数", "会话超时(s)",
                                     "最大订阅数", "最小发布间隔(ms)", "最小采样间隔(ms)", "最大监视项数",
                                     "最大安全通道数", "协议关联的任务名"}));
    auto* active = qobject_cast<QCheckBox*>(editor(QStringLiteral("10101")));
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isChecked());
    QLineEdit* name = nameEdit();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("NX776C_Srv"));
    EXPECT_EQ(name->toolTip(), QStringLiteral("NX776C_Srv"));
    EXPECT_EQ(name->maxLength(), 32);
    EXPECT_EQ(name->maximumWidth(), 150);
    EXPECT_FALSE(name->testAttribute(Qt::WA_InputMethodEnabled));
    auto* sessions = qobject_cast<QSpinBox*>(editor(QStringLiteral("10103")));
    ASSERT_TRUE(sessions);
    EXPECT_EQ(sessions->value(), 7);
    EXPECT_EQ(sessions->minimum(), 1);
    EXPECT_EQ(sessions->maximum(), 50);
    EXPECT_EQ(sessions->toolTip(), QStringLiteral("取值范围：1~50"));
    EXPECT_EQ(sessions->objectName(), QStringLiteral("最大会话数_10103"));
    EXPECT_EQ(sessions->maximumWidth(), 150);
    auto* channels = qobject_cast<QComboBox*>(editor(QStringLiteral("10109")));
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->count(), 3);
    EXPECT_EQ(channels->currentText(), QStringLiteral("10"));  // the default index 1
    // The item data carries the value itself, while the parameter stores the index: index 2 stands
    // for 20.
    EXPECT_EQ(channels->itemData(2).toString(), QStringLiteral("20"));

    auto* info = tabs->widget(3);
    QStringList infoTexts;
    for (QLabel* l : info->findChildren<QLabel*>())
        infoTexts << l->text();
    // Looks for each text anywhere on the page, so neither order nor position is checked.
    for (const char* t : {"名称", "OPCUA_Server", "供应商", "Tervalis", "类型", "OPCUA服务器", "说明",
                          "通过以太网作为OPCUA_Server工作的设备"})
        EXPECT_TRUE(infoTexts.contains(QString::fromUtf8(t))) << t;

    win->show();
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i);
        const char* shots[] = {"opcua_tab_parameters_active", "opcua_tab_symbols", "opcua_tab_security",
                               "opcua_tab_information"};
        EXPECT_FALSE(saveScreenshot(tabs, QString::fromLatin1(shots[i])).isEmpty());
    }
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST_F(PropertyPages, SwitchedOffEverythingButTheSwitch)
{
    QTabWidget* tabs = open();
    ASSERT_TRUE(tabs);
    // Starts from a compiled project, so that the request checked below can only come from the
    // switch.
    compiled();
    auto* active = qobject_cast<QCheckBox*>(editor(QStringLiteral("10101")));
    ASSERT_TRUE(active);
    active->setChecked(false);
    EXPECT_FALSE(s->serverActive());
    EXPECT_TRUE(compileAsked());
    // Only direct children are visited, which leaves out the inner parts of spin boxes and combo
    // boxes. As isEnabled() also depends on the parent, the page itself has to stay enabled for
    // the switch to remain usable.
    for (QWidget* w : s->paramPage()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<QLabel*>(w);
        const bool isSwitch = w == active || (label && label->text() == QStringLiteral("激活OPCUA服务器"));
        EXPECT_EQ(w->isEnabled(), isSwitch) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
    EXPECT_FALSE(nameEdit()->isEnabled());
    // Makes sure at least one combo box exists, since the loop below would pass without checking
    // anything if there were none.
    auto* task = s->paramPage()->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(task);
    for (QComboBox* box : s->paramPage()->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(s->securityPage()->isEnabled());
    EXPECT_FALSE(s->symbolView()->isEditable());
    // Switching off has reset the flag to 0, which alone would disable the export. With 1 the
    // inactive server is the only reason left.
    CAppGlobalFunc::SetCompileProjectFlag(1);
    bool exportEnabled = true;
    menu(&exportEnabled);
    EXPECT_FALSE(exportEnabled);
    win->show();
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(saveScreenshot(tabs, QStringLiteral("opcua_tab_parameters_inactive")).isEmpty());
    // On again.
    active->setChecked(true);
    EXPECT_TRUE(nameEdit()->isEnabled());
    EXPECT_TRUE(s->securityPage()->isEnabled());
    EXPECT_TRUE(s->symbolView()->isEditable());
    // A new tab of an inactive server starts switched off.
    s->setServerActive(false);
    // Deleting the sub-window destroys the tab and its pages, so the next open() has to build them
    // anew from the server's stored state.
    delete win->area->activeSubWindow();
    ASSERT_TRUE(open());
    EXPECT_FALSE(nameEdit()->isEnabled());
    EXPECT_FALSE(s->securityPage()->isEnabled());
}

// On a system without OPC UA support the parameter page ends with the note
// and is disabled, the symbol table is read-only, the security page off and
// "导出点表" disabled, although the server is switched on.
TEST_F(PropertyPages, WithoutOsSupport)
{
    // Has to be in place before open(), because the page is built with the note and in its
    // disabled state.
    COPCUA_Server::setOsSupportProbe([] { return false; });
    QTabWidget* tabs = open();
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(s->serverActive());
    EXPECT_FALSE(s->paramPage()->isEnabled());
    auto* form = qobject_cast<QFormLayout*>(s->paramPage()->layout());
    ASSERT_TRUE(form);
    // The note fills a whole row, so it is found under the spanning role. If the last row is of
    // another kind, the pointer stays null and the ASSERT below reports it.
    QLayoutItem* last = form->itemAt(form->rowCount() - 1, QFormLayout::SpanningRole);
    auto* note = last ? qobject_cast<QLabel*>(last->widget()) : nullptr;
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), QStringLiteral("当前操作系统不支持OPCUA功能，OPCUA服务器配置不可用！"));
    EXPECT_FALSE(s->securityPage()->isEnabled());
    EXPECT_FALSE(s->symbolView()->isEditable());
    EXPECT_FALSE(s->symbolView()->isEnabled());
    // Rules out a missing compile as the reason for the disabled export entry.
    CAppGlobalFunc::SetCompileProjectFlag(1);
    bool exportEnabled = true;
    menu(&exportEnabled);
    EXPECT_FALSE(exportEnabled);
    // The workbench's later updates keep it so.
    s->setEdited(true);
    // This call and setEdited(true) both recompute the enabling, and neither may bring the pages
    // back to life.
    s->UpdateParmEnabledSpecific(s->paramPage());
    EXPECT_FALSE(s->securityPage()->isEnabled());
    EXPECT_FALSE(s->symbolView()->isEditable());
    win->show();
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(saveScreenshot(tabs, QStringLiteral("opcua_tab_parameters_unsupported")).isEmpty());
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST_F(PropertyPages, OnlineKeepsTheSecurityPageOff)
{
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    ASSERT_TRUE(open());
    EXPECT_TRUE(s->serverActive());
    EXPECT_FALSE(s->securityPage()->isEnabled());
    // Being editable is not enough: while the project is online, this update must leave the page
    // off.
    s->setEdited(true);
    EXPECT_FALSE(s->securityPage()->isEnabled());
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    // The flag is a plain global value, so the page follows it only at the next update, which this
    // call triggers.
    s->setEdited(true);
    EXPECT_TRUE(s->securityPage()->isEnabled());
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    // The second way to refresh the state, by which going online must reach a page that is already
    // open.
    s->UpdateParmEnabledSpecific(s->paramPage());
    EXPECT_FALSE(s->securityPage()->isEnabled());
}

TEST_F(PropertyPages, ParameterEditorsStoreTheirValues)
{
    ASSERT_TRUE(open());
    compiled();
    auto* channels = qobject_cast<QComboBox*>(editor(QStringLiteral("10109")));
    ASSERT_TRUE(channels);
    channels->setCurrentIndex(2);
    // A combo box stores its index and getParamValue() translates it: index 2 is kept as "2" and
    // read as "20". The spin box below stores its number directly.
    EXPECT_EQ(s->getModuleParmeter().value(QStringLiteral("10109")), QStringLiteral("2"));
    EXPECT_EQ(s->getParamValue(QStringLiteral("10109")), QStringLiteral("20"));
    EXPECT_TRUE(compileAsked());
    // Clears the request left by the combo box, so that the port change has to raise its own.
    compiled();
    auto* port = qobject_cast<QSpinBox*>(editor(QStringLiteral("10102")));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->value(), 4840);
    port->setValue(4841);
    EXPECT_EQ(s->getModuleParmeter().value(QStringLiteral("10102")), QStringLiteral("4841"));
    EXPECT_TRUE(compileAsked());
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    // A call without a sender changes nothing.
    compiled();
    // Called directly, the slot has no sender() and thus no editor to take a value from, so it
    // must return without asking for a compile.
    s->onOpcUaParaChange(5);
    EXPECT_FALSE(compileAsked());
}

TEST_F(PropertyPages, ApplicationName)
{
    s->securityData()->setAppName(QStringLiteral("Old_Name"));
    ASSERT_TRUE(open());
    QLineEdit* edit = nameEdit();
    ASSERT_TRUE(edit);
    // Once is enough for all rows: none of them may change the name, so none may ask for a
    // compile.
    compiled();
    const struct {
        const char* what;
        QString text;
        QString message;  // the box, empty: none
        int answer;
        QString stored;
    } rows[] = {
        {"same name", QStringLiteral("Old_Name"), {}, 0, QStringLiteral("Old_Name")},
        {"begins with a digit", QStringLiteral("1abc"), QStringLiteral("应用程序名称必须由字母、数字或下划线组成\n且不能以数字开头"),
         vp::ui::Ok, QStringLiteral("Old_Name")},
        {"a blank", QStringLiteral("a b"), QStringLiteral("应用程序名称必须由字母、数字或下划线组成\n且不能以数字开头"),
         vp::ui::Ok, QStringLiteral("Old_Name")},
        {"blanks only", QStringLiteral("   "), QStringLiteral("应用程序名称不能为空"), vp::ui::Ok,
         QStringLiteral("Old_Name")},
        {"answered no", QStringLiteral("New_Name"),
         QStringLiteral("修改应用程序名称可能会导致以前生成的证书不可用，确定要修改吗?"), vp::ui::No, QStringLiteral("Old_Name")},
    };
    // The rows share one field, and each leaves it at Old_Name again. Three blanks give the
    // empty-name text and not the character text, so blanks are trimmed and emptiness is checked
    // first.
    for (const auto& row : rows) {
        ui.reset();
        if (!row.message.isEmpty())
            ui.expectMessage(row.message, row.answer);
        typeAndConfirm(edit, row.text);
        EXPECT_EQ(ui.pending(), 0) << row.what;
        EXPECT_EQ(ui.records().size(), row.message.isEmpty() ? 0 : 1) << row.what;
        EXPECT_EQ(s->securityData()->getAppName(), row.stored) << row.what;
        // After a refusal or a No the field returns to the stored name, so the page does not show
        // a name that was not accepted.
        EXPECT_EQ(edit->text(), row.stored) << row.what;
        EXPECT_FALSE(compileAsked()) << row.what;
        if (!ui.records().isEmpty())
            EXPECT_EQ(ui.records().first().title,
                      row.answer == vp::ui::Ok ? QStringLiteral("提示") : QStringLiteral("请确认"))
                << row.what;
    }
    ui.reset();
    // Only the end of the question used in the "answered no" row is given, so part of the text is
    // enough for a match.
    ui.expectMessage(QStringLiteral("确定要修改吗?"), vp::ui::Yes);
    typeAndConfirm(edit, QStringLiteral("New_Name"));
    EXPECT_EQ(s->securityData()->getAppName(), QStringLiteral("New_Name"));
    EXPECT_EQ(edit->toolTip(), QStringLiteral("New_Name"));
    // With the cursor at the start, a long name is shown from its beginning.
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_FALSE(edit->isModified());
    EXPECT_TRUE(compileAsked());
    // Still connected once: a second finish of the same text asks nothing.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ui.pending(), 0);
    // Still the one question from the rename: Return on an unchanged name adds no record.
    EXPECT_EQ(ui.records().size(), 1);
}

TEST_F(PropertyPages, ContextMenu)
{
    bool exportEnabled = true;
    CAppGlobalFunc::SetCompileProjectFlag(0);
    EXPECT_EQ(menu(&exportEnabled), QStringList({"打开", "移除", "导出点表"}));
    // The entry is listed but disabled until the project is compiled. It also needs an active
    // server, as the steps below show.
    EXPECT_FALSE(exportEnabled);
    CAppGlobalFunc::SetCompileProjectFlag(1);
    menu(&exportEnabled);
    EXPECT_TRUE(exportEnabled);
    s->setServerActive(false);
    menu(&exportEnabled);
    EXPECT_FALSE(exportEnabled);
    win->editAllowed = false;
    // In a read-only window the remove and export entries are left out altogether, not just
    // disabled.
    EXPECT_EQ(menu(), QStringList({"打开"}));
    // The entries emit the tree's signals.
    win->editAllowed = true;
    {
        QMenu m(win->tree);
        s->createContextMenu(&m);
        m.actions().at(0)->trigger();
        m.actions().at(1)->trigger();
    }
    EXPECT_EQ(win->tree->emitted, QStringList({"openObject", "deleteModule"}));
    // Without the tree dock: nothing.
    QMenu none;
    // Destroys the tree as well, which is why the menu above was created without a parent. The
    // server outlives the window.
    win.reset();
    s->createContextMenu(&none);
    EXPECT_TRUE(none.actions().isEmpty());
}

TEST_F(PropertyPages, ReadOnlyWindowAndSubPage)
{
    // Set before opening, so the tab is built read-only from the start.
    win->editAllowed = false;
    QTabWidget* tabs = open(2);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_FALSE(nameEdit()->isEnabled());
    // Here even the activation switch is disabled, whereas an inactive server in an editable
    // window keeps it usable.
    EXPECT_FALSE(editor(QStringLiteral("10101"))->isEnabled());
    EXPECT_FALSE(s->symbolView()->isEditable());
    // Without a work area there is no tab.
    win.reset();
    // Calls the server directly, because open() expects success.
    EXPECT_FALSE(s->onOpenModule(nullptr, QString(), -1));
}

TEST_F(PropertyPages, AClosedTabLeavesNothingBehind)
{
    ASSERT_TRUE(open());
    // A QPointer turns null when its widget is destroyed, which proves that the editor went with
    // the tab.
    QPointer<QCheckBox> active = qobject_cast<QCheckBox*>(editor(QStringLiteral("10101")));
    ASSERT_TRUE(s->securityPage());
    delete win->area->activeSubWindow();
    EXPECT_FALSE(active);
    // The server must drop its page pointers when the tab goes, since the calls below would
    // otherwise reach deleted widgets.
    EXPECT_EQ(s->paramPage(), nullptr);
    EXPECT_EQ(s->securityPage(), nullptr);
    EXPECT_EQ(s->symbolView(), nullptr);
    // Later edit and online changes find no page.
    s->setEdited(true);
    s->UpdateParmEnabledSpecific(nullptr);
    s->applyActivationToPage(true);
    s->updateSymbolViewEnabled();
    s->updateSecurityPageEnabled();
    // Repeats the edit change while online, so the branch that switches the security page off also
    // runs without a page.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    s->setEdited(false);
    // And a tab opened again works.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    ASSERT_TRUE(open());
    EXPECT_TRUE(s->securityPage()->isEnabled());
}

}  // namespace

namespace {

TEST_F(PropertyPages, APageOutlivesItsServer)
{
    ASSERT_TRUE(open());
    QPointer<COPCUASecurity> page = s->securityPage();
    ASSERT_TRUE(page);
    // Deletes the server while its tab is still open in the window, the reverse of the test
    // before.
    hw->removeObject(s->ObjectID());
    // The pointer would dangle from here on, so the fixture's helpers, which go through it, cannot
    // be used in the rest of this test.
    s = nullptr;
    ASSERT_TRUE(page);
    // The page notices that its data is gone and reports null instead of keeping a stale pointer.
    EXPECT_EQ(page->securityData(), nullptr);
    // Its controls find no data and change nothing.
    page->visitorCheckBox()->setChecked(false);
    page->userAuthCheckBox()->setChecked(true);
    page->doAddUser();
    page->doAddTrustClientCertName(CertInfo());
    page->doUpdateServerCertName(CertInfo());
    page->policyModel()->item(1, 0)->setCheckState(Qt::Checked);
    // No dialog or message may have appeared, not even for doAddUser(), which has no data to add a
    // user to.
    EXPECT_TRUE(ui.records().isEmpty());
}

}  // namespace
