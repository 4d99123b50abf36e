/*
 * Runs three readers of untrusted ladder data against one prepared program and makes seed inputs
 * that fit their formats. A bench built on first use holds the project and its sample bodies. The
 * fuzz targets and the clipboard and XML seed makers first put a sample back, so one input's
 * changes don't reach the next. The targets then read the input and pass the resulting body
 * through layout, save, check and compile. The clipboard and XML seeds carry the selector byte
 * that their target decodes, so both sides must change together.
 */
#include "FuzzLadder.h"

#include "LDTestSupport.h"

#include <FuzzPou.h>
#include <FuzzQt.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <testsupport/PouBytes.h>

#include <QDataStream>
#include <QDomDocument>
#include <QDomElement>
#include <QTemporaryDir>

#include <base/BoundedRead.h>

#include <cstdlib>

namespace {

// The sample bodies: every element kind, boxes with linked operands, jumps,
// branches and assignment elements.
const QList<QStringList> kBodies = {
    {QStringLiteral("A B (C | D E) => Y"), QStringLiteral("LOOP: /A => JMP:loop, RET")},
    {QStringLiteral("A (B | C) <ADD IN0=<SUB IN0=N IN1=N> IN1=N | OUT=N> => Y, MOV(D -> E)"),
     QStringLiteral("L1: /C => JMP:L1")},
    {QStringLiteral("A => [B => Y ; C => S:Z ; /D => R:Y]"), QStringLiteral("=> /RET")},
    {QStringLiteral("A <ADD IN0=N IN1=N | OUT=N> <GT IN0=N IN1=N | OUT=L> => Z"), QStringLiteral("L => I:Y")},
    {},
};

struct Bench {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    std::unique_ptr<vpfuzz::PouSamples> main;  // "Main" with each sample body
};

// Built on the first call and kept for the life of the process, since the static pointer is not
// deleted. A setup failure aborts, so no input runs against a half-built project.
Bench& bench()
{
    static Bench* b = [] {
        vpfuzz::ensureApplication();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
        auto* made = new Bench;
        made->project = ldtest::buildProject();
        CLDPOU* main = ldtest::ldPou(*made->project, QStringLiteral("Main"));
        if (!main)
            std::abort();
        // The qualified call bypasses the LD override, so these bytes hold the base record without
        // a body.
        made->main = std::make_unique<vpfuzz::PouSamples>(
            main, vp::test::streamBytes([main](QDataStream& s) { main->CIECPOU::save(s); }));
        // Samples are kept in list order, which lets restored(n) use the index in kBodies. The
        // last entry is empty.
        for (const QStringList& body : kBodies) {
            main->InitLDElement();
            QString error;
            if (!ldtest::buildSyncedBody(main, body, &error))
                std::abort();
            made->main->keep();
        }
        return made;
    }();
    return *b;
}

// Main with sample n, its history empty.
CLDPOU* restored(int n)
{
    return static_cast<CLDPOU*>(bench().main->restore(n));
}

// What the workbench does with a body it has: relations, layout, the saved
// record, the check and, when clean, the compile.
void exercise(CLDPOU* pou)
{
    pou->CalcRelation();
    pou->CalcElementSize();
    pou->CalcElementPosition(0, 0);
    vp::test::saveBytes(pou);
    vpfuzz::checkAndCompile(pou);
}

// Undo history can leave detached elements in the store, so these are left out. The IDs come in
// ascending order from the map, so an index names the same element in the seed maker and the
// target.
QList<int> attached(CLDPOU* pou)
{
    QList<int> ids;
    for (auto it = pou->Elements().cbegin(); it != pou->Elements().cend(); ++it)
        if (!it.value()->IsDetached())
            ids << it.key();
    return ids;
}

} // namespace

int FuzzLdBody(const uint8_t* data, size_t size)
{
    CLDPOU* pou = restored(0);
    if (bench().main->loadBody(data, size))
        exercise(pou);
    return 0;
}

int FuzzLdClipboard(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Bits 7-6 choose the sample (0 to 3), bits 5-4 the direction and bits 3-0 the element. For
    // example, 0x52 gives sample 1, direction entry 1 and element index 2.
    const uint8_t choice = data[0];
    CLDPOU* pou = restored(choice >> 6);
    const QList<int> ids = attached(pou);
    // qMax prevents a modulo by zero when nothing is attached; the lookup then falls back to ID 1,
    // the root.
    CLDElement* target = pou->GetElement(ids.value((choice & 0x0F) % qMax(1, ids.size()), 1));
    // The codes are those of AddTotal: 0 left, 1 right, 3 below. Two bits give four values, so
    // right appears twice.
    const char direction = "\0\1\3\1"[(choice >> 4) & 3];
    pou->ClearChosenData(false);
    pou->Selection() = {target ? target->GetID() : 1};
    pou->SetCurrentElement(target);
    pou->SetChosenPart(1);
    QByteArray bytes = vpfuzz::bytesOf(data + 1, size - 1);
    QDataStream s(&bytes, QIODevice::ReadOnly);
    // AddTotal inserts the paste list that ReadClipBoard fills, so the read must come first and
    // succeed.
    if (pou->ReadClipBoard(s) && pou->AddTotal(direction)) {
        pou->CalcRelation();
        pou->UpdateAdressString(0);
        pou->UpdateForSyncWithVar();
        pou->Undo();
        pou->Redo();
        exercise(pou);
    }
    return 0;
}

int FuzzLdXml(const uint8_t* data, size_t size)
{
    CLDPOU* pou = restored(0);
    if (size && (data[0] & 1)) {
        const QString text = QString::fromUtf8(vpfuzz::bytesOf(data, size));
        QDomDocument document;
        // Nesting is tested on the raw text before a document tree is built from it.
        if (vp::xmlNestingWithin(text) && document.setContent(text)) {
            QDomElement element = document.documentElement();
            CLDPOU::ImportXMLPOUContent(pou, QString(), &element);
        }
    } else {
        CLDPOU::ImportXMLPOUContent(pou, vpfuzz::inputFile(QStringLiteral("ld.xml"), data, size), nullptr);
    }
    // Runs after a refused import too; the POU then still holds sample 0.
    exercise(pou);
    return 0;
}

namespace ldfuzz {

QList<QByteArray> bodySeeds()
{
    return bench().main->bodySeeds();
}

QList<QByteArray> clipboardSeeds()
{
    QList<QByteArray> seeds;
    for (int n = 0; n < kBodies.size(); ++n) {
        CLDPOU* pou = restored(n);
        const QList<int> ids = attached(pou);
        for (int i = 0; i < ids.size(); ++i) {
            pou->ClearChosenData(false);
            pou->Selection() = {ids.at(i)};
            pou->SetCurrentElement(pou->GetElement(ids.at(i)));
            pou->SetChosenPart(1);
            QByteArray bytes;
            {
                QDataStream s(&bytes, QIODevice::WriteOnly);
                if (!pou->CopyElement(s))
                    continue;
            }
            // The direction bits stay 0, so seeds paste to the left. Sample 1 with index 2 gives
            // 0x42, which the target decodes to the same sample and element.
            seeds << QByteArray(1, char((n << 6) | (i % 16))) + bytes;
        }
    }
    return seeds;
}

QList<QByteArray> xmlSeeds()
{
    QList<QByteArray> seeds;
    QTemporaryDir dir;
    for (int n = 0; n < kBodies.size(); ++n) {
        CLDPOU* pou = restored(n);
        const QString path = dir.filePath(QStringLiteral("seed%1").arg(n));
        if (!pou->ExportXMLPOUContent(path, 0))
            continue;
        QByteArray bytes;
        if (vp::readFileBounded(CIECPOU::XMLExportFileName(path), vp::kMaxImportFileBytes, bytes) ==
            vp::BoundedReadStatus::Ok) {
            // "<?xml" (even first byte) goes to the file mode; a tab (odd)
            // before the root to the element mode.
            seeds << bytes;
            // The 5 is the length of the closing tag, so the slice includes it: with the tags at 2
            // and 7, 10 bytes are taken.
            seeds << QByteArray("\t<action>") + bytes.mid(bytes.indexOf("<ld>"), bytes.indexOf("</ld>") -
                                                                          bytes.indexOf("<ld>") + 5) +
                         QByteArray("</action>");
        }
    }
    return seeds;
}

} // namespace ldfuzz
