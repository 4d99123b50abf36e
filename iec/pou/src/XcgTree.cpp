// Primitives of the intermediate code tree: nodes from the code generator's
// arena, linking, deep copies and a few small trees every builder needs.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <base/Local8.h>
#include <xcg/XcgApi.h>

#include <QHash>

#include <cstring>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace {

bool g_treeMemoryFailed = false;

tagXcgTreeNode* constNode(qint8 valueType, quint64 bits)
{
    tagXcgTreeNode* c = CIECPOU::NewXcgTreeNode(kind::Const, valueType);
    if (c)
        c->value = bits;
    return c;
}

tagXcgTreeNode* binary(quint8 k, qint8 valueType, tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    if (!a || !b)
        return nullptr;
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(k, valueType);
    if (!n)
        return nullptr;
    CIECPOU::AddNodeToTree(n, a, 0);
    CIECPOU::AddNodeToTree(n, b, 0);
    return n;
}

bool valueKindCopied(quint8 k)
{
    // Kinds whose value word holds a symbol or a data block pointer. Data
    // blocks are shared by the copy: the code generator refuses a Data node
    // without one.
    return k == kind::PouBegin || k == kind::LocalDecl || k == kind::ParamAddr || k == kind::GlobalAddr ||
           k == kind::LocalAddr || k == kind::SymbolValue || k == kind::Data;
}

tagXcgTreeNode* copyOperands(tagXcgTreeNode* from, tagXcgTreeNode* to, QHash<tagXcgTreeNode*, tagXcgTreeNode*>& map);

// Copies one statement and its operand subtrees (no chain links).
tagXcgTreeNode* copyStatement(tagXcgTreeNode* node, QHash<tagXcgTreeNode*, tagXcgTreeNode*>& map);

tagXcgTreeNode* copyChain(tagXcgTreeNode* first, QHash<tagXcgTreeNode*, tagXcgTreeNode*>& map)
{
    // Iterative along the chain: long statement lists must not deepen the stack.
    tagXcgTreeNode* head = nullptr;
    tagXcgTreeNode* last = nullptr;
    for (tagXcgTreeNode* n = first; n; n = n->next) {
        tagXcgTreeNode* copy = copyStatement(n, map);
        if (!copy)
            return nullptr;
        if (last) {
            last->next = copy;
            copy->prev = last;
        } else {
            head = copy;
        }
        last = copy;
    }
    return head;
}

tagXcgTreeNode* copyStatement(tagXcgTreeNode* node, QHash<tagXcgTreeNode*, tagXcgTreeNode*>& map)
{
    tagXcgTreeNode* copy = CIECPOU::NewXcgTreeNode(node->kind, node->valueType);
    if (!copy)
        return nullptr;
    map.insert(node, copy);
    copy->extent = node->extent;
    if (node->kind == kind::Const)
        copy->value = node->value;
    else if (valueKindCopied(node->kind))
        copy->value = node->value;
    copy->partner = node->partner;  // relinked once the whole copy exists
    return copyOperands(node, copy, map) ? copy : nullptr;
}

tagXcgTreeNode* copyOperands(tagXcgTreeNode* from, tagXcgTreeNode* to, QHash<tagXcgTreeNode*, tagXcgTreeNode*>& map)
{
    for (int i = 0; i < 3; ++i) {
        if (!from->child[i])
            continue;
        // An operand slot holds a value tree or the first statement of a chain.
        tagXcgTreeNode* c = copyChain(from->child[i], map);
        if (!c)
            return nullptr;
        c->parent = to;
        to->child[i] = c;
    }
    return to;
}

}  // namespace

tagXcgTreeNode* CIECPOU::NewXcgTreeNode(quint8 k, qint8 valueType)
{
    auto* node = static_cast<tagXcgTreeNode*>(XcgApplyMemory(sizeof(tagXcgTreeNode)));
    if (!node) {
        // The POU fails with an internal error at its entrance; the process
        // and the open project stay.
        g_treeMemoryFailed = true;
        return nullptr;
    }
    node->kind = k;
    node->valueType = valueType;
    node->parent = nullptr;
    node->child[0] = node->child[1] = node->child[2] = nullptr;
    node->value = 0;
    node->prev = node->next = nullptr;
    node->partner = nullptr;
    node->reserved = 0;
    node->extent = 0;
    return node;
}

bool CIECPOU::HasTreeMemoryFailure()
{
    return g_treeMemoryFailed;
}

void CIECPOU::ClearTreeMemoryFailure()
{
    g_treeMemoryFailed = false;
}

void CIECPOU::NoteTreeMemoryFailure()
{
    g_treeMemoryFailed = true;
}

bool CIECPOU::AddNodeToTree(tagXcgTreeNode* node, tagXcgTreeNode* newNode, quint8 mode)
{
    if (!node || !newNode)
        return false;
    if (mode == 2) {
        newNode->next = node->next;
        if (node->next)
            node->next->prev = newNode;
        newNode->prev = node;
        node->next = newNode;
        return true;
    }
    for (tagXcgTreeNode*& slot : node->child) {
        if (!slot) {
            slot = newNode;
            newNode->parent = node;
            return true;
        }
    }
    return false;
}

tagXcgTreeNode* CIECPOU::GetTreeNodeCopy(tagXcgTreeNode* node)
{
    if (!node)
        return nullptr;
    QHash<tagXcgTreeNode*, tagXcgTreeNode*> map;
    tagXcgTreeNode* copy = copyChain(node, map);
    if (!copy)
        return nullptr;
    // Partners inside the copied part point into the copy; a jump to a
    // label outside keeps its target.
    for (tagXcgTreeNode* c : qAsConst(map))
        if (c->partner)
            c->partner = map.value(c->partner, c->partner);
    return copy;
}

tagXcgTreeNode* CIECPOU::CopyXcgNode(tagXcgTreeNode* node)
{
    if (!node)
        return nullptr;
    tagXcgTreeNode* copy = NewXcgTreeNode(node->kind, node->valueType);
    if (!copy)
        return nullptr;
    copy->value = node->value;
    copy->extent = node->extent;
    for (int i = 0; i < 3; ++i) {
        if (!node->child[i])
            continue;
        tagXcgTreeNode* c = CopyXcgNode(node->child[i]);
        if (!c)
            return nullptr;
        c->parent = copy;
        copy->child[i] = c;
    }
    return copy;
}

tagXcgTreeNode* CIECPOU::CreateXCGDataNode(int typeId, const QString& text)
{
    tagXcgTreeNode* node = NewXcgTreeNode(kind::Data, vt::Address);
    if (!node || typeId != DT_STRING)
        return node;
    auto* block = static_cast<tagXcgDataBlock*>(XcgApplyMemory(sizeof(tagXcgDataBlock)));
    if (!block)
        return nullptr;
    const QByteArray bytes = vp::local8::encode(text);
    auto* data = static_cast<unsigned char*>(XcgApplyMemory(unsigned(bytes.size()) + 1));
    if (!data)
        return nullptr;
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    data[bytes.size()] = 0;
    block->bytes = data;
    block->count = quint32(bytes.size()) + 1;
    block->unit = 4;
    vp::xcg::setValuePointer(node, block);
    return node;
}

bool CIECPOU::CreateNotNode(tagXcgTreeNode* node, tagXcgTreeNode*& result)
{
    const qint8 type = node && (node->valueType == vt::Bool || node->valueType == vt::Bit) ? node->valueType
                                                                                          : vt::Bool;
    result = NewXcgTreeNode(kind::LogicNot, type);
    if (result && node)
        AddNodeToTree(result, node, 0);
    return true;
}

tagXcgTreeNode* CIECPOU::CreateIFNode(tagXcgTreeNode* condition)
{
    tagXcgTreeNode* node = NewXcgTreeNode(kind::If, vt::None);
    if (node && condition)
        AddNodeToTree(node, condition, 0);
    return node;
}

tagXcgTreeNode* CIECPOU::GetEqual0LogicTreeNode(tagXcgTreeNode* value)
{
    if (!value)
        return nullptr;
    const qint8 type = value->valueType;
    if (type == vt::Real32 || type == vt::Real64) {
        // Magnitudes below the smallest normal number count as zero.
        const quint64 lower = type == vt::Real32 ? 0x00800000ULL : 0x0010000000000000ULL;
        const quint64 upper = type == vt::Real32 ? 0x80800000ULL : 0x8010000000000000ULL;
        tagXcgTreeNode* copy = GetTreeNodeCopy(value);
        tagXcgTreeNode* lt = binary(kind::Lt, type, value, constNode(type, lower));
        tagXcgTreeNode* gt = binary(kind::Gt, type, copy, constNode(type, upper));
        return binary(kind::LogicAnd, vt::Bool, lt, gt);
    }
    return binary(kind::Eq, type, value, constNode(type, 0));
}

tagXcgTreeNode* CIECPOU::GetABSTreeNode(tagXcgTreeNode* value)
{
    if (!value)
        return nullptr;
    const qint8 type = value->valueType;
    switch (type) {
    case vt::Int8:
    case vt::Int16:
    case vt::Int32:
    case vt::Real32:
    case vt::Real64:
    case vt::Int64: {
        tagXcgTreeNode* negated = CopyXcgNode(value);
        tagXcgTreeNode* kept = CopyXcgNode(value);
        // Zero in the width of the type: all bits clear whatever the type.
        tagXcgTreeNode* below = binary(kind::Lt, type, value, constNode(type, 0));
        tagXcgTreeNode* negate = negated ? NewXcgTreeNode(kind::Negate, type) : nullptr;
        if (!below || !negate || !kept)
            return nullptr;
        AddNodeToTree(negate, negated, 0);
        tagXcgTreeNode* select = NewXcgTreeNode(kind::Select, type);
        if (!select)
            return nullptr;
        AddNodeToTree(select, below, 0);
        AddNodeToTree(select, negate, 0);
        AddNodeToTree(select, kept, 0);
        return select;
    }
    case vt::UInt8:
    case vt::UInt16:
    case vt::UInt32:
    case vt::Bool:
    case vt::UInt64: return value;
    default: return nullptr;
    }
}

void CIECPOU::SetCNSTTreeNodeConstValue(tagXcgTreeNode* node, const CTextInfoConst* constant)
{
    if (!node || !constant)
        return;
    switch (constant->type) {
    case DT_BOOL:
    case DT_BYTE:
    case DT_SINT:
    case DT_USINT:
    case DT_ZO: node->value = constant->value.u8; return;
    case DT_INT:
    case DT_WORD:
    case DT_ENUM:
    case DT_UINT: node->value = constant->value.u16; return;
    case DT_DINT:
    case DT_DWORD:
    case DT_REAL:
    case DT_TIME:
    case DT_UDINT:
    case DT_DATE:
    case DT_TOD:
    case DT_DT: node->value = constant->value.u32; return;
    case DT_LREAL:
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: node->value = constant->value.u64; return;
    default: return;
    }
}

int CIECPOU::GetXcgTypeTransferOperatorType(int valueType)
{
    return kind::convFrom(valueType);
}
