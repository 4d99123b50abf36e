#pragma once
// The channel of a PC-based I/O or expansion module: its variable (named
// after the module's number), IEC type name, direction, place in the
// module's area and its own download parameter items. Application version 2
// numbers channels from 0 in the names, keeps the description's extra value
// and knows the special channel codes 1087 and 1088.

#include "core/Channels.h"

#include <hwcatalog/CCParam.h>

#include <QString>

#include <memory>

struct tagMOD_CHAN_PARAM;

class CPLCChannel {
public:
    CPLCChannel() = default;
    virtual ~CPLCChannel() = default;
    CPLCChannel(const CPLCChannel&) = delete;
    CPLCChannel& operator=(const CPLCChannel&) = delete;

    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);

    // Fills the record from the module's channel description; false for none.
    bool initFromConfig(const tagMOD_CHAN_PARAM* desc, quint16 channel, qint8 moduleNo);
    // "M<module>_Ch_<channel>", upper-cased; "M<module>_Ch_<n>" with n = 1, 2,
    // ... while a global variable has the name; "???" (and a warning) when
    // no name is free.
    bool makeDefaultVarName(quint16 channel, qint8 moduleNo);
    // The place in the module's area and the address it gives.
    bool setBitOffset(int offset);
    // The same under the name the module classes know it by.
    bool UpdateAddressAndVar(int offset) { return setBitOffset(offset); }
    bool isSpecialChannel() const;
    // Copies of the items into the caller's array (itemCount entries); the
    // bytes they take in a download record.
    int FillDnLoadParamItems(_tagCCParam* out) const;
    // Makes the channel's point when the map has none of its name, and
    // enters its address in the station's address map. True.
    bool CreatePhysicalPoint(PhysicalPointMap& points, int ownerId);
    // The address a direction, type name and bit offset give ("" for none).
    static QString addressOf(int direction, const QString& typeName, int bitOffset);

    QString name;
    qint32 typeCode = 0;
    qint16 channelNo = 0;
    QString typeName;
    QString value;
    QString comment;
    QString address;
    qint32 direction = 0;
    qint32 bitOffset = 0;
    qint16 itemCount = 0;
    qint32 extValue = 0;
    qint32 gapBits = 0;
    std::unique_ptr<_tagCCParam[]> items;

private:
    // The counter that runs out in makeDefaultVarName (a test lowers it).
    friend struct PLCChannelTestAccess;
    static quint32 s_nameCounterLimit;
};
