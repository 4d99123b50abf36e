#pragma once
// An installation root of its own for a test: the catalog's files are
// written into it, the catalog's singletons are released before and after,
// and the project model's settings the catalog asks for are put back.

#include <testsupport/InstallFixture.h>

#include <QByteArray>
#include <QString>

class CatalogRoot {
public:
    CatalogRoot();
    ~CatalogRoot();
    CatalogRoot(const CatalogRoot&) = delete;
    CatalogRoot& operator=(const CatalogRoot&) = delete;

    QString path(const QString& relative) const;
    QString hardware(const QString& relative) const { return path(QStringLiteral("Target/HardWare/") + relative); }
    void write(const QString& relative, const QByteArray& bytes) const;
    // A copy of a file of the suite's fixtures.
    void copyFixture(const QString& fixture, const QString& relative) const;
    // The sample catalog that ships with the program.
    void addSampleCatalog();

    // Every catalog singleton released, so the next use reads its file again.
    static void releaseAll();

private:
    vp::test::InstallFixture m_install;
};

QString fixturePath(const QString& name);

struct tagCFG_PARAM;
struct tagCFG_PARAM_SECTION;

// A fixed char field as text.
QString fieldText(const char* field, int width);
// Parameter definitions as one line each, to compare with expected texts:
// "name:section;section", a section "id,type,c<class>,r<read-only>" and its
// values "min..max/default", "[symbol=value ...]/default" or "'text'/length".
QString describeSection(const tagCFG_PARAM_SECTION& s);
QStringList describeParams(const tagCFG_PARAM* list, int count);
