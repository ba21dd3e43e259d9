// Images built to break a reader: huge offsets, extreme sizes, walks that
// never meet their end, headers cut off. Each gives an exact result.
#include "d88_file.h"

#include <gtest/gtest.h>

#include "d88_builder.h"
#include "selected_image.h"
#include "test_files.h"

using namespace dorvak;

namespace {

TEST(HostileImage, TableEntriesNear4GiB) {
    struct Case {
        const char* what;
        uint32_t entry;
        uint32_t diskSize;
    };
    const Case cases[] = {
        {"entry past a small disk", 0xFFFFFFF0u, 0},
        {"entry within a disk of 4 GiB, past the file", 0xFFFFFFF0u, 0xFFFFFFFFu},
        {"largest entry and disk size", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        DiskBuilder disk = StandardDisk(1).TrackOffset(0, c.entry);
        if (c.diskSize != 0) {
            disk.DiskSize(c.diskSize);
        }
        SelectedImage image(disk.Build());
        uint8_t dest[2048];
        EXPECT_EQ(image->ReadSector(0, 0, 0, 1, 3, dest, 1024), 0) << c.what;
        EXPECT_EQ(image->ReadSectors(0, 0, 0, 1, 3, dest, 2048), 0) << c.what;
        EXPECT_EQ(image->ListSectorIds(0, dest, sizeof dest), 0) << c.what;
    }
}

TEST(HostileImage, DiskSizesThatOverflow32Bits) {
    // Each size alone fits; their sum is past 4 GiB and past the file.
    Bytes disk = DiskBuilder().DiskSize(0x80000000u).Build();
    ImageFile file(Concat({disk, disk, disk}));
    D88File image;
    ASSERT_TRUE(image.Open(file.Path().c_str()));
    EXPECT_EQ(image.GetDiskCount(), 1);
    EXPECT_TRUE(image.SelectDisk(0));
    EXPECT_FALSE(image.SelectDisk(1));
}

TEST(HostileImage, DataSizesZeroAnd65535) {
    SelectedImage image(DiskBuilder()
                 .AddSector(0, PatternSector(0, 0, 1, 3, 0))
                 .AddSector(0, PatternSector(0, 0, 2, 3, 65535))
                 .AddSector(0, PatternSector(0, 0, 3, 3, 16))
                 .Build());
    Bytes dest(70000);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 1, 3, dest.data(), 1024), 0);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 2, 3, dest.data(), 70000), 65535);
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 65535), PatternData(0, 0, 2, 65535));
    EXPECT_EQ(image->ReadSector(0, 0, 0, 3, 3, dest.data(), 1024), 16);
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 16), PatternData(0, 0, 3, 16));
    EXPECT_EQ(image->ListSectorIds(0, dest.data(), 100), 12);
}

TEST(HostileImage, CountsThatNeverEndTheWalkStopAtTheEndOfTheFile) {
    // 50 sectors R 100 to 149, data sizes 0 and 3 in turn.
    SelectedImage image(EndlessTrack(0, 50).Build());
    uint8_t dest[400];
    EXPECT_EQ(image->ReadSector(0, 0, 0, 149, 3, dest, 3), 3);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 150, 3, dest, 3), 0);
    EXPECT_EQ(image->ListSectorIds(0, dest, sizeof dest), 200);
}

TEST(HostileImage, WalksStopAfter65535Headers) {
    // No header count ends this track of 70,000 sectors: a walk gives up after
    // the most sectors a count can state, whatever follows. Positions 65534,
    // 65535, ... hold one byte each and are R 2, 3, ...; the rest are empty.
    DiskBuilder disk;
    for (int i = 0; i < 70000; ++i) {
        Sector s = PatternSector(0, 0, i < 65534 ? 1 : i - 65534 + 2, 3, i < 65534 ? 0 : 1);
        s.count = i % 60000 + 3;  // never position + 1
        disk.AddSector(0, s);
    }
    SelectedImage image(disk.Build());
    uint8_t one;
    EXPECT_EQ(image->ReadSector(0, 0, 0, 2, 3, &one, 1), 1);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 3, 3, &one, 1), 0);
    Bytes ids(70000 * 4);
    EXPECT_EQ(image->ListSectorIds(0, ids.data(), static_cast<int>(ids.size())), 65535 * 4);
    EXPECT_EQ(ids[65534 * 4 + 2], 2);
}

TEST(HostileImage, HeaderCutOffByTheEndOfTheFile) {
    Bytes whole = StandardDisk(1).Build();
    Bytes cut(whole.begin(), whole.begin() + 0x2B0 + 2 * 1040 + 10);
    SelectedImage image(cut);
    uint8_t dest[1024];
    EXPECT_EQ(image->ListSectorIds(0, dest, sizeof dest), 8);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 2, 3, dest, 1024), 1024);
    EXPECT_EQ(image->ReadSector(0, 0, 0, 3, 3, dest, 1024), 0);
    EXPECT_EQ(image->ReadSectors(0, 0, 0, 1, 3, dest, 1024), 1024);
}

}  // namespace
