/*
 * Answers small questions about records, POUs and the compile target, converts literal text to
 * values and supplies the recogniser's message texts. An array's initial value text goes from
 * arrayInitialValues to expand, which cuts it with splitTopLevel and calls itself for each repeat
 * group until the requested count is reached. The number conversions report range and syntax
 * problems beside the value, so a caller looks at those before using it. The only state kept here
 * between calls is the C locale object that cStrtod reuses.
 */
#include "IecSupport.h"

#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxTree.h>

#include <base/Local8.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace vp::iec {

int valueTypeOf(int typeId)
{
    return CIECDataTypeInfo::GetXcgTypeByIECType(typeId);
}

QString tokenName(const CExpression* e)
{
    // A null expression and a token without text both give a null QString, so callers need no
    // check of their own.
    return e && e->m_token.text ? vp::local8::decode(e->m_token.text) : QString();
}

bool isChildPou(const CPOU* pou)
{
    return pou && (pou->GetPOUType() == vp::PouType::Transition || pou->GetPOUType() == vp::PouType::Action);
}

namespace {

// The items of one list level: "a, 2(b, c), 'x,y'" gives "a", "2(b, c)", "'x,y'".
QStringList splitTopLevel(const QString& text)
{
    QStringList items;
    int depth = 0;
    bool quoted = false;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A quote after '$' belongs to the string and does not end the literal: in 'a$',b' the
        // comma stays inside the item.
        if (c == QLatin1Char('\'') && (i == 0 || text.at(i - 1) != QLatin1Char('$')))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            items << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The last item has no comma behind it and is added here. An empty text therefore gives one
    // empty item, which expand skips.
    items << text.mid(start).trimmed();
    return items;
}

// Appends the values of one list level to out, which all levels share. With count 3, "2(1, 2), 5"
// gives 1, 2, 1: the second round of the group stops at the third value and 5 is never reached.
void expand(const QString& text, int count, QStringList& out, int depth)
{
    // Groups nested deeper than this add no values, which bounds the recursion whatever the text
    // holds.
    if (depth > 32)
        return;
    for (const QString& item : splitTopLevel(text)) {
        if (out.size() >= count)
            return;
        if (item.isEmpty())
            continue;
        const int open = item.indexOf(QLatin1Char('('));
        bool ok = false;
        // A group needs a number before its first '(' and a ')' as its last character. "3(0)"
        // gives repeat 3; "(1, 2)" and "F(1)" leave ok false and are kept whole as one value.
        const int repeat = open > 0 && item.endsWith(QLatin1Char(')')) ? item.left(open).trimmed().toInt(&ok) : 0;
        if (ok && repeat >= 0) {
            const QString inner = item.mid(open + 1, item.size() - open - 2);
            // The size test also bounds a huge repeat: "1000000(0)" for ten elements runs ten
            // rounds.
            for (int r = 0; r < repeat && out.size() < count; ++r)
                expand(inner, count, out, depth + 1);
        } else {
            out << item;
        }
    }
}

}  // namespace

QStringList arrayInitialValues(const QString& text, int count)
{
    // A count of 0 or less gives an empty list. A text with too few values gives a shorter list;
    // nothing is padded.
    QStringList values;
    if (count > 0)
        expand(text.trimmed(), count, values, 0);
    return values;
}

bool classIs(const CBaseDB* db, const char* name)
{
    // The class name itself is compared, so a subclass does not match as it would with
    // qobject_cast.
    return db && qstrcmp(db->metaObject()->className(), name) == 0;
}

bool isInstanceOrStruct(const CBaseDB* db)
{
    return classIs(db, "CStructDB") || classIs(db, "CFunctionBlockDB");
}

bool hasMembers(const CBaseDB* db)
{
    return isInstanceOrStruct(db) || classIs(db, "CArrayDB");
}

quint8 compileTarget()
{
    return CAppGlobalFunc::GetCompileTarget();
}

bool targetSupports64Bit()
{
    const CTrgCfgInfo* trg = CAppGlobalFunc::GetTrgCfgInfo();
    // Without a target configuration the feature counts as supported; the two queries below follow
    // the same rule.
    return trg ? trg->m_support64Bit : true;
}

bool targetSupportsString()
{
    const CTrgCfgInfo* trg = CAppGlobalFunc::GetTrgCfgInfo();
    return trg ? trg->m_supportString : true;
}

bool targetSupportsLReal()
{
    const CTrgCfgInfo* trg = CAppGlobalFunc::GetTrgCfgInfo();
    return trg ? trg->m_supportLReal : true;
}

namespace {
locale_t cLocale()
{
    // Created on the first call and kept until the process ends, so cStrtod does not build a
    // locale for each number.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}
}  // namespace

double cStrtod(const QByteArray& text, bool& range, bool& complete)
{
    const char* begin = text.constData();
    char* end = nullptr;
    // strtod_l reports a range error through errno and does not reset it on success, so errno is
    // cleared first and the caller's value is put back afterwards.
    const int saved = errno;
    errno = 0;
    const double v = strtod_l(begin, &end, cLocale());
    range = errno == ERANGE;
    // "1.5x" stops at the x and an empty text leaves end at begin; both give false.
    complete = end != begin && *end == '\0';
    errno = saved;
    return v;
}

// value is written for Ok alone; after Overflow or Invalid it still holds what the caller put
// there.
IntParse parseSigned(const QString& text, int base, qint64& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* p = bytes.constData();
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '\0')
        return IntParse::Invalid;
    quint64 magnitude = 0;
    bool overflow = false;
    for (; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else
            return IntParse::Invalid;
        if (d >= base)
            return IntParse::Invalid;
        // Tested before multiplying, because an unsigned wrap would go unnoticed. The loop runs on
        // after an overflow, so a bad character further on still gives Invalid.
        if (magnitude > (~quint64(0) - quint64(d)) / quint64(base))
            overflow = true;
        else
            magnitude = magnitude * quint64(base) + quint64(d);
    }
    // The negative side reaches one further: -9223372036854775808 is Ok, the same digits without
    // the sign are Overflow.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (overflow || magnitude > limit)
        return IntParse::Overflow;
    // The negation is done unsigned, since 2^63 has no positive qint64 to negate.
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return IntParse::Ok;
}

QByteArray local8(const QString& text)
{
    return vp::local8::encode(text);
}

QString normalisedLiteralPrefix(const QString& text)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return text;
    // "t#1h" becomes "T#1h"; everything from the '#' on keeps its spelling.
    return text.left(hash).toUpper() + text.mid(hash);
}

}  // namespace vp::iec

namespace vp::iec::msg {
QString missingData() { return QStringLiteral("缺少数据"); }
QString invalidData(const QString& text) { return QStringLiteral("无效数据'%1'").arg(text); }
QString reservedWord() { return QStringLiteral("程序保留字不能作为数据输入"); }
QString undefinedIdentifier(const QString& name) { return QStringLiteral("标识符'%1'未定义").arg(name); }
QString unexpected(const QString& token) { return QStringLiteral("非预期的字符（串）'%1'").arg(token); }
QString onlyStructDot() { return QStringLiteral("只有结构体和功能块变量后面可以接 '.'"); }
QString onlyArrayBracket() { return QStringLiteral("只有数组变量后面可以接 '['"); }
QString notMember(const QString& member, const QString& type)
{
    return QStringLiteral(" '%1'不是类型'%2'的成员").arg(member, type);
}
QString missingBracket() { return QStringLiteral("缺少与'['匹配的']'"); }
QString wrongDimension(const QString& array) { return QStringLiteral("数组变量'%1'引用维数与定义不符").arg(array); }
QString subscriptNotInteger(const QString& text)
{
    return QStringLiteral("只有整型数据可以作为数组下标'%1'").arg(text);
}
QString missingSubscriptAfterComma() { return QStringLiteral(" ','后缺少数组下标"); }
QString missingComma(const QString& text) { return QStringLiteral(" '%1'后缺少','").arg(text); }
QString subscriptOutOfRange(const QString& value) { return QStringLiteral("下标:'%1'超过对应数组定义范围").arg(value); }
QString constFollowed(const QString& text) { return QStringLiteral("常量'%1'后面不能出现其他信息").arg(text); }
QString addressFollowed(const QString& text)
{
    return QStringLiteral("直接地址变量'%1'后面不能出现其他信息").arg(text);
}
QString outOfRange() { return QStringLiteral("常量超出数据类型所能表示范围"); }
QString typeRange(const QString& typeName) { return QStringLiteral("类型不匹配：常量超出类型'%1'取值范围").arg(typeName); }
QString invalidString() { return QStringLiteral("无效字符串常量"); }
}  // namespace vp::iec::msg
