// Variable access trees: the address (left value) and the value (right
// value) of every variable reference, for ST expressions and for the
// recognised texts of graphical elements, with one addressing model: a
// global is its symbol, a function-block local the instance pointer plus
// the member offset, a function local a frame slot; members add their
// offset, array elements their element number times the element size.
//
// BIT variables, members and elements are addressed with BitAddr: their
// offsets count bits (the layout's rule), so a byte address plus a BIT
// offset would point elsewhere.
//
// A function block's VAR_IN_OUT is a 4-byte slot of its instance that holds
// the address of the caller's variable: inside the block, and wherever the
// member is named from outside, the variable is the place the slot points
// to. Only a call's parameter assignment writes the slot itself.
#include <iec/CIEC2STPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>
#include <iec/SyntaxTree.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <base/Local8.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tokenName;
using vp::iec::isChildPou;
using vp::iec::tree::constant;
using vp::iec::tree::make;
using vp::iec::tree::symbolNode;

namespace {

// Offset of a member or element: a BIT one is a bit offset (BitAddr).
tagXcgTreeNode* offsetAddress(bool bit, tagXcgTreeNode* base, tagXcgTreeNode* offset)
{
    // The kind decides the unit of the offset: 10 under BitAddr lies ten bits behind base, under
    // AddrAdd ten bytes. A null base or offset comes back as null through make, so callers hand in
    // unchecked operands.
    return make(bit ? kind::BitAddr : kind::AddrAdd, vt::Address, {base, offset});
}

// The address of an array element: base plus the element's offset, which
// the code generator checks against the array's extent (element count times
// the unit the offset counts), wherever the array lives.
tagXcgTreeNode* elementAddress(bool bit, tagXcgTreeNode* base, tagXcgTreeNode* offset, const CArrayDB* array,
                               int elementSize)
{
    tagXcgTreeNode* address = offsetAddress(bit, base, offset);
    if (address && array && elementSize > 0) {
        // Multiplied in 64 bits so that a large array cannot wrap into a small, wrong extent
        // before the range test. Ten elements of 2 bytes give 20. An unknown size (-1), a product
        // of zero or one above 0x7FFFFFFF leaves the node's extent as it was allocated.
        const quint64 extent = quint64(array->GetMemberCount()) * quint64(elementSize);
        if (extent > 0 && extent <= 0x7FFFFFFFu)
            address->extent = quint32(extent);
    }
    return address;
}

// The unit of an element offset of a graphical element's array: bits for
// BIT elements, else the element's bytes; -1 when unknown.
int graphicalElementSize(CArrayDB* array)
{
    // The first element stands for all of them, as the elements of an array share one type. An
    // empty array or a first element typed Gone has no usable size.
    CBaseDB* first = array && array->GetMemberCount() > 0 ? array->GetChild(0) : nullptr;
    if (!first || first->GetTypeID() == vp::TypeId::Gone)
        return -1;
    const int size = CIECPOU::GetBaseDBSize(first);
    if (size < 0)
        return -1;
    // The size is tested before the BIT case, so a BIT array whose element has no known size also
    // gives -1 and not 1.
    return array->GetMemberTypeID() == DT_BIT ? 1 : size;
}

// A negative offset is how the layout lookups report a member they did not find. Turning it into
// null here makes the address built around it null as well, instead of one that points in front of
// the base.
tagXcgTreeNode* offsetConst(int offset)
{
    return offset < 0 ? nullptr : constant(vt::Int32, quint64(quint32(offset)));
}

// The variable an in-out slot points to.
tagXcgTreeNode* throughSlot(tagXcgTreeNode* slot)
{
    // The read is typed Address because the slot's content is itself a place. The result can serve
    // as the base of further members and elements, or be read once more for the variable's value.
    return make(kind::MemRead, vt::Address, {slot});
}

// The address of the member `db` at `offset` in what `base` addresses: the
// variable an in-out member points to, else the member itself.
tagXcgTreeNode* memberAddress(const CBaseDB* db, tagXcgTreeNode* base, int offset)
{
    if (!base)
        return nullptr;
    // The in-out test comes before the BIT test: the slot holds an address and is placed by bytes,
    // even when the variable it points to is a BIT. With offset 8 the result is
    // MemRead(AddrAdd(base, 8)).
    if (CIECPOU::IsFBInOutMember(db))
        return throughSlot(offsetAddress(false, base, offsetConst(offset)));
    return offsetAddress(db && db->GetTypeID() == DT_BIT, base, offsetConst(offset));
}

CIEC2STPOU* stFather(CPOU* pou)
{
    // Null when there is no father or when the father is not of the ST class, so callers test the
    // result before they delegate to it.
    return dynamic_cast<CIEC2STPOU*>(pou ? pou->GetFatherPOU() : nullptr);
}

CIECPOU* iecFather(CPOU* pou)
{
    return dynamic_cast<CIECPOU*>(pou ? pou->GetFatherPOU() : nullptr);
}

bool byValueType(int typeId)
{
    // Types whose parameter slot holds the value itself. Other types, such as structures and
    // arrays, are passed as an address, which functionVariable tells apart by this answer.
    return CIECDataTypeInfo::IsSimpleType(typeId) || typeId == DT_ENUM || typeId == DT_POINTER;
}

// The address of a direct address: its place in its area, a bit of it for
// a BIT address.
tagXcgTreeNode* directAddress(int area, int offset, int bit, bool isBit)
{
    // Area and offset are folded into one constant, so the address needs no symbol. A negative
    // place means the area has no such offset.
    const int at = CGlobalFunc::GetDirectVarOffset(area, offset);
    if (at < 0)
        return nullptr;
    tagXcgTreeNode* a = constant(vt::Address, quint64(quint32(at)));
    if (!isBit)
        return a;
    // The place stays in bytes and the bit number is an operand of its own: place 100, bit 3
    // becomes BitAddr(100, 3).
    return make(kind::BitAddr, vt::Address, {a, constant(vt::Int32, quint64(quint32(bit)))});
}

bool isOutputOf(const CPOU* pou, const QString& name)
{
    const CLocalVarContainer* vars = pou->GetLocalVarContainer();
    // IEC identifiers ignore case, so the name is trimmed and put in upper case for the lookup;
    // the map's keys have to be in that form to be found.
    return vars && vars->m_outputMap.contains(name.trimmed().toUpper());
}

// The node that holds a function's own variable: its frame slot (a local),
// the address the caller passed (in-outs, outputs and inputs passed by
// address) or the parameter slot of a value input.
tagXcgTreeNode* functionVariable(CIECPOU* pou, const QString& name, int typeId, bool elementaryOrPointer)
{
    tagXcgSymbol* symbol = pou->GetSymbolInFun(name);
    if (!symbol)
        return nullptr;
    // SymbolValue takes the address stored in the parameter, ParamAddr the address of the
    // parameter itself. The start value stands for what no test below claims, such as a structure
    // input. The order matters: an INT output must be caught as an output before the elementary
    // test, or the code would use the slot that holds the caller's address as if it were the
    // variable.
    quint8 k = kind::SymbolValue;
    if (pou->IsFunPOUTempVar(name))
        k = kind::LocalAddr;
    else if (pou->IsFunPOUInOutVar(name) || isOutputOf(pou, name))
        // Outputs travel by address like in-outs (one calling convention).
        k = kind::SymbolValue;
    else if (elementaryOrPointer || CIECDataTypeInfo::IsSimpleType(typeId) || typeId == DT_ENUM)
        k = kind::ParamAddr;
    return symbolNode(k, vt::Address, symbol);
}

}  // namespace

// ---------------------------------------------------------------------------
// ST family
// ---------------------------------------------------------------------------

namespace {

// Bytes of an element of an array in ST (bits of a BIT element); -1 when
// unknown.
int stElementSize(CExpressionVariable* var)
{
    const auto* base = qobject_cast<const CExpressionVariable*>(var->m_pBase);
    int size = -1;
    // The size comes from where the element's type is fully described: for structures and function
    // blocks the array's element type text, for nested arrays the element's record, for strings
    // the declared capacity. Other types go by their type code alone.
    switch (var->m_iecType) {
    case DT_STRUCT:
    case DT_FB:
        size = base ? CGlobalFunc::GetTypeSize(base->m_elementTypeText) : -1;
        break;
    case DT_ARRAY: size = var->m_pDB ? CIECPOU::GetBaseDBSize(var->m_pDB) : -1; break;
    case DT_STRING: {
        const auto* s = qobject_cast<const CStringDB*>(var->m_pDB);
        size = s ? s->GetCapacity() : -1;
        break;
    }
    case DT_POINTER: {
        unsigned bytes = 0;
        // The size is taken from the call's output argument and trusted just when the call reports
        // success.
        size = CIECDataTypeInfo::GetMemorySizeOfIECType(bytes, DT_POINTER) ? int(bytes) : -1;
        break;
    }
    default: size = CGlobalFunc::GetTypeSize(CIECDataTypeInfo::GetIECType(var->m_iecType)); break;
    }
    return size;
}

// The array an ST element access indexes.
CArrayDB* stArrayOf(CExpressionVariable* var)
{
    // Here var is the element access and m_pBase the expression being indexed. The result is null
    // when that expression is no variable or its record is no array, and elementAddress then sets
    // no extent.
    const auto* base = qobject_cast<const CExpressionVariable*>(var ? var->m_pBase : nullptr);
    return base ? qobject_cast<CArrayDB*>(base->m_pDB) : nullptr;
}

}  // namespace

// Sums one zero-based, stride-weighted term per dimension and scales the sum by the element size.
// With lower bounds 1 and 0, strides 5 and 1 and 2-byte elements, a[2, 3] gives (2 - 1) * 5 + (3 -
// 0) * 1 = 8 elements, so 16 bytes.
tagXcgTreeNode* CIEC2STPOU::GetIntOffsetTreeNodeOfArrayPin(CExpressionVariable* var)
{
    if (!var || var->m_access != AccessKind::ArrayElement)
        return nullptr;
    const auto* base = qobject_cast<const CExpressionVariable*>(var->m_pBase);
    const int size = stElementSize(var);
    if (size < 0 || !base)
        return nullptr;
    auto* array = qobject_cast<CArrayDB*>(base->m_pDB);
    if (!array || !var->m_pSubscripts)
        return nullptr;
    const QVector<CExpression*>& subscripts = var->m_pSubscripts->m_subscripts;
    tagXcgTreeNode* sum = nullptr;
    // Dimensions count from 1 and the subscript vector from 0. QVector::value gives null past the
    // end, so an access with too few subscripts fails in GetArrayIndexRightValue instead of
    // reading outside the vector.
    for (int i = 1; i <= array->GetDimension(); ++i) {
        tagXcgTreeNode* term = GetArrayIndexRightValue(subscripts.value(i - 1), i, array);
        // The operands of Add and Mul must share one value type; a term of another type ends the
        // build.
        if (!term || term->valueType != vt::Int32)
            return nullptr;
        sum = sum ? make(kind::Add, vt::Int32, {sum, term}) : term;
        if (!sum)
            return nullptr;
    }
    return make(kind::Mul, vt::Int32, {sum, constant(vt::Int32, quint64(size))});
}

tagXcgTreeNode* CIEC2STPOU::GetArrayIndexRightValue(CExpression* subscript, int dimension, CArrayDB* array)
{
    if (!subscript || !array)
        return nullptr;
    tagXcgTreeNode* v = ConvertTo(GetRightValueByExpression(subscript, nullptr), vt::Int32);
    if (!v)
        return nullptr;
    const int start = array->GetDimensionStartPos(dimension);
    // The stride counts elements, not bytes; the caller multiplies by the element size once, after
    // all dimensions are summed.
    const quint64 stride = quint64(quint32(array->GetPinOffsetOfDimension(dimension)));
    auto bound = [](int value) { return constant(vt::Int32, quint64(quint32(value))); };
    if (!NeedProtectArrayIndexOverFlow()) {
        if (start == -1)
            return nullptr;
        return make(kind::Mul, vt::Int32,
                    {make(kind::Sub, vt::Int32, {v, bound(start)}), constant(vt::Int32, stride)});
    }
    // An index below the lower bound reads the first element, one above the
    // upper bound the last.
    const int end = array->GetDimensionEndPos(dimension);
    // A node has a single parent link, so a tree cannot hang in three places: the further uses of
    // the index get copies. Both copies are taken here, before v itself goes into the outer
    // comparison.
    tagXcgTreeNode* inner = make(kind::Select, vt::Int32,
                                 {make(kind::Lt, vt::Int32, {CopyXcgNode(v), bound(end)}), CopyXcgNode(v), bound(end)});
    // With bounds 1..10, index 12 gives inner 10 and stays 10; index 0 passes inner as 0 and
    // becomes 1 here; index 7 passes both tests unchanged.
    tagXcgTreeNode* clamped =
        make(kind::Select, vt::Int32, {make(kind::Lt, vt::Int32, {v, bound(start)}), bound(start), inner});
    // The lower bound is subtracted after clamping, so the factor lies between 0 and the
    // dimension's length less one.
    return make(kind::Mul, vt::Int32, {make(kind::Sub, vt::Int32, {clamped, bound(start)}), constant(vt::Int32, stride)});
}

// Adds one step, a member or an element, to the address of what contains it. The caller has
// already resolved base, in-out slots included, so nested accesses such as s.a[2] are built from
// the inside out by repeated calls.
tagXcgTreeNode* CIEC2STPOU::PartAddress(CExpressionVariable* var, tagXcgTreeNode* base)
{
    if (!var || !base)
        return nullptr;
    const bool bit = var->m_iecType == DT_BIT;
    if (var->m_access == AccessKind::Member) {
        const QString owner = var->m_pBase ? var->m_pBase->m_typeText : QString();
        // The path starts with a fixed "a." and not with the base's own name, so the offset
        // depends on the owner's type alone and not on which variable is accessed.
        const int offset = CGlobalFunc::GetMemberOffset(owner, QStringLiteral("a.") + tokenName(var));
        if (IsFBInOutMember(var->m_pDB))
            // The slot is a byte-placed address, also for a BIT in-out.
            return throughSlot(offsetAddress(false, base, offsetConst(offset)));
        return offsetAddress(bit, base, offsetConst(offset));
    }
    // A subscript that cannot be built gives a null offset, which elementAddress turns into a null
    // address.
    if (var->m_access == AccessKind::ArrayElement)
        return elementAddress(bit, base, GetIntOffsetTreeNodeOfArrayPin(var), stArrayOf(var), stElementSize(var));
    return nullptr;
}

// Takes the same base and offset as the in-out branch of PartAddress but stops at the slot,
// without the read that follows it. That is what a call needs to store the caller's address.
// Anything but an in-out member gives null. In-outs further up in the base are still followed;
// just the last step stays at the slot.
tagXcgTreeNode* CIEC2STPOU::InOutSlotAddress(CExpressionVariable* member)
{
    if (!member || member->m_access != AccessKind::Member || !IsFBInOutMember(member->m_pDB))
        return nullptr;
    int ignored = -1;
    tagXcgTreeNode* base = GetLeftValueByExpression(member->m_pBase, ignored, nullptr);
    const QString owner = member->m_pBase ? member->m_pBase->m_typeText : QString();
    const int offset = CGlobalFunc::GetMemberOffset(owner, QStringLiteral("a.") + tokenName(member));
    return base ? offsetAddress(false, base, offsetConst(offset)) : nullptr;
}

// Dispatches on the kind of expression. xcgType is written for direct addresses and for variables
// whose access is resolved; calls, address arithmetic and literals leave it untouched, so a caller
// that reads it must set it first. Null means the expression has no address.
tagXcgTreeNode* CIEC2STPOU::GetLeftValueByExpression(CExpression* e, int& xcgType, tagXcgTreeNode** pre)
{
    if (!e || e->m_kind == ExprKind::Const)
        return nullptr;
    if (e->m_kind == ExprKind::DirectAddress) {
        const auto* address = qobject_cast<const CExpressionDirectAddress*>(e);
        if (!address)
            return nullptr;
        xcgType = vp::iec::valueTypeOf(e->m_iecType);
        return directAddress(address->m_area, address->m_address, address->m_bit, e->m_iecType == DT_BIT);
    }
    if (e->m_kind == ExprKind::Variable) {
        auto* var = qobject_cast<CExpressionVariable*>(e);
        if (!var)
            return nullptr;
        // The scope has to be exactly 1 (global) or 0 (local); a variable with another value was
        // not resolved and gets no tree.
        if (var->m_scope == 1)
            return GetGlobalVarLeftValue(var, xcgType);
        if (var->m_scope == 0)
            return GetLocalVarLeftValue(var, xcgType);
        return nullptr;
    }
    if (auto* call = qobject_cast<CExpressionCALL*>(e))
        return call->CompileCall(this, pre);
    if (auto* op = qobject_cast<CExpressionBasic*>(e)) {
        // Address arithmetic.
        if (op->m_kind == ExprKind::Add || op->m_kind == ExprKind::Sub)
            return op->GetOperatorTreeNode(this, nullptr);
        return nullptr;
    }
    // A literal has a place because CreateDataNode puts its content into data; this is how a
    // STRING literal can be used through its address.
    if (auto* literal = qobject_cast<CExpressionInnerData*>(e))
        return literal->CreateDataNode(this);
    return nullptr;
}

// Resolves a variable by the POU that owns it: a program hands over to the global path, a child
// POU to its father, and a function or function block builds the address itself. Recursion runs
// along m_pBase until a root variable is reached.
tagXcgTreeNode* CIEC2STPOU::GetLocalVarLeftValue(CExpressionVariable* var, int& xcgType)
{
    if (!var)
        return nullptr;
    const quint8 type = GetPOUType();
    if (type == vp::PouType::Program)
        // A program's inputs and outputs are program variables: placed in the
        // data area with its other variables, reached by their program symbol.
        return GetGlobalVarLeftValue(var, xcgType);
    // A child POU works on its father's variables, and the father has to do the lookup because the
    // POU name and the symbols used below are those of the object the method runs on. The test
    // against this stops a POU that is its own father from recursing for ever.
    if (isChildPou(this)) {
        CIEC2STPOU* father = stFather(this);
        return father && father != this ? father->GetLocalVarLeftValue(var, xcgType) : nullptr;
    }
    if (type != vp::PouType::FunctionBlock && type != vp::PouType::Function)
        return nullptr;
    const QString name = tokenName(var);
    const bool bit = var->m_iecType == DT_BIT;
    switch (var->m_access) {
    case AccessKind::Root: {
        xcgType = vp::iec::valueTypeOf(var->m_iecType);
        if (type == vp::PouType::Function) {
            if (xcgType == vt::Invalid)
                return nullptr;
            // The declared type from the variable's record is preferred; the expression's type
            // stands in when there is no record.
            const int id = var->m_pDB ? var->m_pDB->GetTypeID() : var->m_iecType;
            return functionVariable(this, name, id, byValueType(id));
        }
        tagXcgSymbol* instance = nullptr;
        // The instance pointer is a parameter registered under the POU's own name, so its value is
        // the address of the current instance's data.
        if (!LookupParameterSymbol(GetPOUName(), instance) || !instance)
            return nullptr;
        const int offset = CGlobalFunc::GetMemberOffset(GetPOUName(), QStringLiteral("a.") + name);
        // A member at offset 8 becomes AddrAdd(instance, 8); an in-out at 8 becomes
        // MemRead(AddrAdd(instance, 8)). As in PartAddress, the slot is addressed by bytes
        // whatever the variable's type.
        if (IsFBPOUInOutVar(name))
            return throughSlot(
                offsetAddress(false, symbolNode(kind::SymbolValue, vt::Address, instance), offsetConst(offset)));
        return offsetAddress(bit, symbolNode(kind::SymbolValue, vt::Address, instance), offsetConst(offset));
    }
    case AccessKind::Member:
    case AccessKind::ArrayElement: {
        xcgType = vp::iec::valueTypeOf(var->m_iecType);
        int ignored = -1;
        // Goes back through the general dispatcher because the base may be any expression that has
        // an address, not just a local variable. The base's own type is dropped, so xcgType keeps
        // the type of the part.
        return PartAddress(var, GetLeftValueByExpression(var->m_pBase, ignored, nullptr));
    }
    default: return nullptr;
    }
}

// A root becomes the address of its symbol; members and elements are added to the address of their
// base by PartAddress, just as for locals. Programs reach their own variables through here too.
tagXcgTreeNode* CIEC2STPOU::GetGlobalVarLeftValue(CExpressionVariable* var, int& xcgType)
{
    if (!var)
        return nullptr;
    const QString name = var->m_pDB ? var->m_pDB->GetName() : QString();
    switch (var->m_access) {
    case AccessKind::Root:
    case AccessKind::ProgramVar: {
        xcgType = vp::iec::valueTypeOf(var->m_iecType);
        // Another program's variable is looked up with the program's name as well, since its own
        // name does not say which program it belongs to.
        tagXcgSymbol* symbol = var->m_access == AccessKind::Root ? LookupXcgSymbol(name)
                                                                 : LookupXcgSymbol(name, var->m_programName);
        // symbolNode builds a node for a null symbol too, so a failed lookup must be caught here
        // or the tree would carry an address without a target.
        return symbol ? symbolNode(kind::GlobalAddr, vt::Address, symbol) : nullptr;
    }
    case AccessKind::Member:
    case AccessKind::ArrayElement: {
        xcgType = vp::iec::valueTypeOf(var->m_iecType);
        int ignored = -1;
        return PartAddress(var, GetLeftValueByExpression(var->m_pBase, ignored, nullptr));
    }
    default: return nullptr;
    }
}

// Gives the tree that yields an expression's value. Constants become Const nodes, variables and
// direct addresses are read from their place, and strings stay addresses. Calls and operators
// compile themselves and receive pre unchanged.
tagXcgTreeNode* CIEC2STPOU::GetRightValueByExpression(CExpression* e, tagXcgTreeNode** pre)
{
    if (!e)
        return nullptr;
    // A value already bound to this expression goes before any new build. A copy is returned
    // because the same expression may be asked for again and a node can hang under one parent at a
    // time.
    if (tagXcgTreeNode* bound = m_scratchValues.value(e, nullptr))
        return CopyXcgNode(bound);
    switch (e->m_kind) {
    case ExprKind::Const: {
        tagXcgTreeNode* c = NewXcgTreeNode(kind::Const, qint8(vp::iec::valueTypeOf(e->m_iecType)));
        SetCNSTTreeNodeConstValue(c, qobject_cast<CExpressionConst*>(e));
        return c;
    }
    case ExprKind::EnumConst: {
        const auto* value = qobject_cast<const CExpressionEnumConst*>(e);
        // Enumerators are 16-bit INT values, and the cast keeps just those bits: -1 is stored as
        // 65535, with nothing set above the low word.
        return value ? constant(qint8(vp::iec::valueTypeOf(DT_INT)), quint64(quint16(value->m_enumValue))) : nullptr;
    }
    case ExprKind::InnerData: {
        // The value of a STRING is its address.
        int type = -1;
        return GetLeftValueByExpression(e, type, pre);
    }
    case ExprKind::DirectAddress: {
        int type = -1;
        tagXcgTreeNode* address = GetLeftValueByExpression(e, type, pre);
        // No test of address is needed, as make gives null for a null operand.
        return make(kind::MemRead, qint8(vp::iec::valueTypeOf(e->m_iecType)), {address});
    }
    case ExprKind::Variable: {
        auto* var = qobject_cast<CExpressionVariable*>(e);
        if (!var)
            return nullptr;
        // A variable marked m_isPointer is left out here: its value is the stored pointer, so it
        // goes on to the paths below, which read it as DT_POINTER.
        if (var->m_iecType == DT_STRING && !var->m_isPointer) {
            // A STRING is used through its address.
            int type = -1;
            return GetLeftValueByExpression(e, type, pre);
        }
        if (var->m_scope == 1)
            return GetGlobalVarRightValue(var);
        if (var->m_scope == 0)
            return GetLocalVarRightValue(var);
        return nullptr;
    }
    default: break;
    }
    // The class name has to match exactly, unlike a qobject_cast, which also accepts derived
    // classes. That is what makes the static_casts below valid.
    const QLatin1String className(e->metaObject()->className());
    if (className == QLatin1String("CExpressionCALL"))
        return static_cast<CExpressionCALL*>(e)->CompileCall(this, pre);
    if (className == QLatin1String("CExpressionBasic"))
        return static_cast<CExpressionBasic*>(e)->GetOperatorTreeNode(this, pre);
    return nullptr;
}

// Reads through the address from GetLocalVarLeftValue, so frame slots, instance members and
// followed in-outs all end in the same MemRead. A child POU needs no case here because the left
// value already delegates to the father.
tagXcgTreeNode* CIEC2STPOU::GetLocalVarRightValue(CExpressionVariable* var)
{
    if (!var)
        return nullptr;
    if (GetPOUType() == vp::PouType::Program)
        return GetGlobalVarRightValue(var);
    int ignored = -1;
    tagXcgTreeNode* address = GetLocalVarLeftValue(var, ignored);
    // The pointer mark overrides the type code: for a pointer the type read is that of the stored
    // address, not of what it points to.
    const int type = var->m_isPointer ? int(DT_POINTER) : var->m_iecType;
    const int value = vp::iec::valueTypeOf(type);
    if (value == vt::Invalid)
        return nullptr;
    return make(kind::MemRead, qint8(value), {address});
}

// A root variable is read in one step by a SymbolValue node, without computing its address.
// Members and elements have no symbol of their own and are read with MemRead over their left
// value.
tagXcgTreeNode* CIEC2STPOU::GetGlobalVarRightValue(CExpressionVariable* var)
{
    if (!var)
        return nullptr;
    const QString name = var->m_pDB ? var->m_pDB->GetName() : QString();
    switch (var->m_access) {
    case AccessKind::Root:
    case AccessKind::ProgramVar: {
        const int value = vp::iec::valueTypeOf(var->m_isPointer ? int(DT_POINTER) : var->m_iecType);
        if (value == vt::Invalid)
            return nullptr;
        tagXcgSymbol* symbol = var->m_access == AccessKind::Root ? LookupXcgSymbol(name)
                                                                 : LookupXcgSymbol(name, var->m_programName);
        return symbol ? symbolNode(kind::SymbolValue, qint8(value), symbol) : nullptr;
    }
    case AccessKind::ArrayElement: {
        int ignored = -1;
        const int value = vp::iec::valueTypeOf(var->m_isPointer ? int(DT_POINTER) : var->m_iecType);
        // The address is built last, as an operand; when a subscript or the base fails, the null
        // reaches make and the read is null too.
        return make(kind::MemRead, qint8(value), {GetGlobalVarLeftValue(var, ignored)});
    }
    case AccessKind::Member: {
        const int id = var->m_isPointer ? int(DT_POINTER) : var->m_iecType;
        // Only an elementary or pointer member has a value of its own.
        if (!CIECDataTypeInfo::IsSimpleType(id) && id != DT_POINTER && id != DT_ENUM)
            return nullptr;
        int ignored = -1;
        return make(kind::MemRead, qint8(vp::iec::valueTypeOf(id)), {GetGlobalVarLeftValue(var, ignored)});
    }
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Graphical family
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIECPOU::GetIntOffsetTreeNodeOfArrayPin(CTextInfoVariable* var)
{
    // The graphical counterpart of the ST method with the same result: zero-based index times
    // stride, summed over the subscripts and scaled by the element's unit. It works on recognised
    // text records, so the subscripts are records as well and are built by
    // GetRightValueByTextInfo.
    auto* array = var ? qobject_cast<CArrayDB*>(var->container) : nullptr;
    if (!array || array->GetMemberCount() == 0 || !var->subscripts)
        return nullptr;
    const int unit = graphicalElementSize(array);
    if (unit < 0)
        return nullptr;
    const quint64 elementSize = quint64(unit);
    const QVector<int> bounds = array->GetBounds();
    const bool protect = NeedProtectArrayIndexOverFlow();
    // Starting from a constant zero lets the loop add each term in the same way; one subscript
    // gives Add(0, term).
    tagXcgTreeNode* sum = constant(vt::Int32, 0);
    for (int i = 1; i <= var->subscripts->size(); ++i) {
        // Bounds lie in pairs, lower before upper: dimension 1 at positions 0 and 1, dimension 2
        // at 2 and 3. A subscript without its pair, as when the text has more subscripts than the
        // array has dimensions, ends the build.
        if (bounds.size() < 2 * i)
            return nullptr;
        tagXcgTreeNode* e = GetRightValueByTextInfo(var->subscripts->at(i - 1));
        if (!e)
            return nullptr;
        // Unlike the ST method, which converts through ConvertTo, a conversion node is put on top
        // here. A negative answer means that no operator leads from this type to Int32.
        if (e->valueType != vt::Int32) {
            const int conversion = GetXcgTypeTransferOperatorType(e->valueType);
            if (conversion < 0)
                return nullptr;
            e = make(quint8(conversion), vt::Int32, {e});
        }
        auto bound = [](int value) { return constant(vt::Int32, quint64(quint32(value))); };
        const int lo = bounds.at(2 * i - 2);
        const int hi = bounds.at(2 * i - 1);
        if (protect) {
            // Copies go into the upper test first, while e is not yet part of another tree. With
            // bounds 1..10, index 12 becomes 10 here, while 0 passes and is raised to 1 by the
            // outer Select. Le instead of Lt changes nothing at the limits, as both branches are
            // equal there.
            tagXcgTreeNode* inner =
                make(kind::Select, vt::Int32,
                     {make(kind::Le, vt::Int32, {CopyXcgNode(e), bound(hi)}), CopyXcgNode(e), bound(hi)});
            e = make(kind::Select, vt::Int32, {make(kind::Le, vt::Int32, {e, bound(lo)}), bound(lo), inner});
        }
        // Uses the lower bound even without clamping, so the term is zero for the first element of
        // the dimension: in 1..10 with stride 1, index 1 gives 0 and index 4 gives 3.
        tagXcgTreeNode* term = make(kind::Mul, vt::Int32,
                                    {constant(vt::Int32, quint64(quint32(array->GetPinOffsetOfDimension(i)))),
                                     make(kind::Sub, vt::Int32, {e, bound(lo)})});
        sum = make(kind::Add, vt::Int32, {sum, term});
        if (!sum)
            return nullptr;
    }
    // The unit decides what the offset counts: element 9 of a BIT array gives 9 bits, of a 2-byte
    // type 18 bytes. elementAddress later picks BitAddr or AddrAdd to match, so both sides must
    // agree on which arrays are BIT.
    return make(kind::Mul, vt::Int32, {sum, constant(vt::Int32, elementSize)});
}

// The value side for recognised texts. The record's text type selects which of its info parts may
// be read; a part that is null, or a kind not listed, gives no tree.
tagXcgTreeNode* CIECPOU::GetRightValueByTextInfo(CElementTextInfo* record)
{
    if (!record)
        return nullptr;
    switch (record->GetTextType()) {
    case TextType::Variable: {
        CTextInfoVariable* var = record->GetVariableInfo();
        if (!var)
            return nullptr;
        if (var->isGlobal == 1)
            return GetGlobalVarRightValue(var);
        if (var->isGlobal == 0)
            return GetLocalVarRightValue(var);
        return nullptr;
    }
    case TextType::Const: {
        const CTextInfoConst* c = record->GetConstInfo();
        if (!c)
            return nullptr;
        tagXcgTreeNode* n = NewXcgTreeNode(kind::Const, qint8(vp::iec::valueTypeOf(c->type)));
        SetCNSTTreeNodeConstValue(n, c);
        return n;
    }
    case TextType::EnumConst: {
        const CTextInfoEnumConst* e = record->GetEnumConstInfo();
        return e ? constant(qint8(vp::iec::valueTypeOf(DT_INT)), quint64(quint16(e->value))) : nullptr;
    }
    case TextType::DirectAddress: {
        // type is filled in by the call below. If that fails, type may still be -1, but the
        // address is null then and make builds no node with it.
        int type = -1;
        tagXcgTreeNode* address = GetLeftValueByTextInfo(record, type);
        return make(kind::MemRead, qint8(type), {address});
    }
    case TextType::StringConst: {
        const CTextInfoInnerData* data = record->GetInnerDataInfo();
        // The data node is the string's address, which is also its value.
        return data ? CreateXCGDataNode(data->GetDataType(), data->GetData()) : nullptr;
    }
    default: return nullptr;
    }
}

tagXcgTreeNode* CIECPOU::GetLeftValueByTextInfo(CElementTextInfo* record, int& xcgType)
{
    if (!record)
        return nullptr;
    // Numeric and enumeration constants fall to the default and give null: they have no place in
    // memory. A string constant has one, but leaves xcgType untouched.
    switch (record->GetTextType()) {
    case TextType::Variable: {
        CTextInfoVariable* var = record->GetVariableInfo();
        if (!var)
            return nullptr;
        if (var->isGlobal == 1)
            return GetGlobalVarLeftValue(var, xcgType);
        if (var->isGlobal == 0)
            return GetLocalVarLeftValue(var, xcgType);
        return nullptr;
    }
    case TextType::DirectAddress: {
        const CTextInfoDirectAddress* address = record->GetDirectAddressInfo();
        if (!address)
            return nullptr;
        xcgType = vp::iec::valueTypeOf(address->type);
        return directAddress(address->area, address->offset, address->bit, address->type == DT_BIT);
    }
    case TextType::StringConst: {
        const CTextInfoInnerData* data = record->GetInnerDataInfo();
        return data ? CreateXCGDataNode(data->GetDataType(), data->GetData()) : nullptr;
    }
    default: return nullptr;
    }
}

// Recognises the text first and then builds from the record. If recognition fails the result is
// null and xcgType keeps the caller's value.
tagXcgTreeNode* CIECPOU::GetLeftValueByVarText(const QString& text, int& xcgType)
{
    CElementTextInfo record;
    return RecognizeWithoutError(text, record) ? GetLeftValueByTextInfo(&record, xcgType) : nullptr;
}

tagXcgTreeNode* CIECPOU::GetRightValueByVarText(const QString& text)
{
    CElementTextInfo record;
    return RecognizeWithoutError(text, record) ? GetRightValueByTextInfo(&record) : nullptr;
}

tagXcgTreeNode* CIECPOU::GetFBVarPointer(const QString& text)
{
    int ignored = -1;
    return GetLeftValueByVarText(text, ignored);
}

// The graphical counterpart of InOutSlotAddress: the place of the slot itself, for storing the
// caller's address in it. The text must name a variable that is a function-block instance, and the
// pin must be one of its in-out members; otherwise the result is null.
tagXcgTreeNode* CIECPOU::GetFBInOutSlot(const QString& instanceText, const QString& pin)
{
    CElementTextInfo record;
    if (!RecognizeWithoutError(instanceText, record))
        return nullptr;
    // The text type is checked before the variable part is read, because the record may hold a
    // constant or a direct address instead.
    const CTextInfoVariable* var = record.GetTextType() == TextType::Variable ? record.GetVariableInfo() : nullptr;
    auto* instance = var ? qobject_cast<CFunctionBlockDB*>(var->db) : nullptr;
    if (!instance)
        return nullptr;
    CBaseDB* member = nullptr;
    if (!instance->Lookup(pin, member) || !IsFBInOutMember(member))
        return nullptr;
    int ignored = -1;
    tagXcgTreeNode* base = GetLeftValueByTextInfo(&record, ignored);
    // The offset is looked up with the member's recorded name, not with the pin text the caller
    // passed. It counts bytes, as the slot is an address.
    const int offset = CGlobalFunc::GetDirMemberOffset(instance->GetType(), member->GetName());
    return base ? offsetAddress(false, base, offsetConst(offset)) : nullptr;
}

// Works like the ST method of the same name, but follows var->parent from the accessed part up to
// the root record. For a local s.a[2] the element calls itself for the member a, that one for the
// root s, and the offsets are added on the way back.
tagXcgTreeNode* CIECPOU::GetLocalVarLeftValue(CTextInfoVariable* var, int& xcgType)
{
    if (!var)
        return nullptr;
    int parentType = 0;
    const quint8 type = GetPOUType();
    if (type == vp::PouType::Program)
        // A program's inputs and outputs are program variables (see the ST family).
        return GetGlobalVarLeftValue(var, xcgType);
    // The father resolves the name with its own symbols and POU type. A father equal to this would
    // recurse without end, so it counts as none.
    if (isChildPou(this)) {
        CIECPOU* father = iecFather(this);
        return father && father != this ? father->GetLocalVarLeftValue(var, xcgType) : nullptr;
    }
    // The element's own record decides when there is one; the array's member type stands in when
    // the access has no record.
    auto elementIsBit = [](const CTextInfoVariable* v) {
        const auto* array = qobject_cast<const CArrayDB*>(v->container);
        return (v->db && v->db->GetTypeID() == DT_BIT) || (!v->db && array && array->GetMemberTypeID() == DT_BIT);
    };
    if (type == vp::PouType::FunctionBlock) {
        // Looked up before the access kind is known, so an unknown instance ends the build for
        // parts as well as for roots.
        tagXcgSymbol* instance = nullptr;
        if (!LookupParameterSymbol(GetPOUName(), instance) || !instance)
            return nullptr;
        switch (var->accessKind) {
        case AccessKind::Root: {
            if (!var->db)
                return nullptr;
            // A STRING reports Address as its type, since it is used through its address and not
            // loaded as a value.
            xcgType = var->db->GetTypeID() == DT_STRING ? vt::Address : vp::iec::valueTypeOf(var->db->GetTypeID());
            const int offset = CGlobalFunc::GetMemberOffset(GetPOUName(), QStringLiteral("a.") + var->db->GetName());
            if (IsFBPOUInOutVar(var->db->GetName()))
                return throughSlot(offsetAddress(false, symbolNode(kind::SymbolValue, vt::Address, instance),
                                                 offsetConst(offset)));
            return offsetAddress(var->db->GetTypeID() == DT_BIT,
                                 symbolNode(kind::SymbolValue, vt::Address, instance), offsetConst(offset));
        }
        case AccessKind::ArrayElement: {
            auto* array = qobject_cast<CArrayDB*>(var->container);
            if (!array || array->GetMemberCount() == 0)
                return nullptr;
            xcgType = vp::iec::valueTypeOf(array->GetMemberTypeID());
            // The parent's type goes into parentType so that xcgType keeps the type of the
            // element. The index is built just when the base exists, since its nodes would be of
            // no use without one.
            tagXcgTreeNode* base = GetLocalVarLeftValue(var->parent, parentType);
            tagXcgTreeNode* index = base ? GetIntOffsetTreeNodeOfArrayPin(var) : nullptr;
            return elementAddress(elementIsBit(var), base, index, array, graphicalElementSize(array));
        }
        case AccessKind::Member: {
            if (!var->db || !var->container)
                return nullptr;
            xcgType = vp::iec::valueTypeOf(var->db->GetTypeID());
            tagXcgTreeNode* base = GetLocalVarLeftValue(var->parent, parentType);
            // The container's type gives the offset. memberAddress then follows the slot when the
            // member is an in-out of a nested function block.
            const int offset = CGlobalFunc::GetDirMemberOffset(var->container->GetType(), var->db->GetName());
            return memberAddress(var->db, base, offset);
        }
        default: return nullptr;
        }
    }
    if (type != vp::PouType::Function)
        return nullptr;
    switch (var->accessKind) {
    case AccessKind::Root: {
        if (!var->db)
            return nullptr;
        const int id = var->db->GetTypeID();
        xcgType = id == DT_STRING ? vt::Address : vp::iec::valueTypeOf(id);
        if (xcgType == vt::Invalid)
            return nullptr;
        // The name is taken from the record, and functionVariable picks the node kind from the
        // role the variable has in the function: local, in-out, output or input.
        return functionVariable(this, var->db->GetName(), id, false);
    }
    case AccessKind::Member: {
        // In a function the root may be an address the caller passed or a frame slot; the member's
        // offset is added in the same way to both.
        tagXcgTreeNode* base = GetLocalVarLeftValue(var->parent, parentType);
        if (!base || !var->db || !var->container)
            return nullptr;
        xcgType = vp::iec::valueTypeOf(var->db->GetTypeID());
        // By the container's type alone: an element of an array of
        // structures is named "[i]", which a member path cannot start with.
        const int offset = CGlobalFunc::GetDirMemberOffset(var->container->GetType(), var->db->GetName());
        return memberAddress(var->db, base, offset);
    }
    case AccessKind::ArrayElement: {
        tagXcgTreeNode* base = GetLocalVarLeftValue(var->parent, parentType);
        if (!base)
            return nullptr;
        auto* array = qobject_cast<CArrayDB*>(var->container);
        // Without an array the type is unknown (-1). The index method then gives null for the same
        // reason, so no address results.
        const int element = array ? array->GetMemberTypeID() : -1;
        xcgType = vp::iec::valueTypeOf(element);
        return elementAddress(element == DT_BIT, base, GetIntOffsetTreeNodeOfArrayPin(var), array,
                              graphicalElementSize(array));
    }
    default: return nullptr;
    }
}

// Follows the parents as the local version does, but the root is a symbol's address, found by name
// or, for another program's variable, by name and program.
tagXcgTreeNode* CIECPOU::GetGlobalVarLeftValue(CTextInfoVariable* var, int& xcgType)
{
    if (!var)
        return nullptr;
    int parentType = 0;
    switch (var->accessKind) {
    case AccessKind::Root:
    case AccessKind::ProgramVar: {
        if (!var->db)
            return nullptr;
        xcgType = vp::iec::valueTypeOf(var->db->GetTypeID());
        // The two access kinds differ in the lookup alone; the address node built from the symbol
        // is the same.
        tagXcgSymbol* symbol = var->accessKind == AccessKind::Root
                                   ? LookupXcgSymbol(var->db->GetName())
                                   : LookupXcgSymbol(var->db->GetName(), var->programName);
        return symbol ? symbolNode(kind::GlobalAddr, vt::Address, symbol) : nullptr;
    }
    case AccessKind::Member: {
        if (!var->db || !var->container)
            return nullptr;
        xcgType = vp::iec::valueTypeOf(var->db->GetTypeID());
        // A parent that cannot be resolved gives null, which memberAddress passes on without using
        // the offset.
        tagXcgTreeNode* base = GetGlobalVarLeftValue(var->parent, parentType);
        // By the container's type alone, as for a function's locals.
        const int offset = CGlobalFunc::GetDirMemberOffset(var->container->GetType(), var->db->GetName());
        return memberAddress(var->db, base, offset);
    }
    case AccessKind::ArrayElement: {
        auto* array = qobject_cast<CArrayDB*>(var->container);
        if (!array || array->GetMemberCount() == 0)
            return nullptr;
        xcgType = vp::iec::valueTypeOf(array->GetMemberTypeID());
        tagXcgTreeNode* base = GetGlobalVarLeftValue(var->parent, parentType);
        // Must agree with graphicalElementSize, which counts the offset in bits for a BIT array: a
        // byte address over such an offset would land eight times too far.
        const bool bit = var->db ? var->db->GetTypeID() == DT_BIT : array->GetMemberTypeID() == DT_BIT;
        return base ? elementAddress(bit, base, GetIntOffsetTreeNodeOfArrayPin(var), array, graphicalElementSize(array))
                    : nullptr;
    }
    default: return nullptr;
    }
}

// Reads the variable through its local address with the type the left value reported. Programs and
// child POUs are sent on first, so that the choice between a symbol's value and a memory read is
// made by the POU that owns the variable.
tagXcgTreeNode* CIECPOU::GetLocalVarRightValue(CTextInfoVariable* var)
{
    if (!var)
        return nullptr;
    if (GetPOUType() == vp::PouType::Program)
        return GetGlobalVarRightValue(var);
    if (isChildPou(this)) {
        CIECPOU* father = iecFather(this);
        return father && father != this ? father->GetLocalVarRightValue(var) : nullptr;
    }
    int type = -1;
    tagXcgTreeNode* address = GetLocalVarLeftValue(var, type);
    if (!address)
        return nullptr;
    const auto* array = qobject_cast<const CArrayDB*>(var->container);
    // An element may have no record of its own; the array's member type then tells whether it is a
    // STRING.
    const bool string = var->db ? var->db->GetTypeID() == DT_STRING : array && array->GetMemberTypeID() == DT_STRING;
    // A STRING's value is its address.
    return string ? address : make(kind::MemRead, qint8(type), {address});
}

// Like the ST version, reads roots straight from their symbol and parts through their address.
// Strings are the exception at each level and give the address alone.
tagXcgTreeNode* CIECPOU::GetGlobalVarRightValue(CTextInfoVariable* var)
{
    if (!var)
        return nullptr;
    switch (var->accessKind) {
    case AccessKind::Root: {
        if (!var->db)
            return nullptr;
        tagXcgSymbol* symbol = LookupXcgSymbol(var->db->GetName());
        if (!symbol)
            return nullptr;
        const int id = var->db->GetTypeID();
        if (id == DT_STRING)
            return symbolNode(kind::GlobalAddr, vt::Address, symbol);
        // A pointer to a string is read as a plain address: the content of the variable is already
        // the place of the text, which is the form a STRING value has elsewhere.
        if (const auto* pointer = qobject_cast<const CPointerDB*>(var->db)) {
            if (CStringDB::IsStringType(pointer->GetPointerType(), true))
                return make(kind::MemRead, vt::Address, {symbolNode(kind::GlobalAddr, vt::Address, symbol)});
        }
        return symbolNode(kind::SymbolValue, qint8(vp::iec::valueTypeOf(id)), symbol);
    }
    case AccessKind::ProgramVar: {
        if (!var->db)
            return nullptr;
        tagXcgSymbol* symbol = LookupXcgSymbol(var->db->GetName(), var->programName);
        return symbol ? symbolNode(kind::SymbolValue, qint8(vp::iec::valueTypeOf(var->db->GetTypeID())), symbol) : nullptr;
    }
    case AccessKind::Member: {
        int type = -1;
        tagXcgTreeNode* address = GetGlobalVarLeftValue(var, type);
        if (!address)
            return nullptr;
        // The type was set by GetGlobalVarLeftValue from the member's record, so the read has the
        // member's width and not that of its container.
        return var->db && var->db->GetTypeID() == DT_STRING ? address : make(kind::MemRead, qint8(type), {address});
    }
    case AccessKind::ArrayElement: {
        int type = -1;
        tagXcgTreeNode* address = GetGlobalVarLeftValue(var, type);
        auto* array = qobject_cast<CArrayDB*>(var->container);
        if (!address || !array)
            return nullptr;
        // The type is taken from the first element, as the accessed record may be missing when the
        // subscript is not constant.
        CBaseDB* first = array->GetChild(0);
        return first && first->GetTypeID() == DT_STRING ? address : make(kind::MemRead, qint8(type), {address});
    }
    default: return nullptr;
    }
}

// Addresses a temporary, or a part inside one, with an offset worked out in full here, so the tree
// holds constants and no index arithmetic. path leads from the temporary to the container of
// target. Without a path target is the temporary itself, and result is then written even if no
// symbol was found; with a path a failure leaves result as the caller set it.
void CIECPOU::CreateTempVarLeftValueTreeNode(QList<CBaseDB*>* path, tagXcgTreeNode*& result, CBaseDB* target)
{
    if (!path || path->isEmpty()) {
        tagXcgTreeNode* t = NewXcgTreeNode(kind::LocalAddr, vt::Address);
        tagXcgSymbol* symbol = nullptr;
        if (t && target && LookupLocalSymbol(target->GetName(), symbol))
            vp::xcg::setValuePointer(t, symbol);
        result = t;
        return;
    }
    tagXcgSymbol* symbol = nullptr;
    if (!LookupLocalSymbol(path->first()->GetName(), symbol) || !symbol)
        return;
    tagXcgTreeNode* t = symbolNode(kind::LocalAddr, vt::Address, symbol);
    // Byte offset of the target's container; a BIT target adds its bit
    // offset through BitAddr.
    qint64 bytes = 0;
    int bitOffset = -1;
    QString typeName = path->first()->GetType();
    CBaseDB* previous = path->first();
    // The temporary itself adds no offset, so the steps start behind it and end with the target.
    // Each offset is measured inside the type of the step before, which typeName and previous
    // carry along.
    QList<CBaseDB*> steps = path->mid(1);
    steps.append(target);
    for (CBaseDB* r : steps) {
        if (!r)
            return;
        int offset = 0;
        // An array has no named members to look up, so its elements are placed by index; other
        // containers go through the layout of their type.
        if (typeName.compare(QLatin1String("ARRAY"), Qt::CaseInsensitive) != 0) {
            offset = CGlobalFunc::GetDirMemberOffset(typeName, r->GetName());
        } else {
            const auto* array = qobject_cast<const CArrayDB*>(previous);
            // Elements lie one behind the other: index 3 of 4-byte elements is at 12. For BIT
            // elements the plain index is the offset, because it counts bits.
            offset = array ? GetBaseDBSize(r) * array->GetPinIndex(r->GetName()) : -1;
            if (r->GetTypeID() == DT_BIT && array)
                offset = array->GetPinIndex(r->GetName());
        }
        if (offset < 0)
            return;
        // Just the target can end in a bit offset. With a container at byte 8 and a BIT target at
        // 3, bytes stays 8 and bitOffset becomes 3; a byte-sized target at 4 would make bytes 12
        // instead.
        if (r == target && r->GetTypeID() == DT_BIT)
            bitOffset = offset;
        else
            bytes += offset;
        typeName = r->GetType();
        previous = r;
    }
    tagXcgTreeNode* address = bytes != 0 ? make(kind::AddrAdd, vt::Address, {t, constant(vt::Int32, quint64(bytes))}) : t;
    // Zero is a valid bit offset, so -1 marks the absence of a BIT target. The case above gives
    // BitAddr(AddrAdd(temporary, 8), 3): the byte step has to be inside, since the outer offset
    // counts bits.
    if (bitOffset >= 0)
        address = make(kind::BitAddr, vt::Address, {address, constant(vt::Int32, quint64(bitOffset))});
    if (address)
        result = address;
}

namespace {

// A member of a structured record by name; the temporaries of an instance too.
CBaseDB* memberOf(const CBaseDB* record, const QString& name)
{
    // Accepting null lets callers chain lookups and test after the last one.
    if (!record)
        return nullptr;
    CBaseDB* found = nullptr;
    // Members are tried before temporaries, so a member hides a temporary of the same name. The
    // const_cast is there because Lookup is not a const method.
    if (const_cast<CBaseDB*>(record)->Lookup(name, found) && found)
        return found;
    if (const auto* fb = qobject_cast<const CFunctionBlockDB*>(record)) {
        for (CBaseDB* temp : fb->GetTemps())
            if (temp && temp->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return temp;
    }
    return nullptr;
}

}  // namespace

// Finds the record that the access chain.name has inside container. result is written just on
// success, so a caller should set it beforehand to tell a miss from a hit.
void CIECPOU::GetFBInstanceSubVar(const CBaseDB* container, CBaseDB*& result, CTextInfoVariable* chain,
                                  const QString& name)
{
    if (!container)
        return;
    if (!chain) {
        if (CBaseDB* found = memberOf(container, name))
            result = found;
        return;
    }
    // The links' names from the given link up to the root, outermost first.
    QStringList names;
    // Walks from the innermost link to the root and prepends, which turns the order round. For
    // s.a.b the loop leaves names as [a, b] and link at s. A link without a record, as an array
    // element may be, contributes its text instead.
    const CTextInfoVariable* link = chain;
    for (; link->parent; link = link->parent)
        names.prepend(link->db ? link->db->GetName() : link->nameText);
    if (!link->db)
        return;
    // The root is looked up inside container and its own record is not used, so the same names are
    // resolved against that container's records.
    const CBaseDB* current = memberOf(container, link->db->GetName());
    for (const QString& step : qAsConst(names)) {
        current = memberOf(current, step);
        if (!current)
            return;
    }
    // With names [a, b] and name x, the records visited are s, a, b and then x. If the root was
    // not found and there were no further steps, current is null here and memberOf gives null.
    if (CBaseDB* found = memberOf(current, name))
        result = found;
}
