#include "cut_plan.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

unsigned char g_stagingBuffer[kStagingBufferSize];
FILE* g_outputFile = nullptr;

namespace {

// Why a search found nothing, in words that follow "not found: ".
void PrintWhyNotFound(FILE* out, const SectorSearch& search) {
    switch (search.end) {
        case SearchEnd::kFound: break;
        case SearchEnd::kNoTrack: fputs("the disk has no such track", out); break;
        case SearchEnd::kTrackPastDisk: fputs("the track's entry lies past the end of the disk", out); break;
        case SearchEnd::kTrackUnreachable: fputs("the track lies beyond what the file can reach", out); break;
        case SearchEnd::kCountEnded:
            fprintf(out, "not among the track's %d sector%s", search.headers, search.headers == 1 ? "" : "s");
            break;
        case SearchEnd::kZeroCount:
            fprintf(out, "sector header %d of the track has a sector count of 0, which ends the search",
                    search.headers);
            break;
        case SearchEnd::kFileEnded:
            fprintf(out, "the image ends after %d sector headers of the track", search.headers);
            break;
        case SearchEnd::kWalkBound:
            fprintf(out, "the search gave up after %d sector headers", search.headers);
            break;
    }
}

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
    return WriteStreamOn(_open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE));
#else
    return fopen(name, "wbx");
#endif
}

// Opens the existing `name` for binary writing without emptying it, so that
// it can be compared with the image before any byte of it changes.
FILE* OpenExisting(const char* name) {
#ifdef _WIN32
    return WriteStreamOn(_open(name, _O_WRONLY | _O_BINARY));
#else
    return WriteStreamOn(open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC));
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

// Opens `name` ready to be written from its start: a new file, or an
// existing one emptied. An existing file that is the open image itself,
// through any link, is left as it is; `isImage` then says so.
FILE* OpenOutput(const char* name, bool* isImage) {
    *isImage = false;
    FILE* stream = CreateNew(name);
    if (stream != nullptr || errno != EEXIST) {
        return stream;
    }
    stream = OpenExisting(name);
    if (stream == nullptr) {
        return nullptr;
    }
    if (g_image.IsImageFile(stream)) {
        fclose(stream);
        *isImage = true;
        return nullptr;
    }
    if (!Empty(stream)) {
        const int error = errno;
        fclose(stream);
        errno = error;
        return nullptr;
    }
    return stream;
}

// Creates or empties `name` and writes `length` bytes to it.
bool WriteOutput(const char* name, const unsigned char* data, int length) {
    bool isImage = false;
    g_outputFile = OpenOutput(name, &isImage);
    if (isImage) {
        fprintf(stderr, "dorvak: %s: not written, it is the image being cut\n", name);
        return false;
    }
    if (g_outputFile == nullptr) {
        fprintf(stderr, "dorvak: cannot create %s: %s\n", name, strerror(errno));
        return false;
    }
    const size_t wanted = static_cast<size_t>(length);
    bool ok = fwrite(data, 1, wanted, g_outputFile) == wanted;
    int error = errno;
    // The data may still sit in the stream's buffer: a failed close is a failed write.
    if (fclose(g_outputFile) != 0 && ok) {
        ok = false;
        error = errno;
    }
    g_outputFile = nullptr;
    if (!ok) {
        fprintf(stderr, "dorvak: cannot write %s: %s\n", name, strerror(error));
    }
    return ok;
}

}  // namespace

PlannedCut PlanCut(int index) {
    if (index == 0) {
        return {"DRIVER", {3, 1, 1, 1, kCutSizeCode}, 0, 4 * 1024};
    }
    if (index == 1) {
        // The IPL piece is the last quarter of sector (2, 1, 1) of track 5.
        return {"IPL", {5, 2, 1, 1, kCutSizeCode}, 768, 256};
    }
    const MusicCut& music = kMusicCuts[index - 2];
    PlannedCut cut = {"", {music.track, music.track / 2, music.track % 2, music.firstR, kCutSizeCode}, 0,
                      music.kib * 1024};
    snprintf(cut.name, sizeof cut.name, "MUS%02d", index - 2);
    return cut;
}

RunRead ReadPiece(SectorAddress start, int total) {
    const RunRead run = g_image.ReadRun(start.track, start.c, start.h, start.r, start.n, g_stagingBuffer, total);
    if (run.done < total) {
        // Nothing of an earlier cut may show through: what the run did not
        // fill is zero, after what the failing step itself delivered.
        const int filled = run.done + run.failure.copied;
        memset(g_stagingBuffer + filled, 0, static_cast<size_t>(total - filled));
    }
    return run;
}

void PrintDamage(FILE* out, const char* name, const RunRead& run, int total) {
    const SectorAddress& at = run.failedAt;
    const int step = SectorSizeForCode(at.n);
    const int wanted = total - run.done < step ? total - run.done : step;
    fprintf(out, "dorvak: %s: sector (%d,%d,%d,%d) of track %d ", name, at.c, at.h, at.r, at.n, at.track);
    if (run.failure.end == SearchEnd::kFound) {
        fprintf(out, "came up short: %d of %d bytes", run.failure.copied, wanted);
        if (run.failure.present < run.failure.dataSize) {
            fputs(", cut off by the end of the image", out);
        }
    } else {
        fputs("not found: ", out);
        PrintWhyNotFound(out, run.failure);
    }
    fputc('\n', out);
}

CutResult CutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
    const int total = skip + length;
    const RunRead run = ReadPiece(SectorAddress{track, c, h, r, n}, total);
    CutResult result = {run.done == total, false, 0};
    // "cutting ... NAME\n", written piece by piece: the cheapest way through stdio.
    if (fputs("cutting ... ", stdout) == EOF || fputs(name, stdout) == EOF || fputs("\n", stdout) == EOF) {
        result.progressError = errno;
    }
    if (!result.whole) {
        PrintDamage(stderr, name, run, total);
    }
    result.written = WriteOutput(name, g_stagingBuffer + skip, length);
    return result;
}

PlanResult RunCutPlan() {
    PlanResult plan = {true, 0};
    for (int i = 0; i < kPlannedCutCount; ++i) {
        const PlannedCut cut = PlanCut(i);
        const SectorAddress& at = cut.start;
        const CutResult result = CutFile(cut.name, at.track, at.c, at.h, at.r, at.n, cut.skip, cut.length);
        plan.whole = plan.whole && result.whole && result.written;
        if (plan.progressError == 0) {
            plan.progressError = result.progressError;
        }
    }
    return plan;
}
