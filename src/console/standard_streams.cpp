#include "standard_streams.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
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

bool LocaleNameSaysUtf8(const char* name) {
    const char* charset = std::strchr(name, '.');
    if (charset == nullptr) {
        return false;
    }
    const char kLetters[] = "utf8";
    size_t matched = 0;
    for (const char* p = charset + 1; *p != '\0' && *p != '@'; ++p) {
        if (*p == '-') {
            continue;
        }
        const char lower = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (matched == sizeof kLetters - 1 || lower != kLetters[matched]) {
            return false;
        }
        ++matched;
    }
    return matched == sizeof kLetters - 1;
}

const char* CharacterLocaleName() {
    const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return "";
}

bool TextIsUtf8() {
    // A locale that is named but not installed (a minimal system) still says
    // by its name which character set the terminal reads.
    if (setlocale(LC_CTYPE, "") == nullptr) {
        return LocaleNameSaysUtf8(CharacterLocaleName());
    }
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool ReaderWentAway(FILE*, int error) { return error == EPIPE; }

#endif

namespace {

// The length of the UTF-8 sequence at `p`, or 0 when none starts there: a
// lead byte, the continuation bytes it calls for, and no overlong form,
// surrogate or code point past U+10FFFF.
int Utf8SequenceLength(const unsigned char* p) {
    const int length = p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : p[0] >= 0xE0 && p[0] <= 0xEF ? 3 : p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    const bool overlongOrSurrogate = (p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0) ||
                                     (p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] >= 0x90);
    return length > 0 && !overlongOrSurrogate ? length : 0;
}

// True when the whole UTF-8 sequence at `p` is a control a terminal obeys
// rather than shows: C1 (U+0080 to U+009F), or a bidirectional embedding,
// override or isolate (U+202A to U+202E, U+2066 to U+2069).
bool SteersTerminal(const unsigned char* p) {
    return (p[0] == 0xC2 && p[1] <= 0x9F) || (p[0] == 0xE2 && p[1] == 0x80 && p[2] >= 0xAA && p[2] <= 0xAE) ||
           (p[0] == 0xE2 && p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9);
}

// A path as it is shown: up to the longest Windows path, each byte escaped
// at most as \xNN.
char g_shownPath[4 * 3 * 32768 + 1];

}  // namespace

const char* ShownPath(const char* path, bool utf8, PathForm form) {
    size_t shown = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
    while (*p != 0 && shown + 4 < sizeof g_shownPath) {
        const int sequence = *p >= 0x80 && utf8 ? Utf8SequenceLength(p) : 0;
        if (sequence > 0 && !SteersTerminal(p)) {
            std::memcpy(g_shownPath + shown, p, static_cast<size_t>(sequence));
            shown += static_cast<size_t>(sequence);
            p += sequence;
        } else if (*p < 0x20 || *p >= 0x7F) {
            snprintf(g_shownPath + shown, 5, "\\x%02X", *p++);
            shown += 4;
        } else if (*p == '\\' && form == PathForm::kField) {
            g_shownPath[shown++] = '\\';
            g_shownPath[shown++] = static_cast<char>(*p++);
        } else {
            g_shownPath[shown++] = static_cast<char>(*p++);
        }
    }
    g_shownPath[shown] = '\0';
    return g_shownPath;
}

namespace {

void WriteShownPath(FILE* out, const char* shown) {
    if (!WriteConsoleText(out, shown)) {
        fputs(shown, out);
    }
}

}  // namespace

void PrintPath(FILE* out, const char* path) { WriteShownPath(out, ShownPath(path, TextIsUtf8())); }

void PrintPathField(FILE* out, const char* path) {
    WriteShownPath(out, ShownPath(path, TextIsUtf8(), PathForm::kField));
}

const char* GroupedNumber(int64_t value, char (&text)[32]) {
    char digits[24];
    const int length = snprintf(digits, sizeof digits, "%" PRId64, value < 0 ? -value : value);
    int at = 0;
    if (value < 0) {
        text[at++] = '-';
    }
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0) {
            text[at++] = ',';
        }
        text[at++] = digits[i];
    }
    text[at] = '\0';
    return text;
}

bool FlushOutput(const char* program, const char* what) {
    if (fflush(stdout) != 0 || ferror(stdout)) {
        const int error = errno;
        if (!ReaderWentAway(stdout, error)) {
            fprintf(stderr, "%s: cannot write the %s: %s\n", program, what, std::strerror(error));
        }
        return false;
    }
    return true;
}
