// d88: the operations on whole D88 images. `d88 verify` checks images
// against the lists collectors use; `d88 dat` writes such a list; split,
// join, fix, export and import write images; diff compares two disks.
#include "d88.h"

#include <cerrno>
#include <cstring>

#include "../console/standard_streams.h"
#include "dorvak/version.h"

namespace {

// Goes to standard output with status 0 when --help asks for it, and to standard error with status
// 2 when the command line fits nothing.
constexpr char kUsage[] =
    "Usage: d88 COMMAND [OPTION]... IMAGE|FOLDER...\n"
    "Commands:\n"
    "  verify  checks each image, and each of its disks, against software lists and dats\n"
    "  dat     writes a dat of the images' disks, to check them against later\n"
    "  split   writes each disk of an image as a file of its own\n"
    "  join    writes the disks of several images as one\n"
    "  fix     writes a copy of an image with its disk headers put right\n"
    "  export  writes a disk of an image as a flat sector image, raw or FDI\n"
    "  import  writes a flat sector image as a D88 file of one disk\n"
    "  diff    compares two disks by their headers, tracks, sectors and data\n"
    "d88 COMMAND --help says more of each; d88 --version gives the version.\n";

}  // namespace

// The first byte alone sets the length to look for, and the bytes after it must be continuation
// bytes. ASCII gives 0 as well, because it lies below 0xC2, so callers handle it as a single byte
// in their own path.
size_t Utf8Length(const std::string& text, size_t at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0xC2 || byte > 0xF4) {
        return 0;
    }
    // For example, E3 83 87 has a need of 3 and gives 3; a text that ends after E3 83 gives 0,
    // since the size is tested before each byte is read.
    const size_t need = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    for (size_t k = 1; k < need; ++k) {
        if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return need;
}

void PrintJsonString(FILE* out, const std::string& text) {
    fputc('"', out);
    const size_t length = text.size();
    for (size_t i = 0; i < length;) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const size_t whole = Utf8Length(text, i);
        if (whole > 0) {
            fwrite(text.data() + i, 1, whole, out);
            i += whole;
            continue;
        }
        if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
            fprintf(out, "\\u%04X", byte);
        } else {
            fputc(byte, out);
        }
        ++i;
    }
    fputc('"', out);
}

int RunD88(int argc, char** argv) {
    HoldStandardDescriptors();
    // The exact count means that --help or --version with anything after it falls through to the
    // usage and status 2.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return FlushOutput("d88", "help") ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        fputs("d88 " DORVAK_VERSION_STRING "\n", stdout);
        return FlushOutput("d88", "version") ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0) {
        // Each subcommand gets its own arguments from index 0: for "d88 dat --help", RunDat sees
        // an argc of 1 and --help as argv[0].
        return RunVerify(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "dat") == 0) {
        return RunDat(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "split") == 0) {
        return RunSplit(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "join") == 0) {
        return RunJoin(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "export") == 0) {
        return RunExport(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "import") == 0) {
        return RunImport(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "fix") == 0) {
        return RunFix(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "diff") == 0) {
        return RunDiff(argc - 2, argv + 2);
    }
    fputs(kUsage, stderr);
    return 2;
}
