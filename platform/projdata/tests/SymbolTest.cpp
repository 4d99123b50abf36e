// Symbols and type records handed to the code generator, message positions,
// monitor records and the pointer type check.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VarContainers.h>

#include <lexer/VPFlexLexer.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;
namespace owner = vp::xcg::owner;
namespace vt = vp::xcg::vt;

namespace {

// A small project shared by the symbol tests, with one name of each kind that a lookup can meet: a
// type, globals, a program with an action, a function block and a function.
struct SymbolProject {
    ProjectBuilder b;
    vp::test::FakeCplContainer cpl;
    SymbolProject()
    {
        // The order matters where one declaration uses another: Pt comes before the group whose gp
        // has that type, and Main before its child Act.
        b.type(QStringLiteral("TYPE Pt : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL g1 : DINT; gp : Pt; gb : BIT; gs : STRING(7); END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QString())
            .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT i : INT; END_VAR"), QString())
            .pou(QStringLiteral("FUNCTION Twice : REAL VAR_INPUT v : REAL; END_VAR"), QString())
            .child(QStringLiteral("Main"), QStringLiteral("Act"), vp::PouType::Action, vp::PouLang::ST, QString());
        // The position in this list decides the word expected of a POU symbol: four bytes for each
        // place, starting at 4. Main has 4, Main.Act 8, Fb 12 and Twice 16, so a change of the
        // order changes the table in the first test.
        cpl.pouNames = QStringList{QStringLiteral("Main"), QStringLiteral("Main.Act"), QStringLiteral("Fb"),
                                   QStringLiteral("Twice")};
        b.station()->SetBaseCplContainer(&cpl);
    }
    // Members go in reverse order, so cpl is destroyed before the builder and its station. The
    // station's pointer has to be cleared here, while cpl still exists.
    ~SymbolProject() { b.station()->SetBaseCplContainer(nullptr); }
    CPOU* pou(const char* name) { return b.pouNamed(QString::fromLatin1(name)); }
};

// A missing symbol and a symbol without a name both read as an empty string, so a comparison fails
// cleanly instead of following a null pointer.
QString nameOf(const tagXcgSymbol* s)
{
    return s && s->name ? QString::fromLatin1(s->name) : QString();
}

}  // namespace

TEST(XcgSymbols, VariablesPousAndRuntimeFunctionsInAnyCase)
{
    SymbolProject p;
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join('\n').toStdString();
    CPOU* fb = p.pou("Fb");
    CPOU* main = p.pou("Main");
    CPOU* act = nullptr;
    // Child POUs are found under their full name in upper case, not under Act alone.
    ASSERT_TRUE(main->GetChildPOUMap().Lookup(QStringLiteral("MAIN.ACT"), act));

    const struct {
        CPOU* from;
        const char* name;
        // The program in which a bare name is looked up: N with main gives the same symbol as
        // main.n. An empty string leaves the search to the asking POU and the globals.
        const char* prg;
        quint16 ownerKind;
        const char* symbolName;
        int valueType;   // of the symbol's type, -2 when it has none
        // For a POU symbol this field carries the POU type and word its place in the container's
        // list; variables have -1 and 0.
        int frameOffset;
        int word;
    } rows[] = {
        {fb, "g1", "", owner::GlobalVariable, "G1", vt::Int32, -1, 0},
        {fb, " G1 ", "", owner::GlobalVariable, "G1", vt::Int32, -1, 0},
        {fb, "gp", "", owner::GlobalVariable, "GP", vt::Block, -1, 0},
        {fb, "gb", "", owner::GlobalVariable, "GB", vt::Bit, -1, 0},
        {fb, "main.n", "", owner::ProgramVariable, "MAIN.N", vt::Int16, -1, 0},
        {fb, "N", "main", owner::ProgramVariable, "MAIN.N", vt::Int16, -1, 0},
        {main, "n", "", owner::ProgramVariable, "MAIN.N", vt::Int16, -1, 0},  // a program's own variable
        {act, "n", "", owner::ProgramVariable, "MAIN.N", vt::Int16, -1, 0},   // and from its action
        {fb, "Main", "", owner::Pou, "Main", -2, vp::PouType::Program, 4},
        {fb, "main.act", "", owner::Pou, "Main.Act", -2, vp::PouType::Action, 8},
        {fb, "FB", "", owner::Pou, "Fb", -2, vp::PouType::FunctionBlock, 12},
        {main, "twice", "", owner::Pou, "Twice", vt::Real32, vp::PouType::Function, 16},
        {fb, "sqrt", "", owner::RuntimeFunction, "SQRT", vt::Real64, -1, 0},
        {fb, "divide_by_0", "", owner::RuntimeFunction, "Divide_By_0", vt::UInt8, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Case and surrounding blanks in the name do not matter, as the row with G1 between blanks
        // shows. The symbol's own name does not follow the query: variables are in upper case,
        // POUs as declared.
        tagXcgSymbol* s = row.from->LookupXcgSymbol(QString::fromLatin1(row.name), QString::fromLatin1(row.prg));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ownerKind, row.ownerKind);
        EXPECT_EQ(nameOf(s), QString::fromLatin1(row.symbolName));
        // A program, an action and a function block have no value and hence no type record, but a
        // function has the type of its result: Twice gives Real32. The fatal check for the others
        // comes before the type is read below.
        if (row.valueType == -2)
            EXPECT_EQ(s->type, nullptr);
        else
            ASSERT_NE(s->type, nullptr);
        if (s->type && row.valueType != -2)
            EXPECT_EQ(s->type->valueType, row.valueType);
        // The offset and the word of runtime functions are left unchecked; the -1 and 0 in their
        // rows just fill the table.
        if (row.ownerKind != owner::RuntimeFunction) {
            EXPECT_EQ(s->frameOffset, row.frameOffset);
            EXPECT_EQ(s->word, row.word);
        }
        // Made once per generation: the same record again.
        EXPECT_EQ(row.from->LookupXcgSymbol(QString::fromLatin1(row.name), QString::fromLatin1(row.prg)), s);
    }
    // Whoever asks for a global gets the same record.
    EXPECT_EQ(p.pou("Twice")->LookupXcgSymbol(QStringLiteral("G1")), fb->LookupXcgSymbol(QStringLiteral("g1")));
    // Runtime functions come from the common system table, so a POU hands out that table's record
    // and makes none of its own.
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("sqrt")), vp::xcg::SystemSymbol(QStringLiteral("SQRT")));
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("nothing")), nullptr);
    // A given program name confines the search to that program: there is no falling back to the
    // globals, although g1 exists.
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("g1"), QStringLiteral("Main")), nullptr);  // not Main's
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("Other.n")), nullptr);
    EXPECT_EQ(fb->LookupXcgSymbol(QString()), nullptr);
    // The symbol's owner is the model object behind it.
    CBaseDB* g1 = nullptr;
    // This gives the variable object itself, so the owner can be compared by address and not just
    // by name.
    ASSERT_TRUE(p.b.station()->GetDBContainer().LookUp(QStringLiteral("g1"), g1));
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("g1"))->owner, g1);
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("main"))->owner, main);
}

// A record may be reused as long as both the generation and the variable behind it stay the same.
// The test changes first the one and then the other.
TEST(XcgSymbols, ANewGenerationOrAChangedVariableMakesNewRecords)
{
    SymbolProject p;
    ASSERT_TRUE(p.b.ok());
    CPOU* fb = p.pou("Fb");
    tagXcgSymbol* first = fb->LookupXcgSymbol(QStringLiteral("g1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("G1")), first);
    const quint32 generation = vp::XcgSymbolGeneration();
    // The record in first belongs to the old generation and is not read after this call. The test
    // relies on the counter and on the content of the new record, since an address alone would
    // prove little.
    vp::NewXcgSymbolGeneration();
    EXPECT_EQ(vp::XcgSymbolGeneration(), generation + 1);
    tagXcgSymbol* second = fb->LookupXcgSymbol(QStringLiteral("g1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(nameOf(second), QStringLiteral("G1"));
    EXPECT_EQ(fb->LookupXcgSymbol(QStringLiteral("g1")), second);

    // The variable replaced by one of another type within the generation.
    CGlobalVarContainer* g = p.b.station()->GetDBContainer().GroupMap().value(QStringLiteral("G"));
    int err = 0;
    // The group's g1 changes from DINT to LREAL while the generation stays the same. A cache that
    // looked at the generation alone would still hand out the Int32 record.
    g->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("g1"), QStringLiteral("LREAL"), err), true);
    tagXcgSymbol* third = fb->LookupXcgSymbol(QStringLiteral("g1"));
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->type, nullptr);
    EXPECT_EQ(third->type->valueType, vt::Real64);
    // The new record also has to point at the variable now in the group, not at the replaced one.
    EXPECT_EQ(third->owner, g->FindVarByName(QStringLiteral("g1")));
}

TEST(XcgSymbols, ForceMarkSymbolsAndTypeRecords)
{
    SymbolProject p;
    ASSERT_TRUE(p.b.ok());
    CPOU* fb = p.pou("Fb");
    // The force mark of a variable is a second record under the same name. Its type does not
    // follow the variable: g1 is a DINT and its mark a Bool. A BIT variable is the exception, with
    // a mark of type Bit.
    tagXcgSymbol* mark = fb->LookupForceMarkSymbol(QStringLiteral("g1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->ownerKind, owner::ForceMark);
    EXPECT_EQ(nameOf(mark), QStringLiteral("G1"));
    EXPECT_EQ(mark->type->valueType, vt::Bool);
    EXPECT_NE(mark, fb->LookupXcgSymbol(QStringLiteral("g1")));
    tagXcgSymbol* bitMark = fb->LookupForceMarkSymbol(QStringLiteral("GB"));
    ASSERT_NE(bitMark, nullptr);
    EXPECT_EQ(bitMark->type->valueType, vt::Bit);
    // A mark is looked up by the same rules as the variable: the bare n with the program MAIN
    // gives MAIN.N.
    tagXcgSymbol* prgMark = fb->LookupForceMarkSymbol(QStringLiteral("n"), QStringLiteral("MAIN"));
    ASSERT_NE(prgMark, nullptr);
    EXPECT_EQ(nameOf(prgMark), QStringLiteral("MAIN.N"));
    EXPECT_EQ(fb->LookupForceMarkSymbol(QStringLiteral("Main")), nullptr);  // a POU has no mark

    // The sizes are in bytes and follow from the parts: STRING(7) takes 7 characters and an end
    // byte, 8 in all; Pt has two INTs, 4; an array of three Pt takes 12; Fb has a single INT
    // input, 2. A pointer takes 4 whatever it points to.
    const struct {
        const char* type;
        int kind;
        int valueType;
        unsigned size;
        const char* name;
    } rows[] = {
        {"int", vt::Int16, vt::Int16, 2, "INT"},       {"BOOL", vt::Bool, vt::Bool, 1, "BOOL"},
        {"BIT", vt::Bit, vt::Bit, 1, "BIT"},           {"LREAL", vt::Real64, vt::Real64, 8, "LREAL"},
        {"TIME", vt::UInt32, vt::UInt32, 4, "TIME"},   {"SINT", vt::Int8, vt::Int8, 1, "SINT"},
        {"ULINT", vt::UInt64, vt::UInt64, 8, "ULINT"}, {"POINTER TO INT", vt::Address, vt::Address, 4, "POINTER TO INT"},
        {"STRING(7)", vt::Block, vt::Block, 8, "STRING(7)"}, {"pt", vt::Block, vt::Block, 4, "PT"},
        {"ARRAY[1..3] OF Pt", vt::Block, vt::Block, 12, "ARRAY[1..3] OF PT"}, {"Fb", vt::Block, vt::Block, 2, "FB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        tagXcgType* t = fb->LookupXcgType(QString::fromLatin1(row.type));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, row.kind);
        EXPECT_EQ(t->valueType, row.valueType);
        EXPECT_EQ(t->size, row.size);
        // The record's name is the type text in upper case, also for structures and arrays with a
        // type name inside.
        EXPECT_EQ(QString::fromLatin1(t->name), QString::fromLatin1(row.name));
        // Asking twice gives the same record, so type records can be compared by address.
        EXPECT_EQ(fb->LookupXcgType(QString::fromLatin1(row.type)), t);
    }
    // Neither a bare REF nor an unknown name gets a record; the caller has to expect null.
    EXPECT_EQ(fb->LookupXcgType(QStringLiteral("REF")), nullptr);
    EXPECT_EQ(fb->LookupXcgType(QStringLiteral("Nope")), nullptr);
}

TEST(XcgSymbols, SymbolMapsObjectFilesAndDebugPlaces)
{
    CPOU pou;
    // The symbol lives on the stack and both maps hold just its address, so clearing the maps must
    // leave the symbols themselves alone.
    tagXcgSymbol local{};
    pou.GetLocalSymbolMap().insert(QStringLiteral("X"), &local);
    pou.GetParameterSymbolMap().insert(QStringLiteral("P"), &local);
    pou.ClearXcgSymbolMaps();
    EXPECT_TRUE(pou.GetLocalSymbolMap().isEmpty());
    EXPECT_TRUE(pou.GetParameterSymbolMap().isEmpty());

    // Each pair holds the getter and the release function of one target, so the same steps run for
    // all three through member pointers.
    for (auto files : {std::make_pair(&CPOU::GetX86ObjMemFile, &CPOU::ReleaseX86ObjMemFile),
                       std::make_pair(&CPOU::GetPPCObjMemFile, &CPOU::ReleasePPCObjMemFile),
                       std::make_pair(&CPOU::GetMIPSLObjMemFile, &CPOU::ReleaseMIPSLObjMemFile)}) {
        CObjMemFile* f = (pou.*files.first)();
        ASSERT_NE(f, nullptr);
        f->append(QByteArray("code"));
        EXPECT_EQ(f->size(), 4);
        (pou.*files.second)();
        // The pointer taken before the release is still used here: releasing empties the file but
        // keeps the object.
        EXPECT_TRUE(f->isEmpty());
    }
    pou.GetX86ObjMemFile()->append(QByteArray("x86"));
    pou.ReleasePPCObjMemFile();
    EXPECT_EQ(pou.GetX86ObjMemFile()->bytes(), QByteArray("x86"));  // the files are separate

    CBaseDB v(QStringLiteral("tmp"), QStringLiteral("INT"), vp::TypeId::Int);
    v.SetOffset(-12);
    v.SetSize(2);
    // Offset and size are set before the variable is stored. The null passed next is ignored, and
    // the entry for tmp is found under its name in upper case.
    pou.StoreFUNLocalVarOffsetForDebug(&v);
    pou.StoreFUNLocalVarOffsetForDebug(nullptr);
    ASSERT_TRUE(pou.GetFUNLocalVarOffsetsForDebug().contains(QStringLiteral("TMP")));
    EXPECT_EQ(pou.GetFUNLocalVarOffsetsForDebug().value(QStringLiteral("TMP")).offset, -12);
    EXPECT_EQ(pou.GetFUNLocalVarOffsetsForDebug().value(QStringLiteral("TMP")).size, 2);
}

TEST(Messages, ErrorPositionsByModuleType)
{
    const struct {
        char type;
        const char* module;
        // The meaning of the four values depends on the module type. In a ladder v1 is the
        // element, v2 the network, and v3 and v4 the pin; in text v1 is the row and v2 the column;
        // in CFC v1 is the element, with the pin in v3 and v4.
        qint16 v1, v2;
        qint8 v3;
        qint32 v4;
        // The last two rows expect an empty string, since a global variable group or hardware is
        // no POU. The module name is still kept for them.
        const char* pou;  // the POU name the position reports
    } rows[] = {
        {vp::ModuleType::LDElement, "Ld1", 12, 3, 1, 2, "Ld1"},
        {vp::ModuleType::STText, "St1", 40, 7, 0, 0, "St1"},
        {vp::ModuleType::ILText, "Sfc1.T1", 5, 1, 0, 0, "Sfc1.T1"},
        {vp::ModuleType::CFCElement, "Cfc1", 9, 0, 2, 4, "Cfc1"},
        {vp::ModuleType::SFCElement, "Sfc1", -2, 0, 0, 0, "Sfc1"},
        {vp::ModuleType::GlobalVar, "G1", 3, 0, 0, 0, ""},
        {vp::ModuleType::Hardware, "Rack", 0, 0, 0, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.module);
        // A new message for each row, so no value of the row before can make a check pass.
        CError e;
        e.SetErrorPosition(row.type, QString::fromLatin1(row.module), QStringLiteral("sub"), row.v1, row.v2, row.v3, row.v4);
        const CElementPosition& pos = e.GetElementPosition();
        EXPECT_EQ(pos.GetModuleType(), row.type);
        EXPECT_EQ(pos.GetModuleName(), QString::fromLatin1(row.module));
        EXPECT_EQ(pos.GetSubName(), QStringLiteral("sub"));
        EXPECT_EQ(pos.GetPOUName(), QString::fromLatin1(row.pou));
        short a = 0, c = 0;
        qint8 side = 0;
        qint32 index = 0;
        switch (row.type) {
        case vp::ModuleType::LDElement:
            // The getter returns the network first and the element second, the reverse of the
            // order in which they were set. For the first row, 12 and 3 come back as network 3 and
            // element 12.
            pos.GetLDNetworkIDAndElementID(a, c);
            EXPECT_EQ(a, row.v2);  // network
            EXPECT_EQ(c, row.v1);  // element
            pos.GetBoxPinInfo(side, index);
            EXPECT_EQ(side, row.v3);
            EXPECT_EQ(index, row.v4);
            break;
        case vp::ModuleType::STText:
        case vp::ModuleType::ILText:
            pos.GetSTRowNOAndColumnNO(a, c);
            EXPECT_EQ(a, row.v1);
            EXPECT_EQ(c, row.v2);
            break;
        case vp::ModuleType::CFCElement:
            EXPECT_EQ(pos.GetCFCElementID(), row.v1);
            EXPECT_EQ(pos.GetPinKind(), row.v3);
            EXPECT_EQ(pos.GetPinIndex(), row.v4);
            break;
        case vp::ModuleType::SFCElement:
            EXPECT_EQ(pos.GetSFCElementID(), row.v1);
            break;
        // Global variables and hardware have no reader of their own in this test, so the first raw
        // value is checked.
        default:
            EXPECT_EQ(pos.GetValue1(), row.v1);
            break;
        }
    }
    // Hardware ids: node in the low half, page in the high half.
    CElementPosition hw;
    // 3 shifted by 16 bits and joined with 0x1234 gives 0x31234: the low 16 bits are the node and
    // the rest the page.
    hw.SetHWElementID(qint32((3u << 16) | 0x1234u));
    EXPECT_EQ(hw.GetHWNodeID(), 0x1234);
    EXPECT_EQ(hw.GetHWPage(), 3);
    // ST lines below 1 read as 1; the kind follows the text language.
    CError st;
    // Row 0 is below the first line and is raised to 1, while the column 4 passes unchanged.
    st.SetSTPosition(QStringLiteral("P"), true, 0, 4);
    short row = 0, col = 0;
    st.GetElementPosition().GetSTRowNOAndColumnNO(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(st.GetElementPosition().GetModuleType(), vp::ModuleType::STText);
    st.SetSTPosition(QStringLiteral("P"), false, 70000);
    EXPECT_EQ(st.GetElementPosition().GetModuleType(), vp::ModuleType::ILText);
    st.GetElementPosition().GetSTRowNOAndColumnNO(row, col);
    // Row 70000 does not fit the 16-bit result and is held at the largest value, 32767. Plain
    // narrowing would give 4464, a believable but wrong line.
    EXPECT_EQ(row, 0x7FFF);
    // Positions compare whole; the view tab is part of them.
    CElementPosition a1, a2;
    a1.SetPOUPosition(vp::ModuleType::CFCElement, QStringLiteral("C"), vp::PouType::FunctionBlock, vp::PouLang::CFC);
    a1.SetCFCElementAndPin(5, 1, 3);
    a2 = a1;
    EXPECT_EQ(a1, a2);
    // The copy differs in the view tab alone, and that is enough to make the positions unequal.
    a2.SetViewTab(2);
    EXPECT_NE(a1, a2);
    EXPECT_EQ(a1.GetPOUType(), vp::PouType::FunctionBlock);
    EXPECT_EQ(a1.GetPOULanguage(), vp::PouLang::CFC);
    EXPECT_FALSE(a1.IsEmpty());
    EXPECT_TRUE(CElementPosition().IsEmpty());
}

TEST(MonitorRecords, StationKeepsArrayMonitorsByKeyAndDropsReleasedOnes)
{
    ProjectBuilder b;
    CStation* st = b.station();
    // The record is made with new and handed to the station, which decides from here on when it is
    // dropped. The test deletes none of them.
    auto* r1 = new CArrayMonitorInfo;
    r1->SetArrayMonitorInfoType(ArrayMonitorElement);
    auto* index = new CArrayMonitorInfo;
    index->SetArrayMonitorInfoType(ArrayMonitorConstIndex);
    index->SetConstIndexValue(3);
    // The record gets an index below it and a father above it, so dropping it later has to cope
    // with links in both directions.
    r1->GetArrayMonitorInfoList()->append(index);
    r1->SetFatherInfo(new CArrayMonitorInfo);
    r1->SetOnlineRefNum(1);
    // The key is trimmed and put in upper case when stored, so the lookup below finds it as
    // MAIN.A[3].
    st->AddMonitorArray(QStringLiteral(" main.A[3] "), r1);
    auto* r2 = new CArrayMonitorInfo;
    r2->SetOnlineRefNum(1);
    st->AddMonitorArray(QStringLiteral("MAIN.B.X"), r2);

    CArrayMonitorInfo* found = nullptr;
    ASSERT_TRUE(st->LookupMonitorArray(QStringLiteral("MAIN.A[3]"), found));
    EXPECT_EQ(found, r1);
    // The keys come in the order of adding, not of the alphabet; these two names happen to agree
    // in both.
    EXPECT_EQ(st->MonitorArrayKeys(), (QStringList{QStringLiteral("MAIN.A[3]"), QStringLiteral("MAIN.B.X")}));
    // The update moves the key to the end of the order, and its record stays the same. An unknown
    // key is refused with false.
    ASSERT_TRUE(st->UpdateMonitorArrayOrder(QStringLiteral("main.a[3]"), found));
    EXPECT_EQ(st->MonitorArrayKeys().last(), QStringLiteral("MAIN.A[3]"));
    EXPECT_FALSE(st->UpdateMonitorArrayOrder(QStringLiteral("none"), found));

    // A release that leaves a registration keeps the record; the last one drops it.
    st->UpadteMonitorArrayVarList(QStringLiteral("MAIN.A[3]"), r1);
    EXPECT_TRUE(st->LookupMonitorArray(QStringLiteral("MAIN.A[3]"), found));
    r1->SetOnlineRefNum(0);
    st->UpadteMonitorArrayVarList(QStringLiteral("MAIN.A[3]"), r1);
    EXPECT_FALSE(st->LookupMonitorArray(QStringLiteral("MAIN.A[3]"), found));
    EXPECT_EQ(st->MonitorArrayKeys(), QStringList{QStringLiteral("MAIN.B.X")});

    // A replaced or removed record stays readable for lists that still hold it.
    auto* r3 = new CArrayMonitorInfo;
    st->AddMonitorArray(QStringLiteral("MAIN.B.X"), r3);
    // The key now belongs to r3, yet r2 is read here. Deleting a record at once when it is
    // replaced would break this, and the same goes for r3 after its removal below.
    EXPECT_EQ(r2->GetOnlineRefNum(), 1);
    st->RemoveMonitorArray(QStringLiteral("MAIN.B.X"));
    EXPECT_TRUE(r3->GetMonitorContent().isEmpty());
    EXPECT_FALSE(st->LookupMonitorArray(QStringLiteral("MAIN.B.X"), found));

    // Direct-address cells belong to the station.
    auto* cell = new tagImmediateVar{QStringLiteral("P1.%MW10"), vp::Area::M, 2, 20};
    st->CollectDirectAddressInfo(cell);
    // The same cell handed over twice is listed once, and null is skipped, so the list ends with
    // one entry.
    st->CollectDirectAddressInfo(cell);
    st->CollectDirectAddressInfo(nullptr);
    ASSERT_EQ(st->DirectAddressInfos().size(), 1);
    EXPECT_EQ(st->DirectAddressInfos().first()->offset, 20);
}

// The lists are reached through static functions and not through a project. What a test puts in
// stays until it is updated or cleared, so the order of the steps matters.
TEST(MonitorRecords, FunctionLocalAndPointerRegistrationsFollowReferenceCounts)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("FUNCTION F : INT VAR_INPUT a : INT; END_VAR"), QString());
    ASSERT_TRUE(b.ok());
    CPOU* f = b.pouNamed(QStringLiteral("F"));
    CBaseDB* a = f->GetLocalVarContainer()->m_inputs.first();
    CAppGlobalFunc::AddOnlineVars2FunLocalVarList(a, f);  // count 0: not listed
    EXPECT_TRUE(CAppGlobalFunc::GetOnlineFunLocalVarList().isEmpty());
    a->SetOnlineRefNum(2);
    // With a count of 2 the variable is accepted, and the second call adds no double entry.
    CAppGlobalFunc::AddOnlineVars2FunLocalVarList(a, f);
    CAppGlobalFunc::AddOnlineVars2FunLocalVarList(a, f);
    // The pointer list is separate and takes the same variable independently of the first one.
    CAppGlobalFunc::AddOnlineVars2PointerMonitorVarList(a, f);
    ASSERT_EQ(CAppGlobalFunc::GetOnlineFunLocalVarList().size(), 1);
    // An entry is a pair of the variable and the function it belongs to.
    EXPECT_EQ(CAppGlobalFunc::GetOnlineFunLocalVarList().first().second, f);
    EXPECT_EQ(CAppGlobalFunc::GetOnlinePointerMonitorVarList().size(), 1);
    a->SetOnlineRefNum(1);
    // Going from 2 to 1 leaves a reader, so the entry stays; at 0 the same call takes it out.
    CAppGlobalFunc::UpdateOnlineVars2FunLocalVarList(a);
    EXPECT_EQ(CAppGlobalFunc::GetOnlineFunLocalVarList().size(), 1);
    a->SetOnlineRefNum(0);
    CAppGlobalFunc::UpdateOnlineVars2FunLocalVarList(a);
    EXPECT_TRUE(CAppGlobalFunc::GetOnlineFunLocalVarList().isEmpty());
    // The update works on the function list alone, so the pointer list still has its entry
    // although the count is 0.
    EXPECT_EQ(CAppGlobalFunc::GetOnlinePointerMonitorVarList().size(), 1);
    // The listed variable belongs to the project in b. Clearing the list before b goes leaves no
    // entry for a variable that no longer exists.
    CAppGlobalFunc::ClearOnlineMonitorVar();
    EXPECT_TRUE(CAppGlobalFunc::GetOnlinePointerMonitorVarList().isEmpty());
}

TEST(PointerType, TypeCheckReadsTheLexersTokens)
{
    ProjectBuilder b;
    // Pt has to be known before the check runs, since a pointer to a structure is accepted by
    // looking up its name.
    b.type(QStringLiteral("TYPE Pt : STRUCT x : INT; END_STRUCT END_TYPE"));
    ASSERT_TRUE(b.ok());
    // The refused rows each lack something different: the target, the word TO, a known type, a
    // usable target in the case of REF, or the pointer itself.
    const struct {
        const char* text;
        bool ok;
        const char* target;
        int targetId;
    } rows[] = {
        {"POINTER TO INT", true, "INT", vp::TypeId::Int},
        {"pointer to pt", true, "pt", vp::TypeId::Struct},
        {"POINTER TO ARRAY[1..3] OF BYTE", true, "ARRAY[1..3] OF BYTE", vp::TypeId::Array},
        {"POINTER TO STRING(10)", true, "STRING(10)", vp::TypeId::String},
        {"POINTER TO", false, "", 0},
        {"POINTER INT", false, "", 0},
        {"POINTER TO Missing", false, "", 0},
        {"POINTER TO REF", false, "", 0},
        {"INT", false, "", 0},
    };
    CVPFlexLexer lexer;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // The lexer takes a writable buffer, so it works on a copy and not on the literal.
        QByteArray text(row.text);
        tagLexicalTokenList* head = nullptr;
        lexer.GetTokenListForVarOrGraph(text.data(), head);
        // A new pointer with the target BYTE for each row, so a refused text can be told from an
        // accepted one by whether BYTE is still there.
        CPointerDB p(QStringLiteral("p"), QStringLiteral("BYTE"));
        EXPECT_EQ(p.TypeCheck(head), row.ok);
        if (row.ok) {
            // Both sides are put in upper case, so the check does not depend on how the target's
            // spelling is kept.
            EXPECT_EQ(p.GetPointerType().toUpper(), QString::fromLatin1(row.target).toUpper());
            EXPECT_EQ(p.GetEleType(), row.targetId);
        } else {
            EXPECT_EQ(p.GetPointerType(), QStringLiteral("BYTE"));  // unchanged
        }
        // The list belongs to the lexer and is given back for each row, accepted or not, after
        // TypeCheck has finished reading it.
        lexer.FreeTokenListMem(head);
    }
    CPointerDB p(QStringLiteral("p"), QStringLiteral("BYTE"));
    // No tokens at all is an ordinary refusal: the check returns false and does not follow the
    // null pointer.
    EXPECT_FALSE(p.TypeCheck(nullptr));
}
