#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr quint64 kAlign = vp::xcg::detail::kArenaAlign;
constexpr quint64 kChunkBytes = quint64(1) << 20;
// What a reset keeps for the next compile: memory the system has handed
// over already is written much faster than fresh pages (a large POU's
// tree touches tens of megabytes), so the next compile of the same size
// costs no page faults.
constexpr quint64 kKeepBytes = quint64(64) << 20;

struct Chunk {
    unsigned char* memory;
    quint64 size;
    quint64 used;
    quint64 dirty = 0;  // a kept chunk: the bytes to zero before it is handed out again
};

// The lists live as long as the process (never destroyed), so the chunks
// they hold stay reachable to the end and are never taken for a leak.
std::mutex g_mutex;
std::vector<Chunk>& g_chunks = *new std::vector<Chunk>;  // handing out; the last one is filled
std::vector<Chunk>& g_spare = *new std::vector<Chunk>;   // kept by a reset, zeroed, of the standard size
quint64 g_inUse = 0;

}  // namespace

void* XcgApplyMemory(unsigned bytes)
{
    const quint64 rounded = (quint64(bytes ? bytes : 1) + kAlign - 1) / kAlign * kAlign;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (rounded > vp::xcg::Arena::kCapBytes - g_inUse)
        return nullptr;
    if (g_chunks.empty() || g_chunks.back().size - g_chunks.back().used < rounded) {
        if (rounded <= kChunkBytes && !g_spare.empty()) {
            Chunk chunk = g_spare.back();
            g_spare.pop_back();
            std::memset(chunk.memory, 0, static_cast<size_t>(chunk.dirty));
            chunk.dirty = 0;
            g_chunks.push_back(chunk);
        } else {
            // calloc: fresh chunks come zeroed (and large ones cost nothing until touched).
            const quint64 size = rounded > kChunkBytes ? rounded : kChunkBytes;
            auto* memory = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(size)));
            if (!memory)
                return nullptr;
            g_chunks.push_back(Chunk{memory, size, 0, 0});
        }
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
    quint64 kept = quint64(g_spare.size()) * kChunkBytes;
    for (Chunk& chunk : g_chunks) {
        if (chunk.size == kChunkBytes && kept + chunk.size <= kKeepBytes) {
            // Zeroed when it is taken again: a reset costs nothing per byte.
            chunk.dirty = chunk.used;
            chunk.used = 0;
            g_spare.push_back(chunk);
            kept += chunk.size;
        } else {
            std::free(chunk.memory);
        }
    }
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
