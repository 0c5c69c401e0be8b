// Standard input, output and error, each kept a descriptor the program
// owns: one that was closed when the program started is opened on
// /dev/null, before anything else is opened (an X connection, a file) and
// takes its number, so that what is written there can never land in
// another file or a server's socket. A closed standard output is noted
// (host/standard_output.hpp): its text is lost, and said so.
#pragma once

namespace ringzoom {

// First thing in main().
void guard_standard_descriptors();

}  // namespace ringzoom
