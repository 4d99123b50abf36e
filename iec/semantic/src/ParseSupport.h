#pragma once
// Small helpers the analyser's sources share.

#include <iec/IECDataTypeInfo.h>

#include <base/Local8.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/CBaseDB.h>

#include <QByteArray>

namespace vp::iec::semantic {

// The spelling the cursor gives keyword and operator tokens, so that
// messages quote them alike whatever case the user wrote.
inline const char* uniformSpelling(int code)
{
    using vp::lex::TokenCode;
    switch (code) {
    case '#': return "#";
    case ')': return ")";
    case '*': return "*";
    case '+': return "+";
    case ',': return ",";
    case '-': return "-";
    case '/': return "/";
    case ':': return ":";
    case ';': return ";";
    case '=': return "=";
    case TokenCode::Assign: return ":=";
    case TokenCode::Or: return "OR";
    case TokenCode::Xor: return "XOR";
    case TokenCode::And: return "AND";
    case TokenCode::Mod: return "MOD";
    case TokenCode::LessEqual: return "<=";
    case TokenCode::NotEqual: return "<>";
    case TokenCode::GreaterEqual: return ">=";
    case TokenCode::Not: return "NOT";
    case TokenCode::Range: return "..";
    case TokenCode::Then: return "THEN";
    case TokenCode::Else: return "ELSE";
    case TokenCode::Elsif: return "ELSIF";
    case TokenCode::EndIf: return "END_IF";
    case TokenCode::While: return "WHILE";
    case TokenCode::EndWhile: return "END_WHILE";
    case TokenCode::For: return "FOR";
    case TokenCode::Do: return "DO";
    case TokenCode::To: return "TO";
    case TokenCode::By: return "BY";
    case TokenCode::EndFor: return "END_FOR";
    case 281: return "END_IF";  // never produced by our tokenizer; read as END_IF
    case TokenCode::Case: return "CASE";
    case TokenCode::Of: return "OF";
    case TokenCode::EndCase: return "END_CASE";
    case TokenCode::Repeat: return "REPEAT";
    case TokenCode::Until: return "UNTIL";
    case TokenCode::EndRepeat: return "END_REPEAT";
    case TokenCode::Exit: return "EXIT";
    case TokenCode::Return: return "RETURN";
    case TokenCode::If: return "IF";
    default: return nullptr;
    }
}

// How deep '/' and MOD may nest in one run of an expression.
constexpr int kDivisionNestingLimit = 8;

// Declarations are told apart by their exact class: its own meta-object,
// not one of a class derived from it (the class name alone, compared
// character by character, cost more than the check it decides).
template <typename T>
bool isClass(const QObject* object)
{
    return object && object->metaObject() == &T::staticMetaObject;
}

inline bool isStructOrInstance(const QObject* object)
{
    return isClass<CStructDB>(object) || isClass<CFunctionBlockDB>(object);
}

// Bytes a constant of that IEC type keeps in its value (REAL 4, LREAL 8);
// 0 for types without a stored value.
inline int constValueWidth(int type)
{
    switch (type) {
    case DT_BOOL:
    case DT_BYTE:
    case DT_SINT:
    case DT_USINT:
    case DT_ZO: return 1;
    case DT_INT:
    case DT_WORD:
    case DT_UINT:
    case DT_ENUM: return 2;
    case DT_DINT:
    case DT_DWORD:
    case DT_TIME:
    case DT_UDINT:
    case DT_DATE:
    case DT_TOD:
    case DT_DT:
    case DT_REAL: return 4;
    case DT_LREAL:
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: return 8;
    default: return 0;
    }
}

// Whether text is word in any letter case. Case folding maps character to
// character, so texts of another length differ at once (most lookups by
// name compare with many words).
inline bool equalsIgnoringCase(const QString& text, QLatin1String word)
{
    return text.size() == word.size() && text.compare(word, Qt::CaseInsensitive) == 0;
}

// A token's text: GBK, read without a conversion when it is plain ASCII,
// as nearly every token is.
inline QString tokenText(const char* text)
{
    if (!text)
        return QString();
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80)
            return vp::local8::decode(text);
    return QString::fromLatin1(text);
}

// The dimension count of an array type text.
inline int dimensionsOf(const QString& arrayType)
{
    return CArrayDB(QString(), arrayType, nullptr).GetDimension();
}

// Where a name can be a formal parameter of the block being called: at the
// start of a parameter ('(' or ',' before it) and before ':=' or '=>' (or a
// mistyped '=', which the syntax check reports). A pin's name inside a value
// is no variable of the caller.
inline bool formalParameterPosition(int previousSymbol, const tagLexicalTokenList* following)
{
    if (!following || (previousSymbol != '(' && previousSymbol != ','))
        return false;
    const int code = following->token.code;
    return code == vp::lex::Assign || code == vp::lex::OutputAssign || code == '=';
}

}  // namespace vp::iec::semantic
