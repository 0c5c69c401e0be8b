// libFuzzer target: the production kernels (each set of vector kernels and
// the portable ones) must give the reference's bytes for any input. The
// input is read as x1, y1, x2, y2 (16-bit), then angle and zoom (float bit
// patterns; where the zoom's lowest bit is set, both mapped into the fixed-
// point rotozoomer's range instead), then bytes for the source frame
// (repeated).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effects/kernel_choice.hpp"
#include "effects/rings.hpp"
#include "effects/rotozoom.hpp"

using namespace ringzoom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int16_t centres[4] = {};
    float angle = 0, zoom = 1;
    std::size_t at = 0;
    auto take = [&](void* out, std::size_t bytes) {
        if (at + bytes > size) return;
        std::memcpy(out, data + at, bytes);
        at += bytes;
    };
    take(centres, sizeof centres);
    std::uint32_t angle_bits = 0, zoom_bits = 0x3F800000;  // 1.0f
    take(&angle_bits, sizeof angle_bits);
    take(&zoom_bits, sizeof zoom_bits);
    if (zoom_bits & 1) {
        // Half the inputs where the fixed-point rotozoomer and its margins
        // are: |zoom| below 6, any angle of a turn or so.
        angle = -4.0f + 8.0f * static_cast<float>(angle_bits >> 8) / 16777216.0f;
        zoom = -6.0f + 12.0f * static_cast<float>(zoom_bits >> 8) / 16777216.0f;
    } else {
        std::memcpy(&angle, &angle_bits, sizeof angle);
        std::memcpy(&zoom, &zoom_bits, sizeof zoom);
    }

    static Frame fast, slow, src;
    // Every set of kernels (those the processor lacks fall back to the next).
    constexpr KernelChoice EVERY_SET[] = {KernelChoice::avx512, KernelChoice::avx2, KernelChoice::sse41,
                                     KernelChoice::portable, KernelChoice::scalar};
    render_rings_reference(slow, centres[0], centres[1], centres[2], centres[3]);
    for (KernelChoice choice : EVERY_SET) {
        choose_kernels(choice);
        render_rings(fast, centres[0], centres[1], centres[2], centres[3]);
        if (fast != slow) std::abort();
    }

    if (at < size) {
        for (std::size_t i = 0; i < FRAME_BYTES; ++i) src[i] = data[at + i % (size - at)] ^ static_cast<std::uint8_t>(i);
    } else {
        src = slow;
    }
    rotozoom_reference(src, slow, angle, zoom);
    for (KernelChoice choice : EVERY_SET) {
        choose_kernels(choice);
        rotozoom(src, fast, angle, zoom);
        if (fast != slow) std::abort();
    }
    choose_kernels(KernelChoice::fastest);
    return 0;
}
