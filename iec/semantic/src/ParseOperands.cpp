// Structured operands: members of structures, instances and programs,
// array elements with their subscript checks, pointer targets and the pins
// of the function block being called; and the variable nodes of the tree.
#include <iec/CIECParse.h>

#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>
#include <iec/SyntaxTree.h>

#include "IecSupport.h"
#include "ParseMemo.h"
#include "ParseMessages.h"
#include "ParseSupport.h"
#include <iec/CIEC2STPOU.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>

#include <climits>
#include <cmath>

using vp::iec::semantic::dimensionsOf;
using vp::iec::semantic::isClass;
using vp::iec::semantic::isStructOrInstance;
namespace err = vp::iec::err;

namespace {

// An enumeration constant (not a variable of an enumerated type).
bool isEnumConstant(const tagSemanticItem& item)
{
    return item.dimCount == 0 && item.typeCode == BT_ENUM && !item.isEnumVar;
}

// The item of a pointer describes its target: the target's code and, by the
// target's form, its name or its array shape.
void describePointerTarget(tagSemanticItem& item, const QString& target, unsigned int code, bool markEnum,
                           bool nameStrings)
{
    // Only the fields that fit the target are written. dimCount is not reset for a target that is
    // no array, and isEnumVar is raised but never lowered, so a caller reusing an item has to
    // clear what must not survive.
    item.typeCode = code;
    if (code == BT_MULTI || code == BT_ENUM) {
        item.typeName = target;
        if (code == BT_ENUM && markEnum)
            item.isEnumVar = true;
    } else if (CArrayDB::IsArrayType(target)) {
        // The dimensions are those of the array pointed to, so a pointer to ARRAY[0..4, 0..1] OF
        // INT gets dimCount 2 together with isPointer.
        item.dimCount = dimensionsOf(target);
        item.fullTypeText = target;
    } else if (nameStrings && CStringDB::IsStringType(target, true)) {
        item.typeName = target;
    }
    item.isPointer = true;
}

// Truncates toward zero and pins values outside the int range to its ends: 3.9 gives 3, -3.9 gives
// -3 and 1e12 gives INT_MAX. The limits come before the cast because converting an out-of-range
// double to int is undefined. The comparisons are negated so that a NaN, which fails each
// comparison, ends as INT_MIN instead of reaching the cast.
int clampToInt(double value)
{
    if (!(value > double(INT_MIN)))
        return INT_MIN;
    if (!(value < double(INT_MAX)))
        return INT_MAX;
    return int(std::trunc(value));
}

}  // namespace

// Takes one step along a member path and rewrites item from the base to the member. m_pVarDB
// carries the declaration between steps: for a.b.c the first call finds b and, if b is a
// structure, leaves it there for the lookup of c. item.text is not changed here, so messages quote
// the path before the dot. item's type fields are assigned only once no check can fail any more.
bool CIECParse::GetStructSemItem(tagSemanticItem& item, QString member, int /*unused*/)
{
    if (item.typeCode == BT_NOTFOUND) {
        // Reported when the operand was typed.
        m_bNoError = false;
        return false;
    }
    if (item.typeCode != BT_MULTI) {
        ReportOperandError(err::notStructured(item.text), err::NotStructured, item.line);
        return false;
    }
    CBaseDB* found = nullptr;
    // Members of the current declaration win. The lookup by the base's text runs only when this
    // one found nothing, or when there is no declaration to search.
    if (m_pVarDB)
        m_pPOU->LookupVarInUserDefVar(member, m_pVarDB, found);
    if (!found)
        CPOU::LookupVarInPRGPOU(member, found, item.text);
    // Stored before the null check, so that a failed lookup leaves null here and not the member of
    // an earlier operand.
    m_pMemberDB = found;
    if (!found) {
        ReportOperandError(err::notMember(member, item.text), err::NotMember, item.line);
        return false;
    }
    if (CIECPOU::IsFBInOutMember(found)) {
        // An instance's in-out is the caller's variable only inside the
        // instance's call, which binds it by its formal name (b(x := v)).
        // Outside it the member is a slot that no call may have filled.
        ReportOperandError(vp::iec::msg::invalidData(item.text + QLatin1Char('.') + member), err::Undefined,
                           item.line);
        return false;
    }

    // Structures and instances are matched by exact class, arrays and pointers by cast, the rest
    // by type ID. Only the structure and array branches move m_pVarDB, since a further member or
    // subscript needs their declaration.
    if (isStructOrInstance(found)) {
        m_pVarDB = found;
        item.typeCode = BT_MULTI;
        item.typeName = found->GetType();
        item.dimCount = 0;
    } else if (found->GetTypeID() == DT_ENUM) {
        item.typeCode = BT_ENUM;
        item.isEnumVar = true;
        item.dimCount = 0;
        item.typeName = found->GetType().toUpper();
    } else if (auto* array = qobject_cast<CArrayDB*>(found)) {
        m_pVarDB = found;
        // typeCode is the element's code even though the operand is still the whole array; a
        // non-zero dimCount with isElement false is what marks it as whole. An ARRAY[0..3, 0..1]
        // OF INT gets the code for INT and dimCount 2.
        item.typeCode = GetBaseType(array->GetMemberType());
        item.fullTypeText = array->GetArrayShowType();
        if (item.typeCode == BT_ENUM) {
            item.isEnumVar = true;
            item.typeName = array->GetMemberType().toUpper();
        }
        item.dimCount = array->GetDimension();
    } else if (auto* pointer = qobject_cast<CPointerDB*>(found)) {
        const QString target = pointer->GetPointerType();
        // Has to come before the call, which sets dimCount for an array target; clearing it
        // afterwards would lose the target's shape.
        item.dimCount = 0;
        describePointerTarget(item, target, GetBaseType(target), false, true);
        item.isEnumVar = false;
    } else if (found->GetTypeID() == DT_STRING) {
        const auto* string = qobject_cast<CStringDB*>(found);
        item.typeName = (string ? string->GetStringShowType() : found->GetDisplayType()).toUpper();
        item.typeCode = GetBaseType(found->GetType());
        item.isEnumVar = false;
        item.dimCount = 0;
    } else if (found->GetTypeID() == DT_BIT) {
        item.typeCode = BT_BITMEMBER;
        item.dimCount = 0;
    } else {
        // The member path must read as a variable in this POU too.
        using vp::iec::semantic::ParseMemo;
        const QString path = m_memo ? m_memo->joined(item.text, ".", member) : item.text + QLatin1Char('.') + member;
        ParseMemo::PathVerdict verdict;
        // The verdict depends on the whole path, so it is kept under that text and the recogniser
        // runs once per path while a memo is present. Refusals are kept as well: a second use of a
        // bad path reports the same message at its own line.
        if (const ParseMemo::PathVerdict* kept = m_memo ? m_memo->path(path) : nullptr) {
            verdict = *kept;
        } else {
            CElementTextInfo record;
            CBaseDB* declaration = nullptr;
            CRecognizeData recogniser(path, m_pPOU, declaration, &record);
            recogniser.RecognizeData();
            const int type = record.GetTextType();
            // One of these text types refuses the path only if the recogniser also delivered a
            // declaration; without one the member found above stands.
            verdict.refused = declaration && (type == TextType::Nothing || type == TextType::ReservedWord ||
                                              type == TextType::Undefined || type == TextType::Invalid || type == 10);
            // value(0) yields an empty string when the list has no entry, where indexing would be
            // out of range.
            verdict.message = record.GetErrorStringList().value(0);
            if (m_memo)
                m_memo->addPath(path, verdict);
        }
        if (verdict.refused) {
            ReportOperandError(verdict.message, err::Undefined, item.line);
            return false;
        }
        item.typeCode = GetBaseType(found->GetType());
        item.dimCount = 0;
    }
    // The base may have been an element, as in a[2].b. Without this reset an array member b would
    // pass for an element and escape the whole-array checks.
    item.isElement = false;
    return true;
}

// Checks a bracket against the declaration and turns item from a whole array into an element. The
// count and the subscript items must already be on their stacks. Both are taken from the end, so
// in a[b[1], 2] the inner bracket is settled before the outer one.
bool CIECParse::GetArraySemItem(tagSemanticItem& item, CBaseDB* arrayDecl, int /*unused*/)
{
    // Taken before any check can fail, so a refused base does not leave its count behind for the
    // enclosing bracket.
    const int n = m_subscriptCounts.isEmpty() ? 0 : m_subscriptCounts.takeLast();
    auto* array = qobject_cast<CArrayDB*>(arrayDecl);
    if (!array) {
        ReportOperandError(err::arrayExpected(), err::NotArray, item.line);
        return false;
    }
    if (item.dimCount == 0) {
        ReportOperandError(err::notArray(item.text), err::NotArray, item.line);
        return false;
    }
    const int d = array->GetDimension();
    if (n < d) {
        ReportOperandError(err::tooFewSubscripts(item.text), err::TooFewSubscripts, item.line);
        return false;
    }
    if (n > d) {
        ReportOperandError(err::tooManySubscripts(item.text), err::TooManySubscripts, item.line);
        return false;
    }
    // The range checks below run only for this type ID; the checks on the number of subscripts and
    // on whole arrays apply to every declaration that casts to CArrayDB.
    const bool isArrayDecl = array->GetTypeID() == DT_ARRAY;
    // Runs backwards because the last subscript is on top of the stack, with k as the dimension
    // counted from 1. For a[i, 5] on ARRAY[0..9, 0..3], the 5 is taken first with k = 2 and is out
    // of range.
    for (int k = n; k >= 1; --k) {
        const tagSemanticItem s = m_subscriptItems.isEmpty() ? tagSemanticItem() : m_subscriptItems.takeLast();
        // a[b] with b a whole array is refused here, while a[b[1]] passes because the inner call
        // has set isElement on its item.
        if (s.dimCount != 0 && !s.isElement) {
            ReportOperandError(err::wholeArraySubscript(s.text), err::WholeArraySubscript, item.line);
            return false;
        }
        // Only a literal has a value here; an enumeration constant is checked
        // with its own value below, never with a placeholder.
        if (s.isConst && (s.operandKind == OperandKind::Literal || isEnumConstant(s)) && isArrayDecl) {
            // -1 marks iv as not filled, in which case the value is read from dv. A literal whose
            // value really is -1 still comes out right, because dv starts at -1.0 and clampToInt
            // gives -1 again.
            int iv = -1;
            double dv = -1.0;
            quint64 uv = 0;
            bool is64 = false;
            GetValueFromConstString(s.text, true, iv, dv, uv, is64);
            const int value = is64 ? int(quint32(uv & 0xFFFFFFFFu)) : iv != -1 ? iv : clampToInt(dv);
            if (array->IsSubscriptOverflow(k, value)) {
                ReportOperandError(err::subscriptOutOfRange(s.text), err::SubscriptOutOfRange, item.line);
                return false;
            }
        }
        int enumValue = 0;
        // The order of the operands matters: IsEnumConst fills enumValue before
        // IsSubscriptOverflow reads it. A constant worth 7 used on bounds 0..5 is reported under
        // its name.
        if (isArrayDecl && m_pPOU->IsEnumConst(s.text, enumValue) && array->IsSubscriptOverflow(k, enumValue)) {
            ReportOperandError(err::subscriptOutOfRange(s.text), err::SubscriptOutOfRange, item.line);
            return false;
        }
    }
    // Only the flag changes. dimCount and the type text still describe the array, so code that
    // asks for a whole array must test dimCount and isElement together.
    item.isElement = true;
    return true;
}

// Follows arrays of arrays down to the innermost one and types item by that one's member.
// ARRAY[0..1] OF ARRAY[0..2] OF REAL takes one step and ends with the code for REAL. A null or
// non-array declaration leaves item as it was.
void CIECParse::AyyayNestProcess(CBaseDB* arrayDecl, tagSemanticItem& item)
{
    auto* array = qobject_cast<CArrayDB*>(arrayDecl);
    while (array && array->GetMemberTypeID() == DT_ARRAY) {
        auto* inner = qobject_cast<CArrayDB*>(array->GetChild(0));
        // A nested array without an array child has no element type to read, so item stays
        // untouched.
        if (!inner)
            return;
        array = inner;
    }
    if (!array)
        return;
    const QString memberType = array->GetMemberType();
    switch (array->GetMemberTypeID()) {
    case DT_BIT: item.typeCode = BT_BITMEMBER; break;
    case DT_ENUM:
        item.typeCode = BT_ENUM;
        item.isEnumVar = true;
        item.typeName = memberType.toUpper();
        break;
    case DT_FB:
    case DT_STRUCT:
        item.typeCode = GetBaseType(memberType);
        item.typeName = memberType.toUpper();
        break;
    case DT_STRING: {
        item.typeCode = GetBaseType(memberType);
        const auto* string = qobject_cast<CStringDB*>(array->GetChild(0));
        // The child declaration supplies the string's own type text; the plain member type stands
        // in when there is no such child.
        item.typeName = (string ? string->GetStringShowType() : memberType).toUpper();
        break;
    }
    case DT_POINTER:
        GetPointerTypeItem(qobject_cast<CPointerDB*>(array->GetChild(0)), item);
        item.isPointer = false;  // the array itself is no pointer
        break;
    default: item.typeCode = GetBaseType(memberType); break;
    }
}

// Gives item the code of the array's member and leaves the shape to the caller. throughNesting
// decides on arrays of arrays: true goes down to the innermost member, false looks one level deep
// only. Enumerations also get their type name.
void CIECParse::TypeArrayElement(CArrayDB* array, tagSemanticItem& item, bool throughNesting)
{
    switch (array->GetMemberTypeID()) {
    case DT_BIT:
        // An element of a BIT array is a bit operand, like a BIT member.
        item.typeCode = BT_BITMEMBER;
        break;
    case DT_ENUM:
        item.typeCode = BT_ENUM;
        item.isEnumVar = true;
        item.typeName = array->GetMemberType().toUpper();
        break;
    case DT_ARRAY:
        if (throughNesting) {
            AyyayNestProcess(array, item);
            break;
        }
        item.typeCode = GetBaseType(array->GetMemberType());
        break;
    case DT_POINTER: {
        // Only the code: the array itself is no pointer.
        tagSemanticItem element;
        // Filled in a scratch item so that the target's name, shape and pointer flag do not spill
        // into the array's item.
        GetPointerTypeItem(qobject_cast<CPointerDB*>(array->GetChild(0)), element);
        item.typeCode = element.typeCode;
        break;
    }
    default: item.typeCode = GetBaseType(array->GetMemberType()); break;
    }
}

void CIECParse::GetPointerTypeItem(CPointerDB* pointer, tagSemanticItem& item)
{
    if (!pointer)
        return;
    const QString target = pointer->GetPointerType().toUpper();
    describePointerTarget(item, target, GetBaseType(target), true, true);
}

// Works from a type text alone, for a pointer that has no declaration at hand. False means that
// the text is no pointer type or that its final type has no known class, and item is then
// unchanged. isPointer is not set here.
bool CIECParse::GetPointerSemItem(QString typeText, tagSemanticItem& item)
{
    typeText = typeText.toUpper();
    QString target;
    if (!GetPointerType(typeText, target))
        return false;
    // t is walked down to the element type while target keeps the full array text for item.
    QString t = target;
    const bool toArray = CArrayDB::IsArrayType(t);
    int dimensions = 0;
    if (toArray) {
        dimensions = dimensionsOf(t);
        // Down to the element, through arrays of arrays and pointer elements.
        for (;;) {
            bool stepped = false;
            while (CArrayDB::IsArrayType(t)) {
                t = CArrayDB(QString(), t, nullptr).GetMemberType();
                stepped = true;
            }
            QString pointed;
            if (GetPointerType(t, pointed)) {
                t = pointed;
                stepped = true;
            }
            // Ends once neither an array nor a pointer layer was removed. ARRAY[0..4] OF POINTER
            // TO INT becomes POINTER TO INT and then INT in the first pass, and the second pass
            // stops.
            if (!stepped)
                break;
        }
    }
    if (CStringDB::IsStringType(t, true)) {
        item.typeCode = GetBaseType(t);
        item.typeName = t;
    } else {
        switch (CAppGlobalFunc::GetTypeClass(t)) {
        case vp::TypeClass::Elementary: item.typeCode = GetBaseType(t); break;
        case vp::TypeClass::Enum:
            item.typeCode = BT_ENUM;
            item.typeName = t;
            item.isEnumVar = true;
            break;
        case vp::TypeClass::Struct:
        case vp::TypeClass::FunctionBlock:
            item.typeCode = BT_MULTI;
            item.typeName = t;
            break;
        default: return false;
        }
    }
    // Written last, after the element type was accepted: the item combines the element's code with
    // the shape of the array pointed to.
    if (toArray) {
        item.fullTypeText = target;
        item.dimCount = dimensions;
    }
    return true;
}

// Types a formal parameter from the pin's declaration. token holds the pin's name, which is needed
// to ask the called block for its pin class. Without a pin nothing is changed.
void CIECParse::GetPinTypeAndElementTextInfo(tagLexicalToken token, CBaseDB* pin, tagSemanticItem& item,
                                             CElementTextInfo* record)
{
    if (!pin)
        return;
    if (isStructOrInstance(pin)) {
        item.typeCode = BT_MULTI;
        item.dimCount = 0;
        item.isPointer = false;
        item.typeName = pin->GetType().toUpper();
        // Makes the pin the base for a member that follows it, as GetStructSemItem looks members
        // up in m_pVarDB.
        m_pVarDB = pin;
    } else if (auto* array = qobject_cast<CArrayDB*>(pin)) {
        item.dimCount = array->GetDimension();
        item.isElement = false;
        item.fullTypeText = array->GetArrayShowType();
        item.isPointer = false;
        TypeArrayElement(array, item, false);
    } else if (auto* pointer = qobject_cast<CPointerDB*>(pin)) {
        // A pin that points to a STRING keeps the name it had.
        const QString target = pointer->GetPointerType().toUpper();
        describePointerTarget(item, target, GetBaseType(target), true, false);
    } else {
        item.dimCount = 0;
        item.isElement = false;
        item.isPointer = false;
        item.typeCode = GetBaseType(pin->GetType());
        if (item.typeCode == BT_ENUM) {
            item.typeName = pin->GetType();
            item.isEnumVar = true;
        } else if (item.typeCode == BT_STRING) {
            const auto* string = qobject_cast<CStringDB*>(pin);
            item.typeName = string ? string->GetStringShowType() : pin->GetDisplayType();
        }
    }
    // Any non-zero access value makes the pin read-only for later checks.
    item.isWritable = !pin->GetAccess();
    // pinClass is set only when the callee is a function block instance; otherwise it keeps its
    // earlier value.
    if (const auto* instance = qobject_cast<CFunctionBlockDB*>(m_pCalleeDB))
        item.pinClass = qint8(instance->GetPinClass(vp::local8::decode(token.text)));
    if (record)
        record->NewVariableInfo()->db = pin;
}

// Copies the recognised variable into its tree node. item must already be typed, because a
// pointer's node takes its type from there. With no record or no declaration the node still gets
// its token, and m_pDB becomes null.
void CIECParse::SetExpressionVariable(CExpressionVariable* node, CElementTextInfo* record, tagSemanticItem item,
                                      tagLexicalToken token)
{
    const CTextInfoVariable* variable = record ? record->GetVariableInfo() : nullptr;
    CBaseDB* declaration = variable ? variable->db : nullptr;
    if (!node)
        return;
    if (variable) {
        node->m_scope = quint8(variable->isGlobal);
        node->m_access = quint8(variable->accessKind);
    }
    auto* array = qobject_cast<CArrayDB*>(declaration);
    if (array && array->GetTypeID() == DT_ARRAY) {
        // variable cannot be null here, since the array declaration was read from it. Access kinds
        // other than element and root leave the node's type as it was.
        if (variable->accessKind == AccessKind::ArrayElement) {
            node->m_iecType = GetIECType(array->GetMemberType());
        } else if (variable->accessKind == AccessKind::Root) {
            node->m_iecType = DT_ARRAY;
            node->m_elementTypeText = array->GetMemberType();
        }
        m_pTextInfo = record;
    } else if (declaration) {
        if (isClass<CPointerDB>(declaration)) {
            // For a pointer the node holds the type of the target, with m_isPointer telling it
            // from a plain variable of that type.
            node->m_iecType = GetIECType(item.typeCode);
            node->m_isPointer = true;
        } else {
            node->m_iecType = declaration->GetTypeID();
            node->m_isPointer = false;
        }
    }
    if (declaration)
        node->m_typeText = declaration->GetType();
    node->SetToken(&token);
    // A base the node owned goes with it.
    delete node->m_pBase;
    // Cleared so that the freed base cannot be reached or deleted a second time through the node.
    node->m_pBase = nullptr;
    node->m_pDB = declaration;
}
