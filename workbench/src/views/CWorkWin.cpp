#include "CWorkWin.h"

#include "../CEditorMainWin.h"

#include <projdata/CPOU.h>

#include <QCloseEvent>

CWorkWin::CWorkWin(QWidget* parent) : QWidget(parent) {}

CWorkWin::~CWorkWin() = default;

void CWorkWin::setWinName(const QString& name)
{
    m_name = name;
    setWindowTitle(name);
}

void CWorkWin::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        // Closed by the user: the main window takes it out of its registry
        // and the Window menu the same way as when it closes it itself.
        CEditorMainWin* mainWin = nullptr;
        if (GetEditorMainWin(mainWin))
            mainWin->CloseWorkWinByName(m_name);
    }
    QWidget::closeEvent(event);
}

CPouWorkWin::CPouWorkWin(CPOU* pou, QWidget* parent) : CWorkWin(parent), m_pou(pou) {}

CPOU* CPouWorkWin::getPou()
{
    return m_pou.data();
}

int CPouWorkWin::GetPOULanguage() const
{
    return m_pou ? int(m_pou->GetPOULanguage()) : -1;
}

namespace {

WorkWinMaker& maker()
{
    static WorkWinMaker m;
    return m;
}

}  // namespace

void SetWorkWinFactory(WorkWinMaker m)
{
    maker() = std::move(m);
}

CWorkWin* CreateWorkWin(int type, QWidget* parent, const QString& name, int flag)
{
    return maker() ? maker()(type, parent, name, flag) : nullptr;
}
