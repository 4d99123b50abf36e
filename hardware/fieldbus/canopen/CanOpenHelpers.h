#pragma once
// The small conversions the CANopen master, its slaves and their pages
// share: the number rule of the CANopen texts (hexadecimal when the text
// says "0x", decimal otherwise), the baud-rate code of the download
// records, the bit sizes and IEC type classes of the CANopen data types,
// and the INI sections of a description file.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Base 16 when the text contains "0x" in any letter case (an "0x" prefix
// is allowed), else base 10; `def` when the text is no signed 32-bit number.
int StrToIntAutoHex(const QString& text, int def);

// The code of a CAN baud rate in kbit/s in the master's and the slaves'
// records: 10 -> 1, 20 -> 2, 50 -> 3, 100 -> 4, 125 -> 5, 250 -> 6,
// 500 -> 7, 800 -> 8, 1000 -> 9; any other text (also one that is no
// number) -> 7.
quint8 GetCANBaudRateCode(const QString& kbits);

// The size in bits of a CANopen data type number (CiA 301 numbering): "1"
// for 1; "8" for 2 and 5; "16" for 3 and 6; "32" for 4, 7 and 8; empty for
// every other number.
QString GetDataTypeBitSizeText(quint16 dataType);
// The same for a data type text read by the number rule (default 0); an
// empty text gives an empty text.
QString GetDataTypeTextBitSize(const QString& dataType);
// The IEC type name of a data type text read as hexadecimal ("0x" allowed):
// 1 "BOOL", 2 "SINT", 3 "INT", 4 "DINT", 5 "LINT", 6 "USINT", 7 "UINT",
// 8 "UDINT", 9 "ULINT", 10 "REAL", 11 "LREAL", 12 "TIME", 13 "DATE",
// 14 "TOD", 15 "DT", 16 "STRING", 17 "BYTE", 18 "WORD", 19 "DWORD",
// 20 "LWORD", 21 "WSTRING"; empty for any other number or text. The
// controller reads these type classes from the slave records, so the table
// stays as it is although it is not the CiA naming.
QString GetIecTypeNameOfDataType(const QString& dataType);

// The "not used" bit of a PDO COB-ID text: a ten-character text "0x" and
// eight hexadecimal digits whose first digit is 8 to f (bit 31 set) loses
// that bit and answers false; a first digit 8 goes with it ("0x80000205" ->
// "0x0000205"), a higher one keeps its lower bits ("0xC0000185" ->
// "0x40000185", bit 30 "no RTR" stays), lower case. Any other text stays
// and answers true.
bool TakeCobIdValidBit(QString& cobId);

class CanOpenHelper : public QObject {
    Q_OBJECT
public:
    // The IEC type classes; the keys are looked up by name.
    enum TypeClass {
        BOOL = 0,
        INT = 1,
        BYTE = 2,
        WORD = 3,
        DINT = 4,
        DWORD = 5,
        REAL = 6,
        TIME = 7,
        STRING = 8,
        ARRAY = 9,
        ENUM = 10,
        USERDEF = 11,
        BITORBYTE = 12,
        POINTER = 13,
        SINT = 14,
        USINT = 15,
        UINT = 16,
        UDINT = 17,
        DATE = 18,
        TOD = 19,
        DT = 20,
        VOID = 21,
        LREAL = 22,
        REF = 23,
        SUBRANGE = 24,
        LBITORBYTE = 25,
        LINT = 26,
        ULINT = 27,
        LWORD = 28,
        NONE = 29,
        BIT = 30,
        MAXTYPES = 31
    };
    Q_ENUM(TypeClass)

    // The type class whose key is the IEC type name of the data type text
    // (GetIecTypeNameOfDataType); -1 when there is none ("WSTRING" is no
    // key, nor is an empty name).
    static int typeClassFromString(const QString& dataType);
};

// One section of an INI description file: its name and its keys, both
// upper-cased, each key with its value text.
struct IniSection {
    QString name;
    QMap<QString, QString> values;
};

// The sections of an INI file (each byte one Latin-1 character), in
// ascending order of their names ignoring letter case; keys before the
// first section are not read; of a key written twice the first line counts.
// Values lose the double quotes around them; a
// value that is a list (commas outside quotes) has its items trimmed and
// joined with ",". An empty list for a file that does not exist, cannot be
// read or is above 16 MiB.
QList<IniSection> ReadIniSections(const QString& path);
