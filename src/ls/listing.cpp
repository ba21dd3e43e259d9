#include "listing.h"

#include "../image/d88_layout.h"
#include "../plan/cut_plan.h"

using namespace dorvak;

namespace {

// The header bound of a file: an eighth of its size, at least this. The
// walks of a file are bounded by its size: a listing walks each start once,
// and on files from real writers the walks of tracks are apart, so they read
// each header of the file once, at most S / 16 of them for S bytes. Track
// entries that lead into the middle of other tracks' walks make walks read
// headers again; this bound, S / 8 with a floor for small files, keeps the
// time of a hostile file's listing linear in its size and its output under
// about 40 x S bytes of text (a record is at most 70 bytes there) and 200 x S
// of JSON (200 bytes), or 2 MB.
constexpr int64_t kMinHeaderBound = 4096;
constexpr int64_t kFileBytesPerHeader = 8;

// The mark of a sector that a search for its ID does not return, or nullptr.
const char* ReachMark(SearchReach reach) { return reach == SearchReach::kFound ? nullptr : SearchReachName(reach); }

// The mark of a deleted byte: "deleted" for the deleted mark, the byte
// itself for any other but 0x00; nullptr for 0x00.
const char* DeletedMark(uint8_t deleted, char (&other)[16]) {
    if (deleted == 0) {
        return nullptr;
    }
    if (deleted == kDeletedMark) {
        return "deleted";
    }
    snprintf(other, sizeof other, "deleted-0x%02X", deleted);
    return other;
}

// The mark of a density byte other than double density, or nullptr.
const char* DensityMark(uint8_t density, char (&other)[16]) {
    switch (density) {
        case kDensityDouble: return nullptr;
        case kDensitySingle: return "single-density";
        case kDensityHigh: return "high-density";
        default: snprintf(other, sizeof other, "density-0x%02X", density); return other;
    }
}

}  // namespace

int64_t HeaderBoundOf(int64_t fileSize) {
    const int64_t bySize = fileSize / kFileBytesPerHeader;
    return bySize > kMinHeaderBound ? bySize : kMinHeaderBound;
}

SectorMarks::SectorMarks(const SectorRecord& s)
    : names{DensityMark(s.density, density), DeletedMark(s.deleted, deleted), StatusName(s.status, status),
            IsCutOff(s) ? "cut-off" : nullptr, ReachMark(s.reach)} {}

void ListingWalk::Begin(bool everything, int64_t headerBound) {
    all = everything;
    idsLeft = kDefaultFileLimit;
    headersLeft = headerBound;
    end = ListingEnd{false, false, 0, 0, headerBound};
    // A new listing: no walk is listed yet.
    for (int i = 0; i < startCount; ++i) {
        startSlots[starts[i].slot] = 0;
    }
    startCount = 0;
}

DiskFacts ListingWalk::ReadDisk(D88File& image, int index) {
    DiskFacts facts = {index, image.GetDiskName(), image.GetMediaType(), image.GetWriteProtect(), image.GetDiskSize(),
                       image.GetDiskOffset(), image.GetTrackTableEntries(), {}, {}};
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        facts.warnings[i] = image.HasWarning(static_cast<HeaderWarning>(i));
    }
    facts.verdict = JudgeLayout(image);
    return facts;
}

// The slot of the walk that starts at `at`: the one that holds it, or the
// free one where it would go.
uint32_t ListingWalk::StartSlot(int64_t at) const {
    uint64_t hash = static_cast<uint64_t>(at) * 0x9E3779B97F4A7C15ull;
    uint32_t slot = static_cast<uint32_t>(hash >> 49) & (kStartSlots - 1);
    while (startSlots[slot] != 0 && starts[startSlots[slot] - 1].at != at) {
        slot = (slot + 1) & (kStartSlots - 1);
    }
    return slot;
}

// The earlier walk that starts at `at`, or nullptr, after which a walk that
// starts there is known to be the one of `disk` and `track`.
const ListingWalk::WalkStart* ListingWalk::EarlierWalk(int64_t at, int disk, int track) {
    const uint32_t slot = StartSlot(at);
    if (startSlots[slot] != 0) {
        return &starts[startSlots[slot] - 1];
    }
    if (startCount < kMaxWalks) {
        starts[startCount] = {at, {disk, track}, slot};
        startSlots[slot] = static_cast<uint16_t>(++startCount);
    }
    return nullptr;
}

TrackFacts ListingWalk::ReadTrack(D88File& image, int disk, int track) {
    TrackFacts facts = {track, image.GetTrackPlace(track), image.GetTrackOffset(track), image.GetTrackCylinderHead(track),
                        false, {0, 0}, 0, 0, false, records};
    if (facts.place == TrackPlace::kAbsent || facts.place == TrackPlace::kPastDisk) {
        return facts;
    }
    const WalkStart* earlier = EarlierWalk(image.GetDiskOffset() + facts.entry, disk, track);
    if (earlier != nullptr) {
        facts.sameAsEarlier = true;
        facts.sameAs = earlier->walk;
        return facts;
    }
    // One walk for the whole track, asked for one header more than the
    // listing may still read, to tell a walk that fits from one that does not.
    const int room = headersLeft < kMaxSectorsPerTrack ? static_cast<int>(headersLeft) + 1 : kMaxSectorsPerTrack;
    facts.headers = image.ListSectors(track, records, room);
    if (facts.headers > headersLeft) {
        end.stopped = true;
        end.stoppedDisk = disk;
        end.stoppedTrack = track;
        return facts;
    }
    headersLeft -= facts.headers;
    for (int i = 0; i < facts.headers; ++i) {
        facts.offTrack = facts.offTrack || records[i].offTrack;
    }
    const int limit = all                           ? kMaxSectorsPerTrack
                      : idsLeft < kDefaultSectorLimit ? idsLeft
                                                      : kDefaultSectorLimit;
    facts.listed = facts.headers < limit ? facts.headers : limit;
    if (!all) {
        idsLeft -= facts.listed;
        end.limitReached = end.limitReached || (idsLeft == 0 && facts.headers > facts.listed);
    }
    return facts;
}

const char* ProtectionWord(int writeProtect, char (&other)[8]) {
    if (writeProtect == kWriteProtectOff) {
        return "no";
    }
    if (writeProtect == kWriteProtectOn) {
        return "yes";
    }
    snprintf(other, sizeof other, "0x%02X", writeProtect & 0xFF);
    return other;
}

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

RecordText& RecordText::Add(const char* text) {
    while (*text != '\0' && length < sizeof bytes) {
        bytes[length++] = *text++;
    }
    return *this;
}

RecordText& RecordText::Add(int value) {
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
