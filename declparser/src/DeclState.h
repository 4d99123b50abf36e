// State shared by the scanner, the grammar actions and the converting
// functions. The scanner and parser are table-driven and process-wide, so is
// this; a conversion resets it before and after it runs.

#pragma once

#include <declparser/DeclParser.h>

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace declparser::detail {

// Where the last comment read belongs, seen from the scanner.
enum class Assoc
{
    Idle,
    AfterDeclaration,  // a declaration's ';' was read; its variables wait in `waiting`
    AfterIdentifier,   // a comment now is a lead comment
    AfterEnumItem,     // a comment now belongs to that enumeration item
    AfterPouHeader,    // the header was built without a comment
};

struct ScanState
{
    int depth = 0;                    // open comments
    std::string pending;              // last captured comment; empty means none
    bool capture = false;             // collect comment text only while on
    Assoc assoc = Assoc::Idle;
    std::vector<yyVarInfo*> waiting;  // variables of the last declaration, not owned
    std::string collecting;           // quoted string being read
    bool fatal = false;               // the scanner failed fatally during this conversion
    int line = 1;                     // line of the text the scanner is in, from 1
    int tokenLine = 1;                // line where the last text other than blanks began
};

// What the grammar actions build; the converting functions hand parts out
// and free the rest.
struct BuildState
{
    std::list<tagyyVarGroup*> groups;
    yyPOUInfo* pou = nullptr;
    yyType* type = nullptr;
};

extern ScanState g_scan;
extern BuildState g_build;

void discardPending();
// Gives every waiting variable the pending comment as its trailing comment
// and empties the waiting list. The pending comment stays.
void giveWaitingComment();
// Comment state back to "nothing read": depth 0, no pending comment or
// string, capture off, idle, nobody waiting.
void resetScanState();
// Frees whatever the actions built and nobody took.
void freeBuilt();

// Value of the leading optional sign and decimal digits of `text`, single
// underscores between digits skipped; 0 when there are none (so INT#5 gives
// 0, 16#FF gives 16 and 1_000 gives 1000).
int leadingInt(const std::string& text);

// Follows the lines over a matched text (the scanner calls it for every
// match): a match that does not begin with a blank or a line end is where
// the next token, and so a syntax error, is reported.
void countLines(const char* text, std::size_t length);

// Line of the last syntax error of the current conversion, 0 when none.
extern int g_errorLine;

// Scanner lifetime. `buffer` holds the text followed by two NUL bytes and
// must stay alive until scanEnd(). scanBegin() throws ScannerFatal.
void scanBegin(char* buffer, std::size_t size);
void scanEnd();

// A fatal scanner error: the message is already on standard error.
struct ScannerFatal
{
};
[[noreturn]] void scannerFatal(const char* message);

// Test seams for the fatal scanner paths, which ordinary input cannot reach.
// -1 disables a seam; otherwise it counts down on each scanner allocation or
// each matched rule and fails when it reaches 0.
struct FaultInjection
{
    long failAllocation = -1;
    long failMatch = -1;
};
extern FaultInjection g_faults;
bool injectedFault(long& countdown);

}  // namespace declparser::detail

int yylex();
int yyparse();
void yyerror(const char* message);
