// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestSupport.h"
#include <filesystem>

#include "common/cp1251.h"
#include "common/error.h"

namespace vornik {
namespace {

using testing::C;
using testing::Lines;

// Checks how TLingvar entries are read from the ".lvd" file beside a knowledge base. Its text
// holds one item per line: the number of variables, then for each a name, two ends, a point count
// and a term count, and for each term a name and one grade per point. LoadLingvar finds the file
// through state.KBFileName, while Load hands lines straight to LoadLingvarLines; both leave their
// result in state.KnowledgeBase.Lingvars. A file that cannot be read ends in a warning box, but
// bad content throws, and variables completed before the bad line stay in the list.
class LingvarTest : public testing::ModelTest {
protected:
    // Must be set before a load, as the companion's path is made from it: kb.klb gives kb.lvd.
    // Errors raised through Load name that path too.
    LingvarTest() { state.KBFileName = Path("kb.klb"); }
    const TObjectList<TLingvar>& vars() const { return state.KnowledgeBase.Lingvars; }
    void Load(std::vector<std::string> lines) { LoadLingvarLines(state, lines); }
};

TEST_F(LingvarTest, ReadsTheCompanionFile) {
    // After the name come the ends 35 and 41, 3 points and 2 terms, so each term name is followed
    // by exactly 3 grades.
    Write("kb.lvd", {"1", "температура", "35", "41", "3", "2", "нормальная", "100", "30", "0", "высокая", "0", "60", "100"});
    LoadLingvar(state);
    EXPECT_TRUE(ui.Boxes.empty());
    ASSERT_EQ(vars().Count(), 1);
    const TLingvar& v = *vars()[0];
    EXPECT_EQ(v.Name, C("температура"));
    // The points are not in the file: the step is (41 - 35) / (3 - 1) = 3, which gives 35, 38 and
    // 41.
    EXPECT_EQ(v.Points, (std::vector<double>{35, 38, 41}));
    ASSERT_EQ(v.Terms.size(), 2u);
    EXPECT_EQ(v.Terms[0].Name, C("нормальная"));
    EXPECT_EQ(v.Terms[0].Grades, (std::vector<int>{100, 30, 0}));
    EXPECT_EQ(v.Terms[1].Name, C("высокая"));
    EXPECT_EQ(v.Terms[1].Grades, (std::vector<int>{0, 60, 100}));
    EXPECT_EQ(state.KBFileName, Path("kb.klb"));
}

TEST_F(LingvarTest, MissingFileIsAWarning) {
    LoadLingvar(state);
    EXPECT_EQ(ui.Boxes, std::vector<std::string>{"warning: " + C("Не найден файл ") + Path("kb.lvd") + "!"});
    EXPECT_EQ(vars().Count(), 0);
}

TEST_F(LingvarTest, PointsAreRebuiltFromTheEndsAndTheCount) {
    struct Case { std::vector<std::string> lines; std::vector<double> points; std::size_t grades; };
    // The points are compared exactly, so this is computed as a step of a third rather than
    // written as a rounded decimal.
    const double third = (1.0 - 0.0) / 3;
    // A count of 1, 0 or -3 gives the lower end as the single point, but only the count of 1 has a
    // grade line to read. For " 2 ", "1" and 3 points the step is -0.5, giving 2, 1.5 and 1.
    const Case cases[] = {
        {{"1", "v", "5", "9", "1", "1", "t", "7"}, {5}, 1},
        {{"1", "v", "5", "9", "0", "1", "t"}, {5}, 0},
        {{"1", "v", "5", "9", "-3", "1", "t"}, {5}, 0},
        {{"1", "v", "0", "1", "4", "0"}, {0, third, 2 * third, 1}, 0},
        {{"1", "v", "0,1", "0,7", "2", "0"}, {0.1, 0.7}, 0},
        {{"1", "v", " 2 ", "1", "3", "0"}, {2, 1.5, 1}, 0},  // descending ends are taken as they are
    };
    for (const Case& c : cases) {
        state.KnowledgeBase.Lingvars.Clear();
        Load(c.lines);
        ASSERT_EQ(vars().Count(), 1) << c.lines[4];
        EXPECT_EQ(vars()[0]->Points, c.points) << c.lines[4];
        for (const TValue& t : vars()[0]->Terms) EXPECT_EQ(t.Grades.size(), c.grades);
    }
}

TEST_F(LingvarTest, NamesAreKeptAsRead) {
    Load(Lines({"2", " Рост ", "0", "1", "1", "1", " высокий", "5", "рост", "0", "1", "0", "0"}));
    ASSERT_EQ(vars().Count(), 2);
    EXPECT_EQ(vars()[0]->Name, C(" Рост "));
    EXPECT_EQ(vars()[0]->Terms[0].Name, C(" высокий"));
    EXPECT_EQ(vars()[1]->Name, C("рост"));  // a second variable of the same name is kept after it
}

// The message names the file and the line; the second variable starts at line 10.
TEST_F(LingvarTest, BadNumbersStopTheReadingKeepingEarlierVariables) {
    const std::vector<std::string> good = {"v", "0", "1", "2", "1", "t", "1", "2"};
    struct Case { std::vector<std::string> second; int line; const char* why; };
    const Case cases[] = {
        {{"w", "0;5", "1", "1", "0"}, 11, "'0;5' не является правильным числом"},
        {{"w", "1.000,5", "1", "1", "0"}, 11, "'1.000,5' не является правильным числом"},
        {{"w", "0", "1", "2", "1", "t", "0,5", "1"}, 16, "'0,5' не является правильным целым числом"},
        {{"w", "0", "1", "2", "1", "t", "1"}, 17, " (за концом файла): '' не является правильным целым числом"},
        {{"w", "0", "1"}, 13, " (за концом файла): ''"},
        {{"w", "x", "1", "1", "0"}, 11, "'x' не является"},
        {{"w", "0", "1", "3000000000", "0"}, 13, "'3000000000' не является правильным целым числом"},
        {{"w", "0", "1", "2000000000", "1", "t", "1"}, 17, " (за концом файла)"},
        {{"w", "0", "1", "0", "2000000000", "t"}, 16, " (за концом файла): чтение за концом файла"},
        {{"w", "0", "1", "2000000000", "0"}, 13,
         ": у переменных без термов может быть всего не более 1000000 точек, а у переменной w их 2000000000"},
    };
    for (const Case& c : cases) {
        state.KnowledgeBase.Lingvars.Clear();
        std::vector<std::string> lines{"2"};
        lines.insert(lines.end(), good.begin(), good.end());
        lines.insert(lines.end(), c.second.begin(), c.second.end());
        try {
            Load(lines);
            ADD_FAILURE() << "no error: " << c.why;
        } catch (const common::RunTimeError& e) {
            const std::string where = C("Ошибка в строке ") + std::to_string(c.line) + C(" файла ") + Path("kb.lvd");
            // rfind with position 0 matches only at the start, so the message must open with the
            // place of the error.
            EXPECT_EQ(e.Message().rfind(where, 0), 0u) << common::Cp1251ToUtf8(e.Message());
            EXPECT_NE(e.Message().find(C(c.why)), std::string::npos) << common::Cp1251ToUtf8(e.Message());
        }
        // The good variable stays, and the one being read when the error came is not added.
        ASSERT_EQ(vars().Count(), 1) << c.why;
        EXPECT_EQ(vars()[0]->Name, "v");
    }
}

TEST_F(LingvarTest, FileThatIsNoRegularFileIsAWarningWithItsReason) {
    std::filesystem::create_directories(Path("kb.lvd"));
    LoadLingvar(state);
    EXPECT_EQ(ui.Boxes, std::vector<std::string>{"warning: " + C("Не удалось прочитать файл ") + Path("kb.lvd") + C(": Это каталог")});
}

TEST_F(LingvarTest, AHugeVariableCountFailsAtTheEndOfTheFile) {
    EXPECT_THROW(Load({"2000000000", "v", "0", "1", "1", "0"}), common::RunTimeError);
    EXPECT_EQ(vars().Count(), 1);
    EXPECT_THROW(Load({"", "v"}), common::RunTimeError);
    EXPECT_NO_THROW(Load({"0"}));
    EXPECT_NO_THROW(Load({"-5"}));
}

TEST_F(LingvarTest, PointsOfVariablesWithoutTermsHaveACommonBound) {
    // Variables a and c have no terms and ask for 600000 points each. The first fits under
    // 1000000, but the sum of 1200000 does not, so c is refused and a and b stay.
    EXPECT_THROW(Load({"3", "a", "0", "1", "600000", "0", "b", "0", "1", "3", "1", "t", "1", "2", "3", "c", "0", "1",
                       "600000", "0"}),
                 common::RunTimeError);
    ASSERT_EQ(vars().Count(), 2);
    EXPECT_EQ(vars()[0]->Points.size(), 600000u);
    EXPECT_EQ(vars()[0]->Points.back(), 1.0);
    EXPECT_EQ(vars()[1]->Points.size(), 3u);  // points backed by grade lines do not count
}

// A file written under another locale reads back: either separator is the decimal one.
TEST_F(LingvarTest, EitherDecimalSeparatorReadsUnderEitherLocale) {
    for (char sep : {'.', ','}) {
        state.Locale.DecimalSeparator = sep;
        for (const char* lower : {"0.5", "0,5"}) {
            state.KnowledgeBase.Lingvars.Clear();
            Load({"1", "v", lower, "1,5", "2", "0"});
            ASSERT_EQ(vars().Count(), 1) << lower;
            EXPECT_EQ(vars()[0]->Points, (std::vector<double>{0.5, 1.5})) << lower << " under " << sep;
        }
    }
}

}  // namespace
}  // namespace vornik
