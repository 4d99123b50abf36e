#include <cfc/CFCElements.h>

#include "CFCLayout.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <projdata/CBaseDB.h>

#include <QDataStream>
#include <QPainter>

CCFCOutput::CCFCOutput()
{
    setZValue(2);
}

CCFCOutput::~CCFCOutput() = default;

void CCFCOutput::RecognizeElementText(CCFCPOU* pou)
{
    if (pou)
        cfc::recognizeText(this, pou, m_pVar);
}

CBaseDB* CCFCOutput::GetOnLineVar(CCFCPOU* pou)
{
    return pou ? cfc::onlineVar(this, pou, m_pVar) : nullptr;
}

void CCFCOutput::DrawOffViewNeighbours(QPainter*, CCFCPOU*)
{
    // Needs the view's visible rectangle; without a view the scene draws every element.
}

bool CCFCOutput::CheckElement(CCFCPOU* pou)
{
    // The assignment's own checks come with its statement; the line check stays here.
    if (!pou)
        return true;
    if (m_textInfo.GetTextType() == TextType::New)
        RecognizeElementText(pou);
    if (!m_pInputPin || !m_pInputPin->HasLine())
        pou->AddElementError(this, 2502, QStringLiteral("缺少数据"));
    return true;
}

void CCFCOutput::LayoutOffLine(CCFCPOU* pou)
{
    Layout(pou, false);
}

void CCFCOutput::LayoutOnLine(CCFCPOU* pou)
{
    Layout(pou, true);
}

void CCFCOutput::Layout(CCFCPOU* pou, bool online)
{
    prepareGeometryChange();
    if (!pou)
        return;
    cfc::beginValueLayout(this, pou, online, m_pVar);
    const int t = pou->GetGridWidth();
    const int marker = (m_nOutputMode == 1 || m_nOutputMode == 2) ? t : 0;
    const cfc::Cells c = cfc::measureCells(this, pou, online, marker);
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    const int T = X + t + marker;
    SetBodyRect(X + t, Y + 1, c.total, c.bodyHeight);
    SetTextRect(T, Y + 1, c.text, t - 1);
    SetAliasRect(T + c.text, Y + 1, c.alias, c.aliasHeight);
    if (c.direction == 0)
        SetCommentRect(X + t, Y + t, c.comment, c.commentHeight);
    else if (c.direction == 1)
        SetCommentRect(T + c.text + c.alias, Y + 1, c.comment, c.commentHeight);
    else
        SetCommentRect(0, 0, c.comment, c.commentHeight);
    if (m_pInputPin)
        m_pInputPin->SetPinRect(X, Y + 1, t, t - 1);
    int right = T + c.text + c.alias + ((c.commentShown && c.direction == 1) ? c.comment : 0);
    if (online)
        ++right;
    const int bottom = Y + t + ((c.commentShown && c.direction == 0) ? c.commentHeight : 0);
    SetBoundingRect(X, Y, right - X, bottom - Y);
}

void CCFCOutput::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pInputPin)
        m_pInputPin->DrawOffLine(painter, pou);
    cfc::drawValueElement(painter, pou, this, m_pVar, false);
    if (m_nOutputMode == 1 || m_nOutputMode == 2) {
        const int t = pou->GetGridWidth();
        const bool below = pou->GetShowInputOutputCommentFlag(this) && pou->GetInputOutputCommentShowDirection() == 0;
        const QRectF marker(m_ptPosition.x() + t, m_ptPosition.y() + 1, t, below ? t : t - 1);
        painter->drawRect(marker);
        DrawCentredText(painter, pou, marker, m_nOutputMode == 1 ? QStringLiteral("S") : QStringLiteral("R"));
    }
    DrawExecuteOrder(painter, pou);
}

void CCFCOutput::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pInputPin) {
        if (m_pInputPin->HasLine())
            pou->ReSetInputPinLineShape(m_pInputPin);
        m_pInputPin->DrawOnLine(painter, pou, this);
    }
    cfc::drawValueElement(painter, pou, this, m_pVar, true);
    DrawExecuteOrder(painter, pou);
}

void CCFCOutput::Save(QDataStream& s) const
{
    CCFCElement::Save(s);
    s << qint32(m_nListIndex) << qint32(m_nOutputMode);
    SaveInputPin(s);
}

bool CCFCOutput::Load(QDataStream& s)
{
    if (!CCFCElement::Load(s))
        return false;
    qint32 index = 0, mode = 0;
    s >> index >> mode;
    m_nListIndex = index;
    m_nOutputMode = mode;
    return LoadInputPin(s) && s.status() == QDataStream::Ok;
}

void CCFCOutput::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    PaintByRule(painter, true);
    // The source is painted above the line after every repaint of the output.
    if (m_pPOU && m_pInputPin && m_pInputPin->GetLine())
        if (CCFCElement* source = m_pPOU->GetCFCElementByID(m_pInputPin->GetLine()->GetOutputElementID()))
            if (source != this && !source->inherits("CCFCOutput"))
                source->paint(painter, option, widget);
}
