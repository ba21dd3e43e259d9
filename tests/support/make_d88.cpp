// Writes the images the project bundles:
//   make_d88 sample OUT   the sample image the README's main command cuts
#include <cstdio>
#include <cstring>

#include "d88_builder.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0) {
        if (!WriteFile(argv[2], StandardDisk(80).Build())) {
            std::fprintf(stderr, "make_d88: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: make_d88 sample OUT\n");
    return 2;
}
