/*
 * Replaces the binary's global allocation functions with ones that keep running totals for each
 * thread and pass the work on to the C allocator. An AllocationCounter notes the totals when it is
 * made and reports the difference since. Counting happens at one layer only: in malloc and its
 * relatives where these are replaced, otherwise in operator new and delete. As operator new itself
 * calls malloc, counting in both would count each such block twice.
 */
#include "support/AllocationCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TULO_COUNT_MALLOC 0 // the sanitizers own malloc; count operator new only
#else
#define TULO_COUNT_MALLOC 1
#endif

namespace
{
// Plain thread-locals of the executable live in static TLS, so touching them inside malloc
// never allocates.
thread_local std::size_t threadAllocations = 0;
thread_local std::size_t threadDeallocations = 0;
// Signed, because a thread that frees blocks made by another can take its own level below zero.
thread_local long long threadBytes = 0;
thread_local long long threadPeakBytes = 0;

// Measures the usable size, not the size asked for, because a free is given only the pointer.
// Using the same measure both ways makes a block's two entries cancel out.
void noteAllocated (void* p) noexcept
{
    if (p == nullptr)
        return;
    threadBytes += static_cast<long long> (malloc_usable_size (p));
    threadPeakBytes = std::max (threadPeakBytes, threadBytes);
}

// Has to run before the block is really freed, since the size is looked up from the live block.
void noteFreed (void* p) noexcept
{
    if (p != nullptr)
        threadBytes -= static_cast<long long> (malloc_usable_size (p));
}

void* allocate (std::size_t size)
{
    if (! TULO_COUNT_MALLOC)
        ++threadAllocations;
    // malloc (0) may return null, which operator new must not do, so an empty request asks for one
    // byte.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
    {
        if (! TULO_COUNT_MALLOC)
            noteAllocated (p);
        return p;
    }
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (! TULO_COUNT_MALLOC)
        ++threadAllocations;
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires:
    // 100 bytes at 64 become 163 / 64 * 64 = 128. Size 0 stays 0 and is replaced by one alignment
    // unit.
    const auto rounded = (size + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
    {
        if (! TULO_COUNT_MALLOC)
            noteAllocated (p);
        return p;
    }
    throw std::bad_alloc();
}

// Memory from aligned_alloc is also given back with free, so the plain and aligned forms of delete
// can share this.
void release (void* p) noexcept
{
    if (p != nullptr)
    {
        if (! TULO_COUNT_MALLOC)
        {
            ++threadDeallocations;
            noteFreed (p);
        }
        std::free (p);
    }
}
} // namespace

#if TULO_COUNT_MALLOC
// JUCE's buffers (HeapBlock) allocate with malloc, not operator new: replace the C allocator
// too, forwarding to glibc's own, so that those allocations count as well.
extern "C"
{
    // The replacements below must call these names: calling malloc from within malloc would
    // recurse without end.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        ++threadAllocations;
        auto* p = __libc_malloc (size);
        noteAllocated (p);
        return p;
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        ++threadAllocations;
        auto* p = __libc_calloc (count, size);
        noteAllocated (p);
        return p;
    }

    // Adds one allocation and no deallocation, whether or not the block moves.
    void* realloc (void* p, std::size_t size)
    {
        ++threadAllocations;
        // Looked up before the call, because p may no longer be a valid block after it.
        const auto oldBytes = p != nullptr ? static_cast<long long> (malloc_usable_size (p)) : 0;
        auto* moved = __libc_realloc (p, size);
        if (moved == nullptr && size > 0)
            return moved; // the old block stays
        // A moved block and its old place both exist for a moment: the peak counts both.
        noteAllocated (moved);
        // Growing a block from 100 to 200 usable bytes takes the level up by 200, then down by
        // 100. With size 0 glibc frees the block and returns null, so only this subtraction takes
        // effect.
        threadBytes -= oldBytes;
        return moved;
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        ++threadAllocations;
        auto* p = __libc_memalign (alignment, size);
        noteAllocated (p);
        return p;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        ++threadAllocations;
        auto* p = __libc_memalign (alignment, size);
        noteAllocated (p);
        return p;
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        ++threadAllocations;
        // A power of two shares no bit with the number below it: 32 & 31 is 0, but 24 & 23 is 16,
        // so 24 is refused. The error is returned as a code, not left in errno.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        *result = __libc_memalign (alignment, size);
        noteAllocated (*result);
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* p)
    {
        if (p != nullptr)
            ++threadDeallocations;
        noteFreed (p);
        __libc_free (p);
    }
}
#endif

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The exception from allocate() must not leave a noexcept function, as that would end the
    // program; it becomes the null that callers of this form expect.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace tulo::test
{
AllocationCounter::AllocationCounter() noexcept
    : allocationsAtStart (threadAllocations),
      deallocationsAtStart (threadDeallocations),
      bytesAtStart (threadBytes)
{
    // Restarts the peak at the present level. If the thread holds 5000 bytes here, climbs to 8000
    // and falls to 6000, peakBytes() gives 3000.
    threadPeakBytes = threadBytes;
}

AllocationCounter::~AllocationCounter() = default;

bool AllocationCounter::countsMalloc() noexcept { return TULO_COUNT_MALLOC != 0; }

std::size_t AllocationCounter::allocations() const noexcept { return threadAllocations - allocationsAtStart; }
std::size_t AllocationCounter::deallocations() const noexcept { return threadDeallocations - deallocationsAtStart; }
long long AllocationCounter::peakBytes() const noexcept { return threadPeakBytes - bytesAtStart; }
} // namespace tulo::test
