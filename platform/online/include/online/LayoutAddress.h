#pragma once
// Address descriptors of the controller's variable services, built from the
// data layout (vp::Layout) of the open project: globals, program variables,
// members and array elements of them, direct addresses and bits. The online
// container uses it whenever no other builder is set.

#include <online/COnlineContainer.h>

#include <QByteArray>

class CBaseDB;

namespace vp::online {

// The 10-byte data-area descriptor {u16 area, u32 offset, u32 size}; a size
// of 0 addresses one bit and the offset then counts bits.
QByteArray dataAreaDescriptor(quint16 area, quint32 offset, quint32 size);

// The descriptor of a variable and of its force mark (area 6 at the
// variable's data offset: bits for a bit, size 1 or 0), and the bytes of its
// value on the wire (1 for a bit). False with a reason when the variable has
// no place in the layout (no layout yet, not placed, a function's local, a
// type without layout).
bool layoutAddress(CBaseDB* var, VarAddress& out, QString& error);

}  // namespace vp::online
