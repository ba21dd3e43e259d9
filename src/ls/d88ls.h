// d88ls: lists what a D88 image holds, as text, one record a line, or as one
// JSON document with the same facts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "../image/d88_file.h"
#include "listing.h"

// What a listing shows: every disk or only disk `only` (-1 for all), the
// first 256 sector IDs of a track or all of them, as text or as JSON; with
// disksOnly, the disks' own lines and no tracks. headerBound is the most
// sector headers the listing's walks read; 0 for the file's own bound,
// max(4,096, S / 8) for a file of S bytes (a smaller one keeps a fuzzer's
// listings short).
struct ListingOptions {
    int only;
    bool all;
    bool json;
    bool disksOnly = false;
    int64_t headerBound = 0;
};

// Writes the listing of `image`, which is open, to `out`. False when a disk
// header could not be read (that is told on standard error and skipped).
bool WriteListing(FILE* out, dorvak::D88File& image, const ListingOptions& options);

// Writes the hashes of the `count` files `paths` to `out` (d88ls --hashes),
// as text lines or one JSON document; returns the exit status: 1 when a file
// could not be opened or read whole (told on standard error), else 0.
int WriteHashList(FILE* out, int count, const char* const* paths, bool json);

// Tells on standard error why `path` could not be opened; false when it was opened.
bool TellNotOpened(const char* path, const dorvak::OpenResult& opened);

// Runs d88ls with the command line `argv`; returns its exit status.
int RunD88ls(int argc, char** argv);
