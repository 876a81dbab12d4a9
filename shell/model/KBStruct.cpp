// SPDX-License-Identifier: GPL-3.0-or-later
// Lookups of the knowledge model. Every linear Find visits all entries so that the last match
// wins, and touches the caller's index only when something matched.
#include "shell/model/KBStruct.h"

#include "common/cp1251.h"
#include "common/text.h"
#include "shell/model/SmallBlocks.h"

namespace vornik {

namespace {
// Finds slots, frames and rules by name, manages the memory of slots and rules, and keeps variable
// bindings. A sorted list hands its search to FindSorted, an unsorted one is scanned, and both
// rest on the list's own CompareKey. Slot and frame names are compared with AnsiCompareText, rule
// names byte by byte, so rule names that differ only in case are different rules. A rule made by
// TRule::Make shares one block with its conditions and conclusions, and its operator delete has to
// work out the same block size again.
int ByteOrder(std::string_view a, std::string_view b) { return a < b ? -1 : (a == b ? 0 : 1); }
int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }
}  // namespace

bool TSlotList::Find(std::string_view name, int& index, std::uint8_t minCertainty) const {
    if (Sorted()) return FindSorted(name, index);
    bool found = false;
    for (int i = 0; i < Count(); ++i) {
        const TSlot* s = Items(i);
        // Null entries are skipped. With entries of the same name at 1 (certainty 80) and 4
        // (certainty 30), a minCertainty of 50 gives index 1 and one of 20 gives index 4.
        if (s && CompareKey(name, *s) == 0 && s->Certainty >= minCertainty) {
            index = i;
            found = true;
        }
    }
    return found;
}

int TSlotList::CompareKey(std::string_view key, const TSlot& item) const {
    return Sign(common::AnsiCompareText(key, item.Name));
}

// Both entries must be non-null; unlike the scan in Find, nothing is checked here.
int TSlotList::CompareItems(int i, int j) const {
    return Sign(common::AnsiCompareText(Items(i)->Name, Items(j)->Name));
}

bool TFrameList::Find(std::string_view name, int& index) const {
    if (Sorted()) return FindSorted(name, index);
    bool found = false;
    for (int i = 0; i < Count(); ++i) {
        const TFrame* f = Items(i);
        if (f && CompareKey(name, *f) == 0) {
            index = i;
            found = true;
        }
    }
    return found;
}

int TFrameList::CompareKey(std::string_view key, const TFrame& item) const {
    return Sign(common::AnsiCompareText(key, item.Name));
}

int TFrameList::CompareItems(int i, int j) const {
    return Sign(common::AnsiCompareText(Items(i)->Name, Items(j)->Name));
}

bool TRuleList::Find(std::string_view name, int& index) const {
    if (Sorted()) return FindSorted(name, index);
    bool found = false;
    for (int i = 0; i < Count(); ++i) {
        const TRule* r = Items(i);
        if (r && CompareKey(name, *r) == 0) {
            index = i;
            found = true;
        }
    }
    return found;
}

int TRuleList::CompareKey(std::string_view key, const TRule& item) const { return ByteOrder(key, item.Name); }

int TRuleList::CompareItems(int i, int j) const { return ByteOrder(Items(i)->Name, Items(j)->Name); }

void* TSlot::operator new(std::size_t size) { return TakeSmallBlock(size); }

// The block goes back with the size it was taken with, as GiveSmallBlock is told the size by its
// caller.
void TSlot::operator delete(void* p, std::size_t size) { GiveSmallBlock(p, size); }

// Lays out the rule, then its nc conditions, then its nd conclusions in one block. With 2
// conditions and 1 conclusion, the conclusion starts at sizeof(TRule) + 2 * sizeof(TIf). The
// entries are moved out of the caller's vectors, which keep their length but hold moved-from
// elements.
std::unique_ptr<TRule> TRule::Make(std::string name, std::vector<TIf>& conditions, std::vector<TDo>& conclusions) {
    // The parts follow each other without padding, so the size of each must be a multiple of the
    // alignment of the next.
    static_assert(sizeof(TRule) % alignof(TIf) == 0 && sizeof(TIf) % alignof(TDo) == 0);
    static_assert(alignof(TRule) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(TIf) <= alignof(TRule));
    const std::size_t nc = conditions.size(), nd = conclusions.size();
    void* block = TRule::operator new(sizeof(TRule) + nc * sizeof(TIf) + nd * sizeof(TDo));
    std::unique_ptr<TRule> rule(::new (block) TRule());
    rule->Name = std::move(name);
    TIf* c = reinterpret_cast<TIf*>(static_cast<char*>(block) + sizeof(TRule));
    TDo* d = reinterpret_cast<TDo*>(c + nc);
    for (std::size_t i = 0; i < nc; ++i) ::new (static_cast<void*>(c + i)) TIf(std::move(conditions[i]));
    // Borrow points the list at entries inside the block; the count given here is what operator
    // delete later uses to find the block's size.
    rule->Conditions.Borrow(c, static_cast<std::uint32_t>(nc));
    for (std::size_t i = 0; i < nd; ++i) ::new (static_cast<void*>(d + i)) TDo(std::move(conclusions[i]));
    rule->Conclusions.Borrow(d, static_cast<std::uint32_t>(nd));
    return rule;
}

void* TRule::operator new(std::size_t size) { return TakeSmallBlock(size); }

// Being a destroying delete, it is called with the rule still alive and must run the destructor
// itself. The counts have to be read before that, since the lists are gone afterwards.
void TRule::operator delete(TRule* rule, std::destroying_delete_t) {
    // The size Make took: the entries made with the rule stay counted after they moved out.
    const std::size_t size = sizeof(TRule) + rule->Conditions.BorrowedCount() * sizeof(TIf) +
                             rule->Conclusions.BorrowedCount() * sizeof(TDo);
    rule->~TRule();
    GiveSmallBlock(rule, size);
}

// New bindings go to the front, so FindBinding meets the latest one first; an earlier binding of
// the same name stays in the list but is hidden.
void TKBase::AddBinding(const std::string& name, const std::string& value) {
    Bindings.push_front(TBinding{name, value});
}

std::string TKBase::FindBinding(std::string_view name) const {
    for (const TBinding& b : Bindings)
        if (common::AnsiSameText(b.Name, name)) return b.Value;
    // A name without a binding gives the same empty string as a name bound to an empty value.
    return {};
}

// Positions count from 1, and 0 means not found. For "(", ")" and "f( x )", p1 is 2 and p2 is 6,
// so from is 3, count is 3, and " x " is trimmed to "x". Only one character is skipped for open.
// Without open the text starts at the beginning of s; without close it runs to the end.
std::string TextBetween(std::string_view open, std::string_view close, std::string_view s) {
    const long long p1 = static_cast<long long>(common::AnsiPosText(open, s));
    const long long p2 = static_cast<long long>(common::AnsiPosText(close, s));
    const long long from = p1 + 1;
    const long long count = p2 != 0 ? p2 - from : static_cast<long long>(s.size()) - p1;
    // The arithmetic is signed so that a close standing before open gives a negative count and an
    // empty result instead of wrapping to a huge length.
    if (count <= 0) return {};
    return std::string(common::TrimView(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count))));
}

}  // namespace vornik
