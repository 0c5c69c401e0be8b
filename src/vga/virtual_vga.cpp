#include "vga/virtual_vga.hpp"

#include <algorithm>

#include "vga/retrace_timing.hpp"

namespace ringzoom {

VirtualVga::VirtualVga(Clock& clock) : clock_(clock) {}

void VirtualVga::int10h(std::uint16_t ax) {
    const std::uint8_t function = ax >> 8;
    if (function != 0x00) return;  // only "set video mode" is modelled
    // The refresh under way when the mode changes is still shown, so a frame
    // presented just before the switch back to text is seen whole.
    const std::int64_t now = status_sample_ns_ ? std::max(seen_now_ns(), *status_sample_ns_) : seen_now_ns();
    const std::int64_t refresh = retrace_timing::refresh_at_ns(now);
    scan_out(refresh);
    mode_ = static_cast<std::uint8_t>(ax & 0x7F);
    if (!(ax & 0x80)) window_.fill(0);  // AL bit 7 keeps display memory
    dac_.fill(0);
    dac_write_index_ = 0;
    dac_component_ = 0;
    // Refreshes before the mode set showed another mode: none was missed.
    last_scanned_refresh_ = std::max(last_scanned_refresh_, refresh - 1);
    if (monitor_) monitor_->mode_changed(*this);
}

void VirtualVga::out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case DAC_WRITE_INDEX_PORT:
        dac_write_index_ = value;
        dac_component_ = 0;
        break;
    case DAC_DATA_PORT:
        dac_[dac_write_index_ * 3 + dac_component_] = value & 0x3F;
        if (++dac_component_ == 3) {
            dac_component_ = 0;
            dac_write_index_ = (dac_write_index_ + 1) & 0xFF;
        }
        break;
    default:
        break;  // other ports are not modelled
    }
}

std::uint8_t VirtualVga::in(std::uint16_t port) {
    if (port != INPUT_STATUS_1_PORT) return 0xFF;
    const std::int64_t t = status_sample_ns_ ? *status_sample_ns_ : seen_now_ns();
    status_sample_ns_.reset();
    last_read_ns_ = t;
    // A whole refresh went by with no idle in it (a wait that began just
    // before a retrace read it begun without sleeping): what display memory
    // holds now is what that refresh showed. The refresh under way is left
    // to the next idle, as usual.
    scan_out(retrace_timing::refresh_at_ns(t) - 1);
    return retrace_timing::in_vertical_retrace(t) ? VRETRACE_BIT : 0;
}

std::int64_t VirtualVga::seen_now_ns() {
    const std::int64_t now = clock_.now_ns();
    return last_read_ns_ ? std::max(now, *last_read_ns_) : now;
}

void VirtualVga::scan_out(std::int64_t refresh) {
    if (monitor_ && mode_ == MODE_13H && refresh > last_scanned_refresh_) {
        last_scanned_refresh_ = refresh;
        monitor_->scan_out(*this);
    }
}

bool VirtualVga::idle() {
    // The status is due to change after the moment the program last saw it:
    // its last read, or a sample still pending from a previous idle. Not
    // "now": time spent since (a late wake-up, a slow scan-out) must not
    // skip a change it has not seen, such as the end of a sync pulse.
    const std::int64_t seen = status_sample_ns_ ? *status_sample_ns_
                              : last_read_ns_   ? *last_read_ns_
                                                : clock_.now_ns();
    // The refresh scanned out is the one of that moment too: if "now" has
    // already passed the next retrace, that refresh is still to come for the
    // program, which will present its frame there after reading the retrace.
    scan_out(retrace_timing::refresh_at_ns(seen));
    const std::int64_t deadline = retrace_timing::next_status_change_ns(seen);
    clock_.sleep_until_ns(deadline);
    status_sample_ns_ = deadline;
    return true;
}

}  // namespace ringzoom
