// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The relations a rule's condition compares with. Each has one code and one sign, the form a
// loaded condition keeps and every trace and explanation shows; a file may write the word
// instead of the sign, in any case. Any other text is no relation: it is kept and shown as
// written, and the condition it stands in holds only for the value "any".
#include <array>
#include <cstdint>
#include <string_view>

namespace common {

enum class Relation : std::uint8_t { Unknown, Equal, Greater, Less, NotEqual, In };

struct RelationEntry {
    Relation Code;
    std::string_view Sign;  // stored and shown
    std::string_view Word;  // accepted in a file for the sign
};

// The relations in the order a rule builder offers them.
inline constexpr std::array<RelationEntry, 5> kRelations = {{
    {Relation::Equal, "=", "eq"},
    {Relation::Greater, ">", "gt"},
    {Relation::Less, "<", "lt"},
    {Relation::NotEqual, "<>", "ne"},
    {Relation::In, "in", "in"},
}};

// The relation text names by its sign or its word, ignoring case; Unknown for anything else,
// blanks around it included (the loader trims before it asks).
Relation RelationOf(std::string_view text);
// The sign of a relation; empty for Unknown.
std::string_view RelationSign(Relation relation);
// The one form of a relation text: the sign of the relation it names, the text itself when it
// names none.
std::string_view NormalRelation(std::string_view text);

}  // namespace common
