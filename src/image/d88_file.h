// D88File: reads the floppy-disk images held in a D88 file.
//
// A D88 file is one or more disk images back to back. Each disk starts with a
// 688-byte header (name, media type, disk size, and a table of 164 track
// offsets); each track is a run of sectors, every one a 16-byte sector header
// followed by its data. The reader indexes the disks of a file, selects one,
// and reads its sectors by track index and sector ID (C, H, R, N).
//
// How calls fail, one rule for all: a call that only opens, selects or closes
// returns bool (or OpenResult, which says why); a call that copies bytes
// returns how many arrived, 0 when none did, and -1 only where 0 is itself
// an answer (ReadSectorAt: a sector of 0 bytes, against no such sector); a
// call that searches or judges returns a struct or enum that says how it
// ended. Every enum has a name function, for listings and messages. Nothing
// is printed and nothing is allocated; the image is read through one
// buffered C stream.
//
// Threads: a reader is used by one thread at a time (every call positions
// its stream); readers of their own, on one file or on several, may be used
// by as many threads at once. What a getter returns lives as long as the
// selection it came from: GetDiskName's text until the next SelectDisk,
// Open, OpenImage, OpenStream, Close or the reader's end.
//
// Counts of sector headers keep three words apart: the headers a walk visits
// (SectorSearch::headers, TrackSummary::headers), the sector count a header
// states (SectorRecord::statedCount), and the records a listing fills (what
// ListSectors returns, at most the headers the walk visits).
#pragma once

#include <cstdint>
#include <cstdio>

namespace dorvak {

// What a D88 file holds at the most: disks indexed, tracks a disk's table
// lists (track index 0 to 163), and the bytes of a disk name.
constexpr int kMaxDisks = 64;
constexpr int kTrackCount = 164;
constexpr int kDiskNameLength = 16;

// A track walk never visits more sector headers than the largest sector count
// a header can state, so a damaged track whose counts never end it stops here.
constexpr int kMaxSectorsPerTrack = 65535;
// The largest data size a sector header can state, in bytes.
constexpr int kMaxSectorDataSize = 65535;

// Some writers make a shorter track table: 160 entries and a 672-byte disk
// header, the first track right after it, so that slots 160 to 163 hold that
// track's first sector header. A disk whose smallest track entry other than
// 0 among the first kShortTableSlots slots lies from kShortTableFirstTrack
// up to the full header's end has a table that ends at that entry; the slots
// from there on are track data, not entries, and those track indices are
// absent.
constexpr int kShortTableFirstTrack = 0x2A0;
constexpr int kShortTableSlots = 160;

// The R of a track's first and last sector until SetSectorRange says otherwise.
constexpr int kDefaultFirstSector = 1;
constexpr int kDefaultLastSector = 16;

// Where a sector of a run sits: track index and sector ID.
struct SectorAddress {
    int track;
    int c;
    int h;
    int r;
    int n;
};

// How opening an image ended. `error` is the system's errno when the file
// could not be opened (a missing file, one the caller may not read), 0
// otherwise; a directory, FIFO, device or socket is kNotRegularFile.
enum class OpenStatus { kOpened, kCannotOpen, kNotRegularFile };
struct OpenResult {
    OpenStatus status;
    int error;
};
// The words for a status, as messages give them after a path: "opened",
// "cannot be opened", "not a regular file".
const char* OpenStatusName(OpenStatus status);

// Where a track's table entry points, as every lookup of the track sees it.
enum class TrackPlace {
    kAbsent,        // entry 0, or no such track index in the disk's table, or no disk selected
    kPastDisk,      // the entry lies beyond the disk size: absent too
    kInsideHeader,  // the entry points into the disk header, before the table ends; followed
    kInDisk,
};
// The name of a place as listings give it: "absent", "past-disk",
// "inside-header", "in-disk".
const char* TrackPlaceName(TrackPlace place);

// How a search for a sector ended.
enum class SearchEnd {
    kFound,
    kNoTrack,           // the track is absent: entry 0, or no such track index
    kTrackPastDisk,     // the track's entry lies beyond the disk size
    kTrackUnreachable,  // the stream refuses the track's position
    kCountEnded,        // a header's sector count said it was the track's last
    kZeroCount,         // a header with a sector count of 0 ends every search
    kFileEnded,         // the file ends before the next whole sector header or inside
                        // the data of one that is passed over
    kWalkBound,         // kMaxSectorsPerTrack headers were read
    kNoDisk,            // no image is open, or no disk is selected
};
// The name of how a search ended: "found", "no-track", "track-past-disk",
// "track-unreachable", "count-ended", "zero-count", "file-ended",
// "walk-bound", "no-disk".
const char* SearchEndName(SearchEnd end);

// The answer of one sector search.
struct SectorSearch {
    SearchEnd end;
    int headers;     // sector headers the walk visited; the last of them found or ended it
    int dataSize;    // found: the data size its header states, up to kMaxSectorDataSize
    int present;     // found: how much of that data the file holds
    int copied;      // found: bytes copied to the caller, at most maxLength
    uint8_t status = 0;  // found: the disk controller's status in its header
};

// The status byte of a sector header: 0x00 for a sector read without fault,
// 0x10 for deleted data (as some writers record it there rather than in the
// deleted mark), anything else a read error the controller recorded (the
// sector's bytes are then as the image stores them).
constexpr uint8_t kStatusNormal = 0x00;
constexpr uint8_t kStatusDeletedData = 0x10;
inline bool IsErrorStatus(uint8_t status) { return status != kStatusNormal && status != kStatusDeletedData; }

// The name of a status byte as listings and messages give it ("data-crc-error",
// "deleted-data" for 0x10), or nullptr for 0x00; a status without a name of
// its own is written into `other` as "status-0xNN".
const char* StatusName(uint8_t status, char (&other)[16]);

// What a search for a listed sector's own ID returns.
enum class SearchReach : uint8_t {
    kFound,         // this sector
    kShadowed,      // an earlier sector of the track with the same ID
    kZeroCount,     // nothing: this header's sector count of 0 ends the search
    kPastZeroCount  // nothing: an earlier header's count of 0 ends the search
};
// The mark of a reach as listings give it: "found", "shadowed", "count-0",
// "past-count-0".
const char* SearchReachName(SearchReach reach);

// The media-type byte of a disk header, by name: "2D" (0x00), "2DD" (0x10),
// "2HD" (0x20), "1D" (0x30), "1DD" (0x40); "unknown" for any other byte.
const char* MediaName(int mediaType);
// True for the media types of single-sided disks, 1D and 1DD.
bool IsSingleSidedMedia(int mediaType);

// One sector header as stored, for callers that show a track.
struct SectorRecord {
    uint8_t c;
    uint8_t h;
    uint8_t r;
    uint8_t n;
    int statedCount;  // the sector count this header states for its track
    int dataSize;     // bytes of data after the header, up to kMaxSectorDataSize
    uint8_t deleted;  // 0x10 marks deleted data; 0x00 none; writers store nothing else
    uint8_t status;   // 0, or the disk controller's error status
    SearchReach reach = SearchReach::kFound;
    int present = 0;   // bytes of the data the file holds, up to dataSize
    int position = 0;  // where the header stands in the track, 0 for the first
    int64_t at = 0;    // where the header starts in the file
    bool offTrack = false;  // its C or H is not the one the disk stores its track under
    uint8_t density = 0;    // the recording density byte: 0x00 double, 0x40 single, 0x01 high
};
// A record's sector ID as one number, C first, then H, R and N: the order
// of IDs the reader and the data hash sort records by.
inline uint32_t SectorIdKey(const SectorRecord& s) {
    return static_cast<uint32_t>(s.c) << 24 | static_cast<uint32_t>(s.h) << 16 | static_cast<uint32_t>(s.r) << 8 | s.n;
}

// What a listed sector is, in one word. When several hold, the first of
// this order is the sector's state: unreachable, error-marked, cut-off,
// short, deleted-data, off-track; whole when none does. kMissing is no
// listed sector's state: it is a sector sought that no search finds, and
// how that search ended (SearchEnd) says why.
enum class SectorState {
    kWhole,        // 128 << N bytes or more, all in the file, none of the below
    kUnreachable,  // a search for its ID returns another sector or nothing (SearchReach)
    kErrorMarked,  // its status byte records a read error (IsErrorStatus)
    kCutOff,       // the file ends inside its data
    kShort,        // its header states fewer bytes than 128 << N
    kDeletedData,  // deleted data, by the deleted mark or the status byte
    kOffTrack,     // its C or H is not the one the disk stores its track under
    kMissing,
};
SectorState ClassifySector(const SectorRecord& sector);
// Whether the file ends inside the sector's data.
inline bool IsCutOff(const SectorRecord& sector) { return sector.present < sector.dataSize; }
// The name of a state as listings give it: "whole", "unreachable",
// "error-marked", "cut-off", "short", "deleted-data", "off-track", "missing".
const char* SectorStateName(SectorState state);

// What one walk over every sector header of a track found, for callers that
// judge a track as a whole without listing it.
struct TrackSummary {
    int headers;    // sector headers the walk visits
    bool offTrack;  // some header's C or H is not the one the disk stores the track under
    // A regular track: every header states the track's sector count and the
    // same C, H and N, each holds 128 << N bytes, all of them in the file,
    // and the R run without a gap
    // or a repeat from firstR to lastR. sizeCode, firstR, lastR, c and h are
    // then that layout and the C and H its headers carry; otherwise -1.
    bool regular;
    int sizeCode;
    int firstR;
    int lastR;
    int c = -1;
    int h = -1;
};

// A layout of regular tracks: so many sectors of size code sizeCode,
// numbered R firstR to lastR.
struct TrackLayout {
    int sectors;
    int sizeCode;
    int firstR;
    int lastR;
};

// What a disk is against the layout a caller reads on some of its tracks
// (dorvak's cut: sectors 1 to 5 of 1,024 bytes on the plan's tracks).
enum class DiskVerdict {
    kLayoutRead,      // most of those tracks are not of another layout: the caller's disk
    kOtherNumbering,  // most hold the layout read, numbered one track a cylinder
                      // (track T as C T, H 0) where the track rule reads C T / 2, H T mod 2
    kOtherLayout,     // most hold another regular layout: probably another disk
    kNoSector,        // no track of the disk leads to a sector header
    kNoPlanTrack,     // none of those tracks leads to a sector header, though another track does
};
// The name of a verdict as listings give it: "cut-layout", "other-numbering",
// "other-layout", "no-sector", "no-plan-track".
const char* DiskVerdictName(DiskVerdict verdict);

// How many regular tracks of the tracks judged hold one layout.
struct LayoutShare {
    TrackLayout layout;  // R from the first track of the share
    int tracks;
    bool read;  // it is the layout read
};
// Distinct layouts a verdict keeps apart, at the most; the tracks of any
// further layout are counted, but the layout is not kept.
constexpr int kMaxLayoutShares = 16;

// The verdict on a disk, with what the tracks judged hold. A regular track
// holds the layout read when its size code is the layout's and its R run
// takes in the layout's (more sectors do not matter); layouts are told apart
// by their sector count and size code.
struct LayoutVerdict {
    DiskVerdict verdict;
    int tracks;           // tracks judged
    int layoutRead;       // of them, regular tracks of the layout read
    int otherNumbering;   // of those, numbered one track a cylinder against the track rule
    int otherLayout;      // regular tracks of another layout
    int irregular;        // tracks that hold sector headers but are not regular
    int shareCount;       // entries of `shares`
    LayoutShare shares[kMaxLayoutShares];  // every layout of the regular tracks, most tracks first
};

// What a disk header says that disagrees with the file or with what writers
// store. A warning changes nothing the reader does.
enum class HeaderWarning {
    kSizePastFile,         // the disk size reaches past the end of the file
    kSizeShortOfFile,      // the last disk ends before the file does, and no disk header follows
    kSizeInsideHeader,     // the disk size is smaller than a disk header: the next disk starts inside it
    kNameUnterminated,     // the 17-byte name field holds no NUL
    kReservedNotZero,      // a reserved byte (0x11 to 0x19) is not 0
    kWriteProtectUnknown,  // the write-protect byte is neither 0x00 nor 0x10
    kMediaUnknown,         // the media byte is none of 2D, 2DD, 2HD, 1D, 1DD
    kTwoSidedNumbering,    // single-sided media whose odd tracks are numbered by the track rule
    kOneSidedNumbering,    // two-sided media whose tracks are numbered one track a cylinder
};
constexpr int kHeaderWarningCount = 9;
// The name of a warning as listings give it: "size-past-file",
// "size-short-of-file", "size-inside-header", "name-unterminated",
// "reserved-not-zero", "write-protect-unknown", "media-unknown",
// "two-sided-numbering", "one-sided-numbering".
const char* HeaderWarningName(HeaderWarning warning);

// Whether a file holds a D88 disk at all: a whole disk header, and on the
// first disk a track whose walk reads at least one whole sector header.
enum class DiskPresence {
    kHoldsDisk,
    kShorterThanHeader,  // the file is shorter than one disk header
    kNoSector,           // no track of the first disk leads to a sector header
};
// The name of a presence as listings give it, the file's verdict:
// "holds-disk", "shorter-than-header", "no-sector".
const char* DiskPresenceName(DiskPresence presence);

// A run read: the bytes read in whole steps and, when the run fell short,
// which step and how its search ended (its copied bytes stand at `done`).
// `marked` says whether a sector whose bytes the run delivered carries an
// error status; markedAt and markedStatus are then the first such sector,
// and markedSectors says how many there are.
struct RunRead {
    int done;
    SectorAddress failedAt;
    SectorSearch failure;
    bool marked;
    SectorAddress markedAt;
    uint8_t markedStatus;
    int markedSectors;
};

// Whether a step of a run that asked for `length` bytes and whose search
// ended as `search` ends the run: a run stops at its first short step.
inline bool StepFallsShort(const SectorSearch& search, int length) { return search.copied < length; }

// One step of a run read: the sector it reads and how many bytes of it.
struct RunStep {
    SectorAddress at;
    int length;
};

// The track rule of a double-sided disk: track index = 2 x C + H. These say
// which cylinder and head a track index stands for, and back. The cut and
// its runs always go by this rule; GetTrackCylinderHead says how a disk
// itself numbers its tracks.
constexpr int TrackCylinder(int track) { return track / 2; }
constexpr int TrackHead(int track) { return track % 2; }
constexpr int TrackIndex(int c, int h) { return 2 * c + h; }

// A cylinder and a head.
struct CylinderHead {
    int c;
    int h;
};
// The cylinder and head of track index `track`: by the track rule, and as
// single-sided disks number their tracks, one track a cylinder (track T as
// C T, H 0).
constexpr CylinderHead ByTrackRule(int track) { return {TrackCylinder(track), TrackHead(track)}; }
constexpr CylinderHead OneTrackACylinder(int track) { return {track, 0}; }
constexpr bool IsSide(CylinderHead side, int c, int h) { return side.c == c && side.h == h; }
// The head a run moves to after the last sector of head h of cylinder c,
// the next track index by the rule: head 0 goes on to head 1 of the same
// cylinder, any other head to head 0 of the next.
constexpr CylinderHead NextHead(int c, int h) { return h == 0 ? CylinderHead{c, 1} : CylinderHead{c + 1, 0}; }
// The track index a run moves to after the last sector of `track`: the
// track of the next head.
constexpr int NextTrack(int track) {
    const CylinderHead next = NextHead(TrackCylinder(track), TrackHead(track));
    return TrackIndex(next.c, next.h);
}

// The bytes of a sector with size code n: 128 << n (1,024 for n 3). Codes
// too large for an int give INT_MAX, so a step is bounded by the length alone.
int SectorSizeForCode(int n);

class D88File {
public:
    // A closed reader whose runs number a track's sectors R 1 to 16.
    D88File();
    // Closes the image if one is open.
    ~D88File();
    D88File(const D88File&) = delete;
    D88File& operator=(const D88File&) = delete;

    // Closes any earlier image, opens `path` if it is a regular file, and
    // indexes its disks; says how the open ended. A null path only closes.
    // On Windows paths are UTF-8, so that every name Windows allows works.
    OpenResult OpenImage(const char* path);
    // The short form of OpenImage: true when the image was opened (or, for
    // a null path, closed).
    bool Open(const char* path);
    // Closes any earlier image and indexes the disks of `stream`, an open
    // binary stream that the reader then owns and closes. False for nullptr.
    bool OpenStream(FILE* stream);
    // Closes the image, if one is open, and forgets its disks and selection.
    void Close();
    // Reads the whole open image into `buffer`, which the caller keeps until
    // the image is closed, and from then on reads it there rather than
    // through its stream: a listing that walks far and wide costs no system
    // call a header. False, and the stream read as before, when no image is
    // open, it is larger than `capacity` bytes, or it can't be read whole.
    bool HoldInMemory(unsigned char* buffer, int64_t capacity);

    // The disks indexed, 0 to kMaxDisks: each disk header where the disk
    // before it ends, the first at 0. A disk of size 0 is the last, since
    // the header after it would be its own again.
    int GetDiskCount() const { return diskCount; }
    // True when more whole disk headers follow the last disk indexed, which
    // happens only after kMaxDisks disks.
    bool MoreDisksFollow() const { return moreDisks; }
    // The size of the image file in bytes, 0 when none is open.
    int64_t GetFileSize() const { return fileSize; }
    // Whether the file holds a disk at all. It looks at the first disk and
    // then selects again the disk that was selected before.
    DiskPresence JudgeDiskPresence();

    // Loads disk `index` as the selected disk; false leaves none selected.
    bool SelectDisk(int index);

    // The R of a track's first and last sector, which a run moves on after
    // (kDefaultFirstSector and kDefaultLastSector until set). Unchecked; it
    // may be set at any time and leaves the selection as it is.
    void SetSectorRange(int first, int last);

    // The name of the selected disk: at most 16 bytes as stored, up to the
    // first NUL, in no stated encoding (writers store ASCII or Shift-JIS; the
    // reader passes the bytes on unchanged); empty when no disk is selected.
    const char* GetDiskName() const { return name; }
    // The media-type byte 0..255 of the selected disk, -1 when none is selected.
    int GetMediaType() const { return mediaType; }
    // The write-protect byte 0..255 of the selected disk, -1 when none is selected.
    int GetWriteProtect() const { return writeProtect; }
    // The disk size field of the selected disk, 0 when none is selected.
    uint32_t GetDiskSize() const { return diskSize; }
    // Where the selected disk starts in the file; -1 when none is selected.
    int64_t GetDiskOffset() const { return diskOffset; }
    // How many entries the selected disk's track table has: kTrackCount, or
    // 160 to 163 for a shorter table (kShortTableFirstTrack); 0 when no disk
    // is selected.
    int GetTrackTableEntries() const { return tableEntries; }
    // The selected disk's track table entry for `track`, 0 outside its table.
    uint32_t GetTrackOffset(int track) const;
    // Where that entry points.
    TrackPlace GetTrackPlace(int track) const;
    // The cylinder and head the selected disk stores track `track` under, as
    // its sector headers number the tracks: by the track rule, or one track a
    // cylinder (track T is C T, H 0) when more of three tracks past 0 spread
    // over the disk are numbered so than by the rule, judged by their first
    // headers: of the tracks past 0 whose first header carries either
    // numbering, the first, the last, and the first at or past the middle
    // between them. Where they tell neither, single-sided media (1D, 1DD)
    // with an odd track present are one track a cylinder. Media and
    // numbering that disagree are a warning.
    CylinderHead GetTrackCylinderHead(int track) const;

    // Searches at.track for the first sector with ID (at.c, at.h, at.r,
    // at.n) and copies at most maxLength bytes of its data; says how the
    // search ended.
    SectorSearch FindSector(SectorAddress at, void* dest, int maxLength);
    // The short form of FindSector: the bytes that arrived, 0 when not found.
    int ReadSector(int track, int c, int h, int r, int n, void* dest, int maxLength);

    // Reads consecutive sectors from `start` on, in steps of 128 << N bytes,
    // moving to the next head and track after the last R (NextSector); says
    // where a short run stopped and which sector read carries an error status.
    RunRead ReadRun(SectorAddress start, void* dest, int length);
    // The short form of ReadRun: the bytes read in whole steps.
    int ReadSectors(int track, int c, int h, int r, int n, void* dest, int length);
    // The steps of a run of `length` bytes from `start`, in order, at most
    // maxSteps of them: each a sector and the bytes read from it. Returns how
    // many steps the run has.
    int RunSteps(SectorAddress start, int length, RunStep* steps, int maxSteps) const;
    // The sector after `at` in a run: the next R, or after the last R the
    // first R of the next track, on the head NextHead gives.
    SectorAddress NextSector(SectorAddress at) const;

    // Fills one record per sector header of `track`, in stored order, at most
    // maxRecords; returns the records filled (0 for an absent track). The walk is the one every
    // search makes, but it does not stop at a count of 0 or at a sector
    // found: only at the end of the file, after a header whose count says it
    // is the last, or after kMaxSectorsPerTrack headers. Each record says
    // what a search for its own ID returns.
    int ListSectors(int track, SectorRecord* dest, int maxRecords);
    // The short form of ListSectors: the C, H, R, N of each sector, 4 bytes a
    // sector, never more than maxLength bytes; returns the bytes written.
    int ListSectorIds(int track, void* dest, int maxLength);
    // The same walk over every header of `track`, judged as a whole.
    TrackSummary SummarizeTrack(int track);
    // Copies at most maxLength bytes of the data of the header at `position`
    // (0 for the first) of that walk, shadowed or not; returns the bytes that
    // arrived, or -1 when the walk has no such header.
    int ReadSectorAt(int track, int position, void* dest, int maxLength);
    // The data of every header of that walk, up to maxSectors of them, in one
    // walk: each header's bytes after the one before, as many as arrive and
    // as maxLength leaves room for, with that count in lengths[i]. Returns
    // the headers walked (0 with no such track).
    int ReadTrackData(int track, void* dest, int maxLength, int* lengths, int maxSectors);

    // Copies at most maxLength bytes of the file from `position` on, whatever
    // disk or sector they belong to; returns the bytes that arrived (0 past
    // the end of the file or with no image open).
    int ReadFileBytes(int64_t position, void* dest, int maxLength);

    // Judges the selected disk by `count` of its tracks against `layout`
    // (see LayoutVerdict), walking each of them once.
    LayoutVerdict JudgeLayout(const int* tracks, int count, TrackLayout layout);
    // Whether the selected disk's header says `warning`; false when no disk
    // is selected.
    bool HasWarning(HeaderWarning warning) const;

private:
    // The reader's own steps (indexing, selecting, and the walk over a
    // track's sector headers that every search, listing and judgement
    // makes), in d88_file.cpp.
    friend struct ReaderSteps;

    FILE* file;
    int diskCount;
    bool moreDisks;
    int firstSectorNumber;
    int lastSectorNumber;
    int64_t diskOffsets[kMaxDisks];
    int64_t fileSize;
    int selectedDisk;
    uint32_t diskSize;
    int64_t diskOffset;
    uint32_t trackOffsets[kTrackCount];
    int tableEntries;
    bool oneTrackACylinder;
    int mediaType;
    int writeProtect;
    char name[kDiskNameLength + 1];
    bool warnings[kHeaderWarningCount];
    // The image's bytes when HoldInMemory holds them, and where reads stand.
    const unsigned char* memory;
    int64_t memoryAt;
    // Sector data a walk passes over is read into this rather than sought
    // past, up to its size (see SkipData).
    unsigned char skipped[4096];
};

}  // namespace dorvak
