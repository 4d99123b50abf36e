// Boxes and assignment elements read back from their XML exchange forms:
// what the export writes imports to the same form again, operands land on
// the pins of the current interface by name or position, and forms that do
// not fit the box are repaired with a warning that says what differs.

#include "LDBoxTestSupport.h"

#include <projdata/CDisplayInfo.h>
#include <projdata/Messages.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct BoxXmlImport : ::testing::Test {
    std::unique_ptr<ldtest::BoxProject> project = std::make_unique<ldtest::BoxProject>();
    CLDPOU* pou = nullptr;
    QTemporaryDir dir;
    QStringList warnings;
    QMetaObject::Connection connection;

    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
        connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                      [this](CDisplayInfo& info) {
                                          if (const CError* e = info.getCError(); e && e->IsWarning())
                                              warnings << e->GetErrorContent();
                                      });
    }
    void TearDown() override { QObject::disconnect(connection); }

    // The element's XML form as written, one line each, without the
    // element IDs (an import gives new ones).
    QStringList xmlOf(CLDElement* e)
    {
        QFile f(dir.filePath(QStringLiteral("x.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(e->WriteXML(&f, pou, QString()));
        f.close();
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QString& l : QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (!l.trimmed().startsWith(QLatin1String("<id>")))
                lines << l.trimmed();
        return lines;
    }
    static QDomElement parse(const QString& text, QDomDocument& doc)
    {
        QString why;
        EXPECT_TRUE(doc.setContent(text, &why)) << why.toStdString();
        return doc.documentElement();
    }
    CLDBox* firstBox(const char* name) const
    {
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && b->GetText() == QLatin1String(name))
                return b;
        return nullptr;
    }
    // "name=text" of the pins after EN (an operand the file did not fill
    // keeps the new box's "???"), then "|" and the outputs after ENO;
    // "!" marks a negated pin, "~" a hidden one.
    static QString pins(const CLDBox* box)
    {
        QStringList out;
        auto one = [](const CLDPin* p) {
            return QStringLiteral("%1%2%3=%4")
                .arg(p->m_bShown ? QString() : QStringLiteral("~"), p->m_bNegated ? QStringLiteral("!") : QString(),
                     p->GetPinName(), p->GetText());
        };
        for (int i = 1; i < box->InPins().size(); ++i)
            out << one(box->InPins().at(i));
        out << QStringLiteral("|");
        for (int i = 1; i < box->OutPins().size(); ++i)
            out << one(box->OutPins().at(i));
        return out.join(QLatin1Char(' '));
    }
};

// What the export writes for a box or an assignment element imports to an
// element that writes it again.
TEST_F(BoxXmlImport, ExportedElementsImportToTheSameForm)
{
    const struct {
        const char* rung;
        const char* exported;  // the box's type name; null: the mode-2 assignment element
    } rows[] = {
        {"<FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y", "FbIO"},
        {"<F A=I1 B=I2 | F=I3> => Y", "F"},
        {"<ADD IN0=I1 !IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y", "ADD"},
        {"<ADD ~EN IN0=I1 IN1=I2 IN2=I3 IN3=K1 | ~ENO OUT=I3> => Y", "ADD"},
        {"<TON:TON1 ~EN IN PT=T#100ms | ~ENO Q ET=T1> => Y", "TON"},
        {"<SubPrg P1=I1 | P2=I2> => Y", "SubPrg"},
        {"<ADD IN0=<SUB IN0=I1 IN1=<MUL IN0=I2 IN1=2 | OUT=> | OUT=> IN1=3 | !ENO OUT=I3> => Y", "ADD"},
        {"A => MOV(!<ADD IN0=I1 IN1=1 | OUT=> -> I3 !I2)", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rung);
        // One project at a time: the station is process-wide.
        project.reset();
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok());
        pou = project->main();
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, {QString::fromUtf8(row.rung)}, &error)) << error.toStdString();
        CLDElement* original = nullptr;
        if (row.exported) {
            original = firstBox(row.exported);
        } else {
            for (CLDElement* e : pou->Elements())
                if (auto* b = qobject_cast<CLDBracket*>(e); b && b->GetMode() == 2)
                    original = b;
        }
        ASSERT_NE(original, nullptr);
        const QStringList exported = xmlOf(original);
        QDomDocument doc;
        QDomElement form = parse(exported.join(QLatin1Char('\n')), doc);
        bool negated = false;
        warnings.clear();
        CLDElement* made = nullptr;
        if (row.exported) {
            CLDBox* box = nullptr;
            EXPECT_EQ(pou->CreateBoxFromXML(&form, nullptr, box, nullptr, false, negated), 0);
            made = box;
        } else {
            CLDBracket* bracket = nullptr;
            EXPECT_EQ(pou->CreateBracketFromXML(&form, nullptr, bracket, nullptr, negated), 0);
            ASSERT_NE(bracket, nullptr);
            EXPECT_EQ(bracket->GetMode(), 2);
            made = bracket;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->GetID(), original->GetID());
        EXPECT_FALSE(negated);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        EXPECT_EQ(xmlOf(made), exported);
    }
}

// Forms written elsewhere or against another interface: the result, the
// warnings and where the operands went.
TEST_F(BoxXmlImport, FormsThatDoNotFitAreRepairedAndReported)
{
    const QString operand = QStringLiteral("<element type=\"operand\"><name>%1</name><PinName>%2</PinName></element>");
    auto in = [&](const char* text, const char* pin) {
        return operand.arg(QLatin1String(text), QLatin1String(pin));
    };
    auto out = [](const char* text, const char* pin) {
        return QStringLiteral("<output><flags>0</flags><name>%1</name><PinName>%2</PinName></output>")
            .arg(QLatin1String(text), QLatin1String(pin));
    };
    const struct {
        const char* what;
        QString xml;
        int result;
        QStringList warnings;
        const char* pins;  // of the made box ("" when none is made)
        bool en, eno;      // EN and ENO shown
    } rows[] = {
        {"the interface gained an input: operands by name, fewer in the file",
         QStringLiteral("<element type=\"box\"><name>FbIO</name><enabled>true</enabled>") + in("A", "IN1") +
             in("I2", "X") + out("B", "Q") + out("I2", "X") + QStringLiteral("</element>"),
         1, {QStringLiteral("导入的块元件'FbIO'相比原工程输入引脚多")}, "IN1=A IN2=??? X=I2 | Q=B X=I2", true, true},
        {"the interface lost an input: the operands after it find no pin",
         QStringLiteral("<element type=\"box\"><name>F</name><enabled>true</enabled>") + in("I1", "A") +
             in("I9", "GONE") + in("I2", "B") + out("I3", "F") + QStringLiteral("</element>"),
         1, {QStringLiteral("导入的块元件'F'相比原工程输入引脚少")}, "A=I1 B=??? | F=I3", true, true},
        {"ADD with four operands gets four pins, no warning",
         QStringLiteral("<element type=\"box\"><name>ADD</name><enabled>true</enabled>") + in("I1", "IN0") +
             in("I2", "IN1") + in("I3", "IN2") + in("K1", "IN3") + out("I3", "OUT") + QStringLiteral("</element>"),
         0, {}, "IN0=I1 IN1=I2 IN2=I3 IN3=K1 | OUT=I3", true, true},
        {"enabled 0 shows EN only",
         QStringLiteral("<element type=\"box\"><name>ADD</name><enabled>0</enabled>") + in("I1", "IN0") +
             in("I2", "IN1") + out("I3", "OUT") + QStringLiteral("</element>"),
         0, {}, "IN0=I1 IN1=I2 | OUT=I3", true, false},
        {"no enabled hides both",
         QStringLiteral("<element type=\"box\"><name>ADD</name>") + in("I1", "IN0") + in("I2", "IN1") +
             out("I3", "OUT") + QStringLiteral("</element>"),
         0, {}, "IN0=I1 IN1=I2 | OUT=I3", false, false},
        {"an input form of an unknown kind",
         QStringLiteral("<element type=\"box\"><name>ADD</name><enabled>true</enabled>") + in("I1", "IN0") +
             QStringLiteral("<element type=\"coil\"><name>Y</name></element>") + out("I3", "OUT") +
             QStringLiteral("</element>"),
         1, {QStringLiteral("'Main(PRG)(0)':LD语言不支持待导入的输入引脚格式")}, "IN0=I1 IN1=??? | OUT=I3", true, true},
        {"a box of unknown type takes its pins from the file, a repeated pin name once",
         QStringLiteral("<element type=\"box\"><name>NOSUCH</name><enabled>true</enabled>") + in("I1", "P") +
             in("I2", "P") + in("I3", "Q") + out("I3", "R") + QStringLiteral("</element>"),
         0, {}, "P=I1 Q=I3 | R=I3", true, true},
        {"no name", QStringLiteral("<element type=\"box\"><enabled>true</enabled></element>"), 2, {}, "", false, false},
        {"an empty name", QStringLiteral("<element type=\"box\"><name></name></element>"), 2, {}, "", false, false},
        {"nothing but the element", QStringLiteral("<element type=\"box\"/>"), 2, {}, "", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        warnings.clear();
        QDomDocument doc;
        QDomElement form = parse(row.xml, doc);
        CLDBox* made = nullptr;
        bool negated = false;
        EXPECT_EQ(pou->CreateBoxFromXML(&form, nullptr, made, nullptr, false, negated), row.result);
        EXPECT_EQ(warnings.join('\n').toStdString(), row.warnings.join('\n').toStdString());
        if (row.result == 2) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(pins(made).toStdString(), row.pins);
        EXPECT_EQ(made->GetInPin(0)->m_bShown, row.en);
        EXPECT_EQ(made->GetOutPin(0)->m_bShown, row.eno);
    }
}

// negate "0" toggles EN and ENO, "true" the pin the box is connected through.
TEST_F(BoxXmlImport, NegationCodes)
{
    const struct {
        const char* code;
        bool en, eno, connection;
    } rows[] = {
        {"0", true, true, false}, {"1", true, false, false}, {"2", false, true, false},
        {"true", false, false, true}, {"x", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        QDomDocument doc;
        QDomElement form = parse(QStringLiteral("<element type=\"box\"><name>ADD</name><negate>%1</negate>"
                                                "<enabled>true</enabled></element>")
                                     .arg(QLatin1String(row.code)),
                                 doc);
        CLDBox* made = nullptr;
        bool negated = false;
        pou->CreateBoxFromXML(&form, nullptr, made, nullptr, false, negated);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetInPin(0)->m_bNegated, row.en);
        EXPECT_EQ(made->GetOutPin(0)->m_bNegated, row.eno);
        EXPECT_EQ(negated, row.connection);
    }
}

}  // namespace
