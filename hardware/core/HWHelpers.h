#pragma once
// Free helpers the node classes, channels and record writers share: the
// module type code of a node's download record, IEC type names, DP baud-rate
// texts, the serial-port code, byte swapping, the memory alignment, 64-bit
// number texts, download parameter items from catalog definitions and the
// channel kind <-> IEC type id mappings. None keeps state.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtGlobal>

class CBaseDPContainer;
class CIPInputWidget;
class QByteArray;
class QDataStream;
class CUnknown;
class QHWContainer;
class QMdiArea;
class QObject;
class QStandardItem;
struct _tagCCParam;
struct tagCFG_PARAM;
struct _StPortCfg;

// The kind code heading a node's download record (999 for a node of no
// known kind); derived classes are tested before their bases.
quint16 GetCCModuleType(const QObject* node);
// "BOOL" for 0 and 12, "INT" for 1 and 10, ...; empty for an unknown id.
QString HWGetIECTypeName(int typeId);
// "9.60Kbps" ... "45.45Kbps"; "unknown" for any other code (low byte only).
QString GetDPBaudRateName(uint code);
// 101 when the node's port is "COM1", 102 for any other port, 0 when the
// node's parent is no port.
quint8 GetParentComPortNo(const QObject* node);
// 2 for true, 1 for false.
quint8 FlagToCode12(bool flag);
qint16 HWSwap16(qint16 v);
qint32 HWSwap32(qint32 v);
// The alignment of every offset the memory manager hands out.
quint8 HWMemAlignment();
// "16#FF" -> "255" (the prefix dropped when present).
QString HexStringToDecString(const QString& text);
// "255" -> "FF".
QString DecStringToHexString(const QString& text);
// "2#101" (radix 2) -> 5, "16#1A" or "0x1A" (radix 16) -> 26; unreadable
// text -> 0.
quint64 ParseRadixUInt64(const QString& text, int radix);
// Fills count items from the first sections of the catalog parameters:
// 0 all filled, 1 a null array (nothing filled), 2 a definition missing,
// of an unknown kind, or naming an option outside its list (that item's
// value stays zero; the others are filled).
int FillParamItemTypes(_tagCCParam* items, const tagCFG_PARAM* params, quint16 count);
// The bits a channel of an IEC type id takes: BOOL 1, INT and WORD 16, BYTE
// and SINT 8, DINT, DWORD and REAL 32, every other type 0.
int HWChannelBitWidth(int typeId);
// The parameters a new port or protocol takes from its catalog page: per
// item the value of the option at the default's position, an empty text for
// an item without options or whose default names none.
void HWStorePortCfgDefaults(const _StPortCfg* cfg, QMap<QString, QString>& params);
// Catalog channel kind -> IEC type id (1 WORD, 2 REAL, 3 DWORD, 4 BYTE,
// 5 INT, else BOOL) and back (0 for an id without a kind).
int ChannelKindToIECType(uint kind);
uint MapIECChannelType(int typeId);

// Reads a Qt byte block (quint32 length, then the bytes) that must hold
// exactly `expected` bytes and fit in what is left of the stream; false (the
// stream marked) otherwise.
bool HWReadByteBlock(QDataStream& s, quint32 expected, QByteArray& out);

// --- IPv4 texts of the port pages and records ---------------------------------
// The address as a host-order number; 0 for text that is no IPv4 address.
quint32 IPv4StringToUInt(const QString& text);
QString IPv4ToString(quint32 address);
// Splits "a.b.c.d" into four bytes: false for a missing dot, an empty part,
// a part longer than three characters, a part that is no decimal number or
// one above 255.
bool ParseIPv4Octets(const QString& text, quint8 out[4]);
// ParseIPv4Octets, each byte appended to the list; true.
bool SplitIPv4ToIntList(const QString& text, QList<int>& out);
// A subnet mask of contiguous ones (255.255.255.255 and 0.0.0.0 included).
bool IsValidSubnetMask(const QString& text);
// The checks of the IP page's mask and gateway entries. The mask must be
// contiguous ones with at least one zero bit (255.255.255.255 is refused,
// 0.0.0.0 passes); the gateway must not be a non-zero address whose first
// octet field reads 0. A refused entry shows the stored value again, its
// modified flags are cleared and the answer is false.
bool ValidateMaskEdit(CIPInputWidget* edit, quint32 stored);
bool ValidateIpEdit(CIPInputWidget* edit, quint32 stored);

// The input (output) bit size of a module and of the DP slaves three levels
// below it (the I/O modules on the protocols of its ports); ModuleHelpers.cpp.
uint GetTreeInputBitSize(CUnknown* module);
uint GetTreeOutputBitSize(CUnknown* module);

// Gives a node's input (area 1) and output (area 2) blocks, in bits, back
// to the current hardware container; an offset of -1 or a size of 0 is no block.
void HWRecycleIOAreas(qint32 inputBitOffset, qint32 inputBitSize, qint32 outputBitOffset, qint32 outputBitSize);

// --- the station's hardware container and its compile errors -------------------
// The current station's device container when it is a hardware container;
// null while an HWDetachedNodesScope lives.
QHWContainer* GetCurHWContainer();
// While it lives, nodes find no hardware container: a tree read from a
// stream that is refused is deleted in one, so that its nodes give back
// nothing they never claimed (the blocks and points of the tree that stays
// open are not theirs).
struct HWDetachedNodesScope {
    HWDetachedNodesScope();
    ~HWDetachedNodesScope();
    HWDetachedNodesScope(const HWDetachedNodesScope&) = delete;
    HWDetachedNodesScope& operator=(const HWDetachedNodesScope&) = delete;
};
// A compile error (never a warning) to the message window, with a hardware
// position (the node's id and the page to open, for the jump) and the
// node's display name as its auxiliary text; raises the container's error
// count. Without a node both position values are -1.
void OutputHWCompileError(int index, int unused, const QString& text, CUnknown* node, qint16 valueA, int valueB);
// Compiles the node (its `compile`); a node that fails without having said
// why reports 3675 "<model> 生成下装信息出错", so that no hardware compile
// fails without a message. The node's answer.
int HWCompileNode(CUnknown* node, char cplType);

// --- the workbench and the device library ---------------------------------------
// The main window's project-manager dock / work area; null without a main window.
QObject* GetProMgrDockWin();
QMdiArea* GetMainWinMdiArea();
// 1 while the project may be edited (also without a main window), else 0.
quint8 GetMainWinEditFlag();
// True when the model's device-library item sits in the group "第三方DP设备".
bool IsThirdPartyDPDevice(const QString& model);
// The library's redundancy value of the model (1: redundant pairs).
int HWGetRedundancyInfo(const QString& model);
// The model's device-library text: the item of exactly that text, else the
// last item whose text before "(" is the model (any case), reduced to the
// text between its first "(" and last ")"; empty when none.
QString GetDeviceLibDescription(const QString& model);
// One line of a node's device-information page: the key ("SYS_MT",
// "SYS_DN", "SYS_InputAddr", ...) is compared without whitespace and case;
// unknown keys, a null node and rows that do not apply to the node's class
// give an empty text, an area that is not placed "未配置".
QString GetModuleInfoText(CUnknown* node, const QString& key);

// --- the default children of a new node -----------------------------------------
// The controllers whose serial ports have no tree items of their own (and
// no default children below them).
bool HWHidesSerialPorts(const QString& model);
// A default child of class `model` of the node: the one of that class the
// node made itself when it was placed (a controller and a coupler make
// their ports) and not yet in `taken`, else a new one through the
// container; its id, 0 when none could be made. Making the ports a second
// time would give a new controller two sets.
uint HWDefaultChild(CBaseDPContainer* dp, CUnknown* node, const QString& model, QSet<CUnknown*>& taken);
// The node's default children (its sub-object list, in order) and theirs,
// as the project tree adds them for a new project's controller; stops at
// the first that cannot be made.
void HWAddDefaultChildren(CBaseDPContainer* dp, CUnknown* node);
