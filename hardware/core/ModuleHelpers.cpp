// Small module operations several node kinds ask of a module: the
// redundancy role of a DP slave, the POWERLINK master's I/O area table and
// the I/O bit sizes of a module with the DP slaves three levels below it.
#include "core/CModule.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"

#include <cstring>

quint8 CModule::getRedundancyRole() const
{
    if (!isRedundant())
        return 9;
    bool ok = false;
    const uint address = getModuleAddress().trimmed().toUInt(&ok);
    return quint8(ok ? (address & 1u) : 0u);
}

void CModule::fillIOAreaTable(qint32* table, int halves)
{
    if (!table || halves < 2)
        return;
    constexpr int half = 257;
    constexpr int column = 64;
    qint32* in = table;
    qint32* out = table + half;
    in[0] = 0;
    out[0] = 0;
    if (GetInputBitSize() != 0) {
        in[1] = qint32(GetInputBitOffset() / 8);
        in[1 + column] = 1;
        in[1 + 2 * column] = qint32(GetInputBitSize() / 8);
        in[1 + 3 * column] = qint32(GetInputByteSize());
        in[0] = 1;
    }
    if (GetOutputBitSize() != 0) {
        out[1] = qint32(GetOutputBitOffset() / 8);
        out[1 + column] = 1;
        out[1 + 2 * column] = qint32(GetOutputBitSize() / 8);
        out[1 + 3 * column] = qint32(GetOutputByteSize());
        out[0] = 1;
    }
}

namespace {

uint treeBits(CUnknown* module, bool input)
{
    if (!module)
        return 0;
    uint bits = input ? module->GetInputBitSize() : module->GetOutputBitSize();
    for (CUnknown* child : module->ChildObjects())
        for (CUnknown* grandchild : child->ChildObjects())
            for (CUnknown* third : grandchild->ChildObjects())
                if (third->inherits("CDPModule"))
                    bits += input ? third->GetInputBitSize() : third->GetOutputBitSize();
    return bits;
}

}  // namespace

uint GetTreeInputBitSize(CUnknown* module)
{
    return treeBits(module, true);
}

uint GetTreeOutputBitSize(CUnknown* module)
{
    return treeBits(module, false);
}

void HWRecycleIOAreas(qint32 inputBitOffset, qint32 inputBitSize, qint32 outputBitOffset, qint32 outputBitSize)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    const struct {
        qint32 offset, size;
        quint8 area;
    } areas[] = {{inputBitOffset, inputBitSize, 1}, {outputBitOffset, outputBitSize, 2}};
    for (const auto& a : areas) {
        if (a.offset == -1 || a.size == 0)
            continue;
        tagOffsetMemoryInfo block;
        block.ulSize = quint32(a.size / 8);
        block.ulOffset = quint32(a.offset / 8);
        hw->RecycleOffset(0, block, a.area);
    }
}
