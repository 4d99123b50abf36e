// The certificate configuration dialog: the listing, the choice, creation and
// deletion. Import and export are in CertificateTransfer.cpp.
#include "opcua/CCertificateConfig.h"

#include "opcua/CAddCertificateDlg.h"
#include "opcua/COPCUASecurityData.h"
#include "opcua/CertificateFolder.h"

#include <common/UiHost.h>
#include <projdata/CertContainer.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

void inform(const QString& text)
{
    vp::ui::information(nullptr, QStringLiteral("提示"), text);
}

// Cells are for display only, so the editable flag is taken away. The tip carries the whole text
// for columns where a long name may be cut off.
QTableWidgetItem* textItem(const QString& text, bool tip)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (tip)
        item->setToolTip(text);
    return item;
}

}  // namespace

CCertificateConfig::CCertificateConfig(COPCUASecurityData* securityData, QWidget* parent)
    : QDialog(parent), m_securityData(securityData)
{
    setWindowTitle(QStringLiteral("证书配置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(642, 371);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setGeometry(10, 10, 622, 310);
    m_table->setHorizontalHeaderLabels({QStringLiteral("使用者的公共名称"), QStringLiteral("发布者"),
                                        QStringLiteral("有效期"), QStringLiteral("包含私钥"), QStringLiteral("路径")});
    // The hidden column ties a row to its file: doDeleteCert() and doConfirm() read the path back
    // from it, so it must be filled although it is not shown.
    m_table->setColumnHidden(PathColumn, true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const int width = m_table->width();
    const double shares[] = {0.3, 0.3, 0.15, 0.08};
    // Shares of the table's 622 pixels, cut to whole pixels: 0.3 gives int(186.6) = 186 and 0.15
    // gives int(93.3) = 93. The hidden path column gets no share.
    for (int c = 0; c < 4; ++c)
        m_table->setColumnWidth(c, int(width * shares[c]));
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setGeometry(466, 334, 80, 26);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setGeometry(552, 334, 80, 26);

    m_menu = new QMenu(this);
    m_addAction = m_menu->addAction(QStringLiteral("新增"), this, &CCertificateConfig::doAddCert);
    m_deleteAction = m_menu->addAction(QStringLiteral("删除"), this, &CCertificateConfig::doDeleteCert);
    m_menu->addSeparator();
    m_importAction = m_menu->addAction(QStringLiteral("导入"), this, &CCertificateConfig::doImportCert);
    m_exportAction = m_menu->addAction(QStringLiteral("导出"), this, &CCertificateConfig::doExportCert);

    // The rows are loaded before the connections exist, so filling the table raises no handler.
    // The direct doTableSelChanged() at the end is needed for an empty table, where no selection
    // change would come to disable the OK button.
    loadCertificateTable();
    connect(m_okButton, &QPushButton::clicked, this, &CCertificateConfig::doConfirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &CCertificateConfig::doMouseDoubleClickTable);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CCertificateConfig::doTableSelChanged);
    connect(m_table, &QWidget::customContextMenuRequested, this, &CCertificateConfig::onContextMenu);
    m_table->installEventFilter(this);
    if (m_table->rowCount() > 0)
        m_table->selectRow(0);
    doTableSelChanged();
}

CCertificateConfig::~CCertificateConfig() = default;

// Touches no row: the mode is looked at when a row is confirmed and when the creation dialog
// opens, so it has to be set before the dialog runs.
void CCertificateConfig::setServerCertMode(bool serverCert)
{
    m_serverCert = serverCert;
}

void CCertificateConfig::loadCertificateTable()
{
    m_listedCerts.clear();
    m_table->setRowCount(0);
    const QString folder = vp::opcua::certificateFolder();
    if (!QFileInfo(folder).isDir())
        return;
    QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    // Oldest file first, because the first file of a subject name takes the row and later ones are
    // skipped. Equal times fall back to the file name, so the same files are listed in the same
    // order on the next load.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    const QStringList used = vp::opcua::usedCertificateNames();
    CertContainer* store = vp::opcua::certificateStore();
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(QLatin1String("der"), Qt::CaseInsensitive) != 0)
            continue;
        CertInfo info;
        if (!CTlsHelper().ReadCertInfo(entry.filePath(), info))
            continue;
        // This test comes before the duplicate test, so a file refused here does not occupy its
        // name: if an older file "A" differs from the stored copy and a newer one equals it, the
        // newer one gets the row. Without a store, or without a stored copy, no file of a used
        // name is listed.
        if (used.contains(info.subjectName)) {
            // A used certificate is listed only while its file is the one the
            // project keeps.
            FileContent content;
            if (!content.initWithCertInfo(info))
                continue;
            const FileContent* stored = store ? store->GetContent(info.subjectName) : nullptr;
            if (!stored || *stored != content)
                continue;
        }
        if (m_listedCerts.contains(info.subjectName))
            continue;
        appendRow(info, false);
    }
}

// Row and map entry are made together, so that the creation dialog, which reads the map, knows the
// name. The key column is decided here, by whether the key file exists at this moment.
void CCertificateConfig::appendRow(const CertInfo& info, bool select)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, NameColumn, textItem(info.subjectName, true));
    m_table->setItem(row, IssuerColumn, textItem(info.issuerName, true));
    m_table->setItem(row, ValidColumn, textItem(info.validTo.left(10), false));
    const bool key = QFileInfo::exists(CTlsHelper::keyPathOf(info.filePath));
    m_table->setItem(row, KeyColumn, textItem(key ? QStringLiteral("是") : QStringLiteral("否"), false));
    m_table->setItem(row, PathColumn, textItem(info.filePath, false));
    m_listedCerts.insert(info.subjectName, info.filePath);
    if (select) {
        m_table->scrollToItem(m_table->item(row, NameColumn));
        m_table->selectRow(row);
    }
}

// Only one whole row can be selected, so the first selected item already tells the row; -1 stands
// for no selection.
int CCertificateConfig::selectedRow() const
{
    const QList<QTableWidgetItem*> items = m_table->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

void CCertificateConfig::doTableSelChanged()
{
    m_okButton->setEnabled(!m_table->selectedItems().isEmpty());
}

void CCertificateConfig::OnItemSelectionChanged()
{
    doTableSelChanged();
}

// popup() returns while the menu is still open, which is why the menu is a member owned by the
// dialog and not a local. Deleting and exporting need a row under the mouse.
void CCertificateConfig::onContextMenu(const QPoint& pos)
{
    const bool onCell = m_table->indexAt(pos).isValid();
    m_addAction->setEnabled(true);
    m_importAction->setEnabled(true);
    m_deleteAction->setEnabled(onCell);
    m_exportAction->setEnabled(onCell);
    m_menu->popup(vp::ui::cursorPos());
}

bool CCertificateConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            doDeleteCert();
            return true;
        }
        // The key is consumed even when no row is selected; otherwise it could travel on to the
        // dialog and press its default button.
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            if (selectedRow() >= 0)
                doConfirm();
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void CCertificateConfig::doAddCert()
{
    // The creation dialog gets a pointer to the live name map. Being a local, it cannot outlive
    // the map, and it has to be initialised and connected before it runs.
    CAddCertificateDlg dialog(&m_listedCerts, m_securityData, parentWidget(), m_serverCert);
    dialog.initDialog();
    connect(&dialog, &CAddCertificateDlg::sendCertInfo, this, &CCertificateConfig::doUpdateTableView);
    vp::ui::host().exec(&dialog);
}

void CCertificateConfig::doUpdateTableView(CertInfo certInfo)
{
    // One dialog adds one row at most, so its connection is cut at the first signal. When the slot
    // is called directly, sender() is null and only the row is added.
    if (auto* from = qobject_cast<CAddCertificateDlg*>(sender()))
        disconnect(from, &CAddCertificateDlg::sendCertInfo, this, &CCertificateConfig::doUpdateTableView);
    appendRow(certInfo, true);
}

void CCertificateConfig::doDeleteCert()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString name = m_table->item(row, NameColumn)->text();
    // The refusals go from the page's own data to the names used in the project, so that the
    // message names the closest reason. Without security data only the last one applies.
    if (m_securityData && name == m_securityData->getServerCertName()) {
        inform(QStringLiteral("此证书已被配置为服务器证书，不可删除！"));
        return;
    }
    if (m_securityData && m_securityData->getTrustedClientCerts().contains(name)) {
        inform(QStringLiteral("此证书已被配置为可信客户端证书，不可删除！"));
        return;
    }
    if (vp::opcua::usedCertificateNames().contains(name)) {
        inform(QStringLiteral("此证书已在工程中使用，不可删除！"));
        return;
    }
    if (vp::ui::question(nullptr, QStringLiteral("请确认"), QStringLiteral("确定要删除证书吗?")) != vp::ui::Yes)
        return;
    const QString path = m_table->item(row, PathColumn)->text();
    const QString keyPath = CTlsHelper::keyPathOf(path);
    // The certificate goes before its key: in the other order, a certificate that could not be
    // removed would be left without its key.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return;  // the certificate stays, and with it its row and key
    // The certificate is gone (now or before): so are its key, its row and
    // its name.
    if (QFileInfo::exists(keyPath))
        QFile::remove(keyPath);
    m_listedCerts.remove(name);
    m_table->removeRow(row);
}

void CCertificateConfig::doConfirm()
{
    const int row = selectedRow();
    if (row < 0) {
        inform(QStringLiteral("请选择一个证书"));
        return;
    }
    const QString name = m_table->item(row, NameColumn)->text();
    const QString path = m_table->item(row, PathColumn)->text();
    // The cell is compared with the very text appendRow() writes, so the two literals have to
    // change together.
    if (m_serverCert && m_table->item(row, KeyColumn)->text() != QStringLiteral("是")) {
        inform(QStringLiteral("证书对应的私钥不存在,不可作为服务端证书"));
        return;
    }
    // What is chosen is what the file holds now; a file gone or changed into
    // something unreadable is chosen by nobody.
    CertInfo info;
    if (!CTlsHelper().ReadCertInfo(path, info))
        return;
    // The signal goes out before accept(), so a directly connected receiver has dealt with the
    // certificate by the time the caller's exec() returns.
    if (m_serverCert) {
        if (!name.isEmpty())
            emit sendCertName(info);
    } else {
        emit sendAddTrueClientCert(info);
    }
    accept();
}

// The double click has already selected the row, and doConfirm() works from the selection, so the
// item is not needed.
void CCertificateConfig::doMouseDoubleClickTable(QTableWidgetItem* item)
{
    Q_UNUSED(item)
    doConfirm();
}
