#include <base/BoundedRead.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vp;

namespace {

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

}  // namespace

TEST(BoundedRead, ReadsUpToTheCapAndNeverBeyond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        QString path;
        qint64 cap;
        BoundedReadStatus status;
        int size;
    } rows[] = {
        {"empty", writeFile(dir, "empty", QByteArray()), 10, BoundedReadStatus::Ok, 0},
        {"below the cap", writeFile(dir, "small", "abc"), 10, BoundedReadStatus::Ok, 3},
        {"at the cap", writeFile(dir, "at", QByteArray(10, 'x')), 10, BoundedReadStatus::Ok, 10},
        {"one byte over", writeFile(dir, "over", QByteArray(11, 'x')), 10, BoundedReadStatus::TooLarge, 0},
        {"missing", dir.filePath(QStringLiteral("none")), 10, BoundedReadStatus::CannotOpen, 0},
        {"a folder", dir.path(), 10, BoundedReadStatus::CannotOpen, 0},
        {"no path", QString(), 10, BoundedReadStatus::CannotOpen, 0},
        // A device reports size 0 and never ends: the read stops past the cap.
        {"endless device", QStringLiteral("/dev/zero"), 4096, BoundedReadStatus::TooLarge, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray bytes("left over");
        EXPECT_EQ(readFileBounded(row.path, row.cap, bytes), row.status);
        EXPECT_EQ(bytes.size(), row.size);
    }
    EXPECT_EQ(fileTooLargeMessage(QStringLiteral("/a/b.xml"), kMaxImportFileBytes),
              QStringLiteral("文件/a/b.xml超过64MB，无法读取！"));
}

TEST(BoundedRead, XmlNestingIsCountedOnce)
{
    auto nested = [](int depth) {
        return QString(QStringLiteral("<a>")).repeated(depth) + QString(QStringLiteral("</a>")).repeated(depth);
    };
    const struct {
        const char* what;
        QString text;
        int limit;
        bool within;
    } rows[] = {
        {"flat", QStringLiteral("<pou><name>x</name><ld/></pou>"), 2, true},
        {"at the limit", nested(5), 5, true},
        {"one deeper", nested(6), 5, false},
        {"siblings do not add up", QStringLiteral("<a><b/><b/><b/></a>"), 2, true},
        {"deep and cut off", QString(QStringLiteral("<a>")).repeated(100000), kMaxXmlDepth, false},
        {"not XML", QStringLiteral("<<<>"), 1, true},
        {"empty", QString(), 1, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(xmlNestingWithin(row.text, row.limit), row.within) << row.what;
}
