// The catalog: the entries of the lists collectors check their disks
// against (MAME software lists, Logiqx XML dats and ClrMamePro text dats),
// each a file of a software or game with its size and hashes, read into one
// model whatever the list's format, and looked up by hash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The build says whether it links expat, the XML parser; without a word, it
// does not, and reads no XML list.
#ifndef DORVAK_WITH_EXPAT
#define DORVAK_WITH_EXPAT 0
#endif

// A list's format, told apart by its content.
enum class ListFormat { kUnknown, kSoftwareList, kLogiqx, kClrMamePro };
// "softlist", "logiqx", "clrmamepro"; "unknown".
const char* ListFormatName(ListFormat format);

// Whether a list marks the dump as good, bad or missing.
enum class DumpStatus { kGood, kBadDump, kNoDump };
// "good", "baddump", "nodump".
const char* DumpStatusName(DumpStatus status);

using Sha1Bytes = std::array<uint8_t, 20>;

// One file of one software: where the list has it, its size, CRC32 and
// SHA-1, and the data hash of its disk (a member the project's own dats
// write: d88datasha1 in Logiqx and ClrMamePro, the feature d88_data_sha1 of
// a software list's part).
struct CatalogEntry {
    int list;  // index in Catalog::lists
    int line;  // where the list gives it
    std::string software;
    std::string description;
    std::string part;  // the software list's part; empty elsewhere
    std::string rom;
    bool hasSize = false;
    uint64_t size = 0;
    bool hasCrc = false;
    uint32_t crc = 0;
    bool hasSha1 = false;
    Sha1Bytes sha1 = {};
    bool hasDataSha1 = false;
    Sha1Bytes dataSha1 = {};
    DumpStatus status = DumpStatus::kGood;
};

// The most bytes of one attribute or value a list may give; a longer one is
// an error in the list.
constexpr size_t kMaxListValue = 4096;

// Why a list could not be read: the line and what was wrong there (line 0
// when the file itself could not be read).
struct ListError {
    int line;
    std::string why;
};

struct Catalog {
    std::vector<std::string> lists;  // the lists' paths, as given
    std::vector<CatalogEntry> entries;
};

// The format of a list from its first bytes.
ListFormat DetectListFormat(const char* text, size_t length);

// Reads the list at `path` into `catalog`. False, with the reason, when it
// cannot be read or has an error anywhere: then no entry of it is kept.
bool ReadList(const char* path, Catalog* catalog, ListError* error);

// The same for a list held in memory; `name` is what the catalog calls it.
bool ReadListText(const char* name, const char* text, size_t length, Catalog* catalog, ListError* error);

// The entries of a catalog by hash: by SHA-1, by CRC32 and size, and by
// data hash, each giving the indices of its entries in list order.
class CatalogIndex {
public:
    explicit CatalogIndex(const Catalog& catalog);
    const std::vector<int>* BySha1(const Sha1Bytes& sha1) const;
    const std::vector<int>* ByCrc(uint32_t crc, uint64_t size) const;
    const std::vector<int>* ByDataSha1(const Sha1Bytes& sha1) const;

private:
    std::unordered_map<std::string, std::vector<int>> sha1s;
    std::unordered_map<std::string, std::vector<int>> crcs;
    std::unordered_map<std::string, std::vector<int>> dataSha1s;
};

// Sets the field `key` of a list's file entry from its text, as every format
// spells it: name, size, crc, sha1, status and d88datasha1 (other keys, md5
// among them, are not looked up and are left). False, with why, for a value
// that is not of its field's form.
bool SetRomField(CatalogEntry* entry, const std::string& key, const std::string& value, std::string* why);
// What a list's file entry must have: a name, and a size and hash unless it
// is not dumped. False, with why, when it lacks one.
bool RomIsComplete(const CatalogEntry& entry, std::string* why);

// The two formats' readers, for ReadListText.
bool ReadXmlList(const char* text, size_t length, int list, Catalog* catalog, ListError* error);
bool ReadClrMamePro(const char* text, size_t length, int list, Catalog* catalog, ListError* error);
