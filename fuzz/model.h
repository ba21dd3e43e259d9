// A small model of the D88 reader's rules, written apart from the reader and
// working on the image's bytes in memory by plain indexing, with no streams:
// the model-check target holds the reader to it. Like the rest of the
// harness it stays out of the coverage the fuzzer steers by.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_support.h"

namespace model {

struct Search {
    int end;  // as SearchEnd: 0 found, 1 no track, 2 past disk, 4 count, 5 zero count, 6 file end, 7 bound
    int headers;
    int dataSize;
    int present;
    int copied;
    size_t dataAt;  // where the found sector's data starts
    int status;     // the found sector's status byte
};

// A whole track, judged: the walk's header count, whether an ID strays from
// the track's C and H, and whether it is a regular layout (see Summarize).
struct Summary {
    int headers;
    bool offTrack;
    bool regular;
    int sizeCode, firstR, lastR;
};

// A status byte that records a read error: anything but 0x00 and deleted data, 0x10.
inline bool ErrorStatus(int status) { return status != 0x00 && status != 0x10; }

// What a file without a disk is, as the listings say it.
inline const char* kShorterThanHeader = "shorter than a disk header (688 bytes)";
inline const char* kNoSector = "no track of its first disk holds a sector";

// The marks a listing gives a record, in its order; the names are copied in,
// so a list costs no allocation.
struct MarkList {
    char names[5][16];
    int count;
};
inline MarkList Marks(int density, int deleted, int status, bool cutOff, int reach) {
    MarkList marks = {};
    auto add = [&marks](const char* name) { std::snprintf(marks.names[marks.count++], 16, "%s", name); };
    if (density == 0x40) {
        add("single-density");
    } else if (density == 0x01) {
        add("high-density");
    } else if (density != 0) {
        std::snprintf(marks.names[marks.count++], 16, "density-0x%02X", density);
    }
    if (deleted == 0x10) {
        add("deleted");
    } else if (deleted != 0) {
        std::snprintf(marks.names[marks.count++], 16, "deleted-0x%02X", deleted);
    }
    switch (status) {
        case 0x00: break;
        case 0x10: add("deleted-data"); break;
        case 0xA0: add("id-crc-error"); break;
        case 0xB0: add("data-crc-error"); break;
        case 0xE0: add("no-address-mark"); break;
        case 0xF0: add("no-data-mark"); break;
        default: std::snprintf(marks.names[marks.count++], 16, "status-0x%02X", status); break;
    }
    if (cutOff) {
        add("cut-off");
    }
    static const char* const kReach[] = {nullptr, "shadowed", "count-0", "past-count-0"};
    if (reach != 0) {
        add(kReach[reach]);
    }
    return marks;
}

struct Record {
    int c, h, r, n, count, dataSize, deleted, status, reach, present;
    uint64_t at;  // where the header starts in the image
    int density;
};

// The cylinder and head a disk stores a track under.
struct Side {
    int c, h;
};

class Image {
public:
    Image(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {
        // A disk of size 0 is the last: the header after it would be its own.
        uint64_t at = 0;
        bool last = false;
        while (disks.size() < 64 && at + 688 <= size && !last) {
            disks.push_back(at);
            last = Le32(at + 0x1C) == 0;
            at += Le32(at + 0x1C);
        }
        more = disks.size() == 64 && !last && at + 688 <= size;
    }

    std::vector<uint64_t> disks;
    bool more = false;

    // The selected disk.
    uint64_t diskAt = 0;
    uint32_t diskSize = 0;
    int tableEntries = 0;  // 164, or fewer when the first track starts at 0x2A0 to 0x2AF
    bool oneSide = false;  // single-sided media numbered one track a cylinder

    void Select(size_t index) {
        diskAt = disks[index];
        diskSize = Le32(diskAt + 0x1C);
        uint32_t first = 0;
        for (int i = 0; i < 160; ++i) {
            const uint32_t entry = Le32(diskAt + 0x20 + 4 * i);
            first = entry != 0 && (first == 0 || entry < first) ? entry : first;
        }
        tableEntries = first >= 0x2A0 && first < 0x2B0 ? static_cast<int>(first - 0x20) / 4 : 164;
        // The numbering most of three tracks past 0 whose first header
        // carries one of the two give: the first and the last of them, and
        // the first at or past the middle between those; else the media
        // decides.
        auto vote = [&](int track) {
            const uint32_t entry = Entry(track);
            const uint64_t at = diskAt + entry;
            if (entry == 0 || entry > diskSize || at + 16 > size) {
                return 0;
            }
            return bytes[at] == track && bytes[at + 1] == 0 ? 1 : bytes[at] == track / 2 && bytes[at + 1] == track % 2 ? 2 : 0;
        };
        std::vector<int> voters;
        for (int track = 1; track < tableEntries; ++track) {
            if (vote(track) != 0) {
                voters.push_back(track);
            }
        }
        int one = 0;
        int two = 0;
        if (!voters.empty()) {
            const int first = voters.front();
            const int last = voters.back();
            std::vector<int> chosen = {first};
            if (last != first) {
                chosen.push_back(last);
            }
            for (int track : voters) {
                if (track >= first + (last - first + 1) / 2 && track < last) {
                    chosen.push_back(track);
                    break;
                }
            }
            for (int track : chosen) {
                one += vote(track) == 1;
                two += vote(track) == 2;
            }
        }
        bool odd = false;
        for (int track = 1; track < tableEntries; track += 2) {
            odd = odd || Entry(track) != 0;
        }
        oneSide = one != two ? one > two : (MediaType() == 0x30 || MediaType() == 0x40) && odd;
    }
    uint32_t Entry(int track) const { return track >= 0 && track < tableEntries ? Le32(diskAt + 0x20 + 4 * track) : 0; }
    Side SideOf(int track) const { return oneSide ? Side{track, 0} : Side{track / 2, track % 2}; }
    bool InsideHeader(uint32_t entry) const { return entry < 0x20 + 4u * static_cast<uint32_t>(tableEntries); }
    // Whether the file holds a disk: the listings' words for it when it does not, else nullptr.
    const char* NoDisk() const {
        if (disks.empty()) {
            return kShorterThanHeader;
        }
        Image first = *this;
        first.Select(0);
        for (int track = 0; track < 164; ++track) {
            if (!first.List(track).empty()) {
                return nullptr;
            }
        }
        return kNoSector;
    }
    int MediaType() const { return bytes[diskAt + 0x1B]; }
    int WriteProtect() const { return bytes[diskAt + 0x1A]; }
    std::vector<char> Name() const {
        std::vector<char> name;
        for (size_t i = 0; i < 16 && bytes[diskAt + i] != 0; ++i) {
            name.push_back(static_cast<char>(bytes[diskAt + i]));
        }
        return name;
    }

    Search Find(int track, int c, int h, int r, int n, int maxLength) const {
        Search s = {1, 0, 0, 0, 0, 0, 0};
        const uint32_t entry = Entry(track);
        if (entry == 0) {
            return s;
        }
        if (entry > diskSize) {
            s.end = 2;
            return s;
        }
        uint64_t at = diskAt + entry;
        for (int i = 0; i < 65535; ++i) {
            if (at + 16 > size) {
                s.end = 6;
                return s;
            }
            s.headers = i + 1;
            const int count = Le16(at + 4);
            const int dataSize = Le16(at + 14);
            const bool match = bytes[at] == c && bytes[at + 1] == h && bytes[at + 2] == r && bytes[at + 3] == n;
            at += 16;
            if (count == 0) {
                s.end = 5;
                return s;
            }
            if (match) {
                s.end = 0;
                s.dataSize = dataSize;
                s.present = Present(at, dataSize);
                const int wanted = maxLength < dataSize ? (maxLength > 0 ? maxLength : 0) : dataSize;
                s.copied = wanted < s.present ? wanted : s.present;
                s.dataAt = static_cast<size_t>(at);
                s.status = bytes[at - 16 + 8];
                return s;
            }
            if (Present(at, dataSize) < dataSize) {
                s.end = 6;
                return s;
            }
            at += static_cast<uint64_t>(dataSize);
            if (i == count - 1) {
                s.end = 4;
                return s;
            }
        }
        s.end = 7;
        return s;
    }

    // Every header a listing walk visits, with what a search for its ID returns.
    std::vector<Record> List(int track) const {
        std::vector<Record> list;
        const uint32_t entry = Entry(track);
        if (entry == 0 || entry > diskSize) {
            return list;
        }
        uint64_t at = diskAt + entry;
        bool ended = false;
        // The IDs met so far, sorted, kept in one block across records. Room
        // for a track of real sectors from the start: growing a block costs
        // more under the sanitizer than the walk.
        std::vector<uint32_t> ids;
        list.reserve(32);
        ids.reserve(32);
        while (list.size() < 65535 && at + 16 <= size) {
            Record rec = {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3], Le16(at + 4), Le16(at + 14),
                          bytes[at + 7], bytes[at + 8], 0, 0, at, bytes[at + 6]};
            at += 16;
            rec.present = Present(at, rec.dataSize);
            // A search for an ID returns the first header of it that comes
            // before a count of 0: every later one of the ID is shadowed, past
            // the count of 0 too; one of an ID not found before is nothing.
            const uint32_t id = static_cast<uint32_t>(rec.c) << 24 | static_cast<uint32_t>(rec.h) << 16 |
                                static_cast<uint32_t>(rec.r) << 8 | static_cast<uint32_t>(rec.n);
            const auto place = std::lower_bound(ids.begin(), ids.end(), id);
            if (place != ids.end() && *place == id) {
                rec.reach = 1;
            } else if (ended) {
                rec.reach = 3;
            } else if (rec.count == 0) {
                rec.reach = 2;
            } else {
                ids.insert(place, id);
            }
            ended = ended || rec.count == 0;
            list.push_back(rec);
            if (rec.present < rec.dataSize || static_cast<int>(list.size()) == rec.count) {
                break;
            }
            at += static_cast<uint64_t>(rec.dataSize);
        }
        return list;
    }

    // A regular track: every header states the number of headers as its
    // count and the first header's C, H and N, holds 128 << N bytes, all of
    // them in the file, and the
    // R values are distinct and without a gap.
    Summary Summarize(int track) const { return Summarize(track, List(track)); }
    // The same, of the track's walk `list` as List gives it.
    Summary Summarize(int track, const std::vector<Record>& list) const {
        Summary s = {static_cast<int>(list.size()), false, !list.empty(), -1, -1, -1};
        std::bitset<256> rs;
        const Side side = SideOf(track);
        for (const Record& rec : list) {
            s.offTrack = s.offTrack || rec.c != side.c || rec.h != side.h;
            const Record& first = list.front();
            const int64_t expected = rec.n < 24 ? int64_t{128} << rec.n : -1;
            s.regular = s.regular && rec.c == first.c && rec.h == first.h && rec.n == first.n &&
                        rec.count == s.headers && rec.dataSize == expected && rec.present == rec.dataSize &&
                        !rs.test(static_cast<size_t>(rec.r));
            rs.set(static_cast<size_t>(rec.r));
        }
        int low = 255;
        int high = 0;
        for (const Record& rec : list) {
            low = rec.r < low ? rec.r : low;
            high = rec.r > high ? rec.r : high;
        }
        if (s.regular && high - low + 1 == s.headers) {
            s.sizeCode = list.front().n;
            s.firstR = low;
            s.lastR = high;
        } else {
            s.regular = false;
        }
        return s;
    }

    const uint8_t* bytes;
    size_t size;

private:
    int Le16(uint64_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    uint32_t Le32(uint64_t at) const {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    }
    int Present(uint64_t at, int length) const {
        if (at >= size) {
            return 0;
        }
        return size - at < static_cast<uint64_t>(length) ? static_cast<int>(size - at) : length;
    }
};

}  // namespace model
