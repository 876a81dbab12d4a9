// The search for a goal and the proof of one rule.
#include "shell/engine/Engine.h"

#include <climits>
#include <functional>

#include "common/numbers.h"
#include "common/text.h"
#include "shell/engine/DeepStack.h"
#include "shell/engine/EngineDetail.h"

namespace vornik {

void TEngine::BeginLogicalOut(bool resume, const std::string& goal) {
    SavingFacts(State.FactBase, [&] {
        if (OnDeepStack()) {
            SearchGoal(resume, goal);
            return;
        }
        const std::function<void()> body = [&] { SearchGoal(resume, goal); };
        if (!RunOnDeepStack(body, stackFloor_)) SearchGoal(resume, goal);
    });
}

void TEngine::SearchGoal(bool resume, const std::string& goal) {
    tcontext& c = Context();
    const std::deque<std::string> before = c.FrameStack;
    deriving_.clear();
    depth_ = 0;
    steps_ = 0;
    // Rebuilt for every consultation: the knowledge base may have been reloaded in between.
    index_->Build(State.KnowledgeBase.Rules);
    explain_.BeginSearch(State.KnowledgeBase.Rules);
    IShellUI& ui = State.UI;
    traceShown_ = ui.KeepsTrace();

    State.ContinueInference = true;
    c.FrameStack.push_back("цель"_cp);
    struct Walking {
        OuterFrames& outer;
        ~Walking() { outer.context = nullptr; }
    } walking{*outer_};
    outer_->Rebuild(c);
    ui.AddTraceLine(std::string(95, '='));
    ui.AddTraceLine("ЦЕЛЬ >> "_cp + goal);
    ui.AddTraceLine("");
    ui.AddSolutionLine("");
    ui.AddSolutionLine("ЦЕЛЬ >> "_cp + goal);
    ui.AddSolutionLine("РЕШЕНИЕ:"_cp);
    try {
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
    return FindRuleFrom(frameName, slotName, valueFilter, cursor, cursor);
}

bool TEngine::FindNextRuleFor(std::string_view frameName, std::string_view slotName,
                              std::string_view valueFilter, int& cursor) {
    return FindRuleFrom(frameName, slotName, valueFilter, cursor < INT_MAX ? cursor + 1 : cursor, cursor);
}

bool TEngine::FindRuleFrom(std::string_view frameName, std::string_view slotName, std::string_view valueFilter,
                           int start, int& cursor) {
    const TRuleList& rules = State.KnowledgeBase.Rules;
    if (!index_->Fits(rules)) index_->Build(rules);
    const std::string f = Lower(frameName), s = Lower(slotName);
    const RuleIndex::Candidates* found = index_->Find(RuleIndex::NameHash(s));
    if (!found) return false;
    const auto from = index_->candidates.begin() + found->from, to = from + found->count;
    // A position before the first rule starts at the first rule.
    for (auto p = std::lower_bound(from, to, std::max(start, 0)); p != to; ++p) {
        const int i = *p;
        const TRule* rule = rules.Items(i);
        const std::uint32_t first = index_->subjectFrom[static_cast<std::size_t>(i)];
        for (std::uint32_t k = first; k < index_->subjectFrom[static_cast<std::size_t>(i) + 1]; ++k) {
            const RuleIndex::Subject& subject = index_->subjects[k];
            if (index_->View(subject.slot) != s) continue;
            const std::string_view cf = index_->View(subject.frame);
            if (!cf.empty() && cf != f) continue;
            if (!valueFilter.empty() && rule->Conclusions.Items(static_cast<int>(k - first))->Value != valueFilter) continue;
            cursor = i;
            State.KnowledgeBase.RuleCursor = i;
            return true;
        }
    }
    return false;
}

void TEngine::CountStep() {
    if (++steps_ > MaxInferenceSteps) throw common::RunTimeError(StepsMessage(MaxInferenceSteps));
    if (steps_ % SearchProgressInterval == 0 && !State.UI.SearchProgress(steps_)) {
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

// Kept out of the recursive proof's own frame: each nested level of a chain of rules holds one.
[[gnu::noinline]] void TraceRuleLine(IShellUI& ui, std::string_view before, const std::string& name,
                                     std::string_view after) {
    std::string line(before);
    line += name;
    line += after;
    ui.AddTraceLine(line);
}

}  // namespace

bool TEngine::ProveRule(TRule& rule, const std::string& goalFrame, const std::string& goalSlot,
                        std::uint8_t& cert, std::string& value) {
    CheckContinue();
    DepthGuard depth(*this);
    TExplain::RuleScope explained(explain_, rule, goalFrame, goalSlot);
    tcontext& c = Context();
    c.FrameStack.push_front(Top(c));
    const bool walked = outer_->context == &c;
    if (walked) outer_->Push(c.FrameStack[1]);
    if (traceShown_) TraceRuleLine(State.UI, "ДОКАЗЫВАЕТСЯ Правило "_cpv, rule.Name, {});
    int running = 100;
    value.clear();
    bool proved = false;
    for (int i = 0; i < rule.Conditions.Count(); ++i) {
        if (!EngineDetail::Condition(*this, *rule.Conditions.Items(i), running)) {
            proved = false;
            break;
        }
        proved = true;
    }
    c.FrameStack.pop_front();
    if (walked) outer_->Pop();
    if (!proved) {
        if (traceShown_) TraceRuleLine(State.UI, "Правило "_cpv, rule.Name, " НЕ ДОКАЗАНО"_cpv);
        return false;
    }
    EngineDetail::Conclude(*this, explained, rule, running, goalFrame, goalSlot, cert, value);
    return true;
}

void EngineDetail::Conclude(TEngine& e, TExplain::RuleScope& explained, TRule& rule, int running, const std::string& goalFrame,
                            const std::string& goalSlot, std::uint8_t& cert, std::string& value) {
    tcontext& c = e.Context();
    IShellUI& ui = e.State.UI;
    const long long number = common::StrToIntRange(rule.Name, INT32_MIN, INT32_MAX);
    c.RuleIndex = static_cast<std::int32_t>(number == INT32_MIN ? INT32_MIN : number - 1);
    if (e.traceShown_) ui.AddTraceLine("Правило "_cp + rule.Name + " ДОКАЗАНО"_cp);
    explained.Proved(running);
    const std::string wantFrame = Lower(goalFrame), wantSlot = Lower(goalSlot);
    std::uint8_t conclusionCert = 0;
    for (int i = 0; i < rule.Conclusions.Count(); ++i) {
        TDo& d = *rule.Conclusions.Items(i);
        explained.Concluding(i);
        std::string v = e.ExecuteConclusion(d, running, conclusionCert);
        std::string f, s;
        Frame_Slot(d.Subject, f, s);
        if (f == wantFrame && s == wantSlot) {
            value = std::move(v);
            cert = conclusionCert;
        }
    }
    if (Top(c) == "цель"_cpv) {
        ui.AddSolutionLine("(Правило "_cp + rule.Name + ")");
        if (e.traceShown_) ui.AddTraceLine("(Правило "_cp + rule.Name + ")");
    }
}

}  // namespace vornik
