// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What "why is this asked?" and "how was this concluded?" need, recorded while the engine
// works: the rule proofs in progress (a stack, innermost last) and, for every rule proved, the
// value, certainty and source that made each of its conditions hold and the certainty
// arithmetic of each value it established. Facts keep the origin they got in this run; a fact
// without one was in the fact base before (a fact file, an instance frame) and is shown so.
// Invariant: memory grows with the rules proved and the values established and answered, never
// with the rules only tried; a rule that fails leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/LineList.h"
#include "common/locale.h"
#include "shell/model/FactBase.h"
#include "shell/model/KBStruct.h"

namespace vornik {

// One node of a "how" tree: a text (cp1251) and what it rests on.
struct THowNode {
    std::string Text;
    std::vector<THowNode> Children;
};

// The proof of one solution line; Root.Text is the line as the solution pane shows it.
struct THowTree {
    std::string SolutionLine;
    THowNode Root;
};

class TExplain {
public:
    // Where a condition's value came from (for Fact: also how that fact got there).
    enum class Source : std::uint8_t {
        None,              // no value was derived ("any", a failed lookup)
        Fact,              // found in the fact base
        Default,           // the slot's single value standing as its default
        Single,            // the only entry of the slot's menu, taken without asking
        Rule,              // derived just now by a nested rule
        Database,          // loaded from a database
        DatabaseTemplate,  // a template confirmed while loading from a database
        Asked,             // the user's answer
        Template,          // a template confirmed by the user
        Membership,        // "in": a frame's owner
    };

    // ---- Hooks of the engine.
    // A search starts: a changed rule list forgets everything recorded for the old one.
    void BeginSearch(const TRuleList& rules);
    // The fact base was emptied: the origins and proofs recorded go with it.
    void Clear();
    // Off: nothing is recorded from the next search on (a front end that never shows an
    // explanation); what was recorded is cleared. Set between commands only.
    void SetRecording(bool on);

    // A goal's frame or slot where its proof has it: a text that outlives the proof and may
    // change while it runs, so it is read when an explanation is made.
    class GoalText {
    public:
        GoalText() = default;
        GoalText(const std::string& s) : s_(&s) {}
        GoalText(const TInlineText& t) : t_(&t) {}
        GoalText(std::string&&) = delete;
        GoalText(TInlineText&&) = delete;
        std::string_view View() const { return s_ ? std::string_view(*s_) : t_ ? t_->view() : std::string_view(); }

    private:
        const std::string* s_ = nullptr;
        const TInlineText* t_ = nullptr;
    };

    // One proof of a rule, from its first condition to its last conclusion.
    class RuleScope {
    public:
        RuleScope(TExplain& e, const TRule& rule, GoalText goalFrame, GoalText goalSlot);
        ~RuleScope();
        RuleScope(const RuleScope&) = delete;
        RuleScope& operator=(const RuleScope&) = delete;
        // All conditions held with the running certainty; the proof is kept from now on.
        void Proved(int running);
        // Conclusion i (0-based) is being carried out.
        void Concluding(int i);

    private:
        TExplain& e_;
        bool active_;
    };

    // A question is open (a slot's value, or a template's confirmation) while this lives.
    class Question {
    public:
        Question(TExplain& e, const std::string& frame, const TSlot& slot);
        Question(TExplain& e, const TFrame& tmpl);
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

    private:
        TExplain& e_;
    };

    // The condition's own slot is about to be derived: what an earlier derivation found is
    // not its source.
    void ResetFound() { last_.Kind = Source::None; }
    // A derivation gives value (the number marker allowed) with certainty cert.
    void Found(Source kind, const std::string& frame, const std::string& slot, const std::string& value,
               std::uint8_t cert, const std::string& detail = std::string());
    // A derivation gives the value of the rule it has just proved.
    void FoundByRule(const std::string& frame, const std::string& slot, const std::string& value, std::uint8_t cert);
    // The user answered the question of slot k of frame (value empty: no answer).
    void Answered(const TBaseOfFacts& facts, const std::string& frame, const TSlot& k, const std::string& value,
                  std::uint8_t cert);
    // The database loader added the fact frame.slot = value, from the source of that name.
    void LoadedFromDatabase(const std::string& frame, const std::string& slot, const std::string& value,
                            const std::string& source);
    // Template name was confirmed with certainty entered; frame.slot := name was stored.
    void TemplateConfirmed(const std::string& frame, const std::string& slot, const std::string& name, int entered);
    // The condition of the innermost proof held with certainty cert.
    void Held(const TIf& condition, std::uint8_t cert);
    // The fact of an assignment was stored; change is what storing it did.
    void Established(const TDo& conclusion, const std::string& frame, const std::string& slot,
                     const std::string& value, int running, std::uint8_t cert, const TFactChange& change);

    // ---- What front ends show.
    // While a question is open: the chain that led to it, innermost first (cp1251 lines).
    // Empty when no question is open.
    std::vector<std::string> WhyLines() const;
    // The proof of each solution line of the last search, in the order of the lines.
    std::vector<THowTree> HowTrees(const TBaseOfFacts& facts, const common::Locale& locale) const;
    // The proof of the latest solution line with this text, of any search of this run.
    std::optional<THowTree> HowTreeOfLine(const std::string& line, const TBaseOfFacts& facts,
                                          const common::Locale& locale) const;
    // Searches started so far (the number of the last one).
    int Searches() const { return search_; }

private:
    // What a derivation gave, and, for a fact, how that fact got into the fact base.
    struct Derived {
        Source Kind = Source::None;
        std::string Frame, Slot, Text;  // Text without the number marker
        std::uint8_t Cert = 0;
        int Proof = -1;                 // Rule, or a fact established by a rule
        Source Origin = Source::None;   // Fact: how it got there (None: before this run)
        int OriginSearch = 0;
        int Entered = 0;                // Template: the certainty entered
        std::string Detail;             // the question, the template's or the source's name
    };
    // A condition of a proof; its text and threshold are the rule's own (Proof::Rule).
    struct Condition {
        std::uint8_t Cert = 0;          // the certainty it held with
        Derived Found;
    };
    // The rule's texts are read from the knowledge base when a front end asks: the rules stay
    // in place while this record lasts (a changed rule list clears it, see Current).
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // no text, no extra record
    struct Proof {
        const TRule* Rule = nullptr;
        int Search = 0;
        int Running = 100;
        std::uint32_t FirstCondition = 0, Conditions = 0;  // a range of conditions_
        int FirstEstablished = -1, LastEstablished = -1;   // a list of assignments_ by Next
    };
    struct Assignment {
        int Proof = -1;
        int Next = -1;                  // the proof's next assignment
        const TDo* Conclusion = nullptr;
        std::string Value;
        std::uint8_t Cert = 0, Final = 0;
        int Running = 100;
        int Search = 0;
        bool Combined = false;          // the same value was there: certainties combined
        std::uint8_t Earlier = 0;
        bool Replaced = false;          // another value was there and was replaced
        // EarlierValue and Operands, kept apart since few assignments have them.
        std::uint32_t Extra = kNone;
        // The fact's names (texts_), and its place among the fact's origins (see Origin).
        std::uint32_t Frame = kNone, Slot = kNone;
        std::uint64_t Seq = 0;
        mutable int Prev = -1;          // set when the origins are indexed
    };
    struct AssignmentExtra {
        std::string EarlierValue;       // Replaced: the value replaced
        std::vector<Derived> Operands;  // the slots an expression in the conclusion used
    };
    // A condition of a kept proof as it is stored: its texts in texts_. A value derived by a
    // rule keeps no slot names, since what shows it names the rule.
    struct StoredCondition {
        std::uint8_t Cert = 0, FoundCert = 0;
        Source Kind = Source::None, Origin = Source::None;
        int Proof = -1, OriginSearch = 0, Entered = 0;
        std::uint32_t Frame = kNone, Slot = kNone, Text = kNone, Detail = kNone;
    };
    struct Active {
        const TRule* Rule = nullptr;
        GoalText GoalFrame, GoalSlot;
        // The conditions held so far: HeldCount entries of held_ from HeldFrom on (the
        // levels inside this one keep theirs above).
        std::size_t HeldFrom = 0, HeldCount = 0;
        std::vector<Derived> Operands;    // derived for the conclusion being carried out
        int Conclusion = -1;
        int Proof = -1;
    };
    // How a fact got its value other than by a rule (an answer, a template): a fact set by a
    // rule has its assignment as its origin. Both kinds of origin of one fact form one list,
    // latest first, through Prev references (OriginRef).
    struct Origin {
        std::string Frame, Slot;        // the fact's names; its Key is made when indexed
        std::string Value;
        std::uint8_t Cert = 0;
        Source Kind = Source::None;
        int Search = 0, Entered = 0;
        std::uint64_t Seq = 0;          // the order of origins of both kinds
        int Prev = -1;                  // the earlier origin of the same fact
        std::string Detail;
    };
    // What a fact's origin says, whichever its kind.
    struct OriginFound {
        Source Kind = Source::None;
        int Proof = -1, Search = 0, Entered = 0;
        const std::string* Detail = nullptr;
    };
    // An origin as an int: an Origin's index times 2, an Assignment's index times 2 plus 1.
    static int OriginRef(bool assignment, std::size_t id) { return static_cast<int>(id) * 2 + (assignment ? 1 : 0); }

    static std::string Key(std::string_view frame, std::string_view slot);
    static std::string ValueKey(std::string_view key, std::string_view value);
    // Texts of the kept record: an index into texts_, kNone for an empty text.
    std::uint32_t Store(std::string_view text);
    std::string_view TextOf(std::uint32_t i) const { return i == kNone ? std::string_view() : texts_[i]; }
    StoredCondition Stored(const Condition& c);
    Derived Expanded(const StoredCondition& c) const;
    const AssignmentExtra* ExtraOf(const Assignment& a) const {
        return a.Extra == kNone ? nullptr : &extras_[a.Extra];
    }
    // The solution line of assignment a, as the solution pane showed it.
    std::string LineOf(const Assignment& a) const;
    // Whether the rules the proofs point to are still the knowledge base's.
    bool Current() const;
    // A fact's origin into v; v's kind is Fact.
    void Resolve(Derived& v) const;
    // A value derived by a conclusion of the innermost proof itself (an expression's slot).
    void Operand();
    void AddOrigin(const std::string& frame, const std::string& slot, Origin o);
    // Brings origins_ up to originList_: origins are indexed only when one is looked up.
    void IndexOrigins() const;
    bool FindOrigin(const std::string& frame, const std::string& slot, const std::string& value,
                    OriginFound& found) const;
    THowTree Tree(int assignment, const TBaseOfFacts& facts, const common::Locale& locale,
                  std::unordered_map<int, int>& shown) const;

    friend struct HowBuilder;

    std::vector<Active> stack_;   // entries 0..depth_-1 are the proofs in progress
    // The held conditions of the proofs in progress, a stack; entries from heldSize_ on keep
    // their storage for the next ones.
    std::vector<Condition> held_;
    std::size_t heldSize_ = 0;
    std::size_t depth_ = 0;
    int lastProof_ = -1;          // the proof the last finished RuleScope kept
    Derived last_;                  // what the last derivation gave
    // The record grows by one proof at a time and never holds two copies of itself.
    common::ChunkedList<Proof> proofs_;
    common::ChunkedList<StoredCondition> conditions_;
    common::ChunkedList<AssignmentExtra, 16> extras_;
    common::LineList texts_;
    common::ChunkedList<Assignment> assignments_;
    // Origins of a fact, latest first through Prev, by its key (Key): the latest OriginRef.
    // The origins and assignments from indexed_ and assignmentsIndexed_ on are not in
    // origins_ yet.
    mutable common::ChunkedList<Origin> originList_;
    mutable std::unordered_map<std::string, int> origins_;
    // The newest reference of each frame.slot and value (ignoring case), so finding the origin
    // of a value does not walk the slot's other values.
    mutable std::unordered_map<std::string, int> originsByValue_;
    mutable std::size_t indexed_ = 0, assignmentsIndexed_ = 0;
    std::uint64_t seq_ = 0;
    int search_ = 0;
    const TRuleList* rules_ = nullptr;
    std::uint64_t rulesStamp_ = 0;  // rules_->Stamp() when the proofs were recorded
    // The open question: a slot or a template, and the proof depth it was asked at.
    const TSlot* questionSlot_ = nullptr;
    const TFrame* questionTemplate_ = nullptr;
    std::string questionFrame_;
    bool questionOpen_ = false;
    bool recording_ = true;
};

}  // namespace vornik
