#include "CDlgAddAction.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgAddAction::CDlgAddAction(QWidget* parent)
    : QDialog(parent ? parent : static_cast<QWidget*>(CAppGlobalFunc::GetMainFrmHwnd()))
{
    auto* nameLabel = new QLabel(QStringLiteral("动作名:"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("actionName"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_nameEdit);

    auto* languages = new QGroupBox(QStringLiteral("语言"), this);
    m_cfcButton = new QRadioButton(QStringLiteral("连续功能图CFC"), languages);
    m_ldButton = new QRadioButton(QStringLiteral("梯形图LD"), languages);
    m_stButton = new QRadioButton(QStringLiteral("结构化文本ST"), languages);
    auto* languageLayout = new QVBoxLayout(languages);
    languageLayout->addWidget(m_cfcButton);
    languageLayout->addWidget(m_ldButton);
    languageLayout->addWidget(m_stButton);

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* lower = new QHBoxLayout;
    lower->addWidget(languages);
    lower->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(lower);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    OnInitDialog();
    setWindowTitle(QStringLiteral("添加动作"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    // Actions are ladder diagrams.
    m_cfcButton->setEnabled(false);
    m_stButton->setEnabled(false);
}

bool CDlgAddAction::OnInitDialog()
{
    CAppGlobalFunc::SetDialogFont(this);
    m_byLanguage = 0;
    m_ldButton->setChecked(true);
    m_okButton->setEnabled(false);
    m_nameEdit->setMaxLength(30);
    m_nameEdit->setFocus();
    connect(m_ldButton, &QRadioButton::clicked, this, &CDlgAddAction::OnActionLd, Qt::UniqueConnection);
    connect(m_stButton, &QRadioButton::clicked, this, &CDlgAddAction::OnActionSt, Qt::UniqueConnection);
    connect(m_cfcButton, &QRadioButton::clicked, this, &CDlgAddAction::OnActionCfc, Qt::UniqueConnection);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CDlgAddAction::OnChangeActionName, Qt::UniqueConnection);
    connect(m_okButton, &QPushButton::clicked, this, &CDlgAddAction::OnOK, Qt::UniqueConnection);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject, Qt::UniqueConnection);
    return false;
}

void CDlgAddAction::OnOK()
{
    accept();
}

void CDlgAddAction::OnActionLd()
{
    m_ldButton->setEnabled(true);
    m_byLanguage = 0;
}

void CDlgAddAction::OnActionSt()
{
    m_stButton->setEnabled(true);
    m_byLanguage = 2;
}

void CDlgAddAction::OnActionCfc()
{
    m_cfcButton->setEnabled(true);
    m_byLanguage = 1;
}

void CDlgAddAction::OnChangeActionName(const QString& name)
{
    m_strActionName = name;
    m_okButton->setEnabled(IsActionNameValid(m_strFatherPouName, name));
}
