// The chart in the project stream: round trips byte for byte, the bytes of
// an empty chart, what loading resets, and damaged charts refused whole.
#include "CFCTestSupport.h"

#include <cfc/CCFCView.h>

#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Stream = cfctest::ChartTest;

// The size of the POU base record that precedes the chart.
int baseSize(const CCFCPOU* pou)
{
    return vp::test::streamBytes([pou](QDataStream& s) { pou->CIECPOU::save(s); }).size();
}

// The chart part: what follows the POU base record.
QByteArray chartPart(const CCFCPOU* pou)
{
    return cfctest::saveBytes(pou).mid(baseSize(pou));
}

QString describe(CCFCPOU* pou)
{
    QStringList out;
    for (CCFCElement* e : pou->Elements()) {
        out << QStringLiteral("%1 %2 %3 order %4 at %5,%6 list %7")
                   .arg(e->metaObject()->className())
                   .arg(e->GetID())
                   .arg(e->GetElementText())
                   .arg(e->GetExecuteOrder())
                   .arg(e->GetPosition().x())
                   .arg(e->GetPosition().y())
                   .arg(e->GetListIndex());
        QList<CCFCLine*> lines;
        e->CollectLines(lines);
        for (CCFCLine* l : lines)
            out << QStringLiteral("  line %1.%2 -> %3.%4")
                       .arg(l->GetOutputElementID())
                       .arg(l->GetOutputPinIndex())
                       .arg(l->GetInputElementID())
                       .arg(l->GetInputPinIndex());
    }
    return out.join(QLatin1Char('\n'));
}

// A comment whose record carries another type code.
class ForgedComment : public CCFCComment {
public:
    explicit ForgedComment(qint32 code) : m_code(code) {}
    void Save(QDataStream& s) const override { s << m_code; }

private:
    qint32 m_code;
};

}  // namespace

TEST_F(Stream, TheSampleChartRoundTripsByteForByte)
{
    cfctest::buildSample(pou);
    const QByteArray first = cfctest::saveBytes(pou);
    const QString before = describe(pou);

    CCFCPOU copy;
    ASSERT_TRUE(cfctest::loadBytes(&copy, first)) << copy.LastLoadError().toStdString();
    EXPECT_EQ(describe(&copy), before);
    const QByteArray second = cfctest::saveBytes(&copy);
    int at = 0;
    while (at < qMin(second.size(), first.size()) && second[at] == first[at])
        ++at;
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(at, first.size()) << "first difference at " << at;

    // Zoomed to 2 in its view, the chart saves the same bytes and still
    // shows zoom 2.
    const QPoint position = pou->Elements().first()->GetPosition();
    CCFCView view(pou);
    view.resize(900, 700);
    ASSERT_EQ(cfctest::saveBytes(pou), first);
    pou->CFCViewZoom(2.0f);
    EXPECT_EQ(cfctest::saveBytes(pou), first);
    EXPECT_FLOAT_EQ(pou->GetCFCViewCurrentRatio(), 2.0f);
    EXPECT_EQ(pou->GetGridWidth(), 40);
    EXPECT_EQ(pou->Elements().first()->GetPosition(), position * 2);

    // The copy flag writes the same normalised record.
    pou->SetPouCopyFlag(true);
    EXPECT_EQ(cfctest::saveBytes(pou), first);
    EXPECT_FLOAT_EQ(pou->GetCFCViewCurrentRatio(), 2.0f);
}

TEST_F(Stream, TheBytesOfAnEmptyChart)
{
    // count 0, "A0", max order -1, last id 0, the ratio (as the stream's
    // double), four -1.
    const QByteArray expected = QByteArray::fromHex("00000000"
                                                    "000000040041"
                                                    "0030"
                                                    "ffffffff"
                                                    "0000"
                                                    "3ff0000000000000"
                                                    "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(chartPart(pou).toHex(), expected.toHex());

    pou->SetCFCViewCurrentRatio(1.5f);
    CCFCPOU copy;
    ASSERT_TRUE(cfctest::loadBytes(&copy, cfctest::saveBytes(pou)));
    EXPECT_FLOAT_EQ(copy.GetCFCViewCurrentRatio(), 1.5f);
    EXPECT_EQ(copy.GetGridWidth(), 30);
}

// A stored ratio that is not finite or lies outside [0.1, 10] reads as 1
// (a ratio of 0 would make the grid width 0).
TEST_F(Stream, AnImpossibleZoomRatioReadsAsOne)
{
    const QByteArray good = cfctest::saveBytes(pou);
    const int at = baseSize(pou) + 4 + 4 + 2 * pou->GetPaperType().size() + 4 + 2;
    const struct {
        double stored;
        float read;
    } cases[] = {{0.0, 1.0f}, {-2.0, 1.0f}, {std::nan(""), 1.0f}, {INFINITY, 1.0f}, {20.0, 1.0f},
                 {0.1, 0.1f},  {10.0, 10.0f}, {2.5, 2.5f}};
    for (const auto& c : cases) {
        QByteArray bytes = good;
        QByteArray value(8, 0);
        qToBigEndian(c.stored, value.data());
        bytes.replace(at, 8, value);
        CCFCPOU copy;
        ASSERT_TRUE(cfctest::loadBytes(&copy, bytes)) << c.stored;
        EXPECT_FLOAT_EQ(copy.GetCFCViewCurrentRatio(), c.read) << c.stored;
        EXPECT_GE(copy.GetGridWidth(), 1);
    }
}

TEST_F(Stream, LoadingResetsWhatIsNotKept)
{
    cfctest::buildSample(pou);
    CCFCInput* input = nullptr;
    for (CCFCElement* e : pou->Elements()) {
        if (!input)
            input = qobject_cast<CCFCInput*>(e);
    }
    ASSERT_NE(input, nullptr);
    input->SetExecuteOrder(7);
    input->GetOutputPin(0)->SetSelected(true);
    CCFCComment* comment = cfctest::addComment(pou, QStringLiteral("x"), 400, 600);
    comment->SetExecuteOrder(3);

    CCFCPOU copy;
    ASSERT_TRUE(cfctest::loadBytes(&copy, cfctest::saveBytes(pou)));
    int lines = 0;
    for (CCFCElement* e : copy.Elements()) {
        if (e->inherits("CCFCInput") || e->inherits("CCFCComment")) {
            EXPECT_EQ(e->GetExecuteOrder(), -1) << e->GetID();
        }
        for (int i = 0; e->GetOutputPin(i); ++i) {
            EXPECT_FALSE(e->GetOutputPin(i)->IsSelected());
            for (CCFCLine* line : e->GetOutputPin(i)->GetLines()) {
                ++lines;
                // Every line is on both of its pins again.
                EXPECT_EQ(copy.GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex())->GetLine(),
                          line);
                EXPECT_EQ(copy.GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()), e->GetOutputPin(i));
            }
            if (!e->inherits("CCFCBox"))
                break;
        }
    }
    EXPECT_EQ(lines, 9);
    // Drawing order follows the stored list indexes.
    for (int i = 0; i < copy.DrawList().size(); ++i)
        EXPECT_EQ(copy.DrawList()[i]->GetListIndex(), i + 1);
}

// Damaged charts are refused whole under the sanitizers: the POU keeps
// its chart and says why.
TEST_F(Stream, DamagedChartsAreRefused)
{
    cfctest::buildSample(pou);
    const QByteArray good = cfctest::saveBytes(pou);
    const int base = baseSize(pou);
    const QByteArray chart = good.mid(base);

    auto withCount = [&](qint32 count) {
        QByteArray b = good;
        QByteArray c(4, 0);
        qToBigEndian(count, c.data());
        b.replace(base, 4, c);
        return b;
    };
    // The first element record starts after count, paper, max order and last id.
    const int paperBytes = 4 + 2 * pou->GetPaperType().size();
    const int firstRecord = base + 4 + paperBytes + 4 + 2;
    auto withCode = [&](qint32 code) {
        QByteArray b = good;
        QByteArray c(4, 0);
        qToBigEndian(code, c.data());
        b.replace(firstRecord, 4, c);
        return b;
    };
    auto withSecondId = [&]() {
        // The second record gets the first record's id.
        CCFCPOU twin;
        EXPECT_TRUE(cfctest::loadBytes(&twin, good));
        QList<CCFCElement*> elements = twin.Elements().values();
        CCFCElement* second = elements[1];
        twin.RemoveElementFromMap(second);
        second->SetID(elements[0]->GetID());
        const QByteArray b = vp::test::streamBytes([&](QDataStream& s) {
            twin.CIECPOU::save(s);
            s << qint32(2) << twin.GetPaperType() << qint32(1) << qint16(twin.GetLastID());
            elements[0]->Save(s);
            second->Save(s);
            s << 1.0f << qint32(-1) << qint32(-1) << qint32(-1) << qint32(-1);
        });
        delete second;
        return b;
    };
    auto withPinCount = [&](qint32 count) {
        // A box's input-pin count: the first box record of the chart.
        CCFCPOU* one = cfctest::cfcPou(*project, QStringLiteral("FnAdd"));
        static CCFCBox* box = cfctest::addBox(one, QStringLiteral("ADD"), 100, 100);
        QByteArray b = cfctest::saveBytes(one);
        const int recordStart = baseSize(one) + 4 + paperBytes + 4 + 2;
        // common record: code, id, order, point, 3 rects... up to the box part.
        const int common = 4 + 2 + 4 + 8 + 32 + 32 + 4 + 2 * box->GetElementText().size() + 32 + 4 + 1;
        const int boxPart = 4 + 4 + 1 + 4 + 1 + 32 + 4 + 2 * box->GetInstanceName().size() + 32;
        QByteArray c(4, 0);
        qToBigEndian(count, c.data());
        b.replace(recordStart + common + boxPart, 4, c);
        return b;
    };

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut in the count", good.left(base + 2)},
        {"cut in the paper", good.left(base + 6)},
        {"cut in the first record", good.left(firstRecord + 10)},
        {"cut in the middle", good.left(base + chart.size() / 2)},
        {"cut before the ratio", good.left(good.size() - 24)},
        {"cut in the reserved words", good.left(good.size() - 3)},
        {"type code 7", withCode(7)},
        {"type code -1", withCode(-1)},
        {"count 2001", withCount(2001)},
        {"count beyond the stream", withCount(1500)},
        {"negative count", withCount(-5)},
        {"2^31-1 pins", withPinCount(0x7fffffff)},
        {"duplicate id", withSecondId()},
    };
    const QString before = describe(pou);
    for (const auto& c : cases) {
        EXPECT_FALSE(cfctest::loadBytes(pou, c.bytes)) << c.what;
        EXPECT_FALSE(pou->LastLoadError().isEmpty()) << c.what;
        EXPECT_EQ(describe(pou), before) << c.what;
    }
    // A negative pin count still reads as no pins: a box without input
    // pins, its count written as -1, loads.
    CCFCPOU* fnAdd = cfctest::cfcPou(*project, QStringLiteral("FnAdd"));
    auto* box = qobject_cast<CCFCBox*>(fnAdd->Elements().first());
    ASSERT_NE(box, nullptr);
    while (box->GetInputPinCount() > 0) {
        CCFCInputPin* pin = box->GetInputPin(box->GetInputPinCount() - 1);
        box->RemoveInputPin(pin);
        delete pin;
    }
    CCFCPOU none;
    const QByteArray zero = withPinCount(0);
    ASSERT_TRUE(cfctest::loadBytes(&none, zero)) << none.LastLoadError().toStdString();
    ASSERT_TRUE(cfctest::loadBytes(&none, withPinCount(-1))) << none.LastLoadError().toStdString();
    auto* read = qobject_cast<CCFCBox*>(none.Elements().first());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetInputPinCount(), 0);
    EXPECT_EQ(read->GetOutputPinCount(), box->GetOutputPinCount());
}

// A project file whose CFC chart is damaged is refused as corrupted; the
// open project keeps what it had.
TEST_F(Stream, AProjectWithADamagedChartIsRefused)
{
    cfctest::buildSample(pou);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(good, *project->station()).ok());
    CStation target;
    const vp::ProjectFile::Result read = vp::ProjectFile::read(good, target);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    auto* loaded = qobject_cast<CCFCPOU*>(target.POUs().Lookup(QStringLiteral("Main")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(cfctest::saveBytes(loaded), cfctest::saveBytes(pou));
    const QString again = dir.filePath(QStringLiteral("again.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(again, target).ok());
    QFile a(good), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), a.readAll());

    auto* forged = new ForgedComment(7);
    forged->InitNew(pou);
    ASSERT_TRUE(pou->AddElementToMap(forged, -1));
    const QString damaged = dir.filePath(QStringLiteral("damaged.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(damaged, *project->station()).ok());

    auto open = cfctest::buildProject();
    cfctest::addComment(cfctest::cfcPou(*open, QStringLiteral("Main")), QStringLiteral("kept"), 0, 0);
    const QString beforeModel = vp::test::ModelDump::dump(*open->station());
    const QByteArray beforeChart = cfctest::saveBytes(cfctest::cfcPou(*open, QStringLiteral("Main")));
    const vp::ProjectFile::Result refused = vp::ProjectFile::read(damaged, *open->station());
    EXPECT_EQ(refused.status, vp::ProjectFile::Status::Corrupted);
    EXPECT_EQ(refused.message, vp::ProjectFile::messageCorrupted());
    EXPECT_EQ(vp::test::ModelDump::firstDifference(vp::test::ModelDump::dump(*open->station()), beforeModel)
                  .toStdString(),
              "");
    EXPECT_EQ(cfctest::saveBytes(cfctest::cfcPou(*open, QStringLiteral("Main"))), beforeChart);
}

// A box's fourth field is its pin-name column width: a new box writes the
// width it laid out, a box read from a stream the value it read.
TEST_F(Stream, ABoxWritesItsPinNameColumnWidth)
{
    ASSERT_NE(pou, nullptr);
    CCFCBox* box = cfctest::addBox(pou, QStringLiteral("ADD"), 100, 100);
    ASSERT_GT(box->GetPinNameColumnWidth(), 0);
    const int base = vp::test::streamBytes([box](QDataStream& s) { box->CCFCElement::Save(s); }).size();
    auto fieldFour = [base](const QByteArray& bytes) {
        QDataStream s(bytes.mid(base + 4 + 4 + 1));  // list index, kind, ENO shown
        vp::prepareStream(s);
        qint32 width = -1;
        s >> width;
        return width;
    };
    const QByteArray saved = vp::test::streamBytes([box](QDataStream& s) { box->Save(s); });
    EXPECT_EQ(fieldFour(saved), box->GetPinNameColumnWidth());

    // A file's value comes back as it was, whatever this box lays out.
    QByteArray forged = saved;
    {
        QDataStream s(&forged, QIODevice::ReadWrite);
        vp::prepareStream(s);
        s.device()->seek(base + 9);
        s << qint32(7);
    }
    CCFCBox read;
    {
        QDataStream s(forged);
        vp::prepareStream(s);
        qint32 code = 0;
        s >> code;
        ASSERT_TRUE(read.Load(s));
    }
    EXPECT_EQ(fieldFour(vp::test::streamBytes([&read](QDataStream& s) { read.Save(s); })), 7);
}
