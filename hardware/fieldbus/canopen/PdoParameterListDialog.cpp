/*
 * Builds the tree of EDS objects a PDO may map and lets the user copy its nodes into the PDO.
 * BuildPdoCandidateTree groups the objects by index range and filters their sub-objects; the
 * dialog shows the result as rows and keeps a map from each row to its candidate. The setters come
 * first, then buildCandidateTree, then the first show, which fills the tree widget and connects
 * the signals. The selected row decides whether adding is possible, and adding checks the bit
 * total before the PDO, the page's tree and the device's listeners learn of the new entry.
 */
#include "fieldbus/canopen/PdoParameterListDialog.h"

#include "core/NodeUi.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"
#include "fieldbus/canopen/PdoParameterView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum class SubFilter { All, Mappable, WritableMappable };

PdoMappingObjectRef candidate(const Argument& section, const QString& indexText)
{
    auto* node = new PdoMappingObject;
    node->name = indexText;
    node->indexText = indexText;
    node->subIndexText = section.subIndex;
    node->parameterName = section.parameterName;
    node->dataType = section.dataType;
    // An empty data type gives an empty size text, and a candidate without a size can later be
    // shown but not added.
    node->bitSizeText = GetDataTypeTextBitSize(section.dataType);
    node->defaultValue = section.defaultValue;
    return PdoMappingObjectRef(node);
}

// The text is read as hexadecimal with an optional prefix: "1" and "0x1" pass, while "0", an empty
// text or a word does not.
bool mappable(const Argument& sub)
{
    bool ok = false;
    return sub.pdoMapping.trimmed().toUInt(&ok, 16) == 1 && ok;
}

PdoMappingObjectRef objectNode(const Argument& object, const QString& indexText, SubFilter filter)
{
    PdoMappingObjectRef node = candidate(object, indexText);
    // Ordered by sub-index as a number; a later one of the same sub-index
    // replaces the earlier.
    QMap<uint, const Argument*> kept;
    for (const Argument& sub : object.subObjects) {
        if (filter == SubFilter::Mappable && !mappable(sub))
            continue;
        if (filter == SubFilter::WritableMappable &&
            (sub.accessType.toLower() == QLatin1String("ro") || !mappable(sub)))
            continue;
        // A sub-index that is no number reads as 0 and so shares the key of sub-index 0; "A" reads
        // as 10 and comes after "9".
        kept.insert(sub.subIndex.toUInt(nullptr, 16), &sub);
    }
    for (const Argument* sub : qAsConst(kept))
        node->subObjects.append(candidate(*sub, indexText));
    return node;
}

PdoMappingObjectRef areaNode(const QString& name)
{
    auto* area = new PdoMappingObject;
    area->name = name;
    area->indexText = name;
    return PdoMappingObjectRef(area);
}

// The objects of every index of the range, first match ignoring case, in
// index order.
PdoMappingObjectRef indexedArea(const EdsDocument& eds, const QHash<uint, int>& firstIndex, const QString& name,
                                uint first, uint last, SubFilter filter)
{
    PdoMappingObjectRef area = areaNode(name);
    for (uint index = first; index <= last; ++index) {
        // An index the document lacks gives -1 and adds no node. The index text is written anew in
        // lower-case hexadecimal, 0x1A00 as "1a00", whereas the receive branch below keeps the
        // object's own spelling.
        const int at = firstIndex.value(index, -1);
        if (at >= 0)
            area->subObjects.append(objectNode(eds.objects.at(at), QString::number(index, 16), filter));
    }
    return area;
}

}  // namespace

PdoMappingObject BuildPdoCandidateTree(const EdsDocument& eds, bool transmit)
{
    PdoMappingObject root;
    root.indexText = QStringLiteral("Nothing");
    const QHash<uint, int> firstIndex = eds.firstObjectByIndex();
    const QString manufacturer = QStringLiteral("Manufacturer Area");
    if (transmit) {
        root.subObjects << indexedArea(eds, firstIndex, QStringLiteral("Communication Area"), 0x1000, 0x1FFE,
                                       SubFilter::All)
                        << indexedArea(eds, firstIndex, manufacturer, 0x2000, 0x5FFE, SubFilter::Mappable);
    } else {
        // The manufacturer objects in the order of the file, up to 5FFFh.
        PdoMappingObjectRef area = areaNode(manufacturer);
        // A name that is not hexadecimal as a whole leaves ok false and is passed over. Two
        // objects of one index both appear, since this loop does not go through firstIndex.
        for (const Argument& object : eds.objects) {
            bool ok = false;
            const uint index = object.name.toUInt(&ok, 16);
            if (ok && index >= 0x2000 && index <= 0x5FFF)
                area->subObjects.append(objectNode(object, object.name, SubFilter::WritableMappable));
        }
        root.subObjects << area;
    }
    root.subObjects << indexedArea(eds, firstIndex, QStringLiteral("Standardized Area"), 0x6000, 0x9FFE,
                                   SubFilter::All);
    return root;
}

PdoParameterListDialog::PdoParameterListDialog(const QString& text, PdoParameterView* page)
    : QDialog(page), m_page(page)
{
    setObjectName(QStringLiteral("PdoParameterListDialog"));
    setWindowTitle(text.isEmpty() ? QStringLiteral("PDO参数列表") : text);
    setModal(true);
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    m_pTree = new QTreeWidget;
    m_pTree->setColumnCount(4);
    layout->addWidget(m_pTree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pAdd = new QPushButton(QStringLiteral("添加"));
    m_pAdd->setEnabled(false);
    m_pClose = new QPushButton(QStringLiteral("关闭"));
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pClose);
    layout->addLayout(buttons);
}

void PdoParameterListDialog::setLogicDevice(CanOpenSlaveLogicDevice* device)
{
    m_device = device;
}

// Must run before the first show: the rows point into m_candidates, and replacing the tree under
// them would leave those pointers dangling.
void PdoParameterListDialog::buildCandidateTree()
{
    m_candidates = m_eds ? BuildPdoCandidateTree(*m_eds, m_transmit) : PdoMappingObject();
    if (!m_eds)
        m_candidates.indexText = QStringLiteral("Nothing");
}

// Walks the candidates depth first; a null parent puts the row at the top level. The map takes
// plain pointers, so the nodes have to outlive the rows.
void PdoParameterListDialog::addRows(QTreeWidgetItem* parent, const PdoMappingObject& node)
{
    for (const PdoMappingObjectRef& sub : node.subObjects) {
        auto* row = new QTreeWidgetItem({sub->indexText, sub->subIndexText, sub->parameterName, sub->bitSizeText});
        if (parent)
            parent->addChild(row);
        else
            m_pTree->addTopLevelItem(row);
        m_rows.insert(row, sub.data());
        addRows(row, *sub);
    }
}

void PdoParameterListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_rowsAdded)
        return;
    // A second show must neither repeat the rows nor connect the slots again, which would add an
    // object twice for one click.
    m_rowsAdded = true;
    m_pTree->setHeaderLabels(
        {QStringLiteral("索引"), QStringLiteral("子索引"), QStringLiteral("参数名称"), QStringLiteral("大小（bit）")});
    m_pTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    addRows(nullptr, m_candidates);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &PdoParameterListDialog::PdoTree_SelectionChanged);
    connect(m_pAdd, &QPushButton::clicked, this, &PdoParameterListDialog::AddButton_Click);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
}

void PdoParameterListDialog::PdoTree_SelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous)
    const PdoMappingObject* chosen = candidateOf(current);
    m_pAdd->setEnabled(chosen && !chosen->bitSizeText.isEmpty());
}

void PdoParameterListDialog::AddButton_Click()
{
    const PdoMappingObject* chosen = candidateOf(m_pTree->currentItem());
    if (!chosen || chosen->bitSizeText.isEmpty() || !m_pdo || !m_device)
        return;
    const int bits = chosen->bitSizeText.toInt();
    // The total is taken afresh for each click, because the dialog stays open between additions.
    // With 56 bits used, an 8-bit object fits exactly (64) and a 16-bit one is refused (72). A
    // full PDO refuses even an object of zero bits.
    const qint64 used = PdoMappedBits(*m_pdo);
    if (used >= 64 || used + bits > 64) {
        HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), QStringLiteral("数据超限，不能继续添加！"));
        return;
    }
    // The PDO gets an instance of its own, held by reference in its list, so the entry outlives
    // this dialog and its candidate tree.
    auto* entry = new PdoMappingInstance(*chosen);
    entry->addedEntry = true;
    entry->offsetText = QStringLiteral("0");
    m_pdo->subObjects.append(PdoMappingObjectRef(entry));
    if (m_page && m_pdoRow)
        m_page->addEntryRow(m_pdoRow, *entry);
    // Sent last, when the PDO and the page's tree both hold the entry.
    emit m_device->ChannleChanged();
}
