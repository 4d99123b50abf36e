#pragma once
// The base of every POU that is written, in whole or in part, in Structured
// Text (the SFC POU, whose actions and transitions are ST, and the ST POU).
// It adds to CIECPOU what turning a parsed ST body into the intermediate code
// tree needs: tree helpers, the constant helpers of the statement compilers,
// the token text services of the ST parser and the breakpoint check that is
// put before every statement of a debug compile.
//
// Like CIECPOU it has no meta-object of its own (cast with dynamic_cast). Its
// project stream is exactly CIECPOU's.
//
// The ST parser (CIECParse) keeps the syntax elements it builds on the vector
// m_pSyntaxElemStack names; the derived POU owns that vector and points the
// member at it in its constructor.

#include <iec/CIECPOU.h>

#include <lexer/VPFlexLexer.h>

#include <QList>
#include <QString>
#include <QVector>

class CArrayDB;
class CExpression;
class CExpressionConst;
class CExpressionVariable;
class CSyntaxElement;

class CIEC2STPOU : public CIECPOU {
public:
    CIEC2STPOU();
    ~CIEC2STPOU() override;

    void save(QDataStream& s) const override;
    bool load(QDataStream& s) override;

    // The ST text of one line; the base has none. The ST POU answers it.
    virtual QString getSTLineCode(int line);

    // --- tree helpers ---
    // The value type of a node's result: BOOL for a comparison (whose own
    // value type is the type it compares in), else the node's value type.
    static int GetXcgTreeNodeType(tagXcgTreeNode* node);
    // The kind of the node that converts this node's result; -1 when none.
    static int GetXcgTypeTransferType(tagXcgTreeNode* node);
    // Copies a constant's value into a Const node in the width of its type;
    // nothing for a null argument or a type without a stored value.
    using CIECPOU::SetCNSTTreeNodeConstValue;
    static void SetCNSTTreeNodeConstValue(tagXcgTreeNode* node, const CExpressionConst* constant);
    // value(a) >= value(b), each widened by its own type (unsigned types stay
    // unsigned); a null constant or one of another type counts as 0; false
    // when either value is not a number.
    static bool CompareExpressionConst(const CExpressionConst* a, const CExpressionConst* b);

    // --- token text of the ST parser (C heap, as the tokenizer allocates) ---
    // Frees the token's text and gives it a copy of text in the local 8-bit
    // code page.
    static void SetTokenContent(tagLexicalToken& token, const QString& text);
    static void ReleaseTokenContent(tagLexicalToken& token);

    // --- the tree of a POU whose body is an ST statement list ---
    // PouBegin, a function's result, temporaries and their initial values,
    // the body, the default end, PouEnd; params receives the parameter list
    // for the entrance. Null when a statement could not be built (each is
    // in the error list as 3300 at its line) or the POU has no symbol.
    tagXcgTreeNode* BuildSTPouTree(CSyntaxElement* body, tagXcgParameter*& params);

    // --- breakpoints ---
    // IF IsActiveBreakPoint(pouIndex, line) THEN DebugMonitor(frame, size);
    // END_IF for one statement of pou; the IF node goes to out (null when the
    // code generator's memory ran out).
    void GetDebugTreeNode1(CIEC2STPOU* pou, quint16 line, int pouIndex, tagXcgTreeNode*& out);


    // --- variable access trees of ST expressions ---
    // pre receives the statements the value needs first (string
    // temporaries); it is handed on to calls and operators only.
    tagXcgTreeNode* GetLeftValueByExpression(CExpression* e, int& xcgType, tagXcgTreeNode** pre);
    tagXcgTreeNode* GetRightValueByExpression(CExpression* e, tagXcgTreeNode** pre);
    using CIECPOU::GetLocalVarLeftValue;
    using CIECPOU::GetGlobalVarLeftValue;
    using CIECPOU::GetLocalVarRightValue;
    using CIECPOU::GetGlobalVarRightValue;
    using CIECPOU::GetIntOffsetTreeNodeOfArrayPin;
    tagXcgTreeNode* GetLocalVarLeftValue(CExpressionVariable* var, int& xcgType);
    // The slot of an instance's in-out that a member expression names (the
    // place a call stores the actual's address into); null for any other
    // expression.
    tagXcgTreeNode* InOutSlotAddress(CExpressionVariable* member);
    // Whether the variable is reached through a function block's in-out
    // (the block's own in-out, or an in-out member on the way).
    bool ReachedThroughInOut(CExpressionVariable* var);
    // The force mark of a variable reached through an in-out (reached set),
    // found from its address; reached is false for any other variable.
    tagXcgTreeNode* InOutForceMark(CExpressionVariable* var, bool& reached);
    tagXcgTreeNode* GetGlobalVarLeftValue(CExpressionVariable* var, int& xcgType);
    tagXcgTreeNode* GetLocalVarRightValue(CExpressionVariable* var);
    tagXcgTreeNode* GetGlobalVarRightValue(CExpressionVariable* var);
    tagXcgTreeNode* GetIntOffsetTreeNodeOfArrayPin(CExpressionVariable* var);
    // The subscript's share of the element number (dimension from 1).
    tagXcgTreeNode* GetArrayIndexRightValue(CExpression* subscript, int dimension, CArrayDB* array);

    // --- force marks of ST targets ---
    bool GetCanBeForcedMarkByExpression(CExpression* e);
    tagXcgTreeNode* GetForceMarkLeftValueByExpression(CExpression* e);
    tagXcgTreeNode* GetLocalVarForceMarkLeftValue(CExpressionVariable* var);
    tagXcgTreeNode* GetGlobalVarForceMarkLeftValue(CExpressionVariable* var);
    tagXcgTreeNode* GetForceMarkRightValueByExpression(CExpression* e);
    using CIECPOU::GetLocalVarForceMarkRightValue;
    using CIECPOU::GetGlobalVarForceMarkRightValue;
    tagXcgTreeNode* GetLocalVarForceMarkRightValue(CExpressionVariable* var);
    tagXcgTreeNode* GetGlobalVarForceMarkRightValue(CExpressionVariable* var);

    // --- standard operators and functions ---
    // t is the value type the operation works in; every builder gives null
    // for a name that is not its own, a wrong operand count or a missing
    // operand tree.
    tagXcgTreeNode* GetTypeConversionLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands,
                                                   tagXcgTreeNode** pre);
    tagXcgTreeNode* GetSizeOfOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetMOVOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetLogicOperatorsLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands,
                                                   tagXcgTreeNode** pre);
    tagXcgTreeNode* GetComparisionOperatorsLogicTreeNode(const QString& name, int t,
                                                         const QList<CExpression*>& operands, tagXcgTreeNode** pre);
    tagXcgTreeNode* GetBitShiftOperatorsLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetBasicMathLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetSelectionOperatorsLogicTreeNode(const QString& name, int t,
                                                       const QList<CExpression*>& operands);
    tagXcgTreeNode* GetSELOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetMAXOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetMINOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetLIMITOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetMUXOperatorLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetArithmeticOperatorsLogicTreeNode(const QString& name, int t,
                                                        const QList<CExpression*>& operands);
    tagXcgTreeNode* GetAddMulSubLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetDivModLogicTreeNode(const QString& name, int t, const QList<CExpression*>& operands);
    tagXcgTreeNode* GetNegativeExpressionRightValue(CExpression* operand);
    // The argument list of a call of a user function: inputs by value or
    // address, in-outs and outputs by address, the hidden STRING result
    // last. An ST call names only inputs and in-outs: each output gets the
    // address of a scratch temporary.
    tagXcgTreeNode* GetFunRealParameters(CSyntaxElement* call, tagXcgTreeNode** pre);
    // e compared (kind 58..63) with 0 in DINT, or UDINT for a UDINT value.
    tagXcgTreeNode* GetIntCompareWith0(CExpression* e, int kind);
    // Converts value to value type t (a conversion node over it when its
    // result type differs); null stays null.
    static tagXcgTreeNode* ConvertTo(tagXcgTreeNode* value, int t);

    // --- operands evaluated once ---
    // An operand that the operator code uses more than once and that
    // contains a call of a user function is evaluated once into a scratch
    // local: its declaration and assignment wait here until the statement
    // that is being compiled places them (before itself, or where its
    // condition is evaluated again).
    struct ScratchEvaluation {
        tagXcgTreeNode* declaration = nullptr;  // LocalDecl
        tagXcgTreeNode* assignment = nullptr;   // Assign of the operand's value
    };
    QVector<ScratchEvaluation>& PendingScratchEvaluations() { return m_scratch; }
    // The scratch evaluations made since mark, taken off the list.
    QVector<ScratchEvaluation> TakeScratchEvaluations(int mark);
    // The value of an operand that is used more than once: the value tree
    // itself, or, when it holds a call of a user function, the value of a
    // scratch local that holds it (whose evaluation is put on the list).
    tagXcgTreeNode* GetReusableRightValue(CExpression* e, tagXcgTreeNode** pre = nullptr);
    // Declarations a value needs (a chain): into *pre, or, without a
    // pre-chain, onto the scratch list, which the statement places before
    // itself.
    void PlaceDeclaration(tagXcgTreeNode* declarations, tagXcgTreeNode** pre);
    // True when the expression contains a call of a user function.
    static bool ContainsUserCall(const CExpression* e);
    // From now on the expression's value is the value of that scratch local
    // (a CASE selector evaluated once); null unbinds.
    void BindScratchValue(const CExpression* e, tagXcgTreeNode* value);

    // The parser's syntax element stack; not owned.
    QVector<CSyntaxElement*>* m_pSyntaxElemStack = nullptr;

private:
    // The address of a member or an element (access kinds 2 and 1) from the
    // address of what holds it; null for other accesses or a null base.
    tagXcgTreeNode* PartAddress(CExpressionVariable* var, tagXcgTreeNode* base);

    QVector<ScratchEvaluation> m_scratch;
    QMap<const CExpression*, tagXcgTreeNode*> m_scratchValues;
};
