#pragma once
// The description record of a POWERLINK model, kept by the adapter (one per
// model key, shared by every node of that model) and read by the master's
// and the couplers' pages, tables and channels: its parameter definitions
// (each with its sub-parameters) and, for a controlled node, its modules with
// their process-data objects (the channel definitions).
//
// Every array carries the count its record states beside the items: a record
// made from a damaged description may state more than it holds, and the
// readers treat such a record as unusable (PwlArray::missing).

#include "fieldbus/powerlink_adapter/ParamKeyPath.h"

#include <QString>
#include <QtGlobal>

#include <vector>

template <class T>
struct PwlArray {
    quint32 count = 0;     // the count the record states
    std::vector<T> items;  // the array it holds
    // The record states entries it does not hold.
    bool missing() const { return count > items.size(); }
    // The entries that are both stated and held.
    quint32 size() const { return missing() ? 0 : count; }
    const T& at(quint32 i) const { return items[i]; }
    T& at(quint32 i) { return items[i]; }
    T& add()
    {
        items.emplace_back();
        count = quint32(items.size());
        return items.back();
    }
};

// A parameter group of a record: its number and name.
struct ParamGroupEntry {
    quint8 number = 0;
    QString name;  // at most 64 local 8-bit bytes
};

// One parameter definition (and, inside its children, a sub-parameter).
struct DeviceParamDef {
    enum Kind : qint32 { Numeric = 0, Enumerated = 1 };

    ParamKeyPath key;
    QString name;         // the label (local 8-bit, at most 64 bytes)
    QString description;  // the range text, shown as the tool tip
    qint32 groupNumber = 0;   // the record's group it is shown under
    // The definition that groups this one on the pages (its index in the
    // record's list); -1 for a top-level definition. A grouped definition
    // gets no row of its own.
    qint32 parentGroup = -1;
    quint8 fixedFlag = 0;  // not 0: the value may not be edited
    quint8 flag2 = 1;
    quint8 flag3 = 0;
    qint32 kind = Numeric;
    qint32 typeCode = 16;
    // Numeric: the current (default) value and the limits, decimal texts.
    QString value;
    QString lowLimit;
    QString highLimit;
    // Enumerated: the selected index and the choices; `hasTable` false is a
    // definition whose table is missing.
    ParamValueTable table;
    bool hasTable = true;
    PwlArray<DeviceParamDef> children;
};

// One process-data object of a module: a channel definition.
struct DeviceChannelRecord {
    ParamKeyPath key;
    QString name;          // the channel's text (its comment)
    quint8 selected = 1;   // only selected objects become channels
    qint32 direction = 1;  // 1 input, 2 output
    qint32 typeCode = 12;  // IEC type id
    qint32 fixedBit = -1;  // the bit within its byte, -1 none
    quint16 bitSize = 1;
};

// One module of a controlled node.
struct DeviceModuleRecord {
    ParamKeyPath key;
    QString name;
    QString description;
    quint8 inputPresent = 0;
    quint8 outputPresent = 0;
    quint8 zeroSize = 0;      // 1: the module's bit sizes start at 0
    quint8 variableSize = 0;  // 1: the sizes grow with the created channels
    qint32 inputBits = 0;
    qint32 outputBits = 0;
    PwlArray<DeviceParamDef> params;
    PwlArray<DeviceChannelRecord> channels;
};

struct DeviceDescRecord {
    enum NodeKind : quint16 { ControlledNode = 1, ManagingNode = 64 };

    ParamKeyPath key;
    QString deviceName;      // object 1008
    QString softwareVersion; // object 100A
    QString hardwareVersion; // object 1009
    quint16 nodeKind = ControlledNode;
    quint8 flag = 1;
    PwlArray<ParamGroupEntry> groups;
    PwlArray<ParamGroupEntry> pdoGroups;
    PwlArray<DeviceParamDef> params;
    PwlArray<DeviceModuleRecord> modules;
};

// The text a parameter shows and stores: empty for no definition; for an
// enumerated one the decimal id of its selected choice (empty when the index
// is outside the table or there is no table); else its value text.
QString GetParamDisplayText(const DeviceParamDef* def);

// The value, table and flag maps of a list of definitions: every definition
// under its key, each sub-parameter under its child key. False (the map as
// far as it got) when the list, or a definition's children, state entries
// they do not hold.
bool FillParamValueMap(const PwlArray<DeviceParamDef>& defs, ParamValueMap& values);
// true = editable (the fixed flag is 0).
bool FillParamEditableMap(const PwlArray<DeviceParamDef>& defs, ParamFlagMap& flags);
