// dorvak: cuts the driver, the IPL fragment and the MUS blocks out of the
// first disk of a D88 image into the current directory.
#include "dorvak.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "../console/standard_streams.h"
#include "../messages/messages.h"
#include "../output/file_identity.h"
#include "../output/output_files.h"
#include "cut.h"
#include "dorvak/version.h"

using namespace dorvak;

namespace {

// The program-wide reader, from start to exit.
D88File g_image;

constexpr char kUsage[] = "Usage: dorvak [d88file]\n";
// What --help prints after the usage line: the head, the size of the
// sectors the cut reads, and the rest.
constexpr char kHelpHead[] =
    "Cuts fifteen files out of the first disk of the D88 image d88file into the\n"
    "current directory: DRIVER, IPL and MUS00 to MUS12, each a run of ";
constexpr char kHelp[] =
    "-byte\n"
    "sectors, with one \"cutting ... NAME\" line each on standard output.\n"
    "A damaged image still gives every file, with zero bytes where sectors could\n"
    "not be read, and one line on standard error for each that fell short.\n"
    "Exit status: 0 when every file was cut whole from sectors without an error\n"
    "mark and written; 1 when the image cannot be opened, a file fell short or\n"
    "came from a marked sector, a file or a line could not be written, or the\n"
    "command line is wrong.\n"
    "An image whose name starts with - is given after --, as in dorvak -- -x.d88,\n"
    "or as ./-x.d88.\n"
    "More in the manual page: man dorvak.\n";
constexpr char kVersion[] = "dorvak " DORVAK_VERSION_STRING "\n";

// What the plan did, when the caller does not ask for it.
PlanResult g_plan;

// "ファイルをオープンできません.\n" as Shift-JIS (code page 932) bytes, and as UTF-8.
constexpr char kOpenFailureShiftJis[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
constexpr char kOpenFailureUtf8[] =
    "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE3\x82\xAA\xE3\x83\xBC"
    "\xE3\x83\x97\xE3\x83\xB3\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93.\n";

// Writes the open-failure message in the console's encoding. Redirected, a
// Windows program writes the Shift-JIS bytes its code page 932 console
// expects; a Windows console of another code page is given the text itself.
// Elsewhere the locale's character set decides, and anything but UTF-8 gets
// the Shift-JIS bytes.
void PrintOpenFailure() {
#ifdef _WIN32
    if (!IsNonJapaneseConsole(stderr) || !WriteConsoleText(stderr, kOpenFailureUtf8)) {
        fputs(kOpenFailureShiftJis, stderr);
    }
#else
    fputs(TextIsUtf8() ? kOpenFailureUtf8 : kOpenFailureShiftJis, stderr);
#endif
}

// Writes out what is left of the progress lines; false, with the reason, when
// any of them could not be written.
bool FlushProgress(int error) {
    // Every line's own result was checked as it was written; the flush
    // writes what is still buffered.
    if (fflush(stdout) != 0 && error == 0) {
        error = errno;
    }
    // A reader that went away is no failure to tell: the run just ends badly.
    if (error != 0 && !ReaderWentAway(stdout, error)) {
        fprintf(stderr, "dorvak: cannot write standard output: %s\n", std::strerror(error));
    }
    return error == 0;
}

// Prints the help or the version, its parts one after another, on standard
// output; exit status 1, with the reason, when it could not be written.
int PrintAbout(const char* const (&parts)[4], const char* what) {
    bool ok = true;
    for (const char* part : parts) {
        ok = ok && fputs(part, stdout) != EOF;
    }
    if (!ok || fflush(stdout) != 0) {
        const int error = errno;
        if (!ReaderWentAway(stdout, error)) {
            fprintf(stderr, "dorvak: cannot write the %s: %s\n", what, std::strerror(error));
        }
        return 1;
    }
    return 0;
}

// Whether a standard stream is the image itself (`dorvak IMG >> IMG`): then
// nothing is cut, so that no line lands in the image, and the other stream,
// when it is not the image too, says so.
bool StandardStreamIsImage(const char* path) {
    FileIdentity image = {0, 0};
    if (!IdentifyPath(path, &image)) {
        return false;
    }
    const bool outIsImage = StreamIsFile(stdout, image);
    const bool errIsImage = StreamIsFile(stderr, image);
    if (outIsImage && !errIsImage) {
        fputs("dorvak: standard output is the image being cut\n", stderr);
    } else if (errIsImage && !outIsImage) {
        fputs("dorvak: standard error is the image being cut\n", stdout);
        fflush(stdout);
    }
    return outIsImage || errIsImage;
}

}  // namespace

int CutDisk(const char* path, int disk, PlanResult* result) {
    if (!g_image.Open(path)) {
        PrintOpenFailure();
        return 1;
    }
    if (StandardStreamIsImage(path)) {
        g_image.Close();
        return 1;
    }
    g_image.SelectDisk(disk);
    g_image.SetSectorRange(kPlanFirstR, kPlanLastR);
    PlanResult& plan = result != nullptr ? *result : g_plan;
    OutputFiles outputs(path);
    RunCutPlan(g_image, outputs, &plan);
    if (plan.presence != DiskPresence::kHoldsDisk) {
        fputs("dorvak: ", stderr);
        PrintPath(stderr, path);
        fprintf(stderr, " %s\n", NoDiskText(plan.fileSize, plan.presence).text);
    }
    const bool shown = FlushProgress(plan.progressError);
    g_image.Close();
    return plan.whole && shown ? 0 : 1;
}

int RunDorvak(int argc, char** argv) {
    HoldStandardDescriptors();
#ifdef SIGPIPE
    // A reader of the progress lines that goes away must cost no file: the
    // failed write is an error the line's own check sees, however standard
    // output is buffered, and the run goes on to the last file.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // "--" ends the options: what follows it is the image, whatever its name.
    const bool afterOptions = argc >= 2 && std::strcmp(argv[1], "--") == 0;
    if (argc != (afterOptions ? 3 : 2)) {
        fputs(kUsage, stderr);
        return 1;
    }
    if (!afterOptions && std::strcmp(argv[1], "--help") == 0) {
        char size[32];
        return PrintAbout({kUsage, kHelpHead, GroupedNumber(SectorSizeForCode(kCutSizeCode), size), kHelp}, "help");
    }
    if (!afterOptions && std::strcmp(argv[1], "--version") == 0) {
        return PrintAbout({kVersion, "", "", ""}, "version");
    }
    return CutDisk(argv[argc - 1], kPlanDisk);
}
