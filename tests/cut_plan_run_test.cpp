// The cut plan run again and again in one process, as the page runs it: each
// run knows only its own image and the files it wrote itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "cut.h"
#include "test_files.h"

using namespace dorvak;

namespace {

// Runs `run` from the folder `work`, its console lines in `out` and `err`.
void RunIn(const std::string& work, const std::function<void()>& run, std::string* out, std::string* err) {
    const std::string outPath = work + "/../out.txt";
    const std::string errPath = work + "/../err.txt";
    char here[4096];
    EXPECT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(chdir(work.c_str()), 0);
    fflush(stdout);
    fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFd, 1);
    dup2(errFd, 2);
    run();
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    for (int fd : {savedOut, savedErr, outFd, errFd}) {
        close(fd);
    }
    EXPECT_EQ(chdir(here), 0);
    const Bytes outBytes = ReadFile(outPath);
    const Bytes errBytes = ReadFile(errPath);
    *out = std::string(outBytes.begin(), outBytes.end());
    *err = std::string(errBytes.begin(), errBytes.end());
}

// Runs the plan on the image at `imagePath` from the folder `work`, its
// console lines in `out` and `err`.
PlanResult RunPlanIn(const std::string& imagePath, const std::string& work, std::string* out, std::string* err) {
    static PlanResult plan;
    D88File image;
    EXPECT_TRUE(image.Open(imagePath.c_str()));
    image.SelectDisk(kPlanDisk);
    image.SetSectorRange(kPlanFirstR, kPlanLastR);
    RunIn(work, [&] {
        OutputFiles outputs(imagePath.c_str());
        RunCutPlan(image, outputs, &plan);
    }, out, err);
    return plan;
}

// An image in a scratch folder, open with disk 0 selected, and an empty
// folder beside it for the cuts.
struct CutBench {
    TempDir root;
    std::string work = root.File("work");
    D88File image;

    explicit CutBench(const Bytes& bytes) {
        const std::string path = root.File("disk.d88");
        EXPECT_TRUE(WriteFile(path, bytes));
        mkdir(work.c_str(), 0700);
        EXPECT_TRUE(image.Open(path.c_str()) && image.SelectDisk(0));
    }

    // Cuts X from (1,1,1,3) of track 3, `skip` and `length` bytes, in the
    // folder for the cuts; its console lines go to `out` and `err`.
    CutResult CutX(int skip, int length, std::string* out, std::string* err) {
        CutResult result{};
        RunIn(work, [&] {
            OutputFiles outputs(nullptr);
            result = CutFile(image, outputs, PlannedCut{"X", {3, 1, 1, 1, 3}, skip, length});
        }, out, err);
        return result;
    }
};

// A cut that does not fit the staging buffer reads and writes nothing, and says so.
TEST(CutFile, ACutMustFitItsBuffer) {
    CutBench bench(StandardDisk(80).Build());
    const std::string& work = bench.work;
    struct Case {
        int skip;
        int length;
        bool fits;
    };
    const Case cases[] = {{0, kStagingBufferSize, true}, {kStagingBufferSize - 1024, 1024, true}, {kStagingBufferSize, 1, false},
                          {1, kStagingBufferSize, false}, {-1, 1024, false}, {0, -1, false}, {0x7fffffff, 0x7fffffff, false}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.skip) + " + " + std::to_string(c.length);
        std::string out;
        std::string err;
        const CutResult result = bench.CutX(c.skip, c.length, &out, &err);
        EXPECT_EQ(result.written, c.fits) << what;
        EXPECT_EQ(ListFolder(work).size(), c.fits ? 1u : 0u) << what;
        EXPECT_EQ(err.empty() || err.find("dorvak: X: ") == 0, true) << what << ": " << err;
        if (!c.fits) {
            EXPECT_EQ(err, "dorvak: X: a cut of " + std::to_string(c.length) + " bytes after " + std::to_string(c.skip) +
                               " does not fit the 409600 bytes it is read into\n")
                << what;
            EXPECT_EQ(out, "") << what;
        }
        std::remove((work + "/X").c_str());
    }
}

// A cut whose run falls short tells the bytes it wanted of the step that
// fell short: a whole sector, or what was left of the cut.
TEST(CutFile, TheDamageLineTellsTheBytesWanted) {
    CutBench bench(StandardDiskWithTrack(3, {PatternSector(1, 1, 1, 3, 512)}).Build());
    const std::string& work = bench.work;
    struct Case {
        int skip, length;
        std::string err;
    };
    const std::string line = "dorvak: X: sector (1,1,1,3) of track 3 came up short: 512 of ";
    // A cut that skips past all the image gave it has read none of its own bytes.
    const Case cases[] = {{0, 1000, line + "1000 bytes\n"}, {0, 2048, line + "1024 bytes\n"}, {24, 1000, line + "1024 bytes\n"},
                          {600, 100, line + "700 bytes\n"}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.skip) + " + " + std::to_string(c.length);
        std::string out;
        std::string err;
        const CutResult result = bench.CutX(c.skip, c.length, &out, &err);
        EXPECT_FALSE(result.whole) << what;
        EXPECT_EQ(result.read, c.skip < 512 ? 512 - c.skip : 0) << what;
        EXPECT_EQ(err, c.err) << what;
        std::remove((work + "/X").c_str());
    }
}

// Each cut of a run is judged in one word, the first of its order that holds.
TEST(CutOutcome, EachCutIsJudgedInOneWord) {
    Sector marked = PatternSector(11, 0, 4);
    marked.status = 0xB0;
    DiskBuilder otherLayout;
    for (int t = 0; t < 80; ++t) {
        for (int r = 1; r <= 16; ++r) {
            otherLayout.AddSector(t, PatternSector(t / 2, t % 2, r, 1, 256));
        }
    }
    struct Case {
        const char* what;
        Bytes image;
        std::function<void(const std::string& work, const std::string& image)> prepare;
        std::map<std::string, const char*> outcomes;  // the cuts not whole
    };
    const Case cases[] = {
        {"a whole disk", StandardDisk(80).Build(), nullptr, {}},
        {"a missing sector", StandardDiskWithTrack(12, {PatternSector(6, 0, 1)}).Build(), nullptr,
         {{"MUS01", "damaged"}, {"MUS02", "damaged"}}},
        {"a marked sector",
         StandardDiskWithTrack(22, {PatternSector(11, 0, 1), PatternSector(11, 0, 2), PatternSector(11, 0, 3), marked,
                                    PatternSector(11, 0, 5)}).Build(),
         nullptr, {{"MUS05", "marked"}}},
        {"a disk of another layout", otherLayout.Build(), nullptr,
         {{"DRIVER", "other-disk"}, {"IPL", "other-disk"}, {"MUS00", "other-disk"}, {"MUS01", "other-disk"},
          {"MUS02", "other-disk"}, {"MUS03", "other-disk"}, {"MUS04", "other-disk"}, {"MUS05", "other-disk"},
          {"MUS06", "other-disk"}, {"MUS07", "other-disk"}, {"MUS08", "other-disk"}, {"MUS09", "other-disk"},
          {"MUS10", "other-disk"}, {"MUS11", "other-disk"}, {"MUS12", "other-disk"}}},
        {"an output that is the image", StandardDisk(80).Build(),
         [](const std::string& work, const std::string& image) { ASSERT_EQ(symlink(image.c_str(), (work + "/IPL").c_str()), 0); },
         {{"IPL", "refused-image"}}},
        {"an output that is an earlier one", StandardDisk(80).Build(),
         [](const std::string& work, const std::string&) { ASSERT_EQ(symlink("MUS01", (work + "/MUS02").c_str()), 0); },
         {{"MUS02", "refused-earlier"}}},
        {"an output that cannot be made", StandardDisk(80).Build(),
         [](const std::string& work, const std::string&) { ASSERT_EQ(mkdir((work + "/MUS03").c_str(), 0700), 0); },
         {{"MUS03", "not-written"}}},
    };
    for (const Case& c : cases) {
        TempDir root;
        const std::string imagePath = root.File("disk.d88");
        ASSERT_TRUE(WriteFile(imagePath, c.image));
        const std::string work = root.File("work");
        mkdir(work.c_str(), 0700);
        if (c.prepare) {
            c.prepare(work, imagePath);
        }
        std::string out;
        std::string err;
        const PlanResult plan = RunPlanIn(imagePath, work, &out, &err);
        for (int i = 0; i < kPlannedCutCount; ++i) {
            const auto at = c.outcomes.find(kCutPlan[i].name);
            EXPECT_STREQ(CutOutcomeName(plan.cuts[i].outcome), at == c.outcomes.end() ? "whole" : at->second)
                << c.what << ": " << kCutPlan[i].name;
        }
    }
}

TEST(CutPlanRun, EachRunKnowsOnlyTheFilesItWrote) {
    TempDir root;
    const std::string imagePath = root.File("disk.d88");
    ASSERT_TRUE(WriteFile(imagePath, StandardDisk(80).Build()));
    struct Case {
        const char* what;
        const char* folder;
        std::function<void(const std::string& work)> prepare;
        std::string err;
    };
    // The first run's files stay; the cases after it run in that folder
    // again or in a new one, each after the runs before.
    const Case cases[] = {
        {"a first run", "a", nullptr, ""},
        {"the same folder again: its files are written over", "a", nullptr, ""},
        {"a new folder whose MUS02 is a link to MUS01", "b",
         [](const std::string& work) { ASSERT_EQ(symlink("MUS01", (work + "/MUS02").c_str()), 0); },
         "dorvak: MUS02: not written, it is the file MUS01 was written to\n"},
    };
    for (const Case& c : cases) {
        const std::string work = root.File(c.folder);
        mkdir(work.c_str(), 0700);
        if (c.prepare) {
            c.prepare(work);
        }
        std::string out;
        std::string err;
        const PlanResult plan = RunPlanIn(imagePath, work, &out, &err);
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(plan.whole, c.err.empty()) << c.what;
        // Every file read whole: the disk is not judged.
        EXPECT_EQ(plan.presence, DiskPresence::kHoldsDisk) << c.what;
        EXPECT_EQ(plan.layout.tracks, 0) << c.what;
        EXPECT_EQ(plan.layout.layoutRead, 0) << c.what;
        EXPECT_EQ(plan.layout.otherLayout, 0) << c.what;
        EXPECT_EQ(plan.layout.verdict, DiskVerdict::kLayoutRead) << c.what;
        EXPECT_EQ(plan.layout.shareCount, 0) << c.what;
        for (int i = 0; i < kPlannedCutCount; ++i) {
            const bool refused = c.err.find(std::string(kCutPlan[i].name) + ":") != std::string::npos;
            EXPECT_EQ(plan.cuts[i].written, !refused) << c.what << ": " << kCutPlan[i].name;
            EXPECT_STREQ(RefusalName(plan.cuts[i].refusal), refused ? "earlier-file" : "none") << c.what;
        }
        // MUS01 holds its own piece, the first of (6, 0, 1) and (6, 0, 2).
        const Bytes mus01 = ReadFile(work + "/MUS01");
        EXPECT_EQ(Bytes(mus01.begin(), mus01.begin() + std::min<size_t>(mus01.size(), 1024)), PatternData(6, 0, 1))
            << c.what;
    }
}

}  // namespace
