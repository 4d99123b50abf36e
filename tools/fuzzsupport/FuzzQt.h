#pragma once
// What the Qt-based fuzz targets share: an application object on the
// offscreen platform (the replay test's main has made one already), a UI
// host that answers every prompt without showing anything, and a folder of
// its own for inputs that a reader takes only as a file.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vpfuzz {

// Once per process: a QApplication on the offscreen platform unless one
// exists, screen scale 1, and the quiet UI host (every message answered
// with its default button, else Cancel or No where offered, every dialog
// rejected, no file chosen, no text given: inputs never make the fixture's
// project take a question's "yes" for granted).
void ensureApplication();
// Installs the quiet UI host again (after a fixture installed its own).
void installQuietHost();

// The input written to the file `name` in the process's own temporary
// folder; the file's path.
QString inputFile(const QString& name, const uint8_t* data, size_t size);

// The input as bytes.
inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return size ? QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)) : QByteArray();
}

} // namespace vpfuzz
