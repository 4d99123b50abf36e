#pragma once
// Free functions of the hardware catalog that its readers and the hardware
// configuration share: the catalog root folder, the vocabulary of parameter
// value types with their byte order and ranges, the data-type table of the
// catalog files, the Modbus function-code table, node texts of the device
// library, a quick probe of device description files, the style sheet, and
// the device names of the motion-controller edition.

#include <QMap>
#include <QString>

struct _tagCCParam;
struct tagCFG_PARAM;

namespace hwcat {

// Data-type codes of the catalog files and of download parameter items.
// They are not the IEC type ids of the project model (LINT, ULINT and LWORD
// are one lower there), so they live apart.
enum emDataType : int {
    HW_BOOL = 0,
    HW_INT = 1,
    HW_BYTE = 2,
    HW_WORD = 3,
    HW_DINT = 4,
    HW_DWORD = 5,
    HW_REAL = 6,
    HW_TIME = 7,
    HW_STRING = 8,
    HW_SINT = 14,
    HW_USINT = 15,
    HW_UINT = 16,
    HW_UDINT = 17,
    HW_DATE = 18,
    HW_TOD = 19,
    HW_DT = 20,
    HW_LREAL = 22,
    HW_LINT = 26,
    HW_ULINT = 27,
    HW_LWORD = 28,
    HW_PSTR = 29,
};

}  // namespace hwcat

// What a quick look into a device description file finds: the model name
// and whether the device is a master (1) or a slave (0).
struct tagDP_BASE_GSD {
    QString ModelName;
    quint8 StationType = 0;
};

// The catalog root folder (the installation root), ending with '/'. Every
// catalog path is this folder followed by "Target/HardWare/..." or
// "config/...".
QString GetHWFileDir();

// Byte order of a download record by its protocol or record kind: true
// (big-endian) for 1, 2 and 7.
bool GetProcoByteOrder(unsigned short kind);

// The value of one user parameter at data, by its type text ("Unsigned16",
// "BitArea(2-4)", "Bit(3)", ...); 0 for a null pointer or an unknown type.
int AnalyUserData(const QString& typeText, const void* data);
// Stores one user parameter value at data; nothing for an unknown type.
void ModifyParamValue(const QString& typeText, int value, void* data);
// The bytes ModifyParamValue writes for a type text: 1 for 8-bit types,
// bits and bit areas, 2 for 16-bit and 4 for 32-bit types, 0 for a type it
// does not know. A caller writing into a buffer checks that they fit.
int GetParamValueWidth(const QString& typeText);
// Whether value lies in the allowed values that end rangeText: a range
// "low-high" (hexadecimal with "0x") or a list "a,b,c".
bool IsValidValue(const QString& rangeText, int value);

// The catalog's data-type table: code and byte size by exact name; -1 and 0
// for a name that is not in it.
int HWGetEnumValueOfType(const QString& typeName);
int HWGetSizeOfType(const QString& typeName);

// What a Modbus function code transfers: the data type (BOOL or WORD) and
// 1 input, 2 output, 3 both; false (BOOL, 1) for other codes.
bool GetModbusDataType_IQType(char functionCode, hwcat::emDataType& type, unsigned char& ioKind);

// A library-tree node text "name(comment)": its name, its comment.
QString GetNameFromNodeComment(const QString& text);
QString GetCommentFromNodeComment(const QString& text);

// Probes a Profibus-DP description file: a new record (the caller deletes
// it) when the file names a model and a station type, else null. baseName
// receives the upper-cased file name without extension (at most 32 bytes)
// whenever both keys are present.
tagDP_BASE_GSD* SearchDeviceInfo(const QString& filePath, QString& baseName);

// Reads a style sheet file (UTF-8, up to its first zero byte) and sets it on
// the running application; nothing when the file cannot be read or there is
// no widget application.
void SetQssFile(const QString& path);

// The device names of an edition: eleven names for edition 2 (the motion
// controllers), none for the others.
void GetDeviceNameOfAPP(char edition, QMap<QString, QString>& names);

// The number a configured parameter item holds (1, 2 or 4 bytes in host
// order), read as its data type says: SINT, INT and DINT (and every 4-byte
// type but UDINT and DWORD) signed, the others unsigned, so that a WORD of
// 40000 reads 40000 and an INT of -100 reads -100. False (value 0) without
// value bytes or for another length.
bool GetParamItemNumber(const _tagCCParam& item, qint64& value);

// The display text of a configured parameter value: the value of the item
// (its number by GetParamItemNumber, or the text of a String parameter)
// shown by the section `index` of the parameter (the first one in the short
// form): a number, the text of the matching symbol, or the text. Empty when
// the parameter has no such section. The one reading of a parameter value:
// the property pages show what this gives.
QString GetSymbolicString(const tagCFG_PARAM& param, int index, const _tagCCParam& value);
QString GetSymbolicString(const tagCFG_PARAM& param, const _tagCCParam& value);
