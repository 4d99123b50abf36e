/*
 * Lays out, draws, stores and checks one numbered network: a frame with a number column, an
 * optional label and comment, and the logic below them. The first child is the root of that logic;
 * its size, its emptiness and its generated code decide those of the network, while other passes
 * reach the children through forEachChild. CalcSize has to run before CalcPosition, which moves
 * rectangles that are already sized, and hit tests and painting use the result. Labels are matched
 * trimmed and in upper case through two maps of the POU, LabelMap for definitions and LabelNodeMap
 * for the nodes that jumps point to.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLabelEdit.h>
#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include "LDXml.h"

#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDataStream>
#include <QPainter>

using ldxml::line;
using ldxml::text;

CLDNetwork::CLDNetwork()
{
    m_nType = LDNetwork;
    m_nParentID = 1;
    setAcceptDrops(true);
}

// A label alone makes the network count as used, since a jump may aim at it. A comment alone does
// not.
bool CLDNetwork::IsEmpty(CLDPOU* pou) const
{
    const CLDElement* assign = pou ? pou->GetElement(GetChildID(0)) : nullptr;
    return (!assign || assign->ChildCount() == 0) && m_strLabel.isEmpty();
}

// An empty network counts as well. Otherwise the logic must have exactly one child, and that child
// must be a coil, a return, a jump or a branches element.
bool CLDNetwork::HasOnlyOutputSide(CLDPOU* pou) const
{
    const CLDElement* assign = pou ? pou->GetElement(GetChildID(0)) : nullptr;
    if (!assign || assign->ChildCount() == 0)
        return true;
    if (assign->ChildCount() != 1)
        return false;
    const CLDElement* c = pou->GetElement(assign->GetChildID(0));
    const int k = c ? c->GetKind() : -1;
    return k == LDOutput || k == LDReturn || k == LDJump || k == LDBranches;
}

// Touching edges count as overlap: for a network from 100 to 150, a band starting at 150 is in
// range and one starting at 151 is not.
bool CLDNetwork::IsInVerticalRange(double y, double height) const
{
    return !(y + height < int(m_rect.top()) || int(m_rect.top() + m_rect.height()) < y);
}

void CLDNetwork::save(QDataStream& s) const
{
    CLDElement::save(s);
    // The comment precedes the label here, but WriteCopy puts the label first, so the two streams
    // cannot share a reader.
    s << m_strComment << m_strLabel;
}

void CLDNetwork::load(QDataStream& s)
{
    CLDElement::load(s);
    s >> m_strComment >> m_strLabel;
}

bool CLDNetwork::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    if (!line(file, in, QStringLiteral("<network>")) ||
        !line(file, inner, QStringLiteral("<id>%1</id>").arg(m_nID)) ||
        !line(file, inner, QStringLiteral("<label>") + text(m_strLabel) + QStringLiteral("</label>")) ||
        !line(file, inner, QStringLiteral("<comment>") + text(m_strComment) + QStringLiteral("</comment>")))
        return false;
    bool ok = true;
    // The lambda has no way to end the walk, so ok suppresses further writes after a failure.
    // Children are given in rather than inner because elements add a tab of their own.
    forEachChild(pou, [&](CLDElement* c) {
        if (ok)
            ok = c->WriteXML(file, pou, in);
    });
    return ok && line(file, in, QStringLiteral("</network>"));
}

void CLDNetwork::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << m_strLabel << m_strComment;
}

void CLDNetwork::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    s >> m_strLabel >> m_strComment;
    // Whatever parent came with the copied data, a pasted network belongs under element 1, as in
    // the constructor.
    m_nParentID = 1;
}

bool CLDNetwork::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    if (const auto* n = qobject_cast<const CLDNetwork*>(other)) {
        m_strComment = n->m_strComment;
        m_strLabel = n->m_strLabel;
    }
    return true;
}

namespace {

QString numberText(int index)
{
    // The index counts from 0 and the shown number from 1, padded to four digits: 0 gives 0001 and
    // 41 gives 0042. Above 9999 just the last four digits remain.
    return QStringLiteral("000%1").arg(index + 1).right(4);
}

}  // namespace

bool CLDNetwork::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    FillRect(painter, m_rcNumber, 0, colour);
    DrawFrameRect(painter, m_rcNumber, 0, Qt::black);
    DrawElementText(painter, numberText(m_nIndex), m_rcNumber, kAlignCentre, Qt::black, pou);
    return true;
}

bool CLDNetwork::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    const int u = pou ? pou->LDLayoutUnit() : 2;
    CLDElement* assign = pou ? pou->GetElement(GetChildID(0)) : nullptr;
    // The logic is measured first because its rectangle goes into the width and height below.
    const bool result = assign ? assign->CalcSize(pou) : true;
    pou->RectForText(m_rcLabel, m_strLabel, 18 * u, u, 0, false);
    // An empty label gives up its rectangle, so it adds nothing to the height.
    if (m_strLabel.isEmpty())
        QRectF_clear(m_rcLabel);
    // While an edit control is open on this network, the comment is measured from the text being
    // edited, so the layout follows the typing.
    const bool editing = pou->GetLDScene() && pou->GetLDScene()->GetLabelEdit() && pou->CurrentElement() == this;
    pou->RectForText(m_rcComment, editing ? m_strEditComment : m_strComment, 25 * u, u, 0, false);
    if (m_strComment.isEmpty())
        QRectF_clear(m_rcComment);
    const QRectF a = assign ? assign->GetRect() : QRectF();
    // The 8 covers the three gaps of 2 that CalcPosition inserts and leaves 2 over. With logic 60
    // high, no label, a comment of 20 and u = 12, the height is 60 + 0 + 20 + 4 + 8 = 92.
    const int height = int(a.height() + int(m_rcLabel.height()) + int(m_rcComment.height()) + u / 3) + 8;
    const double w = MeasureTextWidth(QStringLiteral("0000"));
    const int number = qMax(int(w), MeasureTextRect(QStringLiteral("序号") + QStringLiteral("w"), -2, u, 0).width());
    m_rcNumber = QRectF(0, 0, number, height);
    m_rect = QRectF(0, 0, number + int(a.width()) + u / 2, height);
    m_rcFrame = m_rect;
    pou->RectForText(m_rcCommentCaption, QStringLiteral(" comment:"), -2, u, 0, false);
    pou->RectForText(m_rcLabelCaption, QStringLiteral(" label:"), -2, u, 0, false);
    if (m_strComment.isEmpty())
        QRectF_clear(m_rcCommentCaption);
    if (m_strLabel.isEmpty())
        QRectF_clear(m_rcLabelCaption);
    return result;
}

// Stacks label, comment and logic to the right of the number column. With y = 100, a label 20 high
// and a comment 16 high, the label starts at 102, the comment at 124 and the logic at 142.
bool CLDNetwork::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    const int u = pou ? pou->LDLayoutUnit() : 2;
    MoveRectTo(x, y, m_rect);
    MoveRectTo(x, y, m_rcFrame);
    MoveRectTo(x, y, m_rcNumber);
    const int xt = x + int(u / 2 + m_rcNumber.width());
    const int yt = y + 2;
    MoveRectTo(xt, yt, m_rcLabelCaption);
    MoveRectTo(xt + int(m_rcLabelCaption.width()), yt, m_rcLabel);
    MoveRectTo(xt, yt + int(m_rcLabel.height()), m_rcCommentCaption);
    MoveRectTo(xt + int(m_rcCommentCaption.width()), yt + int(m_rcLabel.height() + 2), m_rcComment);
    const int xc = int(xt + int(m_rcCommentCaption.width()) - m_rcCommentCaption.width());
    const int yc = yt + int(m_rcLabel.height() + 2) + int(m_rcComment.height() + 2);
    forEachChild(pou, [&](CLDElement* c) { c->CalcPosition(xc, yc, pou); });
    const int b = int(m_rcNumber.top() + m_rcNumber.height() - 1);
    // The vertical line at the left edge of the logic; the second one closes the network at its
    // right edge.
    AddLine(1, -1, xc, b, xc, y);
    const int r = int(m_rect.left() + m_rect.width());
    AddLine(4, -2, r, b, r, int(m_rect.top()));
    return true;
}

LDSelectType CLDNetwork::GetSelectType(CLDPOU*)
{
    return 20;
}

bool CLDNetwork::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    if (!IsPointInRect(x, y, m_rect))
        return false;
    // Set before the children are asked, so that the network itself is named by default. The
    // result of the base test is ignored: a point inside the frame is a hit even if no child
    // claims it.
    id = m_nID;
    pinIndex = char(255);
    if (IsPointInRect(x, y, m_rcComment))
        part = 6;
    else if (IsPointInRect(x, y, m_rcLabel))
        part = 9;
    else if (IsPointInRect(x, y, m_rcNumber))
        part = 1;
    else
        CLDElement::HitTest(x, y, part, id, pinIndex, pou);
    return true;
}

void CLDNetwork::GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou)
{
    // A network starts with power, so its input logic is the constant TRUE.
    m_strInLogic = QStringLiteral("TRUE");
    inLogic = QStringLiteral("TRUE");
    const QString label = m_strLabel.trimmed().toUpper();
    if (!label.isEmpty())
        if (tagXcgTreeNode* node = pou->LabelNodeMap().value(label, nullptr)) {
            // The label node goes in ahead of the network's own logic, so that a jump to it runs
            // the network from its start. CLDJump::Statement takes its partner from the same map.
            pou->AddPreBodyStatement(node);
            if (chain)
                *chain = node;
        }
    if (CLDElement* assign = pou->GetElement(GetChildID(0))) {
        QString logic = QStringLiteral("TRUE");
        assign->GenerateXCGTree(chain, result, logic, pou);
        m_strOutLogic = assign->GetOutLogic();
    }
}

// The first network to register a label keeps it, and a later one with the same label is reported;
// "start" and " START" clash. The stored id is not compared, so the map must not already hold this
// network's label from CreateVarInfo.
bool CLDNetwork::CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    bool ok = true;
    const QString label = m_strLabel.trimmed().toUpper();
    if (!label.isEmpty()) {
        if (!pou->LabelMap().contains(label)) {
            pou->LabelMap().insert(label, m_nID);
        } else {
            ++errors;
            auto* error = new CError;
            error->SetErrorContent(GetNetworkNumberText(pou) + QStringLiteral("节 ") +
                                   CError::GetErrorTypeStringByIndex(2514) +
                                   QStringLiteral("标号'%1'重复定义").arg(m_strLabel));
            error->SetErrorPosition(vp::ModuleType::LDElement, pou->GetPOUName(), QString(), qint16(m_nID),
                                    qint16(m_nNetworkID), 0, 0);
            error->SetWarning(false);
            error->SetErrorIndex(2514);
            pou->GetErrorList().append(error);
            ok = false;
        }
    }
    // The base check stands before ok so that the children are checked even when the label is a
    // duplicate.
    return CLDElement::CheckErrors(errors, warnings, pass, pou) && ok;
}

void CLDNetwork::CreateVarInfo(CLDPOU* pou)
{
    const QString label = m_strLabel.trimmed().toUpper();
    // Registers the label without reporting; for a duplicate the first entry stays.
    if (!label.isEmpty() && !pou->LabelMap().contains(label))
        pou->LabelMap().insert(label, m_nID);
    CLDElement::CreateVarInfo(pou);
}

// The state goes to the children and not to the network. Their rectangles use the same coordinates
// as this item, so each one can be passed to update directly.
void CLDNetwork::SetDropState(int state)
{
    forEachChild(m_pPOU, [&](CLDElement* c) {
        c->SetDropState(state);
        update(c->boundingRect());
    });
}

void CLDNetwork::CalcDropState(CLDElement* dragged, bool& outputSeen, bool& inputSeen)
{
    // The same two flags go from child to child, so what one child has seen influences those after
    // it.
    forEachChild(m_pPOU, [&](CLDElement* c) { c->CalcDropState(dragged, outputSeen, inputSeen); });
}

void CLDNetwork::SetDropSideRecursive(int side)
{
    forEachChild(m_pPOU, [&](CLDElement* c) { c->SetDropSideRecursive(side); });
    SetDropSide(side);
}

void CLDNetwork::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible)
{
    // Networks outside the visible area are skipped to save work. powerOut is then left as it was,
    // so the caller must have set it.
    if (int(m_rect.top()) <= visible.bottom() && int(m_rect.bottom()) >= visible.top())
        CLDElement::CalcOnlineState(powerIn, powerOut, pou, visible);
}

QRectF CLDNetwork::boundingRect() const
{
    const int u = m_pPOU ? m_pPOU->LDLayoutUnit() : 0;
    // Widened on the right because the closing line lies on the edge of m_rect; u = 12 adds 4.
    return m_rect.adjusted(0, 0, u / 3, 0);
}

void CLDNetwork::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    const bool online = IsPOUOnline(pou);
    pou->NotePaintedNetwork(m_nIndex);
    DrawFrameRect(painter, m_rcFrame, 0, Qt::black);
    DrawFrameRect(painter, m_rcNumber, 0, Qt::black);
    DrawLines(painter, online, m_bPowerIn, false);
    DrawElementText(painter, QStringLiteral(" comment:"), m_rcCommentCaption, kAlignLeft, Qt::black, pou);
    DrawElementText(painter, QStringLiteral(" label:"), m_rcLabelCaption, kAlignLeft, Qt::black, pou);
    DrawElementText(painter, m_strComment, m_rcComment, kAlignLeft, GetLDColor(4), pou,
                    m_strComment.compare(QString::fromUtf8(CLDPOU::kDefaultComment), Qt::CaseInsensitive) == 0);
    if (!m_strLabel.isEmpty())
        DrawElementText(painter, QStringLiteral(" ") + m_strLabel, m_rcLabel, kAlignLeft, Qt::black, pou);
    DrawElementText(painter, numberText(m_nIndex), m_rcNumber, kAlignCentre, Qt::black, pou);
    PaintSelection(painter, !pou->Selection().isEmpty() && pou->Selection().size() > 1);
}
