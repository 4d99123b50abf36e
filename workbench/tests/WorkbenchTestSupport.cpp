#include "WorkbenchTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wbtest {

QString deployedMenuDefinition()
{
    return QStringLiteral(VP_BINARY_DIR "/config/menudef.xml");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

std::unique_ptr<vp::test::InstallFixture> makeInstall(bool withMenu)
{
    auto install = std::make_unique<vp::test::InstallFixture>();
    if (withMenu) {
        QFile menu(deployedMenuDefinition());
        if (menu.open(QIODevice::ReadOnly))
            writeFile(install->filePath(QStringLiteral("config/menudef.xml")), menu.readAll());
    }
    return install;
}

}  // namespace wbtest
