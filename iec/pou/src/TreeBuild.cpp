/*
 * Builds tree nodes through CIECPOU's node allocator and links them in both directions: child
 * slots with parent, next with prev. Since make gives null for a null child, nested builder calls
 * collapse to null and a caller can test just the outermost result. The chain helpers edit
 * statement lists in place and leave them alone when handed a null chain.
 */
#include "TreeBuild.h"

#include <iec/CIECPOU.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace vp::iec::tree {

tagXcgTreeNode* make(quint8 k, qint8 valueType, std::initializer_list<tagXcgTreeNode*> children)
{
    // Tested before the node is allocated, so a failed operand leaves the parent links of its
    // siblings as they were.
    for (tagXcgTreeNode* child : children)
        if (!child)
            return nullptr;
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(k, valueType);
    if (!n)
        return nullptr;
    int slot = 0;
    for (tagXcgTreeNode* child : children) {
        n->child[slot++] = child;
        child->parent = n;
    }
    return n;
}

tagXcgTreeNode* constant(qint8 valueType, quint64 value)
{
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(kind::Const, valueType);
    if (n)
        n->value = value;
    return n;
}

tagXcgTreeNode* symbolNode(quint8 k, qint8 valueType, const tagXcgSymbol* symbol)
{
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(k, valueType);
    if (n)
        vp::xcg::setValuePointer(n, symbol);
    return n;
}

tagXcgTreeNode* call(qint8 valueType, const tagXcgSymbol* callee, const std::vector<Argument>& arguments)
{
    tagXcgTreeNode* cells = make(kind::ArgCell, vt::None);
    // Built from the last argument back to the first.
    for (auto it = arguments.rbegin(); it != arguments.rend() && cells; ++it)
        cells = it->second ? make(kind::ArgCell, it->first, {it->second, cells}) : nullptr;
    if (!cells)
        return nullptr;
    return make(kind::Call, valueType, {cells, symbolNode(kind::GlobalAddr, vt::Address, callee)});
}

tagXcgTreeNode* systemCall(CPOU* pou, const char* name, qint8 valueType, const std::vector<Argument>& arguments)
{
    const tagXcgSymbol* symbol = pou ? pou->LookupXcgSymbol(QLatin1String(name)) : nullptr;
    return call(valueType, symbol, arguments);
}

tagXcgTreeNode* last(tagXcgTreeNode* chain)
{
    while (chain && chain->next)
        chain = chain->next;
    return chain;
}

void append(tagXcgTreeNode*& head, tagXcgTreeNode* chain)
{
    if (!chain)
        return;
    if (!head) {
        head = chain;
        return;
    }
    tagXcgTreeNode* end = last(head);
    // Linking a statement behind itself would close the chain into a loop that last() never
    // leaves.
    if (end == chain)
        return;
    end->next = chain;
    chain->prev = end;
}

void insertBefore(tagXcgTreeNode* anchor, tagXcgTreeNode* chain)
{
    if (!anchor || !chain)
        return;
    tagXcgTreeNode* end = last(chain);
    tagXcgTreeNode* before = anchor->prev;
    chain->prev = before;
    // With no predecessor, whatever held anchor as its head still does; the caller has to store
    // chain there.
    if (before)
        before->next = chain;
    end->next = anchor;
    anchor->prev = end;
}

void setSlot(tagXcgTreeNode* holder, int slot, tagXcgTreeNode* chain)
{
    if (!holder || !chain)
        return;
    holder->child[slot] = chain;
    chain->parent = holder;
    chain->prev = nullptr;
}

}  // namespace vp::iec::tree
