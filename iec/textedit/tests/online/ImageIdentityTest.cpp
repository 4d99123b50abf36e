// What the online container learns from a real project compile: the
// identity of the outputs left beside the project (the one the boot file
// carries, so the one a target running it reports), also for a compile
// container of a later session, and none whenever the outputs on disk do
// not belong to the open model; the memory image of the last link.

#include <online/link/ImageIdentity.h>

#include <plcvm/isa/BootFile.h>

#include <compile/CCplContainer.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A file that can't be opened gives the same empty array as an empty one, so callers can't tell
// the two apart.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. A short write counts as failure, and the QFile closes on return, so
// the bytes are there for the next reader.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Zero means unreadable. The boot file has to be parsed first, since the program info is a block
// inside it; the || stops before the second read if the first fails.
quint32 bootFileIdentity(const QByteArray& bytes)
{
    plc::isa::BootFile boot;
    plc::isa::ProgramInfo info;
    if (!plc::isa::readBootFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), boot) ||
        !plc::isa::readProgramInfo(boot.programInfo.data(), boot.programInfo.size(), info))
        return 0;
    return info.identity;
}

// A project "Demo" in a temporary folder: the ST program MAIN in task T1,
// compiled for the simulator by the real compile container.
class ImageIdentity : public ::testing::Test {
public:
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        builder.project(QStringLiteral("Demo"));
        builder.pou(QStringLiteral("PROGRAM MAIN VAR n : DINT; END_VAR"), QString(), vp::PouLang::ST);
        auto* st = qobject_cast<CSTPOU*>(builder.pouNamed(QStringLiteral("MAIN")));
        ASSERT_NE(st, nullptr);
        st->setSTCode(QStringLiteral("n := n + 1;\n"));
        builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
        ASSERT_TRUE(builder.ok()) << builder.errors().join(QLatin1Char('\n')).toStdString();
        // Has to precede the compile, and the base name has to stay "Demo", because output()
        // builds the paths of the compiled files from it.
        CAppGlobalFunc::SetProjectFilePath(dir.filePath(QStringLiteral("Demo.vpk")));
        cpl = std::make_unique<CCplContainer>(station());
        station()->SetBaseCplContainer(cpl.get());
        ASSERT_TRUE(cpl->CPLProjectCompile(station(), 0, true));
        // Zero stands for "no identity" in these tests, so a zero here would let later comparisons
        // pass without proving anything.
        ASSERT_NE(cpl->LastImageIdentity(), 0u);
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp, when cpl may still be null;
    // resetting an empty unique_ptr does nothing.
    void TearDown() override
    {
        // The station holds a plain pointer to the container, so it is detached before the
        // container is destroyed.
        station()->SetBaseCplContainer(nullptr);
        cpl.reset();
        CAppGlobalFunc::SetProjectFilePath(QString());
        // The symbol maps are cleared before the arena reset, so none of them outlasts it.
        for (CPOU* p : station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
    }
    CStation* station() const { return builder.station(); }
    // The extension includes its dot: output(".map") is Demo.map in the temporary folder.
    QString output(const char* ext) const { return dir.filePath(QStringLiteral("Demo") + QLatin1String(ext)); }

    vp::test::ProjectBuilder builder;
    // Removes the folder with the fixture. GoogleTest builds a new fixture for each test, so no
    // outputs carry over between tests.
    QTemporaryDir dir;
    std::unique_ptr<CCplContainer> cpl;
};

TEST_F(ImageIdentity, TheBootFileOnDiskNamesTheProgramAlsoInALaterSession)
{
    const quint32 compiled = cpl->LastImageIdentity();
    EXPECT_EQ(bootFileIdentity(readAll(output(".vp"))), compiled);
    quint32 id = 0;
    ASSERT_TRUE(vp::online::diskImageIdentity(station(), id));
    EXPECT_EQ(id, compiled);

    // The document opened again: a new compile container that compiled
    // nothing yet.
    cpl = std::make_unique<CCplContainer>(station());
    // The assignment above destroyed the old container, so the station must be given the new one
    // before anything asks it for a container.
    station()->SetBaseCplContainer(cpl.get());
    // With zero in the container, the identity found below can only come from the files on disk.
    ASSERT_EQ(cpl->LastImageIdentity(), 0u);
    id = 0;
    const vp::online::ImageIdentitySource source = vp::online::compiledImageIdentitySource();
    ASSERT_TRUE(source(id));
    EXPECT_EQ(id, compiled);
}

TEST_F(ImageIdentity, NoIdentityWithoutCurrentReadableOutputs)
{
    // Each case makes one change to a valid compiled state. The lambdas capture nothing and get
    // the fixture as an argument.
    struct Case {
        const char* what;
        std::function<void(ImageIdentity&)> change;
    };
    const Case cases[] = {
        {"the model changed after the compile",
         [](ImageIdentity& t) {
             // Only the model changes here; nothing is compiled, so the outputs are complete and
             // readable but belong to "n := n + 1;".
             qobject_cast<CSTPOU*>(t.builder.pouNamed(QStringLiteral("MAIN")))->setSTCode(QStringLiteral("n := n + 2;\n"));
         }},
        {"no boot file", [](ImageIdentity& t) { QFile::remove(t.output(".vp")); }},
        {"no memory image with the stamp", [](ImageIdentity& t) { QFile::remove(t.output(".tmp")); }},
        {"no link map", [](ImageIdentity& t) { QFile::remove(t.output(".map")); }},
        {"a link map cut short",
         [](ImageIdentity& t) { writeAll(t.output(".map"), readAll(t.output(".map")).left(3)); }},
        {"a link map of zeros",
         [](ImageIdentity& t) { writeAll(t.output(".map"), QByteArray(readAll(t.output(".map")).size(), '\0')); }},
        {"an empty link map", [](ImageIdentity& t) { writeAll(t.output(".map"), QByteArray()); }},
        {"a boot file that is a folder",
         [](ImageIdentity& t) {
             // The file has to go first, as a folder can't be created under a name that is taken.
             QFile::remove(t.output(".vp"));
             QDir().mkpath(t.output(".vp"));
         }},
        {"a project without a file", [](ImageIdentity&) { CAppGlobalFunc::SetProjectFilePath(QString()); }},
        {"a project file elsewhere",
         [](ImageIdentity& t) { CAppGlobalFunc::SetProjectFilePath(t.dir.filePath(QStringLiteral("other/Demo.vpk"))); }},
        {"no compile container", [](ImageIdentity& t) { t.station()->SetBaseCplContainer(nullptr); }},
    };
    // Read once before the first case, so each restore writes the bytes of the real compile and
    // not what an earlier case left.
    const QByteArray boot = readAll(output(".vp")), memory = readAll(output(".tmp")), map = readAll(output(".map"));
    const QString projectFile = CAppGlobalFunc::GetProjectFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        // A nonzero start value shows that a failed call doesn't write the result, not even a
        // zero.
        quint32 id = 0x1234;
        EXPECT_FALSE(vp::online::diskImageIdentity(station(), id));
        EXPECT_EQ(id, 0x1234u) << "left alone";
        EXPECT_FALSE(vp::online::compiledImageIdentitySource()(id));
        // Back to the compiled state for the next case.
        qobject_cast<CSTPOU*>(builder.pouNamed(QStringLiteral("MAIN")))->setSTCode(QStringLiteral("n := n + 1;\n"));
        // Needed after the folder case, since writeAll can't open a folder. Where the path is a
        // plain file or absent, this removes nothing.
        QDir(output(".vp")).removeRecursively();
        ASSERT_TRUE(writeAll(output(".vp"), boot));
        ASSERT_TRUE(writeAll(output(".tmp"), memory));
        ASSERT_TRUE(writeAll(output(".map"), map));
        CAppGlobalFunc::SetProjectFilePath(projectFile);
        station()->SetBaseCplContainer(cpl.get());
        // Proves that the next case starts from a valid state, so its failure comes from its own
        // change. It also shows that putting the old ST text back is enough for a match, without a
        // new compile.
        ASSERT_TRUE(vp::online::diskImageIdentity(station(), id)) << "restored";
    }
    quint32 id = 0;
    EXPECT_FALSE(vp::online::diskImageIdentity(nullptr, id));
}

TEST_F(ImageIdentity, TheLastLinkGivesTheMemoryImage)
{
    // Created once and called again after the container is replaced and then detached, so it has
    // to look up the current container at each call.
    const vp::online::CompiledImageSource source = vp::online::lastLinkImageSource();
    vp::online::CompiledImage image;
    QString why;
    ASSERT_TRUE(source(image, why)) << why.toStdString();
    QByteArray code, tasks, io, info, config;
    // The container's own sections are the reference. The call fills five arrays; io and config
    // are not compared here.
    ASSERT_TRUE(cpl->LastMemorySections(code, tasks, io, info, config));
    EXPECT_EQ(image.image, code);
    EXPECT_EQ(image.taskList, tasks);
    EXPECT_EQ(image.programInfo, info);
    EXPECT_FALSE(image.image.isEmpty());
    EXPECT_EQ(image.identity, cpl->LastImageIdentity());
    // The first link has nothing to replace online.
    EXPECT_FALSE(image.onlineChange);
    // A refused online change comes with a reason, which has to arrive unchanged and not be empty.
    EXPECT_EQ(image.refusal, cpl->LastOnlineChangeRefusal());
    EXPECT_FALSE(image.refusal.isEmpty());

    // A later session before its first compile, and no compile container.
    cpl = std::make_unique<CCplContainer>(station());
    station()->SetBaseCplContainer(cpl.get());
    EXPECT_FALSE(source(image, why));
    EXPECT_EQ(why, QStringLiteral("没有编译结果"));
    station()->SetBaseCplContainer(nullptr);
    // Cleared so that the text left by the previous failure can't satisfy the last check.
    why.clear();
    EXPECT_FALSE(source(image, why));
    EXPECT_EQ(why, QStringLiteral("没有编译结果"));
}

}  // namespace
