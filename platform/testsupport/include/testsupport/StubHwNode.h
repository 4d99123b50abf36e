#pragma once
// A hardware node with two property pages for tests of the hardware work
// window: page 0 a table page (a QTableView on a QStandardItemModel of
// 5 x 4 cells "r,c", a push button, spin box, combo box, check box, line
// edit and a QTableWidget with a combo box in cell (0, 1)), page 1 a tree
// page (a QTreeView on a QStandardItemModel whose column 0 items are
// numbered "1", "2", "3" and, below "2", "4"). Every node operation is
// counted.

#include <core/CUnknown.h>

#include <QMap>
#include <QString>
#include <QStringList>

class QTabWidget;

namespace vp::test {

class StubHwNode : public CUnknown {
    Q_OBJECT
public:
    explicit StubHwNode(QObject* parent = nullptr);

    // Calls by name ("onOpenModule", "setEdited true", "RefreshOnlineValue",
    // ...), in order.
    QStringList calls;
    int count(const QString& call) const { return calls.count(call); }
    QString selectText = QStringLiteral("Stub.Sel");
    // onOpenModule fails while set.
    bool refusePages = false;

    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    void onTabSheetChange(int index) override;
    void setEdited(bool edited) override;
    void showOrHidePVField(bool show) override;
    void RefreshOnlineValue() override;
    void collectVarsForOnline() override;
    void removeVarsFromOnlie() override;
    void UpdateParmEnabledSpecific(QWidget* page) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
};

}  // namespace vp::test
