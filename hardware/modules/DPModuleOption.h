#pragma once
// DP slaves whose sub-modules the user chooses (a modular GSD file): the
// page "输入/输出选择" lists the GSD modules and the chosen sub-modules; a
// chosen module is added within the GSD limits (data lengths, module count)
// and the I/O memory, and after every change the sub-modules' channels are
// made again from their configuration identifiers.
//
//   CMoudelOption  the base (also created by its own class name)
//   CNX784 ...     the communication modules (bit areas by name)
//   CNX709         a modular slave of the maker
//   COtherDpModle  other makers' slaves from imported GSD files

#include "modules/DPModule.h"

#include <QPointer>

class QLineEdit;
struct tagModuleCfgInfo;

class CMoudelOption : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CMoudelOption(QObject* parent = nullptr);

    void createInOutTab(QTabWidget* tabs) override;
    // Before the selected row of the added-modules tree, or at the end.
    void insertSubModule(const QModelIndex& row, QDPModule* sub) override;
    // One channel per byte (byte entries) or word (word entries) of the
    // sub-module's configuration entries, outputs before inputs.
    virtual void createSubModuleChannels(QDPModule* sub);
    virtual void adjustNewSubModule(QDPModule* sub) { Q_UNUSED(sub) }
    // Whether "control" and "status" are ordinary sub-modules.
    virtual bool hasNoFixedSubModules() { return false; }

    // The GSD limits for one more sub-module of that kind and size (an
    // information box when refused).
    bool canAddSubModule(const tagModuleCfgInfo* info);
    // Modular_Station ? Max_Module : the GSD module count (8-bit).
    quint8 maxSubModules() const;
    // The channels made anew: areas, absolute offsets, start channels,
    // channels with their variables, channel map, table.
    void rebuildChannels();
    // "DPIO_<id>_<n>", "_1", "_2" ... appended while a channel of the module
    // has the name (any case).
    QString uniqueChannelName(int number) const;

    QLineEdit* moduleCountField() const { return m_pModuleCount; }
    QLineEdit* inputLengthField() const { return m_pInputLength; }
    QLineEdit* outputLengthField() const { return m_pOutputLength; }

signals:
    void moduleListModified();

public slots:
    void onModelModilied();
    virtual void onAddSubModule();
    virtual void onDelSubModule();

protected:
    // The module's channel variables leave the container's point map.
    void removeChannelPoints();

    QPointer<QLineEdit> m_pModuleCount;
    QPointer<QLineEdit> m_pInputLength;
    QPointer<QLineEdit> m_pOutputLength;
};

// The communication-module family: a sub-module whose name announces a bit
// area ("... BIT", not "05H") becomes that many BOOL channels, laid out one
// after the other from its channel count and data type.
class CNX784 : public CMoudelOption {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX784(QObject* parent = nullptr);
    void createSubModuleChannels(QDPModule* sub) override { createBitChannels(sub); }
    void adjustNewSubModule(QDPModule* sub) override;
    // The bit count a sub-module name announces (0 here).
    virtual int getBitChannelCount(const QString& name) { Q_UNUSED(name) return 0; }
    void createBitChannels(QDPModule* sub);
    QString makeChannelName(int number) const { return uniqueChannelName(number); }
    // The number from a text's leading digits (blanks and a sign allowed);
    // 0 without digits or outside 0..65535.
    static int leadingNumber(const QString& text);
};

class CNX783C : public CNX784 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX783C(QObject* parent = nullptr);
    // The protocol row ("Communication Protocol") enables the rows of the
    // chosen protocol below it.
    void onUserParamValueChanged(QAbstractItemModel* model, const QModelIndex& index) override;
    int onUserParamTableFilled() override;
};

class CNX784_Free : public CNX784 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX784_Free(QObject* parent = nullptr);
    void createSubModuleChannels(QDPModule* sub) override { CMoudelOption::createSubModuleChannels(sub); }
};

class CNX784_Master : public CNX784 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX784_Master(QObject* parent = nullptr);
    // "DI 16 BIT": the number before "BIT" after the last blank.
    int getBitChannelCount(const QString& name) override;
};

class CNX784_Slave : public CNX784 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX784_Slave(QObject* parent = nullptr);
    // "32 BIT IN": the number before "BIT".
    int getBitChannelCount(const QString& name) override;
};

class CNX709 : public CMoudelOption {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX709(QObject* parent = nullptr);
};

class CBY_266 : public CNX709 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_266(QObject* parent = nullptr);
};

// A DP slave of another maker described by an imported GSD file: its DP
// options (DPV1, fail-safe, sync and freeze) in its parameter bytes, every
// sub-module its user's, the diagnosis sized by the GSD.
class COtherDpModle : public CMoudelOption {
    Q_OBJECT
public:
    Q_INVOKABLE explicit COtherDpModle(QObject* parent = nullptr);
    // The catalog's GSD name of the model, else "<model>.GSD" or the
    // imported file whose base name is the model (any case), upper-cased.
    void setModuleFileName() override;
    const DIAGNOSEMODULE* getStDiagnose(const QString& name) override;
    void adjustPrmFromGSD() override;
    // Per configuration entry, each rounded up to 4 bytes.
    void layoutSubModules(quint32& inputEnd, quint32& outputEnd, quint32& inputSum, quint32& outputSum) override;
    void createUserParamTab(QTabWidget* tabs) override;
    bool hasNoFixedSubModules() override { return true; }

public slots:
    void OnChkSynMode(int state);
    void OnChkFaildSafe(int state);
    void OnChkFrozeSupp(int state);
    void onDpVModeChange(int index);
    void SlotUserParametersWidgetItemChanged(QStandardItem* item) override;
};
