// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/console/Terminal.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/cp1251.h"

using namespace common::literals;
using namespace vornik::console;

namespace {

// Checks the conversion between the UTF-8 streams of a terminal and the cp1251 strings inside the
// program. Print and Prompt share the output stream, with only Prompt leaving its line open, while
// PrintError writes to the error stream. ReadLine answers with an accepted line, a refusal or the
// end of input, and the table and the last test pin down which input gives which.
TEST(Terminal, PrintsCp1251AsUtf8) {
    std::istringstream in;
    std::ostringstream out, err;
    Terminal t(in, out, err);
    t.Print("Ёлка: 5 €"_cp);
    t.PrintError("Ошибка"_cp);
    t.Prompt("Ответ: "_cp);
    EXPECT_EQ(out.str(), "Ёлка: 5 €\nОтвет: ");
    EXPECT_EQ(err.str(), "Ошибка\n");
}

struct InputCase {
    const char* name;
    std::string typed;  // bytes as the terminal sends them
    Terminal::Input result;
    std::string line;  // cp1251 when accepted
};

class TerminalInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(TerminalInputTest, ConvertsOrRefuses) {
    const InputCase& c = GetParam();
    std::istringstream in(c.typed);
    std::ostringstream out, err;
    Terminal t(in, out, err);
    // A preset text, so the empty-line row proves that ReadLine really overwrites the string with
    // an empty one.
    std::string line = "unchanged";
    EXPECT_EQ(t.ReadLine(line), c.result);
    if (c.result == Terminal::Input::Line) {
        EXPECT_EQ(line, c.line);
    }
    // A message on the error stream goes with a refusal and with nothing else; an accepted line
    // and the end of input stay silent.
    EXPECT_EQ(err.str().empty(), c.result != Terminal::Input::Refused);
}

// Text without a final newline still counts as a line, while an empty stream is the end. The
// NotUtf8 bytes would be letters in cp1251, but they are malformed UTF-8, so they must be refused
// and not passed through.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalInputTest,
    ::testing::Values(InputCase{"Russian", "зелёный\n", Terminal::Input::Line, "зелёный"_cp},
                      InputCase{"CrLf", "да\r\n", Terminal::Input::Line, "да"_cp},
                      InputCase{"LastLineWithoutEnd", "37", Terminal::Input::Line, "37"_cp},
                      InputCase{"EmptyLine", "\n", Terminal::Input::Line, ""},
                      InputCase{"OutsideCodePage", "\xE2\x9C\x93\n", Terminal::Input::Refused, {}},
                      InputCase{"Chinese", "\xE4\xB8\xAD\n", Terminal::Input::Refused, {}},
                      InputCase{"NotUtf8", "\xC4\xE0\n", Terminal::Input::Refused, {}},
                      InputCase{"End", "", Terminal::Input::End, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal has to consume its line up to the newline; otherwise the second call would meet the
// same bytes again instead of the answer after them.
TEST(Terminal, RefusedLineDoesNotSwallowTheNext) {
    std::istringstream in("\xE2\x9C\x93\nда\n");
    std::ostringstream out, err;
    Terminal t(in, out, err);
    std::string line;
    EXPECT_EQ(t.ReadLine(line), Terminal::Input::Refused);
    EXPECT_EQ(t.ReadLine(line), Terminal::Input::Line);
    EXPECT_EQ(line, "да"_cp);
    EXPECT_EQ(t.ReadLine(line), Terminal::Input::End);
}

}  // namespace
