#include "FuzzKernel.h"

#include "RtsClt.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLoader.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsSrv.h"
#include "RtsSrvVar.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"
#include "TskMain.h"

#include "plcvm/asm/Assembler.h"
#include "plcvm/asm/ImageBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzsim {

namespace {

// Variables in area 0 at fixed offsets (a at 0, b at 4, flags at 8) and in
// area 3 (arr, grid, idx, ptr), ptr pointing to b; one cyclic task.
const char* const PROGRAM = R"(
.areas M=0x100 I=0x40 Q=0x40 V=0x100 G=0x100 S=0x80
.identity 0x77
.var    a    DINT area=0 offset=0
.var    b    DINT area=0 offset=4
.var    flags BYTE area=0 offset=8
.var    arr  ARRAY[0..3] OF INT
.var    grid ARRAY[0..2] OF DINT
.var    idx  INT
.var    ptr  DWORD
.func main regs=2
        INCG.I32 [a], 1
        RET0
.endf
.task T1 entry=main cyclic interval=20ms prio=1
)";

struct Kernel {
    std::string root;
    std::string bootFile;
    uint32_t ptrOffset = 0;
    uint32_t bOffset = 0;
};

Kernel& kernel()
{
    static Kernel* k = new Kernel();
    return *k;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz kernel: %s\n", what);
    std::abort();
}

void boot()
{
    Kernel& k = kernel();
    const std::string path = k.root + "/ffx0/custom/DEFAULT.PRG";
    std::ofstream(path, std::ios::binary).write(k.bootFile.data(), static_cast<std::streamsize>(k.bootFile.size()));
    if (!CtrlLoadBootProject(0))
        fail("the harness program does not boot");
    RtsStop();
    // ptr holds the VM address of b.
    uint32_t b = CmGetDataArea() + k.bOffset;
    if (uint8_t* p = CmHostRange(CmGetDataArea() + k.ptrOffset, 4, true))
        std::memcpy(p, &b, 4);
}

} // namespace

void kernelUp()
{
    Kernel& k = kernel();
    if (!k.root.empty())
        return;
    // The console stays off unless VP_FUZZ_LOG is set (to see what an input does).
    RtsLogSetConsole(std::getenv("VP_FUZZ_LOG") != nullptr);
    char dir[] = "/tmp/vp_fuzzsim_XXXXXX";
    if (!::mkdtemp(dir))
        fail("no temporary folder");
    k.root = std::string(dir) + "/simrun";
    std::filesystem::create_directories(k.root + "/ffx0/custom");
    // The folder goes with the process (a crash of a fuzz run leaves it for
    // the reproduction).
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(kernel().root).parent_path(), ec);
    });
    SysSetSimRoot(k.root);

    plc::pasm::ImageBuilder builder;
    plc::isa::ProgramInfo info;
    info.identity = 0x77;
    info.projectName = "Fuzz";
    info.projectFile = "fuzz.vp";
    info.compileTime = "2024-01-02 03:04:05";
    info.workbenchVersion = "4.0";
    info.controllerModel = "NX776C";
    builder.setProgramInfo(info);
    plc::pasm::ImageBuilder::Output out;
    std::string err;
    if (!plc::pasm::assemble(PROGRAM, builder, &err) || !builder.build(out, &err))
        fail(err.c_str());
    k.bootFile.assign(out.bootFile.begin(), out.bootFile.end());
    k.ptrOffset = *builder.dataOffset("ptr");
    k.bOffset = *builder.dataOffset("b");

    SysInit();
    CstInit(&RtsKernel().settings);
    CtrlClearErrorLog();
    SysCbInit();
    if (CmInit() != 1 || TskInit() != 1)
        fail("no code and data areas or no scheduler");
    SrvInitDispatcher();
    CltInit();
    SrvOpenDispatcher();
    boot();
}

void settle()
{
    if (CtrlGetPlcState() == RTS_PLC_RUNNING)
        RtsStop();
    SrvReleaseGlobalForces();
    SrvSetGlobalForceMode(0);
    if (!RtsKernel().byProgramLoaded)
        boot();
}

} // namespace fuzzsim
