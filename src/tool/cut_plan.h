// The cut plan: the fifteen pieces dorvak cuts out of the selected disk of
// the reader it is given, each a run of 1,024-byte sectors written to its own
// file in the current directory.
#pragma once

#include <cstdio>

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

// The size of the buffer each cut is read into and written from: 400 sectors
// of 1,024 bytes, room for any run CutFile is asked for, though the plan's
// longest cut reads 4,096. It is the size the tool has always had, kept so
// that a cut a caller makes by hand fits as it always did.
constexpr int kStagingBufferSize = 400 * 1024;

// Reads `total` bytes of the run from `start` of `image` into `dest`; what
// the run did not fill is zero, after the bytes its failing step delivered.
dorvak::RunRead ReadPiece(dorvak::D88File& image, dorvak::SectorAddress start, unsigned char* dest, int total);

// The damage line of cut `name` whose run `run` fell short, to `out`.
void PrintDamage(FILE* out, const char* name, const dorvak::RunRead& run, int total);

// The line of cut `name` whose run `run` read an error-marked sector, to `out`.
void PrintMark(FILE* out, const char* name, const dorvak::RunRead& run);

// The layout the cut reads: sectors R 1 to 5 of size code 3 (a regular
// track of size code 3 whose R run takes in 1 to 5 is of it, whatever more
// sectors it holds).
constexpr dorvak::TrackLayout kCutLayout = {kPlanLastR - kPlanFirstR + 1, kCutSizeCode, kPlanFirstR, kPlanLastR};

// The verdict on the selected disk of `image`: the tracks the plan reads,
// against the layout the cut reads. It sets the reader's sector range to the
// plan's, R kPlanFirstR to kPlanLastR.
dorvak::LayoutVerdict JudgeLayout(dorvak::D88File& image);

// What the plan's tracks hold, as the closing lines give it: the layout
// alone when every plan track that holds sectors holds it, and otherwise
// each layout with how many tracks hold it, most first ("16 sectors of 128
// bytes (N 0) on 4 tracks, 10 sectors of 256 bytes (N 1) on 4"), to `out`.
void PrintTrackLayouts(FILE* out, const dorvak::LayoutVerdict& verdict);

// The closing line that says the disk is probably another one, to `out`.
void PrintLayout(FILE* out, const dorvak::LayoutVerdict& verdict);

// The closing line that says the disk numbers its tracks one a cylinder,
// which the cut does not, to `out`.
void PrintNumbering(FILE* out);

// The closing line of a run on a file that holds no disk, to `out`: the
// image's path, its size, and what the reader found missing.
void PrintNoDisk(FILE* out, const char* path, int64_t size, dorvak::DiskPresence presence);

// Why an output was not opened.
enum class Refusal {
    kNone,
    kSystem,          // the system refused; errno said why
    kIsImage,         // the name reaches the image
    kEarlierFile,     // the name reaches a file an earlier cut of the run wrote
    kStandardOutput,  // the name reaches the file standard output writes to
    kStandardError,   // the name reaches the file standard error writes to
    kDanglingLink,    // the name is a link to a file that does not exist, which is not followed
};
// The name of a refusal ("none", "system", "image", "earlier-file",
// "standard-output", "standard-error", "dangling-link").
const char* RefusalName(Refusal refusal);

// What one cut did.
struct CutResult {
    bool whole;         // every byte of the run was read
    bool written;       // the file was created and written
    int progressError;  // errno when the progress line could not be written, else 0
    dorvak::RunRead run;  // how its read went; run.marked: a sector it read carries an error status
    Refusal refusal;      // why the file was not opened, if it was not
    int read;             // the file's first bytes that came from the image; the rest are zeros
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

// Reads skip + length bytes of `image` from the run that starts at sector
// (c, h, r, n) of `track`, prints the progress line, and writes the `length`
// bytes after the first `skip` to the file `name`. Bytes the read did not
// reach are zero. A damaged run, a sector with an error status, a file that
// can't be written, and a name that is the image of the plan's run, a file
// an earlier cut of the run wrote, or the file a standard stream writes to
// (which is then left untouched) are each told on standard error (the last,
// for standard error's own file, on standard output).
// A cut whose skip and length do not fit the staging buffer (either below 0,
// or together more than kStagingBufferSize) reads and writes nothing and is
// told.
CutResult CutFile(dorvak::D88File& image, const char* name, int track, int c, int h, int r, int n, int skip,
                  int length);

// What the whole plan did.
struct PlanResult {
    bool whole;         // every cut was read whole, from unmarked sectors, and written
    int progressError;  // errno of the first progress line that failed, else 0
    CutResult cuts[kPlannedCutCount];  // each cut, in plan order
    // Judged only when cuts fell short: whether the file holds a disk at
    // all, and else the plan's tracks against the cut's layout. The closing
    // line of another layout or numbering was printed when the verdict says so.
    dorvak::DiskPresence presence;
    dorvak::LayoutVerdict layout;
};

// The outcome of cut `index` of `plan`.
CutOutcome JudgeCut(const PlanResult& plan, int index);

// Runs every cut of the plan on the selected disk of `image`, in order,
// whatever happens to the earlier ones, into `plan`. `imagePath` names the
// image's file, which no output may reach (nullptr when it has no name).
// When cuts fell short and the file holds a disk whose plan tracks mostly
// hold another regular layout than the one the cut reads, or the cut's own
// layout numbered one track a cylinder, one closing line says so; whether the
// file holds no disk is left to the caller, which knows how to name the image.
void RunCutPlan(dorvak::D88File& image, const char* imagePath, PlanResult* plan);
