#include "ports/PowerlinkMaster.h"

#include "core/AddDeviceDialog.h"
#include "core/CCModule.h"
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "fieldbus/powerlink_adapter/CPowerLinkApapter.h"
#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"
#include "ports/DPMaster.h"

#include <base/Bytes.h>
#include <base/Local8.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <projdata/DiagnoseRecords.h>

#include <QAbstractItemView>
#include <QDataStream>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVector>
#include <QtEndian>

#include <memory>

namespace {

constexpr int kAreaHalf = 257;
constexpr int kAreaEntries = 64;

}  // namespace

CPOWERLINK_Master::CPOWERLINK_Master(QObject* parent) : CProcotol(parent)
{
    m_pAdapter = new CPowerLinkApapter;
    init(QStringLiteral("POWERLINK_Master"));
    setModuleAddress(QStringLiteral("240"));
    m_baDownload.clear();
    setProtocolType(5);
    setModuleFileName();
}

CPOWERLINK_Master::~CPOWERLINK_Master()
{
    // The couplers leave the adapter's network while it still exists.
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CModule"))
            delete child;
    ClearParamTables(m_paramTables);
    delete m_pAdapter;
    m_pAdapter = nullptr;
}

void CPOWERLINK_Master::setModuleFileName()
{
    setModuleFileNameText(QStringLiteral("NX796C.XDD"));
}

void CPOWERLINK_Master::attach()
{
    m_pMnRecord = nullptr;
    if (!m_pAdapter)
        return;
    const int dot = m_strModuleFileName.indexOf(QLatin1Char('.'));
    const QString model = (dot < 0 ? m_strModuleFileName : m_strModuleFileName.left(dot)).toUpper();
    m_pMnRecord = m_pAdapter->addNodeByName(model, getModuleAddress().trimmed().toInt());
}

bool CPOWERLINK_Master::AllocInOutMem()
{
    attach();
    m_uiInputBitSize = 0;
    m_uiOutputBitSize = 0;
    const bool values = buildParamValueMap();
    const bool flags = buildParamEditableMap();
    return values && flags;
}

bool CPOWERLINK_Master::buildParamValueMap()
{
    if (!m_pMnRecord)
        return false;
    return FillParamValueMap(m_pMnRecord->params, m_paramValues);
}

bool CPOWERLINK_Master::buildParamEditableMap()
{
    if (!m_pMnRecord)
        return false;
    return FillParamEditableMap(m_pMnRecord->params, m_paramFlags);
}

QString CPOWERLINK_Master::getIPAddress()
{
    return lowestFreeDeviceAddress(1, 239);
}

bool CPOWERLINK_Master::addSubObject(QString& name, CUnknown*& parent)
{
    parent = this;
    name.clear();
    if (deviceLimitReached(kMaxCouplers))
        return false;
    auto* model = new QStandardItemModel;
    model->appendRow(HWDeviceGroupItem(this, QStringLiteral("通信接口模块")));
    const QString chosen = HWRunAddObjectDialog(this, 5, model);
    if (chosen.isEmpty())
        return false;
    name = GetNameFromNodeComment(chosen);
    return !name.isEmpty();
}

// --- project stream ---------------------------------------------------------------------

int CPOWERLINK_Master::save(QDataStream& s)
{
    CProcotol::save(s);
    // Without a record the key is empty; the fields stay the same.
    (m_pMnRecord ? m_pMnRecord->key : ParamKeyPath()).save(s);
    SaveParamValues(s, m_paramValues);
    SaveParamTables(s, m_paramTables);
    SaveParamFlags(s, m_paramFlags);
    SaveSonsData(s);
    return m_pMnRecord ? 0 : -1;
}

int CPOWERLINK_Master::load(QDataStream& s)
{
    CProcotol::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    ParamKeyPath dropped;
    dropped.load(s);
    if (s.status() != QDataStream::Ok || !LoadParamValues(s, m_paramValues) || !LoadParamTables(s, m_paramTables) ||
        !LoadParamFlags(s, m_paramFlags))
        return 0;
    attach();
    // The couplers are read with or without the record, so that the
    // stream stays in step.
    LoadSonsData(s);
    return m_pMnRecord ? 0 : -1;
}

// --- compile and record --------------------------------------------------------------------

int CPOWERLINK_Master::compile(char cplType)
{
    if (!m_pMnRecord || !m_pAdapter || !m_pAdapter->checkMasterReady(this))
        return -1;
    return CProcotol::compile(cplType) == 0 ? 0 : -1;
}

bool CPOWERLINK_Master::checkIQAddressOffset()
{
    QHwCommonCFG* cfg = QHwCommonCFG::getInstance();
    if (!cfg)
        return true;
    const QString section = QStringLiteral("IOLimitByteSize").toUpper();
    const uint input = cfg->getCFGItem(section, getModuleName() + QStringLiteral("_input")).trimmed().toUInt();
    if (input != 0 && input < GetInputByteSize()) {
        OutputHWCompileError(3679, 0,
                             QStringLiteral("超出%1输入区最大限制（%2字节），请检查！").arg(DisplayName()).arg(input), this,
                             -1, -1);
        return false;
    }
    const uint output = cfg->getCFGItem(section, getModuleName() + QStringLiteral("_output")).trimmed().toUInt();
    if (output != 0 && output < GetOutputByteSize()) {
        OutputHWCompileError(3679, 0,
                             QStringLiteral("超出%1输出区最大限制（%2字节），请检查！").arg(DisplayName()).arg(output),
                             this, -1, -1);
        return false;
    }
    return true;
}

int CPOWERLINK_Master::CreateDownLoadData(char cplType, bool isNormalDn)
{
    if (!isNormalDn) {
        QByteArray bytes;
        for (const QString& value : qAsConst(m_paramValues))
            bytes += vp::local8::encode(value);
        storeCompareRecord(bytes);
        return 0;
    }
    const bool big = GetProcoByteOrder(5);
    m_uiInputBitOffset = 0;
    m_uiOutputBitOffset = 0;
    _tagCCModule record;
    StartCCRecord(record, this, big, 'P');
    _tagCCRecordHeader& h = record.header;
    // The value 200 goes low byte first whatever the record's order.
    h.usPortCode = big ? qbswap<quint16>(200) : 200;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = 1;
    h.byKind2 = 0;
    h.ulAddress = getModuleAddress().trimmed().toUInt();
    h.byKind3 = 0;
    h.ulKind4 = m_uiInputBitOffset;
    h.ulInputBits = GetInputByteSize() * 8;
    h.ulKind5 = m_uiOutputBitOffset;
    h.ulOutputBits = GetOutputByteSize() * 8;
    // Host-order items: the record writer puts them in the record's order.
    FillParamPart(this, cplType, false, record);
    record.header.ulLength += 4;

    struct Area {
        quint8 code;
        quint32 start;
        quint32 length;
    };
    QList<Area> inputs, outputs;
    const QList<CUnknown*> children = ChildObjects();
    for (CUnknown* child : children) {
        auto* module = qobject_cast<CModule*>(child);
        if (!module)
            continue;
        QVector<qint32> table(2 * kAreaHalf, 0);
        module->fillIOAreaTable(table.data(), 2);
        for (int half = 0; half < 2; ++half) {
            const qint32* t = table.constData() + half * kAreaHalf;
            const int count = qBound(0, t[0], kAreaEntries);
            for (int k = 0; k < count; ++k)
                (half == 0 ? inputs : outputs)
                    .append({quint8(t[1 + kAreaEntries + k]), quint32(t[1 + k]), quint32(t[1 + 2 * kAreaEntries + k])});
        }
    }
    char* cdc = nullptr;
    uint cdcLength = 0;
    const bool made = m_pAdapter && m_pAdapter->generateCDC(this, cdc, cdcLength);
    const std::unique_ptr<char[]> cdcOwner(cdc);
    if (!made) {
        // Without its configuration the controller would run no POWERLINK
        // network: the build fails and says why.
        const QString why = m_pAdapter ? m_pAdapter->lastErrorText() : QString();
        OutputHWCompileError(3675, 0,
                             QStringLiteral("%1无法生成POWERLINK配置(代码%2)%3")
                                 .arg(DisplayName())
                                 .arg(m_pAdapter ? m_pAdapter->lastErrorCode() : 0)
                                 .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why),
                             this, -1, -1);
        ReleaseCCModule(record);
        return -1;
    }
    vp::ByteWriter w;
    const auto u16 = [&w, big](quint16 v) { big ? w.u16be(v) : w.u16le(v); };
    const auto u32 = [&w, big](quint32 v) { big ? w.u32be(v) : w.u32le(v); };
    u32(0);
    w.u8(FlagToCode12(cplType != 0));
    w.u8(m_byDataOption);
    u32(quint32(14 * (inputs.size() + outputs.size()) + 8));
    u32(quint32(inputs.size()));
    u32(quint32(outputs.size()));
    for (int dir = 1; dir <= 2; ++dir) {
        quint16 running = 0;
        for (const Area& a : dir == 1 ? inputs : outputs) {
            w.u8(quint8(dir));
            w.u8(a.code);
            u32(a.start);
            u32(running);
            u32(a.length);
            running = quint16(running + a.length);
        }
    }
    u16(quint16(children.size()));
    u32(cdcLength);
    if (cdcLength)
        w.bytes(cdc, int(cdcLength));
    w.zeros(16);
    QByteArray data = w.take();
    record.ulDataLength = quint32(data.size());
    record.pData = data.data();
    record.header.ulLength += record.ulDataLength;
    const int result = FinishDownLoadRecord(cplType, true, big, record, &m_baDownload);
    ReleaseCCModule(record);
    return result;
}

// --- find and pages ------------------------------------------------------------------------

void CPOWERLINK_Master::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    reportDiagnosisVarFinds(text, wholeWord, caseSensitive, m_findMatches);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

void CPOWERLINK_Master::setEdited(bool edited)
{
    if (m_pParamTableView && getModuleViewVisible())
        m_pParamTableView->setEditTriggers(edited ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
    CProcotol::setEdited(edited);
}

bool CPOWERLINK_Master::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    if (!m_pMnRecord) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("操作失败！"));
        return false;
    }
    createTab(&tabs);
    if (!tabs || !CProcotol::onOpenModule(tabs, pageName, pageIndex))
        return false;
    createParamPage(tabs);
    setSubEdited(tabs, getIsEdit());
    return true;
}

void CPOWERLINK_Master::createParamPage(QTabWidget* tabs)
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    page->setFocusPolicy(Qt::StrongFocus);
    const PwlArray<DeviceParamDef>& defs = m_pMnRecord->params;
    for (quint32 i = 0; i < defs.size(); ++i) {
        const DeviceParamDef& def = defs.at(i);
        auto* label = new QLabel(def.name);
        label->setToolTip(def.description);
        const QString value = m_paramValues.contains(def.key) ? m_paramValues.value(def.key) : def.value;
        auto* spin = new QSpinBox;
        spin->setMinimum(def.lowLimit.toInt());
        spin->setMaximum(def.highLimit.toInt());
        spin->setMaximumWidth(150);
        spin->setValue(value.toInt());
        spin->setToolTip(def.description);
        spin->setProperty("INDEX", int(i));
        connect(spin, &QSpinBox::textChanged, this, &CPOWERLINK_Master::onParamChanged);
        form->addRow(label, spin);
    }
    m_pParamPage = page;
    tabs->addTab(page, QStringLiteral("设备参数"));
}

void CPOWERLINK_Master::onParamChanged(QString strText)
{
    auto* spin = qobject_cast<QSpinBox*>(sender());
    if (!m_pMnRecord || !spin)
        return;
    const int index = spin->property("INDEX").toInt();
    if (index < 0 || quint32(index) >= m_pMnRecord->params.size())
        return;
    m_paramValues.insert(m_pMnRecord->params.at(quint32(index)).key,
                         QString::fromLatin1(vp::local8::encode(strText)));
    onProjectCompile(true);
}
