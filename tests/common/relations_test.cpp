// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "common/relations.h"

using namespace common;

// Covers the mapping between relation codes and their written forms. A sign or a word, in upper or
// lower case, leads to a code through RelationOf and to the sign through NormalRelation. Text that
// matches neither exactly, even by one extra blank, gives Unknown and is returned untouched. The
// second test ties the kRelations table to the same functions, so a changed entry shows up in both
// directions.
TEST(Relations, EverySignAndWordInAnyCase) {
    struct Case {
        std::string text;
        Relation code;
        std::string normal;  // the one form
    };
    const Case cases[] = {
        {"=", Relation::Equal, "="},       {"eq", Relation::Equal, "="},     {"EQ", Relation::Equal, "="},
        {"Eq", Relation::Equal, "="},      {">", Relation::Greater, ">"},    {"gt", Relation::Greater, ">"},
        {"GT", Relation::Greater, ">"},    {"<", Relation::Less, "<"},       {"lt", Relation::Less, "<"},
        {"lT", Relation::Less, "<"},       {"<>", Relation::NotEqual, "<>"}, {"ne", Relation::NotEqual, "<>"},
        {"NE", Relation::NotEqual, "<>"},  {"in", Relation::In, "in"},       {"IN", Relation::In, "in"},
        {"In", Relation::In, "in"},
        // Anything else names no relation and is kept as written.
        {"", Relation::Unknown, ""},       {"??", Relation::Unknown, "??"},  {"==", Relation::Unknown, "=="},
        {"><", Relation::Unknown, "><"},   {" eq", Relation::Unknown, " eq"}, {"eq ", Relation::Unknown, "eq "},
        {"equal", Relation::Unknown, "equal"}, {"ge", Relation::Unknown, "ge"}, {"не", Relation::Unknown, "не"},
        {"e", Relation::Unknown, "e"},     {"<=", Relation::Unknown, "<="},
    };
    for (const auto& c : cases) {
        // The quotes make an empty text or a stray blank visible in a failure message.
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(RelationOf(c.text), c.code);
        EXPECT_EQ(NormalRelation(c.text), c.normal);
    }
}

TEST(Relations, EachCodeHasOneSignAndOneWord) {
    struct Case {
        Relation code;
        std::string sign, word;
    };
    const Case cases[] = {{Relation::Equal, "=", "eq"}, {Relation::Greater, ">", "gt"}, {Relation::Less, "<", "lt"},
                          {Relation::NotEqual, "<>", "ne"}, {Relation::In, "in", "in"}};
    // This has to stop the test, because the loop below indexes kRelations by the size of cases
    // and a shorter table would be read past its end.
    ASSERT_EQ(std::size(kRelations), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].sign);
        // In the builder's order.
        EXPECT_EQ(kRelations[i].Code, cases[i].code);
        EXPECT_EQ(kRelations[i].Sign, cases[i].sign);
        EXPECT_EQ(kRelations[i].Word, cases[i].word);
        EXPECT_EQ(RelationSign(cases[i].code), cases[i].sign);
        EXPECT_EQ(RelationOf(cases[i].sign), cases[i].code);
        EXPECT_EQ(RelationOf(cases[i].word), cases[i].code);
    }
    // Unknown has no sign of its own; the original text survives only through NormalRelation.
    EXPECT_EQ(RelationSign(Relation::Unknown), "");
}
