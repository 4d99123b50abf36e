#pragma once
// One I/O module of a POWERLINK coupler (CNX780C): built from the module's
// description in the coupler's record, it holds the module's parameter
// values, value tables and editable flags, its input and output sizes and
// offsets, and its channels (QPWChannel), one per selected process-data
// object, named "CH_<coupler id>_<coupler address>_<n>". The coupler owns
// the modules; a module owns its channels and tables.

#include "fieldbus/powerlink_adapter/ParamKeyPath.h"

#include <QList>
#include <QObject>
#include <QString>

class CUnknown;
class QDataStream;
class QPWChannel;
struct DeviceChannelRecord;
struct DeviceModuleRecord;

class QPWModule : public QObject {
    Q_OBJECT
public:
    QPWModule();
    ~QPWModule() override;

    // 1 + the largest channel number (firstChannelNumber for no channel);
    // -1 without a description or when a listed channel is missing.
    int nextChannelNumber() const;
    // A new channel of the definition, appended; null without a description.
    QPWChannel* createChannel(const DeviceChannelRecord& definition);
    // One channel per selected definition; the input and output sums
    // rounded up to whole bytes become the sizes unless the description
    // has variable sizes. False without a description or when the
    // description states definitions it does not hold.
    bool createChannels();
    // The value of every parameter and sub-parameter of the description.
    bool buildParamValueMap();
    // buildParamValueMap, then createChannels.
    bool buildFromNode();
    void clearValueTables();
    // The description's key, the fields, the maps and the channels; -1
    // without a description (nothing written).
    int save(QDataStream& s);
    // Reads the same (the key is dropped: the coupler binds the
    // description); each channel is bound to the description's definition
    // of its key, else to the selected definition of its place. 0; a stream
    // that does not read whole is left not Ok.
    int load(QDataStream& s);

    const DeviceModuleRecord* moduleDesc = nullptr;  // the coupler's record, not owned
    CUnknown* owner = nullptr;                       // the coupler
    qint32 number = 0;
    QString name;
    QString couplerAddress;
    QString description;
    // Byte offsets of the module's input and output data in the process
    // image, once the coupler placed its areas.
    qint32 inputByteOffset = 0;
    qint32 outputByteOffset = 0;
    qint32 inputBits = 0;
    qint32 outputBits = 0;
    QString text;
    qint32 couplerId = 0;
    ParamValueMap paramValues;
    ParamTableMap valueTables;  // owned
    ParamFlagMap editableFlags;
    QList<QPWChannel*> channels;  // owned, in creation order
    // The number the module's first channel gets (not saved): the coupler
    // numbers the channels of its modules on from one module to the next,
    // so that no two of its channels share a name.
    int firstChannelNumber = 1;

private:
    void clearChannels();
    // The definition a loaded channel stands for.
    const DeviceChannelRecord* definitionFor(const QPWChannel* channel, int place) const;
};
