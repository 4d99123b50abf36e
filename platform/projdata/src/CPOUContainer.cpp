/*
 * Files POUs under a normalized name key for lookup and keeps their names in a second list that
 * records the order of insertion. Adding, removing and renaming change the map and the list
 * together, and the count follows the list. The container owns its POUs: Clear deletes them, while
 * RemovePOU without destroy hands the object back to the caller.
 */
#include <projdata/CPOU.h>
#include <projdata/NameKey.h>

namespace {

QString key(const QString& name)
{
    return vp::nameKey(name);
}

}  // namespace

CPOUContainer::~CPOUContainer()
{
    Clear();
}

void CPOUContainer::Clear()
{
    // A POU could be listed under two keys by callers that edit the map
    // directly; delete each object once.
    QList<CPOU*> pous = m_map.values();
    std::sort(pous.begin(), pous.end());
    pous.erase(std::unique(pous.begin(), pous.end()), pous.end());
    // The lists are emptied before the objects die, so a lookup made while a POU is being
    // destroyed finds nothing here.
    m_map.clear();
    m_names.clear();
    m_count = 0;
    qDeleteAll(pous);
}

bool CPOUContainer::Lookup(const QString& name, CPOU*& pou) const
{
    pou = m_map.value(key(name));
    return pou != nullptr;
}

CPOU* CPOUContainer::Lookup(const QString& name) const
{
    return m_map.value(key(name));
}

// On false (null, blank name or a key already in use) the container has not taken the POU, and the
// caller still owns it.
bool CPOUContainer::Add(CPOU* pou)
{
    if (!pou)
        return false;
    const QString k = key(pou->GetPOUName());
    if (k.isEmpty() || m_map.contains(k))
        return false;
    m_names.append(pou->GetPOUName());
    m_map.insert(k, pou);
    m_count = m_names.size();
    return true;
}

CPOU* CPOUContainer::RemovePOU(const QString& name, bool destroy)
{
    const QString k = key(name);
    CPOU* pou = m_map.take(k);
    if (!pou)
        return nullptr;
    for (int i = m_names.size() - 1; i >= 0; --i)
        if (key(m_names.at(i)) == k)
            m_names.removeAt(i);
    m_count = m_names.size();
    if (destroy) {
        delete pou;
        return nullptr;
    }
    return pou;
}

CPOU* CPOUContainer::RemovePOU(CPOU* pou, bool destroy)
{
    // The stored key goes through key() a second time, so this relies on key() leaving a finished
    // key unchanged.
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        if (it.value() == pou)
            return RemovePOU(it.key(), destroy);
    return nullptr;
}

bool CPOUContainer::Rename(const QString& oldName, const QString& newName)
{
    const QString oldKey = key(oldName);
    const QString newKey = key(newName);
    CPOU* pou = m_map.value(oldKey);
    if (!pou || newKey.isEmpty())
        return false;
    // An equal key is allowed, so a change of spelling alone passes. The POU object keeps its own
    // name; only the map and the list change.
    if (newKey != oldKey && m_map.contains(newKey))
        return false;
    m_map.remove(oldKey);
    m_map.insert(newKey, pou);
    for (QString& n : m_names)
        if (key(n) == oldKey)
            n = newName.trimmed();
    return true;
}

QList<CPOU*> CPOUContainer::InOrder() const
{
    QList<CPOU*> pous;
    for (const QString& name : m_names)
        if (CPOU* pou = m_map.value(key(name)))
            if (!pous.contains(pou))
                pous.append(pou);
    return pous;
}

void CPOUContainer::swap(CPOUContainer& other)
{
    m_names.swap(other.m_names);
    m_map.swap(other.m_map);
    std::swap(m_count, other.m_count);
}
