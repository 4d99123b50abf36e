/*
 * Sets up a small ST project anew for each test, puts the semantic analyser on its program Main
 * and opens the analyser's private state to the suites. buildProject registers CTestSTPOU before
 * it creates any POU, which is what lets stPou cast the result; AnalyserTest then wraps that POU
 * in a CIECParse and the parser in a CIECParseTestAccess. A test makes operands with typed,
 * literalItem or variableItem, puts them on the analyser's stacks where a step expects them, calls
 * that one private step and compares the changed item and the POU's error list. The access object
 * refers to the parser and the parser to the POU, so they are released in that order, ahead of the
 * project.
 */
#pragma once
// The project the analyser suites share, an ST-capable POU class for it, and
// access to the analyser's private members.

#include <iec/CIECParse.h>
#include <iec/ElementTextInfo.h>
#include <iec/SyntaxTree.h>

#include <iec/CIEC2STPOU.h>
#include "../../pou/tests/TargetScope.h"

#include <base/Local8.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Google Test finds this by argument-dependent lookup, so it has to stand in the global namespace
// beside QString. Without it a failed comparison would list the string as a container of single
// characters.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace semtest {

// The POU owns the vector its syntax element stack pointer names, and the
// elements a parse leaves on it.
class CTestSTPOU : public CIEC2STPOU {
public:
    // The vector is a member and already constructed when this body runs, so its address is valid
    // from here until the destructor has finished.
    CTestSTPOU() { m_pSyntaxElemStack = &elements; }
    ~CTestSTPOU() override
    {
        // A parse that stops early leaves elements behind, and this frees them. Elements already
        // taken off the vector are not reached, so whoever took them is responsible for them. The
        // base destructor runs after the vector is gone and must not follow the stack pointer.
        for (CSyntaxElement* e : elements)
            delete e;
        elements.clear();
    }
    QVector<CSyntaxElement*> elements;
};

// Has to run before a project is built, because the factory decides the class at creation. A
// language left out of the list would give a POU that stPou turns into null. SFC is included for
// SEQ, whose action is written in ST. It runs again with each project and registers the same class
// each time.
inline void registerTestPouClass()
{
    for (quint8 language : {vp::PouLang::LD, vp::PouLang::ST, vp::PouLang::SFC})
        CPOUFactory::Register(language, []() -> CPOU* { return new CTestSTPOU; });
}

using iectest::TargetScope;

// One error record as a test compares it.
struct Record {
    int index;
    QString message;  // without the "行号<line>" prefix
    int line;
    bool warning = false;
    // Compares the four fields. The line is a field of its own and the message has no prefix, so a
    // wrong line shows up as a wrong line and not as a different text.
    bool operator==(const Record& o) const
    {
        return index == o.index && message == o.message && line == o.line && warning == o.warning;
    }
};

inline void PrintTo(const Record& r, std::ostream* os)
{
    *os << "{" << r.index << ", \"" << r.message.toStdString() << "\", line " << r.line << (r.warning ? ", warning" : "")
        << "}";
}

// Turns the POU's error list into plain values in the order of reporting, so that a test can
// compare the whole list at once. The records are copies and stay valid when the list changes.
inline std::vector<Record> recordsOf(CPOU* pou)
{
    // Anchored at the start, so digits later in a message are left alone. Being static, the
    // expression is compiled once for the whole run.
    static const QRegularExpression prefix(QStringLiteral("^行号(\\d+)"));
    std::vector<Record> out;
    for (const CError* e : pou->GetErrorList()) {
        QString text = e->GetErrorContent();
        const QRegularExpressionMatch m = prefix.match(text);
        // A message without the prefix gets line -1, which cannot be mistaken for a real line.
        const int line = m.hasMatch() ? m.captured(1).toInt() : -1;
        // For a message that starts with 行号3'i' the line is 3 and the text kept begins at 'i'.
        // Without a match the captured length is 0 and nothing is removed.
        text.remove(0, m.capturedLength());
        out.push_back({e->GetErrorIndex(), text, line, e->IsWarning()});
    }
    return out;
}

// Returns the builder without testing whether the declarations were accepted, so the caller has to
// check ok() before using it, as SetUp does.
inline std::unique_ptr<vp::test::ProjectBuilder> buildProject()
{
    registerTestPouClass();
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    // The suites rely on the exact names, bounds and lengths declared from here on. For example,
    // a0 ends at 3 so that Red (0) fits and High (200) does not, arr2 has unequal dimensions so
    // that swapped subscripts are noticed, and s and s30 differ in length. Changing a declaration
    // shifts expected codes and messages in the tests, while adding a new variable or POU normally
    // does not.
    b->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; flag : BIT; tag : STRING(12); "
                           "codes : ARRAY[1..5] OF Color; next : POINTER TO Point; hue : Color; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (Red, Green, Blue); END_TYPE"))
        .type(QStringLiteral("TYPE Level : (Low := 0, High := 200); END_TYPE"))
        .type(QStringLiteral("TYPE Other : STRUCT v : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Doomed : STRUCT v : INT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL g : INT; END_VAR"))
        .pou(QStringLiteral("FUNCTION_BLOCK MyFB VAR_INPUT IN : BOOL; cnt : INT; pt : Point; "
                            "list : ARRAY[1..3] OF Color; ref : POINTER TO Point; name : STRING(8); hue : Color; "
                            "END_VAR "
                            "VAR_OUTPUT Q : BOOL; END_VAR VAR_IN_OUT io : INT; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM PRG1 VAR x : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM Main VAR i : INT; b : BYTE; d : DINT; si : SINT; r : REAL; bl : BOOL; "
                            "s : STRING(20); s30 : STRING(30); "
                            "a10 : ARRAY[1..10] OF INT; a0 : ARRAY[0..3] OF INT; arr2 : ARRAY[1..3, 1..4] OF INT; "
                            "arr3 : ARRAY[1..2, 1..2, 1..2] OF INT; ac : ARRAY[1..5] OF Color; "
                            "nest : ARRAY[0..1] OF ARRAY[0..2] OF STRING(20); "
                            "m2 : ARRAY[0..1] OF ARRAY[0..2] OF LREAL; ap : ARRAY[0..3] OF POINTER TO INT; "
                            "ab : ARRAY[1..10] OF BIT; "
                            "pt : Point; ot : Other; gone : Doomed; c : Color; p : POINTER TO INT; "
                            "pp : POINTER TO Point; "
                            "fb1 : MyFB; fb2 : MyFB; END_VAR "
                            "VAR CONSTANT k : INT := 5; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION FunS : string(30) VAR_INPUT a : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION FunD : dint VAR_INPUT a : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION Fun3 : INT VAR_INPUT x : INT; y : REAL; END_VAR VAR_IN_OUT io : INT; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION FunArr : INT VAR_INPUT a : INT; END_VAR "
                            "VAR arr : ARRAY[1..5] OF INT; idx : INT; v : INT; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM Ops VAR t : TIME; t2 : TIME; w : WORD; dw : DWORD; lw : LWORD; li : LINT; "
                            "ba : ARRAY[1..4] OF BOOL; ab : ARRAY[1..8] OF BIT; pt : Point; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM SEQ VAR n : INT; END_VAR"), QString(), vp::PouLang::SFC)
        .child(QStringLiteral("SEQ"), QStringLiteral("ACT1"), vp::PouType::Action, vp::PouLang::ST, QString());
    return b;
}

inline CTestSTPOU* stPou(vp::test::ProjectBuilder& b, const QString& name)
{
    // The result is null both when no POU has that name and when it is of another class, so
    // callers assert on it. The pointer is only borrowed and must not be deleted.
    return dynamic_cast<CTestSTPOU*>(b.pouNamed(name));
}

// A token record whose text the test owns (freed by the destructor).
struct Token {
    Token(int code, const QString& text, int line = 1, int kind = 0)
    {
        // The analyser's tokens carry text in the local 8-bit encoding, so the size is counted in
        // encoded bytes, not in characters.
        const QByteArray bytes = vp::local8::encode(text);
        // Allocated with malloc because the destructor uses free; new[] here would not match.
        token.text = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
        // The extra byte copies the terminating zero that QByteArray keeps behind its data. For
        // Red that makes 3 bytes of text and 4 copied.
        std::memcpy(token.text, bytes.constData(), size_t(bytes.size()) + 1);
        token.code = code;
        token.kind = kind;
        token.line = line;
    }
    ~Token() { std::free(token.text); }
    // A copy would share the buffer and both destructors would free it. Pass the inner token
    // instead, and only while this object lives.
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    tagLexicalToken token{nullptr, 0, 0, 0};
};

// The first token of a text as the tokenizer reads it (for literals and addresses).
struct LexedToken {
    explicit LexedToken(const QString& text)
    {
        // Kept in a named variable because the tokenizer wants a writable buffer. That buffer ends
        // with the constructor, so the tokens must not depend on it afterwards.
        QByteArray bytes = vp::local8::encode(text);
        CVPFlexLexer().GetTokenListForST(bytes.data(), list);
    }
    // The list holds the tokens of the complete text, not just the first, and is freed as a whole.
    // A different lexer object does this, so the list is not tied to the one that made it.
    ~LexedToken() { CVPFlexLexer().FreeTokenListMem(list); }
    LexedToken(const LexedToken&) = delete;
    LexedToken& operator=(const LexedToken&) = delete;
    // Takes the head of the list without a check, so the text must contain at least one token.
    const tagLexicalToken& token() const { return list->token; }
    tagLexicalTokenList* list = nullptr;
};

}  // namespace semtest

// The analyser's stacks print as their entries.
template <typename T>
void PrintTo(const CParseStack<T>& stack, std::ostream* os)
{
    *os << ::testing::PrintToString(std::vector<T>(stack.begin(), stack.end()));
}

// The analyser's private members, for the suites.
class CIECParseTestAccess {
public:
    // Private members are reachable only because CIECParse grants this class friendship by name,
    // so renaming or moving the class breaks the suites.
    explicit CIECParseTestAccess(CIECParse& parse) : p(parse) {}

    // state
    CParseStack<int>& states() { return p.m_stateStack; }
    // These accessors hand out references, so a test can prepare the analyser's state as well as
    // inspect it. Nothing keeps the stacks in step with each other: a test that pushes on one must
    // fill the others that the step under test pops.
    CParseStack<int>& symbols() { return p.m_symbolStack; }
    CParseStack<tagSemanticItem>& items() { return p.m_semanticStack; }
    QVector<tagRecoveryEntry>& recovery() { return p.m_recoveryStack; }
    QVector<tagSemanticItem>& params() { return p.m_paramStack; }
    QVector<tagSemanticItem>& subscriptItems() { return p.m_subscriptItems; }
    // Has one entry per array access, with the matching items lying flat in the list above.
    QVector<int>& subscriptCounts() { return p.m_subscriptCounts; }
    QVector<int>& caseLabelMarks() { return p.m_caseLabelMarks; }
    QVector<tagSubRange>& caseLabels() { return p.m_caseLabels; }
    QVector<tagCaseValueSet*>& caseValueSets() { return p.m_caseValueSets; }
    QList<CElementTextInfo*>& pending() { return p.m_pendingTextInfos; }
    QList<CElementTextInfo*>& owned() { return p.m_ownedTextInfos; }
    tagLexicalToken& curToken() { return p.m_curToken; }
    tagLexicalTokenList*& tokenNode() { return p.m_pTokenNode; }
    int& loopDepth() { return p.m_loopDepth; }
    bool& chainsStepByStep() { return p.m_chainsStepByStep; }
    bool& noError() { return p.m_bNoError; }
    bool& hasError() { return p.m_bHasError; }
    bool& callName() { return p.m_bCallName; }
    int& enumValue() { return p.m_enumValue; }
    QString& enumTypeName() { return p.m_enumTypeName; }
    int& complexCount() { return p.m_complexCount; }
    QString& paramName() { return p.m_paramName; }
    // A reference to the pointer, so assigning to it selects another variable, or none with
    // nullptr, and leaves the declaration itself unchanged. The same holds for the two below.
    CBaseDB*& varDB() { return p.m_pVarDB; }
    CBaseDB*& calleeDB() { return p.m_pCalleeDB; }
    CBaseDB*& memberDB() { return p.m_pMemberDB; }
    CElementTextInfo*& textInfo() { return p.m_pTextInfo; }
    // Returned by value, unlike its neighbours: tests can read this count but not set it.
    int curCallParamCount() const { return p.m_curCallParamCount; }

    // stacks and cursor
    void stateRemoveTop(int n) { p.StateRemoveTop(n); }
    void symbolRemoveTop(int n) { p.SymbolRemoveTop(n); }
    void semanticRemoveTop(int n) { p.SemanticRemoveTop(n); }
    tagSemanticItem semanticTopAndDel() { return p.GetSemanticTopAndDel(); }
    void syntaxElemRemoveTop(int n) { p.SyntaxElemRemoveTop(n); }
    // An element that is no longer on the POU's vector is not freed by the POU's destructor, so
    // the test that receives it has to take care of it.
    CSyntaxElement* syntaxElemAndDel() { return p.GetSyntaxElemAndDel(); }
    void removeParamForFun(int count, int other) { p.RemoveParamForFun(count, other); }
    void reduceByRule54() { p.ReduceByRule54(); }
    void reduceByRule57() { p.ReduceByRule57(); }
    void reduceByRule62() { p.ReduceByRule62(); }
    void reduceByRule68() { p.ReduceByRule68(); }
    void reduceByRule72() { p.ReduceByRule72(); }
    void state046() { p.state046(); }
    void reduce(int rule) { p.Reduce(rule); }
    // Static, because the answer depends on the rule number alone and needs no analyser.
    static bool plainChainRule(int rule) { return CIECParse::IsPlainChainRule(rule); }
    tagLexicalToken nextToken() { return p.GetNextToken(); }
    tagLexicalToken constToken() { return p.GetConstToken(); }
    void shiftToken() { p.ShiftToken(); }
    int topSymbol() { return p.GetTopSymbol(); }

    // types
    emDataType iecType(const QString& name) { return p.GetIECType(name); }
    // The overload is chosen by the argument: a type's text, a numeric type code or, further down,
    // a name together with a parameter list.
    emDataType iecType(unsigned int code) { return p.GetIECType(code); }
    quint16 baseType(emDataType type) { return p.GetBaseType(type); }
    quint16 baseType(const QString& name) { return p.GetBaseType(name); }
    emDataType iecTypeByTypeName(const QString& name) { return p.GetIECTypeByTypeName(name); }
    emDataType iecTypeByName(const QString& name) { return p.GetIECTypeByName(name); }
    // Gives two results, the kind of POU as return value and the declared return type through the
    // reference.
    quint8 pouType(const QString& name, QString& returnType) { return p.GetPOUType(name, returnType); }
    bool pointerType(const QString& text, QString& target) { return p.GetPointerType(text, target); }
    QString typeInString(const tagSemanticItem& item) { return p.GetTypeInString(item); }
    bool isAnyBitType(unsigned int code) { return p.IsAnyBitType(code); }
    bool isTimeType(unsigned int code) { return p.IsTimeType(code); }
    bool isSameTimeType(unsigned int a, unsigned int b) { return p.IsSameTimeType(a, b); }

    // errors
    void setErrorInfo(const QString& text, int index, int line, bool warning)
    {
        p.SetErrorInfo(text, index, line, warning);
    }
    void handleError() { p.HandleError(); }
    void findTokenOrEnd(unsigned int code) { p.FindTokenOrEnd(code); }

    // compatibility
    DATATYPEMATCHERROR canEvaluate(unsigned int target, tagSemanticItem source)
    {
        return p.ConstantCanEvaluate(target, source);
    }
    bool canCompare(const tagSemanticItem& l, const tagSemanticItem& r) { return p.CanCompare(l, r); }
    bool canAddAndSub(const tagSemanticItem& l, const tagSemanticItem& r) { return p.CanAddAndSub(l, r); }
    // The flag tells multiplication from division, so one pair of operands can be tested under
    // both.
    bool canMulAndDiv(const tagSemanticItem& l, const tagSemanticItem& r, bool mul)
    {
        return p.CanMulAndDiv(l, r, mul);
    }
    // Only the right operand is taken by non-const reference, so the result type lands there. Keep
    // a copy if the original operand is still needed.
    void resultBaseType(const tagSemanticItem& l, tagSemanticItem& r) { p.GetResultBaseType(l, r); }
    int instructionIECType(int l, int r) { return p.GetInstructionIECType(l, r); }
    void setExpressionType(CExpressionBasic* node, CSyntaxMark* mark) { p.SetExpressionType(node, mark); }
    bool isZeroOfDivisor(CExpression* e) { return p.IsZeroOfDivisor(e); }
    bool isComplexExpression(CExpression* e) { return p.IsComplexExpression(e); }
    bool isValidateCaseRange(unsigned int selector, const tagSemanticItem& label)
    {
        return p.IsValidateCaseRange(selector, label);
    }

    // literals and addresses
    bool constantType(const tagLexicalToken& token, tagSemanticItem& item) { return p.GetConstantType(token, item); }
    bool directVarType(const tagLexicalToken& token, tagSemanticItem& item, CElementTextInfo* record)
    {
        return p.GetDirectVarType(token, item, record);
    }
    void asgnConstValue(CExpressionConst* node, CElementTextInfo* record) { p.AsgnConstValue(node, record); }
    // The results come back through the references, so give them known values beforehand if they
    // are to be compared after a failure.
    bool valueFromConstString(const QString& text, bool integer, int& iv, double& dv, quint64& uv, bool& is64)
    {
        return p.GetValueFromConstString(text, integer, iv, dv, uv, is64);
    }
    CElementTextInfo* elemTextInfoAndDel(const tagSemanticItem& item) { return p.GetElemTextInfoAndDel(item); }

    // structured operands
    bool structSemItem(tagSemanticItem& item, const QString& member) { return p.GetStructSemItem(item, member, 0); }
    // This and the member lookup above fix the last argument at 0 and rewrite the item in place.
    // Lines in their messages come from the item, so set its line before the call.
    bool arraySemItem(tagSemanticItem& item, CBaseDB* array) { return p.GetArraySemItem(item, array, 0); }
    void nestProcess(CBaseDB* array, tagSemanticItem& item) { p.AyyayNestProcess(array, item); }
    void pointerTypeItem(CPointerDB* pointer, tagSemanticItem& item) { p.GetPointerTypeItem(pointer, item); }
    bool pointerSemItem(const QString& text, tagSemanticItem& item) { return p.GetPointerSemItem(text, item); }
    void pinType(const tagLexicalToken& token, CBaseDB* pin, tagSemanticItem& item, CElementTextInfo* record)
    {
        p.GetPinTypeAndElementTextInfo(token, pin, item, record);
    }
    void setExpressionVariable(CExpressionVariable* node, CElementTextInfo* record, const tagSemanticItem& item,
                               const tagLexicalToken& token)
    {
        p.SetExpressionVariable(node, record, item, token);
    }

    // arguments and identifiers
    bool matchParam(CBaseDB* parameter, const tagSemanticItem& argument, bool byRef)
    {
        return p.IsMatchFunParamTypeHelper(parameter, argument, byRef);
    }
    bool identifierType(const tagLexicalToken& token, tagSemanticItem& item, CElementTextInfo* info, bool pin)
    {
        return p.GetIdentifierType(token, item, info, pin);
    }

    // the automaton, one step at a time
    void beginParse(char* text) { p.BeginParse(text); }
    // Belongs between beginParse and endParse. Going step by step lets a test look at the stacks
    // in the middle of a parse.
    bool parseStep() { return p.ParseStep(); }
    void endParse() { p.EndParse(); }
    int& firstOperandState() { return p.m_firstOperandState; }
    QVector<tagSemanticItem>& caseSelectors() { return p.m_caseSelectors; }
    int& pendingSign() { return p.m_pendingSign; }
    QString& lookaheadText() { return p.m_lookaheadText; }

    // assignment and operator checks
    void checkArrayAsgn(const tagSemanticItem& t, const tagSemanticItem& s) { p.CheckArrayAsgn(t, s); }
    void checkFBOrStructAsgn(const tagSemanticItem& t, const tagSemanticItem& s) { p.CheckFBOrStructAsgn(t, s); }
    void checkEnumAsgn(const tagSemanticItem& t, const tagSemanticItem& s) { p.CheckEnumAsgn(t, s); }
    // Takes the right operand first, the other way round from checkLogical below. Swapped
    // arguments would compile without a warning, as both have the same type.
    void checkMOD(const tagSemanticItem& r, const tagSemanticItem& l) { p.CheckMOD(r, l); }
    // The right operand is not const here, so it may come back changed.
    void checkLogical(const tagSemanticItem& l, tagSemanticItem& r) { p.CheckLogicalOperatorParameter(l, r); }

    // calls: opens a call as the automaton does, with its positional arguments
    void openCall(const QString& name, const QVector<tagSemanticItem>& args)
    {
        // The three lists each get one entry per open call and must grow together, while the
        // arguments lie flat on the parameter stack. A call with two arguments adds one name, a 2
        // to both counts and two items. For a nested call, open the outer one first, so that the
        // inner call's arguments lie on top.
        p.m_callNames.append(name);
        p.m_argCounts.append(args.size());
        // Equal to the argument count because the arguments are positional.
        p.m_paramCounts.append(args.size());
        p.m_paramStack << args;
    }
    bool funSemItem(tagSemanticItem& item, int line) { return p.GetFunSemItem(item, line); }
    QString curFunName() const { return p.m_curFunName; }
    emDataType iecType(const QString& name, CParameterList* list) { return p.GetIECType(name, list); }
    bool userFunIn(CExpression* e, QString& name) { return p.CheckUserDefinedFunExpression(e, name); }

    // cross references and CASE labels
    void addToCrossTable(CExpression* e, const tagSemanticItem& item, int kind) { p.AddToCrossTable(e, item, kind); }
    void addOperatorOperands(CExpressionBasic* op, const tagSemanticItem& l, const tagSemanticItem& r)
    {
        p.AddVarToCrossTableInOperator(op, l, r);
    }
    void addArguments(const QString& name, CParameterList* list, int line)
    {
        p.AddFunParameterToCrossTable(name, list, line);
    }
    bool sameCaseValue(tagSubRange range, quint64 value, bool isRange)
    {
        return p.IsSameCaseListElementValue(range, value, isRange);
    }

private:
    // Held by reference and not owned, so the parser has to outlive this object.
    CIECParse& p;
};

namespace semtest {

// A literal operand as the automaton leaves it.
inline tagSemanticItem literalItem(unsigned int code, const QString& text, int line = 0)
{
    tagSemanticItem item;
    item.typeCode = code;
    item.text = text;
    item.line = line;
    // Both marks are set, since a literal is a constant and also has its own operand kind. A
    // subscript made this way has a value that can be checked against the bounds. The line
    // defaults to 0 here but to 1 for a variable.
    item.isConst = true;
    item.operandKind = OperandKind::Literal;
    return item;
}

// A variable operand of that type as the automaton leaves it.
inline tagSemanticItem variableItem(unsigned int code, const QString& text, int line = 1)
{
    tagSemanticItem item;
    item.typeCode = code;
    item.text = text;
    item.line = line;
    // The constant mark is left at its default, so a test that wants a constant variable has to
    // set it itself.
    item.operandKind = OperandKind::Variable;
    return item;
}

// An analyser for the program Main of the shared project.
class AnalyserTest : public ::testing::Test {
protected:
    // The order matters, as each object is built on the one before. A failed assertion here ends
    // the set-up, and Google Test then skips the test body, so tests need not check these pointers
    // again.
    void SetUp() override
    {
        project = buildProject();
        // Prints the builder's own messages, so a mistake in a shared declaration is reported as
        // such and not as a puzzling failure in each test.
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        pou = stPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
        parse.reset(new CIECParse(pou));
        access.reset(new CIECParseTestAccess(*parse));
    }
    void TearDown() override
    {
        // The access object goes first because it refers to the parser, and the parser goes while
        // its POU still exists. The project follows when the fixture is destroyed.
        access.reset();
        parse.reset();
    }

    CBaseDB* var(const QString& name) const
    {
        CBaseDB* v = nullptr;
        // Locals come first and hide a global of the same name: i is found in Main, g only by the
        // second lookup. An unknown name leaves null, which the array tests use as a missing
        // declaration.
        if (!pou->LookupLocalVar(name, v))
            pou->LookupGlobalVar(name, v);
        return v;
    }
    // The item of an identifier as identifier typing gives it.
    tagSemanticItem typed(const QString& name, int line = 1)
    {
        // The token and the record live only for this call; the item returned is what the test
        // keeps.
        Token t(vp::lex::Identifier, name, line);
        CElementTextInfo record;
        tagSemanticItem item;
        // Gives the item the line that later messages show, such as 7 in 行号7.
        item.line = line;
        // A fatal assertion is not possible in a function that returns a value, so after a failure
        // the test goes on with an item that was not fully typed.
        EXPECT_TRUE(access->identifierType(t.token, item, &record, false)) << name.toStdString();
        return item;
    }
    QList<CError*>& errors() { return pou->GetErrorList(); }
    // An empty list gives an empty string, so a test whose error never came fails in the
    // comparison and does not read past an empty list. lastIndex does the same with 0.
    QString lastError() const
    {
        return pou->GetErrorList().isEmpty() ? QString() : pou->GetErrorList().last()->GetErrorContent();
    }
    int lastIndex() const
    {
        return pou->GetErrorList().isEmpty() ? 0 : pou->GetErrorList().last()->GetErrorIndex();
    }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    // Borrowed from the project and null until SetUp has found it.
    CTestSTPOU* pou = nullptr;
    std::unique_ptr<CIECParse> parse;
    std::unique_ptr<CIECParseTestAccess> access;
};

}  // namespace semtest
