#pragma once
// What a text typed into a graphical element denotes, as the recogniser
// found it: the record (text type, messages, undefined names) and the one
// detail object it owns, whose class follows the text type.
//
// Text types: 0 new, 1 nothing recognised / empty, 2 reserved word, 3 program
// name (only while a qualified name is read), 4 variable or a path into one,
// 5 constant (not STRING), 6 enumeration constant, 7 direct address, 8
// undefined identifier, 9 rejected text, 11 STRING constant. The numbering is
// part of the library's interface.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CBaseDB;
class CElementTextInfo;

namespace TextType {
constexpr int New = 0;
constexpr int Nothing = 1;
constexpr int ReservedWord = 2;
constexpr int PrgPOUName = 3;
constexpr int Variable = 4;
constexpr int Const = 5;
constexpr int EnumConst = 6;
constexpr int DirectAddress = 7;
constexpr int Undefined = 8;
constexpr int Invalid = 9;
constexpr int StringConst = 11;
}  // namespace TextType

// A constant (text type 5): its IEC type id and the value in the width of
// that type (BOOL, BIT, ZO, BYTE, USINT, SINT: first byte; INT, WORD, UINT:
// 16 bits; DINT, DWORD, UDINT, TIME, DATE, TOD, DT: 32 bits; REAL: float;
// LREAL: double; LINT, ULINT, LWORD: 64 bits). Zero-filled when made.
class CTextInfoConst {
public:
    union Value {
        quint8 u8;
        qint8 i8;
        quint16 u16;
        qint16 i16;
        quint32 u32;
        qint32 i32;
        float f32;
        double f64;
        qint64 i64;
        quint64 u64;
    };

    CTextInfoConst() { value.u64 = 0; }

    quint8 type = 0;
    Value value;
};

// A direct address (text type 7).
class CTextInfoDirectAddress {
public:
    quint8 area = 0;        // memory area code
    quint8 type = 0;        // BIT, BYTE, WORD, DWORD or LWORD
    qint32 offset = 0;      // byte offset (a bit address: its byte)
    qint32 bit = 0;         // bit number 0..7 of a bit address
    quint8 attribute = 0;   // copied from the address check
};

// An enumeration constant (text type 6).
class CTextInfoEnumConst {
public:
    QString typeName;
    qint32 value = 0;
};

// A program name (text type 3).
class CTextInfoPrgPOUName {
public:
    QString name;
};

// A STRING constant (text type 11).
class CTextInfoInnerData {
public:
    QString GetData() const { return m_data; }
    void SetData(const QString& data) { m_data = data; }
    int GetDataType() const { return m_dataType; }
    void SetDataType(int type) { m_dataType = type; }
    // STRING: bytes of the value in the local 8-bit code page plus 1 (the
    // terminating zero); any other type: the number of characters.
    int GetDataCount() const;
    // "STRING(n)" with n the byte length; empty for other types.
    QString GetDataShowType() const;

private:
    QString m_data;
    int m_dataType = 8;
};

// A reserved word (text type 2): 3 type keyword, 4 operator keyword or
// conversion function, 0 any other keyword.
class CTextInfoReservedWord {
public:
    quint32 wordClass = 0;
};

// One link of a variable access path (text type 4). a.b[i].c is a chain from
// the last link back to the root through `parent`; a link owns its parent and
// its subscript records, so links are never copied.
class CTextInfoVariable {
public:
    CTextInfoVariable();
    virtual ~CTextInfoVariable();
    CTextInfoVariable(const CTextInfoVariable&) = delete;
    CTextInfoVariable& operator=(const CTextInfoVariable&) = delete;

    // The root variable's name ("PRG.VAR" for a program variable reached by
    // its qualified name); empty when the root has no definition.
    QString GetFatherVarName() const;
    // The root variable's declared type text.
    QString GetFatherVarType() const;
    // The root link of the chain.
    const CTextInfoVariable* Root() const;

    quint32 isGlobal = 1;         // 1 global, network or program variable; 0 local
    qint32 accessKind = 0;        // 0 root, 1 array element, 2 member, 3 program variable
    QString nameText;             // not filled by the recogniser
    CBaseDB* db = nullptr;        // what this link denotes (an element prototype for variable subscripts)
    CTextInfoVariable* parent = nullptr;  // owned
    CBaseDB* container = nullptr; // array (kind 1) or structure / instance (kind 2)
    QString elementType;          // kind 1: the array's element type text
    QList<CElementTextInfo*>* subscripts;  // kind 1: one record per subscript; owned
    QString programName;          // kind 3
};

namespace AccessKind {
constexpr int Root = 0;
constexpr int ArrayElement = 1;
constexpr int Member = 2;
constexpr int ProgramVar = 3;
}  // namespace AccessKind

class CElementTextInfo : public QObject {
    Q_OBJECT
public:
    CElementTextInfo();
    ~CElementTextInfo() override;

    int GetTextType() const { return m_textType; }
    // Changes the text type; a detail that does not belong to the new type
    // is released.
    void SetTextType(int type);
    bool IsConstValue() const { return m_textType == TextType::Const; }
    bool IsDirectAddress() const { return m_textType == TextType::DirectAddress; }
    // No error recorded (undefined names do not count).
    bool IsTextAccept() const { return m_errors.isEmpty(); }

    QString GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    void AddErrorString(const QString& error) { m_errors.append(error); }
    void AddUndefineString(const QString& name) { m_undefined.append(name); }
    const QStringList& GetErrorStringList() const { return m_errors; }
    const QStringList& GetUndefineStringList() const { return m_undefined; }
    void ClearErrorString() { m_errors.clear(); }
    void ClearUndefineString() { m_undefined.clear(); }

    // Empties both lists, releases the detail, text type 1; the text stays.
    void InitElementTextInfo();

    // The detail of the current text type, null for another type.
    CTextInfoConst* GetConstInfo() const;
    CTextInfoVariable* GetVariableInfo() const;
    CTextInfoEnumConst* GetEnumConstInfo() const;
    CTextInfoDirectAddress* GetDirectAddressInfo() const;
    CTextInfoInnerData* GetInnerDataInfo() const;
    CTextInfoPrgPOUName* GetPrgPOUNameInfo() const;
    CTextInfoReservedWord* GetReservedWordInfo() const;
    bool HasDetail() const { return m_detail != nullptr; }

    // A new detail of its class (any old one released) with the text type
    // it belongs to.
    CTextInfoConst* NewConstInfo();
    CTextInfoVariable* NewVariableInfo();
    CTextInfoEnumConst* NewEnumConstInfo();
    CTextInfoDirectAddress* NewDirectAddressInfo();
    CTextInfoInnerData* NewInnerDataInfo();
    CTextInfoPrgPOUName* NewPrgPOUNameInfo();
    CTextInfoReservedWord* NewReservedWordInfo();
    // Makes link the record's variable detail (text type 4). The current
    // variable detail must be link's parent (link owns it from now on);
    // any other detail is released.
    void PushVariableLink(CTextInfoVariable* link);
    // Releases the detail; the text type stays.
    void ReleaseDetail();

    // IEC type id of what the text denotes; -1 when it has none.
    int GetIECType() const;
    // Type id and display type text; -1 and empty when there is none.
    void GetDataType(int& typeId, QString& typeText) const;
    // The value of an integer or enumeration constant; false (value
    // untouched) for anything else.
    bool GetIntergerConstValue(qint64& value) const;
    // The value of a numeric constant as a double; false for anything else.
    bool GetFloatRealConstValue(double& value) const;

private:
    enum class Detail { None, Const, Variable, EnumConst, DirectAddress, InnerData, PrgPOUName, ReservedWord };
    static Detail DetailOf(int textType);
    void SetDetail(Detail kind, void* detail, int textType);

    qint32 m_textType = TextType::New;
    QString m_text;
    QStringList m_errors;
    QStringList m_undefined;
    void* m_detail = nullptr;
    Detail m_detailKind = Detail::None;
};

// Function-block type name -> the short name new instances are named after.
class CFrequentlyUsedFBName {
public:
    CFrequentlyUsedFBName();
    CFrequentlyUsedFBName(const CFrequentlyUsedFBName&) = default;
    CFrequentlyUsedFBName& operator=(const CFrequentlyUsedFBName&) = default;

    // Keys in capitals; the lookup is case-sensitive.
    QMap<QString, QString>* GetNamePairMap() { return &m_pairs; }

private:
    QMap<QString, QString> m_pairs;
};
