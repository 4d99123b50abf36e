#pragma once
// The analyser of one Structured Text body. One object is made for one
// ST-capable POU, used for one parse and destroyed; callers hold it as a
// local object. It owns the tokenizer, the automaton's state, symbol and
// semantic stacks, the side stacks of calls, CASE statements, subscripts and
// error recovery, and the working state the semantic actions share; the
// syntax elements it builds live on the POU's syntax element stack.
//
// The automaton (its state methods, reductions and yyparse) and the semantic
// actions are members of this one class; all but construction, destruction,
// yyparse and CollectDirectVar are private.
//
// Threads: one thread at a time; two analysers for the same POU must not run
// at once, since both use the POU's syntax element stack and error list.

#include <iec/IECDataTypeInfo.h>
#include <iec/ParseStack.h>
#include <iec/SemanticItem.h>

#include <lexer/VPFlexLexer.h>

#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class CArrayDB;
class CBaseDB;
class CElementTextInfo;
class CExpression;
class CExpressionBasic;
class CExpressionCALL;
class CExpressionConst;
class CExpressionVariable;
class CIForElseIFItem;
class CIEC2STPOU;
class CParameterList;
class CPOU;
class CPOUInfo;
class CPointerDB;
class CSyntaxElement;
class CSyntaxMark;

namespace vp::iec {
class SyntaxArena;
}

namespace vp::iec::semantic {
class ParseMemo;
}

// How a value fits a target type (ConstantCanEvaluate).
enum DATATYPEMATCHERROR : int {
    DATATYPE_MATCH = 0,
    DATATYPE_PRECISION_LOSS = 1,
    DATATYPE_MISMATCH = 2,
};

// An error recovery context: the two symbols a recovery may fall back to
// (-1 for none) and the token where reading resumes.
struct tagRecoveryEntry {
    int symbol;
    int altSymbol;
    int syncToken;
    bool operator==(const tagRecoveryEntry& o) const
    {
        return symbol == o.symbol && altSymbol == o.altSymbol && syncToken == o.syncToken;
    }
};

// Why an argument of a user function call does not fit its parameter
// (IsMatchFunParamType).
enum emErrorInfo : int {
    FUNPARAM_MATCH = 0,
    FUNPARAM_CONST_RANGE = 1,   // a literal outside the parameter type's range
    FUNPARAM_TYPE = 2,          // the types do not match
    FUNPARAM_INOUT_READONLY = 3,  // an in-out argument that cannot be written
    FUNPARAM_ARRAY = 4,         // an array of the parameter's array type that the match refused
};

// A CASE label range lower..upper, by the values of its bounds (64 bits,
// so that ranges of DWORD, LINT and LWORD selectors compare exactly).
struct tagSubRange {
    qint64 lower;
    qint64 upper;
};

// The labels recorded for one open CASE statement.
struct tagCaseValueSet {
    QList<quint64> values;       // single values, negative ones sign-extended
    QList<tagSubRange> ranges;
};

// Grammar symbols the analyser itself pushes or recovers at.
namespace ParseSymbol {
constexpr int EndOfInput = 1000;
constexpr int Body = 500;
constexpr int StatementList = 501;
}  // namespace ParseSymbol

class CIECParse {
public:
    // The POU's syntax element stack must exist: the reset empties it.
    explicit CIECParse(CIEC2STPOU* pou);
    virtual ~CIECParse();
    CIECParse(const CIECParse&) = delete;
    CIECParse& operator=(const CIECParse&) = delete;

    // Parses one ST body (NUL-terminated text in the local 8-bit code page):
    // every error goes to the POU's error list with its line, the syntax
    // elements to the POU's syntax element stack. True when no error (a
    // warning is none) was recorded. A second call starts afresh.
    bool yyparse(char* text);
    // Records, through the POU, the direct addresses an ST text uses.
    void CollectDirectVar(char* text);

private:
    friend class CIECParseTestAccess;

    // --- construction, reset, stacks ---
    void InitCompileInfo();
    void FreeMemorySpace();
    void StateRemoveTop(int n);
    void SymbolRemoveTop(int n);
    void SemanticRemoveTop(int n);
    tagSemanticItem GetSemanticTopAndDel();
    void SyntaxElemRemoveTop(int n);
    CSyntaxElement* GetSyntaxElemAndDel();
    void RemoveParamForFun(int count, int unused);
    // Unit reductions: the item of the right-hand symbol becomes the item of
    // the left-hand one.
    void ReduceByRule54();
    void ReduceByRule57();
    void ReduceByRule62();
    void ReduceByRule68();
    void ReduceByRule72();
    void ReduceByRule76();
    void state046();
    void ReduceUnit(int leftSymbol);

    // --- the automaton (parser/) ---
    // yyparse in three parts, so that one step at a time can be watched.
    void BeginParse(char* text);
    bool ParseStep();  // false once the body is accepted; a reduction and its goto are one step
    void EndParse();
    // A step whose action is a reduction by a plain chain rule, which only
    // renames the symbol on top, with its goto, and the ones that follow in
    // the states reached; false (nothing done but the look-ahead read) when
    // the state does anything else.
    bool StepPlainChain(int state);
    // What a run of plain chain reductions from a state does, by the state
    // below it (and the look-ahead's code where the run reads it): worked
    // out from the tables at its first use in the process, packed (see
    // ParseDriver.cpp).
    std::uint32_t ChainRunOf(int below, int state);
    static bool IsPlainChainRule(int rule);
    // The goto of the symbol a reduction left, when the state below takes it now.
    void GotoAfterReduction();
    void Goto(int state);
    // One step of a state that reads a look-ahead: goto, shift, reduce or error.
    void RunState(int state);
    void ReadLookahead();
    // record: the look-ahead is typed with a recognition record (one is made).
    void ShiftLookahead(int state, int target, bool sign, bool record, bool lookup);
    // An operand check refused the look-ahead (it reported why, or not).
    void OperandRefused(int state, int errorsBefore);
    void ReportSyntaxError(int state, const tagLexicalToken& token);
    // Leaves the initial state for the body's end (the text starts with no statement).
    void LeaveForBodyEnd(bool reportEmpty);
    void ShiftNegativeCaseLabel(int state);
    // After a case's statements: an identifier that names an enumeration
    // value starts the next label, any other one a statement.
    void DecideCaseLabelOrStatement(CElementTextInfo* record);
    void PushRecovery(const tagRecoveryEntry& entry);
    void PopRecovery(int n);
    // Pops n entries of the state, symbol and semantic stacks, closing the
    // loop bodies and CASE statements among them.
    void PopAbandoned(int n);
    // Records in the POU's error list, and whether an error (not a warning)
    // came after the first count of them.
    int ErrorCount() const;
    bool ErrorRecordedSince(int count) const;
    void Reduce(int rule);

    // --- the semantic actions' frame (parser/) ---
    // A reduction with an action first takes its right side off the stacks
    // into the frame: each symbol's item, leftmost first, and the syntax
    // element the symbol left (null when it has none). The action takes the
    // elements it uses; the frame deletes the rest when the action is over.
    // The action pushes its nonterminal's item and at most one element.
    // The right side's items stay where they are on the item stack while
    // the action runs; the action's item, which an action pushes last, takes
    // the first one's place. Only a recovery, which pops the stacks, moves
    // them into the frame first (SettleFrame).
    static constexpr int kMaxRuleLength = 7;
    struct RuleFrame {
        int length = 0;
        int base = 0;    // syntax stack height below the right side
        int first = -1;  // the right side's first item on the item stack; -1 once they left it
        bool pushed = false;  // the action's item has taken the right side's first place
        tagSemanticItem items[kMaxRuleLength];  // the right side's items once they left the stack
        CSyntaxElement* nodes[kMaxRuleLength] = {};
    };
    void BeginRule(int length);
    void EndRule();
    // The right side's items leave the item stack for the frame.
    void SettleFrame();
    tagSemanticItem& Item(int symbol)
    {
        return m_frame.first >= 0 ? m_semanticStack[m_frame.first + symbol] : m_frame.items[symbol];
    }
    CSyntaxElement* TakeNode(int symbol);
    CExpression* TakeExpression(int symbol);
    template <typename T>
    T* TakeNodeAs(int symbol);
    CParameterList* TakeParameterList(int symbol);
    void PushNode(CSyntaxElement* node);
    // Pushes the nonterminal with its item (its element, if any, pushed
    // before). A reduction moves its own item in; an item of the right side
    // is copied first (the push may take its place).
    void PushItem(int symbol, tagSemanticItem&& item);
    void PushItem(int symbol, const tagSemanticItem& item) { PushItem(symbol, tagSemanticItem(item)); }
    // Pushes node and the nonterminal, whose item is item with the
    // nonterminal's number as its code.
    void PushResult(CSyntaxElement* node, int symbol, tagSemanticItem&& item);
    void PushResult(CSyntaxElement* node, int symbol, const tagSemanticItem& item)
    {
        PushResult(node, symbol, tagSemanticItem(item));
    }
    // A reduction that keeps the item and element of its one symbol; code
    // becomes the item's code unless it is 0.
    void ReduceChain(int symbol, unsigned int code);
    int SyntaxHeight() const;
    // An error was reported that no recovery has dealt with yet, in the
    // statement being read; the actions that recover do so for it.
    bool RecoveryPending() const;
    // An operand without a type whose error was reported in this statement:
    // the operators do not report it again.
    bool OperandReported(const tagSemanticItem& operand) const;
    void SettleErrors();
    CElementTextInfo* NewRecord();

    // --- shared steps of the semantic actions ---
    // Records how the operand node is used: read (a variable) or an
    // enumeration value; nothing for other nodes and after an error.
    void AddOperandReference(CExpression* node, const tagSemanticItem& item);
    bool IsIfCondition(const tagSemanticItem& condition, bool elsif);
    bool IsLoopCondition(const tagSemanticItem& condition);
    // The checks of an assignment of value to target, in their order; each
    // refusal is reported.
    void CheckAssignment(const tagSemanticItem& target, const tagSemanticItem& value, const CExpression* valueNode);
    // The checks of a formal parameter of a call: input (:=) or output (=>).
    void CheckInputParameter(const tagSemanticItem& pinName, const tagSemanticItem& pin, const tagSemanticItem& value,
                             const CExpression* valueNode, bool declared);
    void CheckOutputParameter(const tagSemanticItem& pin, const tagSemanticItem& receiver, bool declared);
    // Whether a call's value names a variable of the caller (not only a pin
    // of the block being called).
    bool IsDeclaredForCall(const QString& text);
    void OpenCall(const QString& name);
    // GetFunSemItem, and a refusal that it did not explain is reported as a
    // name that cannot be called.
    bool CloseCall(tagSemanticItem& result, int line);
    // The value of a CASE label's text (an enumeration value or a constant).
    qint64 CaseLabelValue(const QString& text);
    void CheckCaseLabelRepeat(const tagSemanticItem& label);
    // Types a literal text with a sign as an integer, a bit string or a
    // real, the first form that fits; refusals by the forms that did not fit
    // leave no record. When none fits, the first refusal stays recorded if
    // keepRefusal, else nothing does.
    bool TypeSignedLiteral(const QString& text, tagSemanticItem& item, bool keepRefusal);
    // The variable node of a looked-up name (rule 89's form).
    CExpressionVariable* NewNamedVariable(CElementTextInfo* record, const tagSemanticItem& item,
                                          const tagLexicalToken& token);
    CExpressionConst* NewConstNode(const tagSemanticItem& item);
    void ReduceLogical(int kind, int symbol, int form);
    void ReduceComparison(int symbol, int form, bool withMark, bool recoverAlways);
    void ReduceOperatorMark(int symbol, int markCode);
    void ReduceForList(bool withStep);
    void ReduceStatementList(bool toList);
    void ReduceCallStatement(bool withParameters);
    void ReduceParameterAssignment(bool output);
    void ReduceIf(bool withElse);
    void ReduceElsif(bool toList);
    // An IF or ELSIF branch from the frame's symbols.
    CIForElseIFItem* NewBranch(int condition, int statements, int keyword);
    // An ELSE part from the frame's symbols (-1 for a part it has not).
    void ReduceElsePart(int elsifList, int elseStatements, int keyword);
    CExpressionCALL* NewFunctionCall(const QString& name, const QString& returnType);
    void ReduceByRule01();
    void ReduceByRule02();
    void ReduceByRule03();
    void ReduceByRule04();
    void ReduceByRule05();
    void ReduceByRule06();
    void ReduceByRule07();  // also rule 8
    void ReduceByRule09();
    void ReduceByRule10();
    void ReduceByRule11();
    void ReduceByRule12();
    void ReduceByRule13();
    void ReduceByRule14();
    void ReduceByRule15();
    void ReduceByRule16();
    void ReduceByRule17();
    void ReduceByRule18();
    void ReduceByRule19();
    void ReduceByRule20();  // also rule 21
    void ReduceByRule22();
    void ReduceByRule23();
    void ReduceByRule24();
    void ReduceByRule25();
    void ReduceByRule26();
    void ReduceByRule27();
    void ReduceByRule28();
    void ReduceByRule29();
    void ReduceByRule30();
    void ReduceByRule31();
    void ReduceByRule32();
    void ReduceByRule33();
    void ReduceByRule34();
    void ReduceByRule35();
    void ReduceByRule36();
    void ReduceByRule37();
    void ReduceByRule38();
    void ReduceByRule39();
    void ReduceByRule40();  // also rules 41 to 43
    void ReduceByRule44();
    void ReduceByRule45();
    void ReduceByRule46();
    void ReduceByRule47();
    void ReduceByRule48();
    void ReduceByRule49();
    void ReduceByRule50();
    void ReduceByRule51();
    void ReduceByRule52();
    void ReduceByRule53();
    void ReduceByRule55();  // also rule 56
    void ReduceByRule58();
    void ReduceByRule59();
    void ReduceByRule60();
    void ReduceByRule61();
    void ReduceByRule63();
    void ReduceByRule64();
    void ReduceByRule65();
    void ReduceByRule66();
    void ReduceByRule67();
    void ReduceByRule69();
    void ReduceByRule70();
    void ReduceByRule71();
    void ReduceByRule73();
    void ReduceByRule74();
    void ReduceByRule75();
    void ReduceByRule77();
    void ReduceByRule78();
    void ReduceByRule79();
    void ReduceByRule80();
    void ReduceByRule81();
    void ReduceByRule82();
    void ReduceByRule83();
    void ReduceByRule84();  // also rule 85
    void ReduceByRule86();  // also rule 87
    void ReduceByRule88();
    void ReduceByRule89();
    void ReduceByRule90();
    void ReduceByRule91();  // also rule 92
    void ReduceByRule93();
    void ReduceByRule94();
    void ReduceByRule95();
    void ReduceByRule96();
    void ReduceByRule97();
    void ReduceByRule98();
    void ReduceByRule99();
    void ReduceByRule100();

    // --- token cursor ---
    tagLexicalToken GetNextToken();
    // GetNextToken's token without a copy of its text: the text belongs to
    // the token list (or is a constant spelling).
    tagLexicalToken PeekNextToken();
    // Frees m_curToken's text when it is its own.
    void ReleaseCurrentToken();
    tagLexicalToken GetConstToken();
    void ShiftToken();
    int GetTopSymbol();
    tagLexicalToken EndOfInputToken();

    // --- type names and type codes ---
    emDataType GetIECType(const QString& typeName);
    emDataType GetIECType(unsigned int baseType);
    // GetIECType of an operand's code, where a bit operand (a BIT member or
    // element, which the code table does not name) is a BIT.
    emDataType GetOperandIECType(unsigned int baseType);
    quint16 GetBaseType(emDataType type);
    quint16 GetBaseType(const QString& typeName);
    quint16 BaseTypeOfName(const QString& typeName);  // GetBaseType without the memo
    emDataType GetIECTypeByTypeName(const QString& typeName);
    emDataType GetIECTypeByName(const QString& operatorName);
    // 0 program, 1 function block, 2 function, 255 (vp::PouType::None) no POU.
    quint8 GetPOUType(const QString& pouName, QString& returnType);
    // CGlobalFunc::GetPOU, CIECPOU::GetPOUInfo and CoreFunc::IsConvertFunKeyWord
    // through the parse's memo: the project does not change while a text is
    // parsed, and a body names the same POUs again and again.
    CPOU* FindPOU(const QString& name);
    bool FindPOUInfo(const QString& name, CPOUInfo& info);
    bool IsConversionName(const QString& name);
    bool GetPointerType(const QString& typeText, QString& targetType);
    QString GetTypeInString(const tagSemanticItem& item);
    bool IsAnyBitType(unsigned int code);
    bool IsTimeType(unsigned int code);
    bool IsSameTimeType(unsigned int a, unsigned int b);

    // --- error reporting and recovery ---
    void SetErrorInfo(const QString& text, int index, int line, bool warning);
    void HandleError();
    void FindTokenOrEnd(unsigned int tokenCode);
    tagRecoveryEntry TakeRecoveryEntry();
    // Reports an error that clears m_bNoError (the operand checks).
    void ReportOperandError(const QString& text, int index, int line);

    // --- operand compatibility and result types ---
    DATATYPEMATCHERROR ConstantCanEvaluate(unsigned int target, tagSemanticItem& source);
    bool CanCompare(const tagSemanticItem& left, const tagSemanticItem& right);
    bool CanAddAndSub(const tagSemanticItem& left, const tagSemanticItem& right);
    bool CanMulAndDiv(const tagSemanticItem& left, const tagSemanticItem& right, bool isMul);
    void GetResultBaseType(const tagSemanticItem& left, tagSemanticItem& right);
    int GetInstructionIECType(int left, int right);
    void SetExpressionType(CExpressionBasic* node, CSyntaxMark* mark);
    bool IsZeroOfDivisor(CExpression* expression);
    bool IsComplexExpression(CExpression* expression);
    bool IsValidateCaseRange(unsigned int selector, const tagSemanticItem& label);

    // --- literal and direct-address typing ---
    bool GetConstantType(tagLexicalToken token, tagSemanticItem& item);
    // GetConstantType of the look-ahead's literal into a fresh item (its
    // line, text and syntax height set), through the parse's memo.
    bool TypeLiteralToken(const tagLexicalToken& token, tagSemanticItem& item);
    bool GetIntegerType(const QString& text, tagSemanticItem& item, int line);
    bool GetRealType(const QString& text, tagSemanticItem& item, int line);
    bool GetBitType(const QString& text, tagSemanticItem& item, int line);
    bool GetBoolType(const QString& text, tagSemanticItem& item, int line);
    bool GetStringType(const QString& text, tagSemanticItem& item, int line);
    bool IsTime(const QString& text, unsigned int& unused, int line);
    bool IsDate(const QString& text, unsigned int& unused, int line);
    bool IsDT(const QString& text, unsigned int& unused, int line);
    bool IsTOD(const QString& text, unsigned int& unused, int line);
    bool GetDirectVarType(tagLexicalToken token, tagSemanticItem& item, CElementTextInfo* record);
    void AsgnConstValue(CExpressionConst* node, CElementTextInfo* record);
    bool GetValueFromConstString(QString text, bool integerExpected, int& intValue, double& realValue,
                                 quint64& longValue, bool& is64);
    // Recognises a literal text of one literal class into a new record owned
    // by the analyser; reports the recogniser's first message (2501) and
    // answers null when it refused the text.
    CElementTextInfo* RecognizeLiteral(const QString& text, int literalClass, int line);
    // Accepts a literal of that class (time and date forms) and queues its record.
    bool AcceptLiteral(const QString& text, int literalClass, int line);
    // Queues an accepted literal's record, with its item when given.
    void QueueLiteral(CElementTextInfo* record, tagSemanticItem* item);
    // Takes the record of a literal's item off the queue (null when it has none).
    CElementTextInfo* GetElemTextInfoAndDel(const tagSemanticItem& item);

    // --- structured operands ---
    bool GetStructSemItem(tagSemanticItem& item, QString member, int unused);
    bool GetArraySemItem(tagSemanticItem& item, CBaseDB* array, int unused);
    void AyyayNestProcess(CBaseDB* array, tagSemanticItem& item);
    void GetPointerTypeItem(CPointerDB* pointer, tagSemanticItem& item);
    // The code (and the enumeration name) of an array's elements; arrays of
    // arrays down to their element when throughNesting.
    void TypeArrayElement(CArrayDB* array, tagSemanticItem& item, bool throughNesting);
    bool GetPointerSemItem(QString typeText, tagSemanticItem& item);
    void GetPinTypeAndElementTextInfo(tagLexicalToken token, CBaseDB* pin, tagSemanticItem& item,
                                      CElementTextInfo* record);
    void SetExpressionVariable(CExpressionVariable* node, CElementTextInfo* record, tagSemanticItem item,
                               tagLexicalToken token);

    // --- argument matching of user function calls ---
    bool IsMatchFunParamTypeHelper(CBaseDB* parameter, tagSemanticItem argument, bool byReference);
    // The declaration an operand text names in this POU (null when none).
    CBaseDB* RecognizedDeclaration(const QString& text);

    // --- identifier typing ---
    // The recogniser's verdict on a one-token text into record (taken from
    // the parse's memo when the text was recognised before).
    void RecognizeToken(const tagLexicalToken& token, CElementTextInfo* record);
    bool GetIdentifierType(tagLexicalToken token, tagSemanticItem& item, CElementTextInfo* info, bool bPin);
    // GetIdentifierType with a record of the analyser (record): the one the
    // uses of the token's text share, when the typing cannot change it
    // (whoever gets a shared record only reads it); else own, when given, or
    // a new one.
    // name: the token's text as a QString, when the caller has it.
    bool LookUpIdentifier(const tagLexicalToken& token, tagSemanticItem& item, bool bPin, CElementTextInfo*& record,
                          CElementTextInfo* own = nullptr, const QString* name = nullptr);
    // GetIdentifierType after the recognition: the item from the record.
    bool TypeIdentifier(const tagLexicalToken& token, tagSemanticItem& item, CElementTextInfo* info, bool bPin,
                        const QString* name = nullptr);
    void TypeByDeclaration(CBaseDB* declaration, tagSemanticItem& item);

    // --- assignment and operator checks ---
    // Each reports what it refuses (setting m_bHasError, clearing m_bNoError).
    void CheckArrayAsgn(tagSemanticItem target, tagSemanticItem source);
    void CheckFBOrStructAsgn(const tagSemanticItem& target, const tagSemanticItem& source);
    void CheckEnumAsgn(const tagSemanticItem& target, const tagSemanticItem& source);
    void CheckMOD(const tagSemanticItem& right, const tagSemanticItem& left);
    // right becomes the result item.
    void CheckLogicalOperatorParameter(const tagSemanticItem& left, tagSemanticItem& right);
    // Reports an error of the checks: "不能将'%1'类型转换为'%2'类型" and the others.
    void ReportCheckError(const QString& text, int index, int line);

    // --- call typing ---
    // Closes the innermost open call and types its result into item; false
    // (after reporting) when the call is refused. The call's arguments leave
    // the parameter stack either way.
    bool GetFunSemItem(tagSemanticItem& item, int line);
    bool TranslateABS(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateSIZEOF(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateMAXAndMIN(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateMUX(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateSEL(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateLIMIT(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateCONVERT(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateMATH(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateEXPT(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateSHIFT(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateAddr(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateVal(tagSemanticItem& item, int argCount, int paramCount);
    bool TranslateOTHER(tagSemanticItem& item, int argCount, int paramCount);
    // The index-th of the call's count arguments (the first is 0).
    tagSemanticItem CallArgument(int count, int index) const;
    // Reports a refused call, removes pop arguments, answers false.
    bool RefuseCall(const QString& text, int index, int line, int pop);
    // The IEC type of a standard call's expression node.
    emDataType GetIECType(const QString& functionName, CParameterList* params);
    emDataType GetIECTypeByPriority(CParameterList* params);
    emDataType GetIECTypeByParameter(const QString& functionName, CParameterList* params);
    // Whether every argument of the user function call fits its parameter.
    bool IsMatchFunParamType(CPOUInfo info, emErrorInfo& error, CBaseDB*& offending);
    // A call of a user function inside the expression: its name.
    bool CheckUserDefinedFunExpression(CExpression* expression, QString& name);

    // --- cross references ---
    void AddToCrossTable(CExpression* expression, const tagSemanticItem& item, int referType);
    void AddVarToCrossTableInOperator(CExpressionBasic* op, const tagSemanticItem& left, const tagSemanticItem& right);
    void AddFunParameterToCrossTable(const QString& functionName, CParameterList* params, int line);

    // --- CASE labels ---
    // True when the label repeats a value of the innermost open CASE;
    // otherwise the label is recorded there.
    bool IsSameCaseListElementValue(tagSubRange range, quint64 value, bool isRange);

    // --- members ---
    QString m_paramName;
    CBaseDB* m_pVarDB = nullptr;
    CBaseDB* m_pCalleeDB = nullptr;
    // How many calls were open with the block's call (its own included):
    // the arguments of a function called inside it lie deeper.
    int m_calleeCallDepth = 0;
    CElementTextInfo* m_pTextInfo = nullptr;
    QString m_enumTypeName;
    int m_enumValue = 0;
    CBaseDB* m_pMemberDB = nullptr;
    bool m_bCallName = false;
    int m_firstOperandState = -1;
    tagSemanticItem m_firstOperand;
    bool m_bHasError = false;
    int m_pendingSign = -1;
    CIEC2STPOU* m_pPOU;
    int m_complexCount = 0;
    tagLexicalTokenList* m_pTokenNode = nullptr;
    int m_loopDepth = 0;
    bool m_bAccepted = false;
    bool m_bNoError = true;
    QVector<tagCaseValueSet*> m_caseValueSets;  // owned
    CParseStack<tagSemanticItem> m_semanticStack;
    CParseStack<int> m_stateStack;
    CParseStack<int> m_symbolStack;
    bool m_chainsStepByStep = false;  // the suites compare the runs with the steps
    QVector<tagRecoveryEntry> m_recoveryStack;
    QList<CElementTextInfo*> m_pendingTextInfos;  // literals waiting for their nodes; not owning
    QList<CElementTextInfo*> m_ownedTextInfos;    // every record made during the parse; owning
    QVector<tagSemanticItem> m_caseSelectors;
    QVector<int> m_caseLabelMarks;
    QVector<tagSubRange> m_caseLabels;
    tagLexicalToken m_curToken{nullptr, ParseSymbol::EndOfInput, 0, 1};  // text freed through the POU
    // m_curToken is the cursor's copy of this node (null: the end of the
    // text), unchanged since it was read.
    const tagLexicalTokenList* m_curTokenNode = nullptr;
    bool m_curTokenRead = false;
    bool m_curTokenBorrowed = false;  // m_curToken's text is not its own (PeekNextToken)
    QString m_lookaheadText;
    QVector<tagSemanticItem> m_paramStack;
    QVector<int> m_argCounts;
    QVector<int> m_paramCounts;
    QList<QString> m_callNames;
    QString m_curFunName;
    QVector<tagSemanticItem> m_subscriptItems;
    QVector<int> m_subscriptCounts;
    quint16 m_repeatLine = 0;
    quint16 m_caseLine = 0;
    CVPFlexLexer m_lexer;
    int m_curCallParamCount = 0;
    tagLexicalTokenList* m_pTokenList = nullptr;  // the text's tokens, in m_tokenBlocks; freed by EndParse
    vp::lex::TokenBlocks m_tokenBlocks;
    RuleFrame m_frame;
    int m_settledErrors = 0;  // records in the POU's error list when errors were last dealt with
    // What was recognised during the running yyparse; null outside it.
    std::unique_ptr<vp::iec::semantic::ParseMemo> m_memo;
    // The blocks the elements of the running yyparse are cut from; null outside it.
    std::unique_ptr<vp::iec::SyntaxArena> m_arena;
};
