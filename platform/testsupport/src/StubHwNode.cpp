/*
 * Acts as a hardware node in tests by writing the calls it receives as text lines into one list,
 * in order of arrival, so that a test can compare the sequence. Opening a module also fills the
 * given tab widget with two fixed pages, one of mixed controls and tables and one with a tree,
 * which gives code that walks the pages known content. A test steers the answers through
 * refusePages and selectText.
 */
#include <testsupport/StubHwNode.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace vp::test {

StubHwNode::StubHwNode(QObject* parent) : CUnknown(parent) {}

bool StubHwNode::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    // Logged before the refusal check, so a refused open shows up as well.
    calls << QStringLiteral("onOpenModule %1 %2").arg(pageName).arg(pageIndex);
    if (refusePages || !tabs)
        return false;
    while (tabs->count() > 0) {
        // removeTab only detaches the page, so its pointer is taken first and the page is deleted
        // by hand.
        QWidget* page = tabs->widget(0);
        tabs->removeTab(0);
        delete page;
    }
    auto* tablePage = new QWidget;
    auto* layout = new QVBoxLayout(tablePage);
    auto* table = new QTableView(tablePage);
    auto* model = new QStandardItemModel(5, 4, table);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("%1,%2").arg(r).arg(c)));
    table->setModel(model);
    layout->addWidget(table);
    layout->addWidget(new QPushButton(QStringLiteral("应用"), tablePage));
    layout->addWidget(new QSpinBox(tablePage));
    auto* combo = new QComboBox(tablePage);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox(QStringLiteral("启用"), tablePage));
    layout->addWidget(new QLineEdit(QStringLiteral("192.168.0.1"), tablePage));
    auto* grid = new QTableWidget(2, 2, tablePage);
    auto* cellCombo = new QComboBox;
    cellCombo->addItems({QStringLiteral("X"), QStringLiteral("Y")});
    // The table takes ownership of the combo box, which is therefore made without a parent.
    grid->setCellWidget(0, 1, cellCombo);
    layout->addWidget(grid);
    tabs->addTab(tablePage, QStringLiteral("参数"));

    auto* tree = new QTreeView;
    auto* treeModel = new QStandardItemModel(0, 3, tree);
    for (int i = 1; i <= 3; ++i) {
        QList<QStandardItem*> row{new QStandardItem(QString::number(i)), new QStandardItem(QStringLiteral("名%1").arg(i)),
                                  new QStandardItem(QStringLiteral("值%1").arg(i))};
        treeModel->appendRow(row);
        // Only row 2 gets a child, so the tree has three top rows and one nested row. The model
        // now owns row.first(), but the pointer stays valid.
        if (i == 2)
            row.first()->appendRow({new QStandardItem(QStringLiteral("4")), new QStandardItem(QStringLiteral("名4")),
                                    new QStandardItem(QStringLiteral("值4"))});
    }
    tree->setModel(treeModel);
    // Comes after the model is filled and set, because it expands only what is there at that
    // moment.
    tree->expandAll();
    tabs->addTab(tree, QStringLiteral("诊断"));
    // An index outside the two pages falls back to the first: 1 shows the tree, while 2 or -1
    // shows page 0.
    tabs->setCurrentIndex(pageIndex >= 0 && pageIndex < tabs->count() ? pageIndex : 0);
    return true;
}

void StubHwNode::onTabSheetChange(int index)
{
    calls << QStringLiteral("onTabSheetChange %1").arg(index);
}

void StubHwNode::setEdited(bool edited)
{
    calls << (edited ? QStringLiteral("setEdited true") : QStringLiteral("setEdited false"));
}

void StubHwNode::showOrHidePVField(bool show)
{
    calls << (show ? QStringLiteral("showOrHidePVField true") : QStringLiteral("showOrHidePVField false"));
}

void StubHwNode::RefreshOnlineValue()
{
    calls << QStringLiteral("RefreshOnlineValue");
}

void StubHwNode::collectVarsForOnline()
{
    calls << QStringLiteral("collectVarsForOnline");
}

void StubHwNode::removeVarsFromOnlie()
{
    calls << QStringLiteral("removeVarsFromOnlie");
}

void StubHwNode::UpdateParmEnabledSpecific(QWidget* page)
{
    calls << QStringLiteral("UpdateParmEnabledSpecific %1").arg(page ? page->metaObject()->className() : "null");
}

void StubHwNode::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    // The flags are cast to int because arg(char) would insert the character itself; find("pump",
    // 1, 0, true) logs "find pump 1 0 1".
    calls << QStringLiteral("find %1 %2 %3 %4").arg(text).arg(int(wholeWord)).arg(int(caseSensitive)).arg(all);
}

QString StubHwNode::getCurrentSelectText()
{
    // Unlike the calls above, this one leaves no line in the log.
    return selectText;
}

}  // namespace vp::test
