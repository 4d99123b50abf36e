#include "GsdBenchFile.h"

#include <hwcatalog/HWCatalogFunc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gsdbench {

QByteArray buildGsdText(int modules)
{
    QByteArray out;
    out += "; Benchmark slave: many modules, each with its own parameter bytes.\n"
           "#Profibus_DP\nGSD_Revision=3\nVendor_Name=\"Bench\"\nModel_Name=\"BIGSLAVE\"\n"
           "Revision=\"V1\"\nIdent_Number=0x7A11\nProtocol_Ident=0\nStation_Type=0\n"
           "9.6_supp=1\n19.2_supp=1\n1.5M_supp=1\n12M_supp=1\nMaxTsdr_9.6=60\nMaxTsdr_12M=800\n"
           "Modular_Station=1\nMax_Module=244\nMax_Input_Len=244\nMax_Output_Len=244\n"
           "Max_User_Prm_Data_Len=237\n";
    for (int t = 1; t <= 4; ++t) {
        out += "PrmText=" + QByteArray::number(t) + "\n";
        for (int v = 0; v < 8; ++v)
            out += "Text(" + QByteArray::number(v) + ")=\"Value " + QByteArray::number(v) + "\"\n";
        out += "EndPrmText\n";
    }
    out += "ExtUserPrmData=1 \"Enable\"\nBit(0) 1 0-1\nPrm_Text_Ref=1\nEndExtUserPrmData\n"
           "ExtUserPrmData=2 \"Mode\"\nBitArea(4-6) 3 0-7\nPrm_Text_Ref=2\nEndExtUserPrmData\n"
           "ExtUserPrmData=3 \"Filter\"\nUnsigned8 2 0-7\nPrm_Text_Ref=3\nEndExtUserPrmData\n"
           "ExtUserPrmData=4 \"Cycle\"\nUnsigned16 0x1234 0-65535\nEndExtUserPrmData\n"
           "Ext_User_Prm_Data_Const(0)=0x00,0x00,0x00,0x00,0x00,0x00\n"
           "Ext_User_Prm_Data_Ref(0)=1\nExt_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(1)=3\n"
           "Ext_User_Prm_Data_Ref(2)=4\n";
    static const char* const kIdentifiers[] = {"0x10", "0x20", "0x13,0x23", "0x50", "0xC1,0x41,0x03,0x07", "0x30,0xFF"};
    for (int m = 0; m < modules; ++m) {
        out += "Module=\"Module " + QByteArray::number(m + 1) + "\" " + kIdentifiers[m % 6] + "\n" +
               QByteArray::number(m + 1) + "\n"
               "Ext_Module_Prm_Data_Len=4\n"
               "Ext_User_Prm_Data_Const(0)=0x01,0x00,0x00,0x00\n"
               "Ext_User_Prm_Data_Ref(0)=2\n"
               "Ext_User_Prm_Data_Ref(1)=3\n"
               "Ext_User_Prm_Data_Ref(2)=4\n"
               "EndModule\n";
    }
    return out;
}

bool writeGsdFile(const QString& name, const QByteArray& text)
{
    const QString path = GetHWFileDir() + QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text) == text.size();
}

}  // namespace gsdbench
