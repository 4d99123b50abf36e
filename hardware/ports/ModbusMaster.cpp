// The Modbus TCP and RTU masters: device limits and addresses, the pages
// "设备参数" and "信息", the coupler volume check and the protocol record.
#include "ports/ModbusMaster.h"

#include "core/AddDeviceDialog.h"
#include "core/CCModule.h"
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "core/ModbusOrder.h"
#include "ports/SerialPorts.h"

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/DiagnoseRecords.h>

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

const QString kTcpModel = QStringLiteral("ModbusTCP_Master");
const QString kRtuModel = QStringLiteral("ModbusRTU_Master");


// A parameter as a base-10 number; the default when absent, empty or no
// number.
qint32 paramValue(const QMap<QString, QString>& params, const char* id, qint32 fallback)
{
    // Surrounding blanks are accepted and the number base is fixed at 10: " 250 " gives 250, while
    // "0x10" or "12.5" fails the conversion and gives the fallback. A stored "0" is a valid number
    // and does not fall back.
    const QString text = params.value(QLatin1String(id));
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

// The module that holds the master's port, and the port.
CUnknown* portOf(const QObject* node)
{
    return node ? qobject_cast<CUnknown*>(node->parent()) : nullptr;
}

// Climbs two parent links, from master to port to module. A missing parent or one that is no
// CUnknown gives null, so callers need to test only the result.
CUnknown* moduleOf(const QObject* node)
{
    CUnknown* port = portOf(node);
    return port ? qobject_cast<CUnknown*>(port->parent()) : nullptr;
}

// The item block's items after the three integers (never for the masters,
// whose pointer is null).
unsigned writeItems(const tagDnLoadItem* items, qint32 blockLength, bool bigEndian, char* dst)
{
    // The block length counts entries, not bytes: 8 plus the number of items. A length of 11
    // therefore means 3 items, and 8 means none. The result is the byte count, which the caller
    // adds to its own cursor.
    if (!items || blockLength == 8)
        return 0;
    unsigned n = 0;
    for (qint32 i = 0; i < blockLength - 8; ++i)
        n += unsigned(WriteDnLoadItem(items[i], bigEndian, dst + n));
    return n;
}

// A copy of the written bytes becomes the record's data part.
unsigned takeData(_tagCCModule* record, const char* bytes, unsigned n)
{
    // The record owns pData as a new[] array, so an earlier block is released before it is
    // replaced. The pointer must be null or come from new[] when this runs. CreateDownLoadData
    // frees the block once the download buffer has been built.
    delete[] record->pData;
    record->pData = new char[n];
    std::memcpy(record->pData, bytes, n);
    record->ulDataLength = n;
    return n;
}

}  // namespace

// --- the shared data items ------------------------------------------------------------

int WriteDnLoadItem(const tagDnLoadItem& item, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    // One item takes 14 bytes: two single bytes, then three 32-bit words in the requested byte
    // order. Callers advance by the returned count, so a change of the fields here moves
    // everything that follows an item.
    CCFieldWriter w{dst, bigEndian};
    w.put<quint8>(item.byte1);
    w.put<quint8>(item.byte2);
    w.put<qint32>(item.word1);
    w.put<qint32>(item.word2);
    w.put<qint32>(item.word3);
    return int(w.written());
}

// Writes 6 bytes without the item block and 18 with it, plus 14 for each item. Two items thus give
// 18 + 28 = 46 bytes. The caller must provide that much room, since nothing here checks the size
// of dst.
int WriteProtocolDataHead(char* dst, bool bigEndian, quint8 format, quint8 link, bool withItemBlock,
                          const tagDnLoadItem* items, int itemCount)
{
    if (!dst)
        return 0;
    CCFieldWriter w{dst, bigEndian};
    w.put<qint32>(0);
    w.put<quint8>(format);
    w.put<quint8>(link);
    if (!withItemBlock)
        return int(w.written());
    // The length field holds 8 plus the item count, not a byte size: two items are stored as 10. A
    // negative count is treated as zero and leaves the field at 8.
    w.put<qint32>(8 + qMax(itemCount, 0));
    w.put<qint32>(0);
    w.put<qint32>(0);
    for (int i = 0; items && i < itemCount; ++i)
        w.cursor += WriteDnLoadItem(items[i], bigEndian, w.cursor);
    return int(w.written());
}

namespace {

// The head both data parts share: reserved word, format, port byte and, in
// a normal record, the item block.
template <class Data>
void writeHead(CCFieldWriter& w, const Data& d, quint8 port, bool isNormalDn)
{
    // The order of the puts is the layout of the record. These fields take 6 bytes, and the three
    // item block words below raise that to 18. Both data writers append their parameters directly
    // behind, so a field added here shifts the parameters of both masters.
    w.put<qint32>(d.reserved);
    w.put<quint8>(d.format);
    w.put<quint8>(port);
    if (!isNormalDn)
        return;
    w.put<qint32>(d.itemBlockLength);
    w.put<qint32>(d.itemWord1);
    w.put<qint32>(d.itemWord2);
    w.cursor += writeItems(d.items, d.itemBlockLength, w.bigEndian, w.cursor);
}

}  // namespace

// Without items this writes 33 bytes in a normal record (18 head, 15 parameters and tail) and 21
// otherwise. FillDataPart sizes its scratch buffer for this, so a wider field or a non-null item
// list needs a larger buffer there.
unsigned WriteModbusMasterTcpData(const tagModbusMasterTcpData& d, bool bigEndian, char* dst, bool isNormalDn)
{
    if (!dst)
        return 0;
    CCFieldWriter w{dst, bigEndian};
    writeHead(w, d, d.port, isNormalDn);
    w.put<qint32>(d.param10081);
    w.put<qint32>(d.param10082);
    w.put<quint8>(d.param10083);
    w.put<qint32>(d.param10084);
    // Always 0: the machine's own order is any order.
    std::memcpy(w.cursor, &d.tail, 2);
    w.cursor += 2;
    return w.written();
}

unsigned WriteModbusMasterRtuData(const tagModbusMasterRtuData& d, bool bigEndian, char* dst, bool isNormalDn)
{
    if (!dst)
        return 0;
    CCFieldWriter w{dst, bigEndian};
    writeHead(w, d, d.serialPort, isNormalDn);
    // Parameter 10085 goes out first, as a single byte, ahead of the four 16-bit values. The
    // parameters take 9 bytes here, which makes 27 bytes in a normal record without items and 15
    // otherwise.
    w.put<quint8>(d.param10085);
    w.put<qint16>(d.param10081);
    w.put<qint16>(d.param10082);
    w.put<qint16>(d.param10083);
    w.put<qint16>(d.param10084);
    return w.written();
}

// --- the TCP master --------------------------------------------------------------------------

CModbusTCP_Master::CModbusTCP_Master(QObject* parent) : CProcotol(parent)
{
    // The model is set first because setModuleFileName() builds the ini file name from
    // getModuleName().
    init(kTcpModel);
    setModuleFileName();
    setModuleAddress(QStringLiteral("0.0.0.0"));
    setCurDeviceAddress(QStringLiteral("0.0.0.0"));
    setProtocolType(kProtocolType);
}

CModbusTCP_Master::~CModbusTCP_Master() = default;

int CModbusTCP_Master::load(QDataStream& s)
{
    // Base data first, then the child nodes. save() writes in the same order, and the stream can
    // only be read back if both stay in step.
    CProcotol::load(s);
    LoadSonsData(s);
    return 0;
}

int CModbusTCP_Master::save(QDataStream& s)
{
    CProcotol::save(s);
    SaveSonsData(s);
    return 0;
}

void CModbusTCP_Master::setModuleFileName()
{
    setModuleFileNameText(QStringLiteral("%1.%2").arg(getModuleName(), QStringLiteral("ini")));
}

QString CModbusTCP_Master::getIPAddress()
{
    return QStringLiteral("0.0.0.0");
}

void CModbusTCP_Master::showDeviceLimit(int limit)
{
    HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                 QStringLiteral("已达到最大设备数量%1个，不允许添加设备！").arg(limit));
}

int CModbusTCP_Master::countModbusTcpSlaves(QObject* node)
{
    // Counts direct children only and gives 0 for a null node. It takes any QObject, so the
    // coupler check can also count the slaves below other protocol nodes.
    int n = 0;
    if (node)
        for (QObject* child : node->children())
            n += child->inherits("CModbusSlave_TCP") ? 1 : 0;
    return n;
}

bool CModbusTCP_Master::checkCouplerDeviceLimit()
{
    // The coupler's limit is shared: slaves below every protocol on all its CEthernet ports are
    // summed, not just those of this master. A master outside a CNX791C passes at once.
    CUnknown* coupler = moduleOf(this);
    if (!coupler || !coupler->inherits("CNX791C"))
        return true;
    int sum = 0;
    for (CUnknown* port : coupler->ChildObjects())
        if (port->inherits("CEthernet"))
            for (CUnknown* protocol : port->ChildObjects())
                sum += countModbusTcpSlaves(protocol);
    // The comparison is strict because the question is whether one more slave fits. A sum equal to
    // the limit already refuses the next one.
    return sum < kMaxCouplerDevices;
}

bool CModbusTCP_Master::checkTcpSlaveLimit()
{
    // Decides which slaves count towards kMaxDevices. With one of the three listed main controls,
    // or below a CEthernet1 or CEthernet2 port, the master counts its own slaves. Otherwise the
    // count comes from the data container and is compared with the same limit.
    const QString control = CAppGlobalFunc::GetMainControlName();
    bool own = false;
    for (const char* model : {"BY-656", "BQ-656", "BW-656"})
        own = own || control.compare(QLatin1String(model), Qt::CaseInsensitive) == 0;
    CUnknown* port = portOf(this);
    if (port && (port->inherits("CEthernet1") || port->inherits("CEthernet2")))
        own = true;
    if (own)
        return countModbusTcpSlaves(this) < kMaxDevices;
    // Without a frame or data container the count is taken as 0. addSubObject() also compares this
    // master's own CModule children with kMaxDevices, so that bound still holds in this case.
    QHWDataContainer* data = m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
    return (data ? data->getModbusTCPSlaveCount() : 0) < kMaxDevices;
}

bool CModbusTCP_Master::addSubObject(QString& className, CUnknown*& parent)
{
    // The parent is set before the checks, so it is filled in even when the call returns false.
    // className changes only when a device was chosen, so callers must go by the return value.
    parent = this;
    const int devices = getSonSizeByName("CModule");
    // The coupler limit is tested first because each limit shows its own number in the warning.
    // When both are reached, the user sees the coupler's.
    if (!checkCouplerDeviceLimit()) {
        showDeviceLimit(kMaxCouplerDevices);
        return false;
    }
    if (!checkTcpSlaveLimit() || devices >= kMaxDevices) {
        showDeviceLimit(kMaxDevices);
        return false;
    }
    auto* model = new QStandardItemModel;
    auto* top = new QStandardItem(QStringLiteral("通信设备"));
    top->appendRow(new QStandardItem(QStringLiteral("ModbusSlave_TCP")));
    model->appendRow(top);
    // An empty result means that nothing was chosen, and the add ends without a warning.
    const QString chosen = HWRunAddObjectDialog(this, 6, model);
    if (chosen.isEmpty())
        return false;
    className = chosen;
    return true;
}

uint CModbusTCP_Master::devicesInputBits() const
{
    uint bits = 0;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModbusSlave_TCP"))
            bits += child->GetInputBitSize();
    return bits;
}

uint CModbusTCP_Master::devicesOutputBits() const
{
    uint bits = 0;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModbusSlave_TCP"))
            bits += child->GetOutputBitSize();
    return bits;
}

bool CModbusTCP_Master::checkIQAddressOffset()
{
    // Volume limits apply only below a CNX791C; elsewhere the check passes without looking at the
    // commands. The sums cover the slaves of this one master, not the whole coupler.
    CUnknown* coupler = moduleOf(this);
    if (!coupler || !coupler->inherits("CNX791C"))
        return true;
    quint32 inSum = 0, outSum = 0;
    for (CUnknown* child : ChildObjects())
        for (const CModbusOrder* order : child->modbusOrders()) {
            if (!order)
                break;
            // The cast keeps the low 16 bits and reads them as unsigned, so a length enters the
            // 32-bit sum as 0 to 65535.
            inSum += quint16(order->inputBytes);
            outSum += quint16(order->outputBytes);
        }
    const QString section = QStringLiteral("IOLimitByteSize").toUpper();
    // The key is the model name plus a suffix, so each master model can have its own limits. An
    // absent or non-numeric entry converts to 0, which the tests below take as no limit.
    const auto limit = [&](const char* suffix) {
        return QHwCommonCFG::getInstance()->getCFGItem(section, getModuleName() + QLatin1String(suffix)).toUInt();
    };
    const uint inLimit = limit("_input");
    // Reaching the limit exactly is allowed: with a limit of 100, a sum of 100 passes and 101 is
    // reported. The input test returns on failure, so an excess of outputs is reported only once
    // the inputs fit.
    if (inLimit != 0 && inLimit < inSum) {
        OutputHWCompileError(3679, 0,
                             QStringLiteral("超出%1输入区最大限制（%2字节），请检查！").arg(DisplayName()).arg(inLimit),
                             this, -1, -1);
        return false;
    }
    const uint outLimit = limit("_output");
    if (outLimit != 0 && outLimit < outSum) {
        OutputHWCompileError(3679, 0,
                             QStringLiteral("超出%1输出区最大限制（%2字节），请检查！").arg(DisplayName()).arg(outLimit),
                             this, -1, -1);
        return false;
    }
    return true;
}

// --- the record -----------------------------------------------------------------------------

void CModbusTCP_Master::FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record)
{
    Q_UNUSED(cplType)
    if (!record)
        return;
    // Only the header's own size is entered as length here. CreateDownLoadData adds the data part
    // later, so this must run before that addition or the sum would be overwritten.
    _tagCCRecordHeader& h = record->header;
    CUnknown* port = portOf(this);
    h.byByteOrder = bigEndian ? 'M' : 'I';
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = 'P';
    h.ulObjectId = ObjectID();
    // Every port other than CEthernet2 gets 200, serial ports and a missing port included. The
    // serial ports are told apart in usKind1 instead, where CCOM1 gives 101, CCOM2 gives 102 and
    // all others 0.
    h.usPortCode = port && port->inherits("CEthernet2") ? 201 : 200;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = port && port->inherits("CCOM1") ? 101 : port && port->inherits("CCOM2") ? 102 : 0;
    h.byKind2 = 0;
    h.ulAddress = 0;
    // The address stays 0 unless the port is CEthernet1 or CEthernet2 and sits in a CNX791C. Text
    // that is not a plain decimal number also converts to 0.
    if (port && (port->inherits("CEthernet1") || port->inherits("CEthernet2"))) {
        CUnknown* coupler = qobject_cast<CUnknown*>(port->parent());
        if (coupler && coupler->inherits("CNX791C"))
            h.ulAddress = coupler->getModuleAddress().toUInt();
    }
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = devicesInputBits();
    h.ulKind5 = devicesOutputBits();
    h.ulOutputBits = 0;
    h.byDiagArea = m_pDiagnose ? m_pDiagnose->m_byArea : 5;
    h.ulDiagBitOffset = GetDiagBitOffset();
    h.ulDiagBitSize = GetDiagBitSize();
}

unsigned CModbusTCP_Master::FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn)
{
    Q_UNUSED(cplType)
    if (!record)
        return 0;
    // The fallbacks apply to parameters that are absent or not numeric, for instance when the
    // parameter page has not yet stored its defaults. Parameter 10083 is cut to one byte, so a
    // stored 300 would go out as 44.
    const QMap<QString, QString>& p = m_mapModuleParmeter;
    tagModbusMasterTcpData d;
    d.param10081 = paramValue(p, "10081", 1000);
    d.param10082 = paramValue(p, "10082", 100);
    d.param10083 = quint8(paramValue(p, "10083", 0));
    d.param10084 = paramValue(p, "10084", 100);
    // The largest result is 33 bytes, because the item pointer stays null here. takeData copies
    // the bytes, so the record keeps no pointer to this local array.
    char scratch[37] = {};
    return takeData(record, scratch, WriteModbusMasterTcpData(d, bigEndian, scratch, isNormalDn));
}

char* CModbusTCP_Master::BuildDownloadBuffer(bool bigEndian, unsigned length, _tagCCModule* record, bool isNormalDn)
{
    return record ? NewCCModuleRecordBuffer(*record, bigEndian, length, isNormalDn) : nullptr;
}

int CModbusTCP_Master::CreateDownLoadData(char cplType, bool isNormalDn)
{
    // Both masters write in the byte order of the TCP master's kind.
    const bool bigEndian = GetProcoByteOrder(kProtocolType);
    // The steps depend on each other: reset, header, parameter part, data part, length, closing,
    // and only then the buffer. The buffer is built from the finished record, so anything changed
    // in the record afterwards would not reach it.
    _tagCCModule record;
    ResetCCModule(record);
    FillBlockHeader(cplType, bigEndian, &record);
    FillParamPart(this, cplType, bigEndian, record);
    const unsigned data = FillDataPart(cplType, bigEndian, &record, isNormalDn);
    record.header.ulLength += 4 + data;
    const quint32 own = closeDownLoadRecord(cplType, isNormalDn, record, quint16(getSonSize()));
    char* bytes = BuildDownloadBuffer(bigEndian, own, &record, isNormalDn);
    // The data block can go only after the buffer has been built from the record. Clearing the
    // pointer keeps ReleaseCCModule from meeting freed memory.
    delete[] record.pData;
    record.pData = nullptr;
    ReleaseCCModule(record);
    // Without a buffer the call returns -1 before keepDownLoadRecord, so no new record is handed
    // over. The temporary record has already been released on both paths.
    if (!bytes)
        return -1;
    keepDownLoadRecord(bytes, own, isNormalDn);
    return 0;
}

// --- pages ----------------------------------------------------------------------------------

void CModbusTCP_Master::createDeviceParamTab(QTabWidget* tabs)
{
    if (!tabs)
        return;
    // The page is built from the port configuration of the model name. A model without an entry
    // gets no parameter tab, and items of a type other than the two handled below are skipped.
    const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(getModuleName());
    if (!cfg)
        return;
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout;
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    QMap<QString, QString>& params = m_mapModuleParmeter;
    for (const _StParamItem* item : cfg->lstItem) {
        if (item->strType.compare(QLatin1String("QSpinBox"), Qt::CaseInsensitive) == 0) {
            auto* box = new QSpinBox(page);
            // The range must be set before the value, since a spin box clamps values to its
            // current range. A stored value outside the range is shown clamped, while the map
            // keeps the old text until the user edits the box.
            box->setRange(item->nMinValue, item->nMaxValue);
            box->setValue(item->strDefaultValue.toInt(nullptr, 10));
            box->setObjectName(QStringLiteral("%1_%2").arg(item->strName, item->strId));
            // This property carries the parameter id, which onDeviceParaChange uses as key into
            // the parameter map. Without it an edit would be stored under an empty key.
            box->setProperty("ObjectID", item->strId);
            box->setMaximumWidth(150);
            form->addRow(item->strName, box);
            const QString stored = params.value(item->strId);
            if (!stored.isEmpty())
                box->setValue(stored.toInt(nullptr, 10));
            else
                params.insert(item->strId, item->strDefaultValue);
            // Connected after the value is set, so filling the page does not count as an edit. The
            // default inserted above also goes straight into the map, without onProjectCompile.
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &CModbusTCP_Master::onDeviceParaChange);
        } else if (item->strType.compare(QLatin1String("QRadioButton"), Qt::CaseInsensitive) == 0) {
            auto* row = new QHBoxLayout;
            const QString stored = params.value(item->strId);
            // One group per row (siblings on the page would otherwise all be
            // one exclusive set), checked once: the stored option, else the
            // default's (an exclusive set refuses to uncheck its button).
            auto* group = new QButtonGroup(page);
            group->setExclusive(true);
            const QString shown = stored.isEmpty() ? item->strDefaultValue : stored;
            for (int k = 0; k < item->lstOption.size(); ++k) {
                const QPair<QString, QString>& option = item->lstOption.at(k);
                auto* radio = new QRadioButton(option.first, page);
                radio->setObjectName(QStringLiteral("%1_%2_%3").arg(item->strName, item->strId).arg(k + 1));
                radio->setProperty("ObjectID", item->strId);
                // The map stores the option's value, not its caption or position. The slot reads
                // it back from this property.
                radio->setProperty("VALUE", option.second);
                radio->setChecked(option.second == shown);
                group->addButton(radio);
                radio->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
                connect(radio, &QRadioButton::clicked, this, &CModbusTCP_Master::onDeviceParaChange);
                row->addWidget(radio);
            }
            if (stored.isEmpty())
                params.insert(item->strId, item->strDefaultValue);
            row->addStretch();
            form->addRow(item->strName, row);
        }
    }
    form->setLabelAlignment(Qt::AlignLeft);
    page->setLayout(form);
    updateTaskCombo(form);
    tabs->addTab(page, QStringLiteral("设备参数"));
}

void CModbusTCP_Master::onDeviceParaChange()
{
    QObject* from = sender();
    if (!from)
        return;
    const QString key = from->property("ObjectID").toString();
    QString value;
    if (auto* box = qobject_cast<QSpinBox*>(from))
        value = QString::number(box->value());
    else if (qobject_cast<QRadioButton*>(from))
        value = from->property("VALUE").toString();
    else
        return;
    // Clicking a radio button that is already checked still emits clicked. This comparison drops
    // such non-changes, so onProjectCompile runs only when the stored text really differs.
    if (m_mapModuleParmeter.value(key) == value)
        return;
    m_mapModuleParmeter.insert(key, value);
    onProjectCompile(true);
}

bool CModbusTCP_Master::openPages(QTabWidget* tabs, const QString& type, const QString& description)
{
    // createTab gets the address of the local pointer and may change it, so the null test comes
    // afterwards. The caller's own pointer is not affected.
    createTab(&tabs);
    if (!tabs)
        return false;
    createDeviceParamTab(tabs);
    HWAddNodeInfoTab(tabs, getModuleName(), type, description);
    addDiagnoseView(tabs);
    // Runs after the pages have been added, so that the edit state can apply to their widgets too.
    setSubEdited(tabs, getIsEdit());
    tabs->show();
    return true;
}

bool CModbusTCP_Master::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(strName)
    Q_UNUSED(subTabIndex)
    return openPages(pTab, QStringLiteral("Modbus TCP主协议"), QStringLiteral("通过以太网作为Modbus主站工作的设备"));
}

// --- the RTU master --------------------------------------------------------------------------

CModbusRTU_Master::CModbusRTU_Master(QObject* parent) : CModbusTCP_Master(parent)
{
    init(kRtuModel);
    setModuleFileName();
    setModuleAddress(QStringLiteral("1"));
    setProtocolType(kRtuProtocolType);
}

CModbusRTU_Master::~CModbusRTU_Master() = default;

bool CModbusRTU_Master::addSubObject(QString& className, CUnknown*& parent)
{
    parent = this;
    // Only this master's own children count here. The coupler and project-wide limits of the TCP
    // master play no part.
    if (getSonSizeByName("CModule") >= kMaxDevices) {
        showDeviceLimit(kMaxDevices);
        return false;
    }
    auto* model = new QStandardItemModel;
    auto* top = new QStandardItem(QStringLiteral("从站设备"));
    top->appendRow(new QStandardItem(QStringLiteral("ModbusSlave_RTU")));
    model->appendRow(top);
    const QString chosen = HWRunAddObjectDialog(this, 5, model);
    if (chosen.isEmpty())
        return false;
    className = chosen;
    return true;
}

QString CModbusRTU_Master::getIPAddress()
{
    // For this master the result is a station number: the lowest one not used by a child module.
    // With 1, 2 and 4 in use and a lower bound of 1, it gives "3". Duplicates collapse in the set,
    // and an address that is not numeric counts as 0.
    QSet<int> used;
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            used.insert(child->getModuleAddress().toInt(nullptr, 10));
    for (int address = int(kMinAddress); address <= int(kMaxAddress); ++address)
        if (!used.contains(address))
            return QString::number(address);
    // An empty string means that every address in the range is taken.
    return QString();
}

unsigned CModbusRTU_Master::FillDataPart(char cplType, bool bigEndian, _tagCCModule* record, bool isNormalDn)
{
    Q_UNUSED(cplType)
    if (!record)
        return 0;
    const QMap<QString, QString>& p = m_mapModuleParmeter;
    tagModbusMasterRtuData d;
    d.serialPort = GetParentComPortNo(this);
    d.param10085 = quint8(paramValue(p, "10085", 0));
    // These four go out as 16-bit values, so only the low 16 bits survive: a stored 40000 becomes
    // -25536, which has the same bit pattern as unsigned 40000. The fallback of 10084 is 0 here,
    // not 100 as in the TCP master.
    d.param10081 = qint16(paramValue(p, "10081", 1000));
    d.param10082 = qint16(paramValue(p, "10082", 100));
    d.param10083 = qint16(paramValue(p, "10083", 0));
    d.param10084 = qint16(paramValue(p, "10084", 0));
    // Large enough for the 27 bytes of a normal record without items. It must grow together with
    // WriteModbusMasterRtuData.
    char scratch[31] = {};
    return takeData(record, scratch, WriteModbusMasterRtuData(d, bigEndian, scratch, isNormalDn));
}

bool CModbusRTU_Master::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(strName)
    Q_UNUSED(subTabIndex)
    return openPages(pTab, QStringLiteral("Modbus RTU主协议"), QStringLiteral("作为Modbus RTU主站工作的设备"));
}
