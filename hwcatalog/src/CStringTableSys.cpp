/*
 * Replaces "@key@" placeholders with texts from String_Table_SYS_zh.ini, which is read as GBK when
 * getInstance() first runs and kept until ReleaseInstance(). Text without both marks is returned
 * unchanged.
 */
#include <hwcatalog/CStringTableSys.h>

#include <hwcatalog/HWCatalogFunc.h>

#include <base/FileNoCase.h>
#include <base/SettingsReader.h>

#include <QFileInfo>

CStringTableSys* CStringTableSys::m_pInstance = nullptr;

CStringTableSys* CStringTableSys::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new CStringTableSys;
    return m_pInstance;
}

void CStringTableSys::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

CStringTableSys::CStringTableSys()
{
    ReadStringTabel(GetStringTableFilePath());
}

QString CStringTableSys::GetStringTableFilePath()
{
    const QString path = vp::resolvePathNoCase(GetHWFileDir() + QStringLiteral("config/String_Table_SYS_zh.ini"));
    return QFileInfo(path).isFile() ? path : QString();
}

void CStringTableSys::ReadStringTabel(const QString& path)
{
    // Clearing first means a further call replaces the table, leaving no keys of the previous file
    // behind.
    m_table.clear();
    vp::SettingsReader settings(vp::TextEncoding::Gbk);
    settings.load(path);
    for (const QString& key : settings.allKeys())
        m_table.insert(key, settings.text(key));
}

QString CStringTableSys::GetStringTableValue(const QString& text) const
{
    if (!text.startsWith(QLatin1Char('@')) || !text.endsWith(QLatin1Char('@')))
        return text;
    const QString key = text.mid(1, text.size() - 2);
    const auto it = m_table.constFind(key);
    // An unknown key comes back without its marks, so "@Motor@" shows as "Motor".
    return it == m_table.cend() ? key : it.value();
}
