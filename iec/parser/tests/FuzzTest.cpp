// A fuzz-style table for the parser: valid texts cut at every token boundary
// and mutated at every token (deleted, doubled, swapped with the next,
// replaced by a keyword or by a rejected character) with a fixed seed, and
// deep nesting. No parse may crash, leak, hang or trip a sanitizer; each
// result is false exactly when an error (not a warning) was recorded, and
// every record carries a known index and a line inside the text.
#include "ParserTestSupport.h"

#include <random>

namespace {

// What replaces a token.
const char* const kKeywords[] = {"IF",   "THEN", "ELSE",  "END_IF", "CASE", "OF",         "END_CASE", "FOR",
                                 "TO",   "DO",   "WHILE", "REPEAT", "UNTIL", "END_REPEAT", "EXIT",    "RETURN",
                                 "NOT",  "MOD",  ":=",    "=>",     "..",   "(",          ")",        "[",
                                 "]",    ",",    ";",     ":",      ".",    "-",          "+"};
const char* const kRejected[] = {"@", "$", "#", "^", "\xB0\xA1", "'open", "{", "\"", "%"};

// Indices the analyser and the automaton report.
bool knownIndex(int index)
{
    return index == 2142 || (index >= 2501 && index <= 2508) || index == 2520 || (index >= 2600 && index <= 2699);
}

class Fuzz : public partest::ParserTest {
protected:
    // The token texts of a text, as the tokenizer reads them.
    static std::vector<QByteArray> tokensOf(const char* text)
    {
        std::vector<QByteArray> out;
        QByteArray bytes = vp::local8::encode(QString::fromUtf8(text));
        tagLexicalTokenList* head = nullptr;
        CVPFlexLexer lexer;
        lexer.GetTokenListForST(bytes.data(), head);
        for (const tagLexicalTokenList* n = head; n; n = n->next)
            out.push_back(QByteArray(n->token.text));
        lexer.FreeTokenListMem(head);
        return out;
    }
    // Tokens joined by blanks, a new line after each ';'.
    static QByteArray join(const std::vector<QByteArray>& tokens)
    {
        QByteArray text;
        for (const QByteArray& t : tokens) {
            text += t;
            text += t == ";" ? "\n" : " ";
        }
        return text;
    }
    void expectSound(const QByteArray& text)
    {
        const bool ok = parseBytes(text);
        const int lines = text.count('\n') + 1;
        bool error = false;
        for (const semtest::Record& r : records()) {
            error = error || !r.warning;
            EXPECT_TRUE(knownIndex(r.index)) << r.index << " in " << text.toStdString();
            EXPECT_GE(r.line, 1) << text.toStdString();
            EXPECT_LE(r.line, lines) << text.toStdString();
        }
        EXPECT_EQ(ok, !error) << text.toStdString();
        ++parsed;
    }
    int parsed = 0;
};

TEST_F(Fuzz, CutAndMutatedTexts)
{
    std::mt19937 random(20240617u);
    auto pick = [&random](auto& table) {
        const size_t n = sizeof(table) / sizeof(*table);
        return QByteArray(table[std::uniform_int_distribution<size_t>(0, n - 1)(random)]);
    };
    for (const char* valid : partest::acceptedTexts()) {
        const std::vector<QByteArray> tokens = tokensOf(valid);
        ASSERT_FALSE(tokens.empty()) << valid;
        expectSound(join(tokens));
        for (size_t k = 0; k < tokens.size(); ++k) {
            expectSound(join(std::vector<QByteArray>(tokens.begin(), tokens.begin() + long(k))));
            std::vector<QByteArray> m = tokens;
            m.erase(m.begin() + long(k));
            expectSound(join(m));
            m = tokens;
            m.insert(m.begin() + long(k), tokens[k]);
            expectSound(join(m));
            if (k + 1 < tokens.size()) {
                m = tokens;
                std::swap(m[k], m[k + 1]);
                expectSound(join(m));
            }
            m = tokens;
            m[k] = pick(kKeywords);
            expectSound(join(m));
            m = tokens;
            m[k] = pick(kRejected);
            expectSound(join(m));
        }
    }
    EXPECT_GT(parsed, 1000);
}

TEST_F(Fuzz, DeepNesting)
{
    const int depth = 100000;
    QByteArray signs = "i := ";
    for (int n = 0; n < depth; ++n)
        signs += n % 2 ? "+(" : "-(";
    expectSound(signs + "1" + QByteArray(depth, ')') + ";");
    EXPECT_EQ(records(), std::vector<semtest::Record>{});
    expectSound(signs + ";");
    expectSound(QByteArray(depth, '(') + ";");
    QByteArray ifs;
    for (int n = 0; n < depth / 10; ++n)
        ifs += "IF bl THEN ";
    expectSound(ifs + "i := 1;");
}

TEST_F(Fuzz, LongOperatorChains)
{
    // Left-deep trees as long as the nesting above: built, checked and
    // freed without exhausting the stack or walking a chain once per link.
    const int length = 100000;
    for (const char* link : {" * i", " + 1", " AND bl", " = bl", " / 2"}) {
        QByteArray text = QByteArray(link[2] == 'A' || link[2] == '=' ? "bl := bl" : "i := i");
        for (int n = 0; n < length; ++n)
            text += link;
        expectSound(text + ";");
    }
    // Only the division chain is refused: once, after the eighth "/".
    EXPECT_EQ(records(),
              (std::vector<semtest::Record>{{2699, "表达式中 '/' 或 'mod' 指令最多嵌套8次", 1}}));
}

}  // namespace
