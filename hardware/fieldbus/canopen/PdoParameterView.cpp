/*
 * Shows a slave's valid PDOs as a tree and edits them in place in the logic device's list. Rows
 * carry no pointer to their PDO: pdoOf climbs to the top-level row and finds the PDO by its label,
 * and the slots go through it. Selecting a row loads the fields and may correct the transmission
 * type; typing in the spin box writes it back. The context menu makes its row current first, since
 * the add and delete slots work on the current row. Adding runs a modal PdoParameterListDialog,
 * which calls addEntryRow for each accepted object.
 */
#include "fieldbus/canopen/PdoParameterView.h"

#include "core/NodeUi.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"
#include "fieldbus/canopen/PdoParameterListDialog.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds the row with all rows below it; the caller has to hand it to a tree or a parent row,
// which then owns it. Column 0 of a top-level row is the label pdoOf searches by, so its text must
// stay as it is.
QTreeWidgetItem* rowOf(const PdoMappingObject& object)
{
    auto* row = new QTreeWidgetItem(
        {object.indexText, object.subIndexText, object.bitSizeText, object.parameterName, QString()});
    if (const auto* instance = dynamic_cast<const PdoMappingInstance*>(&object))
        row->setText(4, instance->offsetText);
    for (const PdoMappingObjectRef& sub : object.subObjects)
        if (sub)
            row->addChild(rowOf(*sub));
    return row;
}

}  // namespace

qint64 PdoMappedBits(const PdoMappingInstance& pdo)
{
    qint64 bits = 0;
    // A size text that is empty or no number counts as 0: entries of "16", "8" and "" make 24.
    for (const PdoMappingObjectRef& entry : pdo.subObjects)
        if (entry)
            bits += entry->bitSizeText.toInt();
    return bits;
}

PdoParameterView::PdoParameterView(CanOpenSlaveLogicDevice* device, QWidget* parent)
    : QDialog(parent), m_device(device)
{
    // A QDialog is a window by default; this flag makes it an ordinary widget that can sit inside
    // its parent.
    setWindowFlags(Qt::Widget);
    auto* page = new QVBoxLayout(this);
    m_pTree = new QTreeWidget;
    m_pTree->setColumnCount(5);
    m_pTree->setHeaderLabels({QStringLiteral("索引"), QStringLiteral("子索引"), QStringLiteral("大小(bit)"),
                              QStringLiteral("参数名称"), QStringLiteral("通道偏移")});
    m_pTree->setColumnHidden(4, true);
    m_pTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows must keep the order of the PDO's entries, because OnDelParam uses a row's position as
    // the index into the list.
    m_pTree->setSortingEnabled(false);
    m_pTree->header()->setSectionsMovable(false);
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(m_pTree);

    auto* form = new QFormLayout;
    m_pCobId = new QLineEdit;
    m_pCobId->setReadOnly(true);
    form->addRow(QStringLiteral("COB-ID:"), m_pCobId);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("传输类型：")));
    m_pTransmissionType = new QSpinBox;
    m_pTransmissionType->setRange(1, 240);
    m_pTransmissionType->setValue(1);
    m_pTransmissionType->setReadOnly(true);
    typeRow->addWidget(m_pTransmissionType);
    typeRow->addWidget(new QLabel(QStringLiteral("([1, 240], 只支持同步周期类型)")));
    typeRow->addStretch();
    form->addRow(typeRow);
    m_pInhibitTime = new QLineEdit;
    m_pInhibitTime->setReadOnly(true);
    form->addRow(QStringLiteral("抑制时间:"), m_pInhibitTime);
    page->addLayout(form);

    // Rows and start values are set before the signals are connected, so building the page changes
    // no PDO.
    buildRows();
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &PdoParameterView::OnCellPressed);
    connect(m_pTransmissionType, &QSpinBox::textChanged, this,
            &PdoParameterView::OnEdtTransmissionType);
    connect(m_pTree, &QTreeWidget::customContextMenuRequested, this, &PdoParameterView::context_menu);
}

void PdoParameterView::addEntryRow(QTreeWidgetItem* pdoRow, const PdoMappingInstance& entry)
{
    if (!pdoRow)
        return;
    pdoRow->addChild(rowOf(entry));
    pdoRow->setExpanded(true);
}

void PdoParameterView::context_menu(QPoint pt)
{
    // One menu at a time: an earlier one goes.
    delete m_menu;
    QTreeWidgetItem* row = m_pTree->itemAt(pt);
    if (!m_bEdit || !row)
        return;
    // Also runs OnCellPressed through the selection signal when the row was not selected yet, so
    // the fields follow the right click.
    m_pTree->setCurrentItem(row);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The depth of the row picks the action: top level adds, the level below deletes, and anything
    // deeper gets no menu.
    if (!row->parent())
        menu->addAction(QStringLiteral("添加对象"), this, &PdoParameterView::OnAddParam);
    else if (!row->parent()->parent())
        menu->addAction(QStringLiteral("删除对象"), this, &PdoParameterView::OnDelParam);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    m_menu = menu;
    // popup returns at once, so the menu outlives this call; it deletes itself on closing, which
    // also clears m_menu.
    menu->popup(vp::ui::cursorPos());
}

void PdoParameterView::OnAddParam()
{
    QTreeWidgetItem* row = m_pTree->currentItem();
    if (!row || row->parent() || !m_device)
        return;
    PdoMappingInstance* pdo = pdoOf(row);
    if (!pdo)
        return;
    // Refuses early, before the candidates are built; the dialog repeats the check with the size
    // of each chosen object.
    if (PdoMappedBits(*pdo) >= 64) {
        HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), QStringLiteral("此模块已达到数据上限，不能继续添加!"));
        return;
    }
    const CanOpenSlaveDevice* device = m_device->edsDevice();
    if (!device)
        return;
    // The candidates take a moment for a large description: a busy
    // indicator on the screen of the mouse cursor meanwhile. The animation
    // belongs to the workbench; without it the label stays empty.
    auto* busy = new QLabel(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    busy->setAttribute(Qt::WA_TranslucentBackground);
    busy->setFixedSize(124, 124);
    const QString animation = QStringLiteral(":/frame/frame/load.gif");
    if (QFile::exists(animation)) {
        // The movie is a child of the label and goes with it.
        auto* movie = new QMovie(animation, QByteArray(), busy);
        busy->setMovie(movie);
        movie->start();
    }
    // No screen may lie under the cursor; then the label is not moved. Otherwise half its 124
    // pixels is taken off to centre it.
    if (QScreen* screen = QGuiApplication::screenAt(vp::ui::cursorPos()))
        busy->move(screen->geometry().center() - QPoint(62, 62));
    m_busy = busy;
    busy->show();

    PdoParameterListDialog dialog(QStringLiteral("PDO参数列表"), this);
    dialog.setEdsDocument(&device->eds);
    dialog.setLogicDevice(m_device);
    dialog.setPdo(pdo);
    dialog.setPdoRow(row);
    // The direction comes from the label: "RPDO1" gives a receive PDO, "TPDO1" a transmit one.
    dialog.setTransmit(!pdo->indexText.contains(QLatin1String("RPDO")));
    dialog.buildCandidateTree();

    // The label stays on top of other windows, so it has to go before the dialog opens. Deleting
    // it clears m_busy.
    delete busy;
    vp::ui::host().exec(&dialog);
}

void PdoParameterView::OnDelParam()
{
    QTreeWidgetItem* row = m_pTree->currentItem();
    QTreeWidgetItem* pdoRow = row ? row->parent() : nullptr;
    if (!pdoRow || pdoRow->parent() || !m_device)
        return;
    PdoMappingInstance* pdo = pdoOf(pdoRow);
    if (!pdo)
        return;
    // Taken before the row is deleted, as it is also the entry's index in the PDO.
    const int position = pdoRow->indexOfChild(row);
    if (position >= 0 && position < pdo->subObjects.size())
        pdo->subObjects.removeAt(position);
    delete row;
    emit m_device->ChannleChanged();
}

void PdoParameterView::buildRows()
{
    if (!m_device)
        return;
    for (const PdoMappingInstance& pdo : qAsConst(m_device->pdoMappings))
        if (pdo.valid)
            m_pTree->addTopLevelItem(rowOf(pdo));
}

void PdoParameterView::setEditEnabled(bool enabled)
{
    m_bEdit = enabled;
    m_pCobId->setEnabled(enabled);
    m_pTransmissionType->setEnabled(enabled);
}

// Returns a pointer into the device's own list, good only until that list changes. Labels compare
// ignoring case and the first match wins, so they need to differ.
PdoMappingInstance* PdoParameterView::pdoOf(QTreeWidgetItem* row) const
{
    if (!row || !m_device)
        return nullptr;
    while (row->parent())
        row = row->parent();
    const QString label = row->text(0);
    for (PdoMappingInstance& pdo : m_device->pdoMappings)
        if (pdo.indexText.compare(label, Qt::CaseInsensitive) == 0)
            return &pdo;
    return nullptr;
}

void PdoParameterView::OnCellPressed()
{
    QTreeWidgetItem* row = m_pTree->currentItem();
    if (!row)
        return;
    const bool editable = !row->parent() && m_bEdit;
    m_pTransmissionType->setReadOnly(row->parent() != nullptr);
    for (QWidget* field : {static_cast<QWidget*>(m_pCobId), static_cast<QWidget*>(m_pTransmissionType),
                           static_cast<QWidget*>(m_pInhibitTime)})
        field->setEnabled(editable);
    PdoMappingInstance* pdo = pdoOf(row);
    if (!pdo)
        return;
    m_pCobId->setText(pdo->communication.cobId);
    m_pInhibitTime->setText(pdo->communication.inhibitTime);
    // Text that is no number reads as 0 and "0xFF" as 255; both lie outside 1 to 240 and become 1.
    // "0x10" is kept as 16 but stored again as the decimal "16", which is not reported as a
    // change.
    const int stored = StrToIntAutoHex(pdo->communication.transmissionType, 0);
    const int type = stored >= 1 && stored <= 240 ? stored : 1;
    // A type outside the synchronous cyclic ones is taken as 1: what is
    // saved and downloaded changed, so the node learns of it.
    const bool rewritten = type != stored;
    pdo->communication.transmissionType = QString::number(type);
    {
        // Loading the box must not pass for an edit by the user, so its signals are held back.
        const QSignalBlocker block(m_pTransmissionType);
        m_pTransmissionType->setValue(type);
    }
    if (rewritten)
        emit TransmissionTypeChanged(true);
}

void PdoParameterView::OnEdtTransmissionType(QString str)
{
    PdoMappingInstance* pdo = pdoOf(m_pTree->currentItem());
    // The same text again is no change and is not reported.
    if (!pdo || pdo->communication.transmissionType == str)
        return;
    pdo->communication.transmissionType = str;
    emit TransmissionTypeChanged(true);
}
