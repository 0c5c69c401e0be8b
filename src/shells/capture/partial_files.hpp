// The temporary files that are being written, so that a signal that ends
// the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the
// real-time ones, a fault ...) removes them before the process ends by it
// (status 128 + n): a run that is stopped leaves no partial file behind.
#pragma once

namespace ringzoom {

// Sets the handlers (once); their default action follows the clean-up.
void remove_partial_files_on_signals();

// Makes a temporary file with mkstemp(pattern) and registers it, with the
// signals blocked in between so no signal can slip through; returns the
// descriptor, or -1 with errno set.
int make_partial_file(char* pattern);

// The file is renamed into place or removed: no longer the handlers' care.
void forget_partial_file(const char* path);

// For worker threads: the signals sent from outside go to the main thread,
// which writes the files, so none is handled between a file's creation and
// its registration.
void leave_signals_to_the_main_thread();

}  // namespace ringzoom
