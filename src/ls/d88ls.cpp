// d88ls: shows what a D88 image holds: its disks, and for each disk the
// present tracks with their sector IDs, sizes and damage marks. The text form
// is one record a line, so that listings can be diffed and grepped; --json
// gives the same facts as one JSON document. Every mark is what the reader
// says of the sector, so a listing shows what a search will find. Here are
// its command line and the walk through a file that hands each disk and
// track to a printer; the model is listing.h, the printers listing_print.h,
// the hashes hash_list.cpp.
#include "d88ls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../console/standard_streams.h"
#include "../messages/messages.h"
#include "held_image.h"
#include "listing.h"
#include "listing_print.h"
#include "dorvak/version.h"

using namespace dorvak;

namespace {

constexpr char kUsage[] =
    "Usage: d88ls [--help] [--all] [--json] [--] IMAGE [DISK]\n"
    "       d88ls --hashes [--json] [--] IMAGE...\n"
    "Lists every disk of the D88 file IMAGE, or only disk DISK (0 is the first):\n"
    "name, media type, write protection, size and offset of each disk, and each\n"
    "present track with its sector IDs (C,H,R,N) in stored order, the first 256\n"
    "of a track and 100,000 of the file unless --all is given; --json writes the\n"
    "same as JSON. An IMAGE whose name starts with - is given after --.\n"
    "--hashes gives each disk of each IMAGE, and each whole file, a line of its\n"
    "SHA-1, MD5, CRC32, data SHA-1, size, file, disk number and name.\n";


// The image d88ls lists, and the walk of its listing.
D88File g_listedImage;
ListingWalk g_walk;

// Lists disk `disk`, which is selected, with its present tracks unless only
// the disk is asked for.
void ListDisk(FILE* out, D88File& image, int disk, bool json, bool disksOnly, bool firstDisk) {
    const DiskFacts facts = g_walk.ReadDisk(image, disk);
    json ? PrintJsonDisk(out, facts, firstDisk) : PrintTextDisk(out, facts);
    bool first = true;
    for (int track = 0; track < kTrackCount && !disksOnly && !ferror(out); ++track) {
        const TrackFacts tf = g_walk.ReadTrack(image, disk, track);
        if (g_walk.End().stopped) {
            break;
        }
        if (tf.place == TrackPlace::kAbsent) {
            continue;
        }
        json ? PrintJsonTrack(out, tf, first) : PrintTextTrack(out, tf);
        first = false;
    }
    if (json) {
        PrintJsonDiskEnd(out);
    }
}

}  // namespace

bool WriteListing(FILE* out, D88File& image, const ListingOptions& options) {
    const int disks = image.GetDiskCount();
    const int64_t fileSize = image.GetFileSize();
    g_walk.Begin(options.all, options.headerBound > 0 ? options.headerBound : HeaderBoundOf(fileSize));
    const DiskPresence presence = image.JudgeDiskPresence();
    options.json ? PrintJsonHead(out, disks, image.MoreDisksFollow()) : PrintTextHead(out, disks, image.MoreDisksFollow());
    // A file that holds no disk says so first; what its headers would hold
    // comes with --all.
    const bool listDisks = presence == DiskPresence::kHoldsDisk || options.json || options.all;
    bool whole = true;
    bool firstDisk = true;
    // A listing that can't be written is not read on: the caller tells why.
    for (int disk = 0; disk < disks && listDisks && !ferror(out) && !g_walk.End().stopped; ++disk) {
        if (options.only >= 0 && disk != options.only) {
            continue;
        }
        if (!image.SelectDisk(disk)) {
            fprintf(stderr, "d88ls: cannot read the header of disk %d\n", disk);
            whole = false;
            continue;
        }
        ListDisk(out, image, disk, options.json, options.disksOnly, firstDisk);
        firstDisk = false;
    }
    options.json ? PrintJsonEnd(out, g_walk.End(), fileSize, presence) : PrintTextEnd(out, g_walk.End(), fileSize, presence);
    return whole;
}

// Tells on standard error why `path` could not be opened; false when it was opened.
bool TellNotOpened(const char* path, const OpenResult& opened) {
    if (opened.status == OpenStatus::kOpened) {
        return false;
    }
    fputs("d88ls: cannot open ", stderr);
    PrintPath(stderr, path);
    fprintf(stderr, ": %s\n",
            OpenFailureText(opened));
    return true;
}

namespace {

// A disk index: decimal digits only. One past any file's disks stands for
// every larger number, so that each is told as a disk the file lacks.
bool ParseIndex(const char* text, int* index) {
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        value = value > kMaxDisks ? kMaxDisks + 1 : value * 10 + (*p - '0');
    }
    *index = value;
    return *text != '\0';
}

int Usage() {
    fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int RunD88ls(int argc, char** argv) {
    HoldStandardDescriptors();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return FlushOutput("d88ls", "help") ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        fputs("d88ls " DORVAK_VERSION_STRING "\n", stdout);
        return FlushOutput("d88ls", "version") ? 0 : 1;
    }
    int limit = kDefaultSectorLimit;
    bool json = false;
    bool hashes = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(argv[first], "--all") == 0 && limit == kDefaultSectorLimit) {
            limit = kMaxSectorsPerTrack;
        } else if (std::strcmp(argv[first], "--json") == 0 && !json) {
            json = true;
        } else if (std::strcmp(argv[first], "--hashes") == 0 && !hashes) {
            hashes = true;
        } else {
            return Usage();
        }
    }
    const int operands = argc - first;
    if (hashes && operands >= 1 && limit == kDefaultSectorLimit) {
        const int status = WriteHashList(stdout, operands, argv + first, json);
        return FlushOutput("d88ls", "hashes") ? status : 1;
    }
    if (hashes || operands < 1 || operands > 2) {
        return Usage();
    }
    int only = -1;
    if (operands == 2 && !ParseIndex(argv[first + 1], &only)) {
        return Usage();
    }

    const char* path = argv[first];
    if (TellNotOpened(path, g_listedImage.OpenImage(path))) {
        return 1;
    }
    const int disks = g_listedImage.GetDiskCount();
    if (only >= disks) {
        // The disk number as it was typed: digits, however many.
        fputs("d88ls: ", stderr);
        PrintPath(stderr, path);
        fprintf(stderr, " has no disk %s ", argv[first + 1]);
        if (g_listedImage.MoreDisksFollow()) {
            fprintf(stderr, "(it holds more than the %d disks that are read)\n", disks);
        } else {
            fprintf(stderr, "(it holds %d)\n", disks);
        }
        return 1;
    }

    HeldImage held(g_listedImage);
    const int status = WriteListing(stdout, g_listedImage, {only, limit == kMaxSectorsPerTrack, json}) ? 0 : 1;
    return FlushOutput("d88ls", "listing") ? status : 1;
}
