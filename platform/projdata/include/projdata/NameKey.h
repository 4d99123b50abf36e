#pragma once
// The key under which the maps of the project model file a name: the name
// trimmed and in upper case.

#include <QString>

namespace vp {

// A name that is already its key (ASCII without a lower-case letter and
// without a blank at either end) is returned as it is, without a copy:
// names are looked up far more often than they are declared, and most
// lookups use names that were upper-cased before.
inline QString nameKey(const QString& name)
{
    const QChar* c = name.constData();
    const int n = name.size();
    bool isKey = n == 0 || (c[0].unicode() > ' ' && c[n - 1].unicode() > ' ');
    for (int i = 0; isKey && i < n; ++i) {
        const ushort u = c[i].unicode();
        isKey = u < 0x80 && !(u >= 'a' && u <= 'z');
    }
    return isKey ? name : name.trimmed().toUpper();
}

}  // namespace vp
