/* tevbridge.exe: the Windows half of the bridge between the host under Wine
 * and the companions on Linux. It runs under Wine beside the host and keeps a
 * loopback connection to the Linux half (winbridge), which tells it which
 * companion windows exist. For each it owns a hidden top-level window of the
 * same title, so the host's FindWindow answers truthfully; whatever the host
 * posts to one is passed on unchanged. The other way it brings the host to
 * the front, presses the keys a companion passes on, and answers whether the
 * host's window is still there.
 *
 * The connection is refused without the session's token, which the Linux
 * half keeps in a file only the user can read: "PORT TOKEN".
 *
 * What the host posts to a mirror is kept until the Linux half acknowledges
 * it ('A': how many of this connection's messages it has handed on). When
 * the Linux half goes away (it is started again), the mirrors stay, with
 * their handles, so a host that keeps FindWindow's answer still reaches them;
 * what was not acknowledged and what the host posts meanwhile is held (up to
 * HELD_MAX bytes; beyond that it is counted and dropped) and goes on, in
 * order, once the connection is back (numbered, so a companion handles
 * none twice). The Linux half then names the companion windows that exist
 * and ends the list with 'L': mirrors it did not name close. */
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "frames.h"
#include "winepath.h"

enum { WM_SOCKET = WM_APP + 1, RETRY_TIMER = 1, MAX_WINDOWS = 64, TITLE_MAX = 256, HELD_MAX = 1 << 20 };

static const char kMirrorClass[] = "TevBridgeMirror";
static const char kControlClass[] = "TevBridgeControl";

static HWND g_control;
static SOCKET g_socket = INVALID_SOCKET;
static wchar_t g_session[MAX_PATH * 2];
static unsigned char g_in[4 + FRAME_MAX];
static size_t g_inSize;

static struct {
    HWND hwnd;
    char title[TITLE_MAX];
    int named;   /* named by the Linux half since the connection was made */
} g_windows[MAX_WINDOWS];

/* The host's messages to the mirrors that the Linux half has not
 * acknowledged, whole frames in order; the first g_heldSent bytes of them
 * are on the line of this connection, g_heldAcked of its messages were
 * acknowledged on it so far. */
static unsigned char g_held[HELD_MAX];
static size_t g_heldSize, g_heldSent;
static uint32_t g_heldAcked;
static unsigned long g_heldDropped;
/* Each message is numbered in this run's stream: the companion's window
 * drops one it has handled already (sent again after a reconnect). */
static uint64_t g_stream, g_number;

static void disconnect(const char *why);

static void say(const char *text)
{
    fprintf(stderr, "tevbridge: %s\n", text);
    fflush(stderr);
}

/* Bytes on the line, whole: a full buffer waits a moment. */
static void send_bytes(const unsigned char *data, size_t size)
{
    const char *p = (const char *)data;
    int left = (int)size;
    while (left > 0 && g_socket != INVALID_SOCKET) {
        const int n = send(g_socket, p, left, 0);
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        /* The socket does not block: a full buffer waits a moment, never
         * half a frame on the line. */
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(g_socket, &writable);
        struct timeval wait = {1, 0};
        if (WSAGetLastError() != WSAEWOULDBLOCK || select(0, NULL, &writable, NULL, &wait) != 1) {
            disconnect("the Linux side does not take what we send");
            return;
        }
    }
}

static void send_frame(frame_out *f)
{
    if (g_socket == INVALID_SOCKET)
        return;
    frame_finish(f);
    send_bytes(f->data, f->size);
}

static size_t held_frame_size(size_t at)
{
    frame_in head = {g_held + at, g_held + at + 4, 0};
    return 4 + get_u32(&head);
}

/* What is held and not on the line yet goes on it, frame by frame. */
static void send_held(void)
{
    while (g_socket != INVALID_SOCKET && g_heldSent < g_heldSize) {
        const size_t n = held_frame_size(g_heldSent);
        send_bytes(g_held + g_heldSent, n);
        if (g_socket != INVALID_SOCKET)
            g_heldSent += n;
    }
}

/* The Linux half has handed on this many of this connection's messages. */
static void acknowledged(uint32_t count)
{
    size_t done = 0;
    while (g_heldAcked < count && done < g_heldSent) {
        done += held_frame_size(done);
        ++g_heldAcked;
    }
    memmove(g_held, g_held + done, g_heldSize - done);
    g_heldSize -= done;
    g_heldSent -= done;
}

/* A message for a companion: kept until acknowledged, on the line at once
 * when there is one. */
static void send_or_hold(frame_out *f)
{
    frame_finish(f);
    if (g_heldSize + f->size > HELD_MAX) {
        ++g_heldDropped;
        return;
    }
    memcpy(g_held + g_heldSize, f->data, f->size);
    g_heldSize += f->size;
    send_held();
}

static int find_mirror(const char *title)
{
    for (int i = 0; i < MAX_WINDOWS; ++i)
        if (g_windows[i].hwnd && strcmp(g_windows[i].title, title) == 0)
            return i;
    return -1;
}

static void open_mirror(const char *title)
{
    const int there = title[0] ? find_mirror(title) : -1;
    if (there >= 0)
        g_windows[there].named = 1;
    if (!title[0] || there >= 0)
        return;
    for (int i = 0; i < MAX_WINDOWS; ++i) {
        if (g_windows[i].hwnd)
            continue;
        strcpy(g_windows[i].title, title);
        g_windows[i].named = 1;
        /* Top-level and never shown: FindWindow finds it, nobody sees it. */
        g_windows[i].hwnd = CreateWindowExA(0, kMirrorClass, title, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL,
                                            GetModuleHandleA(NULL), NULL);
        return;
    }
}

static void close_mirror(int i)
{
    HWND h = g_windows[i].hwnd;
    g_windows[i].hwnd = NULL;
    if (h)
        DestroyWindow(h);
}

/* The Linux half's list is complete: companions it did not name are gone. */
static void close_unnamed_mirrors(void)
{
    for (int i = 0; i < MAX_WINDOWS; ++i)
        if (g_windows[i].hwnd && !g_windows[i].named)
            close_mirror(i);
}

static void disconnect(const char *why)
{
    if (g_socket == INVALID_SOCKET)
        return;
    closesocket(g_socket);
    g_socket = INVALID_SOCKET;
    g_inSize = 0;
    /* The mirrors stay: the Linux half is started again, and the host's
     * messages wait for it, those on the line but not acknowledged too. */
    g_heldSent = 0;
    g_heldAcked = 0;
    say(why);
    SetTimer(g_control, RETRY_TIMER, 500, NULL);
}

static int read_session(unsigned *port, char *token, size_t size)
{
    HANDLE f = CreateFileW(g_session, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    char text[512];
    DWORD n = 0;
    const BOOL ok = ReadFile(f, text, sizeof text - 1, &n, NULL);
    CloseHandle(f);
    if (!ok)
        return 0;
    text[n] = 0;
    char tok[256];
    if (sscanf(text, "%u %255s", port, tok) != 2 || *port == 0 || *port > 65535 || strlen(tok) >= size)
        return 0;
    strcpy(token, tok);
    return 1;
}

static void try_connect(void)
{
    unsigned port = 0;
    char token[256];
    if (g_socket != INVALID_SOCKET || !read_session(&port, token, sizeof token))
        return;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return;
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((u_short)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, (struct sockaddr *)&a, sizeof a) != 0) {
        closesocket(s);
        return;
    }
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char *)&on, sizeof on);
    g_socket = s;
    KillTimer(g_control, RETRY_TIMER);
    static frame_out f;
    frame_start(&f, 'T');
    put_text(&f, token);
    send_frame(&f);
    for (int i = 0; i < MAX_WINDOWS; ++i)
        g_windows[i].named = 0;
    /* What the host posted while the Linux half was away, in order. */
    send_held();
    if (g_heldDropped) {
        char line[96];
        snprintf(line, sizeof line, "%lu messages did not fit while the Linux side was away", g_heldDropped);
        say(line);
        g_heldDropped = 0;
    }
    if (g_socket == INVALID_SOCKET)
        return;
    WSAAsyncSelect(s, g_control, WM_SOCKET, FD_READ | FD_CLOSE);
    say("connected");
}

static int is_host_there(HWND h)
{
    /* A host that is closing has no child windows left. */
    return h && IsWindow(h) && GetTopWindow(h) != NULL;
}

static HWND host_window(uint64_t handle)
{
    HWND h = handle ? (HWND)(uintptr_t)handle : FindWindowA(NULL, "TevLog");
    return h && IsWindow(h) ? h : NULL;
}

static void key_input(INPUT *in, WORD vk, int up)
{
    memset(in, 0, sizeof *in);
    in->type = INPUT_KEYBOARD;
    in->ki.wVk = vk;
    in->ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
}

/* A key as the operator would press it, with its modifier held (1 Shift,
 * 2 Ctrl, 4 Alt). Typed into the front window when the host is in front,
 * else posted to the host's window with the focus. */
static void press_key(HWND host, WORD vk, int modifier)
{
    const WORD mod = modifier == 1 ? VK_SHIFT : modifier == 2 ? VK_CONTROL : modifier == 4 ? VK_MENU : 0;
    HWND front = GetForegroundWindow();
    if (front && (front == host || GetAncestor(front, GA_ROOTOWNER) == host)) {
        INPUT in[4];
        UINT n = 0;
        if (mod)
            key_input(&in[n++], mod, 0);
        key_input(&in[n++], vk, 0);
        key_input(&in[n++], vk, 1);
        if (mod)
            key_input(&in[n++], mod, 1);
        if (SendInput(n, in, sizeof(INPUT)) == n)
            return;
    }
    GUITHREADINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    HWND target = host;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(host, NULL), &info) && info.hwndFocus)
        target = info.hwndFocus;
    const UINT scan = MapVirtualKeyA(vk, 0);
    PostMessageA(target, mod == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(target, mod == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

static void to_host(uint64_t handle, uint32_t msg, uint64_t wParam, int64_t lParam)
{
    HWND host = host_window(handle);
    if (!host)
        return;
    if (msg == WM_ACTIVATE) {
        if (IsIconic(host))
            ShowWindow(host, SW_RESTORE);
        SetForegroundWindow(host);
    } else if (msg == WM_KEYDOWN) {
        press_key(host, (WORD)wParam, (int)lParam);
    } else {
        PostMessageA(host, msg, (WPARAM)wParam, (LPARAM)lParam);
    }
}

/* One frame from the Linux half; false when it makes no sense. */
static int handle_frame(const unsigned char *p, size_t n)
{
    frame_in f = {p, p + n, 0};
    const unsigned type = get_u8(&f);
    char title[TITLE_MAX];
    static frame_out out;
    switch (type) {
    case 'O':
        get_text(&f, title, sizeof title);
        if (!f.bad)
            open_mirror(title);
        break;
    case 'C': {
        get_text(&f, title, sizeof title);
        const int i = f.bad ? -1 : find_mirror(title);
        if (i >= 0)
            close_mirror(i);
        break;
    }
    case 'L':
        close_unnamed_mirrors();
        break;
    case 'A': {
        const uint32_t count = get_u32(&f);
        if (!f.bad)
            acknowledged(count);
        break;
    }
    case 'P': {
        const uint64_t handle = get_u64(&f);
        const uint32_t msg = get_u32(&f);
        const uint64_t wParam = get_u64(&f);
        const int64_t lParam = (int64_t)get_u64(&f);
        if (!f.bad)
            to_host(handle, msg, wParam, lParam);
        break;
    }
    case 'Q': {
        const uint32_t id = get_u32(&f);
        const uint64_t handle = get_u64(&f);
        if (f.bad)
            break;
        frame_start(&out, 'H');
        put_u32(&out, id);
        put_u8(&out, (unsigned)is_host_there((HWND)(uintptr_t)handle));
        send_frame(&out);
        break;
    }
    default:
        return 0;
    }
    return !f.bad;
}

static void on_readable(void)
{
    for (;;) {
        const int n = recv(g_socket, (char *)g_in + g_inSize, (int)(sizeof g_in - g_inSize), 0);
        if (n == 0) {
            disconnect("the Linux side closed the connection");
            return;
        }
        if (n < 0) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                disconnect("the connection failed");
            return;
        }
        g_inSize += (size_t)n;
        size_t at = 0;
        while (g_inSize - at >= 4) {
            frame_in head = {g_in + at, g_in + at + 4, 0};
            const uint32_t len = get_u32(&head);
            if (len == 0 || len > FRAME_MAX) {
                disconnect("a frame out of bounds");
                return;
            }
            if (g_inSize - at - 4 < len)
                break;
            if (!handle_frame(g_in + at + 4, len)) {
                disconnect("a frame that makes no sense");
                return;
            }
            if (g_socket == INVALID_SOCKET)
                return;
            at += 4 + len;
        }
        memmove(g_in, g_in + at, g_inSize - at);
        g_inSize -= at;
    }
}

static LRESULT CALLBACK control_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SOCKET && (SOCKET)wParam == g_socket) {
        if (WSAGETSELECTEVENT(lParam) == FD_CLOSE && WSAGETSELECTERROR(lParam) != 0)
            disconnect("the connection failed");
        else
            on_readable();
        return 0;
    }
    if (msg == WM_TIMER && wParam == RETRY_TIMER) {
        try_connect();
        return 0;
    }
    return DefWindowProcA(h, msg, wParam, lParam);
}

static LRESULT CALLBACK mirror_proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= WM_USER && msg <= 0xFFFF) {
        char title[TITLE_MAX] = "";
        GetWindowTextA(h, title, sizeof title);
        /* A registered message's number differs between the two sides: its
         * name travels with it. */
        char name[256] = "";
        if (msg >= 0xC000)
            GetClipboardFormatNameA(msg, name, sizeof name);
        static frame_out f;
        frame_start(&f, 'M');
        put_text(&f, title);
        put_u32(&f, msg);
        put_u64(&f, (uint64_t)wParam);
        put_u64(&f, (uint64_t)lParam);
        put_text(&f, name);
        put_u64(&f, g_stream);
        put_u64(&f, ++g_number);
        send_or_hold(&f);
        return 0;
    }
    if (msg == WM_CLOSE)
        return 0;   /* the companion lives on the Linux side and closes itself */
    return DefWindowProcA(h, msg, wParam, lParam);
}

int main(int argc, char **argv)
{
    char unixPath[MAX_PATH * 2] = "";
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--session") == 0 && i + 1 < argc)
            lstrcpynA(unixPath, argv[++i], sizeof unixPath);
    if (!unixPath[0]) {
        const char *given = getenv("TEVLOG_BRIDGE_SESSION");
        const char *runtime = getenv("XDG_RUNTIME_DIR");
        if (given && *given)
            lstrcpynA(unixPath, given, sizeof unixPath);
        else if (runtime && *runtime)
            snprintf(unixPath, sizeof unixPath, "%s/tevlog-bridge.session", runtime);
        else {
            say("no session file: give --session PATH or set XDG_RUNTIME_DIR");
            return 2;
        }
    }
    dos_path(unixPath, g_session, MAX_PATH * 2);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    g_stream = ((uint64_t)GetCurrentProcessId() << 40) ^ (uint64_t)now.QuadPart ^ ((uint64_t)GetTickCount() << 20);

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        say("no sockets");
        return 1;
    }
    WNDCLASSA c;
    memset(&c, 0, sizeof c);
    c.hInstance = GetModuleHandleA(NULL);
    c.lpfnWndProc = mirror_proc;
    c.lpszClassName = kMirrorClass;
    RegisterClassA(&c);
    c.lpfnWndProc = control_proc;
    c.lpszClassName = kControlClass;
    RegisterClassA(&c);
    g_control = CreateWindowExA(0, kControlClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, c.hInstance, NULL);
    try_connect();
    if (g_socket == INVALID_SOCKET)
        SetTimer(g_control, RETRY_TIMER, 500, NULL);
    say("running");

    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
