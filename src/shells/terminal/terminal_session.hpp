// The demo in a text terminal, for when there is no window system but
// standard output is a terminal (over SSH, on a console), or when asked
// (--terminal): then on standard output if it is a terminal, else on the
// controlling terminal (standard output still gets the credits), the keys
// read from that same terminal whatever standard input is. With no
// terminal at all, one line and status 1.
//
// Mode 13h is the terminal's alternate screen with the cursor hidden and
// echo and line mode off; each refresh hands the latest frame to a writer
// thread, which sends only the changed cells, a whole frame in one write
// where the terminal has room (through a non-blocking descriptor of its own,
// so a terminal that stops reading never hangs the demo or its exit). A
// frame the terminal cannot take in time is dropped (the newest wins), so a
// slow terminal never slows the 70.086 Hz animation. Mode 03h puts the
// terminal back as it was. The key test only peeks at standard input, so the
// key that ends the demo is left for the shell. Ctrl-C and SIGTERM end the
// demo like a key; SIGHUP, SIGQUIT and every other signal whose default
// ends the process restore the terminal, then end it (terminal_tty.hpp).
// Ctrl-Z gives the terminal back to the shell as it was while the demo is
// stopped; `fg` takes it again.
//
// Where the terminal shows images (it is asked, with a short timeout: a
// terminal that does not answer gets cells), the exact frame is shown as a
// Sixel or kitty image instead (image_encoder.hpp). Each image is followed
// by a status request, and the next is sent only once the terminal has
// answered it, so a slow terminal or link gets fewer frames, never a queue
// of them; the animation's clock is not slowed. An image goes in one
// blocking write on a descriptor of its own (cheaper than many small
// non-blocking ones); when the demo ends meanwhile, a signal to the writer
// cuts that write short and the rest goes, or is given up on, as above
// (frame_writer.hpp). Then the answers come in with the keys, so the input
// is read, not peeked at: the key that ends the demo is taken.
#pragma once

#include "driver/dos_services.hpp"
#include "vga/virtual_vga.hpp"

namespace ringzoom {

// How the picture is drawn: as an image where the terminal shows images
// (asked at the start: kitty's protocol first, then Sixel), else in cells;
// or as forced.
enum class TerminalImages { automatic, sixel, kitty, cells };

// Runs the whole demo in the terminal; returns the exit status.
int run_demo_in_terminal(TerminalImages images = TerminalImages::automatic);

}  // namespace ringzoom
