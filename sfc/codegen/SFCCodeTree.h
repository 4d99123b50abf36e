#pragma once
// Small builders of the code tree that the chart's code generation shares:
// statement chains are walked back to their first statement and forward to
// their last; an operator node adopts its operands.

#include <sfc/CSFCPOU.h>

#include <xcg/XcgApi.h>

namespace sfc::code {

inline tagXcgTreeNode* firstOf(tagXcgTreeNode* chain)
{
    while (chain && chain->prev)
        chain = chain->prev;
    return chain;
}

inline tagXcgTreeNode* lastOf(tagXcgTreeNode* chain)
{
    while (chain && chain->next)
        chain = chain->next;
    return chain;
}

inline void adopt(tagXcgTreeNode* parent, int slot, tagXcgTreeNode* child)
{
    parent->child[slot] = child;
    if (child)
        child->parent = parent;
}

// A node of kind k and value type with the operands a and b; null when
// either is missing or the node cannot be had.
inline tagXcgTreeNode* binary(quint8 k, qint8 type, tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    if (!a || !b)
        return nullptr;
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(k, type);
    if (!n)
        return nullptr;
    adopt(n, 0, a);
    adopt(n, 1, b);
    return n;
}

// NOT of the operand; null without one.
inline tagXcgTreeNode* negation(tagXcgTreeNode* operand)
{
    if (!operand)
        return nullptr;
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(vp::xcg::kind::LogicNot, vp::xcg::vt::Bool);
    if (n)
        adopt(n, 0, operand);
    return n;
}

// Appends chain (passed by any of its statements) to head, which becomes
// the first statement when it was null.
inline void append(tagXcgTreeNode*& head, tagXcgTreeNode* chain)
{
    chain = firstOf(chain);
    if (!chain)
        return;
    if (!head) {
        head = chain;
        return;
    }
    CSFCPOU::LinkTwoXcgTree(head, chain);
}

}  // namespace sfc::code
