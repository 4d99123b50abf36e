// The compile container: POU numbering and codes, the check and compile
// calls on every POU in order, the summary and the compile flags.

#include <compile/CCplContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/Messages.h>

#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A POU that writes every check and compile call into a shared log and
// reports the errors and warnings it is told to.
class RecordingPou : public CPOU {
    Q_OBJECT
public:
    RecordingPou(const QString& name, QStringList* log) : m_log(log) { SetPOUName(name); }

    int checkErrors = 0;
    int checkWarnings = 0;
    bool compileResult = true;
    bool compiledAtCheck = true;
    quint8 simuFlagAtCompile = 0xFF;

    bool CheckPOUErrors() override
    {
        compiledAtCheck = IsPOUCompiled();
        *m_log << QStringLiteral("check:") + GetPOUName();
        ClearAllError();
        for (int i = 0; i < checkErrors + checkWarnings; ++i) {
            auto* e = new CError;
            e->SetErrorIndex(2600);
            e->SetErrorContent(QStringLiteral("problem %1").arg(i));
            e->SetWarning(i >= checkErrors);
            GetErrorList().append(e);
        }
        return checkErrors == 0;
    }
    bool CompilePOU() override
    {
        simuFlagAtCompile = CAppGlobalFunc::GetSimuCompileFlag();
        *m_log << QStringLiteral("compile:") + GetPOUName();
        SetPOUCompiled(compileResult);
        return compileResult;
    }

private:
    QStringList* m_log;
};

// A library container that serves the POUs it holds by name.
class FakeLibContainer : public CBaseLibContainer {
    Q_OBJECT
public:
    ~FakeLibContainer() override { qDeleteAll(pous); }
    QMap<QString, CPOU*> pous;  // upper-cased name

    bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& pou) override
    {
        pou = pous.value(name.trimmed().toUpper());
        libFile = pou ? QStringLiteral("Tools.vlk") : QString();
        return pou != nullptr;
    }
};

// Everything routed to the syntax-check window while alive.
struct SyntaxWindow {
    QStringList texts;
    QList<int> modes;
    QList<bool> warnings;
    QMetaObject::Connection connection;
    SyntaxWindow()
    {
        connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                      [this](CDisplayInfo& info) {
                                          modes << info.getDisplayMode();
                                          const CError* e = info.getCError();
                                          texts << (e ? e->GetErrorContent() : info.getDispalyMsg());
                                          warnings << (e && e->IsWarning());
                                      });
    }
    ~SyntaxWindow() { QObject::disconnect(connection); }
};

struct Fixture {
    vp::test::ProjectBuilder builder;
    QStringList log;
    CCplContainer cpl{builder.station()};

    Fixture()
    {
        builder.project(QStringLiteral("Demo"));
        builder.station()->SetBaseCplContainer(&cpl);
        CAppGlobalFunc::SetCompileProjectFlag(0);
        CAppGlobalFunc::SetSimuCompileProjectFlag(0);
    }
    ~Fixture() { builder.station()->SetBaseCplContainer(nullptr); }

    RecordingPou* add(const QString& name, quint8 type = vp::PouType::Program)
    {
        auto* pou = new RecordingPou(name, &log);
        pou->SetPOUType(type);
        EXPECT_TRUE(builder.station()->POUs().Add(pou));
        return pou;
    }
    RecordingPou* addChild(CPOU* father, const QString& name, quint8 type)
    {
        auto* pou = new RecordingPou(name, &log);
        pou->SetPOUType(type);
        EXPECT_TRUE(father->AddChildPOU(pou));
        return pou;
    }
};

}  // namespace

// POUs are numbered in name-list order, each followed by its children; the
// code of index i is 4*i+4 and the name lookup is its inverse.
TEST(CompileNumbering, CodesFollowTheNameListAndInvert)
{
    Fixture f;
    f.add(QStringLiteral("Alpha"));
    RecordingPou* seq = f.add(QStringLiteral("Seq"));
    f.addChild(seq, QStringLiteral("Act1"), vp::PouType::Action);
    f.addChild(seq, QStringLiteral("Tr1"), vp::PouType::Transition);
    f.add(QStringLiteral("Omega"), vp::PouType::Function);
    f.cpl.SetArraySize();

    const QStringList expected = {QStringLiteral("Alpha"), QStringLiteral("Seq"), QStringLiteral("Seq.Act1"),
                                  QStringLiteral("Seq.Tr1"), QStringLiteral("Omega")};
    EXPECT_EQ(f.cpl.NumberedPOUs(), expected);
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).toStdString());
        const quint16 code = f.cpl.GetPOUIndex(expected.at(i));
        EXPECT_EQ(code, 4 * i + 4);
        EXPECT_EQ(f.cpl.GetPOUIndex(expected.at(i).toLower() + QStringLiteral(" ")), code);
        EXPECT_EQ(f.cpl.GetPOUNameByIndex(code), expected.at(i));
        // The project model's relays read the same table.
        EXPECT_EQ(CAppGlobalFunc::GetPouNameByPouIndex(i), expected.at(i));
    }
    EXPECT_EQ(f.cpl.GetPOUIndex(QStringLiteral("Missing")), 0);
    for (quint16 code : {quint16(0), quint16(3), quint16(24), quint16(0xFFFF)})
        EXPECT_TRUE(f.cpl.GetPOUNameByIndex(code).isEmpty()) << code;
}

// Library POUs that the project uses, directly or through another library
// POU, come after the project's POUs; unused ones and those the runtime
// implements get no number.
TEST(CompileNumbering, UsedLibraryPousFollowTheProject)
{
    Fixture f;
    FakeLibContainer lib;
    auto* helper = new RecordingPou(QStringLiteral("LibHelper"), &f.log);
    auto* fun = new RecordingPou(QStringLiteral("LibFun"), &f.log);
    auto* unused = new RecordingPou(QStringLiteral("LibUnused"), &f.log);
    // A block the runtime implements is called by name: no number, no compile.
    auto* native = new RecordingPou(QStringLiteral("TON"), &f.log);
    fun->GetInvokeArray() << QStringLiteral("libhelper") << QStringLiteral("TON");
    lib.pous.insert(QStringLiteral("TON"), native);
    lib.pous.insert(QStringLiteral("LIBHELPER"), helper);
    lib.pous.insert(QStringLiteral("LIBFUN"), fun);
    lib.pous.insert(QStringLiteral("LIBUNUSED"), unused);
    f.builder.station()->SetBaseLibContainer(&lib);

    RecordingPou* main = f.add(QStringLiteral("Main"));
    main->GetInvokeArray() << QStringLiteral("LibFun") << QStringLiteral("Main");
    f.cpl.SetArraySize();
    EXPECT_EQ(f.cpl.NumberedPOUs(),
              QStringList({QStringLiteral("Main"), QStringLiteral("LibFun"), QStringLiteral("LibHelper")}));
    EXPECT_EQ(f.cpl.GetPOUIndex(QStringLiteral("LibUnused")), 0);
    EXPECT_EQ(f.cpl.GetPOUIndex(QStringLiteral("TON")), 0);

    // The compile runs through the library POUs after the project's.
    EXPECT_TRUE(f.cpl.CPLProjectCompile(f.builder.station(), vp::CpuType::Cpu0101, true));
    EXPECT_EQ(f.log, QStringList({QStringLiteral("check:Main"), QStringLiteral("compile:Main"),
                                  QStringLiteral("check:LibFun"), QStringLiteral("compile:LibFun"),
                                  QStringLiteral("check:LibHelper"), QStringLiteral("compile:LibHelper")}));
    f.builder.station()->SetBaseLibContainer(nullptr);
}

// Every top-level POU is checked and then compiled, in order; children are
// left to their parent. A full compile makes every POU compile anew.
TEST(CompileRun, ChecksAndCompilesEveryPouInOrder)
{
    Fixture f;
    RecordingPou* a = f.add(QStringLiteral("A"));
    RecordingPou* seq = f.add(QStringLiteral("Seq"));
    RecordingPou* act = f.addChild(seq, QStringLiteral("Act"), vp::PouType::Action);
    RecordingPou* c = f.add(QStringLiteral("C"), vp::PouType::FunctionBlock);
    for (CPOU* p : {static_cast<CPOU*>(a), static_cast<CPOU*>(seq), static_cast<CPOU*>(c)})
        p->SetPOUCompiled(true);

    SyntaxWindow window;
    EXPECT_TRUE(f.cpl.CPLProjectCompile(f.builder.station(), 0, true));
    EXPECT_EQ(f.log, QStringList({QStringLiteral("check:A"), QStringLiteral("compile:A"),
                                  QStringLiteral("check:Seq"), QStringLiteral("compile:Seq"),
                                  QStringLiteral("check:C"), QStringLiteral("compile:C")}));
    EXPECT_FALSE(a->compiledAtCheck);
    EXPECT_FALSE(c->compiledAtCheck);
    EXPECT_EQ(act->simuFlagAtCompile, 0xFF);  // never called directly
    EXPECT_EQ(a->simuFlagAtCompile, 1);       // raised while the simulator target compiles
    EXPECT_EQ(CAppGlobalFunc::GetSimuCompileFlag(), 0);

    // The window is cleared first, then the start line, then the summary.
    ASSERT_GE(window.modes.size(), 3);
    EXPECT_EQ(window.modes.first(), vp::DisplayMode::Clear);
    EXPECT_TRUE(window.texts.at(1).contains(QStringLiteral("Demo")));
    EXPECT_EQ(window.texts.last(), QStringLiteral("编译完成：Demo - 0错误，0警告"));
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetSimuCompileProjectFlag(), 1);
    EXPECT_EQ(f.cpl.LastErrorCount(), 0);
}

// Errors and warnings of every POU add up into the summary; a failed check
// keeps the POU from being compiled; a compile that fails without a record
// still counts as an error.
TEST(CompileRun, CountsGoIntoTheSummary)
{
    struct Case {
        const char* name;
        int aErrors, aWarnings, bWarnings;
        bool bCompiles;
        QString summary;
        QStringList calls;
    };
    const QList<Case> cases = {
        {"clean with warnings", 0, 2, 1, true, QStringLiteral("编译完成：Demo - 0错误，3警告"),
         {"check:A", "compile:A", "check:B", "compile:B"}},
        {"check errors", 2, 1, 0, true, QStringLiteral("编译完成：Demo - 2错误，1警告"),
         {"check:A", "check:B", "compile:B"}},
        {"silent compile failure", 0, 0, 0, false, QStringLiteral("编译完成：Demo - 1错误，0警告"),
         {"check:A", "compile:A", "check:B", "compile:B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        RecordingPou* a = f.add(QStringLiteral("A"));
        RecordingPou* b = f.add(QStringLiteral("B"));
        a->checkErrors = c.aErrors;
        a->checkWarnings = c.aWarnings;
        b->checkWarnings = c.bWarnings;
        b->compileResult = c.bCompiles;
        CAppGlobalFunc::SetCompileProjectFlag(1);

        SyntaxWindow window;
        const bool ok = f.cpl.CPLProjectCompile(f.builder.station(), vp::CpuType::Cpu0201, false);
        const bool clean = c.aErrors == 0 && c.bCompiles;
        EXPECT_EQ(ok, clean);
        EXPECT_EQ(f.log, c.calls);
        ASSERT_FALSE(window.texts.isEmpty());
        EXPECT_EQ(window.texts.last(), c.summary);
        EXPECT_EQ(window.warnings.last(), clean);
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), clean ? 1 : 0);
        // A controller compile leaves the simulation flag alone.
        EXPECT_EQ(CAppGlobalFunc::GetSimuCompileProjectFlag(), 0);
        if (!c.bCompiles) {
            EXPECT_TRUE(window.texts.join(QLatin1Char('\n')).contains(QStringLiteral("POU“B”编译失败")));
        }
    }
}

// A marked name stays marked (also when the POU is gone) until a compile
// succeeds; marking a POU makes it compile anew.
TEST(CompileRun, MarksLastUntilACleanCompile)
{
    Fixture f;
    RecordingPou* a = f.add(QStringLiteral("A"));
    a->SetPOUCompiled(true);
    a->SetPOUChanged(false);
    f.cpl.SetPOUCompileFlag(QStringLiteral(" a "));
    f.cpl.SetPOUCompileFlag(QStringLiteral("Removed"));
    EXPECT_TRUE(a->IsPOUChanged());
    EXPECT_FALSE(a->IsPOUCompiled());
    EXPECT_TRUE(f.cpl.IsMarkedForCompile(QStringLiteral("REMOVED")));

    a->checkErrors = 1;
    EXPECT_FALSE(f.cpl.CPLProjectCompile(f.builder.station(), vp::CpuType::Cpu0101, false));
    EXPECT_TRUE(f.cpl.IsMarkedForCompile(QStringLiteral("a")));

    a->checkErrors = 0;
    EXPECT_TRUE(f.cpl.CPLProjectCompile(f.builder.station(), vp::CpuType::Cpu0101, false));
    EXPECT_FALSE(f.cpl.IsMarkedForCompile(QStringLiteral("a")));
    EXPECT_FALSE(f.cpl.IsMarkedForCompile(QStringLiteral("Removed")));
    EXPECT_FALSE(a->IsPOUChanged());
}

// A project that has no file yet links in memory but writes nothing: the
// output queries say so. Before any compile there is no memory image.
TEST(CompileOutputs, WithoutAProjectFileNothingIsOnDisk)
{
    Fixture f;
    f.add(QStringLiteral("A"));
    CAppGlobalFunc::SetProjectFilePath(QString());
    QByteArray bytes("stale");
    EXPECT_EQ(f.cpl.CPLGetTmpMemFile(&bytes), 0);
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_TRUE(f.cpl.CPLProjectCompile(f.builder.station(), 0, true));
    for (int target : {0, 1, 5})
        EXPECT_FALSE(f.cpl.CPLGetDiskFile(f.builder.station(), target)) << target;
    EXPECT_FALSE(f.cpl.CPLSaveCreateDiskFile(f.builder.station(), 0));
    // A project without tasks links an image that runs nothing.
    EXPECT_GT(f.cpl.CPLGetTmpMemFile(&bytes), 0);
    EXPECT_EQ(bytes.size(), f.cpl.CPLGetTmpMemFile());
    EXPECT_EQ(f.cpl.LookupStructInfo(QStringLiteral("Point")), nullptr);

    f.cpl.CloseProjectToDeleteArray();
    f.builder.station()->POUs().Clear();
    EXPECT_EQ(f.cpl.GetPOUIndex(QStringLiteral("A")), 0);
}

#include "CompileTest.moc"

// Before any POU compiles, the variables are placed and the code generator
// learns the layout; a POU's symbol maps from the last compile are gone.
TEST(CompileLayout, PlacesVariablesAndSetsTheCompileContextFirst)
{
    Fixture f;
    f.builder.type(QStringLiteral("TYPE Pt : STRUCT on : BIT; x : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT a : BOOL; b : DINT; END_VAR"), QString())
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL g : Pt; big : ARRAY[1..200000] OF DINT; END_VAR"));
    ASSERT_TRUE(f.builder.ok()) << f.builder.errors().join('\n').toStdString();
    RecordingPou* main = f.add(QStringLiteral("Main"));
    tagXcgSymbol stale{};
    main->GetLocalSymbolMap().insert(QStringLiteral("OLD"), &stale);
    main->GetParameterSymbolMap().insert(QStringLiteral("OLD"), &stale);
    const quint32 generation = vp::XcgSymbolGeneration();

    SyntaxWindow window;
    EXPECT_FALSE(f.cpl.CPLProjectCompile(f.builder.station(), 0, true));
    EXPECT_TRUE(main->GetLocalSymbolMap().isEmpty());
    EXPECT_TRUE(main->GetParameterSymbolMap().isEmpty());
    EXPECT_GT(vp::XcgSymbolGeneration(), generation);
    // The array that does not fit is a compile error; the rest is placed.
    const QStringList placing = window.texts.filter(QStringLiteral("无法分配"));
    ASSERT_EQ(placing.size(), 1) << window.texts.join('\n').toStdString();
    EXPECT_TRUE(placing.first().contains(QStringLiteral("BIG")));
    EXPECT_GE(f.cpl.LastErrorCount(), 1);
    const vp::Layout& layout = f.builder.station()->DataLayout();
    ASSERT_TRUE(layout.isBuilt());
    ASSERT_NE(layout.placement(QStringLiteral("G")), nullptr);
    const XcgContext& context = vp::xcg::CompileContext();
    EXPECT_EQ(context.layoutStamp, layout.stamp());
    EXPECT_EQ(context.forceOffset, layout.totalSize());
    EXPECT_EQ(context.target, vp::CompileTarget::X86);
    ASSERT_TRUE(bool(context.instanceSize));
    EXPECT_EQ(context.instanceSize(QStringLiteral("fb")), 8u);
    EXPECT_EQ(context.instanceSize(QStringLiteral("nothing")), 0u);
}

TEST(CompileLayout, StructInfosOfStructuresAndFunctionBlocks)
{
    Fixture f;
    f.builder.type(QStringLiteral("TYPE Pt : STRUCT on : BIT; off : BIT; x : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (Red, Green); END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT a : BOOL; b : DINT; END_VAR"), QString());
    ASSERT_TRUE(f.builder.ok());
    const CStructInfo* pt = f.cpl.LookupStructInfo(QStringLiteral(" pt "));
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->kind, vp::TypeId::Struct);
    EXPECT_EQ(pt->GetMemOffset(QStringLiteral("x")), 2);
    EXPECT_EQ(pt->GetMemOffset(QStringLiteral("OFF")), 1);  // bits for a BIT member
    EXPECT_EQ(pt->GetMemOffset(QStringLiteral("none")), -1);
    EXPECT_EQ(f.cpl.LookupStructInfo(QStringLiteral("PT")), pt);
    const CStructInfo* fb = f.cpl.LookupStructInfo(QStringLiteral("Fb"));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->kind, vp::TypeId::FBInstance);
    EXPECT_EQ(fb->GetMemOffset(QStringLiteral("b")), 4);
    EXPECT_EQ(f.cpl.LookupStructInfo(QStringLiteral("Color")), nullptr);
    EXPECT_EQ(f.cpl.LookupStructInfo(QStringLiteral("INT")), nullptr);
    EXPECT_EQ(f.cpl.LookupStructInfo(QString()), nullptr);
}
