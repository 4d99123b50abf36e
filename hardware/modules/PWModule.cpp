/*
 * Builds a module's channels and parameter values from its description, and writes and reads them
 * in the project stream. The coupler sets owner, moduleDesc, couplerId, couplerAddress and
 * firstChannelNumber first, since channel names and numbers come from them; buildFromNode then
 * fills the values and makes the channels. Loading needs moduleDesc beforehand too, because the
 * channels read are matched to its definitions. Channels keep pointers into that description, so
 * it has to stay in place while they are used.
 */
#include "modules/PWModule.h"

#include "core/Channels.h"
#include "core/CUnknown.h"
#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"

#include <projdata/ProjectStream.h>

#include <QDataStream>

QPWModule::QPWModule() = default;

QPWModule::~QPWModule()
{
    clearChannels();
    clearValueTables();
    paramValues.clear();
    editableFlags.clear();
}

void QPWModule::clearChannels()
{
    qDeleteAll(channels);
    channels.clear();
}

void QPWModule::clearValueTables()
{
    ClearParamTables(valueTables);
}

int QPWModule::nextChannelNumber() const
{
    if (!moduleDesc)
        return -1;
    if (channels.isEmpty())
        return firstChannelNumber;
    // Numbering goes on from the largest number in use, so gaps stay open: channels 1, 2 and 5
    // give 6.
    int highest = 0;
    for (const QPWChannel* channel : channels) {
        if (!channel)
            return -1;
        highest = qMax(highest, int(channel->channelNo));
    }
    return highest + 1;
}

QPWChannel* QPWModule::createChannel(const DeviceChannelRecord& definition)
{
    if (!moduleDesc)
        return nullptr;
    const int n = nextChannelNumber();
    auto* channel = new QPWChannel(owner, &definition);
    channel->channelNo = qint16(n);
    // Coupler id 7, address " 3 " and number 4 give CH_7_3_4; an address that is not a number
    // counts as 0.
    channel->name = QStringLiteral("CH_%1_%2_%3").arg(couplerId).arg(couplerAddress.trimmed().toInt()).arg(n);
    channel->comment = definition.name;
    channel->text.clear();
    channel->bitSize = definition.bitSize;
    channel->direction = definition.direction;
    channel->typeId = definition.typeCode;
    channel->setDefaultValue(definition.typeCode);
    channels.append(channel);
    // The bits are added, unrounded, to the size the module already has. A direction other than 1
    // or 2 counts for neither side.
    if (moduleDesc->variableSize == 1) {
        if (definition.direction == 1)
            inputBits += definition.bitSize;
        else if (definition.direction == 2)
            outputBits += definition.bitSize;
    }
    return channel;
}

bool QPWModule::createChannels()
{
    if (!moduleDesc)
        return false;
    const PwlArray<DeviceChannelRecord>& defs = moduleDesc->channels;
    // A description without definitions is valid: the module gets no channels and keeps the sizes
    // it was given.
    if (defs.count == 0)
        return true;
    if (defs.missing())
        return false;
    qint32 inputSum = 0, outputSum = 0;
    for (quint32 i = 0; i < defs.count; ++i) {
        const DeviceChannelRecord& def = defs.at(i);
        if (!def.selected)
            continue;
        if (def.direction == 1)
            inputSum += def.bitSize;
        else if (def.direction == 2)
            outputSum += def.bitSize;
        if (!createChannel(def))
            return false;
    }
    // Rounds up to whole bytes: 13 bits give 20 / 8 * 8 = 16, while 16 stay 16.
    inputSum = (inputSum + 7) / 8 * 8;
    outputSum = (outputSum + 7) / 8 * 8;
    if (moduleDesc->variableSize == 0) {
        inputBits = inputSum;
        outputBits = outputSum;
    }
    return true;
}

bool QPWModule::buildParamValueMap()
{
    if (!moduleDesc)
        return false;
    FillParamValueMap(moduleDesc->params, paramValues);
    return true;
}

bool QPWModule::buildFromNode()
{
    const bool values = buildParamValueMap();
    return createChannels() && values;
}

int QPWModule::save(QDataStream& s)
{
    // Without a description the same fields go out under an empty key, so
    // that the coupler's stream stays readable.
    (moduleDesc ? moduleDesc->key : ParamKeyPath()).save(s);
    s << number << name << couplerAddress << description << inputByteOffset << outputByteOffset << inputBits
      << outputBits << text << qint64(couplerId);
    SaveParamValues(s, paramValues);
    SaveParamTables(s, valueTables);
    SaveParamFlags(s, editableFlags);
    s << qint32(channels.size());
    for (QPWChannel* channel : qAsConst(channels))
        channel->save(s);
    // By now the fields are in the stream, so -1 reports the absent description and not an
    // unwritten module.
    return moduleDesc ? 0 : -1;
}

const DeviceChannelRecord* QPWModule::definitionFor(const QPWChannel* channel, int place) const
{
    if (!moduleDesc || moduleDesc->channels.missing())
        return nullptr;
    const PwlArray<DeviceChannelRecord>& defs = moduleDesc->channels;
    // The stored key goes first, so a channel finds its definition even if the order has changed.
    // A key without a match falls through to the place.
    if (!channel->storedKey.isEmpty())
        for (quint32 i = 0; i < defs.count; ++i)
            if (defs.at(i).key == channel->storedKey)
                return &defs.at(i);
    // The place counts selected definitions only: if the first and third of three are selected,
    // place 1 is the third.
    int selected = 0;
    for (quint32 i = 0; i < defs.count; ++i) {
        if (!defs.at(i).selected)
            continue;
        if (selected++ == place)
            return &defs.at(i);
    }
    return nullptr;
}

int QPWModule::load(QDataStream& s)
{
    ParamKeyPath dropped;
    dropped.load(s);
    qint64 id = 0;
    s >> number >> name >> couplerAddress >> description >> inputByteOffset >> outputByteOffset >> inputBits >>
        outputBits >> text >> id;
    if (s.status() != QDataStream::Ok)
        return 0;
    // The id was widened to 64 bits by save; the low 32 bits give it back, negative values
    // included.
    couplerId = qint32(id & 0xFFFFFFFF);
    if (!LoadParamValues(s, paramValues))
        return 0;
    // The map owns its tables, so the old ones are freed before it is filled again.
    clearValueTables();
    if (!LoadParamTables(s, valueTables) || !LoadParamFlags(s, editableFlags))
        return 0;
    clearChannels();
    qint32 count = 0;
    // A channel is at least its QChannel part's lengths and numbers.
    if (!vp::readCount(s, count, 30))
        return 0;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        auto* channel = new QPWChannel(owner);
        channel->load(s);
        // The match uses the channel's stored key, so it comes after the channel's own load. It
        // may be null, and layoutDirection then skips the channel.
        channel->objectRecord = definitionFor(channel, i);
        channels.append(channel);
    }
    return 0;
}
