#include "core/CIPInputWidget.h"

#include "core/NodeUi.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>

namespace {

const char kPlainStyle[] = "background:white;border:transparent;";

}  // namespace

CIPInputWidget::CIPInputWidget(QWidget* parent) : QLineEdit(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("octet%1").arg(i));
        field->setFrame(false);
        field->setMinimumWidth(28);
        field->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        field->installEventFilter(this);
        // Up to 1000 so that a fourth digit or a value above 255 reaches the
        // warning instead of vanishing; letters never pass.
        field->setValidator(new QIntValidator(0, 1000, field));
        field->setStyleSheet(QLatin1String(kPlainStyle));
        connect(field, &QLineEdit::textChanged, this, &CIPInputWidget::SlotTextChange);
        row->addWidget(field);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setMaximumWidth(10);
            dot->setFixedHeight(18);
            dot->setStyleSheet(QLatin1String(kPlainStyle));
            row->addWidget(dot);
        }
        field->clearFocus();
        field->setContextMenuPolicy(Qt::NoContextMenu);
        m_octets[i] = field;
    }
    m_octets[0]->setStyleSheet(
        QStringLiteral("background:white;\nborder:transparent;\nborder-left:1px solid rgb(120, 120, 120);\n"));
    m_octets[3]->setStyleSheet(
        QStringLiteral("background:white;\nborder:transparent;\nborder-right:1px solid rgb(120, 120, 120);\n"));
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    resize(sizeHint());
}

CIPInputWidget::~CIPInputWidget() = default;

void CIPInputWidget::setIPAddress(const QString& text)
{
    // A fill is no typing: the keyboard focus stays where it is.
    const bool wasFilling = m_filling;
    m_filling = true;
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        m_octets[i]->setText(QString::number(parts.at(i).toInt()));
    m_filling = wasFilling;
}

QString CIPInputWidget::getIPAddress() const
{
    QStringList parts;
    for (QLineEdit* field : m_octets)
        parts << QString::number(field->text().toInt());
    return parts.join(QLatin1Char('.'));
}

QString CIPInputWidget::getOctetText(int index) const
{
    return index >= 0 && index < 4 ? m_octets[index]->text() : QString();
}

bool CIPInputWidget::hasEmptyOctet() const
{
    for (QLineEdit* field : m_octets)
        if (field->text().isEmpty())
            return true;
    return false;
}

int CIPInputWidget::octetIndex(const QWidget* widget) const
{
    for (int i = 0; i < 4; ++i)
        if (m_octets[i] == widget)
            return i;
    return -1;
}

void CIPInputWidget::setOctetsModified(bool modified)
{
    setModified(modified);
    for (QLineEdit* field : m_octets)
        field->setModified(modified);
}

void CIPInputWidget::focusNext(int index)
{
    if (index < 0 || index > 2)
        return;
    QLineEdit* next = m_octets[index + 1];
    next->setFocus();
    next->setCursorPosition(0);
    next->selectAll();
}

void CIPInputWidget::focusPrevious(int index)
{
    if (index < 1 || index > 3)
        return;
    QLineEdit* previous = m_octets[index - 1];
    previous->setFocus();
    previous->setCursorPosition(previous->text().size());
}

void CIPInputWidget::SlotTextChange(QString strText)
{
    emit textChanged(QString());
    const int index = octetIndex(qobject_cast<QWidget*>(sender()));
    if (index < 0)
        return;
    QLineEdit* field = m_octets[index];
    if (strText.toInt() > 255) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("提示"),
                     strText + QStringLiteral("不是有效项，请指定介于0-255之间的值！"));
        field->setText(QStringLiteral("255"));
        if (!m_filling)
            field->setFocus();
        field->setCursorPosition(0);
        return;
    }
    if (!m_filling && index < 3 && strText.size() > 2 && field->cursorPosition() == strText.size()) {
        field->setText(QString::number(strText.toInt()));
        focusNext(index);
    }
}

bool CIPInputWidget::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    const int index = octetIndex(field);
    if (index < 0)
        return QLineEdit::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        if (field->text().isEmpty())
            field->setText(QStringLiteral("0"));
        bool anyFocused = false;
        for (QLineEdit* other : m_octets) {
            if (other->hasFocus()) {
                anyFocused = true;
                continue;
            }
            const QString normal = QString::number(other->text().toInt());
            if (other->text() != normal)
                other->setText(normal);
        }
        if (!anyFocused)
            emit editsFocusOut();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = field->text();
    const int cursor = field->cursorPosition();
    switch (key->key()) {
    case Qt::Key_Period:
        if (!text.isEmpty() && !field->hasSelectedText())
            focusNext(index);
        return false;
    case Qt::Key_0: case Qt::Key_1: case Qt::Key_2: case Qt::Key_3: case Qt::Key_4:
    case Qt::Key_5: case Qt::Key_6: case Qt::Key_7: case Qt::Key_8: case Qt::Key_9:
        if (!field->hasSelectedText() && text.size() >= 3) {
            if (cursor == text.size())
                focusNext(index);
            return true;
        }
        return false;
    case Qt::Key_Backspace:
        if (text.isEmpty() || cursor == 0)
            focusPrevious(index);
        return false;
    case Qt::Key_Left:
        if (cursor == 0)
            focusPrevious(index);
        return false;
    case Qt::Key_Right:
        if (cursor == text.size() && !text.isEmpty() && !field->hasSelectedText())
            focusNext(index);
        return false;
    default:
        return false;
    }
}
