#include "CWorkWin.h"

CWorkWin::CWorkWin(QWidget* parent) : QWidget(parent) {}

CWorkWin::~CWorkWin() = default;

void CWorkWin::setWinName(const QString& name)
{
    m_name = name;
    setWindowTitle(name);
}
