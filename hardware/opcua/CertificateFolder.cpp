/*
 * Gives the certificate dialogs their common helpers for folders, station data, result lines and
 * whole-file writes. The station is fetched anew on each call, so callers get null or an empty
 * list while there is none.
 */
#include "opcua/CertificateFolder.h"

#include <base/Paths.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CertContainer.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vp::opcua {

QString certificateFolder()
{
    QString folder = CAppGlobalFunc::GetOPCUACertPath();
    // The size test keeps a lone "/" from becoming an empty path.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

bool makeCertificateFolders()
{
    QDir dir;
    const QString opcua = QDir(vp::paths::hardwareDir()).absoluteFilePath(QStringLiteral("OPCUA"));
    // mkdir makes a single level and fails on an existing folder, hence the isDir tests and the
    // parent first.
    if (!QFileInfo(opcua).isDir() && !dir.mkdir(opcua))
        return false;
    const QString certs = opcua + QStringLiteral("/Certificate");
    return QFileInfo(certs).isDir() || dir.mkdir(certs);
}

QStringList usedCertificateNames()
{
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseDPContainer* hw = station ? station->GetBaseDpContainer() : nullptr;
    return hw ? hw->GetUsedCertList() : QStringList();
}

CertContainer* certificateStore()
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? &station->GetCertContainer() : nullptr;
}

void writeResultLine(const QString& text)
{
    CAppGlobalFunc::OutputClearAll(vp::OutputWindow::General, true);
    CAppGlobalFunc::OutputInformation(text, vp::OutputWindow::General, true, false, vp::DisplayMode::Append);
    CAppGlobalFunc::WriteOperationLog(text, vp::OpLog::CodeExport, vp::OpLog::SubHardware, vp::OpLog::LevelNote);
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Canonical paths resolve links and "..". A missing file has an empty one, so without the
    // exists tests two missing files would count as the same.
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

bool replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Until commit() succeeds the bytes sit in a temporary file; a failed open or short write
    // drops it and leaves the old file untouched.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace vp::opcua
