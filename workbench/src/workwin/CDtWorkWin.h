#pragma once
// The work window of one data type (structure or enumeration).

#include "CWorkWin.h"

class QVBoxLayout;

class CDtWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CDtWorkWin(QWidget* parent, const QString& name, bool forward = true);
    ~CDtWorkWin() override;

    int getWinType() const override { return 2; }

private:
    QVBoxLayout* m_layout = nullptr;
};
