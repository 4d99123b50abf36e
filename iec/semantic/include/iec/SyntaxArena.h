#pragma once
// The blocks the syntax elements of one parse are cut from. A parse makes
// about ten elements per line of text and frees them all together when the
// next parse of the POU starts; one heap block per element made both the
// making and the freeing cost more than the parse's own work.
//
// While a Scope of an arena is open on a thread, every syntax element made
// on that thread is cut from the arena's blocks. An element is still deleted
// with delete, which runs its destructor at once; the blocks are freed when
// the arena is closed (destroyed) and the last element cut from it is gone,
// whichever comes last. So a tree may outlive its parse, and a subtree may
// outlive the rest of its tree (it keeps the parse's blocks).
//
// Threads: an arena is filled by the thread that opened its scope. The
// elements of one arena are deleted by one thread at a time, and not while
// another thread still makes elements in it.

#include <cstddef>

namespace vp::iec {

class SyntaxArena {
public:
    SyntaxArena();
    // Closes the arena; its blocks stay until its last element is deleted.
    ~SyntaxArena();
    SyntaxArena(const SyntaxArena&) = delete;
    SyntaxArena& operator=(const SyntaxArena&) = delete;

    // Elements and texts cut from this arena and not given back yet.
    int livePieces() const;

    // Makes the arena the one the elements made on this thread are cut from,
    // until the scope ends (the arena that was current before is current again).
    class Scope {
    public:
        explicit Scope(SyntaxArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void* m_previous;
    };

    // Memory for an element of size bytes (8-byte aligned): from the current
    // arena, else from the heap. Never null (throws std::bad_alloc).
    static void* allocate(std::size_t size);
    // Gives back what allocate gave for size bytes.
    static void release(void* p, std::size_t size) noexcept;
    // A copy of a NUL-terminated text cut from the current arena, which it
    // keeps like an element until releaseText; null when no arena is
    // current (or text is null).
    static char* copyText(const char* text);
    static void releaseText(char* text) noexcept;

    struct Pool;

private:
    Pool* m_pool;
};

}  // namespace vp::iec
