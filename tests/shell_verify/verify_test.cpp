// SPDX-License-Identifier: GPL-3.0-or-later
// The verifier's classes of finding, each on a small base that has exactly that fault, and
// the examples of the project, which must verify without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "common/files.h"
#include "tests/shell_verify/VerifyTestSupport.h"
#include "tests/support/TempFolder.h"

namespace vornik::verify {
namespace {

using testing::C;
using testing::Lines;
using testing::Shown;
using testing::U;

// Lines 1 to 8 of every base; a case's own slots of П follow, then "EndF", then its rules.
const std::vector<std::string_view> kHead = {
    "TITLE=Т", "Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П", "  А [А?]: ()", "  Б [Б?]: ()", "  Ч [Ч?](численный): ()",
};
const std::vector<std::string_view> kRule1 = {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "EndR"};

// One row of the table below. Rows are filled by position, so a field added or moved here shifts
// the meaning of the values in each row. The views point at string literals, which live as long as
// the program, so rows can be copied freely.
struct Case {
    const char* Name;
    std::vector<std::string_view> Slots;  // more slots of П
    std::vector<std::string_view> Rules;
    Kind Class;
    // Also decides the expected error count: Error wants r.Errors to be 1, while Warning and
    // Remark want 0.
    Severity Level;
    int RuleLine;  // line within the rules (1 = the first rule's header); 0: Line is absolute
    // Read only when RuleLine is 0, for a finding on a slot instead of a rule. The rows that use
    // it give 9, the first slot after the eight lines of kHead.
    int Line;
    const char* Rule;  // the finding's rule, "" for none
    const char* Says;  // a part of its text
};

// Takes a by value and appends to that copy, so shared pieces such as kHead and kRule1 stay as
// they are. Calls nest to join three pieces: Cat(Cat(kHead, {"EndF"}), kRule1) gives 8 + 1 + 5 =
// 14 lines.
std::vector<std::string_view> Cat(std::vector<std::string_view> a, const std::vector<std::string_view>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> Base(const Case& c) {
    std::vector<std::string_view> l = kHead;
    l.insert(l.end(), c.Slots.begin(), c.Slots.end());
    l.push_back("EndF");
    l.insert(l.end(), c.Rules.begin(), c.Rules.end());
    return Lines(l);
}

// Handed to every case of FindingTest, though ValueNotATerm alone has a slot marked (лп). That
// case relies on низкая and высокая being listed here and on средняя being absent.
const std::vector<std::string_view> kLvd = {"1", "т", "0", "10", "2", "2", "низкая", "100", "0", "высокая", "0", "100"};

// Holds no state: it only gives the test body its Case through GetParam, and gtest makes a new
// fixture object for each row.
class FindingTest : public ::testing::TestWithParam<Case> {};

// Asks for exactly one finding, so a check that starts to report something extra on these small
// bases fails here as surely as one that stops reporting.
TEST_P(FindingTest, GivesExactlyItsFinding) {
    const Case& c = GetParam();
    const std::vector<std::string> lvd = Lines(kLvd);
    const Result r = VerifyLines("t.klb", Base(c), &lvd, {});
    // Has to be an ASSERT: it leaves the test when the count is wrong, and front() on an empty
    // vector is undefined.
    ASSERT_EQ(r.Findings.size(), 1u) << Shown(r);
    const Finding& f = r.Findings.front();
    EXPECT_EQ(f.Class, c.Class) << Shown(r);
    EXPECT_EQ(f.Level, c.Level) << Shown(r);
    // The added 1 is the EndF between the slots and the rules. For ValueNotInMenu, with one slot
    // and RuleLine 12, this is 8 + 1 + 1 + 12 = 22, the line of the condition with три.
    const int line = c.RuleLine ? static_cast<int>(kHead.size() + c.Slots.size()) + 1 + c.RuleLine : c.Line;
    EXPECT_EQ(static_cast<int>(f.Line), line) << Shown(r);
    EXPECT_EQ(U(f.Rule), c.Rule) << Shown(r);
    // Only a part of the text is looked for, so the wording around it may change; the rule above
    // is compared whole, and "" there demands that the finding names no rule.
    EXPECT_NE(U(f.Text).find(c.Says), std::string::npos) << Shown(r);
    EXPECT_EQ(r.Errors, c.Level == Severity::Error ? 1 : 0);
}

const std::vector<std::string_view> kMenu = {"  М [М?]: (раз; два)"};

// A new row must avoid every other class of finding. That is why ConclusionValueNotInMenu has
// rules 1 and 2 to use up the menu and lets rule 3 conclude Диагноз as well, and why Cycle starts
// with kRule1, which ties П.А to the goal so that rules 2 and 3 are not reported as leading
// nowhere. Name becomes the last part of the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Classes, FindingTest,
    ::testing::Values(
        Case{"LoaderMessage", {}, {"Rule 1", "  EQ(П.А; x)", "  ЕРУНДА", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::Syntax, Severity::Error, 3, 0, "", "Ошибка в условии правила 1"},
        Case{"MissingSlot", {}, {"Rule 1", "  EQ(П.Я; x)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::Reference, Severity::Error, 2, 0, "1", "нет слота я"},
        Case{"MissingFrame", {}, {"Rule 1", "  EQ(Х.А; x)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::Reference, Severity::Error, 2, 0, "1", "Фрейма х нет"},
        Case{"MissingConclusionSlot", {}, {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "  =(П.Я; 1) 100", "EndR"},
             Kind::Reference, Severity::Error, 5, 0, "1", "нет слота я"},
        Case{"MissingConclusionFrame", {}, {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "  =(Х.А; 1) 100", "EndR"},
             Kind::Reference, Severity::Error, 5, 0, "1", "Фрейма х из заключения нет"},
        Case{"GoToMissingRule", {}, {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "  Go(П.Б; правило 9) 100", "EndR"},
             Kind::Reference, Severity::Error, 5, 0, "1", "Правила 9"},
        Case{"ExpressionName", {}, {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "  =(П.Ч; #п.я*2) 100", "EndR"},
             Kind::Reference, Severity::Error, 5, 0, "1", "нет слота я"},
        Case{"CommentFileNotThere", {"  Д [Д?] {nofile.txt}: ()"}, kRule1,
             Kind::Reference, Severity::Warning, 0, 9, "", "nofile.txt"},
        Case{"DuplicateRuleNumber", {}, Cat(kRule1, {"Rule 1", "  EQ(П.Б; y)", "Do", "  =(Диагноз; нет) 100", "EndR"}),
             Kind::RuleNumber, Severity::Error, 6, 0, "1", "уже есть"},
        Case{"RuleNumberNotANumber", {}, {"Rule A1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::RuleNumber, Severity::Error, 1, 0, "a1", "не целое число"},
        Case{"UnknownRelation", {}, {"Rule 1", "  XX(П.А; x)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::Relation, Severity::Error, 2, 0, "1", "неизвестно"},
        Case{"LessOnSymbolicSlot", {}, {"Rule 1", "  <(П.А; 5)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::Relation, Severity::Error, 2, 0, "1", "символьному слоту"},
        Case{"ValueNotInMenu", kMenu,
             {"Rule 1", "  EQ(П.М; раз)", "Do", "  =(Диагноз; да) 100", "EndR", "Rule 2", "  EQ(П.М; два)", "Do",
              "  =(Диагноз; нет) 100", "EndR", "Rule 3", "  EQ(П.М; три)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::IllegalValue, Severity::Error, 12, 0, "3", "нет в меню"},
        Case{"ValueNotANumber", {}, {"Rule 1", "  EQ(П.Ч; много)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::IllegalValue, Severity::Error, 2, 0, "1", "«много» в условии на числовой слот п.ч не число"},
        Case{"ConclusionValueNotANumber", {},
             {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "  =(П.Ч; много) 100", "EndR"},
             Kind::IllegalValue, Severity::Error, 5, 0, "1", "«много» в заключении на числовой слот п.ч не число"},
        Case{"ConclusionValueNotInMenu", kMenu,
             {"Rule 1", "  EQ(П.М; раз)", "Do", "  =(Диагноз; да) 100", "EndR", "Rule 2", "  EQ(П.М; два)", "Do",
              "  =(Диагноз; нет) 100", "EndR", "Rule 3", "  EQ(П.А; x)", "Do", "  =(Диагноз; может быть) 100",
              "  =(П.М; три) 100", "EndR"},
             Kind::IllegalValue, Severity::Error, 15, 0, "3", "«три» нет в меню слота п.м (раз; два)"},
        Case{"ValueNotATerm", {"  Т [Т?](лп): (низкая; высокая)"},
             {"Rule 1", "  EQ(П.Т; низкая)", "Do", "  =(Диагноз; да) 100", "EndR", "Rule 2", "  EQ(П.Т; высокая)", "Do",
              "  =(Диагноз; нет) 100", "EndR", "Rule 3", "  EQ(П.Т; средняя)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::IllegalValue, Severity::Error, 12, 0, "3", "не терм"},
        Case{"CertaintyOver100", {}, {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 150", "EndR"},
             Kind::IllegalValue, Severity::Error, 4, 0, "1", "150 в заключении больше 100"},
        Case{"ConditionCertaintyOver100", {}, {"Rule 1", "  EQ(П.А; x) 150", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::IllegalValue, Severity::Error, 2, 0, "1", "150 в условии больше 100"},
        Case{"SlotNothingSupplies", {"  Н: ()"}, {"Rule 1", "  EQ(П.Н; x)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::DeadEnd, Severity::Warning, 2, 0, "1", "ничто не даёт значения"},
        Case{"RuleWithoutConditions", {}, Cat(kRule1, {"Rule 2", "Do", "  =(Диагноз; нет) 100", "EndR"}),
             Kind::DeadEnd, Severity::Error, 6, 0, "2", "нет условий"},
        Case{"RuleLeadingNowhere", {}, Cat(kRule1, {"Rule 2", "  EQ(П.А; y)", "Do", "  =(П.Б; z) 100", "EndR"}),
             Kind::Unreachable, Severity::Warning, 6, 0, "2", "ни к одной цели"},
        Case{"MenuValueNeverUsed", kMenu, {"Rule 1", "  EQ(П.М; раз)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::UnusedValue, Severity::Remark, 0, 9, "", "«два»"},
        Case{"RepeatedRule", {}, Cat(kRule1, {"Rule 2", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "EndR"}),
             Kind::Redundant, Severity::Warning, 6, 0, "2", "повторяет правило 1"},
        Case{"RepeatedRuleInOtherOrder", {},
             {"Rule 1", "  EQ(П.А; x)", "  EQ(П.Б; y)", "Do", "  =(Диагноз; да) 100", "EndR", "Rule 2", "  EQ(П.Б; y)",
              "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::Redundant, Severity::Warning, 7, 0, "2", "повторяет правило 1"},
        Case{"SubsumedRule", {},
             Cat(kRule1, {"Rule 2", "  EQ(П.А; x)", "  EQ(П.Б; y)", "Do", "  =(Диагноз; да) 100", "EndR"}),
             Kind::Subsumed, Severity::Warning, 6, 0, "2", "поглощается правилом 1"},
        Case{"ConflictingRules", {}, Cat(kRule1, {"Rule 2", "  EQ(П.А; x)", "Do", "  =(Диагноз; нет) 100", "EndR"}),
             Kind::Conflict, Severity::Warning, 6, 0, "2", "«нет»"},
        Case{"UnnecessaryCondition", kMenu,
             {"Rule 1", "  EQ(П.А; x)", "  EQ(П.М; раз)", "Do", "  =(Диагноз; да) 100", "EndR", "Rule 2", "  EQ(П.А; x)",
              "  EQ(П.М; два)", "Do", "  =(Диагноз; да) 100", "EndR"},
             Kind::UnnecessaryCondition, Severity::Remark, 1, 0, "1", "п.м в правилах 1, 2 лишнее"},
        Case{"Cycle", {},
             Cat(kRule1, {"Rule 2", "  EQ(П.Б; y)", "Do", "  =(П.А; x) 100", "EndR", "Rule 3", "  EQ(П.А; x)", "Do",
                          "  =(П.Б; y) 100", "EndR"}),
             Kind::Cycle, Severity::Warning, 6, 0, "2", "п.б -> правило 2 -> п.а -> правило 3 -> п.б"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.Name); });

// Bases that look like a fault and are none.
struct Clean {
    const char* Name;
    // The whole base, head included: CleanTest adds nothing to it, so a row either joins kHead and
    // EndF itself or, like SuppliedEveryWay, brings its own frames.
    std::vector<std::string_view> Lines;
};

class CleanTest : public ::testing::TestWithParam<Clean> {};

// An empty list rules out warnings and remarks too, not just errors. No lvd lines are given here,
// so a base with terms would need another test.
TEST_P(CleanTest, GivesNoFinding) {
    const Result r = VerifyLines("t.klb", Lines(GetParam().Lines), nullptr, {});
    EXPECT_TRUE(r.Findings.empty()) << Shown(r);
}

// Several rows are the near twins of rows in Classes and mark where a check must stop.
// SubsumedRule has certainty 100 in both rules, here it is 60 against 90; UnnecessaryCondition
// covers its whole menu with one conclusion, here три concludes otherwise. OneRule is the ground
// for all the cases: it leaves Б and Ч of kHead unused and must still give nothing.
INSTANTIATE_TEST_SUITE_P(
    Bases, CleanTest,
    ::testing::Values(
        Clean{"OneRule", Cat(Cat(kHead, {"EndF"}), kRule1)},
        // The narrower rule is more certain, so it adds something.
        Clean{"NarrowerRuleMoreCertain",
              Cat(Cat(kHead, {"EndF"}), {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 60", "EndR", "Rule 2", "  EQ(П.А; x)",
                                        "  EQ(П.Б; y)", "Do", "  =(Диагноз; да) 90", "EndR"})},
        // A goal slot named alone, a slot taken from its parent, a default, an instance and a
        // template tested by name: all supplied.
        Clean{"SuppliedEveryWay",
              {"Frame=Цель", "  Диагноз: ()", "  Совет: ()", "EndF", "Frame=Общее", "  Возраст [Сколько лет?](численный): ()", "EndF",
               "Frame=Больной", "  Parent: Общее", "  Пол: (м)", "  Дом: ()", "EndF", "Frame(экземпляр)=Больной", "  Дом: (есть)",
               "EndF", "Frame(шаблон)=ОРВИ", "  Насморк: (есть)", "EndF", "Frame=Жалобы", "  Картина [Картина?]: (орви; другое)",
               "EndF", "Rule 1", "  <(Больной.Возраст; 12)", "  EQ(Больной.Пол; м)", "  EQ(Больной.Дом; есть)", "Do",
               "  =(Диагноз; детский) 100", "EndR", "Rule 2", "  EQ(Диагноз; детский)", "  =(Жалобы.Картина; орви)", "Do",
               "  =(Совет; педиатр) 100", "EndR", "Rule 3", "  EQ(Жалобы.Картина; другое)", "Do", "  =(Диагноз; прочее) 100",
               "EndR"}},
        // A rule that feeds no goal but is started by "go" from one that does.
        Clean{"RuleStartedByGo",
              Cat(Cat(kHead, {"EndF"}), {"Rule 1", "  EQ(П.А; x)", "Do", "  =(Диагноз; да) 100", "  Go(П.Б; правило 2) 100",
                                        "EndR", "Rule 2", "  EQ(П.Б; y)", "Do", "  =(П.Ч; 1) 100", "EndR"})},
        // A slot without a question that a database source supplies.
        Clean{"SuppliedByDatabaseSource",
              Cat(Cat(kHead, {"EndF", "Source=Склад", "  Остаток: ()", "EndS"}),
                  {"Rule 1", "  EQ(Склад.Остаток; много)", "Do", "  =(Диагноз; да) 100", "EndR"})},
        // Rules equal but for a condition whose values leave part of the menu out: it decides.
        Clean{"ConditionValuesLeavePartOfTheMenu",
              Cat(Cat(kHead, {"  М [М?]: (раз; два; три)", "EndF"}),
                  {"Rule 1", "  EQ(П.М; раз)", "Do", "  =(Диагноз; да) 100", "EndR", "Rule 2", "  EQ(П.М; два)", "Do",
                   "  =(Диагноз; да) 100", "EndR", "Rule 3", "  EQ(П.М; три)", "Do", "  =(Диагноз; нет) 100", "EndR"})}),
    [](const ::testing::TestParamInfo<Clean>& i) { return std::string(i.param.Name); });

// Stands apart from the table because it needs a second goal slot, which kHead lacks. kRule1
// concludes Диагноз, so Совет is the only goal left over.
TEST(GoalFinding, GoalThatNoRuleConcludes) {
    const Result r = VerifyLines("t.klb", Lines(Cat({"Frame=Цель", "  Диагноз: ()", "  Совет: ()", "EndF", "Frame=П", "  А [А?]: ()", "EndF"}, kRule1)),
                                 nullptr, {});
    ASSERT_EQ(r.Findings.size(), 1u) << Shown(r);
    EXPECT_EQ(r.Findings[0].Class, Kind::DeadEnd);
    EXPECT_EQ(r.Findings[0].Level, Severity::Error);
    EXPECT_EQ(r.Findings[0].Line, 3u);
    EXPECT_EQ(U(Place(r.Findings[0])), "цель.совет");
}

TEST(LoadError, StopsTheChecksAtTheLoadersError) {
    // A certainty out of a byte stops the load: only that is reported, at its line.
    const Result r = VerifyLines("t.klb", Lines(Cat(Cat(kHead, {"EndF"}), {"Rule 1", "  EQ(П.А; x) 300", "Do", "EndR"})),
                                 nullptr, {});
    // The base also has no rule that concludes Диагноз, an error by itself in
    // GoalThatNoRuleConcludes. A count of one therefore shows that the later checks did not run. A
    // certainty of 150 still fits a byte, loads, and is reported as IllegalValue in the table.
    ASSERT_EQ(r.Findings.size(), 1u) << Shown(r);
    EXPECT_EQ(r.Findings[0].Class, Kind::Syntax);
    // Eight lines of kHead, EndF at 9, the rule's header at 10, then the condition with 300.
    EXPECT_EQ(r.Findings[0].Line, 11u);
}

// The line of a finding is the file's line whatever ends its lines, empty lines counted.
TEST(FileLines, CountedForEveryLineEnd) {
    // Must outlive the loop: its destructor removes the folder with the base in it, and dir below
    // refers into it.
    const testsupport::TempFolder folder{"vornik_verify"};
    const std::filesystem::path& dir = folder.Dir();
    std::vector<std::string> lines = Lines(Cat(Cat(kHead, {"EndF", ""}), {"Rule 1", "", "  EQ(П.Я; x)", "Do", "  =(Диагноз; да) 100", "EndR"}));
    for (const std::string& end : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
        std::string text;
        for (const std::string& l : lines) text += l + end;
        const std::string path = (dir / "base.klb").string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before VerifyFile opens it. Each round truncates and rewrites the same file; binary mode
        // keeps the line ends as they were built.
        std::ofstream(path, std::ios::binary) << text;
        const Result r = VerifyFile(path, {});
        ASSERT_EQ(r.Findings.size(), 1u) << Shown(r);
        EXPECT_EQ(r.Findings[0].Line, 13u) << "line end " << static_cast<int>(end.back());
    }
}

// A circle through thousands of rules, with rules that join it midway, is one finding.
TEST(Cycles, OneFindingPerCircle) {
    // Large enough that a finding per rule or per path would show at once in the count.
    const int n = 3000;
    std::vector<std::string> lines = Lines({"Frame=Цель", "  Диагноз: ()", "EndF", "Frame=П"});
    for (int i = 0; i < n; ++i) lines.push_back("  s" + std::to_string(i) + " [?]: ()");
    lines.push_back("EndF");
    const std::string f = C("П");
    // Appends a rule that reads slot s<from> and sets slot s<to>, one step of the graph.
    auto rule = [&](int number, int from, int to) {
        lines.push_back("Rule " + std::to_string(number));
        lines.push_back("  EQ(" + f + ".s" + std::to_string(from) + "; x)");
        lines.push_back("Do");
        lines.push_back("  =(" + f + ".s" + std::to_string(to) + "; x) 100");
        lines.push_back("EndR");
    };
    // The remainder closes the circle: rule 1 leads from s0 to s1, and rule 3000 from s2999 back
    // to s0.
    for (int i = 0; i < n; ++i) rule(i + 1, i, (i + 1) % n);
    // Rules 3001 to 3030, from s0 to s7, s50 to s57 and so on up to s1450 to s1457. Each skips
    // seven steps, so it opens a further way round without repeating a rule of the circle.
    for (int i = 0; i < 30; ++i) rule(n + 1 + i, i * 50, i * 50 + 7);  // chords of the same circle
    // Ties the circle to the goal; without it Диагноз would have no rule and the circle would lead
    // to no goal, both findings of their own. Its number stays clear of 1 to 3030.
    lines.insert(lines.end(), {"Rule 9999", "  EQ(" + f + ".s0; x)", "Do", C("  =(Диагноз; да) 100"), "EndR"});
    const Result r = VerifyLines("t.klb", lines, nullptr, {});
    ASSERT_EQ(r.Findings.size(), 1u) << Shown(r).substr(0, 2000);
    EXPECT_EQ(r.Findings[0].Class, Kind::Cycle);
    // All 3000 rules of the circle and the 30 chords are listed. Rule 9999 is not, since nothing
    // leads from Диагноз back into the circle.
    EXPECT_EQ(r.Findings[0].Rules.size(), static_cast<std::size_t>(n + 30));
    EXPECT_NE(U(r.Findings[0].Text).find("ещё"), std::string::npos);
}

// Only errors fail an example; warnings and remarks are allowed. The checks are EXPECTs, so one
// bad base does not hide the results of the others.
TEST(Examples, VerifyWithoutAnError) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORNIK_EXAMPLES_DIR)) {
        // The comparison minds case, and the iterator does not go into subfolders, so an example
        // must lie directly in the folder and end in lower-case .klb.
        if (entry.path().extension() != ".klb") continue;
        ++seen;
        const Result r = VerifyFile(entry.path().string(), {});
        EXPECT_EQ(r.Errors, 0) << entry.path() << "\n" << Shown(r);
        // A base from which no rule was loaded could pass the error check with nothing tested.
        EXPECT_GT(r.Rules, 0) << entry.path();
    }
    // Keeps the test from passing on a folder that holds no bases.
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace vornik::verify
