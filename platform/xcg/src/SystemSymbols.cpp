// Run-time functions that trees call by name, and what each becomes in the
// image: a name of the native signature table or an instruction of its own.

#include "Internal.h"

#include <base/Local8.h>
#include <plcvm/isa/Natives.h>

#include <QHash>

namespace vp::xcg {
namespace {

struct Row {
    const char* treeName;   // the spelling of the symbol; lookups ignore case
    const char* emitted;    // native name; null for an inline operation
    InlineOp inlineOp;
    qint8 resultVt;         // the value type the trees give the call
    const char* real32;     // native name for a call typed REAL, when it differs
};

// The trees type the debugger calls SINT and Divide_By_0 USINT; STRING
// results travel as addresses.
const Row kRows[] = {
    {"IsActiveBreakPoint", "IsActiveBreakPoint", InlineOp::None, vt::Int8, nullptr},
    {"DebugMonitor", "DebugMonitor", InlineOp::None, vt::Int8, nullptr},
    {"OperationCallStack", "OperationCallStack", InlineOp::None, vt::UInt8, nullptr},
    {"Divide_By_0", "DIVIDE_BY_0", InlineOp::None, vt::UInt8, nullptr},
    {"SYSSTRCMP", "STRCMP", InlineOp::None, vt::Int16, nullptr},
    // A fixed n-byte copy would read past a shorter source: copy up to the NUL instead.
    {"SYSSTRMEMCPY", nullptr, InlineOp::StringCopy, vt::None, nullptr},
    {"MEMCPY", nullptr, InlineOp::BlockCopy, vt::Address, nullptr},
    {"STRING_TO_REAL", "STRING_TO_REAL", InlineOp::None, vt::Real64, nullptr},
    {"STRING_TO_SIMPLE", "STRING_TO_SIMPLE", InlineOp::None, vt::UInt32, nullptr},
    {"STRING_TO_SIMPLE_64", "STRING_TO_SIMPLE_64", InlineOp::None, vt::UInt64, nullptr},
    {"REAL_TO_STRING", "REAL_TO_STRING", InlineOp::None, vt::Address, nullptr},
    {"SIMPLE_TO_STRING", "SIMPLE_TO_STRING", InlineOp::None, vt::Address, nullptr},
    {"SIMPLE_TO_STRING_64", "SIMPLE_TO_STRING_64", InlineOp::None, vt::Address, nullptr},
    {"TRUNC", "real_trunc", InlineOp::None, vt::Int32, nullptr},
    {"SQRT", "SQRT", InlineOp::None, vt::Real64, "float_sqrt"},
    {"LN", "LN", InlineOp::None, vt::Real64, "float_ln"},
    {"LOG", "LOG", InlineOp::None, vt::Real64, "float_log"},
    {"EXP", "EXP", InlineOp::None, vt::Real64, "float_exp"},
    {"SIN", "SIN", InlineOp::None, vt::Real64, "float_sin"},
    {"COS", "COS", InlineOp::None, vt::Real64, "float_cos"},
    {"TAN", "TAN", InlineOp::None, vt::Real64, "float_tan"},
    {"ASIN", "ASIN", InlineOp::None, vt::Real64, "float_asin"},
    {"ACOS", "ACOS", InlineOp::None, vt::Real64, "float_acos"},
    {"ATAN", "ATAN", InlineOp::None, vt::Real64, "float_atan"},
    {"EXPT", "EXPT", InlineOp::None, vt::Real64, "float_expt"},
    // The SFC's controller time: the calling task's tick time.
    {"Get__TIME", "Get_TIME", InlineOp::None, vt::UInt32, nullptr},
    {"OUTPUT_BIT", "OUTPUT_BIT", InlineOp::None, vt::UInt32, nullptr},
};
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));

const char* typeName(int v)
{
    static const char* const names[] = {"",     "SINT",  "INT",     "DINT", "USINT", "UINT",  "UDINT", "POINTER",
                                        "BOOL", "BIT",   "REAL",    "LREAL", "LINT", "ULINT", ""};
    return v >= 0 && v <= vt::Block ? names[v] : "";
}

struct Table {
    tagXcgType types[kRowCount];
    tagXcgSymbol symbols[kRowCount];
    QHash<QString, int> byName;  // upper-cased tree name -> row

    Table()
    {
        for (int i = 0; i < kRowCount; ++i) {
            types[i] = tagXcgType{quint8(kRows[i].resultVt), quint8(kRows[i].resultVt), 0, typeName(kRows[i].resultVt)};
            types[i].size = quint32(detail::valueWidth(kRows[i].resultVt));
            tagXcgSymbol& s = symbols[i];
            s = tagXcgSymbol{};
            s.type = &types[i];
            s.frameOffset = -1;
            s.name = kRows[i].treeName;
            s.ownerKind = owner::RuntimeFunction;
            byName.insert(QString::fromLatin1(kRows[i].treeName).toUpper(), i);
        }
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

int rowOf(const QString& name)
{
    return table().byName.value(name.trimmed().toUpper(), -1);
}

}  // namespace

const tagXcgSymbol* SystemSymbol(const QString& name)
{
    const int row = rowOf(name);
    return row < 0 ? nullptr : &table().symbols[row];
}

QStringList SystemSymbolNames()
{
    QStringList names;
    for (const Row& r : kRows)
        names << QString::fromLatin1(r.treeName);
    return names;
}

SystemCallTarget ResolveSystemCall(const QString& treeName, int callVt)
{
    SystemCallTarget t;
    const int row = rowOf(treeName);
    if (row >= 0 && kRows[row].inlineOp != InlineOp::None) {
        t.inlineOp = kRows[row].inlineOp;
        return t;
    }
    if (row >= 0)
        t.external = QString::fromLatin1(callVt == vt::Real32 && kRows[row].real32 ? kRows[row].real32
                                                                                    : kRows[row].emitted);
    else
        t.external = treeName.trimmed();
    t.nativeRow = plc::isa::findNative(vp::local8::encode(t.external).toStdString());
    return t;
}

}  // namespace vp::xcg
