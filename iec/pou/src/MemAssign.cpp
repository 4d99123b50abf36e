// Assignments of whole STRINGs, arrays, structures and instances: the code
// generator moves elementary values only, so such a value is copied by a
// run-time copy (STRING, block), a counted loop (array) or one assignment
// per member (structure, instance), each guarded by its target's force
// mark when asked. The address trees handed in are copied before use.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <projdata/CBaseDB.h>
#include <sharedinfo/CGlobalFunc.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tree::constant;
using vp::iec::tree::make;
using vp::iec::tree::symbolNode;

namespace {

// Tells whether an address is that of a global symbol whose type is a bit. Callers then step from
// it with BitAddr, because a byte step would miss the bits that follow.
bool isBitAddressOfBitSymbol(const tagXcgTreeNode* address)
{
    if (!address || address->kind != kind::GlobalAddr)
        return false;
    const auto* symbol = vp::xcg::valuePointer<const tagXcgSymbol>(address);
    return symbol && symbol->type && symbol->type->valueType == vt::Bit;
}

// The value at source for a target of value type t: a bit read into a byte
// or a byte into a bit goes through the conversion of its own width.
tagXcgTreeNode* readForAssign(tagXcgTreeNode* source, const tagXcgTreeNode* target, int t)
{
    if (!source || !target)
        return nullptr;
    // Mixed means that one side is reached by a byte step and the other by a bit step. Other
    // address kinds, such as a plain global address, do not count and are read directly as type t.
    const bool mixed = (source->kind == kind::AddrAdd && target->kind == kind::BitAddr) ||
                       (source->kind == kind::BitAddr && target->kind == kind::AddrAdd);
    if (!mixed)
        return make(kind::MemRead, qint8(t), {source});
    // The read takes the width of the source, not of the target: Bool behind a byte address, Bit
    // behind a bit address. The conversion below then leads to t, for example from Bool to Bit
    // when a byte is stored into a bit.
    const qint8 read = source->kind == kind::AddrAdd ? vt::Bool : vt::Bit;
    tagXcgTreeNode* value = make(kind::MemRead, read, {source});
    if (read == t)
        return value;
    return make(quint8(kind::convFrom(read)), qint8(t), {value});
}

// Links the statements in list order and returns the first one. An empty list gives null, which
// callers take as "no code could be built".
tagXcgTreeNode* chainOf(const QList<tagXcgTreeNode*>& statements)
{
    tagXcgTreeNode* head = nullptr;
    for (tagXcgTreeNode* s : statements)
        vp::iec::tree::append(head, s);
    return head;
}

}  // namespace

// Builds the call that copies one STRING. Both addresses are copied into the call, so the caller
// may go on using its own trees, as the force check in CreateComplicatedVarAsgnTreeNode does with
// destination. Null means a missing address or a run-time symbol that was not found.
tagXcgTreeNode* CIECPOU::CreateStringAssignTreeNode(tagXcgTreeNode* destination, tagXcgTreeNode* source, int capacity)
{
    if (!destination || !source)
        return nullptr;
    // SYSSTRMEMCPY copies at most capacity - 1 characters and stops at the
    // source's NUL: the buffer keeps room for the NUL.
    tagXcgSymbol* symbol = LookupXcgSymbol(QStringLiteral("SYSSTRMEMCPY"));
    if (!symbol)
        return nullptr;
    // A capacity of 81 passes 80 as the limit.
    return vp::iec::tree::call(vt::None, symbol,
                               {{vt::Address, CopyXcgNode(destination)},
                                {vt::Address, CopyXcgNode(source)},
                                {vt::Int32, constant(vt::Int32, quint64(quint32(capacity - 1)))}});
}

// Copies a whole array as one block of bytes. No force mark is looked at here; where single
// elements may be forced, the counted loop of CreateComplicatedVarAsgnTreeNode is the one that
// checks.
tagXcgTreeNode* CIECPOU::CreateArrayAssignTreeNode(tagXcgTreeNode* destination, tagXcgTreeNode* source, int bytes)
{
    if (!destination || !source)
        return nullptr;
    tagXcgSymbol* symbol = LookupXcgSymbol(QStringLiteral("MEMCPY"));
    if (!symbol)
        return nullptr;
    return vp::iec::tree::call(vt::None, symbol,
                               {{vt::Address, CopyXcgNode(destination)},
                                {vt::Address, CopyXcgNode(source)},
                                {vt::UInt32, constant(vt::UInt32, quint64(quint32(bytes)))}});
}

// Chooses the kind of copy by the type of target and recurses through
// CreateSimpleMemAssignTreeNode and CreateArrayWhileRightNode for nested values. target supplies
// type, layout and force mark, while the two trees supply the addresses. The source is taken to
// have the same layout, since its offsets come from target's type as well. The result may be a
// chain of statements, and null means that the assignment could not be built.
tagXcgTreeNode* CIECPOU::CreateComplicatedVarAsgnTreeNode(CBaseDB* target, tagXcgTreeNode* source,
                                                          tagXcgTreeNode* destination, bool guard)
{
    if (!target)
        return nullptr;
    switch (target->GetTypeID()) {
    case DT_STRING: {
        auto* string = qobject_cast<CStringDB*>(target);
        if (!string || !source || !destination)
            return nullptr;
        tagXcgTreeNode* copy = CreateStringAssignTreeNode(destination, source, string->GetCapacity());
        tagXcgTreeNode* check = nullptr;
        // The copy becomes the body of the force check, in slot 1. If no check is made, the copy
        // is returned without a guard.
        if (copy && guard && CreateForceMarkIFNode(target, check, destination)) {
            vp::iec::tree::setSlot(check, 1, copy);
            return check;
        }
        return copy;
    }
    case DT_ARRAY: {
        auto* array = qobject_cast<CArrayDB*>(target);
        if (!array || !source || !destination || array->GetMemberCount() == 0)
            return nullptr;
        // Each array copy gets a counter of its own, declared within its own block, so the loop of
        // an array nested in an element does not disturb the outer counter. The generated code
        // amounts to: a := 0; while a < count, copy element a, then a := a + 1.
        tagXcgSymbol* index = NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("UDINT"));
        if (!index)
            return nullptr;
        index->name = "a";
        tagXcgTreeNode* begin = NewXcgTreeNode(kind::BlockBegin, vt::None);
        tagXcgTreeNode* end = NewXcgTreeNode(kind::BlockEnd, vt::None);
        tagXcgTreeNode* declaration = symbolNode(kind::LocalDecl, vt::None, index);
        tagXcgTreeNode* start = make(kind::Assign, vt::UInt32,
                                     {symbolNode(kind::LocalAddr, vt::Address, index), constant(vt::UInt32, 0)});
        // Every element of every dimension: the elements lie one after the
        // other, so the whole array is one run of its element count.
        tagXcgTreeNode* condition =
            make(kind::Lt, vt::UInt32,
                 {symbolNode(kind::SymbolValue, vt::UInt32, index),
                  constant(vt::UInt32, quint64(quint32(array->GetMemberCount())))});
        CBaseDB* first = array->GetChild(0);
        int size = GetBaseDBSize(first);
        // The counter is multiplied by this size. A BIT element is addressed in bits, so its step
        // must be 1; with 0 each round would hit the first bit again.
        if (first && first->GetTypeID() == DT_BIT && size <= 0)
            size = 1;
        tagXcgTreeNode* element = CreateArrayWhileRightNode(declaration, array, size, source, destination, guard);
        tagXcgTreeNode* step = make(kind::Assign, vt::UInt32,
                                    {symbolNode(kind::LocalAddr, vt::Address, index),
                                     make(kind::Add, vt::UInt32,
                                          {symbolNode(kind::SymbolValue, vt::UInt32, index), constant(vt::UInt32, 1)})});
        // All parts are checked before they are linked, because begin and end are dereferenced
        // below.
        if (!begin || !end || !declaration || !start || !condition || !element || !step)
            return nullptr;
        // The increment follows the element copy, so the copy sees the counter values 0 to count -
        // 1.
        tagXcgTreeNode* body = chainOf({element, step});
        tagXcgTreeNode* loop = make(kind::While, vt::None, {condition});
        if (!loop)
            return nullptr;
        vp::iec::tree::setSlot(loop, 1, body);
        // The two block ends point at each other, and both stay in the chain around the
        // declaration and the loop.
        begin->partner = end;
        end->partner = begin;
        return chainOf({begin, declaration, start, loop, end});
    }
    case DT_FB:
    case DT_STRUCT: {
        QList<CBaseDB*> members;
        QList<CBaseDB*> byAddress;
        if (auto* fb = qobject_cast<CFunctionBlockDB*>(target)) {
            members << fb->GetInternals() << fb->GetInputs() << fb->GetOutputs();
            // The in-outs are also kept apart, because they need another kind of copy than the
            // other members in the loop below.
            byAddress = fb->GetInOuts();
            members << byAddress << fb->GetTemps();
        } else if (auto* st = qobject_cast<CStructDB*>(target)) {
            members = st->GetMembers();
        }
        QList<tagXcgTreeNode*> copies;
        for (CBaseDB* member : qAsConst(members)) {
            if (!member)
                continue;
            // The offset is looked up in target's type and used on both sides.
            const int offset = CGlobalFunc::GetDirMemberOffset(target->GetType(), member->GetName());
            if (byAddress.contains(member)) {
                // An instance holds its in-outs as addresses: the address is copied.
                tagXcgTreeNode* to = make(kind::AddrAdd, vt::Address,
                                          {CopyXcgNode(destination), constant(vt::UInt32, quint64(quint32(offset)))});
                tagXcgTreeNode* from = make(kind::AddrAdd, vt::Address,
                                            {CopyXcgNode(source), constant(vt::UInt32, quint64(quint32(offset)))});
                // The address held in the source's slot is read and stored into the target's slot.
                // The variable it refers to is not touched, and no force check is built for it.
                copies << make(kind::Assign, vt::Address, {to, make(kind::MemRead, vt::Address, {from})});
                continue;
            }
            copies << CreateSimpleMemAssignTreeNode(member, offset, source, destination, guard);
        }
        // One member that failed gives up the whole assignment, so a partly copied structure is
        // not passed off as complete. Members that merely have no copy code arrive as Empty nodes
        // and pass this test.
        for (tagXcgTreeNode* c : qAsConst(copies))
            if (!c)
                return nullptr;
        // A structure or instance without members gives an empty chain and so null.
        return chainOf(copies);
    }
    // Elementary values: -1 says that both addresses already point at the value itself.
    default: return CreateSimpleMemAssignTreeNode(target, -1, source, destination, guard);
    }
}

// Works in two ways. With offset -1 it builds the final assignment of one elementary value. With
// any other offset it moves both addresses to the member and hands them back to
// CreateComplicatedVarAsgnTreeNode, which returns here with -1 if the member is elementary. This
// is how the recursion ends.
tagXcgTreeNode* CIECPOU::CreateSimpleMemAssignTreeNode(CBaseDB* target, int offset, tagXcgTreeNode* source,
                                                       tagXcgTreeNode* destination, bool guard)
{
    if (!target || !source || !destination)
        return nullptr;
    if (offset == -1) {
        tagXcgTreeNode* from = CopyXcgNode(source);
        tagXcgTreeNode* to = CopyXcgNode(destination);
        const int t = vp::iec::valueTypeOf(target->GetTypeID());
        // The value is read with the type of the target, or through a conversion when one side is
        // a bit and the other a byte.
        tagXcgTreeNode* assign = make(kind::Assign, qint8(t), {to, readForAssign(from, to, t)});
        tagXcgTreeNode* check = nullptr;
        if (assign && guard && CreateForceMarkIFNode(target, check, to)) {
            vp::iec::tree::setSlot(check, 1, assign);
            return check;
        }
        return assign;
    }
    // A member: both addresses move by its offset (bits for a BIT member).
    const bool bit = target->GetTypeID() == DT_BIT;
    const quint8 addressKind = bit ? kind::BitAddr : kind::AddrAdd;
    // For a DWORD member at offset 8 both sides become address + 8; for a BIT member at offset 8
    // they become the eighth bit after the base.
    tagXcgTreeNode* to = make(addressKind, vt::Address,
                              {CopyXcgNode(destination), constant(vt::UInt32, quint64(quint32(offset)))});
    // The source may need bit addressing even when the member is not a BIT, namely when it starts
    // at a global bit symbol.
    tagXcgTreeNode* from = make(bit || isBitAddressOfBitSymbol(source) ? kind::BitAddr : kind::AddrAdd, vt::Address,
                                {CopyXcgNode(source), constant(vt::UInt32, quint64(quint32(offset)))});
    if (!to || !from)
        return nullptr;
    tagXcgTreeNode* copy = CreateComplicatedVarAsgnTreeNode(target, from, to, guard);
    if (copy)
        return copy;
    // The gap is recorded and an Empty statement stands in for the member. Null would make the
    // structure case above drop the copies of all other members too.
    NoteCodeGap();
    return NewXcgTreeNode(kind::Empty, vt::None);
}

// Builds the loop body that copies one element, with the counter found through indexDecl. An
// elementSize of -1 means that source and destination already are the element's addresses, so no
// counter is needed.
tagXcgTreeNode* CIECPOU::CreateArrayWhileRightNode(tagXcgTreeNode* indexDecl, CArrayDB* array, int elementSize,
                                                   tagXcgTreeNode* source, tagXcgTreeNode* destination, bool guard)
{
    if (!array || !source || !destination)
        return nullptr;
    CBaseDB* first = array->GetChild(0);
    if (!first)
        return nullptr;
    const bool bit = first->GetTypeID() == DT_BIT;
    tagXcgTreeNode* to = nullptr;
    tagXcgTreeNode* from = nullptr;
    if (elementSize == -1) {
        to = CopyXcgNode(destination);
        from = CopyXcgNode(source);
    } else {
        // The counter comes from the declaration node, so the body uses the same symbol that the
        // loop tests and increments.
        const auto* index = indexDecl ? vp::xcg::valuePointer<const tagXcgSymbol>(indexDecl) : nullptr;
        if (!index)
            return nullptr;
        // Builds a new product on each call, so the two address trees share no nodes. With
        // elements of 4 bytes and a counter of 2 it yields 8.
        auto step = [&]() {
            return make(kind::Mul, vt::UInt32,
                        {symbolNode(kind::SymbolValue, vt::UInt32, index),
                         constant(vt::UInt32, quint64(quint32(elementSize)))});
        };
        // A BIT array is addressed bit by bit on both sides.
        to = make(bit ? kind::BitAddr : kind::AddrAdd, vt::Address, {CopyXcgNode(destination), step()});
        from = make(bit || isBitAddressOfBitSymbol(source) ? kind::BitAddr : kind::AddrAdd, vt::Address,
                    {CopyXcgNode(source), step()});
    }
    if (!to || !from)
        return nullptr;
    const int e = vp::iec::valueTypeOf(first->GetTypeID());
    // Block elements, such as structures, have no elementary move and go back through the copy by
    // type.
    if (e == vt::Block) {
        // Every element is copied with the layout of the first.
        tagXcgTreeNode* copy = CreateComplicatedVarAsgnTreeNode(first, from, to, guard);
        if (copy)
            return copy;
        NoteCodeGap();
        return NewXcgTreeNode(kind::Empty, vt::None);
    }
    tagXcgTreeNode* assign = make(kind::Assign, qint8(e), {to, readForAssign(from, to, e)});
    tagXcgTreeNode* check = nullptr;
    // The array's record is passed together with the address of the element, as the elements are
    // handled through one common body and have no record of their own here.
    if (assign && guard && CreateForceMarkIFNode(array, check, to)) {
        vp::iec::tree::setSlot(check, 1, assign);
        return check;
    }
    return assign;
}

// Entry point for two recognised operands: resolves both to addresses and finds the record that
// describes the target. The copy is always built with force checks.
tagXcgTreeNode* CIECPOU::GetComplicatedVarAsgnTreeNode(CElementTextInfo* target, CElementTextInfo* source)
{
    // The calls need somewhere to put this result, but it plays no part in the copy.
    int ignored = -1;
    tagXcgTreeNode* destination = GetLeftValueByTextInfo(target, ignored);
    tagXcgTreeNode* from = GetLeftValueByTextInfo(source, ignored);
    const CTextInfoVariable* var = target ? target->GetVariableInfo() : nullptr;
    CBaseDB* record = var ? var->db : nullptr;
    // An element may come without a record of its own. The first element then describes it, since
    // all elements of an array have the same type.
    if (var && var->accessKind == AccessKind::ArrayElement && !var->db) {
        if (auto* array = qobject_cast<CArrayDB*>(var->container))
            record = array->GetChild(0);
    }
    // If no record was found the result is null.
    return CreateComplicatedVarAsgnTreeNode(record, from, destination, true);
}
