/*
 * Replaces the global operator new and delete with malloc and free, so that one allocation in a
 * chosen size range can be refused. The bounds and flags are atomics, shared by every thread that
 * allocates.
 */
#include "tests/support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace mojitan::testing {
namespace {
std::atomic<bool> armed{false}, failed{false};
std::atomic<std::size_t> lowest{0}, highest{0};
} // namespace

void failNextAllocation(std::size_t atLeast, std::size_t below) {
    lowest = atLeast;
    highest = below;
    failed = false;
    // Set last, so that an allocation that sees armed also sees the new bounds.
    armed = true;
}

bool allocationFailed() { return failed; }

} // namespace mojitan::testing

namespace {
void* allocate(std::size_t size) {
    using namespace mojitan::testing;
    // The exchange lets just one of several racing threads throw.
    if (armed && size >= lowest && size < highest && armed.exchange(false)) {
        failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory here.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
