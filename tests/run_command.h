#pragma once
// Runs a shell command from a test and keeps what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandResult {
    int exitCode = -1;   // -1 when the command could not start or did not exit normally
    std::string output;  // its standard output (end the command with 2>&1 to add stderr)
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.output.append(buffer, n);
    const int status = pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}
