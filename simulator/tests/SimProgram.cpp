#include "SimProgram.h"

#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsErrLog.h"
#include "RtsIoItf.h"
#include "RtsLoader.h"
#include "SysFile.h"
#include "SysOs.h"

#include "plcvm/asm/Assembler.h"
#include "plcvm/vm/Vm.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace simtest {

using namespace plc;

uint32_t SimProgram::data(const std::string& name) const
{
    return CmGetDataArea() + *builder.dataOffset(name);
}

uint8_t* SimProgram::host(const std::string& name) const
{
    return CmHostRange(data(name), 1, true);
}

int32_t SimProgram::i32(const std::string& name) const
{
    int32_t v;
    std::memcpy(&v, host(name), 4);
    return v;
}

void SimProgram::setI32(const std::string& name, int32_t value) const
{
    std::memcpy(host(name), &value, 4);
}

namespace {

uint64_t sleepNative(vm::NativeCall& c)
{
    c.ctx.sleepMs(c.u32(0));
    return 0;
}

} // namespace

bool loadProgram(const std::string& pasm, SimProgram& p, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string err;
    if (!pasm::assemble(pasm, p.builder, &err) || !p.builder.build(p.out, &err))
        return fail("assemble: " + err);
    // The program goes the way of a boot project: DEFAULT.PRG in the
    // controller's custom folder, loaded by the kernel's own boot loader.
    const std::filesystem::path custom = std::filesystem::path(SysGetSimRoot()) / "ffx0" / "custom";
    std::error_code ec;
    std::filesystem::create_directories(custom, ec);
    {
        std::ofstream f(custom / "DEFAULT.PRG", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(p.out.bootFile.data()), static_cast<std::streamsize>(p.out.bootFile.size()));
        if (!f)
            return fail("DEFAULT.PRG cannot be written");
    }
    const uint8_t state = CtrlGetPlcState();
    const bool loaded = CtrlLoadBootProject(0);
    // The test starts the tasks itself, after it has set its variables.
    TskStopAllTasks();
    CtrlSetPlcStateRaw(state);
    if (!loaded) {
        RtsErrLogEntry last{};
        return fail(std::string("boot load: ") + (CtrlGetLastError(&last) ? last.szMessage : "no error-log entry"));
    }
    return true;
}

bool waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void KernelFixture::SetUp()
{
    m_tmp = std::make_unique<TempDir>();
    std::filesystem::create_directories(m_tmp->path() + "/simrun/ffx0");
    SysSetSimRoot(m_tmp->path() + "/simrun");
    SysInit();
    CstInit(&RtsKernel().settings);
    ASSERT_EQ(CmInit(), 1);
    ASSERT_TRUE(CmGetVm()->bindNative("TIMEDELAYMS", sleepNative));
    ASSERT_EQ(TskInit(), 1);
    CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
}

void KernelFixture::TearDown()
{
    CtrlUnloadProgram();
    TskExit();
    EXPECT_EQ(TskLiveThreadCount(), 0u);
    CmExit();
    IOItfExit();
    CstClearAnswers();
    TskSetForceWriter(nullptr);
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
    SysSetSimRoot("");
    m_tmp.reset();
}

void KernelFixture::start(const std::string& pasm)
{
    std::string error;
    ASSERT_TRUE(loadProgram(pasm, m_prog, &error)) << error;
    TskStartAllTasks();
}

TskLstNode& KernelFixture::task(uint32_t index)
{
    TskLstNode* n = TskGetNode(index);
    EXPECT_NE(n, nullptr);
    return *n;
}

} // namespace simtest
