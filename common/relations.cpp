// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/relations.h"

#include "common/cp1251.h"

namespace common {

// Searches the relation table by sign or word, and back from code to sign, so "GT" is normalised
// to ">".
Relation RelationOf(std::string_view text) {
    for (const RelationEntry& r : kRelations)
        if (text == r.Sign || AnsiSameText(text, r.Word)) return r.Code;
    return Relation::Unknown;
}

std::string_view RelationSign(Relation relation) {
    for (const RelationEntry& r : kRelations)
        if (r.Code == relation) return r.Sign;
    return {};
}

std::string_view NormalRelation(std::string_view text) {
    const Relation r = RelationOf(text);
    // An unknown text is returned as a view of the caller's characters, which must outlive the
    // result.
    return r == Relation::Unknown ? text : RelationSign(r);
}

}  // namespace common
