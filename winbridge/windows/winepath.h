/* A Unix path as the Windows path Wine gives it: Wine's own conversion
 * (wine_get_dos_file_name) when there is one, else through drive Z:, which a
 * prefix maps to "/". */
#pragma once
#include <windows.h>

static void dos_path(const char *unixPath, wchar_t *out, int size)
{
    typedef WCHAR *(CDECL * ToDos)(const char *);
    ToDos toDos = (ToDos)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name");
    WCHAR *dos = toDos ? toDos(unixPath) : NULL;
    if (dos) {
        lstrcpynW(out, dos, size);
        HeapFree(GetProcessHeap(), 0, dos);
        return;
    }
    lstrcpynW(out, L"Z:", size);
    MultiByteToWideChar(CP_UTF8, 0, unixPath, -1, out + 2, size - 2);
    for (wchar_t *c = out; *c; ++c)
        if (*c == L'/')
            *c = L'\\';
}
