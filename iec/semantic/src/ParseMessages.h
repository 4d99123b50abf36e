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
constexpr int UnknownParameterType = 2603;
constexpr int NotSupportedInST = 2645;
constexpr int InstructionNotSupported = 2507;
constexpr int AssignToConstant = 2653;
constexpr int TooFewArguments = 2655;
constexpr int TooManyArguments = 2656;
constexpr int AtLeastTwoArguments = 2661;
constexpr int CallTakesNoArguments = 2665;
constexpr int ArgumentCount = 2666;
constexpr int ArgumentType = 2667;
constexpr int NoReturnValue = 2681;
constexpr int NotAnAddressOperand = 2685;
constexpr int NotAPointer = 2686;
constexpr int ModOperand = 2687;
constexpr int PointerOperand = 2688;
constexpr int NotCallable = 2691;
constexpr int PointerArgument = 2692;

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

// M(a, b): the value's type cannot become the target's.
inline QString cannotConvert(const QString& from, const QString& to)
{
    return QStringLiteral("不能将'%1'类型转换为'%2'类型").arg(from, to);
}
inline QString precisionLoss(const QString& from, const QString& to)
{
    return QStringLiteral("类型'%1'转换为类型'%2'，精度可能丢失！").arg(from, to);
}
inline QString constantOutOfRange(const QString& type)
{
    return QStringLiteral("常量超出类型%1取值范围").arg(type);
}
inline QString noReturnValue(const QString& instance)
{
    return QStringLiteral("功能块 '%1' 调用时没有返回值").arg(instance);
}
inline QString assignToConstant(const QString& name)
{
    return QStringLiteral("不能赋值给常量 '%1'").arg(name);
}
inline QString pointerOperand()
{
    return QStringLiteral("指针类型不能参与此类运算");
}
inline QString modOperand(const QString& type)
{
    return QStringLiteral("参数类型不匹配，'%1' 类型不能参与取模运算").arg(type);
}
inline QString argumentCount(const QString& function, const QString& count)
{
    return QStringLiteral("在 '%1' 中需要%2个参数").arg(function, count);
}
inline QString atLeastTwoArguments(const QString& function)
{
    return QStringLiteral("在 '%1' 中至少需要2个参数").arg(function);
}
inline QString pointerArgument(const QString& function)
{
    return QStringLiteral("函数 '%1' 的参数类型不能为指针").arg(function);
}
inline QString argumentType(const QString& function)
{
    return QStringLiteral("在 '%1' 中参数类型不匹配").arg(function);
}
inline QString notAnOperandOf(const QString& type, const QString& function)
{
    return QStringLiteral("'%1'类型不能参与'%2'运算").arg(type, function);
}
inline QString notAnInputOf(const QString& what, const QString& function)
{
    return QStringLiteral("'%1'不能作为'%2'操作的输入").arg(what, function);
}
inline QString notAnAddressOperand(const QString& function)
{
    return QStringLiteral("表达式和常量不允许作为 '%1' 的参数").arg(function);
}
inline QString notAPointer(const QString& function)
{
    return QStringLiteral("取值操作函数 '%1' 的参数必须为指针类型").arg(function);
}
inline QString notSupportedInST()
{
    return QStringLiteral("ST语言中不支持该操作");
}
inline QString instructionNotSupported(const QString& name)
{
    return QStringLiteral("不支持指令%1").arg(name);
}
inline QString callTakesNoArguments()
{
    return QStringLiteral("PRG或功能块调用不需要参数");
}
inline QString notCallable(const QString& name)
{
    return QStringLiteral("标识符 '%1' 既不是函数名称也不是PRG或功能块实例名称").arg(name);
}
inline QString tooFewArguments(const QString& function)
{
    return QStringLiteral("在函数 '%1' 中参数个数少于其所定义的参数个数").arg(function);
}
inline QString tooManyArguments(const QString& function)
{
    return QStringLiteral("在函数 '%1' 中参数个数多于其所定义的参数个数").arg(function);
}
inline QString inOutReadOnly()
{
    return QStringLiteral("函数'in_out'参数不能为只读数据");
}
inline QString argumentOutOfRange(const QString& type)
{
    return QStringLiteral("常量超出类型'%1'取值范围").arg(type);
}
inline QString unknownParameterType()
{
    return QStringLiteral("参数类型不匹配");
}

}  // namespace vp::iec::err
