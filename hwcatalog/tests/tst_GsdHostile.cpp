// Damaged and hostile GSD files: each is refused (null, a debug line naming
// the file and the statement, nothing stored) or read as far as it is
// sound, never a crash or a sanitizer report; records handed out earlier
// stay readable.

#include "CatalogRoot.h"

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

namespace {

const QString kFolder = QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/");

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

struct HostileRoot : CatalogRoot {
    HostileRoot() { QHWCatalogContainer::ReleaseInstance(); }
    ~HostileRoot() { QHWCatalogContainer::ReleaseInstance(); }
    tagDP_DEVICE_PARAM* parse(const QString& name, const QByteArray& text)
    {
        write(kFolder + name, text);
        return QHWCatalogContainer::getInstance()->m_pGsd->GetGsdFilePara(name.toUpper());
    }
};

// Reads every byte a record says it owns, so that the sanitizer sees any
// array shorter than its count.
quint32 touch(const tagDP_DEVICE_PARAM* r)
{
    quint32 sum = r->Ident_Number + r->Max_Module;
    for (quint32 i = 0; r->User_Prm_Data && i <= r->User_Prm_Data_Len; ++i)
        sum += r->User_Prm_Data[i];
    for (int i = 0; r->PrmTexts && i < r->PrmTextNum; ++i)
        for (int j = 0; r->PrmTexts[i].Texts && j < r->PrmTexts[i].TextNum; ++j)
            sum += r->PrmTexts[i].Texts[j].Value + quint8(r->PrmTexts[i].Texts[j].Text[32]);
    for (int i = 0; r->ExtUserPrmDatas && i < r->ExtUserPrmDataNum; ++i)
        sum += quint32(r->ExtUserPrmDatas[i].Number);
    for (int i = 0; r->ExtUserPrmDataRefs && i < r->ExtUserPrmDataRefNum; ++i)
        sum += r->ExtUserPrmDataRefs[i].Offset;
    for (int i = 0; r->Modules && i < r->ModuleNum; ++i) {
        const tagMODULE& m = r->Modules[i];
        for (int j = 0; m.CfgData && j < m.CfgLen; ++j)
            sum += m.CfgData[j];
        for (quint32 j = 0; m.PrmData && j < m.PrmLen; ++j)
            sum += m.PrmData[j];
        for (int j = 0; m.Refs && j < m.RefNum; ++j)
            sum += m.Refs[j].RefNumber;
    }
    return sum;
}

QByteArray slave(const QByteArray& body)
{
    return "#Profibus_DP\nModel_Name=\"H\"\nStation_Type=0\n" + body;
}

QByteArray repeated(const QByteArray& line, int times)
{
    QByteArray out;
    out.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

}  // namespace

TEST(GsdHostile, RefusedFiles)
{
    HostileRoot root;
    struct Case {
        const char* what;
        QByteArray text;
        const char* statement;  // named in the debug line
    };
    const Case cases[] = {
        {"module parameter length of 4 GiB",
         slave("Module=\"M\" 0x10\nExt_Module_Prm_Data_Len=0xFFFFFFFF\nEndModule\n"), "Ext_Module_Prm_Data_Len"},
        {"module parameter length 65536", slave("Module=\"M\" 0x10\nExt_Module_Prm_Data_Len=65536\nEndModule\n"),
         "Ext_Module_Prm_Data_Len"},
        {"constants beyond 65535 bytes",
         slave("ExtUserPrmData=1 \"P\"\nUnsigned8 0 0-1\nEndExtUserPrmData\nExt_User_Prm_Data_Const(70000)=1,2\n"),
         "Ext_User_Prm_Data_Const"},
        {"more references than a count holds", slave(repeated("Ext_User_Prm_Data_Ref(0)=1\n", 65536)),
         "Ext_User_Prm_Data_Ref"},
        {"more modules than a count holds", slave(repeated("Module=\"M\" 0x10\nEndModule\n", 65536)), "Module"},
        {"more value texts than a block counts",
         slave("PrmText=1\n" + repeated("Text(1)=\"a\"\n", 65536) + "EndPrmText\n"), "PrmText"},
    };
    QtMessageHandler previous = qInstallMessageHandler(collect);
    int n = 0;
    for (const Case& c : cases) {
        g_messages.clear();
        const QString name = QStringLiteral("refused%1.gsd").arg(n++);
        EXPECT_EQ(root.parse(name, c.text), nullptr) << c.what;
        EXPECT_FALSE(QHWCatalogContainer::getInstance()->m_pGsd->GSDMap.contains(name.toUpper())) << c.what;
        EXPECT_FALSE(QHWCatalogContainer::getInstance()->m_GsdModuleMap.contains(name.toUpper())) << c.what;
        const QString line = g_messages.join(QLatin1Char('\n'));
        EXPECT_TRUE(line.contains(name, Qt::CaseInsensitive)) << c.what << ": " << qPrintable(line);
        EXPECT_TRUE(line.contains(QLatin1String(c.statement))) << c.what << ": " << qPrintable(line);
    }
    qInstallMessageHandler(previous);
    // The largest module parameter length is read.
    tagDP_DEVICE_PARAM* r = root.parse(QStringLiteral("max.gsd"),
                                       slave("Module=\"M\" 0x10\nExt_Module_Prm_Data_Len=65535\nEndModule\n"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Modules[0].PrmLen, 65535u);
}

TEST(GsdHostile, DamagedFilesReadAsFarAsSound)
{
    HostileRoot root;
    struct Case {
        const char* what;
        QByteArray text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"header only", "#Profibus_DP\n"},
        {"no header", "Model_Name=\"x\"\n"},
        {"32-bit reference at the last parameter byte",
         slave("ExtUserPrmData=1 \"L\"\nUnsigned32 0x7FFFFFFF 0-0x7FFFFFFF\nEndExtUserPrmData\n"
               "User_Prm_Data_Len=4\nExt_User_Prm_Data_Ref(3)=1\nExt_User_Prm_Data_Ref(65535)=1\n")},
        {"module reference at its last byte",
         slave("ExtUserPrmData=1 \"L\"\nUnsigned32 0x7FFFFFFF 0-9\nEndExtUserPrmData\n"
               "Module=\"M\" 0x10\nExt_Module_Prm_Data_Len=2\nExt_User_Prm_Data_Ref(1)=1\n"
               "Ext_User_Prm_Data_Ref(-1)=1\nExt_User_Prm_Data_Const(-5)=1\nEndModule\n")},
        {"a line of megabytes", slave("Info_Text=\"" + QByteArray(3 << 20, 'a') + "\"\nMax_Module=3\n")},
        {"a list of megabytes", slave("Module=\"M\" " + repeated("0x10,", 70000) + "0x10\nEndModule\n")},
        {"trailing backslash", slave("Module=\"M\" 0x10\nEndModule\nUser_Prm_Data_Len=2\nUser_Prm_Data=1,\\")},
        {"no end statements",
         slave("PrmText=1\nText(0)=\"a\"\nExtUserPrmData=1 \"P\"\nBit(0) 0 0-1\nModule=\"M\" 0x10\n")},
        {"unclosed quotes", slave("PrmText=1\nText(0)=\"a\nText(1\nEndPrmText\nModule=\"M 0x10\nEndModule\n")},
        {"NUL bytes", slave(QByteArray::fromRawData("Module=\"M\0\" 0x10\0\nEndModule\nMax_Module=\0",
                                                  sizeof "Module=\"M\0\" 0x10\0\nEndModule\nMax_Module=\0" - 1))},
        {"invalid UTF-8", slave("Vendor_Name=\"\xFF\xFE\xC3\"\nModule=\"\xE4\xB8\" 0x10\nEndModule\n")},
        {"special identifier cut short", slave("Module=\"M\" 0xC3,0x41\nEndModule\nModule=\"N\" 0x4F\nEndModule\n")},
        {"two parameter lengths", slave("User_Prm_Data_Len=2\nUser_Prm_Data_Len=200\nUser_Prm_Data=1,2,3,4,5\n"
                                        "PrmText=1\nEndPrmText\nExt_User_Prm_Data_Const(1)=9\n")},
        {"huge numbers", slave("Ident_Number=0xFFFFFFFFFFFF\nMax_Module=99999999999999999999\n"
                               "User_Prm_Data_Len=-1\nModule=\"M\" 0x10\nEndModule\n")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("damaged%1.gsd").arg(n++);
        tagDP_DEVICE_PARAM* r = root.parse(name, c.text);
        if (r)
            touch(r);
    }
    const CGsd* gsd = QHWCatalogContainer::getInstance()->m_pGsd;
    const tagDP_DEVICE_PARAM* last = gsd->GSDMap.value(QStringLiteral("DAMAGED3.GSD"));
    ASSERT_TRUE(last);
    // Nothing written where four bytes would not fit.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(last->User_Prm_Data), 5), QByteArray(5, '\0'));
    const tagDP_DEVICE_PARAM* lengths = gsd->GSDMap.value(QStringLiteral("DAMAGED13.GSD"));
    ASSERT_TRUE(lengths);
    EXPECT_EQ(lengths->User_Prm_Data_Len, 2u);  // the first length stays
}

TEST(GsdHostile, MutatedSampleFiles)
{
    HostileRoot root;
    QList<QByteArray> samples;
    const QDir deploy(QStringLiteral(VP_SOURCE_DIR "/hwcatalog/deploy/Target/HardWare/PCBasedIO"));
    for (const QString& file : deploy.entryList({QStringLiteral("*.GSD")}, QDir::Files)) {
        QFile f(deploy.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        samples << f.readAll();
    }
    QFile mock(fixturePath(QStringLiteral("profirust_mock.gsd")));
    ASSERT_TRUE(mock.open(QIODevice::ReadOnly));
    samples << mock.readAll();
    ASSERT_GE(samples.size(), 7);

    // A record taken first stays readable through re-parses, ClearGSDMap
    // and a Modbus refresh.
    QHWCatalogContainer* c = QHWCatalogContainer::getInstance();
    tagDP_DEVICE_PARAM* kept = root.parse(QStringLiteral("kept.gsd"), samples.first());
    ASSERT_TRUE(kept);
    const quint32 keptSum = touch(kept);

    QRandomGenerator random(20261218);
    int parsed = 0;
    for (const QByteArray& sample : qAsConst(samples)) {
        QList<QByteArray> mutants;
        // Truncation after every line.
        for (int at = sample.indexOf('\n'); at >= 0; at = sample.indexOf('\n', at + 1))
            mutants << sample.left(at + 1) << sample.left(at);
        for (int i = 0; i < 40; ++i) {
            QByteArray m = sample;
            const int edits = 1 + int(random.bounded(8));
            for (int e = 0; e < edits; ++e) {
                const int at = int(random.bounded(m.size()));
                switch (random.bounded(4)) {
                case 0: m[at] = char(m.at(at) ^ (1 << random.bounded(8))); break;
                case 1: m[at] = '\0'; break;
                case 2: m.insert(at, "\xC3\x28\xFF"); break;
                default: m.insert(at, "\\\n"); break;
                }
            }
            mutants << m;
        }
        for (const QByteArray& m : qAsConst(mutants)) {
            tagDP_DEVICE_PARAM* r = root.parse(QStringLiteral("mutant.gsd"), m);
            if (r) {
                touch(r);
                ++parsed;
            }
        }
        c->ClearGSDMap();
        c->m_ModbusInfo.FillModbusInfoToMap();
    }
    EXPECT_GT(parsed, 0);
    EXPECT_EQ(touch(kept), keptSum);
}
