// Writes the images the project bundles, all made with the image builder:
//   make_d88 sample OUT   the sample image the README's main command cuts
//   make_d88 seeds DIR    seed images for the fuzz targets, whole and damaged
//   make_d88 worst OUT    the costliest image for the sector walk
//   make_d88 damaged OUT  the sample with a missing, a short and a count-0 sector
//   make_d88 collection OUT  52 disks of 2HD, 64 MiB, shaped as a real collection
//   make_d88 far OUT      the sample 3 GiB into a sparse file, and a disk past 4 GiB
#include <cstdio>
#include <cstring>
#include <string>

#include "d88_builder.h"
#include "d88_file.h"

namespace {

// The sample image, but sector (6,0,2) of track 12 is missing, (11,0,4) of
// track 22 holds 512 bytes, and the second header of track 32 states a sector
// count of 0.
Bytes DamagedImage() {
    DiskBuilder disk;
    disk.Name("DAMAGED");
    for (int track = 0; track < 80; ++track) {
        for (int r = 1; r <= 5; ++r) {
            Sector s = PatternSector(dorvak::TrackCylinder(track), dorvak::TrackHead(track), r, 3, track == 22 && r == 4 ? 512 : 1024);
            if (track == 32 && r == 2) {
                s.count = 0;
            }
            if (!(track == 12 && r == 2)) {
                disk.AddSector(track, s);
            }
        }
    }
    return disk.Build();
}

// The sample's tracks 3 GiB into a sparse file, under a disk of the largest
// size, and after that disk, past 4 GiB, a second one of two tracks: the
// offsets a 32-bit build must reach with 64-bit positions.
bool WriteFar(const std::string& path) {
    const uint32_t base = 0xC0000000u;
    DiskBuilder standard = StandardDisk(80);
    const Bytes whole = standard.Build();
    DiskBuilder header = DiskBuilder().Name("FAR").DiskSize(0xFFFFFFFFu);
    for (int t = 0; t < 80; ++t) {
        header.TrackOffset(t, base + standard.TrackStart(t));
    }
    const Bytes head = header.Build();
    const Bytes second = StandardDisk(2).Name("PAST 4 GIB").Build();
    const size_t tracksAt = head.size();
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out != nullptr && std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
              fseeko(out, static_cast<off_t>(base) + static_cast<off_t>(tracksAt), SEEK_SET) == 0 &&
              std::fwrite(whole.data() + tracksAt, 1, whole.size() - tracksAt, out) == whole.size() - tracksAt &&
              fseeko(out, static_cast<off_t>(0xFFFFFFFFu), SEEK_SET) == 0 &&
              std::fwrite(second.data(), 1, second.size(), out) == second.size();
    ok = out != nullptr && std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "make_d88: cannot write %s\n", path.c_str());
    }
    return ok;
}

bool Write(const std::string& path, const Bytes& bytes) {
    if (WriteFile(path, bytes)) {
        return true;
    }
    std::fprintf(stderr, "make_d88: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0) {
        return Write(argv[2], StandardDisk(80).Build()) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "damaged") == 0) {
        return Write(argv[2], DamagedImage()) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "worst") == 0) {
        return Write(argv[2], WorstCaseImage()) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "collection") == 0) {
        return Write(argv[2], DiskCollection(52)) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "far") == 0) {
        return WriteFar(argv[2]) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) {
        for (const auto& [name, bytes] : SeedImages()) {
            if (!Write(std::string(argv[2]) + "/" + name + ".d88", bytes)) {
                return 1;
            }
        }
        return 0;
    }
    std::fprintf(stderr, "usage: make_d88 sample OUT | seeds DIR | worst OUT | damaged OUT | collection OUT | far OUT\n");
    return 2;
}
