#pragma once
// What the tool's windows share: the style sheet of the main dialog (the
// route dialog carries it too) and the tool's icon.

#include <QIcon>
#include <QString>

namespace vptools {

QString dialogStyleSheet();
QIcon toolIcon();

} // namespace vptools
