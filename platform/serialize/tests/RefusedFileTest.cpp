// Files that are truncated, damaged, newer or not ours are refused with the
// right message, and the open model stays as it was. Saves that fail keep
// the old file and the model.

#include "FullProject.h"

#include <serialize/ProjectFile.h>

#include <projdata/ProjectStream.h>

#include <testsupport/CraftedStreams.h>
#include <testsupport/ModelDump.h>

#include <base/Bytes.h>
#include <base/Crc32.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using vp::ProjectFile;
using vp::test::ModelDump;
using vp::test::ProjectBuilder;

namespace {

// Computes the checksum over the bytes after the header and stores it at offset 24. A file whose
// payload was changed on purpose then passes the checksum and reaches the check that a test is
// really after.
QByteArray withCrc(QByteArray file)
{
    const QByteArray stored = file.mid(ProjectFile::kHeaderSize);
    vp::ByteWriter w(file);
    w.patchU32le(24, vp::crc32(stored));
    return w.take();
}

// Overwrites one little-endian header field of 2 bytes, or of 4 for any other width: offset 4,
// value 2, width 2 gives 02 00 at bytes 4 and 5. The checksum covers the payload only, so it still
// matches and the refusal comes from the field.
QByteArray patched(QByteArray file, int offset, quint32 value, int width)
{
    vp::ByteWriter w(file);
    if (width == 2)
        w.patchU16le(offset, quint16(value));
    else
        w.patchU32le(offset, value);
    return w.take();
}

// prepareStream gives the crafted body the project's own stream settings, so a reader fails on the
// content written here and not on a different encoding.
QByteArray bodyOf(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(s);
    write(s);
    return bytes;
}

// Works on its own copy and keeps the order of the sections. When no section has the tag, the list
// comes back unchanged, and a row built from it would be a good file.
QList<vp::StreamSection> replaced(QList<vp::StreamSection> sections, quint32 tag, const QByteArray& body)
{
    for (vp::StreamSection& s : sections)
        if (s.tag == tag)
            s.body = body;
    return sections;
}

QList<vp::StreamSection> without(QList<vp::StreamSection> sections, quint32 tag)
{
    // Runs from the back because removeAt shifts the later entries down. With matches at 1 and 2,
    // removing 2 first leaves 1 where it was; going forward would skip the second one.
    for (int i = sections.size() - 1; i >= 0; --i)
        if (sections.at(i).tag == tag)
            sections.removeAt(i);
    return sections;
}

// Has no comparison of its own: the tests compare the parts one by one, so that a failure names
// the first differing place in the dump.
struct OpenState {
    QString dump;
    vp::DocumentInfo info;
    int docVersion;
};

class RefusedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(buildFullProject(m_builder), QString());
        // The section list and the finished file are both kept. Damage to the container starts
        // from m_file, damage inside a section from m_sections, which fileOf packs again with a
        // valid header and checksum.
        m_sections = vp::ProjectStream::write(*station(), CAppGlobalFunc::GetDocumentInfo(), false);
        m_file = ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION, ProjectFile::encodeSections(m_sections), true);
    }
    CStation* station() const { return m_builder.station(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The magic can be chosen so that a library header can be put before project sections.
    // Everything else about the file stays correct.
    QByteArray fileOf(const QList<vp::StreamSection>& sections, const QByteArray& magic = "VPKF") const
    {
        return ProjectFile::buildFile(magic, vp::SERILIZEVERSION, ProjectFile::encodeSections(sections), true);
    }
    OpenState state() const
    {
        return {ModelDump::dump(*station()), CAppGlobalFunc::GetDocumentInfo(), CAppGlobalFunc::GetDocSerilizeVersion()};
    }

    QTemporaryDir m_dir;
    ProjectBuilder m_builder;
    QList<vp::StreamSection> m_sections;
    QByteArray m_file;
};

}  // namespace

TEST_F(RefusedFile, EveryDamageIsRefusedAndNothingChanges)
{
    // The uncompressed form lets a row flip a byte that no decompressor ever looks at, so damage
    // has to be noticed without its help.
    const QByteArray plainFile = ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION,
                                                        ProjectFile::encodeSections(m_sections), false);
    // A POU whose language has no class.
    ProjectBuilder foreign;
    // The program is created normally and gets language 9 only afterwards, so the file is well
    // formed and fails only when the reader looks for a class for that language.
    foreign.pou(QStringLiteral("PROGRAM Alien"), QString());
    foreign.pouNamed(QStringLiteral("Alien"))->SetPOULanguage(9);
    const QByteArray alienFile = ProjectFile::buildFile(
        "VPKF", vp::SERILIZEVERSION,
        ProjectFile::encodeSections(vp::ProjectStream::write(*foreign.station(), CAppGlobalFunc::GetDocumentInfo(), false)),
        true);
    // Needed before any state is taken: document info and versions are read without naming a
    // station, and the dump compared below is that of the fixture's station.
    CAppGlobalFunc::SetStation(station());  // the builder above made its own station current

    // A count of 2147483632 with nothing behind it. A reader that reserved memory or looped by
    // this number before comparing it with the bytes left would run out of memory or time instead
    // of refusing.
    const QByteArray hugeCount = bodyOf([](QDataStream& s) { s << qint32(0x7FFFFFF0); });
    // The unpacked length says 64 bytes; the packed stream holds more.
    QByteArray packedLie = m_file;
    // The packed payload starts with its unpacked length as a big-endian number, here 0x40 or 64.
    // The size 4 is passed because the text starts with zero bytes, and withCrc follows so that
    // the checksum does not catch the change first.
    packedLie.replace(ProjectFile::kHeaderSize, 4, QByteArray("\x00\x00\x00\x40", 4));
    packedLie = withCrc(packedLie);
    // The repeated section is an exact copy, so its content is valid and only the second
    // appearance of the tag can be the reason for the refusal.
    QList<vp::StreamSection> twice = m_sections;
    twice.append(m_sections.first());
    // The table puts this body back under GlobalVars, so index 2 has to be that section for the
    // row to be a plain truncation. A change in the order in which sections are written must be
    // followed here.
    QByteArray truncatedGroup = m_sections.at(2).body;
    truncatedGroup.chop(3);

    // Each row is a complete file, and the damage is made on a copy, so rows do not affect each
    // other. Only the two rows with a higher version expect TooNew; the other rows expect
    // Corrupted.
    const struct {
        const char* what;
        QByteArray file;
        ProjectFile::Status status;
    } table[] = {
        {"truncated header", m_file.left(20), ProjectFile::Status::Corrupted},
        {"empty file", QByteArray(), ProjectFile::Status::Corrupted},
        {"truncated payload", m_file.left(m_file.size() - 7), ProjectFile::Status::Corrupted},
        {"trailing bytes", m_file + QByteArray("xx"), ProjectFile::Status::Corrupted},
        {"flipped payload byte", [&] { QByteArray b = m_file; b[40] = char(b[40] ^ 0x20); return b; }(),
         ProjectFile::Status::Corrupted},
        {"flipped plain byte", [&] { QByteArray b = plainFile; b[b.size() / 2] = char(b[b.size() / 2] ^ 1); return b; }(),
         ProjectFile::Status::Corrupted},
        {"wrong magic", [&] { QByteArray b = m_file; b[3] = 'X'; return b; }(), ProjectFile::Status::Corrupted},
        {"newer container", patched(m_file, 4, 2, 2), ProjectFile::Status::TooNew},
        {"newer stream", patched(m_file, 8, vp::SERILIZEVERSION + 1, 4), ProjectFile::Status::TooNew},
        {"unknown flag", patched(m_file, 12, 0x3, 4), ProjectFile::Status::Corrupted},
        {"header size", patched(m_file, 6, 40, 2), ProjectFile::Status::Corrupted},
        {"payload length", patched(m_file, 16, 5, 4), ProjectFile::Status::Corrupted},
        {"packed length lies", packedLie, ProjectFile::Status::Corrupted},
        {"POU language without a class", alienFile, ProjectFile::Status::Corrupted},
        {"oversized count in a section", fileOf(replaced(m_sections, vp::Section::Type, hugeCount)),
         ProjectFile::Status::Corrupted},
        {"oversized count of POUs", fileOf(replaced(m_sections, vp::Section::Pous, hugeCount)),
         ProjectFile::Status::Corrupted},
        {"oversized count of tasks", fileOf(replaced(m_sections, vp::Section::Tasks, hugeCount)),
         ProjectFile::Status::Corrupted},
        {"truncated section body", fileOf(replaced(m_sections, vp::Section::GlobalVars, truncatedGroup)),
         ProjectFile::Status::Corrupted},
        {"folder tree one level too deep",
         fileOf(replaced(m_sections, vp::Section::Tree,
                         vp::test::folderChainSection(CPouFoderContainer::kMaxDepth + 1))),
         ProjectFile::Status::Corrupted},
        {"folder tree a hundred thousand levels deep",
         fileOf(replaced(m_sections, vp::Section::Tree, vp::test::folderChainSection(100000))), ProjectFile::Status::Corrupted},
        {"section twice", fileOf(twice), ProjectFile::Status::Corrupted},
        {"no HEAD", fileOf(without(m_sections, vp::Section::Head)), ProjectFile::Status::Corrupted},
        {"library magic, project HEAD", fileOf(m_sections, "VLKF"), ProjectFile::Status::Corrupted},
        {"sections do not parse", ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION, QByteArray("\x00\x00\x00", 3), false),
         ProjectFile::Status::Corrupted},
    };

    vp::SerializeVersionScope unrelated(44);  // a read never leaves its own version behind
    // Setting 48 inside the scope must not show through: every row expects GetSerilizeVersion to
    // answer 44 still. The state is taken after both calls, so whatever they change is already
    // part of it.
    CAppGlobalFunc::SetSerilizeVersion(48);
    const OpenState before = state();
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // All rows reuse one file name and read into the same open station. A change left behind
        // by one row would therefore also show in the rows after it, and SCOPED_TRACE tells which
        // row failed first.
        const QString file = path(QStringLiteral("bad.vpk"));
        ASSERT_TRUE(writeAll(file, row.file));
        const ProjectFile::Result r = ProjectFile::read(file, *station());
        EXPECT_EQ(r.status, row.status) << r.detail.toStdString();
        EXPECT_EQ(r.message, row.status == ProjectFile::Status::TooNew
                                 ? QStringLiteral("文件版本高于当前软件版本，无法打开！")
                                 : QStringLiteral("文件已损坏，无法打开！"));
        const OpenState after = state();
        EXPECT_EQ(ModelDump::firstDifference(after.dump, before.dump).toStdString(), "");
        EXPECT_TRUE(after.info == before.info);
        EXPECT_EQ(after.docVersion, before.docVersion);
        // Checked in each round, since a refused read leaves early and must put back the version
        // it switched to on that path as well.
        EXPECT_EQ(CAppGlobalFunc::GetSerilizeVersion(), 44);
    }
}

TEST_F(RefusedFile, MissingFile)
{
    const OpenState before = state();
    // A name that does not exist, an empty name and an existing folder all count as missing, not
    // as corrupted, and give the same message.
    for (const QString& missing : {path(QStringLiteral("none.vpk")), QString(), m_dir.path()}) {
        const ProjectFile::Result r = ProjectFile::read(missing, *station());
        EXPECT_EQ(r.status, ProjectFile::Status::Missing);
        EXPECT_EQ(r.message, QStringLiteral("文件不存在！"));
    }
    EXPECT_EQ(ModelDump::firstDifference(state().dump, before.dump).toStdString(), "");
}

// The good file itself reads (so the table above refuses for its damage only).
TEST_F(RefusedFile, TheUndamagedFileReads)
{
    // The bytes are the very ones the damaged rows start from, and they are read into an empty
    // station, so the comparison cannot succeed just because the model was there before.
    ASSERT_TRUE(writeAll(path(QStringLiteral("good.vpk")), m_file));
    const QString expected = ModelDump::dump(*station());
    CStation target;
    EXPECT_TRUE(ProjectFile::read(path(QStringLiteral("good.vpk")), target).ok());
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(target), expected).toStdString(), "");
}


TEST_F(RefusedFile, FailedSaveKeepsOldFileAndModel)
{
    const QString file = path(QStringLiteral("plant.vpk"));
    ASSERT_TRUE(ProjectFile::write(file, *station()).ok());
    const QByteArray old = readAll(file);
    // The limit below is 256 bytes. A file that fitted into it would be saved without an error, so
    // the size is checked first.
    ASSERT_GT(old.size(), 256);
    // The model changes after the first save; the second save fails midway.
    m_builder.pou(QStringLiteral("PROGRAM Added VAR big : ARRAY[1..10] OF STRING(200); END_VAR"),
                  QString(4000, QLatin1Char('x')));
    const QString model = ModelDump::dump(*station());
    {
        // The inner block confines the limit to the one save that is meant to fail; the further
        // writes in this test need to work again.
        FileSizeLimit limit(256);
        ASSERT_TRUE(limit.ok());
        const ProjectFile::Result r = ProjectFile::write(file, *station());
        EXPECT_EQ(r.status, ProjectFile::Status::WriteFailed);
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_EQ(readAll(file), old);
    // Hidden files are listed too, so a half-written temporary file left beside the target would
    // be found whatever its name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plant.vpk")});
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(*station()), model).toStdString(), "");

    // A folder in the way of the file, or a file in the way of its folder.
    ASSERT_TRUE(writeAll(path(QStringLiteral("blocker")), QByteArray("keep")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.vpk")));
    // Neither path can become a file: the first has a regular file where its folder should be, the
    // second is itself a folder. The save must report that and leave both obstacles as they were.
    for (const QString& target : {path(QStringLiteral("blocker/plant.vpk")), path(QStringLiteral("folder.vpk"))}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(ProjectFile::write(target, *station()).status, ProjectFile::Status::WriteFailed);
    }
    EXPECT_EQ(readAll(path(QStringLiteral("blocker"))), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.vpk"))).isDir());
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(*station()), model).toStdString(), "");

    // Once the disk has room again the same save goes through.
    ASSERT_TRUE(ProjectFile::write(file, *station()).ok());
    // The comparison is with the model that includes the program added after the first save, so
    // reading back the old file would not pass.
    CStation reread;
    ASSERT_TRUE(ProjectFile::read(file, reread).ok());
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(reread), model).toStdString(), "");
}
