#include "cut_plan.h"

#include <cerrno>
#include <cstring>

unsigned char g_stagingBuffer[kStagingBufferSize];
FILE* g_outputFile = nullptr;

namespace {

// Says which step of the run from `start` failed after `done` of `total`
// bytes: a sector that is not there, or one with less data than a step. The
// failing step is read again to tell the two apart, so its bytes, if any,
// land at `done` in the staging buffer.
void ReportShortRead(const char* name, SectorAddress start, int done, int total) {
    const int step = SectorSizeForCode(start.n);
    SectorAddress at = start;
    for (int i = 0; i < done / step; ++i) {
        at = g_image.NextSector(at);
    }
    const int wanted = total - done < step ? total - done : step;
    const int got = g_image.ReadSector(at.track, at.c, at.h, at.r, at.n, g_stagingBuffer + done, wanted);
    if (got == 0) {
        fprintf(stderr, "dorvak: %s: sector (%d,%d,%d,%d) of track %d not found\n", name, at.c, at.h,
                at.r, at.n, at.track);
    } else {
        fprintf(stderr, "dorvak: %s: sector (%d,%d,%d,%d) of track %d came up short: %d of %d bytes\n",
                name, at.c, at.h, at.r, at.n, at.track, got, wanted);
    }
}

// Creates `name` (truncating an existing file) and writes `length` bytes.
bool WriteOutput(const char* name, const unsigned char* data, int length) {
    g_outputFile = fopen(name, "wb");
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

bool CutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length) {
    const int total = skip + length;
    const int done = g_image.ReadSectors(track, c, h, r, n, g_stagingBuffer, total);
    printf("cutting ... %s\n", name);
    const bool whole = done == total;
    if (!whole) {
        // Nothing of an earlier cut may show through: what the run did not
        // fill is zero, apart from what the failing step itself delivers.
        memset(g_stagingBuffer + done, 0, static_cast<size_t>(total - done));
        ReportShortRead(name, SectorAddress{track, c, h, r, n}, done, total);
    }
    const bool written = WriteOutput(name, g_stagingBuffer + skip, length);
    return whole && written;
}

bool RunCutPlan() {
    bool ok = true;
    ok &= CutFile("DRIVER", 3, 1, 1, 1, kCutSizeCode, 0, 4 * 1024);
    // The IPL piece is the last quarter of sector (2, 1, 1) of track 5.
    ok &= CutFile("IPL", 5, 2, 1, 1, kCutSizeCode, 768, 256);
    int index = 0;
    for (const MusicCut& cut : kMusicCuts) {
        char name[8];
        snprintf(name, sizeof name, "MUS%02d", index++);
        ok &= CutFile(name, cut.track, cut.track / 2, cut.track % 2, cut.firstR, kCutSizeCode, 0,
                      cut.kib * 1024);
    }
    return ok;
}
