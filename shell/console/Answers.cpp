// SPDX-License-Identifier: GPL-3.0-or-later
// Text wins over number: a menu whose entries are numbers is answered by the entry's text.
#include "shell/console/Answers.h"

#include "common/cp1251.h"
#include "common/numbers.h"
#include "common/text.h"

using namespace common::literals;

namespace vornik::console {

// Turns an answer into a reply the caller can act on: a menu position, a text, a cancel, a break
// or a message. The Interpret functions trim the answer first, while FindMenuEntry trims only the
// entries and expects a trimmed answer. Choice questions and numbered lists share FindMenuEntry;
// LingvarChoice matches the text itself, because a number there is a value and not a position.
int FindMenuEntry(const std::vector<std::string>& menu, const std::string& answer) {
    // All texts are tried before any number: in the menu "3", "1", "2" the answer "1" gives index
    // 1, not 0. Of equal entries the first wins.
    for (std::size_t i = 0; i < menu.size(); ++i)
        if (common::AnsiSameText(common::TrimView(menu[i]), answer)) return static_cast<int>(i);
    long long n = 0;
    // The range is checked before the cast to int. With three entries "3" gives 2, while "0" and
    // "4" fall through to -1.
    if (common::TryStrToInt(answer, n) && n >= 1 && n <= static_cast<long long>(menu.size()))
        return static_cast<int>(n - 1);
    return -1;
}

ValueReply InterpretValueAnswer(QuestionKind kind, const std::vector<std::string>& menu, const std::string& raw,
                                const common::Locale& locale) {
    ValueReply r;
    std::string answer = common::Trim(raw);
    if (answer.empty()) return r;  // Cancel
    // Tested before the kind, so "!" can't be given as a value even to a Text question.
    if (answer == "!") {
        r.Result = ValueReply::Kind::Break;
        return r;
    }
    double number = 0;
    switch (kind) {
    case QuestionKind::Choice: {
        int i = FindMenuEntry(menu, answer);
        if (i < 0) {
            r.Result = ValueReply::Kind::Invalid;
            r.Message = "Нет такого значения в меню: "_cp + answer;
            return r;
        }
        r.Result = ValueReply::Kind::Entry;
        r.Index = i;
        // The entry as the menu spells it, not as the user typed it.
        r.Text = menu[static_cast<std::size_t>(i)];
        return r;
    }
    case QuestionKind::LingvarChoice:
        for (std::size_t i = 0; i < menu.size(); ++i)
            if (common::AnsiSameText(common::TrimView(menu[i]), answer)) {
                r.Result = ValueReply::Kind::Entry;
                r.Index = static_cast<int>(i);
                r.Text = menu[i];
                return r;
            }
        // With the terms "low" and "high" the answer "2" comes back as Typed "2", not as the
        // second term. The parsed number serves only as a check; the reply carries text.
        if (common::TryStrToFloatEither(answer, number)) {
            r.Result = ValueReply::Kind::Typed;
            r.Text = common::WithLocaleSeparator(answer, locale);
            return r;
        }
        r.Result = ValueReply::Kind::Invalid;
        r.Message = "Нет такого значения в меню, и это не число: "_cp + answer;
        return r;
    case QuestionKind::Text:
        r.Result = ValueReply::Kind::Typed;
        r.Text = answer;
        return r;
    case QuestionKind::Number:
        if (common::TryStrToFloatEither(answer, number)) {
            r.Result = ValueReply::Kind::Typed;
            r.Text = common::WithLocaleSeparator(answer, locale);
            return r;
        }
        r.Result = ValueReply::Kind::Invalid;
        r.Message = "Ошибка: неверный символ"_cp;
        return r;
    }
    return r;
}

CertaintyReply InterpretCertainty(const std::string& raw) {
    CertaintyReply r;
    std::string answer = common::Trim(raw);
    if (answer.empty()) return r;
    long long n = 0;
    // Both bounds are accepted: "50" and "100" pass, "49" and "101" do not. The parse comes first,
    // so n is compared only when it succeeded.
    if (!common::TryStrToInt(answer, n) || n < 50 || n > 100) {
        r.Result = CertaintyReply::Kind::Invalid;
        r.Message = "Уверенность должна быть целым числом от 50 до 100: "_cp + answer;
        return r;
    }
    r.Result = CertaintyReply::Kind::Given;
    r.Text = answer;
    return r;
}

ListReply InterpretListChoice(const std::vector<std::string>& items, const std::string& raw) {
    ListReply r;
    std::string answer = common::Trim(raw);
    if (answer.empty()) return r;
    // An entry's text wins over its number here too, and the index returned counts from 0.
    int i = FindMenuEntry(items, answer);
    if (i < 0) {
        r.Result = ListReply::Kind::Invalid;
        r.Message = "Нет такого пункта: "_cp + answer;
        return r;
    }
    r.Result = ListReply::Kind::Chosen;
    r.Index = i;
    return r;
}

}  // namespace vornik::console
