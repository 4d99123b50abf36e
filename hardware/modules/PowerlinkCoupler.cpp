/*
 * Turns a coupler's device record into modules with channels, gives them places in the input and
 * output areas, and carries the result through compile, download and the project stream.
 * AllocInOutMem drops the previous state, attaches to the record, builds the modules, lays both
 * directions out from offset 0 and then shifts them to the areas the hardware container hands out.
 * Loading attaches as well, but takes offsets and modules from the stream. Modules and channels
 * point into the record held by the adapter, so they are rebuilt or bound again after each attach
 * made here.
 */
#include "modules/PowerlinkCoupler.h"

#include "core/CCModule.h"
#include "core/Channels.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"
#include "fieldbus/powerlink_adapter/CPowerLinkApapter.h"
#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"
#include "modules/BusHeads.h"
#include "modules/PWModule.h"
#include "ports/PowerlinkMaster.h"

#include <base/Local8.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>

#include <QDataStream>

namespace {

const char* const kAreaFailure = "call AllocInOutMem() assigned InOut memroy failue.";

bool isBoolType(int typeId)
{
    // Channels of these two type codes are packed as bits by layoutDirection; other types start on
    // a byte of their own.
    return typeId == 0 || typeId == 12;
}

}  // namespace

CNX780C::CNX780C(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("NX780C"));
    m_uiConfigDataLen = 0;
    setModuleFileName();
    m_byModuleCategory = PowerlinkCoupler;
}

CNX780C::~CNX780C()
{
    // The points are found through the modules' channels, so they go before the modules. The
    // modules, which point into the adapter's record, go before the coupler is taken off the
    // adapter.
    removeChannelPoints();
    m_paramValues.clear();
    ClearParamTables(m_paramTables);
    m_paramFlags.clear();
    qDeleteAll(m_modules);
    m_modules.clear();
    releaseAreas();
    if (CPowerLinkApapter* a = adapter())
        a->removeCN(this);
    // The guarded pointer is null if the port has already been destroyed, and deleting null does
    // nothing.
    delete m_pHiddenPort.data();
}

void CNX780C::setModuleFileName()
{
    setModuleFileNameText(getModuleName() + QStringLiteral(".XDD"));
}

QString CNX780C::descriptionBaseName() const
{
    // Cuts at the first dot: "NX780C.XDD" gives "NX780C", and "A.B.XDD" gives "A".
    const int dot = m_strModuleFileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? m_strModuleFileName : m_strModuleFileName.left(dot);
}

CPOWERLINK_Master* CNX780C::powerlinkMaster() const
{
    auto* protocol = qobject_cast<CProcotol*>(parent());
    // The protocol type is tested before the cast, so a coupler under another bus gets null here
    // and therefore no adapter.
    if (!protocol || protocol->getProtocolType() != 5)
        return nullptr;
    return qobject_cast<CPOWERLINK_Master*>(protocol);
}

CPowerLinkApapter* CNX780C::adapter() const
{
    CPOWERLINK_Master* master = powerlinkMaster();
    return master ? master->adapter() : nullptr;
}

QList<QPWChannel*> CNX780C::channels() const
{
    QList<QPWChannel*> all;
    for (const QPWModule* module : m_modules)
        all += module->channels;
    return all;
}

bool CNX780C::attach()
{
    // Cleared first, so that a failed attach leaves no pointer to an earlier record; compile and
    // checkSourceInfo rely on null meaning no record.
    m_pNodeRecord = nullptr;
    CPowerLinkApapter* a = adapter();
    if (!a)
        return false;
    m_pNodeRecord = a->addNodeByName(descriptionBaseName().toUpper(), getModuleAddress().trimmed().toInt());
    return m_pNodeRecord != nullptr;
}

bool CNX780C::addSubObject(QString& name, CUnknown*& parent)
{
    return HWAddToHiddenPort(this, m_pHiddenPort, "CCOM", name, parent);
}

bool CNX780C::acceptAddressChange(const QString& address)
{
    CPowerLinkApapter* a = adapter();
    if (!a)
        return false;
    return a->importCNDescription(address.trimmed().toInt(), descriptionBaseName(), this);
}

// --- placing ---------------------------------------------------------------------

void CNX780C::removeChannelPoints()
{
    QHWContainer* hw = GetCurHWContainer();
    CStation* station = CAppGlobalFunc::GetStation();
    // Works from the channels' present names and addresses, so it has to run before they are
    // renamed, moved or deleted.
    for (const QPWChannel* channel : channels()) {
        if (station) {
            station->GetCrossTable().SetPOUFlag(channel->name.toUpper());
            station->GetCrossTable().SetPOUFlag(channel->address);
        }
        // Only the coupler's own point goes: a point of that name another
        // node made stays.
        if (!hw)
            continue;
        const QString key = channel->name.toUpper();
        CPhysicalPointDB* point = hw->GetPhyVars()->value(key, nullptr);
        if (point && point->m_iModuleID == qint32(ObjectID())) {
            // Taken out of the map before it is deleted, so the map never holds a dangling
            // pointer.
            hw->GetPhyVars()->remove(key);
            delete point;
        }
    }
}

void CNX780C::releaseAreas()
{
    QHWContainer* hw = GetCurHWContainer();
    // The entries refer to the members themselves, so setting an offset below changes the coupler.
    const struct {
        qint32& offset;
        qint32& size;
        quint8 area;
    } areas[] = {{m_iInputBitOffset, m_iInputBitSize, 1}, {m_iOutputBitOffset, m_iOutputBitSize, 2}};
    for (const auto& a : areas) {
        // An offset of -1 means no area is held, which also makes a second call harmless: no block
        // is given back twice.
        if (hw && a.offset >= 0 && a.size > 0) {
            tagOffsetMemoryInfo block;
            // The members count bits and the container counts bytes: offset 64 with size 20 gives
            // back 3 bytes from byte 8.
            block.ulSize = quint32(a.size + 7) / 8;
            block.ulOffset = quint32(a.offset) / 8;
            hw->RecycleOffset(0, block, a.area);
        }
        a.offset = -1;
    }
}

void CNX780C::releaseState()
{
    // The order matters: points are looked up through the modules, and releaseAreas needs the
    // sizes that are cleared last.
    removeChannelPoints();
    qDeleteAll(m_modules);
    m_modules.clear();
    releaseAreas();
    m_iInputBitSize = 0;
    m_iOutputBitSize = 0;
}

// Offsets are counted from the start of the direction's area; AllocInOutMem adds the area's base
// later. Channels of the other direction, or without a definition, are passed over. For example,
// three one-bit channels and then a 16-bit one take bits 0, 1 and 2, then bytes 2 and 3, since
// byte 1 is not aligned. The module takes 4 bytes.
quint32 CNX780C::layoutDirection(int direction)
{
    quint32 cursor = 0;  // bits from the area's start; whole bytes between modules
    for (QPWModule* module : qAsConst(m_modules)) {
        const quint32 start = cursor / 8;
        (direction == 1 ? module->inputByteOffset : module->outputByteOffset) = qint32(start);
        quint32 nextFree = 0;
        quint32 used = 0;
        for (QPWChannel* channel : qAsConst(module->channels)) {
            const DeviceChannelRecord* record = channel->objectRecord;
            if (!record || record->direction != direction)
                continue;
            if (isBoolType(channel->typeId)) {
                quint32 bit = 0;
                // A fixed bit of -1 asks for the next free bit; another value is the bit's place
                // counted from the current byte.
                if (record->fixedBit == -1) {
                    bit = nextFree;
                    nextFree += quint32(channel->bitSize);
                } else {
                    bit = quint32(record->fixedBit);
                }
                channel->bitOffset = qint32(cursor + bit);
                used += quint32(channel->bitSize);
                // Eight bits used close the byte, so a ninth one-bit channel starts at bit 8 of
                // the module.
                if (used >= 8) {
                    cursor += 8;
                    nextFree = used = 0;
                }
                continue;
            }
            // A partly filled bit byte is closed before a wider channel, which would otherwise
            // overlap the bits.
            if (used > 0) {
                cursor += 8;
                nextFree = used = 0;
            }
            qint32 bits = GetIECTypeBitSize(quint32(channel->typeId));
            quint32 align = quint32(bits / 8);
            if (bits == 0) {
                // A type the layout has no width for takes the bytes of its
                // own size, on any byte.
                bits = (channel->bitSize + 7) / 8 * 8;
                align = 1;
            }
            quint32 byte = cursor / 8;
            // Rounds up to a multiple of the type's width, counted from the area's start and not
            // the module's: for 4 bytes, byte 5 becomes 8.
            if (align > 1)
                byte = (byte + align - 1) / align * align;
            channel->bitOffset = qint32(byte * 8);
            cursor = byte * 8 + quint32(bits);
        }
        // Closes the last bit byte, so that the next module starts on a whole byte.
        if (used > 0)
            cursor += 8;
        // The module keeps at least the bytes its own size states.
        const quint32 laid = cursor / 8 - start;
        const qint32 ownBits = direction == 1 ? module->inputBits : module->outputBits;
        const quint32 own = quint32(qMax(0, ownBits) + 7) / 8;
        // If the channels take 1 byte and the module states 12 bits, that is 2 bytes, and the next
        // module starts 2 bytes on.
        cursor = (start + qMax(laid, own)) * 8;
    }
    return cursor / 8;
}

bool CNX780C::AllocInOutMem()
{
    // Makes the call repeatable: old points, modules and areas are given back before new ones are
    // taken.
    releaseState();
    if (!attach())
        return false;
    const DeviceDescRecord& record = *m_pNodeRecord;
    if (record.modules.missing())
        return false;
    int nextNumber = 1;
    for (quint32 i = 0; i < record.modules.count; ++i) {
        const DeviceModuleRecord& entry = record.modules.at(i);
        // Modules without data are left out. load filters the record by the same test, and the two
        // must agree for modules to be matched by place.
        if (!entry.inputPresent && !entry.outputPresent)
            continue;
        auto* module = new QPWModule;
        module->owner = this;
        module->moduleDesc = &entry;
        module->name = entry.name;
        module->description = entry.description;
        module->couplerAddress = getModuleAddress();
        module->couplerId = qint32(ObjectID());
        // A zeroSize of 1 starts the module at 0 bits whatever the entry states; createChannels
        // may still change the sizes.
        module->inputBits = entry.zeroSize == 1 ? 0 : entry.inputBits;
        module->outputBits = entry.zeroSize == 1 ? 0 : entry.outputBits;
        module->firstChannelNumber = nextNumber;
        // Appended before it is built, so that the coupler owns the module even if the build fails
        // and the next releaseState deletes it.
        m_modules.append(module);
        if (!module->buildFromNode())
            return false;
        // If the first module has channels 1 to 3, the next starts at 4. A module without channels
        // passes its own first number on.
        nextNumber = qMax(nextNumber, module->nextChannelNumber());
    }
    if (!FillParamValueMap(record.params, m_paramValues) || !FillParamEditableMap(record.params, m_paramFlags))
        return false;

    // Every module's channels after the module before, per direction.
    const quint32 inputBytes = layoutDirection(1);
    const quint32 outputBytes = layoutDirection(2);
    m_iInputBitSize = qint32(inputBytes * 8);
    m_iOutputBitSize = qint32(outputBytes * 8);
    QHWContainer* hw = GetCurHWContainer();
    if (hw) {
        const auto place = [hw](quint32 bytes, quint8 area) {
            tagOffsetMemoryInfo request;
            request.ulSize = bytes;
            const int at = hw->AllocOffset(0, 0, &request, area);
            // The failure leaves as a QString, so a caller has to catch that type. If the output
            // area fails, the input offset is already stored and releaseAreas can give it back.
            if (at < 0)
                throw QString::fromLatin1(kAreaFailure);
            return at * 8;
        };
        m_iInputBitOffset = place(inputBytes, 1);
        m_iOutputBitOffset = place(outputBytes, 2);
    }
    // Without a container the offsets stay at -1 and the layout is kept relative to 0.
    const qint32 inputBase = m_iInputBitOffset >= 0 ? m_iInputBitOffset / 8 : 0;
    const qint32 outputBase = m_iOutputBitOffset >= 0 ? m_iOutputBitOffset / 8 : 0;
    for (QPWModule* module : qAsConst(m_modules)) {
        module->inputByteOffset += inputBase;
        module->outputByteOffset += outputBase;
        for (QPWChannel* channel : qAsConst(module->channels)) {
            if (!channel->objectRecord)
                continue;
            // The base is in bytes and the channel's offset in bits: base 10 moves bit 16 to bit
            // 96. The address is formed after this shift, and the points are created after the
            // addresses.
            channel->bitOffset += (channel->objectRecord->direction == 2 ? outputBase : inputBase) * 8;
            channel->address = channel->getDirectAddress();
        }
    }
    if (hw)
        for (QPWChannel* channel : channels())
            channel->CreatePhysicalPoint(*hw->GetPhyVars());
    return true;
}

// --- compile and record ------------------------------------------------------------------

int CNX780C::compile(char cplType)
{
    if (!m_pNodeRecord) {
        OutputHWCompileError(3673, 0, QStringLiteral("设备%1缺少配置信息！").arg(DisplayName()), this, -1, -1);
        return -1;
    }
    CPowerLinkApapter* a = adapter();
    if (!a || !a->checkCNIOLimits(this))
        return -1;
    // The base's result is reduced to 0 or -1, as for the checks above.
    return CModule::compile(cplType) == 0 ? 0 : -1;
}

bool CNX780C::checkIQAddressOffset()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return true;
    // An area of size 0 needs no place and passes. Otherwise the start byte is compared: with 1024
    // input bytes, bit offset 8192 is byte 1024 and is refused.
    const bool inputOut = m_iInputBitSize != 0 && (m_iInputBitOffset < 0 || uint(m_iInputBitOffset) / 8 >= hw->GetISize());
    const bool outputOut =
        m_iOutputBitSize != 0 && (m_iOutputBitOffset < 0 || uint(m_iOutputBitOffset) / 8 >= hw->GetQSize());
    if (!inputOut && !outputOut)
        return true;
    OutputHWCompileError(3679, 0, objectName() + QStringLiteral(" 无法分配偏移，空间不足"), this, -1, -1);
    return false;
}

int CNX780C::CreateDownLoadData(char cplType, bool isNormalDn)
{
    // The incremental case stores only the parameter texts and the address for comparison; it
    // builds no record and leaves the byte totals alone.
    if (!isNormalDn) {
        QByteArray bytes;
        for (const QString& value : qAsConst(m_paramValues))
            bytes += vp::local8::encode(value);
        bytes += vp::local8::encode(getModuleAddress());
        storeCompareRecord(bytes);
        return 0;
    }
    const bool big = GetProcoByteOrder(5);
    _tagCCModule record;
    StartCCRecord(record, this, big, 'M');
    _tagCCRecordHeader& h = record.header;
    h.usPortCode = 0;
    h.usModuleType = GetCCModuleType(this);
    h.usKind1 = 0;
    h.byKind2 = 0;
    const quint32 address = getModuleAddress().trimmed().toUInt();
    h.ulAddress = address;
    h.byKind3 = 0;
    h.ulKind4 = quint32(m_iInputBitOffset);
    h.ulInputBits = quint32(m_iInputBitSize);
    h.ulKind5 = quint32(m_iOutputBitOffset);
    h.ulOutputBits = quint32(m_iOutputBitSize);
    record.header.ulLength += 2;
    QByteArray data(25, '\0');
    // One byte holds the low 8 bits of the address, while the header carries the full number.
    data[8] = char(quint8(address));
    record.ulDataLength = quint32(data.size());
    // The record borrows this buffer, so data has to live until the record has been written.
    record.pData = data.data();
    record.header.ulLength += 4 + record.ulDataLength;
    const int result = FinishDownLoadRecord(cplType, true, big, record, &m_baDownload, 0xFFFF);
    ReleaseCCModule(record);
    if (result != 0)
        return -1;
    // Added only once the record is written, so a failure leaves the totals as they were.
    m_uiInputByteSize += uint(m_iInputBitSize) / 8;
    m_uiOutputByteSize += uint(m_iOutputBitSize) / 8;
    return 0;
}

// --- project stream ----------------------------------------------------------------------

int CNX780C::save(QDataStream& s)
{
    CModule::save(s);
    s << m_iInputBitOffset << m_iInputBitSize << m_iOutputBitOffset << m_iOutputBitSize;
    // Without a record the key is empty; the fields stay the same.
    (m_pNodeRecord ? m_pNodeRecord->key : ParamKeyPath()).save(s);
    SaveParamValues(s, m_paramValues);
    SaveParamTables(s, m_paramTables);
    SaveParamFlags(s, m_paramFlags);
    s << qint32(m_modules.size());
    for (QPWModule* module : qAsConst(m_modules))
        module->save(s);
    // The length goes out in 16 bits, so data longer than 65535 bytes is saved as empty.
    const QByteArray bytes = m_baDownload.size() <= 0xFFFF ? m_baDownload : QByteArray();
    // The same 16 bits are read back as unsigned: 40000 is stored as -25536 and load turns it into
    // 40000 again. writeBytes then puts its own length before the data.
    s << qint16(quint16(bytes.size()));
    s.writeBytes(bytes.constData(), uint(bytes.size()));
    SaveSonsData(s);
    return 0;
}

int CNX780C::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // Follows the base's load because it uses the module's address and file name. A failure does
    // not stop the load: the modules are then read without descriptions.
    attach();
    s >> m_iInputBitOffset >> m_iInputBitSize >> m_iOutputBitOffset >> m_iOutputBitSize;
    // Read to move the stream on; the record comes from attach and not from this key.
    ParamKeyPath dropped;
    dropped.load(s);
    if (s.status() != QDataStream::Ok || !LoadParamValues(s, m_paramValues) || !LoadParamTables(s, m_paramTables) ||
        !LoadParamFlags(s, m_paramFlags))
        return 0;
    // The i-th module read is the i-th module of the record that carries data.
    QList<const DeviceModuleRecord*> withData;
    if (m_pNodeRecord)
        for (quint32 i = 0; i < m_pNodeRecord->modules.size(); ++i) {
            const DeviceModuleRecord& entry = m_pNodeRecord->modules.at(i);
            if (entry.inputPresent || entry.outputPresent)
                withData.append(&entry);
        }
    qDeleteAll(m_modules);
    m_modules.clear();
    qint32 count = 0;
    // A module is at least its key's count, numbers and text lengths.
    if (!vp::readCount(s, count, 60))
        return 0;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        auto* module = new QPWModule;
        module->owner = this;
        // Set before the module's load, which matches its channels against the description.
        // Modules beyond the record's list get null but are still read, so the stream stays in
        // step.
        module->moduleDesc = i < withData.size() ? withData.at(i) : nullptr;
        module->load(s);
        m_modules.append(module);
    }
    if (s.status() != QDataStream::Ok)
        return 0;
    qint16 length = 0;
    s >> length;
    m_baDownload.clear();
    if (s.status() != QDataStream::Ok || !HWReadByteBlock(s, quint16(length), m_baDownload))
        return 0;
    LoadSonsData(s);
    // The hidden port comes back as one of the children just loaded, so the pointer is found again
    // by class.
    for (CUnknown* child : ChildObjects())
        if (child->inherits("CCOM"))
            m_pHiddenPort = qobject_cast<CPort*>(child);
    return 0;
}

// --- the relabelled models ---------------------------------------------------------------

CBY_876::CBY_876(QObject* parent) : CNX780C(parent)
{
    // The base constructor has already set its own name and file name, so both are set again; the
    // file name follows from the name and has to come second.
    init(QStringLiteral("BY-876"));
    setModuleFileName();
}

CKORWM8LINK_SLAVE::CKORWM8LINK_SLAVE(QObject* parent) : CNX780C(parent)
{
    // Here too the name comes before the file name. The text has no dot, so descriptionBaseName
    // returns it whole, blanks included.
    init(QStringLiteral("KO RWM8 LINK-SLAVE"));
    setModuleFileName();
}
