#pragma once
// The command table of a Modbus slave device (page "指令"): one row per
// command of the device's list, the context menu "添加", "删除", "编辑"
// (the command dialogs), and the commands' start offsets in %IB and %QB
// typed into columns 9 and 10. The table creates each command's channels
// (one per coil, input or register), numbers them, gives them their Modbus
// register texts, direct addresses and physical points, and keeps the
// channel model (one group per command, one row per channel) that the
// device's I/O map shows and where channel names and comments are edited.
// It edits the device's command list in place; the device owns the list.

#include <QList>
#include <QModelIndex>
#include <QTableView>

class CDeviceAttributeWidget;
class CModbusOrder;
class CModbusSlave_TCP;
class COrderParamWidget;
class QMenu;
class QStandardItem;
class QStandardItemModel;
struct tagCFG_PARAM;
struct tagMODBUS_DEVICE_PARAM;

class CSlaveConfigWidget : public QTableView {
    Q_OBJECT
public:
    enum Column {
        NameColumn = 0,
        AccessColumn,
        TrigTypeColumn,
        TrigValueColumn,
        ErrorColumn,
        ReadOffsetColumn,
        ReadLengthColumn,
        WriteOffsetColumn,
        WriteLengthColumn,
        InputOffsetColumn,
        OutputOffsetColumn,
        ColumnCount
    };

    CSlaveConfigWidget(tagMODBUS_DEVICE_PARAM* param, QList<CModbusOrder*>* orders, CModbusSlave_TCP* device,
                       QWidget* parent = nullptr);
    ~CSlaveConfigWidget() override;

    QStandardItemModel* getChannelModel() const { return m_pChannelModel; }
    QStandardItemModel* tableModel() const { return m_pTableModel; }
    QMenu* contextMenu() const { return m_pMenu; }
    int nextChannelNo() const { return m_iNextChannelNo; }
    QString selectedOrderName() const { return m_strSelectedOrder; }

    // Makes or reuses the command's channel points and updates their
    // variable and address: 0, or 1 without a hardware container.
    static int refreshOrderChannelVars(CModbusOrder* order);

    // The operations the menu, the dialogs and the cells run (public for
    // the device and for tests).
    void initTable();
    void createContextMenu();
    void fillTable();
    void appendOrderRow(CModbusOrder* order);
    int fillChannelRows(CModbusOrder* order);
    QStandardItem* prepareChannelGroup(CModbusOrder* order);
    CModbusOrder* findOrderByName(const QString& name) const;
    CModbusOrder* findSelectedOrder() const;
    CModbusOrder* createOrderFromDialog(CDeviceAttributeWidget* dialog);
    CModbusOrder* buildOrderFromDialog(CDeviceAttributeWidget* dialog);
    static void fillOptionMap(const tagCFG_PARAM* param, QMap<int, QString>& options);
    void applyDialogToOrder(CModbusOrder* order, CDeviceAttributeWidget* dialog, bool replaceChannels);
    void createOrderChannels(CModbusOrder* order);
    bool assignOrderOffsets(CModbusOrder* order);
    void numberChannelRegisters(CModbusOrder* order);
    void removeOrderChannels(CModbusOrder* order);
    void deleteOrder(CModbusOrder* order);
    void deleteCurrentOrder();
    int tryReallocOrderOffsets(CDeviceAttributeWidget* dialog, CModbusOrder* order);
    void updateRowFromDialog(CModbusOrder* order, CDeviceAttributeWidget* dialog);
    void fillDialogFromRow(COrderParamWidget* dialog);
    // The "添加" road: the dialog, then addOrderFromDialog when accepted.
    void addOrder();
    // What an accepted "设备属性" adds: the command limit (a warning), the
    // command, its places, channels and points, its row; the new command or
    // null.
    CModbusOrder* addOrderFromDialog(CDeviceAttributeWidget* dialog);
    // The device's port belongs to a NX791C coupler.
    bool isUnderCoupler() const;
    // The row of a command (-1 when it has none).
    int rowOf(const CModbusOrder* order) const;

signals:
    void changeValue();
    void projectSave();
    void AddorDeleteOrder();
    void ChlOffsetChange(QModelIndex index, CModbusOrder* pOrder);

public slots:
    void SlotTriggerMenu(QAction* action);
    void SlotAlterOrderData();
    void SlotPressItem(QModelIndex index);
    void SlotChannelItemChanged(QStandardItem* item);
    void onShowToolTip(QModelIndex index);
    void onEnterView();
    void OnEditOffsetFinished(QStandardItem* item);
    void OnUpdateChlOffest(QModelIndex index, CModbusOrder* pOrder);
    void SlotDoubleClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The byte lengths the dialog's values give the command's function code.
    void dialogLengths(const CModbusOrder* order, CDeviceAttributeWidget* dialog, int& inputBytes,
                       int& outputBytes) const;
    // Writes a cell while the table's own change handling sleeps.
    void setCell(int row, int column, const QString& text);
    void setOffsetCells(int row, const CModbusOrder* order);
    // Channel numbers from the command at row onward, written into the
    // channel model with their register texts.
    void renumberFrom(int row);
    // Deletes the command's points (the channels stay).
    void dropOrderPoints(CModbusOrder* order);

    QMenu* m_pMenu = nullptr;
    tagMODBUS_DEVICE_PARAM* m_pParam = nullptr;
    QList<CModbusOrder*>* m_pOrders = nullptr;
    int m_iNextChannelNo = 1;
    QString m_strSelectedOrder;
    QStandardItemModel* m_pChannelModel = nullptr;
    CModbusSlave_TCP* m_pDevice = nullptr;
    QStandardItemModel* m_pTableModel = nullptr;
    bool m_bFilling = false;
};
