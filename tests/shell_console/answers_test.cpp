// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/console/Answers.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/text.h"

using namespace common::literals;
using namespace vornik::console;

namespace {

// Checks how a typed answer is read in the console: as a menu entry, a typed value, a cancel, a
// break or an error. Value questions and certainties run through tables of cases, list choices and
// decimal separators through plain tests. Menus and their answers are cp1251, as the tested
// functions take them, and the _cp literals make them so.
struct ValueCase {
    const char* name;
    QuestionKind kind;
    std::vector<std::string> menu;  // cp1251
    std::string answer;             // cp1251
    ValueReply::Kind result;
    // Counts from 0 and is compared for menu entries alone; the other rows hold -1.
    int index;
    // For a menu entry this is the menu's own spelling, not the typed one: ЗЕЛЁНЫЙ gives зелёный.
    std::string text;
};

class ValueAnswerTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueAnswerTest, MeansWhatTheUserMeant) {
    const ValueCase& c = GetParam();
    common::Locale ru;  // decimal comma
    ValueReply r = InterpretValueAnswer(c.kind, c.menu, c.answer, ru);
    EXPECT_EQ(r.Result, c.result);
    if (c.result == ValueReply::Kind::Entry) {
        EXPECT_EQ(r.Index, c.index);
    }
    if (c.result == ValueReply::Kind::Entry || c.result == ValueReply::Kind::Typed) {
        EXPECT_EQ(r.Text, c.text);
    }
    if (c.result == ValueReply::Kind::Invalid) {
        EXPECT_FALSE(r.Message.empty());
    }
}

const std::vector<std::string> kColours = {"красный"_cp, "зелёный"_cp, "синий"_cp};
// The texts are numbers in reverse order, so 1 is the second entry by text and the first by
// number; index 1 in TextBeatsNumber shows that the text is tried first.
const std::vector<std::string> kNumbered = {"2"_cp, "1"_cp};
const std::vector<std::string> kTerms = {"низкая"_cp, "высокая"_cp};

// Numbers pick from a plain menu counting from 1, so 1 gives index 0, while 0 and 4 are refused
// for three colours. For a linguistic variable a number is a value on its scale: 2 stays typed
// although the menu has two terms. 38.5 goes on as 38,5 under the default decimal comma, but
// 1.038,5 has two separators and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueAnswerTest,
    ::testing::Values(
        ValueCase{"TextIgnoringCase", QuestionKind::Choice, kColours, "ЗЕЛЁНЫЙ"_cp, ValueReply::Kind::Entry, 1, "зелёный"_cp},
        ValueCase{"TextWithBlanks", QuestionKind::Choice, kColours, "  синий "_cp, ValueReply::Kind::Entry, 2, "синий"_cp},
        ValueCase{"Number", QuestionKind::Choice, kColours, "1"_cp, ValueReply::Kind::Entry, 0, "красный"_cp},
        ValueCase{"NumberPastTheEnd", QuestionKind::Choice, kColours, "4"_cp, ValueReply::Kind::Invalid, -1, {}},
        ValueCase{"NumberZero", QuestionKind::Choice, kColours, "0"_cp, ValueReply::Kind::Invalid, -1, {}},
        ValueCase{"NotInMenu", QuestionKind::Choice, kColours, "жёлтый"_cp, ValueReply::Kind::Invalid, -1, {}},
        ValueCase{"TextBeatsNumber", QuestionKind::Choice, kNumbered, "1"_cp, ValueReply::Kind::Entry, 1, "1"_cp},
        ValueCase{"EmptyCancels", QuestionKind::Choice, kColours, ""_cp, ValueReply::Kind::Cancel, -1, {}},
        ValueCase{"BlanksCancel", QuestionKind::Text, {}, "   "_cp, ValueReply::Kind::Cancel, -1, {}},
        ValueCase{"BangBreaks", QuestionKind::Choice, kColours, "!"_cp, ValueReply::Kind::Break, -1, {}},
        ValueCase{"BangBreaksTyped", QuestionKind::Number, {}, " ! "_cp, ValueReply::Kind::Break, -1, {}},
        ValueCase{"TermByText", QuestionKind::LingvarChoice, kTerms, "Высокая"_cp, ValueReply::Kind::Entry, 1, "высокая"_cp},
        ValueCase{"TermNumberIsScale", QuestionKind::LingvarChoice, kTerms, "2"_cp, ValueReply::Kind::Typed, -1, "2"_cp},
        ValueCase{"TermDecimalComma", QuestionKind::LingvarChoice, kTerms, "38,5"_cp, ValueReply::Kind::Typed, -1, "38,5"_cp},
        ValueCase{"TermDecimalPoint", QuestionKind::LingvarChoice, kTerms, "38.5"_cp, ValueReply::Kind::Typed, -1, "38,5"_cp},
        ValueCase{"TermThousands", QuestionKind::LingvarChoice, kTerms, "1.038,5"_cp, ValueReply::Kind::Invalid, -1, {}},
        ValueCase{"TermUnknown", QuestionKind::LingvarChoice, kTerms, "средняя"_cp, ValueReply::Kind::Invalid, -1, {}},
        ValueCase{"TypedText", QuestionKind::Text, {}, " Шарик "_cp, ValueReply::Kind::Typed, -1, "Шарик"_cp},
        ValueCase{"TypedNumber", QuestionKind::Number, {}, "12"_cp, ValueReply::Kind::Typed, -1, "12"_cp},
        ValueCase{"TypedNumberWithLetter", QuestionKind::Number, {}, "12a"_cp, ValueReply::Kind::Invalid, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueAnswer, NumberLetterGivesTheDialogsMessage) {
    common::Locale ru;
    EXPECT_EQ(InterpretValueAnswer(QuestionKind::Number, {}, "12a", ru).Message, "Ошибка: неверный символ"_cp);
}

// An answer has either separator and goes on with the locale's, which the engine reads.
TEST(ValueAnswer, EitherDecimalSeparatorGoesOnWithTheLocales) {
    // Both spellings are tried under both locales; with a comma as the separator, 36.6 and 36,6
    // must both come out as 36,6.
    for (char sep : {'.', ','}) {
        common::Locale l;
        l.DecimalSeparator = sep;
        for (const char* typed : {"36.6", "36,6"}) {
            ValueReply r = InterpretValueAnswer(QuestionKind::Number, {}, typed, l);
            EXPECT_EQ(r.Result, ValueReply::Kind::Typed) << typed;
            EXPECT_EQ(r.Text, std::string("36") + sep + "6") << typed;
        }
    }
}

struct CertaintyCase {
    const char* answer;
    CertaintyReply::Kind result;
};

class CertaintyTest : public ::testing::TestWithParam<CertaintyCase> {};

// Both ends of the range are accepted. The text goes on without the blanks around it, so 50 typed
// between blanks becomes plain 50.
TEST_P(CertaintyTest, AcceptsFiftyToHundred) {
    CertaintyReply r = InterpretCertainty(GetParam().answer);
    EXPECT_EQ(r.Result, GetParam().result) << GetParam().answer;
    if (r.Result == CertaintyReply::Kind::Given) {
        EXPECT_EQ(r.Text, common::Trim(GetParam().answer));
    }
}

// Unlike in a value question, an exclamation mark is an invalid certainty and not a break, while
// an empty answer still cancels.
INSTANTIATE_TEST_SUITE_P(Cases, CertaintyTest,
                         ::testing::Values(CertaintyCase{"75", CertaintyReply::Kind::Given},
                                           CertaintyCase{" 50 ", CertaintyReply::Kind::Given},
                                           CertaintyCase{"100", CertaintyReply::Kind::Given},
                                           CertaintyCase{"49", CertaintyReply::Kind::Invalid},
                                           CertaintyCase{"101", CertaintyReply::Kind::Invalid},
                                           CertaintyCase{"7x", CertaintyReply::Kind::Invalid},
                                           CertaintyCase{"!", CertaintyReply::Kind::Invalid},
                                           CertaintyCase{"", CertaintyReply::Kind::Cancel}));

// The typed number counts from 1 and the index from 0, so 1 gives index 0 and 3 is past the end of
// two goals. Names match without regard to case.
TEST(ListChoice, ByNameOrNumber) {
    std::vector<std::string> goals = {"диагноз"_cp, "лечение"_cp};
    EXPECT_EQ(InterpretListChoice(goals, "Лечение"_cp).Index, 1);
    EXPECT_EQ(InterpretListChoice(goals, "1"_cp).Index, 0);
    EXPECT_EQ(InterpretListChoice(goals, "3"_cp).Result, ListReply::Kind::Invalid);
    EXPECT_EQ(InterpretListChoice(goals, ""_cp).Result, ListReply::Kind::Cancel);
}

}  // namespace
