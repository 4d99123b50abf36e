/*
 * Pairs the numbers that the analyser's checks report with the Chinese texts shown to the user.
 * The two halves are not tied to each other here: a check picks a number and a text and hands both
 * to its reporter, as GetArraySemItem does with arrayExpected() and NotArray, so one number can go
 * with several texts. The functions only fill the place markers of a literal; they look nothing
 * up, keep no state and quote a name exactly as it is handed in. Everything is constexpr or
 * inline, so several sources can include the header without clashing at link time.
 */
#pragma once
// Error indices and message texts of the analyser's operand checks.

#include <QString>

namespace vp::iec::err {

// The values are distinct but not in numeric order, and nothing checks this at compile time, so
// search the whole list before adding a number.
constexpr int RecognitionRefused = 2142;  // the recogniser's own text
// GetStructSemItem also reports this number for a declared member: an instance's in-out named
// outside the instance's call.
constexpr int Undefined = 2501;           // also the recogniser's literal and address messages
constexpr int TypeError = 2502;
constexpr int NotStructured = 2647;
// Serves two cases of GetArraySemItem: arrayExpected() when there is no array declaration at all,
// and notArray() when there is one but the operand's item has no dimensions.
constexpr int NotArray = 2648;
constexpr int TooManySubscripts = 2649;
constexpr int TooFewSubscripts = 2651;
constexpr int NotMember = 2658;
constexpr int WholeArraySubscript = 2664;
constexpr int TypeGone = 2668;
// Reported for literal subscripts and for enumeration constants alike, since both have a value
// that can be compared with the declared bounds.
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
constexpr int DivisorZero = 2508;
constexpr int ReadOnlyInstance = 2520;
constexpr int IfCondition = 2600;
constexpr int CaseSelector = 2601;
constexpr int ExitOutsideLoop = 2602;
constexpr int ArrayInExpression = 2604;
constexpr int SubscriptType = 2605;
constexpr int RepeatCondition = 2606;
constexpr int WhileCondition = 2607;
constexpr int ForVariable = 2609;
constexpr int RangeBound = 2610;
constexpr int CaseLabel = 2611;
constexpr int InvalidConstant = 2652;
constexpr int NegativeToUnsigned = 2660;
constexpr int AddOperands = 2662;
constexpr int MulOperands = 2663;
constexpr int CallNeedsValue = 2669;
constexpr int CaseLabelRange = 2670;
constexpr int RangeOrder = 2671;
constexpr int ReadOnly = 2672;
constexpr int ElsifCondition = 2683;
constexpr int OutputTarget = 2684;
constexpr int NotAPin = 2690;
constexpr int PositionalParameter = 2693;
constexpr int CaseLabelRepeated = 2694;
constexpr int NotOperand = 2695;
constexpr int ForStep = 2696;
constexpr int ForEnd = 2697;
constexpr int ForStart = 2698;
constexpr int DivisionNesting = 2699;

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
// Both parameters are QStrings, so swapped arguments still compile: the member comes first, then
// the path before the dot. For a.b.c with c missing, the call is notMember("c", "a.b").
inline QString notMember(const QString& member, const QString& owner)
{
    return QStringLiteral("'%1' 不是 '%2' 的一个成员").arg(member, owner);
}
// The text takes no name because the base has no array declaration. Its [<index>] is literal
// wording, not a place marker.
inline QString arrayExpected()
{
    return QStringLiteral("在'[<index>]'前需要数组变量");
}
inline QString notArray(const QString& text)
{
    return QStringLiteral("'%1' 不是数组变量").arg(text);
}
// For a two-dimensional array a, writing a[1] gives this text with the array's name, not with the
// subscript; a[1, 2, 3] gives the opposite one below.
inline QString tooFewSubscripts(const QString& text)
{
    return QStringLiteral("数组变量 '%1' 的下标个数少于数组所定义的维数").arg(text);
}
inline QString tooManySubscripts(const QString& text)
{
    return QStringLiteral("数组变量 '%1' 的下标个数多于数组所定义的维数").arg(text);
}
// The quoted name is that of the array used as a subscript, not of the array being indexed: in
// a[b] with b a whole array, the text names b.
inline QString wholeArraySubscript(const QString& text)
{
    return QStringLiteral("需要使用数组 '%1' 的具体成员").arg(text);
}
// Quotes the subscript as written, so an enumeration constant appears by its name and not by its
// value.
inline QString subscriptOutOfRange(const QString& text)
{
    return QStringLiteral("下标 '%1' 超过对应数组定义的范围").arg(text);
}

// M(a, b): the value's type cannot become the target's.
inline QString cannotConvert(const QString& from, const QString& to)
{
    // The two-argument arg() fills both markers in a single pass, so a marker that happens to be
    // inside the first text is left alone. Chained arg() calls would scan the inserted text again.
    return QStringLiteral("不能将'%1'类型转换为'%2'类型").arg(from, to);
}
inline QString precisionLoss(const QString& from, const QString& to)
{
    return QStringLiteral("类型'%1'转换为类型'%2'，精度可能丢失！").arg(from, to);
}
// Three texts say nearly the same and differ in how they set off the type: for INT this one shows
// it bare, argumentOutOfRange() as 'INT', and constantOutOfRangeQuoted() with blanks outside the
// quotes too.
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
// The count is text and not a number, so the caller formats it first.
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

// The texts of the statement checks quote their types with blanks around
// the quotes; the operator checks above do not.
inline QString cannotConvertQuoted(const QString& from, const QString& to)
{
    return QStringLiteral("不能将 '%1' 类型转换为 '%2' 类型").arg(from, to);
}
inline QString precisionLossQuoted(const QString& from, const QString& to)
{
    return QStringLiteral("类型 '%1' 转换为类型 '%2'，精度可能丢失！").arg(from, to);
}
inline QString constantOutOfRangeQuoted(const QString& type)
{
    return QStringLiteral("常量超出类型 '%1' 取值范围").arg(type);
}
inline QString negativeToUnsigned(const QString& type)
{
    return QStringLiteral("不能把一个负数赋值给 '%1' 类型").arg(type);
}
inline QString readOnly(const QString& name)
{
    return QStringLiteral("只读变量 '%1' 不能被赋值").arg(name);
}
inline QString readOnlyInstance(const QString& name)
{
    return QStringLiteral("只读功能块实例 '%1' 不能被调用").arg(name);
}
inline QString callNeedsValue(const QString& name)
{
    return QStringLiteral("函数%1需要返回值").arg(name);
}
// This text and arrowOnlyForOutputs() are the two halves of one rule: an output pin is bound with
// '=>', and any other pin must not be.
inline QString outputPinNeedsArrow()
{
    return QStringLiteral("输出引脚应使用'=>'进行赋值");
}
inline QString arrowOnlyForOutputs()
{
    return QStringLiteral("非输出引脚不能使用 '=>' 进行赋值");
}
inline QString outputNeedsWritable(const QString& pin)
{
    return QStringLiteral("功能块的输出引脚 '%1' 只能被赋于可写属性的变量").arg(pin);
}
inline QString notAPin(const QString& name)
{
    return QStringLiteral("标识符 '%1' 不是一个功能块的引脚").arg(name);
}
inline QString positionalToBlock()
{
    return QStringLiteral("功能块不支持此种参数形式的调用");
}
inline QString ifCondition()
{
    return QStringLiteral("IF语句中的判断条件需要BOOL类型的表达式");
}
inline QString elsifCondition()
{
    return QStringLiteral("ELSIF语句中的判断条件需要BOOL类型的表达式");
}
inline QString caseSelector()
{
    return QStringLiteral("CASE语句中的选择条件需要是ANY_INT或者枚举类型的表达式");
}
inline QString rangeBound()
{
    return QStringLiteral("需要是整型常量");
}
inline QString caseLabel()
{
    return QStringLiteral("CASE表元素需要是子范围,整型常量或枚举常量");
}
inline QString caseLabelRange(const QString& label, const QString& type)
{
    return QStringLiteral("不能把 %1 转换成 %2 类型").arg(label, type);
}
// Takes the label's text and a type. cannotCompare() reads almost the same but takes two types, so
// the two are not interchangeable.
inline QString caseLabelRangeQuoted(const QString& label, const QString& type)
{
    return QStringLiteral("不能把 '%1' 转换成 '%2' 类型").arg(label, type);
}
inline QString rangeOrder()
{
    return QStringLiteral("子范围的下限大于其上限");
}
inline QString caseLabelRepeated(const QString& label)
{
    return QStringLiteral("CASE表元素 '%1' 的值与前面CASE表元素的值相同").arg(label);
}
inline QString caseRangeRepeated(const QString& lower, const QString& upper)
{
    // The inner literal joins the bounds first and the outer one then takes a single argument: 1
    // and 5 become 1..5, shown without the quotes that caseLabelRepeated() puts round a single
    // label.
    return QStringLiteral("CASE表元素 %1 的值与前面CASE表元素的值相同").arg(QStringLiteral("%1..%2").arg(lower, upper));
}
inline QString exitOutsideLoop()
{
    return QStringLiteral("EXIT语句只能使用在迭代语句中");
}
inline QString repeatCondition()
{
    return QStringLiteral("Repeat语句中的判断条件需要BOOL类型的表达式");
}
inline QString whileCondition()
{
    return QStringLiteral("While语句中的判断条件需要BOOL类型的表达式");
}
inline QString forVariable()
{
    return QStringLiteral("For语句中的控制变量需要是单一标识符的整型变量");
}
inline QString forStart()
{
    return QStringLiteral("FOR语句中控制变量的初始值类型必须为整型");
}
inline QString forEnd()
{
    return QStringLiteral("FOR语句的结束条件类型必须为整型");
}
inline QString forStep()
{
    return QStringLiteral("FOR语句的步长类型必须为整型");
}
// The leading blank belongs to the text, as it does in pointerMinus().
inline QString cannotTakePart(const QString& type, const QString& op)
{
    return QStringLiteral(" '%1' 类型不能参与 '%2' 运算").arg(type, op);
}
// The right operand's type comes first, because the text speaks of converting the right side to
// the type of the left.
inline QString cannotCompare(const QString& right, const QString& left)
{
    return QStringLiteral("不能把 '%1' 类型转换成 '%2' 类型").arg(right, left);
}
// The tail is the same wording as in mulOperands(); only the prefix tells additive from
// multiplicative operators.
inline QString addOperands()
{
    return QStringLiteral("加减运算: ") + QStringLiteral("类型不匹配");
}
inline QString mulOperands()
{
    return QStringLiteral("乘除运算: ") + QStringLiteral("类型不匹配");
}
// The type and the operator are fixed, but the three texts of this kind differ in quotes and
// blanks, so each has its own literal: here POINTER and + stand bare, while timeTimes() quotes
// both.
inline QString pointerPlus()
{
    return QStringLiteral("%1类型参与%2运算方式有误").arg(QStringLiteral("POINTER"), QStringLiteral("+"));
}
inline QString pointerMinus()
{
    return QStringLiteral(" '%1' 类型参与 '%2' 运算方式有误").arg(QStringLiteral("POINTER"), QStringLiteral("-"));
}
inline QString timeTimes()
{
    return QStringLiteral("'%1'类型参与'%2'运算方式有误").arg(QStringLiteral("TIME"), QStringLiteral("*"));
}
inline QString divisorZero()
{
    return QStringLiteral("除数不能为0");
}
// The limit is passed in so that the text follows the value the check uses; with
// kDivisionNestingLimit, which is 8, it says that at most 8 levels are allowed.
inline QString divisionNesting(int limit)
{
    return QStringLiteral("表达式中 '/' 或 'mod' 指令最多嵌套%1次").arg(limit);
}
inline QString arrayInExpression()
{
    return QStringLiteral("表达式中不支持数组");
}
// Both markers are filled with fixed words, so the text names NOT and ANY_BIT whatever the
// operand's actual type was.
inline QString notOperand()
{
    return QStringLiteral("'%1'需要'%2'类型的操作数").arg(QStringLiteral("NOT"), QStringLiteral("ANY_BIT"));
}
inline QString invalidConstant(const QString& text)
{
    return QStringLiteral("常量 '%1' 非法").arg(text);
}
inline QString userFunctionInSubscript(const QString& function)
{
    return QStringLiteral("数组下标表达式不支持自定义函数'%1'调用").arg(function);
}
inline QString subscriptType()
{
    return QStringLiteral("数组变量的下标必须为整型");
}

}  // namespace vp::iec::err
