#include <hwcatalog/QHWCatalogContainer.h>

#include <hwcatalog/CModCFG.h>

#include "CatalogText.h"

#include <base/FileNoCase.h>
#include <base/SettingsReader.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>

QHWCatalogContainer* QHWCatalogContainer::m_pInstance = nullptr;

namespace {

const char kChannelFile[] = "Target/HardWare/ModuleChannel.ini";

// A text into a 33-byte field as Latin-1 bytes, cut to 32.
void latin1Field(char* field, const QString& text)
{
    const QByteArray bytes = text.toLatin1().left(32);
    std::memset(field, 0, 33);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// The channels of a group of the loaded file; ReadChannelValue's results.
int readChannels(const vp::SettingsReader& ini, const QString& group, tagModInfo*& info)
{
    if (!info)
        return 1;
    if (info->ChannelNum == 0)
        return 2;
    info->Channels = new (std::nothrow) tagModChannel[info->ChannelNum]();
    if (!info->Channels) {
        delete info;
        info = nullptr;
        return 3;
    }
    for (int k = 1; k <= info->ChannelNum; ++k) {
        const QStringList parts = ini.text(group + QStringLiteral("/Ch") + QString::number(k)).trimmed().split(QLatin1Char('|'));
        if (parts.size() != 5) {
            delete info;
            info = nullptr;
            return 4;
        }
        tagModChannel& channel = info->Channels[k - 1];
        latin1Field(channel.Name, parts.at(0));
        channel.DataType = parts.at(1).trimmed().toInt();
        channel.IOType = parts.at(2).trimmed().toInt();
        channel.ByteOffset = parts.at(3).trimmed().toInt();
        channel.BitOffset = parts.at(4).trimmed().toInt();
    }
    return 0;
}

// The highest i of the groups "Mod<i>" (i decimal without leading zeros, the
// group name in any case, as the settings class finds it), 0 when none.
int highestModuleGroup(const vp::SettingsReader& ini)
{
    int highest = 0;
    for (const QString& group : ini.childGroups()) {
        if (group.size() < 4 || !group.startsWith(QLatin1String("Mod"), Qt::CaseInsensitive) ||
            group.at(3) == QLatin1Char('0'))
            continue;
        bool ok = false;
        const int i = group.midRef(3).toInt(&ok);
        if (ok && i > highest && QString::number(i) == group.midRef(3))
            highest = i;
    }
    return highest;
}

}  // namespace

tagModInfo::~tagModInfo()
{
    delete[] ChildMod;
    ChildMod = nullptr;
    delete[] Channels;
    Channels = nullptr;
    delete[] ChildModChNum;
    ChildModChNum = nullptr;
}

QHWCatalogContainer* QHWCatalogContainer::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new QHWCatalogContainer(nullptr);
    return m_pInstance;
}

void QHWCatalogContainer::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

QHWCatalogContainer::QHWCatalogContainer(QObject* parent) : QObject(parent)
{
    m_pGsd = new CGsd(this);
    m_pModCfg = new CModCFG;
    ReadModChannelInfoToMap();
}

QHWCatalogContainer::~QHWCatalogContainer()
{
    delete m_pGsd;
    m_pGsd = nullptr;
    delete m_pModCfg;
    m_pModCfg = nullptr;
    DelModInfo();
    for (tagDP_MODULE_CFG* cfg : qAsConst(m_GsdModuleMap)) {
        delete[] cfg->CfgInfos;
        delete cfg;
    }
    m_GsdModuleMap.clear();
    for (tagModuleCfgInfo* infos : qAsConst(m_retiredCfgInfos))
        delete[] infos;
    m_retiredCfgInfos.clear();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

tagCFG_MOD_INFO* QHWCatalogContainer::LookUpPLCInfo(const QString& name) const
{
    return m_pModCfg ? m_pModCfg->m_ModCfgMap.value(name.toUpper(), nullptr) : nullptr;
}

tagCFG_MOD_INFO* QHWCatalogContainer::GetPLCInfo(const QString& name)
{
    tagCFG_MOD_INFO* record = LookUpPLCInfo(name);
    if (record || !m_pModCfg)
        return record;
    m_pModCfg->SearchModInfo(name);
    return LookUpPLCInfo(name);
}

tagModInfo* QHWCatalogContainer::GetModChannelInfo(const QString& name) const
{
    return m_ModChannelMap.value(name.toUpper(), nullptr);
}

int QHWCatalogContainer::ReadModChannelInfoToMap()
{
    DelModInfo();
    const QString path = hwcat::CatalogFile(QString::fromLatin1(kChannelFile));
    if (!QFileInfo(path).isFile())
        return 1;
    vp::SettingsReader ini;
    ini.load(path);
    // Groups past the highest "Mod<i>" of the file have no name and are
    // dropped anyway: a damaged count costs nothing.
    const int count = qMin(ini.number(QStringLiteral("Common1/Count"), -1), highestModuleGroup(ini));
    for (int i = 1; i <= count; ++i) {
        const QString group = QStringLiteral("Mod") + QString::number(i);
        auto* info = new (std::nothrow) tagModInfo;
        if (!info)
            return 2;
        const QString name = ini.text(group + QStringLiteral("/Name"));
        const QString gsdName = ini.text(group + QStringLiteral("/GsdName"));
        const int channels = ini.number(group + QStringLiteral("/ChannelNum"), -1);
        const int children = ini.number(group + QStringLiteral("/ChildModNum"), -1);
        if (name.isEmpty() || gsdName.isEmpty() || channels < 0 || children < 0) {
            delete info;
            continue;
        }
        latin1Field(info->Name, name);
        latin1Field(info->GsdName, gsdName);
        info->ChannelNum = quint16(channels);
        info->ChildModNum = quint16(children);
        if (info->ChildModNum != 0) {
            info->ChildMod = new (std::nothrow) quint16[info->ChildModNum]();
            info->ChildModChNum = new (std::nothrow) quint16[info->ChildModNum]();
            if (!info->ChildMod || !info->ChildModChNum) {
                delete info;
                continue;
            }
        }
        bool usable = true;
        for (int j = 1; j <= info->ChildModNum && usable; ++j) {
            const int child = ini.number(group + QStringLiteral("/ChildMod") + QString::number(j), -1);
            if (child < 0) {
                usable = false;
                break;
            }
            info->ChildMod[j - 1] = quint16(child);
            const int childChannels = ini.number(group + QStringLiteral("/ChildModChNum") + QString::number(j), -1);
            info->ChildModChNum[j - 1] = childChannels < 0 ? 0 : quint16(childChannels);
        }
        if (!usable) {
            delete info;
            continue;
        }
        const int result = readChannels(ini, group, info);
        if (result == 3 || result == 4)
            continue;
        // Of two groups of one name (any case) the later one stays.
        const QString key = QString::fromLatin1(info->Name).toUpper();
        delete m_ModChannelMap.take(key);
        m_ModChannelMap.insert(key, info);
    }
    return 0;
}

int QHWCatalogContainer::ReadChannelValue(const QString& filePath, const QString& group, tagModInfo*& info)
{
    if (!info)
        return 1;
    if (info->ChannelNum == 0)
        return 2;
    vp::SettingsReader ini;
    ini.load(filePath);
    return readChannels(ini, group, info);
}

tagMODBUS_DEVICE_PARAM* QHWCatalogContainer::GetModbusData(const QString& name) const
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        return nullptr;
    return m_ModbusInfo.m_ModbusMap.value(key, nullptr);
}

tagDP_DEVICE_PARAM* QHWCatalogContainer::GetGSDData(const QString& gsdName)
{
    if (!m_pGsd)
        return nullptr;
    const QString upper = gsdName.toUpper();
    if (tagDP_DEVICE_PARAM* record = m_pGsd->GSDMap.value(CGsd::GsdMapKey(upper), nullptr))
        return record;
    return m_pGsd->GetGsdFilePara(upper);
}

QString QHWCatalogContainer::GetGSDNameByModuleName(const QString& moduleName) const
{
    if (!m_pGsd)
        return QString();
    for (auto it = m_pGsd->GSDMap.cbegin(); it != m_pGsd->GSDMap.cend(); ++it) {
        const int dot = it.key().lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        if (it.key().left(dot).compare(moduleName, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return QString();
}

bool QHWCatalogContainer::IsDefinedInGSDFileForModuleType(const QString& gsdName, const QString& moduleType)
{
    if (!m_pGsd)
        return false;
    // The key under which the parse filed the file (a long base name is cut
    // before its suffix).
    if (!m_pGsd->GSDMap.contains(CGsd::GsdMapKey(gsdName)))
        return false;
    QString path = vp::resolvePathNoCase(m_pGsd->GetHWGSDFileDir() + gsdName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        path = vp::resolvePathNoCase(m_pGsd->GetOtherDeviceFileDir() + gsdName);
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
    }
    file.close();
    return m_pGsd->IsDefinedInGSDFile(path, moduleType);
}

void QHWCatalogContainer::FindPLCModPowConsum5V(const QString& name, unsigned& value)
{
    value = 0;
    const tagCFG_MOD_INFO* record = GetPLCInfo(name);
    if (!record)
        return;
    if (record->Class == 1)
        value = unsigned(record->Cpu.BackBoard_Load_Power5V);
    else if (record->Class == 2 || record->Class == 3)
        value = unsigned(record->Module.Consumption_Power5V);
}

void QHWCatalogContainer::FindPLCModPowConsum24V(const QString& name, unsigned& value)
{
    value = 0;
    const tagCFG_MOD_INFO* record = GetPLCInfo(name);
    if (!record)
        return;
    if (record->Class == 1)
        value = unsigned(record->Cpu.BackBoard_Load_Power24V);
    else if (record->Class == 2 || record->Class == 3)
        value = unsigned(record->Module.Consumption_Power24V);
}

void QHWCatalogContainer::DelModInfo()
{
    qDeleteAll(m_ModChannelMap);
    m_ModChannelMap.clear();
}

void QHWCatalogContainer::ClearGSDMap()
{
    if (m_pGsd)
        m_pGsd->RetireGSDMap();
}

void QHWCatalogContainer::RetireModuleCfgInfos(tagModuleCfgInfo* infos)
{
    if (infos && !m_retiredCfgInfos.contains(infos))
        m_retiredCfgInfos.append(infos);
}
