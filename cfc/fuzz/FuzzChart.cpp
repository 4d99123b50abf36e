/*
 * Runs fuzz input through one CFC program that is built on first use and put back to a stored
 * sample before each input. bench() holds that state, restored() hands out the POU, and exercise()
 * takes an accepted chart on through routing, saving and checking. The seed functions draw on the
 * same bench. POU, clipboard and undo list are shared between calls, so inputs have to run one
 * after another.
 */
#include "FuzzChart.h"

#include "CFCTestSupport.h"

#include <FuzzPou.h>
#include <FuzzQt.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/PouBytes.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>

#include <cstdlib>

namespace {

struct Bench {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    std::unique_ptr<vpfuzz::PouSamples> main;  // "Main" with each sample chart
};

Bench& bench()
{
    // Built once, on the first call, and never freed, so no destructor of the project or its
    // samples runs at process exit.
    static Bench* b = [] {
        vpfuzz::ensureApplication();
        // The POU's edit guard asks for the online-idle state; without it, adding elements to the
        // chart would be refused.
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
        cfctest::useQuietOptions();
        auto* made = new Bench;
        made->project = cfctest::buildProject();
        CCFCPOU* main = cfctest::cfcPou(*made->project, QStringLiteral("Main"));
        if (!main)
            std::abort();
        // The qualified call writes only the CIECPOU part of the record, without the chart, so
        // that a fuzzed body can follow it.
        made->main = std::make_unique<vpfuzz::PouSamples>(
            main, vp::test::streamBytes([main](QDataStream& s) { main->CIECPOU::save(s); }));
        // Taken before the sample is built, so that the second chart can start from an empty one
        // instead of on top of the first.
        const QByteArray empty = vp::test::saveBytes(main);
        cfctest::buildSample(main);
        made->main->keep();
        // A second chart: a box fed by an input twice and feeding an output
        // far away, a comment, a label and its jump, so that routes go
        // around elements.
        if (!vp::test::loadBytes(main, empty))
            std::abort();
        CCFCBox* add = cfctest::addBox(main, QStringLiteral("ADD"), 600, 400);
        CCFCInput* n = cfctest::addInput(main, QStringLiteral("N"), 100, 800);
        CCFCOutput* m = cfctest::addOutput(main, QStringLiteral("M"), 1200, 100);
        cfctest::link(main, n->GetOutputPin(0), add->GetInputPin(0));
        cfctest::link(main, n->GetOutputPin(0), add->GetInputPin(1));
        cfctest::link(main, add->GetOutputPin(0), m->GetInputPin(0));
        cfctest::addComment(main, QStringLiteral("注释"), 300, 300);
        cfctest::addLabel(main, QStringLiteral("L1"), 100, 40);
        cfctest::addJump(main, QStringLiteral("L1"), 1200, 800);
        made->main->keep();
        return made;
    }();
    return *b;
}

// Has to match the number of keep() calls in bench(); clipboardSeeds() walks the samples by it.
constexpr int kSamples = 2;

CCFCPOU* restored(int n)
{
    return static_cast<CCFCPOU*>(bench().main->restore(n));
}

// What the workbench does with a chart it has: routes, the saved record,
// the check and, when clean, the compile.
void exercise(CCFCPOU* pou)
{
    pou->ResetAllElementLineShape();
    vp::test::saveBytes(pou);
    vpfuzz::checkAndCompile(pou);
}

} // namespace

int FuzzCfcBody(const uint8_t* data, size_t size)
{
    CCFCPOU* pou = restored(0);
    if (bench().main->loadBody(data, size))
        exercise(pou);
    return 0;
}

int FuzzCfcClipboard(const uint8_t* data, size_t size)
{
    // The first byte picks the sample and also stays part of the pasted data, so changing it
    // alters both.
    CCFCPOU* pou = restored(size ? data[0] : 0);
    auto* mime = new QMimeData;
    mime->setData(pou->GetClipboardFormat(), vpfuzz::bytesOf(data, size));
    // The clipboard takes ownership of the mime object.
    QApplication::clipboard()->setMimeData(mime);
    pou->RemoveAllSelect();
    const int commands = pou->GetUndoCmdList()->size();
    pou->OnEditPaste();
    // A longer undo list is the sign that the paste was taken; a refused one leaves nothing to
    // undo or exercise.
    if (pou->GetUndoCmdList()->size() > commands) {
        pou->Undo();
        pou->Redo();
        exercise(pou);
    }
    return 0;
}

namespace cfcfuzz {

QList<QByteArray> bodySeeds()
{
    return bench().main->bodySeeds();
}

QList<QByteArray> clipboardSeeds()
{
    QList<QByteArray> seeds;
    for (int n = 0; n < kSamples; ++n) {
        CCFCPOU* pou = restored(n);
        const QList<CCFCElement*> elements = pou->Elements().values();
        // Each element alone, then all of them.
        for (int i = 0; i <= elements.size(); ++i) {
            // A chart of three elements gives four passes: elements 0, 1 and 2 alone, then, with i
            // equal to the size, all three.
            pou->RemoveAllSelect();
            for (int k = 0; k < elements.size(); ++k)
                if (k == i || i == elements.size())
                    pou->AddSelectElement(elements.at(k));
            // Without this, a copy that puts nothing on the clipboard would leave the previous
            // pass's data there to be stored as a seed again.
            QApplication::clipboard()->clear();
            pou->OnEditCopy();
            const QMimeData* mime = QApplication::clipboard()->mimeData();
            if (mime && mime->hasFormat(pou->GetClipboardFormat()))
                seeds << mime->data(pou->GetClipboardFormat());
        }
    }
    return seeds;
}

} // namespace cfcfuzz
