// d88ls's listing of the input: the first byte chooses text or JSON, the
// first 256 IDs of a track or all, and one disk (0 to 62) or every disk (63);
// the rest is the image. Hostile names and marks must come out as printable ASCII lines,
// and the JSON form must always parse.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (a disk size of 0
// repeats one header). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "d88ls.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int disk = data[0] >> 2;
    const ListingOptions options = {disk == 63 ? -1 : disk, (data[0] & 2) != 0, (data[0] & 1) != 0};
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(data + 1, size - 1)));
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(WriteListing(out, image, options));
    FUZZ_CHECK(std::fclose(out) == 0);
    FUZZ_CHECK(length > 0 && text[length - 1] == '\n');
    FUZZ_CHECK(PrintableLines(text, length));
    if (options.json) {
        const nlohmann::json doc = nlohmann::json::parse(text, text + length, nullptr, false);
        FUZZ_CHECK(!doc.is_discarded());
        FUZZ_CHECK(doc["diskCount"] == image.GetDiskCount());
    }
    std::free(text);
    return 0;
}
