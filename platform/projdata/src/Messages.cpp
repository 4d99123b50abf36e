/*
 * Stores where an error or a search hit lies, turns message numbers into category labels, and
 * keeps a cross-reference of variable records. A position has four general-purpose number slots
 * whose meaning depends on the kind of editor, so a reader must use the accessor that matches the
 * setter. The cross-reference holds the same record pointers in two indexes, by POU and by
 * variable. The POU index owns the records and the variable index only borrows them, so adding,
 * removing and clearing must keep both in step.
 */
#include <projdata/Messages.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/NameKey.h>

#include <QHash>
#include <QSet>

#include <algorithm>

void CElementPosition::SetValues(qint16 v1, qint16 v2, qint8 v3, qint32 v4)
{
    m_v1 = v1;
    m_v2 = v2;
    m_v3 = v3;
    m_v4 = v4;
}

void CElementPosition::GetSTRowNOAndColumnNO(short& row, short& column) const
{
    row = m_v1;
    column = m_v2;
}

void CElementPosition::SetSTRowNOAndColumnNO(short row, short column)
{
    m_v1 = row;
    m_v2 = column;
}

// Network and element sit in the opposite order to the parameters: the element is in m_v1 and the
// network in m_v2. After SetLDNetworkIDAndElementID(3, 7), m_v1 is 7, so the row and column getter
// would return row 7, column 3.
void CElementPosition::GetLDNetworkIDAndElementID(short& network, short& element) const
{
    network = m_v2;
    element = m_v1;
}

void CElementPosition::SetLDNetworkIDAndElementID(short network, short element)
{
    m_v2 = network;
    m_v1 = element;
}

void CElementPosition::GetBoxPinInfo(qint8& side, qint32& index) const
{
    side = m_v3;
    index = m_v4;
}

// Text range, part and view fields count too, so two hits in the same cell at different text
// offsets are not equal.
bool CElementPosition::operator==(const CElementPosition& o) const
{
    return m_moduleType == o.m_moduleType && m_moduleName == o.m_moduleName && m_subName == o.m_subName &&
           m_pouName == o.m_pouName && m_pouType == o.m_pouType && m_pouLanguage == o.m_pouLanguage &&
           m_v1 == o.m_v1 && m_v2 == o.m_v2 && m_v3 == o.m_v3 && m_v4 == o.m_v4 && m_hwId == o.m_hwId &&
           m_textOffset == o.m_textOffset && m_textLength == o.m_textLength && m_partText == o.m_partText &&
           m_partCode == o.m_partCode && m_viewCode == o.m_viewCode && m_viewTab == o.m_viewTab;
}

void CElementPosition::SetCFCElementAndPin(short element, qint8 pinKind, qint32 pinIndex)
{
    m_v1 = element;
    // Clears what an earlier row/column or network use left in this slot, which would otherwise
    // make equal pins compare as different.
    m_v2 = 0;
    m_v3 = pinKind;
    m_v4 = pinIndex;
}

void CElementPosition::SetPOUPosition(char moduleType, const QString& pouName, quint8 pouType, quint8 pouLanguage)
{
    m_moduleType = moduleType;
    m_moduleName = pouName;
    m_pouName = pouName;
    m_pouType = pouType;
    m_pouLanguage = pouLanguage;
}

namespace {
bool isPouModule(char type)
{
    // An inclusive range test, so it depends on the numeric order of the module type constants
    // from LDElement to SFCElement.
    return type >= vp::ModuleType::LDElement && type <= vp::ModuleType::SFCElement;
}
}  // namespace

void CError::SetErrorPosition(char moduleType, const QString& module, const QString& sub, qint16 v1, qint16 v2,
                              qint8 v3, qint32 v4)
{
    m_position.SetModuleType(moduleType);
    m_position.SetModuleName(module);
    m_position.SetSubName(sub);
    m_position.SetValues(v1, v2, v3, v4);
    // For POU editors the module name doubles as the POU name, but a name already set, for example
    // by SetPOUPosition, is kept.
    if (isPouModule(moduleType) && m_position.GetPOUName().isEmpty())
        m_position.SetPOUName(module);
}

void CError::SetSTPosition(const QString& pouName, bool stText, int line, int column)
{
    const qint16 row = qint16(qBound(1, line, 0x7FFF));
    SetErrorPosition(stText ? vp::ModuleType::STText : vp::ModuleType::ILText, pouName, QString(), row,
                     qint16(qBound(0, column, 0x7FFF)), 0, 0);
}

// Ranges are inclusive at both ends. Numbers in the gaps, such as 2800 or 3450, give an empty
// string, so callers get no label for them.
QString CError::GetErrorTypeStringByIndex(int index)
{
    if (index == 2501)
        return QStringLiteral("标识符错误：");
    if (index == 2502)
        return QStringLiteral("类型错误：");
    if (index >= 2503 && index <= 2599)
        return QStringLiteral("语义错误：");
    if (index >= 2600 && index <= 2699)
        return QStringLiteral("语法错误：");
    if (index >= 2700 && index <= 2799)
        return QStringLiteral("警告：");
    if (index >= 3000 && index <= 3299)
        return QStringLiteral("检查错误：");
    if (index >= 3300 && index <= 3399)
        return QStringLiteral("编译错误：");
    if (index >= 3600 && index <= 3799)
        return QStringLiteral("硬件配置错误：");
    return QString();
}

void CFind::SetFindPosition(char moduleType, const QString& module, const QString& sub, qint16 a, qint16 b, qint8 c,
                            qint32 d)
{
    m_position.SetModuleType(moduleType);
    m_position.SetModuleName(module);
    m_position.SetSubName(sub);
    m_position.SetValues(a, b, c, d);
}

void CFind::SetTextFindInfo(int kind, int index, int length)
{
    m_position.SetPartCode(kind);
    m_position.SetTextOffset(index);
    m_position.SetTextLength(length);
}

// --- CCrossTable ----------------------------------------------------------------

CCrossTable::~CCrossTable()
{
    Clear();
}

void CCrossTable::Clear()
{
    for (QList<CCrossRecord*>* list : qAsConst(m_byPou)) {
        // Records are deleted through the POU index only. The variable lists point to the same
        // objects, so deleting their contents as well would free each record twice.
        qDeleteAll(*list);
        delete list;
    }
    for (QList<CCrossRecord*>* list : qAsConst(m_byVar))
        delete list;
    m_byPou.clear();
    m_byVar.clear();
}

// The table takes ownership of the record, which must therefore be added only once. A null record
// is ignored.
void CCrossTable::AddRecord(const QString& pouName, CCrossRecord* record)
{
    if (!record)
        return;
    // A check files every record of a POU under the same name: its key is
    // worked out once.
    if (pouName != m_lastPouName || m_lastPouKey.isNull()) {
        m_lastPouName = pouName;
        m_lastPouKey = vp::nameKey(pouName);
    }
    const QString& pouKey = m_lastPouKey;
    const QString varKey = vp::nameKey(record->GetVarName());
    // The index yields a null pointer for a new key, and the reference lets the new list be stored
    // without a second lookup.
    QList<CCrossRecord*>*& byPou = m_byPou[pouKey];
    if (!byPou)
        byPou = new QList<CCrossRecord*>;
    byPou->append(record);
    QList<CCrossRecord*>*& byVar = m_byVar[varKey];
    if (!byVar)
        byVar = new QList<CCrossRecord*>;
    byVar->append(record);
}

void CCrossTable::AddRecords(const QString& pouName, const QList<CCrossRecord*>& records)
{
    if (records.isEmpty())
        return;
    QList<CCrossRecord*>*& byPou = m_byPou[vp::nameKey(pouName)];
    if (!byPou)
        byPou = new QList<CCrossRecord*>;
    byPou->reserve(byPou->size() + records.size());
    // The variables' lists by the storage of the records' names: the records
    // of one check mostly share their names' texts. Only this call changes
    // the index meanwhile, so its lists stay where they are.
    QHash<const QChar*, QList<CCrossRecord*>*> lists;
    for (CCrossRecord* record : records) {
        if (!record)
            continue;
        byPou->append(record);
        const QString name = record->GetVarName();  // shares the record's text, which lives on
        // A name with equal text but different storage merely misses this shortcut; the lookup by
        // name key below then finds the same list.
        QList<CCrossRecord*>*& byVar = lists[name.constData()];
        if (!byVar) {
            QList<CCrossRecord*>*& listed = m_byVar[vp::nameKey(name)];
            if (!listed)
                listed = new QList<CCrossRecord*>;
            byVar = listed;
        }
        byVar->append(record);
    }
}

void CCrossTable::RemovePOURecords(const QString& pouName)
{
    QList<CCrossRecord*>* list = m_byPou.take(vp::nameKey(pouName));
    if (!list)
        return;
    // The set makes each membership test cheap, since every variable list is scanned, not just
    // those of this POU.
    const QSet<CCrossRecord*> removed(list->cbegin(), list->cend());
    for (auto it = m_byVar.begin(); it != m_byVar.end();) {
        QList<CCrossRecord*>* vars = it.value();
        vars->erase(std::remove_if(vars->begin(), vars->end(),
                                   [&removed](CCrossRecord* r) { return removed.contains(r); }),
                    vars->end());
        // A variable used by two POUs keeps the other's record; a list left empty is dropped with
        // its key.
        if (vars->isEmpty()) {
            delete vars;
            it = m_byVar.erase(it);
        } else {
            ++it;
        }
    }
    // Freed last, once no variable list refers to these records any more.
    qDeleteAll(*list);
    delete list;
}

void CCrossTable::SetPOUFlag(const QString& nameOrAddress)
{
    const QString key = nameOrAddress.trimmed().toUpper();
    if (key.isEmpty())
        return;
    // The name is remembered once, even when there is no station to mark POUs in.
    if (!m_flagged.contains(key))
        m_flagged.append(key);
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Every POU that holds a record of the name (or of a member of it) is
    // compiled again.
    for (auto it = m_byPou.cbegin(); it != m_byPou.cend(); ++it) {
        bool uses = false;
        for (const CCrossRecord* record : qAsConst(*it.value())) {
            const QString var = record->GetVarName().trimmed().toUpper();
            // The added dot limits the prefix match to members: MOTOR matches MOTOR.SPEED but not
            // MOTOR2. A POU also counts when a record's type or enum constant type equals the key.
            if (var == key || var.startsWith(key + QLatin1Char('.')) ||
                record->GetVarType().trimmed().toUpper() == key ||
                record->GetEnumConstType().trimmed().toUpper() == key) {
                uses = true;
                break;
            }
        }
        CPOU* pou = nullptr;
        if (uses && station->POUs().Lookup(it.key(), pou))
            pou->SetPOUChanged(true);
    }
}

// Ownership moves with the POU index, so no record is copied or freed. The cached POU key stays
// behind, as it depends on the name and not on the contents.
void CCrossTable::swap(CCrossTable& other)
{
    m_byPou.swap(other.m_byPou);
    m_byVar.swap(other.m_byVar);
    m_flagged.swap(other.m_flagged);
}
