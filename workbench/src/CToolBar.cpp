#include "CToolBar.h"

#include <QAction>

CToolBar::CToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

CToolBar::~CToolBar() = default;

CMainToolBar::CMainToolBar(const QString& title, QWidget* parent) : CToolBar(title, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

const QList<int>& CMainToolBar::ButtonIds()
{
    static const QList<int> ids = {10100, 10200, 10400, 0,     20300, 20400, 20500, 20600, 0,     20100,
                                   20200, 0,     20700, 21000, 0,     30000, 50000, 50300, 51200, 51300,
                                   50400, 0,     50600, 51000, 50900, 51100, 0,     20900};
    return ids;
}

void CMainToolBar::AddMenuActions(QMap<int, QAction*> actions)
{
    if (actions.isEmpty())
        return;
    for (const int id : ButtonIds()) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        if (QAction* action = actions.value(id, nullptr))
            addAction(action);
    }
}
