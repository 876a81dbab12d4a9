// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's ".lvd" reader and writer.
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "common/cp1251.h"
#include "common/error.h"
#include "editor/model/LingvFile.h"

namespace brenmar {
namespace {

using namespace common::literals;
using testing::EditorTest;
using testing::ReadBytes;
using testsupport::TempFolder;
using testing::WriteBytes;

// Runs the reader and writer of linguistic variables on lines held in memory and on files in a
// temporary folder. The lines open with the count of variables; a record is then the name, lower
// end, upper end, count of points and count of terms, followed for a term by its name and its
// grades. Loading fills state.Lingvars and moves the current variable and term, while writing is
// compared as one whole text with its line ends. Tests that load in a loop empty Lingvars between
// loads, so that the checks see just the last text.
const std::vector<std::string>& ExampleLvd() {
    // The first entry is a cp1251 literal as well: clang 14 crashes on the other mix.
    static const std::vector<std::string> lines = {
        "1"_cp, "температура"_cp, "35", "41", "3", "2", "нормальная"_cp, "100", "30", "0", "высокая"_cp, "0", "60", "100"};
    return lines;
}

class LingvTest : public EditorTest {
protected:
    void Load(const std::vector<std::string>& lines) { LoadLingvLines(state, lines); }
};

TEST_F(LingvTest, ExampleFileRebuildsPointsAndReadsGrades) {
    Load(ExampleLvd());
    ASSERT_EQ(state.Lingvars.size(), 1u);
    const TLingv& v = *state.Lingvars[0];
    EXPECT_EQ(v.Name, "температура"_cp);
    // Only the ends and the count are in the file. Three points over 35 to 41 give a step of (41 -
    // 35) / (3 - 1) = 3, so the middle point is 35 + 3 = 38.
    EXPECT_EQ(v.Points, (std::vector<double>{35, 38, 41}));
    EXPECT_EQ(v.Step, 3);
    ASSERT_EQ(v.Terms.size(), 2u);
    EXPECT_EQ(v.Terms[0]->Name, "нормальная"_cp);
    EXPECT_EQ(v.Terms[0]->Grades, (std::vector<double>{100, 30, 0}));
    EXPECT_EQ(v.Terms[1]->Grades, (std::vector<double>{0, 60, 100}));
    EXPECT_EQ(state.CurrentLingv, state.Lingvars[0]);
    EXPECT_EQ(state.CurrentTerm, v.Terms[1]);
}

TEST_F(LingvTest, PointsFromTheCountOfPoints) {
    // A count of 1, 0 or less leaves the lower end as the single point, with step 0. From 2 on the
    // step is (upper - lower) / (count - 1), which may be negative: 10 to -10 with 3 points gives
    // -20 / 2 = -10 and a falling scale.
    struct Case { std::string lower, upper, count; std::vector<double> points; double step; };
    const Case cases[] = {
        {"0", "1", "1", {0}, 0},
        {"5", "9", "0", {5}, 0},
        {"5", "9", "-3", {5}, 0},
        {"0", "1", "2", {0, 1}, 1},
        {"0", "1", "4", {0, 1.0 / 3, 2.0 / 3, 1}, 1.0 / 3},  // lower + i * step, then the upper end as read
        {"1,5", "2,5", "3", {1.5, 2.0, 2.5}, 0.5},
        {" 10 ", " -10 ", " 3 ", {10, 0, -10}, -10},
    };
    for (const Case& c : cases) {
        state.Lingvars.clear();
        Load({"1", "v", c.lower, c.upper, c.count, "0"});
        ASSERT_EQ(state.Lingvars.size(), 1u);
        // The doubles are compared exactly, with no tolerance, so a reworked formula that differs
        // in the last bit fails here.
        EXPECT_EQ(state.Lingvars[0]->Points, c.points) << c.lower << " " << c.upper << " " << c.count;
        EXPECT_EQ(state.Lingvars[0]->Step, c.step) << c.count;
    }
}

TEST_F(LingvTest, NamesAreKeptAsReadAndGradesMayHaveDecimals) {
    // Blanks around a number are dropped but those around a name stay. The lines hold 2 variables:
    // " a " over 0 to 1 with 2 points and one term graded 0,5 and 1, then "b" with neither a scale
    // nor terms.
    Load({" 2 ", " a ", "0", "1", "2", " 1 ", " low ", " 0,5 ", "1", "b", "0", "0", "0", "0"});
    ASSERT_EQ(state.Lingvars.size(), 2u);
    EXPECT_EQ(state.Lingvars[0]->Name, " a ");
    EXPECT_EQ(state.Lingvars[0]->Terms[0]->Name, " low ");
    EXPECT_EQ(state.Lingvars[0]->Terms[0]->Grades, (std::vector<double>{0.5, 1}));
    EXPECT_TRUE(state.Lingvars[1]->Terms.empty());
    // "b" has no terms, so the current term stays on one that belongs to a different variable than
    // the current one.
    EXPECT_EQ(state.CurrentLingv, state.Lingvars[1]);
    EXPECT_EQ(state.CurrentTerm, state.Lingvars[0]->Terms[0]);  // the last term read
}

// A file from a machine of the other separator reads back; a thousands group does not.
TEST_F(LingvTest, EitherDecimalSeparatorReads) {
    state.Locale.DecimalSeparator = '.';
    for (const char* lower : {"1,5", "1.5"}) {
        state.Lingvars.clear();
        Load({"1", "v", lower, "2", "2", "0"});
        EXPECT_EQ(state.Lingvars.at(0)->Points, (std::vector<double>{1.5, 2})) << lower;
    }
    state.Lingvars.clear();
    // A number with both signs is refused instead of being taken as 1000.5, and the variable it
    // belongs to does not reach the list.
    EXPECT_THROW(Load({"1", "v", "1.000,5", "2000", "2", "0"}), common::RunTimeError);
    EXPECT_TRUE(state.Lingvars.empty());
}

TEST_F(LingvTest, BadOrMissingLinesStopTheReadingAndKeepCompletedVariables) {
    // One complete record: "a" over 0 to 1 with 1 point and the term "t" graded 50. It stands
    // before each damaged rest and has to survive it.
    const std::vector<std::string> first = {"a", "0", "1", "1", "1", "t", "50"};
    struct Case { const char* what; std::vector<std::string> rest; };
    const Case cases[] = {
        {"grade not a number", {"b", "0", "1", "1", "1", "t", "x"}},
        {"count of points not whole", {"b", "0", "1", "1,5", "1"}},
        {"file ends inside a grade list", {"b", "0", "1", "3", "1", "t", "1"}},
        {"file ends before a term name", {"b", "0", "1", "0", "4"}},
        {"file ends before a variable name", {}},
        {"points without terms beyond the limit", {"b", "0", "1", "1000000000000", "0"}},
    };
    for (const Case& c : cases) {
        state.Lingvars.clear();
        // The header asks for three variables, so the reader goes on to a second record in each
        // case, even where the rest is empty.
        std::vector<std::string> lines = {"3"};
        lines.insert(lines.end(), first.begin(), first.end());
        lines.insert(lines.end(), c.rest.begin(), c.rest.end());
        EXPECT_THROW(Load(lines), common::RunTimeError) << c.what;
        ASSERT_EQ(state.Lingvars.size(), 1u) << c.what;
        EXPECT_EQ(state.Lingvars[0]->Name, "a") << c.what;
    }
}

TEST_F(LingvTest, AbsurdCountsEndAtTheEndOfTheLines) {
    // Counts this large must fail because the lines run out, not by reserving room for them. The
    // first text ends where the first term name is due; the second completes "v" and ends where
    // the next variable should start.
    EXPECT_THROW(Load({"2000000000", "v", "0", "1", "0", "2000000000"}), common::RunTimeError);
    EXPECT_THROW(Load({"9223372036854775807", "v", "0", "1", "1", "0"}), common::RunTimeError);
    EXPECT_THROW(Load({"x"}), common::RunTimeError);
    EXPECT_THROW(Load({}), common::RunTimeError);
    EXPECT_EQ(state.Lingvars.size(), 1u);  // the one complete record of the second file
    // A count of zero or less reads nothing, raises no error and leaves the variable already in
    // the list.
    Load({"-5"});
    Load({"0"});
    EXPECT_EQ(state.Lingvars.size(), 1u);
    // Points that no grade line backs are allowed up to a million in all.
    state.Lingvars.clear();
    // 600000 + 400000 points reach the limit of 1000000 exactly and pass; the 2 points of "c" go
    // beyond it. The -1 terms of "b" count as none, so the next line is read as the name "c".
    EXPECT_THROW(Load({"3", "a", "0", "1", "600000", "0", "b", "0", "1", "400000", "-1", "c", "0", "1", "2", "0"}),
                 common::RunTimeError);
    ASSERT_EQ(state.Lingvars.size(), 2u);
    EXPECT_EQ(state.Lingvars[0]->Points.size(), 600000u);
    EXPECT_EQ(state.Lingvars[1]->Points.size(), 400000u);
    // This is the largest signed 64-bit number. A limit check that first adds it to a running
    // total above zero would overflow.
    EXPECT_THROW(Load({"1", "d", "0", "1", "9223372036854775807", "0"}), common::RunTimeError);
}

TEST_F(LingvTest, WriterGivesTheExampleFileBackAndItReadsTheSame) {
    Load(ExampleLvd());
    EXPECT_EQ(LingvText(state), common::JoinCrLf(ExampleLvd()));
}

TEST_F(LingvTest, WriterUsesTheLocaleAndWritesOneGradePerPoint) {
    auto v = std::make_shared<TLingv>();
    v->Name = "v";
    v->Points = {0.5, 1.25, 2};
    auto shortTerm = std::make_shared<tvalue>();
    shortTerm->Name = "few";
    shortTerm->Grades = {12.5};
    auto longTerm = std::make_shared<tvalue>();
    longTerm->Name = "many";
    longTerm->Grades = {1, 2, 3, 4};
    v->Terms = {shortTerm, longTerm};
    auto blank = std::make_shared<TLingv>();  // no scale yet
    blank->Terms.push_back(std::make_shared<tvalue>());
    state.Lingvars = {v, blank};
    const std::string text = LingvText(state);
    // The grades are fitted to the 3 points: "few" has one and is filled up with zeros, "many" has
    // four and loses the last. The variable without points is written with ends 0 and 0 and count
    // 0, and its nameless term gets no grade lines.
    EXPECT_EQ(text, common::JoinCrLf({"2", "v", "0,5", "2", "3", "2", "few", "12,5", "0", "0", "many", "1", "2", "3",
                                      "", "0", "0", "0", "1", ""}));
    RecordingEditorUI otherUi;
    EditorState other(otherUi);
    LoadLingvLines(other, common::DecodeTextLines(text, "x.lvd"));
    ASSERT_EQ(other.Lingvars.size(), 2u);
    EXPECT_EQ(other.Lingvars[0]->Terms[1]->Grades, (std::vector<double>{1, 2, 3}));
    // The blank scale does not come back blank: a count of 0 reads as the single point at the
    // lower end.
    EXPECT_EQ(other.Lingvars[1]->Points, (std::vector<double>{0}));
}

TEST(LingvFileNameTest, LastThreeCharactersBecomeLvd) {
    // Three characters are cut whatever they are, with no search for a dot. "ab" is shorter than
    // that and becomes plain "lvd"; the dot in the folder name "/a.b/" plays no part.
    struct Case { std::string kb, lvd; };
    for (const Case& c : {Case{"base.klb", "base.lvd"}, Case{"/a.b/Base.KLB", "/a.b/Base.lvd"},
                          Case{"x.txt", "x.lvd"}, Case{"ab", "lvd"}, Case{"", "lvd"}})
        EXPECT_EQ(LingvFileName(c.kb), c.lvd);
}

class LingvFileTest : public LingvTest {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    TempFolder dir;
};

TEST_F(LingvFileTest, MissingFileShowsTheWarningAndReadsNothing) {
    state.KBFileName = dir.File("none.klb");
    LoadLingv(state);
    EXPECT_EQ(ui.Boxes,
              (std::vector<std::string>{"warning: " + "Не найден файл описания лингвистических переменных "_cp +
                                        dir.File("none.lvd")}));
    EXPECT_TRUE(state.Lingvars.empty());
}

TEST_F(LingvFileTest, SavedFileLoadsBack) {
    Load(ExampleLvd());
    state.KBFileName = dir.File("base.klb");
    SaveLingv(state);
    EXPECT_EQ(ReadBytes(dir.File("base.lvd")), common::JoinCrLf(ExampleLvd()));
    // Emptied so that the single variable found below can only come from the file.
    state.Lingvars.clear();
    LoadLingv(state);
    ASSERT_EQ(state.Lingvars.size(), 1u);
    EXPECT_EQ(state.Lingvars[0]->Points, (std::vector<double>{35, 38, 41}));
    EXPECT_TRUE(ui.Boxes.empty());
}

}  // namespace
}  // namespace brenmar
