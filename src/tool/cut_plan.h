// The cut plan: the fifteen pieces dorvak cuts out of the selected disk of
// g_image, each a run of 1,024-byte sectors written to its own file in the
// current directory.
#pragma once

#include <cstdio>

#include "../image/d88_file.h"

// One MUS block: where its run starts and how long it is.
struct MusicCut {
    int track;  // track index; C and H follow from it by the reader's track rule
    int firstR;
    int kib;  // length in units of 1,024 bytes
};

constexpr MusicCut kMusicCuts[] = {
    {3, 5, 2},  {12, 1, 2}, {12, 3, 2}, {19, 5, 4}, {22, 1, 2}, {22, 3, 2}, {23, 1, 2},
    {32, 4, 2}, {39, 1, 1}, {39, 2, 2}, {39, 4, 2}, {70, 1, 2}, {73, 4, 2},
};

// Every cut of the plan reads sectors of size code 3, 1,024 bytes, from the
// first disk, whose tracks hold sectors R 1 to 5.
constexpr int kCutSizeCode = 3;
constexpr int kPlanDisk = 0;
constexpr int kPlanFirstR = 1;
constexpr int kPlanLastR = 5;
constexpr int kStagingBufferSize = 400 * 1024;

// The program-wide reader, opened and set up by the entry point.
extern D88File g_image;
// Where each cut is read to and written from.
extern unsigned char g_stagingBuffer[kStagingBufferSize];
// The output file of the cut in progress; open only inside CutFile.
extern FILE* g_outputFile;

// One cut of the plan: its file name, the first sector of its run, and the
// slice of the run that is written (the `length` bytes after `skip`).
struct PlannedCut {
    char name[16];
    SectorAddress start;
    int skip;
    int length;
};

// The plan has this many cuts: DRIVER, IPL, then MUS00 to MUS12.
constexpr int kPlannedCutCount = 2 + static_cast<int>(sizeof kMusicCuts / sizeof kMusicCuts[0]);

// Cut number `index` of the plan, 0 to kPlannedCutCount - 1, in plan order.
PlannedCut PlanCut(int index);

// Reads `total` bytes of the run from `start` into g_stagingBuffer; what the
// run did not fill is zero, after the bytes its failing step delivered.
RunRead ReadPiece(SectorAddress start, int total);

// The damage line of cut `name` whose run `run` fell short, to `out`.
void PrintDamage(FILE* out, const char* name, const RunRead& run, int total);

// The line of cut `name` whose run `run` read an error-marked sector, to `out`.
void PrintMark(FILE* out, const char* name, const RunRead& run);

// What one cut did.
struct CutResult {
    bool whole;         // every byte of the run was read
    bool marked;        // a sector it read carries an error status
    bool written;       // the file was created and written
    int progressError;  // errno when the progress line could not be written, else 0
};

// Reads skip + length bytes from the run that starts at sector (c, h, r, n)
// of `track`, prints the progress line, and writes the `length` bytes after
// the first `skip` to the file `name`. Bytes the read did not reach are zero.
// A damaged run, a sector with an error status, a file that can't be
// written, and a name that is the image itself or a file an earlier cut of
// the run wrote (which is then left untouched) are each told on standard error.
CutResult CutFile(const char* name, int track, int c, int h, int r, int n, int skip, int length);

// What the whole plan did.
struct PlanResult {
    bool whole;         // every cut was read whole, from unmarked sectors, and written
    int progressError;  // errno of the first progress line that failed, else 0
};

// Runs every cut of the plan, in order, whatever happens to the earlier ones.
// When cuts fell short and the plan's tracks mostly hold another regular
// layout than the one the cut reads, one closing line says so.
PlanResult RunCutPlan();
