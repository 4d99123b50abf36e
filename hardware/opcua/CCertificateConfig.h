#pragma once
// "证书配置": the certificates of the OPC UA certificate folder, one row per
// subject name (the oldest file of a name), from which the user picks the
// server's own certificate (server mode: it needs its private key) or a
// trusted client's. The table's menu creates a certificate ("新增"), deletes
// one no server uses ("删除"), imports DER files and PKCS#12 bundles
// ("导入") and exports a listed certificate as DER or PKCS#12 ("导出").
//
// A certificate is "<uuid>.der" in the folder with its key, when it has one,
// in "<uuid>.pem" beside it; no key file stays without its certificate.

#include <tlshelper/TlsHelper.h>

#include <QDialog>
#include <QMap>
#include <QString>

class COPCUASecurityData;
class QAction;
class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class CCertificateConfig : public QDialog {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, IssuerColumn, ValidColumn, KeyColumn, PathColumn, ColumnCount };

    CCertificateConfig(COPCUASecurityData* securityData, QWidget* parent);
    ~CCertificateConfig() override;

    void setServerCertMode(bool serverCert);
    bool serverCertMode() const { return m_serverCert; }

    // Subject name -> file of the listed certificates.
    const QMap<QString, QString>& listedCerts() const { return m_listedCerts; }
    QTableWidget* table() const { return m_table; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QMenu* contextMenu() const { return m_menu; }
    QAction* addAction() const { return m_addAction; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* importAction() const { return m_importAction; }
    QAction* exportAction() const { return m_exportAction; }

    // The folder the next import starts in: the program's folder until a
    // file was imported, then that file's folder (for the whole run).
    static QString importFolder();
    static void resetImportFolder();

signals:
    void sendCertName(CertInfo info);
    void sendAddTrueClientCert(CertInfo info);

public slots:
    void doAddCert();
    void doUpdateTableView(CertInfo certInfo);
    void doDeleteCert();
    void doConfirm();
    void doMouseDoubleClickTable(QTableWidgetItem* item);
    // Sets the menu's entries for a right click at pos (in the table's
    // viewport) and opens it at the mouse.
    void onContextMenu(const QPoint& pos);
    void doImportCert();
    void doExportCert();
    void doTableSelChanged();
    void OnItemSelectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadCertificateTable();
    // A new last row for the description, scrolled to and selected; the map
    // gets the name.
    void appendRow(const CertInfo& info, bool select);
    int selectedRow() const;

    QMap<QString, QString> m_listedCerts;
    bool m_serverCert = true;
    COPCUASecurityData* m_securityData = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exportAction = nullptr;
};
