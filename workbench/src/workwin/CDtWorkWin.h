#pragma once
// The work window of one data type: the data type editor (a structure's
// members or an enumeration's values) over the whole area.

#include "CWorkWin.h"

class CDTView;
class QVBoxLayout;

class CDtWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CDtWorkWin(QWidget* parent, const QString& name, bool forward = true);
    ~CDtWorkWin() override;

    int getWinType() const override { return 2; }
    CDtWidget* getDtWidget() override { return m_widget; }
    void setWinName(const QString& name) override;
    void setEdited(bool edited) override;
    void setProjected(bool protect) override;
    void copy() override;
    void cut() override;
    void paste() override;
    void del() override;
    void undo() override;
    void redo() override;
    bool load() override;
    void getUndoRedoFlag(bool& undo, bool& redo) override;
    void refreshMenuState() override;
    // The table's selection, by the class of the type.
    QString GetSelectString() override;

public slots:
    void OnUpdate() override;

private:
    // The table while it has the focus, else null.
    CDTView* focusedView() const;

    CDtWidget* m_widget = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
