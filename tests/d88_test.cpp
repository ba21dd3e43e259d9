// d88 verify and d88 dat end to end: images and lists built in the test,
// each list in each format, and the real MAME software lists of Debian's
// mame-data, read in place.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "digests.h"
#include "d88_run.h"

using json = nlohmann::json;
using namespace dorvak;

namespace {


// What the program under test reads, as its help says: a build without an
// XML parser or a zip reader (the Windows one) reads ClrMamePro dats alone.
bool ReadsXml() {
    static const bool reads = [] {
        TempDir dir;
        return D88({"verify", "--help"}, dir.Path()).out.find("no XML lists") == std::string::npos &&
               D88({"verify", "--help"}, dir.Path()).out.find("neither XML lists") == std::string::npos;
    }();
    return reads;
}
bool ReadsZip() {
    static const bool reads = [] {
        TempDir dir;
        return D88({"verify", "--help"}, dir.Path()).out.find("nor zip archives") == std::string::npos;
    }();
    return reads;
}

// The list formats the program under test reads.
std::vector<std::string> ReadFormats() {
    return ReadsXml() ? std::vector<std::string>{"logiqx", "softlist", "clrmamepro"} : std::vector<std::string>{"clrmamepro"};
}

std::string Sha1Hex(const Bytes& bytes) {
    DigestStream stream;
    stream.Add(bytes.data(), bytes.size());
    const Digests d = stream.Finish();
    char hex[2 * kSha1Size + 1];
    HexDigits(d.sha1, kSha1Size, hex);
    return hex;
}

std::string CrcHex(const Bytes& bytes) {
    char hex[9];
    snprintf(hex, sizeof hex, "%08x", Crc32(0, bytes.data(), bytes.size()));
    return hex;
}

// Three disks unlike each other, each a single-disk file's bytes.
std::vector<Bytes> ThreeDisks() {
    std::vector<Bytes> disks;
    for (int d = 0; d < 3; ++d) {
        DiskBuilder disk = StandardDisk(4 + d);
        disk.Name("DISK " + std::to_string(d));
        disks.push_back(disk.Build());
    }
    return disks;
}

// A list of single-disk files `disks`, "game N" with the file "game N.d88",
// in one of the three formats.
std::string ListOf(const std::vector<Bytes>& disks, const std::string& format, bool crcOnly = false) {
    std::ostringstream out;
    if (format == "logiqx") {
        out << "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>test</name></header>\n";
        for (size_t i = 0; i < disks.size(); ++i) {
            out << "<game name=\"game " << i << "\">\n<description>Game &amp; " << i << "</description>\n<rom name=\"game "
                << i << ".d88\" size=\"" << disks[i].size() << "\" crc=\"" << CrcHex(disks[i]) << "\""
                << (crcOnly ? "" : " sha1=\"" + Sha1Hex(disks[i]) + "\"") << "/>\n</game>\n";
        }
        out << "</datafile>\n";
    } else if (format == "softlist") {
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
               "<softwarelist name=\"test\" description=\"test\">\n";
        for (size_t i = 0; i < disks.size(); ++i) {
            out << "<software name=\"game" << i << "\">\n<description>Game &amp; " << i
                << "</description>\n<part name=\"flop1\" interface=\"floppy_5_25\">\n<dataarea name=\"flop\" size=\""
                << disks[i].size() << "\">\n<rom name=\"game " << i << ".d88\" size=\"" << disks[i].size() << "\" crc=\""
                << CrcHex(disks[i]) << "\"" << (crcOnly ? "" : " sha1=\"" + Sha1Hex(disks[i]) + "\"")
                << " offset=\"0\"/>\n</dataarea>\n</part>\n</software>\n";
        }
        out << "</softwarelist>\n";
    } else {
        out << "clrmamepro (\n\tname \"test\"\n)\n";
        for (size_t i = 0; i < disks.size(); ++i) {
            out << "game (\n\tname \"game " << i << "\"\n\tdescription \"Game & " << i << "\"\n\trom ( name \"game " << i
                << ".d88\" size " << disks[i].size() << " crc " << CrcHex(disks[i])
                << (crcOnly ? "" : " sha1 " + Sha1Hex(disks[i])) << " )\n)\n";
        }
    }
    return out.str();
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The verdict column of each line of a text verdict that is not the summary.
std::vector<std::string> Verdicts(const std::string& out) {
    std::vector<std::string> verdicts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("summary\t", 0) != 0) {
            verdicts.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
        }
    }
    return verdicts;
}

// Each disk of a two- and a three-disk file is exact against a list of the
// single-disk files, in each format, by SHA-1 and by CRC32 and size alone;
// the file as a whole is unknown, and the image is exact.
TEST(D88Verify, EachDiskOfAMultiDiskFileIsFoundInEveryFormat) {
    const std::vector<Bytes> disks = ThreeDisks();
    TempDir dir;
    WriteFile(dir.File("two.d88"), Concat({disks[0], disks[1]}));
    WriteFile(dir.File("three.d88"), Concat({disks[0], disks[1], disks[2]}));
    std::vector<std::string> wrong;
    for (const std::string& format : ReadFormats()) {
        for (const bool crcOnly : {false, true}) {
            const std::string list = dir.File(format + (crcOnly ? "-crc" : "") + ".dat");
            WriteFile(list, TextBytes(ListOf(disks, format, crcOnly)));
            const RunResult run = D88({"verify", "--list", list, dir.File("two.d88"), dir.File("three.d88")}, dir.Path());
            const std::vector<std::string> expected = {"unknown\tfile", "exact\tdisk 0", "exact\tdisk 1",
                                                       "unknown\tfile", "exact\tdisk 0", "exact\tdisk 1", "exact\tdisk 2"};
            if (run.status != 0 || Verdicts(run.out) != expected || !run.err.empty() ||
                run.out.find("summary\texact 2\theader-differs 0\tunknown 0\tunreadable 0\tmissing 0\n") == std::string::npos) {
                wrong.push_back(format + (crcOnly ? " by CRC" : "") + ": status " + std::to_string(run.status) + "\n" +
                                run.out + run.err);
            }
        }
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A changed byte is unknown; a disk whose header name alone changed is
// header-differs against the dat d88 dat wrote of the original; each format
// of d88 dat gives every disk exact on the images it was written from.
TEST(D88Verify, ADatOfTheImagesTellsTheirChanges) {
    const std::vector<Bytes> disks = ThreeDisks();
    TempDir dir;
    const Bytes original = Concat({disks[0], disks[1]});
    WriteFile(dir.File("game.d88"), original);
    Bytes changedByte = original;
    changedByte[original.size() - 1] ^= 0x01;
    Bytes renamed = original;
    renamed[disks[0].size() + 0] = 'X';  // the second disk's name
    WriteFile(dir.File("changed.d88"), changedByte);
    WriteFile(dir.File("renamed.d88"), renamed);
    for (const std::string& format : ReadFormats()) {
        const RunResult dat = D88({"dat", "--format", format, dir.File("game.d88")}, dir.Path());
        ASSERT_EQ(dat.status, 0) << format << dat.err;
        const std::string list = dir.File("game-" + format + ".dat");
        WriteFile(list, TextBytes(dat.out));
        const RunResult same = D88({"verify", "--list", list, dir.File("game.d88")}, dir.Path());
        EXPECT_EQ(same.status, 0) << format << same.out << same.err;
        EXPECT_EQ(Verdicts(same.out), (std::vector<std::string>{"unknown\tfile", "exact\tdisk 0", "exact\tdisk 1"})) << format;
        EXPECT_NE(same.out.find("exact\tdisk 1\t" + dir.File("game.d88") + "\t" + list + "\tgame (Disk 2)\t"),
                  std::string::npos)
            << format << same.out;
        const RunResult changed = D88({"verify", "--list", list, dir.File("changed.d88"), dir.File("renamed.d88")}, dir.Path());
        EXPECT_EQ(changed.status, 1) << format;
        EXPECT_EQ(Verdicts(changed.out), (std::vector<std::string>{"unknown\tfile", "exact\tdisk 0", "unknown\tdisk 1",
                                                                  "unknown\tfile", "exact\tdisk 0", "header-differs\tdisk 1"}))
            << format << changed.out;
        EXPECT_NE(changed.out.find("summary\texact 0\theader-differs 1\tunknown 2\tunreadable 0\tmissing 0\n"),
                  std::string::npos)
            << format << changed.out;
    }
}

// A list that cannot be read whole gives no verdict: status 2, its line and
// why on standard error, nothing on standard output.
TEST(D88Verify, AListWithAnErrorGivesNoVerdict) {
    TempDir dir;
    WriteFile(dir.File("disk.d88"), ThreeDisks()[0]);
    const std::string good = "<rom name=\"a.d88\" size=\"1\" crc=\"00000000\"/>";
    struct Case {
        const char* what;
        std::string list;
        std::string err;  // after "d88 verify: LIST"
    };
    const Case cases[] = {
        {"broken XML", "<datafile>\n<game name=\"a\">\n" + good + "\n</datafile>\n", ":4: mismatched tag"},
        {"an entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ENTITY big \"big\">\n]>\n<datafile/>\n",
         ":3: the list declares an entity (big), which lists do not"},
        {"a rom without a size", "<datafile>\n<game name=\"a\">\n<rom name=\"a.d88\" crc=\"00000000\"/>\n</game>\n</datafile>\n",
         ":3: the rom \"a.d88\" has no size"},
        {"a huge attribute", "<datafile>\n<game name=\"" + std::string(5000, 'a') + "\">\n</game>\n</datafile>\n",
         ":2: the attribute name of <game> is longer than 4096 bytes"},
        {"a crc that is no crc", "<datafile><game name=\"a\">\n<rom name=\"a\" size=\"1\" crc=\"xyz\"/></game></datafile>\n",
         ":2: the crc \"xyz\" is not 8 hex digits"},
        {"a block that never closes", "game (\n\tname \"a\"\n\trom ( name a.d88 size 1 crc 00000000 )\n",
         ":1: a game block that never closes"},
        {"a quote that never closes", "game (\n\tname \"a\n)\n", ":2: a quoted value that never closes"},
        {"neither XML nor a dat", "hello\n", ":1: not a software list, a Logiqx XML dat or a ClrMamePro dat"},
        {"an empty file", "", ":1: not a software list, a Logiqx XML dat or a ClrMamePro dat"},
    };
    for (const Case& c : cases) {
        if (!ReadsXml() && c.list.rfind("<", 0) == 0) {
            continue;
        }
        const std::string list = dir.File("bad.dat");
        WriteFile(list, TextBytes(c.list));
        // A good list beside it changes nothing: no verdict rests on part of the lists.
        WriteFile(dir.File("good.dat"), TextBytes(ListOf(ThreeDisks(), "clrmamepro")));
        const RunResult run = D88({"verify", "--list", dir.File("good.dat"), "--list", list, dir.File("disk.d88")}, dir.Path());
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.err, "d88 verify: " + list + c.err + "\n") << c.what;
    }
    const RunResult missing = D88({"verify", "--list", dir.File("none.dat"), dir.File("disk.d88")}, dir.Path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "d88 verify: " + dir.File("none.dat") + ": No such file or directory\n");
}

// Writes a zip archive of `members`, stored, to `path`.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& members) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : members) {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Folders are walked in name order and zip archives' members checked each;
// what cannot be read is said, a line each, and the rest is checked.
TEST(D88Verify, FoldersAndArchivesAreWalkedAndWhatCannotBeReadIsSaid) {
    if (!ReadsZip() || TargetIsWindows()) {
        GTEST_SKIP() << "the program under test reads no zip archives";
    }
    const std::vector<Bytes> disks = ThreeDisks();
    TempDir dir;
    WriteFile(dir.File("list.dat"), TextBytes(ListOf(disks, "clrmamepro")));
    mkdir(dir.File("set").c_str(), 0755);
    mkdir(dir.File("set/b").c_str(), 0755);
    WriteFile(dir.File("set/b/one.d88"), disks[1]);
    WriteFile(dir.File("set/a.d88"), disks[0]);
    WriteFile(dir.File("set/notes.txt"), TextBytes("not an image"));
    WriteFile(dir.File("set/empty.d88"), Bytes(10));
    WriteZip(dir.File("set/c.zip"), {{"two.d88", disks[2]}, {"folder/", {}}});
    // A member whose bytes no longer match its CRC.
    Bytes member = disks[2];
    WriteZip(dir.File("broken.zip"), {{"bad.d88", member}, {"good.d88", disks[0]}});
    Bytes zip = ReadFile(dir.File("broken.zip"));
    const auto at = std::search(zip.begin(), zip.end(), member.begin() + 100, member.begin() + 200);
    ASSERT_NE(at, zip.end());
    *at ^= 0xFF;
    WriteFile(dir.File("broken.zip"), zip);
    const RunResult run = D88({"verify", "--list", dir.File("list.dat"), dir.File("set"), dir.File("broken.zip")}, dir.Path());
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> verdicts = {"exact\tfile", "exact\tdisk 0", "exact\tfile", "exact\tdisk 0",
                                               "exact\tfile", "exact\tdisk 0", "unreadable\tfile", "unreadable\tfile",
                                               "exact\tfile", "exact\tdisk 0"};
    EXPECT_EQ(Verdicts(run.out), verdicts) << run.out;
    std::istringstream lines(run.out);
    std::vector<std::string> paths;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\tfile\t") != std::string::npos) {
            const size_t from = line.find("\tfile\t") + 6;
            paths.push_back(line.substr(from, line.find('\t', from) - from));
        }
    }
    EXPECT_EQ(paths, (std::vector<std::string>{dir.File("set/a.d88"), dir.File("set/b/one.d88"), dir.File("set/c.zip/two.d88"),
                                               dir.File("set/empty.d88"), dir.File("broken.zip/bad.d88"),
                                               dir.File("broken.zip/good.d88")}));
    EXPECT_EQ(run.err, "d88 verify: " + dir.File("set/empty.d88") +
                           ": holds no D88 disk: 10 bytes, shorter than a disk header (688 bytes)\n"
                           "d88 verify: " + dir.File("broken.zip/bad.d88") + ": the member's bytes do not match its CRC\n");
    // A folder that cannot be read, as a user who may not (root reads any:
    // it runs as an ordinary user).
    mkdir(dir.File("closed").c_str(), 0700);
    WriteFile(dir.File("closed/x.d88"), disks[0]);
    chmod(dir.File("closed").c_str(), 0);
    chmod(dir.Path().c_str(), 0755);
    const RunResult closed =
        D88({"verify", "--list", dir.File("list.dat"), dir.File("closed"), dir.File("set/a.d88")}, "/", RunAs::kOrdinaryUser);
    chmod(dir.File("closed").c_str(), 0700);
    EXPECT_EQ(closed.status, 1) << closed.err;
    EXPECT_EQ(closed.err, "d88 verify: " + dir.File("closed") + ": cannot read the folder: Permission denied\n");
    EXPECT_EQ(Verdicts(closed.out), (std::vector<std::string>{"exact\tfile", "exact\tdisk 0", "unreadable\tfile"}));
}

// --missing lists each entry no image matched, --json gives all of it as
// one document, and a list's baddump mark is kept with its entry.
TEST(D88Verify, MissingEntriesAndTheJsonDocument) {
    const std::vector<Bytes> disks = ThreeDisks();
    TempDir dir;
    std::string list = ListOf(disks, "clrmamepro");
    const std::string marker = "sha1 " + Sha1Hex(disks[0]);
    list.replace(list.find(marker), marker.size(), marker + " status baddump");
    WriteFile(dir.File("list.xml"), TextBytes(list));
    WriteFile(dir.File("a.d88"), disks[0]);
    const RunResult text = D88({"verify", "--missing", "--list", dir.File("list.xml"), dir.File("a.d88")}, dir.Path());
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("exact\tfile\t" + dir.File("a.d88") + "\t" + dir.File("list.xml") +
                            "\tgame 0\tGame & 0\t\tgame 0.d88\tbaddump\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("missing\t" + dir.File("list.xml") + "\tgame 1\tGame & 1\t\tgame 1.d88\n"), std::string::npos);
    EXPECT_NE(text.out.find("missing\t" + dir.File("list.xml") + "\tgame 2\tGame & 2\t\tgame 2.d88\n"), std::string::npos);
    const RunResult run = D88({"verify", "--json", "--missing", "--list", dir.File("list.xml"), dir.File("a.d88")}, dir.Path());
    EXPECT_EQ(run.status, 0);
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["images"].size(), 1u);
    EXPECT_EQ(doc["images"][0]["verdict"], "exact");
    EXPECT_EQ(doc["images"][0]["sha1"], Sha1Hex(disks[0]));
    EXPECT_EQ(doc["images"][0]["matches"][0]["status"], "baddump");
    EXPECT_EQ(doc["images"][0]["disks"][0]["matches"][0]["software"], "game 0");
    EXPECT_EQ(doc["missing"].size(), 2u);
    EXPECT_EQ(doc["summary"], json::parse(R"({"images":1,"exact":1,"headerDiffers":0,"unknown":0,"unreadable":0,"missing":2})"));
}

// The text of a file; empty when it cannot be read.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The MAME software lists of the disks collectors check most, as Debian's
// mame-data installs them: every file entry of each is read (against a
// count of the <rom> elements outside comments), and an image made to match
// an entry, whose hash is written into a copy of the list, is found exact
// by that entry's names.
TEST(D88Verify, TheRealSoftwareListsAreReadWhole) {
    if (!ReadsXml()) {
        GTEST_SKIP() << "the program under test reads no XML lists";
    }
    const std::string hash = "/usr/share/games/mame/hash/";
    TempDir dir;
    const Bytes disk = ThreeDisks()[0];
    WriteFile(dir.File("made.d88"), disk);
    for (const std::string name : {"pc8801_flop", "pc98", "x1_flop", "fm7_disk"}) {
        const std::string text = FileText(hash + name + ".xml");
        ASSERT_FALSE(text.empty()) << hash << name << ".xml is missing: install Debian's mame-data";
        const std::string bare = std::regex_replace(text, std::regex("<!--[\\s\\S]*?-->"), "");
        size_t roms = 0;
        for (size_t at = bare.find("<rom "); at != std::string::npos; at = bare.find("<rom ", at + 1)) {
            ++roms;
        }
        const RunResult all = D88({"verify", "--missing", "--list", hash + name + ".xml", dir.File("made.d88")}, dir.Path());
        EXPECT_EQ(all.status, 1) << name << all.err;
        EXPECT_NE(all.out.find("\tmissing " + std::to_string(roms) + "\n"), std::string::npos) << name << ": " << roms;
        // The first entry with a sha1, made to be the image's.
        const std::smatch first = [&] {
            std::smatch m;
            std::regex_search(bare, m, std::regex("<rom name=\"([^\"]*)\" size=\"[^\"]*\" crc=\"[0-9a-f]{8}\" sha1=\"([0-9a-f]{40})\""));
            return m;
        }();
        ASSERT_FALSE(first.empty()) << name;
        std::string copy = text;
        const std::string rom = first[0].str();
        const std::string mine = "<rom name=\"" + first[1].str() + "\" size=\"" + std::to_string(disk.size()) + "\" crc=\"" +
                                 CrcHex(disk) + "\" sha1=\"" + Sha1Hex(disk) + "\"";
        copy.replace(copy.find(rom), rom.size(), mine);
        WriteFile(dir.File(name + ".xml"), TextBytes(copy));
        const RunResult found = D88({"verify", "--list", dir.File(name + ".xml"), dir.File("made.d88")}, dir.Path());
        EXPECT_EQ(found.status, 0) << name << found.err;
        EXPECT_NE(found.out.find("exact\tfile\t" + dir.File("made.d88") + "\t" + dir.File(name + ".xml") + "\t"), std::string::npos)
            << name;
        EXPECT_NE(found.out.find("\t" + first[1].str() + "\n"), std::string::npos) << name << found.out;
    }
}

// The command lines that are refused, with the usage on standard error.
TEST(D88, BadCommandLinesAreRefused) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {}, {"nothing"}, {"verify"}, {"verify", "--list"}, {"verify", "image.d88"}, {"verify", "--list", "a", "--json", "--json", "x"},
        {"dat"}, {"dat", "--format", "xml", "x"},
    };
    for (const std::vector<std::string>& args : cases) {
        const RunResult run = D88(args, dir.Path());
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("Usage: d88 ", 0), 0u) << run.err;
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"verify", "--help"}, {"dat", "--help"}}) {
        const RunResult run = D88(args, dir.Path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: d88 ", 0), 0u);
    }
}

}  // namespace
