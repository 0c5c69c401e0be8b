/* preview_parent.exe SAVER: stands in for the screen-saver settings'
 * preview monitor. It opens a window "preview parent" with a 152x112 client
 * area, starts "SAVER /p HWND" to draw into it, and takes commands on its
 * standard input, one a line:
 *   size W H   makes the client area W x H
 *   children   prints "child W H shown|hidden saver|other" for each child
 *              window (its client size, whether it shows, whether it is
 *              the saver's), then "done"
 *   close      closes the window, waits for the saver (30 s at most) and
 *              prints "status N" with its exit status, or "still running"
 * It prints "started" once the saver runs, or "cannot start: ...". */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#define WM_SIZE_COMMAND (WM_APP + 1)

static HWND parent;
static DWORD saver_process;

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_SIZE_COMMAND: {
        RECT r = {0, 0, (LONG)w, (LONG)l};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(window, NULL, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

static BOOL CALLBACK print_child(HWND child, LPARAM unused) {
    (void)unused;
    RECT r;
    GetClientRect(child, &r);
    DWORD process = 0;
    GetWindowThreadProcessId(child, &process);
    printf("child %ld %ld %s %s\n", r.right, r.bottom, IsWindowVisible(child) ? "shown" : "hidden",
           process == saver_process ? "saver" : "other");
    return TRUE;
}

static DWORD WINAPI read_commands(LPVOID unused) {
    (void)unused;
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int w, h;
        if (sscanf(line, "size %d %d", &w, &h) == 2) PostMessageW(parent, WM_SIZE_COMMAND, (WPARAM)w, (LPARAM)h);
        else if (strncmp(line, "children", 8) == 0) {
            EnumChildWindows(parent, print_child, 0);
            printf("done\n");
            fflush(stdout);
        } else if (strncmp(line, "close", 5) == 0) break;
    }
    PostMessageW(parent, WM_CLOSE, 0, 0);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: preview_parent SAVER\n");
        return 2;
    }
    WNDCLASSW window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(NULL);
    window_class.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    window_class.lpszClassName = L"preview_parent";
    RegisterClassW(&window_class);
    RECT r = {0, 0, 152, 112};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    parent = CreateWindowW(L"preview_parent", L"preview parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100,
                           r.right - r.left, r.bottom - r.top, NULL, NULL, window_class.hInstance, NULL);
    ShowWindow(parent, SW_SHOW);

    char command[MAX_PATH + 64];
    snprintf(command, sizeof command, "\"%s\" /p %llu", argv[1], (unsigned long long)(UINT_PTR)parent);
    STARTUPINFOA start;
    ZeroMemory(&start, sizeof start);
    start.cb = sizeof start;
    PROCESS_INFORMATION saver;
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &start, &saver)) {
        printf("cannot start: error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    saver_process = saver.dwProcessId;
    printf("started\n");
    fflush(stdout);
    CreateThread(NULL, 0, read_commands, NULL, 0, NULL);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (WaitForSingleObject(saver.hProcess, 30000) != WAIT_OBJECT_0) {
        printf("still running\n");
        TerminateProcess(saver.hProcess, 9);
        return 1;
    }
    DWORD status = 0;
    GetExitCodeProcess(saver.hProcess, &status);
    printf("status %lu\n", (unsigned long)status);
    return 0;
}
