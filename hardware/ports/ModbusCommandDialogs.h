#pragma once
// The dialogs of a Modbus slave device's command table:
//
//   CDeviceAttributeWidget  "设备属性": picks one of the device's catalog
//                           commands and sets its attributes (read and
//                           write register offset and length, error
//                           handling, the trigger: a cycle time or a BOOL
//                           trigger variable)
//   COrderParamWidget       "指令参数": the same attributes of a command that
//                           exists, without the command list
//   CSelectTriggerVarDialog picks the trigger variable among the BOOL
//                           channel variables, global variables and program
//                           variables
//
// The attribute widgets are bound to the command parameters whose names
// are the system string-table texts of their keys (see kAttributeKeys);
// ranges, defaults and choices come from the catalog. The dialogs only
// collect values; the command table reads them through the getters.

#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QString>

class CModbusOrder;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QVBoxLayout;
struct tagCFG_PARAM;
struct tagMODBUS_DEVICE_PARAM;
struct tagMODBUS_ORDER_PARAM;

// A snapshot of the parameter dialog's values (zero-filled; the texts
// local 8-bit, cut to 32 bytes and zero-terminated).
struct ModbusOrderParam {
    quint32 readOffset = 0;
    qint32 readLength = 0;
    quint32 writeOffset = 0;
    quint32 writeLength = 0;
    char errorHandling[33] = {};
    char trigType[33] = {};
    quint32 cycleTime = 0;
    char trigVar[33] = {};
};

// The four numbers, the cycle and the three texts are equal.
bool SameOrderDialogValues(const ModbusOrderParam& a, const ModbusOrderParam& b);

class CDeviceAttributeWidget : public QDialog {
    Q_OBJECT
public:
    // The keys of the attribute widgets, in the order a command's
    // parameters are applied (the trigger mode last).
    static const char* const kCycleKey;        // "@40124@"
    static const char* const kErrorKey;        // "@40126@"
    static const char* const kReadOffsetKey;   // "@40138@"
    static const char* const kReadLengthKey;   // "@40139@"
    static const char* const kWriteOffsetKey;  // "@40140@"
    static const char* const kWriteLengthKey;  // "@40141@"
    static const char* const kTrigModeKey;     // "@50030@"

    // underCoupler: the maximum count shown is the catalog's one under a
    // NX791C coupler.
    CDeviceAttributeWidget(tagMODBUS_DEVICE_PARAM* param, bool underCoupler, QWidget* parent = nullptr);
    ~CDeviceAttributeWidget() override;

    void setOrderCount(const QString& count);
    // The catalog entry of the current command (its name exactly), or null.
    const tagMODBUS_ORDER_PARAM* getOrderInfo() const;
    // The current command's parameter whose name is the string-table text
    // of the key; null without a current command, an empty key or no match.
    const tagCFG_PARAM* findOrderParam(const QString& key) const;
    // The sizes of the current command's parameter types; -1 without one.
    int getParamByteCount() const;
    // The spin box values, -1 while the spin box is disabled.
    int getReadOffset() const;
    int getReadLength() const;
    int getWriteOffset() const;
    int getWriteLength() const;
    // The cycle time while the trigger mode index is 0, else -1.
    int getCycleTime() const;
    // The trigger mode's index (-1 when none is selected).
    qint8 getTrigTypeIndex() const;
    QString getTrigTypeText() const;
    QString getTrigVarText() const;
    // Empty while the error handling is disabled.
    QString getErrorHandlingText() const;
    // The current item's value while enabled and the command has the
    // parameter, else 255.
    quint8 getErrorHandlingValue() const;
    QString currentOrder() const { return m_strCurOrder; }
    QString lastValidTrigVar() const { return m_strLastTrigVar; }

    // The widgets (for the table and for tests).
    QTreeView* orderTree() const { return m_pOrderTree; }
    QSpinBox* readOffsetBox() const { return m_pReadOffset; }
    QSpinBox* readLengthBox() const { return m_pReadLength; }
    QSpinBox* writeOffsetBox() const { return m_pWriteOffset; }
    QSpinBox* writeLengthBox() const { return m_pWriteLength; }
    QSpinBox* cycleTimeBox() const { return m_pCycleTime; }
    QComboBox* errorHandlingBox() const { return m_pErrorHandling; }
    QComboBox* trigTypeBox() const { return m_pTrigType; }
    QLineEdit* trigVarEdit() const { return m_pTrigVar; }
    QPushButton* selectButton() const { return m_pSelectBtn; }
    QPushButton* okButton() const { return m_pOkBtn; }
    QLabel* cycleLabel() const { return m_pCycleLabel; }
    QLabel* paramBytesLabel() const { return m_pParamBytes; }
    QLineEdit* currentCountEdit() const { return m_pCurCount; }
    QLineEdit* maximumCountEdit() const { return m_pMaxCount; }
    // The index of a command's item in the list (invalid when none).
    QModelIndex orderIndex(const QString& name) const;

public slots:
    void onTrigTypeChange(int iIndex);
    void SlotTrigVarEditCheck();
    void SlotOk();
    void SlotCancel();
    void SlotSelectInstructions(QModelIndex index);
    void SlotSelectTriggerVar();

protected:
    // Clears and disables every attribute widget.
    void resetAttributes();
    void fillOrderList(bool underCoupler);
    void applyParam(const char* key, const tagCFG_PARAM* param);

    QWidget* m_pCountPanel = nullptr;
    QWidget* m_pListPanel = nullptr;
    QWidget* m_pAttributePanel = nullptr;
    QWidget* m_pButtonPanel = nullptr;
    QGroupBox* m_pAttributeBox = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    QLineEdit* m_pCurCount = nullptr;
    QLineEdit* m_pMaxCount = nullptr;
    QTreeView* m_pOrderTree = nullptr;
    QStandardItemModel* m_pOrderModel = nullptr;
    QSpinBox* m_pReadOffset = nullptr;
    QSpinBox* m_pReadLength = nullptr;
    QComboBox* m_pErrorHandling = nullptr;
    QSpinBox* m_pWriteOffset = nullptr;
    QSpinBox* m_pWriteLength = nullptr;
    QLabel* m_pParamBytes = nullptr;
    QComboBox* m_pTrigType = nullptr;
    QLabel* m_pCycleLabel = nullptr;
    QSpinBox* m_pCycleTime = nullptr;
    QLineEdit* m_pTrigVar = nullptr;
    QPushButton* m_pSelectBtn = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
    tagMODBUS_DEVICE_PARAM* m_pParam = nullptr;
    QMap<QString, QStandardItem*> m_orderItems;
    QString m_strCurOrder;
    QString m_strLastTrigVar;
};

class COrderParamWidget : public CDeviceAttributeWidget {
    Q_OBJECT
public:
    COrderParamWidget(tagMODBUS_DEVICE_PARAM* param, CModbusOrder* order, QWidget* table = nullptr);
    ~COrderParamWidget() override;

    // Setters with a table cell's text (before exec).
    void setTrigType(const QString& text);
    void setTrigValue(const QString& text);
    void setErrorHandling(const QString& text);
    void setReadOffset(const QString& text);
    void setReadLength(const QString& text);
    void setWriteOffset(const QString& text);
    void setWriteLength(const QString& text);
    // Value changes of the five spin boxes and the two combo boxes mark the
    // dialog changed from now on.
    void connectDataChange();
    void getOrderParam(ModbusOrderParam& param) const;
    bool isLengthChanged() const { return m_bLengthChanged; }
    QLabel* titleLabel() const { return m_pTitle; }

public slots:
    void onDataChange(int iData);

private:
    QLabel* m_pTitle = nullptr;
    CModbusOrder* m_pOrder = nullptr;
    int m_iStartReadLength = 0;
    int m_iStartWriteLength = 0;
    bool m_bLengthChanged = false;
};

class CSelectTriggerVarDialog : public QDialog {
    Q_OBJECT
public:
    // Codes of the tree's variable items (user role 256).
    enum Code { ProgramVar = 1000, GlobalVar = 1001, ChannelVar = 1002 };

    explicit CSelectTriggerVarDialog(CDeviceAttributeWidget* parent);
    ~CSelectTriggerVarDialog() override;

    // The chosen variable as it goes into the trigger field: a channel or
    // global variable by its name, a program variable as "group.name"; an
    // item with children gives an empty text.
    QString getSelectedVar() const;
    QTreeWidget* tree() const { return m_pTree; }
    QPushButton* okButton() const { return m_pOkBtn; }

public slots:
    void onOkClick();
    void onCancelClick();
    void onCellClick(QModelIndex index);
    void onShowToolTip(QModelIndex index);
    void onEnterView();

private:
    QTreeWidget* m_pTree = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
};
