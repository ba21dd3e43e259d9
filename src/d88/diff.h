// d88 diff: two disks compared by what they hold, not where it is stored:
// the header's fields, the tracks each holds, and per track the sectors by
// ID, with their marks and data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../image/d88_file.h"

// What two disks are, in one word: the same bytes; the same sectors, each
// with the same marks and data, where only the header or the order in the
// file differs (their data hashes are then equal too); or different.
enum class DiffSummary { kSameBytes, kSameData, kDifferent };
// "same-bytes", "same-data", "different".
const char* DiffSummaryName(DiffSummary summary);

// A header field whose value differs, both values as text.
struct HeaderChange {
    const char* field;  // "name", "media", "write-protect", "size", "track-table"
    std::string a;
    std::string b;
};

// A run of bytes in which the two sectors' data differ, from `at`.
struct ByteRun {
    int at;
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
};

enum class SectorChangeKind { kOnlyInA, kOnlyInB, kOther };
// "only-in-a", "only-in-b", "other".
const char* SectorChangeKindName(SectorChangeKind kind);

// A mark of a sector that differs, both values.
struct MarkChange {
    const char* field;  // "status", "deleted", "density", "size", "present"
    int a;
    int b;
};

// A sector of one ID (C, H, R, N, and which of the sectors of that ID in
// stored order) that is in one disk only, or in both with other marks or
// other data.
struct SectorChange {
    int track;
    uint8_t c, h, r, n;
    int occurrence;  // 0 for the first sector of its ID in the track
    SectorChangeKind kind;
    int positionA;  // where the sector stands in A's track, 0 for the first; -1 in B only
    int positionB;
    std::vector<MarkChange> marks;
    int bytesDiffering;        // of data of the same length in both
    int firstDiffering;        // the offset of the first of them, -1 when none
    std::vector<ByteRun> runs;  // every run of them, when asked for
};

// The comparison of two disks.
struct DiskDiff {
    DiffSummary summary;
    bool stopped;  // the walks passed a bound (BeginDiff): compared no further
    std::vector<HeaderChange> header;
    std::vector<int> tracksOnlyInA;
    std::vector<int> tracksOnlyInB;
    std::vector<SectorChange> sectors;
    int tracksDiffering;   // in one only, or holding a sector that differs
    int sectorsDiffering;  // in one only, or with other marks or data
    int64_t bytesDiffering;
};

// What a comparison reads besides the two images: a track's records and two
// sectors' data; and the headers each file's walks, and the bytes of sector
// data both, may still read.
struct DiffScratch {
    dorvak::SectorRecord a[dorvak::kMaxSectorsPerTrack];
    dorvak::SectorRecord b[dorvak::kMaxSectorsPerTrack];
    uint16_t orderA[dorvak::kMaxSectorsPerTrack];
    uint16_t orderB[dorvak::kMaxSectorsPerTrack];
    unsigned char dataA[dorvak::kMaxSectorDataSize];
    unsigned char dataB[dorvak::kMaxSectorDataSize];
    int64_t headersLeftA;
    int64_t headersLeftB;
    int64_t dataLeft;
};

// Two files compared: the disks asked for, or with none asked for and a
// file of several disks, disk by disk.
struct DiskPair {
    int a;  // the disk of A, -1 when only B has one of this index
    int b;  // the disk of B, -1 when only A has one
    DiskDiff diff;
};
struct FileDiff {
    const char* summary;  // "same-bytes", "same-data", "different", or "stopped"
    bool byDisk;          // disk by disk
    int differing;        // pairs that differ, a disk one file lacks among them
    bool stopped;         // a pair stopped at a bound, and none after it was compared
    std::vector<DiskPair> pairs;
};

// A pair's word: its summary, "only-in-a" or "only-in-b" for a disk one file
// lacks, or "stopped".
const char* PairWord(const DiskPair& pair);

// Compares disk `diskA` of `a` with `diskB` of `b`, either -1 for "not
// asked for": disk 0, or with both -1 and a file of several disks, each disk
// with the disk of its index. With `runs`, every run of differing bytes.
FileDiff DiffFiles(dorvak::D88File& a, int diskA, dorvak::D88File& b, int diskB, bool runs);

// Bytes as hex digits, two a byte, `between` between each two.
void WriteHexBytes(FILE* out, const std::vector<uint8_t>& bytes, const char* between);

// The comparison as one JSON document, what d88 diff --json writes.
void WriteDiffJson(FILE* out, const FileDiff& diff);

// Starts the comparisons of the disks of two files: each file's walks read
// at most the header bound of its size, as d88ls's do, and the sectors'
// data at most the data hashes' bound of both.
void BeginDiff(dorvak::D88File& a, dorvak::D88File& b, DiffScratch* scratch);

// Compares disk `diskA` of `a` with disk `diskB` of `b`; with `runs`, every
// run of differing bytes is kept.
DiskDiff DiffDisks(dorvak::D88File& a, int diskA, dorvak::D88File& b, int diskB, bool runs, DiffScratch* scratch);
