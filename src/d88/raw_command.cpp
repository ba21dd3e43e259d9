// d88 export: a disk of a D88 file as a flat sector image, raw or FDI; and
// d88 import: a D88 file of one disk from a flat image. Each output goes
// through the output layer, written whole or not at all.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../console/standard_streams.h"
#include "../image/d88_file.h"
#include "../messages/messages.h"
#include "../output/output_files.h"
#include "d88.h"
#include "raw.h"

using namespace dorvak;

namespace {

// Printed to stdout for --help and to stderr for a bad command line. The extensions listed here
// must stay in step with FormatOfName.
constexpr char kExportUsage[] =
    "Usage: d88 export IMAGE OUTPUT [--disk N] [--format raw|fdi] [--force]\n"
    "Writes disk N (0, the first, unless given) of the D88 file IMAGE as the flat\n"
    "sector image OUTPUT: cylinder by cylinder, head by head, sector by sector in\n"
    "ascending R from 1, every sector of the size most of its tracks hold; raw, or\n"
    "after the 4,096-byte header of the PC-98 FDI format. The format follows\n"
    "OUTPUT's extension (.img .hdm .2hd .2dd .2d .xdf: raw; .fdi: FDI) or --format.\n"
    "A sector the flat image cannot hold as the disk does (missing, short, cut off,\n"
    "error-marked, deleted, off-track, a second of one ID, outside R 1 to S, of\n"
    "another size) is named, one line each, and nothing is written; with --force\n"
    "it is written anyway, zeros for what is missing, with the same lines.\n"
    "Exit status: 0 when OUTPUT was written, 1 when it was not, 2 for a bad\n"
    "command line.\n";

// The geometry limits themselves are in ParseGeometry, and the media names offered are those of
// ParseMedia.
constexpr char kImportUsage[] =
    "Usage: d88 import RAW OUTPUT [--geometry C,H,S,N] [--media 2D|2DD|2HD] [--name TEXT]\n"
    "Writes the flat sector image RAW as the D88 file OUTPUT of one disk: its\n"
    "geometry from RAW's size where one known geometry has it, from the header of\n"
    "an .fdi file, or as --geometry gives it (C cylinders, H heads, S sectors a\n"
    "track of size code N); the media byte from the geometry unless --media says;\n"
    "the disk named TEXT (16 bytes at most). Exit status: 0 when OUTPUT was\n"
    "written, 1 when it was not, 2 for a bad command line.\n";

// `what` follows the path directly, so it must bring its own separator, such as ": " or a space.
void Say(const char* program, const char* path, const std::string& what) {
    fprintf(stderr, "%s: ", program);
    PrintPath(stderr, path);
    fprintf(stderr, "%s\n", what.c_str());
}

// A decimal number of at most `most`; false for anything else.
bool ParseCount(const char* text, int most, int* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // strtol by itself would accept leading spaces and a sign; the test of the first character
    // refuses " 5", "+5" and "-1". A number too large for a long comes back as LONG_MAX and fails
    // the test against `most`. `value` is left alone on failure.
    if (end == text || *end != '\0' || text[0] < '0' || text[0] > '9' || parsed > most) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// "C,H,S,N": 1 to 164 cylinders, 1 or 2 heads (164 tracks in all at most),
// 1 to 255 sectors of size code 0 to 7.
bool ParseGeometry(const char* text, Geometry* g) {
    const std::string all = text;
    int values[4];
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth field runs to the end of the text, so an extra one is not ignored:
        // "77,2,8,3,1" leaves "3,1" for N, which ParseCount refuses.
        const size_t comma = i < 3 ? all.find(',', from) : all.size();
        // The limit of 255 is the sector maximum, and it also keeps the product of cylinders and
        // heads below small.
        if (comma == std::string::npos || !ParseCount(all.substr(from, comma - from).c_str(), 255, &values[i])) {
            return false;
        }
        from = comma + 1;
    }
    *g = {values[0], values[1], values[2], values[3]};
    // `g` is filled before these tests, so it holds the refused numbers when the result is false.
    // "77,2,8,3" makes 154 tracks and passes; "83,2,8,3" makes 166, over the 164 of the track
    // table.
    return g->cylinders >= 1 && g->heads >= 1 && g->heads <= 2 && g->cylinders * g->heads <= kTrackCount &&
           g->sectors >= 1 && g->sizeCode <= 7;
}

// The names must match exactly, so "2hd" is refused. The one-sided media that MediaOfGeometry can
// give cannot be asked for by name.
bool ParseMedia(const char* text, int* media) {
    const struct {
        const char* name;
        int media;
    } names[] = {{"2D", kMedia2D}, {"2DD", kMedia2DD}, {"2HD", kMedia2HD}};
    for (const auto& name : names) {
        if (std::strcmp(text, name.name) == 0) {
            *media = name.media;
            return true;
        }
    }
    return false;
}

// The ByteSink callback of both commands: `out` is the WholeOutput the command has opened, which
// must stay open until the writer returns.
void AppendTo(void* out, const unsigned char* bytes, size_t length) {
    OutputFiles::Append(static_cast<WholeOutput*>(out), bytes, length);
}

// Reads `length` bytes at `at` of the file open in the reader `image`.
bool ReadFrom(void* image, int64_t at, unsigned char* bytes, int length) {
    // A short read counts as a failure, so that WriteImport stops rather than write a sector with
    // part of its data.
    return static_cast<D88File*>(image)->ReadFileBytes(at, bytes, length) == length;
}

// Says how writing `output` ended, and whether it was written.
bool Written(const char* program, const char* output, const OutputResult& result) {
    if (!result.written) {
        fprintf(stderr, "%s: %s\n", program, OutputText(output, result, "an image being read").text);
    }
    return result.written;
}

}  // namespace

// Everything that can refuse the export (command line, image, disk number, geometry, changes) is
// checked before the output is opened. A bad command line returns 2, any other failure 1. argv[0]
// is the first argument, not the command's name.
int RunExport(int argc, char** argv) {
    const char* program = "d88 export";
    // Help is given just when --help stands alone; beside other arguments it is an unknown option.
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kExportUsage, stdout);
        return FlushOutput(program, "help") ? 0 : 1;
    }
    int disk = 0;
    bool diskGiven = false;
    bool formatGiven = false;
    RawFormat format = RawFormat::kRaw;
    bool force = false;
    std::vector<const char*> operands;
    bool optionsEnded = false;
    // Each option's condition also tests that its value is there and valid and that it was not
    // given before. A missing or bad value and a repeated option therefore all fall to the last
    // branch and return 2.
    for (int at = 0; at < argc; ++at) {
        const char* arg = argv[at];
        const bool more = at + 1 < argc;
        // After "--" a name may begin with a dash; before it even a lone "-" is taken for an
        // option and refused.
        if (optionsEnded || arg[0] != '-') {
            operands.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "--disk") == 0 && more && !diskGiven && ParseCount(argv[at + 1], kMaxDisks, &disk)) {
            diskGiven = true;
            ++at;
        } else if (std::strcmp(arg, "--format") == 0 && more && !formatGiven &&
                   (std::strcmp(argv[at + 1], "raw") == 0 || std::strcmp(argv[at + 1], "fdi") == 0)) {
            format = std::strcmp(argv[++at], "raw") == 0 ? RawFormat::kRaw : RawFormat::kFdi;
            formatGiven = true;
        } else if (std::strcmp(arg, "--force") == 0 && !force) {
            force = true;
        } else {
            fputs(kExportUsage, stderr);
            return 2;
        }
    }
    if (operands.size() != 2) {
        fputs(kExportUsage, stderr);
        return 2;
    }
    const char* path = operands[0];
    const char* output = operands[1];
    // --format goes before the extension, so an output named .fdi can still be written raw, and a
    // name with any other extension is accepted.
    if (!formatGiven && !FormatOfName(output, &format)) {
        Say(program, output, ": its extension names no flat image's format; give --format raw or fdi");
        return 2;
    }
    D88File image;
    const OpenResult opened = image.OpenImage(path);
    if (opened.status != OpenStatus::kOpened) {
        Say(program, path, std::string(": cannot open it: ") + OpenFailureText(opened) + "; nothing is written");
        return 1;
    }
    // Asked before the disk is selected, so that a file without a disk gets its own reason and not
    // a complaint about the number.
    const DiskPresence presence = image.JudgeDiskPresence();
    if (presence != DiskPresence::kHoldsDisk) {
        Say(program, path, std::string(" ") + NoDiskText(image.GetFileSize(), presence).text + "; nothing is written");
        return 1;
    }
    // ParseCount has just held the number to the general limit; here it is tested against the
    // disks this file has. They count from 0, so a file of 2 disks has 0 and 1.
    if (!image.SelectDisk(disk)) {
        Say(program, path, " has no disk " + std::to_string(disk) + " (it holds " + std::to_string(image.GetDiskCount()) +
                               "); nothing is written");
        return 1;
    }
    // WriteExport later reads the same selected disk, so no other may be selected between the two
    // calls.
    const ExportPlan plan = PlanExport(image);
    const std::string which = " disk " + std::to_string(disk);
    if (!plan.hasGeometry) {
        Say(program, path, which + " has no regular track numbered from R 1 to take a geometry from; nothing is written");
        return 1;
    }
    // Printed before the decision on --force, so the lines are the same whether the export is
    // refused or goes ahead. They go to stderr and leave stdout to the result line.
    for (const ExportChange& change : plan.changes) {
        Say(program, path, which + " " + change.what);
    }
    const std::string shape = GeometryText(plan.geometry);
    // The number given is that of the lines above, in which an absent track counts once however
    // many sectors it lacks.
    if (!plan.changes.empty() && !force) {
        Say(program, path,
            which + ": a flat image of " + shape + " cannot hold " + std::to_string(plan.changes.size()) +
                (plan.changes.size() == 1 ? " sector or track" : " sectors and tracks") +
                " as the disk does; nothing is written (--force writes it, as the lines say)");
        return 1;
    }
    OutputFiles outputs(path);
    WholeOutput out;
    OutputResult result = outputs.OpenWhole(output, &out);
    // Nothing is written unless the open was neither refused nor failed. Otherwise `result` still
    // holds the outcome of the open, and Written reports that in place of a commit's.
    if (result.refusal == Refusal::kNone && result.error == 0) {
        WriteExport(image, plan, format, {AppendTo, &out});
        result = outputs.Commit(&out);
    }
    if (!Written(program, output, result)) {
        return 1;
    }
    printf("disk %d, %s, %s: ", disk, shape.c_str(), format == RawFormat::kFdi ? "FDI" : "raw");
    PrintPath(stdout, output);
    fputc('\n', stdout);
    return FlushOutput(program, "name") ? 0 : 1;
}

// The geometry comes from the header for an .fdi file, else from --geometry, else from the file's
// size. It is settled before the output is opened, so a mismatch leaves no output begun.
int RunImport(int argc, char** argv) {
    const char* program = "d88 import";
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kImportUsage, stdout);
        return FlushOutput(program, "help") ? 0 : 1;
    }
    Geometry geometry = {0, 0, 0, 0};
    bool geometryGiven = false;
    // -1 stands for not given. The same value lets the option loop refuse a second --media, and
    // later sends the choice to MediaOfGeometry.
    int media = -1;
    const char* name = nullptr;
    std::vector<const char*> operands;
    bool optionsEnded = false;
    for (int at = 0; at < argc; ++at) {
        const char* arg = argv[at];
        const bool more = at + 1 < argc;
        if (optionsEnded || arg[0] != '-') {
            operands.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "--geometry") == 0 && more && !geometryGiven && ParseGeometry(argv[at + 1], &geometry)) {
            geometryGiven = true;
            ++at;
        } else if (std::strcmp(arg, "--media") == 0 && more && media < 0 && ParseMedia(argv[at + 1], &media)) {
            ++at;
        } else if (std::strcmp(arg, "--name") == 0 && more && name == nullptr) {
            name = argv[++at];
        } else {
            fputs(kImportUsage, stderr);
            return 2;
        }
    }
    if (operands.size() != 2) {
        fputs(kImportUsage, stderr);
        return 2;
    }
    const char* path = operands[0];
    const char* output = operands[1];
    // The flat image is read through the reader, as any file.
    D88File raw;
    const OpenResult opened = raw.OpenImage(path);
    if (opened.status != OpenStatus::kOpened) {
        Say(program, path, std::string(": cannot open it: ") + OpenFailureText(opened) + "; nothing is written");
        return 1;
    }
    const int64_t size = raw.GetFileSize();
    int64_t dataAt = 0;
    std::string why;
    RawFormat format = RawFormat::kRaw;
    // Only the extension makes a file FDI. One with another extension, or with none, is read as a
    // bare image from byte 0.
    if (FormatOfName(path, &format) && format == RawFormat::kFdi) {
        // These are the eight fields GeometryOfFdi reads; the rest of the header is skipped by way
        // of dataAt.
        unsigned char header[32] = {};
        // GeometryOfFdi overwrites `geometry`, so the one from the command line is kept for the
        // comparison below.
        Geometry given = geometry;
        // The length is tested first, so that GeometryOfFdi does not judge a header that was
        // partly read.
        if (raw.ReadFileBytes(0, header, sizeof header) != static_cast<int>(sizeof header) ||
            !GeometryOfFdi(header, size, &geometry, &dataAt, &why)) {
            Say(program, path, size < static_cast<int64_t>(sizeof header) ? ": is shorter than an FDI header; nothing is written"
                                                                           : ": " + why + "; nothing is written");
            return 1;
        }
        // For an FDI file --geometry does not override the header; it has to agree with it.
        if (geometryGiven && !SameGeometry(given, geometry)) {
            Say(program, path, ": its FDI header gives " + GeometryText(geometry) + ", not " + GeometryText(given) +
                                   "; nothing is written");
            return 1;
        }
    } else if (geometryGiven) {
        // The size must be exact: 77,2,8,3 needs 1,261,568 bytes. This is also how a size two
        // known geometries share is settled: for 655,360 bytes both 80,2,8,2 and 80,2,16,1 fit,
        // and the user's choice stands.
        if (GeometryBytes(geometry) != size) {
            // Two buffers, because both numbers are used in one expression and a shared one would
            // be overwritten.
            char held[32];
            char wanted[32];
            Say(program, path, std::string(" holds ") + GroupedNumber(size, held) + " bytes; " + GeometryText(geometry) +
                                   " is " + GroupedNumber(GeometryBytes(geometry), wanted) + "; nothing is written");
            return 1;
        }
    } else if (!GeometryOfSize(size, &geometry, &why)) {
        Say(program, path, ": " + why + "; nothing is written");
        return 1;
    }
    // --media goes first and is not checked against the geometry.
    const int diskMedia = media >= 0 ? media : MediaOfGeometry(geometry);
    OutputFiles outputs(path);
    WholeOutput out;
    OutputResult result = outputs.OpenWhole(output, &out);
    if (result.refusal == Refusal::kNone && result.error == 0) {
        // Without --name the disk gets an empty name. The sectors are read through `raw`, which
        // has to stay open until this returns.
        const bool read = WriteImport(geometry, diskMedia, name != nullptr ? name : "", {ReadFrom, &raw}, dataAt, {AppendTo, &out});
        if (!read) {
            // The header and perhaps some sectors have been appended by now, so the output is
            // abandoned and not committed.
            OutputFiles::Abandon(&out);
            Say(program, path, ": cannot be read whole; nothing is written");
            return 1;
        }
        result = outputs.Commit(&out);
    }
    if (!Written(program, output, result)) {
        return 1;
    }
    printf("one disk, %s, %s: ", GeometryText(geometry).c_str(), MediaName(diskMedia));
    PrintPath(stdout, output);
    fputc('\n', stdout);
    return FlushOutput(program, "name") ? 0 : 1;
}
