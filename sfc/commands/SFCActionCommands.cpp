// Commands on what hangs on the chart's elements: action blocks, child POUs,
// texts, times and the chart's options.

#include "SFCCommandSupport.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>

CSFCElement* SingleSelectedElement(CSFCPOU* pou)
{
    CSFCMultiSelected* sel = pou ? pou->GetMultiSelected() : nullptr;
    if (!sel)
        return nullptr;
    if (sel->IsWholeFlow())
        return sel->GetFlow() ? sel->GetFlow()->GetElement() : nullptr;
    if (sel->GetBlockList().size() != 1)
        return nullptr;
    return sel->GetBlockList().first()->GetElement();
}

CSFCStep* SingleSelectedStep(CSFCPOU* pou)
{
    return qobject_cast<CSFCStep*>(SingleSelectedElement(pou));
}

// --- associate action --------------------------------------------------------------------------

CExtrasAssociateActionCmd::~CExtrasAssociateActionCmd()
{
    // Taken back or never applied: the block is in no step.
    if (m_nState == 2 || (m_nState == 0 && m_pBlock && !m_pBlock->GetParentStep()))
        delete m_pBlock;
}

void CExtrasAssociateActionCmd::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0)
        return;
    m_pStep = SingleSelectedStep(pou);
    if (!m_pStep)
        return;
    m_pBlock = new CSFCActionBlock(QRectF(), QStringLiteral("N"), 0);
    m_pBlock->SetQualifier(QStringLiteral("N"));
    m_pBlock->SetTime(QString());
    m_nResult = 1;
}

bool CExtrasAssociateActionCmd::Redo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    m_pStep->GetActionBlockList()->append(m_pBlock);
    m_pStep->SetActionCount(m_pStep->GetActionCount() + 1);
    m_pBlock->SetParentStep(m_pStep);
    return true;
}

bool CExtrasAssociateActionCmd::Undo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    m_pStep->GetActionBlockList()->removeOne(m_pBlock);
    m_pStep->SetActionCount(m_pStep->GetActionCount() - 1);
    m_pBlock->SetParentStep(nullptr);
    return true;
}
