#include "CDlgExportInfo.h"

#include "CheckTable.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <serialize/CDlgPassword.h>

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString languageText(int language)
{
    switch (language) {
    case vp::PouLang::LD: return QStringLiteral("LD");
    case vp::PouLang::CFC: return QStringLiteral("CFC");
    case vp::PouLang::SFC: return QStringLiteral("SFC");
    case vp::PouLang::ST:
    case vp::PouLang::IL: return QStringLiteral("ST");
    default: return QStringLiteral("Unknown");
    }
}

QString typeText(int pouType)
{
    switch (pouType) {
    case vp::PouType::Program: return QStringLiteral("PRG");
    case vp::PouType::FunctionBlock: return QStringLiteral("FB");
    case vp::PouType::Function: return QStringLiteral("FUN");
    default: return QStringLiteral("Unknown");
    }
}

void output(const QString& text)
{
    CAppGlobalFunc::OutputInformation(text, 0, true, false, 1);
}

}  // namespace

CDlgExportInfo::CDlgExportInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgExportInfo"));
    setWindowTitle(QStringLiteral("导出POU"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    CkBoxSelectAll = new QRadioButton(QStringLiteral("全选"), this);
    CkBoxSelectAll->setObjectName(QStringLiteral("CkBoxSelectAll"));
    CkBoxSelectNone = new QRadioButton(QStringLiteral("全不选"), this);
    CkBoxSelectNone->setObjectName(QStringLiteral("CkBoxSelectNone"));
    LEPath = new QLineEdit(this);
    LEPath->setObjectName(QStringLiteral("LEPath"));
    LEPath->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("浏览"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnExport = new QPushButton(QStringLiteral("导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableWidget);
    auto* choose = new QHBoxLayout;
    choose->addWidget(CkBoxSelectAll);
    choose->addWidget(CkBoxSelectNone);
    choose->addStretch();
    layout->addLayout(choose);
    auto* path = new QHBoxLayout;
    path->addWidget(LEPath);
    path->addWidget(btnBrowse);
    path->addWidget(btnExport);
    layout->addLayout(path);

    m_delegate = new CommonDelegate(this);
    tableWidget->setItemDelegate(m_delegate);
    vp::dialogs::SetupCheckTable(tableWidget, {QStringLiteral("序号"), QStringLiteral("选项"),
                                               QStringLiteral("POU名称"), QStringLiteral("POU语言"),
                                               QStringLiteral("POU类型")});
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        for (const CPOU* pou : station->POUs().Map()) {
            const int language = pou->GetPOULanguage();
            if (language == vp::PouLang::CFC || language == vp::PouLang::SFC)
                continue;
            vp::dialogs::AppendCheckRow(tableWidget, {pou->GetPOUName(), languageText(language),
                                                      typeText(pou->GetPOUType())});
        }
    }
    connect(btnExport, &QPushButton::clicked, this, &CDlgExportInfo::on_btnExport_clicked);
    connect(btnBrowse, &QPushButton::clicked, this, &CDlgExportInfo::on_btnBrowse_clicked);
    connect(LEPath, &QLineEdit::textChanged, this, &CDlgExportInfo::on_LEPath_textChanged);
    connect(CkBoxSelectAll, &QRadioButton::toggled, this, &CDlgExportInfo::onCkBoxSelectToggled);
    connect(CkBoxSelectNone, &QRadioButton::toggled, this, &CDlgExportInfo::onCkBoxSelectToggled);
    connect(tableWidget, &QTableWidget::itemClicked, this, &CDlgExportInfo::onItemClicked);
    connect(tableWidget, &QTableWidget::entered, this, &CDlgExportInfo::onShowToolTip);
    connect(tableWidget, &QTableWidget::viewportEntered, this, &CDlgExportInfo::onEnterView);
    setFixedSize(700, 430);
}

void CDlgExportInfo::onCkBoxSelectToggled(bool checked)
{
    if (!checked)
        return;
    vp::dialogs::SetAllTicks(tableWidget, sender() == CkBoxSelectAll);
}

void CDlgExportInfo::onItemClicked(QTableWidgetItem* item)
{
    if (item && item->column() == 1)
        vp::dialogs::FollowTicks(tableWidget, CkBoxSelectAll, CkBoxSelectNone);
}

void CDlgExportInfo::on_LEPath_textChanged(const QString& text)
{
    btnExport->setEnabled(!text.isEmpty() && QFileInfo(text).isDir());
}

void CDlgExportInfo::on_btnBrowse_clicked()
{
    vp::ui::FileRequest request;
    request.parent = this;
    request.caption = QStringLiteral("浏览文件夹");
    request.directory = true;
    request.detailView = true;
    // A folder reached through a link is exported into under the name the
    // user picked, not the link's target.
    request.resolveSymlinks = false;
    request.acceptLabel = QStringLiteral("确定");
    const QStringList chosen = vp::ui::host().fileDialog(request);
    if (!chosen.isEmpty() && !chosen.first().isEmpty())
        LEPath->setText(QDir::toNativeSeparators(chosen.first()));
}

void CDlgExportInfo::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CDlgExportInfo::onEnterView()
{
    CAppGlobalFunc::TreeViewShowTip(tableWidget->indexAt(tableWidget->viewport()->mapFromGlobal(QCursor::pos())));
}

void CDlgExportInfo::on_btnExport_clicked()
{
    CAppGlobalFunc::OutputClearAll(0, true);
    int exported = 0;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* tick = tableWidget->item(row, 1);
        if (!tick || tick->checkState() != Qt::Checked)
            continue;
        const QString upper = tableWidget->item(row, 2)->text().toUpper();
        CStation* station = CAppGlobalFunc::GetStation();
        if (!station)
            return;
        CPOU* pou = station->POUs().Lookup(upper);
        if (!pou)
            continue;
        const QString folder = LEPath->text();
        const QString path = folder + QLatin1Char('/') + upper + QStringLiteral(".xml");
        if (!pou->GetFatherPOU() && !CAppGlobalFunc::IsPOUExportAuthority(pou)) {
            CAppGlobalFunc::WriteOperationLog(QStringLiteral("POU %1 已加密，请输入密码！").arg(upper), 102, 5, 0);
            if (CDlgPassword::Ask(pou, nullptr) != QDialog::Accepted) {
                CAppGlobalFunc::WriteOperationLog(QStringLiteral("导出失败！"), 102, 5, 0);
                continue;
            }
        }
        if (QFileInfo::exists(path)) {
            vp::ui::Prompt prompt;
            prompt.icon = vp::ui::Icon::Question;
            prompt.title = QStringLiteral("请确认");
            prompt.text = QStringLiteral("路径【%1】下存在同名文件【%2】，是否覆盖？").arg(folder, upper);
            prompt.buttons = vp::ui::Yes | vp::ui::No;
            // Replacing a file cannot be undone: a host that answers for the
            // user keeps it.
            prompt.defaultButton = vp::ui::No;
            if (vp::ui::host().message(prompt) != vp::ui::Yes) {
                output(QStringLiteral("文件【%1】取消导出！").arg(path));
                continue;
            }
        }
        if (pou->ExportXMLPOUContent(path, 0)) {
            output(QStringLiteral("文件【%1】导出成功").arg(path));
            ++exported;
        } else {
            output(QStringLiteral("文件【%1】导出失败").arg(path));
        }
    }
    if (exported == 0)
        output(QStringLiteral("没有导出的POU!"));
    accept();
}
