/*
 * Turns cross-reference hits into the texts of a result row, and decides which records a search
 * keeps. Search prepares its lower-case filters once in the constructor; matches() then tests one
 * record at a time and leaves the address lookup, whose results it caches, to the end. The free
 * functions resolve names for both uses and split them at the first dot into scope and name. A POU
 * or variable that cannot be found gives a null pointer or a substitute text, not an error.
 */
#include "CrossRefText.h"

#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>

namespace vp::crossref {

namespace {

// The filter text that stands for no restriction; Search compares both of its filters with it.
const QString kAll = QStringLiteral("全部");
// Records with this variable name are left out of the results, whatever the case of their letters.
const QString kHiddenName = QStringLiteral("RCP_MOVE_BLOCK");

// "scope.name" split at the first dot.
void splitScope(const QString& full, QString& scope, QString& name)
{
    // "Main.a.b" gives the scope "Main" and the name "a.b"; "x" gives an empty scope and the name
    // "x".
    const int dot = full.indexOf(QLatin1Char('.'));
    scope = dot >= 0 ? full.left(dot) : QString();
    name = dot >= 0 ? full.mid(dot + 1) : full;
}

}  // namespace

// The width of 4 is a minimum: 7 becomes "0007", 1000 stays "1000". Up to 9999 the texts therefore
// sort in the same order as the numbers.
QString padNumber(int number)
{
    return number < 1000 ? QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) : QString::number(number);
}

// Matches an identifier or a direct address such as "%IX0.1". The pattern is not anchored, and a
// dot belongs only to an address, so "Main.x" yields two matches, "Main" and "x".
QRegularExpression searchPattern()
{
    return QRegularExpression(
        QStringLiteral("[a-zA-Z_][a-zA-Z_0-9]*|%[iIqQmMsSgGfF][xXbBwWdDlL]?[0-9]+(\\.[0-9]+)*"));
}

// An empty search text matches nothing when exact and everything otherwise. The comparison is
// case-sensitive, so a caller that wants to ignore case lowers both texts first, as Search does.
bool matchText(const QString& text, const QString& search, bool exact)
{
    if (exact)
        return !search.isEmpty() && search == text;
    return search.isEmpty() || text.contains(search);
}

QString pouCellText(const CElementPosition& position)
{
    CPOU* pou = CAppGlobalFunc::GetLocatePOU(pouNameOf(position));
    if (!pou)
        return QString();
    QString text = pou->GetPOUShowName() + CAppGlobalFunc::GetPOUTypeText(pou->GetPOUType());
    switch (position.GetModuleType()) {
    case vp::ModuleType::STText: text += QStringLiteral(".st"); break;
    case vp::ModuleType::CFCElement: text += QStringLiteral(".cfc"); break;
    case vp::ModuleType::LDElement: text += QStringLiteral(".ld"); break;
    case vp::ModuleType::SFCElement: text += QStringLiteral(".sfc"); break;
    // Any other module type leaves the cell without a suffix; the name and type text still show.
    default: break;
    }
    return text;
}

QString positionCellText(const CElementPosition& position, bool ldMissing)
{
    switch (position.GetModuleType()) {
    case vp::ModuleType::STText: {
        short row = 0;
        short column = 0;
        position.GetSTRowNOAndColumnNO(row, column);
        return padNumber(row);
    }
    case vp::ModuleType::LDElement: {
        short network = 0;
        short element = 0;
        position.GetLDNetworkIDAndElementID(network, element);
        if (auto* ld = qobject_cast<CLDPOU*>(CGlobalFunc::GetPOU(pouNameOf(position))))
            return ld->GetNetWorkNumber(element);
        return ldMissing ? QStringLiteral("???") : QString();
    }
    case vp::ModuleType::CFCElement:
    // Empty but not null, unlike the default below; isEmpty() holds for both, isNull() only for
    // the default.
    case vp::ModuleType::SFCElement: return QStringLiteral("");
    default: return QString();
    }
}

CBaseDB* lookupVariable(const CDBContainer* data, const QString& fullName)
{
    if (!data)
        return nullptr;
    QString scope;
    QString name;
    splitScope(fullName, scope, name);
    CBaseDB* var = nullptr;
    // The lookup's last argument goes with the form of the name: 0 without a scope, 1 with one. A
    // name with a leading dot, such as ".x", has an empty scope and is looked up as plain "x".
    if (scope.isEmpty())
        return data->LookupForIEC(name, var, 0) ? var : nullptr;
    return data->LookupForIEC(scope + QLatin1Char('.') + name, var, 1) ? var : nullptr;
}

CPOU* pouOfModule(const QString& moduleName, CPOU** parent)
{
    // Cleared first, so that the caller gets a defined value on every path. It is set only when a
    // child was found, which also tells the caller that the result is a child POU.
    if (parent)
        *parent = nullptr;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return nullptr;
    const QString upper = moduleName.toUpper();
    const int dot = upper.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return station->POUs().Lookup(upper);
    CPOU* father = station->POUs().Lookup(upper.left(dot));
    if (!father)
        return nullptr;
    CPOU* child = father->GetChildPOUMap().Lookup(upper);
    if (child && parent)
        *parent = father;
    return child;
}

// Prefers the POU name and falls back on the module name; moduleOf() prefers them the other way
// round. The result is empty only when both are.
QString pouNameOf(const CElementPosition& position)
{
    const QString pou = position.GetPOUName();
    return pou.isEmpty() ? position.GetModuleName() : pou;
}

QString moduleOf(const CElementPosition& position)
{
    const QString module = position.GetModuleName();
    return module.isEmpty() ? position.GetPOUName() : module;
}

// The order of the appends is the order of the columns: number, name, address, type, POU,
// position, access, comment. Each branch has to append exactly one text, even an empty one, or the
// later columns would shift.
RowTexts rowTexts(const CCrossReferenceWorkWin::CrossHit& hit, int number, const CDBContainer* data)
{
    RowTexts row;
    row.columns.reserve(8);
    row.columns << padNumber(number) << hit.varName;
    // A name with "%" is already an address and fills the address column itself, without a lookup.
    if (hit.varName.contains(QLatin1Char('%'))) {
        row.columns << hit.varName;
    } else {
        CBaseDB* var = lookupVariable(data, hit.varName);
        row.columns << (var ? var->GetAddress() : QString());
    }
    row.columns << hit.varType << pouCellText(hit.position) << positionCellText(hit.position, true);
    switch (hit.referType) {
    case 0: row.columns << QStringLiteral("读"); break;
    case 1: row.columns << QStringLiteral("写"); break;
    case 2: row.columns << QStringLiteral("读写"); break;
    default: row.columns << QString(); break;
    }
    QString comment;
    if (CBaseDB* var = lookupVariable(data, hit.varName)) {
        comment = var->GetComment();
        CAppGlobalFunc::ElidedToolTipText(comment);
    }
    row.columns << comment;
    return row;
}

// The variable container is kept as a pointer, so it must outlive the Search.
Search::Search(const QString& pouFilter, const QString& typeFilter, const QString& text, bool exact,
               const CDBContainer* data)
    : m_pou(pouFilter.toLower()), m_type(typeFilter.toLower()), m_exact(exact), m_data(data)
{
    m_text = text.toLower();
    // White space goes from the middle of the text too: "Motor 1" is searched as "motor1".
    m_text.remove(QRegularExpression(QStringLiteral("\\s+")));
    m_allPous = pouFilter == kAll;
    m_allTypes = typeFilter == kAll;
    // Addresses are "%", letters of areas and sizes, digits and dots: a
    // search text of anything else never matches one, so the lookups are
    // spared.
    static const QString kAddressChars = QStringLiteral("%.0123456789iqmsgfxbwdl");
    // An exact search can hit an address only if it starts with "%". Otherwise a part will do:
    // "ix0" is found in "%ix0.1". The text "motor" is ruled out by its "o", which no address
    // contains.
    m_addressPossible = !m_text.isEmpty() && (!m_exact || m_text.startsWith(QLatin1Char('%')));
    for (const QChar c : qAsConst(m_text))
        if (!kAddressChars.contains(c))
            m_addressPossible = false;
}

// A variable that is not found is cached as well, as an empty address, so that many records of one
// unknown name cost a single lookup.
QString Search::addressOf(const QString& prefix, const QString& name)
{
    const QString key = prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
    auto it = m_addresses.constFind(key);
    if (it != m_addresses.cend())
        return it.value();
    CBaseDB* var = lookupVariable(m_data, key);
    const QString address = var ? var->GetAddress().toLower() : QString();
    m_addresses.insert(key, address);
    return address;
}

bool Search::matches(const CCrossRecord& record)
{
    if (record.GetReferType() == vp::ReferEnumConst)
        return false;
    const QString varName = record.GetVarName();
    if (varName.compare(kHiddenName, Qt::CaseInsensitive) == 0)
        return false;
    // The cast is there only to reach the position, which is read and not changed.
    CCrossRecord& writable = const_cast<CCrossRecord&>(record);
    const QString pou = pouNameOf(*writable.GetPosition()).toLower();
    if (!m_allPous && pou != m_pou)
        return false;
    if (!m_allTypes && record.GetVarType().toLower() != m_type)
        return false;
    QString name = varName.toLower();
    QString prefix;
    // The scope is cut off before the comparison: "main.speed" is searched as "speed", so the text
    // "main" does not hit it by its scope. A name with "%" is left whole, since its dots are part
    // of the address.
    if (!name.contains(QLatin1Char('%')) && name.contains(QLatin1Char('.'))) {
        const int dot = name.indexOf(QLatin1Char('.'));
        prefix = name.left(dot);
        name = name.mid(dot + 1);
    }
    if (matchText(name, m_text, m_exact))
        return true;
    // Reached only when the name did not match. A variable without an address cannot match here,
    // because m_addressPossible requires a search text that is not empty.
    return m_addressPossible && matchText(addressOf(prefix, name), m_text, m_exact);
}

}  // namespace vp::crossref
