#pragma once
// The work window of one global variable group: the group's table. The
// task diagnosis group ("TaskDiagGroup") and a library's group (a name
// with "[") are shown protected.

#include "CWorkWin.h"

class QVBoxLayout;

class CGVarWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CGVarWorkWin(QWidget* parent, const QString& name, bool forward = true);
    ~CGVarWorkWin() override;

    int getWinType() const override { return 5; }
    CGlobalVarView* getGVarView() override { return m_view; }
    void setEdited(bool edited) override;
    void setShow(bool show) override;
    void setProjected(bool protect) override;
    void varSynchron() override;
    void copy() override;
    void cut() override;
    void paste() override;
    void del() override;
    void undo() override;
    void redo() override;
    bool load() override;
    void refreshRTValue() override;
    void showRTValueField(bool show) override;
    void getUndoRedoFlag(bool& undo, bool& redo) override;
    void refreshMenuState() override;
    // The current cell of the group's table.
    QString GetSelectString() override;

    // The group's name: the window name cut before "[", upper-cased.
    static QString GroupNameOf(const QString& windowName);
    static bool IsTaskDiagGroup(const QString& name);

public slots:
    void OnUpdate() override;
    void setActived(bool isActived) override;

private:
    bool focused() const;

    CGlobalVarView* m_view = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
