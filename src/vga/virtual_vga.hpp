// A small virtual VGA adapter: just what mode 13h output needs (the ports
// and services of vga_adapter.hpp), modelled as a card would behave:
//
//   INT 10h, AH=00h   setting a mode clears display memory and the DAC
//                     (unless AL bit 7 asks to keep the memory).
//   port 3C9h         the top two bits of a DAC write are ignored; 255
//                     wraps to 0 as the index moves on.
//   port 3DAh         bit 3 set during vertical retrace, 2 lines of every
//                     449 (see retrace_timing.hpp).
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
#include "vga/vga_adapter.hpp"

namespace ringzoom {

class VirtualVga;

class Monitor {
public:
    virtual ~Monitor() = default;
    virtual void mode_changed(const VirtualVga& vga) = 0;
    // Called at most once per refresh, after the retrace that began it.
    virtual void scan_out(const VirtualVga& vga) = 0;
};

class VirtualVga final : public VgaAdapter {
public:
    explicit VirtualVga(Clock& clock);

    void attach(Monitor* monitor) { monitor_ = monitor; }

    void int10h(std::uint16_t ax) override;
    void out(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t in(std::uint16_t port) override;
    // Sleeps until the status is due to change (see above); its retraces
    // always come, so it never gives up.
    bool idle() override;

    Frame& window() override { return window_; }  // linear address A0000h
    const Frame& window() const { return window_; }
    const Palette& dac() const { return dac_; }
    std::uint8_t mode() const { return mode_; }
    Clock& clock() { return clock_; }

private:
    // Shows refresh n on the monitor, once, if it is later than the last shown.
    void scan_out(std::int64_t refresh);
    // Now, as the program sees it: never before a status it has read. A
    // sleep may end a little before its deadline (a browser's timers and
    // coarse clock), yet the status was read as of the deadline; time read
    // afterwards must not run back from it.
    std::int64_t seen_now_ns();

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
