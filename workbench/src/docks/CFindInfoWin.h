#pragma once
// "查找结果": the hits of a find, one row each in arrival order (output
// window 2).

#include <QTreeWidget>

class CDisplayInfo;

class CFindInfoWin : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFindInfoWin(QWidget* mainWin = nullptr);
    void doClear();
    // The list or one of its children has the keyboard focus.
    bool hasFocusedChild() const;

public slots:
    void doUpateDispInfo(CDisplayInfo& info);
};
