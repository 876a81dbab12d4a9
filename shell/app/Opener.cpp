// SPDX-License-Identifier: GPL-3.0-or-later
// fork and execv with an argument vector: the name reaches the opener exactly as given.
#include "shell/app/Opener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/cp1251.h"

using namespace common::literals;

namespace vornik::app {

namespace {

// Finds the opener on the stored search path, runs it in a child process and turns the way it
// ended into an OpenOutcome. The child can answer in two ways: an errno through a pipe when execv
// failed, otherwise its exit status. Open reads the pipe to its end and then reaps the child, so
// it blocks until the opener has exited.
constexpr const char* kOpenerName = "xdg-open";

// stat follows symbolic links, so a link to a program counts. The regular file test keeps out
// folders, where X_OK means permission to search.
bool IsExecutableFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string ErrnoText(int e) { return common::Utf8ToCp1251Lossy(std::strerror(e)); }

}  // namespace

DesktopOpener::DesktopOpener() {
    const char* p = std::getenv("PATH");
    // A std::string must not be built from a null pointer, so an unset PATH becomes an empty one.
    searchPath_ = p ? p : "";
}

DesktopOpener::DesktopOpener(std::string searchPath) : searchPath_(std::move(searchPath)) {}

std::string DesktopOpener::FindOpener() const {
    std::size_t start = 0;
    // For "/a:/b" start goes 0, 3, 6: the last entry has no colon, so colon becomes the size, 5,
    // and start passes it, which ends the loop.
    while (start <= searchPath_.size()) {
        std::size_t colon = searchPath_.find(':', start);
        if (colon == std::string::npos) colon = searchPath_.size();
        std::string dir = searchPath_.substr(start, colon - start);
        // An empty entry of PATH is the current folder; an opener found there is not trusted.
        if (!dir.empty()) {
            std::string candidate = dir + "/" + kOpenerName;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = colon + 1;
    }
    return {};
}

OpenOutcome DesktopOpener::Open(const std::string& nativeName) {
    OpenOutcome outcome;
    std::string opener = FindOpener();
    if (opener.empty()) return outcome;  // NoOpener

    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        outcome.Result = OpenOutcome::Kind::Failed;
        outcome.Detail = ErrnoText(errno);
        return outcome;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        // Saved first, since the close calls may change errno.
        int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        outcome.Result = OpenOutcome::Kind::Failed;
        outcome.Detail = ErrnoText(e);
        return outcome;
    }
    if (pid == 0) {
        ::close(report[0]);
        // The opener must not read the consultation's answers.
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::close(devnull);
        }
        char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(nativeName.c_str()), nullptr};
        ::execv(opener.c_str(), argv);
        // Reached only when execv failed, as on success it does not return.
        int e = errno;
        ssize_t w = ::write(report[1], &e, sizeof e);
        (void)w;
        ::_exit(127);
    }
    ::close(report[1]);
    int childErrno = 0;
    ssize_t n;
    // The parent's own write end must be closed by now, or this read would never see the end of
    // the pipe after a successful exec.
    do {
        n = ::read(report[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A whole int means that execv failed; after a successful exec the read gives 0 bytes and the
    // exit status decides.
    if (n == static_cast<ssize_t>(sizeof childErrno)) {
        outcome.Result = OpenOutcome::Kind::Failed;
        outcome.Detail = ErrnoText(childErrno);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.Result = OpenOutcome::Kind::Opened;
    } else {
        outcome.Result = OpenOutcome::Kind::Failed;
        outcome.Detail = WIFEXITED(status)
                             ? "программа "_cp + common::Utf8ToCp1251Lossy(opener) + " завершилась с кодом "_cp +
                                   std::to_string(WEXITSTATUS(status))
                             : "программа "_cp + common::Utf8ToCp1251Lossy(opener) + " прервана"_cp;
    }
    return outcome;
}

}  // namespace vornik::app
