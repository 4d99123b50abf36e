/*
 * Gives tests small functions that nest into a complete POU tree: symbols and constants become
 * leaf nodes, node joins them into expressions and statements, and pou wraps the statements
 * between a begin and an end node. The result of pou or program goes to the code generator
 * together with the list from params. The records live in the shared arena, so pointers to them
 * are good until it is reset, and no builder frees anything.
 */
#pragma once
// Builds trees for the tests the way the POU compilers do: every record from
// the arena, operands with parent links, statement chains through prev/next.

#include <base/Local8.h>
#include <xcg/XcgApi.h>

#include <QByteArray>
#include <QString>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace xcgtest {

namespace k = vp::xcg::kind;
namespace v = vp::xcg::vt;

// No constructor runs, and builders set just the fields they care about. They count on the arena
// memory arriving zeroed: text and data never write their closing NUL, and pou follows next until
// it is null.
template <typename T>
T* alloc()
{
    return static_cast<T*>(XcgApplyMemory(sizeof(T)));
}

inline const char* text(const QByteArray& bytes)
{
    auto* p = static_cast<char*>(XcgApplyMemory(unsigned(bytes.size()) + 1));
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    return p;
}

// Without a kind the type is a plain value whose kind equals its value type. A block passes
// v::Block as kind, and valueType then names its element.
inline tagXcgType* type(int valueType, quint32 size = 0, int kind = -1)
{
    auto* t = alloc<tagXcgType>();
    t->kind = quint8(kind < 0 ? valueType : kind);
    t->valueType = quint8(valueType);
    t->size = size;
    return t;
}

// A symbol of the given value type; QString names are stored as GBK.
inline tagXcgSymbol* symbol(const QString& name, int valueType, quint16 ownerKind = vp::xcg::owner::None,
                            quint8 scope = vp::xcg::scope::Local)
{
    auto* s = alloc<tagXcgSymbol>();
    s->scope = scope;
    s->type = type(valueType);
    // -1 stands for no frame slot yet; pouSymbol reuses the field for the POU type.
    s->frameOffset = -1;
    s->name = text(vp::local8::encode(name));
    s->ownerKind = ownerKind;
    return s;
}

// A memory block of `size` bytes (STRING, array), as the compilers make them.
inline tagXcgSymbol* block(const QString& name, quint32 size, int elementVt = v::UInt8)
{
    tagXcgSymbol* s = symbol(name, elementVt);
    s->type = type(elementVt, size, v::Block);
    return s;
}

inline tagXcgSymbol* pouSymbol(const QString& name, int pouType, int code = 4)
{
    tagXcgSymbol* s = symbol(name, v::None, vp::xcg::owner::Pou);
    s->frameOffset = pouType;
    s->word = code;
    return s;
}

inline tagXcgSymbol* global(const QString& name, int valueType)
{
    return symbol(name, valueType, vp::xcg::owner::GlobalVariable);
}

// Children may be null. A node holds a single parent link, so build a fresh operand for each use:
// passing one node to two parents leaves it pointing at the later one.
inline tagXcgTreeNode* node(int kind, int valueType, tagXcgTreeNode* c0 = nullptr, tagXcgTreeNode* c1 = nullptr,
                            tagXcgTreeNode* c2 = nullptr)
{
    auto* n = alloc<tagXcgTreeNode>();
    n->kind = quint8(kind);
    n->valueType = qint8(valueType);
    tagXcgTreeNode* children[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        n->child[i] = children[i];
        if (children[i])
            children[i]->parent = n;
    }
    return n;
}

inline tagXcgTreeNode* withSymbol(int kind, int valueType, const tagXcgSymbol* s)
{
    tagXcgTreeNode* n = node(kind, valueType);
    vp::xcg::setValuePointer(n, s);
    return n;
}

// The value is a raw 64-bit pattern. A negative int argument is sign-extended on conversion, so -1
// arrives as 64 one bits whatever the value type.
inline tagXcgTreeNode* constant(int valueType, quint64 value)
{
    tagXcgTreeNode* n = node(k::Const, valueType);
    n->value = value;
    return n;
}

// Stores the float's bits, not its converted value: 1.0f becomes 0x3F800000, with the upper half
// of the 64-bit field zero.
inline tagXcgTreeNode* real32(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return constant(v::Real32, bits);
}

inline tagXcgTreeNode* real64(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return constant(v::Real64, bits);
}

// Address nodes are typed Address whatever the symbol's own type is; only value lets the caller
// choose the type that is read.
inline tagXcgTreeNode* gaddr(const tagXcgSymbol* s) { return withSymbol(k::GlobalAddr, v::Address, s); }
inline tagXcgTreeNode* laddr(const tagXcgSymbol* s) { return withSymbol(k::LocalAddr, v::Address, s); }
inline tagXcgTreeNode* paddr(const tagXcgSymbol* s) { return withSymbol(k::ParamAddr, v::Address, s); }
inline tagXcgTreeNode* value(const tagXcgSymbol* s, int valueType) { return withSymbol(k::SymbolValue, valueType, s); }
inline tagXcgTreeNode* decl(const tagXcgSymbol* s) { return withSymbol(k::LocalDecl, v::None, s); }

inline tagXcgTreeNode* assign(int valueType, tagXcgTreeNode* address, tagXcgTreeNode* val)
{
    return node(k::Assign, valueType, address, val);
}

// A STRING literal: GBK bytes and the NUL.
inline tagXcgTreeNode* data(const QByteArray& gbk)
{
    auto* b = alloc<tagXcgDataBlock>();
    auto* bytes = static_cast<unsigned char*>(XcgApplyMemory(unsigned(gbk.size()) + 1));
    std::memcpy(bytes, gbk.constData(), size_t(gbk.size()));
    b->bytes = bytes;
    // The count includes the NUL, so a literal of 2 bytes has count 3 and an empty one has count
    // 1.
    b->count = quint32(gbk.size()) + 1;
    b->unit = 4;
    tagXcgTreeNode* n = node(k::Data, v::Address);
    vp::xcg::setValuePointer(n, b);
    return n;
}

// ArgCells typed like their arguments (comparisons count as BOOL), ended by one typed 0.
inline tagXcgTreeNode* args(std::initializer_list<tagXcgTreeNode*> values)
{
    // Built from the back, because each cell takes the following one as its second child.
    // Arguments a and b give cell(a, cell(b, end)); an empty list gives the end cell alone, so a
    // Call always has a first child.
    tagXcgTreeNode* end = node(k::ArgCell, v::None);
    std::vector<tagXcgTreeNode*> list(values);
    tagXcgTreeNode* next = end;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        // A comparison's own valueType is passed over here, so the cell says BOOL even if the node
        // was built with the type of its operands.
        const int t = ((*it)->kind >= k::Eq && (*it)->kind <= k::Lt) ? v::Bool : (*it)->valueType;
        next = node(k::ArgCell, t, *it, next);
    }
    return next;
}

// The argument list is child 0 and the callee's address child 1.
inline tagXcgTreeNode* call(int valueType, const tagXcgSymbol* callee, std::initializer_list<tagXcgTreeNode*> a = {})
{
    return node(k::Call, valueType, args(a), gaddr(callee));
}

// Links statements into a chain and returns the first.
inline tagXcgTreeNode* chain(std::initializer_list<tagXcgTreeNode*> statements)
{
    tagXcgTreeNode* first = nullptr;
    tagXcgTreeNode* prev = nullptr;
    for (tagXcgTreeNode* s : statements) {
        if (!first)
            first = s;
        if (prev) {
            prev->next = s;
            s->prev = prev;
        }
        prev = s;
    }
    return first;
}

// PouBegin, the body, PouEnd; the POU's symbol gives its type.
inline tagXcgTreeNode* pou(const tagXcgSymbol* pouSym, const std::vector<tagXcgTreeNode*>& body)
{
    tagXcgTreeNode* begin = withSymbol(k::PouBegin, v::None, pouSym);
    tagXcgTreeNode* end = node(k::PouEnd, v::None);
    // Begin and end refer to each other, so either can be reached without walking the body.
    begin->partner = end;
    end->partner = begin;
    tagXcgTreeNode* prev = begin;
    for (tagXcgTreeNode* s : body) {
        prev->next = s;
        s->prev = prev;
        prev = s;
        // Moves prev to the last statement of the item, so the next item is attached behind it:
        // the body {chain({a, b}), c} becomes begin, a, b, c, end.
        while (prev->next)  // the body item may be a chain of its own
            prev = prev->next;
    }
    prev->next = end;
    end->prev = prev;
    return begin;
}

inline tagXcgTreeNode* program(const std::vector<tagXcgTreeNode*>& body)
{
    return pou(pouSymbol(QStringLiteral("MAIN"), 0), body);
}

// Keeps the order of the symbols; an empty vector gives null, meaning no parameters.
inline tagXcgParameter* params(const std::vector<tagXcgSymbol*>& symbols)
{
    tagXcgParameter* first = nullptr;
    tagXcgParameter* prev = nullptr;
    for (tagXcgSymbol* s : symbols) {
        auto* p = alloc<tagXcgParameter>();
        p->symbol = s;
        if (prev)
            prev->next = p;
        else
            first = p;
        prev = p;
    }
    return first;
}

}  // namespace xcgtest
