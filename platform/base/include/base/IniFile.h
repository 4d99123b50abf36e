#pragma once
// INI reader/writer for the files that are read "through settings".
//
// Sections and keys compare ignoring case; the spelling and order found in
// the file are kept. Values are returned raw: no parsing of "@..." or
// "(...)", no splitting at commas, quotes kept, only the blanks around the
// value removed. A key may occur more than once (multi-keys). Rewriting a file
// keeps every untouched line byte for byte, comments included, and writes
// changed values in place.
//
// Addressing: value("Group/Key") splits at the first '/'; a path without '/'
// names a key before the first section header. The *In forms take section
// and key separately, for names that contain '/'.

#include <base/Local8.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vp {

class IniFile {
public:
    explicit IniFile(TextEncoding encoding = TextEncoding::Utf8);

    // Reads the file. False when it cannot be read; the document is then
    // empty and path() still names the file, so save() creates it.
    bool load(const QString& path);
    bool load(const QString& path, TextEncoding encoding);
    void setData(const QByteArray& data);
    QByteArray toData() const;
    bool save() const;                 // to path(); atomic replace
    bool saveAs(const QString& path);

    QString path() const { return m_path; }
    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }

    QStringList sections() const;                    // each once, first spelling, file order
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;  // each once, first spelling, file order
    bool contains(const QString& path) const;
    bool containsIn(const QString& section, const QString& key) const;

    QString value(const QString& path, const QString& def = QString()) const;
    QString valueIn(const QString& section, const QString& key, const QString& def = QString()) const;
    QStringList values(const QString& path) const;   // every occurrence, file order
    QStringList valuesIn(const QString& section, const QString& key) const;
    // Section ignoring case, key compared exactly.
    QString valueExact(const QString& section, const QString& key, const QString& def = QString()) const;

    // The key ends up with exactly this one value: the first occurrence is
    // rewritten in place, further occurrences removed; a missing key is added
    // after the last key of its section, a missing section at the end.
    void setValue(const QString& path, const QString& value);
    void setValueIn(const QString& section, const QString& key, const QString& value);
    // Multi-key form: occurrences rewritten in order, extras removed, missing
    // ones added after the last occurrence.
    void setValuesIn(const QString& section, const QString& key, const QStringList& values);
    void addValueIn(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);  // every occurrence
    bool removeSection(const QString& section);                  // every block of it

    static void splitPath(const QString& path, QString* section, QString* key);

private:
    struct Line {
        enum Kind { Other, Entry } kind = Other;  // Other: blank, comment, unparsable
        QString raw;      // as read; rebuilt from prefix/value/suffix when edited
        QString key;      // Entry: key as written (trimmed)
        QString prefix;   // Entry: text before the value
        QString value;    // Entry: value (trimmed)
        QString suffix;   // Entry: blanks after the value
    };
    struct Block {
        bool hasHeader = false;  // false only for the lines before the first header
        QString name;            // section name as written
        QString headerRaw;
        QVector<Line> lines;
    };

    static QString fold(const QString& s) { return s.trimmed().toCaseFolded(); }
    static Line parseEntry(const QString& raw);
    static Line makeEntry(const QString& key, const QString& value);
    static void setLineValue(Line& line, const QString& value);

    void clear();
    void rebuildIndex();
    QVector<int> blocksOf(const QString& section) const;
    int ensureSection(const QString& section);  // index of the last block of it

    TextEncoding m_encoding;
    QString m_path;
    QVector<Block> m_blocks;
    QHash<QString, QVector<int>> m_index;  // folded section name -> block indexes
    bool m_bom = false;
    bool m_crlf = false;
    bool m_finalNewline = true;
};

}  // namespace vp
