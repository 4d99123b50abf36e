/*
 * Builds the labels of the status bar and rewrites their texts on demand. The constructor creates
 * them through CreateFields, so the setters have labels to write to from then on. The run state is
 * also kept as a number, which RunState() returns. The labels are children of the bar, so Qt
 * deletes them with it.
 */
#include "CStatusBar.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

QLabel* fixedField(QWidget* parent, const QString& text, int width)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    label->setAlignment(kCentred);
    return label;
}

}  // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent)
{
    CreateFields();
}

CStatusBar::~CStatusBar() = default;

// Measures with the label's own font, so m_ip must exist before the call. The 40 pixels are slack:
// a text 100 pixels wide gives 140.
int CStatusBar::ipFieldWidth(const QString& text) const
{
    return QFontMetrics(m_ip->font()).boundingRect(text).width() + 40;
}

void CStatusBar::CreateFields()
{
    m_help = new QLabel(QStringLiteral("如需帮助,请按F1键"), this);
    // The second argument is a stretch factor, not a width. The fixed-width labels cannot grow, so
    // the help text with its 500 takes up the spare room.
    addPermanentWidget(m_help, 500);

    m_ip = new QLabel(this);
    m_ip->setAlignment(kCentred);
    m_ip->setMinimumWidth(ipFieldWidth(QStringLiteral("当前控制器IP：")));
    addPermanentWidget(m_ip, 0);

    m_run = new QLabel(this);
    m_run->setFixedWidth(60);
    m_run->setAutoFillBackground(true);
    addPermanentWidget(m_run, 80);

    m_online = fixedField(this, QStringLiteral("离线"), 40);
    addPermanentWidget(m_online, 40);
    m_access = fixedField(this, QString(), 80);
    addPermanentWidget(m_access, 60);
    m_caps = fixedField(this, QStringLiteral("小写"), 40);
    addPermanentWidget(m_caps, 40);
    m_num = fixedField(this, QStringLiteral("数字"), 40);
    addPermanentWidget(m_num, 40);
    m_scroll = fixedField(this, QStringLiteral("滚动"), 40);
    addPermanentWidget(m_scroll, 40);
}

void CStatusBar::SetCapsLockState(bool on)
{
    m_caps->setText(on ? QStringLiteral("大写") : QStringLiteral("小写"));
}

void CStatusBar::SetNumLockState(bool on)
{
    // Off empties the text, but the fixed width keeps the neighbouring fields in place.
    m_num->setText(on ? QStringLiteral("数字") : QString());
}

void CStatusBar::SetScrollLockState(bool on)
{
    m_scroll->setText(on ? QStringLiteral("滚动") : QString());
}

void CStatusBar::SetRunState(int state)
{
    if (!m_run)
        return;
    // Stored before the switch, so RunState() also reports values that have no text, such as 3.
    m_runState = state;
    switch (state) {
    case 0:
        m_run->setText(QStringLiteral("停止"));
        break;
    case 1:
        m_run->setText(QStringLiteral("运行"));
        break;
    case 2:
        m_run->setText(QStringLiteral("错误"));
        break;
    case 4:
        m_run->setText(QStringLiteral("断点"));
        break;
    default:
        m_run->clear();
    }
    m_run->setAlignment(kCentred);
}

void CStatusBar::SetOnlineText(const QString& text)
{
    if (m_online)
        m_online->setText(text);
}

void CStatusBar::SetControllerIpText(const QString& text)
{
    if (!m_ip)
        return;
    m_ip->setText(text);
    // Recomputed for each text, so a shorter one lowers the minimum again.
    m_ip->setMinimumWidth(ipFieldWidth(text));
}

void CStatusBar::SetAccessText(const QString& text)
{
    if (m_access)
        m_access->setText(text);
}
