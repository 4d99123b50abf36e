// File transfer in blocks with progress, project download, file read,
// file information and delete.

#include "TestSupport.h"

#include "../src/CtlLinkTestSeam.h"

#include <QFile>

#include <atomic>
#include <mutex>

using namespace testsupport;
using fake::getU16;
using fake::getU32;

namespace {

class Transfer : public ConnectedTest
{
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        QervResetTransInfo();
    }

    // Progress as the controller sees each block arrive (asked from the
    // fake's thread, as a progress timer would).
    void recordProgress()
    {
        const unsigned h = session.handle;
        services().onRequest = [this, h](quint16 service) {
            if (service != 0x0305 && service != 0x0306)
                return;
            unsigned percent = 0;
            const int result = QervGetTransferProcess(h, &percent);
            std::lock_guard<std::mutex> lock(progressMutex);
            progress.push_back(result == QervErr_Done ? static_cast<int>(percent) : -result);
        };
    }

    std::vector<std::pair<int, int>> blocks()
    {
        std::vector<std::pair<int, int>> out;
        for (const fake::FileBlock& b : services().fileBlocks())
            out.emplace_back(b.dataLength, b.more);
        return out;
    }

    std::mutex progressMutex;
    std::vector<int> progress;
};

using Blocks = std::vector<std::pair<int, int>>;

TEST_F(Transfer, NineHundredBytesGoAsBlocksOf500And400)
{
    recordProgress();
    const QByteArray local = writeFile(dir, "app.bin", 900);
    ASSERT_EQ(QervTransFile(session.handle, local.constData(), "DEFAULT.PRG", QervFileKindProject), QervErr_Done);
    EXPECT_EQ(blocks(), (Blocks{{500, 1}, {400, 0}}));
    EXPECT_EQ(progress, (std::vector<int>{50, 100}));
    EXPECT_EQ(services().files.value("DEFAULT.PRG"), patterned(900));
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0305, 0x0306, 0x0307}));

    const QByteArray start = services().lastRequest(0x0305);
    EXPECT_EQ(start[3], 2);                  // file kind
    EXPECT_EQ(getU32(start, 4), 900u);       // file size
    EXPECT_EQ(getU16(start, 12), 12);        // name length with NUL
    EXPECT_EQ(start.mid(14, 12), QByteArray("DEFAULT.PRG", 12));
    EXPECT_EQ(services().lastRequest(0x0307), QByteArray("\x07\x03" "DEFAULT.PRG", 14));
    unsigned percent = 0;
    EXPECT_EQ(QervGetTransferProcess(session.handle, &percent), QervErr_Done);
    EXPECT_EQ(percent, 100u);
}

TEST_F(Transfer, BlockCountsAndTheZeroLengthLastBlock)
{
    struct Case { int size; Blocks blocks; std::vector<int> progress; };
    const Case cases[] = {
        {1000, {{500, 1}, {500, 1}, {0, 0}}, {33, 66, 100}},
        {500, {{500, 1}, {0, 0}}, {50, 100}},
        {499, {{499, 0}}, {100}},
        {0, {{0, 0}}, {-QervErr_Failed}},  // no bytes: no progress to report
    };
    recordProgress();
    for (const Case& c : cases) {
        services().clearLog();
        progress.clear();
        const QByteArray local = writeFile(dir, "f" + QString::number(c.size), c.size);
        ASSERT_EQ(QervTransFile(session.handle, local.constData(), "DEFAULT.PRG", QervFileKindProject),
                  QervErr_Done) << c.size;
        EXPECT_EQ(blocks(), c.blocks) << c.size;
        EXPECT_EQ(progress, c.progress) << c.size;
        EXPECT_EQ(services().files.value("DEFAULT.PRG"), patterned(c.size));
    }
    // A file that fits the start block skips the continuation.
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0305, 0x0307}));
}

TEST_F(Transfer, TheBlockSizeDoesNotShrinkFromTransferToTransfer)
{
    const QByteArray local = writeFile(dir, "app.bin", 900);
    for (int i = 0; i < 3; ++i) {
        services().clearLog();
        ASSERT_EQ(QervTransFile(session.handle, local.constData(), "DEFAULT.PRG", QervFileKindProject), QervErr_Done);
        EXPECT_EQ(blocks(), (Blocks{{500, 1}, {400, 0}})) << "transfer " << i;
    }
    // Another name length gives another block size, from the same negotiated size.
    services().clearLog();
    ASSERT_EQ(QervTransFile(session.handle, local.constData(), "A.B", QervFileKindProject), QervErr_Done);
    EXPECT_EQ(blocks(), (Blocks{{508, 1}, {392, 0}}));
}

TEST_F(Transfer, ANegotiatedSizeTooSmallForTheNameFails)
{
    services().blockSizeField = 14 + 2 * 12;  // 12 data bytes: no room beside "DEFAULT.PRG"
    Session small(peer);
    ASSERT_EQ(small.result, QervErr_Done);
    services().clearLog();
    const QByteArray local = writeFile(dir, "app.bin", 10);
    EXPECT_EQ(QervTransFile(small.handle, local.constData(), "DEFAULT.PRG", QervFileKindProject), QervErr_Failed);
    EXPECT_TRUE(services().requests().empty());
}

TEST_F(Transfer, ControllerCodesOfStartAndEnd)
{
    const QByteArray local = writeFile(dir, "app.bin", 10);
    struct Case { quint16 start; quint16 end; int expected; };
    const Case cases[] = {
        {113, 0, 113}, {150, 0, QervErr_FileEnd80}, {0x0107, 0, 7},
        {0, 80, QervErr_FileEnd80}, {0, 81, QervErr_FileEnd81}, {0, 82, QervErr_FileEnd82},
        {0, 83, QervErr_FileEnd83}, {0, 84, QervErr_BadReply},
    };
    for (const Case& c : cases) {
        services().writeStartStatus = c.start;
        services().writeEndStatus = c.end;
        EXPECT_EQ(QervTransFile(session.handle, local.constData(), "X.BIN", QervFileKindProject), c.expected)
            << c.start << "/" << c.end;
    }
}

TEST_F(Transfer, NamesAndLocalFilesAreCheckedFirst)
{
    const QByteArray local = writeFile(dir, "app.bin", 10);
    const QByteArray missing = dir.filePath("missing.bin").toLocal8Bit();
    const QByteArray longLocal = dir.filePath(QString(130, 'n')).toLocal8Bit();
    EXPECT_EQ(QervTransFile(session.handle + 1, missing.constData(), "X", QervFileKindProject),
              QervErr_LocalFileRead);  // the file is opened before the handle is looked up
    EXPECT_EQ(QervTransFile(session.handle + 1, local.constData(), "X", QervFileKindProject), QervErr_UnknownHandle);
    EXPECT_EQ(QervTransFile(session.handle, local.constData(), "", QervFileKindProject), QervErr_NoRemoteName);
    EXPECT_EQ(QervTransFile(session.handle, local.constData(), nullptr, QervFileKindProject), QervErr_NoRemoteName);
    EXPECT_EQ(QervTransFile(session.handle, local.constData(), QByteArray(98, 'r').constData(), QervFileKindProject),
              QervErr_RemoteNameTooLong);
    EXPECT_EQ(QervTransFile(session.handle, nullptr, "X", QervFileKindProject), QervErr_LocalFileRead);
    EXPECT_TRUE(services().requests().empty());
    (void)longLocal;
}

TEST_F(Transfer, ProgressNeedsATransferUnderWay)
{
    unsigned percent = 7;
    EXPECT_EQ(QervGetTransferProcess(session.handle, &percent), QervErr_Failed);
    EXPECT_EQ(QervGetTransferProcess(session.handle + 1, &percent), QervErr_ProgressUnknownHandle);
    const QByteArray local = writeFile(dir, "app.bin", 900);
    ASSERT_EQ(QervTransFile(session.handle, local.constData(), "DEFAULT.PRG", QervFileKindProject), QervErr_Done);
    EXPECT_EQ(QervResetTransInfo(), QervErr_Done);
    EXPECT_EQ(QervGetTransferProcess(session.handle, &percent), QervErr_Failed);
    EXPECT_EQ(percent, 7u);
}

TEST_F(Transfer, ProjectDownloadWritesTheBootFileChecksItAndEnds)
{
    writeFile(dir, "proj.vp", 900);
    const QByteArray folder = (dir.path() + "/").toLocal8Bit();
    ASSERT_EQ(QervProjectDownload(session.handle, folder.constData(), "proj.vp"), QervErr_Done);
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0305, 0x0306, 0x0307, 0x0308, 0x0209}));
    EXPECT_EQ(services().lastRequest(0x0308), QByteArray("\x08\x03\x0c\x00" "DEFAULT.PRG", 16));
    EXPECT_EQ(services().lastRequest(0x0209), QByteArray("\x09\x02\x01", 3));
    EXPECT_EQ(services().lastRequest(0x0305)[3], 2);
    unsigned percent = 0;
    ASSERT_EQ(QervGetTransferProcess(session.handle, &percent), QervErr_Done);
    EXPECT_EQ(percent, 100u);

    services().downloadDoneStatus = 0x0142;
    EXPECT_EQ(QervProjectDownload(session.handle, folder.constData(), "proj.vp"), 0x42);
    EXPECT_EQ(QervProjectDownload(session.handle, folder.constData(), "none.vp"), QervErr_LocalFileRead);
    EXPECT_EQ(QervGetTransferProcess(session.handle, &percent), QervErr_Failed);  // total bytes 0 again
    services().hook = [](const QByteArray& req, QByteArray& reply) {
        if (getU16(req, 0) != 0x0209)
            return false;
        reply = QByteArray(1, '\0');
        return true;
    };
    EXPECT_EQ(QervProjectDownload(session.handle, folder.constData(), "proj.vp"), QervErr_BadReply);
}

TEST_F(Transfer, ReadingAControllerFile)
{
    services().files["LOG/RUN.LOG"] = patterned(250);
    const QByteArray local = dir.filePath("run.log").toLocal8Bit();
    ASSERT_EQ(QervReadFile(session.handle, "LOG/RUN.LOG", local.constData(), static_cast<tagEmQervTansFileType>(3)),
              QervErr_Done);
    EXPECT_EQ(readFile(local), patterned(250));
    EXPECT_EQ(services().services(), (std::vector<quint16>{0x0309, 0x030A, 0x030A}));
    const QByteArray start = services().lastRequest(0x0309);
    ASSERT_EQ(start.size(), 67 + 12);
    EXPECT_EQ(start[2], 3);
    EXPECT_EQ(getU16(start, 3), 12);
    EXPECT_EQ(start.mid(5, 62), QByteArray(62, '\0'));
    EXPECT_EQ(start.mid(67), QByteArray("LOG/RUN.LOG", 12));

    // An empty file: no data is 16, and the local file is left empty.
    services().files["EMPTY"] = QByteArray();
    const QByteArray empty = dir.filePath("empty").toLocal8Bit();
    EXPECT_EQ(QervReadFile(session.handle, "EMPTY", empty.constData(), QervFileKindProject), QervErr_LocalFileRead);
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(empty)));
    EXPECT_TRUE(readFile(empty).isEmpty());

    const QByteArray unwritable = dir.filePath("no/such/folder/x").toLocal8Bit();
    EXPECT_EQ(QervReadFile(session.handle, "LOG/RUN.LOG", unwritable.constData(), QervFileKindProject),
              QervErr_LocalFileWrite);
    EXPECT_EQ(QervReadFile(session.handle, "MISSING", local.constData(), QervFileKindProject), QervErr_BadReply);

    // A read reply announcing more data than it holds.
    services().hook = [](const QByteArray& req, QByteArray& reply) {
        if (getU16(req, 0) != 0x0309)
            return false;
        reply = fake::u16le(0) + fake::u16le(0) + fake::u32le(1000) + QByteArray(10, 'x');
        return true;
    };
    EXPECT_EQ(QervReadFile(session.handle, "LOG/RUN.LOG", local.constData(), QervFileKindProject), QervErr_BadReply);
}

// A file travels whole in memory: a local file beyond the largest a transfer
// moves is refused before anything is sent, a read whose data grow beyond it
// ends failed without a local file, and a controller that says "more" with
// no data is a bad reply rather than a read that never ends.
TEST_F(Transfer, TransfersStayWithinTheirCap)
{
    EXPECT_EQ(kQervMaxTransferBytes, 1LL << 30);
    ctllink::testseam::setTransferCapOverride(1000);
    const QByteArray atCap = writeFile(dir, "at.bin", 1000);
    const QByteArray beyond = writeFile(dir, "beyond.bin", 1001);
    EXPECT_EQ(QervTransFile(session.handle, beyond.constData(), "A.BIN", QervFileKindProject), QervErr_LocalFileRead);
    EXPECT_TRUE(services().fileBlocks().empty()) << "nothing was sent";
    EXPECT_EQ(QervTransFile(session.handle, "/dev/zero", "A.BIN", QervFileKindProject), QervErr_LocalFileRead)
        << "a device that never ends";
    EXPECT_TRUE(services().fileBlocks().empty());
    ASSERT_EQ(QervTransFile(session.handle, atCap.constData(), "A.BIN", QervFileKindProject), QervErr_Done);

    services().files["AT.LOG"] = patterned(1000);
    services().files["BEYOND.LOG"] = patterned(1001);
    const QByteArray local = dir.filePath("read.log").toLocal8Bit();
    ASSERT_EQ(QervReadFile(session.handle, "AT.LOG", local.constData(), QervFileKindProject), QervErr_Done);
    EXPECT_EQ(readFile(local), patterned(1000));
    QFile::remove(QString::fromLocal8Bit(local));
    EXPECT_EQ(QervReadFile(session.handle, "BEYOND.LOG", local.constData(), QervFileKindProject), QervErr_Failed);
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(local)));

    std::atomic<int> replies{0};
    services().hook = [&replies](const QByteArray& req, QByteArray& reply) {
        const quint16 service = getU16(req, 0);
        if (service != 0x0309 && service != 0x030A)
            return false;
        ++replies;
        reply = fake::u16le(0) + fake::u16le(1) + fake::u32le(0);
        return true;
    };
    EXPECT_EQ(QervReadFile(session.handle, "AT.LOG", local.constData(), QervFileKindProject), QervErr_BadReply);
    EXPECT_EQ(replies, 1);
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(local)));
}

TEST_F(Transfer, FileInformationVerdicts)
{
    const QByteArray local = writeFile(dir, "cfg.dat", 321);
    for (quint8 verdict = 0; verdict <= 4; ++verdict) {
        services().fileInfoVerdict = verdict;
        EXPECT_EQ(QervGetFileInfo(session.handle, local.constData(), "config.dat"),
                  verdict <= 3 ? verdict + 1 : int(QervErr_BadReply));
    }
    const QByteArray request = services().lastRequest(0x0302);
    EXPECT_EQ(getU32(request, 2), 321u);
    EXPECT_EQ(getU32(request, 6), 11u);
    EXPECT_EQ(request.mid(10), QByteArray("config.dat", 11));
    const QByteArray missing = dir.filePath("missing").toLocal8Bit();
    EXPECT_EQ(QervGetFileInfo(session.handle, missing.constData(), "config.dat"), QervErr_LocalFileRead);
    EXPECT_EQ(QervGetFileInfo(session.handle, local.constData(), QByteArray(90, 'c').constData()),
              QervErr_RemoteNameTooLong);
    services().hook = [](const QByteArray& req, QByteArray& reply) {
        if (getU16(req, 0) != 0x0302)
            return false;
        reply = fake::u16le(0);
        return true;
    };
    EXPECT_EQ(QervGetFileInfo(session.handle, local.constData(), "config.dat"), QervErr_BadReply);
}

TEST_F(Transfer, DeletingFilesAndFolders)
{
    ASSERT_EQ(QervDeleteFile(session.handle, "/user/app.cfg"), QervErr_Done);
    QByteArray request = services().lastRequest(0x0303);
    ASSERT_EQ(request.size(), 70);
    EXPECT_EQ(getU32(request, 2), 14u);
    EXPECT_EQ(request.mid(6, 14), QByteArray("/user/app.cfg", 14));
    EXPECT_EQ(request.mid(20), QByteArray(50, '\0'));

    ASSERT_EQ(QervDeleteFile(session.handle, "/user.d/logs"), QervErr_Done);
    EXPECT_EQ(services().lastRequest(0x0304).size(), 70);

    EXPECT_EQ(QervDeleteFile(session.handle, "app.cfg"), QervErr_NoRemoteName);
    EXPECT_EQ(QervDeleteFile(session.handle, nullptr), QervErr_NoRemoteName);
    EXPECT_EQ(QervDeleteFile(session.handle, ("/" + QByteArray(63, 'd')).constData()), QervErr_RemoteNameTooLong);
    services().deleteStatus = 84;
    EXPECT_EQ(QervDeleteFile(session.handle, "/a/b.c"), QervErr_DeleteRefused);
    services().deleteStatus = 80;
    EXPECT_EQ(QervDeleteFile(session.handle, "/a/b.c"), QervErr_Failed);
}

} // namespace
