// A program of another project, written from the installed reader's header
// alone: the hex dump of one sector, found by its track and ID on a disk.
//   hexdump IMAGE DISK TRACK C H R N
#include <dorvak/d88_file.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: hexdump IMAGE DISK TRACK C H R N\n");
        return 2;
    }
    int number[6];
    for (int i = 0; i < 6; ++i) {
        number[i] = std::atoi(argv[2 + i]);
    }
    static dorvak::D88File image;
    if (!image.Open(argv[1]) || !image.SelectDisk(number[0])) {
        std::fprintf(stderr, "hexdump: %s has no disk %d\n", argv[1], number[0]);
        return 1;
    }
    static unsigned char data[dorvak::kMaxSectorDataSize];
    const dorvak::SectorSearch search =
        image.FindSector({number[1], number[2], number[3], number[4], number[5]}, data, sizeof data);
    if (search.end != dorvak::SearchEnd::kFound) {
        std::fprintf(stderr, "hexdump: not found: %s after %d headers\n", dorvak::SearchEndName(search.end),
                     search.headers);
        return 1;
    }
    for (int at = 0; at < search.copied; at += 16) {
        std::printf("%06x", at);
        for (int i = at; i < at + 16 && i < search.copied; ++i) {
            std::printf(" %02x", data[i]);
        }
        std::printf("\n");
    }
    return search.copied == search.dataSize ? 0 : 1;
}
