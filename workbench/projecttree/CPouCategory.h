#pragma once
// The POU category chooser of the new-POU dialog. This system has no POU
// categories: the list is empty and the dialog changes nothing.

#include <QDialog>

class QTreeView;

class CPouCategory : public QDialog {
    Q_OBJECT
public:
    explicit CPouCategory(QWidget* parent = nullptr);

public slots:
    void doAccept();

private:
    QTreeView* m_tree = nullptr;
};
