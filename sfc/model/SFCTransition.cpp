// Transitions: record, child names, online condition variable, geometry and
// drawing.
#include <sfc/SFCTransition.h>

#include <sfc/CSFCPOU.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <iec/CIECPOU.h>
#include <iec/CIECParse.h>
#include <iec/ElementTextInfo.h>
#include <lexer/VPFlexLexer.h>
#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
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
    // load reads the three fields in this order, and the transition puts this record last in its
    // own.
    s << m_bFlag << m_strFirst << m_strSecond;
}

bool CSFCTransCondition::load(QDataStream& s)
{
    s >> m_bFlag >> m_strFirst >> m_strSecond;
    // A short stream is reported by the status and not by the values read, so it is tested after
    // the last field.
    return s.status() == QDataStream::Ok;
}

// --- CSFCTransition --------------------------------------------------------------------------

CSFCTransition::CSFCTransition() : m_pCondition(new CSFCTransCondition) {}

// The text area is not set here; CalcRect derives it from the rectangle. Like the default
// constructor, this one makes a condition record, so save and load use the pointer untested.
CSFCTransition::CSFCTransition(const QRectF& rect, const QString& text)
    : CSFCElement(rect), m_strTransText(text), m_pCondition(new CSFCTransCondition)
{
}

CSFCTransition::~CSFCTransition()
{
    // The transition is the owner of its condition record.
    delete m_pCondition;
}

// Built from the id, so editing the condition text does not change it: "Main" and id 7 give
// "Main.VP_7". Step actions are named in the same form, so within one POU the ids alone keep the
// two apart.
QString CSFCTransition::GetTransPOUName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2%3").arg(pou->GetPOUName(), QStringLiteral("VP_"), QString::number(m_nID));
}

// The readable form carries the condition text itself, so "Main" with the text "Ready" gives
// "Main.Ready", and it changes with the text.
QString CSFCTransition::GetTransShowName(CSFCPOU* pou) const
{
    return QStringLiteral("%1.%2").arg(pou->GetPOUName(), m_strTransText);
}

// Joins the parts with underscores instead of a dot, so that "Main" and id 7 give the single word
// "VP_Main_VP_7".
QString CSFCTransition::MakeValueVarName(CSFCPOU* pou) const
{
    return QStringLiteral("%1%2%3%4%5")
        .arg(QStringLiteral("VP_"), pou->GetPOUName(), QStringLiteral("_"), QStringLiteral("VP_"),
             QString::number(m_nID));
}

void CSFCTransition::save(QDataStream& s) const
{
    // Base part, own fields, condition record: load depends on this order.
    CSFCElement::save(s);
    s << m_strTransText << m_textRect << m_bTransPOU << m_strValueVarName;
    m_pCondition->save(s);
}

bool CSFCTransition::load(QDataStream& s)
{
    if (!CSFCElement::load(s))
        return false;
    s >> m_strTransText >> m_textRect >> m_bTransPOU >> m_strValueVarName;
    // The condition is read just when the fields before it came through whole. After a false
    // return the transition may hold part of the record.
    return s.status() == QDataStream::Ok && m_pCondition->load(s);
}

// --- online ------------------------------------------------------------------------------------

void CSFCTransition::LookupOnLineVar(CSFCPOU* pou)
{
    // The old binding is dropped before the POU is tested, so a call without a POU leaves the
    // transition unbound.
    SetOnLineVar(nullptr);
    m_textInfo.InitElementTextInfo();
    if (!pou)
        return;
    CBaseDB* var = nullptr;
    pou->RecognizeData(m_strTransText, &m_textInfo, var);
    if (var)
        SetOnLineVar(var);
}

// Finds the variable whose online value stands for the condition, and null when there is none. The
// binding from LookupOnLineVar is the usual answer; locals of a function block instance and direct
// addresses are resolved afresh on each call.
CBaseDB* CSFCTransition::GetOnLineCondVar(CSFCPOU* pou)
{
    if (!pou)
        return m_pOnLineVar;
    // The type decides the path taken below, so a text not yet recognised has to be looked up
    // first.
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    CBaseDB* var = m_pOnLineVar;
    const int type = m_textInfo.GetTextType();
    if (pou->GetPOUType() == vp::PouType::FunctionBlock && pou->GetFBOnlineFather() && type == TextType::Variable) {
        // A local of a function block shown online lives in the instance.
        const CTextInfoVariable* detail = m_textInfo.GetVariableInfo();
        // Global variables exist once, outside the instance, so the normal binding is right for
        // them. The same answer is given when there is no detail to tell by.
        if (!detail || detail->Root()->isGlobal != 0)
            return var;
        // Recognises the text with the instance name before it: instance "Pump1" and text "Run"
        // make "Pump1.Run". The result goes to a local text info, so m_textInfo goes on describing
        // the text as written, which the colours depend on.
        CElementTextInfo instance;
        CBaseDB* member = nullptr;
        pou->RecognizeData(pou->GetFBInstanceName() + QLatin1Char('.') + m_strTransText, &instance, member);
        return member;
    }
    if (type == TextType::DirectAddress) {
        // An address that already has an online record reuses it; a new one is made just when the
        // lookup finds nothing.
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
    // The condition starts 40 units right of the vertical line, which is 20 units beyond the end
    // of the crossbar.
    const double left = r.x() + 60 * s + 10 * s * pou->GetStepLength() * 0.5;
    // Centres one text line on the crossbar: in an element 60 high with font height 12 the text
    // starts 30 - 6 - 1 = 23 below the top.
    const double top = r.y() + r.height() / 2 - pou->GetFontHeight() / 2 - 1;
    m_textRect = QRectF(QPointF(left, top), QPointF(r.x() + r.width() - 3 * s, r.y() + r.height() - 3 * s));
}

// Leaves its black pen and brush in the painter. Draw and DrawOnLine save both beforehand and put
// them back.
void CSFCTransition::DrawSymbol(QPainter* painter, CSFCPOU* pou)
{
    const double s = pou->GetScaleFactor();
    const QRectF r = m_rect;
    painter->setPen(blackPen());
    painter->setBrush(QBrush(QColor(0, 0, 0), Qt::SolidPattern));
    // The same formula as the centre of a step, so that the line continues the one leaving the
    // step above.
    const int cx = truncToInt(r.x() + 20 * s + 10 * s * pou->GetStepLength() * 0.5);
    painter->drawLine(cx, truncToInt(r.y()), cx, truncToInt(r.y() + r.height()));
    // The two parts are cut separately, so the bar may lie a pixel above the cut sum: y 10.6 and
    // height 41 give 20 + 10 = 30, while 31.1 would give 31.
    const int ym = truncToInt(r.height() / 2) + truncToInt(r.y());
    painter->drawLine(truncToInt(cx - 20 * s), ym, truncToInt(cx + 20 * s + 1), ym);
    if (m_bTransPOU) {
        const int yt = truncToInt(r.y() + r.height() / 2);
        const double d = r.height() / 6;
        QPolygon triangle;
        // A filled triangle below the right half of the bar shows that the condition is a POU of
        // its own. Its legs are a sixth of the element's height.
        triangle << QPoint(cx, yt) << QPoint(cx, truncToInt(yt + d)) << QPoint(truncToInt(cx + d), yt);
        painter->drawPolygon(triangle);
    }
}

void CSFCTransition::DrawText(QPainter* painter, CSFCPOU* pou)
{
    // Works on a copy, so shortening the text to fit leaves the stored condition whole.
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
    // Sets the rectangle DrawText uses, so it must come before the text is drawn.
    CalcRect(pou, false);
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    DrawSymbol(painter, pou);
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    // The colour for types without a case below.
    char colour = 11;
    switch (m_textInfo.GetTextType()) {
    case TextType::ReservedWord: colour = 4; break;
    case TextType::Variable: colour = 8; break;
    case TextType::Const:
    case TextType::EnumConst:
    case TextType::StringConst: colour = 5; break;
    case TextType::DirectAddress: colour = 14; break;
    // A name that is no known variable may still be a function POU, and then takes the colour of
    // variables.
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
    // Put back already here, because an empty text returns before the second restoration at the
    // end.
    painter->setPen(pen);
    painter->setBrush(brush);
    if (m_strTransText.isEmpty())
        return;
    if (m_textInfo.GetTextType() == TextType::New)
        LookupOnLineVar(pou);
    QColor colour;
    if (CBaseDB* var = GetOnLineCondVar(pou)) {
        // The later tests win: a forced variable shows colour 12 whatever its value, a true one
        // colour 10, and others colour 8.
        colour = pou->GetSFCColor(8);
        if (var->GetOnlineValue() == QLatin1String("TRUE"))
            colour = pou->GetSFCColor(10);
        if (pou->IsVariableForced(var))
            colour = pou->GetSFCColor(12);
    } else {
        // Reached when no variable was found. A text recognised as a variable but without an
        // online record falls to the default as well.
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

// --- the scan of the text --------------------------------------------------------------------

namespace {

// The words of a condition as its tokens go: quoted strings whole ("$'"
// inside them skipped), other words while the token characters last (an
// at sign raises the bracket state; one that starts the word counts twice).
// A byte from 0x80 on outside a word is the first of a two-byte character.
QList<QByteArray> conditionWords(const QByteArray& bytes)
{
    // Works on local code page bytes and not on QString characters, which is why two-byte
    // characters have to be stepped over by hand.
    QList<QByteArray> words;
    const int n = bytes.size();
    int p = 0;
    while (p < n) {
        const char c = bytes.at(p);
        if (c == '\'') {
            int e = p + 1;
            while (e < n) {
                // An escaped quote does not end the string: the six bytes of 'a$'b' make one word.
                // The length test keeps a dollar sign at the very end from reading past the bytes.
                if (bytes.at(e) == '$' && e + 1 < n && bytes.at(e + 1) == '\'') {
                    e += 2;
                    continue;
                }
                if (bytes.at(e) == '\'')
                    break;
                ++e;
            }
            // A string that is never closed runs to the end of the text.
            const int end = e < n ? e + 1 : n;
            words.append(bytes.mid(p, end - p));
            p = end;
            continue;
        }
        if (!CSFCElement::IsTokenChar(c, 0)) {
            // Skipping both bytes keeps the second one from being taken for the start of a word.
            // If the second is missing, p ends one past n and the loop stops.
            p += (static_cast<unsigned char>(c) >= 0x80) ? 2 : 1;
            continue;
        }
        int state = 0;
        const int start = p;
        // The first byte has just passed the same test with state 0, so at least one byte is
        // consumed, the scan moves on and no empty word is added.
        while (p < n && CSFCElement::IsTokenChar(bytes.at(p), state)) {
            if (bytes.at(p) == '@')
                state += (p == start) ? 2 : 1;
            ++p;
        }
        words.append(bytes.mid(start, p - start));
    }
    return words;
}

QString tokenText(const tagLexicalTokenList* node)
{
    // A missing node or a token without text gives an empty string, so callers need no null test.
    return node && node->token.text ? vp::local8::decode(QByteArray(node->token.text)) : QString();
}

}  // namespace

// Serves two passes over the same words. With declare set it hands identifiers to the POU for
// declaration; otherwise it resolves the names and records where they are used.
void CSFCTransition::ScanTextVars(CSFCPOU* pou, bool declare)
{
    if (!pou)
        return;
    CVPFlexLexer lexer;
    // The word is a copy of its own because the lexer takes a writable pointer to its bytes.
    for (QByteArray word : conditionWords(vp::local8::encode(m_strTransText))) {
        tagLexicalTokenList* head = nullptr;
        lexer.GetTokenListForST(word.data(), head);
        // Starts empty for each word, so a dot at the end of one word has no effect on the next.
        QString previous;
        for (tagLexicalTokenList* node = head; node; node = node->next) {
            const int code = node->token.code;
            const QString text = tokenText(node);
            if (declare) {
                // An identifier after a dot is a member of what stands before it and must not be
                // declared by itself: of "Pump.Run" just "Pump" is.
                if (code == vp::lex::Identifier && previous.compare(QLatin1String("."), Qt::CaseInsensitive) != 0)
                    pou->AutoVarDeclear(text);
                previous = text;
                continue;
            }
            if (code != vp::lex::Identifier && code != vp::lex::DirectAddress) {
                previous = text;
                continue;
            }
            // The member chain after the name.
            QString name = text;
            // Gathers a chain such as "a.b.c" into one name. A dot with nothing or with no
            // identifier after it ends the chain, and that dot is left to the outer loop.
            while (node->next && node->next->token.code == '.' && node->next->next) {
                tagLexicalTokenList* member = node->next->next;
                if (member->token.code != vp::lex::Identifier)
                    break;
                name += QLatin1Char('.') + tokenText(member);
                // Moving the outer loop's node along keeps the members already joined from being
                // recorded again as names of their own.
                node = member;
            }
            CElementTextInfo info;
            CBaseDB* found = nullptr;
            pou->RecognizeData(name, &info, found);
            // A condition just reads its operands, so the reference is recorded as a read.
            pou->RecordCrossReference(this, &info, vp::ReferRead);
            previous = tokenText(node);
        }
        // Freed from the head, which is why the loop walks with a separate pointer. An early
        // return from the loop would have to free the list as well.
        lexer.FreeTokenListMem(head);
    }
}

// --- check -------------------------------------------------------------------------------------

bool CSFCTransition::CheckErrors(CSFCPOU* pou)
{
    if (!pou)
        return false;
    const QString auxiliary = QStringLiteral("转换") + QLatin1Char(' ') + m_strTransText;
    // Adds one message naming the transition and yields false, so each failed test can end the
    // check in a single statement.
    auto fail = [&](const QString& content) {
        pou->AddSFCError(CreateSFCError(pou, 2501, content, auxiliary));
        return false;
    };
    QList<CError*>& errors = pou->GetErrorList();
    // Marks where this check's messages begin, so that those of other elements are left alone
    // below.
    const int before = errors.size();
    // The text is put into a statement below, and a semicolon within it would end that statement
    // early.
    if (m_strTransText.contains(QLatin1Char(';')))
        return fail(QStringLiteral("文本不符合定义"));
    // With a POU as the condition there is no expression to parse; it is enough that the child
    // exists. The map is searched in capitals, so "Main" and id 7 are looked up as "MAIN.VP_7".
    if (m_bTransPOU) {
        const QString name =
            (pou->GetPOUName() + QStringLiteral(".VP_") + QString::number(GetID())).toUpper();
        if (!pou->GetChildPOUMap().Lookup(name))
            return fail(QStringLiteral("转换POU内部语法错误"));
        return true;
    }
    QByteArray text = vp::local8::encode(m_strTransText);
    if (CoreFunc::IsTypeKeyWord(text.constData()) || CoreFunc::IsOPKeyWord(text.constData()) ||
        CoreFunc::IsBaseKeyWord(text.constData()) || CoreFunc::IsOtherKeyWord(text.constData()) ||
        CoreFunc::IsConvertFunKeyWord(text.constData(), text.size())) {
        // TRUE and FALSE, in any letter case, are the reserved words that make a complete
        // condition by themselves.
        if (m_strTransText.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            m_strTransText.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return true;
        return fail(QStringLiteral("程序保留字"));
    }
    // The parser reads statements, so the condition is tested as the right side of an assignment:
    // with the variable "V" the text "a AND b" becomes "V:=a AND b;". The array must live until
    // the parse is done.
    QByteArray statement = vp::local8::encode(m_strValueVarName + QStringLiteral(":=") + m_strTransText +
                                              QStringLiteral(";"));
    bool parsed = false;
    {
        // The inner block ends the parser's life before the POU's syntax stack is cleared.
        CIECParse parse(pou);
        parsed = parse.yyparse(statement.data());
    }
    pou->ClearSyntaxElementStack();
    // The parse's first message stands for all of them, at the transition.
    if (errors.size() > before) {
        CError* first = errors.at(before);
        first->SetErrorIndex(2501);
        first->SetErrorContent(QStringLiteral("需要一个布尔表达式"));
        first->SetErrorPosition(vp::ModuleType::SFCElement, pou->GetPOUName(), QString(), qint16(GetID()), 0, 0, 0);
        // Named as the transition's other messages are: the message alone
        // does not say which condition it means.
        first->SetAuxiliaryInfo(QStringLiteral("转换 ") + m_strTransText);
        // A message that came in as a warning counts as an error from here on.
        first->SetWarning(false);
        // Removes the later messages from the end and deletes them, as they no longer belong to
        // the list. With 3 messages before and 6 after the parse, two go and the one at index 3
        // stays.
        while (errors.size() > before + 1)
            delete errors.takeLast();
    }
    return parsed;
}
