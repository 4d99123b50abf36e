#include "CFindInfoWin.h"

#include <projdata/CDisplayInfo.h>
#include <projdata/VpCodes.h>

#include <QApplication>

CFindInfoWin::CFindInfoWin(QWidget* mainWin) : QTreeWidget(mainWin)
{
    setObjectName(QStringLiteral("findInfoWin"));
    setRootIsDecorated(false);
    setHeaderHidden(true);
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this,
            &CFindInfoWin::doUpateDispInfo);
}

void CFindInfoWin::doClear()
{
    clear();
}

bool CFindInfoWin::hasFocusedChild() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void CFindInfoWin::doUpateDispInfo(CDisplayInfo& info)
{
    if (info.getDisplayMode() == vp::DisplayMode::Clear) {
        doClear();
        return;
    }
    addTopLevelItem(new QTreeWidgetItem({info.getDispalyMsg()}));
}
