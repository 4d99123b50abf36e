#pragma once
// The common hardware configuration "Target/HardWare/HWCommonCFG.ini":
// plain settings per device group, e.g. the class to create for a device
// ("DeviceClass" of the device's group or of "thirdPart") and size limits
// ("IOLimitByteSize": an object name followed by "_input" or "_output").

#include <QList>
#include <QMap>
#include <QString>

class QHwCommonCFG {
public:
    // The instance, reading the file on the first call.
    static QHwCommonCFG* getInstance();
    static void ReleaseInstance();

    // The value of key in the first group whose name equals group ignoring
    // case; the key compares exactly. Empty when either is missing.
    QString getCFGItem(const QString& group, const QString& key) const;

    virtual ~QHwCommonCFG();

    static QHwCommonCFG* m_pInstance;

private:
    QHwCommonCFG();
    QHwCommonCFG(const QHwCommonCFG&) = delete;
    QHwCommonCFG& operator=(const QHwCommonCFG&) = delete;

    void LoadDeviceInfoIni();

    struct Group {
        QString name;                 // upper-cased
        QMap<QString, QString> items;  // key as the file spells it -> value
    };
    QList<Group*> m_groups;  // in the order the settings list them
};
