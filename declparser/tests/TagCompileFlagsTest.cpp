// yyGetTagCompileFlags: one flag per END_VAR line.

#include <declparser/DeclParser.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DeclTagCompileFlags, Table)
{
    const std::string longLine = "VAR\n" + std::string(600, 'x') + " END_VAR\n";
    const struct
    {
        std::string text;
        std::vector<int> flags;
    } cases[] = {
        {"VAR_INPUT\nx : BOOL;\nEND_VAR\nVAR\ny : INT;\nEND_VAR\nVAR_GLOBAL RETAIN\nz : INT;\nEND_VAR", {1, 1, 0}},
        // The END_VAR test is not made on a VAR_GLOBAL line.
        {"VAR_GLOBAL x : INT; END_VAR", {}},
        {"VAR_GLOBAL\nEND_VAR", {0}},
        {"VAR_GLOBAL CONSTANT\nx : INT;\nEND_VAR", {1}},
        {"  VAR_GLOBAL RETAIN PERSISTENT  \n  END_VAR  ", {0}},
        {"VAR_GLOBAL PERSISTENT RETAIN\nEND_VAR\nVAR_GLOBAL EXTERNAL\nEND_VAR", {0, 1}},
        // Comment markers survive the comment removal.
        {"VAR_GLOBAL (* globals *)\nEND_VAR", {1}},
        {"VAR_GLOBAL RETAIN (* (* nested *) *)\nEND_VAR", {1}},
        // Comments vanish with their line ends; "*)" outside a comment is text.
        {"VAR_GLOBAL\n(* END_VAR\n VAR *)\nEND_VAR", {0}},
        {"VAR_GLOBAL *)\nEND_VAR", {1}},
        // Keyword tests are case-sensitive: a lower-case header is no header.
        {"var_global\nend_var\nEND_VAR", {0}},
        {"VAR\nEND_VAR\nvar_global\nEND_VAR", {1, 1}},
        {"VAR_GLOBAL RETAIN\r\nx : INT;\r\nEND_VAR\r\n", {0}},
        {"FUNCTION_BLOCK fb\nVAR_IN_OUT\nEND_VAR\nVAR_GLOBAL\nEND_VAR\nVAR_TEMP\nEND_VAR", {1, 0, 1}},
        // A line is read whole however long it is.
        {longLine, {1}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::list<int> flags;
        yyGetTagCompileFlags(c.text.c_str(), flags);
        EXPECT_EQ(std::vector<int>(flags.begin(), flags.end()), c.flags);
    }
}

TEST(DeclTagCompileFlags, Appends)
{
    std::list<int> flags{7};
    yyGetTagCompileFlags("VAR\nEND_VAR", flags);
    EXPECT_EQ(std::vector<int>(flags.begin(), flags.end()), (std::vector<int>{7, 1}));
}

}  // namespace
