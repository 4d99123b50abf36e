// Find hits of the chart, the cross references of a passed check and the
// online variables of the visible chart.
#include <sfc/CSFCPOU.h>

#include <sfc/CSFCView.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <iec/ElementTextInfo.h>
#include <iec/SyntaxTree.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>


// --- find ----------------------------------------------------------------------------------------

bool CSFCPOU::FindStr(const QString& find, const QString& text, bool matchCase, bool wholeWord, int& pos)
{
    // Without case matching both texts are upper-cased, so one case-sensitive search serves both
    // modes.
    const QString f = matchCase ? find : find.toUpper();
    const QString t = matchCase ? text : text.toUpper();
    // Whole word means the entire text, not a word inside it: "Run" matches the text "Run" but not
    // "Run fast".
    if (wholeWord && f != t)
        return false;
    // The search starts at the incoming pos, with negative values taken as 0. For "ab" in "xabab",
    // pos 0 gives 1 and pos 2 gives 3. To go on after a hit the caller must move pos forward, or
    // the same hit is found again.
    const int at = t.indexOf(f, qMax(pos, 0), Qt::CaseSensitive);
    // indexOf finds an empty string at the start position, so an empty search text has to be
    // refused explicitly. On failure pos keeps its old value.
    if (at < 0 || f.isEmpty())
        return false;
    pos = at;
    return true;
}

namespace {

// Both AddFindElementToCFind overloads report through here, so the output list and the count that
// OnSearch returns stay equal.
void reportHit(CSFCPOU* pou, CFind& hit)
{
    CAppGlobalFunc::OutputFindHit(&hit);
    if (pou)
        pou->CountSearchHit();
}

}  // namespace

void CSFCPOU::AddFindElementToCFind(CSFCPOU* pou, const QString& find, int id, int pos, int kind)
{
    if (!pou)
        return;
    QString what;
    QString name;
    // An id that is not in the map gives a null element; the hit is still reported, with only its
    // number in the description. A step S1 with id 12 reads "步:#12 S1".
    CSFCElement* element = pou->GetElementMap().value(id, nullptr);
    if (auto* step = qobject_cast<CSFCStep*>(element)) {
        what = QStringLiteral("步");
        name = step->GetStepName();
    } else if (auto* jump = qobject_cast<CSFCJump*>(element)) {
        what = QStringLiteral("跳转");
        name = jump->GetTarget();
    } else if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
        what = QStringLiteral("转换");
        name = transition->GetTransText();
    }
    CFind hit;
    hit.SetDescription(QStringLiteral("%1:#%2 %3").arg(what).arg(id).arg(name));
    hit.SetFindContent(find);
    // The empty part text and the -1 part code mark a hit on the element as a whole; the other
    // overload fills them in for a part of it.
    hit.SetFindPosition(char(kind), pou->GetPOUName(), QString(), qint16(id), -1, 0, -1);
    hit.GetElementPosition().SetTextOffset(pos);
    hit.GetElementPosition().SetTextLength(find.size());
    reportHit(pou, hit);
}

void CSFCPOU::AddFindElementToCFind(CSFCPOU* pou, const QString& find, int id, int pos, int kind,
                                    const QString& partText, const QString& part, int index)
{
    if (!pou)
        return;
    QString what;
    // Only the qualifier (0) and the action (1) have a part code; a parallel branch label keeps -1
    // and is told apart by its description and part text.
    qint16 partCode = -1;
    if (part == QLatin1String("qualifier")) {
        what = QStringLiteral("限定符");
        partCode = 0;
    } else if (part == QLatin1String("action")) {
        what = QStringLiteral("动作");
        partCode = 1;
    } else if (part == QLatin1String("parallel")) {
        what = QStringLiteral("并行分支标号");
    }
    CFind hit;
    hit.SetDescription(QStringLiteral("%1: %2").arg(what, partText));
    hit.SetFindContent(find);
    hit.SetFindPosition(char(kind), pou->GetPOUName(), partText, qint16(id), partCode, 0, index);
    hit.GetElementPosition().SetTextOffset(pos);
    hit.GetElementPosition().SetTextLength(find.size());
    reportHit(pou, hit);
}

int CSFCPOU::OnSearch(const QString& find, bool matchCase, bool wholeWord)
{
    // The edit window is closed before the search starts. The counter is then reset, because the
    // hits are counted one by one in reportHit while the flow is walked; a chart without a flow
    // returns 0.
    DestroyEditWindow();
    m_nSearchHits = 0;
    if (m_pFlow)
        m_pFlow->FindForSearch(this, find, matchCase, wholeWord);
    return m_nSearchHits;
}

// --- cross references ----------------------------------------------------------------------------

void CSFCPOU::RecordCrossReference()
{
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        auto* transition = qobject_cast<CSFCTransition*>(element);
        // A transition with its own child POU keeps its condition there, so only conditions
        // written as text on the chart are scanned.
        if (transition && !transition->HasTransPOU())
            transition->ScanTextVars(this, false);
    }
    const QString init = QStringLiteral("SFCINIT");
    const QString pause = QStringLiteral("SFCPAUSE");
    const QString reset = QStringLiteral("SFCRESET");
    // The three control variables are recorded only where they are declared: a program's are
    // looked up in the database under the program's name, those of other POUs in the local
    // variable container.
    if (GetPOUType() == vp::PouType::Program) {
        CDBContainer* data = GetDBContainer();
        if (!data)
            return;
        for (const QString& name : {init, pause, reset})
            if (data->IsPrgVar(GetPOUName(), name))
                RecordCrossReference(name);
    } else {
        CLocalVarContainer* locals = GetLocalVarContainer();
        if (!locals)
            return;
        for (const QString& name : {init, reset, pause}) {
            CBaseDB* var = nullptr;
            if (locals->Lookup(name, var))
                RecordCrossReference(name);
        }
    }
}

void CSFCPOU::RecordCrossReference(const QString& name)
{
    if (name.isEmpty())
        return;
    const bool program = GetPOUType() == vp::PouType::Program;
    auto* record = new CCrossRecord;
    // A program's variable is recorded under its qualified name, as in "Main.SFCINIT", and goes to
    // the global records; otherwise the bare name goes to the local ones. No element is set in the
    // position, since the reference belongs to the chart as a whole.
    record->SetVarName(program ? GetPOUName() + QLatin1Char('.') + name : name);
    record->SetReferType(vp::ReferRead);
    record->m_position.SetModuleType(vp::ModuleType::SFCElement);
    record->m_position.SetModuleName(GetPOUName());
    if (program)
        AddGlobalCrossRecord(record);
    else
        AddLocalCrossRecord(record);
}

// Returns a new record that points at the element but has no reference type yet. It is not
// registered here, so it passes to the caller; an empty name or a null element gives null.
CCrossRecord* CSFCPOU::CreateCrossRecord(const QString& name, CSFCElement* element)
{
    if (name.isEmpty() || !element)
        return nullptr;
    auto* record = new CCrossRecord;
    record->SetVarName(name);
    record->m_position.SetModuleType(vp::ModuleType::SFCElement);
    record->m_position.SetModuleName(GetPOUName());
    record->m_position.SetValues(qint16(element->GetID()), -1, 0, 0);
    return record;
}

void CSFCPOU::RecordCrossReference(CSFCElement* element, CElementTextInfo* info, int referType)
{
    if (!element)
        return;
    // The lambda captures element by reference, so it is valid only while this call runs and must
    // not be stored. It is called with a variable name and ties the record to this element.
    RecordTextCrossReference(
        info, referType, [&](const QString& name) { return CreateCrossRecord(name, element); }, false);
}

// --- variables bound again -------------------------------------------------------------------------

void CSFCPOU::FindVar()
{
    for (CSFCElement* element : qAsConst(m_elementMap))
        if (element)
            element->LookupOnLineVar(this);
}

// Binds this chart's own elements first, then passes the call down, so children that are charts
// themselves repeat the same steps for theirs.
void CSFCPOU::UpdateForSyncWithVar()
{
    FindVar();
    for (CPOU* child : GetChildPOUMap().InOrder())
        child->UpdateForSyncWithVar();
}

// --- errors ----------------------------------------------------------------------------------------

void CSFCPOU::AddSFCError(CError* error)
{
    if (!error)
        return;
    // The final text is built from the auxiliary text and a space, if there is any, then the type
    // heading and the original content. As the result replaces the content, an error should pass
    // through here only once, or its prefix would be doubled.
    QString content = error->GetAuxilizryInfoStr();
    if (!content.isEmpty())
        content += QLatin1Char(' ');
    // An element position of the chart names no box pin: nothing of it
    // goes between the auxiliary text and the heading.
    content += CError::GetErrorTypeStringByIndex(error->GetErrorIndex()) + error->GetErrorContent();
    error->SetErrorContent(content);
    GetErrorList().append(error);
}

void CSFCPOU::ClearSyntaxElementStack()
{
    qDeleteAll(m_syntaxElements);
    // qDeleteAll frees the elements but leaves their pointers in the list, so it has to be cleared
    // as well.
    m_syntaxElements.clear();
}

// --- online variables of the visible chart -----------------------------------------------------

void CSFCPOU::CollectOnlineVars()
{
    if (!m_pView || CAppGlobalFunc::IsCompiledByConsole())
        return;
    CollectOnlineVars(m_pView->visibleRect());
}

void CSFCPOU::CollectOnlineVars(const QRectF& visible)
{
    if (CAppGlobalFunc::IsCompiledByConsole())
        return;
    // The flag is 1 while the set of monitored variables is being changed and 2 once it is
    // complete. The console check comes before it; a return added further down would leave it at
    // 1.
    CAppGlobalFunc::SetMonitorVarChange(1);
    // Offline nothing is shown online: the collection only releases.
    if (IsShownOnline()) {
        const int type = GetPOUType();
        CPOU* father = GetFatherPOU();
        const bool child = type == vp::PouType::Transition || type == vp::PouType::Action;
        // The instance a variable text of a transition is monitored through;
        // a program (or a program's child) needs none.
        const bool program = type == vp::PouType::Program || (child && father && father->GetPOUType() == 0);
        CBaseDB* instance = nullptr;
        // A function block uses its own online instance. A transition or action uses its father's,
        // and only if this POU has an online father too; otherwise the instance stays null.
        if (type == vp::PouType::FunctionBlock)
            instance = GetFBOnlineFather();
        else if (child && father && GetFBOnlineFather())
            instance = father->GetFBOnlineFather();
        for (CSFCElement* element : qAsConst(m_elementMap)) {
            // Only elements that touch the visible rectangle are collected, which keeps the number
            // of monitored variables down on a large chart.
            if (!element || !element->GetRect().intersects(visible))
                continue;
            if (auto* step = qobject_cast<CSFCStep*>(element)) {
                AddOnLineVarToList(step->GetActiveVar(this));
                // The step's time is monitored only if a minimum or maximum time is entered; a
                // field holding only blanks counts as empty.
                if (!step->GetMinTime().trimmed().isEmpty() || !step->GetMaxTime().trimmed().isEmpty())
                    AddOnLineVarToList(step->GetTimeVar(this));
                for (CSFCActionBlock* block : qAsConst(*step->GetActionBlockList()))
                    AddOnLineVarToList(block->GetActionControlOutput(this));
            } else if (auto* transition = qobject_cast<CSFCTransition*>(element)) {
                // A condition variable is preferred. Without one, a text that is a single variable
                // is monitored by its name, which needs either a program or a known instance: in a
                // function block with no instance online it is skipped, as it would not be clear
                // whose value to show.
                if (CBaseDB* condition = transition->GetOnLineCondVar(this)) {
                    AddOnLineVarToList(condition);
                } else if (transition->GetTextInfo()->GetTextType() == TextType::Variable && (program || instance)) {
                    AddArrayMonitorInfo(transition->GetTransText(), program ? nullptr : instance,
                                        transition->GetTextInfo());
                }
            }
        }
    }
    // Releases what the previous collection registered.
    ClearInvisibleOnlineVar();
    CAppGlobalFunc::SetMonitorVarChange(2);
}
