/*
 * Collects the parameters of a new self-signed certificate, has the certificate and its key
 * written to disk, and passes the description on through sendCertInfo. The constructor only lays
 * out the widgets; initDialog fills in the defaults and connects the signals, so it has to run
 * before the dialog reacts to anything. While the user types, only the name is judged, by
 * switching the OK button; dates and alternative names wait until OK is pressed. doConfirm then
 * validates, gathers a CertInfo, runs the writer and accepts only when both files are found
 * afterwards. The listed certificates and the security data may both be null.
 */
#include "opcua/CAddCertificateDlg.h"

#include "opcua/COPCUASecurityData.h"
#include "opcua/CertificateFolder.h"

#include <common/UiHost.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One writer shared by all dialogs, created on first use. It starts out empty, and doConfirm then
// falls back to CTlsHelper.
CAddCertificateDlg::CertificateWriter& writer()
{
    static CAddCertificateDlg::CertificateWriter w;
    return w;
}

// Used for the two date fields and also for the validFrom and validTo texts in CertInfo, so a
// change here alters the data handed on as well as the display.
const QString kDateTimeFormat = QStringLiteral("yyyy/MM/dd hh:mm:ss");
const QString kIdentifier = QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*");

// The pattern over the whole text (case-sensitive).
bool matchesWhole(const QString& pattern, const QString& text)
{
    // The group keeps alternatives inside the anchors: without it "a|b" would mean "starts with a"
    // or "ends with b". \z, unlike $, does not let a trailing line break through.
    const QRegularExpression re(QStringLiteral("\\A(?:%1)\\z").arg(pattern));
    return re.match(text).hasMatch();
}

void inform(const QString& text)
{
    vp::ui::information(nullptr, QStringLiteral("提示"), text);
}

}  // namespace

CAddCertificateDlg::CAddCertificateDlg(QMap<QString, QString>* listedCerts, COPCUASecurityData* securityData,
                                       QWidget* parent, bool serverCert)
    : QDialog(parent), m_listedCerts(listedCerts), m_securityData(securityData), m_serverCert(serverCert)
{
    setWindowTitle(QStringLiteral("新增证书"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(546, 575);
    setFont(QFont(QStringLiteral("Arial")));

    auto* caGroup = new QGroupBox(QStringLiteral("CA"), this);
    auto* caLayout = new QGridLayout(caGroup);
    caLayout->addWidget(new QLabel(QStringLiteral("选择新证书的签名方式："), caGroup), 0, 0, 1, 2);
    m_selfSigned = new QRadioButton(QStringLiteral("自签署"), caGroup);
    m_caSigned = new QRadioButton(QStringLiteral("由证书颁发机构签名"), caGroup);
    caLayout->addWidget(m_selfSigned, 1, 0);
    caLayout->addWidget(m_caSigned, 1, 1);
    m_caNameLabel = new QLabel(QStringLiteral("CA名称："), caGroup);
    m_caNameBox = new QComboBox(caGroup);
    caLayout->addWidget(m_caNameLabel, 2, 0);
    caLayout->addWidget(m_caNameBox, 2, 1);

    auto* paramGroup = new QGroupBox(QStringLiteral("证书参数"), this);
    auto* grid = new QGridLayout(paramGroup);
    grid->addWidget(new QLabel(QStringLiteral("输入新证书的参数："), paramGroup), 0, 0, 1, 2);
    m_nameEdit = new QLineEdit(paramGroup);
    grid->addWidget(new QLabel(QStringLiteral("使用者的公共名称："), paramGroup), 1, 0);
    grid->addWidget(m_nameEdit, 1, 1);
    m_signatureBox = new QComboBox(paramGroup);
    // The position in this list is what doConfirm stores as signAlgorithm (sha1RSA 0, sha256RSA
    // 1), so reordering the entries changes the meaning of the number.
    m_signatureBox->addItems({QStringLiteral("sha1RSA"), QStringLiteral("sha256RSA")});
    grid->addWidget(new QLabel(QStringLiteral("签名："), paramGroup), 2, 0);
    grid->addWidget(m_signatureBox, 2, 1);
    m_startEdit = new QDateTimeEdit(paramGroup);
    m_startEdit->setDisplayFormat(kDateTimeFormat);
    grid->addWidget(new QLabel(QStringLiteral("有效起始日期："), paramGroup), 3, 0);
    grid->addWidget(m_startEdit, 3, 1);
    m_endEdit = new QDateTimeEdit(paramGroup);
    m_endEdit->setDisplayFormat(kDateTimeFormat);
    grid->addWidget(new QLabel(QStringLiteral("有效截止日期："), paramGroup), 4, 0);
    grid->addWidget(m_endEdit, 4, 1);
    m_usageBox = new QComboBox(paramGroup);
    m_usageBox->addItem(QStringLiteral("OPCUA服务器"));
    grid->addWidget(new QLabel(QStringLiteral("用途："), paramGroup), 5, 0);
    grid->addWidget(m_usageBox, 5, 1);
    m_sanTable = new QTableWidget(0, 2, paramGroup);
    m_sanTable->setHorizontalHeaderLabels({QStringLiteral("类型"), QStringLiteral("值")});
    m_sanTable->horizontalHeader()->setDefaultSectionSize(90);
    m_sanTable->horizontalHeader()->setStretchLastSection(true);
    // With this policy the table emits customContextMenuRequested, which initDialog connects to
    // onContextMenu.
    m_sanTable->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(new QLabel(QStringLiteral("使用者备用名称(SAN)："), paramGroup), 6, 0, Qt::AlignTop);
    grid->addWidget(m_sanTable, 6, 1);
    grid->setRowStretch(6, 1);

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caGroup);
    layout->addWidget(paramGroup, 1);
    layout->addLayout(buttons);

    m_signatureBox->setCurrentText(QStringLiteral("sha256RSA"));
}

CAddCertificateDlg::~CAddCertificateDlg() = default;

// Replaces the writer for every dialog in the process; an empty one brings CTlsHelper back. A
// writer returns 0 for success and must leave the certificate at info.filePath with its key at
// CTlsHelper::keyPathOf of that path, because doConfirm looks for both.
void CAddCertificateDlg::setCertificateWriter(CertificateWriter w)
{
    writer() = std::move(w);
}

// Counts up from 1 until a name is free: for controller "PLC" with "PLC_OPCUA_1_1" taken, the
// result is "PLC_OPCUA_1_2".
QString CAddCertificateDlg::defaultName(const QString& controller, const QStringList& taken)
{
    for (int n = 1;; ++n) {
        const QString name = controller + QStringLiteral("_OPCUA_1_%1").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

// Joins the keys of the caller's map with the certificate names already in use. The list is built
// anew on each call, so a check made while typing sees the current state.
QStringList CAddCertificateDlg::takenNames() const
{
    QStringList names = m_listedCerts ? m_listedCerts->keys() : QStringList();
    names += vp::opcua::usedCertificateNames();
    return names;
}

// Meant to run once per dialog: a second call would append the default alternative names again and
// connect each slot twice. The connections follow the defaults, so filling in the fields triggers
// none of the slots.
void CAddCertificateDlg::initDialog()
{
    m_nameEdit->setText(defaultName(CAppGlobalFunc::GetMainControlName(), takenNames()));
    m_nameEdit->setMaxLength(32);
    // Keeps an input method from composing characters that kIdentifier would reject.
    m_nameEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    // Self-signing is the only choice left enabled, which matches doConfirm using the subject as
    // the issuer.
    m_selfSigned->setChecked(true);
    m_caSigned->setEnabled(false);
    m_caNameLabel->setEnabled(false);
    m_caNameBox->setEnabled(false);
    m_signatureBox->setCurrentText(QStringLiteral("sha256RSA"));
    m_usageBox->setCurrentIndex(0);
    const QDateTime now = QDateTime::currentDateTime();
    m_startEdit->setDateTime(now);
    m_endEdit->setDateTime(now.addYears(10));
    // Only a server certificate starts with a URI row. Without security data its value is just
    // "urn:".
    if (m_serverCert)
        addSanRow(SanUri, QStringLiteral("urn:%1").arg(m_securityData ? m_securityData->getAppName() : QString()));
    addSanRow(SanIp, QStringLiteral("192.168.1.1"));

    connect(m_okButton, &QPushButton::clicked, this, &CAddCertificateDlg::doConfirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &CAddCertificateDlg::doCancel);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CAddCertificateDlg::doCheckUserName);
    connect(m_startEdit, &QDateTimeEdit::dateTimeChanged, this, &CAddCertificateDlg::doCheckStartDateTime);
    connect(m_endEdit, &QDateTimeEdit::dateTimeChanged, this, &CAddCertificateDlg::doCheckEndDateTime);
    connect(m_sanTable, &QTableWidget::cellChanged, this, &CAddCertificateDlg::doCellDataChanged);
    connect(m_sanTable, &QWidget::customContextMenuRequested, this, &CAddCertificateDlg::onContextMenu);

    m_sanMenu = new QMenu(this);
    m_addSan = m_sanMenu->addAction(QStringLiteral("新增"), this, &CAddCertificateDlg::doAddSan);
    m_delSan = m_sanMenu->addAction(QStringLiteral("删除"), this, &CAddCertificateDlg::doDelSan);
}

// The type is used directly as the combo box index, so the entries must stay in the order of the
// San constants: URI, e-mail, DNS, IP. sanType reads the same index back.
void CAddCertificateDlg::addSanRow(int type, const QString& value)
{
    // Setting the item would emit cellChanged and run doCellDataChanged; the tooltip is set here
    // instead.
    const QSignalBlocker quiet(m_sanTable);
    const int row = m_sanTable->rowCount();
    m_sanTable->insertRow(row);
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("URI"), QStringLiteral("电子邮件"), QStringLiteral("DNS"), QStringLiteral("IP")});
    box->setStyleSheet(QStringLiteral("font-family:Arial"));
    box->setCurrentIndex(type);
    m_sanTable->setCellWidget(row, 0, box);
    auto* item = new QTableWidgetItem(value);
    item->setToolTip(value);
    m_sanTable->setItem(row, 1, item);
    m_sanTable->resizeRowToContents(row);
}

// Gives -1 for a row without a combo box; doCheckSAN passes over such a row.
int CAddCertificateDlg::sanType(int row) const
{
    auto* box = qobject_cast<QComboBox*>(m_sanTable->cellWidget(row, 0));
    return box ? box->currentIndex() : -1;
}

// A missing item reads as empty text. An empty value fails the check of every type, so a row added
// from the menu must be filled in or deleted before OK succeeds.
QString CAddCertificateDlg::sanValue(int row) const
{
    const QTableWidgetItem* item = m_sanTable->item(row, 1);
    return item ? item->text() : QString();
}

// Enables OK only for a free name made of ASCII letters, digits and underscores that does not
// begin with a digit: "PLC_1" passes, "1PLC" and "PLC-1" do not.
void CAddCertificateDlg::doCheckUserName(const QString& text)
{
    const bool ok = !text.isEmpty() && !takenNames().contains(text) && matchesWhole(kIdentifier, text);
    m_okButton->setEnabled(ok);
}

void CAddCertificateDlg::doCheckStartDateTime(const QDateTime& when)
{
    Q_UNUSED(when)
}

void CAddCertificateDlg::doCheckEndDateTime(const QDateTime& when)
{
    Q_UNUSED(when)
}

void CAddCertificateDlg::onContextMenu(const QPoint& pos)
{
    m_addSan->setEnabled(true);
    // The position arrives in viewport coordinates, as indexAt expects. Deleting is offered only
    // over an existing cell.
    m_delSan->setEnabled(m_sanTable->indexAt(pos).isValid());
    m_sanMenu->popup(vp::ui::cursorPos());
}

void CAddCertificateDlg::doAddSan()
{
    addSanRow(SanUri, QString());
}

void CAddCertificateDlg::doDelSan()
{
    QList<int> rows;
    // The selection lists cells, not rows, so a row with both cells selected would otherwise be
    // removed twice.
    for (const QModelIndex& index : m_sanTable->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    // Removing from the bottom up keeps the remaining numbers valid. With rows 1 and 3 selected,
    // removing 1 first would shift the old row 4 into place 3.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_sanTable->removeRow(row);
}

void CAddCertificateDlg::doCellDataChanged(int row, int column)
{
    if (m_sanTable->currentColumn() == 0)
        return;
    if (QTableWidgetItem* item = m_sanTable->item(row, column)) {
        // Setting the tooltip changes the item and would emit cellChanged again, calling this slot
        // from within itself. Only the tooltip is trimmed; the cell keeps its text.
        const QSignalBlocker quiet(m_sanTable);
        item->setToolTip(item->text().trimmed());
    }
}

bool CAddCertificateDlg::isValidIpv4(const QString& value)
{
    return matchesWhole(QStringLiteral("\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
                                       "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b"),
                        value);
}

// An IPv4 address also counts as a DNS value. Otherwise labels of letters, digits and hyphens are
// joined by single dots, so "a..b" and a trailing dot fail.
bool CAddCertificateDlg::isValidDnsName(const QString& value)
{
    if (isValidIpv4(value))
        return true;
    return value.size() <= 253 && matchesWhole(QStringLiteral("[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*"), value);
}

// Goes through the rows from the top and stops at the first fault, so the user sees one message at
// a time. An empty table passes.
bool CAddCertificateDlg::doCheckSAN()
{
    int counts[4] = {0, 0, 0, 0};
    for (int row = 0; row < m_sanTable->rowCount(); ++row) {
        const int type = sanType(row);
        const QString value = sanValue(row);
        QString fault;
        switch (type) {
        case SanUri:
            if (!matchesWhole(QStringLiteral("[a-zA-Z_:][a-zA-Z_:0-9]*"), value))
                fault = QStringLiteral("URI包含无效字符请检查");
            else if (value.size() > 127)
                fault = QStringLiteral("URI最长为127个字符");
            break;
        case SanEmail:
            if (!matchesWhole(QStringLiteral("^[A-Za-z0-9]+([_\\.][A-Za-z0-9]+)*@([A-Za-z0-9\\-]+\\.)+[A-Za-z]{2,6}$"),
                              value))
                fault = QStringLiteral("电子邮件无效，请检查");
            else if (value.size() > 127)
                fault = QStringLiteral("电子邮件最长为127个字符");
            break;
        case SanDns:
            if (!isValidDnsName(value))
                fault = QStringLiteral("DNS无效，请检查");
            break;
        case SanIp:
            if (!isValidIpv4(value))
                fault = QStringLiteral("IP无效，请检查");
            break;
        default:
            // Continues with the next row, which also keeps a type of -1 from being used as an
            // index into counts.
            continue;
        }
        // Only rows valid in themselves count towards the limits. A fifth valid IP row raises its
        // counter to 5 and is refused, while the fourth still passes.
        if (fault.isEmpty()) {
            ++counts[type];
            if (counts[SanUri] > 1)
                fault = QStringLiteral("URI最多只能配置1个");
            else if (counts[SanEmail] > 1)
                fault = QStringLiteral("电子邮件最多只能配置1个");
            else if (counts[SanDns] > 4)
                fault = QStringLiteral("DNS最多只能配置4个");
            else if (counts[SanIp] > 4)
                fault = QStringLiteral("IP最多只能配置4个");
        }
        if (!fault.isEmpty()) {
            inform(fault);
            return false;
        }
    }
    return true;
}

// Each early return leaves the dialog open with the entries intact, so the user can correct them
// and press OK again.
void CAddCertificateDlg::doConfirm()
{
    // Equal dates are refused too.
    if (m_startEdit->dateTime() >= m_endEdit->dateTime()) {
        inform(QStringLiteral("证书截止日期必须晚于起始日期"));
        return;
    }
    if (!doCheckSAN())
        return;
    if (!vp::opcua::makeCertificateFolders())
        return;
    CertInfo info;
    info.signAlgorithm = m_signatureBox->currentIndex();
    info.usage = m_usageBox->currentIndex();
    info.subjectName = m_nameEdit->text();
    info.issuerName = info.subjectName;
    info.validFrom = m_startEdit->dateTime().toString(kDateTimeFormat);
    info.validTo = m_endEdit->dateTime().toString(kDateTimeFormat);
    info.uuid = CoreFunc::GetUuid();
    // The file is named after the fresh uuid, not the subject name, so another attempt writes to a
    // new path.
    info.filePath = vp::opcua::certificateFolder() + QStringLiteral("/%1.der").arg(info.uuid);
    for (int row = 0; row < m_sanTable->rowCount(); ++row) {
        SANInfo san;
        san.type = sanType(row);
        san.value = sanValue(row);
        info.sanList.append(san);
    }

    int result = 0;
    // An installed writer replaces CTlsHelper completely. Either way 0 means success.
    if (writer()) {
        result = writer()(info);
    } else {
        CTlsHelper helper;
        helper.SetCertInfo(info);
        result = helper.ffd();
    }
    // Only a pair that is really there counts: the certificate reads back and
    // its key lies beside it.
    const QString keyPath = CTlsHelper::keyPathOf(info.filePath);
    CertInfo written;
    if (result != 0 || !CTlsHelper().ReadCertInfo(info.filePath, written) || !QFile::exists(keyPath)) {
        // Clears away whatever a failed attempt left, so that no certificate remains without its
        // key or the reverse. Removing a file that does not exist does no harm.
        QFile::remove(info.filePath);
        QFile::remove(keyPath);
        inform(QStringLiteral("证书创建失败！"));
        return;
    }
    // Sends the values as entered, not those read back into written, and does so before accept
    // closes the dialog.
    emit sendCertInfo(info);
    accept();
}

void CAddCertificateDlg::doCancel()
{
    reject();
}
