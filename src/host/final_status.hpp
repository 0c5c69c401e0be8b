// The exit status of a shell that prints the demo's text (every shell with
// a text screen: the window, the terminal, Windows, DOS): the demo's own,
// 255 for its -1 as every system shows it, unless the text could not be
// written; then 1 where the demo would have said 0: a lost credits text is
// no success. The shell says why, in one line of its own.
#pragma once

namespace ringzoom {

constexpr int final_status(int demo_status, bool text_lost) {
    const int status = demo_status & 0xFF;
    return text_lost && status == 0 ? 1 : status;
}

}  // namespace ringzoom
