/*
 * One process-wide atomic flag, false until noted and never cleared afterwards.
 */
#include "host/standard_output.hpp"

#include <atomic>

namespace ringzoom {

namespace {
std::atomic<bool> g_closed{false};
}  // namespace

void note_standard_output_closed() { g_closed = true; }
bool standard_output_closed() { return g_closed; }

}  // namespace ringzoom
