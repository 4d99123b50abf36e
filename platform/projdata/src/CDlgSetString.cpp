#include <projdata/CDlgSetString.h>

#include <projdata/TypeText.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CDlgSetString::CDlgSetString(int initialLength, QWidget* parent) : QDialog(parent), m_length(new QSpinBox(this))
{
    setObjectName(QStringLiteral("CDlgSetString"));
    setWindowTitle(QStringLiteral("字符串长度"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_length->setObjectName(QStringLiteral("stringLength"));
    m_length->setRange(1, vp::kMaxStringLength);
    SetStringLength(initialLength);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("长度："), m_length);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int CDlgSetString::GetStringLength() const
{
    return m_length->value();
}

void CDlgSetString::SetStringLength(int length)
{
    m_length->setValue(length > 0 ? length : vp::kDefaultStringLength);
}
