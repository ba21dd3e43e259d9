#include "cut_plan.h"

#include <cerrno>
#include <cstring>

#include "../console/standard_streams.h"
#include "file_identity.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace dorvak;

namespace {

// Where each cut is read to and written from, for the whole run; what a cut
// reads is zero past the bytes its run filled, so nothing of an earlier cut
// shows through.
unsigned char g_stagingBuffer[kStagingBufferSize];
// The output file of the cut in progress; open only inside CutFile.
FILE* g_outputFile = nullptr;

// Why a search found nothing, in words that follow "not found: ".
void PrintWhyNotFound(FILE* out, const SectorSearch& search) {
    switch (search.end) {
        case SearchEnd::kFound: break;
        // Without a disk every track is missing; the run's closing line says
        // that the file holds none.
        case SearchEnd::kNoDisk:
        case SearchEnd::kNoTrack: fputs("the disk has no such track", out); break;
        case SearchEnd::kTrackPastDisk: fputs("the track's entry lies past the end of the disk", out); break;
        case SearchEnd::kTrackUnreachable: fputs("the track lies beyond what the file can reach", out); break;
        case SearchEnd::kCountEnded:
            fprintf(out, "not among the track's %d %s", search.headers, CountNoun(search.headers, "sector", "sectors"));
            break;
        case SearchEnd::kZeroCount:
            fprintf(out, "sector header %d of the track has a sector count of 0, which ends the search",
                    search.headers);
            break;
        case SearchEnd::kFileEnded:
            fprintf(out, "the image ends after %d %s of the track", search.headers,
                    CountNoun(search.headers, "sector header", "sector headers"));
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
// it can be compared with the image before any byte of it changes. The open
// never waits: a FIFO that no one reads is refused (ENXIO) at once, and one
// that is read is then written as a FIFO normally is. Windows writes into a
// FIFO or a device as if nothing were there, so there any output but a
// regular file is refused, in the words a FIFO with no reader gets
// elsewhere; and a folder is refused as a folder, as elsewhere.
FILE* OpenExisting(const char* name) {
#ifdef _WIN32
    const int fd = _open(name, _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        const DWORD attributes = GetFileAttributesA(name);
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

// What the outputs of the plan's run are checked against, from its start:
// the image's file, and each file the run has written with the name it was
// written under, so that no cut writes over the image or an earlier cut's
// file through any link, one that existed before the run or one that led
// nowhere until an earlier cut created its file.
struct PlanRun {
    bool imageKnown;
    FileIdentity image;
    // The files standard output and standard error write to, when they are
    // files (not a terminal or a device): no cut may write into them.
    bool outputKnown;
    FileIdentity output;
    bool errorKnown;
    FileIdentity error;
    char written[kPlannedCutCount][16];
    FileIdentity writtenFiles[kPlannedCutCount];
    int writtenCount;
};
PlanRun g_run;

// True when `path` names the run's image, through whatever name or link,
// whether or not the caller may open it.
bool IsImagePath(const char* path) { return g_run.imageKnown && PathIsFile(path, g_run.image); }

// True when `stream` is open on the run's image.
bool IsImageFile(FILE* stream) { return g_run.imageKnown && StreamIsFile(stream, g_run.image); }

// Which standard stream writes to the file `identity` stands for, as a
// refusal: kNone for neither.
Refusal StandardStreamFor(const FileIdentity& identity) {
    if (g_run.outputKnown && SameFile(identity, g_run.output)) {
        return Refusal::kStandardOutput;
    }
    return g_run.errorKnown && SameFile(identity, g_run.error) ? Refusal::kStandardError : Refusal::kNone;
}

// The same for the file behind `stream`.
Refusal StandardStreamOf(FILE* stream) {
    FileIdentity identity = {0, 0};
    return IdentifyStream(stream, &identity) ? StandardStreamFor(identity) : Refusal::kNone;
}

// The same for the file `path` names, for a file that can't be opened to
// compare, as Windows refuses one that a shell has open for a redirection.
Refusal StandardStreamAt(const char* path) {
    FileIdentity identity = {0, 0};
    return IdentifyPath(path, &identity) ? StandardStreamFor(identity) : Refusal::kNone;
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

// The name of the earlier output that the file behind `stream` is, or nullptr.
const char* EarlierOutput(FILE* stream) {
    FileIdentity identity = {0, 0};
    if (g_run.writtenCount == 0 || !IdentifyStream(stream, &identity)) {
        return nullptr;
    }
    for (int i = 0; i < g_run.writtenCount; ++i) {
        if (SameFile(identity, g_run.writtenFiles[i])) {
            return g_run.written[i];
        }
    }
    return nullptr;
}

// Keeps the name and the file of an output just opened.
void RememberOutput(const char* name, FILE* stream) {
    FileIdentity identity = {0, 0};
    if (g_run.writtenCount >= kPlannedCutCount || !IdentifyStream(stream, &identity)) {
        return;
    }
    char* written = g_run.written[g_run.writtenCount];
    const size_t length = strnlen(name, sizeof g_run.written[0] - 1);
    memcpy(written, name, length);
    written[length] = '\0';
    g_run.writtenFiles[g_run.writtenCount++] = identity;
}

// Opens `name` ready to be written from its start: a new file, or an
// existing one emptied. An existing file that is the open image itself, or a
// file an earlier cut of this run wrote, through any link, is left as it is.
FILE* OpenOutput(const char* name, Refusal* refusal, const char** earlier) {
    *refusal = Refusal::kNone;
    FILE* stream = CreateNew(name);
    if (stream == nullptr && errno == EEXIST) {
        stream = OpenExisting(name);
        if (stream == nullptr) {
            // The image may be a file this user can't write: it is still the image.
            const int error = errno;
            *refusal = IsImagePath(name) ? Refusal::kIsImage : StandardStreamAt(name);
            if (*refusal == Refusal::kNone) {
                *refusal = error == ENOENT && IsDanglingLink(name) ? Refusal::kDanglingLink : Refusal::kSystem;
            }
            errno = error;
            return nullptr;
        }
        *refusal = IsImageFile(stream) ? Refusal::kIsImage : StandardStreamOf(stream);
        if (*refusal == Refusal::kNone && (*earlier = EarlierOutput(stream)) != nullptr) {
            *refusal = Refusal::kEarlierFile;
        } else if (*refusal == Refusal::kNone && !Empty(stream)) {
            *refusal = Refusal::kSystem;
        }
        if (*refusal != Refusal::kNone) {
            const int error = errno;
            fclose(stream);
            errno = error;
            return nullptr;
        }
    }
    if (stream == nullptr) {
        *refusal = Refusal::kSystem;
        return nullptr;
    }
    RememberOutput(name, stream);
    return stream;
}

// Creates or empties `name` and writes `length` bytes to it; `refusal` says
// why it was not opened, if it was not.
bool WriteOutput(const char* name, const unsigned char* data, int length, Refusal& refusal) {
    const char* earlier = nullptr;
    g_outputFile = OpenOutput(name, &refusal, &earlier);
    switch (refusal) {
        case Refusal::kNone: break;
        case Refusal::kSystem: fprintf(stderr, "dorvak: cannot create %s: %s\n", name, strerror(errno)); return false;
        case Refusal::kIsImage: fprintf(stderr, "dorvak: %s: not written, it is the image being cut\n", name); return false;
        case Refusal::kEarlierFile:
            fprintf(stderr, "dorvak: %s: not written, it is the file %s was written to\n", name, earlier);
            return false;
        case Refusal::kDanglingLink:
            fprintf(stderr, "dorvak: cannot create %s: it is a link to a file that does not exist, not followed\n", name);
            return false;
        // Told on the other stream, unless it writes to the same file.
        case Refusal::kStandardOutput:
            if (!g_run.errorKnown || !SameFile(g_run.error, g_run.output)) {
                fprintf(stderr, "dorvak: not writing %s: it is standard output\n", name);
            }
            return false;
        case Refusal::kStandardError:
            fprintf(stdout, "dorvak: not writing %s: it is standard error\n", name);
            return false;
    }
    // The stream's buffer is given rather than sized by the C library, which
    // would ask the file's block size again after RememberOutput asked who it is.
    static char buffer[4096];
    setvbuf(g_outputFile, buffer, _IOFBF, sizeof buffer);
    const size_t wanted = static_cast<size_t>(length);
    bool ok = fwrite(data, 1, wanted, g_outputFile) == wanted;
    int error = errno;
    // The data may still sit in the stream's buffer. It is flushed, and the
    // flush checked, before the close: on Windows a close whose flush failed
    // (a full disk) still returns 0. A failed close is a failed write too.
    if (ok && (fflush(g_outputFile) != 0 || ferror(g_outputFile))) {
        ok = false;
        error = errno;
    }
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

// The tracks the plan's runs read, each once, in plan order; returns how many.
int PlanTracks(const D88File& image, int (&tracks)[kTrackCount]) {
    int count = 0;
    for (const PlannedCut& cut : kCutPlan) {
        RunStep steps[kMaxCutSteps];
        const int stepCount = image.RunSteps(cut.start, cut.skip + cut.length, steps, kMaxCutSteps);
        for (int k = 0; k < stepCount && k < kMaxCutSteps; ++k) {
            bool known = false;
            for (int j = 0; j < count; ++j) {
                known = known || tracks[j] == steps[k].at.track;
            }
            if (!known && count < kTrackCount) {
                tracks[count++] = steps[k].at.track;
            }
        }
    }
    return count;
}

// The bytes of a run of `total` that came from the image: those of the
// whole steps and what the failing step itself delivered.
int FilledBytes(const RunRead& run, int total) { return run.done < total ? run.done + run.failure.copied : total; }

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

const char* CutOutcomeName(CutOutcome outcome) {
    switch (outcome) {
        case CutOutcome::kWhole: return "whole";
        case CutOutcome::kOtherDisk: return "other-disk";
        case CutOutcome::kDamaged: return "damaged";
        case CutOutcome::kRefusedImage: return "refused-image";
        case CutOutcome::kRefusedEarlier: return "refused-earlier";
        case CutOutcome::kRefusedStream: return "refused-stream";
        case CutOutcome::kMarked: return "marked";
        case CutOutcome::kNotWritten: return "not-written";
    }
    return "not-written";
}

CutOutcome JudgeCut(const PlanResult& plan, int index) {
    const CutResult& cut = plan.cuts[index];
    if (!cut.whole) {
        return plan.layout.verdict == DiskVerdict::kOtherLayout ? CutOutcome::kOtherDisk : CutOutcome::kDamaged;
    }
    if (cut.refusal == Refusal::kIsImage) {
        return CutOutcome::kRefusedImage;
    }
    if (cut.refusal == Refusal::kEarlierFile) {
        return CutOutcome::kRefusedEarlier;
    }
    if (cut.refusal == Refusal::kStandardOutput || cut.refusal == Refusal::kStandardError) {
        return CutOutcome::kRefusedStream;
    }
    if (cut.run.marked) {
        return CutOutcome::kMarked;
    }
    return cut.written ? CutOutcome::kWhole : CutOutcome::kNotWritten;
}

RunRead ReadPiece(D88File& image, SectorAddress start, unsigned char* dest, int total) {
    const RunRead run = image.ReadRun(start, dest, total);
    // Nothing of an earlier cut may show through: what the run did not fill is zero.
    const int filled = FilledBytes(run, total);
    memset(dest + filled, 0, static_cast<size_t>(total - filled));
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

void PrintMark(FILE* out, const char* name, const RunRead& run) {
    const SectorAddress& at = run.markedAt;
    char other[16];
    fprintf(out, "dorvak: %s: sector (%d,%d,%d,%d) of track %d is marked %s; its bytes are as the image stores them",
            name, at.c, at.h, at.r, at.n, at.track, StatusName(run.markedStatus, other));
    const int more = run.markedSectors - 1;
    if (more > 0) {
        fprintf(out, " (and %d more marked %s)", more, CountNoun(more, "sector", "sectors"));
    }
    fputc('\n', out);
}

CutResult CutFile(D88File& image, const char* name, int track, int c, int h, int r, int n, int skip, int length) {
    // A cut is read into the staging buffer from its start: one that would
    // not fit is no cut, and nothing is read or written.
    if (skip < 0 || length < 0 || skip > kStagingBufferSize - length) {
        fprintf(stderr, "dorvak: %s: a cut of %d bytes after %d does not fit the %d bytes it is read into\n", name, length,
                skip, kStagingBufferSize);
        return CutResult{false, false, 0, RunRead{}, Refusal::kNone, 0};
    }
    const int total = skip + length;
    const RunRead run = ReadPiece(image, SectorAddress{track, c, h, r, n}, g_stagingBuffer, total);
    const int filled = FilledBytes(run, total);
    CutResult result = {run.done == total, false, 0, run, Refusal::kNone, filled > skip ? filled - skip : 0};
    // "cutting ... NAME\n", written piece by piece: the cheapest way through stdio.
    if (fputs("cutting ... ", stdout) == EOF || fputs(name, stdout) == EOF || fputs("\n", stdout) == EOF) {
        result.progressError = errno;
    }
    if (run.marked) {
        PrintMark(stderr, name, run);
    }
    if (!result.whole) {
        PrintDamage(stderr, name, run, total);
    }
    result.written = WriteOutput(name, g_stagingBuffer + skip, length, result.refusal);
    return result;
}

LayoutVerdict JudgeLayout(D88File& image) {
    image.SetSectorRange(kPlanFirstR, kPlanLastR);
    int tracks[kTrackCount];
    const int count = PlanTracks(image, tracks);
    return image.JudgeLayout(tracks, count, kCutLayout);
}

namespace {

// One layout: "16 sectors of 128 bytes (N 0)"; sectors that differ from the
// cut's only in their R are told by their R, "sectors 0 to 4 of ...".
void PrintTrackLayout(FILE* out, const TrackLayout& layout) {
    if (layout.sizeCode == kCutLayout.sizeCode && layout.sectors == kCutLayout.sectors) {
        fprintf(out, "sectors %d to %d", layout.firstR, layout.lastR);
    } else {
        fprintf(out, "%d %s", layout.sectors, CountNoun(layout.sectors, "sector", "sectors"));
    }
    fprintf(out, " of %d bytes (N %d)", SectorSizeForCode(layout.sizeCode), layout.sizeCode);
}

}  // namespace

void PrintTrackLayouts(FILE* out, const LayoutVerdict& verdict) {
    const int holding = verdict.layoutRead + verdict.otherLayout + verdict.irregular;
    if (verdict.shareCount == 1 && verdict.shares[0].tracks == holding) {
        PrintTrackLayout(out, verdict.shares[0].layout);
        return;
    }
    for (int i = 0; i < verdict.shareCount; ++i) {
        const LayoutShare& share = verdict.shares[i];
        fputs(i == 0 ? "" : ", ", out);
        PrintTrackLayout(out, share.layout);
        fprintf(out, " on %d", share.tracks);
        if (i == 0) {
            fprintf(out, " %s", CountNoun(share.tracks, "track", "tracks"));
        }
    }
    if (verdict.irregular > 0) {
        fprintf(out, ", and no one layout on %d", verdict.irregular);
    }
}

void PrintLayout(FILE* out, const LayoutVerdict& verdict) {
    fputs("dorvak: the plan's tracks hold ", out);
    PrintTrackLayouts(out, verdict);
    fputs("; the cut reads ", out);
    PrintTrackLayout(out, kCutLayout);
    fputs(": this is probably not the disk dorvak cuts\n", out);
}

void PrintNumbering(FILE* out) {
    fputs("dorvak: the plan's tracks hold the sectors the cut reads, but the disk numbers its tracks one a cylinder "
          "(track T as C T, H 0); the cut reads track T as C T / 2, H T mod 2\n",
          out);
}

void PrintNoDisk(FILE* out, const char* path, int64_t size, DiskPresence presence) {
    char bytes[32];
    fputs("dorvak: ", out);
    PrintPath(out, path);
    fprintf(out, " holds no D88 disk: %s %s, %s\n", GroupedNumber(size, bytes), CountNoun(size, "byte", "bytes"),
            DiskPresenceName(presence));
}

void RunCutPlan(D88File& image, const char* imagePath, PlanResult* plan) {
    plan->whole = true;
    plan->progressError = 0;
    plan->presence = DiskPresence::kHoldsDisk;
    plan->layout = LayoutVerdict{DiskVerdict::kLayoutRead, 0, 0, 0, 0, 0, 0, {}};
    bool allRead = true;
    g_run.imageKnown = imagePath != nullptr && IdentifyPath(imagePath, &g_run.image);
    g_run.outputKnown = IdentifyWrittenFile(stdout, &g_run.output);
    g_run.errorKnown = IdentifyWrittenFile(stderr, &g_run.error);
    g_run.writtenCount = 0;
    for (int i = 0; i < kPlannedCutCount; ++i) {
        const PlannedCut& cut = kCutPlan[i];
        const SectorAddress& at = cut.start;
        const CutResult result = CutFile(image, cut.name, at.track, at.c, at.h, at.r, at.n, cut.skip, cut.length);
        plan->cuts[i] = result;
        allRead = allRead && result.whole;
        plan->whole = plan->whole && result.whole && !result.run.marked && result.written;
        if (plan->progressError == 0) {
            plan->progressError = result.progressError;
        }
    }
    if (allRead) {
        return;
    }
    plan->presence = image.JudgeDiskPresence();
    if (plan->presence != DiskPresence::kHoldsDisk) {
        return;
    }
    plan->layout = JudgeLayout(image);
    if (plan->layout.verdict == DiskVerdict::kOtherLayout) {
        PrintLayout(stderr, plan->layout);
    } else if (plan->layout.verdict == DiskVerdict::kOtherNumbering) {
        PrintNumbering(stderr);
    }
}
