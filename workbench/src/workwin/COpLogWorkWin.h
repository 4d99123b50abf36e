#pragma once
// The operation log of the project as a tree: a day, under it the log
// groups (one per opening of the project), under each its entries.

#include "CWorkWin.h"

class QStandardItemModel;
class QTreeView;

class COpLogWorkWin : public CWorkWin {
    Q_OBJECT
public:
    COpLogWorkWin(QWidget* parent, const QString& name);
    ~COpLogWorkWin() override;

    int getWinType() const override { return 28; }
    // Builds the tree anew; true when it holds at least one day and the
    // newest group is open.
    bool load() override;
    bool save() override { return true; }
    void refreshMenuState() override;

    QTreeView* treeView() const { return m_tree; }

private:
    QTreeView* m_tree = nullptr;
};
