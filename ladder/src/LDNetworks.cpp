// Networks of an LD body (before and after the clicked one, the empty tail
// network, the limit of 999) and the element commands behind the editor's
// insert commands: each makes one element and hands it to AddTotal.

#include "LDEdit.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>

#include <common/UiHost.h>

namespace {

void warnNetworkLimit()
{
    vp::ui::warning(nullptr, QStringLiteral("VireoplanV4"), QString::fromUtf8("网络节点不能超过999个!"));
}

}  // namespace

bool CLDPOU::IsAllowToAddNetwork(int firstPastedID, int count)
{
    const CLDElement* first = GetElement(firstPastedID);
    if (!first || first->GetKind() != LDNetwork)
        return true;
    const CLDElement* root = Root();
    if (!root || root->ChildCount() + count <= kMaxNetworks)
        return true;
    warnNetworkLimit();
    return false;
}

namespace {

bool addNetwork(CLDPOU* pou, bool after)
{
    CLDElement* root = pou->Root();
    // Without a root there is nothing to add to: that is no success.
    if (!root)
        return false;
    if (root->ChildCount() >= CLDPOU::kMaxNetworks) {
        warnNetworkLimit();
        return false;
    }
    CLDElement* network = pou->CreateElement(LDNetwork);
    CLDElement* assign = pou->CreateElement(LDAssign);
    network->AddChild(assign->GetID(), false);
    assign->SetParentID(network->GetID());
    if (root->ChildCount() > 0 && pou->CurrentElement()) {
        pou->PasteList() = {network->GetID()};
        return pou->AddTotal(after ? 3 : 0);
    }
    pou->UpDateHistory(root->GetID());
    if (after)
        root->AddChild(network->GetID(), true);
    else
        root->InsertChild(0, network->GetID());
    pou->AddEleItemToScene(network, true);
    pou->ClearChosenData(false);
    pou->SetCurrentElement(network);
    pou->SetChosenPart(1);
    pou->Selection().append(network->GetID());
    pou->SetSelectionNetwork(network->GetID());
    pou->CalcRelation();
    if (CLDScene* scene = pou->GetLDScene())
        scene->Shape();
    return true;
}

}  // namespace

bool CLDPOU::AddAfterNetWork()
{
    return addNetwork(this, true);
}

bool CLDPOU::AddBeforeNetWork()
{
    return addNetwork(this, false);
}

void CLDPOU::AddAssistTailNetwork(int networkID)
{
    const CLDElement* root = Root();
    if (!root || root->ChildCount() == 0 || root->GetChildID(root->ChildCount() - 1) != networkID)
        return;
    CLDElement* network = GetElement(networkID);
    const CLDElement* assign = network ? GetElement(network->GetChildID(0)) : nullptr;
    if (!assign || assign->ChildCount() == 0)
        return;
    const int current = m_nCurrentID;
    const int rangeEnd = m_nRangeEndID;
    const quint8 part = m_nChosenPart;
    const quint8 pin = m_nChosenPin;
    const int selNetwork = m_nSelectionNetwork;
    const QList<int> selection = m_selection;
    ClearChosenData(false);
    m_nCurrentID = networkID;
    m_nChosenPart = 1;
    m_nSelectionNetwork = networkID;
    m_selection = {networkID};
    AddAfterNetWork();
    ClearChosenData(false);
    m_nCurrentID = current;
    m_nRangeEndID = rangeEnd;
    m_nChosenPart = part;
    m_nChosenPin = pin;
    m_nSelectionNetwork = selNetwork;
    m_selection = selection;
}

namespace {

// The new element alone in the paste list, inserted in that direction.
bool insertNew(CLDPOU* pou, CLDElement* e, char direction)
{
    if (!e)
        return false;
    pou->PasteList() = {e->GetID()};
    return pou->AddTotal(direction);
}

}  // namespace

bool CLDPOU::AddLDContact()
{
    m_paste.clear();
    return insertNew(this, CreateElement(LDContact), 0);
}

bool CLDPOU::AddParalletContact(bool negated)
{
    m_paste.clear();
    auto* c = static_cast<CLDContact*>(CreateElement(LDContact));
    c->SetNegated(negated ? !c->IsNegated() : c->IsNegated());
    return insertNew(this, c, 3);
}

bool CLDPOU::AddOutput(char coilKind)
{
    auto make = [&]() {
        auto* coil = static_cast<CLDOutput*>(CreateElement(LDOutput));
        if (coilKind == 0)
            coil->SetNegated(true);
        else if (coilKind == 1 || coilKind == 2)
            coil->SetCoilKind(quint8(coilKind));
        return coil;
    };
    m_paste.clear();
    if (insertNew(this, make(), 1))
        return true;
    m_paste.clear();
    return insertNew(this, make(), 3);
}

bool CLDPOU::AddLDJump()
{
    m_paste.clear();
    return insertNew(this, CreateElement(LDJump), 3);
}

bool CLDPOU::AddLDReturn()
{
    m_paste.clear();
    return insertNew(this, CreateElement(LDReturn), 3);
}

bool CLDPOU::AddAssign()
{
    m_paste.clear();
    auto* w = static_cast<CLDBracket*>(CreateElement(LDBracket));
    w->AppendOutPin(QStringLiteral("???"));
    return insertNew(this, w, 0);
}

bool CLDPOU::AddLDBox(const QPoint& at, const QString& typeName, QGraphicsView* view)
{
    char direction = 1;
    if (CLDElement* clicked = CurrentElement()) {
        if (clicked->GetKind() == LDNetwork)
            direction = 0;
        const QRect r = clicked->GetRect().toRect();
        if (!r.contains(at)) {
            if (at.y() > r.top() + r.height())
                direction = 3;
            else if (at.x() > r.left() + r.width())
                direction = 1;
        }
    }
    m_paste.clear();
    CLDBox* box = MakeNewBox(typeName, view, QString());
    if (!box)
        return false;
    AddEleItemToScene(box, true);
    if (!insertNew(this, box, direction))
        return false;
    if (m_selection.isEmpty())
        return true;
    m_nChosenPart = 1;
    // The new box's type name is typed at once, as after a click on it.
    if (CLDScene* scene = GetLDScene()) {
        scene->m_bTextPress = true;
        scene->SetTypeNameHit(true);
        uchar part = m_nChosenPart;
        scene->EditText(box, part, m_nChosenPin);
        scene->m_nLastClickedID = box->GetID();
        scene->m_nLastClickedPart = part;
        scene->m_nLastClickedPin = m_nChosenPin;
    }
    if (m_pView && m_pView->viewport())
        m_pView->viewport()->update();
    return true;
}

bool CLDPOU::InsertNewBox(char direction, const QString& typeName, QGraphicsView* view)
{
    m_paste.clear();
    CLDBox* box = MakeNewBox(typeName, view, QString());
    if (!box)
        return false;
    AddEleItemToScene(box, true);
    const bool ok = insertNew(this, box, direction);
    if (ok && !m_selection.isEmpty())
        m_nChosenPart = 1;
    return ok;
}

bool CLDPOU::AddLDParallelBox(const QString& typeName, QGraphicsView* view)
{
    m_paste.clear();
    CLDBox* box = MakeNewBox(typeName, view, QString());
    if (!box)
        return false;
    AddEleItemToScene(box, true);
    return insertNew(this, box, 3);
}
