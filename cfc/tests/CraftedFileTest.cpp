// Project files whose chart holds positions, rectangles and line points far
// beyond any sheet: refused with the corrupted-file message, the open
// project unchanged. The router's candidate points and a line's bounding
// rectangle are computed without overflow for any two points.
#include "CFCTestSupport.h"

#include <cfc/CFindPathMethod.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <serialize/CVPSerialize.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>
#include <testsupport/PouBytes.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

using Crafted = cfctest::ChartTest;

constexpr int kLimit = 1 << 20;  // the sheet's limit of the chart's records
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// What the forged record holds; an output point marks a record of an input
// element with one line on its output pin.
struct Fields {
    QPoint position{100, 100};
    QRectF body{100, 100, 40, 20};
    QRectF bounding{100, 100, 40, 20};
    QRectF text{100, 100, 40, 20};
    QRectF pin{140, 105, 10, 10};
    bool line = false;
    QPoint from{150, 110};
    QPoint to{300, 110};
    QVector<QPoint> polyline{{150, 110}, {300, 110}};
};

// An element whose record is written field by field from the test's values.
class Forged : public CCFCComment {
public:
    explicit Forged(const Fields& f) : m_f(f) {}
    void Save(QDataStream& s) const override
    {
        s << qint32(m_f.line ? 0 : 6) << qint16(GetID()) << qint32(-1) << m_f.position << m_f.body << m_f.bounding
          << QStringLiteral("A") << m_f.text << qint32(0) << false << qint32(0);
        if (!m_f.line)
            return;
        s << false << false << true << qint32(GetID()) << qint32(0) << m_f.pin << QString() << QRectF() << QString()
          << QRectF() << qint32(1);
        s << false << m_f.from << m_f.to << qint32(0) << qint32(GetID()) << qint32(0) << qint32(30000)
          << qint32(m_f.polyline.size());
        for (const QPoint& p : m_f.polyline)
            s << p;
    }

private:
    Fields m_f;
};

// The project file of a project whose program holds one forged element.
QString writeProject(const QTemporaryDir& dir, const Fields& f, const QString& name = QStringLiteral("crafted"))
{
    auto project = cfctest::buildProject();
    CCFCPOU* main = cfctest::cfcPou(*project, QStringLiteral("Main"));
    auto* forged = new Forged(f);
    forged->InitNew(main);
    EXPECT_TRUE(main->AddElementToMap(forged, -1));
    const QString path = dir.filePath(name + QStringLiteral(".vpk"));
    EXPECT_TRUE(vp::ProjectFile::write(path, *project->station()).ok());
    return path;
}

template <typename Change>
Fields with(Change change)
{
    Fields f;
    change(f);
    return f;
}

}  // namespace

TEST_F(Crafted, FarPositionsRectanglesAndLinePointsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        Fields fields;
    } rows[] = {
        {"position one past the limit", with([](Fields& f) { f.position = {kLimit + 1, 0}; })},
        {"position at INT_MAX", with([](Fields& f) { f.position = {INT_MAX, INT_MAX}; })},
        {"position at INT_MIN", with([](Fields& f) { f.position = {0, INT_MIN}; })},
        {"body not a number", with([](Fields& f) { f.body = QRectF(kNaN, 0, 10, 10); })},
        {"bounding rectangle endless", with([](Fields& f) { f.bounding = QRectF(0, 0, kInf, 10); })},
        {"text rectangle far", with([](Fields& f) { f.text = QRectF(1e12, 0, 10, 10); })},
        {"text rectangle reaching far", with([](Fields& f) { f.text = QRectF(0, 0, 10, kLimit + 1.0); })},
        {"pin rectangle far", with([](Fields& f) {
             f.line = true;
             f.pin = QRectF(-1e300, 0, 1, 1);
         })},
        {"line ends at INT_MIN and INT_MAX", with([](Fields& f) {
             f.line = true;
             f.from = {INT_MIN, INT_MIN};
             f.to = {INT_MAX, INT_MAX};
         })},
        {"line end past the limit", with([](Fields& f) {
             f.line = true;
             f.to = {300, -kLimit - 1};
         })},
        {"line point far", with([](Fields& f) {
             f.line = true;
             f.polyline = {{150, 110}, {INT_MAX, 110}, {300, 110}};
         })},
    };
    QStringList paths;
    for (const auto& row : rows)
        paths << writeProject(dir, row.fields, QString::number(paths.size()));
    auto open = cfctest::buildProject();
    CAppGlobalFunc::SetProjectFilePath(dir.filePath(QStringLiteral("open/Demo.vpk")));
    const QString before = vp::test::ModelDump::dump(*open->station());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = paths.takeFirst();
        vp::test::ScriptedUiHost ui;
        ui.expectMessage(QStringLiteral("文件已损坏，无法打开！"), vp::ui::Ok);
        CVPSerialize serializer;
        EXPECT_EQ(serializer.OpenProject(path), 0);
        EXPECT_EQ(serializer.LastMessage(), QStringLiteral("文件已损坏，无法打开！"));
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(CAppGlobalFunc::GetStation(), open->station());
        EXPECT_EQ(vp::test::ModelDump::firstDifference(vp::test::ModelDump::dump(*open->station()), before)
                      .toStdString(),
                  "");
    }
    CAppGlobalFunc::SetProjectFilePath(QString());
}

// Everything at the limit itself is a chart like any other: it reads, and
// saves again (which lays it out and routes its line).
TEST_F(Crafted, ElementsAndLinesAtTheLimitRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Fields f;
    f.position = {kLimit, kLimit};
    f.line = true;
    f.from = {-kLimit, kLimit};
    f.to = {kLimit, -kLimit};
    f.polyline = {{-kLimit, kLimit}, {kLimit, kLimit}, {kLimit, -kLimit}};
    const QString path = writeProject(dir, f);
    CStation target;
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, target);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    auto* main = qobject_cast<CCFCPOU*>(target.POUs().Lookup(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(cfctest::saveBytes(main).isEmpty());
}

TEST(CraftedRouter, CandidatesAndBoundsOfAnyTwoPointsDoNotOverflow)
{
    const struct {
        int x0, y0, x1, y1;
    } rows[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
        {0, 0, INT_MAX, -1},
        {-kLimit, kLimit, kLimit, -kLimit},
        {100, 200, 100, 200},
    };
    for (const auto& row : rows) {
        CFindPathMethod router;
        router.ComputeCandidates(row.x0, row.y0, row.x1, row.y1);
        for (int k = 0; k <= 10; ++k) {
            const qint64 x = row.x0 + (qint64(k + 1) * (qint64(row.x1) - row.x0)) / 12;
            const qint64 y = row.y0 + (qint64(k + 1) * (qint64(row.y1) - row.y0)) / 12;
            EXPECT_EQ(router.HorizontalCandidate(k), QPoint(int(x), row.y0)) << k;
            EXPECT_EQ(router.VerticalCandidate(k), QPoint(row.x0, int(y))) << k;
            // Every candidate lies between the two points.
            EXPECT_GE(x, qMin(row.x0, row.x1));
            EXPECT_LE(x, qMax(row.x0, row.x1));
        }
        CCFCLine line;
        line.SetOutputPoint(QPoint(row.x0, row.y0));
        line.SetInputPoint(QPoint(row.x1, row.y1));
        line.UpdateBoundingRect();
        EXPECT_DOUBLE_EQ(line.boundingRect().width(), double(row.x1) - row.x0);
        EXPECT_DOUBLE_EQ(line.boundingRect().height(), double(row.y1) - row.y0);
    }
}

// A box's pins are numbered by their place, a single pin 0: the layout takes
// a pin's row from its number, so a record whose pin carries another number
// is refused (the fuzzer's record held INT_MIN).
TEST_F(Crafted, PinsNumberedOtherwiseThanByTheirPlaceAreRefused)
{
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 300, 100);
    CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("M"), 600, 100);
    const QByteArray good = cfctest::saveBytes(pou);
    const struct {
        const char* what;
        CCFCPin* pin;
        int index;
    } rows[] = {
        {"the box's second input as 0", add->GetInputPin(1), 0},
        {"the box's first input as 7", add->GetInputPin(0), 7},
        {"the box's output as -1", add->GetOutputPin(0), -1},
        {"the output's pin as 1", out->GetInputPin(0), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int kept = row.pin->GetPinIndex();
        row.pin->SetPinIndex(row.index);
        const QByteArray bytes = cfctest::saveBytes(pou);
        row.pin->SetPinIndex(kept);
        CCFCPOU copy;
        EXPECT_FALSE(cfctest::loadBytes(&copy, bytes));
        EXPECT_FALSE(copy.LastLoadError().isEmpty());
    }
    CCFCPOU copy;
    EXPECT_TRUE(cfctest::loadBytes(&copy, good)) << copy.LastLoadError().toStdString();
}

// A pin names the element it belongs to and re-routing gives a line the ends
// its pins name. A record whose pin names another element would hand that
// pin's lines to the other element's pin on the first routing, both pins
// listing them, and the next load freed them twice (found by fuzzing): such
// a record is refused, the chart it was read into unchanged.
TEST_F(Crafted, PinsNamingAnotherElementAreRefused)
{
    CCFCInput* n = cfctest::addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 300, 100);
    CCFCOutput* m = cfctest::addOutput(pou, QStringLiteral("M"), 600, 100);
    cfctest::link(pou, n->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(pou, add->GetOutputPin(0), m->GetInputPin(0));
    const QByteArray good = cfctest::saveBytes(pou);
    const struct {
        const char* what;
        CCFCPin* pin;
        int element;
    } rows[] = {
        {"the box's output naming the input element", add->GetOutputPin(0), n->GetID()},
        {"the box's input naming the output element", add->GetInputPin(1), m->GetID()},
        {"the input's pin naming the box", n->GetOutputPin(0), add->GetID()},
        {"the output's pin naming an element not in the chart", m->GetInputPin(0), 999},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The records written as they are (saving the chart would route it
        // and so run into the very fault), in the place of the sound ones.
        const auto records = [this] {
            return vp::test::streamBytes([this](QDataStream& s) {
                for (const CCFCElement* e : pou->Elements())
                    e->Save(s);
            });
        };
        const QByteArray sound = records();
        const int at = good.indexOf(sound);
        ASSERT_GE(at, 0);
        const int kept = row.pin->GetElementID();
        row.pin->SetElementID(row.element);
        const QByteArray forged = records();
        row.pin->SetElementID(kept);
        ASSERT_EQ(forged.size(), sound.size());
        QByteArray bytes = good;
        bytes.replace(at, forged.size(), forged);
        CCFCPOU copy;
        ASSERT_TRUE(cfctest::loadBytes(&copy, good)) << copy.LastLoadError().toStdString();
        EXPECT_FALSE(cfctest::loadBytes(&copy, bytes));
        EXPECT_TRUE(copy.LastLoadError().contains(QStringLiteral("a pin of another element")))
            << copy.LastLoadError().toStdString();
        // The chart read before stays whole: routed, saved and read again
        // (the load frees what the routing handled).
        copy.ResetAllElementLineShape();
        EXPECT_EQ(cfctest::saveBytes(&copy).size(), good.size());
        EXPECT_TRUE(cfctest::loadBytes(&copy, good)) << copy.LastLoadError().toStdString();
    }
    // The sound chart survives the same round: read, routed, read again.
    CCFCPOU copy;
    ASSERT_TRUE(cfctest::loadBytes(&copy, good)) << copy.LastLoadError().toStdString();
    copy.ResetAllElementLineShape();
    EXPECT_TRUE(cfctest::loadBytes(&copy, cfctest::saveBytes(&copy)));
}
