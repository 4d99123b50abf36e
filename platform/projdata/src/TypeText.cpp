/*
 * Turns the text of a declared type into a TypeSpec and back. parseTypeText lets a Scanner split
 * the text into tokens, and parseType walks them by recursive descent, with one nested TypeSpec
 * for each ARRAY or POINTER level. Errors come back as MakeVarError codes, and the spec may then
 * be partly filled. text() writes a spec in one uniform spelling, while rootName and elementCount
 * answer questions about the parsed form.
 */
#include <projdata/TypeText.h>

#include <projdata/CDataTypeInfo.h>

#include <climits>

namespace vp {
namespace {

struct Token {
    // End is the default, so a fresh token already means that nothing is left.
    enum Kind { End, Ident, Number, Punct, Range, Bad } kind = End;
    QString text;
};

// Looks one token ahead: m_token is the next token not yet taken, and m_pos stands behind it. The
// take methods with a condition move on only when the token matches, so a caller can try several
// in a row.
class Scanner {
public:
    explicit Scanner(const QString& text) : m_text(text) { advance(); }

    const Token& peek() const { return m_token; }
    Token take()
    {
        // Copied first, because advance overwrites m_token.
        Token t = m_token;
        advance();
        return t;
    }
    bool takePunct(QChar c)
    {
        if (m_token.kind == Token::Punct && m_token.text == c) {
            advance();
            return true;
        }
        return false;
    }
    bool takeKeyword(const char* word)
    {
        if (m_token.kind == Token::Ident && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            advance();
            return true;
        }
        return false;
    }
    bool takeRange()
    {
        if (m_token.kind == Token::Range) {
            advance();
            return true;
        }
        return false;
    }

private:
    void advance()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = Token();
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = m_pos;
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
                ++m_pos;
            m_token.kind = Token::Ident;
            m_token.text = m_text.mid(start, m_pos - start);
            return;
        }
        // A sign belongs to the number only if a digit follows directly: "-5" is one token, while
        // "- 5" gives a Bad token.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && m_pos + 1 < m_text.size() &&
                            m_text.at(m_pos + 1).isDigit())) {
            // The scan stops at a dot, so "1..3" yields 1, the range sign and 3. It also takes
            // letters, so "3abc" becomes one token that toInteger refuses.
            const int start = m_pos++;
            // Digits, '_' and a base prefix (16#FF).
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_') ||
                    m_text.at(m_pos) == QLatin1Char('#')))
                ++m_pos;
            m_token.kind = Token::Number;
            m_token.text = m_text.mid(start, m_pos - start);
            return;
        }
        if (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('.')) {
            m_pos += 2;
            m_token.kind = Token::Range;
            m_token.text = QStringLiteral("..");
            return;
        }
        if (QStringLiteral("[](),").contains(c)) {
            ++m_pos;
            m_token.kind = Token::Punct;
            m_token.text = c;
            return;
        }
        m_token.kind = Token::Bad;
        m_token.text = c;
        // Jumps to the end, so that after a Bad token only End follows and no later part of the
        // text is read.
        m_pos = m_text.size();
    }

    QString m_text;
    int m_pos = 0;
    Token m_token;
};

// Reads a decimal number or one with base 2, 8, 10 or 16 ahead of '#'. For "16#FF" the base is 16
// and the rest "FF" gives 255; "1_000" gives 1000. On failure value is left unchanged.
bool toInteger(const QString& text, qint64& value)
{
    QString t = text;
    t.remove(QLatin1Char('_'));
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    const int hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        bool ok = false;
        base = t.left(hash).toInt(&ok);
        if (!ok || (base != 2 && base != 8 && base != 10 && base != 16))
            return false;
        t = t.mid(hash + 1);
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    if (!ok || t.isEmpty())
        return false;
    value = negative ? -v : v;
    return true;
}

// The types that may carry a subrange; parseType refuses one on any other type.
bool isIntegerId(int id)
{
    switch (id) {
    case TypeId::SInt:
    case TypeId::Int:
    case TypeId::DInt:
    case TypeId::LInt:
    case TypeId::USInt:
    case TypeId::UInt:
    case TypeId::UDInt:
    case TypeId::ULInt:
    case TypeId::Byte:
    case TypeId::Word:
    case TypeId::DWord:
    case TypeId::LWord:
        return true;
    default:
        return false;
    }
}

int parseType(Scanner& s, TypeSpec& spec, int depth)
{
    // The text decides how deep the recursion goes, so a long chain of POINTER TO has to be cut
    // off before it uses up the stack.
    if (depth > kMaxTypeNesting)
        return MakeVarError::Recursive;
    if (s.peek().kind != Token::Ident)
        return MakeVarError::Syntax;

    if (s.takeKeyword("ARRAY")) {
        spec.form = TypeSpec::Array;
        if (!s.takePunct(QLatin1Char('[')))
            return MakeVarError::Syntax;
        qint64 count = 1;
        for (;;) {
            qint64 lo = 0, hi = 0;
            if (s.peek().kind != Token::Number || !toInteger(s.take().text, lo))
                return MakeVarError::Syntax;
            if (!s.takeRange())
                return MakeVarError::Syntax;
            if (s.peek().kind != Token::Number || !toInteger(s.take().text, hi))
                return MakeVarError::Syntax;
            // With lo not above hi, these two tests put both bounds in the range of int, so the
            // casts below lose nothing.
            if (lo < INT_MIN || hi > INT_MAX || lo > hi)
                return MakeVarError::BadBounds;
            // ARRAY[1..3,0..1] gives 3 * 2 = 6 elements. The limit is tested after each dimension,
            // so the product is stopped before further factors can make it overflow.
            count *= (hi - lo + 1);
            if (count > kMaxArrayElements)
                return MakeVarError::BadBounds;
            spec.bounds.append({int(lo), int(hi)});
            if (s.takePunct(QLatin1Char(']')))
                break;
            if (!s.takePunct(QLatin1Char(',')))
                return MakeVarError::Syntax;
        }
        if (!s.takeKeyword("OF"))
            return MakeVarError::Syntax;
        spec.inner = std::make_shared<TypeSpec>();
        return parseType(s, *spec.inner, depth + 1);
    }

    if (s.takeKeyword("POINTER")) {
        spec.form = TypeSpec::Pointer;
        if (!s.takeKeyword("TO"))
            return MakeVarError::Syntax;
        spec.inner = std::make_shared<TypeSpec>();
        return parseType(s, *spec.inner, depth + 1);
    }

    if (s.takeKeyword("STRING")) {
        spec.form = TypeSpec::String;
        spec.elementaryId = TypeId::String;
        spec.name = QStringLiteral("STRING");
        // The length is optional. STRING(10) and STRING[10] give the same spec, and text() writes
        // both with round brackets.
        if (s.takePunct(QLatin1Char('(')) || s.takePunct(QLatin1Char('['))) {
            qint64 n = 0;
            if (s.peek().kind != Token::Number || !toInteger(s.take().text, n))
                return MakeVarError::Syntax;
            if (!s.takePunct(QLatin1Char(')')) && !s.takePunct(QLatin1Char(']')))
                return MakeVarError::Syntax;
            if (n < 1 || n > kMaxStringLength)
                return MakeVarError::BadLength;
            spec.stringLength = int(n);
            // Lets text() give back a plain STRING without a length.
            spec.stringHasLength = true;
        }
        return MakeVarError::Ok;
    }

    const QString name = s.take().text;
    // A negative id means that the name is not in the type table and is taken for a user type
    // further down.
    const int id = TypeTable::idOfDeclaredName(name);
    if (id >= 0) {
        if (id == TypeId::Ref || id == TypeId::ZO)
            return MakeVarError::NotStorable;
        if (id == TypeId::Pointer)
            return MakeVarError::Syntax;  // POINTER without TO
        spec.elementaryId = id;
        // Uses the spelling of the table and not that of the text, so equal types give equal text.
        spec.name = QString::fromLatin1(TypeTable::byId(id)->name);
        if (id == TypeId::Bit)
            spec.name = QStringLiteral("BIT");
        if (s.takePunct(QLatin1Char('('))) {
            // INT(0..10) is a subrange, but brackets after a type that is not an integer are a
            // syntax error.
            if (!isIntegerId(id))
                return MakeVarError::Syntax;
            qint64 lo = 0, hi = 0;
            if (s.peek().kind != Token::Number || !toInteger(s.take().text, lo) || !s.takeRange() ||
                s.peek().kind != Token::Number || !toInteger(s.take().text, hi) || !s.takePunct(QLatin1Char(')')))
                return MakeVarError::Syntax;
            if (lo > hi)
                return MakeVarError::BadBounds;
            spec.form = TypeSpec::Subrange;
            spec.lower = lo;
            spec.upper = hi;
            return MakeVarError::Ok;
        }
        spec.form = TypeSpec::Elementary;
        return MakeVarError::Ok;
    }
    // Whether a type of this name exists is not tested here; CPointerDB::TypeCheck, for one, asks
    // the layout afterwards.
    spec.form = TypeSpec::Named;
    spec.name = name;
    return MakeVarError::Ok;
}

}  // namespace

// Builds the text from the outside in, with inner adding the rest. Blanks and keyword case of the
// source are gone: "array [ 1 .. 3 ] of Motor" comes back as "ARRAY[1..3] OF Motor". An invalid
// spec gives an empty string.
QString TypeSpec::text() const
{
    switch (form) {
    case Elementary:
        return name;
    case String:
        return stringHasLength ? QStringLiteral("STRING(%1)").arg(stringLength) : QStringLiteral("STRING");
    case Array: {
        QStringList dims;
        for (const auto& b : bounds)
            dims << QStringLiteral("%1..%2").arg(b.first).arg(b.second);
        return QStringLiteral("ARRAY[%1] OF %2").arg(dims.join(QLatin1Char(',')), inner ? inner->text() : QString());
    }
    case Pointer:
        return QStringLiteral("POINTER TO %1").arg(inner ? inner->text() : QString());
    case Named:
        return name;
    case Subrange:
        return QStringLiteral("%1(%2..%3)").arg(name).arg(lower).arg(upper);
    case Invalid:
        break;
    }
    return QString();
}

// Follows arrays and pointers down to the user type: "ARRAY[0..3] OF POINTER TO Motor" gives
// "Motor". If an elementary type, string or subrange is at the end, the result is empty.
QString TypeSpec::rootName() const
{
    if ((form == Array || form == Pointer) && inner)
        return inner->rootName();
    return form == Named ? name : QString();
}

// Counts this level only: ARRAY[0..1] OF ARRAY[0..2] OF INT gives 2, not 6. Without bounds the
// result is 1.
qint64 TypeSpec::elementCount() const
{
    qint64 count = 1;
    // Widened before the subtraction, because the distance between two int bounds may not fit an
    // int.
    for (const auto& b : bounds)
        count *= qint64(b.second) - b.first + 1;
    return count;
}

int parseTypeText(const QString& text, TypeSpec& spec)
{
    // Starts from an empty spec, since parseType appends bounds and would add to those of an
    // earlier parse.
    spec = TypeSpec();
    Scanner scanner(text);
    const int result = parseType(scanner, spec, 0);
    if (result != MakeVarError::Ok)
        return result;
    // The whole text must be used up: "INT INT" parses as INT but is refused for the rest.
    if (scanner.peek().kind != Token::End)
        return MakeVarError::Syntax;
    return MakeVarError::Ok;
}

}  // namespace vp
