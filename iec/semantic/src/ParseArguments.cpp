// Whether one argument of a user function call fits the formal parameter it
// supplies: inputs by value, in-out parameters by reference, which asks for
// a variable of exactly the parameter's type.
#include <iec/CIECParse.h>

#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>

#include "ParseSupport.h"
#include <iec/CIEC2STPOU.h>

#include <projdata/CBaseDB.h>

using vp::iec::semantic::isClass;

// Runs the recogniser on the text in the context of the current POU and hands back the declaration
// it found. The result starts as null, so callers test it before they read a type from it. The
// element record serves the recogniser alone and is dropped on return.
CBaseDB* CIECParse::RecognizedDeclaration(const QString& text)
{
    CElementTextInfo record;
    CBaseDB* found = nullptr;
    CRecognizeData recogniser(text, m_pPOU, found, &record);
    recogniser.RecognizeData();
    return found;
}

// The tests run from the special kinds of parameter to the plain ones, and the order matters:
// pointers, structures and arrays have returned before the base type is worked out, so the tail
// does not meet them.
bool CIECParse::IsMatchFunParamTypeHelper(CBaseDB* parameter, tagSemanticItem argument, bool byReference)
{
    if (!parameter)
        return false;
    const bool enumConstant = argument.dimCount == 0 && argument.typeCode == BT_ENUM && !argument.isEnumVar;
    // An in-out parameter needs a variable to refer to. An enumeration constant is tested apart
    // from the operand kind, since its kind alone does not tell it from a variable.
    if (byReference && (argument.operandKind != OperandKind::Variable || enumConstant))
        return false;

    if (byReference && isClass<CFunctionBlockDB>(parameter))
        return argument.typeCode == BT_MULTI &&
               argument.typeName.compare(parameter->GetType(), Qt::CaseInsensitive) == 0;

    const bool pointerParameter = isClass<CPointerDB>(parameter);
    if (pointerParameter != argument.isPointer)
        return false;
    if (pointerParameter) {
        if (!byReference)
            return true;  // the targets are not compared
        const QString shown = GetTypeInString(argument);
        return !shown.isEmpty() &&
               shown.compare(static_cast<CPointerDB*>(parameter)->GetPointerShowType(), Qt::CaseInsensitive) == 0;
    }

    const bool structParameter = isClass<CStructDB>(parameter);
    auto* arrayParameter = isClass<CArrayDB>(parameter) ? static_cast<CArrayDB*>(parameter) : nullptr;
    if (structParameter)
        return argument.typeCode == BT_MULTI &&
               parameter->GetType().toUpper().compare(argument.typeName, Qt::CaseInsensitive) == 0;
    if (!arrayParameter && argument.typeCode == BT_MULTI)
        return false;

    // The type code says no more than STRING, so the shown types of both declarations are compared
    // as well.
    if (byReference && parameter->GetTypeID() == DT_STRING) {
        const auto* found = qobject_cast<CStringDB*>(RecognizedDeclaration(argument.text));
        const auto* formal = qobject_cast<CStringDB*>(parameter);
        return found && found->GetTypeID() == DT_STRING && formal &&
               found->GetStringShowType().compare(formal->GetStringShowType(), Qt::CaseInsensitive) == 0;
    }

    if (arrayParameter && argument.dimCount != 0) {
        if (arrayParameter->GetDimension() != argument.dimCount)
            return false;
        const auto* found = qobject_cast<CArrayDB*>(RecognizedDeclaration(argument.text));
        if (!found)
            return false;
        // A BOOL array and a BIT array look alike but are laid out differently.
        if (found->GetMemberType().compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0 &&
            found->GetMemberTypeID() == DT_BIT)
            return false;
        // Equal dimension counts are not enough: the full type text must agree too, whether the
        // array is passed by value or by reference.
        if (argument.fullTypeText.compare(arrayParameter->GetArrayShowType(), Qt::CaseInsensitive) != 0)
            return false;
        return ConstantCanEvaluate(GetBaseType(arrayParameter->GetMemberType()), argument) == DATATYPE_MATCH;
    }
    if (arrayParameter)
        return false;
    if (argument.dimCount != 0 && !argument.isElement)
        return false;

    const unsigned int base = GetBaseType(parameter->GetType());
    // The literals 0 and 1 arrive typed as BYTE, yet they fit a BOOL; 2 does not, nor does a BYTE
    // variable, whose text is its name.
    if (base == BT_BOOL && argument.typeCode == BT_BYTE)
        return argument.text == QLatin1String("0") || argument.text == QLatin1String("1");
    if (byReference) {
        const CBaseDB* found = RecognizedDeclaration(argument.text);
        if (!found)
            return false;
        // For an argument that still carries dimensions, the item's own type code is compared in
        // place of the declaration's type. Otherwise the declared types must be equal, with no
        // widening: an INT variable does not fit a DINT in-out parameter.
        if (argument.dimCount != 0)
            return parameter->GetTypeID() == GetIECType(argument.typeCode);
        return found->GetTypeID() == parameter->GetTypeID();
    }
    return ConstantCanEvaluate(base, argument) == DATATYPE_MATCH;
}
