// DeclParser: turns IEC 61131-3 declaration text into plain records.
//
// Three converting functions run one grammar over the text:
//   yyConverString2POU   "PROGRAM p VAR ... END_VAR ..."  -> header + VAR groups
//   yyConverString2Group "VAR_GLOBAL ... END_VAR ..."      -> VAR groups
//   yyConverString2Type  "TYPE t : ... END_TYPE"          -> one type definition
// and yyGetTagCompileFlags scans the lines of a declaration for END_VAR.
//
// Results of the converting functions: 0 accepted, 1 syntax error (or a
// rejected initial value), 2 the parser's stack could not grow or the scanner
// failed fatally. Messages go to standard error, one line each.
//
// Ownership: every record a function hands out belongs to the caller, with
// everything it points to (a group owns its variables, a variable owns its
// initial-value tree, a structure type owns its members). Deleting the top
// record frees the whole tree; the yyFree... helpers below do it and also
// empty the caller's list or pointer. Copies of records are deep copies.
//
// The functions share process-wide parser state: they are not re-entrant and
// must not run concurrently. Each call leaves that state empty again.

#pragma once

#include <cstdint>
#include <list>
#include <string>

#define DECLPARSER_EXPORT __attribute__((visibility("default")))

// The header of a POU.
struct DECLPARSER_EXPORT yyPOUInfo
{
    std::string name;
    std::uint8_t kind = 0;   // declparser::kPou...
    std::string returnType;  // type text after the colon of a FUNCTION header, empty when absent
    std::string comment;     // comment following the header, empty when none
};

// One node of an initial-value tree.
//   root:    empty name, value and repeat; holds the top-level elements
//   leaf:    value (constant, identifier or quoted string with its quotes), repeat "1"
//   n(a, b): repeat "n", children a and b
//   (x := 1, y := 2): repeat "1", children are member nodes; a member node has
//            the member name, and as children the value after ":=" followed by
//            the unnamed values written after it before the next member.
struct DECLPARSER_EXPORT yyInitValue
{
    std::list<yyInitValue*> children;  // owned
    std::string name;
    std::string value;
    yyInitValue* parent = nullptr;     // not owning; null in handed-out records and in copies
    std::string repeat;

    yyInitValue() = default;
    yyInitValue(const yyInitValue& other);  // deep copy
    yyInitValue& operator=(const yyInitValue& other);
    yyInitValue(yyInitValue&& other) noexcept;
    yyInitValue& operator=(yyInitValue&& other) noexcept;
    ~yyInitValue();

    // Frees every child (without recursion, so deep trees are safe).
    void clearChildren();
};

// One declared variable. A declaration naming several identifiers yields one
// record per identifier with the same type, address, comments and value.
struct DECLPARSER_EXPORT yyVarInfo
{
    std::string name;
    std::int16_t number = -1;   // "(n)" after the identifiers, -1 when absent
    std::string leadComment;    // comment between the identifiers and AT or ':'
    std::string address;        // direct address after AT, empty when absent
    std::string type;           // e.g. INT, STRING(10), ARRAY[1..10,0..2] OF REAL, INT(0..100)
    std::string comment;        // comment following the declaration's ';'
    yyInitValue initValue;      // root; without ":=" empty and childless
};

// One VAR ... END_VAR block.
struct DECLPARSER_EXPORT tagyyVarGroup
{
    std::list<yyVarInfo*> variables;  // owned, in declaration order
    std::int32_t properties = 0;      // OR of declparser::kProp...
    std::int32_t kind = 0;            // declparser::kBlock...

    tagyyVarGroup() = default;
    tagyyVarGroup(const tagyyVarGroup& other);  // deep copy
    tagyyVarGroup& operator=(const tagyyVarGroup& other);
    tagyyVarGroup(tagyyVarGroup&& other) noexcept;
    tagyyVarGroup& operator=(tagyyVarGroup&& other) noexcept;
    ~tagyyVarGroup();
};

struct DECLPARSER_EXPORT yyEnumItem
{
    std::string name;
    std::string value;    // text after ":=", empty when none
    std::string comment;  // comment following the item
};

// One type definition; `form` tells which of the derived records it is.
struct DECLPARSER_EXPORT yyType
{
    std::string name;
    std::uint8_t form;  // declparser::kForm...

    virtual ~yyType();

protected:
    explicit yyType(std::uint8_t f) : form(f) {}
    yyType(const yyType&) = default;
    yyType& operator=(const yyType&) = default;
};

struct DECLPARSER_EXPORT yyStructType : yyType
{
    std::list<yyVarInfo*> members;  // owned

    yyStructType();
    yyStructType(const yyStructType& other);  // deep copy
    yyStructType& operator=(const yyStructType& other);
    ~yyStructType() override;
};

struct DECLPARSER_EXPORT yyEnumType : yyType
{
    std::list<yyEnumItem> items;

    yyEnumType();
    ~yyEnumType() override;
};

struct DECLPARSER_EXPORT yyAliasType : yyType
{
    std::string baseType;  // type text

    yyAliasType();
    ~yyAliasType() override;
};

struct DECLPARSER_EXPORT yySubrangeType : yyType
{
    std::string baseType;  // identifier or elementary type name
    std::int32_t lower = 0;
    std::int32_t upper = 0;

    yySubrangeType();
    ~yySubrangeType() override;
};

namespace declparser {

constexpr std::uint8_t kPouProgram = 0;
constexpr std::uint8_t kPouFunctionBlock = 1;
constexpr std::uint8_t kPouFunction = 2;

constexpr std::int32_t kBlockVar = 1;
constexpr std::int32_t kBlockVarInput = 2;
constexpr std::int32_t kBlockVarOutput = 3;
constexpr std::int32_t kBlockVarInOut = 4;
constexpr std::int32_t kBlockVarGlobal = 6;
constexpr std::int32_t kBlockVarConfig = 7;
constexpr std::int32_t kBlockVarAccess = 8;

constexpr std::int32_t kPropRetain = 1;
constexpr std::int32_t kPropPersistent = 2;
constexpr std::int32_t kPropConstant = 4;
constexpr std::int32_t kPropExternal = 8;

constexpr std::uint8_t kFormStruct = 0;
constexpr std::uint8_t kFormEnum = 1;
constexpr std::uint8_t kFormAlias = 2;
constexpr std::uint8_t kFormSubrange = 3;

constexpr int kResultOk = 0;
constexpr int kResultSyntaxError = 1;
constexpr int kResultFatal = 2;

}  // namespace declparser

// Parses a TYPE ... END_TYPE text. `type` receives the definition on success,
// otherwise (or when the text held no type definition) null.
DECLPARSER_EXPORT int yyConverString2Type(const char* text, yyType*& type);

// Parses VAR blocks. When the text produced at least one group (also before a
// syntax error) `groups` is cleared (not freed) and receives them in text
// order; otherwise it is left as it was.
DECLPARSER_EXPORT int yyConverString2Group(const char* text, std::list<tagyyVarGroup*>& groups);

// Parses a POU header with its VAR blocks. `groups` as yyConverString2Group;
// `pou` receives the header, or null when the text had no complete header.
DECLPARSER_EXPORT int yyConverString2POU(const char* text, std::list<tagyyVarGroup*>& groups,
                                         yyPOUInfo*& pou);

// The line (from 1) of the text of the last conversion where its syntax
// error was met: the line of the token the parser could not take (for an
// error at the end of the text, of the last token read); 0 after a
// conversion without syntax error.
DECLPARSER_EXPORT int yyGetLastErrorLine();

// Appends to `flags` one entry per line holding END_VAR: 1 when the block it
// closes is not a plain (RETAIN/PERSISTENT) VAR_GLOBAL block, else 0.
DECLPARSER_EXPORT void yyGetTagCompileFlags(const char* text, std::list<int>& flags);

// Freeing what a caller received.
DECLPARSER_EXPORT void yyFreeGroupList(std::list<tagyyVarGroup*>& groups);  // deletes all, empties the list
DECLPARSER_EXPORT void yyFreeType(yyType*& type);                           // deletes, sets null
DECLPARSER_EXPORT void yyFreePOUInfo(yyPOUInfo*& pou);                      // deletes, sets null
