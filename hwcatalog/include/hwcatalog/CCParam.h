#pragma once
// The download parameter item: one configured parameter of a hardware node
// as the controller receives it. The hardware configuration builds the items
// of its download records from the catalog's parameter definitions; the
// catalog shows an item's value as text (GetSymbolicString).
//
// On the wire an item is 13 bytes (id, item number, flag, data type, value
// length) followed by the value; in memory the value is a pointer to bytes
// the item owns. The record is native: nothing depends on its size.

#include <QtGlobal>

struct _tagCCParam {
    quint32 ParamId = 0;      // parameter id, e.g. 10002 (the IEC task of a protocol)
    quint16 ItemNo = 0;       // item number, counted from 1 within its record
    quint8 Flag = 0;          // item flag byte
    quint16 DataType = 0;     // data type code of the value (8 = STRING)
    quint32 ValueLength = 0;  // value size in bytes (1, 2 or 4 for a number, the text length for a text)
    quint8* Value = nullptr;  // the value bytes, host byte order; owned

    _tagCCParam() = default;
    ~_tagCCParam() { clearValue(); }
    _tagCCParam(const _tagCCParam&) = delete;
    _tagCCParam& operator=(const _tagCCParam&) = delete;

    // Replaces the value by a copy of length bytes (none for 0 or null).
    void setValue(const void* bytes, quint32 length);
    // Frees the value and sets the length and the pointer to 0.
    void clearValue();
};
