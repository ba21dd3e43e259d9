// d88 split: each disk of a D88 file as a file of its own, byte for byte
// the disk's bytes in the image; and d88 join, the disks of several files as
// one. Every file goes through the output layer, written whole or not at
// all, never over an input, an earlier output or a standard stream's file.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>

#include "../image/wide_path.h"
#else
#include <iconv.h>
#include <sys/stat.h>
#endif

#include "../console/standard_streams.h"
#include "../image/d88_file.h"
#include "../messages/messages.h"
#include "../output/output_files.h"
#include "d88.h"
#include "split.h"

using namespace dorvak;

namespace {

// Goes to stdout for --help and to stderr for a bad command line. The exit statuses in its last
// lines are the return values of RunSplit, so a change to one needs a change to the other.
constexpr char kSplitUsage[] =
    "Usage: d88 split [--into FOLDER] [--names] [--rest] [--force] [--] IMAGE\n"
    "Writes each disk of the D88 file IMAGE as a file of its own, its bytes the\n"
    "disk's bytes in the image, into the current folder or FOLDER: \"NAME (Disk N).d88\"\n"
    "from 1, NAME the image's name without its extension; with --names, the disk's\n"
    "own name (Shift-JIS decoded, made safe for file names on Linux and Windows).\n"
    "A disk cut short by the file's end is written as the file holds it, and said;\n"
    "bytes after the last disk are said, and written to \"NAME (rest).bin\" with\n"
    "--rest. A file of one disk is said, and written only with --force.\n"
    "Exit status: 0 when every disk was written and nothing had to be said, 1\n"
    "otherwise, 2 for a bad command line.\n";

constexpr char kJoinUsage[] =
    "Usage: d88 join [--] OUTPUT IMAGE...\n"
    "Writes the disks of the D88 files IMAGE, in order, as the one D88 file OUTPUT,\n"
    "at most the 64 disks a D88 file is read for. An input that holds no D88 disk,\n"
    "whose last disk is cut short, or that has bytes after its last disk refuses\n"
    "the join, and nothing is written. Exit status: 0 when OUTPUT was written, 1\n"
    "when it was not, 2 for a bad command line.\n";

// Copies bytes `from` to `to` of `image` into `out`; false when the file
// could not be read whole.
bool CopyBytes(D88File& image, int64_t from, int64_t to, WholeOutput* out) {
    // One 64 KiB buffer shared by all calls, which keeps it off the stack; two copies must
    // therefore never run at the same time.
    static unsigned char piece[1 << 16];
    for (int64_t at = from; at < to;) {
        // The last piece is cut to what is left: a range of 150000 bytes is asked for as 65536,
        // 65536 and 18928. An empty range skips the loop and counts as copied.
        const int want = to - at < static_cast<int64_t>(sizeof piece) ? static_cast<int>(to - at) : static_cast<int>(sizeof piece);
        const int got = image.ReadFileBytes(at, piece, want);
        // A read that yields nothing before `to` is reached is a failure. A short read is not:
        // `at` moves on by what came, and the next turn asks for the remainder.
        if (got <= 0) {
            return false;
        }
        // Nothing is checked here; whether the output was written is judged from what Commit
        // returns.
        OutputFiles::Append(out, piece, static_cast<size_t>(got));
        at += got;
    }
    return true;
}

// Writes bytes `from` to `to` of `image` to the file `path`; false, with
// the reason said, when it was not written.
bool WriteRange(OutputFiles& outputs, D88File& image, int64_t from, int64_t to, const std::string& path,
                const char* program) {
    WholeOutput out;
    OutputResult result = outputs.OpenWhole(path.c_str(), &out);
    // The copy runs only if the output opened. Otherwise `result` keeps the refusal or error of
    // OpenWhole and falls through to the message below.
    if (result.refusal == Refusal::kNone && result.error == 0) {
        if (!CopyBytes(image, from, to, &out)) {
            // A half-copied output is given up, never committed; the caller gets false with the
            // reason already printed.
            OutputFiles::Abandon(&out);
            fprintf(stderr, "%s: cannot read the image whole\n", program);
            return false;
        }
        result = outputs.Commit(&out);
    }
    // One test serves a failed OpenWhole and a failed Commit, since both leave their outcome in
    // `result`.
    if (!result.written) {
        fprintf(stderr, "%s: %s\n", program, OutputText(path.c_str(), result, "an image being read").text);
        return false;
    }
    return true;
}

// A disk's name as a file's name: Shift-JIS made UTF-8, each character that
// Linux or Windows refuses in a name (controls, / \ : * ? " < > |) made _,
// no dot or space at the end, and no name Windows keeps for a device.
std::string SafeName(const std::string& stored) {
    // Stays empty when nothing could be converted; RunSplit then falls back on the numbered name.
    std::string text;
#ifdef _WIN32
    // A name that needs more than 64 units makes the conversion return 0 and the text empty. 64
    // units need at most 192 bytes of UTF-8, so utf8 holds whatever wide can.
    wchar_t wide[64];
    const int units = MultiByteToWideChar(932, 0, stored.data(), static_cast<int>(stored.size()), wide, 64);
    char utf8[256];
    const int bytes = units > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr) : 0;
    text.assign(utf8, bytes > 0 ? static_cast<size_t>(bytes) : 0);
#else
    iconv_t convert = iconv_open("UTF-8", "CP932");
    // iconv_open reports failure as -1 cast to its handle type, not as null. Without a converter
    // the text stays empty.
    if (convert != reinterpret_cast<iconv_t>(-1)) {
        char utf8[256];
        char* in = const_cast<char*>(stored.data());
        size_t inLeft = stored.size();
        char* out = utf8;
        size_t outLeft = sizeof utf8;
        // A byte that is no character is passed over.
        while (inLeft > 0 && iconv(convert, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) && errno == EILSEQ) {
            // iconv leaves `in` and `out` at the point where it stopped, so stepping over one byte
            // resumes the conversion with the earlier output kept. Another error, such as a
            // character cut off at the end, ends the loop with what was converted so far.
            ++in;
            --inLeft;
        }
        text.assign(utf8, static_cast<size_t>(out - utf8));
        iconv_close(convert);
    }
#endif
    for (char& c : text) {
        // Unsigned, because the bytes of a multibyte UTF-8 character are 0x80 or more and would be
        // negative in a signed char, and so pass for controls. None of them equals an ASCII
        // character, so the test byte by byte cannot damage one: "A:1/2" becomes "A_1_2".
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr) {
            c = '_';
        }
    }
    // Runs after the replacement and may empty the name: "GAME. ." becomes "GAME", and a name of
    // spaces alone becomes "", which RunSplit takes as no name.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    std::string upper;
    // Windows keeps a device's name whatever its case and extension, so what stands before the
    // first dot is compared in capitals: "con.old" gives "CON" and is written as "_con.old".
    // Without a dot, find returns npos and substr takes the whole text.
    for (char c : text.substr(0, text.find('.'))) {
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                           "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
                                           "LPT8", "LPT9"};
    for (const char* device : kDevices) {
        if (upper == device) {
            text = "_" + text;
        }
    }
    return text;
}

// Makes the folder `path` unless it is there; false, with errno, when it
// cannot be made.
bool MakeFolder(const std::string& path) {
#ifdef _WIN32
    wchar_t wide[kWidePathUnits];
    if (!WidePath(path.c_str(), wide)) {
        // WidePath's failure is turned into an errno, since the caller prints strerror(errno) for
        // any false.
        errno = EINVAL;
        return false;
    }
    return _wmkdir(wide) == 0 || errno == EEXIST;
#else
    // Makes the last folder of the path only; a missing parent fails with ENOENT. The mode 0777 is
    // narrowed by the process's umask.
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
#endif
}

// `what` brings its own separator, ": " or a space, as the text follows the path directly. The
// path is printed by PrintPath instead of a %s.
void Say(const char* program, const char* path, const std::string& what) {
    fprintf(stderr, "%s: ", program);
    PrintPath(stderr, path);
    fprintf(stderr, "%s\n", what.c_str());
}

}  // namespace

// Adds to `disks` without clearing it, so callers pass an empty vector, and on false it may
// already hold some disks. It moves the image's selected disk as it goes. RunJoin takes
// disks.back() after a true, so success must mean at least one disk.
bool Extents(D88File& image, std::vector<DiskExtent>* disks, std::string* why) {
    const int64_t size = image.GetFileSize();
    const DiskPresence presence = image.JudgeDiskPresence();
    if (presence != DiskPresence::kHoldsDisk) {
        *why = NoDiskText(size, presence).text;
        return false;
    }
    for (int d = 0; d < image.GetDiskCount(); ++d) {
        if (!image.SelectDisk(d)) {
            *why = "the header of disk " + std::to_string(d) + " cannot be read";
            return false;
        }
        // Both are 64-bit, so that the sum below does not wrap at 32 bits.
        const int64_t offset = image.GetDiskOffset();
        const int64_t stated = image.GetDiskSize();
        // The end is held to the file's size: with offset 1000, stated size 500 and a file of 1200
        // bytes it is 1200, not 1500. Callers recognise a disk cut short by an end below offset
        // plus stated size.
        disks->push_back({offset, std::min(offset + stated, size), image.GetDiskSize(), image.GetDiskName()});
    }
    return true;
}

std::string ImageBase(const std::string& path) {
    // Both separators count on every platform, so a backslash in a Linux file name also starts a
    // new part.
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // Only the last extension goes, so "my.game.d88" gives "my.game"; a name whose one dot comes
    // first, such as ".d88", is kept whole.
    if (dot != std::string::npos && dot > 0) {
        base.resize(dot);
    }
    return base.empty() ? "image" : base;
}

// Disk 0 becomes "(Disk 1)". RunSplit cuts the last four characters off again, so the extension
// must stay four long.
std::string DiskFileName(const std::string& base, size_t disk) { return base + " (Disk " + std::to_string(disk + 1) + ").d88"; }

// argv[0] is the first argument after the command's name. Bad options return 2 before the image is
// opened; an image that cannot be split returns 1 before a folder or file is made. After that, a
// disk that fails does not stop the next ones.
int RunSplit(int argc, char** argv) {
    const char* program = "d88 split";
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kSplitUsage, stdout);
        return FlushOutput(program, "help") ? 0 : 1;
    }
    std::string into;
    bool names = false;
    bool rest = false;
    bool force = false;
    int at = 0;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        if (std::strcmp(argv[at], "--") == 0) {
            ++at;
            break;
        }
        // An --into without a value, or given again after a folder, matches no branch and ends in
        // the usage text, as do repeated flags.
        if (std::strcmp(argv[at], "--into") == 0 && at + 1 < argc && into.empty()) {
            into = argv[++at];
        } else if (std::strcmp(argv[at], "--names") == 0 && !names) {
            names = true;
        } else if (std::strcmp(argv[at], "--rest") == 0 && !rest) {
            rest = true;
        } else if (std::strcmp(argv[at], "--force") == 0 && !force) {
            force = true;
        } else {
            fputs(kSplitUsage, stderr);
            return 2;
        }
    }
    if (argc - at != 1) {
        fputs(kSplitUsage, stderr);
        return 2;
    }
    const char* path = argv[at];
    D88File image;
    const OpenResult opened = image.OpenImage(path);
    if (opened.status != OpenStatus::kOpened) {
        Say(program, path,
            std::string(": cannot open it: ") +
                OpenFailureText(opened));
        return 1;
    }
    std::vector<DiskExtent> disks;
    std::string why;
    if (!Extents(image, &disks, &why)) {
        Say(program, path, " " + why);
        return 1;
    }
    // Turns false for whatever must be reported about a disk or the bytes after the last one; it
    // decides the exit status but stops nothing.
    bool whole = true;
    if (disks.size() == 1 && !force) {
        Say(program, path, " holds one disk: it is a file of one disk already (--force writes it again)");
        return 1;
    }
    // The folder is made when it is not there yet.
    if (!into.empty() && !MakeFolder(into)) {
        Say(program, into.c_str(), std::string(": cannot make the folder: ") + std::strerror(errno));
        return 1;
    }
    const std::string folder = into.empty() ? "" : (into.back() == '/' || into.back() == '\\' ? into : into + "/");
    const std::string base = ImageBase(path);
    // One object for the whole run and given the image's path, so that an output can be refused
    // for being the input or a file written earlier in the run.
    OutputFiles outputs(path);
    std::vector<std::string> taken;
    for (size_t d = 0; d < disks.size(); ++d) {
        const DiskExtent& disk = disks[d];
        std::string name = names ? SafeName(disk.name) : "";
        if (name.empty()) {
            name = DiskFileName(base, d);
            // Takes ".d88" off, because it is added again below and a number for a repeated name
            // has to come before it.
            name.resize(name.size() - 4);
        }
        // Two disks of one name get their numbers.
        if (std::find(taken.begin(), taken.end(), name) != taken.end()) {
            // The second disk named "SYSTEM" becomes "SYSTEM (2)", by its place in the image and
            // not by how often the name occurred.
            name += " (" + std::to_string(d + 1) + ")";
        }
        taken.push_back(name);
        const std::string target = folder + name + ".d88";
        if (disk.end < disk.offset + static_cast<int64_t>(disk.stated)) {
            Say(program, path,
                ": disk " + std::to_string(d) + " is cut short by the end of the file: " +
                    std::to_string(disk.end - disk.offset) + " of its " + std::to_string(disk.stated) +
                    " bytes, written as the file holds them");
            whole = false;
        }
        // A failed write has already been reported by WriteRange; the next disk is still tried.
        if (!WriteRange(outputs, image, disk.offset, disk.end, target, program)) {
            whole = false;
            continue;
        }
        fputs("disk ", stdout);
        printf("%zu: ", d);
        PrintPath(stdout, target.c_str());
        fputc('\n', stdout);
    }
    int64_t last = 0;
    for (const DiskExtent& disk : disks) {
        // The greatest end, not that of the last entry, so the result does not depend on the disks
        // lying in the file in the order of their numbers.
        last = std::max(last, disk.end);
    }
    if (last < image.GetFileSize()) {
        const std::string target = folder + base + " (rest).bin";
        Say(program, path,
            ": " + std::to_string(image.GetFileSize() - last) + " bytes follow its last disk" +
                (rest ? ", written to " + target : " (--rest writes them to a file of their own)"));
        whole = false;
        if (rest && WriteRange(outputs, image, last, image.GetFileSize(), target, program)) {
            fputs("rest: ", stdout);
            PrintPath(stdout, target.c_str());
            fputc('\n', stdout);
        }
    }
    // The flush stands first so that it happens even when `whole` is false.
    return FlushOutput(program, "names") && whole ? 0 : 1;
}

int RunJoin(int argc, char** argv) {
    const char* program = "d88 join";
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kJoinUsage, stdout);
        return FlushOutput(program, "help") ? 0 : 1;
    }
    int at = argc > 0 && std::strcmp(argv[0], "--") == 0 ? 1 : 0;
    // Needs an output and at least one input. Only the output is tested for a leading dash; after
    // it, arguments are taken as paths as they stand.
    if (argc - at < 2 || (at == 0 && argv[0][0] == '-')) {
        fputs(kJoinUsage, stderr);
        return 2;
    }
    const char* output = argv[at];
    // Given no input path here; the loop below registers each input with Guard, which has to
    // happen before OpenWhole.
    OutputFiles outputs(nullptr);
    // Every input read and checked before a byte is written.
    struct Input {
        const char* path;
        int64_t end;
    };
    std::vector<Input> inputs;
    size_t total = 0;
    for (int i = at + 1; i < argc; ++i) {
        D88File image;
        const OpenResult opened = image.OpenImage(argv[i]);
        if (opened.status != OpenStatus::kOpened) {
            Say(program, argv[i],
                std::string(": cannot open it: ") +
                    OpenFailureText(opened) +
                    "; nothing is written");
            return 1;
        }
        std::vector<DiskExtent> disks;
        std::string why;
        if (!Extents(image, &disks, &why)) {
            Say(program, argv[i], " " + why + "; nothing is written");
            return 1;
        }
        const DiskExtent& last = disks.back();
        if (last.end < last.offset + static_cast<int64_t>(last.stated)) {
            Say(program, argv[i], ": its last disk is cut short by the end of the file; nothing is written");
            return 1;
        }
        // Either sign is enough to refuse: bytes left over after the last disk, or the image's own
        // word that more disks follow.
        if (last.end < image.GetFileSize() || image.MoreDisksFollow()) {
            Say(program, argv[i],
                ": " + std::to_string(image.GetFileSize() - last.end) +
                    " bytes follow its last disk, which would be read as more disks; nothing is written");
            return 1;
        }
        total += disks.size();
        inputs.push_back({argv[i], last.end});
        outputs.Guard(argv[i]);
    }
    // Tested once all inputs are counted: files of 40 and 30 disks are each fine alone, but 70 is
    // over the limit.
    if (total > static_cast<size_t>(kMaxDisks)) {
        fprintf(stderr, "%s: the files hold %zu disks, more than the %d a D88 file is read for; nothing is written\n",
                program, total, kMaxDisks);
        return 1;
    }
    WholeOutput out;
    OutputResult result = outputs.OpenWhole(output, &out);
    if (result.refusal == Refusal::kNone && result.error == 0) {
        for (const Input& input : inputs) {
            D88File image;
            // Copies from the file's start to the last disk's end in one run, not disk by disk, so
            // the input's bytes keep their order. A file that has shrunk since the check fails
            // here.
            if (!image.Open(input.path) || !CopyBytes(image, 0, input.end, &out)) {
                OutputFiles::Abandon(&out);
                Say(program, input.path, ": cannot be read whole; nothing is written");
                return 1;
            }
        }
        result = outputs.Commit(&out);
    }
    if (!result.written) {
        fprintf(stderr, "%s: %s\n", program, OutputText(output, result, "an image being read").text);
        return 1;
    }
    printf("%zu disks of %zu files: ", total, inputs.size());
    PrintPath(stdout, output);
    fputc('\n', stdout);
    return FlushOutput(program, "names") ? 0 : 1;
}
