#pragma once
// The library manager window: the library browser over the whole area.

#include "CWorkWin.h"

class CLibMgrWorkWin;

class CLibWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CLibWorkWin(QWidget* parent, const QString& name);

    int getWinType() const override { return 26; }
    QWidget* getLibWidget() override;
    void refreshMenuState() override;
    CLibMgrWorkWin* browser() const { return m_browser; }

private:
    CLibMgrWorkWin* m_browser = nullptr;
};
