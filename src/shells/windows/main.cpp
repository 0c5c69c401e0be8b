// ringzoom.exe: the demo in a window on Windows, the same driver, effects
// and picture as everywhere. A GUI program (started from Explorer it opens
// no console); started from a console (cmd, PowerShell, Windows Terminal)
// it prints there, as the original printed its credits on the screen: its
// standard output if that was given to it (a file, a pipe), else the
// console of the program that started it. Options as the Linux window's
// (--terminal is refused: there is no terminal shell here). Exit status: 0
// after a key press, 255 when memory for the frames cannot be had, 1 when
// there is no window or the credits could not be written, 2 for a mistake
// on the command line.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "driver/demo.hpp"
#include "shells/window/command_line.hpp"
#include "shells/windows/win32_window.hpp"
#include "vga/virtual_vga.hpp"

namespace {

using namespace ringzoom;

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Standard output and error, each from the start-up handles when there
// are some, else from the parent's console, if there is one to attach to.
void connect_standard_streams() {
    const bool out = usable(GetStdHandle(STD_OUTPUT_HANDLE)), err = usable(GetStdHandle(STD_ERROR_HANDLE));
    if (out && err) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // from Explorer: nowhere to print
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}

// The text screen: the console's, cleared for "cls" when standard output
// is one; a file or a pipe gets exactly what the demo prints.
class ConsoleDos final : public DosServices {
public:
    explicit ConsoleDos(Win32Window& window) : window_(window) {}

    void clear_text_screen() override {
        std::fflush(stdout);
        const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!usable(out) || !GetConsoleScreenBufferInfo(out, &info)) return;
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        DWORD written = 0;
        FillConsoleOutputCharacterW(out, L' ', cells, COORD{0, 0}, &written);
        FillConsoleOutputAttribute(out, info.wAttributes, cells, COORD{0, 0}, &written);
        SetConsoleCursorPosition(out, COORD{0, 0});
    }

    void print(std::string_view text) override {
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        if ((!written || std::fflush(stdout) != 0) && !failed_) failed_ = true;
    }

    bool key_waiting() override { return window_.key_waiting(); }

    // The demo's status (255 for its -1), unless the output failed.
    int final_status(int demo_status) const {
        const int status = demo_status & 0xFF;
        if (!failed_) return status;
        std::fprintf(stderr, "ringzoom: cannot write to standard output\n");
        return status == 0 ? 1 : status;
    }

private:
    Win32Window& window_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    connect_standard_streams();
    CommandLine line;
    if (const int status = parse_command_line(argc, argv, line, RINGZOOM_VERSION, ShellFeatures{}); status >= 0) return status;
    std::string error;
    std::unique_ptr<Win32Window> window = Win32Window::open(line.fullscreen, line.scale, error);
    if (!window) {
        std::fprintf(stderr, "ringzoom: %s\n", error.c_str());
        return 1;
    }
    MonotonicClock clock;
    VirtualVga vga(clock);
    vga.attach(window.get());
    ConsoleDos dos(*window);
    MallocHeap heap;
    const int status = run_demo(vga, dos, heap);
    vga.attach(nullptr);
    window.reset();
    return dos.final_status(status);
}
