#include <sharedinfo/COptionsInfo.h>

#include <sharedinfo/CGlobalFunc.h>

#include <base/IniFile.h>

#include <QRegularExpression>

#include <cmath>

using namespace vp::options;

namespace {

// Texts are written as they stand unless they would not survive a line of
// an INI file (line breaks, control characters, blanks at either end, a
// leading quote): those are written quoted, with \\ \" \n \r \t escapes and
// \xHH for other control characters.
bool needsQuotes(const QString& s)
{
    if (s.isEmpty())
        return false;
    if (s.front().isSpace() || s.back().isSpace() || s.front() == QLatin1Char('"'))
        return true;
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

QString quote(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool unquote(const QString& s, QString& out)
{
    if (s.size() < 2 || s.front() != QLatin1Char('"') || s.back() != QLatin1Char('"'))
        return false;
    out.clear();
    const int end = s.size() - 1;
    for (int i = 1; i < end; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            return false;  // an unescaped quote inside
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= end)
            return false;
        switch (s.at(i).unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x': {
            if (i + 2 >= end)
                return false;
            bool ok = false;
            const uint code = s.mid(i + 1, 2).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(code);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

}  // namespace

COptionsInfo::COptionsInfo()
{
    InitOptionsValue();
}

void COptionsInfo::InitOptionsValue()
{
    m_values.resize(Count);
    for (const Definition& d : table())
        m_values[d.id] = d.value;
    m_colorChanged = true;
}

void COptionsInfo::initOnlineCfg()
{
    for (const Definition& d : table())
        if (d.online)
            m_values[d.id] = d.value;
}

void COptionsInfo::SetZoomRatio(float ratio)
{
    setValue(ZoomRatio, double(ratio));
}

bool COptionsInfo::IsVarAutoDec()
{
    const COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    return o ? o->boolOf(VarAutoDec) : definition(VarAutoDec).value.toBool();
}

void COptionsInfo::SetVarAutoDec(bool on)
{
    if (COptionsInfo* o = CGlobalFunc::GetOptionsInfo())
        o->set(VarAutoDec, on);
}

quint8 COptionsInfo::GetVarImportMode()
{
    const COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    return quint8(o ? o->uintOf(VarImportMode) : definition(VarImportMode).value.toUInt());
}

quint8 COptionsInfo::GetSameVarImportMode()
{
    const COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    return quint8(o ? o->uintOf(SameVarImportMode) : definition(SameVarImportMode).value.toUInt());
}

QColor COptionsInfo::colourOf(Id id)
{
    const COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    return (o ? o->m_values.at(id) : definition(id).value).value<QColor>();
}

void COptionsInfo::SetColour(Id id, const QColor& colour)
{
    if (definition(id).kind != Kind::Color)
        return;
    const QColor before = m_values.at(id).value<QColor>();
    if (setValue(id, colour) && before != colour)
        m_colorChanged = true;
}

bool COptionsInfo::setValue(Id id, const QVariant& value)
{
    if (id < 0 || id >= Count)
        return false;
    const Definition& d = definition(id);
    switch (d.kind) {
    case Kind::Bool:
        if (!value.canConvert<bool>())
            return false;
        m_values[id] = value.toBool();
        return true;
    case Kind::UInt: {
        bool ok = false;
        const qulonglong v = value.toULongLong(&ok);
        if (!ok || v < d.minValue || v > d.maxValue)
            return false;
        m_values[id] = uint(v);
        return true;
    }
    case Kind::Real: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0)
            return false;
        m_values[id] = v;
        return true;
    }
    case Kind::Text:
        if (!value.canConvert<QString>())
            return false;
        m_values[id] = value.toString();
        return true;
    case Kind::Color: {
        const QColor c = value.value<QColor>();
        if (!c.isValid())
            return false;
        m_values[id] = c;
        return true;
    }
    }
    return false;
}

QString COptionsInfo::toText(Id id, const QVariant& value)
{
    switch (definition(id).kind) {
    case Kind::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::UInt:
        return QString::number(value.toUInt());
    case Kind::Real:
        return QString::number(value.toDouble(), 'g', 17);
    case Kind::Text: {
        const QString s = value.toString();
        return needsQuotes(s) ? quote(s) : s;
    }
    case Kind::Color:
        return value.value<QColor>().name(QColor::HexRgb);
    }
    return QString();
}

bool COptionsInfo::fromText(Id id, const QString& text, QVariant& value)
{
    const Definition& d = definition(id);
    switch (d.kind) {
    case Kind::Bool: {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1"))
            value = true;
        else if (t == QLatin1String("false") || t == QLatin1String("0"))
            value = false;
        else
            return false;
        return true;
    }
    case Kind::UInt: {
        bool ok = false;
        const qulonglong v = text.trimmed().toULongLong(&ok, 10);
        if (!ok || v < d.minValue || v > d.maxValue)
            return false;
        value = uint(v);
        return true;
    }
    case Kind::Real: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || v <= 0)
            return false;
        value = v;
        return true;
    }
    case Kind::Text: {
        if (text.startsWith(QLatin1Char('"'))) {
            QString s;
            if (!unquote(text, s))
                return false;
            value = s;
        } else {
            value = text;
        }
        return true;
    }
    case Kind::Color: {
        static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!hex.match(text.trimmed()).hasMatch())
            return false;
        value = QColor(text.trimmed());
        return true;
    }
    }
    return false;
}

void COptionsInfo::readFrom(const vp::IniFile& ini, QStringList* rejected)
{
    for (const Definition& d : table()) {
        if (!d.persistent)
            continue;
        const QString section = QLatin1String(d.section);
        const QString key = QLatin1String(d.key);
        if (!ini.containsIn(section, key))
            continue;
        QVariant v;
        if (fromText(d.id, ini.valueIn(section, key), v) && setValue(d.id, v)) {
            if (d.kind == Kind::Color)
                m_colorChanged = true;
        } else if (rejected) {
            rejected->append(section + QLatin1Char('/') + key);
        }
    }
}

void COptionsInfo::writeTo(vp::IniFile& ini) const
{
    for (const Definition& d : table())
        if (d.persistent)
            ini.setValueIn(QLatin1String(d.section), QLatin1String(d.key), toText(d.id, m_values.at(d.id)));
}
