// The memos of one parse: a record made again from its image is the record
// the recogniser made, whatever the record held before; texts and values
// are found again by their bytes.
#include "SemanticTestSupport.h"

#include "../src/ParseMemo.h"

#include <iec/RecognizeData.h>

namespace {

using vp::iec::semantic::ParseMemo;
using vp::iec::semantic::RecordImage;
using vp::iec::semantic::TextTable;

// Everything a record holds, as text.
QString dump(const CElementTextInfo& r)
{
    QStringList out;
    out << QStringLiteral("type %1 text '%2'").arg(r.GetTextType()).arg(r.GetText());
    out << QStringLiteral("errors ") + r.GetErrorStringList().join(QLatin1Char('|'));
    out << QStringLiteral("undefined ") + r.GetUndefineStringList().join(QLatin1Char('|'));
    if (const CTextInfoVariable* v = r.GetVariableInfo())
        out << QStringLiteral("variable %1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(v->isGlobal)
                   .arg(v->accessKind)
                   .arg(v->nameText)
                   .arg(quintptr(v->db))
                   .arg(quintptr(v->container))
                   .arg(v->elementType)
                   .arg(v->programName)
                   .arg(quintptr(v->parent))
                   .arg(v->subscripts ? v->subscripts->size() : -1);
    if (const CTextInfoEnumConst* e = r.GetEnumConstInfo())
        out << QStringLiteral("enum %1 %2").arg(e->typeName).arg(e->value);
    if (const CTextInfoPrgPOUName* p = r.GetPrgPOUNameInfo())
        out << QStringLiteral("program ") + p->name;
    if (const CTextInfoReservedWord* w = r.GetReservedWordInfo())
        out << QStringLiteral("reserved %1").arg(w->wordClass);
    if (const CTextInfoConst* c = r.GetConstInfo())
        out << QStringLiteral("const %1 %2").arg(c->type).arg(c->value.u64);
    if (const CTextInfoDirectAddress* a = r.GetDirectAddressInfo())
        out << QStringLiteral("address %1 %2 %3 %4 %5").arg(a->area).arg(a->type).arg(a->offset).arg(a->bit).arg(
                   a->attribute);
    if (const CTextInfoInnerData* d = r.GetInnerDataInfo())
        out << QStringLiteral("data '%1' %2").arg(d->GetData()).arg(d->GetDataType());
    out << QStringLiteral("detail %1").arg(r.HasDetail());
    return out.join(QLatin1Char('\n'));
}

class Memo : public semtest::AnalyserTest {
protected:
    // The recogniser's record of one token of a text.
    void recognise(const QString& text, CElementTextInfo& record)
    {
        semtest::LexedToken lexed(text);
        ASSERT_NE(lexed.list, nullptr) << text.toStdString();
        CBaseDB* found = nullptr;
        CRecognizeData recogniser(&lexed.token(), pou, found, &record);
        recogniser.RecognizeData();
    }
};

TEST_F(Memo, ARecordMadeFromItsImageIsTheRecognisersRecord)
{
    // Locals, globals, an enumeration value, a constant, a STRING, an
    // address, a reserved word, an undefined name, a rejected constant.
    const char* const texts[] = {"i",      "pt",    "g",      "Green", "16#FF", "'abc'", "%IX0.1",
                                 "INT",    "VAR",   "nobody", "PRG1",  "x",     "SINT#300", "T#1s",
                                 "REAL#2.5", "TRUE"};
    for (const char* text : texts) {
        CElementTextInfo original;
        recognise(QString::fromUtf8(text), original);
        RecordImage image;
        ASSERT_TRUE(image.capture(original)) << text;
        const QString expected = dump(original);
        // Into a new record, and into records that held something else:
        // another variable (whose link is kept), a path, a constant.
        CElementTextInfo fresh;
        image.restore(fresh);
        EXPECT_EQ(dump(fresh), expected) << text;
        for (const char* before : {"b", "bl", "16#10", "nobody"}) {
            CElementTextInfo used;
            recognise(QString::fromUtf8(before), used);
            image.restore(used);
            EXPECT_EQ(dump(used), expected) << text << " over " << before;
        }
        CElementTextInfo path;
        CBaseDB* found = nullptr;
        CRecognizeData(QStringLiteral("pt.x"), pou, found, &path).RecognizeData();
        ASSERT_NE(path.GetVariableInfo(), nullptr);
        ASSERT_NE(path.GetVariableInfo()->parent, nullptr);
        image.restore(path);
        EXPECT_EQ(dump(path), expected) << text << " over a path";
    }
    // A record whose link is a path has no image.
    for (const char* text : {"pt.x", "a10[2]", "fb1.pt.y"}) {
        CElementTextInfo record;
        CBaseDB* found = nullptr;
        CRecognizeData(QString::fromUtf8(text), pou, found, &record).RecognizeData();
        RecordImage image;
        EXPECT_FALSE(image.capture(record)) << text;
    }
    // A program name is only a step of a path; its detail comes back too.
    CElementTextInfo program;
    program.SetText(QStringLiteral("PRG1"));
    program.NewPrgPOUNameInfo()->name = QStringLiteral("PRG1");
    program.AddErrorString(QStringLiteral("e1"));
    program.AddUndefineString(QStringLiteral("u1"));
    RecordImage image;
    ASSERT_TRUE(image.capture(program));
    CElementTextInfo again;
    image.restore(again);
    EXPECT_EQ(dump(again), dump(program));
}

TEST_F(Memo, TextsAndValuesByTheirBytes)
{
    TextTable<int> table;
    EXPECT_EQ(table.find("a"), nullptr);
    // Enough texts to grow the table several times; texts that share a
    // start, the empty text and a long one.
    std::vector<std::string> texts = {"", "a", "ab", "abc", "ABC", std::string(300, 'x')};
    for (int i = 0; i < 3000; ++i)
        texts.push_back("name" + std::to_string(i));
    int made = 0;
    for (size_t k = 0; k < texts.size(); ++k)
        EXPECT_EQ(table.get(texts[k].c_str(), [&] { ++made; return int(k); }), int(k));
    EXPECT_EQ(made, int(texts.size()));
    for (size_t k = 0; k < texts.size(); ++k) {
        ASSERT_NE(table.find(texts[k].c_str()), nullptr) << texts[k];
        EXPECT_EQ(*table.find(texts[k].c_str()), int(k));
        EXPECT_EQ(table.get(texts[k].c_str(), [&] { ++made; return -1; }), int(k));
    }
    EXPECT_EQ(made, int(texts.size()));
    EXPECT_EQ(table.find("name3000"), nullptr);
    EXPECT_EQ(table.find("abcd"), nullptr);
    table.clear();
    EXPECT_EQ(table.find("a"), nullptr);

    ParseMemo memo;
    const QByteArray gbk = vp::local8::encode(QString::fromUtf8("电机"));
    EXPECT_EQ(memo.text(gbk.constData()), QString::fromUtf8("电机"));
    EXPECT_EQ(memo.text("Motor"), QStringLiteral("Motor"));
    EXPECT_EQ(memo.text("motor"), QStringLiteral("motor"));
    EXPECT_EQ(memo.bytes(QString::fromUtf8("电机")), gbk);
    EXPECT_EQ(memo.bytes(QStringLiteral("Motor")), QByteArray("Motor"));
    // By the text's buffer, past several growths of the table: each text
    // keeps its own bytes.
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QStringLiteral("name%1").arg(i);
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& name : qAsConst(names))
            EXPECT_EQ(memo.bytes(name), name.toLatin1());
    // Member paths and elements: the text their parts make, whatever the parts.
    for (const QString& owner : qAsConst(names)) {
        EXPECT_EQ(memo.joined(owner, ".", QStringLiteral("x")), owner + QStringLiteral(".x"));
        EXPECT_EQ(memo.joined(owner, "[", QStringLiteral("i, j"), "]"), owner + QStringLiteral("[i, j]"));
    }
    for (const QString& owner : qAsConst(names))
        EXPECT_EQ(memo.joined(owner, ".", QStringLiteral("x")), owner + QStringLiteral(".x"));
    // Two paths whose texts hash alike stay two texts.
    EXPECT_EQ(memo.joined(QStringLiteral("v332789"), ".", QStringLiteral("x")), QStringLiteral("v332789.x"));
    EXPECT_EQ(memo.joined(QStringLiteral("v529192"), ".", QStringLiteral("x")), QStringLiteral("v529192.x"));
    EXPECT_EQ(memo.joined(QStringLiteral("a.b"), ".", QStringLiteral("c")),
              memo.joined(QStringLiteral("a"), ".", QStringLiteral("b.c")));
    EXPECT_EQ(memo.joined(QStringLiteral("a"), ", ", QString()), QStringLiteral("a, "));
    EXPECT_EQ(memo.joined(QString::fromUtf8("电机"), ".", QStringLiteral("x")), QString::fromUtf8("电机.x"));
    // The constant checks answer as the recogniser does.
    for (const char* text : {"127", "128", "-129", "16#FF", "1.5"}) {
        for (int type : {DT_SINT, DT_INT, DT_BYTE, DT_REAL}) {
            const bool direct = CRecognizeData::CanTypeIsAssignedByConst(QString::fromUtf8(text), type);
            EXPECT_EQ(memo.constFits(QString::fromUtf8(text), type), direct) << text << " " << type;
            EXPECT_EQ(memo.constFits(QString::fromUtf8(text), type), direct) << text << " " << type;
        }
    }
}

}  // namespace
