#include "SimBootFixture.h"

#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLoader.h"
#include "RtsModules.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include "plcvm/asm/Assembler.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace simtest {

const char* const COUNTER_PASM = R"(
.areas   M=0x100 I=0x40 Q=0x40 V=0x400 G=0x100 S=0x80
.identity 0x1234
.var     counter DINT  area=0 offset=0
.var     msg     STRING(10) init="abc"
.extern  memcpy
.func    main  regs=4 out=12
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [counter]
        JCCI.LT.S64 r1, 10, skip
        LDA       r2, counter
        STA.X32   r2, 0
        STA.X32   r2, 4
        LDI       r3, 0
        STA.X32   r3, 8
        CALLT     r0, memcpy
skip:   RET0
.endf
.task    T1 entry=main cyclic interval=10ms prio=1
)";

uint32_t BuiltProgram::address(const std::string& name) const
{
    return CmGetDataArea() + *builder->dataOffset(name);
}

int32_t BuiltProgram::i32(const std::string& name) const
{
    int32_t v = 0;
    if (const uint8_t* p = CmHostRange(address(name), 4, false))
        std::memcpy(&v, p, 4);
    return v;
}

void BootFixture::SetUp()
{
    m_tmp = std::make_unique<TempDir>();
    std::filesystem::create_directories(m_tmp->path() + "/simrun/ffx0");
    SysSetSimRoot(m_tmp->path() + "/simrun");
    SysInit();
    CstInit(&RtsKernel().settings);
    CtrlClearErrorLog();
    SysCbInit();
    ASSERT_EQ(CmInit(), 1);
    ASSERT_EQ(TskInit(), 1);
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
}

void BootFixture::TearDown()
{
    CtrlUnloadProgram();
    TskExit();
    EXPECT_EQ(TskLiveThreadCount(), 0u);
    CmExit();
    SysCbExit();
    IOItfExit();
    CstClearAnswers();
    CtrlClearProjectInfo();
    CtrlClearErrorLog();
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
    SysSetSimRoot("");
    m_tmp.reset();
}

BuiltProgram BootFixture::build(const std::string& pasm)
{
    BuiltProgram p;
    p.builder = std::make_unique<plc::pasm::ImageBuilder>();
    std::string err;
    bool ok = plc::pasm::assemble(pasm, *p.builder, &err) && p.builder->build(p.out, &err);
    EXPECT_TRUE(ok) << err;
    return p;
}

void BootFixture::install(const plc::isa::Bytes& bootFile)
{
    std::ofstream f(custom("DEFAULT.PRG"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bootFile.data()), static_cast<std::streamsize>(bootFile.size()));
}

bool BootFixture::logged(uint32_t code, const std::string& text) const
{
    for (const RtsErrLogEntry& e : CtrlGetErrorLog()) {
        if (e.ulCode == code && std::string(e.szMessage).rfind(text, 0) == 0)
            return true;
    }
    return false;
}

plc::vm::Vm& BootFixture::vm()
{
    return *CmGetVm();
}

plc::vm::CallResult BootFixture::call(uint32_t address, const std::vector<uint32_t>& args)
{
    return CtrlCallProgram(address, args);
}

plc::vm::CallResult BootFixture::callNative(const std::string& name, const std::vector<uint32_t>& args)
{
    int row = plc::isa::nativeRow(name);
    EXPECT_GE(row, 0) << name;
    return call(plc::vm::Vm::nativeId(row), args);
}

} // namespace simtest
