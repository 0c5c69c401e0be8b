// Whether standard output was closed when the program started (a shell's
// `>&-`): it has been opened on /dev/null since (so that no file the
// program opens takes descriptor 1 and receives its text), and what goes
// there is lost: each program says so, and ends with status 1, as when the
// text could not be written at all.
#pragma once

namespace ringzoom {

void note_standard_output_closed();
bool standard_output_closed();

}  // namespace ringzoom
