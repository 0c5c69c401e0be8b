/*
 * Hands out memory from one region by walking the headers from the bottom and taking the first
 * free block that fits. Sizes alone link the blocks, upward by size and downward by prev_size, so
 * a split or merge must also correct prev_size in the block above. Until init accepts a region,
 * allocate gives null.
 */
#include "shells/dos/heap_region.hpp"

namespace ringzoom::dos {

struct HeapRegion::Header {
    std::uint32_t size;       // bytes of the block, header included
    std::uint32_t prev_size;  // of the block below; 0 for the first
    std::uint32_t used;
    std::uint32_t pad;
};

namespace {
constexpr std::uint32_t HEADER = 16;
constexpr std::uint32_t MIN_SPLIT = 64;  // smaller remainders stay with the block
constexpr std::size_t LARGEST = 0x7FFF0000u;
}  // namespace

void HeapRegion::init(std::uint8_t* begin, std::uint8_t* end) {
    static_assert(sizeof(Header) == HEADER);
    // The start rounds up and the end down, so headers and the memory behind them stay 16-byte
    // aligned.
    const auto low = (reinterpret_cast<std::uintptr_t>(begin) + 15) & ~std::uintptr_t{15};
    const auto high = reinterpret_cast<std::uintptr_t>(end) & ~std::uintptr_t{15};
    begin_ = end_ = nullptr;
    if (high <= low || high - low <= HEADER || high - low > 0xFFFFFFF0u) return;
    begin_ = reinterpret_cast<std::uint8_t*>(low);
    end_ = reinterpret_cast<std::uint8_t*>(high);
    *reinterpret_cast<Header*>(begin_) = Header{static_cast<std::uint32_t>(high - low), 0, 0, 0};
}

HeapRegion::Header* HeapRegion::next_of(Header* h) const {
    std::uint8_t* next = reinterpret_cast<std::uint8_t*>(h) + h->size;
    return next < end_ ? reinterpret_cast<Header*>(next) : nullptr;
}

void* HeapRegion::allocate(std::size_t bytes) {
    if (!begin_ || bytes > LARGEST) return nullptr;
    // 100 bytes round up to 112, and the header makes 128; LARGEST keeps this sum within 32 bits.
    const std::uint32_t need = HEADER + ((static_cast<std::uint32_t>(bytes) + 15) & ~15u);
    for (Header* h = reinterpret_cast<Header*>(begin_); h; h = next_of(h)) {
        if (h->used || h->size < need) continue;
        // With need at 128, a block of 192 splits and leaves 64; one of 176 is given whole.
        if (h->size - need >= MIN_SPLIT) {
            auto* rest = reinterpret_cast<Header*>(reinterpret_cast<std::uint8_t*>(h) + need);
            *rest = Header{h->size - need, need, 0, 0};
            if (Header* after = next_of(rest)) after->prev_size = rest->size;
            h->size = need;
        }
        h->used = 1;
        return h + 1;
    }
    return nullptr;
}

void HeapRegion::release(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    h->used = 0;
    // Absorbed first, so a merge downward carries the combined size.
    if (Header* next = next_of(h); next && !next->used) h->size += next->size;
    if (h->prev_size) {
        auto* prev = reinterpret_cast<Header*>(reinterpret_cast<std::uint8_t*>(h) - h->prev_size);
        if (!prev->used) {
            prev->size += h->size;
            h = prev;
        }
    }
    if (Header* next = next_of(h)) next->prev_size = h->size;
}

}  // namespace ringzoom::dos
