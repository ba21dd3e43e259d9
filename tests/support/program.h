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

// Runs `command` as Run does; a Windows run that Wine's own client lost
// before the program started is made once more.
RunResult RunCommand(const std::vector<std::string>& command, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env = {}, const Stdout& out = kCapturedStdout,
                     RunAs as = RunAs::kTestUser);

// Runs the program under test with `args` (see ProgramCommand), as RunCommand does.
RunResult RunProgram(const std::string& envBinary, const std::string& builtIn,
                     const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env = {}, const Stdout& out = kCapturedStdout,
                     RunAs as = RunAs::kTestUser);

bool TargetIsWindows();

// Console text as the target writes it: "\n" becomes "\r\n" on Windows.
std::string ConsoleText(const std::string& text);
// And back: "\r\n" becomes "\n".
std::string FromConsoleText(const std::string& text);
