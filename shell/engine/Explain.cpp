// SPDX-License-Identifier: GPL-3.0-or-later
// The record behind "why" and "how", and the Russian texts made from it. Hooks only copy what
// a proof in progress needs into storage reused from proof to proof; everything a failed rule
// gathered is dropped with its scope; texts are made only when a front end asks.
#include "shell/engine/Explain.h"

#include <unordered_set>

#include "common/cp1251.h"
#include "common/numbers.h"
#include "common/relations.h"
#include "shell/model/FactBase.h"

using namespace common::literals;

namespace vornik {

namespace {

// Follows an inference search through nested rule scopes. Found notes the latest value, Held
// attaches it to the innermost rule as a met condition, Proved freezes those conditions into a
// stored proof, and Established ties each assigned value to that proof. Origins let a value that
// is later read back as a plain fact be traced to an answer, a database, a template or a rule. The
// hooks expect that order inside a RuleScope, after BeginSearch. WhyLines reads the live scopes
// while a question is open, and the How methods walk the stored proofs. Proofs point into the rule
// list, so its stamp decides whether they may still be read.
constexpr std::string_view kMarker = "(number)";
// OriginFound refers to its detail by address, so origins that come from a rule need a lasting
// empty string to point at.
const std::string kNoDetail;

std::string Percent(int c) { return std::to_string(c) + " %"; }

// As the trace shows it: a relation by its sign.
std::string ConditionText(const TIf& c) {
    return c.Subject + " " + std::string(common::NormalRelation(c.Relation)) + " " + c.Value;
}

std::string ConclusionText(const TDo& d) {
    // Both "=" and "eq" in any letter case print as " = "; another operation is printed as
    // written, with a space on each side.
    const bool assign = d.Operation == "=" || common::AnsiLowerCase(d.Operation) == "eq";
    return d.Subject + (assign ? " = " : " " + d.Operation + " ") + d.Value;
}

std::string Quoted(const std::string& s) { return "«"_cp + s + "»"_cp; }

}  // namespace

// ---------------------------------------------------------------- hooks

void TExplain::BeginSearch(const TRuleList& rules) {
    // Proofs and assignments hold pointers to rules and conclusions. A different list, or the same
    // list with a new stamp, makes them unusable, so everything is dropped before the new search
    // starts. With the same rules the record of earlier searches stays, and facts can be traced
    // back to them.
    if (rules_ != &rules || rulesStamp_ != rules.Stamp()) {
        Clear();
        rules_ = &rules;
        rulesStamp_ = rules.Stamp();
    }
    // Clear does not reset this number, so a smaller number means an earlier search.
    ++search_;
    depth_ = 0;
    heldSize_ = 0;
    lastProof_ = -1;
    last_ = Derived{};
    questionOpen_ = false;
}

// stack_ and held_ keep their elements: zero depth_ and heldSize_ make them logically empty while
// their storage stays for reuse. The two index counters must fall together with the lists and
// maps, or new origins would be taken for already indexed ones.
void TExplain::Clear() {
    proofs_.clear();
    conditions_.clear();
    extras_.clear();
    texts_.clear();
    assignments_.clear();
    originList_.clear();
    origins_.clear();
    originsByValue_.clear();
    indexed_ = 0;
    assignmentsIndexed_ = 0;
    depth_ = 0;
    heldSize_ = 0;
    lastProof_ = -1;
    last_ = Derived{};
}

// Switching in either direction discards the record, so it never mixes searches with and without
// recording. Setting the current state again changes nothing.
void TExplain::SetRecording(bool on) {
    if (on == recording_) return;
    Clear();
    recording_ = on;
}

// Whether the scope records is fixed on entry in active_, so that the destructor pops a level only
// if the constructor pushed one, even when recording is switched in between.
TExplain::RuleScope::RuleScope(TExplain& e, const TRule& rule, GoalText goalFrame, GoalText goalSlot)
    : e_(e), active_(e.recording_) {
    if (!active_) return;
    // A level is created only when the search goes deeper than before; otherwise an old one is
    // reused, which is why each field is reset below.
    if (e.depth_ == e.stack_.size()) e.stack_.emplace_back();
    Active& a = e.stack_[e.depth_++];
    a.Rule = &rule;
    a.GoalFrame = goalFrame;
    a.GoalSlot = goalSlot;
    // Held conditions of all open rules share one array. If the outer rule holds two, the nested
    // one starts at 2; when it ends, heldSize_ returns to 2, so the outer rule's next condition
    // lands right beside its first two.
    a.HeldFrom = e.heldSize_;
    a.HeldCount = 0;
    a.Operands.clear();
    a.Conclusion = -1;
    a.Proof = -1;
}

// Gives back the held conditions of this level. Only a proved rule publishes its proof in
// lastProof_, where FoundByRule picks it up, so the scope must have ended before FoundByRule is
// called.
TExplain::RuleScope::~RuleScope() {
    // Clear may have emptied the stack while this scope was open; then there is no level left to
    // pop.
    if (!active_ || e_.depth_ == 0) return;
    const Active& a = e_.stack_[--e_.depth_];
    e_.heldSize_ = a.HeldFrom;
    if (a.Proof >= 0) e_.lastProof_ = a.Proof;
}

// Turns the held conditions into a permanent proof and remembers its index in the level.
// Established ignores conclusions until this has been done. The running certainty is taken from
// the caller, not computed here.
void TExplain::RuleScope::Proved(int running) {
    if (!active_) return;
    Active& a = e_.stack_[e_.depth_ - 1];
    Proof p;
    p.Rule = a.Rule;
    p.Search = e_.search_;
    p.Running = running;
    // Only the conditions the rule has are shown; the held ones move on, the level keeps its storage.
    const std::size_t n = std::min<std::size_t>(a.HeldCount, static_cast<std::size_t>(std::max(0, a.Rule->Conditions.Count())));
    p.FirstCondition = static_cast<std::uint32_t>(e_.conditions_.size());
    p.Conditions = static_cast<std::uint32_t>(n);
    // The conditions of one proof lie side by side in conditions_, so the proof needs only the
    // first index and the count.
    for (std::size_t i = 0; i < n; ++i) e_.conditions_.push_back(e_.Stored(e_.held_[a.HeldFrom + i]));
    a.HeldCount = 0;
    e_.heldSize_ = a.HeldFrom;
    a.Proof = static_cast<int>(e_.proofs_.size());
    e_.proofs_.push_back(p);
}

// From here on Operand collects the values found at this level. Clearing first keeps the operands
// of the previous conclusion out of this one.
void TExplain::RuleScope::Concluding(int i) {
    if (!active_) return;
    Active& a = e_.stack_[e_.depth_ - 1];
    a.Conclusion = i;
    a.Operands.clear();
}

// Only one question is open at a time. It is noted whether or not recording is on, so WhyLines can
// name the question even with no rule levels to show. The slot is kept by address and must outlive
// this object.
TExplain::Question::Question(TExplain& e, const std::string& frame, const TSlot& slot) : e_(e) {
    e.questionOpen_ = true;
    e.questionSlot_ = &slot;
    e.questionTemplate_ = nullptr;
    e.questionFrame_ = frame;
}

// The slot pointer is cleared because WhyLines tests it before the template.
TExplain::Question::Question(TExplain& e, const TFrame& tmpl) : e_(e) {
    e.questionOpen_ = true;
    e.questionSlot_ = nullptr;
    e.questionTemplate_ = &tmpl;
    e.questionFrame_.clear();
}

TExplain::Question::~Question() {
    e_.questionOpen_ = false;
    e_.questionSlot_ = nullptr;
    e_.questionTemplate_ = nullptr;
}

// Overwrites last_, the single most recent value, which Held then copies into the condition it
// satisfied. Proof and origin fields are reset so that nothing from the previous value clings to
// this one.
void TExplain::Found(Source kind, const std::string& frame, const std::string& slot, const std::string& value,
                     std::uint8_t cert, const std::string& detail) {
    if (!recording_) return;
    last_.Kind = kind;
    last_.Frame = frame;
    last_.Slot = slot;
    // A leading "(number)" is cut off: "(number)42" is kept as "42". Text without it is copied
    // whole.
    const std::size_t from = value.compare(0, kMarker.size(), kMarker) == 0 ? kMarker.size() : 0;
    last_.Text.assign(value, from, std::string::npos);
    last_.Cert = cert;
    last_.Proof = -1;
    last_.Origin = Source::None;
    last_.OriginSearch = 0;
    last_.Entered = 0;
    last_.Detail = detail;
    // A value from a rule is not passed on yet, since its proof is still unset; FoundByRule does
    // that once it has filled it in.
    if (kind != Source::Rule) Operand();
}

// Must follow the end of the rule's scope, whose destructor set lastProof_.
void TExplain::FoundByRule(const std::string& frame, const std::string& slot, const std::string& value,
                           std::uint8_t cert) {
    if (!recording_) return;
    Found(Source::Rule, frame, slot, value, cert);
    last_.Proof = lastProof_;
    Operand();
}

void TExplain::Operand() {
    // Values count as operands only while a conclusion is being worked out. A nested rule has its
    // own level with Conclusion at -1, so what its conditions find does not leak into the outer
    // expression.
    if (depth_ == 0 || stack_[depth_ - 1].Conclusion < 0) return;
    Derived v = last_;
    // Traced at the moment of use: FindOrigin returns the newest origin, so a lookup made later
    // could credit an assignment that came after this one. The copy is resolved and last_ stays as
    // found.
    if (v.Kind == Source::Fact) Resolve(v);
    stack_[depth_ - 1].Operands.push_back(std::move(v));
}

// Without a match v is left as it was, with Origin None, and SourceNode then falls back to the
// instance check.
void TExplain::Resolve(Derived& v) const {
    OriginFound o;
    if (FindOrigin(v.Frame, v.Slot, v.Text, o)) {
        v.Origin = o.Kind;
        v.Proof = o.Proof;
        v.OriginSearch = o.Search;
        v.Entered = o.Entered;
        v.Detail = *o.Detail;
    }
}

std::uint32_t TExplain::Store(std::string_view text) {
    // Empty text takes no entry and is marked by kNone.
    if (text.empty()) return kNone;
    texts_.push_back(text);
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

// Packs a condition for keeping: its texts go to texts_ and only their indexes stay here. Cert is
// how well the condition was met, FoundCert the certainty of the value itself; the two may differ.
TExplain::StoredCondition TExplain::Stored(const Condition& c) {
    StoredCondition s;
    s.Cert = c.Cert;
    s.FoundCert = c.Found.Cert;
    s.Kind = c.Found.Kind;
    s.Origin = c.Found.Origin;
    s.Proof = c.Found.Proof;
    s.OriginSearch = c.Found.OriginSearch;
    s.Entered = c.Found.Entered;
    // SourceNode prints only text, certainty and proof for a value from a rule, so frame and slot
    // are not stored. Expanded returns them empty for this kind.
    if (c.Found.Kind != Source::Rule) {
        s.Frame = Store(c.Found.Frame);
        s.Slot = Store(c.Found.Slot);
    }
    s.Text = Store(c.Found.Text);
    s.Detail = Store(c.Found.Detail);
    return s;
}

TExplain::Derived TExplain::Expanded(const StoredCondition& c) const {
    Derived d;
    d.Kind = c.Kind;
    d.Frame = TextOf(c.Frame);
    d.Slot = TextOf(c.Slot);
    d.Text = TextOf(c.Text);
    d.Cert = c.FoundCert;
    d.Proof = c.Proof;
    d.Origin = c.Origin;
    d.OriginSearch = c.OriginSearch;
    d.Entered = c.Entered;
    d.Detail = TextOf(c.Detail);
    return d;
}

// Frame and slot in one lower-case key, so lookups ignore letter case: "Car" and "Color" give
// "car.color".
std::string TExplain::Key(std::string_view frame, std::string_view slot) {
    std::string k;
    k.reserve(frame.size() + 1 + slot.size());
    k.append(frame).append(1, '.').append(slot);
    return common::AnsiLowerCase(k);
}

// Origins and assignments draw Seq from the same counter, which gives both lists one common order
// for IndexOrigins to merge by.
void TExplain::AddOrigin(const std::string& frame, const std::string& slot, Origin o) {
    o.Frame = frame;
    o.Slot = slot;
    o.Seq = ++seq_;
    originList_.push_back(std::move(o));
}

std::string TExplain::ValueKey(std::string_view key, std::string_view value) {
    // The key's length first: neither part can then run into the other.
    std::string k = std::to_string(key.size());
    k.append(1, ':').append(key);
    k += common::AnsiLowerCase(value);
    return k;
}

// Runs on lookup and handles only entries added since the last one, so recording itself pays
// nothing for the maps. Each entry is linked through Prev to the previous origin of the same slot,
// and both maps end up pointing at the newest.
void TExplain::IndexOrigins() const {
    // Both lists are in the order of their Seq; they are merged by it.
    for (;;) {
        const bool origin = indexed_ < originList_.size(), assignment = assignmentsIndexed_ < assignments_.size();
        if (!origin && !assignment) break;
        const bool takeAssignment =
            assignment && (!origin || assignments_[assignmentsIndexed_].Seq < originList_[indexed_].Seq);
        const std::string_view frame =
            takeAssignment ? TextOf(assignments_[assignmentsIndexed_].Frame) : std::string_view(originList_[indexed_].Frame);
        const std::string_view slot =
            takeAssignment ? TextOf(assignments_[assignmentsIndexed_].Slot) : std::string_view(originList_[indexed_].Slot);
        const int ref = OriginRef(takeAssignment, takeAssignment ? assignmentsIndexed_ : indexed_);
        std::string key = Key(frame, slot);
        // Must come before the key is moved into origins_ below. Assigning through the index
        // replaces an older reference, so the newest origin wins.
        originsByValue_[ValueKey(key, takeAssignment ? std::string_view(assignments_[assignmentsIndexed_].Value)
                                                     : std::string_view(originList_[indexed_].Value))] = ref;
        // A new key starts a chain with Prev -1; an existing one hands its old head over as Prev
        // and then takes this entry as head.
        auto [it, added] = origins_.try_emplace(std::move(key), ref);
        const int prev = added ? -1 : it->second;
        it->second = ref;
        if (takeAssignment) {
            assignments_[assignmentsIndexed_++].Prev = prev;
        } else {
            originList_[indexed_++].Prev = prev;
        }
    }
}

// On success found.Detail points into originList_ or at kNoDetail, so it must be copied before
// another origin is added; Resolve does so at once.
bool TExplain::FindOrigin(const std::string& frame, const std::string& slot, const std::string& value,
                          OriginFound& found) const {
    IndexOrigins();
    auto it = originsByValue_.find(ValueKey(Key(frame, slot), value));
    if (it == originsByValue_.end()) return false;
    // The newest origin of the slot with this value: the first a walk of the slot's chain from
    // its newest entry would find.
    for (int ref = it->second; ref >= 0;) {
        // A reference packs list and index into one number: odd means an assignment, even an
        // origin, and half of it is the index. So 7 is assignment 3 and 6 is origin 3.
        const std::size_t id = static_cast<std::size_t>(ref / 2);
        if (ref % 2 == 1) {
            const Assignment& a = assignments_[id];
            if (common::AnsiSameText(a.Value, value)) {
                found = OriginFound{Source::Rule, a.Proof, a.Search, 0, &kNoDetail};
                return true;
            }
            ref = a.Prev;
        } else {
            const Origin& o = originList_[id];
            if (common::AnsiSameText(o.Value, value)) {
                found = OriginFound{o.Kind, -1, o.Search, o.Entered, &o.Detail};
                return true;
            }
            ref = o.Prev;
        }
    }
    return false;
}

// Call it after the answer has been put into the fact base, because the stored form is read back
// from there. last_ gets the answer as given, while the origin gets the stored value, the one a
// later Fact lookup will bring.
void TExplain::Answered(const TBaseOfFacts& facts, const std::string& frame, const TSlot& k,
                        const std::string& value, std::uint8_t cert) {
    if (!recording_ || value.empty()) return;
    Found(Source::Asked, frame, k.Name, value, cert, k.Question);
    // The fact stored may differ from the answer (a term is stored as its typical number).
    std::uint8_t min = 0;
    SlotType type = stSymbolic;
    std::string stored;
    if (!facts.FindFact(frame, k.Name, min, type, stored)) return;
    Origin o;
    o.Value = stored;
    o.Cert = min;
    o.Kind = Source::Asked;
    o.Search = search_;
    o.Detail = k.Question;
    AddOrigin(frame, k.Name, std::move(o));
}

// Adds an origin only and leaves last_ alone, so a load in mid-search does not disturb the
// condition being proved.
void TExplain::LoadedFromDatabase(const std::string& frame, const std::string& slot, const std::string& value,
                                  const std::string& source) {
    if (!recording_) return;
    Origin o;
    o.Value = value;
    o.Cert = 100;
    o.Kind = Source::Database;
    o.Search = search_;
    o.Detail = source;
    AddOrigin(frame, slot, std::move(o));
}

void TExplain::TemplateConfirmed(const std::string& frame, const std::string& slot, const std::string& name,
                                 int entered) {
    if (!recording_) return;
    Origin o;
    o.Value = name;
    o.Cert = 100;
    o.Kind = Source::Template;
    o.Search = search_;
    // The certainty the user entered is kept apart from Cert, which is fixed at 100; SourceNode
    // prints the entered one.
    o.Entered = entered;
    o.Detail = name;
    AddOrigin(frame, slot, std::move(o));
}

// Needs no recording test: levels are pushed only while recording, so depth zero covers that case.
// Found must have run for this condition first, because the value is taken from last_, except for
// a membership condition.
void TExplain::Held(const TIf& condition, std::uint8_t cert) {
    if (depth_ == 0) return;
    Active& a = stack_[depth_ - 1];
    // Assigned in place: the storage is reused from proof to proof.
    if (heldSize_ == held_.size()) held_.emplace_back();
    Condition& c = held_[heldSize_++];
    ++a.HeldCount;
    c.Cert = cert;
    // Membership is tested between two frames and yields no slot value, so the record is built
    // from the condition's own subject and value instead of a leftover last_.
    if (common::RelationOf(condition.Relation) == common::Relation::In) {
        c.Found = Derived{};
        c.Found.Kind = Source::Membership;
        c.Found.Frame = condition.Subject;
        c.Found.Text = condition.Value;
        c.Found.Cert = 100;
    } else {
        c.Found = last_;
        // Traced now for the same reason as in Operand: later assignments must not change what
        // this condition rested on.
        if (c.Found.Kind == Source::Fact) Resolve(c.Found);
    }
}

void TExplain::Established(const TDo& conclusion, const std::string& frame, const std::string& slot,
                           const std::string& value, int running, std::uint8_t cert, const TFactChange& change) {
    if (depth_ == 0) return;
    const Active& a = stack_[depth_ - 1];
    // Without a proof there is nothing to attach the assignment to.
    if (a.Proof < 0) return;
    const int id = static_cast<int>(assignments_.size());
    Assignment& s = assignments_.emplace_back();
    s.Proof = a.Proof;
    s.Conclusion = &conclusion;
    s.Value = value;
    const bool expression = !conclusion.Value.empty() && conclusion.Value[0] == '#';
    // Operands and a replaced value are rare, so they live in a separate list and the plain
    // assignment carries only an index. Code that prints Replaced relies on this entry being
    // there.
    if (expression || change.What == TFactChange::Replaced) {
        s.Extra = static_cast<std::uint32_t>(extras_.size());
        AssignmentExtra& x = extras_.emplace_back();
        if (expression) x.Operands = a.Operands;
        if (change.What == TFactChange::Replaced) x.EarlierValue = change.EarlierValue;
    }
    s.Cert = cert;
    s.Final = cert;
    s.Running = running;
    s.Search = search_;
    // A combination is noted only when it changed the certainty. Cert stays what the rule itself
    // gave, and Final is what the fact base holds afterwards.
    if (change.What == TFactChange::Combined && change.Final != cert) {
        s.Combined = true;
        s.Earlier = change.Earlier;
        s.Final = change.Final;
    } else if (change.What == TFactChange::Replaced) {
        s.Replaced = true;
        s.Earlier = change.Earlier;
    }
    s.Frame = Store(frame);
    s.Slot = Store(slot);
    s.Seq = ++seq_;
    Proof& p = proofs_[static_cast<std::size_t>(a.Proof)];
    // Assignments of one proof form a list in the order they were made, since their indexes need
    // not be adjacent. If a proof sets 4 and then 7, First is 4, the Next of 4 is 7 and Last is 7.
    if (p.LastEstablished >= 0) assignments_[static_cast<std::size_t>(p.LastEstablished)].Next = id;
    else p.FirstEstablished = id;
    p.LastEstablished = id;
}

// ---------------------------------------------------------------- why

std::vector<std::string> TExplain::WhyLines() const {
    std::vector<std::string> lines;
    // The answer exists only while a Question object is alive, when the stack still shows why the
    // value is wanted.
    if (!questionOpen_) return lines;
    if (questionSlot_) {
        std::string q = "Спрашивается значение "_cp + questionFrame_ + "." + questionSlot_->Name;
        if (!questionSlot_->Question.empty()) q += ": "_cp + Quoted(questionSlot_->Question);
        lines.push_back(q);
    } else if (questionTemplate_) {
        lines.push_back("Спрашивается, подходит ли шаблон "_cp + questionTemplate_->Name +
                        ", и уверенность в нём"_cp);
    }
    // Goes from the innermost rule outwards, so each rule is followed by the goal that made it
    // run.
    for (std::size_t level = depth_; level-- > 0;) {
        const Active& a = stack_[level];
        const TRule& r = *a.Rule;
        const std::string head = "Это нужно правилу "_cp + r.Name;
        if (a.Conclusion >= 0 && a.Conclusion < r.Conclusions.Count()) {
            lines.push_back(head + " для заключения "_cp + std::to_string(a.Conclusion + 1) + ": "_cp +
                            ConclusionText(*r.Conclusions.Items(a.Conclusion)) + " (все условия правила доказаны)"_cp);
        } else {
            // The number of conditions already held is also the index of the one being proved:
            // with two held, k is 2 and condition 3 is named.
            const int k = static_cast<int>(a.HeldCount);
            if (k < r.Conditions.Count()) {
                const TIf& c = *r.Conditions.Items(k);
                std::string line = head + " для условия "_cp + std::to_string(k + 1) + ": "_cp + ConditionText(c);
                if (c.Certainty != 100) line += " (уверенность не ниже "_cp + Percent(c.Certainty) + ")";
                lines.push_back(line);
            } else {
                lines.push_back(head);
            }
        }
        // Once proved, the conditions live in the proof kept.
        const Proof* proved = a.Proof >= 0 ? &proofs_[static_cast<std::size_t>(a.Proof)] : nullptr;
        // Proved empties the held part of the level, so afterwards both count and certainties must
        // be read from the proof.
        const std::size_t count = proved ? proved->Conditions : a.HeldCount;
        for (std::size_t i = 0; i < count && static_cast<int>(i) < r.Conditions.Count(); ++i)
            lines.push_back("    уже доказано условие "_cp + std::to_string(i + 1) + ": "_cp +
                            ConditionText(*r.Conditions.Items(static_cast<int>(i))) + ", уверенность "_cp +
                            Percent(proved ? conditions_[proved->FirstCondition + i].Cert : held_[a.HeldFrom + i].Cert));
        const std::string_view goalFrame = a.GoalFrame.View(), goalSlot = a.GoalSlot.View();
        // A level without a goal slot was started by a go conclusion and not by a search for a
        // value.
        if (goalSlot.empty()) {
            lines.push_back("Правило "_cp + r.Name + " запущено заключением go другого правила"_cp);
        } else if (level == 0 && common::AnsiSameText(goalFrame, "цель"_cpv)) {
            lines.push_back("Правило "_cp + r.Name + " выводит значение цели консультации: "_cp + std::string(goalSlot));
        } else {
            lines.push_back("Правило "_cp + r.Name + " выводит значение "_cp +
                            (goalFrame.empty() ? std::string(goalSlot) : std::string(goalFrame) + "." + std::string(goalSlot)));
        }
    }
    return lines;
}

// ---------------------------------------------------------------- how

struct HowBuilder {
    // The builder refers to the record, the fact base and the locale without owning them, so it
    // lives only as long as one Tree call.
    const TExplain& e;
    const TBaseOfFacts& facts;
    const common::Locale& locale;
    // The search in which the tree's own line was assigned, not necessarily the latest one;
    // Earlier compares against it.
    int search;
    // Proofs already unfolded, with the assignment whose solution line that happened under.
    std::unordered_map<int, int>& shown;
    int line = -1;

    using Source = TExplain::Source;

    // A nested proof to unfold under a node once that node has its place. The tree is built
    // with this explicit stack, in the order it is read, so the deepest chain the engine allows
    // needs no deep call stack.
    struct Pending {
        // -1 means that the node has nothing nested and Later skips it.
        int proof = -1;
        std::string value;  // a copy: the conditions' texts are made for the tree only
    };
    struct Work {
        THowNode* node;
        Pending what;
    };
    std::vector<Work> todo;

    // Works for the children of parent whose first child waits for a nested proof.
    void Later(THowNode& parent, const std::vector<Pending>& pending, std::vector<Work>& out) {
        // The pointers taken here go into the children, so parent.Children must be complete before
        // this is called. Child i belongs to pending[i], and its first child is the source node
        // that ConditionNode adds first.
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (pending[i].proof >= 0) out.push_back({&parent.Children[i].Children.front(), pending[i]});
    }
    void Run(std::vector<Work> works) {
        // Pushed in reverse so that the first work is popped first. The inner works below are
        // pushed the same way, which gives a depth-first walk in reading order.
        for (auto w = works.rbegin(); w != works.rend(); ++w) todo.push_back(*w);
        while (!todo.empty()) {
            const Work w = todo.back();
            todo.pop_back();
            const TExplain::Proof& p = e.proofs_[static_cast<std::size_t>(w.what.proof)];
            // A proof used in several places is unfolded at the first one in reading order; the
            // others get a reference. The solution line is named only if it is another one than
            // the line being built.
            if (auto at = shown.find(w.what.proof); at != shown.end()) {
                std::string where = "(доказательство правила "_cp + p.Rule->Name + " показано выше"_cp;
                if (at->second >= 0 && at->second != line)
                    where += ", в строке "_cp + Quoted(e.LineOf(e.assignments_[static_cast<std::size_t>(at->second)]));
                w.node->Children.push_back({where + ")", {}});
                continue;
            }
            std::vector<Work> inner;
            Unfold(w.what.proof, w.what.value, *w.node, inner);
            for (auto i = inner.rbegin(); i != inner.rend(); ++i) todo.push_back(*i);
        }
    }

    std::string Earlier(int s) const {
        // With a line from search 3, a proof made in search 2 gets the remark and one from search
        // 3 does not.
        return s < search ? " в предыдущей консультации"_cp : std::string();
    }

    // p * c / 100 written out, with its rounding when it is not whole.
    std::string Scaled(int running, int conclusionCert, int result) const {
        const long long p = static_cast<long long>(running) * conclusionCert;
        std::string s = std::to_string(running) + " * "_cp + std::to_string(conclusionCert) + " / 100 = "_cp;
        // 80 and 50 give 4000, a whole result, so "80 * 50 / 100 = 40 %" is printed. 70 and 85
        // give 5950, so 59.5 is shown in the locale's form, followed by the stored result as the
        // rounded figure.
        if (p % 100 == 0) return s + Percent(result);
        return s + common::FloatToStr(static_cast<double>(p) / 100.0, locale) + ", округлено до "_cp + Percent(result);
    }

    THowNode Arithmetic(const TExplain::Proof& p, const TExplain::Assignment& a) const {
        // Spells out figures recorded during the proof and recomputes none of them: the least of
        // the conditions, then the conclusion's own certainty, then what the fact base did with
        // the result.
        THowNode n{"Уверенность "_cp + Percent(a.Cert), {}};
        std::string least = "наименьшая из уверенностей условий: "_cp;
        for (std::size_t i = 0; i < p.Conditions; ++i)
            least += (i ? ", "_cp : std::string()) + std::to_string(e.conditions_[p.FirstCondition + i].Cert);
        n.Children.push_back({least + " -> "_cp + Percent(a.Running), {}});
        const int conclusionCert = a.Conclusion->Certainty;
        n.Children.push_back({"с уверенностью заключения "_cp + Percent(conclusionCert) + ": "_cp +
                                  Scaled(a.Running, conclusionCert, a.Cert),
                              {}});
        if (a.Combined) {
            // With an earlier 60, a new 50 and a final 80 this reads "60 + 50 * (1 - 60 / 100) =
            // 80 %".
            n.Children.push_back({"в базе фактов объединено с прежним значением того же факта ("_cp + Percent(a.Earlier) + "): "_cp +
                                      std::to_string(a.Earlier) + " + "_cp + std::to_string(a.Cert) + " * (1 - "_cp +
                                      std::to_string(a.Earlier) + " / 100) = "_cp + Percent(a.Final),
                                  {}});
        } else if (a.Replaced) {
            n.Children.push_back({"в базе фактов заменило прежнее значение "_cp + Quoted(e.ExtraOf(a) ? e.ExtraOf(a)->EarlierValue : std::string()) + " ("_cp +
                                      Percent(a.Earlier) + ")"_cp,
                                  {}});
        }
        return n;
    }

    // The conditions of proof p and the arithmetic of its assignment a (or of the one whose
    // value is value, or of its last one).
    void Unfold(int proof, const std::string& value, THowNode& into, std::vector<Work>& works) {
        const TExplain::Proof& p = e.proofs_[static_cast<std::size_t>(proof)];
        // Marked before its nested proofs are worked off, so that a repeat among them becomes a
        // reference.
        shown.emplace(proof, line);
        std::vector<THowNode>& out = into.Children;
        std::vector<Pending> pending(p.Conditions);
        out.reserve(out.size() + p.Conditions + 1);
        for (std::size_t i = 0; i < p.Conditions; ++i) out.push_back(ConditionNode(p, i, pending[i]));
        int chosen = -1;
        // No early exit: if the proof assigned the same value twice, the later assignment is
        // explained.
        for (int id = p.FirstEstablished; id >= 0; id = e.assignments_[static_cast<std::size_t>(id)].Next)
            if (common::AnsiSameText(e.assignments_[static_cast<std::size_t>(id)].Value, value)) chosen = id;
        // If no assigned value matches the text, the last assignment stands in. A proof that
        // assigned nothing shows only the rule's running certainty.
        if (chosen < 0) chosen = p.LastEstablished;
        if (chosen >= 0) out.push_back(Arithmetic(p, e.assignments_[static_cast<std::size_t>(chosen)]));
        else
            out.push_back({"Уверенность правила (наименьшая из уверенностей условий): "_cp + Percent(p.Running), {}});
        // Comes last, because every push into the children before this point could have moved
        // them.
        Later(into, pending, works);
    }

    // The head of a nested proof; its conditions come later, through next.
    THowNode RuleNode(const std::string& lead, int proof, const std::string& value, Pending& next) {
        const TExplain::Proof& p = e.proofs_[static_cast<std::size_t>(proof)];
        // The node is returned without children. Unfold later fills it from index 0, which is what
        // makes the positions used by Later match.
        next = {proof, value};
        return {lead + "правилом "_cp + p.Rule->Name + Earlier(p.Search), {}};
    }

    // Turns a source into one line of text. Only a value that leads to a stored proof sets next;
    // all other nodes are complete as returned.
    THowNode SourceNode(const TExplain::Derived& v, Pending& next) {
        const std::string fact = v.Frame + "." + v.Slot + " = " + v.Text + " ("_cp + Percent(v.Cert) + ")";
        switch (v.Kind) {
        case Source::Asked: {
            std::string t = "значение "_cp + Quoted(v.Text) + " - ответ пользователя"_cp;
            if (!v.Detail.empty()) t += " на вопрос "_cp + Quoted(v.Detail);
            return {t, {}};
        }
        case Source::Default:
            return {"значение "_cp + Quoted(v.Text) + " - единственное значение слота "_cp + v.Frame + "." + v.Slot +
                        ", взятое по умолчанию с уверенностью слота "_cp + Percent(v.Cert),
                    {}};
        case Source::Single:
            return {"значение "_cp + Quoted(v.Text) + " - единственное значение в меню слота "_cp + v.Frame + "." +
                        v.Slot + ", принято без вопроса"_cp,
                    {}};
        case Source::Rule:
            if (v.Proof >= 0)
                return RuleNode("значение "_cp + Quoted(v.Text) + " ("_cp + Percent(v.Cert) + ") выведено "_cp, v.Proof,
                                v.Text, next);
            return {"значение "_cp + Quoted(v.Text) + " выведено правилом"_cp, {}};
        case Source::Database:
            return {"значение "_cp + Quoted(v.Text) + " загружено из базы данных (источник "_cp + v.Frame + ")", {}};
        case Source::DatabaseTemplate:
            return {"по данным базы данных (источник "_cp + v.Frame + ") шаблон "_cp + v.Detail +
                        " подтверждён пользователем с уверенностью "_cp + Percent(v.Cert),
                    {}};
        case Source::Membership:
            return {"фрейм "_cp + v.Frame + " принадлежит фрейму "_cp + v.Text, {}};
        case Source::Fact:
            switch (v.Origin) {
            case Source::Asked:
                return {"найден факт "_cp + fact + " - ответ пользователя"_cp +
                            (v.OriginSearch < search ? " в предыдущей консультации"_cp : ", данный ранее в этой консультации"_cp),
                        {}};
            case Source::Rule:
                if (v.Proof >= 0) return RuleNode("найден факт "_cp + fact + ", установленный "_cp, v.Proof, v.Text, next);
                // With no proof index it is treated like a fact of unknown origin and goes on to
                // the instance check.
                break;
            case Source::Database:
                return {"найден факт "_cp + fact + " - загружено из базы данных (источник "_cp + v.Detail + ")", {}};
            case Source::Template:
                return {"найден факт "_cp + fact + ": шаблон "_cp + v.Detail + " подтверждён пользователем"_cp +
                            Earlier(v.OriginSearch) + " с уверенностью "_cp + Percent(v.Entered),
                        {}};
            default: break;
            }
            // No origin was recorded, so the value may have come with the knowledge base: that is
            // assumed if an instance frame of this name holds it.
            if (InstanceHolds(v)) {
                return {"найден факт "_cp + fact + " - значение экземпляра фрейма "_cp + v.Frame +
                            ", заданное в базе знаний"_cp,
                        {}};
            }
            return {"найден факт "_cp + fact +
                        " - он был в базе фактов до этой работы программы (из файла базы фактов); как он получен, не записано"_cp,
                    {}};
        case Source::Template:
        case Source::None: break;
        }
        return {"значение не выводилось: условие выполняется при любом значении"_cp, {}};
    }

    // Compares only the first value of the slot, ignoring letter case in frame, slot and value.
    bool InstanceHolds(const TExplain::Derived& v) const {
        for (const auto& f : facts.Facts)
            if (f && f->Kind == fkInstance && common::AnsiSameText(f->Name, v.Frame))
                for (const auto& s : f->Slots)
                    if (common::AnsiSameText(s->Name, v.Slot) && !s->Values.empty() &&
                        common::AnsiSameText(s->Values.front(), v.Text))
                        return true;
        return false;
    }

    // Condition i of proof p, with the text and threshold its rule gives it.
    THowNode ConditionNode(const TExplain::Proof& p, std::size_t i, Pending& next) {
        const TExplain::StoredCondition& stored = e.conditions_[p.FirstCondition + i];
        const TExplain::Condition c{stored.Cert, e.Expanded(stored)};
        // The index is within the rule's conditions because Proved stored no more than the rule
        // has.
        const TIf& written = *p.Rule->Conditions.Items(static_cast<int>(i));
        std::string t = "Условие "_cp + std::to_string(i + 1) + ": "_cp + ConditionText(written);
        if (written.Certainty != 100) t += " (уверенность не ниже "_cp + Percent(written.Certainty) + ")";
        THowNode n{t + " - выполнено с уверенностью "_cp + Percent(c.Cert), {}};
        n.Children.push_back(SourceNode(c.Found, next));
        // When a value with certainty 90 meets the condition only to 60, an extra line shows 60 as
        // the degree of match. Membership, and conditions with no value found, have no such
        // degree.
        if (c.Found.Kind != Source::None && c.Found.Kind != Source::Membership && c.Found.Cert != c.Cert)
            n.Children.push_back({"степень соответствия значения терму условия: "_cp + Percent(c.Cert), {}});
        return n;
    }
};

// This text is both what is displayed and what HowTreeOfLine compares with, so its format must
// stay the same for both. It shows the rule's own certainty, not the combined one.
std::string TExplain::LineOf(const Assignment& a) const {
    return a.Conclusion->Subject + " = " + a.Value + " с уверенностью "_cp + std::to_string(a.Cert) + " %";
}

// Must hold before any proof is read, as texts are made through pointers into the rules. The stamp
// is read through rules_, so the list has to be alive.
bool TExplain::Current() const {
    return rules_ && rules_->Stamp() == rulesStamp_;
}

THowTree TExplain::Tree(int assignment, const TBaseOfFacts& facts, const common::Locale& locale,
                        std::unordered_map<int, int>& shown) const {
    const Assignment& a = assignments_[static_cast<std::size_t>(assignment)];
    HowBuilder b{*this, facts, locale, a.Search, shown, assignment, {}};
    THowTree t;
    t.SolutionLine = LineOf(a);
    t.Root.Text = t.SolutionLine;
    const Proof& p = proofs_[static_cast<std::size_t>(a.Proof)];
    std::string rule = "Установлено правилом "_cp + p.Rule->Name;
    const std::string& expression = a.Conclusion->Value;
    // A value starting with "#" is an expression. Its operands, saved by Established, become
    // children of the rule line.
    if (!expression.empty() && expression[0] == '#') rule += ": значение выражения "_cp + expression;
    t.Root.Children.push_back({rule, {}});
    std::vector<HowBuilder::Work> works;
    // An operand's node is its own place, not the first child of a node.
    static const std::vector<Derived> kNoOperands;
    const std::vector<Derived>& used = ExtraOf(a) ? ExtraOf(a)->Operands : kNoOperands;
    std::vector<HowBuilder::Pending> operands(used.size());
    for (std::size_t i = 0; i < used.size(); ++i)
        t.Root.Children.back().Children.push_back(b.SourceNode(used[i], operands[i]));
    for (std::size_t i = 0; i < operands.size(); ++i)
        if (operands[i].proof >= 0) works.push_back({&t.Root.Children.back().Children[i], operands[i]});
    // Registers the line's own proof, so that nested places and later lines refer to this line. An
    // entry from an earlier line is left in place.
    b.shown.emplace(a.Proof, assignment);
    // One element more than there are conditions, because child 0 of the root is the rule line.
    // pending[0] keeps proof -1 and is skipped.
    std::vector<HowBuilder::Pending> pending(p.Conditions + 1);
    t.Root.Children.reserve(p.Conditions + 2);
    for (std::size_t i = 0; i < p.Conditions; ++i)
        t.Root.Children.push_back(b.ConditionNode(p, i, pending[i + 1]));
    t.Root.Children.push_back(b.Arithmetic(p, a));
    b.Later(t.Root, pending, works);
    // Operand works were added first, so they unfold before the conditions, as the tree is read.
    b.Run(std::move(works));
    return t;
}

std::vector<THowTree> TExplain::HowTrees(const TBaseOfFacts& facts, const common::Locale& locale) const {
    // The rules the proofs were made with are gone (another knowledge base was loaded).
    if (!Current()) return {};
    // Assignments are appended search by search, so those of the latest search form the tail of
    // the list; the scan stops at the first older one.
    std::size_t first = assignments_.size();
    while (first > 0 && assignments_[first - 1].Search == search_) --first;
    // One builder for all lines: a proof unfolds once, later lines refer to it, so the trees of
    // a search together stay linear in its proofs.
    std::unordered_map<int, int> shown;
    std::vector<THowTree> trees;
    trees.reserve(assignments_.size() - first);
    for (std::size_t i = first; i < assignments_.size(); ++i) trees.push_back(Tree(static_cast<int>(i), facts, locale, shown));
    return trees;
}

// Searches all recorded searches, not only the latest. The map starts empty, so nothing is cut
// short by a reference to a tree the caller does not have.
std::optional<THowTree> TExplain::HowTreeOfLine(const std::string& line, const TBaseOfFacts& facts,
                                                const common::Locale& locale) const {
    if (!Current()) return std::nullopt;
    std::unordered_map<int, int> shown;
    // Newest first: when the same line was produced more than once, the latest assignment is
    // explained.
    for (std::size_t i = assignments_.size(); i-- > 0;)
        if (LineOf(assignments_[i]) == line) return Tree(static_cast<int>(i), facts, locale, shown);
    return std::nullopt;
}

}  // namespace vornik
