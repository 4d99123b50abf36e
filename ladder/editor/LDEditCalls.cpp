#include "LDEditCalls.h"

#include <ladder/CLDPOU.h>

// The editing operations are not offered by the document yet: every call
// refuses, so the commands wired to them change nothing.
namespace ldedit {

bool Available() { return false; }
bool AddTotal(CLDPOU*, char) { return false; }
bool AddLDContact(CLDPOU*) { return false; }
bool AddParalletContact(CLDPOU*, bool) { return false; }
bool AddOutput(CLDPOU*, char) { return false; }
bool AddLDJump(CLDPOU*) { return false; }
bool AddLDReturn(CLDPOU*) { return false; }
bool AddAssign(CLDPOU*) { return false; }
bool AddLDBox(CLDPOU*, const QPoint&, const QString&, QGraphicsView*) { return false; }
bool AddLDParallelBox(CLDPOU*, const QString&, QGraphicsView*) { return false; }
bool AddAfterNetWork(CLDPOU*) { return false; }
bool AddBeforeNetWork(CLDPOU*) { return false; }
bool DeleteElement(CLDPOU*, bool) { return false; }
bool CopyElement(CLDPOU*, QDataStream&) { return false; }
bool CutElement(CLDPOU*, QDataStream&) { return false; }
bool ReadClipBoard(CLDPOU*, QDataStream&) { return false; }
QList<int>* PasteList(CLDPOU*) { return nullptr; }
bool WriteText(CLDPOU*, QString&, const QString&, int, uchar&, int, bool& operandFlag, QString&, QString&)
{
    operandFlag = false;
    return false;
}
bool IsAbleToAddOutputElement(CLDPOU*) { return false; }
bool IsAbleToBreakOr(CLDPOU*, QList<int>&) { return false; }

}  // namespace ldedit
