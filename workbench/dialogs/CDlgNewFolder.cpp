#include "CDlgNewFolder.h"

#include "CVPGlobal.h"

#include <projdata/CPOUTreeNode.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgNewFolder::CDlgNewFolder(const QSet<QString>* usedNames, QWidget* parent)
    : QDialog(parent), m_usedNames(usedNames)
{
    setObjectName(QStringLiteral("CDlgNewFolder"));
    setWindowTitle(QStringLiteral("添加文件夹"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* label = new QLabel(QStringLiteral("名称："), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("folderName"));
    m_nameEdit->setMaxLength(32);
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setEnabled(false);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_nameEdit, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);

    connect(m_nameEdit, &QLineEdit::textChanged, this, &CDlgNewFolder::OnChangeStrFoldername);
    connect(m_okButton, &QPushButton::clicked, this, &CDlgNewFolder::OnOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

void CDlgNewFolder::OnChangeStrFoldername(const QString& text)
{
    m_strName = text;
    if (text.contains(QLatin1Char(' '))) {
        m_okButton->setEnabled(false);
        return;
    }
    m_strName = m_strName.trimmed();
    const CVPGlobal rules;
    const QString path =
        m_strParentPath.isEmpty() ? m_strName : m_strParentPath + CPOUTreeNode::PathSeparator() + m_strName;
    m_okButton->setEnabled((!m_usedNames || !m_usedNames->contains(m_strName.toUpper())) && !m_strName.isEmpty() &&
                           rules.IsFolderNameUnused(path) && m_strName.size() <= 32 &&
                           !rules.HasIllegalChar(m_strName) && rules.IsNotReservedWord(m_strName));
}

void CDlgNewFolder::OnOK()
{
    m_strName = m_nameEdit->text();
    accept();
}
