#include "plcvm/isa/TaskList.h"

#include <algorithm>
#include <cstdio>

namespace plc::isa {

bool TaskDesc::operator==(const TaskDesc& o) const
{
    return flags == o.flags && priority == o.priority && word8 == o.word8 && intervalUs == o.intervalUs &&
           watchdogUs == o.watchdogUs && sensitivity == o.sensitivity && eventArea == o.eventArea &&
           eventKind == o.eventKind && eventOffset == o.eventOffset && word32 == o.word32 &&
           entryIndex == o.entryIndex && name == o.name && mode == o.mode && word76 == o.word76 &&
           number == o.number && statusArea == o.statusArea && statusOffset == o.statusOffset &&
           statusSize == o.statusSize;
}

void writeTaskDesc(ByteWriter& w, const TaskDesc& t)
{
    w.u32(t.flags);
    w.u32(t.priority);
    w.u32(t.word8);
    w.u32(t.intervalUs);
    w.u32(t.watchdogUs);
    w.u32(t.sensitivity);
    w.u16(static_cast<uint16_t>(t.eventArea));
    w.u16(t.eventKind);
    w.u32(t.eventOffset);
    w.u32(t.word32);
    w.u32(t.entryIndex);
    w.fixedStr(t.name, 32);
    w.u32(t.mode);
    w.u32(t.word76);
    w.u32(t.number);
}

TaskDesc readTaskDesc(ByteReader& r)
{
    TaskDesc t;
    t.flags = r.u32();
    t.priority = r.u32();
    t.word8 = r.u32();
    t.intervalUs = r.u32();
    t.watchdogUs = r.u32();
    t.sensitivity = r.u32();
    t.eventArea = r.i16();
    t.eventKind = r.u16();
    t.eventOffset = r.u32();
    t.word32 = r.u32();
    t.entryIndex = r.u32();
    t.name = r.fixedStr(32);
    if (t.name.size() > 31)
        t.name.resize(31);
    t.mode = r.u32();
    t.word76 = r.u32();
    t.number = r.u32();
    return t;
}

Bytes writeTaskDescFull(const TaskDesc& t)
{
    ByteWriter w;
    writeTaskDesc(w, t);
    w.u8(t.statusArea);
    w.u16(t.statusOffset);
    w.u16(t.statusSize);
    return w.take();
}

Bytes writeTaskList(const std::vector<TaskDesc>& tasks)
{
    ByteWriter w;
    w.u16(1);
    w.u16(0); // total length, patched
    w.u16(0x0100);
    w.u16(0); // root length, patched
    w.u16(0x0101);
    w.u16(12);
    w.u32(static_cast<uint32_t>(tasks.size()));
    w.u32(0);
    for (const TaskDesc& t : tasks) {
        w.u16(0x0103);
        w.u16(105);
        w.u16(0x0105);
        w.u16(88);
        writeTaskDesc(w, t);
        w.u16(0x0106);
        w.u16(13);
        w.u16(1);
        w.u16(5);
        w.u8(t.statusArea);
        w.u16(t.statusOffset);
        w.u16(t.statusSize);
    }
    const auto total = static_cast<uint16_t>(w.size());
    w.patchU16(2, total);
    w.patchU16(6, static_cast<uint16_t>(total - 4));
    return w.take();
}

TaskListResult readTaskList(const uint8_t* data, size_t size)
{
    TaskListResult res;
    char line[160];
    ByteReader r(data, size);
    r.u16(); // kind, not checked
    const uint16_t total = r.u16();
    r.u16();
    const uint16_t rootLen = r.u16();
    if (!r.ok() || total > size || rootLen != uint32_t(total) - 4) {
        std::snprintf(line, sizeof line, "Check task length failed, TskTotalLen = %u,  TskListLen = %u", total,
                      rootLen);
        res.log.push_back(line);
        return res;
    }
    ByteReader body(data, total);
    body.seek(8);
    uint32_t count = 0;
    int current = -1;
    while (body.ok() && body.remaining() >= 4) {
        const size_t start = body.pos();
        const uint16_t tag = body.u16();
        const uint16_t len = body.u16();
        switch (tag) {
        case 0x0101:
            count = body.u32();
            body.skip(4);
            if (!body.ok())
                break;
            if (count == 0) {
                res.log.push_back("Check taskdesc number failed");
                res.tasks.clear();
                continue;
            }
            if (count > 20) {
                std::snprintf(line, sizeof line, "task count %u above 20", count);
                res.log.push_back(line);
            }
            if (count > 0xFFFF) {
                res.log.push_back("Check taskdesc number failed");
                return res;
            }
            res.tasks.assign(count, TaskDesc{});
            for (TaskDesc& t : res.tasks) {
                t.eventArea = 0;
                t.statusArea = 0;
            }
            current = -1;
            continue;
        case 0x0103:
            ++current;
            if (current >= int(res.tasks.size()))
                body.seek(start + len);
            continue;
        case 0x0105:
            if (current >= 0 && current < int(res.tasks.size()) && len >= 4 + kTaskDescSize) {
                TaskDesc t = readTaskDesc(body);
                t.statusArea = res.tasks[current].statusArea;
                t.statusOffset = res.tasks[current].statusOffset;
                t.statusSize = res.tasks[current].statusSize;
                res.tasks[current] = t;
            }
            break;
        case 0x0106: {
            ByteReader p(data + start, std::min<size_t>(len, total - start));
            p.skip(4);
            while (p.ok() && p.remaining() >= 4) {
                p.u16();
                uint16_t plen = p.u16();
                if (plen != 5) {
                    res.log.push_back("Task Cfg param is error!");
                    return res;
                }
                uint8_t area = p.u8();
                uint16_t off = p.u16(), sz = p.u16();
                if (p.ok() && current >= 0 && current < int(res.tasks.size())) {
                    res.tasks[current].statusArea = area;
                    res.tasks[current].statusOffset = off;
                    res.tasks[current].statusSize = sz;
                }
            }
            break;
        }
        default:
            break;
        }
        if (len < 4) {
            res.log.push_back("task list element shorter than its header");
            return res;
        }
        body.seek(start + len);
    }
    if (!body.ok()) {
        res.log.push_back("task list truncated");
        return res;
    }
    res.ok = true;
    return res;
}

Bytes writeTaskService(const std::vector<uint32_t>& updateCodes, const Bytes& taskList)
{
    ByteWriter w;
    w.u16(0x0204);
    w.u32(static_cast<uint32_t>(updateCodes.size()));
    for (uint32_t c : updateCodes)
        w.u32(c);
    w.bytes(taskList);
    return w.take();
}

Bytes writeIoDescription(const std::vector<TaskIo>& tasks)
{
    ByteWriter w;
    w.u8(1);
    w.u8(static_cast<uint8_t>(tasks.size()));
    w.u16(0);
    w.u32(0);
    for (const TaskIo& t : tasks) {
        w.u32(static_cast<uint32_t>(t.inputs.size()));
        w.u32(static_cast<uint32_t>(t.outputs.size()));
        for (const auto* list : {&t.inputs, &t.outputs})
            for (const IoEntry& e : *list) {
                w.u32(e.offset);
                w.u32(e.size);
            }
    }
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

bool readIoDescription(const uint8_t* data, size_t size, std::vector<TaskIo>& out)
{
    out.clear();
    ByteReader r(data, size);
    r.u8();
    const uint8_t count = r.u8();
    r.skip(6);
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        TaskIo t;
        uint32_t nin = r.u32(), nout = r.u32();
        if (!r.ok() || uint64_t(nin) + nout > r.remaining() / 8)
            return false;
        for (uint32_t k = 0; k < nin + nout; ++k) {
            IoEntry e;
            e.offset = r.u32();
            e.size = r.u32();
            (k < nin ? t.inputs : t.outputs).push_back(e);
        }
        out.push_back(std::move(t));
    }
    return r.ok();
}

} // namespace plc::isa
