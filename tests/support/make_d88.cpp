// Writes the images the project bundles, all made with the image builder:
//   make_d88 sample OUT   the sample image the README's main command cuts
//   make_d88 seeds DIR    seed images for the fuzz targets, whole and damaged
//   make_d88 worst OUT    the costliest image for the sector walk
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "d88_builder.h"

namespace {

// A standard layout with only the tracks the cutting tool reads; `change`
// may alter each sector before it is added, or drop it by returning false.
DiskBuilder PlanDisk(const std::function<bool(int track, Sector&)>& change) {
    DiskBuilder disk;
    disk.Name("PLAN");
    for (int track : kCutPlanTracks) {
        for (int r = 1; r <= 5; ++r) {
            Sector s = PatternSector(track / 2, track % 2, r);
            if (change(track, s)) {
                disk.AddSector(track, s);
            }
        }
    }
    return disk;
}

DiskBuilder PlanDisk() {
    return PlanDisk([](int, Sector&) { return true; });
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    Bytes plan = PlanDisk().Build();
    seeds.push_back({"plan", plan});
    seeds.push_back({"three-disks", Concat({StandardDisk(2).Name("A").Build(), StandardDisk(2).Name("B").Build(),
                                            StandardDisk(2).Name("C").Build(), Bytes(100, 0xAA)})});
    seeds.push_back({"missing-sector", PlanDisk([](int t, Sector& s) { return !(t == 12 && s.r == 2); }).Build()});
    seeds.push_back({"short-sector", PlanDisk([](int t, Sector& s) {
                         if (t == 22 && s.r == 4) s.data.resize(512);
                         return true;
                     }).Build()});
    seeds.push_back({"wrong-n", PlanDisk([](int t, Sector& s) {
                         if (t == 32 && s.r == 5) s.n = 2;
                         return true;
                     }).Build()});
    seeds.push_back({"truncated", Bytes(plan.begin(), plan.end() - 1500)});
    seeds.push_back({"header-only", DiskBuilder().Name("EMPTY").Build()});
    seeds.push_back({"disk-size-0", Concat({StandardDisk(1).DiskSize(0).Build(), StandardDisk(1).Build()})});
    seeds.push_back({"endless-counts", EndlessTrack(3, 200).Build()});
    Sector huge = PatternSector(1, 1, 2, 3, 65535);
    seeds.push_back({"sizes-0-and-65535", DiskBuilder()
                                              .AddSector(3, PatternSector(1, 1, 1, 3, 0))
                                              .AddSector(3, huge)
                                              .AddSector(3, PatternSector(1, 1, 3))
                                              .Build()});
    seeds.push_back({"name-no-nul", StandardDisk(1).Name("ABCDEFGHIJKLMNOPQ").MediaType(0xFF).Build()});
    seeds.push_back({"entries-near-2-32", StandardDisk(2).TrackOffset(0, 0xFFFFFFF0u).TrackOffset(1, 0xFFFFFFFFu).DiskSize(0xFFFFFFFFu).Build()});
    return seeds;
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
    if (argc == 3 && std::strcmp(argv[1], "worst") == 0) {
        return Write(argv[2], WorstCaseImage()) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) {
        for (const auto& [name, bytes] : Seeds()) {
            if (!Write(std::string(argv[2]) + "/" + name + ".d88", bytes)) {
                return 1;
            }
        }
        return 0;
    }
    std::fprintf(stderr, "usage: make_d88 sample OUT | seeds DIR | worst OUT\n");
    return 2;
}
