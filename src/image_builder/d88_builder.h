// Builds D88 images byte by byte for tests, the bundled sample and the fuzz
// seeds: disks with chosen names, media types and track tables, and tracks
// of sectors with chosen IDs, counts, data sizes and status bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Sector {
    int c = 0;
    int h = 0;
    int r = 1;
    int n = 3;
    Bytes data;
    int count = -1;     // sector count stored in the header; -1: the track's real count
    int dataSize = -1;  // data size stored in the header; -1: data.size()
    uint8_t deleted = 0;
    uint8_t status = 0;
    uint8_t density = 0;
};

// The recognisable content of sector (c, h, r): each 4-byte group holds
// C, H, R and the group's index within the sector, so a dump shows where
// every byte came from.
Bytes PatternData(int c, int h, int r, int size = 1024);

// A sector (c, h, r, n) of `size` bytes of PatternData.
Sector PatternSector(int c, int h, int r, int n = 3, int size = 1024);

class DiskBuilder {
public:
    // The 17-byte name field is filled from `raw`, cut at 17 bytes, NUL padded.
    DiskBuilder& Name(const std::string& raw);
    DiskBuilder& MediaType(uint8_t type);
    DiskBuilder& WriteProtect(uint8_t flag);
    DiskBuilder& AddSector(int track, const Sector& sector);
    // Replaces a track's table entry with `offset` as stored, whatever it holds.
    DiskBuilder& TrackOffset(int track, uint32_t offset);
    // Replaces the disk size field; by default it is the disk's real size.
    DiskBuilder& DiskSize(uint32_t size);
    // Appends raw bytes after the last track, counted in the real size.
    DiskBuilder& Tail(const Bytes& bytes);
    // Lays the disk out as writers of the shorter table do: a 672-byte
    // header of 160 track entries, the first track right after it.
    DiskBuilder& ShortTable();
    // Fills the reserved bytes 0x11 to 0x19 of the header with `byte`.
    DiskBuilder& Reserved(uint8_t byte);

    Bytes Build() const;

    // Where track `track` starts in the built disk (0 if it has no sectors).
    uint32_t TrackStart(int track) const;

private:
    std::string name;
    uint8_t mediaType = 0;
    uint8_t writeProtect = 0;
    std::map<int, std::vector<Sector>> tracks;
    std::map<int, uint32_t> offsetOverrides;
    int64_t sizeOverride = -1;
    Bytes tail;
    bool shortTable = false;
    uint8_t reserved = 0;
};

// A disk laid out the way the cutting tool expects: tracks 0..trackCount-1,
// each of five 1,024-byte sectors R 1 to 5 with N 3, C and H by the
// reader's track rule, filled with PatternData.
DiskBuilder StandardDisk(int trackCount = 80);

// A disk of `trackCount` tracks of `sectors` sectors R 1 on of size code
// n, C and H by the track rule, as a real writer lays out such a disk.
DiskBuilder RegularDisk(int trackCount, int sectors, int n);

// A disk of the cut's layout whose tracks are numbered one a cylinder, as
// single-sided disks are: track T holds (T, 0, 1..5, 3).
DiskBuilder OneTrackACylinderDisk(int trackCount = 80);

// A disk whose tracks the cutting tool reads hold three layouts, four tracks
// each in plan order: 16 sectors of 128 bytes, 10 of 256 and 26 of 256; its
// other tracks hold the cut's.
DiskBuilder ThreeLayoutDisk();

// `disks` disks of 154 tracks of 8 sectors of 1,024 bytes (2HD), one after
// another, the shape of a real collection of disks in one file.
Bytes DiskCollection(int disks);

// The track indices the cutting tool reads.
extern const std::vector<int> kCutPlanTracks;

// A track of `sectors` headers whose counts never name their own position,
// so no count ends a walk through it, with data sizes of 0 and 3 bytes in
// turn and IDs (C, H, 100..199, 3) that the cutting tool never seeks.
DiskBuilder EndlessTrack(int track, int sectors);

// The costliest image for the sector walk: 2 MiB of EndlessTrack headers,
// and every track the cutting tool reads pointing at them.
Bytes WorstCaseImage();

// `disks` disks of 164 tracks of 260 headers each, with no data: more
// sector IDs, all in walks of their own, than a default listing shows.
Bytes ManyPlaces(int disks);

// Walks that run into headers an earlier walk visited: track 0's three
// headers lie after track 1's two in the file, and track 1's counts never end
// its walk, so it runs on into track 0's; track 2 starts at track 0's second.
Bytes JoiningWalks();

// A StandardDisk(trackCount) with the sectors of one track replaced.
DiskBuilder StandardDiskWithTrack(int track, const std::vector<Sector>& sectors, int trackCount = 80);

// A StandardDisk(80) whose track 12 holds (6,0,1..5,3) with a sector count
// of 0 in its second header, which ends every search at that header.
DiskBuilder CountZeroDisk();

// A StandardDisk(trackCount) but for track 12, whose table entry points 16 bytes
// before the end of the disk header: those bytes (the entries of tracks 160
// to 163) read as the header of sector (6,0,9,3) with no data, count 9, and
// the real sectors (6,0,1..5,3) follow, the fifth past the count of 5.
constexpr uint32_t kInsideHeaderEntry = 0x2A0;
DiskBuilder InsideHeaderDisk(int trackCount = 80);

// The seed images of the fuzz targets, whole and damaged, by name.
std::vector<std::pair<std::string, Bytes>> SeedImages();

// Joins disks into one D88 file.
Bytes Concat(const std::vector<Bytes>& parts);

// Writes bytes to a file; false when it can't.
bool WriteFile(const std::string& path, const Bytes& bytes);
