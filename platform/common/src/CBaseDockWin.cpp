/*
 * Builds the dock's own title bar from a label and a hide button, and wires both to the dock.
 * Title changes flow from the dock to the label, and a click on the button goes out as a signal,
 * leaving the dock's visibility to the receiver.
 */
#include <common/CBaseDockWin.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

CBaseDockWin::CBaseDockWin(const QString& title, QWidget* parent)
    : QDockWidget(title, parent)
{
    // QMainWindow::saveState() identifies docks by object name. The name keeps the first title
    // even when the window title changes later.
    setObjectName(title);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dockTitleBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->setSpacing(2);

    // The label lets mouse events through to the dock, which moves, floats
    // and docks on them.
    m_titleLabel = new QLabel(title, bar);
    m_titleLabel->setObjectName(QStringLiteral("dockTitle"));
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_titleLabel, 1);

    m_hideButton = new QToolButton(bar);
    m_hideButton->setObjectName(QStringLiteral("dockHideButton"));
    m_hideButton->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    m_hideButton->setFocusPolicy(Qt::NoFocus);
    m_hideButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    m_hideButton->setToolTip(QStringLiteral("隐藏"));
    layout->addWidget(m_hideButton);

    setTitleBarWidget(bar);

    connect(this, &QWidget::windowTitleChanged, m_titleLabel, &QLabel::setText);
    connect(m_hideButton, &QToolButton::clicked, this, [this] { emit emitTabHide(true); });
}

CBaseDockWin::~CBaseDockWin() = default;

QToolButton* CBaseDockWin::hideButton() const
{
    return m_hideButton;
}
