// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: which front end a command line goes to, and the hand-over to the
// desktop program, which takes the process over with the arguments exactly as they came.
#include "shell/app/Entry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

using testsupport::TempFolder;

namespace {

struct RunCase {
    std::vector<std::string> Args;
    bool Terminal;
};

TEST(ProgramEntry, TerminalRunIsAnOptionBeforeTheEndOfOptionsThatIsNotTheDesktops) {
    const std::vector<RunCase> cases = {
        {{}, false},
        {{"base.klb"}, false},
        {{"-h"}, false},
        {{"--help"}, false},
        {{"-v"}, false},
        {{"--version"}, false},
        {{"--help=x"}, false},   // the desktop's own option, refused by the desktop
        {{"-"}, false},          // a file named "-"
        {{"--", "--console"}, false},
        {{"a.klb", "b.klb"}, false},
        {{"--console", "a.klb"}, true},
        {{"--check", "a.klb"}, true},
        {{"a.klb", "--verify"}, true},
        {{"--help", "--console"}, true},
        {{"--hel"}, true},
        {{"-x"}, true},
        {{"--console", "--", "x"}, true},
    };
    for (const RunCase& c : cases) {
        std::string line;
        for (const std::string& a : c.Args) line += " [" + a + "]";
        EXPECT_EQ(vornik::app::IsTerminalRun(c.Args), c.Terminal) << line;
    }
}

TEST(ProgramEntry, WithoutADesktopProgramTheHandOverReturnsWhy) {
    TempFolder empty;
    std::string self = "vornik";
    char* argv[] = {self.data(), nullptr};
    std::string error;
    vornik::app::ExecDesktopProgram(argv, empty.Path(), error);
    EXPECT_NE(error.find("vornik-desktop"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

// A stand-in desktop program that records its parent, its own name and its arguments, a line each;
// its folder given as the package gives it (relative to the running program) or absolute.
TEST(ProgramEntry, TheDesktopProgramGetsTheSameArgumentsInTheSameProcess) {
    TempFolder dir;
    const std::string script = "#!/bin/sh\n{ echo \"$PPID\"; echo \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                               (dir / "args") + "\"\nexit 7\n";
    const std::string program = dir.Write("vornik-desktop", script);
    ::chmod(program.c_str(), 0755);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    const std::string relative = std::filesystem::relative(dir.Path(), self).string();
    ASSERT_NE(relative.front(), '/');
    for (const std::string& installed : {dir.Path(), relative}) {
        std::filesystem::remove(dir / "args");
        std::vector<std::string> args = {"vornik", "база знаний.klb", "--", "-x"};
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            std::string error;
            vornik::app::ExecDesktopProgram(argv.data(), installed, error);
            ::_exit(99);  // the hand-over failed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 7) << installed << ": the desktop program's exit status is the process's";
        // A shell script's $PPID is its parent: the test itself, so the script ran in the child
        // process and not in one of its own.
        const std::string name = installed[0] == '/' ? program : self + "/" + relative + "/vornik-desktop";
        EXPECT_EQ(dir.Read("args"), std::to_string(::getpid()) + "\n" + name + "\nбаза знаний.klb\n--\n-x\n")
            << installed;
    }
}

}  // namespace
