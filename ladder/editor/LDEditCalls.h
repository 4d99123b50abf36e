#pragma once
// The document's editing operations (insertion, deletion, clipboard, text
// entry, networks) as the editor's commands call them; each refuses (false)
// without a POU.

#include <QList>
#include <QPoint>
#include <QString>

class CLDPOU;
class CLDView;
class QDataStream;
class QGraphicsView;

namespace ldedit {

bool AddTotal(CLDPOU* pou, char direction);
bool AddLDContact(CLDPOU* pou);
bool AddParalletContact(CLDPOU* pou, bool negated);
bool AddOutput(CLDPOU* pou, char coilKind);
bool AddLDJump(CLDPOU* pou);
bool AddLDReturn(CLDPOU* pou);
bool AddAssign(CLDPOU* pou);
bool AddLDBox(CLDPOU* pou, const QPoint& at, const QString& typeName, QGraphicsView* view);
bool AddLDParallelBox(CLDPOU* pou, const QString& typeName, QGraphicsView* view);
bool AddAfterNetWork(CLDPOU* pou);
bool AddBeforeNetWork(CLDPOU* pou);
bool DeleteElement(CLDPOU* pou, bool move);
bool CopyElement(CLDPOU* pou, QDataStream& s);
bool CutElement(CLDPOU* pou, QDataStream& s);
bool ReadClipBoard(CLDPOU* pou, QDataStream& s);
QList<int>* PasteList(CLDPOU* pou);
// The text commit of an in-place edit (operand flag set for operands and
// instance names).
bool WriteText(CLDPOU* pou, QString& oldText, const QString& text, int elementId, uchar& part, int pin,
               bool& operandFlag, QString& oldKKS, QString& oldComment);
// The output placement tests of the selection.
bool IsAbleToAddOutputElement(CLDPOU* pou);
bool IsAbleToBreakOr(CLDPOU* pou, QList<int>& list);
// Whether the clipboard holds LD elements (vp::MimeFormat::LdClipboard).
bool ClipboardHasLD();

}  // namespace ldedit
