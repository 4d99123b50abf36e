#include "CAddDataTypeDlg.h"

#include "CVPGlobal.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CCheckIdentifierName.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

void Ui::AddDTDlg::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("AddDTDlg"));
    dialog->setWindowTitle(QStringLiteral("添加类型"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
    groupBox = new QGroupBox(QStringLiteral("类型"), dialog);
    structButton = new QRadioButton(QStringLiteral("结构体"), groupBox);
    structButton->setObjectName(QStringLiteral("structButton"));
    structButton->setChecked(true);
    enumButton = new QRadioButton(QStringLiteral("枚举"), groupBox);
    enumButton->setObjectName(QStringLiteral("enumButton"));
    auto* kinds = new QHBoxLayout(groupBox);
    // The form is only 115 pixels high: the kinds sit on one tight row.
    kinds->setContentsMargins(9, 2, 9, 2);
    kinds->addWidget(structButton);
    kinds->addWidget(enumButton);
    label = new QLabel(QStringLiteral("数据类型名称(N):"), dialog);
    nameLine = new QLineEdit(dialog);
    nameLine->setObjectName(QStringLiteral("nameLine"));
    // Type names are identifiers of the usual length.
    nameLine->setMaxLength(32);
    label->setBuddy(nameLine);
    buttonOk = new QPushButton(QStringLiteral("确定"), dialog);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    pushButton_2 = new QPushButton(QStringLiteral("取消"), dialog);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label);
    nameRow->addWidget(nameLine);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(buttonOk);
    buttons->addWidget(pushButton_2);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(groupBox);
    left->addLayout(nameRow);
    auto* layout = new QHBoxLayout(dialog);
    layout->addLayout(left);
    layout->addLayout(buttons);
    QWidget::setTabOrder(nameLine, buttonOk);
    QWidget::setTabOrder(buttonOk, pushButton_2);
    QWidget::setTabOrder(pushButton_2, structButton);
    QWidget::setTabOrder(structButton, enumButton);
    dialog->setFixedSize(400, 115);
}

CAddDataTypeDlg::CAddDataTypeDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buttonOk->setEnabled(false);
    pushButton_2->setDefault(true);
    if (!qFuzzyCompare(CAppGlobalFunc::getScreenDpi(), 1.0)) {
        for (QWidget* w : findChildren<QWidget*>())
            CAppGlobalFunc::setDipcontrolWidget(w, 0);
        CAppGlobalFunc::setDipcontrolWidget(this, 1);
    }
    connect(nameLine, &QLineEdit::textChanged, this, &CAddDataTypeDlg::doTextChanged);
    connect(buttonOk, &QPushButton::clicked, this, &CAddDataTypeDlg::doAccept);
    connect(pushButton_2, &QPushButton::clicked, this, &QDialog::reject);
}

void CAddDataTypeDlg::doTextChanged(const QString& text)
{
    const bool ok =
        !text.isEmpty() && CVPGlobal().IsNewNameValid(text) && CCheckIdentifierName().CheckForUTType(text);
    buttonOk->setEnabled(ok);
    pushButton_2->setDefault(!ok);
}

void CAddDataTypeDlg::doAccept()
{
    m_strTypeName = nameLine->text();
    m_bIsEnum = !structButton->isChecked();
    accept();
}
