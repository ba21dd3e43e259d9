// What a collector checks of a D88 file: each disk's CRC32, MD5 and SHA-1
// over its bytes as stored (the hashes of the single-disk file it would be
// on its own), the same for the whole file, and each disk's data hash.
//
// The data hash is a SHA-1 over the disk's sectors alone, so that two files
// that hold the same sectors have the same one whatever their disk's name,
// write-protect byte, media byte, track-table length, the order of their
// tracks and sectors in the file, or the disk's place in a multi-disk file.
// For each track index 0 to 163 that the disk's table gives, and for each
// sector header a walk of the track visits, taken in the order of their IDs
// (C, then H, R and N; sectors of one ID in stored order), it hashes 11
// bytes: the track index (2 bytes, least significant first), C, H, R, N, the
// status byte, the data size the header states (2 bytes) and the bytes of it
// the file holds (2 bytes); then those bytes of data.
#pragma once

#include <cstdint>

#include "../image/d88_file.h"
#include "digests.h"

struct DiskHashes {
    int64_t offset;
    uint32_t statedSize;     // the disk size its header states
    bool clipped;            // the file ends before that size: the hashes are of what it holds
    dorvak::Digests digests;
    bool dataHashed;         // false when its walks would read more headers than the file's bound
    unsigned char data[dorvak::kSha1Size];
    char name[dorvak::kDiskNameLength + 1];
};

// What hashing a file found: whether it was opened and read whole, whether it
// holds a disk, and the hashes of the file and of each disk.
struct FileHashes {
    dorvak::OpenResult opened;
    bool read;
    dorvak::DiskPresence presence;
    int64_t fileSize;
    dorvak::Digests whole;
    int diskCount;
    DiskHashes disks[dorvak::kMaxDisks];
};

// What hashing needs besides the file: a piece of it, a walk's records and
// a sector's data. One for each file hashed at the same time.
struct HashScratch {
    unsigned char piece[1 << 20];
    dorvak::SectorRecord sectors[dorvak::kMaxSectorsPerTrack];
    uint16_t order[dorvak::kMaxSectorsPerTrack];
    unsigned char data[dorvak::kMaxSectorDataSize];
};

// Hashes the file open in `image`, reading each of its bytes once (or, held
// in memory, from there). The data hashes' walks read at most headerBound
// sector headers in all. False when the file could not be read whole.
bool HashFile(dorvak::D88File& image, int64_t headerBound, HashScratch& scratch, FileHashes* hashes);

// Opens the file `path` with `image`, holds it in memory when it can, hashes
// it with the listing's bound on sector headers, and closes it again.
void HashPath(const char* path, dorvak::D88File& image, HashScratch& scratch, FileHashes* hashes);
