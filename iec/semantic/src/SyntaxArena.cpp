#include <iec/SyntaxArena.h>

#include <QtGlobal>

#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace vp::iec {

namespace {

// Every piece starts with the pool it was cut from (null: a heap block of
// its own), so that delete finds where it goes back to.
constexpr std::size_t kHeader = sizeof(void*);
constexpr std::size_t kAlign = 8;
// Blocks grow from small (a short text makes a few elements) to a size the
// allocator still serves from its heap.
constexpr std::size_t kFirstBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 64 * 1024;

std::size_t roundUp(std::size_t size)
{
    return (size + kAlign - 1) & ~(kAlign - 1);
}

struct Block {
    Block* older;
    std::size_t size;  // of the whole block, this header included
};
constexpr std::size_t kBlockHeader = (sizeof(Block) + kAlign - 1) & ~(kAlign - 1);

}  // namespace

struct SyntaxArena::Pool {
    int live = 0;       // pieces cut and not given back
    bool open = true;   // the arena has not been closed
    Block* newest = nullptr;
    char* next = nullptr;  // free space of the newest block
    char* end = nullptr;
    std::size_t nextBlock = kFirstBlock;

    void grow(std::size_t need)
    {
        std::size_t size = nextBlock;
        if (size < kBlockHeader + need)
            size = kBlockHeader + need;
        if (nextBlock < kLargestBlock)
            nextBlock *= 2;
        auto* block = static_cast<Block*>(std::malloc(size));
        if (!block)
            throw std::bad_alloc();
        block->older = newest;
        block->size = size;
        newest = block;
        next = reinterpret_cast<char*>(block) + kBlockHeader;
        end = reinterpret_cast<char*>(block) + size;
        // Unused space and deleted elements are poisoned, so that the
        // sanitizer reports a use of an element after its delete.
        ASAN_POISON_MEMORY_REGION(next, std::size_t(end - next));
    }

    static void destroy(Pool* pool)
    {
        for (Block* block = pool->newest; block;) {
            Block* older = block->older;
            ASAN_UNPOISON_MEMORY_REGION(block, block->size);
            std::free(block);
            block = older;
        }
        delete pool;
    }
};

namespace {

// Read at every element and text a parse makes: the initial-exec model
// reaches it in one instruction instead of a call into the dynamic linker
// (the library is linked into the program, never loaded later).
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local SyntaxArena::Pool* t_current = nullptr;

}  // namespace

SyntaxArena::SyntaxArena() : m_pool(new Pool) {}

SyntaxArena::~SyntaxArena()
{
    Q_ASSERT(t_current != m_pool);  // a scope of the arena is still open
    m_pool->open = false;
    if (m_pool->live == 0)
        Pool::destroy(m_pool);
}

int SyntaxArena::livePieces() const
{
    return m_pool->live;
}

SyntaxArena::Scope::Scope(SyntaxArena& arena) : m_previous(t_current)
{
    t_current = arena.m_pool;
}

SyntaxArena::Scope::~Scope()
{
    t_current = static_cast<Pool*>(m_previous);
}

void* SyntaxArena::allocate(std::size_t size)
{
    const std::size_t need = kHeader + roundUp(size);
    Pool* pool = t_current;
    if (!pool) {
        void* raw = std::malloc(need);
        if (!raw)
            throw std::bad_alloc();
        *static_cast<Pool**>(raw) = nullptr;
        return static_cast<char*>(raw) + kHeader;
    }
    if (std::size_t(pool->end - pool->next) < need)
        pool->grow(need);
    char* raw = pool->next;
    pool->next += need;
    ++pool->live;
    ASAN_UNPOISON_MEMORY_REGION(raw, need);
    *reinterpret_cast<Pool**>(raw) = pool;
    return raw + kHeader;
}

char* SyntaxArena::copyText(const char* text)
{
    if (!t_current || !text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size));
    std::memcpy(copy, text, size);
    return copy;
}

void SyntaxArena::releaseText(char* text) noexcept
{
    if (!text)
        return;
#if defined(__SANITIZE_ADDRESS__)
    release(text, std::strlen(text) + 1);
#else
    // The size only tells the sanitizer what to poison; a tree's teardown
    // gives back a text for every second element.
    release(text, 1);
#endif
}

void SyntaxArena::release(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    char* raw = static_cast<char*>(p) - kHeader;
    Pool* pool = *reinterpret_cast<Pool**>(raw);
    if (!pool) {
        std::free(raw);
        return;
    }
    ASAN_POISON_MEMORY_REGION(p, roundUp(size));
    Q_ASSERT(pool->live > 0);
    if (--pool->live == 0 && !pool->open)
        Pool::destroy(pool);
}

}  // namespace vp::iec
