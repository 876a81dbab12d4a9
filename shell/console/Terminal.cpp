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
    message = "Ввод не принят: символ в позиции "_cp + std::to_string(bad + 1) +
              " не может быть записан в кодировке Windows-1251"_cp;
    return false;
}

void Terminal::CheckOut() {
    if (outFailed_ || out_) return;
    outFailed_ = true;
    outErrno_ = errno;
}

void Terminal::Print(std::string_view line) {
    errno = 0;
    out_ << common::Cp1251ToUtf8(line) << '\n';
    if (!held_) out_.flush();
    CheckOut();
}

void Terminal::Flush() {
    errno = 0;
    out_.flush();
    CheckOut();
}

void Terminal::PrintError(std::string_view line) {
    errno = 0;
    out_.flush();
    CheckOut();
    err_ << common::Cp1251ToUtf8(line) << '\n';
    err_.flush();
}

void Terminal::Prompt(std::string_view text) {
    errno = 0;
    out_ << common::Cp1251ToUtf8(text);
    out_.flush();
    CheckOut();
}

Terminal::Input Terminal::ReadLine(std::string& cp1251Line) {
    std::string raw;
    if (!std::getline(in_, raw)) return Input::End;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string message;
    if (TerminalToCp1251(raw, cp1251Line, message)) return Input::Line;
    PrintError(message);
    return Input::Refused;
}

}  // namespace vornik::console
