// The shared functions: POU lookup across project and libraries, the
// declaration import with its result codes, the declaration writers of the
// exchange file, XML escaping, output forwarding, and the printer, screen
// and zoom values.

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QPrinter>
#include <QXmlStreamReader>

#include <memory>

using vp::test::ProjectBuilder;

namespace {

// A library container that knows one POU.
class OneLibrary : public CBaseLibContainer {
public:
    // Held by value, so the pointer handed out through found is good only while this container
    // lives.
    CPOU pou;
    bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& found) override
    {
        // Ignores outer blanks and case, so "mc_move" finds MC_Move. On a miss neither libFile nor
        // found is written.
        if (name.trimmed().compare(pou.GetPOUName(), Qt::CaseInsensitive) != 0)
            return false;
        libFile = QStringLiteral("Motion.vlk");
        found = &pou;
        return true;
    }
};

// Turns variables into texts such as "n:INT", so that a whole container compares with a literal
// list in one check. The order of the variables counts too.
QStringList namesOf(const QList<CBaseDB*>& vars)
{
    QStringList names;
    for (const CBaseDB* v : vars)
        names << v->GetName() + QLatin1Char(':') + v->GetDisplayType();
    return names;
}

// The text an XML reader finds in "<i><![CDATA[" text "]]></i>".
QString throughCdata(const QString& text)
{
    // readElementText joins neighbouring CDATA sections, so a text that the writer had to split
    // around "]]>" comes back in one piece.
    QXmlStreamReader r(QStringLiteral("<i><![CDATA[") + text + QStringLiteral("]]></i>"));
    r.readNextStartElement();
    const QString read = r.readElementText();
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return read;
}

}  // namespace

TEST(GetPOU, ProjectChildThenLibrary)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QString(), vp::PouLang::SFC)
        .child(QStringLiteral("Main"), QStringLiteral("Step1"), vp::PouType::Action, vp::PouLang::ST, QString())
        .pou(QStringLiteral("FUNCTION_BLOCK Valve VAR_INPUT x : BOOL; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    OneLibrary lib;
    lib.pou.SetPOUName(QStringLiteral("MC_Move"));
    b.station()->SetBaseLibContainer(&lib);

    // Starts as true, so the project hit below passes only if the lookup really writes false.
    bool fromLibrary = true;
    EXPECT_EQ(CGlobalFunc::GetPOU(QStringLiteral(" valve "), fromLibrary), b.pouNamed(QStringLiteral("Valve")));
    EXPECT_FALSE(fromLibrary);
    // A child POU is addressed as parent.child, again ignoring case. The father check shows that
    // the action of Main was found and not some other POU of that name.
    CPOU* action = CGlobalFunc::GetPOU(QStringLiteral("main.step1"), fromLibrary);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetFatherPOU(), b.pouNamed(QStringLiteral("Main")));
    EXPECT_EQ(CGlobalFunc::GetPOU(QStringLiteral("mc_move"), fromLibrary), &lib.pou);
    EXPECT_TRUE(fromLibrary);
    // The flag still holds true from the library hit, so a miss has to reset it as well.
    EXPECT_EQ(CGlobalFunc::GetPOU(QStringLiteral("Nowhere"), fromLibrary), nullptr);
    EXPECT_FALSE(fromLibrary);
    EXPECT_EQ(CGlobalFunc::GetPOU(QString()), nullptr);
    // lib is declared after the builder and is therefore destroyed first; detaching it keeps the
    // station from holding a pointer to a dead container.
    b.station()->SetBaseLibContainer(nullptr);
}

TEST(GetPOU, NoStationNoPOU)
{
    // A precondition, not a result: a station left behind by another test would make the lookup
    // below meaningless.
    ASSERT_EQ(CAppGlobalFunc::GetStation(), nullptr);
    bool fromLibrary = true;
    EXPECT_EQ(CGlobalFunc::GetPOU(QStringLiteral("Main"), fromLibrary), nullptr);
    EXPECT_FALSE(fromLibrary);
}

// The interface texts of exchange files and what becomes of them.
TEST(ImportPOUVar, ResultCodesAndWhatTheyLeave)
{
    struct Case {
        const char* name;
        quint8 typeBefore;
        QString text;
        int result;
        quint8 type;           // the POU type handed back
        const char* returnType;
        const char* description;
        QStringList locals;    // name:type of the POU's variables afterwards
        QStringList group;     // of the program's own group (none: empty)
    };
    // Result 0 is an import, 1 a text that does not parse, 2 a text that parses but cannot be
    // taken, such as an unknown type or a name used twice. Names clash regardless of case and
    // across blocks: a in VAR_INPUT and A in VAR give 2. For a program, VAR and VAR_GLOBAL go to
    // the program's group while VAR_INPUT stays with the POU, so n and g land in the group and
    // start in the locals.
    const QList<Case> cases = {
        {"program", vp::PouType::FunctionBlock,
         QStringLiteral("PROGRAM Main (* 主程序 *)\nVAR n : INT; END_VAR\nVAR_GLOBAL g : BOOL; END_VAR\n"
                        "VAR_INPUT start : BOOL; END_VAR"),
         0, vp::PouType::Program, "", "主程序", {"start:BOOL"}, {"n:INT", "g:BOOL"}},
        {"function block", vp::PouType::Program,
         QStringLiteral("FUNCTION_BLOCK Main\nVAR_INPUT a : BOOL; END_VAR\nVAR_OUTPUT q : DINT; END_VAR\n"
                        "VAR_IN_OUT io : WORD; END_VAR\nVAR t : TIME; END_VAR"),
         0, vp::PouType::FunctionBlock, "", "", {"a:BOOL", "q:DINT", "io:WORD", "t:TIME"}, {}},
        {"function with return type", vp::PouType::FunctionBlock,
         QStringLiteral("FUNCTION Main : REAL (* 换算 *)\nVAR_INPUT x : INT; END_VAR"),
         0, vp::PouType::Function, "REAL", "换算", {"x:INT"}, {}},
        {"blocks without a header keep the type", vp::PouType::FunctionBlock,
         QStringLiteral("VAR_INPUT x : INT; END_VAR"), 0, vp::PouType::FunctionBlock, "keep", "keep", {"x:INT"}, {}},
        {"syntax error", vp::PouType::FunctionBlock,
         QStringLiteral("FUNCTION_BLOCK Main\nVAR_INPUT a : BOOL END_VAR"), 1, vp::PouType::FunctionBlock, "keep",
         "keep", {}, {}},
        {"unknown type", vp::PouType::FunctionBlock,
         QStringLiteral("FUNCTION_BLOCK Main\nVAR_INPUT a : BOOL; b : NoSuchType; END_VAR"), 2,
         vp::PouType::FunctionBlock, "keep", "keep", {}, {}},
        {"duplicate name", vp::PouType::FunctionBlock,
         QStringLiteral("FUNCTION_BLOCK Main\nVAR_INPUT a : BOOL; END_VAR\nVAR A : INT; END_VAR"), 2,
         vp::PouType::FunctionBlock, "keep", "keep", {}, {}},
        {"duplicate in a program", vp::PouType::Program,
         QStringLiteral("PROGRAM Main\nVAR n : INT; END_VAR\nVAR_GLOBAL N : INT; END_VAR"), 2,
         vp::PouType::Program, "keep", "keep", {}, {}},
        {"global block in a function block", vp::PouType::FunctionBlock,
         QStringLiteral("FUNCTION_BLOCK Main\nVAR_GLOBAL g : INT; END_VAR"), 2, vp::PouType::FunctionBlock, "keep",
         "keep", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project and POU for each case, so a group made by one import cannot satisfy or
        // disturb the next.
        ProjectBuilder b;
        auto pou = std::make_unique<CPOU>();
        pou->SetPOUName(QStringLiteral("Main"));
        pou->SetPOUType(c.typeBefore);
        uchar type = c.typeBefore;
        // The outputs start with a marker text. A header without return type or comment overwrites
        // it with an empty text, while a refused import or a text without a header leaves "keep"
        // standing.
        QString returnType = QStringLiteral("keep");
        QString description = QStringLiteral("keep");
        EXPECT_EQ(CGlobalFunc::ImportPOUVar(pou.get(), c.text, type, returnType, description), c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(returnType, QString::fromUtf8(c.returnType));
        EXPECT_EQ(description, QString::fromUtf8(c.description));
        EXPECT_EQ(namesOf(pou->GetLocalVarContainer()->AllVars()), c.locals);
        // The group map is keyed by the upper-case name, so the group of program Main is found
        // under MAIN.
        CGlobalVarContainer* group = b.station()->GetDBContainer().GroupMap().value(QStringLiteral("MAIN"));
        if (c.group.isEmpty()) {
            EXPECT_EQ(group, nullptr) << "a refused import leaves no group behind";
        } else {
            ASSERT_NE(group, nullptr);
            // The flag marks the group as a program's own; a common group of the same name would
            // not do, as the next test shows.
            EXPECT_EQ(group->GetGroupFlag(), vp::GroupFlag::Program);
            EXPECT_EQ(namesOf(group->GetVarList()), c.group);
        }
    }
}

TEST(ImportPOUVar, RefusesWhatItCannotTake)
{
    uchar type = 0;
    QString returnType, description;
    const QString text = QStringLiteral("PROGRAM Main\nVAR n : INT; END_VAR");
    // A null POU is answered with the same code 2 as a declaration that cannot be taken.
    EXPECT_EQ(CGlobalFunc::ImportPOUVar(nullptr, text, type, returnType, description), 2);

    ProjectBuilder b;
    b.group(QStringLiteral("Main"), QStringLiteral("VAR_GLOBAL other : INT; END_VAR"));
    CPOU pou;
    pou.SetPOUName(QStringLiteral("Main"));
    // The program's group name belongs to a common group: not the program's to fill.
    EXPECT_EQ(CGlobalFunc::ImportPOUVar(&pou, text, type, returnType, description), 2);
    // Still only the variable other: the refused import did not add n to the foreign group.
    EXPECT_EQ(b.station()->GetDBContainer().GroupMap().value(QStringLiteral("MAIN"))->GetVarList().size(), 1);
}

// What the writers give reads back through the import to the same variables.
TEST(DeclarationWriters, ExportReadsBackThroughTheImport)
{
    // The declarations gather what a writer can lose: an initial value, a comment, a user type, a
    // RETAIN block, an array, and a string whose value holds the end mark of a CDATA section.
    ProjectBuilder b;
    b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("PROGRAM Main VAR n : INT := 5; (* 计数 *) p : Point; END_VAR "
                            "VAR RETAIN total : UDINT; END_VAR"),
             QString())
        .pou(QStringLiteral("FUNCTION_BLOCK Valve VAR_INPUT open : BOOL; END_VAR VAR_OUTPUT s : STRING(8) := 'a]]>b'; "
                            "END_VAR VAR t : ARRAY[1..3] OF INT; END_VAR"),
             QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();

    // A program's variables are written from its group, those of a function block from the POU's
    // local container, hence the two writers.
    CGlobalVarContainer* mainGroup = b.station()->GetDBContainer().GroupMap().value(QStringLiteral("MAIN"));
    ASSERT_NE(mainGroup, nullptr);
    const QString programText = CGlobalFunc::GlobalVarToXMLString(mainGroup);
    const QString fbText = CGlobalFunc::LocalVarToXMLString(b.pouNamed(QStringLiteral("Valve"))->GetLocalVarContainer());
    EXPECT_TRUE(CGlobalFunc::GlobalVarToXMLString(nullptr).isEmpty());
    EXPECT_TRUE(CGlobalFunc::LocalVarToXMLString(nullptr).isEmpty());
    // The string value that holds "]]>" cannot end the CDATA section early.
    EXPECT_FALSE(fbText.contains(QLatin1String("a]]>b")));
    EXPECT_TRUE(throughCdata(fbText).contains(QLatin1String("a]]>b")));

    // Into a second project, as an import would.
    ProjectBuilder second;
    // Point has to exist here before the import; otherwise p : Point would be an unknown type and
    // the result 2 instead of 0.
    second.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"));
    CPOU program;
    program.SetPOUName(QStringLiteral("Main"));
    CPOU fb;
    fb.SetPOUName(QStringLiteral("Valve"));
    uchar type = 0;
    QString returnType, description;
    // The writers give only the variable blocks, so the POU header is put in front before the text
    // is read back.
    ASSERT_EQ(CGlobalFunc::ImportPOUVar(&program, QStringLiteral("PROGRAM Main\n") + throughCdata(programText), type,
                                        returnType, description),
              0)
        << programText.toStdString();
    ASSERT_EQ(CGlobalFunc::ImportPOUVar(&fb, QStringLiteral("FUNCTION_BLOCK Valve\n") + throughCdata(fbText), type,
                                        returnType, description),
              0)
        << fbText.toStdString();

    CGlobalVarContainer* importedGroup = second.station()->GetDBContainer().GroupMap().value(QStringLiteral("MAIN"));
    ASSERT_NE(importedGroup, nullptr);
    // Writing the imported variables again must give the very same text. That covers attributes
    // which are not checked one by one, such as RETAIN and the array bounds.
    EXPECT_EQ(CGlobalFunc::GlobalVarToXMLString(importedGroup), programText);
    EXPECT_EQ(CGlobalFunc::LocalVarToXMLString(fb.GetLocalVarContainer()), fbText);
    CBaseDB* n = importedGroup->FindVarByName(QStringLiteral("n"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetInitValue(), QStringLiteral("5"));
    EXPECT_EQ(n->GetComment(), QStringLiteral("计数"));
}

TEST(XMLEncodeString, EscapesTheFiveCharacters)
{
    EXPECT_EQ(CGlobalFunc::XMLEncodeString(QStringLiteral("a<b>&\"c\"'d' 中文")),
              QStringLiteral("a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos; 中文"));
    // A text that already looks escaped is escaped once more. Skipping it would turn a literal
    // "&amp;" into "&" when it is read back.
    EXPECT_EQ(CGlobalFunc::XMLEncodeString(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    EXPECT_TRUE(CGlobalFunc::XMLEncodeString(QString()).isEmpty());
    // Whatever the text, an XML reader gets it back unchanged from an element.
    const QString text = QStringLiteral("<x a=\"1\">]]>&lt;</x> ' 注释");
    // The text goes through an attribute and an element, since quotes matter in the one and "]]>"
    // is not allowed as plain text in the other.
    QXmlStreamReader r(QStringLiteral("<d a=\"") + CGlobalFunc::XMLEncodeString(text) + QStringLiteral("\">") +
                       CGlobalFunc::XMLEncodeString(text) + QStringLiteral("</d>"));
    ASSERT_TRUE(r.readNextStartElement());
    EXPECT_EQ(r.attributes().value(QLatin1String("a")).toString(), text);
    EXPECT_EQ(r.readElementText(), text);
    EXPECT_FALSE(r.hasError());
}

TEST(Output, FormsReachTheProjectModelsRouting)
{
    CDisplayInfoMgr* mgr = CDisplayInfoMgr::getInstance();
    QStringList seen;
    // Builds one recorder per window. The window number is copied into the inner lambda because
    // the parameter is gone once record returns, while seen is shared by reference. An entry reads
    // window|mode|message, for example "1|1|general".
    auto record = [&seen](int window) {
        return [&seen, window](CDisplayInfo& info) {
            seen << QStringLiteral("%1|%2|%3").arg(window).arg(info.getDisplayMode()).arg(info.getDispalyMsg());
        };
    };
    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(mgr, &CDisplayInfoMgr::send2CompileInfoWindow, record(0));
    connections << QObject::connect(mgr, &CDisplayInfoMgr::send2GeneralOutputInfoWindow, record(1));
    connections << QObject::connect(mgr, &CDisplayInfoMgr::sendFindInfoWindow, record(2));

    // With the text alone the output goes to the general window in mode 1. The syntax check below
    // shares window 0 with the compile output, and its Replace arrives as mode 0.
    CGlobalFunc::OutputInformation(QStringLiteral("general"));
    CGlobalFunc::OutputInformation(QStringLiteral("check"), vp::OutputWindow::SyntaxCheck, true, true,
                                   vp::DisplayMode::Replace);
    // Clearing travels the same way as a message: mode 2 with an empty text.
    CGlobalFunc::OutputClearAll(vp::OutputWindow::Find);
    CError error;
    error.SetErrorContent(QStringLiteral("x"));
    CGlobalFunc::OutputInformation(&error);
    CFind find;
    CGlobalFunc::OutputInformation(&find);
    // A null error is dropped without a signal, so the six calls of this test leave five entries.
    CGlobalFunc::OutputInformation(static_cast<CError*>(nullptr));
    // The manager is shared by the whole process and the recorders refer to the local list, so
    // they must be gone before this test returns.
    for (const auto& c : connections)
        QObject::disconnect(c);

    ASSERT_EQ(seen.size(), 5) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("1|1|general"));
    EXPECT_EQ(seen[1], QStringLiteral("0|0|check"));
    EXPECT_EQ(seen[2], QStringLiteral("2|2|"));
    // Only window and mode are compared, as the rest of the text is put together from the error
    // object.
    EXPECT_TRUE(seen[3].startsWith(QLatin1String("0|1|")));
    EXPECT_TRUE(seen[4].startsWith(QLatin1String("2|1|")));
}

TEST(ScreenAndPrinter, ValuesKeptForTheEditors)
{
    qputenv("VP_PRINTER_DPI", "300");
    // Drops a printer made earlier in the process, so that the next request creates one that takes
    // up the resolution set above.
    CGlobalFunc::ReleasePrinterInstance();
    QPrinter* printer = CGlobalFunc::GetPrinterInstance();
    ASSERT_NE(printer, nullptr);
    // The second request returns the same object: one printer is kept until it is released.
    EXPECT_EQ(printer, CGlobalFunc::GetPrinterInstance());
    EXPECT_EQ(printer->logicalDpiX(), 300);
    CGlobalFunc::SetSysDPIInfo(printer->logicalDpiX(), printer->logicalDpiY());
    int x = 0, y = 0;
    CGlobalFunc::GetSysDPIInfo(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    CGlobalFunc::ReleasePrinterInstance();
    // The variable belongs to the whole process, so it is removed once the printer that used it is
    // released.
    qunsetenv("VP_PRINTER_DPI");

    CGlobalFunc::SetUseNewGridWidthFlag(true);
    EXPECT_TRUE(CGlobalFunc::GetUseNewGridWidthFlag());
    CGlobalFunc::SetUseNewGridWidthFlag(false);
    EXPECT_FALSE(CGlobalFunc::GetUseNewGridWidthFlag());
}

// The screen values behind the CFC grid: neutral until set, and from the
// two DPIs once they are.
TEST(ScreenAndPrinter, TheChartGridsScreenValues)
{
    // The values are static, and the test above leaves 300 behind when it runs in the same
    // process, hence the explicit 96.
    CGlobalFunc::SetSysDPIInfo(96, 96);
    EXPECT_DOUBLE_EQ(CGlobalFunc::GetSysZoomScale(96), 1.0);
    EXPECT_DOUBLE_EQ(CGlobalFunc::GetDpiRational(), 1.0);
    EXPECT_TRUE(CGlobalFunc::IsSameDPI());
    EXPECT_FALSE(CGlobalFunc::GetNewVersionFlag());
    EXPECT_FALSE(CGlobalFunc::IsCFCChanged());
    // The scale is current/96 and the rational current/old: 144 over 96 gives 1.5 for both, 96
    // over 192 gives 1.0 and 0.5. A current value of 0 or an old value of -1 falls back to 1.0
    // instead of dividing, yet the two DPIs still count as different.
    const struct {
        int current, old;
        double scale, rational;
        bool same;
    } cases[] = {{144, 96, 1.5, 1.5, false}, {96, 192, 1.0, 0.5, false}, {120, 120, 1.25, 1.0, true},
                 {0, 96, 1.0, 1.0, false},   {96, -1, 1.0, 1.0, false}};
    for (const auto& c : cases) {
        CGlobalFunc::SetSysDPIInfo(c.current, c.current);
        CGlobalFunc::SetOldSysDPIInfo(c.old, c.old);
        int x = 0, y = 0;
        CGlobalFunc::GetOldSysDPIInfo(x, y);
        EXPECT_EQ(x, c.old);
        EXPECT_DOUBLE_EQ(CGlobalFunc::GetSysZoomScale(c.current), c.scale) << c.current;
        EXPECT_DOUBLE_EQ(CGlobalFunc::GetDpiRational(), c.rational) << c.current << "/" << c.old;
        EXPECT_EQ(CGlobalFunc::IsSameDPI(), c.same) << c.current << "/" << c.old;
    }
    // Puts the static values back to neutral for the tests that follow in this process.
    CGlobalFunc::SetSysDPIInfo(96, 96);
    CGlobalFunc::SetOldSysDPIInfo(96, 96);
    CGlobalFunc::SetNewVersionFlag(true);
    EXPECT_TRUE(CGlobalFunc::GetNewVersionFlag());
    CGlobalFunc::SetNewVersionFlag(false);
    CGlobalFunc::SetCFCChanged(true);
    EXPECT_TRUE(CGlobalFunc::IsCFCChanged());
    CGlobalFunc::SetCFCChanged(false);
}

TEST(UpdateTypeViewForLib, AnnouncesTheLibraryTypes)
{
    CGlobalFunc::UpdateTypeViewForLib();  // without a station: nothing happens
    ProjectBuilder b;
    // Only the key is announced, so a null type is enough for this entry.
    b.station()->LibTypeMap().insert(QStringLiteral("AXIS_REF"), nullptr);
    QList<QStringList> seen;
    QObject::connect(b.station(), &CStation::notifyTypeChanged, [&seen](QStringList names) { seen << names; });
    CGlobalFunc::UpdateTypeViewForLib();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0), QStringList{QStringLiteral("AXIS_REF")});
    // Takes the null entry out again before the builder tears the station down.
    b.station()->LibTypeMap().clear();
}

// Text widths in the view font: empty is 0, longer is wider, bold is not
// narrower, a larger size is wider.
TEST(GlobalFunc, StringWidthFollowsTheViewFont)
{
    // The view font is global. The checks below are all EXPECTs, which do not leave the function,
    // so the restore at the end is reached.
    const tagFont saved = CAppGlobalFunc::GetViewFont();
    EXPECT_EQ(CGlobalFunc::GetStringWidth(QString()), 0);
    const int one = CGlobalFunc::GetStringWidth(QStringLiteral("M"));
    const int three = CGlobalFunc::GetStringWidth(QStringLiteral("MMM"));
    EXPECT_GT(one, 0);
    EXPECT_GT(three, one);
    tagFont bold = saved;
    bold.weight = 700;
    CAppGlobalFunc::SetViewFont(bold);
    // Not strictly greater, because in a font with fixed advance widths the bold letters may be
    // just as wide.
    EXPECT_GE(CGlobalFunc::GetStringWidth(QStringLiteral("MMM")), three);
    // Starts again from the saved font and not from the bold one, so that size is the only
    // difference.
    tagFont large = saved;
    large.size = saved.size * 2;
    CAppGlobalFunc::SetViewFont(large);
    EXPECT_GT(CGlobalFunc::GetStringWidth(QStringLiteral("MMM")), three);
    CAppGlobalFunc::SetViewFont(saved);
}
