// Variable and force services (0x0401 to 0x0406) and the address
// descriptors the workbench names variables with.
//
// A descriptor names a data-area variable (area, offset, size), a variable
// in a halted task's frame (0xF0nn), or composes: an absolute VM address, an
// immediate value, an offset, a pointer, a bit or an array element over
// nested descriptors. Every address it gives is a VM address and is
// translated and checked by the VM before anything is read or written:
// nothing a client names reaches memory outside the program's regions.
#pragma once

#include <cstddef>
#include <cstdint>

struct CommChannel;
struct CltAppl;

constexpr uint32_t VAR_FORCE_BUFFER_SIZE = 17408;

// Where a descriptor points.
struct VarTarget {
    bool bResolved = false;  // false: the entry reads as "not readable"
    bool bImmediate = false; // the value is in the descriptor itself
    bool bBit = false;       // one bit: byBit of the byte at ulAddr
    uint32_t ulAddr = 0;     // VM byte address
    uint8_t byBit = 0;
    uint32_t ulSize = 0;     // data bytes (0 for a bit)
    const uint8_t* pbyImmediate = nullptr;

    // Bytes of the value on the wire: one for a bit.
    uint32_t valueBytes() const { return bBit ? 1u : ulSize; }
};

// Parses the descriptor at the start of data[0, size): false when it is
// malformed (its length cannot be known or it runs past the end); otherwise
// *pUsed is its length and *pTarget says where it points (an address that
// does not resolve leaves bResolved false). bQuiet drops the log lines.
bool VarParseDescriptor(const uint8_t* pbyData, size_t size, size_t* pUsed, VarTarget* pTarget, bool bQuiet = false);
// The value of a resolved target (valueBytes() bytes; a bit as 0 or 1);
// false when the VM refuses the read.
bool VarReadTarget(const VarTarget& target, uint8_t* pbyOut);
// Writes valueBytes() bytes (a bit is set by a nonzero byte); false when the
// target is an immediate or the VM refuses the write.
bool VarWriteTarget(const VarTarget& target, const uint8_t* pbyValue);
// True when a write would be accepted (nothing is written).
bool VarTargetWritable(const VarTarget& target);

void SrvVarInit();
void SrvVarExit();
// The forces of the global force list end (cold reset, release service).
void SrvReleaseGlobalForces();
// A login of type 4: the next force request switches global forcing on.
void SrvClearForceListRead();

void SrvDefineVarList(CommChannel* pChannel, CltAppl* pAppl);
void SrvReadVarList(CommChannel* pChannel, CltAppl* pAppl);
void SrvWriteVar(CommChannel* pChannel, CltAppl* pAppl);
void SrvReadForceList(CommChannel* pChannel, CltAppl* pAppl);
void SrvForceVariables(CommChannel* pChannel, CltAppl* pAppl);
void SrvReleaseVariables(CommChannel* pChannel, CltAppl* pAppl);
