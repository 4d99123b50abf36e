#include <projdata/CFrameLocker.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

CFrameLocker::CFrameLocker(CEditorMainWinBase* mainWin) : m_mainWin(mainWin), m_wasBusy(CAppGlobalFunc::IsUiBusy())
{
    CAppGlobalFunc::SetUiBusy(true);
}

CFrameLocker::~CFrameLocker()
{
    CAppGlobalFunc::SetUiBusy(m_wasBusy);
}

CEditorMainWinBase* CFrameLocker::mainWin() const
{
    return m_mainWin.data();
}
