/*
 * Works out the program directory and the install root and builds the other paths from them. For
 * both, a directory given to the setter comes first, then an environment variable; after that the
 * program directory is that of the executable, and the install root is its parent. Nothing found
 * this way is cached, so a later setter call takes effect on the next query. g_mutex guards the
 * two stored strings.
 */
#include <base/Paths.h>

#include <base/FileNoCase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace vp::paths {

namespace {

std::mutex g_mutex;
QString g_installRoot;
QString g_programDir;

QString clean(const QString& dir)
{
    // Besides unifying separators this resolves ".." in the text alone, without asking the disk:
    // "/opt/vp/bin/.." becomes "/opt/vp".
    QString out = QDir::cleanPath(normalizePath(dir));
    while (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QString fromEnv(const char* name)
{
    const QByteArray value = qgetenv(name);
    // A variable that is set but empty counts as not set.
    return value.isEmpty() ? QString() : clean(QFile::decodeName(value));
}

QString applicationDir()
{
    if (QCoreApplication::instance())
        return clean(QCoreApplication::applicationDirPath());
    // Before (or without) an application object: the running executable.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // If the link cannot be read, the current directory stands in.
    return exe.isEmpty() ? clean(QDir::currentPath()) : clean(QFileInfo(exe).absolutePath());
}

QString underRoot(const char* relative)
{
    return installRoot() + QLatin1Char('/') + QLatin1String(relative);
}

}  // namespace

QString programDir()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_programDir.isEmpty())
            return g_programDir;
    }
    const QString env = fromEnv("VP_PROGRAM_DIR");
    return env.isEmpty() ? applicationDir() : env;
}

QString installRoot()
{
    {
        // The lock covers only this block. The fallback below calls programDir(), which takes the
        // same mutex, and std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_installRoot.isEmpty())
            return g_installRoot;
    }
    const QString env = fromEnv("VP_INSTALL_ROOT");
    if (!env.isEmpty())
        return env;
    return clean(programDir() + QStringLiteral("/.."));
}

void setInstallRoot(const QString& dir)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // An empty dir withdraws the override, and lookup goes back to the environment and the
    // defaults.
    g_installRoot = dir.isEmpty() ? QString() : clean(dir);
}

void setProgramDir(const QString& dir)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Also moves the install root, unless that is set by its own override or variable.
    g_programDir = dir.isEmpty() ? QString() : clean(dir);
}

QString configDir()
{
    return underRoot("config");
}

QString hardwareDir()
{
    return underRoot("Target/HardWare");
}

QString opcuaCertDir()
{
    return underRoot("Target/HardWare/OPCUA/Certificate");
}

QString nsetconvDir()
{
    return underRoot("nsetconv");
}

QString simulatorProgram()
{
    return underRoot("Simulation/SoftPlcHost");
}

QString toolsProgram()
{
    return underRoot("Tools/VPTools");
}

QString libraryDir()
{
    return underRoot("Library");
}

QString helpIndex(const QString& folder)
{
    return underRoot("Help/Chinese/") + folder + QStringLiteral("/index.htm");
}

QString dumpDir()
{
    return programDir() + QStringLiteral("/DMP");
}

// Picks the file beside the program if it can be written there, otherwise a copy in the user's own
// configuration directory.
QString userFile(const QString& name)
{
    const QString program = programDir();
    const QString beside = program + QLatin1Char('/') + name;
    const QFileInfo folder(program);
    const QFileInfo file(beside);
    // The folder must be writable too, since a file that does not exist yet has to be created in
    // it.
    if (folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable()))
        return beside;
    const QString config = clean(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // Without a configuration directory the path beside the program is returned even though the
    // test above failed.
    if (config.isEmpty())
        return beside;
    QDir().mkpath(config);
    const QString own = config + QLatin1Char('/') + name;
    // The user's copy starts from the file beside the program. Once it exists it is left alone, so
    // later changes to that file do not reach it.
    if (!QFileInfo::exists(own) && file.exists())
        QFile::copy(beside, own);
    return own;
}

}  // namespace vp::paths
