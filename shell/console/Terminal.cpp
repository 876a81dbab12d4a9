// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal text is UTF-8; nothing else of the program sees it.
#include "shell/console/Terminal.h"

#include <cerrno>
#include <istream>
#include <ostream>

#include "common/cp1251.h"

using namespace common::literals;

namespace vornik::console {

bool TerminalToCp1251(std::string_view utf8, std::string& cp1251, std::string& message) {
    std::size_t bad = 0;
    if (common::Utf8ToCp1251(utf8, cp1251, &bad)) return true;
    // bad counts from 0, so a failure at the very start is reported as position 1.
    message = "Ввод не принят: символ в позиции "_cp + std::to_string(bad + 1) +
              " не может быть записан в кодировке Windows-1251"_cp;
    return false;
}

// Keeps the first failure only. The error number means something here because each writer sets
// errno to 0 before it writes.
void Terminal::CheckOut() {
    if (outFailed_ || out_) return;
    outFailed_ = true;
    outErrno_ = errno;
}

namespace {
// 65536 bytes: Print writes the gathered text out once it reaches this size.
constexpr std::size_t kGatheredLimit = std::size_t{1} << 16;
}

void Terminal::Print(std::string_view line) {
    if (held_) {
        // Lines are converted as they are gathered, so Flush can write the buffer as it stands.
        common::AppendCp1251AsUtf8(line, gathered_);
        gathered_ += '\n';
        if (gathered_.size() >= kGatheredLimit) Flush();
        return;
    }
    errno = 0;
    out_ << common::Cp1251ToUtf8(line) << '\n';
    out_.flush();
    CheckOut();
}

void Terminal::HoldOutput(bool held) {
    // Letting go writes out what is still gathered, so that later lines cannot overtake it.
    if (!held) Flush();
    held_ = held;
}

void Terminal::Flush() {
    errno = 0;
    if (!gathered_.empty()) {
        out_.write(gathered_.data(), static_cast<std::streamsize>(gathered_.size()));
        gathered_.clear();
    }
    out_.flush();
    CheckOut();
}

void Terminal::PrintError(std::string_view line) {
    Flush();
    err_ << common::Cp1251ToUtf8(line) << '\n';
    err_.flush();
}

void Terminal::Prompt(std::string_view text) {
    // Held lines must appear before the question they lead up to.
    Flush();
    errno = 0;
    out_ << common::Cp1251ToUtf8(text);
    out_.flush();
    CheckOut();
}

Terminal::Input Terminal::ReadLine(std::string& cp1251Line) {
    std::string raw;
    // A last line without a line end still counts as a line; End comes only when nothing more
    // could be read.
    if (!std::getline(in_, raw)) return Input::End;
    // getline removes only the LF, so input with CR LF line ends leaves the CR in raw.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string message;
    if (TerminalToCp1251(raw, cp1251Line, message)) return Input::Line;
    PrintError(message);
    return Input::Refused;
}

}  // namespace vornik::console
