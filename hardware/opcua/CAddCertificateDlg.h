#pragma once
// "新增证书": creates a self-signed RSA certificate for the OPC UA server or
// for a trusted client. The dialog proposes a name no listed or used
// certificate has, ten years of validity and subject alternative names,
// checks the entries, has the certificate library write the certificate
// (DER) and its key (PEM) into the certificate folder and reports the
// description through sendCertInfo. A creation the library does not complete
// is reported and reports nothing.

#include <tlshelper/TlsHelper.h>

#include <QDialog>
#include <QMap>
#include <QString>

#include <functional>

class COPCUASecurityData;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CAddCertificateDlg : public QDialog {
    Q_OBJECT
public:
    enum SanType { SanUri = 0, SanEmail = 1, SanDns = 2, SanIp = 3 };

    CAddCertificateDlg(QMap<QString, QString>* listedCerts, COPCUASecurityData* securityData, QWidget* parent,
                       bool serverCert);
    ~CAddCertificateDlg() override;

    // The defaults, the connections and the table's context menu; once,
    // after construction.
    void initDialog();
    // A new last row of the alternative-name table.
    void addSanRow(int type, const QString& value);

    // Writes the certificate of the description; the certificate library's
    // ffd() unless a test puts another in (null: the library again).
    using CertificateWriter = std::function<int(const CertInfo&)>;
    static void setCertificateWriter(CertificateWriter writer);

    // The first "<controller>_OPCUA_1_<n>" (n from 1) that is neither listed
    // nor used.
    static QString defaultName(const QString& controller, const QStringList& taken);
    // The rule of the alternative names of the DNS type: a host name (labels
    // of letters, digits and '-', separated by dots, at most 253 characters)
    // or an IPv4 address.
    static bool isValidDnsName(const QString& value);
    static bool isValidIpv4(const QString& value);

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QComboBox* signatureBox() const { return m_signatureBox; }
    QComboBox* usageBox() const { return m_usageBox; }
    QDateTimeEdit* startEdit() const { return m_startEdit; }
    QDateTimeEdit* endEdit() const { return m_endEdit; }
    QTableWidget* sanTable() const { return m_sanTable; }
    QRadioButton* selfSignedButton() const { return m_selfSigned; }
    QRadioButton* caSignedButton() const { return m_caSigned; }
    QLabel* caNameLabel() const { return m_caNameLabel; }
    QComboBox* caNameBox() const { return m_caNameBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QMenu* sanMenu() const { return m_sanMenu; }
    QAction* addSanAction() const { return m_addSan; }
    QAction* deleteSanAction() const { return m_delSan; }
    // The type and value of a table row.
    int sanType(int row) const;
    QString sanValue(int row) const;

signals:
    void sendCertInfo(CertInfo certInfo);

public slots:
    void doConfirm();
    void doCancel();
    void doCheckUserName(const QString& text);
    void doCheckStartDateTime(const QDateTime& when);
    void doCheckEndDateTime(const QDateTime& when);
    // Sets the entries of the table's menu for a right click at pos (in the
    // table's viewport) and opens it at the mouse.
    void onContextMenu(const QPoint& pos);
    void doAddSan();
    void doDelSan();
    // The rows in order; the first fault is shown, false.
    bool doCheckSAN();
    void doCellDataChanged(int row, int column);

private:
    QStringList takenNames() const;

    QMap<QString, QString>* m_listedCerts = nullptr;
    COPCUASecurityData* m_securityData = nullptr;
    bool m_serverCert = false;

    QRadioButton* m_selfSigned = nullptr;
    QRadioButton* m_caSigned = nullptr;
    QLabel* m_caNameLabel = nullptr;
    QComboBox* m_caNameBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_signatureBox = nullptr;
    QDateTimeEdit* m_startEdit = nullptr;
    QDateTimeEdit* m_endEdit = nullptr;
    QComboBox* m_usageBox = nullptr;
    QTableWidget* m_sanTable = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QMenu* m_sanMenu = nullptr;
    QAction* m_addSan = nullptr;
    QAction* m_delSan = nullptr;
};
