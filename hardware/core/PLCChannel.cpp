/*
 * Turns a catalog channel description into a named, addressed variable and carries it to the
 * station's point database, the download record and the project stream. initFromConfig comes
 * first, since addresses and points are derived from the type name and direction it sets;
 * setBitOffset then gives the address, and CreatePhysicalPoint copies the result into a point.
 * Renaming or moving a channel flags the program units that use the old name or address. save and
 * load must keep the same field order.
 */
#include "core/PLCChannel.h"

#include "core/HWHelpers.h"
#include "core/ModbusOrder.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/ParamRecords.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CCFGInfo.h>

#include <QDataStream>

// Highest number tried for a name. The loop stops on reaching it, so the counter cannot wrap round
// to 0.
quint32 CPLCChannel::s_nameCounterLimit = 0xFFFFFFFFu;

namespace {

bool versionTwo()
{
    return CAppGlobalFunc::GetAppVersion() == 2;
}

void flagUsers(const QString& nameOrAddress)
{
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->GetCrossTable().SetPOUFlag(nameOrAddress);
}

}  // namespace

bool CPLCChannel::initFromConfig(const tagMOD_CHAN_PARAM* desc, quint16 channel, qint8 moduleNo)
{
    if (!desc)
        return false;
    // Channel 1 of module 3 becomes M3_Ch_0 under version 2 and M3_Ch_1 otherwise; channelNo keeps
    // the 1 in both cases.
    makeDefaultVarName(versionTwo() ? quint16(channel - 1) : channel, moduleNo);
    typeCode = desc->Id;
    channelNo = qint16(channel);
    typeName = vp::local8::fromField(desc->Type, sizeof desc->Type).toUpper();
    // A type whose enum value is 0 starts as FALSE, others as 0. CreatePhysicalPoint uses the same
    // test to choose between bit and byte offsets.
    value = HWGetEnumValueOfType(typeName) == 0 ? QStringLiteral("FALSE") : QStringLiteral("0");
    comment = desc->Comment ? vp::local8::decode(desc->Comment, int(desc->CommentLen)) : QString();
    const char dir = char(desc->AdrType);
    // Any other letter leaves the direction as it was; on a new channel that is 0, for which
    // addressOf gives no address.
    if (dir == 'I' || dir == 'i')
        direction = 1;
    else if (dir == 'Q' || dir == 'q')
        direction = 2;
    itemCount = qint16(desc->ParamCount);
    // The reset frees the items of an earlier description, so pointers into the old array end
    // here.
    items.reset(itemCount > 0 ? new _tagCCParam[size_t(itemCount)] : nullptr);
    if (itemCount > 0)
        FillParamItemTypes(items.get(), desc->Params, desc->ParamCount);
    if (versionTwo())
        extValue = desc->WrapSize;
    return true;
}

bool CPLCChannel::makeDefaultVarName(quint16 channel, qint8 moduleNo)
{
    CCheckIdentifierName check;
    QString candidate = QStringLiteral("M%1_Ch_%2").arg(int(moduleNo)).arg(channel);
    quint32 counter = 0;
    bool free = check.CheckForGlobalVar(candidate);
    while (!free && counter < s_nameCounterLimit) {
        ++counter;
        // The counter replaces the channel number instead of being appended: if M3_Ch_5 is taken,
        // the next tries are M3_Ch_1, M3_Ch_2 and so on.
        candidate = QStringLiteral("M%1_Ch_%2").arg(int(moduleNo)).arg(counter);
        free = check.CheckForGlobalVar(candidate);
    }
    if (!free) {
        vp::ui::Prompt p;
        p.icon = vp::ui::Icon::Warning;
        p.title = QStringLiteral("警告");
        p.text = QStringLiteral("自动生成通道变量名失败，请自行修改！");
        p.parent = CAppGlobalFunc::GetMainWin();
        vp::ui::host().message(p);
        candidate = QStringLiteral("???");
    }
    if (!name.isEmpty() && name.compare(candidate, Qt::CaseInsensitive) != 0)
        flagUsers(name);
    name = candidate.toUpper();
    return true;
}

// The offset counts bits. A BOOL input at 13 gives %IX1.5 (13 / 8 = 1, remainder 5). Wider types
// use the byte number without scaling it by their size, so a two-byte output at 32 is %QW4. A size
// other than 1, 2 or 4 gives no address.
QString CPLCChannel::addressOf(int dir, const QString& type, int offset)
{
    if (dir != 1 && dir != 2)
        return QString();
    const QChar area = QLatin1Char(dir == 1 ? 'I' : 'Q');
    const int byteNo = offset / 8;
    if (type == QLatin1String("BOOL"))
        return QStringLiteral("%%1X%2.%3").arg(area).arg(byteNo).arg(offset % 8);
    switch (HWGetSizeOfType(type)) {
    case 1: return QStringLiteral("%%1B%2").arg(area).arg(byteNo);
    case 2: return QStringLiteral("%%1W%2").arg(area).arg(byteNo);
    case 4: return QStringLiteral("%%1D%2").arg(area).arg(byteNo);
    default: return QString();
    }
}

bool CPLCChannel::setBitOffset(int offset)
{
    bitOffset = offset;
    const QString next = addressOf(direction, typeName, offset);
    // The first address flags nothing; a changed one flags both the users of the name and those of
    // the literal address.
    if (!address.isEmpty() && address.compare(next, Qt::CaseInsensitive) != 0) {
        flagUsers(name);
        flagUsers(address);
    }
    address = next;
    return true;
}

bool CPLCChannel::isSpecialChannel() const
{
    return versionTwo() && (typeCode == 1087 || typeCode == 1088);
}

int CPLCChannel::FillDnLoadParamItems(_tagCCParam* out) const
{
    int total = 0;
    for (int i = 0; i < itemCount; ++i) {
        const _tagCCParam& from = items[i];
        // With a null array the call just measures, so a caller can ask for the size first. Values
        // of 2 and 4 bytes give 15 + 17 = 32.
        if (out) {
            out[i].ParamId = from.ParamId;
            // Items are numbered from 1 by position, whatever number the source item carries.
            out[i].ItemNo = quint16(i + 1);
            out[i].Flag = from.Flag;
            out[i].DataType = from.DataType;
            out[i].setValue(from.Value, from.ValueLength);
        }
        total += int(from.ValueLength) + 13;
    }
    return total;
}

bool CPLCChannel::CreatePhysicalPoint(PhysicalPointMap& points, int ownerId)
{
    const QString key = name.toUpper();
    CPhysicalPointDB* point = points.value(key, nullptr);
    // An existing point is left untouched, and it is its own address that enters the address map
    // below.
    if (!point) {
        point = new CPhysicalPointDB;
        point->m_iModuleID = ownerId;
        point->SetName(key);
        point->SetRefID(quint16(direction));
        point->SetType(typeName);
        point->SetSize(HWGetSizeOfType(typeName));
        // Bit offset for a BOOL, byte offset for the rest: 32 bits become 4.
        point->SetOffset(HWGetEnumValueOfType(typeName) == 0 ? bitOffset : bitOffset / 8);
        point->SetInitValue(value);
        point->SetAccess(direction == 1 && !isSpecialChannel());
        point->SetAddress(address);
        point->SetComment(comment);
        point->SetUntaintedFlag(false);
        point->m_iState = CPhysicalPointDB::NewOrChanged;
        const int iec = CDataTypeInfo::GetIECType(typeName);
        point->SetTypeID(qint8(iec == 0 ? 12 : iec));
        point->SetHash(CAppGlobalFunc::ComputeHashValue(name));
        const quint16 cpu = CAppGlobalFunc::GetCPUType();
        if (cpu == 2 || cpu == 4)
            point->SetNeedForce(CCFGInfo::GetSupportForce() != 0);
        // The map holds the bare pointer, and nothing here deletes the point afterwards.
        points.insert(key, point);
    }
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->GetDBContainer().AddVarToAddrMap(point->GetAddress(), point->GetName());
    return true;
}

int CPLCChannel::save(QDataStream& s)
{
    s << name << typeCode << channelNo << typeName << value << comment << address << direction << bitOffset
      << gapBits << itemCount;
    // load makes the same version test, so a stream has to be read under the version that wrote
    // it.
    if (versionTwo())
        s << extValue;
    for (int i = 0; i < itemCount; ++i)
        vp::hw::writeParamItem(s, items[i]);
    return 0;
}

int CPLCChannel::load(QDataStream& s)
{
    s >> name >> typeCode >> channelNo >> typeName >> value >> comment >> address >> direction >> bitOffset;
    // Streams of version 16 and below have no gap field; reading one would shift the fields after
    // it.
    if (CAppGlobalFunc::GetSerilizeVersion() > 16)
        s >> gapBits;
    s >> itemCount;
    if (versionTwo())
        s >> extValue;
    // Bounds the allocation by what the device can still deliver: with 26 bytes left, 26 / 13 + 1
    // = 3 items are accepted and 4 are refused. Failure shows in the stream status, as the return
    // value is 0 either way.
    if (itemCount < 0 || (s.device() && itemCount > s.device()->bytesAvailable() / 13 + 1)) {
        itemCount = 0;
        items.reset();
        s.setStatus(QDataStream::ReadCorruptData);
        return 0;
    }
    items.reset(itemCount > 0 ? new _tagCCParam[size_t(itemCount)] : nullptr);
    for (int i = 0; i < itemCount; ++i)
        if (!vp::hw::readParamItem(s, items[i])) {
            s.setStatus(QDataStream::ReadCorruptData);
            return 0;
        }
    return 0;
}
