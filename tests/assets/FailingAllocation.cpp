// The program's own operator new and delete, over malloc and free, refusing the one
// size a FailingAllocation names.
#include "tests/assets/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Plain, array and nothrow new all go through take, which asks refuse about the size and otherwise
// uses malloc. The settings are shared by the whole program, so a second live FailingAllocation
// would replace the first one's size, and the end of either stops the failures.
std::atomic<size_t> failingBytes{0}; // 0: nothing fails
std::atomic<bool> nothrowOnly{false};
std::atomic<int> refused{0};

bool refuse(size_t bytes, bool nothrow)
{
    // With nothrowOnly set, a throwing new of the same size still succeeds.
    if (bytes == 0 || bytes != failingBytes.load() || (nothrowOnly.load() && !nothrow))
        return false;
    ++refused;
    return true;
}

void* take(size_t bytes, bool nothrow)
{
    if (refuse(bytes, nothrow))
        return nullptr;
    // malloc(0) may return null, which takeOrThrow would treat as a failure.
    return std::malloc(bytes ? bytes : 1);
}

void* takeOrThrow(size_t bytes)
{
    if (void* p = take(bytes, false))
        return p;
    throw std::bad_alloc();
}

} // namespace

FailingAllocation::FailingAllocation(size_t bytes, Kind kind)
{
    refused = 0;
    nothrowOnly = kind == nothrowNewOnly;
    // Set last, because a nonzero size is what starts the refusals.
    failingBytes = bytes;
}

FailingAllocation::~FailingAllocation()
{
    failingBytes = 0;
}

int FailingAllocation::failures()
{
    return refused.load();
}

void* operator new(size_t bytes) { return takeOrThrow(bytes); }
void* operator new[](size_t bytes) { return takeOrThrow(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return take(bytes, true); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return take(bytes, true); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
