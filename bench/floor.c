/* The yardstick for a whole dorvak run: knows where the sample image keeps
 * every sector (80 tracks of five 1,024-byte sectors after a 688-byte header,
 * a 16-byte header before each sector's data) and only reads the bytes the
 * plan needs and writes the fifteen files. No D88 parsing at all.
 *   floor IMAGE */
#include <stdio.h>

enum { kHeader = 0x2B0, kSector = 1024, kSlot = 16 + 1024, kPerTrack = 5 };

struct Cut {
    const char* name;
    int track, r, sectors, skip, length;
};

/* Runs that go past R 5 continue with R 1 of the next track, which in this
 * layout is simply the next slot. */
static const struct Cut kCuts[] = {
    {"DRIVER", 3, 1, 4, 0, 4096}, {"IPL", 5, 1, 1, 768, 256},  {"MUS00", 3, 5, 2, 0, 2048},
    {"MUS01", 12, 1, 2, 0, 2048}, {"MUS02", 12, 3, 2, 0, 2048}, {"MUS03", 19, 5, 4, 0, 4096},
    {"MUS04", 22, 1, 2, 0, 2048}, {"MUS05", 22, 3, 2, 0, 2048}, {"MUS06", 23, 1, 2, 0, 2048},
    {"MUS07", 32, 4, 2, 0, 2048}, {"MUS08", 39, 1, 1, 0, 1024}, {"MUS09", 39, 2, 2, 0, 2048},
    {"MUS10", 39, 4, 2, 0, 2048}, {"MUS11", 70, 1, 2, 0, 2048}, {"MUS12", 73, 4, 2, 0, 2048},
};

static unsigned char buffer[4 * kSector];

int main(int argc, char** argv) {
    FILE* image = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (image == NULL) {
        return 1;
    }
    for (size_t i = 0; i < sizeof kCuts / sizeof kCuts[0]; ++i) {
        const struct Cut* cut = &kCuts[i];
        long slot = (long)cut->track * kPerTrack + (cut->r - 1);
        for (int s = 0; s < cut->sectors; ++s) {
            fseek(image, kHeader + (slot + s) * kSlot + 16, SEEK_SET);
            if (fread(buffer + s * kSector, 1, kSector, image) != kSector) {
                return 1;
            }
        }
        printf("cutting ... %s\n", cut->name);
        FILE* out = fopen(cut->name, "wb");
        if (out == NULL || fwrite(buffer + cut->skip, 1, (size_t)cut->length, out) != (size_t)cut->length ||
            fclose(out) != 0) {
            return 1;
        }
    }
    return fclose(image) == 0 ? 0 : 1;
}
