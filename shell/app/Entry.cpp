// SPDX-License-Identifier: GPL-3.0-or-later
// execv keeps the process, its id and its environment: whoever started vornik (a desktop entry,
// a script waiting for it, a signal sent to it) meets the desktop program in its place.
#include "shell/app/Entry.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace vornik::app {

namespace {

bool IsDesktopOption(const std::string& a) {
    const std::string name = a.substr(0, a.find('='));
    return name == "-h" || name == "--help" || name == "-v" || name == "--version";
}

// The folder of the running program, from the kernel's link (argv[0] may be a bare name).
std::string OwnFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return std::string();
    const std::string self(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

}  // namespace

bool IsTerminalRun(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a.size() > 1 && a[0] == '-' && !IsDesktopOption(a)) return true;
    }
    return false;
}

void ExecDesktopProgram(char** argv, const std::string& installedDir, std::string& error) {
    std::vector<std::string> candidates;
    const std::string own = OwnFolder();
    if (!own.empty()) candidates.push_back(own + '/' + kDesktopProgramName);
    if (!installedDir.empty() && installedDir[0] == '/') candidates.push_back(installedDir + '/' + kDesktopProgramName);
    else if (!installedDir.empty() && !own.empty())
        candidates.push_back(own + '/' + installedDir + '/' + kDesktopProgramName);
    int firstError = ENOENT;
    bool failed = false;
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        ::execv(path.c_str(), argv);
        if (!failed) firstError = errno;  // the first program found is the one that should have run
        failed = true;
    }
    error = std::string(kDesktopProgramName) + ": " + std::strerror(firstError);
}

}  // namespace vornik::app
