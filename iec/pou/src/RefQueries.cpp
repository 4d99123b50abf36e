// Questions that need an element text recognised first: the variable behind
// a text for the reference search, tool tips, plant codes and comments, and
// whether a variable lies in the interface of this function block.
#include <iec/CIECPOU.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include "IecSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

using vp::iec::classIs;

namespace {



// Identity decides: the two must be the same object, so an equally named variable of another
// instance does not match. wanted must not be null, because a null member would then equal it and
// be dereferenced.
bool matches(CBaseDB* member, CBaseDB* wanted)
{
    return member == wanted && member->GetName().compare(wanted->GetName(), Qt::CaseInsensitive) == 0;
}

// Gathers the direct children only; deeper levels are left to the recursion in FindVarFromFB. The
// pointers are borrowed, and a simple variable gives an empty list.
QList<CBaseDB*> membersOf(CBaseDB* db)
{
    QList<CBaseDB*> members;
    if (auto* fb = qobject_cast<CFunctionBlockDB*>(db)) {
        members << fb->GetInputs() << fb->GetOutputs() << fb->GetInOuts() << fb->GetInternals();
    } else if (auto* st = qobject_cast<CStructDB*>(db)) {
        members = st->GetMembers();
    } else if (auto* array = qobject_cast<CArrayDB*>(db)) {
        // Slots without an element object are left out, so a position in the list need not equal
        // the array index.
        for (int i = 0; i < array->GetMemberCount(); ++i)
            if (CBaseDB* e = array->GetChild(i))
                members << e;
    }
    return members;
}

// When the type id and the class of the object disagree, the cases break out to the plain type
// name, so a text still comes back. db must not be null.
QString displayType(CBaseDB* db)
{
    switch (db->GetTypeID()) {
    case DT_POINTER:
        if (auto* p = qobject_cast<CPointerDB*>(db))
            return p->GetPointerShowType();
        break;
    case DT_ARRAY:
        if (auto* a = qobject_cast<CArrayDB*>(db))
            return a->GetArrayShowType();
        break;
    case DT_STRING:
        if (auto* s = qobject_cast<CStringDB*>(db))
            return s->GetStringShowType();
        break;
    default: break;
    }
    return db->GetType();
}

// Gives null unless the record is a variable with its details present, which lets GetKKSByTextInfo
// and GetCommentByTextInfo test one pointer instead of three conditions.
const CTextInfoVariable* rootOf(CElementTextInfo* record)
{
    if (!record || record->GetTextType() != TextType::Variable || !record->GetVariableInfo())
        return nullptr;
    return record->GetVariableInfo()->Root();
}

}  // namespace

// Depth-first search: a member is compared itself before its own members are searched, so a nested
// structure can be found as well as a leaf. A null argument, or a variable without members, gives
// false.
bool CIECPOU::FindVarFromFB(CBaseDB* structured, CBaseDB* wanted)
{
    if (!structured || !wanted || !vp::iec::hasMembers(structured))
        return false;
    for (CBaseDB* member : membersOf(structured)) {
        if (matches(member, wanted))
            return true;
        if (vp::iec::hasMembers(member) && FindVarFromFB(member, wanted))
            return true;
    }
    return false;
}

// Returns 0 for a variable found through the inputs, outputs or in-outs and 1 otherwise. Internals
// are not searched; a POU that is no function block, a missing container and a null var also give
// 1.
int CIECPOU::GetBaseRegion(CBaseDB* var)
{
    const CLocalVarContainer* vars = GetLocalVarContainer();
    if (GetPOUType() != vp::PouType::FunctionBlock || !vars || !var)
        return 1;
    for (const QList<CBaseDB*>* list : {&vars->m_inputs, &vars->m_outputs, &vars->m_inOuts}) {
        for (CBaseDB* member : *list) {
            if (vp::iec::hasMembers(member) ? FindVarFromFB(member, var) : matches(member, var))
                return 0;
        }
    }
    return 1;
}

// Builds the upper-case key that IsAbleToFindRef looks up in the cross table. An array element or
// member is represented by its father variable, and a text that is neither variable nor direct
// address gives an empty key.
QString CIECPOU::GetJumpVarName(const QString& text)
{
    CElementTextInfo record;
    CBaseDB* found = nullptr;
    RecognizeData(text, &record, found);
    QString name;
    if (record.GetTextType() == TextType::Variable) {
        const CTextInfoVariable* v = record.GetVariableInfo();
        if (!v)
            return QString();
        switch (v->accessKind) {
        case AccessKind::Root: name = v->db ? v->db->GetName() : QString(); break;
        case AccessKind::ArrayElement:
        case AccessKind::Member: name = v->GetFatherVarName(); break;
        case AccessKind::ProgramVar:
            name = v->programName + QLatin1Char('.') + (v->db ? v->db->GetName() : QString());
            break;
        default: break;
        }
        name = name.toUpper();
        // A global that the program itself defines is qualified with the program's name: in a
        // program MAIN that defines X, the text x becomes MAIN.X. A transition or action asks its
        // father program instead and uses the father's name.
        if (!name.isEmpty() && v->isGlobal == 1) {
            CPOU* father = GetFatherPOU();
            if (GetPOUType() == vp::PouType::Program && IsDefinedInPRGPOU(name))
                name = GetPOUName() + QLatin1Char('.') + name;
            else if ((GetPOUType() == vp::PouType::Transition || GetPOUType() == vp::PouType::Action) && father &&
                     father->GetPOUType() == vp::PouType::Program && father->IsDefinedInPRGPOU(name))
                name = father->GetPOUName() + QLatin1Char('.') + name;
        }
    } else if (record.GetTextType() == TextType::DirectAddress) {
        name = record.GetText();
    }
    return name.toUpper();
}

bool CIECPOU::IsAbleToFindRef(const QString& text)
{
    const QString name = GetJumpVarName(text);
    // Unless one of the two compile flags is 1, the answer is false whatever the cross table
    // holds.
    if (CAppGlobalFunc::GetCompileProjectFlag() != 1 && CAppGlobalFunc::GetSimuCompileProjectFlag() != 1)
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    return station && station->GetCrossTable().ByVariable().contains(name);
}

QString CIECPOU::GetKKSByTextInfo(CElementTextInfo* record)
{
    const CTextInfoVariable* root = rootOf(record);
    return root && root->db ? root->db->GetRefName() : QString();
}

QString CIECPOU::GetCommentByTextInfo(CElementTextInfo* record)
{
    const CTextInfoVariable* root = rootOf(record);
    return root && root->db ? root->db->GetComment() : QString();
}

bool CIECPOU::GetToolTipShowType(const QString& textIn, QString& tip)
{
    // tip is written only on the paths that return true; after false the caller's string is
    // unchanged.
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return false;
    CElementTextInfo record;
    CBaseDB* found = nullptr;
    CRecognizeData recogniser(text, this, found, &record);
    recogniser.RecognizeData();
    if (!record.IsTextAccept())
        return false;
    const QString head = text + QLatin1Char(':');
    switch (record.GetTextType()) {
    case TextType::Variable: {
        const CTextInfoVariable* v = record.GetVariableInfo();
        // The type of an array element comes from the record itself, so this case needs no
        // variable object and has to stand before the test of db.
        if (v->accessKind == AccessKind::ArrayElement) {
            tip = head + v->elementType;
            return true;
        }
        if (!v->db)
            return false;
        tip = head + displayType(v->db);
        return true;
    }
    case TextType::EnumConst: tip = head + record.GetEnumConstInfo()->typeName; return true;
    case TextType::DirectAddress:
        tip = head + CIECDataTypeInfo::GetIECType(int(record.GetDirectAddressInfo()->type));
        return true;
    default: return false;
    }
}
