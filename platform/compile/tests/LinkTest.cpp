// The project link and its outputs: POUs compiled from hand-built code
// trees, linked by the compile container into the files next to the
// project, read back by the image readers and run on the virtual machine;
// the output queries, save-as, a failed write, stable places and slots, the
// link errors, and the readers of the link map and the memory image.

// The virtual machine's headers come before any QObject header: their
// function code has members named like Qt's keywords.
#include "LinkRunner.h"

#include <plcvm/isa/BootFile.h>
#include <plcvm/isa/Image.h>
#include <plcvm/isa/Natives.h>
#include <plcvm/isa/SymbolFile.h>
#include <plcvm/vm/Vm.h>

#include "../src/ProjectLink.h"
#include "TreeBuilder.h"

#include <compile/CCplContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

using namespace xcgtest;
using linktest::Runner;
using linktest::bytesOf;

namespace {

// Builds the code tree of a POU from the symbols the model hands out.
using BodyFn = std::function<std::vector<tagXcgTreeNode*>(CPOU&)>;

std::map<QString, BodyFn>& bodies()
{
    static std::map<QString, BodyFn> all;
    return all;
}

// Temporaries a POU's check makes, by upper-cased POU name: the check
// throws the previous ones away and makes them anew, as a graphical POU's
// check does for its boxes.
std::map<QString, QStringList>& checkTemporaries()
{
    static std::map<QString, QStringList> all;
    return all;
}

// How often each POU (upper-cased name) was compiled.
std::map<QString, int>& compileCalls()
{
    static std::map<QString, int> all;
    return all;
}

// A POU whose compile runs the code generator over the tree its body
// function builds and writes the object into all three object files (the
// link reads the one of its target).
class TreePou : public vp::test::CStubPOU {
    Q_OBJECT
public:
    bool CheckPOUErrors() override
    {
        ClearAllError();
        const auto temps = checkTemporaries().find(GetPOUName().toUpper());
        if (temps != checkTemporaries().end()) {
            ClearTempVars();
            GetTempVarOrderString().clear();
            for (const QString& name : temps->second) {
                GetPOUTempVarMap().insert(name.toUpper(), new CBaseDB(name, QStringLiteral("DINT"), vp::TypeId::DInt));
                GetTempVarOrderString().append(name.toUpper());
            }
        }
        return true;
    }
    bool CompilePOU() override
    {
        ++compileCalls()[GetPOUName().toUpper()];
        ReleaseX86ObjMemFile();
        ReleasePPCObjMemFile();
        ReleaseMIPSLObjMemFile();
        const auto it = bodies().find(GetPOUName().toUpper());
        if (it == bodies().end())
            return true;  // declarations only
        const tagXcgSymbol* self = LookupXcgSymbol(GetPOUName());
        if (!self)
            return false;
        const int result = XcgEntrance(nullptr, pou(self, it->second(*this)), GetX86ObjMemFile(), 0);
        if (result != 0) {
            ADD_FAILURE() << GetPOUName().toStdString() << ": " << result << " " << XcgLastError().toStdString();
            return false;
        }
        GetPPCObjMemFile()->append(GetX86ObjMemFile()->bytes());
        GetMIPSLObjMemFile()->append(GetX86ObjMemFile()->bytes());
        SetPOUCompiled(true);
        return true;
    }
};

tagXcgTreeNode* c32(qint32 v)
{
    return constant(v::Int32, quint32(v));
}

// name := name + step, on a variable the POU sees.
tagXcgTreeNode* increment(CPOU& pou, const QString& name, qint32 step)
{
    tagXcgSymbol* s = pou.LookupXcgSymbol(name);
    EXPECT_NE(s, nullptr) << name.toStdString();
    return assign(v::Int32, gaddr(s), node(k::Add, v::Int32, value(s, v::Int32), c32(step)));
}

// Every error text routed to the syntax-check window while alive.
struct ErrorLog {
    QStringList errors;
    QMetaObject::Connection connection;
    ErrorLog()
    {
        connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                      [this](CDisplayInfo& info) {
                                          const CError* e = info.getCError();
                                          if (e && !e->IsWarning())
                                              errors << e->GetErrorContent();
                                      });
    }
    ~ErrorLog() { QObject::disconnect(connection); }
    bool mentions(const QString& text) const
    {
        for (const QString& e : errors)
            if (e.contains(text))
                return true;
        return false;
    }
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program's variables live in the program's own group.
CBaseDB* programVariable(CStation* station, const QString& pou, const QString& name)
{
    for (CGlobalVarContainer* group : station->GroupList())
        if (group->GetGroupName().compare(pou, Qt::CaseInsensitive) == 0)
            for (CBaseDB* v : group->GetVarList())
                if (v->GetName().compare(name, Qt::CaseInsensitive) == 0)
                    return v;
    return nullptr;
}

class ProjectLink : public testing::Test {
public:
    void SetUp() override
    {
        for (quint8 language = 0; language < vp::PouLang::Count; ++language)
            CPOUFactory::Register(language, []() -> CPOU* { return new TreePou; });
        bodies().clear();
        ASSERT_TRUE(dir.isValid());
        builder = std::make_unique<vp::test::ProjectBuilder>();
        builder->project(QStringLiteral("Demo"));
        cpl = std::make_unique<CCplContainer>(builder->station());
        builder->station()->SetBaseCplContainer(cpl.get());
        setProjectFile(dir.path());

        builder->group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL C : DINT; B0 : BIT; B1 : BIT := TRUE; END_VAR "
                                                            "VAR_GLOBAL CONSTANT K : INT := 3; END_VAR "
                                                            "VAR_GLOBAL PERSISTENT KEEP : DINT; END_VAR"))
            .pou(QStringLiteral("FUNCTION_BLOCK FBX VAR_INPUT IN : DINT; END_VAR VAR_OUTPUT Q : BOOL; END_VAR"),
                 QString())
            .pou(QStringLiteral("PROGRAM MAIN VAR N : DINT := 5; FB1 : FBX; END_VAR"), QString())
            .task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
        ASSERT_TRUE(builder->ok()) << builder->errors().join('\n').toStdString();
        bodies()[QStringLiteral("MAIN")] = [](CPOU& p) {
            return std::vector<tagXcgTreeNode*>{increment(p, QStringLiteral("C"), 1),
                                                increment(p, QStringLiteral("N"), 2)};
        };
    }
    void TearDown() override
    {
        checkTemporaries().clear();
        compileCalls().clear();
        builder->station()->SetBaseCplContainer(nullptr);
        cpl.reset();
        builder.reset();
        CAppGlobalFunc::SetProjectFilePath(QString());
        vp::test::registerStubPouClasses(true);
        vp::xcg::Arena::reset();
    }

    void setProjectFile(const QString& folder) { CAppGlobalFunc::SetProjectFilePath(folder + "/Demo.vpk"); }
    QString output(const char* ext) const { return dir.path() + "/Demo" + ext; }
    bool compile(int cpu = 0, bool all = true) { return cpl->CPLProjectCompile(builder->station(), cpu, all); }
    CStation* station() const { return builder->station(); }

    QTemporaryDir dir;
    std::unique_ptr<vp::test::ProjectBuilder> builder;
    std::unique_ptr<CCplContainer> cpl;
};

// The station's hardware as the compile meets it: it records the steps it
// is asked for, reports the errors and warnings it is told to and hands its
// download data out in a buffer the caller owns (ASan's leak check sees a
// buffer nobody frees).
class Hardware : public vp::test::FakeDpContainer {
public:
    QByteArray download;
    uint errors = 0;
    uint warnings = 0;
    int result = 0;  // answered when no error is counted
    QStringList steps;

    int HWInitializeMemoryList() override
    {
        steps << QStringLiteral("memory");
        return 0;
    }
    int HWCompile(char type, uint& e, uint& w) override
    {
        steps << QStringLiteral("compile %1").arg(int(type));
        e = errors;
        w = warnings;
        return errors ? 1 : result;
    }
    char* HWGetDownloadData(uint& length) override
    {
        steps << QStringLiteral("download");
        length = uint(download.size());
        if (download.isEmpty())
            return nullptr;
        char* buffer = new char[size_t(download.size())];
        std::copy(download.constBegin(), download.constEnd(), buffer);
        return buffer;
    }
};

const plc::isa::SdbVariable* entry(const plc::isa::SymbolFile& f, const std::string& name)
{
    for (const plc::isa::SdbVariable& v : f.variables)
        if (v.name == name)
            return &v;
    return nullptr;
}

}  // namespace

// The boot file reads back whole (header, CRC, image checksum) and its image
// counts on the virtual machine: ten cycles of C := C + 1 give 10, the
// declared N := 5 is there before the first cycle.
TEST_F(ProjectLink, CompiledBootFileRunsTheTasks)
{
    ASSERT_TRUE(compile());
    const QByteArray boot = readFile(output(".vp"));
    ASSERT_FALSE(boot.isEmpty());
    EXPECT_EQ(boot, cpl->LastBootFile());
    plc::isa::BootFile read;
    std::string why;
    ASSERT_TRUE(plc::isa::readBootFile(bytesOf(boot), read, &why)) << why;
    EXPECT_EQ(plc::isa::writeBootFile(read), bytesOf(boot));  // the CRC is the one the writer computes
    plc::isa::ImageHeader header;
    ASSERT_TRUE(plc::isa::readImageHeader(read.image.data(), read.image.size(), header));
    EXPECT_EQ(header.checksum, plc::isa::imageChecksum(read.image.data(), read.image.size()));
    ASSERT_GT(read.taskConfig.size(), 1u);
    // The persistent variable is listed for the runtime, under its place.
    EXPECT_EQ(header.hasPersistent, 1u);
    ASSERT_NE(header.persistentOffset, 0u);
    const vp::Layout::Placement* keep = station()->DataLayout().placement(QStringLiteral("KEEP"));
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->retain);
    const std::string listed(reinterpret_cast<const char*>(read.image.data() + header.persistentOffset + 8));
    EXPECT_EQ(listed, "KEEP");

    Runner run;
    ASSERT_TRUE(run.load(boot, cpl->LastLinkMap())) << run.error;
    const vp::Layout& layout = station()->DataLayout();
    const quint32 c = layout.placement(QStringLiteral("C"))->dataOffset;
    const quint32 n = layout.placement(QStringLiteral("MAIN.N"))->dataOffset;
    EXPECT_EQ(run.at<qint32>(n), 5);
    for (int cycle = 0; cycle < 10; ++cycle)
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
    EXPECT_EQ(run.at<qint32>(c), 10);
    EXPECT_EQ(run.at<qint32>(n), 25);
    // The BIT declared TRUE is set, its neighbour is not.
    const vp::Layout::Placement* b1 = layout.placement(QStringLiteral("B1"));
    const vp::Layout::Placement* b0 = layout.placement(QStringLiteral("B0"));
    ASSERT_TRUE(b0 && b1);
    EXPECT_EQ((run.at<quint8>(b1->dataOffset) >> std::max(b1->bit, 0)) & 1, 1);
    EXPECT_EQ((run.at<quint8>(b0->dataOffset) >> std::max(b0->bit, 0)) & 1, 0);
}

// The symbol file lists globals, program variables and FB members with
// their areas, bits for BIT places, and the program identity.
TEST_F(ProjectLink, SymbolFileListsTheVariables)
{
    ASSERT_TRUE(compile());
    plc::isa::SymbolFile sdb;
    std::string why;
    ASSERT_TRUE(plc::isa::readSymbolFile(bytesOf(readFile(output(".iec"))), sdb, &why)) << why;
    const vp::Layout& layout = station()->DataLayout();
    vp::compile::MemoryImage memory;
    ASSERT_TRUE(vp::compile::readMemoryImage(readFile(output(".tmp")), memory));
    EXPECT_EQ(sdb.identity, vp::Layout::programIdentity(memory.compileStamp));

    struct Case {
        const char* name;
        quint32 typeClass;
        quint32 valueSize;
    };
    const Case cases[] = {{"C", vp::TypeId::DInt, 4},        {"MAIN.N", vp::TypeId::DInt, 4},
                          {"B0", vp::TypeId::Bit, 0},        {"MAIN.FB1", plc::isa::SdbStruct, 8},
                          {"MAIN.FB1.Q", vp::TypeId::Bool, 1}, {"MAIN.FB1.IN", vp::TypeId::DInt, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plc::isa::SdbVariable* v = entry(sdb, c.name);
        ASSERT_NE(v, nullptr);
        ASSERT_LT(v->type, sdb.types.size());
        EXPECT_EQ(sdb.types[v->type].typeClass, c.typeClass);
        if (c.typeClass != plc::isa::SdbStruct)
            EXPECT_EQ(sdb.types[v->type].valueSize, c.valueSize);
        EXPECT_EQ(v->area, vp::Area::Memory);
        EXPECT_EQ(v->access, "rw");
    }
    EXPECT_EQ(sdb.types[entry(sdb, "MAIN.FB1")->type].extra, 1u);  // an FB instance
    ASSERT_NE(entry(sdb, "K"), nullptr);
    EXPECT_EQ(entry(sdb, "K")->access, "r");  // a constant
    const vp::Layout::Placement* b0 = layout.placement(QStringLiteral("B0"));
    EXPECT_EQ(entry(sdb, "B0")->offset, quint32(b0->offset) * 8 + quint32(std::max(b0->bit, 0)));
    const vp::Layout::Placement* fb = layout.placement(QStringLiteral("MAIN.FB1"));
    EXPECT_EQ(entry(sdb, "MAIN.FB1.IN")->offset,
              quint32(fb->offset + vp::Layout::dirMemberOffset(QStringLiteral("FBX"), QStringLiteral("IN"))));
}

// Temporaries a program's check makes are placed and listed with access
// "n" already by the first compile of a freshly opened project, and the
// code that uses one runs. Only the compile that meets new temporaries
// compiles twice.
TEST_F(ProjectLink, TemporariesOfTheFirstCompileAreListed)
{
    checkTemporaries()[QStringLiteral("MAIN")] = QStringList{QStringLiteral("_TMP1")};
    bodies()[QStringLiteral("MAIN")] = [](CPOU& p) {
        return std::vector<tagXcgTreeNode*>{increment(p, QStringLiteral("_TMP1"), 3),
                                            increment(p, QStringLiteral("C"), 1)};
    };
    for (int compileRun = 0; compileRun < 2; ++compileRun) {
        SCOPED_TRACE(compileRun == 0 ? "first compile" : "second compile");
        ErrorLog log;
        compileCalls().clear();
        ASSERT_TRUE(compile()) << log.errors.join('\n').toStdString();
        EXPECT_EQ(compileCalls()[QStringLiteral("MAIN")], compileRun == 0 ? 2 : 1);
        plc::isa::SymbolFile sdb;
        std::string why;
        ASSERT_TRUE(plc::isa::readSymbolFile(bytesOf(readFile(output(".iec"))), sdb, &why)) << why;
        const plc::isa::SdbVariable* temp = entry(sdb, "MAIN._TMP1");
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(temp->access, "n");
        EXPECT_EQ(temp->area, vp::Area::Temp);
        ASSERT_NE(entry(sdb, "MAIN.N"), nullptr);
        EXPECT_EQ(entry(sdb, "MAIN.N")->access, "rw");

        Runner run;
        ASSERT_TRUE(run.load(cpl->LastBootFile(), cpl->LastLinkMap())) << run.error;
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
        const vp::Layout& layout = station()->DataLayout();
        ASSERT_NE(layout.placement(QStringLiteral("MAIN._TMP1")), nullptr);
        EXPECT_EQ(run.at<qint32>(layout.placement(QStringLiteral("MAIN._TMP1"))->dataOffset), 3);
        EXPECT_EQ(run.at<qint32>(layout.placement(QStringLiteral("C"))->dataOffset), 1);
    }
}

// The output queries follow the model and the target: right after a
// compile they hold, after an edit they do not, and a compile for one
// target answers for that target and for "either".
TEST_F(ProjectLink, DiskFilesFollowTheModelAndTarget)
{
    struct Case {
        int cpu;
        bool simulator, controller;
    };
    for (const Case& c : {Case{0, true, false}, Case{0x0301, false, true}}) {
        SCOPED_TRACE(c.cpu);
        ASSERT_TRUE(compile(c.cpu));
        EXPECT_EQ(cpl->CPLGetDiskFile(station(), vp::CplTarget::Simulator), c.simulator);
        EXPECT_EQ(cpl->CPLGetDiskFile(station(), vp::CplTarget::Controller), c.controller);
        EXPECT_TRUE(cpl->CPLGetDiskFile(station(), vp::CplTarget::Either));
        QByteArray memory;
        EXPECT_EQ(cpl->CPLGetTmpMemFile(&memory), readFile(output(".tmp")).size());
        EXPECT_EQ(memory, readFile(output(".tmp")));
        EXPECT_NE(CCplContainer::OutputIdentity(), 0u);
        EXPECT_EQ(CCplContainer::OutputIdentity(), cpl->LastImageIdentity());
    }
    // An edit of the model makes the outputs stale.
    CBaseDB* n = programVariable(station(), QStringLiteral("MAIN"), QStringLiteral("N"));
    ASSERT_NE(n, nullptr);
    n->SetInitValue(QStringLiteral("7"));
    for (int target : {0, 1, 5})
        EXPECT_FALSE(cpl->CPLGetDiskFile(station(), target)) << target;
    // A damaged memory image is no valid output either.
    ASSERT_TRUE(compile());
    QFile tmp(output(".tmp"));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tmp.write("VPMI");
    tmp.close();
    EXPECT_FALSE(cpl->CPLGetDiskFile(station(), vp::CplTarget::Either));
    // Without a readable link map the outputs have no identity.
    QFile map(output(".map"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
    map.write("VPMAP 9\n");
    map.close();
    EXPECT_EQ(CCplContainer::OutputIdentity(), 0u);
    ASSERT_TRUE(QFile::remove(output(".map")));
    EXPECT_EQ(CCplContainer::OutputIdentity(), 0u);
}

// Save-as writes the outputs of the last compile into the new folder, and
// they belong to the model there too.
TEST_F(ProjectLink, SaveAsWritesTheOutputsAgain)
{
    EXPECT_FALSE(cpl->CPLSaveCreateDiskFile(station(), 0));  // nothing linked yet
    ASSERT_TRUE(compile());
    QTemporaryDir other;
    setProjectFile(other.path());
    EXPECT_FALSE(cpl->CPLGetDiskFile(station(), vp::CplTarget::Either));
    ASSERT_TRUE(cpl->CPLSaveCreateDiskFile(station(), 0));
    for (const char* ext : {".vp", ".iec", ".tmp", ".map"})
        EXPECT_EQ(readFile(other.path() + "/Demo" + ext), readFile(output(ext))) << ext;
    EXPECT_TRUE(cpl->CPLGetDiskFile(station(), vp::CplTarget::Simulator));
}

// A write that fails is a compile error and keeps the previous outputs on
// disk and in the container; no partial file stays behind.
TEST_F(ProjectLink, FailedWriteKeepsThePreviousOutputs)
{
    ASSERT_TRUE(compile());
    const QByteArray oldBoot = readFile(output(".vp"));
    const QByteArray oldMemory = readFile(output(".tmp"));
    CBaseDB* n = programVariable(station(), QStringLiteral("MAIN"), QStringLiteral("N"));
    ASSERT_NE(n, nullptr);
    n->SetInitValue(QStringLiteral("9"));
    // A folder where the symbol file's partial copy would go.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Demo.iec.part")));
    ErrorLog log;
    EXPECT_FALSE(compile());
    EXPECT_TRUE(log.mentions(QStringLiteral("编译结果无法写入"))) << log.errors.join('\n').toStdString();
    EXPECT_EQ(readFile(output(".vp")), oldBoot);
    EXPECT_EQ(readFile(output(".tmp")), oldMemory);
    EXPECT_EQ(cpl->LastBootFile(), oldBoot);
    EXPECT_FALSE(QFile::exists(output(".vp.part")));
    EXPECT_FALSE(CAppGlobalFunc::GetCompileProjectFlag());

    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Demo.iec.part")));
    ASSERT_TRUE(compile());
    EXPECT_NE(readFile(output(".vp")), oldBoot);
    EXPECT_TRUE(cpl->CPLGetDiskFile(station(), vp::CplTarget::Simulator));
}

// The rename phase is all or none: whichever rename fails (a previous
// output stepping aside, or a new one taking its name), the four previous
// outputs stay byte for byte, and nothing of the attempt stays behind. With
// no previous outputs a failure leaves none.
TEST_F(ProjectLink, FailedRenameRollsBackToThePreviousOutputs)
{
    const char* const extensions[] = {".vp", ".iec", ".tmp", ".map"};
    auto outputs = [&] {
        QList<QByteArray> files;
        for (const char* ext : extensions)
            files << (QFile::exists(output(ext)) ? readFile(output(ext)) : QByteArray("<none>"));
        return files;
    };
    auto leftovers = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("*.part"), QStringLiteral("*.prev")}, QDir::Files);
    };
    struct Row {
        const char* what;
        const char* failingTo;  // the rename whose target ends so fails
        bool previous;          // outputs of an earlier compile on disk
    };
    const Row rows[] = {
        {"the second new file", "Demo.iec", true},
        {"the last new file", "Demo.map", true},
        {"the first new file", "Demo.vp", true},
        {"a previous file stepping aside", "Demo.tmp.prev", true},
        {"the second file of a first compile", "Demo.iec", false},
    };
    int value = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const char* ext : extensions)
            QFile::remove(output(ext));
        CCplContainer::SetRenameFunction({});
        if (row.previous)
            ASSERT_TRUE(compile());
        const QList<QByteArray> before = outputs();
        CBaseDB* n = programVariable(station(), QStringLiteral("MAIN"), QStringLiteral("N"));
        ASSERT_NE(n, nullptr);
        n->SetInitValue(QString::number(++value));
        QStringList renames;
        CCplContainer::SetRenameFunction([&](const QString& from, const QString& to) {
            renames << QFileInfo(to).fileName();
            if (QFileInfo(to).fileName() == QLatin1String(row.failingTo) && renames.count(renames.last()) == 1)
                return -1;
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
        });
        ErrorLog log;
        EXPECT_FALSE(compile());
        CCplContainer::SetRenameFunction({});
        EXPECT_TRUE(renames.contains(QLatin1String(row.failingTo))) << renames.join(' ').toStdString();
        EXPECT_TRUE(log.mentions(QStringLiteral("编译结果无法写入"))) << log.errors.join('\n').toStdString();
        EXPECT_EQ(outputs(), before);
        EXPECT_EQ(leftovers(), QStringList());
        if (row.previous)
            EXPECT_EQ(cpl->LastBootFile(), before.first()) << "the container hands out what is on disk";
    }
    // Without the injected failure the next compile replaces all four.
    ASSERT_TRUE(compile());
    EXPECT_EQ(readFile(output(".vp")), cpl->LastBootFile());
    EXPECT_EQ(leftovers(), QStringList());
}

// A new variable moves no other variable and no slot, and the new image may
// replace the old one online with every task kept; another task set needs
// a download.
TEST_F(ProjectLink, NewVariableMovesNoPlaceOrSlot)
{
    ASSERT_TRUE(compile());
    vp::compile::LinkMap before;
    ASSERT_TRUE(vp::compile::readLinkMap(readFile(output(".map")), before));
    EXPECT_FALSE(before.onlineChange);  // the first link has nothing to replace
    EXPECT_EQ(before.taskUpdates, std::vector<quint32>{1});
    EXPECT_FALSE(cpl->LastOnlineChangeRefusal().isEmpty());
    EXPECT_EQ(cpl->LastBaseIdentity(), 0u);
    const quint32 firstIdentity = cpl->LastImageIdentity();
    EXPECT_EQ(firstIdentity, before.identity);

    builder->group(QStringLiteral("GV2"), QStringLiteral("VAR_GLOBAL D : DINT := 3; END_VAR"))
        .pou(QStringLiteral("PROGRAM AUX VAR K : INT; END_VAR"), QString());
    bodies()[QStringLiteral("AUX")] = [](CPOU& p) {
        return std::vector<tagXcgTreeNode*>{increment(p, QStringLiteral("D"), 1)};
    };
    station()->Tasks().GetCurrentTask(QStringLiteral("T1"))->addPou(QStringLiteral("AUX"), 0);
    ASSERT_TRUE(compile());
    vp::compile::LinkMap after;
    ASSERT_TRUE(vp::compile::readLinkMap(readFile(output(".map")), after));
    for (const auto& [name, d] : before.data) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(after.data.count(name));
        EXPECT_EQ(after.data[name].offset, d.offset);
        EXPECT_EQ(after.data[name].area, d.area);
    }
    for (const auto& [name, slot] : before.slotOf)
        EXPECT_EQ(after.slotOf[name], slot) << name.toStdString();
    EXPECT_TRUE(after.data.count(QStringLiteral("D")));
    EXPECT_TRUE(after.slotOf.count(QStringLiteral("AUX")));
    EXPECT_TRUE(after.onlineChange);
    EXPECT_TRUE(cpl->LastLinkAllowsOnlineChange());
    EXPECT_EQ(cpl->LastTaskUpdateCodes(), QList<quint32>{2});
    EXPECT_TRUE(cpl->LastOnlineChangeRefusal().isEmpty()) << cpl->LastOnlineChangeRefusal().toStdString();
    EXPECT_EQ(cpl->LastBaseIdentity(), firstIdentity);
    EXPECT_NE(cpl->LastImageIdentity(), firstIdentity);
    QByteArray image, taskList, ioDescription, programInfo, ioConfig;
    ASSERT_TRUE(cpl->LastMemorySections(image, taskList, ioDescription, programInfo, ioConfig));
    plc::isa::BootFile boot;
    ASSERT_TRUE(plc::isa::readBootFile(bytesOf(cpl->LastBootFile()), boot));
    EXPECT_EQ(bytesOf(image), boot.image);

    // The new image runs both programs, AUX first, with D's declared value.
    Runner run;
    ASSERT_TRUE(run.load(cpl->LastBootFile(), cpl->LastLinkMap())) << run.error;
    ASSERT_TRUE(run.call(QStringLiteral("__task_T1"))) << run.error;
    EXPECT_EQ(run.at<qint32>(station()->DataLayout().placement(QStringLiteral("D"))->dataOffset), 4);

    builder->task(QStringLiteral("T2"), vp::TaskType::Cyclic, 20000, {QStringLiteral("AUX")});
    ASSERT_TRUE(compile());
    EXPECT_FALSE(cpl->LastLinkAllowsOnlineChange());
    EXPECT_EQ(cpl->LastTaskUpdateCodes(), (QList<quint32>{1, 1}));
    EXPECT_EQ(cpl->LastOnlineChangeRefusal(), QStringLiteral("任务配置改变"));
}

// The hardware step runs between the POUs and the link: its memory list
// before the variables are placed, its compile of the compile mode's type
// (1 for the full compile, 0 for an ordinary one, on either target), and
// its download data travels as the I/O configuration of the boot file and
// of the memory image. Hardware errors fail the compile before the link and
// keep the outputs of the last compile; so does a hardware failure that
// counts no error (the compile counts one).
TEST_F(ProjectLink, HardwareStepReachesTheOutputs)
{
    struct Case {
        const char* what;
        int cpu;
        bool all;
        QByteArray download;
        uint errors;
        QStringList steps;
        bool tree = true;  // the station's hardware holds a controller (node 1)
        int result = 0;    // the hardware compile's answer without errors
        int reported = 0;  // the errors the summary counts, when it fails
    };
    const QByteArray commConf("CommConf\x01\x02\x00\x03", 12);
    const Case cases[] = {
        {"simulator, full compile", 0, true, commConf, 0, {"memory", "compile 1", "download"}},
        {"simulator, compile", 0, false, commConf, 0, {"memory", "compile 0", "download"}},
        {"controller, full compile", 0x0301, true, commConf, 0, {"memory", "compile 1", "download"}},
        {"controller, compile", 0x0301, false, commConf, 0, {"memory", "compile 0", "download"}},
        {"no download data", 0, true, QByteArray(), 0, {"memory", "compile 1", "download"}},
        {"hardware errors", 0, true, commConf, 2, {"memory", "compile 1"}, true, 0, 2},
        {"a failure the hardware does not count", 0x0301, false, commConf, 0, {"memory", "compile 0"}, true, -1, 1},
        // Without a hardware tree the I/O configuration stays empty.
        {"no hardware tree", 0, true, QByteArray(), 0, {"memory"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const bool failing = c.reported != 0;
        if (failing)
            ASSERT_TRUE(compile());  // outputs of a compile without hardware
        const QByteArray before = readFile(output(".vp"));
        Hardware hardware;
        hardware.download = c.download;
        hardware.errors = c.errors;
        hardware.result = c.result;
        if (c.tree)
            hardware.addNode(0, QStringLiteral("NX771C"));
        station()->SetBaseDpContainer(&hardware);
        ErrorLog log;
        const bool ok = compile(c.cpu, c.all);
        station()->SetBaseDpContainer(nullptr);
        EXPECT_EQ(hardware.steps, c.steps);
        if (failing) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(log.mentions(QStringLiteral("编译完成：Demo - %1错误").arg(c.reported)))
                << log.errors.join('\n').toStdString();
            EXPECT_EQ(readFile(output(".vp")), before);
            continue;
        }
        ASSERT_TRUE(ok) << log.errors.join('\n').toStdString();
        plc::isa::BootFile boot;
        std::string why;
        ASSERT_TRUE(plc::isa::readBootFile(bytesOf(readFile(output(".vp"))), boot, &why)) << why;
        EXPECT_EQ(boot.ioConfig, bytesOf(c.download));
        vp::compile::MemoryImage memory;
        ASSERT_TRUE(vp::compile::readMemoryImage(readFile(output(".tmp")), memory));
        EXPECT_EQ(memory.ioConfig, c.download);
    }
}

// What the link refuses, each with a message that names the cause.
TEST_F(ProjectLink, LinkErrorsNameTheirCause)
{
    struct Case {
        const char* what;
        std::function<void(ProjectLink&)> change;
        QString mentions;
    };
    const Case cases[] = {
        {"22 tasks",
         [](ProjectLink& t) {
             for (int i = 2; i <= 22; ++i)
                 t.builder->task(QStringLiteral("T%1").arg(i), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
         },
         QStringLiteral("22个任务，最多21个")},
        {"a task runs a POU that does not exist",
         [](ProjectLink& t) {
             t.station()->Tasks().GetCurrentTask(QStringLiteral("T1"))->addPou(QStringLiteral("GHOST"));
         },
         QStringLiteral("POU“GHOST”不存在")},
        {"a task runs a POU without code",
         [](ProjectLink& t) {
             t.station()->Tasks().GetCurrentTask(QStringLiteral("T1"))->addPou(QStringLiteral("FBX"));
         },
         QStringLiteral("POU“FBX”没有编译结果")},
        {"a call with other argument bytes than the callee takes",
         [](ProjectLink& t) {
             t.builder->pou(QStringLiteral("FUNCTION F1 : DINT VAR_INPUT A : DINT; END_VAR"), QString());
             bodies()[QStringLiteral("F1")] = [](CPOU&) {
                 return std::vector<tagXcgTreeNode*>{node(k::Return, v::Int32, c32(1))};
             };
             bodies()[QStringLiteral("MAIN")] = [](CPOU& p) {
                 tagXcgSymbol* f = p.LookupXcgSymbol(QStringLiteral("F1"));
                 tagXcgSymbol* c = p.LookupXcgSymbol(QStringLiteral("C"));
                 return std::vector<tagXcgTreeNode*>{
                     assign(v::Int32, gaddr(c), call(v::Int32, f, {c32(1)}))};
             };
         },
         // The stub F1 declares one input but its object takes no bytes; the
         // code generator's argument count check sees one argument for one
         // parameter and lets it through.
         QStringLiteral("with 4 argument bytes, but F1 takes 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.change(*this);
        ErrorLog log;
        EXPECT_FALSE(compile());
        EXPECT_TRUE(log.mentions(c.mentions)) << log.errors.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(output(".vp")));
    }
}

// The link map round-trips, and neither reader crashes on damaged input:
// each says what is wrong.
TEST(LinkFiles, MapAndMemoryImageRoundTripAndRefuseDamage)
{
    vp::compile::LinkMap map;
    map.layoutStamp = 0x12345678;
    map.identity = 7;
    map.forceOffset = 0x20000;
    map.functionCount = 64;
    map.slotOf = {{QStringLiteral("MAIN"), 7}, {QStringLiteral("__task_T 1"), 6}};
    map.functions = {{QStringLiteral("MAIN"), {0x100, 0x40}}};
    map.data = {{QStringLiteral("MAIN.N"), {3, 16, -1, 4, QStringLiteral("ARRAY[1..2] OF INT")}},
                {QStringLiteral("B0"), {3, 20, 5, 0, QStringLiteral("BIT")}}};
    map.literals = {{QStringLiteral("#lit0"), 0x40010}};
    map.tasks = QStringList{QStringLiteral("T 1")};
    map.onlineChange = true;
    map.taskUpdates = {2};
    vp::compile::LinkMap back;
    QString why;
    ASSERT_TRUE(vp::compile::readLinkMap(vp::compile::writeLinkMap(map).toUtf8(), back, &why)) << why.toStdString();
    EXPECT_EQ(vp::compile::writeLinkMap(back), vp::compile::writeLinkMap(map));
    EXPECT_EQ(back.data[QStringLiteral("MAIN.N")].type, QStringLiteral("ARRAY[1..2] OF INT"));
    EXPECT_EQ(back.tasks, map.tasks);

    const QByteArray good = vp::compile::writeLinkMap(map).toUtf8();
    const QByteArray damagedMaps[] = {"", "VPMAP 2\n", good.left(good.size() / 2) + "\nslot x MAIN\n",
                                      "VPMAP 1\nslot 0 MAIN\n", "VPMAP 1\ndata 3 16 9 4 X DINT\n",
                                      "VPMAP 1\nupdates 3\n", "VPMAP 1\ntask A\ntask B\nupdates 1\n",
                                      "VPMAP 1\nfunctions 70000\n", QByteArray("VPMAP 1\n\xff\xfe\n", 12)};
    for (const QByteArray& bad : damagedMaps) {
        why.clear();
        EXPECT_FALSE(vp::compile::readLinkMap(bad, back, &why)) << bad.toStdString();
        EXPECT_FALSE(why.isEmpty());
    }

    vp::compile::MemoryImage memory;
    memory.image = "image";
    memory.taskList = "tasks";
    memory.programInfo = "info";
    memory.compileStamp = QByteArray(20, 'x') + char(5);
    const QByteArray bytes = vp::compile::writeMemoryImage(memory);
    vp::compile::MemoryImage read;
    ASSERT_TRUE(vp::compile::readMemoryImage(bytes, read, &why)) << why.toStdString();
    EXPECT_EQ(read.image, memory.image);
    EXPECT_EQ(read.compileStamp, memory.compileStamp);
    EXPECT_EQ(vp::compile::stampTarget(read.compileStamp), 5);
    // Every truncation, and a length word pointing past the end.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        why.clear();
        EXPECT_FALSE(vp::compile::readMemoryImage(bytes.left(cut), read, &why)) << cut;
        EXPECT_FALSE(why.isEmpty());
    }
    QByteArray huge = bytes;
    huge[8] = char(0xFF);
    huge[11] = char(0x7F);
    EXPECT_FALSE(vp::compile::readMemoryImage(huge, read, &why));
    EXPECT_FALSE(vp::compile::readMemoryImage(bytes + "x", read, &why));
}

#include "LinkTest.moc"
