/*
 * Saves widgets and images as PNG files for tests; both savers answer the written path, or an
 * empty string when there is nothing to save, the folder cannot be made or the write fails.
 */
#include <testsupport/Screenshot.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace vp::test {

QString artifactDir(const char* compiledDir)
{
    // The variable overrides the compiled-in folder at run time; set but empty, it counts as
    // unset.
    const QString fromEnv = qEnvironmentVariable("VP_ARTIFACT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return compiledDir ? QString::fromUtf8(compiledDir) : QString();
}

namespace {

// <dir>/<name>.png after making the folder; empty when that fails.
QString pngPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty() || name.isEmpty() || !QDir().mkpath(dir))
        return {};
    QString file = name;
    // "shot" becomes "shot.png", while "Shot.PNG" stays as given.
    if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        file += QLatin1String(".png");
    return QDir(dir).filePath(file);
}

}  // namespace

QString saveScreenshotTo(const QString& dir, QWidget* widget, const QString& name)
{
    // A null widget gives an empty path, so no folder is made and grab() is not reached.
    const QString path = widget ? pngPath(dir, name) : QString();
    return !path.isEmpty() && widget->grab().save(path, "PNG") ? path : QString();
}

QString saveImageTo(const QString& dir, const QImage& image, const QString& name)
{
    const QString path = image.isNull() ? QString() : pngPath(dir, name);
    return !path.isEmpty() && image.save(path, "PNG") ? path : QString();
}

} // namespace vp::test
