// SPDX-License-Identifier: GPL-3.0-or-later
// Every operation checks its rule number and item position before it changes anything, so a
// stale number from a window never reaches past the end of a list.
#include "editor/model/RuleEditing.h"

#include <cstdint>
#include <utility>

#include "common/numbers.h"

namespace brenmar {

// Hands out the rule's own list, not a copy: what AddItem and RemoveItem do through it changes the
// rule, and it is valid only while the rule lives.
RefList<TIf>& Items(TRule& rule, RulePart part) {
    return part == RulePart::Conditions ? rule.Conditions : rule.Conclusions;
}

// The result shares ownership, so a rule obtained here survives its removal from Rules.
Ref<TRule> RuleAt(const EditorState& state, int number) {
    if (number < 1 || number > static_cast<int>(state.Rules.size())) return nullptr;
    return state.Rules[static_cast<std::size_t>(number - 1)];
}

int AddRule(EditorState& state) {
    auto rule = std::make_shared<TRule>();
    state.Rules.push_back(rule);
    state.CurrentRule = rule;
    state.CurrentRuleNumber = static_cast<int>(state.Rules.size());
    // Number keeps the low byte only, so rule 257 stores 1; CurrentRuleNumber holds the full
    // place.
    rule->Number = static_cast<std::uint8_t>(state.CurrentRuleNumber);
    return state.CurrentRuleNumber;
}

bool RemoveCurrentRule(EditorState& state) {
    if (!RuleAt(state, state.CurrentRuleNumber)) return false;
    state.Rules.erase(state.Rules.begin() + (state.CurrentRuleNumber - 1));
    // The size is already the reduced one. Removing rule 3 of 3 gives 3 > 2, so the number drops
    // to 2; removing rule 2 of 3 leaves 2, which now names the former third rule.
    if (state.CurrentRuleNumber > static_cast<int>(state.Rules.size())) --state.CurrentRuleNumber;
    return true;
}

bool SelectItem(EditorState& state, RulePart part, int position) {
    Ref<TRule> rule = RuleAt(state, state.CurrentRuleNumber);
    if (position < 1 || !rule) return false;
    state.CurrentRule = rule;
    const auto& items = Items(*rule, part);
    if (position > static_cast<int>(items.size())) return false;
    // Shares the item with the rule's list, so a later SetItem on CurrentCondition shows in the
    // rule without being put back.
    state.CurrentCondition = items[static_cast<std::size_t>(position - 1)];
    return true;
}

void AddItem(TRule& rule, RulePart part, Ref<TIf> item) { Items(rule, part).push_back(std::move(item)); }

bool RemoveItem(TRule& rule, RulePart part, int position) {
    auto& items = Items(rule, part);
    if (position < 1 || position > static_cast<int>(items.size())) return false;
    items.erase(items.begin() + (position - 1));
    return true;
}

void SetItem(TIf& item, const ItemTexts& texts) {
    item.SetRelation(texts.Relation);
    item.Subject = texts.Subject;
    item.Value = texts.Value;
    // Set before the conversion, which may raise, so the old certainty never stays beside the new
    // texts. A converted 300 is stored as 44, its low byte.
    item.Certainty = 100;
    if (!texts.Certainty.empty()) item.Certainty = static_cast<std::uint8_t>(common::StrToInt(texts.Certainty));
}

bool ApplyBuiltItem(EditorState& state, RulePart part, bool newItem, const ItemTexts& texts) {
    Ref<TRule> rule = RuleAt(state, state.CurrentRuleNumber);
    if (!rule) return false;
    Ref<TIf> item = newItem ? std::make_shared<TIf>() : state.CurrentCondition;
    // Filled before it is appended, so a conversion error leaves the rule's list without a
    // half-made item.
    SetItem(*item, texts);
    if (newItem) AddItem(*rule, part, std::move(item));
    return true;
}

}  // namespace brenmar
