// The variables an open editor shows online, registered per display cycle:
// each registration raises the variable's (or the array monitor record's)
// count and tells the project model; the next cycle releases the cycle
// before it, so a variable shown in two cycles never drops to 0 in between.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/MonitorRecords.h>
#include <sharedinfo/CGlobalFunc.h>

// Adds var to the list and raises its count, one for one. A variable registered twice in a cycle
// stands in the list twice, and CommClearLastOnlineVar lowers it twice, so the counts stay
// balanced. False means that nothing was changed and the model need not be told.
bool CIECPOU::Register(QList<CBaseDB*>& list, CBaseDB* var)
{
    // Structured variables are shown through their members.
    if (!var || var->GetTypeID() == DT_ARRAY || var->GetTypeID() == DT_STRUCT || var->GetTypeID() == DT_FB)
        return false;
    list.append(var);
    IncreaseVarOnlineRefNum(var);
    return true;
}

// The station's monitor arrays are stored and found under this key. In POU "Main" the text " a[i]
// " gives "MAIN.A[I]", so blanks at the ends and letter case do not produce a second record. Inner
// blanks do count.
QString CIECPOU::MonitorKey(const QString& text) const
{
    return (GetPOUName() + QLatin1Char('.') + text.trimmed()).toUpper();
}

void CIECPOU::IncreaseVarOnlineRefNum(CBaseDB* var)
{
    if (var)
        var->SetOnlineRefNum(var->GetOnlineRefNum() + 1);
}

void CIECPOU::IncreaseVarOnlineRefNum(CArrayMonitorInfo* record)
{
    if (record)
        record->SetOnlineRefNum(record->GetOnlineRefNum() + 1);
}

void CIECPOU::DecreaseVarOnlineRefNum(CBaseDB* var)
{
    // The count stops at 0, so a surplus release cannot make it negative.
    if (var && var->GetOnlineRefNum() > 0)
        var->SetOnlineRefNum(var->GetOnlineRefNum() - 1);
}

void CIECPOU::DecreaseVarOnlineRefNum(CArrayMonitorInfo* record)
{
    if (record && record->GetOnlineRefNum() > 0)
        record->SetOnlineRefNum(record->GetOnlineRefNum() - 1);
}

// This and the two methods below differ in the list they fill and the model function they tell.
// The list chosen here decides which update function CommClearLastOnlineVar calls on release.
void CIECPOU::AddOnLineVarToList(CBaseDB* var)
{
    if (Register(onlineLists.monitorVars, var))
        CAppGlobalFunc::AddOnlineVars2MonitorList(var);
}

void CIECPOU::AddOnlineVars2FunLocalVarList(CBaseDB* var)
{
    if (Register(onlineLists.funLocalVars, var))
        CAppGlobalFunc::AddOnlineVars2FunLocalVarList(var, this);
}

void CIECPOU::AddOnlineVars2PointerMonitorVarList(CBaseDB* var)
{
    if (Register(onlineLists.pointerMonitorVars, var))
        CAppGlobalFunc::AddOnlineVars2PointerMonitorVarList(var, this);
}

// Without a station the result is false and record keeps its value, so callers set it to null
// beforehand.
bool CIECPOU::LookupArrayMonitorInfo(const QString& text, CArrayMonitorInfo*& record)
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station && station->LookupMonitorArray(MonitorKey(text), record);
}

void CIECPOU::RemoveArrayMonitorInfo(const QString& text)
{
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->RemoveMonitorArray(MonitorKey(text));
}

// The count is raised before the station gets the record, so the station never receives it with a
// count that lacks this display.
void CIECPOU::SetArrayMonitorInfo(const QString& text, CArrayMonitorInfo* record)
{
    onlineLists.arrayMonitorInfos.append(record);
    IncreaseVarOnlineRefNum(record);
    if (CStation* station = CAppGlobalFunc::GetStation())
        station->AddMonitorArray(MonitorKey(text), record);
}

// Registers an array element or member text for the current cycle. A text the station already
// knows shares its record and just gains a count. Otherwise a new record is built, provided the
// text was recognised and names an elementary value.
void CIECPOU::AddArrayMonitorInfo(const QString& text, const CBaseDB* container, CElementTextInfo* record)
{
    const QString trimmed = text.trimmed();
    CArrayMonitorInfo* known = nullptr;
    if (LookupArrayMonitorInfo(trimmed, known) && known) {
        if (CStation* station = CAppGlobalFunc::GetStation())
            station->UpdateMonitorArrayOrder(MonitorKey(trimmed), known);
        // The known record joins this cycle's list along with its new count; without the entry the
        // next release could not give the count back.
        onlineLists.arrayMonitorInfos.append(known);
        IncreaseVarOnlineRefNum(known);
        return;
    }
    if (!record || !record->HasDetail())
        return;
    // Arrays, structures and instances have no single value to show, the same rule as in Register.
    const int type = record->GetIECType();
    if (type == DT_ARRAY || type == DT_STRUCT || type == DT_FB)
        return;
    auto* info = new CArrayMonitorInfo;
    // Filled completely before it is registered, so the station does not see a half-built record.
    CreateArrayOnlineInfo(info, container, record);
    SetArrayMonitorInfo(trimmed, info);
}

namespace {

// Describes a member by its offset within its direct owner. The owner's own place comes from the
// father record, so for "s.t.x" this holds the offset of x in t, not in s.
void fillMember(CArrayMonitorInfo* record, const CTextInfoVariable* var)
{
    record->SetArrayMonitorInfoType(ArrayMonitorMember);
    const QString ownerType = var->parent && var->parent->db ? var->parent->db->GetType() : QString();
    const QString member = var->db ? var->db->GetName() : QString();
    record->SetRelativeOffset(unsigned(CGlobalFunc::GetDirMemberOffset(ownerType, member)));
    record->SetTypeSize(unsigned(CIECPOU::GetBaseDBSize(var->db)));
    record->SetFatherArray(nullptr);
    record->SetOrdinaryVar(var->db);
}

// The station's record of a direct address shown as a subscript, made and
// handed to the station when it has none yet; null for an address of a
// type that has no cell size.
CBaseDB* directCell(CElementTextInfo* subscript)
{
    // An existing record is reused, so one address shown in several subscripts has one cell.
    CBaseDB* cell = nullptr;
    if (CIECPOU::LookupOnLineDirectVar(subscript->GetText(), cell) && cell)
        return cell;
    const CTextInfoDirectAddress* address = subscript->GetDirectAddressInfo();
    int size = -1;
    // Sizes are in bytes, with 0 marking a bit. Other types, and a subscript without address
    // information, end with null before anything is allocated.
    switch (address ? int(address->type) : -1) {
    case DT_BIT: size = 0; break;
    case DT_BYTE: size = 1; break;
    case DT_WORD: size = 2; break;
    case DT_DWORD: size = 4; break;
    case DT_LWORD: size = 8; break;
    default: return nullptr;
    }
    cell = new CBaseDB;
    cell->SetName(subscript->GetText());
    cell->SetAddress(subscript->GetText());
    cell->SetRefID(address->area);
    cell->SetTypeID(qint8(address->type));
    cell->SetType(address->type == DT_BIT ? QStringLiteral("BIT") : CIECDataTypeInfo::GetIECType(address->type));
    cell->SetSize(size);
    // A bit is counted from the start of its area in bits: byte 3, bit 5 gives 3 * 8 + 5 = 29. The
    // other types keep their offset as it is.
    cell->SetOffset(address->type == DT_BIT ? address->offset * 8 + address->bit : address->offset);
    CIECPOU::AddDirectOnLineVar(cell);
    // The call above may have deleted the new cell, so the pointer is dropped and the station's
    // record is fetched again. Without a station the result is null.
    cell = nullptr;
    CIECPOU::LookupOnLineDirectVar(subscript->GetText(), cell);
    return cell;
}

}  // namespace

// Describes one array element: the array it belongs to and one child record for each subscript, in
// order. For "a[3, i]" the children are a constant index 3 and a variable record for i. Subscripts
// that are variables are described by CreateArrayOnlineInfo, so an element may itself serve as a
// subscript.
void CIECPOU::FillArrayElementOnlineInfo(CArrayMonitorInfo* record, const CBaseDB* container, CTextInfoVariable* var)
{
    record->SetArrayMonitorInfoType(ArrayMonitorElement);
    record->SetFatherArray(var->parent ? qobject_cast<CArrayDB*>(var->parent->db) : nullptr);
    // Without subscripts the record keeps just its type and father array.
    if (!var->subscripts)
        return;
    for (CElementTextInfo* subscript : *var->subscripts) {
        if (!subscript)
            continue;
        auto* index = new CArrayMonitorInfo;
        index->SetVarPOU(nullptr);
        switch (subscript->GetTextType()) {
        case TextType::Const:
        case TextType::EnumConst: {
            qint64 value = 0;
            if (!subscript->GetIntergerConstValue(value)) {
                // index is not in the list yet, so it has to be deleted here. The children
                // appended before it remain with the record.
                delete index;
                return;
            }
            index->SetMonitorString(subscript->GetText());
            index->SetArrayMonitorInfoType(ArrayMonitorConstIndex);
            index->SetConstIndexValue(int(value));
            break;
        }
        case TextType::DirectAddress: {
            CBaseDB* cell = directCell(subscript);
            if (!cell) {
                delete index;
                return;
            }
            index->SetMonitorString(subscript->GetText());
            index->SetArrayMonitorInfoType(ArrayMonitorVariable);
            index->SetOrdinaryVar(cell);
            break;
        }
        case TextType::Variable: CreateArrayOnlineInfo(index, container, subscript->GetVariableInfo()); break;
        default: break;
        }
        record->GetArrayMonitorInfoList()->append(index);
    }
}

// Builds the record of a displayed text. The text itself is stored here, while the fathers are
// built from variable information by the overload below and get no text.
void CIECPOU::CreateArrayOnlineInfo(CArrayMonitorInfo* record, const CBaseDB* container, CElementTextInfo* text)
{
    if (!record || !text)
        return;
    record->SetMonitorString(text->GetText());
    CTextInfoVariable* var = text->GetVariableInfo();
    if (!var)
        return;
    // The owner is described first, and its owner before it, down to the root variable. "s.a[i]"
    // gives an element whose father is the member a, whose father is s.
    CArrayMonitorInfo* father = nullptr;
    if (var->parent) {
        father = new CArrayMonitorInfo;
        CreateArrayOnlineInfo(father, container, var->parent);
    }
    record->SetFatherInfo(father);
    if (var->accessKind == AccessKind::Member)
        fillMember(record, var);
    else
        FillArrayElementOnlineInfo(record, container, var);
}

// Does the same for a link of the chain or for a subscript, where a plain variable may occur as
// well. That is why it handles Root and ProgramVar, at which the chain of fathers ends.
void CIECPOU::CreateArrayOnlineInfo(CArrayMonitorInfo* record, const CBaseDB* container, CTextInfoVariable* var)
{
    if (!record || !var)
        return;
    CArrayMonitorInfo* father = nullptr;
    if (var->parent) {
        father = new CArrayMonitorInfo;
        CreateArrayOnlineInfo(father, container, var->parent);
    }
    record->SetFatherInfo(father);
    switch (var->accessKind) {
    case AccessKind::Member: fillMember(record, var); return;
    case AccessKind::ArrayElement: FillArrayElementOnlineInfo(record, container, var); return;
    case AccessKind::Root:
    case AccessKind::ProgramVar: {
        record->SetArrayMonitorInfoType(ArrayMonitorVariable);
        // In a program, or for a global, the variable's record stands for the value itself. A
        // local of another POU exists once per instance, so its record must be found in the
        // instance being shown.
        if (GetPOUType() != vp::PouType::Program && var->isGlobal == 0) {
            // A local of this POU: its record inside the instance shown.
            CBaseDB* member = nullptr;
            // If container is not an instance, member stays null and the record is left without a
            // variable.
            if (qobject_cast<const CFunctionBlockDB*>(container))
                GetFBInstanceSubVar(container, member, nullptr, var->db ? var->db->GetName() : QString());
            record->SetOrdinaryVar(member);
            const quint8 type = GetPOUType();
            // Transitions and actions work on the variables of their father, so the father is
            // named as the owner.
            record->SetVarPOU(type == vp::PouType::Transition || type == vp::PouType::Action ? GetFatherPOU() : this);
        } else {
            record->SetOrdinaryVar(var->db);
            record->SetVarPOU(nullptr);
        }
        return;
    }
    default: return;
    }
}

CBaseDB* CIECPOU::DirectOnLineVar(CElementTextInfo* record)
{
    return record && record->GetDirectAddressInfo() ? directCell(record) : nullptr;
}

bool CIECPOU::LookupOnLineDirectVar(const QString& text, CBaseDB*& var)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    // Once there is a station, var is overwritten even when nothing is found, and then holds null.
    var = station->LookupOnLineDirectVar(text);
    return var != nullptr;
}

// Takes over var. It may be deleted before the call returns, so a caller has to look the record up
// again instead of using its pointer, as directCell does.
void CIECPOU::AddDirectOnLineVar(CBaseDB* var)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !station->AddDirectOnLineVar(var))
        delete var;  // the station keeps the first record of a text
}

// Ends a display cycle: gives back the counts of the cycle before last and makes the current lists
// the last ones. A variable shown in two cycles goes from 1 to 2 with the second registration and
// back to 1 with the next call.
void CIECPOU::CommClearLastOnlineVar()
{
    auto release = [](const QList<CBaseDB*>& list, void (*update)(CBaseDB*)) {
        for (CBaseDB* var : list) {
            if (!var)
                continue;
            // The count is lowered first, so the model's update function sees the new value and
            // can tell whether the variable is still shown.
            DecreaseVarOnlineRefNum(var);
            update(var);
        }
    };
    release(lastOnlineLists.funLocalVars, &CAppGlobalFunc::UpdateOnlineVars2FunLocalVarList);
    release(lastOnlineLists.pointerMonitorVars, &CAppGlobalFunc::UpdateOnlineVars2PointerMonitorVarList);
    release(lastOnlineLists.monitorVars, &CAppGlobalFunc::UpdateOnlineVars2MonitorList);
    CStation* station = CAppGlobalFunc::GetStation();
    for (CArrayMonitorInfo* record : qAsConst(lastOnlineLists.arrayMonitorInfos)) {
        if (!record)
            continue;
        DecreaseVarOnlineRefNum(record);
        if (station)
            station->UpadteMonitorArrayVarList(MonitorKey(record->GetMonitorContent()), record);
    }
    // The current entries are moved, not released; their counts stay raised until the next call.
    lastOnlineLists = onlineLists;
    onlineLists.clear();
}

// Ends the cycle and asks for the shown variables to be collected again; ClearInvisibleOnlineVar
// ends it the same way but withdraws that request.
void CIECPOU::ResetOnlineRefVar()
{
    CommClearLastOnlineVar();
    recollectOnlineVars = true;
}

void CIECPOU::ClearInvisibleOnlineVar()
{
    CommClearLastOnlineVar();
    recollectOnlineVars = false;
}

// Forgets both cycles without lowering a count or telling the model or the station. The entries
// are no longer known afterwards, so CommClearLastOnlineVar cannot release them later.
void CIECPOU::DestroyInvisibleList()
{
    lastOnlineLists.clear();
    onlineLists.clear();
}
