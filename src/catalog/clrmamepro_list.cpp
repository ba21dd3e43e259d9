// ClrMamePro text dats: blocks of `key value` pairs in parentheses,
// `game ( name "..." description "..." rom ( name "..." size N crc H ... ) )`,
// values bare words or quoted strings. Blocks of other kinds, and keys that
// are not looked up, are passed over whole.
#include <cstring>

#include "catalog.h"

namespace {

// A word's text comes without its quotes, so a quoted key reads the same as a bare one. The other
// kinds have empty text, and the line is where the token starts.
struct Token {
    enum Kind { kEnd, kOpen, kClose, kWord } kind;
    std::string text;
    int line;
};

// Walks the text in place without copying it, so the text must outlive this object.
class Tokens {
public:
    Tokens(const char* text, size_t length) : at(text), end(text + length) {}

    // The next token; false, with why, for a quote that never closes or a
    // value longer than kMaxListValue.
    bool Next(Token* token, std::string* why) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) {
            // Only \n counts as a new line, so \r\n adds one and not two.
            line += *at == '\n';
            ++at;
        }
        *token = {Token::kEnd, "", line};
        if (at == end) {
            return true;
        }
        if (*at == '(' || *at == ')') {
            token->kind = *at++ == '(' ? Token::kOpen : Token::kClose;
            return true;
        }
        token->kind = Token::kWord;
        if (*at == '"') {
            // The next quote closes the value, whatever stands before it: there are no escapes. An
            // empty pair of quotes is still a word, with empty text.
            const char* close = static_cast<const char*>(std::memchr(at + 1, '"', static_cast<size_t>(end - at - 1)));
            if (close == nullptr) {
                *why = "a quoted value that never closes";
                return false;
            }
            token->text.assign(at + 1, close);
            // A quoted value may span lines. Its newlines are counted here, since the jump past
            // the closing quote would otherwise leave later tokens with line numbers that are too
            // low.
            for (const char* p = at; p < close; ++p) {
                line += *p == '\n';
            }
            at = close + 1;
        } else {
            const char* start = at;
            while (at < end && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n' && *at != '(' && *at != ')') {
                ++at;
            }
            token->text.assign(start, at);
        }
        if (token->text.size() > kMaxListValue) {
            *why = "a value longer than " + std::to_string(kMaxListValue) + " bytes";
            return false;
        }
        return true;
    }

private:
    const char* at;
    const char* end;
    int line = 1;
};

// A descent through the blocks, one method for each level, all drawing on the same tokens. A
// method that returns false has left the line and reason here, and its callers return at once.
// Entries added before the failure stay in the catalog for ReadListText to remove.
struct Parse {
    Tokens tokens;
    Catalog* catalog;
    int list;
    int line = 1;
    std::string why;

    bool Fail(const Token& token, const std::string& reason) {
        line = token.line;
        why = reason;
        return false;
    }

    bool Next(Token* token) {
        if (!tokens.Next(token, &why)) {
            line = token->line;
            return false;
        }
        return true;
    }

    // Passes over the rest of a block whose "(" was just read.
    bool SkipBlock(const Token& opened) {
        // The depth starts at 1 for the parenthesis already read. In "( a ( b ) c )" it goes to 2
        // at the inner one, back to 1, and ends the loop at 0 on the last.
        for (int depth = 1; depth > 0;) {
            Token token;
            if (!Next(&token)) {
                return false;
            }
            if (token.kind == Token::kEnd) {
                return Fail(opened, "a block that never closes");
            }
            depth += token.kind == Token::kOpen ? 1 : token.kind == Token::kClose ? -1 : 0;
        }
        return true;
    }

    // A value after a key: a word, or a block passed over.
    bool Value(const Token& key, Token* value) {
        if (!Next(value)) {
            return false;
        }
        // The value keeps the kind kOpen after its block is skipped, which is how Rom knows that
        // there is no word to set.
        if (value->kind == Token::kOpen) {
            return SkipBlock(*value);
        }
        // A closing parenthesis or the end of the text lands here, as in "( name )", and the error
        // is given at the key's line.
        if (value->kind != Token::kWord) {
            return Fail(key, "the key " + key.text + " has no value");
        }
        return true;
    }

    // Builds the entry locally and adds it only when its block has closed and it is complete. The
    // fields may come in any order, so completeness is checked after the last one.
    bool Rom(const Token& opened, const std::string& software, const std::string& description) {
        CatalogEntry entry;
        entry.list = list;
        entry.line = opened.line;
        entry.software = software;
        entry.description = description;
        for (;;) {
            Token key;
            if (!Next(&key)) {
                return false;
            }
            if (key.kind == Token::kClose) {
                break;
            }
            // Reached at the end of the text, and also for an opening parenthesis where a key
            // should be.
            if (key.kind != Token::kWord) {
                return Fail(opened, "a rom block that never closes");
            }
            Token value;
            if (!Value(key, &value)) {
                return false;
            }
            if (value.kind == Token::kWord && !SetRomField(&entry, key.text, value.text, &why)) {
                // SetRomField gives only the reason, so the line is set here, to that of the key.
                line = key.line;
                return false;
            }
        }
        if (!RomIsComplete(entry, &why)) {
            line = opened.line;
            return false;
        }
        catalog->entries.push_back(entry);
        return true;
    }

    // Each rom copies the name and description read so far in its block; ones that follow the rom
    // do not reach it.
    bool Game(const Token& opened) {
        std::string software;
        std::string description;
        for (;;) {
            Token key;
            if (!Next(&key)) {
                return false;
            }
            if (key.kind == Token::kClose) {
                return true;
            }
            if (key.kind != Token::kWord) {
                return Fail(opened, "a game block that never closes");
            }
            // This comes before the general case because Value would pass over the rom's block
            // unread.
            if (key.text == "rom") {
                Token open;
                if (!Next(&open)) {
                    return false;
                }
                if (open.kind != Token::kOpen) {
                    return Fail(key, "rom is not followed by (");
                }
                if (!Rom(open, software, description)) {
                    return false;
                }
                continue;
            }
            Token value;
            if (!Value(key, &value)) {
                return false;
            }
            if (key.text == "name") {
                software = value.text;
            } else if (key.text == "description") {
                description = value.text;
            }
        }
    }

    // The text ends well only between blocks; an end inside one is an error of the method that
    // reads it. Text with no blocks at all succeeds and adds nothing.
    bool All() {
        for (;;) {
            Token kind;
            if (!Next(&kind)) {
                return false;
            }
            if (kind.kind == Token::kEnd) {
                return true;
            }
            if (kind.kind != Token::kWord) {
                return Fail(kind, "a block without a kind");
            }
            Token open;
            if (!Next(&open)) {
                return false;
            }
            if (open.kind != Token::kOpen) {
                return Fail(kind, kind.text + " is not followed by (");
            }
            // These three kinds hold roms and are read alike. Any other block, such as the
            // clrmamepro header, is skipped, though its parentheses must still balance.
            const bool game = kind.text == "game" || kind.text == "machine" || kind.text == "resource";
            if (!(game ? Game(open) : SkipBlock(open))) {
                return false;
            }
        }
    }
};

}  // namespace

bool ReadClrMamePro(const char* text, size_t length, int list, Catalog* catalog, ListError* error) {
    Parse parse = {Tokens(text, length), catalog, list, 1, ""};
    if (!parse.All()) {
        *error = {parse.line, parse.why};
        return false;
    }
    return true;
}
