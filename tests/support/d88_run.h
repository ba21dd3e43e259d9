// d88 as its tests run it: the built binary (or DORVAK_D88_BIN, through
// DORVAK_LAUNCHER), its console text read back with "\n" line ends whatever
// the target writes.
#pragma once

#include <string>
#include <vector>

#include "program.h"

inline RunResult D88(const std::vector<std::string>& args, const std::string& cwd, RunAs as = RunAs::kTestUser) {
    RunResult run = RunProgram("DORVAK_D88_BIN", D88_BUILT_BINARY, args, cwd, {}, kCapturedStdout, as);
    if (TargetIsWindows()) {
        run.out = FromConsoleText(run.out);
        run.err = FromConsoleText(run.err);
    }
    return run;
}
