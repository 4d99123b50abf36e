#pragma once
// The page "通用属性" of a CANopen node, in two layouts. A slave's: node id
// (1-126, refused when another slave of the same master has it; the PDOs'
// COB-IDs follow it), device and vendor name, SDO time-out and heartbeat
// producer time. A master's: node id, baud rate, SYNC COB-ID, communication
// cycle period and synchronous window length. Values go straight into the
// logic device; the page reports accepted changes with its signals. It
// keeps guarded references: after clearDeviceRef, or once the logic device
// is gone, no slot writes anything.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QSpinBox>

class CanOpenMasterLogicDevice;
class CanOpenSlaveLogicDevice;

class GeneralPropertiesView : public QDialog {
    Q_OBJECT
public:
    GeneralPropertiesView(CanOpenSlaveLogicDevice* device, QWidget* parent = nullptr);
    GeneralPropertiesView(CanOpenMasterLogicDevice* device, QWidget* parent = nullptr);
    // A page closed while its node-id box has the focus: the box finishes
    // editing as the dialog hides, which must not reach this half-gone page.
    ~GeneralPropertiesView() override;

    bool isMaster() const { return m_bMaster; }
    // Slave: the node id and heartbeat spin boxes; master: the baud rate.
    // The read-only fields stay read-only.
    void setEditEnabled(bool enabled);
    // Forgets the master's (true) or the slave's (false) records.
    void clearDeviceRef(bool master);

    QSpinBox* nodeIdBox() const { return m_pNodeId; }
    QSpinBox* sdoTimeoutBox() const { return m_pSdoTimeout; }
    QSpinBox* producerTimeBox() const { return m_pProducerTime; }
    QComboBox* baudRateBox() const { return m_pBaudRate; }

signals:
    void ParameterChanged(bool bCompile);
    void EmitAddressChanged();

public slots:
    void OnEdtProducerTime(int val);
    void OnSDOTimeoutChange(int val);
    void OnCmbBaudRateChanged(int idx);
    void OnEdtNodeId();
    // Turns the EDS default COB-IDs of the slave's PDOs into the COB-IDs of
    // the node id.
    void refreshCOBID(uchar ucNodeID);

private:
    void OnInitSlavePara();
    void OnInitMasterPara();
    // The heartbeat map of the slave's master (its keys are the node ids in
    // use), or null when the slave sits under no CANopen master.
    QMap<QString, int>* masterHeartbeats() const;

    bool m_bMaster = false;
    QPointer<CanOpenSlaveLogicDevice> m_slave;
    QPointer<CanOpenMasterLogicDevice> m_master;
    QPointer<QSpinBox> m_pNodeId;
    QPointer<QLineEdit> m_pDeviceName;
    QPointer<QLineEdit> m_pVendorName;
    QPointer<QSpinBox> m_pSdoTimeout;
    QPointer<QSpinBox> m_pProducerTime;
    QPointer<QLineEdit> m_pMasterId;
    QPointer<QComboBox> m_pBaudRate;
    QPointer<QLineEdit> m_pSyncCobId;
    QPointer<QLineEdit> m_pCyclePeriod;
    QPointer<QLineEdit> m_pWindowLength;
};
