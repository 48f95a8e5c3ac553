// uninstall.exe, what Add/Remove Programs and deployment tools run: the
// installer's uninstaller proper (remove.exe, beside it) run in place and
// waited for, so that this returns only once everything is removed, with its
// exit code. NSIS's uninstaller alone returns at once and goes on from a copy
// of itself; run in place it cannot remove itself, as it keeps its own file
// open. Then remove.exe is deleted, and this program's own file, which cannot
// be deleted while it runs but can be moved, goes into the temporary folder,
// to be deleted there at the next restart; the folder is left empty, and goes.
#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int)
{
    wchar_t self[MAX_PATH], folder[MAX_PATH], remove[MAX_PATH], temp[MAX_PATH] = L"", moved[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH || std::wcsrchr(self, L'\\') == nullptr)
        return 2;
    std::wcscpy(folder, self);
    *std::wcsrchr(folder, L'\\') = L'\0';
    std::swprintf(remove, MAX_PATH, L"%ls\\remove.exe", folder);

    // _?= runs NSIS's uninstaller in place, for that folder; it comes last.
    static wchar_t command[32768];
    std::swprintf(command, 32768, L"\"%ls\" %ls _?=%ls", remove, arguments, folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(remove, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 2;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0)  // refused, or cancelled: all stays as it was
        return static_cast<int>(code);

    DeleteFileW(remove);
    // Out of the folder, so that it can go (a move within the volume only).
    if (GetTempPathW(MAX_PATH, temp) && SetCurrentDirectoryW(temp) && GetTempFileNameW(temp, L"gra", 0, moved) &&
        MoveFileExW(self, moved, MOVEFILE_REPLACE_EXISTING)) {
        MoveFileExW(moved, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    } else {
        if (*moved)
            DeleteFileW(moved);
        MoveFileExW(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    if (!RemoveDirectoryW(folder))
        MoveFileExW(folder, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return 0;
}
