// Fuzzes the whole cut plan: the input is the image, cut in a scratch
// working directory; every output file must have its planned length.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "cut_plan.h"
#include "fuzz_image_file.h"

D88File g_image;

namespace {

void CheckLength(const char* name, int length) {
    struct stat info;
    FUZZ_CHECK(stat(name, &info) == 0);
    FUZZ_CHECK(info.st_size == length);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_CHECK(chdir(ScratchFolder().c_str()) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = WriteImage(data, size);
    FUZZ_CHECK(g_image.Open(path));
    g_image.SelectDisk(0);
    g_image.SetSectorRange(1, 5);
    RunCutPlan();

    CheckLength("DRIVER", 4096);
    CheckLength("IPL", 256);
    int index = 0;
    for (const MusicCut& cut : kMusicCuts) {
        char name[8];
        std::snprintf(name, sizeof name, "MUS%02d", index++);
        CheckLength(name, cut.kib * 1024);
    }
    return 0;
}
