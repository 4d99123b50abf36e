#pragma once
// Hand-built POUs compiled by the code generator, linked into an image with
// the image writer and run on a small virtual machine with the run-time
// library bound: the back end is judged by what its code does.

#include "TreeBuilder.h"

#include <plcvm/isa/ImageWriter.h>
#include <plcvm/isa/ObjectLink.h>
#include <plcvm/isa/Pvmo.h>
#include <plcvm/vm/Vm.h>

#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xcgtest {

class Machine {
public:
    Machine();
    ~Machine();

    // A global variable (owner kind 1) in area 3; blocks get their size and
    // type name (an "ARRAY[...]" name makes an array of known extent).
    tagXcgSymbol* global(const QString& name, int valueType);
    tagXcgSymbol* globalBlock(const QString& name, quint32 size, const char* typeName = "BLOCK");
    // The force mark of a global.
    tagXcgSymbol* mark(const QString& name, int valueType = v::Bool);
    quint32 dataOffset(const QString& name) const;

    // Compiles a POU; the result code of the entrance.
    int compile(tagXcgParameter* params, tagXcgTreeNode* pouBegin);
    const plc::isa::PvmoObject& object(const QString& pou) const;
    // Links every compiled POU and loads the image; false with the reason.
    bool load(std::string* error = nullptr);
    std::vector<plc::isa::LinkProblem> problems;

    // Runs a POU's function in a task context with the given task time.
    plc::vm::CallResult run(const QString& pou, std::vector<uint32_t> args = {}, uint32_t now = 0);
    // VM address of a global.
    uint32_t address(const QString& name) const;
    uint8_t* host(const QString& name) const;
    template <typename T>
    T get(const QString& name) const
    {
        T v;
        std::memcpy(&v, host(name), sizeof v);
        return v;
    }
    template <typename T>
    void set(const QString& name, T v)
    {
        std::memcpy(host(name), &v, sizeof v);
    }
    std::string text(const QString& name) const { return reinterpret_cast<const char*>(host(name)); }
    void setMarked(const QString& name, bool forced);

    plc::vm::Vm& vm() { return *m_vm; }
    // The debug calls the code made: "IsActiveBreakPoint(code,line)" ...
    std::vector<std::string> debugCalls;
    // What IsActiveBreakPoint answers.
    bool breakpointActive = false;
    const plc::isa::ImageWriter::Output& image() const { return m_out; }

private:
    std::map<std::string, quint32> m_data;  // name (GBK) -> data offset
    std::map<std::string, std::unique_ptr<plc::isa::PvmoObject>> m_objects;
    quint32 m_next = 0;
    quint32 m_start[8] = {};
    std::unique_ptr<plc::vm::Vm> m_vm;
    plc::vm::VmContext* m_task = nullptr;
    plc::isa::ImageWriter::Output m_out;
};

// Each test starts and ends with an empty arena and the default compile
// context.
class BackEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        XcgSetCompileContext(XcgContext{});
    }
    void TearDown() override
    {
        XcgSetCompileContext(XcgContext{});
        vp::xcg::Arena::reset();
    }
};

}  // namespace xcgtest
