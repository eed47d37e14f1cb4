// Runs wavedesk-denoise in a test's folder as a user's shell would, and keeps what it said.
#pragma once

#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the tool in folder dir with the given arguments (and environment assignments before them).
inline ToolRun RunTool(const TempDir& dir, const std::vector<std::string>& args, const std::string& env = "")
{
    std::string command = "cd ";
    command += Quote(dir.Path(""));
    command += " && " + env + " " + Quote(WAVEDESK_DENOISE);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote(dir.Path(".stdout")) + " 2>" + Quote(dir.Path(".stderr")) + " </dev/null";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempDir::Read(dir.Path(".stdout"));
    run.err = TempDir::Read(dir.Path(".stderr"));
    std::filesystem::remove(dir.Path(".stdout"));
    std::filesystem::remove(dir.Path(".stderr"));
    return run;
}
