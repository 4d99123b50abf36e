#include "CDtWorkWin.h"

#include <QVBoxLayout>

CDtWorkWin::CDtWorkWin(QWidget* parent, const QString& name, bool forward) : CWorkWin(parent, name)
{
    Q_UNUSED(forward)
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

CDtWorkWin::~CDtWorkWin() = default;
