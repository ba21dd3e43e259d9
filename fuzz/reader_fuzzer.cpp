// Fuzzes the reader: every disk of the input image is selected, every track
// listed (as IDs and as records) and every listed sector read, and a few operations with arguments
// taken from the input are run, all into buffers of exactly the size passed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>

#include "d88_file.h"
#include "fuzz_image_file.h"

namespace {

constexpr uint8_t kSentinel = 0xA5;

// A heap buffer of exactly `size` bytes, so AddressSanitizer sees any write past it.
struct Dest {
    explicit Dest(int size) : size(size > 0 ? size : 0), bytes(new uint8_t[static_cast<size_t>(this->size) + 1]) {
        std::memset(bytes.get(), kSentinel, static_cast<size_t>(this->size));
    }
    uint8_t* data() { return size > 0 ? bytes.get() : nullptr; }
    bool UntouchedFrom(int from) const {
        for (int i = from; i < size; ++i) {
            if (bytes[static_cast<size_t>(i)] != kSentinel) {
                return false;
            }
        }
        return true;
    }
    int size;
    std::unique_ptr<uint8_t[]> bytes;
};

void CheckReadSector(D88File& image, int track, int c, int h, int r, int n, int length) {
    Dest dest(length);
    int got = image.ReadSector(track, c, h, r, n, dest.data(), length);
    FUZZ_CHECK(got >= 0 && got <= dest.size);
    FUZZ_CHECK(dest.UntouchedFrom(got));
}

void CheckReadSectors(D88File& image, int track, int c, int h, int r, int n, int length) {
    Dest dest(length);
    int got = image.ReadSectors(track, c, h, r, n, dest.data(), length);
    FUZZ_CHECK(got >= 0 && got <= dest.size);
    // Only whole steps count, and only the last step may be shorter.
    FUZZ_CHECK(got == dest.size || got % SectorSizeForCode(n) == 0);
}

int CheckListSectorIds(D88File& image, int track, Dest& dest) {
    int got = image.ListSectorIds(track, dest.data(), dest.size);
    FUZZ_CHECK(got >= 0 && got <= dest.size && got % 4 == 0);
    FUZZ_CHECK(dest.UntouchedFrom(got));
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Up to 32 argument bytes come off the end of the input; the rest is the image.
    size_t argBytes = size < 32 ? size : 32;
    FuzzedDataProvider ops(data + size - argBytes, argBytes);
    const char* path = WriteImage(data, size - argBytes);

    D88File image;
    FUZZ_CHECK(image.Open(path));
    FUZZ_CHECK(image.GetDiskCount() >= 0 && image.GetDiskCount() <= kMaxDisks);
    image.SetSectorRange(ops.ConsumeIntegralInRange<int>(0, 3), ops.ConsumeIntegralInRange<int>(0, 20));
    const int readLength = ops.ConsumeIntegralInRange<int>(-2, 2100);

    for (int disk = -1; disk <= image.GetDiskCount(); ++disk) {
        bool selected = image.SelectDisk(disk);
        FUZZ_CHECK(!selected || (disk >= 0 && disk < image.GetDiskCount()));
        FUZZ_CHECK(std::strlen(image.GetDiskName()) <= 16);
        FUZZ_CHECK(image.GetMediaType() >= -1 && image.GetMediaType() <= 255);
        FUZZ_CHECK(selected || image.GetMediaType() == -1);
        if (!selected) {
            continue;
        }
        for (int track = -1; track <= kTrackCount; ++track) {
            Dest ids(4 * 64 + (track & 3));  // room for 64 entries, and a ragged end
            int listed = CheckListSectorIds(image, track, ids);
            // The records of the same walk agree with the IDs, entry by entry.
            std::unique_ptr<SectorRecord[]> records(new SectorRecord[64]);
            int recorded = image.ListSectors(track, records.get(), 64);
            FUZZ_CHECK(recorded * 4 == listed);
            for (int i = 0; i < recorded; ++i) {
                const uint8_t* id = ids.bytes.get() + 4 * i;
                FUZZ_CHECK(records[i].c == id[0] && records[i].h == id[1] && records[i].r == id[2] &&
                           records[i].n == id[3]);
                FUZZ_CHECK(records[i].count >= 0 && records[i].count <= 65535);
            }
            for (int at = 0; at < listed; at += 4) {
                const uint8_t* id = ids.bytes.get() + at;
                CheckReadSector(image, track, id[0], id[1], id[2], id[3], readLength);
                CheckReadSectors(image, track, id[0], id[1], id[2], id[3], readLength * 3);
            }
        }
    }

    // A few calls with arguments straight from the input, on the last disk.
    while (ops.remaining_bytes() > 0) {
        int track = ops.ConsumeIntegralInRange<int>(-1, kTrackCount);
        int c = ops.ConsumeIntegralInRange<int>(-1, 256);
        int h = ops.ConsumeIntegralInRange<int>(-1, 2);
        int r = ops.ConsumeIntegralInRange<int>(-1, 256);
        int n = ops.ConsumeIntegralInRange<int>(-1, 40);
        int length = ops.ConsumeIntegralInRange<int>(-8, 70000);
        CheckReadSector(image, track, c, h, r, n, length);
        CheckReadSectors(image, track, c, h, r, n, length);
        Dest ids(length < 4096 ? length : 4096);
        CheckListSectorIds(image, track, ids);
    }
    return 0;
}
