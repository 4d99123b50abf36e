// The SFC POU document: construction, the chart of a new POU, the element
// index, names for new steps and transitions, colours, and what the POU
// passes on to its children.
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>

#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <base/Local8.h>
#include <iec/CIECParse.h>
#include <iec/CPOUDetail.h>
#include <iec/SyntaxTree.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QGraphicsScene>
#include <QSet>

VP_REGISTER_POU_CLASS(vp::PouLang::SFC, CSFCPOU)

CSFCPOU::CSFCPOU()
    : m_pReplaceHits(new QList<CFind*>), m_pFlow(new CSFCFlow), m_pPOUDetail(new CPOUDetail),
      m_pMultiSelected(new CSFCMultiSelected), m_pUndoList(new QList<CSFCRedoUndoCmd*>),
      m_pRedoList(new QList<CSFCRedoUndoCmd*>)
{
    SetPOULanguage(vp::PouLang::SFC);
    // The base keeps a copy of the paper name, as a loaded POU has it.
    SetXMLPaperSize(m_strPaper);
    // The pointer refers to a member list, so the destructor empties the list and nulls the
    // pointer but does not delete it.
    m_pSyntaxElemStack = &m_syntaxElements;
    // Without a main window the POU works unconnected. These string-based connections are matched
    // at run time, so a renamed signal or slot still compiles and merely fails to connect.
    if (CEditorMainWinBase* mainWin = CAppGlobalFunc::GetMainWin()) {
        connect(this, SIGNAL(sendOpenSubView(CPOU*)), mainWin, SLOT(OnOpenPOUView(CPOU*)));
        connect(this, SIGNAL(sendCloseSubWorkWin(QString)), mainWin, SLOT(doSFCCloseSubWorkWin(QString)));
        connect(this, SIGNAL(sendUpdateWorkWinTitle(QString, QString)), mainWin,
                SLOT(doUpdateWorkWinTitle(QString, QString)));
    }
}

CSFCPOU::~CSFCPOU()
{
    // A view that outlives the POU forgets it; the in-place widgets go now.
    ReleaseEditWidgets();
    // The view outlives this object and holds on to it, so it has to let go before the chart below
    // is torn down.
    if (m_pView)
        m_pView->DetachPOU();
    // Commands first: one in state 1 or 2 frees only what is outside the chart.
    qDeleteAll(*m_pUndoList);
    delete m_pUndoList;
    qDeleteAll(*m_pRedoList);
    delete m_pRedoList;
    delete m_pMultiSelected;
    // Both indexes point at elements and blocks that the flow tree owns. They are emptied first so
    // that nothing finds a dead pointer while the tree is destroyed.
    m_elementMap.clear();
    m_labelBlocks.clear();
    CSFCFlow::DestroyTree(m_pFlow);
    m_pFlow = nullptr;
    qDeleteAll(m_syntaxElements);
    m_syntaxElements.clear();
    m_pSyntaxElemStack = nullptr;
    qDeleteAll(*m_pReplaceHits);
    delete m_pReplaceHits;
    delete m_pPOUDetail;
}

// --- the chart of a new POU --------------------------------------------------------------------

void CSFCPOU::InitializePOU()
{
    // Index, label list and multiple selection refer to the old tree and must be empty before it
    // goes; the new elements also draw their IDs from the empty index.
    m_elementMap.clear();
    m_labelBlocks.clear();
    m_pMultiSelected->Clear();
    // The scene is remembered because the old flow is about to be destroyed. The new flow goes
    // into a scene at the end only if the old one was in one.
    QGraphicsScene* scene = m_pFlow->scene();
    if (scene)
        scene->removeItem(m_pFlow);
    CSFCFlow::DestroyTree(m_pFlow);
    m_pFlow = new CSFCFlow;
    const double s = m_fScale;

    // Each element stands in a simple block of the root flow, linked as a
    // loaded chart links it (held by its block).
    auto place = [this](CSFCElement* element, CSFCLogicBlock* block) {
        block->SetParentFlow(m_pFlow);
        element->SetInFlow(false);
        element->SetFlow(nullptr);
        element->SetLogicBlock(block);
        const QRectF r = element->GetRect();
        // All three blocks share the axis x = 60, and their ends come from the element's
        // rectangle: y 80 and height 30 give 80 and 110. The rectangle must therefore be
        // calculated before place() is called.
        block->SetTopPoint(QPoint(60, int(r.y())));
        block->SetBottomPoint(QPoint(60, int(r.y() + r.height())));
        block->SetElement(element);
        m_pFlow->AddBlock(block);
    };

    // The jump below names this same step as its target, which closes the new chart into a loop.
    // Changing one of the two names means changing the other.
    auto* step = new CSFCInitStep(QStringLiteral("InitStep"), QRectF(10, 10, 100, 50), QRectF(0, 0, 300, 70));
    // The size grows with the scale: at 1 the step is 120 by 70. CalcRect follows, since it is
    // what the block and its end points are taken from.
    step->SetRect(QRectF(0, 0, 100 + 20 * s, 50 + 20 * s));
    step->CalcRect(this, false);
    // The ID comes before SetElement because the index is keyed by it, and SetElement comes before
    // the next GetNewID, which would otherwise hand out the same number again.
    step->SetID(GetNewID());
    SetElement(step);
    place(step, new CSFCLogicBlock(SFCBlockKind::Single, step->GetRect()));
    m_pFlow->SetTopPoint(QPoint(60, 0));

    auto* transition = new CSFCTransition(QRectF(0, 80, 130, 30), QStringLiteral("Trans1"));
    transition->CalcRect(this, false);
    transition->SetID(GetNewID());
    SetElement(transition);
    place(transition, new CSFCLogicBlock(SFCBlockKind::Single, transition->GetRect()));

    auto* jump = new CSFCJump(QRectF(0, 140, 120, 60), QStringLiteral("InitStep"));
    // This block is built from the rectangle the jump was created with; place() later reads the
    // calculated one for the end points.
    auto* jumpBlock = new CSFCLogicBlock(SFCBlockKind::Single, jump->GetRect());
    jump->CalcRect(this, false);
    jump->SetID(GetNewID());
    SetElement(jump);
    place(jump, jumpBlock);

    // Valid only after place(), which gives the jump block its bottom point.
    m_pFlow->SetBottomPoint(jumpBlock->GetBottomPoint());
    m_pFlow->SetRect(QRectF(0, 0, 0, 200));
    m_pFlow->SetParentBlock(nullptr);
    m_nStepCount = 1;
    m_nTransCount = 1;
    if (scene)
        AddSFCFlowToScene();
}

// --- element index -----------------------------------------------------------------------------

int CSFCPOU::GetNewID() const
{
    // Starts just above the element count and walks up to the first free number. IDs 1, 2 and 4
    // start at 4 and give 5, so the gap at 3 is not filled. Nothing is reserved until SetElement
    // is called.
    int id = m_elementMap.size() + 1;
    while (m_elementMap.contains(id))
        ++id;
    return id;
}

// Registers under the ID the element has now. An element already registered under that ID is
// displaced from the index but not deleted.
void CSFCPOU::SetElement(CSFCElement* element)
{
    if (element)
        m_elementMap.insert(element->GetID(), element);
}

// Takes the element out of the index only; freeing it stays with whoever holds it. False means the
// ID was not registered.
bool CSFCPOU::RemoveElement(int id)
{
    return m_elementMap.remove(id) > 0;
}

// Builds the index anew from the flow tree, which drops entries for elements no longer in the
// chart.
void CSFCPOU::SetElementMap()
{
    m_elementMap.clear();
    m_pFlow->RegisterElements(this);
}

// Compares without regard to case. If two steps share a name, the first one met in the index is
// returned; CheckStepNameDuplicate is what reports such pairs.
CSFCStep* CSFCPOU::GetStepElement(const QString& name) const
{
    for (CSFCElement* element : m_elementMap) {
        auto* step = qobject_cast<CSFCStep*>(element);
        if (step && step->GetStepName().compare(name, Qt::CaseInsensitive) == 0)
            return step;
    }
    return nullptr;
}

void CSFCPOU::AddLogicBlock(CSFCLogicBlock* block)
{
    m_labelBlocks.append(block);
}

// Removes a single entry, so a block added twice has to be removed twice.
void CSFCPOU::RemoveLogicBlock(CSFCLogicBlock* block)
{
    m_labelBlocks.removeOne(block);
}

void CSFCPOU::GetAllStepName(QStringList* names) const
{
    if (names)
        m_pFlow->CollectStepNames(*names);
}

void CSFCPOU::GetParallelLabelArray(QStringList* labels) const
{
    if (labels)
        m_pFlow->CollectLabels(*labels);
}

CSFCLogicBlock* CSFCPOU::FindJumpTargetBlock(const QString& target) const
{
    return m_pFlow->FindLabelBlock(target);
}

// Looks one level up only: the jump must sit directly in a flow whose parent block bears the
// target label. A jump held by a block, or one in the root flow, gives false.
bool CSFCPOU::IsJumpToSelfLogicBlock(CSFCElement* jump, const QString& target) const
{
    if (!jump || !jump->IsInFlow() || !jump->GetFlow())
        return false;
    CSFCLogicBlock* block = jump->GetFlow()->GetParentBlock();
    return block && block->IsLabelOf(target);
}

namespace {

// The first "<prefix><n>" from 1 that is not among the taken upper-cased
// names; past a full range up to the limit, the first free number above it.
QString firstFreeName(const QString& prefix, const QSet<QString>& taken)
{
    // With STEP1 and STEP3 taken the result is Step2, so gaps are filled. The set must hold
    // upper-cased names, since the candidate is upper-cased before the lookup. The taken names are
    // finite, so the search ends.
    for (quint32 n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!taken.contains(candidate.toUpper()))
            return candidate;
    }
}

}  // namespace

// Reads the index, not the flow tree, so a step must be registered before its name counts as
// taken.
QString CSFCPOU::GetNewStepName() const
{
    QSet<QString> taken;
    for (CSFCElement* element : m_elementMap)
        if (auto* step = qobject_cast<CSFCStep*>(element))
            taken.insert(step->GetStepName().toUpper());
    return firstFreeName(QStringLiteral("Step"), taken);
}

QString CSFCPOU::GetNewTransName() const
{
    // The whole transition text is entered, so a condition such as an expression takes up no
    // number.
    QSet<QString> taken;
    for (CSFCElement* element : m_elementMap)
        if (auto* transition = qobject_cast<CSFCTransition*>(element))
            taken.insert(transition->GetTransText().toUpper());
    return firstFreeName(QStringLiteral("Trans"), taken);
}

bool CSFCPOU::IsShownOnline() const
{
    return IsOnLine() && CanBeOnLine();
}

// --- colours -----------------------------------------------------------------------------------

QColor CSFCPOU::GetSFCColor(char item) const
{
    // Codes without a case, such as 3 and 11, give opaque black. Code 13 is the one colour here
    // not read from the options.
    switch (item) {
    case 1: return COptionsInfo::GetClrVarNameBack();
    case 2: return COptionsInfo::GetClrElementBground();
    case 4: return COptionsInfo::GetClrKeyWord();
    case 5: return COptionsInfo::GetClrConst();
    case 6: return COptionsInfo::GetClrInValid();
    case 7: return COptionsInfo::GetClrUnDeclareVar();
    case 8: return COptionsInfo::GetClrVarNameFont();
    case 9: return COptionsInfo::GetClrHighLight();
    case 10: return COptionsInfo::GetClrEnergyStream();
    case 12: return COptionsInfo::GetClrManualVar();
    case 13: return CIECPOU::GetOnLineDebugColor();
    case 14: return COptionsInfo::GetClrAddressName();
    default: return QColor(0, 0, 0, 255);
    }
}

// --- what the children are told ------------------------------------------------------------

namespace {

// A box name as the children know it: without the "(FB)" or "(FUN)" that
// the project tree shows after it.
QString boxName(const QString& name)
{
    // "Pump(FB)" becomes "Pump", while a name without a parenthesis passes unchanged.
    const int paren = name.indexOf(QLatin1Char('('));
    return paren >= 0 ? name.left(paren) : name;
}

}  // namespace

// Only the old name is cut, since it is what the children search for; the new name is handed on as
// given.
void CSFCPOU::ChangeBoxName(const QString& oldName, const QString& newName)
{
    const QString name = boxName(oldName);
    for (CPOU* child : GetChildPOUMap().Map())
        if (child)
            child->ChangeBoxName(name, newName);
}

void CSFCPOU::UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode)
{
    const QString cut = boxName(name);
    for (CPOU* child : GetChildPOUMap().Map())
        if (child)
            child->UpdateBox(cut, newName, extra, mode);
}

void CSFCPOU::UpdataBoxToFBVar(const QString& name)
{
    for (CPOU* child : GetChildPOUMap().Map())
        if (child)
            child->UpdataBoxToFBVar(name);
}

// Deliberately empty of effect: unlike its neighbours it does not pass the call on to the
// children.
void CSFCPOU::UpdataBoxType(const QString&, const QString&) {}

// --- variables ---------------------------------------------------------------------------------

void CSFCPOU::AutoVarDeclear(const QString& name)
{
    // Both flags work once and are used up here. With both set, this branch clears the two
    // together, so the following call declares normally.
    if (m_bReplaceEditing) {
        m_bReplaceEditing = false;
        m_bReplacePending = false;
        return;
    }
    if (m_bReplacePending) {
        m_bReplacePending = false;
        return;
    }
    if (GetPOUType() > vp::PouType::Function)
        return;
    // The view is asked for so that the declarations are current; made
    // without parent it is ours, and nothing keeps it.
    if (CStation* station = CAppGlobalFunc::GetStation())
        delete station->GetVarView(GetPOUName(), nullptr);
    // Whatever AutoVarDeclare writes to these two locals ends here; the caller gets no result.
    QString declared = name;
    CBaseDB* var = nullptr;
    CGlobalFunc::AutoVarDeclare(declared, QString(), this, nullptr, var, QString(), QString(), false);
}

// The caller's `found` is written only on success, so it keeps its former value when the instance
// is null or the member is not there.
bool CSFCPOU::GetFBInstanceCplVar(CBaseDB* instance, const QString& member, CBaseDB*& found) const
{
    if (!instance)
        return false;
    CBaseDB* result = nullptr;
    if (!instance->Lookup(member, result) || !result)
        return false;
    found = result;
    return true;
}

void CSFCPOU::CollectDirectVar()
{
    // Transitions with a POU of their own are passed over here; the child POUs collect their
    // variables in the second loop.
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        auto* transition = qobject_cast<CSFCTransition*>(element);
        if (!transition || transition->HasTransPOU())
            continue;
        // The parser reads ST text in the local code page.
        QByteArray bytes = vp::local8::encode(transition->GetTransText());
        CIECParse parse(this);
        // The parser works on the buffer inside `bytes`, which must therefore live until the call
        // returns.
        parse.CollectDirectVar(bytes.data());
        // Clears what parsing this text left behind before the next transition is read.
        ClearSyntaxElementStack();
    }
    for (CPOU* child : GetChildPOUMap().InOrder())
        child->CollectDirectVar();
}
