/*
 * Takes a POU tree through compile, link and load to execution, then lets a test look at the data
 * it left behind. Globals get offsets from a rising counter, and one map from name to offset
 * serves both the linker's data resolver and the later address, host and setMarked, so compiled
 * code and test meet on the same bytes. The order is fixed: declare globals and compile the POUs,
 * then load, then run; run, address and host need the VM that load creates.
 */
#include "RunHarness.h"

#include "Harness.h"
#include "RtsLib.h"

#include <base/Local8.h>
#include <plcvm/isa/Natives.h>
#include <plcvm/vm/Loader.h>

#include <gtest/gtest.h>

namespace xcgtest {

namespace {

// The maps are keyed by encoded bytes, the same encoding TreeBuilder gives symbol names, so a
// lookup by symbol name finds the entry made from the QString.
std::string key(const QString& name)
{
    return vp::local8::encode(name).toStdString();
}

// The user pointer is the Machine that load passed to bindNative. The call is logged with its
// arguments before it is answered; the answer is 1 just for IsActiveBreakPoint while
// breakpointActive is set.
uint64_t debugStub(plc::vm::NativeCall& c)
{
    auto* m = static_cast<Machine*>(c.user);
    m->debugCalls.push_back(plctest::nativeCallText(c));
    return c.sig.name == "IsActiveBreakPoint" ? (m->breakpointActive ? 1 : 0) : 0;
}

uint64_t divideByZero(plc::vm::NativeCall&) { return 0; }

// Rows the tests do not exercise answer 0, so every name the tables know
// resolves at load time as it does in the runtime.
uint64_t idleNative(plc::vm::NativeCall&) { return 0; }

}  // namespace

Machine::Machine()
{
    const uint32_t sizes[6] = {0x100, 0x40, 0x40, 0x2000, 0x10000, 0x80};
    plc::isa::ImageWriter::standardAreas(sizes, m_start);
    m_next = m_start[3];
}

Machine::~Machine()
{
    // The context must go back while m_vm still exists, and members are destroyed after this body.
    // m_task is null if load never got as far as acquiring it.
    if (m_task)
        m_vm->releaseTaskContext(m_task);
}

tagXcgSymbol* Machine::global(const QString& name, int valueType)
{
    tagXcgSymbol* s = symbol(name, valueType, vp::xcg::owner::GlobalVariable);
    // The type made by symbol has size 0, so the width comes from the value type; what is not
    // listed, such as REAL or DINT, takes 4 bytes.
    const quint32 size = valueType == v::Real64 || valueType == v::Int64 || valueType == v::UInt64 ? 8
                         : valueType == v::Int16 || valueType == v::UInt16                             ? 2
                         : valueType == v::Int8 || valueType == v::UInt8 || valueType == v::Bool ||
                                 valueType == v::Bit
                             ? 1
                             : 4;
    // Rounds up to a multiple of 4: if a BOOL at offset 8 leaves m_next at 9, the next global
    // starts at 12.
    m_next = (m_next + 3) & ~3u;
    m_data[key(name)] = m_next;
    m_next += size;
    return s;
}

tagXcgSymbol* Machine::globalBlock(const QString& name, quint32 size, const char* typeName)
{
    tagXcgSymbol* s = symbol(name, v::Block, vp::xcg::owner::GlobalVariable);
    s->type = type(v::UInt8, size, v::Block);
    s->type->name = xcgtest::text(QByteArray(typeName));
    m_next = (m_next + 3) & ~3u;
    m_data[key(name)] = m_next;
    m_next += size;
    return s;
}

tagXcgSymbol* Machine::mark(const QString& name, int valueType)
{
    return symbol(name, valueType, vp::xcg::owner::ForceMark);
}

quint32 Machine::dataOffset(const QString& name) const
{
    return m_data.at(key(name));
}

int Machine::compile(tagXcgParameter* params, tagXcgTreeNode* pouBegin)
{
    CObjMemFile file;
    const int result = XcgEntrance(params, pouBegin, &file, 0);
    if (result != 0)
        return result;
    auto obj = std::make_unique<plc::isa::PvmoObject>();
    std::string error;
    EXPECT_TRUE(plc::isa::readPvmo(reinterpret_cast<const uint8_t*>(file.bytes().constData()), size_t(file.size()),
                                   *obj, &error))
        << error;
    // obj->name is still readable here, because std::move is only a cast and the pointer changes
    // hands in the assignment itself. Compiling a POU of the same name again replaces the earlier
    // object.
    m_objects[obj->name] = std::move(obj);
    return result;
}

const plc::isa::PvmoObject& Machine::object(const QString& pou) const
{
    return *m_objects.at(key(pou));
}

bool Machine::load(std::string* error)
{
    std::string why;
    auto fail = [&](const std::string& m) {
        if (error)
            *error = m;
        return false;
    };
    plc::isa::ObjectLinker linker;
    for (const auto& [name, obj] : m_objects)
        linker.add(*obj);
    plc::isa::ImageWriter writer;
    writer.setAreaStarts(m_start);
    writer.setDataResolver([this](const std::string& name) -> std::optional<uint32_t> {
        auto it = m_data.find(name);
        if (it == m_data.end())
            return std::nullopt;
        return it->second;
    });
    problems.clear();
    if (!linker.link(writer, problems)) {
        std::string all;
        for (const auto& p : problems)
            all += p.text + "\n";
        return fail("link: " + all);
    }
    if (!writer.build(m_out, &why))
        return fail("image: " + why);
    m_vm = plc::vm::Vm::create(plc::vm::VmConfig::small(), &why);
    if (!m_vm)
        return fail("vm: " + why);
    RtlBindIecNatives(*m_vm);
    RtlBindSystemStringNatives(*m_vm);
    for (const char* name : {"IsActiveBreakPoint", "DebugMonitor", "OperationCallStack"})
        m_vm->bindNative(name, debugStub, this);
    m_vm->bindNative("DIVIDE_BY_0", divideByZero);
    // Has to come after the other bindings: it fills the rows still unbound.
    const int rows = int(plc::isa::nativeSignatures().size());
    for (int row = 0; row < rows; ++row)
        if (!m_vm->isBound(row))
            m_vm->bindNative(row, idleNative);
    if (!plctest::loadImage(*m_vm, plc::vm::RegCodeA, m_out.image, plctest::LoadOptions{}, &why))
        return fail("load: " + why);
    m_task = m_vm->acquireTaskContext();
    m_task->taskNumber = 0;
    return true;
}

plc::vm::CallResult Machine::run(const QString& pou, std::vector<uint32_t> args, uint32_t now)
{
    m_task->tickCount.store(now);
    const uint32_t at = m_vm->memory().base(plc::vm::RegCodeA) + m_out.functionOffsets.at(object(pou).name);
    return m_vm->call(*m_task, at, args);
}

uint32_t Machine::address(const QString& name) const
{
    return m_vm->memory().dataBase() + dataOffset(name);
}

uint8_t* Machine::host(const QString& name) const
{
    return m_vm->memory().dataHost() + dataOffset(name);
}

void Machine::setMarked(const QString& name, bool forced)
{
    // Marks mirror the data: the mark for the byte at offset n lies at n + m_start[6].
    m_vm->memory().dataHost()[dataOffset(name) + m_start[6]] = forced ? 1 : 0;
}

}  // namespace xcgtest
