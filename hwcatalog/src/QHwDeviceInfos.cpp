#include <hwcatalog/QHwDeviceInfos.h>

#include "CatalogText.h"

#include <base/SettingsReader.h>

#include <QFileInfo>

#include <algorithm>

namespace {

// No page shows more rows than this, and the whole file makes no more: a
// damaged count must not make the reader build billions of empty rows.
constexpr int kMaxRows = 0xFFFF;

}  // namespace

QHwDeviceInfos* QHwDeviceInfos::m_pInstance = nullptr;

QHwDeviceInfos* QHwDeviceInfos::getInstance()
{
    if (!m_pInstance)
        m_pInstance = new QHwDeviceInfos;
    return m_pInstance;
}

void QHwDeviceInfos::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

QHwDeviceInfos::QHwDeviceInfos()
{
    LoadDeviceInfoIni();
}

QHwDeviceInfos::~QHwDeviceInfos()
{
    DelDevInfos();
}

bool QHwDeviceInfos::LoadDeviceInfoIni()
{
    const QString path = hwcat::CatalogFile(QStringLiteral("Target/HardWare/HWSharedInfo.ini"));
    if (!QFileInfo(path).isFile())
        return true;
    vp::SettingsReader settings;
    settings.load(path);
    m_reader = &settings;
    m_rowsLeft = kMaxRows;
    for (const QString& group : settings.childGroups()) {
        QList<tagHWDevInfoItem*> rows;
        if (ParseCfgIniRef(path, group, rows) != 0 || ParseCfgIniConst(path, group, rows) != 0) {
            qDeleteAll(rows);
            continue;
        }
        const QString key = group.toUpper();
        if (m_infos.contains(key))
            qDeleteAll(rows);
        else
            m_infos.insert(key, rows);
    }
    m_reader = nullptr;
    return true;
}

int QHwDeviceInfos::ParseCfgIniRef(const QString& path, const QString& group, QList<tagHWDevInfoItem*>& rows)
{
    const QString prefix = group + QLatin1Char('/');
    // A reference row is made for every number below the count, its key
    // there or not, but never more rows than the group has keys: each row
    // a file stands for takes a line of it.
    const int keys = m_reader->keysIn(group).size();
    const int count = qMin(qMin(m_reader->number(prefix + QStringLiteral("ParaRefNum"), -1), keys), m_rowsLeft);
    for (int i = 0; i < count; ++i) {
        const QString text = m_reader->text(prefix + QStringLiteral("Ref") + QString::number(i));
        auto* row = new tagHWDevInfoItem;
        AnaRefVal(hwcat::TableText(text), group, path, row);
        rows.append(row);
    }
    m_rowsLeft -= qMax(count, 0);
    return 0;
}

int QHwDeviceInfos::ParseCfgIniConst(const QString& path, const QString& group, QList<tagHWDevInfoItem*>& rows)
{
    Q_UNUSED(path)
    const QString prefix = group + QLatin1Char('/');
    const int count = qMin(m_reader->number(prefix + QStringLiteral("ParaConstNum"), -1), kMaxRows);
    // Only a key present makes a constant row: the numbers below the count
    // that the group has a "Const<j>" key of, in ascending order, so that a
    // damaged count costs no look-ups.
    QList<int> numbers;
    for (const QString& key : m_reader->childKeysIn(group)) {
        if (!key.startsWith(QLatin1String("Const"), Qt::CaseInsensitive))
            continue;
        const QStringRef digits = key.midRef(5);
        bool ok = false;
        const int j = digits.toInt(&ok);
        if (ok && j >= 0 && j < count && digits == QString::number(j))
            numbers.append(j);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const int j : qAsConst(numbers)) {
        if (m_rowsLeft <= 0)
            break;
        const QString text = m_reader->text(prefix + QStringLiteral("Const") + QString::number(j));
        if (text.isEmpty())
            continue;
        const QString translated = hwcat::TableText(text);
        if (!translated.contains(QLatin1Char('|')))
            continue;
        auto* row = new tagHWDevInfoItem;
        AnaConstVal(translated, row);
        rows.append(row);
        --m_rowsLeft;
    }
    return 0;
}

int QHwDeviceInfos::AnaRefVal(const QString& text, const QString& group, const QString& path, tagHWDevInfoItem* row)
{
    Q_UNUSED(group)
    Q_UNUSED(path)
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() == 2) {
        row->Caption = parts.at(0);
        row->RefKey = parts.at(1);
    }
    // A reference row whatever its text held.
    row->Value.clear();
    row->Kind = 1;
    row->Style = 0;
    return 0;
}

int QHwDeviceInfos::AnaConstVal(const QString& text, tagHWDevInfoItem* row)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    row->Caption = parts.value(0);
    row->Value = parts.value(1);
    row->Kind = 0;
    row->Style = 0;
    return 0;
}

void QHwDeviceInfos::DelDevInfos()
{
    for (auto& rows : m_infos)
        qDeleteAll(rows);
    m_infos.clear();
}

QList<tagHWDevInfoItem*> QHwDeviceInfos::getDeviceInfo(const QString& device) const
{
    const auto it = m_infos.constFind(device.toUpper());
    if (it != m_infos.cend())
        return it.value();
    return m_infos.value(QStringLiteral("DEFAULT"));
}
