#pragma once
// Plain-text operations on ST source that know where comments and string
// literals are: identifier renames, and the search of whole words.

#include <QList>
#include <QString>

namespace vp::st {

// Renames every identifier equal to from (letter case ignored) outside
// comments and string literals; the number of renames.
int renameIdentifier(QString& text, const QString& from, const QString& to);

// The columns (from 0) of every occurrence of what in line; whole words
// when wholeWord (a word is letters, digits and '_').
QList<int> findInLine(const QString& line, const QString& what, bool matchCase, bool wholeWord);

// Replaces every occurrence (whole words when wholeWord); the count.
int replaceAll(QString& text, const QString& what, const QString& with, bool matchCase, bool wholeWord);

// The text split into its lines (LF, CR LF or CR end a line).
QStringList lines(const QString& text);

}  // namespace vp::st
