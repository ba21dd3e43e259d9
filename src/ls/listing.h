// The listing's model: what d88ls knows of a file, built here and printed by
// the text and the JSON printers alike. A listing is read a disk and a
// track at a time, so that its memory stays that of one track however large
// the file: a disk's facts, then each track's, whose records live until the
// next track is read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "../image/d88_file.h"

// A track lists this many sector IDs, and then how many more it holds; the
// whole file lists at most kDefaultFileLimit of them without --all.
constexpr int kDefaultSectorLimit = 256;
constexpr int kDefaultFileLimit = 100000;

// The most sector headers the walks of a listing read in a file of
// `fileSize` bytes: an eighth of its size, at least 4,096.
int64_t HeaderBoundOf(int64_t fileSize);

// What a disk's header says, and the disk's verdict against the plan.
struct DiskFacts {
    int index;
    const char* name;  // as stored, until the next disk is selected
    int mediaType;
    int writeProtect;
    uint32_t size;
    int64_t offset;
    int trackTable;
    bool warnings[dorvak::kHeaderWarningCount];
    dorvak::LayoutVerdict verdict;
};

// The earlier track, on this disk or one before, whose walk starts where a
// track's does, and so has the very same sectors, reaches and end.
struct SameWalk {
    int disk;
    int track;
};

// What one track's listing holds.
struct TrackFacts {
    int track;
    dorvak::TrackPlace place;
    uint32_t entry;
    dorvak::CylinderHead side;  // the C and H the disk stores the track under
    bool sameAsEarlier;         // its walk is that of `sameAs`, listed before
    SameWalk sameAs;
    int listed;                       // records of `sectors` to show
    int headers;                      // sector headers the walk visits
    bool offTrack;                    // some header's C or H is not the track's
    const dorvak::SectorRecord* sectors;
};

// A sector's marks, in the order both listings give them: the density,
// deleted data, the status byte, data the file cuts off, and a search for
// its ID that does not return it. An absent mark is nullptr.
struct SectorMarks {
    explicit SectorMarks(const dorvak::SectorRecord& s);
    char density[16];
    char deleted[16];
    char status[16];
    const char* names[5];
};

// How far a listing got: the ID limit it reached, or the header bound it
// stopped at, before the track that would have passed it.
struct ListingEnd {
    bool limitReached;
    bool stopped;
    int stoppedDisk;
    int stoppedTrack;
    int64_t headerBound;
};

// Reads the listing of one file, a disk and a track at a time. One walk of
// each start is listed: a track whose entry leads where an earlier track's
// walk started refers to it. (Walks that start apart and meet later do not
// go on alike: a header's count ends a walk by its own place in that walk,
// and what a search returns depends on the headers before. Such walks are
// listed.)
class ListingWalk {
public:
    ListingWalk() = default;
    ListingWalk(const ListingWalk&) = delete;
    ListingWalk& operator=(const ListingWalk&) = delete;

    // Starts a listing: every header of every track with `all`, else at
    // most kDefaultSectorLimit IDs a track and kDefaultFileLimit in all;
    // its walks read at most `headerBound` sector headers.
    void Begin(bool all, int64_t headerBound);
    // The facts of the disk `index`, which `image` has selected.
    DiskFacts ReadDisk(dorvak::D88File& image, int index);
    // The facts of `track` of that disk; the listing has stopped (End) when
    // its walk would pass the header bound, and then the track is not listed.
    TrackFacts ReadTrack(dorvak::D88File& image, int disk, int track);
    ListingEnd End() const { return end; }

private:
    struct WalkStart {
        int64_t at;
        SameWalk walk;
        uint32_t slot;  // its slot in startSlots
    };
    static constexpr int kMaxWalks = dorvak::kMaxDisks * dorvak::kTrackCount;
    static constexpr uint32_t kStartSlots = 1u << 15;  // a power of two, more than twice kMaxWalks

    uint32_t StartSlot(int64_t at) const;
    const WalkStart* EarlierWalk(int64_t at, int disk, int track);

    bool all = false;
    int idsLeft = 0;
    int64_t headersLeft = 0;
    ListingEnd end = {};
    dorvak::SectorRecord records[dorvak::kMaxSectorsPerTrack];
    // The starts listed so far, an open-addressing table over `starts`; a
    // listing clears only the slots it used.
    WalkStart starts[kMaxWalks];
    int startCount = 0;
    uint16_t startSlots[kStartSlots] = {};  // 1 + the index in starts, or 0 for a free slot
};

// The write-protect byte as the listings give it: "no" for 0x00, "yes" for
// 0x10, and any other byte as itself, "0xNN" (written into `other`).
const char* ProtectionWord(int writeProtect, char (&other)[8]);

// Writes a disk name with every byte that is not plain printable ASCII (and
// the quote and backslash) escaped, as \xNN, or as JSON's \u00NN, so no name
// can upset a terminal or a JSON parser.
void PrintEscaped(FILE* out, const char* text, bool json);

// One record's text, made in memory and written at once: a listing writes
// millions of them, and a printf call costs more than its few bytes.
class RecordText {
public:
    RecordText& Add(const char* text);
    RecordText& Add(int value);
    void WriteTo(FILE* out) const { fwrite(bytes, 1, length, out); }

private:
    // More than the longest record: 13 numbers and 7 names of at most 20 bytes.
    char bytes[512];
    size_t length = 0;
};
