// Which file a stream or a path stands for, as the system tells files apart
// (device and file number; volume serial and file index on Windows): how the
// output layer tells that a name reaches the image or a file it wrote before.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileIdentity {
    uint64_t device;
    uint64_t index;
};

// The file behind an open stream; false for a stream no file stands behind.
bool IdentifyStream(FILE* stream, FileIdentity* identity);
// The file a stream writes its bytes into, when that is a file whose bytes
// stay: a regular file or a FIFO. False for a terminal, another device, a
// pipe Windows does not tell apart, or a closed stream.
bool IdentifyWrittenFile(FILE* stream, FileIdentity* identity);
// The file `path` (UTF-8 on Windows) names, through any link, whether or not
// the caller may open it; false when there is none.
bool IdentifyPath(const char* path, FileIdentity* identity);
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.index == b.index;
}
// True when `stream`, or the file `path` names, is the file `file`.
inline bool StreamIsFile(FILE* stream, const FileIdentity& file) {
    FileIdentity identity = {0, 0};
    return IdentifyStream(stream, &identity) && SameFile(identity, file);
}
inline bool PathIsFile(const char* path, const FileIdentity& file) {
    FileIdentity identity = {0, 0};
    return IdentifyPath(path, &identity) && SameFile(identity, file);
}
