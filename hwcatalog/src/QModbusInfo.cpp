#include <hwcatalog/QModbusInfo.h>

#include <hwcatalog/CModCFG.h>

#include "CatalogText.h"

#include <base/Local8.h>
#include <base/SettingsReader.h>

#include <QFileInfo>

#include <cstring>

namespace {

bool startsWithIgnoringCase(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

void freeParams(tagCFG_PARAM*& params, qint32& count)
{
    if (params) {
        for (qint32 i = 0; i < count; ++i)
            CModCFG::DeleteMODorCHParamInfoEx(params[i]);
        delete[] params;
    }
    params = nullptr;
    count = 0;
}

void freeDevice(tagMODBUS_DEVICE_PARAM* device)
{
    if (!device)
        return;
    freeParams(device->Master.Params, device->Master.ParamCount);
    freeParams(device->Slave.Params, device->Slave.ParamCount);
    if (device->Slave.Orders) {
        for (qint32 i = 0; i < device->Slave.OrderCount; ++i)
            freeParams(device->Slave.Orders[i].Params, device->Slave.Orders[i].ParamCount);
        delete[] device->Slave.Orders;
    }
    delete device;
}

}  // namespace

QModbusInfo::QModbusInfo()
{
    ClealModbusMap();
}

QModbusInfo::~QModbusInfo()
{
    for (tagMODBUS_DEVICE_PARAM* device : qAsConst(m_ModbusMap))
        freeDevice(device);
    m_ModbusMap.clear();
    for (tagMODBUS_DEVICE_PARAM* device : qAsConst(m_retired))
        freeDevice(device);
    m_retired.clear();
    delete m_reader;
}

void QModbusInfo::retire(tagMODBUS_DEVICE_PARAM* device)
{
    if (device && !m_retired.contains(device))
        m_retired.append(device);
}

const vp::SettingsReader& QModbusInfo::settings(const QString& file)
{
    if (!m_reader)
        m_reader = new vp::SettingsReader;
    if (m_reader->path() != file)
        m_reader->load(file);
    return *m_reader;
}

QStringList QModbusInfo::GetModbusFilePath() const
{
    return QStringList{hwcat::CatalogFile(QStringLiteral("Target/HardWare/ModbusTCP/ModbusSlave_TCP.ini")),
                       hwcat::CatalogFile(QStringLiteral("Target/HardWare/ModbusRTU/ModbusSlave_RTU.ini"))};
}

void QModbusInfo::FillModbusInfoToMap()
{
    ClealModbusMap();
    QStringList files = GetModbusFilePath();
    if (!files.isEmpty())
        ReadModbusFilesToMap(files);
}

int QModbusInfo::ReadModbusFilesToMap(QStringList& files)
{
    if (files.isEmpty())
        return 0;
    int result = 1;
    for (const QString& file : qAsConst(files))
        if (ReadPerModbusFileToMap(file) != 1)
            result = 0;
    return result;
}

int QModbusInfo::ReadPerModbusFileToMap(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return 0;
    // Always the file as it is now: a description may change between two
    // refreshes.
    if (!m_reader)
        m_reader = new vp::SettingsReader;
    m_reader->load(file);
    const vp::SettingsReader& ini = *m_reader;
    auto* device = new tagMODBUS_DEVICE_PARAM;
    device->Name = ini.text(QStringLiteral("General1/Name"));
    if (device->Name.isEmpty()) {
        freeDevice(device);
        return 0;
    }
    device->Version = ini.text(QStringLiteral("General1/Version"));
    if (device->Version.isEmpty()) {
        freeDevice(device);
        return 0;
    }
    const int stationType = ini.number(QStringLiteral("General1/StationType"), -1);
    device->StationType = stationType < 0 ? 255 : quint8(stationType);
    FillModbusParamInfo(device, file);
    FillOrderInfoOfSlave(device, file);
    // A record replaced here may still be held by a device: retire it.
    retire(m_ModbusMap.value(device->Name, nullptr));
    m_ModbusMap.insert(device->Name, device);
    return 1;
}

void QModbusInfo::FillModbusParamInfo(tagMODBUS_DEVICE_PARAM* device, const QString& file)
{
    if (!device)
        return;
    if (device->StationType == 1)
        FillMasterParamInfo(&device->Master, QStringLiteral("Parameters"), file);
    else if (device->StationType == 0)
        FillSlaveParamInfo(&device->Slave, QStringLiteral("Parameters"), file);
}

void QModbusInfo::FillMasterParamInfo(tagMODBUS_MASTER_PARAM* master, const QString& group, const QString& file)
{
    const int maxSlaves = settings(file).number(QStringLiteral("SlaveInfo/MaxSlaveNum"), -1);
    master->MaxSlaveNum = maxSlaves < 0 ? 0 : maxSlaves;
    takeParams(group, file, master->Params, master->ParamCount);
}

void QModbusInfo::FillSlaveParamInfo(tagMODBUS_SLAVE_PARAM* slave, const QString& group, const QString& file)
{
    takeParams(group, file, slave->Params, slave->ParamCount);
}

int QModbusInfo::takeParams(const QString& group, const QString& file, tagCFG_PARAM*& params, qint32& count)
{
    tagCFG_PARAM* list = nullptr;
    int n = 0;
    const int result = AnaOneSection(group, QStringLiteral("Param"), file, list, n);
    if (result != 0) {
        // An empty line drops the whole list it belongs to.
        freeParams(list, n);
        params = nullptr;
        count = 0;
    } else {
        params = list;
        count = n;
    }
    return result;
}

int QModbusInfo::FillOrderInfoOfSlave(tagMODBUS_DEVICE_PARAM* device, const QString& file)
{
    if (!device || device->StationType != 0)
        return 1;
    const vp::SettingsReader& ini = settings(file);
    const int most = ini.number(QStringLiteral("OrderInfo/MaxOrderNum"), -1);
    const int mostNX791C = ini.number(QStringLiteral("OrderInfo/MaxOrderNumNX791C"), -1);
    if (most < 0) {
        device->Slave.MaxOrderNum = 0;
        device->Slave.MaxOrderNumNX791C = 0;
    } else {
        device->Slave.MaxOrderNum = most;
        device->Slave.MaxOrderNumNX791C = mostNX791C;
    }
    int orders = 0;
    for (const QString& group : ini.childGroups())
        if (startsWithIgnoringCase(group, QStringLiteral("Order.")))
            ++orders;
    device->Slave.OrderCount = orders;
    if (orders == 0) {
        device->Slave.Orders = nullptr;
        return 1;
    }
    device->Slave.Orders = new tagMODBUS_ORDER_PARAM[orders]();
    int result = 1;
    for (int n = 1; n <= orders; ++n) {
        const QString group = QStringLiteral("Order.") + QString::number(n);
        tagMODBUS_ORDER_PARAM& order = device->Slave.Orders[n - 1];
        // The reader may have moved to another file in between.
        const vp::SettingsReader& current = settings(file);
        hwcat::CopyTextToField(hwcat::TableText(current.text(group + QStringLiteral("/Name"))), order.Name,
                               sizeof order.Name);
        bool ok = false;
        const uint function = current.text(group + QStringLiteral("/FuncNO")).toUInt(&ok, 16);
        order.FuncNO = ok && function <= 0xFFFF ? quint16(function) : 0;
        result = takeParams(group, file, order.Params, order.ParamCount);
    }
    return result;
}

int QModbusInfo::AnaOneSection(const QString& group, const QString& prefix, const QString& file, tagCFG_PARAM*& list,
                               int& count)
{
    list = nullptr;
    count = 0;
    for (const QString& key : settings(file).keysIn(group))
        if (startsWithIgnoringCase(key, prefix))
            ++count;
    if (count == 0)
        return 0;
    list = new tagCFG_PARAM[count]();
    int result = 0;
    for (int i = 1; i <= count; ++i) {
        const QString line = settings(file).text(group + QLatin1Char('/') + prefix + QString::number(i));
        if (line.isEmpty()) {
            result = 1;
            continue;
        }
        tagCFG_PARAM& param = list[i - 1];
        QStringList parts = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        // The first part is the name part, whatever it holds.
        const QString first = parts.takeFirst();
        if (first.startsWith(QLatin1String("Name="))) {
            const QString name = first.mid(first.indexOf(QLatin1Char('=')) + 1);
            hwcat::CopyTextToField(hwcat::TableText(name), param.Name, sizeof param.Name);
        }
        int sections = 0;
        for (const QString& part : qAsConst(parts))
            if (startsWithIgnoringCase(part, QStringLiteral("Section=")))
                ++sections;
        param.SectionCount = quint32(sections);
        if (sections == 0)
            continue;
        param.Sections = new tagCFG_PARAM_SECTION[sections]();
        for (int s = 0; s < sections; ++s) {
            const QString& part = parts.at(s);
            if (part.startsWith(QLatin1String("Section=")))
                FillParamValue(&param.Sections[s], part.mid(part.indexOf(QLatin1Char('=')) + 1), file);
        }
    }
    return result;
}

bool QModbusInfo::FillParamValue(tagCFG_PARAM_SECTION* section, const QString& x, const QString& file)
{
    if (!section)
        return false;
    const QString s = QStringLiteral("Parameter.") + x + QLatin1Char('/');
    const vp::SettingsReader& ini = settings(file);
    const int id = ini.number(s + QStringLiteral("Id"), -1);
    section->Id = id < 0 ? -1 : id;
    const QString type = ini.text(s + QStringLiteral("Type"));
    hwcat::CopyTextToField(type, section->Type, sizeof section->Type);
    if (type.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0)
        return true;
    const QString cls = ini.text(s + QStringLiteral("Class"));
    if (cls.isEmpty())
        return false;
    if (cls.compare(QLatin1String("Symbolic"), Qt::CaseInsensitive) == 0)
        section->Class = 1;
    else if (cls.compare(QLatin1String("String"), Qt::CaseInsensitive) == 0)
        section->Class = 2;
    else
        section->Class = 0;
    switch (section->Class) {
    case 0:
        section->Simple.Max = ini.number(s + QStringLiteral("Max"), -1);
        section->Simple.Min = ini.number(s + QStringLiteral("Min"), -1);
        section->Simple.Default = ini.number(s + QStringLiteral("Default"), -1);
        break;
    case 1:
        FillParams_SymbolAndValue(section->Symbolic, QStringLiteral("Parameter.") + x, file);
        break;
    case 2: {
        // The length field counts one byte: longer texts are cut to 255.
        const int len = qMin(ini.number(s + QStringLiteral("Length"), -1), 255);
        if (len > 0) {
            section->String.Length = quint8(len);
            section->String.Text = new char[len + 1]();
            const QByteArray bytes =
                vp::local8::encode(vp::local8::truncateBytes(ini.text(s + QStringLiteral("Default")), len));
            std::memcpy(section->String.Text, bytes.constData(), size_t(qMin(bytes.size(), len)));
        }
        break;
    }
    default:
        break;
    }
    return true;
}

int QModbusInfo::FillParams_SymbolAndValue(tagPARAM_TYPE_SIMBOLIC& symbolic, const QString& section,
                                           const QString& file)
{
    int m = 0;
    for (const QString& key : settings(file).keysIn(section))
        if (startsWithIgnoringCase(key, QStringLiteral("Symbol")))
            ++m;
    symbolic.SymbolCount = quint32(m);
    if (m == 0) {
        symbolic.Symbols = nullptr;
        return 1;
    }
    symbolic.Symbols = new tagPARAM_SYMBOL_ITEM[m]();
    const QString prefix = section + QLatin1Char('/');
    for (int n = 1; n <= m; ++n) {
        const QString text = settings(file).text(prefix + QStringLiteral("Symbol") + QString::number(n));
        if (text.isEmpty())
            continue;
        tagPARAM_SYMBOL_ITEM& symbol = symbolic.Symbols[n - 1];
        hwcat::CopyTextToField(hwcat::TableText(text), symbol.Text, sizeof symbol.Text);
        symbol.Value = settings(file).number(prefix + QStringLiteral("Value") + QString::number(n), -1);
    }
    symbolic.Default = settings(file).number(prefix + QStringLiteral("Default"), -1);
    if (symbolic.Default == -1)
        symbolic.Default = 1;
    return 0;
}

void QModbusInfo::DeleteModbusParam(tagMODBUS_DEVICE_PARAM*& device)
{
    if (!device)
        return;
    m_retired.removeAll(device);
    for (auto it = m_ModbusMap.begin(); it != m_ModbusMap.end();)
        it = it.value() == device ? m_ModbusMap.erase(it) : it + 1;
    freeDevice(device);
    device = nullptr;
}

void QModbusInfo::ClealModbusMap()
{
    for (tagMODBUS_DEVICE_PARAM* device : qAsConst(m_ModbusMap))
        retire(device);
    m_ModbusMap.clear();
}
