#pragma once
// An INI file read the way Qt's settings class reads one in INI format.
//
// Several files of the installation are described by what that class makes
// of them: sections listed in sorted order, "[General]" as the top level,
// values unquoted and unescaped, a value with an unquoted comma read as a
// list (so that its text is empty), numbers converted from text. The files
// themselves go through IniFile (sections and keys ignoring case, as on the
// system the data was made for); this reader adds exactly those readings, so
// every reader of such a file gets the same answers without a QSettings of
// its own.
//
// Keys are addressed as "Group/Key"; a key of the top level has no group. A
// '\' inside a key name is a '/' (the settings class writes sub-keys of
// arrays that way). Of a key given twice the last value counts. A value is
// one line: quotes left open and a '\' at the end of a line do not join the
// next one.

#include <base/Local8.h>

#include <QMap>
#include <QString>
#include <QStringList>

namespace vp {

namespace settings {

// The parts of a raw value: blanks around it dropped, a ';' outside double
// quotes ends it, double quotes removed, the escapes \a \b \f \n \r \t \v
// \" \? \' \\ \x<hex digits> \<octal digits> resolved (an unknown escape
// drops the character), an unquoted ',' separates list items (blanks around
// an unquoted item dropped). *isList tells whether a ',' made it a list.
QStringList parse(const QString& raw, bool* isList);

// value().toString(): the text of a single value; "" for a list. A text
// starting with "@@" loses one '@'; "@ByteArray(x)" gives x; any other
// "@Name(...)" form is no text and gives "".
QString toText(const QString& raw);

// value().toInt(): the text as a decimal number (sign and blanks around it
// allowed, truncated to 32 bits as the settings class does); anything else,
// a list included, gives 0.
int toInt(const QString& raw);

// The raw INI form of a text that toText() reads back unchanged: escapes
// for control and non-ASCII characters, double quotes around it when it
// holds ',', ';' or '=' or starts or ends with a blank, "@@" for a leading '@'.
QString escape(const QString& text);

}  // namespace settings

class SettingsReader {
public:
    explicit SettingsReader(TextEncoding encoding = TextEncoding::Latin1);

    // Reads the file; false (and an empty reader) when it cannot be read.
    bool load(const QString& path);
    QString path() const { return m_path; }
    bool isEmpty() const { return m_keys.isEmpty(); }

    // The groups of the top level, each once, sorted ignoring case.
    QStringList childGroups() const;
    // Every key with its group ("Group/Key"), sorted ignoring case.
    QStringList allKeys() const;
    // The keys of one group without the group name, sub-keys with their
    // path ("1/control"), sorted ignoring case; the top level for "".
    QStringList keysIn(const QString& group) const;
    // The keys of one group that have no sub-path.
    QStringList childKeysIn(const QString& group) const;

    bool contains(const QString& key) const;
    // The raw value as written (the last one of a key given twice).
    QString raw(const QString& key) const;
    // value(key, def).toString(): def only when the key is missing.
    QString text(const QString& key, const QString& def = QString()) const;
    // value(key, def).toInt(): def only when the key is missing.
    int number(const QString& key, int def) const;
    // beginReadArray(prefix): the number of elements, 0 when not given.
    int arraySize(const QString& prefix) const;

private:
    struct Entry {
        QString key;  // "Group/Key" as written, '\' as '/'
        QString raw;
    };
    static QString fold(const QString& key);

    QString m_path;
    TextEncoding m_encoding;
    QMap<QString, Entry> m_keys;  // folded key -> entry (sorted ignoring case)
};

}  // namespace vp
