// The box: fields, record, layout, drawing, hit test and click selection.
#include <cfc/CFCBox.h>

#include "CFCCounts.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/CIECPOU.h>
#include <projdata/ProjectStream.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDataStream>
#include <QPainter>

CCFCBox::CCFCBox()
{
    // A box that is neither loaded nor given another text reads AND.
    SetElementText(QStringLiteral("AND"));
}

CCFCBox::~CCFCBox()
{
    RemoveOnLineTempVarItems(nullptr);
    DeletePins();
}

// The box owns its pins. The lists are cleared as well because qDeleteAll leaves the dead pointers
// in them, and Load fills the same lists again.
void CCFCBox::DeletePins()
{
    qDeleteAll(m_inputPins);
    m_inputPins.clear();
    qDeleteAll(m_outputPins);
    m_outputPins.clear();
}

QString CCFCBox::GetDisplayName() const
{
    // Both values go into one arg call, so a "%2" inside the box text is not replaced. AND with
    // order 3 gives 块元件'AND'#3.
    return QStringLiteral("块元件'%1'#%2").arg(m_strText, QString::number(m_nExecuteOrder));
}

// Inside the bounding rectangle a point counts only on the body or a pin, so the empty area beside
// the pins is no hit. Outside it the answer is true.
bool CCFCBox::HitsBodyOrPin(qreal x, qreal y) const
{
    const QPointF p(x, y);
    if (m_rcBody.contains(p))
        return true;
    for (const CCFCInputPin* pin : m_inputPins)
        if (pin->GetPinRect().contains(p))
            return true;
    for (const CCFCOutputPin* pin : m_outputPins)
        if (pin->GetPinRect().contains(p))
            return true;
    // Callers test the bounding rectangle first: outside it the box has no say.
    return !m_rcBounding.contains(p);
}

// Finds the pin of the opposite kind that the given pin touches: an output's right edge is
// compared with an input's left edge. Both offsets must stay below half the target pin's size, and
// the first match wins.
CCFCPin* CCFCBox::FindSnapPin(CCFCPin* pin)
{
    if (!pin)
        return nullptr;
    const QRectF p = pin->GetPinRect();
    if (pin->inherits("CCFCOutputPin")) {
        for (CCFCInputPin* c : qAsConst(m_inputPins)) {
            if (!c->IsVisible())
                continue;
            const QRectF r = c->GetPinRect();
            // Offsets are cut to whole units. For an input pin 10 wide and 9 high, a distance of 4
            // across and 4 down snaps (below 5 and 4.5), while 5 in either direction does not.
            const int dy = int(qAbs(r.y() - p.y()));
            const int dx = int(qAbs(r.x() - (p.x() + p.width())));
            if (r.height() * 0.5 > dy && r.width() * 0.5 > dx)
                return c;
        }
        return nullptr;
    }
    for (CCFCOutputPin* c : qAsConst(m_outputPins)) {
        if (!c->IsVisible())
            continue;
        const QRectF r = c->GetPinRect();
        const int dy = int(qAbs(r.y() - p.y()));
        const int dx = int(qAbs(r.x() + r.width() - p.x()));
        if (r.height() * 0.5 > dy && r.width() * 0.5 > dx)
            return c;
    }
    return nullptr;
}

// Like GetInputPin, it returns null for an index out of range, so callers can ask for pin 1
// without knowing how many pins the box has.
CCFCOutputPin* CCFCBox::GetOutputPin(int index) const
{
    return index >= 0 && index < m_outputPins.size() ? m_outputPins[index] : nullptr;
}

CCFCInputPin* CCFCBox::GetInputPin(int index) const
{
    return index >= 0 && index < m_inputPins.size() ? m_inputPins[index] : nullptr;
}

// Returns the number stored in the pin, whereas GetOutputPinPosition returns the place in the
// list. The two agree as long as RenumberPins follows each insertion or removal. A pin of another
// box gives -1.
int CCFCBox::GetInputPinIndex(const CCFCPin* pin) const
{
    for (const CCFCInputPin* p : m_inputPins)
        if (p == pin)
            return p->GetPinIndex();
    return -1;
}

int CCFCBox::GetOutputPinPosition(const CCFCPin* pin) const
{
    for (int i = 0; i < m_outputPins.size(); ++i)
        if (m_outputPins[i] == pin)
            return i;
    return -1;
}

// Run it after pins are inserted or removed. LayoutOffLine takes a pin's row from its number, and
// Load rejects a record whose numbers do not follow the order of the pins.
void CCFCBox::RenumberPins()
{
    for (int i = 0; i < m_inputPins.size(); ++i) {
        m_inputPins[i]->SetElementID(GetID());
        m_inputPins[i]->SetPinIndex(i);
    }
    for (int i = 0; i < m_outputPins.size(); ++i) {
        m_outputPins[i]->SetElementID(GetID());
        m_outputPins[i]->SetPinIndex(i);
    }
}

bool CCFCBox::SelectByClick(qreal x, qreal y, CCFCPOU* pou)
{
    // The answer has three states: above 0 the click was taken, below 0 it was refused, and 0
    // means the body does not decide and the pins are asked.
    const int where = ClickBody(x, y, pou);
    if (where != 0)
        return where > 0;
    // Without edit rights the pins are not offered the click, and it still counts as a selection.
    if (!pou || !pou->CanEdit())
        return true;
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (ClickPin(pin, x, y, pou))
            return true;
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        if (ClickPin(pin, x, y, pou))
            return true;
    return false;
}

void CCFCBox::LayoutOffLine(CCFCPOU* pou)
{
    // Qt must hear of the change before the bounding rectangle moves, or the scene keeps stale
    // index data and leaves traces of the old drawing.
    prepareGeometryChange();
    if (!pou)
        return;
    const int g = pou->GetGridWidth();
    // The width is rounded with a modulo by the grid, so a grid of 0 must not get past this line.
    if (g <= 0)
        return;
    const int px = m_ptPosition.x(), py = m_ptPosition.y();
    const bool fb = m_nBoxKind == FunctionBlock;
    const bool A = pou->GetShowFBAliasFlag(this);
    const bool C = pou->GetShowFBCommentFlag(this);
    const bool IC = pou->GetShowInputOutputCommentFlag(nullptr);
    const int D = pou->GetInputOutputCommentShowDirection();

    int visibleIn = 0, visibleOut = 0;
    int widestIn = 0, widestOut = 0;
    for (const CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->IsVisible()) {
            ++visibleIn;
            widestIn = qMax(widestIn, pou->GetStringWidth(pin->GetPinName()));
        }
    for (const CCFCOutputPin* pin : qAsConst(m_outputPins))
        if (pin->IsVisible()) {
            ++visibleOut;
            widestOut = qMax(widestOut, pou->GetStringWidth(pin->GetPinName()));
        }
    int n = qMax(visibleIn, visibleOut);
    // A box with the square reserves at least two pin rows, since the square is nearly two grid
    // units high.
    if (m_bSquare)
        n = qMax(n, 2);
    const int P = qMax(pou->GetStringWidth(QStringLiteral("ENO")), qMax(widestIn, widestOut));
    m_nPinNameWidth = P;
    const int G = m_bSquare ? 2 * g - 3 : g / 5;
    int a = pou->GetStringWidth(m_strText);
    if (fb)
        a = qMax(a, qMax(pou->GetStringWidth(m_strInstanceName), pou->GetStringWidth(m_strAlias)));
    const int b = widestIn + widestOut + G + 5;
    int w = qMax(a, b);
    // Goes up to the next multiple of the grid, and a width that is one already still gains a full
    // unit: with a grid of 15, both 60 and 64 become 75.
    w = w + g - (w % g);
    if (w < 2 * g)
        w = 2 * g;
    // As w is a multiple of the grid, the remainder is 1 for any grid above 1, so W is w plus one
    // grid unit less 1: 75 gives 89.
    const int W = w - ((w + 2 * g + 1) % g) + g;
    const bool commentBelow = IC && D == 0;
    // One header row plus one row per pin, or two per pin when comments stand below the names.
    // With a grid of 15 and two pins that is 44 or 74.
    const int H = commentBelow ? g * (2 * n + 1) - 1 : g * (n + 1) - 1;
    // Rows above the body of a function block: the instance name, then the alias and the comment
    // if shown. The bounding rectangle grows by the same number.
    const int rows = fb ? 1 + int(A) + int(C) : 0;

    SetBodyRect(px, py + 1, W, H);
    SetTextRect(px + 1, py + 2, W - 2, g - 3);
    if (fb) {
        if (C) {
            const int t = pou->GetStringWidth(m_strComment) + 4;
            // A comment wider than the body spreads to both sides: a body of 89 and a text of 109
            // move the start 11 to the left.
            const int x = t > W ? px - (t - (W - 2)) / 2 : px;
            SetCommentRect(x, py - rows * g + 1, qMax(W, t), g - 1);
        }
        if (A)
            SetAliasRect(px, py - 2 * g, W, g);
        else
            SetAliasRect(0, 0, 0, 0);
        m_rcInstanceName = QRectF(px, py + 1 - g, W, g);
    }
    const int pitch = commentBelow ? 2 * g : g;
    const int y0 = py + 1 + g;
    const int fh = pou->GetFontHeight();
    int hidden = 0;
    for (CCFCInputPin* pin : qAsConst(m_inputPins)) {
        if (!pin->IsVisible()) {
            ++hidden;
            continue;
        }
        // Visible pins close up over hidden ones: pin 3 with one hidden pin before it lands in row
        // 2. This needs the list to be in number order.
        const int row = pin->GetPinIndex() - hidden;
        pin->SetPinRect(px - g, y0 + row * pitch, g, g - 1);
        pin->SetNameRect(px + 2, y0 + row * pitch + 1, P + 1, fh + 1);
    }
    hidden = 0;
    const int xr = px + W;
    for (CCFCOutputPin* pin : qAsConst(m_outputPins)) {
        if (!pin->IsVisible()) {
            ++hidden;
            continue;
        }
        const int row = pin->GetPinIndex() - hidden;
        pin->SetPinRect(xr, y0 + row * pitch, g, g - 1);
        pin->SetNameRect(xr - P - 2, y0 + row * pitch + 1, P + 1, fh + 1);
    }
    if (m_bSquare) {
        const int s = 2 * g - 3;
        // Centred on the body and flush with its bottom edge; a grid of 15 gives a side of 27.
        m_rcSquare = QRectF(int(m_rcBody.x() + m_rcBody.width() / 2 - s / 2), int(m_rcBody.y() + m_rcBody.height() - s), s,
                            s);
    }
    // One grid unit on each side makes room for the pins, which lie outside the body.
    SetBoundingRect(px - g, py - rows * g, W + 2 * g, H + 1 + (fb ? g * rows : 0));
}

// Draws the function block's text rows, then the body, and the type name last so that the body's
// fill does not cover it. Neither pointer is tested here; DrawOffLine has done that for its call.
void CCFCBox::DrawFrame(QPainter* painter, CCFCPOU* pou, bool online)
{
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    painter->setFont(pou->GetFont());
    const int g = pou->GetGridWidth();
    if (m_nBoxKind == FunctionBlock) {
        painter->fillRect(m_rcInstanceName, COptionsInfo::GetClrElementBground());
        // The colour below depends on what the name is recognised as, so off-line it is recognised
        // anew at each drawing. On-line this happens only while no box variable is known.
        if (!online || !m_pBoxVar)
            RecognizeInstanceText(pou);
        QColor pen = COptionsInfo::GetClrVarNameFont();
        switch (m_textInfo.GetTextType()) {
        case TextType::ReservedWord: pen = pou->GetCFCColor(4); break;
        case TextType::Const: pen = COptionsInfo::GetClrConst(); break;
        case TextType::StringConst:
            if (!online)
                pen = COptionsInfo::GetClrConst();
            break;
        case TextType::Undefined:
            if (!pou->IsFunPOUName(m_strInstanceName))
                pen = COptionsInfo::GetClrUnDeclareVar();
            break;
        case TextType::Invalid: pen = COptionsInfo::GetClrInValid(); break;
        default: break;
        }
        if (pou->GetPOUType() == 3 && m_strInstanceName.compare(QLatin1String("TRANS"), Qt::CaseInsensitive) == 0)
            pen = pou->GetCFCColor(4);
        // Comes after the other colour choices so that a forced instance shows its colour whatever
        // kind of name it has.
        if (online && pou->IsVariableForced(MonitoredInstance(pou)))
            pen = pou->GetCFCColor(10);
        painter->setPen(pen);
        painter->drawText(m_rcInstanceName, Qt::AlignCenter, m_strInstanceName);
        if (pou->GetShowFBAliasFlag(this)) {
            painter->fillRect(m_rcAlias, COptionsInfo::GetClrByNameBack());
            painter->setPen(m_strAlias.isEmpty() ? COptionsInfo::GetClrInValid() : COptionsInfo::GetClrByNameFont());
            // An empty alias or comment shows a placeholder in the invalid colour, so the row
            // stays recognisable.
            painter->drawText(m_rcAlias, Qt::AlignCenter, m_strAlias.isEmpty() ? QStringLiteral("KKS") : m_strAlias);
        }
        if (pou->GetShowFBCommentFlag(this)) {
            painter->fillRect(m_rcComment, COptionsInfo::GetClrCommBack());
            painter->setPen(m_strComment.isEmpty() ? COptionsInfo::GetClrInValid() : COptionsInfo::GetClrCommFont());
            painter->drawText(m_rcComment, Qt::AlignCenter,
                              m_strComment.isEmpty() ? QStringLiteral("CMT") : m_strComment);
        }
    }
    painter->setPen(QPen(QColor(0, 0, 0), 1, Qt::SolidLine));
    painter->setBrush(QBrush(pou->GetCFCColor(m_bSelected ? 6 : 5)));
    painter->drawRect(m_rcBody);
    painter->setBrush(oldBrush);
    // The header separator.
    painter->setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    // With a grid of 15 and the box at y 100, the text starts at 102 and the line lies at 115, one
    // above the first pin row at 116.
    const int sy = int(m_rcText.y() + g - 2);
    painter->drawLine(int(m_rcText.x()), sy, int(m_rcBody.x() + m_rcBody.width() - 1), sy);
    painter->setPen(pou->GetCFCColor(4));
    painter->drawText(m_rcText, Qt::AlignCenter, m_strText);
    painter->setPen(oldPen);
}

void CCFCBox::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    DrawFrame(painter, pou, false);
    for (CCFCInputPin* pin : qAsConst(m_inputPins))
        if (pin->IsVisible())
            pin->DrawOffLine(painter, pou);
    for (CCFCOutputPin* pin : qAsConst(m_outputPins))
        if (pin->IsVisible())
            pin->DrawOffLine(painter, pou);
    DrawExecuteOrder(painter, pou);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

void CCFCBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintByRule(painter, true);
    // The value items follow the box whenever it is painted in view.
    CCFCPOU* pou = m_pPOU;
    if (pou && pou->IsOnLine() && pou->CanBeOnLine() && pou->GetView()
        && m_rcBounding.intersects(pou->VisibleRect()))
        RefreshOnLineTempVarItems(pou);
}

// Load reads this same sequence, so a field added here must be added there in the same place. Both
// counts stand before the first pin because Load checks them together.
void CCFCBox::Save(QDataStream& s) const
{
    CCFCElement::Save(s);
    s << qint32(m_nListIndex) << qint32(m_nBoxKind) << m_bShowENO << m_nReservedBox << m_bSquare << m_rcSquare
      << m_strInstanceName << m_rcInstanceName << qint32(m_inputPins.size()) << qint32(m_outputPins.size());
    for (const CCFCInputPin* pin : m_inputPins)
        pin->Save(s);
    for (const CCFCOutputPin* pin : m_outputPins)
        pin->Save(s);
}

// A false return leaves a partly filled box: fields already read stay set, and pins already
// appended stay owned by the box.
bool CCFCBox::Load(QDataStream& s)
{
    if (!CCFCElement::Load(s))
        return false;
    qint32 index = 0, kind = Unknown;
    s >> index >> kind >> m_bShowENO >> m_nReservedBox >> m_bSquare >> m_rcSquare >> m_strInstanceName
        >> m_rcInstanceName;
    m_nListIndex = index;
    m_nBoxKind = kind;
    if (s.status() != QDataStream::Ok || !cfc::requireOnSheet(s, {}, {m_rcSquare, m_rcInstanceName}))
        return false;
    DeletePins();
    qint32 n = 0, m = 0;
    if (!cfc::readCountOrNone(s, n, cfc::kMinPinBytes, vp::kMaxStreamCount))
        return false;
    if (!cfc::readCountOrNone(s, m, cfc::kMinPinBytes, vp::kMaxStreamCount))
        return false;
    // Two plausible counts can still promise more than the stream holds, so their sum is measured
    // against the bytes left before a pin is created. The 64-bit sum cannot overflow. Without a
    // device no bytes are left, so any pin at all is refused.
    if ((qint64(n) + m) * cfc::kMinPinBytes > (s.device() ? s.device()->bytesAvailable() : 0)) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // A box's pins are numbered by their place (inserting and removing a pin
    // renumber the others): the layout takes a pin's row from its number.
    for (qint32 i = 0; i < n; ++i) {
        auto* pin = new CCFCInputPin;
        // Appended before it is loaded, so a pin whose Load fails is still freed with the box.
        m_inputPins.append(pin);
        if (!pin->Load(s) || !cfc::requirePinIndex(s, pin, i))
            return false;
    }
    for (qint32 i = 0; i < m; ++i) {
        auto* pin = new CCFCOutputPin;
        m_outputPins.append(pin);
        if (!pin->Load(s) || !cfc::requirePinIndex(s, pin, i))
            return false;
    }
    return s.status() == QDataStream::Ok;
}
