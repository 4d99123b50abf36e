#include "Selection.h"

#include "VPToolsDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstring>

namespace {

struct SelectionValues
{
    QString ip;
    int port = 1200;
    QString model;
    VPToolsDlg* dialog = nullptr;
};

SelectionValues& values()
{
    static SelectionValues v;
    return v;
}

} // namespace

QString currentControllerIp() { return values().ip; }
void setCurrentControllerIp(const QString& text) { values().ip = text; }
int currentControllerPort() { return values().port; }
void setCurrentControllerPort(int port) { values().port = port; }
QString currentControllerModel() { return values().model; }
void setCurrentControllerModel(const QString& text) { values().model = text; }

bool isSelectedModel(const char* model)
{
    return model && QString::fromLatin1(model) == values().model;
}

void showLockState(bool locked)
{
    if (values().dialog)
        values().dialog->setLockLabel(locked);
}

void disableMainDialog()
{
    if (values().dialog)
        values().dialog->setEnabled(false);
}

void enableMainDialog()
{
    if (values().dialog)
        values().dialog->mainDialogEnabled();
}

QString toolProgramDir()
{
    const QByteArray env = qgetenv("VP_PROGRAM_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(QFile::decodeName(env));
    return QCoreApplication::applicationDirPath();
}

QString readIndustryName()
{
    const QString path = toolProgramDir() + QDir::separator() + QStringLiteral("PLC_Config.ini");
    {
        // Opening for reading and writing creates the file when it is missing.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return QString();
    }
    const QSettings settings(path, QSettings::IniFormat);
    const QString name = settings.value(QStringLiteral("PLATFORMINFO/Industry_Name")).toString();
    return name.isEmpty() ? QStringLiteral("VP") : name;
}

namespace vptools {

void setMainDialog(VPToolsDlg* dialog) { values().dialog = dialog; }
VPToolsDlg* mainDialog() { return values().dialog; }

} // namespace vptools
