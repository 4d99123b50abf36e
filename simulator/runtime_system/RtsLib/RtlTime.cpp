// TIME, TIME_OF_DAY, DATE and DATE_AND_TIME literals. Parsing is the literal
// parser the workbench uses too; the runtime's value of a literal whose sum
// does not fit 32 bits is the modular sum for TIME and 0 for the date types.
#include "RtlInternal.h"

#include "RtsUtil.h"

#include <corefunc/IecLiterals.h>

namespace {

uint32_t parse(vp::iec::LiteralType type, const char* text)
{
    uint32_t v = 0;
    vp::iec::parseLiteral(type, text, v);
    return v;
}

} // namespace

uint32_t RtlParseTime(const char* text) { return parse(vp::iec::LiteralType::Time, text); }
uint32_t RtlParseTimeOfDay(const char* text) { return parse(vp::iec::LiteralType::TimeOfDay, text); }
uint32_t RtlParseDate(const char* text) { return parse(vp::iec::LiteralType::Date, text); }
uint32_t RtlParseDateAndTime(const char* text) { return parse(vp::iec::LiteralType::DateAndTime, text); }

void RtlFmtTime(uint32_t ms, RtlOut& out)
{
    if (ms == 0) {
        out.put("0ms");
        return;
    }
    const struct {
        uint32_t factor;
        const char* unit;
    } kUnits[] = {{86400000, "d"}, {3600000, "h"}, {60000, "m"}, {1000, "s"}, {1, "ms"}};
    for (const auto& u : kUnits) {
        const uint32_t n = ms / u.factor;
        ms %= u.factor;
        if (n) {
            out.putUnsigned(n);
            out.put(u.unit);
        }
    }
}

void RtlFmtTimeOfDay(uint32_t ms, RtlOut& out)
{
    out.putUnsigned(ms / 3600000, 2);
    out.put(':');
    out.putUnsigned(ms / 60000 % 60, 2);
    out.put(':');
    out.putUnsigned(ms / 1000 % 60, 2);
    if (ms % 1000) {
        out.put('.');
        out.putUnsigned(ms % 1000, 3);
    }
}

void HelpConvertDate(uint32_t seconds, RtlOut& out)
{
    CBB_DateInfo d{};
    CBB_GetDateInfoBySec(seconds, &d);
    out.putUnsigned(d.ulYear, 4);
    out.put('-');
    out.putUnsigned(d.byMonth, 2);
    out.put('-');
    out.putUnsigned(d.byDay, 2);
}

void RtlFmtDateAndTime(uint32_t seconds, RtlOut& out)
{
    const uint32_t inDay = seconds % 86400;
    HelpConvertDate(seconds - inDay, out);
    out.put('-');
    RtlFmtTimeOfDay(inDay * 1000, out);
}
