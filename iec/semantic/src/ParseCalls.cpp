// Typing of the calls an ST text makes: closing a call and choosing the
// translation of its function, the standard functions (selection, limits,
// conversions, arithmetic, size and shifts) and the IEC type of a standard
// call's expression node.
#include <iec/CIECParse.h>

#include <iec/CIEC2STPOU.h>
#include <iec/CIECPOU.h>
#include <iec/SyntaxTree.h>

#include "ParseMessages.h"
#include "ParseSupport.h"
#include "../../pou/src/IecSupport.h"

#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>

#include <cstring>

namespace err = vp::iec::err;

namespace {

// The range test relies on the order of the BT_ codes, so a code inserted between BT_BYTE and
// BT_LREAL counts as numeric at once. Enumerations lie outside the range and are admitted by name.
bool numeric(unsigned int code)
{
    return (code >= BT_BYTE && code <= BT_LREAL) || code == BT_ENUM;
}

// Same lower end as numeric(), but the range stops at BT_LWORD, which keeps the reals out. It
// guards selectors and shift operands.
bool integerOrBits(unsigned int code)
{
    return (code >= BT_BYTE && code <= BT_LWORD) || code == BT_ENUM;
}

bool wholeArray(const tagSemanticItem& item)
{
    return item.dimCount != 0 && !item.isElement;
}

bool arrayElement(const tagSemanticItem& item)
{
    return item.dimCount != 0 && item.isElement;
}

// Neither an array nor an element of one. An element's item has the
// dimensions of its own value (none for an element of an elementary type)
// and the element flag.
bool scalar(const tagSemanticItem& item)
{
    return item.dimCount == 0 && !item.isElement;
}

// The standard functions typed by a family of their own, by name in any
// letter case; Other for any other name.
enum class Family { Other, Operator, Abs, SizeOf, MaxMin, Mux, Sel, Limit, Shift, Math, Expt, Adr, Val };

// Both the typing of a call and the typing of its expression node go through this lookup, so a
// name added to the table takes effect in GetFunSemItem and in GetIECType.
Family familyOf(const QString& name)
{
    struct Entry {
        const char* name;
        Family family;
    };
    static const Entry kEntries[] = {
        // ST writes these as operators.
        {"ADD", Family::Operator}, {"SUB", Family::Operator}, {"MUL", Family::Operator}, {"DIV", Family::Operator},
        {"MOVE", Family::Operator}, {"GT", Family::Operator}, {"LT", Family::Operator}, {"GE", Family::Operator},
        {"LE", Family::Operator}, {"EQ", Family::Operator}, {"NE", Family::Operator},
        {"ABS", Family::Abs}, {"SIZEOF", Family::SizeOf}, {"MAX", Family::MaxMin}, {"MIN", Family::MaxMin},
        {"MUX", Family::Mux}, {"SEL", Family::Sel}, {"LIMIT", Family::Limit},
        {"SHL", Family::Shift}, {"SHR", Family::Shift}, {"ROL", Family::Shift}, {"ROR", Family::Shift},
        {"SQRT", Family::Math}, {"SIN", Family::Math}, {"COS", Family::Math}, {"TAN", Family::Math},
        {"ASIN", Family::Math}, {"ACOS", Family::Math}, {"ATAN", Family::Math}, {"EXP", Family::Math},
        {"LOG", Family::Math}, {"LN", Family::Math},
        {"EXPT", Family::Expt}, {"ADR", Family::Adr}, {"VAL", Family::Val},
    };
    // Every name of the table is short and plain ASCII: the name in capitals
    // is compared once per entry, without a conversion of the whole text.
    constexpr int kLongest = 6;
    // The bounds are those of the table, from two letters such as GT to the six of SIZEOF. The
    // upper one also keeps the copy inside the buffer below, so a longer name in the table needs a
    // larger kLongest.
    const int size = name.size();
    if (size < 2 || size > kLongest)
        return Family::Other;
    char upper[kLongest];
    for (int i = 0; i < size; ++i) {
        const ushort c = name.at(i).unicode();
        if (c >= 0x80)
            return Family::Other;
        upper[i] = char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    // The first letters are compared before the length, which spares most entries the strlen. The
    // buffer has no terminator, hence the length test and memcmp instead of a string compare.
    for (const Entry& e : kEntries)
        if (e.name[0] == upper[0] && std::strlen(e.name) == size_t(size) && std::memcmp(e.name, upper, size_t(size)) == 0)
            return e.family;
    return Family::Other;
}

// REAL on the target without 64-bit reals, LREAL elsewhere.
unsigned int floatingResult()
{
    return CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal ? BT_REAL : BT_LREAL;
}

}  // namespace

// Arguments are read without being popped. The last one lies on top of the stack, so index 0 is
// count places below the end: with 7 items and a call of 3 arguments, index 0 reads place 4 and
// index 2 reads place 6. A place outside the stack gives a default item.
tagSemanticItem CIECParse::CallArgument(int count, int index) const
{
    const int at = m_paramStack.size() - count + index;
    return at >= 0 && at < m_paramStack.size() ? m_paramStack.at(at) : tagSemanticItem();
}

// Common way out of a refused call: reports the error, marks the parse as failed and drops the
// call's arguments. Pop must be the number of arguments the call really put on the stack, or the
// arguments of an enclosing call would be disturbed. It returns false so that callers can return
// its result directly.
bool CIECParse::RefuseCall(const QString& text, int index, int line, int pop)
{
    SetErrorInfo(text, index, line, false);
    m_bNoError = false;
    RemoveParamForFun(pop, 0);
    return false;
}

// Closes the innermost open call. Name, argument count and parameter count lie on three stacks
// that are taken from together, so in MAX(ABS(x), y) the call of ABS is closed first and MAX is on
// top again afterwards. The translation chosen here then types the result into item and removes
// the arguments, also when it refuses the call.
bool CIECParse::GetFunSemItem(tagSemanticItem& item, int line)
{
    m_curFunName = m_callNames.isEmpty() ? QString() : m_callNames.takeLast();
    const int argCount = m_argCounts.isEmpty() ? 0 : m_argCounts.takeLast();
    const int paramCount = m_paramCounts.isEmpty() ? 0 : m_paramCounts.takeLast();
    m_curCallParamCount = paramCount;
    const QString& name = m_curFunName;

    const Family family = familyOf(name);
    switch (family) {
    case Family::Operator: return RefuseCall(err::notSupportedInST(), err::NotSupportedInST, line, argCount);
    case Family::Abs: return TranslateABS(item, argCount, paramCount);
    case Family::SizeOf: return TranslateSIZEOF(item, argCount, paramCount);
    case Family::MaxMin: return TranslateMAXAndMIN(item, argCount, paramCount);
    case Family::Mux: return TranslateMUX(item, argCount, paramCount);
    case Family::Sel: return TranslateSEL(item, argCount, paramCount);
    case Family::Limit: return TranslateLIMIT(item, argCount, paramCount);
    case Family::Shift: return TranslateSHIFT(item, argCount, paramCount);
    default: break;
    }
    // Conversions are recognised by the form of their name, not by the table, so they are tried
    // between the two switches. The families left to the second switch are reached only when the
    // name is no conversion, and any other name goes to TranslateOTHER.
    if (IsConversionName(name))
        return TranslateCONVERT(item, argCount, paramCount);
    switch (family) {
    case Family::Math: return TranslateMATH(item, argCount, paramCount);
    case Family::Expt: return TranslateEXPT(item, argCount, paramCount);
    case Family::Adr: return TranslateAddr(item, argCount, paramCount);
    case Family::Val: return TranslateVal(item, argCount, paramCount);
    default: return TranslateOTHER(item, argCount, paramCount);
    }
}

// The result has the type of the argument, including the type name, so ABS of an INT stays INT. A
// wrong count pops argCount items, while the later refusals can pop 1 because the count has been
// checked by then; the other fixed-count functions follow the same pattern.
bool CIECParse::TranslateABS(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 1 || paramCount != 1)
        return RefuseCall(err::argumentCount(QStringLiteral("ABS"), QStringLiteral("1")), err::ArgumentCount, item.line,
                          argCount);
    const tagSemanticItem a = CallArgument(1, 0);
    if (a.isPointer)
        return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 1);
    if (!numeric(a.typeCode) || wholeArray(a))
        return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, 1);
    item.typeCode = a.typeCode;
    item.typeName = a.typeName;
    item.dimCount = 0;
    item.isConst = false;
    RemoveParamForFun(1, 0);
    return true;
}

// The argument's type is not looked at, because the result is a WORD whatever is measured.
bool CIECParse::TranslateSIZEOF(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 1 || paramCount != 1)
        return RefuseCall(err::argumentCount(QStringLiteral("SIZEOF"), QStringLiteral("1")), err::ArgumentCount,
                          item.line, argCount);
    item.typeCode = BT_WORD;
    item.dimCount = 0;
    item.isConst = false;
    RemoveParamForFun(1, 0);
    return true;
}

// Takes two numbers or two values of the same time type. Numbers give the common type worked out
// by GetResultBaseType.
bool CIECParse::TranslateMAXAndMIN(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 2 || paramCount != 2)
        return RefuseCall(err::argumentCount(m_curFunName, QStringLiteral("2")), err::ArgumentCount, item.line,
                          argCount);
    const tagSemanticItem first = CallArgument(2, 0);
    const tagSemanticItem second = CallArgument(2, 1);
    // The second argument is examined first, so when both are unsuitable the error names the
    // second.
    for (const tagSemanticItem* a : {&second, &first}) {
        if (a->isPointer)
            return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 2);
        if (a->typeCode == BT_STRING)
            return RefuseCall(err::notAnOperandOf(GetTypeInString(*a), m_curFunName), err::TypeError, item.line, 2);
    }
    const unsigned int f = first.typeCode;
    const unsigned int s = second.typeCode;
    // A time type goes only with the same time type, and a number only with a number: TIME with
    // INT is refused by the first condition. BOOL and structured values are excluded by name,
    // since two of them would agree with each other in the numeric comparison.
    if (((IsTimeType(f) || IsTimeType(s)) && !IsSameTimeType(f, s)) || numeric(f) != numeric(s) || f == BT_BOOL ||
        s == BT_BOOL || f == BT_MULTI || s == BT_MULTI || wholeArray(first) || wholeArray(second))
        return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, 2);
    if (IsTimeType(s)) {
        item.typeCode = s;
    } else {
        // GetResultBaseType merges its first argument into its second, so it works on a copy of
        // the first operand and leaves the const original alone.
        tagSemanticItem result = first;
        GetResultBaseType(second, result);
        item = result;
    }
    item.dimCount = 0;
    item.isConst = false;
    RemoveParamForFun(2, 0);
    return true;
}

// The first argument selects among the rest. A constant selector gives the call the type of the
// input it picks; a variable one gives a type merged over the inputs, since any of them may be
// chosen at run time.
bool CIECParse::TranslateMUX(tagSemanticItem& item, int argCount, int paramCount)
{
    const QString mux = QStringLiteral("MUX");
    if (argCount < 2 || paramCount < 2)
        return RefuseCall(err::atLeastTwoArguments(mux), err::AtLeastTwoArguments, item.line, argCount);
    // Working copies of every argument, however many the call has.
    const int n = argCount;
    QVector<tagSemanticItem> args;
    args.reserve(n);
    for (int k = 0; k < n; ++k)
        args.append(CallArgument(n, k));

    const tagSemanticItem& selector = args.at(0);
    if (selector.isPointer)
        return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, n);
    if (!integerOrBits(selector.typeCode) || wholeArray(selector))
        return RefuseCall(err::argumentType(mux), err::ArgumentType, item.line, n);
    quint64 selected = 0;
    if (selector.isConst) {
        // The start value of -1 matters: should no value be read from the text, it becomes the
        // largest quint64 and fails the range test below, as a negative selector does.
        int iv = -1;
        double dv = -1.0;
        quint64 uv = 0;
        bool is64 = false;
        GetValueFromConstString(selector.text, true, iv, dv, uv, is64);
        selected = is64 ? uv : quint64(qint64(iv));
    }

    // Argument k is input k - 1, as the selector takes place 0. The loop goes on after the
    // selected input is found, so the inputs behind it are checked too.
    for (int k = 1; k < n; ++k) {
        const tagSemanticItem& in = args.at(k);
        if (in.isPointer)
            return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, n);
        if (wholeArray(in))
            return RefuseCall(err::argumentType(mux), err::ArgumentType, item.line, n);
        // An element of an elementary type is checked as the value it is:
        // the selection builds values, never a STRING block.
        if (!arrayElement(in)) {
            if (in.typeCode == BT_STRING)
                return RefuseCall(err::notAnOperandOf(GetTypeInString(in), mux), err::TypeError, item.line, n);
            if (in.typeCode < BT_BOOL || in.typeCode > BT_ENUM)
                return RefuseCall(err::argumentType(mux), err::ArgumentType, item.line, n);
            // Neighbours are compared, which needs an earlier input and so starts at the second
            // one. The selector is left out, as it need not share the inputs' type.
            if (k >= 2) {
                const unsigned int before = args.at(k - 1).typeCode;
                if ((IsTimeType(in.typeCode) || IsTimeType(before)) && !IsSameTimeType(in.typeCode, before))
                    return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, n);
            }
        }
        if (selector.isConst) {
            // With n arguments there are n - 1 inputs, numbered 0 to n - 2. For MUX(1, a, b, c), n
            // is 4, so 1 is not above 2 and the match comes at k = 2, which is b. A selector of 3
            // is refused.
            if (selected > quint64(n - 2))
                return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, n);
            if (selected == quint64(k - 1)) {
                item = in;
                item.dimCount = 0;
            }
        } else if (k == 1) {
            // The first step merges inputs 1 and 2, and each later step k adds input k + 1. With n
            // = 4, k = 1 merges arguments 1 and 2, k = 2 adds argument 3, and k = 3 has nothing
            // left to add. With one input there is nothing to merge and its type is taken as it
            // is.
            if (n >= 3) {
                tagSemanticItem result = args.at(2);
                GetResultBaseType(in, result);
                item = result;
            } else {
                item = in;
            }
            item.dimCount = 0;
        } else if (k + 1 < n) {
            GetResultBaseType(args.at(k + 1), item);
            item.dimCount = 0;
        }
    }
    item.isConst = false;
    RemoveParamForFun(n, 0);
    return true;
}

// Chooses between two inputs by a BOOL. The result type is merged from both inputs, even when the
// selector is a literal, unlike a constant selector in MUX.
bool CIECParse::TranslateSEL(tagSemanticItem& item, int argCount, int paramCount)
{
    const QString sel = QStringLiteral("SEL");
    if (argCount != 3 || paramCount != 3)
        return RefuseCall(err::argumentCount(sel, QStringLiteral("3")), err::ArgumentCount, item.line, argCount);
    const tagSemanticItem g = CallArgument(3, 0);
    const tagSemanticItem in0 = CallArgument(3, 1);
    const tagSemanticItem in1 = CallArgument(3, 2);
    if (g.isPointer)
        return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 3);
    // Literals 0 and 1 are typed as BYTE, so they are told from other BYTE operands by their text.
    // SEL(1, a, b) passes, SEL(2, a, b) does not.
    const bool selectorLiteral =
        g.typeCode == BT_BYTE && (g.text == QLatin1String("0") || g.text == QLatin1String("1"));
    if ((g.typeCode != BT_BOOL && !selectorLiteral) || wholeArray(g))
        return RefuseCall(err::argumentType(sel), err::ArgumentType, item.line, 3);
    if (in0.typeCode == BT_MULTI || in1.typeCode == BT_MULTI)
        return RefuseCall(err::argumentType(sel), err::ArgumentType, item.line, 3);
    if (in0.typeCode == BT_STRING || in1.typeCode == BT_STRING)
        return RefuseCall(err::notAnOperandOf(GetTypeInString(in0.typeCode == BT_STRING ? in0 : in1), m_curFunName),
                          err::TypeError, item.line, 3);
    if (in0.isPointer || in1.isPointer)
        return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 3);
    if (wholeArray(in0) || wholeArray(in1))
        return RefuseCall(err::argumentType(sel), err::ArgumentType, item.line, 3);
    auto valueType = [](unsigned int c) { return c > BT_BOOL && c <= BT_ENUM; };
    const bool bothBool = in0.typeCode == BT_BOOL && in1.typeCode == BT_BOOL;
    // BOOL goes only with BOOL. The lambda leaves BT_BOOL out, so a BOOL beside an INT fails both
    // halves of the test, while two numbers pass the second.
    if (!bothBool && !(valueType(in0.typeCode) && valueType(in1.typeCode)))
        return RefuseCall(err::argumentType(sel), err::ArgumentType, item.line, 3);
    if (scalar(in0) && scalar(in1) && (IsTimeType(in0.typeCode) || IsTimeType(in1.typeCode)) &&
        !IsSameTimeType(in0.typeCode, in1.typeCode))
        return RefuseCall(err::argumentType(sel), err::ArgumentType, item.line, 3);
    tagSemanticItem result = in1;
    GetResultBaseType(in0, result);
    item = result;
    item.isConst = false;
    RemoveParamForFun(3, 0);
    return true;
}

// The three arguments are judged alike, and the result type is merged from all of them. The loops
// are separate so that a pointer anywhere is reported before a STRING, and a STRING before any
// other unsuitable type.
bool CIECParse::TranslateLIMIT(tagSemanticItem& item, int argCount, int paramCount)
{
    const QString limit = QStringLiteral("LIMIT");
    if (argCount != 3 || paramCount != 3)
        return RefuseCall(err::argumentCount(limit, QStringLiteral("3")), err::ArgumentCount, item.line, argCount);
    const tagSemanticItem args[3] = {CallArgument(3, 0), CallArgument(3, 1), CallArgument(3, 2)};
    for (const tagSemanticItem& a : args)
        if (a.isPointer)
            return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 3);
    for (const tagSemanticItem& a : args)
        if (a.typeCode == BT_STRING)
            return RefuseCall(err::notAnOperandOf(GetTypeInString(a), m_curFunName), err::TypeError, item.line, 3);
    for (const tagSemanticItem& a : args) {
        // A plain value may be a number or a time, an array element only a number. A whole array
        // has dimensions but no element flag, so it fails on the second branch.
        const bool ok = scalar(a) ? numeric(a.typeCode) || IsTimeType(a.typeCode) : a.isElement && numeric(a.typeCode);
        if (!ok)
            return RefuseCall(err::argumentType(limit), err::ArgumentType, item.line, 3);
    }
    if (scalar(args[0]) && scalar(args[1]) && scalar(args[2])) {
        const bool anyTime = IsTimeType(args[0].typeCode) || IsTimeType(args[1].typeCode) || IsTimeType(args[2].typeCode);
        // Equality of the first with the second and of the second with the third covers the three
        // pairs. TIME, TIME, INT fails on the second comparison.
        if (anyTime && !(IsSameTimeType(args[0].typeCode, args[1].typeCode) &&
                         IsSameTimeType(args[1].typeCode, args[2].typeCode)))
            return RefuseCall(err::argumentType(limit), err::ArgumentType, item.line, 3);
    }
    // The merge starts from the middle argument and then takes in the two outer ones, so a wider
    // type in any place reaches the result.
    tagSemanticItem result = args[1];
    GetResultBaseType(args[0], result);
    GetResultBaseType(args[2], result);
    item = result;
    item.dimCount = 0;
    item.isConst = false;
    RemoveParamForFun(3, 0);
    return true;
}

// The function name carries both types: the argument is checked against the source type, and the
// result takes the target type. A loss of precision is reported but lets the call stand, whereas a
// mismatch refuses it.
bool CIECParse::TranslateCONVERT(tagSemanticItem& item, int argCount, int paramCount)
{
    QString resultType;
    const QByteArray latin = m_curFunName.toLatin1();
    if (!CoreFunc::IsConvertFunKeyWordAndType(latin.constData(), resultType)) {
        // Not a conversion after all: nothing to report, the stack stays balanced.
        RemoveParamForFun(argCount, 0);
        return false;
    }
    if (argCount != 1 || paramCount != 1)
        return RefuseCall(err::argumentCount(m_curFunName, QStringLiteral("1")), err::ArgumentCount, item.line,
                          argCount);
    QString source;
    QString target;
    CIECPOU::GetTypeConversionOperatorType(m_curFunName, source, target);
    auto involves = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (source == QLatin1String(n) || target == QLatin1String(n))
                return true;
        return false;
    };
    // Both sides of the name are tested, so without LREAL support INT_TO_LREAL is refused just as
    // LREAL_TO_INT is. This comes before the look at the argument, since no argument could make
    // the call usable.
    if ((!vp::iec::targetSupportsLReal() && involves({"LREAL"})) ||
        (!vp::iec::targetSupports64Bit() && involves({"LINT", "ULINT", "LWORD"})))
        return RefuseCall(err::instructionNotSupported(m_curFunName), err::InstructionNotSupported, item.line, 1);

    const unsigned int sourceCode = GetBaseType(source);
    tagSemanticItem a = CallArgument(1, 0);
    if (a.isPointer)
        return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 1);
    if (wholeArray(a))
        return RefuseCall(err::cannotConvert(GetTypeInString(a), source), err::TypeError, item.line, 1);
    // A BOOL source accepts the literals 0 and 1 although they are typed as BYTE, so
    // BOOL_TO_INT(1) passes. Any other BYTE operand is refused here without asking
    // ConstantCanEvaluate.
    if (sourceCode == BT_BOOL && a.typeCode == BT_BYTE) {
        if (a.text != QLatin1String("0") && a.text != QLatin1String("1"))
            return RefuseCall(err::cannotConvert(GetTypeInString(a), source), err::TypeError, item.line, 1);
    } else {
        switch (ConstantCanEvaluate(sourceCode, a)) {
        case DATATYPE_MISMATCH:
            return RefuseCall(err::cannotConvert(GetTypeInString(a), source), err::TypeError, item.line, 1);
        case DATATYPE_PRECISION_LOSS:
            SetErrorInfo(err::precisionLoss(GetTypeInString(a), source), err::TypeError, item.line, true);
            break;
        case DATATYPE_MATCH: break;
        }
    }
    if (resultType.isEmpty())
        return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, 1);
    item.typeCode = GetBaseType(resultType);
    // A string result needs a type name with a length besides the type code, as the conversion's
    // name gives none.
    if (item.typeCode == BT_STRING)
        item.typeName = QStringLiteral("STRING(80)");
    item.dimCount = 0;
    item.isConst = false;
    RemoveParamForFun(1, 0);
    return true;
}

// Any numeric argument is taken, integers and enumerations included, and the result is floating
// whatever the argument was.
bool CIECParse::TranslateMATH(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 1 || paramCount != 1)
        return RefuseCall(err::argumentCount(m_curFunName, QStringLiteral("1")), err::ArgumentCount, item.line,
                          argCount);
    tagSemanticItem a = CallArgument(1, 0);
    if (a.isPointer)
        return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 1);
    if (!numeric(a.typeCode) || wholeArray(a))
        return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, 1);
    // The result type is set before the argument is compared with it, because both the comparison
    // and the message text read it from item.
    item.typeCode = floatingResult();
    item.dimCount = 0;
    item.isConst = false;
    if (ConstantCanEvaluate(item.typeCode, a) == DATATYPE_PRECISION_LOSS)
        SetErrorInfo(err::precisionLoss(GetTypeInString(a), GetTypeInString(item)), err::TypeError, item.line, true);
    RemoveParamForFun(1, 0);
    return true;
}

// Base and exponent may be of different numeric types. Neither affects the result type, which
// depends on the compile target alone.
bool CIECParse::TranslateEXPT(tagSemanticItem& item, int argCount, int paramCount)
{
    const QString expt = QStringLiteral("EXPT");
    if (argCount != 2 || paramCount != 2)
        return RefuseCall(err::argumentCount(expt, QStringLiteral("2")), err::ArgumentCount, item.line, argCount);
    const tagSemanticItem args[2] = {CallArgument(2, 0), CallArgument(2, 1)};
    for (const tagSemanticItem& a : args)
        if (a.isPointer)
            return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 2);
    for (const tagSemanticItem& a : args)
        if (wholeArray(a) || !numeric(a.typeCode))
            return RefuseCall(err::argumentType(expt), err::ArgumentType, item.line, 2);
    item.typeCode = floatingResult();
    item.dimCount = 0;
    item.isConst = false;
    RemoveParamForFun(2, 0);
    return true;
}

// Serves the shifts and the rotations. Value and count must both be integers, bit strings or
// enumerations, so a REAL count is refused.
bool CIECParse::TranslateSHIFT(tagSemanticItem& item, int argCount, int paramCount)
{
    if (argCount != 2 || paramCount != 2)
        return RefuseCall(err::argumentCount(m_curFunName, QStringLiteral("2")), err::ArgumentCount, item.line,
                          argCount);
    const tagSemanticItem args[2] = {CallArgument(2, 0), CallArgument(2, 1)};
    for (const tagSemanticItem& a : args)
        if (a.isPointer)
            return RefuseCall(err::pointerArgument(m_curFunName), err::PointerArgument, item.line, 2);
    for (const tagSemanticItem& a : args) {
        if (wholeArray(a))
            return RefuseCall(err::wholeArraySubscript(a.text), err::WholeArraySubscript, item.line, 2);
        if (!integerOrBits(a.typeCode))
            return RefuseCall(err::argumentType(m_curFunName), err::ArgumentType, item.line, 2);
    }
    // The result has the type of the value being shifted. The count plays no part: a BYTE shifted
    // by a DINT count stays a BYTE.
    item = args[0];
    item.isConst = false;
    RemoveParamForFun(2, 0);
    return true;
}

// Gives the type for the expression node of a standard call, from the name and the typed argument
// nodes, without the parameter stack. DT_NONE means that no type was found; operator names such as
// ADD end there too.
emDataType CIECParse::GetIECType(const QString& functionName, CParameterList* params)
{
    switch (familyOf(functionName)) {
    case Family::Sel:
    case Family::MaxMin:
    case Family::Limit:
    case Family::Mux: return GetIECTypeByPriority(params);
    case Family::Shift:
    case Family::Abs:
    case Family::Val: return GetIECTypeByParameter(functionName.toUpper(), params);
    case Family::Math:
    case Family::Expt:
        // Makes the same choice as floatingResult(), in DT_ codes instead of BT_ codes. The two
        // must change together, or the node's type would differ from the type of the call's item.
        return CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal ? DT_REAL : DT_LREAL;
    case Family::SizeOf: return DT_WORD;
    case Family::Adr: return DT_POINTER;
    default: break;
    }
    const QString name = functionName.toUpper();
    if (IsConversionName(name))
        return GetIECTypeByName(name);
    return DT_NONE;
}

// Takes the type with the highest priority among the argument nodes. Elements that are not
// expressions are skipped, and if no priority is above zero the result is DT_NONE.
emDataType CIECParse::GetIECTypeByPriority(CParameterList* params)
{
    if (!params || !params->m_pItems)
        return DT_NONE;
    // The ranking holds every argument, however many the call has.
    QVector<QPair<int, int>> ranked;  // type, priority
    int highest = 0;
    for (CSyntaxElement* element : *params->m_pItems) {
        const auto* e = qobject_cast<const CExpression*>(element);
        if (!e)
            continue;
        const int priority = CIECDataTypeInfo::GetDataTypePriority(e->m_iecType);
        ranked.append({e->m_iecType, priority});
        highest = qMax(highest, priority);
    }
    if (highest <= 0)
        return DT_NONE;
    // On a tie the first argument wins: priorities 2, 5, 5 give the type of the second argument.
    for (const auto& r : qAsConst(ranked))
        if (r.second == highest)
            return emDataType(r.first);
    return DT_NONE;
}

// The type follows the first argument, which for a shift is the value being shifted. A missing or
// empty list, or a first element that is no expression, gives DT_NONE.
emDataType CIECParse::GetIECTypeByParameter(const QString& functionName, CParameterList* params)
{
    if (!params || !params->m_pItems || params->m_pItems->isEmpty())
        return DT_NONE;
    const auto* e = qobject_cast<const CExpression*>(params->m_pItems->first());
    if (!e)
        return DT_NONE;
    // VAL of a pointer has the type pointed at, not the pointer's own. The target named in the
    // type text comes first; the target type stored on the node serves when the text gives none.
    if (e->m_iecType == DT_POINTER && functionName.compare(QLatin1String("VAL"), Qt::CaseInsensitive) == 0) {
        QString target;
        if (GetPointerType(e->m_typeText, target))
            return GetIECTypeByTypeName(target);
        return emDataType(e->m_targetIecType);
    }
    return emDataType(e->m_iecType);
}
