/*
 * Colours ST text for a QScintilla editor. styleText is asked for a byte range and reads it from
 * byteStyles, which holds one style per UTF-8 byte of the whole text and is rebuilt through
 * styleOf only after textChanged has set the dirty flag. styleOf works in QString positions
 * instead, so byteStyles is where the two ways of counting meet. The whole text is styled at once
 * because a comment opened far above the asked range still decides the colours inside it.
 */
#include "CSTLexer.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <lexer/VPFlexLexer.h>

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QStringRef>

namespace {

quint8 styleOfToken(const tagLexicalToken& token)
{
    const int code = token.code;
    // Codes below 256 stand for single characters, the usual flex and bison convention, so the
    // switch sees named tokens only.
    if (code < 256)
        return CSTLexer::Operator;
    switch (code) {
    case vp::lex::Identifier: {
        const QByteArray upper = QByteArray(token.text ? token.text : "").toUpper();
        // Types are looked up before keywords: a word found in both tables gets the type colour.
        if (CoreFunc::IsTypeKeyWord(upper.constData()))
            return CSTLexer::TypeName;
        if (CoreFunc::IsIECKeyWords(upper.constData(), upper.size()))
            return CSTLexer::Keyword;
        return CSTLexer::Default;
    }
    case vp::lex::Constant:
        if (token.kind == vp::lex::String)
            return CSTLexer::String;
        return token.kind == vp::lex::Boolean ? CSTLexer::Keyword : CSTLexer::Number;
    case vp::lex::DirectAddress: return CSTLexer::Address;
    case vp::lex::Rejected: return CSTLexer::Rejected;
    case vp::lex::Or:
    case vp::lex::Xor:
    case vp::lex::And:
    case vp::lex::Mod:
    case vp::lex::Not: return CSTLexer::Keyword;
    // The other keywords are tested as one range of codes, so a keyword code placed outside
    // Then..If would be coloured as an operator.
    default: return code >= vp::lex::Then && code <= vp::lex::If ? CSTLexer::Keyword : CSTLexer::Operator;
    }
}

}  // namespace

CSTLexer::CSTLexer(QObject* parent)
    : QsciLexerCustom(parent)
{
}

QString CSTLexer::description(int style) const
{
    switch (style) {
    case Default: return QStringLiteral("Default");
    case Comment: return QStringLiteral("Comment");
    case Keyword: return QStringLiteral("Keyword");
    case TypeName: return QStringLiteral("Type");
    case Number: return QStringLiteral("Number");
    case String: return QStringLiteral("String");
    case Address: return QStringLiteral("Address");
    case Operator: return QStringLiteral("Operator");
    case Rejected: return QStringLiteral("Rejected");
    // QScintilla takes a style with an empty description as unused, so a new Style value needs its
    // own case above.
    default: return QString();
    }
}

QColor CSTLexer::defaultColor(int style) const
{
    switch (style) {
    case Comment: return QColor(0, 128, 0);
    case Keyword: return QColor(0, 0, 255);
    case TypeName: return QColor(128, 0, 128);
    case Number: return QColor(160, 80, 0);
    case String: return QColor(163, 21, 21);
    case Address: return QColor(0, 128, 128);
    case Operator: return QColor(64, 64, 64);
    case Rejected: return QColor(255, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

QFont CSTLexer::defaultFont(int style) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(style == Keyword);
    font.setItalic(style == Comment);
    return font;
}

QVector<quint8> CSTLexer::styleOf(const QString& text)
{
    QVector<quint8> styles(text.size(), quint8(Default));
    // The tokenizer reads GBK up to the first NUL, as the parser does.
    QByteArray bytes = vp::local8::encode(text);
    tagLexicalTokenList* head = nullptr;
    CVPFlexLexer lexer;
    lexer.GetTokenListForST(bytes.data(), head);

    QVector<int> lineStarts{0};
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('\n'))
            lineStarts.append(i + 1);
    auto lineEnd = [&](int line) { return line < lineStarts.size() ? lineStarts.at(line) : text.size(); };
    auto mark = [&](int from, int to, quint8 style) {
        for (int i = qMax(0, from); i < to && i < styles.size(); ++i)
            styles[i] = style;
    };

    int pos = 0;
    for (const tagLexicalTokenList* node = head; node; node = node->next) {
        const tagLexicalToken& token = node->token;
        if (!token.text || !*token.text)
            continue;
        const QString word = vp::local8::decode(token.text);
        const int line = qBound(1, token.line, lineStarts.size());
        // Searching from the end of the last token keeps repeated words apart. In "a := a;" the
        // first a is found at 0, pos becomes 1, and the second search starts there and finds 5.
        const int from = qMax(pos, lineStarts.at(line - 1));
        const int end = lineEnd(line);
        if (from >= end)
            continue;
        // Tokens come in text order and stay on their line: the search never
        // passes the token's line.
        const int found = QStringRef(&text, from, end - from).indexOf(word);
        if (found < 0)
            continue;
        const int at = from + found;
        // What the tokenizer skipped between two tokens is a comment.
        mark(pos, at, Comment);
        mark(at, at + word.size(), styleOfToken(token));
        pos = at + word.size();
    }
    // Text after the last token counts as a comment too; with no tokens at all that is the whole
    // text.
    mark(pos, text.size(), Comment);
    lexer.FreeTokenListMem(head);
    return styles;
}

const QByteArray& CSTLexer::byteStyles()
{
    if (!m_dirty)
        return m_styles;
    m_dirty = false;
    const QString text = editor() ? editor()->text() : QString();
    const QVector<quint8> styles = styleOf(text);
    m_styles.clear();
    m_styles.reserve(text.size() + text.size() / 2);
    // The editor counts UTF-8 bytes.
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        // Three bytes covers the rest of the basic plane and a lone surrogate. For example, U+0041
        // takes 1 byte, U+00E9 takes 2 and U+4E2D takes 3.
        int bytes = 3;
        if (c < 0x80)
            bytes = 1;
        else if (c < 0x800)
            bytes = 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            bytes = 2;  // with the low surrogate's 2: the pair's 4 bytes
        else if (QChar::isLowSurrogate(c) && i > 0 && text.at(i - 1).isHighSurrogate())
            bytes = 2;
        m_styles.append(QByteArray(bytes, char(styles.at(i))));
    }
    return m_styles;
}

void CSTLexer::styleText(int start, int end)
{
    const QByteArray& styles = byteStyles();
    if (start < 0 || start >= end)
        return;
    startStyling(start);
    int i = start;
    const int stop = qMin(end, styles.size());
    // Equal neighbours go out as one run: styles 2, 2, 0 become a run of two and a run of one.
    // setStyling moves the styling position on by itself, so the runs must follow each other
    // without gaps.
    while (i < stop) {
        int j = i + 1;
        while (j < stop && styles.at(j) == styles.at(i))
            ++j;
        setStyling(j - i, styles.at(i));
        i = j;
    }
    // When the styles end before the asked range does, the rest is filled with Default so that
    // styling still reaches end.
    if (stop < end)
        setStyling(end - stop, Default);
}
