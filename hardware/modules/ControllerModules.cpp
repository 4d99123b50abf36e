/*
 * Creates the ports of the NX776C controllers, stores and restores them, and builds the
 * controller's download record. The constructors set only a model name and a list of port class
 * names; the port objects come later, from AllocInOutMem or from loading. CreateDownLoadData
 * starts a record, has HWControllerData write its body from the child ports, and finishes it into
 * m_baDownload. That body has a fixed order: two zero words, flag word, port count, port entries,
 * time block and, outside the NX family, the task name. The PCIe port behind m_pHiddenPcie is
 * shared by loading, addSubObject and the destructor.
 */
#include "modules/ControllerModules.h"

#include "core/CCModule.h"
#include "core/HWFactory.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "ports/EthernetPorts.h"

#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/DiagnoseRecords.h>

#include <QDataStream>
#include <QtEndian>

namespace {

// The value is always stored from its low byte up, so swapping first yields big-endian bytes on
// any host: 1 becomes 01 00 00 00 without swap and 00 00 00 01 with it.
void put32(QByteArray& out, quint32 value, bool swap)
{
    const quint32 v = swap ? qbswap(value) : value;
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// The serial ports of a controller record, in the order the record tests
// them.
bool isSerialPort(const CUnknown* port, bool withEio)
{
    static const char* const serial[] = {"CCOM1", "CCOM2", "CCOM3", "CCOM"};
    // The first match decides, so CCOM has to stay last: a port matching both CCOM1 and CCOM must
    // be settled by CCOM1, which always counts. CCOM itself counts only when withEio is false,
    // whereas CEIO counts only when it is true.
    for (const char* name : serial)
        if (qstrcmp(port->metaObject()->className(), name) == 0 || port->inherits(name))
            return qstrcmp(name, "CCOM") != 0 || !withEio;
    return withEio && port->inherits("CEIO");
}

bool isEthernetPort(const CUnknown* port) { return port->inherits("CEthernet"); }

}  // namespace

// --- what the port classes give ---------------------------------------------------

bool HWPortTimeSync(CUnknown* port, tagTimeSyncSettings& out)
{
    // The output is reset before the type test, so a null or non-Ethernet port leaves defined
    // values: off, no servers, interval 10.
    out = tagTimeSyncSettings();
    auto* ethernet = qobject_cast<CEthernet*>(port);
    if (!ethernet)
        return false;
    out.byEnable = ethernet->m_ntpEnabled ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        out.servers[i] = ethernet->m_ntpServer[i];
    out.ulInterval = quint32(ethernet->m_ntpInterval);
    return true;
}

// --- the controller data part ------------------------------------------------------

QByteArray HWControllerData(CModule* controller, char cplType, bool isNormalDn, const ControllerDataStyle& style)
{
    // The smallest result, without port entries and with time synchronisation off, is 8 + 2 + 4 +
    // 1 = 15 bytes for the NX family. The other kinds add a 4-byte name length, which makes 19.
    QByteArray data;
    put32(data, 0, false);
    put32(data, 0, false);
    quint16 flags = 0;
    if (isNormalDn) {
        // Bit 0 is set only for a normal download with an empty flag map or no flag set; the NX
        // family consults the arranged map instead of the plain one. A non-zero ChgFlgAddDnLoad()
        // or a cplType of 1 clears it again.
        const bool unchanged = style.kind == ControllerDataStyle::NXFamily
                                   ? controller->getArrangedChgFlgMap().isEmpty() || !controller->hasAnyFlagSet()
                                   : controller->getChgFlgMap().isEmpty() || !controller->hasAnyFlagSet();
        if (unchanged)
            flags |= 1;
        if (controller->ChgFlgAddDnLoad() != 0 || cplType == 1)
            flags &= ~quint16(1);
    }
    char flagBytes[2];
    qToLittleEndian(flags, flagBytes);
    data.append(flagBytes, 2);

    // Entries are gathered apart from data because the count stands before them and is known only
    // after the loop.
    QByteArray entries;
    quint32 count = 0;
    CUnknown* timePort = nullptr;
    for (CUnknown* child : controller->ChildObjects()) {
        auto* port = qobject_cast<CPort*>(child);
        if (!port)
            continue;
        // The first child of the time class is remembered before the takesPart test, so a port
        // that gets no entry can still supply the time settings.
        if (!timePort && port->inherits(style.timePortClass))
            timePort = port;
        const bool hasParams = !port->getModuleParmeter().isEmpty();
        const bool serial = isSerialPort(port, style.kind != ControllerDataStyle::NXFamily);
        const bool ethernet = isEthernetPort(port);
        bool takesPart = false;
        switch (style.kind) {
        case ControllerDataStyle::NXFamily:
            // A port with parameters that is neither serial nor Ethernet (a
            // PCIe port) has no entry format: it is left out and not counted.
            takesPart = (hasParams && serial) || ethernet;
            break;
        case ControllerDataStyle::BQ656:
            // Here parameters alone are enough, whatever the port's class, and a CEthernet_PLC
            // takes part even without them.
            takesPart = hasParams || port->inherits("CEthernet_PLC");
            break;
        case ControllerDataStyle::BW656:
            // Parameters play no role for this kind: a serial port without any still gets an entry
            // and is counted.
            takesPart = serial || ethernet;
            break;
        }
        if (!takesPart)
            continue;
        tagPortDnLoadInfo entry;
        if (serial) {
            port->FillComPortDnLoadInfo(style.bigEndian, entry);
        } else if (auto* eth = qobject_cast<CEthernet*>(port)) {
            eth->FillEthernetPortDnLoadInfo(style.bigEndian, entry);
        }
        // Any other port (the CANopen port of a BQ-656) is 7 zero bytes.
        entries.append(serial || ethernet ? entry.bytes(style.bigEndian)
                                          : QByteArray(tagPortDnLoadInfo::kHeadSize, '\0'));
        ++count;
    }
    put32(data, count, style.swapCounts);
    data.append(entries);

    tagTimeSyncSettings sync;
    // timePort is still null when no child matched; sync then stays off. The block is one byte
    // when off and 1 + 16 + 4 = 21 bytes when on.
    HWPortTimeSync(timePort, sync);
    data.append(char(sync.byEnable));
    if (sync.byEnable == 1) {
        for (quint32 server : sync.servers)
            put32(data, server, style.swapCounts);
        put32(data, sync.ulInterval, style.swapCounts);
    }
    if (style.kind != ControllerDataStyle::NXFamily) {
        const QByteArray name = style.withTask ? style.taskName.toLatin1() : QByteArray();
        // The length counts the closing zero and is not byte-swapped: "Main" gives 5 and then five
        // bytes. With withTask set and an empty name it is 1 with a lone zero, while without a
        // task it is 0 and nothing follows. Latin-1 yields one byte per QChar, so the length
        // matches the bytes.
        const quint32 length = style.withTask ? quint32(style.taskName.size() + 1) : 0;
        put32(data, length, false);
        if (length) {
            data.append(name);
            data.append('\0');
        }
    }
    return data;
}

void HWCreateModelPorts(CUnknown* owner)
{
    if (!owner)
        return;
    QHWFrameContainer* frame = owner->frameContainer();
    for (const QString& className : owner->getSubObjectList()) {
        bool present = false;
        // Compares the exact class name, so a child of a derived class does not count as the port.
        // Ports already there are skipped, which lets a repeated call add only what is lacking.
        for (CUnknown* child : owner->ChildObjects())
            if (QLatin1String(child->metaObject()->className()) == className)
                present = true;
        if (present)
            continue;
        auto* port = qobject_cast<CUnknown*>(HWCreateObject(className.toLatin1(), owner));
        if (!port)
            continue;
        port->setFrameContainer(frame);
        port->AllocInOutMem();
        // Without a frame or its data container the port is still created, but it is not entered
        // in the id map here.
        if (frame && frame->getDataContainer())
            frame->getDataContainer()->addAModule(port->ObjectID(), port);
    }
}

// --- the NX776C family --------------------------------------------------------------

CNX776C::CNX776C(QObject* parent) : CModule(parent)
{
    setModel(QStringLiteral("NX776C"), {QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEthernet")});
    m_byModuleCategory = Controller;
}

CNX776C::~CNX776C()
{
    // The QPointer is null if the port has already been destroyed, and deleting null does nothing.
    delete m_pHiddenPcie.data();
}

void CNX776C::setModel(const QString& model, const QStringList& ports)
{
    // init comes before the file name, which is built from getModuleName(). The ports argument may
    // refer to m_strSubObjectList itself, as in CNX765, so nothing ahead of the last line may
    // clear that list.
    init(model);
    setModuleFileName();
    m_strSubObjectList = ports;
}

void CNX776C::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

bool CNX776C::AllocInOutMem()
{
    HWCreateModelPorts(this);
    return true;
}

int CNX776C::save(QDataStream& s)
{
    // The controller's own data goes first and the children after it; load must read in the same
    // order.
    CModule::save(s);
    SaveSonsData(s);
    return 0;
}

int CNX776C::load(QDataStream& s)
{
    CModule::load(s);
    // A failed stream stops before the children are read. The result is 0 in this case too, so a
    // caller learns of the failure only from the stream's status.
    if (s.status() != QDataStream::Ok)
        return 0;
    LoadSonsData(s);
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CPCIE"))
            m_pHiddenPcie = qobject_cast<CPort*>(child);
    return 0;
}

void CNX776C::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (getIsEdit())
        HWAddMenuEntry(menu, QStringLiteral("添加"), SIGNAL(addModule()));
}

bool CNX776C::addSubObject(QString& name, CUnknown*& parent)
{
    // A PCIe port the controller has already (NX775's own) serves as loading
    // would make it serve: no second one.
    if (!m_pHiddenPcie)
        for (CUnknown* child : ChildObjects())
            if (child->inherits("CPCIE"))
                m_pHiddenPcie = qobject_cast<CPort*>(child);
    if (!m_pHiddenPcie) {
        auto* port = qobject_cast<CPort*>(HWCreateObject("CPCIE", this));
        if (!port)
            return false;
        // The port made here is marked not visible; one adopted from the children keeps its own
        // setting.
        port->setIsVisable(false);
        if (QHWFrameContainer* frame = frameContainer())
            if (frame->getDataContainer())
                frame->getDataContainer()->addAModule(port->ObjectID(), port);
        m_pHiddenPcie = port;
    }
    // Set on each call, since a port adopted from the children or from loading has not passed
    // through the creation branch above.
    m_pHiddenPcie->setFrameContainer(frameContainer());
    return m_pHiddenPcie->addSubObject(name, parent);
}

int CNX776C::CreateDownLoadData(char cplType, bool isNormalDn)
{
    const bool big = GetProcoByteOrder(20);
    _tagCCModule record;
    StartCCRecord(record, this, big, 'M');
    _tagCCRecordHeader& h = record.header;
    h.usPortCode = 0xFFFF;
    h.usModuleType = 0;
    h.usKind1 = 0xFFFF;
    h.ulAddress = 0xFFFFFFFFu;
    ControllerDataStyle style;
    style.bigEndian = big;
    style.swapCounts = big;
    // The record only points into this buffer, so data must stay alive and unchanged until the
    // record is finished.
    QByteArray data = HWControllerData(this, cplType, isNormalDn, style);
    record.ulDataLength = quint32(data.size());
    record.pData = data.data();
    // The header length must cover the body: the smallest one, 15 bytes, adds 21.
    record.header.ulLength += 2 + 4 + record.ulDataLength;
    const int result = FinishDownLoadRecord(cplType, isNormalDn, big, record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    return result;
}

// The base constructor has already filled m_strSubObjectList, so passing it back keeps CCOM1,
// CCOM2 and CEthernet and changes just the model name.
CNX765::CNX765(QObject* parent) : CNX776C(parent) { setModel(QStringLiteral("NX765"), m_strSubObjectList); }
CNX750::CNX750(QObject* parent) : CNX776C(parent) { setModel(QStringLiteral("NX750"), m_strSubObjectList); }
CNX752::CNX752(QObject* parent) : CNX776C(parent) { setModel(QStringLiteral("NX752"), m_strSubObjectList); }
CNX776CT6::CNX776CT6(QObject* parent) : CNX776C(parent)
{
    setModel(QStringLiteral("NX776CT6"), {QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEthernet")});
}
CNX771C::CNX771C(QObject* parent) : CNX776C(parent)
{
    setModel(QStringLiteral("NX771C"), {QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEthernet")});
}
CNX771CT6::CNX771CT6(QObject* parent) : CNX776C(parent)
{
    setModel(QStringLiteral("NX771CT6"), {QStringLiteral("CCOM1"), QStringLiteral("CCOM2"), QStringLiteral("CEthernet")});
}
CNX775::CNX775(QObject* parent) : CNX776C(parent)
{
    // The CPCIE here is made with the other ports, not by addSubObject. m_pHiddenPcie stays null
    // until loading or the first addSubObject finds it among the children.
    setModel(QStringLiteral("NX775"), {QStringLiteral("CEthernet"), QStringLiteral("CPCIE")});
}
CBY_656::CBY_656(QObject* parent) : CNX776C(parent)
{
    setModel(QStringLiteral("BY-656"), m_strSubObjectList);
    setDisplayName(getModuleName());
}
CKORWM8_NX779::CKORWM8_NX779(QObject* parent) : CNX776C(parent)
{
    setModel(QStringLiteral("KO RWM8-NX779"), m_strSubObjectList);
}
CNX776::CNX776(QObject* parent) : CNX776C(parent)
{
    // The plain CCOM counts as serial for the NX family, so it gets a download entry once it has
    // parameters.
    setModel(QStringLiteral("NX776"), {QStringLiteral("CCOM"), QStringLiteral("CCOM1"), QStringLiteral("CCOM2"),
                                       QStringLiteral("CCOM3"), QStringLiteral("CEthernet")});
}
CNX767::CNX767(QObject* parent) : CNX776C(parent)
{
    setModel(QStringLiteral("NX767"),
             {QStringLiteral("CCOM"), QStringLiteral("CCOM1"), QStringLiteral("CCOM3"), QStringLiteral("CEthernet")});
}
// Derives from CNX776, so the list passed on holds its five ports, not the three of CNX776C.
CNX760::CNX760(QObject* parent) : CNX776(parent) { setModel(QStringLiteral("NX760"), m_strSubObjectList); }
CNX762::CNX762(QObject* parent) : CNX776(parent) { setModel(QStringLiteral("NX762"), m_strSubObjectList); }
