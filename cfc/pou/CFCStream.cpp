// The CFC part of a POU in the project stream.
#include <cfc/CCFCPOU.h>

#include "../elements/CFCCounts.h"

#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <projdata/ProjectStream.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDataStream>
#include <QIODevice>

#include <cmath>

namespace {

// A stored ratio that is not finite or lies outside [0.1, 10] reads as 1
// (0 would make the grid width 0).
float saneRatio(float ratio)
{
    return std::isfinite(ratio) && ratio >= 0.1f && ratio <= 10.0f ? ratio : 1.0f;
}

}  // namespace

void CCFCPOU::save(QDataStream& s) const
{
    CIECPOU::save(s);
    // Saving lays the chart out at ratio 1 and restores the live state
    // afterwards: nothing visible changes.
    auto* self = const_cast<CCFCPOU*>(this);
    s << qint32(m_elements.size()) << m_strPaper << qint32(m_nMaxOrder) << qint16(m_nLastID);
    if (m_elements.isEmpty()) {
        s << m_fCurrentRatio;
    } else {
        // With the copy flag too: the same normalised record, the live zoom
        // untouched (writing zoomed positions under ratio 1 would corrupt them).
        // The positions go on the grid every reader rescales from, whatever
        // this screen's grid: written on its own grid they would grow (or
        // shrink) by the screen's scale with every save and load.
        const float ratio = m_fCurrentRatio;
        const int g0 = qMax(1, m_nGridWidth);
        self->m_fCurrentRatio = 1.0f;
        self->SetGridWidth();
        self->m_nGridWidth = StreamGridWidth();
        self->SetTextFont();
        const int g1 = m_nGridWidth;
        QMap<int, QPoint> positions;
        for (CCFCElement* e : m_elements) {
            const QPoint p = e->GetPosition();
            positions.insert(e->GetID(), p);
            e->SetPosition(QPoint((p.x() / g0) * g1, (p.y() / g0) * g1));
            e->LayoutOffLine(self);
        }
        for (CCFCElement* e : m_elements) {
            self->RerouteElementLines(e);
            e->Save(s);
        }
        s << 1.0f;
        self->m_fCurrentRatio = ratio;
        self->SetGridWidth();
        self->SetTextFont();
        for (CCFCElement* e : m_elements) {
            e->SetPosition(positions.value(e->GetID()));
            e->LayoutOffLine(self);
        }
        for (CCFCElement* e : m_elements)
            self->RerouteElementLines(e);
    }
    for (int i = 0; i < 4; ++i)
        s << qint32(-1);
}

bool CCFCPOU::ReadBody(QDataStream& s, QMap<int, CCFCElement*>& read, QString& paper, qint32& maxOrder,
                       qint16& lastID, float& ratio, QString& why)
{
    qint32 n = 0;
    if (!vp::readCount(s, n, cfc::kMinElementBytes, kMaxElements)) {
        why = QStringLiteral("bad element count");
        return false;
    }
    s >> paper >> maxOrder >> lastID;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        qint32 code = -1;
        s >> code;
        if (s.status() != QDataStream::Ok)
            break;
        CCFCElement* e = CCFCElement::CreateOfType(code);
        if (!e) {
            why = QStringLiteral("record %1: unknown type %2").arg(i).arg(code);
            return false;
        }
        const bool ok = e->Load(s);
        if (!ok || s.status() != QDataStream::Ok) {
            delete e;
            why = QStringLiteral("record %1 is cut or damaged").arg(i);
            return false;
        }
        if (e->GetID() > kMaxID || read.contains(e->GetID())) {
            why = QStringLiteral("record %1: id %2 outside the range or twice").arg(i).arg(e->GetID());
            delete e;
            return false;
        }
        // A pin names the element it belongs to, and re-routing gives a line
        // the ends its pins name: a pin naming another element would hand
        // its lines to that element's pin, and both would own them.
        const bool box = e->inherits("CCFCBox");
        const auto foreign = [e](const CCFCPin* pin) { return pin && pin->GetElementID() != int(e->GetID()); };
        bool foreignPin = false;
        for (int j = 0; !foreignPin; ++j) {
            const CCFCPin* in = e->GetInputPin(j);
            const CCFCPin* out = e->GetOutputPin(j);
            if (!in && !out)
                break;
            foreignPin = foreign(in) || foreign(out);
            if (!box)
                break;
        }
        if (foreignPin) {
            why = QStringLiteral("record %1: a pin of another element").arg(i);
            delete e;
            return false;
        }
        // A line is kept by the output pin it starts from; one that names
        // another start would be taken up by that pin as well and end up
        // with two owners.
        for (int j = 0;; ++j) {
            const CCFCOutputPin* pin = e->GetOutputPin(j);
            if (!pin)
                break;
            for (const CCFCLine* line : pin->GetLines()) {
                if (line->GetOutputElementID() != e->GetID() || line->GetOutputPinIndex() != j) {
                    why = QStringLiteral("record %1: a line that starts elsewhere").arg(i);
                    delete e;
                    return false;
                }
            }
            if (!box)
                break;
        }
        if (e->inherits("CCFCInput") || e->inherits("CCFCComment"))
            e->SetExecuteOrder(-1);
        read.insert(e->GetID(), e);
    }
    s >> ratio;
    for (int i = 0; i < 4; ++i) {
        qint32 reserved = 0;
        s >> reserved;
    }
    if (s.status() != QDataStream::Ok) {
        why = QStringLiteral("the stream ends inside the chart");
        return false;
    }
    return true;
}

bool CCFCPOU::load(QDataStream& s)
{
    m_loadError.clear();
    if (!CIECPOU::load(s)) {
        m_loadError = QStringLiteral("POU record");
        return false;
    }
    QMap<int, CCFCElement*> read;
    QString paper;
    qint32 maxOrder = -1;
    qint16 lastID = 0;
    float ratio = 1.0f;
    if (!ReadBody(s, read, paper, maxOrder, lastID, ratio, m_loadError)) {
        // Refused as a whole: the chart keeps what it had.
        qDeleteAll(read);
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    ClearChart();
    m_elements = read;
    m_strPaper = paper;
    SetXMLPaperSize(paper);
    m_nMaxOrder = maxOrder;
    m_nLastID = lastID;
    m_fCurrentRatio = saneRatio(ratio);
    for (CCFCElement* e : qAsConst(m_elements)) {
        e->SetOwnerPOU(this);
        if (auto* box = qobject_cast<CCFCBox*>(e))
            RefreshTempVarForBox(box);
    }
    // Every line is stored with its output pin; its input pin gets it back.
    QList<CCFCLine*> lines;
    for (CCFCElement* e : qAsConst(m_elements))
        e->CollectLines(lines);
    for (CCFCLine* line : qAsConst(lines)) {
        line->SetPOU(this);
        CCFCElement* target = GetCFCElementByID(line->GetInputElementID());
        CCFCInputPin* pin = target ? target->GetInputPin(line->GetInputPinIndex()) : nullptr;
        if (pin && !pin->GetLine())
            pin->SetLine(line);
    }
    FillDrawElementList();
    if (m_elements.isEmpty()) {
        SetGridWidth();
        SetTextFont();
        return true;
    }
    m_fCurrentRatio = 1.0f;
    SetGridWidth();
    SetTextFont();
    RescaleAfterLoad();
    if (m_pScene)
        for (CCFCElement* e : qAsConst(m_elements))
            AddCFCEleItemToScene(e);
    return true;
}

// Called at zoom ratio 1, when the grid width is this screen's ratio-1 grid.
int CCFCPOU::StreamGridWidth() const
{
    int G = 20;
    if (CGlobalFunc::GetUseNewGridWidthFlag()) {
        G = m_nGridWidth;
    } else if (CGlobalFunc::GetNewVersionFlag()) {
        int x = 0, y = 0;
        if (CGlobalFunc::IsSameDPI())
            CGlobalFunc::GetSysDPIInfo(x, y);
        else
            CGlobalFunc::GetOldSysDPIInfo(x, y);
        G = CGlobalFunc::Round(20.0 * CGlobalFunc::GetSysZoomScale(x) * 1.0);
    }
    return qMax(1, G);
}

void CCFCPOU::RescaleAfterLoad()
{
    const int g = qMax(1, m_nGridWidth);
    const int G = StreamGridWidth();
    for (CCFCElement* e : qAsConst(m_elements)) {
        const QPoint p = e->GetPosition();
        e->SetPosition(QPoint((p.x() / G) * g, (p.y() / G) * g));
        e->LayoutOffLine(this);
    }
}
