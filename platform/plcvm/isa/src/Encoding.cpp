#include "plcvm/isa/Encoding.h"

#include "plcvm/isa/ByteIo.h"

namespace plc::isa {

bool Insn::operator==(const Insn& o) const
{
    if (op != o.op || a != o.a || b != o.b || c != o.c)
        return false;
    for (int i = 0; i < opInfo(op).words; ++i)
        if (w[i] != o.w[i])
            return false;
    return true;
}

void encode(const Insn& in, std::vector<uint32_t>& out)
{
    out.push_back(word0(in.op, in.a, in.b, in.c));
    for (int i = 0; i < opInfo(in.op).words; ++i)
        out.push_back(in.w[i]);
}

void encode(const Insn& in, std::vector<uint8_t>& out)
{
    std::vector<uint32_t> words;
    encode(in, words);
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

DecodeStatus decode(const uint8_t* code, size_t size, size_t off, Insn& out)
{
    if (off > size || size - off < 4)
        return DecodeStatus::Truncated;
    uint32_t w0 = getU32(code + off);
    out = Insn{};
    out.op = static_cast<uint8_t>(w0);
    out.a = static_cast<uint8_t>(w0 >> 8);
    out.b = static_cast<uint8_t>(w0 >> 16);
    out.c = static_cast<uint8_t>(w0 >> 24);
    const OpInfo& info = opInfo(out.op);
    if (!info.name)
        return DecodeStatus::InvalidOpcode;
    if ((size - off - 4) / 4 < info.words)
        return DecodeStatus::Truncated;
    for (int i = 0; i < info.words; ++i)
        out.w[i] = getU32(code + off + 4 + 4 * i);
    return DecodeStatus::Ok;
}

} // namespace plc::isa
