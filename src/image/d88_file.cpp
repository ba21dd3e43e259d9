#include "d88_file.h"

#include <climits>
#include <cstring>

namespace {

// Positions the stream with a 64-bit offset, so that files past 2 GiB and
// 32-bit builds both work. False when the stream refuses the position.
bool SeekStream(FILE* file, int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

bool ReadWhole(FILE* file, unsigned char* dest, int length) {
    return fread(dest, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

// Compares a stored sector ID, byte by byte as values 0..255, with the one
// sought; an argument outside 0..255 never matches.
bool IdMatches(const unsigned char* header, int c, int h, int r, int n) {
    return header[kSectorCAt] == c && header[kSectorHAt] == h && header[kSectorRAt] == r &&
           header[kSectorNAt] == n;
}

// Sector data up to this size is skipped by reading it, larger data by seeking.
constexpr int kSkipByReadingLimit = 4096;

}  // namespace

int SectorSizeForCode(int n) {
    // 128 << n overflows an int from n 24 on; such a size stands for "no limit".
    return n >= 0 && n < 24 ? 128 << n : INT_MAX;
}

D88File::D88File()
    : file(nullptr),
      diskCount(0),
      firstSectorNumber(1),
      lastSectorNumber(16),
      diskOffsets(),
      diskSize(0),
      diskOffset(0),
      trackOffsets(),
      mediaType(-1),
      writeProtect(-1),
      name() {}

D88File::~D88File() { Close(); }

bool D88File::Open(const char* path) {
    Close();
    if (path == nullptr) {
        return true;
    }
    // A new file never inherits the track table of an earlier one.
    ClearSelection();

    file = fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }

    int64_t offset = 0;
    while (diskCount < kMaxDisks) {
        diskOffsets[diskCount] = offset;
        unsigned char header[kDiskHeaderSize];
        if (!SeekStream(file, offset, SEEK_SET) || !ReadWhole(file, header, kDiskHeaderSize)) {
            break;
        }
        offset += ReadLe32(header + kDiskSizeAt);
        ++diskCount;
    }
    return true;
}

bool D88File::SelectDisk(int index) {
    if (file == nullptr) {
        return false;
    }
    ClearSelection();
    if (index < 0 || index >= diskCount) {
        return false;
    }

    diskOffset = diskOffsets[index];
    unsigned char header[kDiskHeaderSize];
    if (!SeekStream(file, diskOffset, SEEK_SET) || !ReadWhole(file, header, kDiskHeaderSize)) {
        ClearSelection();
        return false;
    }

    for (int i = 0; i < kTrackCount; ++i) {
        trackOffsets[i] = ReadLe32(header + kTrackTableAt + 4 * i);
    }
    mediaType = header[kMediaTypeAt];
    writeProtect = header[kWriteProtectAt];
    diskSize = ReadLe32(header + kDiskSizeAt);
    // The name field may lack its NUL: take at most 16 bytes, and pad with NUL.
    std::memset(name, 0, sizeof name);
    for (int i = 0; i < kDiskNameLength && header[kDiskNameAt + i] != 0; ++i) {
        name[i] = static_cast<char>(header[kDiskNameAt + i]);
    }
    return true;
}

void D88File::SetSectorRange(int first, int last) {
    firstSectorNumber = first;
    lastSectorNumber = last;
}

int D88File::ReadSector(int track, int c, int h, int r, int n, void* dest, int maxLength) {
    if (!SeekToTrack(track)) {
        return 0;
    }
    for (int i = 0; i < kMaxSectorsPerTrack; ++i) {
        unsigned char header[kSectorHeaderSize];
        if (!ReadWhole(file, header, kSectorHeaderSize)) {
            return 0;
        }
        int count = ReadLe16(header + kSectorCountAt);
        int size = ReadLe16(header + kSectorDataSizeAt);
        if (count == 0) {
            return 0;
        }
        if (IdMatches(header, c, h, r, n)) {
            int length = size < maxLength ? size : maxLength;
            if (length <= 0) {
                return 0;
            }
            // Counts only what arrived: data cut off by the end of the file is short.
            return static_cast<int>(fread(dest, 1, static_cast<size_t>(length), file));
        }
        if (!SkipData(size) || i == count - 1) {
            return 0;
        }
    }
    return 0;
}

int D88File::ReadSectors(int track, int c, int h, int r, int n, void* dest, int length) {
    unsigned char* out = static_cast<unsigned char*>(dest);
    SectorAddress at = {track, c, h, r, n};
    int chunk = SectorSizeForCode(n);
    int done = 0;
    while (done < length) {
        if (chunk > length - done) {
            chunk = length - done;
        }
        if (ReadSector(at.track, at.c, at.h, at.r, at.n, out + done, chunk) < chunk) {
            return done;
        }
        done += chunk;
        at = NextSector(at);
    }
    return done;
}

int D88File::ListSectorIds(int track, void* dest, int maxLength) {
    const int entries = maxLength > 0 ? maxLength / 4 : 0;
    return 4 * WalkTrack(track, entries, static_cast<unsigned char*>(dest), nullptr);
}

int D88File::ListSectors(int track, SectorRecord* dest, int maxRecords) {
    return WalkTrack(track, maxRecords, nullptr, dest);
}

uint32_t D88File::GetTrackOffset(int track) const {
    return track >= 0 && track < kTrackCount ? trackOffsets[track] : 0;
}

SectorAddress D88File::NextSector(SectorAddress at) const {
    if (at.r != lastSectorNumber) {
        ++at.r;
        return at;
    }
    ++at.track;
    if (at.h == 0) {
        at.h = 1;
    } else {
        at.h = 0;
        ++at.c;
    }
    at.r = firstSectorNumber;
    return at;
}

void D88File::Close() {
    if (file != nullptr) {
        fclose(file);
    }
    file = nullptr;
    diskCount = 0;
    mediaType = -1;
}

void D88File::ClearSelection() {
    diskOffset = -1;
    mediaType = -1;
    writeProtect = -1;
    diskSize = 0;
    std::memset(name, 0, sizeof name);
}

// Positions the stream at the first sector header of `track` of the selected
// disk. A track is absent when its table entry is 0 or lies beyond the disk.
bool D88File::SeekToTrack(int track) {
    if (file == nullptr || track < 0 || track >= kTrackCount) {
        return false;
    }
    uint32_t offset = trackOffsets[track];
    if (offset == 0 || offset > diskSize) {
        return false;
    }
    return SeekStream(file, diskOffset + offset, SEEK_SET);
}

// Walks the sector headers of `track` for the listings: up to maxSectors of
// them, each written as a 4-byte ID to `ids` or as a record to `records`.
// Unlike a sector search, a count of 0 does not end the walk; the end of the
// file, or a header whose count says it is the last, does.
int D88File::WalkTrack(int track, int maxSectors, unsigned char* ids, SectorRecord* records) {
    if (!SeekToTrack(track)) {
        return 0;
    }
    int listed = 0;
    while (listed < kMaxSectorsPerTrack && listed < maxSectors) {
        unsigned char header[kSectorHeaderSize];
        if (!ReadWhole(file, header, kSectorHeaderSize)) {
            break;
        }
        const int count = ReadLe16(header + kSectorCountAt);
        const int size = ReadLe16(header + kSectorDataSizeAt);
        if (ids != nullptr) {
            std::memcpy(ids + 4 * listed, header + kSectorCAt, 4);
        }
        if (records != nullptr) {
            records[listed] = SectorRecord{header[kSectorCAt], header[kSectorHAt], header[kSectorRAt],
                                           header[kSectorNAt], count,  size,
                                           header[kDeletedMarkAt], header[kStatusAt]};
        }
        ++listed;
        if (!SkipData(size) || listed == count) {
            break;
        }
    }
    return listed;
}

// Moves the stream past `size` bytes of sector data. A seek costs a system
// call even when the bytes are already in the stream's buffer, so sizes up to
// a sector's usual few KiB are read through that buffer instead.
bool D88File::SkipData(int size) {
    if (size == 0) {
        return true;
    }
    unsigned char skipped[kSkipByReadingLimit];
    if (size <= kSkipByReadingLimit) {
        return ReadWhole(file, skipped, size);
    }
    return SeekStream(file, size, SEEK_CUR);
}
