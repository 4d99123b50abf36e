// The automatic declaration offered when an operand or an instance name is
// committed, with the type that fits where the name was typed.

#include <ladder/CLDScene.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>

#include <iec/CIECPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CCFGInfo.h>
#include <sharedinfo/CGlobalFunc.h>

namespace {

// The type a pointer variable points to. Anything that is not a pointer falls back to BOOL, and so
// do targets that are arrays or pointers themselves.
QString pointerTarget(CBaseDB* variable)
{
    if (!variable || !variable->inherits("CPointerDB"))
        return QStringLiteral("BOOL");
    const QString target = static_cast<CPointerDB*>(variable)->GetPointerType();
    if (target.contains(QLatin1String("ARRAY["), Qt::CaseInsensitive) ||
        target.contains(QLatin1String("POINTER TO"), Qt::CaseInsensitive))
        return QStringLiteral("BOOL");
    return target;
}

}  // namespace

// Arrays, pointers and strings give their show type instead of the plain GetType. A pin without a
// variable gives BOOL.
QString CLDScene::GetFBOrFunDefaultType(CBaseDB* variable)
{
    if (!variable)
        return QStringLiteral("BOOL");
    if (variable->inherits("CArrayDB"))
        return static_cast<CArrayDB*>(variable)->GetArrayShowType();
    if (variable->inherits("CPointerDB"))
        return static_cast<CPointerDB*>(variable)->GetPointerShowType();
    if (variable->inherits("CStringDB"))
        return static_cast<CStringDB*>(variable)->GetStringShowType();
    return variable->GetType();
}

// Chooses by operator family and by side: part 2 is an input, part 3 an output. Pin 0 gives BOOL
// for every operator, and so does a name that fits no family.
QString CLDScene::GetOperatorDefaultType(const tagAutoDeclearInfo& info, CLDBox* box, CLDPOU* pou)
{
    const QString boolType = QStringLiteral("BOOL");
    if (!box || box->GetBoxType() != 3)
        return boolType;
    const QString n = box->GetText();
    const bool input = info.part == 2;
    const bool output = info.part == 3;
    const int pin = int(info.pin);
    auto is = [&n](const char* name) { return n.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (n == QLatin1String("VAL")) {
        if (output && pin != 0) {
            // The output takes its type from the input pin of the same index: the proposal is what
            // the variable found there points to. ADR below works the other way round, from output
            // to input.
            CLDInPin* in = box->GetInPin(pin);
            return pointerTarget(in ? in->LookupVarDB(box, pou) : nullptr);
        }
        return boolType;
    }
    if (n == QLatin1String("ADR")) {
        if (input && pin != 0) {
            CLDOutPin* out = box->GetOutPin(pin);
            return pointerTarget(out ? out->LookupVarDB(box, pou) : nullptr);
        }
        return boolType;
    }
    if (pin == 0)
        return boolType;
    if (CIECPOU::IsArithmeticOperators(n) || is("MOVE") || is("SIZEOF") || CIECPOU::IsBitShiftOperators(n))
        return QStringLiteral("INT");
    if (CIECPOU::IsBasicMathOperators(n)) {
        // ABS gives INT on both sides. The other functions of this family take INT and give a real
        // type, the long one where the configuration supports it.
        if (is("ABS") || input)
            return QStringLiteral("INT");
        return CCFGInfo::GetSupportLReal() ? QStringLiteral("LREAL") : QStringLiteral("REAL");
    }
    if (CIECPOU::IsSelectionOperators(n)) {
        // Input 1 of SEL is the selector, hence BOOL; the values to choose from follow it.
        if (is("SEL") && input && pin == 1)
            return boolType;
        return QStringLiteral("INT");
    }
    if (CIECPOU::IsLogicOperators(n))
        return boolType;
    if (CIECPOU::IsComparisionOperators(n))
        return input ? QStringLiteral("INT") : boolType;
    if (CIECPOU::IsTypeConversionOperator(n)) {
        // TRUNC has no underscore to split at, so it must be handled before the names are cut.
        // "INT_TO_REAL" gives INT, the part before the first underscore, for an input and REAL,
        // the part after the last one, for an output.
        if (is("TRUNC"))
            return input ? QStringLiteral("REAL") : QStringLiteral("DINT");
        if (input)
            return n.left(n.indexOf(QLatin1Char('_')));
        return n.mid(n.lastIndexOf(QLatin1Char('_')) + 1);
    }
    return boolType;
}

// On the input side the bracket's index is the pin of box b, and that pin decides. On the output
// side the type is traced back in this order: the element linked to the bracket's own input pin,
// the operand typed there, then the flow output of b.
QString CLDScene::GetBracketPinType(const tagAutoDeclearInfo& info, CLDBracket* a, CLDPOU* pou, CLDBox* b)
{
    QString type = QStringLiteral("BOOL");
    if (!a || !pou)
        return type;
    if (info.part == 2) {
        if (!b)
            return type;
        const int i = a->GetIndex();
        tagAutoDeclearInfo at = info;
        // The operator rules read the pin from the info, so a copy carries the box's pin in place
        // of the one typed at.
        at.pin = char(i);
        if (b->GetBoxType() == 1 || b->GetBoxType() == 2) {
            CLDInPin* pin = b->GetInPin(i);
            return GetFBOrFunDefaultType(pin ? pin->LookupVarDB(b, pou) : nullptr);
        }
        if (b->GetBoxType() == 3)
            return GetOperatorDefaultType(at, b, pou);
        return type;
    }
    if (info.part != 3)
        return type;
    CLDInPin* own = a->GetInPin();
    if (own && own->GetLinkElementID() != -1) {
        CLDElement* e = pou->GetElement(own->GetLinkElementID());
        if (!e)
            return type;
        // A forwarding element has no input pin: the box it stands for is
        // its linked element.
        auto* eb = qobject_cast<CLDBracket*>(e);
        CLDBox* inner = eb && eb->GetMode() == 1 ? eb->LinkedBox(pou) : nullptr;
        // Follows the chain one link further. The linked bracket's own input pin is examined next,
        // so the walk ends at an operand, a box or the BOOL default.
        return eb ? GetBracketPinType(info, eb, pou, inner) : type;
    }
    if (own && own->m_textInfo.GetTextType() == TextType::Variable) {
        if (CBaseDB* var = own->LookupVarDB(a, pou))
            return var->inherits("CStringDB") ? static_cast<CStringDB*>(var)->GetStringShowType() : var->GetType();
    }
    if (!b)
        return type;
    quint8 in = 255, out = 255;
    b->GetFlowPinIndices(in, out);
    tagAutoDeclearInfo at = info;
    at.pin = char(out);
    CLDOutPin* pin = b->GetOutPin(out);
    if (b->GetBoxType() == 1)
        return GetFBOrFunDefaultType(pin ? pin->LookupVarDB(b, pou) : nullptr);
    if (b->GetBoxType() == 2) {
        // A function's return pin carries the function's own name; its type comes from the
        // function's declaration, not from a variable.
        if (pin && pin->GetPinName().compare(b->GetText(), Qt::CaseInsensitive) == 0)
            return pou->GetFunReturnTypeString(b->GetText());
        return GetFBOrFunDefaultType(pin ? pin->LookupVarDB(b, pou) : nullptr);
    }
    if (b->GetBoxType() == 3)
        return GetOperatorDefaultType(at, b, pou);
    return type;
}

QString CLDScene::GetBracketDefaultType(const tagAutoDeclearInfo& info, CLDBracket* bracket, CLDPOU* pou)
{
    if (!bracket || !pou || bracket->GetMode() != 2)
        return QStringLiteral("BOOL");
    CLDElement* parent = pou->GetElement(bracket->GetParentID());
    if (auto* box = qobject_cast<CLDBox*>(parent)) {
        const int t = box->GetBoxType();
        if (t == 1 || t == 2 || t == 3)
            return GetBracketPinType(info, bracket, pou, box);
        return QStringLiteral("BOOL");
    }
    // Nested brackets are climbed until a box is the parent. The outermost bracket is then the one
    // whose index or input pin counts. Each bracket on the way must be of mode 2, or the answer is
    // BOOL.
    if (auto* outer = qobject_cast<CLDBracket*>(parent))
        return GetBracketDefaultType(info, outer, pou);
    return QStringLiteral("BOOL");
}

// The type stays empty for a box of another kind, or for a function block or function pin whose
// part is neither 2 nor 3. The instance flag is true only for the name of a function block.
QString CLDScene::ProposedType(const tagAutoDeclearInfo& info, CLDElement* element, CLDPOU* pou, bool& instance)
{
    instance = false;
    QString t;
    if (auto* box = qobject_cast<CLDBox*>(element)) {
        const int pin = int(info.pin);
        const int boxType = box->GetBoxType();
        // Pin -1 stands for the instance name above the block, whose type is the block's own type
        // name.
        if (boxType == 1 && pin == -1) {
            t = box->GetText();
            instance = true;
        } else if (boxType == 1 || boxType == 2) {
            if (info.part == 2) {
                CLDInPin* in = box->GetInPin(pin);
                t = GetFBOrFunDefaultType(in ? in->LookupVarDB(box, pou) : nullptr);
            } else if (info.part == 3) {
                CLDOutPin* out = box->GetOutPin(pin);
                if (boxType == 2 && out && out->GetPinName().compare(box->GetText(), Qt::CaseInsensitive) == 0)
                    t = pou ? pou->GetFunReturnTypeString(box->GetText()) : QString();
                else
                    t = GetFBOrFunDefaultType(out ? out->LookupVarDB(box, pou) : nullptr);
            }
        } else if (boxType == 3) {
            t = GetOperatorDefaultType(info, box, pou);
        }
    } else if (auto* bracket = qobject_cast<CLDBracket*>(element)) {
        t = GetBracketDefaultType(info, bracket, pou);
    } else {
        t = QStringLiteral("BOOL");
    }
    // Only the bare word gets a length; "STRING(20)" is kept as it is.
    if (t.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0)
        t = QStringLiteral("STRING(80)");
    return t;
}

// Declares the committed name, then brings the POU in line with the variables. Without an element
// the name is declared with no type proposed.
void CLDScene::IsUpdateForSyncWithVar(const tagAutoDeclearInfo& info, CLDElement* element, CLDPOU* pou)
{
    CStation* station = CAppGlobalFunc::GetStation();
    // A project-wide replace declares nothing on the way (the replace
    // operations run inside it; the station's flag stands for both).
    if (station && station->ReplaceAll())
        return;
    QString name = info.name;
    if (!element) {
        AutoVarDeclare(name, pou, info.kks, info.comment);
    } else {
        bool instance = false;
        const QString t = ProposedType(info, element, pou, instance);
        CBaseDB* variable = nullptr;
        // The local name is passed by reference, so the box below takes the instance name as the
        // declaration left it.
        AutoVarDeclare(name, pou, t, variable, info.kks, info.comment, instance);
        if (auto* box = qobject_cast<CLDBox*>(element))
            if (box->GetBoxType() == 1 && instance)
                box->SetInstanceName(name);
    }
    // Nothing before and nothing now means no variable changed hands, so the update is skipped.
    if (pou && !(info.oldText.isEmpty() && info.name.isEmpty()))
        pou->UpdateForSyncWithVar();
}

bool CLDScene::AutoVarDeclare(QString& name, CPOU*, const QString& kks, const QString& comment)
{
    CBaseDB* variable = nullptr;
    return AutoVarDeclare(name, nullptr, QString(), variable, kks, comment, false);
}

bool CLDScene::AutoVarDeclare(QString& name, CPOU*, const QString& type, CBaseDB*& variable, const QString& kks,
                              const QString& comment, bool instance)
{
    // Cleared first, so that each early refusal leaves the caller with null, not with an earlier
    // result.
    variable = nullptr;
    if (!m_pPOU)
        return false;
    // No variable view is asked for on the way: the station would make a
    // new one that nobody owns; the declaration service updates the tables.
    const int pouType = m_pPOU->GetPOUType();
    if (pouType < 0 || pouType > 4)
        return false;
    if (!CGlobalFunc::AutoVarDeclare(name, type, m_pPOU, nullptr, variable, comment, kks, instance))
        return false;
    // Sent only after a successful declaration; the refusals above return without it.
    emit sendVarDeclared();
    return true;
}
