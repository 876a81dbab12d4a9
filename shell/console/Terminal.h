// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The border between the programs' cp1251 text and the terminal's UTF-8: every line that goes
// out is converted here, and every line that comes in is either converted whole or refused.
#include <iosfwd>
#include <string>
#include <string_view>

namespace vornik::console {

// The two output streams and the input stream of a terminal session.
class Terminal {
public:
    Terminal(std::istream& in, std::ostream& out, std::ostream& err) : in_(in), out_(out), err_(err) {}

    // One cp1251 line to standard output / standard error.
    void Print(std::string_view cp1251Line);
    // While held, lines to standard output are gathered and written in large pieces (a scripted
    // run that prints a line per established fact would make a write per line); errors,
    // prompts and Flush write what was gathered first, so standard output never falls behind
    // standard error.
    void HoldOutput(bool held);
    void Flush();
    void PrintError(std::string_view cp1251Line);
    // Text without a line end (prompts), flushed.
    void Prompt(std::string_view cp1251Text);

    enum class Input { Line, Refused, End };
    // Reads one line and converts it to cp1251 (a trailing CR is dropped). A line that is not
    // UTF-8 or holds a character cp1251 cannot hold is Refused with a message on standard error;
    // End when the input is exhausted.
    Input ReadLine(std::string& cp1251Line);

    // True once standard output refused a line (a full disk, a closed pipe); OutputError is
    // the system's error number of that moment, 0 when none was known.
    bool OutputFailed() const { return outFailed_; }
    int OutputError() const { return outErrno_; }

    std::istream& In() { return in_; }
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }

private:
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    bool outFailed_ = false;
    bool held_ = false;
    std::string gathered_;  // UTF-8 lines not yet written, while held
    int outErrno_ = 0;

    void CheckOut();
};

// Converts a terminal line to cp1251. False, with a cp1251 message naming the position, when
// it cannot be held.
bool TerminalToCp1251(std::string_view utf8, std::string& cp1251, std::string& message);

}  // namespace vornik::console
