// yyGetTagCompileFlags: a line scan, independent of the grammar, that tells
// for each END_VAR whether the block it closes needs compiling (anything but
// a VAR_GLOBAL block whose header carries at most RETAIN and PERSISTENT).

#include <declparser/DeclParser.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The text without carriage returns and without what comments hold; the
// comment markers themselves stay, so "(* x *)" becomes "(**)".
std::string withoutCommentText(const char* text)
{
    std::string out;
    int depth = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        if (p[0] == '(' && p[1] == '*') {
            ++depth;
            out += "(*";
            ++p;
        } else if (depth > 0 && p[0] == '*' && p[1] == ')') {
            --depth;
            out += "*)";
            ++p;
        } else if (depth == 0) {
            out += *p;
        }
    }
    return out;
}

std::string trimmed(const std::string& line)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(line[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    return line.substr(begin, end - begin);
}

void eraseFirst(std::string& text, const char* word)
{
    const std::size_t at = text.find(word);
    if (at != std::string::npos)
        text.erase(at, std::strlen(word));
}

// What a VAR_GLOBAL header line says after the keyword: 1 when anything but
// RETAIN and PERSISTENT follows.
int globalHeaderFlag(const std::string& line)
{
    static const char kGlobal[] = "VAR_GLOBAL";
    std::string rest = line.substr(sizeof kGlobal - 1);
    eraseFirst(rest, "RETAIN");
    eraseFirst(rest, "PERSISTENT");
    // Leading blanks, then any letters 's' (the pattern "^ +s*").
    std::size_t cut = 0;
    while (cut < rest.size() && rest[cut] == ' ')
        ++cut;
    if (cut > 0) {
        while (cut < rest.size() && rest[cut] == 's')
            ++cut;
        rest.erase(0, cut);
    }
    return rest.empty() ? 0 : 1;
}

}  // namespace

void yyGetTagCompileFlags(const char* text, std::list<int>& flags)
{
    const std::string clean = withoutCommentText(text ? text : "");
    int flag = 0;
    std::size_t start = 0;
    while (start < clean.size()) {
        std::size_t end = clean.find('\n', start);
        if (end == std::string::npos)
            end = clean.size();
        const std::string line = trimmed(clean.substr(start, end - start));
        start = end + 1;

        if (line.compare(0, 10, "VAR_GLOBAL") == 0)
            flag = globalHeaderFlag(line);
        else if (line.find("END_VAR") != std::string::npos)
            flags.push_back(flag);
        else if (line.find("VAR") != std::string::npos)
            flag = 1;
    }
}
