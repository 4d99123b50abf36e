#pragma once
// The reserved words of the IEC languages, in four tables. The keyword tests
// of CoreFunc and the ST scanner both use these tables, so a word is reserved
// in the same way everywhere. Matching ignores ASCII letter case.

namespace vp::keywords {

struct Table {
    const char* const* words;  // upper case
    int count;
};

enum class Kind { None, Type, Operator, Base, Other };

Table typeKeywords();      // elementary type names, ARRAY, STRING, POINTER, REF, BIT
Table operatorKeywords();  // AND OR XOR NOT MOD and the standard functions the compiler knows
Table baseKeywords();      // statement keywords IF ... END_REPEAT
Table otherKeywords();     // declaration and POU keywords VAR ... END_PROGRAM

// The table holding the first `len` bytes of text (len < 0: up to the NUL).
// Text with bytes outside ASCII is never a keyword.
Kind classify(const char* text, int len = -1);

// The elementary type names that conversions X_TO_Y may join.
Table conversionTypeNames();

}  // namespace vp::keywords
