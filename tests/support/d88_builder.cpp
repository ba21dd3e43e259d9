/*
 * Builds D88 disk images in memory for tests. The chained DiskBuilder calls only store what they
 * are given; Build turns it into bytes: a 0x2B0-byte header, the tracks back to back, then the
 * tail. Stored overrides replace computed offsets and sizes, so an image can state figures that
 * differ from its contents. The free functions at the end prepare ready-made disks through the
 * same calls.
 */
#include "d88_builder.h"

#include <cstdio>

namespace {

constexpr size_t kHeaderSize = 0x2B0;
constexpr size_t kTrackTableAt = 0x20;
constexpr size_t kSectorHeaderSize = 16;

void PutLe16(Bytes& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(Bytes& out, size_t at, uint32_t value) {
    PutLe16(out, at, value & 0xFFFF);
    PutLe16(out, at + 2, value >> 16);
}

// A count or dataSize of zero or more goes into the header as given, a negative one stands for the
// real figure. The bytes that follow are s.data either way. Header bytes not set here stay zero
// from the resize.
void AppendSector(Bytes& out, const Sector& s, size_t trackSectors) {
    size_t at = out.size();
    out.resize(at + kSectorHeaderSize);
    out[at + 0] = static_cast<uint8_t>(s.c);
    out[at + 1] = static_cast<uint8_t>(s.h);
    out[at + 2] = static_cast<uint8_t>(s.r);
    out[at + 3] = static_cast<uint8_t>(s.n);
    PutLe16(out, at + 4, static_cast<uint32_t>(s.count >= 0 ? static_cast<size_t>(s.count) : trackSectors));
    out[at + 7] = s.deleted;
    out[at + 8] = s.status;
    PutLe16(out, at + 14, static_cast<uint32_t>(s.dataSize >= 0 ? static_cast<size_t>(s.dataSize) : s.data.size()));
    out.insert(out.end(), s.data.begin(), s.data.end());
}

}  // namespace

// The fourth byte of each group counts the groups, so bytes 4 to 7 are c, h, r, 1; the counter
// wraps after 1024 bytes.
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

DiskBuilder& DiskBuilder::AddSector(int track, const Sector& sector) {
    tracks[track].push_back(sector);
    return *this;
}

DiskBuilder& DiskBuilder::TrackOffset(int track, uint32_t offset) {
    offsetOverrides[track] = offset;
    return *this;
}

DiskBuilder& DiskBuilder::DiskSize(uint32_t size) {
    sizeOverride = size;
    return *this;
}

DiskBuilder& DiskBuilder::Tail(const Bytes& bytes) {
    tail.insert(tail.end(), bytes.begin(), bytes.end());
    return *this;
}

// Adds up the same sizes Build appends, ignoring offset overrides: after one track with one
// 1024-byte sector, the next starts at 0x2B0 + 16 + 1024 = 0x6C0. A track without sectors gives 0.
uint32_t DiskBuilder::TrackStart(int track) const {
    size_t at = kHeaderSize;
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
    Bytes out(kHeaderSize, 0);
    for (size_t i = 0; i < name.size() && i < 17; ++i) {
        out[i] = static_cast<uint8_t>(name[i]);
    }
    out[0x1A] = writeProtect;
    out[0x1B] = mediaType;
    for (const auto& [index, sectors] : tracks) {
        // The table fills 0x20 to 0x2AF with four bytes a track, so an index must lie within 0 to
        // 163.
        PutLe32(out, kTrackTableAt + 4 * static_cast<size_t>(index), static_cast<uint32_t>(out.size()));
        for (const Sector& s : sectors) {
            AppendSector(out, s, sectors.size());
        }
    }
    for (const auto& [index, offset] : offsetOverrides) {
        PutLe32(out, kTrackTableAt + 4 * static_cast<size_t>(index), offset);
    }
    out.insert(out.end(), tail.begin(), tail.end());
    // Written last so that the computed size includes the tail; a negative sizeOverride means none
    // was set.
    PutLe32(out, 0x1C, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(out.size()));
    return out;
}

DiskBuilder StandardDisk(int trackCount) {
    DiskBuilder disk;
    disk.Name("DORVAK SAMPLE").MediaType(0x00);
    for (int track = 0; track < trackCount; ++track) {
        for (int r = 1; r <= 5; ++r) {
            disk.AddSector(track, PatternSector(track / 2, track % 2, r));
        }
    }
    return disk;
}

const std::vector<int> kCutPlanTracks = {3, 4, 5, 12, 19, 20, 22, 23, 32, 39, 70, 73};

// Sectors alternate between no data and three bytes, with R from 100 to 199. A search for R 1 to 5
// therefore matches none of them.
DiskBuilder EndlessTrack(int track, int sectors) {
    DiskBuilder disk;
    for (int i = 0; i < sectors; ++i) {
        Sector s = PatternSector(track / 2, track % 2, 100 + i % 100, 3, i % 2 == 0 ? 0 : 3);
        s.count = i % 60000 + 3;
        disk.AddSector(track, s);
    }
    return disk;
}

Bytes WorstCaseImage() {
    // This gives 116508 sectors averaging 17.5 bytes with their headers, about 2.04 million bytes,
    // just under 2 MiB. Track 3 is the only one stored and starts at 0x2B0, so the overrides send
    // each listed track down this same long chain.
    DiskBuilder disk = EndlessTrack(3, 2 * 1024 * 1024 / 18);
    for (int track : kCutPlanTracks) {
        disk.TrackOffset(track, 0x2B0);
    }
    return disk.Build();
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
    // fclose stands first so that the file is closed even after a short write; buffered data may
    // also fail only here.
    return std::fclose(f) == 0 && ok;
}
