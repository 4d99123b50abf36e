// Steps and the initial step: record, child names, online binding, geometry,
// drawing, the fitting of the annotation text and the tool tip.
#include <sfc/SFCStep.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>

#include "SFCPaint.h"
#include "SFCRecordSizes.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/ProjectStream.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QDataStream>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

namespace {

using sfc::blackPen;
using sfc::PenAndBrush;
using sfc::truncToInt;

// The pen colour of a name by the text type of its recognition.
QColor nameColour(CSFCPOU* pou, int textType)
{
    // Constants share one colour whatever their kind. Types without a case here, such as variables
    // and names not yet recognised, take colour 11.
    switch (textType) {
    case TextType::ReservedWord: return pou->GetSFCColor(4);
    case TextType::Const:
    case TextType::EnumConst:
    case TextType::StringConst: return pou->GetSFCColor(5);
    case TextType::DirectAddress: return pou->GetSFCColor(14);
    case TextType::Invalid: return pou->GetSFCColor(6);
    default: return pou->GetSFCColor(11);
    }
}

}  // namespace

// Both constructors make the list, so the other methods use the pointer without a null test.
CSFCStep::CSFCStep() : m_pActionBlocks(new QList<CSFCActionBlock*>) {}

// The element's full rectangle goes to the base class and the box to m_stepRect. The box holds
// just until CalcRect runs with a POU, which derives it again from the full rectangle.
CSFCStep::CSFCStep(const QString& name, const QRectF& box, const QRectF& rect)
    : CSFCElement(rect), m_pActionBlocks(new QList<CSFCActionBlock*>), m_strStepName(name), m_stepRect(box)
{
}

// The step owns its action blocks as well as the list that holds them, so a block taken out of the
// list has to be deleted by whoever takes it.
CSFCStep::~CSFCStep()
{
    qDeleteAll(*m_pActionBlocks);
    delete m_pActionBlocks;
}

// --- names of the child POUs ---------------------------------------------------------------

QString CSFCStep::GetStepActionPOUName(CSFCPOU* pou) const
{
    // The internal name rests on the id and not on the step name, so renaming the step leaves it
    // unchanged: POU "Main" and id 7 give "Main.VP_7". Passing the parts in one arg call keeps a
    // percent sign in a name from being taken for a place marker.
    return QStringLiteral("%1.%2%3").arg(pou->GetPOUName(), QStringLiteral("VP_"), QString::number(m_nID));
}

// The readable counterpart of GetStepActionPOUName. It follows the step name, so "Main" and "Fill"
// give "Main.Fill", and it changes when the step is renamed.
QString CSFCStep::GetStepActionShowName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2").arg(pou->GetPOUName(), m_strStepName);
}

// The suffix keeps the entry action apart from the step action with the same id: "Main.VP_7_Entry"
// beside "Main.VP_7".
QString CSFCStep::GetEntryActionPOUName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2%3%4")
        .arg(pou->GetPOUName(), QStringLiteral("VP_"), QString::number(m_nID), QStringLiteral("_Entry"));
}

QString CSFCStep::GetEntryActionShowName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2%3").arg(pou->GetPOUName(), m_strStepName, QStringLiteral("_Entry"));
}

// Same scheme as the entry action, with its own suffix: "Main.VP_7_Exit".
QString CSFCStep::GetExitActionPOUName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2%3%4")
        .arg(pou->GetPOUName(), QStringLiteral("VP_"), QString::number(m_nID), QStringLiteral("_Exit"));
}

QString CSFCStep::GetExitActionShowName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2%3").arg(pou->GetPOUName(), m_strStepName, QStringLiteral("_Exit"));
}

// --- record ----------------------------------------------------------------------------------

void CSFCStep::save(QDataStream& s) const
{
    // The base part comes first and the block count comes last before the blocks. load reads in
    // exactly this order, so a field added or moved here has to be added or moved there too.
    CSFCElement::save(s);
    s << m_strStepName << m_nameRect << m_stepRect << m_bEntryAction << m_bExitAction << m_strMaxTime << m_strMinTime
      << m_strComment << m_bStepAction << qint32(m_pActionBlocks->size());
    for (const CSFCActionBlock* block : qAsConst(*m_pActionBlocks))
        block->save(s);
}

// Expects a newly constructed step, because blocks are appended to whatever the list already
// holds. After a false return the step may be partly filled and is fit just for deletion.
bool CSFCStep::load(QDataStream& s)
{
    if (!CSFCElement::load(s))
        return false;
    s >> m_strStepName >> m_nameRect >> m_stepRect >> m_bEntryAction >> m_bExitAction >> m_strMaxTime >> m_strMinTime >>
        m_strComment >> m_bStepAction;
    qint32 n = 0;
    // The status is tested before the count is read, since a short stream shows up there and not
    // in the fields. The count is then checked against 116 bytes a block (4 + 4 + 96 + 4 + 4 + 4),
    // so a damaged count is refused before blocks are made.
    if (s.status() != QDataStream::Ok || !vp::readCount(s, n, sfc::kMinActionBlockRecordBytes))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        auto* block = new CSFCActionBlock;
        // A block that fails is not in the list yet and must be deleted here. Those read before it
        // are already in the list and go with the step.
        if (!block->load(s)) {
            delete block;
            return false;
        }
        m_pActionBlocks->append(block);
        block->SetParentStep(this);
    }
    m_nActionCount = m_pActionBlocks->size();
    return s.status() == QDataStream::Ok;
}

// --- online ------------------------------------------------------------------------------------

void CSFCStep::LookupOnLineVar(CSFCPOU* pou)
{
    // Without a POU nothing can be resolved, and the present bindings stay as they are.
    if (!pou)
        return;
    SetOnLineVar(nullptr);
    CBaseDB* father = pou->GetFBOnlineFather();
    // In a function block shown online the step name is resolved within the instance, because the
    // values differ from one instance to the next. The pins "_x" and "t" give the active flag and
    // the step time.
    if (pou->GetPOUType() == vp::PouType::FunctionBlock && father) {
        CBaseDB* v = nullptr;
        if (pou->GetFBInstanceCplVar(father, m_strStepName, v) && v) {
            m_pActiveVar = v->GetPin(QStringLiteral("_x"));
            m_pTimeVar = v->GetPin(QStringLiteral("t"));
        }
    } else {
        // Outside an instance, recognition fills the text info, which later picks the name's
        // colour, and returns the variable whose pins are bound.
        m_textInfo.InitElementTextInfo();
        CBaseDB* v = nullptr;
        pou->RecognizeData(m_strStepName, &m_textInfo, v);
        if (v) {
            SetOnLineVar(v);
            m_pActiveVar = v->GetPin(QStringLiteral("_x"));
            m_pTimeVar = v->GetPin(QStringLiteral("t"));
        }
    }
    // For the actions just the text info is wanted, so the variable found is dropped.
    for (CSFCActionBlock* block : qAsConst(*m_pActionBlocks)) {
        block->GetTextInfo()->InitElementTextInfo();
        CBaseDB* unused = nullptr;
        pou->RecognizeData(block->GetActionName(), block->GetTextInfo(), unused);
    }
}

// Shared by GetActiveVar and GetTimeVar. The reference refers to m_pActiveVar or m_pTimeVar
// itself, so what LookupOnLineVar stores there is seen here, and a member found in the instance
// replaces it. If the instance has no such step, the earlier binding is returned, which may be
// null.
CBaseDB* CSFCStep::BoundMember(CSFCPOU* pou, const char* member, CBaseDB*& bound)
{
    if (!pou)
        return bound;
    // The type New marks a name that has not been recognised yet, so the lookup is put off until a
    // value is first asked for.
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    // In a function block shown online the member lives in the instance.
    CBaseDB* father = pou->GetFBOnlineFather();
    CBaseDB* v = nullptr;
    if (pou->GetPOUType() == vp::PouType::FunctionBlock && father &&
        pou->GetFBInstanceCplVar(father, m_strStepName, v) && v)
        bound = v->GetPin(QLatin1String(member));
    return bound;
}

CBaseDB* CSFCStep::GetActiveVar(CSFCPOU* pou)
{
    return BoundMember(pou, "_x", m_pActiveVar);
}

CBaseDB* CSFCStep::GetTimeVar(CSFCPOU* pou)
{
    return BoundMember(pou, "t", m_pTimeVar);
}

// --- geometry ----------------------------------------------------------------------------------

void CSFCStep::CalcRect(CSFCPOU* pou, bool online)
{
    // Without a POU there is no scale or font to measure by, so the rectangles keep their last
    // values.
    if (!pou)
        return;
    const double s = pou->GetScaleFactor();
    const int w = pou->GetStepLength();
    const int h = pou->GetStepHeight();
    const int n = pou->GetStepTextWidth();
    const int f = pou->GetFontHeight();
    const QRectF r = m_rect;

    // The box is inset by 20 units, and lengths count in tens of units. At scale 1, with length 8
    // and height 4, an element at (0, 0) gets a box at (20, 20) of 80 by 40.
    m_stepRect = QRectF(r.x() + 20 * s, r.y() + 20 * s, 10 * s * w, 10 * s * h);
    const double x = m_stepRect.x(), y = m_stepRect.y(), bw = m_stepRect.width(), bh = m_stepRect.height();

    // One text line with side margins of a fourteenth of the width. A box of 140 by 60 with font
    // height 12 gives a name area starting 10 in and 10 down, 120 wide and 13 high.
    m_nameRect = QRectF(QPointF(x + bw / 14, y + bh / 6), QPointF(x + bw - bw / 14, y + bh / 6 + f + 1));

    QRectF previous;
    for (int i = 0; i < m_pActionBlocks->size(); ++i) {
        CSFCActionBlock* block = m_pActionBlocks->at(i);
        // Rows are stacked with an overlap of one pixel so that neighbours share a border. At
        // scale 1 a row is 21 high and the tops lie at y, y + 20 and y + 40.
        const QRectF rect = i == 0 ? QRectF(x + bw + 10 * s, y, 190 * s, 20 * s + 1)
                                   : QRectF(previous.x(), previous.y() + previous.height() - 1, previous.width(),
                                            previous.height());
        block->SetBlockRect(rect);
        // Has to run before the text column is placed below, which starts from the first block's
        // action name rectangle.
        block->CalcRect(pou);
        previous = rect;
    }

    if (pou->GetInvisibleShow()) {
        m_textRect = QRectF(0, 0, 0, 0);
    } else {
        const bool blocks = !m_pActionBlocks->isEmpty();
        const double left = blocks ? m_pActionBlocks->first()->GetActionNameRect().right() + 10 * s : x + bw + 10 * s;
        int widest = 0;
        // The column must hold the widest of the limits and, online, the current step time. Each
        // is cut to n characters so that a long entry cannot stretch it without bound.
        if (pou->GetShowStepTime() && (!m_strMinTime.isEmpty() || !m_strMaxTime.isEmpty())) {
            widest = qMax(CGlobalFunc::GetStringWidth(m_strMinTime.left(n)),
                          CGlobalFunc::GetStringWidth(m_strMaxTime.left(n)));
            if (online) {
                // The width is measured before anything is drawn, so the time variable may still
                // be unbound at this point.
                if (!m_pTimeVar)
                    LookupOnLineVar(pou);
                if (m_pTimeVar)
                    widest = qMax(widest, CGlobalFunc::GetStringWidth(m_pTimeVar->GetOnlineValue().left(n)));
            }
        }
        if (pou->GetShowStepComment() && !m_strComment.isEmpty()) {
            // Beside the box alone the column holds n bytes of the local code
            // page (a wide character takes two); beside action rows n characters.
            const QString shown = blocks ? m_strComment.left(n) : vp::local8::truncateBytes(m_strComment, n);
            widest = qMax(widest, CGlobalFunc::GetStringWidth(shown));
        }
        // The column starts level with the box and reaches down to the bottom of the whole
        // element. FitText cuts the text to this height.
        m_textRect = QRectF(left, y, widest + 2, r.y() + r.height() - y);
    }

    // The entry and exit marks are squares in the lower corners with a third of the shorter side,
    // cut to an integer: a box of 80 by 40 gives 40 / 3 = 13.
    const int d = int(qMin(bw, bh)) / 3;
    m_entryRect = QRectF(x, y + bh - d, d, d);
    m_exitRect = QRectF(x + bw - d, y + bh - d, d, d);
}

// --- drawing -----------------------------------------------------------------------------------

void CSFCStep::Draw(QPainter* painter, CSFCPOU* pou)
{
    // The body goes first because its CalcRect places the rectangles of the blocks drawn after it.
    DrawStepBody(painter, pou, false);
    for (CSFCActionBlock* block : qAsConst(*m_pActionBlocks))
        block->Draw(painter, pou);
}

void CSFCStep::DrawOnLine(QPainter* painter, CSFCPOU* pou)
{
    DrawStepBody(painter, pou, true);
    for (CSFCActionBlock* block : qAsConst(*m_pActionBlocks))
        block->DrawOnLine(painter, pou);
}

void CSFCStep::DrawStepBody(QPainter* painter, CSFCPOU* pou, bool online)
{
    DrawBodyParts(painter, pou, online, false);
}

// The initial step differs from a plain one just by the last argument, which adds the inner frame,
// drops the line from above and the entry mark, and moves the exit mark.
void CSFCInitStep::DrawStepBody(QPainter* painter, CSFCPOU* pou, bool online)
{
    DrawBodyParts(painter, pou, online, true);
}

void CSFCInitStep::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!painter || !m_pPOU)
        return;
    // Names are measured with the POU's font, so the painter must use the same one or the
    // shortened text would not match its rectangle.
    painter->setFont(m_pPOU->GetFont());
    DrawStepBody(painter, m_pPOU, IsShownOnline(m_pPOU));
}

void CSFCStep::DrawBodyParts(QPainter* painter, CSFCPOU* pou, bool online, bool initial)
{
    // This test has to stay ahead of the saved pen and brush, whose constructor already reads from
    // the painter.
    if (!painter || !pou)
        return;
    PenAndBrush saved(painter);
    // Renews the rectangles for the present scale and font. The coordinates below are copies of
    // the result and must be taken after it.
    CalcRect(pou, online);
    const double s = pou->GetScaleFactor();
    const QRectF r = m_rect;
    const double x = m_stepRect.x(), y = m_stepRect.y(), bw = m_stepRect.width(), bh = m_stepRect.height();

    QColor fill = pou->GetSFCColor(2);
    if (online) {
        CBaseDB* active = GetActiveVar(pou);
        // The online value is text and is compared exactly. A step without a bound variable, or
        // with another value, keeps the normal fill.
        if (active && active->GetOnlineValue() == QLatin1String("TRUE"))
            fill = pou->GetSFCColor(10);
    }
    painter->setPen(blackPen());
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    painter->drawRect(m_stepRect);
    QRectF inner;
    if (initial) {
        // The inset is cut to whole pixels, so scale 1.5 gives 4 and not 4.5, and the inner frame
        // stays the same distance from the box on its four sides.
        const int i = truncToInt(3 * s);
        inner = QRectF(x + i, y + i, bw - 2 * i, bh - 2 * i);
        painter->drawRect(inner);
    }

    // The centre of the box. Transitions compute their vertical line with the same formula, so the
    // lines of elements with the same left edge meet. At scale 1, length 8 and left edge 0 it is
    // 20 + 40 = 60.
    const int cx = truncToInt(r.x() + 20 * s + 10 * s * pou->GetStepLength() * 0.5);
    if (!initial)
        painter->drawLine(cx, truncToInt(r.y()), cx, truncToInt(y));
    painter->drawLine(cx, truncToInt(y + bh), cx, truncToInt(r.y() + r.height()));
    // The short link to the first action row, at half the row's height of 20 units.
    if (!m_pActionBlocks->isEmpty())
        painter->drawLine(truncToInt(x + bw), truncToInt(y + 10 * s), truncToInt(x + bw + 10 * s), truncToInt(y + 10 * s));

    if (!pou->GetInvisibleShow()) {
        QString text;
        if (pou->GetShowStepTime() && !m_strMinTime.isEmpty()) {
            text += m_strMinTime;
            if (!online) {
                text += QLatin1Char('\n');
            } else if (CBaseDB* time = GetTimeVar(pou)) {
                text += QLatin1Char('\n') + time->GetOnlineValue() + QLatin1Char('\n');
            }
        }
        if (pou->GetShowStepComment())
            text += m_strComment;
        // FitText measures with the same rectangle, alignment and wrapping as this call. If one
        // changes, the other has to follow, or the text is cut in the wrong place.
        painter->drawText(m_textRect, Qt::AlignLeft | Qt::TextWrapAnywhere, FitText(painter, text));
    }

    if (!m_strStepName.isEmpty()) {
        if (m_textInfo.GetTextType() == TextType::New)
            LookupOnLineVar(pou);
        painter->setPen(QPen(nameColour(pou, m_textInfo.GetTextType()), 1, Qt::SolidLine));
        QString name = m_strStepName;
        const QFontMetrics metrics(pou->GetFont());
        // The name is shortened just for display; m_strStepName stays whole.
        if (metrics.horizontalAdvance(name) >= m_nameRect.width())
            name = metrics.elidedText(name, Qt::ElideRight, int(m_nameRect.width()));
        painter->drawText(m_nameRect, Qt::AlignLeft, name);
    }
    // The name left its own colour in the pen, while the marks below need black frames and
    // letters.
    painter->setPen(blackPen());

    if (m_bEntryAction && !initial) {
        const QBrush brush = painter->brush();
        painter->setBrush(QBrush(QColor(255, 255, 255), Qt::SolidPattern));
        painter->drawRect(m_entryRect);
        painter->setBrush(brush);
        painter->drawText(m_entryRect, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("E"));
    }
    if (initial) {
        // Moves the exit mark into the inner frame. It overrides the corner set by CalcRect, so it
        // has to come after that call and be repeated with each drawing.
        const int u = int(qMin(bw, bh)) / 3;
        m_exitRect = QRectF(inner.x() + inner.width() - u, inner.y() + inner.height() - u, u, u);
    }
    if (m_bExitAction) {
        const QBrush brush = painter->brush();
        painter->setBrush(QBrush(QColor(255, 255, 255), Qt::SolidPattern));
        if (initial)
            painter->drawRect(QRectF(m_exitRect.topLeft().toPoint(), m_exitRect.bottomRight().toPoint()));
        else
            painter->drawRect(m_exitRect);
        painter->setBrush(brush);
        painter->drawText(m_exitRect, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("X"));
    }
    if (m_bStepAction) {
        const QBrush brush = painter->brush();
        painter->setBrush(QBrush(QColor(0, 0, 0), Qt::SolidPattern));
        QPolygon triangle;
        // A small filled triangle in the upper right corner marks a step action. Its legs are a
        // sixteenth of the box width, 5 pixels for a box of 80.
        triangle << QPoint(truncToInt(x + bw), truncToInt(y)) << QPoint(truncToInt(x + bw - bw / 16), truncToInt(y))
                 << QPoint(truncToInt(x + bw), truncToInt(y + bw / 16));
        painter->drawPolygon(triangle);
        painter->setBrush(brush);
    }
}

// Finds the longest beginning of the text that fits m_textRect together with an ellipsis, by
// adding one character at a time and measuring without painting. It needs the painter's font
// already set and the rectangle already computed.
QString CSFCStep::FitText(QPainter* painter, const QString& text)
{
    const QChar ellipsis(0x2026);
    const int flags = Qt::AlignLeft | Qt::TextWrapAnywhere | Qt::TextDontPrint;
    QString s = text;
    QString t;
    int i = 0;
    while (i < s.size()) {
        t = s.left(i + 1) + ellipsis;
        QRectF measured;
        painter->drawText(m_textRect, flags, t, &measured);
        if (int(measured.height()) > m_textRect.height()) {
            // When the character that overflows is a line break, it is dropped and the text goes
            // on in the same line. The index stays, as the next character has moved into its
            // place: "ab", a break and "cd" in a column one line high become "abcd".
            if (t.lastIndexOf(QLatin1Char('\n')) == i) {
                s.remove(i, 1);
                continue;
            }
            // The last character tried did not fit, so the result ends before it: if "abcd" with
            // the ellipsis is too high, "abc" with the ellipsis is returned.
            return s.left(i) + ellipsis;
        }
        ++i;
    }
    // After a full pass t is s plus the ellipsis, so s comes back without it but with its dropped
    // breaks left out. Empty text skips the loop and is returned as it came.
    return t.size() == s.size() + 1 ? s : text;
}

// --- tool tip ----------------------------------------------------------------------------------

void CSFCStep::ShowToolTip(int x, int y, CSFCPOU* pou)
{
    const QPointF point(x, y);
    QString tip;
    // The hit tests use the rectangles of the latest CalcRect, in the same coordinates as the
    // point. The name area lies inside the box and is therefore asked first.
    if (m_stepRect.contains(point)) {
        if (m_nameRect.contains(point)) {
            tip = m_strStepName + QStringLiteral(":") + QStringLiteral("步");
        } else {
            tip = m_strStepName + QStringLiteral(":") + QStringLiteral("\r\n");
            if (pou && pou->IsShownOnline()) {
                CBaseDB* time = GetTimeVar(pou);
                // A step without a time variable still gets the line, with an empty value.
                tip += QStringLiteral("RunTime:") + (time ? time->GetOnlineValue() : QString()) + QStringLiteral("\r\n");
            }
            tip += QStringLiteral("MinTime:") + m_strMinTime;
            CAppGlobalFunc::ElidedToolTipText(tip);
        }
    } else {
        if (m_textRect.contains(point) && pou && pou->GetShowStepComment()) {
            tip = QStringLiteral("Comment:") + m_strComment;
            CAppGlobalFunc::ElidedToolTipText(tip);
        }
        // Runs after the comment test, so a hit on a qualifier or action name replaces the
        // comment's tip.
        for (const CSFCActionBlock* block : qAsConst(*m_pActionBlocks)) {
            if (!block->GetBlockRect().contains(point))
                continue;
            if (block->GetQualifierRect().contains(point))
                tip = block->GetQualifierText() + QStringLiteral(":") + QStringLiteral("限定符");
            else if (block->GetActionNameRect().contains(point))
                tip = block->GetActionName() + QStringLiteral(":") + QStringLiteral("动作");
        }
    }
    // A point that hit nothing leaves the tip empty, and no tip is requested.
    if (!tip.isEmpty())
        QToolTip::showText(vp::ui::cursorPos(), tip);
}
