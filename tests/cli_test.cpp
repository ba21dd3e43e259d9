// The command line of dorvak: argument count, an image that can't be opened,
// and the open-failure message in either console encoding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "dorvak/version.h"
#include "program.h"

namespace {

RunResult Dorvak(const std::vector<std::string>& args, const std::string& cwd,
                 const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return RunProgram("DORVAK_BIN", DORVAK_BUILT_BINARY, args, cwd, env);
}

const std::string kUsage = "Usage: dorvak [d88file]\n";
const std::string kShiftJis =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";
const std::string kUtf8 = "ファイルをオープンできません.\n";

TEST(CommandLine, WrongArgumentCountPrintsUsage) {
    ImageFile image(StandardDisk(2).Build());
    const std::vector<std::vector<std::string>> cases = {
        {},
        {image.Path(), image.Path()},
        {image.Path(), "extra"},
        {"--"},
        {"--", image.Path(), "extra"},
    };
    for (const auto& args : cases) {
        TempDir work;
        RunResult run = Dorvak(args, work.Path());
        EXPECT_EQ(run.status, 1) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, ConsoleText(kUsage));
        EXPECT_TRUE(work.List().empty());
    }
}

// --help and --version answer on standard output; an image of that name is
// reached as ./--help or after --, which ends the options.
TEST(CommandLine, HelpAndVersion) {
    TempDir work;
    WriteFile(work.File("--help"), StandardDisk(80).Build());
    WriteFile(work.File("-x.d88"), StandardDisk(80).Build());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string outStart;  // standard output starts so
        bool cuts;             // the fifteen files were cut
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: dorvak [d88file]\nCuts fifteen files", false},
        {{"--version"}, 0, "dorvak " DORVAK_VERSION_STRING "\n", false},
        {{"./--help"}, 0, "cutting ... DRIVER\n", true},
        {{"--", "--help"}, 0, "cutting ... DRIVER\n", true},
        {{"--", "-x.d88"}, 0, "cutting ... DRIVER\n", true},
    };
    for (const Case& c : cases) {
        for (const std::string& name : work.List()) {
            if (name != "--help" && name != "-x.d88") {
                std::remove(work.File(name).c_str());
            }
        }
        const RunResult run = Dorvak(c.args, work.Path());
        EXPECT_EQ(run.status, c.status) << c.args[0];
        const std::string outStart = ConsoleText(c.outStart);
        EXPECT_EQ(run.out.substr(0, outStart.size()), outStart) << c.args[0];
        EXPECT_EQ(run.err, "") << c.args[0];
        EXPECT_EQ(work.List().size(), c.cuts ? 17u : 2u) << c.args[0];
    }
    const RunResult help = Dorvak({"--help"}, work.Path());
    EXPECT_NE(help.out.find("man dorvak"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status: 0 when every file was cut whole"), std::string::npos);
    EXPECT_NE(help.out.find("; 1 when the image cannot be opened"), std::string::npos);
}

TEST(CommandLine, HelpThatCannotBeWrittenFails) {
    if (TargetIsWindows() || access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/full";
    }
    for (const char* what : {"help", "version"}) {
        TempDir work;
        const RunResult run = RunProgram("DORVAK_BIN", DORVAK_BUILT_BINARY, {std::string("--") + what}, work.Path(), {},
                                         Stdout{Stdout::kToFile, "/dev/full"});
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.err, std::string("dorvak: cannot write the ") + what + ": No space left on device\n");
    }
}

// The open-failure message is in the console's encoding, as the locale
// rule decides it: UTF-8, or Shift-JIS bytes. Windows consoles are code
// page 932 whatever the environment says.
TEST(CommandLine, ImageThatCannotBeOpened) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        std::string message;
        bool posixOnly = false;
    };
    const Case cases[] = {
        {{{"LC_ALL", "C"}}, kShiftJis},
        {{{"LC_ALL", "POSIX"}}, kShiftJis},
        {{{"LC_ALL", "C.UTF-8"}}, TargetIsWindows() ? kShiftJis : kUtf8},
        // LC_CTYPE before LANG.
        {{{"LC_ALL", ""}, {"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, kShiftJis, true},
        // A locale named but not installed, as on a minimal system, by its name.
        {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "ja_JP.UTF-8"}}, kUtf8, true},
        {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "ja_JP.SJIS"}}, kShiftJis, true},
    };
    for (const Case& c : cases) {
        if (c.posixOnly && TargetIsWindows()) {
            continue;
        }
        const std::string what = c.env.back().first + "=" + c.env.back().second;
        TempDir work;
        RunResult run = Dorvak({"no-such-image.d88"}, work.Path(), c.env);
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err, ConsoleText(c.message)) << what;
        EXPECT_TRUE(work.List().empty()) << what;
    }
}

// On a terminal the sentence is text: a UTF-8 one shows it, and so does a
// Windows console of a code page other than 932 (under Wine, a terminal of
// LANG=C.UTF-8 is one of code page 65001), which is written the text itself.
TEST(CommandLine, ImageThatCannotBeOpenedOnATerminal) {
    TempDir work;
    if (access("/usr/bin/script", X_OK) != 0 || ::Run({"script", "-qec", "true", "/dev/null"}, work.Path()).status != 0) {
        GTEST_SKIP() << "needs script(1) and a terminal it can make";
    }
    std::string command;
    for (const std::string& word : ProgramCommand("DORVAK_BIN", DORVAK_BUILT_BINARY, {"no-such-image.d88"})) {
        command += "'" + word + "' ";
    }
    const RunResult run =
        RunCommand({"script", "-qec", command, "/dev/null"}, work.Path(), {{"LC_ALL", "C.UTF-8"}, {"LANG", "C.UTF-8"}});
    EXPECT_EQ(run.status, 1);
    const std::string sentence = kUtf8.substr(0, kUtf8.size() - 1);
    EXPECT_NE(run.out.find(sentence), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(kShiftJis.substr(0, 8)), std::string::npos) << run.out;
    EXPECT_TRUE(work.List().empty());
}

}  // namespace
