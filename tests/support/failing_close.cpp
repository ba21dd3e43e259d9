// Preloaded into a program under test, this makes one file's close fail
// after the close itself succeeded, as a network file system may when it
// writes the data back. The file is the one whose name (the last part of
// its path) DORVAK_FAILING_CLOSE gives; its close returns EOF with EIO, and
// the file DORVAK_FAILED_CLOSE_MARK names is created to say the failure was
// made (a sanitizer's own fclose may take the place of this one).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsTheFailingFile(FILE* stream) {
    const char* name = getenv("DORVAK_FAILING_CLOSE");
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (name == nullptr || length <= 0) {
        return false;
    }
    target[length] = '\0';
    const char* last = strrchr(target, '/');
    return last != nullptr && strcmp(last + 1, name) == 0;
}

}  // namespace

extern "C" int fclose(FILE* stream) {
    using Close = int (*)(FILE*);
    static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    const bool fail = IsTheFailingFile(stream);
    const int result = realClose(stream);
    if (!fail) {
        return result;
    }
    if (const char* mark = getenv("DORVAK_FAILED_CLOSE_MARK")) {
        close(open(mark, O_WRONLY | O_CREAT, 0600));
    }
    errno = EIO;
    return EOF;
}
