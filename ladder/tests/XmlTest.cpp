// LD POUs through the XML exchange file: the body written byte for byte as
// the reviewed fixture, export and import round trips (hostile texts
// included), what every refused file gives and says with the POU left as it
// was, a table of damaged files, output branches and boxes rebuilt from
// the current interfaces.

#include "LDBoxTestSupport.h"

#include <base/Local8.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/Messages.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* const kDeclarations =
    "VAR A : BOOL; B : BOOL; C : BOOL; D : BOOL; Y : BOOL; Z : BOOL; I1 : INT; I2 : INT; I3 : INT; K1 : INT; "
    "T1 : TIME; TON1 : TON; FB1 : FbIO; END_VAR";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The body lines of an exported file: from the empty line before <ld> to
// </ld>.
QByteArray bodyOf(const QByteArray& file)
{
    const int from = file.indexOf("\r\n\t<ld>");
    const int to = file.indexOf("</ld>");
    return from < 0 || to < 0 ? QByteArray() : file.mid(from, to + 5 - from);
}

QString withoutIds(const QByteArray& body)
{
    return vp::local8::decode(body).replace(QRegularExpression(QStringLiteral("<id>\\d+</id>")), QStringLiteral("<id/>"));
}

struct LdXml : ::testing::Test {
    std::unique_ptr<ldtest::BoxProject> project;
    CLDPOU* pou = nullptr;
    CLDPOU* copy = nullptr;
    QTemporaryDir dir;
    QStringList outputs;   // output window texts
    QStringList warnings;  // warning records
    QMetaObject::Connection c1, c2;

    void SetUp() override
    {
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        project->builder()
            .pou(QStringLiteral("PROGRAM XmlPrg ") + QLatin1String(kDeclarations), QString(), vp::PouLang::LD)
            .pou(QStringLiteral("PROGRAM XmlCopy ") + QLatin1String(kDeclarations), QString(), vp::PouLang::LD);
        ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join('\n').toStdString();
        pou = ldtest::ldPou(project->builder(), QStringLiteral("XmlPrg"));
        copy = ldtest::ldPou(project->builder(), QStringLiteral("XmlCopy"));
        ASSERT_TRUE(pou && copy);
        // A declared comment is written under the operands that name it.
        for (CLDPOU* p : {pou, copy}) {
            CBaseDB* a = nullptr;
            // A program's variables are those of its group.
            if (!p->LookupLocalVar(QStringLiteral("A"), a) || !a)
                p->LookupGlobalVar(QStringLiteral("A"), a);
            ASSERT_NE(a, nullptr);
            a->SetComment(QStringLiteral("启动 <按钮>"));
        }
        CAppGlobalFunc::SetProjectName(QStringLiteral("XmlLog"));
        CAppGlobalFunc::SetProjectFileDir(dir.path());
        CAppGlobalFunc::SetNewProjectFlag(0);
        c1 = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                              [this](CDisplayInfo& info) {
                                  if (const CError* e = info.getCError())
                                      warnings << e->GetErrorContent();
                                  else if (!info.getDispalyMsg().isEmpty())
                                      outputs << info.getDispalyMsg();
                              });
        c2 = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow,
                              [this](CDisplayInfo& info) {
                                  if (!info.getDispalyMsg().isEmpty())
                                      outputs << info.getDispalyMsg();
                              });
    }
    void TearDown() override
    {
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        CAppGlobalFunc::SetProjectName(QString());
        project.reset();
    }
    QString operationLog() const
    {
        return QString::fromUtf8(readAll(CAppGlobalFunc::GetOperationLogPath()));
    }
    // Exports the POU; the file's bytes.
    QByteArray exported(CLDPOU* p, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(p->ExportXMLPOUContent(path, 0));
        return readAll(CIECPOU::XMLExportFileName(path));
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    CLDElement* first(CLDPOU* p, int kind, const QString& text = QString()) const
    {
        for (CLDElement* e : p->Elements())
            if (e->GetKind() == kind && !e->IsDetached() && (text.isEmpty() || e->GetText() == text))
                return e;
        return nullptr;
    }
    // A body with every element kind and form.
    void buildEveryKind()
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou,
                                      {QStringLiteral("START: A /B (C | D A) => [=> Y ; => /Z]"),
                                       QStringLiteral("A => [B => S:Y ; /C => R:Z]"),
                                       QStringLiteral("A => I:Y"),
                                       QStringLiteral("C => Z"),
                                       QStringLiteral("A => JMP:START"),
                                       QStringLiteral("B => /JMP:START"),
                                       QStringLiteral("A => RET"),
                                       QStringLiteral("B => /RET"),
                                       QStringLiteral("<FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y"),
                                       QStringLiteral("<ADD IN0=I1 !IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y"),
                                       QStringLiteral("A => MOV(!<ADD IN0=I1 IN1=1 | OUT=> -> I3 !I2)"),
                                       QStringLiteral("<F A=I1 B=I2 | F=I3> => Y"),
                                       QStringLiteral("<TON:TON1 ~EN IN=A PT=T#100ms | ~ENO Q=Y ET=T1> => Z"),
                                       QStringLiteral("K1 => Y")},
                                      &error))
            << error.toStdString();
        pou->SetComment(QStringLiteral("主程序 & <梯形图>"));
        auto* net = static_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
        net->SetComment(QStringLiteral("第一网络"));
        // A negated set coil and a negated reset coil: flags cannot tell them
        // from a plain negated coil.
        auto* z = static_cast<CLDOutput*>(first(pou, LDOutput, QStringLiteral("Z")));
        for (CLDElement* e : pou->Elements())
            if (auto* coil = qobject_cast<CLDOutput*>(e); coil && coil->IsNegated() && coil->GetText() == "Z")
                coil->SetCoilKind(2);
        ASSERT_NE(z, nullptr);
        // A contact on a STRING constant writes text type 5.
        first(pou, LDContact, QStringLiteral("K1"))->SetText(QStringLiteral("'abc'"));
        pou->CalcRelation();
    }
};

// The body of every element kind is written as the reviewed fixture: GBK,
// CR LF before every line, tabs one per level, `flags`, `negate`,
// `enabled`, our `setreset` and `immediate`, texts encoded.
TEST_F(LdXml, EveryElementKindIsWrittenAsTheFixture)
{
    buildEveryKind();
    const QByteArray bytes = exported(pou, QStringLiteral("XmlPrg.ld"));
    // The frame ends its lines with CR LF, the body begins them with it.
    EXPECT_TRUE(bytes.contains("\t</interface>\r\n\r\n\t<ld>\r\n\t\t<comment>")) << bytes.left(200).toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n\t</ld></pou>\r\n"));
    const QByteArray body = bodyOf(bytes);
    const QString fixture = QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/every_kind_body.xml");
    if (qEnvironmentVariableIsSet("VP_WRITE_FIXTURES"))
        writeAll(fixture, body);
    const QByteArray expected = readAll(fixture);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(body, expected) << body.toStdString();
    // The Chinese texts are GBK bytes.
    EXPECT_TRUE(body.contains(vp::local8::encode(QStringLiteral("主程序 &amp; &lt;梯形图&gt;"))));
    // An empty POU comment is an empty CDATA section; the default comment is
    // a text like any other.
    pou->SetComment(QString());
    EXPECT_TRUE(exported(pou, QStringLiteral("empty")).contains("\r\n\t<ld>\r\n\t\t<comment><![CDATA[]]></comment>"));
    pou->SetComment(QString::fromUtf8(CLDPOU::kDefaultComment));
    EXPECT_TRUE(exported(pou, QStringLiteral("default"))
                    .contains(vp::local8::encode(QStringLiteral("\t\t<comment>请在此处添加注释...</comment>"))));
}

// Export, import into another POU, export again: the same body apart from
// the element IDs; a second round gives the same bytes.
TEST_F(LdXml, ExportImportExportKeepsTheBody)
{
    buildEveryKind();
    // The box feeding the assignment element of the rung shows EN and ENO,
    // as Ctrl+E in the editor gives: its pins then start at EN.
    CLDBox* add = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* box = qobject_cast<CLDBox*>(e); box && !box->IsDetached() && box->GetText() == QLatin1String("ADD"))
            if (const CLDElement* holder = pou->GetElement(box->GetParentID()); holder && holder->GetKind() == LDBracket)
                if (const CLDElement* outer = pou->GetElement(holder->GetParentID()); outer && outer->GetKind() == LDBracket)
                    add = box;
    ASSERT_NE(add, nullptr);
    {
        CLDView view(pou);
        pou->ClearChosenData(false);
        pou->SetCurrentElement(add);
        pou->SetChosenPart(1);
        pou->Selection() = {add->GetID()};
        view.getScene()->OnSwitchEN();
    }
    ASSERT_TRUE(add->GetInPin(0)->m_bShown && add->GetOutPin(0)->m_bShown);
    const QByteArray first = exported(pou, QStringLiteral("one"));
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("one.xml")), nullptr), 0)
        << outputs.join('\n').toStdString() << warnings.join('\n').toStdString();
    const QByteArray second = exported(copy, QStringLiteral("two"));
    EXPECT_EQ(withoutIds(bodyOf(second)).toStdString(), withoutIds(bodyOf(first)).toStdString());
    // Flow pins and pins holding a box show "???" after an import (and in
    // a POU an editor was opened on); the box feeding the assignment
    // element keeps its operands on IN0 and IN1.
    EXPECT_EQ(ldtest::describe(copy).remove(QStringLiteral("???")).toStdString(),
              ldtest::describe(pou).remove(QStringLiteral("???")).toStdString());
    EXPECT_TRUE(ldtest::describe(copy).contains(QStringLiteral("MOV(!<ADD/3 EN= IN0=I1 IN1=1 | ENO=")));
    // Set, reset, the negated reset coil and the immediate coil came back.
    int set = 0, reset = 0, negatedReset = 0, immediate = 0;
    for (CLDElement* e : copy->Elements())
        if (auto* coil = qobject_cast<CLDOutput*>(e); coil && !coil->IsDetached()) {
            set += coil->GetCoilKind() == 1 && !coil->IsNegated();
            reset += coil->GetCoilKind() == 2 && !coil->IsNegated();
            negatedReset += coil->GetCoilKind() == 2 && coil->IsNegated();
            immediate += coil->IsImmediate();
        }
    EXPECT_EQ(set, 1);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(negatedReset, 1);
    EXPECT_EQ(immediate, 1);

    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("two.xml")), nullptr), 0);
    EXPECT_EQ(exported(copy, QStringLiteral("three")), second);

    // An edit made before an import is no step back into the imported body.
    ASSERT_TRUE(copy->UpDateHistory(copy->Root()->GetChildID(0)));
    ASSERT_FALSE(copy->UndoList().isEmpty());
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("two.xml")), nullptr), 0);
    EXPECT_TRUE(copy->UndoList().isEmpty());
    EXPECT_FALSE(copy->Undo());
    EXPECT_EQ(exported(copy, QStringLiteral("four")), second);
}

// Texts with a meaning in XML and Chinese texts survive the round, in every
// place a text is written.
TEST_F(LdXml, HostileTextsSurviveTheRound)
{
    const QStringList texts = {QStringLiteral("a<b"), QStringLiteral("x&y"), QStringLiteral("]]>"),
                               QStringLiteral("启动\"'>"), QStringLiteral("<![CDATA[x]]>"), QStringLiteral("  两 边  ")};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        pou->InitLDElement();
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou,
                                      {QStringLiteral("A => Y"), QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => Z"),
                                       QStringLiteral("B => JMP:START")},
                                      &error))
            << error.toStdString();
        auto* net = static_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
        net->SetLabel(t);
        net->SetComment(t);
        pou->SetComment(t);
        first(pou, LDContact)->SetText(t);
        first(pou, LDOutput)->SetText(t);
        first(pou, LDJump)->SetText(t);
        auto* add = static_cast<CLDBox*>(first(pou, LDBox));
        add->GetInPin(1)->SetText(t);
        add->GetOutPin(1)->SetText(t);
        const QByteArray bytes = exported(pou, QStringLiteral("hostile"));
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(vp::local8::decode(bytes)));
        ASSERT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("hostile.xml")), nullptr), 0);
        auto* back = static_cast<CLDNetwork*>(copy->GetElement(copy->Root()->GetChildID(0)));
        EXPECT_EQ(back->GetLabel(), t);
        EXPECT_EQ(back->GetComment(), t);
        EXPECT_EQ(copy->GetComment(), t);
        EXPECT_EQ(first(copy, LDContact)->GetText(), t);
        EXPECT_EQ(first(copy, LDOutput)->GetText(), t);
        EXPECT_EQ(first(copy, LDJump)->GetText(), t);
        auto* addBack = static_cast<CLDBox*>(first(copy, LDBox));
        ASSERT_NE(addBack, nullptr);
        EXPECT_EQ(addBack->GetInPin(1)->GetText(), t);
        EXPECT_EQ(addBack->GetOutPin(1)->GetText(), t);
    }
}

// A hand-written exchange file (GBK) around an <ld> body.
QByteArray pouFile(const QString& ld, const QString& iface = QStringLiteral("PROGRAM XmlCopy"))
{
    return vp::local8::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<pou>"
                                             "<PouPaperSize>A4</PouPaperSize><interface><![CDATA[%1]]></interface>"
                                             "<ld>%2</ld></pou>")
                                  .arg(iface, ld));
}

QString rung(const QString& inner)
{
    return QStringLiteral("<network><id>1</id><label/><comment/><element type=\"ldassign\"><id>2</id>%1</element>"
                          "</network>")
        .arg(inner);
}

QString contact(const char* name, const char* negate = nullptr)
{
    return QStringLiteral("<element type=\"contact\">%1<name>%2</name></element>")
        .arg(negate ? QStringLiteral("<negate>%1</negate>").arg(QLatin1String(negate)) : QString(), QLatin1String(name));
}

QString output(const char* flags, const char* name)
{
    return QStringLiteral("<output><flags>%1</flags><name>%2</name></output>").arg(QLatin1String(flags), QLatin1String(name));
}

// Every refused file gives its code, says what is wrong where it has a
// message, and leaves the POU's saved bytes as they were.
TEST_F(LdXml, RefusedFilesLeaveThePouAsItWas)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(copy, {QStringLiteral("A => Y"), QStringLiteral("B => Z")}, &error));
    copy->SetComment(QStringLiteral("保留"));
    const QByteArray before = ldtest::saveBytes(copy);
    const quint8 type = copy->GetPOUType();
    QString deep;
    // Series and parallel connections in turn, as a rung nests them.
    for (int i = 0; i < 3000; ++i)
        deep += QStringLiteral("<element type=\"%1\">").arg(QLatin1String(i % 2 ? "ldor" : "ldand")) + contact("A");
    for (int i = 0; i < 3000; ++i)
        deep += QStringLiteral("</element>");
    QString deepBoxes;
    for (int i = 0; i < 3000; ++i)
        deepBoxes += QStringLiteral("<element type=\"box\"><name>ADD</name>");
    for (int i = 0; i < 3000; ++i)
        deepBoxes += QStringLiteral("</element>");
    QString deepAssign;
    for (int i = 0; i < 3000; ++i)
        deepAssign += QStringLiteral("<element type=\"assign\">");
    for (int i = 0; i < 3000; ++i)
        deepAssign += QStringLiteral("</element>");
    QString wide;
    for (int i = 0; i < 40; ++i)
        wide += contact("A");
    QString seven;
    for (int i = 0; i < 6; ++i)
        seven += rung(contact("A") + output("0", "Y"));
    seven += rung(QStringLiteral("<element type=\"ldand\">") + wide + QStringLiteral("</element>") + output("0", "Y"));
    const struct {
        const char* what;
        QByteArray bytes;  // null: no file at that path
        int result;
        QString output;    // in the output window
        QString log;       // in the operation log
    } rows[] = {
        {"missing file", QByteArray(), 1, {}, {}},
        {"not well-formed", QByteArray("<pou><ld><network></ld></pou>"), 2, {}, {}},
        {"not XML at all", QByteArray("\xff\xfe\x00garbage", 10), 2, {}, {}},
        {"an empty root", QByteArray("<pou/>"), 3, {}, {}},
        {"the wrong root", QByteArray("<poux><ld/></poux>"), 4, {}, {}},
        {"an unsupported function return type",
         pouFile(rung(contact("A") + output("0", "Y")), QStringLiteral("FUNCTION FX : MyS\r\nVAR_INPUT a : INT; END_VAR")),
         4, QStringLiteral("不支持导入的函数POU返回值类型"), {}},
        {"another tag in ld", pouFile(QStringLiteral("<networks/>")), 4, {}, {}},
        {"another element type in a network",
         pouFile(QStringLiteral("<network><element type=\"contact\"><name>A</name></element></network>")), 4, {}, {}},
        {"another element type in a rung", pouFile(rung(QStringLiteral("<element type=\"coil\"><name>Y</name></element>"))),
         4, {}, {}},
        {"a series connection in a series connection",
         pouFile(rung(QStringLiteral("<element type=\"ldand\"><element type=\"ldand\">%1</element></element>")
                          .arg(contact("A")))),
         4, {}, {}},
        {"flags 12", pouFile(rung(contact("A") + output("12", "Y"))), 4, QStringLiteral("导入的LD输出类元件标识不能识别"), {}},
        {"an output with a name only",
         pouFile(rung(contact("A") + QStringLiteral("<output><name>Y</name></output>"))), 4,
         QStringLiteral("未能导入输出类元件，可能导入文件没有包含输出类元件关键信息"), {}},
        {"an empty output", pouFile(rung(contact("A") + QStringLiteral("<output/>"))), 4,
         QStringLiteral("未能导入输出类元件，可能导入文件没有包含输出类元件关键信息"), {}},
        {"a box without name", pouFile(rung(QStringLiteral("<element type=\"box\"><enabled>true</enabled></element>"))), 4,
         {}, {}},
        {"a nested box without name",
         pouFile(rung(QStringLiteral("<element type=\"box\"><name>ADD</name><element type=\"box\"><id>3</id></element>"
                                     "</element>") +
                      output("0", "Y"))),
         4, {}, {}},
        {"nesting deeper than a network holds", pouFile(rung(contact("B") + output("0", "Y")) + rung(deep + output("0", "Y"))),
         2, {}, QStringLiteral("'XmlCopy(PRG)(0)':网络节点'0002'的横向(纵向)元件数目超过了32(16)个")},
        {"boxes nested deeper than a network holds", pouFile(rung(deepBoxes + output("0", "Y"))), 2, {},
         QStringLiteral("'XmlCopy(PRG)(0)':网络节点'0001'的横向(纵向)元件数目超过了32(16)个")},
        {"assignment forms nested deeper than a network holds", pouFile(rung(contact("A") + deepAssign)), 2, {}, {}},
        {"a box from an output branch that would join a coil in series",
         pouFile(rung(QStringLiteral("<element type=\"ldor\">%1<enlist><id>5</id><element type=\"ldassign\">"
                                     "<element type=\"box\"><name>ADD</name></element></element></enlist></element>")
                          .arg(output("0", "Y")))),
         4, {}, {}},
        {"33 cells across in network 7", pouFile(seven), 2, {},
         QStringLiteral("'XmlCopy(PRG)(0)':网络节点'0007'的横向(纵向)元件数目超过了32(16)个")},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        outputs.clear();
        const QString path = dir.filePath(QStringLiteral("refused%1.xml").arg(++n));
        if (!row.bytes.isNull())
            writeAll(path, row.bytes);
        EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, path, nullptr), row.result);
        if (!row.output.isEmpty())
            EXPECT_TRUE(outputs.contains(row.output)) << outputs.join('\n').toStdString();
        if (!row.log.isEmpty())
            EXPECT_TRUE(operationLog().contains(row.log)) << operationLog().toStdString();
        EXPECT_EQ(ldtest::saveBytes(copy), before);
        EXPECT_EQ(copy->GetPOUType(), type);
        EXPECT_EQ(copy->GetComment(), QStringLiteral("保留"));
        EXPECT_EQ(ldtest::describe(copy).toStdString(), "root{net<|>{assign{A coil(Y)}} net<|>{assign{B coil(Z)}}}");
    }
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, QString(), nullptr), 1);
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(nullptr, dir.filePath(QStringLiteral("refused2.xml")), nullptr), 1);
    EXPECT_EQ(ldtest::saveBytes(copy), before);
}

// A file beyond the size the import reads whole is refused with the size
// message in the operation log (1); nesting a DOM tree could not be built
// and freed with is refused as a file that is not XML (2); the POU keeps
// its body either way.
TEST_F(LdXml, HugeDeepAndEndlessFilesAreRefused)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(copy, {QStringLiteral("A => Y")}, &error));
    const QByteArray before = ldtest::saveBytes(copy);
    const QString huge = dir.filePath(QStringLiteral("huge.xml"));
    writeAll(huge, pouFile(rung(contact("A") + output("0", "Y"))));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));  // sparse: the size is what counts
    }
    const QString deep = dir.filePath(QStringLiteral("deep.xml"));
    writeAll(deep, pouFile(QStringLiteral("<a>").repeated(200000) + QStringLiteral("</a>").repeated(200000)));
    const struct {
        const char* what;
        QString path;
        int result;
        bool message;
    } rows[] = {
        {"one byte beyond 64 MiB", huge, 1, true},
        {"two hundred thousand levels", deep, 2, false},
        {"an endless device", QStringLiteral("/dev/zero"), 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, row.path, nullptr), row.result);
        EXPECT_EQ(operationLog().contains(QStringLiteral("文件%1超过64MB，无法读取！").arg(row.path)), row.message)
            << operationLog().toStdString();
        EXPECT_EQ(ldtest::saveBytes(copy), before);
    }
}

// 1,000 networks: the first 999 are imported, the log says so, result 5.
TEST_F(LdXml, AThousandNetworksImportTheFirst999)
{
    QString ld;
    for (int i = 0; i < 1000; ++i)
        ld += rung(contact("A") + output("0", "Y"));
    writeAll(dir.filePath(QStringLiteral("many.xml")), pouFile(ld));
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("many.xml")), nullptr), 5);
    EXPECT_EQ(copy->Root()->ChildCount(), 999);
    EXPECT_TRUE(operationLog().contains(QStringLiteral("'XmlCopy(PRG)(0)':网络节点超过999个，将导入前999个网络节点!")));
}

// The rung forms that a file can hold and what each becomes.
TEST_F(LdXml, RungFormsAndWhatTheyBecome)
{
    const QString boxForm = QStringLiteral("<element type=\"box\"><name>ADD</name><enabled>true</enabled>"
                                           "<element type=\"operand\"><name>I1</name><PinName>IN0</PinName></element>"
                                           "<element type=\"operand\"><name>I2</name><PinName>IN1</PinName></element>"
                                           "<output><flags>0</flags><name>I3</name><PinName>OUT</PinName></output>"
                                           "</element>");
    const struct {
        const char* what;
        QString ld;
        int result;
        const char* body;  // ldtest::describe without "???"
    } rows[] = {
        {"two coils under the assign node get a branch point", rung(contact("A") + output("0", "Y") + output("0", "Z")), 0,
         "root{net<|>{assign{A branches{assign{coil(Y)} assign{coil(Z)}}}}}"},
        {"an enlist with one branch still counts two",
         rung(contact("A") + QStringLiteral("<enlist><id>9</id><element type=\"ldassign\">%1</element></enlist>")
                                 .arg(output("0", "Y"))),
         0, "root{net<|>{assign{A branches{assign{coil(Y)}}}}}"},
        {"output branches of boxes only become a parallel connection in series",
         rung(contact("A") + QStringLiteral("<enlist><id>9</id><element type=\"ldassign\">%1</element>"
                                            "<element type=\"ldassign\">%1</element></enlist>")
                                 .arg(boxForm)),
         0,
         "root{net<|>{assign{and{A or{<ADD/3 EN= IN0=I1 IN1=I2 | ENO= OUT=I3> <ADD/3 EN= IN0=I1 IN1=I2 | ENO= "
         "OUT=I3>}}}}}"},
        {"flags 6 a plain jump, 10 a plain return, 9 a negated return",
         rung(contact("A") + output("6", "L1")) + rung(contact("B") + output("10", "x")) +
             rung(contact("C") + output("9", "x")),
         0, "root{net<|>{assign{A jmp(L1)}} net<|>{assign{B ret()}} net<|>{assign{C ret(/)}}}"},
        {"negate TRUE negates a contact; flags 2 a set coil, 3 reset, 1 negated",
         rung(contact("A", "TRUE") + output("2", "Y")) + rung(contact("B", "false") + output("3", "Y")) +
             rung(contact("C") + output("1", "Y")),
         0, "root{net<|>{assign{/A coil(S:Y)}} net<|>{assign{B coil(R:Y)}} net<|>{assign{C coil(/Y)}}}"},
        {"an output before the first box of an assign branch names nothing and is skipped",
         rung(contact("A") + QStringLiteral("<enlist><id>9</id><element type=\"assign\">%1%2</element></enlist>")
                                 .arg(output("0", "I9"), boxForm)),
         0, "root{net<|>{assign{and{A or{<ADD/3 EN= IN0=I1 IN1=I2 | ENO= OUT=I3>}}}}}"},
        {"a file without our coil children imports as before",
         rung(contact("A") + QStringLiteral("<output><name>Y</name><flags>1</flags></output>")), 0,
         "root{net<|>{assign{A coil(/Y)}}}"},
        {"our children: a negated set coil and an immediate coil",
         rung(contact("A") + QStringLiteral("<output><flags>1</flags><name>Y</name><setreset>1</setreset>"
                                            "<immediate>true</immediate></output>")),
         0, "root{net<|>{assign{A coil(/S:I:Y)}}}"},
        {"labels, comments, the POU comment",
         QStringLiteral("<comment>说明</comment><network><label>L1</label><comment><![CDATA[a<b]]></comment>"
                        "<element type=\"ldassign\">%1</element></network>")
             .arg(contact("A") + output("0", "Y")),
         0, "root{net<L1|a<b>{assign{A coil(Y)}}}"},
        {"an unknown box pin form is a warning", rung(QStringLiteral("<element type=\"box\"><name>ADD</name>"
                                                                      "<element type=\"coil\"/></element>") +
                                                      output("0", "Y")),
         5, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeAll(dir.filePath(QStringLiteral("rung.xml")), pouFile(row.ld));
        EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("rung.xml")), nullptr), row.result);
        if (row.body)
            EXPECT_EQ(ldtest::describe(copy).remove(QStringLiteral("???")).toStdString(), row.body);
    }
    EXPECT_EQ(copy->GetComment(), QStringLiteral("说明"));
    EXPECT_EQ(copy->GetPaperType(), QStringLiteral("A4"));
    // The declaration decides the POU type: FUNCTION_BLOCK is no FUNCTION.
    writeAll(dir.filePath(QStringLiteral("fb.xml")),
             pouFile(rung(contact("A") + output("0", "Y")), QStringLiteral("  \tFUNCTION_BLOCK XmlCopy")));
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("fb.xml")), nullptr), 0);
    EXPECT_EQ(copy->GetPOUType(), vp::PouType::FunctionBlock);
}

// Element mode: the <ld> of an SFC action, entry or exit; other elements
// and an element without <ld> are refused and change nothing.
// An action is written under the FUNCTION heading with its return type and
// without the second name and description lines of a POU of its own.
TEST_F(LdXml, AnActionExportsUnderTheFunctionHeading)
{
    project->builder().child(QStringLiteral("XmlPrg"), QStringLiteral("ACT"), vp::PouType::Action, vp::PouLang::LD,
                             QString());
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join('\n').toStdString();
    CPOU* child = nullptr;
    ASSERT_TRUE(pou->GetChildPOUMap().Lookup(QStringLiteral("XmlPrg.ACT"), child));
    auto* action = qobject_cast<CLDPOU*>(child);
    ASSERT_NE(action, nullptr);
    action->SetPOUDesc(QStringLiteral("动作"));
    const QString text = vp::local8::decode(exported(action, QStringLiteral("Act")));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("\t<name>XmlPrg.ACT</name>\r\n\t<flags>2048</flags>\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<secondName>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<description>")));
    EXPECT_TRUE(text.contains(QStringLiteral("\t<interface>\r\n<![CDATA[FUNCTION XmlPrg.ACT : %1\r\n")
                                  .arg(action->GetReturnTypeString())))
        << text.toStdString();
}

TEST_F(LdXml, ElementModeReadsTheLdOfAnAction)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(copy, {QStringLiteral("A => Y")}, &error));
    const QByteArray before = ldtest::saveBytes(copy);
    const struct {
        const char* xml;
        int result;
        const char* body;
    } rows[] = {
        {"<step><ld/></step>", 4, nullptr},
        {"<action><name>A1</name></action>", 4, nullptr},
        {"<action><ld><network><element type=\"coil\"/></network></ld></action>", 4, nullptr},
        {"<exit><PouPaperSize>A3</PouPaperSize><ld><network><element type=\"ldassign\"><element type=\"contact\">"
         "<name>B</name></element><output><flags>0</flags><name>Z</name></output></element></network></ld>"
         "<ld><network/></ld></exit>",
         0, "root{net<|>{assign{B coil(Z)}}}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.xml);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(row.xml)));
        QDomElement e = doc.documentElement();
        EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, QString(), &e), row.result);
        if (row.body) {
            EXPECT_EQ(ldtest::describe(copy).toStdString(), row.body);
            EXPECT_EQ(copy->GetPaperType(), QStringLiteral("A3"));
        } else {
            EXPECT_EQ(ldtest::saveBytes(copy), before);
        }
    }
}

// Damaged copies of an exported file: every import ends with a code, a
// refused one leaves the POU as it was, and none crashes.
TEST_F(LdXml, DamagedFilesNeverCrashAndAlwaysGiveACode)
{
    buildEveryKind();
    const QByteArray good = exported(pou, QStringLiteral("good"));
    QList<QByteArray> damaged;
    for (int cut = 0; cut < good.size(); cut += 211)
        damaged << good.left(cut);
    for (int at = 0; at < good.size(); at += 173) {
        for (const char c : {'<', '>', '&', '\0', '\x81'}) {
            QByteArray b = good;
            b[at] = c;
            damaged << b;
        }
    }
    for (const char* tag : {"<flags>", "<name>", "<element type=\"ldassign\">", "<enlist>", "<network>", "<ld>"}) {
        QByteArray b = good;
        damaged << b.replace(tag, "<bogus>");
    }
    QByteArray swapped = good;
    damaged << swapped.replace("<flags>0</flags>", "<flags>99</flags>");
    QByteArray typeless = good;
    damaged << typeless.replace("type=\"box\"", "type=\"\"");
    int n = 0;
    for (const QByteArray& b : damaged) {
        const QString path = file(QStringLiteral("damaged%1.xml").arg(n++ % 7), b);
        const QByteArray before = ldtest::saveBytes(copy);
        const int r = CLDPOU::ImportXMLPOUContent(copy, path, nullptr);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 5);
        if (r != 0 && r != 5)
            EXPECT_EQ(ldtest::saveBytes(copy), before) << n;
    }
}

// Boxes brought in line with the interfaces after an import: a name that
// has become a function block gets its pins, operands and flags and the
// element linked into a pin stay with the pins of the same name, what lost
// its pin goes, and the count difference is reported.
TEST_F(LdXml, RefreshImportBoxFollowsTheCurrentInterfaces)
{
    // LATER names no POU yet: the box takes its pins from the file.
    const QString later = QStringLiteral(
        "<element type=\"box\"><name>LATER</name><enabled>true</enabled>"
        "<element type=\"box\"><name>ADD</name><element type=\"operand\"><name>I1</name><PinName>IN0</PinName></element>"
        "<element type=\"operand\"><name>1</name><PinName>IN1</PinName></element></element>"
        "<element type=\"operand\"><negate>true</negate><name>I2</name><PinName>x</PinName></element>"
        "<element type=\"operand\"><name>I3</name><PinName>W</PinName></element>"
        "<output><flags>0</flags><name>Y</name><PinName>Q</PinName></output></element>");
    const QString never = QStringLiteral(
        "<element type=\"box\"><name>NEVER</name><enabled>true</enabled>"
        "<element type=\"operand\"><name>I1</name><PinName>P</PinName></element>"
        "<output><flags>0</flags><name>Y</name><PinName>Q</PinName></output></element>");
    writeAll(dir.filePath(QStringLiteral("later.xml")),
             pouFile(rung(later + output("0", "Z")) + rung(never + output("0", "Z"))));
    ASSERT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("later.xml")), nullptr), 0);
    auto* box = static_cast<CLDBox*>(first(copy, LDBox, QStringLiteral("LATER")));
    ASSERT_NE(box, nullptr);
    const int boxID = box->GetID();
    // The file names no pin where it holds a linked element.
    ASSERT_EQ(ldtest::describe(copy).remove(QStringLiteral("???")).toStdString(),
              "root{net<|>{assign{<LATER/4 EN= =<ADD/3 ~EN= IN0=I1 IN1=1 | ~ENO= OUT=> !x=I2 W=I3 | ENO= Q=Y> "
              "coil(Z)}} net<|>{assign{<NEVER/4 EN= P=I1 | ENO= Q=Y> coil(Z)}}}");
    const int elements = copy->Elements().size();
    project->builder().pou(
        QStringLiteral("FUNCTION_BLOCK LATER VAR_INPUT P : INT; X : INT; END_VAR VAR_OUTPUT Q : BOOL; END_VAR"),
        QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->builder().ok());
    warnings.clear();
    copy->RefreshImportBox();
    // P, at the position of the pin without name, takes its linked box; x
    // keeps its operand and negation (names compare ignoring case); W has
    // no pin any more.
    EXPECT_EQ(ldtest::describe(copy).remove(QStringLiteral("???")).toStdString(),
              "root{net<|>{assign{<LATER:/1 EN= P=<ADD/3 ~EN= IN0=I1 IN1=1 | ~ENO= OUT=> !X=I2 | ENO= Q=Y> coil(Z)}} "
              "net<|>{assign{<NEVER/4 EN= P=I1 | ENO= Q=Y> coil(Z)}}}");
    EXPECT_EQ(warnings, QStringList{QStringLiteral("导入的块元件'LATER'相比原工程输入引脚少")});
    // Nothing was left behind in the store.
    EXPECT_EQ(copy->Elements().size(), elements);
    // The linked box hangs under the rebuilt box.
    auto* rebuilt = static_cast<CLDBox*>(first(copy, LDBox, QStringLiteral("LATER")));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetID(), boxID);
    CLDElement* linked = copy->GetElement(rebuilt->GetInPin(1)->GetLinkElementID());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->GetParentID(), rebuilt->GetID());
    EXPECT_FALSE(linked->IsDetached());
}

// The assignment element form: two outputs give two output pins, only the
// first operand counts; an operator's operand at the EN position is never
// negated.
TEST_F(LdXml, AssignmentFormsAndOperatorOperands)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<element type=\"assign\"><element type=\"operand\"><negate>true</negate><name>I1</name></element>"
        "<element type=\"operand\"><name>I9</name></element><output><flags>1</flags><name>I2</name></output>"
        "<output><flags>0</flags><name>I3</name></output></element>")));
    QDomElement form = doc.documentElement();
    CLDBracket* bracket = nullptr;
    bool negated = false;
    EXPECT_EQ(copy->CreateBracketFromXML(&form, nullptr, bracket, nullptr, negated), 0);
    ASSERT_NE(bracket, nullptr);
    EXPECT_EQ(bracket->GetInPin()->GetText(), QStringLiteral("I1"));
    EXPECT_TRUE(bracket->GetInPin()->m_bNegated);
    ASSERT_EQ(bracket->OutPins().size(), 2);
    EXPECT_TRUE(bracket->OutPins().at(0)->m_bNegated);
    EXPECT_EQ(bracket->OutPins().at(1)->GetText(), QStringLiteral("I3"));

    // EN takes part in the positions of a box nested in an assignment
    // element when its enabled shows it.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<element type=\"assign\"><element type=\"box\"><name>ADD</name><enabled>true</enabled>"
        "<element type=\"operand\"><negate>true</negate><name>A</name><PinName>EN</PinName></element>"
        "<element type=\"operand\"><negate>true</negate><name>I1</name><PinName>IN0</PinName></element>"
        "<element type=\"operand\"><name>I2</name><PinName>IN1</PinName></element></element>"
        "<output><flags>0</flags><name>I3</name></output></element>")));
    form = doc.documentElement();
    warnings.clear();
    EXPECT_EQ(copy->CreateBracketFromXML(&form, nullptr, bracket, nullptr, negated), 0);
    ASSERT_NE(bracket, nullptr);
    // The box stands in the input through an assignment element of its own.
    auto* holder = qobject_cast<CLDBracket*>(copy->GetElement(bracket->GetInPin()->GetLinkElementID()));
    ASSERT_NE(holder, nullptr);
    auto* box = qobject_cast<CLDBox*>(copy->GetElement(holder->GetLinkedID()));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetInPin(0)->GetText(), QStringLiteral("A"));
    EXPECT_FALSE(box->GetInPin(0)->m_bNegated);
    EXPECT_TRUE(box->GetInPin(1)->m_bNegated);
    EXPECT_EQ(box->GetInPin(2)->GetText(), QStringLiteral("I2"));
    // The form gives the box no output: ENO and OUT count as missing.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("导入的块元件'ADD'相比原工程输出引脚多")});
}

}  // namespace
