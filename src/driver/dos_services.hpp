// What the driver asks of the machine around it, besides the display:
// the text screen ("cls" and standard output), the keyboard status test,
// and the heap. Each shell supplies its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace ringzoom {

class DosServices {
public:
    virtual ~DosServices() = default;
    // Clears the text screen (where there is one to clear).
    virtual void clear_text_screen() = 0;
    // Writes to standard output, byte for byte.
    virtual void print(std::string_view text) = 0;
    // True when a key press is waiting; never removes it.
    virtual bool key_waiting() = 0;
};

// The general heap. allocate may report failure by returning null or by
// throwing std::bad_alloc; the driver treats both alike.
class Heap {
public:
    virtual ~Heap() = default;
    virtual void* allocate(std::size_t bytes) = 0;
    virtual void release(void* block) = 0;
};

class MallocHeap final : public Heap {
public:
    void* allocate(std::size_t bytes) override;
    void release(void* block) override;
};

}  // namespace ringzoom
