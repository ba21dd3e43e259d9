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

// The most bytes of sector data the data hashes of a file of `fileSize`
// bytes read: four times its size, at least 16 MiB. A file from a real writer
// has each header's data hashed once, at most its size; track entries that
// lead into other tracks' walks have data hashed again, and a walk may visit
// up to HeaderBoundOf headers of 64 KiB each, so a hostile file would cost
// thousands of times its size. Past this bound a disk has no data hash.
int64_t DataBoundOf(int64_t fileSize);

// Files hashed at the same time are held in memory while they are hashed as
// long as they fit in this many bytes between them; the others are read
// through their streams. So hashing takes at most this much memory for the
// files, and about 4 MiB a file hashed at the same time for its scratch.
constexpr int64_t kHashHoldBudget = int64_t{192} << 20;

// Hashes the file open in `image`, reading each of its bytes once (or, held
// in memory, from there). The data hashes' walks read at most HeaderBoundOf
// sector headers and DataBoundOf bytes of their data in all. False when the
// file could not be read whole.
bool HashFile(dorvak::D88File& image, HashScratch& scratch, FileHashes* hashes);

// Hashes the file open in `image`, held in memory when kHashHoldBudget has
// room for it, judges whether it holds a disk, and closes it.
void HashOpened(dorvak::D88File& image, HashScratch& scratch, FileHashes* hashes);

// Opens the file `path` with `image` and hashes it as HashOpened does.
void HashPath(const char* path, dorvak::D88File& image, HashScratch& scratch, FileHashes* hashes);
