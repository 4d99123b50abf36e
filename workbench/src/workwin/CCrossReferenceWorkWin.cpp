/*
 * Searches the cross table of the compiled station and pages through the hits. load() builds the
 * table model, fills the filter lists and connects the buttons; a search then walks the records
 * POU by POU, copies the matching ones into m_hits and goes back to page 1. ShowCurrentPage turns
 * the slice of m_hits that belongs to m_curPage into rows, and the paging buttons only move
 * m_curPage and call it again. The number in a row's first column is the link back to m_hits: a
 * double click reads it, builds a CFind from the stored position and passes it to LocateInPou.
 */
#include "CCrossReferenceWorkWin.h"

#include "../FrameHelpers.h"

#include "../CEditorMainWin.h"
#include "CrossRefText.h"
#include "projecttree/CProMgrDockWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// First entry of both filter boxes; it stays selected when the remembered choice is no longer in
// the refilled list.
const QString kAll = QStringLiteral("全部");
const QString kNotCompiled = QStringLiteral("[交叉引用表] 当前工程未编译，请先进行编译！");

// Makes a read-only item whose tooltip repeats the full text, so a value cut off by a narrow
// column can still be read. The item has no owner until appendRow hands it to the model.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setToolTip(text);
    return item;
}

}  // namespace

// Only the widgets exist after construction. The model, the filter entries and the button
// connections come with load(), so m_model stays null until then.
CCrossReferenceWorkWin::CCrossReferenceWorkWin(QWidget* parent, const QString& name)
    : CWorkWin(parent, name), m_ui(new Form)
{
    BuildForm();
    setWindowTitle(name);
    m_hits.clear();
    setFocusPolicy(Qt::StrongFocus);
}

CCrossReferenceWorkWin::~CCrossReferenceWorkWin()
{
    // Form holds plain pointers, so this frees the struct alone; the widgets are children of the
    // window and go with it in the QWidget destructor.
    delete m_ui;
    m_ui = nullptr;
}

// Lays the form out on a grid of three columns: labels in column 0, the filter fields in column 1
// across rows 1 to 3, the paging bar in column 2 of row 3, and the result table over the whole
// width of row 4.
void CCrossReferenceWorkWin::BuildForm()
{
    Form& f = *m_ui;
    setObjectName(QStringLiteral("CCrossReferenceWorkWin"));
    resize(1136, 744);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(700, 323);
    setMaximumSize(16777215, 16777215);
    f.gridLayout_2 = new QGridLayout(this);
    f.m_checkBox = new QCheckBox(QStringLiteral("精确查找"), this);
    f.gridLayout_2->addWidget(f.m_checkBox, 0, 0);
    f.m_VarNamelabel = new QLabel(QStringLiteral("变量名"), this);
    f.m_VarNamelabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    f.m_VarNamelabel->setMinimumWidth(20);
    f.gridLayout_2->addWidget(f.m_VarNamelabel, 1, 0);
    f.m_POUNamelabel = new QLabel(QStringLiteral("POU名"), this);
    f.m_POUNamelabel->setMinimumSize(10, 12);
    f.gridLayout_2->addWidget(f.m_POUNamelabel, 2, 0);
    f.m_VarTypelabel = new QLabel(QStringLiteral("变量类型"), this);
    f.m_VarTypelabel->setMinimumWidth(10);
    f.gridLayout_2->addWidget(f.m_VarTypelabel, 3, 0);

    // Created without a parent; addLayout below puts it into gridLayout_2, which then owns it. The
    // same holds for horizontalLayout.
    f.gridLayout = new QGridLayout;
    f.gridLayout->setContentsMargins(0, 0, 100, 0);
    f.m_VarNameValueEdit = new QLineEdit(this);
    f.m_VarNameValueEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    f.m_VarNameValueEdit->setMinimumWidth(100);
    f.gridLayout->addWidget(f.m_VarNameValueEdit, 0, 0);
    f.m_POUNameValueComboBox = new QComboBox(this);
    f.m_POUNameValueComboBox->setMinimumWidth(100);
    f.gridLayout->addWidget(f.m_POUNameValueComboBox, 1, 0);
    f.m_VarTypeValueComboBox = new QComboBox(this);
    f.m_VarTypeValueComboBox->setMinimumWidth(100);
    f.gridLayout->addWidget(f.m_VarTypeValueComboBox, 2, 0);
    f.m_FindButton = new QPushButton(QStringLiteral("查找"), this);
    f.m_FindButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    f.m_FindButton->setMaximumWidth(75);
    // Spans the rows of all three filter fields, so the button stands beside them as one block.
    f.gridLayout->addWidget(f.m_FindButton, 0, 1, 3, 1);
    f.gridLayout_2->addLayout(f.gridLayout, 1, 1, 3, 1);

    f.horizontalLayout = new QHBoxLayout;
    f.horizontalLayout->setContentsMargins(0, 0, 0, 0);
    f.m_PrivatePage = new QPushButton(QStringLiteral("上一页"), this);
    f.m_PrivatePage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    f.m_PrivatePage->setMinimumWidth(80);
    f.horizontalLayout->addWidget(f.m_PrivatePage);
    f.m_ShowPage = new QLabel(QStringLiteral("1/1"), this);
    f.m_ShowPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    f.m_ShowPage->setMinimumWidth(120);
    f.m_ShowPage->setMaximumWidth(180);
    f.m_ShowPage->setFrameShape(QFrame::Box);
    f.m_ShowPage->setWordWrap(false);
    f.m_ShowPage->setScaledContents(false);
    f.horizontalLayout->addWidget(f.m_ShowPage);
    f.m_NextPage = new QPushButton(QStringLiteral("下一页"), this);
    f.m_NextPage->setMinimumWidth(80);
    f.horizontalLayout->addWidget(f.m_NextPage);
    f.gridLayout_2->addLayout(f.horizontalLayout, 3, 2);

    f.m_ResultTableView = new QTableView(this);
    f.m_ResultTableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    f.m_ResultTableView->setAutoFillBackground(true);
    f.m_ResultTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.m_ResultTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f.m_ResultTableView->setSortingEnabled(false);
    f.gridLayout_2->addWidget(f.m_ResultTableView, 4, 0, 1, 3);

    // Object names let findChild and style sheet selectors reach the widgets; each one equals the
    // name of its Form field.
    const std::pair<QObject*, const char*> named[] = {
        {f.gridLayout_2, "gridLayout_2"},
        {f.m_checkBox, "m_checkBox"},
        {f.m_VarNamelabel, "m_VarNamelabel"},
        {f.m_POUNamelabel, "m_POUNamelabel"},
        {f.m_VarTypelabel, "m_VarTypelabel"},
        {f.gridLayout, "gridLayout"},
        {f.m_VarNameValueEdit, "m_VarNameValueEdit"},
        {f.m_POUNameValueComboBox, "m_POUNameValueComboBox"},
        {f.m_VarTypeValueComboBox, "m_VarTypeValueComboBox"},
        {f.m_FindButton, "m_FindButton"},
        {f.horizontalLayout, "horizontalLayout"},
        {f.m_PrivatePage, "m_PrivatePage"},
        {f.m_ShowPage, "m_ShowPage"},
        {f.m_NextPage, "m_NextPage"},
        {f.m_ResultTableView, "m_ResultTableView"},
    };
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
}

// Fails without a main window, and then leaves the window uninitialised: no model, no connections.
bool CCrossReferenceWorkWin::load()
{
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return false;
    InitWindow();
    return true;
}

void CCrossReferenceWorkWin::InitWindow()
{
    // The order matters: the filter lists are filled before the signals are connected, so setting
    // the check box for the first time does not call its slot.
    InitResultTable();
    RefreshFilterLists();
    Form& f = *m_ui;
    connect(f.m_checkBox, &QCheckBox::stateChanged, this, &CCrossReferenceWorkWin::doSearchCheckBoxChanged);
    // The overload without parameters is picked on purpose: it drops the checked flag that clicked
    // carries, which would otherwise arrive as bIsClickedButt.
    connect(f.m_FindButton, &QPushButton::clicked, this, qOverload<>(&CCrossReferenceWorkWin::doFindButtonPush));
    connect(f.m_PrivatePage, &QPushButton::clicked, this, &CCrossReferenceWorkWin::doPrivateButtonPush);
    connect(f.m_NextPage, &QPushButton::clicked, this, &CCrossReferenceWorkWin::doNextButtonPush);
}

void CCrossReferenceWorkWin::InitResultTable()
{
    QTableView* table = m_ui->m_ResultTableView;
    // The model starts with two columns, and setting eight header labels widens it to eight, the
    // number of items ShowCurrentPage puts in a row. The table is its parent and deletes it.
    m_model = new QStandardItemModel(0, 2, table);
    m_model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("变量名"), QStringLiteral("直接地址"),
                                        QStringLiteral("变量类型"), QStringLiteral("所在POU名"),
                                        QStringLiteral("引用位置"), QStringLiteral("读/写信息"),
                                        QStringLiteral("变量说明")});
    table->setModel(m_model);
    QHeaderView* header = table->horizontalHeader();
    header->setStyleSheet(QStringLiteral("QHeaderView::section{backgroud:rgb(234, 234, 234)}"));
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->resizeColumnToContents(0);
    // Columns 2 and 6 are not listed and keep the default width; the last column stretches over
    // the remaining space.
    for (const auto& width : {qMakePair(0, 100), qMakePair(1, 200), qMakePair(3, 200), qMakePair(4, 200),
                              qMakePair(5, 100)})
        table->setColumnWidth(width.first, width.second);
    table->setMouseTracking(true);
    table->setStyleSheet(ResourceStyleSheet(QStringLiteral(":/frame/frame/ViewBase.css")) +
                         QStringLiteral("QTableView::item{padding: 2px; margin: 0px; border: 0px solid #c1c1c1; "
                                        "border - left - width: 0px; border - top - width: 0px}") +
                         QStringLiteral("QTableView::item{background-color: rgb(234, 234, 234);}"));
    table->show();
}

// Rebuilds the POU and type filters from the records of the cross table and keeps the user's
// choices where they still exist. Without a compiled project or a station it returns at once and
// leaves the old entries in place.
void CCrossReferenceWorkWin::RefreshFilterLists()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (CAppGlobalFunc::GetCompileProjectFlag() != 1 || !station)
        return;
    Form& f = *m_ui;
    f.m_checkBox->setCheckState(m_exact ? Qt::Checked : Qt::Unchecked);
    f.gridLayout_2->setAlignment(f.horizontalLayout, Qt::AlignRight);
    UpdatePageInfo();
    // A name or a direct address: the search is for both.
    if (!f.m_VarNameValueEdit->validator())
        f.m_VarNameValueEdit->setValidator(new QRegularExpressionValidator(vp::crossref::searchPattern(), this));

    // Read before the boxes are cleared below, since clearing loses the current choice.
    const QString pouText = f.m_POUNameValueComboBox->currentText();
    const QString typeText = f.m_VarTypeValueComboBox->currentText();
    QStringList pous;
    QStringList types;
    QSet<QString> seenTypes;
    const auto& byPou = station->GetCrossTable().ByPOU();
    for (auto it = byPou.cbegin(); it != byPou.cend(); ++it) {
        // A POU without records is left out of the list, as choosing it could not give a hit.
        const QList<CCrossRecord*>* records = it.value();
        if (!records || records->isEmpty())
            continue;
        pous << it.key();
        for (const CCrossRecord* record : *records) {
            if (!record)
                continue;
            // Trimming only decides whether the type is blank. The text that is listed and checked
            // for duplicates is the record's own, and the search later gets that same text back
            // from the box.
            const QString type = record->GetVarType().trimmed();
            if (!type.isEmpty() && !seenTypes.contains(record->GetVarType())) {
                seenTypes.insert(record->GetVarType());
                types << record->GetVarType();
            }
        }
    }
    CAppGlobalFunc::SortByStrName(pous);
    CAppGlobalFunc::SortByStrName(types);
    // The first item added to an empty box becomes current, so a remembered name that is gone
    // falls back to kAll. With "MAIN" remembered, a list holding "MAIN" selects it again, while a
    // list without it shows all POUs.
    const auto fill = [](QComboBox* box, const QStringList& names, const QString& remembered) {
        box->clear();
        box->addItem(kAll);
        box->addItems(names);
        if (names.contains(remembered))
            box->setCurrentText(remembered);
    };
    fill(f.m_POUNameValueComboBox, pous, pouText);
    fill(f.m_VarTypeValueComboBox, types, typeText);
}

// Both texts are lowered first, so case does not count; m_exact is passed on to select the kind of
// comparison.
bool CCrossReferenceWorkWin::MatchText(QString text, QString searchText) const
{
    return vp::crossref::matchText(text.toLower(), searchText.toLower(), m_exact);
}

// Guards the search and the paging buttons. Any compile flag other than 1 counts as not compiled:
// the general output is then cleared, shows the notice, and the caller has to stop.
bool CCrossReferenceWorkWin::compiledOrSay() const
{
    if (CAppGlobalFunc::GetCompileProjectFlag() == 1)
        return true;
    CAppGlobalFunc::OutputClearAll(vp::OutputWindow::General, true);
    CAppGlobalFunc::OutputInformation(kNotCompiled, vp::OutputWindow::General, true, false,
                                      vp::DisplayMode::Append);
    return false;
}

// Entry for the find button: passing false makes the search report its number of hits.
void CCrossReferenceWorkWin::doFindButtonPush()
{
    doFindButtonPush(false);
}

// Runs the search with the current filters and shows page 1. A true argument suppresses the result
// message, which RefreshAndFind uses for a refresh the user did not ask for. When the project is
// not compiled, the former hits and page stay as they are.
void CCrossReferenceWorkWin::doFindButtonPush(bool bIsClickedButt)
{
    if (!compiledOrSay())
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    // Cleared before the station is tested, so a missing station gives an empty result instead of
    // the old one.
    m_hits.clear();
    if (station) {
        // The filters are read once here, so every record is judged by the same texts and the same
        // m_exact.
        vp::crossref::Search search(m_ui->m_POUNameValueComboBox->currentText(),
                                    m_ui->m_VarTypeValueComboBox->currentText(),
                                    m_ui->m_VarNameValueEdit->text(), m_exact, &station->GetDBContainer());
        const auto& byPou = station->GetCrossTable().ByPOU();
        for (auto it = byPou.cbegin(); it != byPou.cend(); ++it) {
            if (!it.value())
                continue;
            for (CCrossRecord* record : *it.value()) {
                // The values are copied in the order of the CrossHit fields; the braces depend on
                // that order.
                if (record && search.matches(*record))
                    m_hits.append({record->GetVarName(), record->GetVarType(), int(record->GetReferType()),
                                   *record->GetPosition()});
            }
        }
    }
    m_curPage = 1;
    // Rounds up to whole pages: 1000 hits give (1000 + 999) / 1000 = 1 page and 2001 hits give 3.
    // No hits still count as one page, so m_curPage = 1 always lies in the range.
    m_pageCount = m_hits.isEmpty() ? 1 : (m_hits.size() + kPageSize - 1) / kPageSize;
    ShowCurrentPage();
    if (!bIsClickedButt) {
        CAppGlobalFunc::OutputClearAll(vp::OutputWindow::General, true);
        CAppGlobalFunc::OutputInformation(QStringLiteral("[交叉引用表] 查找完成，找到相关记录 %1 条。").arg(m_hits.size()),
                                          vp::OutputWindow::General, true, false, vp::DisplayMode::Append);
    }
}

// The lists come first because the search takes its filters from the boxes, which may have fallen
// back to kAll in the meantime.
void CCrossReferenceWorkWin::RefreshAndFind()
{
    RefreshFilterLists();
    doFindButtonPush(true);
}

void CCrossReferenceWorkWin::OnUpdate()
{
    RefreshAndFind();
}

void CCrossReferenceWorkWin::UpdatePageInfo()
{
    Form& f = *m_ui;
    f.m_ShowPage->setText(QStringLiteral("共%1条，每页%2条。\n当前第%3页，共%4页。")
                              .arg(m_hits.size())
                              .arg(kPageSize)
                              .arg(m_curPage)
                              .arg(m_pageCount));
    // The last page is tested first so that a single page, where 1 is both first and last,
    // disables both buttons. With three pages, page 1 allows only next, page 2 both and page 3
    // only previous.
    if (m_curPage == m_pageCount) {
        f.m_NextPage->setEnabled(false);
        f.m_PrivatePage->setEnabled(m_pageCount != 1);
    } else if (m_curPage == 1) {
        f.m_PrivatePage->setEnabled(false);
        f.m_NextPage->setEnabled(true);
    } else {
        f.m_PrivatePage->setEnabled(true);
        f.m_NextPage->setEnabled(true);
    }
}

// Replaces the rows with the hits of m_curPage. Callers set m_curPage and m_pageCount beforehand;
// the page text is updated even when there is no model yet.
void CCrossReferenceWorkWin::ShowCurrentPage()
{
    UpdatePageInfo();
    QTableView* table = m_ui->m_ResultTableView;
    if (!table->model() || !m_model)
        return;
    m_model->removeRows(0, m_model->rowCount());
    // Painting is suspended while up to kPageSize rows are added, and must be switched on again
    // after the loop or the table stays frozen.
    table->setUpdatesEnabled(false);
    CStation* station = CAppGlobalFunc::GetStation();
    // May be null without a station; the rows are then built from the hit alone.
    const CDBContainer* data = station ? &station->GetDBContainer() : nullptr;
    // Page 3 of 2001 hits starts at index 2000 and ends before qMin(3000, 2001) = 2001, so it
    // shows one row. An empty result gives 0 and 0, and the loop does not run.
    const int first = (m_curPage - 1) * kPageSize;
    const int last = qMin(first + kPageSize, m_hits.size());
    for (int i = first; i < last; ++i) {
        const CrossHit& hit = m_hits.at(i);
        // The number passed is i + 1, counted over all hits and not per page, so the first row of
        // page 2 is 1001. ShowPOUforVarPosition depends on this.
        const vp::crossref::RowTexts texts = vp::crossref::rowTexts(hit, i + 1, data);
        QList<QStandardItem*> row;
        row.reserve(8);
        for (const QString& text : texts.columns)
            row << cell(text);
        m_model->appendRow(row);
    }
    table->setUpdatesEnabled(true);
    table->scrollToTop();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This runs for every page shown; the unique connection keeps one double click from calling
    // the slot several times.
    connect(table, &QTableView::doubleClicked, this, &CCrossReferenceWorkWin::ShowPOUforVarPosition,
            Qt::UniqueConnection);
}

// Takes the state from the box itself and only stores it: the shown hits stay until the next
// search.
void CCrossReferenceWorkWin::doSearchCheckBoxChanged(int state)
{
    Q_UNUSED(state)
    m_exact = m_ui->m_checkBox->checkState() == Qt::Checked;
}

// Steps back one page without searching again; on page 1 nothing happens.
void CCrossReferenceWorkWin::doPrivateButtonPush()
{
    if (!compiledOrSay())
        return;
    if (m_curPage > 1) {
        --m_curPage;
        ShowCurrentPage();
    }
}

// Counterpart of doPrivateButtonPush, with m_pageCount as the upper limit.
void CCrossReferenceWorkWin::doNextButtonPush()
{
    if (!compiledOrSay())
        return;
    if (m_curPage < m_pageCount) {
        ++m_curPage;
        ShowCurrentPage();
    }
}

// Opens the place of use of the current row. It works from the table's current index, not from the
// index passed in.
void CCrossReferenceWorkWin::ShowPOUforVarPosition(QModelIndex index)
{
    Q_UNUSED(index)
    if (m_inDoubleClick)
        return;
    // Makes a second call return at once while a jump is still running; it is reset at the end, so
    // no return may be added in between.
    m_inDoubleClick = true;
    QTableView* table = m_ui->m_ResultTableView;
    const int row = table->currentIndex().row();
    bool ok = false;
    // Column 0 holds the number counted from 1 over all pages: 1001 leads to m_hits.at(1000),
    // whatever page is shown. Without a current row, ok stays false and the jump is skipped.
    const int number = row >= 0 ? m_model->index(row, 0).data().toString().toInt(&ok) : 0;
    if (ok && number >= 1 && number <= m_hits.size()) {
        const CElementPosition& position = m_hits.at(number - 1).position;
        // The row keeps only names: a POU deleted since the search opens
        // nothing.
        const QString pouName = vp::crossref::pouNameOf(position);
        if (!pouName.isEmpty() && CGlobalFunc::GetPOU(pouName)) {
            CFind find;
            find.SetFindPosition(position.GetModuleType(), vp::crossref::moduleOf(position), position.GetSubName(),
                                 position.GetValue1(), position.GetValue2(), position.GetValue3(),
                                 position.GetValue4());
            LocateInPou(&find);
        }
    }
    m_inDoubleClick = false;
}

// Resolves the module of the position to a POU, opens it through the project dock and lets it show
// the element. A null find, a missing main window or a missing dock ends it without effect.
void CCrossReferenceWorkWin::LocateInPou(CFind* find)
{
    CEditorMainWin* mainWin = nullptr;
    if (!find || !GetEditorMainWin(mainWin) || !mainWin->GetProMgrDockWin())
        return;
    CPOU* parent = nullptr;
    CPOU* pou = vp::crossref::pouOfModule(vp::crossref::moduleOf(find->GetElementPosition()), &parent);
    // An action or transition opens after its parent.
    if (parent)
        mainWin->GetProMgrDockWin()->OpenPou(parent);
    // The position is looked up only after OpenPou succeeds; a POU that cannot be opened is left
    // alone.
    if (pou && mainWin->GetProMgrDockWin()->OpenPou(pou))
        pou->FindErrorElementPosition(&find->GetElementPosition());
}

// Disables every action of the map while the result table has the focus; with the focus elsewhere
// the states stay untouched. Null entries in the map are skipped.
void CCrossReferenceWorkWin::refreshMenuState()
{
    if (!m_ui->m_ResultTableView->hasFocus())
        return;
    const QMap<int, QAction*> actions = ActionMap();
    for (QAction* action : actions)
        if (action)
            action->setEnabled(false);
}
