#pragma once
// The PC-based I/O module models (each only names its model; the
// description comes from the model's ".AHC" file) and the two PC-based
// controllers BQ-656 (bound to an IEC task, with its own I/O description)
// and BW-656.

#include "modules/CNRModule.h"

#include <QComboBox>
#include <QPointer>

// The PC-based I/O models: model name, ".AHC" file, kind 3, and the
// description looked up at construction.
class CBQ_978 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_978(QObject* parent = nullptr);
};
class CBQ_977 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_977(QObject* parent = nullptr);
};
class CBQ_966 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_966(QObject* parent = nullptr);
};
class CBQ_967 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_967(QObject* parent = nullptr);
};
class CBQ_976 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_976(QObject* parent = nullptr);
};
class CBQ_979 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_979(QObject* parent = nullptr);
};
class CBQ_066 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_066(QObject* parent = nullptr);
};
class CBQ_076 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_076(QObject* parent = nullptr);
};
class CBW_977 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_977(QObject* parent = nullptr);
};
class CBW_966 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_966(QObject* parent = nullptr);
};
class CBW_967 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_967(QObject* parent = nullptr);
};
class CBW_976 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_976(QObject* parent = nullptr);
};
class CBW_979 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_979(QObject* parent = nullptr);
};
class CBW_066 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_066(QObject* parent = nullptr);
};
class CBW_076 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_076(QObject* parent = nullptr);
};

// The class names of the PC-based I/O models, in the catalog's order.
const QList<QByteArray>& HWPCBasedIOClassNames();

class CBQ_656 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBQ_656(QObject* parent = nullptr);
    ~CBQ_656() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    // The module's checks and record, then the bound task: 3671 when there
    // is none ("No Task" in any case, or empty).
    int compile(char cplType) override;
    // A new controller runs under the project's task.
    void takeProjectTask(const QString& task) override;
    void createContextMenu(QMenu* menu) override;
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // Its I/O description (CNRModule), then the ports of the model.
    bool AllocInOutMem() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    bool iFDelete() const override { return false; }
    bool isCanDelete() const override { return false; }
    void createDeviceInfoTab(QTabWidget* tabs) override;
    // The controller data part (the ports with parameters and the Ethernet
    // port, the time synchronisation, the bound task); its length.
    int fillControllerData(bool byteOrder, bool isNormalDn, char cplType, QByteArray& data) override;

    QString taskName() const { return m_strTaskName; }
    void setTaskName(const QString& name) { m_strTaskName = name; }
    QComboBox* taskCombo() const { return m_pTaskCombo; }

public slots:
    void onIECTaskItemChange(int operateType, QList<QString> orgList, QString orgTaskName,
                             QString destTaskName) override;
    void onTaskComboxTextChanged(QString text);
    void onRefreshComboxTaskList(int operateType, QList<QString> orgList, QString orgTaskName,
                                 QString destTaskName) override;

private:
    void addTaskComboRow();
    QMultiMap<int, int> m_diagSearchHits;
    QString m_strTaskName;
};

class CBW_656 : public CNRModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CBW_656(QObject* parent = nullptr);

    // The module base's stream and the children: no items, channels or areas.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    void createContextMenu(QMenu* menu) override;
    // The ports of the model only (no I/O description).
    bool AllocInOutMem() override;
    bool isCanDelete() const override { return false; }
    // The controller data part (its serial, EIO and Ethernet ports, the time
    // synchronisation, no task); its length.
    int fillControllerData(bool byteOrder, bool isNormalDn, char cplType, QByteArray& data) override;
    // "打开" only (BQ-656's menu too).
    static void addOpenMenu(QMenu* menu);

public slots:
    // The device information and the diagnosis page: no parameter or
    // channel page, no warning without a description.
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    bool onOpenModule(QTabWidget* tabs, QString pageName) { return onOpenModule(tabs, pageName, -1); }
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    bool iFDelete() const override { return false; }
};
