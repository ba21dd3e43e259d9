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

#include "../console/standard_streams.h"
#include "../image/d88_file.h"

using namespace dorvak;

namespace {

constexpr char kUsage[] =
    "Usage: d88ls [--help] [--all] [--json] IMAGE [DISK]\n"
    "Lists every disk of the D88 file IMAGE, or only disk DISK (0 is the first):\n"
    "name, media type, write protection, size and offset of each disk, and each\n"
    "present track with its sector IDs (C,H,R,N) in stored order, the first 256\n"
    "of a track and 100,000 of the file unless --all is given; --json writes the\n"
    "same as JSON.\n";

// A track lists this many sector IDs, and then how many more it holds; the
// whole file lists at most kDefaultFileLimit of them without --all.
constexpr int kDefaultSectorLimit = 256;
constexpr int kDefaultFileLimit = 100000;

constexpr uint8_t kDeletedData = 0x10;
constexpr int kWriteProtected = 0x10;

D88File g_image;
SectorRecord g_records[kMaxSectorsPerTrack];

// Every sector header the listing has walked so far, by where it starts in
// the file, with the track whose walk met it first and its place in that
// walk. A later walk that runs into one of them stops there and refers to
// that track, so each header of the file is listed once, however many track
// entries lead to it. An open-addressing table; a slot belongs to the
// listing whose number it carries, so a new listing starts with it empty.
// Once three quarters of it are taken, later headers are not remembered, and
// their tracks are listed in full.
struct SeenHeader {
    int64_t at;
    uint32_t listing;
    uint8_t disk;
    uint8_t track;
    uint16_t position;
};
constexpr uint32_t kSeenSlots = 1u << 19;
SeenHeader g_seen[kSeenSlots];
uint32_t g_listing = 0;
uint32_t g_seenCount = 0;

// The slot of the header at `at`: the one that holds it, or the free one
// where it would go.
SeenHeader& SeenSlot(int64_t at) {
    uint64_t hash = static_cast<uint64_t>(at);
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ull;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBull;
    uint32_t slot = static_cast<uint32_t>(hash ^ (hash >> 31)) & (kSeenSlots - 1);
    while (g_seen[slot].listing == g_listing && g_seen[slot].at != at) {
        slot = (slot + 1) & (kSeenSlots - 1);
    }
    return g_seen[slot];
}

// One track's walk, as the listing sees it: which track it is, whether it
// remembers the headers it visits, and the earlier header it ran into.
struct Walk {
    int disk;
    int track;
    bool remember;
    int visited;
    const SeenHeader* met;
};

bool SeenBefore(int64_t at, void* context) {
    Walk& walk = *static_cast<Walk*>(context);
    SeenHeader& slot = SeenSlot(at);
    if (slot.listing == g_listing) {
        walk.met = &slot;
        return true;
    }
    if (walk.remember && g_seenCount < kSeenSlots / 4 * 3) {
        slot = {at, g_listing, static_cast<uint8_t>(walk.disk), static_cast<uint8_t>(walk.track),
                static_cast<uint16_t>(walk.visited)};
        ++g_seenCount;
    }
    ++walk.visited;
    return false;
}

const char* MediaName(int type) {
    switch (type) {
        case 0x00: return "2D";
        case 0x10: return "2DD";
        case 0x20: return "2HD";
        case 0x30: return "1D";
        case 0x40: return "1DD";
        default: return "unknown";
    }
}

// The mark of a sector that a search for its ID does not return, or nullptr.
const char* ReachMark(SearchReach reach) {
    switch (reach) {
        case SearchReach::kFound: return nullptr;
        case SearchReach::kShadowed: return "shadowed";
        case SearchReach::kZeroCount: return "count-0";
        case SearchReach::kPastZeroCount: return "past-count-0";
    }
    return nullptr;
}

// A sector's marks, in the order both listings give them: deleted data, the
// status byte, data the file cuts off, and a search for its ID that does not
// return it. An absent mark is nullptr.
struct SectorMarks {
    explicit SectorMarks(const SectorRecord& s)
        : names{s.deleted == kDeletedData ? "deleted" : nullptr, StatusName(s.status, other),
                s.present < s.dataSize ? "cut-off" : nullptr, ReachMark(s.reach)} {}
    char other[16];
    const char* names[4];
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

// The length of the UTF-8 sequence at `p`, or 0 when none starts there: a
// lead byte, the continuation bytes it calls for, and no overlong form,
// surrogate or code point past U+10FFFF.
int Utf8SequenceLength(const unsigned char* p) {
    const int length = p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : p[0] >= 0xE0 && p[0] <= 0xEF ? 3 : p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    const bool overlongOrSurrogate = (p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] >= 0xA0) ||
                                     (p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] >= 0x90);
    return length > 0 && !overlongOrSurrogate ? length : 0;
}

// A path as it is shown: up to the longest Windows path, each byte escaped
// at most as \xNN.
char g_shownPath[4 * 3 * 32768 + 1];

// Writes a path as it was typed: every byte as it is, but control bytes, and
// bytes that the console can't read (anything but whole UTF-8 sequences, or
// anything past ASCII when the console does not read UTF-8), which are
// written \xNN. A Windows console is given the path as text.
void PrintPath(FILE* out, const char* path) {
    const bool utf8 = TextIsUtf8();
    size_t shown = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
    while (*p != 0 && shown + 4 < sizeof g_shownPath) {
        const int sequence = *p >= 0x80 && utf8 ? Utf8SequenceLength(p) : 0;
        if (sequence > 0) {
            std::memcpy(g_shownPath + shown, p, static_cast<size_t>(sequence));
            shown += static_cast<size_t>(sequence);
            p += sequence;
        } else if (*p < 0x20 || *p >= 0x7F) {
            snprintf(g_shownPath + shown, 5, "\\x%02X", *p++);
            shown += 4;
        } else {
            g_shownPath[shown++] = static_cast<char>(*p++);
        }
    }
    g_shownPath[shown] = '\0';
    if (!WriteConsoleText(out, g_shownPath)) {
        fputs(g_shownPath, out);
    }
}

// What one track's listing holds; the records are in g_records.
struct TrackFacts {
    TrackPlace place;
    uint32_t entry;
    const SeenHeader* joins;  // the header of an earlier track's walk this one runs into, or nullptr
    int listed;               // records in g_records
    int count;                // sector headers the walk visits before it runs into one listed
    bool offTrack;
};

// How much of the file's listing is still to be written.
struct ListingState {
    bool all;     // every header of every track, with no limit
    int idsLeft;  // otherwise: sector IDs the listing may still show
    bool limitReached;
};

TrackFacts ReadTrack(D88File& image, int disk, int track, ListingState& state) {
    TrackFacts facts = {image.GetTrackPlace(track), image.GetTrackOffset(track), nullptr, 0, 0, false};
    if (facts.place == TrackPlace::kAbsent || facts.place == TrackPlace::kPastDisk) {
        return facts;
    }
    const int limit = state.all ? kMaxSectorsPerTrack
                      : state.idsLeft < kDefaultSectorLimit ? state.idsLeft
                                                            : kDefaultSectorLimit;
    // The IDs to show, up to a header walked before; then the whole walk,
    // remembering its headers for the tracks after it.
    Walk listing = {disk, track, false, 0, nullptr};
    const WalkStop listed = {SeenBefore, &listing};
    facts.listed = image.ListSectors(track, g_records, limit, &listed);
    Walk whole = {disk, track, true, 0, nullptr};
    const WalkStop remembered = {SeenBefore, &whole};
    const TrackSummary summary = image.SummarizeTrack(track, &remembered);
    facts.count = summary.headers;
    facts.offTrack = summary.offTrack;
    facts.joins = whole.met;
    if (!state.all) {
        state.idsLeft -= facts.listed;
        state.limitReached = state.limitReached || (state.idsLeft == 0 && facts.count > facts.listed);
    }
    return facts;
}

// Where an earlier track's walk holds the header `seen`: "disk D track T",
// and "from its sector K on" unless it is that walk's first.
void PrintEarlierTrack(FILE* out, const SeenHeader& seen) {
    fprintf(out, "disk %d track %d", seen.disk, seen.track);
    if (seen.position > 0) {
        fprintf(out, " from its sector %d on", seen.position + 1);
    }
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
    fprintf(out, " size %" PRIu32 " offset %" PRId64 "\n", image.GetDiskSize(), image.GetDiskOffset());
}

// One sector: its ID, then "=SIZE" when the data size is not 128 << N, then
// "+MARK" for each damage or special mark of its header, for data the file
// cuts off, and for a sector that a search for its ID does not return.
void PrintSector(FILE* out, const SectorRecord& s) {
    fprintf(out, " (%d,%d,%d,%d)", s.c, s.h, s.r, s.n);
    if (s.dataSize != SectorSizeForCode(s.n)) {
        fprintf(out, "=%d", s.dataSize);
    }
    SectorMarks marks(s);
    for (const char* mark : marks.names) {
        if (mark != nullptr) {
            fprintf(out, "+%s", mark);
        }
    }
}

void PrintTrack(FILE* out, int track, const TrackFacts& facts) {
    fprintf(out, "track %d C %d H %d", track, TrackCylinder(track), TrackHead(track));
    if (facts.place == TrackPlace::kPastDisk) {
        fprintf(out, " entry 0x%08" PRIX32 " past the end of the disk, not followed\n", facts.entry);
        return;
    }
    // Older files have a shorter track table: such entries point into the
    // header, and the reader walks from there like from any other entry.
    if (facts.place == TrackPlace::kInsideHeader) {
        fprintf(out, " entry 0x%08" PRIX32 " inside the disk header,", facts.entry);
    }
    if (facts.joins != nullptr && facts.count == 0) {
        fputs(" same sectors as ", out);
        PrintEarlierTrack(out, *facts.joins);
        fputc('\n', out);
        return;
    }
    fprintf(out, " sectors %d%s:", facts.count, facts.offTrack ? " off-track" : "");
    for (int i = 0; i < facts.listed; ++i) {
        PrintSector(out, g_records[i]);
    }
    if (facts.count > facts.listed) {
        fprintf(out, " ... and %d more", facts.count - facts.listed);
    }
    if (facts.joins != nullptr) {
        fputs(" then as ", out);
        PrintEarlierTrack(out, *facts.joins);
    }
    fputc('\n', out);
}

// The JSON listing: the same facts, with names in full.

const char* PlaceName(TrackPlace place) {
    switch (place) {
        case TrackPlace::kAbsent: return "absent";
        case TrackPlace::kPastDisk: return "past-disk";
        case TrackPlace::kInsideHeader: return "inside-header";
        case TrackPlace::kInDisk: return "in-disk";
    }
    return "absent";
}

void PrintJsonDisk(FILE* out, const D88File& image, int index) {
    fprintf(out, "{\"index\":%d,\"name\":\"", index);
    PrintEscaped(out, image.GetDiskName(), true);
    const int media = image.GetMediaType();
    fprintf(out, "\",\"mediaType\":%d,\"media\":\"%s\",\"writeProtect\":%d,\"size\":%" PRIu32 ",\"offset\":%" PRId64
           ",\"tracks\":[",
           media, MediaName(media), image.GetWriteProtect(), image.GetDiskSize(), image.GetDiskOffset());
}

void PrintJsonSector(FILE* out, const SectorRecord& s) {
    fprintf(out, "{\"c\":%d,\"h\":%d,\"r\":%d,\"n\":%d,\"count\":%d,\"dataSize\":%d,\"present\":%d,\"status\":%d,\"marks\":[",
           s.c, s.h, s.r, s.n, s.count, s.dataSize, s.present, s.status);
    const char* separator = "";
    SectorMarks marks(s);
    for (const char* mark : marks.names) {
        if (mark != nullptr) {
            fprintf(out, "%s\"%s\"", separator, mark);
            separator = ",";
        }
    }
    const char* reach = ReachMark(s.reach);
    fprintf(out, "],\"reach\":\"%s\",\"found\":%s}", reach != nullptr ? reach : "found", reach == nullptr ? "true" : "false");
}

void PrintJsonTrack(FILE* out, int track, const TrackFacts& facts, bool first) {
    fprintf(out, "%s\n{\"track\":%d,\"c\":%d,\"h\":%d,\"entry\":%" PRIu32 ",\"place\":\"%s\",\"followed\":%s,",
            first ? "" : ",", track, TrackCylinder(track), TrackHead(track), facts.entry, PlaceName(facts.place),
            facts.place == TrackPlace::kPastDisk ? "false" : "true");
    if (facts.joins != nullptr && facts.count == 0) {
        fprintf(out, "\"sameAs\":{\"disk\":%d,\"track\":%d,\"sector\":%d}}", facts.joins->disk, facts.joins->track,
                facts.joins->position + 1);
        return;
    }
    fprintf(out, "\"sectorCount\":%d,\"offTrack\":%s,\"sectors\":[", facts.count, facts.offTrack ? "true" : "false");
    for (int i = 0; i < facts.listed; ++i) {
        if (i > 0) {
            fputc(',', out);
        }
        PrintJsonSector(out, g_records[i]);
    }
    fprintf(out, "],\"more\":%d", facts.count - facts.listed);
    if (facts.joins != nullptr) {
        fprintf(out, ",\"joins\":{\"disk\":%d,\"track\":%d,\"sector\":%d}", facts.joins->disk, facts.joins->track,
                facts.joins->position + 1);
    }
    fputc('}', out);
}

// Lists disk `disk`, which is selected, with its present tracks unless only
// the disk is asked for.
void ListDisk(FILE* out, D88File& image, int disk, ListingState& state, bool json, bool disksOnly) {
    json ? PrintJsonDisk(out, image, disk) : PrintDisk(out, image, disk);
    bool first = true;
    for (int track = 0; track < kTrackCount && !disksOnly && !ferror(out); ++track) {
        const TrackFacts facts = ReadTrack(image, disk, track, state);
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

bool WriteListing(FILE* out, D88File& image, const ListingOptions& options) {
    const int disks = image.GetDiskCount();
    ListingState state = {options.all, kDefaultFileLimit, false};
    // A new listing: no header is seen yet.
    ++g_listing;
    g_seenCount = 0;
    if (options.json) {
        fprintf(out, "{\"diskCount\":%d,\"moreDisks\":%s,\"disks\":[", disks, image.MoreDisksFollow() ? "true" : "false");
    } else {
        fprintf(out, "disks %d\n", disks);
        if (image.MoreDisksFollow()) {
            fprintf(out, "more disk headers follow disk %d; they are not read\n", disks - 1);
        }
    }
    bool whole = true;
    bool firstDisk = true;
    // A listing that can't be written is not read on: the caller tells why.
    for (int disk = 0; disk < disks && !ferror(out); ++disk) {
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
        fprintf(out, "]%s}\n", state.limitReached ? ",\"limitReached\":true" : "");
    } else if (state.limitReached) {
        fprintf(out, "the listing stops after %d sector IDs; --all lists every one\n", kDefaultFileLimit);
    }
    return whole;
}

namespace {

// A disk index: decimal digits only, and small enough for an int.
bool ParseIndex(const char* text, int* index) {
    long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > 100000) {
            return false;
        }
        value = value * 10 + (*p - '0');
    }
    *index = static_cast<int>(value);
    return *text != '\0';
}

int Usage() {
    fputs(kUsage, stderr);
    return 2;
}

// Writes out what is left of the listing; false, with the reason, when any
// of it could not be written. A reader that went away is not told: the
// program just ends with a non-zero status, as SIGPIPE would end it.
bool FlushListing() {
    if (fflush(stdout) != 0 || ferror(stdout)) {
        const int error = errno;
        if (!ReaderWentAway(stdout, error)) {
            fprintf(stderr, "d88ls: cannot write the listing: %s\n", std::strerror(error));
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
        return FlushListing() ? 0 : 1;
    }
    int limit = kDefaultSectorLimit;
    bool json = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--all") == 0 && limit == kDefaultSectorLimit) {
            limit = kMaxSectorsPerTrack;
        } else if (std::strcmp(argv[first], "--json") == 0 && !json) {
            json = true;
        } else {
            return Usage();
        }
    }
    const int operands = argc - first;
    if (operands < 1 || operands > 2) {
        return Usage();
    }
    int only = -1;
    if (operands == 2 && !ParseIndex(argv[first + 1], &only)) {
        return Usage();
    }

    const char* path = argv[first];
    const OpenResult opened = g_image.OpenImage(path);
    if (opened.status != OpenStatus::kOpened) {
        fputs("d88ls: cannot open ", stderr);
        PrintPath(stderr, path);
        fprintf(stderr, ": %s\n",
                opened.status == OpenStatus::kNotRegularFile ? "not a regular file" : std::strerror(opened.error));
        return 1;
    }
    const int disks = g_image.GetDiskCount();
    if (only >= disks) {
        fputs("d88ls: ", stderr);
        PrintPath(stderr, path);
        fprintf(stderr, " has no disk %d (it holds %d)\n", only, disks);
        return 1;
    }

    const int status = WriteListing(stdout, g_image, {only, limit == kMaxSectorsPerTrack, json}) ? 0 : 1;
    if (!FlushListing()) {
        return 1;
    }
    g_image.Close();
    return status;
}
