#include "core/CIPInputWidget.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>

CIPInputWidget::CIPInputWidget(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* octet = new QLineEdit(this);
        octet->setObjectName(QStringLiteral("octet%1").arg(i));
        octet->setFrame(false);
        octet->setAlignment(Qt::AlignCenter);
        octet->setMaxLength(3);
        octet->setValidator(new QIntValidator(0, 255, octet));
        row->addWidget(octet);
        if (i < 3)
            row->addWidget(new QLabel(QStringLiteral("."), this));
        m_octets[i] = octet;
        connect(octet, &QLineEdit::textChanged, this, [this] { emit textChanged(getIPAddress()); });
    }
}

void CIPInputWidget::setIPAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        m_octets[i]->setText(i < parts.size() ? parts.at(i).trimmed() : QString());
}

QString CIPInputWidget::getIPAddress() const
{
    QStringList parts;
    for (QLineEdit* octet : m_octets)
        parts << QString::number(octet->text().toInt());
    return parts.join(QLatin1Char('.'));
}

QString CIPInputWidget::getOctetText(int index) const
{
    return index >= 0 && index < 4 ? m_octets[index]->text() : QString();
}

bool CIPInputWidget::hasEmptyOctet() const
{
    for (QLineEdit* octet : m_octets)
        if (octet->text().isEmpty())
            return true;
    return false;
}

void CIPInputWidget::setOctetsModified(bool modified)
{
    setModified(modified);
    for (QLineEdit* octet : m_octets)
        octet->setModified(modified);
}
