// d88ls's listing of the input: the first byte chooses text or JSON, the
// first 256 IDs of a track or all, and one disk (0 to 62) or every disk (63);
// the rest is the image. Hostile names and marks must come out as printable ASCII lines,
// the JSON form must always parse, and it must say what the model of the
// reader's rules (model.h) says of every disk, track and sector it lists.
// The image's bytes are also printed as a path, under a UTF-8 locale and not,
// and must reach the terminal escaped wherever a terminal would not show them.
//
// Inputs up to 8 KiB of image (-max_len in fuzz/fuzz.sh): room for the disk
// header and seven 1 KiB sectors, enough for a whole run of four (DRIVER), for
// data past 4 KiB that a walk seeks over, and for 64 disks (a disk size of 0
// repeats one header). Track entries can share sectors, so more bytes only
// repeat what these reach; the walk bound is the long-track target's ground.
#include <simdjson.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "../src/console/standard_streams.h"
#include "d88ls.h"
#include "fuzz_support.h"
#include "model.h"

using namespace dorvak;

namespace {

// The listing is parsed with simdjson: its DOM is one block per document, so
// a listing of thousands of sectors costs no allocation per value.
using simdjson::dom::element;

constexpr int kTrackLimit = 256;
// The listings' walks read at most this many headers: a file's own bound,
// 4,096 or more, lets one 8 KiB input print a megabyte, and the stop at the
// bound is reached just as well at 512.
constexpr int kHeaderBound = 512;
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

// Text compared byte by byte, as SameBytes compares bytes.
bool Same(std::string_view text, const char* want) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
        if (want[i] == '\0' || want[i] != text[i]) {
            return false;
        }
    }
    return want[i] == '\0';
}

// An object's members, read in one pass: a lookup by key would compare keys
// with memcmp (see Same) once for every member passed over.
struct Members {
    explicit Members(element value) {
        simdjson::dom::object object;
        FUZZ_CHECK(value.get(object) == simdjson::SUCCESS);
        for (simdjson::dom::key_value_pair member : object) {
            FUZZ_CHECK(count < kMost);
            keys[count] = member.key;
            values[count++] = member.value;
        }
    }
    // The member named `key`, or nullptr.
    const element* Find(const char* key) const {
        for (size_t i = 0; i < count; ++i) {
            if (Same(keys[i], key)) {
                return &values[i];
            }
        }
        return nullptr;
    }
    static constexpr size_t kMost = 24;
    std::string_view keys[kMost];
    element values[kMost];
    size_t count = 0;
};

// A member's value; a member that is missing or of another type fails the check.
template <typename T>
T Get(const Members& object, const char* key) {
    const element* value = object.Find(key);
    T got{};
    FUZZ_CHECK(value != nullptr && value->get(got) == simdjson::SUCCESS);
    return got;
}
int64_t Int(const Members& object, const char* key) { return Get<int64_t>(object, key); }
bool Bool(const Members& object, const char* key) { return Get<bool>(object, key); }
std::string_view Text(const Members& object, const char* key) { return Get<std::string_view>(object, key); }
simdjson::dom::array Array(const Members& object, const char* key) { return Get<simdjson::dom::array>(object, key); }
bool Has(const Members& object, const char* key) { return object.Find(key) != nullptr; }

// A {"disk", "track"} member.
bool IsPlace(const Members& object, const char* key, int64_t disk, int64_t track) {
    const element* place = object.Find(key);
    if (place == nullptr) {
        return false;
    }
    const Members members(*place);
    return Int(members, "disk") == disk && Int(members, "track") == track;
}

void CheckSectors(simdjson::dom::array sectors, const std::vector<model::Record>& want, size_t listed) {
    FUZZ_CHECK(sectors.size() == listed);
    static const char* const kReach[] = {"found", "shadowed", "count-0", "past-count-0"};
    size_t i = 0;
    for (element sector : sectors) {
        const Members s(sector);
        const model::Record& w = want[i++];
        FUZZ_CHECK(Int(s, "c") == w.c && Int(s, "h") == w.h && Int(s, "r") == w.r && Int(s, "n") == w.n);
        FUZZ_CHECK(Int(s, "count") == w.count && Int(s, "dataSize") == w.dataSize && Int(s, "present") == w.present);
        FUZZ_CHECK(Int(s, "status") == w.status && Same(Text(s, "reach"), kReach[w.reach]));
        FUZZ_CHECK(Bool(s, "found") == (w.reach == 0));
        const model::MarkList marks = model::Marks(w.density, w.deleted, w.status, w.present < w.dataSize, w.reach);
        simdjson::dom::array got = Array(s, "marks");
        FUZZ_CHECK(got.size() == static_cast<size_t>(marks.count));
        int m = 0;
        for (element mark : got) {
            std::string_view name;
            FUZZ_CHECK(mark.get(name) == simdjson::SUCCESS && Same(name, marks.names[m++]));
        }
    }
}

// The JSON listing against the model: every disk listed, every present
// track with its place, its sectors (or the earlier track whose walk starts
// at the same place), the listing's bounds, and what a file without a disk is.
void CheckJson(const Members& doc, const model::Image& m, const ListingOptions& options) {
    FUZZ_CHECK(Int(doc, "diskCount") == static_cast<int64_t>(m.disks.size()) && Bool(doc, "moreDisks") == m.more);
    simdjson::dom::array disks = Array(doc, "disks");
    auto nextDisk = disks.begin();
    std::map<uint64_t, Earlier> starts;
    int idsLeft = kFileLimit;
    bool limitReached = false;
    int64_t headersLeft = kHeaderBound;
    bool stopped = false;
    size_t listedDisks = 0;
    model::Image selected = m;
    for (size_t disk = 0; disk < m.disks.size() && !stopped; ++disk) {
        if (options.only >= 0 && static_cast<int>(disk) != options.only) {
            continue;
        }
        selected.Select(disk);
        FUZZ_CHECK(listedDisks++ < disks.size());
        const Members d(*nextDisk);
        ++nextDisk;
        FUZZ_CHECK(Int(d, "index") == static_cast<int64_t>(disk) && Int(d, "size") == selected.diskSize);
        FUZZ_CHECK(Int(d, "offset") == static_cast<int64_t>(selected.diskAt));
        FUZZ_CHECK(Int(d, "mediaType") == selected.MediaType() && Int(d, "writeProtect") == selected.WriteProtect());
        FUZZ_CHECK(Int(d, "trackTable") == selected.tableEntries);
        simdjson::dom::array tracks = Array(d, "tracks");
        auto nextTrack = tracks.begin();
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
                FUZZ_CHECK(IsPlace(doc, "stopped", static_cast<int64_t>(disk), track));
                FUZZ_CHECK(Int(Members(*doc.Find("stopped")), "headerBound") == kHeaderBound);
                stopped = true;
                break;
            }
            FUZZ_CHECK(listedTracks++ < tracks.size());
            const Members t(*nextTrack);
            ++nextTrack;
            const model::Side side = selected.SideOf(track);
            FUZZ_CHECK(Int(t, "track") == track && Int(t, "c") == side.c && Int(t, "h") == side.h);
            FUZZ_CHECK(Int(t, "entry") == entry);
            if (entry > selected.diskSize) {
                FUZZ_CHECK(Same(Text(t, "place"), "past-disk") && !Bool(t, "followed") && !Has(t, "sameAs"));
                continue;
            }
            FUZZ_CHECK(Same(Text(t, "place"), selected.InsideHeader(entry) ? "inside-header" : "in-disk"));
            FUZZ_CHECK(Bool(t, "followed"));
            if (sameAs) {
                FUZZ_CHECK(IsPlace(t, "sameAs", starts[start].disk, starts[start].track));
                FUZZ_CHECK(!Has(t, "sectors"));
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
            FUZZ_CHECK(!Has(t, "sameAs") && !Has(t, "joins"));
            FUZZ_CHECK(Int(t, "sectorCount") == static_cast<int64_t>(walk.size()));
            FUZZ_CHECK(Int(t, "more") == static_cast<int64_t>(walk.size() - listed));
            FUZZ_CHECK(Bool(t, "offTrack") == offTrack);
            CheckSectors(Array(t, "sectors"), walk, listed);
            if (!options.all) {
                idsLeft -= static_cast<int>(listed);
                limitReached = limitReached || (idsLeft == 0 && walk.size() > listed);
            }
        }
        FUZZ_CHECK(tracks.size() == listedTracks);
    }
    FUZZ_CHECK(disks.size() == listedDisks);
    FUZZ_CHECK((Has(doc, "limitReached") && Bool(doc, "limitReached")) == limitReached);
    FUZZ_CHECK(Has(doc, "stopped") == stopped);
    const char* noDisk = m.NoDisk();
    const std::string bytes = m.size == 1 ? " byte, " : " bytes, ";
    FUZZ_CHECK(noDisk != nullptr ? Text(doc, "noDisk") == Grouped(m.size) + bytes + noDisk : !Has(doc, "noDisk"));
    FUZZ_CHECK(Same(Text(doc, "verdict"), noDisk == nullptr ? "holds-disk" : m.disks.empty() ? "shorter-than-header" : "no-sector"));
}

// The length of the UTF-8 sequence a terminal shows at `p`, or 0: a whole,
// shortest form below U+110000 that is neither a surrogate nor a control a
// terminal obeys (C1, the bidirectional overrides and isolates).
size_t ShownUtf8(const unsigned char* p, const unsigned char* end) {
    const size_t length = p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : p[0] >= 0xE0 && p[0] <= 0xEF ? 3
                          : p[0] >= 0xF0 && p[0] <= 0xF4                                   ? 4
                                                                                           : 0;
    if (length == 0 || static_cast<size_t>(end - p) < length) {
        return 0;
    }
    uint32_t code = p[0] & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (p[i] & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool steers = (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
                        (code >= 0x2066 && code <= 0x2069);
    return code >= least[length] && code < 0x110000 && !(code >= 0xD800 && code <= 0xDFFF) && !steers ? length : 0;
}

// A path as the programs print it: printable ASCII and, when the text is
// read as UTF-8, characters a terminal shows; nothing else reaches the
// terminal unescaped.
void CheckPath(const uint8_t* data, size_t size, bool utf8) {
    static char path[301];
    const size_t length = size < sizeof path - 1 ? size : sizeof path - 1;
    std::memcpy(path, data, length);
    path[length] = '\0';
    // Set and never unset: the two values are each made once, so no input
    // allocates in the C library for the variable.
    setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);
    static char shown[4 * sizeof path + 1];
    FILE* out = fmemopen(shown, sizeof shown, "w");
    FUZZ_CHECK(out != nullptr);
    PrintPath(out, path);
    const long written = std::ftell(out);
    FUZZ_CHECK(std::fclose(out) == 0 && written >= 0 && written < static_cast<long>(sizeof shown));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(shown);
    const unsigned char* end = p + written;
    while (p < end) {
        const size_t sequence = *p >= 0x80 && utf8 ? ShownUtf8(p, end) : 0;
        FUZZ_CHECK(sequence > 0 || (*p >= 0x20 && *p < 0x7F));
        p += sequence > 0 ? sequence : 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int disk = data[0] >> 2;
    const ListingOptions options = {disk == 63 ? -1 : disk, (data[0] & 2) != 0, (data[0] & 1) != 0, false,
                                    kHeaderBound};
    D88File image;
    FUZZ_CHECK(image.OpenStream(MemoryStream(data + 1, size - 1)));
    // One buffer for every listing, larger than any can be (64 disks of 164
    // track lines and the bounded sectors are under 2 MB): no allocation, and
    // no fresh pages, per input.
    static char text[4 << 20];
    FILE* out = fmemopen(text, sizeof text, "w");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(WriteListing(out, image, options));
    const long written = std::ftell(out);
    FUZZ_CHECK(std::fclose(out) == 0);
    FUZZ_CHECK(written > 0 && static_cast<size_t>(written) + simdjson::SIMDJSON_PADDING <= sizeof text);
    const size_t length = static_cast<size_t>(written);
    FUZZ_CHECK(text[length - 1] == '\n');
    FUZZ_CHECK(PrintableLines(text, length));
    if (options.json) {
        // The parser and its document have room for the largest listing from
        // the start, and the text is parsed where it is (the buffer's tail is
        // the padding simdjson reads past the end): nothing is allocated or
        // copied per input, which would also cost a leak check per input.
        static simdjson::dom::parser parser;
        static simdjson::dom::document json;
        static const bool allocated =
            parser.allocate(sizeof text) == simdjson::SUCCESS && json.allocate(sizeof text) == simdjson::SUCCESS;
        element doc;
        FUZZ_CHECK(allocated && parser.parse_into_document(json, text, length, false).get(doc) == simdjson::SUCCESS);
        CheckJson(Members(doc), model::Image(data + 1, size - 1), options);
    }
    // The image's bytes as a path, under a locale of each kind. Both, in the
    // same order every time: the C library keeps the name of the locale it
    // switched to until the next switch, and an input that left one behind
    // would cost a leak check.
    CheckPath(data + 1, size - 1, false);
    CheckPath(data + 1, size - 1, true);
    return 0;
}
