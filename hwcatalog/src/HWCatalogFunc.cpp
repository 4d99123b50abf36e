/*
 * Converts between raw parameter bytes and numbers or display texts, and answers small lookups for
 * the hardware catalog. A type text such as "Unsigned16" or "BitArea(4-6)" is upper-cased and
 * sorted into a width, which decides how AnalyUserData reads, ModifyParamValue writes and
 * GetParamValueWidth sizes a value in device data. Values kept in a _tagCCParam take another path:
 * GetParamItemNumber copies them without byte conversion, and GetSymbolicString turns the number
 * into text by the class of the parameter section. SearchDeviceInfo scans a GSD file by itself for
 * the few entries a base record needs. Apart from a type table built on first use, the functions
 * keep nothing between calls.
 */
#include <hwcatalog/HWCatalogFunc.h>

#include <hwcatalog/CCParam.h>
#include <hwcatalog/ParamRecords.h>

#include "CatalogText.h"

#include <base/FileNoCase.h>
#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextCodec>
#include <QTextStream>

#include <cstring>

namespace {

// The catalog's data types by name, with their byte sizes.
struct TypeRow {
    const char* name;
    int code;
    // 0 stands for BOOL, STRING and PSTR, which have no fixed size in whole bytes here.
    // HWGetSizeOfType also gives 0 for an unknown name, so HWGetEnumValueOfType is the way to tell
    // the two apart.
    int size;
};
const TypeRow kTypeRows[] = {
    {"BOOL", hwcat::HW_BOOL, 0},    {"INT", hwcat::HW_INT, 2},      {"BYTE", hwcat::HW_BYTE, 1},
    {"WORD", hwcat::HW_WORD, 2},    {"DINT", hwcat::HW_DINT, 4},    {"DWORD", hwcat::HW_DWORD, 4},
    {"REAL", hwcat::HW_REAL, 4},    {"TIME", hwcat::HW_TIME, 4},    {"STRING", hwcat::HW_STRING, 0},
    {"SINT", hwcat::HW_SINT, 1},    {"USINT", hwcat::HW_USINT, 1},  {"UINT", hwcat::HW_UINT, 2},
    {"UDINT", hwcat::HW_UDINT, 4},  {"DATE", hwcat::HW_DATE, 4},    {"TOD", hwcat::HW_TOD, 4},
    {"DT", hwcat::HW_DT, 4},        {"LREAL", hwcat::HW_LREAL, 8},  {"LINT", hwcat::HW_LINT, 8},
    {"ULINT", hwcat::HW_ULINT, 8},  {"LWORD", hwcat::HW_LWORD, 8},  {"PSTR", hwcat::HW_PSTR, 0},
};

// Names must match exactly, case included: "INT" is found, "int" is not. The hash is built at the
// first call and points into kTypeRows, which lives as long as the program, so the returned row
// stays valid.
const TypeRow* typeRow(const QString& name)
{
    static const QHash<QString, const TypeRow*> table = [] {
        QHash<QString, const TypeRow*> t;
        for (const TypeRow& row : kTypeRows)
            t.insert(QLatin1String(row.name), &row);
        return t;
    }();
    return table.value(name, nullptr);
}

// Widths of the parameter value types, as the type texts name them.
enum class Width { None, Bits8, Unsigned16, Signed16, Bits32, BitArea, Bit };

// Signed and unsigned share one width because the same 32 bits are moved either way.
bool isBits32(const QString& upper)
{
    return upper.contains(QLatin1String("UNSIGNED32")) || upper.contains(QLatin1String("0-4294967295")) ||
           upper.contains(QLatin1String("SIGNED32")) || upper.contains(QLatin1String("-2147483648-2147483647"));
}

// "BITAREA" contains "BIT", so it has to be tested first or every area would be taken for a single
// bit.
Width bitWidth(const QString& upper)
{
    if (upper.contains(QLatin1String("BITAREA")))
        return Width::BitArea;
    if (upper.contains(QLatin1String("BIT")))
        return Width::Bit;
    return Width::None;
}

// Expects upper-case text. The order matters: "UNSIGNED16" contains "SIGNED16", so testing the
// signed form first would catch the unsigned one as well.
Width readWidth(const QString& upper)
{
    if (upper.contains(QLatin1String("UNSIGNED8")) || upper.contains(QLatin1String("SIGNED8")))
        return Width::Bits8;
    if (upper.contains(QLatin1String("UNSIGNED16")))
        return Width::Unsigned16;
    if (upper.contains(QLatin1String("SIGNED16")))
        return Width::Signed16;
    return isBits32(upper) ? Width::Bits32 : bitWidth(upper);
}

// Writing knows more spellings of the widths: the ranges a GSD text ends with.
Width writeWidth(const QString& upper)
{
    // The range 0-255 is accepted at the end of the text alone, because a wider range such as
    // "0-2559" also contains it.
    if (upper.contains(QLatin1String("UNSIGNED8")) || upper.endsWith(QLatin1String("0-255")) ||
        upper.contains(QLatin1String("SIGNED8")) || upper.contains(QLatin1String("-128-127")))
        return Width::Bits8;
    // Signed texts may share the unsigned width here, since writing stores the same 16 bits for
    // both.
    if (upper.contains(QLatin1String("UNSIGNED16")) || upper.contains(QLatin1String("0-65535")) ||
        upper.contains(QLatin1String("SIGNED16")) || upper.contains(QLatin1String("-32768-32767")))
        return Width::Unsigned16;
    return isBits32(upper) ? Width::Bits32 : bitWidth(upper);
}

// The number between `open` (first occurrence) and the next `close`,
// trimmed. ok is false when either is missing or there is no number.
int numberBetween(const QString& text, QChar open, QChar close, bool* ok, int from = 0)
{
    *ok = false;
    // For "BIT(3)" with '(' and ')' this finds the 3. The closing character is searched for behind
    // the opening one, so an earlier stray one does no harm.
    const int start = text.indexOf(open, from);
    if (start < 0)
        return 0;
    const int end = text.indexOf(close, start + 1);
    if (end < 0)
        return 0;
    return hwcat::ScanDecimal(text.mid(start + 1, end - start - 1).trimmed(), ok);
}

bool isBitNumber(int n)
{
    return n >= 0 && n <= 7;
}

// The two bounds of "BitArea(first-last)"; false when either is no bit
// number 0..7 (a shift by anything else is undefined).
bool bitAreaBounds(const QString& upper, bool singleAllowed, int* first, int* last)
{
    // "BITAREA(4-6)" gives 4 and 6. A lone number such as "BITAREA(5)" gives 5 for both bounds if
    // singleAllowed is set and fails otherwise. The order of the bounds is not checked here, so a
    // caller that needs first <= last must test it. The outputs may stay unwritten on failure, so
    // callers set them beforehand.
    bool ok1 = false;
    bool ok2 = false;
    const int dash = upper.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        *first = numberBetween(upper, QLatin1Char('('), QLatin1Char('-'), &ok1);
        // The upper bound runs from the text's first '-' to the next ')'.
        const int close = upper.indexOf(QLatin1Char(')'), dash + 1);
        if (close >= 0)
            *last = hwcat::ScanDecimal(upper.mid(dash + 1, close - dash - 1).trimmed(), &ok2);
    } else if (singleAllowed) {
        *first = numberBetween(upper, QLatin1Char('('), QLatin1Char(')'), &ok1);
        *last = *first;
        ok2 = ok1;
    }
    return ok1 && ok2 && isBitNumber(*first) && isBitNumber(*last);
}

}  // namespace

QString GetHWFileDir()
{
    return CAppGlobalFunc::GetHWFileDir();
}

bool GetProcoByteOrder(unsigned short kind)
{
    return kind == 1 || kind == 2 || kind == 7;
}

// The data must hold as many bytes as the width of the type: 1 for bytes and bits, 2 or 4 for the
// wider ones. Null data, an unknown type and a malformed bit text all give 0, which cannot be told
// from a stored 0.
int AnalyUserData(const QString& typeText, const void* data)
{
    if (!data)
        return 0;
    const QString upper = typeText.toUpper();
    const auto* bytes = static_cast<const quint8*>(data);
    switch (readWidth(upper)) {
    case Width::Bits8:
        return bytes[0];
    case Width::Unsigned16: {
        quint16 raw;
        // Copied rather than read through a cast pointer, because a parameter may start at an odd
        // offset in its data block.
        std::memcpy(&raw, data, sizeof raw);
        return CoreFunc::TransEndian16(raw);
    }
    case Width::Signed16: {
        qint16 raw;
        std::memcpy(&raw, data, sizeof raw);
        return CoreFunc::TransEndian16Signed(raw);
    }
    case Width::Bits32: {
        quint32 raw;
        std::memcpy(&raw, data, sizeof raw);
        // The result is an int, so unsigned values above 2147483647 come out negative: 4294967295
        // is returned as -1.
        return int(CoreFunc::TransEndian32(raw));
    }
    case Width::BitArea: {
        int first = 0;
        int last = 0;
        if (!bitAreaBounds(upper, true, &first, &last) || last < first)
            return 0;
        // For bits 4 to 6 and the byte 0xD0, the shift gives 13 and the mask is 0xFF >> 5 = 7, so
        // the result is 5; bit 7 is masked away.
        return (bytes[0] >> first) & (0xFF >> (7 - (last - first)));
    }
    case Width::Bit: {
        bool ok = false;
        const int n = numberBetween(upper, QLatin1Char('('), QLatin1Char(')'), &ok);
        if (!ok || !isBitNumber(n))
            return 0;
        return (bytes[0] >> n) & 1;
    }
    case Width::None:
        break;
    }
    return 0;
}

// Counterpart of AnalyUserData with the same demand on the size of the data. Null data, an unknown
// type or bit numbers outside 0 to 7 leave the bytes as they are, and the caller gets no sign of
// it.
void ModifyParamValue(const QString& typeText, int value, void* data)
{
    if (!data)
        return;
    const QString upper = typeText.toUpper();
    auto* bytes = static_cast<quint8*>(data);
    switch (writeWidth(upper)) {
    case Width::Bits8:
        bytes[0] = quint8(value);
        return;
    case Width::Unsigned16:
    case Width::Signed16: {
        // The value is cut to its low 16 bits without a range check, so 70000 is stored as 4464.
        // IsValidValue can test the value before it gets here.
        const quint16 raw = CoreFunc::TransEndian16(quint16(value));
        std::memcpy(data, &raw, sizeof raw);
        return;
    }
    case Width::Bits32: {
        const quint32 raw = CoreFunc::TransEndian32(quint32(value));
        std::memcpy(data, &raw, sizeof raw);
        return;
    }
    case Width::BitArea: {
        int first = 0;
        int last = 0;
        if (!bitAreaBounds(upper, false, &first, &last))
            return;
        const int width = qAbs(last - first) + 1;
        // Bits outside the area are kept. Writing 5 to bits 4 to 6 of 0x8F gives width 3 and mask
        // 7; clearing 0x70 leaves 0x8F, and adding 0x50 makes 0xDF. A value too large for the area
        // loses its upper bits. The mask is computed in 32 bits, so a full width of 8 still yields
        // 0xFF.
        const quint32 mask = ((1u << width) - 1) & 0xFF;
        bytes[0] = quint8((bytes[0] & ~(mask << first)) | ((quint32(value) & mask) << first));
        return;
    }
    case Width::Bit: {
        bool ok = false;
        const int n = numberBetween(upper, QLatin1Char('('), QLatin1Char(')'), &ok);
        if (!ok || !isBitNumber(n))
            return;
        // The value must be 0 or 1 for bit n alone to change. With n = 3, a 1 becomes 0x08 and is
        // OR-ed in, while a 0 clears bit 3 and leaves the other seven.
        const quint32 shifted = quint32(value) << n;
        if (shifted != 0)
            bytes[0] = quint8(bytes[0] | (shifted & 0xFF));
        else
            bytes[0] = quint8(bytes[0] & ~(1u << n));
        return;
    }
    case Width::None:
        break;
    }
}

// Gives the bytes that ModifyParamValue touches, since both use writeWidth; pure range texts such
// as "0-65535" therefore count too. A bit or bit area takes the one byte it lies in, and 0 means
// the type is unknown.
int GetParamValueWidth(const QString& typeText)
{
    switch (writeWidth(typeText.toUpper())) {
    case Width::Bits8:
    case Width::BitArea:
    case Width::Bit:
        return 1;
    case Width::Unsigned16:
    case Width::Signed16:
        return 2;
    case Width::Bits32:
        return 4;
    case Width::None:
        break;
    }
    return 0;
}

// Tests the value against what follows the last blank, so "Unsigned8 1-10" is checked as 1 to 10,
// both bounds included. The range itself must not contain blanks. A text with neither '-' nor ','
// accepts no value, not even the number it names.
bool IsValidValue(const QString& rangeText, int value)
{
    const int blank = rangeText.lastIndexOf(QLatin1Char(' '));
    const QString range = blank < 0 ? rangeText : rangeText.mid(blank);
    const auto toNumber = [](const QString& part) {
        const QString t = part.trimmed();
        const bool hex = t.contains(QLatin1String("0X"), Qt::CaseInsensitive);
        return t.toInt(nullptr, hex ? 16 : 10);
    };
    // Splitting at the last '-' lets the lower bound carry a sign: "-128-127" gives -128 and 127.
    const int dash = range.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        // One "0x" makes both bounds hexadecimal, so "0-0x10" runs from 0 to 16.
        const bool hex = range.contains(QLatin1String("0X"), Qt::CaseInsensitive);
        const int low = range.left(dash).trimmed().toInt(nullptr, hex ? 16 : 10);
        const int high = range.mid(dash + 1).trimmed().toInt(nullptr, hex ? 16 : 10);
        return low <= value && value <= high;
    }
    if (range.contains(QLatin1Char(','))) {
        for (const QString& part : range.split(QLatin1Char(',')))
            if (toNumber(part) == value)
                return true;
    }
    return false;
}

// -1 means the name is not in the table.
int HWGetEnumValueOfType(const QString& typeName)
{
    const TypeRow* row = typeRow(typeName);
    return row ? row->code : -1;
}

int HWGetSizeOfType(const QString& typeName)
{
    const TypeRow* row = typeRow(typeName);
    return row ? row->size : 0;
}

// Follows the Modbus function codes: 1 and 2 read bits, 3 and 4 read registers, 5 and 15 write
// bits, 6 and 16 write registers, and 23 does both on registers. ioKind is 1 for reading, 2 for
// writing and 3 for both. An unsupported code returns false but still leaves BOOL and 1 in the
// outputs, so the result must be checked.
bool GetModbusDataType_IQType(char functionCode, hwcat::emDataType& type, unsigned char& ioKind)
{
    type = hwcat::HW_BOOL;
    ioKind = 1;
    switch (functionCode) {
    case 1:
    case 2:
        return true;
    case 3:
    case 4:
        type = hwcat::HW_WORD;
        return true;
    case 5:
    case 15:
        ioKind = 2;
        return true;
    case 6:
    case 16:
        type = hwcat::HW_WORD;
        ioKind = 2;
        return true;
    case 23:
        type = hwcat::HW_WORD;
        ioKind = 3;
        return true;
    default:
        return false;
    }
}

// "Axis(left)" gives "Axis". Text without '(' or starting with it is returned whole, so the name
// does not come out empty for such input.
QString GetNameFromNodeComment(const QString& text)
{
    const int open = text.indexOf(QLatin1Char('('));
    return open > 0 ? text.left(open) : text;
}

// Takes the text from the first '(' to the last ')', which keeps inner pairs: "Axis(left(2))"
// gives "left(2)". If no '(' follows a name, the whole text is returned, the same as for the name.
QString GetCommentFromNodeComment(const QString& text)
{
    const int open = text.indexOf(QLatin1Char('('));
    if (open <= 0)
        return text;
    QString comment = text.mid(open + 1);
    const int close = comment.lastIndexOf(QLatin1Char(')'));
    if (close > 0)
        comment = comment.left(close);
    return comment;
}

// Returns a new record that the caller must delete, or null. baseName is already set once both
// keys have been seen, even if null follows because the model is empty or the station type has no
// value; on earlier failures it keeps its old content.
tagDP_BASE_GSD* SearchDeviceInfo(const QString& filePath, QString& baseName)
{
    if (filePath.isEmpty())
        return nullptr;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // Skips lines that are blank once comments are removed. The first ';' ends the line here,
    // whether it is quoted or not.
    const auto nextLine = [&in](QString* line) {
        while (!in.atEnd()) {
            QString text = in.readLine();
            const int semicolon = text.indexOf(QLatin1Char(';'));
            if (semicolon >= 0)
                text.truncate(semicolon);
            text = text.trimmed();
            if (!text.isEmpty()) {
                *line = text;
                return true;
            }
        }
        return false;
    };
    QString line;
    if (!nextLine(&line))
        return nullptr;
    // The first line with content must carry the GSD marker. Other text around it is accepted in
    // this exact spelling; in another spelling it must be the whole line.
    if (!line.contains(QLatin1String("#Profibus_DP")) &&
        line.compare(QLatin1String("#Profibus_DP"), Qt::CaseInsensitive) != 0)
        return nullptr;

    bool stationSeen = false;
    bool modelSeen = false;
    bool stationRead = false;
    quint8 stationType = 0;
    QString model;
    while (nextLine(&line)) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        if (key.compare(QLatin1String("Station_Type"), Qt::CaseInsensitive) == 0) {
            stationSeen = true;
            const QString value = line.mid(eq + 1).trimmed();
            if (!value.isEmpty()) {
                // Keeps an empty Station_Type apart from the value 0: the first leads to no
                // record, the second is a valid type.
                stationRead = true;
                stationType = value.toInt() != 0 ? 1 : 0;
            }
        } else if (key.compare(QLatin1String("Model_Name"), Qt::CaseInsensitive) == 0) {
            modelSeen = true;
            const int open = line.indexOf(QLatin1Char('"'));
            const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
            model = close < 0 ? QString() : line.mid(open + 1, close - open - 1).trimmed();
        } else if (stationSeen && modelSeen) {
            // Both keys are known, so the rest of a possibly long file is not read. A repeat of
            // either key directly after them is still taken, and the later value wins.
            break;
        }
    }
    if (!stationSeen || !modelSeen)
        return nullptr;

    QString name = vp::baseName(filePath);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot, so "abc01.gsd" becomes "ABC01" and "a.b.gsd" becomes "A.B".
    if (dot >= 0)
        name.truncate(dot);
    name = name.trimmed().toUpper();
    if (name.size() > 32)
        name = vp::local8::truncateBytes(name, 32);
    baseName = name;
    if (!stationRead || model.isEmpty())
        return nullptr;
    auto* record = new tagDP_BASE_GSD;
    record->ModelName = model;
    record->StationType = stationType;
    return record;
}

// Replaces the style sheet of the whole application. A file that cannot be opened leaves the
// current one in place, while an empty file clears it. Without a QApplication instance, as in a
// console program, nothing happens.
void SetQssFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // Text after a zero byte is not part of the style sheet.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(bytes));
}

// The map is emptied first, so for an edition other than 2 the caller gets an empty one. Key and
// value are the same upper-case name, and QMap sorts by key, so the order of the list below is
// lost.
void GetDeviceNameOfAPP(char edition, QMap<QString, QString>& names)
{
    names.clear();
    if (edition != 2)
        return;
    for (const char* name : {"TZ6553", "TZ6559", "TZ6557R", "D0Q", "RTEX MASTER", "ETHERCAT MASTER", "ETHERCAT SLAVE",
                             "TZ6557E", "TZ6557E9", "TZ6559L", "NR0950"}) {
        const QString upper = QString::fromLatin1(name).toUpper();
        names.insert(upper, upper);
    }
}

// Turns the stored bytes into a number by length first and data type second. The bytes are taken
// in the machine's own order. Lengths other than 1, 2 and 4, and a missing value, give false with
// value set to 0.
bool GetParamItemNumber(const _tagCCParam& item, qint64& value)
{
    value = 0;
    if (!item.Value)
        return false;
    switch (item.ValueLength) {
    case 1:
        // The type decides about the sign: the byte 0xFF is -1 for SINT and 255 for the other
        // types.
        value = item.DataType == hwcat::HW_SINT ? qint64(qint8(item.Value[0])) : qint64(item.Value[0]);
        return true;
    case 2: {
        quint16 v;
        std::memcpy(&v, item.Value, sizeof v);
        value = item.DataType == hwcat::HW_INT ? qint64(qint16(v)) : qint64(v);
        return true;
    }
    case 4: {
        quint32 v;
        std::memcpy(&v, item.Value, sizeof v);
        // In four bytes the sign is kept unless the type is UDINT or DWORD. A REAL is returned as
        // its bit pattern, not as the number it represents.
        const bool isUnsigned = item.DataType == hwcat::HW_UDINT || item.DataType == hwcat::HW_DWORD;
        value = isUnsigned ? qint64(v) : qint64(qint32(v));
        return true;
    }
    default:
        return false;
    }
}

QString GetSymbolicString(const tagCFG_PARAM& param, int index, const _tagCCParam& value)
{
    // The negative test must come before the cast, which would turn -1 into a huge unsigned index.
    if (!param.Sections || index < 0 || quint32(index) >= param.SectionCount)
        return QString();
    const tagCFG_PARAM_SECTION& section = param.Sections[index];
    qint64 raw = 0;
    // The result is not checked because raw is 0 on failure; a missing value is then shown as "0"
    // in class 0 and looked up as 0 in class 1.
    GetParamItemNumber(value, raw);
    // The class codes are those that CModCFG::FillModOrCHParamSectionValue assigns: 0 for plain
    // numbers, 1 for symbols and 2 for text. A number with no matching symbol gives an empty
    // string.
    switch (section.Class) {
    case 0:
        return QString::number(raw);
    case 1:
        for (quint32 i = 0; section.Symbolic.Symbols && i < section.Symbolic.SymbolCount; ++i)
            if (section.Symbolic.Symbols[i].Value == raw)
                return vp::local8::fromField(section.Symbolic.Symbols[i].Text, sizeof section.Symbolic.Symbols[i].Text);
        return QString();
    case 2:
        if (!value.Value || value.ValueLength == 0)
            return QString();
        // The limit keeps the length from turning negative when it is converted to int.
        return vp::local8::decode(reinterpret_cast<const char*>(value.Value), int(qMin<quint32>(value.ValueLength, 0x7FFFFFFF)));
    default:
        return QString();
    }
}

QString GetSymbolicString(const tagCFG_PARAM& param, const _tagCCParam& value)
{
    return GetSymbolicString(param, 0, value);
}

// Stores its own copy of the bytes. The old value is freed before the copy, so bytes must not
// point into Value. Null or a length of 0 just leaves the item empty.
void _tagCCParam::setValue(const void* bytes, quint32 length)
{
    clearValue();
    if (!bytes || length == 0)
        return;
    Value = new quint8[length];
    std::memcpy(Value, bytes, length);
    ValueLength = length;
}

// Value must come from new[], as in setValue. Resetting the pointer and length makes a second call
// harmless.
void _tagCCParam::clearValue()
{
    delete[] Value;
    Value = nullptr;
    ValueLength = 0;
}
