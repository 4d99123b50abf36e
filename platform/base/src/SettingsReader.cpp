/*
 * Reads INI files whose values use the QSettings syntax of escapes, quotes, comma lists and "@"
 * forms. load() takes the entries from an IniFile and stores them undecoded in m_keys, under the
 * folded full key "section/key". Decoding happens on request: text() and number() go through
 * settings::toText and toInt, which rest on parse. settings::escape works in the other direction,
 * from plain text to a raw value. m_keys is sorted by folded key, and the group queries use that
 * order.
 */
#include <base/SettingsReader.h>

#include <base/IniFile.h>

namespace vp {
namespace settings {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Blanks at the end of an unquoted piece go, but not those an escape made.
void chopTrailingBlanks(QString& s, int limit)
{
    // limit is the length s had after the last escape or closing quote. For a, an escaped tab and
    // two blanks it is 2: the blanks go and the tab stays.
    int n = s.size();
    while (n > limit && isBlank(s.at(n - 1)))
        --n;
    s.truncate(n);
}

}  // namespace

// Splits a raw value at the commas outside quotes and decodes each item. The value a, "b,c" ; x
// gives the items "a" and "b,c" and sets isList; the rest is a comment. At least one item is
// returned, even for empty input, and toText relies on that. isList may be null.
QStringList parse(const QString& raw, bool* isList)
{
    QStringList items;
    QString current;
    bool list = false;
    bool inQuotes = false;
    // Stays set until the item ends, unlike inQuotes: once an item has had a quote, its trailing
    // blanks are no longer chopped.
    bool quoted = false;
    const int n = raw.size();
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(raw.at(i)))
            ++i;
    };
    skipBlanks();
    int chopLimit = 0;
    while (i < n) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            // A lone backslash at the very end is dropped.
            if (i >= n)
                break;
            const QChar e = raw.at(i++);
            static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                               {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                               {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool known = false;
            for (const auto& code : kEscapes) {
                if (e == QLatin1Char(code[0])) {
                    current += QLatin1Char(code[1]);
                    known = true;
                    break;
                }
            }
            if (known) {
                chopLimit = current.size();
                continue;
            }
            // Takes as many hex digits as follow, with no fixed length, which is why escape() must
            // not leave a plain hex digit behind such a code. Without any digit it falls through
            // to the unknown escapes.
            if (e == QLatin1Char('x') && i < n && hexDigit(raw.at(i)) >= 0) {
                uint value = 0;
                while (i < n && hexDigit(raw.at(i)) >= 0)
                    value = (value << 4) + uint(hexDigit(raw.at(i++)));
                // Only the low 16 bits are kept, one UTF-16 unit per escape.
                current += QChar(ushort(value));
                chopLimit = current.size();
                continue;
            }
            if (e.unicode() >= '0' && e.unicode() <= '7') {
                // Octal digits are gathered the same way: \101 is 1 * 64 + 0 * 8 + 1 = 65, the
                // letter A.
                uint value = e.unicode() - '0';
                while (i < n && raw.at(i).unicode() >= '0' && raw.at(i).unicode() <= '7')
                    value = (value << 3) + uint(raw.at(i++).unicode() - '0');
                current += QChar(ushort(value));
                chopLimit = current.size();
                continue;
            }
            // An unknown escape drops its character.
            chopLimit = current.size();
        } else if (c == QLatin1Char('"')) {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks after a closing quote do not belong to the item, so "a" followed by
                // blanks and b reads as ab.
                skipBlanks();
                chopLimit = current.size();
            }
            continue;
        } else if (c == QLatin1Char(',') && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks(current, chopLimit);
            list = true;
            items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
            continue;
        } else if (c == QLatin1Char(';') && !inQuotes) {
            break;  // a comment up to the end of the line
        } else {
            // The scan starts behind the current character, so a comma or semicolon inside quotes,
            // which got past the branches above, is consumed as text and the loop makes progress.
            int j = i + 1;
            while (j < n) {
                const QChar d = raw.at(j);
                if (d == QLatin1Char('\\') || d == QLatin1Char('"') || d == QLatin1Char(',') ||
                    (d == QLatin1Char(';') && !inQuotes))
                    break;
                ++j;
            }
            current += raw.midRef(i, j - i);
            i = j;
        }
        if (!quoted)
            chopTrailingBlanks(current, chopLimit);
    }
    if (!quoted)
        chopTrailingBlanks(current, chopLimit);
    // The last item is added even when empty: "a," is a list of "a" and an empty text.
    items.append(current);
    if (isList)
        *isList = list;
    return items;
}

// Gives the value as one string. Lists and the typed "@" forms that have no plain text read as
// empty.
QString toText(const QString& raw)
{
    bool list = false;
    const QStringList items = parse(raw, &list);
    if (list)
        return QString();
    const QString s = items.first();
    if (!s.startsWith(QLatin1Char('@')))
        return s;
    if (s.endsWith(QLatin1Char(')'))) {
        // 11 is the length of the opening form and 12 adds the closing bracket: "@ByteArray(abc)"
        // has 15 characters, so 3 are taken from position 11.
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return s.mid(11, s.size() - 12);
        if (s.startsWith(QLatin1String("@String(")))
            return s.mid(8, s.size() - 9);
        for (const char* form : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (s.startsWith(QLatin1String(form)))
                return QString();
        }
        if (s == QLatin1String("@Invalid()"))
            return QString();
    }
    // A doubled "@" stands for a text that really begins with one; escape() does the doubling.
    if (s.startsWith(QLatin1String("@@")))
        return s.mid(1);
    return s;
}

int toInt(const QString& raw)
{
    bool list = false;
    parse(raw, &list);
    if (list)
        return 0;
    bool ok = false;
    // Reads 64 bits and then narrows to int, so an unsigned 32-bit number such as 4294967295 is
    // accepted and comes out as -1. Text that is not a decimal number gives 0.
    const qlonglong value = toText(raw).toLongLong(&ok, 10);
    return ok ? int(value) : 0;
}

// Characters from 0x7F up are written as hex codes, so the result is pure ASCII and does not
// depend on the encoding of the file.
QString escape(const QString& text)
{
    // Without the second "@", toText could take the text for one of its typed forms.
    const QString s = text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    QString out;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        // Unquoted, parse would take ';' for a comment and ',' for a list separator.
        if (u == ';' || u == ',' || u == '=')
            needsQuotes = true;
        // A hex digit right after a numeric code would be read as part of it, so it is written as
        // a code too: U+4E2D followed by "a" becomes \x4e2d\x61. The flag stays set, because the
        // new code has the same problem with the next character.
        if (escapeNextIfDigit && hexDigit(c) >= 0) {
            out += QStringLiteral("\\x") + QString::number(u, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (u) {
        case 0:
            out += QLatin1String("\\0");
            escapeNextIfDigit = true;
            break;
        case '\a': out += QLatin1String("\\a"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\v': out += QLatin1String("\\v"); break;
        case '"':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        default:
            if (u <= 0x1F || u >= 0x7F) {
                out += QStringLiteral("\\x") + QString::number(u, 16);
                escapeNextIfDigit = true;
            } else {
                out += c;
            }
        }
    }
    // parse drops blanks at either end of an unquoted value.
    if (needsQuotes || (!out.isEmpty() && (out.startsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char(' ')))))
        out = QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

}  // namespace settings

SettingsReader::SettingsReader(TextEncoding encoding) : m_encoding(encoding) {}

// Stored keys and lookups must both pass through this, or a key would not be found again.
QString SettingsReader::fold(const QString& key)
{
    return key.toLower();
}

bool SettingsReader::load(const QString& path)
{
    // The path is kept and the old keys are dropped before reading, so a failed load leaves an
    // empty reader and not the previous content.
    m_path = path;
    m_keys.clear();
    IniFile ini(m_encoding);
    if (path.isEmpty() || !ini.load(path))
        return false;
    // The top level first, then the sections in file order; "[General]" is
    // the top level too.
    QStringList sections{QString()};
    sections += ini.sections();
    for (const QString& section : qAsConst(sections)) {
        const bool topLevel = section.isEmpty() || section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0;
        for (const QString& key : ini.keys(section)) {
            QString full = topLevel ? key : section + QLatin1Char('/') + key;
            // A backslash in a key also separates groups, so from here on '/' is the one separator
            // to look for.
            full.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QStringList values = ini.valuesIn(section, key);
            // Of repeated entries in a section the last value counts, unlike IniFile::valueIn.
            // insert also replaces an earlier key with the same folded name, so an entry under
            // "[General]" overrides one above the first header.
            m_keys.insert(fold(full), Entry{full, values.isEmpty() ? QString() : values.last()});
        }
    }
    return true;
}

// Takes the part before the first slash, so "a/b/c" adds only "a". Top-level keys have no slash
// and are passed over.
QStringList SettingsReader::childGroups() const
{
    QMap<QString, QString> groups;  // folded name -> first spelling, sorted
    for (const Entry& e : m_keys) {
        const int slash = e.key.indexOf(QLatin1Char('/'));
        if (slash > 0 && !groups.contains(fold(e.key.left(slash))))
            groups.insert(fold(e.key.left(slash)), e.key.left(slash));
    }
    return groups.values();
}

// Keys have the spelling of the file but the order of their folded forms, not the file's order.
QStringList SettingsReader::allKeys() const
{
    QStringList keys;
    for (const Entry& e : m_keys)
        keys.append(e.key);
    return keys;
}

QStringList SettingsReader::keysIn(const QString& group) const
{
    if (group.isEmpty())
        return allKeys();
    // The slash belongs to the prefix, so that "Net" does not also match "Network/port".
    const QString prefix = fold(group) + QLatin1Char('/');
    QStringList keys;
    // Keys with a common prefix lie next to each other in the sorted map, so the loop starts at
    // the first one and stops at the first that differs.
    for (auto it = m_keys.lowerBound(prefix); it != m_keys.cend() && it.key().startsWith(prefix); ++it)
        keys.append(it->key.mid(prefix.size()));
    return keys;
}

QStringList SettingsReader::childKeysIn(const QString& group) const
{
    QStringList keys;
    // A slash left in the remaining name means the key belongs to a deeper group.
    for (const QString& key : keysIn(group))
        if (!key.contains(QLatin1Char('/')))
            keys.append(key);
    return keys;
}

bool SettingsReader::contains(const QString& key) const
{
    return m_keys.contains(fold(key));
}

// A missing key and an empty value both give an empty string here; contains() tells them apart.
QString SettingsReader::raw(const QString& key) const
{
    return m_keys.value(fold(key)).raw;
}

// def is used only when the key is absent. A key that is there but empty, or that holds a list,
// gives an empty string.
QString SettingsReader::text(const QString& key, const QString& def) const
{
    const auto it = m_keys.constFind(fold(key));
    return it == m_keys.cend() ? def : settings::toText(it->raw);
}

// A key that is present but not numeric gives 0 and not def.
int SettingsReader::number(const QString& key, int def) const
{
    const auto it = m_keys.constFind(fold(key));
    return it == m_keys.cend() ? def : settings::toInt(it->raw);
}

// QSettings keeps the number of elements of an array under "size" in its group; without that key
// the array counts as empty.
int SettingsReader::arraySize(const QString& prefix) const
{
    return number(prefix + QStringLiteral("/size"), 0);
}

}  // namespace vp
