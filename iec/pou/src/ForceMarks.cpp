// Force marks: a forced variable keeps its forced value, so every
// assignment to a target that can be forced runs only while the target's
// mark is clear. The marks mirror the data area cell for cell at the data
// area's total size beyond it; global and program variables also have
// force-mark symbols of their own.
//
// A mark is read in the width of its target: a BIT target's mark is a bit
// (BIT), every other one a byte (BOOL).
#include <iec/CIEC2STPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxTree.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <base/Local8.h>
#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CCFGInfo.h>
#include <sharedinfo/CGlobalFunc.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tokenName;
using vp::iec::isChildPou;
using vp::iec::tree::constant;
using vp::iec::tree::make;
using vp::iec::tree::symbolNode;

namespace {

// Only the value 1 switches on forcing of variables. Direct addresses do not depend on it; they
// have their own setting, GetSupportDirectForce.
bool forcingSupported()
{
    return CCFGInfo::GetSupportForce() == 1;
}

// Gives the width for reading a mark, and CreateForceMarkIFNode uses the same type for negating
// it, so both operations agree.
qint8 markType(bool bit)
{
    return bit ? vt::Bit : vt::Bool;
}

// The distance from a data cell to its mark. With a data area of 0x10000 bytes, the variable at
// 0x120 has its mark at 0x10120. The cast through quint32 keeps the widening to 64 bits from
// extending a sign.
tagXcgTreeNode* regionOffset()
{
    return constant(vt::UInt32, quint64(quint32(CIECPOU::GetForceMarkRegionOffset())));
}

// The name must already be in upper case, as both callers make it, because the map is searched as
// is. A POU without a local variable container has no in-outs.
bool isInOutOf(const CPOU* pou, const QString& upperName)
{
    const CLocalVarContainer* vars = pou->GetLocalVarContainer();
    return vars && vars->m_inOutMap.contains(upperName);
}

// A variable of an ST expression takes the global form of its mark when it
// is global (scope 1), the local form when it is local (scope 0).
template <typename Global, typename Local>
tagXcgTreeNode* byScope(CExpression* e, Global global, Local local)
{
    // Anything that is not a variable, and any scope other than 0 or 1, yields null. The callbacks
    // receive the expression already cast.
    auto* var = qobject_cast<CExpressionVariable*>(e);
    if (!var || e->m_kind != ExprKind::Variable)
        return nullptr;
    if (var->m_scope == 1)
        return global(var);
    if (var->m_scope == 0)
        return local(var);
    return nullptr;
}

// The mark of a direct address: at the address the target configuration
// gives, a bit of it for a BIT address.
tagXcgTreeNode* directMark(int area, int offset, int bit, bool isBit)
{
    // An address of 0xFFFFFFFF, or any with the top bit set, is taken as no mark and gives null.
    // 0x7FFFFFFF is the largest value that passes.
    const quint32 at = CGlobalFunc::GetVarForceFlagAddress(quint16(area), quint32(offset), false);
    if (at == 0xFFFFFFFFu || qint32(at) < 0)
        return nullptr;
    tagXcgTreeNode* address = constant(vt::Address, at);
    // The bit number matters only for a BIT target; all others read the byte at the address
    // itself.
    if (isBit)
        address = make(kind::BitAddr, vt::Address, {address, constant(vt::Int32, quint64(quint32(bit)))});
    return make(kind::MemRead, markType(isBit), {address});
}

}  // namespace

// The mark region begins where the data area ends, so the offset of the region equals the size of
// the data area.
int CIECPOU::GetForceMarkRegionOffset()
{
    return int(CGlobalFunc::GetDataAreaTotalSize());
}

// ---------------------------------------------------------------------------
// Which targets can be forced
// ---------------------------------------------------------------------------

bool CIEC2STPOU::GetCanBeForcedMarkByExpression(CExpression* e)
{
    if (!e)
        return false;
    if (GetPOUType() == vp::PouType::Function) {
        // Only a function's in-outs can carry marks.
        const CExpression* root = e;
        // Walks down to the leftmost name, so for io.a[2] it is io that must be an in-out. This
        // test precedes the others: in a function, anything not rooted in an in-out is refused,
        // whatever its declaration says.
        while (const auto* var = qobject_cast<const CExpressionVariable*>(root)) {
            if (!var->m_pBase)
                break;
            root = var->m_pBase;
        }
        if (!isInOutOf(this, tokenName(root).trimmed().toUpper()))
            return false;
    }
    if (e->m_kind == ExprKind::DirectAddress)
        return CCFGInfo::GetSupportDirectForce();
    auto* var = qobject_cast<CExpressionVariable*>(e);
    if (!var || e->m_kind != ExprKind::Variable)
        return false;
    // An element has no force setting of its own, so the question goes to the array it belongs to:
    // b[3] asks b. A missing base ends the recursion with false through the null check at the top.
    switch (var->m_access) {
    case AccessKind::ArrayElement: return GetCanBeForcedMarkByExpression(var->m_pBase);
    case AccessKind::Root:
    case AccessKind::Member:
    case AccessKind::ProgramVar: return var->m_pDB && var->m_pDB->GetNeedForce() && forcingSupported();
    default: return false;
    }
}

// The counterpart of GetCanBeForcedMarkByExpression for recognized text. An element is judged by
// its container directly, without recursion. The rule for functions is not applied here but in the
// overload that takes text.
bool CIECPOU::CanBeForced(CElementTextInfo* record)
{
    if (!record)
        return false;
    if (record->GetTextType() == TextType::DirectAddress)
        return CCFGInfo::GetSupportDirectForce();
    const CTextInfoVariable* var = record->GetTextType() == TextType::Variable ? record->GetVariableInfo() : nullptr;
    if (!var)
        return false;
    switch (var->accessKind) {
    case AccessKind::Root:
    case AccessKind::Member:
    case AccessKind::ProgramVar: return var->db && var->db->GetNeedForce() && forcingSupported();
    case AccessKind::ArrayElement: return var->container && var->container->GetNeedForce() && forcingSupported();
    default: return false;
    }
}

// In a function the name before the first '.' or '[' must be an in-out. For "io.arr[2]" the dot is
// at 2 and the bracket at 6, so the cut is at 2 and "IO" is looked up. Text that cannot be
// recognized counts as not forceable.
bool CIECPOU::CanBeForced(const QString& text)
{
    if (GetPOUType() == vp::PouType::Function) {
        const QString upper = text.toUpper();
        int cut = upper.size();
        for (const QChar c : {QLatin1Char('.'), QLatin1Char('[')}) {
            const int at = upper.indexOf(c);
            if (at >= 0 && at < cut)
                cut = at;
        }
        if (!isInOutOf(this, upper.left(cut)))
            return false;
    }
    CElementTextInfo record;
    return RecognizeWithoutError(text, record) && CanBeForced(&record);
}

// Independent of forcing: a variable is writable when its declaration exists and GetAccess is
// zero. For an array element the declaration of the parent link decides, since access belongs to
// the array as a whole. Direct addresses are accepted without further checks.
bool CIECPOU::CanElementDataBeWritten(CElementTextInfo* record)
{
    if (!record)
        return false;
    if (record->GetTextType() == TextType::DirectAddress)
        return true;
    const CTextInfoVariable* var = record->GetTextType() == TextType::Variable ? record->GetVariableInfo() : nullptr;
    if (!var)
        return false;
    switch (var->accessKind) {
    case AccessKind::Root:
    case AccessKind::Member:
    case AccessKind::ProgramVar: return var->db && !var->db->GetAccess();
    case AccessKind::ArrayElement: return var->parent && var->parent->db && !var->parent->db->GetAccess();
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// ST family
// ---------------------------------------------------------------------------

bool CIEC2STPOU::ReachedThroughInOut(CExpressionVariable* var)
{
    // Goes from the addressed part towards the root, because an in-out anywhere on the path moves
    // the storage to the caller's variable. In fb.io.x, x itself may be an ordinary member, but
    // the next step finds io. A local root settles the question; a global root ends the loop with
    // false.
    for (CExpressionVariable* v = var; v; v = qobject_cast<CExpressionVariable*>(v->m_pBase)) {
        if (v->m_access == AccessKind::Member && IsFBInOutMember(v->m_pDB))
            return true;
        if (v->m_access == AccessKind::Root && v->m_scope == 0) {
            // The local names of a child POU are looked up in its father, so the father is asked
            // whether the name is an in-out.
            CIECPOU* owner = this;
            if (isChildPou(this))
                owner = dynamic_cast<CIECPOU*>(GetFatherPOU());
            return owner && owner->IsFBPOUInOutVar(tokenName(v));
        }
    }
    return false;
}

// Two results are needed: reached says that the in-out route applies, the return value whether it
// produced an address. Null with reached set means failure, and the caller must not go on to look
// for a mark among its own variables.
tagXcgTreeNode* CIEC2STPOU::InOutForceMark(CExpressionVariable* var, bool& reached)
{
    // What an in-out reaches lies wherever the caller's variable lies: its
    // mark is found from its address, as for a function's in-out.
    reached = var && GetPOUType() != vp::PouType::Function && ReachedThroughInOut(var);
    if (!reached)
        return nullptr;
    // The value type is of no interest here; the width of the mark is chosen where it is read.
    int ignored = -1;
    tagXcgTreeNode* address = GetLeftValueByExpression(var, ignored, nullptr);
    return address ? make(kind::AddrAdd, vt::Address, {address, regionOffset()}) : nullptr;
}

// Gives the address of a mark, for variables only. A direct address yields null here and is
// handled by GetForceMarkRightValueByExpression alone.
tagXcgTreeNode* CIEC2STPOU::GetForceMarkLeftValueByExpression(CExpression* e)
{
    return byScope(
        e, [this](CExpressionVariable* v) { return GetGlobalVarForceMarkLeftValue(v); },
        [this](CExpressionVariable* v) { return GetLocalVarForceMarkLeftValue(v); });
}

tagXcgTreeNode* CIEC2STPOU::GetLocalVarForceMarkLeftValue(CExpressionVariable* var)
{
    if (!var)
        return nullptr;
    bool throughInOut = false;
    // The condition tests throughInOut, not mark, so a failed in-out lookup returns null at once
    // instead of falling through to the cases below.
    if (tagXcgTreeNode* mark = InOutForceMark(var, throughInOut); throughInOut)
        return mark;
    if (GetPOUType() == vp::PouType::Program)  // its inputs and outputs: program variables
        return GetGlobalVarForceMarkLeftValue(var);
    // A child POU hands the request to its father, where the variable is declared. The test
    // against this prevents endless recursion if a POU is its own father.
    if (isChildPou(this)) {
        auto* father = dynamic_cast<CIEC2STPOU*>(GetFatherPOU());
        return father && father != this ? father->GetLocalVarForceMarkLeftValue(var) : nullptr;
    }
    const quint8 type = GetPOUType();
    if (type != vp::PouType::FunctionBlock && type != vp::PouType::Function)
        return nullptr;
    const bool bit = var->m_iecType == DT_BIT;
    const QString name = tokenName(var);
    switch (var->m_access) {
    case AccessKind::Root: {
        // In a function the symbol's value is itself used as the data address, which fits the
        // in-outs, the only targets GetCanBeForcedMarkByExpression admits there. Adding the region
        // offset turns it into the address of the mark.
        if (type == vp::PouType::Function) {
            tagXcgSymbol* symbol = GetSymbolInFun(name);
            if (!symbol)
                return nullptr;
            return make(kind::AddrAdd, vt::Address,
                        {symbolNode(kind::SymbolValue, vt::Address, symbol), regionOffset()});
        }
        // A function block finds its data through the instance address, so a mark lies at instance
        // + member offset + region offset. An instance at 0x200 and a member at 6, with a region
        // offset of 0x10000, give 0x10206. For a BIT the member offset goes through BitAddr
        // instead of a plain addition. A negative offset gives no mark.
        tagXcgSymbol* instance = nullptr;
        if (!LookupParameterSymbol(GetPOUName(), instance) || !instance)
            return nullptr;
        const int offset = CGlobalFunc::GetMemberOffset(GetPOUName(), QStringLiteral("a.") + name);
        if (offset < 0)
            return nullptr;
        tagXcgTreeNode* member = make(bit ? kind::BitAddr : kind::AddrAdd, vt::Address,
                                      {symbolNode(kind::SymbolValue, vt::Address, instance),
                                       constant(vt::Int32, quint64(quint32(offset)))});
        return make(kind::AddrAdd, vt::Address, {member, regionOffset()});
    }
    // The base is resolved through the dispatching method, so it selects the local or global form
    // by its own scope. Nested parts repeat this until a root supplies the first address.
    case AccessKind::Member:
    case AccessKind::ArrayElement:
        // The marks mirror the data: a part's mark lies at the part's offset.
        return PartAddress(var, GetForceMarkLeftValueByExpression(var->m_pBase));
    default: return nullptr;
    }
}

tagXcgTreeNode* CIEC2STPOU::GetGlobalVarForceMarkLeftValue(CExpressionVariable* var)
{
    if (!var)
        return nullptr;
    bool throughInOut = false;
    if (tagXcgTreeNode* mark = InOutForceMark(var, throughInOut); throughInOut)
        return mark;
    // A root name or program variable has a mark symbol, whose address is used without the region
    // offset. A program variable is looked up together with its program's name, which separates
    // equal names in different programs.
    switch (var->m_access) {
    case AccessKind::Root:
    case AccessKind::ProgramVar: {
        const QString name = tokenName(var);
        tagXcgSymbol* symbol = var->m_access == AccessKind::Root ? LookupForceMarkSymbol(name)
                                                                 : LookupForceMarkSymbol(name, var->m_programName);
        return symbol ? symbolNode(kind::GlobalAddr, vt::Address, symbol) : nullptr;
    }
    case AccessKind::Member:
    case AccessKind::ArrayElement: return PartAddress(var, GetForceMarkLeftValueByExpression(var->m_pBase));
    default: return nullptr;
    }
}

// Gives the tree that reads a mark, while the left-value methods only locate it. Direct addresses
// are dealt with first because they have no scope for byScope to test.
tagXcgTreeNode* CIEC2STPOU::GetForceMarkRightValueByExpression(CExpression* e)
{
    if (!e)
        return nullptr;
    if (e->m_kind == ExprKind::DirectAddress) {
        const auto* address = qobject_cast<const CExpressionDirectAddress*>(e);
        return address ? directMark(address->m_area, address->m_address, address->m_bit, e->m_iecType == DT_BIT)
                       : nullptr;
    }
    return byScope(
        e, [this](CExpressionVariable* v) { return GetGlobalVarForceMarkRightValue(v); },
        [this](CExpressionVariable* v) { return GetLocalVarForceMarkRightValue(v); });
}

tagXcgTreeNode* CIEC2STPOU::GetLocalVarForceMarkRightValue(CExpressionVariable* var)
{
    if (!var)
        return nullptr;
    return make(kind::MemRead, markType(var->m_iecType == DT_BIT), {GetLocalVarForceMarkLeftValue(var)});
}

// A negative type means that the type is unknown, so no width could be chosen for the mark.
tagXcgTreeNode* CIEC2STPOU::GetGlobalVarForceMarkRightValue(CExpressionVariable* var)
{
    if (!var || var->m_iecType < 0)
        return nullptr;
    const bool bit = var->m_iecType == DT_BIT;
    // A mark with its own symbol is read straight from that symbol. A member or element has none
    // and is read from memory at the address the left-value method computes.
    switch (var->m_access) {
    case AccessKind::Root:
    case AccessKind::ProgramVar: {
        // The name from the declaration is preferred; the token is used only where there is no
        // declaration.
        const QString name = var->m_pDB ? var->m_pDB->GetName() : tokenName(var);
        tagXcgSymbol* symbol = var->m_access == AccessKind::Root ? LookupForceMarkSymbol(name)
                                                                 : LookupForceMarkSymbol(name, var->m_programName);
        return symbol ? symbolNode(kind::SymbolValue, markType(bit), symbol) : nullptr;
    }
    case AccessKind::Member:
    case AccessKind::ArrayElement:
        return make(kind::MemRead, markType(bit), {GetGlobalVarForceMarkLeftValue(var)});
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Graphical family
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIECPOU::GetForceMarkRightValueByTextInfo(CElementTextInfo* record)
{
    // Serves the graphical editors as GetForceMarkRightValueByExpression serves ST: direct
    // addresses first, then global or local by isGlobal. A value other than 0 or 1 gives null.
    if (!record)
        return nullptr;
    if (record->GetTextType() == TextType::DirectAddress) {
        const CTextInfoDirectAddress* address = record->GetDirectAddressInfo();
        return address ? directMark(address->area, address->offset, address->bit, address->type == DT_BIT) : nullptr;
    }
    CTextInfoVariable* var = record->GetTextType() == TextType::Variable ? record->GetVariableInfo() : nullptr;
    if (!var)
        return nullptr;
    if (var->isGlobal == 1)
        return GetGlobalVarForceMarkRightValue(var);
    if (var->isGlobal == 0)
        return GetLocalVarForceMarkRightValue(var);
    return nullptr;
}

// The record lives only during this call and frees its detail on return. Text that is not
// recognized gives null.
tagXcgTreeNode* CIECPOU::GetForceMarkRightValueByVarText(const QString& text)
{
    CElementTextInfo record;
    return RecognizeWithoutError(text, record) ? GetForceMarkRightValueByTextInfo(&record) : nullptr;
}

tagXcgTreeNode* CIECPOU::GetLocalVarForceMarkRightValue(CTextInfoVariable* var)
{
    if (!var)
        return nullptr;
    if (GetPOUType() == vp::PouType::Program)  // its inputs and outputs: program variables
        return GetGlobalVarForceMarkRightValue(var);
    // As in the ST form, the father answers for its child POU, and a POU that is its own father is
    // stopped here.
    if (isChildPou(this)) {
        auto* father = dynamic_cast<CIECPOU*>(GetFatherPOU());
        return father && father != this ? father->GetLocalVarForceMarkRightValue(var) : nullptr;
    }
    // The call for the address also fills in type, so it has to come before markType reads it.
    // This type is a vt value, hence the comparison with vt::Bit and not DT_BIT.
    int type = -1;
    tagXcgTreeNode* address = GetLocalVarLeftValue(var, type);
    return make(kind::MemRead, markType(type == vt::Bit),
                {make(kind::AddrAdd, vt::Address, {address, regionOffset()})});
}

// Unlike the ST form, this one uses no mark symbols: it takes the variable's data address and adds
// the region offset, for whole variables and parts alike.
tagXcgTreeNode* CIECPOU::GetGlobalVarForceMarkRightValue(CTextInfoVariable* var)
{
    int type = -1;
    tagXcgTreeNode* address = var ? GetGlobalVarLeftValue(var, type) : nullptr;
    return make(kind::MemRead, markType(type == vt::Bit),
                {make(kind::AddrAdd, vt::Address, {address, regionOffset()})});
}

// Returns false and leaves result unchanged when the target needs no guard: no declaration, no
// force setting, or forcing not supported. The caller's address is copied into the new tree, so
// the caller can still use its own node for the assignment.
bool CIECPOU::CreateForceMarkIFNode(CBaseDB* target, tagXcgTreeNode*& result, tagXcgTreeNode* address)
{
    if (!target || !target->GetNeedForce() || !forcingSupported())
        return false;
    const qint8 type = markType(target->GetTypeID() == DT_BIT);
    tagXcgTreeNode* mark =
        make(kind::MemRead, type, {make(kind::AddrAdd, vt::Address, {CopyXcgNode(address), regionOffset()})});
    // The mark is negated because the assignment must run while it is clear: mark 0 makes the
    // condition true, mark 1 skips the assignment. The If is created with its condition only; the
    // guarded assignment is not attached here.
    tagXcgTreeNode* guard = make(kind::If, vt::None, {make(kind::LogicNot, type, {mark})});
    if (!guard)
        return false;
    result = guard;
    return true;
}
