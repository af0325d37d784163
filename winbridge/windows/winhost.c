/* winhost.exe: a stand-in for the host under Wine, for tests and the demo.
 * It owns a window titled like the host's (with a child, as the host's main
 * window has), writes its handle to SETUP/MAIN-HWND with the Windows profile
 * functions, and takes commands on standard input, one a line:
 *
 *   post TITLE MSG WPARAM [LPARAM]     PostMessage to FindWindow(TITLE)
 *   find TITLE                         "found TITLE 1" or "found TITLE 0"
 *   read FILE SECTION KEY              GetPrivateProfileString into 255 characters, as the
 *                                      host reads: "value HEX" (the bytes in hex; "value -"
 *                                      when the default "?" came back)
 *   int FILE SECTION KEY               GetPrivateProfileInt (default -999): "int N"
 *   write FILE SECTION KEY [VALUE]     WritePrivateProfileString (no VALUE: delete the key):
 *                                      "written 1"
 *   writes FILE SECTION KEY COUNT      COUNT writes of KEY=1, KEY=2, ... as fast as they go:
 *                                      "written COUNT"
 *   pace FILE SECTION PREFIX KEYS PERSECOND COUNT
 *                                      PREFIX<(i-1) % KEYS>=i for i = 1..COUNT, PERSECOND
 *                                      writes a second, on a thread of its own: "paced COUNT"
 *   handle TITLE                       "handle TITLE N" (N: FindWindow's answer, 0: none)
 *   stream TITLE MSG COUNT INTERVALMS  on a thread of its own, PostMessage MSG with wParam
 *                                      1..COUNT, one every INTERVALMS, to the window found
 *                                      first, again found when a post fails:
 *                                      "streamed COUNT posted P handles H" (H: how many
 *                                      different windows it posted to)
 *   timed TITLE MSG COUNT INTERVALMS   "clock QPC FREQUENCY", then like stream, but each
 *                                      post carries QueryPerformanceCounter in wParam, read
 *                                      just before PostMessage: "timed COUNT"
 *   selftimed COUNT INTERVALMS         Wine's own floor for timed: a thread posts COUNT timed
 *                                      messages to this program's window; when all arrived:
 *                                      "self median M p99 P" (microseconds)
 *   start PROGRAM [ARGUMENT]           CreateProcess, as the host starts a companion: "started 1"
 *   quit
 *
 * and prints what it receives: "key VK MODIFIER" (1 Shift, 2 Ctrl, 4 Alt),
 * "activated". FILE may be a Unix path. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "winepath.h"

enum { WM_COMMAND_LINE = WM_APP + 1, WM_SELF_TIMED = WM_APP + 2 };

/* selftimed: latencies of posts to our own window, in counter steps. */
enum { SELF_MAX = 10000 };
static LONGLONG g_self[SELF_MAX];
static int g_selfCount, g_selfWanted;

static int compare_ll(const void *a, const void *b)
{
    const LONGLONG x = *(const LONGLONG *)a, y = *(const LONGLONG *)b;
    return x < y ? -1 : x > y;
}

static HWND g_main, g_panel;
static DWORD g_mainThread;

/* The last lines of what happened, shown in the window. */
enum { SHOWN = 12 };
static char g_shown[SHOWN][128];
static int g_shownCount;

static void show(const char *line)
{
    if (g_shownCount == SHOWN) {
        memmove(g_shown[0], g_shown[1], sizeof g_shown[0] * (SHOWN - 1));
        --g_shownCount;
    }
    lstrcpynA(g_shown[g_shownCount++], line, sizeof g_shown[0]);
    if (g_panel)
        InvalidateRect(g_panel, NULL, TRUE);
}

/* One line of what happened, seen at once by whoever reads the pipe, and in the window. */
#define SAY(...)                                                                                                       \
    do {                                                                                                               \
        char said_[1024];                                                                                              \
        snprintf(said_, sizeof said_, __VA_ARGS__);                                                                    \
        fputs(said_, stdout);                                                                                          \
        fflush(stdout);                                                                                                \
        said_[strcspn(said_, "\n")] = 0;                                                                               \
        show(said_);                                                                                                   \
    } while (0)

/* A Unix path as Wine's Windows path; other paths as they are. */
static void windows_path(const char *given, char *path, size_t size)
{
    if (given[0] != '/') {
        lstrcpynA(path, given, (int)size);
        return;
    }
    wchar_t wide[MAX_PATH * 2];
    dos_path(given, wide, MAX_PATH * 2);
    WideCharToMultiByte(CP_ACP, 0, wide, -1, path, (int)size, NULL, NULL);
}

static int modifier_state(void)
{
    if (GetKeyState(VK_SHIFT) & 0x8000)
        return 1;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        return 2;
    if (GetKeyState(VK_MENU) & 0x8000)
        return 4;
    return 0;
}

static LRESULT CALLBACK host_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam != VK_SHIFT && wParam != VK_CONTROL && wParam != VK_MENU) {
            int mod = modifier_state();
            if (msg == WM_SYSKEYDOWN)
                mod = 4;
            SAY("key %u %d\n", (unsigned)wParam, mod);
        }
        return 0;
    case WM_ACTIVATE:
        if (h == g_main && LOWORD(wParam) != WA_INACTIVE) {
            SAY("activated\n");
            SetFocus(g_panel);
        }
        return 0;
    case WM_PAINT:
        if (h == g_panel) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            SetBkMode(dc, TRANSPARENT);
            const char *title = "TevLog - winhost.exe, the host stand-in under Wine";
            TextOutA(dc, 8, 6, title, (int)strlen(title));
            for (int i = 0; i < g_shownCount; ++i)
                TextOutA(dc, 8, 30 + 18 * i, g_shown[i], (int)strlen(g_shown[i]));
            EndPaint(h, &ps);
            return 0;
        }
        break;
    case WM_SELF_TIMED: {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        if (g_selfCount < SELF_MAX)
            g_self[g_selfCount++] = (now.QuadPart - (LONGLONG)wParam) * 1000000 / frequency.QuadPart;
        if (g_selfCount == g_selfWanted) {
            qsort(g_self, (size_t)g_selfCount, sizeof g_self[0], compare_ll);
            SAY("self median %lld p99 %lld\n", (long long)g_self[g_selfCount / 2],
                (long long)g_self[g_selfCount * 99 / 100]);
        }
        return 0;
    }
    case WM_DESTROY:
        if (h == g_main)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(h, msg, wParam, lParam);
}

/* Paced writes, as a host writes its settings while the operator works. */
struct pace {
    char path[MAX_PATH], section[64], prefix[64];
    int keys, perSecond, count;
};

static DWORD WINAPI run_pace(void *given)
{
    struct pace *p = given;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int ok = 0;
    for (int i = 1; i <= p->count; ++i) {
        /* The i-th write is due i-1 periods after the first. */
        const LONGLONG due = start.QuadPart + (LONGLONG)(i - 1) * frequency.QuadPart / p->perSecond;
        for (QueryPerformanceCounter(&now); now.QuadPart < due; QueryPerformanceCounter(&now))
            Sleep((DWORD)((due - now.QuadPart) * 1000 / frequency.QuadPart) + 1);
        char key[96], value[16];
        snprintf(key, sizeof key, "%s%d", p->prefix, (i - 1) % p->keys);
        snprintf(value, sizeof value, "%d", i);
        if (WritePrivateProfileStringA(p->section, key, value, p->path))
            ++ok;
        else
            SAY("pace: write %d failed, error %lu\n", i, (unsigned long)GetLastError());
    }
    SAY("paced %d\n", ok);
    free(p);
    return 0;
}

/* A stream of posts, as a host sends commands and characters while the
 * operator works; it keeps the window handle it found, as a host does. */
struct stream {
    char title[128];
    UINT msg;
    int count, intervalMs, timed;
};

static WPARAM stream_word(const struct stream *p, int i)
{
    if (!p->timed)
        return (WPARAM)i;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (WPARAM)now.QuadPart;
}

static DWORD WINAPI run_self_timed(void *given)
{
    struct stream *p = given;
    for (int i = 0; i < p->count; ++i) {
        PostMessageA(g_main, WM_SELF_TIMED, stream_word(p, i), 0);
        Sleep((DWORD)p->intervalMs);
    }
    free(p);
    return 0;
}

static DWORD WINAPI run_stream(void *given)
{
    struct stream *p = given;
    HWND to = FindWindowA(NULL, p->title), last = to;
    int posted = 0, handles = to ? 1 : 0;
    for (int i = 1; i <= p->count; ++i) {
        if (!to || !PostMessageA(to, p->msg, stream_word(p, i), 0)) {
            to = FindWindowA(NULL, p->title);
            if (to && to != last) {
                ++handles;
                last = to;
            }
            if (!to || !PostMessageA(to, p->msg, stream_word(p, i), 0)) {
                Sleep((DWORD)p->intervalMs);
                continue;
            }
        }
        ++posted;
        Sleep((DWORD)p->intervalMs);
    }
    if (p->timed)
        SAY("timed %d\n", posted);
    else
        SAY("streamed %d posted %d handles %d\n", p->count, posted, handles);
    free(p);
    return 0;
}

static void run_command(char *line)
{
    char *words[8] = {0};
    int n = 0;
    for (char *w = strtok(line, " \t\r\n"); w && n < 8; w = strtok(NULL, " \t\r\n"))
        words[n++] = w;
    if (n == 0)
        return;
    if (strcmp(words[0], "quit") == 0) {
        DestroyWindow(g_main);
    } else if (strcmp(words[0], "find") == 0 && n == 2) {
        SAY("found %s %d\n", words[1], FindWindowA(NULL, words[1]) != NULL);
    } else if (strcmp(words[0], "post") == 0 && n >= 4) {
        HWND to = FindWindowA(NULL, words[1]);
        if (to)
            PostMessageA(to, (UINT)strtoul(words[2], NULL, 0), (WPARAM)strtoull(words[3], NULL, 0),
                         n > 4 ? (LPARAM)strtoll(words[4], NULL, 0) : 0);
        SAY(to ? "posted %s\n" : "missing %s\n", words[1]);
    } else if (strcmp(words[0], "read") == 0 && n == 4) {
        char path[MAX_PATH], value[255], hex[2 * sizeof value + 1] = "";
        windows_path(words[1], path, sizeof path);
        GetPrivateProfileStringA(words[2], words[3], "?", value, sizeof value, path);
        for (size_t i = 0; value[i]; ++i)
            snprintf(hex + 2 * i, 3, "%02x", (unsigned char)value[i]);
        SAY("value %s\n", strcmp(value, "?") == 0 ? "-" : hex);
    } else if (strcmp(words[0], "int") == 0 && n == 4) {
        char path[MAX_PATH];
        windows_path(words[1], path, sizeof path);
        SAY("int %d\n", (int)GetPrivateProfileIntA(words[2], words[3], -999, path));
    } else if (strcmp(words[0], "write") == 0 && n >= 4) {
        char path[MAX_PATH];
        windows_path(words[1], path, sizeof path);
        const BOOL ok = WritePrivateProfileStringA(words[2], words[3], n > 4 ? words[4] : NULL, path);
        SAY("written %d\n", ok);
    } else if (strcmp(words[0], "start") == 0 && n >= 2) {
        char path[MAX_PATH], command[2 * MAX_PATH];
        windows_path(words[1], path, sizeof path);
        snprintf(command, sizeof command, "\"%s\"%s%s", path, n > 2 ? " " : "", n > 2 ? words[2] : "");
        STARTUPINFOA si;
        PROCESS_INFORMATION pi;
        memset(&si, 0, sizeof si);
        si.cb = sizeof si;
        const BOOL ok = CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
        if (ok) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        SAY("started %d\n", ok);
    } else if (strcmp(words[0], "writes") == 0 && n == 5) {
        char path[MAX_PATH], value[16];
        windows_path(words[1], path, sizeof path);
        const int count = atoi(words[4]);
        int ok = 0;
        for (int i = 1; i <= count; ++i) {
            snprintf(value, sizeof value, "%d", i);
            ok += WritePrivateProfileStringA(words[2], words[3], value, path) != 0;
        }
        SAY("written %d\n", ok);
    } else if (strcmp(words[0], "handle") == 0 && n == 2) {
        SAY("handle %s %llu\n", words[1], (unsigned long long)(uintptr_t)FindWindowA(NULL, words[1]));
    } else if ((strcmp(words[0], "stream") == 0 || strcmp(words[0], "timed") == 0) && n == 5) {
        struct stream *p = calloc(1, sizeof *p);
        p->timed = words[0][0] == 't';
        if (p->timed) {
            LARGE_INTEGER now, frequency;
            QueryPerformanceCounter(&now);
            QueryPerformanceFrequency(&frequency);
            SAY("clock %lld %lld\n", (long long)now.QuadPart, (long long)frequency.QuadPart);
        }
        lstrcpynA(p->title, words[1], sizeof p->title);
        p->msg = (UINT)strtoul(words[2], NULL, 0);
        p->count = atoi(words[3]);
        p->intervalMs = atoi(words[4]);
        CloseHandle(CreateThread(NULL, 0, run_stream, p, 0, NULL));
    } else if (strcmp(words[0], "selftimed") == 0 && n == 3) {
        struct stream *p = calloc(1, sizeof *p);
        p->timed = 1;
        p->count = atoi(words[1]) < SELF_MAX ? atoi(words[1]) : SELF_MAX;
        p->intervalMs = atoi(words[2]);
        g_selfCount = 0;
        g_selfWanted = p->count;
        CloseHandle(CreateThread(NULL, 0, run_self_timed, p, 0, NULL));
    } else if (strcmp(words[0], "pace") == 0 && n == 7) {
        struct pace *p = calloc(1, sizeof *p);
        windows_path(words[1], p->path, sizeof p->path);
        lstrcpynA(p->section, words[2], sizeof p->section);
        lstrcpynA(p->prefix, words[3], sizeof p->prefix);
        p->keys = atoi(words[4]) > 0 ? atoi(words[4]) : 1;
        p->perSecond = atoi(words[5]) > 0 ? atoi(words[5]) : 1;
        p->count = atoi(words[6]);
        CloseHandle(CreateThread(NULL, 0, run_pace, p, 0, NULL));
    } else {
        SAY("unknown %s\n", words[0]);
    }
}

static DWORD WINAPI read_commands(void *unused)
{
    (void)unused;
    char line[1024];
    while (fgets(line, sizeof line, stdin)) {
        char *copy = _strdup(line);
        PostThreadMessageA(g_mainThread, WM_COMMAND_LINE, 0, (LPARAM)copy);
    }
    PostThreadMessageA(g_mainThread, WM_COMMAND_LINE, 0, 0);   /* end of input: as quit */
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fputs("usage: winhost.exe TEVLOG.INI\n", stderr);
        return 2;
    }
    char ini[MAX_PATH];
    windows_path(argv[1], ini, sizeof ini);

    WNDCLASSA c;
    memset(&c, 0, sizeof c);
    c.hInstance = GetModuleHandleA(NULL);
    c.lpfnWndProc = host_proc;
    c.lpszClassName = "TevLogStandIn";
    c.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&c);
    g_main = CreateWindowExA(0, c.lpszClassName, "TevLog", WS_OVERLAPPEDWINDOW, 20, 40, 500, 300, NULL, NULL,
                             c.hInstance, NULL);
    g_panel = CreateWindowExA(0, c.lpszClassName, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 500, 300, g_main,
                              NULL, c.hInstance, NULL);
    ShowWindow(g_main, SW_SHOW);
    SetForegroundWindow(g_main);
    SetFocus(g_panel);

    char handle[32];
    snprintf(handle, sizeof handle, "%llu", (unsigned long long)(uintptr_t)g_main);
    WritePrivateProfileStringA("SETUP", "MAIN-HWND", handle, ini);
    SAY("hwnd %s\n", handle);

    g_mainThread = GetCurrentThreadId();
    MSG m;
    PeekMessageA(&m, NULL, 0, 0, PM_NOREMOVE);   /* the thread's queue exists before the reader posts */
    CreateThread(NULL, 0, read_commands, NULL, 0, NULL);
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        if (m.hwnd == NULL && m.message == WM_COMMAND_LINE) {
            if (!m.lParam) {
                DestroyWindow(g_main);
                continue;
            }
            run_command((char *)m.lParam);
            free((void *)m.lParam);
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    WritePrivateProfileStringA("SETUP", "MAIN-HWND", "0", ini);
    return 0;
}
