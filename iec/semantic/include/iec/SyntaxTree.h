#pragma once
// The syntax tree of a Structured Text body: statements, expressions, lists
// and operator markers, as the ST parser builds them on the POU's syntax
// element stack. Each statement later compiles itself into the intermediate
// code tree on behalf of the POU.
//
// Elements are plain C++ objects, not QObjects: a parse makes a hundred
// thousand of them, and each QObject would cost a private part and two heap
// blocks. Each element carries its class in a kind field (m_elementClass);
// the class names stay part of the interface: metaObject()->className(),
// inherits() and qobject_cast answer from that field as they did from Qt's
// meta-objects (CParameterList still reports "CSyntaxElement").
//
// Ownership: an element owns the children its fields call owned and deletes
// them when it is deleted, lists element by element; the root statement
// list frees the whole tree. Children are deleted by one loop rather than by
// nested destructors, so any depth of nesting is freed. Token texts are C heap blocks owned by the element
// that holds the token (freed with free). Declarations belong to the project
// model, intermediate code nodes to the code generator.
//
// Memory: the elements a parse makes are cut from that parse's blocks
// (vp::iec::SyntaxArena); any other element comes from the heap. Either way
// an element is deleted with delete, and a parse's blocks are freed when
// its last element goes.

#include <iec/ElementTextInfo.h>

#include <lexer/VPFlexLexer.h>

#include <QList>
#include <QString>
#include <QVector>

#include <cstddef>
#include <type_traits>

class CBaseDB;
class CIEC2STPOU;
class CIECPOU;
struct tagXcgTreeNode;

// Expression kinds (CExpression::m_kind); in CExpressionBasic the operator code.
namespace ExprKind {
constexpr int Const = 0;
constexpr int EnumConst = 1;
constexpr int InnerData = 2;
constexpr int DirectAddress = 3;
constexpr int Variable = 4;
constexpr int Call = 5;
constexpr int Not = 6;
constexpr int Negate = 7;
constexpr int PassThrough = 8;
constexpr int Or = 9;
constexpr int Xor = 10;
constexpr int And = 11;
constexpr int Eq = 12;
constexpr int Ne = 13;
constexpr int Gt = 14;
constexpr int Lt = 15;
constexpr int Ge = 16;
constexpr int Le = 17;
constexpr int Add = 18;
constexpr int Sub = 19;
constexpr int Mul = 20;
constexpr int Div = 21;
constexpr int Mod = 22;
constexpr int CaseRange = 23;
}  // namespace ExprKind

// Statement kinds (CStatement::m_stmtKind); -1 for the statement parts.
namespace StmtKind {
constexpr int Part = -1;
constexpr int Nop = 100;
constexpr int Repeat = 101;
constexpr int While = 102;
constexpr int Call = 103;
constexpr int Return = 104;
constexpr int Asgn = 105;
constexpr int ParamAsgn = 106;
constexpr int Case = 107;
constexpr int If = 108;
constexpr int Exit = 109;
constexpr int For = 110;
constexpr int List = 111;
}  // namespace StmtKind

// m_category of an element.
namespace ElementCategory {
constexpr int Other = -1;  // markers and parameter lists
constexpr int Expression = 0;
constexpr int Statement = 1;
}  // namespace ElementCategory

// The class of an element (CSyntaxElement::m_elementClass). A class's
// subclasses follow it, up to its kLastSubclass, so that "is a T" is one
// range test.
enum class SyntaxClass : quint8 {
    SyntaxElement,
    Expression,
    ExpressionConst,
    ExpressionEnumConst,
    ExpressionInnerData,
    ExpressionDirectAddress,
    ExpressionVariable,
    ExpressionCALL,
    ExpressionBasic,
    ArraySubscriptList,
    ParameterList,
    SyntaxMark,
    Statement,
    StatementNOP,
    StatementREPEAT,
    StatementWHILE,
    StatementCALL,
    StatementRETURN,
    StatementASGN,
    StatementParamASGN,
    StatementCASE,
    StatementIF,
    StatementEXIT,
    StatementFOR,
    StatementList,
    IForElseIFItem,
    ElseIForElseItem,
    IForElseIFItemList,
    CaseList,
    CaseElement,
    CaseElementList,
    FORList,
};

// The name of a syntax class and of its base, as a meta-object gives them.
class CSyntaxClassInfo {
public:
    const char* className() const { return m_name; }
    const CSyntaxClassInfo* superClass() const { return m_super; }
    // The record of a class (CParameterList has its base's).
    static const CSyntaxClassInfo* of(SyntaxClass c);

    const char* m_name;
    const CSyntaxClassInfo* m_super;
};

// What each element class declares: its own class and the last of its subclasses.
#define VP_SYNTAX_CLASS(Name, Last)                                   \
public:                                                               \
    static constexpr SyntaxClass kClass = SyntaxClass::Name;          \
    static constexpr SyntaxClass kLastSubclass = SyntaxClass::Last;   \
                                                                      \
private:

class CSyntaxElement {
    VP_SYNTAX_CLASS(SyntaxElement, FORList)
public:
    CSyntaxElement();
    virtual ~CSyntaxElement();
    CSyntaxElement(const CSyntaxElement&) = delete;
    CSyntaxElement& operator=(const CSyntaxElement&) = delete;

    // Cut from the blocks of the parse that runs on this thread, else from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The element's code tree; the base has none.
    virtual tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou);

    // The class's name ("CExpressionVariable") and its base's, as Qt's
    // meta-objects gave them.
    const CSyntaxClassInfo* metaObject() const { return CSyntaxClassInfo::of(m_elementClass); }
    // Whether the element is of the class of that name or derives from it.
    bool inherits(const char* className) const;
    static QString tr(const char* text, const char* disambiguation = nullptr, int n = -1);
    static QString trUtf8(const char* text, const char* disambiguation = nullptr, int n = -1);

    SyntaxClass m_elementClass = SyntaxClass::SyntaxElement;  // set by each class's constructor
    qint32 m_category = ElementCategory::Other;
    qint32 m_line = -1;  // source line of a statement or IF/ELSIF item; breakpoints use its low 16 bits
};

// e as a T (a pointer to an element class) when it is one, else null.
template <typename T>
T syntax_cast(CSyntaxElement* e)
{
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    static_assert(std::is_base_of_v<CSyntaxElement, C>, "syntax_cast is for syntax elements");
    return e && e->m_elementClass >= C::kClass && e->m_elementClass <= C::kLastSubclass ? static_cast<T>(e)
                                                                                          : nullptr;
}

template <typename T>
T syntax_cast(const CSyntaxElement* e)
{
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    static_assert(std::is_const_v<std::remove_pointer_t<T>>, "a const element casts to a const pointer");
    static_assert(std::is_base_of_v<CSyntaxElement, C>, "syntax_cast is for syntax elements");
    return e && e->m_elementClass >= C::kClass && e->m_elementClass <= C::kLastSubclass ? static_cast<T>(e)
                                                                                          : nullptr;
}

// Elements were QObjects once: qobject_cast keeps working on them.
template <typename T>
T qobject_cast(CSyntaxElement* e)
{
    return syntax_cast<T>(e);
}

template <typename T>
T qobject_cast(const CSyntaxElement* e)
{
    return syntax_cast<T>(e);
}

// Carries an operator or a field selector from the reduction that read it to
// the one that consumes it.
class CSyntaxMark : public CSyntaxElement {
    VP_SYNTAX_CLASS(SyntaxMark, SyntaxMark)
public:
    CSyntaxMark();
    ~CSyntaxMark() override;

    // m_token becomes a copy of token with a text of its own; the old text is freed.
    void SetToken(const tagLexicalToken* token);

    qint32 m_markCode = 0;  // operator character, or 16 ">=", 17 "<=", 22 MOD
    tagLexicalToken m_token{nullptr, 0, 0, 0};  // text owned
    // The text was cut from the parse's blocks (SetToken during a parse): it
    // goes with them, not with free.
    bool m_tokenInBlocks = false;
};

class CExpression : public CSyntaxElement {
    VP_SYNTAX_CLASS(Expression, ArraySubscriptList)
public:
    CExpression();
    ~CExpression() override;

    // m_token becomes a copy of token with a text of its own (during a
    // parse cut from the parse's blocks); the old text is freed.
    void SetToken(const tagLexicalToken* token);
    // "STRING(n)" for an expression of IEC type STRING, n the characters of
    // its data text; empty for every other type.
    QString GetTypeString() const;

    bool m_isPointer = false;     // m_iecType then names the pointed-to type (variables)
    // The token's text was cut from the parse's blocks (SetToken during a
    // parse): it goes with them, not with free.
    bool m_tokenInBlocks = false;
    qint32 m_kind = -1;           // ExprKind
    qint32 m_iecType = 37;        // emDataType; 37 none
    qint32 m_targetIecType = 37;  // pointer elements: the pointed-to type
    QString m_typeText;           // the declared type text (CBaseDB::GetType)
    tagLexicalToken m_token{nullptr, 0, 0, 0};  // text owned
};

class CExpressionConst : public CExpression {
    VP_SYNTAX_CLASS(ExpressionConst, ExpressionConst)
public:
    CExpressionConst();
    // The value in the width of m_iecType (LINT, ULINT, LWORD: low word first).
    CTextInfoConst::Value m_value;
};

class CExpressionEnumConst : public CExpression {
    VP_SYNTAX_CLASS(ExpressionEnumConst, ExpressionEnumConst)
public:
    CExpressionEnumConst();
    QString m_enumTypeName;
    qint32 m_enumValue = 0;
};

// A STRING literal.
class CExpressionInnerData : public CExpression {
    VP_SYNTAX_CLASS(ExpressionInnerData, ExpressionInnerData)
public:
    CExpressionInnerData();
    void SetIECType(int type) { m_iecType = type; }
    void SetDataText(const QString& text) { m_dataText = text; }
    void SetDataType(int type) { m_letterType = type; }
    // The data node of the literal.
    tagXcgTreeNode* CreateDataNode(CIECPOU* pou);

    QString m_dataText;
    qint32 m_letterType = 37;  // character type id of the model's strings
};

class CExpressionDirectAddress : public CExpression {
    VP_SYNTAX_CLASS(ExpressionDirectAddress, ExpressionDirectAddress)
public:
    CExpressionDirectAddress();
    quint8 m_area = 0;
    qint32 m_address = 0;
    qint32 m_bit = 0;
};

class CArraySubscriptList;

class CExpressionVariable : public CExpression {
    VP_SYNTAX_CLASS(ExpressionVariable, ExpressionVariable)
public:
    CExpressionVariable();
    ~CExpressionVariable() override;

    quint8 m_scope = 0;   // 0 local, 1 global
    quint8 m_access = 0;  // 0 the variable, 1 array element, 2 member, 3 variable of another program
    CExpression* m_pBase = nullptr;  // owned: the array or structured operand of access 1 and 2
    CBaseDB* m_pDB = nullptr;        // not owned
    CArraySubscriptList* m_pSubscripts = nullptr;  // owned
    QString m_elementTypeText;
    QString m_programName;
};

class CParameterList;

class CExpressionCALL : public CExpression {
    VP_SYNTAX_CLASS(ExpressionCALL, ExpressionCALL)
public:
    CExpressionCALL();
    ~CExpressionCALL() override;

    // The call's value tree; statements the value needs first are appended
    // to *preChain.
    virtual tagXcgTreeNode* CompileCall(CIEC2STPOU* pou, tagXcgTreeNode** preChain);
    // A standard function or operator called by name (call kind 3).
    tagXcgTreeNode* CompileOperatorCall(CIEC2STPOU* pou, tagXcgTreeNode** preChain);
    // A user FUNCTION (call kind 2).
    tagXcgTreeNode* CompileFunctionCall(CIEC2STPOU* pou, tagXcgTreeNode** preChain);
    // The expressions of the parameter list in order; false when an element
    // is no expression (a named parameter).
    bool CollectOperands(QList<CExpression*>& operands) const;

    qint32 m_callKind = 0;  // 1 head of an instance call, 2 user FUNCTION, 3 standard function or operator
    QString m_name;
    CExpression* m_pInstance = nullptr;  // owned
    CParameterList* m_pParams = nullptr;  // owned
};

class CExpressionBasic : public CExpression {
    VP_SYNTAX_CLASS(ExpressionBasic, ExpressionBasic)
public:
    CExpressionBasic();
    ~CExpressionBasic() override;

    // The operator's value tree.
    tagXcgTreeNode* GetOperatorTreeNode(CIEC2STPOU* pou, tagXcgTreeNode** preChain);

    CExpression* m_pLeft = nullptr;   // owned; the operand of a unary operator, the low bound of a range
    CExpression* m_pRight = nullptr;  // owned

    // What the check of nested "/" and MOD (CIECParse::IsComplexExpression)
    // found in this subtree, read left to right. Kept with the node because
    // a subtree does not change once its operator is built: a long chain is
    // then looked at once, not once per operator added to it.
    struct DivisionRuns {
        bool known = false;
        bool reset = false;    // it holds an operator other than "*", "/" and MOD
        bool tooLong = false;  // a run after the first such operator is longer than allowed
        int lead = 0;          // "/" and MOD before the first such operator (all of them without one)
        int tail = 0;          // "/" and MOD after the last such operator
    };
    DivisionRuns m_divisionRuns;
};

class CArraySubscriptList : public CExpression {
    VP_SYNTAX_CLASS(ArraySubscriptList, ArraySubscriptList)
public:
    CArraySubscriptList();
    ~CArraySubscriptList() override;

    QVector<CExpression*> m_subscripts;  // owned, in source order
};

// The parameters of a call: expressions (positional) and CStatementParamASGN
// (named). Its class name is its base's ("CSyntaxElement").
class CParameterList : public CSyntaxElement {
    VP_SYNTAX_CLASS(ParameterList, ParameterList)
public:
    CParameterList();
    ~CParameterList() override;

    QList<CSyntaxElement*>* m_pItems;  // owned list of owned elements
};

class CStatement : public CSyntaxElement {
    VP_SYNTAX_CLASS(Statement, FORList)
public:
    CStatement();

    // tail linked behind the last statement of head's chain; head, or null
    // when an argument is missing.
    static tagXcgTreeNode* AppendToStatementChain(CIEC2STPOU* pou, tagXcgTreeNode* head, tagXcgTreeNode* tail);
    // IF NOT <force mark of target> THEN tree END_IF when the target can be
    // forced, else tree; null when an argument is missing.
    static tagXcgTreeNode* AddForceMarkCheck(CIEC2STPOU* pou, CExpression* target, tagXcgTreeNode* tree);

    qint32 m_stmtKind = StmtKind::Part;
};

// The first call of a user FUNCTION inside an expression (operator operands
// and call arguments, left to right); null when there is none.
const CExpressionCALL* FindUserFunctionCall(const CExpression* e);

class CStatementList;

class CStatementNOP : public CStatement {
    VP_SYNTAX_CLASS(StatementNOP, StatementNOP)
public:
    CStatementNOP();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
};

class CStatementRETURN : public CStatement {
    VP_SYNTAX_CLASS(StatementRETURN, StatementRETURN)
public:
    CStatementRETURN();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
};

class CStatementEXIT : public CStatement {
    VP_SYNTAX_CLASS(StatementEXIT, StatementEXIT)
public:
    CStatementEXIT();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
};

class CStatementREPEAT : public CStatement {
    VP_SYNTAX_CLASS(StatementREPEAT, StatementREPEAT)
public:
    CStatementREPEAT();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    ~CStatementREPEAT() override;
    CStatementList* m_pBody = nullptr;
    CExpression* m_pCondition = nullptr;  // UNTIL
};

class CStatementWHILE : public CStatement {
    VP_SYNTAX_CLASS(StatementWHILE, StatementWHILE)
public:
    CStatementWHILE();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    ~CStatementWHILE() override;
    CStatementList* m_pBody = nullptr;
    CExpression* m_pCondition = nullptr;
};

class CStatementCALL : public CStatement {
    VP_SYNTAX_CLASS(StatementCALL, StatementCALL)
public:
    CStatementCALL();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    tagXcgTreeNode* CompileProgramCall(CIEC2STPOU* pou);
    tagXcgTreeNode* CompileFBCall(CIEC2STPOU* pou);
    ~CStatementCALL() override;
    qint32 m_callKind = 0;  // 0 PROGRAM, 1 function-block instance, 2 FUNCTION as a statement
    CParameterList* m_pParams = nullptr;
    QString m_name;
    CExpression* m_pInstance = nullptr;
    CExpressionCALL* m_pCall = nullptr;
};

class CStatementASGN : public CStatement {
    VP_SYNTAX_CLASS(StatementASGN, StatementASGN)
public:
    CStatementASGN();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    ~CStatementASGN() override;
    CExpression* m_pLeft = nullptr;
    CExpression* m_pRight = nullptr;
};

// A named parameter of a call.
class CStatementParamASGN : public CStatement {
    VP_SYNTAX_CLASS(StatementParamASGN, StatementParamASGN)
public:
    CStatementParamASGN();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    ~CStatementParamASGN() override;
    // Pin class 0 gives 1, 2 gives 2, 3 gives 0 (assigned before the call);
    // pin class 1 gives 3 (an output read back after it).
    qint32 m_direction = 0;
    CExpression* m_pFormal = nullptr;
    CExpression* m_pActual = nullptr;
    CExpression* m_pInstance = nullptr;  // NOT owned: the call's instance operand
};

class CIForElseIFItem;
class CElseIForElseItem;
class CIForElseIFItemList;

class CStatementIF : public CStatement {
    VP_SYNTAX_CLASS(StatementIF, StatementIF)
public:
    CStatementIF();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    ~CStatementIF() override;
    CIForElseIFItem* m_pFirstItem = nullptr;
    CElseIForElseItem* m_pElsePart = nullptr;  // none without ELSIF and ELSE
};

class CIForElseIFItem : public CStatement {
    VP_SYNTAX_CLASS(IForElseIFItem, IForElseIFItem)
public:
    CIForElseIFItem();
    ~CIForElseIFItem() override;
    // The item's code tree; statements the condition needs first are
    // appended to *preChain.
    virtual tagXcgTreeNode* CompileItem(CIEC2STPOU* pou, tagXcgTreeNode** preChain);
    CExpression* m_pCondition = nullptr;
    CStatementList* m_pStatements = nullptr;
};

class CElseIForElseItem : public CStatement {
    VP_SYNTAX_CLASS(ElseIForElseItem, ElseIForElseItem)
public:
    CElseIForElseItem();
    ~CElseIForElseItem() override;
    CIForElseIFItemList* m_pElsifItems = nullptr;
    CStatementList* m_pElseStatements = nullptr;
};

class CCaseList;

class CStatementCASE : public CStatement {
    VP_SYNTAX_CLASS(StatementCASE, StatementCASE)
public:
    CStatementCASE();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    ~CStatementCASE() override;
    CExpression* m_pSelector = nullptr;
    CCaseList* m_pCaseList = nullptr;
    CStatementList* m_pElseStatements = nullptr;
};

class CCaseElementList;

// One case: its labels and its statements.
class CCaseElement : public CStatement {
    VP_SYNTAX_CLASS(CaseElement, CaseElement)
public:
    CCaseElement();
    // One IfElse per label, chained through their third operand.
    tagXcgTreeNode* CompileCaseElement(CIEC2STPOU* pou, CExpression* selector);
    // selector = label, or low <= selector AND selector <= high for a range.
    tagXcgTreeNode* GetLabelCondition(CIEC2STPOU* pou, CExpression* selector, CExpression* label);
    ~CCaseElement() override;
    CCaseElementList* m_pLabels = nullptr;
    CStatementList* m_pStatements = nullptr;
};

class CFORList;

class CStatementFOR : public CStatement {
    VP_SYNTAX_CLASS(StatementFOR, StatementFOR)
public:
    CStatementFOR();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    // The FOR with constant bounds and step: target is the control
    // variable's address, initial the chain of its first assignment.
    tagXcgTreeNode* CompileConstantFor(CIEC2STPOU* pou, tagXcgTreeNode* target, tagXcgTreeNode* initial);
    ~CStatementFOR() override;
    CExpression* m_pControlVar = nullptr;
    CFORList* m_pForList = nullptr;
    CStatementList* m_pBody = nullptr;
};

class CFORList : public CStatement {
    VP_SYNTAX_CLASS(FORList, FORList)
public:
    CFORList();
    ~CFORList() override;
    CExpression* m_pStart = nullptr;
    CExpression* m_pEnd = nullptr;
    CExpression* m_pStep = nullptr;  // none without BY
};

class CStatementList : public CStatement {
    VP_SYNTAX_CLASS(StatementList, StatementList)
public:
    CStatementList();
    tagXcgTreeNode* CompileSyntaxElement(CIEC2STPOU* pou) override;
    // The breakpoint check a debug compile puts before a statement of the
    // list at that line: IF IsActiveBreakPoint(index, line) THEN
    // DebugMonitor(frame, size) (the POU builds it, as for IF branches).
    static void GetDebugTreeNode(CIEC2STPOU* pou, quint16 line, int pouIndex, tagXcgTreeNode*& check);
    ~CStatementList() override;
    QList<CStatement*> m_items;  // owned, in source order
};

// The cases of a CASE statement.
class CCaseList : public CStatement {
    VP_SYNTAX_CLASS(CaseList, CaseList)
public:
    CCaseList();
    ~CCaseList() override;
    QList<CCaseElement*> m_items;
};

// The labels of one case: constants, enumeration constants, ranges (operator 23).
class CCaseElementList : public CStatement {
    VP_SYNTAX_CLASS(CaseElementList, CaseElementList)
public:
    CCaseElementList();
    ~CCaseElementList() override;
    QList<CExpression*> m_items;
};

class CIForElseIFItemList : public CStatement {
    VP_SYNTAX_CLASS(IForElseIFItemList, IForElseIFItemList)
public:
    CIForElseIFItemList();
    ~CIForElseIFItemList() override;
    QList<CIForElseIFItem*> m_items;
};
