// The checks of boxes, their pins and assignment elements, and the type
// pass that gives operator and function boxes their result types and
// declares their intermediate variables. Names compare without case.

#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CCFGInfo.h>

namespace {

// Type id of a formal whose type no declaration gives. The input pin tests for it beside the
// assignability answer, so an operand is neither accepted nor merely warned about against an
// unknown formal. The output pin uses it to let a result known only by a text such as STRING(80)
// still match a string target.
constexpr int kUnknownType = 255;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Used only for the wording of records. The comparison is exact, unlike same(), so just this
// spelling is replaced. Type decisions must keep working on the unconverted name or id.
QString showName(const QString& name)
{
    return name == QLatin1String("ZO") ? QStringLiteral("BOOL") : name;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The display type of a declaration: arrays, pointers and strings with
// their full type text.
QString displayType(CBaseDB* db)
{
    // Callers pass the result of recognisedDecl directly, which is null for constants and other
    // texts that are not variables. The empty text then differs from a formal type's name and the
    // comparison fails in the ordinary way.
    if (!db)
        return QString();
    if (auto* a = qobject_cast<CArrayDB*>(db))
        return a->GetArrayShowType();
    if (auto* p = qobject_cast<CPointerDB*>(db))
        return p->GetPointerShowType();
    if (auto* s = qobject_cast<CStringDB*>(db))
        return s->GetStringShowType();
    return db->GetType();
}

// The full name of the variable recognised in info, outermost part first.
QString qualifiedName(const CElementTextInfo& info)
{
    const CTextInfoVariable* v = info.GetVariableInfo();
    if (!v)
        return QString();
    QStringList parts;
    // The chain starts at the innermost member and runs outwards through parent, so each name is
    // put in front: a link c with parent b, whose parent is a, gives a.b.c.
    for (const CTextInfoVariable* link = v; link; link = link->parent) {
        QString name = link->db ? link->db->GetName() : QString();
        // Only the outermost link can be replaced by the program variable's father name. Inner
        // links keep their declared names, and a link without a name is dropped so that no empty
        // part or double dot arises.
        if (!link->parent && link->accessKind == AccessKind::ProgramVar)
            name = link->GetFatherVarName();
        if (!name.isEmpty())
            parts.prepend(name);
    }
    return parts.join(QLatin1Char('.'));
}

// Gives null for constants, direct addresses and enumeration values, and also for a variable text
// without a declaration. Callers therefore test the result or pass it to something that takes
// null, such as displayType or qobject_cast.
CBaseDB* recognisedDecl(const CElementTextInfo& info)
{
    const CTextInfoVariable* v = info.GetTextType() == TextType::Variable ? info.GetVariableInfo() : nullptr;
    return v ? v->db : nullptr;
}

void dataType(const CElementTextInfo& info, int& id, QString& name)
{
    info.GetDataType(id, name);
}

// What a pointer operand points to: its type text reads "POINTER TO x".
// Any other type text as it is.
QString pointedTo(int id, const QString& name)
{
    // The prefix with its trailing blank has 11 characters, hence mid(11): POINTER TO INT gives
    // INT. One level is removed, so POINTER TO POINTER TO INT gives POINTER TO INT. The test on
    // the id keeps the text of other types unchanged.
    if (id == DT_POINTER && name.startsWith(QLatin1String("POINTER TO "), Qt::CaseInsensitive))
        return name.mid(11).trimmed();
    return name;
}

// The pin's type name for a record: a POINTER operand as "POINTER TO x".
QString pinTypeName(const CElementTextInfo& info)
{
    int id = -1;
    QString name;
    dataType(info, id, name);
    // The type text of a pointer may come with or without its prefix. Testing first keeps it from
    // being written twice.
    if (id == DT_POINTER && !name.startsWith(QLatin1String("POINTER TO"), Qt::CaseInsensitive))
        name = QStringLiteral("POINTER TO ") + name;
    return name;
}

// Groups the operators that share operand rules, result rules and promotion of the temporary. MOVE
// and SIZEOF are counted as Arithmetic, so places that need narrower treatment compare the
// operator's name as well. None means no rule applies, and the operand check then accepts the box
// without looking at its pins.
enum class Family { None, Math, Conversion, Selection, Logic, Comparison, Shift, Arithmetic, Adr, Val };

// The tests run in order and the first that accepts the name decides. Moving a test changes the
// family of any operator that two of the predicates accept.
Family familyOf(const QString& name)
{
    if (CIECPOU::IsBasicMathOperators(name))
        return Family::Math;
    if (CIECPOU::IsTypeConversionOperator(name))
        return Family::Conversion;
    if (CIECPOU::IsSelectionOperators(name))
        return Family::Selection;
    if (CIECPOU::IsLogicOperators(name))
        return Family::Logic;
    if (CIECPOU::IsComparisionOperators(name))
        return Family::Comparison;
    if (CIECPOU::IsBitShiftOperators(name))
        return Family::Shift;
    if (CIECPOU::IsArithmeticOperators(name) || same(name, QStringLiteral("MOVE")) ||
        same(name, QStringLiteral("SIZEOF")))
        return Family::Arithmetic;
    if (same(name, QStringLiteral("ADR")))
        return Family::Adr;
    if (same(name, QStringLiteral("VAL")))
        return Family::Val;
    return Family::None;
}

// Besides a plain BIT operand, an array whose members are BIT counts too. The declaration has to
// be asked for that, because the operand's own type id is then the array's. ADR uses this to
// refuse both.
bool isBitOperand(const CElementTextInfo& info)
{
    int id = -1;
    QString name;
    dataType(info, id, name);
    if (id == DT_BIT)
        return true;
    if (auto* a = qobject_cast<CArrayDB*>(recognisedDecl(info)))
        return a->GetMemberTypeID() == DT_BIT;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Input pin
// ---------------------------------------------------------------------------

bool CLDInPin::IsInOutPin(const QString& functionName) const
{
    // Accepts any kind of POU, whereas IsFunctionInOutPin insists on a function. Callers that mean
    // only one kind of box test the box type themselves. The map is searched with the trimmed,
    // upper-case pin name, so its keys have to be in upper case.
    CPOU* f = FindPOUByName(functionName.toUpper());
    const CLocalVarContainer* vars = f ? f->GetLocalVarContainer() : nullptr;
    return vars && vars->m_inOutMap.contains(m_strPinName.trimmed().toUpper());
}

// Answers only for a box whose name resolves to a function with local variables. A bracket, an
// operator or a block gives false, which lets callers ask without testing the owner first.
bool CLDInPin::IsFunctionInOutPin(CLDElement* owner) const
{
    auto* box = qobject_cast<CLDBox*>(owner);
    if (!box)
        return false;
    CPOU* f = FindPOUByName(box->GetText().toUpper());
    if (!f || f->GetPOUType() != vp::PouType::Function || !f->GetLocalVarContainer())
        return false;
    for (const CBaseDB* v : f->GetLocalVarContainer()->m_inOuts)
        if (same(v->GetName(), m_strPinName))
            return true;
    return false;
}

// A pin that is not an in-out passes at once, so the callers can ask for every function or block
// input. For an in-out, the operand must be something that can be written through: a writable
// variable entered at this pin, or a direct address. It reads m_textInfo, so the operand has to be
// recognised before the call.
bool CLDInPin::CheckInOutParam(int& errors, int&, CLDPOU* pou)
{
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    auto* box = qobject_cast<CLDBox*>(owner);
    // A block's in-out is passed by reference like a function's.
    const bool blockInOut = box && box->GetBoxType() == LDBoxFB && IsInOutPin(box->GetText());
    if (!IsFunctionInOutPin(owner) && !blockInOut)
        return true;
    const int type = m_textInfo.GetTextType();
    if (type == TextType::Variable) {
        CBaseDB* db = recognisedDecl(m_textInfo);
        // GetAccess set marks a read-only declaration. A linked element is refused even when its
        // value is held in a variable, because that variable is not the one the user could expect
        // to be changed.
        if (db && !db->GetAccess() && !LinkedElement(pou))
            return true;
        ++errors;
        pou->AddBoxRecord(owner, 2509, u8("函数'in_out'参数不能为只读数据"), true, 1, m_nPinIndex);
        return false;
    }
    if (type == TextType::DirectAddress) {
        // The model's address attribute is the size letter, not a read-only mark.
        return true;
    }
    // Constants, enumeration values and the flow pin end here. The flow pin has been recognised as
    // the literal false, so its text type is not a variable.
    ++errors;
    pou->AddBoxRecord(owner, 2502, u8("函数'in_out'参数不能为只读数据"), true, 1, m_nPinIndex);
    return false;
}

void CLDInPin::CreateVarInfo(CLDPOU* pou)
{
    // Fills the pin's text info without checking or recording anything; the recogniser's message
    // in error is dropped. The order of sources, power, then linked element, then own text,
    // matches CheckErrors, so both leave the same kind of operand in m_textInfo.
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    QString error;
    if (owner && owner->GetKind() == LDBracket) {
        if (CLDElement* linked = LinkedElement(pou))
            linked->CreateVarInfo(pou);
        else
            RecognizeText(pou, error);
    } else if (auto* box = qobject_cast<CLDBox*>(owner)) {
        if (box->GetVisiblePinState(pou) != 3)
            return;
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        // In a rung the flow input carries power and has no operand of its own. Recognising the
        // literal false gives it a boolean type, so later type questions get an answer.
        if (m_nPinIndex == in && box->IsParentNotBracket(pou)) {
            RecognizeElementText(QStringLiteral("false"), pou, &m_textInfo, error);
        } else if (CLDElement* linked = LinkedElement(pou)) {
            linked->CreateVarInfo(pou);
        } else if (!(box->GetBoxType() == LDBoxFB && m_strText.isEmpty())) {
            RecognizeText(pou, error);
        }
    }
    // Negation needs a boolean operand, so a negated constant of type ZO is retyped as BOOL.
    // CheckErrors makes the same change; the two have to agree, or the pin's type would depend on
    // which of them ran last.
    if (m_bNegated && m_textInfo.GetIECType() == DT_ZO)
        if (CTextInfoConst* c = m_textInfo.GetConstInfo())
            c->type = DT_BOOL;
}

// Settles where the operand comes from, validates it and leaves it recognised in m_textInfo for
// the later type pass. A box pin takes the rung's power first, then a linked element, then its own
// text; a bracket pin takes the linked element or its text. The linked element is checked before
// its variable name is taken over, since that check is what gives it one.
bool CLDInPin::CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    auto* box = qobject_cast<CLDBox*>(owner);
    CLDElement* linked = LinkedElement(pou);
    // Checks text typed at a box pin. The steps go from recognition over value range to binding,
    // and the cross reference is written last, so an operand that failed an earlier step is not
    // listed.
    auto ownOperand = [&]() -> bool {
        QString error;
        RecognizeText(pou, error);
        // Text types up to Nothing mean that no operand was recognised. An empty input of a
        // function block is legal and ends the check here, before the in-out test and the cross
        // reference.
        if (m_textInfo.GetTextType() <= TextType::Nothing || !m_textInfo.IsTextAccept()) {
            if (box && box->GetBoxType() == LDBoxFB && m_strText.isEmpty())
                return true;
            ++errors;
            pou->AddBoxRecord(owner, 2501, u8("关联数据：") + (error.isEmpty() ? u8("输入数据无效") : error), false, 1,
                              m_nPinIndex);
            return false;
        }
        if (CIECPOU::ReachesFBInOutMember(&m_textInfo, &error)) {
            ++errors;
            pou->AddBoxRecord(owner, 2501, u8("关联数据：") + error, false, 1, m_nPinIndex);
            return false;
        }
        if (m_textInfo.GetTextType() == TextType::Const)
            if (const CTextInfoConst* c = m_textInfo.GetConstInfo(); c && c->type == DT_LREAL) {
                // The limit for a floating constant depends on the compile target. Target 2
                // requires the value to fit REAL. Targets 4 and 5 test the wider range, and only
                // when LREAL is supported. On other targets no range test is made here.
                const quint8 target = CAppGlobalFunc::GetCompileTarget();
                const bool exceeds = (target == 2 && CRecognizeData::DoesLRealExceedReal(c->value.f64)) ||
                                     (CCFGInfo::GetSupportLReal() && (target == 4 || target == 5) &&
                                      CRecognizeData::DoesLRealExceedRange(c->value.f64));
                if (exceeds) {
                    ++errors;
                    pou->AddBoxRecord(owner, 2502, u8("关联数据：") + u8("浮点常量%1超过REAL类型表式范围").arg(m_strText),
                                      false, 1, m_nPinIndex);
                    return false;
                }
            }
        // The flag belongs to the whole POU: one such text at any pin sets it, and none of these
        // checks clears it.
        if (IsUnboundVarText(m_strText, pou))
            pou->SetPOUHasArr(true);
        if (box && (box->GetBoxType() == LDBoxFunction || box->GetBoxType() == LDBoxFB) &&
            !CheckInOutParam(errors, warnings, pou))
            return false;
        // The last argument of the cross reference tells how the operand is used: 2 for an in-out,
        // 0 for a plain input. The output pin passes 1 for its target and the type pass 3 for a
        // block's instance.
        const int refer = box && CIECPOU::IsPinInOutOfFunPOU(m_strPinName, box->GetText()) ? 2 : 0;
        AddCrossRecordsOfText(&m_textInfo, pou, owner, m_nPinIndex, 1, refer);
        return true;
    };
    bool ok = true;
    if (box) {
        if (box->GetVisiblePinState(pou) != 3) {
            ++errors;
            pou->AddBoxRecord(owner, 2502, u8("缺少数据"), true, 1, m_nPinIndex);
            return false;
        }
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        // Both conditions are needed. Under a bracket the box is not fed by the rung, so the pin
        // with the flow index is an ordinary pin that takes text or a linked element.
        const bool flow = box->IsParentNotBracket(pou) && m_nPinIndex == in;
        if (!flow && !linked) {
            // The own operand's check ends with its in-out test.
            ok = ownOperand();
        } else {
            if (flow) {
                QString error;
                RecognizeElementText(QStringLiteral("false"), pou, &m_textInfo, error);
            } else if (!linked->CheckErrors(errors, warnings, pass, pou)) {
                return false;
            }
            // Neither the power nor a linked element's value is a variable an
            // in-out could be bound to.
            if ((box->GetBoxType() == LDBoxFunction || box->GetBoxType() == LDBoxFB) &&
                !CheckInOutParam(errors, warnings, pou))
                return false;
        }
    } else if (owner && owner->GetKind() == LDBracket) {
        if (linked) {
            if (!linked->CheckErrors(errors, warnings, pass, pou))
                return false;
        } else {
            QString error;
            RecognizeText(pou, error);
            // The tests run from left to right and share one record. The last one is reached only
            // by accepted text and writes its own message into error, so error holds either the
            // recogniser's reason or that one. When it is empty, the general text is used.
            if (m_textInfo.GetTextType() <= TextType::Nothing || !m_textInfo.IsTextAccept() ||
                CIECPOU::ReachesFBInOutMember(&m_textInfo, &error)) {
                ++errors;
                pou->AddBoxRecord(owner, 2501, u8("关联数据：") + (error.isEmpty() ? u8("输入数据无效") : error),
                                  false, 1, m_nPinIndex);
                return false;
            }
            if (IsUnboundVarText(m_strText, pou))
                pou->SetPOUHasArr(true);
            AddCrossRecordsOfText(&m_textInfo, pou, owner, m_nPinIndex, 1, 0);
        }
    } else {
        ++errors;
        pou->AddBoxRecord(owner, 2506, u8("块类型'%1'不存在").arg(owner ? owner->GetText() : QString()), false, 1,
                          m_nPinIndex);
        return false;
    }
    if (!ok)
        return false;
    // What the linked element writes is this pin's operand from now on.
    if (linked)
        RecognizeTempOrText(qualifiedName(linked->TextInfo()), pou, &m_textInfo);
    // Stays empty for a bracket pin and for a box pin without a declaration, such as an
    // operator's. The negation test below reads empty as not known, not as wrong.
    QString formal;
    if (box)
        if (CBaseDB* d = LookupVarDB(box, pou))
            formal = d->GetType();
    if (m_bNegated) {
        // A non-boolean operand is refused when it was typed at this pin, or when the formal type
        // is known and not boolean. A typed INT variable therefore fails at once, while an INT
        // from a linked element at a pin without a declared formal passes this test.
        if (!CIECDataTypeInfo::IsAnyBool(m_textInfo.GetIECType()) &&
            (!m_strText.isEmpty() || (!formal.isEmpty() && !CIECDataTypeInfo::IsAnyBool(formal)))) {
            ++errors;
            pou->AddBoxRecord(owner, 2502, u8("只有'BIT'和'BOOL'类型数据可以被置反"), true, 1, m_nPinIndex);
            return false;
        }
        if (m_textInfo.GetIECType() == DT_ZO)
            if (CTextInfoConst* c = m_textInfo.GetConstInfo())
                c->type = DT_BOOL;
        // Negation produces a new value, and a function's in-out needs the variable itself. This
        // comes after the boolean test, so a negated non-boolean operand gets the type record
        // instead.
        if (box && box->GetBoxType() == LDBoxFunction && IsInOutPin(box->GetText())) {
            ++errors;
            auto* error = new CError;
            error->SetErrorIndex(2502);
            error->SetErrorContent(u8("函数的'in_out'输入数据不能被取反"));
            error->SetErrorPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(box->GetID()), 0, 1,
                                    m_nPinIndex);
            // The list takes the raw pointer, so the record must not be deleted here.
            pou->GetErrorList().append(error);
            return false;
        }
    }
    return true;
}

// Compares the operand with the formal type. It relies on CheckErrors having filled m_textInfo.
// Elementary types go through the assignability table; arrays, structures, strings and other types
// are compared by their type text. Bracket inputs pass, because an assignment compares its types
// at the output pins.
bool CLDInPin::CheckOperandType(int& errors, int& warnings, CLDPOU* pou)
{
    auto* box = qobject_cast<CLDBox*>(pou->GetElement(m_nOwnerID));
    if (!box)
        return true;
    if (CLDElement* linked = LinkedElement(pou)) {
        // This method is given no pass map, so the entries a linked element makes are collected in
        // a map that ends with the block. The linked element has to be resolved before its type is
        // compared.
        QMap<QString, int> fresh;
        if (!linked->ResolveType(errors, warnings, fresh, pou))
            return false;
    }
    CBaseDB* d = LookupVarDB(box, pou);
    int T = kUnknownType;
    QString F;
    // A declaration decides the formal type when there is one. Without it, pin 0 is the enable
    // input and counts as BOOL. Any other pin of a function or block stays unknown, and an
    // elementary operand there ends in a conversion record.
    if (d) {
        T = d->GetTypeID();
        F = displayType(d);
    } else if (m_nPinIndex == 0) {
        T = DT_BOOL;
        F = QStringLiteral("BOOL");
    } else if (box->GetBoxType() == LDBoxOperator) {
        T = 254;
    }
    quint8 in = 255, out = 255;
    box->GetFlowPinIndices(in, out);
    // An input of a function block without text has nothing to compare. The flow pin is excepted,
    // because its operand is the literal false and its formal type must accept a boolean.
    if (box->GetBoxType() == LDBoxFB && m_strText.isEmpty() && !(m_nPinIndex == in && box->IsParentNotBracket(pou)))
        return true;
    const int O = m_textInfo.GetIECType();
    auto conversionError = [&](const QString& n) {
        ++errors;
        pou->AddBoxRecord(box, 2502, u8("不能将'%1'类型转换为'%2'类型").arg(showName(n), showName(F)), true, 1, m_nPinIndex);
        return false;
    };
    if (CIECDataTypeInfo::IsSimpleType(O)) {
        bool exact = true;
        // A function's in-out works on the caller's variable, so the types must be equal and not
        // just assignable. An INT variable at a DINT in-out is refused, although INT may well be
        // assignable to DINT for a plain input. A BIT operand is exempt from this comparison of
        // ids.
        const bool inOut = box->GetBoxType() == LDBoxFunction && IsFunctionInOutPin(box);
        if (inOut && O != T && O != DT_BIT)
            exact = false;
        // All pointers share one type id, so POINTER TO INT and POINTER TO DINT look alike to the
        // id test. Their full type texts tell them apart.
        if (inOut && O == DT_POINTER)
            if (auto* p = qobject_cast<CPointerDB*>(recognisedDecl(m_textInfo)); p && !same(p->GetPointerShowType(), F))
                exact = false;
        const int M = CIECDataTypeInfo::CanFormerBeAssignedToLatter(O, T);
        if (M == TM_Assignable && T != kUnknownType && exact) {
            // Assignable types do not yet mean that the value fits, so a constant's text is tested
            // against the formal type as well. The recognised text is preferred, and the pin's own
            // text is used when that is empty. Pin 0 is left out.
            if (m_nPinIndex != 0 && m_textInfo.GetTextType() == TextType::Const) {
                QString text = m_textInfo.GetText().isEmpty() ? m_strText : m_textInfo.GetText();
                if (!CRecognizeData::CanTypeIsAssignedByConst(text, T)) {
                    ++errors;
                    const QString tn = T == DT_ENUM && d ? d->GetType() : CIECDataTypeInfo::GetIECType(T);
                    pou->AddBoxRecord(box, 2502, u8("类型不匹配:") + u8("常量超出类型%1取值范围").arg(tn), false, 1,
                                      m_nPinIndex);
                    return false;
                }
            }
            return true;
        }
        QString N = CIECDataTypeInfo::GetIECType(O);
        if (!exact && O == DT_BIT)
            N = QStringLiteral("BIT");
        if (N == QLatin1String("POINTER"))
            N = pinTypeName(m_textInfo);
        if (O == DT_ENUM) {
            int id = -1;
            dataType(m_textInfo, id, N);
        }
        if (N.isEmpty()) {
            ++errors;
            pou->AddBoxRecord(box, 2502, u8("输入数据无效"), true, 1, m_nPinIndex);
            return false;
        }
        // Exact assignable pairs have returned above, so what arrives here with a known formal
        // type loses precision. That is a warning: the pin still passes and the box can be
        // compiled.
        if (M != TM_NotAssignable && T != kUnknownType && exact) {
            ++warnings;
            pou->AddBoxRecord(box, 2502, u8("类型'%1'转换为类型'%2'，精度可能丢失！").arg(showName(N), showName(F)), true,
                              1, m_nPinIndex, true);
            return true;
        }
        return conversionError(N);
    }
    // From here on the type ids decide little, and the names N and F are compared instead. Equal
    // names mean equal types, which is why arrays and pointers need their full display text.
    QString N;
    const int type = m_textInfo.GetTextType();
    if (type == TextType::EnumConst) {
        int id = -1;
        dataType(m_textInfo, id, N);
    } else if (type == TextType::StringConst && T == DT_STRING) {
        N = F = QStringLiteral("STRING");
    } else {
        N = displayType(recognisedDecl(m_textInfo));
        // The declared length does not matter for an input, so both names are cut to STRING: a
        // STRING(20) variable is accepted at a STRING(80) input. At a function's in-out the full
        // texts are kept, and the same pair is refused.
        if (N.startsWith(QLatin1String("STRING"), Qt::CaseInsensitive) && T == DT_STRING &&
            !IsFunctionInOutPin(box))
            N = F = QStringLiteral("STRING");
    }
    if (!same(N, F))
        return conversionError(N);
    // The type texts agree at this point, but a function still does not take an array of BIT,
    // whether for an input or an in-out.
    if (box->GetBoxType() == LDBoxFunction)
        if (auto* a = qobject_cast<CArrayDB*>(recognisedDecl(m_textInfo)); a && a->GetMemberTypeID() == DT_BIT) {
            ++errors;
            pou->AddBoxRecord(box, 2502, u8("函数'in'('in_out')参数不能为位类型数组"), true, 1, m_nPinIndex);
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------
// Output pin
// ---------------------------------------------------------------------------

void CLDOutPin::CreateVarInfo(CLDPOU* pou)
{
    // Fills the text info without records, as the input pin does. Open outputs are left as they
    // are, and the flow output gets the literal false so that it has a boolean type.
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    QString error;
    if (auto* box = qobject_cast<CLDBox*>(owner)) {
        if (box->GetVisiblePinState(pou) != 3)
            return;
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        if (m_nPinIndex == out)
            RecognizeElementText(QStringLiteral("false"), pou, &m_textInfo, error);
        else if (!m_strText.isEmpty())
            RecognizeText(pou, error);
    } else if (owner && owner->GetKind() == LDBracket && !m_strText.isEmpty()) {
        RecognizeText(pou, error);
    }
}

// Validates the target of an output. It must be a writable variable or a direct address; an empty
// text is accepted only where an output may stay open. Types are not compared here except for
// negation, because a function's or operator's result type is not set until the type pass.
bool CLDOutPin::CheckErrors(int& errors, int&, QMap<QString, int>&, CLDPOU* pou)
{
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    auto* box = qobject_cast<CLDBox*>(owner);
    // Counts and records the error at this pin and always returns false, so that each refusal can
    // be written as one return statement.
    auto record = [&](int index, const QString& detail, bool typeText) {
        ++errors;
        pou->AddBoxRecord(owner, index, detail, typeText, 2, m_nPinIndex);
        return false;
    };
    bool flowOut = false;
    if (box) {
        if (box->GetVisiblePinState(pou) != 3)
            return record(2506, u8("块类型'%1'不存在").arg(box->GetText()), false);
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        flowOut = m_nPinIndex == out;
    } else if (!owner || owner->GetKind() != LDBracket) {
        return record(2506, CError::GetErrorTypeStringByIndex(2507) + u8("块类型'%1'不存在").arg(owner ? owner->GetText() : QString()),
                      false);
    }
    if (flowOut) {
        // Under a bracket the flow output delivers its value to the surrounding element, and
        // nothing is recognised for this pin. Its type becomes known in the type pass.
        if (box->IsParentNotBracket(pou)) {
            QString error;
            RecognizeElementText(QStringLiteral("false"), pou, &m_textInfo, error);
        }
    } else if (m_strText.isEmpty()) {
        // An output of a block, or a function's own output, may stay open;
        // a function's result may not.
        if (!(box && (box->GetBoxType() == LDBoxFB || box->FunctionOutputOf(this))))
            return record(2501, CError::GetErrorTypeStringByIndex(2502) + u8("缺少数据"), false);
    } else {
        QString error;
        RecognizeText(pou, error);
        if (m_textInfo.GetTextType() <= TextType::Nothing || !m_textInfo.IsTextAccept())
            return record(2501, u8("关联数据：") + (error.isEmpty() ? u8("输入数据无效") : error), false);
        if (CIECPOU::ReachesFBInOutMember(&m_textInfo, &error))
            return record(2501, u8("关联数据：") + error, false);
        // Written before the tests for a writable target, so a read-only variable used as a target
        // is still found in the cross reference, next to the error record.
        AddCrossRecordsOfText(&m_textInfo, pou, owner, m_nPinIndex, 2, 1);
        const int type = m_textInfo.GetTextType();
        if (type == TextType::Variable) {
            if (IsUnboundVarText(m_strText, pou))
                pou->SetPOUHasArr(true);
            CBaseDB* db = recognisedDecl(m_textInfo);
            if (!db)
                return record(2502, u8("输入数据无效"), true);
            if (db->GetAccess())
                return record(2509, u8("只读数据'%1'不能被赋值").arg(m_strText), true);
        } else if (type != TextType::DirectAddress) {
            return record(2502, CError::GetErrorTypeStringByIndex(2509) + u8("只读数据'%1'不能被赋值").arg(m_strText),
                          false);
        }
    }
    QString formal;
    if (box)
        if (CBaseDB* d = LookupVarDB(box, pou))
            formal = d->GetType();
    if (m_bNegated && !CIECDataTypeInfo::IsAnyBool(m_textInfo.GetIECType()) && m_nPinIndex != 0) {
        // The result type of a function or operator under a bracket is not known yet, so its
        // negated flow output is let through here; CLDBox::ResolveType repeats the test once the
        // type is set. A block's output has a declared type and can be judged now.
        const bool firstOfCall = box && flowOut &&
                                 (box->GetBoxType() == LDBoxFunction || box->GetBoxType() == LDBoxOperator ||
                                  (box->GetBoxType() == LDBoxFB && !box->IsParentNotBracket(pou) &&
                                   CIECDataTypeInfo::IsAnyBool(formal)));
        // An open output has no operand whose type could be asked. With a boolean formal type the
        // negation is still meaningful, so it passes.
        const bool passes = firstOfCall || (m_strText.isEmpty() && CIECDataTypeInfo::IsAnyBool(formal));
        if (!passes)
            return record(2502, u8("只有'BIT'和'BOOL'类型数据可以被置反"), true);
    }
    return true;
}

// Compares in the direction of data flow: the box's or bracket's type T must be assignable to the
// variable of type O, the reverse of the input pin. For functions and operators SetResultType must
// have run first, since their result pin has no declaration and takes its type from the box.
bool CLDOutPin::CheckOperandType(int& errors, int& warnings, CLDPOU* pou)
{
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    auto* box = qobject_cast<CLDBox*>(owner);
    auto* bracket = qobject_cast<CLDBracket*>(owner);
    quint8 in = 255, out = 255;
    if (box)
        box->GetFlowPinIndices(in, out);
    // The flow output of a box under a bracket has no target variable here. Its value is compared
    // at the pin that receives it.
    if (box && !box->IsParentNotBracket(pou) && m_nPinIndex == out)
        return true;
    CBaseDB* d = box ? LookupVarDB(box, pou) : nullptr;
    int T = kUnknownType;
    QString F;
    if (d) {
        T = d->GetTypeID();
        F = displayType(d);
    } else {
        F = QStringLiteral("NULL");
        if (box && m_nPinIndex == 0) {
            T = DT_BOOL;
        } else if (box && (box->GetBoxType() == LDBoxProgram || box->GetBoxType() == LDBoxFB)) {
            T = kUnknownType;
        } else if (box) {
            T = box->ResultTypeID();
            F = box->ResultTypeName();
        } else if (bracket && bracket->GetInPin()) {
            dataType(bracket->GetInPin()->m_textInfo, T, F);
            if (T == DT_POINTER)
                F = QStringLiteral("POINTER TO ") + pointedTo(T, F);
        }
    }
    // An operator's pointer result is kept as the bare word POINTER. What it points to is taken
    // from the operand: input 1 for MOVE and SUB, the recorded pointer input for ADD. If input 2
    // of an ADD points to INT, the name becomes POINTER TO INT.
    if (same(F, QStringLiteral("POINTER"))) {
        CLDInPin* source = nullptr;
        if (box && (same(box->GetText(), QStringLiteral("MOVE")) || box->m_bPointerArith))
            source = box->GetInPin(same(box->GetText(), QStringLiteral("ADD")) && box->m_bPointerArith
                                       ? box->m_nPointerOperand
                                       : 1);
        if (source) {
            int id = -1;
            QString name;
            dataType(source->m_textInfo, id, name);
            F = QStringLiteral("POINTER TO ") + pointedTo(id, name);
        } else if (bracket) {
            int id = -1;
            QString name;
            dataType(bracket->TextInfo(), id, name);
            F = QStringLiteral("POINTER TO ") + pointedTo(id, name);
        }
    }
    if (box && (box->GetBoxType() == LDBoxFB || box->FunctionOutputOf(this)) && m_strText.isEmpty())
        return true;
    const int O = m_textInfo.GetIECType();
    // Without an id and without a variable, nothing usable was recognised. A variable without an
    // id goes on, because a structure or other user type is compared by its name further down.
    if (O == -1 && m_textInfo.GetTextType() != TextType::Variable) {
        ++errors;
        pou->AddBoxRecord(owner, 2502, u8("输入数据无效"), true, 2, m_nPinIndex);
        return false;
    }
    auto conversionError = [&](const QString& n) {
        ++errors;
        pou->AddBoxRecord(owner, 2502, u8("不能将'%1'类型转换为'%2'类型").arg(showName(F), n), true, 2, m_nPinIndex);
        return false;
    };
    if (CIECDataTypeInfo::IsSimpleType(O)) {
        const int M = CIECDataTypeInfo::CanFormerBeAssignedToLatter(T, O);
        if (M == TM_Assignable) {
            // MOVE and an assignment element pass a constant straight through, so the constant
            // itself must fit the target as well as its type. Other operators compute a new value,
            // and the types alone decide.
            const bool move = box && same(box->GetText(), QStringLiteral("MOVE"));
            CLDInPin* source = move ? box->GetInPin(1) : (bracket && bracket->GetMode() == 2 ? bracket->GetInPin() : nullptr);
            if (source && source->m_textInfo.GetTextType() == TextType::Const) {
                QString text = source->m_textInfo.GetText().isEmpty() ? source->GetText() : source->m_textInfo.GetText();
                if (!CRecognizeData::CanTypeIsAssignedByConst(text, O)) {
                    ++errors;
                    pou->AddBoxRecord(owner, 2502, u8("类型不匹配:") + u8("常量超出类型%1取值范围").arg(CIECDataTypeInfo::GetIECType(O)),
                                      false, 2, m_nPinIndex);
                    return false;
                }
            }
            return true;
        }
        QString N = CIECDataTypeInfo::GetIECType(O);
        if (O == DT_ENUM) {
            int id = -1;
            dataType(m_textInfo, id, N);
        }
        if (O == DT_POINTER)
            N = pinTypeName(m_textInfo);
        if (N.isEmpty()) {
            ++errors;
            pou->AddBoxRecord(owner, 2502, u8("输入数据无效"), true, 2, m_nPinIndex);
            return false;
        }
        // The assignable case has returned above, so this is a loss of precision. It is recorded
        // as a warning and the pin passes.
        if (M != TM_NotAssignable) {
            ++warnings;
            pou->AddBoxRecord(owner, 2502, u8("类型'%1'转换为类型'%2'，精度可能丢失！").arg(showName(F), N), true, 2,
                              m_nPinIndex, true);
            return true;
        }
        return conversionError(N);
    }
    QString N = displayType(recognisedDecl(m_textInfo));
    // Two strings match whatever their declared lengths. The source may be known only by its text,
    // as with a result type of STRING(80) and no id, so that form is accepted too. If only one
    // side is a string, the names stay as they are and differ.
    if (O == DT_STRING || N.startsWith(QLatin1String("STRING"), Qt::CaseInsensitive)) {
        if (T == DT_STRING || (T == kUnknownType && F.startsWith(QLatin1String("STRING("), Qt::CaseInsensitive)))
            N = F = QStringLiteral("STRING");
    }
    if (!same(N, F))
        return conversionError(N);
    return true;
}

// ---------------------------------------------------------------------------
// Box: checks
// ---------------------------------------------------------------------------

void CLDBox::SetResultType(const QString& name, int id)
{
    // The result type is kept twice: as name and id for pins and temporaries, and as a constant in
    // m_textInfo for code that asks the box for its type. The text info is reset first, so the
    // name has to be set last. An id of -1, a type without an elementary id, is stored there as 0.
    m_strResultType = name;
    m_nResultType = id;
    m_textInfo.InitElementTextInfo();
    if (CTextInfoConst* c = m_textInfo.NewConstInfo())
        c->type = quint8(qMax(id, 0));
    m_textInfo.SetText(name);
}

void CLDBox::DropResultType()
{
    // Counterpart of SetResultType. Both copies must go together, or a later pass could read a
    // type that belongs to earlier operands.
    m_strResultType.clear();
    m_nResultType = -1;
    m_textInfo.InitElementTextInfo();
}

void CLDBox::SplitConversionName(QString& source, QString& target) const
{
    // INT_TO_REAL splits into INT and REAL; the separator has 4 characters, hence i + 4. TRUNC has
    // no separator and stands for REAL to DINT. For any other name both results stay as the caller
    // set them.
    const int i = m_strText.indexOf(QLatin1String("_TO_"));
    if (i < 0) {
        if (same(m_strText, QStringLiteral("TRUNC"))) {
            source = QStringLiteral("REAL");
            target = QStringLiteral("DINT");
        }
        return;
    }
    source = m_strText.left(i);
    target = m_strText.mid(i + 4);
}

// Detects a box drawn for an interface that has since changed, by comparing pin counts and then
// names in order. The first comparison needs m_nBoxType to be current, and relies on the box kinds
// and POU kinds having the same numbers.
bool CLDBox::CheckPinsAgainstDefinition(const CPOUInfo& info) const
{
    if (m_nBoxType != info.pouType || !info.vars)
        return false;
    const CLocalVarContainer* vars = info.vars;
    // Follows the pins through two declaration lists as if they were joined, leaving out the
    // enable pin. Pins beyond the lists give a null declaration and fail. Declarations left over
    // at the end are not noticed, so the pin count has to be tested separately.
    auto walk = [](const auto& pins, const char* skip, const QList<CBaseDB*>& first, const QList<CBaseDB*>& second) {
        int next = 0;
        for (const auto* pin : pins) {
            if (same(pin->GetPinName(), QLatin1String(skip)))
                continue;
            const CBaseDB* v = next < first.size() ? first.at(next) : second.value(next - first.size());
            ++next;
            if (!v || !same(pin->GetPinName(), v->GetName()))
                return false;
        }
        return true;
    };
    // One pin more than the declarations, for EN: two inputs and one in-out need four pins. The
    // in-outs follow the inputs, and for blocks and programs they appear again after the outputs.
    if (m_inPins.size() != vars->m_inputs.size() + vars->m_inOuts.size() + 1)
        return false;
    if (!walk(m_inPins, "EN", vars->m_inputs, vars->m_inOuts))
        return false;
    // A program box carries its program's interface as a function block box
    // does (the pin builders make both alike).
    if (m_nBoxType == LDBoxFB || m_nBoxType == LDBoxProgram)
        return m_outPins.size() == vars->m_outputs.size() + vars->m_inOuts.size() + 1 &&
               walk(m_outPins, "ENO", vars->m_outputs, vars->m_inOuts);
    if (!vars->m_outputs.isEmpty()) {
        // A function's own outputs stand between ENO and its result pin, in
        // their declaration order, as the pin builder places them.
        if (m_outPins.size() != vars->m_outputs.size() + 2)
            return false;
        return walk(m_outPins.mid(0, m_outPins.size() - 1), "ENO", vars->m_outputs, {}) &&
               same(m_outPins.last()->GetPinName(), m_strText);
    }
    if (m_outPins.size() != 2)
        return false;
    const CLDOutPin* result = m_outPins.last();
    // Without outputs of its own, a function has ENO and its result pin. The result is the pin
    // with index 1, wherever it stands in the list, and the last pin serves only when no pin has
    // that index. It must bear the function's name.
    for (const CLDOutPin* pin : m_outPins)
        if (pin->m_nPinIndex == 1) {
            result = pin;
            break;
        }
    return same(result->GetPinName(), m_strText);
}

// Runs in three stages: the definition, then the single pins, then the type pass. Each stage
// relies on the one before. Pins are looked up in the definition, and the type pass reads the
// operands that the pin checks recognised.
bool CLDBox::CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    if (m_nBoxType != LDBoxOperator) {
        CPOUInfo info;
        if (!CIECPOU::GetPOUInfo(m_strText, info)) {
            ++errors;
            pou->AddBoxRecord(this, 2506, u8("块类型'%1'不存在").arg(m_strText), false, 0, 0);
            return false;
        }
        // The kind is taken from the definition each time, because the name may now belong to
        // another kind of POU than when the box was drawn. The pin comparison and the type pass
        // both depend on it.
        m_nBoxType = info.pouType == 0 ? LDBoxProgram : info.pouType == 1 ? LDBoxFB : LDBoxFunction;
        if (!CheckPinsAgainstDefinition(info)) {
            ++errors;
            pou->AddBoxRecord(this, 2507, u8("函数参数与定义不符"), false, 0, 0);
            return false;
        }
    }
    if (CIECPOU::IsTypeConversionOperator(m_strText)) {
        QString source, target;
        SplitConversionName(source, target);
        // Without a target configuration the general LREAL setting is used and 64-bit types are
        // taken as supported. With a configuration that lacks 64-bit support, LINT_TO_INT is
        // refused for its source and INT_TO_LINT for its target.
        const CTrgCfgInfo* cfg = CAppGlobalFunc::GetTrgCfgInfo();
        const bool lreal = cfg ? cfg->m_supportLReal : CCFGInfo::GetSupportLReal();
        const bool int64 = cfg ? cfg->m_support64Bit : true;
        auto is64 = [](const QString& t) {
            return t == QLatin1String("LINT") || t == QLatin1String("ULINT") || t == QLatin1String("LWORD");
        };
        if ((!lreal && (source == QLatin1String("LREAL") || target == QLatin1String("LREAL"))) ||
            (!int64 && (is64(source) || is64(target)))) {
            ++errors;
            pou->AddBoxRecord(this, 2507, u8("不支持指令'%1'").arg(m_strText), false, 0, 0);
            return false;
        }
    }
    QString scratch;
    // For a function block this recognises the instance, which ResolveType then compares with the
    // block type. The recogniser's message is not needed, because ResolveType makes its own
    // record.
    RecognizeText(pou, scratch);
    if (m_nBoxType == LDBoxFB && IsUnboundVarText(m_strInstance, pou))
        pou->SetPOUHasArr(true);
    // A failed pin does not stop the loops, so one run reports every faulty pin. The type pass is
    // skipped after a failure, since comparing operands that were not recognised would only add
    // misleading records.
    bool ok = true;
    for (CLDInPin* pin : m_inPins)
        if (pin->m_bShown && !pin->CheckErrors(errors, warnings, pass, pou))
            ok = false;
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown && !pin->CheckErrors(errors, warnings, pass, pou))
            ok = false;
    return ok && ResolveType(errors, warnings, pass, pou);
}

// ---------------------------------------------------------------------------
// Box: the type pass
// ---------------------------------------------------------------------------

bool CLDBox::ResolveType(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    // Checks types and declares the temporaries. For functions and operators the result type
    // exists only within this call: it is set by the resolving step, used for the temporaries and
    // the negation test, and then dropped. It can run more than once for a box, as linked pins ask
    // for it again.
    bool result = true;
    if (m_nBoxType == LDBoxFB) {
        AddCrossRecordsOfText(&m_textInfo, pou, this, -1, 0, 3);
        int id = -1;
        QString type;
        dataType(m_textInfo, id, type);
        // The instance must be a variable, and of exactly this block type. The next test looks at
        // an instance reached through an in-out member, and only when this one has passed.
        if (m_textInfo.GetTextType() != TextType::Variable || !same(type, m_strText)) {
            ++errors;
            pou->AddBoxRecord(this, 2513, u8("未关联'%1'类型功能块类型变量").arg(m_strText), true, 0, -1);
            result = false;
        } else if (QString inOut; CIECPOU::ReachesFBInOutMember(&m_textInfo, &inOut)) {
            ++errors;
            pou->AddBoxRecord(this, 2501, inOut, true, 0, -1);
            result = false;
        }
        if (CBaseDB* db = recognisedDecl(m_textInfo); db && db->GetAccess()) {
            ++errors;
            pou->AddBoxRecord(this, 2520, u8("在程序区，不能调用只读功能块实例%1").arg(m_strInstance), false, 0, -1);
            result = false;
        }
    }
    if (m_nBoxType > LDBoxOperator) {
        ++errors;
        pou->AddBoxRecord(this, 2506, u8("块类型'%1'不存在").arg(m_strText), false, 0, -1);
        return false;
    }
    // Every call is listed, whatever its pins' checks gave.
    auto invoke = [&] { pou->GetInvokeArray().append(m_strText); };
    switch (m_nBoxType) {
    case LDBoxProgram:
    case LDBoxFB:
        // The pins of a block are compared only when its instance is sound. The call is still
        // listed afterwards.
        if (result && !ResolveBlockBox(errors, warnings, pou))
            result = false;
        invoke();
        break;
    case LDBoxFunction:
        if (!ResolveFunctionBox(errors, warnings, pass, pou))
            result = false;
        invoke();
        break;
    default:
        if (!ResolveOperatorBox(errors, warnings, pass, pou))
            result = false;
        break;
    }
    if (result) {
        // Must run while the result type is still set, since it gives the temporary its type. If
        // no temporary can be declared, nothing could hold the result and the box fails.
        if (!DeclareBoxTempVars(errors, pou)) {
            DropResultType();
            return false;
        }
        // The test that CLDOutPin::CheckErrors leaves open: a negated flow output of a function or
        // operator under a bracket. Only now does m_textInfo hold the result type. With an INT
        // result the record is made here.
        if (m_nBoxType == LDBoxFunction || m_nBoxType == LDBoxOperator) {
            quint8 in = 255, out = 255;
            GetFlowPinIndices(in, out);
            CLDOutPin* pin = GetOutPin(out);
            if (pin && out != 0 && !IsParentNotBracket(pou) && pin->m_bNegated &&
                !CIECDataTypeInfo::IsAnyBool(m_textInfo.GetIECType())) {
                ++errors;
                pou->AddBoxRecord(this, 2502, u8("只有'BIT'和'BOOL'类型数据可以被置反"), true, 2, out);
                result = false;
            }
        }
    }
    // From here on, others learn the type through the declared temporary. Dropping it also after a
    // failure leaves no stale type for the next pass.
    if (m_nBoxType == LDBoxFunction || m_nBoxType == LDBoxOperator)
        DropResultType();
    bool anyShownOutput = false;
    for (const CLDOutPin* pin : m_outPins)
        anyShownOutput = anyShownOutput || pin->m_bShown;
    if (!anyShownOutput) {
        ++errors;
        pou->AddBoxRecord(this, 2506, u8("块类型'%1'不存在").arg(m_strText), false, 0, -1);
        return false;
    }
    return result;
}

bool CLDBox::ResolveBlockBox(int& errors, int& warnings, CLDPOU* pou)
{
    // Compares the shown pins of a program, block or function with their declarations. A function
    // calls it after setting its result type, because its result pin reads that. Output pin 0 is
    // left out, and all other pins are compared even after a failure.
    if (!FindPOUByName(m_strText.toUpper())) {
        ++errors;
        pou->AddBoxRecord(this, 2506, u8("块类型'%1'不存在").arg(m_strText.toUpper()), false, 0, -1);
        return false;
    }
    bool ok = true;
    for (CLDInPin* pin : m_inPins)
        if (pin->m_bShown && !pin->CheckOperandType(errors, warnings, pou))
            ok = false;
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown && pin->m_nPinIndex > 0 && !pin->CheckOperandType(errors, warnings, pou))
            ok = false;
    return ok;
}

bool CLDBox::ResolveFunctionBox(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    // The return type is set before the pins are compared, since the result pin has no declaration
    // of its own. When the return type is missing, the pins are still compared so that their
    // records appear too.
    CPOU* f = FindPOUByName(m_strText.toUpper());
    if (!f) {
        ++errors;
        pou->AddBoxRecord(this, 2506, u8("块类型'%1'不存在").arg(m_strText), false, 0, -1);
        return false;
    }
    bool result = true;
    const QString returnType = f->GetPOUType() == vp::PouType::Function ? f->GetReturnTypeString() : QString();
    if (returnType.isEmpty()) {
        ++errors;
        pou->AddBoxRecord(this, 2506, u8("块类型'%1'不存在").arg(m_strText), false, 0, -1);
        result = false;
    } else {
        // The id is looked up under the plain name STRING, as the text with a length is not an
        // elementary name. The stored text keeps the length, so a STRING(20) result stays one.
        SetResultType(returnType, CIECDataTypeInfo::GetIECType(returnType.startsWith(QLatin1String("STRING("),
                                                                                       Qt::CaseInsensitive)
                                                                   ? QStringLiteral("STRING")
                                                                   : returnType));
        pass.insert(QString::number(m_nID), 1);
    }
    if (!ResolveBlockBox(errors, warnings, pou))
        result = false;
    if (!result)
        DropResultType();
    return result;
}

QString CLDBox::GetOperatorResultType(CLDPOU*, int& priority) const
{
    // The shifted value in input 1 gives the type; the shift count has no influence on it.
    if (CIECPOU::IsBitShiftOperators(m_strText)) {
        priority = -1;
        const CLDInPin* pin = GetInPin(1);
        return pin ? CIECDataTypeInfo::GetIECType(pin->m_textInfo.GetIECType()) : QString();
    }
    // Input 1 of SEL and MUX selects and is never part of the result, so the search starts at 2.
    // For SEL with a BOOL selector and two INT values only the two INT are compared.
    const bool selector = same(m_strText, QStringLiteral("SEL")) || same(m_strText, QStringLiteral("MUX"));
    QVector<int> ids;
    QStringList names;
    for (int i = selector ? 2 : 1; i < m_inPins.size(); ++i) {
        int id = -1;
        QString name;
        dataType(m_inPins.at(i)->m_textInfo, id, name);
        ids << id;
        names << name;
    }
    // The first pin of the highest priority wins; pins without one replace
    // one another until a typed pin is met.
    const int at = CIECDataTypeInfo::WidestOperand(ids, CIECDataTypeInfo::OperandTie::LaterUntyped, &priority);
    if (at < 0)
        return QString();
    // Only the bare word is returned for a pointer. The type pointed to is added again where it
    // matters, in the output check and in the declaration of the temporary.
    return ids.at(at) == DT_POINTER ? QStringLiteral("POINTER") : names.at(at);
}

bool CLDBox::ResolveOperatorBox(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    // Works out an operator's result type from its operands. The operands are checked for fitness
    // first, then the widest type is found, then each operand is compared with it. Operators with
    // special results adjust the type afterwards, and FinishOperatorResultType applies the
    // family's fixed results.
    if (!CheckOperatorOperands(errors, warnings, pass, pou))
        return false;
    QString type;
    // The operand check allows SUB with its last pointer at input 2 only if input 1 is a pointer
    // as well. This is therefore the difference of two pointers, a DINT. For a pointer minus an
    // integer, the recorded input is 1 and the branch below gives a pointer.
    if (m_bPointerArith && same(m_strText, QStringLiteral("SUB")) && m_nPointerOperand == 2) {
        type = QStringLiteral("DINT");
        SetResultType(type, DT_DINT);
        pass.insert(QString::number(m_nID), 1);
    } else {
        int priority = -1;
        type = GetOperatorResultType(pou, priority);
        // When all that decides is ZO, a real type has to be chosen: BOOL for logic operators,
        // BYTE for the rest. MOVE keeps ZO so that its output is compared with the constant's own
        // type first.
        if (type == QLatin1String("ZO") && !same(m_strText, QStringLiteral("MOVE")))
            type = CIECPOU::IsLogicOperators(m_strText) ? QStringLiteral("BOOL") : QStringLiteral("BYTE");
        if (type == QLatin1String("BIT"))
            type = QStringLiteral("BOOL");
        if (type.isEmpty()) {
            // No dialog in a check (a console compile would wait): the
            // operator's record, and the box fails.
            ++errors;
            pou->AddBoxRecord(this, 2502, u8("操作符的中间变量的类型出现了异常"), true, 0, -1);
            return false;
        }
        // The value 10 marks a user-defined enumeration. Its name has no elementary id, so this
        // mark is what later turns the id into DT_ENUM, both here and in
        // CheckOperandsAgainstResult.
        auto enumPriority = [&](const QString& name) {
            if (!CIECDataTypeInfo::IsSimpleType(name) && CIECPOU::GetUserTypeKind(name, false) == DT_ENUM)
                priority = 10;
        };
        enumPriority(type);
        // The outcome is kept until the result type has been worked out, and then the type is
        // dropped again on failure. MOD, VAL and ADR are compared with the widest operand type,
        // not with the special type set below.
        const bool ok = CheckOperandsAgainstResult(errors, warnings, type, pou, priority);
        if (same(m_strText, QStringLiteral("MOD"))) {
            // The result of MOD takes the type of its first input, whatever the widest operand
            // was.
            if (const CLDInPin* p = GetInPin(1))
                type = CIECDataTypeInfo::GetIECType(p->m_textInfo.GetIECType());
        } else if (same(m_strText, QStringLiteral("VAL"))) {
            int id = -1;
            if (const CLDInPin* p = GetInPin(1))
                dataType(p->m_textInfo, id, type);
            // What the pointer points to.
            if (type.startsWith(QLatin1String("POINTER TO "), Qt::CaseInsensitive))
                type = type.mid(11).trimmed();
            // A string's length is taken from the output variable when that is a string too: a
            // pointer to STRING(80) with a STRING(20) target gives STRING(20).
            if (const CLDOutPin* o = GetOutPin(1); o && type.startsWith(QLatin1String("STRING"))) {
                QString outName;
                dataType(o->m_textInfo, id, outName);
                if (outName.startsWith(QLatin1String("STRING")))
                    type = outName;
            }
            // Repeated because the type has changed: what the pointer points to may be an
            // enumeration, which the first call could not see in the pointer's own type.
            enumPriority(type);
        } else if (same(m_strText, QStringLiteral("ADR"))) {
            type = QStringLiteral("POINTER");
        }
        int id = CIECDataTypeInfo::GetIECType(type);
        if (priority == 10 && id == -1)
            id = DT_ENUM;
        SetResultType(type, id);
        pass.insert(QString::number(m_nID), 1);
        if (!ok) {
            DropResultType();
            return false;
        }
    }
    // Applies the results fixed by the operator's family and compares output 1. The result type is
    // kept only if that succeeds.
    if (!FinishOperatorResultType(pou, type, errors, warnings)) {
        DropResultType();
        return false;
    }
    return true;
}

bool CLDBox::FinishOperatorResultType(CLDPOU* pou, const QString& typeName, int& errors, int& warnings)
{
    // Replaces the provisional result type where the operator decides it and then compares the
    // output. Families without a case here, such as Selection and Logic, keep the type the caller
    // set.
    QString type = typeName;
    switch (familyOf(m_strText)) {
    case Family::Conversion: {
        QString source, target;
        SplitConversionName(source, target);
        // The text gets a length because a temporary string needs one. The id is looked up from
        // the plain target name, which is the one that can be found as an elementary type.
        type = target == QLatin1String("STRING") ? QStringLiteral("STRING(80)") : target;
        SetResultType(type, CIECDataTypeInfo::GetIECType(target));
        break;
    }
    case Family::Shift:
        if (const CLDInPin* p = GetInPin(1)) {
            int id = -1;
            dataType(p->m_textInfo, id, type);
            SetResultType(type, id);
        }
        break;
    case Family::Comparison: SetResultType(QStringLiteral("BOOL"), DT_BOOL); break;
    case Family::Math:
        // ABS keeps the type of its operand. The other mathematical functions return the one type
        // the project uses for them, whatever was put in.
        if (!same(m_strText, QStringLiteral("ABS"))) {
            const int m = CIECPOU::GetBasicMathReturnType();
            SetResultType(CIECDataTypeInfo::GetIECType(m), m);
        }
        break;
    default:
        if (same(m_strText, QStringLiteral("SIZEOF")))
            SetResultType(QStringLiteral("WORD"), DT_WORD);
        break;
    }
    CLDOutPin* out = GetOutPin(1);
    // The output pin reads the result type from the box, so this must follow the switch above. A
    // hidden output or a missing pin has nothing to compare.
    const bool ok = !out || !out->m_bShown || out->CheckOperandType(errors, warnings, pou);
    // Changed only after the output comparison, which still sees ZO. The temporary declared later
    // gets a real type, BOOL.
    if (m_nResultType == DT_ZO)
        SetResultType(m_strResultType, DT_BOOL);
    return ok;
}

bool CLDBox::IsConstantZero(const CElementTextInfo* info)
{
    // Used for divisors. Only constants and enumeration values can be judged, so a variable gives
    // false, as does a constant of a type that is not listed.
    if (!info)
        return false;
    if (info->GetTextType() == TextType::EnumConst) {
        const CTextInfoEnumConst* e = info->GetEnumConstInfo();
        return e && e->value == 0;
    }
    const CTextInfoConst* c = info->GetTextType() == TextType::Const ? info->GetConstInfo() : nullptr;
    if (!c)
        return false;
    // The value is a union, so the member of the type's own width has to be read. Signed and
    // unsigned types can share a case because zero has the same bits in both.
    switch (c->type) {
    case DT_INT:
    case DT_WORD:
    case DT_UINT: return c->value.u16 == 0;
    case DT_BYTE:
    case DT_SINT:
    case DT_USINT:
    case DT_ZO: return c->value.u8 == 0;
    case DT_DINT:
    case DT_DWORD:
    case DT_UDINT: return c->value.u32 == 0;
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: return c->value.u64 == 0;
    // The limits are the smallest normal values of the two formats. Anything below them counts as
    // zero: a REAL of 1e-40 is zero here, while 1e-30 is not.
    case DT_REAL: return qAbs(c->value.f32) < 1.1754944e-38f;
    case DT_LREAL: return qAbs(c->value.f64) < 2.2250738585072014e-308;
    default: return false;
    }
}

bool CLDBox::HasTimeInput() const
{
    // Starts at 1 to leave out the enable input. Only DT_TIME itself counts, not the other types
    // that IsAnyTime may accept.
    for (int i = 1; i < m_inPins.size(); ++i)
        if (m_inPins.at(i)->m_textInfo.GetIECType() == DT_TIME)
            return true;
    return false;
}

bool CLDBox::CheckOperatorOperands(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    // Decides whether each operand suits the operator at all, before any common type is sought.
    // Most failures only clear result and let the loop go on, so that every pin is reported. For
    // ADD and SUB it also finds out where the pointers are, which the result type and the
    // temporary depend on later.
    const Family family = familyOf(m_strText);
    if (family == Family::None)
        return true;
    const bool arithmetic = family == Family::Arithmetic;
    const bool addSub = same(m_strText, QStringLiteral("ADD")) || same(m_strText, QStringLiteral("SUB"));
    // The type pass can run again for the same box, so marks left from earlier operands must be
    // cleared before the pointers are counted.
    if (arithmetic) {
        m_bPointerArith = false;
        m_nPointerOperand = -1;
    }
    QString source, target;
    if (family == Family::Conversion)
        SplitConversionName(source, target);
    const int mathType = CIECPOU::GetBasicMathReturnType();
    const QString useDetail = u8(" '%1'类型不能参与'%2'操作");
    bool result = true;
    int pointers = 0;
    const bool underBracket = !IsParentNotBracket(pou);
    for (CLDInPin* pin : m_inPins) {
        const int index = pin->m_nPinIndex;
        // The enable input is examined only when it is shown on a box under a bracket. In a rung
        // it carries the power and has no type to compare.
        if (index == 0 && !(pin->m_bShown && underBracket))
            continue;
        // The linked element has to be resolved before this pin's type is read. If it fails, its
        // own records explain why, and further records for this box would add nothing.
        if (CLDElement* linked = pin->LinkedElement(pou))
            if (!linked->ResolveType(errors, warnings, pass, pou))
                return false;
        const CElementTextInfo& info = pin->m_textInfo;
        int id = -1;
        QString name;
        dataType(info, id, name);
        const QString typeName = pinTypeName(info);
        // Without a type name the operand itself is invalid, so that is reported in place of the
        // given detail. Recording does not leave the loop.
        auto fail = [&](const QString& detail, int recordIndex = 2502) {
            ++errors;
            pou->AddBoxRecord(this, recordIndex, typeName.isEmpty() ? u8("输入数据无效") : detail, true, 1, index);
            result = false;
        };
        if (index == 0) {
            if (!CIECDataTypeInfo::IsAnyBool(id)) {
                fail(u8("不能将'%1'类型转换为'%2'类型").arg(showName(typeName), QStringLiteral("BOOL")));
                if (family == Family::Conversion)
                    return false;
            }
            continue;
        }
        const bool number = CIECDataTypeInfo::IsAnyReal(id);
        const bool time = CIECDataTypeInfo::IsAnyTime(id);
        const bool boolean = CIECDataTypeInfo::IsAnyBool(id);
        switch (family) {
        case Family::Math: {
            if (!number) {
                fail(useDetail.arg(typeName, m_strText));
                break;
            }
            const int c = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, mathType);
            if (c == TM_NotAssignable) {
                fail(u8("不能将'%1'类型转换为'%2'类型").arg(showName(typeName), CIECDataTypeInfo::GetIECType(mathType)));
            } else if (c == TM_PrecisionLoss) {
                ++warnings;
                pou->AddBoxRecord(this, 2502,
                                  u8("类型'%1'转换为类型'%2'，精度可能丢失！").arg(showName(typeName),
                                                                              CIECDataTypeInfo::GetIECType(mathType)),
                                  true, 1, index, true);
            }
            break;
        }
        case Family::Conversion: {
            // The operand only has to be assignable to the source type in the operator's name, not
            // equal to it. Loss of precision is a warning. A conversion has a single operand, so
            // each outcome but the assignable one returns at once.
            const int c = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, CIECDataTypeInfo::GetIECType(source));
            if (c == TM_Assignable)
                break;
            if (c == TM_PrecisionLoss) {
                ++warnings;
                pou->AddBoxRecord(this, 2502, u8("类型'%1'转换为类型'%2'，精度可能丢失！").arg(showName(typeName), source),
                                  true, 1, index, true);
                return true;
            }
            fail(u8("不能将'%1'类型转换为'%2'类型").arg(showName(typeName), source));
            return false;
        }
        case Family::Selection: {
            const bool sel = same(m_strText, QStringLiteral("SEL"));
            const bool mux = same(m_strText, QStringLiteral("MUX"));
            // Input 1 is BOOL for SEL and an integer for MUX. The remaining inputs may be numbers
            // or times, and booleans only for these two; the other selection operators refuse
            // booleans.
            if (index == 1 && sel) {
                if (!boolean)
                    fail(u8("不能将'%1'类型转换为'%2'类型").arg(showName(typeName), QStringLiteral("BOOL")));
            } else if (index == 1 && mux) {
                if (!CIECDataTypeInfo::IsAnyInt(id))
                    fail(u8("不能将'%1'类型转换为'%2'类型").arg(showName(typeName), u8("整数")));
            } else if (!(number || time || ((sel || mux) && boolean))) {
                fail(useDetail.arg(typeName, m_strText));
            }
            break;
        }
        case Family::Logic:
            if (!(CIECDataTypeInfo::IsBitShiftType(id) || boolean))
                fail(u8("只有'ANY_BIT'类型可以作为'%1'的输入").arg(m_strText));
            break;
        case Family::Comparison:
            if (!(number || time || boolean || id == DT_STRING))
                fail(useDetail.arg(typeName, m_strText));
            break;
        case Family::Shift:
            if (!CIECDataTypeInfo::IsAnyInt(id))
                fail(useDetail.arg(typeName, m_strText));
            break;
        case Family::Arithmetic: {
            bool accepted = false;
            if (addSub) {
                // The index of the last pointer is kept. With the count it tells the cases apart
                // after the loop: one pointer at 1, one at 2, or two of them.
                if (id == DT_POINTER) {
                    ++pointers;
                    m_nPointerOperand = index;
                    accepted = true;
                } else {
                    accepted = number || id == DT_TIME;
                }
            } else if (same(m_strText, QStringLiteral("MUL"))) {
                accepted = number || id == DT_TIME;
            } else if (same(m_strText, QStringLiteral("DIV"))) {
                accepted = number;
            } else if (same(m_strText, QStringLiteral("MOD"))) {
                accepted = CIECDataTypeInfo::IsAnyInt(id);
            } else {
                // MOVE and SIZEOF do not calculate, so they also take arrays, structures, strings
                // and pointers. Id 24 is the one that function block temporaries receive in
                // DeclareBoxTempVars.
                accepted = number || time || boolean || id == DT_ARRAY || id == DT_STRUCT || id == 24 ||
                           id == DT_POINTER || id == DT_STRING;
            }
            if (!accepted) {
                fail(useDetail.arg(typeName, m_strText));
                break;
            }
            // Input 1 is the dividend and may be zero; from input 2 on, the operands divide. A
            // variable's value is not known at this point, so only constants are refused.
            const bool divides = same(m_strText, QStringLiteral("DIV")) || same(m_strText, QStringLiteral("MOD"));
            if (divides && index >= 2 &&
                (info.GetTextType() == TextType::Const || info.GetTextType() == TextType::EnumConst) &&
                IsConstantZero(&info))
                fail(u8("除数不能为0"), 2508);
            break;
        }
        // An address needs a place in memory that can be pointed to. Constants have none, and
        // neither a pointer operand nor a bit, alone or in an array, is accepted.
        case Family::Adr: {
            const int type = info.GetTextType();
            if (type == TextType::Const || type == TextType::EnumConst || type == TextType::StringConst)
                fail(u8("常量不能取地址"));
            else if (id == DT_POINTER)
                fail(u8("'%1'不能作为'%2'操作的输入").arg(QStringLiteral("POINTER"), m_strText));
            else if (isBitOperand(info))
                fail(u8("'%1'不能作为'%2'操作的输入").arg(QStringLiteral("BIT"), m_strText));
            break;
        }
        case Family::Val:
            if (id != DT_POINTER)
                fail(u8("只有'POINTER'类型变量才能取值"));
            break;
        case Family::None: break;
        }
    }
    // ADD takes one pointer at any input; two have no meaning. SUB takes a pointer first,
    // optionally with a second one: p - 1 and p - q pass, but 1 - p is refused.
    if (arithmetic && addSub && pointers > 0) {
        const bool add = same(m_strText, QStringLiteral("ADD"));
        bool misuse = false;
        if (add)
            misuse = pointers > 1;
        else if (pointers == 1)
            misuse = m_nPointerOperand == 2;
        if (misuse) {
            ++errors;
            pou->AddBoxRecord(this, 2502, u8("'%1'类型参与'%2'运算方式有误").arg(QStringLiteral("POINTER"), m_strText), true,
                              0, 0);
            result = false;
        } else if (result || pointers == 2) {
            // Set only for a valid form. It tells ResolveOperatorBox, CheckOperandsAgainstResult
            // and DeclareBoxTempVars to treat the result by the rules for pointers.
            m_bPointerArith = true;
        }
    }
    return result;
}

bool CLDBox::CheckOperandsAgainstResult(int& errors, int&, const QString& resultType, CLDPOU* pou, int priority)
{
    // Compares each operand with the common type found from all of them. The families left out
    // here take their result from a fixed type or from input 1 alone, so no common type exists to
    // compare with.
    const Family family = familyOf(m_strText);
    if (family == Family::Math || family == Family::Conversion || family == Family::Shift || family == Family::None)
        return true;
    const bool selector = same(m_strText, QStringLiteral("SEL")) || same(m_strText, QStringLiteral("MUX"));
    // An id of -1 means the result is not an elementary type, and the operands are then compared
    // by name. An enumeration is the exception: its name has no id either, but the mark 10
    // supplies one.
    int r = CIECDataTypeInfo::GetIECType(resultType);
    if (priority == 10)
        r = DT_ENUM;
    QString result = resultType;
    bool ok = true;
    int firstId = -1;
    QString firstName;
    const bool mulTime = same(m_strText, QStringLiteral("MUL")) && HasTimeInput();
    for (int i = selector ? 2 : 1; i < m_inPins.size(); ++i) {
        const CLDInPin* pin = m_inPins.at(i);
        int id = -1;
        QString name;
        dataType(pin->m_textInfo, id, name);
        if (id == DT_ARRAY)
            if (auto* a = qobject_cast<CArrayDB*>(recognisedDecl(pin->m_textInfo)))
                name = a->GetArrayShowType();
        if (i == 1) {
            firstId = id;
            firstName = name;
        }
        bool pass = true;
        bool misuse = false;
        if (r == -1) {
            // Strings of different lengths are the same type for this comparison: STRING(20) and
            // STRING(80) both become STRING.
            auto norm = [](const QString& n) {
                return n.startsWith(QLatin1String("STRING("), Qt::CaseInsensitive) ? QStringLiteral("STRING") : n;
            };
            pass = same(norm(name), norm(result));
        } else if (mulTime) {
            result = firstName;
            const bool wide = id == DT_LINT || id == DT_ULINT || id == DT_LWORD;
            if (firstId == DT_TIME && i == 1) {
                pass = true;
            } else if (firstId == DT_TIME && CIECDataTypeInfo::IsAnyInt(id) && !wide) {
                pass = true;
            } else if (firstId == DT_TIME && wide) {
                pass = false;
            } else {
                const int c = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, firstId);
                if (c == TM_NotAssignable) {
                    pass = false;
                    misuse = id == DT_TIME;
                } else if (id == DT_TIME && firstId == DT_TIME) {
                    pass = false;
                    misuse = true;
                }
            }
        } else {
            // In pointer arithmetic the integer is an offset and need not be assignable to a
            // pointer, so p + 4 passes although the result type is POINTER.
            pass = CIECDataTypeInfo::CanFormerBeAssignedToLatter(id, r) != TM_NotAssignable ||
                   (m_bPointerArith && CIECDataTypeInfo::IsAnyInt(id));
        }
        if (pass)
            continue;
        ++errors;
        const QString pinName = id == DT_POINTER ? QStringLiteral("POINTER") : showName(name);
        QString detail;
        if (name.isEmpty())
            detail = u8("输入数据无效");
        else if (misuse)
            detail = u8("'%1'类型参与'%2'运算方式有误").arg(pinName, m_strText);
        else
            detail = u8("不能将'%1'类型转换为'%2'类型").arg(pinName, result);
        pou->AddBoxRecord(this, 2502, detail, true, 1, pin->m_nPinIndex);
        ok = false;
    }
    return ok;
}

bool CLDBox::DeclareBoxTempVars(int& errors, CLDPOU* pou)
{
    // Declares the variables that hold the box's result and enable state between evaluation steps.
    // They are named after the POU and the box id, so later text can find them. The result type
    // must still be set, since name and id are both read from it.
    auto declare = [&](int id) { return DeclareIntermediateVar(id, m_nID, false, pou, m_strResultType); };
    auto registerVar = [&](CBaseDB* var) {
        var->SetName(MakeTempVarName(pou->GetPOUName(), m_nID));
        var->SetAccess(false);
        var->SetRefID(4);
        var->SetNeedForce(false);
        // A true answer hands the variable over to the POU. If the POU does not take it, it is
        // still owned here and has to be deleted. Both cases count as success.
        if (!pou->AddBoxVarToPOUTempVarMap(var))
            delete var;
        return true;
    };
    auto pointerTo = [&](const CLDInPin* pin) {
        int id = -1;
        QString name;
        dataType(pin->m_textInfo, id, name);
        // The temporary points to what a pointer operand points to.
        auto* p = new CPointerDB(MakeTempVarName(pou->GetPOUName(), m_nID), pointedTo(id, name));
        p->SetTypeID(DT_POINTER);
        return registerVar(p);
    };
    bool result = true;
    if (m_nBoxType == LDBoxFunction) {
        CPOU* f = FindPOUByName(m_strText.toUpper());
        // Only the lookup of the id uses the plain name. The text with its length still reaches
        // the declaration through m_strResultType.
        QString text = f ? f->GetReturnTypeString() : QString();
        if (text.startsWith(QLatin1String("STRING("), Qt::CaseInsensitive))
            text = QStringLiteral("STRING");
        result = declare(CIECDataTypeInfo::GetIECType(text));
        if (!result) {
            // A result that no temporary can hold is reported, not counted
            // silently: the box could not be compiled.
            ++errors;
            pou->AddBoxRecord(this, 2502, u8("函数的返回值类型出现了异常"), true, 0, -1);
            return false;
        }
    } else if (m_nBoxType == LDBoxOperator) {
        const int id = m_nResultType;
        const bool move = same(m_strText, QStringLiteral("MOVE"));
        // Types without an elementary id need a declaration built for their kind. MOVE copies the
        // operand's declaration, ADR makes a pointer to the operand's type, and VAL builds what
        // the pointer points to.
        if (id == -1) {
            const CLDInPin* in1 = GetInPin(1);
            if (move && in1 && in1->m_textInfo.GetTextType() == TextType::Variable) {
                CBaseDB* like = recognisedDecl(in1->m_textInfo);
                // For an operand with id 24 the POU is asked whether it may contain a variable of
                // this type at all. The VAL branch asks the same for function blocks, so that no
                // temporary is declared that cannot be defined there.
                if (like && like->GetTypeID() == 24 && !pou->TypeCanBeDefined(m_strResultType)) {
                    ++errors;
                    pou->AddBoxRecord(this, 2521, u8("声明'%1'类型中间变量时发生死锁").arg(m_strResultType), true, 0, -1);
                    return false;
                }
                result = like && registerVar(like->Copy());
            } else if (move && in1 && in1->m_textInfo.GetTextType() == TextType::StringConst) {
                result = declare(DT_STRING);
            } else if (move) {
                result = declare(DT_INT);
            } else if (same(m_strText, QStringLiteral("ADR"))) {
                if (!in1)
                    result = false;
                else
                    result = pointerTo(in1);
            } else if (same(m_strText, QStringLiteral("VAL"))) {
                // The pointed-to type is known only by name, so its kind decides how the temporary
                // is built. Blocks and structures get their members from the named type, while an
                // enumeration is held in an INT.
                const int kind = CIECPOU::GetUserTypeKind(m_strResultType, false);
                if (kind == DT_FB) {
                    if (!pou->TypeCanBeDefined(m_strResultType)) {
                        ++errors;
                        pou->AddBoxRecord(this, 2521, u8("声明'%1'类型中间变量时发生死锁").arg(m_strResultType), true, 0,
                                          -1);
                        return false;
                    }
                    auto* fb = new CFunctionBlockDB;
                    fb->FillMemByType(m_strResultType);
                    fb->SetType(m_strResultType);
                    fb->SetTypeID(24);
                    result = registerVar(fb);
                } else if (kind == DT_STRUCT) {
                    auto* st = new CStructDB;
                    st->FillMemByType(m_strResultType);
                    st->SetType(m_strResultType);
                    st->SetTypeID(DT_STRUCT);
                    result = registerVar(st);
                } else if (kind == DT_ENUM) {
                    result = declare(DT_INT);
                } else if (m_strResultType.startsWith(QLatin1String("STRING("), Qt::CaseInsensitive)) {
                    result = declare(DT_STRING);
                } else if (m_strResultType.startsWith(QLatin1String("ARRAY"), Qt::CaseInsensitive)) {
                    // What an array pointer points to: an array of that declaration.
                    vp::VarRecord record;
                    record.name = MakeTempVarName(pou->GetPOUName(), m_nID);
                    record.typeText = m_strResultType;
                    int err = 0;
                    CBaseDB* array = vp::makeVariable(record, err);
                    result = array && registerVar(array);
                } else {
                    // Other kinds have no temporary here.
                    result = false;
                }

            } else {
                result = declare(CIECPOU::IsTypeConversionOperator(m_strText) ? DT_STRING : DT_INT);
            }
        } else if (id == DT_POINTER && (move || same(m_strText, QStringLiteral("ADR")))) {
            // A pointer to what the operand is (an instance, a structure, an
            // array as well as an elementary value).
            const CLDInPin* in1 = GetInPin(1);
            result = in1 && pointerTo(in1);
        } else if (!m_bPointerArith) {
            result = declare(id);
        } else {
            // For ADD the pointer may stand at any input, so the recorded one is used; SUB has it
            // at input 1. When SUB recorded input 2, both operands are pointers and the difference
            // is held in a DINT.
            const bool add = same(m_strText, QStringLiteral("ADD"));
            const CLDInPin* pointerPin = GetInPin(add ? m_nPointerOperand : 1);
            if (m_inPins.size() < 2)
                result = false;
            else if (!pointerPin)
                result = true;
            else if (add || m_nPointerOperand == 1)
                result = pointerTo(pointerPin);
            else
                result = declare(DT_DINT);
        }
        if (!result) {
            ++errors;
            pou->AddBoxRecord(this, 2502, u8("操作符的中间变量的类型出现了异常"), true, 0, -1);
            return false;
        }
    }
    // A second, boolean variable for the enable state, needed as soon as either EN or ENO is
    // shown. The argument true tells it apart from the result variable of the same box, which is
    // declared with false.
    const CLDInPin* en = GetInPin(0);
    const CLDOutPin* eno = GetOutPin(0);
    if (result && ((en && en->m_bShown) || (eno && eno->m_bShown)))
        result = DeclareIntermediateVar(DT_BOOL, m_nID, true, pou, m_strResultType);
    if (!result)
        ++errors;
    return result;
}

void CLDBox::PromoteTempVarType(int& type, CLDPOU*) const
{
    // Widens the type that a temporary is declared with, so that it can hold what the operator
    // computes. The type is changed in place, and operators not named here leave it as it is.
    const Family family = familyOf(m_strText);
    if (family == Family::Shift) {
        if (type == DT_ZO || type == DT_BOOL)
            type = DT_BYTE;
        return;
    }
    if (same(m_strText, QStringLiteral("MOD"))) {
        const CLDInPin* a = GetInPin(1);
        const CLDInPin* b = GetInPin(2);
        // With a second input, the types of both operands decide. Without one, the given type
        // stands for both.
        const int ta = a ? a->m_textInfo.GetIECType() : type;
        const int tb = b ? b->m_textInfo.GetIECType() : ta;
        type = CIECPOU::GetMODIECDataTypePromoted(b ? ta : type, b ? tb : type);
        return;
    }
    if (same(m_strText, QStringLiteral("ADD")) || same(m_strText, QStringLiteral("SUB")) ||
        same(m_strText, QStringLiteral("MUL")) || same(m_strText, QStringLiteral("DIV")) || family == Family::Selection) {
        type = CIECPOU::GetIECDataTypePromoted(type);
        return;
    }
    // Tested before the Math family, so the general rule below does not reach ABS, whose result
    // follows its operand.
    if (same(m_strText, QStringLiteral("ABS"))) {
        type = CIECDataTypeInfo::GetABSTempVarType(type);
        return;
    }
    if (family == Family::Math) {
        const int m = CIECPOU::GetBasicMathReturnType();
        // The function's return type and the given type are weighed together, the widest first:
        // LREAL, then REAL, then a signed integer as DINT, and otherwise UDINT. A REAL return type
        // with an INT gives REAL; an INT return type with a UINT gives DINT.
        if (m == DT_LREAL || type == DT_LREAL)
            type = DT_LREAL;
        else if (m == DT_REAL || type == DT_REAL)
            type = DT_REAL;
        else if (m == DT_INT || m == DT_DINT || m == DT_SINT || type == DT_INT || type == DT_DINT || type == DT_SINT)
            type = DT_DINT;
        else
            type = DT_UDINT;
    }
}

void CLDBox::CreateVarInfo(CLDPOU* pou)
{
    // Recognises the box's own text first and then the shown pins. No records are made, and no
    // types are compared.
    QString error;
    RecognizeText(pou, error);
    for (CLDInPin* pin : m_inPins)
        if (pin->m_bShown)
            pin->CreateVarInfo(pou);
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown)
            pin->CreateVarInfo(pou);
}

// ---------------------------------------------------------------------------
// Assignment element
// ---------------------------------------------------------------------------

bool CLDBracket::CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    // Mode 1 stands for a linked box: the box makes all checks, its type pass included, and this
    // element only takes over the variable of its flow output. Otherwise the input is checked
    // first, then the outputs, and a temporary is declared that holds the assigned value.
    if (m_nMode == 1) {
        CLDBox* box = LinkedBox(pou);
        if (!box)
            return true;
        const bool ok = box->CheckErrors(errors, warnings, pass, pou);
        if (ok) {
            quint8 in = 255, out = 255;
            box->GetFlowPinIndices(in, out);
            CLDOutPin* pin = box->GetOutPin(out);
            if (CBaseDB* output = pin ? box->FunctionOutputOf(pin) : nullptr) {
                // A function's own output feeds the outer pin from a scratch
                // variable without a name here: this element's intermediate
                // variable of the output's declaration gives its type.
                const QString name = MakeTempVarName(pou->GetPOUName(), m_nID);
                CBaseDB* copy = output->Copy();
                copy->SetName(name);
                copy->SetAccess(false);
                copy->SetRefID(4);
                if (!pou->AddBoxVarToPOUTempVarMap(copy))
                    delete copy;
                RecognizeTempOrText(name, pou, &m_textInfo);
            } else if (CBaseDB* d = pin ? pin->LookupVarDB(box, pou) : nullptr) {
                // An output of a block is a member of its instance, so instance T1 with output Q
                // gives T1.Q. Pin 0 is not such a member and keeps its plain name.
                QString name = d->GetName();
                if (box->GetBoxType() == LDBoxFB && out != 0)
                    name = box->GetInstanceName() + QLatin1Char('.') + name;
                RecognizeTempOrText(name, pou, &m_textInfo);
            }
        }
        return ok;
    }
    if (!m_pInPin || !m_pInPin->CheckErrors(errors, warnings, pass, pou))
        return false;
    bool ok = true;
    // All outputs are checked even when one fails, so each gets its record. The temporary below is
    // declared only when all of them are valid.
    for (CLDOutPin* pin : m_outPins)
        if (!pin->CheckErrors(errors, warnings, pass, pou))
            ok = false;
    if (!ok)
        return false;
    // A linked input already has a variable. This element declares none of its own and takes over
    // the full name of that one, so both refer to the same value.
    if (CLDElement* linked = m_pInPin->LinkedElement(pou)) {
        RecognizeTempOrText(qualifiedName(linked->TextInfo()), pou, &m_textInfo);
        return true;
    }
    const int iec = m_pInPin->m_textInfo.GetIECType();
    int id = -1;
    QString typeName;
    dataType(m_pInPin->m_textInfo, id, typeName);
    if (CIECDataTypeInfo::IsSimpleType(iec)) {
        // The temporary needs a type that can stand alone: an enumeration is held as INT, and BIT
        // and ZO become BOOL. The type of the input operand itself is not changed.
        if (id == DT_ENUM)
            id = DT_INT;
        if (id == DT_BIT || id == DT_ZO)
            id = DT_BOOL;
        if (id == DT_POINTER) {
            // A pointer needs its target type, which DeclareIntermediateVar is not given here, so
            // the variable is built directly. As with the box's temporaries, the POU owns it once
            // taken, and otherwise it is deleted.
            auto* p = new CPointerDB(MakeTempVarName(pou->GetPOUName(), m_nID), pointedTo(id, typeName));
            p->SetTypeID(DT_POINTER);
            p->SetAccess(false);
            p->SetRefID(4);
            p->SetInitValue(QStringLiteral("0"));
            p->SetNeedForce(false);
            if (!pou->AddBoxVarToPOUTempVarMap(p))
                delete p;
        } else {
            DeclareIntermediateVar(id, m_nID, false, pou, QString());
        }
    } else if (m_pInPin->m_textInfo.GetTextType() == TextType::StringConst) {
        DeclareIntermediateVar(id, m_nID, false, pou, typeName);
    } else if (CBaseDB* like = recognisedDecl(m_pInPin->m_textInfo)) {
        // Arrays, structures and other declared types have no elementary id, so the operand's
        // declaration is copied with its members and limits. The copy must be made writable, since
        // the original may be read-only.
        CBaseDB* copy = like->Copy();
        copy->SetName(MakeTempVarName(pou->GetPOUName(), m_nID));
        copy->SetAccess(false);
        copy->SetRefID(4);
        if (!pou->AddBoxVarToPOUTempVarMap(copy))
            delete copy;
    }
    // Has to follow the declaration, because the text info is filled by looking the temporary up
    // by its name.
    RecognizeTempOrText(MakeTempVarName(pou->GetPOUName(), m_nID), pou, &m_textInfo);
    // Linked into a pin, the owner's type pass asks this element; in a rung
    // nobody else does.
    const CLDElement* parent = pou->GetElement(m_nParentID);
    if (!parent || (parent->GetKind() != LDBox && parent->GetKind() != LDBracket))
        return ResolveType(errors, warnings, pass, pou);
    return ok;
}

bool CLDBracket::ResolveType(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    // Only an assignment in mode 2 has types to compare. For mode 1 the linked box has already run
    // its own type pass from within CheckErrors.
    if (m_nMode != 2 || !m_pInPin)
        return true;
    // Resolved first, because the outputs are compared with the type of the input, and that comes
    // from the linked element.
    if (CLDElement* linked = m_pInPin->LinkedElement(pou))
        if (!linked->ResolveType(errors, warnings, pass, pou))
            return false;
    bool ok = true;
    for (CLDOutPin* pin : m_outPins)
        if (!pin->CheckOperandType(errors, warnings, pou))
            ok = false;
    return ok;
}

void CLDBracket::CreateVarInfo(CLDPOU* pou)
{
    if (m_nMode == 1) {
        if (CLDBox* box = LinkedBox(pou))
            box->CreateVarInfo(pou);
        return;
    }
    if (m_pInPin)
        m_pInPin->CreateVarInfo(pou);
    for (CLDOutPin* pin : m_outPins)
        pin->CreateVarInfo(pou);
}
