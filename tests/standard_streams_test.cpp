// The console rules both programs share: how a path is shown, and which
// locale says whether the console reads UTF-8. The tests of each program's
// command line check once that it goes by them.
#include "standard_streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ShownPath, EscapesWhatATerminalWouldNotShow) {
    std::string escapedControls;
    for (int i = 0; i < 98304; ++i) {
        escapedControls += "\\x01";
    }
    struct Case {
        const char* what;
        std::string path;
        bool utf8;
        std::string shown;
    };
    const Case cases[] = {
        {"plain ASCII", "dir/a b-~.d88", false, "dir/a b-~.d88"},
        {"controls, quote and backslash", "a\x1B[31m\nb\\\"", true, "a\\x1B[31m\\x0Ab\\\""},
        {"the ends of printable ASCII", "\x1F \x7E\x7F", true, "\\x1F ~\\x7F"},
        {"Japanese, on a UTF-8 console", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88", true,
         "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88"},
        {"Japanese, on another console", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.d88", false,
         "\\xE3\\x82\\xB2\\xE3\\x83\\xBC\\xE3\\x83\\xA0.d88"},
        {"a cut sequence and a byte no UTF-8 has", "\xE3\x82-\xFF", true, "\\xE3\\x82-\\xFF"},
        // Controls a UTF-8 terminal obeys: CSI (U+009B), NEL (U+0085), a
        // right-to-left override (U+202E) and an isolate (U+2066), and the
        // ends of each range (U+0080, U+009F, U+202A, U+2069); the
        // characters just outside them (U+00A0, U+2029, U+206A) are shown.
        {"controls in UTF-8",
         "a\xC2\x9B" "b\xC2\x85" "c\xE2\x80\xAE" "d\xE2\x81\xA6" "e\xC2\xA0" "f\xE2\x81\xA9" "g\xE2\x81\xAA"
         "h\xE2\x80\xAA" "i\xE2\x80\xA9" "j\xC2\x80" "k\xC2\x9F",
         true,
         "a\\xC2\\x9Bb\\xC2\\x85c\\xE2\\x80\\xAEd\\xE2\\x81\\xA6e\xC2\xA0" "f\\xE2\\x81\\xA9g\xE2\x81\xAA"
         "h\\xE2\\x80\\xAAi\xE2\x80\xA9" "j\\xC2\\x80k\\xC2\\x9F"},
        {"a surrogate and an overlong form", "s\xED\xA0\x80o\xC0\xAF", true, "s\\xED\\xA0\\x80o\\xC0\\xAF"},
        {"past U+10FFFF, and U+10FFFF", "p\xF4\x90\x80\x80" "q\xF4\x8F\xBF\xBF", true,
         "p\\xF4\\x90\\x80\\x80q\xF4\x8F\xBF\xBF"},
        // Up to 393,216 characters (the longest Windows path, 32,768 units of
        // three bytes, each byte escaped): of 131,000 control bytes, the first 98,304.
        {"a path longer than any", std::string(131000, '\x01'), true, escapedControls},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownPath(c.path.c_str(), c.utf8), c.shown) << c.what;
    }
}

// A path in a field of a tab-separated line doubles its backslashes, so that
// paths the plain form shows alike are told apart.
TEST(ShownPath, AFieldTellsEveryPathApart) {
    struct Case {
        std::string path;
        std::string field;
    };
    const Case cases[] = {
        {"a\tb.d88", "a\\x09b.d88"},
        {"a\\x09b.d88", "a\\\\x09b.d88"},
        {"C:\\disks\\a.d88", "C:\\\\disks\\\\a.d88"},
        {"plain/a.d88", "plain/a.d88"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownPath(c.path.c_str(), true, PathForm::kField), c.field) << c.path;
    }
}

TEST(Locale, ItsNameSaysWhetherItIsUtf8) {
    struct Case {
        const char* name;
        bool utf8;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", true},        {"ja_JP.utf8", true},        {"xx_NOWHERE.Utf-8@euro", true},
        {"C.UTF-8", true},            {"ja_JP.SJIS", false},       {"ja_JP", false},
        {"xx_NOWHERE.utf16", false},  {"xx_NOWHERE.UTF-8x", false}, {"xx_NOWHERE.UTF_8", false},
        {"xx.utf", false},            {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleNameSaysUtf8(c.name), c.utf8) << c.name;
    }
}

TEST(Locale, LcAllThenLcCtypeThenLangDecide) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        const char* deciding;
    };
    const Case cases[] = {
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", "C"},
        {"", "C", "C.UTF-8", "C"},
        {nullptr, "C", "C.UTF-8", "C"},
        {"", "", "C.UTF-8", "C.UTF-8"},
        {nullptr, nullptr, "ja_JP.SJIS", "ja_JP.SJIS"},
        {"", "", "", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const Case& c : cases) {
        const char* const values[] = {c.lcAll, c.lcCtype, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i] == nullptr) {
                unsetenv(variables[i]);
            } else {
                setenv(variables[i], values[i], 1);
            }
        }
        EXPECT_STREQ(CharacterLocaleName(), c.deciding)
            << (c.lcAll ? c.lcAll : "unset") << " / " << (c.lcCtype ? c.lcCtype : "unset") << " / "
            << (c.lang ? c.lang : "unset");
    }
}

}  // namespace
