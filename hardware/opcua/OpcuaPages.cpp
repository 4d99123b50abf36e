// The OPC UA server's property tab: the parameter page with its editors and
// checks, the symbol table, the security page, the information page and the
// diagnose page; the rules that switch them on and off; the tree's menu.
#include "opcua/COPCUA_Server.h"

#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "opcua/COPCUASecurity.h"
#include "opcua/COPCUASecurityData.h"
#include "opcua/COpcuaView.h"
#include "ports/SerialPorts.h"

#include <common/UiHost.h>
#include <hwcatalog/CPortCfg.h>
#include <projdata/CAppGlobalFunc.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Each editor carries its parameter id under this dynamic property. onOpcUaParaChange reads it
// from the sender to find the entry to store, and applyActivationToPage uses it to recognise the
// activation box.
const char kObjectId[] = "ObjectID";
// This id is handled apart: its state lives in m_serverActive and is not written to the parameter
// map by the change slot.
const QString kActivationId = QStringLiteral("10101");
const QString kActivationLabel = QStringLiteral("激活OPCUA服务器");
constexpr int kEditorWidth = 150;

bool isIdentifier(const QString& text)
{
    // \A and \z tie the pattern to the whole text, so a trailing line break fails too. Pump_1
    // passes; 1Pump and an empty text do not.
    static const QRegularExpression re(QStringLiteral("\\A[a-zA-Z_][a-zA-Z_0-9]*\\z"));
    return re.match(text).hasMatch();
}

}  // namespace

COPCUASecurity* COPCUA_Server::securityPage() const
{
    return m_securityPage;
}

// Builds the tabs in a fixed order, because pageIndex selects by position. Returns false if
// createTab leaves no tab widget. The enabling rules run after the last page has been added, so
// they see the complete set.
bool COPCUA_Server::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageName)
    createTab(&tabs);
    if (!tabs)
        return false;
    auto* page = new QWidget;
    m_paramPage = page;
    createParamPage(page);
    tabs->addTab(page, QStringLiteral("设备参数"));
    // Forced, because the fresh page has to show the activation state even when the project is not
    // being edited; without force the call would return early.
    applyActivationToPage(true);

    auto* view = new COpcuaView(tabs, this);
    tabs->addTab(view, QStringLiteral("OPCUA_Server符号配置"));
    view->setEdited(osSupportsOpcUa() && m_serverActive && getIsEdit());

    createSecurityTab(tabs);
    createDeviceInfoPage(tabs);
    addDiagnoseView(tabs);
    setSubEdited(tabs, getIsEdit());
    // Only the parameter page gets past the test at the top of UpdateParmEnabledSpecific; that one
    // call then also brings the symbol view and the security page up to date.
    for (int i = 0; i < tabs->count(); ++i)
        UpdateParmEnabledSpecific(tabs->widget(i));
    tabs->show();
    if (pageIndex != -1)
        tabs->setCurrentIndex(pageIndex);
    return true;
}

// The activation box and the application name are fixed rows; the others come from the port
// configuration of this module name. Without a configuration only the fixed rows and whatever
// updateTaskCombo adds appear.
void COPCUA_Server::createParamPage(QWidget* page)
{
    if (!page)
        return;
    auto* form = new QFormLayout(page);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);

    auto* active = new QCheckBox(page);
    active->setChecked(m_serverActive);
    active->setProperty(kObjectId, kActivationId);
    // Connected after the stored state is set, as with the editors below. The other way round,
    // merely opening the page would mark the project as changed.
    connect(active, &QCheckBox::stateChanged, this, &COPCUA_Server::onOpcUaParaChange);
    form->addRow(kActivationLabel, active);

    const QString appName = m_securityData ? m_securityData->getAppName() : QString();
    auto* name = new QLineEdit(page);
    // The editor takes no more characters than the name's defined length, so no later cut is
    // needed for typed text.
    name->setMaxLength(COPCUASecurityData::kAppNameLength);
    name->setMaximumWidth(kEditorWidth);
    name->setAttribute(Qt::WA_InputMethodEnabled, false);
    name->setText(appName);
    name->setCursorPosition(0);
    name->setToolTip(appName);
    connect(name, &QLineEdit::editingFinished, this, &COPCUA_Server::onOpcAppNameChanged);
    form->addRow(QStringLiteral("应用程序名称"), name);

    const _StPortCfg* cfg = CPortCfg::getInstance() ? CPortCfg::getInstance()->getPortCfg(getModuleName()) : nullptr;
    for (const _StParamItem* item : cfg ? cfg->lstItem : QList<_StParamItem*>()) {
        if (!item)
            continue;
        // The type text is compared without regard to case. An item of a kind not handled below
        // gets no row, and its stored value is left alone.
        const QString kind = item->strType.toUpper();
        const QString value = getParamValue(item->strId);
        QWidget* editor = nullptr;
        if (kind == QLatin1String("QSPINBOX")) {
            auto* box = new QSpinBox(page);
            box->setRange(item->nMinValue, item->nMaxValue);
            box->setValue(value.toInt());
            box->setToolTip(QStringLiteral("取值范围：%1~%2").arg(item->nMinValue).arg(item->nMaxValue));
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &COPCUA_Server::onOpcUaParaChange);
            editor = box;
        } else if (kind == QLatin1String("QCHECKBOX")) {
            auto* box = new QCheckBox(page);
            box->setChecked(value.toInt() != 0);
            connect(box, &QCheckBox::stateChanged, this, &COPCUA_Server::onOpcUaParaChange);
            editor = box;
        } else if (kind == QLatin1String("COMBOX")) {
            auto* box = new QComboBox(page);
            for (const auto& option : item->lstOption)
                box->addItem(option.first, option.second);
            box->setCurrentText(value);
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &COPCUA_Server::onOpcUaParaChange);
            editor = box;
        } else {
            continue;
        }
        editor->setObjectName(QStringLiteral("%1_%2").arg(item->strName, item->strId));
        editor->setProperty(kObjectId, item->strId);
        editor->setMaximumWidth(kEditorWidth);
        form->addRow(item->strName, editor);
    }
    updateTaskCombo(form);
    if (!osSupportsOpcUa()) {
        form->addRow(new QLabel(QStringLiteral("当前操作系统不支持OPCUA功能，OPCUA服务器配置不可用！"), page));
        // Disabling the page itself overrules its children: on such a system no editor can be
        // used, whatever applyActivationToPage sets on it.
        page->setEnabled(false);
    }
}

void COPCUA_Server::createDeviceInfoPage(QTabWidget* tabs)
{
    HWAddNodeInfoTab(tabs, QStringLiteral("OPCUA_Server"), QStringLiteral("OPCUA服务器"),
                     QStringLiteral("通过以太网作为OPCUA_Server工作的设备"));
}

void COPCUA_Server::createSecurityTab(QTabWidget* tabs)
{
    if (!tabs)
        return;
    // Created without a parent; the scroll area takes ownership in setWidget, and m_securityPage
    // only remembers the page for later enabling.
    auto* page = new COPCUASecurity(m_securityData);
    m_securityPage = page;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(false);
    scroll->setWidget(page);
    tabs->addTab(scroll, QStringLiteral("OPCUA_Server安全"));
    connect(page, &COPCUASecurity::SendProjectCompile, this, &CUnknown::onProjectCompile);
    // Needs a supporting system, an active server and a project that is not online. Edit mode is
    // not asked for here, unlike for the symbol table.
    page->setPageEnabled(osSupportsOpcUa() && m_serverActive &&
                         !CAppGlobalFunc::GetOnlineProjectFlag());
}

// Switches the editors with the activation but leaves the activation box itself usable, otherwise
// a server once switched off could not be switched on again. Without force nothing happens outside
// edit mode.
void COPCUA_Server::applyActivationToPage(bool force)
{
    QWidget* page = m_paramPage;
    if (!page || !(force || getIsEdit()))
        return;
    const bool enabled = osSupportsOpcUa() && m_serverActive;
    // Direct children are enough, since the inner parts of a spin box or combo box follow their
    // parent.
    for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->property(kObjectId).toString() != kActivationId)
            w->setEnabled(enabled);
        // The form layout creates the row's label as a child of the page, without the id property,
        // so the step above has just switched it like the others. It is recognised by its text,
        // which therefore has to come from the same constant.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text() == kActivationLabel)
            label->setEnabled(true);
    }
}

void COPCUA_Server::updateSymbolViewEnabled()
{
    if (COpcuaView* view = symbolView())
        view->setEdited(osSupportsOpcUa() && m_serverActive && getIsEdit());
}

void COPCUA_Server::updateSecurityPageEnabled()
{
    if (COPCUASecurity* page = m_securityPage)
        page->setPageEnabled(osSupportsOpcUa() && m_serverActive &&
                             !CAppGlobalFunc::GetOnlineProjectFlag());
}

// The argument is not used: the security page depends on activation and online state, which are
// read afresh.
void COPCUA_Server::setEdited(bool edited)
{
    Q_UNUSED(edited)
    updateSecurityPageEnabled();
}

// Called for every tab but acts for the parameter page alone. Outside edit mode the editors keep
// their state, while the symbol view and the security page are still updated.
void COPCUA_Server::UpdateParmEnabledSpecific(QWidget* page)
{
    if (!page || page != m_paramPage)
        return;
    if (getIsEdit())
        applyActivationToPage(false);
    updateSymbolViewEnabled();
    updateSecurityPageEnabled();
}

// One slot for all parameter editors; the kind of sender decides how the value is read. Called
// directly rather than by a signal, sender() is null and nothing is stored. Values are kept as
// text: a spin box its number, a check box 1 or 0, a combo box its index, so the third option is
// stored as 2.
void COPCUA_Server::onOpcUaParaChange(int nValue)
{
    Q_UNUSED(nValue)
    QObject* from = sender();
    if (!from)
        return;
    const QString id = from->property(kObjectId).toString();
    if (auto* spin = qobject_cast<QSpinBox*>(from)) {
        m_mapModuleParmeter[id] = QString::number(spin->value());
    } else if (auto* check = qobject_cast<QCheckBox*>(from)) {
        if (id == kActivationId) {
            m_serverActive = check->isChecked();
            // Activation changes what may be edited elsewhere, so the parameter page, the symbol
            // view and the security page are all switched at once, without reopening the tab.
            if (m_paramPage && getIsEdit())
                applyActivationToPage(false);
            updateSymbolViewEnabled();
            updateSecurityPageEnabled();
        } else {
            m_mapModuleParmeter[id] = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(from)) {
        m_mapModuleParmeter[id] = QString::number(combo->currentIndex());
    } else {
        return;
    }
    // Reached for the three known editor kinds only; an unknown sender has returned before and
    // leaves the project unmarked.
    onProjectChange(true);
    onProjectCompile(true);
}

// Runs when the name field loses the focus or Enter is pressed. The new name is stored only if it
// differs, is an identifier and the user confirms; in the other cases the field shows the stored
// name again.
void COPCUA_Server::onOpcAppNameChanged()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit || !m_securityData)
        return;
    // The boxes below take the focus, which would finish the edit again.
    disconnect(edit, &QLineEdit::editingFinished, this, &COPCUA_Server::onOpcAppNameChanged);
    const QString stored = m_securityData->getAppName();
    const QString text = edit->text();
    // Tested first, so leaving the field without a change raises no box, even if the stored name
    // would fail the checks below.
    if (text == stored) {
        edit->clearFocus();
        edit->setModified(false);
    } else if (text.trimmed().isEmpty()) {
        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("应用程序名称不能为空"));
        edit->setText(stored);
    } else if (isIdentifier(text)) {
        const int answer = vp::ui::question(nullptr, QStringLiteral("请确认"),
                                            QStringLiteral("修改应用程序名称可能会导致以前生成的证书不可用，确定要修改吗?"));
        // Confirmed changes ask for a new compile, because the name is part of the parameter
        // block. Any other answer, such as closing the box, counts as a refusal.
        if (answer == vp::ui::Yes) {
            m_securityData->setAppName(text);
            edit->clearFocus();
            edit->setModified(false);
            edit->setCursorPosition(0);
            edit->setToolTip(text);
            onProjectCompile(true);
        } else {
            edit->setText(stored);
            edit->clearFocus();
            edit->setModified(false);
        }
    } else {
        vp::ui::information(nullptr, QStringLiteral("提示"),
                            QStringLiteral("应用程序名称必须由字母、数字或下划线组成\n且不能以数字开头"));
        edit->setText(stored);
    }
    // Each branch above has to arrive here. A return placed between the disconnect and this line
    // would leave the field without its check for as long as the page is open.
    connect(edit, &QLineEdit::editingFinished, this, &COPCUA_Server::onOpcAppNameChanged);
}

// Opening is offered whenever the project manager window exists; removing and exporting need the
// main window's edit flag.
void COPCUA_Server::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (!GetMainWinEditFlag())
        return;
    HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
    // The export entry is shown but greyed out until the server is active on a supporting system
    // and the project's compile flag is set. SetOpcUaAllCompile clears that flag, which greys it
    // again.
    if (QAction* exportPoints = HWAddMenuEntry(menu, QStringLiteral("导出点表"), SIGNAL(exportSelectedOPCUAPoint())))
        exportPoints->setEnabled(osSupportsOpcUa() && m_serverActive &&
                                 CAppGlobalFunc::GetCompileProjectFlag() != 0);
}
