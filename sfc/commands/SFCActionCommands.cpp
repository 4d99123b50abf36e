// Commands on what hangs on the chart's elements: action blocks, child POUs,
// texts, times and the chart's options.

#include "SFCCommandSupport.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCDialogs.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <common/UiHost.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/VpCodes.h>

#include <QGraphicsScene>

#include <algorithm>
#include <memory>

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

// --- child POUs: entry, exit, step action, transition condition --------------------------------

namespace {

// Runs a dialog through the UI seam; true when accepted.
bool accepted(QDialog* dialog)
{
    return vp::ui::host().exec(dialog) == QDialog::Accepted;
}

// The ids of the POU's state the dialogs read.
bool readOnlyNow(CSFCPOU* pou)
{
    return !CAppGlobalFunc::GetOnLineIdleFlag() || pou->GetPOUReadOnlyOrRW() == 1;
}

}  // namespace

CChildPOUCmdBase::~CChildPOUCmdBase()
{
    // Taken back, or made and never entered.
    if (m_nState == 2 || (m_nState == 0 && m_bFirstTime))
        delete m_pChild;
}

void CChildPOUCmdBase::setFlag(bool on) const
{
    switch (m_nKind) {
    case Entry: m_pStep->SetEntryAction(on); break;
    case Exit: m_pStep->SetExitAction(on); break;
    case StepAction: m_pStep->SetStepAction(on); break;
    case Transition: qobject_cast<CSFCTransition*>(m_pTransition)->SetTransPOU(on); break;
    }
}

void CChildPOUCmdBase::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    CSFCElement* single = SingleSelectedElement(pou);
    auto* step = qobject_cast<CSFCStep*>(single);
    auto* transition = qobject_cast<CSFCTransition*>(single);
    std::unique_ptr<CDlgLanguageBase> dialog;
    switch (m_nKind) {
    case Entry:
        if (!step || step->inherits("CSFCInitStep") || step->HasEntryAction())
            return;
        dialog.reset(new CDlgEntryAction);
        break;
    case Exit:
        if (!step || step->HasExitAction())
            return;
        dialog.reset(new CDlgExitAction);
        break;
    case StepAction:
    case Transition:
        if (step && !step->HasStepAction()) {
            m_nKind = StepAction;
            dialog.reset(new CDlgAddStepAction);
        } else if (transition && !transition->HasTransPOU()) {
            m_nKind = Transition;
            dialog.reset(new CDlgAddTrans(transition->GetTransText()));
        } else {
            return;
        }
        break;
    }
    const bool ok = accepted(dialog.get());
    pou->SetSelectedFlag(false);
    if (!ok) {
        m_nResult = 2;
        return;
    }
    const int language = dialog->m_nLanguageType;
    QString name, shown;
    quint8 type = vp::PouType::Action;
    switch (m_nKind) {
    case Entry:
        name = step->GetEntryActionPOUName(pou);
        shown = step->GetEntryActionShowName(pou);
        break;
    case Exit:
        name = step->GetExitActionPOUName(pou);
        shown = step->GetExitActionShowName(pou);
        break;
    case StepAction:
        name = step->GetStepActionPOUName(pou);
        shown = step->GetStepActionShowName(pou);
        break;
    case Transition:
        name = transition->GetTransPOUName(pou);
        shown = transition->GetTransShowName(pou);
        type = vp::PouType::Transition;
        break;
    }
    m_pChild = pou->NewChildPOU(type, name, shown, quint8(language));
    if (!m_pChild)
        return;
    m_pStep = step;
    m_pTransition = transition;
    m_nResult = 1;
}

bool CChildPOUCmdBase::Redo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    if (m_bFirstTime) {
        const quint8 type = m_nKind == Transition ? vp::PouType::Transition : vp::PouType::Action;
        if (!pou->AddPOU(type, m_pChild)) {
            // Refused (a child of that name, a full container): the child
            // goes with the command, which owns nothing else.
            delete m_pChild;
            m_pChild = nullptr;
            m_nResult = 0;
            return false;
        }
        pou->OpenPOUView(m_pChild);
        m_bFirstTime = false;
    } else if (!pou->RecoverPOU(m_pChild)) {
        return false;
    }
    setFlag(true);
    return true;
}

bool CChildPOUCmdBase::Undo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou || !pou->DelPOU(m_pChild))
        return false;
    setFlag(false);
    return true;
}

// --- clearing actions or a transition's condition ----------------------------------------------

CExtrasClearActionOrTransCmd::~CExtrasClearActionOrTransCmd()
{
    if (m_nState != 1 || m_nResult != 1)
        return;
    qDeleteAll(m_removed);
    delete m_pEntry;
    delete m_pExit;
    delete m_pStepAction;
    delete m_pTransPOU;
}

void CExtrasClearActionOrTransCmd::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    CSFCElement* single = SingleSelectedElement(pou);
    if (auto* transition = qobject_cast<CSFCTransition*>(single)) {
        if (!transition->HasTransPOU())
            return;
        CPOU* child = nullptr;
        if (!pou->GetActionPOU(transition->GetTransPOUName(pou), child) || !child)
            return;
        m_pTransition = transition;
        m_pTransPOU = child;
        m_nResult = 1;
        return;
    }
    auto* step = qobject_cast<CSFCStep*>(single);
    if (!step)
        return;
    const int blocks = step->GetActionBlockList()->size();
    const int kinds = (step->HasStepAction() ? 1 : 0) + (step->HasEntryAction() ? 1 : 0) +
                      (step->HasExitAction() ? 1 : 0) + (blocks > 0 ? 1 : 0);
    if (kinds == 0)
        return;
    auto lookup = [&](const QString& name) {
        CPOU* child = nullptr;
        return pou->GetActionPOU(name, child) ? child : nullptr;
    };
    m_bForStep = true;
    m_pStep = step;
    if (kinds == 1 && blocks <= 1) {
        if (step->HasStepAction())
            m_pStepAction = lookup(step->GetStepActionPOUName(pou));
        else if (step->HasEntryAction())
            m_pEntry = lookup(step->GetEntryActionPOUName(pou));
        else if (step->HasExitAction())
            m_pExit = lookup(step->GetExitActionPOUName(pou));
        else {
            m_removed.append(step->GetActionBlockList()->first());
            m_positions.append(0);
        }
        m_nResult = 1;
        return;
    }
    CDlgDelAction dialog(&m_positions);
    dialog.SetActionList(step->GetActionBlockList());
    dialog.SetHasEntryAction(step->HasEntryAction());
    dialog.SetHasExitAction(step->HasExitAction());
    dialog.SetHasStepAction(step->HasStepAction());
    dialog.InitTable();
    const bool ok = accepted(&dialog);
    pou->SetSelectedFlag(false);
    if (!ok) {
        m_pStep = nullptr;
        m_nResult = 2;
        return;
    }
    if (dialog.IsDelEntryAction())
        m_pEntry = lookup(step->GetEntryActionPOUName(pou));
    if (dialog.IsDelExitAction())
        m_pExit = lookup(step->GetExitActionPOUName(pou));
    if (dialog.IsDelStepAction())
        m_pStepAction = lookup(step->GetStepActionPOUName(pou));
    std::sort(m_positions.begin(), m_positions.end());
    m_positions.erase(std::unique(m_positions.begin(), m_positions.end()), m_positions.end());
    for (int row : qAsConst(m_positions))
        if (row >= 0 && row < blocks)
            m_removed.append(step->GetActionBlockList()->at(row));
    m_nResult = (m_removed.isEmpty() && !m_pEntry && !m_pExit && !m_pStepAction) ? 2 : 1;
}

bool CExtrasClearActionOrTransCmd::Redo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    if (!m_bForStep) {
        if (!pou->DelPOU(m_pTransPOU))
            return false;
        qobject_cast<CSFCTransition*>(m_pTransition)->SetTransPOU(false);
        return true;
    }
    if (m_pEntry) {
        if (!pou->DelPOU(m_pEntry))
            return false;
        m_pStep->SetEntryAction(false);
    }
    if (m_pExit) {
        if (!pou->DelPOU(m_pExit))
            return false;
        m_pStep->SetExitAction(false);
    }
    if (m_pStepAction) {
        if (!pou->DelPOU(m_pStepAction))
            return false;
        m_pStep->SetStepAction(false);
    }
    for (CSFCActionBlock* block : qAsConst(m_removed)) {
        block->SetParentStep(nullptr);
        block->SetSelected(false);
        m_pStep->GetActionBlockList()->removeOne(block);
    }
    m_pStep->SetActionCount(m_pStep->GetActionCount() - m_removed.size());
    return true;
}

bool CExtrasClearActionOrTransCmd::Undo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    if (!m_bForStep) {
        if (!pou->RecoverPOU(m_pTransPOU))
            return false;
        qobject_cast<CSFCTransition*>(m_pTransition)->SetTransPOU(true);
        return true;
    }
    if (m_pEntry) {
        if (!pou->RecoverPOU(m_pEntry))
            return false;
        m_pStep->SetEntryAction(true);
    }
    if (m_pExit) {
        if (!pou->RecoverPOU(m_pExit))
            return false;
        m_pStep->SetExitAction(true);
    }
    if (m_pStepAction) {
        if (!pou->RecoverPOU(m_pStepAction))
            return false;
        m_pStep->SetStepAction(true);
    }
    QList<CSFCActionBlock*>* list = m_pStep->GetActionBlockList();
    for (int i = 0; i < m_removed.size(); ++i) {
        m_removed.at(i)->SetParentStep(m_pStep);
        list->insert(qBound(0, m_positions.value(i), list->size()), m_removed.at(i));
    }
    m_pStep->SetActionCount(m_pStep->GetActionCount() + m_removed.size());
    return true;
}

// --- texts -------------------------------------------------------------------------------------

CSFCModifyTextCmd::CSFCModifyTextCmd(int textType, CSFCElement* element, const QString& oldText,
                                     const QString& newText)
    : m_nTextType(textType >= 1 && textType <= 3 && element ? textType : 0), m_pElement(element), m_strOld(oldText),
      m_strNew(newText)
{
}

CSFCModifyTextCmd::CSFCModifyTextCmd(int textType, CSFCActionBlock* block, const QString& oldText,
                                     const QString& newText)
    : m_nTextType((textType == 4 || textType == 5) && block ? textType : 0), m_pActionBlock(block),
      m_strOld(oldText), m_strNew(newText)
{
}

CSFCModifyTextCmd::CSFCModifyTextCmd(CSFCLogicBlock* block, const QString& oldText, const QString& newText)
    : m_nTextType(block ? 6 : 0), m_pLogicBlock(block), m_strOld(oldText), m_strNew(newText)
{
}

void CSFCModifyTextCmd::NormalizeText(CSFCPOU* pou, QString& text)
{
    if (!pou)
        return;
    CElementTextInfo info;
    info.InitElementTextInfo();
    CBaseDB* found = nullptr;
    pou->RecognizeData(text, &info, found);
    if (info.GetTextType() == 7) {
        text = text.toUpper();
    } else if (info.GetTextType() == 5) {
        text = CSFCElement::NormalizeHexLiteral(text);
    }
}

void CSFCModifyTextCmd::apply(CSFCPOU* pou, const QString& text, bool redo)
{
    switch (m_nTextType) {
    case 1: {
        auto* step = qobject_cast<CSFCStep*>(m_pElement);
        step->SetEditing(false);
        step->SetStepName(text);
        step->LookupOnLineVar(pou);
        pou->UpdateChildPOUShowNameAndDocTitle(step);
        break;
    }
    case 2: {
        auto* t = qobject_cast<CSFCTransition*>(m_pElement);
        t->SetEditing(false);
        t->SetTransText(text);
        t->LookupOnLineVar(pou);
        if (t->HasTransPOU()) {
            pou->UpdateChildPOUShowNameAndDocTitle(t);
        } else if (redo) {
            // A new text may name variables to declare (the old one had its
            // chance when it was typed); a replace writing the text, or an
            // edit the wheel ended, offers none of them.
            if (pou->GetReplaceEditFlag())
                pou->SetReplaceEditFlag(false);
            else if (!pou->GetNoAutoDeclare())
                t->ScanTextVars(pou, true);
        }
        break;
    }
    case 3:
        m_pElement->SetEditing(false);
        qobject_cast<CSFCJump*>(m_pElement)->SetTarget(text);
        break;
    case 4:
        m_pActionBlock->SetTime(text);
        m_pActionBlock->SetQualifierText(m_pActionBlock->GetQualifier() + QLatin1Char(' ') + text);
        break;
    case 5:
        m_pActionBlock->SetActionName(text);
        m_pActionBlock->RecognizeActionName(pou);
        break;
    case 6:
        m_pLogicBlock->SetLabel(text);
        sfc::cmd::relabel(pou);
        break;
    default: break;
    }
}

bool CSFCModifyTextCmd::Redo(CSFCPOU* pou)
{
    if (m_nTextType < 1 || m_nTextType > 6 || !pou)
        return false;
    apply(pou, m_strNew, true);
    pou->SetPOUChanged(true);
    return true;
}

bool CSFCModifyTextCmd::Undo(CSFCPOU* pou)
{
    if (m_nTextType < 1 || m_nTextType > 6 || !pou)
        return false;
    apply(pou, m_strOld, false);
    return true;
}

// --- qualifier and action name from the pick list ----------------------------------------------

bool CQualifierCmd::Init(CSFCPOU*, CSFCActionBlock* block, const QString& text, bool qualifierList)
{
    if (m_nResult != 0 || !block)
        return false;
    m_pBlock = block;
    m_bQualifierList = qualifierList;
    if (qualifierList) {
        m_strOldQualifier = block->GetQualifier();
        m_strOldTime = block->GetTime();
        if (text == m_strOldQualifier)
            return false;
    } else {
        m_strOldName = block->GetActionName();
        if (text == m_strOldName)
            return false;
    }
    m_strNew = text;
    m_nResult = 1;
    return true;
}

static void repaintView(CSFCPOU* pou)
{
    if (QGraphicsScene* scene = pou->GetSFCScene())
        scene->update();
}

bool CQualifierCmd::Redo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    if (m_bQualifierList) {
        static const QStringList timed{QStringLiteral("D"), QStringLiteral("DS"), QStringLiteral("L"),
                                       QStringLiteral("SD"), QStringLiteral("SL")};
        m_pBlock->SetQualifier(m_strNew);
        if (timed.contains(m_strNew)) {
            m_pBlock->SetTime(QStringLiteral("T#1s"));
            m_pBlock->SetQualifierText(m_strNew + QStringLiteral(" T#1s"));
        } else {
            m_pBlock->SetTime(QString());
            m_pBlock->SetQualifierText(m_strNew);
        }
    } else {
        m_pBlock->SetActionName(m_strNew);
    }
    repaintView(pou);
    return true;
}

bool CQualifierCmd::Undo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    if (m_bQualifierList) {
        m_pBlock->SetQualifier(m_strOldQualifier);
        m_pBlock->SetTime(m_strOldTime);
        m_pBlock->SetQualifierText(m_strOldTime.isEmpty() ? m_strOldQualifier
                                                          : m_strOldQualifier + QLatin1Char(' ') + m_strOldTime);
    } else {
        m_pBlock->SetActionName(m_strOldName);
    }
    repaintView(pou);
    return true;
}

// --- step properties ---------------------------------------------------------------------------

void CExtrasStepOptionCmd::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    m_pStep = SingleSelectedStep(pou);
    if (!m_pStep) {
        m_nResult = 2;
        return;
    }
    CStepOptionDialog dialog(readOnlyNow(pou));
    m_strOldComment = m_pStep->GetComment();
    m_strOldMax = m_pStep->GetMaxTime();
    m_strOldMin = m_pStep->GetMinTime();
    dialog.SetComment(m_strOldComment);
    dialog.doMaxTimeTextChanged(m_strOldMax);
    dialog.doMinTimeTextChanged(m_strOldMin);
    dialog.InitControls();
    const bool ok = accepted(&dialog);
    pou->SetSelectedFlag(false);
    if (!ok || (dialog.GetComment() == m_strOldComment && dialog.GetMaxTime() == m_strOldMax &&
                dialog.GetMinTime() == m_strOldMin)) {
        m_nResult = 2;
        return;
    }
    m_strNewComment = dialog.GetComment();
    m_strNewMax = dialog.GetMaxTime();
    m_strNewMin = dialog.GetMinTime();
    m_nResult = 1;
}

void CExtrasStepOptionCmd::write(const QString& minTime, const QString& maxTime, const QString& comment) const
{
    m_pStep->SetComment(comment);
    m_pStep->SetMaxTime(maxTime);
    m_pStep->SetMinTime(minTime);
}

bool CExtrasStepOptionCmd::Redo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    write(m_strNewMin, m_strNewMax, m_strNewComment);
    return true;
}

bool CExtrasStepOptionCmd::Undo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    write(m_strOldMin, m_strOldMax, m_strOldComment);
    return true;
}

// --- time overview -----------------------------------------------------------------------------

void CExtrasTimeOverviewCmd::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    TimeOverview dialog(&m_changedRows, &m_steps, readOnlyNow(pou));
    if (CSFCFlow* root = pou->GetSFCFlow())
        root->CollectSteps(*dialog.GetStepList());
    for (const CSFCStep* step : m_steps) {
        m_oldMaxTimes.append(step->GetMaxTime());
        m_oldMinTimes.append(step->GetMinTime());
    }
    dialog.InitTable();
    if (!accepted(&dialog) || m_changedRows.isEmpty()) {
        m_nResult = 2;
        return;
    }
    // Only the rows whose times differ are kept, each with its new pair, so
    // that the n-th row and the n-th new times always belong together.
    const QStringList& maxTimes = *dialog.GetMaxTimeList();
    const QStringList& minTimes = *dialog.GetMinTimeList();
    QList<int> rows;
    for (int k = 0; k < m_changedRows.size() && k < maxTimes.size() && k < minTimes.size(); ++k) {
        const int row = m_changedRows.at(k);
        if (row < 0 || row >= m_steps.size() || rows.contains(row))
            continue;
        const CSFCStep* step = m_steps.at(row);
        if (step->GetMaxTime() == maxTimes.at(k) && step->GetMinTime() == minTimes.at(k))
            continue;
        rows.append(row);
        m_newMaxTimes.append(maxTimes.at(k));
        m_newMinTimes.append(minTimes.at(k));
    }
    m_changedRows = rows;
    m_nResult = rows.isEmpty() ? 2 : 1;
}

bool CExtrasTimeOverviewCmd::write(bool redo) const
{
    for (int i = 0; i < m_changedRows.size(); ++i) {
        const int row = m_changedRows.at(i);
        CSFCStep* step = m_steps.at(row);
        step->SetMaxTime(redo ? m_newMaxTimes.at(i) : m_oldMaxTimes.at(row));
        step->SetMinTime(redo ? m_newMinTimes.at(i) : m_oldMinTimes.at(row));
    }
    return true;
}

bool CExtrasTimeOverviewCmd::Redo(CSFCPOU* pou)
{
    return m_nResult == 1 && pou && write(true);
}

bool CExtrasTimeOverviewCmd::Undo(CSFCPOU* pou)
{
    return m_nResult == 1 && pou && write(false);
}

// --- chart options -----------------------------------------------------------------------------

CExtrasOptionCmd::Options CExtrasOptionCmd::Read(const CSFCPOU* pou)
{
    Options o;
    o.stepLength = pou->GetStepLength();
    o.stepHeight = pou->GetStepHeight();
    o.stepTextWidth = pou->GetStepTextWidth();
    o.showTime = pou->GetShowStepTime();
    o.showComment = pou->GetShowStepComment();
    o.hideText = pou->GetInvisibleShow();
    return o;
}

void CExtrasOptionCmd::Write(CSFCPOU* pou, const Options& o)
{
    pou->SetStepLength(o.stepLength);
    pou->SetStepHeight(o.stepHeight);
    pou->SetStepTextWidth(o.stepTextWidth);
    pou->SetShowStepTime(o.showTime);
    pou->SetShowStepComment(o.showComment);
    pou->SetInvisibleShow(o.hideText);
}

void CExtrasOptionCmd::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    m_old = Read(pou);
    dlgoption dialog;
    dialog.SetPOU(pou);
    if (!accepted(&dialog)) {
        m_nResult = 2;
        return;
    }
    Options chosen;
    chosen.stepLength = dialog.GetStepLength();
    chosen.stepHeight = dialog.GetStepHeight();
    chosen.stepTextWidth = dialog.GetStepTextWidth();
    chosen.showTime = dialog.GetShowStepTime();
    chosen.showComment = dialog.GetShowStepComment();
    chosen.hideText = dialog.GetHideStepText();
    if (chosen == m_old) {
        m_nResult = 2;
        return;
    }
    m_new = chosen;
    Write(pou, m_new);
    m_nResult = 1;
}

bool CExtrasOptionCmd::Redo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    Write(pou, m_new);
    return true;
}

bool CExtrasOptionCmd::Undo(CSFCPOU* pou)
{
    if (m_nResult != 1 || !pou)
        return false;
    Write(pou, m_old);
    return true;
}
