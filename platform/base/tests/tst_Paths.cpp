/*
 * Checks how the path functions find the program folder and the install root, and what they derive
 * from them. The order of precedence runs from the setter through the environment variable to a
 * default taken from the running executable. Overrides and variables belong to the whole process,
 * so a test that left one behind would change the results of the next; the fixture clears them
 * after each test. Expected paths are written without a trailing slash, whatever form the input
 * had.
 */
#include <base/Paths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vp;

namespace {

// Every test leaves the process as it found it: overrides and variables off.
class PathsTest : public testing::Test {
protected:
    void TearDown() override
    {
        // A null string drops the override instead of setting an empty path. This also runs after
        // a failed assertion, so a broken test does not disturb those after it.
        paths::setInstallRoot(QString());
        paths::setProgramDir(QString());
        unsetenv("VP_INSTALL_ROOT");
        unsetenv("VP_PROGRAM_DIR");
    }
};

}  // namespace

TEST_F(PathsTest, DefaultsFollowTheRunningProgram)
{
    // The shell that starts the tests may have these set, and TearDown() has not run before the
    // first test.
    unsetenv("VP_INSTALL_ROOT");
    unsetenv("VP_PROGRAM_DIR");
    // On Linux this link names the running executable, so the expected folder is found
    // independently of the functions under test.
    const QString exeDir = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
    EXPECT_EQ(paths::programDir(), exeDir);
    // Resolving the ".." is needed for the comparison: /a/bin/.. has to become /a.
    EXPECT_EQ(paths::installRoot(), QFileInfo(exeDir + "/..").canonicalFilePath());
}

TEST_F(PathsTest, EnvironmentThenSetterOverride)
{
    // The trailing slash is deliberate input: it must be gone from the answer. The root gets the
    // same check through its setter below.
    setenv("VP_PROGRAM_DIR", "/env/root/bin/", 1);
    setenv("VP_INSTALL_ROOT", "/env/root", 1);
    EXPECT_EQ(paths::programDir(), "/env/root/bin");
    EXPECT_EQ(paths::installRoot(), "/env/root");

    // The variables stay set here, so these answers show that a setter wins over them.
    paths::setProgramDir("/set/root/bin");
    paths::setInstallRoot("/set/root/");
    EXPECT_EQ(paths::programDir(), "/set/root/bin");
    EXPECT_EQ(paths::installRoot(), "/set/root");

    paths::setInstallRoot(QString());  // back to the environment
    EXPECT_EQ(paths::installRoot(), "/env/root");
}

TEST_F(PathsTest, RootDefaultsToTheParentOfTheProgramDir)
{
    // With only the program folder set, the root is one level up, while the dump folder hangs off
    // the program folder itself.
    paths::setProgramDir("/opt/vp/bin");
    EXPECT_EQ(paths::installRoot(), "/opt/vp");
    EXPECT_EQ(paths::dumpDir(), "/opt/vp/bin/DMP");
}

TEST_F(PathsTest, DerivedFolders)
{
    // The root must be set before the table is built, because the path functions run while the
    // array is initialised, not in the loop.
    paths::setInstallRoot("/r");
    struct Case {
        QString actual;
        const char* expected;
    };
    const Case cases[] = {
        {paths::configDir(), "/r/config"},
        {paths::hardwareDir(), "/r/Target/HardWare"},
        {paths::opcuaCertDir(), "/r/Target/HardWare/OPCUA/Certificate"},
        {paths::nsetconvDir(), "/r/nsetconv"},
        {paths::simulatorProgram(), "/r/Simulation/SoftPlcHost"},
        {paths::toolsProgram(), "/r/Tools/VPTools"},
        {paths::libraryDir(), "/r/Library"},
        {paths::helpIndex("LD"), "/r/Help/Chinese/LD/index.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString(c.expected));
}

TEST_F(PathsTest, BackslashesFromSettingsAreNormalised)
{
    paths::setInstallRoot("C:\\vp\\\\root\\");
    EXPECT_EQ(paths::installRoot(), "C:/vp/root");
}

// The user's files stay beside the program while its folder takes them, and
// go to the user's configuration folder where it does not.
TEST_F(PathsTest, UserFilesBesideTheProgramOrInTheUsersConfiguration)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString config = scratch.filePath("config");
    // TearDown() does not cover this variable, so the test keeps the old value and puts it back
    // itself.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
    const QString writable = scratch.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(writable));
    struct Case {
        QString program;
        bool beside;
    };
    const Case cases[] = {
        {writable, true},
        // A folder the program cannot write into (it cannot even make it).
        {scratch.filePath("missing/bin"), false},
    };
    for (const Case& c : cases) {
        paths::setProgramDir(c.program);
        const QString file = paths::userFile("recent.list");
        if (c.beside) {
            EXPECT_EQ(file, c.program + "/recent.list");
        } else {
            // Only the two ends of the path are checked; the folders between them are left open.
            EXPECT_TRUE(file.startsWith(config + "/")) << file.toStdString();
            EXPECT_TRUE(file.endsWith("/recent.list")) << file.toStdString();
            EXPECT_TRUE(QFileInfo(file).absoluteDir().exists()) << "the configuration folder is made";
        }
    }
    // An unset variable reads as empty, so empty means unsetting it again.
    if (oldConfig.isEmpty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", oldConfig.constData(), 1);
}
