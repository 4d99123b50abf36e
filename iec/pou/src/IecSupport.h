#pragma once
// Helpers of the library's own sources: the compile target's properties and
// number conversions that do not depend on the process locale.

#include <QByteArray>
#include <QString>

class CBaseDB;
class CExpression;
class CPOU;

namespace vp::iec {

// The code generator's value type of an IEC type id.
int valueTypeOf(int typeId);
// The name an ST operand was written with (its token's text).
QString tokenName(const CExpression* e);
// A transition or an action: it works on its father POU's variables.
bool isChildPou(const CPOU* pou);
// The element values of an array's initial value text, in element order:
// "1, 2, 3", with repeats "3(0)" and "2(1, 2)"; commas inside string
// literals do not separate. At most count values.
QStringList arrayInitialValues(const QString& text, int count);

// The exact run-time class of a variable record ("CStructDB", "CArrayDB" ...).
bool classIs(const CBaseDB* db, const char* name);
// An instance or a structure (members reached with '.').
bool isInstanceOrStruct(const CBaseDB* db);
// An instance, a structure or an array (records with members).
bool hasMembers(const CBaseDB* db);

quint8 compileTarget();
bool targetSupports64Bit();
bool targetSupportsString();
bool targetSupportsLReal();

// strtod in the C locale over the whole text. range: the result over- or
// underflowed; complete: every character was read and there was one.
double cStrtod(const QByteArray& text, bool& range, bool& complete);

// A signed integer in base 2, 8, 10 or 16 with an optional sign.
enum class IntParse { Ok, Overflow, Invalid };
IntParse parseSigned(const QString& text, int base, qint64& value);

// The text in the local 8-bit code page, NUL-terminated.
QByteArray local8(const QString& text);

// Literal prefixes of time and date constants in the spelling the literal
// tests accept (the prefix before the first '#' upper-cased).
QString normalisedLiteralPrefix(const QString& text);

}  // namespace vp::iec

// Messages of the recogniser and the constant parser.
namespace vp::iec::msg {
QString missingData();                      // 缺少数据
QString invalidData(const QString& text);   // 无效数据'%1'
QString reservedWord();                     // 程序保留字不能作为数据输入
QString undefinedIdentifier(const QString& name);
QString unexpected(const QString& token);
QString onlyStructDot();
QString onlyArrayBracket();
QString notMember(const QString& member, const QString& type);
QString missingBracket();
QString wrongDimension(const QString& array);
QString subscriptNotInteger(const QString& text);
QString missingSubscriptAfterComma();
QString missingComma(const QString& text);
QString subscriptOutOfRange(const QString& value);
QString constFollowed(const QString& text);
QString addressFollowed(const QString& text);
QString outOfRange();                         // 常量超出数据类型所能表示范围
QString typeRange(const QString& typeName);   // 类型不匹配：常量超出类型'%1'取值范围
QString invalidString();                      // 无效字符串常量
}  // namespace vp::iec::msg
