// SPDX-License-Identifier: GPL-3.0-or-later
// The explanations at the terminal: "??" at a question, the menu command "Как получено
// решение" and the scripted --explain, on the example knowledge base.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/TempFolder.h"
#include "shell/console/Console.h"

using namespace vornik::console;
using testsupport::TempFolder;

namespace {

// Runs the whole console front end in-process on copies of the example files and checks the
// explanation text it prints. A test hands its options and typed lines to the fixture, which fills
// a temporary folder, calls RunVornik on string streams and returns the exit code with both
// captured outputs. The clock is fixed and the opener reports success without starting anything,
// so a run depends only on the example files, the options and the input. The cases cover an
// interactive session, a scripted run and a refused option combination.
class NoOpener : public IOpener {
public:
    OpenOutcome Open(const std::string&) override { return {OpenOutcome::Kind::Opened, {}}; }
};

struct Outcome {
    int Code = -1;
    std::string Out, Err;
};

class ExplainConsoleTest : public ::testing::Test {
protected:
    // Copies the example files anew on each call, so a run starts from the originals and whatever
    // it writes beside them stays in the temporary folder. The input string is the whole session:
    // when it is used up the program sees the end of input, as the menu test relies on.
    Outcome Vornik(std::vector<std::string> args, const std::string& input = "") {
        for (const char* f : {"diagnosis.klb", "diagnosis.lvd", "kashel.txt"})
            dir.Copy(std::string(VORNIK_EXAMPLES_DIR) + "/" + f, f);
        args.insert(args.begin(), {"--console", dir / "diagnosis.klb"});
        std::istringstream in(input);
        std::ostringstream out, err;
        Outcome r;
        r.Code = RunVornik(args, in, out, err, {clock, locale, opener});
        r.Out = out.str();
        r.Err = err.str();
        return r;
    }

    // GoogleTest builds a new fixture object for each test, so no files carry over from one test
    // to the next.
    TempFolder dir;
    common::FixedClock clock{{2026, 12, 21, 10, 15, 0}};
    common::Locale locale;
    NoOpener opener;
};

TEST_F(ExplainConsoleTest, WhyAtAQuestionAndHowFromTheMenu) {
    const std::string input =
        "2\n"        // goal: рекомендация
        "2\n"        // Поиск решения
        "30\n"       // возраст (rule 5 fails)
        "??\n"       // why is the temperature asked?
        "высокая\n"
        "да\n"
        "?? \n"      // why is the template asked?
        "90\n"       // the template ОРВИ
        "??\n"       // why is the weight asked?
        "70\n"       // вес, for the dose
        "7\n";       // Как получено решение; then the input ends
    const Outcome r = Vornik({}, input);
    EXPECT_EQ(r.Code, 0) << r.Err;
    // Each part is looked up in the whole output on its own, so the order of the parts is not
    // checked. The figures follow from the answers: weight 70 gives the dose 70 * 10 = 700, and
    // rule 6 takes the lower of its condition confidences, 90 and 100, times its own 90 %, which
    // is 90 * 90 / 100 = 81 %.
    for (const std::string& part : {
             std::string("  7. Как получено решение\n"),
             std::string("(пустая строка - Отмена, ! - Прервать, ?? - Почему?): Почему задаётся вопрос\n"
                         "Спрашивается значение пациент.температура: «Какая у Вас температура тела?»\n"
                         "Это нужно правилу 1 для условия 1: пациент.температура = высокая\n"
                         "Правило 1 выводит значение диагноз\n"
                         "Это нужно правилу 6 для условия 1: диагноз = грипп (уверенность не ниже 50 %)\n"
                         "Правило 6 выводит значение цели консультации: рекомендация\n"),
             std::string("Спрашивается, подходит ли шаблон орви, и уверенность в нём\n"
                         "Это нужно правилу 1 для условия 3: пациент.картина = орви\n"
                         "    уже доказано условие 1: пациент.температура = высокая, уверенность 100 %\n"
                         "    уже доказано условие 2: пациент.кашель = да, уверенность 100 %\n"),
             std::string("Спрашивается значение пациент.вес: «Сколько Вы весите, кг?»\n"
                         "Это нужно правилу 6 для заключения 1: пациент.доза = #пациент.вес*10 (все условия правила "
                         "доказаны)\n"
                         "    уже доказано условие 1: диагноз = грипп, уверенность 90 %\n"
                         "    уже доказано условие 2: аптечка.парацетамол = есть, уверенность 100 %\n"
                         "Правило 6 выводит значение цели консультации: рекомендация\n"),
             std::string("Как получено решение\n"
                         "диагноз = грипп с уверенностью 90 %\n"
                         "  Установлено правилом 1\n"),
             std::string("пациент.доза =   700,0000 с уверенностью 90 %\n"
                         "  Установлено правилом 6: значение выражения #пациент.вес*10\n"
                         "    значение «70» - ответ пользователя на вопрос «Сколько Вы весите, кг?»\n"
                         "  Условие 1: диагноз = грипп (уверенность не ниже 50 %) - выполнено с уверенностью 90 %\n"
                         "    значение «грипп» (90 %) выведено правилом 1\n"),
             std::string("рекомендация = парацетамол с уверенностью 81 %\n  Установлено правилом 6\n"),
             std::string("    найден факт аптечка.парацетамол = есть (100 %) - значение экземпляра фрейма аптечка, "
                         "заданное в базе знаний\n"),
             std::string("    с уверенностью заключения 90 %: 90 * 90 / 100 = 81 %\n"),
         })
        EXPECT_NE(r.Out.find(part), std::string::npos) << part << "\n---\n" << r.Out;
    // "??" is no answer: the five questions took five answers.
    EXPECT_EQ(r.Err.find("Нет такого значения"), std::string::npos) << r.Err;
}

TEST_F(ExplainConsoleTest, ScriptedExplainPrintsEachTreeAfterItsSearch) {
    // One line per question, in the order asked: temperature, cough, confidence in the template.
    // The 90 confirms the template, yet the fact it yields counts as 100 %, so the expected text
    // has the minimum 100 and the result 100 * 90 / 100 = 90 %.
    dir.Write("answers.txt", "высокая\nда\n90\n");
    // Asks for more further solutions than the base can give, so the run also passes through
    // searches that find nothing and reaches the closing "Решений больше нет".
    const Outcome r = Vornik({"--goal", "диагноз", "--answers", dir / "answers.txt", "--explain", "--next", "10"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    const std::string expected =
        "\n"
        "ЦЕЛЬ >> диагноз\n"
        "РЕШЕНИЕ:\n"
        "диагноз = грипп с уверенностью 90 %\n"
        "(Правило 1)\n"
        "\n"
        "Как получено решение\n"
        "диагноз = грипп с уверенностью 90 %\n"
        "  Установлено правилом 1\n"
        "  Условие 1: пациент.температура = высокая - выполнено с уверенностью 100 %\n"
        "    значение «высокая» - ответ пользователя на вопрос «Какая у Вас температура тела?»\n"
        "  Условие 2: пациент.кашель = да - выполнено с уверенностью 100 %\n"
        "    значение «да» - ответ пользователя на вопрос «Есть ли у Вас кашель?»\n"
        "  Условие 3: пациент.картина = орви - выполнено с уверенностью 100 %\n"
        "    найден факт пациент.картина = орви (100 %): шаблон орви подтверждён пользователем с уверенностью 90 %\n"
        "  Уверенность 90 %\n"
        "    наименьшая из уверенностей условий: 100, 100, 100 -> 100 %\n"
        "    с уверенностью заключения 90 %: 100 * 90 / 100 = 90 %\n"
        "\n";
    // An exact comparison of the start of the output, blank lines included; everything after this
    // length is checked more loosely below.
    EXPECT_EQ(r.Out.substr(0, expected.size()), expected);
    // The next searches (rules 2 to 4 from what is known now, then 6, 7, 9, 10 find no rule for the
    // goal) end without a solution; once no rule is left no search runs and nothing is explained.
    const std::string rest = r.Out.substr(expected.size());
    // A search without a solution still gets its heading, followed by the sentence that there is
    // none; no rule may be named in that part.
    EXPECT_NE(rest.find("Как получено решение\nВ последнем поиске решений нет\n"), std::string::npos) << r.Out;
    EXPECT_EQ(rest.find("Установлено правилом"), std::string::npos) << r.Out;
    EXPECT_NE(rest.find("Решений больше нет"), std::string::npos) << r.Out;
    // Counts the occurrences of a text by searching again from one position past the last match.
    auto count = [&](const std::string& part) {
        int n = 0;
        for (std::size_t at = r.Out.find(part); at != std::string::npos; at = r.Out.find(part, at + 1)) ++n;
        return n;
    };
    // Ties the explanations to the searches one to one: a missing explanation, or an extra one
    // after the rules have run out, makes the two counts differ.
    EXPECT_EQ(count("Как получено решение\n"), count("ЦЕЛЬ >> диагноз\n")) << r.Out;
}

// The fixture adds a valid --console, so the missing --goal is the only reason left for the
// refusal. It must show both in the exit code and in a message on the error stream.
TEST_F(ExplainConsoleTest, ExplainBelongsToAScriptedRun) {
    const Outcome r = Vornik({"--explain"});
    EXPECT_EQ(r.Code, kExitBadOptions);
    EXPECT_NE(r.Err.find("действуют только вместе с --goal"), std::string::npos) << r.Err;
}

}  // namespace
