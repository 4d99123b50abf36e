// The base of the chart elements: the record's base part, the error factory
// and the small text helpers the kinds share.
#include <sfc/SFCElement.h>

#include <sfc/CSFCPOU.h>

#include <projdata/Messages.h>
#include <projdata/VpCodes.h>

#include <QDataStream>
#include <QPainter>

namespace sfc {

// Removes a run of white space only where the text begins or ends with a blank. A blank and a tab
// before "A" both go, but a leading tab without a blank before it stays.
QString TrimBlanks(const QString& text)
{
    int begin = 0;
    int end = text.size();
    if (begin < end && text.at(begin) == QLatin1Char(' '))
        while (begin < end && text.at(begin).isSpace())
            ++begin;
    if (begin < end && text.at(end - 1) == QLatin1Char(' '))
        while (end > begin && text.at(end - 1).isSpace())
            --end;
    return text.mid(begin, end - begin);
}

}  // namespace sfc

CSFCElement::CSFCElement() = default;

CSFCElement::CSFCElement(const QRectF& rect) : m_rect(rect) {}

CSFCElement::~CSFCElement() = default;

void CSFCElement::SetRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    // Qt needs this call before the bounding rectangle changes, or the scene keeps an outdated
    // index; the comparison above saves the work when nothing moved.
    prepareGeometryChange();
    m_rect = rect;
}

void CSFCElement::save(QDataStream& s) const
{
    s << m_rect << m_strText << qint32(m_nID);
}

bool CSFCElement::load(QDataStream& s)
{
    QRectF rect;
    qint32 id = 0;
    // The text goes straight into the member, while the rectangle and id are taken over only after
    // the status test, so a failed load can leave a changed text.
    s >> rect >> m_strText >> id;
    if (s.status() != QDataStream::Ok)
        return false;
    SetRect(rect);
    m_nID = id;
    return true;
}

void CSFCElement::ShowToolTip(int, int, CSFCPOU*) {}

void CSFCElement::ReplaceText(const QString&, const QString&) {}

void CSFCElement::FindForReplace(CSFCPOU*, const QString&, bool, bool) {}

void CSFCElement::FindForSearch(CSFCPOU*, const QString&, bool, bool) {}

tagXcgTreeNode* CSFCElement::GetXcgTree(CSFCPOU*)
{
    return nullptr;
}

bool CSFCElement::CheckErrors(CSFCPOU*)
{
    // The walks over the chart ignore this result; errors are passed on through the POU's error
    // list.
    return false;
}

void CSFCElement::LookupOnLineVar(CSFCPOU*) {}

void CSFCElement::CalcRect(CSFCPOU*, bool) {}

void CSFCElement::DrawOnLine(QPainter*, CSFCPOU*) {}

void CSFCElement::Draw(QPainter*, CSFCPOU*) {}

bool CSFCElement::IsShownOnline(const CSFCPOU* pou)
{
    return pou && pou->IsShownOnline();
}

void CSFCElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!painter || !m_pPOU)
        return;
    // The font comes first because texts are measured with the POU's font and must be painted with
    // the same one.
    painter->setFont(m_pPOU->GetFont());
    if (IsShownOnline(m_pPOU))
        DrawOnLine(painter, m_pPOU);
    else
        Draw(painter, m_pPOU);
}

CError* CSFCElement::CreateSFCError(CSFCPOU* pou, int index, const QString& content, const QString& auxiliary) const
{
    // The caller receives a new object and passes it on, as the checks do with AddSFCError.
    // Without a POU the position carries an empty POU name.
    auto* error = new CError;
    error->SetErrorIndex(index);
    error->SetErrorContent(content);
    error->SetErrorPosition(vp::ModuleType::SFCElement, pou ? pou->GetPOUName() : QString(), QString(), qint16(m_nID), 0, 0,
                            0);
    error->SetAuxiliaryInfo(auxiliary);
    return error;
}

bool CSFCElement::IsTokenChar(char c, int bracketState)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case '.':
    case '_':
    case '#':
    case '-':
    case '+':
    case ':':
    case '%':
    case '@':
    case '\'':
    case '$': return true;
    // Brackets and commas belong to a token only while bracketState is 1.
    case '[':
    case ']':
    case ',': return bracketState == 1;
    default: return false;
    }
}

QString CSFCElement::NormalizeHexLiteral(const QString& text)
{
    const int at = text.indexOf(QLatin1String("16#"));
    if (at < 0)
        return text;
    // Everything from the first "16#" on goes to upper case, not just the digits: "a:=16#ff+b"
    // becomes "a:=16#FF+B".
    return text.left(at) + text.mid(at).toUpper();
}
