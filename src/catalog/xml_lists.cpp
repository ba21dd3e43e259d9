// MAME software lists and Logiqx XML dats, parsed with expat. A list that
// declares an entity, or gives a value longer than kMaxListValue, is refused
// as a whole, as is one that is not well-formed.
#include <cstring>

#include "catalog.h"

#if DORVAK_WITH_EXPAT
#include <expat.h>

namespace {

// The state of one parse. ReadXmlList keeps it on its stack and gives expat its address as user
// data, so the callbacks all work on the same object. The strings hold what was last seen of the
// enclosing set and part, which AddRom copies into each entry.
struct XmlReader {
    XML_Parser parser;
    Catalog* catalog;
    int list;
    ListFormat format;
    std::vector<std::string> open;  // the elements open, outermost first
    std::string software;
    std::string description;
    std::string part;
    bool inDescription = false;
    std::string text;
    size_t partFirst = 0;  // the first entry of the part open
    bool partHasData = false;
    Sha1Bytes partData = {};
    // Set when a callback refuses the list; line and why have a meaning only then. ReadXmlList
    // uses it to tell a refusal from an error of expat's own.
    bool failed = false;
    int line = 0;
    std::string why;
};

int Line(const XmlReader& reader) { return static_cast<int>(XML_GetCurrentLineNumber(reader.parser)); }

void Fail(XmlReader& reader, const std::string& why) {
    // Expat may still make some calls after XML_StopParser, such as the end of an empty element,
    // so only the first reason and its line are kept.
    if (!reader.failed) {
        reader.failed = true;
        reader.line = Line(reader);
        reader.why = why;
    }
    XML_StopParser(reader.parser, XML_FALSE);
}

// Start pushes an element only after it has dealt with it, so there the back of the stack is the
// element around it, not the element itself.
bool Parent(const XmlReader& reader, const char* name) { return !reader.open.empty() && reader.open.back() == name; }

const char* Attribute(const XML_Char** attributes, const char* name) {
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) {
            return attributes[i + 1];
        }
    }
    return nullptr;
}

// A software list's part or a Logiqx game's file: an entry of the catalog.
void AddRom(XmlReader& reader, const XML_Char** attributes) {
    // Pieces of one file that continue or fill an earlier one are no file of their own.
    if (Attribute(attributes, "loadflag") != nullptr && Attribute(attributes, "name") == nullptr) {
        return;
    }
    CatalogEntry entry;
    entry.list = reader.list;
    entry.line = Line(reader);
    entry.software = reader.software;
    // The entry takes the values gathered so far: a description that closes after this rom does
    // not reach it.
    entry.description = reader.description;
    entry.part = reader.part;
    std::string why;
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        if (!SetRomField(&entry, attributes[i], attributes[i + 1], &why)) {
            Fail(reader, why);
            return;
        }
    }
    if (!RomIsComplete(entry, &why)) {
        Fail(reader, why);
        return;
    }
    reader.catalog->entries.push_back(entry);
}

void XMLCALL Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    XmlReader& reader = *static_cast<XmlReader*>(data);
    // Checked before the element's name is looked at, so the limit holds for ignored elements too.
    // A value of exactly kMaxListValue bytes passes.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        if (std::strlen(attributes[i + 1]) > kMaxListValue) {
            Fail(reader, std::string("the attribute ") + attributes[i] + " of <" + name + "> is longer than " +
                             std::to_string(kMaxListValue) + " bytes");
            return;
        }
    }
    const std::string element = name;
    const bool software = reader.format == ListFormat::kSoftwareList;
    if ((software && element == "software") ||
        (!software && (element == "game" || element == "machine" || element == "software"))) {
        const char* title = Attribute(attributes, "name");
        reader.software = title != nullptr ? title : "";
        reader.description.clear();
        reader.part.clear();
    } else if (element == "description" && (Parent(reader, "software") || Parent(reader, "game") || Parent(reader, "machine"))) {
        // The parent test keeps out the description in a dat's header, which WriteLogiqx writes
        // too.
        reader.inDescription = true;
        reader.text.clear();
    } else if (software && element == "part") {
        const char* title = Attribute(attributes, "name");
        reader.part = title != nullptr ? title : "";
        reader.partFirst = reader.catalog->entries.size();
        reader.partHasData = false;
    } else if (software && element == "feature" && Parent(reader, "part")) {
        const char* feature = Attribute(attributes, "name");
        const char* value = Attribute(attributes, "value");
        if (feature != nullptr && std::strcmp(feature, "d88_data_sha1") == 0) {
            // A scratch entry, so that the feature's value passes the same SetRomField check as a
            // rom's d88datasha1 attribute. The hash is only noted here and set on the entries in
            // End, so the feature may stand before or after the part's roms.
            CatalogEntry probe;
            std::string why;
            if (value == nullptr || !SetRomField(&probe, "d88datasha1", value, &why)) {
                Fail(reader, value == nullptr ? "the feature d88_data_sha1 has no value" : why);
                return;
            }
            reader.partHasData = true;
            reader.partData = probe.dataSha1;
        }
    } else if (element == "rom" && ((software && Parent(reader, "dataarea")) || (!software && !reader.open.empty() &&
                                                                                 reader.open.back() != "header"))) {
        // A software list's rom counts only directly inside a dataarea; in the other formats it
        // counts inside any element but header.
        AddRom(reader, attributes);
    }
    reader.open.push_back(element);
}

void XMLCALL End(void* data, const XML_Char* name) {
    XmlReader& reader = *static_cast<XmlReader*>(data);
    // A refusal in Start returns before the push, and expat can still report that element's end,
    // so the stack may be empty here.
    if (!reader.open.empty()) {
        reader.open.pop_back();
    }
    const std::string element = name;
    if (element == "description" && reader.inDescription) {
        reader.inDescription = false;
        reader.description = reader.text;
    } else if (element == "part" && reader.partHasData) {
        // These are the entries added since the part opened: with 5 in the catalog at that time
        // and 2 roms in the part, indexes 5 and 6 get the hash, which replaces one a rom gave
        // itself.
        for (size_t i = reader.partFirst; i < reader.catalog->entries.size(); ++i) {
            reader.catalog->entries[i].hasDataSha1 = true;
            reader.catalog->entries[i].dataSha1 = reader.partData;
        }
    }
}

void XMLCALL Text(void* data, const XML_Char* text, int length) {
    XmlReader& reader = *static_cast<XmlReader*>(data);
    if (!reader.inDescription) {
        return;
    }
    if (reader.text.size() + static_cast<size_t>(length) > kMaxListValue) {
        Fail(reader, "a description is longer than " + std::to_string(kMaxListValue) + " bytes");
        return;
    }
    reader.text.append(text, static_cast<size_t>(length));
}

// Entities other than XML's own are refused: a list has no need of them,
// and they can make a small list expand without bound.
void XMLCALL Entity(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                    const XML_Char*, const XML_Char*) {
    XmlReader& reader = *static_cast<XmlReader*>(data);
    Fail(reader, std::string("the list declares an entity (") + name + "), which lists do not");
}

}  // namespace

bool ReadXmlList(const char* text, size_t length, int list, Catalog* catalog, ListError* error) {
    XmlReader reader;
    reader.parser = XML_ParserCreate(nullptr);
    if (reader.parser == nullptr) {
        *error = {0, "no memory to parse it"};
        return false;
    }
    reader.catalog = catalog;
    reader.list = list;
    reader.format = DetectListFormat(text, length);
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, Start, End);
    XML_SetCharacterDataHandler(reader.parser, Text);
    XML_SetEntityDeclHandler(reader.parser, Entity);
    // Fed in pieces that an int can count.
    bool ok = true;
    size_t done = 0;
    // Runs once even for a length of 0, so that expat sees the end of the input and reports the
    // missing root element. A text of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB; only the last
    // is marked final, which makes expat report elements left open.
    do {
        const size_t piece = length - done < (1u << 30) ? length - done : (1u << 30);
        const bool last = done + piece == length;
        ok = XML_Parse(reader.parser, text + done, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
        done += piece;
    } while (ok && done < length);
    if (!ok || reader.failed) {
        // After XML_StopParser expat's own error says only that parsing was aborted, so the reason
        // kept by Fail goes first. The parser's line number has to be read before the parser is
        // freed.
        if (reader.failed) {
            *error = {reader.line, reader.why};
        } else {
            *error = {static_cast<int>(XML_GetCurrentLineNumber(reader.parser)),
                      XML_ErrorString(XML_GetErrorCode(reader.parser))};
        }
        XML_ParserFree(reader.parser);
        return false;
    }
    XML_ParserFree(reader.parser);
    return true;
}
#else
bool ReadXmlList(const char*, size_t, int, Catalog*, ListError* error) {
    *error = {0, "XML lists are not read by this build (it has no XML parser): use a ClrMamePro dat"};
    return false;
}
#endif
