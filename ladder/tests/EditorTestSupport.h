#pragma once
// The workbench as the LD editor sees it in the tests: a main window with
// the edit actions, the LD tool bar and the zoom action, all enabled until
// the editor refreshes them; it is the main window while it lives.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QAction>
#include <QMap>
#include <QStringList>

namespace ldtest {

// The workbench as the editor sees it: the edit actions, the LD tool bar
// and the zoom action, all enabled until the editor refreshes them.
class TestMainWin : public CEditorMainWinBase {
public:
    TestMainWin()
    {
        for (int id : {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900})
            m_edit.insert(id, new QAction(QString::number(id), this));
        for (int id = 80000; id <= 81200; id += 100)
            m_tool.insert(id, new QAction(QString::number(id), this));
        m_all = m_edit;
        m_all.insert(21000, new QAction(QStringLiteral("zoom"), this));
        CAppGlobalFunc::SetMainFrmHwnd(this);
    }
    ~TestMainWin() override { CAppGlobalFunc::SetMainFrmHwnd(nullptr); }
    QMap<int, QAction*> GetActionMap() const override { return m_all; }
    QMap<int, QAction*> GetEditActionMap() const override { return m_edit; }
    QMap<int, QAction*> GetToolBarActionMap(int language) const override
    {
        return language == 0 ? m_tool : QMap<int, QAction*>();
    }
    QObject* GetProMgrDock() const override { return nullptr; }
    QMdiArea* GetWorkArea() const override { return nullptr; }
    bool IsEditAllowed() const override { return true; }
    void enableAll()
    {
        for (QAction* a : m_all)
            a->setEnabled(true);
        for (QAction* a : m_tool)
            a->setEnabled(true);
    }
    QStringList enabledTools() const
    {
        QStringList ids;
        for (auto it = m_tool.cbegin(); it != m_tool.cend(); ++it)
            if (it.value()->isEnabled())
                ids << QString::number(it.key());
        return ids;
    }

    QMap<int, QAction*> m_edit;
    QMap<int, QAction*> m_tool;
    QMap<int, QAction*> m_all;
};

}  // namespace ldtest
