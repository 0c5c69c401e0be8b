// ringzoom.com: ringzoom.exe for a console. The exe is a GUI program, so a
// double-click opens no console window; but then a prompt (cmd,
// PowerShell) does not wait for it: its credits would land after the next
// prompt, and %ERRORLEVEL% would be the launch's. This small console
// program, beside the exe, is what a prompt finds first for "ringzoom"
// (.COM comes before .EXE in PATHEXT): it starts ringzoom.exe with the same
// command line and its own standard handles, waits for it, and ends with
// its status. Ctrl-C is left to the demo (which ends as after a key).
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD LONGEST_PATH = 32768;  // Windows' own limit, in UTF-16 units

BOOL WINAPI leave_to_the_demo(DWORD) { return TRUE; }

// This program's own path with ".exe" for its extension, into `path`;
// false if it does not fit.
bool exe_beside_us(wchar_t* path) {
    const DWORD n = GetModuleFileNameW(nullptr, path, LONGEST_PATH);
    if (n == 0 || n >= LONGEST_PATH - 4) return false;
    wchar_t* dot = std::wcsrchr(path, L'.');
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    if (!dot || (slash && dot < slash)) dot = path + n;
    std::wcscpy(dot, L".exe");
    return true;
}

}  // namespace

int main() {
    SetConsoleCtrlHandler(leave_to_the_demo, TRUE);
    static wchar_t exe[LONGEST_PATH];
    const bool found = exe_beside_us(exe);
    // As typed: the exe reads its options from it (CreateProcessW may write to it).
    static wchar_t line[LONGEST_PATH];
    std::wcsncpy(line, GetCommandLineW(), LONGEST_PATH - 1);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!found || !CreateProcessW(exe, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
        std::fprintf(stderr, "ringzoom: cannot start ringzoom.exe beside ringzoom.com (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
