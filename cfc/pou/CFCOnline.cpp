// Online monitoring of a chart: only what the view shows is registered, and
// registered again whenever the visible part changes.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>

#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <sharedinfo/COptionsInfo.h>
#include <sharedinfo/CGlobalFunc.h>

namespace {

// Holds for type ids 9, 11 and 24, which CollectVisiblePODVars skips and RegisterVisibleVar keeps
// out of m_collected. It dereferences v, so callers test for null first.
bool compound(const CBaseDB* v)
{
    const int t = v->GetTypeID();
    return t == 9 || t == 11 || t == 24;
}

}  // namespace

void CCFCPOU::SetOnLineShape()
{
    for (CCFCElement* e : qAsConst(m_elements))
        e->LayoutOnLine(this);
}

void CCFCPOU::ResetInputOutputElementOffLineShape()
{
    for (CCFCElement* e : qAsConst(m_elements))
        if (e->inherits("CCFCInput") || e->inherits("CCFCOutput"))
            e->LayoutOffLine(this);
}

void CCFCPOU::CollectVisiblePODVars()
{
    // Leaving here also skips the closing ClearInvisibleOnlineVar, so m_collected and the earlier
    // registrations are not touched.
    if (!m_pView || CAppGlobalFunc::IsCompiledByConsole())
        return;
    const QRectF v = m_pView->visibleRect();
    const int type = GetPOUType();
    CPOU* father = GetFatherPOU();
    // A POU of type 3 or 4 takes its context from its father: under a type 0 father it counts as
    // program, and its variables are registered directly.
    const bool program = type == 0 || ((type == 3 || type == 4) && father && father->GetPOUType() == 0);
    // Stays null for a program. For type 3 or 4 under another kind of father, the POU's own online
    // father is just a condition; the instance used is the father's.
    CBaseDB* instance = nullptr;
    if (type == 1)
        instance = GetFBOnlineFather();
    else if ((type == 3 || type == 4) && father && father->GetPOUType() != 0 && GetFBOnlineFather())
        instance = father->GetFBOnlineFather();
    // Must be empty before the walk, because RegisterVisibleVar passes over variables it already
    // contains.
    m_collected.clear();
    auto add = [this](CBaseDB* var) { RegisterVisibleVar(var); };
    for (CCFCElement* e : qAsConst(m_drawList)) {
        if (!e->GetBoundingRect().intersects(v))
            continue;
        // A box registers the variables behind its output pins itself; in a
        // function its pins have none, so it registers nothing there.
        if (auto* box = qobject_cast<CCFCBox*>(e)) {
            box->CollectVisiblePODVars(this);
            continue;
        }
        auto* in = qobject_cast<CCFCInput*>(e);
        auto* out = qobject_cast<CCFCOutput*>(e);
        if (!in && !out)
            continue;
        CBaseDB* m = in ? in->GetOnLineVar(this) : out->GetOnLineVar(this);
        const int kind = e->GetTextInfo()->GetTextType();
        if (!m) {
            // No variable was resolved. Kind 4 is then handed on as text, with a null instance in
            // a program; other kinds register nothing.
            if (kind == 4 && (program || instance))
                AddArrayMonitorInfo(e->GetElementText(), instance, e->GetTextInfo());
            continue;
        }
        if (compound(m) || kind == 11)
            continue;
        if (program) {
            add(m);
        } else if (instance) {
            // The value shown is the monitored instance's member, so that is
            // what is registered (a global keeps its own record).
            CBaseDB* member = nullptr;
            // The instance is asked by name first, whatever the kind. On a miss, kind 4 searches
            // further, kinds 6 and 7 register the resolved variable itself, and other kinds are
            // dropped.
            if (instance->Lookup(e->GetTextInfo()->GetText(), member) && member)
                add(member);
            else if (kind == 4)
                add(MemberOfMonitoredInstance(instance, e->GetTextInfo()->GetText(), m, e->GetTextInfo()));
            else if (kind == 6 || kind == 7)
                add(m);
        }
        // A function or a block without instance registers no inputs or
        // outputs.
    }
    // Releases what the previous collection registered.
    ClearInvisibleOnlineVar();
}

// Tried in this order: without an instance var itself is returned; then a member called name in a
// CFunctionBlockDB; then var again if the text detail marks it global; last a sub variable found
// by var's own name. With a null var that last step returns null.
CBaseDB* CCFCPOU::MemberOfMonitoredInstance(CBaseDB* instance, const QString& name, CBaseDB* var,
                                            const CElementTextInfo* info)
{
    if (!instance)
        return var;
    CBaseDB* member = nullptr;
    if (instance->inherits("CFunctionBlockDB") && instance->Lookup(name, member) && member)
        return member;
    const CTextInfoVariable* detail = info ? info->GetVariableInfo() : nullptr;
    if (detail && detail->isGlobal == 1)
        return var;
    CBaseDB* sub = nullptr;
    if (var)
        CIECPOU::GetFBInstanceSubVar(instance, sub, detail ? detail->parent : nullptr, var->GetName());
    return sub;
}

// AddOnLineVarToList receives the variable on each call, even a null, compound or repeated one;
// m_collected takes it once, if it is neither null nor compound.
void CCFCPOU::RegisterVisibleVar(CBaseDB* var)
{
    AddOnLineVarToList(var);
    if (var && !compound(var) && !m_collected.contains(var))
        m_collected << var;
}

// Walks m_elements, not the draw list, so boxes outside the visible part are included.
// RemoveOnLineTempVarItem walks the same map, which keeps the two calls matched.
void CCFCPOU::AddOnLineTempVarItem()
{
    for (CCFCElement* e : qAsConst(m_elements))
        if (auto* box = qobject_cast<CCFCBox*>(e))
            box->AddOnLineTempVarItems(this);
}

void CCFCPOU::RemoveOnLineTempVarItem()
{
    for (CCFCElement* e : qAsConst(m_elements))
        if (auto* box = qobject_cast<CCFCBox*>(e))
            box->RemoveOnLineTempVarItems(this);
}

void CCFCPOU::ResetEditPosWhenOnLine()
{
    CCFCElement* e = m_pEditedElement;
    if (!e || !(e->inherits("CCFCInput") || e->inherits("CCFCOutput")) || e->GetEditState() != 1)
        return;
    const QRectF r = e->GetTextRect();
    // QRect counts both corner points, so its width is br.x - tl.x + 1. For an input with text
    // from (100,40) to (180,60) and no comment or by-name display, the corners become (101,41) and
    // (178,59): 78 x 19, and the edit is resized to 79 x 24.
    QPoint tl = r.topLeft().toPoint() + QPoint(1, 1);
    QPoint br = r.bottomRight().toPoint();
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    const bool comment = o && o->GetIECShowComment();
    const bool byName = o && o->GetIECShowByName();
    if (e->inherits("CCFCInput"))
        br.rx() -= 1;
    if (!comment && !byName)
        br.rx() -= 1;
    if (!comment || (o && o->GetIECDIRMode() == 1))
        br.ry() -= 1;
    if (m_pEditCtrl && m_pEditCtrl->isVisible() && m_pView) {
        const QRect edit(tl, br);
        m_pEditCtrl->resize(int(edit.width() + 1), int(edit.height() + 5));
        m_pEditCtrl->SetScenePos(m_pView->mapToScene(m_pEditCtrl->pos()).toPoint());
    }
}

// A box answers just for its instance name; a point elsewhere on it goes on to the next element.
// The first hit wins, and no hit gives an empty string.
QString CCFCPOU::GetElementTextToGetTipContent(qreal x, qreal y) const
{
    const QPointF p(x, y);
    for (CCFCElement* e : m_elements) {
        if (auto* box = qobject_cast<CCFCBox*>(e)) {
            if (box->GetInstanceNameRect().contains(p))
                return box->GetInstanceName();
        } else if ((e->inherits("CCFCInput") || e->inherits("CCFCOutput")) && e->GetTextRect().contains(p)) {
            return e->GetElementText();
        }
    }
    return QString();
}
