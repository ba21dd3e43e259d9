#include <cinttypes>

#include "../console/standard_streams.h"
#include "../image/d88_layout.h"
#include "../messages/messages.h"
#include "listing_print.h"

using namespace dorvak;

namespace {

// One sector: its ID, then "=SIZE" when the data size is not 128 << N, then
// "+MARK" for each damage or special mark of its header, for data the file
// cuts off, and for a sector that a search for its ID does not return.
void PrintSector(FILE* out, const SectorRecord& s) {
    RecordText text;
    text.Add(" (").Add(s.c).Add(",").Add(s.h).Add(",").Add(s.r).Add(",").Add(s.n).Add(")");
    if (s.dataSize != SectorSizeForCode(s.n)) {
        text.Add("=").Add(s.dataSize);
    }
    SectorMarks marks(s);
    for (const char* mark : marks.names) {
        if (mark != nullptr) {
            text.Add("+").Add(mark);
        }
    }
    text.WriteTo(out);
}

}  // namespace

void PrintTextHead(FILE* out, int diskCount, bool moreDisks) {
    fprintf(out, "disks %d\n", diskCount);
    if (moreDisks) {
        fprintf(out, "more disk headers follow disk %d; they are not read\n", diskCount - 1);
    }
}

// The disk's line, its warnings, a line each, and its verdict: for another
// layout or numbering, with what the plan's tracks hold.
void PrintTextDisk(FILE* out, const DiskFacts& disk) {
    fprintf(out, "disk %d name \"", disk.index);
    PrintEscaped(out, disk.name, false);
    char protection[8];
    fprintf(out, "\" media 0x%02X %s write-protect %s", disk.mediaType, MediaName(disk.mediaType),
            ProtectionWord(disk.writeProtect, protection));
    fprintf(out, " size %" PRIu32 " offset %" PRId64 " track-table %d\n", disk.size, disk.offset, disk.trackTable);
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        if (disk.warnings[i]) {
            fprintf(out, "warning %s\n", HeaderWarningName(static_cast<HeaderWarning>(i)));
        }
    }
    const LayoutVerdict& verdict = disk.verdict;
    fprintf(out, "verdict %s", DiskVerdictName(verdict.verdict));
    if (verdict.verdict == DiskVerdict::kOtherLayout || verdict.verdict == DiskVerdict::kOtherNumbering) {
        fprintf(out, ": %s", PlanTracksText(verdict).text);
    }
    fputc('\n', out);
}

void PrintTextTrack(FILE* out, const TrackFacts& facts) {
    fprintf(out, "track %d C %d H %d", facts.track, facts.side.c, facts.side.h);
    if (facts.place == TrackPlace::kPastDisk) {
        fprintf(out, " entry 0x%08" PRIX32 " past the end of the disk, not followed\n", facts.entry);
        return;
    }
    // Such entries point into the header, and the reader walks from there
    // like from any other entry.
    if (facts.place == TrackPlace::kInsideHeader) {
        fprintf(out, " entry 0x%08" PRIX32 " inside the disk header,", facts.entry);
    }
    if (facts.sameAsEarlier) {
        fprintf(out, " same sectors as disk %d track %d\n", facts.sameAs.disk, facts.sameAs.track);
        return;
    }
    fprintf(out, " sectors %d%s:", facts.headers, facts.offTrack ? " off-track" : "");
    for (int i = 0; i < facts.listed; ++i) {
        PrintSector(out, facts.sectors[i]);
    }
    if (facts.headers > facts.listed) {
        fprintf(out, " ... and %d more", facts.headers - facts.listed);
    }
    fputc('\n', out);
}

void PrintTextEnd(FILE* out, const ListingEnd& end, int64_t fileSize, DiskPresence presence) {
    if (end.limitReached) {
        fprintf(out, "the listing stops after %d sector IDs; --all lists every one\n", kDefaultFileLimit);
    }
    if (end.stopped) {
        char bound[32];
        char size[32];
        fprintf(out,
                "the listing stops before disk %d track %d, whose walk would take it past %s sector headers, the "
                "most it reads in a file of %s bytes\n",
                end.stoppedDisk, end.stoppedTrack, GroupedNumber(end.headerBound, bound), GroupedNumber(fileSize, size));
    }
    if (presence != DiskPresence::kHoldsDisk) {
        fprintf(out, "the file %s\n", NoDiskText(fileSize, presence).text);
    }
}
