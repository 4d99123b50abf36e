#pragma once
// Holds the workbench busy for a scope: user input is dropped from the
// constructor to the destructor (CAppGlobalFunc::SetUiBusy), while the
// code inside may still serve the event loop for timers and painting. The
// main window may be null (no workbench, as in a console program or a
// test); the flag is set all the same, and the earlier value of the flag is
// put back at the end, so lockers nest.

#include <QPointer>

class CEditorMainWinBase;

class CFrameLocker {
public:
    explicit CFrameLocker(CEditorMainWinBase* mainWin);
    ~CFrameLocker();
    CFrameLocker(const CFrameLocker&) = delete;
    CFrameLocker& operator=(const CFrameLocker&) = delete;

    // The window the locker was made for; null when there was none or it has
    // gone meanwhile.
    CEditorMainWinBase* mainWin() const;

private:
    QPointer<CEditorMainWinBase> m_mainWin;
    bool m_wasBusy = false;
};
