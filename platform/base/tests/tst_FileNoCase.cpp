#include <base/FileNoCase.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vp;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(FileNoCase, NormalizeAndBaseName)
{
    struct Case {
        const char* in;
        const char* normal;
        const char* base;
    };
    const Case cases[] = {
        {"DMP\\", "DMP/", ""},
        {"..\\project\\", "../project/", ""},
        {"Library\\\\IEC.vlk", "Library/IEC.vlk", "IEC.vlk"},
        {"HardWare\\PCBasedIO\\a.ini", "HardWare/PCBasedIO/a.ini", "a.ini"},
        {"/opt//vp/x", "/opt/vp/x", "x"},
        {"name", "name", "name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizePath(c.in), QString(c.normal)) << c.in;
        EXPECT_EQ(baseName(c.in), QString(c.base)) << c.in;
    }
    EXPECT_EQ(baseName("a/b\\c.gsd"), "c.gsd");
}

TEST(FileNoCase, ResolvesEveryComponentOnATempTree)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath("Target/HardWare/GSD"));
    ASSERT_TRUE(QDir(root).mkpath("Library"));
    touch(root + "/Target/HardWare/GSD/si0380a7.gsd");
    touch(root + "/Library/IEC SFC Functions.vlk");
    touch(root + "/Library/both.ini");
    touch(root + "/Library/BOTH.ini");

    struct Case {
        const char* asked;     // relative to root
        const char* resolved;  // relative to root
    };
    const Case cases[] = {
        {"TARGET/HARDWARE/GSD/SI0380A7.GSD", "Target/HardWare/GSD/si0380a7.gsd"},
        {"target\\hardware\\gsd\\Si0380a7.Gsd", "Target/HardWare/GSD/si0380a7.gsd"},
        {"library/iec sfc functions.VLK", "Library/IEC SFC Functions.vlk"},
        {"LIBRARY/BOTH.ini", "Library/BOTH.ini"},  // the exact match wins
        {"library/Both.INI", "Library/BOTH.ini"},  // else the first in name order
        {"TARGET/Missing/File.TXT", "Target/Missing/File.TXT"},
        {"Target/HardWare/", "Target/HardWare/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePathNoCase(root + "/" + c.asked), root + "/" + c.resolved) << c.asked;

    EXPECT_EQ(findPathNoCase(root + "/Target/HardWare/GSD", "SI0380A7.GSD"),
              root + "/Target/HardWare/GSD/si0380a7.gsd");
    EXPECT_EQ(findPathNoCase(root + "/Library", "none.vlk"), root + "/Library/none.vlk");
}

TEST(FileNoCase, RelativePathsStayRelative)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkpath("Sub/Inner"));
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    EXPECT_EQ(resolvePathNoCase("sub/INNER"), "Sub/Inner");
    EXPECT_EQ(resolvePathNoCase("./SUB/../sub"), "./Sub/../Sub");
    QDir::setCurrent(old);
}
