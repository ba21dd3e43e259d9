// d88ls end to end: the built binary lists images the tests build, and its
// output and exit status are compared exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "program.h"

namespace {

RunResult D88ls(const std::vector<std::string>& args) {
    TempDir work;
    return RunProgram("DORVAK_LS_BIN", D88LS_BUILT_BINARY, args, work.Path());
}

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
    const std::string oneLines = "disk 0 name \"ONE\" media 0x10 2DD write-protect no size 11088 offset 0\n" +
                                 StandardTrackLine(0) + StandardTrackLine(1);
    const std::string secondLines = "disk 1 name \"TWO\" media 0x20 2HD write-protect yes size 960 offset 11088\n"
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
    marked.TrackOffset(2, 0x7FFFFFFF);

    struct Case {
        const char* what;
        Bytes image;
        std::vector<std::string> extraArgs;
        std::string out;
    };
    const Case cases[] = {
        {"one disk", oneDisk.Build(), {}, "disks 1\n" + oneLines},
        {"several disks", two, {}, "disks 2\n" + oneLines + secondLines},
        {"one disk of several", two, {"1"}, "disks 2\n" + secondLines},
        {"missing track", missingTrack.Build(), {},
         "disks 1\ndisk 0 name \"GAP\" media 0x30 1D write-protect no size 11088 offset 0\n" + StandardTrackLine(0) +
             StandardTrackLine(2)},
        {"short sector and off-track ID", shortAndOff.Build(), {},
         "disks 1\ndisk 0 name \"ODD\" media 0x40 1DD write-protect 0x01 size 3312 offset 0\n"
         "track 0 C 0 H 0 sectors 2: (0,0,1,3) (0,0,2,3)=512\n"
         "track 1 C 0 H 1 sectors 2 off-track: (0,1,1,2) (7,1,2,2)\n"},
        {"marks, odd name, entries that are not followed", marked.Build(), {},
         "disks 1\ndisk 0 name \"N\\x83t\\x22\\x5C\\x0A\" media 0x99 unknown write-protect no size 2320 offset 0\n"
         "track 0 C 0 H 0 sectors 6: (0,0,1,1)+deleted (0,0,1,1)+id-crc-error (0,0,1,1)+data-crc-error "
         "(0,0,1,1)+deleted+no-address-mark (0,0,1,1)+no-data-mark (0,0,1,1)+status-0x05\n"
         "track 1 C 0 H 1 entry 0x00000150 inside the disk header, not followed\n"
         "track 2 C 1 H 0 entry 0x7FFFFFFF past the end of the disk, not followed\n"},
        {"empty file", {}, {}, "disks 0\n"},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        std::vector<std::string> args = {file.Path()};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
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
    ASSERT_EQ(lines.size(), 2 + kCutPlanTracks.size());
    for (size_t i = 0; i < kCutPlanTracks.size(); ++i) {
        int t = kCutPlanTracks[i];
        std::string head = "track " + std::to_string(t) + " C " + std::to_string(t / 2) + " H " +
                           std::to_string(t % 2) + " sectors 65535" + (t == 3 ? ":" : " off-track:");
        EXPECT_EQ(lines[2 + i].substr(0, head.size()), head);
    }
}

TEST(D88ls, CommandLine) {
    ImageFile file(StandardDisk(1).Build());
    const std::string usage =
        "Usage: d88ls [--help] IMAGE [DISK]\n"
        "Lists every disk of the D88 file IMAGE, or only disk DISK (0 is the first):\n"
        "name, media type, write protection, size and offset of each disk, and each\n"
        "present track with its sector IDs (C,H,R,N) in stored order.\n";
    TempDir dir;
    const std::string missing = dir.File("missing.d88");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{}, 2, "", usage},
        {{"-v", file.Path()}, 2, "", usage},
        {{file.Path(), "0", "1"}, 2, "", usage},
        {{file.Path(), "x"}, 2, "", usage},
        {{file.Path(), "-1"}, 2, "", usage},
        {{file.Path(), ""}, 2, "", usage},
        {{file.Path(), "99999999999"}, 2, "", usage},
        {{missing}, 1, "", "d88ls: cannot open " + missing + ": No such file or directory\n"},
        {{file.Path(), "1"}, 1, "", "d88ls: " + file.Path() + " has no disk 1 (it holds 1)\n"},
    };
    for (const Case& c : cases) {
        RunResult run = D88ls(c.args);
        std::string what = c.args.empty() ? "no arguments" : c.args[0];
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
    }
}

}  // namespace
