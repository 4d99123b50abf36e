/*
 * Sets up the process-wide Qt state for fuzz targets and hands raw input to readers as files. The
 * host and the temporary folder are function-local statics, made on first use and kept until the
 * process exits.
 */
#include "FuzzQt.h"

#include <common/UiHost.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace vpfuzz {
namespace {

// Answers as the console host does, without writing anything: inputs by the
// million must not fill a log.
class QuietHost : public vp::ui::Host {
public:
    int message(const vp::ui::Prompt& p) override
    {
        if (p.defaultButton)
            return p.defaultButton;
        // The order decides: a Yes/No prompt without a default button gets No, and Ok is reached
        // only when neither Cancel nor No is offered.
        for (int b : {vp::ui::Cancel, vp::ui::No, vp::ui::Ok, vp::ui::Yes})
            if (p.buttons & b)
                return b;
        return vp::ui::Ok;
    }
    QStringList fileDialog(const vp::ui::FileRequest&) override { return {}; }
    int exec(QDialog*) override { return QDialog::Rejected; }
    QString getText(QWidget*, const QString&, const QString&, const QString&, bool* ok) override
    {
        if (ok)
            *ok = false;
        return QString();
    }
    bool printDialog(QPrinter*, QWidget*) override { return false; }
};

QuietHost& quietHost()
{
    static QuietHost host;
    return host;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void ensureApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt reads the platform when the application object is built, so this comes first; the 0 keeps
    // a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VP_SCREEN_SCALE", "1", 0);
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the process
    }
    installQuietHost();
}

void installQuietHost()
{
    vp::ui::setHost(&quietHost());
}

QString inputFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    // Truncating lets a name be reused for each input; size 0 leaves an empty file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && size)
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace vpfuzz
