// The catalog's value helpers: user parameter values by their type texts,
// allowed ranges, the data-type and Modbus tables, node texts, the probe of
// device description files and the display text of a configured value.

#include "CatalogRoot.h"

#include <hwcatalog/CCParam.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/ParamRecords.h>

#include <base/Local8.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<quint8>;

}  // namespace

// The type text alone decides how many bytes are read and how. Numbers of 16 and 32 bits are read
// with the high byte first, so {0x12, 0x34} gives 0x1234 and not 0x3412.
TEST(ValueHelpers, AnalyUserDataByTypeText)
{
    struct Row {
        const char* type;
        Bytes bytes;
        int value;
    };
    // Sign extension starts at 16 bits: Signed8 over 0xFF stays 255, while Signed16 over FF FE is
    // -2. A text whose first word is no type is read by its range, so 0-4294967295 takes four
    // bytes. A bit area is masked and then shifted down to bit 0: bits 1 to 2 of 0x04 leave 0x04,
    // which shifted by one gives 2.
    const Row rows[] = {
        {"Signed8", {0xFF}, 255},
        {"Unsigned8 0 0-255", {0x7F}, 127},
        {"Signed16", {0xFF, 0xFE}, -2},
        {"Unsigned16", {0x12, 0x34}, 0x1234},
        {"unsigned16", {0xFF, 0xFE}, 0xFFFE},
        {"Unsigned32", {0x12, 0x34, 0x56, 0x78}, 0x12345678},
        {"Signed32", {0xFF, 0xFF, 0xFF, 0xFE}, -2},
        {"X 0 0-4294967295", {0x00, 0x00, 0x01, 0x00}, 256},
        {"BitArea(2-4)", {0xFF}, 7},
        {"BitArea(4-2)", {0xFF}, 0},  // bounds in reverse order: an empty mask
        {"BitArea(0-7)", {0xA5}, 0xA5},
        {"BitArea( 1 - 2 ) 0 0-3", {0x04}, 2},
        {"BitArea(5)", {0x20}, 1},  // no '-': one bit
        {"Bit(3)", {0x08}, 1},
        {"Bit(3)", {0xF7}, 0},
        {"Bit( 7 )", {0x80}, 1},
        {"Float32", {0xFF, 0xFF, 0xFF, 0xFF}, 0},  // a type the vocabulary has no word for
        // Bit numbers outside 0..7, or no number at all, read as 0.
        {"Bit(8)", {0xFF}, 0},
        {"Bit(-1)", {0xFF}, 0},
        {"Bit(x)", {0xFF}, 0},
        {"Bit()", {0xFF}, 0},
        {"Bit 3", {0xFF}, 0},
        {"BitArea(0-8)", {0xFF}, 0},
        {"BitArea(9)", {0xFF}, 0},
        {"BitArea(-1-3)", {0xFF}, 0},
        {"BitArea(a-b)", {0xFF}, 0},
        {"BitArea(2-", {0xFF}, 0},
    };
    for (const Row& r : rows) {
        Bytes data = r.bytes;
        // Four bytes are the widest read in the table, so padding keeps the 32-bit reads inside
        // the buffer. The zeros go behind the row's own bytes and do not change a narrower value.
        data.resize(4, 0);
        EXPECT_EQ(AnalyUserData(QString::fromLatin1(r.type), data.data()), r.value) << r.type;
        // A null buffer has to read as 0 for every type text, the malformed ones included.
        EXPECT_EQ(AnalyUserData(QString::fromLatin1(r.type), nullptr), 0) << r.type;
    }
}

// Writing is the counterpart of AnalyUserData and also stores the high byte first. It differs for
// a bit area without a '-': BitArea(5) reads as one bit, but BitArea(3) writes nothing here.
TEST(ValueHelpers, ModifyParamValueByTypeText)
{
    struct Row {
        const char* type;
        int value;
        Bytes before;
        Bytes after;
    };
    // A bit area clears its own bits before the value goes in. For BitArea(1-3) and 5 over 0xFF
    // the mask is 0x0E, which leaves 0xF1; 5 shifted by one is 0x0A, and together they give 0xFB.
    // Values too wide for the field are cut, so 0x1FF becomes 0xFF in an Unsigned8. Without a type
    // word the range sets the width: 0-255 and -128-127 write one byte, 0-65535 writes two.
    const Row rows[] = {
        {"Bit(3)", 0, {0xFF}, {0xF7}},
        {"Bit(3)", 1, {0x00}, {0x08}},
        {"Bit(0)", 2, {0x00}, {0x02}},  // any non-zero shifted value is ORed in
        {"BitArea(1-3)", 5, {0xFF}, {0xFB}},
        {"BitArea(1-3)", 5, {0x00}, {0x0A}},
        {"BitArea(0-7)", 0x1A5, {0x00}, {0xA5}},
        {"Unsigned8", 0x1FF, {0x00}, {0xFF}},
        {"Param 0 0-255", 7, {0x00}, {0x07}},
        {"Param 0 -128-127", -1, {0x00}, {0xFF}},
        {"Unsigned16", 0x1234, {0x00, 0x00}, {0x12, 0x34}},
        {"Param 0 0-65535", 0xABCD, {0x00, 0x00}, {0xAB, 0xCD}},
        {"Signed16", -2, {0x00, 0x00}, {0xFF, 0xFE}},
        {"Unsigned32", 0x12345678, {0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78}},
        {"Float32", 1, {0x55}, {0x55}},
        // Bounds outside 0..7, or no number: nothing is written.
        {"Bit(9)", 1, {0x00}, {0x00}},
        {"Bit(x)", 1, {0x00}, {0x00}},
        {"BitArea(6-9)", 1, {0x00}, {0x00}},
        {"BitArea(3)", 1, {0x00}, {0x00}},
        {"BitArea(x-2)", 1, {0x00}, {0x00}},
    };
    for (const Row& r : rows) {
        Bytes data = r.before;
        data.resize(4, 0);
        ModifyParamValue(QString::fromLatin1(r.type), r.value, data.data());
        Bytes expected = r.after;
        // Both sides are padded alike and compared whole, so a write that runs past the width of
        // its type shows up as a changed padding byte.
        expected.resize(4, 0);
        EXPECT_EQ(data, expected) << r.type << " " << r.value;
    }
    // There is no result to compare here; the check is that the call returns.
    ModifyParamValue(QStringLiteral("Unsigned8"), 1, nullptr);  // nothing to write to
}

// The last word is either a range, with both ends included, or a comma list of single values, in
// decimal or hex. The range -128-127 shows that a leading minus belongs to the lower bound and
// does not separate the two. A lone number is neither form, so "Unsigned8 5 7" rejects even 7.
TEST(ValueHelpers, IsValidValueByTheLastWord)
{
    struct Row {
        const char* text;
        int value;
        bool valid;
    };
    const Row rows[] = {
        {"Unsigned8 0 0x00-0xFF", 255, true},  {"Unsigned8 0 0x00-0xFF", 256, false},
        {"Unsigned8 0 0X00-0XFF", 255, true},  {"Unsigned8 0 0x10-0x20", 15, false},
        {"Unsigned8 1 1,3,5", 3, true},        {"Unsigned8 1 1,3,5", 4, false},
        {"Unsigned8 1 0x1,0xA", 10, true},     {"Signed8 0 -128-127", -128, true},
        {"Signed8 0 -128-127", 128, false},    {"Unsigned8 5 7", 7, false},
        {"0-10", 10, true},                    {"", 0, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsValidValue(QString::fromLatin1(r.text), r.value), r.valid) << r.text << " " << r.value;
}

TEST(ValueHelpers, TablesOfTypesAndFunctionCodes)
{
    // Size 0 is ambiguous: BOOL has it, and so does a name that is not found, such as the
    // lower-case "word". The enum lookup below reports an unknown name as -1 instead.
    EXPECT_EQ(HWGetSizeOfType(QStringLiteral("BOOL")), 0);
    EXPECT_EQ(HWGetSizeOfType(QStringLiteral("LREAL")), 8);
    EXPECT_EQ(HWGetSizeOfType(QStringLiteral("WORD")), 2);
    EXPECT_EQ(HWGetSizeOfType(QStringLiteral("word")), 0);
    EXPECT_EQ(HWGetEnumValueOfType(QStringLiteral("TOD")), 19);
    EXPECT_EQ(HWGetEnumValueOfType(QStringLiteral("LINT")), 26);
    EXPECT_EQ(HWGetEnumValueOfType(QStringLiteral("PSTR")), 29);
    EXPECT_EQ(HWGetEnumValueOfType(QStringLiteral("STRING")), 8);
    EXPECT_EQ(HWGetEnumValueOfType(QString()), -1);
    EXPECT_EQ(HWGetEnumValueOfType(QStringLiteral("bool")), -1);

    struct Code {
        int function;
        hwcat::emDataType type;
        unsigned char io;
        bool known;
    };
    // The direction value is 1 for the codes 1 to 4, 2 for 5, 6, 15 and 16, and 3 for 23. For the
    // unknown codes 7 and 0 the function returns false but still sets the outputs, to HW_BOOL and
    // 1, so a caller has to look at the result and not at the outputs.
    const Code codes[] = {{1, hwcat::HW_BOOL, 1, true},  {2, hwcat::HW_BOOL, 1, true},  {3, hwcat::HW_WORD, 1, true},
                          {4, hwcat::HW_WORD, 1, true},  {5, hwcat::HW_BOOL, 2, true},  {15, hwcat::HW_BOOL, 2, true},
                          {6, hwcat::HW_WORD, 2, true},  {16, hwcat::HW_WORD, 2, true}, {23, hwcat::HW_WORD, 3, true},
                          {7, hwcat::HW_BOOL, 1, false}, {0, hwcat::HW_BOOL, 1, false}};
    for (const Code& c : codes) {
        // HW_PSTR and 9 occur in no row, so an output that is left untouched fails the comparison,
        // for the unknown codes too.
        hwcat::emDataType type = hwcat::HW_PSTR;
        unsigned char io = 9;
        EXPECT_EQ(GetModbusDataType_IQType(char(c.function), type, io), c.known) << c.function;
        EXPECT_EQ(type, c.type) << c.function;
        EXPECT_EQ(io, c.io) << c.function;
    }

    for (const unsigned short kind : {1, 2, 7})
        EXPECT_TRUE(GetProcoByteOrder(kind)) << kind;
    for (const unsigned short kind : {0, 5, 11, 20, 0xFFFF})
        EXPECT_FALSE(GetProcoByteOrder(kind)) << kind;

    // The map starts with an entry so that the empty result for kind 4 proves that old content is
    // dropped and not merely that nothing was added.
    QMap<QString, QString> names{{QStringLiteral("X"), QStringLiteral("X")}};
    GetDeviceNameOfAPP(4, names);
    EXPECT_TRUE(names.isEmpty());
    GetDeviceNameOfAPP(2, names);
    EXPECT_EQ(names.size(), 11);
    EXPECT_EQ(names.value(QStringLiteral("ETHERCAT MASTER")), QStringLiteral("ETHERCAT MASTER"));
    EXPECT_TRUE(names.contains(QStringLiteral("NR0950")));
}

// The split is at the first "(", and the comment runs to the last ")", so the inner pair of
// "A(b(c))" survives. A text that starts with "(" has no name in front of it, and both functions
// return it unchanged.
TEST(ValueHelpers, NodeTextsSplitIntoNameAndComment)
{
    EXPECT_EQ(GetNameFromNodeComment(QStringLiteral("NX965C(DI 16)")), QStringLiteral("NX965C"));
    EXPECT_EQ(GetNameFromNodeComment(QStringLiteral("(abc)")), QStringLiteral("(abc)"));
    EXPECT_EQ(GetNameFromNodeComment(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(GetCommentFromNodeComment(QStringLiteral("NX965C(DI 16)")), QStringLiteral("DI 16"));
    EXPECT_EQ(GetCommentFromNodeComment(QStringLiteral("A(b(c))")), QStringLiteral("b(c)"));
    EXPECT_EQ(GetCommentFromNodeComment(QStringLiteral("A(b")), QStringLiteral("b"));
    EXPECT_EQ(GetCommentFromNodeComment(QStringLiteral("A()")), QStringLiteral(")"));  // a ")" first is kept
    EXPECT_EQ(GetCommentFromNodeComment(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(GetCommentFromNodeComment(QStringLiteral("(abc)")), QStringLiteral("(abc)"));
}

TEST(ValueHelpers, SearchDeviceInfoProbesDescriptionFiles)
{
    QTemporaryDir dir;
    // The file object goes out of scope when the lambda returns, which closes it and flushes the
    // text before SearchDeviceInfo opens the path.
    const auto file = [&dir](const QString& name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    };
    struct Row {
        const char* name;
        const char* text;
        bool record;
        const char* model;
        int station;
        const char* baseName;  // null: left unchanged
    };
    // The #Profibus_DP mark, in any case, must be the first line that is neither blank nor a
    // comment. The base name is the upper-cased file name without its last extension, cut to 32
    // characters. It can be set although no record comes back, as for empty_type.gsd and
    // unquoted.gsd, so it is no sign of success. A Station_Type of 2 is stored as 1.
    const Row rows[] = {
        {"slave_a.gsd", "; header\n#Profibus_DP\nModel_Name = \"S 1\" ; the model\nStation_Type=0\nVendor=1\n", true,
         "S 1", 0, "SLAVE_A"},
        {"Master.GSD", "#profibus_dp\nStation_Type = 1\nModel_Name=\"M\"\n", true, "M", 1, "MASTER"},
        {"t.d.gse", "  #Profibus_DP ; mark\n\nStation_Type=2\nModel_Name=\"T\"\n", true, "T", 1, "T.D"},
        {"empty_type.gsd", "#Profibus_DP\nStation_Type=\nModel_Name=\"X\"\n", false, "", 0, "EMPTY_TYPE"},
        {"no_model.gsd", "#Profibus_DP\nStation_Type=0\n", false, "", 0, nullptr},
        {"unquoted.gsd", "#Profibus_DP\nStation_Type=0\nModel_Name=X\n", false, "", 0, "UNQUOTED"},
        {"not_gsd.gsd", "Model_Name=\"X\"\n#Profibus_DP\nStation_Type=0\n", false, "", 0, nullptr},
        {"abcdefghij_bcdefghij_cdefghij_defghij.gsd", "#Profibus_DP\nStation_Type=0\nModel_Name=\"L\"\n", true, "L",
         0, "ABCDEFGHIJ_BCDEFGHIJ_CDEFGHIJ_DE"},
    };
    for (const Row& r : rows) {
        // The name is reset for each row; otherwise a value left by the row before could hide that
        // the function did not write one.
        QString baseName = QStringLiteral("before");
        const QString path = file(QString::fromLatin1(r.name), QByteArray(r.text));
        // The caller owns the returned record, so it goes straight into a unique_ptr that deletes
        // it.
        std::unique_ptr<tagDP_BASE_GSD> record(SearchDeviceInfo(path, baseName));
        EXPECT_EQ(record != nullptr, r.record) << r.name;
        if (record) {
            EXPECT_EQ(record->ModelName, QString::fromLatin1(r.model)) << r.name;
            EXPECT_EQ(record->StationType, r.station) << r.name;
        }
        EXPECT_EQ(baseName, r.baseName ? QString::fromLatin1(r.baseName) : QStringLiteral("before")) << r.name;
    }
    // The base name is the last part of the path at either separator.
    const QString backslash = file(QStringLiteral("sub\\inner.gsd"), "#Profibus_DP\nStation_Type=0\nModel_Name=\"B\"\n");
    QString baseName;
    std::unique_ptr<tagDP_BASE_GSD> record(SearchDeviceInfo(backslash, baseName));
    ASSERT_NE(record, nullptr);
    // On Unix a backslash is an ordinary character of a file name, so the result shows that the
    // helper cuts at it by itself, without help from the platform's path rules.
    EXPECT_EQ(baseName, QStringLiteral("INNER"));

    EXPECT_EQ(SearchDeviceInfo(QString(), baseName), nullptr);
    EXPECT_EQ(SearchDeviceInfo(dir.filePath(QStringLiteral("missing.gsd")), baseName), nullptr);
}

TEST(ValueHelpers, SymbolicStringShowsAConfiguredValue)
{
    tagPARAM_SYMBOL_ITEM symbols[2] = {};
    vp::local8::toField(symbols[0].Text, 33, QStringLiteral("OFF"));
    symbols[0].Value = 0;
    vp::local8::toField(symbols[1].Text, 33, QString::fromUtf8("开"));
    symbols[1].Value = 1;
    // The class of a section picks the display: 0 shows a number, 1 looks the number up among the
    // symbols, 2 shows text. The sections and param only point at these local arrays, which
    // therefore have to outlive the calls below.
    tagCFG_PARAM_SECTION sections[3] = {};
    sections[0].Class = 0;
    sections[1].Class = 1;
    sections[1].Symbolic.SymbolCount = 2;
    sections[1].Symbolic.Symbols = symbols;
    sections[2].Class = 2;
    tagCFG_PARAM param = {};
    param.SectionCount = 3;
    param.Sections = sections;

    // The byte count passed to setValue decides how a number is read: one and two bytes are
    // unsigned, four are signed. Hence 0xFFFE in two bytes shows as 65534, while -5 in four bytes
    // keeps its sign.
    const auto show = [&](int index, const QByteArray& bytes) {
        _tagCCParam value;
        value.setValue(bytes.constData(), quint32(bytes.size()));
        return GetSymbolicString(param, index, value);
    };
    // Configured values are held in the byte order of the host, unlike the high-byte-first data of
    // AnalyUserData, so the bytes are copied straight from the variable.
    const auto host16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    const auto host32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    EXPECT_EQ(show(0, QByteArray(1, char(0xFE))), QStringLiteral("254"));
    EXPECT_EQ(show(0, host16(0xFFFE)), QStringLiteral("65534"));
    EXPECT_EQ(show(0, host32(-5)), QStringLiteral("-5"));
    EXPECT_EQ(show(0, QByteArray(3, char(1))), QStringLiteral("0"));  // no size of a number
    EXPECT_EQ(show(1, QByteArray(1, char(1))), QString::fromUtf8("开"));
    EXPECT_EQ(show(1, host16(0)), QStringLiteral("OFF"));
    EXPECT_EQ(show(1, host32(7)), QString());  // no symbol stands for it
    // The explicit length 4 carries the zero byte and the "d" behind it into the value; the
    // displayed text still ends at the zero.
    EXPECT_EQ(show(2, QByteArray("ab\0d", 4)), QStringLiteral("ab"));
    EXPECT_EQ(show(2, vp::local8::encode(QString::fromUtf8("标签"))), QString::fromUtf8("标签"));
    EXPECT_EQ(show(3, QByteArray(1, char(1))), QString());  // no such section
    EXPECT_EQ(show(-1, QByteArray(1, char(1))), QString());

    _tagCCParam value;
    const char one = 1;
    value.setValue(&one, 1);
    EXPECT_EQ(GetSymbolicString(param, value), QStringLiteral("1"));  // the first section
    // The value held 1 until now. If clearing left that byte readable, section 1 would show the
    // symbol for 1 instead of OFF.
    value.clearValue();
    EXPECT_EQ(value.ValueLength, 0u);
    EXPECT_EQ(GetSymbolicString(param, 1, value), QStringLiteral("OFF"));  // no value reads as 0
}

TEST(ValueHelpers, CatalogRootIsTheInstallationRoot)
{
    CatalogRoot root;
    // The expected directory is asked from the root object and not spelled out, so the test does
    // not depend on where that root lies.
    EXPECT_EQ(GetHWFileDir(), root.path(QString()));
}
