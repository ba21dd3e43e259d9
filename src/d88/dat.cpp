// d88 dat: a list of the disks of the images given, one entry a disk, in
// the format of a Logiqx XML dat, a MAME software list or a ClrMamePro dat,
// with each disk's data hash in a member of its own, so that `d88 verify`
// can tell a disk whose header alone differs.
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "../console/standard_streams.h"
#include "catalog.h"
#include "d88.h"
#include "images.h"

using namespace dorvak;

namespace {

constexpr char kDatUsage[] =
    "Usage: d88 dat [--format logiqx|softlist|clrmamepro] [--] IMAGE|FOLDER...\n"
    "Writes a dat of the disks of the images to standard output, a Logiqx XML dat\n"
    "unless --format says otherwise: one entry a disk, named after its file (\"NAME\"\n"
    "for a file of one disk, \"NAME (Disk N)\" from 1 for more), with the size,\n"
    "CRC32, MD5 and SHA-1 of the single-disk file it would be, and its data SHA-1\n"
    "(d88datasha1; the feature d88_data_sha1 in a software list), which d88 verify\n"
    "reads to find a disk whose header alone differs. Folders are walked as d88\n"
    "verify walks them. Exit status: 0 when every image was read, 1 when one was\n"
    "not (told on standard error), 2 for a bad command line.\n";

// One entry of the dat: a disk of an image.
struct DatEntry {
    std::string name;
    std::string description;
    Digests digests;
    // When false, data is still copied and turned into hex, but no writer prints it.
    bool dataHashed;
    unsigned char data[kSha1Size];
};

// `text` for an XML attribute or element: UTF-8 as it is, the five marked
// characters as references, and any other byte that is not printable
// ASCII as the text \xNN.
std::string Xml(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // Whole UTF-8 sequences go first, since the switch below judges single bytes; ASCII gives
        // 0 here and falls through to it.
        const size_t whole = Utf8Length(text, i);
        if (whole > 0) {
            out.append(text, i, whole);
            i += whole;
            continue;
        }
        switch (byte) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML 1.0 has no way to hold most control characters, not even as references, so
                // they become plain text: byte 0x01 gives the four characters \x01.
                if (byte < 0x20 || byte >= 0x7F) {
                    char escaped[8];
                    snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                    out += escaped;
                } else {
                    out += static_cast<char>(byte);
                }
        }
        ++i;
    }
    return out;
}

// `text` for a quoted ClrMamePro value: its quote, which has no escape, as
// an apostrophe, and bytes that are not printable ASCII as \xNN.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable. The name A "B" comes out as
    // "A 'B'".
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '"') {
            out += '\'';
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A disk name as stored, bytes past printable ASCII as \xNN: it is in no
// stated encoding (Shift-JIS, mostly).
std::string DiskName(const char* name) {
    std::string out;
    for (const char* p = name; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        // The backslash is escaped too, so that one in the result always begins an escape. Each
        // byte is judged alone: the Shift-JIS pair 83 5C gives \x83\x5C.
        if (byte < 0x20 || byte > 0x7E || byte == '\\') {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += *p;
        }
    }
    return out;
}

// The hashes of one entry as hex text, each array with room for the ending null that printf's %s
// needs. It is returned by value, so each writer has its own copy for the entry at hand.
struct Hex {
    char sha1[2 * kSha1Size + 1];
    char md5[2 * kMd5Size + 1];
    char crc[9];
    char data[2 * kSha1Size + 1];
};

Hex HexOf(const DatEntry& e) {
    Hex hex;
    HexDigits(e.digests.sha1, kSha1Size, hex.sha1);
    HexDigits(e.digests.md5, kMd5Size, hex.md5);
    // Padded to eight digits, so a CRC32 of 0x1A2B is written 00001a2b.
    snprintf(hex.crc, sizeof hex.crc, "%08" PRIx32, e.digests.crc32);
    HexDigits(e.data, kSha1Size, hex.data);
    return hex;
}

// The description comes before the rom, because ReadXmlList copies into an entry only what it has
// read by then.
void WriteLogiqx(const std::vector<DatEntry>& entries) {
    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datafile>\n\t<header>\n\t\t<name>d88 dat</name>\n"
          "\t\t<description>The disks of D88 images, by d88 dat</description>\n\t</header>\n",
          stdout);
    for (const DatEntry& e : entries) {
        const Hex hex = HexOf(e);
        // The strings Xml returns live until the end of the printf call, so their c_str() pointers
        // hold for as long as they are needed.
        printf("\t<game name=\"%s\">\n\t\t<description>%s</description>\n", Xml(e.name).c_str(), Xml(e.description).c_str());
        printf("\t\t<rom name=\"%s.d88\" size=\"%" PRIu64 "\" crc=\"%s\" md5=\"%s\" sha1=\"%s\"", Xml(e.name).c_str(),
               e.digests.size, hex.crc, hex.md5, hex.sha1);
        if (e.dataHashed) {
            printf(" d88datasha1=\"%s\"", hex.data);
        }
        fputs("/>\n\t</game>\n", stdout);
    }
    fputs("</datafile>\n", stdout);
}

// The elements nest as Start in the XML reader wants them: the feature directly in the part, the
// rom directly in a dataarea. The hash of the data stands in the feature rather than on the rom,
// and End sets it on the part's entries. This format gets no MD5.
void WriteSoftwareList(const std::vector<DatEntry>& entries) {
    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<softwarelist name=\"d88\" description=\"The disks of D88 images, by d88 dat\">\n",
          stdout);
    for (const DatEntry& e : entries) {
        const Hex hex = HexOf(e);
        printf("\t<software name=\"%s\">\n\t\t<description>%s</description>\n", Xml(e.name).c_str(), Xml(e.description).c_str());
        fputs("\t\t<part name=\"flop1\" interface=\"floppy_5_25\">\n", stdout);
        if (e.dataHashed) {
            printf("\t\t\t<feature name=\"d88_data_sha1\" value=\"%s\"/>\n", hex.data);
        }
        printf("\t\t\t<dataarea name=\"flop\" size=\"%" PRIu64 "\">\n", e.digests.size);
        printf("\t\t\t\t<rom name=\"%s.d88\" size=\"%" PRIu64 "\" crc=\"%s\" sha1=\"%s\"/>\n", Xml(e.name).c_str(),
               e.digests.size, hex.crc, hex.sha1);
        fputs("\t\t\t</dataarea>\n\t\t</part>\n\t</software>\n", stdout);
    }
    fputs("</softwarelist>\n", stdout);
}

void WriteClrMamePro(const std::vector<DatEntry>& entries) {
    fputs("clrmamepro (\n\tname \"d88 dat\"\n\tdescription \"The disks of D88 images, by d88 dat\"\n)\n", stdout);
    for (const DatEntry& e : entries) {
        const Hex hex = HexOf(e);
        printf("\ngame (\n\tname %s\n\tdescription %s\n", Quoted(e.name).c_str(), Quoted(e.description).c_str());
        printf("\trom ( name %s size %" PRIu64 " crc %s md5 %s sha1 %s", Quoted(e.name + ".d88").c_str(), e.digests.size,
               hex.crc, hex.md5, hex.sha1);
        if (e.dataHashed) {
            printf(" d88datasha1 %s", hex.data);
        }
        fputs(" )\n)\n", stdout);
    }
}

}  // namespace

// Reads the options, gathers the images, hashes them all and only then writes, so a bad command
// line leaves standard output empty. Problems with single images are collected on the way and do
// not stop the others.
int RunDat(int argc, char** argv) {
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kDatUsage, stdout);
        return FlushOutput("d88 dat", "help") ? 0 : 1;
    }
    ListFormat format = ListFormat::kLogiqx;
    int at = 0;
    // Options end at the first argument without a leading '-', so --format must come before the
    // images; -- lets an image's name begin with '-'.
    for (; at < argc && argv[at][0] == '-'; ++at) {
        if (std::strcmp(argv[at], "--") == 0) {
            ++at;
            break;
        }
        // Takes both "--format X" and "--format=X"; the first form moves the index on to the
        // value. Any other option, and --format as the last argument, gives null and so the usage
        // with status 2.
        const char* value = std::strcmp(argv[at], "--format") == 0 && at + 1 < argc ? argv[++at]
                            : std::strncmp(argv[at], "--format=", 9) == 0            ? argv[at] + 9
                                                                                     : nullptr;
        if (value != nullptr && std::strcmp(value, "logiqx") == 0) {
            format = ListFormat::kLogiqx;
        } else if (value != nullptr && std::strcmp(value, "softlist") == 0) {
            format = ListFormat::kSoftwareList;
        } else if (value != nullptr && std::strcmp(value, "clrmamepro") == 0) {
            format = ListFormat::kClrMamePro;
        } else {
            fputs(kDatUsage, stderr);
            return 2;
        }
    }
    if (at >= argc) {
        fputs(kDatUsage, stderr);
        return 2;
    }
    std::vector<ImageSource> sources;
    std::vector<ImageProblem> problems;
    for (; at < argc; ++at) {
        GatherImages(argv[at], &sources, &problems);
    }
    std::vector<DatEntry> entries;
    // The callback appends to entries and problems without a lock, and both are read right after,
    // so this relies on HashEach making its calls one at a time and all of them before it returns.
    HashEach(sources, [&](size_t index, const HashedImage& hashed) {
        if (!hashed.read) {
            problems.push_back({sources[index].Shown(), hashed.why});
            return;
        }
        const FileHashes& hashes = hashed.hashes;
        const std::string base = sources[index].Base();
        for (int d = 0; d < hashes.diskCount; ++d) {
            const DiskHashes& disk = hashes.disks[d];
            DatEntry e;
            // With a base of Game, an image of one disk gives Game, and one of two gives Game
            // (Disk 1) and Game (Disk 2).
            e.name = hashes.diskCount == 1 ? base : base + " (Disk " + std::to_string(d + 1) + ")";
            e.description = base + ", disk " + std::to_string(d + 1) + " of " + std::to_string(hashes.diskCount) + ": \"" +
                            DiskName(disk.name) + "\"";
            e.digests = disk.digests;
            e.dataHashed = disk.dataHashed;
            std::memcpy(e.data, disk.data, sizeof e.data);
            entries.push_back(e);
        }
    });
    switch (format) {
        case ListFormat::kSoftwareList: WriteSoftwareList(entries); break;
        case ListFormat::kClrMamePro: WriteClrMamePro(entries); break;
        case ListFormat::kLogiqx:
        // No option gives kUnknown; the case stands here with the default format.
        case ListFormat::kUnknown: WriteLogiqx(entries); break;
    }
    // Told after the dat, which still holds every disk that was read.
    for (const ImageProblem& problem : problems) {
        fputs("d88 dat: ", stderr);
        PrintPath(stderr, problem.path.c_str());
        fprintf(stderr, ": %s\n", problem.why.c_str());
    }
    // Called before the test of problems, so that the output is flushed and checked even when an
    // image failed.
    const bool written = FlushOutput("d88 dat", "dat");
    return written && problems.empty() ? 0 : 1;
}
