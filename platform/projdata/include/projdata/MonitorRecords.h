#pragma once
// Records of online monitoring that the editors hand to the project model:
// array-element and member monitors (kept by the station under their key
// "POU.TEXT", upper case) and the cells a program reaches through direct
// addresses.

#include <QList>
#include <QString>

class CArrayDB;
class CBaseDB;
class CPOU;

// What an array monitor record stands for.
enum emArrayMonitorType : int {
    ArrayMonitorElement = 0,   // an array element, with one index record per subscript
    ArrayMonitorVariable = 1,  // a plain variable or a direct address
    ArrayMonitorConstIndex = 2,  // a constant subscript
    ArrayMonitorMember = 3,    // a member of a structure
};

// One monitored element text, or one subscript of one. Owns its father
// record and its index records; the variables it names belong to the model.
class CArrayMonitorInfo {
public:
    CArrayMonitorInfo() = default;
    ~CArrayMonitorInfo();
    CArrayMonitorInfo(const CArrayMonitorInfo&) = delete;
    CArrayMonitorInfo& operator=(const CArrayMonitorInfo&) = delete;

    void SetArrayMonitorInfoType(emArrayMonitorType type) { m_type = type; }
    emArrayMonitorType GetArrayMonitorInfoType() const { return m_type; }
    // Takes ownership (the previous father record is deleted).
    void SetFatherInfo(CArrayMonitorInfo* father);
    CArrayMonitorInfo* GetFatherInfo() const { return m_father; }
    void SetFatherArray(CArrayDB* array) { m_fatherArray = array; }
    CArrayDB* GetFatherArray() const { return m_fatherArray; }
    void SetOrdinaryVar(CBaseDB* var) { m_var = var; }
    CBaseDB* GetOrdinaryVar() const { return m_var; }
    void SetVarPOU(CPOU* pou) { m_pou = pou; }
    CPOU* GetVarPOU() const { return m_pou; }
    void SetMonitorString(const QString& text) { m_text = text; }
    QString GetMonitorContent() const { return m_text; }
    QString GetMonitorString() const { return m_text; }
    void SetConstIndexValue(int value) { m_constIndex = value; }
    int GetConstIndexValue() const { return m_constIndex; }
    void SetRelativeOffset(unsigned offset) { m_relativeOffset = offset; }
    unsigned GetRelativeOffset() const { return m_relativeOffset; }
    void SetTypeSize(unsigned size) { m_typeSize = size; }
    unsigned GetTypeSize() const { return m_typeSize; }
    // The index records (type 0), one per subscript, in order; the records
    // appended to it are owned by this record.
    QList<CArrayMonitorInfo*>* GetArrayMonitorInfoList() { return &m_indexes; }
    // The value the online layer read last (empty when none).
    void SetOnlineValue(const QString& value) { m_value = value; }
    QString GetOnlineValue() const { return m_value; }
    int GetOnlineRefNum() const { return m_refs; }
    void SetOnlineRefNum(int count) { m_refs = count; }

private:
    emArrayMonitorType m_type = ArrayMonitorVariable;
    CArrayMonitorInfo* m_father = nullptr;
    CArrayDB* m_fatherArray = nullptr;
    CBaseDB* m_var = nullptr;
    CPOU* m_pou = nullptr;
    QString m_text;
    int m_constIndex = 0;
    unsigned m_relativeOffset = 0;
    unsigned m_typeSize = 0;
    QList<CArrayMonitorInfo*> m_indexes;
    QString m_value;
    int m_refs = 0;
};

// One storage cell reached through a direct address (handed to the station,
// which owns it from then on).
struct tagImmediateVar {
    QString name;       // the name the cell is listed under
    quint8 area = 0;    // vp::Area
    quint16 size = 0;   // bytes; 0 for a single bit
    int offset = 0;     // byte offset in the area; for a bit byte * 8 + bit
};
