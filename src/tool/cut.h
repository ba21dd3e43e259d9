// The cut: dorvak's run of the plan on the selected disk of a reader. Each
// cut reads its run (the reader), is judged (the plan), written (the output
// layer) and told (the messages): its progress line on standard output, and
// what fell short, was marked or was not written on standard error.
#pragma once

#include <cstdint>

#include "../image/d88_file.h"
#include "../output/output_files.h"
#include "../plan/cut_plan.h"

// The size of the buffer each cut is read into and written from: 400 sectors
// of 1,024 bytes, room for any run CutFile is asked for, though the plan's
// longest cut reads 4,096. It is the size the tool has always had, kept so
// that a cut a caller makes by hand fits as it always did.
constexpr int kStagingBufferSize = 400 * 1024;

// Reads `total` bytes of the run from `start` of `image` into `dest`; what
// the run did not fill is zero, after the bytes its failing step delivered.
dorvak::RunRead ReadPiece(dorvak::D88File& image, dorvak::SectorAddress start, unsigned char* dest, int total);

// What one cut did.
struct CutResult {
    bool whole;         // every byte of the run was read
    bool written;       // the file was created and written
    int progressError;  // errno when the progress line could not be written, else 0
    dorvak::RunRead run;  // how its read went; run.marked: a sector it read carries an error status
    Refusal refusal;      // why the file was not opened, if it was not
    int read;             // the file's first bytes that came from the image; the rest are zeros
    CutOutcome outcome;   // in one word, once the run's disk is judged (RunCutPlan)
};

// What the plan judges of a cut that did `cut`.
CutFacts FactsOf(const CutResult& cut);

// Reads cut.skip + cut.length bytes of `image` from the run that starts at
// cut.start, prints the progress line, and writes the `length` bytes after
// the first `skip` to the file cut.name through `outputs`. Bytes the read
// did not reach are zero. A damaged run, a sector with an error status, and
// a file that is not written are each told on standard error (a refusal of
// standard error's own file, on standard output). A cut whose skip and
// length do not fit the staging buffer (either below 0, or together more
// than kStagingBufferSize) reads and writes nothing and is told. Its outcome
// is judged as on a disk of the layout the cut reads.
CutResult CutFile(dorvak::D88File& image, OutputFiles& outputs, const PlannedCut& cut);

// What the whole plan did.
struct PlanResult {
    bool whole;         // every cut was read whole, from unmarked sectors, and written
    bool allRead;       // every cut was read whole
    int progressError;  // errno of the first progress line that failed, else 0
    CutResult cuts[kPlannedCutCount];  // each cut, in plan order
    // Judged only when cuts fell short: whether the file holds a disk at
    // all, and else the plan's tracks against the cut's layout. The closing
    // line of another layout or numbering was printed when the verdict says so.
    dorvak::DiskPresence presence;
    dorvak::LayoutVerdict layout;
    int64_t fileSize;  // the size of the image's file
};

// Runs every cut of the plan on the selected disk of `image`, in order,
// whatever happens to the earlier ones, into `plan`, writing through
// `outputs`. When cuts fell short and the file holds a disk whose plan
// tracks mostly hold another regular layout than the one the cut reads, or
// the cut's own layout numbered one track a cylinder, one closing line says
// so; whether the file holds no disk is left to the caller, which knows how
// to name the image.
void RunCutPlan(dorvak::D88File& image, OutputFiles& outputs, PlanResult* plan);
