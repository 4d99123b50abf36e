/*
 * Draws, stores, checks and generates code for a contact, which passes power on when its operand
 * is true, or false if negated. CalcSize measures the texts, CalcPosition turns the result into
 * four line segments in a fixed order, and the painting methods address those segments by index.
 * CalcOnlineState stores the power flags that colour the wires, while IsClosed supplies the
 * contact's own state. In code generation the contact yields its condition alone, and joining that
 * with the incoming power is left to the caller.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDOptions.h"
#include "LDTree.h"
#include "LDXml.h"

#include <iec/IECDataTypeInfo.h>

#include <projdata/CBaseDB.h>

#include <QDataStream>
#include <QPainter>

CLDContact::CLDContact()
{
    m_nType = LDContact;
    m_strText = QStringLiteral("???");
    setAcceptDrops(true);
    setZValue(2);
}

void CLDContact::save(QDataStream& s) const
{
    CLDElement::save(s);
    // Comment and KKS text are not part of the saved record; WriteCopy carries them in addition.
    // Each reader must keep the order of its writer.
    s << m_bNegated << m_strAddress;
}

void CLDContact::load(QDataStream& s)
{
    CLDElement::load(s);
    s >> m_bNegated >> m_strAddress;
}

bool CLDContact::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    QString comment;
    // The comment is looked up in the variable's database entry and not taken from m_strComment.
    // For other operands the element is written with an empty comment.
    if (m_textInfo.GetTextType() == TextType::Variable)
        if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo(); v && v->db)
            comment = v->db->GetComment();
    // String constants are written with the type number of ordinary constants.
    const int tt = m_textInfo.GetTextType() == TextType::StringConst ? TextType::Const : m_textInfo.GetTextType();
    // The chain stops at the first line that cannot be written, and the result is then false.
    return ldxml::line(file, in, QStringLiteral("<element type=\"contact\">")) &&
           (!m_bNegated || ldxml::line(file, inner, QStringLiteral("<negate>true</negate>"))) &&
           ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")) &&
           ldxml::line(file, inner, QStringLiteral("<comment>") + ldxml::text(comment) + QStringLiteral("</comment>")) &&
           ldxml::line(file, inner, QStringLiteral("<id>%1</id>").arg(m_nID)) &&
           ldxml::line(file, inner, QStringLiteral("<tt_id>%1</tt_id>").arg(tt)) &&
           ldxml::line(file, in, QStringLiteral("</element>"));
}

void CLDContact::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << m_bNegated << m_strAddress << m_strComment << m_strKKS;
}

void CLDContact::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    s >> m_bNegated >> m_strAddress >> m_strComment >> m_strKKS;
}

bool CLDContact::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    // An element of another class gives only the base data, and the result is still true.
    if (const auto* c = qobject_cast<const CLDContact*>(other)) {
        m_bNegated = c->m_bNegated;
        m_strAddress = c->m_strAddress;
        m_strComment = c->m_strComment;
        m_strKKS = c->m_strKKS;
    }
    return true;
}

bool CLDContact::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    MeasureTexts(pou, u, m_textRect);
    const int type = m_textInfo.GetTextType();
    const bool address = ldoptions::showAddress();
    const bool kks = ldoptions::showKKS() && type != TextType::Const;
    const bool comment = ldoptions::showComment() && type != TextType::Const && type != TextType::StringConst &&
                         type != TextType::EnumConst && type != TextType::DirectAddress;
    // Hidden or empty texts are cleared before the width is taken, so they cannot widen the
    // contact.
    if (!address || m_strAddress.isEmpty())
        QRectF_clear(m_rcAddress);
    if (!kks)
        QRectF_clear(m_rcKKS);
    if (!comment || m_strComment.isEmpty())
        QRectF_clear(m_rcComment);
    // At least five units wide: with a unit of 20 a short operand still gives 100.
    const int w = qMax(5 * u, qMax(int(qMax(m_rcAddress.width(), m_rcComment.width())),
                                   int(qMax(m_rcKKS.width(), m_textRect.width()))));
    for (QRectF* r : {&m_textRect, &m_rcKKS, &m_rcComment, &m_rcAddress})
        r->setWidth(w);
    // The loop above gave the cleared rectangles a width again, so those switched off are cleared
    // a second time.
    if (!address)
        QRectF_clear(m_rcAddress);
    if (!kks)
        QRectF_clear(m_rcKKS);
    if (!comment)
        QRectF_clear(m_rcComment);
    m_rcSymbol = QRectF(0, 0, w, u);
    const int h = int(m_rcKKS.height()) + int(m_rcComment.height()) + int(m_rcAddress.height()) +
                  int(m_textRect.height()) + u + u / 2;
    m_rect = QRectF(0, 0, w, h);
    // With a unit of 20 and texts 20 high, the height is 50, of which 20 lie below the wire and 30
    // above. The symbol then spans 20 to 40 with the wire through its middle, and 10 stay free
    // underneath.
    m_nBelow = u / 2 - int(-u / 2.0);
    m_nAbove = h - m_nBelow;
    return true;
}

bool CLDContact::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int w = int(m_rect.width());
    const int cx = x + int(w * 0.5);
    const int ry = y + m_nAbove;
    const int h = u / 2;
    // The order matters: wires at index 0 and 1, bars at 2 and 3, as painting expects. For x 0,
    // width 100 and unit 20 the wires run from 0 to 40 and from 60 to 100, with the bars at 40 and
    // 60. Link -1 follows the incoming power, -2 the outgoing.
    AddLine(1, -1, x, ry, cx - h, ry);
    AddLine(1, -2, cx + h, ry, x + w, ry);
    AddLine(1, -1, cx - h, ry - h, cx - h, ry - h + u);
    AddLine(1, -2, cx + h, ry + h - u, cx + h, ry + h);
    StackTexts(cx, y);
    // Uses the bottom of the operand text, so it has to come after StackTexts has placed the
    // texts.
    m_rcSymbol = QRectF(x, m_textRect.bottom(), w, u);
    const int type = m_textInfo.GetTextType();
    if (!ldoptions::showAddress() || m_strAddress.isEmpty())
        QRectF_clear(m_rcAddress);
    if (!ldoptions::showKKS() || m_strKKS.isEmpty() || type == TextType::Const)
        QRectF_clear(m_rcKKS);
    if (!ldoptions::showComment() || m_strComment.isEmpty() || type == TextType::Const ||
        type == TextType::StringConst || type == TextType::EnumConst || type == TextType::DirectAddress)
        QRectF_clear(m_rcComment);
    return true;
}

bool CLDContact::IsClosed(CLDPOU* pou) const
{
    bool on = false;
    if (m_textInfo.GetTextType() == TextType::Const) {
        qint64 value = 0;
        // A constant that cannot be read as an integer counts as 0, so it is open, or closed when
        // negated.
        on = m_textInfo.GetIntergerConstValue(value) && value != 0;
    } else {
        const QString value = OnlineValue(pou);
        // An operand without a value has no state: it passes no power.
        if (value.isEmpty())
            return false;
        on = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }
    // Negation applies only once a state is known: a negated contact is closed at "FALSE" but
    // stays open when there is no value.
    return m_bNegated ? !on : on;
}

void CLDContact::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU* pou, const QRectF&)
{
    m_bPowerIn = powerIn;
    // Without incoming power the operand is not looked up at all.
    powerOut = powerIn && IsClosed(pou);
    m_bPowerOut = powerOut;
}

bool CLDContact::PaintOnlineState(QPainter* painter, const QRectF&, bool online, CLDPOU* pou)
{
    const int u = pou->LDLayoutUnit();
    // Before CalcPosition has run there are no segments, and the indexes used below would be out
    // of range.
    if (m_lines.size() < 4)
        return false;
    // The drop squares follow the symbol only while the contact is not detached. For a symbol 100
    // wide and a unit of 20, the left one spans 15 to 25 and the right one 75 to 85, counted from
    // the symbol's left edge.
    if (!m_bDetached) {
        const int sx = int(m_rcSymbol.left()), sy = int(m_rcSymbol.top());
        const int w = int(m_rcSymbol.width());
        m_rcLeftDrop = QRectF(sx + (w - u) / 4 - u / 4, sy + u / 4, u / 2, u / 2);
        m_rcRightDrop = QRectF(int(m_rcSymbol.right()) - (w - u) / 4 - u / 4, int(m_rcSymbol.bottom()) - 3 * u / 4,
                               u / 2, u / 2);
    }
    const QColor flow = GetLDColor(12);
    for (int i = 0; i < m_lines.size(); ++i) {
        const LDLineSegment& l = m_lines.at(i);
        const bool wire = i < 2;
        QColor c = Qt::black;
        if (online && ((l.link == -1 && m_bPowerIn) || (l.link == -2 && m_bPowerOut)))
            c = flow;
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, online || !wire ? 2 : 0, c);
    }
    const LDLineSegment& left = m_lines.at(2);
    const LDLineSegment& right = m_lines.at(3);
    // The negation stroke joins the top of the right bar with the bottom of the left one.
    if (m_bNegated)
        DrawLine(painter, right.x1, left.y1, left.x1, right.y2, 0, Qt::black);
    DrawTexts(painter, pou, online);
    // Depends on the operand alone: a closed contact is filled even when no power reaches it.
    if (online && IsClosed(pou))
        FillRect(painter, QRectF(left.x1 + u / 4, left.y1, u / 2, u), 0, flow);
    return true;
}

bool CLDContact::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    if (m_lines.isEmpty())
        return false;
    FillRect(painter, m_rcSymbol, 0, colour);
    // The highlight has just covered the symbol, so the online picture is painted over it,
    // followed by the black lines and the negation stroke.
    if (IsPOUOnline(pou))
        PaintOnlineState(painter, QRectF(), true, pou);
    for (const LDLineSegment& l : m_lines)
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, 2, Qt::black);
    if (m_bNegated && m_lines.size() >= 4)
        DrawLine(painter, m_lines[3].x1, m_lines[2].y1, m_lines[2].x1, m_lines[3].y2, 2, Qt::black);
    return true;
}

void CLDContact::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_pPOU)
        PaintOnlineState(painter, QRectF(), IsPOUOnline(m_pPOU), m_pPOU);
}

LDSelectType CLDContact::GetSelectType(CLDPOU* pou)
{
    // The direct parent decides: 3 inside an OR, 4 inside an AND, and 7 for any other parent or
    // none.
    const CLDElement* parent = pou ? pou->GetElement(m_nParentID) : nullptr;
    if (parent && parent->GetKind() == LDOr)
        return 3;
    if (parent && parent->GetKind() == LDAnd)
        return 4;
    return 7;
}

void CLDContact::GenerateXCGTree(tagXcgTreeNode**, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    m_strInLogic = logic;
    const int type = m_textInfo.GetTextType();
    // Stays null for operand types not handled below. The caller then receives a null result, and
    // the logic text passes through unchanged.
    tagXcgTreeNode* node = nullptr;
    QString text = logic;
    if (type == TextType::Variable || type == TextType::Const || type == TextType::DirectAddress) {
        node = ldtree::boolValue(pou, &m_textInfo);
        if (m_bNegated)
            node = ldtree::logicNot(node);
        if (!node)
            pou->NoteCodeGap();
        if (type == TextType::Const) {
            qint64 value = 0;
            m_textInfo.GetIntergerConstValue(value);
            // A constant is folded together with its negation: 0 on a negated contact gives
            // "true", 1 gives "false".
            text = (value != 0) != m_bNegated ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            text = (type == TextType::Variable && m_bNegated ? QStringLiteral("!") : QString()) + m_strText;
        }
    }
    logic = text;
    // Tells only whether both the incoming and the contact's own text are filled; it is not the
    // value of the expression.
    m_strOutLogic = !m_strInLogic.isEmpty() && !text.isEmpty() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    *result = node;
}

bool CLDContact::CheckErrors(int& errors, int&, QMap<QString, int>&, CLDPOU* pou)
{
    QString err;
    // Recognition comes first, because the tests below use its error text and the operand
    // information.
    RecognizeText(pou, err);
    if (IsUnboundVarText(m_strText, pou))
        pou->SetPOUHasArr(true);
    // The read reference is recorded before the tests, so an operand that fails them is listed
    // too.
    AddCrossRecordsOfText(&m_textInfo, pou, this, -1, 0, vp::ReferRead);
    const int type = m_textInfo.GetTextType();
    const bool unrecognised = type == TextType::Nothing || type == TextType::Undefined || type == TextType::Invalid ||
                              type == TextType::ReservedWord || type == TextType::New;
    int index = 0;
    QString detail;
    // The order picks the message: empty text, then an in-out member, then a recognised operand
    // that is not boolean, and last one that was not recognised. A text from the recognition takes
    // precedence over the general wording.
    if (m_strText.isEmpty()) {
        index = 2502;
        detail = err.isEmpty() ? QStringLiteral("输入数据无效") : err;
    } else if (CIECPOU::ReachesFBInOutMember(&m_textInfo, &detail)) {
        index = 2501;
    } else if (!unrecognised && !CIECDataTypeInfo::IsAnyBool(m_textInfo.GetIECType())) {
        index = 2502;
        detail = err.isEmpty() ? QStringLiteral("只有'BIT'和'BOOL'类型数据可以作为输入") : err;
    } else if (unrecognised) {
        index = 2501;
        detail = err.isEmpty() ? QStringLiteral("输入数据无效") : err;
    }
    if (!index)
        return true;
    ++errors;
    pou->AddElementError(this, index, detail);
    return false;
}
