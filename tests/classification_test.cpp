// What the reader says a sector, a disk header and a disk are: each listed
// sector's state, each header's warnings, how a disk numbers its tracks, how
// long its track table is, and its verdict against a layout.
#include "d88_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "test_files.h"

using namespace dorvak;

namespace {

// The names of the warnings the selected disk's header gives.
std::set<std::string> Warnings(const D88File& image) {
    // The names go into a set so that a test compares them as a whole: a missing warning fails it,
    // and so does one too many, whatever order the reader keeps them in.
    std::set<std::string> names;
    // Each number below the count is cast to a warning, which relies on the enumeration running
    // from 0 without gaps.
    for (int i = 0; i < kHeaderWarningCount; ++i) {
        if (image.HasWarning(static_cast<HeaderWarning>(i))) {
            names.insert(HeaderWarningName(static_cast<HeaderWarning>(i)));
        }
    }
    return names;
}

// Each row is one sector and the one state name it must get. Rows where two conditions hold at
// once are what pins the order in which the states are tried.
TEST(SectorState, OneStateBySeriousness) {
    // A sector of 1,024 bytes, N 3, in the file, found by its own ID.
    const SectorRecord whole = {1, 0, 1, 3, 5, 1024, 0, 0};
    // Changes a copy, so `whole` stays as it is and no row inherits another's change. Every row
    // sets `present` itself.
    auto with = [&whole](auto change) {
        SectorRecord s = whole;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        SectorRecord sector;
        const char* state;
    };
    // Together the rows fix this order: unreachable, error-marked, cut-off, short, deleted-data,
    // off-track, whole. For example, status 0xB0 with 10 of 1,024 bytes present is error-marked,
    // not cut-off, and 100 present of 512 stored is cut-off, not short. Being cut off is measured
    // against the stored size, not N: 1,500 of 2,048 bytes is more than the 1,024 of N 3 and still
    // cut-off.
    const Case cases[] = {
        {"whole", with([](SectorRecord& s) { s.present = 1024; }), "whole"},
        {"more data than N says", with([](SectorRecord& s) { s.dataSize = s.present = 2048; }), "whole"},
        {"512 bytes for N 3", with([](SectorRecord& s) { s.dataSize = s.present = 512; }), "short"},
        // Stored whole as 2,048 bytes, but the file ends 1,500 bytes in.
        {"cut off by the file's end", with([](SectorRecord& s) { s.dataSize = 2048; s.present = 1500; }), "cut-off"},
        {"a short sector cut off", with([](SectorRecord& s) { s.dataSize = 512; s.present = 100; }), "cut-off"},
        {"status 0xB0", with([](SectorRecord& s) { s.present = 1024; s.status = 0xB0; }), "error-marked"},
        {"status 0xB0, cut off", with([](SectorRecord& s) { s.present = 10; s.status = 0xB0; }), "error-marked"},
        {"status 0x10", with([](SectorRecord& s) { s.present = 1024; s.status = 0x10; }), "deleted-data"},
        {"the deleted mark", with([](SectorRecord& s) { s.present = 1024; s.deleted = 0x10; }), "deleted-data"},
        {"another deleted byte", with([](SectorRecord& s) { s.present = 1024; s.deleted = 0x01; }), "whole"},
        {"deleted and short", with([](SectorRecord& s) { s.dataSize = s.present = 256; s.deleted = 0x10; }), "short"},
        {"off its track", with([](SectorRecord& s) { s.present = 1024; s.offTrack = true; }), "off-track"},
        {"deleted and off its track",
         with([](SectorRecord& s) { s.present = 1024; s.offTrack = true; s.deleted = 0x10; }), "deleted-data"},
        {"shadowed", with([](SectorRecord& s) { s.present = 1024; s.reach = SearchReach::kShadowed; }), "unreachable"},
        {"past a count of 0, error-marked",
         with([](SectorRecord& s) { s.present = 1024; s.reach = SearchReach::kPastZeroCount; s.status = 0xB0; }),
         "unreachable"},
        {"its own count of 0", with([](SectorRecord& s) { s.present = 1024; s.reach = SearchReach::kZeroCount; }),
         "unreachable"},
    };
    for (const Case& c : cases) {
        // The names are C strings, so their text has to be compared; EXPECT_EQ would compare
        // pointers.
        EXPECT_STREQ(SectorStateName(ClassifySector(c.sector)), c.state) << c.what;
    }
}

TEST(HeaderWarning, EachDisagreementIsNamed) {
    const Bytes standard = StandardDisk(2).Build();
    Bytes shortOfFile = standard;
    shortOfFile.resize(shortOfFile.size() + 100);
    Bytes pastFile = standard;
    pastFile.resize(pastFile.size() - 100);
    Bytes unterminated = StandardDisk(2).Name(std::string(17, 'N')).Build();
    auto withByte = [&standard](size_t at, uint8_t byte) {
        Bytes image = standard;
        image[at] = byte;
        return image;
    };
    struct Case {
        const char* what;
        Bytes image;
        int disk;
        std::set<std::string> warnings;
    };
    const Case cases[] = {
        {"a disk as writers store it", standard, 0, {}},
        {"a name of 16 bytes and its NUL", StandardDisk(2).Name(std::string(16, 'N')).Build(), 0, {}},
        {"a name of 17 bytes", unterminated, 0, {"name-unterminated"}},
        {"bytes after the last disk", shortOfFile, 0, {"size-short-of-file"}},
        {"a size past the file", pastFile, 0, {"size-past-file"}},
        {"a size smaller than a header", StandardDisk(2).DiskSize(600).Build(), 0, {"size-inside-header"}},
        // A disk of size 0 is the last, and the file goes on past it.
        {"a size of 0", StandardDisk(2).DiskSize(0).Build(), 0, {"size-inside-header", "size-short-of-file"}},
        {"reserved bytes", StandardDisk(2).Reserved(0x20).Build(), 0, {"reserved-not-zero"}},
        {"the first reserved byte alone", withByte(0x11, 1), 0, {"reserved-not-zero"}},
        {"the last reserved byte alone", withByte(0x19, 1), 0, {"reserved-not-zero"}},
        {"write-protect 0x01", StandardDisk(2).WriteProtect(0x01).Build(), 0, {"write-protect-unknown"}},
        {"write-protect 0x10", StandardDisk(2).WriteProtect(0x10).Build(), 0, {}},
        {"media 0x99", StandardDisk(2).MediaType(0x99).Build(), 0, {"media-unknown"}},
        {"media 1DD, two-sided tracks", StandardDisk(4).MediaType(0x40).Build(), 0, {"two-sided-numbering"}},
        // The first disk of two is not the last: what follows it is a disk.
        {"the first of two disks", Concat({standard, shortOfFile}), 0, {}},
        {"the second of two disks", Concat({standard, shortOfFile}), 1, {"size-short-of-file"}},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str())) << c.what;
        ASSERT_TRUE(image.SelectDisk(c.disk)) << c.what;
        EXPECT_EQ(Warnings(image), c.warnings) << c.what;
        EXPECT_TRUE(image.SelectDisk(99) == false && Warnings(image).empty()) << c.what << ": none without a disk";
    }
}

// A disk of tracks 0 to tracks - 1 whose sectors carry C and H as `side`
// numbers them.
Bytes NumberedDisk(uint8_t media, CylinderHead (*side)(int track), bool evenOnly = false, int tracks = 6) {
    DiskBuilder disk;
    disk.MediaType(media);
    for (int t = 0; t < tracks; ++t) {
        if (!evenOnly || t % 2 == 0) {
            disk.AddSector(t, PatternSector(side(t).c, side(t).h, 1, 1, 256));
        }
    }
    return disk.Build();
}
CylinderHead ByRule(int track) { return {TrackCylinder(track), TrackHead(track)}; }
CylinderHead OneACylinder(int track) { return {track, 0}; }
CylinderHead Neither(int track) { return {200 + track, 7}; }
// Track 1 one a cylinder, every other track by the rule.
CylinderHead MostlyByRule(int track) { return track == 1 ? OneACylinder(track) : ByRule(track); }
// Tracks 1 to 3 of odd IDs, as copy protection has them, the rest the other way.
CylinderHead EarlyOneACylinder(int track) { return track <= 3 ? OneACylinder(track) : ByRule(track); }
CylinderHead EarlyByRule(int track) { return track <= 3 ? ByRule(track) : OneACylinder(track); }
CylinderHead LastOneACylinder(int track) { return track == 79 ? OneACylinder(track) : ByRule(track); }
CylinderHead LateHalfOneACylinder(int track) { return track >= 40 ? OneACylinder(track) : ByRule(track); }

TEST(Numbering, ADiskIsListedAsItsHeadersNumberIt) {
    struct Case {
        const char* what;
        Bytes image;
        int track;
        CylinderHead side;  // what the disk stores `track` under
        std::set<std::string> warnings;
    };
    const Case cases[] = {
        {"2D by the rule", NumberedDisk(0x00, ByRule), 3, {1, 1}, {}},
        {"1D one a cylinder", NumberedDisk(0x30, OneACylinder), 3, {3, 0}, {}},
        {"1DD by the rule: a two-sided disk", NumberedDisk(0x40, ByRule), 3, {1, 1}, {"two-sided-numbering"}},
        {"2DD one a cylinder", NumberedDisk(0x10, OneACylinder), 3, {3, 0}, {"one-sided-numbering"}},
        {"media 0x99 one a cylinder", NumberedDisk(0x99, OneACylinder), 3, {3, 0}, {"media-unknown"}},
        // The first tracks past 0 vote: one against two is by the rule.
        {"2D, track 1 one a cylinder, 2 and 3 by the rule", NumberedDisk(0x00, MostlyByRule), 3, {1, 1}, {}},
        // Three tracks spread over the disk vote: a few early tracks do not renumber it.
        {"2D of 80 tracks, 1 to 3 one a cylinder", NumberedDisk(0x00, EarlyOneACylinder, false, 80), 70, {35, 0}, {}},
        {"1D of 40 tracks, 1 to 3 by the rule", NumberedDisk(0x30, EarlyByRule, false, 40), 30, {30, 0}, {}},
        {"2D of 80 tracks, the last one a cylinder", NumberedDisk(0x00, LastOneACylinder, false, 80), 70, {35, 0}, {}},
        {"2D of 80 tracks, 40 to 79 one a cylinder", NumberedDisk(0x00, LateHalfOneACylinder, false, 80), 30, {30, 0},
         {"one-sided-numbering"}},
        // Headers of neither numbering: the media decides.
        {"1D, neither", NumberedDisk(0x30, Neither), 3, {3, 0}, {}},
        {"2D, neither", NumberedDisk(0x00, Neither), 3, {1, 1}, {}},
        // Even tracks only, on single-sided media: track 2T is C T or C 2T.
        {"1D, even tracks, C = track / 2", NumberedDisk(0x30, ByRule, true), 4, {2, 0}, {}},
        {"1D, even tracks, C = track", NumberedDisk(0x30, OneACylinder, true), 4, {4, 0}, {}},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()) && image.SelectDisk(0)) << c.what;
        const CylinderHead side = image.GetTrackCylinderHead(c.track);
        EXPECT_EQ(side.c, c.side.c) << c.what;
        EXPECT_EQ(side.h, c.side.h) << c.what;
        EXPECT_EQ(Warnings(image), c.warnings) << c.what;
    }
}

TEST(TrackTable, A160EntryTableAsWritersMakeIt) {
    // The first track right after a 672-byte header, its first sector
    // (0,0,1,N) stating counts that would pass for small entries in slots
    // 160 to 163.
    struct Case {
        int sectors;
        int n;
    };
    // N 0 is the hardest to tell apart: the ID bytes 0, 0, 1, 0 read as a little-endian entry give
    // 65,536, an offset that lies inside a file of 80 such tracks.
    const Case cases[] = {{5, 3}, {8, 3}, {9, 2}, {16, 1}, {26, 0}, {26, 1}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.sectors) + " sectors of N " + std::to_string(c.n);
        ImageFile file(RegularDisk(80, c.sectors, c.n).ShortTable().Build());
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()) && image.SelectDisk(0)) << what;
        EXPECT_EQ(image.GetTrackTableEntries(), 160) << what;
        EXPECT_EQ(image.GetTrackOffset(0), static_cast<uint32_t>(kShortTableFirstTrack)) << what;
        // The four slots past the short table overlap the first track's data, so they must come
        // out absent and not as offsets made of sector bytes.
        for (int track = 160; track < kTrackCount; ++track) {
            EXPECT_EQ(image.GetTrackPlace(track), TrackPlace::kAbsent) << what << ": track " << track;
        }
        // The last track shows that the far end of the table is read right, and track 0 that its
        // first sector header was not taken for table entries.
        EXPECT_EQ(image.SummarizeTrack(79).headers, c.sectors) << what;
        EXPECT_TRUE(image.SummarizeTrack(0).regular) << what;
    }
    // A table of 164 entries is read as before, whatever its first sector.
    ImageFile full(RegularDisk(80, 5, 3).Build());
    D88File image;
    ASSERT_TRUE(image.Open(full.Path().c_str()) && image.SelectDisk(0));
    EXPECT_EQ(image.GetTrackTableEntries(), kTrackCount);
}

TEST(LayoutVerdict, WhatTheTracksJudgedHold) {
    const TrackLayout cut = {5, 3, 1, 5};
    const int tracks[] = {0, 1, 2, 3};
    DiskBuilder mixed;
    for (int t = 0; t < 4; ++t) {
        // Tracks 0 and 1 get 16 sectors of N 1, track 2 five of N 3, which is the cut's layout,
        // and track 3 three of N 3.
        const int sectors = t < 2 ? 16 : t == 2 ? 5 : 3;
        const int n = t < 2 ? 1 : 3;
        for (int r = 1; r <= sectors; ++r) {
            mixed.AddSector(t, PatternSector(TrackCylinder(t), TrackHead(t), r, n, 128 << n));
        }
    }
    // C 1, H 1 is track 3's own side, so the track counts as irregular and not as numbered
    // otherwise: N 2 stands among N 3, and R jumps from 3 to 9.
    mixed.AddSector(3, PatternSector(1, 1, 9, 2, 512));  // track 3: no one layout
    struct Case {
        const char* what;
        Bytes image;
        const char* verdict;
        int layoutRead, otherNumbering, otherLayout, irregular;
        int firstShareTracks;
    };
    // On the mixed disk 1 track read, 2 of another layout and 1 irregular make up the 4 judged,
    // and a single track read is enough for the cut's verdict although 16 x 256 has the larger
    // share. The other-numbering count is no part of that sum: 3 of the 4 tracks read are counted
    // there again.
    const Case cases[] = {
        {"the cut's layout", StandardDisk(4).Build(), "cut-layout", 4, 0, 0, 0, 4},
        {"two of 16 x 256, one of 5 x 1024, one of no layout", mixed.Build(), "cut-layout", 1, 0, 2, 1, 2},
        {"16 x 256 on all", RegularDisk(4, 16, 1).Build(), "other-layout", 0, 0, 4, 0, 4},
        // Track 0 is C 0, H 0 by either numbering.
        {"one track a cylinder", OneTrackACylinderDisk(4).Build(), "other-numbering", 4, 3, 0, 0, 4},
        {"no sector at all", DiskBuilder().Build(), "no-sector", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()) && image.SelectDisk(0)) << c.what;
        // The 4 is the length of `tracks` and has to change with it.
        const LayoutVerdict v = image.JudgeLayout(tracks, 4, cut);
        EXPECT_STREQ(DiskVerdictName(v.verdict), c.verdict) << c.what;
        // Holds for the empty disk too: tracks without a sector still count as judged.
        EXPECT_EQ(v.tracks, 4) << c.what;
        EXPECT_EQ(v.layoutRead, c.layoutRead) << c.what;
        EXPECT_EQ(v.otherNumbering, c.otherNumbering) << c.what;
        EXPECT_EQ(v.otherLayout, c.otherLayout) << c.what;
        EXPECT_EQ(v.irregular, c.irregular) << c.what;
        // The first share is read only when there is one; the empty disk has none and gives 0.
        EXPECT_EQ(v.shareCount > 0 ? v.shares[0].tracks : 0, c.firstShareTracks) << c.what;
    }
}

}  // namespace
