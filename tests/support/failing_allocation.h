#pragma once
// Running out of memory on demand, for the tests of what a program does then: the first
// allocation through operator new of a size within [atLeast, below) after failNextAllocation
// throws std::bad_alloc, as the allocator does when memory is exhausted. Link
// tests/support/failing_allocation.cpp into the test program (it replaces operator new).

#include <cstddef>

namespace mojitan::testing {

void failNextAllocation(std::size_t atLeast, std::size_t below);
bool allocationFailed();  // whether the armed allocation came and was refused

} // namespace mojitan::testing
