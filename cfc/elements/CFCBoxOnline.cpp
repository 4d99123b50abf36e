// The box while its POU is online: lines and pins in the energy colour when
// they carry TRUE, forced instances and pins in the forced colour, and the
// value items beside the output pins.
#include <cfc/CFCBox.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/CIECPOU.h>
#include <projdata/CBaseDB.h>

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QPainter>

namespace {

bool compound(const CBaseDB* v)
{
    const int t = v->GetTypeID();
    return t == 9 || t == 11 || t == 24;
}

// Only the word TRUE counts, in upper or lower case; a value of 1 does not, which is why
// DrawOnLine handles it in a branch of its own.
bool isTrue(const QString& value)
{
    return value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- CCFCOnLineTempVar ------------------------------------------------------------------

CCFCOnLineTempVar::CCFCOnLineTempVar(const QRectF& rect, const QString& text, const QFont& font)
    : m_strText(text), m_font(font)
{
    setRect(rect);
    setZValue(20);
}

void CCFCOnLineTempVar::SetText(const QString& text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    update();
}

void CCFCOnLineTempVar::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setBrush(QBrush(QColor(255, 255, 255)));
    painter->setFont(m_font);
    painter->drawRect(rect());
    painter->drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter, m_strText);
}

// --- CCFCBox ----------------------------------------------------------------------------

CBaseDB* CCFCBox::MonitoredInstance(CCFCPOU* pou)
{
    if (m_nBoxKind != FunctionBlock)
        return nullptr;
    const int context = PinContext(pou);
    if (context == 0)
        return m_pBoxVar;
    if (context != 1)
        return nullptr;
    // A null POU has given -1 above, so pou can be used here. POU types 3 and 4 take the online
    // instance of their father.
    CPOU* owner = (pou->GetPOUType() == 3 || pou->GetPOUType() == 4) && pou->GetFatherPOU() ? pou->GetFatherPOU() : pou;
    CBaseDB* f = owner->GetFBOnlineFather();
    if (!f || !f->inherits("CFunctionBlockDB"))
        return nullptr;
    // The instance is first looked for by name inside the monitored block. Only if that fails does
    // the recognised text decide: a global instance is the box's variable itself, any other is
    // searched for from the block.
    CBaseDB* s = nullptr;
    if (f->Lookup(m_strInstanceName, s) && s)
        return s;
    CTextInfoVariable* detail = m_textInfo.GetVariableInfo();
    if (m_textInfo.GetTextType() != TextType::Variable || !detail || !m_pBoxVar)
        return nullptr;
    if (detail->isGlobal == 1)
        return m_pBoxVar;
    // Cleared again, so that a call that sets nothing gives null.
    s = nullptr;
    CIECPOU::GetFBInstanceSubVar(f, s, detail, m_pBoxVar->GetName());
    return s;
}

void CCFCBox::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    ResetPinLineShapes(pou);
    DrawFrame(painter, pou, true);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        if (!pin->IsVisible())
            continue;
        CBaseDB* v = GetOnlineVarOfOutputPin(pin, pou);
        pin->SetVar(v);
        const int type = v ? v->GetTypeID() : -1;
        if (type == 0 || type == 12) {
            // Negation flips the result: TRUE at a negated pin is off, FALSE at a negated pin is
            // on.
            const bool on = isTrue(v->GetOnlineValue()) != pin->IsNegate();
            pin->SetOnlineTrue(on);
            pin->SetTargetsOnlineTrue(on, pou);
            pin->SetLinesOnlineTrue(on);
        } else if (type == 2 && v->GetOnlineValue() == QLatin1String("1")) {
            // A BYTE 1 lights only the lines that end at a BOOL input.
            for (CCFCLine* line : pin->GetLines()) {
                const bool on = line->IsBoolTarget(pou) && !pin->IsNegate();
                pin->SetOnlineTrue(on);
                line->SetTargetOnlineTrue(on, pou);
                line->SetOnlineTrue(on);
            }
        } else {
            // Without this an earlier drawing's colour would stay on the pin, its lines and their
            // target pins.
            pin->SetOnlineTrue(false);
            pin->SetTargetsOnlineTrue(false, pou);
            pin->SetLinesOnlineTrue(false);
        }
        pin->DrawOnLine(painter, pou, this);
        // The target pins have just got a new state and may belong to boxes drawn before this one,
        // so they are drawn again here.
        for (CCFCLine* line : pin->GetLines())
            if (CCFCInputPin* target = CCFCOutputPin::TargetPin(pou, line))
                if (target->IsVisible())
                    target->DrawStrokeAndName(painter, pou);
    }
    for (CCFCInputPin* pin : qAsConst(m_inputPins)) {
        if (!pin->IsVisible())
            continue;
        pin->SetVar(GetOnlineVarOfInputPin(pin, pou));
        pin->DrawOnLine(painter, pou, this);
    }
    DrawExecuteOrder(painter, pou);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

void CCFCBox::CollectVisiblePODVars(CCFCPOU* pou)
{
    if (!pou)
        return;
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        if (CBaseDB* v = GetOnlineVarOfOutputPin(pin, pou))
            if (!compound(v))
                pou->RegisterVisibleVar(v);
}

void CCFCBox::AddOnLineTempVarItems(CCFCPOU* pou)
{
    if (!pou)
        return;
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        // The map is keyed by pin name, so a second call adds nothing for a pin that has its item.
        // A new item is empty and without size until RefreshOnLineTempVarItems fills it; if there
        // is no scene yet, it also joins the scene there.
        if (!pin->IsVisible() || m_onlineItems.contains(pin->GetPinName()) || !GetOnlineVarOfOutputPin(pin, pou))
            continue;
        auto* item = new CCFCOnLineTempVar(QRectF(), QString(), pou->GetFont());
        m_onlineItems.insert(pin->GetPinName(), item);
        if (QGraphicsScene* scene = pou->GetCFCScene())
            scene->addItem(item);
    }
}

void CCFCBox::RemoveOnLineTempVarItems(CCFCPOU*)
{
    // The item leaves whatever scene holds it: the POU may have a new scene
    // or none by now.
    for (CCFCOnLineTempVar* item : qAsConst(m_onlineItems)) {
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    // The pointers are dead now; with the map empty, AddOnLineTempVarItems can make new items.
    m_onlineItems.clear();
}

void CCFCBox::RefreshOnLineTempVarItems(CCFCPOU* pou)
{
    if (!pou)
        return;
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        if (!pin->IsVisible())
            continue;
        CCFCOnLineTempVar* item = m_onlineItems.value(pin->GetPinName());
        CBaseDB* v = GetOnlineVarOfOutputPin(pin, pou);
        if (!item || !v || compound(v))
            continue;
        const QRectF r = pin->GetPinRect();
        const qreal x = r.x() + 2;
        // The item starts a quarter of the pin's height below its top, with a font of half that
        // height. For y 100 and height 20, y becomes 100 + 20 - 15 = 105, the font size 10 and the
        // item 20 high.
        const qreal y = r.y() + r.height() - r.height() * 3 * 0.25;
        QFont font = pou->GetFont();
        const int size = int(r.height() * 0.5);
        // A pin lower than 2 gives size 0, which QFont does not accept; the POU's font size stays.
        if (size > 0)
            font.setPointSize(size);
        const QString value = v->GetOnlineValue();
        const QRect bounds = QFontMetrics(font).boundingRect(value);
        // QRect::right() is left plus width minus 1, so this is the width: left 0 and right 29
        // give 30, and the item gets 32.
        const qreal w = bounds.right() - bounds.left() + 1;
        QGraphicsScene* scene = pou->GetCFCScene();
        if (scene && item->scene() != scene)
            scene->addItem(item);
        item->setRect(QRectF(x, y, int(w + 2), size + 10));
        item->SetText(value);
    }
}
