/*
 * Text helpers for ST source that hold no state. The rename makes one pass from left to right,
 * copying comments, strings and other text to a new string and swapping only whole matching words.
 * The search is purely textual, and the replacement is built on it, so unlike the rename both also
 * reach into comments and strings.
 */
#include "StText.h"

#include <QRegularExpression>

namespace vp::st {

namespace {

// Letters of any script count, so Chinese names are words too.
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

int renameIdentifier(QString& text, const QString& from, const QString& to)
{
    // The comparison is exact, so a change of case alone, x to X, still goes through.
    if (from.isEmpty() || from.compare(to, Qt::CaseSensitive) == 0)
        return 0;
    QString out;
    out.reserve(text.size());
    int count = 0;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // Comments and strings pass unchanged.
        if (c == QLatin1Char('(') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*)"), i + 2);
            // An unclosed comment runs to the end of the text.
            const int stop = end < 0 ? n : end + 2;
            out += text.midRef(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            int stop = text.indexOf(QLatin1Char('\n'), i);
            if (stop < 0)
                stop = n;
            out += text.midRef(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            // '$' escapes the next character: in 'it$'s' the middle quote does not end the string.
            // A line break ends an unclosed one.
            while (j < n && text.at(j) != QLatin1Char('\'') && text.at(j) != QLatin1Char('\n'))
                j += text.at(j) == QLatin1Char('$') && j + 1 < n ? 2 : 1;
            const int stop = qMin(n, j + 1);
            out += text.midRef(i, stop - i);
            i = stop;
            continue;
        }
        if (wordChar(c)) {
            int j = i;
            while (j < n && wordChar(text.at(j)))
                ++j;
            const QStringRef word = text.midRef(i, j - i);
            // A word after '#' or '%' belongs to a literal or an address.
            const bool literalPart = i > 0 && (text.at(i - 1) == QLatin1Char('#') || text.at(i - 1) == QLatin1Char('%'));
            // Renaming FF leaves 16#FF alone: 16 starts with a digit and FF follows '#'.
            if (!literalPart && !word.at(0).isDigit() && word.compare(from, Qt::CaseInsensitive) == 0) {
                out += to;
                ++count;
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    if (count)
        text = out;
    return count;
}

QList<int> findInLine(const QString& line, const QString& what, bool matchCase, bool wholeWord)
{
    QList<int> columns;
    if (what.isEmpty())
        return columns;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Advancing by one also finds overlapping hits: "aa" in "aaa" gives 0 and 1.
    for (int at = line.indexOf(what, 0, cs); at >= 0; at = line.indexOf(what, at + 1, cs)) {
        if (wholeWord) {
            const bool before = at > 0 && wordChar(line.at(at - 1));
            const int end = at + what.size();
            // Only the neighbours are tested: "x" in "x1 x" gives just 3.
            const bool after = end < line.size() && wordChar(line.at(end));
            if (before || after)
                continue;
        }
        columns << at;
    }
    return columns;
}

int replaceAll(QString& text, const QString& what, const QString& with, bool matchCase, bool wholeWord)
{
    // The whole text is passed as one line, so the columns are offsets into it.
    const QList<int> at = findInLine(text, what, matchCase, wholeWord);
    // From the back, so that the positions before stay valid.
    for (int i = at.size() - 1; i >= 0; --i)
        text.replace(at.at(i), what.size(), with);
    return at.size();
}

QStringList lines(const QString& text)
{
    // CR LF comes first so that it counts as one break. "x\n" gives "x" and an empty last line.
    static const QRegularExpression eol(QStringLiteral("\r\n|\n|\r"));
    return text.split(eol);
}

}  // namespace vp::st
