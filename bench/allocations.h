#pragma once
// Heap allocations made by this process so far: every malloc, calloc and
// realloc (operator new and Qt's containers end there too).
#include <cstdint>

namespace bench {
std::uint64_t allocations();
}
