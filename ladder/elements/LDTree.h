#pragma once
// The code-tree steps the LD elements share, built on the IEC library's
// tree builders and variable access of the POU base.

#include <ladder/CLDPOU.h>

#include "TreeBuild.h"

#include <iec/CIEC2STPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <projdata/CBaseDB.h>

#include <xcg/XcgApi.h>

namespace ldtree {

using vp::iec::tree::constant;
using vp::iec::tree::make;
namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

// A series or parallel node holds a box when one of its children is a box
// or a node of the other kind (Other) that holds one.
template <typename Other>
bool holdsBox(const CLDElement* node, CLDPOU* pou)
{
    bool found = false;
    node->forEachChild(pou, [&](CLDElement* c) {
        if (c->GetKind() == LDBox)
            found = true;
        else if (auto* other = qobject_cast<Other*>(c); other && other->ContainsBox(pou))
            found = true;
    });
    return found;
}

inline tagXcgTreeNode* boolConst(bool value)
{
    return constant(vt::Bool, value ? 1 : 0);
}

inline tagXcgTreeNode* logicAnd(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    return make(kind::LogicAnd, vt::Bool, {a, b});
}

inline tagXcgTreeNode* logicOr(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    return make(kind::LogicOr, vt::Bool, {a, b});
}

inline tagXcgTreeNode* logicNot(tagXcgTreeNode* operand)
{
    tagXcgTreeNode* result = nullptr;
    CIECPOU::CreateNotNode(operand, result);
    return operand ? result : nullptr;
}

inline tagXcgTreeNode* ifNode(tagXcgTreeNode* condition)
{
    return make(kind::If, vt::None, {condition});
}

inline tagXcgTreeNode* copy(tagXcgTreeNode* node)
{
    return CIECPOU::CopyXcgNode(node);
}

// Puts a statement into the body slot of an IF (after what it holds).
inline void addToIf(tagXcgTreeNode* ifNode, tagXcgTreeNode* statement)
{
    if (!ifNode || !statement)
        return;
    if (!ifNode->child[1])
        vp::iec::tree::setSlot(ifNode, 1, statement);
    else
        vp::iec::tree::append(ifNode->child[1], statement);
}

// The value of a recognised operand as BOOL (null when it has none).
inline tagXcgTreeNode* boolValue(CLDPOU* pou, CElementTextInfo* info)
{
    tagXcgTreeNode* value = pou->GetRightValueByTextInfo(info);
    return value ? CIEC2STPOU::ConvertTo(value, vt::Bool) : nullptr;
}

// target := value, under IF NOT <force mark> when the target can be forced.
// A STRING, array, structure or instance arrives as its address and is
// copied (under its own force mark).
inline tagXcgTreeNode* assignStatement(CLDPOU* pou, CElementTextInfo* target, tagXcgTreeNode* value)
{
    int t = -1;
    tagXcgTreeNode* address = pou->GetLeftValueByTextInfo(target, t);
    if (!address || !value)
        return nullptr;
    const CTextInfoVariable* link = target->GetVariableInfo();
    if (value->valueType == vt::Address && link && link->db &&
        !CIECDataTypeInfo::IsSimpleType(link->db->GetTypeID()))
        return pou->CreateComplicatedVarAsgnTreeNode(link->db, value, address, pou->CanBeForced(target));
    if (t < vt::Int8 || t > vt::UInt64)
        return nullptr;
    tagXcgTreeNode* assign = make(kind::Assign, qint8(t), {address, CIEC2STPOU::ConvertTo(value, t)});
    if (!assign || !pou->CanBeForced(target))
        return assign;
    tagXcgTreeNode* mark = pou->GetForceMarkRightValueByTextInfo(target);
    if (!mark)
        return assign;
    tagXcgTreeNode* guard = make(kind::If, vt::None, {make(kind::LogicNot, mark->valueType, {mark})});
    if (!guard)
        return nullptr;
    vp::iec::tree::setSlot(guard, 1, assign);
    return guard;
}

}  // namespace ldtree
