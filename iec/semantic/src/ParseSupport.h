#pragma once
// Small helpers the analyser's sources share.

#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxTree.h>

#include <base/Local8.h>
#include <projdata/CBaseDB.h>

#include <QByteArray>

namespace vp::iec::semantic {

// How deep '/' and MOD may nest in one run of an expression.
constexpr int kDivisionNestingLimit = 8;

// Declarations are told apart by their exact class name.
inline bool isClass(const QObject* object, const char* className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

// Syntax elements too, by the name their class reports.
inline bool isClass(const CSyntaxElement* element, const char* className)
{
    return element && qstrcmp(element->metaObject()->className(), className) == 0;
}

inline bool isStructOrInstance(const QObject* object)
{
    return isClass(object, "CStructDB") || isClass(object, "CFunctionBlockDB");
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

}  // namespace vp::iec::semantic
