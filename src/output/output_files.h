// OutputFiles: the files one run of a program writes, each opened by name and
// written whole, never over what the run must not touch: the image it reads,
// a file it wrote earlier, or the file a standard stream writes to. Every
// way a write can fail comes back as a value; nothing is printed.
#pragma once

#include <cstddef>
#include <cstdio>

#include "file_identity.h"

// Why an output was not opened.
enum class Refusal {
    kNone,
    kSystem,          // the system refused; the result's error says why
    kIsImage,         // the name reaches the image
    kEarlierFile,     // the name reaches a file written earlier in the run
    kStandardOutput,  // the name reaches the file standard output writes to
    kStandardError,   // the name reaches the file standard error writes to
    kDanglingLink,    // the name is a link to a file that does not exist, which is not followed
};
// The name of a refusal ("none", "system", "image", "earlier-file",
// "standard-output", "standard-error", "dangling-link").
const char* RefusalName(Refusal refusal);

// The longest output path a whole output takes, in bytes.
constexpr int kMaxOutputPath = 4096;

// An output written whole or not at all: its bytes go to a temporary file
// beside it, which takes its name only when every byte was written and
// flushed (OutputFiles::Commit), and is removed otherwise (Abandon). Until
// then a file of that name stays as it was.
struct WholeOutput {
    FILE* stream = nullptr;
    bool failed = false;  // a write failed; error says why
    int error = 0;
    char name[kMaxOutputPath + 1] = {};
    char temporary[kMaxOutputPath + 16] = {};
};

// The outputs a run remembers, at the most: a name past them is still
// written, but a later name that reaches its file is not refused for it.
constexpr int kMaxOutputs = 80;
// The bytes of an output's name kept for a refusal's words.
constexpr int kMaxOutputName = 63;

// How one output went. `written` only when every byte reached the file and
// it was closed without an error; `error` is the errno of what failed.
struct OutputResult {
    bool written;
    Refusal refusal;
    int error;
    const char* earlier;  // kEarlierFile: the name the earlier file was written under
};

class OutputFiles {
public:
    // The outputs of a run that reads the image at `imagePath` (nullptr for
    // an image with no name), with standard output and standard error
    // aimed where they are now.
    explicit OutputFiles(const char* imagePath);
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Keeps `path` from being written too, as the image is: a run that reads
    // several files guards each. False when it guards kMaxOutputs already or
    // the file cannot be told (it is then not guarded).
    bool Guard(const char* path);

    // Creates `name`, or empties the file it names, and writes `length`
    // bytes of `data` to it, flushed and closed. An existing file that is
    // the image, an earlier output or a standard stream's file, through any
    // name or link, is left as it is; so is a FIFO with no reader, a device
    // (on Windows anything but a regular file), and a dangling link.
    OutputResult Write(const char* name, const void* data, size_t length);

    // Opens `name` to be written whole into `out`, after the checks Write
    // makes: the image, an earlier output, a standard stream's file and a
    // dangling link are refused, and so is anything but a regular file. On
    // success the result's `written` is still false.
    OutputResult OpenWhole(const char* name, WholeOutput* out);
    // Appends `length` bytes; a failure is kept in `out` for Commit.
    static void Append(WholeOutput* out, const void* data, size_t length);
    // Flushes and closes the temporary file and gives it the output's name;
    // on any failure the temporary file is removed and the name keeps what
    // it held.
    OutputResult Commit(WholeOutput* out);
    // Removes the temporary file; the name keeps what it held.
    static void Abandon(WholeOutput* out);

    // True when standard output and standard error write to one file, so
    // that a line about one of them reaches the other too.
    bool StreamsShareFile() const;

private:
    Refusal StandardStreamFor(const FileIdentity& identity) const;
    Refusal StandardStreamOf(FILE* stream) const;
    Refusal StandardStreamAt(const char* path) const;
    const char* EarlierOutput(FILE* stream) const;
    void Remember(const char* name, FILE* stream);
    FILE* Open(const char* name, OutputResult* result);

    bool imageKnown;
    FileIdentity image;
    // Further files read, each kept like the image.
    int guardedCount;
    FileIdentity guarded[kMaxOutputs];
    bool IsGuarded(const FileIdentity& identity) const;
    // The files standard output and standard error write to, when they are
    // files (not a terminal or a device).
    bool outputKnown;
    FileIdentity output;
    bool errorKnown;
    FileIdentity error;
    int writtenCount;
    char written[kMaxOutputs][kMaxOutputName + 1];
    FileIdentity writtenFiles[kMaxOutputs];
    // The stream's buffer, given rather than sized by the C library, which
    // would ask the file's block size again after Remember asked who it is.
    char buffer[4096];
};
