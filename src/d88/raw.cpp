/*
 * Turns a D88 disk into a flat sector image and a flat image back into a D88 disk. For an export,
 * PlanExport picks one geometry from the disk's track summaries and runs FlatTrack over every
 * track to list what will change; WriteExport runs the same FlatTrack again for the bytes, so the
 * list and the bytes come from the same code. For an import, GeometryOfSize or GeometryOfFdi gives
 * the geometry, MediaOfGeometry the media byte, and WriteImport writes header and sectors front to
 * back. Files are opened elsewhere: output leaves through a ByteSink, and import data arrives
 * through a ByteSource, a sector at a time.
 */
#include "raw.h"

#include <cstring>
#include <map>

#include "../console/standard_streams.h"
#include "../image/little_endian.h"

using namespace dorvak;

// Each geometry is cylinders, heads, sectors and size code. Sizes need not be unique: 80 x 2 x 8 x
// 512 and 80 x 2 x 16 x 256 are both 655,360 bytes, which GeometryOfSize refuses to choose
// between. A new row of an existing size makes that size ambiguous too.
const KnownGeometry kKnownGeometries[] = {
    {"PC-98 2HD", {77, 2, 8, 3}, kMedia2HD, 0x90},
    {"1.44 MB 2HD", {80, 2, 18, 2}, kMedia2HD, 0x30},
    {"1.2 MB 2HC", {80, 2, 15, 2}, kMedia2HD, 0x90},
    {"720 KB 2DD", {80, 2, 9, 2}, kMedia2DD, 0x10},
    {"640 KB 2DD", {80, 2, 8, 2}, kMedia2DD, 0x10},
    {"640 KB 2DD of 256-byte sectors", {80, 2, 16, 1}, kMedia2DD, 0x10},
    {"400 KB 2D of 1,024-byte sectors", {40, 2, 5, 3}, kMedia2D, 0x50},
    {"320 KB 2D", {40, 2, 16, 1}, kMedia2D, 0x50},
};
const int kKnownGeometryCount = static_cast<int>(sizeof kKnownGeometries / sizeof kKnownGeometries[0]);

namespace {

// The largest size code of a flat image's sectors: 16 KiB.
constexpr int kMaxFlatSizeCode = 7;
// A flat image's R runs from 1: at most the 255 a byte can number.
constexpr int kMaxFlatSectors = 255;
// The media byte of a geometry no table names goes by its bytes a track:
// from these on a track is high density (2HD) or double (2DD, 1DD).
constexpr int64_t kHighDensityTrackBytes = 7680;    // 15 x 512
constexpr int64_t kDoubleDensityTrackBytes = 4096;  // 8 x 512

// The digits are written into a local buffer, so the result is returned as a std::string, which
// copies them before the buffer goes.
std::string Grouped(int64_t value) {
    char text[32];
    return GroupedNumber(value, text);
}

std::string Id(const SectorRecord& s) {
    return "(" + std::to_string(s.c) + "," + std::to_string(s.h) + "," + std::to_string(s.r) + "," + std::to_string(s.n) + ")";
}

// The track index that holds cylinder `c`, head `h` of geometry `g`: two
// heads by the track rule, one head a track a cylinder.
int TrackOf(const Geometry& g, int c, int h) { return g.heads == 2 ? TrackIndex(c, h) : c; }

// One track of the flat image: the bytes of its sectors R 1 to g.sectors into
// `data` (zeros where it lacks them), and what the flat image makes of each
// sector it cannot hold as the disk does into `changes`, when given.
// `records` is room for a walk's records, kMaxSectorsPerTrack of them.
void FlatTrack(D88File& image, int track, const Geometry& g, std::vector<SectorRecord>& records, unsigned char* data,
               std::vector<ExportChange>* changes) {
    const int size = SectorSizeForCode(g.sizeCode);
    // Callers reuse one buffer for all tracks, so it is cleared first. Every early return, skipped
    // sector and short read below relies on these zeros; without them bytes of the previous track
    // would show through.
    std::memset(data, 0, static_cast<size_t>(g.sectors) * static_cast<size_t>(size));
    auto change = [&](const std::string& what) {
        if (changes != nullptr) {
            changes->push_back({track, what});
        }
    };
    const std::string at = "track " + std::to_string(track);
    // An absent track and one past the disk's end are treated alike, and ListSectors is not asked
    // about either.
    const TrackPlace place = image.GetTrackPlace(track);
    const bool absent = place == TrackPlace::kAbsent || place == TrackPlace::kPastDisk;
    const size_t count = absent ? 0 : static_cast<size_t>(image.ListSectors(track, records.data(), kMaxSectorsPerTrack));
    // A track with nothing on it makes one change for the whole track, not one for each R.
    if (count == 0) {
        change(at + ": " + (absent ? "absent" : "holds no sector") + "; a flat image holds zeros for its " +
               std::to_string(g.sectors) + " sectors");
        return;
    }
    // The first loop marks each record it uses, so that the second loop reports just the
    // leftovers. In chosenFor, `count` stands for no record; index 0 is unused because R starts at
    // 1.
    std::vector<bool> taken(count, false);
    std::vector<size_t> chosenFor(static_cast<size_t>(g.sectors) + 1, count);  // the record each R is read from
    for (int r = 1; r <= g.sectors; ++r) {
        size_t chosen = 0;
        // The first listed record with this R and the geometry's N wins. C and H are not compared,
        // so a sector whose C or H differs from its track's still fills its place.
        while (chosen < count && !(records[chosen].r == r && records[chosen].n == g.sizeCode)) {
            ++chosen;
        }
        if (chosen == count) {
            change(at + " sector R " + std::to_string(r) + ": missing; a flat image holds zeros for it");
            continue;
        }
        // Marked before the reach test, so that an unreachable sector is reported here and not a
        // second time as a leftover below.
        taken[chosen] = true;
        chosenFor[static_cast<size_t>(r)] = chosen;
        const SectorRecord& s = records[chosen];
        const std::string sector = at + " sector " + Id(s) + ": ";
        // Reading goes by ID, and the search for this ID does not end at this record, so its place
        // is left as zeros.
        if (s.reach != SearchReach::kFound) {
            change(sector + "unreachable (" + SearchReachName(s.reach) + "); a flat image holds zeros for it");
            continue;
        }
        // R gives the place whatever the order on the track: with 1,024-byte sectors, R 3 goes to
        // byte 2,048. At most `size` bytes are asked for, so a longer sector cannot run into the
        // next one.
        unsigned char* into = data + static_cast<size_t>(r - 1) * static_cast<size_t>(size);
        const int got = image.ReadSector(track, s.c, s.h, s.r, s.n, into, size);
        char other[16];
        // A sector has one state and so makes at most one change. Its bytes are already in `data`
        // by now; the cases just word what was lost.
        switch (ClassifySector(s)) {
            case SectorState::kErrorMarked:
                change(sector + "error-marked (" + StatusName(s.status, other) + "); a flat image keeps its bytes, not its status");
                break;
            case SectorState::kCutOff:
            case SectorState::kShort:
                change(sector + (IsCutOff(s) ? "cut off by the end of the file, " : "short, ") + Grouped(got) + " of " +
                       Grouped(size) + " bytes; a flat image fills the rest with zeros");
                break;
            case SectorState::kDeletedData: change(sector + "deleted data; a flat image keeps its bytes, not its mark"); break;
            case SectorState::kOffTrack: change(sector + "off-track; a flat image keeps its bytes, not its C and H"); break;
            case SectorState::kWhole:
                // A whole sector may hold more bytes than its N says. The read above stopped at
                // `size`, so the rest is reported as dropped.
                if (s.dataSize > size) {
                    change(sector + Grouped(s.dataSize) + " bytes, more than " + Grouped(size) +
                           "; a flat image keeps the first " + Grouped(size));
                }
                break;
            // An unreachable sector has already left the loop above, and a missing R has no record
            // to classify.
            case SectorState::kUnreachable:
            case SectorState::kMissing: break;
        }
    }
    // Goes over the records that no R took, so that sectors the flat image leaves out are reported
    // too.
    for (size_t i = 0; i < count; ++i) {
        if (taken[i]) {
            continue;
        }
        const SectorRecord& s = records[i];
        const std::string sector = at + " sector " + Id(s) + ": ";
        // The order of these tests matters: N and the range of R must be settled before chosenFor
        // is indexed by R. With 8 sectors it has entries 0 to 8, so a record of R 9 has to stop at
        // the second test. A record that passes both has an R and N the first loop looked for, so
        // its entry names a real record and not `count`.
        if (s.n != g.sizeCode) {
            change(sector + "N " + std::to_string(s.n) + ", not N " + std::to_string(g.sizeCode) + "; a flat image drops it");
        } else if (s.r < 1 || s.r > g.sectors) {
            change(sector + "R " + std::to_string(s.r) + ", outside R 1 to " + std::to_string(g.sectors) +
                   "; a flat image drops it");
        } else if (SectorIdKey(s) == SectorIdKey(records[chosenFor[s.r]])) {
            change(sector + "a second sector of this ID; a flat image keeps the first");
        } else {
            change(sector + "a second sector of R " + std::to_string(s.r) + ", after " + Id(records[chosenFor[s.r]]) +
                   "; a flat image keeps the first");
        }
    }
}

// Least significant byte first whatever the machine's own order: 4,096 (0x1000) becomes 00 10 00
// 00.
void PutLe32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// All four numbers must match; null means the geometry is not in the table, and callers then fall
// back to a rule or to 0.
const KnownGeometry* Known(const Geometry& g) {
    for (const KnownGeometry& k : kKnownGeometries) {
        if (SameGeometry(k.geometry, g)) {
            return &k;
        }
    }
    return nullptr;
}

}  // namespace

// The cast comes first so that the whole product is worked out in 64 bits. For 77 x 2 x 8 with
// size code 3 it is 77 x 2 x 8 x 1,024 = 1,261,568. With one cylinder and one head it gives the
// bytes of a track, which is how the track buffers are sized.
int64_t GeometryBytes(const Geometry& g) {
    return static_cast<int64_t>(g.cylinders) * g.heads * g.sectors * SectorSizeForCode(g.sizeCode);
}

bool SameGeometry(const Geometry& a, const Geometry& b) {
    return a.cylinders == b.cylinders && a.heads == b.heads && a.sectors == b.sectors && a.sizeCode == b.sizeCode;
}

std::string GeometryText(const Geometry& g) {
    return std::to_string(g.cylinders) + " x " + std::to_string(g.heads) + " x " + std::to_string(g.sectors) + " x " +
           Grouped(SectorSizeForCode(g.sizeCode));
}

bool FormatOfName(const std::string& path, RawFormat* format) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder, so "disks.img/game" has no extension.
    // Both slashes count as separators on every system. `format` is left as it was when the answer
    // is false.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return false;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        // Folds A to Z alone, so the result does not depend on the locale.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const char* raw : {"img", "hdm", "2hd", "2dd", "2d", "xdf"}) {
        if (extension == raw) {
            *format = RawFormat::kRaw;
            return true;
        }
    }
    if (extension == "fdi") {
        *format = RawFormat::kFdi;
        return true;
    }
    return false;
}

ExportPlan PlanExport(D88File& image) {
    ExportPlan plan = {false, {0, 0, 0, 0}, {}};
    // The layout most regular tracks numbered from R 1 hold, and the last track.
    std::map<std::pair<int, int>, int> layouts;
    int last = -1;
    for (int track = 0; track < image.GetTrackTableEntries(); ++track) {
        const TrackSummary summary = image.SummarizeTrack(track);
        // Tracks without sectors do not move `last`, so empty tracks at the end of the table add
        // no cylinders; empty ones before it stay and are filled with zeros.
        if (summary.headers == 0) {
            continue;
        }
        last = track;
        // Only tracks a flat image could hold get a vote: regular, numbered from R 1 and within
        // the size limits. The others still count towards `last`.
        if (summary.regular && summary.firstR == 1 && summary.headers <= kMaxFlatSectors &&
            summary.sizeCode <= kMaxFlatSizeCode) {
            ++layouts[{summary.headers, summary.sizeCode}];
        }
    }
    // Without a voting track there is no sector count or size to use, and the plan goes back with
    // hasGeometry false.
    if (last < 0 || layouts.empty()) {
        return plan;
    }
    // Keeps the layout with the most tracks. Just a strictly larger count replaces it, so a tie
    // goes to the lower key: between 8 sectors of code 3 and 9 of code 2 on equally many tracks, 8
    // sectors of code 3 stays.
    std::pair<int, int> most = layouts.begin()->first;
    for (const auto& layout : layouts) {
        most = layout.second > layouts[most] ? layout.first : most;
    }
    // Two heads unless the disk numbers its tracks one a cylinder.
    const int heads = image.GetTrackCylinderHead(1).h == 1 ? 2 : 1;
    // With two heads, track 153 as the last gives 153 / 2 + 1 = 77 cylinders, and so does 152,
    // whose missing partner becomes a track of zeros. With one head the track number is the
    // cylinder.
    plan.geometry = {heads == 2 ? last / 2 + 1 : last + 1, heads, most.first, most.second};
    plan.hasGeometry = true;
    // The bytes go unused here; FlatTrack needs the room while the plan collects the changes.
    std::vector<unsigned char> data(static_cast<size_t>(GeometryBytes({1, 1, plan.geometry.sectors, plan.geometry.sizeCode})));
    std::vector<SectorRecord> records(kMaxSectorsPerTrack);
    for (int c = 0; c < plan.geometry.cylinders; ++c) {
        for (int h = 0; h < heads; ++h) {
            FlatTrack(image, TrackOf(plan.geometry, c, h), plan.geometry, records, data.data(), &plan.changes);
        }
    }
    return plan;
}

// Expects a plan with hasGeometry true, made from the disk still selected in `image`. The changes
// are not looked at: whether to write in spite of them is the caller's decision.
void WriteExport(D88File& image, const ExportPlan& plan, RawFormat format, ByteSink sink) {
    const Geometry& g = plan.geometry;
    if (format == RawFormat::kFdi) {
        // Whatever the writes below do not cover stays zero, the first field included.
        unsigned char header[kFdiHeaderSize] = {};
        const KnownGeometry* known = Known(g);
        // A geometry outside the table has no drive type to give and gets 0.
        PutLe32(header + kFdiTypeAt, known != nullptr ? known->fdiType : 0);
        PutLe32(header + kFdiHeaderSizeAt, kFdiHeaderSize);
        PutLe32(header + kFdiDataSizeAt, static_cast<uint32_t>(GeometryBytes(g)));
        PutLe32(header + kFdiSectorSizeAt, static_cast<uint32_t>(SectorSizeForCode(g.sizeCode)));
        PutLe32(header + kFdiSectorsAt, static_cast<uint32_t>(g.sectors));
        PutLe32(header + kFdiHeadsAt, static_cast<uint32_t>(g.heads));
        PutLe32(header + kFdiCylindersAt, static_cast<uint32_t>(g.cylinders));
        sink.write(sink.context, header, sizeof header);
    }
    std::vector<unsigned char> data(static_cast<size_t>(GeometryBytes({1, 1, g.sectors, g.sizeCode})));
    std::vector<SectorRecord> records(kMaxSectorsPerTrack);
    for (int c = 0; c < g.cylinders; ++c) {
        for (int h = 0; h < g.heads; ++h) {
            // No change list is passed because PlanExport has already gathered the same changes.
            FlatTrack(image, TrackOf(g, c, h), g, records, data.data(), nullptr);
            sink.write(sink.context, data.data(), data.size());
        }
    }
}

// One pass over the table collects the matches and the nearest sizes on both sides. `geometry` is
// set at each match, so after an ambiguous size it holds the last one; use it only when the result
// is true.
bool GeometryOfSize(int64_t size, Geometry* geometry, std::string* why) {
    std::string sharing;
    int matches = 0;
    int64_t below = 0;
    int64_t above = 0;
    for (const KnownGeometry& k : kKnownGeometries) {
        const int64_t bytes = GeometryBytes(k.geometry);
        if (bytes == size) {
            *geometry = k.geometry;
            sharing += (matches++ == 0 ? "" : " and ") + GeometryText(k.geometry) + " (" + k.name + ")";
        } else if (bytes < size && bytes > below) {
            below = bytes;
        } else if (bytes > size && (above == 0 || bytes < above)) {
            // Zero means no larger size has been seen yet, hence the test for it. For 1,000,000
            // bytes the neighbours come out as 737,280 and 1,228,800.
            above = bytes;
        }
    }
    if (matches == 1) {
        return true;
    }
    if (matches > 1) {
        *why = Grouped(size) + " bytes are " + sharing + " alike: say which with --geometry C,H,S,N";
        return false;
    }
    *why = Grouped(size) + " bytes are no known geometry's size";
    if (below > 0 && above > 0) {
        *why += " (it lies between " + Grouped(below) + " and " + Grouped(above) + ")";
    } else if (above > 0) {
        *why += " (the smallest is " + Grouped(above) + ")";
    } else {
        *why += " (the largest is " + Grouped(below) + ")";
    }
    *why += "; give one with --geometry C,H,S,N";
    return false;
}

// `header` must hold at least 32 bytes, as the cylinder field ends there. The drive type and data
// size fields are not consulted.
bool GeometryOfFdi(const unsigned char* header, int64_t fileSize, Geometry* geometry, int64_t* dataAt, std::string* why) {
    const uint32_t headerSize = ReadLe32(header + kFdiHeaderSizeAt);
    const uint32_t sectorSize = ReadLe32(header + kFdiSectorSizeAt);
    const uint32_t sectors = ReadLe32(header + kFdiSectorsAt);
    const uint32_t heads = ReadLe32(header + kFdiHeadsAt);
    const uint32_t cylinders = ReadLe32(header + kFdiCylindersAt);
    int sizeCode = 0;
    // Looks for the code whose size equals the header's: 1,024 stops at 3. A size no code gives
    // leaves sizeCode at 8, which the next test refuses.
    while (sizeCode <= kMaxFlatSizeCode && static_cast<uint32_t>(SectorSizeForCode(sizeCode)) != sectorSize) {
        ++sizeCode;
    }
    // The heads are checked before the division by them, so a zero cannot reach it. The track
    // table limits the cylinders: 164 tracks allow 82 with two heads, 164 with one.
    if (headerSize < 32 || sizeCode > kMaxFlatSizeCode || sectors < 1 || sectors > kMaxFlatSectors || heads < 1 ||
        heads > 2 || cylinders < 1 || cylinders > static_cast<uint32_t>(kTrackCount / heads)) {
        *why = "its FDI header gives no geometry a D88 disk can hold (header size " + std::to_string(headerSize) +
               ", sectors of " + std::to_string(sectorSize) + " bytes, " + std::to_string(sectors) + " a track, " +
               std::to_string(heads) + " heads, " + std::to_string(cylinders) + " cylinders)";
        return false;
    }
    *geometry = {static_cast<int>(cylinders), static_cast<int>(heads), static_cast<int>(sectors), sizeCode};
    *dataAt = headerSize;
    // The size must match exactly, with nothing left over: 4,096 + 1,261,568 = 1,265,664 bytes for
    // 77 x 2 x 8 x 1,024. The outputs are already set at this point, even when the result is
    // false.
    if (static_cast<int64_t>(headerSize) + GeometryBytes(*geometry) != fileSize) {
        *why = "its FDI header gives " + GeometryText(*geometry) + " after " + Grouped(headerSize) + " bytes, " +
               Grouped(headerSize + GeometryBytes(*geometry)) + " bytes in all, but the file holds " + Grouped(fileSize);
        return false;
    }
    return true;
}

// The table goes first because the bytes a track alone would mislead: 40 x 2 x 5 x 1,024 has 5,120
// bytes a track, which the rule below would call 2DD, while the table says 2D.
int MediaOfGeometry(const Geometry& g) {
    const KnownGeometry* known = Known(g);
    if (known != nullptr) {
        return known->mediaType;
    }
    const int64_t track = static_cast<int64_t>(g.sectors) * SectorSizeForCode(g.sizeCode);
    // One-headed disks have no high density case: from 4,096 bytes a track they are 1DD, below
    // that 1D.
    if (g.heads == 1) {
        return track >= kDoubleDensityTrackBytes ? kMedia1DD : kMedia1D;
    }
    return track >= kHighDensityTrackBytes ? kMedia2HD : track >= kDoubleDensityTrackBytes ? kMedia2DD : kMedia2D;
}

namespace {

// The disk header of WriteImport's disk: 688 bytes, each track's entry
// where the tracks lie one after another.
std::vector<unsigned char> ImportHeader(const Geometry& g, int media, const std::string& name) {
    std::vector<unsigned char> header(kDiskHeaderSize, 0);
    // Copies at most one byte less than the field, so the zero fill leaves a terminator after the
    // longest name.
    std::memcpy(header.data() + kDiskNameAt, name.data(), name.size() < kDiskNameFieldSize - 1 ? name.size() : kDiskNameFieldSize - 1);
    header[kMediaTypeAt] = static_cast<unsigned char>(media);
    // Each sector takes its 16-byte header and its data: 8 x (16 + 1,024) = 8,320 bytes a track.
    const int64_t trackBytes = static_cast<int64_t>(g.sectors) * (kSectorHeaderSize + SectorSizeForCode(g.sizeCode));
    for (int c = 0; c < g.cylinders; ++c) {
        for (int h = 0; h < g.heads; ++h) {
            // `sequence` is the track's place in the file, TrackOf its entry in the table.
            // Cylinder 1, head 0 of that layout is third, at 688 + 2 x 8,320 = 17,328. WriteImport
            // must write the tracks in this same order, or the entries point to the wrong places.
            const int sequence = c * g.heads + h;
            PutLe32(header.data() + kTrackTableAt + 4 * TrackOf(g, c, h),
                    static_cast<uint32_t>(kDiskHeaderSize + sequence * trackBytes));
        }
    }
    PutLe32(header.data() + kDiskSizeAt,
            static_cast<uint32_t>(kDiskHeaderSize + static_cast<int64_t>(g.cylinders) * g.heads * trackBytes));
    return header;
}

// The 16-byte header of sector `r` of cylinder `c`, head `h`.
void ImportSectorHeader(const Geometry& g, int c, int h, int r, unsigned char (&header)[kSectorHeaderSize]) {
    // The fields not set below, the status among them, stay 0.
    std::memset(header, 0, sizeof header);
    header[kSectorCAt] = static_cast<unsigned char>(c);
    header[kSectorHAt] = static_cast<unsigned char>(h);
    header[kSectorRAt] = static_cast<unsigned char>(r);
    header[kSectorNAt] = static_cast<unsigned char>(g.sizeCode);
    header[kSectorCountAt] = static_cast<unsigned char>(g.sectors);
    header[kSectorCountAt + 1] = static_cast<unsigned char>(g.sectors >> 8);
    // Every geometry here is recorded in MFM, which D88 writes as 0x00.
    header[kDensityAt] = kDensityDouble;
    const int size = SectorSizeForCode(g.sizeCode);
    // Low byte first: 1,024 is stored as 00 04. The largest size, 16,384, still fits the two
    // bytes.
    header[kSectorDataSizeAt] = static_cast<unsigned char>(size);
    header[kSectorDataSizeAt + 1] = static_cast<unsigned char>(size >> 8);
}

}  // namespace

// The geometry fixes every offset beforehand, so the header can go first and the sink need only
// append.
bool WriteImport(const Geometry& g, int media, const std::string& name, ByteSource source, int64_t dataAt, ByteSink sink) {
    const std::vector<unsigned char> header = ImportHeader(g, media, name);
    sink.write(sink.context, header.data(), header.size());
    const int size = SectorSizeForCode(g.sizeCode);
    std::vector<unsigned char> data(static_cast<size_t>(size));
    int64_t at = dataAt;
    for (int c = 0; c < g.cylinders; ++c) {
        for (int h = 0; h < g.heads; ++h) {
            for (int r = 1; r <= g.sectors; ++r) {
                unsigned char sector[kSectorHeaderSize];
                ImportSectorHeader(g, c, h, r, sector);
                // Reads before writing the sector's header, so a failure ends the output between
                // two sectors. What was written is still incomplete, and the caller has to discard
                // it.
                if (!source.read(source.context, at, data.data(), size)) {
                    return false;
                }
                sink.write(sink.context, sector, sizeof sector);
                sink.write(sink.context, data.data(), data.size());
                // The flat image has no gaps and runs in the same order as these loops, so one
                // running position is enough.
                at += size;
            }
        }
    }
    return true;
}
