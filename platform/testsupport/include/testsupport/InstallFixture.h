#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vp::test {

// A copy of an installation tree in a temporary folder, with the
// installation root and the program folder (<root>/bin) pointed at it for
// the fixture's lifetime. Writes of the code under test (certificates, logs,
// recent.list) land in the copy, never in the source tree.
class InstallFixture {
public:
    // The tree shipped with the test support (fixtures/install): the
    // workbench configuration with one software version (V3.1.6B1) and the
    // target files of two controller models (XC-200, XC-100).
    static QString defaultTree();

    explicit InstallFixture(const QString& sourceTree = defaultTree());
    ~InstallFixture();
    InstallFixture(const InstallFixture&) = delete;
    InstallFixture& operator=(const InstallFixture&) = delete;

    // Adds the hardware catalog that ships with the program (the sample
    // catalog of hwcatalog/deploy: Target/HardWare, the string table in
    // config, the target files of its controllers) with its empty import
    // folders; files of the same name are replaced.
    bool addSampleCatalog() const;

    bool isValid() const { return m_valid; }
    QString root() const;
    QString programDir() const;
    QString filePath(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

}  // namespace vp::test
