// Ownership of the records: destructors free what a record owns, copies are
// deep. Initial-value trees can be as deep as the parser's stack allows (tens
// of thousands of levels), so they are freed and copied without recursion.

#include <declparser/DeclParser.h>

#include <utility>
#include <vector>

namespace {

// Copies what one node holds itself and leaves the children to copyTree. The parent is set to null
// because the source's pointer would lead back into the source tree.
void copyNodeFields(const yyInitValue& from, yyInitValue& to)
{
    to.name = from.name;
    to.value = from.value;
    to.repeat = from.repeat;
    to.parent = nullptr;
}

// `to` must have no children.
void copyTree(const yyInitValue& from, yyInitValue& to)
{
    copyNodeFields(from, to);
    // Each entry pairs a source node with its copy whose children are still missing. Taking
    // entries from the back changes only the order in which nodes are visited: siblings keep their
    // order, since one pass of the inner loop appends all children of a node.
    std::vector<std::pair<const yyInitValue*, yyInitValue*>> work{{&from, &to}};
    while (!work.empty()) {
        auto [src, dst] = work.back();
        work.pop_back();
        for (const yyInitValue* child : src->children) {
            auto* copy = new yyInitValue;
            copyNodeFields(*child, *copy);
            dst->children.push_back(copy);
            work.emplace_back(child, copy);
        }
    }
}

// T's destructor frees what the item owns in turn. The list is emptied as well, so that no
// dangling pointers stay behind for a later swap or destructor.
template <typename T>
void deleteAll(std::list<T*>& items)
{
    for (T* item : items)
        delete item;
    items.clear();
}

// Relies on T's copy constructor being deep: for yyVarInfo the implicit one is enough, because its
// initValue member copies its own tree.
template <typename T>
std::list<T*> deepCopy(const std::list<T*>& items)
{
    std::list<T*> copy;
    for (const T* item : items)
        copy.push_back(new T(*item));
    return copy;
}

}  // namespace

// ---- yyInitValue -----------------------------------------------------------

yyInitValue::yyInitValue(const yyInitValue& other)
{
    copyTree(other, *this);
}

// The full copy is made before anything of the target is freed. A failed allocation therefore
// leaves the target unchanged, and `other` may even be a node below this one.
yyInitValue& yyInitValue::operator=(const yyInitValue& other)
{
    if (this != &other) {
        yyInitValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Takes over the parent pointer, where copying sets it to null.
yyInitValue::yyInitValue(yyInitValue&& other) noexcept
    : children(std::move(other.children)),
      name(std::move(other.name)),
      value(std::move(other.value)),
      parent(other.parent),
      repeat(std::move(other.repeat))
{
    other.children.clear();
}

// The old children are freed first, so the swap leaves `other` childless. `other` must not lie
// below this node, as clearChildren() would delete it before it is read.
yyInitValue& yyInitValue::operator=(yyInitValue&& other) noexcept
{
    if (this != &other) {
        clearChildren();
        children.swap(other.children);
        name = std::move(other.name);
        value = std::move(other.value);
        parent = other.parent;
        repeat = std::move(other.repeat);
    }
    return *this;
}

yyInitValue::~yyInitValue()
{
    clearChildren();
}

// A node's children go onto the work list before the node is deleted, so its destructor finds an
// empty list and the call depth stays constant. For a(b(c)), called on a: b is taken, c is queued,
// b is deleted, then c.
void yyInitValue::clearChildren()
{
    std::vector<yyInitValue*> work(children.begin(), children.end());
    children.clear();
    while (!work.empty()) {
        yyInitValue* node = work.back();
        work.pop_back();
        work.insert(work.end(), node->children.begin(), node->children.end());
        // Without this the node's destructor would delete children that are still queued, and they
        // would be freed twice.
        node->children.clear();
        delete node;
    }
}

// ---- tagyyVarGroup ---------------------------------------------------------

tagyyVarGroup::tagyyVarGroup(const tagyyVarGroup& other)
    : variables(deepCopy(other.variables)), properties(other.properties), kind(other.kind)
{
}

tagyyVarGroup& tagyyVarGroup::operator=(const tagyyVarGroup& other)
{
    if (this != &other) {
        tagyyVarGroup copy(other);
        *this = std::move(copy);
    }
    return *this;
}

tagyyVarGroup::tagyyVarGroup(tagyyVarGroup&& other) noexcept
    : variables(std::move(other.variables)), properties(other.properties), kind(other.kind)
{
    other.variables.clear();
}

// Freeing before the swap leaves `other` with an empty list. Its kind and properties keep their
// values.
tagyyVarGroup& tagyyVarGroup::operator=(tagyyVarGroup&& other) noexcept
{
    if (this != &other) {
        deleteAll(variables);
        variables.swap(other.variables);
        properties = other.properties;
        kind = other.kind;
    }
    return *this;
}

tagyyVarGroup::~tagyyVarGroup()
{
    deleteAll(variables);
}

// ---- types -----------------------------------------------------------------

yyType::~yyType() = default;

yyStructType::yyStructType() : yyType(declparser::kFormStruct) {}

yyStructType::yyStructType(const yyStructType& other) : yyType(other), members(deepCopy(other.members)) {}

// Also serves assignment from a temporary, as the class declares no move operations. The new
// members are complete before the old ones go; the base assignment then copies name and form.
yyStructType& yyStructType::operator=(const yyStructType& other)
{
    if (this != &other) {
        std::list<yyVarInfo*> copy = deepCopy(other.members);
        deleteAll(members);
        members.swap(copy);
        yyType::operator=(other);
    }
    return *this;
}

yyStructType::~yyStructType()
{
    deleteAll(members);
}

yyEnumType::yyEnumType() : yyType(declparser::kFormEnum) {}
yyEnumType::~yyEnumType() = default;

yyAliasType::yyAliasType() : yyType(declparser::kFormAlias) {}
yyAliasType::~yyAliasType() = default;

yySubrangeType::yySubrangeType() : yyType(declparser::kFormSubrange) {}
yySubrangeType::~yySubrangeType() = default;

// ---- freeing helpers -------------------------------------------------------

void yyFreeGroupList(std::list<tagyyVarGroup*>& groups)
{
    deleteAll(groups);
}

// The virtual destructor of yyType lets this free the derived record, members included. Null is
// accepted.
void yyFreeType(yyType*& type)
{
    delete type;
    type = nullptr;
}

void yyFreePOUInfo(yyPOUInfo*& pou)
{
    delete pou;
    pou = nullptr;
}
