/*
 * Implements the input element, which feeds the value of a constant or variable through its single
 * output pin and along that pin's lines to other elements. Its text is recognised into m_textInfo
 * and m_pVar; checking and online evaluation start this themselves while the text type is still
 * New. Work on neighbours goes through the pin's lines and finds each target by the id stored in
 * the line, so element id, pin and lines must be kept in step. Online painting lays the element
 * out again first, then evaluates the value for each line.
 */
#include <cfc/CFCElements.h>

#include "CFCCounts.h"
#include "CFCLayout.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/MonitorRecords.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDataStream>
#include <QGraphicsScene>
#include <QPainter>

CCFCInput::CCFCInput()
{
    setZValue(2);
}

CCFCInput::~CCFCInput()
{
    delete m_pOutputPin;
}

void CCFCInput::InitNew(CCFCPOU* pou)
{
    if (!m_pOutputPin)
        m_pOutputPin = new CCFCOutputPin;
    m_pOutputPin->SetVisible(true);
    // The id has to be set before RenumberPins, which copies it into the pin.
    if (pou)
        SetID(pou->GetElementID());
    RenumberPins();
}

void CCFCInput::RecognizeElementText(CCFCPOU* pou)
{
    if (!pou)
        return;
    cfc::recognizeText(this, pou, m_pVar);
}

CBaseDB* CCFCInput::GetOnLineVar(CCFCPOU* pou)
{
    return pou ? cfc::onlineVar(this, pou, m_pVar) : nullptr;
}

// Gives the value before the pin's negation, which DrawOnLine applies. The line matters only for a
// constant of type 25, whose truth depends on where the line leads. A value that cannot be found
// counts as false.
bool CCFCInput::IsOnLineValueTrue(CCFCPOU* pou, CCFCLine* line)
{
    if (!pou)
        return false;
    auto isTrue = [](const QString& value) { return value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; };
    if (m_textInfo.GetTextType() == TextType::New)
        RecognizeElementText(pou);
    switch (m_textInfo.GetTextType()) {
    case TextType::Const: {
        const CTextInfoConst* constant = m_textInfo.GetConstInfo();
        if (!constant)
            return false;
        if (constant->type == 0 || constant->type == 12)
            return constant->value.u8 != 0;
        // A truth constant written as a number (ZO) is TRUE where a truth
        // value takes it.
        if (constant->type == 25 && constant->value.u8 != 0)
            return line && line->IsBoolTarget(pou);
        // Other constants, and one of type 25 with a zero value, are looked up by their text and
        // are true only if the record found shows TRUE.
        CBaseDB* record = nullptr;
        return CIECPOU::LookupOnLineDirectVar(m_strText, record) && record && isTrue(record->GetOnlineValue());
    }
    case TextType::DirectAddress: {
        CBaseDB* record = GetOnLineVar(pou);
        return record && isTrue(record->GetOnlineValue());
    }
    case TextType::Variable: {
        const CTextInfoVariable* detail = m_textInfo.GetVariableInfo();
        if (detail && detail->accessKind == 1) {
            // An array element: its monitor record (the index expressions
            // are the monitoring's to evaluate).
            CArrayMonitorInfo* record = GetArrayMonitorInfo(pou);
            return record && isTrue(record->GetOnlineValue());
        }
        CBaseDB* var = GetOnLineVar(pou);
        return var && isTrue(var->GetOnlineValue());
    }
    default:
        return false;
    }
}

void CCFCInput::DrawOffViewNeighbours(QPainter* painter, CCFCPOU* pou)
{
    // The elements this input feeds are drawn even where the view does not
    // reach them.
    if (!painter || !pou || !pou->GetView() || !m_pOutputPin)
        return;
    const QRectF visible = pou->VisibleRect();
    for (CCFCLine* line : m_pOutputPin->GetLines()) {
        CCFCElement* target = line ? pou->GetCFCElementByID(line->GetInputElementID()) : nullptr;
        // Targets that touch the view are skipped. The others are drawn with the rectangles of
        // their last layout, as nothing is laid out here.
        if (!target || target->GetBoundingRect().intersects(visible))
            continue;
        if (pou->IsOnLine())
            target->DrawOnLine(painter, pou);
        else
            target->DrawOffLine(painter, pou);
    }
}

void CCFCInput::UnselectLines()
{
    if (m_pOutputPin)
        for (CCFCLine* line : m_pOutputPin->GetLines())
            line->SetSelected(false);
}

bool CCFCInput::CheckElement(CCFCPOU* pou)
{
    if (!pou)
        return true;
    if (m_textInfo.GetTextType() == TextType::New)
        RecognizeElementText(pou);
    const bool negated = m_pOutputPin && m_pOutputPin->IsNegate();
    const QString notNegatable = QStringLiteral("只有'BIT'和'BOOL'类型数据可以被置反");
    const int kind = m_textInfo.GetTextType();
    // When this test hits, its error is the only one about the text; the negation checks below are
    // skipped.
    if (QString inOut; CIECPOU::ReachesFBInOutMember(&m_textInfo, &inOut)) {
        pou->AddElementError(this, 2501, inOut);
    } else if (kind == TextType::Variable) {
        if (!m_pVar)
            pou->SetPOUHasArr(true);
        // The type found through the text is a fallback: once m_pVar is resolved, its type decides
        // whether the pin may be negated.
        int type = -1;
        QString name;
        m_textInfo.GetDataType(type, name);
        if (m_pVar)
            type = m_pVar->GetTypeID();
        if (negated && !CIECDataTypeInfo::CanBeSetNot(type))
            pou->AddElementError(this, 2502, notNegatable);
    } else if (kind == TextType::Const) {
        int type = m_textInfo.GetConstInfo() ? m_textInfo.GetConstInfo()->type : -1;
        if (negated && !CIECDataTypeInfo::CanBeSetNot(type))
            pou->AddElementError(this, 2502, notNegatable);
    } else if (kind == TextType::DirectAddress) {
    } else if (kind == TextType::EnumConst) {
        if (negated)
            pou->AddElementError(this, 2502, notNegatable);
    } else if (kind == TextType::Nothing || kind == TextType::ReservedWord || kind == TextType::Undefined
               || kind == TextType::Invalid || kind == 10) {
        for (const QString& error : m_textInfo.GetErrorStringList())
            pou->AddElementError(this, 2501, error);
    }
    // Stands apart from the chain above, so one input can get both a text error and this one.
    if (!m_pOutputPin || !m_pOutputPin->HasLine())
        pou->AddElementError(this, 2700, QStringLiteral("没有输出"), true);
    return true;
}

// The pins snap when this pin's right edge is within half its width of the other's left edge and
// the tops are within half its height. For a pin of 16 by 15, an offset of 7 passes both tests (7
// < 8 and 7 < 7.5), while 8 fails both. Another output pin is refused, since a line joins an
// output to an input.
CCFCPin* CCFCInput::FindSnapPin(CCFCPin* pin)
{
    if (!pin || !m_pOutputPin || pin->inherits("CCFCOutputPin"))
        return nullptr;
    const QRectF own = m_pOutputPin->GetPinRect();
    const QRectF other = pin->GetPinRect();
    if (int(qAbs(own.y() - other.y())) < own.height() / 2
        && int(qAbs(own.x() + own.width() - other.x())) < own.width() / 2)
        return m_pOutputPin;
    return nullptr;
}

void CCFCInput::ForgetLines()
{
    if (!m_pOutputPin || !m_pOutputPin->HasLine())
        return;
    // The lines live on elsewhere (a command or the copy holds them).
    const QList<CCFCLine*> lines = m_pOutputPin->GetLines();
    // Runs over a copy, because RemoveLine changes the pin's own list.
    for (CCFCLine* line : lines)
        m_pOutputPin->RemoveLine(line);
}

void CCFCInput::CollectLines(QList<CCFCLine*>& lines) const
{
    if (m_pOutputPin)
        for (CCFCLine* line : m_pOutputPin->GetLines())
            if (!lines.contains(line))
                lines.append(line);
}

void CCFCInput::DeleteLinesLeavingList(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list && m_pOutputPin)
        m_pOutputPin->DeleteLinesUnlessTo(pou, *list);
}

// Lines name their source by id, so this and StampIDInPins must follow a change of the input's id,
// or lookups through the lines would still ask for the old one.
void CCFCInput::StampIDInLines()
{
    if (m_pOutputPin)
        for (CCFCLine* line : m_pOutputPin->GetLines())
            line->SetOutputElementID(GetID());
}

void CCFCInput::StampIDInPins()
{
    if (m_pOutputPin)
        m_pOutputPin->SetElementID(GetID());
}

void CCFCInput::CollectDownstream(CCFCPOU* pou, QList<CCFCElement*>* list)
{
    if (!pou || !list || !m_pOutputPin)
        return;
    const QList<CCFCLine*> lines = m_pOutputPin->GetLines();
    for (CCFCLine* line : lines)
        AppendReached(pou, pou->GetCFCElementByID(line->GetInputElementID()), list, true);
}

// Picks the lines whose target is not in list, that is, those leading out of the group.
// DetachLinesFromNeighbours applies the same test, so both need the same list and unchanged ids to
// treat the same lines. A target that cannot be found counts as outside.
void CCFCInput::AttachLinesToNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list && m_pOutputPin)
        m_pOutputPin->ReturnToTargets(pou, [pou, list](const CCFCLine* line) {
            return !IsInList(pou->GetCFCElementByID(line->GetInputElementID()), list);
        });
}

void CCFCInput::DetachLinesFromNeighbours(CCFCPOU* pou, const QList<CCFCElement*>* list)
{
    if (pou && list && m_pOutputPin)
        m_pOutputPin->ReleaseTargets(pou, [pou, list](const CCFCLine* line) {
            return !IsInList(pou->GetCFCElementByID(line->GetInputElementID()), list);
        });
}

void CCFCInput::RenumberPins()
{
    if (m_pOutputPin) {
        m_pOutputPin->SetElementID(GetID());
        m_pOutputPin->SetPinIndex(0);
    }
}

bool CCFCInput::SelectByClick(qreal x, qreal y, CCFCPOU* pou)
{
    const int where = ClickBody(x, y, pou);
    // The pin lies off the body but inside the bounding rectangle. The click counts as a hit there
    // even if the pin was not selected.
    if (where == 0)
        ClickPin(m_pOutputPin, x, y, pou);
    return where >= 0;
}

void CCFCInput::Layout(CCFCPOU* pou, bool online)
{
    // Qt needs this call before the bounding rectangle changes, or the scene may go on using the
    // old area.
    prepareGeometryChange();
    if (!pou)
        return;
    cfc::beginValueLayout(this, pou, online, m_pVar);
    const int t = pou->GetGridWidth();
    const cfc::Cells c = cfc::measureCells(this, pou, online, 0);
    const int X = m_ptPosition.x(), Y = m_ptPosition.y();
    // The position is the pin's right end, and the body extends to the left. With t = 16, c.total
    // = 60 and X = 200, offline L is 125 and the body ends at 185, one past the pin's start at
    // 184; online L is 124 and the two just meet.
    const int L = X - t - c.total + (online ? 0 : 1);
    SetBodyRect(L, Y + 1, c.total, c.bodyHeight);
    // Direction 0 puts alias and text in the upper row and the comment below them, which is why a
    // shown comment doubles the bounding height. Direction 1 puts comment, alias and text side by
    // side.
    if (c.direction == 0) {
        SetAliasRect(L, Y + 1, c.alias, c.aliasHeight);
        SetCommentRect(L, Y + t, c.comment, c.commentHeight);
        SetTextRect(L + c.alias, Y + 1, c.text, t - 1);
    } else if (c.direction == 1) {
        SetAliasRect(L + c.comment, Y + 1, c.alias, c.aliasHeight);
        SetCommentRect(L, Y + 1, c.comment, c.commentHeight);
        SetTextRect(L + c.comment + c.alias, Y + 1, c.text, t - 1);
    } else {
        SetAliasRect(0, 0, c.alias, c.aliasHeight);
        SetCommentRect(0, 0, c.comment, c.commentHeight);
        SetTextRect(0, 0, c.text, t - 1);
    }
    if (m_pOutputPin)
        m_pOutputPin->SetPinRect(X - t, Y + 1, t, t - 1);
    const int h = (c.commentShown && c.direction == 0) ? 2 * t : t;
    SetBoundingRect(L - 1, Y, X - (L - 1), h);
}

void CCFCInput::LayoutOffLine(CCFCPOU* pou)
{
    Layout(pou, false);
}

void CCFCInput::LayoutOnLine(CCFCPOU* pou)
{
    Layout(pou, true);
}

void CCFCInput::DrawOffLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pOutputPin)
        m_pOutputPin->DrawOffLine(painter, pou);
    cfc::drawValueElement(painter, pou, this, m_pVar, false);
}

void CCFCInput::DrawOnLine(QPainter* painter, CCFCPOU* pou)
{
    if (!painter || !pou)
        return;
    if (m_pOutputPin) {
        if (m_pOutputPin->HasLine())
            pou->ReSetOutputPinLineShape(m_pOutputPin);
        bool any = false;
        for (CCFCLine* line : m_pOutputPin->GetLines()) {
            // The comparison inverts the value for a negated pin: TRUE gives false, FALSE gives
            // true. It is made for each line, since a constant of type 25 can differ by target;
            // the pin shows true if at least one line does.
            const bool value = IsOnLineValueTrue(pou, line) != m_pOutputPin->IsNegate();
            line->SetOnlineTrue(value);
            line->SetTargetOnlineTrue(value, pou);
            any = any || value;
        }
        m_pOutputPin->SetOnlineTrue(any);
        m_pOutputPin->DrawOnLine(painter, pou, this);
    }
    cfc::drawValueElement(painter, pou, this, m_pVar, true);
}

void CCFCInput::Save(QDataStream& s) const
{
    CCFCElement::Save(s);
    s << qint32(m_nListIndex);
    if (m_pOutputPin) {
        m_pOutputPin->Save(s);
    } else {
        // Load reads a pin from each record, so an empty one is written to keep the data that
        // follows in place.
        CCFCOutputPin empty;
        empty.Save(s);
    }
}

bool CCFCInput::Load(QDataStream& s)
{
    if (!CCFCElement::Load(s))
        return false;
    qint32 index = 0;
    s >> index;
    m_nListIndex = index;
    // The old pin is destroyed here, so pointers to it must not be kept across a Load.
    delete m_pOutputPin;
    m_pOutputPin = new CCFCOutputPin;
    return m_pOutputPin->Load(s) && cfc::requirePinIndex(s, m_pOutputPin, 0) && s.status() == QDataStream::Ok;
}

void CCFCInput::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    PaintByRule(painter, true);
}

void CCFCInput::CollectSuccessors(CCFCPOU* pou, QList<CCFCElement*>* outputs, QList<CCFCElement*>* jumps,
                                  QList<CCFCElement*>* boxes)
{
    if (!pou || !outputs || !jumps || !boxes || !m_pOutputPin)
        return;
    for (CCFCLine* line : m_pOutputPin->GetLines())
        FileSuccessor(pou, line, outputs, jumps, boxes);
}

bool CCFCInput::CheckLinesCrossRect(CCFCPOU* pou, const QRectF& r) const
{
    if (!pou || !m_pOutputPin)
        return false;
    for (CCFCLine* line : m_pOutputPin->GetLines())
        if (line->CrossesRect(pou, r))
            return true;
    return false;
}
