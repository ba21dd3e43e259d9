// What the page asks of the project's own code, built with emscripten: the
// cut as dorvak makes it, the listing as d88ls writes it, and where the cut
// plan's sectors are on the first disk. The page keeps the image and the
// pieces in emscripten's in-memory file system.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "cut_plan.h"
#include "d88_file.h"
#include "d88ls.h"
#include "dorvak.h"

using namespace dorvak;

namespace {

const char* SearchEndName(SearchEnd end) {
    switch (end) {
        case SearchEnd::kFound: return "found";
        case SearchEnd::kNoTrack: return "no-track";
        case SearchEnd::kTrackPastDisk: return "track-past-disk";
        case SearchEnd::kTrackUnreachable: return "track-unreachable";
        case SearchEnd::kCountEnded: return "count-ended";
        case SearchEnd::kZeroCount: return "zero-count";
        case SearchEnd::kFileEnded: return "file-ended";
        case SearchEnd::kWalkBound: return "walk-bound";
    }
    return "found";
}

// Each step of one cut's run: where it is, how a search for it ends, and
// whether the run gets that far (a run stops at its first short step).
void WritePlannedCut(FILE* out, D88File& image, const PlannedCut& cut) {
    static unsigned char scratch[1024];
    fprintf(out, "{\"name\":\"%s\",\"skip\":%d,\"length\":%d,\"steps\":[", cut.name, cut.skip, cut.length);
    RunStep steps[kMaxCutSteps];
    const int count = image.RunSteps(cut.start, cut.skip + cut.length, steps, kMaxCutSteps);
    bool reached = true;
    for (int i = 0; i < count && i < kMaxCutSteps; ++i) {
        const SectorAddress& at = steps[i].at;
        const SectorSearch search = image.FindSector(at.track, at.c, at.h, at.r, at.n, scratch, steps[i].length);
        fprintf(out,
                "%s{\"track\":%d,\"c\":%d,\"h\":%d,\"r\":%d,\"n\":%d,\"end\":\"%s\",\"headers\":%d,"
                "\"dataSize\":%d,\"present\":%d,\"copied\":%d,\"reached\":%s}",
                i == 0 ? "" : ",", at.track, at.c, at.h, at.r, at.n, SearchEndName(search.end), search.headers,
                search.dataSize, search.present, search.copied, reached ? "true" : "false");
        reached = reached && search.copied == steps[i].length;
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

}  // namespace

extern "C" {

// Runs dorvak on the image at `path`, cutting into the current directory;
// its console text reaches the page's print functions. Returns its status.
EMSCRIPTEN_KEEPALIVE int dorvak_cut(const char* path) {
    char program[] = "dorvak";
    char* argv[] = {program, const_cast<char*>(path), nullptr};
    return RunDorvak(2, argv);
}

// d88ls --json of the image at `path`: every disk, 256 IDs a track.
EMSCRIPTEN_KEEPALIVE char* dorvak_listing(const char* path) {
    return Collect([path](FILE* out) {
        D88File image;
        image.Open(path);
        WriteListing(out, image, {-1, false, true});
    });
}

// The cut plan on the first disk of the image at `path`, as a JSON array of
// cuts with their steps.
EMSCRIPTEN_KEEPALIVE char* dorvak_plan(const char* path) {
    return Collect([path](FILE* out) {
        D88File image;
        image.Open(path);
        image.SelectDisk(kPlanDisk);
        image.SetSectorRange(kPlanFirstR, kPlanLastR);
        fputc('[', out);
        for (int i = 0; i < kPlannedCutCount; ++i) {
            fputs(i == 0 ? "\n" : ",\n", out);
            WritePlannedCut(out, image, PlanCut(i));
        }
        fputs("\n]\n", out);
    });
}

}  // extern "C"
