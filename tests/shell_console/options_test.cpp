// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/console/Options.h"

#include <gtest/gtest.h>

using namespace vornik::console;

namespace {

// Checks which command lines ParseOptions accepts and what it stores from them. Each table row
// becomes a separately named test giving the arguments, the expected verdict and, for accepted
// lines, the run mode; a refusal must also leave an error text. A last test parses one full
// scripted command line and compares the stored values.
struct OptionsCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    std::vector<std::string> args;
    bool ok;
    // Compared only when ok is true; the refused rows carry M::Help merely to fill the field.
    Options::Mode mode;
};

class OptionsTest : public ::testing::TestWithParam<OptionsCase> {};

// For a refused line only the presence of a message is checked, not its wording.
TEST_P(OptionsTest, AcceptsOnlyWhatTheRunCanDo) {
    const OptionsCase& c = GetParam();
    Options o;
    std::string error;
    EXPECT_EQ(ParseOptions(c.args, o, error), c.ok);
    if (c.ok) EXPECT_EQ(o.RunMode, c.mode);
    else EXPECT_FALSE(error.empty());
}

using M = Options::Mode;

// The rows fix the edges of the rules: --next takes 0 but neither -1 nor a word, --help wins over
// an otherwise complete command line, --answers, --trace and --next need --goal, and --check takes
// no goal. The last row's goal is valid UTF-8 for a character that cp1251 does not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    ::testing::Values(
        OptionsCase{"Help", {"--help"}, true, M::Help},
        OptionsCase{"ShortHelp", {"-h"}, true, M::Help},
        OptionsCase{"HelpWinsOverOthers", {"--console", "a.klb", "--help"}, true, M::Help},
        OptionsCase{"Interactive", {"--console", "a.klb"}, true, M::Console},
        OptionsCase{"Scripted", {"--console", "a.klb", "--goal", "диагноз", "--answers", "a.txt", "--next", "2", "--trace", "t.txt"}, true, M::Console},
        OptionsCase{"AnyOrder", {"--goal", "x", "--next", "0", "--console", "a.klb"}, true, M::Console},
        OptionsCase{"Check", {"--check", "a.klb"}, true, M::Check},
        OptionsCase{"Nothing", {}, false, M::Help},
        OptionsCase{"Unknown", {"--console", "a.klb", "--verbose"}, false, M::Help},
        OptionsCase{"MissingFile", {"--console"}, false, M::Help},
        OptionsCase{"EmptyFile", {"--console", ""}, false, M::Help},
        OptionsCase{"MissingGoalName", {"--console", "a.klb", "--goal"}, false, M::Help},
        OptionsCase{"NextNotNumber", {"--console", "a.klb", "--goal", "x", "--next", "two"}, false, M::Help},
        OptionsCase{"NextNegative", {"--console", "a.klb", "--goal", "x", "--next", "-1"}, false, M::Help},
        OptionsCase{"AnswersWithoutGoal", {"--console", "a.klb", "--answers", "a.txt"}, false, M::Help},
        OptionsCase{"TraceWithoutGoal", {"--console", "a.klb", "--trace", "t.txt"}, false, M::Help},
        OptionsCase{"NextWithoutGoal", {"--console", "a.klb", "--next", "1"}, false, M::Help},
        OptionsCase{"CheckWithGoal", {"--check", "a.klb", "--goal", "x"}, false, M::Help},
        OptionsCase{"ConsoleAndCheck", {"--console", "a.klb", "--check", "a.klb"}, false, M::Help},
        OptionsCase{"GoalTwice", {"--console", "a.klb", "--goal", "x", "--goal", "y"}, false, M::Help},
        OptionsCase{"GoalOutsideCodePage", {"--console", "a.klb", "--goal", "\xE2\x9C\x93"}, false, M::Help}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Options, ScriptedRunKeepsItsValues) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--console", "kb/a.klb", "--goal", "Диагноз", "--answers", "ans.txt", "--next", "3",
                              "--trace", "t.txt"},
                             o, error));
    EXPECT_EQ(o.KBFile, "kb/a.klb");
    // Stops the test here when no goal was stored, because the next line dereferences the
    // optional.
    ASSERT_TRUE(o.Goal);
    // The goal is converted while parsing: seven letters become seven bytes, where UTF-8 has
    // fourteen.
    EXPECT_EQ(*o.Goal, "\xC4\xE8\xE0\xE3\xED\xEE\xE7");  // cp1251
    EXPECT_EQ(o.AnswersFile.value_or(""), "ans.txt");
    EXPECT_EQ(o.TraceFile.value_or(""), "t.txt");
    EXPECT_EQ(o.Next, 3);
    EXPECT_TRUE(o.Scripted());
}

}  // namespace
