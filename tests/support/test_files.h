// Scratch folders, files and child processes for tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "d88_builder.h"

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> List() const;

private:
    std::string path;
};

// An image written to a file of its own scratch folder.
class ImageFile {
public:
    explicit ImageFile(const Bytes& bytes) { WriteFile(Path(), bytes); }
    std::string Path() const { return dir.File("image.d88"); }

private:
    TempDir dir;
};

// The names in a folder, sorted.
std::vector<std::string> ListFolder(const std::string& path);

// The whole content of a file, or an empty vector when it can't be read.
Bytes ReadFile(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Where a child's standard output goes: captured into RunResult::out, or
// to another file (such as /dev/full), or nowhere: the descriptor closed, or
// a pipe whose reader has gone before the child writes.
// kAppendedTo appends standard output to the file `path`; kErrorAppendedTo
// and kBothAppendedTo do so for standard error, and for both streams.
// kToFile is a shell's `> path`, kErrorToFile its `2> path`, kReadWriteOn
// its `1<> path`.
struct Stdout {
    enum Kind {
        kCaptured, kToFile, kClosed, kBrokenPipe, kAppendedTo, kErrorAppendedTo, kBothAppendedTo, kErrorToFile,
        kReadWriteOn, kErrorClosed
    };
    Kind kind;
    std::string path;
    // When set, the most descriptors the program may have open (ulimit -n).
    int descriptorLimit = 0;
};
const Stdout kCapturedStdout = {Stdout::kCaptured, ""};

// Who a child runs as: the tests' own user, or an ordinary one (nobody) when
// the tests run as root, so that file permissions hold for it.
enum class RunAs { kTestUser, kOrdinaryUser };

// Runs `args` (the program first) in folder `cwd` with no standard input and
// `env` added to the environment, and collects both output streams.
RunResult Run(const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::pair<std::string, std::string>>& env = {}, const Stdout& out = kCapturedStdout,
              RunAs as = RunAs::kTestUser);
