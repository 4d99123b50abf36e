/*
 * Shared helpers for ladder elements: they pick colours, draw through a QPainter, measure text,
 * search it, resolve operand texts and create intermediate variables. Text sizes come from
 * CLDView::m_Font and are kept in a cache per thread that is emptied when the font or screen scale
 * changes; an LDLayoutPass object holds the scale steady while it lives. Operand texts go through
 * the POU's RecognizeData, and the temporary variables that DeclareIntermediateVar adds to a POU
 * are the second place RecognizeTempOrText looks. Most helpers accept a null painter, POU or info
 * pointer and then do nothing or report failure.
 */
#include <ladder/LDHelpers.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDView.h>
#include <ladder/LDElement.h>

#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <varmodel/CDlgVarDetail.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <cmath>

// The options are read on each call, so a changed setting shows at the next paint. A role without
// a case, such as 6, 7 or 13, gives an invalid QColor, which callers can detect with isValid().
QColor GetLDColor(int role)
{
    switch (role) {
    case 1: return COptionsInfo::GetClrCommBack();
    case 2: return COptionsInfo::GetLDClrAddressBackGround();
    case 3: return COptionsInfo::GetClrVarNameBack();
    case 4: return COptionsInfo::GetClrCommFont();
    case 5: return COptionsInfo::GetClrHighLight();
    case 8: return COptionsInfo::GetClrKeyWord();
    case 9: return COptionsInfo::GetClrConst();
    case 10: return COptionsInfo::GetClrInValid();
    case 11: return COptionsInfo::GetClrManualVar();
    case 12: return COptionsInfo::GetClrEnergyStream();
    case 14: return COptionsInfo::GetClrUnDeclareVar();
    case 15: return COptionsInfo::GetClrByNameBack();
    case 16: return COptionsInfo::GetClrByNameFont();
    case 17: return COptionsInfo::GetClrVarNameFont();
    case 18: return COptionsInfo::GetClrAddressName();
    default: return QColor();
    }
}

// The alpha of the input is dropped and the result is opaque: (255, 200, 0) becomes (0, 55, 255).
QColor InvertColor(const QColor& c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), 255);
}

// Most text types have a fixed colour, whatever the online state. Only variables, direct addresses
// and names of functions known to the POU get past the first switch, because their colour can
// depend on a live value.
QColor GetOnlineValueColor(int textType, const QString& text, CIECPOU* pou)
{
    // A function name skips the switch even if its text type is, say, Undefined, so it is not
    // painted as an undeclared name.
    const bool function = pou && pou->IsFunPOUName(text);
    if (textType != TextType::Variable && !function) {
        switch (textType) {
        case TextType::ReservedWord: return GetLDColor(8);
        case TextType::Const:
        case TextType::EnumConst:
        case TextType::StringConst: return GetLDColor(9);
        case TextType::Undefined: return GetLDColor(14);
        case TextType::Invalid: return GetLDColor(10);
        case TextType::DirectAddress: break;
        default: return GetLDColor(17);
        }
    }
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 1) {
        // The live value is what follows the first "=". "X0=true" gives "true", which matches
        // without regard to case and takes role 12; "X0=FALSE" or a text without "=" falls through
        // to role 17.
        const int eq = text.indexOf(QLatin1Char('='));
        if (eq >= 0 && text.mid(eq + 1).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return GetLDColor(12);
    } else if (textType == TextType::DirectAddress) {
        return GetLDColor(18);
    }
    return GetLDColor(17);
}

// The pen stays set on the painter after the call, whereas the frame, arc and ellipse helpers put
// the former one back.
void DrawLine(QPainter* p, int x1, int y1, int x2, int y2, qint8 width, const QColor& colour)
{
    if (!p)
        return;
    p->setPen(QPen(colour, width, Qt::SolidLine));
    p->drawLine(x1, y1, x2, y2);
}

// The pen and brush are restored at the end, but the font is set to CLDView::m_Font rather than to
// what the painter had before.
void DrawElementText(QPainter* p, const QString& text, const QRectF& rect, qint8 alignment, const QColor& colour,
                     CLDPOU* pou, bool italic)
{
    if (!p || rect.width() <= 0 || rect.height() <= 0)
        return;
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    QFont font = CLDView::m_Font;
    font.setItalic(italic);
    p->setFont(font);
    p->setBrush(Qt::NoBrush);
    p->setPen(colour);
    // Two spaces and "<" separate the name from its online value. "X0  <5>" is drawn as "X0" at
    // the left in the given colour and "  <5>" at the right in the debug colour; the alignment
    // argument and word wrap apply only to texts without this mark.
    const int split = text.indexOf(QLatin1String("  <"));
    if (split >= 0) {
        p->drawText(rect, Qt::AlignLeft | Qt::AlignTop, text.left(split));
        p->setPen(CIECPOU::GetOnLineDebugColor());
        p->drawText(rect, Qt::AlignRight | Qt::AlignTop, text.mid(split));
    } else {
        int flags = Qt::AlignTop | Qt::TextWordWrap;
        flags |= alignment == kAlignCentre ? Qt::AlignHCenter : alignment == kAlignRight ? Qt::AlignRight : Qt::AlignLeft;
        p->drawText(rect, flags, text);
    }
    p->setFont(CLDView::m_Font);
    p->setPen(pen);
    p->setBrush(brush);
}

void DrawFrameRect(QPainter* p, const QRectF& rect, qint8 style, const QColor& colour)
{
    if (!p)
        return;
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    // A pen of width 0 is cosmetic in Qt: the frame stays one pixel wide however the painter is
    // scaled.
    p->setPen(QPen(colour, 0, style == kFrameDotted ? Qt::DotLine : Qt::SolidLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect);
    p->setPen(pen);
    p->setBrush(brush);
}

void FillRect(QPainter* p, const QRectF& rect, qint8, const QColor& colour)
{
    if (!p)
        return;
    p->fillRect(rect, colour);
    p->setBackground(Qt::white);
}

// Qt takes both angles in sixteenths of a degree, counted anticlockwise from three o'clock, so a
// quarter circle spans 1440.
void DrawArc(QPainter* p, int startAngle, int spanAngle, const QRectF& rect, qint8 width, const QColor& colour)
{
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(colour, width, Qt::SolidLine));
    p->drawArc(rect, startAngle, spanAngle);
    p->restore();
}

void DrawEllipse(QPainter* p, const QRectF& rect, qint8 width, const QColor& colour)
{
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QPen(colour, width, Qt::SolidLine));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(rect);
    p->restore();
}

void QRectF_clear(QRectF& r)
{
    r = QRectF(0, 0, 0, 0);
}

// Width and height lose their fraction on the way: a rectangle 10.8 wide is 10 wide after the
// move.
void MoveRectTo(int x, int y, QRectF& r)
{
    r = QRectF(x, y, int(r.width()), int(r.height()));
}

// The deltas move the edges, not the size. (10, 10, 100, 50) with 2, 3, -2, -3 gives (12, 13, 96,
// 44): the left edge goes in by 2 and the right edge by 2, so the width shrinks by 4.
QRectF AdjustRect(const QRectF& r, int dx1, int dy1, int dx2, int dy2)
{
    return QRectF(r.x() + dx1, r.y() + dy1, r.width() + dx2 - dx1, r.height() + dy2 - dy1);
}

// All four edges count as inside: with left 10 and width 20, x from 10 to 30 is accepted.
bool IsPointInRect(int x, int y, double left, double top, double width, double height)
{
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

// The result is cut, not rounded: (0, 0) to (2, 2) is 2.83 and gives 2.
int PointDistance(int x1, int y1, int x2, int y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return int(std::sqrt(dx * dx + dy * dy));
}

namespace {

// One measured size: the text and what was asked of it.
struct TextSizeKey {
    QString text;
    int width;
    int minWidth;
    bool operator==(const TextSizeKey& o) const
    {
        return width == o.width && minWidth == o.minWidth && text == o.text;
    }
};

// Different keys may share a hash, since width 1 with minimum 0 and width 0 with minimum 31 both
// add up to 31; operator== tells them apart. Any field added to the comparison may be left out
// here, but a field hashed here must also be compared.
uint qHash(const TextSizeKey& key, uint seed = 0)
{
    return ::qHash(key.text, seed) ^ uint(key.width * 31 + key.minWidth);
}

// What was measured with one font at one screen scale. The font is a copy
// of CLDView::m_Font sharing its data, so isCopyOf tells whether m_Font is
// still exactly the font measured with (a change of m_Font detaches it).
struct TextMetricsCache {
    QFont font;
    double scale = 0;
    // Zero means not measured yet; LDFontLayoutUnit fills it on demand with a value of at least 2.
    int layoutUnit = 0;
    QHash<TextSizeKey, QSize> sizes;
    QHash<QString, qreal> widths;
};

// Bodies with many different texts must not make the cache grow without
// bound: when it holds this many sizes it starts afresh.
constexpr int kMaxCachedSizes = 1 << 16;

// Depth counts the nested LDLayoutPass objects of this thread. The scale beside it is meaningful
// only while the depth is above zero.
thread_local int t_passDepth = 0;
thread_local double t_passScale = 1.0;

// The cache, emptied first when the font or the scale changed.
TextMetricsCache& metricsCache(double scale)
{
    // One cache per thread needs no lock. The returned reference stays valid, but a later call
    // with another scale or after a font change empties what it refers to.
    thread_local TextMetricsCache cache;
    if (!cache.font.isCopyOf(CLDView::m_Font) || cache.scale != scale) {
        cache.font = CLDView::m_Font;
        cache.scale = scale;
        cache.layoutUnit = 0;
        cache.sizes.clear();
        cache.widths.clear();
    }
    return cache;
}

// The font's metrics are scene units as they stand: CLDView::m_Font is the
// workbench's view font, whose size already carries the screen scale, and
// the texts are drawn with it unscaled. Scaling the metrics again made every
// rectangle and cell the scale's times larger than the text drawn in it.
QSize measureTextRectNow(const QString& text, int width, int minWidth)
{
    const QFontMetricsF metrics(CLDView::m_Font);
    const QRectF b = metrics.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter, text);
    const int nw = int(b.width()) + 4;
    const int nh = int(b.height());
    if (width == -2)
        return QSize(nw, nh);
    if (width == -1) {
        // The height of a widened box comes from a sample word, so even an empty text gets the
        // height of a line.
        if (nw < minWidth)
            return QSize(minWidth,
                         int(metrics.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter, QStringLiteral("test")).height()));
        return QSize(nw, nh);
    }
    // With a font height of 15, a text 120 wide in a width of 50 counts as 1 + 120 / 50 = 3 lines
    // and gets a height of 45.
    const int lines = qMax(1, CountTextLines(text, width));
    int h = int(metrics.height() * lines);
    h = qMax(h, int(metrics.boundingRect(text).height()));
    return QSize(width, h);
}

}  // namespace

LDLayoutPass::LDLayoutPass()
{
    // Only the outermost pass reads the screen's scale. Passes opened inside it reuse that value,
    // so everything measured in one layout agrees and the cache isn't emptied halfway.
    if (t_passDepth++ == 0)
        t_passScale = CAppGlobalFunc::getScreenDpi();
}

LDLayoutPass::~LDLayoutPass()
{
    --t_passDepth;
}

// Outside a pass the scale is asked for afresh each time, so a change of screen is noticed at
// once.
double LDScreenScale()
{
    return t_passDepth > 0 ? t_passScale : CAppGlobalFunc::getScreenDpi();
}

int LDFontLayoutUnit()
{
    const double scale = LDScreenScale();
    TextMetricsCache& cache = metricsCache(scale);
    if (cache.layoutUnit == 0) {
        const QFontMetrics metrics(CLDView::m_Font);
        int u = metrics.height();
        // An odd height is raised by one, 15 to 16, so that half a unit is still a whole number.
        if (u % 2)
            ++u;
        cache.layoutUnit = qMax(u, 2);
    }
    return cache.layoutUnit;
}

int CountTextLines(const QString& text, int width)
{
    if (text.isEmpty())
        return 1;
    const QFontMetrics metrics(CLDView::m_Font);
    int lines = 1;
    QString rest = text;
    while (true) {
        const int feed = rest.indexOf(QLatin1Char('\n'));
        const QString part = feed < 0 ? rest : rest.left(feed);
        const QRect b = metrics.boundingRect(part);
        const int w = b.right() - b.left() + 1;
        if (width > 0)
            lines += w / width;
        if (feed < 0)
            break;
        ++lines;
        rest = rest.mid(feed + 1);
    }
    return lines;
}

QSize MeasureTextRect(const QString& text, int width, int, int minWidth)
{
    const double scale = LDScreenScale();
    TextMetricsCache& cache = metricsCache(scale);
    // Only a width of -1 looks at the minimum width.
    const TextSizeKey key{text, width, width == -1 ? minWidth : 0};
    const auto found = cache.sizes.constFind(key);
    if (found != cache.sizes.constEnd())
        return *found;
    if (cache.sizes.size() >= kMaxCachedSizes)
        cache.sizes.clear();
    // The measuring doesn't come back to the cache, so the reference taken above still holds when
    // the result is inserted.
    const QSize size = measureTextRectNow(text, width, minWidth);
    cache.sizes.insert(key, size);
    return size;
}

// Unlike MeasureTextRect, this keeps the fraction and adds no margin.
qreal MeasureTextWidth(const QString& text)
{
    TextMetricsCache& cache = metricsCache(LDScreenScale());
    const auto found = cache.widths.constFind(text);
    if (found != cache.widths.constEnd())
        return *found;
    if (cache.widths.size() >= kMaxCachedSizes)
        cache.widths.clear();
    const qreal width = QFontMetricsF(CLDView::m_Font).boundingRect(text).width();
    cache.widths.insert(text, width);
    return width;
}

// The limit counts bytes in the local 8-bit encoding, not characters, so a text with multi-byte
// characters may be cut earlier than its length suggests. A text that fits is left untouched.
void TruncateLocal8Bit(QString& text, int maxBytes)
{
    if (text.isEmpty() || vp::local8::byteLength(text) <= maxBytes)
        return;
    text = vp::local8::truncateBytes(text, maxBytes);
}

// On entry position is where the search starts, with negatives taken as 0; on success it is where
// the match begins, and on failure it is unchanged. Ignoring case, "x1" in "MAX1" from 0 gives 2.
// A caller looking for the next match must advance position itself, or it finds the same one
// again.
bool MatchFindText(const QString& pattern, const QString& text, bool matchCase, bool wholeWord, int& position)
{
    const QString p = matchCase ? pattern : pattern.toUpper();
    const QString t = matchCase ? text : text.toUpper();
    // Whole word means the entire text equals the pattern, not a word within it.
    if (wholeWord && t != p)
        return false;
    const int at = t.indexOf(p, qMax(0, position), Qt::CaseSensitive);
    if (at < 0)
        return false;
    position = at;
    return true;
}

// mid() stops at the end of the text, so a range that runs past it yields a shorter piece and
// simply compares unequal.
bool CompareTextAt(const QString& pattern, const QString& text, bool matchCase, int position, int length)
{
    return text.mid(position, length).compare(pattern, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool IsTextMatched(const tagSearchAndReplace* state, const QString& text)
{
    if (!state)
        return false;
    const QString p = state->matchCase ? state->pattern : state->pattern.toUpper();
    const QString t = state->matchCase ? text : text.toUpper();
    return state->wholeWord ? t == p : t.contains(p);
}

// Trimming starts only if the outermost character is a plain space, but then takes all adjoining
// white space, tabs included. Position follows the text: "  ab" with position 3 becomes "ab" with
// 1. It can turn negative when it lay within the removed spaces, which MatchFindText treats as 0.
void TrimReplacedText(QString& text, int& position)
{
    if (text.startsWith(QLatin1Char(' '))) {
        int n = 0;
        while (n < text.size() && text.at(n).isSpace())
            ++n;
        text.remove(0, n);
        position -= n;
    }
    if (text.endsWith(QLatin1Char(' '))) {
        int n = text.size();
        while (n > 0 && text.at(n - 1).isSpace())
            --n;
        text.truncate(n);
    }
}

bool RecognizeElementText(const QString& text, CIECPOU* pou, CElementTextInfo* info, QString& error)
{
    error.clear();
    if (!info)
        return false;
    info->InitElementTextInfo();
    if (text.isEmpty() || !pou)
        return false;
    CBaseDB* found = nullptr;
    pou->RecognizeData(text, info, found);
    if (info->IsTextAccept())
        return true;
    // The message must be copied before the reset below, which also keeps a refused text from
    // leaving partial results in info. The error may stay empty on failure.
    if (!info->GetErrorStringList().isEmpty())
        error = info->GetErrorStringList().first();
    info->InitElementTextInfo();
    return false;
}

// Tries the normal recognition first and then the POU's temporary box variables, looked up by
// trimmed, upper-case name. The info is then built by hand as a single variable; the error from
// the first attempt is dropped.
bool RecognizeTempOrText(const QString& text, CIECPOU* pou, CElementTextInfo* info)
{
    QString error;
    if (RecognizeElementText(text, pou, info, error))
        return true;
    CBaseDB* var = nullptr;
    if (!pou || !info || !pou->LookupTempVarOfBox(text.trimmed().toUpper(), var) || !var)
        return false;
    info->InitElementTextInfo();
    info->SetText(text);
    CTextInfoVariable* v = info->NewVariableInfo();
    v->db = var;
    v->accessKind = AccessKind::Root;
    v->isGlobal = 0;
    return true;
}

// True when the text reads as a variable but no database entry was found for it. The info is
// local, so nothing of the caller's is altered.
bool IsUnboundVarText(const QString& text, CIECPOU* pou)
{
    if (!pou || text.isEmpty())
        return false;
    CElementTextInfo info;
    CBaseDB* found = nullptr;
    pou->RecognizeData(text, &info, found);
    return info.GetTextType() == TextType::Variable && !found;
}

// Inside a function block the key is qualified by the instance: " x1 " in instance "Motor1"
// becomes "Motor1.X1". Only the operand is upper-cased, not the instance name, and without an
// instance name the bare operand is the key.
QString OperandMonitorKey(const QString& text, CLDPOU* pou)
{
    QString key = text.trimmed().toUpper();
    if (pou && pou->GetPOUType() == vp::PouType::FunctionBlock && !pou->GetFBInstanceName().isEmpty())
        key = pou->GetFBInstanceName() + QLatin1Char('.') + key;
    return key;
}

CArrayMonitorInfo* LookupOperandMonitorRecord(const QString& text, CLDPOU* pou)
{
    CArrayMonitorInfo* record = nullptr;
    if (!pou || !pou->LookupArrayMonitorInfo(OperandMonitorKey(text, pou), record))
        return nullptr;
    return record;
}

CPOU* FindPOUByName(const QString& name)
{
    return CGlobalFunc::GetPOU(name);
}

// "main" with element 12 and the suffix gives "VP_MAIN_12_EN". If the part before the first dot
// names an SFC POU, that dot becomes an underscore: "Chart.Step1" gives "VP_CHART_STEP1_12". Other
// dotted names keep the dot. Declaration and lookup must build the name alike, or the variable
// isn't found.
QString MakeTempVarName(const QString& pouName, int elementID, bool enSuffix)
{
    QString name = pouName.toUpper();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        CPOU* owner = FindPOUByName(name.left(dot));
        if (owner && owner->GetPOULanguage() == vp::PouLang::SFC)
            name[dot] = QLatin1Char('_');
    }
    QString result = QStringLiteral("VP_%1_%2").arg(name).arg(elementID);
    if (enSuffix)
        result += QLatin1String("_EN");
    return result;
}

// Returns false only for a missing POU or a type that can't be held this way; true doesn't tell
// whether the POU took the variable.
bool DeclareIntermediateVar(int typeID, int elementID, bool enSuffix, CIECPOU* pou, const QString& typeText)
{
    if (!pou || typeID == DT_ARRAY || typeID == DT_STRUCT || typeID == DT_POINTER || typeID < 0 || typeID > 37)
        return false;
    QString typeName = CIECDataTypeInfo::GetIECType(typeID);
    if (typeID == DT_ENUM && !typeText.isEmpty())
        typeName = typeText;
    // An element ID of -1 names the variable after the POU itself, without the prefix.
    const QString name = elementID == -1 ? pou->GetPOUName() : MakeTempVarName(pou->GetPOUName(), elementID, enSuffix);
    CBaseDB* var = nullptr;
    if (typeID == DT_STRING) {
        // The length is what is left once the first "(" and the first ")"
        // are taken out; a text without one of them keeps all its digits.
        QString length = typeText.mid(6);
        for (const QLatin1Char bracket : {QLatin1Char('('), QLatin1Char(')')}) {
            const int at = length.indexOf(bracket);
            if (at >= 0)
                length.remove(at, 1);
        }
        bool ok = false;
        const uint n = length.toUInt(&ok);
        var = new CStringDB(name, ok ? int(n) : 0, QString());
        typeName = typeText.left(6);
    } else {
        var = new CBaseDB;
    }
    var->SetName(name);
    var->SetType(typeName);
    var->SetTypeID(qint8(typeID));
    var->SetAccess(false);
    var->SetRefID(4);
    var->SetDefaultInitValue();
    var->SetNeedForce(false);
    // A variable the POU refuses still belongs to this function and has to be deleted here; an
    // accepted one must not be.
    if (!pou->AddBoxVarToPOUTempVarMap(var))
        delete var;
    return true;
}

void AddCrossRecordsOfText(CElementTextInfo* info, CPOU* pou, CLDElement* element, int pinIndex, qint8 subKind,
                           int referType)
{
    auto* iec = dynamic_cast<CIECPOU*>(pou);
    if (!info || !iec || !element)
        return;
    // The IEC routine names what the text uses, as for CFC and SFC; a
    // member of a block instance stands for itself ("TON1.Q" with BOOL), a
    // variable of another program keeps its program ("P2.X").
    iec->RecordTextCrossReference(
        info, referType,
        [&](const QString& name) -> CCrossRecord* {
            if (name.isEmpty())
                return nullptr;
            auto* r = new CCrossRecord;
            r->SetVarName(name);
            r->m_position.SetModuleType(vp::ModuleType::LDElement);
            r->m_position.SetModuleName(pou->GetPOUName());
            r->m_position.SetLDNetworkIDAndElementID(qint16(element->GetNetworkID()), qint16(element->GetID()));
            // With sub kind 0 the record names only the element, and the pin index is ignored.
            if (subKind != 0) {
                r->SetSubKind(subKind);
                r->SetPinIndex(pinIndex);
            }
            return r;
        },
        true, true);
}

// Each argument can only raise its request: false leaves the flag as it is, so a later harmless
// edit doesn't cancel an earlier need to compile or save.
void SetProjectChangeFlags(bool recompile, bool modified)
{
    if (recompile)
        CAppGlobalFunc::SetCompileProjectFlag(0);
    if (modified)
        CAppGlobalFunc::SetModifiedProjectFlag(1);
}

// Any nonzero online flag counts here, while GetOnlineValueColor looks for exactly 1.
bool IsPOUOnline(CPOU* pou)
{
    return pou && CAppGlobalFunc::GetOnlineProjectFlag() != 0 && pou->CanBeOnLine();
}

// Gives the block instance through which this POU is being watched, or null if the instance is of
// another type.
CBaseDB* MonitoredFBInstance(const CPOU* pou)
{
    CBaseDB* father = pou ? pou->GetFBOnlineFather() : nullptr;
    if (!father || !father->inherits("CFunctionBlockDB"))
        return nullptr;
    // An action or transition has a name of its own, so the instance's type is compared with the
    // POU that owns it. For an action of "MOTOR", an instance of type "Motor" is accepted.
    const quint8 type = pou->GetPOUType();
    const CPOU* body = (type == vp::PouType::Transition || type == vp::PouType::Action) && pou->GetFatherPOU()
                           ? pou->GetFatherPOU()
                           : pou;
    return father->GetType().compare(body->GetPOUName(), Qt::CaseInsensitive) == 0 ? father : nullptr;
}

// Only arrays, structures and function blocks have details to show. True means the dialog was
// called, whatever its outcome; actions and transitions pass the name of their owning POU.
bool ShowVarDetail(CBaseDB* var, CLDPOU* pou, const QString& text)
{
    if (!var || !pou)
        return false;
    const int id = var->GetTypeID();
    if (id != DT_ARRAY && id != DT_STRUCT && id != DT_FB)
        return false;
    const quint8 t = pou->GetPOUType();
    CPOU* owner = (t == vp::PouType::Action || t == vp::PouType::Transition) && pou->GetFatherPOU()
                      ? pou->GetFatherPOU()
                      : pou;
    CDlgVarDetail::LookupDetail(var, CAppGlobalFunc::GetMainWin(), owner->GetPOUName(), text);
    return true;
}
