#pragma once
// The maker's DP I/O models: one class per model (the factory creates them
// by class name), each naming its model and with it its GSD file
// "<model>.GSD"; a few refine the I/O area table (a fixed width code) or the
// user-parameter rules (NX186C's SOE filters). The relabelled and OEM models
// derive from the model they relabel and change only the name.

#include "modules/DPModule.h"

#include <QMap>

class CNX965 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX965(QObject* parent = nullptr);
};

class CNX966 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX966(QObject* parent = nullptr);
};

class CNX967 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX967(QObject* parent = nullptr);
};

class CNX965C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX965C(QObject* parent = nullptr);
};

class CNX965CT : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX965CT(QObject* parent = nullptr);
};

class CNX966CT : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX966CT(QObject* parent = nullptr);
};

class CNX966C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX966C(QObject* parent = nullptr);
};

class CNX985 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX985(QObject* parent = nullptr);
};

class CNX985C : public CNX985 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX985C(QObject* parent = nullptr);
};

class CNX996 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX996(QObject* parent = nullptr);
};

class CNX065 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX065(QObject* parent = nullptr);
};

class CNX066 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX066(QObject* parent = nullptr);
};

class CNX067C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX067C(QObject* parent = nullptr);
};

class CNX067CT : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX067CT(QObject* parent = nullptr);
};

class CNX165 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX165(QObject* parent = nullptr);
    // Every area gets the width code 2.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CNX165CT : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX165CT(QObject* parent = nullptr);
};

class CNX165C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX165C(QObject* parent = nullptr);
    // Every area gets the width code 2 and the first input area 1.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CNX265CT : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX265CT(QObject* parent = nullptr);
};

class CNX265 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX265(QObject* parent = nullptr);
    // Every area gets the width code 2.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CNX265C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX265C(QObject* parent = nullptr);
    // Every area gets the width code 2.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CNX175 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX175(QObject* parent = nullptr);
};

class CNX997 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX997(QObject* parent = nullptr);
};

class CNX163 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX163(QObject* parent = nullptr);
};

class CNX185 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX185(QObject* parent = nullptr);
};

class CNX275 : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX275(QObject* parent = nullptr);
};

class CNX161C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX161C(QObject* parent = nullptr);
    // Every area gets the width code 2.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CNX261C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX261C(QObject* parent = nullptr);
    // Every area gets the width code 2.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CNX186C : public CDPModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNX186C(QObject* parent = nullptr);
    ~CNX186C() override;
    // While a channel's mode (parameter k + 14) is 1 (SOE), its filter
    // (parameter k, 30..43) must be 1, 2, 4, 8 or 16.
    bool isUserParamValueAllowed(int refNumber, int value) override;
    // A mode set to "SOE" turns a filter it does not allow into 2 ("2ms").
    void onUserParamValueChanged(QAbstractItemModel* model, const QModelIndex& index) override;
    void getIOAreaTable(qint32* table, int halves) override;
    const QMap<quint8, quint8>& filterMap() const { return *m_pFilterMap; }
    const QMap<quint8, quint8>& modeMap() const { return *m_pModeMap; }

private:
    QMap<quint8, quint8>* m_pFilterMap = nullptr;  // filter parameter -> its mode parameter
    QMap<quint8, quint8>* m_pModeMap = nullptr;    // mode parameter -> its filter parameter
};

class CBY_066 : public CNX965C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_066(QObject* parent = nullptr);
};

class CKORWM8_NX965C : public CNX965C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX965C(QObject* parent = nullptr);
};

class CBY_067 : public CNX966C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_067(QObject* parent = nullptr);
};

class CKORWM8_NX966C : public CNX966C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX966C(QObject* parent = nullptr);
};

class CBY_076 : public CNX067C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_076(QObject* parent = nullptr);
};

class CKORWM8_NX067C : public CNX067C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX067C(QObject* parent = nullptr);
};

class CBY_966 : public CNX165C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_966(QObject* parent = nullptr);
    // The table of its sub-modules, only with the catalog's channel layout
    // of the model: the input areas carry 1, the first 2; the outputs 2.
    void getIOAreaTable(qint32* table, int halves) override;
};

class CKORWM8_NX165C : public CNX165C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX165C(QObject* parent = nullptr);
};

class CBY_976 : public CNX265C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_976(QObject* parent = nullptr);
};

class CKORWM8_NX265C : public CNX265C {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX265C(QObject* parent = nullptr);
};

class CBY_166 : public CNX175 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBY_166(QObject* parent = nullptr);
};

class CKORWM8_NX175 : public CNX175 {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKORWM8_NX175(QObject* parent = nullptr);
};
