// The listing's two printers, text and JSON, each writing the facts of the
// listing's model (listing.h) as they are read: the file's head, each disk,
// each track of it, and the listing's end.
#pragma once

#include <cstdint>
#include <cstdio>

#include "listing.h"

// The text listing: one record a line, so that listings can be diffed and grepped.
void PrintTextHead(FILE* out, int diskCount, bool moreDisks);
void PrintTextDisk(FILE* out, const DiskFacts& disk);
void PrintTextTrack(FILE* out, const TrackFacts& track);
void PrintTextEnd(FILE* out, const ListingEnd& end, int64_t fileSize, dorvak::DiskPresence presence);

// The JSON listing: the same facts, with names in full, as one document.
void PrintJsonHead(FILE* out, int diskCount, bool moreDisks);
void PrintJsonDisk(FILE* out, const DiskFacts& disk, bool first);
void PrintJsonTrack(FILE* out, const TrackFacts& track, bool first);
void PrintJsonDiskEnd(FILE* out);
void PrintJsonEnd(FILE* out, const ListingEnd& end, int64_t fileSize, dorvak::DiskPresence presence);
