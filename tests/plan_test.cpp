// The plan as data: how a cut and a disk are judged against it, and the
// tables of the fifteen files that the READMEs and manual pages give, each
// made again here from the plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cut_plan.h"
#include "test_files.h"

using namespace dorvak;

namespace {

// Every combination of what a cut did gets the first outcome of the plan's order.
TEST(JudgeCut, TheFirstOutcomeThatHoldsIsTheCuts) {
    struct Case {
        CutFacts facts;
        DiskVerdict verdict;
        const char* outcome;
    };
    const Case cases[] = {
        {{true, false, CutWrite::kWritten}, DiskVerdict::kLayoutRead, "whole"},
        {{false, false, CutWrite::kWritten}, DiskVerdict::kLayoutRead, "damaged"},
        {{false, false, CutWrite::kWritten}, DiskVerdict::kOtherLayout, "other-disk"},
        {{false, true, CutWrite::kRefusedImage}, DiskVerdict::kOtherNumbering, "damaged"},
        {{false, false, CutWrite::kWritten}, DiskVerdict::kNoPlanTrack, "damaged"},
        {{true, true, CutWrite::kRefusedImage}, DiskVerdict::kOtherLayout, "refused-image"},
        {{true, true, CutWrite::kRefusedEarlier}, DiskVerdict::kLayoutRead, "refused-earlier"},
        {{true, true, CutWrite::kRefusedStream}, DiskVerdict::kLayoutRead, "refused-stream"},
        {{true, true, CutWrite::kWritten}, DiskVerdict::kLayoutRead, "marked"},
        {{true, true, CutWrite::kNotWritten}, DiskVerdict::kLayoutRead, "marked"},
        {{true, false, CutWrite::kNotWritten}, DiskVerdict::kLayoutRead, "not-written"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CutOutcomeName(JudgeCut(c.facts, c.verdict)), c.outcome)
            << "whole " << c.facts.whole << " marked " << c.facts.marked << " write " << static_cast<int>(c.facts.write)
            << " verdict " << DiskVerdictName(c.verdict);
    }
}

// A disk none of whose plan tracks leads to a sector header has a verdict
// of its own, apart from a disk with no sector at all and from the cut's.
TEST(JudgeLayout, ADiskWithoutThePlansTracksIsToldApart) {
    DiskBuilder trackZero;
    trackZero.AddSector(0, PatternSector(0, 0, 1));
    DiskBuilder planTrackOnly;
    planTrackOnly.AddSector(12, PatternSector(6, 0, 1));
    struct Case {
        const char* what;
        Bytes image;
        const char* verdict;
    };
    const Case cases[] = {
        {"a whole disk", StandardDisk(80).Build(), "cut-layout"},
        {"sectors on track 0 alone", trackZero.Build(), "no-plan-track"},
        {"a disk header and nothing else", DiskBuilder().Build(), "no-sector"},
        {"one sector on one plan track", planTrackOnly.Build(), "cut-layout"},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()) && image.SelectDisk(0)) << c.what;
        EXPECT_STREQ(DiskVerdictName(JudgeLayout(image).verdict), c.verdict) << c.what;
    }
}

// A disk of 80 tracks of the cut's five sectors, but for the plan's tracks:
// the first `oneACylinder` of them numbered one track a cylinder, and each
// of them numbered R firstR to 5.
Bytes PlanTracksNumbered(int oneACylinder, int firstR) {
    int plan[kTrackCount];
    D88File standard;
    ImageFile file(StandardDisk(80).Build());
    EXPECT_TRUE(standard.Open(file.Path().c_str()) && standard.SelectDisk(0));
    const int count = PlanTracks(standard, plan);
    DiskBuilder disk;
    for (int track = 0; track < 80; ++track) {
        const int* at = std::find(plan, plan + count, track);
        const bool planned = at != plan + count;
        const bool renumbered = planned && at - plan < oneACylinder;
        const int c = renumbered ? track : TrackCylinder(track);
        const int h = renumbered ? 0 : TrackHead(track);
        for (int r = planned ? firstR : 1; r <= 5; ++r) {
            disk.AddSector(track, PatternSector(c, h, r));
        }
    }
    return disk.Build();
}

// The plan's 12 tracks decide by a majority: more than half of them another
// numbering or layout; a track of more sectors than the cut reads still
// holds its layout.
TEST(JudgeLayout, MoreThanHalfOfThePlansTracksDecide) {
    struct Case {
        const char* what;
        Bytes image;
        const char* verdict;
    };
    const Case cases[] = {
        {"plan tracks of R 0 to 5", PlanTracksNumbered(0, 0), "cut-layout"},
        {"6 of 12 plan tracks one a cylinder", PlanTracksNumbered(6, 1), "cut-layout"},
        {"7 of 12 plan tracks one a cylinder", PlanTracksNumbered(7, 1), "other-numbering"},
    };
    for (const Case& c : cases) {
        ImageFile file(c.image);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str()) && image.SelectDisk(0)) << c.what;
        const LayoutVerdict verdict = JudgeLayout(image);
        EXPECT_EQ(verdict.tracks, 12) << c.what;
        EXPECT_STREQ(DiskVerdictName(verdict.verdict), c.verdict) << c.what;
    }
}

// "1,024" for 1024.
std::string Grouped(int n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

// How a README names one file's sectors, in the words of one language.
struct TableWords {
    const char* tracksApart;  // between the sectors of two tracks
    const char* through;      // between the first and last of three or more
    std::string (*slice)(const std::string& sector, int from, int to);
};

// The table row of cut `cut`: its name, its bytes, and its sectors by track
// ("19: (9,1,5); 20: (10,0,1) to (10,0,3)").
std::string TableRow(const PlannedCut& cut, const TableWords& words) {
    D88File ranges;
    ranges.SetSectorRange(kPlanFirstR, kPlanLastR);
    RunStep steps[kMaxCutSteps];
    const int count = ranges.RunSteps(cut.start, cut.skip + cut.length, steps, kMaxCutSteps);
    auto id = [](const SectorAddress& at) {
        return "(" + std::to_string(at.c) + "," + std::to_string(at.h) + "," + std::to_string(at.r) + ")";
    };
    std::string sectors;
    for (int i = 0; i < count;) {
        int end = i;
        while (end + 1 < count && steps[end + 1].at.track == steps[i].at.track) {
            ++end;
        }
        sectors += (i == 0 ? "" : words.tracksApart) + std::to_string(steps[i].at.track) + ": ";
        if (end - i >= 2) {
            sectors += id(steps[i].at) + words.through + id(steps[end].at);
        } else {
            for (int k = i; k <= end; ++k) {
                sectors += (k == i ? "" : " ") + id(steps[k].at);
            }
        }
        i = end + 1;
    }
    if (cut.skip > 0) {
        sectors = words.slice(sectors, cut.skip, cut.skip + cut.length - 1);
    }
    return "| `" + std::string(cut.name) + "` | " + Grouped(cut.length) + " | " + sectors + " |";
}

std::string SourceText(const std::string& path) {
    std::ifstream in(std::string(DORVAK_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each README's table of the fifteen files is the plan's, row for row, in order.
TEST(PlanTables, TheReadmesGiveThePlan) {
    const TableWords english = {"; ", " to ", [](const std::string& s, int from, int to) {
                                    return s + ", bytes " + Grouped(from) + " to " + Grouped(to);
                                }};
    const TableWords japanese = {"、", "〜", [](const std::string& s, int from, int to) {
                                     return s + " のオフセット " + Grouped(from) + "〜" + Grouped(to);
                                 }};
    const std::pair<const char*, const TableWords*> readmes[] = {{"README.md", &english}, {"README.ja.md", &japanese}};
    for (const auto& [path, words] : readmes) {
        const std::string text = SourceText(path);
        size_t at = 0;
        for (const PlannedCut& cut : kCutPlan) {
            const std::string row = TableRow(cut, *words);
            const size_t found = text.find(row + "\n", at);
            EXPECT_NE(found, std::string::npos) << path << " lacks, in its place: " << row;
            at = found == std::string::npos ? at : found;
        }
    }
}

// The manual pages and the Windows README give the sizes of DRIVER and IPL
// and the smallest and largest MUS block as the plan does.
TEST(PlanTables, TheManualPagesAndTheWindowsReadmeGiveItsSizes) {
    int least = kCutPlan[2].length;
    int most = least;
    for (int i = 2; i < kPlannedCutCount; ++i) {
        least = std::min(least, kCutPlan[i].length);
        most = std::max(most, kCutPlan[i].length);
    }
    const std::string driver = Grouped(kCutPlan[0].length);
    const std::string ipl = Grouped(kCutPlan[1].length);
    const std::map<std::string, std::vector<std::string>> sizes = {
        {"man/dorvak.1.in",
         {".B DRIVER\n(" + driver + " bytes),", ".B IPL\n(" + ipl + " bytes)",
          "(" + Grouped(least) + " to " + Grouped(most) + " bytes each)"}},
        {"man/ja/dorvak.1.in",
         {"\\fBDRIVER\\fR (" + driver + "\\~バイト)", "\\fBIPL\\fR (" + ipl + "\\~バイト)",
          "(各 " + Grouped(least) + "〜" + Grouped(most) + "\\~バイト)"}},
        {"packaging/README.txt.in", {"DRIVER (" + driver + " bytes), IPL (" + ipl + " bytes)"}},
    };
    for (const auto& [path, texts] : sizes) {
        const std::string text = SourceText(path);
        for (const std::string& expected : texts) {
            EXPECT_NE(text.find(expected), std::string::npos) << path << " lacks " << expected;
        }
    }
}

}  // namespace
