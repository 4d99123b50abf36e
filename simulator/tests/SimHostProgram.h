// Programs for the host tests: assembled from .pasm text and downloaded to
// a running SoftPlcHost over the service protocol.
#pragma once

#include "SimTestSupport.h"

#include "plcvm/asm/ImageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace simtest {

struct Program {
    plc::pasm::ImageBuilder::Output out;
    std::shared_ptr<plc::pasm::ImageBuilder> builder;
    uint32_t slot(const std::string& name) const { return *builder->slotOf(name); }
    // Offset of a variable inside its area, and the area's number.
    uint32_t areaOffset(const std::string& name, uint32_t area) const
    {
        return *builder->dataOffset(name) - out.areaStart[area];
    }
};

// Assembles the text, with the first `from` replaced by `to` (a failure
// fails the test).
Program assemble(std::string text, const std::string& from = "", const std::string& to = "");

// A program whose cycle writes its number into 1,000 DINTs, one after the
// other (v at %M 0, the cycle number at %M 4000), in a cyclic task of the
// given interval ("10ms"): a list reply over v is of one cycle when all its
// values are equal.
std::string cycleBlockProgram(const std::string& interval, uint32_t identity = 0);

// The result word of a reply, -1 without one.
int result(const std::optional<Bytes>& reply);
int call(SimClient& c, uint16_t svc, const Bytes& args = {});

// The image as 0x0202 or 0x0203 in two blocks; the reply of the last.
std::optional<Bytes> sendImage(SimClient& c, uint16_t svc, const Bytes& image);
Bytes taskConfig(const Bytes& list, const std::vector<uint32_t>& codes);
Bytes projectInfo(uint32_t identity);
// A whole memory download; the results of every step in order.
std::vector<int> download(SimClient& c, const Program& p, uint16_t svc = 0x0202,
                          const std::vector<uint32_t>& codes = {});
extern const std::vector<int> ALL_OK;

bool waitUntil(const std::function<bool()>& f, int ms = 10000);

// A test with a simulator of its own: started, connected and logged in
// with full rights by startAndLogin.
class HostTest : public ::testing::Test {
protected:
    void startAndLogin(SimClient& c);
    SimProcess m_sim;
};

// Little-endian pieces and their concatenation.
Bytes le16(uint16_t v);
Bytes le32(uint32_t v);
Bytes cat(std::initializer_list<Bytes> parts);

// Variable access: descriptors and the variable list services.
Bytes dataAreaDesc(uint16_t area, uint32_t offset, uint32_t size);
Bytes composedDesc(uint16_t kind, uint32_t size, const Bytes& body);
// 0x0401 with the count and the descriptors (and what follows them).
int defineList(SimClient& c, const std::vector<Bytes>& descriptors, const Bytes& tail = {});
// A 0x0402 reply split by the value sizes of the defined entries (one byte
// for a bit): an empty optional for an entry read as not readable.
struct VarRead {
    int result = -1;
    uint16_t accessLevel = 0;
    uint16_t plcState = 0;
    std::vector<std::optional<Bytes>> values;
};
VarRead readList(SimClient& c, const std::vector<uint32_t>& sizes);
// The value of entry i as a little-endian number (-1 when not readable).
int64_t readValue(const VarRead& r, size_t i);

} // namespace simtest
