// The library container: loading, lookups, installation into the open
// document, dependencies, auto-update collection, samples, the tree widget.

#include <libstore/CLibContainer.h>
#include <libstore/CLibRecord.h>
#include <libstore/CLibTreeWidget.h>

#include <serialize/ProjectFile.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;

namespace {

// Describes one library file for writeLibrary. Empty fields are skipped there, so a test fills in
// only what it needs.
struct LibSpec {
    QString file;
    QString types;               // TYPE ... END_TYPE texts, separated by ';;'
    QStringList pous;            // declarations
    QString groupName;
    QString groupVars;
    QStringList uses;            // referenced libraries
};

// Writes a library file with vp::ProjectFile from a builder's station; the
// document identity of the open test project is kept.
QString writeLibrary(const QString& dir, const LibSpec& spec)
{
    // Building a library changes the global document info, so it is saved here and put back once
    // the inner block has destroyed the builder. Otherwise the open project would carry the
    // library's name and type.
    const vp::DocumentInfo before = CAppGlobalFunc::GetDocumentInfo();
    QString path = QDir(dir).filePath(spec.file);
    {
        ProjectBuilder b;
        b.project(QFileInfo(spec.file).completeBaseName(), vp::ProjectType::Library);
        if (!spec.types.isEmpty())
            for (const QString& t : spec.types.split(QStringLiteral(";;")))
                b.type(t);
        for (const QString& pou : spec.pous)
            b.pou(pou, QString());
        if (!spec.groupName.isEmpty())
            b.group(spec.groupName, spec.groupVars);
        for (const QString& used : spec.uses)
            b.library(used);
        // EXPECT is used because a fatal ASSERT needs a function that returns void.
        EXPECT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
        const vp::ProjectFile::Result r = vp::ProjectFile::write(path, *b.station(), true);
        EXPECT_TRUE(r.ok()) << r.detail.toStdString();
    }
    CAppGlobalFunc::SetDocumentInfo(before);
    return path;
}

// Gives each test an installation with a Library folder, an open project named Plant and a
// container registered both with the project's station and globally. Messages for the general
// output window are collected in m_lines, so tests can check what was reported.
class LibStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        m_libDir = m_install.filePath(QStringLiteral("Library"));
        ASSERT_TRUE(QDir().mkpath(m_libDir));
        m_project = std::make_unique<ProjectBuilder>();
        m_project->project(QStringLiteral("Plant"));
        // The station's pointer serves lookups through the document; the global one serves code
        // that asks CAppGlobalFunc, such as the tree widget and the free SetLibConfig.
        m_project->station()->SetBaseLibContainer(&m_libs);
        CAppGlobalFunc::SetLibContainer(&m_libs);
        connect();
    }
    void TearDown() override
    {
        // The listener captures this, so it goes first, and messages from the clean-up no longer
        // reach m_lines.
        QObject::disconnect(m_output);
        // Closed while the project still exists, so that the installed copies are taken out of a
        // live station. Only then are the global pointer and the builder with its station let go.
        m_libs.ClosePrj();
        CAppGlobalFunc::SetLibContainer(nullptr);
        m_project.reset();
        CAppGlobalFunc::GetNeedUpdateLib()->clear();
        // The map is global and holds plain pointers, so the lists are deleted before clear()
        // drops them. Leftovers would be seen by the next test.
        qDeleteAll(*CAppGlobalFunc::GetLibDependMap());
        CAppGlobalFunc::GetLibDependMap()->clear();
        CAppGlobalFunc::SetPRGRefLibPath(QString());
    }
    void connect()
    {
        m_output = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow,
                                    [this](CDisplayInfo& info) { m_lines << info.getDispalyMsg(); });
    }
    CStation* station() const { return m_project->station(); }

    // Holds one of each kind of content, a structure, a function block, a function and a variable
    // group, so that each can be checked after loading.
    LibSpec motorLibrary() const
    {
        LibSpec spec;
        spec.file = QStringLiteral("MotorLib.vlk");
        spec.types = QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE");
        spec.pous = QStringList{QStringLiteral("FUNCTION_BLOCK FB_Motor VAR_INPUT run : BOOL; END_VAR "
                                               "VAR_OUTPUT speed : INT; END_VAR"),
                                QStringLiteral("FUNCTION Scale : INT VAR_INPUT v : INT; END_VAR")};
        spec.groupName = QStringLiteral("MotorVars");
        spec.groupVars = QStringLiteral("VAR_GLOBAL gLimit : INT := 100; END_VAR");
        return spec;
    }

    vp::test::InstallFixture m_install;
    QString m_libDir;
    CLibContainer m_libs;
    std::unique_ptr<ProjectBuilder> m_project;
    QStringList m_lines;
    QMetaObject::Connection m_output;
};

TEST_F(LibStoreTest, LibraryIsFoundByNameInAnyCaseAndInstalledIntoTheDocument)
{
    writeLibrary(m_libDir, motorLibrary());
    // A declaration of the library's type, read before the library was there.
    vp::VarRecord record;
    // The type is unknown at this point, so the variable gets the type id Gone and has to change
    // once the library is installed.
    record.name = QStringLiteral("pt");
    record.typeText = QStringLiteral("Point");
    CGlobalVarContainer* g1 = CAppGlobalFunc::NewGlobalVarGroup(QStringLiteral("G1"), true);
    ASSERT_TRUE(g1);
    g1->AddCommonVar(vp::makeDeclaration(record));
    ASSERT_EQ(g1->FindVarByName(QStringLiteral("pt"))->GetTypeID(), vp::TypeId::Gone);

    QMap<QString, QString> loaded, failed;
    // The name differs from MotorLib.vlk in case but has the same key. The fourth argument asks
    // for a reference in the station, which is checked further down.
    ASSERT_TRUE(m_libs.AddLib({QStringLiteral("motorlib.VLK")}, loaded, failed, true, false)) << failed.first().toStdString();
    EXPECT_EQ(loaded.keys(), QStringList{QStringLiteral("MOTORLIB.VLK")});
    EXPECT_EQ(m_libs.LibraryNames(), QStringList{QStringLiteral("MOTORLIB.VLK")});
    // Reading a library leaves the open document as it was.
    EXPECT_EQ(CAppGlobalFunc::GetStation(), station());
    EXPECT_EQ(CAppGlobalFunc::GetDocumentInfo().projectName, QStringLiteral("Plant"));
    EXPECT_EQ(CAppGlobalFunc::GetDocumentInfo().projectType, vp::ProjectType::Project);
    ASSERT_TRUE(m_libs.LoadedLibraries().value(QStringLiteral("MOTORLIB.VLK")));
    EXPECT_EQ(m_libs.LoadedLibraries().value(QStringLiteral("MOTORLIB.VLK"))->FileName(), QStringLiteral("MotorLib.vlk"));

    // The three spellings differ in case and outer blanks and must lead to the same function
    // block, since lookups trim and upper-case the name.
    for (const QString& name : {QStringLiteral("FB_Motor"), QStringLiteral("fb_motor"), QStringLiteral(" FB_MOTOR ")}) {
        QString libFile;
        CPOU* pou = nullptr;
        ASSERT_TRUE(m_libs.GetPOUAndLibName(name, libFile, pou)) << name.toStdString();
        EXPECT_EQ(libFile, QStringLiteral("MotorLib.vlk"));
        ASSERT_TRUE(pou);
        EXPECT_EQ(pou->GetPOUType(), vp::PouType::FunctionBlock);
    }
    EXPECT_TRUE(m_libs.IsLibPOU(QStringLiteral("SCALE")));
    EXPECT_EQ(m_libs.FindPOUFromLib(QStringLiteral("scale"))->GetPOUType(), vp::PouType::Function);
    EXPECT_FALSE(m_libs.IsLibPOU(QStringLiteral("NOPE")));
    EXPECT_EQ(CAppGlobalFunc::IsUserFBTypeInLibrary(QStringLiteral("fb_motor")), 1);

    // Types, the exported group (flag 2) and the reference reach the document.
    ASSERT_TRUE(station()->LibTypeMap().contains(QStringLiteral("POINT")));
    CGlobalVarContainer* libGroup = station()->GroupMap().value(QStringLiteral("MOTORVARS"));
    ASSERT_TRUE(libGroup);
    EXPECT_EQ(libGroup->GetGroupFlag(), vp::GroupFlag::Library);
    EXPECT_EQ(libGroup->FindVarByName(QStringLiteral("GLIMIT"))->GetInitValue(), QStringLiteral("100"));
    ASSERT_EQ(station()->LibraryRefs().size(), 1);
    // The reference holds the spelling on disk, not the "motorlib.VLK" that was asked for.
    EXPECT_EQ(station()->LibraryRefs().first().fileName, QStringLiteral("MotorLib.vlk"));
    // Fetched from the group again, because installing makes the declarations anew and the name
    // now belongs to a CStructDB object.
    CBaseDB* pt = g1->FindVarByName(QStringLiteral("pt"));
    EXPECT_EQ(pt->GetTypeID(), vp::TypeId::Struct);
    EXPECT_STREQ(pt->metaObject()->className(), "CStructDB");

    // A variable of the library's FB can be made now.
    int err = -1;
    std::unique_ptr<CBaseDB> inst(CAppGlobalFunc::MakeVars(QStringLiteral("m1"), QStringLiteral("FB_Motor"), err));
    ASSERT_TRUE(inst) << err;
    EXPECT_STREQ(inst->metaObject()->className(), "CFunctionBlockDB");

    // Closing the document's libraries takes them out of its station again.
    m_libs.ClosePrj();
    EXPECT_TRUE(m_libs.LibraryNames().isEmpty());
    EXPECT_FALSE(station()->LibTypeMap().contains(QStringLiteral("POINT")));
    EXPECT_FALSE(station()->GroupMap().contains(QStringLiteral("MOTORVARS")));
    EXPECT_FALSE(m_libs.IsLibPOU(QStringLiteral("FB_MOTOR")));
    // The document's own group stays, but its variable falls back to the unresolved type it had
    // before loading.
    EXPECT_EQ(g1->FindVarByName(QStringLiteral("pt"))->GetTypeID(), vp::TypeId::Gone);
}

TEST_F(LibStoreTest, MissingAndDamagedFilesAreReportedAndTheOthersLoad)
{
    writeLibrary(m_libDir, motorLibrary());
    // A sound library with one payload byte changed.
    QFile good(QDir(m_libDir).filePath(QStringLiteral("MotorLib.vlk")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    // XOR with a non-zero value changes the byte whatever it held, and the file keeps its length.
    bytes[bytes.size() - 3] = char(bytes.at(bytes.size() - 3) ^ 0x5a);
    QFile damaged(QDir(m_libDir).filePath(QStringLiteral("Damaged.vlk")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();
    // A project file is no library.
    {
        // Written from the open project's station under a library's suffix, so the content has to
        // give it away.
        const vp::ProjectFile::Result r =
            vp::ProjectFile::write(QDir(m_libDir).filePath(QStringLiteral("Project.vlk")), *station(), false);
        ASSERT_TRUE(r.ok());
    }

    QMap<QString, QString> loaded, failed;
    // The good library stands last, so it loads only if the three failures before it do not end
    // the run. The result is still false because some names failed.
    EXPECT_FALSE(m_libs.AddLib({QStringLiteral("Missing.vlk"), QStringLiteral("Damaged.vlk"),
                                QStringLiteral("Project.vlk"), QStringLiteral("MotorLib.vlk")},
                               loaded, failed, false, false));
    EXPECT_EQ(loaded.keys(), QStringList{QStringLiteral("MOTORLIB.VLK")});
    EXPECT_EQ(failed.value(QStringLiteral("Missing.vlk")), QStringLiteral("文件不存在！"));
    EXPECT_EQ(failed.value(QStringLiteral("Damaged.vlk")), QStringLiteral("文件已损坏，无法打开！"));
    EXPECT_EQ(failed.value(QStringLiteral("Project.vlk")), QStringLiteral("文件已损坏，无法打开！"));
    EXPECT_TRUE(m_libs.IsLibPOU(QStringLiteral("FB_MOTOR")));
    // One message for each failure, in the order of the names; the library that loaded adds none.
    ASSERT_EQ(m_lines.size(), 3);
    EXPECT_TRUE(m_lines.at(0).contains(QStringLiteral("Missing.vlk")));
    EXPECT_TRUE(m_lines.at(0).contains(QStringLiteral("文件不存在！")));
    EXPECT_TRUE(m_lines.at(1).contains(QStringLiteral("Damaged.vlk")));

    // Silent: the caller reports.
    m_lines.clear();
    failed.clear();
    EXPECT_FALSE(m_libs.AddLib({QStringLiteral("Missing.vlk")}, loaded, failed, false, true));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(m_lines.isEmpty());
}

TEST_F(LibStoreTest, ReferencesAreSearchedByFileNameOnlyAndCatalogueNamesResolve)
{
    // A library outside every library folder must not be reached through
    // a relative path in a reference.
    const QString outside = m_install.filePath(QStringLiteral("Outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    LibSpec spec = motorLibrary();
    spec.file = QStringLiteral("Evil.vlk");
    writeLibrary(outside, spec);
    QMap<QString, QString> loaded, failed;
    // The name is cut down to Evil.vlk, which no library folder holds. The failure is still filed
    // under the full text that was passed in.
    EXPECT_FALSE(m_libs.AddLib({QStringLiteral("../Outside/Evil.vlk")}, loaded, failed, false, true));
    EXPECT_EQ(failed.value(QStringLiteral("../Outside/Evil.vlk")), QStringLiteral("文件不存在！"));

    // The software version's library folder and a catalogue name.
    spec.file = QStringLiteral("Standard.vlk");
    writeLibrary(m_libDir, spec);
    tagLibCatalogs catalogs;
    catalogs.entries.append(tagLibCatalog{QStringLiteral("StdLib"), QStringLiteral("Standard.vlk"), QStringLiteral("System")});
    // The free function finds m_libs through the global pointer set in SetUp and also keeps the
    // catalogue for later containers.
    SetLibConfig(&catalogs);
    EXPECT_EQ(m_libs.GetLibConfig().entries.size(), 1);
    // Without a suffix the name is matched against the catalogue: "stdlib" meets StdLib and leads
    // to Standard.vlk, whose key is STANDARD.VLK.
    EXPECT_TRUE(m_libs.AddLib({QStringLiteral("stdlib")}, loaded, failed, false, true));
    EXPECT_TRUE(loaded.contains(QStringLiteral("STANDARD.VLK")));
    EXPECT_TRUE(m_libs.IsSystemLibrary(QStringLiteral("STANDARD.vlk")));
    tagLibCatalogs none;
    // The kept catalogue outlives this test's container, so it is emptied for the tests that
    // follow.
    SetLibConfig(&none);
}

// A <- B <- C and A <- D: B and D use A, C uses B.
class DependencyTest : public LibStoreTest {
protected:
    // Writes the four files. C names its dependency as "b.VLK", so the chain resolves only if case
    // is ignored in references.
    void writeChain()
    {
        LibSpec a;
        a.file = QStringLiteral("A.vlk");
        a.types = QStringLiteral("TYPE Pair : STRUCT l : INT; r : INT; END_STRUCT END_TYPE");
        a.pous = QStringList{QStringLiteral("FUNCTION_BLOCK FB_A VAR_INPUT x : INT; END_VAR")};
        writeLibrary(m_libDir, a);
        LibSpec b;
        b.file = QStringLiteral("B.vlk");
        b.pous = QStringList{QStringLiteral("FUNCTION_BLOCK FB_B VAR inner : INT; END_VAR")};
        b.uses = QStringList{QStringLiteral("A.vlk")};
        writeLibrary(m_libDir, b);
        LibSpec c;
        c.file = QStringLiteral("C.vlk");
        c.pous = QStringList{QStringLiteral("FUNCTION FUN_C : INT VAR_INPUT v : INT; END_VAR")};
        c.uses = QStringList{QStringLiteral("b.VLK")};
        writeLibrary(m_libDir, c);
        LibSpec d;
        d.file = QStringLiteral("D.vlk");
        d.pous = QStringList{QStringLiteral("FUNCTION FUN_D : INT VAR_INPUT v : INT; END_VAR")};
        d.uses = QStringList{QStringLiteral("A.vlk")};
        writeLibrary(m_libDir, d);
    }
    void setWritten(const QString& file, const QDateTime& when)
    {
        QFile f(QDir(m_libDir).filePath(file));
        // ReadWrite keeps the content, which WriteOnly alone would empty; setFileTime needs an
        // open file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
};

TEST_F(DependencyTest, LoadingALibraryLoadsWhatItUsesAndKnowsItsDependants)
{
    writeChain();
    QMap<QString, QString> loaded, failed;
    ASSERT_TRUE(m_libs.AddLib({QStringLiteral("C.vlk"), QStringLiteral("D.vlk")}, loaded, failed, false, false));
    // C is asked for first, but A and then B are loaded ahead of it. D finds A already loaded, so
    // A appears once.
    EXPECT_EQ(m_libs.LibraryNames(),
              (QStringList{QStringLiteral("A.VLK"), QStringLiteral("B.VLK"), QStringLiteral("C.VLK"), QStringLiteral("D.VLK")}));
    EXPECT_EQ(m_libs.GetDependencies(QStringLiteral("c.vlk")), QStringList{QStringLiteral("B.VLK")});
    EXPECT_EQ(m_libs.GetDependants(QStringLiteral("A.vlk"), false),
              (QStringList{QStringLiteral("B.VLK"), QStringLiteral("D.VLK")}));
    // "A" has no suffix and becomes A.vlk. The search is breadth first: A gives B and D, then B
    // gives C, so C stands last.
    EXPECT_EQ(m_libs.GetDependants(QStringLiteral("A"), true),
              (QStringList{QStringLiteral("B.VLK"), QStringLiteral("D.VLK"), QStringLiteral("C.VLK")}));
    EXPECT_TRUE(m_libs.GetDependants(QStringLiteral("C.vlk"), true).isEmpty());
}

TEST_F(DependencyTest, AutoUpdateCollectsTheOutdatedLibrariesAndTheWholeClosureOfDependants)
{
    writeChain();
    // An hour back, so that the offsets below stay in the past. With B at 0, A at 5, and C and D
    // at 10 seconds, B alone is older than a library it uses.
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    setWritten(QStringLiteral("B.vlk"), base);
    setWritten(QStringLiteral("C.vlk"), base.addSecs(10));
    setWritten(QStringLiteral("D.vlk"), base.addSecs(10));
    setWritten(QStringLiteral("A.vlk"), base.addSecs(5));  // A changed after B was written
    CAppGlobalFunc::SetPRGRefLibPath(m_libDir);

    ASSERT_TRUE(m_libs.CollectAutoUpdateLibName());
    // B is older than A; C uses B, so it follows; D was written after A.
    EXPECT_EQ(*CAppGlobalFunc::GetNeedUpdateLib(), (QStringList{QStringLiteral("B.vlk"), QStringLiteral("C.vlk")}));
    QMap<QString, QStringList*>* depends = CAppGlobalFunc::GetLibDependMap();
    ASSERT_TRUE(depends->value(QStringLiteral("A.VLK")));
    // Failing A must drop C too, not only its direct users.
    QStringList usersOfA = *depends->value(QStringLiteral("A.VLK"));
    // Sorted because the test fixes which users are listed, not their order.
    usersOfA.sort();
    EXPECT_EQ(usersOfA, (QStringList{QStringLiteral("B.vlk"), QStringLiteral("C.vlk"), QStringLiteral("D.vlk")}));
    EXPECT_EQ(*depends->value(QStringLiteral("B.VLK")), QStringList{QStringLiteral("C.vlk")});
    EXPECT_FALSE(depends->contains(QStringLiteral("C.VLK")));

    // Nothing newer than its users: nothing to do.
    setWritten(QStringLiteral("A.vlk"), base.addSecs(-100));
    ASSERT_TRUE(m_libs.CollectAutoUpdateLibName());
    EXPECT_TRUE(CAppGlobalFunc::GetNeedUpdateLib()->isEmpty());

    CAppGlobalFunc::SetPRGRefLibPath(m_install.filePath(QStringLiteral("NoSuchFolder")));
    // A folder that does not exist makes the call fail, and the map from the run before must not
    // remain.
    EXPECT_FALSE(m_libs.CollectAutoUpdateLibName());
    EXPECT_TRUE(CAppGlobalFunc::GetLibDependMap()->isEmpty());
}

TEST_F(LibStoreTest, SampleProjectsAreListedWithTheirDescriptions)
{
    const QString samples = QDir(m_libDir).filePath(QStringLiteral("SampleProject"));
    ASSERT_TRUE(QDir().mkpath(samples));
    // The two Conveyor files must give one entry. readme.txt and VP_Bad.XML do not fit the name
    // pattern.
    for (const char* name : {"VP_Mixer_ST.XML", "VP_Conveyor_LD.XML", "VP_Conveyor_ST.xml", "readme.txt", "VP_Bad.XML"}) {
        QFile f(QDir(samples).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile desc(QDir(samples).filePath(QStringLiteral("SampleDesc.ini")));
    ASSERT_TRUE(desc.open(QIODevice::WriteOnly));
    desc.write(QStringLiteral("[Description]\nConveyor=传送带控制\n").toUtf8());
    desc.close();

    m_libs.LoadSamples();
    // The list follows the sorted file names, not the order in which the files were created.
    EXPECT_EQ(m_libs.GetSampleList(), (QStringList{QStringLiteral("Conveyor"), QStringLiteral("Mixer")}));
    EXPECT_EQ(m_libs.GetSampleDescMap().value(QStringLiteral("Conveyor")), QStringLiteral("传送带控制"));
    // A sample without a line in SampleDesc.ini stays out of the map and does not get an empty
    // text.
    EXPECT_FALSE(m_libs.GetSampleDescMap().contains(QStringLiteral("Mixer")));
}

TEST_F(LibStoreTest, TreeListsLibrariesAndPousAndDragsTheFunctionBlockName)
{
    writeLibrary(m_libDir, motorLibrary());
    // Created before a library is loaded and without setContainer, so it takes the global
    // container and connects to its change signal in the constructor.
    CLibTreeWidget tree;
    tree.resize(280, 220);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    ASSERT_TRUE(m_libs.AddLib({QStringLiteral("MotorLib.vlk")}));
    // The tree follows the container.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* lib = tree.topLevelItem(0);
    EXPECT_EQ(lib->text(0), QStringLiteral("MotorLib.vlk"));
    EXPECT_EQ(lib->data(0, vp::ItemRole::NodeType).toInt(), vp::NodeType::Library);
    ASSERT_EQ(lib->childCount(), 2);
    EXPECT_EQ(lib->child(0)->text(0), QStringLiteral("FB_Motor(FB)"));
    EXPECT_EQ(lib->child(1)->text(0), QStringLiteral("Scale(FUN)"));
    tree.expandAll();
    tree.show();
    EXPECT_FALSE(vp::test::saveScreenshot(&tree, QStringLiteral("libstore_CLibTreeWidget")).isEmpty());

    // Drag data: the POU name under the library drag format.
    QTreeWidgetItem* fb = tree.findPouItem(QStringLiteral("fb_motor"));
    ASSERT_TRUE(fb);
    EXPECT_EQ(tree.pouOfItem(fb), m_libs.FindPOUFromLib(QStringLiteral("FB_MOTOR")));
    // The inner index is the library's row, the outer one its first child, FB_Motor.
    const QModelIndex fbIndex = tree.model()->index(0, 0, tree.model()->index(0, 0));
    EXPECT_TRUE(tree.model()->flags(fbIndex) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(tree.model()->flags(tree.model()->index(0, 0)) & Qt::ItemIsDragEnabled);
    // The caller owns the data object. The library row further down gives null, since it is not a
    // POU item.
    std::unique_ptr<QMimeData> mime(tree.model()->mimeData({fbIndex}));
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("application/x-FBOrFUNName")});
    EXPECT_EQ(mime->data(QStringLiteral("application/x-FBOrFUNName")), QByteArray("FB_Motor"));
    EXPECT_FALSE(tree.model()->mimeData({tree.model()->index(0, 0)}));

    // Double click names the POU; Return opens it in the library browser.
    QSignalSpy text(&tree, &CLibTreeWidget::mouseDoubleItemText);
    // This spy stores a CPOU* argument, which needs the metatype that the tree's constructor
    // registers.
    QSignalSpy open(&tree, &CLibTreeWidget::openLibWorkWin);
    const QRect fbRect = tree.visualItemRect(fb);
    // Valid only because the tree was expanded before; a child of a collapsed item has no
    // rectangle.
    ASSERT_TRUE(fbRect.isValid());
    // A mouse's events: a click, the second press as a double click, its release.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, fbRect.center());
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, fbRect.center());
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, fbRect.center());
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), QStringLiteral("FB_Motor"));
    tree.setCurrentItem(fb);
    // Works on the current item, which is why that is set first. MotorLib.vlk is not a system
    // library, so opening is allowed.
    tree.OnOpenPou();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("FB_Motor"));

    m_libs.ClosePrj();
    // Closing emits the change signal and the tree empties itself; fb and lib point to deleted
    // items from here on.
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

}  // namespace
