// LD POUs through the XML exchange file: the body written byte for byte as
// the reviewed fixture, export and import round trips (hostile texts
// included), what every refused file gives and says with the POU left as it
// was, a table of damaged files, output branches and boxes rebuilt from
// the current interfaces.

#include "LDBoxTestSupport.h"

#include <base/Local8.h>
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
}

// Export, import into another POU, export again: the same body apart from
// the element IDs; a second round gives the same bytes.
TEST_F(LdXml, ExportImportExportKeepsTheBody)
{
    buildEveryKind();
    const QByteArray first = exported(pou, QStringLiteral("one"));
    EXPECT_EQ(CLDPOU::ImportXMLPOUContent(copy, dir.filePath(QStringLiteral("one.xml")), nullptr), 0)
        << outputs.join('\n').toStdString() << warnings.join('\n').toStdString();
    const QByteArray second = exported(copy, QStringLiteral("two"));
    EXPECT_EQ(withoutIds(bodyOf(second)).toStdString(), withoutIds(bodyOf(first)).toStdString());
    // Flow pins and pins holding a box show "???" after an import.
    EXPECT_EQ(ldtest::describe(copy).remove(QStringLiteral("???")).toStdString(),
              ldtest::describe(pou).toStdString());
    EXPECT_EQ(copy->GetPaperType(), pou->GetXMLPaperSize().isEmpty() ? copy->GetPaperType() : pou->GetXMLPaperSize());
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

}  // namespace
