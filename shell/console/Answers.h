// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a line typed by the user, or read from an answers file, means for each kind of
// question. The same rules serve the interactive session and scripted runs, so a scripted run
// answers exactly as a person at the terminal would.
#include <string>
#include <vector>

#include "common/locale.h"

namespace vornik::console {

// How a value question is answered.
enum class QuestionKind {
    Choice,         // a menu entry, by its text or its number
    LingvarChoice,  // a term by its text, or a number of the scale
    Text,           // a typed value
    Number,         // a typed number
};

struct ValueReply {
    enum class Kind { Entry, Typed, Cancel, Break, Invalid };
    Kind Result = Kind::Cancel;
    int Index = -1;       // Entry: the menu entry's position
    std::string Text;     // Entry: the entry; Typed: the value as typed (trimmed)
    std::string Message;  // Invalid: why (cp1251)
};

// An empty line cancels, "!" breaks. Blanks around the answer do not count.
ValueReply InterpretValueAnswer(QuestionKind kind, const std::vector<std::string>& menu, const std::string& answer,
                                const common::Locale& locale);

struct CertaintyReply {
    enum class Kind { Given, Cancel, Invalid };
    Kind Result = Kind::Cancel;
    std::string Text;     // Given: the certainty as typed (a whole number 50..100)
    std::string Message;  // Invalid
};

// The certainty of a template's all-values question: a whole number from 50 to 100; an empty
// line cancels (that dialog has no "Прервать").
CertaintyReply InterpretCertainty(const std::string& answer);

struct ListReply {
    enum class Kind { Chosen, Cancel, Invalid };
    Kind Result = Kind::Cancel;
    int Index = -1;
    std::string Message;
};

// An entry of a numbered list (goals): its text ignoring case, or its number.
ListReply InterpretListChoice(const std::vector<std::string>& items, const std::string& answer);

// A menu entry by its text ignoring case, else by its number 1..N; -1 when neither.
int FindMenuEntry(const std::vector<std::string>& menu, const std::string& answer);

}  // namespace vornik::console
