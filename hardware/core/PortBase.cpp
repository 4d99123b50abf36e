// The port base's menu, add-a-protocol road within the catalog's limits,
// default parameters, pages and port entries.
#include "core/AddDeviceDialog.h"
#include "core/CModule.h"
#include "core/CPort.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"

#include <corefunc/CoreFunc.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <tlshelper/TlsHelper.h>

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtEndian>

namespace {

// The context menu and isCanDelete both ask this: on this control a port is fixed, so it gets a
// smaller menu and cannot be deleted.
bool isBW656()
{
    return CAppGlobalFunc::GetMainControlName().compare(QLatin1String("BW-656"), Qt::CaseInsensitive) == 0;
}

// Appends exactly four bytes in the byte order asked for: 0x01020304 becomes 01 02 03 04
// big-endian and 04 03 02 01 little-endian. The port head and both payload fillers use it, so the
// same flag must be handed to the filler and to bytes().
void put32(QByteArray& out, quint32 value, bool bigEndian)
{
    char b[4];
    if (bigEndian)
        qToBigEndian(value, b);
    else
        qToLittleEndian(value, b);
    out.append(b, 4);
}

}  // namespace

// Lays out one port entry: two bytes of port number, one byte of entry count, four bytes of
// payload length, then the payload. The first three make up the 7-byte head that the fillers add
// to their result.
QByteArray tagPortDnLoadInfo::bytes(bool bigEndian) const
{
    QByteArray out;
    char port[2];
    if (bigEndian)
        qToBigEndian(usPortNo, port);
    else
        qToLittleEndian(usPortNo, port);
    out.append(port, 2);
    out.append(char(byEntry));
    put32(out, ulPayloadLen, bigEndian);
    // left() cuts a longer payload but does not pad a shorter one, so whoever fills the entry must
    // keep ulPayloadLen equal to the payload's size. Otherwise the head announces more bytes than
    // follow.
    out.append(payload.left(int(ulPayloadLen)));
    return out;
}

void CPort::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    if (!isBW656()) {
        HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
        if (getIsEdit()) {
            HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
            HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
        }
        return;
    }
    // The display name decides here, letter case included. There is no remove entry, in step with
    // isCanDelete, which refuses on this control.
    if (DisplayName() == QLatin1String("Profibus")) {
        HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
        if (getIsEdit())
            HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
    }
}

bool CPort::isCanDelete() const
{
    return GetProMgrDockWin() && !isBW656() && getIsEdit();
}

// Claims no memory place itself: it puts the catalog's defaults for this port type into the
// parameter map. The parameter page and the serial download entry read that map later. A type the
// catalog does not know gives false and leaves the map alone.
bool CPort::AllocInOutMem()
{
    const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(getModuleName());
    if (!cfg)
        return false;
    HWStorePortCfgDefaults(cfg, m_mapModuleParmeter);
    return true;
}

// Gathers what addSubObject checks against the limits: count is held against the port's total,
// names against the maximum of one protocol. Both are reset first, so a null port gives zero and
// an empty list.
void CPort::CollectPortProtocols(CPort* port, int& count, QStringList& names)
{
    count = 0;
    names.clear();
    if (!port)
        return;
    for (CUnknown* child : port->ChildObjects())
        if (qobject_cast<CProcotol*>(child)) {
            ++count;
            names << child->getModuleName();
        }
    QObject* module = port->parent();
    if (!module)
        return;
    // On this module the Ethernet ports share their limit, so protocols of the sister ports under
    // another display name are added. With two protocols here and three on the sister port, count
    // becomes 5.
    if (module->inherits("CNX791C")) {
        for (QObject* other : module->children()) {
            auto* ethernet = qobject_cast<CPort*>(other);
            if (!ethernet || ethernet == port || !other->inherits("CEthernet") ||
                ethernet->DisplayName() == port->DisplayName())
                continue;
            int theirs = 0;
            for (CUnknown* child : ethernet->ChildObjects())
                if (qobject_cast<CProcotol*>(child))
                    ++theirs;
            count += theirs;
            if (names.size() < 16)
                for (CUnknown* child : ethernet->ChildObjects())
                    names << child->getModuleName();
        }
    }
    // Here the COM ports that carry the same display name share the total. Only count grows, so
    // the maximum of a single protocol is still measured by the names on this port.
    if (module->inherits("CNX794C")) {
        for (QObject* other : module->children()) {
            auto* com = qobject_cast<CPort*>(other);
            if (!com || com == port || !other->inherits("CCOM") || com->DisplayName() != port->DisplayName())
                continue;
            for (CUnknown* child : com->ChildObjects())
                if (qobject_cast<CProcotol*>(child))
                    ++count;
        }
    }
}

// Lets the user choose a protocol and returns its name when the catalog's limits allow one more.
// The parent is set and the name cleared before the first check, so after false the name is empty.
// It creates no node itself.
bool CPort::addSubObject(QString& name, CUnknown*& parent)
{
    parent = this;
    name.clear();
    CProtocolInfo* info = CProtocolInfo::getInstance();
    auto* module = qobject_cast<CModule*>(this->parent());
    if (!info || !module)
        return false;
    const auto& commun = info->GetCommunInfo().mapCommun;
    const auto entry = commun.constFind(module->getModuleName());
    if (entry == commun.constEnd())
        return false;
    int total = 0;
    QStringList names;
    CollectPortProtocols(this, total, names);
    const QMap<int, QString>& ports = info->GetNXPortInfo().mapPort;
    const tagPortLimit* limit = nullptr;
    // Both the port's type name and its number must fit the catalog entry. The map key is the port
    // number, so at most one entry fits; without one the port takes no protocols.
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
        if (it.value().compare(getModuleName(), Qt::CaseInsensitive) == 0 && uint(it.key()) == getPortNo())
            limit = entry->mapPortLimit.value(it.key(), nullptr);
    if (!limit)
        return false;
    const QMap<int, QString>& protocols = info->GetProtocolInfo().mapProtocol;
    auto* model = new QStandardItemModel;
    auto* root = new QStandardItem(QStringLiteral("协议"));
    model->appendRow(root);
    // A protocol that has a limit but no entry in the protocol table has no text to show, so it is
    // not offered.
    for (auto it = limit->mapProtocolMax.constBegin(); it != limit->mapProtocolMax.constEnd(); ++it)
        if (protocols.contains(it.key()))
            root->appendRow(new QStandardItem(protocols.value(it.key())));
    const QString chosen = HWRunAddObjectDialog(this, 0, model);
    if (chosen.isEmpty())
        return false;
    // The dialog returns a text, so the maximum is found again by comparing names. If none fits,
    // perProtocol stays 0 and the checks below refuse the choice.
    const int already = names.count(chosen);
    int perProtocol = 0;
    for (auto it = limit->mapProtocolMax.constBegin(); it != limit->mapProtocolMax.constEnd(); ++it)
        if (protocols.value(it.key()) == chosen)
            perProtocol = it.value();
    const int allowed = limit->nProtocolMax;
    const QString totalMessage = QStringLiteral("总协议已达到最大数量%1个，不允许添加协议！").arg(allowed);
    // Take a total limit of 4 and a maximum of 2 for the chosen protocol. With 3 in total and 1 of
    // this kind it is accepted; with 3 and 2 the protocol's own message appears; with 4 in total
    // the total message appears whatever the kind.
    if (already < perProtocol && total < allowed) {
        if (!checkAddProtocol(chosen, perProtocol))
            return false;
        name = chosen;
        return true;
    }
    if (already < perProtocol || total >= allowed) {
        HWInformation(totalMessage);
        return false;
    }
    // The word in the protocol's name only selects between the two wordings; the limit and the
    // refusal are the same.
    HWInformation(chosen.contains(QLatin1String("Slave"))
                      ? QStringLiteral("%1协议已达到最大数量%2个，不允许添加从协议！").arg(chosen).arg(perProtocol)
                      : QStringLiteral("%1协议已达到最大数量%2个，不允许添加主协议！").arg(chosen).arg(perProtocol));
    return false;
}

// Last gate before addSubObject accepts a choice. It first counts the servers already there, then
// sees to it that a certificate with a key exists or tries to make one.
bool CPort::checkAddProtocol(const QString& name, int maximum)
{
    // The OPC UA count and the server certificate concern an OPC UA server
    // only; any other protocol passes.
    if (name != QLatin1String("OPCUA_Server"))
        return true;
    QObject* module = parent();
    if (module && module->inherits("CNX791C")) {
        int servers = 0;
        // The count runs over every CNX791C under the same parent, not just this port's module.
        // With a maximum of 2 and one server on each of two couplers, a third is refused on
        // either. A module without a parent is counted alone.
        const QObjectList siblings = module->parent() ? module->parent()->children() : QObjectList{module};
        for (QObject* coupler : siblings) {
            if (!coupler->inherits("CNX791C"))
                continue;
            for (QObject* port : coupler->children())
                if (port->inherits("CEthernet"))
                    for (QObject* protocol : port->children())
                        if (protocol->inherits("COPCUA_Server"))
                            ++servers;
        }
        if (servers >= maximum) {
            HWInformation(QStringLiteral("%1协议已达到最大数量%2个，不允许添加主协议！").arg(name).arg(maximum));
            return false;
        }
    }
    // The folder is created before it is listed, because a new certificate may have to be written
    // into it below.
    const QString folder = CAppGlobalFunc::GetOPCUACertPath();
    QDir().mkpath(folder);
    const QString control = CAppGlobalFunc::GetMainControlName();
    int number = 1;
    QString defaultName = control + QStringLiteral("_OPCUA_1_%1").arg(number);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.suffix().compare(QLatin1String("der"), Qt::CaseInsensitive) != 0)
            continue;
        CertInfo cert;
        if (!CTlsHelper().ReadCertInfo(file.filePath(), cert))
            continue;
        // One readable certificate whose key file exists is enough, so the search ends here and
        // nothing new is made.
        if (QFileInfo::exists(CTlsHelper::keyPathOf(file.filePath())))
            return true;
        if (cert.subjectName.compare(defaultName, Qt::CaseInsensitive) == 0)
            defaultName = control + QStringLiteral("_OPCUA_1_%1").arg(++number);
    }
    CertInfo cert;
    cert.subjectName = defaultName;
    const QDateTime now = QDateTime::currentDateTime();
    cert.validFrom = now.toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    cert.validTo = now.addYears(10).toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    // The file is named after the uuid rather than the subject, so a repeated subject name does
    // not overwrite an existing file.
    cert.uuid = CoreFunc::GetUuid();
    // The folder name ends in "/" already.
    cert.filePath = QDir(folder).filePath(QStringLiteral("%1.der").arg(cert.uuid));
    CTlsHelper helper;
    helper.SetCertInfo(cert);
    helper.ffd();  // a certificate that cannot be made does not stop the protocol
    return true;
}

// Builds one combo for each catalog item of the combo type and skips the other types. Without tabs
// or a catalog entry no page is added.
void CPort::createParamPage(QTabWidget* tabs)
{
    const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(getModuleName());
    if (!tabs || !cfg)
        return;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    for (const _StParamItem* item : cfg->lstItem) {
        if (item->strType.compare(QLatin1String("combox"), Qt::CaseInsensitive) != 0)
            continue;
        auto* box = new QComboBox;
        box->setEditable(false);
        box->setMaximumWidth(150);
        for (const auto& option : item->lstOption)
            box->addItem(option.first, option.second);
        // onCfgComboBoxChange cuts the id back out of this object name, so the "name|id" form must
        // be changed in both places together.
        box->setObjectName(QStringLiteral("%1|%2").arg(item->strName, item->strId));
        // The stored value is an option's value, not its position.
        const QString stored = m_mapModuleParmeter.value(item->strId);
        // findData gives -1 for a stored value that is no longer among the options; the first
        // option is then shown while the stored value stays as it is.
        box->setCurrentIndex(qMax(0, box->findData(stored)));
        form->addRow(item->strName, box);
        // Connected after the current index is set, so filling the page does not count as an edit
        // by the user.
        connect(box, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
                &CPort::onCfgComboBoxChange);
    }
    tabs->addTab(page, QStringLiteral("参数配置"));
}

void CPort::onCfgComboBoxChange(QString strValue)
{
    Q_UNUSED(strValue)
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    // Takes everything after the first separator: "Mode|10089" gives 10089. The name part must
    // therefore not contain the separator itself.
    const QString id = box->objectName().section(QLatin1Char('|'), 1);
    // Only parameters already in the map are changed, so a combo cannot add an id that the
    // defaults never stored.
    if (!m_mapModuleParmeter.contains(id))
        return;
    // The value goes through a number, so it is kept as plain decimal text, and an option whose
    // value is not a number is stored as 0.
    m_mapModuleParmeter[id] = QString::number(box->currentData().toString().toLongLong());
    onProjectCompile(true);
}

void CPort::createDeviceInfoPage(QTabWidget* tabs, const QString& name)
{
    if (!tabs)
        return;
    auto* view = new QTableView;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setStretchLastSection(true);
    // The view is the model's parent because setModel takes no ownership; this way the model goes
    // when the view does.
    auto* model = new QStandardItemModel(0, 2, view);
    model->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("内容")});
    for (const tagHWDevInfoItem* row : QHwDeviceInfos::getInstance()->getDeviceInfo(name))
        model->appendRow({new QStandardItem(row->Caption), new QStandardItem(HWDeviceInfoText(this, row))});
    view->setModel(model);
    view->resizeColumnToContents(0);
    tabs->addTab(view, QStringLiteral("设备信息"));
}

bool CPort::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    if (pageName.isEmpty())
        pageName = getModuleName();
    // createTab gets the address of the pointer and may set it, so the null check has to come
    // after it.
    createTab(&tabs);
    if (!tabs)
        return false;
    createParamPage(tabs);
    createDeviceInfoPage(tabs, pageName);
    addDiagnoseView(tabs);
    // Runs after all pages are added, so the diagnosis page follows the edit state like the
    // others.
    for (int i = 0; i < tabs->count(); ++i)
        HWApplyEditState(tabs->widget(i), getIsEdit());
    tabs->show();
    return true;
}

// Fills a serial port's entry from the stored parameters and returns its whole size, head
// included. With a check state of 2 there are two blocks of 9 bytes, so the payload is 18 and the
// result 25.
int CPort::FillComPortDnLoadInfo(bool bigEndian, tagPortDnLoadInfo& entry)
{
    entry.usPortNo = quint16(getPortNo());
    entry.byEntry = m_iRedCheckState > 0 ? quint8(m_iRedCheckState) : 0;
    entry.payload.clear();
    entry.ulPayloadLen = 0;
    const uint port = getPortNo();
    // The head is 7 bytes whatever the port: a port that is not serial has
    // an empty payload.
    if (port < 100 || port > 199)
        return tagPortDnLoadInfo::kHeadSize;
    // An entry count of 0 still writes one block, so a plain serial port gives 9 payload bytes and
    // a result of 16.
    const int blocks = entry.byEntry ? entry.byEntry : 1;
    // A parameter that is missing or not a number gives 0. Just the low byte is kept, so 300 would
    // go out as 44.
    auto byteOf = [this](const char* id) { return char(quint8(m_mapModuleParmeter.value(QLatin1String(id)).toUInt())); };
    for (int i = 0; i < blocks; ++i) {
        // One zero byte, a four-byte value and four single bytes make the 9 that is added to the
        // length below; a change to the block must change that number as well.
        QByteArray block(1, '\0');
        put32(block, m_mapModuleParmeter.value(QStringLiteral("10089")).toUInt(), bigEndian);
        block.append(byteOf("10005"));
        block.append(byteOf("10040"));
        block.append(byteOf("10042"));
        block.append(byteOf("10038"));
        entry.payload.append(block);
        entry.ulPayloadLen += 9;
    }
    return int(entry.ulPayloadLen) + tagPortDnLoadInfo::kHeadSize;
}

// Writes the mode byte, then one record for each address set that is switched on, and returns the
// size with the head. Two sets without routes take 17 bytes each, so the payload is 1 + 34 = 35
// and the result 42.
int FillEthernetPortDnLoadInfo(CPort* port, bool bigEndian, const tagEthPortSettings& settings,
                               tagPortDnLoadInfo& entry)
{
    entry.usPortNo = port ? quint16(port->getPortNo()) : 0;
    entry.byEntry = 0;
    entry.payload.clear();
    // Mode 2 is sent as 1, but the test below looks at the setting itself, so address sets follow
    // for both.
    const quint8 mode = settings.byMode == 2 ? 1 : settings.byMode;
    entry.payload.append(char(mode));
    if (settings.byMode == 0) {
        // In this mode no address set follows: one payload byte and the 7-byte head make the 8
        // returned.
        entry.ulPayloadLen = 1;
        return 8;
    }
    const bool plcPort = port && port->inherits("CEthernet_PLC");
    // Bit 0 of the flags switches on the first set and bit 1 the second; they are sent with the
    // numbers 1 and 2. A CEthernet_PLC port never sends the second, even when its bit is set.
    for (int set = 0; set < 2; ++set) {
        if (!(settings.bySetFlags & (1 << set)) || (set == 1 && plcPort))
            continue;
        const tagEthAddressSet& s = settings.sets[set];
        entry.payload.append(char(set + 1));
        put32(entry.payload, s.ulIP, bigEndian);
        put32(entry.payload, s.ulMask, bigEndian);
        put32(entry.payload, s.ulGateway, bigEndian);
        // The number of routes goes ahead of their values, so a set can vary in length and still
        // be followed by another.
        put32(entry.payload, quint32(s.routes.size()), bigEndian);
        for (const auto& route : s.routes)
            for (quint32 value : route)
                put32(entry.payload, value, bigEndian);
        ++entry.byEntry;
    }
    entry.ulPayloadLen = quint32(entry.payload.size());
    return int(entry.ulPayloadLen) + tagPortDnLoadInfo::kHeadSize;
}
