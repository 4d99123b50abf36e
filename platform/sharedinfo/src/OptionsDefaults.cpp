// The one table of options and their defaults.
//
// The defaults of the online and import options are what the options
// dialog shows after "恢复默认" (automatic user-project download on, which
// forces the automatic save on; import "增量" with "覆盖"), so that
// restoring and confirming stores exactly these values.

#include <sharedinfo/OptionsDefaults.h>

#include <QColor>

namespace vp::options {

namespace {

constexpr bool kFile = true;     // kept in options.ini
constexpr bool kSession = false; // only while the program runs
constexpr bool kOnline = true;   // reset by initOnlineCfg
constexpr bool kOther = false;

QVector<Definition> buildTable()
{
    const auto colour = [](const char* name) { return QVariant(QColor(QLatin1String(name))); };
    QVector<Definition> t = {
        {AutoSaveTime, Kind::UInt, "Workbench", "AutoSaveTime", 10u, 1, 1440, kFile, kOther},
        {LastOpenDir, Kind::Text, "Workbench", "LastOpenDir", QString(), 0, 0, kFile, kOther},
        {LastDPOtherOpenDir, Kind::Text, "Workbench", "LastDPOtherOpenDir", QString(), 0, 0, kFile, kOther},
        {DirLib, Kind::Text, "Workbench", "DirLib", QString(), 0, 0, kFile, kOther},
        {ChoosenPouSH, Kind::Bool, "Workbench", "ShowHiddenPou", false, 0, 1, kFile, kOther},
        {ZoomRatio, Kind::Real, "Workbench", "ZoomRatio", 1.0, 0, 0, kSession, kOther},

        {WatchCycle, Kind::UInt, "Online", "WatchCycle", 500u, 0, 0xFFFFFFFFu, kFile, kOnline},
        {CommLogType, Kind::UInt, "Online", "CommLogType", 0u, 0, 0xFF, kFile, kOnline},
        {AutoSaveAfterDownload, Kind::Bool, "Online", "AutoSaveAfterDownload", true, 0, 1, kFile, kOnline},
        {VarAutoDec, Kind::Bool, "Online", "VarAutoDeclare", true, 0, 1, kFile, kOnline},
        {AutoPushUserProject, Kind::Bool, "Online", "AutoPushUserProject", true, 0, 1, kFile, kOnline},
        {AfterDownloadInitMAreaAddVar, Kind::Bool, "Online", "InitMAreaNewVar", false, 0, 1, kFile, kOnline},
        {DebugReadBack, Kind::Bool, "Online", "DebugReadBack", false, 0, 1, kFile, kOnline},
        {ConfirmFullDownload, Kind::Bool, "Online", "ConfirmFullDownload", true, 0, 1, kFile, kOnline},
        {OnLineValueSys, Kind::UInt, "Online", "OnlineValueBase", 2u, 0, 0xFF, kFile, kOnline},
        {VarImportMode, Kind::UInt, "Online", "VarImportMode", 1u, 0, 0xFF, kFile, kOnline},
        {SameVarImportMode, Kind::UInt, "Online", "SameVarImportMode", 1u, 0, 0xFF, kFile, kOnline},

        {IECDivProtect, Kind::Bool, "Code", "DivideProtect", false, 0, 1, kFile, kOther},
        {IECArryProtect, Kind::Bool, "Code", "ArrayProtect", false, 0, 1, kFile, kOther},
        {IECPrintType, Kind::UInt, "Code", "PrintType", 0u, 0, 0xFF, kFile, kOther},
        {HideVarRegion, Kind::Bool, "Code", "HideVarRegion", false, 0, 1, kFile, kOther},

        {LDDisAddress, Kind::Bool, "Display", "LDShowAddress", true, 0, 1, kFile, kOther},
        {IECShowComment, Kind::Bool, "Display", "ShowComment", true, 0, 1, kFile, kOther},
        {IECShowByName, Kind::Bool, "Display", "ShowByName", false, 0, 1, kFile, kOther},
        {IECFBShowByName, Kind::Bool, "Display", "FBInstanceShowByName", false, 0, 1, kFile, kOther},
        {LDShowNetNodeComment, Kind::Bool, "Display", "LDShowNetworkComment", true, 0, 1, kFile, kOther},
        {LDShowValiable, Kind::Bool, "Display", "LDShowVariable", false, 0, 1, kFile, kOther},
        {CFCChencENO, Kind::Bool, "Display", "CFCShowENO", false, 0, 1, kFile, kOther},
        {CFCHitCheck, Kind::Bool, "Display", "CFCHitCheck", true, 0, 1, kFile, kOther},
        {IECDIRMode, Kind::UInt, "Display", "CommentDirection", 0u, 0, 0xFF, kFile, kOther},
        {FBShowByName, Kind::Bool, "Display", "FBShowByName", false, 0, 1, kFile, kOther},
        {FBShowComm, Kind::Bool, "Display", "FBShowComment", false, 0, 1, kFile, kOther},

        {ClrCommBack, Kind::Color, "Colors", "CommentBack", colour("#ffffe1"), 0, 0, kFile, kOther},
        {ClrCommFont, Kind::Color, "Colors", "CommentFont", colour("#008000"), 0, 0, kFile, kOther},
        {LDClrAddressBackGround, Kind::Color, "Colors", "LDAddressBack", colour("#e0f0ff"), 0, 0, kFile, kOther},
        {ClrVarNameBack, Kind::Color, "Colors", "VarNameBack", colour("#ffffff"), 0, 0, kFile, kOther},
        {ClrVarNameFont, Kind::Color, "Colors", "VarNameFont", colour("#000000"), 0, 0, kFile, kOther},
        {ClrHighLight, Kind::Color, "Colors", "HighLight", colour("#3399ff"), 0, 0, kFile, kOther},
        {ClrKeyWord, Kind::Color, "Colors", "KeyWord", colour("#0000ff"), 0, 0, kFile, kOther},
        {ClrConst, Kind::Color, "Colors", "Constant", colour("#800080"), 0, 0, kFile, kOther},
        {ClrInValid, Kind::Color, "Colors", "Invalid", colour("#ff0000"), 0, 0, kFile, kOther},
        {ClrManualVar, Kind::Color, "Colors", "ForcedVar", colour("#ff8000"), 0, 0, kFile, kOther},
        {ClrEnergyStream, Kind::Color, "Colors", "PowerFlow", colour("#00c000"), 0, 0, kFile, kOther},
        {ClrUnDeclareVar, Kind::Color, "Colors", "UndeclaredVar", colour("#c00000"), 0, 0, kFile, kOther},
        {ClrByNameBack, Kind::Color, "Colors", "ByNameBack", colour("#f0f0f0"), 0, 0, kFile, kOther},
        {ClrByNameFont, Kind::Color, "Colors", "ByNameFont", colour("#804000"), 0, 0, kFile, kOther},
        {ClrAddressName, Kind::Color, "Colors", "AddressName", colour("#0000a0"), 0, 0, kFile, kOther},
        {ClrElementBground, Kind::Color, "Colors", "ElementBack", colour("#ffffff"), 0, 0, kFile, kOther},
    };
    // The rows must stand in Id order: definition() indexes by Id.
    for (int i = 0; i < t.size(); ++i)
        Q_ASSERT(t.at(i).id == i);
    Q_ASSERT(t.size() == Count);
    return t;
}

}  // namespace

const QVector<Definition>& table()
{
    static const QVector<Definition> t = buildTable();
    return t;
}

const Definition& definition(Id id)
{
    return table().at(id);
}

}  // namespace vp::options
