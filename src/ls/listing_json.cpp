/*
 * Writes the JSON listing in pieces straight to the stream, with no document tree in memory.
 * Brackets opened in one function are closed in another, so the calls must come in order: head,
 * then for each disk its opening, its tracks and its end, and last the listing's end. The head
 * leaves the "disks" array open and a disk leaves its "tracks" array open. The caller passes
 * `first` for the first item of each array, which decides the comma.
 */
#include <cinttypes>

#include "../messages/messages.h"
#include "listing_print.h"

using namespace dorvak;

namespace {

void PrintJsonSector(FILE* out, const SectorRecord& s) {
    RecordText text;
    // Both the stated data size and the size that N stands for are written, so a reader can
    // compare them: N 3 gives a codeSize of 1024 whatever dataSize says.
    text.Add("{\"c\":").Add(s.c).Add(",\"h\":").Add(s.h).Add(",\"r\":").Add(s.r).Add(",\"n\":").Add(s.n);
    text.Add(",\"count\":").Add(s.statedCount).Add(",\"dataSize\":").Add(s.dataSize)
        .Add(",\"codeSize\":").Add(SectorSizeForCode(s.n)).Add(",\"present\":").Add(s.present);
    text.Add(",\"status\":").Add(s.status).Add(",\"density\":").Add(s.density).Add(",\"deleted\":").Add(s.deleted);
    text.Add(",\"state\":\"").Add(SectorStateName(ClassifySector(s))).Add("\",\"marks\":[");
    const char* separator = "";
    SectorMarks marks(s);
    // Unset marks are null entries and are skipped, so the comma depends on what was written
    // before, not on the position in the array.
    for (const char* mark : marks.names) {
        if (mark != nullptr) {
            text.Add(separator).Add("\"").Add(mark).Add("\"");
            separator = ",";
        }
    }
    text.Add("],\"reach\":\"").Add(SearchReachName(s.reach)).Add("\",\"found\":");
    // The closing brace of the sector object is part of this last value.
    text.Add(s.reach == SearchReach::kFound ? "true}" : "false}");
    text.WriteTo(out);
}

}  // namespace

void PrintJsonHead(FILE* out, int diskCount, bool moreDisks) {
    fprintf(out, "{\"diskCount\":%d,\"moreDisks\":%s,\"disks\":[", diskCount, moreDisks ? "true" : "false");
}

void PrintJsonDisk(FILE* out, const DiskFacts& disk, bool first) {
    fputs(first ? "\n" : ",\n", out);
    fprintf(out, "{\"index\":%d,\"name\":\"", disk.index);
    PrintEscaped(out, disk.name, true);
    char protection[8];
    fprintf(out, "\",\"mediaType\":%d,\"media\":\"%s\",\"writeProtect\":%d,\"protection\":\"%s\",\"size\":%" PRIu32
                 ",\"offset\":%" PRId64 ",\"trackTable\":%d,\"warnings\":[",
            disk.mediaType, MediaName(disk.mediaType), disk.writeProtect, ProtectionWord(disk.writeProtect, protection),
            disk.size, disk.offset, disk.trackTable);
    const char* separator = "";
    // The warnings are indexed by the numeric value of HeaderWarning, which the cast back relies
    // on.
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        if (disk.warnings[i]) {
            fprintf(out, "%s\"%s\"", separator, HeaderWarningName(static_cast<HeaderWarning>(i)));
            separator = ",";
        }
    }
    const LayoutVerdict& verdict = disk.verdict;
    fprintf(out,
            "],\"verdict\":\"%s\",\"planTracks\":{\"judged\":%d,\"cutLayout\":%d,\"otherNumbering\":%d,"
            "\"otherLayout\":%d,\"irregular\":%d},\"layouts\":[",
            DiskVerdictName(verdict.verdict), verdict.tracks, verdict.layoutRead, verdict.otherNumbering,
            verdict.otherLayout, verdict.irregular);
    for (int i = 0; i < verdict.shareCount; ++i) {
        const LayoutShare& share = verdict.shares[i];
        // Here "cutLayout" is true or false for one layout, while in "planTracks" above the same
        // key is a count of tracks.
        fprintf(out, "%s{\"sectors\":%d,\"sizeCode\":%d,\"firstR\":%d,\"lastR\":%d,\"tracks\":%d,\"cutLayout\":%s}",
                i == 0 ? "" : ",", share.layout.sectors, share.layout.sizeCode, share.layout.firstR, share.layout.lastR,
                share.tracks, share.read ? "true" : "false");
    }
    fputs("],\"layoutLine\":", out);
    // The key is written for every verdict, with null where there is no sentence. The text needs
    // no escaping, as it is built from fixed words and numbers without quotes or backslashes.
    if (verdict.verdict == DiskVerdict::kOtherLayout || verdict.verdict == DiskVerdict::kOtherNumbering) {
        fprintf(out, "\"%s\"", PlanTracksText(verdict).text);
    } else {
        fputs("null", out);
    }
    fputs(",\"tracks\":[", out);
}

void PrintJsonTrack(FILE* out, const TrackFacts& facts, bool first) {
    fprintf(out, "%s\n{\"track\":%d,\"c\":%d,\"h\":%d,\"entry\":%" PRIu32 ",\"place\":\"%s\",\"followed\":%s,",
            first ? "" : ",", facts.track, facts.side.c, facts.side.h, facts.entry, TrackPlaceName(facts.place),
            facts.place == TrackPlace::kPastDisk ? "false" : "true");
    // A repeated track names the earlier one and closes its object here, so it has no
    // "sectorCount", "sectors" or "more".
    if (facts.sameAsEarlier) {
        fprintf(out, "\"sameAs\":{\"disk\":%d,\"track\":%d}}", facts.sameAs.disk, facts.sameAs.track);
        return;
    }
    fprintf(out, "\"sectorCount\":%d,\"offTrack\":%s,\"sectors\":[", facts.headers, facts.offTrack ? "true" : "false");
    for (int i = 0; i < facts.listed; ++i) {
        if (i > 0) {
            fputc(',', out);
        }
        PrintJsonSector(out, facts.sectors[i]);
    }
    // With 40 headers and 16 of them listed, "more" is 24; it is 0 when all are listed.
    fprintf(out, "],\"more\":%d}", facts.headers - facts.listed);
}

void PrintJsonDiskEnd(FILE* out) { fputs("]}", out); }

void PrintJsonEnd(FILE* out, const ListingEnd& end, int64_t fileSize, DiskPresence presence) {
    fputs("]", out);
    // "limitReached", "stopped" and "noDisk" appear only when they apply, each bringing its own
    // leading comma; "verdict" always follows and closes the document.
    if (end.limitReached) {
        fputs(",\"limitReached\":true", out);
    }
    if (end.stopped) {
        fprintf(out, ",\"stopped\":{\"disk\":%d,\"track\":%d,\"headerBound\":%" PRId64 "}", end.stoppedDisk,
                end.stoppedTrack, end.headerBound);
    }
    if (presence != DiskPresence::kHoldsDisk) {
        fprintf(out, ",\"noDisk\":\"%s\"", NoDiskFacts(fileSize, presence).text);
    }
    fprintf(out, ",\"verdict\":\"%s\"}\n", DiskPresenceName(presence));
}
