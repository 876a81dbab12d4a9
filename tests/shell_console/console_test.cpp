// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program through its library: options, exit statuses, scripted answers,
// the trace file, the check, and the interactive session driven through streams.
#include "shell/console/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

#include "tests/support/TempFolder.h"
#include "common/cp1251.h"

using namespace common::literals;
using namespace vornik::console;
using testsupport::TempFolder;

namespace {

// Runs the program inside the test process through RunVornik, with string streams in place of the
// terminal, and compares the exit status, both outputs and the files left behind. ConsoleTest
// holds what a run needs: a temporary folder, a fixed clock, a locale and an opener that records
// names instead of opening documents. Vornik makes one run; Scripted first writes the answers file
// and then calls Vornik with a goal. Tests put their knowledge base into the folder before the
// run, mostly as cp1251 lines, while outputs are compared as UTF-8. Runs within one test share the
// folder and the opener.
class RecordingOpener : public IOpener {
public:
    // Lies outside the outcomes the tests name. Open turns it into std::bad_alloc before it could
    // be returned, so the program does not get to see it as a result.
    static constexpr auto kOutOfMemory = static_cast<OpenOutcome::Kind>(99);  // the opener runs out of memory
    // Set by a test before its run; it decides what the next calls of Open report.
    OpenOutcome::Kind Result = OpenOutcome::Kind::Opened;
    // Holds the names in call order. A name is recorded before the outcome is decided, so a call
    // that throws is counted too.
    std::vector<std::string> Names;
    OpenOutcome Open(const std::string& nativeName) override {
        Names.push_back(nativeName);
        if (Result == kOutOfMemory) throw std::bad_alloc();
        // The reason is cp1251, like the program's other inner texts, and is filled in for a
        // failure alone.
        return {Result, Result == OpenOutcome::Kind::Failed ? "код 3"_cp : std::string()};
    }
};

struct Outcome {
    int Code = -1;
    std::string Out, Err;  // UTF-8, as the terminal shows them
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Solution lines in the order printed, without the empty ones.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

class ConsoleTest : public ::testing::Test {
protected:
    // The streams are new for each call, so the outputs of two runs in one test do not mix. The
    // clock, locale and opener are the fixture's, and opener.Names therefore goes on growing from
    // run to run.
    Outcome Vornik(const std::vector<std::string>& args, const std::string& input = "") {
        std::istringstream in(input);
        std::ostringstream out, err;
        Outcome r;
        r.Code = RunVornik(args, in, out, err, {clock, locale, opener});
        r.Out = out.str();
        r.Err = err.str();
        return r;
    }
    // A scripted run of goal over kb with the answers given (UTF-8 lines).
    Outcome Scripted(const std::string& kb, const std::string& goal, const std::vector<std::string>& answers,
                 std::vector<std::string> more = {}) {
        std::string text;
        for (const std::string& a : answers) text += a + "\n";
        // Each call overwrites the same answers.txt. With no answers the file is empty, so a
        // question asked in such a run finds the answers used up.
        dir.Write("answers.txt", text);
        std::vector<std::string> args = {"--console", kb, "--goal", goal, "--answers", dir / "answers.txt"};
        args.insert(args.end(), more.begin(), more.end());
        return Vornik(args);
    }
    // The example is run from a copy because a consultation writes its fact file, diagnosis.dtb,
    // beside the base. The .lvd file must come along under the same base name, and kashel.txt is
    // the text shown as the comment on the cough question.
    std::string CopyExample() {
        for (const char* f : {"diagnosis.klb", "diagnosis.lvd", "kashel.txt"})
            dir.Copy(std::string(VORNIK_EXAMPLES_DIR) + "/" + f, f);
        return dir / "diagnosis.klb";
    }

    TempFolder dir;
    // Fixed so that the time stamps in the listed facts can be compared as text.
    common::FixedClock clock{{2026, 12, 21, 10, 15, 0}};
    common::Locale locale;  // decimal comma, dd.mm.yyyy, hh:nn:ss
    RecordingOpener opener;
};

// One goal per kind of question, and three rules for one goal for the next solutions.
const std::vector<std::string> kKinds = {
    "TITLE=Проверка"_cp,
    "COMPANY=Тесты"_cp,
    "Frame=Цель"_cp,
    "  Parent:"_cp,
    "  Выбор: ()"_cp,
    "  Размер: ()"_cp,
    "  Кличка: ()"_cp,
    "  Жар: ()"_cp,
    "  Вид: ()"_cp,
    "  Все: ()"_cp,
    "EndF"_cp,
    "Frame=Ф"_cp,
    "  Parent:"_cp,
    "  Цвет [Какой цвет?]: (Красный; Зелёный; Синий)"_cp,
    "  Число [Сколько?](численный): ()"_cp,
    "  Имя [Как зовут?]: ()"_cp,
    "  Т [Какая температура?](лп): (низкая; высокая)"_cp,
    "  Класс [Кто это?]: (птица; зверь)"_cp,
    "  Д: (да)"_cp,
    "EndF"_cp,
    "Frame(шаблон)=Птица"_cp,
    "  Parent:"_cp,
    "  Крылья: (есть)"_cp,
    "EndF"_cp,
    "Rule 1"_cp, "  EQ(Ф.Цвет; зелёный)"_cp, "Do"_cp, "  =(Выбор; зелёный) 100"_cp, "EndR"_cp,
    "Rule 2"_cp, "  EQ(Ф.Имя; шарик)"_cp, "Do"_cp, "  =(Выбор; по имени) 100"_cp, "EndR"_cp,
    "Rule 3"_cp, "  >(Ф.Число; 10)"_cp, "Do"_cp, "  =(Размер; больше десяти) 100"_cp, "EndR"_cp,
    "Rule 4"_cp, "  EQ(Ф.Имя; шарик)"_cp, "Do"_cp, "  =(Кличка; шарик) 100"_cp, "EndR"_cp,
    "Rule 5"_cp, "  =(Ф.Т; высокая)"_cp, "Do"_cp, "  =(Жар; да) 100"_cp, "EndR"_cp,
    "Rule 6"_cp, "  =(Ф.Класс; птица)"_cp, "Do"_cp, "  =(Вид; птица) 100"_cp, "EndR"_cp,
    "Rule 7"_cp, "  EQ(Ф.Д; да)"_cp, "Do"_cp, "  =(Все; один) 100"_cp, "EndR"_cp,
    "Rule 8"_cp, "  EQ(Ф.Д; да)"_cp, "Do"_cp, "  =(Все; два) 80"_cp, "EndR"_cp,
    "Rule 9"_cp, "  EQ(Ф.Д; да)"_cp, "Do"_cp, "  =(Все; три) 70"_cp, "EndR"_cp,
};

// Points 0, 50, 100 of "т"; "высокая" is graded 0, 50, 100.
const std::vector<std::string> kKindsLvd = {
    "1"_cp, "т"_cp, "0"_cp, "100"_cp, "3"_cp, "2"_cp,
    "низкая"_cp, "100"_cp, "50"_cp, "0"_cp,
    "высокая"_cp, "0"_cp, "50"_cp, "100"_cp,
};

struct AnswerCase {
    const char* name;
    const char* goal;
    std::vector<std::string> answers;  // UTF-8 lines of the answers file
    const char* solution;              // the value line expected, "" for none
    const char* error;                 // a part of standard error, "" when it must be empty
};

// Joins ConsoleTest with WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base. The other parameterised suites here are built the same way.
class AnswersFileTest : public ConsoleTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswersFileTest, AnswersMeanWhatTheFileSays) {
    const AnswerCase& c = GetParam();
    // The slot Т is a linguistic variable, so its grades must be in the folder under the base's
    // name before the run; without them the loader reports the missing .lvd file.
    dir.WriteLines("kinds.lvd", kKindsLvd);
    Outcome r = Scripted(dir.WriteLines("kinds.klb", kKinds), c.goal, c.answers);
    // A run that finds no solution still ends with 0; cancelled, refused and missing answers are
    // not failures of the program.
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> out = Lines(r.Out);
    // Stops the test here when lines are missing, as the next two checks index into the vector.
    ASSERT_GE(out.size(), 2u) << r.Out;
    EXPECT_EQ(out[0], std::string("ЦЕЛЬ >> ") + c.goal);
    EXPECT_EQ(out[1], "РЕШЕНИЕ:");
    if (*c.solution) {
        ASSERT_GE(out.size(), 3u) << r.Out;
        EXPECT_EQ(out[2], c.solution);
    } else {
        // Solution lines are known by their certainty phrase, so without a solution no line may
        // contain it.
        for (const std::string& l : out) EXPECT_FALSE(Has(l, "с уверенностью")) << l;
    }
    if (*c.error) {
        EXPECT_TRUE(Has(r.Err, c.error)) << r.Err;
    } else {
        EXPECT_EQ(r.Err, "");
    }
}

// For выбор, rule 1 asks the colour and rule 2 the name: жёлтый is not in the menu and cancels the
// first question, then шарик proves rule 2. For жар, a typed number takes the grade of the nearest
// of the points 0, 50 and 100, so 90 gives 100 % and 60 gives 50 %; низкая stands for 0 and gives
// 0 %. For вид, the template is offered first and takes a certainty: 40 is out of range and
// cancels it, and 2 then picks зверь from the menu, which proves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswersFileTest,
    ::testing::Values(
        AnswerCase{"EntryByTextIgnoringCase", "выбор", {"ЗЕЛЁНЫЙ"}, "выбор = зелёный с уверенностью 100 %", ""},
        AnswerCase{"EntryByNumber", "выбор", {"2"}, "выбор = зелёный с уверенностью 100 %", ""},
        AnswerCase{"OtherEntryFailsTheRule", "выбор", {"красный", "бобик"}, "", ""},
        AnswerCase{"EmptyLineCancelsAndTheSearchGoesOn", "выбор", {"", "Шарик"}, "выбор = по имени с уверенностью 100 %", ""},
        AnswerCase{"BangBreaksTheSearch", "выбор", {"!", "шарик"}, "", ""},
        AnswerCase{"EntryNotInMenuCancels", "выбор", {"жёлтый", "шарик"}, "выбор = по имени с уверенностью 100 %", "Нет такого значения в меню: жёлтый"},
        AnswerCase{"NumberPastMenuCancels", "выбор", {"4", "шарик"}, "выбор = по имени с уверенностью 100 %", "Нет такого значения в меню: 4"},
        AnswerCase{"AnswersRunOut", "выбор", {}, "", "Ответы закончились"},
        AnswerCase{"AnswersRunOutAtTheSecondQuestion", "выбор", {""}, "", "Ответы закончились, вопрос отменён: ф, имя"},
        AnswerCase{"TypedValue", "кличка", {"Шарик"}, "кличка = шарик с уверенностью 100 %", ""},
        AnswerCase{"TypedNumber", "размер", {"12"}, "размер = больше десяти с уверенностью 100 %", ""},
        AnswerCase{"TypedNumberWithDecimalComma", "размер", {"10,5"}, "размер = больше десяти с уверенностью 100 %", ""},
        AnswerCase{"TypedSmallNumber", "размер", {"9"}, "", ""},
        AnswerCase{"TypedNotANumberCancels", "размер", {"12a"}, "", "Ошибка: неверный символ"},
        AnswerCase{"LingvarTerm", "жар", {"Высокая"}, "жар = да с уверенностью 100 %", ""},
        AnswerCase{"LingvarNumberNearTheTop", "жар", {"90"}, "жар = да с уверенностью 100 %", ""},
        AnswerCase{"LingvarNumberNearTheMiddle", "жар", {"60"}, "жар = да с уверенностью 50 %", ""},
        AnswerCase{"LingvarOtherTermGradesItsTypicalValue", "жар", {"низкая"}, "жар = да с уверенностью 0 %", ""},
        AnswerCase{"TemplateCertainty", "вид", {"80"}, "вид = птица с уверенностью 100 %", ""},
        AnswerCase{"TemplateCancelledThenAsked", "вид", {"", "птица"}, "вид = птица с уверенностью 100 %", ""},
        AnswerCase{"TemplateCancelledThenOther", "вид", {"", "зверь"}, "", ""},
        AnswerCase{"TemplateCertaintyOutOfRange", "вид", {"40", "2"}, "", "Уверенность должна быть целым числом от 50 до 100: 40"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both runs differ in the first answer alone. An empty line gives up one question, so the search
// goes on to rule 2; an exclamation mark ends the search before that rule is tried.
TEST_F(ConsoleTest, BreakStopsBeforeTheNextRuleIsTried) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    std::string kb = dir.WriteLines("kinds.klb", kKinds);
    Outcome broken = Scripted(kb, "выбор", {"!", "шарик"}, {"--trace", dir / "t1.txt"});
    Outcome cancelled = Scripted(kb, "выбор", {"", "шарик"}, {"--trace", dir / "t2.txt"});
    // The trace is cp1251 on disk, so the text looked for must be cp1251 as well.
    EXPECT_FALSE(Has(dir.Read("t1.txt"), "ДОКАЗЫВАЕТСЯ Правило 2"_cp));
    EXPECT_TRUE(Has(dir.Read("t2.txt"), "ДОКАЗЫВАЕТСЯ Правило 2"_cp));
}

TEST_F(ConsoleTest, NextSolutionsUntilThereAreNoMore) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    // Nothing is asked, since Ф.Д already holds да. After the first search three more are
    // requested: two find rules 8 and 9, and the third finds none and prints its heading with the
    // closing line.
    Outcome r = Scripted(dir.WriteLines("kinds.klb", kKinds), "все", {}, {"--next", "3"});
    EXPECT_EQ(r.Code, 0);
    std::vector<std::string> expected = {
        "ЦЕЛЬ >> все", "РЕШЕНИЕ:", "все = один с уверенностью 100 %", "(Правило 7)",
        "ЦЕЛЬ >> все", "РЕШЕНИЕ:", "все = два с уверенностью 80 %",   "(Правило 8)",
        "ЦЕЛЬ >> все", "РЕШЕНИЕ:", "все = три с уверенностью 70 %",   "(Правило 9)",
        "РЕШЕНИЕ:",    "Решений больше нет"};
    EXPECT_EQ(Lines(r.Out), expected);
    EXPECT_EQ(r.Err, "");
}

TEST_F(ConsoleTest, TraceFileHoldsTheTraceInTheProgramsEncoding) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    Outcome r = Scripted(dir.WriteLines("kinds.klb", kKinds), "все", {}, {"--trace", dir / "trace.txt"});
    EXPECT_EQ(r.Code, 0);
    std::string trace = dir.Read("trace.txt");
    const std::string start =
        std::string(95, '=') + "\r\n" + "ЦЕЛЬ >> все"_cp + "\r\n\r\n" + "ДОКАЗЫВАЕТСЯ Правило 7"_cp + "\r\n";
    // Finding the text from position 0 backwards can match at the very start alone, so this tests
    // for a prefix.
    EXPECT_EQ(trace.rfind(start, 0), 0u) << common::Cp1251ToUtf8(trace);
    EXPECT_TRUE(Has(trace, "Правило 7 ДОКАЗАНО\r\n"_cp));
    // Without --next the search stops at the first solution, so rule 8 is not even tried.
    EXPECT_FALSE(Has(trace, "ДОКАЗЫВАЕТСЯ Правило 8"_cp));
}

TEST_F(ConsoleTest, TraceFileThatCannotBeWritten) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    // The parent folders do not exist, so the file cannot be created and the run ends with 1 even
    // though the goal itself can be proved.
    Outcome r = Scripted(dir.WriteLines("kinds.klb", kKinds), "все", {}, {"--trace", dir / "no/such/folder/t.txt"});
    EXPECT_EQ(r.Code, 1);
    // The slash binds tighter than the plus, so the folder is joined to the name before the texts
    // are added together.
    EXPECT_TRUE(Has(r.Err, "Не удалось записать файл " + dir / "no/such/folder/t.txt: Нет такого файла или каталога"))
        << r.Err;
}

struct FailedRunCase {
    const char* name;
    // Raw bytes and not lines, so that a case can hold text that is not cp1251.
    std::string klb;  // bytes of kb.klb
    const char* error;
    // Facts are written when the search ends, so a fact file that cannot be written stops the
    // run after the solution it could not keep has been shown.
    bool solutionShown = false;
};

class FailedRunTest : public ConsoleTest, public ::testing::WithParamInterface<FailedRunCase> {};

// A consultation that did not finish exits 1 after its message, and says nothing after it.
TEST_P(FailedRunTest, ExitsOneAfterItsMessage) {
    const FailedRunCase& c = GetParam();
    // Making a folder of that name, with another inside it, blocks the write however the file
    // would be put in place: a file cannot replace it, and it is not empty. The other cases fail
    // before facts matter.
    std::filesystem::create_directories(dir / "kb.dtb/x");  // the fact file cannot be written
    Outcome r = Scripted(dir.Write("kb.klb", c.klb), "ответ", {});
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_TRUE(Has(r.Err, c.error)) << r.Err;
    // A load that stops part way may leave the base without goals; the complaint about an unknown
    // goal must not follow the real cause.
    EXPECT_FALSE(Has(r.Err, "В базе знаний нет цели")) << r.Err;
    EXPECT_EQ(Has(r.Out, "с уверенностью"), c.solutionShown) << r.Out;
}

// Ends right after Do, so that a case adds its own conclusion: a certainty of 100 makes a rule
// that is proved without a question, 300 makes one the loader refuses.
const std::string kProved = common::JoinCrLf({"Frame=Цель"_cp, "  Ответ: ()"_cp, "EndF"_cp, "Frame=Ф"_cp, "  А: (да)"_cp,
                                              "EndF"_cp, "Rule 1"_cp, "  EQ(Ф.А; да)"_cp, "Do"_cp});

// The last case is written as UTF-8 with bare LF, and its 中 has no place in cp1251, so the load
// ends with a message and no goal is searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRunTest,
    ::testing::Values(
        FailedRunCase{"FactFileIsAFolder", kProved + common::JoinCrLf({"  =(Ответ; да) 100"_cp, "EndR"}), "kb.dtb: Это каталог", true},
        FailedRunCase{"LoadStoppedPartWay", kProved + common::JoinCrLf({"  =(Ответ; да) 300"_cp, "EndR"}), "300"},
        FailedRunCase{"CharacterOutsideTheCodePage", "Frame=Цель\n  Ответ: ()\nEndF\n中\n", "есть символ, которого нет"}),
    [](const auto& info) { return std::string(info.param.name); });



TEST_F(ConsoleTest, ExampleDiagnosis) {
    // The answers go in the order of the questions: the temperature, the cough, then the certainty
    // of the offered template. The 90 given there is the certainty of the solution.
    Outcome r = Scripted(CopyExample(), "диагноз", {"высокая", "да", "90"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> expected = {"ЦЕЛЬ >> диагноз", "РЕШЕНИЕ:", "диагноз = грипп с уверенностью 90 %",
                                         "(Правило 1)"};
    EXPECT_EQ(Lines(r.Out), expected);
    // The advice goes to standard error, which leaves the solution lines alone on standard output.
    EXPECT_EQ(r.Err, "при гриппе нужен постельный режим\n");
}

struct NameCase {
    const char* test;
    std::string name;   // the file system's bytes, without ".klb"
    std::string shown;  // as the terminal shows it
};

class FileNameTest : public ConsoleTest, public ::testing::WithParamInterface<NameCase> {};

// Names are the file system's bytes: any name it allows is consulted and gets its fact file,
// and a message shows it as UTF-8, with U+FFFD for bytes that are no UTF-8.
TEST_P(FileNameTest, AnyNameIsConsultedAndShown) {
    const NameCase& c = GetParam();
    CopyExample();
    // Both files are copied under the tested name, since the grades are looked up by the name of
    // the base.
    dir.Copy(dir / "diagnosis.klb", c.name + ".klb");
    dir.Copy(dir / "diagnosis.lvd", c.name + ".lvd");
    Outcome r = Scripted(dir / (c.name + ".klb"), "диагноз", {"высокая", "да", "90"}, {"--trace", dir / (c.name + ".txt")});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "диагноз = грипп с уверенностью 90 %")) << r.Out;
    // The fact file takes the base's name with .dtb, in the same raw bytes.
    EXPECT_TRUE(Has(dir.Read(c.name + ".dtb"), "Frame=пациент"_cp));
    EXPECT_TRUE(Has(dir.Read(c.name + ".txt"), "ЦЕЛЬ >> диагноз"_cp));

    // A base that does not exist makes the program print the name, which shows how its bytes are
    // turned into UTF-8 for the terminal. The name used is the raw one, the name expected is
    // c.shown.
    r = Vornik({"--console", dir / (c.name + "-нет.klb"), "--goal", "диагноз"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "Не найден файл " + dir / (c.shown + "-нет.klb") + "!")) << r.Err;
}

// In NotUtf8 the bytes ff, e4 and b8 are replaced one by one, giving three U+FFFD: the last two
// start a three-byte character that the x cuts short, and they are not merged into one mark.
INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
                         ::testing::Values(NameCase{"Chinese", "知识", "知识"}, NameCase{"LatinWithSpace", "ü é", "ü é"},
                                           NameCase{"Cyrillic", "база", "база"},
                                           NameCase{"NotUtf8", "b\xff\xe4\xb8x", "b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"}),
                         [](const auto& info) { return std::string(info.param.test); });

TEST_F(ConsoleTest, ExampleRecommendationDerivesTheDiagnosisAndComputesTheDose) {
    Outcome r = Scripted(CopyExample(), "Рекомендация", {"30", "высокая", "да", "90", "70"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> out = Lines(r.Out);
    EXPECT_TRUE(Has(r.Out, "диагноз = грипп с уверенностью 90 %\n")) << r.Out;
    // Computed numbers are printed with four decimals, the locale's comma and leading blanks,
    // which the expected text has to repeat exactly.
    EXPECT_TRUE(Has(r.Out, "пациент.доза =   700,0000 с уверенностью 90 %\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "рекомендация = парацетамол с уверенностью 81 %\n")) << r.Out;
    // The dose's expression made the patient the current frame, so the proof of rule 6 no
    // longer counts as the goal's own and writes no rule line.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "рекомендация = парацетамол с уверенностью 81 %");
}

TEST_F(ConsoleTest, ExampleAnginaProvesAnotherRuleByGo) {
    // A typed temperature of 38 is graded 60 for "высокая" and 70 for "повышенная"; the
    // template is declined and the picture is "другое", so rule 2 gives angina with 70 * 80 %
    // and rule 7 then proves rule 8 by its number.
    Outcome r = Scripted(CopyExample(), "рекомендация", {"30", "38", "да", "", "другое", "да"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "диагноз = ангина с уверенностью 56 %\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "рекомендация = полоскать горло с уверенностью 50 %\n")) << r.Out;
    EXPECT_TRUE(Has(r.Err, "при кашле пейте тёплое питьё")) << r.Err;
}

// A scripted run without a trace file or --explain makes neither the trace nor the explanations;
// its solution lines, messages and fact file are those of a run that keeps both.
struct KeptCase {
    const char* name;
    const char* goal;
    std::vector<std::string> answers;
    std::vector<std::string> more;
};

class KeptTest : public ConsoleTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptTest, RunThatKeepsNothingShowsWhatOneThatKeepsAllShows) {
    const KeptCase& k = GetParam();
    const std::string kb = CopyExample();
    // Removes the facts of the run before, as a base that starts with known facts could ask less
    // and the two runs would no longer compare. Removing a file that is not there is no error,
    // which the first call relies on.
    auto run = [&](std::vector<std::string> more) {
        std::filesystem::remove(dir / "diagnosis.dtb");
        more.insert(more.end(), k.more.begin(), k.more.end());
        Outcome r = Scripted(kb, k.goal, k.answers, more);
        // The facts are read at once, before the next call removes the file. The result is a copy
        // of both texts.
        return std::make_pair(r, dir.Read("diagnosis.dtb"));
    };
    const auto [bare, bareFacts] = run({});
    const auto [kept, keptFacts] = run({"--trace", dir / "trace.txt", "--explain"});
    EXPECT_EQ(bare.Code, 0) << bare.Err;
    EXPECT_EQ(kept.Code, bare.Code);
    EXPECT_EQ(kept.Err, bare.Err);
    // Two empty texts would be equal as well, so the facts must first be shown to exist.
    EXPECT_FALSE(bareFacts.empty());
    EXPECT_EQ(keptFacts, bareFacts);
    // The explanations follow each search's lines; with one search the bare lines come first.
    if (k.more.empty()) {
        EXPECT_EQ(kept.Out.rfind(bare.Out, 0), 0u) << kept.Out;
    }
    EXPECT_TRUE(Has(kept.Out, "Как получено решение")) << kept.Out;
    EXPECT_TRUE(Has(dir.Read("trace.txt"), "ДОКАЗЫВАЕТСЯ Правило "_cp));
}

// NextSolutions passes its own --next, so its explanations stand between the searches and the
// prefix check is left out for it; its fourth answer serves a question of a later search.
INSTANTIATE_TEST_SUITE_P(
    Examples, KeptTest,
    ::testing::Values(KeptCase{"Diagnosis", "диагноз", {"высокая", "да", "90"}, {}},
                      KeptCase{"Recommendation", "Рекомендация", {"30", "высокая", "да", "90", "70"}, {}},
                      KeptCase{"AnginaByGo", "рекомендация", {"30", "38", "да", "", "другое", "да"}, {}},
                      KeptCase{"NextSolutions", "диагноз", {"высокая", "да", "90", "нет"}, {"--next", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    std::vector<std::string> klb;  // cp1251 lines; empty: no file
    std::vector<std::string> lvd;  // cp1251 lines; empty: no file
    int code;
    const char* error;  // part of standard error, "" when it must be empty
};

class CheckTest : public ConsoleTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, ReportsEveryLoaderMessage) {
    const CheckCase& c = GetParam();
    // An empty list leaves the file out, which is how MissingFile and MissingLvd come about.
    if (!c.klb.empty()) dir.WriteLines("kb.klb", c.klb);
    if (!c.lvd.empty()) dir.WriteLines("kb.lvd", c.lvd);
    Outcome r = Vornik({"--check", dir / "kb.klb"});
    EXPECT_EQ(r.Code, c.code) << r.Err;
    if (*c.error) {
        EXPECT_TRUE(Has(r.Err, c.error)) << r.Err;
    } else {
        EXPECT_EQ(r.Err, "");
    }
}

// The condition names Ф.А although no frame Ф is declared. The check still counts this base as
// clean, and several tests use it as a good one.
const std::vector<std::string> kOneGoal = {"Frame=Цель"_cp, "  Ответ: ()"_cp, "EndF"_cp,
                                           "Rule 1"_cp, "  EQ(Ф.А; да)"_cp, "Do"_cp, "  =(Ответ; да) 100"_cp, "EndR"_cp};
// The slot marked лп makes the loader want a .lvd file: the same base is clean with kGoodLvd and
// an error without it.
const std::vector<std::string> kLingvar = {"Frame=Цель"_cp, "  Ответ: ()"_cp, "EndF"_cp,
                                           "Frame=Ф"_cp, "  Т(лп): (низкая; высокая)"_cp, "EndF"_cp};
// Grades низкая alone, although the slot in kLingvar also lists высокая; the check gives no
// message for the term left out.
const std::vector<std::string> kGoodLvd = {"1"_cp, "т"_cp, "0"_cp, "10"_cp, "2"_cp, "1"_cp, "низкая"_cp, "100"_cp, "0"_cp};

// A message from the loader makes the status 1. Grades must be whole numbers: 0,5 is refused even
// though the decimal comma is the one the locale uses.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(
        CheckCase{"Clean", kOneGoal, {}, 0, ""},
        CheckCase{"CleanWithLingvar", kLingvar, kGoodLvd, 0, ""},
        CheckCase{"MissingFile", {}, {}, 1, "Не найден файл "},
        CheckCase{"ConditionWithoutSemicolon", {"Frame=Цель"_cp, "  Ответ: ()"_cp, "EndF"_cp, "Rule 1"_cp, "  EQ(Ф.А)"_cp, "Do"_cp, "EndR"_cp}, {}, 1, "Ошибка в условии правила 1 в строке: EQ(Ф.А)"},
        CheckCase{"UnfinishedRule", {"Frame=Цель"_cp, "  Ответ: ()"_cp, "EndF"_cp, "Rule 1"_cp, "  EQ(Ф.А; да)"_cp}, {}, 1, "Ошибка в конце БЗ"},
        CheckCase{"NoGoalFrame", {"Frame=Ф"_cp, "  А: ()"_cp, "EndF"_cp}, {}, 1, "Ошибка: фрейм \"Цель\" не существует"},
        CheckCase{"MissingLvd", kLingvar, {}, 1, "kb.lvd!"},
        CheckCase{"LvdWithDecimalGrade", kLingvar, {"1"_cp, "т"_cp, "0"_cp, "10"_cp, "2"_cp, "1"_cp, "низкая"_cp, "100"_cp, "0,5"_cp}, 1, "'0,5'"},
        CheckCase{"CertaintyOutOfRange", {"Frame=Цель"_cp, "  Ответ: ()"_cp, "EndF"_cp, "Rule 1"_cp, "  EQ(Ф.А; да) 300"_cp, "Do"_cp, "EndR"_cp}, {}, 1, "300"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, CheckOfTheExampleIsClean) {
    Outcome r = Vornik({"--check", CopyExample()});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // The counts go to standard output, also when there is nothing to report, and standard error
    // stays empty.
    EXPECT_EQ(r.Out, "Фреймов: 4, правил: 10, целей: 2, лингвистических переменных: 1, сообщений: 0\n");
}

// A stream whose every write fails as a full disk does.
class FullDisk : public std::streambuf {
protected:
    // No buffer is set, so the first character written already lands here. Returning eof makes the
    // stream bad, and errno leaves the reason for the program's message.
    int overflow(int) override {
        errno = ENOSPC;
        return traits_type::eof();
    }
};

TEST_F(ConsoleTest, StandardOutputThatCannotBeWrittenIsAFailure) {
    std::string kb = dir.WriteLines("kb.klb", kOneGoal);
    FullDisk full;
    std::ostream out(&full);
    std::istringstream in;
    std::ostringstream err;
    // Calls RunVornik itself, because Vornik would put a string stream in place of the failing
    // output. The consultation has nothing wrong with it; the lost output alone makes the status
    // 1.
    EXPECT_EQ(RunVornik({"--console", kb, "--goal", "ответ"}, in, out, err, {clock, locale, opener}), 1);
    EXPECT_TRUE(Has(err.str(), "Не удалось записать стандартный вывод: Нет места на устройстве")) << err.str();
}

struct ExitCase {
    const char* name;
    std::vector<std::string> args;  // "KB" stands for a good knowledge base
    int code;
    bool usageOnOut, usageOnErr;
    const char* error;
};

class ExitTest : public ConsoleTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, ExitStatusAndUsage) {
    const ExitCase& c = GetParam();
    std::string kb = dir.WriteLines("kb.klb", kOneGoal);
    std::vector<std::string> args;
    // The table is built before a test has its folder, so KB and DIR are placeholders that are
    // replaced here by the real names.
    for (const std::string& a : c.args) args.push_back(a == "KB" ? kb : a == "DIR" ? dir.Path() : a);
    Outcome r = Vornik(args);
    EXPECT_EQ(r.Code, c.code) << r.Err;
    // Both streams are checked in each case, so usage text on the wrong one fails the test too.
    EXPECT_EQ(Has(r.Out, "Использование:"), c.usageOnOut) << r.Out;
    EXPECT_EQ(Has(r.Err, "Использование:"), c.usageOnErr) << r.Err;
    if (*c.error) {
        EXPECT_TRUE(Has(r.Err, c.error)) << r.Err;
    }
}

// Status 2 is for a command that cannot be carried out as written, 1 for a file that cannot be
// read or written. An unknown goal also gives 2, but with the list of goals in place of the usage
// text, as the options themselves were right.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitTest,
    ::testing::Values(
        ExitCase{"Help", {"--help"}, 0, true, false, ""},
        ExitCase{"NoArguments", {}, 2, false, true, "Не задан файл базы знаний"},
        ExitCase{"UnknownOption", {"--console", "KB", "--fast"}, 2, false, true, "Неизвестный параметр \"--fast\""},
        ExitCase{"AnswersWithoutGoal", {"--console", "KB", "--answers", "a.txt"}, 2, false, true, ""},
        ExitCase{"NoStepsAllowed", {"--console", "KB", "--max-steps", "0"}, 2, false, true, "Число после --max-steps должно быть целым не меньше 1: \"0\""},
        ExitCase{"StepsTwice", {"--console", "KB", "--max-steps", "5", "--max-steps", "6"}, 2, false, true, "Параметр \"--max-steps\" задан дважды"},
        ExitCase{"StepsWithCheck", {"--check", "KB", "--max-steps", "5"}, 2, false, true, "С параметром --check задаётся только файл базы знаний"},
        ExitCase{"StepsEnough", {"--console", "KB", "--goal", "ответ", "--max-steps", "1000"}, 0, false, false, ""},
        ExitCase{"MissingKnowledgeBase", {"--console", "/nonexistent/kb.klb", "--goal", "ответ"}, 1, false, false, "Не найден файл /nonexistent/kb.klb!"},
        ExitCase{"MissingKnowledgeBaseInteractive", {"--console", "/nonexistent/kb.klb"}, 1, false, false, "Не найден файл"},
        ExitCase{"FolderAsKnowledgeBase", {"--console", "DIR", "--goal", "ответ"}, 1, false, false, ": Это каталог"},
        ExitCase{"DeviceAsKnowledgeBase", {"--check", "/dev/zero"}, 1, false, false, "Не удалось прочитать файл /dev/zero: Это не обычный файл"},
        ExitCase{"FolderAsAnswers", {"--console", "KB", "--goal", "ответ", "--answers", "DIR"}, 1, false, false, "Не удалось прочитать файл ответов"},
        ExitCase{"FolderAsTrace", {"--console", "KB", "--goal", "ответ", "--trace", "DIR"}, 1, false, false, ": Это каталог"},
        ExitCase{"UnknownGoal", {"--console", "KB", "--goal", "погода"}, 2, false, false, "В базе знаний нет цели погода; цели: ответ"},
        ExitCase{"GoalIgnoringCase", {"--console", "KB", "--goal", "ОТВЕТ"}, 0, false, false, ""},
        ExitCase{"MissingAnswersFile", {"--console", "KB", "--goal", "ответ", "--answers", "/nonexistent/a.txt"}, 1, false, false, "Не удалось прочитать файл ответов /nonexistent/a.txt: Нет такого файла или каталога"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, AnswersFileInCp1251WithCrLf) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    std::string kb = dir.WriteLines("kinds.klb", kKinds);
    // Scripted writes its answers as UTF-8 with LF; this file has the same kind of answer in
    // cp1251 with CR LF, and the reader has to accept both.
    dir.WriteLines("answers.txt", {"Зелёный"_cp});
    Outcome r = Vornik({"--console", kb, "--goal", "выбор", "--answers", dir / "answers.txt"});
    EXPECT_TRUE(Has(r.Out, "выбор = зелёный с уверенностью 100 %")) << r.Out << r.Err;
}

// "ex" and comment files of other kinds.
const std::vector<std::string> kOpen = {
    "Frame=Цель"_cp, "  Открыть: ()"_cp, "EndF"_cp,
    "Frame=Ф"_cp, "  Вид [Что видно?] {рисунок.bmp}: (лес; поле)"_cp, "EndF"_cp,
    "Rule 1"_cp, "  EQ(Ф.Вид; лес)"_cp, "Do"_cp, "  EX(Открыть; Справка по теме.doc) 100"_cp, "EndR"_cp};

struct OpenCase {
    const char* name;
    OpenOutcome::Kind result;
    const char* error;  // part of standard error
};

class OpenTest : public ConsoleTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, DocumentGoesToTheOpenerAsOneName) {
    opener.Result = GetParam().result;
    Outcome r = Scripted(dir.WriteLines("kb.klb", kOpen), "открыть", {"лес"});
    // The consultation counts as done whatever becomes of the document, so even a failed opener
    // leaves the status at 0.
    EXPECT_EQ(r.Code, 0);
    ASSERT_EQ(opener.Names.size(), 1u);
    // The name arrives whole, blanks included, as UTF-8 and in lower case, although the rule
    // spells it Справка.
    EXPECT_EQ(opener.Names[0], "справка по теме.doc");
    EXPECT_TRUE(Has(r.Err, GetParam().error)) << r.Err;
}

// Without an opener the name is printed for the user to open, and a failure adds the opener's
// reason to the name.
INSTANTIATE_TEST_SUITE_P(Cases, OpenTest,
                         ::testing::Values(OpenCase{"Opened", OpenOutcome::Kind::Opened, ""},
                                           OpenCase{"NoOpenerPrintsTheName", OpenOutcome::Kind::NoOpener, "Открыть: справка по теме.doc\n"},
                                           OpenCase{"FailureIsReported", OpenOutcome::Kind::Failed, "справка по теме.doc: код 3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, PictureCommentShowsItsFileName) {
    std::string kb = dir.WriteLines("kb.klb", kOpen);
    Outcome missing = Scripted(kb, "открыть", {"поле"});
    EXPECT_TRUE(Has(missing.Err, "Файл рисунок.bmp не найден")) << missing.Err;
    // Two bytes do for a picture: the console shows the full name of the file and not its content,
    // so it matters just that the file exists.
    dir.Write("рисунок.bmp", "BM");
    Outcome found = Scripted(kb, "открыть", {"поле"});
    EXPECT_TRUE(Has(found.Err, "Комментарий (рисунок): " + dir.Path() + "/рисунок.bmp")) << found.Err;
}

TEST_F(ConsoleTest, MemoryExhaustionEndsTheCommandWithItsMessage) {
    // The exception leaves the opener in the middle of the search. It must come out of RunVornik
    // as status 1 with a message, not as an exception.
    opener.Result = RecordingOpener::kOutOfMemory;
    Outcome r = Scripted(dir.WriteLines("kb.klb", kOpen), "открыть", {"лес"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "Недостаточно памяти\n")) << r.Err;
}

// The interactive session, driven through its input stream.
TEST_F(ConsoleTest, InteractiveConsultationOfTheExample) {
    std::string kb = CopyExample();
    // The lines are read in this order by the goal list, the command menu and the questions, so
    // one line more or less changes the meaning of those after it. The question mark shows the
    // comment and uses up no answer: да on the next line still answers the cough question.
    const std::string input =
        "1\n"        // goal: диагноз
        "2\n"        // Поиск решения
        "высокая\n"  // температура
        "?\n"        // the comment of кашель
        "да\n"
        "90\n"       // the template ОРВИ
        "4\n"        // Трассировка решения
        "5\n";       // Просмотр базы данных; then the input ends
    // The input ends at the command menu without the 0 that quits, and this counts as a normal
    // end.
    Outcome r = Vornik({"--console", kb}, input);
    EXPECT_EQ(r.Code, 0) << r.Err;
    // The term высокая is kept among the facts as the number 39, which is why the listing shows a
    // numeric slot and not the chosen word.
    for (const std::string& part : std::vector<std::string>{"Экспертная система: Диагностика простудных заболеваний , Учебный пример",
                             "  1. диагноз\n  2. рекомендация\n", "Цель: диагноз\n", "Фрейм: пациент, температура\n",
                             "Какая у Вас температура тела?\n", "  3. высокая\n", "? - Комментарий",
                             "Кашель - защитная реакция организма.\n", "ОПРЕДЕЛЕНИЕ ВСЕХ ЗНАЧЕНИЙ\nорви\n  насморк: есть\n",
                             "диагноз = грипп с уверенностью 90 %\n", "Трассировка\n" + std::string(95, '=') + "\nЦЕЛЬ >> диагноз\n",
                             "Frame=пациент (21.12.2026,10:15:00)\n",
                             "  температура(численный):(39) 100 (21.12.2026,10:15:00)\n"})
        EXPECT_TRUE(Has(r.Out, part)) << part << "\n---\n" << r.Out;
    EXPECT_EQ(r.Err, "при гриппе нужен постельный режим\n");
}

TEST_F(ConsoleTest, InteractiveRefusesWhatTheCodePageCannotHold) {
    std::string kb = dir.WriteLines("kb.klb", kOneGoal);
    // With one goal there is no goal list, so the first line goes to the command menu. The check
    // mark is not in cp1251 and is refused, 9 is no command, and 0 quits before the last line is
    // used.
    Outcome r = Vornik({"--console", kb}, "✓\n9\n0\nafter quit\n");
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(Has(r.Err, "Ввод не принят")) << r.Err;
    EXPECT_TRUE(Has(r.Err, "Нет такой команды: 9")) << r.Err;
}

TEST_F(ConsoleTest, InteractiveQuestionsAreAskedAgainUntilTheAnswerFits) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    std::string kb = dir.WriteLines("kinds.klb", kKinds);
    // The lines choose the goal by name, start the search and answer twice. In a session десять is
    // refused and the question comes again, so 12 still counts; in a scripted run a bad answer
    // cancels the question.
    Outcome r = Vornik({"--console", kb}, "размер\n2\nдесять\n12\n0\n");
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(Has(r.Err, "Ошибка: неверный символ")) << r.Err;
    EXPECT_TRUE(Has(r.Out, "размер = больше десяти с уверенностью 100 %")) << r.Out;
}

TEST_F(ConsoleTest, InteractiveEndOfInputInsideAQuestionQuits) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    std::string kb = dir.WriteLines("kinds.klb", kKinds);
    Outcome r = Vornik({"--console", kb}, "выбор\n2\n");
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(Has(r.Out, "Какой цвет?")) << r.Out;
    // The end of the input is not taken as an empty answer: that would cancel the colour question
    // and lead on to rule 2, which asks for the name.
    EXPECT_FALSE(Has(r.Out, "Как зовут?")) << r.Out;
}

TEST_F(ConsoleTest, InteractiveClearFactsStartsFromTheFirstRuleAgain) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    std::string kb = dir.WriteLines("kinds.klb", kKinds);
    // After the goal come a search that gives один, the next solution два, clearing the facts,
    // viewing them, one more next solution and quitting.
    Outcome r = Vornik({"--console", kb}, "все\n2\n3\n6\n5\n3\n0\n");
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::string out = r.Out;
    std::size_t cleared = out.find("База данных очищена");
    ASSERT_NE(cleared, std::string::npos) << out;
    // The second solution must stand before the clearing; otherwise один after it would prove
    // nothing about a new start.
    EXPECT_TRUE(Has(out.substr(0, cleared), "все = два с уверенностью 80 %"));
    // After clearing, the fact base viewer is empty and the next solution searches from the
    // second rule of the list, so the first rule of the goal gives its solution again.
    std::string after = out.substr(cleared);
    EXPECT_TRUE(Has(after, "База данных\n\n")) << after;
    EXPECT_FALSE(Has(after, "Frame=")) << after;
    EXPECT_TRUE(Has(after, "все = один с уверенностью 100 %")) << after;
}

}  // namespace

namespace {

// A goal at the end of a chain of depth nested rules, each needing the next one's slot.
std::vector<std::string> Chain(int depth) {
    // For depth 2 the frame Ф gets S1 and Дно; rule 1 concludes г from ф.s1, and rule 2 concludes
    // ф.s1 from ф.дно, which holds 1. Proving г therefore nests exactly depth rules.
    std::vector<std::string> l = {"Frame=Цель"_cp, "  Г: ()"_cp, "EndF"_cp, "Frame=Ф"_cp};
    for (int i = 1; i < depth; ++i) l.push_back("  S" + std::to_string(i) + ": ()");
    l.insert(l.end(), {"  Дно: (1)"_cp, "EndF"_cp});
    for (int i = 1; i <= depth; ++i) {
        // The last rule rests on Дно, the one slot with a value; the rules before it rest on the
        // slot that the next rule concludes.
        std::string next = i < depth ? "ф.s"_cp + std::to_string(i) : "ф.дно"_cp;
        std::string concluded = i == 1 ? "г"_cp : "ф.s"_cp + std::to_string(i - 1);
        l.insert(l.end(), {"Rule " + std::to_string(i), "  EQ(" + next + "; 1)", "Do", "  =(" + concluded + "; 1) 100",
                           "EndR"});
    }
    return l;
}

TEST_F(ConsoleTest, ChainDeeperThanAnyFixedLimitCompletesOnTheMainThread) {
    // Takes the smaller of the two numbers, so the chain stays within the engine's default depth
    // and must be proved to the end.
    std::string kb = dir.WriteLines("chain.klb", Chain(std::min(vornik::TEngine::DefaultMaxProofDepth, 100001)));
    Outcome r = Vornik({"--console", kb, "--goal", "г"});
    EXPECT_EQ(r.Code, 0);
    // Cut to 300 characters, so that a failure does not print a message for each of very many
    // rules.
    EXPECT_EQ(r.Err.substr(0, 300), "");
    EXPECT_TRUE(Has(r.Out, "г = 1 с уверенностью 100 %\n(Правило 1)\n")) << r.Out.substr(r.Out.size() - 300);
}

#ifdef VORNIK_ASAN
TEST_F(ConsoleTest, DeeperChainEndsWithAMessageNotACrash) {
    // One rule more than the default depth allows, so the proof must stop with a message and
    // status 1 and leave no solution line.
    std::string kb = dir.WriteLines("chain.klb", Chain(vornik::TEngine::DefaultMaxProofDepth + 1));
    Outcome r = Vornik({"--console", kb, "--goal", "г"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "Цепочка вывода слишком глубока")) << r.Err.substr(0, 300);
    EXPECT_FALSE(Has(r.Out, "с уверенностью")) << r.Out.substr(0, 300);
}
#endif

// --max-steps sets the budget: a rule that starts itself without end is stopped there.
TEST_F(ConsoleTest, StepBudgetFromTheCommandLineStopsARunawayLoop) {
    // The first conclusion starts rule 1 again by its number, so the second one, which would give
    // the goal its value, is not reached.
    std::string kb = dir.WriteLines("loop.klb", {"Frame=Цель"_cp, "  Parent:", "  Г: (x)"_cp, "EndF", "Rule 1",
                                                 "  =(П.А; any) 0"_cp, "Do", "  go(п; 1) 100"_cp,
                                                 "  =(Цель.Г; x) 100"_cp, "EndR"});
    // The message repeats 2500, which shows that the number from the command line is the one the
    // engine counts against.
    Outcome r = Vornik({"--console", kb, "--goal", "г", "--max-steps", "2500"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "вывод потребовал более 2500 шагов")) << r.Err.substr(0, 300);
}

}  // namespace

namespace {

TEST_F(ConsoleTest, InteractiveGoalChoiceLaterThroughTheTaskList) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    std::string kb = dir.WriteLines("kinds.klb", kKinds);
    // The empty first line leaves the goal list without a choice. Command 1 then shows the same
    // goals as the task list, where размер is chosen before the search and its one question.
    Outcome r = Vornik({"--console", kb}, "\n1\nразмер\n2\n12\n0\n");
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "ВЫБОР ЗАДАЧИ\nВЫБЕРИТЕ ЗАДАЧУ:\n  1. выбор\n  2. размер\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "Цель: размер\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "размер = больше десяти с уверенностью 100 %\n")) << r.Out;
}

TEST_F(ConsoleTest, InteractiveSelectGoalIsUnavailableWithOneGoal) {
    std::string kb = dir.WriteLines("kb.klb", kOneGoal);
    // A single goal is set without asking, so command 1 is marked as unavailable. Using it gives a
    // message and keeps the session going until 0.
    Outcome r = Vornik({"--console", kb}, "1\n0\n");
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(Has(r.Out, "Цель: ответ\n")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "  1. Выбор цели (недоступно)\n")) << r.Out;
    EXPECT_TRUE(Has(r.Err, "недоступна")) << r.Err;
}

// The separator comes from the rule's argument (what Qt's locale gives), even where the C
// library's own locale says otherwise; the C library's numbers are left in "C".
TEST(LocaleFromEnvironment, SeparatorFromTheGivenDecimalPointAndRussianPatterns) {
    ::setenv("LC_ALL", "C", 1);
    // The third decimal point is two bytes long and cannot fit the one char of DecimalSeparator,
    // so a plain point is expected for it.
    for (const auto& [point, sep] : std::vector<std::pair<std::string, char>>{{",", ','}, {".", '.'}, {"\xD9\xAB", '.'}}) {
        common::Locale l = LocaleFromEnvironment(point);
        EXPECT_EQ(l.DecimalSeparator, sep) << point;
        EXPECT_EQ(l.ShortDateFormat, "dd.mm.yyyy");
        EXPECT_EQ(l.LongTimeFormat, "hh:nn:ss");
        // Passing nullptr asks for the current setting and changes nothing. Were it not C, the C
        // library would read and print numbers with another separator.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    }
    ::unsetenv("LC_ALL");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

}  // namespace

namespace {

// The conclusion FR lists the frame Ф, and its condition holds from the start, so the listing
// appears without a question.
const std::vector<std::string> kListing = {
    "Frame=Цель"_cp, "  Показ: ()"_cp, "EndF"_cp,
    "Frame=Ф"_cp, "  Д: (да)"_cp, "  Цвет: (красный)"_cp, "EndF"_cp,
    "Rule 1"_cp, "  EQ(Ф.Д; да)"_cp, "Do"_cp, "  FR(Показ; Ф) 100"_cp, "EndR"_cp};

TEST_F(ConsoleTest, FrameListingGoesBesideTheSolutionLines) {
    std::string kb = dir.WriteLines("kb.klb", kListing);
    const std::string listing = "Фрейм\nFrame = ф \nд:(да) 100\nцвет:(красный) 100\nEndF\n";
    // A scripted run keeps standard output for solution lines, so the listing goes to standard
    // error; in a session it belongs to the dialogue and goes to standard output.
    Outcome scripted = Scripted(kb, "показ", {});
    EXPECT_TRUE(Has(scripted.Err, listing)) << scripted.Err;
    EXPECT_FALSE(Has(scripted.Out, "Frame")) << scripted.Out;
    Outcome interactive = Vornik({"--console", kb}, "2\n0\n");
    EXPECT_TRUE(Has(interactive.Out, listing)) << interactive.Out;
}

}  // namespace

namespace {

TEST_F(ConsoleTest, InteractiveEndOfInputAtTheGoalListQuits) {
    dir.WriteLines("kinds.lvd", kKindsLvd);
    // The input is empty, so the goal list is printed and the session ends with status 0 before a
    // goal is chosen or a search begins.
    Outcome r = Vornik({"--console", dir.WriteLines("kinds.klb", kKinds)}, "");
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(Has(r.Out, "Цели:\n  1. выбор\n")) << r.Out;
    EXPECT_FALSE(Has(r.Out, "Решение:")) << r.Out;
}

}  // namespace
