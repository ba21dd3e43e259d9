// d88 import on the input as an FDI file, in memory: a header that gives a
// geometry makes a D88 disk the reader reads back sector for sector as the
// flat image holds them, that d88 export writes back byte for byte without a
// change; and any size gets a geometry or a reason.
//
// Inputs up to 8 KiB (-max_len in fuzz/fuzz.sh): an FDI header and up to
// 4 KiB of sectors, as many as small geometries hold.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "raw.h"

using namespace dorvak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Geometry bySize;
    std::string why;
    FUZZ_CHECK(GeometryOfSize(static_cast<int64_t>(size), &bySize, &why) == why.empty());
    if (size < 32) {
        return 0;
    }
    Geometry g;
    int64_t dataAt = 0;
    if (!GeometryOfFdi(data, static_cast<int64_t>(size), &g, &dataAt, &why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(dataAt >= 32 && dataAt + GeometryBytes(g) == static_cast<int64_t>(size));
    const int sectorSize = SectorSizeForCode(g.sizeCode);
    const uint8_t* flat = data + dataAt;
    std::vector<unsigned char> d88;
    HeldBytes input = {data, size};
    FUZZ_CHECK(WriteImport(g, MediaOfGeometry(g), std::string(reinterpret_cast<const char*>(data), 20), {ReadHeld, &input},
                           dataAt, {AppendBytes, &d88}));
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(d88.data(), d88.size())));
    FUZZ_CHECK(image.GetDiskCount() == 1 && image.SelectDisk(0) && image.GetDiskSize() == d88.size());
    std::vector<unsigned char> sector(static_cast<size_t>(sectorSize));
    for (int c = 0; c < g.cylinders; ++c) {
        for (int h = 0; h < g.heads; ++h) {
            const int track = g.heads == 2 ? TrackIndex(c, h) : c;
            for (int r = 1; r <= g.sectors; ++r) {
                FUZZ_CHECK(image.ReadSector(track, c, h, r, g.sizeCode, sector.data(), sectorSize) == sectorSize);
                const size_t at = static_cast<size_t>(((c * g.heads + h) * g.sectors + r - 1) * sectorSize);
                FUZZ_CHECK(SameBytes(sector.data(), flat + at, static_cast<size_t>(sectorSize)));
            }
        }
    }
    const ExportPlan plan = PlanExport(image);
    FUZZ_CHECK(plan.hasGeometry && SameGeometry(plan.geometry, g) && plan.changes.empty());
    std::vector<unsigned char> again;
    WriteExport(image, plan, RawFormat::kRaw, {AppendBytes, &again});
    FUZZ_CHECK(again.size() == static_cast<size_t>(GeometryBytes(g)) && SameBytes(again.data(), flat, again.size()));
    return 0;
}
