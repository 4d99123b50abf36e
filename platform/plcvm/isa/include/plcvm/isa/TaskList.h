// Task descriptors, the task list, the task update service body and the
// I/O description.
#pragma once

#include "plcvm/isa/ByteIo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

enum TaskFlags : uint32_t {
    TaskCyclic = 0x01, TaskEventEdge = 0x02, TaskFreeRunning = 0x04, TaskEventLevel = 0x08, TaskWatchdog = 0x10,
};

constexpr size_t kTaskDescSize = 84;   // downloaded part (tag 0x0105)
constexpr size_t kTaskDescFull = 89;   // with the status-variable location (tag 0x0106)

struct TaskDesc {
    uint32_t flags = 0;
    uint32_t priority = 0;
    uint32_t word8 = 0;
    uint32_t intervalUs = 0;
    uint32_t watchdogUs = 0;
    uint32_t sensitivity = 0;
    int16_t eventArea = -1;
    uint16_t eventKind = 0;   // 0: offset counts bits
    uint32_t eventOffset = 0;
    uint32_t word32 = 0;
    uint32_t entryIndex = 0;
    std::string name;         // at most 31 bytes
    uint32_t mode = 0;
    uint32_t word76 = 0;
    uint32_t number = 0;
    uint8_t statusArea = 255;
    uint16_t statusOffset = 0;
    uint16_t statusSize = 0;
    bool operator==(const TaskDesc& o) const;
};

// The 84 bytes of tag 0x0105 (name NUL-filled, cut to 31 bytes).
void writeTaskDesc(ByteWriter& w, const TaskDesc& t);
TaskDesc readTaskDesc(ByteReader& r);
// All 89 bytes (84 + area, offset, size).
Bytes writeTaskDescFull(const TaskDesc& t);

// Task list: u16 kind 1, u16 total length, root element {0x0100, N - 4},
// count element, then per task {0x0103 {0x0105 descriptor} {0x0106 status}}.
Bytes writeTaskList(const std::vector<TaskDesc>& tasks);

struct TaskListResult {
    bool ok = false;
    std::vector<TaskDesc> tasks;
    std::vector<std::string> log; // warnings and errors, in order
};
TaskListResult readTaskList(const uint8_t* data, size_t size);

// Body of the task configuration service: u16 0x0204, u32 n, n codes, the list.
Bytes writeTaskService(const std::vector<uint32_t>& updateCodes, const Bytes& taskList);

struct IoEntry {
    uint32_t offset = 0;
    uint32_t size = 0; // 0 = one bit, offset in bits
    bool operator==(const IoEntry& o) const { return offset == o.offset && size == o.size; }
};
struct TaskIo {
    std::vector<IoEntry> inputs, outputs;
    bool operator==(const TaskIo& o) const { return inputs == o.inputs && outputs == o.outputs; }
};
// Head {u8 1, u8 task count, u16 0, u32 total length}, then per task the two
// counts and the entries.
Bytes writeIoDescription(const std::vector<TaskIo>& tasks);
bool readIoDescription(const uint8_t* data, size_t size, std::vector<TaskIo>& out);

} // namespace plc::isa
