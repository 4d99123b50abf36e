#include <testsupport/Screenshot.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace vp::test {

QString artifactDir(const char* compiledDir)
{
    const QString fromEnv = qEnvironmentVariable("VP_ARTIFACT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return compiledDir ? QString::fromUtf8(compiledDir) : QString();
}

QString saveScreenshotTo(const QString& dir, QWidget* widget, const QString& name)
{
    if (!widget || dir.isEmpty() || name.isEmpty() || !QDir().mkpath(dir))
        return {};
    QString file = name;
    if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        file += QLatin1String(".png");
    const QString path = QDir(dir).filePath(file);
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace vp::test
