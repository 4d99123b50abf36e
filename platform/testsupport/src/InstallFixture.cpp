#include <testsupport/InstallFixture.h>

#include <base/Paths.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vp::test {
namespace {

bool copyTree(const QString& from, const QString& to, bool replace = false)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QDir().mkpath(QFileInfo(target).absolutePath()) || (replace && QFile::exists(target) &&
                                                                         !QFile::remove(target)) ||
                   !QFile::copy(path, target)) {
            return false;
        } else {
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
    return true;
}

}  // namespace

QString InstallFixture::defaultTree()
{
    return QStringLiteral(VP_TESTSUPPORT_FIXTURES) + QStringLiteral("/install");
}

InstallFixture::InstallFixture(const QString& sourceTree)
{
    m_valid = m_dir.isValid() && copyTree(sourceTree, m_dir.path());
    QDir().mkpath(programDir());
    vp::paths::setInstallRoot(root());
    vp::paths::setProgramDir(programDir());
}

InstallFixture::~InstallFixture()
{
    vp::paths::setInstallRoot(QString());
    vp::paths::setProgramDir(QString());
}

bool InstallFixture::addSampleCatalog() const
{
    return copyTree(QStringLiteral(VP_SAMPLE_CATALOG), root(), true) &&
           QDir().mkpath(filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles"))) &&
           QDir().mkpath(filePath(QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave")));
}

QString InstallFixture::root() const
{
    return m_dir.path();
}

QString InstallFixture::programDir() const
{
    return m_dir.path() + QStringLiteral("/bin");
}

QString InstallFixture::filePath(const QString& relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

}  // namespace vp::test
