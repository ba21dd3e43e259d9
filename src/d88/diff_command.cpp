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

// Options may stand before, between or after the operands until "--", after which everything is an
// operand, even a name that starts with a dash. An option given twice, an unknown one, or a lone
// "-" fails, as does any number of operands other than two.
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
    // -1 when the operand names no disk, passed on as it is to DiffFiles.
    int disk;
};

Side SideOf(const char* operand) {
    const std::string text = operand;
    const size_t colon = text.rfind(':');
    struct stat info;
    // The suffix counts only with a path before the colon and one or two characters after it. In
    // "game.d88:12" the colon is at 8 and the size is 11, so 8 + 3 is not below it and disk 12 is
    // read; "game.d88:123" is taken whole as a path. An existing file of the full name wins over
    // the suffix.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon + 3 < text.size() ||
        stat(operand, &info) == 0) {
        return {text, -1};
    }
    // Anything but digits makes the colon part of the path. Past this loop atoi sees one or two
    // digits, so the disk is between 0 and 99.
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return {text, -1};
        }
    }
    return {text.substr(0, colon), std::atoi(text.c_str() + colon + 1)};
}

// Opens one side; false, having said why, when it cannot be compared.
bool OpenSide(const Side& side, D88File& image) {
    // The checks build on each other: the file must open before its disks can be judged, and hold
    // a disk before their count matters. Messages go to stderr, which keeps stdout free for the
    // comparison or the JSON.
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
    // A side without a disk asked for holds -1 and passes.
    if (side.disk >= image.GetDiskCount()) {
        fputs("d88 diff: ", stderr);
        PrintPath(stderr, side.path.c_str());
        fprintf(stderr, " has no disk %d: it holds %d\n", side.disk, image.GetDiskCount());
        return false;
    }
    return true;
}

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintId(const SectorChange& s) {
    printf("(%d,%d,%d,%d)", s.c, s.h, s.r, s.n);
    // Counted from 1 for the reader: occurrence 1, the second sector of its ID, prints as #2,
    // while the first has no suffix. The JSON keeps the count from 0.
    if (s.occurrence > 0) {
        printf("#%d", s.occurrence + 1);
    }
}

// The lines of one pair of disks, each after `lead`.
void PrintPairText(const DiskPair& pair, const std::string& lead) {
    const DiskDiff& d = pair.diff;
    // One word says it all for these pairs. The index tests also guard `d`, which holds no
    // comparison when a disk is missing.
    if (pair.a < 0 || pair.b < 0 || d.summary == DiffSummary::kSameBytes) {
        printf("%s%s\n", lead.c_str(), PairWord(pair));
        return;
    }
    // Tested before the summary, which is kDifferent in a stopped diff and would print totals of
    // an unfinished comparison. The changes found before the stop are still listed below.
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
        // The name is text from the image, so it is quoted and escaped; the other fields are
        // numbers already formatted by CompareHeaders.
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
            // Lengths print in decimal and the other marks in hex. Both formats take the same
            // arguments in the same order, and must go on doing so.
            const bool count = std::strcmp(m.field, "size") == 0 || std::strcmp(m.field, "present") == 0;
            printf(count ? "%s%s %d | %d" : "%s%s 0x%02X | 0x%02X", between, m.field, m.a, m.b);
            between = ", ";
        }
        if (s.bytesDiffering > 0) {
            // The verb follows the count: "1 byte differs" but "2 bytes differ". `between` is
            // still ": " when no mark came before, so the data part can open the list.
            printf("%sdata: %s differ%s, the first at 0x%04X", between, Counted(s.bytesDiffering, "byte", "bytes").c_str(),
                   s.bytesDiffering == 1 ? "s" : "", s.firstDiffering);
        }
        fputc('\n', stdout);
        // Empty unless --bytes was given. Each line shows the offset, then A's bytes and B's,
        // which are equally many.
        for (const ByteRun& run : s.runs) {
            printf("%s  0x%04X: ", lead.c_str(), run.at);
            WriteHexBytes(stdout, run.a, " ");
            fputs(" | ", stdout);
            WriteHexBytes(stdout, run.b, " ");
            fputc('\n', stdout);
        }
    }
}

}  // namespace

int RunDiff(int argc, char** argv) {
    const char* program = "d88 diff";
    // Help that was asked for goes to stdout and succeeds; the same text after a wrong command
    // line goes to stderr with status 2.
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
    // Two objects even when both operands name one file, since each keeps its own selected disk
    // during the comparison.
    auto a = std::make_unique<D88File>();
    auto b = std::make_unique<D88File>();
    if (!OpenSide(sideA, *a) || !OpenSide(sideB, *b)) {
        return 2;
    }
    const FileDiff diff = DiffFiles(*a, sideA.disk, *b, sideB.disk, options.bytes);
    if (options.json) {
        WriteDiffJson(stdout, diff);
    } else if (!diff.byDisk) {
        // Without `byDisk` DiffFiles makes exactly one pair, so the first element exists.
        PrintPairText(diff.pairs[0], "");
    } else {
        printf("%s", diff.summary);
        // Left out after a stop, when the pairs that follow were not compared and "of" would give
        // too small a total.
        if (diff.differing > 0 && !diff.stopped) {
            printf(": %s of %d differ", Counted(diff.differing, "disk", "disks").c_str(), static_cast<int>(diff.pairs.size()));
        }
        fputc('\n', stdout);
        for (const DiskPair& pair : diff.pairs) {
            // Both indexes are equal in this mode unless one is -1, so either present one names
            // the pair.
            PrintPairText(pair, "disk " + std::to_string(pair.a < 0 ? pair.b : pair.a) + ": ");
        }
    }
    if (diff.stopped) {
        fprintf(stderr, "%s: the walks of the disks pass the bound of what a file of their size is read for; compared no further\n",
                program);
    }
    // Output that could not be written is trouble even when the disks match, so this comes before
    // the result is turned into a status.
    if (!FlushOutput(program, "comparison")) {
        return 2;
    }
    // A stopped pair also counts as differing, so `stopped` is tested first; otherwise an
    // unfinished comparison would exit with 1.
    return diff.stopped ? 2 : diff.differing > 0 ? 1 : 0;
}
