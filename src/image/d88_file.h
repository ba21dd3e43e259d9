// D88File: reads the floppy-disk images held in a D88 file.
//
// A D88 file is one or more disk images back to back. Each disk starts with a
// 688-byte header (name, media type, disk size, and a table of 164 track
// offsets); each track is a run of sectors, every one a 16-byte sector header
// followed by its data. The reader indexes the disks of a file, selects one,
// and reads its sectors by track index and sector ID (C, H, R, N).
//
// Failures are results: false, or a byte count of 0. Nothing is printed and
// nothing is allocated; the image is read through one buffered C stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "little_endian.h"

// Disk header layout.
constexpr int kDiskHeaderSize = 0x2B0;
constexpr int kDiskNameAt = 0x00;
constexpr int kDiskNameLength = 16;
constexpr int kWriteProtectAt = 0x1A;
constexpr int kMediaTypeAt = 0x1B;
constexpr int kDiskSizeAt = 0x1C;
constexpr int kTrackTableAt = 0x20;
constexpr int kTrackCount = 164;
constexpr int kMaxDisks = 64;

// Sector header layout.
constexpr int kSectorHeaderSize = 16;
constexpr int kSectorCAt = 0;
constexpr int kSectorHAt = 1;
constexpr int kSectorRAt = 2;
constexpr int kSectorNAt = 3;
constexpr int kSectorCountAt = 4;
constexpr int kDeletedMarkAt = 7;
constexpr int kStatusAt = 8;
constexpr int kSectorDataSizeAt = 14;

// A track walk never visits more sector headers than the largest sector count
// a header can state, so a damaged track whose counts never end it stops here.
constexpr int kMaxSectorsPerTrack = 65535;

// Where a sector of a run sits: track index and sector ID.
struct SectorAddress {
    int track;
    int c;
    int h;
    int r;
    int n;
};

// One sector header as stored, for callers that show a track.
struct SectorRecord {
    uint8_t c;
    uint8_t h;
    uint8_t r;
    uint8_t n;
    int count;        // sectors in the track, as this header states it
    int dataSize;     // bytes of data after the header
    uint8_t deleted;  // 0x10 marks deleted data
    uint8_t status;   // 0, or the disk controller's error status
};

// The bytes of a sector with size code n: 128 << n (1,024 for n 3). Codes
// too large for an int give INT_MAX, so a step is bounded by the length alone.
int SectorSizeForCode(int n);

class D88File {
public:
    D88File();
    ~D88File();
    D88File(const D88File&) = delete;
    D88File& operator=(const D88File&) = delete;

    // With a path: closes any earlier image, opens this one and indexes its
    // disks; false only when it can't be opened. With nullptr: closes.
    bool Open(const char* path);

    // Loads disk `index` as the selected disk; false leaves none selected.
    bool SelectDisk(int index);

    // The R of a track's first and last sector, used when a run moves on.
    void SetSectorRange(int first, int last);

    int GetDiskCount() const { return diskCount; }
    const char* GetDiskName() const { return name; }
    // The media-type byte 0..255 of the selected disk, -1 when none is selected.
    int GetMediaType() const { return mediaType; }
    // The write-protect byte 0..255 of the selected disk, -1 when none is selected.
    int GetWriteProtect() const { return writeProtect; }
    // The disk size field of the selected disk, 0 when none is selected.
    uint32_t GetDiskSize() const { return diskSize; }
    // Where the selected disk starts in the file; -1 after a failed selection.
    int64_t GetDiskOffset() const { return diskOffset; }
    // The selected disk's track table entry for `track`, 0 outside 0..163.
    uint32_t GetTrackOffset(int track) const;

    // Copies the data of the first sector with ID (c, h, r, n) in `track`, at
    // most maxLength bytes; returns the bytes that arrived, 0 when not found.
    int ReadSector(int track, int c, int h, int r, int n, void* dest, int maxLength);

    // Reads consecutive sectors from (c, h, r, n) in `track` on, in steps of
    // 128 << n bytes, moving to the next head and track after the last R.
    // Returns the bytes read in whole steps, at most `length`.
    int ReadSectors(int track, int c, int h, int r, int n, void* dest, int length);

    // Writes the C, H, R, N of each sector of `track`, in stored order, 4 bytes
    // a sector, never more than maxLength bytes; returns the bytes written.
    int ListSectorIds(int track, void* dest, int maxLength);

    // Fills one record per sector header of `track`, in stored order, at most
    // maxRecords; returns the records filled. The walk ends as ListSectorIds's.
    int ListSectors(int track, SectorRecord* dest, int maxRecords);

    // The sector after `at` in a run: the next R, or after the last R the
    // first R of the next track (head 0 to 1, or head 1 to head 0 of the next
    // cylinder).
    SectorAddress NextSector(SectorAddress at) const;

private:
    void Close();
    void ClearSelection();
    bool SeekToTrack(int track);
    bool SkipData(int size);
    int WalkTrack(int track, int maxSectors, unsigned char* ids, SectorRecord* records);

    FILE* file;
    int diskCount;
    int firstSectorNumber;
    int lastSectorNumber;
    int64_t diskOffsets[kMaxDisks];
    uint32_t diskSize;
    int64_t diskOffset;
    uint32_t trackOffsets[kTrackCount];
    int mediaType;
    int writeProtect;
    char name[kDiskNameLength + 1];
};
