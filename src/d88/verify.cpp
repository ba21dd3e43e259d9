// d88 verify: each image, and each of its disks as the single-disk file it
// would be, against the entries of software lists and dats.
#include <cstring>
#include <string>
#include <vector>

#include "../console/standard_streams.h"
#include "catalog.h"
#include "d88.h"
#include "images.h"

using namespace dorvak;

namespace {

constexpr char kVerifyUsage[] =
    "Usage: d88 verify --list LIST [--list LIST]... [--json] [--missing] [--] IMAGE|FOLDER...\n"
    "Checks each image, and each of its disks as the single-disk file it would be,\n"
    "against the entries of each LIST: a MAME software list, a Logiqx XML dat or a\n"
    "ClrMamePro dat, told apart by their content. By SHA-1 where the list has it,\n"
    "else by CRC32 and size. A FOLDER is walked for .d88, .d77, .88d, .d68 and\n"
    "zip files; each member of a zip archive is an image.\n"
    "One line for each file and each disk: exact (with the list, the software, its\n"
    "description, the part and the file's name), header-differs (the same sectors\n"
    "as an entry of a dat d88 dat wrote, another header), unknown or unreadable\n"
    "(and why); then, with --missing, each entry no image matched; last, a summary.\n"
    "--json writes all of it as one JSON document.\n"
    "Exit status: 0 when every image is exact (the file, or each of its disks), 1\n"
    "otherwise, 2 for a bad command line or a list that cannot be read.\n";

// What this build reads, when it is less than every list and archive.
const char* BuildReads() {
#if DORVAK_WITH_EXPAT
    if (ReadsZipArchives()) {
        return "";
    }
#endif
    return ReadsZipArchives() ? "This build reads no XML lists: ClrMamePro dats only.\n"
                              : "This build reads neither XML lists nor zip archives: ClrMamePro dats and D88 files only.\n";
}

// kUnreadable is given to a file as a whole and kHeaderDiffers to a disk alone; kExact and
// kUnknown go to both.
enum class Verdict { kExact, kHeaderDiffers, kUnknown, kUnreadable };

// These words are output in the tab-separated lines and in the JSON alike, so programs that read
// either depend on them.
const char* VerdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::kExact: return "exact";
        case Verdict::kHeaderDiffers: return "header-differs";
        case Verdict::kUnknown: return "unknown";
        case Verdict::kUnreadable: return "unreadable";
    }
    return "unknown";
}

// The matches are positions in catalog.entries, valid as long as the catalog is not changed. A
// kUnknown or kUnreadable verdict has none.
struct Checked {
    Verdict verdict;
    std::vector<int> matches;  // entries of the catalog
    Digests digests;
};

// For an unreadable image `disks` is empty, `exact` is false and the digests in `file` are zeros
// that mean nothing.
struct CheckedImage {
    std::string shown;
    std::string why;  // when unreadable
    Checked file;
    std::vector<Checked> disks;
    bool exact;  // the file, or each of its disks
};

Sha1Bytes Sha1Of(const unsigned char* bytes) {
    Sha1Bytes sha1;
    // Copies as many bytes as a Sha1Bytes holds, so `bytes` must point to a full digest.
    std::memcpy(sha1.data(), bytes, sha1.size());
    return sha1;
}

// The entries whose file these bytes are: by SHA-1, and by CRC32 and size
// for an entry without one.
std::vector<int> MatchBytes(const Catalog& catalog, const CatalogIndex& index, const Digests& d) {
    std::vector<int> matches;
    // The index answers with a null pointer when no entry has the digest.
    if (const std::vector<int>* bySha1 = index.BySha1(Sha1Of(d.sha1))) {
        matches = *bySha1;
    }
    if (const std::vector<int>* byCrc = index.ByCrc(d.crc32, d.size)) {
        for (int entry : *byCrc) {
            // An entry that has a SHA-1 is left to the lookup above. If its SHA-1 agrees it is
            // already in the list and would appear twice; if it differs, an equal CRC32 and size
            // must not make it a match.
            if (!catalog.entries[static_cast<size_t>(entry)].hasSha1) {
                matches.push_back(entry);
            }
        }
    }
    return matches;
}

CheckedImage Check(const std::string& shown, const HashedImage& hashed, const Catalog& catalog, const CatalogIndex& index) {
    // Starts as unreadable, with the reason, and is returned like that when the image was not
    // read; the hashes are not touched in that case.
    CheckedImage image = {shown, hashed.why, {Verdict::kUnreadable, {}, {}}, {}, false};
    if (!hashed.read) {
        return image;
    }
    const FileHashes& hashes = hashed.hashes;
    image.file = {Verdict::kUnknown, MatchBytes(catalog, index, hashes.whole), hashes.whole};
    if (!image.file.matches.empty()) {
        image.file.verdict = Verdict::kExact;
    }
    // An image without disks starts at false; otherwise "all disks exact" would hold for it with
    // nothing checked.
    bool everyDisk = hashes.diskCount > 0;
    for (int d = 0; d < hashes.diskCount; ++d) {
        const DiskHashes& disk = hashes.disks[d];
        Checked checked = {Verdict::kUnknown, MatchBytes(catalog, index, disk.digests), disk.digests};
        if (!checked.matches.empty()) {
            // An exact match wins; the digest of the sectors is looked up only without one, and
            // only if it was computed.
            checked.verdict = Verdict::kExact;
        } else if (disk.dataHashed) {
            if (const std::vector<int>* byData = index.ByDataSha1(Sha1Of(disk.data))) {
                checked = {Verdict::kHeaderDiffers, *byData, disk.digests};
            }
        }
        // A disk with another header does not count as exact here, so it can keep the whole image
        // from being exact.
        everyDisk = everyDisk && checked.verdict == Verdict::kExact;
        image.disks.push_back(checked);
    }
    // A file of two disks that no list has as a whole is still exact when both disks are; with one
    // of them unknown, it is not.
    image.exact = image.file.verdict == Verdict::kExact || everyDisk;
    return image;
}

// A field of a line: its text as a path is shown as a field, tabs and all
// control bytes escaped and backslashes doubled.
void Field(const std::string& text) {
    fputc('\t', stdout);
    PrintPathField(stdout, text.c_str());
}

void PrintEntryFields(const Catalog& catalog, int index) {
    const CatalogEntry& e = catalog.entries[static_cast<size_t>(index)];
    Field(catalog.lists[static_cast<size_t>(e.list)]);
    Field(e.software);
    Field(e.description);
    Field(e.part);
    Field(e.rom);
    // The status is a sixth field present only for an entry that is not good, so readers of the
    // lines must accept five or six fields.
    if (e.status != DumpStatus::kGood) {
        Field(DumpStatusName(e.status));
    }
}

// The lines of one file or disk: one for each entry it matches, or one alone.
void PrintChecked(const Catalog& catalog, const std::string& shown, const std::string& what, const Checked& checked) {
    // Without a match the line ends after the path. With several, the verdict and path are
    // repeated for each entry, so one file can take several lines.
    if (checked.matches.empty()) {
        printf("%s\t%s", VerdictName(checked.verdict), what.c_str());
        Field(shown);
        fputc('\n', stdout);
        return;
    }
    for (int entry : checked.matches) {
        printf("%s\t%s", VerdictName(checked.verdict), what.c_str());
        Field(shown);
        PrintEntryFields(catalog, entry);
        fputc('\n', stdout);
    }
}

// Unlike the tab-separated line, the JSON always has the status, and adds the entry's line. The
// status is printed without escaping, so its names must not contain quotes or backslashes.
void PrintJsonEntry(const Catalog& catalog, int index) {
    const CatalogEntry& e = catalog.entries[static_cast<size_t>(index)];
    fputs("{\"list\":", stdout);
    PrintJsonString(stdout, catalog.lists[static_cast<size_t>(e.list)]);
    fputs(",\"software\":", stdout);
    PrintJsonString(stdout, e.software);
    fputs(",\"description\":", stdout);
    PrintJsonString(stdout, e.description);
    fputs(",\"part\":", stdout);
    PrintJsonString(stdout, e.part);
    fputs(",\"rom\":", stdout);
    PrintJsonString(stdout, e.rom);
    printf(",\"status\":\"%s\",\"line\":%d}", DumpStatusName(e.status), e.line);
}

void PrintJsonChecked(const Catalog& catalog, const Checked& checked) {
    // Two hex digits a byte and the closing null: 41 characters for the 20 bytes of a SHA-1.
    char sha1[2 * kSha1Size + 1];
    HexDigits(checked.digests.sha1, kSha1Size, sha1);
    // Writes members without the braces around them, so that the caller can put a path or an index
    // first in the same object.
    printf("\"verdict\":\"%s\",\"size\":%llu,\"crc32\":\"%08x\",\"sha1\":\"%s\",\"matches\":[", VerdictName(checked.verdict),
           static_cast<unsigned long long>(checked.digests.size), checked.digests.crc32, sha1);
    for (size_t i = 0; i < checked.matches.size(); ++i) {
        fputs(i == 0 ? "" : ",", stdout);
        PrintJsonEntry(catalog, checked.matches[i]);
    }
    fputc(']', stdout);
}

// The pointers lead into argv, or into the middle of an argument for --list=LIST, and are not
// copies.
struct Options {
    std::vector<const char*> lists;
    bool json = false;
    bool missing = false;
    std::vector<const char*> operands;
};

// The command line; false for a bad one.
bool ParseOptions(int argc, char** argv, Options* options) {
    // Options end at the first argument without a dash or after "--"; whatever follows is an
    // operand, so a --json after an image is taken for a path.
    int at = 0;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        if (std::strcmp(argv[at], "--") == 0) {
            ++at;
            break;
        }
        // Takes the next argument as the list even when it begins with a dash. Lists may be
        // repeated, while --json and --missing may be given once.
        if (std::strcmp(argv[at], "--list") == 0 && at + 1 < argc) {
            options->lists.push_back(argv[++at]);
        } else if (std::strncmp(argv[at], "--list=", 7) == 0 && argv[at][7] != '\0') {
            // 7 is the length of "--list=", so the pointer starts at the value; the test above has
            // made sure that it is not empty.
            options->lists.push_back(argv[at] + 7);
        } else if (std::strcmp(argv[at], "--json") == 0 && !options->json) {
            options->json = true;
        } else if (std::strcmp(argv[at], "--missing") == 0 && !options->missing) {
            options->missing = true;
        } else {
            return false;
        }
    }
    for (; at < argc; ++at) {
        options->operands.push_back(argv[at]);
    }
    return !options->lists.empty() && !options->operands.empty();
}

}  // namespace

int RunVerify(int argc, char** argv) {
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kVerifyUsage, stdout);
        fputs(BuildReads(), stdout);
        return FlushOutput("d88 verify", "help") ? 0 : 1;
    }
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fputs(kVerifyUsage, stderr);
        return 2;
    }
    // Every list whole, or no verdict at all.
    Catalog catalog;
    // Reading stops at the first bad list, before anything is written to stdout, so a program
    // reading the output never sees half a document.
    for (const char* list : options.lists) {
        ListError error;
        if (!ReadList(list, &catalog, &error)) {
            fputs("d88 verify: ", stderr);
            PrintPath(stderr, list);
            if (error.line > 0) {
                fprintf(stderr, ":%d", error.line);
            }
            fputs(": ", stderr);
            PrintPath(stderr, error.why.c_str());
            fputc('\n', stderr);
            return 2;
        }
    }
    // Built after the last list is read, because its answers are used as positions in
    // catalog.entries; adding entries later would leave them out of it.
    const CatalogIndex index(catalog);
    std::vector<ImageSource> sources;
    std::vector<ImageProblem> problems;
    for (const char* operand : options.operands) {
        GatherImages(operand, &sources, &problems);
    }
    for (const ImageProblem& problem : problems) {
        fputs("d88 verify: ", stderr);
        PrintPath(stderr, problem.path.c_str());
        fprintf(stderr, ": %s\n", problem.why.c_str());
    }
    // One flag for each entry, shared by all images: an entry is missing only if neither a file
    // nor a disk of the whole run matched it.
    std::vector<bool> found(catalog.entries.size(), false);
    int exact = 0;
    int unknown = 0;
    // Starts with the operands that could not be gathered, so a path that does not exist also
    // makes the exit status 1.
    int unreadable = static_cast<int>(problems.size());
    int headerDiffers = 0;
    if (options.json) {
        fputs("{\"lists\":[", stdout);
        for (size_t i = 0; i < catalog.lists.size(); ++i) {
            fputs(i == 0 ? "" : ",", stdout);
            PrintJsonString(stdout, catalog.lists[i]);
        }
        fputs("],\"images\":[", stdout);
    }
    bool firstImage = true;
    // The callback prints and changes the counters, `found` and `firstImage` without a lock, so
    // its calls must not overlap. Results are printed as they come and not collected, hence the
    // JSON opened before this call and closed after it.
    HashEach(sources, [&](size_t at, const HashedImage& hashed) {
        const CheckedImage image = Check(sources[at].Shown(), hashed, catalog, index);
        if (image.file.verdict == Verdict::kUnreadable) {
            ++unreadable;
            fputs("d88 verify: ", stderr);
            PrintPath(stderr, image.shown.c_str());
            fprintf(stderr, ": %s\n", image.why.c_str());
        } else {
            // An image that was read counts as exact or unknown, nothing else; one whose disks
            // differ only in their headers is among the unknown.
            ++(image.exact ? exact : unknown);
        }
        for (int entry : image.file.matches) {
            found[static_cast<size_t>(entry)] = true;
        }
        for (const Checked& disk : image.disks) {
            // Adds 1 for true. This counts disks, while the other totals count images.
            headerDiffers += disk.verdict == Verdict::kHeaderDiffers;
            // A match by sectors alone also marks its entry as found, so that entry is not listed
            // as missing.
            for (int entry : disk.matches) {
                found[static_cast<size_t>(entry)] = true;
            }
        }
        if (options.json) {
            fputs(firstImage ? "\n{\"path\":" : ",\n{\"path\":", stdout);
            PrintJsonString(stdout, image.shown);
            printf(",\"exact\":%s,", image.exact ? "true" : "false");
            if (image.file.verdict == Verdict::kUnreadable) {
                fputs("\"verdict\":\"unreadable\",\"why\":", stdout);
                PrintJsonString(stdout, image.why);
                // The empty array gives an unreadable image the same "disks" member as the others.
                fputs(",\"disks\":[]}", stdout);
            } else {
                PrintJsonChecked(catalog, image.file);
                fputs(",\"disks\":[", stdout);
                for (size_t d = 0; d < image.disks.size(); ++d) {
                    printf("%s{\"index\":%zu,", d == 0 ? "" : ",", d);
                    PrintJsonChecked(catalog, image.disks[d]);
                    fputc('}', stdout);
                }
                fputs("]}", stdout);
            }
            firstImage = false;
            // Leaves only the callback, not RunVerify; the next image follows.
            return;
        }
        if (image.file.verdict == Verdict::kUnreadable) {
            fputs("unreadable\tfile", stdout);
            Field(image.shown);
            Field(image.why);
            fputc('\n', stdout);
            return;
        }
        PrintChecked(catalog, image.shown, "file", image.file);
        for (size_t d = 0; d < image.disks.size(); ++d) {
            PrintChecked(catalog, image.shown, "disk " + std::to_string(d), image.disks[d]);
        }
    });
    for (const ImageProblem& problem : problems) {
        if (!options.json) {
            fputs("unreadable\tfile", stdout);
            Field(problem.path);
            Field(problem.why);
            fputc('\n', stdout);
        }
    }
    int missing = 0;
    if (options.json) {
        fputs("\n],\"missing\":[", stdout);
    }
    // Runs even without --missing, since the summary states the count in any case; the option
    // decides only whether the entries are printed.
    for (size_t i = 0; i < catalog.entries.size(); ++i) {
        if (found[i]) {
            continue;
        }
        if (options.missing && options.json) {
            // `missing` is raised after printing, so 0 here means the first entry, which takes no
            // comma before it.
            fputs(missing == 0 ? "\n" : ",\n", stdout);
            PrintJsonEntry(catalog, static_cast<int>(i));
        } else if (options.missing) {
            fputs("missing", stdout);
            PrintEntryFields(catalog, static_cast<int>(i));
            fputc('\n', stdout);
        }
        ++missing;
    }
    if (options.json) {
        // The images are the sum of three counters: 5 exact, 2 unknown and 1 unreadable make 8.
        // headerDiffers is left out of the sum because it counts disks of images already in it.
        printf("\n],\"summary\":{\"images\":%d,\"exact\":%d,\"headerDiffers\":%d,\"unknown\":%d,\"unreadable\":%d,"
               "\"missing\":%d}}\n",
               exact + unknown + unreadable, exact, headerDiffers, unknown, unreadable, missing);
    } else {
        printf("summary\texact %d\theader-differs %d\tunknown %d\tunreadable %d\tmissing %d\n", exact, headerDiffers, unknown,
               unreadable, missing);
    }
    const bool written = FlushOutput("d88 verify", "verdicts");
    // A run that found no image at all has every counter at 0, and `exact > 0` keeps it from
    // passing as success. Missing entries do not change the status.
    return written && unknown == 0 && unreadable == 0 && exact > 0 ? 0 : 1;
}
