// The program under test. By default the build's own binary; DORVAK_BIN names
// another (DORVAK_LS_BIN for d88ls), DORVAK_LAUNCHER a command to run it
// through (words split at spaces, e.g. "wine"), and DORVAK_TARGET=windows
// says it is a Windows build, whose console text ends lines in CR LF.
#pragma once

#include <string>
#include <vector>

#include "test_files.h"

// The command that runs the program under test with `args`: the launcher's
// words, the binary, the arguments.
std::vector<std::string> ProgramCommand(const std::string& envBinary, const std::string& builtIn,
                                        const std::vector<std::string>& args);

RunResult RunProgram(const std::string& envBinary, const std::string& builtIn,
                     const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env = {}, const Stdout& out = kCapturedStdout,
                     RunAs as = RunAs::kTestUser);

bool TargetIsWindows();

// Console text as the target writes it: "\n" becomes "\r\n" on Windows.
std::string ConsoleText(const std::string& text);
// And back: "\r\n" becomes "\n".
std::string FromConsoleText(const std::string& text);
