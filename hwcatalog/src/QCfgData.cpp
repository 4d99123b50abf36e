#include <hwcatalog/QCfgData.h>

#include <hwcatalog/HWCatalogFunc.h>

#include "CatalogText.h"

#include <base/IniFile.h>
#include <base/Local8.h>
#include <base/SettingsReader.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>

namespace {

const QString kGroup = QStringLiteral("Lib_Tree");

// Copies a text into a field of `width` bytes (cut to width - 1 bytes between
// characters) and returns the bytes copied, clamped to what the length field
// can count.
template <typename Length>
Length copyCounted(const QString& text, char* field, int width)
{
    vp::local8::toField(field, width, text);
    const int copied = int(std::strlen(field));
    const int most = int(std::numeric_limits<Length>::max());
    return Length(qMin(copied, most));
}

QString fieldText(const char* field, int width)
{
    return vp::local8::fromField(field, width);
}

}  // namespace

QCfgData* QCfgData::m_pInstance = nullptr;

QCfgData* QCfgData::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new QCfgData;
    return m_pInstance;
}

void QCfgData::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

QCfgData::QCfgData()
{
    const QString path = hwcat::CatalogFile(QStringLiteral("Target/HardWare/HWLibTree.cfg"));
    if (QFileInfo(path).isFile())
        m_path = path;
}

QCfgData::~QCfgData()
{
    qDeleteAll(m_items);
    m_items.clear();
}

int QCfgData::ReadDevTreeCfg()
{
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile())
        return 1;
    vp::SettingsReader settings;
    settings.load(m_path);
    const int items = settings.number(kGroup + QStringLiteral("/ItemNum"), -1);
    if (items < 1)
        return 2;
    m_itemCount = items;
    const int levels = settings.number(kGroup + QStringLiteral("/LevelNum"), -1);
    if (levels < 1)
        return 3;
    m_levelCount = levels;
    // Items per level; kept sparse, so that a huge level count in a damaged
    // file costs nothing.
    QHash<int, int> levelCounts;
    for (int index = 0; index < m_itemCount; ++index) {
        auto* item = new tagTreeDesc();
        if (AnaDevCfgData(settings, kGroup, item, levelCounts, index) != 0) {
            delete item;
            return 4;
        }
        m_items.append(item);
    }
    return 0;
}

int QCfgData::AnaDevCfgData(const vp::SettingsReader& settings, const QString& group, tagTreeDesc*& item,
                            QHash<int, int>& levelCounts, int index)
{
    const QString n = QString::number(index + 1);
    QString key = group + QStringLiteral("/Name") + n;
    const auto fail = [&key] {
        qDebug().noquote() << QStringLiteral("QCfgData::AnaDevCfgData::") + key + QStringLiteral(" info error!");
        return -1;
    };
    const QString name = settings.text(key);
    if (name.isEmpty())
        return fail();
    item->NameLen = copyCounted<quint8>(name, item->Name, int(sizeof item->Name));

    key = group + QStringLiteral("/Level") + n;
    const int level = settings.number(key, -1);
    if (level < 0 || level >= m_levelCount || (level > 0 && levelCounts.value(level - 1) == 0))
        return fail();
    item->Level = quint8(level);
    levelCounts[level] += 1;

    key = group + QStringLiteral("/Redundancy") + n;
    item->Redundancy = quint8(settings.number(key, -4));
    key = group + QStringLiteral("/CompSlaveType") + n;
    item->CompSlaveType = quint8(settings.number(key, -5));

    key = group + QStringLiteral("/Comment") + n;
    item->CommentLen = copyCounted<quint8>(settings.text(key), item->Comment, int(sizeof item->Comment));
    key = group + QStringLiteral("/Desc") + n;
    item->DescLen = copyCounted<quint16>(settings.text(key), item->Desc, int(sizeof item->Desc));
    key = group + QStringLiteral("/PicName") + n;
    item->PicNameLen = copyCounted<quint8>(settings.text(key), item->PicName, int(sizeof item->PicName));
    return 0;
}

int QCfgData::SaveDevTreeData()
{
    if (m_path.isEmpty())
        return 1;
    // The reader's grammar, written as the settings class writes it (texts
    // escaped), so that reading the file again gives the same items.
    vp::IniFile ini(vp::TextEncoding::Latin1);
    ini.load(m_path);
    ini.removeSection(kGroup);
    const auto put = [&ini](const QString& key, const QString& text) {
        ini.setValueIn(kGroup, key, vp::settings::escape(text));
    };
    put(QStringLiteral("ItemNum"), QString::number(m_items.size()));
    put(QStringLiteral("LevelNum"), QString::number(m_levelCount));
    for (int i = 0; i < m_items.size(); ++i) {
        const tagTreeDesc* item = m_items.at(i);
        const QString n = QString::number(i + 1);
        put(QStringLiteral("Name") + n, fieldText(item->Name, int(sizeof item->Name)));
        put(QStringLiteral("Level") + n, QString::number(item->Level));
        put(QStringLiteral("Redundancy") + n, QString::number(qint8(item->Redundancy)));
        put(QStringLiteral("CompSlaveType") + n, QString::number(qint8(item->CompSlaveType)));
        put(QStringLiteral("Comment") + n, fieldText(item->Comment, int(sizeof item->Comment)));
        put(QStringLiteral("Desc") + n, fieldText(item->Desc, int(sizeof item->Desc)));
        put(QStringLiteral("PicName") + n, fieldText(item->PicName, int(sizeof item->PicName)));
    }
    ini.save();
    QFile check(m_path);
    return check.exists() && check.open(QIODevice::ReadWrite) ? 0 : 1;
}
