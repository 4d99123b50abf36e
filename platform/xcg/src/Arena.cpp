#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr quint64 kAlign = vp::xcg::detail::kArenaAlign;
constexpr quint64 kChunkBytes = quint64(1) << 20;

struct Chunk {
    unsigned char* memory;
    quint64 size;
    quint64 used;
};

std::mutex g_mutex;
std::vector<Chunk> g_chunks;
quint64 g_inUse = 0;

}  // namespace

void* XcgApplyMemory(unsigned bytes)
{
    const quint64 rounded = (quint64(bytes ? bytes : 1) + kAlign - 1) / kAlign * kAlign;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (rounded > vp::xcg::Arena::kCapBytes - g_inUse)
        return nullptr;
    if (g_chunks.empty() || g_chunks.back().size - g_chunks.back().used < rounded) {
        // calloc: fresh chunks come zeroed (and large ones cost nothing until touched).
        const quint64 size = rounded > kChunkBytes ? rounded : kChunkBytes;
        auto* memory = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(size)));
        if (!memory)
            return nullptr;
        g_chunks.push_back(Chunk{memory, size, 0});
    }
    Chunk& chunk = g_chunks.back();
    void* p = chunk.memory + chunk.used;
    chunk.used += rounded;
    g_inUse += rounded;
    return p;
}

namespace vp::xcg {

void Arena::reset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const Chunk& chunk : g_chunks)
        std::free(chunk.memory);
    g_chunks.clear();
    g_inUse = 0;
}

quint64 Arena::bytesInUse()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_inUse;
}

namespace detail {

std::vector<ArenaSpan> arenaSpans()
{
    std::vector<ArenaSpan> spans;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        spans.reserve(g_chunks.size());
        for (const Chunk& chunk : g_chunks)
            if (chunk.used > 0)
                spans.push_back(ArenaSpan{reinterpret_cast<quintptr>(chunk.memory), chunk.used});
    }
    std::sort(spans.begin(), spans.end(), [](const ArenaSpan& a, const ArenaSpan& b) { return a.base < b.base; });
    return spans;
}

}  // namespace detail

}  // namespace vp::xcg

void CObjMemFile::append(const void* data, int size)
{
    if (data && size > 0)
        m_bytes.append(static_cast<const char*>(data), size);
}
