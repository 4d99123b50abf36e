#pragma once
// Files that users and peers hand us are read whole, but never beyond a cap:
// the size a file reports is not trusted (a device or a pipe reports 0 and
// never ends), the reading itself stops one byte past the cap. XML from such
// files is checked for its nesting before a DOM tree is built from it: DOM
// trees are built, walked and freed one stack frame per level.

#include <QByteArray>
#include <QString>

namespace vp {

// The files the workbench imports whole: variable lists, POU exchange files
// and the ST and LD bodies in them.
constexpr qint64 kMaxImportFileBytes = qint64(64) << 20;

// The deepest element nesting an imported XML file may have: an LD body of
// the largest rung the editor takes is far shallower, and a DOM tree this
// deep is built and freed well within a thread's stack.
constexpr int kMaxXmlDepth = 4096;

enum class BoundedReadStatus { Ok, CannotOpen, TooLarge };

// Reads the whole file into bytes (emptied unless Ok).
BoundedReadStatus readFileBounded(const QString& path, qint64 cap, QByteArray& bytes);

// "文件<path>超过<cap in MB>MB，无法读取！"
QString fileTooLargeMessage(const QString& path, qint64 cap);

// An imported file (readFileBounded with kMaxImportFileBytes): true with its
// bytes; false otherwise, `tooLarge` (when given) holding the message of a
// file beyond the cap, or empty when the file cannot be opened.
bool readImportFile(const QString& path, QByteArray& bytes, QString* tooLarge = nullptr);

// False when an element of the text lies deeper than maxDepth. Text that is
// not well-formed XML counts as within: its parser says what is wrong.
bool xmlNestingWithin(const QString& text, int maxDepth = kMaxXmlDepth);

}  // namespace vp
