// d88ls: shows what a D88 image holds: its disks, and for each disk the
// present tracks with their sector IDs, sizes and damage marks. The text form
// is one record a line, so that listings can be diffed and grepped; --json
// gives the same facts as one JSON document. Every mark is what the reader
// says of the sector, so a listing shows what a search will find.
#include "d88ls.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <cstdlib>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <unistd.h>
#endif

#include "../console/standard_streams.h"
#include "../image/d88_file.h"
#include "../tool/cut_plan.h"
#include "disk_hashes.h"
#include "held_image.h"
#include "dorvak/version.h"

using namespace dorvak;

namespace {

constexpr char kUsage[] =
    "Usage: d88ls [--help] [--all] [--json] [--] IMAGE [DISK]\n"
    "       d88ls --hashes [--json] [--] IMAGE...\n"
    "Lists every disk of the D88 file IMAGE, or only disk DISK (0 is the first):\n"
    "name, media type, write protection, size and offset of each disk, and each\n"
    "present track with its sector IDs (C,H,R,N) in stored order, the first 256\n"
    "of a track and 100,000 of the file unless --all is given; --json writes the\n"
    "same as JSON. An IMAGE whose name starts with - is given after --.\n"
    "--hashes gives each disk of each IMAGE, and each whole file, a line of its\n"
    "SHA-1, MD5, CRC32, data SHA-1, size, file, disk number and name.\n";

// A track lists this many sector IDs, and then how many more it holds; the
// whole file lists at most kDefaultFileLimit of them without --all.
constexpr int kDefaultSectorLimit = 256;
constexpr int kDefaultFileLimit = 100000;

constexpr int kWriteProtected = 0x10;
// The deleted mark as writers store it; a sector header with another byte
// there is shown with that byte.
constexpr uint8_t kDeletedData = 0x10;
// Density bytes with a name of their own; any other byte but 0x00 (double
// density, the usual) is shown as it is.
constexpr uint8_t kSingleDensity = 0x40;
constexpr uint8_t kHighDensity = 0x01;

// The image d88ls lists.
D88File g_listedImage;
SectorRecord g_records[kMaxSectorsPerTrack];

// Where each walk listed so far starts in the file, with its disk and
// track. A walk is fixed by where it starts: a later track whose entry leads
// to the same place has the very same sectors, reaches and end, and refers
// to the first. (Walks that start apart and meet later do not go on alike:
// a header's count ends a walk by its own place in that walk, and what a
// search returns depends on the headers before. Such walks are listed.)
// An open-addressing table over the starts kept in g_starts; a listing
// clears only the slots it used.
struct WalkStart {
    int64_t at;
    int disk;
    int track;
    uint32_t slot;  // its slot in g_startSlots
};
constexpr int kMaxWalks = kMaxDisks * kTrackCount;
constexpr uint32_t kStartSlots = 1u << 15;  // a power of two, more than twice kMaxWalks
WalkStart g_starts[kMaxWalks];
int g_startCount = 0;
uint16_t g_startSlots[kStartSlots];  // 1 + the index in g_starts, or 0 for a free slot

// The slot of the walk that starts at `at`: the one that holds it, or the
// free one where it would go.
uint32_t StartSlot(int64_t at) {
    uint64_t hash = static_cast<uint64_t>(at) * 0x9E3779B97F4A7C15ull;
    uint32_t slot = static_cast<uint32_t>(hash >> 49) & (kStartSlots - 1);
    while (g_startSlots[slot] != 0 && g_starts[g_startSlots[slot] - 1].at != at) {
        slot = (slot + 1) & (kStartSlots - 1);
    }
    return slot;
}

void ForgetStarts() {
    for (int i = 0; i < g_startCount; ++i) {
        g_startSlots[g_starts[i].slot] = 0;
    }
    g_startCount = 0;
}

// The earlier walk that starts at `at`, or nullptr, after which a walk that
// starts there is known to be the one of `disk` and `track`.
const WalkStart* EarlierWalk(int64_t at, int disk, int track) {
    const uint32_t slot = StartSlot(at);
    if (g_startSlots[slot] != 0) {
        return &g_starts[g_startSlots[slot] - 1];
    }
    if (g_startCount < kMaxWalks) {
        g_starts[g_startCount] = {at, disk, track, slot};
        g_startSlots[slot] = static_cast<uint16_t>(++g_startCount);
    }
    return nullptr;
}

// The mark of a sector that a search for its ID does not return, or nullptr.
const char* ReachMark(SearchReach reach) { return reach == SearchReach::kFound ? nullptr : SearchReachName(reach); }

// The mark of a deleted byte: "deleted" for the deleted mark, the byte
// itself for any other but 0x00; nullptr for 0x00.
const char* DeletedMark(uint8_t deleted, char (&other)[16]) {
    if (deleted == 0) {
        return nullptr;
    }
    if (deleted == kDeletedData) {
        return "deleted";
    }
    snprintf(other, sizeof other, "deleted-0x%02X", deleted);
    return other;
}

// The mark of a density byte other than double density, or nullptr.
const char* DensityMark(uint8_t density, char (&other)[16]) {
    switch (density) {
        case 0: return nullptr;
        case kSingleDensity: return "single-density";
        case kHighDensity: return "high-density";
        default: snprintf(other, sizeof other, "density-0x%02X", density); return other;
    }
}

// A sector's marks, in the order both listings give them: the density, deleted
// data, the status byte, data the file cuts off, and a search for its ID that
// does not return it. An absent mark is nullptr.
struct SectorMarks {
    explicit SectorMarks(const SectorRecord& s)
        : names{DensityMark(s.density, density), DeletedMark(s.deleted, deleted), StatusName(s.status, status),
                IsCutOff(s) ? "cut-off" : nullptr, ReachMark(s.reach)} {}
    char density[16];
    char deleted[16];
    char status[16];
    const char* names[5];
};

// Writes a disk name with every byte that is not plain printable ASCII (and
// the quote and backslash) escaped, as \xNN, or as JSON's \u00NN, so no name
// can upset a terminal or a JSON parser.
void PrintEscaped(FILE* out, const char* text, bool json) {
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
            fprintf(out, json ? "\\u%04X" : "\\x%02X", byte);
        } else {
            fputc(byte, out);
        }
    }
}

// One sector's text, made in memory and written at once: a listing writes
// millions of them, and a printf call costs more than its few bytes.
class SectorText {
public:
    SectorText& Add(const char* text) {
        while (*text != '\0' && length < sizeof bytes) {
            bytes[length++] = *text++;
        }
        return *this;
    }
    SectorText& Add(int value) {
        char digits[12];
        int count = 0;
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0 && length < sizeof bytes) {
            bytes[length++] = '-';
        }
        while (count > 0 && length < sizeof bytes) {
            bytes[length++] = digits[--count];
        }
        return *this;
    }
    void WriteTo(FILE* out) const { fwrite(bytes, 1, length, out); }

private:
    // More than the longest record: 13 numbers and 7 names of at most 20 bytes.
    char bytes[512];
    size_t length = 0;
};

// What one track's listing holds; the records are in g_records.
struct TrackFacts {
    TrackPlace place;
    uint32_t entry;
    CylinderHead side;         // the C and H the disk stores the track under
    const WalkStart* sameAs;   // the earlier track whose walk starts at the same place, or nullptr
    int listed;                // records of g_records to show
    int headers;               // sector headers the walk visits
    bool offTrack;
};

// How much of the file's listing is still to be written.
struct ListingState {
    bool all;     // every header of every track, with no limit
    int idsLeft;  // otherwise: sector IDs the listing may still show
    bool limitReached;
    // Sector headers the walks may still read, over the whole listing. The
    // walks of a file are bounded by its size: a listing walks each start
    // once (a track that starts where an earlier one did refers to it), and
    // on files from real writers the walks of tracks are apart, so they read
    // each header of the file once, at most S / 16 of them for S bytes.
    // Track entries that lead into the middle of other tracks' walks make
    // walks read headers again; this bound, S / 8 with a floor for small
    // files, keeps the time of a hostile file's listing linear in its size
    // and its output under about 40 x S bytes of text (a record is at most
    // 70 bytes there) and 200 x S of JSON (200 bytes), or 2 MB.
    int64_t headerBound;
    int64_t headersLeft;
    bool stopped;  // a walk would have read more: the listing stops before its track
    int stoppedDisk;
    int stoppedTrack;
};
constexpr int64_t kMinHeaderBound = 4096;
constexpr int64_t kFileBytesPerHeader = 8;

TrackFacts ReadTrack(D88File& image, int disk, int track, ListingState& state) {
    TrackFacts facts = {image.GetTrackPlace(track), image.GetTrackOffset(track), image.GetTrackCylinderHead(track),
                        nullptr, 0, 0, false};
    if (facts.place == TrackPlace::kAbsent || facts.place == TrackPlace::kPastDisk) {
        return facts;
    }
    facts.sameAs = EarlierWalk(image.GetDiskOffset() + facts.entry, disk, track);
    if (facts.sameAs != nullptr) {
        return facts;
    }
    // One walk for the whole track, asked for one header more than the
    // listing may still read, to tell a walk that fits from one that does not.
    const int room = state.headersLeft < kMaxSectorsPerTrack ? static_cast<int>(state.headersLeft) + 1
                                                             : kMaxSectorsPerTrack;
    facts.headers = image.ListSectors(track, g_records, room);
    if (facts.headers > state.headersLeft) {
        state.stopped = true;
        state.stoppedDisk = disk;
        state.stoppedTrack = track;
        return facts;
    }
    state.headersLeft -= facts.headers;
    for (int i = 0; i < facts.headers; ++i) {
        facts.offTrack = facts.offTrack || g_records[i].offTrack;
    }
    const int limit = state.all ? kMaxSectorsPerTrack
                      : state.idsLeft < kDefaultSectorLimit ? state.idsLeft
                                                            : kDefaultSectorLimit;
    facts.listed = facts.headers < limit ? facts.headers : limit;
    if (!state.all) {
        state.idsLeft -= facts.listed;
        state.limitReached = state.limitReached || (state.idsLeft == 0 && facts.headers > facts.listed);
    }
    return facts;
}

// The text listing.

void PrintDisk(FILE* out, const D88File& image, int index) {
    fprintf(out, "disk %d name \"", index);
    PrintEscaped(out, image.GetDiskName(), false);
    const int media = image.GetMediaType();
    fprintf(out, "\" media 0x%02X %s write-protect ", media, MediaName(media));
    const int protect = image.GetWriteProtect();
    if (protect == 0) {
        fputs("no", out);
    } else if (protect == kWriteProtected) {
        fputs("yes", out);
    } else {
        fprintf(out, "0x%02X", protect);
    }
    fprintf(out, " size %" PRIu32 " offset %" PRId64 " track-table %d\n", image.GetDiskSize(), image.GetDiskOffset(),
            image.GetTrackTableEntries());
}

// The disk's warnings, a line each, and its verdict: for another layout or
// numbering, with what the plan's tracks hold.
void PrintDiskVerdict(FILE* out, const D88File& image, const LayoutVerdict& verdict) {
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        if (image.HasWarning(static_cast<HeaderWarning>(i))) {
            fprintf(out, "warning %s\n", HeaderWarningName(static_cast<HeaderWarning>(i)));
        }
    }
    fprintf(out, "verdict %s", DiskVerdictName(verdict.verdict));
    if (verdict.verdict == DiskVerdict::kOtherLayout || verdict.verdict == DiskVerdict::kOtherNumbering) {
        fputs(": the plan's tracks hold ", out);
        PrintTrackLayouts(out, verdict);
    }
    fputc('\n', out);
}

// One sector: its ID, then "=SIZE" when the data size is not 128 << N, then
// "+MARK" for each damage or special mark of its header, for data the file
// cuts off, and for a sector that a search for its ID does not return.
void PrintSector(FILE* out, const SectorRecord& s) {
    SectorText text;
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

void PrintTrack(FILE* out, int track, const TrackFacts& facts) {
    fprintf(out, "track %d C %d H %d", track, facts.side.c, facts.side.h);
    if (facts.place == TrackPlace::kPastDisk) {
        fprintf(out, " entry 0x%08" PRIX32 " past the end of the disk, not followed\n", facts.entry);
        return;
    }
    // Such entries point into the header, and the reader walks from there
    // like from any other entry.
    if (facts.place == TrackPlace::kInsideHeader) {
        fprintf(out, " entry 0x%08" PRIX32 " inside the disk header,", facts.entry);
    }
    if (facts.sameAs != nullptr) {
        fprintf(out, " same sectors as disk %d track %d\n", facts.sameAs->disk, facts.sameAs->track);
        return;
    }
    fprintf(out, " sectors %d%s:", facts.headers, facts.offTrack ? " off-track" : "");
    for (int i = 0; i < facts.listed; ++i) {
        PrintSector(out, g_records[i]);
    }
    if (facts.headers > facts.listed) {
        fprintf(out, " ... and %d more", facts.headers - facts.listed);
    }
    fputc('\n', out);
}

// The JSON listing: the same facts, with names in full.

void PrintJsonDisk(FILE* out, const D88File& image, int index, const LayoutVerdict& verdict) {
    fprintf(out, "{\"index\":%d,\"name\":\"", index);
    PrintEscaped(out, image.GetDiskName(), true);
    const int media = image.GetMediaType();
    fprintf(out, "\",\"mediaType\":%d,\"media\":\"%s\",\"writeProtect\":%d,\"size\":%" PRIu32 ",\"offset\":%" PRId64
           ",\"trackTable\":%d,\"warnings\":[",
           media, MediaName(media), image.GetWriteProtect(), image.GetDiskSize(), image.GetDiskOffset(),
           image.GetTrackTableEntries());
    const char* separator = "";
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        if (image.HasWarning(static_cast<HeaderWarning>(i))) {
            fprintf(out, "%s\"%s\"", separator, HeaderWarningName(static_cast<HeaderWarning>(i)));
            separator = ",";
        }
    }
    fprintf(out,
            "],\"verdict\":\"%s\",\"planTracks\":{\"judged\":%d,\"cutLayout\":%d,\"otherNumbering\":%d,"
            "\"otherLayout\":%d,\"irregular\":%d},\"layouts\":[",
            DiskVerdictName(verdict.verdict), verdict.tracks, verdict.layoutRead, verdict.otherNumbering,
            verdict.otherLayout, verdict.irregular);
    for (int i = 0; i < verdict.shareCount; ++i) {
        const LayoutShare& share = verdict.shares[i];
        fprintf(out, "%s{\"sectors\":%d,\"sizeCode\":%d,\"firstR\":%d,\"lastR\":%d,\"tracks\":%d,\"cutLayout\":%s}",
                i == 0 ? "" : ",", share.layout.sectors, share.layout.sizeCode, share.layout.firstR, share.layout.lastR,
                share.tracks, share.read ? "true" : "false");
    }
    fputs("],\"layoutLine\":", out);
    if (verdict.verdict == DiskVerdict::kOtherLayout || verdict.verdict == DiskVerdict::kOtherNumbering) {
        fputs("\"the plan's tracks hold ", out);
        PrintTrackLayouts(out, verdict);
        fputc('"', out);
    } else {
        fputs("null", out);
    }
    fputs(",\"tracks\":[", out);
}

void PrintJsonSector(FILE* out, const SectorRecord& s) {
    SectorText text;
    text.Add("{\"c\":").Add(s.c).Add(",\"h\":").Add(s.h).Add(",\"r\":").Add(s.r).Add(",\"n\":").Add(s.n);
    text.Add(",\"count\":").Add(s.statedCount).Add(",\"dataSize\":").Add(s.dataSize).Add(",\"present\":").Add(s.present);
    text.Add(",\"status\":").Add(s.status).Add(",\"density\":").Add(s.density).Add(",\"deleted\":").Add(s.deleted);
    text.Add(",\"state\":\"").Add(SectorStateName(ClassifySector(s))).Add("\",\"marks\":[");
    const char* separator = "";
    SectorMarks marks(s);
    for (const char* mark : marks.names) {
        if (mark != nullptr) {
            text.Add(separator).Add("\"").Add(mark).Add("\"");
            separator = ",";
        }
    }
    text.Add("],\"reach\":\"").Add(SearchReachName(s.reach)).Add("\",\"found\":");
    text.Add(s.reach == SearchReach::kFound ? "true}" : "false}");
    text.WriteTo(out);
}

void PrintJsonTrack(FILE* out, int track, const TrackFacts& facts, bool first) {
    fprintf(out, "%s\n{\"track\":%d,\"c\":%d,\"h\":%d,\"entry\":%" PRIu32 ",\"place\":\"%s\",\"followed\":%s,",
            first ? "" : ",", track, facts.side.c, facts.side.h, facts.entry, TrackPlaceName(facts.place),
            facts.place == TrackPlace::kPastDisk ? "false" : "true");
    if (facts.sameAs != nullptr) {
        fprintf(out, "\"sameAs\":{\"disk\":%d,\"track\":%d}}", facts.sameAs->disk, facts.sameAs->track);
        return;
    }
    fprintf(out, "\"sectorCount\":%d,\"offTrack\":%s,\"sectors\":[", facts.headers, facts.offTrack ? "true" : "false");
    for (int i = 0; i < facts.listed; ++i) {
        if (i > 0) {
            fputc(',', out);
        }
        PrintJsonSector(out, g_records[i]);
    }
    fprintf(out, "],\"more\":%d}", facts.headers - facts.listed);
}

// Lists disk `disk`, which is selected, with its present tracks unless only
// the disk is asked for.
void ListDisk(FILE* out, D88File& image, int disk, ListingState& state, bool json, bool disksOnly) {
    const LayoutVerdict verdict = JudgeLayout(image);
    if (json) {
        PrintJsonDisk(out, image, disk, verdict);
    } else {
        PrintDisk(out, image, disk);
        PrintDiskVerdict(out, image, verdict);
    }
    bool first = true;
    for (int track = 0; track < kTrackCount && !disksOnly && !ferror(out); ++track) {
        const TrackFacts facts = ReadTrack(image, disk, track, state);
        if (state.stopped) {
            break;
        }
        if (facts.place == TrackPlace::kAbsent) {
            continue;
        }
        json ? PrintJsonTrack(out, track, facts, first) : PrintTrack(out, track, facts);
        first = false;
    }
    if (json) {
        fputs("]}", out);
    }
}

}  // namespace

int64_t HeaderBoundOf(int64_t fileSize) {
    const int64_t bySize = fileSize / kFileBytesPerHeader;
    return bySize > kMinHeaderBound ? bySize : kMinHeaderBound;
}

bool WriteListing(FILE* out, D88File& image, const ListingOptions& options) {
    const int disks = image.GetDiskCount();
    const int64_t headerBound = options.headerBound > 0 ? options.headerBound : HeaderBoundOf(image.GetFileSize());
    ListingState state = {options.all, kDefaultFileLimit, false, headerBound, headerBound, false, 0, 0};
    const DiskPresence presence = image.JudgeDiskPresence();
    // A new listing: no walk is listed yet.
    ForgetStarts();
    if (options.json) {
        fprintf(out, "{\"diskCount\":%d,\"moreDisks\":%s,\"disks\":[", disks, image.MoreDisksFollow() ? "true" : "false");
    } else {
        fprintf(out, "disks %d\n", disks);
        if (image.MoreDisksFollow()) {
            fprintf(out, "more disk headers follow disk %d; they are not read\n", disks - 1);
        }
    }
    char size[32];
    GroupedNumber(image.GetFileSize(), size);
    const char* noDisk = DiskPresenceName(presence);
    // A file that holds no disk says so first; what its headers would hold
    // comes with --all.
    const bool listDisks = noDisk == nullptr || options.json || options.all;
    bool whole = true;
    bool firstDisk = true;
    // A listing that can't be written is not read on: the caller tells why.
    for (int disk = 0; disk < disks && listDisks && !ferror(out) && !state.stopped; ++disk) {
        if (options.only >= 0 && disk != options.only) {
            continue;
        }
        if (!image.SelectDisk(disk)) {
            fprintf(stderr, "d88ls: cannot read the header of disk %d\n", disk);
            whole = false;
            continue;
        }
        if (options.json) {
            fputs(firstDisk ? "\n" : ",\n", out);
        }
        ListDisk(out, image, disk, state, options.json, options.disksOnly);
        firstDisk = false;
    }
    if (options.json) {
        fputs("]", out);
        if (state.limitReached) {
            fputs(",\"limitReached\":true", out);
        }
        if (state.stopped) {
            fprintf(out, ",\"stopped\":{\"disk\":%d,\"track\":%d,\"headerBound\":%" PRId64 "}", state.stoppedDisk,
                    state.stoppedTrack, state.headerBound);
        }
        if (noDisk != nullptr) {
            fprintf(out, ",\"noDisk\":\"%s %s, %s\"", size, CountNoun(image.GetFileSize(), "byte", "bytes"), noDisk);
        }
        fprintf(out, ",\"verdict\":\"%s\"}\n", DiskPresenceKey(presence));
        return whole;
    }
    if (state.limitReached) {
        fprintf(out, "the listing stops after %d sector IDs; --all lists every one\n", kDefaultFileLimit);
    }
    if (state.stopped) {
        char bound[32];
        fprintf(out,
                "the listing stops before disk %d track %d, whose walk would take it past %s sector headers, the "
                "most it reads in a file of %s bytes\n",
                state.stoppedDisk, state.stoppedTrack, GroupedNumber(state.headerBound, bound), size);
    }
    if (noDisk != nullptr) {
        fprintf(out, "the file holds no D88 disk: %s %s, %s\n", size, CountNoun(image.GetFileSize(), "byte", "bytes"),
                noDisk);
    }
    return whole;
}

namespace {

// Tells on standard error why `path` could not be opened; false when it was opened.
bool TellNotOpened(const char* path, const OpenResult& opened) {
    if (opened.status == OpenStatus::kOpened) {
        return false;
    }
    fputs("d88ls: cannot open ", stderr);
    PrintPath(stderr, path);
    fprintf(stderr, ": %s\n",
            opened.status == OpenStatus::kCannotOpen ? std::strerror(opened.error) : OpenStatusName(opened.status));
    return true;
}

// One line of the hashes: SHA-1, MD5, CRC32, data SHA-1 (or "-"), size
// (SIZE/STATED when the file ends before the disk's stated size), file, disk
// ("file" for the whole file) and name, a tab between each.
void PrintHashLine(FILE* out, const Digests& d, const unsigned char* data, const char* path, int disk, uint32_t stated,
                   bool clipped, const char* name) {
    char sha1[2 * kSha1Size + 1];
    char md5[2 * kMd5Size + 1];
    char dataHex[2 * kSha1Size + 1] = "-";
    HexDigits(d.sha1, kSha1Size, sha1);
    HexDigits(d.md5, kMd5Size, md5);
    if (data != nullptr) {
        HexDigits(data, kSha1Size, dataHex);
    }
    fprintf(out, "%s\t%s\t%08" PRIx32 "\t%s\t%" PRIu64, sha1, md5, d.crc32, dataHex, d.size);
    if (clipped) {
        fprintf(out, "/%" PRIu32, stated);
    }
    fputc('\t', out);
    PrintPath(out, path);
    if (disk < 0) {
        fputs("\tfile\t\n", out);
        return;
    }
    fprintf(out, "\t%d\t", disk);
    PrintEscaped(out, name, false);
    fputc('\n', out);
}

void PrintJsonDigests(FILE* out, const Digests& d) {
    char sha1[2 * kSha1Size + 1];
    char md5[2 * kMd5Size + 1];
    HexDigits(d.sha1, kSha1Size, sha1);
    HexDigits(d.md5, kMd5Size, md5);
    fprintf(out, "\"size\":%" PRIu64 ",\"crc32\":\"%08" PRIx32 "\",\"md5\":\"%s\",\"sha1\":\"%s\"", d.size, d.crc32, md5,
            sha1);
}

// The hashes of one file as text lines or a JSON object.
void PrintFileHashes(FILE* out, const char* path, const FileHashes& h, bool json, bool first) {
    if (!json) {
        for (int disk = 0; disk < h.diskCount; ++disk) {
            const DiskHashes& d = h.disks[disk];
            PrintHashLine(out, d.digests, d.dataHashed ? d.data : nullptr, path, disk, d.statedSize, d.clipped, d.name);
        }
        PrintHashLine(out, h.whole, nullptr, path, -1, 0, false, "");
        return;
    }
    fputs(first ? "\n{\"path\":\"" : ",\n{\"path\":\"", out);
    PrintEscaped(out, path, true);
    fputs("\",", out);
    PrintJsonDigests(out, h.whole);
    fputs(",\"disks\":[", out);
    for (int disk = 0; disk < h.diskCount; ++disk) {
        const DiskHashes& d = h.disks[disk];
        fprintf(out, "%s{\"index\":%d,\"name\":\"", disk == 0 ? "" : ",", disk);
        PrintEscaped(out, d.name, true);
        fprintf(out, "\",\"offset\":%" PRId64 ",\"statedSize\":%" PRIu32 ",\"clipped\":%s,", d.offset, d.statedSize,
                d.clipped ? "true" : "false");
        PrintJsonDigests(out, d.digests);
        char data[2 * kSha1Size + 1];
        HexDigits(d.data, kSha1Size, data);
        fprintf(out, ",\"dataSha1\":");
        fprintf(out, d.dataHashed ? "\"%s\"}" : "null}", data);
    }
    fputs("]}", out);
}

// Files hashed at the same time, at the most: each has its reader, its
// results and its scratch room.
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#define DORVAK_HASH_THREADS 0
#else
#define DORVAK_HASH_THREADS 1
#endif
constexpr int kMaxHashWorkers = DORVAK_HASH_THREADS ? 8 : 1;

struct HashJob {
    const char* path;
    D88File image;
    HashScratch* scratch;
    FileHashes hashes;
};
HashJob g_jobs[kMaxHashWorkers];

void RunHashJob(HashJob& job) { HashPath(job.path, job.image, *job.scratch, &job.hashes); }

#if DORVAK_HASH_THREADS
void* HashJobThread(void* job) {
    RunHashJob(*static_cast<HashJob*>(job));
    return nullptr;
}
#endif

// Hashes `count` files of g_jobs at the same time, where the system allows.
void RunHashJobs(int count) {
#if DORVAK_HASH_THREADS
    pthread_t threads[kMaxHashWorkers];
    bool started[kMaxHashWorkers] = {};
    for (int i = 1; i < count; ++i) {
        started[i] = pthread_create(&threads[i], nullptr, HashJobThread, &g_jobs[i]) == 0;
    }
    RunHashJob(g_jobs[0]);
    for (int i = 1; i < count; ++i) {
        if (started[i]) {
            pthread_join(threads[i], nullptr);
        } else {
            RunHashJob(g_jobs[i]);
        }
    }
#else
    for (int i = 0; i < count; ++i) {
        RunHashJob(g_jobs[i]);
    }
#endif
}

// How many files are hashed at the same time: one a processor, up to
// kMaxHashWorkers, each with room of its own.
int HashWorkers() {
#if DORVAK_HASH_THREADS
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    int workers = processors < 1 ? 1 : processors > kMaxHashWorkers ? kMaxHashWorkers : static_cast<int>(processors);
#else
    int workers = 1;
#endif
    for (int i = 0; i < workers; ++i) {
        g_jobs[i].scratch = static_cast<HashScratch*>(malloc(sizeof(HashScratch)));
        if (g_jobs[i].scratch == nullptr) {
            workers = i;
        }
    }
    return workers;
}

}  // namespace

int WriteHashList(FILE* out, int count, const char* const* paths, bool json) {
    const int workers = HashWorkers();
    if (workers == 0) {
        fputs("d88ls: cannot have the memory to hash a file\n", stderr);
        return 1;
    }
    bool allRead = true;
    if (json) {
        fputs("{\"files\":[", out);
    }
    bool first = true;
    for (int batch = 0; batch < count && !ferror(out); batch += workers) {
        const int size = count - batch < workers ? count - batch : workers;
        for (int i = 0; i < size; ++i) {
            g_jobs[i].path = paths[batch + i];
        }
        RunHashJobs(size);
        for (int i = 0; i < size; ++i) {
            const char* path = g_jobs[i].path;
            FileHashes& hashes = g_jobs[i].hashes;
            if (TellNotOpened(path, hashes.opened)) {
                allRead = false;
                continue;
            }
            if (!hashes.read) {
                fputs("d88ls: cannot read ", stderr);
                PrintPath(stderr, path);
                fputs(" whole\n", stderr);
                allRead = false;
                continue;
            }
            const char* noDisk = DiskPresenceName(hashes.presence);
            if (noDisk != nullptr) {
                char bytes[32];
                fputs("d88ls: ", stderr);
                PrintPath(stderr, path);
                fprintf(stderr, " holds no D88 disk: %s %s, %s\n", GroupedNumber(hashes.fileSize, bytes),
                        CountNoun(hashes.fileSize, "byte", "bytes"), noDisk);
                hashes.diskCount = 0;
            }
            PrintFileHashes(out, path, hashes, json, first);
            first = false;
        }
    }
    if (json) {
        fputs("\n]}\n", out);
    }
    for (int i = 0; i < workers; ++i) {
        free(g_jobs[i].scratch);
    }
    return allRead ? 0 : 1;
}

namespace {

// A disk index: decimal digits only. One past any file's disks stands for
// every larger number, so that each is told as a disk the file lacks.
bool ParseIndex(const char* text, int* index) {
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        value = value > kMaxDisks ? kMaxDisks + 1 : value * 10 + (*p - '0');
    }
    *index = value;
    return *text != '\0';
}

int Usage() {
    fputs(kUsage, stderr);
    return 2;
}

// Writes out what is left of the listing (or the help, or the version);
// false, with the reason, when any of it could not be written. A reader that went away is not told: the
// program just ends with a non-zero status, as SIGPIPE would end it.
bool FlushOutput(const char* what) {
    if (fflush(stdout) != 0 || ferror(stdout)) {
        const int error = errno;
        if (!ReaderWentAway(stdout, error)) {
            fprintf(stderr, "d88ls: cannot write the %s: %s\n", what, std::strerror(error));
        }
        return false;
    }
    return true;
}

}  // namespace

int RunD88ls(int argc, char** argv) {
    HoldStandardDescriptors();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return FlushOutput("help") ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        fputs("d88ls " DORVAK_VERSION_STRING "\n", stdout);
        return FlushOutput("version") ? 0 : 1;
    }
    int limit = kDefaultSectorLimit;
    bool json = false;
    bool hashes = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(argv[first], "--all") == 0 && limit == kDefaultSectorLimit) {
            limit = kMaxSectorsPerTrack;
        } else if (std::strcmp(argv[first], "--json") == 0 && !json) {
            json = true;
        } else if (std::strcmp(argv[first], "--hashes") == 0 && !hashes) {
            hashes = true;
        } else {
            return Usage();
        }
    }
    const int operands = argc - first;
    if (hashes && operands >= 1 && limit == kDefaultSectorLimit) {
        const int status = WriteHashList(stdout, operands, argv + first, json);
        return FlushOutput("hashes") ? status : 1;
    }
    if (hashes || operands < 1 || operands > 2) {
        return Usage();
    }
    int only = -1;
    if (operands == 2 && !ParseIndex(argv[first + 1], &only)) {
        return Usage();
    }

    const char* path = argv[first];
    if (TellNotOpened(path, g_listedImage.OpenImage(path))) {
        return 1;
    }
    const int disks = g_listedImage.GetDiskCount();
    if (only >= disks) {
        // The disk number as it was typed: digits, however many.
        fputs("d88ls: ", stderr);
        PrintPath(stderr, path);
        fprintf(stderr, " has no disk %s ", argv[first + 1]);
        if (g_listedImage.MoreDisksFollow()) {
            fprintf(stderr, "(it holds more than the %d disks that are read)\n", disks);
        } else {
            fprintf(stderr, "(it holds %d)\n", disks);
        }
        return 1;
    }

    HeldImage held(g_listedImage);
    const int status = WriteListing(stdout, g_listedImage, {only, limit == kMaxSectorsPerTrack, json}) ? 0 : 1;
    return FlushOutput("listing") ? status : 1;
}
