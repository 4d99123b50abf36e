// The code of an SFC POU: one body that the task calls every cycle. It
// reads the controller time, handles the chart-control variables (SFCINIT,
// SFCPAUSE, SFCRESET), and otherwise runs the chart logic in a fixed order:
// step times, evolution (first cycle or the transitions), exit actions, entry
// actions, the commit S.x := S._x, step actions, then every action through
// its SFCActionControlBlock instance. Named actions are POUs of their own
// (called); entry, exit, step-action and transition bodies are inlined.
#include <sfc/CSFCPOU.h>

#include "SFCCodeTree.h"

#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <cfc/CCFCPOU.h>
#include <ladder/CLDPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

#include <algorithm>
#include <functional>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using sfc::code::adopt;
using sfc::code::append;
using sfc::code::binary;
using sfc::code::firstOf;
using sfc::code::lastOf;

namespace {

// Two roles share this index: the records built in this code carry it, and after a refused code
// generation CompilePOU compares against it to decide which messages get the generic text.
constexpr int kInternalError = 3300;

// The qualifier table: qualifier and the control block's input member.
struct QualifierInput {
    const char* qualifier;
    // Begins with a dot, so it can be appended to an instance name as it is: instance text plus
    // ".S0" gives the full path of the input.
    const char* member;
};
// Qualifiers are compared exactly, so a text must first pass through splitQualifierText, which
// upper-cases it. The row order is also the order in which the inputs are assigned in the
// generated code.
constexpr QualifierInput kQualifierInputs[] = {
    {"N", ".N"},   {"S", ".S0"},  {"R", ".R0"}, {"P", ".P"}, {"P0", ".P0"}, {"P1", ".P1"},
    {"DS", ".DS"}, {"SD", ".SD"}, {"L", ".L"},  {"SL", ".SL"}, {"D", ".D"},
};

// Decides which blocks get their time written to the instance's .T input. It expects the
// upper-cased qualifier that splitQualifierText returns; a lower-case "sd" would not match.
bool isTimedQualifier(const QString& q)
{
    return q == QLatin1String("DS") || q == QLatin1String("SD") || q == QLatin1String("L") ||
           q == QLatin1String("SL") || q == QLatin1String("D");
}

// Qualifier and time of a qualifier text: upper-cased and trimmed; the part
// before the first space is the qualifier, the trimmed rest the time.
void splitQualifierText(const QString& text, QString& qualifier, QString& time)
{
    const QString t = text.toUpper().trimmed();
    const int space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        qualifier = t;
        time.clear();
        return;
    }
    // Example: " sd  t#2s " becomes "SD  T#2S"; the first space is at 2, so the qualifier is "SD",
    // and the rest " T#2S" is trimmed to "T#2S". A plain "n" has no space and takes the branch
    // above: qualifier "N", empty time.
    qualifier = t.left(space);
    time = t.mid(space + 1).trimmed();
}

}  // namespace

// Static, so one replacement serves all charts of the process. While it is empty, CompilePOU hands
// the finished tree to InvokeXcgEntrance; otherwise this function gets the root, and its result is
// read the same way, with 0 as success.
std::function<int(tagXcgTreeNode*)> CSFCPOU::s_codeGenerator;

void CSFCPOU::SetCodeGeneratorForTests(std::function<int(tagXcgTreeNode*)> generator)
{
    s_codeGenerator = std::move(generator);
}

// When set, it is called in place of a child's own CompilePOU in the child loop. Returning false
// there fails the chart's compile.
std::function<bool(CPOU*)> CSFCPOU::s_childCompile;
// When set, it supplies the symbol for the controller time call, so GetControllerTime does not
// look up Get__TIME.
std::function<tagXcgSymbol*()> CSFCPOU::s_controllerTimeSymbol;

void CSFCPOU::SetChildCompileForTests(std::function<bool(CPOU*)> compile)
{
    s_childCompile = std::move(compile);
}

void CSFCPOU::SetControllerTimeSymbolForTests(std::function<tagXcgSymbol*()> lookup)
{
    s_controllerTimeSymbol = std::move(lookup);
}

// Remembers that a part of the chart gave no code. The builders note a gap and return null;
// CompilePOU later turns each entry into an error record and refuses the compile. So a builder may
// carry on after a gap without the loss going unseen. An id of -1 stands for the chart as a whole,
// and repeated entries are dropped so that one fault is reported once.
void CSFCPOU::NoteCodeGap(int elementId, const QString& what)
{
    for (const auto& gap : qAsConst(m_codeGaps))
        if (gap.first == elementId && gap.second == what)
            return;
    m_codeGaps.append({elementId, what});
}

// --- tree helpers --------------------------------------------------------------------------------

tagXcgTreeNode* CSFCPOU::CreateAssgnNode(const QString& target, const QString& value)
{
    // Filled in by the lookup of the target, and used as the type of the assignment: the target
    // decides the type, and the value's type is not compared here. The value is only resolved once
    // the target has been, and null is returned if either fails.
    int type = -1;
    tagXcgTreeNode* left = GetLeftValueByVarText(target, type);
    tagXcgTreeNode* right = left ? GetRightValueByVarText(value) : nullptr;
    if (!left || !right)
        return nullptr;
    return binary(kind::Assign, qint8(type), left, right);
}

// Builds the condition from a variable text and passes it to the overload that takes a tree.
// Callers hand in the result of other builders unchecked: a null then-chain makes the whole node
// null, so a failed body spreads upwards.
tagXcgTreeNode* CSFCPOU::CreateIFNode(const QString& condition, bool negate, tagXcgTreeNode* thenChain,
                                      tagXcgTreeNode* elseChain)
{
    tagXcgTreeNode* value = GetRightValueByVarText(condition);
    if (!value || value->valueType != vt::Bool || !thenChain)
        return nullptr;
    if (negate) {
        tagXcgTreeNode* no = NewXcgTreeNode(kind::LogicNot, vt::Bool);
        if (!no)
            return nullptr;
        adopt(no, 0, value);
        value = no;
    }
    return CreateIFNode(value, thenChain, elseChain);
}

// A null else-chain is not an error here, it simply gives a plain If. A caller that cannot do
// without its else part must therefore test it beforehand, as DealWithSFCInit does.
tagXcgTreeNode* CSFCPOU::CreateIFNode(tagXcgTreeNode* condition, tagXcgTreeNode* thenChain,
                                      tagXcgTreeNode* elseChain)
{
    if (!condition || condition->valueType != vt::Bool || !thenChain)
        return nullptr;
    // The kind tells how many child slots are used: 0 holds the condition, 1 the then-chain and 2,
    // for IfElse only, the else-chain.
    tagXcgTreeNode* node = NewXcgTreeNode(elseChain ? kind::IfElse : kind::If, vt::None);
    if (!node)
        return nullptr;
    adopt(node, 0, condition);
    // The caller may pass any node of the chain, so it is wound back to its head. Otherwise the
    // statements before the passed node would be left out of the branch.
    thenChain = firstOf(thenChain);
    adopt(node, 1, thenChain);
    thenChain->prev = nullptr;
    if (elseChain) {
        elseChain = firstOf(elseChain);
        adopt(node, 2, elseChain);
    }
    return node;
}

// Both arguments may point anywhere into their chains: the last node of one is joined to the first
// node of the other. Nothing happens if either is null.
void CSFCPOU::LinkTwoXcgTree(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    if (!a || !b)
        return;
    tagXcgTreeNode* end = lastOf(a);
    tagXcgTreeNode* start = firstOf(b);
    // Two chains with the same last node are one chain. Joining its tail to its own head would
    // close a ring, and each later walk along next would run forever.
    if (end == lastOf(start))
        return;  // the same chain
    end->next = start;
    start->prev = end;
}

// --- chart-control variables --------------------------------------------------------------------

namespace {

// Finds a chart-control variable where this kind of POU keeps its variables: a program's in the
// project database under the program name, another POU's in its local container.
CBaseDB* controlVar(CSFCPOU* pou, const char* literal)
{
    const QString name = QString::fromLatin1(literal);
    CBaseDB* var = nullptr;
    if (pou->GetPOUType() == vp::PouType::Program) {
        CDBContainer* db = pou->GetDBContainer();
        if (!db || !db->IsPrgVar(pou->GetPOUName(), name) || !db->LookUpInPRG(pou->GetPOUName(), name, var))
            var = nullptr;
    } else if (CLocalVarContainer* locals = pou->GetLocalVarContainer()) {
        if (!locals->Lookup(name, var))
            var = nullptr;
    }
    // A variable of the right name but with a type id other than 0 counts as not declared, so the
    // chart is generated as if it were absent.
    return var && var->GetTypeID() == 0 ? var : nullptr;
}

}  // namespace

// Null means that the chart does not declare the variable. That is settled while compiling: the
// presence of these three variables selects the shape of the generated code, and their values are
// tested only at run time.
CBaseDB* CSFCPOU::__GetSFCInitVar()
{
    return controlVar(this, "SFCINIT");
}

CBaseDB* CSFCPOU::__GetSFCPauseVar()
{
    return controlVar(this, "SFCPAUSE");
}

CBaseDB* CSFCPOU::__GetSFCResetVar()
{
    return controlVar(this, "SFCRESET");
}

// --- the cycle -----------------------------------------------------------------------------------

tagXcgTreeNode* CSFCPOU::GetControllerTime()
{
    // Builds the statement that stores the controller time in a temporary variable. CompilePOU
    // puts it in front of the chart-control block and the chart logic, so both work with one
    // reading per cycle.
    int type = -1;
    tagXcgTreeNode* target = GetLeftValueByVarText(GetTempVarNameForControllerTime(), type);
    tagXcgSymbol* symbol =
        s_controllerTimeSymbol ? s_controllerTimeSymbol() : LookupXcgSymbol(QStringLiteral("Get__TIME"));
    if (!target || !symbol)
        return nullptr;
    // The call takes its value type from the symbol when that has a type, and falls back to
    // UInt32. The assignment itself is UInt32 in either case.
    tagXcgTreeNode* call = NewXcgTreeNode(kind::Call, symbol->type ? qint8(symbol->type->kind) : vt::UInt32);
    tagXcgTreeNode* name = NewXcgTreeNode(kind::GlobalAddr, vt::Address);
    // An argument cell without children ends an argument list. Used alone, as here, it is the list
    // of a call without arguments.
    tagXcgTreeNode* args = NewXcgTreeNode(kind::ArgCell, vt::None);
    if (!call || !name || !args)
        return nullptr;
    vp::xcg::setValuePointer(name, symbol);
    adopt(call, 0, args);
    adopt(call, 1, name);
    return binary(kind::Assign, vt::UInt32, target, call);
}

// Joins the declared variables with OR and skips those that are null. With only SFCINIT and
// SFCPAUSE declared, the result is SFCINIT OR SFCPAUSE. Null means that none is declared or that
// one of them could not be resolved.
tagXcgTreeNode* CSFCPOU::JudgePOUFlag(CBaseDB* init, CBaseDB* reset, CBaseDB* pause)
{
    tagXcgTreeNode* result = nullptr;
    for (CBaseDB* var : {init, reset, pause}) {
        if (!var)
            continue;
        tagXcgTreeNode* value = GetRightValueByVarText(var->GetName());
        if (!value)
            return nullptr;
        result = result ? binary(kind::LogicOr, vt::Bool, result, value) : value;
        if (!result)
            return nullptr;
    }
    return result;
}

// Builds CUR OR (NOT CUR AND PRE), which holds while a control flag is set and for one cycle
// after. If SFCPAUSE is TRUE in cycle 1 and FALSE from cycle 2 on, cycle 1 has CUR TRUE, cycle 2
// has CUR FALSE and PRE TRUE, and both give TRUE; cycle 3 has both FALSE and gives FALSE.
tagXcgTreeNode* CSFCPOU::GetPOUFlagState()
{
    const QString pre = (QStringLiteral("VP_") + GetPOUName() + QStringLiteral("_PRESTATE")).toUpper();
    const QString cur = (QStringLiteral("VP_") + GetPOUName() + QStringLiteral("_CURSTATE")).toUpper();
    // The temporaries are looked up under upper-cased names. If one of them was not created, null
    // goes back to DealWithPOUFlags, which notes the gap and so fails the compile.
    if (!GetPOUTempVarMap().contains(pre) || !GetPOUTempVarMap().contains(cur))
        return nullptr;
    tagXcgTreeNode* notCur = NewXcgTreeNode(kind::LogicNot, vt::Bool);
    tagXcgTreeNode* curValue = GetRightValueByVarText(cur);
    if (!notCur || !curValue)
        return nullptr;
    adopt(notCur, 0, curValue);
    tagXcgTreeNode* wasSet = binary(kind::LogicAnd, vt::Bool, notCur, GetRightValueByVarText(pre));
    return binary(kind::LogicOr, vt::Bool, GetRightValueByVarText(cur), wasSet);
}

// Puts the chart straight into its initial state. It writes .x as well as ._x because the chart
// logic, and with it the commit from ._x to .x, does not run while SFCINIT or SFCPAUSE is set. A
// write to ._x alone would not show in .x until the logic ran again.
tagXcgTreeNode* CSFCPOU::SetInitFlag()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        if (!element->inherits("CSFCStep"))
            continue;
        // The class test by name also accepts derived classes, so an initial step passes it too
        // and this cast holds for both kinds of step.
        auto* step = static_cast<CSFCStep*>(element);
        const QString v = element->inherits("CSFCInitStep") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        tagXcgTreeNode* a = CreateAssgnNode(step->GetStepName() + QStringLiteral("._x"), v);
        tagXcgTreeNode* b = CreateAssgnNode(step->GetStepName() + QStringLiteral(".x"), v);
        if (!a || !b) {
            NoteCodeGap(step->GetID(), QStringLiteral("步的初始状态"));
            return nullptr;
        }
        append(chain, a);
        append(chain, b);
    }
    // Null here means either that no action has a control instance or that one could not be reset.
    // In the second case a gap has been noted, so the compile still fails although the step
    // assignments are returned.
    append(chain, InitActionControlOutpout());
    return chain;
}

// The restart used when the logic still runs in the same cycle. It clears .x of every step and
// sets only ._x of the initial step; the commit later in the cycle copies that to .x. The chart's
// first-cycle flag is left as it is, so the initial step has to be marked here.
tagXcgTreeNode* CSFCPOU::SetResetFlag()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        if (!element->inherits("CSFCStep"))
            continue;
        auto* step = static_cast<CSFCStep*>(element);
        const bool initial = element->inherits("CSFCInitStep");
        tagXcgTreeNode* a = CreateAssgnNode(step->GetStepName() + QStringLiteral(".x"), QStringLiteral("FALSE"));
        tagXcgTreeNode* b = CreateAssgnNode(step->GetStepName() + QStringLiteral("._x"),
                                            initial ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        // An ordinary step has no third assignment. Pointing c at a keeps the null test below
        // valid for both cases, and c is appended only for an initial step, so a never enters the
        // chain twice.
        tagXcgTreeNode* c =
            initial ? CreateAssgnNode(step->GetStepName() + QStringLiteral(".t"), QStringLiteral("T#0ms")) : a;
        if (!a || !b || !c) {
            NoteCodeGap(step->GetID(), QStringLiteral("步的复位"));
            return nullptr;
        }
        append(chain, a);
        append(chain, b);
        if (initial)
            append(chain, c);
    }
    append(chain, InitActionControlOutpout());
    return chain;
}

// Builds IF SFCRESET THEN with one of two restarts inside. Null comes back both when SFCRESET is
// not declared and when the block could not be built, so callers test the variable first.
tagXcgTreeNode* CSFCPOU::DealWithSFCReset(CBaseDB* reset, CBaseDB* pause)
{
    if (!reset)
        return nullptr;
    tagXcgTreeNode* inner = nullptr;
    // While SFCPAUSE is TRUE the chart logic is skipped and no commit follows, so the restart must
    // set .x itself through SetInitFlag. Without a pause the logic runs after this block, and
    // SetResetFlag can leave .x to the commit.
    if (pause)
        inner = CreateIFNode(pause->GetName(), false, SetInitFlag(), SetResetFlag());
    else
        inner = SetResetFlag();
    return CreateIFNode(reset->GetName(), false, inner, nullptr);
}

// SFCINIT has precedence: the reset block sits in its else branch, so with both variables TRUE
// only the initial state is written.
tagXcgTreeNode* CSFCPOU::DealWithSFCInit(CBaseDB* init, CBaseDB* reset, CBaseDB* pause)
{
    if (!init)
        return nullptr;
    tagXcgTreeNode* elsePart = nullptr;
    if (reset) {
        // Tested here because CreateIFNode would take a null else part for an absent one, and the
        // reset would vanish from the generated code.
        elsePart = DealWithSFCReset(reset, pause);
        if (!elsePart)
            return nullptr;
    }
    return CreateIFNode(init->GetName(), false, SetInitFlag(), elsePart);
}

// Returns null without a gap when the chart declares none of the variables, and null with a gap
// when a part failed. CompilePOU tells the two apart by the gap list. A chart with only SFCPAUSE
// gets no block of its own here, just the state tracking and the refresh of the start times.
tagXcgTreeNode* CSFCPOU::DealWithPOUFlags()
{
    CBaseDB* init = __GetSFCInitVar();
    CBaseDB* reset = __GetSFCResetVar();
    CBaseDB* pause = __GetSFCPauseVar();
    if (!init && !reset && !pause)
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    // Nothing of the chart-control block may be dropped: a block that cannot
    // be built fails the compile.
    if (init) {
        tagXcgTreeNode* block = DealWithSFCInit(init, reset, pause);
        if (!block) {
            NoteCodeGap(-1, QStringLiteral("SFCINIT"));
            return nullptr;
        }
        append(chain, block);
    } else if (reset) {
        tagXcgTreeNode* block = DealWithSFCReset(reset, pause);
        if (!block) {
            NoteCodeGap(-1, QStringLiteral("SFCRESET"));
            return nullptr;
        }
        append(chain, block);
    }
    const QString pre = QStringLiteral("VP_") + GetPOUName() + QStringLiteral("_PRESTATE");
    const QString cur = QStringLiteral("VP_") + GetPOUName() + QStringLiteral("_CURSTATE");
    // Keeps last cycle's CUR as PRE. It has to run before CUR is computed anew; the other way
    // round both would be equal and the cycle after a flag falls could not be recognised.
    tagXcgTreeNode* keep = CreateAssgnNode(pre, cur);
    int type = -1;
    tagXcgTreeNode* curTarget = GetLeftValueByVarText(cur, type);
    tagXcgTreeNode* judge = binary(kind::Assign, vt::Bool, curTarget, JudgePOUFlag(init, reset, pause));
    // The start times are written again in each cycle in which a control flag is set, and once
    // more in the first cycle after it.
    tagXcgTreeNode* refresh = CreateIFNode(GetPOUFlagState(), AsgnStepStartTime(), nullptr);
    if (!keep || !judge || !refresh) {
        NoteCodeGap(-1, QStringLiteral("SFCINIT/SFCRESET/SFCPAUSE"));
        return nullptr;
    }
    append(chain, keep);
    append(chain, judge);
    append(chain, refresh);
    return chain;
}

// Wraps the chart logic in IF NOT (SFCINIT OR SFCPAUSE), using whichever of the two is declared;
// with neither, the logic is returned bare. SFCRESET is left out on purpose of the sequence: a
// reset relies on the commit at the end of the evolution in that same cycle.
tagXcgTreeNode* CSFCPOU::GetPOUExecLogicWithSFCFlag()
{
    tagXcgTreeNode* logic = CompilePOULogic();
    if (!logic)
        return nullptr;
    CBaseDB* init = __GetSFCInitVar();
    CBaseDB* pause = __GetSFCPauseVar();
    tagXcgTreeNode* guard = nullptr;
    if (init) {
        guard = GetRightValueByVarText(QStringLiteral("SFCINIT"));
        if (guard && pause)
            guard = binary(kind::LogicOr, vt::Bool, guard, GetRightValueByVarText(QStringLiteral("SFCPAUSE")));
    } else if (pause) {
        guard = GetRightValueByVarText(QStringLiteral("SFCPAUSE"));
    } else {
        return logic;
    }
    tagXcgTreeNode* no = guard ? NewXcgTreeNode(kind::LogicNot, vt::Bool) : nullptr;
    if (!no) {
        NoteCodeGap(-1, QStringLiteral("SFCINIT/SFCPAUSE"));
        return nullptr;
    }
    adopt(no, 0, guard);
    return CreateIFNode(no, logic, nullptr);
}

tagXcgTreeNode* CSFCPOU::CompilePOULogic()
{
    tagXcgTreeNode* chain = nullptr;
    append(chain, GetStepLastTime());
    append(chain, Evolution());
    append(chain, CallExitAction());
    append(chain, CallEntryAction());
    // A missing part does not end the build at once. If nothing at all came back there is no body
    // to extend; otherwise the rest is still built, so that one compile can report several gaps.
    // The gap list, not this chain, decides whether the compile succeeds.
    if (!chain)
        return nullptr;
    // Up to here .x still holds the state from before the evolution while ._x holds the new one.
    // After the commit both agree, so the step actions and the qualifier inputs, which test .x,
    // follow the new state within the same cycle.
    append(chain, ResetStepsState());
    append(chain, CallStepAction());
    append(chain, CallActionControlandRunAction());
    append(chain, CallConstAction());
    return chain;
}

// --- the entry ------------------------------------------------------------------------------------

bool CSFCPOU::CompilePOU()
{
    // Gaps belong to one compile. Entries left from an earlier run would refuse a chart that has
    // since become complete.
    m_codeGaps.clear();
    if (!GetErrorList().isEmpty()) {
        int warnings = 0, errors = 0;
        GetCountOfWarningAndError(warnings, errors);
        if (errors > 0)
            return false;
    }
    const QList<CPOU*> children = GetChildPOUMap().InOrder();
    {
        // Errors already recorded at the children stop the compile before anything is generated.
        // Warnings are counted apart and do not stop it.
        int sum = 0;
        for (CPOU* child : children) {
            int w = 0, e = 0;
            child->GetCountOfWarningAndError(w, e);
            sum += e;
        }
        if (sum > 0)
            return false;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    if (CBaseLibContainer* libs = station ? station->GetBaseLibContainer() : nullptr) {
        QString libFile;
        if (libs->LookupLibraryByPOUName(GetPOUName(), libFile)) {
            // A library's chart and children are bound to this project's
            // variables again, each child as its language binds itself.
            FindVar();
            for (CPOU* child : children) {
                if (auto* ld = qobject_cast<CLDPOU*>(child)) {
                    ld->CalcRelation();
                    ld->CreateVarInfo();
                } else if (auto* cfc = qobject_cast<CCFCPOU*>(child)) {
                    cfc->FindVar();
                } else if (child->GetPOULanguage() == vp::PouLang::ST) {
                    child->CheckPOUErrors();
                }
            }
        }
    }
    // Nothing to do for a chart that is already compiled and whose platform objects are unchanged.
    // The rebinding of a library chart above comes before this exit, so it happens even when no
    // code is generated.
    if (IsPOUCompiled() && !IsObjChangedInPlatformSpecified())
        return true;
    // Two states need the variables bound again: a compiled chart whose platform objects changed,
    // and an uncompiled chart marked as out of check. The platform change is also passed on to the
    // children before they are compiled below.
    if ((IsPOUCompiled() && IsObjChangedInPlatformSpecified()) || (!IsPOUCompiled() && GetOutOfCheck())) {
        FindVar();
        for (CPOU* child : children) {
            if (IsPPCObjChanged())
                child->SetPPCObjChanged(true);
            if (IsX86ObjChanged())
                child->SetX86ObjChanged(true);
        }
    }
    OutputBeginCompile();
    if (!CheckComplexVarValidforFBorFUN()) {
        SetPOUCompiled(false);
        return false;
    }
    // Records and prints one internal error, marks the chart as not compiled and returns false, so
    // a caller can leave with "return fail(...)". A negative id means that no element is to blame,
    // and the position fields are then -1 instead of 0.
    const auto fail = [this](int id, const QString& what) {
        auto* error = new CError;
        error->SetErrorIndex(kInternalError);
        error->SetErrorContent(QStringLiteral("软件内部错误，请联系厂商！") +
                               (what.isEmpty() ? QString() : QStringLiteral("（%1）").arg(what)));
        error->SetErrorPosition(vp::ModuleType::SFCElement, GetPOUName(), QString(), qint16(id), id < 0 ? -1 : 0,
                                id < 0 ? -1 : 0, id < 0 ? -1 : 0);
        GetErrorList().append(error);
        CAppGlobalFunc::OutputInformation(error);
        SetPOUCompiled(false);
        return false;
    };
    int childErrors = 0;
    for (CPOU* child : children) {
        // The parameter symbols of a function block are cleared and listed again before each
        // child, and once more before the chart's own frame, so each of these starts from a fresh
        // map. The returned list is only needed the last time.
        if (GetPOUType() == vp::PouType::FunctionBlock) {
            GetParameterSymbolMap().clear();
            GetXcgParameterList();
        }
        child->SetPOUSyntaxChecked(true);
        if (!IsPOUCompiled())
            child->SetPOUCompiled(false);
        // Internal children get no code of their own. The remaining ones are compiled here, before
        // the chart, because the chart's body calls them by symbol.
        if (child->IsInternalPOU())
            continue;
        if (!(s_childCompile ? s_childCompile(child) : child->CompilePOU()))
            return fail(-1, QStringLiteral("子POU“%1”编译失败").arg(child->GetPOUName()));
        int w = 0, e = 0;
        child->GetCountOfWarningAndError(w, e);
        childErrors += e;
    }
    if (childErrors > 0) {
        SetPOUCompiled(false);
        return false;
    }
    tagXcgParameter* params = nullptr;
    GetLocalSymbolMap().clear();
    if (GetPOUType() == vp::PouType::FunctionBlock) {
        GetParameterSymbolMap().clear();
        params = GetXcgParameterList();
    }
    tagXcgTreeNode* root = CreatePOUFrame();
    if (!root)
        return fail(-1, QStringLiteral("POU符号"));
    // The frame comes as a begin node whose partner is the end node. The cycle's code is put
    // between the two.
    tagXcgTreeNode* end = root->partner;
    tagXcgTreeNode* time = GetControllerTime();
    if (!time)
        return fail(-1, QStringLiteral("Get__TIME"));
    // Splices a whole chain in directly before the end node, so successive calls keep their order:
    // begin, time, flags, logic, end. The chain must not be null, since its first and last nodes
    // are linked without a test.
    const auto insert = [end](tagXcgTreeNode* chain) {
        chain = firstOf(chain);
        tagXcgTreeNode* last = lastOf(chain);
        tagXcgTreeNode* before = end->prev;
        before->next = chain;
        chain->prev = before;
        last->next = end;
        end->prev = last;
    };
    insert(time);
    if (tagXcgTreeNode* flags = DealWithPOUFlags())
        insert(flags);
    tagXcgTreeNode* logic = GetPOUExecLogicWithSFCFlag();
    // A null body without a recorded reason still has to fail, so a general entry is added. This
    // also guarantees that the logic is not null when it is inserted below.
    if (!logic && m_codeGaps.isEmpty())
        NoteCodeGap(-1, QStringLiteral("图表逻辑"));
    if (!m_codeGaps.isEmpty()) {
        const auto gaps = m_codeGaps;
        m_codeGaps.clear();
        for (const auto& gap : gaps)
            fail(gap.first, gap.second);
        return false;
    }
    insert(logic);
    const int result = s_codeGenerator ? s_codeGenerator(root) : InvokeXcgEntrance(params, root);
    if (result == 0) {
        SetPOUChangedForSave(true);
        SetPOUCompiled(true);
        return true;
    }
    // Only the records appended from this index on come from the code generator. Earlier entries,
    // such as existing warnings, keep their text and position.
    const int before = GetErrorList().size();
    AddXcgEntranceError(result);
    for (int i = before; i < GetErrorList().size(); ++i) {
        CError* error = GetErrorList().at(i);
        // The chart names no statement the user could simplify: every
        // refusal but the size and stack limits reads as an internal error.
        if (error->GetErrorIndex() == kInternalError)
            error->SetErrorContent(QStringLiteral("软件内部错误，请联系厂商！"));
        error->SetErrorPosition(vp::ModuleType::SFCElement, GetPOUName(), QString(), -1, -1, -1, -1);
        CAppGlobalFunc::OutputInformation(error);
    }
    SetPOUCompiled(false);
    return false;
}

// --- steps ---------------------------------------------------------------------------------------

QList<CSFCStep*> CSFCPOU::StepsInFlowOrder() const
{
    // Stays empty for a chart without a flow. The builders that go through this list emit their
    // code in the order in which CollectSteps delivers the steps.
    QList<CSFCStep*> steps;
    if (m_pFlow)
        m_pFlow->CollectSteps(steps);
    return steps;
}

void CSFCPOU::GetAllJumpTargetArray(QStringList& list) const
{
    list.clear();
    for (CSFCStep* step : StepsInFlowOrder())
        list << step->GetStepName();
    GetParallelLabelArray(&list);
}

tagXcgTreeNode* CSFCPOU::GetStepLastTime()
{
    CBaseDB* reset = __GetSFCResetVar();
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder()) {
        tagXcgTreeNode* piece = step->GetElapsedTimeTree(this);
        // SetResetFlag has just set the initial step's time to zero, and the logic runs in that
        // same cycle. Without this branch the elapsed time would be written over the zero at once,
        // so while SFCRESET is TRUE the step gets its reset time instead.
        if (piece && reset && step->inherits("CSFCInitStep"))
            piece = CreateIFNode(QStringLiteral("SFCRESET"), false, step->GetResetTimeTree(this), piece);
        if (!piece) {
            NoteCodeGap(step->GetID(), QStringLiteral("步时间"));
            return nullptr;
        }
        append(chain, piece);
    }
    return chain;
}

// Returns null without noting a gap; DealWithPOUFlags, which uses the result as the body of an If,
// does that for it.
tagXcgTreeNode* CSFCPOU::AsgnStepStartTime()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder()) {
        tagXcgTreeNode* a = step->GetStartTimeTree(this);
        if (!a)
            return nullptr;
        append(chain, a);
    }
    return chain;
}

tagXcgTreeNode* CSFCPOU::ResetStepLastTime()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder()) {
        tagXcgTreeNode* a = step->GetResetTimeTree(this);
        if (!a)
            return nullptr;
        append(chain, a);
    }
    return chain;
}

// Despite its name this clears nothing: it is the commit that copies ._x to .x for each step in
// flow order.
tagXcgTreeNode* CSFCPOU::ResetStepsState()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder()) {
        tagXcgTreeNode* a =
            CreateAssgnNode(step->GetStepName() + QStringLiteral(".x"), step->GetStepName() + QStringLiteral("._x"));
        if (!a) {
            NoteCodeGap(step->GetID(), QStringLiteral("步状态"));
            return nullptr;
        }
        append(chain, a);
    }
    return chain;
}

// Turns a child POU's body into a chain of statements that can stand inside the chart. Null may
// mean a missing child, a refused body or an empty one, so a caller that must tell these apart
// looks up the child itself, as CallStepAction does.
tagXcgTreeNode* CSFCPOU::InlineChildTree(const QString& childName)
{
    CPOU* child = nullptr;
    if (!GetActionPOU(childName, child) || !child)
        return nullptr;
    if (child->GetPOULanguage() == vp::PouLang::ST)
        child->CheckPOUErrors();
    tagXcgTreeNode* tree = child->GeneratePOUXCGTree();
    if (auto* cfc = qobject_cast<CCFCPOU*>(child); cfc && !cfc->CodeGapElements().isEmpty()) {
        // An element of a CFC body gave no code: the body would run short
        // of it. The body is refused as its own compile refuses it, with the
        // record at each such element, and the chart's compile fails.
        for (int id : cfc->CodeGapElements()) {
            auto* error = new CError;
            error->SetErrorIndex(kInternalError);
            error->SetErrorContent(QStringLiteral("软件内部错误，请联系厂商！"));
            error->SetErrorPosition(vp::ModuleType::CFCElement, cfc->GetPOUName(), QString(), qint16(id),
                                    id < 0 ? -1 : 0, id < 0 ? -1 : 0, id < 0 ? -1 : 0);
            cfc->GetErrorList().append(error);
            CAppGlobalFunc::OutputInformation(error);
        }
        NoteCodeGap(-1, QStringLiteral("子POU“%1”编译失败").arg(cfc->GetPOUName()));
        return nullptr;
    }
    if (!tree)
        return nullptr;
    // An ST body comes in a frame of its own: its statements alone are
    // inlined, without the closing RETURN. LD and CFC bodies are bare
    // statements (LD takes its own begin and end markers off before it
    // answers), so an empty statement among them, the first one included,
    // is a label some jump of the body lands on and stays.
    tagXcgTreeNode* first = tree;
    // Stays null for a bare body, and the loop then runs to the end of the chain. For a framed
    // body it is the closing node, where the loop stops.
    tagXcgTreeNode* end = nullptr;
    if (tree->kind == kind::PouBegin) {
        end = tree->partner;
        first = tree->next;
    }
    tagXcgTreeNode* chain = nullptr;
    for (tagXcgTreeNode* n = first; n && n != end;) {
        tagXcgTreeNode* next = n->next;
        // Only a RETURN in last place counts as closing and is dropped, since running off the end
        // of the piece has the same effect. In "a; RETURN; b; RETURN" the first one has b after it
        // and stays, to be turned into a jump below.
        const bool marker = n->kind == kind::PouEnd || (n->kind == kind::Return && (!next || next == end));
        // The node is taken out of its old chain before it is appended to the new one. Its
        // successor was saved above because this cuts the link to it.
        n->prev = nullptr;
        n->next = nullptr;
        if (!marker && n->kind != kind::PouEnd)
            append(chain, n);
        n = next;
    }
    // A RETURN written in the child ends the child, not the chart's body
    // the child is inlined into: it becomes a jump past the inlined piece.
    tagXcgTreeNode* pieceEnd = nullptr;
    // Walks along next and descends into the children, so a RETURN nested in an IF or a loop is
    // found too.
    std::function<void(tagXcgTreeNode*)> endReturns = [&](tagXcgTreeNode* n) {
        for (; n; n = n->next) {
            if (n->kind == kind::Return) {
                // One landing node serves all jumps of the piece and is created with the first
                // RETURN. A body without an early RETURN therefore gets no extra node.
                if (!pieceEnd)
                    pieceEnd = CIECPOU::NewXcgTreeNode(kind::Empty, vt::None);
                // The node is rewritten in place, so its links to its neighbours and its place
                // under a parent remain as they were.
                n->kind = kind::Jump;
                n->valueType = vt::None;
                n->partner = pieceEnd;
                continue;
            }
            for (tagXcgTreeNode* c : n->child)
                endReturns(c);
        }
    };
    endReturns(chain);
    // The landing node goes behind the last statement, so each converted RETURN skips the rest of
    // this child only and the chart continues after it.
    if (pieceEnd)
        append(chain, pieceEnd);
    return chain;
}

tagXcgTreeNode* CSFCPOU::CallExitAction()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder())
        append(chain, step->GetExitActionTree(this));
    return chain;
}

tagXcgTreeNode* CSFCPOU::CallEntryAction()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder())
        append(chain, step->GetEntryActionTree(this));
    return chain;
}

// Inlines each step's action as IF S.x THEN body. It runs after the commit, so a step that has
// just become active already executes its action in this cycle.
tagXcgTreeNode* CSFCPOU::CallStepAction()
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder()) {
        if (!step->HasStepAction())
            continue;
        const QString childName = step->GetStepActionPOUName(this);
        // The flag promises the child: a missing one would drop the step's
        // code without a word.
        CPOU* child = nullptr;
        if (!GetActionPOU(childName, child) || !child) {
            NoteCodeGap(step->GetID(), childName);
            return nullptr;
        }
        tagXcgTreeNode* tree = InlineChildTree(childName);
        // A refused CFC body also arrives here as null. Its gap has already been noted, so moving
        // on to the next step does not hide the failure.
        if (!tree)
            continue;  // a child with an empty body contributes nothing
        tagXcgTreeNode* piece = CreateIFNode(step->GetStepName() + QStringLiteral(".x"), false, tree, nullptr);
        if (!piece) {
            NoteCodeGap(step->GetID(), childName);
            return nullptr;
        }
        append(chain, piece);
    }
    return chain;
}

// --- actions -------------------------------------------------------------------------------------

void CSFCPOU::__ClassifyActionByQualitifier(const QString& action, QMap<QString, QStringList>& map)
{
    // Collects, for one action, which steps use it under which qualifier. If S1 and S2 use it with
    // N and S3 with R, the map holds N: S1, S2 and R: S3. Names are compared trimmed and without
    // regard to case.
    map.clear();
    for (CSFCStep* step : StepsInFlowOrder()) {
        for (CSFCActionBlock* block : *step->GetActionBlockList()) {
            if (block->GetActionName().trimmed().compare(action, Qt::CaseInsensitive) != 0)
                continue;
            QString qualifier, time;
            splitQualifierText(block->GetQualifierText(), qualifier, time);
            map[qualifier].append(step->GetStepName());
        }
    }
}

// The OR of the .x flags of the listed steps. For S1, S2, S3 the tree is S3.x OR (S2.x OR S1.x).
// An empty list gives null, as does a step whose flag cannot be resolved.
tagXcgTreeNode* CSFCPOU::GetQualitifierState(const QStringList& steps)
{
    tagXcgTreeNode* result = nullptr;
    for (const QString& step : steps) {
        tagXcgTreeNode* value = GetRightValueByVarText(step + QStringLiteral(".x"));
        if (!value)
            return nullptr;
        result = result ? binary(kind::LogicOr, vt::Bool, value, result) : value;
        if (!result)
            return nullptr;
    }
    return result;
}

// Builds IF S.x THEN instance.T := time for each timed block of the action. If several such steps
// are active together, the last one in flow order sets the time. Null without a gap just means
// that the action has no timed block.
tagXcgTreeNode* CSFCPOU::__AsgnActionBlockTime(const QString& action)
{
    const QString instance = ActionControlName(action);
    tagXcgTreeNode* chain = nullptr;
    for (CSFCStep* step : StepsInFlowOrder()) {
        for (CSFCActionBlock* block : *step->GetActionBlockList()) {
            if (block->GetActionName().trimmed().compare(action, Qt::CaseInsensitive) != 0)
                continue;
            QString qualifier, time;
            splitQualifierText(block->GetQualifierText(), qualifier, time);
            // A time written after an untimed qualifier, such as "N T#2S", is ignored, and a timed
            // qualifier without a time produces no assignment.
            if (!isTimedQualifier(qualifier) || time.isEmpty())
                continue;
            tagXcgTreeNode* piece = CreateIFNode(step->GetStepName() + QStringLiteral(".x"), false,
                                                 CreateAssgnNode(instance + QStringLiteral(".T"), time), nullptr);
            if (!piece) {
                NoteCodeGap(step->GetID(), QStringLiteral("%1 %2").arg(qualifier, time));
                return nullptr;
            }
            append(chain, piece);
        }
    }
    return chain;
}

namespace {

// The eleven inputs of an instance from the qualifier map of a name.
tagXcgTreeNode* controlInputs(CSFCPOU* pou, const QString& instance, const QString& action, int& failedStep)
{
    QMap<QString, QStringList> map;
    pou->__ClassifyActionByQualitifier(action, map);
    tagXcgTreeNode* chain = nullptr;
    for (const QualifierInput& row : kQualifierInputs) {
        const QString q = QString::fromLatin1(row.qualifier);
        const QString target = instance + QString::fromLatin1(row.member);
        tagXcgTreeNode* assign = nullptr;
        // Every input is written in every cycle. With N used by S1 and S2 the code is .N := S2.x
        // OR S1.x, while unused qualifiers get FALSE. An input thus falls back by itself as soon
        // as its steps become inactive.
        if (map.contains(q)) {
            int type = -1;
            assign = binary(kind::Assign, vt::Bool, pou->GetLeftValueByVarText(target, type),
                            pou->GetQualitifierState(map.value(q)));
            // The first step using the qualifier stands for the failure, so the error can point at
            // a chart element. If a FALSE assignment fails, no step is involved and the caller's
            // -1 remains.
            if (!assign && !map.value(q).isEmpty())
                if (CSFCStep* step = pou->GetStepElement(map.value(q).first()))
                    failedStep = step->GetID();
        } else {
            assign = pou->CreateAssgnNode(target, QStringLiteral("FALSE"));
        }
        if (!assign)
            return nullptr;
        append(chain, assign);
    }
    return chain;
}

}  // namespace

// A missing child returns null without a gap; CallActionControlandRunAction then adds a general
// one. Failed inputs are noted here, with the step if one is known.
tagXcgTreeNode* CSFCPOU::AssgnActionControlParameter(const QString& action)
{
    CPOU* child = nullptr;
    if (!GetActionPOU(GetPOUName() + QLatin1Char('.') + action, child) || !child)
        return nullptr;
    int failed = -1;
    tagXcgTreeNode* chain = controlInputs(this, ActionControlName(action), action, failed);
    if (!chain) {
        NoteCodeGap(failed, action);
        return nullptr;
    }
    tagXcgTreeNode* time = __AsgnActionBlockTime(action);
    append(chain, time);
    return chain;
}

// The function block's code is shared, so the call passes the address of the instance as its
// single argument, followed by the empty cell that ends the list.
tagXcgTreeNode* CSFCPOU::CallActionControlFB(const QString& instance)
{
    tagXcgSymbol* symbol = LookupXcgSymbol(QStringLiteral("SFCActionControlBlock"));
    tagXcgTreeNode* pointer = symbol ? GetFBVarPointer(instance) : nullptr;
    if (!pointer)
        return nullptr;
    tagXcgTreeNode* end = NewXcgTreeNode(kind::ArgCell, vt::None);
    tagXcgTreeNode* args = binary(kind::ArgCell, vt::Address, pointer, end);
    tagXcgTreeNode* name = NewXcgTreeNode(kind::GlobalAddr, vt::Address);
    if (!args || !name)
        return nullptr;
    vp::xcg::setValuePointer(name, symbol);
    return binary(kind::Call, vt::None, args, name);
}

// Builds the arguments for calling a named action. A program passes none; any other POU type
// passes its own instance pointer on, so the action works on the same data. That pointer is found
// in the parameter symbols under the POU's name, so the map must be filled before the body is
// built.
tagXcgTreeNode* CSFCPOU::AssgnAllParameterOfTransOrActionPOU()
{
    if (GetPOUType() == vp::PouType::Program)
        return NewXcgTreeNode(kind::ArgCell, vt::None);
    tagXcgSymbol* self = nullptr;
    if (!LookupParameterSymbol(GetPOUName(), self) || !self)
        return nullptr;
    tagXcgTreeNode* ref = NewXcgTreeNode(kind::SymbolValue, vt::Address);
    if (!ref)
        return nullptr;
    vp::xcg::setValuePointer(ref, self);
    return binary(kind::ArgCell, vt::Address, ref, NewXcgTreeNode(kind::ArgCell, vt::None));
}

tagXcgTreeNode* CSFCPOU::CallActionControlandRunAction()
{
    QStringList names;
    for (CPOU* child : GetChildPOUMap().InOrder())
        if (!child->IsInternalPOU())
            names << child->GetPOUName().toUpper();
    // Sorting the upper-cased names by their bytes makes the call order independent of the order
    // in the child map. The comparison is not numeric: an action A10 runs before A2.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    tagXcgTreeNode* chain = nullptr;
    for (const QString& full : qAsConst(names)) {
        // Drops the POU prefix: "MAIN.OPEN" gives "OPEN". Without a dot indexOf returns -1, the
        // offset becomes 0 and the whole name is kept.
        const QString action = full.mid(full.indexOf(QLatin1Char('.')) + 1);
        const QString instance = ActionControlName(action);
        if (!GetPOUTempVarMap().contains(instance))
            continue;
        tagXcgTreeNode* inputs = AssgnActionControlParameter(action);
        if (!inputs) {
            if (m_codeGaps.isEmpty())
                NoteCodeGap(-1, action);
            return nullptr;
        }
        tagXcgTreeNode* control = CallActionControlFB(instance);
        tagXcgSymbol* symbol = LookupXcgSymbol(full);
        tagXcgTreeNode* name = symbol ? NewXcgTreeNode(kind::GlobalAddr, vt::Address) : nullptr;
        if (name)
            vp::xcg::setValuePointer(name, symbol);
        tagXcgTreeNode* call = binary(kind::Call, vt::None, AssgnAllParameterOfTransOrActionPOU(), name);
        tagXcgTreeNode* run = CreateIFNode(instance + QStringLiteral(".Q"), false, call, nullptr);
        if (!control || !run) {
            NoteCodeGap(-1, action);
            return nullptr;
        }
        // The order matters: the block has to see this cycle's inputs before it is called, and its
        // output Q is valid for this cycle only after the call.
        append(chain, inputs);
        append(chain, control);
        append(chain, run);
    }
    return chain;
}

// Handles actions that are plain variables instead of POUs: the output Q is assigned to the
// variable itself. The variable is therefore written in every cycle, with FALSE as well as with
// TRUE.
tagXcgTreeNode* CSFCPOU::CallConstAction()
{
    tagXcgTreeNode* chain = nullptr;
    for (int i = 0; i < m_constActions.size(); ++i) {
        const QString name = m_constActions.at(i);
        // The instance is named by the position in the list, not by the variable's name.
        // InitActionControlOutpout forms the name in the same way, and the two must stay in step
        // or a reset would miss the instance.
        const QString instance = ActionControlName(QString::number(i));
        if (!GetPOUTempVarMap().contains(instance))
            continue;
        int failed = -1;
        tagXcgTreeNode* inputs = controlInputs(this, instance, name, failed);
        if (inputs)
            append(inputs, __AsgnActionBlockTime(name));
        tagXcgTreeNode* control = inputs ? CallActionControlFB(instance) : nullptr;
        tagXcgTreeNode* result = control ? CreateAssgnNode(name, instance + QStringLiteral(".Q")) : nullptr;
        if (!result) {
            NoteCodeGap(failed, name);
            return nullptr;
        }
        append(chain, inputs);
        append(chain, control);
        append(chain, result);
    }
    return chain;
}

// Sets all qualifier inputs to FALSE without calling the block. To make the block drop its stored
// state, InitActionBlockInputPin is needed.
tagXcgTreeNode* CSFCPOU::InitActionControlParameter(const QString& instance)
{
    tagXcgTreeNode* chain = nullptr;
    for (const QualifierInput& row : kQualifierInputs) {
        tagXcgTreeNode* a = CreateAssgnNode(instance + QString::fromLatin1(row.member), QStringLiteral("FALSE"));
        if (!a)
            return nullptr;
        append(chain, a);
    }
    return chain;
}

// Resets one instance by a complete pulse: R0 TRUE and the other inputs FALSE, one call of the
// block, then R0 back to FALSE. The call must lie between the two writes to R0, otherwise the
// block would never see the reset.
tagXcgTreeNode* CSFCPOU::InitActionBlockInputPin(const QString& instance)
{
    tagXcgTreeNode* chain = nullptr;
    for (const QualifierInput& row : kQualifierInputs) {
        const bool r0 = qstrcmp(row.member, ".R0") == 0;
        tagXcgTreeNode* a = CreateAssgnNode(instance + QString::fromLatin1(row.member),
                                            r0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        if (!a)
            return nullptr;
        append(chain, a);
    }
    tagXcgTreeNode* call = CallActionControlFB(instance);
    tagXcgTreeNode* off = CreateAssgnNode(instance + QStringLiteral(".R0"), QStringLiteral("FALSE"));
    if (!call || !off)
        return nullptr;
    append(chain, call);
    append(chain, off);
    return chain;
}

tagXcgTreeNode* CSFCPOU::InitActionControlOutpout()
{
    // Exactly the actions that have an instance are reset (named actions,
    // then the constant ones); an instance that cannot be reset fails the
    // compile rather than leaving a stored action running.
    tagXcgTreeNode* chain = nullptr;
    QStringList instances;
    for (CPOU* child : GetChildPOUMap().InOrder()) {
        if (child->IsInternalPOU())
            continue;
        const QString full = child->GetPOUName();
        // Yields the same instance name as CallActionControlandRunAction does from the upper-cased
        // POU name, by cutting off the part up to the first dot.
        instances << ActionControlName(full.mid(full.indexOf(QLatin1Char('.')) + 1));
    }
    for (int i = 0; i < m_constActions.size(); ++i)
        instances << ActionControlName(QString::number(i));
    for (const QString& instance : qAsConst(instances)) {
        if (!GetPOUTempVarMap().contains(instance))
            continue;
        tagXcgTreeNode* piece = InitActionBlockInputPin(instance);
        if (!piece) {
            NoteCodeGap(-1, instance);
            return nullptr;
        }
        append(chain, piece);
    }
    return chain;
}

tagXcgTreeNode* CSFCPOU::GetActionControlFBParameter()
{
    tagXcgTreeNode* chain = nullptr;
    for (CPOU* child : GetChildPOUMap().InOrder()) {
        if (!IsActionPOUInProManagerTree(child))
            continue;
        const QString full = child->GetPOUName();
        const QString instance = ActionControlName(full.mid(full.indexOf(QLatin1Char('.')) + 1));
        if (GetPOUTempVarMap().contains(instance))
            append(chain, InitActionControlParameter(instance));
    }
    return chain;
}

// --- evolution -----------------------------------------------------------------------------------

tagXcgTreeNode* CSFCPOU::InitPOUState()
{
    // The chart must begin with an initial step. It is either the element of the root flow itself
    // or, if that has none, the element of the flow's first block.
    CSFCFlow* root = m_pFlow;
    CSFCElement* first = nullptr;
    if (root && root->GetElement())
        first = root->GetElement();
    else if (root && !root->GetBlockList()->isEmpty())
        first = root->GetBlockList()->first()->GetElement();
    if (!first || !first->inherits("CSFCInitStep"))
        return nullptr;
    auto* initial = static_cast<CSFCStep*>(first);
    tagXcgTreeNode* a = initial->GetActiveFlagTree(this, true);
    // Setting this flag ends the first-cycle state: from the next run of the logic on, Evolution
    // takes its other branch and evaluates the transitions.
    tagXcgTreeNode* b = CreateAssgnNode(QStringLiteral("VP_") + GetPOUName(), QStringLiteral("TRUE"));
    tagXcgTreeNode* c = initial->GetStartTimeTree(this);
    if (!a || !b || !c) {
        NoteCodeGap(first->GetID(), QStringLiteral("初始步"));
        return nullptr;
    }
    tagXcgTreeNode* chain = nullptr;
    append(chain, a);
    append(chain, b);
    append(chain, c);
    return chain;
}

// Builds IF flag THEN transitions ELSE initial step, with the flag named after the POU, for
// example VP_MAIN for MAIN. While the flag is FALSE no transition is evaluated; the initial step
// is activated and the commit of that cycle makes it visible. The transitions are considered from
// the following cycle.
tagXcgTreeNode* CSFCPOU::Evolution()
{
    tagXcgTreeNode* init = InitPOUState();
    tagXcgTreeNode* walk = m_pFlow ? m_pFlow->GetEvolution(this, nullptr, nullptr) : nullptr;
    if (!walk) {
        NoteCodeGap(-1, QStringLiteral("转换"));
        return nullptr;
    }
    return CreateIFNode(QStringLiteral("VP_") + GetPOUName(), false, walk, init);
}
