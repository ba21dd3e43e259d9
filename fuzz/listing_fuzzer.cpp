// d88ls's listing of the input: the first byte chooses text or JSON, the
// first 256 IDs of a track or all, and one disk (0 to 62) or every disk (63);
// the rest is the image. Hostile names and marks must come out as printable ASCII lines,
// the JSON form must always parse, and it must say what the model of the
// reader's rules (model.h) says of every disk, track and sector it lists.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (a disk size of 0
// repeats one header). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "d88ls.h"
#include "fuzz_support.h"
#include "model.h"

using namespace dorvak;

namespace {

using nlohmann::json;

constexpr int kTrackLimit = 256;
constexpr int kFileLimit = 100000;

// The track whose walk was listed first from a place in the file.
struct Earlier {
    int disk;
    int track;
};

// Groups of three digits, as the listing's sentences write sizes.
std::string Grouped(uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

FUZZ_UNCOVERED void CheckSectors(const json& sectors, const std::vector<model::Record>& want, size_t listed) {
    FUZZ_CHECK(sectors.size() == listed);
    static const char* const kReach[] = {"found", "shadowed", "count-0", "past-count-0"};
    for (size_t i = 0; i < listed; ++i) {
        const json& s = sectors[i];
        const model::Record& w = want[i];
        FUZZ_CHECK(s["c"] == w.c && s["h"] == w.h && s["r"] == w.r && s["n"] == w.n);
        FUZZ_CHECK(s["count"] == w.count && s["dataSize"] == w.dataSize && s["present"] == w.present);
        FUZZ_CHECK(s["status"] == w.status && s["reach"] == kReach[w.reach] && s["found"] == (w.reach == 0));
        FUZZ_CHECK(s["marks"] == json(model::Marks(w.deleted, w.status, w.present < w.dataSize, w.reach)));
    }
}

// The JSON listing against the model: every disk listed, every present
// track with its place, its sectors (or the earlier track whose walk starts
// at the same place), the listing's bounds, and what a file without a disk is.
FUZZ_UNCOVERED void CheckJson(const json& doc, const model::Image& m, const ListingOptions& options) {
    FUZZ_CHECK(doc["diskCount"] == m.disks.size() && doc["moreDisks"] == m.more);
    std::map<uint64_t, Earlier> starts;
    int idsLeft = kFileLimit;
    bool limitReached = false;
    // The walks of a listing read at most size / 8 headers, and at least 4,096.
    const int64_t bound = std::max<int64_t>(4096, static_cast<int64_t>(m.size / 8));
    int64_t headersLeft = bound;
    bool stopped = false;
    size_t listedDisks = 0;
    for (size_t disk = 0; disk < m.disks.size() && !stopped; ++disk) {
        if (options.only >= 0 && static_cast<int>(disk) != options.only) {
            continue;
        }
        model::Image selected = m;
        selected.Select(disk);
        FUZZ_CHECK(listedDisks < doc["disks"].size());
        const json& d = doc["disks"][listedDisks++];
        FUZZ_CHECK(d["index"] == disk && d["size"] == selected.diskSize && d["offset"] == selected.diskAt);
        FUZZ_CHECK(d["mediaType"] == selected.MediaType() && d["writeProtect"] == selected.WriteProtect());
        FUZZ_CHECK(d["trackTable"] == selected.tableEntries);
        size_t listedTracks = 0;
        for (int track = 0; track < 164; ++track) {
            const uint32_t entry = selected.Entry(track);
            if (entry == 0) {
                continue;
            }
            const uint64_t start = selected.diskAt + entry;
            const bool sameAs = entry <= selected.diskSize && starts.count(start) != 0;
            const std::vector<model::Record> walk = entry <= selected.diskSize && !sameAs ? selected.List(track)
                                                                                            : std::vector<model::Record>();
            if (entry <= selected.diskSize && !sameAs && static_cast<int64_t>(walk.size()) > headersLeft) {
                FUZZ_CHECK(doc["stopped"] == json({{"disk", disk}, {"track", track}, {"headerBound", bound}}));
                stopped = true;
                break;
            }
            FUZZ_CHECK(listedTracks < d["tracks"].size());
            const json& t = d["tracks"][listedTracks++];
            const model::Side side = selected.SideOf(track);
            FUZZ_CHECK(t["track"] == track && t["c"] == side.c && t["h"] == side.h && t["entry"] == entry);
            if (entry > selected.diskSize) {
                FUZZ_CHECK(t["place"] == "past-disk" && t["followed"] == false && !t.contains("sameAs"));
                continue;
            }
            FUZZ_CHECK(t["place"] == (selected.InsideHeader(entry) ? "inside-header" : "in-disk") && t["followed"] == true);
            if (sameAs) {
                FUZZ_CHECK(t["sameAs"] == json({{"disk", starts[start].disk}, {"track", starts[start].track}}));
                FUZZ_CHECK(!t.contains("sectors"));
                continue;
            }
            starts[start] = {static_cast<int>(disk), track};
            headersLeft -= static_cast<int64_t>(walk.size());
            const int limit = options.all ? 65535 : idsLeft < kTrackLimit ? idsLeft : kTrackLimit;
            const size_t listed = walk.size() < static_cast<size_t>(limit) ? walk.size() : static_cast<size_t>(limit);
            bool offTrack = false;
            for (const model::Record& rec : walk) {
                offTrack = offTrack || rec.c != side.c || rec.h != side.h;
            }
            FUZZ_CHECK(!t.contains("sameAs") && !t.contains("joins"));
            FUZZ_CHECK(t["sectorCount"] == walk.size() && t["more"] == walk.size() - listed);
            FUZZ_CHECK(t["offTrack"] == offTrack);
            CheckSectors(t["sectors"], walk, listed);
            if (!options.all) {
                idsLeft -= static_cast<int>(listed);
                limitReached = limitReached || (idsLeft == 0 && walk.size() > listed);
            }
        }
        FUZZ_CHECK(d["tracks"].size() == listedTracks);
    }
    FUZZ_CHECK(doc["disks"].size() == listedDisks);
    FUZZ_CHECK(doc.value("limitReached", false) == limitReached);
    FUZZ_CHECK(doc.contains("stopped") == stopped);
    const char* noDisk = m.NoDisk();
    FUZZ_CHECK(noDisk != nullptr ? doc["noDisk"] == Grouped(m.size) + " bytes, " + noDisk : !doc.contains("noDisk"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int disk = data[0] >> 2;
    const ListingOptions options = {disk == 63 ? -1 : disk, (data[0] & 2) != 0, (data[0] & 1) != 0};
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(data + 1, size - 1)));
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(WriteListing(out, image, options));
    FUZZ_CHECK(std::fclose(out) == 0);
    FUZZ_CHECK(length > 0 && text[length - 1] == '\n');
    FUZZ_CHECK(PrintableLines(text, length));
    if (options.json) {
        const nlohmann::json doc = nlohmann::json::parse(text, text + length, nullptr, false);
        FUZZ_CHECK(!doc.is_discarded());
        CheckJson(doc, model::Image(data + 1, size - 1), options);
    }
    std::free(text);
    return 0;
}
