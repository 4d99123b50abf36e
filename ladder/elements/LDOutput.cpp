/*
 * Implements the coil that ends a ladder rung: its storage, layout, painting, checking and code
 * generation. CheckErrors resolves the text into m_textInfo and, for an immediate coil, the
 * channel into m_nChannel; GenerateXCGTree and BuildOutputBitCall build on those results, so
 * checking has to come first. On the display side CalcSize sets the rectangles, CalcPosition moves
 * them and records the two wires, and painting does nothing until those wires exist. The coil kind
 * is 0 for a plain assignment, 1 for set and 2 for reset, and negation and immediate writing are
 * separate flags.
 */
#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDOptions.h"
#include "LDTree.h"
#include "LDXml.h"

#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <QDataStream>
#include <QPainter>

CLDOutput::CLDOutput()
{
    m_nType = LDOutput;
    m_strText = QStringLiteral("???");
    m_textRect = QRectF(0, 0, 3, 3);
    setAcceptDrops(true);
    setZValue(2);
}

// Steps through plain, set, reset and back to plain (0, 1, 2, 0). Negation is dropped at each
// step, while the immediate flag stays as it is.
void CLDOutput::CycleCoilKind()
{
    m_bNegated = false;
    m_nCoilKind = m_nCoilKind == 1 ? 2 : m_nCoilKind == 2 ? 0 : 1;
}

// The order and width of the fields form the stored format, so a change here needs the same change
// in load. The immediate flag is present just when the serialisation version is not 0.
void CLDOutput::save(QDataStream& s) const
{
    CLDElement::save(s);
    s << m_bNegated << qint8(m_nCoilKind);
    if (CAppGlobalFunc::GetSerilizeVersion() != 0)
        s << m_bImmediate;
    s << m_strAddress;
}

void CLDOutput::load(QDataStream& s)
{
    CLDElement::load(s);
    qint8 kind = 0;
    s >> m_bNegated >> kind;
    m_nCoilKind = quint8(kind);
    // Cleared first, so that a version 0 stream, which lacks the flag, does not leave an old value
    // behind.
    m_bImmediate = false;
    if (CAppGlobalFunc::GetSerilizeVersion() != 0)
        s >> m_bImmediate;
    s >> m_strAddress;
}

bool CLDOutput::WriteXML(QFile* file, CLDPOU* pou, const QString& indent)
{
    if (!file || !pou)
        return false;
    const QString in = indent + QLatin1Char('\t');
    const QString inner = in + QLatin1Char('\t');
    // Negation takes precedence over the kind: a plain set coil gives 2 and a plain reset coil 3,
    // but a negated set coil gives 1 here and 1 in the setreset child below.
    const QString flags = m_bNegated ? QStringLiteral("1")
                          : m_nCoilKind == 1 ? QStringLiteral("2")
                          : m_nCoilKind == 2 ? QStringLiteral("3")
                                             : QStringLiteral("0");
    // The exported comment comes from the declaration of the bound variable, not from
    // m_strComment; without such a variable the tag stays empty.
    QString comment;
    if (m_textInfo.GetTextType() == TextType::Variable)
        if (const CTextInfoVariable* v = m_textInfo.GetVariableInfo(); v && v->db)
            comment = v->db->GetComment();
    const int tt = m_textInfo.GetTextType() == TextType::StringConst ? TextType::Const : m_textInfo.GetTextType();
    // The lines are chained with &&, so the first failed write stops the output and the method
    // returns false.
    return ldxml::line(file, in, QStringLiteral("<output>")) &&
           ldxml::line(file, inner, QStringLiteral("<flags>") + flags + QStringLiteral("</flags>")) &&
           ldxml::line(file, inner, QStringLiteral("<name>") + ldxml::text(m_strText) + QStringLiteral("</name>")) &&
           ldxml::line(file, inner, QStringLiteral("<comment>") + ldxml::text(comment) + QStringLiteral("</comment>")) &&
           ldxml::line(file, inner, QStringLiteral("<id>%1</id>").arg(m_nID)) &&
           ldxml::line(file, inner, QStringLiteral("<tt_id>%1</tt_id>").arg(tt)) &&
           // flags has one code for every negated coil, so the set or reset
           // kind of a negated coil and the immediate write travel in
           // children of their own (readers that do not know them skip them).
           (!m_bNegated || (m_nCoilKind != 1 && m_nCoilKind != 2) ||
            ldxml::line(file, inner, QStringLiteral("<setreset>%1</setreset>").arg(m_nCoilKind))) &&
           (!m_bImmediate || ldxml::line(file, inner, QStringLiteral("<immediate>true</immediate>"))) &&
           ldxml::line(file, in, QStringLiteral("</output>"));
}

// The clipboard layout is not that of save: the immediate flag comes first and does not depend on
// the version, and the comment and KKS texts are included. ReadCopy has to read in exactly this
// order.
void CLDOutput::WriteCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::WriteCopy(s, pou);
    s << m_bImmediate << m_bNegated << qint8(m_nCoilKind) << m_strComment << m_strAddress << m_strKKS;
}

void CLDOutput::ReadCopy(QDataStream& s, CLDPOU* pou)
{
    CLDElement::ReadCopy(s, pou);
    qint8 kind = 0;
    s >> m_bImmediate >> m_bNegated >> kind >> m_strComment >> m_strAddress >> m_strKKS;
    m_nCoilKind = quint8(kind);
}

// From an element that is not a coil just the base part is taken over; the coil's own fields then
// keep their values, and the result is still true.
bool CLDOutput::CopyFrom(const CLDElement* other)
{
    CLDElement::CopyFrom(other);
    if (const auto* c = qobject_cast<const CLDOutput*>(other)) {
        m_bNegated = c->m_bNegated;
        m_bImmediate = c->m_bImmediate;
        m_nCoilKind = c->m_nCoilKind;
        m_strAddress = c->m_strAddress;
        m_strComment = c->m_strComment;
        m_strKKS = c->m_strKKS;
    }
    return true;
}

// Stacks the visible texts over a symbol strip one unit high and at least five units wide. With a
// unit of 20, a name 18 high, a KKS text 15 high and nothing else shown, the height is 15 + 20 +
// 18 = 53, with 10 below the wire and 43 above it.
bool CLDOutput::CalcSize(CLDPOU* pou)
{
    prepareGeometryChange();
    const int u = pou->LDLayoutUnit();
    MeasureTexts(pou, u, m_textRect);
    const int type = m_textInfo.GetTextType();
    const bool kks = ldoptions::showKKS() && type != TextType::Const;
    const bool comment = ldoptions::showComment() && type != TextType::Const && type != TextType::StringConst &&
                         type != TextType::EnumConst && type != TextType::DirectAddress && !m_strComment.isEmpty();
    if (!kks)
        QRectF_clear(m_rcKKS);
    if (!comment)
        QRectF_clear(m_rcComment);
    const int w = qMax(5 * u, qMax(int(qMax(m_rcAddress.width(), m_rcComment.width())),
                                   int(qMax(m_rcKKS.width(), m_textRect.width()))));
    // All texts get the common width. This also gives width back to the rectangles cleared above,
    // which is why the hidden ones are cleared a second time below; otherwise they would remain as
    // strips without a text.
    for (QRectF* r : {&m_textRect, &m_rcKKS, &m_rcComment, &m_rcAddress})
        r->setWidth(w);
    if (!ldoptions::showAddress() || m_strAddress.isEmpty())
        QRectF_clear(m_rcAddress);
    if (!kks)
        QRectF_clear(m_rcKKS);
    if (!comment)
        QRectF_clear(m_rcComment);
    m_rcSymbol = QRectF(0, 0, w, u);
    const int h = int(m_rcKKS.height()) + u + int(m_textRect.height()) + int(m_rcAddress.height()) +
                  int(m_rcComment.height());
    m_rect = QRectF(0, 0, w, h);
    // The symbol strip is the lowest part and the wire runs through its middle, so half a unit
    // lies below the line and the rest above.
    m_nBelow = u / 2;
    m_nAbove = h - u / 2;
    return true;
}

bool CLDOutput::CalcPosition(int x, int y, CLDPOU* pou)
{
    ClearLines();
    MoveRectTo(x, y, m_rect);
    const int u = pou->LDLayoutUnit();
    const int h = int(m_rect.height());
    MoveRectTo(x, y + h - u, m_rcSymbol);
    const int w = int(m_rect.width());
    const int cx = x + int(w * 0.5);
    const int ry = y + m_nAbove;
    AddLine(1, -1, x, ry, cx - u / 2, ry);
    AddLine(1, -1, cx + u / 2, ry, x + w, ry);
    StackTexts(cx, y);
    // A drag may reach the coil before it is painted.
    computeDropMarks(u);
    return true;
}

// Places three overlapping squares of half a unit near the left part of the symbol, shifted by a
// quarter of the width left beside the coil. For width 100 and unit 20 the shift is 20, so the
// lower square starts 10 right of and 10 below the symbol's corner. A detached coil keeps its old
// squares.
void CLDOutput::computeDropMarks(int u)
{
    if (m_bDetached)
        return;
    const int sx = int(m_rcSymbol.left()), sy = int(m_rcSymbol.top());
    const int d = int((m_rcSymbol.width() - u) / 4);
    m_rcLowerDrop = QRectF(sx - u / 2 + d, sy + u / 2, u / 2, u / 2);
    m_rcUpperDrop = QRectF(sx - u / 2 + d, sy + u / 8, u / 2, u / 2);
    m_rcMiddleDrop = QRectF(sx - u / 4 + d, sy + u / 4, u / 2, u / 2);
}

// The coil lights up by the monitored value of its variable, not by the power reaching it; a set
// coil can therefore be lit while its wire is dead. Text other than TRUE, in whatever case, counts
// as off.
bool CLDOutput::IsEnergised(CLDPOU* pou) const
{
    return OnlineValue(pou).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Power passes straight through: neither negation nor the coil kind changes what the right wire
// shows.
void CLDOutput::CalcOnlineState(bool powerIn, bool& powerOut, CLDPOU*, const QRectF&)
{
    m_bPowerIn = m_bPowerOut = powerOut = powerIn;
}

// Draws the offline picture too, with online false. The fill goes down before the coil so that
// arcs and letters stay visible on top of it.
bool CLDOutput::PaintOnlineState(QPainter* painter, const QRectF&, bool online, CLDPOU* pou)
{
    const int u = pou->LDLayoutUnit();
    if (m_lines.size() < 2)
        return false;
    computeDropMarks(u);
    const bool energised = online && IsEnergised(pou);
    const QRectF area = coilArea(m_lines.at(0), u);
    if (energised)
        FillRect(painter, QRectF(area.center().x() - 3, area.top(), 6, area.height()), 0, GetLDColor(12));
    paintCoil(painter, pou, area, QColor(255, 50, 255), energised ? GetLDColor(12) : QColor(Qt::black));
    for (int i = 0; i < 2; ++i) {
        const LDLineSegment& l = m_lines.at(i);
        const bool on = online && (i == 0 ? m_bPowerIn : m_bPowerOut);
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, online ? 2 : 0, on ? GetLDColor(12) : QColor(Qt::black));
    }
    FillRect(painter, m_rcAddress, 0, GetLDColor(2));
    DrawTexts(painter, pou, online);
    return true;
}

// The online picture is drawn over the highlight, and the coil and wires are then drawn once more,
// so that the highlight colours win over the online ones.
bool CLDOutput::PaintHighlight(QPainter* painter, CLDPOU* pou, const QColor& colour)
{
    if (m_lines.isEmpty())
        return false;
    FillRect(painter, m_rcSymbol, 0, colour);
    if (IsPOUOnline(pou))
        PaintOnlineState(painter, QRectF(), true, pou);
    paintCoil(painter, pou, coilArea(m_lines.at(0), pou->LDLayoutUnit()), InvertColor(colour), Qt::black);
    for (const LDLineSegment& l : m_lines)
        DrawLine(painter, l.x1, l.y1, l.x2, l.y2, 2, Qt::black);
    return true;
}

// The coil between its two wires: a unit square right of the left wire.
QRectF CLDOutput::coilArea(const LDLineSegment& left, int u)
{
    return QRectF(left.x2, left.y2 - u / 2, u, u);
}

// The kind letters (S, R, then I when immediate), the two arcs and the
// slash of a negated coil.
void CLDOutput::paintCoil(QPainter* painter, CLDPOU* pou, const QRectF& area, const QColor& letters,
                          const QColor& arcs) const
{
    QString kind = m_nCoilKind == 1 ? QStringLiteral("S") : m_nCoilKind == 2 ? QStringLiteral("R") : QString();
    if (m_bImmediate)
        kind += QLatin1Char('I');
    DrawElementText(painter, kind, area, kAlignCentre, letters, pou);
    const int w = int(area.width()), hh = int(area.height());
    // Width of the box for each arc. A coil 20 wide gives 2 * (10 - 5) = 10; one 8 wide would give
    // a negative value, so it falls back to 8 / 2 - 1 = 3.
    const int c = int(w / 2 - 5) > 0 ? 2 * int(w / 2 - 5) : w / 2 - 1;
    // Angles are in sixteenths of a degree: the first arc is the left half of its ellipse, the
    // second the right half.
    DrawArc(painter, 90 * 16, 180 * 16, QRectF(area.x(), area.y(), c, hh), 2, arcs);
    DrawArc(painter, 270 * 16, 180 * 16, QRectF(int(area.x() + w - c), int(area.y()), c, hh), 2, arcs);
    if (m_bNegated)
        DrawLine(painter, int(area.x() + c / 2), int(area.y() + hh), int(int(area.x() + w - c) + c / 2), int(area.y()),
                 0, Qt::black);
}

void CLDOutput::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_pPOU && !m_lines.isEmpty())
        PaintOnlineState(painter, QRectF(), IsPOUOnline(m_pPOU), m_pPOU);
}

// Reports that an output has been reached even when nothing is being dragged. For a dragged kind
// not listed here the drop state stays as it was.
void CLDOutput::CalcDropState(CLDElement* dragged, bool& outputSeen, bool&)
{
    outputSeen = true;
    if (!dragged)
        return;
    const int k = dragged->GetKind();
    if (dragged == this || m_bDetached)
        m_nDropState = 4;
    else if (k == LDContact || k == LDBox)
        m_nDropState = 5;
    else if (k == LDOutput || k == LDReturn || k == LDJump)
        m_nDropState = 8;
}

// Uses the channel number that CheckErrors stored for an immediate coil, so it has a meaning just
// after a successful check. Returns null when either argument cannot be built.
tagXcgTreeNode* CLDOutput::BuildOutputBitCall(CLDPOU* pou)
{
    tagXcgTreeNode* channel = ldtree::constant(ldtree::vt::UInt16, m_nChannel);
    tagXcgTreeNode* value = pou->GetRightValueByTextInfo(&m_textInfo);
    if (!channel || !value)
        return nullptr;
    return vp::iec::tree::systemCall(pou, "OUTPUT_BIT", ldtree::vt::UInt32,
                                     {{ldtree::vt::UInt16, channel}, {value->valueType, value}});
}

// A plain coil becomes an assignment of the power to the variable. A set or reset coil becomes an
// if on the power with a constant TRUE or FALSE assigned inside, so the variable keeps its value
// while the condition is false.
void CLDOutput::GenerateXCGTree(tagXcgTreeNode** statement, tagXcgTreeNode** power, QString& logic, CLDPOU* pou)
{
    m_strInLogic = logic;
    // The inversion comes before the kind is looked at, so a negated set coil sets its variable
    // when the power is off.
    if (m_bNegated)
        *power = ldtree::logicNot(*power);
    if (m_nCoilKind == 0) {
        *statement = ldtree::assignStatement(pou, &m_textInfo, *power);
    } else if (m_nCoilKind == 1 || m_nCoilKind == 2) {
        tagXcgTreeNode* condition = ldtree::ifNode(*power);
        tagXcgTreeNode* assign = ldtree::assignStatement(pou, &m_textInfo, ldtree::boolConst(m_nCoilKind == 1));
        // The statement is handed out when both halves exist; if one is missing the caller gets
        // null instead of an if without a body.
        if (condition && assign)
            ldtree::addToIf(condition, assign);
        *statement = condition && assign ? condition : nullptr;
    }
}

// Resolves the coil's text and then accepts or rejects the target. Each rejection counts one
// error, attaches a message to this element and returns false. Where recognition gave its own
// error text, most checks prefer it to their general message.
bool CLDOutput::CheckErrors(int& errors, int&, QMap<QString, int>&, CLDPOU* pou)
{
    QString err;
    RecognizeText(pou, err);
    if (IsUnboundVarText(m_strText, pou))
        pou->SetPOUHasArr(true);
    // Recorded as a write reference before the checks, so a coil that is rejected below has been
    // passed on as well.
    AddCrossRecordsOfText(&m_textInfo, pou, this, -1, 0, vp::ReferWrite);
    const QString bitBool = QStringLiteral("只有'BIT'和'BOOL'类型数据可以作为输入");
    const QString readOnly = QStringLiteral("只读数据'%1'不能被赋值").arg(m_strText);
    auto report = [&](int index, const QString& detail, bool prefix = true) {
        ++errors;
        pou->AddElementError(this, index, detail, prefix);
        return false;
    };
    // Applies to immediate coils; others pass without a lookup and m_nChannel is left alone. A
    // missing station or hardware container counts as a missing channel. On success the bit number
    // is kept for BuildOutputBitCall.
    auto channelOk = [&](const QString& address) {
        if (!m_bImmediate)
            return true;
        CStation* station = CAppGlobalFunc::GetStation();
        CBaseDPContainer* hardware = station ? station->GetBaseDpContainer() : nullptr;
        quint16 bit = 0;
        if (!hardware || !hardware->IsCPUExistedQChannel(address, bit))
            return false;
        m_nChannel = bit;
        return true;
    };
    if (m_strText.isEmpty())
        return report(2502, err.isEmpty() ? QStringLiteral("没有输出") : err);
    if (QString inOut; CIECPOU::ReachesFBInOutMember(&m_textInfo, &inOut))
        return report(2501, inOut);
    const int type = m_textInfo.GetTextType();
    if (type == TextType::DirectAddress) {
        if (!CIECDataTypeInfo::IsAnyBool(m_textInfo.GetIECType()))
            return report(2502, err.isEmpty() ? bitBool : err);
        if (!CIECPOU::CanElementDataBeWritten(&m_textInfo))
            return report(2509, err.isEmpty() ? readOnly : err);
        if (!channelOk(m_strText))
            return report(2502, QStringLiteral("不存在此通道"), false);
        return true;
    }
    if (type == TextType::Variable) {
        const CTextInfoVariable* var = m_textInfo.GetVariableInfo();
        CBaseDB* db = var ? var->db : nullptr;
        if (!db)
            // Not a message box: a console compile would wait for an answer.
            return report(2502, QStringLiteral("关联的变量出现了异常"));
        if (!CIECDataTypeInfo::IsAnyBool(db->GetTypeID()))
            return report(2502, err.isEmpty() ? bitBool : err);
        if (!CIECPOU::CanElementDataBeWritten(&m_textInfo))
            return report(2509, err.isEmpty() ? readOnly : err);
        // A variable is checked by the address held in m_strAddress, whereas a direct address,
        // handled above, is itself the coil's text.
        if (!channelOk(m_strAddress))
            return report(2502, QStringLiteral("不存在此通道"), false);
        return true;
    }
    // Inside a function its own name stands for the return value, so it is a valid target although
    // it was not recognised as a variable. Case and surrounding blanks do not matter.
    if (pou->GetPOUType() == vp::PouType::Function &&
        m_strText.trimmed().compare(pou->GetPOUName(), Qt::CaseInsensitive) == 0)
        return true;
    // The most specific message available wins: the recognition error, then the last entry of the
    // text's error list, then a general one.
    QString detail = err;
    if (detail.isEmpty() && !m_textInfo.GetErrorStringList().isEmpty())
        detail = m_textInfo.GetErrorStringList().last();
    if (detail.isEmpty())
        detail = QStringLiteral("输入数据无效");
    return report(2501, detail);
}
