// One list of each format, as the catalog reads it: the input follows the
// opening of its format (none for a ClrMamePro dat, which opens itself), so
// that each target spends its inputs on that format's parser. A list read
// whole keeps only complete entries; one with an error keeps none, and says
// on which line, within the list.
//
// Inputs up to 4 KiB (-max_len in fuzz/fuzz.sh): room for several entries,
// a comment and a declaration; the parsers' bounds (kMaxListValue) are
// reached by a value of 4 KiB, which the input bound allows too.
#include <cstring>
#include <string>

#include "catalog.h"
#include "fuzz_support.h"

#ifndef LIST_OPENING
#define LIST_OPENING ""
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = std::string(LIST_OPENING) + std::string(reinterpret_cast<const char*>(data), size);
    Catalog catalog;
    catalog.lists.push_back("earlier");
    catalog.entries.push_back(CatalogEntry{0, 1, "kept", "", "", "kept.d88"});
    ListError error = {0, ""};
    const bool read = ReadListText("fuzzed", text.data(), text.size(), &catalog, &error);
    // An earlier list's entries stay, whatever this one holds.
    FUZZ_CHECK(!catalog.entries.empty() && catalog.entries[0].software == "kept");
    if (!read) {
        FUZZ_CHECK(catalog.entries.size() == 1 && catalog.lists.size() == 1);
        FUZZ_CHECK(!error.why.empty() && error.line >= 0);
        // Lines end in LF, CR LF or CR alone, as XML counts them.
        int lines = 1;
        for (size_t i = 0; i < text.size(); ++i) {
            lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        }
        FUZZ_CHECK(error.line <= lines);
        return 0;
    }
    FUZZ_CHECK(catalog.lists.size() == 2);
    for (size_t i = 1; i < catalog.entries.size(); ++i) {
        const CatalogEntry& entry = catalog.entries[i];
        std::string why;
        FUZZ_CHECK(entry.list == 1 && RomIsComplete(entry, &why));
        FUZZ_CHECK(entry.rom.size() <= kMaxListValue && entry.description.size() <= kMaxListValue);
    }
    const CatalogIndex index(catalog);
    (void)index;
    return 0;
}
