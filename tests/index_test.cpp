// Opening a D88 file, indexing its disks and selecting one: what opens, how
// many disks the index finds, what a selection loads, and that every way
// out of a selection leaves nothing of it behind.
#include "d88_file.h"
#include "little_endian.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "d88_builder.h"
#include "test_files.h"

using namespace dorvak;

namespace {

// A disk of one track holding one sector (C c, 0, 1, 3), small enough to repeat.
Bytes SmallDisk(const std::string& name, int c = 0) {
    return DiskBuilder().Name(name).AddSector(0, PatternSector(c, 0, 1, 3, 64)).Build();
}

TEST(LittleEndian, AssemblesLeastSignificantByteFirst) {
    const unsigned char bytes[] = {0x34, 0x12, 0xFE, 0xFF};
    EXPECT_EQ(ReadLe16(bytes), 0x1234);
    EXPECT_EQ(ReadLe16(bytes + 2), 0xFFFE);
    EXPECT_EQ(ReadLe32(bytes), 0xFFFE1234u);
}

// Listings, messages and the library's callers print these words: each value
// of a result has a word of its own. The words themselves are held by the
// tests of what prints them.
TEST(Names, EachValueHasAWordOfItsOwn) {
    struct Family {
        const char* what;
        std::vector<const char*> names;
    };
    char other[16];
    std::vector<const char*> states;
    for (SectorState s : {SectorState::kWhole, SectorState::kUnreachable, SectorState::kErrorMarked,
                          SectorState::kCutOff, SectorState::kShort, SectorState::kDeletedData, SectorState::kOffTrack,
                          SectorState::kMissing}) {
        states.push_back(SectorStateName(s));
    }
    std::vector<const char*> warnings;
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        warnings.push_back(HeaderWarningName(static_cast<HeaderWarning>(i)));
    }
    const Family families[] = {
        {"open status", {OpenStatusName(OpenStatus::kOpened), OpenStatusName(OpenStatus::kCannotOpen),
                         OpenStatusName(OpenStatus::kNotRegularFile)}},
        {"track place", {TrackPlaceName(TrackPlace::kAbsent), TrackPlaceName(TrackPlace::kPastDisk),
                         TrackPlaceName(TrackPlace::kInsideHeader), TrackPlaceName(TrackPlace::kInDisk)}},
        {"search end", {SearchEndName(SearchEnd::kFound), SearchEndName(SearchEnd::kNoTrack),
                        SearchEndName(SearchEnd::kTrackPastDisk), SearchEndName(SearchEnd::kTrackUnreachable),
                        SearchEndName(SearchEnd::kCountEnded), SearchEndName(SearchEnd::kZeroCount),
                        SearchEndName(SearchEnd::kFileEnded), SearchEndName(SearchEnd::kWalkBound),
                        SearchEndName(SearchEnd::kNoDisk)}},
        {"search reach", {SearchReachName(SearchReach::kFound), SearchReachName(SearchReach::kShadowed),
                          SearchReachName(SearchReach::kZeroCount), SearchReachName(SearchReach::kPastZeroCount)}},
        {"sector state", states},
        {"header warning", warnings},
        {"disk verdict", {DiskVerdictName(DiskVerdict::kLayoutRead), DiskVerdictName(DiskVerdict::kOtherNumbering),
                          DiskVerdictName(DiskVerdict::kOtherLayout), DiskVerdictName(DiskVerdict::kNoSector),
                          DiskVerdictName(DiskVerdict::kNoPlanTrack)}},
        {"disk presence", {DiskPresenceName(DiskPresence::kHoldsDisk), DiskPresenceName(DiskPresence::kShorterThanHeader),
                           DiskPresenceName(DiskPresence::kNoSector)}},
        {"status byte", {StatusName(0x10, other), StatusName(0xA0, other), StatusName(0xB0, other),
                         StatusName(0xE0, other), StatusName(0xF0, other)}},
    };
    for (const Family& family : families) {
        std::set<std::string> seen;
        for (const char* name : family.names) {
            ASSERT_NE(name, nullptr) << family.what;
            EXPECT_NE(std::string(name), "") << family.what;
            EXPECT_TRUE(seen.insert(name).second) << family.what << ": " << name << " twice";
        }
    }
    // What has no word says so, and a status byte without a name is spelled out.
    EXPECT_EQ(StatusName(0x00, other), nullptr);
    EXPECT_STREQ(StatusName(0x2C, other), "status-0x2C");
}

// The index counts whole disk headers, each at the offset the one before
// plus its size, up to 64, and says whether more follow.
TEST(Index, CountsTheDiskHeaders) {
    const Bytes one = SmallDisk("ONE");
    const Bytes zeroSize = DiskBuilder().DiskSize(0).Build();
    const Bytes half = DiskBuilder().DiskSize(0x80000000u).Build();
    auto disks = [&](int count) { return Concat(std::vector<Bytes>(static_cast<size_t>(count), one)); };
    struct Case {
        const char* what;
        Bytes file;
        int diskCount;
        bool more;
    };
    const Case cases[] = {
        {"empty file", {}, 0, false},
        {"shorter than a header", Bytes(687, 0), 0, false},
        {"one disk", one, 1, false},
        {"three disks and 100 stray bytes", Concat({one, one, one, Bytes(100, 0xAA)}), 3, false},
        {"a trailing piece of 687 bytes", Concat({one, Bytes(687, 0)}), 1, false},
        {"a header whole, its data past the end", Bytes(one.begin(), one.begin() + 700), 1, false},
        {"63 disks", disks(63), 63, false},
        {"64 disks", disks(64), 64, false},
        {"65 disks", disks(65), 64, true},
        {"70 disks", disks(70), 64, true},
        // The header after a disk of size 0 would be its own again.
        {"disk size 0 is the last disk", Concat({zeroSize, one}), 1, false},
        {"disk size 0 alone", zeroSize, 1, false},
        {"disk size 0 after a disk", Concat({one, zeroSize, one}), 2, false},
        // Disk 1's size would bring a 32-bit running offset back to disk 1 itself.
        {"a running offset past 4 GiB", Concat({DiskBuilder().Build(), DiskBuilder().DiskSize(0xFFFFFFFFu).Build()}), 2,
         false},
        {"sizes that together pass 4 GiB and the file", Concat({half, half, half}), 1, false},
    };
    for (const Case& c : cases) {
        ImageFile file(c.file);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        EXPECT_EQ(image.GetDiskCount(), c.diskCount) << c.what;
        EXPECT_EQ(image.MoreDisksFollow(), c.more) << c.what;
        EXPECT_EQ(image.GetFileSize(), static_cast<int64_t>(c.file.size())) << c.what;
        EXPECT_EQ(image.SelectDisk(c.diskCount - 1), c.diskCount > 0) << c.what;
        EXPECT_FALSE(image.SelectDisk(c.diskCount)) << c.what;
    }
}

// Reads the one sector of a SmallDisk and returns its C, or -1.
int SmallDiskC(D88File& image) {
    unsigned char data[64];
    for (int c = 0; c < 256; ++c) {
        if (image.ReadSector(0, c, 0, 1, 3, data, sizeof data) == 64) {
            return c;
        }
    }
    return -1;
}

TEST(Index, EachDiskIsItsOwn) {
    ImageFile file(Concat({SmallDisk("A", 10), SmallDisk("B", 11), SmallDisk("C", 12)}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    for (int disk = 0; disk < 3; ++disk) {
        ASSERT_TRUE(image.SelectDisk(disk));
        EXPECT_EQ(SmallDiskC(image), 10 + disk);
        EXPECT_STREQ(image.GetDiskName(), std::string(1, static_cast<char>('A' + disk)).c_str());
    }
    // Disk size 0: the disk is the last, and no track lies within it.
    Bytes loop = DiskBuilder().Name("LOOP").AddSector(0, PatternSector(7, 0, 1, 3, 64)).DiskSize(0).Build();
    ImageFile looping(Concat({loop, SmallDisk("NEVER", 9)}));
    ASSERT_TRUE(image.Open(looping.Path().c_str()));
    ASSERT_TRUE(!image.SelectDisk(1) && image.SelectDisk(0));
    EXPECT_STREQ(image.GetDiskName(), "LOOP");
    EXPECT_EQ(SmallDiskC(image), -1);
}

// What opens as an image, and how what does not is told.
TEST(Open, TakesRegularFilesOnly) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.File("socket");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string link = dir.File("link-to-dir");
    ASSERT_EQ(symlink(dir.Path().c_str(), link.c_str()), 0);
    ImageFile regular(StandardDisk(1).Build());
    const std::string linkToImage = dir.File("link-to-image");
    ASSERT_EQ(symlink(regular.Path().c_str(), linkToImage.c_str()), 0);

    struct Case {
        std::string path;
        OpenStatus status;
        int error;
        int disks;
    };
    const Case cases[] = {
        {dir.Path(), OpenStatus::kNotRegularFile, 0, 0},
        {link, OpenStatus::kNotRegularFile, 0, 0},
        {fifo, OpenStatus::kNotRegularFile, 0, 0},  // no writer: must not block
        {"/dev/null", OpenStatus::kNotRegularFile, 0, 0},
        {dir.File("missing"), OpenStatus::kCannotOpen, ENOENT, 0},
        {socketPath, OpenStatus::kCannotOpen, ENXIO, 0},
        {regular.Path(), OpenStatus::kOpened, 0, 1},
        {linkToImage, OpenStatus::kOpened, 0, 1},
    };
    for (const Case& c : cases) {
        D88File image;
        const OpenResult got = image.OpenImage(c.path.c_str());
        EXPECT_STREQ(OpenStatusName(got.status), OpenStatusName(c.status)) << c.path;
        EXPECT_EQ(got.error, c.error) << c.path;
        EXPECT_EQ(image.GetDiskCount(), c.disks) << c.path;
        EXPECT_EQ(image.SelectDisk(0), c.disks > 0) << c.path;
        EXPECT_EQ(image.Open(c.path.c_str()), c.status == OpenStatus::kOpened) << c.path;
    }
    close(sock);
    // No path at all is a close, which succeeds.
    D88File image;
    EXPECT_TRUE(image.Open(nullptr));
}

TEST(Open, ReadsAnImageFromAStreamTheCallerOpened) {
    Bytes bytes = StandardDisk(2).Build();
    D88File image;
    EXPECT_FALSE(image.OpenStream(nullptr));
    ASSERT_TRUE(image.OpenStream(fmemopen(bytes.data(), bytes.size(), "rb")));
    ASSERT_EQ(image.GetDiskCount(), 1);
    ASSERT_TRUE(image.SelectDisk(0));
    unsigned char dest[1024];
    EXPECT_EQ(image.ReadSector(1, 0, 1, 5, 3, dest, 1024), 1024);
    EXPECT_EQ(Bytes(dest, dest + 1024), PatternData(0, 1, 5));
    EXPECT_EQ(image.GetFileSize(), static_cast<int64_t>(bytes.size()));
    // An empty stream is a file of 0 bytes, which holds no disk.
    D88File empty;
    ASSERT_TRUE(empty.OpenStream(tmpfile()));
    EXPECT_EQ(empty.GetFileSize(), 0);
    EXPECT_EQ(empty.GetDiskCount(), 0);
    EXPECT_EQ(empty.JudgeDiskPresence(), DiskPresence::kShorterThanHeader);
}

// A file held in memory reads as the same file on disk; one that does not
// fit the room given stays on disk.
TEST(Open, HoldingTheFileInMemory) {
    const Bytes bytes = StandardDisk(4).Build();
    ImageFile file(bytes);
    struct Case {
        const char* what;
        int64_t room;
        bool held;
    };
    const Case cases[] = {{"room for the file", static_cast<int64_t>(bytes.size()), true},
                          {"one byte too little", static_cast<int64_t>(bytes.size()) - 1, false}};
    for (const Case& c : cases) {
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        Bytes room(bytes.size());
        EXPECT_EQ(image.HoldInMemory(room.data(), c.room), c.held) << c.what;
        ASSERT_TRUE(image.SelectDisk(0)) << c.what;
        unsigned char dest[1024];
        EXPECT_EQ(image.ReadSector(3, 1, 1, 5, 3, dest, 1024), 1024) << c.what;
        EXPECT_EQ(Bytes(dest, dest + 1024), PatternData(1, 1, 5)) << c.what;
        if (c.held) {
            EXPECT_FALSE(image.HoldInMemory(room.data(), c.room)) << c.what << ": held twice";
        }
    }
}

// What SelectDisk loads from the disk's header.
TEST(Select, LoadsTheHeader) {
    const Bytes first = StandardDisk(1).Build();
    struct Case {
        const char* what;
        Bytes file;
        int disk;
        const char* name;
        int mediaType, writeProtect;
        uint32_t size;
        int64_t offset;
        uint32_t entry3;
    };
    const Case cases[] = {
        {"a short name", DiskBuilder().Name("SHORT").MediaType(0x20).Build(), 0, "SHORT", 0x20, 0, 0x2B0, 0, 0},
        {"17 bytes and no NUL", DiskBuilder().Name("ABCDEFGHIJKLMNOPQ").MediaType(0x10).Build(), 0,
         "ABCDEFGHIJKLMNOP", 0x10, 0, 0x2B0, 0, 0},
        {"16 bytes and a NUL", DiskBuilder().Name(std::string("0123456789ABCDEF\0", 17)).MediaType(0xFF).Build(), 0,
         "0123456789ABCDEF", 0xFF, 0, 0x2B0, 0, 0},
        {"a NUL inside", DiskBuilder().Name(std::string("AB\0CD", 5)).Build(), 0, "AB", 0, 0, 0x2B0, 0, 0},
        {"no name", DiskBuilder().Name("").MediaType(0x40).Build(), 0, "", 0x40, 0, 0x2B0, 0, 0},
        {"the second disk", Concat({first, DiskBuilder().WriteProtect(0x10).MediaType(0x20).TrackOffset(3, 0x150).Build()}),
         1, "", 0x20, 0x10, 0x2B0, static_cast<int64_t>(first.size()), 0x150},
    };
    for (const Case& c : cases) {
        ImageFile file(c.file);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        ASSERT_TRUE(image.SelectDisk(c.disk)) << c.what;
        EXPECT_STREQ(image.GetDiskName(), c.name) << c.what;
        EXPECT_EQ(image.GetMediaType(), c.mediaType) << c.what;
        EXPECT_EQ(image.GetWriteProtect(), c.writeProtect) << c.what;
        EXPECT_EQ(image.GetDiskSize(), c.size) << c.what;
        EXPECT_EQ(image.GetDiskOffset(), c.offset) << c.what;
        EXPECT_EQ(image.GetTrackOffset(3), c.entry3) << c.what;
        EXPECT_EQ(image.GetTrackOffset(kTrackCount), 0u) << c.what;
    }
}

// What a reader shows of a selection. A reader with no disk selected shows
// what a reader never opened shows.
struct Selection {
    std::string name;
    int mediaType, writeProtect;
    uint32_t diskSize;
    int64_t diskOffset;
    uint32_t entry0;
    int tableEntries;
    CylinderHead track3;
    int warnings;
    SearchEnd search;

    static Selection Of(D88File& image) {
        int warnings = 0;
        for (int i = 0; i < kHeaderWarningCount; ++i) {
            warnings += image.HasWarning(static_cast<HeaderWarning>(i));
        }
        unsigned char data[1024];
        return {image.GetDiskName(),    image.GetMediaType(),   image.GetWriteProtect(),
                image.GetDiskSize(),    image.GetDiskOffset(),  image.GetTrackOffset(0),
                image.GetTrackTableEntries(), image.GetTrackCylinderHead(3), warnings,
                image.FindSector({3, 3, 0, 1, 3}, data, sizeof data).end};
    }
    bool operator==(const Selection& o) const {
        return name == o.name && mediaType == o.mediaType && writeProtect == o.writeProtect &&
               diskSize == o.diskSize && diskOffset == o.diskOffset && entry0 == o.entry0 &&
               tableEntries == o.tableEntries && track3.c == o.track3.c && track3.h == o.track3.h &&
               warnings == o.warnings && search == o.search;
    }
    bool operator!=(const Selection& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Selection& s) {
    return out << "name \"" << s.name << "\" media " << s.mediaType << " protect " << s.writeProtect << " size "
               << s.diskSize << " offset " << s.diskOffset << " entry0 " << s.entry0 << " table " << s.tableEntries
               << " track 3 C " << s.track3.c << " H " << s.track3.h << " warnings " << s.warnings << " search "
               << SearchEndName(s.search);
}

// Every way out of a selection leaves nothing of it: a failed selection, a
// close, another file, a file that fails to open. The disk left behind is
// single-sided and numbered one track a cylinder, with a header warning,
// so that a stale numbering, table or warning shows.
TEST(Select, EveryWayOutLeavesNothingBehind) {
    DiskBuilder old = DiskBuilder().Name("OLD").MediaType(0x30).WriteProtect(0x10).Reserved(1);
    for (int track = 0; track < 4; ++track) {
        old.AddSector(track, PatternSector(track, 0, 1));
    }
    ImageFile file(old.Build());
    ImageFile empty(Bytes{});
    ImageFile sameLayout(DiskBuilder().AddSector(3, PatternSector(3, 0, 1)).Build());
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(D88File&)> leave;
        int diskCount;  // of the file open afterwards
    };
    const Case cases[] = {
        {"selecting disk -1", [](D88File& image) { EXPECT_FALSE(image.SelectDisk(-1)); }, 1},
        {"selecting disk 1 of 1", [](D88File& image) { EXPECT_FALSE(image.SelectDisk(1)); }, 1},
        {"selecting disk 64", [](D88File& image) { EXPECT_FALSE(image.SelectDisk(64)); }, 1},
        {"selecting disk 1000", [](D88File& image) { EXPECT_FALSE(image.SelectDisk(1000)); }, 1},
        {"Close", [](D88File& image) { image.Close(); }, 0},
        {"Open(nullptr)", [](D88File& image) { EXPECT_TRUE(image.Open(nullptr)); }, 0},
        {"an empty file opened", [&](D88File& image) { EXPECT_TRUE(image.Open(empty.Path().c_str())); }, 0},
        // A stale track table would find (3,0,1,3) in this file's track 3.
        {"a file of the same layout opened", [&](D88File& image) { EXPECT_TRUE(image.Open(sameLayout.Path().c_str())); },
         1},
        {"a missing file opened", [&](D88File& image) { EXPECT_FALSE(image.Open(dir.File("missing").c_str())); }, 0},
    };
    D88File fresh;
    const Selection none = Selection::Of(fresh);
    for (const Case& c : cases) {
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        ASSERT_TRUE(image.SelectDisk(0)) << c.what;
        ASSERT_NE(Selection::Of(image), none) << c.what;
        c.leave(image);
        EXPECT_EQ(Selection::Of(image), none) << c.what;
        EXPECT_EQ(image.GetDiskCount(), c.diskCount) << c.what;
        if (c.diskCount == 0) {
            EXPECT_EQ(image.GetFileSize(), 0) << c.what;
            EXPECT_FALSE(image.MoreDisksFollow()) << c.what;
        }
    }
    // A reader never opened has no file either.
    EXPECT_EQ(fresh.GetFileSize(), 0);
    EXPECT_EQ(fresh.GetDiskCount(), 0);
    EXPECT_FALSE(fresh.MoreDisksFollow());
    EXPECT_FALSE(fresh.SelectDisk(0));
}

// The track rule, its inverse, and the step a run takes after a track's
// last sector agree for every track index of a disk.
TEST(TrackRule, CylinderHeadAndTheNextTrackAgree) {
    int wrong = 0;
    for (int track = 0; track < kTrackCount; ++track) {
        const int c = TrackCylinder(track);
        const int h = TrackHead(track);
        const CylinderHead next = NextHead(c, h);
        const bool agree = (h == 0 || h == 1) && TrackIndex(c, h) == track &&
                           TrackIndex(next.c, next.h) == track + 1 && NextTrack(track) == track + 1;
        if (!agree && ++wrong <= 5) {
            ADD_FAILURE() << "track " << track << ": C " << c << " H " << h << ", next C " << next.c << " H " << next.h;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
