// Benchmarks of the reader and of the whole cut plan, run in-process on
// images made by the image builder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cut.h"
#include "d88_builder.h"

using namespace dorvak;

namespace {

// One scratch folder for the whole run, holding every image used; removed
// when the run ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvak-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern : ".";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (path != ".") {
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

const ScratchFolder& Scratch() {
    static const ScratchFolder folder;
    return folder;
}

std::string Image(const std::string& name, const Bytes& bytes) {
    std::string path = Scratch().File(name);
    WriteFile(path, bytes);
    return path;
}

const std::string& SampleImage() {
    static const std::string path = Image("sample.d88", StandardDisk(80).Build());
    return path;
}

void Open64Disks(benchmark::State& state) {
    Bytes disk = StandardDisk(2).Build();
    std::vector<Bytes> disks(64, disk);
    std::string path = Image("64-disks.d88", Concat(disks));
    for (auto _ : state) {
        D88File image;
        benchmark::DoNotOptimize(image.Open(path.c_str()));
    }
}
BENCHMARK(Open64Disks);

// ReadSector of the sector (0, 0, r) on a track of `sectors` sectors of `size` bytes.
void ReadOneSector(benchmark::State& state, int sectors, int size, int r) {
    DiskBuilder disk;
    for (int i = 1; i <= sectors; ++i) {
        disk.AddSector(0, PatternSector(0, 0, i % 256, 3, size));
    }
    std::string path = Image("track-" + std::to_string(sectors) + ".d88", disk.Build());
    D88File image;
    image.Open(path.c_str());
    image.SelectDisk(0);
    unsigned char dest[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.ReadSector(0, 0, 0, r, 3, dest, sizeof dest));
    }
}
BENCHMARK_CAPTURE(ReadOneSector, first_of_5, 5, 1024, 1);
BENCHMARK_CAPTURE(ReadOneSector, last_of_5, 5, 1024, 5);
// The last of 65,535 sectors: all but it are empty R 1, it is R 2.
void ReadLastOf65535(benchmark::State& state) {
    DiskBuilder disk;
    for (int i = 0; i < 65535; ++i) {
        disk.AddSector(0, PatternSector(0, 0, i == 65534 ? 2 : 1, 3, i == 65534 ? 1024 : 0));
    }
    std::string path = Image("track-65535.d88", disk.Build());
    D88File image;
    image.Open(path.c_str());
    image.SelectDisk(0);
    unsigned char dest[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.ReadSector(0, 0, 0, 2, 3, dest, sizeof dest));
    }
}
BENCHMARK(ReadLastOf65535)->Unit(benchmark::kMillisecond);

void ReadSectorsAcrossTwoTracks(benchmark::State& state) {
    D88File image;
    image.Open(SampleImage().c_str());
    image.SelectDisk(0);
    image.SetSectorRange(1, 5);
    unsigned char dest[2048];
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.ReadSectors(3, 1, 1, 5, 3, dest, sizeof dest));
    }
}
BENCHMARK(ReadSectorsAcrossTwoTracks);

// The whole plan on the sample image, its files written to the scratch folder
// and its progress lines to /dev/null.
void WholeCutPlan(benchmark::State& state) {
    std::string work = Scratch().File("work");
    mkdir(work.c_str(), 0700);
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(work.c_str()) != 0) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::fflush(stdout);
    int savedStdout = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    static PlanResult plan;
    static D88File image;
    for (auto _ : state) {
        image.Open(SampleImage().c_str());
        image.SelectDisk(0);
        image.SetSectorRange(1, 5);
        OutputFiles outputs(SampleImage().c_str());
        RunCutPlan(image, outputs, &plan);
        benchmark::DoNotOptimize(plan.whole);
        image.Open(nullptr);
    }
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(devNull);
    close(savedStdout);
    if (chdir(here) != 0) {
        state.SkipWithError("cannot return to the starting folder");
    }
}
BENCHMARK(WholeCutPlan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
