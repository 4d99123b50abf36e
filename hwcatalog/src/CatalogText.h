#pragma once
// Text helpers shared by the catalog's readers.

#include <QString>
#include <QStringList>

class QDomDocument;

namespace hwcat {

// Copies a text into a fixed char field of `width` bytes: local 8-bit,
// cut to width - 1 bytes between characters, the rest zeroed, so the last
// byte always stays zero.
void CopyTextToField(const QString& text, char* field, unsigned width);

// A new zero-terminated local 8-bit copy of a text (length bytes + 1), or
// null for an empty text; length receives the byte count.
char* NewLocal8Text(const QString& text, quint32& length);

// The text through the system string table ("@key@" placeholders).
QString TableText(const QString& text);

// The catalog file below the catalog root: GetHWFileDir() + relative, found
// ignoring case.
QString CatalogFile(const QString& relative);

// Reads an XML file of the catalog into a DOM tree. False when it cannot be
// opened, is no XML, or is nested deeper than a tree can be built, read and
// freed with (one stack frame per level); the last gets a debug line naming
// the reader and the file.
bool LoadCatalogXml(const QString& path, QDomDocument& document, const char* reader);

// The names of a folder's readable files, sorted by name.
QStringList ReadableFiles(const QString& folder);

// Reads a number as the C library's "%d" does: blanks, an optional sign,
// at least one digit, the value kept in 64 bits (saturating) and cut to the
// low 32; ok is false when there is no number.
int ScanDecimal(const QString& text, bool* ok);
// The same for "%x": blanks, an optional sign, an optional "0x" or "0X",
// hexadecimal digits ("0x" alone reads as 0).
unsigned ScanHex(const QString& text, bool* ok);

}  // namespace hwcat
