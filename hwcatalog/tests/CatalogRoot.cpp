#include "CatalogRoot.h"

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QCfgData.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>

#include <hwcatalog/ParamRecords.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The GSD reader serves the event loop while it reads and needs an
// application object; a plain core application is enough.
class CoreApplication : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "hwcatalog_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

const testing::Environment* const g_app = testing::AddGlobalTestEnvironment(new CoreApplication);

}  // namespace

QString fixturePath(const QString& name)
{
    return QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/") + name;
}

void CatalogRoot::releaseAll()
{
    CStringTableSys::ReleaseInstance();
    QCfgData::ReleaseInstance();
    QHwCommonCFG::ReleaseInstance();
    QHwDeviceInfos::ReleaseInstance();
    CProtocolInfo::ReleaseInstance();
    CPortCfg::ReleaseInstance();
}

CatalogRoot::CatalogRoot()
{
    EXPECT_TRUE(m_install.isValid());
    CAppGlobalFunc::SetHWFileDir(QString());
    CAppGlobalFunc::SetAppVersion(4);
    CAppGlobalFunc::SetMainControlName(QString());
    releaseAll();
}

CatalogRoot::~CatalogRoot()
{
    releaseAll();
    CAppGlobalFunc::SetAppVersion(4);
    CAppGlobalFunc::SetMainControlName(QString());
}

QString CatalogRoot::path(const QString& relative) const
{
    return m_install.filePath(relative);
}

void CatalogRoot::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(target);
    file.write(bytes);
}

void CatalogRoot::copyFixture(const QString& fixture, const QString& relative) const
{
    QFile source(fixturePath(fixture));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << qPrintable(fixture);
    write(relative, source.readAll());
}

void CatalogRoot::addSampleCatalog()
{
    EXPECT_TRUE(m_install.addSampleCatalog());
}

QString fieldText(const char* field, int width)
{
    return vp::local8::fromField(field, width);
}

QString describeSection(const tagCFG_PARAM_SECTION& s)
{
    QString out = QStringLiteral("%1,%2,c%3,r%4").arg(s.Id).arg(fieldText(s.Type, 33)).arg(s.Class).arg(s.ReadOnly);
    switch (s.Class) {
    case 0:
        out += QStringLiteral(",%1..%2/%3").arg(s.Simple.Min).arg(s.Simple.Max).arg(s.Simple.Default);
        break;
    case 1: {
        QStringList symbols;
        for (quint32 i = 0; s.Symbolic.Symbols && i < s.Symbolic.SymbolCount; ++i)
            symbols << fieldText(s.Symbolic.Symbols[i].Text, 33) + QLatin1Char('=') +
                           QString::number(s.Symbolic.Symbols[i].Value);
        out += QStringLiteral(",[%1]/%2").arg(symbols.join(QLatin1Char(' '))).arg(s.Symbolic.Default);
        break;
    }
    case 2:
        out += QStringLiteral(",'%1'/%2")
                   .arg(s.String.Text ? QString::fromLatin1(s.String.Text) : QStringLiteral("null"))
                   .arg(s.String.Length);
        break;
    default:
        break;
    }
    return out;
}

QStringList describeParams(const tagCFG_PARAM* list, int count)
{
    QStringList out;
    for (int i = 0; list && i < count; ++i) {
        QStringList sections;
        for (quint32 s = 0; list[i].Sections && s < list[i].SectionCount; ++s)
            sections << describeSection(list[i].Sections[s]);
        out << fieldText(list[i].Name, 66) + QLatin1Char(':') + sections.join(QLatin1Char(';'));
    }
    return out;
}
