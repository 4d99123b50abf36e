/*
 * Holds a DP master's bus parameters, lets the user edit them and writes them, with the slaves'
 * I/O areas, into the download record. One block, m_busParams, is shared throughout: setBaudRate
 * fills it from a table while defaults are in use, the page edits single fields, save stores it
 * raw and fillDataPart sends it. The GSD data bound by initMasterData or load decides which baud
 * rates compile accepts and whether the page opens. The page's slots find their widgets by form
 * row, which ties the code that builds the page to the code that refreshes it. A derived protocol
 * reuses all this under its own name and type.
 */
#include "ports/DPMaster.h"

#include "core/AddDeviceDialog.h"
#include "core/CCModule.h"
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "modules/DPModule.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtEndian>

#include <cstring>

namespace {

// Equals the number of addresses getIPAddress chooses from, 2 to 125.
constexpr int kMaxSlaves = 124;

// The default bus parameters by baud rate, searched in this order, each a
// whole block (padding zero).
const DPBusParams DPDefaultBusParams[] = {
    {0, 0, 100, 11, 60, 0, 1, {0, 0}, 2994, 10, 1, 2600, 500, 1200},
    {1, 0, 100, 11, 60, 0, 1, {0, 0}, 2994, 10, 1, 1300, 500, 1200},
    {10, 0, 100, 11, 250, 0, 1, {0, 0}, 2994, 10, 1, 800, 500, 1200},
    {11, 0, 100, 11, 250, 0, 1, {0, 0}, 2994, 10, 1, 550, 500, 1200},
    {2, 0, 100, 11, 60, 0, 1, {0, 0}, 2994, 10, 1, 270, 500, 1200},
    {3, 0, 97, 11, 60, 0, 1, {0, 0}, 2994, 10, 1, 140, 500, 1200},
    {4, 0, 97, 11, 60, 0, 1, {0, 0}, 3416, 10, 1, 50, 500, 1200},
    {6, 0, 97, 11, 60, 0, 1, {0, 0}, 4449, 10, 2, 50, 500, 1200},
    {7, 0, 97, 11, 60, 1, 2, {0, 0}, 4449, 10, 2, 20, 50, 1200},
    {8, 0, 97, 11, 60, 2, 3, {0, 0}, 4449, 10, 2, 30, 50, 600},
    {9, 0, 97, 11, 60, 3, 4, {0, 0}, 4449, 10, 2, 30, 50, 600},
};

// The first default row of a code, or null.
const DPBusParams* defaultRowOf(quint8 code)
{
    // Code 5 has no row, nor has any code above 11. On null GetDefaultBusParams returns a
    // default-built block, while setBaudRate keeps the parameters it has.
    for (const DPBusParams& row : DPDefaultBusParams)
        if (row.baudRate == code)
            return &row;
    return nullptr;
}

// The GSD flag of a baud-rate code (BaudSupp order: 9.6, 19.2, 31.25,
// 45.45, 93.75, 187.5, 500 kbit/s, 1.5, 3, 6, 12 Mbit/s).
int baudFlag(quint8 code)
{
    // Indexed by baud-rate code, with -1 where no flag exists: code 3 leads to flag 5, code 9 to
    // flag 10, code 5 to none. Codes past the end give -1 too, so the result must be tested before
    // it indexes BaudSupp.
    static const int flags[] = {0, 1, 4, 5, 6, -1, 7, 8, 9, 10, 2, 3};
    return code < sizeof flags / sizeof flags[0] ? flags[code] : -1;
}

using BigWriter = CCOrderedWriter;

// Text that is no number, zero and negative numbers all give 0, which cannot raise the highest
// address worked out in fillDataPart.
uint addressOf(const CUnknown* node)
{
    bool ok = false;
    const int value = node->getModuleAddress().trimmed().toInt(&ok);
    return ok && value > 0 ? uint(value) : 0;
}

// The row's field widget of a form.
QWidget* fieldOf(QFormLayout* form, int row)
{
    // Null for a missing form, a missing row or a field that is no widget. Callers lean on this
    // and pass the form on unchecked.
    QLayoutItem* item = form ? form->itemAt(row, QFormLayout::FieldRole) : nullptr;
    return item ? item->widget() : nullptr;
}

// Serves both kinds of row, line edits and plain labels; a null widget matches neither cast and is
// ignored. Setting a line edit's text from code does not raise editingFinished, so the slots for
// user input stay quiet.
void setRowText(QFormLayout* form, int row, const QString& text)
{
    QWidget* w = fieldOf(form, row);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
}

}  // namespace

DPBusParams GetDefaultBusParams(quint8 baudRate)
{
    const DPBusParams* row = defaultRowOf(baudRate);
    return row ? *row : DPBusParams();
}

// Starts with the default row of code 3. AllocInOutMem moves on to code 4 if the GSD data is
// found, and load puts the project's values in place. The timer fires once per start and lets
// doTimerEvent run after a page has been completed.
CDP_Master::CDP_Master(QObject* parent) : CProcotol(parent)
{
    init(QStringLiteral("DP_Master"));
    setModuleFileNameText(QStringLiteral("RJ676.GSD"));
    m_busParams = GetDefaultBusParams(3);
    setModuleAddress(QStringLiteral("0"));
    m_iProtocolOption = 1;
    m_bUseDefaults = true;
    setProtocolType(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CDP_Master::doTimerEvent);
}

CDP_Master::~CDP_Master() = default;

void CDP_Master::setModuleFileName()
{
    setModuleFileNameText(QStringLiteral("RJ676.GSD"));
}

// The catalog's data is used by pointer and not released here. A failed lookup leaves the pointer
// null, which the other methods take as the sign that the GSD data is missing.
bool CDP_Master::bindGsdData()
{
    m_pGsdData = QHWCatalogContainer::getInstance()->GetGSDData(getModuleFileName());
    return m_pGsdData != nullptr;
}

// Without a hardware container, a catalog or the GSD data, the bus parameters, flags and address
// keep their earlier values.
void CDP_Master::initMasterData()
{
    if (!GetCurHWContainer() || !QHWCatalogContainer::getInstance())
        return;
    if (!bindGsdData())
        return;
    m_iReserved1 = 0;
    m_iReserved2 = 0;
    m_busParams = GetDefaultBusParams(4);
    m_busParams.baudRate = 4;
    // Sets bit 1, the one fillDataPart sends: (2 >> 1) & 1 gives 1.
    m_byOptionFlags = 2;
    // getIPAddress starts the slaves at 2, which leaves 1 to the master.
    m_byMasterAddress = 1;
}

// True whether or not initMasterData found its GSD data.
bool CDP_Master::AllocInOutMem()
{
    initMasterData();
    return true;
}

// The code is stored in either mode. With defaults in use the table row then replaces the whole
// block, hand-edited fields included; a code without a row, such as 5, leaves the other parameters
// alone.
void CDP_Master::setBaudRate(quint8 code)
{
    m_busParams.baudRate = code;
    if (!m_bUseDefaults)
        return;
    if (const DPBusParams* row = defaultRowOf(code))
        m_busParams = *row;
}

// Looks two levels up, at the port and then its module. inherits matches by class name and accepts
// derived classes as well.
bool CDP_Master::onPowerlinkCoupler() const
{
    const QObject* port = parent();
    const QObject* module = port ? port->parent() : nullptr;
    return module && module->inherits("CNX780C");
}

// On the coupler code 9 passes whatever the GSD flag says, in step with the extra entry the page
// offers there. The GSD data must be bound even so.
bool CDP_Master::isBaudRateSupported(quint8 code) const
{
    if (!m_pGsdData)
        return false;
    if (code == 9 && onPowerlinkCoupler())
        return true;
    const int flag = baudFlag(code);
    return flag >= 0 && m_pGsdData->BaudSupp[flag] != 0;
}

QString CDP_Master::getIPAddress()
{
    return lowestFreeDeviceAddress(2, 125);
}

bool CDP_Master::addSubObject(QString& name, CUnknown*& parent)
{
    parent = this;
    name.clear();
    if (deviceLimitReached(kMaxSlaves))
        return false;
    auto* model = new QStandardItemModel;
    auto* io = new QStandardItem(QStringLiteral("DP IO模块"));
    io->setData(QString::fromLatin1(metaObject()->className()), CHWLibTreeFileParser::kItemDataRole);
    model->appendRow(HWDeviceGroupItem(this, QStringLiteral("通信接口模块")));
    model->appendRow(io);
    // The group item is already in the model, so the dialog lists it without children when the
    // library or its group is missing.
    if (CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance())
        if (QStandardItem* group = library->VagueFindItem(QStringLiteral("DP IO模块")))
            library->CreateSubNode(io, group);
    const QString chosen = HWRunAddObjectDialog(this, 5, model);
    if (chosen.isEmpty())
        return false;
    // The dialog returns a display text from which the name is extracted; a text that yields no
    // name counts as no choice.
    name = GetNameFromNodeComment(chosen);
    return !name.isEmpty();
}

// --- project stream ---------------------------------------------------------------

int CDP_Master::save(QDataStream& s)
{
    CProcotol::save(s);
    // The byte-sized fields travel as qint8 and load casts them back, so values above 127 survive:
    // 200 is stored as -56 and read as 200.
    s << qint8(m_byMasterAddress) << m_iReserved1 << m_iReserved2 << m_iReserved3 << qint8(m_byOptionFlags)
      << qint8(m_busParams.baudRate) << m_iProtocolOption << qint8(m_bUseDefaults ? 1 : 0);
    // The block is stored as raw memory, which makes its field order, sizes and padding part of
    // the project format. A changed DPBusParams would misread projects already saved. The baud
    // rate is stored separately above as well, and load needs it there for streams without a
    // block.
    s.writeRawData(reinterpret_cast<const char*>(&m_busParams), int(sizeof m_busParams));
    SaveSonsData(s);
    return 0;
}

int CDP_Master::load(QDataStream& s)
{
    CProcotol::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // Missing GSD data is reported but does not end the loading: the rest of the stream is still
    // read, slaves included.
    if (!bindGsdData()) {
        CError error;
        error.SetErrorContent(QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()));
        error.SetWarning(false);
        CAppGlobalFunc::OutputInformation(&error);
        onProjectCompile(true);
    }
    qint8 address = 0, flags = 0, baud = 0;
    s >> address >> m_iReserved1 >> m_iReserved2 >> m_iReserved3 >> flags >> baud;
    if (s.status() != QDataStream::Ok)
        return 0;
    m_byMasterAddress = quint8(address);
    m_byOptionFlags = quint8(flags);
    // For streams before version 57, which hold no block, the parameters come from here: the
    // default row of the stored code, as long as defaults are in use. Newer streams replace the
    // result with their own block below.
    setBaudRate(quint8(baud));
    s >> m_iProtocolOption;
    if (CAppGlobalFunc::GetSerilizeVersion() >= 57) {
        qint8 defaults = 1;
        s >> defaults;
        m_bUseDefaults = defaults != 0;
        DPBusParams block;
        // readRawData tells of a short read through its result and leaves the stream's status
        // alone, so the status is set by hand for the caller to see. Reading into a local block
        // keeps a partial read out of m_busParams.
        if (s.readRawData(reinterpret_cast<char*>(&block), int(sizeof block)) != int(sizeof block)) {
            s.setStatus(QDataStream::ReadPastEnd);
            return 0;
        }
        m_busParams = block;
    }
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

// --- compile and record ---------------------------------------------------------------

int CDP_Master::compile(char cplType)
{
    // Stops at once, before the baud-rate check that relies on the GSD data.
    if (!checkSourceInfo()) {
        OutputHWCompileError(3673, 0, QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()), this, -1, -1);
        return -1;
    }
    int result = 0;
    // An unsupported rate sets the result but does not return, so the base compile still runs and
    // one pass reports both kinds of error.
    if (!isBaudRateSupported(m_busParams.baudRate)) {
        result = -1;
        OutputHWCompileError(3680, 0,
                             objectName() + QStringLiteral(" ") +
                                 QStringLiteral("不支持波特率%1").arg(GetDPBaudRateName(m_busParams.baudRate)),
                             this, 2, -1);
    }
    if (CProcotol::compile(cplType) != 0)
        result = -1;
    return result;
}

// Builds one of two layouts. The normal download has 18 leading bytes, 14 for each I/O area and
// 102 fixed bytes; the incremental one has the 102 and six zeros. The input and output data sizes
// are totalled on the way, and stay 0 for an incremental record because the areas are not walked.
QByteArray CDP_Master::fillDataPart(bool isNormalDn, const QList<CUnknown*>& children)
{
    const bool big = GetProcoByteOrder(1);
    m_iInputDataSize = 0;
    m_iOutputDataSize = 0;
    QByteArray data;
    BigWriter w{data, big};
    if (isNormalDn) {
        struct Area { quint8 code; quint32 start; quint32 length; };
        QList<Area> inputs, outputs;
        for (CUnknown* child : children) {
            auto* dp = qobject_cast<CDPModule*>(child);
            if (!dp)
                continue;
            QVector<qint32> table(2 * kDPAreaHalf, 0);
            // Each half of the table is a count followed by three runs of kDPAreaEntries values:
            // starts, codes, lengths. Area k is thus spread over three places that lie
            // kDPAreaEntries apart. The first half describes inputs, the second outputs.
            dp->getIOAreaTable(table.data(), 2);
            for (int half = 0; half < 2; ++half) {
                const qint32* t = table.constData() + half * kDPAreaHalf;
                // The clamp keeps the indexes below inside their half, whatever count the table
                // holds.
                const int count = qBound(0, t[0], kDPAreaEntries);
                for (int k = 0; k < count; ++k) {
                    const Area area{quint8(t[1 + kDPAreaEntries + k]), quint32(t[1 + k]),
                                    quint32(t[1 + 2 * kDPAreaEntries + k])};
                    (half == 0 ? inputs : outputs).append(area);
                }
            }
        }
        w.u32(0);
        w.u8(2);
        w.u8(quint8(m_iProtocolOption & 0xFF));
        // Each area takes 1+1+4+4+4 = 14 bytes and the two counts take 8: two inputs and one
        // output give 14 * 3 + 8 = 50.
        w.u32(quint32(14 * (inputs.size() + outputs.size()) + 8));
        w.u32(quint32(inputs.size()));
        w.u32(quint32(outputs.size()));
        for (int dir = 1; dir <= 2; ++dir) {
            // Areas lie end to end within a direction: lengths 4, 2 and 8 get offsets 0, 4 and 6.
            // The outputs start again at 0. The running sum is kept in 16 bits.
            quint16 running = 0;
            for (const Area& a : dir == 1 ? inputs : outputs) {
                w.u8(quint8(dir));
                w.u8(a.code);
                w.u32(a.start);
                w.u32(running);
                w.u32(a.length);
                running = quint16(running + a.length);
                (dir == 1 ? m_iInputDataSize : m_iOutputDataSize) += qint32(a.length);
            }
        }
    }
    w.u8((m_byOptionFlags >> 1) & 1);
    // The highest address on the bus, the master's own included: master 1 with slaves 5 and 9
    // gives 9.
    uint highest = m_byMasterAddress;
    for (CUnknown* child : children)
        highest = qMax(highest, addressOf(child));
    const DPBusParams& p = m_busParams;
    // The bytes from this field through the user-data byte add up to 67, its own two included. A
    // field added or widened in between changes that sum.
    w.u16(67);
    w.u8(m_byMasterAddress);
    w.u8(p.baudRate);
    w.u16(p.tsl);
    w.u16(p.minTsdr);
    w.u16(p.maxTsdr);
    w.u8(p.tqui);
    w.u8(p.tset);
    w.u32(p.ttr);
    w.u8(p.gapFactor);
    w.u8(quint8(highest));
    w.u8(p.maxRetryLimit);
    w.u8(0);
    w.u16(p.minSlaveInterval);
    w.u16(p.maxMasterRequestTime);
    w.u16(p.busStatusTime);
    w.zeros(6);
    w.u16(1);
    w.zeros(32);
    w.u8(0);  // the user data
    w.u8(m_byMasterAddress);
    w.u8(quint8(children.size() & 0xFF));
    w.zeros(32);
    // The incremental record counts the three leading fields it does not
    // carry; they stay zero at its end.
    if (!isNormalDn)
        w.zeros(6);
    return data;
}

// The bit totals and the data part are taken from the same list of children, so header and areas
// describe the same slaves.
int CDP_Master::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool big = GetProcoByteOrder(1);
    quint32 inputBits = 0, outputBits = 0;
    const QList<CUnknown*> children = ChildObjects();
    for (CUnknown* child : children)
        if (auto* dp = qobject_cast<CDPModule*>(child)) {
            inputBits += dp->totalInputBits();
            outputBits += dp->totalOutputBits();
        }

    _tagCCModule record;
    StartCCRecord(record, this, big, 'P');
    _tagCCRecordHeader& h = record.header;
    // The value 1 goes low byte first whatever the record's order.
    h.usPortCode = big ? 0x0100 : 1;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = 101;
    h.byKind2 = 0;
    h.ulAddress = 255;
    h.byKind3 = 0;
    h.ulKind4 = 0;
    h.ulInputBits = inputBits;
    h.ulKind5 = 0;
    h.ulOutputBits = outputBits;
    // Host-order items: the record writer below puts them in the record's
    // order.
    FillParamPart(this, cplType, false, record);
    record.header.ulLength += 4;

    // data owns the bytes that record.pData points to, so it must stay alive and unchanged until
    // FinishDownLoadRecord has written them to m_baDownload.
    QByteArray data = fillDataPart(isNormalDn, children);
    record.ulDataLength = quint32(data.size());
    record.pData = data.data();
    record.header.ulLength += record.ulDataLength;
    const int result = FinishDownLoadRecord(cplType, isNormalDn, big, record, &m_baDownload);
    ReleaseCCModule(record);
    return result;
}

// --- find -----------------------------------------------------------------------

void CDP_Master::findVariables(const QString& text, char wholeWord, char caseSensitive, QMap<int, int>& matches)
{
    // The caller supplies the map for the matches, which lets a derived protocol keep its own.
    reportDiagnosisVarFinds(text, wholeWord, caseSensitive, matches);
}

void CDP_Master::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    findVariables(text, wholeWord, caseSensitive, m_findMatches);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}

// --- the page "设备参数" -----------------------------------------------------------------

bool CDP_Master::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    // The page needs the GSD data even though the form shows none of it: without it no baud rate
    // can count as supported.
    if (!m_pGsdData) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("操作失败！"));
        return false;
    }
    createTab(&tabs);
    if (!tabs || !CProcotol::onOpenModule(tabs, pageName, pageIndex))
        return false;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    body->setFocusPolicy(Qt::StrongFocus);
    scroll->setWidget(body);
    // From here on widgets are reached by row number: 0 the check box, 1 the baud rate, 2 to 12
    // the parameters in the order added below. Inserting a row shifts the numbers used in
    // refreshBusParamRows, applyRowsEnabled and the slots.
    m_pPageLayout = form;

    auto* defaults = new QCheckBox;
    defaults->setChecked(m_bUseDefaults);
    form->addRow(QStringLiteral("使用默认值"), defaults);
    auto* baud = new QComboBox;
    baud->setMaximumWidth(150);
    // Code 9 stands last, so limiting the count to 5 drops exactly that rate when the master is
    // not on the coupler.
    const quint8 codes[] = {3, 4, 6, 7, 8, 9};
    const int offered = onPowerlinkCoupler() ? 6 : 5;
    for (int i = 0; i < offered; ++i)
        baud->addItem(GetDPBaudRateName(codes[i]), int(codes[i]));
    // A rate outside the list gives index -1 and leaves the box without a selection. The change
    // slot is connected further down, so this does not count as a user's choice.
    baud->setCurrentIndex(baud->findData(int(m_busParams.baudRate)));
    form->addRow(QStringLiteral("波特率"), baud);
    auto addEdit = [form](const QString& label, const QString& tip, int length) {
        auto* edit = new QLineEdit;
        edit->setToolTip(tip);
        edit->setMaxLength(length);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        form->addRow(label, edit);
        return edit;
    };
    auto addLabel = [form](const QString& label) { form->addRow(label, new QLabel); };
    QLineEdit* tsl = addEdit(QStringLiteral("TSL(0~65535)(TBit)"), QStringLiteral("0~65535"), 5);
    addLabel(QStringLiteral("最小站延时(0~65535)(TBit)"));
    addLabel(QStringLiteral("最大站延时(0~65535)(TBit)"));
    addLabel(QStringLiteral("发送器失败/中继切换时间(0~255)(TBit)"));
    addLabel(QStringLiteral("建立时间(0~255)(TBit)"));
    addLabel(QStringLiteral("目标循环时间(TBit)"));
    addLabel(QStringLiteral("GAP更新因数"));
    QLineEdit* retry = addEdit(QStringLiteral("重试最大次数(1~8)"), QStringLiteral("1~8"), 1);
    QLineEdit* interval = addEdit(QStringLiteral("最小从站间隔(0~65535)（100us）"), QStringLiteral("0~65535"), 5);
    addLabel(QStringLiteral("主站对主站最大请求时间（ms）"));
    addLabel(QStringLiteral("全局总线状态在双口RAM中保存所需最小时间（ms)"));
    connect(tsl, &QLineEdit::editingFinished, this, &CDP_Master::ushTSLChanged);
    connect(retry, &QLineEdit::editingFinished, this, &CDP_Master::uchMaxRetryLimitChanged);
    connect(interval, &QLineEdit::editingFinished, this, &CDP_Master::ushMinSlaveIntervallChanged);
    connect(defaults, &QCheckBox::stateChanged, this, &CDP_Master::onChkboxChange);
    connect(baud, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CDP_Master::onComboxChange);
    tabs->addTab(scroll, QStringLiteral("设备参数"));
    // A code the list does not offer (from an older project) stays as it is.
    if (baud->currentIndex() >= 0)
        setBaudRate(quint8(baud->currentData().toInt()));
    // With defaults in use the step above may have loaded another block, so the rows are filled
    // only now.
    refreshBusParamRows(form);
    // A zero timeout waits for the event loop, so doTimerEvent runs after this method has finished
    // the page.
    m_timer.start(0);
    // The edit state is applied to the tabs first and the three parameter rows are adjusted after
    // it, so that in edit mode the check box has the last word on them.
    setSubEdited(tabs, getIsEdit());
    for (int i = 0; i < tabs->count(); ++i)
        UpdateParmEnabledSpecific(tabs->widget(i));
    return true;
}

// The row numbers follow the order in which onOpenModule adds the rows. Rows 0 and 1 are left out
// because they hold the controls that cause the refresh.
void CDP_Master::refreshBusParamRows(QFormLayout* form)
{
    if (!form)
        return;
    const DPBusParams& p = m_busParams;
    setRowText(form, 2, QString::number(p.tsl));
    setRowText(form, 3, QString::number(p.minTsdr));
    setRowText(form, 4, QString::number(p.maxTsdr));
    setRowText(form, 5, QString::number(p.tqui));
    setRowText(form, 6, QString::number(p.tset));
    setRowText(form, 7, QString::number(p.ttr));
    setRowText(form, 8, QString::number(p.gapFactor));
    setRowText(form, 9, QString::number(p.maxRetryLimit));
    setRowText(form, 10, QString::number(p.minSlaveInterval));
    setRowText(form, 11, QString::number(p.maxMasterRequestTime));
    setRowText(form, 12, QString::number(p.busStatusTime));
}

// Rows 2, 9 and 10 are the line edits; the remaining parameters are labels. They are locked while
// defaults are in use, since the next change of rate would overwrite what was typed.
void CDP_Master::applyRowsEnabled(QFormLayout* form)
{
    for (int row : {2, 9, 10})
        if (QWidget* w = fieldOf(form, row))
            w->setEnabled(!m_bUseDefaults);
}

// Takes the flag over from the check box itself before enabling the rows, so the rows match what
// the page shows. Does nothing when there is no form.
void CDP_Master::doTimerEvent()
{
    m_timer.stop();
    if (!m_pPageLayout)
        return;
    if (auto* box = qobject_cast<QCheckBox*>(fieldOf(m_pPageLayout, 0)))
        m_bUseDefaults = box->isChecked();
    applyRowsEnabled(m_pPageLayout);
}

// page is only tested for null; the call works on this master's own form, so repeating it for each
// tab gives the same result. Outside edit mode the rows are left as they are.
void CDP_Master::UpdateParmEnabledSpecific(QWidget* page)
{
    if (!page || !getIsEdit() || !m_pPageLayout)
        return;
    applyRowsEnabled(m_pPageLayout);
}

void CDP_Master::onChkboxChange(int index)
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (index < 0 || !box)
        return;
    // Must be set before the rate's signal is sent below, because setBaudRate looks at it to
    // decide whether to load the default row.
    m_bUseDefaults = box->isChecked();
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    QFormLayout* form = m_pPageLayout;
    // Sending the combo box's own signal, instead of calling onComboxChange, makes the box the
    // sender() that the slot requires. Without a selection the index is -1, which the slot
    // ignores, so the parameters stay. Clearing the check box changes no parameter and merely
    // unlocks the three rows.
    if (m_bUseDefaults)
        if (auto* baud = qobject_cast<QComboBox*>(fieldOf(form, 1)))
            emit baud->currentIndexChanged(baud->currentIndex());
    setRowText(form, 2, QString::number(m_busParams.tsl));
    setRowText(form, 9, QString::number(m_busParams.maxRetryLimit));
    setRowText(form, 10, QString::number(m_busParams.minSlaveInterval));
    applyRowsEnabled(form);
}

// Reached by a user's choice and by onChkboxChange. With defaults off only the rate's code changes
// and the refreshed rows show the same numbers.
void CDP_Master::onComboxChange(int index)
{
    auto* baud = qobject_cast<QComboBox*>(sender());
    if (index < 0 || !baud)
        return;
    const DPBusParams before = m_busParams;
    setBaudRate(quint8(baud->itemData(index).toInt()));
    QFormLayout* form = m_pPageLayout;
    refreshBusParamRows(form);
    // Compares the whole block with its earlier copy, so selecting something that changes no
    // parameter does not trigger onProjectCompile.
    if (std::memcmp(&before, &m_busParams, sizeof before) != 0)
        onProjectCompile(true);
}

// Common to the slots of the three line edits, and usable only from a slot because the edit comes
// from sender(). field changes only after the text has passed. The limits must lie within 0 to
// 65535, or the cast to quint16 would alter the value. Text that is no number gets the
// out-of-range message.
void CDP_Master::editNumber(quint16& field, int low, int high, const QString& empty, const QString& outOfRange)
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit)
        return;
    const QString text = edit->text().trimmed();
    // The old number goes back before the message box opens. The box takes the focus, and an
    // editingFinished raised by that then reads the restored number, not the rejected text.
    auto restore = [&](const QString& message) {
        edit->setText(QString::number(field));
        edit->setModified(false);
        HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), message);
    };
    if (text.isEmpty()) {
        restore(empty);
        return;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high) {
        restore(outOfRange);
        return;
    }
    // Giving up the focus can raise editingFinished and enter this method again. The comparison
    // with field comes afterwards, so a value the inner call has already stored is found equal and
    // not handled twice.
    edit->clearFocus();
    edit->setModified(false);
    if (quint16(value) == field)
        return;
    field = quint16(value);
    onProjectCompile(true);
}

void CDP_Master::ushTSLChanged()
{
    editNumber(m_busParams.tsl, 0, 65535, QStringLiteral("TSL的内容不能为空"), QStringLiteral("TSL的合法范围为0~65535"));
}

void CDP_Master::uchMaxRetryLimitChanged()
{
    // The limit is a quint8 but editNumber takes a quint16 reference, so a copy goes in and is
    // written back. The range 1 to 8 fits either type, and a rejected entry writes back the old
    // value.
    quint16 retry = m_busParams.maxRetryLimit;
    editNumber(retry, 1, 8, QStringLiteral("重试最大次数的内容不能为空"), QStringLiteral("重试最大次数的合法范围为1~8"));
    m_busParams.maxRetryLimit = quint8(retry);
}

void CDP_Master::ushMinSlaveIntervallChanged()
{
    editNumber(m_busParams.minSlaveInterval, 0, 65535, QStringLiteral("最小从站间隔的内容不能为空"),
               QStringLiteral("最小从站间隔的合法范围为0~65535"));
}

// --- the POWERLINK slave protocol ---------------------------------------------------

CPOWERLINK_Slave::CPOWERLINK_Slave(QObject* parent) : CDP_Master(parent)
{
    // Both maps belong to this object and are freed in its destructor.
    m_pFirstMap = new QMap<int, int>;
    m_pSecondMap = new QMap<int, int>;
    // The base constructor has already run as "DP_Master" with type 1; the name and type given
    // here replace those.
    init(QStringLiteral("POWERLINK_Slave"));
    setProtocolType(7);
}

CPOWERLINK_Slave::~CPOWERLINK_Slave()
{
    delete m_pFirstMap;
    delete m_pSecondMap;
}

// Goes straight to CUnknown::find: calling the base class's find would report the diagnosis
// variables a second time. The matches are kept in this class's own map.
void CPOWERLINK_Slave::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    findVariables(text, wholeWord, caseSensitive, *m_pSecondMap);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}
