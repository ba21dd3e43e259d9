/*
 * Provides scratch folders and file reading for tests, and runs programs as child processes. Run
 * forks; the child sets up its streams, folder, descriptor limit, user and environment, in that
 * order, before it becomes the program. The parent waits, then copies the captured output into the
 * result before the run's own scratch folder is removed.
 */
#include "test_files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorvak-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> TempDir::List() const { return ListFolder(path); }

std::vector<std::string> ListFolder(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::string Slurp(const std::string& path) {
    Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

RunResult Run(const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::pair<std::string, std::string>>& env, const Stdout& stdoutTo, RunAs as) {
    // Output is captured in files, not pipes: the parent reads only after the child ends, and a
    // full pipe would block the child forever.
    TempDir capture;
    std::string outPath = capture.File("stdout");
    std::string errPath = capture.File("stderr");

    int pipeEnds[2] = {-1, -1};
    if (stdoutTo.kind == Stdout::kBrokenPipe) {
        if (pipe(pipeEnds) != 0) {
            std::perror("pipe");
            std::abort();
        }
        // The reader is gone before the child exists, so no write of the
        // child can land in the pipe however soon it runs.
        close(pipeEnds[0]);
    }
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        const Stdout::Kind kind = stdoutTo.kind;
        const bool outAppended = kind == Stdout::kAppendedTo || kind == Stdout::kBothAppendedTo;
        const bool errAppended = kind == Stdout::kErrorAppendedTo || kind == Stdout::kBothAppendedTo;
        const std::string& target = kind == Stdout::kToFile ? stdoutTo.path : outPath;
        // These opens come before chdir and the change of user, so relative paths start from the
        // tests' folder and the tests' own rights apply. The append and read-write modes do not
        // create the file: if it is missing, the child exits with 127.
        int out = kind == Stdout::kBrokenPipe ? pipeEnds[1]
                  : outAppended              ? open(stdoutTo.path.c_str(), O_WRONLY | O_APPEND)
                  : kind == Stdout::kReadWriteOn ? open(stdoutTo.path.c_str(), O_RDWR)
                                             : open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = errAppended ? open(stdoutTo.path.c_str(), O_WRONLY | O_APPEND)
                  : open(kind == Stdout::kErrorToFile ? stdoutTo.path.c_str() : errPath.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(cwd.c_str()) != 0) {
            _exit(127);
        }
        // Only the three standard descriptors are handed on.
        for (int fd : {in, out, err}) {
            // If the tests began with a standard descriptor closed, open may have returned 0, 1 or
            // 2, which must stay open.
            if (fd > 2) {
                close(fd);
            }
        }
        if (stdoutTo.kind == Stdout::kClosed) {
            close(1);
        }
        if (stdoutTo.kind == Stdout::kErrorClosed) {
            close(2);
        }
        if (stdoutTo.descriptorLimit > 0) {
            // The program's descriptors are its own: none of the tests' is left open to count.
            for (int fd = 3; fd < 1024; ++fd) {
                close(fd);
            }
            // The limit counts the standard three too: with all of them open, 4 leaves room for
            // one more.
            const rlimit limit = {static_cast<rlim_t>(stdoutTo.descriptorLimit),
                                  static_cast<rlim_t>(stdoutTo.descriptorLimit)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                _exit(125);
            }
        }
        const uid_t nobody = 65534;
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        // A failure exits with 126, so the program never runs with root's rights by mistake.
        if (as == RunAs::kOrdinaryUser && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
            _exit(126);
        }
        for (const auto& [name, value] : env) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the static destructors copied from the
        // tests, which could delete scratch folders still in use, and does not flush inherited
        // stdio buffers a second time.
        _exit(127);
    }

    if (stdoutTo.kind == Stdout::kBrokenPipe) {
        close(pipeEnds[1]);
    }
    RunResult result;
    int wstatus = 0;
    // A failed fork leaves status -1 and signal 0; a child killed by SIGKILL gives status -1 and
    // signal 9.
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    }
    result.signal = pid > 0 && WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    // A stream sent elsewhere leaves no capture file, which reads back as empty text.
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    return result;
}
