#include "IpAddrEdit.h"

#include "Selection.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>

namespace {

int decimalValue(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

IpPartLineEdit::IpPartLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(3);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    auto* validator = new QDoubleValidator(0, 255, 0, this);
    // The dot must stay the decimal point whatever the user's locale, so
    // that typing it reaches the octet rules.
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textEdited, this, &IpPartLineEdit::text_edited);
}

void IpPartLineEdit::moveToNext()
{
    if (!nextPart)
        return;
    nextPart->setFocus();
    nextPart->selectAll();
}

void IpPartLineEdit::text_edited(const QString& text)
{
    static const QRegularExpression octet(
        QRegularExpression::anchoredPattern(QStringLiteral("(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})")));

    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        setText(text.left(dot));
        if (text != QLatin1String("."))
            moveToNext();
        return;
    }
    if (text.size() >= 2 && text.startsWith(QLatin1Char('0'))) {
        setText(text.right(1));
        return;
    }
    if (decimalValue(text) >= 256) {
        setText(QStringLiteral("255"));
        setCursorPosition(0);
        return;
    }
    if (octet.match(text).hasMatch()) {
        if (text.size() == 3 || (text.size() == 2 && decimalValue(text) > 25))
            moveToNext();
    } else if (!text.isEmpty()) {
        // A sign or an exponent letter the number validator let through.
        QString shorter = text;
        shorter.chop(1);
        setText(shorter);
    }
}

void IpPartLineEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Backspace && text().isEmpty()) || event->key() == Qt::Key_Tab) {
        if (prevPart)
            prevPart->setFocus();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void IpPartLineEdit::focusInEvent(QFocusEvent* event)
{
    selectAll();
    QLineEdit::focusInEvent(event);
    // Entering a field counts as a cursor move even when the selection left
    // the cursor where it was: a linked mask editor checks its address then.
    emit cursorPositionChanged(cursorPosition(), cursorPosition());
}

void IpPartLineEdit::focusOutEvent(QFocusEvent* event)
{
    if (text().isEmpty())
        setText(QStringLiteral("0"));
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------------------

IpAddrEdit::IpAddrEdit(QWidget* parent) : QFrame(parent)
{
    setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        m_parts[i] = new IpPartLineEdit(this);
        row->addWidget(m_parts[i]);
        if (i < 3) {
            m_dots[i] = new QLabel(QStringLiteral("."), this);
            m_dots[i]->setAlignment(Qt::AlignCenter);
            row->addWidget(m_dots[i]);
        }
    }
    for (int i = 0; i < 4; ++i) {
        m_parts[i]->prevPart = i > 0 ? m_parts[i - 1] : nullptr;
        m_parts[i]->nextPart = i < 3 ? m_parts[i + 1] : nullptr;
        if (i > 0)
            setTabOrder(m_parts[i - 1], m_parts[i]);
        connect(m_parts[i], SIGNAL(textChanged(const QString&)), this, SLOT(textchangedslot(const QString&)));
        connect(m_parts[i], SIGNAL(textEdited(const QString&)), this, SLOT(texteditedslot(const QString&)));
        connect(m_parts[i], SIGNAL(cursorPositionChanged(int, int)), this, SLOT(cursorPositionChangedslot(int, int)));
    }
    setFocusProxy(m_parts[0]);
}

IpAddrEdit* IpAddrEdit::formField(QWidget* parent, const QString& objectName)
{
    auto* edit = new IpAddrEdit(parent);
    edit->setObjectName(objectName);
    edit->setMinimumHeight(25);
    edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edit->setFocusPolicy(Qt::StrongFocus);
    return edit;
}

QString IpAddrEdit::text() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_parts[0]->text(), m_parts[1]->text(), m_parts[2]->text(), m_parts[3]->text());
}

void IpAddrEdit::setText(const QString& text)
{
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    const bool acceptable = address.match(text).hasMatch();
    const QStringList fields = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        m_parts[i]->setText(acceptable ? fields[i] : QString());
}

void IpAddrEdit::setPartsStyleSheet(const QString& styleSheet)
{
    for (IpPartLineEdit* part : m_parts)
        part->setStyleSheet(styleSheet);
}

int IpAddrEdit::firstOctet() const
{
    return decimalValue(m_parts[0]->text());
}

void IpAddrEdit::setFirstOctet(const QString& text)
{
    m_parts[0]->setText(text);
}

int IpAddrEdit::lastOctet() const
{
    return decimalValue(m_parts[3]->text());
}

void IpAddrEdit::textchangedslot(const QString&)
{
    const QString joined = text();
    if (publishesAddress)
        setCurrentControllerIp(joined);
    emit textchanged(joined);
}

void IpAddrEdit::texteditedslot(const QString&)
{
    emit textedited(text());
}

void IpAddrEdit::cursorPositionChangedslot(int, int)
{
    if (!linkedAddressEdit)
        return;
    const int first = linkedAddressEdit->firstOctet();
    if (first == lastFirstOctet)
        return;
    lastFirstOctet = first;
    if (first >= 1 && first <= 126)
        setText(QStringLiteral("255.0.0.0"));
    else if (first >= 128 && first <= 191)
        setText(QStringLiteral("255.255.0.0"));
    else if (first >= 192 && first <= 223)
        setText(QStringLiteral("255.255.255.0"));
}
