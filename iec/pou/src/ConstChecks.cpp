// Does a constant text fit a type, and what is its value in the type's
// machine representation.
#include <iec/RecognizeData.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <corefunc/CoreFunc.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/CPOU.h>

#include <cmath>
#include <memory>

using namespace vp::iec;

namespace {

// A constant read into a scratch record: its type and value, or nothing.
struct Scratch {
    bool ok = false;
    int type = -1;
    qint64 i = 0;   // the value as a signed 64-bit integer (unsigned types zero-extended)
    quint64 u = 0;  // the same bits
    double d = 0;   // the value as a double (reals, and integers converted)
};

Scratch readConst(const QString& text)
{
    Scratch s;
    CElementTextInfo record;
    CRecognizeData::RecognizeConst(&record, text);
    if (!record.IsTextAccept() || record.GetTextType() != TextType::Const)
        return s;
    const CTextInfoConst* c = record.GetConstInfo();
    if (!c)
        return s;
    s.type = c->type;
    if (record.GetIntergerConstValue(s.i))
        s.u = quint64(s.i);
    record.GetFloatRealConstValue(s.d);
    if (s.type == DT_BOOL || s.type == DT_BIT) {
        s.i = c->value.u8;
        s.u = c->value.u8;
    }
    if (s.type == DT_TIME || s.type == DT_DATE || s.type == DT_TOD || s.type == DT_DT) {
        s.i = c->value.u32;
        s.u = c->value.u32;
    }
    s.ok = true;
    return s;
}

bool is(int type, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (id == type)
            return true;
    return false;
}

bool isSignedInt(int t) { return is(t, {DT_SINT, DT_INT, DT_DINT, DT_LINT}); }
bool isUnsignedInt(int t)
{
    return is(t, {DT_BYTE, DT_USINT, DT_WORD, DT_UINT, DT_DWORD, DT_UDINT, DT_ZO, DT_ULINT, DT_LWORD});
}

bool timeConst(const QString& text, int subKind, quint32& value)
{
    if (text.isEmpty())
        return false;
    QByteArray bytes = local8(text);
    CVPFlexLexer lexer;
    tagLexicalTokenList* head = nullptr;
    lexer.GetTokenListForVarOrGraph(bytes.data(), head);
    std::unique_ptr<tagLexicalTokenList, void (*)(tagLexicalTokenList*)> guard(
        head, [](tagLexicalTokenList* h) { CVPFlexLexer().FreeTokenListMem(h); });
    if (!head || head->next || head->token.code != vp::lex::Constant || head->token.kind != subKind)
        return false;
    CElementTextInfo record;
    CRecognizeData::RecognizeConst(&record, text);
    const CTextInfoConst* c = record.GetConstInfo();
    if (!record.IsTextAccept() || !c)
        return false;
    value = c->value.u32;
    return true;
}

}  // namespace

bool CRecognizeData::BoolConstStringToUCHAR(const QString& text, unsigned char& value)
{
    const Scratch s = readConst(text);
    if (!s.ok || !is(s.type, {DT_BOOL, DT_BIT, DT_ZO}))
        return false;
    value = static_cast<unsigned char>(s.u);
    return true;
}

bool CRecognizeData::BitConstStringToUCHAR(const QString& text, unsigned char& value)
{
    return BoolConstStringToUCHAR(text, value);
}

bool CRecognizeData::UsintConstStringToUCHAR(const QString& text, unsigned char& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_BYTE, DT_USINT, DT_ZO}) && !(s.type == DT_SINT && s.i >= 0))
        return false;
    value = static_cast<unsigned char>(s.u);
    return true;
}

bool CRecognizeData::ByteConstStringToUCHAR(const QString& text, unsigned char& value)
{
    return UsintConstStringToUCHAR(text, value);
}

bool CRecognizeData::SintConstStringToCHAR(const QString& text, signed char& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_SINT, DT_ZO}) && !(is(s.type, {DT_BYTE, DT_USINT}) && s.i < 128))
        return false;
    value = static_cast<signed char>(s.i);
    return true;
}

bool CRecognizeData::WordConstStringToUSINT(const QString& text, unsigned short& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_BYTE, DT_USINT, DT_WORD, DT_UINT, DT_ZO}) && !(is(s.type, {DT_INT, DT_SINT}) && s.i >= 0))
        return false;
    value = static_cast<unsigned short>(s.u);
    return true;
}

bool CRecognizeData::UintConstStringToUSINT(const QString& text, unsigned short& value)
{
    return WordConstStringToUSINT(text, value);
}

bool CRecognizeData::IntConstStringToSINT(const QString& text, short& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_INT, DT_SINT, DT_BYTE, DT_USINT, DT_ZO}) && !(is(s.type, {DT_WORD, DT_UINT}) && s.i < 32768))
        return false;
    value = static_cast<short>(s.i);
    return true;
}

bool CRecognizeData::UdintConstStringToUINT(const QString& text, unsigned int& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_BYTE, DT_USINT, DT_WORD, DT_UINT, DT_DWORD, DT_UDINT, DT_ZO}) &&
        !(is(s.type, {DT_INT, DT_DINT, DT_SINT}) && s.i >= 0))
        return false;
    value = static_cast<unsigned int>(s.u);
    return true;
}

bool CRecognizeData::DwordConstStringToUINT(const QString& text, unsigned int& value)
{
    return UdintConstStringToUINT(text, value);
}

bool CRecognizeData::DintConstStringToINT(const QString& text, int& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_INT, DT_BYTE, DT_USINT, DT_WORD, DT_UINT, DT_DINT, DT_SINT, DT_ZO}) &&
        !(is(s.type, {DT_DWORD, DT_UDINT}) && s.i < 2147483648LL))
        return false;
    value = static_cast<int>(s.i);
    return true;
}

bool CRecognizeData::LintConstStringToLINT(const QString& text, qint64& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_INT, DT_DINT, DT_SINT, DT_BYTE, DT_USINT, DT_WORD, DT_UINT, DT_DWORD, DT_UDINT, DT_ZO,
                     DT_LINT}) &&
        !(is(s.type, {DT_ULINT, DT_LWORD}) && s.u < 9223372036854775808ULL))
        return false;
    value = s.i;
    return true;
}

bool CRecognizeData::ULintConstStringToULINT(const QString& text, quint64& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    if (!is(s.type, {DT_BYTE, DT_USINT, DT_WORD, DT_UINT, DT_DWORD, DT_UDINT, DT_ZO, DT_ULINT, DT_LWORD}) &&
        !(is(s.type, {DT_INT, DT_DINT, DT_SINT, DT_LINT}) && s.i >= 0))
        return false;
    value = s.u;
    return true;
}

bool CRecognizeData::RealConstStringToFLOAT(const QString& text, float& value)
{
    const Scratch s = readConst(text);
    if (!s.ok)
        return false;
    const bool wide = is(s.type, {DT_LREAL, DT_LINT, DT_ULINT, DT_LWORD});
    if (!wide && !isSignedInt(s.type) && !isUnsignedInt(s.type) && s.type != DT_REAL)
        return false;
    if (wide) {
        const double a = std::fabs(s.d);
        if (s.d != 0.0 && !(a >= 1.175494351e-38 && a <= 3.402823466e+38))
            return false;
    }
    value = float(s.d);
    return true;
}

bool CRecognizeData::LRealConstStringToDOUBLE(const QString& text, double& value)
{
    const Scratch s = readConst(text);
    if (!s.ok || !(isSignedInt(s.type) || isUnsignedInt(s.type) || s.type == DT_REAL || s.type == DT_LREAL))
        return false;
    value = s.d;
    return true;
}

bool CRecognizeData::TimeConstStringToDWORD(const QString& text, quint32& value)
{
    return timeConst(text, vp::lex::Time, value);
}

bool CRecognizeData::DateConstStringToDWORD(const QString& text, quint32& value)
{
    return timeConst(text, vp::lex::Date, value);
}

bool CRecognizeData::TODConstStringToDWORD(const QString& text, quint32& value)
{
    return timeConst(text, vp::lex::TimeOfDay, value);
}

bool CRecognizeData::DTConstStringToDWORD(const QString& text, quint32& value)
{
    return timeConst(text, vp::lex::DateAndTime, value);
}

bool CRecognizeData::CanTypeIsAssignedByConst(const QString& text, int typeId)
{
    unsigned char u8 = 0;
    signed char i8 = 0;
    unsigned short u16 = 0;
    short i16 = 0;
    unsigned int u32 = 0;
    int i32 = 0;
    qint64 i64 = 0;
    quint64 u64 = 0;
    float f = 0;
    double d = 0;
    quint32 t = 0;
    switch (typeId) {
    case DT_BOOL:
    case DT_BIT:
    case DT_ZO: return BoolConstStringToUCHAR(text, u8);
    case DT_INT:
    case DT_ENUM: return IntConstStringToSINT(text, i16);
    case DT_BYTE:
    case DT_USINT: return UsintConstStringToUCHAR(text, u8);
    case DT_WORD:
    case DT_UINT: return WordConstStringToUSINT(text, u16);
    case DT_DINT: return DintConstStringToINT(text, i32);
    case DT_DWORD:
    case DT_UDINT: return UdintConstStringToUINT(text, u32);
    case DT_REAL: return RealConstStringToFLOAT(text, f);
    case DT_TIME: return TimeConstStringToDWORD(text, t);
    case DT_STRING: return true;
    case DT_SINT: return SintConstStringToCHAR(text, i8);
    case DT_DATE: return DateConstStringToDWORD(text, t);
    case DT_TOD: return TODConstStringToDWORD(text, t);
    case DT_DT: return DTConstStringToDWORD(text, t);
    case DT_LREAL: return LRealConstStringToDOUBLE(text, d);
    case DT_LINT: return LintConstStringToLINT(text, i64);
    case DT_ULINT:
    case DT_LWORD: return ULintConstStringToULINT(text, u64);
    default: return false;
    }
}

bool CRecognizeData::IsInitValueRight(const QString& valueText, const QString& typeName)
{
    if (valueText.isEmpty() || typeName.isEmpty() || typeName == QLatin1String("-1"))
        return false;
    const int typeId = CIECDataTypeInfo::GetIECType(typeName);
    CPOU scratchPou;
    CElementTextInfo record;
    CBaseDB* found = nullptr;
    {
        CRecognizeData recogniser(valueText, &scratchPou, found, &record);
        recogniser.RecognizeData();
    }
    if (record.GetTextType() == TextType::Const) {
        QString text = valueText;
        const int hash = text.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            const QString before = text.left(hash).trimmed();
            if (before.isEmpty() || !before[0].isLetter())
                text = typeName + QLatin1Char('#') + text;
        }
        quint32 t = 0;
        const QByteArray bytes = local8(normalisedLiteralPrefix(text));
        switch (typeId) {
        case DT_TIME: return CoreFunc::IsTime(bytes.constData(), t);
        case DT_DATE: return CoreFunc::IsDate(bytes.constData(), t);
        case DT_TOD: return CoreFunc::IsTOD(bytes.constData(), t);
        case DT_DT: return CoreFunc::IsDT(bytes.constData(), t);
        case DT_BOOL:
        case DT_BIT:
        case DT_INT:
        case DT_BYTE:
        case DT_USINT:
        case DT_WORD:
        case DT_UINT:
        case DT_DINT:
        case DT_DWORD:
        case DT_UDINT:
        case DT_REAL:
        case DT_SINT:
        case DT_LREAL:
        case DT_LINT:
        case DT_ULINT:
        case DT_LWORD: return CanTypeIsAssignedByConst(text, typeId);
        default: return false;
        }
    }
    if (record.GetTextType() == TextType::EnumConst) {
        const CTextInfoEnumConst* e = record.GetEnumConstInfo();
        return e && e->typeName.compare(typeName, Qt::CaseInsensitive) == 0;
    }
    return false;
}

bool CRecognizeData::CanTypeBeAssignedByConst(double v, int typeId)
{
    switch (typeId) {
    case DT_INT:
    case DT_ENUM: return !(v >= 32768 && v <= 65535);
    case DT_BYTE:
    case DT_USINT: return !(v >= -128 && v <= -1);
    case DT_WORD:
    case DT_UINT: return !(v >= -32768 && v <= -1);
    case DT_DINT: return !(v > 2147483647.5 && v < 4294967295.5);
    case DT_DWORD:
    case DT_UDINT: return !(v > -2147483648.5 && v < -0.5);
    case DT_REAL: {
        const double a = std::fabs(v);
        return !((a > 3.4028235e38 && a <= 1.7976931348623157e308) ||
                 (a >= 2.2250738585072014e-308 && a < 1.1754944e-38));
    }
    case DT_SINT: return !(v >= 128 && v <= 255);
    case DT_LINT: return !(v >= 9223372036854775808.0 && v < 18446744073709551616.0);
    case DT_ULINT:
    case DT_LWORD: return !(v > -9223372036854775808.0 && v < -0.5);
    default: return true;
    }
}

bool CRecognizeData::DoesLRealExceedReal(double v)
{
    const double a = std::fabs(v);
    if (v == 0.0 || (a >= 1.175494351e-38 && a <= 3.402823466e+38) || a <= 0.00001)
        return false;
    return true;
}

bool CRecognizeData::DoesLRealExceedRange(double v)
{
    const double a = std::fabs(v);
    if (v == 0.0 || (a >= 2.2250738585072014e-308 && a <= 1.7976931348623157e+308) || a <= 0.00001)
        return false;
    return true;
}

int CRecognizeData::GetValidDigitsByRealString(const QString& text)
{
    if (text.isEmpty())
        return -1;
    int count = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            point = true;
        } else if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
            ++count;
        } else if (c == QLatin1Char('0')) {
            if (point || count > 0)
                ++count;
        } else {
            break;
        }
    }
    return count;
}
