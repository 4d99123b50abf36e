#pragma once
// The device-information rows of "Target/HardWare/HWSharedInfo.ini" that the
// hardware configuration shows on a device's property page (columns "项目"
// and "内容"): per device group its reference rows, whose value the
// configuration fills in from a device property ("SYS_DN", ...), then its
// constant rows. Devices without a group of their own get those of
// "Default".

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vp {
class SettingsReader;
}

struct tagHWDevInfoItem {
    QString Caption;  // first column
    QString Value;    // second column of a constant row; empty for a reference row
    QString RefKey;   // the device property of a reference row; empty for a constant row
    qint32 Kind = 0;  // 1 reference row, 0 constant row
    qint32 Style = 0;
    QStringList Options;
};

class QHwDeviceInfos {
public:
    // The instance, reading the file on the first call.
    static QHwDeviceInfos* getInstance();
    // Deletes the instance and every row.
    static void ReleaseInstance();

    // The rows of the device's group (any case), else those of "Default",
    // else none. The rows stay owned here, valid until ReleaseInstance.
    QList<tagHWDevInfoItem*> getDeviceInfo(const QString& device) const;

    virtual ~QHwDeviceInfos();

    static QHwDeviceInfos* m_pInstance;

private:
    QHwDeviceInfos();
    QHwDeviceInfos(const QHwDeviceInfos&) = delete;
    QHwDeviceInfos& operator=(const QHwDeviceInfos&) = delete;

    bool LoadDeviceInfoIni();
    int ParseCfgIniRef(const QString& path, const QString& group, QList<tagHWDevInfoItem*>& rows);
    int ParseCfgIniConst(const QString& path, const QString& group, QList<tagHWDevInfoItem*>& rows);
    int AnaRefVal(const QString& text, const QString& group, const QString& path, tagHWDevInfoItem* row);
    int AnaConstVal(const QString& text, tagHWDevInfoItem* row);
    void DelDevInfos();

    QMap<QString, QList<tagHWDevInfoItem*>> m_infos;  // upper-cased group -> rows in order
    const vp::SettingsReader* m_reader = nullptr;  // the file while it is read
    int m_rowsLeft = 0;  // rows the file may still make while it is read
};
