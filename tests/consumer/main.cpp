// A program of another project that reads D88 files through the installed
// reader: prints the sector IDs of track 0 of the first disk of an image.
#include <dorvak/d88_file.h>

#include <cstdio>

int main(int argc, char** argv) {
    D88File image;
    if (argc != 2 || !image.Open(argv[1]) || !image.SelectDisk(0)) {
        return 1;
    }
    unsigned char ids[4 * 64];
    const int bytes = image.ListSectorIds(0, ids, sizeof ids);
    for (int at = 0; at < bytes; at += 4) {
        std::printf("(%d,%d,%d,%d)\n", ids[at], ids[at + 1], ids[at + 2], ids[at + 3]);
    }
    return 0;
}
