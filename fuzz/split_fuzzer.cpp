// d88 split and join on the input image, in memory: each disk's piece is
// its bytes in the image, within the file; and where the disks lie one
// after another to the file's end, their pieces in order are the image.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh), as the reader's
// targets: the kept image corpus is theirs.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "split.h"

using namespace dorvak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(data, size)));
    std::vector<DiskExtent> disks;
    std::string why;
    if (!Extents(image, &disks, &why)) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(!disks.empty() && disks.size() <= static_cast<size_t>(kMaxDisks));
    bool contiguous = disks[0].offset == 0;
    std::vector<uint8_t> joined;
    for (size_t d = 0; d < disks.size(); ++d) {
        const DiskExtent& disk = disks[d];
        FUZZ_CHECK(disk.offset >= 0 && disk.offset <= disk.end && disk.end <= static_cast<int64_t>(size));
        FUZZ_CHECK(disk.end - disk.offset <= static_cast<int64_t>(disk.stated));
        contiguous = contiguous && (d == 0 || disk.offset == disks[d - 1].end);
        joined.insert(joined.end(), data + disk.offset, data + disk.end);
    }
    if (contiguous && disks.back().end == static_cast<int64_t>(size) && !image.MoreDisksFollow()) {
        FUZZ_CHECK(joined == std::vector<uint8_t>(data, data + size));
    }
    return 0;
}
