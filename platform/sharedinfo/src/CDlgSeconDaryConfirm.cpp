/*
 * Asks the user to confirm an action with a warning in which refusing is the easy answer.
 * SetDlgTitle and SetTipInfo just store their texts; OnInitDialog puts them on screen and sizes
 * the label. It must therefore run after both setters and before the dialog is shown, and again if
 * a text changes.
 */
#include <sharedinfo/CDlgSeconDaryConfirm.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CDlgSeconDaryConfirm::CDlgSeconDaryConfirm(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("tip"));
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setMinimumWidth(300);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    // Without this, tabbing to OK would make it the default button. As it is, Enter keeps meaning
    // Cancel.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* text = new QHBoxLayout;
    text->addWidget(icon);
    text->addWidget(m_tipLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(text);
    layout->addLayout(buttons);
}

void CDlgSeconDaryConfirm::SetDlgTitle(const QString& title)
{
    m_title = title;
}

void CDlgSeconDaryConfirm::SetTipInfo(const QString& tip)
{
    m_tip = tip;
}

void CDlgSeconDaryConfirm::OnInitDialog()
{
    setWindowTitle(m_title);
    m_tipLabel->setText(m_tip);
    // A tip reads as one sentence: the label is as wide as its longest line
    // (a word-wrapping label would break it at about half its width), up to
    // most of the screen.
    int widest = 0;
    // Explicit line breaks in the tip are respected, so the lines are measured one by one.
    for (const QString& line : m_tip.split(QLatin1Char('\n')))
        widest = qMax(widest, m_tipLabel->fontMetrics().horizontalAdvance(line));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 4 / 5 : widest;
    // On a screen with 1920 usable pixels room is 1536: a longest line of 100 gives 300, one of
    // 500 gives 502, and one of 2000 gives 1536 and wraps.
    m_tipLabel->setMinimumWidth(qMax(300, qMin(widest + 2, room)));
    // Focus starts on Cancel, so a key pressed by reflex does not confirm.
    m_cancel->setFocus(Qt::OtherFocusReason);
    adjustSize();
}

QString CDlgSeconDaryConfirm::tipText() const
{
    // Reads the label, so it is empty until OnInitDialog has run.
    return m_tipLabel->text();
}
