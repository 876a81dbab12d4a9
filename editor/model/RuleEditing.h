// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the rule browser and the condition and conclusion builder do to the rules: rules added
// and removed, items of a rule chosen, built, added and removed. Rule numbers and item
// positions count from 1; a number or position that names nothing changes nothing.
#include <string>

#include "editor/model/Model.h"

namespace brenmar {

// The two lists of a rule.
enum class RulePart { Conditions, Conclusions };

RefList<TIf>& Items(TRule& rule, RulePart part);

// The rule at a number from 1 to the count of rules; null for any other number.
Ref<TRule> RuleAt(const EditorState& state, int number);

// Appends a blank rule and makes it current (CurrentRule, CurrentRuleNumber); its Number is its
// place. The number of the new rule.
int AddRule(EditorState& state);

// Removes rule CurrentRuleNumber; when it was the last, the one before it becomes the current
// number (0 when no rule is left). CurrentRule is left as it was. False, and nothing changes,
// when the number names no rule.
bool RemoveCurrentRule(EditorState& state);

// Rule CurrentRuleNumber becomes CurrentRule, and its item at a position of part becomes
// CurrentCondition. False when the number names no rule or the position is below 1 (nothing
// changes); a position beyond the last item changes CurrentRule only.
bool SelectItem(EditorState& state, RulePart part, int position);

// Appends an item at the end of a part.
void AddItem(TRule& rule, RulePart part, Ref<TIf> item);

// Removes the item at a position from 1 to the count of the part. True when one was removed.
bool RemoveItem(TRule& rule, RulePart part, int position);

// One item as the builder's fields hold it.
struct ItemTexts {
    std::string Subject;
    std::string Relation;
    std::string Value;
    std::string Certainty;
};

// Sets an item from texts: the relation cut to its width, the certainty 100 for an empty text,
// else the whole number the text holds (its low byte). A text that is no whole number raises the
// conversion error once the other fields and a certainty of 100 are set.
void SetItem(TIf& item, const ItemTexts& texts);

// The builder's "ОК" on rule CurrentRuleNumber: with newItem, an item made from texts is
// appended to part; without, CurrentCondition is set from texts where it stands. False, and
// nothing changes, when the number names no rule. A certainty that is no whole number raises
// the conversion error: a new item is then not added; an item set in place keeps what SetItem
// set before the error.
bool ApplyBuiltItem(EditorState& state, RulePart part, bool newItem, const ItemTexts& texts);

}  // namespace brenmar
