// What the page asks of the project's own code, built with emscripten and
// run in the page's worker: the disks of an image, the listing of one disk
// as d88ls writes it, where the cut plan's sectors are on a disk and what
// the disk is against the layout the cut reads, the cut as dorvak makes it,
// and the bytes of one stored sector or of a whole track; and the comparison
// of a disk with one of a second file, as d88 diff makes it. The image and the
// pieces live in emscripten's in-memory file system; the reader of the
// listings, the plan and the bytes is opened once for each file
// (dorvak_open), and dorvak's cut and d88ls's hashes open it as those
// programs do.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cut.h"
#include "cut_plan.h"
#include "d88_file.h"
#include "d88ls.h"
#include "diff.h"
#include "dorvak.h"
#include "fix.h"
#include "messages.h"
#include "raw.h"
#include "split.h"

#include <string>
#include <vector>

using namespace dorvak;

namespace {

// `text` as a JSON string; the programs' sentences are ASCII, without
// quotes or backslashes. nullptr is JSON's null.
void WriteText(FILE* out, const char* text) {
    if (text == nullptr) {
        fputs("null", out);
    } else {
        fprintf(out, "\"%s\"", text);
    }
}

// Any text as a JSON string: the quote, the backslash and control bytes
// escaped, every other byte (a file's UTF-8 name) as it is.
void WriteAnyText(FILE* out, const std::string& text) {
    fputc('"', out);
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            fputc('\\', out);
            fputc(c, out);
        } else if (byte < 0x20) {
            fprintf(out, "\\u%04x", byte);
        } else {
            fputc(c, out);
        }
    }
    fputc('"', out);
}

// Each step of one cut's run, as the reader gives the steps: where it is,
// how a search for it ends (with the found sector's status and its place
// among the track's stored sectors), whether the run gets that far (a run
// stops at its first short step), and whether the cut read the file's bytes
// from it: a step the run reached whose sector was found.
void WritePlannedCut(FILE* out, D88File& image, const PlannedCut& cut) {
    static unsigned char scratch[1024];
    fprintf(out, "{\"name\":\"%s\",\"skip\":%d,\"length\":%d,\"steps\":[", cut.name, cut.skip, cut.length);
    RunStep steps[kMaxCutSteps];
    const int count = image.RunSteps(cut.start, cut.skip + cut.length, steps, kMaxCutSteps);
    bool reached = true;
    for (int i = 0; i < count && i < kMaxCutSteps; ++i) {
        const SectorAddress& at = steps[i].at;
        const SectorSearch search = image.FindSector(at, scratch, steps[i].length);
        const bool found = search.end == SearchEnd::kFound;
        fprintf(out,
                "%s{\"track\":%d,\"c\":%d,\"h\":%d,\"r\":%d,\"n\":%d,\"length\":%d,\"end\":\"%s\",\"headers\":%d,"
                "\"dataSize\":%d,\"present\":%d,\"copied\":%d,\"status\":%d,\"errorMark\":%s,\"reached\":%s,"
                "\"position\":%d,\"read\":%s,\"why\":",
                i == 0 ? "" : ",", at.track, at.c, at.h, at.r, at.n, steps[i].length, SearchEndName(search.end),
                search.headers, search.dataSize, search.present, search.copied, search.status,
                found && IsErrorStatus(search.status) ? "true" : "false", reached ? "true" : "false",
                found ? search.headers - 1 : -1, reached && found && search.copied > 0 ? "true" : "false");
        WriteText(out, found ? nullptr : NotFoundText(search).text);
        fputc('}', out);
        reached = reached && !StepFallsShort(search, steps[i].length);
    }
    fputs("]}", out);
}

// What `write` puts into a memory stream, as a string the caller frees.
template <typename Write>
char* Collect(Write write) {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (out == nullptr) {
        return nullptr;
    }
    write(out);
    fclose(out);
    return text;
}

// The reader of the file in hand, from dorvak_open on.
D88File g_reader;

// The reader of the file the one in hand is compared with, from
// dorvak_compare_open on.
D88File g_other;

// The data of the sector dorvak_sector or dorvak_compare_sector read last.
unsigned char g_sector[65535];

// The data of the track dorvak_track read last, each header's after the one
// before, and how many bytes of each arrived; room for it is made as a call
// needs it, so that it grows with the largest track read, not the file.
unsigned char* g_track = nullptr;
int g_trackRoom = 0;
int g_trackLengths[kMaxSectorsPerTrack];

}  // namespace

extern "C" {

// Opens the image at `path` for the calls below; returns whether it opened.
EMSCRIPTEN_KEEPALIVE int dorvak_open(const char* path) {
    return g_reader.Open(path) ? 1 : 0;
}

// d88ls --json of the image, the disks only: their count, names, media,
// sizes and offsets.
EMSCRIPTEN_KEEPALIVE char* dorvak_disks() {
    return Collect([](FILE* out) { WriteListing(out, g_reader, {-1, false, true, true}); });
}

// d88ls --json of disk `disk` of the image, with its default bounds.
EMSCRIPTEN_KEEPALIVE char* dorvak_listing(int disk) {
    return Collect([disk](FILE* out) { WriteListing(out, g_reader, {disk, false, true, false}); });
}

// d88ls IMAGE DISK: the text listing of disk `disk`, byte for byte as d88ls
// prints it.
EMSCRIPTEN_KEEPALIVE char* dorvak_listing_text(int disk) {
    return Collect([disk](FILE* out) { WriteListing(out, g_reader, {disk, false, false, false}); });
}

// The cut plan on disk `disk` of the image: what the plan's tracks hold
// against the layout the cut reads, and the cuts with their steps.
EMSCRIPTEN_KEEPALIVE char* dorvak_plan(int disk) {
    return Collect([disk](FILE* out) {
        D88File& image = g_reader;
        image.SelectDisk(disk);
        const LayoutVerdict layout = JudgeLayout(image);
        fprintf(out,
                "{\"layout\":{\"verdict\":\"%s\",\"tracks\":%d,\"cutLayout\":%d,\"otherLayout\":%d},"
                "\"read\":{\"sectors\":%d,\"sizeCode\":%d,\"firstR\":%d,\"lastR\":%d,\"bytes\":%d},"
                "\"walkBound\":%d,\"cuts\":[",
                DiskVerdictName(layout.verdict), layout.tracks, layout.layoutRead, layout.otherLayout,
                kCutLayout.sectors, kCutLayout.sizeCode, kCutLayout.firstR, kCutLayout.lastR,
                SectorSizeForCode(kCutLayout.sizeCode), kMaxSectorsPerTrack);
        for (int i = 0; i < kPlannedCutCount; ++i) {
            fputs(i == 0 ? "\n" : ",\n", out);
            WritePlannedCut(out, image, kCutPlan[i]);
        }
        fputs("\n]}\n", out);
    });
}

// Runs dorvak's cut of disk `disk` of the image at `path` into the current
// directory; its console text reaches the page's print functions. Returns
// what the cut did, as JSON: the exit status and whether the plan came out
// whole; when the file holds no disk, why ("noDisk", the reader's name for
// it, and "noDiskLine", dorvak's sentence after the file's name); the disk's
// verdict, and the closing sentence of another layout or numbering when
// dorvak printed one; and each cut's result, with its damage and mark
// sentences as dorvak says them after "dorvak: NAME: ", and how many of its
// file's first bytes came from the image (the rest is zeros).
EMSCRIPTEN_KEEPALIVE char* dorvak_cut(const char* path, int disk) {
    static PlanResult plan;
    const int status = CutDisk(path, disk, &plan);
    return Collect([status](FILE* out) {
        fprintf(out, "{\"status\":%d,\"whole\":%s,\"allRead\":%s,\"noDisk\":", status, plan.whole ? "true" : "false",
                plan.allRead ? "true" : "false");
        const bool noDisk = plan.presence != DiskPresence::kHoldsDisk;
        WriteText(out, noDisk ? DiskPresenceName(plan.presence) : nullptr);
        fputs(",\"noDiskLine\":", out);
        WriteText(out, noDisk ? NoDiskText(plan.fileSize, plan.presence).text : nullptr);
        fprintf(out, ",\"verdict\":\"%s\",\"layoutLine\":", DiskVerdictName(plan.layout.verdict));
        Sentence room;
        WriteText(out, VerdictText(plan.layout, &room));
        fputs(",\"cuts\":[", out);
        for (int i = 0; i < kPlannedCutCount; ++i) {
            const CutResult& cut = plan.cuts[i];
            const PlannedCut& planned = kCutPlan[i];
            fprintf(out,
                    "%s{\"name\":\"%s\",\"outcome\":\"%s\",\"whole\":%s,\"marked\":%s,\"written\":%s,"
                    "\"refusal\":\"%s\",\"skip\":",
                    i == 0 ? "" : ",", planned.name, CutOutcomeName(cut.outcome), cut.whole ? "true" : "false",
                    cut.run.marked ? "true" : "false", cut.written ? "true" : "false", RefusalName(cut.refusal));
            fprintf(out, "%d,\"read\":%d,\"damage\":", planned.skip, cut.read);
            WriteText(out, cut.whole ? nullptr : DamageText(cut.run, planned.skip + planned.length).text);
            fputs(",\"mark\":", out);
            WriteText(out, cut.run.marked ? MarkText(cut.run).text : nullptr);
            fputc('}', out);
        }
        fputs("]}\n", out);
    });
}

// d88 split of the image: each disk's file name, as d88 split names it
// after the image's name `name`, and where its bytes lie in the image; and
// how many bytes follow the last disk. Null disks when the file holds none.
EMSCRIPTEN_KEEPALIVE char* dorvak_split(const char* name) {
    return Collect([name](FILE* out) {
        std::vector<DiskExtent> disks;
        std::string why;
        if (!Extents(g_reader, &disks, &why)) {
            fputs("{\"disks\":null}\n", out);
            return;
        }
        const std::string base = ImageBase(name);
        int64_t last = 0;
        fputs("{\"disks\":[", out);
        for (size_t d = 0; d < disks.size(); ++d) {
            fprintf(out, "%s{\"name\":", d == 0 ? "" : ",");
            WriteAnyText(out, DiskFileName(base, d));
            fprintf(out, ",\"offset\":%lld,\"end\":%lld}", static_cast<long long>(disks[d].offset),
                    static_cast<long long>(disks[d].end));
            last = disks[d].end > last ? disks[d].end : last;
        }
        fprintf(out, "],\"rest\":%lld}\n", static_cast<long long>(g_reader.GetFileSize() - last));
    });
}

// d88 fix of the image at `path` into the file `output`: its lines, as d88
// fix says them, whether anything was left wrong, and whether it was written
// (not when a disk lies inside another: then "inside" says which, and why).
EMSCRIPTEN_KEEPALIVE char* dorvak_fix(const char* path, const char* output) {
    return Collect([path, output](FILE* out) {
        D88File image;
        std::vector<uint8_t> bytes;
        bool read = image.Open(path) && image.JudgeDiskPresence() == DiskPresence::kHoldsDisk;
        if (read) {
            bytes.resize(static_cast<size_t>(image.GetFileSize()));
            read = bytes.empty() || image.ReadFileBytes(0, bytes.data(), static_cast<int>(bytes.size())) ==
                                        static_cast<int>(bytes.size());
        }
        if (!read) {
            fputs("{\"written\":false,\"lines\":[],\"right\":false,\"why\":null}\n", out);
            return;
        }
        const FixResult fixed = FixImage(image, FixOptions{}, bytes);
        if (fixed.inside >= 0) {
            fputs("{\"written\":false,\"lines\":[],\"right\":false,\"why\":", out);
            WriteText(out, InsideText(fixed.inside).c_str());
            fputs("}\n", out);
            return;
        }
        FILE* copy = std::fopen(output, "wb");
        const bool written = copy != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), copy) == bytes.size() &&
                             std::fclose(copy) == 0;
        fprintf(out, "{\"written\":%s,\"lines\":[", written ? "true" : "false");
        for (size_t i = 0; i < fixed.said.size(); ++i) {
            fputs(i == 0 ? "" : ",", out);
            WriteAnyText(out, fixed.said[i]);
        }
        if (fixed.said.empty()) {
            WriteText(out, kNothingToFix);
        }
        fprintf(out, "],\"right\":%s,\"why\":null}\n", fixed.right ? "true" : "false");
    });
}

// d88 export of disk `disk` of the image, raw, into the file `output`: its
// geometry (null for a disk without one), each line of what a flat image of
// it cannot hold, and whether it was written, which it is only when there
// is no such line, as d88 export does without --force.
EMSCRIPTEN_KEEPALIVE char* dorvak_export(int disk, const char* output) {
    return Collect([disk, output](FILE* out) {
        if (!g_reader.SelectDisk(disk)) {
            fputs("{\"geometry\":null,\"lines\":[],\"written\":false}\n", out);
            return;
        }
        const ExportPlan plan = PlanExport(g_reader);
        if (!plan.hasGeometry) {
            fputs("{\"geometry\":null,\"lines\":[],\"written\":false}\n", out);
            return;
        }
        bool written = false;
        if (plan.changes.empty()) {
            FILE* file = std::fopen(output, "wb");
            if (file != nullptr) {
                WriteExport(g_reader, plan, RawFormat::kRaw,
                            {[](void* to, const unsigned char* bytes, size_t length) {
                                 std::fwrite(bytes, 1, length, static_cast<FILE*>(to));
                             },
                             file});
                written = !std::ferror(file);
                written = std::fclose(file) == 0 && written;
            }
        }
        fputs("{\"geometry\":", out);
        WriteAnyText(out, GeometryText(plan.geometry));
        fputs(",\"lines\":[", out);
        for (size_t i = 0; i < plan.changes.size(); ++i) {
            fputs(i == 0 ? "" : ",", out);
            WriteAnyText(out, plan.changes[i].what);
        }
        fprintf(out, "],\"written\":%s}\n", written ? "true" : "false");
    });
}

// d88ls --hashes --json of the image at `path`: the file's and each disk's
// size, CRC32, MD5 and SHA-1, and each disk's data SHA-1.
EMSCRIPTEN_KEEPALIVE char* dorvak_hashes(const char* path) {
    return Collect([path](FILE* out) {
        const char* const paths[] = {path};
        WriteHashList(out, 1, paths, true);
    });
}

// Reads the data of the stored sector at `position` of `track` of disk
// `disk`; returns its length (dorvak_sector_data holds it), or -1.
EMSCRIPTEN_KEEPALIVE int dorvak_sector(int disk, int track, int position) {
    if (!g_reader.SelectDisk(disk)) {
        return -1;
    }
    return g_reader.ReadSectorAt(track, position, g_sector, sizeof g_sector);
}

EMSCRIPTEN_KEEPALIVE unsigned char* dorvak_sector_data() { return g_sector; }

// Opens the image at `path` as the file to compare the one in hand with;
// returns how many disks it holds, 0 when it holds none or did not open.
EMSCRIPTEN_KEEPALIVE int dorvak_compare_open(const char* path) {
    return g_other.Open(path) && g_other.JudgeDiskPresence() == DiskPresence::kHoldsDisk ? g_other.GetDiskCount() : 0;
}

// d88 diff --json --bytes of the file in hand's disk `disk` and the other
// file's disk `other`; -1 for either is as d88 diff takes a file with no
// disk named.
EMSCRIPTEN_KEEPALIVE char* dorvak_diff(int disk, int other) {
    return Collect([disk, other](FILE* out) { WriteDiffJson(out, DiffFiles(g_reader, disk, g_other, other, true)); });
}

// d88ls --json of disk `disk` of the other file.
EMSCRIPTEN_KEEPALIVE char* dorvak_compare_listing(int disk) {
    return Collect([disk](FILE* out) { WriteListing(out, g_other, {disk, false, true, false}); });
}

// Reads the data of the stored sector at `position` of `track` of disk
// `disk` of the other file, as dorvak_sector does of the file in hand.
EMSCRIPTEN_KEEPALIVE int dorvak_compare_sector(int disk, int track, int position) {
    if (!g_other.SelectDisk(disk)) {
        return -1;
    }
    return g_other.ReadSectorAt(track, position, g_sector, sizeof g_sector);
}

// Reads the data of the first `count` stored sectors of `track` of disk
// `disk` in one walk, into room for `room` bytes (the data the listing says
// they hold); returns how many the walk has (dorvak_track_data and
// dorvak_track_lengths hold their bytes and lengths), or -1 when there is
// no memory for the room.
EMSCRIPTEN_KEEPALIVE int dorvak_track(int disk, int track, int count, int room) {
    if (room > g_trackRoom) {
        std::free(g_track);
        g_track = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(room)));
        g_trackRoom = g_track != nullptr ? room : 0;
        if (g_track == nullptr) {
            return -1;
        }
    }
    if (!g_reader.SelectDisk(disk)) {
        return 0;
    }
    const int most = count < kMaxSectorsPerTrack ? count : kMaxSectorsPerTrack;
    return g_reader.ReadTrackData(track, g_track, g_trackRoom, g_trackLengths, most);
}

EMSCRIPTEN_KEEPALIVE unsigned char* dorvak_track_data() { return g_track; }

EMSCRIPTEN_KEEPALIVE int* dorvak_track_lengths() { return g_trackLengths; }

}  // extern "C"
