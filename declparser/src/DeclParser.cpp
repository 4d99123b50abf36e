// The converting functions: one conversion runs the scanner and parser over
// a private copy of the text, hands out the part the caller asked for and
// frees the rest, so that the process-wide state is empty again afterwards.

#include "DeclState.h"

#include <cstring>
#include <vector>

using namespace declparser::detail;

namespace {

class Conversion
{
public:
    explicit Conversion(const char* text)
    {
        resetScanState();
        freeBuilt();
        g_errorLine = 0;
        const std::size_t length = text ? std::strlen(text) : 0;
        // The scanner wants its buffer to end in two NUL bytes.
        buffer_.assign(length + 2, '\0');
        if (length)
            std::memcpy(buffer_.data(), text, length);
        try {
            scanBegin(buffer_.data(), buffer_.size());
        } catch (const ScannerFatal&) {
            result_ = declparser::kResultFatal;
            return;
        }
        result_ = yyparse();
        if (g_scan.fatal)
            result_ = declparser::kResultFatal;
    }

    ~Conversion()
    {
        freeBuilt();
        resetScanState();
        scanEnd();
    }

    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    int result() const { return result_; }

    void handOverGroups(std::list<tagyyVarGroup*>& groups)
    {
        if (g_build.groups.empty())
            return;
        groups.clear();
        groups.splice(groups.end(), g_build.groups);
    }

private:
    std::vector<char> buffer_;
    int result_ = declparser::kResultSyntaxError;
};

}  // namespace

int yyConverString2Type(const char* text, yyType*& type)
{
    Conversion conversion(text);
    type = nullptr;
    if (conversion.result() == declparser::kResultOk)
        std::swap(type, g_build.type);
    return conversion.result();
}

int yyConverString2Group(const char* text, std::list<tagyyVarGroup*>& groups)
{
    Conversion conversion(text);
    conversion.handOverGroups(groups);
    return conversion.result();
}

int yyConverString2POU(const char* text, std::list<tagyyVarGroup*>& groups, yyPOUInfo*& pou)
{
    Conversion conversion(text);
    conversion.handOverGroups(groups);
    pou = g_build.pou;
    g_build.pou = nullptr;
    return conversion.result();
}

int yyGetLastErrorLine()
{
    return g_errorLine;
}
