// A compact text form of the parser's records, so that test tables can state
// a whole result in one string.
//   group:    G<kind>/<properties>[var; var]
//   variable: name[(number)][ AT address] : type[ := tree][ lead=<..>][ comment=<..>]
//   tree:     (child,child) with a node as [name:][repeat*][value][(children)]

#pragma once

#include <declparser/DeclParser.h>

#include <list>
#include <string>

std::string dumpInit(const yyInitValue& node);
std::string dumpVar(const yyVarInfo& var);
std::string dumpVars(const std::list<yyVarInfo*>& vars);
std::string dumpGroups(const std::list<tagyyVarGroup*>& groups);
std::string dumpType(const yyType* type);

// Runs one conversion with standard error captured.
struct Captured
{
    int result = -1;
    std::string stderrText;
};
Captured groupsOf(const char* text, std::list<tagyyVarGroup*>& groups);

// Checks that a POU conversion with comments in every place works as on a
// fresh start (used after failed conversions).
void expectCleanConversion();
