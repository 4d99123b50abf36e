#include "SimHostProgram.h"

#include "plcvm/asm/Assembler.h"
#include "plcvm/isa/TaskList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace simtest {

Program assemble(std::string text, const std::string& from, const std::string& to)
{
    if (!from.empty())
        text.replace(text.find(from), from.size(), to);
    Program p;
    p.builder = std::make_shared<plc::pasm::ImageBuilder>();
    std::string err;
    EXPECT_TRUE(plc::pasm::assemble(text, *p.builder, &err) && p.builder->build(p.out, &err)) << err;
    return p;
}

int result(const std::optional<Bytes>& reply)
{
    return reply && reply->size() >= 2 ? getU16(*reply, 0) : -1;
}

int call(SimClient& c, uint16_t svc, const Bytes& args)
{
    return result(c.call(request(svc, args)));
}

std::optional<Bytes> sendImage(SimClient& c, uint16_t svc, const Bytes& image)
{
    size_t half = image.size() / 2;
    if (!c.sendBlock(1, 0, request(svc, Bytes(image.begin(), image.begin() + half))))
        return std::nullopt;
    uint8_t ack[12];
    if (!c.readExact(ack, sizeof ack) || getU32(Bytes(ack, ack + 12), 8) != 4)
        return std::nullopt;
    if (!c.sendBlock(2, 1, Bytes(image.begin() + half, image.end())))
        return std::nullopt;
    return c.readReply();
}

Bytes taskConfig(const Bytes& list, const std::vector<uint32_t>& codes)
{
    Bytes b;
    putU32(b, static_cast<uint32_t>(codes.size()));
    for (uint32_t code : codes)
        putU32(b, code);
    b.insert(b.end(), list.begin(), list.end());
    return b;
}

Bytes projectInfo(uint32_t identity)
{
    Bytes b;
    putU32(b, identity);
    for (const char* t : {"Demo", "demo.vp", "2024-01-02 03:04:05", "1.0", "NX776C"})
        b.insert(b.end(), t, t + std::strlen(t) + 1);
    return b;
}

std::vector<int> download(SimClient& c, const Program& p, uint16_t svc, const std::vector<uint32_t>& codes)
{
    std::vector<int> r;
    r.push_back(result(sendImage(c, svc, p.out.image)));
    std::vector<uint32_t> use = codes;
    if (use.empty()) {
        size_t n = plc::isa::readTaskList(p.out.taskList.data(), p.out.taskList.size()).tasks.size();
        use.assign(n, 1);
    }
    r.push_back(call(c, 0x0204, taskConfig(p.out.taskList, use)));
    r.push_back(call(c, 0x0205, p.out.ioDescription));
    r.push_back(call(c, 0x0207, projectInfo(0xA1)));
    r.push_back(call(c, 0x0209, {0}));
    return r;
}

const std::vector<int> ALL_OK = {0, 0, 0, 0, 0};

bool waitUntil(const std::function<bool()>& f, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return f();
}

void HostTest::startAndLogin(SimClient& c)
{
    ASSERT_TRUE(m_sim.start()) << m_sim.log();
    ASSERT_TRUE(m_sim.waitForLog("Runtime system init done")) << m_sim.log();
    ASSERT_TRUE(c.connect(m_sim.port()));
    ASSERT_EQ(c.login(4, 6).first, 1000);
}

std::string cycleBlockProgram(const std::string& interval, uint32_t identity)
{
    std::string text = R"(
.areas M=0x1000 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.var    v       ARRAY[0..999] OF DINT area=0 offset=0
.var    counter DINT area=0 offset=4000
.func main regs=4
        LDG.I32     r1, [counter]
        ADDI.I32    r1, r1, 1
        STG.X32     r1, [counter]
        LDI         r2, 0
loop:   STX.X32     r1, [v + r2*4 - 0 ; 4000]
        ADDI.I32    r2, r2, 1
        JCCI.LT.S64 r2, 1000, loop
        RET0
.endf
)";
    if (identity)
        text += ".identity " + std::to_string(identity) + "\n";
    return text + ".task T1 entry=main cyclic interval=" + interval + " prio=1\n";
}

Bytes le16(uint16_t v)
{
    Bytes b;
    putU16(b, v);
    return b;
}

Bytes le32(uint32_t v)
{
    Bytes b;
    putU32(b, v);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes dataAreaDesc(uint16_t area, uint32_t offset, uint32_t size)
{
    Bytes b;
    putU16(b, area);
    putU32(b, offset);
    putU32(b, size);
    return b;
}

Bytes composedDesc(uint16_t kind, uint32_t size, const Bytes& body)
{
    Bytes b;
    putU16(b, kind);
    putU16(b, static_cast<uint16_t>(8 + body.size()));
    putU32(b, size);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

int defineList(SimClient& c, const std::vector<Bytes>& descriptors, const Bytes& tail)
{
    Bytes args;
    putU32(args, static_cast<uint32_t>(descriptors.size()));
    for (const Bytes& d : descriptors)
        args.insert(args.end(), d.begin(), d.end());
    args.insert(args.end(), tail.begin(), tail.end());
    return call(c, 0x0401, args);
}

VarRead readList(SimClient& c, const std::vector<uint32_t>& sizes)
{
    VarRead r;
    std::optional<Bytes> reply = c.call(request(0x0402));
    r.result = result(reply);
    if (r.result != 0 || reply->size() < 14)
        return r;
    const Bytes& b = *reply;
    r.accessLevel = getU16(b, 4);
    r.plcState = getU16(b, 12);
    size_t at = 14;
    for (uint32_t size : sizes) {
        if (at >= b.size()) {
            r.result = -2; // shorter than the list
            return r;
        }
        if (b[at++] == 0) {
            r.values.emplace_back();
            continue;
        }
        if (at + size > b.size()) {
            r.result = -2;
            return r;
        }
        r.values.emplace_back(Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + size)));
        at += size;
    }
    if (at != b.size())
        r.result = -3; // longer than the list
    return r;
}

int64_t readValue(const VarRead& r, size_t i)
{
    if (i >= r.values.size() || !r.values[i])
        return -1;
    int64_t v = 0;
    const Bytes& b = *r.values[i];
    for (size_t k = 0; k < b.size() && k < 8; ++k)
        v |= static_cast<int64_t>(b[k]) << (8 * k);
    return v;
}

} // namespace simtest
