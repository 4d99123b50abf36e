// Transitions: record, child names, online condition variable, geometry and
// drawing.
#include <sfc/SFCTransition.h>

#include <sfc/CSFCPOU.h>

#include <iec/CIECPOU.h>
#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>

#include "SFCPaint.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

using sfc::blackPen;
using sfc::truncToInt;

// --- CSFCTransCondition -----------------------------------------------------------------------

void CSFCTransCondition::save(QDataStream& s) const
{
    s << m_bFlag << m_strFirst << m_strSecond;
}

bool CSFCTransCondition::load(QDataStream& s)
{
    s >> m_bFlag >> m_strFirst >> m_strSecond;
    return s.status() == QDataStream::Ok;
}

// --- CSFCTransition --------------------------------------------------------------------------

CSFCTransition::CSFCTransition() : m_pCondition(new CSFCTransCondition) {}

CSFCTransition::CSFCTransition(const QRectF& rect, const QString& text)
    : CSFCElement(rect), m_strTransText(text), m_pCondition(new CSFCTransCondition)
{
}

CSFCTransition::~CSFCTransition()
{
    delete m_pCondition;
}

QString CSFCTransition::GetTransPOUName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2%3").arg(pou->GetPOUName(), QStringLiteral("VP_"), QString::number(m_nID));
}

QString CSFCTransition::GetTransShowName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2").arg(pou->GetPOUName(), m_strTransText);
}

QString CSFCTransition::MakeValueVarName(CSFCPOU* pou) const
{
    return QStringLiteral("%1%2%3%4%5")
        .arg(QStringLiteral("VP_"), pou->GetPOUName(), QStringLiteral("_"), QStringLiteral("VP_"),
             QString::number(m_nID));
}

void CSFCTransition::save(QDataStream& s) const
{
    CSFCElement::save(s);
    s << m_strTransText << m_textRect << m_bTransPOU << m_strValueVarName;
    m_pCondition->save(s);
}

bool CSFCTransition::load(QDataStream& s)
{
    if (!CSFCElement::load(s))
        return false;
    s >> m_strTransText >> m_textRect >> m_bTransPOU >> m_strValueVarName;
    return s.status() == QDataStream::Ok && m_pCondition->load(s);
}

// --- online ------------------------------------------------------------------------------------

void CSFCTransition::LookupOnLineVar(CSFCPOU* pou)
{
    SetOnLineVar(nullptr);
    m_textInfo.InitElementTextInfo();
    if (!pou)
        return;
    CBaseDB* var = nullptr;
    pou->RecognizeData(m_strTransText, &m_textInfo, var);
    if (var)
        SetOnLineVar(var);
}

CBaseDB* CSFCTransition::GetOnLineCondVar(CSFCPOU* pou)
{
    if (!pou)
        return m_pOnLineVar;
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    CBaseDB* var = m_pOnLineVar;
    const int type = m_textInfo.GetTextType();
    if (pou->GetPOUType() == vp::PouType::FunctionBlock && pou->GetFBOnlineFather() && type == TextType::Variable) {
        // A local of a function block shown online lives in the instance.
        const CTextInfoVariable* detail = m_textInfo.GetVariableInfo();
        if (!detail || detail->Root()->isGlobal != 0)
            return var;
        CElementTextInfo instance;
        CBaseDB* member = nullptr;
        pou->RecognizeData(pou->GetFBInstanceName() + QLatin1Char('.') + m_strTransText, &instance, member);
        return member;
    }
    if (type == TextType::DirectAddress) {
        CBaseDB* cell = nullptr;
        if (CIECPOU::LookupOnLineDirectVar(m_strTransText, cell) && cell)
            return cell;
        // The station owns the record from now on; an address of a size it
        // cannot monitor has none.
        cell = CIECPOU::DirectOnLineVar(&m_textInfo);
        if (cell)
            SetOnLineVar(cell);
        return cell;
    }
    return var;
}

// --- geometry and drawing ----------------------------------------------------------------------

void CSFCTransition::CalcRect(CSFCPOU* pou, bool)
{
    if (!pou)
        return;
    const double s = pou->GetScaleFactor();
    const QRectF r = m_rect;
    const double left = r.x() + 60 * s + 10 * s * pou->GetStepLength() * 0.5;
    const double top = r.y() + r.height() / 2 - pou->GetFontHeight() / 2 - 1;
    m_textRect = QRectF(QPointF(left, top), QPointF(r.x() + r.width() - 3 * s, r.y() + r.height() - 3 * s));
}

void CSFCTransition::DrawSymbol(QPainter* painter, CSFCPOU* pou)
{
    const double s = pou->GetScaleFactor();
    const QRectF r = m_rect;
    painter->setPen(blackPen());
    painter->setBrush(QBrush(QColor(0, 0, 0), Qt::SolidPattern));
    const int cx = truncToInt(r.x() + 20 * s + 10 * s * pou->GetStepLength() * 0.5);
    painter->drawLine(cx, truncToInt(r.y()), cx, truncToInt(r.y() + r.height()));
    const int ym = truncToInt(r.height() / 2) + truncToInt(r.y());
    painter->drawLine(truncToInt(cx - 20 * s), ym, truncToInt(cx + 20 * s + 1), ym);
    if (m_bTransPOU) {
        const int yt = truncToInt(r.y() + r.height() / 2);
        const double d = r.height() / 6;
        QPolygon triangle;
        triangle << QPoint(cx, yt) << QPoint(cx, truncToInt(yt + d)) << QPoint(truncToInt(cx + d), yt);
        painter->drawPolygon(triangle);
    }
}

void CSFCTransition::DrawText(QPainter* painter, CSFCPOU* pou)
{
    QString text = m_strTransText;
    const QFontMetrics metrics(pou->GetFont());
    if (metrics.horizontalAdvance(text) >= m_textRect.width())
        text = metrics.elidedText(text, Qt::ElideRight, int(m_textRect.width()));
    painter->drawText(m_textRect, Qt::AlignLeft, text);
}

void CSFCTransition::Draw(QPainter* painter, CSFCPOU* pou)
{
    if (!painter || !pou)
        return;
    CalcRect(pou, false);
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    DrawSymbol(painter, pou);
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    char colour = 11;
    switch (m_textInfo.GetTextType()) {
    case TextType::ReservedWord: colour = 4; break;
    case TextType::Variable: colour = 8; break;
    case TextType::Const:
    case TextType::EnumConst:
    case TextType::StringConst: colour = 5; break;
    case TextType::DirectAddress: colour = 14; break;
    case TextType::Undefined: colour = pou->IsFunPOUName(m_strTransText) ? 8 : 11; break;
    default: break;
    }
    painter->setPen(QPen(pou->GetSFCColor(colour), 1, Qt::SolidLine));
    DrawText(painter, pou);
    painter->setPen(pen);
    painter->setBrush(brush);
}

void CSFCTransition::DrawOnLine(QPainter* painter, CSFCPOU* pou)
{
    if (!painter || !pou)
        return;
    CalcRect(pou, true);
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    DrawSymbol(painter, pou);
    painter->setPen(pen);
    painter->setBrush(brush);
    if (m_strTransText.isEmpty())
        return;
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    QColor colour;
    if (CBaseDB* var = GetOnLineCondVar(pou)) {
        colour = pou->GetSFCColor(8);
        if (var->GetOnlineValue() == QLatin1String("TRUE"))
            colour = pou->GetSFCColor(10);
        if (pou->IsVariableForced(var))
            colour = pou->GetSFCColor(12);
    } else {
        switch (m_textInfo.GetTextType()) {
        case TextType::ReservedWord: colour = pou->GetSFCColor(4); break;
        case TextType::Const:
        case TextType::EnumConst:
        case TextType::StringConst: colour = pou->GetSFCColor(5); break;
        default: colour = pou->GetSFCColor(11); break;
        }
    }
    painter->setPen(QPen(colour, 1, Qt::SolidLine));
    DrawText(painter, pou);
    painter->setPen(pen);
    painter->setBrush(brush);
}
