// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the engine's sources share: small text helpers, the rule and frame indexes, the proofs
// in progress and the derivations they make. Not part of the engine's interface.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/error.h"
#include "shell/engine/Engine.h"
#include "shell/model/HashHeads.h"

namespace vornik {
namespace engine_detail {

using namespace common::literals;

inline constexpr std::string_view kNumberMarker = "(number)";

inline std::string Lower(std::string_view s) { return common::AnsiLowerCase(s); }

inline bool StripNumberMarker(std::string& v) {
    if (v.compare(0, kNumberMarker.size(), kNumberMarker) == 0) {
        v.erase(0, kNumberMarker.size());
        return true;
    }
    return false;
}

inline const std::string& FirstValue(const TSlot& s) {
    static const std::string empty;
    return s.Values.empty() ? empty : s.Values.front();
}

// A certainty that must fit the byte it is stored in.
inline std::uint8_t ToCertainty(long long v) {
    if (v < 0 || v > 255)
        throw common::RunTimeError("Число "_cp + std::to_string(v) + " вне допустимого диапазона 0..255"_cp);
    return static_cast<std::uint8_t>(v);
}

inline std::string StepsMessage(long long steps) {
    return "Консультация прекращена: вывод потребовал более "_cp + std::to_string(steps) +
           " шагов (доказательств правил и выводов значений)"_cp;
}

inline std::string DepthMessage(int limit) {
    return "Цепочка вывода слишком глубока: более "_cp + std::to_string(limit) +
           " вложенных правил. Консультация прекращена"_cp;
}

inline TInlineText& Top(tcontext& c) {
    if (c.FrameStack.empty()) c.FrameStack.push_back("цель"_cp);
    return c.FrameStack.front();
}

// Runs one engine command and writes the facts it changed at its end. When the command stops
// with a run-time error, the facts are written before the error box; a failure to write them
// is then the error shown, since the write belongs to an earlier point of the command.
template <class F>
void SavingFacts(TBaseOfFacts& facts, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (const common::RunTimeError&) {
        facts.FlushFacts();
        throw;
    }
    facts.FlushFacts();
}

}  // namespace engine_detail

using namespace engine_detail;

// Rules by the slot names their conclusions give values to, each list ascending, so that the
// first candidate at or after a position is exactly what a scan of the rule list would find.
// Flat tables keyed by a hash of the lower-cased name: a name that collides with another only
// shares its candidate list, and every candidate's conclusions are compared by name anyway.
struct TEngine::RuleIndex {
    const TRuleList* rules = nullptr;
    int count = -1;
    const TRule* first = nullptr;
    const TRule* last = nullptr;

    static std::uint64_t NameHash(std::string_view lowered) { return vornik::NameHash(lowered); }

    // A conclusion's frame and slot are read from the rule (SplitReference) when needed rather
    // than kept: a large base has a subject per rule.

    // The rules giving a slot values: candidates[from, from + count), ascending; an empty place
    // of the table has count 0.
    struct Candidates {
        std::uint64_t hash = 0;
        std::uint32_t from = 0, count = 0;
    };
    // At most four fifths full, of any size: a hash's first place is its share of the size.
    std::vector<Candidates> bySlot;
    std::vector<int> candidates;

    static std::size_t Home(std::uint64_t hash, std::size_t size) { return HomePlace(hash, size); }
    const Candidates* Find(std::uint64_t hash) const {
        if (bySlot.empty()) return nullptr;
        const std::size_t size = bySlot.size();
        for (std::size_t i = Home(hash, size);; i = i + 1 == size ? 0 : i + 1) {
            const Candidates& c = bySlot[i];
            if (c.count == 0) return nullptr;
            if (c.hash == hash) return &c;
        }
    }

    // The rules by name, for "go": made at its first use in a search.
    THashChains ruleNames;
    bool ruleNamesBuilt = false;
    // The position of the last rule named exactly name, -1 when none (what TRuleList::Find gives).
    int FindRule(const TRuleList& r, std::string_view name) {
        if (!ruleNamesBuilt) {
            ruleNames.Reserve(static_cast<std::size_t>(r.Count()));
            for (int i = 0; i < r.Count(); ++i) ruleNames.Add(NameHash(r.Items(i) ? std::string_view(r.Items(i)->Name) : std::string_view()));
            ruleNamesBuilt = true;
        }
        return ruleNames.Find(NameHash(name), [&](int i) { return r.Items(i) && r.Items(i)->Name == name; });
    }

    bool Fits(const TRuleList& r) const {
        return rules == &r && count == r.Count() && (count == 0 || (first == r.Items(0) && last == r.Items(count - 1)));
    }
    void Build(const TRuleList& r) {
        rules = &r;
        count = r.Count();
        first = count ? r.Items(0) : nullptr;
        last = count ? r.Items(count - 1) : nullptr;
        // Each conclusion's slot hash, rule after rule: rule i's from subjectFrom[i] on, up to
        // subjectFrom[i + 1] (only while building).
        std::vector<std::uint32_t> subjectFrom(static_cast<std::size_t>(count) + 1, 0);
        std::vector<std::uint64_t> hashes;
        for (int i = 0; i < count; ++i) {
            subjectFrom[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(hashes.size());
            if (const TRule* rule = r.Items(i))
                for (const auto& c : rule->Conclusions) {
                    std::string_view f, s;
                    SplitReference(c->Subject, f, s);
                    hashes.push_back(LowerNameHash(s));
                }
        }
        if (hashes.size() > UINT32_MAX) throw std::bad_alloc();
        subjectFrom[static_cast<std::size_t>(count)] = static_cast<std::uint32_t>(hashes.size());

        const std::size_t size = 16 + hashes.size() + hashes.size() / 4;
        bySlot.assign(size, Candidates{});
        std::vector<int> lastRule(size, -1);  // while building: the last rule counted at a place
        auto place = [&](std::uint64_t hash) {
            std::size_t i = Home(hash, size);
            while (lastRule[i] != -1 && bySlot[i].hash != hash) i = i + 1 == size ? 0 : i + 1;
            bySlot[i].hash = hash;
            return i;
        };
        // Counted first, then placed, so each slot's rules lie together in one vector.
        auto eachSubject = [&](auto&& visit) {
            for (int i = 0; i < count; ++i)
                for (std::uint32_t k = subjectFrom[static_cast<std::size_t>(i)]; k < subjectFrom[static_cast<std::size_t>(i) + 1]; ++k)
                    visit(i, hashes[k]);
        };
        eachSubject([&](int i, std::uint64_t h) {
            const std::size_t at = place(h);
            if (lastRule[at] != i) ++bySlot[at].count;
            lastRule[at] = i;
        });
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < size; ++i) {
            bySlot[i].from = at;
            at += bySlot[i].count;
            bySlot[i].count = 0;
            if (lastRule[i] != -1) lastRule[i] = -2;  // taken, nothing placed yet
        }
        candidates.assign(at, 0);
        eachSubject([&](int i, std::uint64_t h) {
            const std::size_t p = place(h);
            Candidates& c = bySlot[p];
            if (lastRule[p] != i) candidates[c.from + c.count++] = i;
            lastRule[p] = i;
        });
        ruleNames.Clear();
        ruleNamesBuilt = false;
        frames = nullptr;
        frameByName.Clear();
        slotsOf.clear();
        knowledgeSlots.clear();
        knowledgeSlotsBuilt = false;
        slotNames.Clear();
        slotNamesBuilt = false;
        climbs.clear();
    }

    // Knowledge base frames by lower-cased name (the last of a name), and the slots of each frame
    // by lower-cased name (ascending positions); the same answers as the lists' linear Find.
    const TFrameList* frames = nullptr;
    int frameCount = -1;
    const TFrame* frameFirst = nullptr;
    const TFrame* frameLast = nullptr;
    THashChains frameByName;  // positions in the frame list
    // A frame's slots by the hash of their lower-cased names.
    struct Slots {
        int count = -1;
        THashChains byName;
    };
    std::unordered_map<const TFrame*, Slots> slotsOf;

    int FindFrame(const TFrameList& list, std::string_view name) {
        Index(list);
        return frameByName.Find(LowerNameHash(name), [&](int i) {
            const TFrame* f = list.Items(i);
            return f && common::AnsiSameText(f->Name, name);
        });
    }
    // Indexes the frames anew when the list is not the one indexed.
    void Index(const TFrameList& list) {
        const int n = list.Count();
        if (frames != &list || frameCount != n ||
            (n > 0 && (frameFirst != list.Items(0) || frameLast != list.Items(n - 1)))) {
            frames = &list;
            frameCount = n;
            frameFirst = n ? list.Items(0) : nullptr;
            frameLast = n ? list.Items(n - 1) : nullptr;
            frameByName.Clear();
            slotsOf.clear();
            knowledgeSlots.clear();
            knowledgeSlotsBuilt = false;
            slotNames.Clear();
            slotNamesBuilt = false;
            climbs.clear();
            frameByName.Reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) frameByName.Add(list.Items(i) ? LowerNameHash(list.Items(i)->Name) : 0);
        }
    }
    // Knowledge base slots live as long as the knowledge base: a consultation never frees one.
    // Kept ascending by address.
    std::vector<const TSlot*> knowledgeSlots;
    bool knowledgeSlotsBuilt = false;
    bool IsKnowledgeSlot(const TFrameList& list, const TSlot* slot) {
        Index(list);
        if (!knowledgeSlotsBuilt) {
            for (const auto& f : list)
                if (f)
                    for (const auto& s : f->Slots) knowledgeSlots.push_back(s.get());
            std::sort(knowledgeSlots.begin(), knowledgeSlots.end(), std::less<const TSlot*>());
            knowledgeSlots.shrink_to_fit();
            knowledgeSlotsBuilt = true;
        }
        return std::binary_search(knowledgeSlots.begin(), knowledgeSlots.end(), slot, std::less<const TSlot*>());
    }

    // Hashes of the lower-cased names of the knowledge base's slots: a name whose hash is not
    // there is no slot's; one that collides takes the full derivation. Its frames keep their
    // slots while a consultation runs: only the fact base's frames gain and lose entries.
    THashHeads slotNames;
    bool slotNamesBuilt = false;
    // True when no frame of the knowledge base has a slot of this name and no rule concludes
    // one: a derivation of it can find nothing, whatever frame it starts from.
    bool NamesNoSlot(const TRuleList& ruleList, const TFrameList& list, std::string_view name) {
        if (!Fits(ruleList)) Build(ruleList);
        Index(list);
        if (!slotNamesBuilt) {
            std::size_t n = 0;
            for (const auto& f : list)
                if (f) n += static_cast<std::size_t>(f->Slots.Count());
            slotNames.Reserve(n);
            for (const auto& f : list)
                if (f)
                    for (const auto& s : f->Slots)
                        if (s) slotNames.At(LowerNameHash(s->Name)) = 0;
            slotNamesBuilt = true;
        }
        const std::uint64_t hash = LowerNameHash(name);
        return Find(hash) == nullptr && slotNames.Get(hash) < 0;
    }

    // Climbs that look for no slot (ClimbFrames without a slot name), by the name they start
    // from: the name resolved, the frame left current and how many frames were visited. Such
    // a climb depends only on the frames, their parents and the bindings; the first two do
    // not change while the index fits, and bindings are only ever added in front.
    struct Climb {
        std::string name;
        bool inherit;
        std::size_t bindings;
        const TBinding* newest;
        std::string resolved;
        TFrame* last;
        unsigned long long visits;
    };
    std::vector<Climb> climbs;
    std::size_t nextClimb = 0;
    const Climb* FindClimb(std::string_view name, bool inherit, const std::deque<TBinding>& bindings) const {
        const TBinding* newest = bindings.empty() ? nullptr : &bindings.front();
        for (const Climb& c : climbs)
            if (c.inherit == inherit && c.bindings == bindings.size() && c.newest == newest && c.name == name) return &c;
        return nullptr;
    }
    void KeepClimb(Climb&& c) {
        constexpr std::size_t kKept = 8;
        if (climbs.size() < kKept) {
            climbs.push_back(std::move(c));
        } else {
            climbs[nextClimb] = std::move(c);
            nextClimb = (nextClimb + 1) % kKept;
        }
    }

    int FindSlot(const TFrame& frame, std::string_view name, std::uint8_t minCertainty) {
        Slots& s = slotsOf[&frame];
        const int n = frame.Slots.Count();
        if (s.count != n) {
            s.count = n;
            s.byName.Clear();
            s.byName.Reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const TSlot* slot = frame.Slots.Items(i);
                s.byName.Add(slot ? LowerNameHash(slot->Name) : 0);
            }
        }
        return s.byName.Find(LowerNameHash(name), [&](int p) {
            const TSlot* slot = frame.Slots.Items(p);
            return slot && slot->Certainty >= minCertainty && common::AnsiSameText(slot->Name, name);
        });
    }
};

// FrameStack from entry 1 to the last entry, as runs of equal names (the last run is entry 1's),
// kept in step with the pushes and pops of rule proofs while a search runs. A walk over the outer
// frames then visits each run once instead of each entry: a deep chain repeats one name.
struct TEngine::OuterFrames {
    struct Run {
        std::string name;
        std::size_t count;
    };
    std::vector<Run> runs;
    std::size_t total = 0;
    const tcontext* context = nullptr;  // null outside a search

    void Rebuild(const tcontext& c) {
        runs.clear();
        total = 0;
        context = &c;
        for (std::size_t i = c.FrameStack.size(); i > 1; --i) Push(c.FrameStack[i - 1]);
    }
    void Push(const std::string& name) {
        if (!runs.empty() && runs.back().name == name) ++runs.back().count;
        else runs.push_back({name, 1});
        ++total;
    }
    void Pop() {
        if (runs.empty()) return;
        if (--runs.back().count == 0) runs.pop_back();
        --total;
    }
    // True when the runs describe c's stack as it is now.
    bool Describes(const tcontext& c) const {
        return context == &c && total + 1 == std::max<std::size_t>(c.FrameStack.size(), 1) &&
               (runs.empty() || runs.back().name == c.FrameStack[1]);
    }
};

// The texts one condition works with and its state.
struct ConditionTexts {
    // The subject's slot as shown, the value found, and the subject's frame as written (derived
    // with slotName). The frame shown in the trace line is made from the condition when the line
    // is written (ConditionState::shown); the value to compare with is the condition's value, or
    // one ConditionStart made (ConditionState::compare).
    std::string slotName, found, f;
};
// ConditionTexts as a level keeps them while the condition waits for the levels above it:
// a deep chain holds one per level, and its texts are short.
struct StoredConditionTexts {
    TInlineText slotName, found, f;
    ConditionTexts Load() const { return ConditionTexts{slotName, found, f}; }
    void Store(const ConditionTexts& t) {
        slotName = t.slotName;
        found = t.found;
        f = t.f;
    }
};
struct ConditionState {
    // What the trace line shows as the subject's frame: the frame the subject names, "Цель"
    // (no frame named, the goal frame has the slot), or the subject's slot (membership).
    enum Shown : std::uint8_t { ShownFrame, ShownGoal, ShownSlot };
    bool holds = false;
    std::uint8_t cert = 0;
    Shown shown = ShownFrame;
    // The value to compare with: the condition's, TEngine::compares_'s last, or an empty one
    // (a value read as a slot that gave nothing, as each level of a deep chain has: it takes no
    // room on the stack).
    enum Compare : std::uint8_t { CompareCondition, CompareOwn, CompareEmpty };
    Compare compare = CompareCondition;
    // The fact base's EntryDepartures when the condition started, its low half (the fact base
    // answers NoDepartureSince exactly only while the count fits in it): the slot found since
    // is still alive when no entry has left in between.
    std::uint32_t since = 0;
    TSlot* foundSlot = nullptr;
};
static_assert(sizeof(ConditionState) <= 2 * sizeof(void*));

// The frame.slot derivations in progress, innermost last. They begin and end nested, so their
// keys are kept as a stack, and a table of hashes finds a key without a walk over them. The
// memory a deep chain of derivations took goes back as the chain ends, for the facts it
// establishes on the way back.
struct TEngine::Derivations {
    // A key's hash is made again from its text where it is needed (when the key ends, when the
    // table is made anew) rather than kept: a deep chain holds one key per level.
    struct Key {
        std::uint32_t at;  // the key's text runs from here to the next key's, or to the end
        int sameHash;      // the next key further out with the same hash, -1 when none
    };
    std::string text;  // the keys back to back
    std::vector<Key> keys;
    THashHeads innermost;  // hash -> the innermost key with it

    void Clear() {
        text.clear();
        keys.clear();
        innermost.Clear();
    }
    std::string_view View(std::size_t k) const {
        const std::size_t end = k + 1 < keys.size() ? keys[k + 1].at : text.size();
        return std::string_view(text.data() + keys[k].at, end - keys[k].at);
    }
    bool Contains(std::string_view key) const {
        for (int k = innermost.Get(NameHash(key)); k >= 0; k = keys[static_cast<std::size_t>(k)].sameHash)
            if (View(static_cast<std::size_t>(k)) == key) return true;
        return false;
    }
    int Push(std::string_view key) {
        if (text.size() + key.size() > UINT32_MAX || keys.size() >= static_cast<std::size_t>(INT_MAX))
            throw std::bad_alloc();
        const std::uint64_t hash = NameHash(key);
        // Room first, so that nothing below can fail half way.
        if (keys.size() == keys.capacity()) keys.reserve(keys.empty() ? 64 : keys.size() * 2);
        if (text.size() + key.size() > text.capacity()) text.reserve(std::max(text.capacity() * 2, text.size() + key.size()));
        if (innermost.Full()) Rehash();
        const std::size_t at = text.size();
        text.append(key);
        int& head = innermost.At(hash);
        keys.push_back({static_cast<std::uint32_t>(at), head});
        head = static_cast<int>(keys.size() - 1);
        return head;
    }
    // Ends derivation k, the innermost.
    void Pop(int k) {
        assert(k == static_cast<int>(keys.size()) - 1);
        (void)k;
        const Key top = keys.back();
        innermost.At(NameHash(View(keys.size() - 1))) = top.sameHash;
        text.resize(top.at);
        keys.pop_back();
        // A quarter used: half of the room goes back (halving only then keeps the copies linear).
        if (keys.capacity() > 64 && keys.size() * 4 <= keys.capacity()) {
            std::vector<Key> smaller;
            smaller.reserve(std::max<std::size_t>(64, keys.size() * 2));
            smaller.assign(keys.begin(), keys.end());
            keys.swap(smaller);
        }
        if (innermost.Places() > 1024 && keys.size() * 8 <= innermost.Places()) Rehash();
        if (text.capacity() > 1024 && text.size() * 4 <= text.capacity()) {
            std::string shorter;
            shorter.reserve(text.size() * 2);
            shorter.assign(text);
            text.swap(shorter);
        }
    }

private:
    // The table made anew for the keys in progress, with room for half as many again; ended
    // ones are left out.
    void Rehash() {
        innermost.Reserve(keys.size() + keys.size() / 2 + 64);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            int& head = innermost.At(NameHash(View(k)));
            keys[k].sameHash = head;
            head = static_cast<int>(k);
        }
    }
};

// One rule proof in progress, with the condition it is at and that condition's derivation.
// Proofs nested through the rules that give a condition's slot its value are levels of one
// list instead of frames of the machine stack, so a chain of rules costs one level of this
// size per rule, whatever the stack. What a level's proof gives its value to (its goal frame
// and slot, certainty and value) is the condition of the level below it, or, for the first
// level of a ProveRule, ProveRule's own arguments: a level does not keep them.
struct TEngine::ProofLevel {
    ProofLevel(TEngine& e, TRule& r, TExplain::GoalText goalFrame, TExplain::GoalText goalSlot)
        : rule(r), explained(e.explain_, r, goalFrame, goalSlot) {}
    ProofLevel(const ProofLevel&) = delete;
    ProofLevel& operator=(const ProofLevel&) = delete;

    // The flags lie in the padding at the end of explained (never copied, so nothing writes
    // over them): a deep chain holds one level per rule.
    TRule& rule;
    [[no_unique_address]] TExplain::RuleScope explained;
    bool walked = false;   // FrameStack's entry was added to OuterFrames
    bool proved = false;
    int running = 100;
    int condition = 0;     // the condition being proved
    int cursor = 0;        // the rule tried for its slot
    int marker = -1;       // the condition's derivation in TEngine::deriving_, -1 when none
    // The condition's texts; its slot is derived in t.f, which the derivation may change. They
    // are worked on as a ConditionTexts and kept here between the steps of the condition.
    StoredConditionTexts t;
    ConditionState st;
};

// Where a proof's conclusion goes.
struct ProofTarget {
    const std::string& goalFrame;
    const std::string& goalSlot;
    std::uint8_t& cert;
    std::string& value;
};

// The levels of the rule proofs in progress, innermost last. They live in blocks mapped from the
// system one by one and given back when emptied (one spare kept), so the memory a deep proof
// took goes back to the system as the proof ends, for the facts it establishes to use.
struct TEngine::Proofs {
    static constexpr std::size_t kPerBlock = 1024;
    std::vector<void*> blocks;
    std::size_t size = 0;

    Proofs() = default;
    Proofs(const Proofs&) = delete;
    Proofs& operator=(const Proofs&) = delete;
    ~Proofs();

    ProofLevel& operator[](std::size_t i) {
        return static_cast<ProofLevel*>(blocks[i / kPerBlock])[i % kPerBlock];
    }
    ProofLevel& Back() { return (*this)[size - 1]; }
    ProofLevel& Push(TEngine& e, TRule& rule, TExplain::GoalText goalFrame, TExplain::GoalText goalSlot);
    // Ends the innermost level: its derivation, its place in the depth, its memory.
    void Pop(TEngine& e);
};

// Helpers that need the engine's private members.
struct EngineDetail {
    [[gnu::noinline]] static bool ConditionStart(TEngine& e, const TIf& condition, ConditionTexts& texts,
                                                 ConditionState& st);
    [[gnu::noinline]] static bool ConditionCompare(TEngine& e, const TIf& condition, ConditionTexts& texts,
                                                   ConditionState& st);
    // Counts the step; then, for a slot name that NamesNoSlot, visits the frames a derivation
    // would look at (the current frame ends where it would) and says nothing can be found.
    // False otherwise, and when the frame has a database source, whose loader must still open.
    static bool NothingToDerive(TEngine& e, const std::string& frameName, const std::string& slotName);
    static bool StoredValue(TEngine& e, std::string& f, const std::string& slotName, std::uint8_t& cert,
                            TSlot*& slotObj, std::string& out);
    static std::string DerivingKey(const std::string& f, const std::string& slotName);
    // Makes the key of f.slotName; true (with its trace line) when it is being derived already.
    static bool AlreadyDeriving(TEngine& e, const std::string& f, const std::string& slotName, std::string& key);
    // The steps of a derivation before the rules giving the slot a value are tried: value cleared;
    // false when nothing can be found, or a fact, a default or the derivation in progress
    // already decided; true with f the frame and key the derivation's key otherwise.
    static bool DerivationStart(TEngine& e, const std::string& frameName, const std::string& slotName,
                                std::uint8_t& cert, TSlot*& slotObj, std::string& value, std::string& f,
                                std::string& key);
    // A rule gave the value: the fact entry it left describes the slot found.
    static void AfterProof(TEngine& e, const std::string& f, const std::string& slotName, std::uint8_t& cert,
                           TSlot*& slotObj, const std::string& value);
    static void DeriveElsewhere(TEngine& e, std::string& f, const std::string& slotName,
                                const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj,
                                std::string& out);
    static std::string Elsewhere(TEngine& e, std::string& f, const std::string& slotName,
                                 const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj);
    // A condition on its own (TEngine::ProveCondition): the rules it needs are proved by Prove.
    static bool Condition(TEngine& e, const TIf& condition, int& runningCertainty);
    // A derivation (TEngine::DeriveSlotValue) into the caller's value.
    static void Derivation(TEngine& e, const std::string& frameName, const std::string& slotName,
                           const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj, std::string& value);
    // After the condition's slot was derived: the outer frames when it gave nothing, the
    // relation, the trace line; whether the condition held.
    static bool ConditionAfter(TEngine& e, const TIf& condition, ConditionTexts& t, ConditionState& st, int& running);

    // ---- The proof of a rule (TEngine::ProveRule), and of the rules its conditions need, as
    // levels of TEngine::Proofs.
    static bool Prove(TEngine& e, TRule& rule, const std::string& goalFrame, const std::string& goalSlot,
                      std::uint8_t& cert, std::string& value);
    // Refuses a proof that would go too deep, counts the step, adds the level and starts it.
    // goalFrame and goalSlot outlive the level opened (its explanation reads them).
    static void OpenProof(TEngine& e, TRule& rule, TExplain::GoalText goalFrame, TExplain::GoalText goalSlot,
                          std::string& value);
    // Opens the rule at the level's cursor for the level's condition.
    static void OpenCandidate(TEngine& e, TEngine::ProofLevel& level, ConditionTexts& t);
    // Starts the level's current condition: true when a rule for its slot was opened above it.
    // This and AfterCandidate work on a copy of the level's texts, which must not become part
    // of Prove's frame: nested proofs ("go", outer frames) stack one Prove on another.
    [[gnu::noinline]] static bool StartCondition(TEngine& e, TEngine::ProofLevel& level);
    // The rule opened for the level's condition ended: true when the next candidate was opened.
    [[gnu::noinline]] static bool AfterCandidate(TEngine& e, TEngine::ProofLevel& level, bool proved);
    // The level's condition is decided: on to the next one, or the proof ends.
    static void ConditionDecided(TEngine::ProofLevel& level, bool holds);
    // Ends the innermost level's proof (its conclusions when it was proved) and removes it;
    // base is the first level of this Prove, whose conclusion goes to target.
    static bool CloseProof(TEngine& e, std::size_t base, const ProofTarget& target);

    // The condition's frame and slot, before they are derived.
    [[gnu::noinline]] static void ConditionSlot(TEngine& e, const TIf& condition, ConditionTexts& t);
    // A condition that held counts towards the running certainty; its trace line.
    [[gnu::noinline]] static void ConditionEnd(TEngine& e, const TIf& condition, const ConditionTexts& t,
                                               const ConditionState& st, int& runningCertainty);
    // A condition's slot from the outer frames, when its own frame gave no value.
    [[gnu::noinline]] static void FromOuterFrames(TEngine& e, const TIf& condition, ConditionTexts& texts,
                                                  ConditionState& st);
    // The conclusions of a proved rule; Text is the goal's kind of text (ProveRule's own, or
    // the condition's of the level below).
    template <class Text>
    [[gnu::noinline]] static void Conclude(TEngine& e, TExplain::RuleScope& explained, TRule& rule, int running,
                                           const Text& goalFrame, const Text& goalSlot, std::uint8_t& cert,
                                           Text& value);
};

}  // namespace vornik
