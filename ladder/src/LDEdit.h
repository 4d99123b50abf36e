#pragma once
// What the editing operations of an LD body share: kind tests and small
// tree steps on element IDs.

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

namespace ldedit {

// The condition of an assign node: a parallel or series node, a box or a contact.
inline bool isCondition(const CLDElement* e)
{
    if (!e)
        return false;
    const int k = e->GetKind();
    return k == LDOr || k == LDAnd || k == LDBox || k == LDContact;
}

// Coils, returns and jumps.
inline bool isCoilLike(const CLDElement* e)
{
    if (!e)
        return false;
    const int k = e->GetKind();
    return k == LDOutput || k == LDReturn || k == LDJump;
}

inline bool isKind(const CLDElement* e, int kind)
{
    return e && e->GetKind() == kind;
}

inline CLDElement* parentOf(const CLDPOU* pou, const CLDElement* e)
{
    return e ? pou->GetElement(e->GetParentID()) : nullptr;
}

// The assign node that holds e (e itself when it is one).
inline CLDElement* assignAbove(const CLDPOU* pou, CLDElement* e)
{
    int guard = 0;
    while (e && e->GetKind() != LDAssign && ++guard < 10000)
        e = pou->GetElement(e->GetParentID());
    return isKind(e, LDAssign) ? e : nullptr;
}

// Puts newId where oldId stands in parent's child list.
inline void replaceChild(CLDElement* parent, int oldId, int newId)
{
    if (!parent)
        return;
    const int i = parent->IndexOfChild(oldId);
    if (i < 0) {
        parent->AddChild(newId, false);
        return;
    }
    parent->RemoveChild(oldId);
    parent->InsertChild(i, newId);
}

}  // namespace ldedit
