/*
 * Sets up a flat, text-only button and turns its click into a signal carrying its text.
 */
#include <common/CDockButton.h>

CDockButton::CDockButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] { emit sendClick(text()); });
}

CDockButton::~CDockButton() = default;
