// A program of another project that reads D88 files through the installed
// reader: prints the library's version and the sector IDs of track 0 of the
// first disk of an image. Its own names are the ones the library uses too,
// which the library's namespace keeps apart.
#include <dorvak/d88_file.h>
#include <dorvak/version.h>

#include <cstdio>

static_assert(DORVAK_VERSION_MAJOR == 1 && DORVAK_VERSION_MINOR >= 0 && DORVAK_VERSION_PATCH >= 0,
              "the reader's version is a number");

const int kTrackCount = 80;
struct SectorAddress {
    int sector;
};
int ReadLe16(int value) { return value; }

int main(int argc, char** argv) {
    dorvak::D88File image;
    if (argc != 2 || !image.Open(argv[1]) || !image.SelectDisk(0)) {
        return 1;
    }
    std::printf("dorvak %s, %d tracks of ours, %d of the reader's\n", DORVAK_VERSION_STRING, ReadLe16(kTrackCount),
                dorvak::kTrackCount);
    unsigned char ids[4 * 64];
    const int bytes = image.ListSectorIds(SectorAddress{0}.sector, ids, sizeof ids);
    for (int at = 0; at < bytes; at += 4) {
        std::printf("(%d,%d,%d,%d)\n", ids[at], ids[at + 1], ids[at + 2], ids[at + 3]);
    }
    return 0;
}
