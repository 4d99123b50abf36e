#pragma once
// The dialog "PDO参数列表": the EDS objects a PDO may map, grouped by object
// area, from which the user adds objects to the PDO one at a time while the
// PDO stays within 64 bits. A receive PDO is offered the manufacturer
// objects (their writable, mappable sub-objects) and the standardized ones;
// a transmit PDO the communication objects, the manufacturer objects (their
// mappable sub-objects) and the standardized ones.

#include "fieldbus/canopen/CanOpenRecords.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class CanOpenSlaveLogicDevice;
class PdoParameterView;
class QPushButton;
class QShowEvent;
class QTreeWidget;
class QTreeWidgetItem;

// The candidates of a PDO: a root with the index text "Nothing" whose
// children are the area nodes ("Communication Area" for a transmit PDO
// only, "Manufacturer Area", "Standardized Area"), each with its object
// nodes and their kept sub-objects (ordered by sub-index read as
// hexadecimal; of two with one sub-index the later stays).
PdoMappingObject BuildPdoCandidateTree(const EdsDocument& eds, bool transmit);

class PdoParameterListDialog : public QDialog {
    Q_OBJECT
public:
    PdoParameterListDialog(const QString& text, PdoParameterView* page);

    void setEdsDocument(const EdsDocument* eds) { m_eds = eds; }
    void setLogicDevice(CanOpenSlaveLogicDevice* device);
    void setPdo(PdoMappingInstance* pdo) { m_pdo = pdo; }
    void setPdoRow(QTreeWidgetItem* row) { m_pdoRow = row; }
    void setTransmit(bool transmit) { m_transmit = transmit; }
    // The candidates of the set document and direction.
    void buildCandidateTree();

    const PdoMappingObject& candidateTree() const { return m_candidates; }
    QTreeWidget* tree() const { return m_pTree; }
    QPushButton* addButton() const { return m_pAdd; }
    QPushButton* closeButton() const { return m_pClose; }
    // The candidate a row of the dialog's tree shows, or null.
    const PdoMappingObject* candidateOf(QTreeWidgetItem* row) const { return m_rows.value(row, nullptr); }

public slots:
    // "添加" is enabled exactly when the current row's candidate has a size.
    void PdoTree_SelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // Adds the current row's candidate to the PDO, or refuses with
    // "数据超限，不能继续添加！" when the PDO would pass 64 bits.
    void AddButton_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addRows(QTreeWidgetItem* parent, const PdoMappingObject& node);

    const EdsDocument* m_eds = nullptr;
    QPointer<CanOpenSlaveLogicDevice> m_device;
    PdoMappingInstance* m_pdo = nullptr;
    QTreeWidgetItem* m_pdoRow = nullptr;
    bool m_transmit = false;
    bool m_rowsAdded = false;
    PdoMappingObject m_candidates;
    QHash<QTreeWidgetItem*, const PdoMappingObject*> m_rows;
    QPointer<PdoParameterView> m_page;
    QTreeWidget* m_pTree = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pClose = nullptr;
};
