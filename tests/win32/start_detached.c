/* start_detached.exe PROGRAM [ARGUMENTS]: starts PROGRAM as Explorer starts
 * a program on a double-click, with no console and no standard handles,
 * waits for it and prints "status N" with its exit status. For the tests
 * of the Windows program started that way. */
#include <windows.h>
#include <stdio.h>

int main(void) {
    /* The rest of this program's own command line, after its name. */
    wchar_t* rest = GetCommandLineW();
    if (*rest == L'"') {
        ++rest;
        while (*rest && *rest != L'"') ++rest;
        if (*rest) ++rest;
    } else {
        while (*rest && *rest != L' ' && *rest != L'\t') ++rest;
    }
    while (*rest == L' ' || *rest == L'\t') ++rest;
    STARTUPINFOW start;
    ZeroMemory(&start, sizeof start);
    start.cb = sizeof start;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, rest, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &start, &process)) {
        printf("cannot start: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    printf("status %lu\n", (unsigned long)status);
    return 0;
}
