// Variable files: export, import under every import mode, refused files.

#include <varmodel/VarXml.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;

namespace {

// "name:TYPE:=init" entries of a group, in order.
QStringList describe(const CGlobalVarContainer* group)
{
    QStringList out;
    // A null group becomes a marker entry, so a group missing after an import shows up as a
    // readable list mismatch instead of a crash.
    if (!group)
        return {QStringLiteral("<no group>")};
    for (const CBaseDB* var : group->GetVarList()) {
        QString text = var->GetName() + QLatin1Char(':') + var->GetDisplayType();
        // The initial value is appended only when there is one: a gives "a:INT:=1", while b, which
        // has none, gives just "b:WORD".
        if (!var->GetInitValue().isEmpty())
            text += QStringLiteral(":=") + var->GetInitValue();
        out << text;
    }
    return out;
}

class VarXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // usable directory and a project that built.
        ASSERT_TRUE(m_dir.isValid());
        CGlobalFunc::SetOptionsInfo(new COptionsInfo);
        // The three variables of G1 differ in what the file must carry: a has an initial value, b
        // an address and a non-ASCII comment, r the retain flag.
        m_b.group(QStringLiteral("G1"),
                  QStringLiteral("VAR_GLOBAL a : INT := 1; b AT %MW4 : WORD; (* 计数 *) END_VAR VAR_GLOBAL RETAIN "
                                 "r : REAL; END_VAR"))
            .group(QStringLiteral("Extra"), QStringLiteral("VAR_GLOBAL e : BOOL; END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT := 7; END_VAR"), QString());
        ASSERT_TRUE(m_b.ok()) << m_b.errors().join('\n').toStdString();
    }
    void TearDown() override { CGlobalFunc::SetOptionsInfo(nullptr); }

    CGlobalVarContainer* group(const QString& name) const
    {
        // The map is keyed by upper-case names, hence toUpper; a name that is not there gives
        // null, which the tests use to check absence. Programs are found here too: "Main" is
        // looked up as "MAIN".
        return CAppGlobalFunc::GetStation()->GroupMap().value(name.toUpper());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The project after the export: G1 changed, Extra removed, Main changed.
    void changeProject()
    {
        CGlobalVarContainer* g1 = group(QStringLiteral("G1"));
        int err = 0;
        // Replaces the INT variable a by a DINT one. This has to come before the initial value is
        // set, so that the 5 lands on the new variable.
        g1->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("a"), QStringLiteral("DINT"), err), true);
        g1->FindVarByName(QStringLiteral("a"))->SetInitValue(QStringLiteral("5"));
        g1->RemoveVar(QStringLiteral("r"), true);
        // The variable c exists only in the project and not in the exported file, so its fate
        // after an import tells clearing from adding.
        g1->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("c"), QStringLiteral("LREAL"), err));
        ASSERT_TRUE(CAppGlobalFunc::DeleteGlobalGroup(QStringLiteral("Extra")));
        group(QStringLiteral("Main"))->FindVarByName(QStringLiteral("n"))->SetInitValue(QStringLiteral("9"));
    }

    QTemporaryDir m_dir;
    ScriptedUiHost m_ui;
    ProjectBuilder m_b;
};

TEST_F(VarXmlTest, ExportThroughTheFileDialogWritesUtf8Xml)
{
    // The name is given without an extension, and the export is expected to end up in vars.xml.
    const QString file = path(QStringLiteral("vars"));
    // The answer has to be queued before the export opens its dialog.
    m_ui.expectFile(QStringLiteral("导出变量"), {file});
    VarXmlExport exporter;
    // The group is asked for as "g1" but must appear in the file as "G1": the lookup ignores case
    // and the stored spelling is written.
    ASSERT_TRUE(exporter.saveVarToXmlFile({QStringLiteral("g1"), QStringLiteral("Main")}));
    EXPECT_EQ(CAppGlobalFunc::GetVarXmlPath(), m_dir.path() + QLatin1Char('/'));
    QFile f(file + QStringLiteral(".xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<VarList version=\"1\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Group name=\"G1\" flag=\"1\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Pou name=\"Main\">")));
    // Matched as one piece, so attribute order and the empty init attribute count as well. The
    // comment text matches only if the file really is UTF-8, since the bytes were decoded that
    // way.
    EXPECT_TRUE(text.contains(QStringLiteral("name=\"b\" type=\"WORD\" init=\"\" addr=\"%MW4\" comment=\"计数\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("name=\"r\" type=\"REAL\" init=\"\" addr=\"\" comment=\"\" kks=\"\" retain=\"1\"")));

    // Cancelled dialog and unknown groups write nothing.
    m_ui.expectFile(QStringLiteral("导出变量"), {});
    EXPECT_FALSE(exporter.saveVarToXmlFile({QStringLiteral("G1")}));
    QString error;
    EXPECT_FALSE(VarXmlExport::writeFile(path(QStringLiteral("none.xml")), {QStringLiteral("Nope")}, &error));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.xml"))));
}

TEST_F(VarXmlTest, RoundTripUnderEachImportMode)
{
    const QString file = path(QStringLiteral("vars.xml"));
    // Written before the project is changed, so the file holds a as INT 1, r, Extra and n as 7.
    // Every pass of the loop below imports this same file.
    ASSERT_TRUE(VarXmlExport::writeFile(file, {QStringLiteral("G1"), QStringLiteral("Extra"), QStringLiteral("Main")}));

    struct Mode {
        quint8 importMode;  // 0 clear, 1 add
        quint8 sameMode;    // 1 overwrite, 0 skip
        QStringList g1;
        QString mainInit;
    };
    // After clearing, no variable of the same name is left, so both clear rows expect the file's
    // content and c is gone. When adding, c stays and r returns in both rows; only the same-name
    // setting decides whether a ends as INT 1 or stays DINT 5, and whether n is 7 or 9.
    const Mode modes[] = {
        {0, 1, {"a:INT:=1", "b:WORD", "r:REAL"}, "7"},
        {0, 0, {"a:INT:=1", "b:WORD", "r:REAL"}, "7"},
        {1, 1, {"a:INT:=1", "b:WORD", "c:LREAL", "r:REAL"}, "7"},
        {1, 0, {"a:DINT:=5", "b:WORD", "c:LREAL", "r:REAL"}, "9"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(testing::Message() << "import mode " << int(mode.importMode) << ", same " << int(mode.sameMode));
        // An import alters the project, so each pass builds its own; group() then finds the groups
        // of this newest project.
        ProjectBuilder fresh;  // a project like the exported one
        fresh.group(QStringLiteral("G1"),
                    QStringLiteral("VAR_GLOBAL a : INT := 1; b AT %MW4 : WORD; END_VAR VAR_GLOBAL RETAIN r : REAL; END_VAR"))
            .group(QStringLiteral("Extra"), QStringLiteral("VAR_GLOBAL e : BOOL; END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT := 7; END_VAR"), QString());
        ASSERT_TRUE(fresh.ok());
        changeProject();
        CGlobalFunc::GetOptionsInfo()->SetVarImportMode(mode.importMode);
        CGlobalFunc::GetOptionsInfo()->SetSameVarImportMode(mode.sameMode);
        // Set to 1 beforehand so that the 0 expected after the import proves the import cleared
        // it.
        CAppGlobalFunc::SetCompileProjectFlag(1);
        // Attached after changeProject, so the edits made there are not counted. One signal is
        // expected for the whole import, although it touches several groups.
        QSignalSpy changed(fresh.station(), &CStation::notifyGlobalVarGroupChanged);

        VarXmlImport importer;
        ASSERT_EQ(importer.ReadContent(QDir::toNativeSeparators(file)), VarXmlImport::Ok);
        EXPECT_EQ(describe(group(QStringLiteral("G1"))), mode.g1);
        const CBaseDB* b = group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("b"));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->GetAddress(), QStringLiteral("%MW4"));
        // changeProject removed r, so its retain flag can only have come from the file.
        EXPECT_EQ(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("r"))->GetRetain(), vp::Retain::Retain);
        EXPECT_EQ(group(QStringLiteral("Main"))->FindVarByName(QStringLiteral("n"))->GetInitValue(), mode.mainInit);
        // Extra was gone: the import brings it back as a new group.
        EXPECT_EQ(importer.addedGroups, QStringList{QStringLiteral("Extra")});
        EXPECT_EQ(describe(group(QStringLiteral("Extra"))), QStringList{QStringLiteral("e:BOOL")});
        EXPECT_EQ(group(QStringLiteral("Extra"))->GetGroupFlag(), vp::GroupFlag::Common);
        // The expected value of n also tells whether the import wrote to Main: 7 comes from the
        // file and lists the POU as changed, 9 means n was skipped and the list stays empty.
        if (mode.mainInit == QLatin1String("7"))
            EXPECT_EQ(importer.changedPous, QStringList{QStringLiteral("Main")});
        else
            EXPECT_TRUE(importer.changedPous.isEmpty());
        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
        importer.ClearImportInfo();
        EXPECT_TRUE(importer.addedGroups.isEmpty());
    }
}

TEST_F(VarXmlTest, BadFilesAndBadVariables)
{
    // Returns the path so that a call can be nested in ReadContent; the file is closed when f goes
    // out of scope, before the importer opens it. EXPECT is used because a gtest ASSERT cannot
    // stand in a function that returns a value.
    auto write = [this](const QString& name, const QByteArray& content) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path(name);
    };
    const QStringList before = describe(group(QStringLiteral("G1")));
    VarXmlImport importer;
    EXPECT_EQ(importer.ReadContent(path(QStringLiteral("missing.xml"))), VarXmlImport::FileError);
    // Cut off in the middle: nothing is imported, not even the first group.
    EXPECT_EQ(importer.ReadContent(write(QStringLiteral("cut.xml"),
                                         "<VarList version=\"1\"><Group name=\"New\" flag=\"1\"><Var name=\"x\" type=\"INT\"/>"
                                         "</Group><Group name=\"G1\"><Var name=\"z\" ")),
              VarXmlImport::FormatError);
    // The group New is complete before the cut, so its absence shows that the project is not
    // touched until the whole file has been read.
    EXPECT_FALSE(group(QStringLiteral("New")));
    // Well-formed XML with a different root element is refused with the same result as broken XML.
    EXPECT_EQ(importer.ReadContent(write(QStringLiteral("other.xml"), "<Other/>")), VarXmlImport::FormatError);
    EXPECT_EQ(describe(group(QStringLiteral("G1"))), before);

    // Variables that cannot be made are skipped one by one.
    CGlobalFunc::GetOptionsInfo()->SetVarImportMode(1);
    CGlobalFunc::GetOptionsInfo()->SetSameVarImportMode(1);
    // Skipped variables do not make the import fail: the result is still Ok, and only the counts
    // tell of them.
    EXPECT_EQ(importer.ReadContent(write(QStringLiteral("mixed.xml"),
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VarList version=\"1\">"
                                         "<Group name=\"G1\" flag=\"1\">"
                                         "<Var name=\"ok1\" type=\"TIME\" init=\"T#1s\"/>"
                                         "<Var name=\"bad type\" type=\"INT\"/>"
                                         "<Var name=\"t2\" type=\"Nonsense\"/>"
                                         "<Var name=\"t3\" type=\"INT\" addr=\"%QQ1\"/>"
                                         "<Var name=\"e\" type=\"INT\"/>"
                                         "</Group><Pou name=\"Ghost\"><Var name=\"g\" type=\"INT\"/></Pou></VarList>")),
              VarXmlImport::Ok);
    EXPECT_EQ(importer.importedCount(), 1);
    // The five are the name with a blank, the unknown type, the address %QQ1, e, whose name is
    // taken in another group, and g, whose POU Ghost is not in the project. The refused files read
    // earlier with this importer add nothing to the counts.
    EXPECT_EQ(importer.skippedCount(), 5);
    // Only name, type and init were given for ok1, so the other attributes may be left out of a
    // file.
    EXPECT_TRUE(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("ok1")));
    // "e" belongs to the group Extra.
    EXPECT_FALSE(group(QStringLiteral("G1"))->FindVarByName(QStringLiteral("e")));
}

}  // namespace
