// The DOS program's heap allocator, on an ordinary buffer here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "shells/dos/heap_region.hpp"

namespace ringzoom::dos {
namespace {

// Drives HeapRegion through allocate and release alone, judging it by the addresses and nulls it
// returns. Region owns the buffer, and gives the heap exactly the requested number of bytes at a
// chosen offset from a 16-byte boundary. With the cost of a block known, a test can size a region
// so that a given request must just fit or just fail. Merging is proved by asking for one block
// that only a joined hole could hold.
struct Region {
    explicit Region(std::size_t bytes, std::size_t misalign = 0) : memory(bytes + 64) {
        // Rounding up skips at most 15 bytes and misalign adds at most 15 here, so the 64 spare
        // bytes cover both.
        begin = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(memory.data()) + 15) & ~std::uintptr_t{15}) + misalign;
        heap.init(begin, begin + bytes);
    }
    bool inside(const void* block, std::size_t bytes) const {
        const auto* p = static_cast<const std::uint8_t*>(block);
        return p >= begin && p + bytes <= begin + (memory.size() - 64);
    }
    std::vector<std::uint8_t> memory;
    std::uint8_t* begin;
    HeapRegion heap;
};

// Each block costs its size rounded up to 16, plus a 16-byte header.
constexpr std::size_t cost(std::size_t bytes) { return 16 + (bytes + 15) / 16 * 16; }

TEST(DosHeap, TheDemosBlocksFitExactlyAndOneByteLessFailsTheLast) {
    const std::size_t all = 3 * cost(64000) + cost(768);
    Region exact(all);
    for (const std::size_t bytes : {64000, 64000, 64000, 768}) EXPECT_NE(exact.heap.allocate(bytes), nullptr);
    EXPECT_EQ(exact.heap.allocate(1), nullptr);

    // The three large blocks take 3 * 64016 = 192048 of the 192816 usable bytes. That leaves 768,
    // where the last block needs 784 with its header.
    Region short_by_one(all - 1);  // loses a 16-byte unit to alignment
    for (int i = 0; i < 3; ++i) EXPECT_NE(short_by_one.heap.allocate(64000), nullptr);
    EXPECT_EQ(short_by_one.heap.allocate(768), nullptr);
}

TEST(DosHeap, BlocksAreAlignedDisjointAndInsideEvenFromAMisalignedStart) {
    for (const std::size_t misalign : {0, 1, 7, 15}) {
        Region region(4096, misalign);
        std::vector<std::pair<std::uint8_t*, std::size_t>> blocks;
        for (std::size_t bytes = 0; bytes < 200; bytes += 13) {
            auto* p = static_cast<std::uint8_t*>(region.heap.allocate(bytes));
            if (!p) break;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            EXPECT_TRUE(region.inside(p, bytes));
            blocks.emplace_back(p, bytes);
        }
        // All 16 sizes cost under 2 KB of the 4 KB; this keeps an early null from leaving the
        // checks below with little to compare.
        ASSERT_GT(blocks.size(), 10u);
        // Pairs sort by address first, so comparing neighbours is enough to prove all blocks
        // disjoint.
        std::sort(blocks.begin(), blocks.end());
        for (std::size_t i = 1; i < blocks.size(); ++i)
            EXPECT_LE(blocks[i - 1].first + blocks[i - 1].second, blocks[i].first);
    }
}

TEST(DosHeap, FreedNeighboursMergeBothWays) {
    Region region(3 * cost(1000));
    void* a = region.heap.allocate(1000);
    void* b = region.heap.allocate(1000);
    void* c = region.heap.allocate(1000);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(region.heap.allocate(1), nullptr);
    region.heap.release(a);
    region.heap.release(c);
    EXPECT_EQ(region.heap.allocate(2000), nullptr);  // two holes, not one
    region.heap.release(b);                          // merges with both
    // 3 * 1024 - 16 = 3056 bytes plus one header is the whole region, so one unmerged boundary
    // would make this fail.
    void* whole = region.heap.allocate(3 * cost(1000) - 16);
    EXPECT_EQ(whole, a);
}

TEST(DosHeap, EdgesOfTheInterface) {
    Region region(1024);
    void* zero1 = region.heap.allocate(0);
    void* zero2 = region.heap.allocate(0);
    EXPECT_TRUE(zero1 && zero2 && zero1 != zero2);
    EXPECT_EQ(region.heap.allocate(std::size_t{1} << 31), nullptr);
    // SIZE_MAX + 15 wraps round to 14, so a size rounded up before being checked would look tiny.
    EXPECT_EQ(region.heap.allocate(SIZE_MAX), nullptr);
    region.heap.release(nullptr);

    Region tiny(16);  // no room for a header and a byte: every request fails
    EXPECT_EQ(tiny.heap.allocate(0), nullptr);
    HeapRegion never_initialised;
    EXPECT_EQ(never_initialised.allocate(1), nullptr);
}

TEST(DosHeap, RandomUseNeverOverlapsAndFreeingAllGivesTheWholeRegionBack) {
    const std::size_t bytes = 1 << 16;
    Region region(bytes);
    std::mt19937 random(12345);
    std::vector<std::pair<std::uint8_t*, std::size_t>> live;
    for (int step = 0; step < 20000; ++step) {
        // Two steps in three allocate, so the region fills up and refusals occur too; a null is
        // simply skipped.
        if (live.empty() || random() % 3 != 0) {
            const std::size_t size = random() % 3000;
            if (auto* p = static_cast<std::uint8_t*>(region.heap.allocate(size))) {
                for (const auto& [q, n] : live) ASSERT_TRUE(p + size <= q || q + n <= p) << "step " << step;
                std::fill(p, p + size, static_cast<std::uint8_t>(step));
                live.emplace_back(p, size);
            }
        } else {
            const std::size_t i = random() % live.size();
            const auto [p, n] = live[i];
            // Each block was filled with a single value, so a differing byte means something else
            // wrote there. An empty block skips the loop and p[0] is not read.
            for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(p[k], p[0]) << "a block was overwritten";
            region.heap.release(p);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (const auto& [p, n] : live) region.heap.release(p);
    // Succeeds only if the frees, in no address order, left a single hole of 65536 bytes.
    EXPECT_NE(region.heap.allocate(bytes - 16), nullptr);
}

}  // namespace
}  // namespace ringzoom::dos
