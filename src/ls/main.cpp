// d88ls: shows what a D88 image holds: its disks, and for each disk the
// present tracks with their sector IDs, sizes and damage marks, one record a
// line, so that listings can be diffed and grepped. Every mark is what the
// reader says of the sector, so a listing shows what a search will find.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "../image/d88_file.h"

namespace {

constexpr char kUsage[] =
    "Usage: d88ls [--help] [--all] IMAGE [DISK]\n"
    "Lists every disk of the D88 file IMAGE, or only disk DISK (0 is the first):\n"
    "name, media type, write protection, size and offset of each disk, and each\n"
    "present track with its sector IDs (C,H,R,N) in stored order, the first 256\n"
    "of a track unless --all is given.\n";

// A track lists this many sector IDs, and then how many more it holds.
constexpr int kDefaultSectorLimit = 256;

constexpr uint8_t kDeletedData = 0x10;
constexpr int kWriteProtected = 0x10;

D88File g_image;
SectorRecord g_records[kMaxSectorsPerTrack];

const char* MediaName(int type) {
    switch (type) {
        case 0x00: return "2D";
        case 0x10: return "2DD";
        case 0x20: return "2HD";
        case 0x30: return "1D";
        case 0x40: return "1DD";
        default: return "unknown";
    }
}

// Writes `text` with every byte that is not plain printable ASCII (and the
// quote and backslash) as \xNN, so no name or path can upset a terminal.
void PrintEscaped(FILE* out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
            fprintf(out, "\\x%02X", byte);
        } else {
            fputc(byte, out);
        }
    }
}

// "d88ls: PATH: " before a message about the image.
void PrintPathPrefix(const char* path) {
    fputs("d88ls: ", stderr);
    PrintEscaped(stderr, path);
}

void PrintDisk(int index) {
    printf("disk %d name \"", index);
    PrintEscaped(stdout, g_image.GetDiskName());
    const int media = g_image.GetMediaType();
    printf("\" media 0x%02X %s write-protect ", media, MediaName(media));
    const int protect = g_image.GetWriteProtect();
    if (protect == 0) {
        fputs("no", stdout);
    } else if (protect == kWriteProtected) {
        fputs("yes", stdout);
    } else {
        printf("0x%02X", protect);
    }
    printf(" size %" PRIu32 " offset %" PRId64 "\n", g_image.GetDiskSize(), g_image.GetDiskOffset());
}

// One sector: its ID, then "=SIZE" when the data size is not 128 << N, then
// "+MARK" for each damage or special mark of its header, for data the file
// cuts off, and for a sector that a search for its ID does not return.
void PrintSector(const SectorRecord& s) {
    printf(" (%d,%d,%d,%d)", s.c, s.h, s.r, s.n);
    if (s.dataSize != SectorSizeForCode(s.n)) {
        printf("=%d", s.dataSize);
    }
    if (s.deleted == kDeletedData) {
        fputs("+deleted", stdout);
    }
    switch (s.status) {
        case 0x00: break;
        case 0xA0: fputs("+id-crc-error", stdout); break;
        case 0xB0: fputs("+data-crc-error", stdout); break;
        case 0xE0: fputs("+no-address-mark", stdout); break;
        case 0xF0: fputs("+no-data-mark", stdout); break;
        default: printf("+status-0x%02X", s.status); break;
    }
    if (s.present < s.dataSize) {
        fputs("+cut-off", stdout);
    }
    switch (s.reach) {
        case SearchReach::kFound: break;
        case SearchReach::kShadowed: fputs("+shadowed", stdout); break;
        case SearchReach::kZeroCount: fputs("+count-0", stdout); break;
        case SearchReach::kPastZeroCount: fputs("+past-count-0", stdout); break;
    }
}

void PrintTrack(int track, int limit) {
    const TrackPlace place = g_image.GetTrackPlace(track);
    if (place == TrackPlace::kAbsent) {
        return;
    }
    const int c = track / 2;
    const int h = track % 2;
    const uint32_t entry = g_image.GetTrackOffset(track);
    printf("track %d C %d H %d", track, c, h);
    if (place == TrackPlace::kPastDisk) {
        printf(" entry 0x%08" PRIX32 " past the end of the disk, not followed\n", entry);
        return;
    }
    // Older files have a shorter track table: such entries point into the
    // header, and the reader walks from there like from any other entry.
    if (place == TrackPlace::kInsideHeader) {
        printf(" entry 0x%08" PRIX32 " inside the disk header,", entry);
    }
    const int listed = g_image.ListSectors(track, g_records, limit);
    const int count = listed < limit ? listed : g_image.CountSectors(track);
    bool offTrack = false;
    for (int i = 0; i < listed; ++i) {
        offTrack = offTrack || g_records[i].c != c || g_records[i].h != h;
    }
    printf(" sectors %d%s:", count, offTrack ? " off-track" : "");
    for (int i = 0; i < listed; ++i) {
        PrintSector(g_records[i]);
    }
    if (count > listed) {
        printf(" ... and %d more", count - listed);
    }
    putchar('\n');
}

// A disk index: decimal digits only, and small enough for an int.
bool ParseIndex(const char* text, int* index) {
    long value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > 100000) {
            return false;
        }
        value = value * 10 + (*p - '0');
    }
    *index = static_cast<int>(value);
    return *text != '\0';
}

int Usage() {
    fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return 0;
    }
    int limit = kDefaultSectorLimit;
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--all") == 0) {
        limit = kMaxSectorsPerTrack;
        ++first;
    }
    const int operands = argc - first;
    if (operands < 1 || operands > 2 || argv[first][0] == '-') {
        return Usage();
    }
    int only = -1;
    if (operands == 2 && !ParseIndex(argv[first + 1], &only)) {
        return Usage();
    }

    const char* path = argv[first];
    const OpenResult opened = g_image.OpenImage(path);
    if (opened.status != OpenStatus::kOpened) {
        fputs("d88ls: cannot open ", stderr);
        PrintEscaped(stderr, path);
        fprintf(stderr, ": %s\n",
                opened.status == OpenStatus::kNotRegularFile ? "not a regular file" : std::strerror(opened.error));
        return 1;
    }
    const int disks = g_image.GetDiskCount();
    if (only >= disks) {
        PrintPathPrefix(path);
        fprintf(stderr, " has no disk %d (it holds %d)\n", only, disks);
        return 1;
    }

    printf("disks %d\n", disks);
    if (g_image.MoreDisksFollow()) {
        printf("more disk headers follow disk %d; they are not read\n", disks - 1);
    }
    int status = 0;
    for (int disk = 0; disk < disks; ++disk) {
        if (only >= 0 && disk != only) {
            continue;
        }
        if (!g_image.SelectDisk(disk)) {
            fprintf(stderr, "d88ls: cannot read the header of disk %d\n", disk);
            status = 1;
            continue;
        }
        PrintDisk(disk);
        for (int track = 0; track < kTrackCount; ++track) {
            PrintTrack(track, limit);
        }
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "d88ls: cannot write the listing: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
