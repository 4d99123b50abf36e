// The drag data of the device library panel: what it writes for a device,
// that it writes nothing for a category, and what the reader makes of
// payloads the panel never wrote.
#include <core/HWLibTree.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <testsupport/InstallFixture.h>

#include <gtest/gtest.h>

#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

using namespace vp::test;

namespace {

// Checks the device drag from both ends. HWEncodeDeviceDrag packs a name into mime data and
// HWDecodeDeviceDrag reads it back; HWLibraryDeviceOfDrag also turns away well-formed names that
// are no device of the loaded library. This helper builds mime data by hand, so the readers can be
// given bytes or formats the panel does not produce. The last case runs on a sample catalog and
// frees the library singletons before and after, because they outlive a single test.
std::unique_ptr<QMimeData> payload(const QByteArray& bytes, const char* format = kHWDeviceMimeType)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(format), bytes);
    return data;
}

// The file data goes first, as it can only be reached while the parser instance exists.
void releaseLibrary()
{
    if (CHWLibTreeFileParser::instance)
        delete CHWLibTreeFileParser::instance->GetFileData();
    CHWLibTreeFileParser::ReleaseInstance();
    QHWCatalogContainer::ReleaseInstance();
    CStringTableSys::ReleaseInstance();
}

}  // namespace

TEST(LibTreeDrag, DevicesRoundTrip)
{
    // The last name has the full permitted length in characters that take three bytes each in
    // UTF-8, so the limit must count characters and not bytes.
    for (const QString& device : {QStringLiteral("NX965C"), QStringLiteral("NX776C(标准型控制器)"),
                                  QStringLiteral("ModbusSlave_RTU"), QString(kHWDeviceNameMax, QChar(0x4E2D))}) {
        std::unique_ptr<QMimeData> data(HWEncodeDeviceDrag(device));
        ASSERT_TRUE(data) << device.toStdString();
        EXPECT_EQ(data->formats(), QStringList{QLatin1String(kHWDeviceMimeType)});
        EXPECT_EQ(HWDecodeDeviceDrag(data.get()), device);
    }
    // An empty name and one character too many both give null, not empty mime data.
    EXPECT_EQ(HWEncodeDeviceDrag(QString()), nullptr);
    EXPECT_EQ(HWEncodeDeviceDrag(QString(kHWDeviceNameMax + 1, QLatin1Char('A'))), nullptr);
}

TEST(LibTreeDrag, ForeignAndBrokenPayloadsAreRefused)
{
    // Byte arrays with a zero inside need an explicit length, or they would end there: "NX\0"
    // "965C" is 7 bytes. The literals are split so that a hex escape does not swallow the digits
    // after it. Bad UTF-8 has to be refused, since a lenient conversion would put replacement
    // characters into the name.
    const struct Row {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"empty", QByteArray()},
        {"a stray continuation byte", QByteArray("NX\x80" "965C")},
        {"a cut character", QByteArray("\xE4\xB8")},
        {"an overlong zero", QByteArray("\xC0\x80", 2)},
        {"a surrogate", QByteArray("\xED\xA0\x80")},
        {"a zero byte", QByteArray("NX\0" "965C", 7)},
        {"a line break", QByteArray("NX965C\n")},
        {"a tab", QByteArray("NX\t965C")},
        {"a byte-order mark", QByteArray("\xEF\xBB\xBF" "NX965C")},
        {"too long", QByteArray(kHWDeviceNameMax + 1, 'A')},
        {"far too long", QByteArray(4 * kHWDeviceNameMax + 1, 'A')},
        {"a data stream", QByteArray("\x00\x00\x00\x0C\x00N\x00X\x00" "9\x00" "6\x00" "5\x00" "C", 16)},
    };
    // The temporary mime data lives until the end of the whole expression, so the raw pointer is
    // valid during the call.
    for (const Row& row : rows)
        EXPECT_TRUE(HWDecodeDeviceDrag(payload(row.bytes).get()).isEmpty()) << row.what;
    EXPECT_TRUE(HWDecodeDeviceDrag(nullptr).isEmpty());
    // The same name in another format (a POU dragged from the project tree,
    // plain text) is no device.
    EXPECT_TRUE(HWDecodeDeviceDrag(payload("NX965C", "prgmgrdragdrop/fb_fun_pou_name").get()).isEmpty());
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("NX965C"));
    EXPECT_TRUE(HWDecodeDeviceDrag(text.get()).isEmpty());
    // The counter-check: the same helper with the right format and bytes is accepted, so the
    // refusals above come from the payloads.
    EXPECT_EQ(HWDecodeDeviceDrag(payload("NX965C").get()), QStringLiteral("NX965C"));
}

struct LibTreeDragCatalog : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        CAppGlobalFunc::SetHWFileDir(QString());
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        // Released last, so the next use loads the library under the settings made above.
        releaseLibrary();
    }
    void TearDown() override
    {
        // Runs before the install member is destroyed, so the library goes before its files.
        releaseLibrary();
        CAppGlobalFunc::SetCpuMode(QString());
    }
    InstallFixture install;
};

// The panel drags devices only; the reader of the drop side knows only the
// library's devices.
TEST_F(LibTreeDragCatalog, ThePanelDragsDevicesOfItsLibrary)
{
    // Local to the test body, so the panel is gone before TearDown frees the library.
    CHWLibTreeWidget panel;
    QStandardItemModel* library = panel.libraryModel();
    ASSERT_TRUE(library);
    EXPECT_TRUE(panel.tree()->dragEnabled());
    EXPECT_EQ(panel.tree()->dragDropMode(), QAbstractItemView::DragOnly);
    // Searches all levels for the exact text and returns an invalid index if there is none.
    auto find = [library](const QString& text) {
        const QModelIndexList hits = library->match(library->index(0, 0), Qt::DisplayRole, text, 1,
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    };
    const struct Row {
        const char* item;
        bool drags;
    } rows[] = {
        {"NX965C", true}, {"NX796C", true}, {"ModbusSlave_TCP", true},
        {"NX776C(标准型控制器)", true},   // a device, though no node takes a controller
        {"控制器", false}, {"NX系列大型控制器", false},  // categories and the series
        {"第三方DP设备", false},           // the group of imported devices
    };
    for (const Row& row : rows) {
        const QModelIndex index = find(QString::fromUtf8(row.item));
        // An invalid index gives no mime data either, so without this check a missing category
        // would pass as one that does not drag.
        ASSERT_TRUE(index.isValid()) << row.item;
        std::unique_ptr<QMimeData> data(panel.mimeData(index));
        EXPECT_EQ(data != nullptr, row.drags) << row.item;
        if (data) {
            EXPECT_EQ(HWDecodeDeviceDrag(data.get()), index.data().toString());
            EXPECT_EQ(HWLibraryDeviceOfDrag(data.get()), index.data().toString());
        }
    }
    EXPECT_EQ(panel.mimeData(QModelIndex()), nullptr);
    // A foreign model with a device name at the second level: the text alone would qualify, so the
    // refusal must come from the index not belonging to the panel's library.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("NX")));
    other.item(0)->appendRow(new QStandardItem(QStringLiteral("NX965C")));
    EXPECT_EQ(panel.mimeData(other.index(0, 0, other.index(0, 0))), nullptr);
    // Well-formed names that are no device of the library.
    for (const char* name : {"控制器", "第三方DP设备", "NO-SUCH-DEVICE", "nx965c"})
        EXPECT_TRUE(HWLibraryDeviceOfDrag(payload(name).get()).isEmpty()) << name;
}
