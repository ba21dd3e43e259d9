// How the programs' UTF-8 names become the UTF-16 names Windows opens files
// by: the one conversion the reader, the file identities and the outputs use.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace dorvak {

// The longest path Windows takes, in UTF-16 units with the terminating NUL.
constexpr int kWidePathUnits = 32768;

// `path`, UTF-8 as the programs pass names, as UTF-16; false when it is not
// valid UTF-8 or too long.
inline bool WidePath(const char* path, wchar_t (&wide)[kWidePathUnits]) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kWidePathUnits) > 0;
}

}  // namespace dorvak
#endif
