#pragma once
// The page "PDO参数" of a CANopen slave: its valid PDOs with their mapping
// entries, the selected PDO's COB-ID and inhibit time, and its transmission
// type (the synchronous cyclic types 1 to 240). The page works on the
// logic device's own PDO list (guarded: once the device is gone it changes
// nothing). While editing is allowed the context menu adds objects of the
// slave's EDS to a PDO ("添加对象", through "PDO参数列表") or removes a mapped
// object ("删除对象"); a PDO holds at most 64 bits of data.

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QPointer>

class CanOpenSlaveLogicDevice;
class PdoMappingInstance;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// The bits a PDO maps: the sum of its entries' bit size texts (decimal).
qint64 PdoMappedBits(const PdoMappingInstance& pdo);

class PdoParameterView : public QDialog {
    Q_OBJECT
public:
    explicit PdoParameterView(CanOpenSlaveLogicDevice* device, QWidget* parent = nullptr);

    // Enables or disables the COB-ID field and the spin box; the next row
    // selection applies the flag to every field.
    void setEditEnabled(bool enabled);
    bool editEnabled() const { return m_bEdit; }

    QTreeWidget* tree() const { return m_pTree; }
    QLineEdit* cobIdField() const { return m_pCobId; }
    QSpinBox* transmissionTypeBox() const { return m_pTransmissionType; }
    QLineEdit* inhibitTimeField() const { return m_pInhibitTime; }
    // The context menu last opened (null once it closed).
    QMenu* contextMenu() const { return m_menu; }
    // The busy indicator while the candidates are built (null otherwise).
    QLabel* busyIndicator() const { return m_busy; }
    // A row for a new mapping entry under a PDO row, the PDO row expanded.
    void addEntryRow(QTreeWidgetItem* pdoRow, const PdoMappingInstance& entry);

signals:
    void TransmissionTypeChanged(bool bCompile);

public slots:
    // Shows the current row's PDO (a mapping entry's row: its PDO). Also run
    // when the node id changed, so the new COB-ID shows.
    void OnCellPressed();
    void OnEdtTransmissionType(QString str);
    // "添加对象" on a PDO row, "删除对象" on a mapping-entry row; only while
    // editing is allowed.
    void context_menu(QPoint pt);
    // Opens "PDO参数列表" for the current PDO row; a full PDO (64 bits) is
    // refused with "此模块已达到数据上限，不能继续添加!".
    void OnAddParam();
    // Removes the current mapping entry from its PDO.
    void OnDelParam();

private:
    void buildRows();
    // The PDO of a row (a PDO row or a row below it), or null.
    PdoMappingInstance* pdoOf(QTreeWidgetItem* row) const;

    QPointer<CanOpenSlaveLogicDevice> m_device;
    bool m_bEdit = true;
    QTreeWidget* m_pTree = nullptr;
    QLineEdit* m_pCobId = nullptr;
    QSpinBox* m_pTransmissionType = nullptr;
    QLineEdit* m_pInhibitTime = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<QLabel> m_busy;
};
