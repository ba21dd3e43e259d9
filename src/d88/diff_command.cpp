// d88 diff: two D88 disks, or the disks of two files one by one, compared by
// what they hold; a line for each difference, or one JSON document.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../console/standard_streams.h"
#include "../image/d88_file.h"
#include "../messages/messages.h"
#include "d88.h"
#include "diff.h"
#include "listing.h"

using namespace dorvak;

namespace {

constexpr char kDiffUsage[] =
    "Usage: d88 diff [--json] [--bytes] [--] A[:DISK] B[:DISK]\n"
    "Compares a disk of the D88 file A with one of B (disk 0 of each unless given,\n"
    "as game.d88:1) by what they hold, not where it is stored: the header's name,\n"
    "media, write-protect, size and track-table length; the tracks each holds; and\n"
    "per track the sectors by ID (C, H, R, N; sectors of one ID in stored order):\n"
    "in one only, or with another status, deleted mark, density or data size, or\n"
    "other data (how many bytes differ and the first; --bytes: every run of them,\n"
    "as hex). The first line is one word: same-bytes, same-data (only the header or\n"
    "the order in the file differs) or different; stopped when the walks of a\n"
    "hostile file pass the bound d88ls reads them to. Files of several disks, with\n"
    "no disk given, are compared disk by disk. --json writes all of it as one JSON\n"
    "document. Exit status: 0 same-bytes or same-data, 1 different, 2 trouble.\n";

struct Options {
    bool json = false;
    bool bytes = false;
    std::vector<const char*> operands;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    bool ended = false;
    for (int at = 0; at < argc; ++at) {
        const std::string arg = argv[at];
        if (ended || arg.empty() || arg[0] != '-') {
            options->operands.push_back(argv[at]);
        } else if (arg == "--") {
            ended = true;
        } else if (arg == "--json" && !options->json) {
            options->json = true;
        } else if (arg == "--bytes" && !options->bytes) {
            options->bytes = true;
        } else {
            return false;
        }
    }
    return options->operands.size() == 2;
}

// An operand: a file, and the disk asked for after a colon (game.d88:1),
// unless a file has the whole operand as its name; -1 for none.
struct Side {
    std::string path;
    int disk;
};

Side SideOf(const char* operand) {
    const std::string text = operand;
    const size_t colon = text.rfind(':');
    struct stat info;
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon + 3 < text.size() ||
        stat(operand, &info) == 0) {
        return {text, -1};
    }
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return {text, -1};
        }
    }
    return {text.substr(0, colon), std::atoi(text.c_str() + colon + 1)};
}

// Opens one side; false, having said why, when it cannot be compared.
bool OpenSide(const Side& side, D88File& image) {
    const OpenResult opened = image.OpenImage(side.path.c_str());
    if (opened.status != OpenStatus::kOpened) {
        fputs("d88 diff: cannot open ", stderr);
        PrintPath(stderr, side.path.c_str());
        fprintf(stderr, ": %s\n", OpenFailureText(opened));
        return false;
    }
    const DiskPresence presence = image.JudgeDiskPresence();
    if (presence != DiskPresence::kHoldsDisk) {
        fputs("d88 diff: ", stderr);
        PrintPath(stderr, side.path.c_str());
        fprintf(stderr, " %s\n", NoDiskText(image.GetFileSize(), presence).text);
        return false;
    }
    if (side.disk >= image.GetDiskCount()) {
        fputs("d88 diff: ", stderr);
        PrintPath(stderr, side.path.c_str());
        fprintf(stderr, " has no disk %d: it holds %d\n", side.disk, image.GetDiskCount());
        return false;
    }
    return true;
}

// One pair of disks compared, or a disk of one file that the other lacks.
struct Pair {
    int a;  // -1 when only B has the disk
    int b;  // -1 when only A has it
    DiskDiff diff;
};

// A pair's word: its summary, or that a file has that disk alone, or that
// the walks stopped at a bound before the comparison was done.
const char* PairWord(const Pair& pair) {
    return pair.a < 0 ? "only-in-b" : pair.b < 0 ? "only-in-a" : pair.diff.stopped ? "stopped" : DiffSummaryName(pair.diff.summary);
}

bool PairDiffers(const Pair& pair) { return pair.a < 0 || pair.b < 0 || pair.diff.summary == DiffSummary::kDifferent; }

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintId(const SectorChange& s) {
    printf("(%d,%d,%d,%d)", s.c, s.h, s.r, s.n);
    if (s.occurrence > 0) {
        printf("#%d", s.occurrence + 1);
    }
}

void PrintHexBytes(const std::vector<uint8_t>& bytes, const char* between) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        printf("%s%02X", i == 0 ? "" : between, bytes[i]);
    }
}

// The lines of one pair of disks, each after `lead`.
void PrintPairText(const Pair& pair, const std::string& lead) {
    const DiskDiff& d = pair.diff;
    if (pair.a < 0 || pair.b < 0 || d.summary == DiffSummary::kSameBytes) {
        printf("%s%s\n", lead.c_str(), PairWord(pair));
        return;
    }
    if (d.stopped) {
        printf("%sstopped: the walks passed their bound before the comparison was done\n", lead.c_str());
    } else if (d.summary == DiffSummary::kSameData) {
        printf("%ssame-data: only the header or the order in the file differs\n", lead.c_str());
    } else {
        printf("%sdifferent: %s, %s and %s differ\n", lead.c_str(), Counted(d.tracksDiffering, "track", "tracks").c_str(),
               Counted(d.sectorsDiffering, "sector", "sectors").c_str(), Counted(d.bytesDiffering, "byte", "bytes").c_str());
    }
    for (const HeaderChange& h : d.header) {
        printf("%sheader %s: ", lead.c_str(), h.field);
        const bool quoted = std::strcmp(h.field, "name") == 0;
        if (quoted) {
            fputc('"', stdout);
            PrintEscaped(stdout, h.a.c_str(), false);
            fputs("\" | \"", stdout);
            PrintEscaped(stdout, h.b.c_str(), false);
            fputs("\"\n", stdout);
        } else {
            printf("%s | %s\n", h.a.c_str(), h.b.c_str());
        }
    }
    for (int track : d.tracksOnlyInA) {
        printf("%strack %d: only in A\n", lead.c_str(), track);
    }
    for (int track : d.tracksOnlyInB) {
        printf("%strack %d: only in B\n", lead.c_str(), track);
    }
    for (const SectorChange& s : d.sectors) {
        printf("%strack %d sector ", lead.c_str(), s.track);
        PrintId(s);
        if (s.kind != SectorChangeKind::kOther) {
            printf(": only in %s\n", s.kind == SectorChangeKind::kOnlyInA ? "A" : "B");
            continue;
        }
        const char* between = ": ";
        for (const MarkChange& m : s.marks) {
            const bool count = std::strcmp(m.field, "size") == 0 || std::strcmp(m.field, "present") == 0;
            printf(count ? "%s%s %d | %d" : "%s%s 0x%02X | 0x%02X", between, m.field, m.a, m.b);
            between = ", ";
        }
        if (s.bytesDiffering > 0) {
            printf("%sdata: %s differ%s, the first at 0x%04X", between, Counted(s.bytesDiffering, "byte", "bytes").c_str(),
                   s.bytesDiffering == 1 ? "s" : "", s.firstDiffering);
        }
        fputc('\n', stdout);
        for (const ByteRun& run : s.runs) {
            printf("%s  0x%04X: ", lead.c_str(), run.at);
            PrintHexBytes(run.a, " ");
            fputs(" | ", stdout);
            PrintHexBytes(run.b, " ");
            fputc('\n', stdout);
        }
    }
}

void PrintIntArray(const std::vector<int>& values) {
    fputc('[', stdout);
    for (size_t i = 0; i < values.size(); ++i) {
        printf("%s%d", i == 0 ? "" : ",", values[i]);
    }
    fputc(']', stdout);
}

void PrintPairJson(const Pair& pair) {
    const DiskDiff& d = pair.diff;
    printf("{\"a\":");
    pair.a < 0 ? printf("null") : printf("%d", pair.a);
    printf(",\"b\":");
    pair.b < 0 ? printf("null") : printf("%d", pair.b);
    printf(",\"summary\":\"%s\"", PairWord(pair));
    if (pair.a < 0 || pair.b < 0) {
        fputc('}', stdout);
        return;
    }
    printf(",\"stopped\":%s,\"tracks\":%d,\"sectors\":%d,\"bytes\":%lld,\"header\":[", d.stopped ? "true" : "false",
           d.tracksDiffering, d.sectorsDiffering, static_cast<long long>(d.bytesDiffering));
    for (size_t i = 0; i < d.header.size(); ++i) {
        const HeaderChange& h = d.header[i];
        printf("%s{\"field\":\"%s\",\"a\":\"", i == 0 ? "" : ",", h.field);
        PrintEscaped(stdout, h.a.c_str(), true);
        fputs("\",\"b\":\"", stdout);
        PrintEscaped(stdout, h.b.c_str(), true);
        fputs("\"}", stdout);
    }
    printf("],\"tracksOnlyInA\":");
    PrintIntArray(d.tracksOnlyInA);
    printf(",\"tracksOnlyInB\":");
    PrintIntArray(d.tracksOnlyInB);
    printf(",\"sectorChanges\":[");
    for (size_t i = 0; i < d.sectors.size(); ++i) {
        const SectorChange& s = d.sectors[i];
        printf("%s{\"track\":%d,\"c\":%d,\"h\":%d,\"r\":%d,\"n\":%d,\"occurrence\":%d,\"change\":\"%s\",\"marks\":[", i == 0 ? "" : ",",
               s.track, s.c, s.h, s.r, s.n, s.occurrence, SectorChangeKindName(s.kind));
        for (size_t k = 0; k < s.marks.size(); ++k) {
            printf("%s{\"field\":\"%s\",\"a\":%d,\"b\":%d}", k == 0 ? "" : ",", s.marks[k].field, s.marks[k].a, s.marks[k].b);
        }
        printf("],\"bytes\":%d,\"first\":", s.bytesDiffering);
        s.firstDiffering < 0 ? printf("null") : printf("%d", s.firstDiffering);
        printf(",\"runs\":[");
        for (size_t k = 0; k < s.runs.size(); ++k) {
            printf("%s{\"at\":%d,\"a\":\"", k == 0 ? "" : ",", s.runs[k].at);
            PrintHexBytes(s.runs[k].a, "");
            fputs("\",\"b\":\"", stdout);
            PrintHexBytes(s.runs[k].b, "");
            fputs("\"}", stdout);
        }
        fputs("]}", stdout);
    }
    fputs("]}", stdout);
}

}  // namespace

int RunDiff(int argc, char** argv) {
    const char* program = "d88 diff";
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kDiffUsage, stdout);
        return FlushOutput(program, "help") ? 0 : 1;
    }
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fputs(kDiffUsage, stderr);
        return 2;
    }
    const Side sideA = SideOf(options.operands[0]);
    const Side sideB = SideOf(options.operands[1]);
    auto a = std::make_unique<D88File>();
    auto b = std::make_unique<D88File>();
    if (!OpenSide(sideA, *a) || !OpenSide(sideB, *b)) {
        return 2;
    }
    auto scratch = std::make_unique<DiffScratch>();
    BeginDiff(*a, *b, scratch.get());
    // The disks given, or disk 0 of each; files of several disks with none
    // given disk by disk, a disk that one lacks said.
    std::vector<Pair> pairs;
    const bool byDisk = sideA.disk < 0 && sideB.disk < 0 && (a->GetDiskCount() > 1 || b->GetDiskCount() > 1);
    const int count = byDisk ? std::max(a->GetDiskCount(), b->GetDiskCount()) : 1;
    bool stopped = false;
    for (int disk = 0; disk < count && !stopped; ++disk) {
        const int da = byDisk ? (disk < a->GetDiskCount() ? disk : -1) : std::max(sideA.disk, 0);
        const int db = byDisk ? (disk < b->GetDiskCount() ? disk : -1) : std::max(sideB.disk, 0);
        Pair pair = {da, db, {}};
        if (da >= 0 && db >= 0) {
            pair.diff = DiffDisks(*a, da, *b, db, options.bytes, scratch.get());
            stopped = pair.diff.stopped;
        }
        pairs.push_back(pair);
    }
    int differing = 0;
    bool allSameBytes = true;
    for (const Pair& pair : pairs) {
        differing += PairDiffers(pair) ? 1 : 0;
        allSameBytes = allSameBytes && !PairDiffers(pair) && pair.diff.summary == DiffSummary::kSameBytes;
    }
    const char* word = stopped ? "stopped" : differing > 0 ? "different" : allSameBytes ? "same-bytes" : "same-data";
    if (options.json) {
        printf("{\"summary\":\"%s\",\"disks\":[", word);
        for (size_t i = 0; i < pairs.size(); ++i) {
            fputs(i == 0 ? "" : ",", stdout);
            PrintPairJson(pairs[i]);
        }
        fputs("]}\n", stdout);
    } else if (!byDisk) {
        PrintPairText(pairs[0], "");
    } else {
        printf("%s", word);
        if (differing > 0 && !stopped) {
            printf(": %s of %d differ", Counted(differing, "disk", "disks").c_str(), count);
        }
        fputc('\n', stdout);
        for (const Pair& pair : pairs) {
            PrintPairText(pair, "disk " + std::to_string(pair.a < 0 ? pair.b : pair.a) + ": ");
        }
    }
    if (stopped) {
        fprintf(stderr, "%s: the walks of the disks pass the bound of what a file of their size is read for; compared no further\n",
                program);
    }
    if (!FlushOutput(program, "comparison")) {
        return 2;
    }
    return stopped ? 2 : differing > 0 ? 1 : 0;
}
