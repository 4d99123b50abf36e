#pragma once
// Address descriptors of the controller's variable services, built from the
// data layout (vp::Layout) of the open project: globals, program variables,
// members and array elements of them, direct addresses and bits. The online
// container uses it whenever no other builder is set.

#include <online/COnlineContainer.h>

#include <QByteArray>

class CBaseDB;
class CStation;

namespace vp::online {

// The 10-byte data-area descriptor {u16 area, u32 offset, u32 size}; a size
// of 0 addresses one bit and the offset then counts bits.
QByteArray dataAreaDescriptor(quint16 area, quint32 offset, quint32 size);

// The 12-byte stack descriptor of a function local {u16 0xF000 + task,
// i32 frame offset, u32 size, u16 frame id = the function's POU code}. The
// target resolves it only while the task is halted in that function.
constexpr quint16 kStackArea = 0xF000;
QByteArray stackDescriptor(quint16 task, qint32 frameOffset, quint32 size, quint16 frameId);

// The pointer descriptor {u16 0xFFFC, u16 length, u32 offset, u32 size,
// inner descriptor}: the variable of `size` bytes at `offset` past the
// address that the 4-byte variable `inner` holds (size 0: the bit that a
// tagged address names).
constexpr quint16 kPointerDescriptor = 0xFFFC;
QByteArray pointerDescriptor(quint32 offset, quint32 size, const QByteArray& inner);

// The number of the station's debug task: its place in the task list (the
// first task when none is chosen).
quint16 debugTaskNumber(CStation* station);

// The descriptor of a variable and of its force mark (area 6 at the
// variable's data offset: bits for a bit, size 1 or 0), and the bytes of its
// value on the wire (1 for a bit). False with a reason when the variable has
// no place in the layout (no layout yet, not placed, a type without layout).
// A local of a function gets the stack descriptor of the debug task (no
// force mark: locals cannot be forced). An in-out of a function-block
// instance is the caller's variable its slot points to: a pointer descriptor
// over the slot, with no force mark of its own.
bool layoutAddress(CBaseDB* var, VarAddress& out, QString& error);

}  // namespace vp::online
