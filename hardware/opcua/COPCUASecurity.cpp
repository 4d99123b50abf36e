/*
 * Lets the user edit the OPC UA security settings: server certificate, security policies, trusted
 * clients, authentication and users. The constructor builds the controls and fills them from
 * COPCUASecurityData; after that the handlers check a change, put the control back if it is
 * refused, or write it to the data and ask for a compile through compileRequest(). Certificates
 * also pass through the certificate store: a chosen one is added, and a dropped one is released
 * once its name has left the data and no use of it remains. Passwords are handed to the data and
 * do not appear in the tables.
 */
#include "opcua/COPCUASecurity.h"

#include "core/DiagnoseDelegates.h"
#include "core/NodeUi.h"
#include "opcua/CCertificateConfig.h"
#include "opcua/CCreateUserPasswordDlg.h"
#include "opcua/COPCUASecurityData.h"
#include "opcua/CertificateFolder.h"

#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CertContainer.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace {

// The same pattern guards the name field of CCreateUserPasswordDlg. Both have to stay alike, or a
// renamed user could carry a name that could not be entered when adding one.
const QString kIdentifier = QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*");
// Shown for every user whatever the password, so the cell does not even tell its length.
const QString kMasked = QStringLiteral("********");

// One check box of the policy table. The flag picks the policy in the security data and the mask
// picks one bit in it, so the signing row (1) and the signing and encrypting row (2) of a policy
// share a flag.
struct PolicyRow {
    const char* text;
    int flag;
    quint8 mask;
};
// The position in this table is also the row number in the view, and policyFlagOfRow() and
// policyMaskOfRow() translate back by it. Entries may be reordered only together with nothing else
// depending on the row; too few entries would leave zeroed rows with a null text.
const PolicyRow kPolicyTable[COPCUASecurity::kPolicyRows] = {
    {"无安全设置", COPCUASecurityData::PolicyNone, 1},
    {"Aes256_Sha256_RsaPss-签名", COPCUASecurityData::PolicyAes256Sha256RsaPss, 1},
    {"Aes256_Sha256_RsaPss-签名和加密", COPCUASecurityData::PolicyAes256Sha256RsaPss, 2},
    {"Aes128_Sha256_RsaOaep-签名", COPCUASecurityData::PolicyAes128Sha256RsaOaep, 1},
    {"Aes128_Sha256_RsaOaep-签名和加密", COPCUASecurityData::PolicyAes128Sha256RsaOaep, 2},
    {"Basic256Sha256-签名", COPCUASecurityData::PolicyBasic256Sha256, 1},
    {"Basic256Sha256-签名和加密", COPCUASecurityData::PolicyBasic256Sha256, 2},
};

void inform(const QString& text)
{
    vp::ui::information(nullptr, QStringLiteral("提示"), text);
}

void warn(const QString& text)
{
    vp::ui::warning(nullptr, QStringLiteral("警告"), text);
}

// The page's own password copies go through this as soon as their last use is over, before a
// message box can keep them waiting in memory.
void wipe(QString& text)
{
    text.fill(QLatin1Char('\0'));
    text.clear();
}

QTableWidgetItem* readOnlyItem(const QString& text, const QString& tip)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (!tip.isEmpty())
        item->setToolTip(tip);
    return item;
}

// The type is tested first because the cast is valid only for a key event.
bool isDeleteKey(QEvent* event)
{
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete;
}

}  // namespace

// --- the user name delegate ---------------------------------------------------------

CUsrDelegate::CUsrDelegate(COPCUASecurityData* securityData, COPCUASecurity* page, QObject* parent)
    : QStyledItemDelegate(parent), m_securityData(securityData), m_page(page)
{
}

void CUsrDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* CUsrDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Only the name column gets the restricted editor, with the same 32 character limit as the
    // dialog that adds users.
    if (index.column() != 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(kIdentifier), edit));
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setMaxLength(32);
    return edit;
}

void CUsrDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (index.column() != 0 || !edit) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    edit->setText(index.data(Qt::DisplayRole).toString());
}

void CUsrDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (index.column() != 0 || !edit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The old name has to be read before the model is written, since the display text is the only
    // place it is taken from and the page needs it to find or restore the user.
    const QString old = index.data(Qt::DisplayRole).toString();
    const QString text = edit->text();
    model->setData(index, text, Qt::UserRole);
    model->setData(index, text, Qt::DisplayRole);
    model->setData(index, text, Qt::EditRole);
    // The model already holds the new text when the page hears of it. The page judges the name
    // afterwards and puts the old one back if it refuses.
    emit dataChanged(index, old);
}

// --- the page -----------------------------------------------------------------------

COPCUASecurity::COPCUASecurity(COPCUASecurityData* securityData, QWidget* parent)
    : QWidget(parent), m_securityData(securityData)
{
    // buildForm() comes first because the other three fill tables it creates. The user table must
    // also exist before the first event filter is installed, since eventFilter() compares with
    // both table pointers.
    buildForm();
    buildPolicyTable();
    buildTrustClientTable();
    buildUserTable();
    if (m_securityData) {
        m_pServerCertEdit->setText(m_securityData->getServerCertName());
        m_pVisitorCheckBox->setChecked(m_securityData->visitorAuth());
        m_pUserAuthCheckBox->setChecked(m_securityData->userAuth());
    }
    // Only now: filling the controls raises no handler.
    connect(m_pServerCertSettingBtn, &QPushButton::clicked, this, &COPCUASecurity::doShowCertCfg);
    connect(m_pVisitorCheckBox, &QCheckBox::stateChanged, this, &COPCUASecurity::doVisitorTypeChanged);
    connect(m_pUserAuthCheckBox, &QCheckBox::stateChanged, this, &COPCUASecurity::doUserAuthTypeChanged);
    m_pServerCertEdit->setReadOnly(true);
}

COPCUASecurity::~COPCUASecurity() = default;

void COPCUASecurity::buildForm()
{
    // The groups are stacked by hand with gaps of 10 pixels: 10 + 70 + 10 = 90, 90 + 350 + 10 =
    // 450, 450 + 300 + 10 = 760, and the last ends at 1350. A changed height moves every group
    // below it and the fixed page height.
    setFixedSize(827, 1362);
    setAutoFillBackground(true);
    setWindowModality(Qt::NonModal);

    m_pSeverCertGroup = new QGroupBox(QStringLiteral("服务器证书"), this);
    m_pSeverCertGroup->setGeometry(10, 10, 800, 70);
    m_pServerCertLabel = new QLabel(QStringLiteral("服务器证书："), m_pSeverCertGroup);
    m_pServerCertLabel->setGeometry(15, 30, 100, 22);
    m_pServerCertEdit = new QLineEdit(m_pSeverCertGroup);
    m_pServerCertEdit->setGeometry(120, 30, 400, 22);
    m_pServerCertSettingBtn = new QPushButton(QStringLiteral("证书配置"), m_pSeverCertGroup);
    m_pServerCertSettingBtn->setGeometry(530, 29, 100, 24);

    m_pSecuritySettingGroup = new QGroupBox(QStringLiteral("安全策略"), this);
    m_pSecuritySettingGroup->setGeometry(10, 90, 800, 350);
    m_pSecPolicyLabel_2 = new QLabel(QStringLiteral("服务器上可用的安全策略："), m_pSecuritySettingGroup);
    m_pSecPolicyLabel_2->setGeometry(15, 25, 300, 20);
    m_pSecPolicyTableView = new QTableView(m_pSecuritySettingGroup);
    m_pSecPolicyTableView->setGeometry(15, 50, 770, 250);
    label = new QLabel(QStringLiteral("注：激活\"无安全设置\"安全策略时，各OPCUA客户端仍可通过该设置进行连接，而无需遵循任何安全设置。"),
                       m_pSecuritySettingGroup);
    label->setGeometry(15, 305, 770, 36);
    label->setWordWrap(true);

    m_pTrustClientGroup = new QGroupBox(QStringLiteral("可信客户端"), this);
    m_pTrustClientGroup->setGeometry(10, 450, 800, 300);
    m_pTrustClientTable = new QTableWidget(0, 4, m_pTrustClientGroup);
    m_pTrustClientTable->setGeometry(15, 25, 770, 260);

    m_pAuthGroup = new QGroupBox(QStringLiteral("用户身份认证"), this);
    m_pAuthGroup->setGeometry(10, 760, 800, 590);
    m_pVisitorGroup = new QGroupBox(QStringLiteral("访客认证"), m_pAuthGroup);
    m_pVisitorGroup->setGeometry(15, 25, 770, 80);
    m_pVisitorCheckBox = new QCheckBox(QStringLiteral("启用访客认证"), m_pVisitorGroup);
    m_pVisitorCheckBox->setGeometry(15, 25, 300, 20);
    label_2 = new QLabel(QStringLiteral("注：使用访客认证时，可直接访问服务器，无需进行用户名/密码认证。"), m_pVisitorGroup);
    label_2->setGeometry(15, 50, 740, 20);
    m_pUserAuthGroup = new QGroupBox(QStringLiteral("用户名和密码认证"), m_pAuthGroup);
    m_pUserAuthGroup->setGeometry(15, 115, 770, 80);
    m_pUserAuthCheckBox = new QCheckBox(QStringLiteral("启用用户名和密码认证"), m_pUserAuthGroup);
    m_pUserAuthCheckBox->setGeometry(15, 25, 300, 20);
    label_3 = new QLabel(QStringLiteral("注：启用该选项时，用户可通过提供一个有效的用户名和密码进行认证。"), m_pUserAuthGroup);
    label_3->setGeometry(15, 50, 740, 20);
    m_pUserManagerGroup = new QGroupBox(QStringLiteral("用户管理"), m_pAuthGroup);
    m_pUserManagerGroup->setGeometry(15, 205, 770, 370);
    m_pUserManagerTable = new QTableWidget(0, 2, m_pUserManagerGroup);
    m_pUserManagerTable->setGeometry(15, 25, 740, 330);
    QFont arial = m_pUserManagerTable->font();
    arial.setFamily(QStringLiteral("Arial"));
    m_pUserManagerTable->setFont(arial);
}

// Row 2, for example, gives the Aes256_Sha256_RsaPss flag, and policyMaskOfRow(2) gives 2. A row
// outside the table gives -1 here and an empty mask there.
int COPCUASecurity::policyFlagOfRow(int row)
{
    return row >= 0 && row < kPolicyRows ? kPolicyTable[row].flag : -1;
}

quint8 COPCUASecurity::policyMaskOfRow(int row)
{
    return row >= 0 && row < kPolicyRows ? kPolicyTable[row].mask : 0;
}

void COPCUASecurity::buildPolicyTable()
{
    m_policyModel = new QStandardItemModel(0, 2, this);
    m_policyModel->setHorizontalHeaderLabels({QStringLiteral("激活安全策略"), QStringLiteral("名称")});
    for (const PolicyRow& row : kPolicyTable) {
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setEditable(false);
        // A row is checked when its own bit is set: a stored value of 3 checks both rows of a
        // policy, 2 only the signing and encrypting one. Without security data all rows start
        // unchecked.
        const bool on = m_securityData && (m_securityData->flag(row.flag) & row.mask) != 0;
        check->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        auto* text = new QStandardItem(QString::fromUtf8(row.text));
        text->setCheckable(false);
        m_policyModel->appendRow({check, text});
    }
    QTableView* view = m_pSecPolicyTableView;
    view->setModel(m_policyModel);
    view->setItemDelegateForColumn(1, new CReadOnlyDelegate(view, 1));
    view->setEditTriggers(QAbstractItemView::DoubleClicked);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->resizeColumnToContents(0);
    view->setMouseTracking(true);
    view->setStyleSheet(HWResourceStyleSheet(QStringLiteral(":/frame/frame/ViewBase.css")) +
                        QStringLiteral("QTableView::item{padding: 2px; margin: 0px; border: 0px solid #c1c1c1; "
                                       "border - left - width: 0px; border - top - width: 0px}"));
    // Connected after the rows are in place, so that building the table neither writes to the data
    // nor asks for a compile.
    connect(m_policyModel, &QStandardItemModel::itemChanged, this, &COPCUASecurity::doSecPolicyItemChanged);
}

void COPCUASecurity::buildTrustClientTable()
{
    QTableWidget* table = m_pTrustClientTable;
    table->setHorizontalHeaderLabels({QStringLiteral("使用者的公共名称"), QStringLiteral("发布者"),
                                      QStringLiteral("有效期"), QStringLiteral("路径")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_trustMenu = new QMenu(this);
    m_trustAdd = m_trustMenu->addAction(QStringLiteral("新增"), this, &COPCUASecurity::doAddTrustClientCert);
    m_trustDelete = m_trustMenu->addAction(QStringLiteral("删除"), this, &COPCUASecurity::doDeleteTrustClientCert);
    m_trustMenu->addSeparator();
    m_trustExport = m_trustMenu->addAction(QStringLiteral("导出"), this, &COPCUASecurity::doExportTrustClientCert);
    connect(table, &QWidget::customContextMenuRequested, this, &COPCUASecurity::doTrustClientMenu);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    // The path is kept in the row but not shown.
    table->setColumnHidden(TrustPath, true);
    const int width = table->width();
    table->setColumnWidth(TrustName, int(width * 0.3));
    table->setColumnWidth(TrustIssuer, int(width * 0.3));
    table->setColumnWidth(TrustValid, int(width * 0.2));
    CertContainer* store = vp::opcua::certificateStore();
    // Rows are made from the store's description of a certificate, not from the certificate
    // folder, so without a store the table starts empty.
    if (m_securityData && store) {
        for (const QString& name : m_securityData->getTrustedClientCerts()) {
            CertInfo info;
            // A name the store does not know stays in the data without a row.
            if (store->LookUpCerInfo(name, info))
                appendTrustRow(info);
        }
    }
    // Brings the Delete key of this table to eventFilter().
    table->installEventFilter(this);
}

void COPCUASecurity::buildUserTable()
{
    QTableWidget* table = m_pUserManagerTable;
    table->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("密码")});
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_userMenu = new QMenu(this);
    m_userAdd = m_userMenu->addAction(QStringLiteral("添加用户"), this, &COPCUASecurity::doAddUser);
    m_userDelete = m_userMenu->addAction(QStringLiteral("删除用户"), this, &COPCUASecurity::doDeleteUser);
    m_userPassword = m_userMenu->addAction(QStringLiteral("修改密码"), this, &COPCUASecurity::onModifyPassword);
    connect(table, &QWidget::customContextMenuRequested, this, &COPCUASecurity::doUserManagerMenu);
    m_userDelegate = new CUsrDelegate(m_securityData, this, this);
    table->setItemDelegateForColumn(0, m_userDelegate);
    // The signal's name is overloaded, so the signature has to be picked explicitly: this one
    // carries the old name along with the index.
    connect(m_userDelegate, QOverload<const QModelIndex&, const QString&>::of(&CUsrDelegate::dataChanged), this,
            &COPCUASecurity::doDataChanged);
    table->setToolTip(QStringLiteral("请'启用用户名和密码认证'，并通过右键菜单添加用户、修改密码或删除用户！"));
    table->setEditTriggers(QAbstractItemView::DoubleClicked);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setHighlightSections(false);
    table->setColumnWidth(0, 100);
    const int width = table->width();
    table->setColumnWidth(0, int(width * 0.48));
    table->setColumnWidth(1, int(width * 0.48));
    table->setMouseTracking(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_securityData) {
        QStringList names = m_securityData->getUserNames();
        // Users without a name in the display list (read from older
        // projects) get their rows too: a user nobody sees could never be
        // deleted, yet would log on to the controller.
        QSet<QString> shown;
        for (const QString& name : names)
            shown.insert(name.toUpper());
        // The keys of the user map are upper-cased names, which is why the display names were
        // upper-cased for the comparison. With the display list "Op" and the keys OP and GUEST,
        // only GUEST is added, under its stored name or, if that is empty, under the key.
        const QMap<QString, OpcuaUserEntry> users = m_securityData->getUsers();
        for (auto it = users.cbegin(); it != users.cend(); ++it)
            if (!shown.contains(it.key()))
                names << (it->name.isEmpty() ? it.key() : it->name);
        for (const QString& name : names)
            appendUserRow(name);
    }
    // A double click on the password column opens the password dialog; on the name column it
    // starts the rename editor instead.
    connect(table, &QTableWidget::cellDoubleClicked, this, &COPCUASecurity::doModifyPassword);
    // Users can be managed only while password authentication is on; disabling the table also
    // shuts off its menu and keys.
    table->setEnabled(m_securityData && m_securityData->userAuth());
    table->installEventFilter(this);
}

void COPCUASecurity::appendTrustRow(const CertInfo& info)
{
    QTableWidget* table = m_pTrustClientTable;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, TrustName, readOnlyItem(info.subjectName, info.subjectName));
    table->setItem(row, TrustIssuer, readOnlyItem(info.issuerName, info.issuerName));
    table->setItem(row, TrustValid, readOnlyItem(info.validTo.left(10), QString()));
    table->setItem(row, TrustPath, readOnlyItem(info.filePath, QString()));
}

// Adds only the row; the user has to be in the data already. The name item stays editable for
// renaming in place, while the mask is read-only and carries the password rule as its tip.
void COPCUASecurity::appendUserRow(const QString& name)
{
    QTableWidget* table = m_pUserManagerTable;
    const int row = table->rowCount();
    table->insertRow(row);
    auto* nameItem = new QTableWidgetItem(name);
    nameItem->setToolTip(name);
    table->setItem(row, 0, nameItem);
    table->setItem(row, 1, readOnlyItem(kMasked, QString::fromUtf8(CCreateUserPasswordDlg::kRuleText)));
}

void COPCUASecurity::setPageEnabled(bool enabled)
{
    m_pageEnabled = enabled;
    setEnabled(enabled);
    // The table has a condition of its own, so enabling the page must not simply enable it: with
    // password authentication off it stays disabled on an enabled page.
    m_pUserManagerTable->setEnabled(enabled && m_securityData && m_securityData->userAuth());
}

// Called after the change has been stored, so that a receiver that compiles at once reads the new
// settings.
void COPCUASecurity::compileRequest()
{
    emit SendProjectCompile(true);
}

// --- certificates ----------------------------------------------------------------------

void COPCUASecurity::showCertificateDialog(bool serverCert)
{
    CCertificateConfig dialog(m_securityData, this);
    // Both signals are connected whatever the mode, because the dialog emits at most the one that
    // fits its mode. The mode itself must be set before the dialog runs.
    connect(&dialog, &CCertificateConfig::sendCertName, this, &COPCUASecurity::doUpdateServerCertName);
    connect(&dialog, &CCertificateConfig::sendAddTrueClientCert, this, &COPCUASecurity::doAddTrustClientCertName);
    dialog.setServerCertMode(serverCert);
    vp::ui::host().exec(&dialog);
}

void COPCUASecurity::doShowCertCfg()
{
    showCertificateDialog(true);
}

// True means the store now holds exactly this certificate, whether it was added or was there
// before. If the name "A" is taken by the same content the answer is true; if it is taken by other
// content, or the file cannot be read, it is false.
bool COPCUASecurity::storeCertificate(const CertInfo& info)
{
    CertContainer* store = vp::opcua::certificateStore();
    if (!store)
        return false;
    if (store->AddCert(info))
        return true;
    // Another server (or this one in its other role) names it already: the
    // store's copy serves both as long as it is the file's content.
    FileContent content;
    const FileContent* stored = store->GetContent(info.subjectName);
    return stored && content.initWithCertInfo(info) && *stored == content;
}

// Callers take the name out of m_securityData first and then come here, where the remaining uses
// are counted. An empty name, as when no server certificate was set before, is ignored.
void COPCUASecurity::releaseCertificate(const QString& name)
{
    CertContainer* store = vp::opcua::certificateStore();
    if (store && !name.isEmpty() && !vp::opcua::usedCertificateNames().contains(name))
        store->DelCert(name);
}

void COPCUASecurity::doUpdateServerCertName(CertInfo info)
{
    if (!m_securityData)
        return;
    // The file is read before anything is touched, so an unreadable one leaves field, data and
    // store as they were.
    FileContent content;
    if (!content.initWithCertInfo(info))
        return;
    CertContainer* store = vp::opcua::certificateStore();
    const QString current = m_securityData->getServerCertName();
    // The same name chosen again matters only if the content differs or is absent from the store.
    // Then the old copy is deleted before the new one is added, as the name would otherwise still
    // be taken. With equal content nothing changes and no compile is asked for.
    if (info.subjectName == current) {
        const FileContent* stored = store ? store->GetContent(current) : nullptr;
        if (store && (!stored || *stored != content)) {
            store->DelCert(current);
            store->AddCert(info);
            compileRequest();
        }
        return;
    }
    m_pServerCertEdit->setText(info.subjectName);
    // The new name is set before the old one is released; in the other order this server's own
    // entry would still name the old certificate when its uses are checked.
    m_securityData->setServerCertName(info.subjectName);
    releaseCertificate(current);
    storeCertificate(info);
    compileRequest();
}

void COPCUASecurity::doAddTrustClientCert()
{
    // The limit is tested before the dialog opens, so the user does not choose a certificate that
    // could not be taken.
    if (m_pTrustClientTable->rowCount() >= kMaxTrustedClients) {
        warn(QStringLiteral("可信客户端数量不能超过%1！").arg(kMaxTrustedClients));
        return;
    }
    showCertificateDialog(false);
}

void COPCUASecurity::doAddTrustClientCertName(CertInfo info)
{
    if (!m_securityData)
        return;
    // Duplicate and store are dealt with before the table and the data are touched, so a refusal
    // leaves both unchanged and in step. The name is compared with its case here, unlike user
    // names.
    if (m_securityData->getTrustedClientCerts().contains(info.subjectName)) {
        inform(QStringLiteral("此证书已在可信客户端中！"));
        return;
    }
    if (!storeCertificate(info)) {
        inform(QStringLiteral("证书读取失败，无法添加到可信客户端！"));
        return;
    }
    appendTrustRow(info);
    const int row = m_pTrustClientTable->rowCount() - 1;
    m_pTrustClientTable->setCurrentItem(m_pTrustClientTable->item(row, TrustValid));
    m_securityData->addTrustedClientCert(info.subjectName);
    compileRequest();
}

void COPCUASecurity::doTrustClientMenu(const QPoint& pos)
{
    // A selected row is enough, even when the click lands on the empty area, because deleting and
    // exporting work from the selection and not from the mouse position.
    const bool some = m_pTrustClientTable->indexAt(pos).isValid() ||
                      !m_pTrustClientTable->selectionModel()->selectedIndexes().isEmpty();
    m_trustAdd->setEnabled(true);
    m_trustDelete->setEnabled(some);
    m_trustExport->setEnabled(some);
    m_trustMenu->popup(vp::ui::cursorPos());
}

void COPCUASecurity::doExportTrustClientCert()
{
    const QModelIndexList selected = m_pTrustClientTable->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        inform(QStringLiteral("请选择一个证书导出"));
        return;
    }
    const QTableWidgetItem* nameItem = m_pTrustClientTable->item(selected.first().row(), TrustName);
    const QString name = nameItem ? nameItem->text() : QString();
    CertContainer* store = vp::opcua::certificateStore();
    // What is exported is the store's copy, not the file the row's hidden path points to.
    const FileContent* content = store ? store->GetContent(name) : nullptr;
    const bool hasKey = content && !content->key.isEmpty();
    // The proposed name is the subject name, an underscore, 14 digits of the current time and
    // ".der", so repeated exports do not propose the same file.
    const QString fileName =
        name + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
        QStringLiteral(".der");
    const QString proposed =
        CoreFunc::FormatFileName(CAppGlobalFunc::GetProjectFileDir() + QDir::separator() + fileName);
    // The bundle format is offered only when the stored certificate has a key to put in it.
    const QString filter = hasKey ? QStringLiteral("Der Files (*.der)|*.der|p12 Files (*.p12)|*.p12||")
                                  : QStringLiteral("Der Files (*.der)|*.der||");
    // The project type is changed only while the file dialog is open. It is put back before the
    // answer is looked at, so that cancelling cannot leave the changed value behind.
    const quint8 projectType = CAppGlobalFunc::GetProjectType();
    CAppGlobalFunc::SetProjectType(1);
    const QStringList chosen = CAppGlobalFunc::gFileDialog(CAppGlobalFunc::GetMainWin(), QStringLiteral("导出证书"),
                                                           proposed, fileName, filter, 1);
    CAppGlobalFunc::SetProjectType(projectType);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString target = chosen.first();
    bool ok = false;
    // The ending of the chosen name decides the format, in upper or lower case; any other ending
    // is written as DER.
    if (target.right(4).compare(QLatin1String(".p12"), Qt::CaseInsensitive) == 0) {
        // Needed although the filter hides the format, because the user can type a name ending in
        // ".p12".
        if (!hasKey) {
            inform(QStringLiteral("此证书私钥不存在，无法导出p12格式"));
            return;
        }
        // This mode demands a password that is not empty and is entered twice the same.
        CCreateUserPasswordDlg dialog(nullptr, CCreateUserPasswordDlg::kExportPasswordMode);
        if (dialog.exec() != 1)
            return;
        QString password = dialog.password();
        // The store's content may go while the dialog runs; look again.
        content = store ? store->GetContent(name) : nullptr;
        ok = content && CTlsHelper::ExportP12(reinterpret_cast<const uchar*>(content->cert.constData()),
                                              content->cert.size(),
                                              reinterpret_cast<const uchar*>(content->key.constData()),
                                              content->key.size(), target, password);
        wipe(password);
    } else {
        // Without stored content there is nothing to write: a failure.
        ok = content && vp::opcua::replaceFile(target, content->cert);
    }
    vp::opcua::writeResultLine(
        QStringLiteral("%1 -> %2").arg(target, ok ? QStringLiteral("导出证书成功！") : QStringLiteral("导出证书失败！")));
}

void COPCUASecurity::doDeleteTrustClientCert()
{
    QList<int> rows;
    // A selected row yields an index for each of its selected cells, so the row numbers are
    // reduced to distinct ones.
    for (const QModelIndex& index : m_pTrustClientTable->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    if (rows.isEmpty())
        return;
    if (vp::ui::question(nullptr, QStringLiteral("请确认"), QStringLiteral("确定要删除证书吗?")) != vp::ui::Yes)
        return;
    // Rows are removed from the bottom up, because a removal shifts the rows below it: with 1 and
    // 3, taking 1 first would turn 3 into 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        const QTableWidgetItem* item = m_pTrustClientTable->item(row, TrustName);
        // The name is copied before removeRow() deletes the item. It then leaves the data before
        // the store is asked to release the certificate.
        const QString name = item ? item->text() : QString();
        m_pTrustClientTable->removeRow(row);
        if (m_securityData)
            m_securityData->removeTrustedClientCert(name);
        releaseCertificate(name);
    }
    compileRequest();
}

// --- policies and authentication ---------------------------------------------------------

bool COPCUASecurity::CheckPolicyItemIsNull()
{
    for (int row = 0; row < m_policyModel->rowCount(); ++row)
        if (const QStandardItem* item = m_policyModel->item(row, 0); item && item->checkState() == Qt::Checked)
            return false;
    return true;
}

void COPCUASecurity::doSecPolicyItemChanged(QStandardItem* item)
{
    // Only the check boxes carry a setting.
    if (!item || item->column() != 0 || !m_securityData)
        return;
    // The model has already changed when this runs, so if no box is checked, this item was the
    // last one and checking it again restores the former state. The data was not written yet and
    // needs no repair. The connection is cut meanwhile, or restoring the box would come back here
    // and ask for a compile.
    if (CheckPolicyItemIsNull()) {
        inform(QStringLiteral("安全策略不能全部为空"));
        disconnect(m_policyModel, &QStandardItemModel::itemChanged, this, &COPCUASecurity::doSecPolicyItemChanged);
        item->setCheckState(Qt::Checked);
        connect(m_policyModel, &QStandardItemModel::itemChanged, this, &COPCUASecurity::doSecPolicyItemChanged);
        return;
    }
    const int row = item->row();
    // Only the bit of this row is passed on: clearing row 3 names Aes128_Sha256_RsaOaep with mask
    // 1, not the mask 2 that belongs to row 4.
    m_securityData->setPolicyBit(policyFlagOfRow(row), policyMaskOfRow(row), item->checkState() == Qt::Checked);
    compileRequest();
}

// Keeps at least one way of authentication checked. True means that the box just cleared was the
// last one and has been checked again, so the caller must leave the data alone.
bool COPCUASecurity::refuseNoAuthentication(QCheckBox* cleared)
{
    if (m_pVisitorCheckBox->isChecked() || m_pUserAuthCheckBox->isChecked())
        return false;
    {
        // Signals are blocked so that checking the box again does not run its handler. The block
        // ends before the message is shown.
        const QSignalBlocker quiet(cleared);
        cleared->setChecked(true);
    }
    inform(QStringLiteral("需选择一种用户身份认证方式"));
    return true;
}

void COPCUASecurity::doVisitorTypeChanged(int state)
{
    if (!m_securityData || refuseNoAuthentication(m_pVisitorCheckBox))
        return;
    // The setter tells whether the value really changed; an unchanged one costs no compile.
    if (m_securityData->setVisitorAuth(state == Qt::Checked))
        compileRequest();
}

void COPCUASecurity::doUserAuthTypeChanged(int state)
{
    if (!m_securityData || refuseNoAuthentication(m_pUserAuthCheckBox))
        return;
    const bool changed = m_securityData->setUserAuth(state == Qt::Checked);
    // The table follows the value the data holds, not the state of the box.
    m_pUserManagerTable->setEnabled(m_securityData->userAuth());
    if (changed)
        compileRequest();
}

// --- users -----------------------------------------------------------------------------------

void COPCUASecurity::doUserManagerMenu(const QPoint& pos)
{
    QTableWidget* table = m_pUserManagerTable;
    m_userAdd->setEnabled(true);
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    // On a cell, a password change needs exactly one selected row. On the empty area any selection
    // enables both entries, since they act on the rows already chosen or current.
    if (table->indexAt(pos).isValid()) {
        QSet<int> rows;
        for (const QModelIndex& index : selected)
            rows.insert(index.row());
        m_userDelete->setEnabled(true);
        m_userPassword->setEnabled(rows.size() == 1);
    } else {
        m_userDelete->setEnabled(!selected.isEmpty());
        m_userPassword->setEnabled(!selected.isEmpty());
    }
    m_userMenu->popup(vp::ui::cursorPos());
}

void COPCUASecurity::doAddUser()
{
    if (!m_securityData)
        return;
    if (m_pUserManagerTable->rowCount() >= kMaxUsers) {
        warn(QStringLiteral("用户数量不能超过%1！").arg(kMaxUsers));
        return;
    }
    CCreateUserPasswordDlg dialog(nullptr, CCreateUserPasswordDlg::kAddUserMode);
    // The keys are upper-cased, which is the form the dialog compares a new name with.
    dialog.setUserList(m_securityData->getUsers().keys());
    if (dialog.exec() != 1)
        return;
    const QString name = dialog.userName();
    QString password = dialog.password();
    // The password is wiped right after the data has received it, before the outcome is known or
    // shown.
    m_securityData->addUser(name, password);
    wipe(password);
    // The user exists only when the data took it (a salt could be drawn).
    if (!m_securityData->hasUser(name)) {
        warn(QStringLiteral("用户添加失败！"));
        return;
    }
    appendUserRow(name);
    compileRequest();
}

void COPCUASecurity::doDeleteUser()
{
    const QList<QTableWidgetItem*> selected = m_pUserManagerTable->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    const QTableWidgetItem* nameItem = m_pUserManagerTable->item(row, 0);
    // The name is copied out of the item, since removeRow() deletes the item and the data is told
    // only afterwards.
    const QString name = nameItem ? nameItem->text() : QString();
    if (vp::ui::question(nullptr, QStringLiteral("请确认"), QStringLiteral("请确认是否删除%1用户信息?").arg(name)) !=
        vp::ui::Yes)
        return;
    m_pUserManagerTable->removeRow(row);
    if (m_securityData)
        m_securityData->removeUser(name);
    compileRequest();
}

void COPCUASecurity::doModifyPassword(int row, int column)
{
    if (column == 1)
        changePassword(row);
}

void COPCUASecurity::onModifyPassword()
{
    // Without a current cell the row is -1; no item is found for it and changePassword() returns
    // without opening a dialog.
    changePassword(m_pUserManagerTable->currentRow());
}

void COPCUASecurity::changePassword(int row)
{
    const QTableWidgetItem* nameItem = m_pUserManagerTable->item(row, 0);
    if (!nameItem || !m_securityData)
        return;
    const QString name = nameItem->text();
    CCreateUserPasswordDlg dialog(nullptr, CCreateUserPasswordDlg::kChangePasswordMode);
    dialog.setUserName(name);
    if (dialog.exec() != 1)
        return;
    QString password = dialog.password();
    // An unchanged password is reported and ends here, so it causes neither a write nor a compile.
    if (m_securityData->passwordMatches(name, password)) {
        wipe(password);
        inform(QStringLiteral("新密码和原密码相同，密码未修改。"));
        return;
    }
    m_securityData->setUserPassword(name, password);
    // Whether the data took the password is found out by testing it again; only a match leads to
    // the compile and the success message.
    const bool taken = m_securityData->passwordMatches(name, password);
    wipe(password);
    if (!taken) {
        warn(QStringLiteral("密码修改失败！"));
        return;
    }
    compileRequest();
    inform(QStringLiteral("密码修改成功。"));
}

void COPCUASecurity::doDataChanged(const QModelIndex& index, const QString& oldName)
{
    QTableWidgetItem* item = m_pUserManagerTable->item(index.row(), index.column());
    if (!item || !m_securityData)
        return;
    const QString text = item->text();
    // Leaving the editor without a change also arrives here and must not ask for a compile.
    if (text == oldName)
        return;
    const QString name = text.trimmed();
    item->setToolTip(name);
    // Setting the item's text directly does not pass through the delegate, so restoring the old
    // name does not call this handler again.
    const auto restore = [&] {
        item->setText(oldName);
        item->setToolTip(oldName);
    };
    // An emptied cell would show no name while the user stays.
    if (name.isEmpty()) {
        warn(QStringLiteral("用户名不能为空！"));
        restore();
        return;
    }
    // Names are unique regardless of case, but a user may change the case of its own name: "op" to
    // "Op" keeps the key OP and is allowed, while "op" to "Admin" is refused when ADMIN exists.
    if (m_securityData->getUsers().contains(name.toUpper()) && name.toUpper() != oldName.toUpper()) {
        warn(QStringLiteral("用户名重复！"));
        restore();
        return;
    }
    m_securityData->renameUser(oldName, name);
    compileRequest();
}

// For the two tables only Delete is taken and all else goes on to the table. While a name is being
// edited the key goes to the line edit instead, so it deletes a character and not the user.
bool COPCUASecurity::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pUserManagerTable || watched == m_pTrustClientTable) {
        if (isDeleteKey(event)) {
            if (watched == m_pUserManagerTable)
                doDeleteUser();
            else
                doDeleteTrustClientCert();
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
