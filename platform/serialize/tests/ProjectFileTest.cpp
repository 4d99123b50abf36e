// Project and library files: round trips, refused files, failed saves.

#include "FullProject.h"

#include <serialize/ProjectFile.h>

#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOUFactory.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <testsupport/FakeContainers.h>
#include <testsupport/ModelDump.h>
#include <testsupport/StubPou.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vp::ProjectFile;
using vp::test::ModelDump;
using vp::test::ProjectBuilder;

namespace {

QString dumpAll(const CStation& station)
{
    return ModelDump::dump(station);
}

// The dump and the identity of the open document, for "nothing changed".
struct OpenState {
    QString dump;
    vp::DocumentInfo info;
    int docVersion;
    bool operator==(const OpenState& o) const
    {
        return dump == o.dump && info == o.info && docVersion == o.docVersion;
    }
};

// Only the dump comes from the given station; the document info and stream version are
// application-wide. Two states are therefore comparable only while nothing else has opened or
// switched the document in between.
OpenState openState(const CStation& station)
{
    return {dumpAll(station), CAppGlobalFunc::GetDocumentInfo(), CAppGlobalFunc::GetDocSerilizeVersion()};
}

// Each test gets a fresh temporary folder and a freshly built full project. An ASSERT that fails
// in SetUp keeps the test body from running, so the bodies can rely on both.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(buildFullProject(m_builder), QString());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    CStation* station() const { return m_builder.station(); }

    QTemporaryDir m_dir;
    ProjectBuilder m_builder;
};

// The parameter goes straight into options.compress, so the same test covers deflated and plain
// payloads.
class RoundTrip : public FileTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Saved and read back, the model is the same; saved again, the file is the same.
TEST_P(RoundTrip, SameModelAndSameBytes)
{
    vp::ProjectFileWriteOptions options;
    options.compress = GetParam();
    // The container is a local that the station holds by pointer, and the fixture's station lives
    // longer than this function. That is why the last line of the test sets the pointer back to
    // null.
    vp::test::FakeDpContainer sourceDp;
    sourceDp.blob = QByteArray("hardware configuration");
    station()->SetBaseDpContainer(&sourceDp);
    const QString expected = dumpAll(*station());
    ASSERT_TRUE(ProjectFile::write(path(QStringLiteral("a.vpk")), *station(), false, options).ok());

    CStation target;
    vp::test::FakeDpContainer targetDp;
    target.SetBaseDpContainer(&targetDp);
    const ProjectFile::Result read = ProjectFile::read(path(QStringLiteral("a.vpk")), target);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    EXPECT_EQ(ModelDump::firstDifference(dumpAll(target), expected).toStdString(), "");
    EXPECT_EQ(targetDp.blob, sourceDp.blob);
    EXPECT_EQ(CAppGlobalFunc::GetDocSerilizeVersion(), vp::SERILIZEVERSION);

    // The second file is written from the model that was read, not from the original. Equal bytes
    // require that writing depends on the model alone: a time stamp, or an order left over from
    // loading, would show up here.
    ASSERT_TRUE(ProjectFile::write(path(QStringLiteral("b.vpk")), target, false, options).ok());
    EXPECT_EQ(readAll(path(QStringLiteral("b.vpk"))), readAll(path(QStringLiteral("a.vpk"))));

    // The variables read back are of their classes, with their members.
    vp::StationScope scope(&target);
    // The lookups take no station argument, so they need the scope above to make target the
    // current one. Each lookup sits in an ASSERT because v is dereferenced right after it.
    CBaseDB* v = nullptr;
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Main.r.steps[2].x"), v));
    EXPECT_EQ(v->GetInitValue(), QStringLiteral("1"));
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Main.grid[2,3][1]"), v));
    // metaObject() gives the class of the object itself, so an array element read back as some
    // derived class would fail here, just as a pointer read back as a plain CBaseDB fails below.
    EXPECT_STREQ(v->metaObject()->className(), "CBaseDB");
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Motors[8].Running"), v));
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("Main.ptr"), v));
    EXPECT_STREQ(v->metaObject()->className(), "CPointerDB");
    // The monitor paths spell this POU Main, so finding it as MAIN also checks that the lookup
    // ignores case in a model that was read from a file.
    EXPECT_EQ(target.POUs().Lookup(QStringLiteral("MAIN"))->GetChildPOUMap().Count(), 2);
    station()->SetBaseDpContainer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Packing, RoundTrip, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The text becomes the end of the test's name, as in
                             // Packing/RoundTrip.SameModelAndSameBytes/Deflated. Names must be
                             // unique within the suite and may hold only letters, digits and
                             // underscores.
                             return std::string(info.param ? "Deflated" : "Plain");
                         });

TEST(LibraryFile, RoundTripAsLibrary)
{
    QTemporaryDir dir;
    ProjectBuilder b;
    b.project(QStringLiteral("MyLib"), vp::ProjectType::Library)
        .type(QStringLiteral("TYPE Pair : STRUCT a : INT; b : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Counter VAR_INPUT up : BOOL; END_VAR VAR_OUTPUT cv : DINT; END_VAR"),
             QStringLiteral("IF up THEN cv := cv + 1; END_IF;"))
        .group(QStringLiteral("LibGroup"), QStringLiteral("VAR_GLOBAL shared : Pair; END_VAR"), vp::GroupFlag::Library);
    ASSERT_TRUE(b.ok());
    const QString expected = dumpAll(*b.station());
    const QString file = dir.filePath(QStringLiteral("MyLib.vlk"));
    ASSERT_TRUE(ProjectFile::write(file, *b.station()).ok());
    // The caller passes no magic to write, so the library form has to follow from the project type
    // that the builder set.
    EXPECT_EQ(readAll(file).left(4), QByteArray("VLKF"));

    CStation target;
    ASSERT_TRUE(ProjectFile::read(file, target).ok());
    EXPECT_EQ(ModelDump::firstDifference(dumpAll(target), expected).toStdString(), "");
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Library);
}

// Only the digest of a POU password is stored, never the password.
TEST_F(FileTest, PasswordDigestIsWhatIsSaved)
{
    // Compression is off because the searches below look for raw bytes. In a deflated payload a
    // stored password would usually not be found, and the test would pass without proving
    // anything.
    vp::ProjectFileWriteOptions plain;
    plain.compress = false;
    ASSERT_TRUE(ProjectFile::write(path(QStringLiteral("p.vpk")), *station(), false, plain).ok());
    const QByteArray bytes = readAll(path(QStringLiteral("p.vpk")));
    const QString password = QString::fromLatin1(kSecretPassword);
    // utf16() yields the code units in the byte order of the host, two bytes for each, hence
    // size() * 2. The opposite order on a little-endian machine is built separately below.
    for (const QByteArray& form :
         {password.toUtf8(), vp::local8::encode(password),
          QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)}) {
        EXPECT_EQ(bytes.indexOf(form), -1);
    }
    // QDataStream writes a QString as big-endian UTF-16 by default, so this is the form a careless
    // save would most likely leave. The letter A is 00 41 here and 41 00 in little-endian order.
    QByteArray utf16be;
    for (QChar c : password)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    EXPECT_EQ(bytes.indexOf(utf16be), -1);

    // The digest must be found in the same bytes. This shows that the protected POU really is in
    // the file and that the searches above had something to search.
    CPOU* secret = station()->POUs().Lookup(QStringLiteral("Secret"));
    EXPECT_NE(bytes.indexOf(secret->GetPOURWEncrypt128()), -1);

    CStation target;
    ASSERT_TRUE(ProjectFile::read(path(QStringLiteral("p.vpk")), target).ok());
    CPOU* read = target.POUs().Lookup(QStringLiteral("secret"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->hasRreadWritePasswd());
    // Reading a file brings back the protection but does not unlock the POU: the password counts
    // as not entered until somebody enters it.
    EXPECT_FALSE(read->IsPasswordEntered());
    const QByteArray digest = read->GetPOURWEncrypt128();
    EXPECT_TRUE(CoreFunc::checkPasswdWithEncrypt128(kSecretPassword,
                                                    reinterpret_cast<const unsigned char*>(digest.constData()), 16));
    // The counter-check: without it, a digest check that accepts every password would pass the
    // test too.
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("wrong", reinterpret_cast<const unsigned char*>(digest.constData()),
                                                     16));
}

// A section this version does not know is passed over.
TEST_F(FileTest, UnknownSectionIsSkipped)
{
    const QString expected = dumpAll(*station());
    QList<vp::StreamSection> sections =
        vp::ProjectStream::write(*station(), CAppGlobalFunc::GetDocumentInfo(), false);
    // At index 2 the unknown section has known ones on both sides, so the reader must step over
    // exactly its body to find the next. The one appended below covers an empty body at the very
    // end.
    sections.insert(2, {vp::sectionTag('X', 'T', 'R', 'A'), QByteArray("from a later version")});
    sections.append({vp::sectionTag('Z', 'Z', 'Z', 'Z'), QByteArray()});
    ASSERT_TRUE(writeAll(path(QStringLiteral("x.vpk")),
                         ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION, ProjectFile::encodeSections(sections), true)));
    CStation target;
    const ProjectFile::Result r = ProjectFile::read(path(QStringLiteral("x.vpk")), target);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(ModelDump::firstDifference(dumpAll(target), expected).toStdString(), "");
}

TEST_F(FileTest, HardwareSectionWaitsForItsContainer)
{
    vp::test::FakeDpContainer dp;
    dp.blob = QByteArray("io modules");
    station()->SetBaseDpContainer(&dp);
    ASSERT_TRUE(ProjectFile::write(path(QStringLiteral("h.vpk")), *station()).ok());
    station()->SetBaseDpContainer(nullptr);

    // With no container to take it, the hardware section must not get lost: the station keeps its
    // bytes as pending, writes them out again on a save, and hands them to the first container it
    // is given, after which nothing is pending.
    CStation bare;
    ASSERT_TRUE(ProjectFile::read(path(QStringLiteral("h.vpk")), bare).ok());
    EXPECT_FALSE(bare.PendingHardwareSection().isEmpty());
    // Saved again without a container, the section goes along unchanged.
    ASSERT_TRUE(ProjectFile::write(path(QStringLiteral("h2.vpk")), bare).ok());
    EXPECT_EQ(readAll(path(QStringLiteral("h2.vpk"))), readAll(path(QStringLiteral("h.vpk"))));
    vp::test::FakeDpContainer later;
    bare.SetBaseDpContainer(&later);
    EXPECT_EQ(later.blob, dp.blob);
    EXPECT_TRUE(bare.PendingHardwareSection().isEmpty());

    // A container that refuses its section refuses the file.
    const OpenState before = openState(*station());
    vp::test::FakeDpContainer refusing;
    refusing.refuseLoad = true;
    station()->SetBaseDpContainer(&refusing);
    // The same file was read without trouble into bare above, so the refusal can come only from
    // the container. The target is the open station itself, which must come out unchanged.
    const ProjectFile::Result r = ProjectFile::read(path(QStringLiteral("h.vpk")), *station());
    EXPECT_EQ(r.status, ProjectFile::Status::Corrupted);
    station()->SetBaseDpContainer(nullptr);
    EXPECT_TRUE(openState(*station()) == before);
}

namespace {

// A POU class whose record changed with stream version 55: a 16-bit field
// became 32 bits wide.
class CGatedPOU : public vp::test::CStubPOU {
public:
    // Static, because the reader creates its own POU through the factory and the test has no hold
    // on that object while it loads. versionSeen keeps the value of the latest load only.
    static inline bool writeOldForm = false;
    static inline int versionSeen = 0;
    qint32 kept = 0;

    void save(QDataStream& s) const override
    {
        CStubPOU::save(s);
        if (writeOldForm)
            s << qint16(kept);
        else
            s << kept;
    }
    // Mirrors save: the base record first, then the field in the width the version calls for. With
    // version 50 the gate at 55 is not reached and two bytes are read; taking four would eat into
    // whatever follows.
    bool load(QDataStream& s) override
    {
        if (!CStubPOU::load(s))
            return false;
        versionSeen = CAppGlobalFunc::GetSerilizeVersion();
        if (versionSeen >= vp::StreamGate::KeptBufferLength32) {
            s >> kept;
        } else {
            qint16 old = 0;
            s >> old;
            kept = old;
        }
        // Reading past the end of a QDataStream only sets its status, so the status must be
        // returned for a cut record to count as a failure.
        return s.status() == QDataStream::Ok;
    }
};

}  // namespace

// A file of an older stream version is read with that version's gates.
TEST(OldVersion, GatesFollowTheFileVersion)
{
    QTemporaryDir dir;
    ProjectBuilder b;
    // The factory is shared by the whole test program. The class must be registered before pou()
    // creates the IL program, since the cast below relies on it, and the last line of the test
    // registers the stub classes again.
    CPOUFactory::Register(vp::PouLang::IL, []() -> CPOU* { return new CGatedPOU; });
    b.pou(QStringLiteral("PROGRAM Old"), QString(), vp::PouLang::IL);
    auto* pou = static_cast<CGatedPOU*>(b.pouNamed(QStringLiteral("Old")));
    pou->kept = 1234;

    // The flag is on just while the sections are written. The record then has its 16-bit form,
    // which matches the version 50 put into the header below; 1234 fits into 16 bits, so no digits
    // are lost.
    CGatedPOU::writeOldForm = true;
    const QList<vp::StreamSection> sections =
        vp::ProjectStream::write(*b.station(), CAppGlobalFunc::GetDocumentInfo(), false);
    CGatedPOU::writeOldForm = false;
    const QString file = dir.filePath(QStringLiteral("old.vpk"));
    ASSERT_TRUE(writeAll(file, ProjectFile::buildFile("VPKF", 50, ProjectFile::encodeSections(sections), true)));

    CStation target;
    ASSERT_TRUE(ProjectFile::read(file, target).ok());
    EXPECT_EQ(CGatedPOU::versionSeen, 50);
    EXPECT_EQ(static_cast<CGatedPOU*>(target.POUs().Lookup(QStringLiteral("Old")))->kept, 1234);
    // Two versions are kept apart: the document remembers that it came from a version 50 file,
    // while the version in force for streaming is back at the current one once the read is done.
    EXPECT_EQ(CAppGlobalFunc::GetDocSerilizeVersion(), 50);
    EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), vp::SERILIZEVERSION);

    // Saved again it is in the newest form and reads back with the new gate.
    ASSERT_TRUE(ProjectFile::write(file, target).ok());
    // The save above replaced the old file under the same name, so this read sees the new header
    // and must take the 32-bit branch.
    CStation again;
    ASSERT_TRUE(ProjectFile::read(file, again).ok());
    EXPECT_EQ(CGatedPOU::versionSeen, vp::SERILIZEVERSION);
    EXPECT_EQ(static_cast<CGatedPOU*>(again.POUs().Lookup(QStringLiteral("Old")))->kept, 1234);
    vp::test::registerStubPouClasses(true);
}
