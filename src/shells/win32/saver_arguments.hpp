// What Windows asks of a screen saver (ringzoom.scr), from its command line:
//   /s            show it, fullscreen
//   /p HWND       draw the preview in that window (the settings' monitor)
//   /c[:HWND]     its settings (owned by that window); also with no argument
// Case and separator vary (/S, -s, /p:1234, /c:1234, /p 1234): all are taken,
// as Windows' own savers take them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ringzoom {

struct SaverArguments {
    enum class Ask { show, preview, settings } ask = Ask::settings;
    std::uintptr_t window = 0;  // /p's window, /c's owner (0: none)
    std::string mistake;        // "": understood; else the line to say
};

SaverArguments read_saver_arguments(const std::vector<std::string>& arguments);

}  // namespace ringzoom
