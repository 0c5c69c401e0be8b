// ringzoom.exe: the demo in a window on Windows, the same driver, effects
// and picture as everywhere. A GUI program: started from Explorer it opens
// no console, and with nowhere to print, its credits are not printed (and
// nothing is wrong: status 0). Started from a console it prints there, as
// the original printed its credits on the screen: its standard output if
// that was given to it (a file, a pipe), else the console of the program
// that started it. A console waits for it, and takes its status, when it is
// started as ringzoom.com (console_launcher.cpp), which a prompt's
// "ringzoom" finds first. Ctrl-C or Ctrl-Break in that console, or the
// console closing, end it as a key does. Options as the Linux window's
// (--terminal is refused: there is no terminal shell here). Exit status: 0
// after a key press, 255 when memory for the frames cannot be had, 1 when
// there is no window or the credits could not be written, 2 for a mistake
// on the command line.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.hpp"
#include "host/demo_host.hpp"
#include "host/final_status.hpp"
#include "shells/win32/saver_arguments.hpp"
#include "shells/win32/win32_clock.hpp"
#include "shells/win32/win32_monitor.hpp"

namespace {

using namespace ringzoom;

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Ctrl-C, Ctrl-Break or the console closing, from the console attached to.
volatile LONG g_console_stop = 0;
BOOL WINAPI on_console_event(DWORD) {
    InterlockedExchange(&g_console_stop, 1);
    return TRUE;  // the demo ends itself, as after a key
}

// Standard output and error, each from the start-up handles when there
// are some, else from the parent's console; the parent's console is joined
// either way where there is one (the text screen's clearing needs it, and
// its Ctrl-C is the demo's). True when standard output leads somewhere.
bool connect_standard_streams() {
    const HANDLE given_out = GetStdHandle(STD_OUTPUT_HANDLE), given_err = GetStdHandle(STD_ERROR_HANDLE);
    const bool out = usable(given_out), err = usable(given_err);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return out;  // from Explorer: nowhere to print, unless given
    SetConsoleCtrlHandler(on_console_event, TRUE);
    if (out) SetStdHandle(STD_OUTPUT_HANDLE, given_out);
    else std::freopen("CONOUT$", "w", stdout);
    if (err) SetStdHandle(STD_ERROR_HANDLE, given_err);
    else std::freopen("CONOUT$", "w", stderr);
    return true;
}

// The text screen: the console's, cleared for "cls" when standard output
// is one; a file or a pipe gets exactly what the demo prints.
class Win32Services final : public DosServices {
public:
    // `printable`: standard output leads somewhere; else (no console, or a
    // screen saver) there is no text screen: nothing is cleared, and what
    // the demo prints goes nowhere, as it is no fault.
    Win32Services(Win32Monitor& window, bool printable) : window_(window), printable_(printable) {}

    void clear_text_screen() override {
        if (!printable_) return;  // a saver leaves the console it came from alone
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
        if (!printable_) return;
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        if ((!written || std::fflush(stdout) != 0) && !failed_) failed_ = true;
    }

    bool key_waiting() override { return window_.key_waiting() || g_console_stop; }

    // The demo's status (255 for its -1), unless the output failed.
    int final_status(int demo_status) const {
        if (failed_) std::fprintf(stderr, "ringzoom: cannot write to standard output\n");
        return ringzoom::final_status(demo_status, failed_);
    }

private:
    Win32Monitor& window_;
    bool printable_;
    bool failed_ = false;
};

}  // namespace

#ifdef RINGZOOM_SCREEN_SAVER
// ringzoom.scr: the same program as Windows' screen saver (saver_arguments.hpp).
// Shown, it ends on anything the person at the screen does, with status 0,
// and prints nothing; the preview ends when its window goes; the settings
// are a box with the credits (there are no settings). A mistake is one line
// and status 2, in a message box where there is no console.
int saver_main(int argc, char** argv) {
    const bool printable = connect_standard_streams();
    const SaverArguments asked = read_saver_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!asked.mistake.empty()) {
        if (printable) std::fprintf(stderr, "%s\n", asked.mistake.c_str());
        else MessageBoxA(nullptr, asked.mistake.c_str(), "ringzoom", MB_OK | MB_ICONERROR);
        return 2;
    }
    if (asked.ask == SaverArguments::Ask::settings) {
        const std::string about = std::string("Ringzoom, a 1990s VGA demo of rings, rotation, zoom and trails.\n") +
                                  std::string(CREDITS) + "This screen saver has no settings.";
        HWND owner = reinterpret_cast<HWND>(asked.window);
        if (owner && !IsWindow(owner)) owner = nullptr;  // gone already: a box of its own
        MessageBoxA(owner, about.c_str(), "Ringzoom", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    std::string error;
    std::unique_ptr<Win32Monitor> window = asked.ask == SaverArguments::Ask::show
                                               ? Win32Monitor::open_saver(error)
                                               : Win32Monitor::open_preview(reinterpret_cast<HWND>(asked.window), error);
    if (!window) {
        if (printable) std::fprintf(stderr, "ringzoom: %s\n", error.c_str());
        return 1;
    }
    Win32Clock clock;
    Win32Services dos(*window, false);  // no credits in a saver
    const int status = run_demo_on(clock, *window, dos);
    window.reset();
    return dos.final_status(status);
}
#endif

int main(int argc, char** argv) {
#ifdef RINGZOOM_SCREEN_SAVER
    return saver_main(argc, argv);
#endif
    const bool printable = connect_standard_streams();
    CommandLine line;
    // With no console (started from Explorer, a shortcut) there is nowhere
    // to print: the help, the version or a mistake in a box, as the saver's.
    ShowText show;
    if (!printable)
        show = [](const std::string& text, bool mistake) {
            MessageBoxA(nullptr, text.c_str(), "ringzoom", MB_OK | (mistake ? MB_ICONERROR : MB_ICONINFORMATION));
        };
    if (const int status = parse_command_line(argc, argv, line, RINGZOOM_VERSION, ShellFeatures{}, show);
        status >= 0)
        return status;
    std::string error;
    std::unique_ptr<Win32Monitor> window = Win32Monitor::open(line.fullscreen, line.scale, error);
    if (!window) {
        std::fprintf(stderr, "ringzoom: %s\n", error.c_str());
        return 1;
    }
    Win32Clock clock;
    Win32Services dos(*window, printable);
    const int status = run_demo_on(clock, *window, dos);
    window.reset();
    return dos.final_status(status);
}
