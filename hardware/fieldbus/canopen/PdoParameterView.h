#pragma once
// The page "PDO参数" of a CANopen slave: its valid PDOs with their mapping
// entries, the selected PDO's COB-ID and inhibit time, and its transmission
// type (the synchronous cyclic types 1 to 240). The page works on the
// logic device's own PDO list (guarded: once the device is gone it changes
// nothing). Adding and removing mapped objects is not built yet.

#include <QDialog>
#include <QPointer>

class CanOpenSlaveLogicDevice;
class PdoMappingInstance;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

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

signals:
    void TransmissionTypeChanged(bool bCompile);

public slots:
    // Shows the current row's PDO (a mapping entry's row: its PDO). Also run
    // when the node id changed, so the new COB-ID shows.
    void OnCellPressed();
    void OnEdtTransmissionType(QString str);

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
};
