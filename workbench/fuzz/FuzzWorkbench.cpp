/*
 * Provides two fuzz entry points, one for project files and one for POU exchange files, and the
 * seed inputs for both. Each entry point works on a bench that is built on first use and kept for
 * the life of the process. FuzzProjectFile reads every input into a new station, and its first
 * byte selects how deep in the format the input enters; projectSeeds writes the same first bytes.
 * FuzzPouExchange imports into one lasting fixture project and afterwards removes what the import
 * added, using names and folder bytes recorded when the bench was built.
 */
#include "FuzzWorkbench.h"

#include "CEditorMainWin.h"
#include "FullProject.h"
#include "TreeCommandsFixture.h"
#include "actions/CommandActions.h"
#include "projecttree/CProMgrDockWin.h"

#include "CFCTestSupport.h"
#include "LDTestSupport.h"

#include <FuzzQt.h>

#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>

#include <base/Bytes.h>
#include <base/Crc32.h>
#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ProjectStream.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>
#include <testsupport/PouBytes.h>

#include <QDataStream>
#include <QSet>

#include <cstdlib>
#include <memory>

namespace {

// The position in this table is part of the input format: FuzzProjectFile maps the first byte to
// an index and projectSeeds does the reverse. Reordering it gives stored inputs another meaning.
const quint32 kSectionTags[] = {vp::Section::Head,     vp::Section::Type,        vp::Section::GlobalVars,
                                vp::Section::Pous,     vp::Section::Tree,        vp::Section::Tasks,
                                vp::Section::Libraries, vp::Section::Hardware,   vp::Section::Watch,
                                vp::Section::BreakPoints, vp::Section::TypeVersions};
constexpr int kSectionCount = int(sizeof kSectionTags / sizeof kSectionTags[0]);

// Makes the factory create the real editor classes. IL and ST share CSTPOU; each call returns a
// new object.
void registerRealClasses()
{
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::IL, []() -> CPOU* { return new CSTPOU; });
}

// --- project files ---------------------------------------------------------------------------

struct ProjectBench {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    // Written once from the finished project; headBody and projectSeeds take their data from here.
    QList<vp::StreamSection> sections;  // of the full project
    QTemporaryDir dir;
};

// The pointer is static and never deleted, so the project lives until the process ends. A fixture
// that cannot be built aborts at once, because fuzzing without it would test nothing useful.
ProjectBench& projectBench()
{
    static ProjectBench* b = [] {
        vpfuzz::ensureApplication();
        registerRealClasses();
        cfctest::useQuietOptions();
        auto* made = new ProjectBench;
        made->project = std::make_unique<vp::test::ProjectBuilder>();
        if (!buildFullProject(*made->project).isEmpty())
            std::abort();
        // Bodies for the LD function block and the CFC one.
        auto* motor = qobject_cast<CLDPOU*>(made->project->pouNamed(QStringLiteral("Motor")));
        auto* secret = qobject_cast<CCFCPOU*>(made->project->pouNamed(QStringLiteral("Secret")));
        if (!motor || !secret || !ldtest::buildSyncedBody(motor, {QStringLiteral("Start (Running | /Start) => Running")}))
            std::abort();
        cfctest::buildSample(secret);
        // Written after the LD and CFC bodies are in place, so that the seeds contain them.
        made->sections =
            vp::ProjectStream::write(*made->project->station(), CAppGlobalFunc::GetDocumentInfo(), false);
        return made;
    }();
    return *b;
}

// What the workbench does with a model it opened: the model in use (a dump
// reads every part), saved again, freed.
void exercise(CStation& station, const vp::DocumentInfo& info, bool library)
{
    vp::StationScope scope(&station);
    vp::test::ModelDump::dump(station);
    // The result is dropped; running the encoder over the model is the point.
    vp::ProjectFile::encodeSections(vp::ProjectStream::write(station, info, library));
}

// The body of the valid head section, or an empty array if the project has none.
QByteArray headBody()
{
    for (const vp::StreamSection& s : projectBench().sections)
        if (s.tag == vp::Section::Head)
            return s.body;
    return QByteArray();
}

// --- exchange files ----------------------------------------------------------------------------

struct ExchangeBench {
    std::unique_ptr<tctest::Bench> bench;
    CProjectAction* action = nullptr;
    QSet<QString> pous;     // the fixture's POUs, upper-cased
    QSet<QString> children; // their actions and transitions, upper-cased
    QByteArray folders;     // the fixture's folder tree
};

// Built once like projectBench. The names and folder bytes recorded here are the state
// FuzzPouExchange returns to, so they must be taken after the fixture is complete and before the
// first import.
ExchangeBench& exchangeBench()
{
    static ExchangeBench* b = [] {
        vpfuzz::ensureApplication();
        auto* made = new ExchangeBench;
        made->bench = std::make_unique<tctest::Bench>();
        vpfuzz::installQuietHost();
        registerRealClasses();
        // The import is driven through the window's own action; without it there is nothing to
        // call, so the process aborts.
        made->action = qobject_cast<CProjectAction*>(made->bench->win->GetActionMap().value(30400));
        if (!made->action)
            std::abort();
        if (CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo())
            target->m_maxPOUs = 1000;
        // A constant clock keeps the import's result for an input independent of when it runs.
        vp::frame::setImportClock([] { return 1700000000u; });
        CStation* station = made->bench->b.station();
        for (CPOU* pou : station->POUs().InOrder()) {
            // Stored in upper case because the later comparison does the same, so a difference in
            // case alone does not make a POU count as new.
            made->pous.insert(pou->GetPOUName().toUpper());
            for (CPOU* child : pou->GetChildPOUMap().InOrder())
                made->children.insert(child->GetPOUName().toUpper());
        }
        made->folders = vp::test::streamBytes([station](QDataStream& s) { station->PouFolders().save(s); });
        return made;
    }();
    return *b;
}

} // namespace

// The first byte selects the entry: below 0x40 an encoded section list, 0x40 to 0x7F a whole file,
// from 0x80 one section body. The rest is the data.
int FuzzProjectFile(const uint8_t* data, size_t size)
{
    // Called even for empty input, since it also sets up the application and registers the POU
    // classes needed below.
    ProjectBench& bench = projectBench();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray rest = vpfuzz::bytesOf(data + 1, size - 1);
    // A new station for each input, so no model data carries over to the next one.
    CStation fresh;
    if (mode >= 0x40 && mode < 0x80) {
        // The container: the length and CRC made to fit, so that inflation
        // and the sections behind them are reached.
        QByteArray file = rest;
        // Input shorter than a header cannot be patched and goes to the reader as it is.
        // Otherwise, with 100 bytes behind the header, 100 is written at offset 16 and their CRC
        // at offset 24.
        if (file.size() >= vp::ProjectFile::kHeaderSize) {
            const QByteArray stored = file.mid(vp::ProjectFile::kHeaderSize);
            vp::ByteWriter w(file);
            w.patchU32le(16, quint32(stored.size()));
            w.patchU32le(20, 0);
            w.patchU32le(24, vp::crc32(stored));
            file = w.take();
        }
        const QString path = vpfuzz::inputFile(QStringLiteral("project.vpk"), reinterpret_cast<const uint8_t*>(file.constData()),
                                               size_t(file.size()));
        // In this branch the library flag comes from the application's project type, not from the
        // first byte. Only a file that was read successfully is exercised.
        if (vp::ProjectFile::read(path, fresh).ok())
            exercise(fresh, CAppGlobalFunc::GetDocumentInfo(), CAppGlobalFunc::GetProjectType() != 0);
        return 0;
    }
    QList<vp::StreamSection> sections;
    bool library = false;
    if (mode < 0x40) {
        // Bit 0 chooses the library form: 0x00 reads as a project, 0x01 as a library.
        library = mode & 1;
        if (!vp::ProjectFile::decodeSections(rest, sections))
            return 0;
    } else {
        // 0x83 gives index 3, the POU section; 0x8B gives 11 % 11 = 0 and wraps round to the head.
        const quint32 tag = kSectionTags[(mode - 0x80) % kSectionCount];
        // A valid head goes in front so that reading can get as far as the section under test.
        // When the head itself is under test, the input takes its place.
        if (tag != vp::Section::Head)
            sections.append({vp::Section::Head, headBody()});
        sections.append({tag, rest});
    }
    vp::DocumentInfo info;
    // Sections passed directly have no file header around them, so the version to read them with
    // is set here.
    vp::SerializeVersionScope version(vp::SERILIZEVERSION);
    if (vp::ProjectStream::read(sections, fresh, info, library) == vp::ProjectStream::ReadStatus::Ok)
        exercise(fresh, info, library);
    (void)bench;
    return 0;
}

// The fixture lasts across calls, so everything after the import serves to bring it back for the
// next input.
int FuzzPouExchange(const uint8_t* data, size_t size)
{
    ExchangeBench& b = exchangeBench();
    const QString path = vpfuzz::inputFile(QStringLiteral("pou.xml"), data, size);
    b.action->doImportSamplePro({path});
    // What the import made goes again.
    CStation* station = b.bench->b.station();
    // Names are collected first and deleted in a second loop, so the POU list is not changed while
    // it is being walked.
    QStringList made;
    for (CPOU* pou : station->POUs().InOrder())
        if (!b.pous.contains(pou->GetPOUName().toUpper()))
            made << pou->GetPOUName();
    for (const QString& name : qAsConst(made))
        b.bench->dock->DeletePou(name);
    // Actions an input gave a POU of the fixture go as well.
    for (CPOU* pou : station->POUs().InOrder()) {
        for (CPOU* child : pou->GetChildPOUMap().InOrder()) {
            if (!b.children.contains(child->GetPOUName().toUpper())) {
                // The name is added only so that the list is not empty, which forces the rebuild
                // below.
                made << child->GetPOUName();
                pou->GetChildPOUMap().RemovePOU(child, true);
            }
        }
    }
    const QByteArray folders =
        vp::test::streamBytes([station](QDataStream& s) { station->PouFolders().save(s); });
    // The usual quick way out. The folder bytes are compared as well because an import can leave a
    // new folder behind with no new POU.
    if (made.isEmpty() && folders == b.folders)
        return 0;
    QDataStream s(b.folders);
    vp::prepareStream(s);
    station->PouFolders().load(s);
    b.bench->rebuild();
    return 0;
}

namespace wbfuzz {

// Gives one valid input for each way into FuzzProjectFile: the section list, two whole files that
// differ in buildFile's last argument, and each section alone.
QList<QByteArray> projectSeeds()
{
    const QList<vp::StreamSection>& sections = projectBench().sections;
    QList<QByteArray> seeds;
    const QByteArray payload = vp::ProjectFile::encodeSections(sections);
    // Built with a count, because a zero byte written as a string literal would end the string and
    // add nothing.
    seeds << QByteArray(1, '\0') + payload;
    seeds << QByteArray(1, '\x40') +
                 vp::ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION, payload, true);
    seeds << QByteArray(1, '\x41') +
                 vp::ProjectFile::buildFile("VPKF", vp::SERILIZEVERSION, payload, false);
    // The section at index 3 gets the first byte 0x83, which FuzzProjectFile maps back to the same
    // tag.
    for (int i = 0; i < kSectionCount; ++i)
        for (const vp::StreamSection& s : sections)
            if (s.tag == kSectionTags[i])
                seeds << QByteArray(1, char(0x80 + i)) + s.body;
    return seeds;
}

QList<QByteArray> exchangeSeeds()
{
    QList<QByteArray> seeds;
    // The four texts go into one arg call, which replaces all places in a single pass, so a
    // percent sign in a body is not taken for a placeholder. The fixed Chinese texts put non-ASCII
    // characters into each seed.
    auto file = [](const QString& name, const QString& iface, const QString& body, const QString& extra = QString()) {
        return vp::local8::encode(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<pou>\r\n\t<name>%1</name>\r\n"
                           "\t<secondName>别名</secondName>\r\n\t<description>说明</description>\r\n"
                           "\t<path>\\/程序块\\/Lines\\/Line2</path>\r\n%4"
                           "\t<interface>\r\n<![CDATA[%2]]>\r\n\t</interface>\r\n%3\r\n</pou>\r\n")
                .arg(name, iface, body, extra));
    };
    seeds << file(QStringLiteral("FZST"), QStringLiteral("PROGRAM FZST\nVAR n : INT; END_VAR"),
                  QStringLiteral("\t<st><![CDATA[n := n + 1;]]></st>"));
    // Also carries optional elements through the extra text, which lands between path and
    // interface.
    seeds << file(QStringLiteral("FZFB"),
                  QStringLiteral("FUNCTION_BLOCK FZFB\nVAR_INPUT i : BOOL; END_VAR\nVAR_OUTPUT q : BOOL; END_VAR"),
                  QStringLiteral("\t<st><![CDATA[q := NOT i;]]></st>"),
                  QStringLiteral("\t<POUCycle>10</POUCycle>\r\n\t<auto-sort>0</auto-sort>\r\n"
                                 "\t<exporttime>2024-01-01</exporttime>\r\n"));
    // A network with nesting: a negated contact a, then an ldor of contacts y and a, with y as
    // output.
    seeds << file(QStringLiteral("FZLD"), QStringLiteral("PROGRAM FZLD\nVAR a : BOOL; y : BOOL; END_VAR"),
                  QStringLiteral("\t<ld><comment>灯控制</comment><network><label>L1</label>"
                                 "<element type=\"ldassign\"><element type=\"contact\"><negate>true</negate>"
                                 "<name>a</name></element><element type=\"ldor\"><element type=\"contact\">"
                                 "<name>y</name></element><element type=\"contact\"><name>a</name></element>"
                                 "</element><output><flags>2</flags><name>y</name></output></element></network>"
                                 "</ld>"),
                  QStringLiteral("\t<PouPaperSize>A4</PouPaperSize>\r\n"));
    seeds << file(QStringLiteral("FZFN"), QStringLiteral("FUNCTION FZFN : INT\nVAR_INPUT v : INT; END_VAR"),
                  QStringLiteral("\t<st><![CDATA[FZFN := v * 2;]]></st>"));
    // Has an action in place of a body, which leads to the code for child POUs.
    seeds << file(QStringLiteral("SEQ"), QStringLiteral("PROGRAM SEQ"),
                  QStringLiteral("\t<action><name>Fz</name><st><![CDATA[x := 1;]]></st></action>"));
    return seeds;
}

} // namespace wbfuzz
