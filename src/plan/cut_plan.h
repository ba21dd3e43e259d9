// The cut plan: the fifteen pieces dorvak cuts out of a disk, where each one
// lies and what layout of sectors it reads there, and how a cut and a disk
// are judged against it. Data and judgements only: the plan reads a disk
// through the reader it is given and prints nothing.
#pragma once

#include "../image/d88_file.h"

// One cut of the plan: its file name, the first sector of its run, and the
// slice of the run that is written (the `length` bytes after `skip`).
struct PlannedCut {
    const char* name;
    dorvak::SectorAddress start;
    int skip;
    int length;
};

// Every cut of the plan reads sectors of size code 3, 1,024 bytes, from the
// first disk, whose tracks hold sectors R 1 to 5.
constexpr int kCutSizeCode = 3;
constexpr int kPlanDisk = 0;
constexpr int kPlanFirstR = 1;
constexpr int kPlanLastR = 5;

// A cut whose run starts at sector `firstR` of `track`; its C and H follow
// from the track by the reader's track rule.
constexpr PlannedCut PlanRow(const char* name, int track, int firstR, int skip, int length) {
    return {name, {track, dorvak::TrackCylinder(track), dorvak::TrackHead(track), firstR, kCutSizeCode}, skip, length};
}

// The plan, in the order the files are cut: the driver, the IPL fragment
// (the last quarter of sector (2, 1, 1) of track 5), and the MUS blocks.
constexpr PlannedCut kCutPlan[] = {
    PlanRow("DRIVER", 3, 1, 0, 4096), PlanRow("IPL", 5, 1, 768, 256),    PlanRow("MUS00", 3, 5, 0, 2048),
    PlanRow("MUS01", 12, 1, 0, 2048), PlanRow("MUS02", 12, 3, 0, 2048),  PlanRow("MUS03", 19, 5, 0, 4096),
    PlanRow("MUS04", 22, 1, 0, 2048), PlanRow("MUS05", 22, 3, 0, 2048),  PlanRow("MUS06", 23, 1, 0, 2048),
    PlanRow("MUS07", 32, 4, 0, 2048), PlanRow("MUS08", 39, 1, 0, 1024),  PlanRow("MUS09", 39, 2, 0, 2048),
    PlanRow("MUS10", 39, 4, 0, 2048), PlanRow("MUS11", 70, 1, 0, 2048),  PlanRow("MUS12", 73, 4, 0, 2048),
};
// The plan has this many cuts: DRIVER, IPL, then MUS00 to MUS12.
constexpr int kPlannedCutCount = static_cast<int>(sizeof kCutPlan / sizeof kCutPlan[0]);
// A run of the plan reads at most this many sectors.
constexpr int kMaxCutSteps = 4;
// The longest cut name, "DRIVER", with room to spare.
constexpr int kMaxCutNameLength = 15;

// The layout the cut reads: sectors R 1 to 5 of size code 3 (a regular
// track of size code 3 whose R run takes in 1 to 5 is of it, whatever more
// sectors it holds).
constexpr dorvak::TrackLayout kCutLayout = {kPlanLastR - kPlanFirstR + 1, kCutSizeCode, kPlanFirstR, kPlanLastR};

// The tracks the plan's runs read on the selected disk of `image`, each
// once, in plan order; returns how many.
int PlanTracks(const dorvak::D88File& image, int (&tracks)[dorvak::kTrackCount]);

// The verdict on the selected disk of `image`: the tracks the plan reads,
// against the layout the cut reads. A disk none of whose plan tracks leads
// to a sector header, though others do, is kNoPlanTrack. It sets the
// reader's sector range to the plan's, R kPlanFirstR to kPlanLastR.
dorvak::LayoutVerdict JudgeLayout(dorvak::D88File& image);

// The bytes of a run of `total` that came from the image: those of the
// whole steps and what the failing step itself delivered.
int FilledBytes(const dorvak::RunRead& run, int total);

// How a cut's file was written, as far as its outcome tells it.
enum class CutWrite {
    kWritten,
    kRefusedImage,    // its name reaches the image
    kRefusedEarlier,  // its name reaches a file an earlier cut wrote
    kRefusedStream,   // its name reaches the file a standard stream writes to
    kNotWritten,      // the system refused the file, or its bytes could not be written
};

// What a cut did, as its outcome is judged.
struct CutFacts {
    bool whole;   // every byte of the run was read
    bool marked;  // a sector it read carries an error status
    CutWrite write;
};

// How one cut of a run went, in one word; when several hold, the first of
// this order. A run that fell short on a disk judged another layout is
// kOtherDisk, not kDamaged.
enum class CutOutcome {
    kWhole,          // read whole from unmarked sectors and written
    kOtherDisk,      // fell short, and the disk holds another layout than the cut reads
    kDamaged,        // fell short: a sector missing or short
    kRefusedImage,   // not written: its name reaches the image
    kRefusedEarlier, // not written: its name reaches a file an earlier cut wrote
    kRefusedStream,  // not written: its name reaches the file a standard stream writes to
    kMarked,         // read whole, but from a sector with an error status
    kNotWritten,     // the system refused the file, or its bytes could not be written
};
// The name of an outcome as the page and listings give it: "whole",
// "other-disk", "damaged", "refused-image", "refused-earlier",
// "refused-stream", "marked", "not-written".
const char* CutOutcomeName(CutOutcome outcome);

// The outcome of a cut that did `facts` on a disk judged `verdict` (the
// verdict matters only to a cut that fell short).
CutOutcome JudgeCut(const CutFacts& facts, dorvak::DiskVerdict verdict);
