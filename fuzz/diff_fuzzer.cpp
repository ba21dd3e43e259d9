// d88 diff on two images made from one input: the image A, and B, a copy of
// it with a run of bytes changed as the input's last four bytes say. Every
// disk of A compared with itself is the same bytes; each disk compared both
// ways round gives the same word, counts and bound, each side's tracks of
// its own turned round; an unchanged copy is the same bytes; and disks of
// the same data have one data hash.
//
// Inputs up to 8 KiB of image and the four bytes of the change (-max_len in
// fuzz/fuzz.sh), as the reader's targets: the kept image corpus is theirs.
#include <memory>
#include <vector>

#include "diff.h"
#include "disk_hashes.h"
#include "fuzz_support.h"

using namespace dorvak;

namespace {

// The input's last four bytes: where the change starts (two bytes, least
// significant first), how many bytes it changes, and what they are XORed with.
constexpr size_t kChangeBytes = 4;

DiskDiff Compare(const std::vector<uint8_t>& x, int diskX, const std::vector<uint8_t>& y, int diskY) {
    static DiffScratch scratch;
    D88File a;
    D88File b;
    FUZZ_CHECK(a.OpenStream(MemoryStream(x.data(), x.size())));
    FUZZ_CHECK(b.OpenStream(MemoryStream(y.data(), y.size())));
    BeginDiff(a, b, &scratch);
    return DiffDisks(a, diskX, b, diskY, true, &scratch);
}

bool SameHashes(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y, int disk) {
    static HashScratch scratch;
    static FileHashes hashX;
    static FileHashes hashY;
    D88File a;
    D88File b;
    FUZZ_CHECK(a.OpenStream(MemoryStream(x.data(), x.size())));
    FUZZ_CHECK(b.OpenStream(MemoryStream(y.data(), y.size())));
    if (!HashFile(a, scratch, &hashX) || !HashFile(b, scratch, &hashY) || !hashX.disks[disk].dataHashed ||
        !hashY.disks[disk].dataHashed) {
        return true;
    }
    return std::memcmp(hashX.disks[disk].data, hashY.disks[disk].data, kSha1Size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kChangeBytes) {
        return 0;
    }
    const std::vector<uint8_t> a(data, data + size - kChangeBytes);
    const uint8_t* change = data + size - kChangeBytes;
    std::vector<uint8_t> b = a;
    const size_t from = static_cast<size_t>(change[0] | change[1] << 8);
    for (size_t at = from; at < from + change[2] && at < b.size(); ++at) {
        b[at] ^= change[3];
    }
    D88File ra;
    D88File rb;
    FUZZ_CHECK(ra.OpenStream(MemoryStream(a.data(), a.size())));
    FUZZ_CHECK(rb.OpenStream(MemoryStream(b.data(), b.size())));
    if (ra.JudgeDiskPresence() != DiskPresence::kHoldsDisk || rb.JudgeDiskPresence() != DiskPresence::kHoldsDisk) {
        return 0;
    }
    const int disks = std::min(ra.GetDiskCount(), rb.GetDiskCount());
    for (int d = 0; d < disks; ++d) {
        const DiskDiff self = Compare(a, d, a, d);
        FUZZ_CHECK(self.summary == DiffSummary::kSameBytes && !self.stopped);
        const DiskDiff ab = Compare(a, d, b, d);
        const DiskDiff ba = Compare(b, d, a, d);
        FUZZ_CHECK(ab.summary == ba.summary && ab.stopped == ba.stopped);
        FUZZ_CHECK(ab.tracksDiffering == ba.tracksDiffering && ab.sectorsDiffering == ba.sectorsDiffering &&
                   ab.bytesDiffering == ba.bytesDiffering);
        FUZZ_CHECK(ab.tracksOnlyInA == ba.tracksOnlyInB && ab.tracksOnlyInB == ba.tracksOnlyInA);
        FUZZ_CHECK(ab.sectors.size() == ba.sectors.size() && ab.header.size() == ba.header.size());
        if (a == b) {
            FUZZ_CHECK(ab.summary == DiffSummary::kSameBytes);
        }
        if (ab.summary == DiffSummary::kSameData && !ab.stopped) {
            FUZZ_CHECK(SameHashes(a, b, d));
        }
    }
    return 0;
}
