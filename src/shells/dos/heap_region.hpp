// A first-fit heap over one region of memory: blocks laid end to end, each
// behind a 16-byte header that knows its own size and its lower neighbour's,
// so a freed block merges with free neighbours on both sides. Blocks are
// 16-byte aligned. The DOS program's heap is one over extended memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ringzoom::dos {

class HeapRegion {
public:
    // [begin, end); a region too small for one header gives an empty heap.
    void init(std::uint8_t* begin, std::uint8_t* end);
    void* allocate(std::size_t bytes);  // null when no free block is big enough
    void release(void* block);          // null is allowed

private:
    struct Header;
    Header* next_of(Header* h) const;

    std::uint8_t* begin_ = nullptr;
    std::uint8_t* end_ = nullptr;
};

}  // namespace ringzoom::dos
