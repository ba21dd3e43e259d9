// dorvak end to end: the built binary cuts images the tests build, in a fresh
// working directory, and everything it leaves is compared byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "program.h"

namespace {

struct SectorRef {
    int c, h, r;
};

// What each file holds on a well-formed disk: the sectors its run reads, and
// the slice of them that is written.
struct PlannedFile {
    const char* name;
    std::vector<SectorRef> sectors;
    int skip;
    int length;
};

const std::vector<PlannedFile> kPlan = {
    {"DRIVER", {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}}, 0, 4096},
    {"IPL", {{2, 1, 1}}, 768, 256},
    {"MUS00", {{1, 1, 5}, {2, 0, 1}}, 0, 2048},
    {"MUS01", {{6, 0, 1}, {6, 0, 2}}, 0, 2048},
    {"MUS02", {{6, 0, 3}, {6, 0, 4}}, 0, 2048},
    {"MUS03", {{9, 1, 5}, {10, 0, 1}, {10, 0, 2}, {10, 0, 3}}, 0, 4096},
    {"MUS04", {{11, 0, 1}, {11, 0, 2}}, 0, 2048},
    {"MUS05", {{11, 0, 3}, {11, 0, 4}}, 0, 2048},
    {"MUS06", {{11, 1, 1}, {11, 1, 2}}, 0, 2048},
    {"MUS07", {{16, 0, 4}, {16, 0, 5}}, 0, 2048},
    {"MUS08", {{19, 1, 1}}, 0, 1024},
    {"MUS09", {{19, 1, 2}, {19, 1, 3}}, 0, 2048},
    {"MUS10", {{19, 1, 4}, {19, 1, 5}}, 0, 2048},
    {"MUS11", {{35, 0, 1}, {35, 0, 2}}, 0, 2048},
    {"MUS12", {{36, 1, 4}, {36, 1, 5}}, 0, 2048},
};

using Files = std::map<std::string, Bytes>;

// The fifteen files cut from a StandardDisk whose sectors hold `fill`.
Files WellFormedFiles(const std::function<Bytes(int, int, int)>& fill = [](int c, int h, int r) {
    return PatternData(c, h, r);
}) {
    Files files;
    for (const PlannedFile& f : kPlan) {
        Bytes run;
        for (const SectorRef& s : f.sectors) {
            Bytes data = fill(s.c, s.h, s.r);
            run.insert(run.end(), data.begin(), data.end());
        }
        files[f.name] = Bytes(run.begin() + f.skip, run.begin() + f.skip + f.length);
    }
    return files;
}

std::string ProgressLines() {
    std::string out;
    for (const PlannedFile& f : kPlan) {
        out += std::string("cutting ... ") + f.name + "\n";
    }
    return ConsoleText(out);
}

std::vector<std::string> PlanNames() {
    std::vector<std::string> names;
    for (const PlannedFile& f : kPlan) {
        names.push_back(f.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// The image lives in a folder of its own beside the working directory, and is
// named by a path relative to it.
struct Cut {
    TempDir root;
    std::string work = root.File("work");
    RunResult run;

    Cut() {
        mkdir(root.File("image").c_str(), 0700);
        mkdir(work.c_str(), 0700);
    }

    // Cuts `image` after `prepare` has set up the working directory.
    explicit Cut(const Bytes& image, const std::function<void(const std::string&)>& prepare = nullptr) : Cut() {
        WriteFile(root.File("image/disk.d88"), image);
        if (prepare) {
            prepare(work);
        }
        Run("disk.d88");
    }

    void Run(const std::string& imageName) { RunOn("../image/" + imageName); }

    // Runs dorvak on `path`, as given, from the working directory.
    void RunOn(const std::string& path, const Stdout& out = kCapturedStdout, RunAs as = RunAs::kTestUser,
               std::vector<std::pair<std::string, std::string>> env = {}) {
        env.emplace_back("LC_ALL", "C");
        run = RunProgram("DORVAK_BIN", DORVAK_BUILT_BINARY, {path}, work, env, out, as);
    }

    Bytes Output(const std::string& name) const { return ReadFile(work + "/" + name); }
};

// True when the program runs through a launcher (Wine, valgrind), which has
// needs of its own: descriptors, and a standard error to write to.
bool RunsThroughALauncher() {
    const char* launcher = std::getenv("DORVAK_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

struct CutCase {
    const char* what;
    Bytes image;
    Files changed;    // files that differ from the well-formed cut
    std::string err;  // standard error, "\n" line ends
};

void ExpectCut(const CutCase& c) {
    Cut cut(c.image);
    EXPECT_EQ(cut.run.status, c.err.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(cut.run.out, ProgressLines()) << c.what;
    EXPECT_EQ(cut.run.err, ConsoleText(c.err)) << c.what;
    Files expected = WellFormedFiles();
    for (const auto& [name, bytes] : c.changed) {
        expected[name] = bytes;
    }
    for (const auto& [name, bytes] : expected) {
        EXPECT_EQ(cut.Output(name), bytes) << c.what << ": " << name;
    }
    // Nothing but the fifteen files, and nothing beside the image.
    EXPECT_EQ(ListFolder(cut.work), PlanNames()) << c.what;
    EXPECT_EQ(ListFolder(cut.root.File("image")), std::vector<std::string>{"disk.d88"}) << c.what;
}

TEST(CutPlan, WellFormedImage) {
    Bytes ipl = PatternData(2, 1, 1);
    EXPECT_EQ(WellFormedFiles()["IPL"], Bytes(ipl.begin() + 768, ipl.end()));
    ExpectCut({"well-formed", StandardDisk(80).Build(), {}, ""});
}

TEST(CutPlan, TracksPast2GiB) {
    // The disk's sectors lie 3 GiB into a sparse file: a 32-bit build must
    // still reach them with 64-bit offsets.
    const uint32_t base = 0xC0000000u;
    DiskBuilder standard = StandardDisk(80);
    Bytes whole = standard.Build();
    DiskBuilder header = DiskBuilder().Name("FAR").DiskSize(0xFFFFFFFFu);
    for (int t = 0; t < 80; ++t) {
        header.TrackOffset(t, base + standard.TrackStart(t));
    }
    Cut cut;
    std::string path = cut.root.File("image/far.d88");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    Bytes head = header.Build();
    ASSERT_EQ(fwrite(head.data(), 1, head.size(), f), head.size());
    ASSERT_EQ(fseeko(f, static_cast<off_t>(base) + 0x2B0, SEEK_SET), 0);
    ASSERT_EQ(fwrite(whole.data() + 0x2B0, 1, whole.size() - 0x2B0, f), whole.size() - 0x2B0);
    ASSERT_EQ(fclose(f), 0);

    cut.Run("far.d88");
    EXPECT_EQ(cut.run.status, 0);
    EXPECT_EQ(cut.run.err, "");
    for (const auto& [name, bytes] : WellFormedFiles()) {
        EXPECT_EQ(cut.Output(name), bytes) << name;
    }
}

TEST(CutPlan, OnlyTheFirstDiskIsCut) {
    // The second disk has the same layout but other bytes in every sector.
    DiskBuilder other;
    for (int t = 0; t < 80; ++t) {
        for (int r = 1; r <= 5; ++r) {
            Sector s = PatternSector(t / 2, t % 2, r);
            for (uint8_t& b : s.data) {
                b = static_cast<uint8_t>(~b);
            }
            other.AddSector(t, s);
        }
    }
    ExpectCut({"two disks", Concat({StandardDisk(80).Build(), other.Build()}), {}, ""});
    // And the first disk decides even when it is the damaged one.
    Cut cut(Concat({Bytes(0x2B0, 0), StandardDisk(80).Build()}));
    EXPECT_EQ(cut.run.status, 1);
    EXPECT_EQ(cut.Output("DRIVER"), Zeros(4096));
}

// The sample with track 70's entry at the end of the file, which is also
// the end of the disk: inside the disk, and nothing there to read.
Bytes AtTheEnd() {
    const size_t size = StandardDisk(80).Build().size();
    return StandardDisk(80).TrackOffset(70, static_cast<uint32_t>(size)).Build();
}

TEST(CutPlan, DamageIsReportedAndZeroFilled) {
    Bytes whole = StandardDisk(80).Build();
    DiskBuilder standard = StandardDisk(80);
    // Sector (36, 1, 4) of track 73 is cut off 300 bytes into its data.
    const size_t truncatedAt = standard.TrackStart(73) + 3 * 1040 + 16 + 300;
    // Right after the first sector of track 73: a search for its R 4 reads one header.
    const size_t afterFirstSector = standard.TrackStart(73) + 1040;

    Sector shortSector = PatternSector(11, 0, 4, 3, 512);
    Sector wrongN = PatternSector(16, 0, 5, 2, 1024);
    // Track 22 with sector (11, 0, 4), which MUS05 reads, given a status byte.
    auto track22With = [](uint8_t status, int size = 1024, uint8_t deleted = 0) {
        Sector marked = PatternSector(11, 0, 4, 3, size);
        marked.status = status;
        marked.deleted = deleted;
        return StandardDiskWithTrack(22, {PatternSector(11, 0, 1), PatternSector(11, 0, 2), PatternSector(11, 0, 3),
                                          marked, PatternSector(11, 0, 5)})
            .Build();
    };
    Sector idError = PatternSector(1, 1, 2);
    idError.status = 0xA0;
    Sector idError3 = PatternSector(1, 1, 3);
    idError3.status = 0xA0;
    Sector idError4 = PatternSector(1, 1, 4);
    idError4.status = 0xB0;
    // MUS00 reads (1,1,5) of track 3 and (2,0,1) of track 4, both marked here.
    DiskBuilder twoMarkedDisk;
    for (int track = 0; track < 80; ++track) {
        for (int r = 1; r <= 5; ++r) {
            Sector sector = PatternSector(track / 2, track % 2, r);
            if ((track == 3 && r == 5) || (track == 4 && r == 1)) {
                sector.status = 0xB0;
            }
            twoMarkedDisk.AddSector(track, sector);
        }
    }
    const Bytes twoMarked = twoMarkedDisk.Build();
    const std::string mus05Marked = "dorvak: MUS05: sector (11,0,4,3) of track 22 is marked ";
    const CutCase cases[] = {
        {"missing sector (6, 0, 2)",
         StandardDiskWithTrack(12, {PatternSector(6, 0, 1), PatternSector(6, 0, 3), PatternSector(6, 0, 4), PatternSector(6, 0, 5)}).Build(),
         {{"MUS01", Concat({PatternData(6, 0, 1), Zeros(1024)})}},
         "dorvak: MUS01: sector (6,0,2,3) of track 12 not found: not among the track's 4 sectors\n"},
        {"512-byte sector where 1,024 are expected",
         StandardDiskWithTrack(22, {PatternSector(11, 0, 1), PatternSector(11, 0, 2), PatternSector(11, 0, 3), shortSector, PatternSector(11, 0, 5)}).Build(),
         {{"MUS05", Concat({PatternData(11, 0, 3), PatternData(11, 0, 4, 512), Zeros(512)})}},
         "dorvak: MUS05: sector (11,0,4,3) of track 22 came up short: 512 of 1024 bytes\n"},
        {"wrong N",
         StandardDiskWithTrack(32, {PatternSector(16, 0, 1), PatternSector(16, 0, 2), PatternSector(16, 0, 3), PatternSector(16, 0, 4), wrongN}).Build(),
         {{"MUS07", Concat({PatternData(16, 0, 4), Zeros(1024)})}},
         "dorvak: MUS07: sector (16,0,5,3) of track 32 not found: not among the track's 5 sectors\n"},
        {"missing track 4, read by two cuts",
         StandardDiskWithTrack(4, {}).Build(),
         {{"MUS00", Concat({PatternData(1, 1, 5), Zeros(1024)})}},
         "dorvak: MUS00: sector (2,0,1,3) of track 4 not found: the disk has no such track\n"},
        // IPL is bytes 768 to 1023 of its sector: of a sector of 100 bytes,
        // nothing reaches the file.
        {"IPL sector of 100 bytes",
         StandardDiskWithTrack(5, {PatternSector(2, 1, 1, 3, 100), PatternSector(2, 1, 2), PatternSector(2, 1, 3),
                                   PatternSector(2, 1, 4), PatternSector(2, 1, 5)}).Build(),
         {{"IPL", Zeros(256)}},
         "dorvak: IPL: sector (2,1,1,3) of track 5 came up short: 100 of 1024 bytes\n"},
        {"IPL sector missing",
         StandardDiskWithTrack(5, {PatternSector(2, 1, 2)}).Build(),
         {{"IPL", Zeros(256)}},
         "dorvak: IPL: sector (2,1,1,3) of track 5 not found: not among the track's 1 sector\n"},
        {"count 0 in the second header of track 12",
         CountZeroDisk().Build(),
         {{"MUS01", Concat({PatternData(6, 0, 1), Zeros(1024)})}, {"MUS02", Zeros(2048)}},
         "dorvak: MUS01: sector (6,0,2,3) of track 12 not found: sector header 2 of the track has a sector count "
         "of 0, which ends the search\n"
         "dorvak: MUS02: sector (6,0,3,3) of track 12 not found: sector header 2 of the track has a sector count "
         "of 0, which ends the search\n"},
        {"sector with no data",
         StandardDiskWithTrack(22, {PatternSector(11, 0, 1), PatternSector(11, 0, 2), PatternSector(11, 0, 3), PatternSector(11, 0, 4, 3, 0), PatternSector(11, 0, 5)}).Build(),
         {{"MUS05", Concat({PatternData(11, 0, 3), Zeros(1024)})}},
         "dorvak: MUS05: sector (11,0,4,3) of track 22 came up short: 0 of 1024 bytes\n"},
        {"track 12's entry inside the disk header, followed to its sectors", InsideHeaderDisk().Build(), {}, ""},
        // An error status is told; the bytes are the image's all the same.
        {"data CRC error", track22With(0xB0), {},
         mus05Marked + "data-crc-error; its bytes are as the image stores them\n"},
        {"a status without a name, in capital hex", track22With(0xAB), {},
         mus05Marked + "status-0xAB; its bytes are as the image stores them\n"},
        {"ID CRC error in the second sector of DRIVER",
         StandardDiskWithTrack(3, {PatternSector(1, 1, 1), idError, PatternSector(1, 1, 3), PatternSector(1, 1, 4),
                                   PatternSector(1, 1, 5)}).Build(),
         {},
         "dorvak: DRIVER: sector (1,1,2,3) of track 3 is marked id-crc-error; its bytes are as the image stores them\n"},
        {"three marked sectors in DRIVER: one line, and how many more",
         StandardDiskWithTrack(3, {PatternSector(1, 1, 1), idError, idError3, idError4, PatternSector(1, 1, 5)}).Build(),
         {},
         "dorvak: DRIVER: sector (1,1,2,3) of track 3 is marked id-crc-error; its bytes are as the image stores them "
         "(and 2 more marked sectors)\n"},
        {"two marked sectors in MUS00, across tracks", twoMarked, {},
         "dorvak: MUS00: sector (1,1,5,3) of track 3 is marked data-crc-error; its bytes are as the image stores them "
         "(and 1 more marked sector)\n"},
        {"a marked sector that also comes up short", track22With(0xF0, 512),
         {{"MUS05", Concat({PatternData(11, 0, 3), PatternData(11, 0, 4, 512), Zeros(512)})}},
         mus05Marked + "no-data-mark; its bytes are as the image stores them\n"
         "dorvak: MUS05: sector (11,0,4,3) of track 22 came up short: 512 of 1024 bytes\n"},
        // Deleted data is no error: nothing is told, and the run succeeds.
        {"deleted data in the status byte", track22With(0x10), {}, ""},
        {"deleted data in the deleted mark", track22With(0x00, 1024, 0x10), {}, ""},
        {"an error status outside the plan", StandardDiskWithTrack(60, {idError}).Build(), {}, ""},
        {"an image that ends after one sector of the last track",
         Bytes(whole.begin(), whole.begin() + static_cast<long>(afterFirstSector)),
         {{"MUS12", Zeros(2048)}},
         "dorvak: MUS12: sector (36,1,4,3) of track 73 not found: the image ends after 1 sector header of the track\n"},
        {"a track entry past the end of the disk",
         StandardDisk(80).TrackOffset(70, static_cast<uint32_t>(StandardDisk(80).Build().size()) + 16).Build(),
         {{"MUS11", Zeros(2048)}},
         "dorvak: MUS11: sector (35,0,1,3) of track 70 not found: the track's entry lies past the end of the disk\n"},
        {"a track entry at the very end of the file", AtTheEnd(),
         {{"MUS11", Zeros(2048)}},
         "dorvak: MUS11: sector (35,0,1,3) of track 70 not found: the image ends after 0 sector headers of the track\n"},
        {"truncated image",
         Bytes(whole.begin(), whole.begin() + static_cast<long>(truncatedAt)),
         {{"MUS12", Concat({PatternData(36, 1, 4, 300), Zeros(1024 + 724)})}},
         "dorvak: MUS12: sector (36,1,4,3) of track 73 came up short: 300 of 1024 bytes, cut off by the end of the image\n"},
    };
    for (const CutCase& c : cases) {
        ExpectCut(c);
    }
}

// Standard error when not one cut finds its first sector, each for `why`.
std::string NothingFound(const std::string& why) {
    const char* firstSectors[] = {"DRIVER: sector (1,1,1,3) of track 3", "IPL: sector (2,1,1,3) of track 5",
                                  "MUS00: sector (1,1,5,3) of track 3", "MUS01: sector (6,0,1,3) of track 12",
                                  "MUS02: sector (6,0,3,3) of track 12", "MUS03: sector (9,1,5,3) of track 19",
                                  "MUS04: sector (11,0,1,3) of track 22", "MUS05: sector (11,0,3,3) of track 22",
                                  "MUS06: sector (11,1,1,3) of track 23", "MUS07: sector (16,0,4,3) of track 32",
                                  "MUS08: sector (19,1,1,3) of track 39", "MUS09: sector (19,1,2,3) of track 39",
                                  "MUS10: sector (19,1,4,3) of track 39", "MUS11: sector (35,0,1,3) of track 70",
                                  "MUS12: sector (36,1,4,3) of track 73"};
    std::string err;
    for (const char* first : firstSectors) {
        err += std::string("dorvak: ") + first + " not found: " + why + "\n";
    }
    return err;
}

TEST(CutPlan, NothingFoundGivesZeroFilesAndFifteenReports) {
    Files zeros;
    for (const PlannedFile& f : kPlan) {
        zeros[f.name] = Zeros(static_cast<size_t>(f.length));
    }
    // A file that holds no disk says so once, after the fifteen lines.
    const std::string noDisk = "dorvak: ../image/disk.d88 holds no D88 disk: ";
    const std::string noSector = "no track of its first disk holds a sector\n";
    // Track entries that lead only to the end of the file, or past the disk.
    const Bytes entriesToNothing = DiskBuilder().TrackOffset(0, 688).TrackOffset(3, 0x7FFFFFFF).Build();
    const CutCase nothing[] = {
        {"empty file", {}, zeros,
         NothingFound("the disk has no such track") + noDisk + "0 bytes, shorter than a disk header (688 bytes)\n"},
        {"a file one byte short of a disk header", Bytes(687, 0x89), zeros,
         NothingFound("the disk has no such track") + noDisk + "687 bytes, shorter than a disk header (688 bytes)\n"},
        {"header only", DiskBuilder().Build(), zeros, NothingFound("the disk has no such track") + noDisk + "688 bytes, " + noSector},
        {"2,056 bytes of zeros: 64 disks of size 0", Bytes(2056, 0), zeros,
         NothingFound("the disk has no such track") + noDisk + "2,056 bytes, " + noSector},
    };
    for (const CutCase& c : nothing) {
        ExpectCut(c);
    }
    Cut toNothing(entriesToNothing);
    EXPECT_EQ(toNothing.run.err.substr(toNothing.run.err.rfind("dorvak: ../")), ConsoleText(noDisk + "688 bytes, " + noSector));
    // Every track of the plan is 2 MiB of headers that never end the walk.
    ExpectCut({"worst case for the walk", WorstCaseImage(), zeros,
               NothingFound("the search gave up after 65535 sector headers")});
}

// A disk of 80 tracks of `sectors` sectors R 1 up, each of size code n, with
// its own C and H; the first `otherTracks` of the plan's tracks hold that
// layout and the rest hold the cut's own.
Bytes LayoutDisk(int sectors, int n, size_t otherTracks = kCutPlanTracks.size(), int firstR = 1) {
    const std::vector<int> others(kCutPlanTracks.begin(), kCutPlanTracks.begin() + static_cast<long>(otherTracks));
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        const bool other = std::find(others.begin(), others.end(), t) != others.end();
        if (!other) {
            for (int r = 1; r <= 5; ++r) {
                disk.AddSector(t, PatternSector(t / 2, t % 2, r));
            }
            continue;
        }
        for (int r = firstR; r < firstR + sectors; ++r) {
            disk.AddSector(t, PatternSector(t / 2, t % 2, r, n, 128 << n));
        }
    }
    return disk.Name("DORVAK TEST").Build();
}

// The plan's tracks in two other layouts: the first `first` of them 16
// sectors of 256 bytes, the rest 9 of 512.
Bytes TwoLayouts(size_t first) {
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        const auto at = std::find(kCutPlanTracks.begin(), kCutPlanTracks.end(), t);
        const bool plan = at != kCutPlanTracks.end();
        const bool early = plan && static_cast<size_t>(at - kCutPlanTracks.begin()) < first;
        const int sectors = !plan ? 5 : early ? 16 : 9;
        const int n = !plan ? 3 : early ? 1 : 2;
        for (int r = 1; r <= sectors; ++r) {
            disk.AddSector(t, PatternSector(t / 2, t % 2, r, n, 128 << n));
        }
    }
    return disk.Build();
}

// Each of the plan's tracks in a layout of its own: 6 + T sectors of 256
// bytes on track T (9 on track 3, the first the plan reads).
Bytes EachItsOwnLayout() {
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        const bool plan = std::find(kCutPlanTracks.begin(), kCutPlanTracks.end(), t) != kCutPlanTracks.end();
        const int sectors = plan ? 6 + t : 5;
        const int n = plan ? 1 : 3;
        for (int r = 1; r <= sectors; ++r) {
            disk.AddSector(t, PatternSector(t / 2, t % 2, r, n, 128 << n));
        }
    }
    return disk.Build();
}

// The first `regular` of the plan's tracks hold 9 sectors of 512 bytes, the
// others R 1, 2 and 4 of them, which is no one layout.
Bytes NineOf512AndGaps(size_t regular) {
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        const auto at = std::find(kCutPlanTracks.begin(), kCutPlanTracks.end(), t);
        if (at == kCutPlanTracks.end()) {
            for (int r = 1; r <= 5; ++r) {
                disk.AddSector(t, PatternSector(t / 2, t % 2, r));
            }
            continue;
        }
        const bool gaps = static_cast<size_t>(at - kCutPlanTracks.begin()) >= regular;
        for (int r = 1; r <= 9; ++r) {
            if (!gaps || r == 1 || r == 2 || r == 4) {
                disk.AddSector(t, PatternSector(t / 2, t % 2, r, 2, 512));
            }
        }
    }
    return disk.Build();
}

TEST(CutPlan, AnotherLayoutIsToldAsSuch) {
    Files zeros;
    for (const PlannedFile& f : kPlan) {
        zeros[f.name] = Zeros(static_cast<size_t>(f.length));
    }
    ExpectCut({"16 sectors of 256 bytes", LayoutDisk(16, 1), zeros,
               NothingFound("not among the track's 16 sectors") +
                   "dorvak: the plan's tracks hold 16 sectors of 256 bytes (N 1); the cut reads sectors 1 to 5 of "
                   "1024 bytes (N 3): this is probably not the disk dorvak cuts\n"});

    // The closing line, or none, when the cut fell short on other disks.
    const std::string tail = ConsoleText(": this is probably not the disk dorvak cuts\n");
    struct Case {
        const char* what;
        Bytes image;
        std::string line;  // the closing line, "" for none
    };
    const size_t planTracks = kCutPlanTracks.size();
    const Case cases[] = {
        {"26 sectors of 128 bytes", LayoutDisk(26, 0),
         ConsoleText("dorvak: the plan's tracks hold 26 sectors of 128 bytes (N 0); the cut reads sectors 1 to 5 of 1024 "
                     "bytes (N 3)") + tail},
        // Where the plan's tracks hold more than one layout, each is named
        // with the tracks that hold it, most first.
        {"9 sectors of 512 bytes on most of the plan's tracks", LayoutDisk(9, 2, planTracks / 2 + 1),
         ConsoleText("dorvak: the plan's tracks hold 9 sectors of 512 bytes (N 2) on 7 tracks, sectors 1 to 5 of 1024 "
                     "bytes (N 3) on 5; the cut reads sectors 1 to 5 of 1024 bytes (N 3)") + tail},
        {"on only half of them", LayoutDisk(9, 2, planTracks / 2), ""},
        // Sectors that differ from the cut's only in R are told by their R.
        {"sectors R 0 to 4 of 1024 bytes", LayoutDisk(5, 3, planTracks, 0),
         ConsoleText("dorvak: the plan's tracks hold sectors 0 to 4 of 1024 bytes (N 3); the cut reads sectors 1 to 5 of "
                     "1024 bytes (N 3)") + tail},
        // The cut's layout takes in R 1 to 5: R 2 to 6, or only 1 to 4, is another.
        {"sectors R 2 to 6 of 1024 bytes", LayoutDisk(5, 3, planTracks, 2),
         ConsoleText("dorvak: the plan's tracks hold sectors 2 to 6 of 1024 bytes (N 3); the cut reads sectors 1 to 5 of "
                     "1024 bytes (N 3)") + tail},
        // Five sectors of another size are told by their count and size.
        {"5 sectors of 512 bytes", LayoutDisk(5, 2),
         ConsoleText("dorvak: the plan's tracks hold 5 sectors of 512 bytes (N 2); the cut reads sectors 1 to 5 of 1024 "
                     "bytes (N 3)") + tail},
        {"4 sectors R 1 to 4 of 1024 bytes", LayoutDisk(4, 3),
         ConsoleText("dorvak: the plan's tracks hold 4 sectors of 1024 bytes (N 3); the cut reads sectors 1 to 5 of "
                     "1024 bytes (N 3)") + tail},
        // Of two other layouts, the one more tracks hold first; on a tie, the first track's.
        {"7 tracks of 9 x 512 and 5 of 16 x 256", TwoLayouts(5),
         ConsoleText("dorvak: the plan's tracks hold 9 sectors of 512 bytes (N 2) on 7 tracks, 16 sectors of 256 bytes "
                     "(N 1) on 5; the cut reads sectors 1 to 5 of 1024 bytes (N 3)") + tail},
        {"6 tracks of each, the first of 16 x 256", TwoLayouts(6),
         ConsoleText("dorvak: the plan's tracks hold 16 sectors of 256 bytes (N 1) on 6 tracks, 9 sectors of 512 bytes "
                     "(N 2) on 6; the cut reads sectors 1 to 5 of 1024 bytes (N 3)") + tail},
        {"three layouts on four tracks each", ThreeLayoutDisk().Build(),
         ConsoleText("dorvak: the plan's tracks hold 16 sectors of 128 bytes (N 0) on 4 tracks, 10 sectors of 256 bytes "
                     "(N 1) on 4, 26 sectors of 256 bytes (N 1) on 4; the cut reads sectors 1 to 5 of 1024 bytes (N 3)") +
             tail},
        {"every track a layout of its own, in the order of the tracks", EachItsOwnLayout(),
         ConsoleText("dorvak: the plan's tracks hold 9 sectors of 256 bytes (N 1) on 1 track, 11 sectors of 256 bytes "
                     "(N 1) on 1, 10 sectors of 256 bytes (N 1) on 1, 18 sectors of 256 bytes (N 1) on 1, 25 sectors of "
                     "256 bytes (N 1) on 1, 26 sectors of 256 bytes (N 1) on 1, 28 sectors of 256 bytes (N 1) on 1, 29 "
                     "sectors of 256 bytes (N 1) on 1, 38 sectors of 256 bytes (N 1) on 1, 45 sectors of 256 bytes (N 1) "
                     "on 1, 76 sectors of 256 bytes (N 1) on 1, 79 sectors of 256 bytes (N 1) on 1; the cut reads sectors "
                     "1 to 5 of 1024 bytes (N 3)") + tail},
        {"8 tracks of 9 x 512 and 4 of no one layout", NineOf512AndGaps(8),
         ConsoleText("dorvak: the plan's tracks hold 9 sectors of 512 bytes (N 2) on 8 tracks, and no one layout on 4; "
                     "the cut reads sectors 1 to 5 of 1024 bytes (N 3)") + tail},
        {"a damaged disk of the cut's layout", CountZeroDisk().Build(), ""},
        {"no disk at all", {}, ""},
        {"headers that never end a walk", WorstCaseImage(), ""},
    };
    for (const Case& c : cases) {
        Cut cut(c.image);
        EXPECT_EQ(cut.run.status, 1) << c.what;
        const std::string& err = cut.run.err;
        const size_t last = err.rfind('\n', err.size() - 2);
        const std::string lastLine = err.substr(last == std::string::npos ? 0 : last + 1);
        if (c.line.empty()) {
            EXPECT_EQ(err.find(tail), std::string::npos) << c.what << ": " << lastLine;
        } else {
            EXPECT_EQ(lastLine, c.line) << c.what;
            EXPECT_EQ(err.find(tail), err.size() - tail.size()) << c.what << ": one such line";
        }
    }
}

// Disks whose headers number the tracks otherwise than the cut reads them:
// one track a cylinder (track T as C T, H 0) on single- and two-sided media,
// which the cut cannot read and says so once, after the damage lines; and a
// two-sided disk whose media byte says 1DD, which the cut reads whole.
TEST(CutPlan, ANumberingOfOneTrackACylinderIsToldOnce) {
    const std::string numbering = ConsoleText(
        "dorvak: the plan's tracks hold the sectors the cut reads, but the disk numbers its tracks one a cylinder "
        "(track T as C T, H 0); the cut reads track T as C T / 2, H T mod 2\n");
    auto oneACylinder = [](uint8_t media) { return OneTrackACylinderDisk().MediaType(media).Build(); };
    struct Case {
        const char* what;
        Bytes image;
        bool whole;
    };
    const Case cases[] = {
        {"1D, one track a cylinder", oneACylinder(0x30), false},
        {"2D, one track a cylinder", oneACylinder(0x00), false},
        {"two-sided, its media byte 1DD", StandardDisk(80).MediaType(0x40).Build(), true},
    };
    for (const Case& c : cases) {
        Cut cut(c.image);
        EXPECT_EQ(cut.run.status, c.whole ? 0 : 1) << c.what;
        EXPECT_EQ(cut.run.out, ProgressLines()) << c.what;
        if (c.whole) {
            EXPECT_EQ(cut.run.err, "") << c.what;
            continue;
        }
        const std::string& err = cut.run.err;
        EXPECT_EQ(err.find(numbering), err.size() - numbering.size()) << c.what << ": once, last";
        EXPECT_NE(err.find("dorvak: MUS12: sector (36,1,4,3) of track 73 not found: not among the track's 5 sectors"),
                  std::string::npos)
            << c.what;
    }
}

TEST(CutPlan, TracksThatHoldMoreSectorsOfTheCutsSizeAreItsLayout) {
    // The commonest PC-98 layout: 8 sectors of 1,024 bytes a track, 77
    // cylinders of 2 heads. The cut reads R 1 to 5 of each track whole and
    // has nothing to say.
    DiskBuilder disk;
    for (int t = 0; t < 154; ++t) {
        for (int r = 1; r <= 8; ++r) {
            disk.AddSector(t, PatternSector(t / 2, t % 2, r));
        }
    }
    ExpectCut({"8 sectors of 1024 bytes", disk.Build(), {}, ""});
    // Damaged, it is judged a damaged disk of the cut's layout: no layout line.
    DiskBuilder damaged = disk;
    damaged.TrackOffset(12, 0);
    Cut cut(damaged.Build());
    EXPECT_EQ(cut.run.status, 1);
    EXPECT_EQ(cut.run.err.find("probably not the disk"), std::string::npos) << cut.run.err;
}

TEST(CutPlan, ExistingFilesAreTruncatedAndOverwritten) {
    Cut cut(StandardDisk(80).Build(), [](const std::string& work) {
        for (const PlannedFile& f : kPlan) {
            WriteFile(work + "/" + f.name, Bytes(10000, 0x55));
        }
    });
    EXPECT_EQ(cut.run.status, 0);
    EXPECT_EQ(cut.run.err, "");
    for (const auto& [name, bytes] : WellFormedFiles()) {
        EXPECT_EQ(cut.Output(name), bytes) << name;
    }
}

TEST(CutPlan, OutputThatCannotBeCreatedIsReportedAndTheRestGoOn) {
    // A directory of the same name stops even root from creating the file.
    Cut cut(StandardDisk(80).Build(), [](const std::string& work) { mkdir((work + "/MUS03").c_str(), 0700); });
    EXPECT_EQ(cut.run.status, 1);
    EXPECT_EQ(cut.run.out, ProgressLines());
    // In the same words on every build.
    EXPECT_EQ(cut.run.err, ConsoleText("dorvak: cannot create MUS03: Is a directory\n"));
    for (const auto& [name, bytes] : WellFormedFiles()) {
        if (name != "MUS03") {
            EXPECT_EQ(cut.Output(name), bytes) << name;
        }
    }
}

TEST(CutPlan, FailedWriteIsReported) {
    if (TargetIsWindows() || access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/full";
    }
    // A 2 KiB piece stays in the stream's buffer until the flush before its
    // close fails; a 4 KiB one fills the buffer, and its write itself fails.
    for (const char* name : {"MUS04", "DRIVER"}) {
        Cut cut(StandardDisk(80).Build(), [name](const std::string& work) {
            ASSERT_EQ(symlink("/dev/full", (work + "/" + name).c_str()), 0);
        });
        EXPECT_EQ(cut.run.status, 1) << name;
        EXPECT_EQ(cut.run.out, ProgressLines()) << name;
        EXPECT_EQ(cut.run.err, std::string("dorvak: cannot write ") + name + ": No space left on device\n") << name;
        EXPECT_EQ(cut.Output("MUS05"), WellFormedFiles()["MUS05"]) << name;
    }
}

TEST(CutPlan, ACloseThatFailsIsAFailedWrite) {
    if (TargetIsWindows()) {
        GTEST_SKIP() << "the close is made to fail by a library preloaded into a native run";
    }
    // The data is written and flushed; only the close says it failed, as a
    // network file system's may. Its own reason is told, not an earlier one.
    Cut cut;
    WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
    const std::string mark = cut.root.File("close-failed");
    cut.RunOn("../image/disk.d88", kCapturedStdout, RunAs::kTestUser,
              {{"LD_PRELOAD", FAILING_CLOSE_LIBRARY}, {"DORVAK_FAILING_CLOSE", "MUS03"},
               {"DORVAK_FAILED_CLOSE_MARK", mark}});
    if (access(mark.c_str(), F_OK) != 0) {
        GTEST_SKIP() << "the preloaded close was not reached (a sanitizer's own takes its place)";
    }
    EXPECT_EQ(cut.run.status, 1);
    EXPECT_EQ(cut.run.out, ProgressLines());
    EXPECT_EQ(cut.run.err, "dorvak: cannot write MUS03: Input/output error\n");
    for (const auto& [name, bytes] : WellFormedFiles()) {
        EXPECT_EQ(cut.Output(name), bytes) << name;
    }
}

// Fifteen earlier files that a refused run must leave as they are.
void FillWithEarlierFiles(const std::string& work) {
    for (const PlannedFile& f : kPlan) {
        WriteFile(work + "/" + f.name, Bytes(100, 0x55));
    }
}

TEST(CutPlan, ImageThatIsNotARegularFileIsRefused) {
    const std::string openFailure =
        "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
        "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
    struct Case {
        const char* what;
        std::function<std::string(const std::string& root)> make;  // gives the path to cut
        bool posixOnly;
    };
    const Case cases[] = {
        {"a directory", [](const std::string& root) { return root + "/image"; }, false},
        {"a link to a directory",
         [](const std::string& root) {
             symlink((root + "/image").c_str(), (root + "/dir-link").c_str());
             return root + "/dir-link";
         },
         true},
        {"/dev/null", [](const std::string&) { return std::string("/dev/null"); }, true},
        {"a FIFO with no writer",
         [](const std::string& root) {
             mkfifo((root + "/fifo").c_str(), 0600);
             return root + "/fifo";
         },
         true},
    };
    for (const Case& c : cases) {
        if (c.posixOnly && TargetIsWindows()) {
            continue;
        }
        Cut cut;
        FillWithEarlierFiles(cut.work);
        cut.RunOn(c.make(cut.root.Path()));
        EXPECT_EQ(cut.run.status, 1) << c.what;
        EXPECT_EQ(cut.run.out, "") << c.what;
        EXPECT_EQ(cut.run.err, ConsoleText(openFailure)) << c.what;
        EXPECT_EQ(ListFolder(cut.work), PlanNames()) << c.what;
        for (const PlannedFile& f : kPlan) {
            EXPECT_EQ(cut.Output(f.name), Bytes(100, 0x55)) << c.what << ": " << f.name;
        }
    }
}

TEST(CutPlan, TheImageIsNeverOverwritten) {
    const Bytes image = StandardDisk(80).Build();
    // How the output name `name` reaches the image, and which path dorvak is given.
    enum class Reach { kIsTheImage, kSymbolicLink, kHardLink };
    struct Case {
        const char* what;
        const char* name;
        Reach reach;
        bool cutThroughName;  // dorvak is given `name`, not the image's own path
        const char* also = nullptr;  // a second output name, a symbolic link to the image
        int descriptorLimit = 0;     // the most descriptors dorvak may hold
    };
    const Case cases[] = {
        {"the image is named MUS05", "MUS05", Reach::kIsTheImage, true},
        {"DRIVER is a symbolic link to the image", "DRIVER", Reach::kSymbolicLink, false},
        {"IPL is a hard link to the image", "IPL", Reach::kHardLink, false},
        {"the image is cut through the link MUS12", "MUS12", Reach::kSymbolicLink, true},
        // Each refused output is closed again: with six descriptors, one is
        // left for the outputs after the image's.
        {"DRIVER and IPL link to the image, six descriptors", "DRIVER", Reach::kSymbolicLink, false, "IPL", 6},
    };
    // Puts the image in place for a case and gives the path to cut.
    auto place = [&image](const Cut& cut, const Case& c) {
        const std::string named = cut.work + "/" + c.name;
        const std::string own = cut.root.File("image/disk.d88");
        WriteFile(c.reach == Reach::kIsTheImage ? named : own, image);
        if (c.reach == Reach::kSymbolicLink) {
            symlink("../image/disk.d88", named.c_str());
        } else if (c.reach == Reach::kHardLink) {
            link(own.c_str(), named.c_str());
        }
        if (c.also != nullptr) {
            symlink("../image/disk.d88", (cut.work + "/" + c.also).c_str());
        }
        return c.cutThroughName ? std::string(c.name) : std::string("../image/disk.d88");
    };
    for (const Case& c : cases) {
        // A launcher (Wine, valgrind) needs descriptors of its own.
        if (c.descriptorLimit > 0 && (TargetIsWindows() || RunsThroughALauncher())) {
            continue;
        }
        Cut cut;
        cut.RunOn(place(cut, c), Stdout{Stdout::kCaptured, "", c.descriptorLimit});
        EXPECT_EQ(cut.run.status, 1) << c.what;
        EXPECT_EQ(cut.run.out, ProgressLines()) << c.what;
        std::string err = std::string("dorvak: ") + c.name + ": not written, it is the image being cut\n";
        if (c.also != nullptr) {
            err += std::string("dorvak: ") + c.also + ": not written, it is the image being cut\n";
        }
        EXPECT_EQ(cut.run.err, ConsoleText(err)) << c.what;
        for (const auto& [name, bytes] : WellFormedFiles()) {
            const bool isImage = name == c.name || (c.also != nullptr && name == c.also);
            EXPECT_EQ(cut.Output(name), isImage ? image : bytes) << c.what << ": " << name;
        }
        EXPECT_EQ(ListFolder(cut.work), PlanNames()) << c.what;
    }
}

// `dorvak IMG >> IMG`: a standard stream that is the image stops the run
// before any cut, so that not a byte lands in the image.
TEST(CutPlan, AStandardStreamThatIsTheImageStopsTheRun) {
    if (TargetIsWindows()) {
        // Wine gives no file information for a standard handle it was
        // started with, so the Windows build cannot be checked here.
        GTEST_SKIP() << "Wine cannot tell which file an inherited standard handle is";
    }
    struct Case {
        const char* what;
        Stdout::Kind kind;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"standard output", Stdout::kAppendedTo, "", "dorvak: standard output is the image being cut\n"},
        {"standard error", Stdout::kErrorAppendedTo, "dorvak: standard error is the image being cut\n", ""},
        {"both", Stdout::kBothAppendedTo, "", ""},
    };
    const Bytes image = StandardDisk(80).Build();
    for (const Case& c : cases) {
        Cut cut;
        const std::string path = cut.root.File("image/disk.d88");
        WriteFile(path, image);
        cut.RunOn("../image/disk.d88", Stdout{c.kind, path});
        EXPECT_EQ(cut.run.status, 1) << c.what;
        EXPECT_EQ(cut.run.out, ConsoleText(c.out)) << c.what;
        EXPECT_EQ(cut.run.err, ConsoleText(c.err)) << c.what;
        EXPECT_EQ(ReadFile(path), image) << c.what;
        EXPECT_TRUE(ListFolder(cut.work).empty()) << c.what;
    }
}

// `dorvak IMG > DRIVER` and the like: an output that a standard stream
// writes to is not written, one line on the other stream says so, and every
// other file is cut as usual; the stream's own file keeps what the stream
// wrote into it.
TEST(CutPlan, AStandardStreamIsNeverAnOutput) {
    if (TargetIsWindows()) {
        GTEST_SKIP() << "Wine cannot tell which file an inherited standard handle is";
    }
    // MUS05's second sector holds 512 bytes, and MUS12's second is missing.
    DiskBuilder damaged;
    for (int t = 0; t < 80; ++t) {
        for (int r = 1; r <= 5; ++r) {
            if (!(t == 73 && r == 5)) {
                damaged.AddSector(t, PatternSector(t / 2, t % 2, r, 3, t == 22 && r == 4 ? 512 : 1024));
            }
        }
    }
    const Bytes images[] = {StandardDisk(80).Build(), damaged.Build()};
    struct Case {
        const char* what;
        Stdout::Kind kind;
        const char* name;  // the output the stream writes to
        bool linked;       // the stream is opened through a link to it
        int image;         // 0 whole, 1 damaged
        std::string before;  // what the file holds before the run
        const char* stream;
    };
    const Case cases[] = {
        {"> DRIVER", Stdout::kToFile, "DRIVER", false, 0, "", "standard output"},
        {">> IPL", Stdout::kAppendedTo, "IPL", false, 0, "earlier lines\n", "standard output"},
        {"1<> MUS05, a file cut short", Stdout::kReadWriteOn, "MUS05", false, 1, "", "standard output"},
        {"> a link to MUS08", Stdout::kToFile, "MUS08", true, 0, "", "standard output"},
        {"2> MUS11, damage lines after it", Stdout::kErrorToFile, "MUS11", false, 1, "", "standard error"},
        {"2> MUS05, a file cut short", Stdout::kErrorToFile, "MUS05", false, 1, "", "standard error"},
        // Both streams write the one file: the refusal has nowhere else to go.
        {">> DRIVER 2>&1", Stdout::kBothAppendedTo, "DRIVER", false, 0, "earlier lines\n", "both streams"},
    };
    for (const Case& c : cases) {
        // The same cut with the streams captured, for the files and the lines.
        const Cut plain(images[c.image]);
        Cut cut;
        WriteFile(cut.root.File("image/disk.d88"), images[c.image]);
        const std::string file = cut.work + "/" + c.name;
        WriteFile(file, Bytes(c.before.begin(), c.before.end()));
        const std::string link = cut.root.File("link");
        if (c.linked) {
            ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
        }
        cut.RunOn("../image/disk.d88", Stdout{c.kind, c.linked ? link : file});
        EXPECT_EQ(cut.run.status, 1) << c.what;
        const std::string told = std::string("dorvak: not writing ") + c.name + ": it is " + c.stream + "\n";
        const bool isOutput = std::string(c.stream) == "standard output";
        // The other stream has the line; the stream's file holds what it wrote.
        const std::string written(reinterpret_cast<const char*>(cut.Output(c.name).data()), cut.Output(c.name).size());
        if (c.kind == Stdout::kBothAppendedTo) {
            EXPECT_EQ(written, c.before + plain.run.out) << c.what;
        } else if (isOutput) {
            // The line among the damage lines, where the cut of its file is.
            std::string err = cut.run.err;
            const size_t at = err.find(told);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << err;
            err.erase(at, told.size());
            EXPECT_EQ(err, plain.run.err) << c.what;
            EXPECT_EQ(written, c.before + plain.run.out) << c.what;
        } else {
            const std::string cutting = std::string("cutting ... ") + c.name + "\n";
            std::string out = plain.run.out;
            out.insert(out.find(cutting) + cutting.size(), told);
            EXPECT_EQ(cut.run.out, out) << c.what;
            EXPECT_EQ(written, plain.run.err) << c.what;
        }
        for (const std::string& name : PlanNames()) {
            if (name != c.name) {
                EXPECT_EQ(cut.Output(name), plain.Output(name)) << c.what << ": " << name;
            }
        }
    }
}

// No build writes into a FIFO or a device as if it were a file: the Windows
// build, which would lose the bytes, refuses any output that is not a regular
// file, in the words the native build gives a FIFO with no reader.
TEST(CutPlan, AFifoOrADeviceIsNoOutputOnWindows) {
    if (!TargetIsWindows()) {
        GTEST_SKIP() << "the native build writes a FIFO that is read, and a device, as such";
    }
    struct Case {
        const char* what;
        std::function<void(const std::string& work)> prepare;
        const char* name;
    };
    const Case cases[] = {
        {"a FIFO no one reads", [](const std::string& work) { mkfifo((work + "/MUS08").c_str(), 0600); }, "MUS08"},
        {"a character device", [](const std::string& work) { symlink("/dev/null", (work + "/MUS09").c_str()); }, "MUS09"},
    };
    for (const Case& c : cases) {
        Cut cut(StandardDisk(80).Build(), c.prepare);
        EXPECT_EQ(cut.run.status, 1) << c.what;
        EXPECT_EQ(cut.run.out, ProgressLines()) << c.what;
        EXPECT_EQ(cut.run.err, ConsoleText(std::string("dorvak: cannot create ") + c.name + ": No such device or address\n"))
            << c.what;
        for (const auto& [name, bytes] : WellFormedFiles()) {
            if (name != c.name) {
                EXPECT_EQ(cut.Output(name), bytes) << c.what << ": " << name;
            }
        }
    }
}

// The same for the Windows build, under Wine: a standard handle that Wine
// hands on from Linux tells no file, so the redirections are a Windows
// shell's own (cmd /c "dorvak.exe IMAGE > DRIVER").
TEST(CutPlan, AStandardStreamIsNeverAnOutputOnWindows) {
    if (!TargetIsWindows()) {
        GTEST_SKIP() << "the Windows build, through a Windows shell";
    }
    std::vector<std::string> command = ProgramCommand("DORVAK_BIN", DORVAK_BUILT_BINARY, {});
    std::string exe = "Z:" + command.back();
    std::replace(exe.begin(), exe.end(), '/', '\\');
    command.pop_back();
    struct Case {
        const char* redirection;
        const char* name;
        const char* stream;
    };
    const Case cases[] = {{"> DRIVER", "DRIVER", "standard output"},
                          {">> IPL", "IPL", "standard output"},
                          {"2> MUS11", "MUS11", "standard error"}};
    for (const Case& c : cases) {
        Cut cut;
        WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
        std::vector<std::string> args = command;
        args.insert(args.end(), {"cmd", "/c", exe + " ..\\image\\disk.d88 " + c.redirection});
        cut.run = RunCommand(args, cut.work, {{"LC_ALL", "C"}});
        EXPECT_EQ(cut.run.status, 1) << c.redirection;
        const std::string told = ConsoleText(std::string("dorvak: not writing ") + c.name + ": it is " + c.stream + "\n");
        const std::string other = std::string(c.stream) == "standard output" ? cut.run.err : cut.run.out;
        EXPECT_NE(other.find(told), std::string::npos) << c.redirection << ": " << other;
        for (const auto& [name, bytes] : WellFormedFiles()) {
            if (name != c.name) {
                EXPECT_EQ(cut.Output(name), bytes) << c.redirection << ": " << name;
            }
        }
        // The stream's file holds what the stream wrote, and no piece.
        const Bytes held = cut.Output(c.name);
        EXPECT_NE(held, WellFormedFiles()[c.name]) << c.redirection;
    }
}

TEST(CutPlan, TheFolderNeverHangsARunOrLosesAWrite) {
    if (TargetIsWindows()) {
        GTEST_SKIP() << "FIFOs and symbolic links";
    }
    struct Case {
        const char* what;
        std::function<void(const std::string& work)> prepare;
        std::string err;
        std::vector<std::string> unread;  // names not to read back (a FIFO blocks)
    };
    const Case cases[] = {
        {"DRIVER is a FIFO that no one reads",
         [](const std::string& work) { mkfifo((work + "/DRIVER").c_str(), 0600); },
         "dorvak: cannot create DRIVER: No such device or address\n",
         {"DRIVER"}},
        {"IPL is a link to a FIFO that no one reads",
         [](const std::string& work) {
             mkfifo((work + "/../fifo").c_str(), 0600);
             symlink("../fifo", (work + "/IPL").c_str());
         },
         "dorvak: cannot create IPL: No such device or address\n",
         {"IPL"}},
        // Any name that reaches an earlier output is refused; the identity
        // tests show every kind of link. One that is there before the run,
        // and one whose file the run itself creates:
        {"MUS04 is a link to DRIVER, which the run creates",
         [](const std::string& work) { symlink("DRIVER", (work + "/MUS04").c_str()); },
         "dorvak: MUS04: not written, it is the file DRIVER was written to\n",
         {"MUS04"}},
        {"MUS01 is a link to MUS02, which does not exist yet",
         [](const std::string& work) { symlink("MUS02", (work + "/MUS01").c_str()); },
         "dorvak: cannot create MUS01: it is a link to a file that does not exist, not followed\n",
         {"MUS01"}},
        {"MUS01 and MUS02 are links to one file X",
         [](const std::string& work) {
             WriteFile(work + "/../X", Bytes(100, 0x55));
             symlink("../X", (work + "/MUS01").c_str());
             symlink("../X", (work + "/MUS02").c_str());
         },
         "dorvak: MUS02: not written, it is the file MUS01 was written to\n",
         {"MUS02"}},
    };
    for (const Case& c : cases) {
        Cut cut(StandardDisk(80).Build(), c.prepare);
        EXPECT_EQ(cut.run.status, 1) << c.what;
        EXPECT_EQ(cut.run.out, ProgressLines()) << c.what;
        EXPECT_EQ(cut.run.err, c.err) << c.what;
        // Every other file holds its own piece, the earlier one of a link included.
        for (const auto& [name, bytes] : WellFormedFiles()) {
            if (std::find(c.unread.begin(), c.unread.end(), name) == c.unread.end()) {
                EXPECT_EQ(cut.Output(name), bytes) << c.what << ": " << name;
            }
        }
    }
}

// DRIVER is a FIFO whose reader is slow: the pipe holds one page and a byte
// is already in it, so the 4,096 bytes of DRIVER must wait for the reader.
// The open that never waits must leave the writes that do.
TEST(CutPlan, AFifoWithASlowReaderGetsEveryByte) {
    if (TargetIsWindows()) {
        GTEST_SKIP() << "FIFOs";
    }
    Cut cut;
    WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
    const std::string fifo = cut.work + "/DRIVER";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fcntl(fd, F_SETPIPE_SZ, 4096), 4096);
    ASSERT_EQ(write(fd, "x", 1), 1);
    Bytes got;
    std::thread reader([fd, &got] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        unsigned char buffer[4096];
        while (got.size() < 1 + 4096 && std::chrono::steady_clock::now() < deadline) {
            pollfd ready = {fd, POLLIN, 0};
            if (poll(&ready, 1, 100) == 1) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    got.insert(got.end(), buffer, buffer + n);
                }
            }
        }
    });
    cut.Run("disk.d88");
    reader.join();
    close(fd);
    EXPECT_EQ(cut.run.err, "");
    EXPECT_EQ(cut.run.status, 0);
    EXPECT_EQ(got, Concat({Bytes{'x'}, WellFormedFiles().at("DRIVER")}));
}

TEST(CutPlan, AsAnOrdinaryUser) {
    if (TargetIsWindows()) {
        GTEST_SKIP() << "runs the program as another user";
    }
    const Bytes image = StandardDisk(80).Build();
    struct Case {
        const char* what;
        std::function<std::string(const Cut& cut)> prepare;  // gives the path to cut
        std::string err;
        std::vector<std::string> files;  // the names in the folder afterwards
        std::map<std::string, Bytes> kept;  // files left as they were
    };
    std::string noFolder;
    for (const PlannedFile& f : kPlan) {
        noFolder += std::string("dorvak: cannot create ") + f.name + ": Permission denied\n";
    }
    const Case cases[] = {
        {"a folder the user may not write",
         [](const Cut& cut) {
             chmod(cut.work.c_str(), 0555);
             return std::string("../image/disk.d88");
         },
         noFolder, {}, {}},
        {"a read-only MUS03 already there",
         [](const Cut& cut) {
             WriteFile(cut.work + "/MUS03", Bytes(100, 0x55));
             chmod((cut.work + "/MUS03").c_str(), 0444);
             return std::string("../image/disk.d88");
         },
         "dorvak: cannot create MUS03: Permission denied\n", PlanNames(), {{"MUS03", Bytes(100, 0x55)}}},
        {"a read-only image named MUS05, cut through that name",
         [&image](const Cut& cut) {
             WriteFile(cut.work + "/MUS05", image);
             chmod((cut.work + "/MUS05").c_str(), 0444);
             return std::string("MUS05");
         },
         "dorvak: MUS05: not written, it is the image being cut\n", PlanNames(), {{"MUS05", image}}},
    };
    for (const Case& c : cases) {
        Cut cut;
        WriteFile(cut.root.File("image/disk.d88"), image);
        chmod(cut.root.Path().c_str(), 0755);
        chmod(cut.root.File("image").c_str(), 0755);
        chmod(cut.root.File("image/disk.d88").c_str(), 0644);
        chmod(cut.work.c_str(), 0777);
        cut.RunOn(c.prepare(cut), kCapturedStdout, RunAs::kOrdinaryUser);
        EXPECT_EQ(cut.run.status, 1) << c.what;
        EXPECT_EQ(cut.run.out, ProgressLines()) << c.what;
        EXPECT_EQ(cut.run.err, c.err) << c.what;
        EXPECT_EQ(ListFolder(cut.work), c.files) << c.what;
        for (const auto& [name, bytes] : WellFormedFiles()) {
            if (std::find(c.files.begin(), c.files.end(), name) != c.files.end()) {
                const auto kept = c.kept.find(name);
                EXPECT_EQ(cut.Output(name), kept != c.kept.end() ? kept->second : bytes) << c.what << ": " << name;
            }
        }
    }
}

TEST(CutPlan, AFileOfAnotherDeviceWithTheImagesNumberIsNotTheImage) {
    // Two fresh tmpfs mounts, in a mount namespace of the test's own, give
    // their first files the same inode number: MUS05, a link to the one that
    // is not the image, is an ordinary output and is written.
    if (TargetIsWindows() || geteuid() != 0) {
        GTEST_SKIP() << "needs root for a mount namespace";
    }
    Cut cut;
    WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
    const std::string script =
        "cd \"$1\" && shift && mkdir a b && mount -t tmpfs none a && mount -t tmpfs none b || exit 77\n"
        "cp image/disk.d88 a/disk.d88 && echo other >b/other\n"
        "[ \"$(stat -c %i a/disk.d88)\" = \"$(stat -c %i b/other)\" ] || exit 77\n"
        "ln -s ../b/other work/MUS05 && cd work && exec \"$@\"\n";
    std::vector<std::string> command = {"unshare", "--mount", "sh", "-c", script, "sh", cut.root.Path()};
    for (const std::string& word : ProgramCommand("DORVAK_BIN", DORVAK_BUILT_BINARY, {"../a/disk.d88"})) {
        command.push_back(word);
    }
    const RunResult run = ::Run(command, cut.root.Path(), {});
    if (run.status == 77 || run.err.rfind("unshare:", 0) == 0) {
        GTEST_SKIP() << "no mount namespace here: " << run.err;
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(CutPlan, AnImageOfAnyName) {
    // ゲーム.d88 in a folder ディスク. (Wine turns the argument into UTF-16
    // rightly under a UTF-8 locale.)
    Cut cut;
    const std::string folder = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF";
    ASSERT_EQ(mkdir(cut.root.File(folder).c_str(), 0700), 0);
    const std::string name = folder + "/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88";
    ASSERT_TRUE(WriteFile(cut.root.File(name), StandardDisk(80).Build()));
    cut.run = RunProgram("DORVAK_BIN", DORVAK_BUILT_BINARY, {"../" + name}, cut.work,
                         {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}});
    EXPECT_EQ(cut.run.status, 0);
    EXPECT_EQ(cut.run.err, "");
    EXPECT_EQ(cut.run.out, ProgressLines());
    for (const auto& [file, bytes] : WellFormedFiles()) {
        EXPECT_EQ(cut.Output(file), bytes) << file;
    }
}

bool LauncherIsSet() {
    const char* launcher = std::getenv("DORVAK_LAUNCHER");
    return launcher != nullptr && launcher[0] != '\0';
}

TEST(CutPlan, AReaderThatGoesAwayEndsTheRunQuietly) {
    // As `dorvak IMAGE | head -1` when head has quit: every file is cut,
    // nothing is said, and the status is 1, however standard output is
    // buffered (the C library's stdbuf hook sets it, as `stdbuf -oL` does).
    const char* const stdbuf = "/usr/libexec/coreutils/libstdbuf.so";
    struct Case {
        const char* what;
        const char* buffering;  // _STDBUF_O, or nullptr for the C library's own
    };
    const Case cases[] = {{"buffered as the C library does", nullptr},
                          {"line-buffered", "L"},
                          {"unbuffered", "0"}};
    for (const Case& c : cases) {
        if (c.buffering != nullptr &&
            (TargetIsWindows() || access(stdbuf, R_OK) != 0 || LauncherIsSet())) {
            continue;  // needs glibc's stdbuf hook, and no launcher that preloads its own
        }
        Cut cut;
        WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
        std::vector<std::pair<std::string, std::string>> env;
        if (c.buffering != nullptr) {
            env = {{"LD_PRELOAD", stdbuf}, {"_STDBUF_O", c.buffering}};
        }
        cut.RunOn("../image/disk.d88", Stdout{Stdout::kBrokenPipe, ""}, RunAs::kTestUser, env);
        EXPECT_EQ(cut.run.err, "") << c.what;
        EXPECT_EQ(cut.run.signal, 0) << c.what;
        EXPECT_EQ(cut.run.status, 1) << c.what;
        for (const auto& [name, bytes] : WellFormedFiles()) {
            EXPECT_EQ(cut.Output(name), bytes) << c.what << ": " << name;
        }
    }
}

// A full file system: each file that does not fit says so and the run
// fails, on every platform (on Windows the close after a failed flush
// returns 0, so the flush itself is checked). The cut goes into a small
// tmpfs mounted in a mount namespace of its own; that takes root. A Windows
// server process left from an earlier run would open files outside the
// namespace, so it is stopped first.
TEST(CutPlan, AFullFileSystemIsReported) {
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) {
        GTEST_SKIP() << "mounts a small tmpfs in a mount namespace, which takes root and unshare";
    }
    Cut cut;
    // A mount namespace of its own needs a system that lets one be made
    // private (not, say, a chroot whose root is no mount point).
    if (::Run({"unshare", "-m", "--propagation", "private", "true"}, cut.work, {}).status != 0) {
        GTEST_SKIP() << "no private mount namespace can be made here";
    }
    WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
    const std::string script =
        "mount -t tmpfs -o size=16k tmpfs . 2>/dev/null || exit 125; cd . || exit 125; "
        "if [ \"$DORVAK_TARGET\" = windows ]; then wineserver -k 2>/dev/null; fi; exec \"$@\"";
    std::vector<std::string> command = {"unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh"};
    for (const std::string& word : ProgramCommand("DORVAK_BIN", DORVAK_BUILT_BINARY, {cut.root.File("image/disk.d88")})) {
        command.push_back(word);
    }
    const RunResult run = ::Run(command, cut.work, {{"LC_ALL", "C"}});
    if (run.status == 125) {
        GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, ProgressLines());
    // The first files fit and the folder is gone with the namespace: which
    // did not is told by the lines, one per file, in plan order.
    std::string expected;
    bool full = false;
    for (const PlannedFile& f : kPlan) {
        const std::string line = std::string("dorvak: cannot write ") + f.name + ": No space left on device\n";
        full = full || FromConsoleText(run.err).find(line) != std::string::npos;
        if (full) {
            expected += line;
        }
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(run.err, ConsoleText(expected));
    EXPECT_EQ(expected.find("DRIVER"), std::string::npos);
}

// A standard stream that cannot be written costs no file: a lost progress
// line is told and fails the run, and a closed standard error is no image,
// nor any other file's place.
TEST(CutPlan, AStandardStreamThatCannotBeWrittenCostsNoFile) {
    if (TargetIsWindows() || access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/full and a descriptor that can be closed";
    }
    struct Case {
        const char* what;
        Stdout streams;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"standard output is /dev/full", {Stdout::kToFile, "/dev/full"}, 1, "",
         "dorvak: cannot write standard output: No space left on device\n"},
        {"standard output is closed", {Stdout::kClosed, ""}, 1, "", "dorvak: cannot write standard output: Bad file descriptor\n"},
        {"standard error is closed", {Stdout::kErrorClosed, ""}, 0, ProgressLines(), ""},
    };
    for (const Case& c : cases) {
        // A launcher (valgrind) needs standard error of its own.
        if (c.streams.kind == Stdout::kErrorClosed && RunsThroughALauncher()) {
            continue;
        }
        Cut cut;
        WriteFile(cut.root.File("image/disk.d88"), StandardDisk(80).Build());
        cut.RunOn("../image/disk.d88", c.streams);
        EXPECT_EQ(cut.run.status, c.status) << c.what;
        EXPECT_EQ(cut.run.out, c.out) << c.what;
        EXPECT_EQ(cut.run.err, c.err) << c.what;
        for (const auto& [name, bytes] : WellFormedFiles()) {
            EXPECT_EQ(cut.Output(name), bytes) << c.what << ": " << name;
        }
        EXPECT_EQ(ListFolder(cut.work), PlanNames()) << c.what;
    }
}

}  // namespace

namespace {

// The sample with the sectors of track 3 replaced by `sectors`.
Bytes WithTrack3(const std::vector<Sector>& sectors) { return StandardDiskWithTrack(3, sectors).Build(); }

// The sample, but track 73, the last in the file, ends `headers` whole
// sector headers in (its entry at the file's end for 0).
Bytes EndingInTrack73(int headers) {
    DiskBuilder disk = StandardDisk(74);
    Bytes image = disk.Build();
    image.resize(disk.TrackStart(73) + static_cast<size_t>(headers) * (16 + 1024));
    return image;
}

// The sample with `marked` of DRIVER's sectors marked data-crc-error.
Bytes DriverMarked(int marked) {
    std::vector<Sector> track3;
    for (int r = 1; r <= 5; ++r) {
        track3.push_back(PatternSector(1, 1, r));
        track3.back().status = r <= marked ? 0xB0 : 0;
    }
    return WithTrack3(track3);
}

// The plan's tracks in layouts of `sectors` sectors of 256 bytes, the
// first `first` tracks of one sector more.
Bytes PlanTracksOf(int sectors, size_t first) {
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        const auto at = std::find(kCutPlanTracks.begin(), kCutPlanTracks.end(), t);
        const bool plan = at != kCutPlanTracks.end();
        const int count = !plan ? 5 : static_cast<size_t>(at - kCutPlanTracks.begin()) < first ? sectors + 1 : sectors;
        for (int r = 1; r <= count; ++r) {
            disk.AddSector(t, PatternSector(t / 2, t % 2, r, plan ? 1 : 3, plan ? 256 : 1024));
        }
    }
    return disk.Build();
}

}  // namespace

// Every message with a count, at counts of 0, 1 and 2: its noun agrees.
TEST(CutPlan, EveryCountAgreesWithItsNoun) {
    struct Case {
        const char* what;
        Bytes image;
        std::string line;  // a whole line of standard error, or its start
    };
    const Case cases[] = {
        {"a file of 0 bytes", Bytes{}, "dorvak: ../image/disk.d88 holds no D88 disk: 0 bytes, shorter"},
        {"a file of 1 byte", Bytes(1, 0), "dorvak: ../image/disk.d88 holds no D88 disk: 1 byte, shorter"},
        {"a file of 2 bytes", Bytes(2, 0), "dorvak: ../image/disk.d88 holds no D88 disk: 2 bytes, shorter"},
        {"a track of 1 sector", WithTrack3({PatternSector(1, 1, 9)}),
         "dorvak: DRIVER: sector (1,1,1,3) of track 3 not found: not among the track's 1 sector\n"},
        {"a track of 2 sectors", WithTrack3({PatternSector(1, 1, 8), PatternSector(1, 1, 9)}),
         "dorvak: DRIVER: sector (1,1,1,3) of track 3 not found: not among the track's 2 sectors\n"},
        {"the image ends at a track's start", EndingInTrack73(0),
         "dorvak: MUS12: sector (36,1,4,3) of track 73 not found: the image ends after 0 sector headers of the track\n"},
        {"the image ends after 1 header", EndingInTrack73(1),
         "dorvak: MUS12: sector (36,1,4,3) of track 73 not found: the image ends after 1 sector header of the track\n"},
        {"the image ends after 2 headers", EndingInTrack73(2),
         "dorvak: MUS12: sector (36,1,4,3) of track 73 not found: the image ends after 2 sector headers of the track\n"},
        {"1 marked sector", DriverMarked(1),
         "dorvak: DRIVER: sector (1,1,1,3) of track 3 is marked data-crc-error; its bytes are as the image stores "
         "them\n"},
        {"2 marked sectors", DriverMarked(2),
         "dorvak: DRIVER: sector (1,1,1,3) of track 3 is marked data-crc-error; its bytes are as the image stores "
         "them (and 1 more marked sector)\n"},
        {"3 marked sectors", DriverMarked(3),
         "dorvak: DRIVER: sector (1,1,1,3) of track 3 is marked data-crc-error; its bytes are as the image stores "
         "them (and 2 more marked sectors)\n"},
        {"tracks of 1 sector", PlanTracksOf(1, 0), "dorvak: the plan's tracks hold 1 sector of 256 bytes (N 1); "},
        {"tracks of 2 sectors, one of 3", PlanTracksOf(2, 1),
         "dorvak: the plan's tracks hold 2 sectors of 256 bytes (N 1) on 11 tracks, 3 sectors of 256 bytes (N 1) on 1; "},
        {"tracks of 1 sector, two of 2", PlanTracksOf(1, 2),
         "dorvak: the plan's tracks hold 1 sector of 256 bytes (N 1) on 10 tracks, 2 sectors of 256 bytes (N 1) on 2; "},
    };
    for (const Case& c : cases) {
        Cut cut(c.image);
        const std::string err = "\n" + FromConsoleText(cut.run.err);
        EXPECT_NE(err.find("\n" + c.line), std::string::npos) << c.what << ":\n" << cut.run.err;
    }
}
