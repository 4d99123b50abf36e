/*
 * Implements the coupler modules that head a fieldbus: two families with one hidden port each,
 * their model variants, and a dual-Ethernet coupler with two ports of its own. Modules added to a
 * hidden-port head are passed on to that port, which is made on the first add and found again
 * after loading. For the download, each head has the shared record filled with its bus type,
 * finishes it into its download bytes and then releases it. Streams hold the module first, then
 * its children, then any value of the class itself, and loading must follow the same order.
 */
#include "modules/BusHeads.h"

#include "core/CCModule.h"
#include "core/CProcotol.h"
#include "core/HWFactory.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "modules/ControllerModules.h"
#include "modules/DPModule.h"

#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QComboBox>
#include <QDataStream>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Both limits are inclusive: 1000 nodes pass and 1001 fail. The module limit applies to inputs and
// outputs separately, not to their sum.
constexpr uint kMaxNodes = 1000;
constexpr uint kMaxIOModules = 5000;

}  // namespace

// Fills the record all bus heads share. The record ends up pointing into data, so the caller keeps
// that array alive and unchanged until the record is finished and released. A negative
// portFaultItem means a record without a parameter item.
void HWFillBusHeadRecord(CModule* module, _tagCCModule& record, QByteArray& data, quint32 busType,
                         int portFaultItem)
{
    const bool big = GetProcoByteOrder(21);
    StartCCRecord(record, module, big, 'M');
    _tagCCRecordHeader& h = record.header;
    h.usPortCode = 1;
    h.usModuleType = 21;
    h.usKind1 = 0xFFFF;
    h.byKind2 = 0;
    h.ulAddress = 0xFFFFFFFFu;
    // The header length is kept by hand and must grow with each part: 2 here, kCCItemHeadSize + 2
    // for the item if there is one, and 4 + 25 = 29 for the data block.
    record.header.ulLength += 2;
    if (portFaultItem >= 0) {
        record.usItemCount = 1;
        record.pItems = new _tagCCParam[1];
        _tagCCParam& item = record.pItems[0];
        item.ParamId = 1;
        item.ItemNo = 1;
        item.Flag = 1;
        item.DataType = 0;
        const quint16 value = quint16(portFaultItem);
        item.setValue(&value, 2);
        record.header.ulLength += kCCItemHeadSize + 2;
    }
    // Layout of the block: bytes 0-3 zero, 4-7 the bus type, 8 the module address, 9-24 left zero.
    data = QByteArray(25, '\0');
    // Writes 32 bits in the controller's byte order: bus type 4 becomes 00 00 00 04 when big is
    // set, otherwise 04 00 00 00.
    const auto put32 = [&data, big](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char(big ? (v >> (8 * (3 - i))) & 0xFF : (v >> (8 * i)) & 0xFF);
    };
    put32(0, 0);
    put32(4, busType);
    // Text that is empty or not a number gives 0, and only the low eight bits of a number are
    // kept.
    data[8] = char(quint8(module->getModuleAddress().trimmed().toUInt()));
    record.ulDataLength = quint32(data.size());
    // Taken after the last write to the array, since changing it later could move its buffer.
    record.pData = data.data();
    record.header.ulLength += 4 + record.ulDataLength;
}

// --- the two bus heads --------------------------------------------------------------------

CBusHeadModule::CBusHeadModule(QObject* parent, const char* portClass) : CModule(parent), m_portClass(portClass)
{
    m_byModuleCategory = Coupler;
}

CBusHeadModule::~CBusHeadModule()
{
    // The guarded pointer is null if the port has already been destroyed, and deleting null does
    // nothing, so the port is not freed twice.
    delete m_pHiddenPort.data();
}

int CBusHeadModule::save(QDataStream& s)
{
    CModule::save(s);
    SaveSonsData(s);
    return 0;
}

int CBusHeadModule::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // Loading makes the children anew, so the port pointer is looked up again by class. Without it
    // the next addSubObject() would create a second hidden port beside the loaded one.
    LoadSonsData(s);
    for (CUnknown* child : ChildObjects())
        if (child->inherits(m_portClass))
            m_pHiddenPort = qobject_cast<CPort*>(child);
    return 0;
}

// Adds a module below the owner's hidden port and makes the port on first use. With no owner, or
// when the class does not yield a CPort, it answers false and leaves name and parent untouched.
bool HWAddToHiddenPort(CModule* owner, QPointer<CPort>& port, const char* portClass, QString& name,
                       CUnknown*& parent)
{
    if (!owner)
        return false;
    if (!port) {
        auto* made = qobject_cast<CPort*>(HWCreateObject(portClass, owner));
        if (!made)
            return false;
        made->setIsVisable(false);
        // The new port is registered under its object id only when the owner already sits in a
        // frame with a data container; without one it is still made and used.
        if (QHWFrameContainer* frame = owner->frameContainer())
            if (frame->getDataContainer())
                frame->getDataContainer()->addAModule(made->ObjectID(), made);
        port = made;
    }
    // Set on each call, not just at creation, so that a port that came from a stream also gets the
    // owner's current frame.
    port->setFrameContainer(owner->frameContainer());
    return port->addSubObject(name, parent);
}

bool CBusHeadModule::addSubObject(QString& name, CUnknown*& parent)
{
    return HWAddToHiddenPort(this, m_pHiddenPort, m_portClass, name, parent);
}

// Reports the diagnosis variables of a head whose name, address or comment matches. Nothing is
// searched without a station, a group name known to it, or a search text; the group name is
// upper-cased for the lookup.
void HWFindDiagnoseVarsOfHead(CModule* node, const QString& text, char wholeWord, char caseSensitive,
                              QMap<int, int>& hits)
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QString groupName = node->getDiagVarGroupName().toUpper();
    CGlobalVarContainer* group = station && !groupName.isEmpty() ? station->GroupMap().value(groupName, nullptr) : nullptr;
    if (!group || text.isEmpty())
        return;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Whole word here means the whole field: "Speed" finds "Speed" but not "Speed 1".
    const auto hit = [&](const QString& field) {
        return wholeWord ? field.compare(text, cs) == 0 : field.contains(text, cs);
    };
    // Has to run before the loop, which takes each hit's column from this map; a row without an
    // entry gives column 0.
    DPDiagFindMatches(node, text, hits);
    int counter = 0;
    const quint16 id = quint16(node->ObjectID() & 0xFFFF);
    const QList<CBaseDB*>& list = group->GetVarList();
    for (int row = 0; row < list.size(); ++row) {
        const CBaseDB* var = list.at(row);
        if (!var || !(hit(var->GetName()) || hit(var->GetAddress()) || hit(var->GetComment())))
            continue;
        CFind result;
        result.SetTextFindInfo(6, counter++, 0);
        result.SetFindContent(text);
        result.SetDescription(QStringLiteral("%1 %2").arg(node->DisplayName(), var->GetName()));
        // Row (by the variable's name) and column of the hit's cell on
        // the diagnosis page, as the hardware window selects it.
        result.SetFindPosition(6, node->DisplayName(), var->GetName(), qint16(DPDiagVarRow(node, var->GetName())),
                               qint16(hits.value(row)), 4, id);
        // Packs 1 into the high word and the low 16 bits of the object id into the low word: id 5
        // gives 0x10005.
        result.GetElementPosition().SetHWElementID(qint32((quint32(1) << 16) | id));
        result.GetElementPosition().SetViewCode(1);
        result.SetAncillaryInfo(node->getModuleName());
        CAppGlobalFunc::OutputFindHit(&result);
    }
}

void CBusHeadModule::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    HWFindDiagnoseVarsOfHead(this, text, wholeWord, caseSensitive, m_mapFindHits);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

CNX796C::CNX796C(QObject* parent) : CBusHeadModule(parent, "CEthernet")
{
    // init() comes first because the description file's name is built from the module name. Inside
    // a constructor the call reaches this class's own setModuleFileName().
    init(QStringLiteral("NX796C"));
    setModuleFileName();
}

void CNX796C::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".XDD"));
}

// All three limits are checked before returning, so one compile reports every one that is
// exceeded. The base class compiles only a head within its limits.
int CNX796C::compile(char cplType)
{
    bool ok = true;
    uint nodes = 0;
    CUnknown::getCountofSonTree(this, nodes);
    if (nodes > kMaxNodes) {
        OutputHWCompileError(3708, 0,
                             QStringLiteral("%1 下所有节点个数总和为%2，超过了最大限制%3个，请检查！")
                                 .arg(objectName())
                                 .arg(nodes)
                                 .arg(kMaxNodes),
                             this, -1, -1);
        ok = false;
    }
    uint inputs = 0, outputs = 0;
    CUnknown::getModuleCountofSonTree(this, inputs, outputs);
    if (inputs > kMaxIOModules) {
        OutputHWCompileError(3709, 0,
                             QStringLiteral("%1 下所有模块的输入module个数总和为%2，超过了最大限制%3个，请检查！")
                                 .arg(objectName())
                                 .arg(inputs)
                                 .arg(kMaxIOModules),
                             this, -1, -1);
        ok = false;
    }
    if (outputs > kMaxIOModules) {
        OutputHWCompileError(3710, 0,
                             QStringLiteral("%1 下所有模块的输出module个数总和为%2，超过了最大限制%3个，请检查！")
                                 .arg(objectName())
                                 .arg(outputs)
                                 .arg(kMaxIOModules),
                             this, -1, -1);
        ok = false;
    }
    if (!ok)
        return -1;
    return CModule::compile(cplType);
}

// Sends bus type 4 and no port fault item. The result is kept aside so that the record is released
// whether finishing it succeeded or not.
int CNX796C::CreateDownLoadData(char cplType, bool isNormalDn)
{
    _tagCCModule record;
    QByteArray data;
    HWFillBusHeadRecord(this, record, data, 4, -1);
    const int result = FinishDownLoadRecord(cplType, isNormalDn, GetProcoByteOrder(21), record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

CNX794C::CNX794C(QObject* parent) : CBusHeadModule(parent, "CCOM")
{
    init(QStringLiteral("NX794C"));
    setModuleFileName();
}

void CNX794C::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// Same steps as in CNX796C, with bus type 3.
int CNX794C::CreateDownLoadData(char cplType, bool isNormalDn)
{
    _tagCCModule record;
    QByteArray data;
    HWFillBusHeadRecord(this, record, data, 3, -1);
    const int result = FinishDownLoadRecord(cplType, isNormalDn, GetProcoByteOrder(21), record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

CBY_776::CBY_776(QObject* parent) : CNX796C(parent)
{
    // The CNX796C constructor has already set its own name and file name. Both are set again here,
    // in the same order, so that the file becomes "BY-776.XDD"; limits and download record stay
    // those of CNX796C.
    init(QStringLiteral("BY-776"));
    setModuleFileName();
}

CKORWM8LINK_MAIN::CKORWM8LINK_MAIN(QObject* parent) : CNX796C(parent)
{
    init(QStringLiteral("KO RWM8 LINK-MAIN"));
    setModuleFileName();
}

CBY_766::CBY_766(QObject* parent) : CNX794C(parent)
{
    // Repeats name and file name over those of CNX794C, giving "BY-766.GSD"; the record keeps bus
    // type 3.
    init(QStringLiteral("BY-766"));
    setModuleFileName();
}

CKORWM8_NX794::CKORWM8_NX794(QObject* parent) : CNX794C(parent)
{
    init(QStringLiteral("KO RWM8-NX794"));
    setModuleFileName();
}

// --- the dual-Ethernet coupler --------------------------------------------------------------------

CNX791C::CNX791C(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("NX791C"));
    m_byModuleCategory = Coupler;
    m_strSubObjectList = QStringList{QStringLiteral("CEthernet1"), QStringLiteral("CEthernet2")};
}

// The position in this list is the stored mode: the combo box index goes into m_iPortFaultMode,
// into the project stream and, plus one, into the download. Reordering the texts would change the
// meaning of saved projects.
QStringList CNX791C::portFaultTexts()
{
    return {QStringLiteral("不切换"), QStringLiteral("网口1故障"), QStringLiteral("网口2故障"),
            QStringLiteral("网口1故障或网口2故障"), QStringLiteral("网口1故障且网口2故障")};
}

bool CNX791C::AllocInOutMem()
{
    HWCreateModelPorts(this);
    return true;
}

int CNX791C::save(QDataStream& s)
{
    CModule::save(s);
    SaveSonsData(s);
    // The mode follows the children, and load() expects it there.
    s << m_iPortFaultMode;
    return 0;
}

int CNX791C::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    LoadSonsData(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // Read into a local first, so a stream that ends early leaves the current mode as it was.
    qint32 mode = 0;
    s >> mode;
    if (s.status() == QDataStream::Ok)
        m_iPortFaultMode = mode;
    return 0;
}

void CNX791C::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit())
        HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
}

// Counts the protocols below both Ethernet ports and reports an error when there are none. An OPC
// UA server counts only if it is supported; any other child counts as a link. A coupler whose sole
// child is an unsupported server therefore fails.
bool CNX791C::checkPortProtocols()
{
    int links = 0;
    for (CUnknown* port : ChildObjects()) {
        if (!port->inherits("CEthernet1") && !port->inherits("CEthernet2"))
            continue;
        for (CUnknown* child : port->ChildObjects()) {
            if (child->inherits("COPCUA_Server")) {
                auto* server = qobject_cast<CProcotol*>(child);
                if (!server || !server->isOPCUASupported())
                    continue;
            }
            ++links;
        }
    }
    if (links > 0)
        return true;
    OutputHWCompileError(3627, 0,
                         objectName() + QStringLiteral(" ") +
                             QStringLiteral("通信设备'%1'至少组态一条有效链路!").arg(getModuleName()),
                         this, -1, -1);
    return false;
}

int CNX791C::CreateDownLoadData(char cplType, bool isNormalDn)
{
    _tagCCModule record;
    QByteArray data;
    // The list index is sent plus one: modes 0 to 4 go out as 1 to 5. None of them is negative, so
    // this coupler's record carries the item.
    HWFillBusHeadRecord(this, record, data, 5, m_iPortFaultMode + 1);
    const int result = FinishDownLoadRecord(cplType, isNormalDn, GetProcoByteOrder(21), record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

void CNX791C::onCurrentIndexChanged(int index)
{
    m_iPortFaultMode = index;
    onProjectCompile(true);
}

void CNX791C::UpdateParmEnabledSpecific(QWidget* page)
{
    // Only ever switches the box off, and only on an editable page whose controller does not
    // report redundancy info 1.
    if (page && getIsEdit() && HWGetRedundancyInfo(CAppGlobalFunc::GetMainControlName()) != 1)
        emit ComboSYSPortERRSetEnabled(false);
}

bool CNX791C::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    if (pageName.isEmpty())
        pageName = getModuleName();
    // createTab() may set the tab pointer, so it is checked only afterwards.
    createTab(&tabs);
    if (!tabs)
        return false;
    QFormLayout* form = nullptr;
    QScrollArea* page = HWNewFormPage(form);
    for (const tagHWDevInfoItem* row : QHwDeviceInfos::getInstance()->getDeviceInfo(pageName)) {
        const QString key = row->RefKey.trimmed();
        // A row with a fixed value in the catalog is shown as plain text; only rows without one
        // are resolved by their key.
        if (!row->Value.trimmed().isEmpty()) {
            form->addRow(row->Caption, new QLabel(row->Value.trimmed()));
            continue;
        }
        const QString value = GetModuleInfoText(this, key);
        if (key.contains(QLatin1String("SYS_DN"), Qt::CaseInsensitive)) {
            auto* edit = new QLineEdit(getModuleAddress());
            edit->setStyleSheet(QStringLiteral("\nQLineEdit:hover{\nbackground: rgb(69, 187, 217);\n}"));
            edit->setMaxLength(10);
            edit->setMaximumWidth(150);
            m_pAddressEdit = edit;
            connect(edit, &QLineEdit::editingFinished, this, &CModule::OnTextEditFinished);
            form->addRow(row->Caption, edit);
        } else if (key.contains(QLatin1String("SYS_PortERR"), Qt::CaseInsensitive)) {
            auto* combo = new QComboBox;
            combo->addItems(portFaultTexts());
            combo->setMaximumWidth(150);
            // Set before the signal is connected, so opening the page neither stores a mode nor
            // starts a compile.
            combo->setCurrentIndex(m_iPortFaultMode);
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CNX791C::onCurrentIndexChanged);
            // Lets UpdateParmEnabledSpecific() reach the box through the signal after the page is
            // built.
            connect(this, &CNX791C::ComboSYSPortERRSetEnabled, combo, &QWidget::setEnabled);
            if (HWGetRedundancyInfo(CAppGlobalFunc::GetMainControlName()) != 1)
                combo->setEnabled(false);
            m_pPortFaultCombo = combo;
            form->addRow(row->Caption, combo);
        } else {
            auto* label = new QLabel(value);
            // This label follows later changes of the redundancy state; the other labels keep the
            // text they were created with.
            if (key == QLatin1String("SYS_REDUN"))
                connect(this, &CModule::updateRedunStatus, label, &QLabel::setText);
            form->addRow(row->Caption, label);
        }
    }
    tabs->addTab(page, QStringLiteral("设备信息"));
    addDiagnoseView(tabs);
    tabs->show();
    setSubEdited(tabs, getIsEdit());
    // The edit state enables the mode's box again: a controller without
    // redundancy keeps it off.
    UpdateParmEnabledSpecific(page);
    return true;
}
