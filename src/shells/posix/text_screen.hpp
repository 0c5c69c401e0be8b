// The text screen of a POSIX shell: standard output, and "cls" done with the
// terminal's own clear sequence from terminfo (no command interpreter is
// spawned). When standard output is not a terminal nothing is cleared, so a
// pipe or a file receives exactly what the demo prints.
#pragma once

#include <string_view>

namespace ringzoom {

void clear_terminal_screen();
void write_standard_output(std::string_view text);

}  // namespace ringzoom
