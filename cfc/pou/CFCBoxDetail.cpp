// Looking behind a box or a variable of the chart: "查看" opens the type's
// chart bound to the instance, the online double click writes a value or
// shows a structure.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CModifyTextEdit.h>

#include <common/UiHost.h>
#include <iec/CPOUDetail.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <varmodel/CDlgVarDetail.h>

namespace {

// The type IDs 9, 11 and 24 go to the detail window in ShowBoxDetail, all others to the write
// dialog. The pointer is used unchecked, so v must not be null.
bool compound(const CBaseDB* v)
{
    const int t = v->GetTypeID();
    return t == 9 || t == 11 || t == 24;
}

CPOU* pouNamed(const QString& name)
{
    // A missing station and a failed lookup both end in null, so callers need a single test.
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = nullptr;
    return station && station->POUs().Lookup(name, pou) ? pou : nullptr;
}

// The type a box names: the project's POU, else a user function block of a
// library (whose chart shows an instance as well).
CPOU* boxTypeNamed(const QString& name)
{
    // The project is asked first, so its POU wins over a library block of the same name.
    if (CPOU* pou = pouNamed(name))
        return pou;
    CPOU* library = nullptr;
    // Only a result of exactly 1 counts as found; with any other result null is returned, whatever
    // was put into library.
    return CAppGlobalFunc::IsUserFBTypeInLibrary(name, library) == 1 ? library : nullptr;
}

}  // namespace

// Builds the name that reaches the box's instance from outside the chart. An instance T1 declared
// in program MAIN gives "MAIN.T1", one that is not declared there gives plain "T1", and an empty
// string means that no instance can be named.
QString CCFCPOU::InstancePathOf(CCFCBox* box) const
{
    const QString I = box->GetInstanceName();
    const int type = GetPOUType();
    const bool child = type == 3 || type == 4;
    CPOU* father = GetFatherPOU();
    // A POU of type 3 or 4 puts its father's name in front, its own only when it has no father.
    const QString owner = child && father ? father->GetPOUName() : GetPOUName();
    const CTextInfoVariable* detail = box->GetTextInfo()->GetVariableInfo();
    if (detail && detail->accessKind == 2) {
        // Along the member path: the first part that is no member decides.
        const CTextInfoVariable* part = detail;
        // Access kinds 2, 2, 0 along the parents stop at the third part and give the owner's path;
        // 2, 3 gives the bare name. A chain that runs out while still at kind 2 leaves part null
        // and falls through to the empty result.
        while (part && part->accessKind == 2)
            part = part->parent;
        if (part && part->accessKind == 0)
            return owner + QLatin1Char('.') + I;
        if (part && part->accessKind == 3)
            return I;
        return QString();  // never decided: no binding
    }
    if (IsDefinedInPRGPOU(I))
        return owner + QLatin1Char('.') + I;
    // The name was not found in this POU, so a father of type 0 is asked next. Unknown there too,
    // it stays unbound instead of passing for a global name.
    if (child && father && father->GetPOUType() == 0)
        return father->IsDefinedInPRGPOU(I) ? father->GetPOUName() + QLatin1Char('.') + I : QString();
    return I;
}

// Binds the type to the clicked instance first and opens its chart last, in GotoTypeDefinition.
// Debug mode, a block's chart and a program's chart each bind in their own way; where the instance
// variable is needed and cannot be found, the method returns and no chart opens.
void CCFCPOU::OnBoxView()
{
    auto* box = qobject_cast<CCFCBox*>(GetSingleSelectElement());
    if (!box)
        return;
    const QString T = box->GetElementText().toUpper();
    const QString I = box->GetInstanceName();
    CPOU* Q = boxTypeNamed(T);
    CStation* station = CAppGlobalFunc::GetStation();
    const int type = GetPOUType();
    CPOU* father = GetFatherPOU();
    // The kind of the POU that owns the variables. A child without a father gets -1, which matches
    // neither the block case nor the program case, so its type opens without a new binding.
    const int context = (type == 3 || type == 4) ? (father ? father->GetPOUType() : -1) : type;
    // The box may not have its variable until its instance text has been recognised, so this is
    // done on demand. The result can still be null and has to be tested.
    auto ensureVar = [this, box]() {
        if (!box->GetBoxVar())
            box->RecognizeInstanceText(this);
        return box->GetBoxVar();
    };
    if (station && station->GetIsDebugMode()) {
        // Stopped at a breakpoint inside the type: the instance on top of the
        // call stack is the one shown.
        if (Q && CAppGlobalFunc::IsCurrentDebugPOU(Q))
            Q->SetFBInstanceName(CAppGlobalFunc::GetStackTopFBInsName());
    } else if (context == 1) {
        if (Q && box->GetBoxKind() == 1) {
            CBaseDB* var = ensureVar();
            if (!var)
                return;
            if (CBaseDB* M = GetFBOnlineFather()) {
                const CTextInfoVariable* detail = box->GetTextInfo()->GetVariableInfo();
                const bool global = detail && detail->isGlobal == 1;
                // The path grows by one level with each step inward: in a chart shown as MAIN.A,
                // the box B binds its type to "MAIN.A.B". A global instance B stays "B".
                Q->SetFBInstanceName(global ? I : GetFBInstanceName() + QLatin1Char('.') + I);
                // The online father has to be the member inside the monitored instance; var alone
                // is the declaration found from the chart's text and does not say which instance
                // is being watched.
                if (M->inherits("CFunctionBlockDB"))
                    Q->SetFBOnlineFather(MemberOfMonitoredInstance(M, I, var, box->GetTextInfo()));
            }
        }
    } else if (context == 0) {
        // With the program not called there is no instance to watch, so both parts of an earlier
        // binding are cleared and the chart does not show old ones.
        if (!IsPOUCalled() && Q) {
            Q->SetFBOnlineFather(nullptr);
            Q->SetFBInstanceName(QString());
        } else if (Q && box->GetBoxKind() == 1) {
            CBaseDB* var = ensureVar();
            if (!var)
                return;
            const CTextInfoVariable* detail = box->GetTextInfo()->GetVariableInfo();
            if (detail && detail->isGlobal == 1)
                Q->SetFBInstanceName(InstancePathOf(box));
            Q->SetFBOnlineFather(var);
        }
    }
    GotoTypeDefinition(T);
}

// Goes through the selected elements that lie in the visible area and writes or shows each one's
// variable. A continue passes to the next element, while a return ends the run for the whole
// selection.
void CCFCPOU::ShowBoxDetail()
{
    if (!m_pView)
        return;
    const QRectF v = m_pView->visibleRect();
    const int type = GetPOUType();
    CPOU* father = GetFatherPOU();
    const bool child = type == 3 || type == 4;
    const int context = child ? (father ? father->GetPOUType() : -1) : type;
    const QString pouName = child && father ? father->GetPOUName() : GetPOUName();
    CEditorMainWinBase* main = nullptr;
    CAppGlobalFunc::GetMainWin(main);
    // False comes back only for the read-only refusal, and the callers then stop, so the message
    // appears once and not for each selected element. Offline the answer is true although nothing
    // was written.
    auto write = [this, type](CBaseDB* var, bool output) {
        if (!IsOnLine() || !CanBeOnLine())
            return true;
        if (output && type == 0 && GetPOUReadOnlyOrRW() == 1) {
            vp::ui::information(nullptr, QStringLiteral("提示"),
                                QStringLiteral("POU:%1只读,禁止调试变量").arg(GetPOUName()));
            return false;
        }
        CDlgWriteVar dialog(var, true, nullptr);
        vp::ui::host().exec(&dialog);
        return true;
    };
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (!e->GetBoundingRect().intersects(v) || !e->IsSelected())
            continue;
        auto* in = qobject_cast<CCFCInput*>(e);
        auto* out = qobject_cast<CCFCOutput*>(e);
        if (in || out) {
            // This skips only inputs and outputs. Boxes further on in the list can still show
            // their structure while the idle flag is set.
            if (CAppGlobalFunc::GetOnLineIdleFlag())
                continue;
            CBaseDB* m = in ? in->GetOnLineVar(this) : out->GetOnLineVar(this);
            const int kind = e->GetTextInfo()->GetTextType();
            // A missing variable ends the whole run for text kind 4, but only skips the element
            // for other kinds.
            if (!m) {
                if (kind == 4)
                    return;
                continue;
            }
            if (kind == 11)
                continue;
            CBaseDB* var = nullptr;
            if (context == 0) {
                // In a program the variable found is already the one to use. In a block it has to
                // be exchanged for the monitored instance's own.
                var = m;
            } else if (CBaseDB* M = child ? (father ? father->GetFBOnlineFather() : nullptr) : GetFBOnlineFather()) {
                // The monitored instance's own member, as the chart shows it;
                // an output of an action or transition names it by the
                // recognised text.
                const QString name = child && out ? e->GetTextInfo()->GetText() : e->GetElementText();
                // Three ways are tried in order: the member looked up by name, then for kind 4 the
                // resolved member path, then for kinds 6 and 7 the variable as found. If none
                // fits, var stays null and the element is skipped.
                CBaseDB* member = nullptr;
                if (M->inherits("CFunctionBlockDB") && M->Lookup(name, member) && member)
                    var = member;
                else if (kind == 4)
                    var = MemberOfMonitoredInstance(M, name, m, e->GetTextInfo());
                else if (kind == 6 || kind == 7)
                    var = m;
            }
            if (!var)
                continue;
            // A structured variable has no single value to type in, so its parts are shown
            // instead.
            if (compound(var)) {
                CDlgVarDetail::LookupDetail(var, main, pouName, e->GetElementText());
            } else if (!write(var, out != nullptr)) {
                return;
            }
        } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
            CBaseDB* var = box->GetBoxVar();
            if (box->GetBoxKind() != 1 || !var)
                continue;
            if (compound(var)) {
                if (CAppGlobalFunc::GetOnLineIdleFlag() || type != 2) {
                    // Inside a block monitored through an instance the members
                    // shown are that instance's.
                    CBaseDB* M = child && father && father->GetPOUType() == 1 ? father->GetFBOnlineFather()
                                                                                : GetFBOnlineFather();
                    if (M && M->inherits("CFunctionBlockDB")) {
                        const QString I = box->GetInstanceName();
                        // When the monitored instance has no such member, the box's own variable
                        // is kept and shown.
                        if (CBaseDB* own = MemberOfMonitoredInstance(M, I, var, box->GetTextInfo()))
                            var = own;
                    }
                    CDlgVarDetail::LookupDetail(var, main, GetPOUName(), box->GetInstanceName());
                }
            } else if (type != 2 && !write(var, true)) {
                return;
            }
        }
    }
}

void CCFCPOU::DealWithPOUDetailOnLButtonDBClick(const QPoint& p)
{
    // CheckEditStateAndSetCurrentNode has to run before GetCurrentNode, as it makes the field
    // under the click the current one.
    if (!m_pPOUDetail || !m_pView || !m_pPOUDetail->CheckEditStateAndSetCurrentNode(p))
        return;
    tag_POUDetailRectNode* field = m_pPOUDetail->GetCurrentNode();
    if (!field)
        return;
    m_bDetailEdit = true;
    // An editor still open is removed first, so m_pEditCtrl never has to stand for two of them.
    if (m_pEditCtrl) {
        m_pEditCtrl->close();
        delete m_pEditCtrl.data();
        m_pEditCtrl = nullptr;
    }
    const QRect r = field->rect;
    auto* edit = new CModifyTextEdit(m_pView);
    m_pEditCtrl = edit;
    // The editor starts one pixel inside the field. QRect::right() is left + width - 1, so a field
    // 100 wide gives an editor width of 99.
    edit->InitEdit(this, r.left() + 1, r.top() + 1, r.right() - r.left(), r.bottom() - r.top());
    edit->show();
    // The scene position is taken after InitEdit has been given the place, because it is derived
    // from the widget's own position under the present scroll and zoom.
    edit->SetScenePos(m_pView->mapToScene(edit->pos()).toPoint());
    if (!field->text.isEmpty()) {
        edit->setPlainText(field->text);
        // With the old text selected, the first key typed replaces it.
        edit->selectAll();
    }
}

// Ends the editing begun by the double click. The text must be copied into the field before the
// editor is deleted, and the current node is cleared last because it says which field receives the
// text.
void CCFCPOU::DealWithPOUDetailOnLButtonDown()
{
    m_bDetailEdit = false;
    tag_POUDetailRectNode* field = m_pPOUDetail ? m_pPOUDetail->GetCurrentNode() : nullptr;
    if (field && m_pEditCtrl)
        field->text = m_pEditCtrl->toPlainText();
    if (m_pEditCtrl) {
        m_pEditCtrl->close();
        delete m_pEditCtrl.data();
        m_pEditCtrl = nullptr;
    }
    if (m_pPOUDetail)
        m_pPOUDetail->SetCurrentNode(nullptr);
    SetPOUChanged(true);
}
