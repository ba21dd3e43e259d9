// d88 diff end to end: pairs of disks that differ in one way each, the
// summary word and counts worked out here from how the pair was made, the
// same counts with A and B swapped, and the data hash agreeing with the word.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "d88_file.h"
#include "d88_run.h"
#include "disk_hashes.h"

using namespace dorvak;
using nlohmann::json;

namespace {

// Builds disk images in memory, writes them to a temporary folder, runs the d88 command on them
// and compares its exit status, text and JSON with values written out by hand. Diff gives the
// first test both the raw run and the parsed JSON, while the later tests call D88 directly because
// they check the exact text. Get32 and Put32 let TracksReversed rewrite a track table, and
// SectorAt finds the bytes that a case flips. DataHash goes round the command and hashes an image
// through the library, as a second opinion on the summary word.
constexpr size_t kSizeAt = 0x1C;
// The table of track starts follows the four-byte size field. With 164 entries of four bytes the
// header ends at 32 + 656 = 688, the length that the message for none.d88 gives.
constexpr size_t kTableAt = 0x20;

// Reads four bytes, lowest first, with no bounds check, so at + 3 must lie inside the buffer. The
// top byte is cast before its shift because a uint8_t is promoted to int, where a byte of 0x80 or
// more would reach the sign bit.
uint32_t Get32(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The inverse of Get32: it overwrites four bytes that must already be there and never grows the
// buffer.
void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The same disk with its tracks stored last first: each track's bytes moved
// whole, its table entry moved with them.
Bytes TracksReversed(const Bytes& disk, int tables = 164) {
    const size_t header = kTableAt + 4u * static_cast<size_t>(tables);
    const uint32_t size = Get32(disk, kSizeAt);
    std::vector<std::pair<uint32_t, int>> starts;
    for (int t = 0; t < tables; ++t) {
        // An entry of zero means no track, so it is left out of the move and stays zero in the
        // copied header.
        if (const uint32_t entry = Get32(disk, kTableAt + 4u * static_cast<size_t>(t))) {
            starts.emplace_back(entry, t);
        }
    }
    // A track's length is not stored in the table. Sorting by start makes the next start the end
    // of each track, which needs every track to have a start of its own.
    std::sort(starts.begin(), starts.end());
    Bytes out(disk.begin(), disk.begin() + static_cast<long>(header));
    for (size_t k = starts.size(); k-- > 0;) {
        const uint32_t from = starts[k].first;
        // The track stored last has no next start, so it ends at the size from the header.
        const uint32_t to = k + 1 < starts.size() ? starts[k + 1].first : size;
        // The entry is set before the bytes are appended, while out.size() is still the offset
        // where this track will begin.
        Put32(out, kTableAt + 4u * static_cast<size_t>(starts[k].second), static_cast<uint32_t>(out.size()));
        out.insert(out.end(), disk.begin() + from, disk.begin() + to);
    }
    return out;
}

// Where sector `index` (from 0) of track `track` of a StandardDisk starts:
// its header, then its data.
size_t SectorAt(const DiskBuilder& builder, int track, int index) {
    // Holds only for tracks of 1024-byte sectors, each behind a 16-byte header: index 2 is 2 *
    // 1040 = 2080 bytes past the track's start.
    return builder.TrackStart(track) + static_cast<size_t>(index) * (16 + 1024);
}

// Each disk's data hash, as hex.
std::string DataHash(const Bytes& bytes, int disk = 0) {
    TempDir dir;
    WriteFile(dir.File("x.d88"), bytes);
    D88File image;
    EXPECT_TRUE(image.Open(dir.File("x.d88").c_str()));
    // Static, so the next call reuses both and overwrites the hashes; the digits are copied into
    // the returned string before that can happen.
    static HashScratch scratch;
    static FileHashes hashes;
    EXPECT_TRUE(HashFile(image, scratch, &hashes));
    // Two digits for each byte, and one more for the NUL at which the conversion to std::string
    // stops.
    char hex[2 * kSha1Size + 1];
    HexDigits(hashes.disks[disk].data, kSha1Size, hex);
    return hex;
}

struct Diffed {
    RunResult run;
    json doc;
};

Diffed Diff(const Bytes& a, const Bytes& b, std::vector<std::string> options = {}) {
    TempDir dir;
    WriteFile(dir.File("a.d88"), a);
    WriteFile(dir.File("b.d88"), b);
    std::vector<std::string> args = {"diff", "--json"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"a.d88", "b.d88"});
    Diffed diffed;
    diffed.run = D88(args, dir.Path());
    // With exceptions turned off, output that is not JSON gives a discarded value instead of a
    // throw, so a caller can still print what the command wrote.
    diffed.doc = json::parse(diffed.run.out, nullptr, false);
    return diffed;
}

TEST(D88Diff, EachKindOfDifference) {
    const DiskBuilder standard = StandardDisk(80).Name("GAME");
    const Bytes disk = standard.Build();
    // Track 5 is cylinder 2, head 1 (2 * 2 + 1), and index 2 counts from 0, so it is the sector
    // numbered 3.
    const size_t track5 = SectorAt(standard, 5, 2);  // (2,1,3,3)
    std::vector<Sector> fewer;
    for (int r : {1, 2, 4, 5}) {
        fewer.push_back(PatternSector(2, 1, r));
    }
    std::vector<Sector> marked;
    std::vector<Sector> deleted;
    for (int r = 1; r <= 5; ++r) {
        marked.push_back(PatternSector(2, 1, r));
        deleted.push_back(PatternSector(2, 1, r));
    }
    marked[3].status = 0xB0;
    deleted[0].deleted = 0x10;
    // Copied after marked[3] got its status, so that status is cleared again; otherwise this case
    // would differ in two sectors, not one.
    std::vector<Sector> twice = marked;
    twice[3].status = 0;
    twice.push_back(PatternSector(2, 1, 5));
    // The second sector 5 must not equal the first, or the case would not be one of other data
    // under the same ID.
    twice.back().data[7] ^= 0xFF;
    struct Case {
        const char* what;
        // Called only when its case runs. The lambdas capture by reference, so the disk and sector
        // lists above must outlive the loop.
        std::function<Bytes()> b;
        const char* summary;
        int tracks, sectors, bytes;
        std::vector<std::string> header;  // the fields that differ
        int status;
    };
    const Case cases[] = {
        {"the same bytes", [&] { return disk; }, "same-bytes", 0, 0, 0, {}, 0},
        {"the tracks stored in another order", [&] { return TracksReversed(disk); }, "same-data", 0, 0, 0, {}, 0},
        {"another header name", [&] { return StandardDisk(80).Name("GAME 2").Build(); }, "same-data", 0, 0, 0, {"name"}, 0},
        {"another media byte and write-protect",
         [&] { return StandardDisk(80).Name("GAME").MediaType(0x10).WriteProtect(0x10).Build(); }, "same-data", 0, 0, 0,
         {"media", "write-protect"}, 0},
        {"the shorter table", [&] { return StandardDisk(80).Name("GAME").ShortTable().Build(); }, "same-data", 0, 0, 0,
         {"size", "track-table"}, 0},
        {"one byte changed",
         [&] {
             Bytes b = disk;
             // The 16 steps over the sector header, so only data changes. XOR with a nonzero value
             // changes the byte whatever it held.
             b[track5 + 16 + 100] ^= 0x01;
             return b;
         },
         "different", 1, 1, 1, {}, 1},
        {"three bytes of one sector changed",
         [&] {
             Bytes b = disk;
             // The first two bytes and the last of the 1024, so the count is tried at both ends of
             // the data.
             for (size_t at : {0, 1, 1023}) {
                 b[track5 + 16 + at] ^= 0x80;
             }
             return b;
         },
         "different", 1, 1, 3, {}, 1},
        {"a sector removed", [&] { return StandardDiskWithTrack(5, fewer).Name("GAME").Build(); }, "different", 1, 1, 0, {"size"}, 1},
        {"a status changed", [&] { return StandardDiskWithTrack(5, marked).Name("GAME").Build(); }, "different", 1, 1, 0, {}, 1},
        {"a deleted mark, which the data hash leaves out",
         [&] { return StandardDiskWithTrack(5, deleted).Name("GAME").Build(); }, "different", 1, 1, 0, {}, 1},
        {"a second sector of one ID, other data", [&] { return StandardDiskWithTrack(5, twice).Name("GAME").Build(); }, "different",
         1, 1, 0, {"size"}, 1},
        {"a track only in one", [&] { return StandardDisk(81).Name("GAME").Build(); }, "different", 1, 5, 0, {"size"}, 1},
    };
    for (const Case& c : cases) {
        const Bytes b = c.b();
        const Diffed ab = Diff(disk, b);
        ASSERT_FALSE(ab.doc.is_discarded()) << c.what << ": " << ab.run.out << ab.run.err;
        EXPECT_EQ(ab.run.status, c.status) << c.what << ab.run.err;
        const json& d = ab.doc["disks"][0];
        EXPECT_EQ(ab.doc["summary"], c.summary) << c.what;
        EXPECT_EQ(d["summary"], c.summary) << c.what;
        // The counts and header fields are compared only for the other two words; the zeros in the
        // same-bytes row are not looked at.
        if (std::string(c.summary) != "same-bytes") {
            EXPECT_EQ(d["tracks"], c.tracks) << c.what;
            EXPECT_EQ(d["sectors"], c.sectors) << c.what;
            EXPECT_EQ(d["bytes"], c.bytes) << c.what;
            // Compared as a list, so the order counts too: media has to come before write-protect.
            std::vector<std::string> fields;
            for (const json& h : d["header"]) {
                fields.push_back(h["field"]);
            }
            EXPECT_EQ(fields, c.header) << c.what;
        }
        // Same data is an equal data hash.
        if (std::string(c.summary) != "different") {
            // Nothing is claimed the other way round: the deleted-mark case is different although
            // the hash leaves that mark out.
            EXPECT_EQ(DataHash(disk), DataHash(b)) << c.what;
        }
        // With A and B swapped: the same counts, each side's own turned round.
        const Diffed ba = Diff(b, disk);
        EXPECT_EQ(ba.run.status, c.status) << c.what;
        if (std::string(c.summary) != "same-bytes") {
            const json& e = ba.doc["disks"][0];
            EXPECT_EQ(e["tracks"], d["tracks"]) << c.what;
            EXPECT_EQ(e["sectors"], d["sectors"]) << c.what;
            EXPECT_EQ(e["bytes"], d["bytes"]) << c.what;
            // The 81-track case gives this line its weight: the extra track is only in B at first,
            // and only in A after the swap.
            EXPECT_EQ(e["tracksOnlyInA"], d["tracksOnlyInB"]) << c.what;
        }
    }
}

// What each difference says, in the lines and in the JSON: which sector,
// which mark with both values, where the data first differs, and with
// --bytes each run of differing bytes as hex side by side.
TEST(D88Diff, TheLinesNameEachDifference) {
    std::vector<Sector> changed;
    for (int r = 1; r <= 5; ++r) {
        changed.push_back(PatternSector(2, 1, r));
    }
    // Index 1 is sector 2, which gets a status; index 2 is sector 3, which gets three new bytes;
    // the erase drops sector 5. That makes the 3 sectors and 3 bytes of the expected first line.
    changed[1].status = 0xB0;
    changed[2].data[0x10] = 0xAA;
    changed[2].data[0x11] = 0xBB;
    changed[2].data[0x20] = 0xCC;
    changed.erase(changed.begin() + 4);
    const DiskBuilder standard = StandardDisk(80).Name("ONE");
    const DiskBuilder other = StandardDiskWithTrack(5, changed).Name("OTHER");
    TempDir dir;
    WriteFile(dir.File("a.d88"), standard.Build());
    WriteFile(dir.File("b.d88"), other.Build());
    const RunResult run = D88({"diff", "--bytes", "a.d88", "b.d88"}, dir.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    const Bytes a = standard.Build();
    // A's side of the hex is read from the built image, so the expected text follows whatever
    // pattern the sectors hold.
    const auto at = [&](size_t offset) { return a[SectorAt(standard, 5, 2) + 16 + offset]; };
    char runs[128];
    // Offsets 0x10 and 0x11 touch and form one run, while 0x20 stands apart and gets its own line.
    snprintf(runs, sizeof runs, "  0x0010: %02X %02X | AA BB\n  0x0020: %02X | CC\n", at(0x10), at(0x11), at(0x20));
    EXPECT_EQ(run.out, std::string("different: 1 track, 3 sectors and 3 bytes differ\n"
                                   "header name: \"ONE\" | \"OTHER\"\n"
                                   "header size: ") +
                           std::to_string(a.size()) + " | " + std::to_string(other.Build().size()) +
                           "\n"
                           "track 5 sector (2,1,2,3): status 0x00 | 0xB0\n"
                           "track 5 sector (2,1,3,3): data: 3 bytes differ, the first at 0x0010\n" +
                           runs + "track 5 sector (2,1,5,3): only in A\n");
    const RunResult json_run = D88({"diff", "--json", "--bytes", "a.d88", "b.d88"}, dir.Path());
    const json doc = json::parse(json_run.out);
    const json& sectors = doc["disks"][0]["sectorChanges"];
    // Stops the test on a wrong count, before the elements are indexed.
    ASSERT_EQ(sectors.size(), 3u);
    // The JSON gives numbers in decimal: 176 is the 0xB0 of the text, and the 16 below is its
    // 0x0010.
    EXPECT_EQ(sectors[0]["marks"], json::parse(R"([{"field":"status","a":0,"b":176}])"));
    EXPECT_EQ(sectors[1]["first"], 16);
    EXPECT_EQ(sectors[1]["runs"][1]["b"], "CC");
    EXPECT_EQ(sectors[2]["change"], "only-in-a");
}

// Files of several disks: disk by disk, or the disks named; a disk one file
// lacks; and the trouble of status 2.
TEST(D88Diff, DisksOfSeveralAndTrouble) {
    TempDir dir;
    const Bytes one = StandardDisk(4).Name("ONE").Build();
    const Bytes two = StandardDisk(4).Name("TWO").Build();
    Bytes changed = two;
    // The last byte of the file is the last data byte of the last sector, hence track 3, sector 5
    // and offset 0x03FF in the expected line.
    changed[changed.size() - 1] ^= 0xFF;
    WriteFile(dir.File("ab.d88"), Concat({one, two}));
    // Three disks against the two of ab.d88: disk 1 differs and disk 2 has no partner, which gives
    // 2 of 3.
    WriteFile(dir.File("ac.d88"), Concat({one, changed, one}));
    WriteFile(dir.File("b.d88"), two);
    WriteFile(dir.File("none.d88"), Bytes(10));
    // Walks that would read every header of 2 MiB of them from each of the
    // tracks that point there: bounded as d88ls's are.
    Bytes worst = WorstCaseImage();
    WriteFile(dir.File("worst.d88"), worst);
    // Changes the first byte of the name from 0 to 1, so the two files are not the same bytes and
    // the header has a line to show.
    worst[0] ^= 0x01;
    WriteFile(dir.File("worst2.d88"), worst);
    const RunResult byDisk = D88({"diff", "ab.d88", "ac.d88"}, dir.Path());
    EXPECT_EQ(byDisk.status, 1);
    EXPECT_EQ(byDisk.out, "different: 2 disks of 3 differ\n"
                          "disk 0: same-bytes\n"
                          "disk 1: different: 1 track, 1 sector and 1 byte differ\n"
                          "disk 1: track 3 sector (1,1,5,3): data: 1 byte differs, the first at 0x03FF\n"
                          "disk 2: only-in-b\n");
    // The number after the colon counts from 0, so this is TWO, the same bytes as b.d88.
    const RunResult named = D88({"diff", "ab.d88:1", "b.d88"}, dir.Path());
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "same-bytes\n");
    const RunResult other = D88({"diff", "ab.d88:0", "b.d88:0"}, dir.Path());
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, "same-data: only the header or the order in the file differs\nheader name: \"ONE\" | \"TWO\"\n");
    struct Trouble {
        std::vector<std::string> args;
        // Empty where only the exit status is checked, as for the two rows of wrong arguments.
        std::string err;
    };
    const Trouble troubles[] = {
        {{"diff", "ab.d88:2", "b.d88"}, "d88 diff: ab.d88 has no disk 2: it holds 2\n"},
        {{"diff", "none.d88", "b.d88"},
         "d88 diff: none.d88 holds no D88 disk: 10 bytes, shorter than a disk header (688 bytes)\n"},
        {{"diff", "worst.d88", "worst2.d88"},
         "d88 diff: the walks of the disks pass the bound of what a file of their size is read for; compared no further\n"},
        {{"diff", "b.d88"}, ""},
        {{"diff", "--colour", "b.d88", "b.d88"}, ""},
    };
    // A comparison that is stopped still prints the header difference on standard output; the
    // message about the bound goes to standard error.
    EXPECT_EQ(D88({"diff", "worst.d88", "worst2.d88"}, dir.Path()).out,
              "stopped: the walks passed their bound before the comparison was done\nheader name: \"\" | \"\\x01\"\n");
    for (const Trouble& t : troubles) {
        const RunResult run = D88(t.args, dir.Path());
        EXPECT_EQ(run.status, 2) << t.args[1];
        if (!t.err.empty()) {
            EXPECT_EQ(run.err, t.err) << t.args[1];
        }
    }
}

}  // namespace
