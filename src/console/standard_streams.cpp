#include "standard_streams.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#endif

void HoldStandardDescriptors() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info;
        if (fstat(fd, &info) != 0 && errno == EBADF) {
            const int held = open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                close(held);
            }
        }
    }
#endif
}

#ifdef _WIN32

namespace {

// A Windows command line holds at most 32,767 UTF-16 units, and each becomes
// at most three bytes of UTF-8.
constexpr int kCommandLineUnits = 32768;
char g_argumentText[3 * kCommandLineUnits + kCommandLineUnits];
char* g_arguments[kCommandLineUnits / 2 + 1];

HANDLE ConsoleOf(FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : INVALID_HANDLE_VALUE;
}

}  // namespace

char** Utf8Arguments(int argc, wchar_t** argv) {
    int used = 0;
    const int room = static_cast<int>(sizeof g_argumentText);
    const int count = argc < kCommandLineUnits / 2 ? argc : kCommandLineUnits / 2;
    for (int i = 0; i < count; ++i) {
        g_arguments[i] = g_argumentText + used;
        const int written =
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, g_argumentText + used, room - used, nullptr, nullptr);
        used += written > 0 ? written : 1;
        if (written <= 0) {
            g_arguments[i][0] = '\0';
        }
    }
    g_arguments[count] = nullptr;
    return g_arguments;
}

bool IsNonJapaneseConsole(FILE* stream) {
    return ConsoleOf(stream) != INVALID_HANDLE_VALUE && GetConsoleOutputCP() != 932;
}

bool WriteConsoleText(FILE* stream, const char* text) {
    HANDLE console = ConsoleOf(stream);
    if (console == INVALID_HANDLE_VALUE) {
        return false;
    }
    static wchar_t wide[kCommandLineUnits];
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, kCommandLineUnits);
    fflush(stream);
    DWORD written = 0;
    return units > 1 && WriteConsoleW(console, wide, static_cast<DWORD>(units - 1), &written, nullptr);
}

bool TextIsUtf8() { return true; }

bool ReaderWentAway(FILE* stream, int error) {
    // The C library gives EPIPE, or EINVAL when Windows says ERROR_NO_DATA.
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    const DWORD last = GetLastError();
    return error == EPIPE || last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE ||
           (error == EINVAL && GetFileType(handle) == FILE_TYPE_PIPE);
}

#else

bool IsNonJapaneseConsole(FILE*) { return false; }

bool WriteConsoleText(FILE*, const char*) { return false; }

bool TextIsUtf8() {
    return setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool ReaderWentAway(FILE*, int error) { return error == EPIPE; }

#endif
