#include "SimProgram.h"

#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "SysFile.h"
#include "SysOs.h"

#include "plcvm/asm/Assembler.h"
#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/TaskList.h"
#include "plcvm/vm/Loader.h"
#include "plcvm/vm/Vm.h"

#include <chrono>
#include <cstring>
#include <filesystem>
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

int internalRow(const std::string& name)
{
    const auto& rows = isa::nativeSignatures();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == name)
            return static_cast<int>(i);
    }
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
    vm::Vm* v = CmGetVm();
    if (!v)
        return fail("no VM");
    vm::VmMemory& mem = v->memory();
    vm::RegionId area = CmGetCodeRegion(CM_CODE_ACTIVE);
    const uint32_t size = static_cast<uint32_t>(p.out.image.size());
    if (size > CmGetCodeAreaSize(CM_CODE_ACTIVE) && !CmReallocCodeArea(CM_CODE_ACTIVE, size))
        return fail("code area");
    std::memcpy(mem.host(area), p.out.image.data(), size);
    auto rel = vm::relocateImage(mem, area, size, {});
    if (rel.code)
        return fail("relocate " + std::to_string(rel.code));
    auto ver = vm::verifyLoadedImage(mem, area, size);
    if (!ver.ok)
        return fail("verify " + ver.logLine());
    if (!vm::bindLoadedImage(*v, area, size, &err))
        return fail("bind " + err);

    const isa::ImageHeader& h = p.out.header;
    uint8_t* eb = v->systemPage() + vm::kEntryBlockOffset;
    std::memset(eb, 0, vm::kEntryBlockSize);
    isa::putU32(eb + 44, mem.dataBase() + h.functionTable);
    isa::putU32(eb + 48, mem.dataBase() + h.sizeTable);
    eb[52] = 1;
    isa::putU32(eb + 56, vm::Vm::nativeId(internalRow("SysTimeGetMs")));
    const uint32_t base = mem.base(area);
    auto init = v->call(v->context(vm::kServiceSlot), base + h.codeInit, {mem.base(vm::RegSystem), base});
    if (!init.ok())
        return fail("code-init " + std::to_string(init.code));
    auto res = vm::resolveExternals(*v, area, size, rel.externalListOffset);
    if (res.code)
        return fail("resolve 65");
    vm::applyResolvedPairs(*v, area, res);
    CmSetCodeUsed(size);
    CmSetFunctionCount(h.functionCount);
    CmBindCode();
    for (uint32_t a = 0; a < CM_AREA_COUNT; ++a) {
        uint32_t end = a + 1 < CM_AREA_COUNT ? p.out.areaStart[a + 1] : p.out.areaStart[a] + 4096;
        CmSetAreaInfo(a, mem.dataBase() + p.out.areaStart[a], end - p.out.areaStart[a]);
    }
    auto dataInit = v->call(v->context(vm::kServiceSlot), base + p.out.functionOffsets.at("__datainit"), {0});
    if (!dataInit.ok())
        return fail("data init " + std::to_string(dataInit.code));

    auto list = isa::readTaskList(p.out.taskList.data(), p.out.taskList.size());
    if (!list.ok)
        return fail("task list");
    std::vector<TaskDesc> descs;
    for (const isa::TaskDesc& t : list.tasks) {
        isa::Bytes full = isa::writeTaskDescFull(t);
        TaskDesc d;
        if (!TskReadTaskDesc(full.data(), full.size(), &d))
            return fail("task descriptor");
        descs.push_back(d);
    }
    TskNewTaskList(descs.data(), static_cast<uint32_t>(descs.size()));
    if (TskBindCode() != descs.size())
        return fail("task code entries");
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
