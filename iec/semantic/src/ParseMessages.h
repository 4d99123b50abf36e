#pragma once
// Error indices and message texts of the analyser's operand checks.

#include <QString>

namespace vp::iec::err {

constexpr int RecognitionRefused = 2142;  // the recogniser's own text
constexpr int Undefined = 2501;           // also the recogniser's literal and address messages
constexpr int TypeError = 2502;
constexpr int NotStructured = 2647;
constexpr int NotArray = 2648;
constexpr int TooManySubscripts = 2649;
constexpr int TooFewSubscripts = 2651;
constexpr int NotMember = 2658;
constexpr int WholeArraySubscript = 2664;
constexpr int TypeGone = 2668;
constexpr int SubscriptOutOfRange = 2674;

inline QString undefined(const QString& name)
{
    return QStringLiteral("标识符 '%1' 未定义").arg(name);
}
inline QString typeGone(const QString& name)
{
    return QStringLiteral("变量 '%1' 所属的类型不存在").arg(name);
}
inline QString notStructured(const QString& text)
{
    return QStringLiteral("'%1' 不是结构体变量或功能块实例").arg(text);
}
inline QString notMember(const QString& member, const QString& owner)
{
    return QStringLiteral("'%1' 不是 '%2' 的一个成员").arg(member, owner);
}
inline QString arrayExpected()
{
    return QStringLiteral("在'[<index>]'前需要数组变量");
}
inline QString notArray(const QString& text)
{
    return QStringLiteral("'%1' 不是数组变量").arg(text);
}
inline QString tooFewSubscripts(const QString& text)
{
    return QStringLiteral("数组变量 '%1' 的下标个数少于数组所定义的维数").arg(text);
}
inline QString tooManySubscripts(const QString& text)
{
    return QStringLiteral("数组变量 '%1' 的下标个数多于数组所定义的维数").arg(text);
}
inline QString wholeArraySubscript(const QString& text)
{
    return QStringLiteral("需要使用数组 '%1' 的具体成员").arg(text);
}
inline QString subscriptOutOfRange(const QString& text)
{
    return QStringLiteral("下标 '%1' 超过对应数组定义的范围").arg(text);
}

}  // namespace vp::iec::err
