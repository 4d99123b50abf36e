#pragma once
// Every numeric code that the project model shares with the workbench, the
// editors, the compiler, the online layer and the hardware configuration.
// Code uses these names, never the bare numbers.

#include <QtGlobal>

namespace vp {

// --- document, POU and online codes ----------------------------------------

namespace ProjectType {
constexpr quint8 Project = 0;
constexpr quint8 Library = 1;  // any non-zero value reads as a library
}  // namespace ProjectType

namespace PouType {
constexpr quint8 Program = 0;
constexpr quint8 FunctionBlock = 1;
constexpr quint8 Function = 2;
constexpr quint8 Transition = 3;
constexpr quint8 Action = 4;
constexpr quint8 None = 255;  // "no POU"
}  // namespace PouType

namespace PouLang {
constexpr quint8 LD = 0;
constexpr quint8 CFC = 1;
constexpr quint8 ST = 2;
constexpr quint8 SFC = 3;
constexpr quint8 IL = 4;  // a text POU of the ST class, opened in the ST window
constexpr quint8 Count = 5;
}  // namespace PouLang

namespace OnlineState {
constexpr int Idle = 0;
constexpr int ConnectingSimulator = 1;
constexpr int OnlineSimulator = 2;
constexpr int ConnectingController = 3;
constexpr int OnlineController = 4;
}  // namespace OnlineState

namespace OnlineAccess {
constexpr int ReadOnly = 1;
constexpr int Restricted = 2;
constexpr int ReadWrite = 6;
}  // namespace OnlineAccess

namespace NumberBase {
constexpr int Binary = 1;
constexpr int Decimal = 2;
constexpr int Hexadecimal = 3;
}  // namespace NumberBase

// GetAppVersion: 1..4, each caller keeps its own meaning.
namespace AppVersion {
constexpr quint8 NrPlatform = 1;
constexpr quint8 Motion = 2;
constexpr quint8 SkipGroups = 3;
constexpr quint8 DeviceLibrary = 4;
}  // namespace AppVersion

namespace CompileTarget {
constexpr quint8 X86 = 0;  // simulator
constexpr quint8 PPC = 1;
constexpr quint8 PPCNoLReal = 2;
constexpr quint8 Unsupported = 3;
constexpr quint8 PPCLReal = 4;
constexpr quint8 MIPSL = 5;
}  // namespace CompileTarget

// Target codes of the compile container (CPLGetDiskFile).
namespace CplTarget {
constexpr int Simulator = 0;
constexpr int Either = 1;
constexpr int Controller = 5;
}  // namespace CplTarget

namespace CpuType {
constexpr quint16 Cpu0101 = 0x0101;
constexpr quint16 Cpu0201 = 0x0201;
constexpr quint16 Cpu0301 = 0x0301;
constexpr quint16 Cpu0401 = 0x0401;
constexpr quint16 Cpu0501 = 0x0501;
}  // namespace CpuType

namespace DebugStep {
constexpr int RunToBreakpoint = 5;
constexpr int StepOut = 8;
constexpr int StepOver = 11;
constexpr int StepIn = 12;
}  // namespace DebugStep

namespace BreakPointCommand {
constexpr int None = 0;
constexpr int DeleteAll = 2;
constexpr int DisableAll = 3;
constexpr int EnableAll = 4;
}  // namespace BreakPointCommand

namespace BreakPointType {
constexpr int Call = 1;
constexpr int Structured = 3;
constexpr int Other = 6;
}  // namespace BreakPointType

// The compile container numbers POUs 0..n; the code handed around is 4*index + 4.
constexpr quint16 pouCodeOfIndex(int index) { return static_cast<quint16>(4 * index + 4); }
constexpr int pouIndexOfCode(quint16 code) { return code < 4 ? -1 : (code - 4) / 4; }

namespace TaskType {
constexpr int Cyclic = 0;
constexpr int State = 1;
constexpr int Event = 2;
constexpr int FreeRunning = 3;
constexpr int MaxPriority = 31;
constexpr int MinSensitivity = 1;
constexpr int MaxSensitivity = 6;
}  // namespace TaskType

// --- tree and work-window node types ------------------------------------------

namespace NodeType {
constexpr int ProjectRoot = 0;
constexpr int DataTypeRoot = 1;
constexpr int DataType = 2;
constexpr int GlobalVarRoot = 4;
constexpr int GlobalVarGroup = 5;
constexpr int LibraryManager = 9;
constexpr int Library = 10;
constexpr int HardwareRoot = 11;
constexpr int Folder12 = 12;
constexpr int Folder13 = 13;
constexpr int TaskConfig = 15;
constexpr int Task = 16;
constexpr int TaskProgram = 17;
constexpr int PouBlockRoot = 18;
constexpr int PouFolder = 19;
constexpr int Pou = 20;
constexpr int PouIcon = 21;
constexpr int HwModule = 22;
constexpr int HwPort = 23;
constexpr int HwProtocol = 24;
constexpr int LibraryWindow = 26;
constexpr int SfcAction = 27;
constexpr int OperationLog = 28;
constexpr int CrossReference = 29;
}  // namespace NodeType

// Sub-kinds of data-type items and the kind byte of user types.
namespace UserTypeKind {
constexpr quint8 Enum = 10;
constexpr quint8 Struct = 11;
constexpr quint8 FunctionBlock = 24;
}  // namespace UserTypeKind

namespace ItemRole {
constexpr int Data = 0x0100;        // Qt::UserRole
constexpr int NodeType = 0x0101;    // Qt::UserRole + 1
constexpr int CatalogOwner = 0x0102;
constexpr int TreeIconPath = 0x0103;  // project tree: the resource path the item's icon was made from
}  // namespace ItemRole

// Tree-node types of CPOUTreeNode.
namespace TreeNodeType {
constexpr int Pou = 0;
constexpr int Folder = 1;
}  // namespace TreeNodeType

// --- messages, positions and output ----------------------------------------

namespace OutputWindow {
constexpr int SyntaxCheck = 0;
constexpr int General = 1;
constexpr int Find = 2;
}  // namespace OutputWindow

namespace DisplayMode {
constexpr int Replace = 0;
constexpr int Append = 1;
constexpr int Clear = 2;
constexpr int ReplaceLast = 3;
}  // namespace DisplayMode

namespace DisplayKind {
constexpr quint8 Error = 0;
constexpr quint8 Information = 1;
constexpr quint8 FindHit = 2;
}  // namespace DisplayKind

namespace OpLog {
constexpr int CodeExport = 102;
constexpr int CodeImport = 103;
constexpr int SubLD = 1;
constexpr int SubHardware = 4;
constexpr int SubWorkbench = 5;
constexpr int LevelNote = 0;
constexpr int LevelFailure = 1;
constexpr int LevelFormatError = 2;
}  // namespace OpLog

namespace ModuleType {
constexpr char None = 0;
constexpr char LDElement = 1;
constexpr char STText = 2;
constexpr char ILText = 3;
constexpr char CFCElement = 4;
constexpr char SFCElement = 5;
constexpr char Hardware = 6;
constexpr char GlobalVar = 10;
constexpr char LocalVar = 11;
constexpr char EnumValue = 12;
constexpr char StructMember = 13;
constexpr char GroupVar = 17;
}  // namespace ModuleType

// CCrossRecord refer types.
enum emReferType : int {
    ReferRead = 0,
    ReferWrite = 1,
    ReferReadWrite = 2,
    ReferCall = 3,
    ReferEnumConst = 4,
};

// Edit menu command ids (the views enable them in updateEditMenuByActionId).
namespace EditAction {
constexpr int Undo = 20100;
constexpr int Redo = 20200;
constexpr int Cut = 20300;
constexpr int Copy = 20400;
constexpr int Paste = 20500;
constexpr int Delete = 20600;
constexpr int Find = 20700;
constexpr int Replace = 20800;
constexpr int InputAssist = 20900;
}  // namespace EditAction

// --- types and variables -----------------------------------------------------

// IEC type ids (CBaseDB::GetTypeID).
namespace TypeId {
constexpr qint8 Bool = 0;
constexpr qint8 Int = 1;
constexpr qint8 Byte = 2;
constexpr qint8 Word = 3;
constexpr qint8 DInt = 4;
constexpr qint8 DWord = 5;
constexpr qint8 Real = 6;
constexpr qint8 Time = 7;
constexpr qint8 String = 8;
constexpr qint8 Array = 9;
constexpr qint8 Enum = 10;
constexpr qint8 Struct = 11;
constexpr qint8 Bit = 12;
constexpr qint8 Pointer = 13;
constexpr qint8 SInt = 14;
constexpr qint8 USInt = 15;
constexpr qint8 UInt = 16;
constexpr qint8 UDInt = 17;
constexpr qint8 Date = 18;
constexpr qint8 Tod = 19;
constexpr qint8 Dt = 20;
constexpr qint8 LReal = 22;
constexpr qint8 Ref = 23;
constexpr qint8 FBInstance = 24;
constexpr qint8 ZO = 25;
constexpr qint8 LInt = 27;
constexpr qint8 ULInt = 28;
constexpr qint8 LWord = 29;
constexpr qint8 NoType = 37;  // unknown name in name lookups
constexpr qint8 Gone = -1;    // the declared type no longer exists (255 read unsigned)
}  // namespace TypeId

// Base type codes of the analyser.
namespace BaseTypeCode {
constexpr int Bool = 2000;
constexpr int Byte = 2002;
constexpr int Word = 2003;
constexpr int DWord = 2004;
constexpr int SInt = 2005;
constexpr int USInt = 2006;
constexpr int Int = 2007;
constexpr int UInt = 2008;
constexpr int DInt = 2009;
constexpr int UDInt = 2010;
constexpr int LInt = 2011;
constexpr int ULInt = 2012;
constexpr int LWord = 2013;
constexpr int Real = 2014;
constexpr int LReal = 2016;
constexpr int String = 2017;
constexpr int Tod = 2018;
constexpr int Dt = 2019;
constexpr int Time = 2020;
constexpr int Date = 2021;
constexpr int Multi = 2022;
constexpr int Enum = 2023;
constexpr int NotFound = 2024;
}  // namespace BaseTypeCode

// GetTypeClass(name).
namespace TypeClass {
constexpr int Unknown = -1;
constexpr int Elementary = 1;
constexpr int Array = 2;
constexpr int Enum = 3;
constexpr int Struct = 4;
constexpr int FunctionBlock = 5;
constexpr int Pointer = 6;
constexpr int String = 7;
}  // namespace TypeClass

namespace GroupFlag {
constexpr quint8 Program = 0;   // a program's own group, named like it, hidden
constexpr quint8 Common = 1;    // user groups, GV_Group, TaskDiagGroup
constexpr quint8 Library = 2;   // "[LIB]"
constexpr quint8 Special = 3;   // never created here, kept when read
constexpr quint8 HwDiag = 4;    // hardware diagnosis group, hidden
}  // namespace GroupFlag

// Memory area codes (CBaseDB::GetRefID).
namespace Area {
constexpr quint16 M = 0;          // located %M
constexpr quint16 I = 1;
constexpr quint16 Q = 2;
constexpr quint16 Memory = 3;     // unlocated variables
constexpr quint16 Temp = 4;       // compiler temporaries
constexpr quint16 S = 5;
constexpr quint16 F = 6;
constexpr quint16 None = 255;
}  // namespace Area

// Direct-address size codes (CDirectVarInfo).
namespace AddrSize {
constexpr quint8 Bit = 0;
constexpr quint8 Byte = 1;
constexpr quint8 Word = 2;
constexpr quint8 DWord = 4;
constexpr quint8 LWord = 8;
}  // namespace AddrSize

// Declaration sections of a variable (CBaseDB::GetTypeIndex).
namespace VarKind {
constexpr int Internal = 0;
constexpr int Input = 1;
constexpr int Output = 2;
constexpr int InOut = 3;
constexpr int Temp = 4;
constexpr int Global = 5;
}  // namespace VarKind

// Retain attribute of a variable.
namespace Retain {
constexpr quint8 None = 0;
constexpr quint8 Retain = 1;
constexpr quint8 Persistent = 2;
}  // namespace Retain

// --- stream versions ---------------------------------------------------------

constexpr int SERILIZEVERSION = 60;

namespace StreamGate {
constexpr int LdBoxPointerFields = 6;       // >= 6
constexpr int ExtensibleTrimmedBelow = 9;   // < 9
constexpr int LdPinLinkedIdAbove = 12;      // > 12
constexpr int ChannelGapBitsAbove = 16;     // > 16
constexpr int SfcDisplayFlags = 30;         // >= 30
constexpr int NodeDiagVersionText = 52;     // >= 52
constexpr int NodeDiagPartner = 53;         // >= 53
constexpr int KeptBufferLength32 = 55;      // >= 55
constexpr int DpWatchdog32 = 57;            // >= 57
constexpr int OpcUaTrustedList = 59;        // >= 59
constexpr int OpcUaUsersSalted = 60;        // >= 60
}  // namespace StreamGate

// --- clipboard and drag formats ------------------------------------------------

namespace MimeFormat {
constexpr const char* PouCopy = "POUCopyData_v4.1";
constexpr const char* ActionCopy = "ActionCopyData_v4.1";
constexpr const char* DataTypeCopy = "DataTypeCopyData_v4.1";
constexpr const char* VarCopy = "GenerVarCopyData_v4.1";
constexpr const char* WatchView = "WatchView_v4.1";
constexpr const char* LdClipboard = "LD_Clipboard_V4";
constexpr const char* CfcClipboard = "CFC_Clipboard_V4";
constexpr const char* SfcClipboard = "SFC_Clipboard_V4";
constexpr const char* DragTaskPou = "prgmgrdragdrop/task_pou_index";
constexpr const char* DragPrgPou = "prgmgrdragdrop/prg_pou_index";
constexpr const char* DragFbFunName = "prgmgrdragdrop/fb_fun_pou_name";
constexpr const char* FBOrFUNName = "application/x-FBOrFUNName";
constexpr const char* LdElement = "LDElemMimeData";
}  // namespace MimeFormat

// Names of the three POU block roots of the project tree.
namespace BlockRoot {
inline const char* const Programs = "程序块";
inline const char* const FunctionBlocks = "功能块";
inline const char* const Functions = "函数";
}  // namespace BlockRoot

}  // namespace vp
