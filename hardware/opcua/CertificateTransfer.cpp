// Import and export of the certificate configuration dialog: DER files and
// PKCS#12 bundles into the certificate folder's pairs of files and out again.
// Bundle passwords are asked with the password dialog and go only to the
// certificate library.
#include "opcua/CCertificateConfig.h"

#include "opcua/CCreateUserPasswordDlg.h"
#include "opcua/CertificateFolder.h"

#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>

namespace {

// One folder for the whole process, shared by every dialog instance and empty until a file is
// first chosen.
QString& rememberedImportFolder()
{
    static QString folder;
    return folder;
}

bool endsWith(const QString& path, const char* suffix)
{
    // Compares the last four characters, so the suffix must be four long with its dot; "A.P12"
    // matches ".p12".
    return path.right(4).compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

QString withDer(const QString& path)
{
    // Drops three characters and keeps the dot: "x.p12" becomes "x.der". The path must end in a
    // three-letter suffix.
    return path.left(path.size() - 3) + QStringLiteral("der");
}

// The certificate and the key file the import put into the folder.
void removePair(const QString& derPath)
{
    QFile::remove(derPath);
    QFile::remove(CTlsHelper::keyPathOf(derPath));
}

// Asks for a bundle's password; empty optional when cancelled.
bool askPassword(QWidget* parent, int mode, QString& password)
{
    CCreateUserPasswordDlg dialog(parent, mode);
    // Any result but 1 leaves the caller's password as it was.
    if (dialog.exec() != 1)
        return false;
    password = dialog.password();
    return true;
}

void wipe(QString& text)
{
    // clear() alone would give the buffer back with the characters still in it, so they are
    // overwritten first.
    text.fill(QLatin1Char('\0'));
    text.clear();
}

}  // namespace

QString CCertificateConfig::importFolder()
{
    const QString& folder = rememberedImportFolder();
    return folder.isEmpty() ? CAppGlobalFunc::getVireoplanDirPath() : folder;
}

void CCertificateConfig::resetImportFolder()
{
    rememberedImportFolder().clear();
}

void CCertificateConfig::doImportCert()
{
    if (!vp::opcua::makeCertificateFolders())
        return;
    const QStringList chosen = CAppGlobalFunc::gFileDialog(this, QStringLiteral("导入证书"), importFolder(), QString(),
                                                           QStringLiteral("格式(*.der; *.p12)"), 0);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // Remembered as soon as a file is chosen, even if the import then fails.
    rememberedImportFolder() = QFileInfo(chosen.first()).absolutePath();
    const QString source = QDir::toNativeSeparators(chosen.first());
    // The new name is a UUID plus the source's last four characters, so equal file names from
    // different folders do not collide. The suffix test below can therefore look at the target,
    // before anything is copied.
    QString target = vp::opcua::certificateFolder() + QDir::separator() + CoreFunc::GetUuid() + source.right(4);
    const auto report = [&source](const char* text) {
        vp::opcua::writeResultLine(QStringLiteral("%1 -> %2").arg(source, QString::fromUtf8(text)));
    };
    if (!endsWith(target, ".p12") && !endsWith(target, ".der")) {
        report("非der/p12类型文件不可导入！");
        return;
    }
    if (!QFile::copy(source, target)) {
        report("导入失败！");
        return;
    }
    if (endsWith(target, ".p12")) {
        QString password;
        if (!askPassword(this, CCreateUserPasswordDlg::kImportPasswordMode, password)) {
            // The bundle has already been copied into the folder, so a cancelled password must
            // take it out again.
            QFile::remove(target);
            report("导入证书失败！");
            return;
        }
        const QString derPath = withDer(target);
        const bool parsed = CTlsHelper::ParseP12(target, derPath, password);
        wipe(password);
        // Removed before the result is looked at, so the bundle's copy goes whether parsing worked
        // or not; just the files made from it may stay.
        QFile::remove(target);
        if (!parsed) {
            report("导入证书失败！");
            return;
        }
        // From here both kinds of import continue with a .der path, which removePair needs to find
        // the key file.
        target = derPath;
    } else {
        // Listed after the certificates that were there (the listing goes by
        // modification time).
        QFile copy(target);
        // Setting a file time needs an open file. If opening fails the import goes on, and just
        // the place in the listing may differ.
        if (copy.open(QIODevice::ReadWrite)) {
            const QDateTime now = QDateTime::currentDateTime();
            copy.setFileTime(now, QFileDevice::FileAccessTime);
            copy.setFileTime(now, QFileDevice::FileModificationTime);
        }
    }
    CertInfo info;
    if (!CTlsHelper().ReadCertInfo(target, info)) {
        // Nothing of the import stays, not a key written from a bundle.
        removePair(target);
        report("导入证书失败！");
        return;
    }
    // The subject name is known only after reading, so duplicates are found with the files already
    // in the folder and must be removed again. The name alone decides: a renewed certificate with
    // the same subject is refused while the old one is listed or used by a server.
    if (m_listedCerts.contains(info.subjectName) || vp::opcua::usedCertificateNames().contains(info.subjectName)) {
        removePair(target);
        report("导入失败，证书已存在！");
        return;
    }
    appendRow(info, true);
    report("导入证书成功！");
}

void CCertificateConfig::doExportCert()
{
    // With several items selected, the row of the first one is exported.
    const int row = m_table->selectedItems().isEmpty() ? -1 : m_table->selectedItems().first()->row();
    if (row < 0) {
        vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("请选择一个证书导出"));
        return;
    }
    const QString source = m_table->item(row, PathColumn)->text();
    const QString name = m_table->item(row, NameColumn)->text() + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                         QStringLiteral(".der");
    const QString proposed =
        CoreFunc::FormatFileName(CAppGlobalFunc::GetProjectFileDir() + QDir::separator() + name);
    // Decides whether the dialog offers p12, and is tested again below because a .p12 name can be
    // typed without that filter.
    const bool hasKey = QFileInfo::exists(CTlsHelper::keyPathOf(source));
    const QString filter = hasKey ? QStringLiteral("Der Files (*.der)|*.der|p12 Files (*.p12)|*.p12||")
                                  : QStringLiteral("Der Files (*.der)|*.der||");
    const quint8 projectType = CAppGlobalFunc::GetProjectType();
    CAppGlobalFunc::SetProjectType(1);
    const QStringList chosen =
        CAppGlobalFunc::gFileDialog(this, QStringLiteral("导出证书"), proposed, name, filter, 1);
    // Put back before the cancel test, so that no return path leaves the project type at 1.
    CAppGlobalFunc::SetProjectType(projectType);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString target = chosen.first();
    const auto report = [&target](bool ok) {
        vp::opcua::writeResultLine(QStringLiteral("%1 -> %2").arg(
            target, ok ? QStringLiteral("导出证书成功！") : QStringLiteral("导出证书失败！")));
    };
    if (endsWith(target, ".p12")) {
        if (!hasKey) {
            vp::opcua::writeResultLine(QStringLiteral("此证书私钥不存在，无法导出p12格式！"));
            return;
        }
        QString password;
        // Cancelling ends the export without a result line; nothing has been written yet.
        if (!askPassword(this, CCreateUserPasswordDlg::kExportPasswordMode, password))
            return;
        // The library replaces an existing file only with a complete bundle.
        const bool ok = CTlsHelper::ExportP12(source, target, password);
        wipe(password);
        report(ok);
    } else if (endsWith(target, ".der")) {
        // The certificate's own file is exported already.
        if (vp::opcua::sameFile(source, target)) {
            report(true);
            return;
        }
        QFile in(source);
        // If the source cannot be opened, && stops before replaceFile and an existing target stays
        // as it was.
        report(in.open(QIODevice::ReadOnly) && vp::opcua::replaceFile(target, in.readAll()));
    } else {
        vp::opcua::writeResultLine(QStringLiteral("%1 -> 非der/p12类型文件不可导出！").arg(target));
    }
}
