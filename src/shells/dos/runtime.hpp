// The DOS program's heap: the extended memory above the program's stack,
// handed out first-fit in 16-byte units. malloc, free, new and delete all
// use it, so the demo's four blocks and the kernels' tables share one heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ringzoom::dos {

void heap_init(std::uint32_t begin, std::uint32_t end);
void* heap_allocate(std::size_t bytes);  // null when it has too little
void heap_release(void* block);

}  // namespace ringzoom::dos
