#include "fieldbus/powerlink_adapter/CPowerLinkApapter.h"

#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "modules/PowerlinkCoupler.h"
#include "ports/PowerlinkMaster.h"

#include <cstring>

namespace {

// What the descriptions hold: per model its record and the default values
// of its objects (object -> sub-index -> value, ids upper-cased), and the
// managing node's concise configuration.
struct Registrations {
    QMap<ParamKeyPath, DeviceDescRecord> records;
    QMap<QString, QMap<QString, QMap<QString, QString>>> defaults;
    bool hasConfiguration = false;
    QByteArray configuration;
};

Registrations& registrations()
{
    static Registrations r;
    return r;
}

CPOWERLINK_Master* masterOf(const CNX780C* coupler)
{
    auto* protocol = coupler ? qobject_cast<CProcotol*>(coupler->parent()) : nullptr;
    if (!protocol || protocol->getProtocolType() != 5)
        return nullptr;
    return qobject_cast<CPOWERLINK_Master*>(protocol);
}

int addressOf(const CUnknown* node)
{
    return node ? node->getModuleAddress().trimmed().toInt() : 0;
}

}  // namespace

CPowerLinkApapter::CPowerLinkApapter() = default;

CPowerLinkApapter::~CPowerLinkApapter()
{
    qDeleteAll(m_records);
    m_records.clear();
}

// --- nodes and records ------------------------------------------------------------------

DeviceDescRecord* CPowerLinkApapter::addNodeByName(const QString& name, int nodeId)
{
    ParamKeyPath key;
    makeNodeKey(name, key);
    DeviceDescRecord* record = loadNodeFromXdd(key, nodeId);
    registerNodeName(name);
    return record;
}

bool CPowerLinkApapter::makeNodeKey(const QString& name, ParamKeyPath& key)
{
    key.clear();
    if (name.isEmpty())
        return false;
    key.append(name.toUpper(), name.toUpper());
    return true;
}

void CPowerLinkApapter::registerNodeName(const QString& name)
{
    // The managing node's network stays with the adapter under 240 from
    // its creation on; there is nothing to move.
    Q_UNUSED(name)
}

DeviceDescRecord* CPowerLinkApapter::loadNodeFromXdd(const ParamKeyPath& key, int nodeId)
{
    if (key.isEmpty())
        return nullptr;
    const QString model = key.indexAt(0);
    const Registrations& r = registrations();
    const auto described = r.records.constFind(key);
    if (described == r.records.constEnd())
        return nullptr;
    if (nodeId == kManagingNodeId) {
        if (!createMnNode(model))
            return nullptr;
    } else if (nodeId < minCNNodeId() || nodeId > maxCNNodeId() || !createCnNode(model, nodeId)) {
        return nullptr;
    }
    if (DeviceDescRecord* kept = m_records.value(key, nullptr))
        return kept;
    auto* record = new DeviceDescRecord(described.value());
    record->key = key;
    m_records.insert(key, record);
    return record;
}

bool CPowerLinkApapter::createMnNode(const QString& model)
{
    if (model.isEmpty())
        return false;
    // Each managing node starts a fresh network; its couplers join after.
    m_nodes.clear();
    m_nodes.insert(kManagingNodeId, model.toUpper());
    m_mnModel = model.toUpper();
    return true;
}

bool CPowerLinkApapter::createCnNode(const QString& model, int nodeId)
{
    if (!m_nodes.contains(kManagingNodeId))
        return false;
    if (!m_nodes.contains(nodeId))
        m_nodes.insert(nodeId, model.toUpper());
    m_currentNodeId = nodeId;
    return true;
}

bool CPowerLinkApapter::importCNDescription(int nodeId, const QString& model, CNX780C* coupler)
{
    if (nodeId < minCNNodeId() || nodeId > maxCNNodeId() || !coupler)
        return false;
    removeCN(coupler);
    if (m_nodes.contains(kManagingNodeId)) {
        m_nodes.insert(nodeId, model.toUpper());
        m_currentNodeId = nodeId;
    }
    return true;
}

void CPowerLinkApapter::removeCN(CNX780C* coupler)
{
    if (!masterOf(coupler) || !m_nodes.contains(kManagingNodeId))
        return;
    const int id = addressOf(coupler);
    if (id != kManagingNodeId)
        m_nodes.remove(id);
}

bool CPowerLinkApapter::objectDefault(int nodeId, const QString& object, const QString& subIndex, QString& value) const
{
    value.clear();
    if (!m_nodes.contains(kManagingNodeId) || !m_nodes.contains(nodeId))
        return false;
    const auto& defaults = registrations().defaults;
    const auto model = defaults.constFind(m_nodes.value(nodeId));
    if (model == defaults.constEnd())
        return false;
    const auto objectIt = model->constFind(object.toUpper());
    if (objectIt == model->constEnd())
        return false;
    const auto sub = objectIt->constFind(subIndex.toUpper());
    if (sub == objectIt->constEnd())
        return false;
    value = sub.value();
    return true;
}

bool CPowerLinkApapter::hasObject(int nodeId, const QString& object) const
{
    if (!m_nodes.contains(kManagingNodeId) || !m_nodes.contains(nodeId))
        return false;
    const auto& defaults = registrations().defaults;
    const auto model = defaults.constFind(m_nodes.value(nodeId));
    return model != defaults.constEnd() && model->contains(object.toUpper());
}

QString CPowerLinkApapter::nodeIdHex(int nodeId)
{
    QString text = QString::number(nodeId, 16).toUpper();
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

// --- checks ---------------------------------------------------------------------------

bool CPowerLinkApapter::checkCNIOLimits(CNX780C* coupler)
{
    return checkCouplerParams(coupler) && checkCouplerIOSize(coupler);
}

bool CPowerLinkApapter::checkCouplerParams(CNX780C* coupler)
{
    const DeviceDescRecord* record = coupler ? coupler->nodeRecord() : nullptr;
    if (!record)
        return false;
    if (record->params.count == 0)
        return true;
    return checkModeNotDefault(coupler) && checkResponseNotDefault(coupler) && checkParamsNotDefault(coupler);
}

QString CPowerLinkApapter::couplerValueOf(CNX780C* coupler, const QString& name)
{
    const DeviceDescRecord* record = coupler->nodeRecord();
    if (!record)
        return QString();
    for (quint32 i = 0; i < record->params.size(); ++i)
        if (record->params.at(i).name == name)
            return coupler->GetParamValue(record->params.at(i).key);
    return QString();
}

bool CPowerLinkApapter::checkNotMnDefault(CNX780C* coupler, const QString& object, const QString& name,
                                          int errorIndex)
{
    QString fallback;
    if (!objectDefault(kManagingNodeId, object, nodeIdHex(addressOf(coupler)), fallback))
        return false;
    if (fallback.isEmpty() || fallback.compare(couplerValueOf(coupler, name), Qt::CaseInsensitive) != 0)
        return true;
    OutputHWCompileError(errorIndex, 0, name, coupler, -1, -1);
    return false;
}

bool CPowerLinkApapter::checkModeNotDefault(CNX780C* coupler)
{
    return checkNotMnDefault(coupler, QStringLiteral("1F81"), QStringLiteral("通信模式"), 3683);
}

bool CPowerLinkApapter::checkResponseNotDefault(CNX780C* coupler)
{
    return checkNotMnDefault(coupler, QStringLiteral("1F92"), QStringLiteral("响应时间(us)"), 3686);
}

bool CPowerLinkApapter::checkParamsNotDefault(CNX780C* coupler)
{
    const DeviceDescRecord* record = coupler ? coupler->nodeRecord() : nullptr;
    if (!record)
        return false;
    const int node = addressOf(coupler);
    for (quint32 i = 2; i < record->params.size(); ++i) {
        const DeviceParamDef& def = record->params.at(i);
        QString fallback;
        if (def.key.count() >= 2)
            objectDefault(node, def.key.indexAt(0), def.key.indexAt(1), fallback);
        if (fallback.isEmpty() || fallback.compare(coupler->GetParamValue(def.key), Qt::CaseInsensitive) != 0)
            continue;
        OutputHWCompileError(3679, 0, def.name + QStringLiteral(" ") + QStringLiteral("不能设置为XDD文件中的默认值!"),
                             coupler, -1, -1);
        return false;
    }
    return true;
}

bool CPowerLinkApapter::checkCouplerIOSize(CNX780C* coupler)
{
    if (!coupler)
        return false;
    const uint inputs = GetTreeInputBitSize(coupler) / 8;
    const uint outputs = GetTreeOutputBitSize(coupler) / 8;
    bool ok = true;
    if (inputs > kMaxCNIOBytes) {
        OutputHWCompileError(3669, 0,
                             QStringLiteral("%1 及其下添加的模块输入区总和为%2字节，超过了最大限制%3字节，请检查！")
                                 .arg(coupler->objectName())
                                 .arg(inputs)
                                 .arg(kMaxCNIOBytes),
                             coupler, -1, -1);
        ok = false;
    }
    if (outputs > kMaxCNIOBytes) {
        OutputHWCompileError(3670, 0,
                             QStringLiteral("%1 及其下添加的模块输出区总和为%2字节，超过了最大限制%3字节，请检查！")
                                 .arg(coupler->objectName())
                                 .arg(outputs)
                                 .arg(kMaxCNIOBytes),
                             coupler, -1, -1);
        ok = false;
    }
    return ok;
}

bool CPowerLinkApapter::checkMasterReady(CPOWERLINK_Master* master)
{
    const DeviceDescRecord* record = master ? master->managingNodeRecord() : nullptr;
    if (!record)
        return false;
    if (record->params.count == 0)
        return true;
    return hasObject(kManagingNodeId, QStringLiteral("1006"));
}

bool CPowerLinkApapter::generateCDC(CPOWERLINK_Master* master, char*& buffer, uint& length)
{
    Q_UNUSED(master)
    buffer = nullptr;
    length = 0;
    const Registrations& r = registrations();
    if (!r.hasConfiguration)
        return false;
    length = uint(r.configuration.size());
    buffer = new char[qMax<uint>(length, 1)];
    if (length)
        std::memcpy(buffer, r.configuration.constData(), length);
    return true;
}

// --- registrations ----------------------------------------------------------------------

void CPowerLinkApapter::registerDescription(const DeviceDescRecord& record)
{
    ParamKeyPath key;
    if (record.key.isEmpty())
        return;
    const QString model = record.key.indexAt(0).toUpper();
    key.append(model, model);
    DeviceDescRecord copy = record;
    copy.key = key;
    registrations().records.insert(key, copy);
}

void CPowerLinkApapter::registerObjectDefault(const QString& model, const QString& object, const QString& subIndex,
                                              const QString& value)
{
    registrations().defaults[model.toUpper()][object.toUpper()][subIndex.toUpper()] = value;
}

void CPowerLinkApapter::setConciseConfiguration(const QByteArray& bytes)
{
    registrations().hasConfiguration = true;
    registrations().configuration = bytes;
}

void CPowerLinkApapter::clearRegistrations()
{
    Registrations& r = registrations();
    r.records.clear();
    r.defaults.clear();
    r.hasConfiguration = false;
    r.configuration.clear();
}
