// Action blocks: the qualifier text, the three cells of a row, its drawing,
// the action-control output that colours it online, and renamed or removed
// actions.
#include <sfc/SFCActionBlock.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCStep.h>

#include <iec/IECDataTypeInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>

#include "SFCPaint.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QPainter>

namespace {

using sfc::blackPen;
using sfc::PenAndBrush;
using sfc::truncToInt;

// Both lists are matched against the whole text and without regard to case, so their order does
// not matter and "P" does not swallow "P0".
const char* const kUntimed[] = {"N", "R", "S", "P0", "P1", "P"};
const char* const kTimed[] = {"DS", "SD", "L", "SL", "D"};
// The qualifiers whose time column is filled with the invalid colour.
const char* const kNoTimeColumn[] = {"N", "P", "P0", "P1", "S", "R"};

// N is taken from the array itself, so a list can grow without a separate count.
template <size_t N>
bool isOneOf(const QString& text, const char* const (&list)[N], Qt::CaseSensitivity cs)
{
    for (const char* q : list)
        if (text.compare(QLatin1String(q), cs) == 0)
            return true;
    return false;
}

// Whether the SFC POU has the child action "<POU>.<name>".
bool hasAction(CPOU* pou, const QString& name)
{
    CPOU* child = nullptr;
    return pou && pou->GetActionPOU(pou->GetPOUName() + QLatin1Char('.') + name, child) && child;
}

}  // namespace

// --- CSFCAction -----------------------------------------------------------------------------

void CSFCAction::save(QDataStream& s) const
{
    s << m_strActionText << m_strSecondText;
}

bool CSFCAction::load(QDataStream& s)
{
    s >> m_strActionText >> m_strSecondText;
    return s.status() == QDataStream::Ok;
}

bool SFCQualifier::IsTimed(const QString& qualifier)
{
    return isOneOf(qualifier, kTimed, Qt::CaseInsensitive);
}

// --- CSFCActionBlock ----------------------------------------------------------------------

CSFCActionBlock::CSFCActionBlock() : m_pAction(new CSFCAction(QStringLiteral("Action_1"), QString())) {}

// Stores the text and the block rectangle only. The qualifier and time stay unset until
// ParseQualifierText runs, and the three cells until CalcRect runs.
CSFCActionBlock::CSFCActionBlock(const QRectF& block, const QString& qualifierText, qint32 reserved)
    : m_pAction(new CSFCAction), m_nReserved(reserved), m_blockRect(block), m_strQualifierText(qualifierText)
{
}

CSFCActionBlock::~CSFCActionBlock()
{
    delete m_pAction;
}

void CSFCActionBlock::save(QDataStream& s) const
{
    // m_timeRect, m_strQualifier and m_strTime are not in the record. The last two are rebuilt
    // from the qualifier text on loading; the time cell needs a CalcRect call before drawing.
    s << m_strQualifierText << m_strActionName << m_qualifierRect << m_blockRect << m_actionNameRect << m_nReserved;
    m_pAction->save(s);
}

bool CSFCActionBlock::load(QDataStream& s)
{
    s >> m_strQualifierText >> m_strActionName >> m_qualifierRect >> m_blockRect >> m_actionNameRect >> m_nReserved;
    if (s.status() != QDataStream::Ok)
        return false;
    ParseQualifierText();
    return m_pAction->load(s);
}

// Splits the text at its first blank into qualifier and time. " l  T#5s " is trimmed to "l  T#5s"
// and gives "L" and "T#5s"; anything unrecognised becomes "N" without a time. The trimmed text
// stays in m_strQualifierText, so a wrong entry is not lost by this fallback.
void CSFCActionBlock::ParseQualifierText()
{
    m_strQualifierText = m_strQualifierText.trimmed();
    const QString& text = m_strQualifierText;
    if (isOneOf(text, kUntimed, Qt::CaseInsensitive)) {
        m_strQualifier = text.toUpper();
        m_strTime.clear();
        return;
    }
    const int blank = text.indexOf(QLatin1Char(' '));
    const QString head = blank < 0 ? text : text.left(blank).trimmed();
    const QString tail = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    if (isOneOf(head, kTimed, Qt::CaseInsensitive)) {
        m_strQualifier = head.toUpper();
        m_strTime = tail;
    } else {
        m_strQualifier = QStringLiteral("N");
        m_strTime.clear();
    }
}

void CSFCActionBlock::CalcRect(CSFCPOU* pou)
{
    const double u = pou ? pou->GetScaleFactor() : 1.0;
    // The margin scales with the chart but does not drop below one unit: a scale of 2 gives 3,
    // while a scale of 0.5 would give 0.75 and is raised to 1.
    const double m = 1.5 * u >= 1 ? 1.5 * u : 1.0;
    const double x = m_blockRect.x(), y = m_blockRect.y(), w = m_blockRect.width(), h = m_blockRect.height();
    const double top = y + m, bottom = y + h - m;
    // The columns split at one fifth and one half of the width, with 3 scaled units of padding on
    // each side. For a 200 by 20 block at the origin and scale 1, the qualifier spans x 3 to 37,
    // the time 43 to 97 and the name 103 to 197, all from y 1.5 to 18.5.
    m_qualifierRect = QRectF(QPointF(x + 3 * u, top), QPointF(x + w / 5 - 3 * u, bottom));
    m_timeRect = QRectF(QPointF(m_qualifierRect.right() + 6 * u, top), QPointF(x + w / 2 - 3 * u, bottom));
    m_actionNameRect = QRectF(QPointF(x + w / 2 + 3 * u, top), QPointF(x + w - 3 * u, bottom));
}

void CSFCActionBlock::DrawElided(QPainter* painter, CSFCPOU* pou, const QRectF& cell, const QString& text)
{
    // The width is measured with the POU's font, so the painter has to carry the same font for the
    // test to hold; CSFCElement::paint sets it before it draws.
    const QFontMetrics metrics(pou->GetFont());
    QString shown = text;
    if (metrics.horizontalAdvance(shown) >= cell.width())
        shown = metrics.elidedText(shown, Qt::ElideRight, int(cell.width()));
    painter->drawText(cell, Qt::AlignHCenter, shown);
}

void CSFCActionBlock::DrawQualifierAndTime(QPainter* painter, CSFCPOU* pou)
{
    const double u = pou->GetScaleFactor();
    const double x = m_blockRect.x(), y = m_blockRect.y(), w = m_blockRect.width(), h = m_blockRect.height();
    if (!m_strQualifier.isEmpty()) {
        const QPen pen = painter->pen();
        painter->setPen(QPen(pou->GetSFCColor(4), 1, Qt::SolidLine));
        painter->drawText(m_qualifierRect, Qt::AlignHCenter, m_strQualifier);
        painter->setPen(pen);
    }
    // The comparison can be case-sensitive because ParseQualifierText stores the qualifier in
    // upper case.
    if (isOneOf(m_strQualifier, kNoTimeColumn, Qt::CaseSensitive)) {
        const QBrush brush = painter->brush();
        painter->setPen(blackPen());
        painter->setBrush(QBrush(pou->GetSFCColor(6), Qt::SolidPattern));
        // Taking 3 units off the time cell's left edge leads back to the column line at one fifth
        // of the width, so the fill covers the full column and not just the text cell. With the
        // numbers used in CalcRect, 43 - 3 is 40, which is 200 / 5.
        painter->drawRect(QRectF(QPointF(m_timeRect.left() - 3 * u, y), QPointF(x + w / 2, y + h)));
        painter->setBrush(brush);
    } else if (!m_strTime.isEmpty()) {
        CElementTextInfo info;
        CBaseDB* unused = nullptr;
        pou->RecognizeData(m_strTime, &info, unused);
        // Only a constant of type TIME gets colour 5; a TIME variable or an unreadable text is
        // drawn in colour 6.
        const bool timeConstant = info.IsConstValue() && info.GetIECType() == DT_TIME;
        painter->setPen(QPen(pou->GetSFCColor(timeConstant ? 5 : 6), 1, Qt::SolidLine));
        DrawElided(painter, pou, m_timeRect, m_strTime);
    }
}

void CSFCActionBlock::Draw(QPainter* painter, CSFCPOU* pou)
{
    if (!painter || !pou)
        return;
    PenAndBrush saved(painter);
    const double x = m_blockRect.x(), y = m_blockRect.y(), w = m_blockRect.width(), h = m_blockRect.height();
    painter->setPen(blackPen());
    painter->setBrush(QBrush(m_bSelected ? pou->GetSFCColor(9) : pou->GetSFCColor(2), Qt::SolidPattern));
    painter->drawRect(m_blockRect);
    painter->drawLine(truncToInt(x + w / 2), truncToInt(y), truncToInt(x + w / 2), truncToInt(y + h));
    painter->drawLine(truncToInt(x + w / 5), truncToInt(y), truncToInt(x + w / 5), truncToInt(y + h));
    DrawQualifierAndTime(painter, pou);
    if (!m_strActionName.isEmpty()) {
        // Drawing never changes the block: a name that names no child action
        // (a BOOL variable, a direct address, a name still to be fixed) is
        // drawn by what it was recognised as; the check reports what is wrong.
        if (m_nameInfo.GetTextType() == TextType::New)
            RecognizeActionName(pou);
        QColor colour = pou->GetSFCColor(11);
        switch (m_nameInfo.GetTextType()) {
        case TextType::ReservedWord: colour = pou->GetSFCColor(4); break;
        case TextType::Const:
        case TextType::EnumConst: colour = pou->GetSFCColor(5); break;
        case TextType::Invalid: colour = pou->GetSFCColor(6); break;
        default: break;
        }
        painter->setPen(QPen(colour, 1, Qt::SolidLine));
        DrawElided(painter, pou, m_actionNameRect, m_strActionName);
    }
    painter->setPen(blackPen());
}

void CSFCActionBlock::DrawOnLine(QPainter* painter, CSFCPOU* pou)
{
    if (!painter || !pou)
        return;
    PenAndBrush saved(painter);
    const double x = m_blockRect.x(), y = m_blockRect.y(), w = m_blockRect.width(), h = m_blockRect.height();
    painter->setPen(blackPen());
    const QBrush background(pou->GetSFCColor(2), Qt::SolidPattern);
    painter->setBrush(background);
    CBaseDB* output = GetActionControlOutput(pou);
    const bool active = output && output->GetOnlineValue() == QLatin1String("TRUE");
    // The first two cells are one unit wider than their columns and overlap the next cell. For
    // width 200 they end at 41 and 101, while the next ones start at 40 and 100, so no gap shows
    // between them.
    painter->drawRect(QRectF(x, y, w / 5 + 1, h));
    painter->drawRect(QRectF(x + w / 5, y, 3 * w / 10 + 1, h));
    painter->setBrush(QBrush(active ? pou->GetSFCColor(10) : pou->GetSFCColor(2), Qt::SolidPattern));
    painter->drawRect(QRectF(x + w / 2, y, w / 2, h));
    if (!m_strActionName.isEmpty()) {
        if (m_nameInfo.GetTextType() == TextType::New)
            RecognizeActionName(pou);
        painter->setPen(blackPen());
        DrawElided(painter, pou, m_actionNameRect, m_strActionName);
    }
    painter->setBrush(background);
    DrawQualifierAndTime(painter, pou);
    painter->setPen(blackPen());
}

void CSFCActionBlock::RecognizeActionName(CSFCPOU* pou)
{
    m_nameInfo.InitElementTextInfo();
    if (!pou)
        return;
    CBaseDB* unused = nullptr;
    pou->RecognizeData(m_strActionName, &m_nameInfo, unused);
}

CBaseDB* CSFCActionBlock::GetActionControlOutput(CSFCPOU* pou)
{
    if (!pou)
        return nullptr;
    if (m_nameInfo.GetTextType() == TextType::New)
        RecognizeActionName(pou);
    // The instance name ends in the action name or, for a name that is no child action, in its
    // index in the POU's constant action list. In a POU MAIN the action OPEN gives
    // VP_MAIN_ACTIONCONTROL_OPEN, and a variable that is third in that list gives
    // VP_MAIN_ACTIONCONTROL_2.
    const QString prefix = QStringLiteral("VP_") + pou->GetPOUName() + QStringLiteral("_ACTIONCONTROL_");
    QString instance;
    if (hasAction(pou, m_strActionName)) {
        instance = prefix + m_strActionName;
    } else {
        const QStringList& constants = *pou->GetConstActionArray();
        for (int i = 0; i < constants.size(); ++i)
            if (constants.at(i).compare(m_strActionName, Qt::CaseInsensitive) == 0) {
                instance = QStringLiteral("%1%2").arg(prefix).arg(i);
                break;
            }
    }
    m_nameInfo.InitElementTextInfo();
    CBaseDB* found = nullptr;
    CBaseDB* father = pou->GetFBOnlineFather();
    // A function block's control instance is looked up within its online father; without a father
    // the POU resolves the name itself, as it does for the other POU types.
    if (pou->GetPOUType() == vp::PouType::FunctionBlock && father) {
        if (!pou->GetFBInstanceCplVar(father, instance, found))
            return nullptr;
    } else {
        pou->RecognizeData(instance, &m_nameInfo, found);
    }
    return found ? found->GetPin(QStringLiteral("Q")) : nullptr;
}

void CSFCActionBlock::UpdateActionName(CPOU* pou, const QString& oldName, bool removed, const QString& newName)
{
    if (m_strActionName.isEmpty() || oldName.isEmpty() ||
        m_strActionName.compare(oldName, Qt::CaseInsensitive) != 0)
        return;
    if (removed) {
        // The name is dropped only if the POU no longer has such an action, so the action must be
        // taken out of the POU before this call.
        if (!hasAction(pou, m_strActionName)) {
            m_strActionName.clear();
            if (pou)
                pou->SetPOUChanged(true);
        }
        return;
    }
    // A rename likewise expects the new action to be in the POU already; if it is not found, the
    // name is cleared.
    m_strActionName = hasAction(pou, newName) ? newName.toUpper() : QString();
}

// Drawing needs the POU, which paint does not receive, so Draw and DrawOnLine do the work.
void CSFCActionBlock::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}
