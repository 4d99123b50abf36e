#pragma once
// The table of every option: its kind, where it is kept in options.ini and
// its default. COptionsInfo stores one value per entry, InitOptionsValue and
// initOnlineCfg copy the defaults from here, and the options file is read and
// written by walking the table. A new option is one enum value and one row
// in OptionsDefaults.cpp.

#include <QVariant>
#include <QVector>

namespace vp::options {

enum Id : int {
    // workbench
    AutoSaveTime,            // minutes between automatic saves
    LastOpenDir,
    LastDPOtherOpenDir,
    DirLib,
    ChoosenPouSH,            // show hidden POUs
    ZoomRatio,               // session only, not kept in the file
    // online and import (the options dialog; initOnlineCfg resets these)
    WatchCycle,              // ms: 250, 500, 1000
    CommLogType,             // 0 none, 1 compact, 2 full
    AutoSaveAfterDownload,
    VarAutoDec,
    AutoPushUserProject,
    AfterDownloadInitMAreaAddVar,
    DebugReadBack,
    ConfirmFullDownload,
    OnLineValueSys,          // 1 binary, 2 decimal, 3 hexadecimal
    VarImportMode,           // 0 clear, 1 add
    SameVarImportMode,       // 1 overwrite, 0 skip
    // code generation and printing
    IECDivProtect,
    IECArryProtect,
    IECPrintType,            // 0 single page
    HideVarRegion,
    // display switches
    LDDisAddress,
    IECShowComment,
    IECShowByName,
    IECFBShowByName,
    LDShowNetNodeComment,
    LDShowValiable,
    CFCChencENO,
    CFCHitCheck,
    IECDIRMode,              // 0 comments below, 1 beside
    FBShowByName,
    FBShowComm,
    // colours
    ClrCommBack,
    ClrCommFont,
    LDClrAddressBackGround,
    ClrVarNameBack,
    ClrVarNameFont,
    ClrHighLight,
    ClrKeyWord,
    ClrConst,
    ClrInValid,
    ClrManualVar,
    ClrEnergyStream,
    ClrUnDeclareVar,
    ClrByNameBack,
    ClrByNameFont,
    ClrAddressName,
    ClrElementBground,
    Count
};

enum class Kind { Bool, UInt, Real, Text, Color };

struct Definition {
    Id id;
    Kind kind;
    const char* section;   // options.ini section
    const char* key;       // options.ini key
    QVariant value;        // the default
    quint32 minValue;      // UInt: the range of the option
    quint32 maxValue;
    bool persistent;       // kept in options.ini
    bool online;           // reset by initOnlineCfg
};

// Every option in Id order.
const QVector<Definition>& table();
const Definition& definition(Id id);

}  // namespace vp::options
