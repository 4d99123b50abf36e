/*
 * Builds a small in-memory project of five ST POUs before each test and takes it down afterwards.
 * A test works on the POU pointers that SetUp fills; addPou appends another POU, and goOnline,
 * called when a test needs it, puts a scripted link in place of a real connection. The symbol
 * arena, the online container's instance and its factories are global, so TearDown resets them for
 * the next test.
 */
#pragma once
// A project of ST POUs for the ST POU and editor suites, with the online
// container on a scripted link.

#include <iectextedit/CSTPOU.h>

#include <base/Bytes.h>
#include <online/COnlineContainer.h>
#include <online/Services.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/FakeLink.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

class TextEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An earlier test may have left symbols in the arena or a recorded memory failure, so both
        // are cleared before any POU is made.
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
        // Every language but ST and IL keeps the stub class.
        vp::test::registerStubPouClasses(false);
        project = std::make_unique<vp::test::ProjectBuilder>();
        project->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .pou(QStringLiteral("FUNCTION_BLOCK Counter VAR_INPUT IN : BOOL; END_VAR VAR_OUTPUT OUT : BOOL; END_VAR "
                                "VAR cnt : INT; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION f : INT VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION fs : STRING(20) VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM Main VAR x : INT; y : INT; s : STRING(20); fb1 : Counter; pt : Point; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM Other VAR a : INT; END_VAR"), QString(), vp::PouLang::ST);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the
        // pointers below without checking them.
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        main = pou("Main");
        other = pou("Other");
        block = pou("Counter");
        fun = pou("f");
        funS = pou("fs");
        for (CSTPOU* p : {main, other, block, fun, funS})
            ASSERT_NE(p, nullptr);
        station()->SetIsDebugMode(false);
        station()->SetBaseCplContainer(&cpl);
        cpl.pouNames = QStringList{QStringLiteral("Main"), QStringLiteral("Other"), QStringLiteral("Counter"),
                                   QStringLiteral("f"), QStringLiteral("fs")};
        vp::NewXcgSymbolGeneration();
    }
    void TearDown() override
    {
        // online is set only by goOnline. The container goes offline before its instance is
        // released, and the factories are cleared because they would hand this test's link to the
        // next one.
        if (online) {
            online->GoOffline();
            COnlineContainer::ReleaseInstance();
            COnlineContainer::SetLinkFactory({});
            COnlineContainer::SetImageIdentitySource({});
            station()->SetBaseOnlineContainer(nullptr);
        }
        // cpl is a member and dies with the fixture, so the station must not keep its address.
        station()->SetBaseCplContainer(nullptr);
        for (CPOU* p : station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
        CAppGlobalFunc::SetOnlineProjectFlag(0);
    }
    CStation* station() const { return project->station(); }
    CSTPOU* pou(const char* name) { return qobject_cast<CSTPOU*>(project->pouNamed(QLatin1String(name))); }
    CSTPOU* addPou(const QString& declaration, quint8 language)
    {
        project->pou(declaration, QString(), language);
        // The POU just added is expected to be the last in order; one whose class is not CSTPOU
        // gives a null pointer.
        return qobject_cast<CSTPOU*>(project->station()->POUs().InOrder().last());
    }
    // Online with a controller that answers what the container asks.
    void goOnline()
    {
        COnlineContainer::ReleaseInstance();
        COnlineContainer::SetLinkFactory(vp::test::FakeLink::factoryFor(link));
        // The same 7 goes into the ReadIdentity reply below, so the project's image and the
        // controller agree.
        COnlineContainer::SetImageIdentitySource([](quint32& id) {
            id = 7;
            return true;
        });
        vp::ByteWriter identity;
        identity.u32le(7);
        link->reply(vp::online::Service::ReadIdentity, vp::test::FakeLink::ok(identity.take()));
        online = COnlineContainer::GetInstance();
        station()->SetBaseOnlineContainer(online);
        station()->CommDefaults().address = 0xC0A80A02;
        station()->CommDefaults().port = 1200;
        ASSERT_EQ(online->GoOnline(), 1);
        link->clearRecords();
    }

    // Members are destroyed in reverse order, so the project, declared first, outlives cpl, the
    // link and dir.
    std::unique_ptr<vp::test::ProjectBuilder> project;
    vp::test::FakeCplContainer cpl;
    std::shared_ptr<vp::test::FakeLink> link = std::make_shared<vp::test::FakeLink>();
    COnlineContainer* online = nullptr;
    QTemporaryDir dir;
    CSTPOU* main = nullptr;
    CSTPOU* other = nullptr;
    CSTPOU* block = nullptr;
    CSTPOU* fun = nullptr;
    CSTPOU* funS = nullptr;
};
