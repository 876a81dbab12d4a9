// SPDX-License-Identifier: GPL-3.0-or-later
// The search for a goal and the proof of one rule.
#include "shell/engine/Engine.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <new>

#include "common/numbers.h"
#include "common/text.h"
#include "shell/engine/DeepStack.h"
#include "shell/engine/EngineDetail.h"

namespace vornik {

// Searches backward from a goal: rules whose conclusions give the goal's slot are tried in
// knowledge base order until one is proved. SearchGoal resets the state of a search and picks
// candidates through the rule index; each proof then runs in a loop over explicit levels instead
// of recursion. A condition that needs another rule opens a level above its own, and the result of
// that level is written into the waiting one before it resumes. The frame stack, outer_, deriving_
// and depth_ must move in step with the levels. Interruption travels as an exception up to
// SearchGoal.
void TEngine::BeginLogicalOut(bool resume, const std::string& goal) {
    SavingFacts(State.FactBase, [&] {
        if (OnDeepStack()) {
            SearchGoal(resume, goal);
            return;
        }
        const std::function<void()> body = [&] { SearchGoal(resume, goal); };
        // A false result is taken to mean that body has not run, so the search then runs on the
        // caller's own stack.
        if (!RunOnDeepStack(body, stackFloor_)) SearchGoal(resume, goal);
    });
}

void TEngine::SearchGoal(bool resume, const std::string& goal) {
    tcontext& c = Context();
    // Levels removed by an exception do not pop their frame stack entries, so the handlers below
    // put this copy back.
    const std::deque<TInlineText> before = c.FrameStack;
    deriving_->Clear();
    compares_.clear();
    depth_ = 0;
    steps_ = 0;
    stepBudget_ = StepBudget();
    // Rebuilt for every consultation: the knowledge base may have been reloaded in between.
    index_->Build(State.KnowledgeBase.Rules);
    explain_.BeginSearch(State.KnowledgeBase.Rules);
    IShellUI& ui = State.UI;
    traceShown_ = ui.KeepsTrace();

    // A flag left false by an earlier interruption would make the first OpenProof throw at once.
    State.ContinueInference = true;
    c.FrameStack.push_back("цель"_cp);
    // The indexes and the derivations' table are made anew by the next search: their memory
    // goes back before the facts are written at the end of this one.
    struct Walking {
        TEngine& e;
        // Runs on every way out, by return or by exception, once the levels of the search are
        // gone.
        ~Walking() {
            e.outer_->context = nullptr;
            *e.index_ = RuleIndex();
            *e.deriving_ = Derivations();
        }
    } walking{*this};
    // Follows the push of the goal frame; from here OpenProof and CloseProof keep outer_ in step
    // with the stack.
    outer_->Rebuild(c);
    ui.AddTraceLine(std::string(95, '='));
    ui.AddTraceLine("ЦЕЛЬ >> "_cp + goal);
    ui.AddTraceLine("");
    ui.AddSolutionLine("");
    ui.AddSolutionLine("ЦЕЛЬ >> "_cp + goal);
    ui.AddSolutionLine("РЕШЕНИЕ:"_cp);
    try {
        // Conclude stores the rule's number less one: after rule "5" it holds 4, and a resumed
        // search starts at position 4 itself.
        int cursor = resume ? c.RuleIndex : 0;
        const std::string goalFrame = "цель"_cp;
        if (!FindFirstRuleFor(goalFrame, goal, "", cursor)) {
            ui.ShowMessage("Нет правила в базе знаний, которое приводит к цели "_cp + goal);
            return;
        }
        std::uint8_t cert = 0;
        std::string value;
        if (ProveRule(*State.KnowledgeBase.Rules.Items(cursor), goalFrame, goal, cert, value)) {
            c.FrameStack.pop_front();
            ui.AddSolutionLine("");
            return;
        }
        while (FindNextRuleFor(goalFrame, goal, "", cursor)) {
            if (ProveRule(*State.KnowledgeBase.Rules.Items(cursor), goalFrame, goal, cert, value)) {
                c.FrameStack.pop_front();
                return;
            }
        }
    } catch (const InferenceInterrupted&) {
        // An interruption ends here and the caller sees a normal return; any other exception
        // restores the stack and goes on up.
        c.FrameStack = before;
        ui.AddTraceLine("Логический вывод прерван пользователем"_cp);
        ui.AddSolutionLine("Логический вывод прерван пользователем"_cp);
    } catch (...) {
        c.FrameStack = before;
        throw;
    }
}

bool TEngine::FindFirstRuleFor(std::string_view frameName, std::string_view slotName,
                               std::string_view valueFilter, int& cursor) {
    // The start is passed by value and is inclusive, so the rule at cursor itself may be chosen.
    return FindRuleFrom(frameName, slotName, valueFilter, cursor, cursor);
}

bool TEngine::FindNextRuleFor(std::string_view frameName, std::string_view slotName,
                              std::string_view valueFilter, int& cursor) {
    // The rule at cursor is passed over; at INT_MAX the addition would overflow, so the position
    // stays.
    return FindRuleFrom(frameName, slotName, valueFilter, cursor < INT_MAX ? cursor + 1 : cursor, cursor);
}

// Writes cursor only on a match; on false it keeps its old value. One fitting conclusion is enough
// to choose a rule.
bool TEngine::FindRuleFrom(std::string_view frameName, std::string_view slotName, std::string_view valueFilter,
                           int start, int& cursor) {
    const TRuleList& rules = State.KnowledgeBase.Rules;
    if (!index_->Fits(rules)) index_->Build(rules);
    // The index goes by a hash of the slot name alone, so the names are still compared below, and
    // the frame is checked there too.
    const RuleIndex::Candidates* found = index_->Find(LowerNameHash(slotName));
    if (!found) return false;
    // The run of candidates is in ascending rule order: for rules 2, 5 and 9, a start of 6 leads
    // straight to 9.
    const auto from = index_->candidates.begin() + found->from, to = from + found->count;
    // A position before the first rule starts at the first rule.
    for (auto p = std::lower_bound(from, to, std::max(start, 0)); p != to; ++p) {
        const int i = *p;
        const TRule* rule = rules.Items(i);
        for (const auto& c : rule->Conclusions) {
            std::string_view cf, cs;
            SplitReference(c->Subject, cf, cs);
            if (!common::AnsiSameText(cs, slotName)) continue;
            // A conclusion that names no frame fits whatever frame is asked for.
            if (!cf.empty() && !common::AnsiSameText(cf, frameName)) continue;
            // Unlike the names, the value must match exactly, letter case included.
            if (!valueFilter.empty() && c->Value != valueFilter) continue;
            cursor = i;
            State.KnowledgeBase.RuleCursor = i;
            return true;
        }
    }
    return false;
}

// A positive given budget is used as it stands. Otherwise the budget grows with the rules and
// frame slots, never below the default: 100 rules and 50 slots count as 150 items.
long long TEngine::Budget(long long given, const TKBase& kb) {
    if (given > 0) return given;
    long long items = kb.Rules.Count();
    for (const auto& f : kb.Frames)
        if (f) items += f->Slots.Count();
    return std::max(DefaultMaxInferenceSteps, StepsPerKnowledgeItem * items);
}

void TEngine::CountStep() {
    // Counted before the test: a budget of 10 allows ten steps and the eleventh throws.
    if (++steps_ > stepBudget_) throw common::RunTimeError(StepsMessage(stepBudget_));
    if (steps_ % SearchProgressInterval == 0 && !State.UI.SearchProgress(steps_)) {
        // Cleared as well as thrown, so that a later CheckContinue stops too.
        State.ContinueInference = false;
        throw InferenceInterrupted{};
    }
}

void TEngine::CheckContinue() {
    if (!State.ContinueInference) throw InferenceInterrupted{};
}

bool TEngine::GoalHasSlot(const std::string& slotName) {
    std::string resolved;
    TSlot* slot = nullptr;
    return FindSlotInFrame("Цель"_cp, slotName, false, resolved, slot);
}

namespace {

// Outside the frames of the proof, which a chain of "go" holds once a level on the machine stack.
[[gnu::noinline]] void TraceRuleLine(IShellUI& ui, std::string_view before, const std::string& name,
                                     std::string_view after) {
    std::string line(before);
    line += name;
    line += after;
    ui.AddTraceLine(line);
}

// Kept out of line for the same reason as TraceRuleLine: its string takes no room in the caller's
// frame.
[[gnu::noinline]] void RuleLine(IShellUI& ui, const std::string& name, bool traced) {
    const std::string line = "(Правило "_cp + name + ")";
    ui.AddSolutionLine(line);
    if (traced) ui.AddTraceLine(line);
}

}  // namespace

bool TEngine::ProveRule(TRule& rule, const std::string& goalFrame, const std::string& goalSlot,
                        std::uint8_t& cert, std::string& value) {
    return EngineDetail::Prove(*this, rule, goalFrame, goalSlot, cert, value);
}

// The proof of a rule runs as a loop over the levels it opens: a condition whose slot a rule
// gives opens that rule's proof above its own level, and the level resumes when that proof
// ends. Other derivations (outer frames, value references, expressions) call ProveRule again,
// which runs its levels above the ones here and removes them before it returns.
bool EngineDetail::Prove(TEngine& e, TRule& rule, const std::string& goalFrame, const std::string& goalSlot,
                         std::uint8_t& cert, std::string& value) {
    TEngine::Proofs& levels = *e.proofs_;
    // Levels under base belong to outer calls of Prove. With base 3 this call's first level has
    // index 3, and the call ends when size is 3 again.
    const std::size_t base = levels.size;
    // A proof left by an error or an interruption is removed innermost first, as the guards of
    // nested calls would be.
    struct Unwind {
        TEngine& e;
        std::size_t base;
        ~Unwind() {
            while (e.proofs_->size > base) e.proofs_->Pop(e);
        }
    } unwind{e, base};
    // Carries the caller's cert and value, so that CloseProof can write the result of the lowest
    // level straight into them.
    const ProofTarget target{goalFrame, goalSlot, cert, value};
    OpenProof(e, rule, goalFrame, goalSlot, value);
    for (;;) {
        // Taken afresh on each pass, because the last one may have opened or removed a level.
        TEngine::ProofLevel& level = levels.Back();
        // The level's next condition, which either opens a rule above it or is decided at once.
        if (level.condition < level.rule.Conditions.Count()) {
            StartCondition(e, level);
            continue;
        }
        const bool proved = CloseProof(e, base, target);
        if (levels.size == base) return proved;
        // CloseProof has removed the finished level, so the last one is now the level that waited
        // for it.
        AfterCandidate(e, levels.Back(), proved);
    }
}

TEngine::Proofs::~Proofs() {
    // Gives back memory only and runs no destructor of a level; the levels must have been popped
    // before.
    for (void* b : blocks) ::munmap(b, kPerBlock * sizeof(ProofLevel));
}

TEngine::ProofLevel& TEngine::Proofs::Push(TEngine& e, TRule& rule, TExplain::GoalText goalFrame,
                                           TExplain::GoalText goalSlot) {
    // Full blocks are never copied into larger ones, so a level keeps its address while others are
    // pushed above it.
    if (size == blocks.size() * kPerBlock) {
        // Room first, so that a block once mapped is always kept.
        if (blocks.size() == blocks.capacity()) blocks.reserve(blocks.empty() ? 16 : blocks.size() * 2);
        void* b = ::mmap(nullptr, kPerBlock * sizeof(ProofLevel), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
        if (b == MAP_FAILED) throw std::bad_alloc();
        blocks.push_back(b);
    }
    ProofLevel* level = new (&(*this)[size]) ProofLevel(e, rule, goalFrame, goalSlot);
    // Raised only once the level is built: if its constructor throws, size still counts finished
    // levels alone.
    ++size;
    return *level;
}

void TEngine::Proofs::Pop(TEngine& e) {
    ProofLevel& level = Back();
    // A marker is still set only when the level is dropped while waiting for a rule; a derivation
    // that ended normally has reset it to -1.
    if (level.marker >= 0) e.deriving_->Pop(level.marker);
    --e.depth_;
    level.~ProofLevel();
    --size;
    // A spare block stays for the next level; the one after it goes back.
    if (blocks.size() * kPerBlock >= size + 2 * kPerBlock) {
        ::munmap(blocks.back(), kPerBlock * sizeof(ProofLevel));
        // With three blocks the last goes back when size falls to kPerBlock, so a proof moving to
        // and fro over a block's edge does not map and unmap each time.
        blocks.pop_back();
    }
}

void EngineDetail::OpenProof(TEngine& e, TRule& rule, TExplain::GoalText goalFrame, TExplain::GoalText goalSlot,
                             std::string& value) {
    // These checks come before depth_ and the stacks change, so a throw from them leaves no level
    // to undo.
    e.CheckContinue();
    if (e.depth_ >= e.MaxProofDepth) throw common::RunTimeError(DepthMessage(e.MaxProofDepth));
    e.CountStep();
    // Derivations outside the levels still nest on the machine stack, whose end is the end of
    // the memory a search may take.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    // The machine stack grows downwards, so an address below the floor means its room is used up.
    // A null floor turns the check off.
    if (e.stackFloor_ && here < e.stackFloor_) throw common::RunTimeError(common::OutOfMemoryMessage());
    ++e.depth_;
    TEngine::ProofLevel* level = nullptr;
    try {
        level = &e.proofs_->Push(e, rule, goalFrame, goalSlot);
    } catch (...) {
        // Pop lowers depth_ for a finished level; a failed Push leaves none, so the count is taken
        // back here.
        --e.depth_;
        throw;
    }
    tcontext& c = e.Context();
    // The level gets its own entry, a copy of the current top, which CloseProof removes.
    c.FrameStack.push_front(Top(c));
    // Remembered so that CloseProof pops outer_ only if this level pushed to it.
    level->walked = e.outer_->context == &c;
    // Element 1 is the former top, now covered by the copy.
    if (level->walked) e.outer_->Push(c.FrameStack[1]);
    if (e.traceShown_) TraceRuleLine(e.State.UI, "ДОКАЗЫВАЕТСЯ Правило "_cpv, rule.Name, {});
    // A rule that fails therefore leaves an empty value, not that of an earlier candidate.
    value.clear();
}

void EngineDetail::OpenCandidate(TEngine& e, TEngine::ProofLevel& level, ConditionTexts& t) {
    ++e.effects_;
    // Kept first: the level opened reads its goal's frame and slot from here.
    level.t.Store(t);
    OpenProof(e, *e.State.KnowledgeBase.Rules.Items(level.cursor), level.t.f, level.t.slotName, t.found);
    // OpenProof emptied t.found after the texts were stored, so the kept copy is brought into
    // line.
    level.t.found = t.found;
}

// Returns true when a rule's level was opened and the condition waits for it, false when the
// condition is already decided.
bool EngineDetail::StartCondition(TEngine& e, TEngine::ProofLevel& level) {
    static const std::string none;
    TIf& condition = *level.rule.Conditions.Items(level.condition);
    ConditionTexts t;
    ConditionState& st = level.st;
    st = ConditionState{};
    // If the fact base reports the same count later, no entry has left it since this point, and a
    // slot found meanwhile is still there.
    st.since = static_cast<std::uint32_t>(e.State.FactBase.EntryDepartures());
    if (!ConditionStart(e, condition, t, st)) {
        ConditionEnd(e, condition, t, st, level.running);
        level.t.Store(t);
        ConditionDecided(level, st.holds);
        return false;
    }
    ConditionSlot(e, condition, t);
    std::string key;
    if (DerivationStart(e, t.f, t.slotName, st.cert, st.foundSlot, t.found, t.f, key)) {
        // The key stays in deriving_ while any candidate for this slot is being tried.
        level.marker = e.deriving_->Push(key);
        level.cursor = 0;
        if (e.FindFirstRuleFor(t.f, t.slotName, none, level.cursor)) {
            OpenCandidate(e, level, t);
            return true;
        }
        DeriveElsewhere(e, t.f, t.slotName, none, st.cert, st.foundSlot, t.found);
        e.deriving_->Pop(level.marker);
        // Reset at once, or Proofs::Pop would pop the same marker again.
        level.marker = -1;
    }
    const bool holds = ConditionAfter(e, condition, t, st, level.running);
    level.t.Store(t);
    ConditionDecided(level, holds);
    return false;
}

// Resumes a waiting level: after a failed rule it opens the next candidate under the same marker,
// and only when none is left does it derive elsewhere.
bool EngineDetail::AfterCandidate(TEngine& e, TEngine::ProofLevel& level, bool proved) {
    static const std::string none;
    ConditionTexts t = level.t.Load();
    ConditionState& st = level.st;
    if (proved) {
        AfterProof(e, t.f, t.slotName, st.cert, st.foundSlot, t.found);
    } else if (e.FindNextRuleFor(t.f, t.slotName, none, level.cursor)) {
        OpenCandidate(e, level, t);
        return true;
    } else {
        DeriveElsewhere(e, t.f, t.slotName, none, st.cert, st.foundSlot, t.found);
    }
    e.deriving_->Pop(level.marker);
    level.marker = -1;
    const bool holds = ConditionAfter(e, *level.rule.Conditions.Items(level.condition), t, st, level.running);
    level.t.Store(t);
    ConditionDecided(level, holds);
    return false;
}

// All conditions must hold. If the second of four fails, condition jumps from 1 to 4 and the loop
// goes on to CloseProof with proved false.
void EngineDetail::ConditionDecided(TEngine::ProofLevel& level, bool holds) {
    level.proved = holds;
    if (holds) ++level.condition;
    else level.condition = level.rule.Conditions.Count();
}

bool EngineDetail::CloseProof(TEngine& e, std::size_t base, const ProofTarget& target) {
    TEngine::Proofs& levels = *e.proofs_;
    TEngine::ProofLevel& level = levels.Back();
    tcontext& c = e.Context();
    // Removed before Conclude, so the conclusions run with the frame that was on top before this
    // level opened.
    c.FrameStack.pop_front();
    if (level.walked) e.outer_->Pop();
    // Copied out because Pop destroys the level.
    const bool proved = level.proved;
    if (!proved) {
        if (e.traceShown_) TraceRuleLine(e.State.UI, "Правило "_cpv, level.rule.Name, " НЕ ДОКАЗАНО"_cpv);
    } else if (levels.size - 1 == base) {
        // The lowest level of this call answers the caller; with base 2 that is the case when size
        // is 3.
        Conclude(e, level.explained, level.rule, level.running, target.goalFrame, target.goalSlot, target.cert,
                 target.value);
    } else {
        // Any other level answers the one waiting below it, where AfterCandidate picks the result
        // up.
        TEngine::ProofLevel& below = levels[levels.size - 2];
        Conclude(e, level.explained, level.rule, level.running, below.t.f, below.t.slotName, below.st.cert,
                 below.t.found);
    }
    levels.Pop(e);
    return proved;
}

// Carries out every conclusion of the proved rule, not just the one for the goal. If several give
// the goal's slot, the last sets value and cert.
template <class Text>
void EngineDetail::Conclude(TEngine& e, TExplain::RuleScope& explained, TRule& rule, int running, const Text& goalFrame,
                            const Text& goalSlot, std::uint8_t& cert, Text& value) {
    tcontext& c = e.Context();
    IShellUI& ui = e.State.UI;
    const long long number = common::StrToIntRange(rule.Name, INT32_MIN, INT32_MAX);
    // Rule "5" gives 4. INT32_MIN is kept as it is, since one less would not fit 32 bits.
    c.RuleIndex = static_cast<std::int32_t>(number == INT32_MIN ? INT32_MIN : number - 1);
    if (e.traceShown_) TraceRuleLine(ui, "Правило "_cpv, rule.Name, " ДОКАЗАНО"_cpv);
    explained.Proved(running);
    std::uint8_t conclusionCert = 0;
    for (int i = 0; i < rule.Conclusions.Count(); ++i) {
        TDo& d = *rule.Conclusions.Items(i);
        explained.Concluding(i);
        std::string v = e.ExecuteConclusion(d, running, conclusionCert);
        std::string f, s;
        Frame_Slot(d.Subject, f, s);
        // f and s are lower-cased: the same as comparing with the lower-cased goal.
        if (common::AnsiSameText(f, goalFrame) && common::AnsiSameText(s, goalSlot)) {
            value = std::move(v);
            cert = conclusionCert;
        }
    }
    if (Top(c) == "цель"_cpv) RuleLine(ui, rule.Name, e.traceShown_);
}

}  // namespace vornik
