// d88 fix: a copy of an image with every disk header put right that can be
// put right without guessing, each change said in one line; nothing else of
// the file is touched, and the image itself never.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../console/standard_streams.h"
#include "../image/d88_file.h"
#include "../image/d88_layout.h"
#include "../image/little_endian.h"
#include "../messages/messages.h"
#include "../output/output_files.h"
#include "d88.h"
#include "fix.h"

using namespace dorvak;

namespace {

constexpr char kFixUsage[] =
    "Usage: d88 fix [--name TEXT] [--protect on|off] [--media 2D|2DD|2HD|1D|1DD] [--] IMAGE OUTPUT\n"
    "Writes a copy of the D88 file IMAGE to OUTPUT with each disk header put right\n"
    "where it can be without guessing, a line for each change: a disk's size to the\n"
    "end of its tracks when they run past it, the last disk's to the file's end when\n"
    "it reaches past it, track entries past the disk and the file cleared, a name\n"
    "given its NUL, the\n"
    "media byte by the disk's numbering, and a track's sector counts whose two\n"
    "bytes were stored swapped. --name, --protect and --media set those of every\n"
    "disk; a write-protect byte of neither meaning is put right only by --protect.\n"
    "OUTPUT is never IMAGE. Exit status: 0 when OUTPUT was written and nothing was\n"
    "left wrong, 1 otherwise, 2 for a bad command line.\n";

// The most tracks of a 2D disk (42 cylinders on both sides) and of a 1D
// disk (42 on one): more are 2DD and 1DD.
constexpr int kMost2DTracks = 84;
constexpr int kMost1DTracks = 42;

// A fix goes on until a pass changes nothing, this many passes at the most.
constexpr int kMaxFixPasses = 16;

struct Options : FixOptions {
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
        } else if (arg == "--name" && at + 1 < argc && options->name == nullptr) {
            options->name = argv[++at];
            if (std::strlen(options->name) > static_cast<size_t>(kDiskNameLength)) {
                return false;
            }
        } else if (arg == "--protect" && at + 1 < argc && options->protect < 0) {
            const std::string value = argv[++at];
            options->protect = value == "on" ? kWriteProtectOn : value == "off" ? kWriteProtectOff : -2;
            if (options->protect == -2) {
                return false;
            }
        } else if (arg == "--media" && at + 1 < argc && options->media < 0) {
            const std::string value = argv[++at];
            const int codes[] = {kMedia2D, kMedia2DD, kMedia2HD, kMedia1D, kMedia1DD};
            for (int code : codes) {
                options->media = value == MediaName(code) ? code : options->media;
            }
            if (options->media < 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return options->operands.size() == 2;
}

std::string Hex(int value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string MediaWords(int media) { return Hex(media, 2) + " (" + MediaName(media) + ")"; }

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The headers that fill a track exactly, from its start to the next track's
// (or the disk's end), each after the data of the one before: their places,
// or none when they do not fill it.
std::vector<size_t> TrackHeaders(const std::vector<uint8_t>& bytes, size_t start, size_t end) {
    std::vector<size_t> headers;
    for (size_t at = start; at < end;) {
        if (at + kSectorHeaderSize > end || headers.size() >= static_cast<size_t>(kMaxSectorsPerTrack)) {
            return {};
        }
        headers.push_back(at);
        at += static_cast<size_t>(kSectorHeaderSize + ReadLe16(bytes.data() + at + kSectorDataSizeAt));
        if (at > end) {
            return {};
        }
    }
    return headers;
}

// Puts disk `disk`'s header right in `bytes`; each change a line in `said`.
// False when something is left wrong that only an option could put right.
bool FixDisk(D88File& image, int disk, bool last, const FixOptions& options, std::vector<uint8_t>& bytes,
             std::vector<std::string>* said) {
    image.SelectDisk(disk);
    const size_t at = static_cast<size_t>(image.GetDiskOffset());
    const std::string lead = "disk " + std::to_string(disk) + ": ";
    bool right = true;
    uint8_t* header = bytes.data() + at;
    // The name: the one given, or its terminating NUL.
    if (options.name != nullptr) {
        char name[kDiskNameFieldSize] = {};
        std::memcpy(name, options.name, std::strlen(options.name));
        if (std::memcmp(header + kDiskNameAt, name, kDiskNameFieldSize) != 0) {
            said->push_back(lead + "name \"" + image.GetDiskName() + "\" -> \"" + options.name + "\"");
            std::memcpy(header + kDiskNameAt, name, kDiskNameFieldSize);
        }
    } else if (image.HasWarning(HeaderWarning::kNameUnterminated)) {
        header[kDiskNameAt + kDiskNameFieldSize - 1] = 0;
        said->push_back(lead + "name given its terminating NUL");
    }
    // Write protection: only as asked.
    const int protect = header[kWriteProtectAt];
    if (options.protect >= 0 && protect != options.protect) {
        said->push_back(lead + "write-protect " + Hex(protect, 2) + " -> " + Hex(options.protect, 2));
        header[kWriteProtectAt] = static_cast<uint8_t>(options.protect);
    } else if (options.protect < 0 && protect != kWriteProtectOff && protect != kWriteProtectOn) {
        said->push_back(lead + "write-protect " + Hex(protect, 2) + " left as it is: --protect on or off puts it right");
        right = false;
    }
    // The media byte: as asked, or as the numbering of the tracks and their
    // count say it plainly: numbered two-sided, up to 84 tracks is 2D and
    // more 2DD (a 1D or 1DD byte), and one a cylinder up to 42 is 1D and
    // more 1DD (a 2D or 2DD byte); a 2HD byte, and an unknown one, only as
    // asked (2DD and 2HD have as many tracks).
    const int media = header[kMediaTypeAt];
    int tracks = 0;
    for (int track = 0; track < image.GetTrackTableEntries(); ++track) {
        tracks = image.GetTrackOffset(track) != 0 ? track + 1 : tracks;
    }
    int wanted = options.media;
    if (wanted < 0 && image.HasWarning(HeaderWarning::kTwoSidedNumbering) && (media == kMedia1D || media == kMedia1DD)) {
        wanted = tracks <= kMost2DTracks ? kMedia2D : kMedia2DD;
    } else if (wanted < 0 && image.HasWarning(HeaderWarning::kOneSidedNumbering) &&
               (media == kMedia2D || media == kMedia2DD)) {
        wanted = tracks <= kMost1DTracks ? kMedia1D : kMedia1DD;
    }
    if (wanted >= 0 && wanted != media) {
        said->push_back(lead + "media " + MediaWords(media) + " -> " + MediaWords(wanted));
        header[kMediaTypeAt] = static_cast<uint8_t>(wanted);
    }
    // The last disk's size, when it reaches past the end of the file: the
    // disk is what the file holds of it. (A size short of the disk's tracks
    // makes the index find a disk inside them, which is not put right.)
    const int entries = image.GetTrackTableEntries();
    const uint64_t room = bytes.size() - at;
    uint64_t size = image.GetDiskSize();
    if (last && size > room) {
        said->push_back(lead + "size " + std::to_string(size) + " -> " + std::to_string(room));
        size = room;
        Put32(bytes, at + kDiskSizeAt, static_cast<uint32_t>(size));
    }
    // Entries past the end of the disk and of the file, which nothing can
    // follow; one past the disk's size but inside the file may be a track
    // that a size too small leaves out, and is left, and said.
    std::vector<uint32_t> starts;
    for (int track = 0; track < entries; ++track) {
        const size_t slot = at + kTrackTableAt + 4u * static_cast<unsigned>(track);
        const uint32_t entry = static_cast<uint32_t>(ReadLe32(bytes.data() + slot));
        if (entry != 0 && entry > size && entry >= room) {
            said->push_back(lead + "track " + std::to_string(track) + " entry " + Hex(static_cast<int>(entry), 8) +
                            " cleared: past the end of the disk and of the file");
            Put32(bytes, slot, 0);
        } else if (entry != 0 && entry > size) {
            said->push_back(lead + "track " + std::to_string(track) + " entry " + Hex(static_cast<int>(entry), 8) +
                            " left as it is: past the disk's size, but inside the file");
            right = false;
        } else if (entry != 0) {
            starts.push_back(entry);
        }
    }
    // Sector counts stored with their two bytes swapped: every header of a
    // track that its headers fill exactly states the count whose bytes,
    // swapped, are the number of those headers.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const uint64_t diskEnd = std::min<uint64_t>(size, room);
    for (int track = 0; track < entries; ++track) {
        const uint32_t entry = static_cast<uint32_t>(ReadLe32(bytes.data() + at + kTrackTableAt + 4u * static_cast<unsigned>(track)));
        if (entry == 0 || entry >= diskEnd) {
            continue;
        }
        const auto next = std::upper_bound(starts.begin(), starts.end(), entry);
        const uint64_t end = next == starts.end() ? diskEnd : std::min<uint64_t>(*next, diskEnd);
        const std::vector<size_t> headers = TrackHeaders(bytes, at + entry, at + static_cast<size_t>(end));
        if (headers.empty()) {
            continue;
        }
        const int stated = ReadLe16(bytes.data() + headers[0] + kSectorCountAt);
        const int swapped = (stated & 0xFF) << 8 | stated >> 8;
        const bool agree = std::all_of(headers.begin(), headers.end(), [&](size_t h) {
            return ReadLe16(bytes.data() + h + kSectorCountAt) == stated;
        });
        if (agree && stated != static_cast<int>(headers.size()) && swapped == static_cast<int>(headers.size())) {
            for (size_t h : headers) {
                bytes[h + kSectorCountAt] = static_cast<uint8_t>(swapped);
                bytes[h + kSectorCountAt + 1] = static_cast<uint8_t>(swapped >> 8);
            }
            said->push_back(lead + "track " + std::to_string(track) + " sector counts " + Hex(stated, 4) + " -> " +
                            std::to_string(swapped) + ", their two bytes stored swapped");
        }
    }
    return right;
}

// Where the tracks of each disk of `image` lie in the file, from the first
// header of each walk to the end of the data of its last; and the first
// disk whose header lies inside the tracks of an earlier disk, which means
// that an earlier size is wrong in a way that cannot be put right without
// guessing where each disk ends; -1 when none does.
int DiskInsideAnother(D88File& image) {
    struct Span {
        int64_t from;
        int64_t to;
    };
    std::vector<std::vector<Span>> spans;
    static SectorRecord records[kMaxSectorsPerTrack];
    for (int d = 0; d < image.GetDiskCount(); ++d) {
        image.SelectDisk(d);
        const int64_t header = image.GetDiskOffset();
        for (int earlier = 0; earlier < d; ++earlier) {
            for (const Span& span : spans[static_cast<size_t>(earlier)]) {
                if (header < span.to && header + kDiskHeaderSize > span.from) {
                    return d;
                }
            }
        }
        spans.emplace_back();
        for (int track = 0; track < image.GetTrackTableEntries(); ++track) {
            const int count = image.ListSectors(track, records, kMaxSectorsPerTrack);
            if (count > 0) {
                const SectorRecord& last = records[count - 1];
                spans.back().push_back({records[0].at, last.at + kSectorHeaderSize + last.present});
            }
        }
    }
    return -1;
}


bool Holds(const std::vector<int64_t>& offsets, int64_t offset) {
    return std::find(offsets.begin(), offsets.end(), offset) != offsets.end();
}

// Where each disk of `image` starts.
std::vector<int64_t> DiskOffsets(D88File& image) {
    std::vector<int64_t> offsets;
    for (int d = 0; d < image.GetDiskCount() && image.SelectDisk(d); ++d) {
        offsets.push_back(image.GetDiskOffset());
    }
    return offsets;
}

// The first disk whose stated size falls short of its own tracks: tracks of
// it whose walks run past its end, every header of each carrying the C and
// H the disk stores that track under and stating one count, so that they
// are its sectors and not the bytes of a disk after it read as headers.
// Disks that start at an offset of `passOver` are not looked at. Returns
// the disk, and in `extent` where its tracks end, from its start; -1 when
// no disk is so.
int ShortDisk(D88File& image, const std::vector<int64_t>& passOver, uint64_t* extent) {
    static SectorRecord records[kMaxSectorsPerTrack];
    for (int d = 0; d < image.GetDiskCount(); ++d) {
        if (!image.SelectDisk(d)) {
            return -1;
        }
        const int64_t offset = image.GetDiskOffset();
        if (Holds(passOver, offset)) {
            continue;
        }
        const uint64_t size = image.GetDiskSize();
        uint64_t end = size;
        bool crossing = false;
        bool theirs = true;
        for (int track = 0; track < image.GetTrackTableEntries(); ++track) {
            const int count = image.ListSectors(track, records, kMaxSectorsPerTrack);
            if (count == 0) {
                continue;
            }
            const SectorRecord& last = records[count - 1];
            const uint64_t trackEnd = static_cast<uint64_t>(last.at - offset) + kSectorHeaderSize + static_cast<uint64_t>(last.present);
            if (trackEnd <= size) {
                continue;
            }
            crossing = true;
            for (int i = 0; i < count; ++i) {
                theirs = theirs && !records[i].offTrack && records[i].statedCount == records[0].statedCount;
            }
            end = std::max(end, trackEnd);
        }
        if (crossing && theirs && end <= 0xFFFFFFFFu) {
            *extent = end;
            return d;
        }
    }
    return -1;
}

// A reader of `bytes`, through a temporary file; false when none can be made.
bool OpenBytes(D88File& reader, const std::vector<uint8_t>& bytes) {
    FILE* stream = std::tmpfile();
    if (stream == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        return false;
    }
    std::rewind(stream);
    return reader.OpenStream(stream);
}

// The first disk of `image` whose header starts inside the header of the
// disk before it, or -1.
int HeaderInsideHeader(D88File& image) {
    int64_t previous = -1;
    for (int d = 0; d < image.GetDiskCount(); ++d) {
        image.SelectDisk(d);
        const int64_t offset = image.GetDiskOffset();
        if (d > 0 && offset < previous + kDiskHeaderSize) {
            return d;
        }
        previous = offset;
    }
    return -1;
}

// One go of the fix: passes over `bytes` until one changes nothing, the
// disks that start at an offset of `passOver` left alone. Says in `touched`
// where the disks start whose headers it changed or found wrong.
FixResult FixPasses(D88File& image, const FixOptions& options, const std::vector<int64_t>& passOver,
                    std::vector<uint8_t>& bytes, std::vector<int64_t>* touched) {
    FixResult result = {{}, true, -1};
    D88File again;
    D88File* reader = &image;
    const std::vector<uint8_t> atStart = bytes;
    const std::vector<int64_t> touchedAtStart = *touched;
    bool settled = false;
    // A change can bring more of a disk into reach (a size, a table's
    // length, tracks it then holds), so the fix goes on until a pass changes
    // nothing; what is left wrong is what the last pass left.
    for (int pass = 0; pass < kMaxFixPasses && !settled; ++pass) {
        const std::vector<uint8_t> before = bytes;
        const std::vector<int64_t> touchedBefore = *touched;
        std::vector<std::string> said;
        // First each size short of its own tracks, a disk at a time, the
        // file indexed again after each: a "disk" the index found inside
        // those tracks is gone then.
        for (int round = 0; round < kMaxDisks; ++round) {
            uint64_t extent = 0;
            const int disk = ShortDisk(*reader, passOver, &extent);
            if (disk < 0) {
                break;
            }
            reader->SelectDisk(disk);
            said.push_back("disk " + std::to_string(disk) + ": size " + std::to_string(reader->GetDiskSize()) + " -> " +
                           std::to_string(extent));
            touched->push_back(reader->GetDiskOffset());
            Put32(bytes, static_cast<size_t>(reader->GetDiskOffset()) + kDiskSizeAt, static_cast<uint32_t>(extent));
            if (!OpenBytes(again, bytes)) {
                break;
            }
            reader = &again;
        }
        // Disks that still lie inside each other are not put right: the pass
        // is undone, and on the first pass nothing is.
        int inside = DiskInsideAnother(*reader);
        bool right = true;
        if (inside < 0) {
            const int disks = reader->GetDiskCount();
            for (int d = 0; d < disks; ++d) {
                reader->SelectDisk(d);
                const int64_t offset = reader->GetDiskOffset();
                if (Holds(passOver, offset)) {
                    continue;
                }
                const size_t lines = said.size();
                right = FixDisk(*reader, d, d == disks - 1 && !reader->MoreDisksFollow(), options, bytes, &said) && right;
                if (said.size() != lines) {
                    touched->push_back(offset);
                }
            }
            if (bytes != before) {
                inside = OpenBytes(again, bytes) ? DiskInsideAnother(again) : 0;
                reader = &again;
            }
        }
        if (inside >= 0) {
            bytes = before;
            *touched = touchedBefore;
            if (pass == 0) {
                result = {{}, false, inside};
            }
            settled = true;
            break;
        }
        const bool last = bytes == before;
        for (const std::string& line : said) {
            if (last || line.find("left as it is") == std::string::npos) {
                result.said.push_back(line);
            }
        }
        result.right = right;
        settled = last;
    }
    // Passes that never settle put right, in turn, headers that share bytes
    // (a disk's header inside the track table of the one before): each
    // change undoes another, and nothing is written.
    if (!settled) {
        bytes = atStart;
        *touched = touchedAtStart;
        const int overlap = HeaderInsideHeader(*reader);
        return {{}, false, overlap >= 0 ? overlap : reader->GetDiskCount() - 1};
    }
    return result;
}

}  // namespace

FixResult FixImage(D88File& image, const FixOptions& options, std::vector<uint8_t>& bytes) {
    // A later pass can find that a "disk" an earlier one put right was the
    // bytes of the disk before it (a size put right takes them in): what was
    // changed there is no header's. The fix then starts again from the image
    // and leaves the places of such disks alone, until every header it
    // changed is one that the copy's index reads. Should a disk left alone so
    // be read as one again, where each disk ends cannot be told.
    const std::vector<uint8_t> image0 = bytes;
    const std::vector<int64_t> imageDisks = DiskOffsets(image);
    std::vector<int64_t> passOver;
    for (int go = 0; go < kMaxFixPasses; ++go) {
        std::vector<int64_t> touched;
        const FixResult result = FixPasses(image, options, passOver, bytes, &touched);
        if (result.inside >= 0) {
            return result;
        }
        D88File copy;
        const bool same = bytes == image0;
        const std::vector<int64_t> copyDisks = same ? imageDisks : OpenBytes(copy, bytes) ? DiskOffsets(copy) : std::vector<int64_t>{};
        const bool readAgain = std::any_of(passOver.begin(), passOver.end(), [&](int64_t at) { return Holds(copyDisks, at); });
        if (readAgain) {
            break;
        }
        const size_t before = passOver.size();
        for (int64_t at : touched) {
            if (!Holds(copyDisks, at) && !Holds(passOver, at)) {
                passOver.push_back(at);
            }
        }
        if (passOver.size() == before) {
            return result;
        }
        bytes = image0;
    }
    bytes = image0;
    const auto first = std::find(imageDisks.begin(), imageDisks.end(), passOver.front());
    return {{}, false, first == imageDisks.end() ? 1 : static_cast<int>(first - imageDisks.begin())};
}

std::string InsideText(int disk) {
    return "the header of disk " + std::to_string(disk) +
           " lies inside a disk before it, so a disk size is wrong, and where each disk ends cannot be "
           "told without guessing; nothing is written";
}

int RunFix(int argc, char** argv) {
    const char* program = "d88 fix";
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        fputs(kFixUsage, stdout);
        return FlushOutput(program, "help") ? 0 : 1;
    }
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fputs(kFixUsage, stderr);
        return 2;
    }
    const char* path = options.operands[0];
    const char* output = options.operands[1];
    D88File image;
    const OpenResult opened = image.OpenImage(path);
    if (opened.status != OpenStatus::kOpened) {
        fprintf(stderr, "%s: cannot open ", program);
        PrintPath(stderr, path);
        fprintf(stderr, ": %s\n", OpenFailureText(opened));
        return 1;
    }
    const DiskPresence presence = image.JudgeDiskPresence();
    if (presence != DiskPresence::kHoldsDisk) {
        fprintf(stderr, "%s: ", program);
        PrintPath(stderr, path);
        fprintf(stderr, " %s\n", NoDiskText(image.GetFileSize(), presence).text);
        return 1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(image.GetFileSize()));
    for (size_t done = 0; done < bytes.size();) {
        const size_t want = std::min<size_t>(bytes.size() - done, 1u << 30);
        const int got = image.ReadFileBytes(static_cast<int64_t>(done), bytes.data() + done, static_cast<int>(want));
        if (got <= 0) {
            fprintf(stderr, "%s: cannot read ", program);
            PrintPath(stderr, path);
            fputs(" whole\n", stderr);
            return 1;
        }
        done += static_cast<size_t>(got);
    }
    const FixResult fixed = FixImage(image, options, bytes);
    const int inside = fixed.inside;
    if (inside >= 0) {
        fprintf(stderr, "%s: ", program);
        PrintPath(stderr, path);
        fprintf(stderr, ": %s\n", InsideText(inside).c_str());
        return 1;
    }
    const std::vector<std::string>& said = fixed.said;
    const bool right = fixed.right;
    OutputFiles outputs(path);
    WholeOutput out;
    OutputResult result = outputs.OpenWhole(output, &out);
    if (result.refusal == Refusal::kNone && result.error == 0) {
        OutputFiles::Append(&out, bytes.data(), bytes.size());
        result = outputs.Commit(&out);
    }
    if (!result.written) {
        fprintf(stderr, "%s: %s\n", program, OutputText(output, result, "the image being put right").text);
        return 1;
    }
    for (const std::string& line : said) {
        puts(line.c_str());
    }
    if (said.empty()) {
        puts(kNothingToFix);
    }
    return FlushOutput(program, "changes") && right ? 0 : 1;
}
