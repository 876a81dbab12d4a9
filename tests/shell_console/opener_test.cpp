// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/Opener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/TempFolder.h"

using namespace vornik::app;
using testsupport::TempFolder;

namespace {

// An opener program that records its arguments, one per line, and exits with the given status.
std::string FakeOpener(const TempFolder& bin, int status) {
    // The loop writes each argument on its own line, so a name that had been split into words
    // would show up as several lines.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (bin / "args") +
                         "\"\nexit " + std::to_string(status) + "\n";
    // The file takes the name that the opener looks for in the folders it is given.
    std::string path = bin.Write("xdg-open", script);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(DesktopOpener, PassesTheNameAsOneArgumentWithoutAShell) {
    TempFolder bin;
    FakeOpener(bin, 0);
    // A colon-separated list like PATH; the first folder does not exist, so the search has to go
    // on to the second.
    DesktopOpener opener("/nonexistent:" + bin.Path());
    // A shell would cut this at the semicolon and expand $HOME, the backquotes and the asterisk.
    // The recorded line equals the name only if it arrives as a single untouched argument.
    const std::string name = "справка; rm -rf $HOME `x` *.txt";
    OpenOutcome o = opener.Open(name);
    EXPECT_EQ(o.Result, OpenOutcome::Kind::Opened);
    EXPECT_EQ(bin.Read("args"), name + "\n");
}

// The opener starts but exits with 4; that status has to appear in the detail text.
TEST(DesktopOpener, FailureOfTheOpenerIsReported) {
    TempFolder bin;
    FakeOpener(bin, 4);
    DesktopOpener opener(bin.Path());
    OpenOutcome o = opener.Open("missing.doc");
    EXPECT_EQ(o.Result, OpenOutcome::Kind::Failed);
    EXPECT_NE(o.Detail.find("4"), std::string::npos);
}

TEST(DesktopOpener, NoOpenerOnThePath) {
    TempFolder empty;
    DesktopOpener opener(empty.Path());
    EXPECT_EQ(opener.FindOpener(), "");
    EXPECT_EQ(opener.Open("a.doc").Result, OpenOutcome::Kind::NoOpener);
}

// The execute bit lets the look-up accept the file, so the error appears only at exec and must
// come back as Failed, not NoOpener.
TEST(DesktopOpener, ProgramThatCannotRunIsAFailure) {
    TempFolder bin;
    // Executable but not a program: exec fails in the child.
    std::string path = bin.Write("xdg-open", "\x7F" "ELF garbage");
    ::chmod(path.c_str(), 0755);
    DesktopOpener opener(bin.Path());
    EXPECT_EQ(opener.Open("a.doc").Result, OpenOutcome::Kind::Failed);
}

// The script itself is valid; only the missing execute bit makes the look-up pass it over.
TEST(DesktopOpener, FileThatIsNotExecutableIsNoOpener) {
    TempFolder bin;
    bin.Write("xdg-open", "#!/bin/sh\n");
    DesktopOpener opener(bin.Path());
    EXPECT_EQ(opener.Open("a.doc").Result, OpenOutcome::Kind::NoOpener);
}

}  // namespace
