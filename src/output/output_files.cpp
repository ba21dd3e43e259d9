#include "output_files.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "../image/wide_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace {

// A binary write stream on the descriptor `fd`, or nullptr (and `fd`
// closed) when there is none.
FILE* WriteStreamOn(int fd) {
    if (fd < 0) {
        return nullptr;
    }
#ifdef _WIN32
    FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        _close(fd);
    }
#else
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
    }
#endif
    return stream;
}

// Creates `name` for binary writing if no file of that name exists yet.
FILE* CreateNew(const char* name) {
#ifdef _WIN32
    wchar_t wide[dorvak::kWidePathUnits];
    if (!dorvak::WidePath(name, wide)) {
        errno = EINVAL;
        return nullptr;
    }
    return WriteStreamOn(_wopen(wide, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE));
#else
    return fopen(name, "wbx");
#endif
}

// Opens the existing `name` for binary writing without emptying it, so that
// it can be compared with the image before any byte of it changes. The open
// never waits: a FIFO that no one reads is refused (ENXIO) at once, and one
// that is read is then written as a FIFO normally is. Windows writes into a
// FIFO or a device as if nothing were there, so there any output but a
// regular file is refused, in the words a FIFO with no reader gets
// elsewhere; and a folder is refused as a folder, as elsewhere.
FILE* OpenExisting(const char* name) {
#ifdef _WIN32
    wchar_t wide[dorvak::kWidePathUnits];
    if (!dorvak::WidePath(name, wide)) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = _wopen(wide, _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        const DWORD attributes = GetFileAttributesW(wide);
        if (errno == EACCES && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
        }
        return nullptr;
    }
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        errno = ENXIO;
        return nullptr;
    }
    return WriteStreamOn(fd);
#else
    const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            const int error = errno;
            close(fd);
            errno = error;
            return nullptr;
        }
    }
    return WriteStreamOn(fd);
#endif
}

// Empties the regular file behind `stream`; a device is written as it is.
bool Empty(FILE* stream) {
#ifdef _WIN32
    const int fd = _fileno(stream);
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0) {
        return false;
    }
    return (info.st_mode & _S_IFMT) != _S_IFREG || info.st_size == 0 || _chsize(fd, 0) == 0;
#else
    const int fd = fileno(stream);
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return false;
    }
    return !S_ISREG(info.st_mode) || info.st_size == 0 || ftruncate(fd, 0) == 0;
#endif
}

// True when `name` is a symbolic link to nothing: opening it for writing
// fails, and creating it would create the file it names.
bool IsDanglingLink(const char* name) {
#ifdef _WIN32
    (void)name;
    return false;
#else
    struct stat info;
    return lstat(name, &info) == 0 && S_ISLNK(info.st_mode) && stat(name, &info) != 0 && errno == ENOENT;
#endif
}

}  // namespace

const char* RefusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::kNone: return "none";
        case Refusal::kSystem: return "system";
        case Refusal::kIsImage: return "image";
        case Refusal::kEarlierFile: return "earlier-file";
        case Refusal::kStandardOutput: return "standard-output";
        case Refusal::kStandardError: return "standard-error";
        case Refusal::kDanglingLink: return "dangling-link";
    }
    return "none";
}

OutputFiles::OutputFiles(const char* imagePath)
    : imageKnown(imagePath != nullptr && IdentifyPath(imagePath, &image)),
      guardedCount(0),
      outputKnown(IdentifyWrittenFile(stdout, &output)),
      errorKnown(IdentifyWrittenFile(stderr, &error)),
      writtenCount(0) {}

bool OutputFiles::Guard(const char* path) {
    FileIdentity identity = {0, 0};
    if (guardedCount >= kMaxOutputs || !IdentifyPath(path, &identity)) {
        return false;
    }
    guarded[guardedCount++] = identity;
    return true;
}

bool OutputFiles::IsGuarded(const FileIdentity& identity) const {
    if (imageKnown && SameFile(identity, image)) {
        return true;
    }
    for (int i = 0; i < guardedCount; ++i) {
        if (SameFile(identity, guarded[i])) {
            return true;
        }
    }
    return false;
}

bool OutputFiles::StreamsShareFile() const { return outputKnown && errorKnown && SameFile(output, error); }

// Which standard stream writes to the file `identity` stands for, as a
// refusal: kNone for neither.
Refusal OutputFiles::StandardStreamFor(const FileIdentity& identity) const {
    if (outputKnown && SameFile(identity, output)) {
        return Refusal::kStandardOutput;
    }
    return errorKnown && SameFile(identity, error) ? Refusal::kStandardError : Refusal::kNone;
}

// The same for the file behind `stream`.
Refusal OutputFiles::StandardStreamOf(FILE* stream) const {
    FileIdentity identity = {0, 0};
    return IdentifyStream(stream, &identity) ? StandardStreamFor(identity) : Refusal::kNone;
}

// The same for the file `path` names, for a file that can't be opened to
// compare, as Windows refuses one that a shell has open for a redirection.
Refusal OutputFiles::StandardStreamAt(const char* path) const {
    FileIdentity identity = {0, 0};
    return IdentifyPath(path, &identity) ? StandardStreamFor(identity) : Refusal::kNone;
}

// The name of the earlier output that the file behind `stream` is, or nullptr.
const char* OutputFiles::EarlierOutput(FILE* stream) const {
    FileIdentity identity = {0, 0};
    if (writtenCount == 0 || !IdentifyStream(stream, &identity)) {
        return nullptr;
    }
    for (int i = 0; i < writtenCount; ++i) {
        if (SameFile(identity, writtenFiles[i])) {
            return written[i];
        }
    }
    return nullptr;
}

// Keeps the name and the file of an output just opened, so that no later
// output writes over it through any link, one that existed before the run
// or one that led nowhere until this output created its file.
void OutputFiles::Remember(const char* name, FILE* stream) {
    FileIdentity identity = {0, 0};
    if (writtenCount >= kMaxOutputs || !IdentifyStream(stream, &identity)) {
        return;
    }
    char* kept = written[writtenCount];
    const size_t length = strnlen(name, kMaxOutputName);
    memcpy(kept, name, length);
    kept[length] = '\0';
    writtenFiles[writtenCount++] = identity;
}

// Opens `name` ready to be written from its start: a new file, or an
// existing one emptied. An existing file that is the image, a standard
// stream's file or an earlier output, through any link, is left as it is.
FILE* OutputFiles::Open(const char* name, OutputResult* result) {
    *result = OutputResult{false, Refusal::kNone, 0, nullptr};
    FILE* stream = CreateNew(name);
    if (stream == nullptr && errno == EEXIST) {
        stream = OpenExisting(name);
        if (stream == nullptr) {
            // The image may be a file this user can't write: it is still the image.
            result->error = errno;
            FileIdentity named = {0, 0};
            result->refusal = IdentifyPath(name, &named) && IsGuarded(named) ? Refusal::kIsImage : StandardStreamAt(name);
            if (result->refusal == Refusal::kNone) {
                result->refusal =
                    result->error == ENOENT && IsDanglingLink(name) ? Refusal::kDanglingLink : Refusal::kSystem;
            }
            return nullptr;
        }
        FileIdentity opened = {0, 0};
        result->refusal = IdentifyStream(stream, &opened) && IsGuarded(opened) ? Refusal::kIsImage : StandardStreamOf(stream);
        if (result->refusal == Refusal::kNone && (result->earlier = EarlierOutput(stream)) != nullptr) {
            result->refusal = Refusal::kEarlierFile;
        } else if (result->refusal == Refusal::kNone && !Empty(stream)) {
            result->refusal = Refusal::kSystem;
            result->error = errno;
        }
        if (result->refusal != Refusal::kNone) {
            fclose(stream);
            return nullptr;
        }
    }
    if (stream == nullptr) {
        result->refusal = Refusal::kSystem;
        result->error = errno;
        return nullptr;
    }
    Remember(name, stream);
    return stream;
}

OutputResult OutputFiles::Write(const char* name, const void* data, size_t length) {
    OutputResult result;
    FILE* stream = Open(name, &result);
    if (stream == nullptr) {
        return result;
    }
    setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    bool ok = fwrite(data, 1, length, stream) == length;
    int failure = errno;
    // The data may still sit in the stream's buffer. It is flushed, and the
    // flush checked, before the close: on Windows a close whose flush failed
    // (a full disk) still returns 0. A failed close is a failed write too.
    if (ok && (fflush(stream) != 0 || ferror(stream))) {
        ok = false;
        failure = errno;
    }
    if (fclose(stream) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    result.written = ok;
    result.error = ok ? 0 : failure;
    return result;
}

namespace {

// Makes a new temporary file beside `name` for binary writing, its path in
// `temporary`; nullptr, with errno, when none can be made.
FILE* CreateBeside(const char* name, char* temporary, size_t room) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
#ifdef _WIN32
        const unsigned tag = static_cast<unsigned>(GetTickCount()) * 31u + attempt;
#else
        const unsigned tag = static_cast<unsigned>(getpid()) * 7919u + attempt;
#endif
        if (snprintf(temporary, room, "%s.part-%08x", name, tag) >= static_cast<int>(room)) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        FILE* stream = CreateNew(temporary);
        if (stream != nullptr || errno != EEXIST) {
            return stream;
        }
    }
    return nullptr;
}

// Gives the file at `from` the name `to`, replacing what has that name.
bool Rename(const char* from, const char* to) {
#ifdef _WIN32
    wchar_t wideFrom[dorvak::kWidePathUnits];
    wchar_t wideTo[dorvak::kWidePathUnits];
    return dorvak::WidePath(from, wideFrom) && dorvak::WidePath(to, wideTo) &&
           MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from, to) == 0;
#endif
}

void RemoveFile(const char* path) {
#ifdef _WIN32
    wchar_t wide[dorvak::kWidePathUnits];
    if (dorvak::WidePath(path, wide)) {
        _wremove(wide);
    }
#else
    std::remove(path);
#endif
}

}  // namespace

OutputResult OutputFiles::OpenWhole(const char* name, WholeOutput* out) {
    *out = WholeOutput{};
    OutputResult result = {false, Refusal::kNone, 0, nullptr};
    if (std::strlen(name) > static_cast<size_t>(kMaxOutputPath)) {
        return {false, Refusal::kSystem, ENAMETOOLONG, nullptr};
    }
    // An existing file of that name is checked as Write checks it, without
    // a byte of it changed; anything but a regular file is no output.
    FileIdentity existing = {0, 0};
    if (IdentifyPath(name, &existing)) {
        if (IsGuarded(existing)) {
            return {false, Refusal::kIsImage, 0, nullptr};
        }
        result.refusal = StandardStreamFor(existing);
        if (result.refusal != Refusal::kNone) {
            return result;
        }
        for (int i = 0; i < writtenCount; ++i) {
            if (SameFile(existing, writtenFiles[i])) {
                return {false, Refusal::kEarlierFile, 0, written[i]};
            }
        }
#ifdef _WIN32
        struct _stat64 info;
        wchar_t wide[dorvak::kWidePathUnits];
        const bool regular = dorvak::WidePath(name, wide) && _wstat64(wide, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
        const int notRegular = (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : ENXIO;
#else
        struct stat info;
        const bool regular = stat(name, &info) == 0 && S_ISREG(info.st_mode);
        const int notRegular = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
#endif
        if (!regular) {
            return {false, Refusal::kSystem, notRegular, nullptr};
        }
    } else if (IsDanglingLink(name)) {
        return {false, Refusal::kDanglingLink, ENOENT, nullptr};
    }
    std::memcpy(out->name, name, std::strlen(name) + 1);
    out->stream = CreateBeside(name, out->temporary, sizeof out->temporary);
    if (out->stream == nullptr) {
        return {false, Refusal::kSystem, errno, nullptr};
    }
    setvbuf(out->stream, buffer, _IOFBF, sizeof buffer);
    return result;
}

void OutputFiles::Append(WholeOutput* out, const void* data, size_t length) {
    if (out->stream == nullptr || out->failed || length == 0) {
        return;
    }
    if (fwrite(data, 1, length, out->stream) != length) {
        out->failed = true;
        out->error = errno;
    }
}

OutputResult OutputFiles::Commit(WholeOutput* out) {
    if (out->stream == nullptr) {
        return {false, Refusal::kSystem, EBADF, nullptr};
    }
    bool ok = !out->failed;
    int failure = out->error;
    if (ok && (fflush(out->stream) != 0 || ferror(out->stream))) {
        ok = false;
        failure = errno;
    }
    FileIdentity identity = {0, 0};
    const bool known = ok && IdentifyStream(out->stream, &identity);
    if (fclose(out->stream) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    out->stream = nullptr;
    if (ok && !Rename(out->temporary, out->name)) {
        ok = false;
        failure = errno != 0 ? errno : EACCES;
    }
    if (!ok) {
        RemoveFile(out->temporary);
        return {false, Refusal::kNone, failure, nullptr};
    }
    if (known && writtenCount < kMaxOutputs) {
        const size_t length = strnlen(out->name, kMaxOutputName);
        memcpy(written[writtenCount], out->name, length);
        written[writtenCount][length] = '\0';
        writtenFiles[writtenCount++] = identity;
    }
    return {true, Refusal::kNone, 0, nullptr};
}

void OutputFiles::Abandon(WholeOutput* out) {
    if (out->stream != nullptr) {
        fclose(out->stream);
        out->stream = nullptr;
        RemoveFile(out->temporary);
    }
}
