// Jump, return, label and comment.
#include <cfc/CFCElements.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/IECDataTypeInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>
#include <xcg/XcgApi.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDataStream>
#include <QPainter>

namespace {

// The width of a jump or return body: its right edge plus one on the grid.
int jumpBodyWidth(int a, int t)
{
    // The body starts 1.5 cells right of the position, and start + width + 1 is brought to a
    // multiple of t. With t = 16 and a = 31: 31 + 24 + 1 = 56, 56 % 16 = 8, so the width is 31 +
    // 16 - 8 = 39, and 24 + 39 + 1 = 64. A width that already fits grows by a whole cell (39 gives
    // 55). The test of t keeps a zero grid out of the remainder.
    return t > 0 ? a + t - (int(a + 1.5 * t + 1) % t) : a;
}

void drawFilledBody(QPainter* painter, const QRectF& body, const QColor& fill)
{
    // The black pen and the fill stay set in the painter; callers save both before and restore
    // them after.
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->setBrush(fill);
    painter->drawRect(body);
}

}  // namespace

// --- jump -------------------------------------------------------------------------------

CCFCJump::CCFCJump()
{
    setZValue(2);
}

CCFCJump::~CCFCJump() = default;

QString CCFCJump::GetDisplayName() const
{
    return QStringLiteral("跳转元件#%1").arg(m_nExecuteOrder);
}

// Shared by jump and return. The tests run from missing line through unknown type and forbidden
// negation to unsuitable type and stop at the first failure, so a call reports at most one error.
// pou is used untested here, so callers must rule out null.
void CCFCJump::CheckCondition(CCFCSingleInputElement* element, CCFCInputPin* pin, CCFCPOU* pou)
{
    if (!pin || !pin->GetLine()) {
        pou->AddElementError(element, 2502, QStringLiteral("缺少数据"));
        return;
    }
    const QString invalid = QStringLiteral("输入数据无效");
    CCFCElement* source = nullptr;
    // Stands for no known type. It stays -1 when the source id finds no element, or one that is
    // neither an input nor a box.
    int type = -1;
    if (pou->LookupElementByID(pin->GetLine()->GetOutputElementID(), source) && source) {
        if (source->inherits("CCFCInput")) {
            QString name;
            source->GetTextInfo()->GetDataType(type, name);
        } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
            CBaseDB* var = box->GetVarOfOutputPin(pin->GetLine()->GetOutputPinIndex());
            if (!var) {
                pou->AddElementError(element, 2502, invalid);
                return;
            }
            type = var->GetTypeID();
        }
    }
    if (type == -1) {
        pou->AddElementError(element, 2502, invalid);
        return;
    }
    if (pin->IsNegate() && !CIECDataTypeInfo::CanBeSetNot(type)) {
        pou->AddElementError(element, 2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反"));
        return;
    }
    if (CIECDataTypeInfo::CanFormerBeAssignedToLatter(type, 0) == 0)
        pou->AddElementError(element, 2502, QStringLiteral("只有'BIT'和'BOOL'类型数据可以作为输入"));
}

// Joins the value at the input pin and the jump into a conditional node. Bool and Bit values are
// used as they are; other types are converted to Bool first. Without a value there is no node.
tagXcgTreeNode* CCFCJump::GenerateXcgNode(CCFCPOU* pou)
{
    if (!pou)
        return nullptr;
    tagXcgTreeNode* jump = CIECPOU::NewXcgTreeNode(vp::xcg::kind::Jump, 0);
    tagXcgTreeNode* value = pou->GetInputRightValueTreeNodeByInputPin(m_pInputPin);
    if (!jump || !value)
        return nullptr;
    const bool logical = value->valueType == vp::xcg::vt::Bool || value->valueType == vp::xcg::vt::Bit;
    return CCFCPOU::Conditional(logical ? value : CCFCPOU::ConvertValue(value, vp::xcg::vt::Bool), jump);
}

bool CCFCJump::CheckElement(CCFCPOU* pou)
{
    if (!pou)
        return true;
    if (m_strText.isEmpty()) {
        pou->AddElementError(this, 2504, QStringLiteral("跳转位置为空"));
    } else {
        bool found = false;
        // SetElementText keeps jump and label texts in the case typed, so the comparison ignores
        // it: a jump to Loop finds the label LOOP.
        for (CCFCElement* label : pou->GetCFCLabelList())
            if (label && label->GetElementText().compare(m_strText, Qt::CaseInsensitive) == 0)
                found = true;
        if (!found)
            pou->AddElementError(this, 2504, QStringLiteral("跳转位置不存在"));
    }
    // Runs whatever the label search found, so one pass can report both a bad target and a bad
    // condition.
    CheckCondition(this, m_pInputPin, pou);
    return true;
}

void CCFCJump::LayoutOffLine(CCFCPOU* pou)
{
    prepareGeometryChange();
    if (!pou)
        return;
    const int t = pou->GetGridWidth();
    int a = qMax(2 * t - 1, pou->GetStringWidth(m_strText) + 4);
    a = jumpBodyWidth(a, t);
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    // Unlike on the input, the position is the pin's left end. With t = 16 and X = 100 the pin
    // covers 100 to 116 and the body starts at 124; the gap of 8 holds the arrow head.
    SetBodyRect(X + int(1.5 * t), Y + 1, a, t - 1);
    SetTextRect(m_rcBody);
    if (m_pInputPin)
        m_pInputPin->SetPinRect(X, Y + 1, t, t - 1);
    SetBoundingRect(X, Y, int(1.5 * t + a), t);
}

void CCFCJump::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    Draw(painter, pou, false);
}

void CCFCJump::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    Draw(painter, pou, true);
}

void CCFCJump::Draw(QPainter* painter, CCFCPOU* pou, bool online)
{
    if (!painter || !pou)
        return;
    if (m_pInputPin) {
        if (online)
            m_pInputPin->DrawOnLine(painter, pou, this);
        else
            m_pInputPin->DrawOffLine(painter, pou);
    }
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    // The arrow head between the pin and the body, pointing right.
    const int t = pou->GetGridWidth();
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    // Without a pin the arrow starts one cell in, where the pin would end. With t = 16 and b = 116
    // the tip is at 116 + 7 = 123, just short of a body at 124.
    const int b = X + int(m_pInputPin ? m_pInputPin->GetPinRect().width() : t);
    const int d = (t - 1) / 2;
    const int e = Y + 1;
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(b, e, b + d, e + d);
    painter->drawLine(b + d, e + d, b, Y + t);
    painter->drawLine(b, Y + t, b, e);
    drawFilledBody(painter, m_rcBody, m_bSelected ? COptionsInfo::GetClrHighLight() : pou->GetCFCColor(5));
    // Restored before the text, which is thus drawn with the caller's pen and not the one set for
    // the body.
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    // Online the text is not drawn while it is edited in place.
    if (!online || m_nEditState != 1)
        DrawCentredText(painter, pou, m_rcText, m_strText);
    DrawExecuteOrder(painter, pou);
}

void CCFCJump::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintByRule(painter, false);
}

// --- return -----------------------------------------------------------------------------

CCFCReturn::CCFCReturn()
{
    setZValue(2);
    // Set directly: the keyword test would make it "RETURN".
    m_strText = QStringLiteral("Return");
}

CCFCReturn::~CCFCReturn() = default;

QString CCFCReturn::GetDisplayName() const
{
    return QStringLiteral("返回元件#%1").arg(m_nExecuteOrder);
}

tagXcgTreeNode* CCFCReturn::GenerateXcgNode(CCFCPOU* pou)
{
    if (!pou)
        return nullptr;
    tagXcgTreeNode* ret = CIECPOU::NewXcgTreeNode(vp::xcg::kind::Return, 0);
    if (!ret)
        return nullptr;
    // Programs, function blocks, transitions and actions return without a value. A function adds
    // its result as a child node, and other POU types give no node at all.
    switch (pou->GetPOUType()) {
    case vp::PouType::Program:
    case vp::PouType::FunctionBlock:
    case vp::PouType::Transition:
    case vp::PouType::Action: break;
    case vp::PouType::Function: {
        // The function hands its result back with the return.
        CBaseDB* result = pou->GetPOUTempVarMap().value(pou->GetPOUName().toUpper(), nullptr);
        // The result variable is filed under the function's name in upper case. Without it, or
        // without its local symbol, no node is built.
        tagXcgSymbol* symbol = nullptr;
        if (!result || !pou->LookupLocalSymbol(result->GetName(), symbol) || !symbol)
            return nullptr;
        // The return node and the value node carry the same type, taken from the result variable,
        // and are linked both ways.
        ret->valueType = qint8(CIECDataTypeInfo::GetXcgTypeByIECType(result->GetTypeID()));
        tagXcgTreeNode* value = CIECPOU::NewXcgTreeNode(vp::xcg::kind::SymbolValue, ret->valueType);
        if (!value)
            return nullptr;
        vp::xcg::setValuePointer(value, symbol);
        ret->child[0] = value;
        value->parent = ret;
        break;
    }
    default: return nullptr;
    }
    return CCFCPOU::Conditional(pou->GetInputRightValueTreeNodeByInputPin(m_pInputPin), ret);
}

// A return names no target, so only its condition is checked.
bool CCFCReturn::CheckElement(CCFCPOU* pou)
{
    if (pou)
        CCFCJump::CheckCondition(this, m_pInputPin, pou);
    return true;
}

void CCFCReturn::LayoutOffLine(CCFCPOU* pou)
{
    prepareGeometryChange();
    if (!pou)
        return;
    const int t = pou->GetGridWidth();
    // The text is not measured: every return has the same width.
    const int width = jumpBodyWidth(2 * t - 1, t);
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    SetBodyRect(X + int(1.5 * t), Y + 1, width, t - 1);
    SetTextRect(m_rcBody.x() + 1, Y + 2, int(width - 4), t - 5);
    if (m_pInputPin)
        m_pInputPin->SetPinRect(X, Y + 1, t, t - 1);
    SetBoundingRect(X, Y, int(width + 1.5 * t), t);
}

// Draws the pin in its offline form and leaves the rest to DrawOnLine. That method draws the pin
// only while the POU is online and can be, so offline the pin is drawn once.
void CCFCReturn::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pInputPin)
        m_pInputPin->DrawOffLine(painter, pou);
    DrawOnLine(painter, pou);
}

void CCFCReturn::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pInputPin && pou->IsOnLine() && pou->CanBeOnLine())
        m_pInputPin->DrawOnLine(painter, pou, this);
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    // Two lines meet in a tip that points left, opposite to the jump's, and the body's edge closes
    // the shape. With x0 = 124 and h = 15 the tip is at 124 - 7 = 117.
    const int x0 = int(m_rcBody.x()), y0 = int(m_rcBody.y());
    const int h = int(m_rcBody.height());
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(x0, y0, x0 - h / 2, y0 + h / 2);
    painter->drawLine(x0 - h / 2, y0 + h / 2, x0, y0 + h);
    drawFilledBody(painter, m_rcBody, m_bSelected ? COptionsInfo::GetClrHighLight() : pou->GetCFCColor(5));
    painter->setPen(COptionsInfo::GetClrKeyWord());
    painter->setFont(pou->GetFont());
    painter->drawText(m_rcText, Qt::AlignCenter, QStringLiteral("Return"));
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    DrawExecuteOrder(painter, pou);
}

void CCFCReturn::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintByRule(painter, false);
}

// --- label and comment ------------------------------------------------------------------

CCFCTextBoxElement::CCFCTextBoxElement() = default;

CCFCTextBoxElement::~CCFCTextBoxElement() = default;

void CCFCTextBoxElement::InitNew(CCFCPOU* pou)
{
    if (pou)
        SetID(pou->GetElementID());
    RenumberPins();
}

// A click off the body but within the bounding rectangle counts as a hit, though only the body
// selects the element.
bool CCFCTextBoxElement::SelectByClick(qreal x, qreal y, CCFCPOU* pou)
{
    return ClickBody(x, y, pou) >= 0;
}

void CCFCTextBoxElement::LayoutOffLine(CCFCPOU* pou)
{
    prepareGeometryChange();
    if (!pou)
        return;
    const int t = pou->GetGridWidth();
    const int a = qMax(2 * t - 1, pou->GetStringWidth(m_strText) + 4);
    // Makes width + 1, the bounding width, a whole number of cells. With t = 16 and a = 54: 55 %
    // 16 = 7, so the width is 54 + 16 - 7 = 63 and the bounding width 64. As with the jump, a
    // width that already fits gains a cell: 31 becomes 47.
    const int width = t > 0 ? a + t - ((a + 1) % t) : a;
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    SetBodyRect(X, Y + 1, width, t - 1);
    SetTextRect(m_rcBody);
    SetBoundingRect(X, Y, width + 1, t);
}

void CCFCTextBoxElement::Save(QDataStream& s) const
{
    CCFCElement::Save(s);
    s << qint32(m_nListIndex);
}

bool CCFCTextBoxElement::Load(QDataStream& s)
{
    // The common part comes first, as in Save. If it fails, the list index keeps its old value.
    if (!CCFCElement::Load(s))
        return false;
    qint32 index = 0;
    s >> index;
    m_nListIndex = index;
    return s.status() == QDataStream::Ok;
}

void CCFCTextBoxElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintByRule(painter, false);
}

CCFCLabel::CCFCLabel() = default;

tagXcgTreeNode* CCFCLabel::GenerateXcgNode(CCFCPOU* pou)
{
    // A label still yields a node, though an empty one, where the base class gives null.
    return pou ? CIECPOU::NewXcgTreeNode(vp::xcg::kind::Empty, 0) : nullptr;
}

bool CCFCLabel::CheckElement(CCFCPOU* pou)
{
    // CCFCJump::CheckElement rejects an empty text before it searches the labels, so an empty
    // label cannot serve as a target.
    if (pou && m_strText.isEmpty())
        pou->AddElementError(this, 2501, QStringLiteral("标号为空"));
    return true;
}

void CCFCLabel::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    drawFilledBody(painter, m_rcBody, m_bSelected ? COptionsInfo::GetClrHighLight() : pou->GetCFCColor(5));
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    DrawCentredText(painter, pou, m_rcText, m_strText);
    DrawExecuteOrder(painter, pou);
}

CCFCComment::CCFCComment()
{
    // Takes the general path in SetElementText: trimmed, and put in upper case only if recognised
    // as an IEC keyword.
    SetElementText(QStringLiteral("comment"));
}

void CCFCComment::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    drawFilledBody(painter, m_rcBody, pou->GetCFCColor(m_bSelected ? 6 : 5));
    // Set after drawFilledBody, which would otherwise replace it with black. Unlike the label, a
    // comment gets no order badge.
    painter->setPen(pou->GetCFCColor(11));
    DrawCentredText(painter, pou, m_rcText, m_strText);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}
