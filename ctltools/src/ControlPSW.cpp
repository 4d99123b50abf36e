#include "ControlPSW.h"

#include "ToolStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumCodeLength = 6;
constexpr int kMaximumCodeLength = 16;

QLineEdit* codeField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(25);
    edit->setMaxLength(kMaximumCodeLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), edit));
    return edit;
}

QLabel* fieldLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(60);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void wipe(QString& text)
{
    text.fill(QLatin1Char('\0'));
    text.clear();
}

} // namespace

ControlPSW::ControlPSW(QWidget* parent) : QDialog(parent)
{
    setFixedSize(321, 226);
    setWindowIcon(vptools::toolIcon());
    setWindowTitle(QStringLiteral("控制器锁"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* outer = new QVBoxLayout(this);
    m_prompt = new QLabel(QStringLiteral("控制器已加锁，请输入控制器解锁码(6-16位数字)"), this);
    m_prompt->setObjectName(QStringLiteral("label"));
    m_prompt->setWordWrap(true);
    outer->addWidget(m_prompt);
    outer->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* fields = new QGridLayout;
    m_codeLabel = fieldLabel(this, QStringLiteral("加锁码："), "label_2");
    m_code1 = codeField(this, "PSWEdit");
    m_againLabel = fieldLabel(this, QStringLiteral("二次确认："), "label_3");
    m_code2 = codeField(this, "PSWEditAg");
    fields->addWidget(m_codeLabel, 0, 0);
    fields->addWidget(m_code1, 0, 1);
    fields->addWidget(m_againLabel, 1, 0);
    fields->addWidget(m_code2, 1, 1);
    outer->addLayout(fields);
    outer->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_ok->setMinimumSize(80, 25);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setMinimumSize(80, 25);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    setTabOrder(m_code1, m_code2);
    setTabOrder(m_code2, m_ok);
    setTabOrder(m_ok, m_cancel);
    QMetaObject::connectSlotsByName(this);
}

ControlPSW::~ControlPSW()
{
    clearCode();
}

void ControlPSW::setLockMode(bool lock)
{
    if (lock) {
        m_prompt->setText(QStringLiteral("请输入控制器加锁码(6-16位数字)"));
    } else {
        m_codeLabel->setText(QStringLiteral("解锁码："));
        m_againLabel->hide();
        m_code2->hide();
    }
    setResult(0);
}

bool ControlPSW::codesAgree() const
{
    return m_code2->text() == m_code1->text() && m_code1->text().size() >= kMinimumCodeLength;
}

void ControlPSW::on_PSWEdit_textEdited(const QString& text)
{
    if (m_code2->isHidden() && text.size() >= kMinimumCodeLength)
        m_ok->setEnabled(true);
    else
        m_ok->setEnabled(codesAgree());
}

void ControlPSW::on_PSWEditAg_textEdited(const QString&)
{
    m_ok->setEnabled(codesAgree());
}

void ControlPSW::on_OkBtn_clicked()
{
    m_code = m_code1->text();
    done(1);
}

void ControlPSW::on_CancelBtn_clicked()
{
    done(0);
}

void ControlPSW::clearCode()
{
    wipe(m_code);
    // The fields' own buffers go with setText; what they held is not kept.
    m_code1->setText(QString());
    m_code2->setText(QString());
}
