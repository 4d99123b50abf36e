/*
 * Passes the editor's commands on to the POU, which does the work and decides whether it can be
 * done. These functions hold no state. Each tests the pointer first, so a command issued with no
 * POU open gets a refusal, or a null list, instead of a crash.
 */
#include "LDEditCalls.h"

#include <ladder/CLDPOU.h>

#include <projdata/VpCodes.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

// The document's editing operations, one door for the editor's commands.
namespace ldedit {

bool AddTotal(CLDPOU* pou, char direction) { return pou && pou->AddTotal(direction); }
bool AddLDContact(CLDPOU* pou) { return pou && pou->AddLDContact(); }
bool AddParalletContact(CLDPOU* pou, bool negated) { return pou && pou->AddParalletContact(negated); }
bool AddOutput(CLDPOU* pou, char coilKind) { return pou && pou->AddOutput(coilKind); }
bool AddLDJump(CLDPOU* pou) { return pou && pou->AddLDJump(); }
bool AddLDReturn(CLDPOU* pou) { return pou && pou->AddLDReturn(); }
bool AddAssign(CLDPOU* pou) { return pou && pou->AddAssign(); }
bool AddLDBox(CLDPOU* pou, const QPoint& at, const QString& typeName, QGraphicsView* view)
{
    return pou && pou->AddLDBox(at, typeName, view);
}
bool AddLDParallelBox(CLDPOU* pou, const QString& typeName, QGraphicsView* view)
{
    return pou && pou->AddLDParallelBox(typeName, view);
}
bool AddAfterNetWork(CLDPOU* pou) { return pou && pou->AddAfterNetWork(); }
bool AddBeforeNetWork(CLDPOU* pou) { return pou && pou->AddBeforeNetWork(); }
bool DeleteElement(CLDPOU* pou, bool move) { return pou && pou->DeleteElement(move); }
bool CopyElement(CLDPOU* pou, QDataStream& s) { return pou && pou->CopyElement(s); }
bool CutElement(CLDPOU* pou, QDataStream& s) { return pou && pou->CutElement(s); }
bool ReadClipBoard(CLDPOU* pou, QDataStream& s) { return pou && pou->ReadClipBoard(s); }
// The list stays the POU's own: changes made through the pointer reach it, and the caller must not
// delete it.
QList<int>* PasteList(CLDPOU* pou) { return pou ? &pou->PasteList() : nullptr; }
bool WriteText(CLDPOU* pou, QString& oldText, const QString& text, int elementId, uchar& part, int pin,
               bool& operandFlag, QString& oldKKS, QString& oldComment)
{
    // Cleared before the POU is tested, so the flag has a defined value even after a refusal.
    // Without a POU the other reference arguments stay untouched.
    operandFlag = false;
    return pou && pou->WriteText(oldText, text, elementId, part, pin, operandFlag, oldKKS, oldComment);
}
bool IsAbleToAddOutputElement(CLDPOU* pou) { return pou && pou->IsAbleToAddOutputElement(); }
bool IsAbleToBreakOr(CLDPOU* pou, QList<int>& list) { return pou && pou->IsAbleToBreakOr(list); }

bool ClipboardHasLD()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Only the presence of the format is tested; the content is not read here. No clipboard data
    // counts as no.
    return data && data->hasFormat(QLatin1String(vp::MimeFormat::LdClipboard));
}

}  // namespace ldedit
