// A small virtual VGA adapter: just what mode 13h output needs.
//
//   INT 10h, AH=00h   set video mode AL (03h 80x25 text, 13h 320x200x256).
//                     Setting a mode clears display memory and the DAC.
//   port 3C8h (write) DAC write index: the entry the next data writes fill.
//   port 3C9h (write) DAC data: red, green, blue in turn, 6 bits each (the
//                     top two bits are ignored); after every third write the
//                     index moves on by itself (255 wraps to 0).
//   port 3DAh (read)  Input Status 1: bit 3 (08h) set during vertical
//                     retrace, 2 lines of every 449 (see retrace_timing.hpp).
//   A0000h            the 64000-byte display memory window of mode 13h.
//
// The adapter keeps time on a Clock; time 0 is the start of retrace 0.
// A program that would spin on port 3DAh calls idle() in its loop instead:
// that sleeps until the status is due to change after the program's last
// read of it. The next status read is then taken at that exact deadline, as
// a spinning CPU would have seen it, so neither a late wake-up from the
// operating system nor a slow monitor ever misses the 63.6 us sync pulse
// or the end of it.
//
// A Monitor attached to the adapter shows what it holds: it hears of mode
// changes, and once per refresh (from idle) it may scan out the window
// through the DAC.
#pragma once

#include <cstdint>
#include <optional>

#include "ringzoom/types.hpp"
#include "vga/clock.hpp"

namespace ringzoom {

class VirtualVga;

class Monitor {
public:
    virtual ~Monitor() = default;
    virtual void mode_changed(const VirtualVga& vga) = 0;
    // Called at most once per refresh, after the retrace that began it.
    virtual void scan_out(const VirtualVga& vga) = 0;
};

class VirtualVga {
public:
    static constexpr std::uint16_t DAC_WRITE_INDEX_PORT = 0x3C8;
    static constexpr std::uint16_t DAC_DATA_PORT = 0x3C9;
    static constexpr std::uint16_t INPUT_STATUS_1_PORT = 0x3DA;
    static constexpr std::uint8_t VRETRACE_BIT = 0x08;
    static constexpr std::uint8_t MODE_TEXT_80X25 = 0x03;
    static constexpr std::uint8_t MODE_13H = 0x13;

    explicit VirtualVga(Clock& clock);

    void attach(Monitor* monitor) { monitor_ = monitor; }

    // BIOS video service, interrupt 10h, with the caller's AX.
    void int10h(std::uint16_t ax);

    void out(std::uint16_t port, std::uint8_t value);
    std::uint8_t in(std::uint16_t port);

    // What the CPU does in place of one more turn of a busy-wait on 3DAh.
    void idle();

    Frame& window() { return window_; }  // linear address A0000h
    const Frame& window() const { return window_; }
    const Palette& dac() const { return dac_; }
    std::uint8_t mode() const { return mode_; }
    Clock& clock() { return clock_; }

private:
    void scan_out_once_per_refresh();

    Clock& clock_;
    Monitor* monitor_ = nullptr;
    std::uint8_t mode_ = MODE_TEXT_80X25;
    Frame window_{};
    Palette dac_{};
    int dac_write_index_ = 0;  // entry being written
    int dac_component_ = 0;    // 0 red, 1 green, 2 blue
    std::optional<std::int64_t> status_sample_ns_;  // set by idle()
    std::optional<std::int64_t> last_read_ns_;      // when port 3DAh was last read
    std::int64_t last_scanned_refresh_ = -1;
};

}  // namespace ringzoom
