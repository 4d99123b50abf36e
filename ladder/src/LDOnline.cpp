// Online monitoring of an LD body: the variables of the visible networks
// are registered (nothing else), operand texts are shown with their values
// and in the colours of their state, and going offline releases every
// registration.

#include <ladder/CLDPOU.h>

#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VpCodes.h>

#include <QRegularExpression>

namespace {

// The operands of a box's or an assignment element's shown pins; an input
// pin with an element linked into it has none (that element is collected
// itself).
QStringList shownPinOperands(const CLDElement* e, CLDPOU* pou)
{
    QStringList operands;
    auto in = [&](const CLDInPin* pin) {
        if (pin && pin->m_bShown && !pin->LinkedElement(pou))
            operands << pin->GetText();
    };
    auto out = [&](const QList<CLDOutPin*>& pins) {
        for (const CLDOutPin* pin : pins)
            if (pin->m_bShown)
                operands << pin->GetText();
    };
    if (const auto* box = qobject_cast<const CLDBox*>(e)) {
        for (const CLDInPin* pin : box->InPins())
            in(pin);
        out(box->OutPins());
    } else if (const auto* bracket = qobject_cast<const CLDBracket*>(e)) {
        in(bracket->GetInPin());
        out(bracket->OutPins());
    }
    return operands;
}

}  // namespace

void CLDPOU::SetVarInMonitorList(CBaseDB* var)
{
    AddOnLineVarToList(var);
}

void CLDPOU::CollectOnLineData(const QRectF& visible)
{
    if (CAppGlobalFunc::IsCompiledByConsole())
        return;
    CLDElement* root = Root();
    if (!root)
        return;
    QSet<int> shown;
    for (int id : root->Children()) {
        auto* network = qobject_cast<CLDNetwork*>(GetElement(id));
        if (network && network->IsInVerticalRange(visible))
            shown.insert(id);
    }
    const quint8 type = GetPOUType();
    const CPOU* owner = (type == vp::PouType::Action || type == vp::PouType::Transition) && GetFatherPOU()
                            ? GetFatherPOU()
                            : this;
    const quint8 ownerType = owner->GetPOUType();
    if (ownerType == vp::PouType::Program || ownerType == vp::PouType::FunctionBlock) {
        const bool fb = ownerType == vp::PouType::FunctionBlock;
        m_unfolded.clear();
        for (CLDElement* e : qAsConst(m_elements)) {
            if (e->IsDetached() || !shown.contains(e->GetNetworkID()))
                continue;
            UnFoldArray(e->GetInLogic());
            UnFoldArray(e->GetOutLogic());
            // A coil's target stands in no logic text, nor does a pin's
            // operand: the array elements they name are monitored too.
            if (e->GetKind() == LDContact || e->GetKind() == LDOutput)
                UnFoldArray(e->GetText());
            for (const QString& operand : shownPinOperands(e, this))
                UnFoldArray(operand);
            if (fb)
                e->CollectFBOnlineVar(this);
            else
                e->CollectOnlineVar(this);
        }
    }
    // What the previous collection registered and this one did not is released.
    ClearInvisibleOnlineVar();
}

void CLDPOU::UnFoldArray(const QString& logic)
{
    // Every name followed by a subscript: "arr[3]", "s.a[i]", "x[1,2]".
    static const QRegularExpression subscripted(QStringLiteral(R"(([A-Za-z_][A-Za-z0-9_.]*)\s*\[([^\[\]]*)\])"));
    auto it = subscripted.globalMatch(logic);
    while (it.hasNext()) {
        const QString text = it.next().captured(0).trimmed();
        const QString key = OperandMonitorKey(text, this);
        if (m_unfolded.contains(key))
            continue;
        CElementTextInfo info;
        CBaseDB* found = nullptr;
        RecognizeData(text, &info, found);
        const CTextInfoVariable* var = info.GetVariableInfo();
        if (info.GetTextType() != TextType::Variable || !var || var->accessKind != AccessKind::ArrayElement)
            continue;
        m_unfolded.insert(key);
        AddArrayOnlineVar(key, &info, GetPOUType() == vp::PouType::FunctionBlock ? GetFBOnlineFather() : nullptr);
    }
}

void CLDPOU::AddArrayOnlineVar(const QString& name, CElementTextInfo* info, const CBaseDB* variable)
{
    AddArrayMonitorInfo(name, variable, info);
}

void CLDPOU::RemoveAllOnlineData()
{
    // Both the registrations of the last collection and those waiting to be
    // released go.
    CommClearLastOnlineVar();
    CommClearLastOnlineVar();
    RemoveAllOnLineVarOfList();
    m_unfolded.clear();
}

void CLDPOU::RemoveDirectVar()
{
    for (auto it = m_directElements.cbegin(); it != m_directElements.cend(); ++it) {
        // Reached by ID: only what the store holds now, attached.
        CLDElement* e = GetElement(it.key());
        if (!e || e->IsDetached())
            continue;
        auto direct = [&](const QString& text) {
            CElementTextInfo info;
            CBaseDB* found = nullptr;
            RecognizeData(text, &info, found);
            return info.GetTextType() == TextType::DirectAddress;
        };
        if (auto* box = qobject_cast<CLDBox*>(e)) {
            for (CLDInPin* pin : box->InPins())
                if (pin->m_bShown && direct(pin->GetText()))
                    pin->m_pOnlineVar = nullptr;
            for (CLDOutPin* pin : box->OutPins())
                if (pin->m_bShown && direct(pin->GetText()))
                    pin->m_pOnlineVar = nullptr;
        } else if (auto* operand = qobject_cast<CLDOperandElement*>(e)) {
            if (direct(operand->GetText()))
                operand->ClearOnlineVar();
        }
    }
    m_directElements.clear();
}

void CLDPOU::ClearElementVar()
{
    for (CLDElement* e : qAsConst(m_elements)) {
        if (e->IsDetached())
            continue;
        if (auto* box = qobject_cast<CLDBox*>(e)) {
            box->ClearInstanceVar();
            for (CLDInPin* pin : box->InPins())
                pin->m_pOnlineVar = nullptr;
            for (int i = 1; i < box->OutPins().size(); ++i)
                box->OutPins().at(i)->m_pOnlineVar = nullptr;
        } else if (auto* bracket = qobject_cast<CLDBracket*>(e)) {
            if (bracket->GetMode() != 2)
                continue;
            if (bracket->GetInPin())
                bracket->GetInPin()->m_pOnlineVar = nullptr;
            // Its output pins are its targets (the junction is kept apart),
            // unlike a box's, whose first is ENO.
            for (CLDOutPin* pin : bracket->OutPins())
                pin->m_pOnlineVar = nullptr;
        } else if (auto* operand = qobject_cast<CLDOperandElement*>(e)) {
            operand->ClearOnlineVar();
        }
    }
}

QColor CLDPOU::GetTextAndColor(QString& text, bool& fill, const CElementTextInfo& info, bool, CBaseDB* variable,
                               CBaseDB*)
{
    fill = false;
    const int type = info.GetTextType();
    if (type == TextType::DirectAddress)
        text = text.toUpper();
    if (type == TextType::Const) {
        // Only the digits after the base are respelled: a typed prefix such
        // as dword# keeps its case.
        const int base = text.indexOf(QLatin1String("16#"));
        if (base >= 0)
            text = text.left(base + 3) + text.mid(base + 3).toUpper();
    }
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 1 && CanBeOnLine()) {
        CBaseDB* v = type == TextType::Variable || type == TextType::DirectAddress ? variable : nullptr;
        QColor colour = GetOnlineValueColor(type, text, this);
        // A variable without an object of its own (a computed subscript), or
        // one the caller holds none for, is shown by its monitor record.
        if (IsUnboundVarText(text, this) || (!v && type == TextType::Variable)) {
            const CArrayMonitorInfo* record = LookupOperandMonitorRecord(text, this);
            if (record && !record->GetOnlineValue().isEmpty()) {
                colour = QColor(0, 0, 0);
                text += QLatin1Char('=') + record->GetOnlineValue();
                if (text.section(QLatin1Char('='), 1).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                    fill = true;
                    colour = QColor(255, 255, 255);
                }
                text += QLatin1String("  ");
            }
            return colour;
        }
        if (v) {
            const int id = v->GetTypeID();
            if (CIECDataTypeInfo::IsSimpleType(id) || id == DT_STRING || id == DT_ENUM || id == DT_POINTER) {
                if (!v->GetOnlineValue().isEmpty()) {
                    text += QLatin1Char('=') + v->GetOnlineValue();
                    colour = GetOnlineValueColor(type, text, this);
                    if (colour == GetLDColor(12)) {
                        fill = true;
                        colour = QColor(255, 255, 255);
                    }
                    text += QLatin1String("  ");
                }
                if (IsVariableForced(v))
                    colour = GetLDColor(11);
                if (v->IsDebugVar())
                    text = QLatin1Char(' ') + text + QLatin1String("  <") + v->GetDebugValue() + QLatin1String("> ");
            } else if (IsVariableForced(v)) {
                colour = GetLDColor(11);
            }
        }
        return colour;
    }
    if (GetPOUType() == vp::PouType::Transition && text.compare(QLatin1String("TRANS"), Qt::CaseInsensitive) == 0)
        return GetLDColor(8);
    // The elements recognise their texts when they change and at every
    // synchronisation: that recognition gives the colour (every layout pass
    // asks for every operand, so nothing is recognised here).
    return GetOnlineValueColor(type, text, this);
}
