#pragma once
// A Modbus instruction of a slave device: function code, parameter items
// (as the catalog describes them), its blocks in the master's input and
// output areas and one channel per data point it reads or writes.

#include "core/Channels.h"

#include <hwcatalog/CCParam.h>

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class CModule;
class QDataStream;

namespace vp::hw {
// A download parameter item in the project stream: id, position, flag,
// data type, length, and the value as a length-prefixed byte block when
// the length is not 0. read answers false for a cut or oversized item.
void writeParamItem(QDataStream& s, const _tagCCParam& item);
bool readParamItem(QDataStream& s, _tagCCParam& item);
}  // namespace vp::hw

class CModbusOrder {
public:
    explicit CModbusOrder(CModule* owningDevice = nullptr);
    // Frees the items, gives the blocks back, removes the channels' points
    // from the container and deletes the channels.
    virtual ~CModbusOrder();
    CModbusOrder(const CModbusOrder&) = delete;
    CModbusOrder& operator=(const CModbusOrder&) = delete;

    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);

    // The Modbus reference numbers of the first data point: plain, of the
    // read part and of the write part (read-and-write instructions).
    bool getModbusStartAddresses(int& start, int& readStart, int& writeStart) const;
    // Numbers the channels' six-digit register texts.
    void assignChannelRegisterTexts();
    QString getAccessTypeText() const { return accessText; }
    QString getTriggerVar() const { return triggerVar; }
    QString getName() const { return name; }
    // The command's name in its device's table ("Channel<row>").
    QString getCommandName() const { return name; }
    // The same three operations under the names the slave devices and the
    // instruction editor know them by.
    bool CalcDataSizes(int& start, int& readStart, int& writeStart) const
    {
        return getModbusStartAddresses(start, readStart, writeStart);
    }
    void RebuildChannels() { assignChannelRegisterTexts(); }
    QString getOrderName() const { return getAccessTypeText(); }

    // Replaces the items by count zeroed items.
    void resizeItems(int count);
    _tagCCParam* item(int index) { return index >= 0 && index < itemCount ? &items[index] : nullptr; }
    const _tagCCParam* itemById(quint32 id) const;
    // Appends a channel (owned), entered by its number too.
    void addChannel(CModbusChannel* channel);

    quint8 functionCode = 0;
    qint32 itemCount = 0;
    CModule* owner = nullptr;
    quint8 accessKind = 1;  // 1 read, 2 write, 3 both
    qint32 inputOffset = -1;
    qint32 outputOffset = -1;
    qint16 inputBytes = 0;
    qint16 outputBytes = 0;
    qint32 readType = 0;
    qint32 writeType = 0;
    QString accessText;
    QString triggerVar;
    qint32 setting1 = 0;
    bool setting2 = false;
    qint32 setting3 = 0;
    qint32 setting4 = 0;
    std::unique_ptr<_tagCCParam[]> items;
    qint32 setting5 = -1;
    QMap<int, QString> errorTexts;
    QMap<int, QString> triggerTexts;
    QString name;
    qint16 channelCount = 0;
    qint16 firstChannelNo = 0;
    QList<CModbusChannel*> channels;
    QMap<quint16, CModbusChannel*> channelsByNo;
};

// The record the instruction editor's parameter dialog fills (zeroed).
struct tagModbusOrderEdit {
    qint32 values[4] = {};
    char text1[33] = {};
    char text2[33] = {};
    quint32 number = 0;
    char text3[33] = {};
};
