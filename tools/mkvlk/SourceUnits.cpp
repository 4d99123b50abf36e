/*
 * Cuts source text into units in two passes. The first reduces the text to words and other visible
 * characters, each with its position and line, so keywords inside comments or strings are never
 * seen. The second walks the words, pairs each opening keyword with its END word and copies the
 * span between them from the original text. What lies between units is checked against the same
 * two lists, and a find there is reported without stopping the split.
 */
#include "SourceUnits.h"

namespace mkvlk {

namespace {

struct Word {
    QString upper;
    // end is one past the last character, so end - begin is the length.
    int begin = 0, end = 0;  // character positions
    int line = 1;
};

// The underscore counts, so END_VAR is one word and a name such as MY_TYPE never matches TYPE.
bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The words of the text outside comments and strings, with their lines;
// false when a comment or string is not closed (its line in `open`).
bool words(const QString& t, QList<Word>& out, int& open, QList<QPair<int, int>>& other)
{
    int line = 1;
    const int n = t.size();
    for (int i = 0; i < n;) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c == QLatin1Char('(') && i + 1 < n && t.at(i + 1) == QLatin1Char('*')) {
            const int from = line;
            // The search starts after the opening pair, so "(*)" does not close itself. The first
            // "*)" ends the comment: comments do not nest.
            const int close = t.indexOf(QLatin1String("*)"), i + 2);
            if (close < 0) {
                open = from;
                return false;
            }
            line += t.midRef(i, close + 2 - i).count(QLatin1Char('\n'));
            i = close + 2;
        } else if (c == QLatin1Char('/') && i + 1 < n && t.at(i + 1) == QLatin1Char('/')) {
            // Stops at the newline without taking it, so that the main loop counts the line.
            while (i < n && t.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int from = line;
            int j = i + 1;
            // A $ takes the next character with it, so 'a$'b' is one string. That step can carry j
            // past the end, hence the bounds test before t.at(j) below.
            while (j < n && t.at(j) != c && t.at(j) != QLatin1Char('\n'))
                j += t.at(j) == QLatin1Char('$') ? 2 : 1;
            if (j >= n || t.at(j) != c) {
                open = from;
                return false;
            }
            // Only the opening quote is recorded, enough to report a string that stands between
            // units.
            other.append({i, line});
            i = j + 1;
        } else if (identChar(c)) {
            Word w;
            w.begin = i;
            while (i < n && identChar(t.at(i)))
                ++i;
            w.end = i;
            w.upper = t.mid(w.begin, w.end - w.begin).toUpper();
            w.line = line;
            out.append(w);
        } else {
            if (!c.isSpace())
                other.append({i, line});
            ++i;
        }
    }
    return true;
}

}  // namespace

bool splitUnits(const QString& text, QList<SourceUnit>& units, QList<SourceProblem>& problems)
{
    units.clear();
    QList<Word> ws;
    QList<QPair<int, int>> other;  // non-blank characters outside words: position, line
    int open = 0;
    if (!words(text, ws, open, other)) {
        problems.append({open, QStringLiteral("comment or string not closed")});
        return false;
    }
    // The caller's list may already hold problems; only those added from here on decide the
    // result.
    const int startCount = problems.size();
    int covered = 0;  // text before this position belongs to a unit or was checked
    // The first thing between units that is neither blank nor a comment.
    auto checkGap = [&](int from, int to) {
        int at = -1, line = 0;
        QString what;
        // Both lists are in text order, so the first hit in each is its earliest, and the smaller
        // position wins. A gap yields at most one problem.
        for (const auto& [pos, l] : other)
            if (pos >= from && pos < to) {
                at = pos;
                line = l;
                what = QStringLiteral("text outside a declaration");
                break;
            }
        for (const Word& w : ws)
            if (w.begin >= from && w.begin < to) {
                if (at < 0 || w.begin < at) {
                    at = w.begin;
                    line = w.line;
                    what = QStringLiteral("unexpected “%1”").arg(text.mid(w.begin, w.end - w.begin));
                }
                break;
            }
        if (at >= 0)
            problems.append({line, what});
    };
    for (int i = 0; i < ws.size(); ++i) {
        const Word& w = ws.at(i);
        if (w.begin < covered)
            continue;
        QString end;
        SourceUnit::Kind kind = SourceUnit::Pou;
        if (w.upper == QLatin1String("TYPE")) {
            end = QStringLiteral("END_TYPE");
            kind = SourceUnit::Type;
        } else if (w.upper == QLatin1String("VAR_GLOBAL")) {
            end = QStringLiteral("END_VAR");
            kind = SourceUnit::Globals;
        } else if (w.upper == QLatin1String("PROGRAM") || w.upper == QLatin1String("FUNCTION_BLOCK") ||
                   w.upper == QLatin1String("FUNCTION")) {
            end = QStringLiteral("END_") + w.upper;
        } else {
            // Any other word is passed over here; covered stays put, so the next gap check reports
            // it.
            continue;
        }
        checkGap(covered, w.begin);
        int j = i + 1;
        while (j < ws.size() && ws.at(j).upper != end)
            ++j;
        if (j >= ws.size()) {
            problems.append({w.line, QStringLiteral("%1 without %2").arg(w.upper, end)});
            // Units completed before this one stay in the list although the result is false.
            return false;
        }
        SourceUnit u;
        u.kind = kind;
        u.line = w.line;
        if (kind != SourceUnit::Pou) {
            u.declaration = text.mid(w.begin, ws.at(j).end - w.begin);
        } else {
            // The declaration ends with the last END_VAR; without VAR blocks
            // it is the header line.
            int declEnd = -1;
            int bodyLine = w.line;
            for (int k = i + 1; k < j; ++k)
                if (ws.at(k).upper == QLatin1String("END_VAR")) {
                    declEnd = ws.at(k).end;
                    bodyLine = ws.at(k).line;
                }
            if (declEnd < 0) {
                declEnd = text.indexOf(QLatin1Char('\n'), w.begin);
                // In "PROGRAM p END_PROGRAM" on one line the next newline lies beyond the END
                // word; the cut is then made at that word and the body is empty.
                if (declEnd < 0 || declEnd > ws.at(j).begin)
                    declEnd = ws.at(j).begin;
            }
            u.declaration = text.mid(w.begin, declEnd - w.begin);
            u.body = text.mid(declEnd, ws.at(j).begin - declEnd);
            // The body's text starts on the line the declaration ends on.
            u.bodyLine = bodyLine;
        }
        units.append(u);
        // Moving covered past the END word makes the loop skip the words inside this unit, so a
        // keyword there opens no unit of its own.
        covered = ws.at(j).end;
        // A ';' right after END_TYPE / END_VAR is allowed.
        while (covered < text.size() && text.at(covered).isSpace())
            ++covered;
        if (covered < text.size() && text.at(covered) == QLatin1Char(';'))
            ++covered;
    }
    checkGap(covered, text.size() + 1);
    return problems.size() == startCount;
}

}  // namespace mkvlk
