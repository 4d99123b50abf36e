#include "fieldbus/powerlink_adapter/CPowerLinkApapter.h"

#include "core/CModule.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "fieldbus/powerlink/PwlCdcWriter.h"
#include "fieldbus/powerlink/PwlModel.h"
#include "fieldbus/powerlink/PwlNodeOps.h"
#include "modules/PowerlinkCoupler.h"
#include "ports/PowerlinkMaster.h"

#include <base/FileNoCase.h>
#include <base/IniFile.h>
#include <base/Local8.h>
#include <base/Paths.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Models described in code: per model its record and the default values
// of its objects (object -> sub-index -> value, ids upper-cased), and a
// concise configuration standing in for the generation.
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

bool isRegistered(const QString& model)
{
    ParamKeyPath key;
    key.append(model.toUpper(), model.toUpper());
    return registrations().records.contains(key);
}

CPOWERLINK_Master* masterOf(const CUnknown* coupler)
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

std::string bytes(const QString& s) { return s.toLatin1().toStdString(); }
QString text(const std::string& s) { return QString::fromLatin1(s.data(), int(s.size())); }

// The children of a master that are couplers; false when a module of the
// coupler class is not one.
bool couplersOf(CPOWERLINK_Master* master, QList<CNX780C*>* out)
{
    for (CUnknown* child : master->ChildObjects()) {
        auto* module = qobject_cast<CModule*>(child);
        if (!module || module->getModuleCategory() != 2)
            continue;
        auto* coupler = qobject_cast<CNX780C*>(module);
        if (!coupler)
            return false;
        out->append(coupler);
    }
    return true;
}

const ParamKeyPath& keyCycle()
{
    static const ParamKeyPath k(QStringLiteral("轮询周期(us)"), 4102);
    return k;
}
const ParamKeyPath& keyResponse()
{
    static const ParamKeyPath k(QStringLiteral("响应时间(us)"), 8082);
    return k;
}
const ParamKeyPath& keyMode()
{
    static const ParamKeyPath k(QStringLiteral("通信模式"), 8065);
    return k;
}

// Sets the actual value of a node's sub-object where it exists.
void setSub(int nodeId, int nodeType, const char* object, const std::string& sub, const std::string& value)
{
    if (pwl::SubIndex* s = pwl::subObjectOf(pwl::nodeOf(nodeId, nodeType), object, sub))
        s->actualValue = value;
}

void setObject(int nodeId, int nodeType, const char* object, const std::string& value)
{
    if (pwl::Index* o = pwl::objectOf(pwl::nodeOf(nodeId, nodeType), object))
        o->actualValue = value;
}

}  // namespace

CPowerLinkApapter::CPowerLinkApapter() = default;

CPowerLinkApapter::~CPowerLinkApapter()
{
    qDeleteAll(m_records);
    m_records.clear();
    for (auto& entry : m_collectionsById) {
        pwl::PwlNodeList* list = entry.second.get();
        pwl::PwlNodeList::setCurrent(list);
        for (int i = list->getCount() - 1; i >= 0; --i)
            if (list->getNode(i)->nodeType == 1)
                pwl::deleteNode(list->getNode(i)->nodeId, 1);
        if (pwl::deleteNode(kManagingNodeId, 0).ok())
            pwl::releaseStandardDictionary();
    }
    for (auto& entry : m_collectionsByName) {
        pwl::PwlNodeList::setCurrent(entry.second.get());
        if (pwl::deleteNode(kManagingNodeId, 0).ok())
            pwl::releaseStandardDictionary();
    }
    pwl::PwlNodeList::detachCurrent();
}

void CPowerLinkApapter::fail(int code, const QString& message)
{
    m_lastErrorCode = code;
    m_lastErrorText = message;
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
    auto it = m_collectionsByName.find(name.toUpper());
    if (it == m_collectionsByName.end())
        return;
    // The list it replaces holds no node that is still used.
    m_collectionsById[kManagingNodeId] = std::move(it->second);
    m_collectionsByName.erase(it);
    pwl::PwlNodeList::setCurrent(m_collectionsById[kManagingNodeId].get());
}

pwl::PwlNodeList* CPowerLinkApapter::findCollection(uint key) const
{
    auto it = m_collectionsById.find(key);
    if (it == m_collectionsById.end())
        return nullptr;
    pwl::PwlNodeList::setCurrent(it->second.get());
    return it->second.get();
}

pwl::PwlNodeList* CPowerLinkApapter::network() const { return findCollection(kManagingNodeId); }

const pwl::PwlNode* CPowerLinkApapter::nodeById(int nodeId) const
{
    pwl::PwlNodeList* list = network();
    if (!list)
        return nullptr;
    return list->findNode(nodeId == kManagingNodeId ? 0 : 1, nodeId);
}

bool CPowerLinkApapter::hasNode(int nodeId) const { return nodeById(nodeId) != nullptr; }

DeviceDescRecord* CPowerLinkApapter::loadNodeFromXdd(const ParamKeyPath& key, int nodeId)
{
    if (key.isEmpty())
        return nullptr;
    const QString model = key.indexAt(0);
    const QString path = vp::resolvePathNoCase(vp::paths::hardwareDir() + QStringLiteral("/PCBasedIO/") + model +
                                               QStringLiteral(".XDD"));
    const bool described = isRegistered(model);
    if (!described && !QFileInfo(path).isFile())
        return nullptr;
    if (nodeId == kManagingNodeId) {
        if (!createMnNode(model, described ? QString() : path))
            return nullptr;
    } else if (nodeId < minCNNodeId() || nodeId > maxCNNodeId() ||
               !createCnNode(model, described ? QString() : path, nodeId)) {
        return nullptr;
    }
    if (DeviceDescRecord* kept = m_records.value(key, nullptr))
        return kept;
    DeviceDescRecord* record = buildRecord(key, model);
    if (!record)
        return nullptr;
    m_records.insert(key, record);
    return record;
}

DeviceDescRecord* CPowerLinkApapter::buildRecord(const ParamKeyPath& key, const QString& model)
{
    ParamKeyPath registeredKey;
    registeredKey.append(model.toUpper(), model.toUpper());
    const auto reg = registrations().records.constFind(registeredKey);
    if (reg != registrations().records.constEnd()) {
        auto* record = new DeviceDescRecord(reg.value());
        record->key = key;
        return record;
    }
    auto* record = new DeviceDescRecord;
    record->key = key;
    const bool mn = m_currentNodeId == kManagingNodeId;
    // The node just made or found, in the list installed for it.
    const pwl::PwlNode* node = mn ? pwl::nodeOf(kManagingNodeId, 0) : pwl::nodeOf(m_currentNodeId, 1);
    auto defaultOf = [node](const char* object) {
        pwl::Index* o = node && node->objects ? node->objects->findIndex(object) : nullptr;
        return o && o->defaultValue ? vp::local8::decode(QByteArray::fromStdString(*o->defaultValue)) : QString();
    };
    // The fields' widths of the record's stored form, cut between characters.
    record->deviceName = vp::local8::truncateBytes(defaultOf("1008"), 128);
    record->softwareVersion = vp::local8::truncateBytes(defaultOf("100A"), 64);
    record->hardwareVersion = vp::local8::truncateBytes(defaultOf("1009"), 321);
    record->flag = 1;
    auto numeric = [](const QString& name, int number, const QString& range, const QString& value,
                      const QString& low, const QString& high) {
        DeviceParamDef d;
        d.key = ParamKeyPath(name, number);
        d.name = name;
        d.description = range;
        d.value = value;
        d.lowLimit = low;
        d.highLimit = high;
        return d;
    };
    if (mn) {
        record->nodeKind = DeviceDescRecord::ManagingNode;
        record->groups.add().name = QStringLiteral("设备参数");
        const QString cycle = paramInfoValue(model, QStringLiteral("1006"));
        if (cycle.isEmpty()) {
            delete record;
            return nullptr;
        }
        record->params.add() = numeric(QStringLiteral("轮询周期(us)"), 4102, QStringLiteral("600~50000"), cycle,
                                       QStringLiteral("600"), QStringLiteral("50000"));
        return record;
    }
    record->nodeKind = DeviceDescRecord::ControlledNode;
    record->groups.add().name = QStringLiteral("设备参数");
    record->groups.add().name = QStringLiteral("用户参数");
    const QString response = paramInfoValue(model, QStringLiteral("1F92"));
    const bool known = !response.isEmpty();
    record->params.add() = numeric(QStringLiteral("响应时间(us)"), 8082, QStringLiteral("300~1000"), response,
                                   known ? QStringLiteral("300") : QString(), known ? QStringLiteral("1000") : QString());
    DeviceParamDef mode;
    mode.key = keyMode();
    mode.name = QStringLiteral("通信模式");
    mode.kind = DeviceParamDef::Enumerated;
    mode.table.addChoice(7, QStringLiteral("Preq/Pres"));
    record->params.add() = mode;
    DeviceParamDef fault;
    fault.key = ParamKeyPath(QStringLiteral("通讯故障模式"), 8217);
    fault.name = QStringLiteral("通讯故障模式");
    fault.kind = DeviceParamDef::Enumerated;
    fault.table.addChoice(0, QStringLiteral("复位"));
    fault.table.addChoice(1, QStringLiteral("保持"));
    record->params.add() = fault;
    record->pdoGroups.add().name = QStringLiteral("PDO信息");
    // The sample module with its two channels.
    const quint32 layout[2][3] = {{2, 8, 0}, {2, 8, 8}};
    std::memcpy(m_sampleChannelLayout, layout, sizeof layout);
    DeviceModuleRecord& module = record->modules.add();
    module.key = ParamKeyPath(QStringLiteral("2 Channels AI"), 1);
    module.name = QStringLiteral("2 Channels AI");
    module.inputPresent = 1;
    module.outputPresent = 1;
    module.zeroSize = 1;
    module.inputBits = 96;
    for (int n = 1; n <= 2; ++n) {
        DeviceChannelRecord& channel = module.channels.add();
        channel.key = ParamKeyPath(QStringLiteral("MyDomain%1").arg(n), n);
        channel.name = QStringLiteral("MyDomain%1").arg(n);
        channel.direction = 1;
        channel.typeCode = qint32(m_sampleChannelLayout[n - 1][0]);
        channel.bitSize = quint16(m_sampleChannelLayout[n - 1][1]);
    }
    return record;
}

bool CPowerLinkApapter::createMnNode(const QString& model, const QString& path)
{
    if (model.isEmpty())
        return false;
    pwl::PwlNodeList::detachCurrent();
    auto known = m_collectionsByName.find(model.toUpper());
    m_currentNodeId = kManagingNodeId;
    if (known != m_collectionsByName.end()) {
        pwl::PwlNodeList::setCurrent(known->second.get());
        return true;
    }
    auto list = std::make_unique<pwl::PwlNodeList>();
    pwl::PwlNodeList::setCurrent(list.get());
    const std::string name = bytes(model);
    const pwl::ocfmRetCode ret =
        path.isEmpty() ? pwl::createNode(kManagingNodeId, 0, name.c_str())
                       : pwl::createNodeFromXdd(kManagingNodeId, 0, name.c_str(),
                                                QFile::encodeName(path).constData());
    if (!ret.ok()) {
        pwl::PwlNodeList::detachCurrent();
        fail(ret.code, text(ret.text));
        return false;
    }
    m_collectionsByName[model.toUpper()] = std::move(list);
    m_currentNodeId = kManagingNodeId;
    return true;
}

bool CPowerLinkApapter::createCnNode(const QString& model, const QString& path, int nodeId)
{
    pwl::PwlNodeList* list = findCollection(kManagingNodeId);
    if (!list)
        return false;
    if (list->findNode(1, nodeId)) {
        m_currentNodeId = nodeId;
        return true;
    }
    return createNewCnNode(model, path, nodeId);
}

bool CPowerLinkApapter::createNewCnNode(const QString& model, const QString& path, int nodeId)
{
    const std::string name = bytes(model);
    const pwl::ocfmRetCode ret =
        path.isEmpty() ? pwl::createNode(nodeId, 1, name.c_str())
                       : pwl::createNodeFromXdd(nodeId, 1, name.c_str(), QFile::encodeName(path).constData());
    if (!ret.ok()) {
        fail(ret.code, text(ret.text));
        return false;
    }
    m_currentNodeId = nodeId;
    return true;
}

bool CPowerLinkApapter::importCNDescription(int nodeId, const QString& model, CNX780C* coupler)
{
    if (nodeId < minCNNodeId() || nodeId > maxCNNodeId() || !coupler)
        return false;
    removeCN(coupler);
    if (!findCollection(kManagingNodeId))
        return false;
    const QString upperModel = model.toUpper();
    const QString path = vp::resolvePathNoCase(vp::paths::hardwareDir() + QStringLiteral("/PCBasedIO/") +
                                               upperModel + QStringLiteral(".XDD"));
    // A node another coupler holds is not taken over: the core refuses it (17).
    return createNewCnNode(upperModel, isRegistered(upperModel) ? QString() : path, nodeId);
}

void CPowerLinkApapter::removeCN(CNX780C* coupler)
{
    CPOWERLINK_Master* master = masterOf(coupler);
    if (!master)
        return;
    if (!findCollection(uint(addressOf(master))))
        return;
    pwl::deleteNode(addressOf(coupler), 1);
}

bool CPowerLinkApapter::objectDefault(int nodeId, const QString& object, const QString& subIndex, QString& value) const
{
    value.clear();
    const pwl::PwlNode* node = nodeById(nodeId);
    if (!node)
        return false;
    const QString model = text(node->name).toUpper();
    const auto& defaults = registrations().defaults;
    const auto described = defaults.constFind(model);
    if (described != defaults.constEnd() || isRegistered(model)) {
        if (described == defaults.constEnd())
            return false;
        const auto objectIt = described->constFind(object.toUpper());
        if (objectIt == described->constEnd())
            return false;
        const auto sub = objectIt->constFind(subIndex.toUpper());
        if (sub == objectIt->constEnd())
            return false;
        value = sub.value();
        return true;
    }
    const pwl::SubIndex* s =
        pwl::subObjectOf(const_cast<pwl::PwlNode*>(node), bytes(object), bytes(subIndex));
    if (!s)
        return false;
    value = text(s->defaultValue.value_or(std::string()));
    return true;
}

bool CPowerLinkApapter::hasObject(int nodeId, const QString& object) const
{
    const pwl::PwlNode* node = nodeById(nodeId);
    if (!node)
        return false;
    const QString model = text(node->name).toUpper();
    const auto& defaults = registrations().defaults;
    const auto described = defaults.constFind(model);
    if (described != defaults.constEnd())
        return described->contains(object.toUpper());
    if (isRegistered(model))
        return false;
    return pwl::objectOf(const_cast<pwl::PwlNode*>(node), bytes(object)) != nullptr;
}

QString CPowerLinkApapter::nodeIdHex(int nodeId)
{
    QString t = QString::number(nodeId, 16).toUpper();
    if (t.size() == 1)
        t.prepend(QLatin1Char('0'));
    return t;
}

QString CPowerLinkApapter::paramInfoValue(const QString& model, const QString& index)
{
    const QString path =
        vp::resolvePathNoCase(vp::paths::hardwareDir() + QStringLiteral("/PwParamInfo.ini"));
    vp::IniFile ini;
    if (!ini.load(path))
        return QString();
    const QString group = model.toUpper();
    const int count = ini.valueIn(group, QStringLiteral("Count")).toInt();
    for (int i = 0; i < count && i < 4096; ++i)
        if (ini.valueIn(group, QStringLiteral("Index_%1").arg(i)).compare(index, Qt::CaseInsensitive) == 0)
            return ini.valueIn(group, QStringLiteral("Value_%1").arg(i));
    return QString();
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
    const QString nn = nodeIdHex(addressOf(coupler));
    // What is missing is said, so that the failing compile has its entry.
    QString missing;
    if (!network())
        missing = QStringLiteral("POWERLINK网络");
    else if (!hasNode(kManagingNodeId))
        missing = QStringLiteral("主站(240)");
    else if (!hasObject(kManagingNodeId, object))
        missing = QStringLiteral("主站对象%1").arg(object);
    QString fallback;
    if (missing.isEmpty() && !objectDefault(kManagingNodeId, object, nn, fallback))
        missing = QStringLiteral("主站对象%1的子索引%2").arg(object, nn);
    if (!missing.isEmpty()) {
        OutputHWCompileError(errorIndex, 0, QStringLiteral("%1: 找不到%2").arg(name, missing), coupler, -1, -1);
        return false;
    }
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
    const pwl::PwlNode* mn = nodeById(kManagingNodeId);
    const bool described = mn && isRegistered(text(mn->name));
    // Without the standard dictionary the MN's tables cannot be completed.
    if (mn && !described && !pwl::ensureStandardDictionary()) {
        OutputHWCompileError(3675, 0, QStringLiteral("无法读取标准对象字典od.xml"), master, -1, -1);
        return false;
    }
    if (record->params.count == 0)
        return true;
    QString missing;
    if (!network())
        missing = QStringLiteral("POWERLINK网络");
    else if (!mn)
        missing = QStringLiteral("主站(240)");
    else if (!hasObject(kManagingNodeId, QStringLiteral("1006")))
        missing = QStringLiteral("主站对象1006");
    if (missing.isEmpty())
        return true;
    OutputHWCompileError(3675, 0, QStringLiteral("POWERLINK主站无法运行: 找不到%1").arg(missing), master, -1, -1);
    return false;
}

// --- download preparation ----------------------------------------------------------------

bool CPowerLinkApapter::generateCDC(CPOWERLINK_Master* master, char*& buffer, uint& length)
{
    buffer = nullptr;
    length = 0;
    m_lastErrorCode = 0;
    m_lastErrorText.clear();
    if (!master) {
        fail(44, QStringLiteral("没有POWERLINK主站"));
        return false;
    }
    const Registrations& r = registrations();
    if (r.hasConfiguration) {
        length = uint(r.configuration.size());
        buffer = new char[qMax<uint>(length, 1)];
        if (length)
            std::memcpy(buffer, r.configuration.constData(), length);
        return true;
    }
    // The MN's tables are completed from the standard dictionary.
    pwl::ensureStandardDictionary();
    if (!prepareCNs(master) || !prepareMN(master))
        return false;
    buffer = readCDCPayload(length);
    return buffer != nullptr;
}

bool CPowerLinkApapter::prepareCNs(CPOWERLINK_Master* master)
{
    if (!findCollection(uint(addressOf(master)))) {
        fail(11, QStringLiteral("POWERLINK主站的网络不存在"));
        return false;
    }
    QList<CNX780C*> couplers;
    if (!couplersOf(master, &couplers)) {
        fail(44, QStringLiteral("POWERLINK主站下有不是耦合器的模块"));
        return false;
    }
    for (CNX780C* coupler : qAsConst(couplers)) {
        if (!pwl::nodeOf(addressOf(coupler), 1)) {
            fail(14, QStringLiteral("耦合器%1的节点%2不存在").arg(coupler->objectName()).arg(addressOf(coupler)));
            return false;
        }
        if (!mapTPDO(coupler) || !mapRPDO(coupler))
            return false;
        applyCouplerParams(coupler);
    }
    return true;
}

bool CPowerLinkApapter::mapChunks(int nodeId, uint bits, bool transmit)
{
    const uint chunks = chunkCount(bits);
    if (chunks == 0)
        return true;
    pwl::PwlNode* node = pwl::nodeOf(nodeId, 1);
    if (!node || !node->objects) {
        fail(14, QStringLiteral("节点%1不存在").arg(nodeId));
        return false;
    }
    const int wanted = transmit ? 4 : 3;  // "TPDO" / "RPDO"
    struct Pair {
        std::string index, sub;
    };
    std::vector<Pair> pairs;
    pwl::Index* mapping = nullptr;
    for (int i = 0; i < node->objects->getCount(); ++i) {
        pwl::Index* o = node->objects->getIndex(i);
        const std::string id = o->idText();
        // Ids are compared without regard to case, as the core does ("1a00").
        if (!mapping && (transmit ? pwl::startsWith(pwl::upper(id), "1A") : id == "1600"))
            mapping = o;
        for (auto& s : o->subIndexes)
            if (s->pdoMapping == wanted)
                pairs.push_back({id.substr(0, 15), s->idText().substr(0, 15)});
    }
    if (pairs.size() < chunks || !mapping) {
        fail(25,
             QStringLiteral("节点%1的可映射对象不足: 需要%2个%3对象, 只有%4个")
                 .arg(nodeId)
                 .arg(chunks)
                 .arg(transmit ? QStringLiteral("TPDO") : QStringLiteral("RPDO"))
                 .arg(mapping ? int(pairs.size()) : 0));
        return false;
    }
    for (uint k = 1; k <= chunks; ++k) {
        if (int(k) >= mapping->getSubIndexCount())
            break;
        const Pair& p = pairs[k - 1];
        const std::string value = "0x" + std::string("0320") +
                                  pwl::padLeft(pwl::hexUpper(kChunkBits * (k - 1)), '0', 4) +
                                  pwl::padLeft(p.sub, '0', 4) + pwl::padLeft(p.index, '0', 4);
        mapping->getSubIndex(int(k))->actualValue = value;
    }
    if (mapping->getSubIndexCount() > 0)
        mapping->getSubIndex(0)->actualValue = "0x" + pwl::padLeft(pwl::hexUpper(chunks), '0', 2);
    return true;
}

bool CPowerLinkApapter::mapTPDO(CNX780C* coupler)
{
    return mapChunks(addressOf(coupler), GetTreeInputBitSize(coupler), true);
}

bool CPowerLinkApapter::mapRPDO(CNX780C* coupler)
{
    const uint bits = GetTreeOutputBitSize(coupler);
    if (chunkCount(bits) == 0)
        return true;
    if (!mapChunks(addressOf(coupler), bits, false))
        return false;
    setCommunicationMode(coupler);
    setSub(kManagingNodeId, 0, "1A00", "00", pwl::hexUpper(chunkCount(bits)));
    return true;
}

void CPowerLinkApapter::setCommunicationMode(CNX780C* coupler)
{
    pwl::PwlNode* cn = pwl::nodeOf(addressOf(coupler), 1);
    if (!cn)
        return;
    const bool normal = coupler->GetParamValue(keyMode()) == QStringLiteral("7");
    cn->stationType = normal ? 0 : 2;
    setSub(cn->nodeId, 1, "1400", "01", normal ? "0" : "F0");
}

bool CPowerLinkApapter::applyCouplerParams(CNX780C* coupler)
{
    CPOWERLINK_Master* master = masterOf(coupler);
    if (!master)
        return false;
    const int id = addressOf(coupler);
    const DeviceDescRecord* record = coupler->nodeRecord();
    if (id >= 1 && id <= 239) {
        const quint32 cycleNs = quint32(master->GetParamValue(keyCycle()).trimmed().toInt()) * 1000u;
        setObject(id, 1, "1C14", "0x" + pwl::hexUpper(quint32(double(cycleNs) * 1.1)));
        if (record && record->params.size() >= 3)
            setSub(id, 1, "2019", "00",
                   "0x0" + bytes(coupler->GetParamValue(record->params.at(2).key)));
    }
    if (!record)
        return true;
    for (quint32 i = 0; i < record->params.size(); ++i) {
        const ParamKeyPath& key = record->params.at(i).key;
        const QString number = key.indexAt(0);
        if (key.count() < 2 || number == QLatin1String("8082") || number == QLatin1String("8065") ||
            number == QLatin1String("8217"))
            continue;
        const QString value = coupler->GetParamValue(key);
        if (!value.isEmpty())
            setSub(id, 1, bytes(key.indexAt(0)).c_str(), bytes(key.indexAt(1)), bytes(value));
    }
    return true;
}

bool CPowerLinkApapter::prepareMN(CPOWERLINK_Master* master)
{
    const int cycle = master->GetParamValue(keyCycle()).trimmed().toInt();
    setObject(kManagingNodeId, 0, "1006", "0x" + pwl::hexUpper(quint32(cycle)));
    QList<CNX780C*> couplers;
    if (!couplersOf(master, &couplers)) {
        fail(44, QStringLiteral("POWERLINK主站下有不是耦合器的模块"));
        return false;
    }
    for (CNX780C* coupler : qAsConst(couplers)) {
        const std::string nn = bytes(nodeIdHex(addressOf(coupler)));
        setSub(kManagingNodeId, 0, "1F92", nn, bytes(coupler->GetParamValue(keyResponse())) + "000");
    }
    for (CNX780C* coupler : qAsConst(couplers))
        setSub(addressOf(coupler), 1, "1F81", "F0", "00000007");
    return true;
}

char* CPowerLinkApapter::readCDCPayload(uint& length)
{
    length = 0;
    const QString dir = GetHWFileDir() + QStringLiteral("data/");
    if (!QDir().mkpath(dir)) {
        fail(23, QStringLiteral("无法创建文件夹%1").arg(dir));
        return nullptr;
    }
    const pwl::ocfmRetCode ret = pwl::generateConciseConfiguration(QFile::encodeName(dir).toStdString());
    if (!ret.ok()) {
        fail(ret.code, text(ret.text));
        return nullptr;
    }
    QFile file(dir + QStringLiteral("mnobd.cdc"));
    if (!file.open(QIODevice::ReadOnly)) {
        fail(23, QStringLiteral("无法读取%1").arg(file.fileName()));
        return nullptr;
    }
    const QByteArray data = file.readAll();
    auto* buffer = new char[size_t(data.size()) + 1];
    std::memcpy(buffer, data.constData(), size_t(data.size()));
    buffer[data.size()] = '\0';
    length = uint(data.size());
    return buffer;
}

// --- descriptions in code -----------------------------------------------------------------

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
