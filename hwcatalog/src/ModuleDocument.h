#pragma once
// The module document: the one INI document into which a module description
// file is loaded before its module, parameter and channel sections are read.
// Process-wide and not re-entrant, like the readers that use it.

#include <QString>
#include <QStringList>

namespace hwcat {

class ModuleDocument {
public:
    static ModuleDocument& instance();

    // Empties the document and loads the file; false when the file cannot
    // be read or is no INI text.
    bool load(const QString& file);
    void reset();

    // The first value of a key, "" when the section or the key is missing.
    QString text(const QString& section, const QString& key) const;
    // The leading number of a value, decimal or hexadecimal after "0x";
    // -1 for a missing or empty value, 0 for a text without a number.
    int number(const QString& section, const QString& key) const;
    // The key names of a section, each once.
    QStringList keys(const QString& section) const;

private:
    ModuleDocument();
    ~ModuleDocument();
    ModuleDocument(const ModuleDocument&) = delete;
    ModuleDocument& operator=(const ModuleDocument&) = delete;

    struct Impl;
    Impl* d;
};

}  // namespace hwcat
