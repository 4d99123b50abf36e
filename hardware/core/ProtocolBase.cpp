// The protocol base's devices (address range and checks), IEC task (the
// compile check, the page's selector, task list changes), menu and page.
#include "core/CModule.h"
#include "core/CPort.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QComboBox>
#include <QSet>
#include <QFormLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Serves as the first entry of the task combo and as a stored value. The checks below treat it
// like an empty name, ignoring letter case.
const QString kNoTask = QStringLiteral("No Task");

// Without a station the list is empty, so the compile check finds no valid task and the combo
// offers only the "No Task" entry.
QStringList stationTaskNames()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? QStringList(station->Tasks().getTaskNameList()) : QStringList();
}

}  // namespace

void CProcotol::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit()) {
        HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
        HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
    }
}

bool CProcotol::isCanDelete() const
{
    return GetProMgrDockWin() && getIsEdit();
}

// Also has a side effect: a free address is remembered as the current device address. A taken one
// leaves the remembered address unchanged.
bool CProcotol::isDeviceAddressFree(const QString& address)
{
    for (CUnknown* child : ChildObjects())
        if (auto* module = qobject_cast<CModule*>(child); module && module->isSameAddress(address))
            return false;
    m_strCurDeviceAddress = address;
    return true;
}

// The module two levels up decides, since a protocol sits under a port and the port under a
// module. Below a coupler a task is needed, below a controller as well except for PrivateProtocol,
// and anywhere else it is not.
bool CProcotol::isIECTaskRequired()
{
    QObject* port = parent();
    auto* module = port ? qobject_cast<CModule*>(port->parent()) : nullptr;
    if (!module)
        return false;
    switch (module->getModuleCategory()) {
    case CModule::Coupler:
        return true;
    case CModule::Controller:
        return getModuleName().compare(QLatin1String("PrivateProtocol"), Qt::CaseInsensitive) != 0;
    default:
        return false;
    }
}

// A needed task must be set, must not be "No Task" and must still exist in the station; letter
// case does not matter. Otherwise one compile error is put out against this protocol.
bool CProcotol::checkIECTask()
{
    if (!isIECTaskRequired())
        return true;
    const QString task = m_strIECTaskName;
    if (!task.isEmpty() && task.compare(kNoTask, Qt::CaseInsensitive) != 0 &&
        stationTaskNames().contains(task, Qt::CaseInsensitive))
        return true;
    OutputHWCompileError(3671, 0, objectName() + QStringLiteral(" 协议关联的IEC任务非法"), this, 0, -1);
    return false;
}

// Gives a protocol without a task the one handed in. A task already chosen is kept, even if the
// station no longer has it; checkIECTask reports that case.
void CProcotol::takeProjectTask(const QString& task)
{
    if (task.isEmpty() || !isIECTaskRequired())
        return;
    if (m_strIECTaskName.isEmpty() || m_strIECTaskName.compare(kNoTask, Qt::CaseInsensitive) == 0)
        m_strIECTaskName = task;
}

// Goes through all modules instead of stopping at the first error, so one compile reports every
// bad address.
bool CProcotol::checkDeviceAddresses()
{
    bool ok = true;
    QMap<QString, QString> seen;  // address text -> display name
    for (CUnknown* child : ChildObjects()) {
        auto* module = qobject_cast<CModule*>(child);
        if (!module)
            continue;
        if (!module->isAddressInProtocolRange()) {
            OutputHWCompileError(3676, 0, module->objectName() + QStringLiteral(" 地址非法"), module, 0, -1);
            ok = false;
            continue;
        }
        const QString address = module->getModuleAddress();
        // Only addresses within the range get into the map, and the first module keeps its entry.
        // Three modules on address 3 give two errors, both naming the first module as the partner.
        if (seen.contains(address)) {
            OutputHWCompileError(3676, 0,
                                 QStringLiteral("模块%1与模块%2地址重复").arg(module->DisplayName(), seen.value(address)),
                                 module, 0, -1);
            ok = false;
            continue;
        }
        seen.insert(address, module->DisplayName());
    }
    return ok;
}

void CProcotol::updateTaskCombo(QFormLayout* form)
{
    if (!form || !isIECTaskRequired())
        return;
    QStringList names = stationTaskNames();
    names.prepend(kNoTask);
    auto* box = new QComboBox;
    box->setEditable(false);
    box->setMaximumWidth(150);
    box->addItems(names);
    // A stored task that is not in the list shows as "No Task". The member keeps its value,
    // because the signal is connected only afterwards.
    box->setCurrentIndex(qMax(0, names.indexOf(m_strIECTaskName)));
    m_pTaskCombo = box;
    form->addRow(QStringLiteral("协议关联的任务名"), box);
    connect(box, &QComboBox::currentTextChanged, this, &CProcotol::onTaskComboxTextChanged);
}

// Looks for the first gap from low upwards: with 1, 2 and 4 in use and a range of 1 to 10 the
// answer is 3. A full range gives an empty text. An address that is not a number counts as 0.
QString CProcotol::lowestFreeDeviceAddress(uint low, uint high) const
{
    QSet<uint> used;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            used.insert(child->getModuleAddress().trimmed().toUInt());
    for (uint address = low; address <= high; ++address)
        if (!used.contains(address))
            return QString::number(address);
    return QString();
}

// Tells the user itself when the limit is reached, so a caller only has to stop. With a maximum of
// 8 the eighth device is still allowed and the ninth refused.
bool CProcotol::deviceLimitReached(int max) const
{
    int devices = 0;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            ++devices;
    if (devices < max)
        return false;
    HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                 QStringLiteral("已达到最大设备数量%1个，不允许添加设备！").arg(max));
    return true;
}

void CProcotol::onTaskComboxTextChanged(QString text)
{
    // Setting the combo to the task already stored is no change and must not mark the project for
    // a compile.
    if (text == m_strIECTaskName)
        return;
    m_strIECTaskName = text;
    onProjectCompile(true);
}

bool CProcotol::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    // The device info is looked up under the upper-case module name unless the caller gives a page
    // name, which is used as it is.
    Q_UNUSED(pageIndex)
    if (pageName.isEmpty())
        pageName = getModuleName().toUpper();
    createTab(&tabs);
    if (!tabs)
        return false;
    QFormLayout* form = nullptr;
    QScrollArea* page = HWNewFormPage(form);
    for (const tagHWDevInfoItem* row : QHwDeviceInfos::getInstance()->getDeviceInfo(pageName))
        form->addRow(row->Caption, new QLabel(HWDeviceInfoText(this, row)));
    updateTaskCombo(form);
    tabs->addTab(page, QStringLiteral("设备信息"));
    addDiagnoseView(tabs);
    HWApplyEditState(page, getIsEdit());
    tabs->show();
    return true;
}

void CProcotol::onIECTaskItemChange(int operateType, QList<QString> orgList, QString orgTaskName,
                                    QString destTaskName)
{
    Q_UNUSED(orgList)
    if (m_strIECTaskName != orgTaskName)
        return;
    // Type 2 takes the task away and leaves "No Task"; type 3 replaces it with the new name. Other
    // types change nothing for this protocol and do not mark the project.
    if (operateType == 2)
        m_strIECTaskName = kNoTask;
    else if (operateType == 3)
        m_strIECTaskName = destTaskName;
    else
        return;
    onProjectCompile(true);
}

// Updates only the open page's combo; the stored task name is changed by onIECTaskItemChange.
void CProcotol::onRefreshComboxTaskList(int operateType, QList<QString> orgList, QString orgTaskName,
                                        QString destTaskName)
{
    QComboBox* box = m_pTaskCombo;
    if (!box || !isIECTaskRequired())
        return;
    HWFollowTaskList(box, operateType, orgList, orgTaskName, destTaskName);
}

// Searches the variables of this protocol's diagnosis group, puts out each hit and returns the row
// with the column hit. The result map is cleared first, so a missing station, group or text gives
// no matches.
void CProcotol::reportDiagnosisVarFinds(const QString& text, char wholeWord, char caseSensitive, QMap<int, int>& matches)
{
    matches.clear();
    CStation* station = CAppGlobalFunc::GetStation();
    const QString group = getDiagVarGroupName().toUpper();
    CGlobalVarContainer* vars = station && !group.isEmpty() ? station->GroupMap().value(group, nullptr) : nullptr;
    if (!vars || text.isEmpty())
        return;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto hit = [&](const QString& field) { return wholeWord ? field.compare(text, cs) == 0 : field.contains(text, cs); };
    const QList<CBaseDB*>& list = vars->GetVarList();
    int counter = 0;
    for (int row = 0; row < list.size(); ++row) {
        // A null entry is passed over but still uses up its row number, so the rows reported stay
        // equal to positions in the list.
        const CBaseDB* var = list.at(row);
        if (!var)
            continue;
        // One hit per variable: the name goes before the address and the address before the
        // comment. A text found in both name and comment is reported in column 0.
        int column = -1;
        if (hit(var->GetName()))
            column = 0;
        else if (hit(var->GetAddress()))
            column = 1;
        else if (hit(var->GetComment()))
            column = 6;
        if (column < 0)
            continue;
        matches.insert(row, column);
        CFind result;
        result.SetDescription(QStringLiteral("%1 %2").arg(DisplayName(), var->GetName()));
        result.SetFindContent(text);
        // The counter numbers the hits from 0 without gaps, unlike row, which jumps over variables
        // that do not match.
        result.SetTextFindInfo(6, counter++, 0);
        const quint16 id = quint16(ObjectID() & 0xFFFF);
        // Row and column of the hit's cell on the diagnosis page, as the
        // hardware window selects it (the node id is in the element id).
        result.SetFindPosition(6, DisplayName(), var->GetName(), qint16(row), qint16(column), 4, id);
        // The low 16 bits carry the node id and bit 16 is set above them: node 5 gives 0x10005.
        result.GetElementPosition().SetHWElementID(qint32((quint32(1) << 16) | id));
        result.SetAncillaryInfo(getModuleName());
        CAppGlobalFunc::OutputFindHit(&result);
    }
}
