/*
 * Lists the non-constant references of one variable and opens the place of whichever row gets
 * selected. PrepareReferences loads copies of the cross records, fills the table and selects the
 * row that matches the editor's current selection. The previous and next buttons do nothing but
 * move the selection; the jump itself hangs on the table's selection signal, so a click, a button
 * and the first selection all end in onItemSelectionChanged.
 */
#include "CDlgFindVarRefInfo.h"

#include "../CEditorMainWin.h"
#include "CrossRefText.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

// Builds the dialog at a fixed size with panels at fixed coordinates, so a change of the size
// means adapting the geometries too.
CDlgFindVarRefInfo::CDlgFindVarRefInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("引用查看"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    CAppGlobalFunc::SetDialogFont(this);
    setFixedSize(420, 275);

    auto* namePanel = new QWidget(this);
    namePanel->setGeometry(20, 30, 200, 22);
    auto* nameLayout = new QHBoxLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    m_pNameLabel = new QLabel(QStringLiteral("变量名称: "), namePanel);
    m_pNameEdit = new QLineEdit(namePanel);
    m_pNameEdit->setReadOnly(true);
    m_pNameEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pNameLabel->setBuddy(m_pNameEdit);
    nameLayout->addWidget(m_pNameLabel);
    nameLayout->addWidget(m_pNameEdit);

    auto* buttonPanel = new QWidget(this);
    buttonPanel->setGeometry(320, 6, 77, 83);
    auto* buttonLayout = new QVBoxLayout(buttonPanel);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_pBtnPre = new QPushButton(QStringLiteral("前一个"), buttonPanel);
    m_pBtnNext = new QPushButton(QStringLiteral("后一个"), buttonPanel);
    m_pBtnExit = new QPushButton(QStringLiteral("退出"), buttonPanel);
    for (QPushButton* button : {m_pBtnPre, m_pBtnNext, m_pBtnExit}) {
        // The buttons take no keyboard focus, so stepping through the references leaves it where
        // it was.
        button->setFocusPolicy(Qt::NoFocus);
        buttonLayout->addWidget(button);
    }

    m_pTable = new QTableWidget(0, 3, this);
    m_pTable->setGeometry(10, 96, 400, 170);
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("POU名"), QStringLiteral("位置")});
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->verticalHeader()->hide();
    m_pTable->setColumnWidth(0, 80);
    m_pTable->setColumnWidth(1, 200);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->verticalHeader()->setDefaultSectionSize(24);
    // The header height follows the screen factor, cut to whole pixels: a factor of 1.25 gives
    // 25px.
    m_pTable->setStyleSheet(QStringLiteral("QTableView::Item:selected {background:rgb(100,149,237);}") +
                            QStringLiteral("QHeaderView::section\n{\nheight:%1px;\nborder-left:none;\nborder-right:"
                                           "1px solid gray;\nborder-top:none;\nborder-bottom:1px solid gray;\n}")
                                .arg(int(CAppGlobalFunc::getScreenDpi() * 20)));

    connect(m_pBtnPre, &QPushButton::clicked, this, &CDlgFindVarRefInfo::onButtonJumpPre);
    connect(m_pBtnNext, &QPushButton::clicked, this, &CDlgFindVarRefInfo::onButtonJumpNext);
    connect(m_pBtnExit, &QPushButton::clicked, this, &QDialog::accept);
    // Connected before any row exists, so every later change of selection causes a jump unless the
    // signals are blocked, as FillTable does.
    connect(m_pTable, &QTableWidget::itemSelectionChanged, this, &CDlgFindVarRefInfo::onItemSelectionChanged);
}

CDlgFindVarRefInfo::~CDlgFindVarRefInfo()
{
    // The table goes before the lists its selection signal reads.
    disconnect(m_pTable, nullptr, this, nullptr);
    m_pTable->clear();
    // The dialog owns both containers; they hold copies, so the station's records are not touched.
    delete m_pRecords;
    delete m_pRowMap;
}

// The steps build on each other: LoadReferences reads its key from the name field, FillTable needs
// the loaded count, and the selection needs both the rows and m_strPouName.
void CDlgFindVarRefInfo::PrepareReferences(const QString& varName, const QString& pouName)
{
    m_pNameEdit->setText(varName);
    m_strPouName = pouName;
    LoadReferences();
    FillTable();
    SelectCurrentReference();
}

// Everything is prepared before the dialog runs, so the jump to the current reference happens
// ahead of exec.
int CDlgFindVarRefInfo::ShowVarReferences(const QString& varName, const QString& pouName)
{
    PrepareReferences(varName, pouName);
    return vp::ui::host().exec(this);
}

void CDlgFindVarRefInfo::LoadReferences()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // The table is searched with the name in upper case, so the spelling shown in the field does
    // not matter: "speed" is looked up as "SPEED".
    const QString key = m_pNameEdit->text().toUpper();
    const auto& byVar = station->GetCrossTable().ByVariable();
    const QList<CCrossRecord*>* list = byVar.value(key, nullptr);
    if (!list)
        return;
    delete m_pRecords;
    delete m_pRowMap;
    m_pRecords = new QList<Reference>;
    m_pRowMap = new QMap<int, int>;
    for (CCrossRecord* record : *list) {
        // Constant references are left out before numbering, so rows and record indexes have no
        // gaps.
        if (!record || record->GetReferType() == vp::ReferEnumConst)
            continue;
        // Maps the table row to the record index, both taken from the size before the append. The
        // two are equal: with a use, a constant and another use, the map holds 0 to 0 and 1 to 1.
        m_pRowMap->insert(m_pRecords->size(), m_pRecords->size());
        m_pRecords->append({record->GetVarName(), record->GetVarType(), int(record->GetReferType()),
                            *record->GetPosition()});
    }
    m_nRefCount = m_pRecords->size();
}

void CDlgFindVarRefInfo::FillTable()
{
    if (m_nRefCount < 1)
        return;
    // Keeps changes made while filling from reaching onItemSelectionChanged, which would open a
    // POU.
    const QSignalBlocker block(m_pTable);
    m_pTable->setRowCount(m_nRefCount);
    for (int row = 0; row < m_nRefCount; ++row) {
        const CElementPosition& position = m_pRecords->at(row).position;
        m_pTable->setItem(row, 0, new QTableWidgetItem(vp::crossref::padNumber(row + 1)));
        const QString pou = vp::crossref::pouCellText(position);
        // A null text leaves the cell without an item, while an empty but non-null text still gets
        // one.
        if (!pou.isNull())
            m_pTable->setItem(row, 1, new QTableWidgetItem(pou));
        const QString place = vp::crossref::positionCellText(position, false);
        if (!place.isNull())
            m_pTable->setItem(row, 2, new QTableWidgetItem(place));
    }
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Finds the reference the user has selected in the editor and selects its row. Without records, a
// known POU or a current selection, no row is selected.
void CDlgFindVarRefInfo::SelectCurrentReference()
{
    if (!m_pRecords || m_nRefCount < 1)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = station ? station->POUs().Lookup(m_strPouName.toUpper()) : nullptr;
    if (!pou)
        return;
    // The smart pointer keeps ownership and frees the position on every return; current is only
    // the pointer handed to the POU.
    auto selection = std::make_unique<CElementPosition>();
    CElementPosition* current = selection.get();
    if (!pou->GetCurSelectElementPostion(current) || !current)
        return;
    for (int row = 0; row < m_pRecords->size(); ++row) {
        const CElementPosition& position = m_pRecords->at(row).position;
        bool same = false;
        if (position.GetModuleType() != current->GetModuleType())
            continue;
        // What makes two positions equal depends on the module type: two values for ST text, the
        // element ID for CFC, network and element together for LD. Network 2, element 5 therefore
        // does not match network 2, element 6. Other types never match here.
        switch (position.GetModuleType()) {
        case vp::ModuleType::STText:
            same = position.GetValue1() == current->GetValue1() && position.GetValue2() == current->GetValue2();
            break;
        case vp::ModuleType::CFCElement: same = position.GetCFCElementID() == current->GetCFCElementID(); break;
        case vp::ModuleType::LDElement: {
            short network = 0, element = 0, currentNetwork = 0, currentElement = 0;
            position.GetLDNetworkIDAndElementID(network, element);
            current->GetLDNetworkIDAndElementID(currentNetwork, currentElement);
            same = network == currentNetwork && element == currentElement;
            break;
        }
        default: break;
        }
        if (same) {
            // Emits the selection signal, so the reference is opened as well; the search ends at
            // the first matching row.
            m_pTable->selectRow(row);
            return;
        }
    }
}

// Moves up one row and stops at the top: row 3 goes to 2, while row 0 or no current row (-1)
// changes nothing.
void CDlgFindVarRefInfo::onButtonJumpPre()
{
    const int row = m_pTable->currentRow();
    if (row > 0 && row - 1 < m_pTable->rowCount())
        m_pTable->selectRow(row - 1);
}

// Moves down one row and stops at the end: with 5 rows, row 4 stays because 4 + 1 < 5 is false.
// Without a current row nothing happens.
void CDlgFindVarRefInfo::onButtonJumpNext()
{
    const int row = m_pTable->currentRow();
    if (row >= 0 && row + 1 < m_pTable->rowCount())
        m_pTable->selectRow(row + 1);
}

// Jumps to the reference of the current row. It reads only the copied positions and works on a
// CFind of its own.
void CDlgFindVarRefInfo::onItemSelectionChanged()
{
    if (!m_pRowMap || !m_pRecords)
        return;
    const int row = m_pTable->currentRow();
    // Also covers the case without a current row, as -1 is never a key.
    if (!m_pRowMap->contains(row))
        return;
    const CElementPosition& source = m_pRecords->at(m_pRowMap->value(row)).position;
    CFind find;
    find.SetFindPosition(source.GetModuleType(), vp::crossref::moduleOf(source), source.GetSubName(), source.GetValue1(),
                         source.GetValue2(), source.GetValue3(), source.GetValue4());
    CElementPosition& position = find.GetElementPosition();
    const char module = position.GetModuleType();
    // Only positions in LD, ST, CFC or SFC code lead to a POU; any other type ends here before a
    // window is opened.
    if (module != vp::ModuleType::LDElement && module != vp::ModuleType::STText &&
        module != vp::ModuleType::CFCElement && module != vp::ModuleType::SFCElement)
        return;
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin) || !mainWin->GetProMgrDockWin())
        return;
    CProMgrDockWin* dock = mainWin->GetProMgrDockWin();
    CPOU* parent = nullptr;
    CPOU* pou = vp::crossref::pouOfModule(position.GetModuleName(), &parent);
    if (!pou)
        return;
    // An action or transition needs its parent open first, and a parent that fails to open ends
    // the jump. The child takes over the parent's read-only state before it is opened itself.
    if (parent) {
        if (!dock->OpenPou(parent))
            return;
        pou->SetPOUReadOnlyOrRW(parent->GetPOUReadOnlyOrRW());
    }
    // position refers into the local find, so the pointer passed on is valid only during this
    // call.
    if (dock->OpenPou(pou))
        pou->FindErrorElementPosition(&position);
}
