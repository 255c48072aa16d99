#include "support/AllocationCounter.h"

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

void* allocate (std::size_t size)
{
    if (! TULO_COUNT_MALLOC)
        ++threadAllocations;
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (! TULO_COUNT_MALLOC)
        ++threadAllocations;
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = (size + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr)
    {
        if (! TULO_COUNT_MALLOC)
            ++threadDeallocations;
        std::free (p);
    }
}
} // namespace

#if TULO_COUNT_MALLOC
// JUCE's buffers (HeapBlock) allocate with malloc, not operator new: replace the C allocator
// too, forwarding to glibc's own, so that those allocations count as well.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        ++threadAllocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        ++threadAllocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        ++threadAllocations;
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        ++threadAllocations;
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        ++threadAllocations;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        ++threadAllocations;
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        *result = __libc_memalign (alignment, size);
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }

    void free (void* p)
    {
        if (p != nullptr)
            ++threadDeallocations;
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
      deallocationsAtStart (threadDeallocations)
{
}

AllocationCounter::~AllocationCounter() = default;

bool AllocationCounter::countsMalloc() noexcept { return TULO_COUNT_MALLOC != 0; }

std::size_t AllocationCounter::allocations() const noexcept { return threadAllocations - allocationsAtStart; }
std::size_t AllocationCounter::deallocations() const noexcept { return threadDeallocations - deallocationsAtStart; }
} // namespace tulo::test
