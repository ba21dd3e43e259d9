// The sentences dorvak and d88ls say about an image and a cut, each built
// here from the results of the reader, the plan and the output layer, and
// nowhere else: the programs print them after their own "NAME: ", and the
// page is handed them as they are.
#pragma once

#include <cstdint>

#include "../image/d88_file.h"
#include "../output/output_files.h"

// Room for one sentence; a longer one is cut short there.
constexpr int kSentenceSize = 1024;
// One sentence, with no line end.
struct Sentence {
    char text[kSentenceSize];
    int length;
};

// The progress line of a cut is this, the cut's name and a line end.
constexpr char kProgressLead[] = "cutting ... ";

// Why a search found nothing, in words that follow "not found: ": "the disk
// has no such track", "not among the track's 5 sectors", ...
Sentence NotFoundText(const dorvak::SectorSearch& search);

// What went wrong with a run of `total` bytes that fell short: "sector
// (1,1,5,3) of track 3 came up short: 512 of 1024 bytes", or "sector
// (6,0,2,3) of track 12 not found: WHY".
Sentence DamageText(const dorvak::RunRead& run, int total);

// What a run that read an error-marked sector says of it: "sector (11,0,4,3)
// of track 22 is marked data-crc-error; its bytes are as the image stores
// them", with how many more sectors are marked.
Sentence MarkText(const dorvak::RunRead& run);

// What the plan's tracks hold: the layout alone when every plan track that
// holds sectors holds it, and otherwise each layout with how many tracks
// hold it, most first ("16 sectors of 128 bytes (N 0) on 4 tracks, 10
// sectors of 256 bytes (N 1) on 4").
Sentence TrackLayoutsText(const dorvak::LayoutVerdict& verdict);

// "the plan's tracks hold " and what they hold, as the listings give a
// disk of another layout or numbering.
Sentence PlanTracksText(const dorvak::LayoutVerdict& verdict);

// The closing sentence of a cut whose disk is judged another layout: what
// the plan's tracks hold, what the cut reads, and that this is probably not
// the disk dorvak cuts.
Sentence OtherLayoutText(const dorvak::LayoutVerdict& verdict);

// The closing sentence of a cut whose disk numbers its tracks one a cylinder.
const char* OtherNumberingText();

// The closing sentence of a cut of the disk judged `verdict`, or nullptr
// for a verdict that has none (OtherLayoutText, OtherNumberingText).
const char* VerdictText(const dorvak::LayoutVerdict& verdict, Sentence* room);

// What a file of `size` bytes that holds no disk is: "12 bytes, shorter
// than a disk header (688 bytes)"; empty for kHoldsDisk.
Sentence NoDiskFacts(int64_t size, dorvak::DiskPresence presence);

// The same after "holds no D88 disk: ", as the programs say it after the
// file's name.
Sentence NoDiskText(int64_t size, dorvak::DiskPresence presence);

// Why an image could not be opened, in words that follow its path: the
// system's reason, or "not a regular file".
const char* OpenFailureText(const dorvak::OpenResult& opened);

// A cut of `length` bytes after `skip` that does not fit the `room` bytes
// it is read into.
Sentence CutDoesNotFitText(int skip, int length, int room);

// What became of the output `name`: empty when it was written, else why
// not ("cannot create NAME: REASON", "NAME: not written, it is the image
// being cut", ...); `image` names what a refused image is to the program.
Sentence OutputText(const char* name, const OutputResult& result, const char* image = "the image being cut");
