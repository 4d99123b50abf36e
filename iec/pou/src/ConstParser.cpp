// Literals of every IEC type into element text records: the type of the
// constant, its value in the width of the type, and the messages of
// malformed or out-of-range literals.
#include <iec/RecognizeData.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <corefunc/CoreFunc.h>
#include <projdata/VpCodes.h>

#include <cerrno>
#include <cmath>

using namespace vp::iec;

namespace {

constexpr double kRealMin = 1.175494351e-38;
constexpr double kRealMax = 3.402823466e+38;
constexpr double kLRealMin = 2.2250738585072014e-308;
constexpr double kLRealMax = 1.7976931348623157e+308;

bool inRealRange(double v)
{
    const double a = std::fabs(v);
    return a >= kRealMin && a <= kRealMax;
}

bool inLRealRange(double v)
{
    const double a = std::fabs(v);
    return a >= kLRealMin && a <= kLRealMax;
}

CTextInfoConst* constDetail(CElementTextInfo* record)
{
    CTextInfoConst* c = record->GetConstInfo();
    if (!c)
        c = record->NewConstInfo();
    record->SetTextType(TextType::Const);
    return c;
}

int widthOf(int typeId)
{
    switch (typeId) {
    case DT_BOOL: case DT_BIT: case DT_ZO: case DT_BYTE: case DT_USINT: case DT_SINT: return 1;
    case DT_INT: case DT_WORD: case DT_UINT: case DT_ENUM: return 2;
    case DT_DINT: case DT_DWORD: case DT_UDINT: case DT_TIME: case DT_DATE: case DT_TOD: case DT_DT:
    case DT_REAL: return 4;
    default: return 8;
    }
}

// Stores integer bits in the width of the type.
void storeInt(CElementTextInfo* record, int typeId, quint64 bits)
{
    CTextInfoConst* c = constDetail(record);
    c->type = quint8(typeId);
    c->value.u64 = 0;
    switch (widthOf(typeId)) {
    case 1: c->value.u8 = quint8(bits); break;
    case 2: c->value.u16 = quint16(bits); break;
    case 4: c->value.u32 = quint32(bits); break;
    default: c->value.u64 = bits; break;
    }
}

void storeReal(CElementTextInfo* record, float v)
{
    CTextInfoConst* c = constDetail(record);
    c->type = DT_REAL;
    c->value.u64 = 0;
    c->value.f32 = v;
}

void storeLReal(CElementTextInfo* record, double v)
{
    CTextInfoConst* c = constDetail(record);
    c->type = DT_LREAL;
    c->value.f64 = v;
}

// The sign rule of literal prefixes: a '+' is dropped with what precedes it;
// a '-' and what precedes it becomes the sign part.
void splitSign(QString& prefix, QString& sign)
{
    sign.clear();
    const int plus = prefix.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        prefix = prefix.mid(plus + 1);
        return;
    }
    const int minus = prefix.indexOf(QLatin1Char('-'));
    if (minus >= 0) {
        sign = prefix.left(minus + 1);
        prefix = prefix.mid(minus + 1);
    }
}

QString withoutUnderline(QString text)
{
    CRecognizeData::RemoveUnderline(text);
    return text;
}

// CoreFunc's digit reader over text without a leading '+'.
quint64 decimalValue(QString digits, int base, int& err)
{
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const QByteArray bytes = digits.toLatin1();
    const int saved = errno;
    errno = 0;
    const quint64 v = CoreFunc::GetDecimalValue(bytes.constData(), base);
    err = errno;
    errno = saved;
    return v;
}

bool timeLiteral(const QString& prefix, const QString& text, quint32& value, int& typeId)
{
    const QByteArray bytes = local8(normalisedLiteralPrefix(text));
    if (prefix == QLatin1String("DATE") || prefix == QLatin1String("D")) {
        typeId = DT_DATE;
        return CoreFunc::IsDate(bytes.constData(), value);
    }
    if (prefix == QLatin1String("TIME_OF_DAY") || prefix == QLatin1String("TOD")) {
        typeId = DT_TOD;
        return CoreFunc::IsTOD(bytes.constData(), value);
    }
    if (prefix == QLatin1String("DATE_AND_TIME") || prefix == QLatin1String("DT")) {
        typeId = DT_DT;
        return CoreFunc::IsDT(bytes.constData(), value);
    }
    typeId = DT_TIME;
    return CoreFunc::IsTime(bytes.constData(), value);
}

bool isTimePrefix(const QString& p)
{
    static const char* const kPrefixes[] = {"DATE", "D", "TIME_OF_DAY", "TOD", "DATE_AND_TIME", "DT", "TIME", "T",
                                            nullptr};
    return CRecognizeData::IsIncludedByArray(p, kPrefixes);
}

bool isTypedIntegerPrefix(const QString& p)
{
    static const char* const k32[] = {"SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "BYTE", "WORD", "DWORD",
                                      nullptr};
    static const char* const k64[] = {"LINT", "ULINT", "LWORD", nullptr};
    return CRecognizeData::IsIncludedByArray(p, k32) ||
           (targetSupports64Bit() && CRecognizeData::IsIncludedByArray(p, k64));
}

}  // namespace

void CRecognizeData::RemoveUnderline(QString& text)
{
    text.remove(QLatin1Char('_'));
}

void CRecognizeData::RecognizeConst(CElementTextInfo* record, const QString& text)
{
    if (!record)
        return;
    errno = 0;
    if (!record->GetConstInfo())
        record->NewConstInfo();

    const int hash = text.indexOf(QLatin1Char('#'));
    QString prefix = hash < 0 ? QString() : text.left(hash);
    QString sign;
    splitSign(prefix, sign);
    prefix = prefix.toUpper();

    if (isTypedIntegerPrefix(prefix)) {
        const QString rest = text.mid(hash + 1);
        const int innerHash = rest.indexOf(QLatin1Char('#'));
        const QString baseText = innerHash < 0 ? QString() : rest.left(innerHash);
        int base = 10;
        if (baseText == QLatin1String("2"))
            base = 2;
        else if (baseText == QLatin1String("8"))
            base = 8;
        else if (baseText == QLatin1String("16"))
            base = 16;
        else if (!baseText.isEmpty()) {
            // A base other than 2, 8 and 16 has no value to store.
            record->AddErrorString(msg::invalidData(text));
            return;
        }
        ParseInteger(record, withoutUnderline(text), base);
        return;
    }
    if (isTimePrefix(prefix)) {
        quint32 value = 0;
        int typeId = DT_TIME;
        if (timeLiteral(prefix, text, value, typeId))
            storeInt(record, typeId, value);
        else
            record->AddErrorString(msg::typeRange(prefix));
        record->SetTextType(TextType::Const);
        return;
    }
    if (prefix == QLatin1String("REAL") || prefix == QLatin1String("LREAL")) {
        ParseREALandLREAL(record, withoutUnderline(text));
        return;
    }
    if (prefix == QLatin1String("BOOL")) {
        ParseBOOL(record, text);
        return;
    }
    if (prefix == QLatin1String("2") || prefix == QLatin1String("8") || prefix == QLatin1String("16")) {
        ParseBaseConst(record, sign + withoutUnderline(text.mid(hash + 1)), prefix.toInt());
        return;
    }
    if (!prefix.isEmpty() || hash >= 0) {
        record->AddErrorString(msg::invalidData(text));
        return;
    }
    ParseBaseConst(record, withoutUnderline(text), 10);
}

bool CRecognizeData::ParseBaseConst(CElementTextInfo* record, const QString& textIn, int base)
{
    QString text = textIn;
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        QString prefix = text.left(hash);
        QString sign;
        splitSign(prefix, sign);
        text = sign + withoutUnderline(text.mid(hash + 1));
    }
    text = text.toUpper();
    if (text == QLatin1String("FALSE") || text == QLatin1String("TRUE")) {
        storeInt(record, DT_BOOL, text == QLatin1String("TRUE") ? 1 : 0);
        return true;
    }
    const bool isReal = text.contains(QLatin1Char('.')) || (base != 16 && text.contains(QLatin1Char('E')));

    // Two signs in a row: "--" is positive, "++" too, "-+" negative.
    QChar first;
    int firstPos = text.indexOf(QLatin1Char('-'));
    if (firstPos >= 0)
        first = QLatin1Char('-');
    else if ((firstPos = text.indexOf(QLatin1Char('+'))) >= 0)
        first = QLatin1Char('+');
    if (!first.isNull()) {
        auto signAfter = [&](QChar c) {
            for (int i = firstPos + 1; i < text.size(); ++i)
                if (text[i] == c && text[i - 1] != QLatin1Char('E') && text[i - 1] != QLatin1Char('e'))
                    return i;
            return -1;
        };
        QChar second;
        int secondPos = signAfter(QLatin1Char('-'));
        if (secondPos >= 0)
            second = QLatin1Char('-');
        else if ((secondPos = signAfter(QLatin1Char('+'))) >= 0)
            second = QLatin1Char('+');
        if (first == QLatin1Char('-') && second == QLatin1Char('-'))
            text = text.mid(secondPos + 1);
        else if (first == QLatin1Char('+') && second == QLatin1Char('+'))
            text = text.mid(secondPos + 1);
        else if (first == QLatin1Char('-') && second == QLatin1Char('+'))
            text = QLatin1Char('-') + text.mid(secondPos + 1);
    }

    if (isReal) {
        bool range = false, complete = false;
        const double v = cStrtod(text.toLatin1(), range, complete);
        if (!complete) {
            record->AddErrorString(msg::invalidData(textIn));
            return false;
        }
        if (range) {
            record->AddErrorString(msg::typeRange(QStringLiteral("LREAL")));
            return false;
        }
        if (v == 0.0 || inRealRange(v)) {
            if (compileTarget() == vp::CompileTarget::PPCNoLReal)
                storeReal(record, float(v));
            else
                storeLReal(record, v);
            return true;
        }
        if (inLRealRange(v)) {
            storeLReal(record, v);
            return true;
        }
        record->AddErrorString(msg::typeRange(QStringLiteral("LREAL")));
        return false;
    }

    if (text.contains(QLatin1Char('-'))) {
        qint64 v = 0;
        const IntParse r = parseSigned(text, base, v);
        if (r == IntParse::Invalid) {
            record->AddErrorString(msg::invalidData(textIn));
            return false;
        }
        if (r == IntParse::Overflow || ((v < -2147483648LL || v > 4294967295LL) && !targetSupports64Bit()))
            return ParseREALorLREAL(record, text, base);
        return SignedParseBaseConst(record, v);
    }
    int err = 0;
    const quint64 u = decimalValue(text, base, err);
    if (err == EINVAL) {
        record->AddErrorString(msg::invalidData(textIn));
        return false;
    }
    if (err == ERANGE || (u > 4294967295ULL && !targetSupports64Bit()))
        return ParseREALorLREAL(record, text, base);
    return UnsignedParseBaseConst(record, u);
}

bool CRecognizeData::UnsignedParseBaseConst(CElementTextInfo* record, quint64 value)
{
    if (value <= 1)
        storeInt(record, DT_ZO, value);
    else if (value <= 255)
        storeInt(record, DT_BYTE, value);
    else if (value <= 65535)
        storeInt(record, DT_WORD, value);
    else if (value <= 4294967295ULL)
        storeInt(record, DT_DWORD, value);
    else if (targetSupports64Bit())
        storeInt(record, DT_LWORD, value);
    else {
        record->AddErrorString(msg::outOfRange());
        return false;
    }
    return true;
}

bool CRecognizeData::SignedParseBaseConst(CElementTextInfo* record, qint64 value)
{
    if (value >= 0)
        return UnsignedParseBaseConst(record, quint64(value));
    if (value >= -128)
        storeInt(record, DT_SINT, quint64(value));
    else if (value >= -32768)
        storeInt(record, DT_INT, quint64(value));
    else if (value >= -2147483648LL)
        storeInt(record, DT_DINT, quint64(value));
    else if (targetSupports64Bit() && value <= -9223372036854775807LL)
        storeInt(record, DT_LINT, quint64(value));
    else {
        // Only the two most negative values become LINT without a type prefix;
        // anything else between is refused rather than stored as 0.
        record->AddErrorString(msg::outOfRange());
        return false;
    }
    return true;
}

bool CRecognizeData::ParseREALorLREAL(CElementTextInfo* record, const QString& text, int base)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    QString digits = text;
    if (hash >= 0) {
        QString prefix = text.left(hash);
        QString sign;
        splitSign(prefix, sign);
        digits = sign + text.mid(hash + 1);
    }
    bool range = false;
    double v = 0;
    if (base == 10) {
        bool complete = false;
        v = cStrtod(digits.toLatin1(), range, complete);
    } else {
        v = GetDecimalValue(digits, base);
        range = std::isinf(v);
    }
    if (range) {
        record->AddErrorString(msg::outOfRange());
        return false;
    }
    const bool target2 = compileTarget() == vp::CompileTarget::PPCNoLReal;
    if (v == 0.0 || inRealRange(v)) {
        if (target2)
            storeReal(record, float(v));
        else
            storeLReal(record, v);
        return true;
    }
    if (inLRealRange(v) && !target2) {
        storeLReal(record, v);
        return true;
    }
    record->AddErrorString(msg::outOfRange());
    return false;
}

double CRecognizeData::GetDecimalValue(const QString& text, int base)
{
    if (base == 10) {
        bool range = false, complete = false;
        return cStrtod(text.toLatin1(), range, complete);
    }
    if (base != 2 && base != 8 && base != 16)
        return 0;
    const QString t = text.toUpper();
    double sum = 0;
    double weight = 1;
    for (int i = t.size() - 1; i >= 0; --i, weight *= base) {
        const QChar c = t[i];
        if (c == QLatin1Char('-')) {
            sum = -sum;
            continue;
        }
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        if (d > 0 && d < base)
            sum += d * weight;
    }
    return sum;
}

bool CRecognizeData::ParseInteger(CElementTextInfo* record, const QString& text, int base)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    QString typeName = text.left(hash);
    const QString rest = text.mid(hash + 1);
    const int innerHash = rest.indexOf(QLatin1Char('#'));
    QString digits = innerHash < 0 ? rest : rest.mid(innerHash + 1);
    QString sign;
    splitSign(typeName, sign);
    typeName = typeName.toUpper();

    if (!sign.isEmpty()) {
        const int minus = digits.indexOf(QLatin1Char('-'));
        const int plus = digits.indexOf(QLatin1Char('+'));
        if (minus >= 0)
            digits = digits.mid(minus + 1);
        else if (plus >= 0)
            digits = QLatin1Char('-') + digits.mid(plus + 1);
        else
            digits = QLatin1Char('-') + digits;
    }
    auto refuse = [&](const QString& message) {
        record->AddErrorString(message);
        errno = 0;
        record->SetTextType(TextType::Invalid);
        return false;
    };
    if (!digits.contains(QLatin1Char('-'))) {
        int err = 0;
        const quint64 v = decimalValue(digits, base, err);
        if (err == ERANGE)
            return refuse(msg::outOfRange());
        if (err != 0)
            return refuse(msg::invalidData(text));
        return UnsignedParseInteger(record, v, typeName);
    }
    qint64 v = 0;
    switch (parseSigned(digits, base, v)) {
    case IntParse::Overflow: return refuse(msg::outOfRange());
    case IntParse::Invalid: return refuse(msg::invalidData(text));
    case IntParse::Ok: break;
    }
    return SignedParseInteger(record, v, typeName);
}

namespace {
struct IntRange {
    const char* name;
    int typeId;
    quint64 maxUnsigned;
    qint64 minSigned;  // with a minus sign
    qint64 maxSigned;
};
constexpr IntRange kRanges[] = {
    {"SINT", DT_SINT, 127, -128, 127},
    {"USINT", DT_USINT, 255, 0, 0},
    {"INT", DT_INT, 32767, -32768, 32767},
    {"UINT", DT_UINT, 65535, 0, 0},
    {"DINT", DT_DINT, 2147483647, -2147483648LL, 2147483647},
    {"UDINT", DT_UDINT, 4294967295ULL, 0, 0},
    {"BYTE", DT_BYTE, 255, 0, 0},
    {"WORD", DT_WORD, 65535, 0, 0},
    {"DWORD", DT_DWORD, 4294967295ULL, 0, 0},
    {"LINT", DT_LINT, 9223372036854775807ULL, qint64(-9223372036854775807LL - 1), 9223372036854775807LL},
    {"ULINT", DT_ULINT, ~0ULL, 0, 0},
    {"LWORD", DT_LWORD, ~0ULL, 0, 0},
};
const IntRange* rangeOf(const QString& typeName)
{
    for (const IntRange& r : kRanges)
        if (typeName == QLatin1String(r.name))
            return &r;
    return nullptr;
}
}  // namespace

bool CRecognizeData::UnsignedParseInteger(CElementTextInfo* record, quint64 value, const QString& typeName)
{
    const IntRange* r = rangeOf(typeName.toUpper());
    if (!r || value > r->maxUnsigned) {
        record->AddErrorString(msg::outOfRange());
        return false;
    }
    storeInt(record, r->typeId, value);
    return true;
}

bool CRecognizeData::SignedParseInteger(CElementTextInfo* record, qint64 value, const QString& typeName)
{
    const IntRange* r = rangeOf(typeName.toUpper());
    if (!r || value < r->minSigned || value > r->maxSigned) {
        record->AddErrorString(msg::outOfRange());
        return false;
    }
    storeInt(record, r->typeId, quint64(value));
    return true;
}

bool CRecognizeData::ParseREALandLREAL(CElementTextInfo* record, const QString& text)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    QString typeName = text.left(hash);
    QString valueText = text.mid(hash + 1);
    QString sign;
    splitSign(typeName, sign);
    typeName = typeName.toUpper();

    if (!sign.isEmpty()) {
        if (!ParseREALandLREAL(record, typeName + QLatin1Char('#') + valueText))
            return false;
        double v = 0;
        record->GetFloatRealConstValue(v);
        QString printed = QStringLiteral("%1").arg(v, 0, 'e', typeName == QLatin1String("LREAL") ? 17 : 9);
        if (printed.startsWith(QLatin1Char('-')))
            printed.remove(0, 1);
        else
            printed.prepend(QLatin1Char('-'));
        valueText = printed;
    }
    valueText = valueText.toUpper();
    bool range = false, complete = false;
    const double v = cStrtod(valueText.toLatin1(), range, complete);
    if (!complete) {
        record->AddErrorString(msg::invalidData(text));
        return false;
    }
    if (range) {
        record->AddErrorString(msg::typeRange(typeName));
        return false;
    }
    if (typeName == QLatin1String("REAL")) {
        if (v == 0.0 || inRealRange(v)) {
            storeReal(record, float(v));
            return true;
        }
        record->AddErrorString(msg::typeRange(typeName));
        return false;
    }
    if (compileTarget() == vp::CompileTarget::PPCNoLReal) {
        record->AddErrorString(msg::invalidData(text));
        return false;
    }
    if (v == 0.0 || inLRealRange(v)) {
        storeLReal(record, v);
        return true;
    }
    record->AddErrorString(msg::typeRange(typeName));
    return false;
}

bool CRecognizeData::ParseBOOL(CElementTextInfo* record, const QString& text)
{
    const QString value = text.mid(text.indexOf(QLatin1Char('#')) + 1).toUpper();
    if (value == QLatin1String("0") || value == QLatin1String("FALSE")) {
        storeInt(record, DT_BOOL, 0);
        return true;
    }
    if (value == QLatin1String("1") || value == QLatin1String("TRUE")) {
        storeInt(record, DT_BOOL, 1);
        return true;
    }
    // A BOOL literal of any other value is refused, never read as FALSE.
    record->AddErrorString(msg::invalidData(text));
    return false;
}

bool CRecognizeData::ParseStringConst(CElementTextInfo* record, const QString& text)
{
    QString resolved = text;
    if (IsValidStringConst(resolved) && targetSupportsString()) {
        CTextInfoInnerData* d = record->GetInnerDataInfo();
        if (!d)
            d = record->NewInnerDataInfo();
        d->SetData(resolved);
        d->SetDataType(DT_STRING);
        return true;
    }
    record->AddErrorString(msg::invalidString());
    return false;
}

bool CRecognizeData::IsValidStringConst(QString& text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\'')))
        return false;
    const QString content = text.mid(1, text.size() - 2);
    if (content == QLatin1String("$"))
        return false;
    QString out;
    for (int i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c != QLatin1Char('$') || i + 1 >= content.size()) {
            out += c;
            continue;
        }
        const QChar e = content[++i];
        switch (e.toUpper().unicode()) {
        case '$': out += QLatin1Char('$'); break;
        case '\'': out += QLatin1Char('\''); break;
        case 'L':
        case 'N': out += QLatin1Char('\n'); break;
        case 'P': out += QLatin1Char('\f'); break;
        case 'R': out += QLatin1Char('\r'); break;
        case 'T': out += QLatin1Char('\t'); break;
        default: return false;
        }
    }
    text = out;
    return true;
}
