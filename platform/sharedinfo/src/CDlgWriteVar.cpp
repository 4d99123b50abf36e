#include <sharedinfo/CDlgWriteVar.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

CDlgWriteVar::Writer& writer()
{
    static CDlgWriteVar::Writer w;
    return w;
}

}  // namespace

CDlgWriteVar::CDlgWriteVar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("写入变量"));
    m_nameLabel = new QLabel(this);
    m_value = new QLineEdit(this);
    m_reason = new QLabel(this);
    m_reason->setStyleSheet(QStringLiteral("color:red"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("变量:"), m_nameLabel);
    layout->addRow(QStringLiteral("写入值:"), m_value);
    layout->addRow(m_reason);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgWriteVar::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgWriteVar::setFullVarName(const QString& name)
{
    m_name = name;
    m_nameLabel->setText(name);
}

void CDlgWriteVar::SetWriter(Writer w)
{
    writer() = std::move(w);
}

void CDlgWriteVar::OnOK()
{
    const QString value = m_value->text().trimmed();
    if (value.isEmpty()) {
        m_reason->setText(QStringLiteral("请输入写入值"));
        return;
    }
    QString error;
    if (!writer()) {
        m_reason->setText(QStringLiteral("当前不能写入变量"));
        return;
    }
    if (!writer()(m_name, value, error)) {
        m_reason->setText(error.isEmpty() ? QStringLiteral("写入失败") : error);
        return;
    }
    accept();
}
