#pragma once
// Small builders of intermediate code trees shared by the library's own
// sources. Each takes its operands already built and gives null when one of
// them is null (the arena ran out, or a lookup failed before): a tree is
// either complete or not there.

#include <xcg/XcgApi.h>

#include <QtGlobal>

#include <initializer_list>
#include <utility>
#include <vector>

class CPOU;

namespace vp::iec::tree {

// A node of that kind and value type whose operand slots take the children
// in order.
tagXcgTreeNode* make(quint8 kind, qint8 valueType, std::initializer_list<tagXcgTreeNode*> children = {});
tagXcgTreeNode* constant(qint8 valueType, quint64 value);
// A node whose value word holds a symbol; the symbol may be null (callers
// that need one test it first).
tagXcgTreeNode* symbolNode(quint8 kind, qint8 valueType, const tagXcgSymbol* symbol);

// One argument of a call: its value type and tree.
using Argument = std::pair<qint8, tagXcgTreeNode*>;
// Call typed valueType over the arguments (each an ArgCell, the list ended
// by an ArgCell typed 0) and a GlobalAddr of callee.
tagXcgTreeNode* call(qint8 valueType, const tagXcgSymbol* callee, const std::vector<Argument>& arguments);
// The same for a run-time function looked up by name through the POU.
tagXcgTreeNode* systemCall(CPOU* pou, const char* name, qint8 valueType, const std::vector<Argument>& arguments);

// The last statement of a chain.
tagXcgTreeNode* last(tagXcgTreeNode* chain);
// Appends chain behind the last statement of head's chain (head becomes
// chain when empty).
void append(tagXcgTreeNode*& head, tagXcgTreeNode* chain);
// Puts chain (to its last statement) in front of anchor.
void insertBefore(tagXcgTreeNode* anchor, tagXcgTreeNode* chain);
// Makes chain the statement list in an operand slot.
void setSlot(tagXcgTreeNode* holder, int slot, tagXcgTreeNode* chain);

}  // namespace vp::iec::tree
