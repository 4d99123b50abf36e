/*
 * Renders records as one-line strings for comparison and runs conversions with standard error
 * captured. Groups are rendered through their variables, and each variable through its
 * initial-value tree, while a type is rendered according to its form. Optional parts appear only
 * when they are set, so an expected string also proves that nothing else was filled in.
 */
#include "DeclDump.h"

#include <gtest/gtest.h>

namespace {

// Recurses once per tree level, so it suits shallow trees only. The value 1 gives "(1*1)": the
// root adds just the brackets, the leaf its repeat and value. 2(3) gives "(2*(1*3))".
std::string dumpNode(const yyInitValue& node)
{
    std::string out;
    if (!node.name.empty())
        out += node.name + ":";
    if (!node.repeat.empty())
        out += node.repeat + "*";
    out += node.value;
    if (!node.children.empty()) {
        out += "(";
        bool first = true;
        for (const yyInitValue* child : node.children) {
            out += first ? "" : ",";
            out += dumpNode(*child);
            first = false;
        }
        out += ")";
    }
    return out;
}

}  // namespace

std::string dumpInit(const yyInitValue& node)
{
    return dumpNode(node);
}

std::string dumpVar(const yyVarInfo& var)
{
    std::string out = var.name;
    // Only -1 counts as absent, so a number 0 is shown as "(0)".
    if (var.number != -1)
        out += "(" + std::to_string(var.number) + ")";
    if (!var.address.empty())
        out += " AT " + var.address;
    out += " : " + var.type;
    const std::string init = dumpInit(var.initValue);
    if (!init.empty())
        out += " := " + init;
    if (!var.leadComment.empty())
        out += " lead=<" + var.leadComment + ">";
    if (!var.comment.empty())
        out += " comment=<" + var.comment + ">";
    return out;
}

std::string dumpVars(const std::list<yyVarInfo*>& vars)
{
    std::string out;
    for (const yyVarInfo* var : vars)
        out += (out.empty() ? "" : "; ") + dumpVar(*var);
    // An empty `out` marks the first variable, which works because dumpVar() returns at least " :
    // ".
    return out;
}

std::string dumpGroups(const std::list<tagyyVarGroup*>& groups)
{
    std::string out;
    for (const tagyyVarGroup* group : groups) {
        out += out.empty() ? "" : " ";
        out += "G" + std::to_string(group->kind) + "/" + std::to_string(group->properties) + "[" +
               dumpVars(group->variables) + "]";
    }
    return out;
}

// The casts trust `form`, which the constructor of each derived record sets.
std::string dumpType(const yyType* type)
{
    if (!type)
        return "null";
    std::string out = type->name + " ";
    switch (type->form) {
    case declparser::kFormStruct:
        return out + "STRUCT[" + dumpVars(static_cast<const yyStructType*>(type)->members) + "]";
    case declparser::kFormEnum: {
        out += "ENUM[";
        // A flag is needed here, since `out` already holds the type name and cannot show whether
        // an item was written.
        bool first = true;
        for (const yyEnumItem& item : static_cast<const yyEnumType*>(type)->items) {
            out += first ? "" : ", ";
            out += item.name;
            if (!item.value.empty())
                out += " := " + item.value;
            if (!item.comment.empty())
                out += " comment=<" + item.comment + ">";
            first = false;
        }
        return out + "]";
    }
    case declparser::kFormAlias:
        return out + "ALIAS[" + static_cast<const yyAliasType*>(type)->baseType + "]";
    case declparser::kFormSubrange: {
        const auto* range = static_cast<const yySubrangeType*>(type);
        return out + "SUBRANGE[" + range->baseType + " " + std::to_string(range->lower) + ".." +
               std::to_string(range->upper) + "]";
    }
    default:
        return out + "form " + std::to_string(type->form);
    }
}

// The groups belong to the caller even when the result is an error, because blocks read before a
// syntax error are handed out too.
Captured groupsOf(const char* text, std::list<tagyyVarGroup*>& groups)
{
    Captured captured;
    testing::internal::CaptureStderr();
    captured.result = yyConverString2Group(text, groups);
    captured.stderrText = testing::internal::GetCapturedStderr();
    return captured;
}

void expectCleanConversion()
{
    std::list<tagyyVarGroup*> groups;
    yyPOUInfo* pou = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(yyConverString2POU("PROGRAM p (* pc *)\nVAR x (* xl *) : INT := 1; (* xc *) y : BOOL; END_VAR",
                                 groups, pou),
              declparser::kResultOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(pou && pou->comment == " pc ");
    // x has both comments and y none, so this also shows that a comment does not carry over to the
    // next declaration. G1/0 is a plain VAR block without properties.
    EXPECT_EQ(dumpGroups(groups), "G1/0[x : INT := (1*1) lead=< xl > comment=< xc >; y : BOOL]");
    // The EXPECT checks do not leave the function when they fail, so the records are freed in that
    // case too.
    yyFreeGroupList(groups);
    yyFreePOUInfo(pou);
}
