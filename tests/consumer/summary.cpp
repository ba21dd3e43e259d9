// A program of another project, written from the installed reader's header
// alone: for each disk of a D88 file, its name, media byte and size, and for
// each present track, where its entry points, its C and H, how many sector
// headers its walk visits and, for a regular track, its layout. Its own names
// are ones the library uses too, which the library's namespace keeps apart.
#include <dorvak/d88_file.h>
#include <dorvak/version.h>

#include <cstdio>

static_assert(DORVAK_VERSION_MAJOR == 1 && DORVAK_VERSION_MINOR >= 0 && DORVAK_VERSION_PATCH >= 0,
              "the reader's version is a number");

const int kTrackCount = 80;
int ReadLe16(int value) { return value; }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: summary IMAGE\n");
        return 2;
    }
    dorvak::D88File image;
    const dorvak::OpenResult opened = image.OpenImage(argv[1]);
    if (opened.status != dorvak::OpenStatus::kOpened) {
        std::fprintf(stderr, "summary: %s: %s\n", argv[1], dorvak::OpenStatusName(opened.status));
        return 1;
    }
    std::printf("dorvak %s; %d disks; ours has %d tracks, the table %d\n", DORVAK_VERSION_STRING, image.GetDiskCount(),
                ReadLe16(kTrackCount), dorvak::kTrackCount);
    for (int disk = 0; disk < image.GetDiskCount(); ++disk) {
        if (!image.SelectDisk(disk)) {
            std::printf("disk %d: unreadable header\n", disk);
            continue;
        }
        std::printf("disk %d \"%s\" media 0x%02X size %u\n", disk, image.GetDiskName(),
                    static_cast<unsigned>(image.GetMediaType()), static_cast<unsigned>(image.GetDiskSize()));
        for (int track = 0; track < dorvak::kTrackCount; ++track) {
            const dorvak::TrackPlace place = image.GetTrackPlace(track);
            if (place == dorvak::TrackPlace::kAbsent) {
                continue;
            }
            const dorvak::CylinderHead side = image.GetTrackCylinderHead(track);
            const dorvak::TrackSummary summary = image.SummarizeTrack(track);
            std::printf("  track %d %s C %d H %d: %d headers", track, dorvak::TrackPlaceName(place), side.c, side.h,
                        summary.headers);
            if (summary.regular) {
                std::printf(", R %d to %d of %d bytes", summary.firstR, summary.lastR,
                            dorvak::SectorSizeForCode(summary.sizeCode));
            }
            std::printf("\n");
        }
    }
    return 0;
}
