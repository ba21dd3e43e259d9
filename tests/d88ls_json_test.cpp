// d88ls --json: the output always parses, and says what the text listing
// says. Each JSON document is written back as text and compared with the
// text listing of the same image, line by line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "cut_plan.h"
#include "d88_file.h"
#include "d88ls.h"
#include "d88ls_run.h"

using namespace dorvak;

namespace {

using nlohmann::json;

// A JSON string whose characters stand for bytes (U+0000 to U+00FF), as the
// text listing shows them: printable ASCII as it is, the rest as \xNN.
std::string AsListed(const json& value) {
    std::string out;
    const std::string utf8 = value.get<std::string>();
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0xC0) {  // a two-byte UTF-8 sequence for U+0080..U+00FF
            byte = ((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        }
        char escaped[8];
        snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\' ? std::string(escaped) : std::string(1, static_cast<char>(byte));
    }
    return out;
}

std::string Hex(int value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// An earlier track, as the text names it.
std::string EarlierTrack(const json& at) {
    return "disk " + std::to_string(at["disk"].get<int>()) + " track " + std::to_string(at["track"].get<int>());
}

// A number as the listing's sentences write it, "1,048,576".
std::string Grouped(int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

// The text listing that the JSON document of a file of `fileSize` bytes
// describes, listed with --all or without.
std::string AsText(const json& doc, int64_t fileSize, bool all) {
    std::string out = "disks " + std::to_string(doc["diskCount"].get<int>()) + "\n";
    if (doc["moreDisks"].get<bool>()) {
        out += "more disk headers follow disk " + std::to_string(doc["diskCount"].get<int>() - 1) + "; they are not read\n";
    }
    // Without --all, a file that holds no disk lists none.
    const json noDisks = json::array();
    for (const json& disk : doc.contains("noDisk") && !all ? noDisks : doc["disks"]) {
        const int protect = disk["writeProtect"];
        out += "disk " + std::to_string(disk["index"].get<int>()) + " name \"" + AsListed(disk["name"]) + "\" media " +
               Hex(disk["mediaType"], 2) + " " + disk["media"].get<std::string>() + " write-protect " +
               (protect == 0 ? "no" : protect == 0x10 ? "yes" : Hex(protect, 2)) + " size " +
               std::to_string(disk["size"].get<uint32_t>()) + " offset " + std::to_string(disk["offset"].get<int64_t>()) +
               " track-table " + std::to_string(disk["trackTable"].get<int>()) + "\n";
        for (const json& warning : disk["warnings"]) {
            out += "warning " + warning.get<std::string>() + "\n";
        }
        out += "verdict " + disk["verdict"].get<std::string>() +
               (disk["layoutLine"].is_null() ? "" : ": " + disk["layoutLine"].get<std::string>()) + "\n";
        for (const json& track : disk["tracks"]) {
            out += "track " + std::to_string(track["track"].get<int>()) + " C " + std::to_string(track["c"].get<int>()) +
                   " H " + std::to_string(track["h"].get<int>());
            const std::string place = track["place"];
            if (place == "past-disk") {
                out += " entry " + Hex(track["entry"], 8) + " past the end of the disk, not followed\n";
                continue;
            }
            if (place == "inside-header") {
                out += " entry " + Hex(track["entry"], 8) + " inside the disk header,";
            }
            if (track.contains("sameAs")) {
                out += " same sectors as " + EarlierTrack(track["sameAs"]) + "\n";
                continue;
            }
            out += " sectors " + std::to_string(track["sectorCount"].get<int>()) +
                   (track["offTrack"].get<bool>() ? " off-track:" : ":");
            for (const json& s : track["sectors"]) {
                const int n = s["n"];
                out += " (" + std::to_string(s["c"].get<int>()) + "," + std::to_string(s["h"].get<int>()) + "," +
                       std::to_string(s["r"].get<int>()) + "," + std::to_string(n) + ")";
                if (s["dataSize"].get<int>() != (n < 24 ? 128 << n : INT32_MAX)) {
                    out += "=" + std::to_string(s["dataSize"].get<int>());
                }
                for (const json& mark : s["marks"]) {
                    out += "+" + mark.get<std::string>();
                }
                // "found" says the same as the absence of a reach mark.
                EXPECT_EQ(s["found"].get<bool>(), s["reach"] == "found");
            }
            if (track["more"].get<int>() > 0) {
                out += " ... and " + std::to_string(track["more"].get<int>()) + " more";
            }
            out += "\n";
        }
    }
    if (doc.value("limitReached", false)) {
        out += "the listing stops after 100000 sector IDs; --all lists every one\n";
    }
    if (doc.contains("stopped")) {
        const json& stopped = doc["stopped"];
        out += "the listing stops before disk " + std::to_string(stopped["disk"].get<int>()) + " track " +
               std::to_string(stopped["track"].get<int>()) + ", whose walk would take it past " +
               Grouped(stopped["headerBound"].get<int64_t>()) + " sector headers, the most it reads in a file of " +
               Grouped(fileSize) + " bytes\n";
    }
    if (doc.contains("noDisk")) {
        out += "the file holds no D88 disk: " + doc["noDisk"].get<std::string>() + "\n";
    }
    return out;
}

TEST(D88lsJson, SaysWhatTheTextListingSays) {
    DiskBuilder marked = StandardDisk(2).Name(std::string("N\x83\x74\"\\\n\x7F", 7)).MediaType(0x99).WriteProtect(0x01);
    Sector deleted = PatternSector(0, 0, 1, 1, 256);
    deleted.deleted = 0x10;
    deleted.status = 0xB0;
    marked.AddSector(0, deleted).TrackOffset(5, 0x150).TrackOffset(6, 0x7FFFFFFF);
    std::vector<std::pair<std::string, Bytes>> images = SeedImages();
    images.push_back({"marked", marked.Build()});
    images.push_back({"count-0", CountZeroDisk().Build()});
    images.push_back({"inside-header", InsideHeaderDisk().Build()});
    images.push_back({"long track", EndlessTrack(0, 300).Build()});
    images.push_back({"65 disks", Concat(std::vector<Bytes>(65, DiskBuilder().Name("D").Build()))});
    images.push_back({"tracks at one place", WorstCaseImage()});
    images.push_back({"walks that run into earlier ones", JoiningWalks()});
    images.push_back({"a file of 64 empty disks", Bytes(2056, 0)});
    // Listed in full only by default: --all on it says nothing new.
    images.push_back({"more IDs than a listing shows", ManyPlaces(3)});
    images.push_back({"empty file", {}});
    for (const auto& [name, bytes] : images) {
        ImageFile file(bytes);
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--all"}}) {
            if (!options.empty() && name == "more IDs than a listing shows") {
                continue;
            }
            std::vector<std::string> args = options;
            args.push_back(file.Path());
            RunResult text = D88ls(args);
            args.insert(args.begin(), "--json");
            RunResult doc = D88ls(args);
            const std::string what = name + (options.empty() ? "" : " --all");
            EXPECT_EQ(doc.status, text.status) << what;
            EXPECT_EQ(doc.err, text.err) << what;
            ASSERT_TRUE(json::accept(doc.out)) << what << ": " << doc.out.substr(0, 300);
            EXPECT_EQ(AsText(json::parse(doc.out), static_cast<int64_t>(bytes.size()), !options.empty()), text.out) << what;
        }
    }
}

TEST(D88lsJson, FieldsTheTextDoesNotShow) {
    // Values built into the image: a stored count of 9, a status byte, a
    // density and a deleted byte, data cut off 100 bytes in by the end of the
    // file, an entry past the disk; a sector of size code 2 that holds 1,024
    // bytes, more than its code's 512.
    Sector counted = PatternSector(0, 0, 1, 2, 1024);
    counted.count = 9;
    counted.status = 0xB0;
    counted.density = 0x40;
    counted.deleted = 0x01;
    Sector last = PatternSector(0, 0, 2, 3, 1024);
    last.count = 9;
    DiskBuilder disk;
    disk.AddSector(0, counted).AddSector(0, last).TrackOffset(1, 0x7FFFFFF0);
    Bytes image = disk.Build();
    image.resize(image.size() - 924);
    ImageFile file(image);
    RunResult run = D88ls({"--json", file.Path()});
    ASSERT_EQ(run.status, 0);
    const json doc = json::parse(run.out);
    const json& tracks = doc["disks"][0]["tracks"];
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]["followed"], true);
    EXPECT_EQ(tracks[0]["sectorCount"], 2);
    EXPECT_EQ(tracks[1]["followed"], false);
    EXPECT_EQ(tracks[1]["entry"], 0x7FFFFFF0);
    const json& sectors = tracks[0]["sectors"];
    ASSERT_EQ(sectors.size(), 2u);
    EXPECT_EQ(sectors[0]["count"], 9);
    EXPECT_EQ(sectors[0]["status"], 0xB0);
    EXPECT_EQ(sectors[0]["dataSize"], 1024);
    EXPECT_EQ(sectors[0]["codeSize"], 512);
    EXPECT_EQ(sectors[1]["codeSize"], 1024);
    EXPECT_EQ(sectors[0]["present"], 1024);
    EXPECT_EQ(sectors[1]["count"], 9);
    EXPECT_EQ(sectors[1]["status"], 0);
    EXPECT_EQ(sectors[1]["dataSize"], 1024);
    EXPECT_EQ(sectors[1]["present"], 100);
    EXPECT_EQ(sectors[1]["marks"], json::array({"cut-off"}));
    EXPECT_EQ(sectors[0]["density"], 0x40);
    EXPECT_EQ(sectors[0]["deleted"], 0x01);
    EXPECT_EQ(sectors[0]["state"], "error-marked");
    EXPECT_EQ(sectors[1]["density"], 0);
    EXPECT_EQ(sectors[1]["state"], "cut-off");
    const json& disk0 = doc["disks"][0];
    EXPECT_EQ(disk0["warnings"], json::array({"size-past-file"}));
    EXPECT_EQ(disk0["verdict"], "no-plan-track");
    EXPECT_EQ(disk0["planTracks"]["judged"], 12);
    EXPECT_EQ(disk0["layouts"], json::array());
    EXPECT_EQ(doc["verdict"], "holds-disk");
}

TEST(D88lsJson, NamesKeepEveryByte) {
    std::string raw;
    for (int byte = 1; byte < 17; ++byte) {
        raw += static_cast<char>(byte * 15);  // control bytes, ASCII, and bytes past 0x7F
    }
    ImageFile file(DiskBuilder().Name(raw).Build());
    RunResult run = D88ls({"--json", file.Path(), "0"});
    ASSERT_EQ(run.status, 0);
    const json doc = json::parse(run.out);
    std::u32string expected;
    for (char c : raw.substr(0, 16)) {
        expected += static_cast<char32_t>(static_cast<unsigned char>(c));
    }
    std::u32string got;
    const std::string utf8 = doc["disks"][0]["name"];
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned byte = static_cast<unsigned char>(utf8[i]);
        got += byte < 0x80 ? byte : ((byte & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    }
    EXPECT_TRUE(got == expected);
    // The edges of printable ASCII: 0x1F and 0x7F escaped, 0x20 and 0x7E not.
    ImageFile edges(DiskBuilder().Name("\x1F \x7E\x7F").Build());
    RunResult edgeRun = D88ls({"--json", edges.Path()});
    EXPECT_NE(edgeRun.out.find("\"name\":\"\\u001F ~\\u007F\""), std::string::npos) << edgeRun.out;
    // Nothing but printable ASCII reaches the output itself.
    for (char c : run.out) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
    }
}

}  // namespace

namespace {

// A listing of `image` as d88ls writes it, made in this process.
std::string Listing(D88File& image, bool json) {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    WriteListing(out, image, {-1, true, json});
    fclose(out);
    std::string listing(text, length);
    free(text);
    return listing;
}

// The images the kept fuzz corpora hold, their leading option bytes taken off.
std::vector<std::pair<std::string, Bytes>> CorpusImages() {
    std::vector<std::pair<std::string, Bytes>> images;
    const std::pair<const char*, size_t> corpora[] = {{"image", 0}, {"listing", 1}, {"reader", 12}};
    for (const auto& [corpus, skip] : corpora) {
        const std::string folder = std::string(DORVAK_CORPUS_DIR) + "/" + corpus;
        for (const std::string& name : ListFolder(folder)) {
            const Bytes bytes = ReadFile(folder + "/" + name);
            if (bytes.size() >= skip) {
                images.push_back({std::string(corpus) + "/" + name, Bytes(bytes.begin() + static_cast<long>(skip), bytes.end())});
            }
        }
    }
    return images;
}

}  // namespace

// Every state and verdict the listings give is the reader's: on the kept
// corpora, on fresh mutations of them and on the seed images, each sector's
// state in the JSON is ClassifySector's of the reader's record, each disk's
// verdict JudgeLayout's and the file's JudgeDiskPresence's, and the text
// gives each disk the verdict the JSON gives it.
TEST(D88lsJson, StatesAndVerdictsAreTheReaders) {
    std::vector<std::pair<std::string, Bytes>> images = CorpusImages();
    ASSERT_GT(images.size(), 50u) << "the kept corpora were found";
    for (const auto& seed : SeedImages()) {
        images.push_back(seed);
    }
    // Fresh mutations: a few bytes of each image changed, the same each run.
    std::mt19937 random(33);
    const size_t kept = images.size();
    for (size_t i = 0; i < kept; ++i) {
        for (int m = 0; m < 4; ++m) {
            Bytes bytes = images[i].second;
            if (bytes.empty()) {
                break;
            }
            for (int k = 0; k < 1 + m * 3; ++k) {
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            }
            images.push_back({images[i].first + " mutated " + std::to_string(m), bytes});
        }
    }
    int sectors = 0;
    int verdicts = 0;
    static SectorRecord records[kMaxSectorsPerTrack];
    for (const auto& [name, bytes] : images) {
        ImageFile file(bytes);
        D88File image;
        ASSERT_TRUE(image.Open(file.Path().c_str())) << name;
        const std::string text = Listing(image, false);
        const json doc = json::parse(Listing(image, true));
        EXPECT_EQ(doc["verdict"], DiskPresenceName(image.JudgeDiskPresence())) << name;
        std::string textVerdicts;
        std::string jsonVerdicts;
        for (size_t at = text.find("verdict "); at != std::string::npos; at = text.find("\nverdict ", at + 1)) {
            const size_t from = text[at] == '\n' ? at + 1 : at;
            textVerdicts += text.substr(from, text.find('\n', from) - from) + "\n";
        }
        for (const json& disk : doc["disks"]) {
            ASSERT_TRUE(image.SelectDisk(disk["index"].get<int>())) << name;
            const LayoutVerdict verdict = JudgeLayout(image);
            EXPECT_EQ(disk["verdict"], DiskVerdictName(verdict.verdict)) << name << " disk " << disk["index"];
            jsonVerdicts += "verdict " + disk["verdict"].get<std::string>() +
                            (disk["layoutLine"].is_null() ? "" : ": " + disk["layoutLine"].get<std::string>()) + "\n";
            ++verdicts;
            for (const json& track : disk["tracks"]) {
                if (!track.contains("sectors")) {
                    continue;
                }
                const int listed = image.ListSectors(track["track"].get<int>(), records, kMaxSectorsPerTrack);
                ASSERT_GE(listed, static_cast<int>(track["sectors"].size())) << name;
                int i = 0;
                for (const json& s : track["sectors"]) {
                    const char* state = SectorStateName(ClassifySector(records[i++]));
                    if (s["state"] != state) {
                        ADD_FAILURE() << name << " disk " << disk["index"] << " track " << track["track"] << " sector "
                                      << i - 1 << ": " << s["state"] << ", the reader says " << state;
                    }
                    ++sectors;
                }
            }
        }
        // Without a disk the text lists no disk unless asked, and these are listed with --all.
        EXPECT_EQ(textVerdicts, jsonVerdicts) << name;
    }
    EXPECT_GT(sectors, 10000);
    EXPECT_GT(verdicts, 500);
}
