// d88ls end to end: the built binary lists images the tests build, and its
// output and exit status are compared exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "d88_file.h"
#include "d88ls.h"
#include "dorvak/version.h"
#include "d88ls_run.h"
#include "program.h"

using namespace dorvak;

namespace {

// The line of a track of five 1,024-byte sectors R 1 to 5 carrying its own C and H.
std::string StandardTrackLine(int track) {
    std::string line = "track " + std::to_string(track) + " C " + std::to_string(track / 2) + " H " +
                       std::to_string(track % 2) + " sectors 5:";
    for (int r = 1; r <= 5; ++r) {
        line += " (" + std::to_string(track / 2) + "," + std::to_string(track % 2) + "," + std::to_string(r) + ",3)";
    }
    return line + "\n";
}

Sector Marked(int r, uint8_t deleted, uint8_t status) {
    Sector s = PatternSector(0, 0, r, 1, 256);
    s.deleted = deleted;
    s.status = status;
    return s;
}

TEST(D88ls, ListsImages) {
    DiskBuilder oneDisk = StandardDisk(2).Name("ONE").MediaType(0x10);
    DiskBuilder second = DiskBuilder().Name("TWO").MediaType(0x20).WriteProtect(0x10);
    second.AddSector(0, PatternSector(0, 0, 1, 1, 256));
    const Bytes two = Concat({oneDisk.Build(), second.Build()});
    const std::string oneLines = "disk 0 name \"ONE\" media 0x10 2DD write-protect no size 11088 offset 0 track-table 164\n"
                                 "verdict no-plan-track\n" +
                                 StandardTrackLine(0) + StandardTrackLine(1);
    const std::string secondLines = "disk 1 name \"TWO\" media 0x20 2HD write-protect yes size 960 offset 11088 track-table 164\n"
                                    "verdict no-plan-track\n"
                                    "track 0 C 0 H 0 sectors 1: (0,0,1,1)\n";

    DiskBuilder missingTrack;
    missingTrack.Name("GAP").MediaType(0x30);
    for (int track : {0, 2}) {
        for (int r = 1; r <= 5; ++r) {
            missingTrack.AddSector(track, PatternSector(track / 2, track % 2, r));
        }
    }
    DiskBuilder shortAndOff;
    shortAndOff.Name("ODD").MediaType(0x40).WriteProtect(0x01);
    shortAndOff.AddSector(0, PatternSector(0, 0, 1));
    shortAndOff.AddSector(0, PatternSector(0, 0, 2, 3, 512));
    shortAndOff.AddSector(1, PatternSector(0, 1, 1, 2, 512));
    shortAndOff.AddSector(1, PatternSector(7, 1, 2, 2, 512));  // C 7 on cylinder 0
    DiskBuilder marked;
    marked.Name(std::string("N\x83\x74\"\\\n", 6)).MediaType(0x99);
    for (auto [deleted, status] : {std::pair<uint8_t, uint8_t>{0x10, 0}, {0, 0xA0}, {0, 0xB0}, {0x10, 0xE0}, {0, 0xF0}, {0x01, 0x05}}) {
        marked.AddSector(0, Marked(1, deleted, status));
    }
    marked.TrackOffset(1, 0x150);
    // The six marked sectors share one ID: a search finds only the first.
    auto markedSectors = [](const std::string& laterMark) {
        const char* marks[] = {"+deleted", "+id-crc-error", "+data-crc-error", "+deleted+no-address-mark",
                               "+no-data-mark", "+deleted-0x01+status-0x05"};
        std::string out;
        for (const char* mark : marks) {
            out += std::string(out.empty() ? "" : " ") + "(0,0,1,1)" + mark +
                   (out.empty() && laterMark == "+shadowed" ? "" : laterMark);
        }
        return out;
    };
    std::string headerZeros = " (0,0,0,0)=0+count-0";
    for (int i = 1; i < 22; ++i) {
        headerZeros += " (0,0,0,0)=0+past-count-0";
    }
    headerZeros += " ";
    marked.TrackOffset(2, 0x7FFFFFFF);

    DiskBuilder oneSided;
    oneSided.MediaType(0x30);
    for (int track = 0; track < 3; ++track) {
        Sector s = PatternSector(track, 0, 1, 1, 256);
        s.status = track == 0 ? 0x10 : 0;
        oneSided.AddSector(track, s);
    }
    // Single-sided, its even tracks only, each carrying its own index as C.
    DiskBuilder evenOnly;
    evenOnly.MediaType(0x30);
    for (int track : {0, 2, 4}) {
        evenOnly.AddSector(track, PatternSector(track, 0, 1, 1, 256));
    }
    // Only the first header of the track carries another C.
    DiskBuilder firstOff;
    firstOff.AddSector(0, PatternSector(5, 0, 1, 1, 256));
    firstOff.AddSector(0, PatternSector(0, 0, 2, 1, 256));
    struct Case {
        const char* what;
        Bytes image;
        std::vector<std::string> extraArgs;
        std::string out;
    };
    const Case cases[] = {
        {"one disk", oneDisk.Build(), {}, "disks 1\n" + oneLines},
        {"single-sided, even tracks only, one track a cylinder", evenOnly.Build(), {},
         "disks 1\ndisk 0 name \"\" media 0x30 1D write-protect no size 1504 offset 0 track-table 164\n"
         "verdict cut-layout\n"
         "track 0 C 0 H 0 sectors 1: (0,0,1,1)\n"
         "track 2 C 2 H 0 sectors 1: (2,0,1,1)\n"
         "track 4 C 4 H 0 sectors 1: (4,0,1,1)\n"},
        {"the first header alone off its track", firstOff.Build(), {},
         "disks 1\ndisk 0 name \"\" media 0x00 2D write-protect no size 1232 offset 0 track-table 164\n"
         "verdict no-plan-track\n"
         "track 0 C 0 H 0 sectors 2 off-track: (5,0,1,1) (0,0,2,1)\n"},
        {"several disks", two, {}, "disks 2\n" + oneLines + secondLines},
        {"one disk of several", two, {"1"}, "disks 2\n" + secondLines},
        {"the first disk of several", two, {"0"}, "disks 2\n" + oneLines},
        {"missing track", missingTrack.Build(), {},
         "disks 1\ndisk 0 name \"GAP\" media 0x30 1D write-protect no size 11088 offset 0 track-table 164\n"
         "verdict no-plan-track\n" + StandardTrackLine(0) +
             StandardTrackLine(2)},
        {"short sector and off-track ID", shortAndOff.Build(), {},
         "disks 1\ndisk 0 name \"ODD\" media 0x40 1DD write-protect 0x01 size 3312 offset 0 track-table 164\n"
         "warning write-protect-unknown\n"
         // Single-sided media whose odd track's first header is numbered by
         // the track rule: listed by that numbering, and told.
         "warning two-sided-numbering\n"
         "verdict no-plan-track\n"
         "track 0 C 0 H 0 sectors 2: (0,0,1,3) (0,0,2,3)=512\n"
         "track 1 C 0 H 1 sectors 2 off-track: (0,1,1,2) (7,1,2,2)\n"},
        {"marks, odd name, entries that are not followed", marked.Build(), {},
         "disks 1\ndisk 0 name \"N\\x83t\\x22\\x5C\\x0A\" media 0x99 unknown write-protect no size 2320 offset 0 track-table 164\n"
         "warning media-unknown\n"
         "verdict no-plan-track\n"
         "track 0 C 0 H 0 sectors 6: " + markedSectors("+shadowed") + "\n"
         // Followed as a search follows it: 22 empty headers of track-table
         // zeros, the first ending every search with its count of 0, and then
         // on into the headers of track 0, none of which a search of this
         // track returns.
         "track 1 C 0 H 1 entry 0x00000150 inside the disk header, sectors 28 off-track:" + headerZeros + markedSectors("+past-count-0") +
         "\n"
         "track 2 C 1 H 0 entry 0x7FFFFFFF past the end of the disk, not followed\n"},
        {"single-sided, one track a cylinder, and status 0x10", oneSided.Build(), {},
         "disks 1\ndisk 0 name \"\" media 0x30 1D write-protect no size 1504 offset 0 track-table 164\n"
         "verdict no-plan-track\n"
         "track 0 C 0 H 0 sectors 1: (0,0,1,1)+deleted-data\n"
         "track 1 C 1 H 0 sectors 1: (1,0,1,1)\n"
         "track 2 C 2 H 0 sectors 1: (2,0,1,1)\n"},
        {"empty file", {}, {}, "disks 0\nthe file holds no D88 disk: 0 bytes, shorter than a disk header (688 bytes)\n"},
        // A file that holds no disk says so first; its disks come with --all.
        {"the edges of printable ASCII in a name", DiskBuilder().Name("\x1F \x7E\x7F").Build(), {"--all"},
         "disks 1\ndisk 0 name \"\\x1F ~\\x7F\" media 0x00 2D write-protect no size 688 offset 0 track-table 164\n"
         "verdict no-sector\n"
         "the file holds no D88 disk: 688 bytes, no track of its first disk holds a sector\n"},
        {"no disk, without --all", DiskBuilder().Build(), {},
         "disks 1\nthe file holds no D88 disk: 688 bytes, no track of its first disk holds a sector\n"},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        // Options before the image, a disk number after it.
        std::vector<std::string> args;
        for (const std::string& arg : c.extraArgs) {
            if (arg[0] == '-') {
                args.push_back(arg);
            }
        }
        args.push_back(file.Path());
        for (const std::string& arg : c.extraArgs) {
            if (arg[0] != '-') {
                args.push_back(arg);
            }
        }
        RunResult run = D88ls(args);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
}

TEST(D88ls, WorstCaseImageStaysBounded) {
    // Every track of the cut plan is 2 MiB of headers that never end a walk:
    // each listing stops at 65,535 sectors.
    ImageFile file(WorstCaseImage());
    RunResult run = D88ls({file.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines;
    for (size_t at = 0; at < run.out.size();) {
        size_t end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, std::min(end - at, size_t{60})));
        at = end + 1;
    }
    // All those tracks start at the same place: the first is listed, the
    // others refer to it.
    ASSERT_EQ(lines.size(), 3 + kCutPlanTracks.size());
    EXPECT_EQ(lines[2], "verdict cut-layout");
    for (size_t i = 0; i < kCutPlanTracks.size(); ++i) {
        int t = kCutPlanTracks[i];
        std::string head = "track " + std::to_string(t) + " C " + std::to_string(t / 2) + " H " +
                           std::to_string(t % 2) + (i == 0 ? " sectors 65535:" : " same sectors as disk 0 track 3");
        EXPECT_EQ(lines[3 + i].substr(0, head.size()), head);
    }
}

TEST(D88ls, CommandLine) {
    ImageFile file(StandardDisk(1).Build());
    ImageFile many(Concat(std::vector<Bytes>(kMaxDisks + 1, StandardDisk(1).Build())));
    // The usage is what --help prints, and what a wrong command line gets on
    // standard error.
    const std::string usage = D88ls({"--help"}).out;
    EXPECT_EQ(usage.rfind("Usage: d88ls [--help] [--all] [--json] [--] IMAGE [DISK]\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("d88ls --hashes [--json] [--] IMAGE..."), std::string::npos) << usage;
    TempDir dir;
    const std::string missing = dir.File("missing.d88");
    const std::string fifo = dir.File("fifo");  // no writer: must not block
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string japanese = dir.File("\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88");  // ゲーム.d88
    const std::vector<std::pair<std::string, std::string>> utf8 = {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}};
    const std::vector<std::pair<std::string, std::string>> plain = {{"LC_ALL", "C"}};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
        bool posixOnly = false;  // a file or a name that Windows has not
        std::vector<std::pair<std::string, std::string>> env = {};
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, "d88ls " DORVAK_VERSION_STRING "\n", ""},
        {{"--version", file.Path()}, 2, "", usage},
        {{}, 2, "", usage},
        {{"-v", file.Path()}, 2, "", usage},
        {{file.Path(), "0", "1"}, 2, "", usage},
        {{file.Path(), "x"}, 2, "", usage},
        {{file.Path(), "-1"}, 2, "", usage},
        {{file.Path(), "+1"}, 2, "", usage},
        {{file.Path(), ""}, 2, "", usage},
        // A disk past the file's is told as such, however large its number.
        {{file.Path(), "99999999999"}, 1, "", "d88ls: " + file.Path() + " has no disk 99999999999 (it holds 1)\n"},
        {{many.Path(), "64"}, 1, "",
         "d88ls: " + many.Path() + " has no disk 64 (it holds more than the 64 disks that are read)\n"},
        {{missing}, 1, "", "d88ls: cannot open " + missing + ": No such file or directory\n"},
        // A path as typed, as the console rule shows it: only what a
        // terminal cannot show is escaped.
        {{dir.File("a\x1B[31m\nb\\\"")}, 1, "",
         "d88ls: cannot open " + dir.Path() + "/a\\x1B[31m\\x0Ab\\\": No such file or directory\n", true},
        {{japanese}, 1, "", "d88ls: cannot open " + japanese + ": No such file or directory\n", false, utf8},
        {{japanese}, 1, "",
         "d88ls: cannot open " + dir.Path() + "/\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0.d88: No such file or directory\n",
         true, plain},
        {{dir.Path()}, 1, "", "d88ls: cannot open " + dir.Path() + ": not a regular file\n", true},
        {{"/dev/null"}, 1, "", "d88ls: cannot open /dev/null: not a regular file\n", true},
        {{fifo}, 1, "", "d88ls: cannot open " + fifo + ": not a regular file\n", true},
        {{"--all"}, 2, "", usage},
        {{"--all", file.Path(), "0", "1"}, 2, "", usage},
        {{"--json", "--json", file.Path()}, 2, "", usage},
        {{"--all", "--all", file.Path()}, 2, "", usage},
        {{"--hashes"}, 2, "", usage},
        {{"--hashes", "--all", file.Path()}, 2, "", usage},
        {{"--hashes", "--hashes", file.Path()}, 2, "", usage},
        {{file.Path(), "1"}, 1, "", "d88ls: " + file.Path() + " has no disk 1 (it holds 1)\n"},
    };
    for (const Case& c : cases) {
        if (c.posixOnly && TargetIsWindows()) {
            continue;
        }
        RunResult run = D88ls(c.args, c.env);
        std::string what = c.args.empty() ? "no arguments" : c.args[0];
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
    }
}

// The disk line of a one-disk image named "DORVAK TEST", with its disk size
// field, its warnings and its verdict, of the cut's layout.
std::string TestDiskLine(const Bytes& image, int tableEntries = 164, const std::string& warnings = "") {
    const uint32_t size = image[0x1C] | image[0x1D] << 8 | image[0x1E] << 16 | static_cast<uint32_t>(image[0x1F]) << 24;
    return "disk 0 name \"DORVAK TEST\" media 0x00 2D write-protect no size " + std::to_string(size) +
           " offset 0 track-table " + std::to_string(tableEntries) + "\n" + warnings + "verdict cut-layout\n";
}

TEST(D88ls, MarksWhatASearchWillFind) {
    DiskBuilder cutOff = StandardDiskWithTrack(79, {PatternSector(39, 1, 1), PatternSector(39, 1, 2)});
    Bytes cutOffImage = cutOff.Build();
    cutOffImage.resize(cutOffImage.size() - 24);
    Sector copy = PatternSector(9, 9, 9);
    copy.c = 11;
    copy.h = 0;
    copy.r = 3;
    const std::vector<Sector> track22 = {PatternSector(11, 0, 1), PatternSector(11, 0, 2), PatternSector(11, 0, 3),
                                         PatternSector(11, 0, 4, 3, 0), copy};
    struct Case {
        const char* what;
        Bytes image;
        std::map<int, std::string> lines;  // tracks whose line is not the standard one ("" for none)
        int tableEntries = 164;
        std::string warnings = "";
    };
    const Case cases[] = {
        {"count 0 in the second header", CountZeroDisk().Build(),
         {{12, "track 12 C 6 H 0 sectors 5: (6,0,1,3) (6,0,2,3)+count-0 (6,0,3,3)+past-count-0 (6,0,4,3)+past-count-0 "
               "(6,0,5,3)+past-count-0\n"}}},
        // The first track starts at 0x2A0: a table of 160 entries, whose slots
        // 160 to 163 are that track's first header, not tracks.
        {"a track table of 160 entries", InsideHeaderDisk().Build(),
         {{0, ""},
          // The slots' bytes as a header: 0xFF where the deleted mark stands.
          {12, "track 12 C 6 H 0 sectors 5: (6,0,9,3)=0+deleted-0xFF (6,0,1,3) (6,0,2,3) (6,0,3,3) (6,0,4,3)\n"}},
         160},
        {"no data, and a second copy of an ID", StandardDiskWithTrack(22, track22).Build(),
         {{22, "track 22 C 11 H 0 sectors 5: (11,0,1,3) (11,0,2,3) (11,0,3,3) (11,0,4,3)=0 (11,0,3,3)+shadowed\n"}}},
        {"data cut off by the end of the file", cutOffImage,
         {{79, "track 79 C 39 H 1 sectors 2: (39,1,1,3) (39,1,2,3)+cut-off\n"}}, 164, "warning size-past-file\n"},
    };
    for (const Case& c : cases) {
        std::string expected = "disks 1\n" + TestDiskLine(c.image, c.tableEntries, c.warnings);
        for (int t = 0; t < kTrackCount; ++t) {
            auto special = c.lines.find(t);
            expected += special != c.lines.end() ? special->second : t < 80 ? StandardTrackLine(t) : "";
        }
        ImageFile file(c.image);
        RunResult run = D88ls({file.Path()});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.out, expected) << c.what;
    }
}

TEST(D88ls, ListingIsBounded) {
    // 300 sectors R 100 to 199 over and over, so all from the 101st are copies.
    const Bytes track = EndlessTrack(0, 300).Build();
    auto ids = [](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i) {
            out += " (0,0," + std::to_string(100 + i % 100) + ",3)=" + (i % 2 == 0 ? "0" : "3") +
                   (i >= 100 ? "+shadowed" : "");
        }
        return out;
    };
    const std::string disk = "disk 0 name \"\" media 0x00 2D write-protect no size " + std::to_string(track.size()) +
                             " offset 0 track-table 164\nverdict no-plan-track\n";
    const Bytes one = DiskBuilder().Name("D").Build();
    std::string manyDisks = "disks 64\nmore disk headers follow disk 63; they are not read\n";
    for (int i = 0; i < 64; ++i) {
        manyDisks += "disk " + std::to_string(i) + " name \"D\" media 0x00 2D write-protect no size 688 offset " +
                     std::to_string(688 * i) + " track-table 164\nverdict no-sector\n";
    }
    struct Case {
        const char* what;
        Bytes image;
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        {"the first 256 IDs of a track", track, {},
         "disks 1\n" + disk + "track 0 C 0 H 0 sectors 300:" + ids(0, 256) + " ... and 44 more\n"},
        {"--all lists every ID", track, {"--all"}, "disks 1\n" + disk + "track 0 C 0 H 0 sectors 300:" + ids(0, 300) + "\n"},
        {"65 disks", Concat(std::vector<Bytes>(65, one)), {"--all"},
         manyDisks + "the file holds no D88 disk: 44,720 bytes, no track of its first disk holds a sector\n"},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        std::vector<std::string> args = c.options;
        args.push_back(file.Path());
        RunResult run = D88ls(args);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }
}

// Disks of tracks of 250 headers each (no data), 100,000 of them in all,
// and `extra` more on the last track.
Bytes HundredThousandIds(int extra) {
    std::vector<Bytes> disks;
    for (int tracksLeft = 400; tracksLeft > 0; tracksLeft -= kTrackCount) {
        const int tracks = tracksLeft < kTrackCount ? tracksLeft : kTrackCount;
        DiskBuilder disk;
        for (int track = 0; track < tracks; ++track) {
            const int headers = 250 + (tracksLeft == tracks && track == tracks - 1 ? extra : 0);
            for (int i = 0; i < headers; ++i) {
                Sector s = PatternSector(track / 2, track % 2, 1 + i % 250, 3, 0);
                s.count = headers;
                disk.AddSector(track, s);
            }
        }
        disks.push_back(disk.Build());
    }
    return Concat(disks);
}

// The walks of a file read at most an eighth of its size in headers, and
// at least 4,096. Each case is one run of headers without data whose counts
// never end a walk, entered by tracks 1 to `entries` at its headers 1 to
// `entries` and by the last track at header `at`. Small: 1,000 headers
// (16,688 bytes), tracks 1 to 3, and track 4 at 898 make 4,096 headers, all
// listed; at 897, one more, the listing stops before track 4. Large: 5,000
// headers (80,688 bytes, a bound of 10,086), track 1, and track 2 at 4,913
// make 10,086; at 4,912 the listing stops before track 2.
TEST(D88ls, TheHeaderBoundIsExact) {
    struct Case {
        int headers;
        int entries;
        int at;
        bool stops;
        std::string stopLine;
        std::string lastTrack;
        bool emptyDiskFirst = false;  // the run is on disk 1, after a disk of no track
    };
    const std::string second = "the listing stops before disk 1 track 4, whose walk would take it past 4,096 sector "
                               "headers, the most it reads in a file of 17,376 bytes\n";
    const std::string small = "the listing stops before disk 0 track 4, whose walk would take it past 4,096 sector "
                              "headers, the most it reads in a file of 16,688 bytes\n";
    const std::string large = "the listing stops before disk 0 track 2, whose walk would take it past 10,086 sector "
                              "headers, the most it reads in a file of 80,688 bytes\n";
    const Case cases[] = {
        {1000, 3, 898, false, small, "\ntrack 4 C 2 H 0 sectors 102 off-track:"},
        {1000, 3, 897, true, small, "\ntrack 4 C 2 H 0 sectors 103 off-track:"},
        {5000, 1, 4913, false, large, "\ntrack 2 C 1 H 0 sectors 87 off-track:"},
        {5000, 1, 4912, true, large, "\ntrack 2 C 1 H 0 sectors 88 off-track:"},
        {1000, 3, 897, true, second, "\ntrack 4 C 2 H 0 sectors 103 off-track:", true},
    };
    for (const Case& c : cases) {
        DiskBuilder disk;
        for (int i = 0; i < c.headers; ++i) {
            Sector s = PatternSector(0, 0, 1 + i % 200, 3, 0);
            s.count = 65535;
            disk.AddSector(0, s);
        }
        const uint32_t start = disk.TrackStart(0);
        for (int track = 1; track <= c.entries; ++track) {
            disk.TrackOffset(track, start + 16 * static_cast<uint32_t>(track));
        }
        disk.TrackOffset(c.entries + 1, start + 16 * static_cast<uint32_t>(c.at));
        ImageFile file(c.emptyDiskFirst ? Concat({DiskBuilder().Build(), disk.Build()}) : disk.Build());
        const RunResult run = D88ls({"--all", file.Path()});
        const std::string what = std::to_string(c.headers) + " headers, the last entry at " + std::to_string(c.at) +
                                 (c.emptyDiskFirst ? " on disk 1" : "");
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.out.find(c.stopLine) != std::string::npos, c.stops) << what;
        EXPECT_EQ(run.out.find(c.lastTrack) != std::string::npos, !c.stops) << what;
    }
}

// 64 disks of 164 tracks of one header each: 10,496 walks, each starting
// apart, so many share a slot of the table of starts; every track is listed
// with its own sector, none as the same sectors as another.
TEST(D88ls, EveryWalkOfAFullFileIsToldApart) {
    std::vector<Bytes> disks;
    std::string expected = "disks 64\n";
    for (int d = 0; d < 64; ++d) {
        DiskBuilder disk;
        std::string tracks;
        for (int t = 0; t < kTrackCount; ++t) {
            Sector s = PatternSector(t / 2, t % 2, d + 1, 0, 0);
            s.count = 1;
            disk.AddSector(t, s);
            tracks += "track " + std::to_string(t) + " C " + std::to_string(t / 2) + " H " + std::to_string(t % 2) +
                      " sectors 1: (" + std::to_string(t / 2) + "," + std::to_string(t % 2) + "," +
                      std::to_string(d + 1) + ",0)=0\n";
        }
        disks.push_back(disk.Build());
        expected += "disk " + std::to_string(d) + " name \"\" media 0x00 2D write-protect no size 3312 offset " +
                    std::to_string(3312 * d) + " track-table 164\n";
        // One sector of no data a track: no layout, and no other layout either.
        expected += "verdict cut-layout\n" + tracks;
    }
    ImageFile file(Concat(disks));
    const RunResult run = D88ls({file.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
}

// The default listing shows 100,000 IDs of a file, and says where it
// stopped when there are more; --all lists every one.
TEST(D88ls, TheDefaultListingStopsAfter100000Ids) {
    const std::string stop = "the listing stops after 100000 sector IDs; --all lists every one\n";
    ImageFile exact(HundredThousandIds(0));
    ImageFile oneMore(HundredThousandIds(1));
    // Three disks of 164 tracks of 260 headers each, all apart.
    ImageFile many(ManyPlaces(3));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool stopped;
        size_t ids;  // 0: more than 100,000
        bool oneMoreTold;
    };
    const Case cases[] = {
        {"exactly 100,000", {exact.Path()}, false, 100000, false},
        {"one more", {oneMore.Path()}, true, 100000, true},
        {"many more", {many.Path()}, true, 100000, false},
        {"many more, --all", {"--all", many.Path()}, false, 0, false},
    };
    for (const Case& c : cases) {
        const RunResult run = D88ls(c.args);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        const bool stopped = run.out.size() >= stop.size() && run.out.compare(run.out.size() - stop.size(), stop.size(), stop) == 0;
        EXPECT_EQ(stopped, c.stopped) << c.what;
        size_t ids = 0;
        for (size_t at = run.out.find(",3)"); at != std::string::npos; at = run.out.find(",3)", at + 1)) {
            ++ids;
        }
        if (c.ids == 0) {
            EXPECT_GT(ids, 100000u) << c.what;
        } else {
            EXPECT_EQ(ids, c.ids) << c.what;
        }
        // The track the limit cut says how many it leaves out.
        const size_t more = run.out.find("... and 1 more");
        EXPECT_EQ(more != std::string::npos, c.oneMoreTold) << c.what;
    }
}

TEST(D88ls, ListingGrowsWithTheFile) {
    // Tracks 0 to 2 start at one place: a listing shows each place once.
    DiskBuilder shared = StandardDisk(1).Name("D");
    const uint32_t start = shared.TrackStart(0);
    shared.TrackOffset(1, start).TrackOffset(2, start);
    const std::string track0 = StandardTrackLine(0);
    const Bytes sharedImage = shared.Build();
    const std::string sharedDisk = "disk 0 name \"D\" media 0x00 2D write-protect no size " +
                                   std::to_string(sharedImage.size()) + " offset 0 track-table 164\nverdict no-plan-track\n";

    // A header past the 256 listed that does not carry the track's C.
    DiskBuilder stray;
    stray.Name("D");
    for (int i = 0; i < 300; ++i) {
        Sector s = PatternSector(i == 280 ? 5 : 0, 0, 1 + i % 200, 3, 0);
        s.count = 300;
        stray.AddSector(0, s);
    }
    ImageFile strayFile(stray.Build());
    RunResult strayRun = D88ls({strayFile.Path()});
    EXPECT_EQ(strayRun.status, 0);
    EXPECT_NE(strayRun.out.find("track 0 C 0 H 0 sectors 300 off-track:"), std::string::npos) << strayRun.out.substr(0, 200);

    ImageFile sharedFile(sharedImage);
    RunResult run = D88ls({sharedFile.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "disks 1\n" + sharedDisk + track0 + "track 1 C 0 H 1 same sectors as disk 0 track 0\n" +
                           "track 2 C 1 H 0 same sectors as disk 0 track 0\n");

    // Walks that run into headers listed before do not go on as the earlier
    // walk: track 1's own two headers lead into track 0's, where the first
    // one's count of 3 ends track 1's walk as its third header; track 2
    // starts at track 0's second. Each is listed as a search walks it.
    ImageFile joinsFile(JoiningWalks());
    run = D88ls({joinsFile.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(run.out.find("track 0")),
              "track 0 C 0 H 0 sectors 3: (0,0,1,3)=0 (0,0,2,3)=0 (0,0,3,3)=0\n"
              "track 1 C 0 H 1 sectors 3 off-track: (0,1,1,3)=0 (0,1,2,3)=0 (0,0,1,3)=0\n"
              "track 2 C 1 H 0 sectors 2 off-track: (0,0,2,3)=0 (0,0,3,3)=0\n");
}

TEST(D88ls, ImagesOfAnyName) {
    // ゲーム.d88 in a folder ディスク: the same listing as by a plain name.
    // (Wine turns the argument into UTF-16 rightly under a UTF-8 locale.)
    const Bytes image = StandardDisk(4).Build();
    TempDir dir;
    const std::string folder = dir.File("\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string named = folder + "/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88";
    ASSERT_TRUE(WriteFile(named, image));
    ASSERT_TRUE(WriteFile(dir.File("plain.d88"), image));
    const std::vector<std::pair<std::string, std::string>> utf8 = {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}};
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--json"}}) {
        std::vector<std::string> args = options;
        args.push_back(named);
        const RunResult run = D88ls(args, utf8);
        args.back() = dir.File("plain.d88");
        const RunResult plain = D88ls(args, utf8);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, plain.out);
        EXPECT_GT(run.out.size(), 300u);
    }
}

TEST(D88ls, AReaderThatGoesAwayEndsItQuietly) {
    // As `d88ls IMAGE | head -1` when head has quit: nothing on standard
    // error, and a status that is not success.
    ImageFile file(StandardDisk(80).Build());
    TempDir work;
    const RunResult run = RunProgram("DORVAK_LS_BIN", D88LS_BUILT_BINARY, {file.Path()}, work.Path(), {},
                                     Stdout{Stdout::kBrokenPipe, ""});
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.status > 0 || run.signal == SIGPIPE) << run.status << " " << run.signal;
}

TEST(D88ls, WriteFailuresFail) {
    if (TargetIsWindows() || access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/full and a descriptor that can be closed";
    }
    ImageFile file(StandardDisk(2).Build());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* to;  // where standard output goes; nullptr: closed
        std::string err;
    };
    const Case cases[] = {
        {"--help to a full disk", {"--help"}, "/dev/full", "d88ls: cannot write the help: No space left on device\n"},
        {"--version to a full disk", {"--version"}, "/dev/full",
         "d88ls: cannot write the version: No space left on device\n"},
        {"a listing to a full disk", {file.Path()}, "/dev/full",
         "d88ls: cannot write the listing: No space left on device\n"},
        // The image must not take the number of a standard stream that is closed.
        {"a listing with standard output closed", {file.Path()}, nullptr,
         "d88ls: cannot write the listing: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        TempDir work;
        const Stdout out = c.to != nullptr ? Stdout{Stdout::kToFile, c.to} : Stdout{Stdout::kClosed, ""};
        RunResult run = RunProgram("DORVAK_LS_BIN", D88LS_BUILT_BINARY, c.args, work.Path(), {}, out);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
}

// Every sector d88ls lists, with its track, its place in the track and its marks.
struct ListedSector {
    int disk, track, position;
    int c, h, r, n;
    std::string size;  // "=SIZE", or empty
    std::string marks;
};

std::vector<ListedSector> ParseListing(const std::string& listing) {
    std::vector<ListedSector> sectors;
    std::istringstream lines(listing);
    int disk = -1;
    for (std::string line; std::getline(lines, line);) {
        int number = 0;
        if (std::sscanf(line.c_str(), "disk %d ", &number) == 1) {
            disk = number;
            continue;
        }
        const size_t colon = line.find(':');
        if (std::sscanf(line.c_str(), "track %d ", &number) != 1 || colon == std::string::npos) {
            continue;
        }
        // Entries after the colon: "(C,H,R,N)", then "=SIZE" and "+MARK"s.
        std::istringstream entries(line.substr(colon + 1));
        int position = 0;
        for (std::string entry; entries >> entry;) {
            ListedSector s = {disk, number, position, 0, 0, 0, 0, "", ""};
            int used = 0;
            if (std::sscanf(entry.c_str(), "(%d,%d,%d,%d)%n", &s.c, &s.h, &s.r, &s.n, &used) != 4) {
                break;  // "... and K more"
            }
            const std::string rest = entry.substr(static_cast<size_t>(used));
            const size_t plus = rest.find('+');
            s.size = rest.substr(0, plus);
            s.marks = plus == std::string::npos ? "" : rest.substr(plus);
            sectors.push_back(s);
            ++position;
        }
    }
    return sectors;
}

bool HasMark(const std::string& marks, const std::string& mark) {
    return (marks + "+").find(mark + "+") != std::string::npos;
}

TEST(D88ls, MarksAgreeWithTheReader) {
    // Every seed image, and the images of these tests: for each listed
    // sector, a search for its ID returns that very sector exactly when the
    // listing does not mark it unreachable, and its size marks match.
    std::vector<std::pair<std::string, Bytes>> images = SeedImages();
    images.push_back({"count-0", CountZeroDisk().Build()});
    images.push_back({"inside-header", InsideHeaderDisk().Build()});
    images.push_back({"endless", EndlessTrack(0, 300).Build()});
    images.push_back({"worst", WorstCaseImage()});
    int total = 0;
    for (const auto& [name, bytes] : images) {
        ImageFile file(bytes);
        RunResult run = D88ls({"--all", file.Path()});
        ASSERT_EQ(run.status, 0) << name;
        const std::vector<ListedSector> listed = ParseListing(run.out);
        D88File reader;
        ASSERT_TRUE(reader.Open(file.Path().c_str()));
        int selected = -1;
        int bad = 0;
        static unsigned char data[65535];
        for (const ListedSector& s : listed) {
            if (s.disk != selected) {
                ASSERT_TRUE(reader.SelectDisk(s.disk));
                selected = s.disk;
            }
            const SectorSearch search = reader.FindSector({s.track, s.c, s.h, s.r, s.n}, data, sizeof data);
            const bool returnsThis = search.end == SearchEnd::kFound && search.headers == s.position + 1;
            const bool marked =
                HasMark(s.marks, "+shadowed") || HasMark(s.marks, "+count-0") || HasMark(s.marks, "+past-count-0");
            const std::string where = name + " disk " + std::to_string(s.disk) + " track " + std::to_string(s.track) +
                                      " sector " + std::to_string(s.position);
            const bool agrees = returnsThis != marked &&
                                (!returnsThis || (s.size.empty() == (search.dataSize == SectorSizeForCode(s.n)) &&
                                                  HasMark(s.marks, "+cut-off") == (search.present < search.dataSize) &&
                                                  search.copied == search.present));
            // The first few disagreements of an image in full, then only their number.
            if (!agrees && ++bad <= 10) {
                ADD_FAILURE() << where << ": listed as " << s.size << s.marks << ", the search ends "
                              << static_cast<int>(search.end) << " at header " << search.headers << ", data size "
                              << search.dataSize << ", present " << search.present;
            }
        }
        EXPECT_EQ(bad, 0) << name;
        total += static_cast<int>(listed.size());
    }
    // The listings were read at all: the worst case alone lists 65,535.
    EXPECT_GT(total, 65535);
}

// The line of track `track` of a StandardDisk: "track T C c H h sectors K[ off-track]:" and the IDs.
std::string TrackLine(int track, const std::vector<std::array<int, 3>>& ids, const std::string& marks = "") {
    std::string line = "track " + std::to_string(track) + " C " + std::to_string(track / 2) + " H " +
                       std::to_string(track % 2) + " sectors " + std::to_string(ids.size());
    bool off = false;
    std::string entries;
    for (const auto& [c, h, r] : ids) {
        off = off || c != track / 2 || h != track % 2;
        entries += " (" + std::to_string(c) + "," + std::to_string(h) + "," + std::to_string(r) + ",3)";
    }
    return line + (off ? " off-track:" : ":") + entries + marks + "\n";
}

// The line d88ls gives `track` of the image, or "" when it lists none.
std::string ListedLine(const std::string& listing, int track) {
    const std::string head = "track " + std::to_string(track) + " ";
    const size_t at = listing.compare(0, head.size(), head) == 0 ? 0 : listing.find("\n" + head);
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = at == 0 ? 0 : at + 1;
    return listing.substr(from, listing.find('\n', from) + 1 - from);
}

TEST(D88ls, ListsEverySectorASearchReturns) {
    // Where a track's entry leads into another track's headers, the walks
    // meet but do not go on alike: each track is listed as its own search
    // walks it, and nothing dorvak cuts is missing from the listing.
    constexpr uint32_t kStep = 16 + 1024;
    DiskBuilder into19 = StandardDisk(80);
    // Track 20 starts at track 19's fourth header: its count of 5 ends the
    // walk after (10,0,3,3), the last sector MUS03 reads.
    into19.TrackOffset(20, into19.TrackStart(19) + 3 * kStep);

    // Track 69's last header has a count of 0: its walk runs on through
    // every later track, none of which its searches reach; track 70's own
    // walk finds its five, and MUS11 is cut from them.
    std::vector<Sector> track69;
    for (int r = 1; r <= 5; ++r) {
        Sector s = PatternSector(34, 1, r);
        s.count = r == 5 ? 0 : 5;
        track69.push_back(s);
    }
    const DiskBuilder zeroBefore70 = StandardDiskWithTrack(69, track69);

    // Every header says count 6: each walk takes in the next track's first header.
    DiskBuilder countSix;
    countSix.Name("DORVAK TEST");
    for (int t = 0; t < 80; ++t) {
        for (int r = 1; r <= 5; ++r) {
            Sector s = PatternSector(t / 2, t % 2, r);
            s.count = 6;
            countSix.AddSector(t, s);
        }
    }

    // Track 0 holds two headers whose count says 9, the file ends 8 bytes
    // later, and track 1's entry points at those 8 bytes: no header there.
    DiskBuilder shortTail;
    shortTail.Name("DORVAK TEST");
    for (int r = 1; r <= 2; ++r) {
        Sector s = PatternSector(0, 0, r, 3, 0);
        s.count = 9;
        shortTail.AddSector(0, s);
    }
    shortTail.Tail(Bytes(8, 0)).TrackOffset(1, shortTail.TrackStart(0) + 32);

    struct Case {
        const char* what;
        Bytes image;
        std::map<int, std::string> lines;  // the lines of these tracks, exactly
    };
    std::vector<std::array<int, 3>> six21;
    for (int r = 1; r <= 5; ++r) {
        six21.push_back({10, 1, r});
    }
    six21.push_back({11, 0, 1});
    const Case cases[] = {
        {"track 20 starts inside track 19", into19.Build(),
         {{19, TrackLine(19, {{9, 1, 1}, {9, 1, 2}, {9, 1, 3}, {9, 1, 4}, {9, 1, 5}})},
          {20, TrackLine(20, {{9, 1, 4}, {9, 1, 5}, {10, 0, 1}, {10, 0, 2}, {10, 0, 3}})}}},
        {"a count of 0 before track 70", zeroBefore70.Build(),
         {{70, TrackLine(70, {{35, 0, 1}, {35, 0, 2}, {35, 0, 3}, {35, 0, 4}, {35, 0, 5}})}}},
        {"headers that say count 6", countSix.Build(), {{21, TrackLine(21, six21)}, {79, StandardTrackLine(79)}}},
        {"an entry at the last 8 bytes of the file", shortTail.Build(),
         {{0, "track 0 C 0 H 0 sectors 2: (0,0,1,3)=0 (0,0,2,3)=0\n"}, {1, "track 1 C 0 H 1 sectors 0:\n"}}},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        const RunResult run = D88ls({"--all", file.Path()});
        EXPECT_EQ(run.status, 0) << c.what;
        for (const auto& [track, line] : c.lines) {
            EXPECT_EQ(ListedLine(run.out, track), line) << c.what << ": track " << track;
        }
        // Every sector of R 1 to 5 that a search of a listed track returns
        // is listed there, at the place the search found it, without a mark
        // that says a search does not return it.
        const std::vector<ListedSector> listed = ParseListing(run.out);
        D88File reader;
        ASSERT_TRUE(reader.Open(file.Path().c_str()) && reader.SelectDisk(0)) << c.what;
        static unsigned char data[1024];
        for (int track = 0; track < 80; ++track) {
            for (int r = 1; r <= 5; ++r) {
                const SectorSearch search = reader.FindSector({track, track / 2, track % 2, r, 3}, data, sizeof data);
                if (search.end != SearchEnd::kFound) {
                    continue;
                }
                const bool shown = std::any_of(listed.begin(), listed.end(), [&](const ListedSector& s) {
                    return s.track == track && s.position == search.headers - 1 && s.r == r && s.marks.find("shadowed") == std::string::npos &&
                           s.marks.find("count-0") == std::string::npos;
                });
                EXPECT_TRUE(shown) << c.what << ": (" << track / 2 << "," << track % 2 << "," << r << ",3) of track " << track;
            }
        }
    }
}

// A disk header that can no longer be read when its disk is listed (the
// file shrank after it was opened) is told and skipped, and the listing
// says it is not whole. Disk 0 ends in 64 KiB of its own, so nothing the
// listing of disk 0 reads brings disk 1's header into the stream's buffer.
TEST(D88ls, ADiskHeaderThatCannotBeReadIsToldAndSkipped) {
    const Bytes first = StandardDisk(1).Name("ONE").Tail(Bytes(65536, 0)).Build();
    ImageFile file(Concat({first, DiskBuilder().Name("TWO").Build()}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    ASSERT_EQ(image.GetDiskCount(), 2);
    ASSERT_EQ(truncate(file.Path().c_str(), static_cast<off_t>(first.size() + 100)), 0);
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    testing::internal::CaptureStderr();
    const bool whole = WriteListing(out, image, {-1, false, false});
    const std::string err = testing::internal::GetCapturedStderr();
    fclose(out);
    EXPECT_FALSE(whole);
    EXPECT_EQ(err, "d88ls: cannot read the header of disk 1\n");
}

// The text of a listing written in this process.
std::string ListingText(D88File& image, const ListingOptions& options) {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    EXPECT_TRUE(WriteListing(out, image, options));
    fclose(out);
    std::string listing(text, length);
    free(text);
    return listing;
}

// A process that lists again and again (as the page does) gets each
// listing as if it were its first: no walk of an earlier listing is taken
// for one of this one.
TEST(D88ls, EachListingOfAProcessStandsAlone) {
    DiskBuilder shared = StandardDisk(3).Name("D");
    shared.TrackOffset(2, shared.TrackStart(0));
    ImageFile file(shared.Build());
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    const std::string first = ListingText(image, {-1, false, false});
    EXPECT_NE(first.find("track 1 C 0 H 1 sectors 5:"), std::string::npos) << first;
    EXPECT_NE(first.find("track 2 C 1 H 0 same sectors as disk 0 track 0\n"), std::string::npos) << first;
    EXPECT_EQ(ListingText(image, {-1, false, false}), first);
    EXPECT_EQ(ListingText(image, {0, false, false}), first);
}

}  // namespace

namespace {

// A PNG file given as an image: its signature, a header chunk and bytes that
// stand for compressed pixels.
Bytes PngFile() {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0,    0,   0,   40,  0,    0,    0,    40,   8, 2, 0, 0,  0,   0x1D, 0x8E, 0x44, 0x01};
    std::mt19937 random(7);
    for (int i = 0; i < 4800; ++i) {
        png.push_back(static_cast<uint8_t>(random()));
    }
    return png;
}

// A one-sector track (0,0,1,3) with a header's attribute bytes set.
DiskBuilder SectorWith(uint8_t density, uint8_t deleted, uint8_t status) {
    Sector s = PatternSector(0, 0, 1);
    s.density = density;
    s.deleted = deleted;
    s.status = status;
    return DiskBuilder().AddSector(0, s);
}

}  // namespace

// What the reader says of disks, as d88ls shows it: each line asked for is in
// the listing, each line refused is not.
TEST(D88ls, ShowsWhatTheReaderSaysOfADisk) {
    // The first sector holds 2,048 bytes, N 3, and the file ends 1,500 bytes into it.
    Bytes cutOff = DiskBuilder().AddSector(0, PatternSector(0, 0, 1, 3, 2048)).Build();
    cutOff.resize(cutOff.size() - 548);
    struct Case {
        const char* what;
        Bytes image;
        std::vector<std::string> lines;    // each in the listing, a whole line
        std::vector<std::string> refused = {};  // each in no line
        bool all = false;
    };
    const Case cases[] = {
        {"a sector cut off by the file's end", cutOff,
         {"track 0 C 0 H 0 sectors 1: (0,0,1,3)=2048+cut-off", "warning size-past-file"}},
        {"three layouts on the plan's tracks", ThreeLayoutDisk().Build(),
         {"verdict other-layout: the plan's tracks hold 16 sectors of 128 bytes (N 0) on 4 tracks, 10 sectors of 256 "
          "bytes (N 1) on 4, 26 sectors of 256 bytes (N 1) on 4"}},
        {"a two-sided disk whose media byte says 1DD", StandardDisk(80).MediaType(0x40).Build(),
         {"warning two-sided-numbering", "verdict cut-layout", StandardTrackLine(1).substr(0, StandardTrackLine(1).size() - 1),
          StandardTrackLine(79).substr(0, StandardTrackLine(79).size() - 1)},
         {"off-track"}},
        {"a disk of the cut's layout numbered one track a cylinder", OneTrackACylinderDisk().MediaType(0x30).Build(),
         {"verdict other-numbering: the plan's tracks hold sectors 1 to 5 of 1024 bytes (N 3)",
          "track 3 C 3 H 0 sectors 5: (3,0,1,3) (3,0,2,3) (3,0,3,3) (3,0,4,3) (3,0,5,3)"},
         {"off-track", "warning"}},
        {"single density", SectorWith(0x40, 0, 0).Build(), {"track 0 C 0 H 0 sectors 1: (0,0,1,3)+single-density"}},
        {"high density", SectorWith(0x01, 0, 0).Build(), {"track 0 C 0 H 0 sectors 1: (0,0,1,3)+high-density"}},
        {"another density byte", SectorWith(0x22, 0, 0).Build(), {"track 0 C 0 H 0 sectors 1: (0,0,1,3)+density-0x22"}},
        {"the deleted mark and a status", SectorWith(0, 0x10, 0xB0).Build(),
         {"track 0 C 0 H 0 sectors 1: (0,0,1,3)+deleted+data-crc-error"}},
        {"another deleted byte", SectorWith(0x40, 0x01, 0).Build(),
         {"track 0 C 0 H 0 sectors 1: (0,0,1,3)+single-density+deleted-0x01"}},
        {"a PNG file", PngFile(),
         {"disks 1", "the file holds no D88 disk: 4,833 bytes, no track of its first disk holds a sector"},
         {"\ndisk 0", "\ntrack", "\nverdict", "\nwarning"}},
        {"a PNG file, --all", PngFile(), {"verdict no-sector", "warning size-past-file", "warning reserved-not-zero"},
         {}, true},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        std::vector<std::string> args = {file.Path()};
        if (c.all) {
            args.insert(args.begin(), "--all");
        }
        const RunResult run = D88ls(args);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        const std::string listing = "\n" + run.out;
        for (const std::string& line : c.lines) {
            EXPECT_NE(listing.find("\n" + line + "\n"), std::string::npos) << c.what << ": no line " << line;
        }
        for (const std::string& words : c.refused) {
            EXPECT_EQ(listing.find(words), std::string::npos) << c.what << ": " << words;
        }
    }
}

// Tables of 160 entries as writers make them, the first track right after a
// 672-byte header: listed as such, with no track 160 to 163.
TEST(D88ls, A160EntryTableListsNoTrackPast159) {
    for (const auto& [sectors, n] : std::vector<std::pair<int, int>>{{5, 3}, {8, 3}, {9, 2}, {16, 1}, {26, 0}}) {
        ImageFile file(RegularDisk(80, sectors, n).ShortTable().Build());
        const RunResult run = D88ls({"--all", file.Path()});
        const std::string what = std::to_string(sectors) + " sectors of N " + std::to_string(n);
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_NE(run.out.find(" track-table 160\n"), std::string::npos) << what;
        EXPECT_NE(run.out.find("\ntrack 79 C 39 H 1 sectors " + std::to_string(sectors) + ":"), std::string::npos) << what;
        for (int track = 80; track < kTrackCount; ++track) {
            EXPECT_EQ(run.out.find("\ntrack " + std::to_string(track) + " "), std::string::npos) << what << ": " << track;
        }
    }
}

// A file with no disk gets dorvak's words, its size's noun agreeing with it.
TEST(D88ls, TheSizeOfAFileWithNoDiskAgreesWithItsNoun) {
    for (const auto& [size, words] : std::vector<std::pair<size_t, std::string>>{{0, "0 bytes"}, {1, "1 byte"}, {2, "2 bytes"}}) {
        ImageFile file(Bytes(size, 0));
        const std::string line = "the file holds no D88 disk: " + words + ", shorter than a disk header (688 bytes)";
        EXPECT_EQ(D88ls({file.Path()}).out, "disks 0\n" + line + "\n") << size;
        const RunResult json = D88ls({"--json", file.Path()});
        EXPECT_NE(json.out.find("\"noDisk\":\"" + words + ", shorter"), std::string::npos) << size << json.out;
    }
}

// "--" ends the options: an image whose name starts with "-" follows it.
TEST(D88ls, DoubleDashEndsTheOptions) {
    TempDir dir;
    WriteFile(dir.File("-x.d88"), Concat({StandardDisk(2).Build(), StandardDisk(1).Name("TWO").Build()}));
    auto run = [&dir](const std::vector<std::string>& args) {
        RunResult result = RunProgram("DORVAK_LS_BIN", D88LS_BUILT_BINARY, args, dir.Path());
        result.out = FromConsoleText(result.out);
        return result;
    };
    const RunResult second = run({"--", "-x.d88", "1"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out.substr(0, 27), "disks 2\ndisk 1 name \"TWO\" m");
    EXPECT_EQ(run({"--json", "--", "-x.d88"}).status, 0);
    EXPECT_EQ(run({"--", "--json", "-x.d88"}).status, 2) << "--json after -- is an image name";
    EXPECT_EQ(run({"-x.d88"}).status, 2) << "an option";
    EXPECT_EQ(run({"--"}).status, 2);
}
