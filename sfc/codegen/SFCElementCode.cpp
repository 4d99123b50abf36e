// The pieces of code the chart's elements give the generated body: a step's
// flag, times and entry and exit actions, a transition's value and firing,
// and a jump's activation of its target. S.x, S._x, S.t and S._t are the
// members of the step variable named after the step.
#include <sfc/CSFCPOU.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include "SFCCodeTree.h"

#include <iec/CIECParse.h>
#include <iec/SyntaxTree.h>

#include <base/Local8.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using sfc::code::append;
using sfc::code::binary;
using sfc::code::negation;

namespace {

// IF <first> AND NOT <second> THEN <the child's statements> END_IF. A child
// the step's flag promises but the POU lacks would drop the step's code
// without a word: it fails the compile at the step. A child without
// statements contributes nothing.
tagXcgTreeNode* guardedChild(CSFCPOU* pou, const CSFCStep* step, const QString& childName, const QString& first,
                             const QString& second)
{
    CPOU* child = nullptr;
    if (!pou->GetActionPOU(childName, child) || !child) {
        pou->NoteCodeGap(step->GetID(), childName);
        return nullptr;
    }
    tagXcgTreeNode* tree = pou->InlineChildTree(childName);
    if (!tree)
        return nullptr;
    tagXcgTreeNode* condition = binary(kind::LogicAnd, vt::Bool, pou->GetRightValueByVarText(first),
                                       negation(pou->GetRightValueByVarText(second)));
    tagXcgTreeNode* piece = pou->CreateIFNode(condition, tree, nullptr);
    if (!piece)
        pou->NoteCodeGap(step->GetID(), childName);
    return piece;
}

}  // namespace

// --- steps -----------------------------------------------------------------------------------------

tagXcgTreeNode* CSFCStep::GetStartTimeTree(CSFCPOU* pou)
{
    return pou ? pou->CreateAssgnNode(m_strStepName + QStringLiteral("._t"),
                                      CSFCPOU::GetTempVarNameForControllerTime())
               : nullptr;
}

tagXcgTreeNode* CSFCStep::GetElapsedTimeTree(CSFCPOU* pou)
{
    if (!pou)
        return nullptr;
    int type = -1;
    tagXcgTreeNode* target = pou->GetLeftValueByVarText(m_strStepName + QStringLiteral(".t"), type);
    tagXcgTreeNode* elapsed =
        binary(kind::Sub, vt::UInt32, pou->GetRightValueByVarText(CSFCPOU::GetTempVarNameForControllerTime()),
               pou->GetRightValueByVarText(m_strStepName + QStringLiteral("._t")));
    tagXcgTreeNode* set = binary(kind::Assign, vt::UInt32, target, elapsed);
    return pou->CreateIFNode(m_strStepName + QStringLiteral(".x"), false, set, nullptr);
}

tagXcgTreeNode* CSFCStep::GetMinTimeTree(CSFCPOU* pou)
{
    const QString min = m_strMinTime.trimmed();
    if (!pou || min.isEmpty())
        return nullptr;
    return binary(kind::Le, vt::UInt32, pou->GetRightValueByVarText(min),
                  pou->GetRightValueByVarText(m_strStepName + QStringLiteral(".t")));
}

tagXcgTreeNode* CSFCStep::GetResetTimeTree(CSFCPOU* pou)
{
    return pou ? pou->CreateAssgnNode(m_strStepName + QStringLiteral(".t"), QStringLiteral("T#0ms")) : nullptr;
}

tagXcgTreeNode* CSFCStep::GetActiveFlagTree(CSFCPOU* pou, bool on)
{
    return pou ? pou->CreateAssgnNode(m_strStepName + QStringLiteral("._x"),
                                      on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
               : nullptr;
}

tagXcgTreeNode* CSFCStep::GetEntryActionTree(CSFCPOU* pou)
{
    if (!pou || !m_bEntryAction)
        return nullptr;
    return guardedChild(pou, this, GetEntryActionPOUName(pou), m_strStepName + QStringLiteral("._x"),
                        m_strStepName + QStringLiteral(".x"));
}

tagXcgTreeNode* CSFCStep::GetExitActionTree(CSFCPOU* pou)
{
    if (!pou || !m_bExitAction)
        return nullptr;
    return guardedChild(pou, this, GetExitActionPOUName(pou), m_strStepName + QStringLiteral(".x"),
                        m_strStepName + QStringLiteral("._x"));
}

// --- transitions -------------------------------------------------------------------------------------

tagXcgTreeNode* CSFCTransition::GetConditionTree(CSFCPOU* pou)
{
    if (!pou)
        return nullptr;
    const QString value = MakeValueVarName(pou);
    const QString text = m_bTransPOU ? value + QStringLiteral(":=FALSE;")
                                     : value + QStringLiteral(":=") + m_strTransText + QStringLiteral(";");
    QByteArray bytes = vp::local8::encode(text);
    pou->ClearSyntaxElementStack();
    {
        CIECParse parse(pou);
        parse.yyparse(bytes.data());
    }
    tagXcgTreeNode* chain = nullptr;
    bool complete = !pou->GetSyntaxElementStack().isEmpty();
    for (CSyntaxElement* element : pou->GetSyntaxElementStack()) {
        tagXcgTreeNode* tree = element->CompileSyntaxElement(pou);
        if (!tree)
            complete = false;
        append(chain, tree);
    }
    pou->ClearSyntaxElementStack();
    // A condition that compiles only in part would fire on what is left of
    // it: it fails the compile at the transition.
    if (!chain || !complete) {
        pou->NoteCodeGap(GetID(), m_strTransText);
        return nullptr;
    }
    if (m_bTransPOU)
        append(chain, pou->InlineChildTree(GetTransPOUName(pou)));
    return chain;
}

tagXcgTreeNode* CSFCTransition::GetFireCondTree(CSFCPOU* pou, CSFCLogicBlock* before, CSFCLogicBlock*)
{
    if (!pou)
        return nullptr;
    return binary(kind::LogicAnd, vt::Bool, CSFCLogicBlock::GetPredecessorCondition(pou, before),
                  pou->GetRightValueByVarText(MakeValueVarName(pou)));
}

tagXcgTreeNode* CSFCTransition::GetFireTree(CSFCPOU* pou, CSFCLogicBlock* before, CSFCLogicBlock* after)
{
    if (!pou)
        return nullptr;
    tagXcgTreeNode* condition = GetFireCondTree(pou, before, after);
    tagXcgTreeNode* body = CSFCLogicBlock::GetDeactivation(pou, before);
    // A transition that cannot fire as drawn fails the compile at itself.
    if (!condition || !body) {
        pou->NoteCodeGap(GetID(), m_strTransText);
        return nullptr;
    }
    append(body, CSFCLogicBlock::GetActivation(pou, after));
    tagXcgTreeNode* fire = pou->CreateIFNode(condition, body, nullptr);
    if (!fire)
        pou->NoteCodeGap(GetID(), m_strTransText);
    return fire;
}

tagXcgTreeNode* CSFCTransition::GetTransitionTree(CSFCPOU* pou, CSFCLogicBlock* before, CSFCLogicBlock* after)
{
    if (!pou)
        return nullptr;
    tagXcgTreeNode* chain = GetConditionTree(pou);
    append(chain, GetFireTree(pou, before, after));
    return chain;
}

// --- jumps -------------------------------------------------------------------------------------------

tagXcgTreeNode* CSFCJump::GetXcgTree(CSFCPOU* pou)
{
    if (!pou)
        return nullptr;
    const QString target = GetNormalizedTarget();
    if (CSFCStep* step = pou->GetStepElement(target)) {
        tagXcgTreeNode* active = step->GetActiveFlagTree(pou, true);
        tagXcgTreeNode* start = step->GetStartTimeTree(pou);
        if (!active || !start)
            return nullptr;
        CIECPOU::AddNodeToTree(active, start, 2);
        return active;
    }
    if (CSFCLogicBlock* block = pou->FindJumpTargetBlock(target))
        return CSFCLogicBlock::GetActivation(pou, block);
    return nullptr;
}
