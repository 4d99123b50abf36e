#pragma once
// Check and compile messages, element positions, find hits and cross
// references. Plain value records: they are copied into the display routing
// and passed through Qt's meta-type system as "CError" and "CFind".

#include <projdata/VpCodes.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// Where in a POU, a variable table or the hardware something is. The values
// v1..v4 mean what the module type says (LD: element, network, pin side, pin
// index; ST/IL: line, column; CFC: element, 0, pin kind, pin index; SFC:
// element id).
class CElementPosition {
public:
    void SetModuleType(char type) { m_moduleType = type; }
    char GetModuleType() const { return m_moduleType; }
    void SetModuleName(const QString& name) { m_moduleName = name; }
    QString GetModuleName() const { return m_moduleName; }
    void SetSubName(const QString& name) { m_subName = name; }
    QString GetSubName() const { return m_subName; }
    void SetPOUName(const QString& name) { m_pouName = name; }
    QString GetPOUName() const { return m_pouName; }
    void SetPOUType(quint8 type) { m_pouType = type; }
    quint8 GetPOUType() const { return m_pouType; }
    void SetPOULanguage(quint8 language) { m_pouLanguage = language; }
    quint8 GetPOULanguage() const { return m_pouLanguage; }

    void SetValues(qint16 v1, qint16 v2, qint8 v3, qint32 v4);
    qint16 GetValue1() const { return m_v1; }
    qint16 GetValue2() const { return m_v2; }
    qint8 GetValue3() const { return m_v3; }
    qint32 GetValue4() const { return m_v4; }

    // ST / IL text: line and column.
    void GetSTRowNOAndColumnNO(short& row, short& column) const;
    void SetSTRowNOAndColumnNO(short row, short column);
    // LD: network and element ids.
    void GetLDNetworkIDAndElementID(short& network, short& element) const;
    void SetLDNetworkIDAndElementID(short network, short element);
    short GetCFCElementID() const { return m_v1; }
    short GetSFCElementID() const { return m_v1; }
    // Hardware: low 16 bits node id, high 16 bits page.
    void SetHWElementID(qint32 id) { m_hwId = id; }
    qint32 GetHWElementID() const { return m_hwId; }
    quint16 GetHWNodeID() const { return quint16(quint32(m_hwId) & 0xFFFF); }
    quint16 GetHWPage() const { return quint16(quint32(m_hwId) >> 16); }
    // CFC: element id, pin kind and pin index.
    void SetCFCElementAndPin(short element, qint8 pinKind, qint32 pinIndex);
    // SFC: element id (-1 none, -2 a parallel label).
    void SetSFCElementID(short element) { m_v1 = element; }
    qint8 GetPinKind() const { return m_v3; }
    qint32 GetPinIndex() const { return m_v4; }
    // Pin side (v3) and pin index (v4) of LD and CFC positions.
    void GetBoxPinInfo(qint8& side, qint32& index) const;

    void SetTextOffset(int offset) { m_textOffset = offset; }
    int GetTextOffset() const { return m_textOffset; }
    void SetTextLength(int length) { m_textLength = length; }
    int GetTextLength() const { return m_textLength; }
    void SetPartText(const QString& text) { m_partText = text; }
    QString GetPartText() const { return m_partText; }
    void SetPartCode(int code) { m_partCode = code; }
    int GetPartCode() const { return m_partCode; }
    void SetViewCode(int code) { m_viewCode = code; }
    int GetViewCode() const { return m_viewCode; }
    // The tab of a view with several pages (variable tables) the position is on.
    void SetViewTab(int tab) { m_viewTab = tab; }
    int GetViewTab() const { return m_viewTab; }
    // Module type, names, POU name, type and language of a POU position.
    void SetPOUPosition(char moduleType, const QString& pouName, quint8 pouType, quint8 pouLanguage);
    // True when the position names nothing (module type 0).
    bool IsEmpty() const { return m_moduleType == vp::ModuleType::None; }

    bool operator==(const CElementPosition& other) const;
    bool operator!=(const CElementPosition& other) const { return !(*this == other); }

private:
    char m_moduleType = vp::ModuleType::None;
    QString m_moduleName;
    QString m_subName;
    QString m_pouName;
    quint8 m_pouType = vp::PouType::None;
    quint8 m_pouLanguage = 0;
    qint16 m_v1 = 0;
    qint16 m_v2 = 0;
    qint8 m_v3 = 0;
    qint32 m_v4 = 0;
    qint32 m_hwId = 0;
    int m_textOffset = 0;
    int m_textLength = 0;
    QString m_partText;
    int m_partCode = 0;
    int m_viewCode = 0;
    int m_viewTab = 0;
};

// One check or compile message.
class CError {
public:
    CError() = default;

    void SetErrorIndex(int index) { m_index = index; }
    int GetErrorIndex() const { return m_index; }
    void SetErrorContent(const QString& content) { m_content = content; }
    QString GetErrorContent() const { return m_content; }
    void SetWarning(bool warning) { m_warning = warning; }
    bool IsWarning() const { return m_warning; }
    bool GetWarningMark() const { return m_warning; }

    // The position by module type (vp::ModuleType; values as CElementPosition
    // reads them). A POU position (LD, ST, IL, CFC, SFC) names the POU: its
    // name is module, and the POU name follows it when not set otherwise.
    void SetErrorPosition(char moduleType, const QString& module, const QString& sub, qint16 v1, qint16 v2,
                          qint8 v3, qint32 v4);
    // Line (below 1 read as 1) and column of an ST or IL text.
    void SetSTPosition(const QString& pouName, bool stText, int line, int column = 0);
    CElementPosition& GetElementPosition() { return m_position; }
    const CElementPosition& GetElementPosition() const { return m_position; }

    void SetAuxiliaryInfo(const QString& text) { m_auxiliary = text; }
    QString GetAuxilizryInfoStr() const { return m_auxiliary; }

    // The heading of a message by its index ("标识符错误：", "语法错误：", ...).
    static QString GetErrorTypeStringByIndex(int index);

private:
    int m_index = 0;
    QString m_content;
    bool m_warning = false;
    CElementPosition m_position;
    QString m_auxiliary;
};

// One find hit.
class CFind {
public:
    void SetDescription(const QString& text) { m_description = text; }
    QString GetDescription() const { return m_description; }
    void SetFindContent(const QString& text) { m_content = text; }
    QString GetFindContent() const { return m_content; }
    void SetFindPosition(char moduleType, const QString& module, const QString& sub, qint16 a, qint16 b, qint8 c,
                         qint32 d);
    // Text hits: kind (part code), offset and length of the hit.
    void SetTextFindInfo(int kind, int index, int length);
    CElementPosition& GetElementPosition() { return m_position; }
    const CElementPosition& GetElementPosition() const { return m_position; }
    void SetChannelLabel(const QString& label) { m_channelLabel = label; }
    QString GetChannelLabel() const { return m_channelLabel; }
    void SetAncillaryInfo(const QString& text) { m_ancillary = text; }
    QString GetAncillaryInfo() const { return m_ancillary; }

private:
    QString m_description;
    QString m_content;
    CElementPosition m_position;
    QString m_channelLabel;
    QString m_ancillary;
};

// One use of a name: who reads, writes or calls it, and where.
class CCrossRecord {
public:
    void SetReferType(vp::emReferType type) { m_referType = type; }
    vp::emReferType GetReferType() const { return m_referType; }
    void SetVarName(const QString& name) { m_varName = name; }
    QString GetVarName() const { return m_varName; }
    void SetVarType(const QString& type) { m_varType = type; }
    QString GetVarType() const { return m_varType; }
    void SetEnumConstType(const QString& type) { m_enumType = type; }
    QString GetEnumConstType() const { return m_enumType; }
    void SetSubKind(int kind) { m_subKind = kind; }
    int GetSubKind() const { return m_subKind; }
    void SetPinIndex(int index) { m_pinIndex = index; }
    int GetPinIndex() const { return m_pinIndex; }
    CElementPosition* GetPosition() { return &m_position; }

    CElementPosition m_position;

private:
    vp::emReferType m_referType = vp::ReferRead;
    QString m_varName;
    QString m_varType;
    QString m_enumType;
    int m_subKind = 0;
    int m_pinIndex = 0;
};

// The project's cross references: records by POU and by variable (keys
// upper-cased), and the names whose users must be compiled again.
class CCrossTable {
public:
    CCrossTable() = default;
    ~CCrossTable();
    CCrossTable(const CCrossTable&) = delete;
    CCrossTable& operator=(const CCrossTable&) = delete;

    // Marks every POU that uses this name (a variable, type, POU or direct
    // address) for recompilation and remembers the name.
    void SetPOUFlag(const QString& nameOrAddress);
    const QStringList& FlaggedNames() const { return m_flagged; }
    void ClearFlaggedNames() { m_flagged.clear(); }

    // Takes ownership of the record; it is listed under its POU and variable.
    void AddRecord(const QString& pouName, CCrossRecord* record);
    // The same for many records of one POU, in their order (each variable's
    // list is looked up once per call).
    void AddRecords(const QString& pouName, const QList<CCrossRecord*>& records);
    void RemovePOURecords(const QString& pouName);
    void Clear();

    QMap<QString, QList<CCrossRecord*>*>& ByPOU() { return m_byPou; }
    QMap<QString, QList<CCrossRecord*>*>& ByVariable() { return m_byVar; }

    void swap(CCrossTable& other);

private:
    QMap<QString, QList<CCrossRecord*>*> m_byPou;  // owns the records
    QMap<QString, QList<CCrossRecord*>*> m_byVar;  // index
    QStringList m_flagged;
    QString m_lastPouName;  // the POU name AddRecord was last given, and its key
    QString m_lastPouKey;
};

Q_DECLARE_METATYPE(CError)
Q_DECLARE_METATYPE(CFind)
