#pragma once
// Parameter and channel definitions of the catalog: what a configurable
// parameter of a module, a channel, a Modbus device or a Modbus instruction
// may hold, and how a module's I/O channels are described.
//
// Records are native: every field named, no unions. Arrays and buffers are
// heap blocks owned by the record that points to them (new[]/delete[]);
// every record is zero-filled when its array is allocated, so a field a
// reading step does not reach stays 0 or null.

#include <QtGlobal>

// One symbol of a Symbolic parameter: a display text for a value.
struct tagPARAM_SYMBOL_ITEM {
    char Text[33];
    qint32 Value;
};

// Class 0 (Simple): a number in a range.
struct tagPARAM_TYPE_SIMPLE {
    qint32 Min;
    qint32 Max;
    qint32 Default;
};

// Class 1 (Symbolic): one of a list of symbols. Default is the 1-based
// position of the default symbol.
struct tagPARAM_TYPE_SIMBOLIC {
    quint32 SymbolCount;
    tagPARAM_SYMBOL_ITEM* Symbols;  // SymbolCount entries, or null
    qint32 Default;
};

// Class 2 (String): a text of at most Length bytes.
struct tagPARAM_TYPE_STRING {
    char* Text;     // Length + 1 bytes, zero-terminated, or null
    quint8 Length;
};

// One parameter section ("Parameter.<x>") that a parameter refers to. Of the
// three value parts only the one of Class is filled.
struct tagCFG_PARAM_SECTION {
    qint32 Id;      // -1 when the file gives none
    char Type[33];  // data type of the value
    quint8 Class;   // 0 Simple, 1 Symbolic, 2 String
    quint8 ReadOnly;
    tagPARAM_TYPE_SIMPLE Simple;
    tagPARAM_TYPE_SIMBOLIC Symbolic;
    tagPARAM_TYPE_STRING String;

    // The default of a number or symbol parameter (the field the two
    // alternatives share).
    qint32 defaultValue() const { return Class == 1 ? Symbolic.Default : Simple.Default; }
};

// One parameter of a module, a channel, a Modbus device or an instruction.
struct tagCFG_PARAM {
    char Name[66];                   // display name
    quint32 SectionCount;
    tagCFG_PARAM_SECTION* Sections;  // SectionCount entries, or null
};

// One I/O channel of a module.
struct tagMOD_CHAN_PARAM {
    char Name[33];
    quint32 CommentLen;
    char* Comment;  // CommentLen + 1 bytes, zero-terminated, or null
    qint32 Id;
    quint16 AdrType;  // first character of "AdrType" ('I' input, 'Q' output)
    char Type[33];
    quint16 Class;    // first character of "Class"
    quint16 ParamCount;
    tagCFG_PARAM* Params;  // ParamCount entries, or null
    qint32 WrapSize;       // read in edition 2 only
};
