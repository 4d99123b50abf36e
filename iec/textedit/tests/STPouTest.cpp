// The ST POU: its check, compile, stream, XML body and breakpoints.
#include "TextEditTestSupport.h"

#include <iectextedit/CSTPOU.h>

#include <base/Local8.h>
#include <projdata/CBreakPoint.h>
#include <projdata/Messages.h>
#include <serialize/ProjectFile.h>
#include <xcg/XcgApi.h>

#include <QDataStream>
#include <QFile>

using vp::test::FakeLink;

namespace {

QStringList recordTexts(CPOU* pou)
{
    QStringList out;
    for (const CError* e : pou->GetErrorList())
        out << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An existing file is truncated, so the import tests can reuse one path. The bytes are on disk
// once f is destroyed on return. A failed ASSERT_TRUE leaves only this helper: the failure is
// recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST_F(TextEditTest, CheckListsEveryErrorWithItsLine)
{
    main->setSTCode(QStringLiteral("x := 1;\ny := ;\nundefinedName := 2;"));
    EXPECT_FALSE(main->CheckPOUErrors());
    const QStringList records = recordTexts(main);
    ASSERT_GE(records.size(), 2);
    // The record starts with the error number, so this tests the number's first digit; the line
    // stands in the text after 行号.
    EXPECT_TRUE(records.at(0).startsWith(QStringLiteral("2"))) << records.at(0).toStdString();
    EXPECT_TRUE(records.at(0).contains(QStringLiteral(" 行号2"))) << records.at(0).toStdString();
    EXPECT_TRUE(records.last().contains(QStringLiteral(" 行号3"))) << records.last().toStdString();
    int warnings = 0, errors = 0;
    main->GetCountOfWarningAndError(warnings, errors);
    EXPECT_EQ(errors, records.size());
    // A compile of a faulty text does not reach the code generator.
    EXPECT_FALSE(main->CompilePOU());
}

TEST_F(TextEditTest, ProgramFunctionBlockAndFunctionCompile)
{
    main->setSTCode(QStringLiteral("(* 计数 *)\nx := x + 1;\nfb1(IN := TRUE);\ny := f(x);\ns := fs(x);"));
    block->setSTCode(QStringLiteral("IF IN THEN cnt := cnt + 1; END_IF\nOUT := cnt > 10;"));
    fun->setSTCode(QStringLiteral("f := v * 2;"));
    funS->setSTCode(QStringLiteral("fs := INT_TO_STRING(v);"));
    // Main is compiled first, although the block and the functions it calls are not compiled yet,
    // so their declarations have to be enough. funS stays last because the test after the loop
    // reads the entrance that the last compile left.
    for (CSTPOU* pou : {main, block, fun, funS}) {
        EXPECT_TRUE(pou->CheckPOUErrors()) << recordTexts(pou).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(pou->CompilePOU()) << pou->GetPOUName().toStdString() << " "
                                        << recordTexts(pou).join(QLatin1Char('\n')).toStdString() << " "
                                        << XcgLastError().toStdString();
        EXPECT_FALSE(pou->GetX86ObjMemFile()->isEmpty()) << pou->GetPOUName().toStdString();
        EXPECT_TRUE(pou->IsPOUCompiled());
        EXPECT_EQ(vp::xcg::LastEntrance().result, 0);
    }
    // The function's parameters: the input, then the hidden result buffer.
    EXPECT_EQ(vp::xcg::LastEntrance().pouName, QStringLiteral("fs"));
}

TEST_F(TextEditTest, InstructionListIsKeptButNotCompiled)
{
    CSTPOU* il = addPou(QStringLiteral("PROGRAM IlProg VAR a : INT; END_VAR"), vp::PouLang::IL);
    il->setSTCode(QStringLiteral("LD a\nST a"));
    EXPECT_FALSE(il->CheckPOUErrors());
    EXPECT_EQ(recordTexts(il), QStringList{QStringLiteral("2507 不支持指令表语言")});
    EXPECT_FALSE(il->CompilePOU());
    EXPECT_EQ(il->getSTCode(), QStringLiteral("LD a\nST a"));
}

TEST_F(TextEditTest, TheProjectKeepsTheTextByteForByte)
{
    // The text holds what a careless writer would damage: the end mark of a CDATA section, both CR
    // LF and a lone LF, a tab, and characters outside ASCII.
    const QString text = QStringLiteral("(* 中文注释 ]]> *)\r\nx := 1; // 行尾\n\ty := 2;");
    main->setSTCode(text);
    const QString path = dir.filePath(QStringLiteral("P.vpk"));
    vp::ProjectFile::WriteOptions plain;
    plain.compress = false;
    ASSERT_TRUE(vp::ProjectFile::write(path, *project->station(), false, plain).ok());

    CStation copy;
    ASSERT_TRUE(vp::ProjectFile::read(path, copy).ok());
    auto* loaded = qobject_cast<CSTPOU*>(copy.POUs().Lookup(QStringLiteral("Main")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(vp::local8::encode(loaded->getSTCode()), vp::local8::encode(text));

    // A stream cut inside the text does not read.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        main->save(out);
    }
    // QDataStream writes a QString as big-endian UTF-16, so U+4E2D and U+6587 appear as 4E 2D 65
    // 87.
    const QByteArray needle = QByteArray::fromHex("4e2d6587");  // 中文 as the stream writes it
    const int inside = bytes.indexOf(needle);
    ASSERT_GT(inside, 0);
    // Keeping inside + 2 bytes ends the stream after 4E 2D. The string's length field still
    // announces more than follows, so load has to notice the short read.
    QDataStream cut(bytes.left(inside + 2));
    CSTPOU broken;
    EXPECT_FALSE(broken.load(cut));
    // A project file cut inside the text is refused; the open model stays.
    const QByteArray file = readAll(path);
    writeFile(path, file.left(file.size() - 20));
    // The damaged file is read into the station in use, not into a copy. Main must then be the
    // same object, not merely an equal one.
    CStation* station = project->station();
    EXPECT_FALSE(vp::ProjectFile::read(path, *station).ok());
    EXPECT_EQ(main->getSTCode(), text);
    EXPECT_EQ(station->POUs().Lookup(QStringLiteral("Main")), main);
}

TEST_F(TextEditTest, XmlExportOfAProgram)
{
    main->SetPOUDesc(QStringLiteral("主程序 & <控制>"));
    main->SetXMLPaperSize(QStringLiteral("A4"));
    // A CDATA section cannot contain its own end mark, so the writer closes the section after the
    // two brackets and opens a new one before the angle bracket; a reader joins the two again.
    main->setSTCode(QStringLiteral("x := 1; (* ]]> *)\ny := 2;"));
    QTemporaryDir out;
    // Only the last component's suffix is replaced.
    QDir(out.path()).mkpath(QStringLiteral("d.x"));
    // The directory has a dot and the file name has none: replacing from the last dot of the whole
    // path would turn d.x/Main into d.xml.
    ASSERT_TRUE(main->ExportXMLPOUContent(out.filePath(QStringLiteral("d.x/Main")), 0));
    const QByteArray written = readAll(out.filePath(QStringLiteral("d.x/Main.xml")));
    const QString path = main->GetPOUPath(QStringLiteral("\\"), QStringLiteral("/"));
    const QString declarations = CGlobalFunc::GlobalVarToXMLString(station()->GroupMap().value(QStringLiteral("MAIN")));
    // The document's own lines end in CR LF, while the line break inside the ST text stays a lone
    // LF. The two-argument arg fills both places in one pass, so a %2 in the path would not be
    // replaced.
    const QByteArray expected = vp::local8::encode(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
                       "<pou>\r\n"
                       "\t<path><![CDATA[%1]]></path>\r\n"
                       "\t<name>Main</name>\r\n"
                       "\t<secondName></secondName>\r\n"
                       "\t<description>主程序 &amp; &lt;控制&gt;</description>\r\n"
                       "\t<flags>2048</flags>\r\n"
                       "\t<auto-sort>1</auto-sort>\r\n"
                       "\t<amendtime></amendtime>\r\n"
                       "\t<downloadtime></downloadtime>\r\n"
                       "\t<modifier></modifier>\r\n"
                       "\t<PouPaperSize>A4</PouPaperSize>\r\n"
                       "\t<PouPrintType>0</PouPrintType>\r\n"
                       "\t<interface>\r\n"
                       "<![CDATA[PROGRAM Main\r\n%2]]>\r\n"
                       "\t</interface>\r\n"
                       "\t<st><![CDATA[x := 1; (* ]]]]><![CDATA[> *)\ny := 2;]]></st>\r\n"
                       "</pou>\r\n")
            .arg(path, declarations));
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(path.contains(QStringLiteral("程序块"))) << path.toStdString();
    EXPECT_TRUE(written.contains(vp::local8::encode(QStringLiteral("主程序"))));

    // Import into another POU: the text comes back byte for byte.
    other->setSTCode(QString());
    EXPECT_EQ(CSTPOU::ImportXMLPOUContent(other, out.filePath(QStringLiteral("d.x/Main.xml"))), 0);
    EXPECT_EQ(other->getSTCode(), main->getSTCode());
}

TEST_F(TextEditTest, XmlImportRefusals)
{
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    const QString bare = dir.filePath(QStringLiteral("bare.xml"));
    // The pou element is never closed, so this is not well-formed XML and gives 2, although a
    // complete st element precedes the break.
    writeFile(broken, QByteArray("<?xml version=\"1.0\"?>\r\n<pou><st><![CDATA[x := 1;]]></st>"));
    // This one is well-formed but has no st element, which gives 4.
    writeFile(bare, QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<pou><name>M</name></pou>\r\n"));
    const struct {
        QString path;
        int result;
    } rows[] = {
        {dir.filePath(QStringLiteral("missing.xml")), 1}, {QString(), 1}, {broken, 2}, {bare, 4}};
    other->setSTCode(QStringLiteral("kept"));
    for (const auto& row : rows) {
        EXPECT_EQ(CSTPOU::ImportXMLPOUContent(other, row.path), row.result) << row.path.toStdString();
        EXPECT_EQ(other->getSTCode(), QStringLiteral("kept"));
    }
    // With a target the same file gives 4, so 1 here shows that a null POU is refused before the
    // content counts.
    EXPECT_EQ(CSTPOU::ImportXMLPOUContent(nullptr, bare), 1);
}

// A file beyond the size the import reads whole, or a device that never
// ends, is refused (1) with the size message in the operation log; the
// text stays.
TEST_F(TextEditTest, XmlImportOfHugeFilesIsRefused)
{
    const QString huge = dir.filePath(QStringLiteral("huge.xml"));
    writeFile(huge, QByteArray("<?xml version=\"1.0\"?>\r\n<pou><st><![CDATA[x := 1;]]></st></pou>\r\n"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 64 << 20 is 67108864 bytes, so the file is one byte over the limit; resize keeps the
        // document at the start and lengthens the file.
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));  // sparse: the size is what counts
    }
    // The operation log goes beside the (saved) project.
    CAppGlobalFunc::SetProjectFileDir(dir.path() + QLatin1Char('/'));
    CAppGlobalFunc::SetIsNewProject(0);
    ASSERT_FALSE(CAppGlobalFunc::GetOperationLogPath().isEmpty());
    // /dev/zero reports a size of 0, so a test of the file size does not stop it; the limit has to
    // hold while reading as well.
    for (const QString& path : {huge, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        other->setSTCode(QStringLiteral("kept"));
        EXPECT_EQ(CSTPOU::ImportXMLPOUContent(other, path), 1);
        EXPECT_EQ(other->getSTCode(), QStringLiteral("kept"));
        EXPECT_TRUE(QString::fromUtf8(readAll(CAppGlobalFunc::GetOperationLogPath()))
                        .contains(QStringLiteral("文件%1超过64MB，无法读取！").arg(path)));
    }
    // The directory is global and dir is deleted with the fixture, so a later test would otherwise
    // inherit a path that is gone.
    CAppGlobalFunc::SetProjectFileDir(QString());
}

TEST_F(TextEditTest, XmlImportOfCutAndMutatedFiles)
{
    // An exported file cut at every length and with bytes overwritten: each
    // import gives 0, 2 or 4, and a refused one leaves the text alone.
    main->setSTCode(QStringLiteral("(* 注释 *)\nx := 1;\ny := x + 2;"));
    const QString source = dir.filePath(QStringLiteral("Main"));
    ASSERT_TRUE(main->ExportXMLPOUContent(source, 0));
    const QByteArray exported = readAll(source + QStringLiteral(".xml"));
    ASSERT_FALSE(exported.isEmpty());
    QList<QByteArray> inputs;
    for (int length = 0; length < exported.size(); length += 7)
        inputs << exported.left(length);
    // A list of characters, unlike a string literal, has no closing NUL, so sizeof gives the 8
    // bytes listed. 0x81 can begin a two-byte GBK character, and 0xFF cannot occur in one.
    const char noise[] = {'\0', '<', '>', '&', ']', '\x81', '\xFF', '\x20'};
    for (int at = 0; at < exported.size(); at += 13) {
        QByteArray mutated = exported;
        // Positions are 13 apart and the noise byte moves on with each: 0 gets the NUL, 13 the
        // opening angle bracket, and 104 the NUL again, as 104 / 13 = 8 and 8 % 8 = 0.
        mutated[at] = noise[(at / 13) % int(sizeof(noise))];
        inputs << mutated;
    }
    const QString path = dir.filePath(QStringLiteral("in.xml"));
    for (const QByteArray& input : inputs) {
        // Set anew each time, because an accepted input has replaced the text in its round.
        other->setSTCode(QStringLiteral("kept"));
        writeFile(path, input);
        const int result = CSTPOU::ImportXMLPOUContent(other, path);
        EXPECT_TRUE(result == 0 || result == 2 || result == 4) << result;
        if (result != 0)
            EXPECT_EQ(other->getSTCode(), QStringLiteral("kept"));
        other->CheckPOUErrors();  // whatever came in is checked without harm
    }

    // Bytes that are no GBK inside the text arrive as replacement
    // characters, and a NUL is refused as the XML it is not.
    const struct {
        // The NUL row gives its length, 7 + 1 + 7 = 15, since a QByteArray made from a plain
        // literal would end at the NUL. The concatenation into the file keeps it.
        QByteArray body;
        int result;
    } rows[] = {
        {QByteArray("x := 1; (* \x81\x20\xFF *)"), 0},
        {QByteArray("x := 1;\0y := 2;", 15), 2},
    };
    for (const auto& row : rows) {
        other->setSTCode(QStringLiteral("kept"));
        writeFile(path, "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<pou><st><![CDATA[" + row.body + "]]></st></pou>\r\n");
        EXPECT_EQ(CSTPOU::ImportXMLPOUContent(other, path), row.result);
        if (row.result == 0)
            EXPECT_TRUE(other->getSTCode().startsWith(QStringLiteral("x := 1; (* "))) << other->getSTCode().toStdString();
        else
            EXPECT_EQ(other->getSTCode(), QStringLiteral("kept"));
    }
}

TEST_F(TextEditTest, BreakpointsReachTheContainers)
{
    main->setSTCode(QStringLiteral("x := 1;\ny := 2;\nx := 3;"));
    bool exists = false;
    EXPECT_TRUE(main->SwitchBpState(2, exists));
    EXPECT_TRUE(exists);
    ASSERT_NE(station()->UserBPs().Find(QStringLiteral("Main"), 2), nullptr);
    EXPECT_TRUE(main->SetBPState(2, false));
    EXPECT_EQ(main->BreakpointLines(), (QList<QPair<int, bool>>{{2, false}}));
    EXPECT_TRUE(main->SwitchBpState(2, exists));
    EXPECT_FALSE(exists);
    EXPECT_TRUE(main->BreakpointLines().isEmpty());

    // Online a new breakpoint goes to the controller at once.
    goOnline();
    // goOnline cleared the link's records at its end, so a SetBreakpoints seen below stems from
    // this call.
    EXPECT_TRUE(main->AddBP(3));
    EXPECT_TRUE(link->services().contains(vp::online::Service::SetBreakpoints));
    EXPECT_NE(station()->UserBPs().Find(QStringLiteral("Main"), 3), nullptr);
}

TEST_F(TextEditTest, RenamesTouchIdentifiersOnly)
{
    main->setSTCode(QStringLiteral("x := f(x); (* f *) s := 'f'; ff := 1; F := 2;"));
    // The rename ignores case, so F becomes g too, but it passes over the comment, the quoted text
    // and the longer name ff.
    main->ChangeBoxName(QStringLiteral("f"), QStringLiteral("g"));
    EXPECT_EQ(main->getSTCode(), QStringLiteral("x := g(x); (* f *) s := 'f'; ff := 1; g := 2;"));
    // With 1 as the last argument the call leaves the text as it is; the same names with 0 rename.
    main->UpdateBox(QStringLiteral("g"), QStringLiteral("h"), QString(), 1);
    EXPECT_TRUE(main->getSTCode().contains(QStringLiteral("g(x)")));
    main->UpdateBox(QStringLiteral("g"), QStringLiteral("h"), QString(), 0);
    EXPECT_TRUE(main->getSTCode().contains(QStringLiteral("h(x)")));
}

TEST_F(TextEditTest, ARenameWithoutBothNamesChangesNoText)
{
    const QString code = QStringLiteral("x := f(x); F := 2;");
    // A name of blanks alone counts as missing, like an empty one.
    const struct {
        const char* oldName;
        const char* newName;
    } rows[] = {{"", "f"}, {"  ", "f"}, {"f", ""}, {"f", "  "}};
    for (const auto& row : rows) {
        main->setSTCode(code);
        main->UpdateBox(QLatin1String(row.oldName), QLatin1String(row.newName), QString(), 0);
        EXPECT_EQ(main->getSTCode().toStdString(), code.toStdString())
            << "'" << row.oldName << "' -> '" << row.newName << "'";
    }
}

TEST_F(TextEditTest, SearchAndReplace)
{
    main->setSTCode(QStringLiteral("x := 1;\n  xx := x + 1;"));
    station()->FindHitCount() = 0;
    EXPECT_EQ(main->OnSearch(QStringLiteral("x"), false, true), 2);
    // Without whole words xx counts twice: 1 + 2 + 1 = 4 hits against 2 before. The result covers
    // this search alone; a running total would be 6.
    EXPECT_EQ(main->OnSearch(QStringLiteral("x"), false, false), 4);
    quint8 mode = 0;
    EXPECT_TRUE(main->OnReplace(QStringLiteral("x"), QStringLiteral("z"), true, false, mode, true));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(main->getSTCode(), QStringLiteral("z := 1;\n  xx := z + 1;"));
    // Lines are numbered from 1, and a number past the last line gives an empty string.
    EXPECT_EQ(main->getSTLineCode(2), QStringLiteral("  xx := z + 1;"));
    EXPECT_EQ(main->getSTLineCode(3), QString());
}
