// d88ls as its tests run it: the built binary (or DORVAK_LS_BIN, through
// DORVAK_LAUNCHER) in a scratch folder, its console text read back with
// "\n" line ends whatever the target writes, after checking that a Windows
// build ended every line with CR LF.
#pragma once

#include <gtest/gtest.h>

#include "program.h"

inline RunResult D88ls(const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
    TempDir work;
    RunResult run = RunProgram("DORVAK_LS_BIN", D88LS_BUILT_BINARY, args, work.Path(), env);
    if (TargetIsWindows()) {
        for (std::string* text : {&run.out, &run.err}) {
            const std::string console = *text;
            *text = FromConsoleText(console);
            EXPECT_EQ(ConsoleText(*text), console) << "every line ends in CR LF";
        }
    }
    return run;
}
