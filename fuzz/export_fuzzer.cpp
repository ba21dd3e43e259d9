// d88 export on the input image, in memory: the geometry a flat image takes
// is one a D88 disk can hold, the image written is the header and exactly
// its geometry's bytes, and a disk the flat image holds without a change
// comes back from d88 import with the same data hash.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh), as the reader's
// targets: the kept image corpus is theirs.
#include <vector>

#include "disk_hashes.h"
#include "fuzz_support.h"
#include "raw.h"

using namespace dorvak;

namespace {

// A flat image is written in full only up to this size; past it, its length alone is checked.
constexpr int64_t kMostWritten = 4 << 20;

struct Collected {
    std::vector<unsigned char> bytes;
    int64_t length = 0;
    bool keep = true;
};

void Collect(void* to, const unsigned char* bytes, size_t length) {
    Collected& c = *static_cast<Collected*>(to);
    c.length += static_cast<int64_t>(length);
    if (c.keep) {
        c.bytes.insert(c.bytes.end(), bytes, bytes + length);
    }
}

// The data hash of the one disk of `bytes`, or false when it has none.
bool DataHash(D88File& image, unsigned char (&hash)[kSha1Size]) {
    static HashScratch scratch;
    static FileHashes hashes;
    if (!HashFile(image, scratch, &hashes) || hashes.diskCount < 1 || !hashes.disks[0].dataHashed) {
        return false;
    }
    for (int i = 0; i < kSha1Size; ++i) {
        hash[i] = hashes.disks[0].data[i];
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(data, size)));
    if (image.GetDiskCount() == 0 || !image.SelectDisk(0)) {
        return 0;
    }
    const ExportPlan plan = PlanExport(image);
    if (!plan.hasGeometry) {
        FUZZ_CHECK(plan.changes.empty());
        return 0;
    }
    const Geometry& g = plan.geometry;
    FUZZ_CHECK(g.heads >= 1 && g.heads <= 2 && g.cylinders >= 1 && g.cylinders * g.heads <= kTrackCount + 1);
    FUZZ_CHECK(g.sectors >= 1 && g.sectors <= 255 && g.sizeCode >= 0 && g.sizeCode <= 7);
    for (const ExportChange& change : plan.changes) {
        FUZZ_CHECK(!change.what.empty() && change.track >= 0 && change.track < kTrackCount + 1);
    }
    Collected flat;
    flat.keep = GeometryBytes(g) <= kMostWritten;
    if (!flat.keep) {
        return 0;
    }
    WriteExport(image, plan, RawFormat::kFdi, {Collect, &flat});
    FUZZ_CHECK(flat.length == kFdiHeaderSize + GeometryBytes(g));
    flat.bytes.erase(flat.bytes.begin(), flat.bytes.begin() + kFdiHeaderSize);
    // A disk the flat image holds as it is comes back as it was.
    unsigned char before[kSha1Size];
    if (plan.changes.empty() && image.GetTrackTableEntries() == kTrackCount && DataHash(image, before)) {
        std::vector<unsigned char> d88;
        HeldBytes held = {flat.bytes.data(), flat.bytes.size()};
        FUZZ_CHECK(WriteImport(g, MediaOfGeometry(g), "", {ReadHeld, &held}, 0, {AppendBytes, &d88}));
        D88File back;
        FUZZ_CHECK(back.OpenStream(MemoryStream(d88.data(), d88.size())) && back.SelectDisk(0));
        unsigned char after[kSha1Size];
        FUZZ_CHECK(DataHash(back, after) && SameBytes(before, after, kSha1Size));
    }
    return 0;
}
