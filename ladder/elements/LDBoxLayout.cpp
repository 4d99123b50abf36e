// The geometry of boxes and assignment elements: sizes from the measured
// texts, positions, line records and hit tests. Everything in scene units
// from the layout unit u; integer conversions truncate toward zero.

#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/LDHelpers.h>

#include "LDOptions.h"

#include <projdata/CAppGlobalFunc.h>

namespace {

// True for the text types whose comment line is suppressed: constants of three kinds and direct
// addresses. Both the pin texts and the instance comment of a box use this test.
bool isOperandOrConstant(int type)
{
    return type == TextType::Const || type == TextType::StringConst || type == TextType::EnumConst ||
           type == TextType::DirectAddress;
}

// The displayed operand of a pin; addresses and constants are stored in
// their normal form while offline.
QString displayedOperand(CLDPin* pin, CLDPOU* pou, bool storeNormalForm)
{
    // GetTextAndColor works on this local copy and on the pin's text info, so the type has to be
    // read after the call. With storeNormalForm set and the project offline, the converted text is
    // written back to the pin, which means that measuring can change the stored operand.
    QString text = pin->GetText();
    bool fill = false;
    pou->GetTextAndColor(text, fill, pin->m_textInfo, true, pin->GetOnlineVar(), nullptr);
    const int type = pin->m_textInfo.GetTextType();
    if (storeNormalForm && (type == TextType::DirectAddress || type == TextType::Const) &&
        !CAppGlobalFunc::GetOnlineProjectFlag())
        pin->SetText(text);
    return text;
}

// Height of one pin row inside the frame: the name on one side against comment plus operand on the
// other, plus a gap of 2. Heights of 10 for the name, 10 for the operand and 8 for the comment
// give 20. CalcBodySize sums this value and CalcPosition steps by it, so both must keep using the
// same function or the rows leave the frame.
int rowHeight(const CLDPin* pin)
{
    return qMax(int(pin->m_rcName.height()), int(pin->m_rcComment.height()) + int(pin->m_rcOperand.height())) + 2;
}

// The power wire side of a pin that carries the flow: no operand.
void clearFlowPin(CLDPin* pin)
{
    // The emptied rectangles take no width beside the box and add no height to the pin row. The
    // texts are overwritten as well, so an operand entered earlier is lost once the pin carries
    // the flow or has an element linked to it.
    QRectF_clear(pin->m_rcOperand);
    pin->SetText(QStringLiteral("???"));
    QRectF_clear(pin->m_rcComment);
    pin->SetCommentText(QString());
    QRectF_clear(pin->m_rcKKS);
    pin->SetKKSText(QStringLiteral("???"));
}

// Measures operand, KKS and comment of a pin without a wire. The operand comes first because
// displayedOperand refreshes the text info on which the visibility tests below depend.
void measureOperandPin(CLDPin* pin, CLDPOU* pou, int u)
{
    const QString text = displayedOperand(pin, pou, true);
    pou->RectForText(pin->m_rcOperand, text, -1, u, 3 * u, true);
    pou->RectForText(pin->m_rcKKS, pin->GetKKSText(), -1, u, 3 * u, false);
    pou->RectForText(pin->m_rcComment, pin->GetCommentText(), -1, u, 3 * u, false);
    const int type = pin->m_textInfo.GetTextType();
    // The comment needs its option and a pin that is neither constant nor direct address. The KKS
    // text is less strict: a direct address keeps it, and TextType::Const alone rules it out.
    if (!(ldoptions::showComment() && !isOperandOrConstant(type)))
        QRectF_clear(pin->m_rcComment);
    if (!(ldoptions::showKKS() && type != TextType::Const))
        QRectF_clear(pin->m_rcKKS);
    // The operand line and the comment line below it end equally wide.
    QRectF& op = pin->m_rcOperand;
    QRectF& kks = pin->m_rcKKS;
    QRectF& comment = pin->m_rcComment;
    // With left edges at 0, a KKS width of 20 and an operand of 30 against a comment of 40 widen
    // the comment to 50. Against a comment of 70 the operand grows to 50 instead, so that KKS and
    // operand together reach 70.
    if (int(kks.width()) + int(op.width()) > int(comment.width()))
        comment.setWidth(int(op.left() + op.width()) + int(kks.left() + kks.width()) - comment.left());
    else
        op.setWidth(int(comment.left() + comment.width()) - int(kks.left() + kks.width()) - op.left());
}

}  // namespace

// ---------------------------------------------------------------------------
// Box
// ---------------------------------------------------------------------------

void CLDBox::CalcBodySize(CLDPOU* pou)
{
    // Sizes the frame from the type name and the pin rows. It also edits the program: it fills in
    // missing pin names, resets texts of wired pins and can remove a linked element. It needs
    // m_nTextWidth, so CalcSize computes the instance texts first.
    const int u = pou->LDLayoutUnit();
    const int nameW = int(m_rectTypeName.width());
    const int headH = int(m_rectTypeName.height() + 4.0);
    int leftW = int(2.5 * u), rightW = int(2.5 * u);
    int inH = 0, outH = 0;
    for (int p = 0; p < m_inPins.size(); ++p) {
        CLDInPin* pin = m_inPins.at(p);
        // A hidden pin gets no row. The later passes skip it by the same flag, so the row
        // positions stay in step with the height summed here.
        if (!pin->m_bShown) {
            QRectF_clear(pin->m_rcName);
            QRectF_clear(pin->m_rcOperand);
            continue;
        }
        // The default name depends on the position in the list and is stored in the pin, so it is
        // generated once and then kept.
        if (pin->GetPinName().isEmpty())
            pin->SetPinName(DefaultInputPinName(p));
        pou->RectForText(pin->m_rcName, pin->GetPinName(), -1, u, u, false);
        const bool flow = IsFlowPin(2, pin->m_nPinIndex, pou);
        CLDElement* linked = pin->LinkedElement(pou);
        if (flow || linked) {
            clearFlowPin(pin);
            if (flow && linked) {
                // The power wire feeds the flow pin: what was linked into it goes.
                pou->RemoveElement(linked, true);
                // The link is cleared in both its forms, ID and pointer, so that the pin keeps no
                // reference to the element just removed. CalcPinExtents asks for the linked
                // element again later in the same pass.
                pin->SetLinkElementID(-1);
                pin->SetElementPtr(nullptr);
            }
        } else {
            measureOperandPin(pin, pou, u);
        }
        leftW = qMax(leftW, int(pin->m_rcName.width()));
        // For a linked pin this is just the name height plus 2, since its operand and comment are
        // empty. The height of the linked element itself is accounted for in CalcPinExtents.
        inH += rowHeight(pin);
    }
    quint8 firstIn = 255, firstOut = 255;
    GetFlowPinIndices(firstIn, firstOut);
    for (int p = 0; p < m_outPins.size(); ++p) {
        CLDOutPin* pin = m_outPins.at(p);
        if (!pin->m_bShown) {
            QRectF_clear(pin->m_rcName);
            QRectF_clear(pin->m_rcOperand);
            continue;
        }
        if (pin->GetPinName().isEmpty())
            pin->SetPinName(DefaultOutputPinName(p));
        pou->RectForText(pin->m_rcName, pin->GetPinName(), -1, u, u, false);
        if (pin->m_nPinIndex == firstOut)
            clearFlowPin(pin);
        else
            measureOperandPin(pin, pou, u);
        rightW = qMax(rightW, int(pin->m_rcName.width()));
        outH += rowHeight(pin);
    }
    // Both name columns get the wider of the two widths. With columns of 25 and 40 and a type name
    // of 60, the width is 2 * 40 + 2 + 4 = 86; an instance text width of 120 would raise it to
    // 120. The height follows the taller pin column, not the sum of both.
    const int colW = qMax(leftW, rightW);
    const int H = qMax(inH, outH);
    const int W = qMax(qMax(nameW, 2 * colW + 2) + 4, m_nTextWidth);
    m_rectFrame = QRectF(0, 0, W, headH + H);
}

void CLDBox::CalcPinExtents(CLDPOU* pou)
{
    const int u = pou->LDLayoutUnit();
    // Distance from the top of the element to the power line, the same sum that CalcSize uses for
    // m_nAbove. The loop below adds the rows of unlinked pins until the first linked pin is
    // reached.
    int topH = int(m_rectTypeName.height()) + u / 2 + int(m_textRect.height()) + int(m_rectInstComment.height()) +
               int(m_rectInstKKS.height()) + 4;
    int outMax = 0, inMax = 0, stack = 0, aboveMax = 0, bodyBelow = 0;
    bool first = true;
    for (CLDOutPin* pin : m_outPins) {
        if (!pin->m_bShown)
            continue;
        pin->m_rcMark = QRectF(0, 0, u, u / 4);
        const int w = int(pin->m_rcKKS.width()) + int(pin->m_rcOperand.width());
        outMax = qMax(outMax, w);
        // CalcPosition reads this width back to find how far the output texts reach.
        pin->m_rcExtent.setWidth(w);
    }
    for (CLDInPin* pin : m_inPins) {
        if (!pin->m_bShown)
            continue;
        pin->m_rcMark = QRectF(0, 0, u, u / 4);
        inMax = qMax(inMax, int(pin->m_rcKKS.width()) + int(pin->m_rcOperand.width()) + u / 4);
    }
    quint8 firstIn = 255, firstOut = 255;
    GetFlowPinIndices(firstIn, firstOut);
    const bool underBracket = !IsParentNotBracket(pou);
    int inExt = inMax;
    bool anyLinked = false;
    for (CLDInPin* pin : m_inPins) {
        if (!pin->m_bShown)
            continue;
        if (CLDElement* linked = pin->LinkedElement(pou)) {
            anyLinked = true;
            // The linked element must be measured before its rectangle and its height above the
            // power line are used. This recursion sizes the whole nested tree from the inside out.
            linked->CalcSize(pou);
            if (first) {
                aboveMax = qMax(topH, linked->GetAbove());
                // The part of the body below the row of the first linked pin. With a frame of 100,
                // no instance texts and topH at 36 after one unlinked row, 64 remain. The total
                // height later takes the larger of this and the stack of linked elements.
                bodyBelow = int(int(m_rectInstComment.height()) + m_rectFrame.height() + int(m_textRect.height()) +
                                int(m_rectInstKKS.height()) - topH);
                // A flow element under a bracket is aligned by its power line and not by its top,
                // so just its lower part counts. For a height of 50 with 20 above the line: -2 -
                // 20 + 50 + 2 = 30.
                if (underBracket && pin->m_nPinIndex == firstIn)
                    stack += -2 - linked->GetAbove();
                first = false;
            }
            pin->m_rcLink = linked->GetRect();
            stack = int(stack + linked->GetRect().height()) + 2;
            // The extra 10 per remaining pin staggers the vertical wires so that they do not
            // coincide. With three pins, index 0 gets 30 and index 2 gets 10, so earlier pins turn
            // further to the left. inMax keeps the wires clear of the operand texts of the other
            // pins.
            pin->m_rcLink.setWidth(int(linked->GetRect().width()) + inMax + 10 * (m_inPins.size() - pin->m_nPinIndex));
            inExt = qMax(inExt, int(pin->m_rcLink.width()));
        } else {
            if (first)
                topH += rowHeight(pin);
            pin->m_rcLink = QRectF(0, 0, int(pin->m_rcKKS.width()) + int(pin->m_rcOperand.width()) + u / 4,
                                   int(pin->m_rcComment.height()) + int(pin->m_rcOperand.height()));
        }
    }
    // One more unit for the pin stubs between the frame and the texts.
    if (!m_inPins.isEmpty())
        inExt += u;
    if (!m_outPins.isEmpty())
        outMax += u;
    // With linked elements, the space above and below the first linked row is added up separately,
    // because a nested element can reach beyond the body in either direction. Otherwise the frame
    // and its instance texts are the full height.
    const double height = anyLinked ? aboveMax + qMax(bodyBelow, stack)
                                    : int(m_rectFrame.height()) + int(m_rectInstComment.height()) +
                                          m_textRect.height() + m_rectInstKKS.height();
    m_rect = QRectF(0, 0, int(m_rectFrame.width()) + inExt + outMax, height);
    if (!underBracket)
        m_rect.setHeight(m_rect.height() + u / 2);
}

// Measures the box and the elements linked to it; positions come later from CalcPosition, which
// relies on the sizes stored here. The order is fixed: instance texts, then body, then pin
// extents, since each step reads the rectangles of the one before.
bool CLDBox::CalcSize(CLDPOU* pou)
{
    // Qt requires this call before the bounding rectangle of a graphics item changes, and
    // boundingRect is derived from m_rect.
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    m_nTextWidth = 0;
    QRectF_clear(m_rectInstComment);
    QRectF_clear(m_rectInstKKS);
    QRectF_clear(m_textRect);
    if (m_nBoxType == LDBoxFB) {
        pou->RectForText(m_rectInstComment, m_strInstComment, -1, u, 5 * u, false);
        pou->RectForText(m_rectInstKKS, m_strInstKKS, -1, u, 5 * u, false);
        pou->RectForText(m_textRect, m_strInstance, -1, u, 5 * u, false);
    }
    const int type = m_textInfo.GetTextType();
    auto applyOptions = [&] {
        if (!(ldoptions::showFBKKS() && type != TextType::Const))
            QRectF_clear(m_rectInstKKS);
        if (!(ldoptions::showComment() && !isOperandOrConstant(type)))
            QRectF_clear(m_rectInstComment);
    };
    applyOptions();
    m_nTextWidth = qMax(int(m_textRect.width()), qMax(int(m_rectInstComment.width()), int(m_rectInstKKS.width())));
    // Gives the three instance texts a common right edge, so widths of 80, 50 and 0 all become 80.
    // This also widens texts that are switched off, which is why the options are applied a second
    // time afterwards.
    for (QRectF* r : {&m_textRect, &m_rectInstComment, &m_rectInstKKS})
        r->setWidth(m_nTextWidth - r->left());
    applyOptions();
    if (m_nBoxType != LDBoxFB)
        QRectF_clear(m_textRect);
    pou->RectForText(m_rectTypeName, m_strText, -1, u, u, false);
    CalcBodySize(pou);
    CalcPinExtents(pou);
    m_nAbove = int(m_rectInstKKS.height()) + int(m_rectTypeName.height()) + int(m_rectInstComment.height()) +
               int(m_textRect.height()) + u / 2 + 4;
    quint8 firstIn = 255, firstOut = 255;
    GetFlowPinIndices(firstIn, firstOut);
    // An element nested at the flow input may need more room above the power line than the box
    // itself. Raising m_nAbove moves the frame down in CalcPosition so that both share one line.
    if (CLDInPin* pin = GetInPin(firstIn))
        if (CLDElement* linked = pin->LinkedElement(pou))
            m_nAbove = qMax(m_nAbove, linked->GetAbove());
    m_nBelow = int(m_rect.height()) - m_nAbove;
    return true;
}

// Places the box with its top left corner at x, y and rebuilds the line records. CalcSize must
// have run before, because the widths and m_nAbove are taken from it.
bool CLDBox::CalcPosition(int x, int y, CLDPOU* pou)
{
    // Lines are added anew on each call, so the old ones have to go first or they would pile up.
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    int inExt = 0, outExt = 0;
    for (const CLDInPin* pin : m_inPins)
        if (pin->m_bShown)
            inExt = qMax(inExt, int(pin->m_rcLink.width()));
    for (const CLDOutPin* pin : m_outPins)
        if (pin->m_bShown)
            outExt = qMax(outExt, int(pin->m_rcExtent.width()));
    outExt += u;
    // Chosen so that the first pin row lands exactly m_nAbove below y. With u = 8, a type name
    // height of 12 and m_nAbove = 40, the frame starts at y + 20, and powerLine below comes to y +
    // 20 + 4 + 12 + 4 = y + 40. Both formulas have to change together.
    const int top = m_nAbove - u / 2 - int(m_rectTypeName.height()) - 4;
    const int fx = u + inExt + x, fy = y + top;
    MoveRectTo(fx, fy, m_rectFrame);
    const int cx = fx + int(0.5 * m_rectFrame.width());
    MoveRectTo(cx - int(0.5 * m_rectInstComment.width()), y, m_rectInstComment);
    MoveRectTo(cx - int(0.5 * m_rectInstKKS.width()), fy - (int(m_rectInstKKS.height()) + int(m_textRect.height())),
               m_rectInstKKS);
    MoveRectTo(cx - int(0.5 * m_textRect.width()), fy - int(m_textRect.height()), m_textRect);
    MoveRectTo(cx - int(0.5 * m_rectTypeName.width()), fy, m_rectTypeName);

    const CLDElement* parent = pou->GetElement(m_nParentID);
    const bool underBracket = parent && parent->GetKind() == LDBracket;
    quint8 firstIn = 255, firstOut = 255;
    GetFlowPinIndices(firstIn, firstOut);
    const int lx = int(m_rectFrame.left());
    const int powerLine = int(m_rectFrame.top()) + u / 2 + int(m_rectTypeName.height()) + 4;
    int row = powerLine;
    int nextY = 0;
    bool firstLinked = true;
    for (CLDInPin* pin : m_inPins) {
        if (!pin->m_bShown)
            continue;
        // Continues the wire from the pin stub to x - 1, one unit past the left edge, so that it
        // meets what lies before the box.
        if (IsFlowPin(2, pin->m_nPinIndex, pou))
            AddLine(2, qint8(pin->m_nPinIndex), lx - u, row, lx - (u + inExt + 1), row);
        // A negated pin leaves a gap between frame and stub: a third of u, but at least 2 so that
        // it stays visible in small layouts. u = 12 gives 4, u = 3 gives 2.
        const int r = pin->m_bNegated ? qMax(2, u / 3) : 0;
        AddLine(2, qint8(pin->m_nPinIndex), lx - r, row, lx - u, row);
        MoveRectTo(lx - u, row - 2, pin->m_rcMark);
        MoveRectTo(lx + 2, row - u / 2, pin->m_rcName);
        MoveRectTo(lx - int(pin->m_rcOperand.width()) - u, row - u / 2, pin->m_rcOperand);
        MoveRectTo(lx - int(pin->m_rcKKS.width()) - int(pin->m_rcOperand.width()) - u, row - u / 2, pin->m_rcKKS);
        MoveRectTo(int(lx - u - pin->m_rcComment.width()), row + int(pin->m_rcOperand.height()) / 2, pin->m_rcComment);
        if (CLDElement* linked = pin->LinkedElement(pou)) {
            const int ex = lx - int(pin->m_rcLink.width()) - u + 1;
            const bool nestedFlow = underBracket && pin->m_nPinIndex == firstIn;
            // The first linked element starts at its pin row, or under a bracket so far above it
            // that its own power line falls on the row. Later ones are stacked below the previous
            // one with a gap of 2, whatever row their pin has.
            int ey = firstLinked ? (nestedFlow ? row - linked->GetAbove() : row) : nextY;
            firstLinked = false;
            linked->CalcPosition(ex, ey, pou);
            // Removes the width of the linked element from the reserved width, which leaves the
            // staggered distance set in CalcPinExtents. The vertical wire therefore stands at the
            // right edge of the linked element.
            const int xe = (lx - u) - (int(pin->m_rcLink.width()) - int(linked->GetRect().width()));
            AddLine(4, qint8(pin->m_nPinIndex), lx - u, row, xe, row);
            // Joins the power line of the linked element to the pin row. A nested flow element is
            // already level with its pin and needs no vertical piece.
            if (!nestedFlow)
                AddLine(4, qint8(pin->m_nPinIndex), xe, ey + linked->GetAbove(), xe, row);
            nextY = int(ey + linked->GetRect().height()) + 2;
        }
        row += rowHeight(pin);
    }
    const int rx = int(m_rectFrame.left()) + int(m_rectFrame.width() + 1.0);
    // Inside these parents the wire of the flow output is drawn on past the operand area to reach
    // the next element. Under a bracket, the bracket draws that piece itself.
    const bool inRung = parent && (parent->GetKind() == LDOr || parent->GetKind() == LDAnd || parent->GetKind() == LDAssign);
    row = powerLine;
    for (CLDOutPin* pin : m_outPins) {
        if (!pin->m_bShown)
            continue;
        if (inRung && pin->m_nPinIndex == firstOut)
            AddLine(3, qint8(pin->m_nPinIndex), rx + u, row, rx + u + outExt, row);
        const int r = pin->m_bNegated ? qMax(2, u / 3) : 0;
        AddLine(3, qint8(pin->m_nPinIndex), rx + r, row, rx + u, row);
        // The mark gets a fixed height of 4 here, replacing the u / 4 from CalcPinExtents. Its
        // right edge matters beyond hit tests: CLDBracket::CalcPosition starts its connecting wire
        // there.
        pin->m_rcMark = QRectF(0, 0, u, 4);
        MoveRectTo(rx, row - 2, pin->m_rcMark);
        MoveRectTo(rx - int(pin->m_rcName.width()) - 2, row - u / 2, pin->m_rcName);
        MoveRectTo(rx + u, row - u / 2, pin->m_rcOperand);
        MoveRectTo(rx + int(pin->m_rcOperand.width()) + u, row - u / 2, pin->m_rcKKS);
        MoveRectTo(rx + u, row + int(pin->m_rcOperand.height()) / 2, pin->m_rcComment);
        row += rowHeight(pin);
    }
    return true;
}

QRectF CLDBox::boundingRect() const
{
    const int u = m_pPOU ? m_pPOU->LDLayoutUnit() : 0;
    // One unit wider than m_rect, because the flow output wire can run past the right edge.
    // Without a POU there is no layout unit and the plain rectangle is returned.
    return QRectF(m_rect.x(), m_rect.y(), m_rect.width() + u, m_rect.height());
}

// Reports the part hit, the element ID and the pin index. The order decides overlaps: the frame
// comes before the pins, so a click on a pin name inside the frame selects the box.
bool CLDBox::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    if (!IsPointInRect(x, y, m_rect))
        return false;
    auto own = [&](char p) {
        part = p;
        id = m_nID;
        // 255 marks a hit on the box itself and not on one of its pins.
        pinIndex = char(255);
        return true;
    };
    if (IsPointInRect(x, y, m_rectFrame)) {
        // The scene is told about a hit on the type name in the online idle state only; the
        // reported part is still that of the frame.
        if (IsPointInRect(x, y, m_rectTypeName) && CAppGlobalFunc::GetOnLineIdleFlag() && pou->GetLDScene())
            pou->GetLDScene()->SetTypeNameHit(true);
        return own(1);
    }
    if (IsPointInRect(x, y, m_rectInstComment))
        return own(6);
    if (IsPointInRect(x, y, m_rectInstKKS))
        return own(10);
    if (IsPointInRect(x, y, m_textRect))
        return own(5);
    for (CLDInPin* pin : m_inPins)
        if (pin->m_bShown && pin->HitTest(x, y, part, id, pinIndex, pou))
            return true;
    for (CLDOutPin* pin : m_outPins)
        if (pin->m_bShown && pin->HitTest(x, y, part, id, pinIndex, pou))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Assignment element
// ---------------------------------------------------------------------------

bool CLDBracket::CalcSize(CLDPOU* pou)
{
    // Measures the source on the left first, which is an input pin in mode 2 and otherwise a
    // linked box, and then the column of outputs. m_nAbove is taken over from the source so that
    // its power line and that of the bracket coincide.
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    int W = 0, H = 0;
    auto measure = [&](CLDPin* pin) {
        QString text = pin->GetText();
        bool fill = false;
        pou->GetTextAndColor(text, fill, pin->m_textInfo, true, pin->GetOnlineVar(), nullptr);
        if (pin->m_textInfo.GetTextType() == TextType::DirectAddress && !CAppGlobalFunc::GetOnlineProjectFlag())
            pin->SetText(text);
        pou->RectForText(pin->m_rcOperand, text, -1, u, 3 * u, false);
        // Limits the operand height to one layout unit, given a top edge at 0: with u = 10 a text
        // 14 high is cut to 10.
        pin->m_rcOperand.setBottom(qMin(double(u), double(int(pin->m_rcOperand.height()))));
    };
    if (m_nMode == 2 && m_pInPin) {
        QRectF_clear(m_pInPin->m_rcOperand);
        if (CLDElement* linked = m_pInPin->LinkedElement(pou)) {
            linked->CalcSize(pou);
            m_nAbove = linked->GetAbove();
            W = int(linked->GetRect().width() + u);
            H = int(linked->GetRect().height());
        } else {
            measure(m_pInPin);
            m_nAbove = u / 2;
            H = int(m_pInPin->m_rcOperand.height());
            W = int(m_pInPin->m_rcOperand.width() + u);
        }
        m_pInPin->m_rcMark = QRectF(0, 0, u, u / 4);
    } else if (CLDBox* box = LinkedBox(pou)) {
        box->CalcSize(pou);
        m_nAbove = box->GetAbove();
        W = int(box->GetRect().width());
        H = int(box->GetRect().height());
    }
    m_pJunction->m_rcMark = QRectF(0, 0, u, u / 4);
    int O = 0;
    int widest = 0;
    const CLDElement* parent = pou->GetElement(m_nParentID);
    if (!m_outPins.isEmpty()) {
        W += u;
        // Takes back the space that the first output adds below, because under an LDAssign parent
        // the first output lies on the power line itself.
        if (parent && parent->GetKind() == LDAssign)
            O = int(O - 0.75 * u);
    }
    for (CLDOutPin* pin : m_outPins) {
        // O sums up the height of the outputs below the power line. With u = 16 and operands 16
        // high, two outputs give 12 + 16 + 3 + 16 = 47, or 35 under LDAssign. CalcPosition uses
        // the same factors of 0.75 and 0.1875 for its rows.
        O = pin->m_nPinIndex == 0 ? int(O + 0.75 * u) : int(O + 0.1875 * u);
        measure(pin);
        O = int(O + pin->m_rcOperand.height());
        widest = qMax(widest, int(pin->m_rcOperand.width()));
        pin->m_rcMark = QRectF(0, 0, u, u / 4);
    }
    if (!m_outPins.isEmpty())
        W += widest;
    W += u;
    // The larger of the source's lower part and the output column sets the space below the line.
    // With 8 above, H = 16 and O = 47 the total is 55. In the other modes the height of the linked
    // box is used alone.
    const int T = m_nMode == 2 ? m_nAbove + qMax(H - m_nAbove, O) : H;
    m_nBelow = T - m_nAbove;
    m_rect = QRectF(0, 0, W, T);
    return true;
}

// Places the parts from the right edge inwards: operands, output stubs, junction, then the source
// at the left. The junction mark has to be moved before the outputs and the input, since their
// lines start from it.
bool CLDBracket::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int R = x + int(m_rect.width());
    const int py = y + m_nAbove;
    int F = 0;
    // Width of the output column: one stub plus the widest operand, so that the operands end at
    // the right edge R.
    for (const CLDOutPin* pin : m_outPins)
        F = qMax(F, int(u + pin->m_rcOperand.width()));
    if (m_nMode == 1)
        F = u + 1;
    const CLDElement* parent = pou->GetElement(m_nParentID);
    const bool A = !(parent && parent->GetKind() == LDAssign);
    if (A)
        AddLine(4, -1, R, py, R - F, py);
    int a = 0;
    if (m_nMode == 2) {
        // With R = 300, u = 16 and a widest operand of 60, F is 76 and the junction starts at 208.
        // The output stubs then start at 224 and the operands at 240.
        a = R - F - u;
        MoveRectTo(a, py - u / 8, m_pJunction->m_rcMark);
        AddLine(3, -1, a, py, a + u, py);
        a += u;
    } else {
        a = R + u;
    }
    int row = A ? py + int(0.75 * u) : py;
    for (int i = 0; i < m_outPins.size(); ++i) {
        CLDOutPin* pin = m_outPins.at(i);
        const int g = pin->m_bNegated ? qMax(u / 3, 2) : 0;
        AddLine(3, qint8(pin->m_nPinIndex), a, row, a + u - g, row);
        MoveRectTo(a, row - 2, pin->m_rcMark);
        MoveRectTo(a + u, row - u / 2, pin->m_rcOperand);
        // One line from the junction down to the last row connects all outputs, so it is added for
        // the last pin alone. The subtraction of u / 8 brings the lower edge of the mark back to
        // the power line.
        if (i == m_outPins.size() - 1)
            AddLine(3, -1, int(m_pJunction->m_rcMark.right()), int(m_pJunction->m_rcMark.bottom()) - u / 8, a, row);
        row = int(row + 0.1875 * u + pin->m_rcOperand.height());
    }
    if (m_nMode == 2 && m_pInPin) {
        const int xs = int(m_pJunction->m_rcMark.left()) - u;
        const int ys = int(m_pJunction->m_rcMark.top()) + u / 8;
        const int g = m_pInPin->m_bNegated ? qMax(u / 3, 2) : 0;
        AddLine(2, 0, xs + g, ys, xs + u, ys);
        MoveRectTo(xs, ys - u / 8, m_pInPin->m_rcMark);
        // The linked element gets the same top left corner as the bracket. Because CalcSize copied
        // its m_nAbove, its power line then runs straight into the input stub; a plain operand is
        // set left of the stub instead.
        if (CLDElement* linked = m_pInPin->LinkedElement(pou))
            linked->CalcPosition(int(m_rect.left()), int(m_rect.top()), pou);
        else
            MoveRectTo(xs - int(m_pInPin->m_rcOperand.width()), ys - u / 2, m_pInPin->m_rcOperand);
    } else if (CLDBox* box = LinkedBox(pou)) {
        box->CalcPosition(int(m_rect.left()), int(m_rect.top()), pou);
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        if (const CLDOutPin* pin = box->GetOutPin(out)) {
            const int from = int(pin->m_rcMark.right());
            // Bridges the space from the flow output of the box to one unit past its right edge,
            // at the height of the power line.
            AddLine(4, -1, from, y + m_nAbove,
                    from + int(box->GetRect().right() - pin->m_rcMark.right() + 1), y + m_nAbove);
        }
    }
    QRectF_clear(m_pJunction->m_rcOperand);
    return true;
}

// Asks the parts in turn, and the first one that reports a hit fills in part, ID and pin index.
// Empty space inside the rectangle counts as no hit, unlike the frame of a box.
bool CLDBracket::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    if (!IsPointInRect(x, y, m_rect))
        return false;
    if (m_pJunction->HitTest(x, y, part, id, pinIndex, pou))
        return true;
    if (m_nMode == 2 && m_pInPin && m_pInPin->HitTest(x, y, part, id, pinIndex, pou))
        return true;
    if (CLDBox* box = LinkedBox(pou); box && box->HitTest(x, y, part, id, pinIndex, pou))
        return true;
    for (CLDOutPin* pin : m_outPins)
        if (pin->HitTest(x, y, part, id, pinIndex, pou))
            return true;
    return false;
}
