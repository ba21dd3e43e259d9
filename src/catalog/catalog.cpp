/*
 * Loads lists of dumped files into one catalog and finds their entries by hash. ReadList takes a
 * file's bytes into memory and hands them to ReadListText, which tells the format from the
 * content, runs the matching reader and either keeps the whole list or rolls the catalog back.
 * SetRomField and RomIsComplete hold the rules for one file entry: its values' forms and what it
 * may not lack. CatalogIndex stores positions in the catalog's entries, so it is built after the
 * last list is read, and the entries must keep their order while it is used.
 */
#include "catalog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Gives -1 for a character that is no hex digit, so callers test for a negative value before they
// combine digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// `text` as exactly `count` bytes of hex digits.
bool ParseHex(const std::string& text, uint8_t* bytes, size_t count) {
    // The exact length is checked first, so the loop can index two digits for each byte without a
    // bound of its own.
    if (text.size() != 2 * count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // The first digit is the high half: "a7" gives 10 << 4 | 7, which is 167. Bytes are
        // written as they are read, so a bad digit later on leaves the earlier ones changed.
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// `text` as a size: decimal digits, or hex digits after 0x as software
// lists write some sizes; no more than 2^60.
bool ParseSize(const std::string& text, uint64_t* size) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    // The digit limits keep the sum below from overflowing: 15 hex digits are 60 bits, and 18
    // decimal digits stay under 10^18, which is less than 2^60. Empty text fails here too; a bare
    // "0x" counts as decimal and fails at its x.
    if (text.size() <= first || text.size() - first > (hex ? 15u : 18u)) {
        return false;
    }
    uint64_t value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const int digit = hex ? HexValue(text[i]) : text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1;
        if (digit < 0) {
            return false;
        }
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    *size = value;
    return true;
}

std::string Key(const uint8_t* bytes, size_t length) { return std::string(reinterpret_cast<const char*>(bytes), length); }

// The key is 12 bytes, the CRC and then the size, each lowest byte first: a CRC of 0x12345678
// starts the key with 78 56 34 12. The fixed widths mean that two different pairs never share a
// key.
std::string CrcKey(uint32_t crc, uint64_t size) {
    uint8_t bytes[12];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    for (int i = 0; i < 8; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    return Key(bytes, sizeof bytes);
}

// Null means that no entry has the key. The pointer otherwise leads into the map, so it lasts only
// as long as the index that owns it.
const std::vector<int>* Find(const std::unordered_map<std::string, std::vector<int>>& map, const std::string& key) {
    const auto at = map.find(key);
    return at == map.end() ? nullptr : &at->second;
}

}  // namespace

const char* ListFormatName(ListFormat format) {
    switch (format) {
        case ListFormat::kSoftwareList: return "softlist";
        case ListFormat::kLogiqx: return "logiqx";
        case ListFormat::kClrMamePro: return "clrmamepro";
        case ListFormat::kUnknown: break;
    }
    return "unknown";
}

const char* DumpStatusName(DumpStatus status) {
    switch (status) {
        case DumpStatus::kGood: return "good";
        case DumpStatus::kBadDump: return "baddump";
        case DumpStatus::kNoDump: return "nodump";
    }
    return "good";
}

// Only XML is told by its root element; text that does not start with < must open with one of the
// known block words. Empty text, or nothing but spaces, is kUnknown.
ListFormat DetectListFormat(const char* text, size_t length) {
    size_t at = 0;
    // A byte-order mark, and the space before the first word.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        at = 3;
    }
    while (at < length && IsSpace(text[at])) {
        ++at;
    }
    if (at < length && text[at] == '<') {
        // The root element decides: the first element that is no declaration,
        // comment or processing instruction.
        for (size_t i = at; i + 1 < length; ++i) {
            if (text[i] != '<' || text[i + 1] == '?' || text[i + 1] == '!') {
                continue;
            }
            const char* name = text + i + 1;
            const size_t left = length - i - 1;
            if (left >= 12 && std::memcmp(name, "softwarelist", 12) == 0) {
                return ListFormat::kSoftwareList;
            }
            if (left >= 8 && std::memcmp(name, "datafile", 8) == 0) {
                return ListFormat::kLogiqx;
            }
            return ListFormat::kUnknown;
        }
        return ListFormat::kUnknown;
    }
    static const char* const kOpenings[] = {"clrmamepro", "game", "machine", "resource"};
    for (const char* opening : kOpenings) {
        const size_t n = std::strlen(opening);
        // The word must end where the opening does, at a space, a parenthesis or the end of the
        // text: "game (" and "game(" match, "gamepad (" does not.
        if (length - at >= n && std::memcmp(text + at, opening, n) == 0 &&
            (length - at == n || IsSpace(text[at + n]) || text[at + n] == '(')) {
            return ListFormat::kClrMamePro;
        }
    }
    return ListFormat::kUnknown;
}

bool SetRomField(CatalogEntry* entry, const std::string& key, const std::string& value, std::string* why) {
    if (key == "name") {
        entry->rom = value;
    } else if (key == "size") {
        if (!ParseSize(value, &entry->size)) {
            *why = "the size \"" + value.substr(0, 32) + "\" is no number of bytes";
            return false;
        }
        entry->hasSize = true;
    } else if (key == "crc") {
        uint8_t bytes[4];
        if (!ParseHex(value, bytes, 4)) {
            *why = "the crc \"" + value.substr(0, 32) + "\" is not 8 hex digits";
            return false;
        }
        // The digits are read with the highest byte first, so "89abcdef" becomes 0x89abcdef.
        entry->crc = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                     static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
        entry->hasCrc = true;
    } else if (key == "sha1" || key == "d88datasha1") {
        const bool data = key == "d88datasha1";
        // The digits go straight into the entry, and the flag is set only after all 20 bytes
        // parsed. The bytes of a hash mean nothing while its flag is false.
        if (!ParseHex(value, data ? entry->dataSha1.data() : entry->sha1.data(), 20)) {
            *why = "the " + key + " \"" + value.substr(0, 48) + "\" is not 40 hex digits";
            return false;
        }
        (data ? entry->hasDataSha1 : entry->hasSha1) = true;
    } else if (key == "status") {
        // Any status other than the two named, such as "verified", counts as good.
        entry->status = value == "baddump" ? DumpStatus::kBadDump : value == "nodump" ? DumpStatus::kNoDump : DumpStatus::kGood;
    }
    return true;
}

// Call this once all fields of the entry are set, since the status decides whether a size and a
// hash are needed at all.
bool RomIsComplete(const CatalogEntry& entry, std::string* why) {
    if (entry.rom.empty()) {
        *why = "a rom without a name";
        return false;
    }
    if (entry.status == DumpStatus::kNoDump) {
        return true;
    }
    if (!entry.hasSize) {
        *why = "the rom \"" + entry.rom.substr(0, 64) + "\" has no size";
        return false;
    }
    if (!entry.hasCrc && !entry.hasSha1) {
        *why = "the rom \"" + entry.rom.substr(0, 64) + "\" has neither crc nor sha1";
        return false;
    }
    return true;
}

bool ReadListText(const char* name, const char* text, size_t length, Catalog* catalog, ListError* error) {
    // The entries get the index their list will have once its name is added below. The two agree
    // only because the name is added after a successful read and nothing else adds a list in
    // between.
    const int list = static_cast<int>(catalog->lists.size());
    const size_t kept = catalog->entries.size();
    bool ok = false;
    switch (DetectListFormat(text, length)) {
        case ListFormat::kSoftwareList:
        case ListFormat::kLogiqx: ok = ReadXmlList(text, length, list, catalog, error); break;
        case ListFormat::kClrMamePro: ok = ReadClrMamePro(text, length, list, catalog, error); break;
        case ListFormat::kUnknown:
            *error = {1, "not a software list, a Logiqx XML dat or a ClrMamePro dat"};
            break;
    }
    if (!ok) {
        // Nothing of a list with an error is kept: no verdict rests on part of it.
        catalog->entries.resize(kept);
        return false;
    }
    catalog->lists.push_back(name);
    return true;
}

bool ReadList(const char* path, Catalog* catalog, ListError* error) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        *error = {0, std::strerror(errno)};
        return false;
    }
    std::string text;
    char piece[1 << 16];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
        text.append(piece, got);
    }
    // The error state has to be asked for before the file is closed. A read that failed midway
    // also ends the loop above, and its partial text must not be parsed as a whole list.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = {0, "cannot be read"};
        return false;
    }
    return ReadListText(path, text.data(), text.size(), catalog, error);
}

// An entry is filed under each hash it has, so it can be in all three maps or in none. A CRC
// without a size is left out, because lookups by CRC need both. Entries with the same hash share
// one vector, in catalog order.
CatalogIndex::CatalogIndex(const Catalog& catalog) {
    for (size_t i = 0; i < catalog.entries.size(); ++i) {
        const CatalogEntry& e = catalog.entries[i];
        const int index = static_cast<int>(i);
        if (e.hasSha1) {
            sha1s[Key(e.sha1.data(), e.sha1.size())].push_back(index);
        }
        if (e.hasCrc && e.hasSize) {
            crcs[CrcKey(e.crc, e.size)].push_back(index);
        }
        if (e.hasDataSha1) {
            dataSha1s[Key(e.dataSha1.data(), e.dataSha1.size())].push_back(index);
        }
    }
}

const std::vector<int>* CatalogIndex::BySha1(const Sha1Bytes& sha1) const { return Find(sha1s, Key(sha1.data(), sha1.size())); }

const std::vector<int>* CatalogIndex::ByCrc(uint32_t crc, uint64_t size) const { return Find(crcs, CrcKey(crc, size)); }

const std::vector<int>* CatalogIndex::ByDataSha1(const Sha1Bytes& sha1) const {
    return Find(dataSha1s, Key(sha1.data(), sha1.size()));
}
