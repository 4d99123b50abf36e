/*
 * Builds the chart editor's dialogs for step times and comments, the language of a new action or
 * transition, the removal of actions, and the step display options. They collect the input in
 * their own members or in lists owned by the caller; none of them writes to a step or a POU, so
 * the caller applies the result after accept. The constructors mostly lay out widgets, and
 * InitControls, InitTable or Prepare fills in the data once it has been set. TimeOverview and
 * dlgoption find their on_ slots through object names, so a widget's name is part of the wiring.
 */
#include <sfc/SFCDialogs.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCStep.h>

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A title bar with a close button only.
void closeButtonOnly(QDialog* dialog)
{
    // Replaces the whole flag set. The customize hint switches off the platform's default buttons,
    // so only those named here appear.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// The row has no parent yet. Adding it to a dialog's layout hands the label and the field to that
// dialog.
QHBoxLayout* rowOf(const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label));
    row->addWidget(field);
    return row;
}

// The tables' look: the selected row in the options' highlight colour,
// grey header and grid.
QString tableStyleSheet()
{
    // Read when the sheet is built, so a later change of the option does not reach a table styled
    // before. A colour of 0, 120, 215 gives rgb(0, 120, 215).
    const QColor high = COptionsInfo::GetClrHighLight();
    return QStringLiteral("QTableWidget::item:selected {background-color:rgb(%1, %2, %3);}"
                          "QTableWidget QHeaderView::section {background: lightGray;}"
                          "QTableWidget {gridline-color:lightGray;}")
        .arg(high.red())
        .arg(high.green())
        .arg(high.blue());
}

// A cell's whole text at the mouse cursor.
void showCellToolTip(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    // The model's text is complete even where the view has cut it to the column width.
    QString text = index.data().toString();
    CAppGlobalFunc::ElidedToolTipText(text);
    QToolTip::showText(QCursor::pos(), text);
}

}  // namespace

// --- step properties ---------------------------------------------------------------------------

CStepOptionDialog::CStepOptionDialog(bool readOnly, QWidget* parent)
    : QDialog(parent), m_bReadOnly(readOnly), m_pMinEdit(new QLineEdit), m_pMaxEdit(new QLineEdit),
      m_pCommentEdit(new QTextEdit)
{
    closeButtonOnly(this);
    setWindowTitle(QStringLiteral("步属性"));
    setFixedSize(260, 180);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rowOf(QStringLiteral("最小时间"), m_pMinEdit));
    // The maximum time is carried through, not edited.
    auto* maxRow = new QHBoxLayout;
    auto* maxLabel = new QLabel(QStringLiteral("最大时间"));
    maxRow->addWidget(maxLabel);
    maxRow->addWidget(m_pMaxEdit);
    maxLabel->hide();
    // Hidden and disabled, the edit still emits textChanged when InitControls sets it, so its slot
    // runs like that of the visible edit.
    m_pMaxEdit->hide();
    m_pMaxEdit->setEnabled(false);
    layout->addLayout(maxRow);
    layout->addWidget(new QLabel(QStringLiteral("注释")));
    m_pCommentEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // InitControls sets the comment again, which brings in a text assigned after construction.
    m_pCommentEdit->setPlainText(m_strComment);
    layout->addWidget(m_pCommentEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CStepOptionDialog::doAccept);
    connect(cancel, &QPushButton::clicked, this, &CStepOptionDialog::doReject);
    connect(m_pMinEdit, &QLineEdit::textChanged, this, &CStepOptionDialog::doMinTimeTextChanged);
    connect(m_pMaxEdit, &QLineEdit::textChanged, this, &CStepOptionDialog::doMaxTimeTextChanged);
    // Locks the fields only; both buttons keep working.
    if (m_bReadOnly) {
        m_pMinEdit->setEnabled(false);
        m_pCommentEdit->setEnabled(false);
    }
}

// Call after the time and comment strings have been assigned and before the dialog is shown.
void CStepOptionDialog::InitControls()
{
    if (m_bReadOnly) {
        m_pMinEdit->setEnabled(false);
        m_pMaxEdit->setEnabled(false);
        m_pCommentEdit->setEnabled(false);
    }
    // Both texts first: setting one edit must not lose the other's.
    const QString minTime = m_strMinTime;
    const QString maxTime = m_strMaxTime;
    m_pMinEdit->setText(minTime);
    m_pMaxEdit->setText(maxTime);
    m_strMinTime = minTime;
    m_strMaxTime = maxTime;
    m_pCommentEdit->setPlainText(m_strComment);
}

void CStepOptionDialog::doAccept()
{
    // The comment is fetched on OK alone, so cancelling leaves m_strComment as it was set.
    m_strComment = m_pCommentEdit->toPlainText();
    accept();
}

// --- time overview -----------------------------------------------------------------------------

struct TimeOverview::Form {
    // Plain pointers: the widgets are children of the dialog and Qt deletes them, while the
    // destructor deletes just this struct.
    QTableWidget* tableWidget;
    QLabel* stepNameLabel;
    QLineEdit* MinTimeEdit;
    QLabel* MaxTimeLabel;
    QLineEdit* MaxTimeEdit;
};

TimeOverview::TimeOverview(QList<int>* changedRows, QList<CSFCStep*>* steps, bool readOnly, QWidget* parent)
    : QDialog(parent), ui(new Form), m_pSteps(steps), m_pChangedRows(changedRows), m_bReadOnly(readOnly)
{
    setObjectName(QStringLiteral("TimeOverview"));
    resize(351, 280);
    setSizeGripEnabled(false);
    auto tr = [](const char* text) { return QCoreApplication::translate("TimeOverview", text); };
    setWindowTitle(tr("时间总览"));
    // Returns the pointer with its own type, so a widget can be created, named and stored in a
    // typed member in one expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    ui->tableWidget = named(new QTableWidget(this), "tableWidget");
    // Positions are fixed for the 351 by 280 size set above; InitTable later locks the dialog to
    // its size.
    ui->tableWidget->setGeometry(9, 20, 333, 161);
    // The cells are not edited in place. The time of the current row is changed in the edit below
    // the table and copied back.
    ui->tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableWidget->horizontalHeader()->setDefaultSectionSize(66);
    ui->tableWidget->horizontalHeader()->setHighlightSections(false);
    ui->tableWidget->horizontalHeader()->setProperty("showSortIndicator", false);
    ui->tableWidget->horizontalHeader()->setStretchLastSection(true);
    ui->tableWidget->verticalHeader()->setVisible(false);

    auto* layoutWidget = named(new QWidget(this), "layoutWidget");
    layoutWidget->setGeometry(10, 190, 332, 21);
    auto* horizontal = named(new QHBoxLayout(layoutWidget), "horizontalLayout");
    horizontal->setSpacing(5);
    horizontal->setContentsMargins(0, 0, 0, 0);
    auto* nameLabel = named(new QLabel(tr("步名称"), layoutWidget), "NameLabel");
    nameLabel->setMinimumWidth(52);
    ui->stepNameLabel = named(new QLabel(layoutWidget), "stepNameLabel");
    ui->stepNameLabel->setMinimumWidth(273);
    horizontal->addWidget(nameLabel, 1);
    horizontal->addWidget(ui->stepNameLabel, 7);

    auto* layoutWidget1 = named(new QWidget(this), "layoutWidget1");
    layoutWidget1->setGeometry(10, 220, 331, 22);
    auto* horizontal2 = named(new QHBoxLayout(layoutWidget1), "horizontalLayout_2");
    horizontal2->setSpacing(9);
    horizontal2->setContentsMargins(0, 0, 0, 0);
    horizontal2->addWidget(named(new QLabel(tr("最小时间"), layoutWidget1), "MinTimeLabel"));
    ui->MinTimeEdit = named(new QLineEdit(layoutWidget1), "MinTimeEdit");
    horizontal2->addWidget(ui->MinTimeEdit);
    ui->MaxTimeLabel = named(new QLabel(tr("最大时间"), layoutWidget1), "MaxTimeLabel");
    horizontal2->addWidget(ui->MaxTimeLabel);
    ui->MaxTimeEdit = named(new QLineEdit(layoutWidget1), "MaxTimeEdit");
    ui->MaxTimeEdit->setEnabled(false);
    horizontal2->addWidget(ui->MaxTimeEdit);

    auto* ok = named(new QPushButton(tr("确定"), this), "OKButton");
    ok->setGeometry(176, 250, 75, 23);
    auto* cancel = named(new QPushButton(tr("取消"), this), "CancelButton");
    cancel->setGeometry(267, 250, 75, 23);
    // Cancel is connected by hand, while OK, the table and the time edit get their slots by name
    // in the next call.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must come after the widgets have been created and named, since it matches the on_<object
    // name>_<signal> slots with the children that exist now. Renaming a widget without its slot
    // would cut the connection.
    QMetaObject::connectSlotsByName(this);

    // The name label is cut to its laid-out width before the dialog is shown.
    horizontal->activate();
    horizontal2->activate();
    // The list belongs to the caller and starts empty for this session. It is reduced to the real
    // changes only when OK is pressed.
    if (m_pChangedRows)
        m_pChangedRows->clear();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
}

TimeOverview::~TimeOverview()
{
    delete ui;
}

QTableWidget* TimeOverview::table() const
{
    return ui->tableWidget;
}

QLineEdit* TimeOverview::minTimeEdit() const
{
    return ui->MinTimeEdit;
}

QLabel* TimeOverview::stepNameLabel() const
{
    return ui->stepNameLabel;
}

// Fills the table from the step list; a null list counts as empty. Calling it again rebuilds the
// table from the beginning.
void TimeOverview::InitTable()
{
    if (m_bReadOnly) {
        ui->MinTimeEdit->setEnabled(false);
        ui->MaxTimeEdit->setEnabled(false);
    }
    QTableWidget* table = ui->tableWidget;
    const int rows = m_pSteps ? m_pSteps->size() : 0;
    // Filled quietly; the first row becomes current once every cell exists.
    table->blockSignals(true);
    // Removes the header texts along with the items, which is why the labels are set again below.
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("步"), QStringLiteral("最小时间")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        // A null step still gets a row with empty cells, so that row numbers stay equal to indexes
        // in the step list.
        const CSFCStep* step = m_pSteps->at(i);
        table->setItem(i, 0, new QTableWidgetItem(step ? step->GetStepName() : QString()));
        table->setItem(i, 1, new QTableWidgetItem(step ? step->GetMinTime() : QString()));
    }
    table->blockSignals(false);
    // Selecting the first cell, with the signals on again, runs the current item slot, which sets
    // the current row and fills the edits. An empty table sends no such signal, so the row is
    // reset by hand.
    if (rows == 0)
        m_nCurrentRow = -1;
    else
        table->setCurrentCell(0, 0);

    setStyleSheet(tableStyleSheet());
    table->setFocus();
    // The view emits entered only while the mouse is tracked.
    table->setMouseTracking(true);
    // The unique flag keeps a repeated InitTable from connecting the slot twice.
    connect(table, &QTableWidget::entered, this, &TimeOverview::showToolTip, Qt::UniqueConnection);
    table->setFont(table->font());
    setFixedSize(size());
    ui->MaxTimeLabel->hide();
    ui->MaxTimeEdit->hide();
}

void TimeOverview::on_tableWidget_currentItemChanged(QTableWidgetItem*, QTableWidgetItem*)
{
    QTableWidget* table = ui->tableWidget;
    const int r = table->currentIndex().row();
    // Stored even when it is -1, so that on_MinTimeEdit_editingFinished finds no row to write to.
    m_nCurrentRow = r;
    if (r < 0 || !m_pSteps || r >= m_pSteps->size())
        return;
    auto cellText = [table](int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    const CSFCStep* step = m_pSteps->at(r);
    // Taken from the step, since the table has no column for it.
    m_strMaxTime = step ? step->GetMaxTime() : QString();
    // The changed rows and the two lists of new times run in parallel, with entry k in each
    // describing the same row. A row is entered as soon as it becomes current: visiting 0, 3 and 1
    // gives 0, 3, 1, with row 3 at k = 1. Rows left unedited are dropped on OK.
    const int k = m_pChangedRows ? m_pChangedRows->indexOf(r) : -1;
    if (k >= 0) {
        m_newMinTimes[k] = cellText(r, 1);
        m_newMaxTimes[k] = m_strMaxTime;
    } else if (m_pChangedRows) {
        m_pChangedRows->append(r);
        m_newMinTimes.append(cellText(r, 1));
        m_newMaxTimes.append(m_strMaxTime);
    }
    m_strStepName = cellText(r, 0);
    m_strMinTime = cellText(r, 1);
    UpdateNameLabel();
    // Setting the text in code does not emit editingFinished, so this does not write back into the
    // table.
    ui->MinTimeEdit->setText(m_strMinTime);
    ui->MaxTimeEdit->setText(m_strMaxTime);
}

void TimeOverview::on_MinTimeEdit_editingFinished()
{
    // Editing finishes with Return or when the field loses focus; the text belongs to the row last
    // made current.
    const int r = m_nCurrentRow;
    if (r < 0 || r >= ui->tableWidget->rowCount())
        return;
    // Blanks at either end are cut before the text goes to the cell and the list, so both hold the
    // same string.
    m_strMinTime = ui->MinTimeEdit->text().trimmed();
    if (QTableWidgetItem* item = ui->tableWidget->item(r, 1))
        item->setText(m_strMinTime);
    else
        ui->tableWidget->setItem(r, 1, new QTableWidgetItem(m_strMinTime));
    // The row is normally in the list already, put there when it became current; here only its
    // time is replaced.
    const int k = m_pChangedRows ? m_pChangedRows->indexOf(r) : -1;
    if (k >= 0)
        m_newMinTimes[k] = m_strMinTime;
}

// Drops the rows that were visited but whose times still equal the step's, so the caller receives
// just the changed ones.
void TimeOverview::on_OKButton_clicked()
{
    if (m_pChangedRows && m_pSteps) {
        // Collected first and removed afterwards, because removing inside the loop over k would
        // skip entries.
        QList<int> unchanged;
        for (int k = 0; k < m_pChangedRows->size(); ++k) {
            const int row = m_pChangedRows->at(k);
            const CSFCStep* step = row >= 0 && row < m_pSteps->size() ? m_pSteps->at(row) : nullptr;
            // A row without a step has nothing to compare with and stays in the list.
            if (step && step->GetMinTime() == m_newMinTimes.at(k) && step->GetMaxTime() == m_newMaxTimes.at(k))
                unchanged.append(row);
        }
        for (int row : unchanged) {
            // Looked up anew for each row because earlier removals shift the entries. With 0, 3, 1
            // listed and rows 0 and 1 unchanged, row 1 has moved from k = 2 to k = 1 when its turn
            // comes. All three lists lose the same entry and so stay parallel.
            const int k = m_pChangedRows->indexOf(row);
            m_pChangedRows->removeAt(k);
            m_newMinTimes.removeAt(k);
            m_newMaxTimes.removeAt(k);
        }
    }
    accept();
}

void TimeOverview::UpdateNameLabel()
{
    QLabel* label = ui->stepNameLabel;
    const QFontMetrics metrics(label->font());
    const QRect geometry = label->geometry();
    // QRect::right() is left plus width minus one, hence the added 1.
    const int width = geometry.right() - geometry.left() + 1;
    QString shown = m_strStepName;
    if (metrics.horizontalAdvance(shown) > width) {
        // The last character, where elidedText puts its ellipsis, gives way to three full stops.
        // The tool tip is made from the full name.
        shown = metrics.elidedText(shown, Qt::ElideRight, width);
        shown.chop(1);
        shown += QStringLiteral("...");
    }
    label->setText(shown);
    QString tip = m_strStepName;
    CAppGlobalFunc::ElidedToolTipText(tip);
    label->setToolTip(tip);
}

void TimeOverview::showToolTip(QModelIndex index)
{
    showCellToolTip(index);
}

// --- language choice ---------------------------------------------------------------------------

CDlgLanguageBase::CDlgLanguageBase(const QString& title, const QString& transitionName, bool withName,
                                   QWidget* parent)
    : QDialog(parent), m_pCfc(new QRadioButton(QStringLiteral("连续功能图CFC"))),
      m_pLd(new QRadioButton(QStringLiteral("梯形图LD"))), m_pSt(new QRadioButton(QStringLiteral("结构化文本ST")))
{
    // Common base of the four language dialogs. withName adds a disabled field with the
    // transition's name above the choice; otherwise the name argument is not used.
    closeButtonOnly(this);
    setWindowTitle(title);
    auto* group = new QGroupBox(QStringLiteral("语言"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_pCfc);
    groupLayout->addWidget(m_pLd);
    groupLayout->addWidget(m_pSt);
    auto* column = new QVBoxLayout;
    column->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    column->addWidget(ok);
    column->addWidget(cancel);
    auto* row = new QHBoxLayout;
    row->addWidget(group);
    row->addLayout(column);
    // The row becomes either part of an outer layout below the name or the dialog's only layout.
    if (withName) {
        auto* layout = new QVBoxLayout(this);
        auto* name = new QLineEdit(transitionName);
        name->setEnabled(false);
        layout->addLayout(rowOf(QStringLiteral("转换名："), name));
        layout->addLayout(row);
    } else {
        setLayout(row);
    }
    connect(ok, &QPushButton::clicked, this, &CDlgLanguageBase::doAccept);
    connect(cancel, &QPushButton::clicked, this, &CDlgLanguageBase::doReject);
    // clicked comes from the user, not from setChecked, so the preselection below does not run the
    // slot.
    for (QRadioButton* b : {m_pCfc, m_pLd, m_pSt})
        connect(b, &QRadioButton::clicked, this, &CDlgLanguageBase::doLanguageTypeChanged);
    // Only Ladder Diagram bodies are offered.
    m_pLd->setChecked(true);
    m_pCfc->setEnabled(false);
    m_pSt->setEnabled(false);
    // Ties the dialog's size to its contents, so it fits with or without the name field and cannot
    // be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void CDlgLanguageBase::doLanguageTypeChanged()
{
    // Valid only while a signal is being delivered. Called directly, the slot would get null here
    // and leave the type unchanged.
    QObject* from = sender();
    // The codes are 0 for LD, 1 for CFC and 2 for ST, which is not the order of the buttons on
    // screen.
    if (from == m_pCfc)
        m_nLanguageType = 1;
    else if (from == m_pLd)
        m_nLanguageType = 0;
    else if (from == m_pSt)
        m_nLanguageType = 2;
}

// The three action dialogs differ in their title alone; the one for transitions also shows the
// name.
CDlgAddStepAction::CDlgAddStepAction(QWidget* parent)
    : CDlgLanguageBase(QStringLiteral("添加动作"), QString(), false, parent)
{
}

CDlgEntryAction::CDlgEntryAction(QWidget* parent)
    : CDlgLanguageBase(QStringLiteral("添加入口动作"), QString(), false, parent)
{
}

CDlgExitAction::CDlgExitAction(QWidget* parent)
    : CDlgLanguageBase(QStringLiteral("添加出口动作"), QString(), false, parent)
{
}

CDlgAddTrans::CDlgAddTrans(const QString& transitionName, QWidget* parent)
    : CDlgLanguageBase(QStringLiteral("添加转换"), transitionName, true, parent)
{
}

// --- removal choice ----------------------------------------------------------------------------

CDlgDelAction::CDlgDelAction(QVector<int>* rows, QWidget* parent)
    : QDialog(parent), m_pRows(rows), m_pTable(new QTableWidget), m_pEntry(new QCheckBox(QStringLiteral("入口动作"))),
      m_pExit(new QCheckBox(QStringLiteral("出口动作"))), m_pStep(new QCheckBox(QStringLiteral("步动作")))
{
    // The caller's vector is emptied at once, so after a cancel it holds no rows from an earlier
    // use.
    if (m_pRows)
        m_pRows->clear();
    closeButtonOnly(this);
    setWindowTitle(QStringLiteral("删除动作"));
    setFixedSize(315, 280);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    m_pTable->setColumnCount(1);
    auto* header = new QTableWidgetItem(QStringLiteral("动作名"));
    header->setTextAlignment(Qt::AlignHCenter);
    m_pTable->setHorizontalHeaderItem(0, header);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection mode keeps its default, which lets the user mark several actions for removal
    // at once.
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->horizontalHeader()->setHighlightSections(false);
    m_pTable->horizontalHeader()->setProperty("showSortIndicator", false);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pTable->verticalHeader()->hide();
    // Needed for the entered signal that drives the tool tip.
    m_pTable->setMouseTracking(true);
    m_pTable->setStyleSheet(tableStyleSheet());
    layout->addWidget(m_pTable);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_pEntry);
    boxes->addWidget(m_pExit);
    boxes->addWidget(m_pStep);
    layout->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CDlgDelAction::doAccept);
    connect(cancel, &QPushButton::clicked, this, &CDlgDelAction::doReject);
    connect(m_pEntry, &QCheckBox::clicked, this, &CDlgDelAction::doEntryChecked);
    connect(m_pExit, &QCheckBox::clicked, this, &CDlgDelAction::doExitChecked);
    connect(m_pStep, &QCheckBox::clicked, this, &CDlgDelAction::doStepActionChecked);
    connect(m_pTable, &QTableWidget::itemClicked, this, &CDlgDelAction::doItemClicked);
    connect(m_pTable, &QTableWidget::entered, this, &CDlgDelAction::showToolTip);
}

// Call after the block list and the three m_bHas flags have been set; a null list gives an empty
// table.
void CDlgDelAction::InitTable()
{
    const int n = m_pBlocks ? m_pBlocks->size() : 0;
    m_pTable->setRowCount(n);
    // Row i shows block i, so the row numbers returned by doAccept are indexes into this list.
    for (int i = 0; i < n; ++i)
        m_pTable->setItem(i, 0, new QTableWidgetItem(m_pBlocks->at(i)->GetActionName()));
    // A box can be ticked only if the matching action exists, so its removal flag cannot be
    // switched on by a click otherwise.
    m_pExit->setEnabled(m_bHasExit);
    m_pEntry->setEnabled(m_bHasEntry);
    m_pStep->setEnabled(m_bHasStep);
}

void CDlgDelAction::doEntryChecked()
{
    // Follows each click, so the flag holds the box's last state when the dialog closes.
    m_bDelEntry = m_pEntry->isChecked();
}

void CDlgDelAction::doExitChecked()
{
    m_bDelExit = m_pExit->isChecked();
}

void CDlgDelAction::doStepActionChecked()
{
    m_bDelStep = m_pStep->isChecked();
}

void CDlgDelAction::showToolTip(const QModelIndex& index)
{
    showCellToolTip(index);
}

void CDlgDelAction::doAccept()
{
    // With a single column a selected row yields one item and so appears once; a second column
    // would list it twice. The rows are not sorted here, so removal by index should not rely on
    // their order.
    if (m_pRows)
        for (QTableWidgetItem* item : m_pTable->selectedItems())
            m_pRows->append(item->row());
    accept();
}

// --- options -----------------------------------------------------------------------------------

SFCValidator::SFCValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

// QIntValidator calls a number above the top Intermediate if it has no more digits than the top,
// which would let it be typed. Here it becomes Invalid and the keystroke is refused: with 4 to 16,
// "1" may grow into "12", but "20" cannot be entered.
QValidator::State SFCValidator::validate(QString& input, int& pos) const
{
    const State state = QIntValidator::validate(input, pos);
    if (state != Intermediate)
        return state;
    bool ok = false;
    const qlonglong value = input.trimmed().toLongLong(&ok);
    // Text that is no number, such as an empty field, stays Intermediate, so the user can clear
    // the field and type again.
    return ok && value > top() ? Invalid : Intermediate;
}

void SFCValidator::fixup(QString& input) const
{
    // Ignores what was typed. QLineEdit also calls this by itself when a field is left with
    // unacceptable text.
    input = QString::number(bottom());
}

struct dlgoption::Form {
    QLineEdit* editHeight;
    QLineEdit* editLength;
    QLineEdit* editTime;
    QCheckBox* checkTime;
    QCheckBox* checkComment;
    QCheckBox* checkHide;
    QPushButton* resetButton;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

dlgoption::dlgoption(QWidget* parent) : QDialog(parent), ui(new Form)
{
    setObjectName(QStringLiteral("dlgoption"));
    resize(350, 246);
    setFixedSize(350, 246);
    auto tr = [](const char* text) { return QCoreApplication::translate("dlgoption", text); };
    setWindowTitle(tr("选项"));
    // Returns a plain QWidget pointer, so the typed members are assigned first and named in a
    // separate step.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto* layoutWidget = named(new QWidget(this), "layoutWidget");
    layoutWidget->setGeometry(9, 9, 332, 91);
    auto* horizontal = new QHBoxLayout(layoutWidget);
    horizontal->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QVBoxLayout;
    labels->addWidget(named(new QLabel(tr("步高度")), "labelHeight"));
    labels->addWidget(named(new QLabel(tr("步长度")), "labelLength"));
    labels->addWidget(named(new QLabel(tr("步时间/注释")), "labelTime"));
    auto* edits = new QVBoxLayout;
    ui->editHeight = new QLineEdit;
    ui->editLength = new QLineEdit;
    ui->editTime = new QLineEdit;
    named(ui->editHeight, "editHeight");
    named(ui->editLength, "editLength");
    named(ui->editTime, "editTime");
    for (QLineEdit* e : {ui->editHeight, ui->editLength, ui->editTime}) {
        // Two digits are enough for the upper limits 16, 16 and 20.
        e->setMaxLength(2);
        edits->addWidget(e);
    }
    auto* ranges = new QVBoxLayout;
    // These three texts repeat the ranges of the validators in Prepare; a change there has to be
    // made here as well.
    ranges->addWidget(named(new QLabel(tr("<html><head/><body><p>范围：4～16</p></body></html>")), "label_6"));
    ranges->addWidget(named(new QLabel(tr("<html><head/><body><p>范围：8～16</p></body></html>")), "label_5"));
    ranges->addWidget(
        named(new QLabel(tr("<html><head/><body><p>范围：4～20(ASCII字符数)</p></body></html>")), "label_4"));
    horizontal->addLayout(labels);
    horizontal->addLayout(edits);
    horizontal->addLayout(ranges);
    horizontal->addLayout(new QVBoxLayout);

    auto* groupBox = named(new QGroupBox(tr("步显示"), this), "groupBox");
    groupBox->setGeometry(10, 120, 331, 61);
    auto* form = new QFormLayout(groupBox);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Read back so that only the top margin is replaced and the style's other three stay.
    form->getContentsMargins(&left, &top, &right, &bottom);
    form->setContentsMargins(left, 12, right, bottom);
    auto* grid = new QGridLayout;
    ui->checkTime = new QCheckBox(tr("步时间"));
    ui->checkComment = new QCheckBox(tr("步注释"));
    ui->checkHide = new QCheckBox(tr("隐藏"));
    named(ui->checkTime, "checkTime");
    named(ui->checkComment, "checkComment");
    named(ui->checkHide, "checkHide");
    grid->addWidget(ui->checkTime, 0, 0);
    grid->addWidget(ui->checkComment, 0, 1);
    grid->addWidget(ui->checkHide, 0, 2);
    form->setLayout(0, QFormLayout::FieldRole, grid);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setGeometry(10, 210, 331, 23);
    // Giving the splitter as parent also adds the buttons to it, from left to right in order of
    // creation.
    ui->resetButton = new QPushButton(tr("恢复默认"), splitter);
    ui->okButton = new QPushButton(tr("确定"), splitter);
    ui->cancelButton = new QPushButton(tr("取消"), splitter);
    named(ui->resetButton, "resetButton");
    named(ui->okButton, "okButton");
    named(ui->cancelButton, "cancelButton");
    // Return in the dialog triggers OK.
    ui->okButton->setDefault(true);
    ui->okButton->setFocus();
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the named widgets exist and connects the slots for the three boxes and for the
    // reset and OK buttons. Cancel has no such slot and is connected above.
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

dlgoption::~dlgoption()
{
    delete ui;
}

void dlgoption::SetPOU(CSFCPOU* pou)
{
    m_pPOU = pou;
    Prepare();
}

// Loads the POU's current settings into the members and the widgets. SetPOU and exec both call it,
// so it has to bear being repeated.
void dlgoption::Prepare()
{
    // Installed on the first call only; later calls would otherwise pile up validators owned by
    // the dialog.
    if (!ui->editHeight->validator()) {
        ui->editHeight->setValidator(new SFCValidator(4, 16, this));
        ui->editLength->setValidator(new SFCValidator(8, 16, this));
        ui->editTime->setValidator(new SFCValidator(4, 20, this));
    }
    if (!m_pPOU)
        return;
    m_nStepHeight = m_pPOU->GetStepHeight();
    m_nStepLength = m_pPOU->GetStepLength();
    m_nStepTextWidth = m_pPOU->GetStepTextWidth();
    ui->editHeight->setText(QString::number(m_nStepHeight));
    ui->editLength->setText(QString::number(m_nStepLength));
    ui->editTime->setText(QString::number(m_nStepTextWidth));
    const bool hide = m_pPOU->GetInvisibleShow();
    ui->checkTime->setChecked(m_pPOU->GetShowStepTime());
    ui->checkComment->setChecked(m_pPOU->GetShowStepComment());
    ui->checkHide->setChecked(hide);
    // Assigned directly as well, because setChecked sends no signal when the box is already in
    // that state and the slots would then not update the members.
    m_bShowStepTime = m_pPOU->GetShowStepTime();
    m_bShowStepComment = m_pPOU->GetShowStepComment();
    m_bHideStepText = hide;
    // Set here for the same reason: the slot of the hide box runs only when its state changes.
    ui->checkTime->setEnabled(!hide);
    ui->checkComment->setEnabled(!hide);
}

int dlgoption::exec()
{
    // Reads the POU again on each opening, so values typed before a cancel do not come back.
    Prepare();
    return QDialog::exec();
}

// Puts the defaults into the dialog only; the POU keeps its settings.
void dlgoption::on_resetButton_clicked()
{
    m_nStepHeight = 4;
    m_nStepLength = 10;
    m_nStepTextWidth = 20;
    ui->editHeight->setText(QStringLiteral("4"));
    ui->editLength->setText(QStringLiteral("10"));
    ui->editTime->setText(QStringLiteral("20"));
    m_bShowStepTime = true;
    m_bShowStepComment = true;
    m_bHideStepText = false;
    ui->checkHide->setChecked(false);
    // Enabled explicitly, since unticking the hide box triggers its slot only if it was ticked.
    ui->checkComment->setEnabled(true);
    ui->checkComment->setChecked(true);
    ui->checkTime->setEnabled(true);
    ui->checkTime->setChecked(true);
}

void dlgoption::on_checkTime_stateChanged(int state)
{
    m_bShowStepTime = state != 0;
}

void dlgoption::on_checkComment_stateChanged(int state)
{
    m_bShowStepComment = state != 0;
}

// Disables the two boxes but leaves their ticks alone, so the former choice is back when hiding is
// switched off.
void dlgoption::on_checkHide_stateChanged(int state)
{
    m_bHideStepText = state != 0;
    ui->checkTime->setEnabled(state == 0);
    ui->checkComment->setEnabled(state == 0);
}

void dlgoption::on_okButton_clicked()
{
    // A field left below its range takes the bottom value.
    for (QLineEdit* e : {ui->editHeight, ui->editLength, ui->editTime}) {
        // validate takes the text by reference and may change it, so it works on a copy. A height
        // of "3" is not acceptable and becomes "4"; an empty length becomes "8".
        QString text = e->text();
        int pos = 0;
        if (e->validator() && e->validator()->validate(text, pos) != QValidator::Acceptable) {
            e->validator()->fixup(text);
            e->setText(text);
        }
    }
    // Read after the correction above, when the fields hold numbers; toUInt would answer 0 for
    // text that is none.
    m_nStepHeight = int(ui->editHeight->text().toUInt());
    m_nStepLength = int(ui->editLength->text().toUInt());
    m_nStepTextWidth = int(ui->editTime->text().toUInt());
    m_bShowStepTime = ui->checkTime->isChecked();
    m_bShowStepComment = ui->checkComment->isChecked();
    m_bHideStepText = ui->checkHide->isChecked();
    accept();
}
