/*
 * Stands in for the hardware and compile containers with answers a test sets beforehand and
 * records it reads afterwards. Hardware nodes are real CUnknown objects kept in a QObject tree
 * under m_nodes, so parent and child follow QObject ownership. Adding, removing and naming nodes
 * all go through the id lookup in getObjectByID(), where 0 stands for no node. Searches, imports
 * and exports only leave a record.
 */
#include <testsupport/FakeContainers.h>

#include <projdata/VpCodes.h>

#include <core/CUnknown.h>

#include <QDataStream>

namespace vp::test {

int FakeDpContainer::load(QDataStream& s)
{
    // Counted before the refusal, so refused and failed loads show up in the count too.
    ++loads;
    if (refuseLoad)
        return 0;
    // Read into a local first, so a stream that ends early leaves the earlier blob as it was.
    QByteArray read;
    s >> read;
    if (s.status() != QDataStream::Ok)
        return 0;
    blob = read;
    return 1;
}

// True when the name is still free, the reverse of IsUsedForDescName() on the same list. The list
// is the test's own: addNode() does not add to it.
bool FakeDpContainer::PLCDeviceUserNameCheck(const QString& upperName)
{
    return !nodeNames.contains(upperName, Qt::CaseInsensitive);
}

bool FakeDpContainer::IsCPUExistedQChannel(const QString& address, quint16& bit)
{
    // Both addresses are trimmed and put in upper case before comparing, so " q0.1" finds an entry
    // "Q0.1 ". Without a match the bit is set to 0.
    const QString key = address.trimmed().toUpper();
    for (auto it = qChannels.cbegin(); it != qChannels.cend(); ++it) {
        if (it.key().trimmed().toUpper() == key) {
            bit = it.value();
            return true;
        }
    }
    bit = 0;
    return false;
}

bool FakeDpContainer::IsUsedForDescName(const QString& upperName)
{
    return nodeNames.contains(upperName, Qt::CaseInsensitive);
}

int FakeDpContainer::save(QDataStream& s)
{
    ++saves;
    s << blob;
    return 1;
}

CUnknown* FakeDpContainer::addNode(uint parentId, const QString& model, const QString& displayName)
{
    // Parent 0 means the top level. Any other id must belong to an existing node, else nothing is
    // created and no id is used up.
    QObject* parent = parentId == 0 ? &m_nodes : static_cast<QObject*>(getObjectByID(parentId));
    if (!parent)
        return nullptr;
    // A model that is not in the catalogue gets a default Model; the node is created all the same.
    const Model kind = catalogue.value(model);
    auto* node = new CUnknown(parent);
    node->SetObjectID(m_nextId++);
    node->setModuleName(model);
    node->SetDisplayName(displayName.isEmpty() ? model : displayName);
    node->SetType(kind.type);
    node->setIsVisable(kind.visible);
    node->getSubObjectList() = kind.children;
    return node;
}

CUnknown* FakeDpContainer::getObjectByID(uint id)
{
    if (id == 0)
        return nullptr;
    // findChildren() searches the whole tree below m_nodes, so nested modules are found as well as
    // top-level nodes.
    for (CUnknown* node : m_nodes.findChildren<CUnknown*>())
        if (node->ObjectID() == id)
            return node;
    return nullptr;
}

// Settles the model in this order: the caller's, then rootModel at the top level, or the next of
// chosenModules below a parent. Returns the new node's id, or 0 when no model results, the model
// is refused or the parent is unknown. The caller's string is not changed.
uint FakeDpContainer::addObject(QString& model, uint parent)
{
    QString chosen = model;
    if (chosen.isEmpty()) {
        if (parent == 0)
            chosen = rootModel;
        else if (!chosenModules.isEmpty())
            chosen = chosenModules.takeFirst();
    }
    if (chosen.isEmpty() || refusedModels.contains(chosen))
        return 0;
    CUnknown* node = addNode(parent, chosen);
    return node ? node->ObjectID() : 0;
}

bool FakeDpContainer::removeObject(uint id)
{
    // Deleting a node also deletes the nodes below it, as they are its QObject children; their ids
    // are no longer found afterwards.
    CUnknown* node = getObjectByID(id);
    delete node;
    return node != nullptr;
}

QString FakeDpContainer::GetObjectName(uint id)
{
    CUnknown* node = getObjectByID(id);
    return node ? node->DisplayName() : QString();
}

void FakeDpContainer::OnExportSelectedOPCUAPoint(CUnknown* node)
{
    if (node)
        exported << node->DisplayName();
}

namespace {

// One line per search, for example "HWFindStr abc 1 0 all". The flags go through int so that they
// appear as numbers and not as characters.
QString findRecord(const char* function, const QString& text, char matchCase, char wholeWord, const QString& last)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(QLatin1String(function), text)
        .arg(int(matchCase))
        .arg(int(wholeWord))
        .arg(last);
}

QString flag(bool all)
{
    return all ? QStringLiteral("all") : QStringLiteral("one");
}

}  // namespace

void FakeDpContainer::HWFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWFindStr", text, matchCase, wholeWord, flag(all));
}

void FakeDpContainer::HWEtherCATFindStr(const QString& text, char matchCase, char wholeWord, const QString& scope)
{
    finds << findRecord("HWEtherCATFindStr", text, matchCase, wholeWord, QLatin1Char('[') + scope + QLatin1Char(']'));
}

void FakeDpContainer::HWModbusTCPFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWModbusTCPFindStr", text, matchCase, wholeWord, flag(all));
}

void FakeDpContainer::HWNR0950FindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWNR0950FindStr", text, matchCase, wholeWord, flag(all));
}

void FakeDpContainer::HWModbusRTUFindStr(const QString& text, char matchCase, char wholeWord, bool all)
{
    finds << findRecord("HWModbusRTUFindStr", text, matchCase, wholeWord, flag(all));
}

void FakeCplContainer::SetPOUCompileFlag(const QString& name)
{
    compileFlags << name;
}

// The code is derived from the name's place in pouNames, so reordering that list changes the
// codes. Only the name asked for is trimmed, not the list's entries; 0 means not found.
quint16 FakeCplContainer::GetPOUIndex(const QString& name)
{
    for (int i = 0; i < pouNames.size(); ++i)
        if (pouNames.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return vp::pouCodeOfIndex(i);
    return 0;
}

QString FakeCplContainer::GetPOUNameByIndex(quint16 code)
{
    // A code whose index lies outside the list gives an empty name.
    return pouNames.value(vp::pouIndexOfCode(code));
}

void FakeDpContainer::ImportOtherGSDFiles(QStringList& files)
{
    // Recorded before the list may be emptied, so the test sees what was offered even when the
    // import is turned down. The emptied list is how the caller learns of the refusal.
    importedGsd << files;
    if (!acceptGsd)
        files.clear();
}

// Follows the same acceptGsd switch as the GSD import, but keeps its own record.
void FakeDpContainer::ImportEdsFiles(QStringList& files)
{
    importedEds << files;
    if (!acceptGsd)
        files.clear();
}

}  // namespace vp::test
