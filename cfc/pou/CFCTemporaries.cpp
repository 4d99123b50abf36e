// The hidden variables that carry box results between the elements of a
// chart: the EN/ENO variable of every box and the result variable of a
// function box, made again by every check.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>

namespace {

// Goes on the EN/ENO variables and on the placeholder and settled results of operator boxes.
constexpr quint16 kTempRefID = 4;
constexpr int kPointerType = vp::TypeId::Pointer;

// The capacity written between "(" and the last character; 0 when that is no number.
int capacityOf(const QString& typeText)
{
    // Works on the text as written: "STRING(80)" has "(" at 6 and a length of 10, so two
    // characters from position 7 are read, giving 80. A type without "(" and one with "()" both
    // give 0.
    const int open = typeText.indexOf(QLatin1Char('('));
    if (open < 0)
        return 0;
    bool ok = false;
    const int n = typeText.mid(open + 1, typeText.size() - open - 2).trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

void CCFCPOU::AddTempVarReplacing(CBaseDB* var)
{
    // A name that is still in the map (a check whose clean-up did not free
    // it) is replaced, so that the box and the map hold the same variable.
    DeleteBoxVarFromTempVarMap(var->GetName());
    if (!AddBoxVarToPOUTempVarMap(var))
        delete var;
}

// The name is built from the POU name and the element id, so making the variable again for the
// same box meets the old entry under the same name. AddTempVarReplacing clears that entry first.
void CCFCPOU::CreateEnEnoVarForBox(CCFCBox* box)
{
    if (!box)
        return;
    auto* var = new CBaseDB(CCFCBox::EnEnoTempName(GetPOUName(), box->GetID()), QStringLiteral("BOOL"), 0);
    var->SetRefID(kTempRefID);
    var->SetInitValue(QStringLiteral("TRUE"));
    var->SetAccess(true);
    var->SetNeedForce(false);
    box->SetEnEnoVar(var);
    AddTempVarReplacing(var);
}

// The type comes from the function's declared return type and not from the inputs, so this needs
// no check of the pins. Boxes of other kinds are left untouched.
void CCFCPOU::CreateTempVarForFunction(CCFCBox* box)
{
    if (!box || box->GetBoxKind() != CCFCBox::Function)
        return;
    const QString type = box->GetFunctionReturnType();
    const QString name = CCFCBox::ResultTempName(GetPOUName(), box->GetID());
    CBaseDB* var = nullptr;
    if (CStringDB::IsStringType(type, true))
        var = new CStringDB(name, capacityOf(type), QString());
    else
        var = new CBaseDB(name, type, qint8(CIECDataTypeInfo::GetIECType(type)));
    // Sets the full declared text again after construction, so a string result keeps its capacity
    // in its type text here, unlike the string result of an operator, which keeps only the word
    // before "(".
    var->SetType(type);
    var->SetAccess(true);
    var->SetNeedForce(false);
    var->SetDefaultInitValue();
    box->SetBoxVar(var);
    AddTempVarReplacing(var);
    // Operators fed by the result and checked before it existed (a lower
    // id) take its type now.
    NotifyOperatorTempVarChanged(box);
}

// Going by id means an operator can be checked before the box that feeds it has its result. With
// operator 3 fed by function box 7, box 3 is settled first on a provisional type; when box 7 gets
// its variable, NotifyOperatorTempVarChanged checks box 3 again.
void CCFCPOU::CreateCFCTempInfo()
{
    // By ascending id, as the element map holds them.
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box)
            continue;
        CreateEnEnoVarForBox(box);
        if (box->GetBoxKind() == CCFCBox::Function)
            CreateTempVarForFunction(box);
        if (box->GetBoxKind() == CCFCBox::Operator) {
            CheckPinCompatibility(box);
            // The check may have cleared the flag. Setting it again makes the next
            // CheckPinCompatibility work the type out anew instead of stopping because a result
            // exists.
            box->SetTempVarChangedFlag(true);
        }
    }
}

// Only the boxes' pointers are cleared; nothing is deleted or taken out of the variable map here.
// A function block box keeps its variable, which is not one of the results made by the functions
// here.
void CCFCPOU::ForgetBoxTemporaries()
{
    for (CCFCElement* e : qAsConst(m_elements))
        if (auto* box = qobject_cast<CCFCBox*>(e)) {
            box->SetEnEnoVar(nullptr);
            if (box->GetBoxKind() != CCFCBox::FunctionBlock)
                box->SetBoxVar(nullptr);
        }
}

// --- operator result types ---------------------------------------------------------------

void CCFCPOU::GetInputIecTypeByInputPin(CCFCInputPin* pin, int& typeId, QString& typeName) const
{
    // An unconnected pin counts as BOOL rather than as untyped.
    if (!pin || !pin->GetLine()) {
        typeId = 0;
        typeName = QStringLiteral("BOOL");
        return;
    }
    CCFCElement* source = GetCFCElementByID(pin->GetLine()->GetOutputElementID());
    // The out-arguments stay as the caller set them, so callers preset them to -1 and an empty
    // name to recognise this case.
    if (!source)
        return;
    CCFCPin* sourcePin = nullptr;
    if (source->inherits("CCFCInput")) {
        source->GetTextInfo()->GetDataType(typeId, typeName);
        // For this type id the text given by the element is replaced by the general name from the
        // type table.
        if (typeId == 13)
            typeName = CIECDataTypeInfo::GetIECType(13);
        sourcePin = source->GetOutputPin(0);
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        sourcePin = box->GetOutputPin(pin->GetLine()->GetOutputPinIndex());
        CBaseDB* var = box->GetVarOfOutputPin(pin->GetLine()->GetOutputPinIndex());
        // A source box whose pin has no variable yet reads as BOOL. This is the provisional type
        // an operator sees when its source has a higher id; it is corrected once the source
        // notifies.
        typeId = var ? var->GetTypeID() : 0;
        typeName = var ? var->GetType() : QStringLiteral("BOOL");
    } else {
        typeId = -1;
        typeName.clear();
    }
    // A negated ZO is a truth value.
    if (sourcePin && (pin->IsNegate() || sourcePin->IsNegate()) && typeId == 25) {
        typeId = 0;
        typeName = QStringLiteral("BOOL");
    }
}

// The first argument lets the caller leave out leading pins: 1 skips pin 0, and 2 also skips the
// selector of SEL and MUX. The ids and names lists run in step, so the index of the widest id also
// picks its name. A null box gives empty lists.
void CCFCPOU::GetBoxVarTypeFormPinIndex(CCFCBox* box, int first, int& typeId, QString& typeName) const
{
    QVector<int> ids;
    QStringList names;
    for (int i = first; box && i < box->GetInputPinCount(); ++i) {
        int id = -1;
        QString name;
        GetInputIecTypeByInputPin(box->GetInputPin(i), id, name);
        ids << id;
        names << name;
    }
    // The earlier pin keeps its place on equal priority; without a typed
    // pin the out-arguments stay as they are.
    const int at = CIECDataTypeInfo::WidestOperand(ids, CIECDataTypeInfo::OperandTie::Earlier);
    if (at >= 0) {
        typeId = ids.at(at);
        typeName = names.at(at);
    }
}

namespace {

// The type a POINTER result of the box points to: the target of the
// pointer at input 1, else the type of what feeds it (ADR).
QString pointedType(const CCFCPOU* pou, CCFCBox* box)
{
    // For ADR fed by an INT this gives INT; for a MOVE fed by a pointer to INT it gives INT too,
    // because the pointer's own target is taken instead of the word for its type.
    CCFCInputPin* in = box->GetInputPin(1);
    if (auto* pointer = qobject_cast<CPointerDB*>(pou->GetInputVarByInputPin(in)))
        return pointer->GetPointerType();
    int typeId = -1;
    QString text;
    pou->GetInputTypeByInputPin(in, typeId, text);
    return text;
}

}  // namespace

// Settles the result type of an operator box from its text and inputs. It and
// CreateTempVarForOperator call each other through NotifyOperatorTempVarChanged, so one changed
// type runs on along the lines to the operators it feeds. A box that has a result and a clear flag
// is already settled and is skipped.
void CCFCPOU::CheckPinCompatibility(CCFCBox* box)
{
    if (!box || box->GetBoxKind() != CCFCBox::Operator || (!box->GetTempVarChangedFlag() && box->GetBoxVar()))
        return;
    const QString op = box->GetElementText().trimmed().toUpper();
    // Presets the id to -1 and the text to empty, so an empty text afterwards means that no pin
    // from the first one on had a type.
    auto widest = [&](int first, int& id) {
        id = -1;
        QString text;
        GetBoxVarTypeFormPinIndex(box, first, id, text);
        return text;
    };
    // Used when no type can be given. The notification may clear the flag again, but a box without
    // a result variable still passes the test at the top, so the next check tries again.
    auto drop = [&]() {
        DeleteTempVarOfOperator(box);
        box->SetTempVarChangedFlag(true);
        NotifyOperatorTempVarChanged(box);
    };
    int id = -1;
    if (IsArithmeticOperators(op)) {
        const QString text = widest(1, id);
        if (text.isEmpty()) {
            drop();
        } else if (op == QLatin1String("MOD")) {
            // MOD has an integer result: integer inputs keep their widest type, anything else
            // gives DINT.
            CreateTempVarForOperator(CIECDataTypeInfo::IsAnyInt(id) ? text : QStringLiteral("DINT"), box);
        } else if (id == 0 || id == 12 || id == 25) {
            // Sums and products of truth values need a number: an ADD whose widest input is BOOL
            // (id 0) or ZO (id 25) gets a BYTE.
            CreateTempVarForOperator(QStringLiteral("BYTE"), box);
        } else if (id == kPointerType) {
            // The distance of two pointers is a number; a pointer moved
            // by numbers stays a pointer.
            int a = -1, b = -1;
            QString ignored;
            GetInputTypeByInputPin(box->GetInputPin(1), a, ignored);
            GetInputTypeByInputPin(box->GetInputPin(2), b, ignored);
            // Only inputs 1 and 2 decide this: SUB of two pointers gives DINT, while SUB or ADD of
            // a pointer and an INT stays POINTER.
            const bool distance = op == QLatin1String("SUB") && a == kPointerType && b == kPointerType;
            CreateTempVarForOperator(distance ? QStringLiteral("DINT") : QStringLiteral("POINTER"), box);
        } else {
            CreateTempVarForOperator(text, box);
        }
    } else if (IsLogicOperators(op)) {
        // A ZO passed on from here does not stay one: CreateTempVarForOperator makes it a BOOL for
        // AND, OR, XOR and NOT.
        const QString text = widest(1, id);
        if (text.isEmpty())
            drop();
        else
            CreateTempVarForOperator(text, box);
    } else if (IsBitShiftOperators(op)) {
        const QString text = GetInputTypeOfBitShift(box);
        // An input type that is not known leaves the present result in place, whereas a known type
        // that is neither simple nor an enumeration drops it.
        if (text.isEmpty())
            return;
        if (CIECDataTypeInfo::IsSimpleType(text) || GetUserTypeKind(text, true) == DT_ENUM)
            CreateTempVarForOperator(text, box);
        else
            drop();
    } else if (CIECPOU::IsTypeConversionOperator(op)) {
        QString from, to;
        box->SplitConversionTypes(from, to);
        // The target name alone carries no capacity, so one is added: INT_TO_STRING passes
        // "STRING(80)", from which capacityOf reads 80. TRUNC names no target type and is given
        // DINT below.
        if (to.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0)
            CreateTempVarForOperator(to + QStringLiteral("(80)"), box);
        else if (op == QLatin1String("TRUNC"))
            CreateTempVarForOperator(QStringLiteral("DINT"), box);
        else
            CreateTempVarForOperator(to, box);
    } else if (op == QLatin1String("SIZEOF")) {
        CreateTempVarForOperator(QStringLiteral("WORD"), box);
    } else if (IsSelectionOperators(op)) {
        // Input 1 of SEL and MUX chooses and is not part of the result, so its type must not
        // count. For the other operators input 1 is an operand like the rest.
        const bool selector = op == QLatin1String("SEL") || op == QLatin1String("MUX");
        const QString text = widest(selector ? 2 : 1, id);
        const bool truth = text.compare(QLatin1String("BIT"), Qt::CaseInsensitive) == 0
                           || text.compare(QLatin1String("BOOL"), Qt::CaseInsensitive) == 0
                           || text.compare(QLatin1String("ZO"), Qt::CaseInsensitive) == 0;
        if (text.isEmpty())
            drop();
        else if (truth && !selector)
            CreateTempVarForOperator(QStringLiteral("BYTE"), box);
        else
            CreateTempVarForOperator(text, box);
    } else if (IsComparisionOperators(op)) {
        CreateTempVarForOperator(QStringLiteral("BOOL"), box);
    } else if (IsBasicMathOperators(op)) {
        const QString math = CIECDataTypeInfo::GetIECType(GetBasicMathReturnType());
        if (math.isEmpty())
            return;
        // ABS alone follows its input; the other operators of this group share one fixed return
        // type.
        if (op != QLatin1String("ABS")) {
            CreateTempVarForOperator(math, box);
            return;
        }
        int first = -1;
        QString text;
        GetInputTypeByInputPin(box->GetInputPin(1), first, text);
        // -1 stands for no result type. An input that is not a real type takes this way, and a
        // result left from an earlier check is dropped.
        const int absType = CIECDataTypeInfo::IsAnyReal(first) ? CIECDataTypeInfo::GetABSTempVarType(first) : -1;
        if (absType >= 0)
            CreateTempVarForOperator(CIECDataTypeInfo::GetIECType(absType), box);
        else if (box->GetBoxVar())
            drop();
    } else if (op == QLatin1String("ADR") || op == QLatin1String("MOVE")) {
        CCFCInputPin* in = box->GetInputPin(1);
        CCFCElement* source = in ? box->GetLinkedSourceElement(in, this) : nullptr;
        int typeId = -1;
        QString text;
        GetInputTypeByInputPin(in, typeId, text);
        // With nothing linked there is no type to follow, and a box fed by its own untyped output
        // could never settle one. Both keep what they have.
        if (!source || (source == box && text.isEmpty()))
            return;
        // ADR gives a pointer even when its input has no type text. MOVE needs the text; a pointer
        // goes on as the bare word POINTER, which CreateTempVarForOperator matches before it looks
        // up the target at input 1.
        if (op == QLatin1String("ADR"))
            CreateTempVarForOperator(QStringLiteral("POINTER"), box);
        else if (text.isEmpty())
            drop();
        else
            CreateTempVarForOperator(typeId == kPointerType ? QStringLiteral("POINTER") : text, box);
    } else if (op == QLatin1String("VAL")) {
        CreateTempVarForValOperator(box);
    }
}

void CCFCPOU::CreateTempVarForValOperator(CCFCBox* box)
{
    // What the pointer at input 1 points to (the target its type names).
    if (box)
        CreateTempVarForOperator(pointedType(this, box), box);
}

// Rebuilds the pointer of an address box at once, without the type check. The operator's text is
// not tested, so the caller must pass a box whose result is to be a pointer. A box that has no
// result yet is only flagged, and the next check makes it.
void CCFCPOU::CreateTempVarForAddrOperator(CCFCBox* box)
{
    if (!box || box->GetBoxKind() != CCFCBox::Operator)
        return;
    if (!box->GetBoxVar()) {
        box->SetTempVarChangedFlag(true);
        return;
    }
    DeleteTempVarOfOperator(box);
    box->SetTempVarChangedFlag(true);
    // A pointer to what feeds input 1, by the type shown there.
    int typeId = -1;
    QString target;
    // The type text is taken as it stands. Unlike pointedType, this does not follow a pointer at
    // the input to its target.
    GetInputTypeByInputPin(box->GetInputPin(1), typeId, target);
    auto* var = new CPointerDB(CCFCBox::ResultTempName(GetPOUName(), box->GetID()), target);
    AttachOperatorResult(box, var);
}

// A function box gets its final type straight away, and a function block box gets nothing. For an
// operator no fed box is notified, since the type set here is not yet settled.
void CCFCPOU::CreateInitVarForBox(CCFCBox* box)
{
    if (!box)
        return;
    if (box->GetBoxKind() == CCFCBox::Function) {
        CreateTempVarForFunction(box);
        return;
    }
    if (box->GetBoxKind() != CCFCBox::Operator)
        return;
    // A placeholder result until the first check settles the type: ADR a
    // pointer, every other operator a BOOL, both starting at 0.
    const QString name = CCFCBox::ResultTempName(GetPOUName(), box->GetID());
    const bool address = box->GetElementText().trimmed().compare(QLatin1String("ADR"), Qt::CaseInsensitive) == 0;
    CBaseDB* var = nullptr;
    if (address)
        var = new CPointerDB(name, QStringLiteral("BOOL"));
    else
        var = new CBaseDB(name, QStringLiteral("BOOL"), 0);
    var->SetInitValue(QStringLiteral("0"));
    var->SetRefID(kTempRefID);
    var->SetAccess(true);
    var->SetNeedForce(false);
    box->SetBoxVar(var);
    if (address)
        var->SetDefaultInitValue();
    AddTempVarReplacing(var);
}

// Makes the result variable for a type chosen by CheckPinCompatibility, or keeps the present one.
// An empty type changes nothing. Once the old variable is deleted, a type that fits none of the
// branches leaves the box without a result.
void CCFCPOU::CreateTempVarForOperator(QString type, CCFCBox* box)
{
    if (type.isEmpty() || !box)
        return;
    const QString op = box->GetElementText().trimmed().toUpper();
    if (CBaseDB* old = box->GetBoxVar()) {
        // An unchanged type keeps the variable and notifies nobody, which ends the chain of checks
        // here. Pointers are made again each time, because the word POINTER does not show whether
        // the target has changed.
        if (old->GetType() == type && type.compare(QLatin1String("pointer"), Qt::CaseInsensitive) != 0) {
            box->SetTempVarChangedFlag(false);
            return;
        }
        // SEL fed by ZO gets a BYTE below, so its next check compares "ZO" with "BYTE". Without
        // this test the variable would be deleted and made again on every check. It holds for SEL,
        // MUX and the shifts, whatever the new type is.
        const bool byteKept = old->GetType() == QLatin1String("BYTE")
                              && (op == QLatin1String("SEL") || op == QLatin1String("MUX") || IsBitShiftOperators(op));
        if (byteKept)
            return;
        // The new variable will carry the same name, so the old one leaves the box and the map
        // first.
        DeleteTempVarOfOperator(box);
        box->SetTempVarChangedFlag(true);
    }
    const QString name = CCFCBox::ResultTempName(GetPOUName(), box->GetID());
    CBaseDB* var = nullptr;
    if (type.compare(QLatin1String("POINTER"), Qt::CaseInsensitive) == 0) {
        // Points to what input 1 gives (ADR: its operand; pointer
        // arithmetic and MOVE: the pointer's own target).
        var = new CPointerDB(name, pointedType(this, box));
    } else if (CIECDataTypeInfo::IsSimpleType(type)) {
        // ZO survives only through MOVE. The logic operators give BOOL and all others BYTE, each
        // with the id that belongs to the name.
        if (type.compare(QLatin1String("ZO"), Qt::CaseInsensitive) == 0) {
            if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR")
                || op == QLatin1String("NOT"))
                var = new CBaseDB(name, QStringLiteral("BOOL"), 0);
            else if (op == QLatin1String("MOVE"))
                var = new CBaseDB(name, QStringLiteral("ZO"), 25);
            else
                var = new CBaseDB(name, QStringLiteral("BYTE"), 2);
        } else {
            var = new CBaseDB(name, type, qint8(CIECDataTypeInfo::GetIECType(type)));
        }
    } else if (const int kind = GetUserTypeKind(type, true); kind >= 0) {
        // A structure or an instance with the members of its type.
        auto filled = [&](auto* made) {
            // One lambda serves structures and function blocks, as both offer the same calls. The
            // type text becomes upper case here, while an enumeration keeps its spelling.
            made->FillMemByType(type);
            made->SetType(type.toUpper());
            made->SetTypeID(qint8(kind));
            return made;
        };
        switch (kind) {
        case DT_STRUCT: var = filled(new CStructDB); break;
        case DT_ENUM: var = new CBaseDB(name, type, DT_ENUM); break;
        case DT_FB:
            if (!TypeCanBeDefined(type)) {
                // An instance of a block that contains this POU would
                // contain itself.
                box->ReportAt(this, 2521, QStringLiteral("声明'%1'类型中间变量时发生死锁").arg(type));
                // The earlier result is already deleted at this point, so the box stays without
                // one.
                return;
            }
            var = filled(new CFunctionBlockDB);
            break;
        default: break;
        }
        // Structures and instances are built without a name, and the map needs it, so it is set
        // before the variable is attached.
        if (var)
            var->SetName(name);
    } else if (CArrayDB::IsArrayType(type)) {
        var = new CArrayDB(name, type);
    } else if (CStringDB::IsStringType(type, true)) {
        auto* text = new CStringDB(name, capacityOf(type), QString());
        // The capacity is held by the variable and the type text keeps only the word: "STRING(80)"
        // gives capacity 80 and type STRING. Without "(", left(-1) returns the whole text.
        text->SetType(type.left(type.indexOf(QLatin1Char('('))).trimmed());
        var = text;
    }
    // Reached with null for a kind the switch does not handle or a type text that no branch knows.
    if (!var)
        return;
    AttachOperatorResult(box, var);
}

// The common last step for a settled operator result. The box must hold the variable before the
// notification, because the fed operators read their input type through this box; notifying
// earlier would show them the old state.
void CCFCPOU::AttachOperatorResult(CCFCBox* box, CBaseDB* var)
{
    var->SetAccess(true);
    var->SetRefID(kTempRefID);
    var->SetNeedForce(false);
    var->SetDefaultInitValue();
    box->SetBoxVar(var);
    AddTempVarReplacing(var);
    NotifyOperatorTempVarChanged(box);
}

void CCFCPOU::DeleteTempVarOfOperator(CCFCBox* box)
{
    if (!box || box->GetBoxKind() != CCFCBox::Operator || !box->GetBoxVar())
        return;
    // The name is copied while the variable can still be reached. The box then lets go of it
    // before the map removes it, so the box never points to a removed entry.
    const QString name = box->GetBoxVar()->GetName().toUpper();
    box->SetBoxVar(nullptr);
    DeleteBoxVarFromTempVarMap(name);
}

// Passes a new or dropped result on to the operators fed by output pin 1, which carries the
// result. Each is flagged first, as CheckPinCompatibility would otherwise skip a box that already
// has a variable.
void CCFCPOU::NotifyOperatorTempVarChanged(CCFCBox* box)
{
    if (!box || box->GetOutputPinCount() < 2)
        return;
    box->SetTempVarChangedFlag(false);
    // The walk has its own list, since the checks below can run on through many boxes before the
    // next line is taken.
    const QList<CCFCLine*> lines = box->GetOutputPin(1)->GetLines();
    for (CCFCLine* line : lines) {
        // Skips lines that end at no element and lines into pin 0, which is not among the operands
        // that decide a result type.
        if (line->GetInputElementID() == 0 || line->GetInputPinIndex() == 0)
            continue;
        auto* fed = qobject_cast<CCFCBox*>(GetCFCElementByID(line->GetInputElementID()));
        // Only operators take their type from their inputs; a function keeps its declared one.
        // Leaving out the box itself stops a line from its output to its own input from calling
        // this again without end.
        if (fed && fed->GetBoxKind() == CCFCBox::Operator && fed != box) {
            fed->SetTempVarChangedFlag(true);
            CheckPinCompatibility(fed);
        }
    }
}

// Changes the variables in place, so the box and the map go on sharing them. Name and id are
// changed together, and the POU is marked as changed only if something was converted. The start
// value is set again for every operator result, after its type is final.
void CCFCPOU::PromoteDT_ZO()
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        CBaseDB* var = box && box->GetBoxKind() == CCFCBox::Operator ? box->GetBoxVar() : nullptr;
        if (!var)
            continue;
        if (var->GetTypeID() == 25) {
            var->SetType(QStringLiteral("BYTE"));
            var->SetTypeID(2);
            SetPOUChanged(true);
        }
        // A pointer to a ZO temporary points to the BYTE it became.
        auto* pointer = qobject_cast<CPointerDB*>(var);
        if (pointer && pointer->GetPointerType() == QLatin1String("ZO")) {
            pointer->SetPointerType(QStringLiteral("BYTE"));
            SetPOUChanged(true);
        }
        var->SetDefaultInitValue();
    }
}

// Raises the types of operator results in place: it makes no new variables and notifies no fed
// boxes. Operators outside the list and other than MOD keep their type, apart from ZO becoming
// BYTE.
void CCFCPOU::CreateTempInfoForDispatchingOffset()
{
    static const QStringList computing{"ADD", "SUB", "DIV", "MUL", "MUX", "SEL", "MAX", "MIN", "LIMIT"};
    for (CCFCElement* e : qAsConst(m_elements)) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!box || box->GetBoxKind() != CCFCBox::Operator)
            continue;
        CBaseDB* var = box->GetBoxVar();
        // A box without result variable is left as it is; the boxes after
        // it are still settled.
        if (!var)
            continue;
        int id = var->GetTypeID();
        // Done before the promotion, so an ADD result of type ZO is promoted from id 2 and not
        // from 25.
        if (id == 25) {
            var->SetType(QStringLiteral("BYTE"));
            var->SetTypeID(2);
            id = 2;
        }
        const QString op = box->GetElementText().trimmed().toUpper();
        // -2 means that no promotion applies. It cannot be -1, because a negative answer from the
        // promotion is a case of its own: it is stored as the id together with an empty type name.
        int promoted = -2;
        if (computing.contains(op)) {
            promoted = GetIECDataTypePromoted(id);
        } else if (op == QLatin1String("MOD")) {
            // MOD is promoted from the types of its two inputs, not from its present result. An
            // input of type 10 counts as type 1 on either side.
            int left = -1, right = -1;
            QString l, r;
            GetInputTypeByInputPin(box->GetInputPin(1), left, l);
            GetInputTypeByInputPin(box->GetInputPin(2), right, r);
            promoted = GetMODIECDataTypePromoted(left == 10 ? 1 : left, right == 10 ? 1 : right);
        }
        if (promoted != -2) {
            var->SetTypeID(qint8(promoted));
            var->SetType(promoted < 0 ? QString() : CIECDataTypeInfo::GetIECType(promoted));
        }
        // Set last, so that the start value follows the final type; it also runs for results that
        // were not promoted.
        var->SetDefaultInitValue();
    }
}
