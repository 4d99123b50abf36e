#pragma once

#include <QString>

class QImage;
class QWidget;

namespace vp::test {

// The folder for test artifacts: the environment variable VP_ARTIFACT_DIR
// when set, else `compiledDir` (the test's VP_ARTIFACT_DIR definition).
QString artifactDir(const char* compiledDir);

// Saves a PNG of `widget` (shown or not) as <dir>/<name>.png, creating the
// folder. Returns the file's path, empty when nothing could be written.
QString saveScreenshotTo(const QString& dir, QWidget* widget, const QString& name);

// The same into the artifact folder of the calling test.
inline QString saveScreenshot(QWidget* widget, const QString& name)
{
#ifdef VP_ARTIFACT_DIR
    return saveScreenshotTo(artifactDir(VP_ARTIFACT_DIR), widget, name);
#else
    return saveScreenshotTo(artifactDir(nullptr), widget, name);
#endif
}

// Saves `image` as <dir>/<name>.png, creating the folder; its path, empty
// when nothing could be written.
QString saveImageTo(const QString& dir, const QImage& image, const QString& name);

// The same into the artifact folder of the calling test.
inline QString saveImage(const QImage& image, const QString& name)
{
#ifdef VP_ARTIFACT_DIR
    return saveImageTo(artifactDir(VP_ARTIFACT_DIR), image, name);
#else
    return saveImageTo(artifactDir(nullptr), image, name);
#endif
}

} // namespace vp::test
