// What an identifier of an ST body is: a variable, a pin of the function
// block being called, an enumeration constant, a program or function name
// or a reserved word, and the type its semantic item gets.
#include <iec/CIECParse.h>

#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>

#include "ParseMemo.h"
#include "ParseMessages.h"
#include <iec/CIEC2STPOU.h>

#include <base/Local8.h>
#include <projdata/CBaseDB.h>
#include <sharedinfo/CGlobalFunc.h>

namespace err = vp::iec::err;

namespace {

// Base codes of the plain declared types, by type id.
unsigned int plainBaseCode(int typeId)
{
    // Zero means the type has no plain code. TypeByDeclaration tests for it and only then goes to
    // its own switch, so a type listed here never reaches the code there that sets type names,
    // array sizes or m_pVarDB.
    switch (typeId) {
    case DT_BOOL:
    case DT_BIT: return BT_BOOL;  // a bit is read and written as a BOOL
    case DT_INT: return BT_INT;
    case DT_BYTE: return BT_BYTE;
    case DT_WORD: return BT_WORD;
    case DT_DINT: return BT_DINT;
    case DT_DWORD: return BT_DWORD;
    case DT_REAL: return BT_REAL;
    case DT_TIME: return BT_TIME;
    case DT_SINT: return BT_SINT;
    case DT_USINT: return BT_USINT;
    case DT_UINT: return BT_UINT;
    case DT_UDINT: return BT_UDINT;
    case DT_DATE: return BT_DATE;
    case DT_TOD: return BT_TOD;
    case DT_DT: return BT_DT;
    case DT_LREAL: return BT_LREAL;
    case DT_LINT: return BT_LINT;
    case DT_ULINT: return BT_ULINT;
    case DT_LWORD: return BT_LWORD;
    default: return 0;
    }
}

}  // namespace

// The declaration must not be null; TypeIdentifier checks that first. A plain type leaves
// item.typeName untouched, so the caller has to clear it beforehand, or a name from earlier typing
// would remain.
void CIECParse::TypeByDeclaration(CBaseDB* declaration, tagSemanticItem& item)
{
    const int typeId = declaration->GetTypeID();
    if (const unsigned int code = plainBaseCode(typeId)) {
        item.typeCode = code;
        item.isEnumVar = false;
        item.dimCount = 0;
        return;
    }
    // The type's name in upper case, the same at every use of the declaration.
    auto upperName = [this, declaration, typeId] {
        // A string is named by its shown type instead of GetType(). If the cast to CStringDB
        // fails, the general display type stands in, so a name is still produced.
        auto make = [declaration, typeId] {
            if (typeId != DT_STRING)
                return declaration->GetType().toUpper();
            const auto* string = qobject_cast<CStringDB*>(declaration);
            return (string ? string->GetStringShowType() : declaration->GetDisplayType()).toUpper();
        };
        return m_memo ? m_memo->upperTypeName(declaration, make) : make();
    };
    switch (typeId) {
    case DT_STRING: {
        item.typeCode = BT_STRING;
        item.typeName = upperName();
        item.isEnumVar = false;
        item.dimCount = 0;
        break;
    }
    case DT_ENUM:
        item.typeCode = BT_ENUM;
        item.typeName = upperName();
        item.isEnumVar = true;
        item.dimCount = 0;
        break;
    case DT_STRUCT:
    case DT_FB:
        item.typeCode = BT_MULTI;
        item.typeName = upperName();
        item.isEnumVar = false;
        item.dimCount = 0;
        // TypeIdentifier sets m_pVarDB to null before coming here. A plain, string or enumeration
        // operand therefore leaves it null, while a structure or function block leaves its own
        // declaration there.
        m_pVarDB = declaration;
        break;
    case DT_POINTER:
        if (auto* pointer = qobject_cast<CPointerDB*>(declaration))
            GetPointerTypeItem(pointer, item);
        break;
    case DT_ARRAY: {
        auto* array = qobject_cast<CArrayDB*>(declaration);
        if (!array)
            break;
        item.dimCount = array->GetDimension();
        item.fullTypeText = array->GetArrayShowType();
        // Dimensions are numbered from 1. With one dimension, dim2Size is set to 0 so that a size
        // left from an earlier use of the item cannot make it look two-dimensional.
        if (item.dimCount == 1) {
            item.dim1Size = array->GetDimNum(1);
            item.dim2Size = 0;
        } else if (item.dimCount == 2) {
            item.dim1Size = array->GetDimNum(1);
            item.dim2Size = array->GetDimNum(2);
        }
        // The identifier names the whole array, so it is marked as no element before
        // TypeArrayElement adds what follows from the element type.
        item.isElement = false;
        TypeArrayElement(array, item, true);
        break;
    }
    default: break;
    }
}

// Fills the record either from the image kept for the same code, kind and text or by running the
// recogniser. A null record is left alone, and errors stay in the record for the caller to report.
void CIECParse::RecognizeToken(const tagLexicalToken& token, CElementTextInfo* record)
{
    using vp::iec::semantic::RecordImage;
    if (!record)
        return;
    if (m_memo) {
        if (const RecordImage* kept = m_memo->token(token.code, token.kind, token.text)) {
            kept->restore(*record);
            return;
        }
    }
    {
        // The inner block ends the recogniser's life before the record is captured, so the image
        // is taken from a finished record.
        CBaseDB* found = nullptr;
        CRecognizeData recogniser(&token, m_pPOU, found, record);
        recogniser.RecognizeData();
    }
    RecordImage image;
    // When capture() declines a record nothing is kept, and the next use of the text runs the
    // recogniser again.
    if (m_memo && image.capture(*record))
        m_memo->addToken(token.code, token.kind, token.text, image);
}

bool CIECParse::GetIdentifierType(tagLexicalToken token, tagSemanticItem& item, CElementTextInfo* info, bool bPin)
{
    if (info)
        RecognizeToken(token, info);
    return TypeIdentifier(token, item, info, bPin);
}

// The record used comes back through the reference and need not be the caller's own: that one is
// taken only on the unshared path at the end. Callers must go on with the returned record.
bool CIECParse::LookUpIdentifier(const tagLexicalToken& token, tagSemanticItem& item, bool bPin,
                                 CElementTextInfo*& record, CElementTextInfo* own, const QString* name)
{
    // The recognition of a text is the same at every use: one record serves
    // them all. Not so the record of an undefined name, which the typing may
    // turn into a pin or a program name: each use has its own.
    if (m_memo && token.text) {
        record = m_memo->sharedRecord(token.code, token.kind, token.text);
        if (record)
            return TypeIdentifier(token, item, record, bPin, name);
        // A text not seen before, or known to be defined, gets a new record here. If recognition
        // then says Undefined, the record serves this use but is not shared. A later use finds the
        // Undefined image, skips this block and gets a separate record.
        const vp::iec::semantic::RecordImage* kept = m_memo->token(token.code, token.kind, token.text);
        if (!kept || kept->textType() != TextType::Undefined) {
            record = NewRecord();
            RecognizeToken(token, record);
            if (record->GetTextType() != TextType::Undefined)
                m_memo->setSharedRecord(token.code, token.kind, token.text, record);
            return TypeIdentifier(token, item, record, bPin, name);
        }
    }
    record = own ? own : NewRecord();
    return GetIdentifierType(token, item, record, bPin);
}

// False is returned only after an error has been reported. True does not promise a type: pins
// without a member, function names and accesses other than Root leave typeCode as it came.
bool CIECParse::TypeIdentifier(const tagLexicalToken& token, tagSemanticItem& item, CElementTextInfo* info, bool bPin,
                               const QString* given)
{
    const QString name =
        given ? *given : m_memo && token.text ? m_memo->text(token.text) : vp::local8::decode(token.text);
    m_pVarDB = nullptr;
    item.text = name;
    item.typeName.clear();
    item.dimCount = 0;
    item.isPointer = false;

    if (!info)
        return true;

    switch (info->GetTextType()) {
    // A record of these kinds without a message is accepted. Otherwise only its first message is
    // reported, with %1 replaced by the identifier.
    case TextType::Invalid:
    case 10: {
        if (info->GetErrorStringList().isEmpty())
            return true;
        QString message = info->GetErrorStringList().first();
        message.replace(QLatin1String("%1"), name);
        ReportOperandError(message, err::RecognitionRefused, token.line);
        return false;
    }
    case TextType::Undefined: {
        // The pins of the called block are tried before program and function names, so inside a
        // call a pin hides a POU of the same name. Without a callee the cast gives null and the
        // pin test is skipped.
        CPOU* pou = FindPOU(name);
        CBaseDB* member = nullptr;
        auto* callee = qobject_cast<CFunctionBlockDB*>(m_pCalleeDB);
        if (bPin && callee && callee->Lookup(name, member)) {
            if (member)
                GetPinTypeAndElementTextInfo(token, member, item, info);
            return true;
        }
        if (pou && (pou->GetPOUType() == vp::PouType::Program || pou->GetPOUType() == vp::PouType::Function)) {
            // The old detail is released before the text type changes, so the record never pairs
            // PrgPOUName with detail of another kind. This change is also why such records are not
            // shared.
            info->ReleaseDetail();
            info->SetTextType(TextType::PrgPOUName);
            item.isProgramName = true;
            return true;
        }
        QString returnType;
        if (GetPOUType(name, returnType) == vp::PouType::Function) {
            item.isFunctionName = true;
            return true;
        }
        ReportOperandError(err::undefined(name), err::Undefined, token.line);
        return false;
    }
    case TextType::Variable: {
        const CTextInfoVariable* variable = info->GetVariableInfo();
        CBaseDB* declaration = variable ? variable->db : nullptr;
        // A declaration whose type was deleted is kept as a placeholder of no type.
        if (declaration && declaration->GetTypeID() == vp::TypeId::Gone)
            declaration = nullptr;
        // Set ahead of the Root test so that other kinds of access get it too. A missing or
        // deleted declaration counts as not writable.
        item.isWritable = declaration && !declaration->GetAccess();
        if (!variable || variable->accessKind != AccessKind::Root)
            return true;
        if (!declaration) {
            item.typeCode = BT_NOTFOUND;
            item.isEnumVar = false;
            item.dimCount = 0;
            ReportOperandError(err::typeGone(name), err::TypeGone, token.line);
            return false;
        }
        TypeByDeclaration(declaration, item);
        return true;
    }
    case TextType::ReservedWord:
        // A reserved word passes only while the name of a call is being read; anywhere else it is
        // reported like an undefined name.
        if (m_bCallName)
            return true;
        ReportOperandError(err::undefined(name), err::Undefined, token.line);
        return false;
    case TextType::EnumConst:
        if (const CTextInfoEnumConst* constant = info->GetEnumConstInfo()) {
            m_enumValue = constant->value;
            m_enumTypeName = constant->typeName;
        }
        m_enumTypeName = m_enumTypeName.toUpper();
        // An enumeration constant and an enumeration variable both carry BT_ENUM and an upper-case
        // type name; isEnumVar alone tells them apart in the item. The constant's value goes to
        // the parser's m_enumValue, which the next constant overwrites.
        item.typeCode = BT_ENUM;
        item.typeName = m_enumTypeName;
        item.isEnumVar = false;
        item.dimCount = 0;
        return true;
    default: return true;
    }
}
