/*
 * Provides the shared behaviour of ladder elements: a tree whose nodes hold child IDs and look the
 * children up in the POU. Most operations simply pass down this tree, and element classes override
 * the steps they do differently. UpdateRelation derives parent, index, depth and network from the
 * child lists, so it has to follow changes to them before searching or network numbering relies on
 * those fields. Layout runs in two passes, CalcSize first and CalcPosition after it. The POU
 * header item and the XML writer for structure nodes are here too.
 */
#include <ladder/LDElement.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>

#include "LDXml.h"

#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>

#include <QDataStream>
#include <QFile>
#include <QPainter>

void CElement::save(QDataStream& s) const
{
    s << qint32(m_nID);
}

void CElement::load(QDataStream& s)
{
    qint32 id = 0;
    s >> id;
    m_nID = id;
}

CLDElement::CLDElement()
{
    m_textInfo.InitElementTextInfo();
    // An element starts as New, which the contact's check counts as not recognised.
    m_textInfo.SetTextType(TextType::New);
}

CLDElement::~CLDElement() = default;

int CLDElement::GetChildID(int index) const
{
    // An index outside the list gives -1, so callers can ask for the child after the last one
    // without a check of their own.
    return index >= 0 && index < m_children.size() ? m_children.at(index) : -1;
}

int CLDElement::IndexOfChild(int id) const
{
    return m_children.indexOf(id);
}

void CLDElement::AddChild(int id, bool addToScene)
{
    // Only the ID is stored; parent and index of the child are set by UpdateRelation.
    m_children.append(id);
    if (addToScene)
        AddChildItemToScene(id, true);
}

bool CLDElement::RemoveChild(int id)
{
    const int i = m_children.indexOf(id);
    if (i < 0)
        return false;
    // Takes out the first entry with this ID and leaves the element itself in the POU. Later
    // siblings keep their old index until UpdateRelation runs.
    m_children.remove(i);
    return true;
}

void CLDElement::InsertChild(int index, int id)
{
    // The index is clamped: among three children -2 becomes 0 and 9 becomes 3. Unlike AddChild,
    // this never puts the child into the scene.
    m_children.insert(qBound(0, index, m_children.size()), id);
}

void CLDElement::AddChildItemToScene(int id, bool recursive)
{
    if (m_pPOU)
        if (CLDElement* child = m_pPOU->GetElement(id))
            m_pPOU->AddEleItemToScene(child, recursive);
}

void CLDElement::SetDetachedInSubTree(CLDPOU* pou)
{
    // Marks the descendants but not the element itself. UpdateRelation clears the mark again on
    // the elements it reaches.
    forEachChild(pou, [&](CLDElement* c) {
        c->m_bDetached = true;
        c->SetDetachedInSubTree(pou);
    });
}

void CLDElement::ClearDetachedInSubTree(CLDPOU* pou)
{
    forEachChild(pou, [&](CLDElement* c) {
        c->m_bDetached = false;
        c->ClearDetachedInSubTree(pou);
    });
}

QString CLDElement::GetNetworkNumberText(CLDPOU* pou) const
{
    if (!pou)
        return QString();
    const CLDElement* network = m_nType == LDNetwork ? this : pou->GetElement(m_nNetworkID);
    if (!network)
        return QString();
    // Numbers count from 1 and keep the last four characters: index 11 gives "00012" and then
    // "0012".
    return QStringLiteral("000%1").arg(network->m_nIndex + 1).right(4);
}

bool CLDElement::AddLine(qint8 kind, qint8 link, int x1, int y1, int x2, int y2)
{
    m_lines.append(LDLineSegment{kind, link, x1, y1, x2, y2});
    return true;
}

void CLDElement::ClearLines()
{
    m_lines.clear();
}

void CLDElement::DrawLines(QPainter* painter, bool online, bool inputOnIn, bool outputOnOut) const
{
    const QColor flow = GetLDColor(12);
    for (const LDLineSegment& l : m_lines) {
        QColor c = Qt::black;
        // Link -1 follows the first flag and -2 the second. Other links stay black, and so does
        // everything while offline.
        if (online && ((l.link == -1 && inputOnIn) || (l.link == -2 && outputOnOut)))
            c = flow;
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, online ? 2 : 0, c);
    }
}

// ---------------------------------------------------------------------------
// The protocol: what the root and the structure nodes do
// ---------------------------------------------------------------------------

void CLDElement::save(QDataStream& s) const
{
    // The type is written first, but load begins with the ID. Whoever reads the record must
    // therefore have taken the type from the stream already, for instance to choose the class.
    s << qint32(m_nType) << qint32(m_nID) << m_strText << m_strInLogic << m_strOutLogic << qint32(m_children.size());
    for (int id : m_children)
        s << qint32(id);
}

void CLDElement::load(QDataStream& s)
{
    CElement::load(s);
    qint32 n = 0;
    s >> m_strText >> m_strInLogic >> m_strOutLogic >> n;
    m_children.clear();
    // The count is checked against what the stream can hold: a damaged
    // count must not reserve or loop beyond the record.
    if (n < 0 || s.status() != QDataStream::Ok || (s.device() && qint64(n) * 4 > s.device()->bytesAvailable())) {
        s.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (qint32 i = 0; i < n; ++i) {
        qint32 id = 0;
        s >> id;
        AddChild(id, m_pPOU != nullptr);
    }
}

void CLDElement::SetRect(const QRectF& rect)
{
    // Qt has to be told before the rectangle changes, because boundingRect returns it and the
    // scene keeps its index by it.
    prepareGeometryChange();
    m_rect = rect;
}

void CLDElement::PaintSelection(QPainter* painter, bool multiSelection)
{
    CLDPOU* pou = m_pPOU;
    if (!pou)
        return;
    const QColor h = GetLDColor(5);
    if (multiSelection) {
        for (int id : pou->Selection())
            if (CLDElement* e = pou->GetElement(id))
                e->PaintHighlight(painter, pou, h);
        return;
    }
    CLDElement* current = pou->CurrentElement();
    if (!current)
        return;
    const quint8 part = pou->ChosenPart();
    // Part 1 is the whole element, 2 an input pin, 3 an output pin and 4 the junction of a
    // bracket.
    if (part == 1) {
        current->PaintHighlight(painter, pou, h);
        return;
    }
    if (part != 2 && part != 3 && part != 4)
        return;
    auto* box = qobject_cast<CLDBox*>(current);
    auto* bracket = qobject_cast<CLDBracket*>(current);
    if (!box && !bracket)
        return;
    const int u = pou->LDLayoutUnit();
    CLDPin* pin = nullptr;
    if (part == 4) {
        // A box has no junction, so for it nothing is drawn here.
        if (bracket)
            FillRect(painter, bracket->GetJunctionPin()->m_rcMark, 0, h);
        return;
    }
    const bool input = part == 2;
    if (box)
        pin = input ? static_cast<CLDPin*>(box->GetInPin(pou->ChosenPin()))
                    : static_cast<CLDPin*>(box->GetOutPin(pou->ChosenPin()));
    else
        pin = input ? static_cast<CLDPin*>(bracket->GetInPin()) : static_cast<CLDPin*>(bracket->GetOutPin(pou->ChosenPin()));
    if (!pin || !pin->m_bShown) {
        // The chosen pin went (its box lost the pin, or it was hidden):
        // nothing stays chosen. Clearing commits an open in-place editor,
        // which lays the diagram out again, so that is left to the editor.
        if (!pou->GetLDScene() || !pou->GetLDScene()->GetLabelEdit())
            pou->ClearChosenData(false);
        return;
    }
    // The pin's mark narrowed by a negation circle's room: a box's input
    // and an assignment element's output keep their left edge, the others
    // their right edge.
    const int d = pin->m_bNegated ? qMax(u / 3, 2) : 0;
    // A reference, so the narrowing stays in the pin. Repeated painting does no harm, since the
    // width is set from the unit and one edge stays fixed.
    QRectF& mark = pin->m_rcMark;
    // True for a box's input and for a bracket's output, the two cases that keep the left edge.
    if (input == bool(box))
        mark.setWidth(u - d);
    else
        mark.setLeft(mark.right() - (u - d));
    FillRect(painter, mark, 0, h);
    if (box && IsPOUOnline(pou)) {
        // The highlight covers the operand, so its online text is drawn again on top.
        FillRect(painter, pin->m_rcOperand, 0, h);
        QString text = pin->GetText();
        bool fill = false;
        QColor colour = pou->GetTextAndColor(text, fill, pin->m_textInfo, false, pin->GetOnlineVar(), nullptr);
        DrawElementText(painter, text, pin->m_rcOperand, kAlignCentre, colour.isValid() ? colour : QColor(Qt::black),
                        pou);
    }
}

bool CLDElement::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file)
        return false;
    bool ok = true;
    forEachChild(pou, [&](CLDElement* c) {
        // The walk over the children cannot be left early, so after a failure the flag keeps the
        // remaining ones from writing.
        if (ok)
            ok = c->WriteXML(file, pou, indent);
    });
    return ok;
}

void CLDElement::ReplaceMatch(tagSearchAndReplace*, CLDPOU*) {}

bool CLDElement::FindNextAfterChild(int childIndex, tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!pou)
        return false;
    // Continues with the sibling after the given child, and climbs when there is none. If A at
    // index 0 is exhausted, its parent is asked with 0 and goes on with the child at 1. An
    // outdated m_nIndex would skip or repeat elements here.
    if (CLDElement* next = pou->GetElement(GetChildID(childIndex + 1)))
        return next->FindNext(state, pou);
    if (CLDElement* parent = pou->GetElement(m_nParentID))
        return parent->FindNextAfterChild(m_nIndex, state, pou);
    return false;
}

bool CLDElement::FindNext(tagSearchAndReplace* state, CLDPOU* pou)
{
    if (!pou)
        return false;
    // Goes down to the first child before looking at siblings, so the search visits the tree in
    // reading order. A node without children hands over to its parent.
    if (CLDElement* first = pou->GetElement(GetChildID(0)))
        return first->FindNext(state, pou);
    if (CLDElement* parent = pou->GetElement(m_nParentID))
        return parent->FindNextAfterChild(m_nIndex, state, pou);
    return false;
}

bool CLDElement::LocateTextRange(CElementPosition*, CLDView*)
{
    return false;
}

void CLDElement::FindAll(const QString& pattern, bool matchCase, bool wholeWord, CLDPOU* pou)
{
    forEachChild(pou, [&](CLDElement* c) { c->FindAll(pattern, matchCase, wholeWord, pou); });
}

bool CLDElement::TestText(tagSearchAndReplace*, CLDPOU*)
{
    return false;
}

void CLDElement::RelateChild(CLDElement* child, int index)
{
    child->m_nParentID = m_nID;
    child->m_nIndex = index;
    child->m_nDepth = m_nDepth + 1;
    // A network starts its own network ID; other children inherit the one of this element.
    child->m_nNetworkID = child->m_nType == LDNetwork ? child->m_nID : m_nNetworkID;
}

void CLDElement::UpdateRelation(CLDPOU* pou)
{
    prepareGeometryChange();
    m_bDetached = false;
    if (!pou)
        return;
    for (int i = 0; i < m_children.size(); ++i) {
        CLDElement* child = pou->GetElement(m_children.at(i));
        if (!child)
            continue;
        // The index is the place in the list, with missing children counted, as GetChildID
        // expects. The child has to be related before its own update, because it passes depth and
        // network on to its children.
        RelateChild(child, i);
        child->UpdateRelation(pou);
    }
}

void CLDElement::ReleaseSubObjects(CLDPOU*) {}

void CLDElement::RecognizeText(CPOU*, QString& error)
{
    error.clear();
}

void CLDElement::CollectOnlineVar(CLDPOU*) {}

void CLDElement::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    // The copied record carries no ID, and its type takes one byte where the saved record uses
    // four.
    s << qint8(m_nType) << m_strText << qint32(m_children.size());
    for (int id : m_children)
        if (CLDElement* c = pou ? pou->GetElement(id) : nullptr)
            c->WriteCopy(s, pou);
}

void CLDElement::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    // Starts with the text: the type written before it must already have been read by the caller.
    s >> m_strText;
    // The operands of pasted contacts and coils are listed as a pasted
    // pin's are.
    if (pou && s.status() == QDataStream::Ok && (m_nType == LDContact || m_nType == LDOutput))
        pou->PasteTexts().append(m_strText);
    qint32 n = 0;
    // A child record is at least a kind, a text and a count.
    if (!vp::readCount(s, n, 1 + 4 + 4) || !pou)
        return;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        // Records carry no length: an unknown kind ends the reading.
        CLDElement* child = pou->ReadCopyChild(s);
        if (!child)
            return;
        // The list gets the ID under which the POU created the child, not one from the record.
        m_children.append(child->GetID());
    }
}

bool CLDElement::CopyFrom(const CLDElement* other)
{
    if (!other)
        return false;
    // The ID is taken over as well, so the copy stands for the same element. Parent, index and
    // depth are not copied; UpdateRelation sets them.
    m_nID = other->m_nID;
    m_nType = other->m_nType;
    m_strText = other->m_strText;
    // The logic texts are part of the saved record: an undo snapshot put
    // back must save as the element did.
    m_strInLogic = other->m_strInLogic;
    m_strOutLogic = other->m_strOutLogic;
    for (int id : other->m_children)
        AddChild(id, m_pPOU != nullptr);
    return true;
}

bool CLDElement::PaintHighlight(QPainter*, CLDPOU*, const QColor&)
{
    return true;
}

bool CLDElement::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    m_rect = QRectF();
    bool first = true;
    for (int id : m_children) {
        CLDElement* child = pou ? pou->GetElement(id) : nullptr;
        if (!child)
            continue;
        if (!child->CalcSize(pou))
            return false;
        // Each child has 8 above it and the first one 16: heights of 40 and 30 give 56 and then
        // 94. CalcPosition uses the same gaps, so the two have to be changed together.
        double bottom = int(m_rect.bottom()) + int(child->m_rect.height()) + 8;
        if (first)
            bottom += 8;
        first = false;
        m_rect.setBottom(bottom);
        if (int(m_rect.right()) < int(child->m_rect.width()))
            m_rect.setWidth(child->m_rect.width());
    }
    return true;
}

bool CLDElement::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    bool first = true;
    forEachChild(pou, [&](CLDElement* c) {
        // With y at 0 and heights of 40 and 30 the children start at 16 and 64, and the last ends
        // at 94, the height found by CalcSize.
        y += 8;
        if (first)
            y += 8;
        first = false;
        c->CalcPosition(x, y, pou);
        y = int(y + c->m_rect.height());
    });
    return true;
}

bool CLDElement::PaintOnlineState(QPainter* painter, const QRectF& rect, bool online, CLDPOU* pou)
{
    forEachChild(pou, [&](CLDElement* c) { c->PaintOnlineState(painter, rect, online, pou); });
    return true;
}

LDSelectType CLDElement::GetSelectType(CLDPOU*)
{
    return 0;
}

bool CLDElement::HitTest(int x, int y, char& part, int& id, char& pinIndex, CLDPOU* pou)
{
    for (int childId : m_children)
        if (CLDElement* c = pou ? pou->GetElement(childId) : nullptr)
            if (c->HitTest(x, y, part, id, pinIndex, pou))
                return true;
    return false;
}

bool CLDElement::ResolveType(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    bool ok = true;
    // The call stands before the flag, so the remaining children are still visited after a failure
    // and their errors are counted too.
    forEachChild(pou, [&](CLDElement* c) { ok = c->ResolveType(errors, warnings, pass, pou) && ok; });
    return ok;
}

void CLDElement::GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& inLogic, CLDPOU* pou)
{
    // The children share the same pointers and logic text, so each one works on what the one
    // before it left there.
    forEachChild(pou, [&](CLDElement* c) { c->GenerateXCGTree(chain, result, inLogic, pou); });
}

bool CLDElement::CheckErrors(int& errors, int& warnings, QMap<QString, int>& pass, CLDPOU* pou)
{
    bool ok = true;
    // As in ResolveType, a failing child does not stop the check of the others.
    forEachChild(pou, [&](CLDElement* c) { ok = c->CheckErrors(errors, warnings, pass, pou) && ok; });
    return ok;
}

void CLDElement::CreateVarInfo(CLDPOU* pou)
{
    forEachChild(pou, [&](CLDElement* c) { c->CreateVarInfo(pou); });
}

int CLDElement::GetDropSide()
{
    return 0;
}

QRectF CLDElement::GetRightDropRect()
{
    return QRectF();
}

QRectF CLDElement::GetLeftDropRect()
{
    return QRectF();
}

void CLDElement::SetDropSide(int) {}

void CLDElement::SetDropState(int state)
{
    m_nDropState = state;
}

void CLDElement::CalcDropState(CLDElement*, bool&, bool&) {}

void CLDElement::SetDropSideRecursive(int) {}

void CLDElement::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF& visible)
{
    // Holds only if there are no children. Otherwise each child gets the same incoming power and
    // writes its result here, so the last one decides.
    powerOut = true;
    forEachChild(pou, [&](CLDElement* c) { c->CalcOnlineState(powerIn, powerOut, pou, visible); });
    m_bPowerIn = powerIn;
    m_bPowerOut = powerOut;
}

void CLDElement::CollectFBOnlineVar(CLDPOU*) {}

void CLDElement::CollectDirectVarInfo(CLDPOU* pou)
{
    forEachChild(pou, [&](CLDElement* c) { c->CollectDirectVarInfo(pou); });
}

void CLDElement::CollectInvokes(CLDPOU* pou)
{
    forEachChild(pou, [&](CLDElement* c) { c->CollectInvokes(pou); });
}

QRectF CLDElement::boundingRect() const
{
    return m_rect;
}

void CLDElement::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// ---------------------------------------------------------------------------
// The POU header
// ---------------------------------------------------------------------------

QRectF CLDPOUCommentItem::boundingRect() const
{
    if (!m_pPOU)
        return QRectF();
    const QRectF t = m_pPOU->GetTitleRect();
    const QRectF c = m_pPOU->GetCommentRect();
    // Title and comment are taken as lying side by side: widths of 100 and 300 give 400, and the
    // height is that of the comment.
    return QRectF(t.x(), t.y(), t.width() + c.width(), c.height());
}

void CLDPOUCommentItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_pPOU)
        return;
    m_pPOU->RestartPaintedNetworks();
    DrawElementText(painter, m_pPOU->TitleText(), m_pPOU->GetTitleRect(), kAlignLeft, Qt::black, m_pPOU);
    const QString comment = m_pPOU->GetComment();
    // The last argument tells whether the comment is still the default text.
    DrawElementText(painter, comment, m_pPOU->GetCommentRect(), kAlignLeft, GetLDColor(4), m_pPOU,
                    comment == QString::fromUtf8(CLDPOU::kDefaultComment));
    DrawFrameRect(painter, m_pPOU->GetCommentRect(), kFrameDotted, Qt::black);
}

bool ldxml::structure(const CLDElement* node, QFile* file, CLDPOU* pou, const QString& indent, const QString& open,
                      const QString& close)
{
    if (!file || !node)
        return false;
    const QString in = indent + QLatin1Char('\t');
    if (!line(file, in, open) || !line(file, in + QLatin1Char('\t'), QStringLiteral("<id>%1</id>").arg(node->GetID())))
        return false;
    for (int id : node->Children()) {
        CLDElement* c = pou ? pou->GetElement(id) : nullptr;
        // A child that cannot be found fails the whole structure, so no incomplete list is
        // reported as written. The lines already in the file stay there.
        if (!c || !c->WriteXML(file, pou, in))
            return false;
    }
    return line(file, in, close);
}
