// Code trees of ST statements: lists, assignments, IF, CASE and the loops,
// the force-mark guard of assignments and the breakpoint checks of a debug
// compile.
//
// A statement whose tree cannot be built is reported (3300 at its line)
// instead of being dropped; only the statements after RETURN or EXIT in one
// list and the body of a constant FOR that never loops are left out on
// purpose. The scratch evaluations of operands used more than once are put
// before the statement, and again where a loop or an ELSIF tests its
// condition anew.
#include <iec/SyntaxTree.h>

#include <iec/CIEC2STPOU.h>
#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <memory>


namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tree::constant;
using vp::iec::tree::make;

namespace {

using Scratch = QVector<CIEC2STPOU::ScratchEvaluation>;

// The declarations and assignments of scratch evaluations as one chain.
tagXcgTreeNode* scratchChain(const Scratch& scratch, bool declarations, bool assignments)
{
    // With both flags set the order is first declaration, first assignment, second declaration,
    // second assignment, so an evaluation may rely on those before it. With no evaluations the
    // result stays null.
    tagXcgTreeNode* head = nullptr;
    for (const CIEC2STPOU::ScratchEvaluation& s : scratch) {
        if (declarations)
            vp::iec::tree::append(head, s.declaration);
        if (assignments)
            vp::iec::tree::append(head, s.assignment);
    }
    return head;
}

// Fresh copies of the assignments, for a condition evaluated again.
tagXcgTreeNode* scratchAgain(const Scratch& scratch)
{
    tagXcgTreeNode* head = nullptr;
    // A node carries its own prev, next and parent links and can sit in one place, so the loop end
    // needs copies. The callers take them before scratchChain links the originals in front of the
    // loop.
    for (const CIEC2STPOU::ScratchEvaluation& s : scratch)
        if (s.assignment)
            vp::iec::tree::append(head, CIECPOU::CopyXcgNode(s.assignment));
    return head;
}

// chain of a, then b (either may be null).
tagXcgTreeNode* join(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    // Here a is a local copy of the pointer; append sets it to b when it was null. A caller
    // therefore has to use the returned head, not the pointer it passed in.
    vp::iec::tree::append(a, b);
    return a;
}

// A condition as BOOL; a BYTE condition always goes through its conversion.
tagXcgTreeNode* boolCondition(CExpression* condition, tagXcgTreeNode* value)
{
    // A null value passes straight through, so callers can wrap the building of the value directly
    // and test one result.
    if (!value)
        return nullptr;
    // The type asked for is that of the finished tree, not of the expression. A BYTE condition is
    // converted even when its tree already says Bool; any other tree of type Bool is returned
    // untouched.
    if (CIEC2STPOU::GetXcgTreeNodeType(value) != vt::Bool || condition->m_iecType == DT_BYTE) {
        const int conversion = CIEC2STPOU::GetXcgTypeTransferType(value);
        // A negative number means there is no conversion from this type. The null then travels up
        // and the statement is reported by its list.
        if (conversion < 0)
            return nullptr;
        return make(quint8(conversion), vt::Bool, {value});
    }
    return value;
}

// Looks at the last node of the top level alone. A RETURN wrapped in an IF does not count, so code
// after such a guard is still generated.
bool endsList(const tagXcgTreeNode* tree)
{
    const tagXcgTreeNode* last = vp::iec::tree::last(const_cast<tagXcgTreeNode*>(tree));
    return last && (last->kind == kind::Return || last->kind == kind::Exit);
}

// The breakpoint switches of a debug compile of this POU.
struct DebugContext {
    bool on = false;
    quint16 pouIndex = 0;
    QString pouName;
};

// Stays off unless the station is in debug mode and the POU is a non-internal ST one whose
// top-level name the station knows. The early returns hand back the defaults: off, index 0, no
// name.
DebugContext debugContext(CIEC2STPOU* pou, bool notInLibrary)
{
    DebugContext d;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !station->GetIsDebugMode() || pou->IsInternalPOU() || pou->GetPOULanguage() != vp::PouLang::ST)
        return d;
    const QString name = pou->GetPOUName();
    // The station's map is asked with the upper-case first part of the name: for Main.Sub.Act that
    // is MAIN. The full name is still what breakpoints are recorded under.
    const QString top = name.section(QLatin1Char('.'), 0, 0).toUpper();
    if (!station->POUs().Map().contains(top))
        return d;
    // IF branches ask for this extra test and statement lists do not. A POU found in a library
    // therefore gets no branch checks, while the checks in front of its statements remain.
    if (notInLibrary) {
        QString file;
        CBaseLibContainer* libraries = station->GetBaseLibContainer();
        if (libraries && libraries->GetPOUAndLibName(name, file))
            return d;
    }
    d.on = true;
    d.pouName = name;
    if (CBaseCplContainer* cpl = station->GetBaseCplContainer())
        d.pouIndex = cpl->GetPOUIndex(name);
    return d;
}

// The breakpoint type of a statement kind; 0 for statements without one.
int breakpointType(int statementKind)
{
    // RETURN is not listed and falls to 0, so the list neither registers a breakpoint for it nor
    // puts a check before it.
    switch (statementKind) {
    case StmtKind::Repeat:
    case StmtKind::While:
    case StmtKind::Case:
    case StmtKind::If:
    case StmtKind::For: return 3;
    case StmtKind::Call: return 1;
    case StmtKind::Nop:
    case StmtKind::Asgn:
    case StmtKind::Exit: return 6;
    default: return 0;
    }
}

// Hands a breakpoint of that type at the line to the station; true when it
// took it.
bool registerBreakpoint(const DebugContext& d, int line, int type)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    auto* bp = new CBreakPoint(d.pouIndex, quint16(line), type);
    bp->SetPouName(d.pouName);
    bp->SetBPEnable(true);
    bp->SetExeCount(0);
    // On success the container keeps the record. On refusal it is still owned here and has to be
    // deleted.
    if (station->SourceBPs().AddBPToSourceContainer(d.pouName, quint16(line), bp))
        return true;
    delete bp;
    return false;
}

// The check before an IF branch.
tagXcgTreeNode* branchCheck(CIEC2STPOU* pou, const DebugContext& d, int line)
{
    tagXcgTreeNode* check = nullptr;
    pou->GetDebugTreeNode1(pou, quint16(line), d.pouIndex, check);
    return check;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chains and guards
// ---------------------------------------------------------------------------

tagXcgTreeNode* CStatement::AppendToStatementChain(CIEC2STPOU* pou, tagXcgTreeNode* head, tagXcgTreeNode* tail)
{
    // Stricter than join: a null head or tail gives null instead of the other chain. The tail may
    // itself be a chain, since its further links are not touched.
    if (!pou || !head || !tail)
        return nullptr;
    tagXcgTreeNode* end = vp::iec::tree::last(head);
    end->next = tail;
    tail->prev = end;
    return head;
}

// Makes the assignment conditional on its target not being forced. The tree comes back unchanged
// when the target cannot be forced or has no mark, so null means failure and callers must go on
// with the returned node.
tagXcgTreeNode* CStatement::AddForceMarkCheck(CIEC2STPOU* pou, CExpression* target, tagXcgTreeNode* tree)
{
    if (!pou || !target || !tree)
        return nullptr;
    if (!pou->GetCanBeForcedMarkByExpression(target))
        return tree;
    tagXcgTreeNode* mark = pou->GetForceMarkRightValueByExpression(target);
    if (!mark)
        return tree;
    // For X := 5 the result reads IF NOT mark of X THEN X := 5. The negation keeps the value type
    // of the mark, and the assignment goes into slot 1, the THEN part.
    tagXcgTreeNode* guard = make(kind::If, vt::None, {make(kind::LogicNot, mark->valueType, {mark})});
    if (!guard)
        return nullptr;
    vp::iec::tree::setSlot(guard, 1, tree);
    return guard;
}

// ---------------------------------------------------------------------------
// Lists and simple statements
// ---------------------------------------------------------------------------

void CStatementList::GetDebugTreeNode(CIEC2STPOU* pou, quint16 line, int pouIndex, tagXcgTreeNode*& check)
{
    // Cleared first, so that the caller sees null and not an old pointer when no check is made.
    check = nullptr;
    if (pou)
        pou->GetDebugTreeNode1(pou, line, pouIndex, check);
}

// Compiles the statements in order into one chain. Each contributes its breakpoint check, then its
// scratch evaluations, then its own tree. An empty list yields null, which IF, CASE and the loops
// treat as a body that could not be built.
tagXcgTreeNode* CStatementList::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou)
        return nullptr;
    const DebugContext debug = debugContext(pou, false);
    tagXcgTreeNode* head = nullptr;
    // The end of the chain so far: appending stays linear in long lists.
    tagXcgTreeNode* tail = nullptr;
    for (CStatement* statement : qAsConst(m_items)) {
        if (!statement)
            continue;
        const int type = breakpointType(statement->m_stmtKind);
        const bool hasBreakpoint = debug.on && type != 0;
        if (hasBreakpoint) {
            // A statement keeps its check when the container refuses the
            // record (a breakpoint on that line exists already).
            registerBreakpoint(debug, statement->m_line & 0xFFFF, type);
        }
        // Remembers how many evaluations were pending before this statement. Taking from that mark
        // gives this statement's own ones and leaves those of an enclosing statement, such as a
        // CASE selector, for the outer list.
        const int mark = pou->PendingScratchEvaluations().size();
        const int gaps = pou->CodeGaps();
        // Tells whether a nested list has already reported a loss. If a statement inside an IF
        // fails, the inner list notes its line and the count changes, so the IF is not reported a
        // second time.
        const int lost = pou->LostStatements();
        tagXcgTreeNode* tree = statement->CompileSyntaxElement(pou);
        const Scratch scratch = pou->TakeScratchEvaluations(mark);
        const bool reported = pou->LostStatements() != lost;
        // Two cases meet here. A null tree is reported and skipped; a tree built with a gap is
        // reported too but stays in the chain, because the rest of it is usable.
        if (!tree || pou->CodeGaps() != gaps) {
            if (!reported)
                pou->NoteLostStatement(statement->m_line);
            if (!tree)
                continue;
        }
        // Must be asked before the tree is wrapped or joined below, because a guarded RETURN ends
        // in an IF node and would no longer be recognised.
        bool ends = endsList(tree);
        // In an internal POU the RETURN is put under IF 1, which is always taken. The statements
        // after it in this list are still left out, but an enclosing FOR no longer sees a body
        // that ends in RETURN and keeps its increment.
        if (ends && statement->m_stmtKind == StmtKind::Return && pou->IsInternalPOU()) {
            tagXcgTreeNode* one = pou->GetRightValueByVarText(QStringLiteral("1"));
            tagXcgTreeNode* guard = one ? make(kind::If, vt::None, {one}) : nullptr;
            if (guard) {
                vp::iec::tree::setSlot(guard, 1, tree);
                tree = guard;
            } else {
                // Without the guard the bare RETURN stays, and the following statements are
                // compiled after all.
                ends = false;
            }
        }
        // The statement reads the scratch values, so their evaluation goes in front. The check is
        // joined afterwards and thus stands before both, which lets a breakpoint stop before any
        // operand is evaluated.
        tree = join(scratchChain(scratch, true, true), tree);
        if (hasBreakpoint) {
            tagXcgTreeNode* check = nullptr;
            GetDebugTreeNode(pou, quint16(statement->m_line & 0xFFFF), debug.pouIndex, check);
            tree = join(check, tree);
        }
        // On the first pass tail is null and becomes the tree itself, which is also the head.
        // Later passes start from the old end, so finding the new end walks over just the nodes
        // added now.
        vp::iec::tree::append(tail, tree);
        if (!head)
            head = tail;
        tail = vp::iec::tree::last(tail);
        if (ends)
            break;
    }
    return head;
}

tagXcgTreeNode* CStatementNOP::CompileSyntaxElement(CIEC2STPOU* pou)
{
    // An Empty node and not null, since the list would report null as a lost statement. It also
    // makes a body consisting of a lone semicolon count as built.
    return pou ? CIECPOU::NewXcgTreeNode(kind::Empty, vt::None) : nullptr;
}

tagXcgTreeNode* CStatementEXIT::CompileSyntaxElement(CIEC2STPOU* pou)
{
    return pou ? CIECPOU::NewXcgTreeNode(kind::Exit, vt::None) : nullptr;
}

tagXcgTreeNode* CStatementRETURN::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou)
        return nullptr;
    // A function returns its result the way its default end does: a STRING
    // result is copied into the caller's buffer first.
    return pou->GetDefaultReturnLogic();
}

// ---------------------------------------------------------------------------
// Assignment
// ---------------------------------------------------------------------------

namespace {

// Compares the whole type text without regard to case: Pointer matches, a longer text that merely
// begins with that word does not.
bool pointerText(const CExpression* e)
{
    return e && e->m_typeText.compare(QLatin1String("POINTER"), Qt::CaseInsensitive) == 0;
}

// Turns a read of a location into the location itself by removing one MemRead. The parent link is
// cleared because the inner node is about to be hung under another node. Other trees come back as
// they are.
tagXcgTreeNode* withoutOuterRead(tagXcgTreeNode* value)
{
    if (value && value->kind == kind::MemRead && value->child[0]) {
        tagXcgTreeNode* inner = value->child[0];
        inner->parent = nullptr;
        return inner;
    }
    return value;
}

// The types whose values are copied as a block through CreateComplicatedVarAsgnTreeNode, as
// opposed to one Assign node.
bool blockType(int id)
{
    return id == DT_STRING || id == DT_ARRAY || id == DT_STRUCT || id == DT_FB;
}

}  // namespace

// Takes one of three ways: pointer text on both sides copies an address, a block type is copied
// through its location, and anything else becomes an Assign with the value converted to the
// target's type. The order of the tests matters, since a pointer to a STRUCT may also carry a
// block type.
tagXcgTreeNode* CStatementASGN::CompileSyntaxElement(CIEC2STPOU* pou)
{
    CExpression* l = m_pLeft;
    CExpression* r = m_pRight;
    if (!pou || !l || !r)
        return nullptr;
    int t = -1;
    if (pointerText(l) && pointerText(r)) {
        int ignored = -1;
        tagXcgTreeNode* target = pou->GetLeftValueByExpression(l, t, nullptr);
        tagXcgTreeNode* source = pou->GetLeftValueByExpression(r, ignored, nullptr);
        // Both sides are built as locations. The MemRead fetches the address stored in the source,
        // so the target receives that address and not the location of the source variable.
        tagXcgTreeNode* copy =
            make(kind::Assign, vt::Address, {target, make(kind::MemRead, vt::Address, {source})});
        return copy ? AddForceMarkCheck(pou, l, copy) : nullptr;
    }
    // When both sides are marked as pointers this block is skipped even for a block type, so the
    // last part of the method assigns the pointer and does not copy what it points to.
    if (!(l->m_isPointer && r->m_isPointer) && blockType(l->m_iecType)) {
        tagXcgTreeNode* target = pou->GetLeftValueByExpression(l, t, nullptr);
        tagXcgTreeNode* pre = nullptr;
        // The class name is compared exactly, so the cast below is reached for this very class and
        // not for a subclass. A conversion call that yields STRING gets a local STRING(80) first,
        // whose tree goes in front of the copy.
        if (qstrcmp(r->metaObject()->className(), "CExpressionCALL") == 0) {
            QString resultType;
            const QByteArray name = vp::local8::encode(static_cast<CExpressionCALL*>(r)->m_name);
            if (CoreFunc::IsConvertFunKeyWordAndType(name.constData(), resultType) &&
                resultType.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0)
                pre = pou->CreateStringLocalTreeNode(QStringLiteral("STRING(80)"), QStringLiteral("SIMPLE_TO_STRING"));
        }
        tagXcgTreeNode* source = pou->GetLeftValueByExpression(r, t, &pre);
        if (!target || !source)
            return nullptr;
        // Here the right side is no pointer, as the test above excluded two of them. The pointer
        // receives the location of the right side, so nothing of the block itself is copied.
        if (l->m_isPointer) {
            tagXcgTreeNode* copy = make(kind::Assign, vt::Address, {target, source});
            return copy ? join(pre, AddForceMarkCheck(pou, l, copy)) : nullptr;
        }
        source = withoutOuterRead(source);
        auto* left = qobject_cast<CExpressionVariable*>(l);
        CBaseDB* declaration = left ? left->m_pDB : nullptr;
        bool force = true;
        // With such a preceding chain and a plain target, the flag depends on whether the variable
        // can be forced; without a declaration it is false. In the other cases it stays true.
        if (pre && !(left && left->m_pBase))
            force = declaration && pou->CanBeForced(declaration->GetName());
        tagXcgTreeNode* copy = pou->CreateComplicatedVarAsgnTreeNode(declaration, source, target, force);
        if (!copy) {
            // The copy could not be built: the statement is reported, not lost.
            pou->NoteCodeGap();
            // The gap noted above makes the list report the line, while the Empty node keeps the
            // tree non-null, so the chain built in front is not thrown away.
            copy = CIECPOU::NewXcgTreeNode(kind::Empty, vt::None);
        }
        // Of the block types just STRING gets the guard here. For arrays, structures and function
        // blocks the force flag handed to the copy is all this method contributes.
        if (l->m_iecType == DT_STRING)
            copy = AddForceMarkCheck(pou, l, copy);
        return join(pre, copy);
    }
    tagXcgTreeNode* pre = nullptr;
    tagXcgTreeNode* value = pou->GetRightValueByExpression(r, &pre);
    if (!value)
        return nullptr;
    if (l->m_isPointer) {
        // This changes the expression for good, not just for this call. A later compile of the
        // same node sees DT_POINTER, which is no block type. It is set before the target is built
        // from the expression.
        l->m_iecType = DT_POINTER;
        value = withoutOuterRead(value);
    }
    tagXcgTreeNode* target = pou->GetLeftValueByExpression(l, t, nullptr);
    if (!target)
        return nullptr;
    // The target's type t decides, not that of the value: with a REAL on the left and an INT on
    // the right, the INT is converted before it is stored.
    tagXcgTreeNode* assign = make(kind::Assign, qint8(t), {target, CIEC2STPOU::ConvertTo(value, t)});
    if (!assign)
        return nullptr;
    return join(pre, AddForceMarkCheck(pou, l, assign));
}

// ---------------------------------------------------------------------------
// IF and CASE
// ---------------------------------------------------------------------------

tagXcgTreeNode* CIForElseIFItem::CompileItem(CIEC2STPOU* pou, tagXcgTreeNode** preChain)
{
    // Fills slot 0 with the condition and slot 1 with the statements. Slot 2, the ELSE part, is
    // left open for the IF statement, which hangs the next branch there.
    if (!pou || !m_pCondition || !m_pStatements)
        return nullptr;
    tagXcgTreeNode* condition = boolCondition(m_pCondition, pou->GetRightValueByExpression(m_pCondition, preChain));
    if (!condition)
        return nullptr;
    tagXcgTreeNode* statements = m_pStatements->CompileSyntaxElement(pou);
    if (!statements)
        return nullptr;
    tagXcgTreeNode* node = make(kind::IfElse, vt::None, {condition});
    if (node)
        vp::iec::tree::setSlot(node, 1, statements);
    return node;
}

// Nests the branches through their ELSE slots. IF a THEN s1 ELSIF b THEN s2 ELSE s3 becomes
// IfElse(a, s1, IfElse(b, s2, s3)). One branch that cannot be built makes the whole statement
// null.
tagXcgTreeNode* CStatementIF::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou || !m_pFirstItem)
        return nullptr;
    QList<CIForElseIFItem*> items{m_pFirstItem};
    if (m_pElsePart && m_pElsePart->m_pElsifItems)
        items << m_pElsePart->m_pElsifItems->m_items;
    CStatementList* elseStatements = m_pElsePart ? m_pElsePart->m_pElseStatements : nullptr;
    const DebugContext debug = debugContext(pou, true);

    tagXcgTreeNode* pre = nullptr;
    tagXcgTreeNode* head = nullptr;
    tagXcgTreeNode* previous = nullptr;
    // Set by the first branch whose breakpoint is accepted and never cleared, so later branches
    // also get their check even if their own record is refused.
    bool checked = false;
    for (CIForElseIFItem* item : qAsConst(items)) {
        if (!item)
            return nullptr;
        if (debug.on && item->m_line != -1 && registerBreakpoint(debug, item->m_line & 0xFFFF, 1))
            checked = true;
        // The statements of the branch take their own evaluations while they compile, so what is
        // left above this mark comes from the condition.
        const int mark = pou->PendingScratchEvaluations().size();
        tagXcgTreeNode* node = item->CompileItem(pou, &pre);
        const Scratch scratch = pou->TakeScratchEvaluations(mark);
        if (!node)
            return nullptr;
        // The scratch evaluations of an ELSIF condition run only when the
        // condition is tested: at the head of the ELSE part before it.
        tagXcgTreeNode* branch = join(scratchChain(scratch, true, true), node);
        if (checked) {
            if (tagXcgTreeNode* check = branchCheck(pou, debug, item->m_line & 0xFFFF))
                branch = join(check, branch);
        }
        // The branch may begin with a check and scratch evaluations, and that whole chain goes
        // into the ELSE slot. The next branch has to hang on the IfElse node itself, which is why
        // previous is set to node and not to branch.
        if (previous)
            vp::iec::tree::setSlot(previous, 2, branch);
        else
            head = branch;
        previous = node;
    }
    if (elseStatements) {
        tagXcgTreeNode* otherwise = elseStatements->CompileSyntaxElement(pou);
        if (!otherwise)
            return nullptr;
        vp::iec::tree::setSlot(previous, 2, otherwise);
    }
    // The chain collected for all conditions, those of ELSIF included, stands once before the
    // whole statement.
    return join(pre, head);
}

// A range includes both ends: 3..7 becomes selector GE 3 AND selector LE 7. The selector is built
// anew for each comparison, which is why CASE binds one that calls a function to a single value.
tagXcgTreeNode* CCaseElement::GetLabelCondition(CIEC2STPOU* pou, CExpression* selector, CExpression* label)
{
    if (!pou || !selector || !label)
        return nullptr;
    if (label->m_kind == ExprKind::CaseRange) {
        auto* range = qobject_cast<CExpressionBasic*>(label);
        if (!range)
            return nullptr;
        tagXcgTreeNode* low = pou->GetComparisionOperatorsLogicTreeNode(QStringLiteral("GE"), -1,
                                                                        {selector, range->m_pLeft}, nullptr);
        tagXcgTreeNode* high = pou->GetComparisionOperatorsLogicTreeNode(QStringLiteral("LE"), -1,
                                                                         {selector, range->m_pRight}, nullptr);
        return make(kind::LogicAnd, vt::Bool, {low, high});
    }
    return pou->GetComparisionOperatorsLogicTreeNode(QStringLiteral("EQ"), -1, {selector, label}, nullptr);
}

// Builds one IfElse per label and links them through the ELSE slots. The labels 1, 2 with body s
// give IfElse(x = 1, s, IfElse(x = 2, copy of s)). An element without labels yields null.
tagXcgTreeNode* CCaseElement::CompileCaseElement(CIEC2STPOU* pou, CExpression* selector)
{
    if (!pou || !selector || !m_pStatements || !m_pLabels)
        return nullptr;
    tagXcgTreeNode* statements = m_pStatements->CompileSyntaxElement(pou);
    if (!statements)
        return nullptr;
    tagXcgTreeNode* first = nullptr;
    tagXcgTreeNode* previous = nullptr;
    for (CExpression* label : qAsConst(m_pLabels->m_items)) {
        tagXcgTreeNode* condition = GetLabelCondition(pou, selector, label);
        // The compiled statements already hang under the first label's node, and a node has one
        // parent, so each further label gets its own copy. The statements are compiled once, so
        // breakpoints and reports are not repeated.
        tagXcgTreeNode* body = first ? CIECPOU::GetTreeNodeCopy(statements) : statements;
        tagXcgTreeNode* node = body ? make(kind::IfElse, vt::None, {condition}) : nullptr;
        if (!node)
            return nullptr;
        vp::iec::tree::setSlot(node, 1, body);
        if (previous)
            vp::iec::tree::setSlot(previous, 2, node);
        else
            first = node;
        previous = node;
    }
    return first;
}

tagXcgTreeNode* CStatementCASE::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou || !m_pSelector || !m_pCaseList)
        return nullptr;
    // A selector that calls a function is evaluated once, before the labels
    // are tested; its scratch evaluation waits for the list to place it.
    const bool once = CIEC2STPOU::ContainsUserCall(m_pSelector);
    if (once) {
        // The evaluation stays pending on purpose. It lies below the marks taken by the lists
        // inside the CASE, so the list that holds the CASE takes it and puts it before the
        // statement. Without it, CASE f(x) with three labels could call f three times.
        tagXcgTreeNode* value = pou->GetReusableRightValue(m_pSelector);
        if (!value)
            return nullptr;
        pou->BindScratchValue(m_pSelector, value);
    }
    // Removes the binding on each way out, the early null returns included. Otherwise the selector
    // would stay tied to a value that belongs to this one statement.
    struct Unbind {
        CIEC2STPOU* pou;
        CExpression* selector;
        bool bound;
        ~Unbind()
        {
            if (bound)
                pou->BindScratchValue(selector, nullptr);
        }
    } unbind{pou, m_pSelector, once};

    tagXcgTreeNode* head = nullptr;
    tagXcgTreeNode* lastLabel = nullptr;
    for (CCaseElement* element : qAsConst(m_pCaseList->m_items)) {
        tagXcgTreeNode* first = element ? element->CompileCaseElement(pou, m_pSelector) : nullptr;
        if (!first)
            return nullptr;
        // The next element is tested when the last label of the one before it fails, so it goes
        // into that label's ELSE slot.
        if (lastLabel)
            vp::iec::tree::setSlot(lastLabel, 2, first);
        else
            head = first;
        lastLabel = first;
        // An element with several labels is already a chain through slot 2. Going down to its end
        // finds the one free ELSE slot; bodies in slot 1 are not entered.
        while (lastLabel->child[2])
            lastLabel = lastLabel->child[2];
    }
    // A CASE without any element gives null even if it has an ELSE part, as there is no label to
    // hang it on.
    if (!lastLabel)
        return nullptr;
    if (m_pElseStatements) {
        tagXcgTreeNode* otherwise = m_pElseStatements->CompileSyntaxElement(pou);
        if (!otherwise)
            return nullptr;
        vp::iec::tree::setSlot(lastLabel, 2, otherwise);
    }
    return head;
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

namespace {

// A loop's condition as BOOL, the declarations it needs (pre) and the
// scratch evaluations of its repeated operands, which the loop places.
tagXcgTreeNode* loopCondition(CIEC2STPOU* pou, CExpression* condition, tagXcgTreeNode*& pre, Scratch& scratch)
{
    // Taking the evaluations right after the condition keeps them apart from those of the body,
    // which is compiled later, and from those already pending for an enclosing statement.
    const int mark = pou->PendingScratchEvaluations().size();
    tagXcgTreeNode* value = boolCondition(condition, pou->GetRightValueByExpression(condition, &pre));
    scratch = pou->TakeScratchEvaluations(mark);
    return value;
}

}  // namespace

tagXcgTreeNode* CStatementWHILE::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou || !m_pCondition || !m_pBody)
        return nullptr;
    tagXcgTreeNode* pre = nullptr;
    Scratch scratch;
    tagXcgTreeNode* condition = loopCondition(pou, m_pCondition, pre, scratch);
    if (!condition)
        return nullptr;
    tagXcgTreeNode* body = m_pBody->CompileSyntaxElement(pou);
    if (!body)
        return nullptr;
    // The condition's scratch evaluations run before the loop and again
    // before every further test.
    body = join(body, scratchAgain(scratch));
    // The finished order is pre, scratch evaluations, then WHILE condition with the body and the
    // repeated evaluations inside. The condition sits in slot 0 and the body in slot 1.
    tagXcgTreeNode* loop = make(kind::While, vt::None, {condition});
    if (!loop)
        return nullptr;
    vp::iec::tree::setSlot(loop, 1, body);
    return join(join(pre, scratchChain(scratch, true, true)), loop);
}

tagXcgTreeNode* CStatementREPEAT::CompileSyntaxElement(CIEC2STPOU* pou)
{
    if (!pou || !m_pCondition || !m_pBody)
        return nullptr;
    tagXcgTreeNode* pre = nullptr;
    Scratch scratch;
    tagXcgTreeNode* condition = loopCondition(pou, m_pCondition, pre, scratch);
    if (!condition)
        return nullptr;
    // The loop node goes on while its condition holds, but UNTIL names the end, hence the
    // negation: UNTIL x > 5 repeats while NOT (x > 5).
    tagXcgTreeNode* goOn =
        make(kind::LogicNot, CIEC2STPOU::GetXcgTreeNodeType(condition) == vt::Bit ? vt::Bit : vt::Bool, {condition});
    tagXcgTreeNode* body = m_pBody->CompileSyntaxElement(pou);
    if (!goOn || !body)
        return nullptr;
    // The UNTIL condition is tested after the body: its scratch evaluations
    // end the body.
    body = join(body, scratchChain(scratch, false, true));
    tagXcgTreeNode* loop = CIECPOU::NewXcgTreeNode(kind::Repeat, vt::None);
    if (!loop)
        return nullptr;
    // The slots are the other way round than in a WHILE: body in 0, condition in 1.
    vp::iec::tree::setSlot(loop, 0, body);
    CIECPOU::AddNodeToTree(loop, goOn, 1);
    // Just the declarations stand before the loop. The assignments are inside the body, so the
    // first evaluation sees what the first pass has computed.
    return join(join(pre, scratchChain(scratch, true, false)), loop);
}

namespace {

// An assignment built for the moment over expressions the FOR owns.
tagXcgTreeNode* borrowedAssignment(CIEC2STPOU* pou, CExpression* target, CExpression* value)
{
    CStatementASGN assignment;
    assignment.m_pLeft = target;
    assignment.m_pRight = value;
    tagXcgTreeNode* tree = assignment.CompileSyntaxElement(pou);
    // The operands are detached before the local statement is destroyed, so they stay with the
    // FOR. Nothing may return between setting and clearing them.
    assignment.m_pLeft = nullptr;
    assignment.m_pRight = nullptr;
    return tree;
}

// target := left + right, the sum typed as given, over borrowed operands.
tagXcgTreeNode* borrowedIncrement(CIEC2STPOU* pou, CExpression* target, CExpression* left, CExpression* right,
                                  int type)
{
    auto* sum = new CExpressionBasic;
    sum->m_kind = ExprKind::Add;
    sum->m_iecType = type;
    sum->m_typeText = CIECDataTypeInfo::GetIECType(type);
    sum->m_pLeft = left;
    sum->m_pRight = right;
    tagXcgTreeNode* tree = borrowedAssignment(pou, target, sum);
    // As with the assignment, the borrowed operands are detached before the temporary sum is
    // deleted.
    sum->m_pLeft = nullptr;
    sum->m_pRight = nullptr;
    delete sum;
    return tree;
}

// The step of a FOR without BY. The caller stores it in the loop's list.
CExpressionConst* newDintOne()
{
    auto* one = new CExpressionConst;
    one->m_iecType = DT_DINT;
    one->m_typeText = QStringLiteral("DINT");
    one->m_value.i32 = 1;
    return one;
}

// The values of the control variable and the end, in the type both are
// compared in (returned).
int controlAndEnd(CIEC2STPOU* pou, CExpression* x, CExpression* end, tagXcgTreeNode*& vx, tagXcgTreeNode*& ve)
{
    vx = pou->GetRightValueByExpression(x, nullptr);
    ve = pou->GetRightValueByExpression(end, nullptr);
    // Both values are brought to whichever of their two types ranks higher, so a narrow counter is
    // compared with a wide end without cutting the end down.
    const int common = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(CIEC2STPOU::GetXcgTreeNodeType(vx),
                                                                                 CIEC2STPOU::GetXcgTreeNodeType(ve));
    vx = CIEC2STPOU::ConvertTo(vx, common);
    ve = CIEC2STPOU::ConvertTo(ve, common);
    return common;
}

// The body followed by the increment, unless the body ends in EXIT or RETURN.
tagXcgTreeNode* bodyWithIncrement(tagXcgTreeNode* body, tagXcgTreeNode* increment)
{
    // An increment after a closing EXIT or RETURN could never run. An EXIT deeper inside, for
    // example under an IF, does not count, and the increment is added.
    if (body && endsList(body))
        return body;
    return join(body, increment);
}

}  // namespace

tagXcgTreeNode* CStatementFOR::CompileSyntaxElement(CIEC2STPOU* pou)
{
    CExpression* x = m_pControlVar;
    CFORList* list = m_pForList;
    if (!pou || !x || !list || !m_pBody || !list->m_pStart || !list->m_pEnd)
        return nullptr;
    int t = -1;
    tagXcgTreeNode* target = pou->GetLeftValueByExpression(x, t, nullptr);
    if (!target)
        return nullptr;
    // Built before the mark below is taken, so scratch evaluations of the start value stay pending
    // and the enclosing list puts them in front of the loop.
    tagXcgTreeNode* initial = borrowedAssignment(pou, x, list->m_pStart);
    if (!initial)
        return nullptr;
    // With constant bounds and a constant or omitted step, the direction is known now, and one
    // comparison is enough.
    const bool constantBounds = qobject_cast<CExpressionConst*>(list->m_pStart) &&
                                qobject_cast<CExpressionConst*>(list->m_pEnd) &&
                                (!list->m_pStep || qobject_cast<CExpressionConst*>(list->m_pStep));
    if (constantBounds)
        return CompileConstantFor(pou, target, initial);

    // Covers the control variable, the end and the step test together, because all of them are
    // part of the condition.
    const int mark = pou->PendingScratchEvaluations().size();
    tagXcgTreeNode *vx = nullptr, *ve = nullptr;
    const int common = controlAndEnd(pou, x, list->m_pEnd, vx, ve);
    if (!vx || !ve)
        return nullptr;
    tagXcgTreeNode* upward = make(kind::Le, qint8(common), {vx, ve});
    // The operands already hang under the upward comparison, so the downward one gets copies. The
    // end is part of the condition and is read at each test, so a body that changes it changes the
    // number of passes.
    tagXcgTreeNode* downward = make(kind::Ge, qint8(common), {CIECPOU::CopyXcgNode(vx), CIECPOU::CopyXcgNode(ve)});
    if (!list->m_pStep)
        list->m_pStep = newDintOne();
    // The step's sign chooses the direction at run time.
    tagXcgTreeNode* condition =
        make(kind::Select, vt::Bool, {pou->GetIntCompareWith0(list->m_pStep, kind::Gt), upward, downward});
    // With 1 TO 5 BY s, s = 2 selects X <= 5 and passes with 1, 3 and 5. For s = 0 the test for
    // greater than zero fails, X >= 5 is selected, and the body does not run.
    const Scratch scratch = pou->TakeScratchEvaluations(mark);
    if (!condition)
        return nullptr;
    tagXcgTreeNode* body = m_pBody->CompileSyntaxElement(pou);
    if (!body)
        return nullptr;
    tagXcgTreeNode* increment = borrowedIncrement(pou, x, list->m_pStep, x, DT_DINT);
    if (!increment)
        return nullptr;
    // The condition's scratch evaluations run before the first test and
    // after every increment.
    body = join(bodyWithIncrement(body, increment), scratchAgain(scratch));
    tagXcgTreeNode* loop = make(kind::While, vt::None, {condition});
    if (!loop)
        return nullptr;
    vp::iec::tree::setSlot(loop, 1, body);
    // The start value is assigned first, because the scratch evaluations that follow may read the
    // control variable.
    return join(join(initial, scratchChain(scratch, true, true)), loop);
}

tagXcgTreeNode* CStatementFOR::CompileConstantFor(CIEC2STPOU* pou, tagXcgTreeNode* /*target*/, tagXcgTreeNode* initial)
{
    CFORList* list = m_pForList;
    if (!pou || !list)
        return nullptr;
    // Has to be noted before the default step is stored, since afterwards the two cases look
    // alike.
    const bool stepGiven = list->m_pStep != nullptr;
    std::unique_ptr<CExpressionConst> zero;
    if (!stepGiven) {
        list->m_pStep = newDintOne();
    } else {
        zero.reset(new CExpressionConst);
        zero->m_iecType = DT_ZO;
    }
    CExpression* x = m_pControlVar;
    auto* start = qobject_cast<CExpressionConst*>(list->m_pStart);
    auto* end = qobject_cast<CExpressionConst*>(list->m_pEnd);
    auto* step = qobject_cast<CExpressionConst*>(list->m_pStep);
    if (!initial || !start || !end || !step || !x)
        return nullptr;
    tagXcgTreeNode *vx = nullptr, *ve = nullptr;
    const int common = controlAndEnd(pou, x, end, vx, ve);
    if (!vx || !ve)
        return nullptr;
    // Stays 0 when the loop cannot run. 1 TO 10 gives Le and 10 TO 1 BY -1 gives Ge. 10 TO 1
    // without BY and 1 TO 10 BY -1 match neither case.
    quint8 test = 0;
    if (CIEC2STPOU::CompareExpressionConst(end, start) &&
        (!stepGiven || !CIEC2STPOU::CompareExpressionConst(zero.get(), step)))
        test = kind::Le;  // counts up while X <= E
    else if (CIEC2STPOU::CompareExpressionConst(start, end) && stepGiven &&
             !CIEC2STPOU::CompareExpressionConst(step, zero.get()))
        test = kind::Ge;  // counts down while X >= E
    if (!test) {
        // The loop never runs: only the first assignment remains.
        if (!stepGiven) {
            // The default step was added for the comparison above and is taken out again, leaving
            // the list as it was. When the loop does run, the default remains in the list.
            delete list->m_pStep;
            list->m_pStep = nullptr;
        }
        return initial;
    }
    // Compiled after the decision, so the body of a loop that never runs registers no breakpoints
    // and reports no lost statements.
    tagXcgTreeNode* body = m_pBody ? m_pBody->CompileSyntaxElement(pou) : nullptr;
    if (!body)
        return nullptr;
    // The sum is formed in the type of higher priority; on a tie the step's type is used. UDINT
    // and DWORD are both computed as DWORD.
    int sumType = CIECDataTypeInfo::GetDataTypePriority(x->m_iecType) > CIECDataTypeInfo::GetDataTypePriority(step->m_iecType)
                      ? x->m_iecType
                      : step->m_iecType;
    if (sumType == DT_DWORD || sumType == DT_UDINT)
        sumType = DT_DWORD;
    tagXcgTreeNode* increment = borrowedIncrement(pou, x, x, step, sumType);
    if (!increment)
        return nullptr;
    tagXcgTreeNode* loop = make(kind::While, vt::None, {make(test, qint8(common), {vx, ve})});
    if (!loop)
        return nullptr;
    vp::iec::tree::setSlot(loop, 1, bodyWithIncrement(body, increment));
    // The start assignment comes first, then the loop, whose body ends with the increment.
    return join(initial, loop);
}
