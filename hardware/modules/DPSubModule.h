#pragma once
// One slot module of a Profibus-DP slave (QDPModule): a GSD "Module" entry
// placed in the slave's configuration. The slave keeps its sub-modules in
// slot order and derives from them its configuration identifier bytes, its
// module parameter bytes, the layout of its input and output data and its
// channels. The record carries copies of the GSD module's identifier and
// parameter bytes, the kind and data lengths of the decoded configuration,
// its place in the slave's data and the numbers of its channels.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDataStream;
struct tagDP_MODULE_CFG;
struct tagModuleCfgItem;

class QDPModule : public QObject {
    Q_OBJECT
public:
    explicit QDPModule(QObject* parent = nullptr);
    ~QDPModule() override;
    QDPModule(const QDPModule&) = delete;
    QDPModule& operator=(const QDPModule&) = delete;

    // The project stream (see the .cpp for the field order); 0. A record
    // that does not read whole leaves the stream's status not Ok.
    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);

    // Copies `length` configuration bytes (no buffer for none or a null
    // source). The count is set apart (setConfigLength).
    void setConfigData(const quint8* bytes, quint16 length);
    // Copies `length` parameter bytes into a zeroed buffer one byte longer
    // (no buffer for none or a null source). The count is set apart.
    void setUserParamData(const quint8* bytes, quint16 length);
    // Kind, lengths, channel count, the input and output data types and the
    // configuration entries of module `index` of the GSD file's decoded
    // modules; false (nothing changed) without a list or for an index not
    // below its module count.
    bool initFromModuleEntry(int index, const tagDP_MODULE_CFG* list);
    // The channel type of a catalog data type: 0 and 12 BOOL (12), 4 and 5
    // DWORD (5), 1 INT, 2 BYTE, 3 WORD, 6 REAL; other codes unchanged.
    static int NormalizeDPChannelType(int code);

    QString name() const { return m_strName; }
    void setName(const QString& name) { m_strName = name; }
    quint16 configLength() const { return m_usCfgLen; }
    void setConfigLength(quint16 length) { m_usCfgLen = length; }
    const quint8* configData() const { return m_pCfgData; }
    qint32 userParamLength() const { return m_iPrmLen; }
    void setUserParamLength(qint32 length) { m_iPrmLen = length; }
    quint8* userParamData() const { return m_pPrmData; }

    // Data layout, in bytes: relative to the slave while it is laid out,
    // absolute in the process image afterwards.
    quint32 m_uiInputOffset = 0;
    quint32 m_uiOutputOffset = 0;
    quint16 m_usInputLength = 0;
    quint16 m_usOutputLength = 0;
    // 1 input, 2 output, 3 input and output; any other value: no data.
    qint8 m_cKind = 0;
    // The catalog data types of the channels (2 byte, 3 word, 12 BOOL, 255
    // none; 37 in a new record).
    qint32 m_iInputDataType = 37;
    qint32 m_iOutputDataType = 37;
    qint32 m_iReserved = 0;
    // The position of the GSD module in the GSD file's module list.
    qint32 m_iModuleIndex = 0;
    bool m_bFlagA = false;
    bool m_bFlagB = false;
    // 1 for a sub-module added on the I/O selection page (not saved).
    quint8 m_byAdded = 0;
    quint16 m_usChannelCount = 0;
    quint16 m_usStartChannel = 0;
    // The identifier, unique within the slave (saved from serialize
    // version 52 on).
    qint32 m_iId = 0;
    // The catalog's decoded configuration entries (not owned; may be null).
    const QList<tagModuleCfgItem*>* m_pCfgItems = nullptr;
    QStringList m_texts;  // not saved

private:
    QString m_strName;
    quint16 m_usCfgLen = 0;
    quint8* m_pCfgData = nullptr;
    qint32 m_iPrmLen = 0;
    quint8* m_pPrmData = nullptr;
};
