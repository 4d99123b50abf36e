// The chart's grid and font follow the screen whatever printer the program
// has, and a chart keeps its places through save and load: positions are
// stored on the grid every reader of the stream expects.
#include "CFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDataStream>
#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// One printer and screen while alive: VP_PRINTER_DPI (null: the default
// printer as the program gets it) and VP_SCREEN_SCALE, then the start-up's
// screen step, with the program's printer made as the start-up makes it.
class ScreenScope {
public:
    ScreenScope(const char* printerDpi, const char* screenScale)
        : m_printer(qgetenv("VP_PRINTER_DPI")), m_scale(qgetenv("VP_SCREEN_SCALE"))
    {
        if (printerDpi)
            qputenv("VP_PRINTER_DPI", printerDpi);
        else
            qunsetenv("VP_PRINTER_DPI");
        qputenv("VP_SCREEN_SCALE", screenScale);
        CGlobalFunc::ReleasePrinterInstance();
        if (QPrinter* printer = CGlobalFunc::GetPrinterInstance())
            printerDpiSeen = printer->logicalDpiX();
        CGlobalFunc::ApplyScreenDpi();
    }
    ~ScreenScope()
    {
        restore("VP_PRINTER_DPI", m_printer);
        restore("VP_SCREEN_SCALE", m_scale);
        CGlobalFunc::ReleasePrinterInstance();
        CGlobalFunc::SetSysDPIInfo(96, 96);
        CAppGlobalFunc::SetOSDpi(96.0);
    }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

    int printerDpiSeen = 0;

private:
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_printer;
    QByteArray m_scale;
};

struct Row {
    const char* printerDpi;
    const char* screenScale;
    int grid;  // of a new chart at zoom 1
};

const Row kRows[] = {
    {"300", "1", 20}, {"1200", "1", 20}, {nullptr, "1", 20}, {"96", "1", 20},
    {"1200", "2", 40}, {nullptr, "1.5", 30},
};

QString rowName(const Row& row, const ScreenScope& scope)
{
    return QStringLiteral("printer %1 (%2 dpi), screen %3")
        .arg(QString::fromLatin1(row.printerDpi ? row.printerDpi : "default"))
        .arg(scope.printerDpiSeen)
        .arg(QString::fromLatin1(row.screenScale));
}

// "id x,y" of every element; with a grid g, where it stands on that grid
// when it stands on grid `from` now.
std::string positions(const CCFCPOU* pou, int g = 1, int from = 1)
{
    QStringList out;
    for (const CCFCElement* e : pou->Elements())
        out << QStringLiteral("%1 %2,%3")
                   .arg(e->GetID())
                   .arg(e->GetPosition().x() / from * g)
                   .arg(e->GetPosition().y() / from * g);
    return out.join(QLatin1Char(' ')).toStdString();
}

// The sample chart as a build before this one wrote it (screen and
// printer at 96 dpi).
QByteArray olderBuildsChart()
{
    QFile file(QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/sample_chart.hex"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QByteArray::fromHex(file.readAll().simplified().replace(' ', ""));
}

// The chart part of a POU's record (`bytes`, or what it saves now), after
// the base record, which carries the POU's times, as hex.
std::string chartPart(const CCFCPOU* pou, QByteArray bytes = QByteArray())
{
    const int base = vp::test::streamBytes([pou](QDataStream& s) { pou->CIECPOU::save(s); }).size();
    if (bytes.isNull())
        bytes = cfctest::saveBytes(pou);
    return bytes.mid(base).toHex().toStdString();
}

using ScreenGrid = cfctest::ChartTest;

}  // namespace

TEST(ScreenGridOfNewCharts, FollowTheScreenWhateverThePrinter)
{
    for (const Row& row : kRows) {
        ScreenScope scope(row.printerDpi, row.screenScale);
        const QString name = rowName(row, scope);
        CCFCPOU pou;
        EXPECT_EQ(pou.GetGridWidth(), row.grid) << name.toStdString();
        EXPECT_EQ(pou.GetFont().pointSize(), row.grid / 2) << name.toStdString();
        pou.SetGridWidth();
        EXPECT_EQ(pou.GetGridWidth(), row.grid) << name.toStdString();
    }
}

TEST_F(ScreenGrid, ChartsKeepTheirPlacesAndBytesThroughSaveAndLoad)
{
    const QByteArray older = olderBuildsChart();
    ASSERT_FALSE(older.isEmpty());
    cfctest::buildSample(pou);
    const std::string built = positions(pou);
    // This build writes what the older one wrote.
    CCFCPOU read;
    ASSERT_TRUE(cfctest::loadBytes(&read, older)) << read.LastLoadError().toStdString();
    EXPECT_EQ(chartPart(pou), chartPart(&read, older));

    for (const Row& row : kRows) {
        ScreenScope scope(row.printerDpi, row.screenScale);
        const std::string name = rowName(row, scope).toStdString();
        CCFCPOU copy;
        ASSERT_TRUE(cfctest::loadBytes(&copy, older)) << name << copy.LastLoadError().toStdString();
        EXPECT_EQ(copy.GetGridWidth(), row.grid) << name;
        EXPECT_EQ(positions(&copy), positions(pou, row.grid, 20)) << name;
        const QByteArray first = cfctest::saveBytes(&copy);
        EXPECT_EQ(first.toHex().toStdString(), older.toHex().toStdString()) << name;
        CCFCPOU again;
        ASSERT_TRUE(cfctest::loadBytes(&again, first)) << name;
        EXPECT_EQ(positions(&again), positions(&copy)) << name;
        EXPECT_EQ(cfctest::saveBytes(&again).toHex().toStdString(), first.toHex().toStdString()) << name;
    }
    EXPECT_EQ(positions(pou), built);
}
