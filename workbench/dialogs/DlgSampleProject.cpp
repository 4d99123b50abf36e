#include "DlgSampleProject.h"

#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kLanguageColumn = 2;

}  // namespace

// --- language editor --------------------------------------------------------------------------

QWidget* CTableViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (index.column() != kLanguageColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setStyleSheet(QStringLiteral("QComboBox {combobox-popup: 0;}"));
    for (const QString& language : {QStringLiteral("LD"), QStringLiteral("ST")}) {
        box->addItem(language);
        box->setItemData(box->count() - 1, language, Qt::ToolTipRole);
    }
    box->installEventFilter(const_cast<CTableViewDelegate*>(this));
    connect(box, &QComboBox::currentTextChanged, this, &CTableViewDelegate::onComboBoxValueChange);
    return box;
}

void CTableViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QSignalBlocker quiet(box);
    const int at = box->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->setCurrentIndex(at);
}

void CTableViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void CTableViewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool CTableViewDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(object))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

void CTableViewDelegate::onComboBoxValueChange(const QString&)
{
    if (auto* box = qobject_cast<QWidget*>(sender())) {
        emit commitData(box);
        emit closeEditor(box);
    }
}

// --- dialog ------------------------------------------------------------------------------------

DlgSampleProject::DlgSampleProject(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgSampleProject"));
    setWindowTitle(QStringLiteral("导入示例工程"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("说明"), QStringLiteral("语言")});
    if (CLibContainer* libs = CAppGlobalFunc::GetLibContainer()) {
        const QMap<QString, QString> descriptions = libs->GetSampleDescMap();
        for (const QString& name : libs->GetSampleList()) {
            auto* sample = new QStandardItem(name);
            sample->setCheckable(true);
            sample->setCheckState(Qt::Unchecked);
            sample->setEditable(false);
            auto* description = new QStandardItem(descriptions.value(name));
            description->setEditable(false);
            m_model->appendRow({sample, description, new QStandardItem(QStringLiteral("LD"))});
        }
    }
    tableView->setModel(m_model);
    tableView->setItemDelegate(new CTableViewDelegate(tableView));
    tableView->setColumnWidth(0, 215);
    tableView->setColumnWidth(1, 245);
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tableView->verticalHeader()->setVisible(false);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    tableView->setMouseTracking(true);
    tableView->setStyleSheet(QStringLiteral("QTableView::item:selected{background:rgb(100,149,237);}"
                                            "QHeaderView::section{background:rgb(227,227,227);}"));

    selectAllRadioButton = new QRadioButton(QStringLiteral("全选"), this);
    selectAllRadioButton->setObjectName(QStringLiteral("selectAllRadioButton"));
    selectAllRadioButton->setAutoExclusive(false);
    clearAllRadioButton = new QRadioButton(QStringLiteral("全不选"), this);
    clearAllRadioButton->setObjectName(QStringLiteral("clearAllRadioButton"));
    clearAllRadioButton->setAutoExclusive(false);
    clearAllRadioButton->setChecked(true);
    importButton = new QPushButton(QStringLiteral("导入"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setEnabled(false);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableView);
    auto* row = new QHBoxLayout;
    row->addWidget(selectAllRadioButton, 5);
    row->addWidget(clearAllRadioButton, 5);
    row->addStretch(10);
    row->addWidget(importButton, 4);
    row->addStretch(1);
    row->addWidget(cancelButton, 4);
    row->addStretch(2);
    layout->addLayout(row);

    connect(selectAllRadioButton, &QRadioButton::clicked, this, &DlgSampleProject::selectAllData);
    connect(clearAllRadioButton, &QRadioButton::clicked, this, &DlgSampleProject::clearAllData);
    connect(tableView, &QTableView::clicked, this, &DlgSampleProject::doClickedView);
    connect(tableView, &QTableView::entered, this, &DlgSampleProject::onShowToolTip);
    connect(tableView, &QTableView::viewportEntered, this, &DlgSampleProject::onEnterView);
    connect(importButton, &QPushButton::clicked, this, &DlgSampleProject::ImportProject);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(552, 337);
    if (!qFuzzyCompare(CAppGlobalFunc::getScreenDpi(), 1.0))
        AdjustForDpi();
}

void DlgSampleProject::AdjustForDpi()
{
    for (QWidget* button : {static_cast<QWidget*>(selectAllRadioButton), static_cast<QWidget*>(clearAllRadioButton),
                            static_cast<QWidget*>(importButton), static_cast<QWidget*>(cancelButton)}) {
        CAppGlobalFunc::setDipcontrolWidget(button, 0);
        CAppGlobalFunc::setDipcontrolWidget(button, 1);
    }
    CAppGlobalFunc::setDipcontrolWidget(tableView, 0);
    CAppGlobalFunc::setDipcontrolWidget(this, 0);
}

void DlgSampleProject::selectAllData(bool checked)
{
    const int rows = m_model->rowCount();
    if (!checked) {
        // It cannot be switched off directly.
        if (rows > 0 && m_checkedCount == rows)
            selectAllRadioButton->setChecked(true);
        return;
    }
    for (int r = 0; r < rows; ++r)
        m_model->item(r, 0)->setCheckState(Qt::Checked);
    importButton->setEnabled(rows > 0);
    m_checkedCount = rows;
    clearAllRadioButton->setChecked(false);
}

void DlgSampleProject::clearAllData(bool checked)
{
    if (!checked) {
        if (m_checkedCount == 0)
            clearAllRadioButton->setChecked(true);
        return;
    }
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->item(r, 0)->setCheckState(Qt::Unchecked);
    m_checkedCount = 0;
    importButton->setEnabled(false);
    selectAllRadioButton->setChecked(false);
}

void DlgSampleProject::doClickedView(const QModelIndex& index)
{
    if (index.column() != 0)
        return;
    m_checkedCount = 0;
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_checkedCount += m_model->item(r, 0)->checkState() == Qt::Checked ? 1 : 0;
    importButton->setEnabled(m_checkedCount > 0);
    selectAllRadioButton->setChecked(m_checkedCount > 0 && m_checkedCount == m_model->rowCount());
    clearAllRadioButton->setChecked(m_checkedCount == 0);
}

void DlgSampleProject::ImportProject()
{
    m_selectedFiles.clear();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r, 0)->checkState() == Qt::Checked)
            m_selectedFiles << QStringLiteral("%1/Library/SampleProject/VP_%2_%3.XML")
                                   .arg(CAppGlobalFunc::GetAppRootPath(), m_model->item(r, 0)->text(),
                                        m_model->item(r, 2)->text());
    accept();
}

void DlgSampleProject::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void DlgSampleProject::onEnterView()
{
    CAppGlobalFunc::TreeViewShowTip(tableView->indexAt(tableView->viewport()->mapFromGlobal(QCursor::pos())));
}
