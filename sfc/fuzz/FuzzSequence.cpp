/*
 * Feeds arbitrary bytes to an SFC chart, either as its saved body or as clipboard data that is
 * then pasted. One bench with a project, a library and sample charts is built at first use and
 * shared by all runs, and each run first puts a sample back so that inputs do not build on one
 * another. A body that loads, or a paste that adds a command, goes through layout, a save and
 * reload comparison and the compile check. The seeds come from the same samples and use the same
 * leading byte that the clipboard run takes apart.
 */
#include "FuzzSequence.h"

#include "SFCTestSupport.h"

#include <FuzzPou.h>
#include <FuzzQt.h>

#include <samplebuild/SeqSample.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCMultiSelected.h>

#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/PouBytes.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>

namespace {

struct Bench {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    std::unique_ptr<CLibContainer> libraries;
    std::unique_ptr<vpfuzz::PouSamples> seq;  // "SEQ" with each sample chart
};

// Must match the number of keep() calls in bench(), since the clipboard seeds are made from
// samples 0 to kSamples - 1.
constexpr int kSamples = 3;

Bench& bench()
{
    // The static initializer runs once, and the bench is not deleted, so the raw pointers to the
    // POU and the library container stay valid until the process ends.
    static Bench* b = [] {
        vpfuzz::ensureApplication();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
        sfctest::pinEnvironment();
        auto* made = new Bench;
        // The sample's declaration with the variables the full chart names.
        made->project = std::make_unique<vp::test::ProjectBuilder>();
        made->project->pou(QString::fromUtf8(samplebuild::kSeqDeclaration)
                               .replace(QStringLiteral("END_VAR"), QStringLiteral("Stop : BOOL; Done : BOOL; "
                                                                                  "Motor : BOOL; Count : INT; END_VAR")),
                           QString(), vp::PouLang::SFC);
        made->libraries = std::make_unique<CLibContainer>();
        made->project->station()->SetBaseLibContainer(made->libraries.get());
        made->libraries->InitContainer(0, {}, 0);
        if (!made->project->ok() ||
            !made->libraries->AddLib({QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}))
            std::abort();
        CSFCPOU* seq = sfctest::sfcPou(*made->project, QStringLiteral("SEQ"));
        if (!seq)
            std::abort();
        seq->OnInitialUpdate();
        // The qualified call writes only what CIEC2STPOU itself saves and bypasses an override in
        // CSFCPOU.
        made->seq = std::make_unique<vpfuzz::PouSamples>(
            seq, vp::test::streamBytes([seq](QDataStream& s) { seq->CIEC2STPOU::save(s); }));
        // Taken before the first sample is built and loaded again between samples, so that each
        // chart starts from the empty POU and not from the one before.
        const QByteArray empty = vp::test::saveBytes(seq);
        QString why;
        if (!samplebuild::buildSeqSample(seq, &why))
            std::abort();
        made->seq->keep();
        if (!vp::test::loadBytes(seq, empty))
            std::abort();
        sfctest::buildFullChart(seq);
        made->seq->keep();
        if (!vp::test::loadBytes(seq, empty))
            std::abort();
        seq->InitializePOU();
        made->seq->keep();
        return made;
    }();
    return *b;
}

// SEQ with sample n, its history and selection empty. The commands go
// first, while the chart they were made on still stands.
CSFCPOU* restored(int n)
{
    auto* pou = static_cast<CSFCPOU*>(bench().seq->pou());
    qDeleteAll(*pou->GetUndoCmdList());
    // qDeleteAll frees the commands but leaves their pointers in the list, so it has to be cleared
    // as well.
    pou->GetUndoCmdList()->clear();
    pou->FlushRedoCmdList();
    pou->GetMultiSelected()->Clear();
    pou->SetSelectedFlag(false);
    return static_cast<CSFCPOU*>(bench().seq->restore(n));
}

// What the workbench does with a chart it has: the layout, the saved record
// (which reads back to the same bytes), the check and, when clean, the
// compile.
void exercise(CSFCPOU* pou)
{
    pou->UpdatePOU();
    const QByteArray once = vp::test::saveBytes(pou);
    // A difference after reading back ends the process, which is how the fuzzer notices the input.
    if (!vp::test::loadBytes(pou, once) || vp::test::saveBytes(pou) != once)
        std::abort();
    vpfuzz::checkAndCompile(pou);
}

// The elements a selection can start at (those held by a block), by id.
QList<CSFCElement*> selectable(CSFCPOU* pou)
{
    // The order matters: a seed stores an index into this list, and the clipboard run looks the
    // element up in a list built the same way.
    QList<CSFCElement*> out;
    for (CSFCElement* e : pou->GetElementMap())
        if (e && e->GetLogicBlock())
            out << e;
    return out;
}

} // namespace

int FuzzSfcBody(const uint8_t* data, size_t size)
{
    CSFCPOU* pou = restored(0);
    // A body that is refused is a normal result and simply ends the run.
    if (bench().seq->loadBody(data, size))
        exercise(pou);
    return 0;
}

int FuzzSfcClipboard(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte steers the run: bits 0 and 1 pick the sample, bits 2 to 5 the element and
    // bits 6 and 7 the paste command. 73 gives sample 1, element 2 and command 1, which is paste
    // after.
    const uint8_t choice = data[0];
    CSFCPOU* pou = restored(choice & 3);
    const QList<CSFCElement*> elements = selectable(pou);
    // The remainder keeps the index inside the list: 13 with five elements becomes 3. The test for
    // an empty list also prevents a division by zero.
    if (!elements.isEmpty())
        sfctest::selectParts(pou, {elements.at(((choice >> 2) & 15) % elements.size())});
    pou->UpdatePOU();
    auto* mime = new QMimeData;
    mime->setData(CSFCPOU::GetSFCClipBoard(), vpfuzz::bytesOf(data + 1, size - 1));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    pou->GetClipboardLogiclistType();
    quint32 transitions = 0, steps = 0, children = 0;
    pou->GetClipboardTransAndStepAndChildPOUAccount(transitions, steps, children);
    const int commands = pou->GetUndoCmdList()->size();
    switch (choice >> 6) {
    case 1: pou->OnExtrasPasteAfter(); break;
    case 2: pou->OnExtrasPasteRight(); break;
    default: pou->OnEditPaste(); break;
    }
    // A longer undo list shows that the paste was accepted. Undo and redo then leave the pasted
    // chart in place for the checks.
    if (pou->GetUndoCmdList()->size() > commands) {
        pou->Undo();
        pou->Redo();
        exercise(pou);
    }
    return 0;
}

namespace sfcfuzz {

QList<QByteArray> bodySeeds()
{
    return bench().seq->bodySeeds();
}

QList<QByteArray> clipboardSeeds()
{
    QList<QByteArray> seeds;
    for (int n = 0; n < kSamples; ++n) {
        CSFCPOU* pou = restored(n);
        const QList<CSFCElement*> elements = selectable(pou);
        // Each element alone and with the element of the block after it,
        // pasted at the element of its own index.
        for (int i = 0; i < elements.size() && i < 16; ++i) {
            QList<CSFCElement*> parts{elements.at(i)};
            CSFCLogicBlock* block = elements.at(i)->GetLogicBlock();
            const QList<CSFCLogicBlock*>* run = block->GetParentFlow() ? block->GetParentFlow()->GetBlockList() : nullptr;
            const int at = run ? run->indexOf(block) : -1;
            if (at >= 0 && at + 1 < run->size() && run->at(at + 1)->GetElement())
                parts << run->at(at + 1)->GetElement();
            for (int k = 1; k <= parts.size(); ++k) {
                sfctest::selectParts(pou, parts.mid(0, k));
                // Emptied first, so that data from an earlier copy cannot be taken for this one.
                QApplication::clipboard()->clear();
                if (!pou->OnEditCopy())
                    continue;
                const QMimeData* mime = QApplication::clipboard()->mimeData();
                if (!mime || !mime->hasFormat(CSFCPOU::GetSFCClipBoard()))
                    continue;
                // Packs what FuzzSfcClipboard unpacks: n = 1, i = 2 and k = 2 give 1 + 8 + 64 =
                // 73. One part leads to the plain paste, two parts to paste after.
                const char choice = char(n | (i << 2) | ((k - 1) << 6));
                seeds << QByteArray(1, choice) + mime->data(CSFCPOU::GetSFCClipBoard());
            }
        }
    }
    return seeds;
}

} // namespace sfcfuzz
