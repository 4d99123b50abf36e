#include <hwcatalog/QHwCommonCFG.h>

#include "CatalogText.h"

#include <base/SettingsReader.h>

#include <QFileInfo>

QHwCommonCFG* QHwCommonCFG::m_pInstance = nullptr;

QHwCommonCFG* QHwCommonCFG::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new QHwCommonCFG;
    return m_pInstance;
}

void QHwCommonCFG::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

QHwCommonCFG::QHwCommonCFG()
{
    LoadDeviceInfoIni();
}

QHwCommonCFG::~QHwCommonCFG()
{
    qDeleteAll(m_groups);
    m_groups.clear();
}

void QHwCommonCFG::LoadDeviceInfoIni()
{
    const QString path = hwcat::CatalogFile(QStringLiteral("Target/HardWare/HWCommonCFG.ini"));
    if (!QFileInfo(path).isFile())
        return;
    vp::SettingsReader settings;
    settings.load(path);
    for (const QString& group : settings.childGroups()) {
        auto* entry = new Group;
        entry->name = group.toUpper();
        for (const QString& key : settings.keysIn(group))
            entry->items.insert(key, settings.text(group + QLatin1Char('/') + key, QStringLiteral("-1")));
        m_groups.append(entry);
    }
}

QString QHwCommonCFG::getCFGItem(const QString& group, const QString& key) const
{
    for (const Group* entry : m_groups) {
        if (entry->name.compare(group, Qt::CaseInsensitive) == 0)
            return entry->items.value(key);
    }
    return QString();
}
