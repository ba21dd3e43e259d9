/*
 * Composes D88 disk images in memory, both regular ones and ones whose header fields contradict
 * the bytes they describe. The DiskBuilder setters only record sectors and field values; Build
 * then lays out header, sectors and tail in one pass and can be called repeatedly. Overrides
 * replace what a field states and leave the stored bytes where they are, which is how the
 * malformed images arise. The free functions fill builders with particular layouts, and SeedImages
 * gathers a named set of finished images from them.
 */
#include "d88_builder.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "d88_file.h"

using dorvak::TrackCylinder;
using dorvak::TrackHead;

namespace {

// The track table starts at 0x20 with 4 bytes an entry, so 164 entries end at 0x20 + 656 = 0x2B0
// and 160 entries at 0x20 + 640 = 0x2A0.
constexpr size_t kHeaderSize = 0x2B0;
constexpr size_t kShortHeaderSize = 0x2A0;  // 160 track entries
constexpr size_t kTrackTableAt = 0x20;
constexpr size_t kSectorHeaderSize = 16;

// Overwrites two bytes that must already exist in `out`, so callers resize first. Bits above the
// low 16 are dropped: a value of 65536 is stored as 0.
void PutLe16(Bytes& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(Bytes& out, size_t at, uint32_t value) {
    PutLe16(out, at, value & 0xFFFF);
    PutLe16(out, at + 2, value >> 16);
}

// A negative count or dataSize means "state the truth": the number of sectors in the track, or of
// bytes in `data`. Any other value, 0 included, goes into the header as given, while the bytes
// appended are still exactly `data`. Header bytes 9 to 13 keep the zeros from resize.
void AppendSector(Bytes& out, const Sector& s, size_t trackSectors) {
    size_t at = out.size();
    out.resize(at + kSectorHeaderSize);
    out[at + 0] = static_cast<uint8_t>(s.c);
    out[at + 1] = static_cast<uint8_t>(s.h);
    out[at + 2] = static_cast<uint8_t>(s.r);
    out[at + 3] = static_cast<uint8_t>(s.n);
    PutLe16(out, at + 4, static_cast<uint32_t>(s.count >= 0 ? static_cast<size_t>(s.count) : trackSectors));
    out[at + 6] = s.density;
    out[at + 7] = s.deleted;
    out[at + 8] = s.status;
    PutLe16(out, at + 14, static_cast<uint32_t>(s.dataSize >= 0 ? static_cast<size_t>(s.dataSize) : s.data.size()));
    out.insert(out.end(), s.data.begin(), s.data.end());
}

}  // namespace

// Repeats the four-byte group C, H, R, group number, so the data itself tells which sector it came
// from and where in it. (6,0,2) gives 6 0 2 0, 6 0 2 1 and so on; the group number wraps after 256
// groups, that is every 1024 bytes.
Bytes PatternData(int c, int h, int r, int size) {
    Bytes data(static_cast<size_t>(size));
    for (size_t i = 0; i < data.size(); ++i) {
        switch (i % 4) {
            case 0: data[i] = static_cast<uint8_t>(c); break;
            case 1: data[i] = static_cast<uint8_t>(h); break;
            case 2: data[i] = static_cast<uint8_t>(r); break;
            default: data[i] = static_cast<uint8_t>(i / 4); break;
        }
    }
    return data;
}

// `n` only goes into the ID and `size` only sets the data length; the two need not agree, and
// several images below rely on that.
Sector PatternSector(int c, int h, int r, int n, int size) {
    Sector s;
    s.c = c;
    s.h = h;
    s.r = r;
    s.n = n;
    s.data = PatternData(c, h, r, size);
    return s;
}

DiskBuilder& DiskBuilder::Name(const std::string& raw) {
    name = raw;
    return *this;
}

DiskBuilder& DiskBuilder::MediaType(uint8_t type) {
    mediaType = type;
    return *this;
}

DiskBuilder& DiskBuilder::WriteProtect(uint8_t flag) {
    writeProtect = flag;
    return *this;
}

// Sectors are stored in the order they are added, and a repeated ID is kept as a further sector. A
// track exists from its first sector on.
DiskBuilder& DiskBuilder::AddSector(int track, const Sector& sector) {
    tracks[track].push_back(sector);
    return *this;
}

// The offset is written unchecked at 0x20 + 4 * track, so the index has to lie within the table in
// use. The track's sectors stay where they are.
DiskBuilder& DiskBuilder::TrackOffset(int track, uint32_t offset) {
    offsetOverrides[track] = offset;
    return *this;
}

DiskBuilder& DiskBuilder::DiskSize(uint32_t size) {
    sizeOverride = size;
    return *this;
}

// Appends, so repeated calls add up, unlike the setters that replace a value.
DiskBuilder& DiskBuilder::Tail(const Bytes& bytes) {
    tail.insert(tail.end(), bytes.begin(), bytes.end());
    return *this;
}

DiskBuilder& DiskBuilder::ShortTable() {
    shortTable = true;
    return *this;
}

DiskBuilder& DiskBuilder::Reserved(uint8_t byte) {
    reserved = byte;
    return *this;
}

// Walks the tracks in the same order and with the same sizes as Build, so the result is where
// Build puts the track's first sector header. Offset overrides are ignored. A track without
// sectors gives 0, the table's value for an absent track. Adding sectors to an earlier track
// afterwards makes the result stale.
uint32_t DiskBuilder::TrackStart(int track) const {
    size_t at = shortTable ? kShortHeaderSize : kHeaderSize;
    for (const auto& [index, sectors] : tracks) {
        if (index == track) {
            return static_cast<uint32_t>(at);
        }
        for (const Sector& s : sectors) {
            at += kSectorHeaderSize + s.data.size();
        }
    }
    return 0;
}

Bytes DiskBuilder::Build() const {
    Bytes out(shortTable ? kShortHeaderSize : kHeaderSize, 0);
    // A name of 17 bytes or more fills the field and leaves no terminating NUL; a shorter one is
    // followed by the zeros already there.
    for (size_t i = 0; i < name.size() && i < 17; ++i) {
        out[i] = static_cast<uint8_t>(name[i]);
    }
    for (size_t i = 0x11; i < 0x1A; ++i) {
        out[i] = reserved;
    }
    out[0x1A] = writeProtect;
    out[0x1B] = mediaType;
    const int entries = shortTable ? 160 : 164;
    for (const auto& [index, sectors] : tracks) {
        // The current end of `out` is where this track will start, so the entry must be written
        // before its sectors are appended. Tracks beyond the table still get their sectors stored,
        // but no entry.
        if (index < entries) {
            PutLe32(out, kTrackTableAt + 4 * static_cast<size_t>(index), static_cast<uint32_t>(out.size()));
        }
        for (const Sector& s : sectors) {
            AppendSector(out, s, sectors.size());
        }
    }
    // Comes after the loop above so that an override wins over the real offset; it can also fill
    // entries of tracks that have no sectors.
    for (const auto& [index, offset] : offsetOverrides) {
        PutLe32(out, kTrackTableAt + 4 * static_cast<size_t>(index), offset);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    // Written last, because the true size includes the tail. An override of 0 counts as set.
    PutLe32(out, 0x1C, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(out.size()));
    return out;
}

DiskBuilder StandardDisk(int trackCount) {
    DiskBuilder disk;
    disk.Name("DORVAK SAMPLE").MediaType(0x00);
    for (int track = 0; track < trackCount; ++track) {
        for (int r = 1; r <= 5; ++r) {
            disk.AddSector(track, PatternSector(TrackCylinder(track), TrackHead(track), r));
        }
    }
    return disk;
}

DiskBuilder RegularDisk(int trackCount, int sectors, int n) {
    DiskBuilder disk;
    for (int track = 0; track < trackCount; ++track) {
        for (int r = 1; r <= sectors; ++r) {
            disk.AddSector(track, PatternSector(TrackCylinder(track), TrackHead(track), r, n, 128 << n));
        }
    }
    return disk;
}

// Each table entry stands for a whole cylinder: entry 5 holds sectors with C 5 and H 0.
DiskBuilder OneTrackACylinderDisk(int trackCount) {
    DiskBuilder disk;
    for (int track = 0; track < trackCount; ++track) {
        for (int r = 1; r <= 5; ++r) {
            disk.AddSector(track, PatternSector(track, 0, r));
        }
    }
    return disk;
}

DiskBuilder ThreeLayoutDisk() {
    DiskBuilder disk;
    for (int track = 0; track < 80; ++track) {
        // The position in kCutPlanTracks, divided by 4, picks the layout: tracks 3, 4, 5, 12 get
        // 16 sectors of 128 bytes, the next four 10 of 256, the last four 26 of 256. Track 22 is
        // at position 6, so group 1. Other tracks give -1 and get 5 sectors of 1024 bytes.
        const auto at = std::find(kCutPlanTracks.begin(), kCutPlanTracks.end(), track);
        const int group = at == kCutPlanTracks.end() ? -1 : static_cast<int>(at - kCutPlanTracks.begin()) / 4;
        const int sectors = group < 0 ? 5 : group == 0 ? 16 : group == 1 ? 10 : 26;
        const int n = group < 0 ? 3 : group == 0 ? 0 : 1;
        for (int r = 1; r <= sectors; ++r) {
            disk.AddSector(track, PatternSector(TrackCylinder(track), TrackHead(track), r, n, 128 << n));
        }
    }
    return disk;
}

Bytes DiskCollection(int disks) {
    const Bytes disk = RegularDisk(154, 8, 3).MediaType(0x20).Name("COLLECTION").Build();
    return Concat(std::vector<Bytes>(static_cast<size_t>(disks), disk));
}

const std::vector<int> kCutPlanTracks = {3, 4, 5, 12, 19, 20, 22, 23, 32, 39, 70, 73};

DiskBuilder EndlessTrack(int track, int sectors) {
    DiskBuilder disk;
    for (int i = 0; i < sectors; ++i) {
        // Data sizes alternate between 0 and 3 bytes although N stays 3, so two sectors take 35
        // bytes and headers do not fall at a fixed spacing. The stated count runs from 3 to 60002
        // and differs between neighbours.
        Sector s = PatternSector(TrackCylinder(track), TrackHead(track), 100 + i % 100, 3, i % 2 == 0 ? 0 : 3);
        s.count = i % 60000 + 3;
        disk.AddSector(track, s);
    }
    return disk;
}

// Only track 3 is stored, so its sectors begin at 0x2B0, and all twelve entries lead to that same
// run. 2097152 / 18 gives 116508 sectors, which with the header make 2039578 bytes, just under 2
// MiB.
Bytes WorstCaseImage() {
    DiskBuilder disk = EndlessTrack(3, 2 * 1024 * 1024 / 18);
    for (int track : kCutPlanTracks) {
        disk.TrackOffset(track, 0x2B0);
    }
    return disk.Build();
}

Bytes ManyPlaces(int disks) {
    DiskBuilder disk;
    for (int track = 0; track < 164; ++track) {
        for (int i = 0; i < 260; ++i) {
            // Sectors without data keep a track at 260 * 16 = 4160 bytes. R restarts after 200, so
            // R 1 to 60 occur twice in each track.
            Sector s = PatternSector(TrackCylinder(track), TrackHead(track), 1 + i % 200, 3, 0);
            s.count = 260;
            disk.AddSector(track, s);
        }
    }
    return Concat(std::vector<Bytes>(static_cast<size_t>(disks), disk.Build()));
}

Bytes JoiningWalks() {
    DiskBuilder disk;
    for (int r = 1; r <= 2; ++r) {
        Sector s = PatternSector(0, 1, r, 3, 0);
        s.count = 65535;
        disk.AddSector(0, s);
    }
    for (int r = 1; r <= 3; ++r) {
        disk.AddSector(1, PatternSector(0, 0, r, 3, 0));
    }
    // The stored runs start at 688 and 688 + 2 * 16 = 720, and the entries are then swapped: track
    // 1 starts at 688, track 0 at 720, track 2 one header later at 736. Going on from 688 past two
    // empty sectors arrives at 720, so the three paths run into each other.
    const uint32_t first = disk.TrackStart(0);
    const uint32_t second = disk.TrackStart(1);
    return disk.TrackOffset(0, second).TrackOffset(1, first).TrackOffset(2, second + 16).Build();
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result matters
    // because buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

namespace {

// A standard layout with only the tracks the cutting tool reads; `change`
// may alter each sector before it is added, or drop it by returning false.
DiskBuilder PlanDisk(const std::function<bool(int track, Sector&)>& change) {
    DiskBuilder disk;
    disk.Name("PLAN");
    for (int track : kCutPlanTracks) {
        for (int r = 1; r <= 5; ++r) {
            Sector s = PatternSector(TrackCylinder(track), TrackHead(track), r);
            if (change(track, s)) {
                disk.AddSector(track, s);
            }
        }
    }
    return disk;
}

DiskBuilder PlanDisk() {
    return PlanDisk([](int, Sector&) { return true; });
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> SeedImages() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    Bytes plan = PlanDisk().Build();
    seeds.push_back({"plan", plan});
    seeds.push_back({"three-disks", Concat({StandardDisk(2).Name("A").Build(), StandardDisk(2).Name("B").Build(),
                                            StandardDisk(2).Name("C").Build(), Bytes(100, 0xAA)})});
    seeds.push_back({"missing-sector", PlanDisk([](int t, Sector& s) { return !(t == 12 && s.r == 2); }).Build()});
    seeds.push_back({"short-sector", PlanDisk([](int t, Sector& s) {
                         if (t == 22 && s.r == 4) s.data.resize(512);
                         return true;
                     }).Build()});
    seeds.push_back({"wrong-n", PlanDisk([](int t, Sector& s) {
                         if (t == 32 && s.r == 5) s.n = 2;
                         return true;
                     }).Build()});
    // The header still states the full size, 1500 bytes more than the image holds.
    seeds.push_back({"truncated", Bytes(plan.begin(), plan.end() - 1500)});
    seeds.push_back({"header-only", DiskBuilder().Name("EMPTY").Build()});
    seeds.push_back({"disk-size-0", Concat({StandardDisk(1).DiskSize(0).Build(), StandardDisk(1).Build()})});
    seeds.push_back({"endless-counts", EndlessTrack(3, 200).Build()});
    Sector huge = PatternSector(1, 1, 2, 3, 65535);
    seeds.push_back({"sizes-0-and-65535", DiskBuilder()
                                              .AddSector(3, PatternSector(1, 1, 1, 3, 0))
                                              .AddSector(3, huge)
                                              .AddSector(3, PatternSector(1, 1, 3))
                                              .Build()});
    // Exactly 17 letters, so the name field has no room for a NUL.
    seeds.push_back({"name-no-nul", StandardDisk(1).Name("ABCDEFGHIJKLMNOPQ").MediaType(0xFF).Build()});
    seeds.push_back({"count-0", PlanDisk([](int t, Sector& s) {
                         if (t == 12 && s.r == 2) s.count = 0;
                         return true;
                     }).Build()});
    seeds.push_back({"inside-header", InsideHeaderDisk(1).Build()});
    // (11,0,4) holds no data, and a second (11,0,3) follows the track's five.
    Sector copy = PatternSector(9, 9, 9);
    // Only the ID changes; the data keeps the 9, 9, 9 pattern, which tells this copy from the
    // first (11,0,3). As counts are filled in by Build, all six sectors of the track state 6.
    copy.c = 11;
    copy.h = 0;
    copy.r = 3;
    seeds.push_back({"size-0-and-copy", PlanDisk([](int t, Sector& s) {
                                            if (t == 22 && s.r == 4) s.data.clear();
                                            return true;
                                        })
                                            .AddSector(22, copy)
                                            .Build()});
    // Adding a 16-byte sector header to 0xFFFFFFF0 gives exactly 2^32, which wraps to 0 in 32
    // bits.
    seeds.push_back({"entries-near-2-32", StandardDisk(2).TrackOffset(0, 0xFFFFFFF0u).TrackOffset(1, 0xFFFFFFFFu).DiskSize(0xFFFFFFFFu).Build()});
    seeds.push_back({"marked", PlanDisk([](int t, Sector& s) {
                         s.status = t == 22 && s.r == 4 ? 0xB0 : t == 3 && s.r == 2 ? 0x05 : 0;
                         s.deleted = t == 22 && s.r == 3 ? 0x10 : 0;
                         return true;
                     }).Build()});
    // Disk headers 16 bytes apart, each stating a disk size of 16: exactly
    // 64 whole headers, and then one byte short of a 65th, or a 65th.
    for (const auto& [name, size] : {std::pair<const char*, size_t>{"sixty-four-disks", 63 * 16 + 0x2B0 + 15},
                                     {"sixty-five-disk-headers", 64 * 16 + 0x2B0}}) {
        Bytes headers(size, 0);
        // Sets the low byte of the size field of each overlapping header. The same bytes also fall
        // into the track tables, where entries 3, 7, 11 and so on read 16.
        for (size_t at = 0x1C; at < size; at += 16) {
            headers[at] = 16;
        }
        seeds.push_back({name, headers});
    }
    return seeds;
}

// `track` must be below `trackCount` for `sectors` to be used at all; an empty `sectors` leaves
// that track absent.
DiskBuilder StandardDiskWithTrack(int track, const std::vector<Sector>& sectors, int trackCount) {
    DiskBuilder disk;
    disk.Name("DORVAK TEST");
    for (int t = 0; t < trackCount; ++t) {
        if (t == track) {
            for (const Sector& s : sectors) {
                disk.AddSector(t, s);
            }
            continue;
        }
        for (int r = 1; r <= 5; ++r) {
            disk.AddSector(t, PatternSector(TrackCylinder(t), TrackHead(t), r));
        }
    }
    return disk;
}

DiskBuilder CountZeroDisk() {
    std::vector<Sector> track;
    for (int r = 1; r <= 5; ++r) {
        track.push_back(PatternSector(6, 0, r));
    }
    // Index 1 is the sector with R 2; the other four state the real count, 5.
    track[1].count = 0;
    return StandardDiskWithTrack(12, track);
}

DiskBuilder InsideHeaderDisk(int trackCount) {
    // Track 12's sectors are stored first, under index 0, whose entry is then
    // cleared; entries 160 to 163, the header's last 16 bytes, hold the fake
    // sector header: ID (6,0,9,3), count 9, data size 0.
    std::vector<Sector> track12;
    for (int r = 1; r <= 5; ++r) {
        track12.push_back(PatternSector(6, 0, r));
    }
    // `trackCount` has to be at least 1, or these sectors are left out.
    DiskBuilder disk = StandardDiskWithTrack(0, track12, trackCount);
    disk.TrackOffset(0, 0).TrackOffset(12, kInsideHeaderEntry);
    // Stored little-endian, 0x03090006 becomes the bytes 6, 0, 9, 3. The fake header fills 0x2A0
    // to 0x2AF and states no data, so the next header after it is the first real sector at 0x2B0.
    disk.TrackOffset(160, 0x03090006u).TrackOffset(161, 0xFF000009u);
    disk.TrackOffset(162, 0).TrackOffset(163, 0);
    return disk;
}
