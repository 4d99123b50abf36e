#pragma once

#include <QtGlobal>

// Numeric ids of the standard nodes (namespace 0) and the enumerations of the
// OPC UA information model that the node-set layer uses.

namespace UaId {
// Data types; for these the id equals the built-in type number.
constexpr quint32 Boolean = 1;
constexpr quint32 SByte = 2;
constexpr quint32 Byte = 3;
constexpr quint32 Int16 = 4;
constexpr quint32 UInt16 = 5;
constexpr quint32 Int32 = 6;
constexpr quint32 UInt32 = 7;
constexpr quint32 Int64 = 8;
constexpr quint32 UInt64 = 9;
constexpr quint32 Float = 10;
constexpr quint32 Double = 11;
constexpr quint32 String = 12;
constexpr quint32 NodeId = 17;
constexpr quint32 QualifiedName = 20;
constexpr quint32 LocalizedText = 21;
constexpr quint32 BaseDataType = 24;

// Reference types.
constexpr quint32 References = 31;
constexpr quint32 NonHierarchicalReferences = 32;
constexpr quint32 HierarchicalReferences = 33;
constexpr quint32 HasChild = 34;
constexpr quint32 Organizes = 35;
constexpr quint32 HasEventSource = 36;
constexpr quint32 HasModellingRule = 37;
constexpr quint32 HasEncoding = 38;
constexpr quint32 HasDescription = 39;
constexpr quint32 HasTypeDefinition = 40;
constexpr quint32 GeneratesEvent = 41;
constexpr quint32 Aggregates = 44;
constexpr quint32 HasSubtype = 45;
constexpr quint32 HasProperty = 46;
constexpr quint32 HasComponent = 47;
constexpr quint32 HasNotifier = 48;
constexpr quint32 HasOrderedComponent = 49;

// Types and folders.
constexpr quint32 BaseObjectType = 58;
constexpr quint32 FolderType = 61;
constexpr quint32 BaseDataVariableType = 63;
constexpr quint32 ObjectsFolder = 85;
}

enum class UaNodeClass : quint32 {
    Unspecified = 0,
    Object = 1,
    Variable = 2,
    Method = 4,
    ObjectType = 8,
    VariableType = 16,
    ReferenceType = 32,
    DataType = 64,
    View = 128,
};

enum class UaBrowseDirection : quint32 {
    Forward = 0,
    Inverse = 1,
    Both = 2,
};

enum class UaAttributeId : quint32 {
    NodeId = 1,
    NodeClass = 2,
    BrowseName = 3,
    DisplayName = 4,
    Description = 5,
    WriteMask = 6,
    UserWriteMask = 7,
    EventNotifier = 12,
    Value = 13,
    DataType = 14,
    ValueRank = 15,
    AccessLevel = 17,
    UserAccessLevel = 18,
};

// Bits of a variable's access level.
namespace UaAccessLevel {
constexpr quint8 CurrentRead = 0x01;
constexpr quint8 CurrentWrite = 0x02;
}

// Bits of a browse request's result mask: which fields of a reference description are filled.
namespace UaBrowseResultMask {
constexpr quint32 ReferenceTypeId = 0x01;
constexpr quint32 IsForward = 0x02;
constexpr quint32 NodeClass = 0x04;
constexpr quint32 BrowseName = 0x08;
constexpr quint32 DisplayName = 0x10;
constexpr quint32 TypeDefinition = 0x20;
constexpr quint32 All = 0x3F;
}
