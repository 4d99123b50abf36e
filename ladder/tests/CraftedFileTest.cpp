// Project files whose LD body is crafted: nested deeper than the readers
// follow, closed into a cycle or counted beyond the stream. Each is refused
// with the corrupted-file message and the open project stays as it was.

#include "LDTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <serialize/CVPSerialize.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using vp::ProjectFile;
using vp::test::ModelDump;

namespace {

// An LD program whose record carries the body its writer gives.
struct CraftedPou : CLDPOU {
    std::function<void(QDataStream&)> body;
    CraftedPou()
    {
        SetPOUName(QStringLiteral("Crafted"));
        SetPOUType(vp::PouType::Program);
        SetPOULanguage(vp::PouLang::LD);
    }
    void save(QDataStream& s) const override
    {
        CIECPOU::save(s);
        body(s);
    }
};

// One element record as the element classes write it.
void record(QDataStream& s, int kind, int id, const QVector<int>& children)
{
    s << qint32(kind) << qint32(id) << QString() << QString() << QString() << qint32(children.size());
    for (int child : children)
        s << qint32(child);
    if (kind == LDNetwork)
        s << QString() << QString();
}

// Root 1, network 2 and below it a chain of series and parallel nodes 3, 4,
// ..., each the only child of the one before: the chain's last node lies at
// level 2 + chain (the root is level 1).
std::function<void(QDataStream&)> chainBody(int chain)
{
    return [chain](QDataStream& s) {
        s << qint32(2 + chain);
        record(s, LDRoot, 1, {2});
        record(s, LDNetwork, 2, chain > 0 ? QVector<int>{3} : QVector<int>{});
        for (int i = 0; i < chain; ++i) {
            const int id = 3 + i;
            record(s, i % 2 ? LDOr : LDAnd, id, i + 1 < chain ? QVector<int>{id + 1} : QVector<int>{});
        }
        s << QString() << QStringLiteral("A0");
    };
}

class CraftedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_project->ok()) << m_project->errors().join('\n').toStdString();
        CAppGlobalFunc::SetProjectFilePath(m_dir.filePath(QStringLiteral("open/Demo.vpk")));
    }
    void TearDown() override { CAppGlobalFunc::SetProjectFilePath(QString()); }

    // The open project's file with one more POU whose body is written by body.
    QString fileWith(const std::function<void(QDataStream&)>& body)
    {
        CraftedPou crafted;
        crafted.body = body;
        QList<vp::StreamSection> sections =
            vp::ProjectStream::write(*m_project->station(), CAppGlobalFunc::GetDocumentInfo(), false);
        for (vp::StreamSection& section : sections) {
            if (section.tag != vp::Section::Pous)
                continue;
            QDataStream in(section.body);
            vp::prepareStream(in);
            qint32 n = 0;
            in >> n;
            QByteArray pous;
            QDataStream out(&pous, QIODevice::WriteOnly);
            vp::prepareStream(out);
            out << qint32(n + 1);
            out.writeRawData(section.body.constData() + 4, section.body.size() - 4);
            out << qint8(vp::PouLang::LD) << qint8(vp::PouType::Program);
            crafted.save(out);
            section.body = pous;
        }
        const QString path = m_dir.filePath(QStringLiteral("crafted.vpk"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION, ProjectFile::encodeSections(sections), true));
        return path;
    }

    std::unique_ptr<vp::test::ProjectBuilder> m_project = ldtest::buildProject();
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(CraftedFile, DeepCyclicAndHugeBodiesAreRefusedAndNothingChanges)
{
    const struct {
        const char* what;
        std::function<void(QDataStream&)> body;
        const char* why;  // what the POU's load says
    } rows[] = {
        {"one level deeper than the clipboard follows", chainBody(CLDPOU::kMaxClipboardDepth - 1),
         "element 257 lies deeper than 256 levels"},
        {"a hundred thousand levels", chainBody(100000), "element 257 lies deeper than 256 levels"},
        {"a cycle beside the tree",
         [](QDataStream& s) {
             s << qint32(4);
             record(s, LDRoot, 1, {2});
             record(s, LDNetwork, 2, {});
             record(s, LDAnd, 5, {6});
             record(s, LDOr, 6, {5});
             s << QString() << QString();
         },
         "lies in a cycle"},
        {"a long cycle beside a deep tree",
         [](QDataStream& s) {
             const int ring = 50000;
             s << qint32(2 + ring);
             record(s, LDRoot, 1, {2});
             record(s, LDNetwork, 2, {});
             for (int i = 0; i < ring; ++i)
                 record(s, i % 2 ? LDOr : LDAnd, 10 + i, {10 + (i + 1) % ring});
             s << QString() << QString();
         },
         "lies in a cycle"},
        {"an element count beyond the stream", [](QDataStream& s) { s << qint32(0x7FFFFFF0); }, "bad element count"},
        {"an assignment element of mode 0 (neither its own input nor a box)",
         [](QDataStream& s) {
             s << qint32(4);
             record(s, LDRoot, 1, {2});
             record(s, LDNetwork, 2, {3});
             record(s, LDAssign, 3, {4});
             record(s, LDBracket, 4, {});
             // Mode, linked ID, the junction pin, no output pins.
             s << qint8(0) << qint32(-1) << true << false << QString() << QString() << qint32(0);
             s << QString() << QString();
         },
         "record 3 (kind 4) is cut short or damaged"},
    };
    const QString before = ModelDump::dump(*m_project->station());
    const vp::DocumentInfo info = CAppGlobalFunc::GetDocumentInfo();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The POU's own record is refused for the reason the row is about.
        CraftedPou crafted;
        crafted.body = row.body;
        CLDPOU probe;
        EXPECT_FALSE(vp::test::loadBytes(&probe, vp::test::saveBytes(&crafted)));
        EXPECT_TRUE(probe.LastLoadError().contains(QLatin1String(row.why))) << probe.LastLoadError().toStdString();
        const QString path = fileWith(row.body);
        vp::test::ScriptedUiHost ui;
        ui.expectMessage(QStringLiteral("文件已损坏，无法打开！"), vp::ui::Ok);
        QElapsedTimer clock;
        clock.start();
        CVPSerialize serializer;
        EXPECT_EQ(serializer.OpenProject(path), 0);
        EXPECT_LT(clock.elapsed(), 30000) << "the checks are linear";
        EXPECT_EQ(serializer.LastMessage(), QStringLiteral("文件已损坏，无法打开！"));
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(CAppGlobalFunc::GetStation(), m_project->station());
        EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(*m_project->station()), before).toStdString(), "");
        EXPECT_TRUE(CAppGlobalFunc::GetDocumentInfo() == info);
    }
}

// The deepest body the clipboard reader takes is a body the file takes too.
TEST_F(CraftedFile, TheDeepestBodyTheClipboardTakesReads)
{
    CraftedPou deepest;
    deepest.body = chainBody(CLDPOU::kMaxClipboardDepth - 2);
    CLDPOU probe;
    ASSERT_TRUE(vp::test::loadBytes(&probe, vp::test::saveBytes(&deepest))) << probe.LastLoadError().toStdString();
    CStation fresh;
    const ProjectFile::Result read = ProjectFile::read(fileWith(chainBody(CLDPOU::kMaxClipboardDepth - 2)), fresh);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    auto* pou = qobject_cast<CLDPOU*>(fresh.POUs().Lookup(QStringLiteral("CRAFTED")));
    ASSERT_NE(pou, nullptr);
    const CLDElement* last = pou->GetElement(2 + CLDPOU::kMaxClipboardDepth - 2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetDepth(), CLDPOU::kMaxClipboardDepth);
    EXPECT_FALSE(last->IsDetached());
}
