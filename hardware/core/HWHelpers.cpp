#include "core/HWHelpers.h"

#include "core/CIPInputWidget.h"
#include "core/CModule.h"
#include "core/CPort.h"
#include "core/QHWContainer.h"

#include <hwcatalog/CCParam.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/ParamRecords.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardItem>
#include <QtEndian>
#include <cstring>

quint16 GetCCModuleType(const QObject* node)
{
    if (!node)
        return 999;
    struct Row { const char* cls; quint16 code; };
    static const Row rows[] = {
        {"CDP_Master", 1}, {"CPOWERLINK_Slave", 1}, {"CDPModule", 2}, {"CPOWERLINK_Master", 5}, {"CNX780C", 6},
        {"CModbusRTU_Master", 13}, {"CModbusTCP_Master", 10}, {"CModbusSlave_RTU", 14}, {"CModbusSlave_TCP", 11},
        {"CModbusRTU_Slave", 15}, {"CModbusTCP_Slave", 12}, {"CPrivate_Protocol", 20}, {"CNX796C", 21},
        {"CNX794C", 21}, {"CNX791C", 21}, {"CEIOBus_Master", 22}, {"CNRModule", 23}, {"CCANopenMaster", 24},
        {"CCanOpenSlave", 25}, {"COPCUA_Server", 26},
    };
    for (const Row& r : rows)
        if (node->inherits(r.cls))
            return r.code;
    return 999;
}

void HWStorePortCfgDefaults(const _StPortCfg* cfg, QMap<QString, QString>& params)
{
    if (!cfg)
        return;
    for (const _StParamItem* item : cfg->lstItem) {
        const int index = item->strDefaultValue.toInt();
        const QString value = index >= 0 && index < item->lstOption.size() ? item->lstOption.at(index).second
                                                                            : QString();
        params.insert(item->strId, value);
    }
}

QString HWGetIECTypeName(int typeId)
{
    switch (typeId) {
    case 0: case 12: return QStringLiteral("BOOL");
    case 1: case 10: return QStringLiteral("INT");
    case 2: return QStringLiteral("BYTE");
    case 3: return QStringLiteral("WORD");
    case 4: return QStringLiteral("DINT");
    case 5: return QStringLiteral("DWORD");
    case 6: return QStringLiteral("REAL");
    case 7: return QStringLiteral("TIME");
    case 13: return QStringLiteral("POINTER");
    case 14: return QStringLiteral("SINT");
    case 15: return QStringLiteral("USINT");
    case 16: return QStringLiteral("UINT");
    case 17: return QStringLiteral("UDINT");
    case 18: return QStringLiteral("DATE");
    case 19: return QStringLiteral("TOD");
    case 20: return QStringLiteral("DT");
    case 22: return QStringLiteral("LREAL");
    case 23: return QStringLiteral("REF");
    case 25: return QStringLiteral("ZO");
    case 27: return QStringLiteral("LINT");
    case 28: return QStringLiteral("ULINT");
    case 29: return QStringLiteral("LWORD");
    default: return QString();
    }
}

QString GetDPBaudRateName(uint code)
{
    static const char* const names[] = {"9.60Kbps",    "19.20Kbps",   "93.75Kbps",    "187.50Kbps",
                                        "500.00Kbps",  nullptr,       "1500.00Kbps",  "3000.00Kbps",
                                        "6000.00Kbps", "12000.00Kbps", "31.25Kbps",   "45.45Kbps"};
    const quint8 c = quint8(code & 0xFF);
    if (c < sizeof(names) / sizeof(names[0]) && names[c])
        return QString::fromLatin1(names[c]);
    return QStringLiteral("unknown");
}

quint8 GetParentComPortNo(const QObject* node)
{
    const auto* port = node ? qobject_cast<const CPort*>(node->parent()) : nullptr;
    if (!port)
        return 0;
    return port->getModuleName() == QLatin1String("COM1") ? 101 : 102;
}

quint8 FlagToCode12(bool flag)
{
    return flag ? 2 : 1;
}

qint16 HWSwap16(qint16 v)
{
    return qbswap(v);
}

qint32 HWSwap32(qint32 v)
{
    return qbswap(v);
}

quint8 HWMemAlignment()
{
    return 4;
}

namespace {

// Reads the longest leading run of digits of the radix (0 for none).
quint64 readLeading(const QString& text, int radix)
{
    quint64 value = 0;
    for (QChar ch : text) {
        const int digit = ch.isDigit() ? ch.digitValue()
                          : (ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('z'))
                              ? 10 + (ch.toLower().unicode() - 'a')
                              : 99;
        if (digit >= radix)
            break;
        value = value * quint64(radix) + quint64(digit);
    }
    return value;
}

}  // namespace

QString HexStringToDecString(const QString& text)
{
    const QString rest = text.contains(QLatin1String("16#")) ? text.mid(3) : text;
    return QString::number(readLeading(rest.trimmed(), 16));
}

QString DecStringToHexString(const QString& text)
{
    return QString::number(readLeading(text.trimmed(), 10), 16).toUpper();
}

quint64 ParseRadixUInt64(const QString& text, int radix)
{
    const QString prefix = radix == 2 ? QStringLiteral("2#") : radix == 16 ? QStringLiteral("16#") : QString();
    QString rest = (!prefix.isEmpty() && text.contains(prefix) ? text.mid(prefix.size()) : text).trimmed();
    if (radix < 2 || radix > 36)
        return 0;
    // Device descriptions write hexadecimal numbers as "0x1A" as well.
    if (radix == 16 && rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        rest = rest.mid(2);
    return readLeading(rest, radix);
}

int FillParamItemTypes(_tagCCParam* items, const tagCFG_PARAM* params, quint16 count)
{
    if (!items || !params)
        return 1;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const tagCFG_PARAM_SECTION* d = params[i].SectionCount > 0 ? params[i].Sections : nullptr;
        if (!d) {
            result = 2;
            continue;
        }
        _tagCCParam& item = items[i];
        item.ParamId = quint32(d->Id);
        item.ItemNo = quint16(i + 1);
        item.Flag = 0;
        const QString type = QString::fromLatin1(d->Type, int(strnlen(d->Type, sizeof(d->Type))));
        const int enumValue = HWGetEnumValueOfType(type);
        item.DataType = quint16(enumValue);
        int kind = d->Class;
        quint32 length = quint32(qMax(0, HWGetSizeOfType(type)));
        if (enumValue == 8)
            kind = 2;
        // A text's own length, when it gives one, replaces the type's size.
        if (kind == 2 && d->String.Length != 0)
            length = d->String.Length;
        item.clearValue();
        QByteArray value(int(length) + 1, '\0');
        auto storeNumber = [&](qint32 v) {
            if (length == 1)
                value[0] = char(v);
            else if (length == 2)
                qToUnaligned(qint16(v), value.data());
            else if (length == 4)
                qToUnaligned(v, value.data());
        };
        switch (kind) {
        case 0:
            storeNumber(d->Simple.Default);
            break;
        case 1: {
            const qint32 n = d->Symbolic.Default;
            if (n >= 1 && quint32(n) <= d->Symbolic.SymbolCount && d->Symbolic.Symbols)
                storeNumber(d->Symbolic.Symbols[n - 1].Value);
            else
                result = 2;
            break;
        }
        case 2:
            if (d->String.Text && length)
                memcpy(value.data(), d->String.Text, qMin<size_t>(length, strnlen(d->String.Text, length)));
            break;
        default:
            result = 2;
            break;
        }
        if (length)
            item.setValue(value.constData(), length + 1);
        item.ValueLength = length;
    }
    return result;
}

int HWChannelBitWidth(int typeId)
{
    switch (typeId) {
    case 0: case 12: return 1;
    case 1: case 3: return 16;
    case 2: case 14: return 8;
    case 4: case 5: case 6: return 32;
    default: return 0;
    }
}

int ChannelKindToIECType(uint kind)
{
    switch (kind) {
    case 1: return 3;
    case 2: return 6;
    case 3: return 5;
    case 4: return 2;
    case 5: return 1;
    default: return 0;
    }
}

uint MapIECChannelType(int typeId)
{
    switch (typeId) {
    case 0: return 0;
    case 1: return 5;
    case 2: return 4;
    case 3: return 1;
    case 5: return 3;
    case 6: return 2;
    default:
        qDebug() << "Invalid IEC channel type:" << typeId;
        return 0;
    }
}

quint32 IPv4StringToUInt(const QString& text)
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return address.toIPv4Address();
}

QString IPv4ToString(quint32 address)
{
    return QHostAddress(address).toString();
}

bool ParseIPv4Octets(const QString& text, quint8 out[4])
{
    int start = 0;
    quint8 parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const int end = i < 3 ? text.indexOf(QLatin1Char('.'), start) : text.size();
        if (end < 0)
            return false;
        const QString part = text.mid(start, end - start);
        if (part.isEmpty() || part.size() > 3)
            return false;
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok || value < 0 || value > 255)
            return false;
        parts[i] = quint8(value);
        start = end + 1;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = parts[i];
    return true;
}

bool IsValidSubnetMask(const QString& text)
{
    static const QRegularExpression mask(QStringLiteral(
        "^(?:(254|252|248|240|224|192|128|0)\\.0\\.0\\.0|255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|"
        "255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|255\\.255\\.255\\.(255|254|252|248|240|224|192|128|0))$"));
    return mask.match(text).hasMatch();
}

bool ValidateMaskEdit(CIPInputWidget* edit, quint32 stored)
{
    if (!edit)
        return false;
    static const QRegularExpression mask(QRegularExpression::anchoredPattern(QStringLiteral(
        "(254|252|248|240|224|192|128|0)\\.0\\.0\\.0|255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|"
        "255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|255\\.255\\.255\\.(254|252|248|240|224|192|128|0)")));
    if (mask.match(edit->getIPAddress()).hasMatch())
        return true;
    edit->setIPAddress(IPv4ToString(stored));
    edit->setOctetsModified(false);
    return false;
}

bool ValidateIpEdit(CIPInputWidget* edit, quint32 stored)
{
    if (!edit)
        return false;
    if (IPv4StringToUInt(edit->getIPAddress()) == 0 || edit->getOctetText(0).toInt() != 0)
        return true;
    edit->setIPAddress(IPv4ToString(stored));
    edit->setOctetsModified(false);
    return false;
}

namespace {
int g_detachedNodes = 0;
}  // namespace

HWDetachedNodesScope::HWDetachedNodesScope()
{
    ++g_detachedNodes;
}

HWDetachedNodesScope::~HWDetachedNodesScope()
{
    --g_detachedNodes;
}

QHWContainer* GetCurHWContainer()
{
    if (g_detachedNodes > 0)
        return nullptr;
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? qobject_cast<QHWContainer*>(station->GetBaseDpContainer()) : nullptr;
}

void OutputHWCompileError(int index, int unused, const QString& text, CUnknown* node, qint16 valueA, int valueB)
{
    Q_UNUSED(unused)
    CError error;
    error.SetErrorContent(text);
    error.SetWarning(false);
    error.SetErrorIndex(index);
    CElementPosition& at = error.GetElementPosition();
    at.SetModuleType(vp::ModuleType::Hardware);
    const quint16 id = node ? quint16(node->ObjectID() & 0xFFFF) : 0;
    at.SetHWElementID(qint32((quint32(quint16(valueB)) << 16) | id));
    at.SetValues(valueA, qint16(id), 0, valueB);
    if (node)
        error.SetAuxiliaryInfo(node->DisplayName());
    CAppGlobalFunc::OutputInformation(&error);
    if (CStation* station = CAppGlobalFunc::GetStation())
        if (CBaseDPContainer* dp = station->GetBaseDpContainer())
            ++dp->m_errorCount;
}

int HWCompileNode(CUnknown* node, char cplType)
{
    if (!node)
        return -1;
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseDPContainer* dp = station ? station->GetBaseDpContainer() : nullptr;
    const uint before = dp ? dp->m_errorCount : 0;
    const int result = node->compile(cplType);
    if (result != 0 && (!dp || dp->m_errorCount == before))
        OutputHWCompileError(3675, 0, node->getModuleName() + QStringLiteral(" 生成下装信息出错"), node, -1, -1);
    return result;
}

bool SplitIPv4ToIntList(const QString& text, QList<int>& out)
{
    quint8 octets[4] = {0, 0, 0, 0};
    ParseIPv4Octets(text, octets);
    for (quint8 octet : octets)
        out.append(int(octet));
    return true;
}

QObject* GetProMgrDockWin()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    return main ? main->GetProMgrDock() : nullptr;
}

QMdiArea* GetMainWinMdiArea()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    return main ? main->GetWorkArea() : nullptr;
}

quint8 GetMainWinEditFlag()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    return !main || main->IsEditAllowed() ? 1 : 0;
}

bool IsThirdPartyDPDevice(const QString& model)
{
    CHWLibTreeFileParser* lib = CHWLibTreeFileParser::Instance();
    QStandardItem* item = lib ? lib->VagueFindItem(model) : nullptr;
    return item && item->parent() && item->parent()->text() == QStringLiteral("第三方DP设备");
}

int HWGetRedundancyInfo(const QString& model)
{
    CHWLibTreeFileParser* lib = CHWLibTreeFileParser::Instance();
    return lib ? lib->GetRedundancyInfo(model) : 0;
}

QString GetDeviceLibDescription(const QString& model)
{
    CHWLibTreeFileParser* lib = CHWLibTreeFileParser::Instance();
    if (!lib)
        return QString();
    if (QStandardItem* exact = lib->VagueFindItem(model))
        return exact->text();
    QString text;
    for (QStandardItem* item : lib->AccurateFindItem(model))
        if (item && item->text().section(QLatin1Char('('), 0, 0).compare(model, Qt::CaseInsensitive) == 0)
            text = item->text();
    return text.isEmpty() ? QString() : GetCommentFromNodeComment(text);
}

namespace {

bool inheritsAny(const QObject* node, std::initializer_list<const char*> classes)
{
    for (const char* cls : classes)
        if (node->inherits(cls))
            return true;
    return false;
}

const QString& notConfigured()
{
    static const QString text = QStringLiteral("未配置");
    return text;
}

// The byte offset of a placed area, or "未配置".
QString areaOffsetText(uint bitOffset, uint bitSize, const QString& pattern)
{
    if (bitOffset == 0xFFFFFFFFu || bitSize == 0)
        return notConfigured();
    return pattern.arg(bitOffset / 8);
}

// The GSD file of another maker's DP device: the first file of the
// other-devices folder whose base name is the model (any case).
QString otherMakerGsdFile(QHWCatalogContainer* catalog, const QString& model)
{
    if (!catalog->m_pGsd)
        return QString();
    const QDir dir(catalog->m_pGsd->GetOtherDeviceFileDir());
    if (!dir.exists())
        return QString();
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files)
        if (file.completeBaseName().compare(model, Qt::CaseInsensitive) == 0)
            return file.fileName();
    return QString();
}

}  // namespace

QString GetModuleInfoText(CUnknown* node, const QString& key)
{
    if (!node)
        return QString();
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    if (!catalog)
        return QString();
    QString k = key;
    k.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto is = [&k](const char* name) { return k.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const QString model = node->getModuleName();
    auto* module = qobject_cast<CModule*>(node);
    const bool dpModule = node->inherits("CDPModule");
    const QString yes = QStringLiteral("是");
    const QString no = QStringLiteral("否");

    if (is("SYS_MT"))
        return model;
    if (is("SYS_Name"))
        return node->getModuleFileName();
    if (is("SYS_Des"))
        return GetDeviceLibDescription(model);
    if (is("SYS_GSDName")) {
        if (IsThirdPartyDPDevice(model)) {
            const QString file = otherMakerGsdFile(catalog, model);
            if (!file.isEmpty())
                return file;
        }
        return node->getModuleFileName();
    }
    if (is("SYS_DN"))
        return node->getModuleAddress();
    if (is("SYS_REDUN"))
        return HWGetRedundancyInfo(model) != 0 && dpModule && module && module->isRedundant() ? yes : no;
    if (is("SYS_SUPPORT_REDUN"))
        return HWGetRedundancyInfo(model) == 1 ? yes : no;
    if (is("SYS_InputAddr") || is("SYS_OutputAddr")) {
        if (!inheritsAny(node, {"CDPModule", "CNX780C"}))
            return QString();
        return is("SYS_InputAddr") ? areaOffsetText(node->GetInputBitOffset(), node->GetInputBitSize(), QStringLiteral("%1"))
                                   : areaOffsetText(node->GetOutputBitOffset(), node->GetOutputBitSize(), QStringLiteral("%1"));
    }
    static const std::initializer_list<const char*> diagClasses = {
        "CDPModule", "CNX780C", "CDP_Master", "CPOWERLINK_Master", "CNX776C", "CNX765",
        "CNX750",    "CNX752",  "CNX794C",    "CNX796C",           "CNX791C"};
    if (is("SYS_DiagAddr")) {
        if (!inheritsAny(node, diagClasses))
            return QString();
        return areaOffsetText(node->GetDiagBitOffset(), node->GetDiagBitSize(), QStringLiteral("SB%1"));
    }
    if (is("SYS_DiagSize")) {
        if (!inheritsAny(node, diagClasses) && !node->inherits("CNRModule"))
            return QString();
        if (node->GetDiagBitOffset() == 0xFFFFFFFFu || node->GetDiagBitSize() == 0)
            return notConfigured();
        return QStringLiteral("%1 BYTE").arg(node->GetDiagBitSize() / 8);
    }
    if (is("SYS_Vendor")) {
        if (!dpModule || !module)
            return QString();
        const QString vendor = module->deviceVendorName();
        return vendor.isEmpty() ? notConfigured() : vendor;
    }
    if (is("SYS_MT_DES")) {
        QString text;
        if (!dpModule || !module || !module->deviceModelText(text))
            return QString();
        return text.isEmpty() ? notConfigured() : text;
    }
    return QString();
}

bool HWReadByteBlock(QDataStream& s, quint32 expected, QByteArray& out)
{
    quint32 len = 0;
    s >> len;
    if (s.status() != QDataStream::Ok)
        return false;
    QIODevice* dev = s.device();
    if (len != expected || (dev && qint64(len) > dev->bytesAvailable())) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    out.resize(int(len));
    if (len && s.readRawData(out.data(), int(len)) != int(len)) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}


bool HWHidesSerialPorts(const QString& model)
{
    return model == QLatin1String("NX771C") || model == QLatin1String("NX771CT6");
}

uint HWDefaultChild(CBaseDPContainer* dp, CUnknown* node, const QString& model, QSet<CUnknown*>& taken)
{
    if (!dp || !node)
        return 0;
    for (CUnknown* child : node->ChildObjects())
        if (!taken.contains(child) && QLatin1String(child->metaObject()->className()) == model) {
            taken.insert(child);
            return child->ObjectID();
        }
    QString name = model;
    return dp->addObject(name, node->ObjectID());
}

void HWAddDefaultChildren(CBaseDPContainer* dp, CUnknown* node)
{
    if (!dp || !node)
        return;
    const bool onlyEthernet = HWHidesSerialPorts(node->getModuleName());
    QSet<CUnknown*> taken;
    const QStringList models = node->getSubObjectList();
    for (const QString& model : models) {
        const uint id = HWDefaultChild(dp, node, model, taken);
        CUnknown* child = id ? dp->getObjectByID(id) : nullptr;
        if (!child)
            return;
        if (onlyEthernet && child->DisplayName().compare(QLatin1String("ETHERNET"), Qt::CaseInsensitive) != 0)
            continue;
        HWAddDefaultChildren(dp, child);
    }
}
