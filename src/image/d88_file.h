// D88File: reads the floppy-disk images held in a D88 file.
//
// A D88 file is one or more disk images back to back. Each disk starts with a
// 688-byte header (name, media type, disk size, and a table of 164 track
// offsets); each track is a run of sectors, every one a 16-byte sector header
// followed by its data. The reader indexes the disks of a file, selects one,
// and reads its sectors by track index and sector ID (C, H, R, N).
//
// Failures are results: false, a byte count of 0, or a result that says how
// an operation ended. Nothing is printed and nothing is allocated; the image
// is read through one buffered C stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "little_endian.h"

// What a D88 file holds at the most: disks indexed, tracks a disk's table
// lists (track index 0 to 163), and the bytes of a disk name.
constexpr int kMaxDisks = 64;
constexpr int kTrackCount = 164;
constexpr int kDiskNameLength = 16;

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

// How opening an image ended. `error` is the system's errno when the file
// could not be opened, 0 otherwise.
enum class OpenStatus { kOpened, kCannotOpen, kNotRegularFile };
struct OpenResult {
    OpenStatus status;
    int error;
};

// Where a track's table entry points, as every lookup of the track sees it.
enum class TrackPlace {
    kAbsent,        // entry 0, or no such track index, or no disk selected
    kPastDisk,      // the entry lies beyond the disk size: absent too
    kInsideHeader,  // the entry points into the 688-byte disk header; followed
    kInDisk,
};

// How a search for a sector ended.
enum class SearchEnd {
    kFound,
    kNoTrack,           // the track is absent (entry 0, or no such track)
    kTrackPastDisk,     // the track's entry lies beyond the disk size
    kTrackUnreachable,  // the stream refuses the track's position
    kCountEnded,        // a header's sector count said it was the track's last
    kZeroCount,         // a header with a sector count of 0 ends every search
    kFileEnded,         // the file ends before the next whole sector header or inside
                        // the data of one that is passed over
    kWalkBound,         // kMaxSectorsPerTrack headers were read
};

// The answer of one sector search.
struct SectorSearch {
    SearchEnd end;
    int headers;   // sector headers read; the last of them found or ended it
    int dataSize;  // found: the data size its header states
    int present;   // found: how much of that data the file holds
    int copied;    // found: bytes copied to the caller, at most maxLength
};

// What a search for a listed sector's own ID returns.
enum class SearchReach : uint8_t {
    kFound,         // this sector
    kShadowed,      // an earlier sector of the track with the same ID
    kZeroCount,     // nothing: this header's sector count of 0 ends the search
    kPastZeroCount  // nothing: an earlier header's count of 0 ends the search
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
    SearchReach reach = SearchReach::kFound;
    int present = 0;  // bytes of the data the file holds, up to dataSize
};

// A run read: the bytes read in whole steps and, when the run fell short,
// which step and how its search ended (its copied bytes stand at `done`).
struct RunRead {
    int done;
    SectorAddress failedAt;
    SectorSearch failure;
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

    // With a path: closes any earlier image, opens this one if it is a regular
    // file and indexes its disks. With nullptr: closes.
    OpenResult OpenImage(const char* path);
    // As OpenImage; true when the image was opened (or closed).
    bool Open(const char* path);
    // Closes any earlier image and indexes the disks of `stream`, an open
    // binary stream that the reader then owns and closes. False for nullptr.
    bool OpenStream(FILE* stream);

    // True when more whole disk headers follow the last disk indexed, which
    // happens only after kMaxDisks disks.
    bool MoreDisksFollow() const { return moreDisks; }

    // True when `stream` is an open stream of the same file as the image,
    // through whatever name or link. Streams not backed by a file never are.
    bool IsImageFile(FILE* stream) const;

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
    // Where the selected disk starts in the file; -1 when none is selected.
    int64_t GetDiskOffset() const { return diskOffset; }
    // The selected disk's track table entry for `track`, 0 outside 0..163.
    uint32_t GetTrackOffset(int track) const;
    // Where that entry points.
    TrackPlace GetTrackPlace(int track) const;

    // Searches `track` for the first sector with ID (c, h, r, n) and copies at
    // most maxLength bytes of its data; says how the search ended.
    SectorSearch FindSector(int track, int c, int h, int r, int n, void* dest, int maxLength);

    // Copies the data of the first sector with ID (c, h, r, n) in `track`, at
    // most maxLength bytes; returns the bytes that arrived, 0 when not found.
    int ReadSector(int track, int c, int h, int r, int n, void* dest, int maxLength);

    // Reads consecutive sectors from (c, h, r, n) in `track` on, in steps of
    // 128 << n bytes, moving to the next head and track after the last R.
    // ReadRun says where a short run stopped; ReadSectors gives its `done`.
    RunRead ReadRun(int track, int c, int h, int r, int n, void* dest, int length);
    int ReadSectors(int track, int c, int h, int r, int n, void* dest, int length);

    // Writes the C, H, R, N of each sector of `track`, in stored order, 4 bytes
    // a sector, never more than maxLength bytes; returns the bytes written.
    int ListSectorIds(int track, void* dest, int maxLength);

    // Fills one record per sector header of `track`, in stored order, at most
    // maxRecords; returns the records filled. The walk ends as ListSectorIds's:
    // unlike a search, a count of 0 does not end it.
    int ListSectors(int track, SectorRecord* dest, int maxRecords);
    // The sector headers that walk visits when nothing limits the records.
    int CountSectors(int track);

    // The sector after `at` in a run: the next R, or after the last R the
    // first R of the next track (head 0 to 1, or head 1 to head 0 of the next
    // cylinder).
    SectorAddress NextSector(SectorAddress at) const;

private:
    void Index(FILE* stream, int64_t size);
    void Close();
    void ClearSelection();
    bool SeekToTrack(int track, int64_t* position);
    bool SkipData(int64_t position, int size);
    int WalkTrack(int track, int maxSectors, unsigned char* ids, SectorRecord* records);
    int PresentAt(int64_t position, int size) const;

    FILE* file;
    int diskCount;
    bool moreDisks;
    int firstSectorNumber;
    int lastSectorNumber;
    int64_t diskOffsets[kMaxDisks];
    int64_t fileSize;
    uint32_t diskSize;
    int64_t diskOffset;
    uint32_t trackOffsets[kTrackCount];
    int mediaType;
    int writeProtect;
    char name[kDiskNameLength + 1];
};
