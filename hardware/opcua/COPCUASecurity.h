#pragma once
// "OPCUA_Server安全": the security page of an OPC UA server. The server's
// certificate ("证书配置"), the seven policy rows, the trusted client
// certificates (add, export as DER or PKCS#12, delete; at most 64), visitor
// and user authentication, and the users (add with the password rule,
// rename, change password, delete; at most 20). The page reads and writes
// the server's security data directly, keeps the station's certificate
// store in step with the certificates the servers name, and asks for a
// compile (SendProjectCompile) after every change that reached the data.
// Passwords go from the password dialog straight into the security data,
// which keeps only a salt and a digest.

#include <tlshelper/TlsHelper.h>

#include <QModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class COPCUASecurity;
class COPCUASecurityData;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTableWidget;

// The user table's name column: identifiers only; a rename is reported to
// the page with the name from before the edit.
class CUsrDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CUsrDelegate(COPCUASecurityData* securityData, COPCUASecurity* page, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void dataChanged(const QModelIndex& index, const QString& name) const;
    void dataChanged(const QModelIndex& index) const;

private:
    QPointer<COPCUASecurityData> m_securityData;
    QPointer<COPCUASecurity> m_page;
};

class COPCUASecurity : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxUsers = 20;
    static constexpr int kMaxTrustedClients = 64;
    static constexpr int kPolicyRows = 7;
    enum TrustColumn { TrustName = 0, TrustIssuer, TrustValid, TrustPath };

    COPCUASecurity(COPCUASecurityData* securityData, QWidget* parent = nullptr);
    ~COPCUASecurity() override;

    // The whole page on or off; the user table only while user
    // authentication is on as well.
    void setPageEnabled(bool enabled);

    // The policy row's flag byte and bit.
    static int policyFlagOfRow(int row);
    static quint8 policyMaskOfRow(int row);

    COPCUASecurityData* securityData() const { return m_securityData; }
    QLineEdit* serverCertEdit() const { return m_pServerCertEdit; }
    QPushButton* serverCertButton() const { return m_pServerCertSettingBtn; }
    QTableView* policyTable() const { return m_pSecPolicyTableView; }
    QStandardItemModel* policyModel() const { return m_policyModel; }
    QTableWidget* trustClientTable() const { return m_pTrustClientTable; }
    QCheckBox* visitorCheckBox() const { return m_pVisitorCheckBox; }
    QCheckBox* userAuthCheckBox() const { return m_pUserAuthCheckBox; }
    QTableWidget* userTable() const { return m_pUserManagerTable; }
    QMenu* trustClientMenu() const { return m_trustMenu; }
    QMenu* userMenu() const { return m_userMenu; }
    QAction* trustAddAction() const { return m_trustAdd; }
    QAction* trustDeleteAction() const { return m_trustDelete; }
    QAction* trustExportAction() const { return m_trustExport; }
    QAction* userAddAction() const { return m_userAdd; }
    QAction* userDeleteAction() const { return m_userDelete; }
    QAction* userPasswordAction() const { return m_userPassword; }
    CUsrDelegate* userDelegate() const { return m_userDelegate; }

signals:
    void SendProjectCompile(bool bNeedCompile);

public slots:
    void doShowCertCfg();
    void doUpdateServerCertName(CertInfo info);
    void doAddTrustClientCert();
    void doAddTrustClientCertName(CertInfo info);
    void doTrustClientMenu(const QPoint& pos);
    void doExportTrustClientCert();
    void doDeleteTrustClientCert();
    void doSecPolicyItemChanged(QStandardItem* item);
    bool CheckPolicyItemIsNull();
    void doVisitorTypeChanged(int state);
    void doUserAuthTypeChanged(int state);
    void doUserManagerMenu(const QPoint& pos);
    void doAddUser();
    void doDeleteUser();
    void doModifyPassword(int row, int column);
    void onModifyPassword();
    void doDataChanged(const QModelIndex& index, const QString& oldName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildPolicyTable();
    void buildTrustClientTable();
    void buildUserTable();
    void appendTrustRow(const CertInfo& info);
    void appendUserRow(const QString& name);
    void changePassword(int row);
    // Runs the certificate dialog in the mode.
    void showCertificateDialog(bool serverCert);
    // Takes the certificate out of the store once no server of the station
    // names it any more.
    void releaseCertificate(const QString& name);
    // Puts the certificate into the store; true also when the store holds
    // it already with the same content.
    bool storeCertificate(const CertInfo& info);
    void compileRequest();
    // Both ways of authentication off: the one just cleared is checked
    // again, with a note; true then.
    bool refuseNoAuthentication(QCheckBox* cleared);

    // The server's data (the server may go while its page is open).
    QPointer<COPCUASecurityData> m_securityData;
    QMenu* m_trustMenu = nullptr;
    QMenu* m_userMenu = nullptr;
    CUsrDelegate* m_userDelegate = nullptr;
    QStandardItemModel* m_policyModel = nullptr;
    bool m_pageEnabled = true;

    QAction* m_trustAdd = nullptr;
    QAction* m_trustDelete = nullptr;
    QAction* m_trustExport = nullptr;
    QAction* m_userAdd = nullptr;
    QAction* m_userDelete = nullptr;
    QAction* m_userPassword = nullptr;

    QGroupBox* m_pSeverCertGroup = nullptr;
    QLabel* m_pServerCertLabel = nullptr;
    QLineEdit* m_pServerCertEdit = nullptr;
    QPushButton* m_pServerCertSettingBtn = nullptr;
    QGroupBox* m_pSecuritySettingGroup = nullptr;
    QLabel* m_pSecPolicyLabel_2 = nullptr;
    QTableView* m_pSecPolicyTableView = nullptr;
    QLabel* label = nullptr;
    QGroupBox* m_pTrustClientGroup = nullptr;
    QTableWidget* m_pTrustClientTable = nullptr;
    QGroupBox* m_pAuthGroup = nullptr;
    QGroupBox* m_pVisitorGroup = nullptr;
    QCheckBox* m_pVisitorCheckBox = nullptr;
    QLabel* label_2 = nullptr;
    QGroupBox* m_pUserAuthGroup = nullptr;
    QCheckBox* m_pUserAuthCheckBox = nullptr;
    QLabel* label_3 = nullptr;
    QGroupBox* m_pUserManagerGroup = nullptr;
    QTableWidget* m_pUserManagerTable = nullptr;
};
