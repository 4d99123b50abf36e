// The code of the standard operators and functions of ST: conversions,
// SIZEOF, MOVE, the logic, comparison, shift, math, selection and
// arithmetic operators, the unary minus, the argument list of a call of a
// user function and the sign test of a FOR step.
//
// An operand that the code repeats (MUX's selector, the operands of MIN,
// MAX and LIMIT, a protected divisor) and that calls a user function is
// evaluated once into a scratch local: repeating it would call the
// function once per use. Call-free operands are repeated as copies.
#include <iec/CIEC2STPOU.h>

#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxTree.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>

#include <memory>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tree::Argument;
using vp::iec::tree::constant;
using vp::iec::tree::make;
using vp::iec::tree::symbolNode;

namespace {

// True for the PPCNoLReal target. The STRING conversions then pass and return reals as Real32
// instead of Real64.
bool target2()
{
    return CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal;
}

bool isComparison(const tagXcgTreeNode* n)
{
    // Relies on the comparison kinds forming one unbroken range from Eq to Lt. GetIntCompareWith0
    // checks its argument against the same range.
    return n && n->kind >= kind::Eq && n->kind <= kind::Lt;
}

// Operator names are matched without regard to case or surrounding blanks, so " shl" and "SHL"
// select the same operator.
QString QUpper(const QString& s)
{
    return s.trimmed().toUpper();
}

// The type name of a scratch local of a value type.
QString scratchTypeName(int v)
{
    switch (v) {
    case vt::Int8: return QStringLiteral("SINT");
    case vt::Int16: return QStringLiteral("INT");
    case vt::Int32: return QStringLiteral("DINT");
    case vt::UInt8: return QStringLiteral("USINT");
    case vt::UInt16: return QStringLiteral("UINT");
    case vt::UInt32: return QStringLiteral("UDINT");
    case vt::Address: return QStringLiteral("POINTER");
    case vt::Bool: return QStringLiteral("BOOL");
    case vt::Bit: return QStringLiteral("BIT");
    case vt::Real32: return QStringLiteral("REAL");
    case vt::Real64: return QStringLiteral("LREAL");
    case vt::Int64: return QStringLiteral("LINT");
    case vt::UInt64: return QStringLiteral("ULINT");
    // A value type outside the list gives a null QString, which GetReusableRightValue passes on to
    // NewXcgSymbol as the type name.
    default: return QString();
    }
}

}  // namespace

// A null value gives null again, so callers nest this around an evaluation without testing it
// first. When the type already fits, the result is the very node passed in and not a copy; a
// caller that needs the value in two places has to copy it itself.
tagXcgTreeNode* CIEC2STPOU::ConvertTo(tagXcgTreeNode* value, int t)
{
    if (!value)
        return nullptr;
    if (GetXcgTreeNodeType(value) == t)
        return value;
    const int conversion = GetXcgTypeTransferType(value);
    // A negative conversion code means that the source type has no conversion. The range test
    // relies on Int8 and UInt64 being the ends of the convertible value types.
    if (conversion < 0 || t < vt::Int8 || t > vt::UInt64)
        return nullptr;
    return make(quint8(conversion), qint8(t), {value});
}

// ---------------------------------------------------------------------------
// Operands evaluated once
// ---------------------------------------------------------------------------

bool CIEC2STPOU::ContainsUserCall(const CExpression* e)
{
    return FindUserFunctionCall(e) != nullptr;
}

// Cuts off and returns the entries added to m_scratch since its size was mark. With five entries
// and mark 3, the entries at 3 and 4 are returned in the order they were added and the first three
// stay for an enclosing user of the list.
QVector<CIEC2STPOU::ScratchEvaluation> CIEC2STPOU::TakeScratchEvaluations(int mark)
{
    // A mark equal to the size means that nothing was added since; the list is then left as it is.
    if (mark < 0 || mark >= m_scratch.size())
        return {};
    QVector<ScratchEvaluation> taken = m_scratch.mid(mark);
    m_scratch.resize(mark);
    return taken;
}

void CIEC2STPOU::BindScratchValue(const CExpression* e, tagXcgTreeNode* value)
{
    // A null value removes the binding. While an expression is bound, GetReusableRightValue
    // returns what the evaluation yields and creates no scratch local for it.
    if (value)
        m_scratchValues.insert(e, value);
    else
        m_scratchValues.remove(e);
}

// Returns a tree that the caller may repeat through CopyXcgNode. If the expression calls a user
// function, the call moves into an assignment in m_scratch and the result merely reads the local;
// otherwise the result is the value tree itself. The pending entry has to run before the code that
// uses the result.
tagXcgTreeNode* CIEC2STPOU::GetReusableRightValue(CExpression* e, tagXcgTreeNode** pre)
{
    // The evaluation comes first, so entries that it adds to m_scratch for nested operands stand
    // before the entry made below, whose assignment may depend on them.
    tagXcgTreeNode* value = GetRightValueByExpression(e, pre);
    if (!value || !ContainsUserCall(e) || m_scratchValues.contains(e))
        return value;
    const int type = GetXcgTreeNodeType(value);
    tagXcgSymbol* symbol = NewXcgSymbol(0, vp::xcg::scope::Local, scratchTypeName(type));
    if (!symbol)
        return nullptr;
    ScratchEvaluation scratch;
    scratch.declaration = symbolNode(kind::LocalDecl, vt::None, symbol);
    scratch.assignment =
        make(kind::Assign, qint8(type), {symbolNode(kind::LocalAddr, vt::Address, symbol), value});
    // Checked before the append, so that m_scratch doesn't receive a declaration without its
    // assignment from here.
    if (!scratch.declaration || !scratch.assignment)
        return nullptr;
    m_scratch.append(scratch);
    return symbolNode(kind::SymbolValue, qint8(type), symbol);
}

// With a pre list the declaration goes straight to its end. Without one it waits in m_scratch as
// an entry for which no assignment is set here, so whoever takes the entries must cope with a bare
// declaration.
void CIEC2STPOU::PlaceDeclaration(tagXcgTreeNode* declarations, tagXcgTreeNode** pre)
{
    if (!declarations)
        return;
    if (pre) {
        vp::iec::tree::append(*pre, declarations);
        return;
    }
    ScratchEvaluation scratch;
    scratch.declaration = declarations;
    m_scratch.append(scratch);
}

// ---------------------------------------------------------------------------
// Conversions, SIZEOF, MOVE
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIEC2STPOU::GetTypeConversionLogicTreeNode(const QString& name, int t,
                                                           const QList<CExpression*>& operands, tagXcgTreeNode** pre)
{
    // The source and target types come from the operator's name, not from the operand. They choose
    // the branch below, while t is used in the final, plain conversion.
    QString sourceText, targetText;
    GetTypeConversionOperatorType(name, sourceText, targetText);
    const int s = CIECDataTypeInfo::GetIECType(sourceText);
    const int d = CIECDataTypeInfo::GetIECType(targetText);
    if (s < 0 || d < 0 || operands.size() != 1 || !operands.first())
        return nullptr;
    CExpression* operand = operands.first();
    // Only a change between the two groups, TIME and TOD on one side and DATE and DT on the other,
    // needs scaling. TIME to TOD or DATE to DT stays unscaled.
    const bool timeToDate = (s == DT_TIME || s == DT_TOD) && (d == DT_DATE || d == DT_DT);
    const bool dateToTime = (s == DT_DATE || s == DT_DT) && (d == DT_TIME || d == DT_TOD);
    auto is64 = [](int type) { return type == DT_LINT || type == DT_ULINT || type == DT_LWORD; };
    auto isReal = [](int type) { return type == DT_REAL || type == DT_LREAL; };
    const qint8 real = target2() ? vt::Real32 : vt::Real64;

    // A STRING source is tested before a STRING target, so a conversion from STRING to STRING
    // takes this branch. The text is passed by address and the target's IEC type code goes along
    // as the second argument.
    if (s == DT_STRING) {
        int ignored = -1;
        tagXcgTreeNode* text = GetLeftValueByExpression(operand, ignored, pre);
        // The target picks one of three run-time functions by the width of its result: reals,
        // 64-bit integers, and the rest through UInt32. The returned node has type r, so a
        // conversion to INT yields a UInt32 node here.
        const char* function = "STRING_TO_SIMPLE";
        qint8 r = vt::UInt32;
        if (isReal(d)) {
            function = "STRING_TO_REAL";
            r = real;
        } else if (is64(d)) {
            function = "STRING_TO_SIMPLE_64";
            r = vt::UInt64;
        }
        return vp::iec::tree::systemCall(this, function, r,
                                         {{vt::Address, text}, {vt::UInt16, constant(vt::UInt16, quint16(d))}});
    }
    if (d == DT_STRING) {
        tagXcgTreeNode* value = GetRightValueByExpression(operand, pre);
        // The run-time function writes its text into a local buffer. CreateStringLocalTreeNode
        // yields the declaration, and the symbol is read out of that node because the call needs
        // the buffer's address.
        tagXcgTreeNode* buffer = CreateStringLocalTreeNode(QStringLiteral("STRING(80)"), QStringLiteral("SIMPLE_TO_STRING"));
        const auto* symbol = buffer ? vp::xcg::valuePointer<const tagXcgSymbol>(buffer) : nullptr;
        if (!symbol)
            return nullptr;
        // The buffer must be declared before the call that takes its address, hence the
        // declaration goes to pre or to the scratch entries.
        PlaceDeclaration(buffer, pre);
        const char* function = "SIMPLE_TO_STRING";
        qint8 r = vt::UInt32;
        // The value is widened to the parameter type of the chosen function; the source's type
        // code then tells the function how to read it. An INT, for example, travels as UInt32
        // together with the code of INT.
        if (isReal(s)) {
            function = "REAL_TO_STRING";
            r = real;
        } else if (is64(s)) {
            function = "SIMPLE_TO_STRING_64";
            r = vt::UInt64;
        }
        return vp::iec::tree::systemCall(this, function, vt::Address,
                                         {{r, ConvertTo(value, r)},
                                          {vt::UInt16, constant(vt::UInt16, quint16(s))},
                                          {vt::Address, symbolNode(kind::LocalAddr, vt::Address, symbol)}});
    }
    if (QUpper(name) == QLatin1String("TRUNC")) {
        // The operand is first brought to the source type given by the operator, because the
        // argument is declared with that type. The result has the type of the target.
        const int source = vp::iec::valueTypeOf(s);
        tagXcgTreeNode* value = ConvertTo(GetRightValueByExpression(operand, pre), source);
        return vp::iec::tree::systemCall(this, "TRUNC", qint8(vp::iec::valueTypeOf(d)), {{qint8(source), value}});
    }
    // The conversion to t happens before the scaling below, so the factor is applied in the result
    // type. A date value of 5 becomes 5000 as a time, and a time of 5999 becomes 5 as a date,
    // since integer division drops the rest.
    tagXcgTreeNode* value = ConvertTo(GetRightValueByExpression(operand, nullptr), t);
    if (!value || (!timeToDate && !dateToTime))
        return value;
    // Dates count seconds, times milliseconds.
    return make(dateToTime ? kind::Mul : kind::Div, value->valueType, {value, constant(vt::UInt32, 1000)});
}

// Computes the size at compile time and returns it as an Int32 constant; the operand itself is not
// evaluated.
tagXcgTreeNode* CIEC2STPOU::GetSizeOfOperatorLogicTreeNode(const QString& /*name*/, int /*t*/,
                                                           const QList<CExpression*>& operands)
{
    if (operands.size() != 1 || !operands.first())
        return nullptr;
    CExpression* operand = operands.first();
    int c = operand->m_iecType;
    QString text = operand->m_typeText;
    // The step through quint32 keeps a negative int from being sign-extended into the upper half
    // of the 64-bit constant.
    auto sized = [](int size) { return constant(vt::Int32, quint64(quint32(size))); };
    // The type code alone does not give the size of a STRING or an ARRAY, since it lacks the
    // length and the bounds. The size is taken from the variable or worked out from the full type
    // text.
    if (c == DT_STRING || c == DT_ARRAY) {
        const auto* call = qobject_cast<const CExpressionCALL*>(operand);
        const auto* var = qobject_cast<const CExpressionVariable*>(operand);
        if (call && call->m_callKind == 2) {
            text = GetFunReturnTypeString(call->m_name);
        } else if (var && var->m_pDB) {
            // The operand is a STRING or ARRAY while its variable is a pointer, so the text
            // returned by GetPointerType is measured and not the pointer variable.
            if (const auto* pointer = qobject_cast<const CPointerDB*>(var->m_pDB))
                text = pointer->GetPointerType();
            else
                return sized(GetBaseDBSize(var->m_pDB));
        } else if (qobject_cast<const CExpressionInnerData*>(operand)) {
            text = operand->GetTypeString();
        }
        int err = 0;
        // A throwaway variable of that type is created just to be measured; the unique_ptr deletes
        // it on return.
        std::unique_ptr<CBaseDB> scratch(CAppGlobalFunc::MakeVars(QStringLiteral("a"), text, err));
        return sized(GetBaseDBSize(scratch.get()));
    }
    if (c == DT_STRUCT || c == DT_FB) {
        const int size = CGlobalFunc::GetTypeSize(text);
        return size < 0 ? nullptr : sized(size);
    }
    // The type text takes precedence over the type code here, so an operand typed POINTER gets the
    // size of a pointer.
    if (text.compare(QLatin1String("POINTER"), Qt::CaseInsensitive) == 0)
        c = DT_POINTER;
    unsigned size = 0;
    if (!CIECDataTypeInfo::GetMemorySizeOfIECType(size, c))
        return nullptr;
    return sized(int(size));
}

// MOVE needs no operator node: it is the operand's value converted to t.
tagXcgTreeNode* CIEC2STPOU::GetMOVOperatorLogicTreeNode(const QString& /*name*/, int t,
                                                       const QList<CExpression*>& operands)
{
    if (operands.size() != 1)
        return nullptr;
    return ConvertTo(GetRightValueByExpression(operands.first(), nullptr), t);
}

// ---------------------------------------------------------------------------
// Logic, comparison, shift and math operators
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIEC2STPOU::GetLogicOperatorsLogicTreeNode(const QString& name, int t,
                                                           const QList<CExpression*>& operands, tagXcgTreeNode** pre)
{
    const QString upper = QUpper(name);
    // The result type decides between the logical and the bitwise form: AND on BOOL becomes
    // LogicAnd, AND on a WORD becomes BitAnd.
    const bool logical = t == vt::Bool || t == vt::Bit;
    if (upper == QLatin1String("NOT")) {
        if (operands.isEmpty())
            return nullptr;
        return make(logical ? kind::LogicNot : kind::BitNot, qint8(t),
                    {ConvertTo(GetRightValueByExpression(operands.first(), pre), t)});
    }
    quint8 k = 0;
    if (upper == QLatin1String("AND"))
        k = logical ? kind::LogicAnd : kind::BitAnd;
    else if (upper == QLatin1String("OR"))
        k = logical ? kind::LogicOr : kind::BitOr;
    else if (upper == QLatin1String("XOR"))
        k = logical ? kind::LogicXor : kind::BitXor;
    else
        return nullptr;
    if (operands.size() < 2)
        return nullptr;
    tagXcgTreeNode* result = ConvertTo(GetRightValueByExpression(operands.at(0), pre), t);
    // Folds from the left, with each operand converted to t: AND(a, b, c) becomes (a AND b) AND c.
    // The loop ends at the first step that yields null.
    for (int i = 1; i < operands.size() && result; ++i)
        result = make(k, qint8(t), {result, ConvertTo(GetRightValueByExpression(operands.at(i), pre), t)});
    return result;
}

// Two strings are compared through a run-time call, other operands directly in a common type. The
// resulting node carries the type in which its operands are compared, not Bool, which callers must
// keep in mind when they read valueType.
tagXcgTreeNode* CIEC2STPOU::GetComparisionOperatorsLogicTreeNode(const QString& name, int /*t*/,
                                                                 const QList<CExpression*>& operands,
                                                                 tagXcgTreeNode** pre)
{
    static const struct {
        const char* name;
        quint8 kind;
    } kinds[] = {{"GT", kind::Gt}, {"LT", kind::Lt}, {"GE", kind::Ge}, {"LE", kind::Le}, {"EQ", kind::Eq}, {"NE", kind::Ne}};
    const QString upper = QUpper(name);
    int k = -1;
    for (const auto& entry : kinds)
        if (upper == QLatin1String(entry.name))
            k = entry.kind;
    if (k < 0 || operands.size() != 2 || !operands.at(0) || !operands.at(1))
        return nullptr;
    tagXcgTreeNode* v[2] = {nullptr, nullptr};
    // Stays true only if both operands are strings. Strings are fetched by address, other operands
    // by value.
    bool strings = true;
    for (int i = 0; i < 2; ++i) {
        CExpression* operand = operands.at(i);
        if (operand->m_iecType == DT_STRING) {
            int ignored = -1;
            v[i] = GetLeftValueByExpression(operand, ignored, pre);
        } else {
            strings = false;
            v[i] = GetRightValueByExpression(operand, nullptr);
        }
        if (!v[i])
            return nullptr;
    }
    if (strings) {
        tagXcgTreeNode* compared =
            vp::iec::tree::systemCall(this, "SYSSTRCMP", vt::Int16, {{vt::Address, v[0]}, {vt::Address, v[1]}});
        // Applying the operator to the call's result and 0 lets one call serve all six operators:
        // LT becomes SYSSTRCMP(a, b) < 0 and EQ becomes SYSSTRCMP(a, b) = 0.
        return make(quint8(k), vt::Int16, {compared, constant(vt::Int16, 0)});
    }
    int e = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(GetXcgTreeNodeType(v[0]),
                                                                      GetXcgTreeNodeType(v[1]));
    if (e < 0)
        return nullptr;
    // Both sides are converted to one type, derived from the higher-ranking operand type and then
    // mapped by GetCompareXcgType, because the node has a single type for both.
    e = CIECPOU::GetCompareXcgType(e);
    return make(quint8(k), qint8(e), {ConvertTo(v[0], e), ConvertTo(v[1], e)});
}

tagXcgTreeNode* CIEC2STPOU::GetBitShiftOperatorsLogicTreeNode(const QString& name, int t,
                                                              const QList<CExpression*>& operands)
{
    const QString upper = QUpper(name);
    quint8 k = 0;
    if (upper == QLatin1String("SHL"))
        k = kind::Shl;
    else if (upper == QLatin1String("SHR"))
        k = kind::Shr;
    else if (upper == QLatin1String("ROL"))
        k = kind::Rol;
    else if (upper == QLatin1String("ROR"))
        k = kind::Ror;
    if (!k || operands.isEmpty())
        return nullptr;
    tagXcgTreeNode* in = ConvertTo(GetRightValueByExpression(operands.first(), nullptr), t);
    // The count is converted to Int32 whatever the type of the shifted value, which alone takes
    // type t.
    tagXcgTreeNode* count = ConvertTo(GetRightValueByExpression(operands.last(), nullptr), vt::Int32);
    return make(k, qint8(t), {in, count});
}

tagXcgTreeNode* CIEC2STPOU::GetBasicMathLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands)
{
    const QString upper = QUpper(name);
    const bool expt = upper == QLatin1String("EXPT");
    // EXPT takes two operands, the other functions one; a different number is refused before an
    // operand is evaluated.
    if (operands.size() != (expt ? 2 : 1) || !operands.first())
        return nullptr;
    tagXcgTreeNode* first = GetRightValueByExpression(operands.first(), nullptr);
    if (upper == QLatin1String("ABS")) {
        // Built inline: no run-time function is called.
        tagXcgTreeNode* result = GetABSTreeNode(first);
        // GetABSTempVarType returns -1 when the result keeps its type; otherwise the result is
        // converted to the wider type it names.
        const int widened = CIECDataTypeInfo::GetABSTempVarType(operands.first()->m_iecType);
        return widened == -1 ? result : ConvertTo(result, vp::iec::valueTypeOf(widened));
    }
    // Apart from ABS, the function is called by its own name and must therefore have a symbol. The
    // arguments and the result share type t, for EXPT both the base and the exponent.
    tagXcgSymbol* symbol = LookupXcgSymbol(name);
    if (!symbol)
        return nullptr;
    std::vector<Argument> arguments{{qint8(t), ConvertTo(first, t)}};
    if (expt)
        arguments.push_back({qint8(t), ConvertTo(GetRightValueByExpression(operands.last(), nullptr), t)});
    return vp::iec::tree::call(qint8(t), symbol, arguments);
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIEC2STPOU::GetSelectionOperatorsLogicTreeNode(const QString& name, int t,
                                                               const QList<CExpression*>& operands)
{
    const QString upper = QUpper(name);
    if (upper == QLatin1String("SEL"))
        return GetSELOperatorLogicTreeNode(name, t, operands);
    if (upper == QLatin1String("MAX"))
        return GetMAXOperatorLogicTreeNode(name, t, operands);
    if (upper == QLatin1String("MIN"))
        return GetMINOperatorLogicTreeNode(name, t, operands);
    if (upper == QLatin1String("LIMIT"))
        return GetLIMITOperatorLogicTreeNode(name, t, operands);
    if (upper == QLatin1String("MUX"))
        return GetMUXOperatorLogicTreeNode(name, t, operands);
    return nullptr;
}

tagXcgTreeNode* CIEC2STPOU::GetSELOperatorLogicTreeNode(const QString& /*name*/, int t,
                                                       const QList<CExpression*>& operands)
{
    if (operands.size() != 3)
        return nullptr;
    tagXcgTreeNode* g = GetRightValueByExpression(operands.at(0), nullptr);
    tagXcgTreeNode* in0 = ConvertTo(GetRightValueByExpression(operands.at(1), nullptr), t);
    tagXcgTreeNode* in1 = ConvertTo(GetRightValueByExpression(operands.at(2), nullptr), t);
    // The slots of a Select are condition, value if true, value if false, so IN1 stands before
    // IN0. SEL(TRUE, 3, 7) gives 7.
    return make(kind::Select, qint8(t), {g, in1, in0});
}

// Builds a chain of Selects, one per input, each hanging in the false slot of the one before.
// MUX(K, a, b, c) becomes K <= 0 ? a : (K = 1 ? b : (K >= 2 ? c : a)).
tagXcgTreeNode* CIEC2STPOU::GetMUXOperatorLogicTreeNode(const QString& /*name*/, int t,
                                                       const QList<CExpression*>& operands)
{
    if (operands.size() < 2)
        return nullptr;
    // The first operand is the selector, the rest are inputs. The size test above guarantees at
    // least one input, so the loop below runs and open is set when it ends.
    const int m = operands.size() - 1;
    QVector<tagXcgTreeNode*> inputs;
    for (int j = 0; j < m; ++j) {
        tagXcgTreeNode* v = ConvertTo(GetRightValueByExpression(operands.at(j + 1), nullptr), t);
        if (!v)
            return nullptr;
        inputs << v;
    }
    tagXcgTreeNode* selector = GetReusableRightValue(operands.first());
    if (!selector)
        return nullptr;
    // K <= 0 selects IN0, K = i INi, K >= m - 1 the last input; the rest IN0.
    tagXcgTreeNode* result = nullptr;
    tagXcgTreeNode* open = nullptr;
    for (int i = 0; i < m; ++i) {
        // Each test gets its own copy of the selector. A user function in it has already been
        // moved to a scratch local, so the copies do not call it again.
        tagXcgTreeNode* k = CopyXcgNode(selector);
        if (!k)
            return nullptr;
        // A Bool selector is read as the number 0 or 1, so that it can be compared with an index.
        if (k->valueType == vt::Bool)
            k->valueType = vt::UInt8;
        const qint8 kt = k->valueType;
        // Index 0 is tested first, so a single input uses Le and not Ge.
        const quint8 compare = i == 0 ? kind::Le : i == m - 1 ? kind::Ge : kind::Eq;
        tagXcgTreeNode* index = constant(vt::Int32, quint64(i));
        // The index starts as an Int32 constant and is converted when the selector has another
        // type, since both sides of the comparison must agree with kt.
        if (isComparison(k) || kt != vt::Int32)
            index = make(quint8(kind::convFrom(vt::Int32)), kt, {index});
        tagXcgTreeNode* select = make(kind::Select, qint8(t), {make(compare, kt, {k, index}), inputs.at(i)});
        if (!select)
            return nullptr;
        // open is the last Select made, whose false slot is still empty. The new Select goes
        // there; the first one becomes the root that is returned.
        if (open)
            vp::iec::tree::setSlot(open, 2, select);
        else
            result = select;
        open = select;
    }
    // Closes the chain. With two or more inputs the tests already cover every integer K; with one
    // input this is the value for K > 0.
    tagXcgTreeNode* otherwise = CopyXcgNode(inputs.first());
    if (!otherwise)
        return nullptr;
    vp::iec::tree::setSlot(open, 2, otherwise);
    return result;
}

namespace {

// Folds the operands pairwise, keeping the running result when it compares true against the next
// value. MAX(3, 7, 5) tests 3 > 7 and takes 7, then tests 7 > 5 and keeps 7. The comparison is
// strict, so of two equal values the later one is taken.
tagXcgTreeNode* minMax(CIEC2STPOU* pou, quint8 compare, int t, const QList<CExpression*>& operands)
{
    if (operands.size() < 2)
        return nullptr;
    // The comparison runs in the type from GetCompareXcgType while the chosen value is converted
    // to t, so the two may differ.
    const int ct = CIECPOU::GetCompareXcgType(t);
    QVector<tagXcgTreeNode*> values;
    for (CExpression* operand : operands) {
        tagXcgTreeNode* v = pou->GetReusableRightValue(operand);
        if (!v)
            return nullptr;
        values << v;
    }
    tagXcgTreeNode* result = values.first();
    for (int i = 0; i + 1 < values.size(); ++i) {
        // The running result appears in the test and again in the Select. Each step thus holds it
        // twice, and the tree about doubles with each further operand.
        tagXcgTreeNode* a = CIECPOU::CopyXcgNode(result);
        tagXcgTreeNode* b = CIECPOU::CopyXcgNode(values.at(i + 1));
        tagXcgTreeNode* test = make(compare, qint8(ct), {CIEC2STPOU::ConvertTo(a, ct),
                                                         CIEC2STPOU::ConvertTo(CIECPOU::CopyXcgNode(b), ct)});
        result = make(kind::Select, qint8(t),
                      {test, CIEC2STPOU::ConvertTo(CIECPOU::CopyXcgNode(a), t),
                       CIEC2STPOU::ConvertTo(CIECPOU::CopyXcgNode(b), t)});
        if (!result)
            return nullptr;
    }
    return result;
}

}  // namespace

tagXcgTreeNode* CIEC2STPOU::GetMAXOperatorLogicTreeNode(const QString& /*name*/, int t,
                                                       const QList<CExpression*>& operands)
{
    return minMax(this, kind::Gt, t, operands);
}

tagXcgTreeNode* CIEC2STPOU::GetMINOperatorLogicTreeNode(const QString& /*name*/, int t,
                                                       const QList<CExpression*>& operands)
{
    return minMax(this, kind::Lt, t, operands);
}

tagXcgTreeNode* CIEC2STPOU::GetLIMITOperatorLogicTreeNode(const QString& /*name*/, int t,
                                                         const QList<CExpression*>& operands)
{
    if (operands.size() < 3)
        return nullptr;
    // The bounds, the input and the result all use the comparison type e.
    const int e = CIECPOU::GetCompareXcgType(t);
    // All three operands are repeated below, so each is made reusable. Scratch entries are added
    // in the order MN, IN, MX.
    tagXcgTreeNode* mn = ConvertTo(GetReusableRightValue(operands.at(0)), e);
    tagXcgTreeNode* in = ConvertTo(GetReusableRightValue(operands.at(1)), e);
    tagXcgTreeNode* mx = ConvertTo(GetReusableRightValue(operands.at(2)), e);
    if (!mn || !in || !mx)
        return nullptr;
    // Each use takes its own copy; only mn and mx themselves go into the tree once, in the
    // outermost test.
    auto c = [](tagXcgTreeNode* n) { return CopyXcgNode(n); };
    const qint8 type = qint8(e);
    // MN < MX ? (IN < MN ? MN : (IN < MX ? IN : MX)) : MX
    tagXcgTreeNode* upper = make(kind::Select, type, {make(kind::Lt, type, {c(in), c(mx)}), c(in), c(mx)});
    tagXcgTreeNode* clamped = make(kind::Select, type, {make(kind::Lt, type, {c(in), c(mn)}), c(mn), upper});
    // LIMIT(0, 12, 10) passes 0 < 10, fails 12 < 0 and 12 < 10, and gives 10. If MN is not below
    // MX the result is MX whatever IN is: LIMIT(10, 5, 0) gives 0.
    return make(kind::Select, type, {make(kind::Lt, type, {mn, mx}), clamped, c(mx)});
}

// ---------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIEC2STPOU::GetArithmeticOperatorsLogicTreeNode(const QString& name, int t,
                                                                const QList<CExpression*>& operands)
{
    const QString upper = QUpper(name);
    if (upper == QLatin1String("ADD") || upper == QLatin1String("MUL") || upper == QLatin1String("SUB"))
        return GetAddMulSubLogicTreeNode(name, t, operands);
    if (upper == QLatin1String("DIV") || upper == QLatin1String("MOD"))
        return GetDivModLogicTreeNode(name, t, operands);
    return nullptr;
}

tagXcgTreeNode* CIEC2STPOU::GetAddMulSubLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands)
{
    if (operands.size() < 2)
        return nullptr;
    const QString upper = QUpper(name);
    // Outside address arithmetic an operand is converted to t. For an address result it keeps its
    // own type, because converting an integer offset to Address would hide which operand is the
    // pointer.
    auto adjust = [t](tagXcgTreeNode* v) -> tagXcgTreeNode* {
        if (!v)
            return nullptr;
        if (t != vt::Address)
            return ConvertTo(v, t);
        // Pointer arithmetic counts bytes; a BOOL or BIT counts as USINT.
        if (v->valueType == vt::Bool || v->valueType == vt::Bit)
            return make(quint8(kind::convFrom(v->valueType)), vt::UInt8, {v});
        return v;
    };
    tagXcgTreeNode* v0 = GetRightValueByExpression(operands.at(0), nullptr);
    tagXcgTreeNode* v1 = GetRightValueByExpression(operands.at(1), nullptr);
    if (!v0 || !v1)
        return nullptr;
    // The types are read before adjust runs, as a conversion to t can remove the Address type that
    // decides the operator.
    const bool oneAddress = (v0->valueType == vt::Address) != (v1->valueType == vt::Address);
    const bool twoAddresses = v0->valueType == vt::Address && v1->valueType == vt::Address;
    quint8 k = 0;
    qint8 type = qint8(t);
    if (upper == QLatin1String("ADD")) {
        k = oneAddress ? kind::AddrAdd : kind::Add;
    } else if (upper == QLatin1String("SUB")) {
        k = oneAddress ? kind::AddrSub : kind::Sub;
        // The difference of two pointers is a number, so the node is typed Int32 and not t.
        if (twoAddresses)
            type = vt::Int32;
    } else if (upper == QLatin1String("MUL")) {
        k = kind::Mul;
    } else {
        return nullptr;
    }
    v0 = adjust(v0);
    v1 = adjust(v1);
    if (!v0 || !v1)
        return nullptr;
    // AddrAdd takes the address in its first slot, so ADD(2, p) is turned into p + 2. Subtraction
    // keeps its order, since its operands can't be swapped.
    tagXcgTreeNode* result = k == kind::AddrAdd && v0->valueType != vt::Address ? make(k, type, {v1, v0})
                                                                                 : make(k, type, {v0, v1});
    // Further operands reuse the operator chosen from the first two: ADD(p, 2, 3) becomes (p + 2)
    // + 3 with AddrAdd both times.
    for (int i = 2; i < operands.size() && result; ++i) {
        tagXcgTreeNode* v = adjust(GetRightValueByExpression(operands.at(i), nullptr));
        result = k == kind::AddrAdd && type != vt::Address ? make(k, type, {v, result}) : make(k, type, {result, v});
    }
    return result;
}

tagXcgTreeNode* CIEC2STPOU::GetDivModLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands)
{
    if (operands.size() != 2)
        return nullptr;
    const QString upper = QUpper(name);
    quint8 k = 0;
    if (upper == QLatin1String("DIV"))
        k = kind::Div;
    else if (upper == QLatin1String("MOD"))
        k = kind::Mod;
    else
        return nullptr;
    // With protection on, the result is a Select that avoids the division when the divisor is 0;
    // without it, the plain division.
    const bool protect = NeedProtectDivideZero();
    tagXcgTreeNode* a = GetRightValueByExpression(operands.at(0), nullptr);
    // The dividend stands in both arms of the protected form, so the division gets a copy taken
    // before the original is converted.
    tagXcgTreeNode* a2 = ConvertTo(CopyXcgNode(a), t);
    a = ConvertTo(a, t);
    // A protected divisor is tested and divided by: evaluated once.
    tagXcgTreeNode* b = protect ? GetReusableRightValue(operands.last())
                                : GetRightValueByExpression(operands.last(), nullptr);
    // The test for 0 uses a copy of the divisor in its own type, before the conversion to t made
    // for the division.
    tagXcgTreeNode* zero = GetEqual0LogicTreeNode(CopyXcgNode(b));
    tagXcgTreeNode* division = make(k, qint8(t), {a2, ConvertTo(b, t)});
    if (!protect || !division)
        return division;
    // The fault call is made part of the value so that it runs when the divisor is 0. Its UInt8
    // result is converted to t and added to the dividend: 10 DIV 0 yields 10 plus whatever
    // Divide_By_0 returns.
    tagXcgTreeNode* fault = vp::iec::tree::systemCall(this, "Divide_By_0", vt::UInt8, {});
    if (t != vt::UInt8)
        fault = make(quint8(kind::convFrom(vt::UInt8)), qint8(t), {fault});
    tagXcgTreeNode* sum = a ? make(kind::Add, a->valueType, {a, fault}) : nullptr;
    // B = 0 ? A + Divide_By_0() : A DIV B
    return make(kind::Select, qint8(t), {zero, sum, division});
}

// A BOOL or BIT operand is inverted logically. Others are negated in the type that
// GetNEGIECDataTypePromoted gives, to which the operand is converted first; a type without a value
// type gives null.
tagXcgTreeNode* CIEC2STPOU::GetNegativeExpressionRightValue(CExpression* operand)
{
    if (!operand)
        return nullptr;
    tagXcgTreeNode* value = GetRightValueByExpression(operand, nullptr);
    if (!value)
        return nullptr;
    int type = operand->m_iecType;
    const bool logical = type == DT_BOOL || type == DT_BIT;
    if (!logical)
        type = GetNEGIECDataTypePromoted(type);
    const int x = vp::iec::valueTypeOf(type);
    if (x == vt::Invalid)
        return nullptr;
    return make(logical ? kind::LogicNot : kind::Negate, qint8(x), {ConvertTo(value, x)});
}

// ---------------------------------------------------------------------------
// User function calls and the FOR step
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIEC2STPOU::GetFunRealParameters(CSyntaxElement* element, tagXcgTreeNode** pre)
{
    auto* call = qobject_cast<CExpressionCALL*>(element);
    if (!call || call->m_kind != ExprKind::Call)
        return nullptr;
    QList<CExpression*> actuals;
    if (!call->CollectOperands(actuals))
        return nullptr;
    CPOU* callee = CGlobalFunc::GetPOU(call->m_name);
    const CLocalVarContainer* vars = callee ? callee->GetLocalVarContainer() : nullptr;
    if (!vars)
        return nullptr;
    // One calling convention: inputs, in-outs, outputs, the hidden result.
    // An ST call names the inputs and the in-outs.
    if (actuals.size() != vars->m_inputs.size() + vars->m_inOuts.size())
        return nullptr;
    std::vector<Argument> arguments;
    // One counter runs through inputs and in-outs, so the actuals must follow the callee's
    // declaration order. With two inputs and one in-out, actuals 0 and 1 are the inputs and 2 is
    // the in-out.
    int next = 0;
    for (CBaseDB* input : vars->m_inputs) {
        CExpression* actual = actuals.value(next++);
        if (!input || !actual)
            return nullptr;
        const int id = input->GetTypeID();
        // Simple types, enums and pointers are passed by value, converted to the parameter's
        // declared type. Strings, arrays and other compound inputs are passed by address.
        if (CIECDataTypeInfo::IsSimpleType(id) || id == DT_ENUM || id == DT_POINTER) {
            const int type = vp::iec::valueTypeOf(id);
            arguments.push_back({qint8(type), ConvertTo(GetRightValueByExpression(actual, pre), type)});
        } else {
            int ignored = -1;
            arguments.push_back({vt::Address, GetLeftValueByExpression(actual, ignored, pre)});
        }
    }
    for (CBaseDB* inOut : vars->m_inOuts) {
        CExpression* actual = actuals.value(next++);
        if (!inOut || !actual)
            return nullptr;
        int ignored = -1;
        // An in-out is passed by address whatever its type, because the callee works on the
        // caller's variable.
        arguments.push_back({vt::Address, GetLeftValueByExpression(actual, ignored, pre)});
    }
    for (CBaseDB* output : vars->m_outputs) {
        // The call does not name it: its value goes to a scratch temporary.
        tagXcgSymbol* symbol = output ? GetFunTempSymbol(output) : nullptr;
        tagXcgTreeNode* declaration = symbol ? symbolNode(kind::LocalDecl, vt::None, symbol) : nullptr;
        if (!declaration)
            return nullptr;
        // The temporary must be declared ahead of the call, since the argument is its address.
        PlaceDeclaration(declaration, pre);
        arguments.push_back({vt::Address, symbolNode(kind::LocalAddr, vt::Address, symbol)});
    }
    // A STRING result is returned through a buffer passed as the last argument. The buffer is
    // looked up as a local under the function's name in upper case and must already exist;
    // otherwise the list fails.
    if (call->m_iecType == DT_STRING) {
        tagXcgSymbol* buffer = nullptr;
        if (!LookupLocalSymbol(call->m_name.toUpper(), buffer) || !buffer)
            return nullptr;
        arguments.push_back({vt::Address, symbolNode(kind::LocalAddr, vt::Address, buffer)});
    }
    // The list is linked from the back, starting with an empty cell as its end: arguments a and b
    // become cell(a, cell(b, cell())). A call without arguments thus yields the lone end cell,
    // which differs from the null of a failure. One null argument makes the whole list null.
    tagXcgTreeNode* cells = make(kind::ArgCell, vt::None);
    for (auto it = arguments.rbegin(); it != arguments.rend() && cells; ++it)
        cells = it->second ? make(kind::ArgCell, it->first, {it->second, cells}) : nullptr;
    return cells;
}

tagXcgTreeNode* CIEC2STPOU::GetIntCompareWith0(CExpression* e, int compare)
{
    if (!e || compare < kind::Eq || compare > kind::Lt)
        return nullptr;
    tagXcgTreeNode* value = GetRightValueByExpression(e, nullptr);
    if (!value)
        return nullptr;
    // UInt32 keeps an unsigned comparison: 3000000000 converted to Int32 would read as -1294967296
    // and test as less than 0. Other types are compared as Int32.
    const qint8 type = value->valueType == vt::UInt32 ? vt::UInt32 : vt::Int32;
    return make(quint8(compare), type, {ConvertTo(value, type), constant(type, 0)});
}
