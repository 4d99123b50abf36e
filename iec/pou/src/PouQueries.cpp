// Name questions of the editors: functions, programs, temporaries, library
// and system variables, owning groups, pin kinds, instance names, the log
// text of a POU, find-and-replace steps and the code-generation options.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>

#include "IecSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

namespace {

// The lookup form of a name. The maps of variables and groups are searched with upper-case keys,
// so a name typed by the user has to pass through here first.
QString norm(const QString& name)
{
    return name.trimmed().toUpper();
}

// True for the POUs that belong to a father POU. The pointer must not be null, whereas isProgram
// accepts null.
bool isChild(const CPOU* pou)
{
    return pou->GetPOUType() == vp::PouType::Transition || pou->GetPOUType() == vp::PouType::Action;
}

bool isProgram(const CPOU* pou)
{
    return pou && pou->GetPOUType() == vp::PouType::Program;
}

bool groupHolds(const CGlobalVarContainer* group, const QString& name)
{
    CBaseDB* var = nullptr;
    return group && group->LookUp(name, var);
}

bool containerHolds(const CLocalVarContainer* vars, const QString& name)
{
    CBaseDB* var = nullptr;
    return vars && vars->Lookup(name, var);
}

CPOU* stationPou(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? station->POUs().Lookup(name) : nullptr;
}

// Falls back to default options when none are loaded. The fallback is static, so the returned
// reference stays valid after the call.
const COptionsInfo& options()
{
    if (const COptionsInfo* o = CGlobalFunc::GetOptionsInfo())
        return *o;
    static const COptionsInfo defaults;
    return defaults;
}

}  // namespace

bool CIECPOU::IsFunPOUName(const QString& name) const
{
    return GetPOUType() == vp::PouType::Function &&
           name.trimmed().compare(GetPOUName(), Qt::CaseInsensitive) == 0;
}

bool CIECPOU::IsPrgPOUName(const QString& name)
{
    return isProgram(CGlobalFunc::GetPOU(norm(name)));
}

// An empty string stands both for an unknown POU and for one that is no function.
QString CIECPOU::GetFunReturnTypeString(const QString& pouName) const
{
    CPOU* pou = CGlobalFunc::GetPOU(pouName);
    return pou && pou->GetPOUType() == vp::PouType::Function ? pou->GetReturnTypeString() : QString();
}

bool CIECPOU::GetPOUInfo(const QString& pouName, CPOUInfo& info)
{
    bool fromLibrary = false;
    CPOU* pou = CGlobalFunc::GetPOU(pouName, fromLibrary);
    if (!pou)
        return false;
    FillPOUInfo(pou, fromLibrary, info);
    return true;
}

// The POU must not be null. The vars pointer is borrowed from the POU, so the filled record must
// not be used once that POU is gone.
void CIECPOU::FillPOUInfo(CPOU* pou, bool fromLibrary, CPOUInfo& info)
{
    info.name = pou->GetPOUName();
    info.pouType = char(pou->GetPOUType());
    info.forbidden = pou->IsPOUForbidden();
    info.returnType = pou->GetReturnTypeString();
    info.fromLibrary = fromLibrary;
    info.vars = pou->GetLocalVarContainer();
}

// Pins are numbered from 1. The result is 0 for an input, 1 for an output, 2 for an in-out and -1
// for a pin or POU that does not exist.
int CIECPOU::GetPinTypeOfPOU(int pin, const QString& pouName)
{
    if (pouName.isEmpty() || pin < 1)
        return -1;
    return PinTypeIn(pin, CallInterfaceOf(pouName));
}

// Returns the variables of the named POU, still owned by that POU, or null. A caller with several
// pins to ask about can fetch them once and call PinTypeIn for each.
const CLocalVarContainer* CIECPOU::CallInterfaceOf(const QString& pouName)
{
    CPOUInfo info;
    if (pouName.isEmpty() || !GetPOUInfo(norm(pouName), info))
        return nullptr;
    return info.vars;
}

// The pins run inputs first, then in-outs, then outputs, which is not the order of the result
// codes. With two inputs, one in-out and one output, pin 2 gives 0, pin 3 gives 2, pin 4 gives 1
// and pin 5 gives -1.
int CIECPOU::PinTypeIn(int pin, const CLocalVarContainer* vars)
{
    if (!vars || pin < 1)
        return -1;
    const int inputs = vars->m_inputs.size();
    const int inOuts = vars->m_inOuts.size();
    const int outputs = vars->m_outputs.size();
    if (pin <= inputs)
        return 0;
    if (pin <= inputs + inOuts)
        return 2;
    if (pin <= inputs + inOuts + outputs)
        return 1;
    return -1;
}

bool CIECPOU::IsPinInOutOfFunPOU(const QString& pinName, const QString& pouName)
{
    CPOU* pou = CGlobalFunc::GetPOU(pouName);
    if (!pou || pou->GetPOUType() != vp::PouType::Function || !pou->GetLocalVarContainer())
        return false;
    return pou->GetLocalVarContainer()->m_inOutMap.contains(norm(pinName));
}

// For a function both its declared internal variables and the temporaries kept by the POU count.
// IsFBPOUTempVar asks for the internal variables alone.
bool CIECPOU::IsFunPOUTempVar(const QString& name)
{
    if (GetPOUType() != vp::PouType::Function)
        return false;
    const QString key = norm(name);
    const CLocalVarContainer* vars = GetLocalVarContainer();
    return (vars && vars->m_internalMap.contains(key)) || GetPOUTempVarMap().contains(key);
}

bool CIECPOU::IsFBPOUTempVar(const QString& name) const
{
    const CLocalVarContainer* vars = GetLocalVarContainer();
    return GetPOUType() == vp::PouType::FunctionBlock && vars && vars->m_internalMap.contains(norm(name));
}

bool CIECPOU::IsFunPOUInOutVar(const QString& name) const
{
    const CLocalVarContainer* vars = GetLocalVarContainer();
    return GetPOUType() == vp::PouType::Function && vars && vars->m_inOutMap.contains(norm(name));
}

bool CIECPOU::IsFBPOUInOutVar(const QString& name) const
{
    const CLocalVarContainer* vars = GetLocalVarContainer();
    return GetPOUType() == vp::PouType::FunctionBlock && vars && vars->m_inOutMap.contains(norm(name));
}

// The parent must be a function block instance. An in-out variable declared directly in a POU has
// no such parent and gives false.
bool CIECPOU::IsFBInOutMember(const CBaseDB* member)
{
    return member && member->GetTypeIndex() == vp::VarKind::InOut &&
           qobject_cast<const CFunctionBlockDB*>(member->GetParentDB()) != nullptr;
}

// Walks from the accessed variable up through its parents and stops at the first in-out member of
// an instance. For a path such as FB1.IO.X the last part is an ordinary member, but its parent IO
// makes the answer true. The message is written only then.
bool CIECPOU::ReachesFBInOutMember(const CElementTextInfo* info, QString* message)
{
    if (!info || info->GetTextType() != TextType::Variable)
        return false;
    // A subscript is one name or constant, never a path: only the chain
    // itself can pass through an instance.
    bool reached = false;
    for (const CTextInfoVariable* v = info->GetVariableInfo(); v && !reached; v = v->parent)
        reached = v->accessKind == AccessKind::Member && IsFBInOutMember(v->db);
    if (reached && message)
        *message = vp::iec::msg::invalidData(info->GetText());
    return reached;
}

// Tells whether a name means a temporary of an SFC POU. A plain name is looked up in this POU, or
// in the father for an action or transition. A dotted name can be a member of a temporary or a
// path through another program, so declared variables and POU names are tried first.
bool CIECPOU::IsSFCTempVar(const QString& name)
{
    const bool child = isChild(this);
    const bool sfc = GetPOULanguage() == vp::PouLang::SFC;
    // Only SFC programs and their actions and transitions have temporaries.
    if (!child && !sfc && !name.contains(QLatin1Char('.')))
        return false;
    const QString n = norm(name);
    CPOU* father = GetFatherPOU();
    const int dot = n.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        if (child) {
            QString looked = n;
            // Inside a transition TRANS stands for the transition's own result, which the father
            // keeps under a name built from the POU's. For a transition named Main.T1 the name
            // looked up is VP_MAIN_T1.
            if (GetPOUType() == vp::PouType::Transition && n == QLatin1String("TRANS")) {
                QString pouName = GetPOUName();
                const int d = pouName.indexOf(QLatin1Char('.'));
                if (d >= 0)
                    pouName[d] = QLatin1Char('_');
                looked = (QStringLiteral("VP_") + pouName).toUpper();
            }
            return father && father->GetPOUTempVarMap().contains(looked);
        }
        return sfc && GetPOUTempVarMap().contains(n);
    }

    const QString p = n.left(dot);
    // A declared variable of that name makes the text a member access.
    bool visible = false;
    // Which container counts depends on the POU: a program and its children look in the program's
    // group, the children of other POUs in the father's local variables, and the rest in their
    // own.
    CDBContainer* db = GetDBContainer();
    auto programGroupHolds = [&](const CPOU* program) {
        const CGlobalVarContainer* group = db ? db->GroupMap().value(norm(program->GetPOUName())) : nullptr;
        return groupHolds(group, p);
    };
    if (GetPOUType() == vp::PouType::Program)
        visible = programGroupHolds(this);
    else if (child && isProgram(father))
        visible = programGroupHolds(father);
    else if (child)
        visible = father && containerHolds(father->GetLocalVarContainer(), p);
    else
        visible = containerHolds(GetLocalVarContainer(), p);
    if (visible)
        return false;

    CPOU* named = stationPou(p);
    // The first part is no POU, so it can only be a temporary itself: S1.X is a temporary if S1 is
    // one.
    if (!named) {
        if (child)
            return father && father->GetPOUTempVarMap().contains(p);
        return sfc && GetPOUTempVarMap().contains(p);
    }
    // The path starts with a program. Only the part right behind its name is looked up, so in
    // PRG1.S1.X it is S1, and PRG1 must be an SFC program.
    if (named->GetPOULanguage() == vp::PouLang::SFC && isProgram(named)) {
        QString rest = n.mid(dot + 1);
        const int next = rest.indexOf(QLatin1Char('.'));
        if (next >= 0)
            rest = rest.left(next);
        return named->GetPOUTempVarMap().contains(rest);
    }
    return false;
}

// Reduces the text to its root name before the library groups are searched. The cut at the dot
// comes first and the bracket second, so TAB[2].X becomes TAB[2] and then TAB, and A[B.C] still
// ends up as A.
bool CIECPOU::VarIsLib(const QString& name) const
{
    QString n = norm(name);
    n = n.left(n.indexOf(QLatin1Char('.')) < 0 ? n.size() : n.indexOf(QLatin1Char('.')));
    n = n.left(n.indexOf(QLatin1Char('[')) < 0 ? n.size() : n.indexOf(QLatin1Char('[')));
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    for (const CGlobalVarContainer* group : station->GroupList())
        if (group->GetGroupFlag() == vp::GroupFlag::Library && groupHolds(group, n))
            return true;
    return false;
}

// Finds the group that owns the variable and then asks whether it is one of the motion or
// diagnostic groups. If no group is found the name stays empty, and the group tests decide on
// that.
bool CIECPOU::VarIsSystemVar(const QString& name) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    QString group;
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString p = dot >= 0 ? name.left(dot) : QString();
    // A program's name in front of the dot is itself the first choice of group. The searches below
    // may replace it but leave it in place when they find nothing.
    if (dot >= 0 && isProgram(stationPou(p)))
        group = p;
    QString looked = dot >= 0 ? p : name.left(name.indexOf(QLatin1Char('[')) < 0 ? name.size()
                                                                                 : name.indexOf(QLatin1Char('[')));
    const quint8 type = GetPOUType();
    const bool ofProgram = type == vp::PouType::Program || (isChild(this) && isProgram(GetFatherPOU()));
    if (!ofProgram && station) {
        const QString n = looked.toUpper();
        // A local variable hides globals of the same name, so the group searches run only when the
        // container does not hold it.
        if (containerHolds(GetLocalVarContainer(), n)) {
            group = GetPOUName();
        } else {
            QString remembered;
            for (const CGlobalVarContainer* g : station->GroupMap()) {
                if (g->GetGroupFlag() == vp::GroupFlag::Common && groupHolds(g, n)) {
                    remembered = g->GetGroupName();
                    break;
                }
            }
            QString second;
            for (const CGlobalVarContainer* g : station->SecondGroupMap()) {
                if (groupHolds(g, n)) {
                    second = g->GetGroupName();
                    break;
                }
            }
            // Both searches have run by now. A hit in the second groups is preferred to one in the
            // common groups.
            if (!second.isEmpty())
                group = second;
            else if (!remembered.isEmpty())
                group = remembered;
        }
    } else if (ofProgram) {
        GetClassForPRG(looked, group);
    }
    return CAppGlobalFunc::IsMcAxisGroup(group) || CAppGlobalFunc::IsMcTableGroup(group) ||
           CAppGlobalFunc::IsMcScopeGroup(group) || CAppGlobalFunc::IsMcRtexDiagGroup(group) ||
           CAppGlobalFunc::IsMcEcatDiagGroup(group) || CAppGlobalFunc::IsMcLEIODiagGroup(group) ||
           CAppGlobalFunc::IsMcPWMParaGroup(group);
}

// A common variable is defined by exclusion: it is neither a channel variable nor one of a system
// group.
bool CIECPOU::VarIsComVar(const QString& name) const
{
    const QString n = name.toUpper();
    return !CAppGlobalFunc::IsChanVar(n) && !VarIsSystemVar(n);
}

// Names the group that a variable resolves to inside a program, or inside an action or transition
// of one. The program's own group hides all others, then come the common groups, then the second
// list. On failure group is left untouched, and VarIsSystemVar relies on that to keep the group it
// has already chosen.
bool CIECPOU::GetClassForPRG(const QString& name, QString& group) const
{
    const CPOU* program = nullptr;
    if (GetPOUType() == vp::PouType::Program)
        program = this;
    else if (isChild(this) && isProgram(GetFatherPOU()))
        program = GetFatherPOU();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!program || !station)
        return false;
    const QString programName = norm(program->GetPOUName());
    const QString n = norm(name);
    const CGlobalVarContainer* own = station->GroupMap().value(programName);
    if (own && own->GetGroupFlag() == vp::GroupFlag::Program && groupHolds(own, n)) {
        group = own->GetGroupName();
        return true;
    }
    QString found;
    // There is no break, so if several common groups hold the name the last one in the list is
    // taken. The loop over the second list works the same way.
    for (const CGlobalVarContainer* g : station->GroupList())
        if (g->GetGroupFlag() == vp::GroupFlag::Common && groupHolds(g, n))
            found = g->GetGroupName();
    if (found.isEmpty())
        for (const CGlobalVarContainer* g : station->SecondGroupList())
            if (groupHolds(g, n))
                found = g->GetGroupName();
    if (found.isEmpty())
        return false;
    group = found;
    return true;
}

// Counts up from 1 until neither a local nor a global variable has the name. With the prefix T and
// T1 and T2 in use the result is T3. A block type without an entry in the table serves as its own
// prefix.
QString CIECPOU::GetUniqueFBName(const QString& first, const QString& fbType) const
{
    if (first.isEmpty() && fbType.isEmpty())
        return QString();
    CFrequentlyUsedFBName table;
    const QString prefix = table.GetNamePairMap()->value(fbType, fbType);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2").arg(prefix).arg(n);
        CBaseDB* var = nullptr;
        if (!LookupLocalVar(candidate, var) && !LookupGlobalVar(candidate, var))
            return candidate;
    }
}

QString CIECPOU::GetPOUShowInfoToWriteLog() const
{
    // Indexed by the POU type, so the order must follow the values of vp::PouType up to Action. A
    // type beyond that gets no suffix.
    static const char* const kSuffix[] = {"(PRG)", "(FB)", "(FUN)", "(TRANS)", "(ACTION)"};
    QString text = GetPOUShowName();
    if (GetPOUType() <= vp::PouType::Action)
        text += QLatin1String(kSuffix[GetPOUType()]);
    QString id = QStringLiteral("0");
    // The id is whatever follows the three characters "VP_" in the name of an action or
    // transition: a name ending in VP_12 gives 12. All other POUs show 0, as in Main(PRG)(0).
    const int vp = GetPOUName().indexOf(QLatin1String("VP_"));
    if (isChild(this) && vp >= 0)
        id = GetPOUName().mid(vp + 3);
    return text + QLatin1Char('(') + id + QLatin1Char(')');
}

// Changes text in place and returns whether anything was replaced. With whole set the complete
// text must equal the search text; otherwise each occurrence is replaced and counted. An empty
// search text is refused, as it would match at every place.
bool CIECPOU::__ReplaceString(const QString& find, const QString& replace, bool whole, bool matchCase, QString& text,
                              int& count)
{
    count = 0;
    if (text.isEmpty() || find.isEmpty())
        return false;
    if (whole) {
        if (text.compare(find, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
            return false;
        text = replace;
        count = 1;
        return true;
    }
    // Each character is upper-cased on its own: QString::toUpper writes some
    // letters as two (ß as SS), which would move every place found behind
    // them away from the same place in the text.
    auto upper = [matchCase](QString t) {
        if (!matchCase)
            for (QChar& c : t)
                c = c.toUpper();
        return t;
    };
    const QString key = upper(find);
    QString copy = upper(text);
    int at = copy.indexOf(key, 0, Qt::CaseSensitive);
    while (at >= 0) {
        text.remove(at, find.size());
        if (!replace.isEmpty())
            text.insert(at, replace);
        // Built again after each change, because at is used as a position in both strings and they
        // must stay equal in length.
        copy = upper(text);
        ++count;
        // The search goes on behind the inserted text, so a replacement that contains the search
        // text is not found again. Replacing a by aa in aba gives aabaa with a count of 2 and then
        // ends.
        at = copy.indexOf(key, at + replace.size(), Qt::CaseSensitive);
    }
    return count > 0;
}

// Splits a conversion's name at the first "_TO_": int_to_real gives INT and REAL. TRUNC has no
// such part in its name and gets fixed types. Any other name empties both results, so callers can
// test for that.
void CIECPOU::GetTypeConversionOperatorType(const QString& name, QString& source, QString& target)
{
    if (name.compare(QLatin1String("TRUNC"), Qt::CaseInsensitive) == 0) {
        source = QStringLiteral("REAL");
        target = QStringLiteral("DINT");
        return;
    }
    const QString upper = name.toUpper();
    const int at = upper.indexOf(QLatin1String("_TO_"));
    if (at < 0) {
        source.clear();
        target.clear();
        return;
    }
    source = upper.left(at);
    target = upper.mid(at + 4);
}

void CIECPOU::AddGlobalCrossRecord(CCrossRecord* record)
{
    AddCrossRecord(record);
}

namespace {

// The access path of a variable link as the user reads it: the root (a
// program variable with its program), ".member" and "[subscripts]".
QString accessPath(const CTextInfoVariable* link)
{
    // An array element is written from its parent and its subscripts and needs no variable of its
    // own. The other kinds read db below, so for them a null ends the path.
    if (!link || (!link->db && link->accessKind != AccessKind::ArrayElement))
        return QString();
    switch (link->accessKind) {
    case AccessKind::Member: return accessPath(link->parent) + QLatin1Char('.') + link->db->GetName();
    // The parent's path is written first, followed by the trimmed subscripts joined by commas, as
    // in A[I,2]. A null subscript leaves its place empty, which keeps the others in position.
    case AccessKind::ArrayElement: {
        QStringList subscripts;
        if (link->subscripts)
            for (const CElementTextInfo* index : *link->subscripts)
                subscripts << (index ? index->GetText().trimmed() : QString());
        return accessPath(link->parent) + QLatin1Char('[') + subscripts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case AccessKind::ProgramVar: return link->programName + QLatin1Char('.') + link->db->GetName();
    default: return link->db->GetName();
    }
}

bool isInstance(const CBaseDB* var)
{
    return var && var->GetTypeID() == vp::TypeId::FBInstance;
}

}  // namespace

// Files one cross-reference record for the variable, enumeration constant or direct address in a
// text. The callback place creates the record for a name and may return null to leave it out. This
// method then owns the record until it hands it to the global or local list.
void CIECPOU::RecordTextCrossReference(CElementTextInfo* info, int referType,
                                       const std::function<CCrossRecord*(const QString&)>& place,
                                       bool skipSfcTemporaries, bool instanceMembers)
{
    if (!info)
        return;
    switch (info->GetTextType()) {
    case TextType::Variable: {
        const CTextInfoVariable* detail = info->GetVariableInfo();
        if (!detail || !detail->db)
            return;
        QString name;
        QString type;
        // The name a program's own variable is looked up by (the root's,
        // for a member named by its path).
        QString declared;
        switch (detail->accessKind) {
        case AccessKind::Root:
            name = detail->db->GetName();
            type = detail->db->GetType();
            break;
        case AccessKind::ArrayElement:
            if (detail->subscripts)
                for (CElementTextInfo* index : *detail->subscripts)
                    RecordTextCrossReference(index, vp::ReferRead, place, skipSfcTemporaries);
            name = detail->GetFatherVarName();
            type = detail->GetFatherVarType();
            break;
        case AccessKind::Member:
            // A member of an instance is recorded under its full path when the caller asks for it.
            // Otherwise it falls to the lines below and is recorded under the name and type of its
            // father variable.
            if (instanceMembers && isInstance(detail->container)) {
                name = accessPath(detail);
                type = detail->db->GetType();
                // The path itself is no declared name. The check for a program's own variable
                // further down needs the root, so for FB1.OUT it looks for FB1.
                const CTextInfoVariable* root = detail->Root();
                if (root->accessKind == AccessKind::Root && root->db)
                    declared = root->db->GetName().toUpper();
                break;
            }
            name = detail->GetFatherVarName();
            type = detail->GetFatherVarType();
            break;
        case AccessKind::ProgramVar:
            name = detail->programName + QLatin1Char('.') + detail->db->GetName();
            type = detail->db->GetType();
            break;
        default: return;
        }
        name = name.toUpper();
        if (declared.isEmpty())
            declared = name;
        // Tested before place is called, so that no record is created for a temporary that would
        // be dropped.
        if (name.isEmpty() || (skipSfcTemporaries && IsSFCTempVar(name)))
            return;
        CCrossRecord* record = place(name);
        if (!record)
            return;
        record->SetReferType(vp::emReferType(referType));
        record->SetVarType(type.toUpper());
        if (detail->isGlobal == 1) {
            // Variables of a program are filed globally with the program's name in front, so that
            // X of two programs stays apart: MAIN.X and AUX.X. An action or transition uses its
            // father's name, as the variables belong to the father.
            CPOU* father = GetFatherPOU();
            if (isProgram(this) && IsDefinedInPRGPOU(declared))
                record->SetVarName(GetPOUName() + QLatin1Char('.') + name);
            else if (isChild(this) && isProgram(father) && father->IsDefinedInPRGPOU(declared))
                record->SetVarName(father->GetPOUName() + QLatin1Char('.') + name);
            AddGlobalCrossRecord(record);
        } else if (detail->isGlobal == 0) {
            AddLocalCrossRecord(record);
        } else {
            // No list takes a record of another scope.
            delete record;
        }
        return;
    }
    case TextType::EnumConst: {
        const CTextInfoEnumConst* constant = info->GetEnumConstInfo();
        if (!constant)
            return;
        // Enumeration constants do not go through place. Their record carries just the module name
        // as its position, and the reference type is fixed whatever referType says.
        auto* record = new CCrossRecord;
        record->SetVarName(info->GetText());
        record->SetReferType(vp::ReferEnumConst);
        record->SetEnumConstType(constant->typeName);
        record->m_position.SetModuleName(GetPOUName());
        AddGlobalCrossRecord(record);
        return;
    }
    // A direct address belongs to no POU, so it goes to the global list under its text as written
    // and without a variable type.
    case TextType::DirectAddress:
        if (CCrossRecord* record = place(info->GetText())) {
            record->SetReferType(vp::emReferType(referType));
            AddGlobalCrossRecord(record);
        }
        return;
    default: return;
    }
}

bool CIECPOU::NeedProtectDivideZero()
{
    return options().GetIECDivProtect();
}

bool CIECPOU::NeedProtectArrayIndexOverFlow()
{
    return options().GetIECArryProtect();
}

bool CIECPOU::PrintInSinglePage()
{
    // Print type 0 is the single-page setting; any other value gives false.
    return options().GetIECPrintType() == 0;
}

bool CIECPOU::NeedAutoHideVar()
{
    return options().IsHideVarRegion();
}

bool HasInstallPrinter()
{
    return CAppGlobalFunc::HasInstallPrinter();
}
