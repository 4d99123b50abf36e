/*
 * Builds, loads, compiles and deletes the node tree of a station's hardware. A map indexes the
 * nodes by id, while their Qt parent links form the tree that root() and findAObject walk. A new
 * node gets its class, its project task and its memory areas before it enters the map. A load
 * fills an emptied map first and replaces the current tree after everything was read and checked.
 * Compiling stores the logic-change count, and the download image is given out while that count
 * still matches, so a changed tree has to be compiled again first.
 */
#include "core/CModule.h"
#include "core/CProcotol.h"
#include "core/CUnknown.h"
#include "core/HWFactory.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"

#include <common/UiHost.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/CTask.h>

#include <QDataStream>
#include <QStandardItem>
#include <QtEndian>

#include <cstring>
#include <memory>

#include <projdata/ProjectStream.h>

QHWFrameContainer::QHWFrameContainer(QObject* parent) : QObject(parent)
{
    m_pDataContainer = new QHWDataContainer(parent);
    m_pDataContainer->setFrameContainer(this);
    m_pCatalog = new QHWCatalogContainer(parent);
}

QHWFrameContainer::~QHWFrameContainer()
{
    // The data container goes first and takes the node tree with it, so the catalog container
    // still exists while the nodes are destroyed.
    delete m_pDataContainer;
    m_pDataContainer = nullptr;
    delete m_pCatalog;
    m_pCatalog = nullptr;
}

QHWCatalogContainer* QHWFrameContainer::getSourceContainer() const
{
    return QHWCatalogContainer::getInstance();
}

QHWDataContainer::QHWDataContainer(QObject* parent) : QObject(parent)
{
    // The classes are registered before addAModule or loadTree can ask HWCreateObject for a node
    // by its class name.
    HWRegisterAllClasses();
}

QHWDataContainer::~QHWDataContainer()
{
    removeAllModule();
    m_mapCompileNames.clear();
}

bool QHWDataContainer::addAModule(uint id, CUnknown* node)
{
    // Entering the same node again under its id is allowed and changes nothing. Only a different
    // node under that id is refused, so an entry is never silently replaced.
    CUnknown* held = m_mapModules.value(id, nullptr);
    if (held && held != node)
        return false;
    m_mapModules.insert(id, node);
    return true;
}

void QHWDataContainer::removeAModuleFromMap(uint id)
{
    m_mapModules.remove(id);
}

CUnknown* QHWDataContainer::root() const
{
    // The root has the lowest id as a rule; a copied tree may not, so walk up.
    CUnknown* top = m_mapModules.isEmpty() ? nullptr : m_mapModules.first();
    // The climb ends at the first node whose parent is not a CUnknown, so a plain QObject above
    // the tree is not taken for a node. The cast below relies on this check.
    while (top && qobject_cast<CUnknown*>(top->parent()))
        top = static_cast<CUnknown*>(top->parent());
    return top;
}

// Depth-first search that tests the node before its children and stops at the first hit. A null
// node gives null, which lets findAObject pass the root of an empty tree.
CUnknown* QHWDataContainer::findChildObject(CUnknown* node, uint id)
{
    if (!node)
        return nullptr;
    if (node->ObjectID() == id)
        return node;
    for (CUnknown* child : node->ChildObjects())
        if (CUnknown* hit = findChildObject(child, id))
            return hit;
    return nullptr;
}

CUnknown* QHWDataContainer::findAObject(uint id) const
{
    // This searches the tree and not the map, so it also reaches descendants that have no map
    // entry of their own; findAModule sees map entries only.
    return findChildObject(root(), id);
}

// A removed subtree gives its diagnosis blocks and groups back.
static void freeDiagnosis(CUnknown* node)
{
    // Children come before their parent, and the whole walk has to run while the subtree still
    // exists, which is why deleteAModule calls it before the delete.
    for (CUnknown* child : node->ChildObjects())
        freeDiagnosis(child);
    node->FreeDialogMem();
}

void QHWDataContainer::deleteAModule(uint id)
{
    CUnknown* node = findAModule(id);
    if (!node)
        return;
    // One module of a redundant DP pair gone: the partner stands alone.
    auto* module = qobject_cast<CModule*>(node);
    // The id test must precede the cast to uint: a partner id of -1 means none and would turn into
    // 4294967295 as a key.
    if (module && node->inherits("CDPModule") && module->isRedundant() && module->redundantPartnerId() >= 0) {
        if (auto* partner = qobject_cast<CModule*>(findAModule(uint(module->redundantPartnerId())))) {
            partner->setRedundancyFlag(false);
            partner->setRedundantPartnerId(-1);
        }
    }
    // The order matters: the node leaves the output map and the id map and gives back its
    // diagnosis memory while it is still alive. The change count rises last, so an image compiled
    // with this node in the tree is no longer handed out.
    node->removeOutMap();
    m_mapModules.remove(id);
    freeDiagnosis(node);
    delete node;
    markLogicChanged();
}

void QHWDataContainer::removeAllModule()
{
    // The root has to be found before the map is cleared, because root() starts from the first map
    // entry. Clearing first also means that no lookup during the delete can return a
    // half-destroyed node. An empty map gives a null root, and deleting null does nothing.
    CUnknown* top = root();
    m_mapModules.clear();
    delete top;
}

int QHWDataContainer::save(QDataStream& s)
{
    CUnknown* top = root();
    // An empty tree is written as the empty class name alone, without an id counter. loadTree
    // returns at the same point, so both sides must change together.
    if (!top) {
        s << QString();
        return 0;
    }
    s << QString::fromLatin1(top->metaObject()->className());
    top->save(s);
    s << qint64(CUnknown::GetGlobalID());
    return 0;
}

int QHWDataContainer::load(QDataStream& s)
{
    return loadTree(s, false);
}

// Reads in the order save wrote: class name, root stream, id counter. With whole set, the stream
// must end right behind the tree; load passes false because other project data may follow.
int QHWDataContainer::loadTree(QDataStream& s, bool whole)
{
    QString className;
    s >> className;
    if (s.status() != QDataStream::Ok)
        return -1;
    // An empty name is a valid empty tree and removes the current one. With whole set, the
    // trailing bytes are tested first, so a refused section leaves the tree alone.
    if (className.isEmpty()) {
        if (whole && !s.atEnd())
            return -1;
        removeAllModule();
        markLogicChanged();
        return 0;
    }
    QObject* object = HWCreateObject(className.toLatin1(), nullptr);
    auto* node = qobject_cast<CUnknown*>(object);
    if (!node) {
        delete object;
        // The stream is marked corrupt as well, so a caller that looks at the stream status
        // instead of the result also sees the failure.
        s.setStatus(QDataStream::ReadCorruptData);
        return -1;
    }
    // Read into a fresh map; the current tree stays until all is read.
    QMap<uint, CUnknown*> kept;
    // After the swap the member map is empty and kept holds the current tree. Ids of the file that
    // equal ids of the open tree therefore do not collide while the new nodes enter themselves.
    kept.swap(m_mapModules);
    // The counter is remembered because building the new nodes may move it; a refused load puts
    // this value back.
    const uint counter = CUnknown::GetGlobalID();
    node->setFrameContainer(m_pFrameContainer);
    node->load(s);
    qint64 savedCounter = 0;
    s >> savedCounter;
    uint highest = 0;
    // The largest id read guards against a stored counter that is too low: with a stored counter
    // of 7 and a node with id 12, the counter becomes 12.
    for (auto it = m_mapModules.cbegin(); it != m_mapModules.cend(); ++it)
        highest = qMax(highest, it.key());
    if (s.status() == QDataStream::Ok && whole && !s.atEnd())
        s.setStatus(QDataStream::ReadCorruptData);  // bytes behind the tree
    // A good stream status is not enough. The root must also be found in the map under its own id,
    // otherwise the tree could not be reached by lookups.
    if (s.status() != QDataStream::Ok || m_mapModules.value(node->ObjectID()) != node) {
        m_mapModules.clear();
        {
            // The refused tree claimed nothing in the open station.
            const HWDetachedNodesScope detached;
            delete node;
        }
        m_mapModules.swap(kept);
        CUnknown::SetGlobalID(counter);
        if (s.status() == QDataStream::Ok)
            s.setStatus(QDataStream::ReadCorruptData);
        return -1;
    }
    // The old tree goes; its nodes leave no trace in the new map.
    m_mapModules.swap(kept);
    // At this point the member map holds the old tree and kept holds the new one. removeAllModule
    // thus deletes the old root and clears the old map, and the next swap brings the new entries
    // back.
    removeAllModule();
    m_mapModules.swap(kept);
    // The counter never ends below an id in use.
    CUnknown::SetGlobalID(qMax(qMax(uint(quint64(savedCounter) & 0xFFFFFFFFu), highest), 0u));
    markLogicChanged();
    return 0;
}

QByteArray QHWDataContainer::saveBytes()
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // saveBytes and loadBytes prepare their streams with the same call, so the bytes are read with
    // the settings they were written with.
    vp::prepareStream(s);
    save(s);
    return bytes;
}

int QHWDataContainer::loadBytes(const QByteArray& bytes)
{
    QDataStream s(bytes);
    vp::prepareStream(s);
    return loadTree(s, true);
}

namespace {

void showCritical(const QString& text)
{
    vp::ui::Prompt p;
    p.icon = vp::ui::Icon::Critical;
    p.title = QStringLiteral("错误");
    p.text = text;
    p.parent = CAppGlobalFunc::GetMainWin();
    vp::ui::host().message(p);
}

// Places the node's areas and builds its diagnosis with input held off;
// a placement that throws its text deletes the node. False then.
bool setUpAreas(CUnknown*& node, const QString& model)
{
    // The earlier state is stored and put back on both ways out, so a caller that already held
    // input off keeps it off afterwards.
    const bool busy = CAppGlobalFunc::IsUiBusy();
    CAppGlobalFunc::SetUiBusy(true);
    // Tells the two steps apart when one throws: still false means the data areas did not fit,
    // true means the diagnosis addresses failed. The message is chosen by it.
    bool placed = false;
    try {
        node->AllocInOutMem();
        placed = true;
        node->CreateDiagnoseInfor(QString());
    } catch (const QString&) {
        CAppGlobalFunc::SetUiBusy(busy);
        // The diagnosis group was made before its place was refused.
        node->FreeDialogMem();
        showCritical(placed ? QStringLiteral("[%1]的诊断信息地址分配失败,无法添加模块").arg(model)
                            : QStringLiteral("数据区超范围，不可分配!"));
        node->removeOutMap();
        delete node;
        node = nullptr;
        return false;
    }
    CAppGlobalFunc::SetUiBusy(busy);
    return true;
}

// The task a new node runs under: the project's first task.
QString projectTask()
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Without a station or without tasks the node gets an empty task name.
    const QStringList names = station ? QStringList(station->Tasks().getTaskNameList()) : QStringList();
    return names.isEmpty() ? QString() : names.first();
}

}  // namespace

uint QHWDataContainer::addAModule(QString& name, uint parentId)
{
    if (parentId == 0) {
        // For the root the incoming name is ignored; the model comes from the project's
        // controller, and without one nothing is created.
        const QString model = CAppGlobalFunc::GetMainControlName();
        if (model.isEmpty())
            return 0;
        name = HWClassNameOfModel(model);
        QObject* object = HWCreateObject(name.toLatin1(), nullptr);
        auto* node = qobject_cast<CUnknown*>(object);
        if (!node) {
            delete object;
            name.clear();
            return 0;
        }
        node->setFrameContainer(m_pFrameContainer);
        node->takeProjectTask(projectTask());
        if (!setUpAreas(node, model))
            return 0;
        // The node is entered only after its areas were placed, so a failed placement leaves no
        // map entry to undo. The compile notice follows when the node can be found by id.
        addAModule(node->ObjectID(), node);
        node->onProjectCompile(true);
        name = model;
        return node->ObjectID();
    }

    CUnknown* parent = findAModule(parentId);
    if (!parent) {
        name.clear();
        return 0;
    }
    QString model;
    QString className;
    // A given name is a class name whose first letter is cut off to get the model: "CAB12" gives
    // the model "AB12".
    if (!name.isEmpty()) {
        className = name;
        model = name.mid(1);
    } else {
        CUnknown* target = parent;
        // With an empty name the parent picks the model and may also name another node as the
        // place to insert, which then becomes the parent. No model chosen counts as failure.
        if (!parent->addSubObject(model, target) || model.isEmpty()) {
            name.clear();
            return 0;
        }
        if (target && target != parent)
            parent = target;
        className = parent->inherits("CCANopenMaster") ? QStringLiteral("CCanOpenSlave") : HWClassNameOfModel(model);
    }
    // The power budget is checked before the object exists, so a refusal has nothing to clean up.
    if (!isPowerEIOOK(model)) {
        name.clear();
        return 0;
    }
    // The class configured for the model wins over the one worked out above, even over a class
    // name the caller passed. All third-party DP devices share the one key "thirdPart".
    if (QHwCommonCFG* common = QHwCommonCFG::getInstance()) {
        const QString key = IsThirdPartyDPDevice(model) ? QStringLiteral("thirdPart") : model;
        const QString named = common->getCFGItem(key, QStringLiteral("DeviceClass").toUpper());
        if (!named.isEmpty())
            className = named;
    }
    QObject* object = HWCreateObject(className.toLatin1(), parent);
    auto* node = qobject_cast<CUnknown*>(object);
    if (!node) {
        delete object;
        name.clear();
        return 0;
    }
    node->init(model);
    node->setModuleFileName();
    name = model;
    node->setFrameContainer(m_pFrameContainer);
    if (parent->inherits("CProcotol") && node->inherits("CModule"))
        if (auto* protocol = qobject_cast<CProcotol*>(parent))
            node->setModuleAddress(protocol->getCurDeviceAddress());
    // A CANopen slave takes its EDS file (its description name) and the
    // device name of its library item.
    if (node->inherits("CCanOpenSlave"))
        if (CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance())
            if (QStandardItem* item = library->VagueFindItem(model)) {
                const QVariant data = item->data(CHWLibTreeFileParser::kItemDataRole);
                if (data.canConvert<SDevLibItemData>()) {
                    const SDevLibItemData record = data.value<SDevLibItemData>();
                    // The slave's own operation (by name: the core does
                    // not see the module classes).
                    QMetaObject::invokeMethod(node, "setDeviceDescName", Qt::DirectConnection,
                                              Q_ARG(QString, record.strFilePath));
                    // This second init replaces the model passed before with the device name of
                    // the library record. If no record is found, the first init stands.
                    node->init(record.strName);
                }
            }
    // Before the areas: a CANopen slave fits its heartbeat to its master's
    // task.
    node->takeProjectTask(projectTask());
    if (!setUpAreas(node, model))
        return 0;
    if (!addAModule(node->ObjectID(), node)) {
        delete node;
        return 0;
    }
    node->onProjectCompile(true);
    return node->ObjectID();
}

int QHWDataContainer::HWDataCompile(char cplType)
{
    // The flag drops before anything else, so a compile that fails or finds no controller leaves
    // no image to download.
    m_bCompiled = false;
    if (QHWContainer* hw = GetCurHWContainer()) {
        qDeleteAll(hw->currentDevInfos());
        hw->currentDevInfos().clear();
    }
    m_mapCompileNames.clear();
    const QString versionText = QStringLiteral("%1诊断信息的版本与当前VP版本不一致，请删除后重新添加！");
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (CTask* task : station->Tasks().GetTaskList())
            if (task && !task->checkDiagnoseVersion(false))
                OutputHWCompileError(3702, 0, versionText.arg(task->GetName()), nullptr, -1, -1);
    // A version mismatch is reported here but does not end the method; the controller is still
    // compiled.
    for (CUnknown* node : m_mapModules)
        if (node && node->inherits("CModule") && !node->checkDiagnoseVersion())
            OutputHWCompileError(3702, 0, versionText.arg(node->DisplayName()), nullptr, -1, -1);
    // The map is walked in rising id order and the first controller decides the result; a further
    // one would not be compiled.
    for (CUnknown* node : m_mapModules) {
        auto* module = qobject_cast<CModule*>(node);
        if (!module || module->getModuleCategory() != CModule::Controller)
            continue;
        const int result = HWCompileNode(module, cplType);
        // The change count is taken after the compile, so changes counted while compiling do not
        // make the fresh image stale.
        if (result == 0) {
            m_bCompiled = true;
            m_uiCompiledAt = m_uiLogicChanges;
        }
        return result;
    }
    OutputHWCompileError(3685, 0, objectName() + QStringLiteral(" 缺失控制器!"), nullptr, -1, -1);
    return -1;
}

void QHWDataContainer::FillCCHeaderInfo(char*& cursor, bool bigEndian, uint totalLength)
{
    // Nine bytes are the eight letters and the closing NUL of the literal.
    std::memcpy(cursor, "CommConf", 9);
    cursor += 9;
    cursor[0] = 0x49;
    // The length is little-endian whatever the flag says. It fills bytes 1 to 4 of this second
    // half and the constant fills bytes 5 to 8, which makes 9 + 9 = 18 bytes.
    qToLittleEndian(quint32(totalLength), cursor + 1);
    const quint32 hundred = 100;
    // The constant is written as 64 00 00 00 in hex, or as 00 00 00 64 when bigEndian is set.
    qToLittleEndian(bigEndian ? qbswap(hundred) : hundred, cursor + 5);
    cursor += 9;
}

char* QHWDataContainer::getAllDownloadData(uint& length)
{
    if (m_mapModules.isEmpty())
        return nullptr;
    CModule* module = nullptr;
    for (CUnknown* node : m_mapModules)
        if ((module = qobject_cast<CModule*>(node)))
            break;
    if (!module)
        return nullptr;
    // Records of a failed compile, or of a tree changed since, are not
    // what the compile checked.
    if (!m_bCompiled || m_uiCompiledAt != m_uiLogicChanges)
        return nullptr;
    // The sum is formed in 64 bits so that it cannot wrap before the limit test. A configuration
    // of 1000 bytes gives a total of 1018.
    const quint64 total = quint64(module->GetConfigDataLen()) + kCCHeaderLength;
    if (total > 0x7FFFFFFF)
        return nullptr;
    // The buffer starts zeroed and is freed on each early return below; only release() passes it
    // to the caller.
    std::unique_ptr<char[]> image(new char[total]());
    char* cursor = image.get();
    FillCCHeaderInfo(cursor, GetProcoByteOrder(20), uint(total));
    const char* end = image.get() + total;
    // The nodes must fill the image exactly. A cursor that stops short of the end is refused just
    // like an error result, because the header already states the full length.
    if (module->appendDownloadData(cursor, end) != kDownloadDataOk || cursor != end)
        return nullptr;
    length = uint(total);
    return image.release();
}

int QHWDataContainer::getModbusTCPSlaveCount() const
{
    int n = 0;
    for (CUnknown* node : m_mapModules) {
        // The class name is compared exactly, so a class derived from this one is not counted.
        if (!node || qstrcmp(node->metaObject()->className(), "CModbusSlave_TCP") != 0)
            continue;
        // up ends at the third ancestor of the slave. A slave with a shorter parent chain has none
        // and is counted.
        QObject* up = node->parent() ? node->parent()->parent() : nullptr;
        up = up ? up->parent() : nullptr;
        if (!up || !up->inherits("CNX791C"))
            ++n;
    }
    return n;
}

bool QHWDataContainer::isExitLogicDataForImportGSD(const QString& model) const
{
    for (CUnknown* node : m_mapModules) {
        if (!node || node->getModuleName().compare(model, Qt::CaseInsensitive) != 0)
            continue;
        vp::ui::Prompt p;
        p.icon = vp::ui::Icon::Info;
        p.title = QStringLiteral("提示");
        p.text = QStringLiteral("当前已组态%1，请删除后重新导入！").arg(node->DisplayName());
        p.parent = CAppGlobalFunc::GetMainWin();
        vp::ui::host().message(p);
        return true;
    }
    return false;
}

void QHWDataContainer::checkHWDiagNoseVersion() const
{
    for (CUnknown* node : m_mapModules) {
        if (!node || !node->inherits("CModule") || node->checkDiagnoseVersion())
            continue;
        CError error;
        error.SetErrorContent(
            QStringLiteral("%1诊断信息的版本与当前VP版本不一致，请删除后重新添加！").arg(node->DisplayName()));
        error.SetWarning(false);
        CAppGlobalFunc::OutputInformation(&error);
    }
}

bool QHWDataContainer::isPowerEIOOK(const QString& model) const
{
    // Other controllers have no budget here and accept the module at once.
    if (CAppGlobalFunc::GetMainControlName().compare(QLatin1String("BQ-656"), Qt::CaseInsensitive) != 0)
        return true;
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    if (!catalog)
        return true;
    const QString controller = CAppGlobalFunc::GetMainControlName();
    unsigned supply5 = 0, supply24 = 0;
    catalog->FindPLCModPowConsum5V(controller, supply5);
    catalog->FindPLCModPowConsum24V(controller, supply24);
    // The demands are summed in 64 bits, so many modules cannot wrap the total. A demand equal to
    // the supply still passes: with a supply of 1000, modules of 600 and 300 leave room for 100,
    // but not for 200.
    quint64 demand5 = 0, demand24 = 0;
    auto add = [&](const QString& m) {
        unsigned v5 = 0, v24 = 0;
        catalog->FindPLCModPowConsum5V(m, v5);
        catalog->FindPLCModPowConsum24V(m, v24);
        demand5 += v5;
        demand24 += v24;
    };
    // The candidate is not in the map yet, so its own consumption is added separately.
    add(model);
    for (CUnknown* node : m_mapModules)
        if (node && node->parent() && node->parent()->inherits("CEIOBus_Master"))
            add(node->getModuleName());
    if (supply24 < demand24 || supply5 < demand5) {
        vp::ui::Prompt p;
        p.icon = vp::ui::Icon::Info;
        p.title = QStringLiteral("提示");
        p.text = QStringLiteral("模块添加失败，扩展模块总功耗超过背板功耗！");
        p.parent = CAppGlobalFunc::GetMainWin();
        vp::ui::host().message(p);
        return false;
    }
    return true;
}

void QHWDataContainer::SetDeviceInfoForAdd(QStandardItem* target, const QString& libraryName)
{
    CHWLibTreeFileParser* lib = CHWLibTreeFileParser::Instance();
    QStandardItem* group = lib && target ? lib->VagueFindItem(libraryName) : nullptr;
    if (!group)
        return;
    // The target's item data is a text of allowed class names, and a device passes when its owner
    // occurs in it. An empty text or an empty owner lets the device through.
    QString allowed = target->data(CHWLibTreeFileParser::kItemDataRole).toString();
    if (allowed.compare(QLatin1String("CPOWERLINK_Slave"), Qt::CaseInsensitive) == 0)
        allowed = QStringLiteral("CDP_Master");
    for (int row = 0; row < group->rowCount(); ++row) {
        QStandardItem* child = group->child(row);
        if (!child)
            continue;
        const QString owner = child->data(CHWLibTreeFileParser::kOwnerRole).toString();
        if (!allowed.isEmpty() && !owner.isEmpty() && !allowed.contains(owner, Qt::CaseInsensitive))
            continue;
        auto* item = new QStandardItem(child->text());
        target->appendRow(item);
        // The new item carries only its text and no item data, so allowed is empty one level down
        // and the filter applies to the first level alone. The recursion ends where a name is not
        // found or has no children.
        SetDeviceInfoForAdd(item, child->text());
    }
}
