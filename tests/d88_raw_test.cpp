// d88 export and d88 import end to end: each geometry's flat image is the
// disk's sectors in order, import of it gives the disk's sectors back, what a
// flat image cannot hold is named, and MAME's floptool reads both ways alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "d88_file.h"
#include "d88_run.h"
#include "disk_hashes.h"
#include "raw.h"

using namespace dorvak;

namespace {

// The data hash of disk 0 of the file `path`, as hex.
std::string DataHashOf(const std::string& path) {
    D88File reader;
    EXPECT_TRUE(reader.Open(path.c_str())) << path;
    static FileHashes hashes;
    static HashScratch scratch;
    EXPECT_TRUE(HashFile(reader, scratch, &hashes)) << path;
    char hex[2 * kSha1Size + 1] = "";
    if (hashes.diskCount > 0 && hashes.disks[0].dataHashed) {
        HexDigits(hashes.disks[0].data, kSha1Size, hex);
    }
    return hex;
}

// A disk of geometry `g` as a writer lays it out (track 2C + H, or C alone
// for one head; the media byte of its geometry), and its sectors in a flat
// image's order.
struct Made {
    Bytes disk;
    Bytes flat;
};
Made MakeDisk(const Geometry& g) {
    DiskBuilder disk;
    Bytes flat;
    const int size = 128 << g.sizeCode;
    for (int c = 0; c < g.cylinders; ++c) {
        for (int h = 0; h < g.heads; ++h) {
            for (int r = 1; r <= g.sectors; ++r) {
                disk.AddSector(g.heads == 2 ? TrackIndex(c, h) : c, PatternSector(c, h, r, g.sizeCode, size));
                const Bytes data = PatternData(c, h, r, size);
                flat.insert(flat.end(), data.begin(), data.end());
            }
        }
    }
    disk.MediaType(static_cast<uint8_t>(MediaOfGeometry(g)));
    return {disk.Build(), flat};
}

uint32_t Le32(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

bool HaveFloptool() { return std::system("command -v floptool >/dev/null 2>&1") == 0 && !TargetIsWindows(); }

// Every geometry the docs name, and one of one head: the export is the
// disk's sectors in order, raw and after an FDI header of its geometry, and
// the import of it is a disk of the same sectors.
TEST(D88Export, EveryGeometryRoundTrips) {
    std::vector<Geometry> geometries;
    for (int i = 0; i < kKnownGeometryCount; ++i) {
        geometries.push_back(kKnownGeometries[i].geometry);
    }
    geometries.push_back({40, 1, 16, 1});
    for (const Geometry& g : geometries) {
        const std::string what = GeometryText(g);
        TempDir dir;
        const Made made = MakeDisk(g);
        WriteFile(dir.File("disk.d88"), made.disk);
        const RunResult raw = D88({"export", "disk.d88", "flat.img"}, dir.Path());
        ASSERT_EQ(raw.status, 0) << what << ": " << raw.err;
        EXPECT_EQ(raw.err, "") << what;
        EXPECT_EQ(raw.out, "disk 0, " + what + ", raw: flat.img\n") << what;
        EXPECT_EQ(ReadFile(dir.File("flat.img")), made.flat) << what;
        const RunResult fdi = D88({"export", "disk.d88", "flat.fdi"}, dir.Path());
        ASSERT_EQ(fdi.status, 0) << what << ": " << fdi.err;
        const Bytes withHeader = ReadFile(dir.File("flat.fdi"));
        ASSERT_EQ(withHeader.size(), kFdiHeaderSize + made.flat.size()) << what;
        EXPECT_EQ(Bytes(withHeader.begin() + kFdiHeaderSize, withHeader.end()), made.flat) << what;
        EXPECT_EQ(Le32(withHeader, kFdiHeaderSizeAt), 4096u) << what;
        EXPECT_EQ(Le32(withHeader, kFdiDataSizeAt), made.flat.size()) << what;
        EXPECT_EQ(Le32(withHeader, kFdiSectorSizeAt), 128u << g.sizeCode) << what;
        EXPECT_EQ(Le32(withHeader, kFdiSectorsAt), static_cast<uint32_t>(g.sectors)) << what;
        EXPECT_EQ(Le32(withHeader, kFdiHeadsAt), static_cast<uint32_t>(g.heads)) << what;
        EXPECT_EQ(Le32(withHeader, kFdiCylindersAt), static_cast<uint32_t>(g.cylinders)) << what;
        // Back: from the FDI header, and from the size or the geometry given.
        const std::string geometry = std::to_string(g.cylinders) + "," + std::to_string(g.heads) + "," +
                                     std::to_string(g.sectors) + "," + std::to_string(g.sizeCode);
        EXPECT_EQ(D88({"import", "flat.fdi", "from-fdi.d88"}, dir.Path()).status, 0) << what;
        EXPECT_EQ(D88({"import", "flat.img", "from-raw.d88", "--geometry", geometry}, dir.Path()).status, 0) << what;
        const std::string hash = DataHashOf(dir.File("disk.d88"));
        EXPECT_EQ(DataHashOf(dir.File("from-fdi.d88")), hash) << what;
        EXPECT_EQ(DataHashOf(dir.File("from-raw.d88")), hash) << what;
        EXPECT_EQ(ReadFile(dir.File("from-fdi.d88")), ReadFile(dir.File("from-raw.d88"))) << what;
    }
}

// MAME's floptool as a peer, on the geometries its PC-98 flat format takes
// (PC-98 2HD, 1.2 MB 2HC, 720 KB 2DD): its flat image of a D88 disk laid out
// as writers lay them is the export's, and it reads the D88 file an import
// writes as the flat image imported.
TEST(D88Export, FloptoolAgrees) {
    if (!HaveFloptool()) {
        GTEST_SKIP() << "floptool (Debian's mame-tools) is not installed";
    }
    const Geometry geometries[] = {{77, 2, 8, 3}, {80, 2, 15, 2}, {80, 2, 9, 2}};
    for (const Geometry& g : geometries) {
        const std::string what = GeometryText(g);
        TempDir dir;
        Made made = MakeDisk(g);
        WriteFile(dir.File("written.d88"), made.disk);
        const std::string floptool = "cd '" + dir.Path() + "' && floptool flopconvert d88 pc98 ";
        ASSERT_EQ(std::system((floptool + "written.d88 peer.hdm >/dev/null").c_str()), 0) << what;
        ASSERT_EQ(D88({"export", "written.d88", "ours.hdm"}, dir.Path()).status, 0) << what;
        EXPECT_EQ(ReadFile(dir.File("ours.hdm")), ReadFile(dir.File("peer.hdm"))) << what << ": the export";
        // Other bytes, imported: floptool reads them back.
        for (size_t i = 0; i < made.flat.size(); i += 97) {
            made.flat[i] = static_cast<uint8_t>(made.flat[i] ^ 0x5A);
        }
        WriteFile(dir.File("flat.hdm"), made.flat);
        ASSERT_EQ(D88({"import", "flat.hdm", "imported.d88", "--name", "FLOPTOOL"}, dir.Path()).status, 0) << what;
        ASSERT_EQ(std::system((floptool + "imported.d88 back.hdm >/dev/null").c_str()), 0) << what;
        EXPECT_EQ(ReadFile(dir.File("back.hdm")), made.flat) << what << ": floptool's reading of the import";
    }
}

// The 2D disk of 40 x 2 x 16 x 256 with the sectors of track `track`
// replaced by `sectors` (C 1, H 1 for track 3).
Bytes WithTrack(int track, const std::vector<Sector>& sectors) {
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        if (t == track) {
            for (const Sector& s : sectors) {
                disk.AddSector(t, s);
            }
            continue;
        }
        for (int r = 1; r <= 16; ++r) {
            disk.AddSector(t, PatternSector(TrackCylinder(t), TrackHead(t), r, 1, 256));
        }
    }
    return disk.Build();
}

std::vector<Sector> Track3() {
    std::vector<Sector> sectors;
    for (int r = 1; r <= 16; ++r) {
        sectors.push_back(PatternSector(1, 1, r, 1, 256));
    }
    return sectors;
}

// Each thing a flat image cannot hold is named in one line, the export
// refused; --force writes it with the same line and the bytes as said.
TEST(D88Export, WhatAFlatImageCannotHoldIsNamed) {
    const std::string prefix = "d88 export: disk.d88 disk 0 track 3 ";
    struct Case {
        const char* what;
        std::vector<Sector> track;
        std::string line;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, const std::function<void(std::vector<Sector>&)>& change, const std::string& line) {
        std::vector<Sector> track = Track3();
        change(track);
        cases.push_back({what, track, line});
    };
    add("an error status", [](std::vector<Sector>& t) { t[1].status = 0xB0; },
        "sector (1,1,2,1): error-marked (data-crc-error); a flat image keeps its bytes, not its status");
    add("a deleted-data mark", [](std::vector<Sector>& t) { t[0].deleted = 0x10; },
        "sector (1,1,1,1): deleted data; a flat image keeps its bytes, not its mark");
    add("a second sector of one ID", [](std::vector<Sector>& t) { t.push_back(PatternSector(1, 1, 3, 1, 256)); },
        "sector (1,1,3,1): a second sector of this ID; a flat image keeps the first");
    add("a short sector", [](std::vector<Sector>& t) { t[3] = PatternSector(1, 1, 4, 1, 100); },
        "sector (1,1,4,1): short, 100 of 256 bytes; a flat image fills the rest with zeros");
    add("a missing sector", [](std::vector<Sector>& t) { t.erase(t.begin() + 4); },
        "sector R 5: missing; a flat image holds zeros for it");
    add("a second sector of one R, of another cylinder", [](std::vector<Sector>& t) { t.push_back(PatternSector(5, 1, 8, 1, 256)); },
        "sector (5,1,8,1): a second sector of R 8, after (1,1,8,1); a flat image keeps the first");
    add("a sector past R 16", [](std::vector<Sector>& t) { t.push_back(PatternSector(1, 1, 17, 1, 256)); },
        "sector (1,1,17,1): R 17, outside R 1 to 16; a flat image drops it");
    add("a sector of another size", [](std::vector<Sector>& t) { t.push_back(PatternSector(1, 1, 9, 2, 512)); },
        "sector (1,1,9,2): N 2, not N 1; a flat image drops it");
    add("a sector of another cylinder", [](std::vector<Sector>& t) { t[5].c = 7; },
        "sector (7,1,6,1): off-track; a flat image keeps its bytes, not its C and H");
    add("a sector longer than its N", [](std::vector<Sector>& t) { t[6] = PatternSector(1, 1, 7, 1, 300); },
        "sector (1,1,7,1): 300 bytes, more than 256; a flat image keeps the first 256");
    // R 5's count of 0 ends every search from it on: R 6 to 16 get lines of their own.
    add("a sector count of 0", [](std::vector<Sector>& t) { t[4].count = 0; },
        "sector (1,1,5,1): unreachable (count-0); a flat image holds zeros for it");
    add("no sector at all", [](std::vector<Sector>& t) { t.clear(); },
        "");
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir.File("disk.d88"), WithTrack(3, c.track));
        const std::string line = c.line.empty() ? "d88 export: disk.d88 disk 0 track 3: absent; a flat image holds zeros for its 16 sectors"
                                                : prefix + c.line;
        const RunResult refused = D88({"export", "disk.d88", "flat.img"}, dir.Path());
        EXPECT_EQ(refused.status, 1) << c.what;
        EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1), line + "\n") << c.what;
        EXPECT_NE(refused.err.find("nothing is written (--force writes it"), std::string::npos) << c.what << refused.err;
        EXPECT_EQ(dir.List().size(), 1u) << c.what << ": nothing is written";
        const RunResult forced = D88({"export", "disk.d88", "flat.img", "--force"}, dir.Path());
        EXPECT_EQ(forced.status, 0) << c.what << forced.err;
        // The same lines, but the last, which says nothing was written.
        EXPECT_EQ(forced.err, refused.err.substr(0, refused.err.rfind('\n', refused.err.size() - 2) + 1)) << c.what;
        EXPECT_EQ(ReadFile(dir.File("flat.img")).size(), 40u * 2 * 16 * 256) << c.what;
    }
}

// Four faults on four tracks: four lines, refused; forced, the same four and
// the bytes as the lines say.
TEST(D88Export, FourFaultsFourLines) {
    DiskBuilder disk;
    for (int t = 0; t < 80; ++t) {
        for (int r = 1; r <= 16; ++r) {
            Sector s = PatternSector(TrackCylinder(t), TrackHead(t), r, 1, 256);
            if (t == 2 && r == 2) {
                s.status = 0xB0;
            }
            if (t == 4 && r == 1) {
                s.deleted = 0x10;
            }
            if (t == 8 && r == 4) {
                s = PatternSector(TrackCylinder(t), TrackHead(t), r, 1, 100);
            }
            disk.AddSector(t, s);
        }
        if (t == 6) {
            Sector second = PatternSector(TrackCylinder(t), TrackHead(t), 3, 1, 256);
            second.data.assign(256, 0xEE);
            disk.AddSector(t, second);
        }
    }
    TempDir dir;
    WriteFile(dir.File("disk.d88"), disk.Build());
    const std::string lines =
        "d88 export: disk.d88 disk 0 track 2 sector (1,0,2,1): error-marked (data-crc-error); a flat image keeps its bytes, not its status\n"
        "d88 export: disk.d88 disk 0 track 4 sector (2,0,1,1): deleted data; a flat image keeps its bytes, not its mark\n"
        "d88 export: disk.d88 disk 0 track 6 sector (3,0,3,1): a second sector of this ID; a flat image keeps the first\n"
        "d88 export: disk.d88 disk 0 track 8 sector (4,0,4,1): short, 100 of 256 bytes; a flat image fills the rest with zeros\n";
    const RunResult refused = D88({"export", "disk.d88", "flat.img"}, dir.Path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, lines + "d88 export: disk.d88 disk 0: a flat image of 40 x 2 x 16 x 256 cannot hold 4 sectors and "
                                   "tracks as the disk does; nothing is written (--force writes it, as the lines say)\n");
    const RunResult forced = D88({"export", "--force", "disk.d88", "flat.img"}, dir.Path());
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, lines);
    const Bytes flat = ReadFile(dir.File("flat.img"));
    ASSERT_EQ(flat.size(), 40u * 2 * 16 * 256);
    const auto sector = [&flat](int track, int r) { return Bytes(flat.begin() + (track * 16 + r - 1) * 256, flat.begin() + (track * 16 + r) * 256); };
    EXPECT_EQ(sector(2, 2), PatternData(1, 0, 2, 256)) << "an error-marked sector's bytes as stored";
    EXPECT_EQ(sector(6, 3), PatternData(3, 0, 3, 256)) << "the first of two of one ID";
    Bytes shortOne = PatternData(4, 0, 4, 100);
    shortOne.resize(256, 0);
    EXPECT_EQ(sector(8, 4), shortOne) << "a short sector filled with zeros";
}

// What import refuses, and why.
TEST(D88Import, ASizeOfNoOneGeometryIsRefused) {
    struct Case {
        const char* what;
        std::string name;
        Bytes raw;
        std::vector<std::string> options;
        int status;
        std::string err;
    };
    Bytes fdi(kFdiHeaderSize + 512, 0);
    fdi[kFdiHeaderSizeAt + 1] = 0x10;  // 4,096
    fdi[kFdiSectorSizeAt + 1] = 2;     // 512
    fdi[kFdiSectorsAt] = 1;
    fdi[kFdiHeadsAt] = 1;
    fdi[kFdiCylindersAt] = 2;
    Bytes longer = fdi;
    longer.resize(kFdiHeaderSize + 1024 + 100, 0);
    const Case cases[] = {
        {"a size two geometries share", "flat.img", Bytes(655360, 0), {}, 1,
         "d88 import: flat.img: 655,360 bytes are 80 x 2 x 8 x 512 (640 KB 2DD) and 80 x 2 x 16 x 256 (640 KB 2DD of "
         "256-byte sectors) alike: say which with --geometry C,H,S,N; nothing is written\n"},
        {"a size between two", "flat.img", Bytes(400000, 0), {}, 1,
         "d88 import: flat.img: 400,000 bytes are no known geometry's size (it lies between 327,680 and 409,600); give one "
         "with --geometry C,H,S,N; nothing is written\n"},
        {"a geometry of another size", "flat.img", Bytes(1000, 0), {"--geometry", "2,1,1,2"}, 1,
         "d88 import: flat.img holds 1,000 bytes; 2 x 1 x 1 x 512 is 1,024; nothing is written\n"},
        {"an FDI header of another size", "flat.fdi", fdi, {}, 1,
         "d88 import: flat.fdi: its FDI header gives 2 x 1 x 1 x 512 after 4,096 bytes, 5,120 bytes in all, but the file "
         "holds 4,608; nothing is written\n"},
        {"an FDI file longer than its header says", "flat.fdi", longer, {}, 1,
         "d88 import: flat.fdi: its FDI header gives 2 x 1 x 1 x 512 after 4,096 bytes, 5,120 bytes in all, but the file "
         "holds 5,220; nothing is written\n"},
        {"a geometry past 164 tracks", "flat.img", Bytes(1000, 0), {"--geometry", "83,2,1,0"}, 2, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir.File(c.name), c.raw);
        std::vector<std::string> args = {"import", c.name, "out.d88"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult run = D88(args, dir.Path());
        EXPECT_EQ(run.status, c.status) << c.what;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err) << c.what;
        }
        EXPECT_EQ(dir.List().size(), 1u) << c.what << ": nothing is written";
    }
}

}  // namespace
