/*
 * Keeps an INI file as blocks of raw lines, so that values can be edited while comments, blank
 * lines, order and spacing survive a save. setData cuts the text into blocks and parsed lines, and
 * toData joins the raw lines again. The first block holds what precedes any header. m_index maps
 * folded section names to block numbers and has to be rebuilt whenever blocks are added or
 * removed. Lookups go through it, so sections repeated under one name behave as a single section.
 */
#include <base/IniFile.h>

#include <QFile>
#include <QSaveFile>

namespace vp {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

}  // namespace

IniFile::IniFile(TextEncoding encoding) : m_encoding(encoding)
{
    clear();
}

// Leaves m_path and m_encoding alone. The headerless block must exist, because setData and
// ensureSection take m_blocks.last() without a check.
void IniFile::clear()
{
    m_blocks.clear();
    m_blocks.append(Block());  // lines before the first header
    m_bom = false;
    m_crlf = false;
    m_finalNewline = true;
    rebuildIndex();
}

bool IniFile::load(const QString& path, TextEncoding encoding)
{
    m_encoding = encoding;
    return load(path);
}

// The path is stored before the file is opened, so after a failed load the object is empty but
// save() can still create the file there.
bool IniFile::load(const QString& path)
{
    m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    setData(file.readAll());
    return true;
}

// Splits a line so that prefix + value + suffix gives raw again: "Key = 12 " has the prefix "Key =
// ", the value "12" and a one-blank suffix. Blank lines, comments and lines without '=' or without
// a key come back with only raw set; they are written out again but no lookup finds them.
IniFile::Line IniFile::parseEntry(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return line;
    const int eq = raw.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    const QString key = raw.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    int valueStart = eq + 1;
    while (valueStart < raw.size() && raw.at(valueStart).isSpace())
        ++valueStart;
    // Stopping at valueStart matters for an all-blank value: the blanks already belong to the
    // prefix and must not be counted in the suffix too.
    int valueEnd = raw.size();
    while (valueEnd > valueStart && raw.at(valueEnd - 1).isSpace())
        --valueEnd;
    line.kind = Line::Entry;
    line.key = key;
    line.prefix = raw.left(valueStart);
    line.value = raw.mid(valueStart, valueEnd - valueStart);
    line.suffix = raw.mid(valueEnd);
    return line;
}

IniFile::Line IniFile::makeEntry(const QString& key, const QString& value)
{
    Line line;
    line.kind = Line::Entry;
    line.key = key.trimmed();
    // The prefix has to be set before setLineValue, which builds raw from it.
    line.prefix = line.key + QLatin1Char('=');
    setLineValue(line, value);
    return line;
}

// toData writes raw and not value, so both must change together. The spacing around the old value
// stays, as it lives in prefix and suffix.
void IniFile::setLineValue(Line& line, const QString& value)
{
    line.value = value.trimmed();
    line.raw = line.prefix + line.value + line.suffix;
}

void IniFile::setData(const QByteArray& data)
{
    clear();
    QByteArray bytes = data;
    if (m_encoding == TextEncoding::Utf8 && bytes.startsWith(kUtf8Bom)) {
        // Remembered so that toData can put the mark back.
        m_bom = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    const QString text = decodeText(bytes, m_encoding);
    // One CRLF anywhere selects CRLF for the whole output, so a file with mixed line ends is saved
    // with uniform ones.
    m_crlf = text.contains(QLatin1String("\r\n"));
    m_finalNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));

    QStringList rawLines = text.split(QLatin1Char('\n'));
    // "a\n" splits into "a" and an empty piece; keeping that piece would add a blank line at each
    // load and save.
    if (m_finalNewline && !rawLines.isEmpty())
        rawLines.removeLast();  // the empty piece after the last terminator
    for (QString raw : rawLines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        // Text after the bracket is not part of the name but stays in headerRaw: "[ Net ] ; x"
        // names the section "Net". A line with '[' but no ']' is handled as an ordinary line.
        const int close = trimmed.indexOf(QLatin1Char(']'));
        if (trimmed.startsWith(QLatin1Char('[')) && close > 0) {
            Block block;
            block.hasHeader = true;
            block.name = trimmed.mid(1, close - 1).trimmed();
            block.headerRaw = raw;
            m_blocks.append(block);
            continue;
        }
        m_blocks.last().lines.append(parseEntry(raw));
    }
    rebuildIndex();
}

QByteArray IniFile::toData() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList out;
    for (const Block& block : m_blocks) {
        if (block.hasHeader)
            out.append(block.headerRaw);
        for (const Line& line : block.lines)
            out.append(line.raw);
    }
    QString text = out.join(eol);
    // A document without lines gives no bytes for its text, not a lone line end.
    if (!out.isEmpty() && m_finalNewline)
        text += eol;
    QByteArray bytes = encodeText(text, m_encoding);
    if (m_bom)
        bytes.prepend(kUtf8Bom);
    return bytes;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed write
// leaves the previous file as it was.
bool IniFile::save() const
{
    if (m_path.isEmpty())
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toData();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The new path stays in force even if writing fails, and later save() calls use it.
bool IniFile::saveAs(const QString& path)
{
    m_path = path;
    return save();
}

// Block numbers are appended in ascending order; ensureSection relies on that to find the last
// block of a section, and removeSection to delete from the back.
void IniFile::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_blocks.size(); ++i)
        m_index[fold(m_blocks.at(i).name)].append(i);
}

QVector<int> IniFile::blocksOf(const QString& section) const
{
    return m_index.value(fold(section));
}

// Cuts at the first slash: "Net/a/b" is the key "a/b" in "Net", and a path without a slash is a
// top-level key. A section whose own name has a slash is reached through the functions that take
// section and key apart.
void IniFile::splitPath(const QString& path, QString* section, QString* key)
{
    const int slash = path.indexOf(QLatin1Char('/'));
    *section = slash < 0 ? QString() : path.left(slash);
    *key = slash < 0 ? path : path.mid(slash + 1);
}

// Sections that differ only by folding are listed once, in file order and with their first
// spelling.
QStringList IniFile::sections() const
{
    QStringList result;
    QHash<QString, bool> seen;
    for (const Block& block : m_blocks) {
        if (!block.hasHeader)
            continue;
        const QString folded = fold(block.name);
        if (seen.contains(folded))
            continue;
        seen.insert(folded, true);
        result.append(block.name);
    }
    return result;
}

bool IniFile::hasSection(const QString& section) const
{
    for (int b : blocksOf(section)) {
        // The headerless block is in the index as well, under the empty name, and is not a
        // section.
        if (m_blocks.at(b).hasHeader)
            return true;
    }
    return false;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    QHash<QString, bool> seen;
    for (int b : blocksOf(section)) {
        for (const Line& line : m_blocks.at(b).lines) {
            if (line.kind != Line::Entry)
                continue;
            const QString folded = fold(line.key);
            if (seen.contains(folded))
                continue;
            seen.insert(folded, true);
            result.append(line.key);
        }
    }
    return result;
}

bool IniFile::contains(const QString& path) const
{
    QString section, key;
    splitPath(path, &section, &key);
    return containsIn(section, key);
}

// A key with an empty value counts as present, since its value is still in the list.
bool IniFile::containsIn(const QString& section, const QString& key) const
{
    return !valuesIn(section, key).isEmpty();
}

QString IniFile::value(const QString& path, const QString& def) const
{
    QString section, key;
    splitPath(path, &section, &key);
    return valueIn(section, key, def);
}

// Of several entries with the same key the first one counts.
QString IniFile::valueIn(const QString& section, const QString& key, const QString& def) const
{
    const QStringList all = valuesIn(section, key);
    return all.isEmpty() ? def : all.first();
}

QStringList IniFile::values(const QString& path) const
{
    QString section, key;
    splitPath(path, &section, &key);
    return valuesIn(section, key);
}

QStringList IniFile::valuesIn(const QString& section, const QString& key) const
{
    QStringList result;
    const QString folded = fold(key);
    for (int b : blocksOf(section)) {
        for (const Line& line : m_blocks.at(b).lines) {
            if (line.kind == Line::Entry && fold(line.key) == folded)
                result.append(line.value);
        }
    }
    return result;
}

// Only the key is compared exactly; the section name is still folded. The first match wins.
QString IniFile::valueExact(const QString& section, const QString& key, const QString& def) const
{
    const QString wanted = key.trimmed();
    for (int b : blocksOf(section)) {
        for (const Line& line : m_blocks.at(b).lines) {
            if (line.kind == Line::Entry && line.key == wanted)
                return line.value;
        }
    }
    return def;
}

// Returns the number of the section's last block, adding a block at the end of the file if there
// is none.
int IniFile::ensureSection(const QString& section)
{
    const QVector<int> existing = blocksOf(section);
    if (!existing.isEmpty())
        return existing.last();
    // Keep a blank line between the previous content and the new header.
    Block& last = m_blocks.last();
    const bool lastHasContent = last.hasHeader || !last.lines.isEmpty();
    if (lastHasContent && (last.lines.isEmpty() || !last.lines.last().raw.trimmed().isEmpty()))
        last.lines.append(parseEntry(QString()));
    Block block;
    block.hasHeader = true;
    block.name = section.trimmed();
    block.headerRaw = QLatin1Char('[') + block.name + QLatin1Char(']');
    // The reference named last points into m_blocks, so it must not be used once this append may
    // have moved the blocks.
    m_blocks.append(block);
    rebuildIndex();
    return m_blocks.size() - 1;
}

void IniFile::setValue(const QString& path, const QString& value)
{
    QString section, key;
    splitPath(path, &section, &key);
    setValueIn(section, key, value);
}

// Further entries of the same key are removed, as the list has just one value.
void IniFile::setValueIn(const QString& section, const QString& key, const QString& value)
{
    setValuesIn(section, key, QStringList{value});
}

// Overwrites the existing entries in file order, removes those left over and inserts the values
// still missing. With a=1, a=2, a=3 in the file, {7,8} leaves a=7 and a=8, while {7,8,9,10}
// changes all three and adds a=10 below them. An empty list removes the key.
void IniFile::setValuesIn(const QString& section, const QString& key, const QStringList& values)
{
    const QString folded = fold(key);
    int next = 0;
    int lastBlock = -1;
    int lastLine = -1;
    for (int b : blocksOf(section)) {
        QVector<Line>& lines = m_blocks[b].lines;
        for (int i = 0; i < lines.size();) {
            Line& line = lines[i];
            if (line.kind != Line::Entry || fold(line.key) != folded) {
                ++i;
                continue;
            }
            if (next < values.size()) {
                setLineValue(line, values.at(next++));
                lastBlock = b;
                lastLine = i;
                ++i;
            } else {
                // The next line moves into position i, so i must not advance.
                lines.removeAt(i);
            }
        }
    }
    // Leaving here also keeps an empty list from creating the section.
    if (next >= values.size())
        return;
    if (lastBlock < 0) {
        // Not present yet: after the last key of the section's last block.
        lastBlock = ensureSection(section);
        const QVector<Line>& lines = m_blocks.at(lastBlock).lines;
        // If the block has no entries this stays -1, and the first new line goes to position 0,
        // right below the header.
        lastLine = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind == Line::Entry)
                lastLine = i;
        }
    }
    QVector<Line>& lines = m_blocks[lastBlock].lines;
    for (; next < values.size(); ++next)
        lines.insert(++lastLine, makeEntry(key, values.at(next)));
}

// The old values are written back over themselves, which puts the new one directly after the last
// of them.
void IniFile::addValueIn(const QString& section, const QString& key, const QString& value)
{
    QStringList all = valuesIn(section, key);
    all.append(value);
    setValuesIn(section, key, all);
}

bool IniFile::removeKey(const QString& section, const QString& key)
{
    if (!containsIn(section, key))
        return false;
    setValuesIn(section, key, QStringList());
    return true;
}

bool IniFile::removeSection(const QString& section)
{
    const QVector<int> found = blocksOf(section);
    bool removed = false;
    // Runs backwards because removeAt renumbers the blocks behind it; going forwards, the numbers
    // still to come in found would be stale.
    for (int i = found.size() - 1; i >= 0; --i) {
        const int b = found.at(i);
        if (m_blocks.at(b).hasHeader) {
            m_blocks.removeAt(b);
            removed = true;
        } else {
            // The headerless block is emptied but kept, since the rest of the class expects a
            // first block.
            m_blocks[b].lines.clear();
        }
    }
    rebuildIndex();
    return removed;
}

}  // namespace vp
