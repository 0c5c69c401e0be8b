// The text screen of a POSIX shell: standard output, and "cls" done with the
// terminal's own clear sequence from terminfo (no command interpreter is
// spawned). When standard output is not a terminal nothing is cleared, so a
// pipe or a file receives exactly what the demo prints.
#pragma once

#include <string_view>

namespace ringzoom {

void clear_terminal_screen();
// False when the text could not all be written (a full disk, a closed pipe).
bool write_standard_output(std::string_view text);

// What the demo's shells print through: standard output, remembering a
// failure so that the program can report it rather than end with status 0.
class StandardOutput {
public:
    void print(std::string_view text);
    // The demo's status, unless the output failed: then one line on standard
    // error and status 1 (a lost credits text is no success).
    int final_status(int demo_status) const;

private:
    int error_ = 0;  // errno of the first failure
};

}  // namespace ringzoom
