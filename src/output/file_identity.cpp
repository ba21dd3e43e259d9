/*
 * Reduces a stream or a path to a pair of numbers that can be compared, since names alone can't
 * show that two of them reach one file. Windows asks through an open handle, other systems through
 * stat. Each function fills `identity` only when it returns true.
 */
#include "file_identity.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "../image/wide_path.h"
#else
#include <sys/stat.h>
#endif

namespace {

#ifdef _WIN32
// Which file an open handle stands for: volume serial and file index.
bool IdentifyHandle(HANDLE handle, FileIdentity* identity) {
    // The index comes in two 32-bit halves: high 1 and low 2 make 0x100000002. The high half is
    // widened before the shift, which would otherwise push it out of its type.
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    *identity = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}
#else
// Which file a stat result stands for: device and file number.
FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}
#endif

}  // namespace

bool IdentifyStream(FILE* stream, FileIdentity* identity) {
#ifdef _WIN32
    const int fd = _fileno(stream);
    return fd >= 0 && IdentifyHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), identity);
#else
    const int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        return false;
    }
    *identity = IdentityOf(info);
    return true;
#endif
}

bool IdentifyWrittenFile(FILE* stream, FileIdentity* identity) {
#ifdef _WIN32
    const int fd = _fileno(stream);
    const HANDLE handle = fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
    // GetFileType turns away consoles and pipes before their identity is asked for.
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK && IdentifyHandle(handle, identity);
#else
    const int fd = fileno(stream);
    struct stat info;
    // Devices are left out, so an output to /dev/null is not refused because standard output goes
    // there too.
    if (fd < 0 || fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
        return false;
    }
    *identity = IdentityOf(info);
    return true;
#endif
}

bool IdentifyPath(const char* path, FileIdentity* identity) {
#ifdef _WIN32
    // No access is asked for, so a file the caller may not read still tells who it is.
    wchar_t wide[dorvak::kWidePathUnits];
    if (!dorvak::WidePath(path, wide)) {
        return false;
    }
    // The backup flag is what lets CreateFileW open a folder.
    HANDLE handle = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = IdentifyHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    return known;
#else
    struct stat info;
    // stat follows links, so a link yields its target's identity, and one that leads nowhere
    // fails.
    if (stat(path, &info) != 0) {
        return false;
    }
    *identity = IdentityOf(info);
    return true;
#endif
}
