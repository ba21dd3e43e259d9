#include "program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::vector<std::string> ProgramCommand(const std::string& envBinary, const std::string& builtIn,
                                        const std::vector<std::string>& args) {
    std::vector<std::string> command;
    std::istringstream launcher(Env("DORVAK_LAUNCHER"));
    for (std::string word; launcher >> word;) {
        command.push_back(word);
    }
    std::string binary = Env(envBinary.c_str());
    command.push_back(binary.empty() ? builtIn : binary);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// A copy of the binary that an ordinary user can run: the build tree may lie
// where only its owner can reach it (a clone under /root). Made once a run.
std::string ReachableCopy(const std::string& binary) {
    static const TempDir folder;
    const std::string copy = folder.File(std::filesystem::path(binary).filename().string());
    std::error_code error;
    if (!std::filesystem::exists(copy)) {
        std::filesystem::copy_file(binary, copy, error);
        chmod(copy.c_str(), 0755);
        chmod(folder.Path().c_str(), 0755);
    }
    return error ? binary : copy;
}

RunResult RunCommand(const std::vector<std::string>& command, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env, const Stdout& out, RunAs as) {
    RunResult result = Run(command, cwd, env, out, as);
    // Wine's own client now and then loses its server while it starts the
    // program ("wine client error:0: recvmsg: Connection reset by peer", on a
    // terminal among its output): the program never ran, and the run is made
    // once more.
    if (TargetIsWindows() && (result.err + result.out).find("wine client error") != std::string::npos) {
        result = Run(command, cwd, env, out, as);
    }
    return result;
}

RunResult RunProgram(const std::string& envBinary, const std::string& builtIn,
                     const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env, const Stdout& out, RunAs as) {
    std::vector<std::string> command = ProgramCommand(envBinary, builtIn, args);
    if (as == RunAs::kOrdinaryUser && geteuid() == 0) {
        std::string& binary = command[command.size() - args.size() - 1];
        binary = ReachableCopy(binary);
    }
    return RunCommand(command, cwd, env, out, as);
}

bool TargetIsWindows() { return Env("DORVAK_TARGET") == "windows"; }

std::string ConsoleText(const std::string& text) {
    if (!TargetIsWindows()) {
        return text;
    }
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string FromConsoleText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}
