// How boxes and assignment elements are drawn, offline and online, and how
// they register their variables for monitoring and hand the power on.

#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/VpCodes.h>

#include <iec/CIECPOU.h>

#include <QPainter>

namespace {

// A text that is missing still gets a visible mark: an empty string comes back as the placeholder,
// anything else unchanged. Callers choose the colour by testing the original text, since the
// result no longer tells the two apart.
QString orPlaceholder(const QString& text, const char* placeholder)
{
    return text.isEmpty() ? QLatin1String(placeholder) : text;
}

// KKS and comment strings of a pin, or their placeholders.
void drawPinDisplays(QPainter* painter, CLDPin* pin, CLDPOU* pou)
{
    // Backgrounds go down first because the frame and the strings are drawn over them. An empty
    // rectangle means the string is not displayed, so its frame and text are skipped. Colour 10
    // marks a placeholder, 16 a real KKS text and 4 a real comment.
    FillRect(painter, pin->m_rcKKS, 0, GetLDColor(15));
    FillRect(painter, pin->m_rcComment, 0, GetLDColor(1));
    if (!pin->m_rcComment.isEmpty())
        DrawFrameRect(painter, pin->m_rcComment, 0, Qt::black);
    if (!pin->m_rcKKS.isEmpty())
        DrawElementText(painter, orPlaceholder(pin->GetKKSText(), "KKS"), pin->m_rcKKS, kAlignCentre,
                        pin->GetKKSText().isEmpty() ? GetLDColor(10) : GetLDColor(16), pou);
    if (!pin->m_rcComment.isEmpty())
        DrawElementText(painter, orPlaceholder(pin->GetCommentText(), "CMT"), pin->m_rcComment, kAlignCentre,
                        pin->GetCommentText().isEmpty() ? GetLDColor(10) : GetLDColor(4), pou);
}

// The operand with its online value, filled in the power colour while TRUE.
void drawOperand(QPainter* painter, CLDPin* pin, CLDPOU* pou, int u, bool centred)
{
    // A local copy is handed to GetTextAndColor and drawn afterwards, so whatever the call puts
    // into it reaches the screen while the pin keeps its own text.
    QString text = pin->GetText();
    bool fill = false;
    QColor colour = pou->GetTextAndColor(text, fill, pin->m_textInfo, false, pin->GetOnlineVar(), nullptr);
    if (!colour.isValid())
        colour = Qt::black;
    FillRect(painter, pin->m_rcOperand, 0, GetLDColor(3));
    // The power colour goes over the normal background and under the frame and the text, so this
    // order has to stay.
    if (fill)
        FillRect(painter, pin->m_rcOperand, 0, GetLDColor(12));
    if (!pin->m_rcOperand.isEmpty())
        DrawFrameRect(painter, pin->m_rcOperand, 0, Qt::black);
    // An operand no taller than one layout unit is centred even when the caller asked for left
    // alignment. With u = 20, a height of 20 is centred, while a height of 40 goes left unless
    // centred is set.
    const bool centre = centred || int(pin->m_rcOperand.height()) <= u;
    DrawElementText(painter, text, pin->m_rcOperand, centre ? kAlignCentre : kAlignLeft, colour, pou);
}

// The editor of a text found in the pin's operand stays over the operand.
void keepEditorOverPin(CLDPOU* pou, int box, int inPin, int outPin, CLDPin* pin)
{
    // One of the two pin numbers is -1, which tells EditRecordNames whether an input or an output
    // of the box is meant. The shift by 2 applies to the editor's rectangle alone, as translated
    // returns a copy.
    if (EditRecordNames(pou, box, inPin, outPin))
        KeepEditorOver(pou, pin->m_rcOperand.translated(2, 2), pin->GetText(), Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace

// Painting also updates state: it places the drop rectangles, writes back some instance texts,
// numbers the pins and stamps their owner, and relates linked elements to this box. Code that
// reads those fields sees what the last paint left there, so a step moved out of here needs
// another place that runs as often.
void CLDBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    const int u = pou->LDLayoutUnit();
    if (!m_bDetached) {
        // The first pin carries the drop mark if it is shown, otherwise the second one does, shown
        // or not. If neither exists, the previous rectangle stays. The marks are squares of u / 2:
        // the left one starts at the operand's corner, the right one ends at the operand's left
        // edge.
        const CLDInPin* left = GetInPin(0) && GetInPin(0)->m_bShown ? GetInPin(0) : GetInPin(1);
        const CLDOutPin* right = GetOutPin(0) && GetOutPin(0)->m_bShown ? GetOutPin(0) : GetOutPin(1);
        if (left)
            m_rectLeftDrop = QRectF(int(left->m_rcOperand.left()), int(left->m_rcOperand.top()), u / 2, u / 2);
        if (right)
            m_rectRightDrop =
                QRectF(int(right->m_rcOperand.left()) - u / 2, int(right->m_rcOperand.top()), u / 2, u / 2);
    }
    // Wires: the flow pins' wires carry the power colour online.
    const bool online = IsPOUOnline(pou);
    // Both indices start at 255, so a wire counts as a flow wire when its link matches an index
    // that GetFlowPinIndices reported.
    quint8 flowIn = 255, flowOut = 255;
    GetFlowPinIndices(flowIn, flowOut);
    const CLDElement* parent = pou->GetElement(m_nParentID);
    // -1 stands for a box without a parent and matches none of the kinds below, so neither of its
    // wires is coloured as a flow wire.
    const int pk = parent ? parent->GetKind() : -1;
    const bool structural = pk == LDAnd || pk == LDOr || pk == LDAssign;
    const CLDElement* grand = pk == LDBracket ? pou->GetElement(parent->GetParentID()) : nullptr;
    // The input wire also counts as flow when the box sits in a bracket directly below an
    // assignment. The output wire has no such exception and needs a structural parent.
    const bool inputFlowParent = structural || (grand && grand->GetKind() == LDAssign);
    // V is the length of the wire stub next to the frame and sets the size of the negation circle.
    // With u = 20 it is 6; the lower bound of 2 keeps the circle's diameter 2 * (V / 2) above zero
    // for small units.
    const int V = qMax(u / 3, 2);
    for (const LDLineSegment& l : m_lines) {
        QColor colour;
        qint8 width = 0;
        const bool inFlow = l.kind == 2 && l.link == flowIn && inputFlowParent;
        const bool outFlow = l.kind == 3 && l.link == flowOut && structural;
        if (online && (inFlow || outFlow)) {
            if ((inFlow && m_bPowerIn) || (outFlow && m_bPowerOut))
                colour = GetLDColor(12);
            // A flow wire is thick whenever the POU is online, with or without power; the power
            // shows in the colour alone.
            width = 2;
            CBaseDB* var = inFlow ? (GetInPin(l.link) ? GetInPin(l.link)->LookupVarDB(this, pou) : nullptr)
                                  : (GetOutPin(l.link) ? GetOutPin(l.link)->GetOnlineVar() : nullptr);
            // This test follows the power colour on purpose of precedence: grey replaces it when
            // GetManu is set, whether or not power flows.
            if (var && var->GetManu())
                colour = QColor(192, 192, 192);
        }
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, width, colour);
        // A pin's wire may consist of several segments, so the circle is tied to the one that
        // starts V left of the frame. With the frame at 100 and V = 6, that segment starts at 94
        // and the circle spans 94 to 100, touching the frame.
        if (l.kind == 2 && GetInPin(l.link) && GetInPin(l.link)->m_bNegated && l.x1 == int(m_rectFrame.left()) - V)
            DrawEllipse(painter, QRectF(l.x1, l.y1 - V / 2, 2 * (V / 2), 2 * (V / 2)), 0, colour);
        // The mirror case on the right: with the frame's edge at 200 and V = 6, the segment starts
        // at 207 and the circle spans 200 to 206.
        if (l.kind == 3 && GetOutPin(l.link) && GetOutPin(l.link)->m_bNegated &&
            l.x1 - 1 == int(m_rectFrame.right()) + V)
            DrawEllipse(painter, QRectF(l.x1 - 1 - 2 * (V / 2), l.y1 - V / 2, 2 * (V / 2), 2 * (V / 2)), 0, colour);
    }
    // Instance texts and the type name.
    QString instance = m_strInstance;
    bool fill = false;
    QColor instanceColour = pou->GetTextAndColor(instance, fill, m_textInfo, false, m_pInstanceVar, nullptr);
    if (!instanceColour.isValid())
        instanceColour = Qt::black;
    // The stored instance name is replaced for these two text types; for others the text from
    // GetTextAndColor is just displayed. A constant such as t#5s becomes T#5S, but not while the
    // project flag is 1, when the stored text is left alone.
    if (m_textInfo.GetTextType() == TextType::DirectAddress) {
        m_strInstance = instance;
    } else if (m_textInfo.GetTextType() == TextType::Const && CAppGlobalFunc::GetOnlineProjectFlag() != 1) {
        // A constant is kept in the one spelling the compiler and find see.
        instance = instance.toUpper();
        m_strInstance = instance;
    }
    FillRect(painter, m_rectInstKKS, 0, GetLDColor(15));
    if (!m_rectInstKKS.isEmpty())
        DrawElementText(painter, orPlaceholder(m_strInstKKS, "KKS"), m_rectInstKKS, kAlignCentre,
                        m_strInstKKS.isEmpty() ? GetLDColor(10) : GetLDColor(16), pou);
    FillRect(painter, m_rectInstComment, 0, GetLDColor(1));
    FillRect(painter, m_textRect, 0, GetLDColor(3));
    if (!m_rectInstComment.isEmpty())
        DrawElementText(painter, orPlaceholder(m_strInstComment, "CMT"), m_rectInstComment, kAlignCentre,
                        m_strInstComment.isEmpty() ? GetLDColor(10) : GetLDColor(4), pou);
    if (!m_textRect.isEmpty())
        DrawElementText(painter, instance, m_textRect, kAlignCentre, instanceColour, pou);
    DrawElementText(painter, m_strText, m_rectTypeName, kAlignCentre, GetLDColor(8), pou);
    // A text found while online keeps its editor over the field it lies in.
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 1 && EditRecordNames(pou, m_nID, -1, -1)) {
        const bool onInstance = pou->CurrentEdit().part == 5;  // the instance name's part
        KeepEditorOver(pou, onInstance ? m_textRect : m_rectTypeName, onInstance ? m_strInstance : m_strText,
                       Qt::AlignHCenter | Qt::AlignVCenter);
    }
    DrawFrameRect(painter, m_rectFrame, 0, Qt::black);
    for (int n = 0; n < m_inPins.size(); ++n) {
        CLDInPin* pin = m_inPins.at(n);
        // Index and owner are set before the test for shown pins, so hidden ones are up to date
        // too. The owner is what the pin's collect methods use to find this element.
        pin->m_nPinIndex = n;
        pin->m_nOwnerID = m_nID;
        if (!pin->m_bShown)
            continue;
        DrawElementText(painter, pin->GetPinName(), pin->m_rcName, kAlignLeft, PinNameColour(pin->GetPinName(), pou),
                        pou);
        // An input fed by another element has no operand of its own to draw. The child is told
        // which input it feeds, and the operand, its editor and the KKS and comment strings are
        // skipped; the pin name is already drawn.
        if (CLDElement* linked = pin->LinkedElement(pou)) {
            RelateChild(linked, n);
            continue;
        }
        drawOperand(painter, pin, pou, u, false);
        keepEditorOverPin(pou, m_nID, n, -1, pin);
        drawPinDisplays(painter, pin, pou);
    }
    for (int n = 0; n < m_outPins.size(); ++n) {
        CLDOutPin* pin = m_outPins.at(n);
        pin->m_nPinIndex = n;
        pin->m_nOwnerID = m_nID;
        if (!pin->m_bShown)
            continue;
        drawOperand(painter, pin, pou, u, true);
        DrawElementText(painter, pin->GetPinName(), pin->m_rcName, kAlignRight, PinNameColour(pin->GetPinName(), pou),
                        pou);
        keepEditorOverPin(pou, m_nID, -1, n, pin);
        drawPinDisplays(painter, pin, pou);
    }
    // Drop marks of a drag in progress.
    const QColor blue(0, 0, 255), red(255, 0, 0);
    switch (m_nDropState) {
    case 1:
    case 8:
        // Side 255 shows both marks in blue, side 0 turns the left one red and side 1 the right
        // one. With other sides nothing is drawn, so a drag elsewhere leaves the box unmarked.
        if (m_nDropSide == 0 || m_nDropSide == 1 || m_nDropSide == 255) {
            FillRect(painter, m_rectLeftDrop, 0, m_nDropSide == 0 ? red : blue);
            FillRect(painter, m_rectRightDrop, 0, m_nDropSide == 1 ? red : blue);
        }
        break;
    // States 6 and 7 use the right mark alone and differ in the side that turns it red: 1 for
    // state 6, 2 for state 7.
    case 6:
        if (m_nDropSide == 255 || m_nDropSide == 1)
            FillRect(painter, m_rectRightDrop, 0, m_nDropSide == 1 ? red : blue);
        break;
    case 7:
        if (m_nDropSide == 255 || m_nDropSide == 2)
            FillRect(painter, m_rectRightDrop, 0, m_nDropSide == 2 ? red : blue);
        break;
    default: break;
    }
}

QColor CLDBox::PinNameColour(const QString& pinName, CLDPOU* pou)
{
    // The colour belongs to the instance's member named like the pin, so the lookup is made for
    // function block boxes while online. Any failed step, including a member that is not found,
    // ends in black.
    if (m_nBoxType == LDBoxFB && pou->IsOnLine())
        if (CBaseDB* member = LookupInstanceMember(m_strInstance, pinName, pou); member && pou->IsVariableForced(member))
            return GetLDColor(11);
    return Qt::black;
}

bool CLDBox::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    if (!pou)
        return true;
    // The fill covers the inside of the frame, so the type name and the names of the shown pins
    // have to be drawn again on top of it. Wires and operands are not repeated.
    FillRect(painter, m_rectFrame, 0, colour);
    DrawElementText(painter, m_strText, m_rectTypeName, kAlignCentre, GetLDColor(8), pou);
    for (const CLDInPin* pin : qAsConst(m_inPins))
        if (pin->m_bShown)
            DrawElementText(painter, pin->GetPinName(), pin->m_rcName, kAlignLeft, PinNameColour(pin->GetPinName(), pou),
                            pou);
    for (const CLDOutPin* pin : qAsConst(m_outPins))
        if (pin->m_bShown)
            DrawElementText(painter, pin->GetPinName(), pin->m_rcName, kAlignRight,
                            PinNameColour(pin->GetPinName(), pou), pou);
    return true;
}

void CLDBox::collectPins(CLDPOU* pou, bool fbBody)
{
    // The flow output's variable shows the power; every shown pin its operand.
    quint8 in = 255, out = 255;
    // This registration does not look at m_bShown: CalcOnlineState reads the flow output's
    // variable even when its pin is hidden, so the variable has to be monitored either way.
    GetFlowPinIndices(in, out);
    if (CLDOutPin* pin = GetOutPin(out))
        if (CBaseDB* var = pin->LookupVarDB(this, pou))
            pou->SetVarInMonitorList(var);
    for (CLDInPin* pin : m_inPins)
        if (pin->m_bShown)
            fbBody ? pin->CollectFBOnlineVar(pou) : pin->CollectOnlineVar(pou);
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown)
            fbBody ? pin->CollectFBOnlineVar(pou) : pin->CollectOnlineVar(pou);
}

void CLDBox::CollectOnlineVar(CLDPOU* pou)
{
    // A text of type New has not been recognized yet, so that is done before the pins are
    // collected. The error text is dropped, and a failure does not keep the pins from being
    // collected.
    if (m_nBoxType == LDBoxFB && m_textInfo.GetTextType() == TextType::New) {
        QString error;
        RecognizeText(pou, error);
    }
    collectPins(pou, false);
}

void CLDBox::CollectFBOnlineVar(CLDPOU* pou)
{
    // The body of a function block shown through one of its instances.
    CBaseDB* father = MonitoredFBInstance(pou);
    // Without a monitored instance there is nothing to read the body's variables from, so neither
    // the box nor its pins are collected.
    if (!father)
        return;
    if (m_nBoxType == LDBoxFB) {
        if (m_textInfo.GetTextType() == TextType::New) {
            QString error;
            RecognizeText(pou, error);
        }
        // A local instance variable names a member of the block's type, so it is replaced by the
        // same member inside the monitored instance, which paint then uses through m_pInstanceVar.
        // Global ones need no such step. If the member is not found, the pins are not collected
        // either.
        if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo(); v && v->db && v->isGlobal == 0) {
            CBaseDB* member = nullptr;
            CIECPOU::GetFBInstanceSubVar(father, member, v->parent, v->db->GetName());
            if (!member)
                return;
            m_pInstanceVar = member;
        }
    }
    collectPins(pou, true);
}

void CLDBox::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF&)
{
    // The output is what the flow output's variable reads, not the input.
    quint8 in = 255, out = 255;
    GetFlowPinIndices(in, out);
    bool on = false;
    if (CLDOutPin* pin = GetOutPin(out))
        if (CBaseDB* var = pin->LookupVarDB(this, pou)) {
            const QString value = var->GetOnlineValue();
            // Negation swaps the text that counts as power: TRUE gives power on a plain pin, FALSE
            // on a negated one. The two comparisons are spelled out so that any other text, such
            // as an empty value, means no power even on a negated pin.
            on = (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 && !pin->m_bNegated) ||
                 (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 && pin->m_bNegated);
        }
    // The input state is merely kept for paint, which colours the input wire from it; it has no
    // influence on powerOut.
    m_bPowerIn = powerIn;
    m_bPowerOut = on;
    powerOut = on;
}

void CLDBox::CollectDirectVarInfo(CLDPOU* pou)
{
    for (CLDInPin* pin : m_inPins)
        if (pin->m_bShown) {
            // The walk descends through linked inputs, so nested elements are covered by one call
            // on the outer box.
            if (CLDElement* linked = pin->LinkedElement(pou))
                linked->CollectDirectVarInfo(pou);
            else
                pin->CollectDirectVarInfo(pou);
        }
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown)
            pin->CollectDirectVarInfo(pou);
}

// ---------------------------------------------------------------------------
// Pins online
// ---------------------------------------------------------------------------

void CLDPin::CollectOnlineVar(CLDPOU* pou)
{
    // The result is kept for the drawing code, which passes it to GetTextAndColor. The false flag
    // marks the plain case; CollectFBOnlineVar passes true for a function block's body. A null pou
    // gives a null owner here and is passed on.
    m_pOnlineVar = CollectOnlineOperand(m_strText, m_textInfo, pou, false, pou ? pou->GetElement(m_nOwnerID) : nullptr);
}

void CLDPin::CollectFBOnlineVar(CLDPOU* pou)
{
    m_pOnlineVar = CollectOnlineOperand(m_strText, m_textInfo, pou, true, pou ? pou->GetElement(m_nOwnerID) : nullptr);
}

void CLDPin::CollectDirectVarInfo(CLDPOU* pou)
{
    // Recognition has to come first: a text still of type New would match neither of the types
    // tested below and its address would be missed.
    if (m_textInfo.GetTextType() == TextType::New) {
        QString error;
        RecognizeText(pou, error);
    }
    const int type = m_textInfo.GetTextType();
    if (type == TextType::Variable || type == TextType::DirectAddress)
        pou->CollectDirectAddressInfo(m_textInfo);
}

void CLDInPin::CollectOnlineVar(CLDPOU* pou)
{
    if (CLDElement* linked = LinkedElement(pou)) {
        // The pin's own variable is cleared so that no pointer from a time before the link
        // remains. The linked element then registers its variables in place of the operand.
        m_pOnlineVar = nullptr;
        linked->CollectOnlineVar(pou);
        return;
    }
    CLDPin::CollectOnlineVar(pou);
}

void CLDInPin::CollectFBOnlineVar(CLDPOU* pou)
{
    if (CLDElement* linked = LinkedElement(pou)) {
        m_pOnlineVar = nullptr;
        linked->CollectFBOnlineVar(pou);
        return;
    }
    CLDPin::CollectFBOnlineVar(pou);
}

// ---------------------------------------------------------------------------
// Assignment element
// ---------------------------------------------------------------------------

void CLDBracket::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    const int u = pou->LDLayoutUnit();
    // With u = 20, k is 6 and h is 3, giving circles 6 wide. The lower bound of 2 keeps h at 1 or
    // more, so the circle stays visible for small units.
    const int k = qMax(u / 3, 2);
    const int h = k / 2;
    for (const LDLineSegment& l : m_lines) {
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, 0, Qt::black);
        // The input circle ends where the segment starts and the output circle begins where its
        // segment ends, so both lie outside the line drawn. A link of -1 belongs to no output pin
        // and gets no circle.
        if (l.kind == 2 && m_pInPin && m_pInPin->m_bNegated)
            DrawEllipse(painter, QRectF(l.x1 - 2 * h, l.y1 - h, 2 * h, 2 * h), 0, Qt::black);
        if (l.kind == 3 && l.link != -1)
            if (CLDOutPin* pin = GetOutPin(l.link); pin && pin->m_bNegated)
                DrawEllipse(painter, QRectF(l.x2, l.y2 - h, 2 * h, 2 * h), 0, Qt::black);
    }
    m_pJunction->m_nOwnerID = m_nID;
    // Shared by the input and the outputs. Unlike a box's operand, it has no frame and no
    // background of its own unless the value asks for the power colour.
    auto operand = [&](CLDPin* pin, qint8 alignment, int inPin, int outPin) {
        QString text = pin->GetText();
        bool fill = false;
        QColor colour = pou->GetTextAndColor(text, fill, pin->m_textInfo, false, pin->GetOnlineVar(), nullptr);
        if (!colour.isValid())
            colour = Qt::black;
        if (fill)
            FillRect(painter, pin->m_rcOperand, 0, GetLDColor(12));
        DrawElementText(painter, text, pin->m_rcOperand, alignment, colour, pou);
        if (EditRecordNames(pou, m_nID, inPin, outPin))
            KeepEditorOver(pou, pin->m_rcOperand, text, Qt::AlignHCenter | Qt::AlignVCenter);
    };
    // The input's text is drawn by the bracket in mode 2 and when nothing is linked to it. With u
    // = 20, an operand up to 21 high counts as one line and is aligned right, towards the wire; a
    // taller one goes left.
    if (m_nMode == 2 && m_pInPin && !m_pInPin->LinkedElement(pou)) {
        m_pInPin->m_nOwnerID = m_nID;
        operand(m_pInPin, u >= int(m_pInPin->m_rcOperand.height()) - 1 ? kAlignRight : kAlignLeft, 0, -1);
    }
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown)
            operand(pin, kAlignLeft, -1, pin->m_nPinIndex);
}

bool CLDBracket::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    // In mode 1 the highlight is passed to the linked box. In other modes, or without a box,
    // nothing is drawn, yet the result is still true.
    if (m_nMode == 1)
        if (CLDBox* box = LinkedBox(pou))
            box->PaintHighlight(painter, pou, colour);
    return true;
}

QRectF CLDBracket::boundingRect() const
{
    // Qt uses this rectangle to decide what to repaint, so m_rect has to enclose everything paint
    // draws, including circles and operands.
    return m_rect;
}

void CLDBracket::CollectOnlineVar(CLDPOU* pou)
{
    // In mode 1 the linked box does all the collecting and the bracket's own pins are left out,
    // also when no box is found.
    if (m_nMode == 1) {
        if (CLDBox* box = LinkedBox(pou))
            box->CollectOnlineVar(pou);
        return;
    }
    if (m_pInPin)
        m_pInPin->CollectOnlineVar(pou);
    // Every output is collected, shown or not, whereas a box skips its hidden pins.
    for (CLDOutPin* pin : m_outPins)
        pin->CollectOnlineVar(pou);
}

void CLDBracket::CollectFBOnlineVar(CLDPOU* pou)
{
    // The same split by mode as in CollectOnlineVar, with the calls that resolve variables through
    // the monitored instance.
    if (m_nMode == 1) {
        if (CLDBox* box = LinkedBox(pou))
            box->CollectFBOnlineVar(pou);
        return;
    }
    if (m_pInPin)
        m_pInPin->CollectFBOnlineVar(pou);
    for (CLDOutPin* pin : m_outPins)
        pin->CollectFBOnlineVar(pou);
}

void CLDBracket::CollectDirectVarInfo(CLDPOU* pou)
{
    if (m_nMode == 1) {
        if (CLDBox* box = LinkedBox(pou))
            box->CollectDirectVarInfo(pou);
        return;
    }
    if (m_pInPin) {
        // The link is tested here because CLDPin::CollectDirectVarInfo looks at the pin's own text
        // alone; the online collectors make this test inside CLDInPin.
        if (CLDElement* linked = m_pInPin->LinkedElement(pou))
            linked->CollectDirectVarInfo(pou);
        else
            m_pInPin->CollectDirectVarInfo(pou);
    }
    for (CLDOutPin* pin : m_outPins)
        pin->CollectDirectVarInfo(pou);
}
