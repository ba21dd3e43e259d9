// Writes the images the project bundles, all made with the image builder:
//   make_d88 sample OUT   the sample image the README's main command cuts
//   make_d88 seeds DIR    seed images for the fuzz targets, whole and damaged
//   make_d88 worst OUT    the costliest image for the sector walk
#include <cstdio>
#include <cstring>
#include <string>

#include "d88_builder.h"

namespace {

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
    if (argc == 3 && std::strcmp(argv[1], "worst") == 0) {
        return Write(argv[2], WorstCaseImage()) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) {
        for (const auto& [name, bytes] : SeedImages()) {
            if (!Write(std::string(argv[2]) + "/" + name + ".d88", bytes)) {
                return 1;
            }
        }
        return 0;
    }
    std::fprintf(stderr, "usage: make_d88 sample OUT | seeds DIR | worst OUT\n");
    return 2;
}
