#pragma once
// What the suites of the dialogs and pages share: the password dialog
// answered by the scripted host, certificates written into the certificate
// folder, the table cells, and a project folder for the operation log.

#include "NodeSetFile.h"  // readable QStrings in failures
#include "OpcuaTestSupport.h"

#include <opcua/CCreateUserPasswordDlg.h>

#include <testsupport/OpenSslTool.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace vp::test {

// Fills the password dialog's shown fields and presses "确定"; the dialog
// stays open when a check refuses (the host then closes it rejected).
inline ScriptedUiHost& answerPassword(ScriptedUiHost& ui, const QString& name, const QString& password,
                                      const QString& confirmation)
{
    return ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [=](QDialog* d) {
        auto* dlg = static_cast<CCreateUserPasswordDlg*>(d);
        if (!dlg->userNameEdit()->isHidden() && dlg->userNameEdit()->isEnabled())
            dlg->userNameEdit()->setText(name);
        dlg->passwordEdit()->setText(password);
        if (!dlg->confirmEdit()->isHidden())
            dlg->confirmEdit()->setText(confirmation);
        dlg->okButton()->click();
        return int(QDialog::Rejected);
    });
}

inline ScriptedUiHost& answerPassword(ScriptedUiHost& ui, const QString& password)
{
    return answerPassword(ui, QString(), password, password);
}

inline ScriptedUiHost& cancelPassword(ScriptedUiHost& ui)
{
    return ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [](QDialog* d) {
        static_cast<CCreateUserPasswordDlg*>(d)->cancelButton()->click();
        return int(QDialog::Rejected);
    });
}

inline QString cell(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

inline QStringList column(const QTableWidget* table, int c)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << cell(table, row, c);
    return texts;
}

// The files of a folder, by name.
inline QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A bundle of the certificate and its key made by the openssl command.
inline bool makeBundle(const QString& der, const QString& bundle, const QString& password, bool legacy = false)
{
    const QString pem = bundle + QStringLiteral(".crt");
    if (!openSsl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("der"), QStringLiteral("-in"), der,
                  QStringLiteral("-out"), pem})
             .ok())
        return false;
    QStringList args{QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), pem,
                     QStringLiteral("-inkey"), CTlsHelper::keyPathOf(der), QStringLiteral("-out"), bundle,
                     QStringLiteral("-passout"), QStringLiteral("pass:") + password};
    if (legacy)
        args << QStringLiteral("-legacy");
    const bool ok = openSsl(args).ok();
    QFile::remove(pem);
    return ok;
}

// A project with a name and a folder, so that the operation log is written.
struct ProjectFolder {
    QTemporaryDir dir;
    ProjectFolder()
    {
        CAppGlobalFunc::SetProjectName(QStringLiteral("Demo"));
        CAppGlobalFunc::SetProjectFileDir(dir.path() + QLatin1Char('/'));
        CAppGlobalFunc::SetProjectDefPath(dir.path() + QLatin1Char('/'));
    }
    ~ProjectFolder()
    {
        CAppGlobalFunc::SetProjectName(QString());
        CAppGlobalFunc::SetProjectFileDir(QString());
        CAppGlobalFunc::SetProjectDefPath(QString());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString operationLog() const { return QString::fromUtf8(fileBytes(CAppGlobalFunc::GetOperationLogPath())); }
};

}  // namespace vp::test
