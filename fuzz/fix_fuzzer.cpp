// d88 fix on the input image, in memory: the copy is as long as the image,
// differs only in the disk headers of the copy (where a size put right moves
// the disks after it) and in sector counts whose two bytes it swapped, is
// the image itself when a disk lies inside another, and a fix of the copy
// changes nothing more.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh), as the reader's
// targets: the kept image corpus is theirs.
#include <cstring>
#include <vector>

#include "fix.h"
#include "fuzz_support.h"

using namespace dorvak;

namespace {

// The copy of `bytes` that fix makes, with the result.
FixResult Fixed(std::vector<uint8_t>& bytes, bool* opened) {
    D88File image;
    *opened = image.OpenStream(MemoryStream(bytes.data(), bytes.size())) && image.JudgeDiskPresence() == DiskPresence::kHoldsDisk;
    if (!*opened) {
        return {{}, true, -1};
    }
    return FixImage(image, FixOptions{}, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> image(data, data + size);
    std::vector<uint8_t> copy = image;
    bool opened = false;
    const FixResult first = Fixed(copy, &opened);
    if (!opened) {
        return 0;
    }
    FUZZ_CHECK(copy.size() == image.size());
    if (first.inside >= 0) {
        FUZZ_CHECK(copy == image && first.said.empty());
        return 0;
    }
    // Each byte changed is in a disk header of the copy, or half of a sector
    // count whose two bytes were swapped: a "disk" of the image that a size
    // put right takes into the disk before it keeps its bytes.
    std::vector<bool> header(image.size(), false);
    D88File reader;
    FUZZ_CHECK(reader.OpenStream(MemoryStream(copy.data(), copy.size())));
    for (int d = 0; d < reader.GetDiskCount(); ++d) {
        FUZZ_CHECK(reader.SelectDisk(d));
        for (int64_t at = reader.GetDiskOffset(); at < reader.GetDiskOffset() + 688 && at < static_cast<int64_t>(size); ++at) {
            header[static_cast<size_t>(at)] = true;
        }
    }
    for (size_t at = 0; at < size; ++at) {
        if (copy[at] == image[at] || header[at]) {
            continue;
        }
        const bool low = at + 1 < size && copy[at] == image[at + 1] && copy[at + 1] == image[at];
        const bool high = at > 0 && copy[at] == image[at - 1] && copy[at - 1] == image[at];
        FUZZ_CHECK(low || high);
    }
    // The fix of the copy changes nothing more.
    std::vector<uint8_t> again = copy;
    const FixResult second = Fixed(again, &opened);
    FUZZ_CHECK(opened && again == copy);
    for (const std::string& line : second.said) {
        FUZZ_CHECK(line.find("left as it is") != std::string::npos);
    }
    return 0;
}
