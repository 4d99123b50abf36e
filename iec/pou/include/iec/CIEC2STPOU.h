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

#include <QString>
#include <QVector>

class CExpressionConst;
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

    // --- breakpoints ---
    // IF IsActiveBreakPoint(pouIndex, line) THEN DebugMonitor(frame, size);
    // END_IF for one statement of pou; the IF node goes to out (null when the
    // code generator's memory ran out).
    void GetDebugTreeNode1(CIEC2STPOU* pou, quint16 line, int pouIndex, tagXcgTreeNode*& out);

    // The parser's syntax element stack; not owned.
    QVector<CSyntaxElement*>* m_pSyntaxElemStack = nullptr;
};
