// Solution search, rule proving, condition evaluation, value derivation and conclusions.
// Invariants: every proof leaves FrameStack with as many entries as it found (entry 0 restored);
// a consultation that ends by an error or a break leaves FrameStack as it was before it; a
// frame.slot is never derived by rules inside its own derivation; proofs never nest deeper than
// MaxProofDepth nor closer to the end of the thread's stack than a safety margin.
#include "shell/engine/Engine.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VORNIK_ASAN)
#define VORNIK_ASAN 1
#endif
#ifdef VORNIK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#include "common/cp1251.h"
#include "common/numbers.h"
#include "common/text.h"

using namespace common::literals;

namespace vornik {

namespace {

constexpr std::string_view kNumberMarker = "(number)";

std::string Lower(std::string_view s) { return common::AnsiLowerCase(s); }

bool StripNumberMarker(std::string& v) {
    if (v.compare(0, kNumberMarker.size(), kNumberMarker) == 0) {
        v.erase(0, kNumberMarker.size());
        return true;
    }
    return false;
}

const std::string& FirstValue(const TSlot& s) {
    static const std::string empty;
    return s.Values.empty() ? empty : s.Values.front();
}

// A certainty that must fit the byte it is stored in.
std::uint8_t ToCertainty(long long v) {
    if (v < 0 || v > 255)
        throw common::RunTimeError("Число "_cp + std::to_string(v) + " вне допустимого диапазона 0..255"_cp);
    return static_cast<std::uint8_t>(v);
}

std::string StepsMessage(long long steps) {
    return "Консультация прекращена: вывод потребовал более "_cp + std::to_string(steps) +
           " шагов (доказательств правил и выводов значений)"_cp;
}

std::string DepthMessage() {
    return "Цепочка вывода слишком глубока: более "_cp + std::to_string(TEngine::MaxProofDepth) +
           " вложенных правил. Консультация прекращена"_cp;
}

// The lowest address this thread's stack may reach before a proof refuses to go deeper.
const char* ThreadStackFloor() {
    thread_local const char* floor = [] {
        pthread_attr_t attr;
        void* addr = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        if (!addr || size == 0) return static_cast<const char*>(nullptr);
        // Room for the work below the deepest proof (dialogs, file writes, the error's unwinding).
        const std::size_t margin = std::min<std::size_t>(size / 4, 1024 * 1024);
        return static_cast<const char*>(addr) + margin;
    }();
    return floor;
}

// A consultation runs on a stack of its own, on the calling thread (windows must be driven from
// the thread that made them): deep chains of rules then never depend on the stack the program
// happened to start with. The memory is reserved, not committed, until a proof reaches it.
constexpr std::size_t kDeepStackSize = std::size_t{256} << 20;  // 5,000 proofs take about 8 MB, 40 MB under the address sanitizer
constexpr std::size_t kStackMargin = std::size_t{1} << 20;

struct FiberCall {
    const std::function<void()>* body = nullptr;
    std::exception_ptr error;
    ucontext_t caller{};
    ucontext_t fiber{};
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
};
thread_local FiberCall* tCurrentCall = nullptr;
thread_local bool tOnDeepStack = false;

void FiberEntry() {
    FiberCall* call = tCurrentCall;
#ifdef VORNIK_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &call->callerBottom, &call->callerSize);
#endif
    try {
        (*call->body)();
    } catch (...) {
        call->error = std::current_exception();
    }
#ifdef VORNIK_ASAN
    __sanitizer_start_switch_fiber(nullptr, call->callerBottom, call->callerSize);
#endif
    swapcontext(&call->fiber, &call->caller);
}

// Runs body on the deep stack and rethrows what it threw; false when no stack could be made.
bool RunOnDeepStack(const std::function<void()>& body, const char*& floor) {
    void* mem = mmap(nullptr, kDeepStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED) return false;
    FiberCall call;
    call.body = &body;
    if (getcontext(&call.fiber) != 0) {
        munmap(mem, kDeepStackSize);
        return false;
    }
    call.fiber.uc_stack.ss_sp = mem;
    call.fiber.uc_stack.ss_size = kDeepStackSize;
    call.fiber.uc_link = nullptr;
    makecontext(&call.fiber, FiberEntry, 0);
    FiberCall* const outerCall = tCurrentCall;
    const char* const outerFloor = floor;
    tCurrentCall = &call;
    tOnDeepStack = true;
    floor = static_cast<const char*>(mem) + kStackMargin;
#ifdef VORNIK_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, mem, kDeepStackSize);
#endif
    swapcontext(&call.caller, &call.fiber);
#ifdef VORNIK_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    tOnDeepStack = false;
    tCurrentCall = outerCall;
    floor = outerFloor;
    munmap(mem, kDeepStackSize);
    if (call.error) std::rethrow_exception(call.error);
    return true;
}

}  // namespace

// Rules by the slot names their conclusions give values to, each list ascending, so that the
// first candidate at or after a position is exactly what a scan of the rule list would find.
struct TEngine::RuleIndex {
    const TRuleList* rules = nullptr;
    int count = -1;
    const TRule* first = nullptr;
    const TRule* last = nullptr;
    std::vector<std::vector<std::pair<std::string, std::string>>> subjects;  // per rule: (frame, slot)
    std::unordered_map<std::string, std::vector<int>> bySlot;

    bool Fits(const TRuleList& r) const {
        return rules == &r && count == r.Count() && (count == 0 || (first == r.Items(0) && last == r.Items(count - 1)));
    }
    void Build(const TRuleList& r) {
        rules = &r;
        count = r.Count();
        first = count ? r.Items(0) : nullptr;
        last = count ? r.Items(count - 1) : nullptr;
        subjects.assign(static_cast<std::size_t>(count), {});
        bySlot.clear();
        for (int i = 0; i < count; ++i) {
            const TRule* rule = r.Items(i);
            if (!rule) continue;
            auto& subs = subjects[static_cast<std::size_t>(i)];
            for (const auto& c : rule->Conclusions) {
                std::string f, s;
                Frame_Slot(c->Subject, f, s);
                auto& list = bySlot[s];
                if (list.empty() || list.back() != i) list.push_back(i);
                subs.emplace_back(std::move(f), std::move(s));
            }
        }
        frames = nullptr;
        frameByName.clear();
        slotsOf.clear();
        knowledgeSlots.clear();
        knowledgeSlotsBuilt = false;
    }

    // Knowledge base frames by lower-cased name (the last of a name), and the slots of each frame
    // by lower-cased name (ascending positions); the same answers as the lists' linear Find.
    const TFrameList* frames = nullptr;
    int frameCount = -1;
    const TFrame* frameFirst = nullptr;
    const TFrame* frameLast = nullptr;
    std::unordered_map<std::string, int> frameByName;
    struct Slots {
        int count = -1;
        std::unordered_map<std::string, std::vector<int>> byName;
    };
    std::unordered_map<const TFrame*, Slots> slotsOf;

    int FindFrame(const TFrameList& list, std::string_view name) {
        const int n = list.Count();
        if (frames != &list || frameCount != n ||
            (n > 0 && (frameFirst != list.Items(0) || frameLast != list.Items(n - 1)))) {
            frames = &list;
            frameCount = n;
            frameFirst = n ? list.Items(0) : nullptr;
            frameLast = n ? list.Items(n - 1) : nullptr;
            frameByName.clear();
            slotsOf.clear();
            knowledgeSlots.clear();
            knowledgeSlotsBuilt = false;
            for (int i = 0; i < n; ++i)
                if (const TFrame* f = list.Items(i)) frameByName[Lower(f->Name)] = i;
        }
        auto it = frameByName.find(Lower(name));
        return it == frameByName.end() ? -1 : it->second;
    }
    // Knowledge base slots live as long as the knowledge base: a consultation never frees one.
    std::unordered_set<const TSlot*> knowledgeSlots;
    bool knowledgeSlotsBuilt = false;
    bool IsKnowledgeSlot(const TFrameList& list, const TSlot* slot) {
        FindFrame(list, std::string_view());
        if (!knowledgeSlotsBuilt) {
            for (const auto& f : list)
                if (f)
                    for (const auto& s : f->Slots) knowledgeSlots.insert(s.get());
            knowledgeSlotsBuilt = true;
        }
        return knowledgeSlots.count(slot) != 0;
    }

    int FindSlot(const TFrame& frame, std::string_view name, std::uint8_t minCertainty) {
        Slots& s = slotsOf[&frame];
        const int n = frame.Slots.Count();
        if (s.count != n) {
            s.count = n;
            s.byName.clear();
            for (int i = 0; i < n; ++i)
                if (const TSlot* slot = frame.Slots.Items(i)) s.byName[Lower(slot->Name)].push_back(i);
        }
        auto it = s.byName.find(Lower(name));
        if (it == s.byName.end()) return -1;
        for (auto p = it->second.rbegin(); p != it->second.rend(); ++p)
            if (frame.Slots.Items(*p)->Certainty >= minCertainty) return *p;
        return -1;
    }
};

// Counts one proof in progress; refuses the one that would go too deep.
struct TEngine::DepthGuard {
    TEngine& e;
    explicit DepthGuard(TEngine& engine) : e(engine) {
        if (e.depth_ >= MaxProofDepth) throw common::RunTimeError(DepthMessage());
        e.CountStep();
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        if (e.stackFloor_ && here < e.stackFloor_) throw common::RunTimeError(DepthMessage());
        ++e.depth_;
    }
    ~DepthGuard() { --e.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Helpers that need the engine's private members.
struct EngineDetail {
    // Marks frame.slot as being derived for the guard's lifetime.
    struct Deriving {
        std::unordered_multiset<std::string>& set;
        std::unordered_multiset<std::string>::iterator it;
        Deriving(std::unordered_multiset<std::string>& s, std::string key) : set(s), it(s.insert(std::move(key))) {}
        ~Deriving() { set.erase(it); }
        Deriving(const Deriving&) = delete;
        Deriving& operator=(const Deriving&) = delete;
    };
};

void Frame_Slot(std::string_view reference, std::string& frame, std::string& slot) {
    const std::size_t p = reference.find('.');
    if (p == std::string_view::npos) {
        frame.clear();
        slot = Lower(common::TrimView(reference));
    } else {
        frame = Lower(common::TrimView(reference.substr(0, p)));
        slot = Lower(common::TrimView(reference.substr(p + 1)));
    }
}

TEngine::TEngine(ShellState& state) : State(state), Express(*this), index_(std::make_unique<RuleIndex>()) {
    stackFloor_ = ThreadStackFloor();
}

TEngine::~TEngine() = default;

tcontext& TEngine::Context() {
    if (!State.FactBase.Context) State.FactBase.Context = State.NewContext(std::string());
    return *State.FactBase.Context;
}

namespace {
std::string& Top(tcontext& c) {
    if (c.FrameStack.empty()) c.FrameStack.push_back("цель"_cp);
    return c.FrameStack.front();
}
}  // namespace

// ---------------------------------------------------------------- commands

void TEngine::Select_Goal() {
    TFrameList& frames = State.KnowledgeBase.Frames;
    if (frames.Count() == 0) {
        State.UI.ShowWarning("База знаний не содержит фреймов!"_cp);
        return;
    }
    int gi = -1;
    if (!frames.Find("цель"_cpv, gi)) {
        State.UI.ShowMessage("Ошибка: нет фрейма \"Цель\""_cp);
        return;
    }
    TFrame* goal = frames.Items(gi);
    State.CurrentFrame = goal;
    auto choose = [&](int i, const std::string& name) {
        if (i < 0 || i >= static_cast<int>(State.GoalContexts.size()) || !State.GoalContexts[static_cast<std::size_t>(i)])
            return;
        tcontext* c = State.GoalContexts[static_cast<std::size_t>(i)];
        State.FactBase.Context = c;
        c->Index = i;
        c->Goal = name;
        State.UI.SetGoalLabel("Цель: "_cp + name);
    };
    if (goal->Slots.Count() == 1) {
        State.CurrentSlot = goal->Slots.Items(0);
        choose(0, goal->Slots.Items(0)->Name);
        return;
    }
    std::vector<std::string> names;
    for (const auto& s : goal->Slots) {
        State.CurrentSlot = s.get();
        names.push_back(s->Name);
    }
    std::optional<int> answer = State.UI.SelectTask(names);
    if (answer && *answer >= 0 && *answer < static_cast<int>(names.size()))
        choose(*answer, names[static_cast<std::size_t>(*answer)]);
}

void TEngine::ChooseGoal(const std::string& text) {
    for (std::size_t i = 0; i < State.GoalContexts.size(); ++i) {
        tcontext* c = State.GoalContexts[i];
        if (!c || c->Goal != text) continue;
        State.FactBase.Context = c;
        c->Index = static_cast<std::int32_t>(i);
        State.UI.SetGoalLabel("Цель: "_cp + text);
        return;
    }
}

void TEngine::Solution_Search() {
    if (Context().Goal.empty()) {
        State.UI.ShowWarning("Не выбрана цель!"_cp);
        return;
    }
    const std::string goal = Context().Goal;
    BeginLogicalOut(false, goal);
}

void TEngine::NextSolution() {
    tcontext& c = Context();
    if (c.Goal.empty()) {
        State.UI.ShowWarning("Не выбрана цель!"_cp);
        return;
    }
    // Held at the largest index instead of wrapping to a negative one.
    if (c.RuleIndex < INT32_MAX) ++c.RuleIndex;
    if (c.RuleIndex > State.KnowledgeBase.Rules.Count() - 1) {
        State.UI.AddSolutionLine("РЕШЕНИЕ:"_cp);
        State.UI.AddSolutionLine("Решений больше нет"_cp);
        State.UI.AddTraceLine("");
        State.UI.AddTraceLine("РЕШЕНИЕ:"_cp);
        State.UI.AddTraceLine("Решений больше нет"_cp);
        return;
    }
    const std::string goal = c.Goal;
    BeginLogicalOut(true, goal);
}

void TEngine::ClearFactBase() {
    State.FactBase.ClearFacts();
    Context().RuleIndex = 0;
}

// ---------------------------------------------------------------- search

void TEngine::BeginLogicalOut(bool resume, const std::string& goal) {
    if (tOnDeepStack) {
        SearchGoal(resume, goal);
        return;
    }
    const std::function<void()> body = [&] { SearchGoal(resume, goal); };
    if (!RunOnDeepStack(body, stackFloor_)) SearchGoal(resume, goal);
}

void TEngine::SearchGoal(bool resume, const std::string& goal) {
    tcontext& c = Context();
    const std::deque<std::string> before = c.FrameStack;
    deriving_.clear();
    depth_ = 0;
    steps_ = 0;
    // Rebuilt for every consultation: the knowledge base may have been reloaded in between.
    index_->Build(State.KnowledgeBase.Rules);
    IShellUI& ui = State.UI;

    State.ContinueInference = true;
    c.FrameStack.push_back("цель"_cp);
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
    auto it = index_->bySlot.find(s);
    if (it == index_->bySlot.end()) return false;
    const std::vector<int>& candidates = it->second;
    // A position before the first rule starts at the first rule.
    for (auto p = std::lower_bound(candidates.begin(), candidates.end(), std::max(start, 0)); p != candidates.end(); ++p) {
        const int i = *p;
        const TRule* rule = rules.Items(i);
        const auto& subs = index_->subjects[static_cast<std::size_t>(i)];
        for (std::size_t k = 0; k < subs.size(); ++k) {
            const auto& [cf, cs] = subs[k];
            if (cs != s || (!cf.empty() && cf != f)) continue;
            if (!valueFilter.empty() && rule->Conclusions.Items(static_cast<int>(k))->Value != valueFilter) continue;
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

bool TEngine::ProveRule(TRule& rule, const std::string& goalFrame, const std::string& goalSlot,
                        std::uint8_t& cert, std::string& value) {
    CheckContinue();
    DepthGuard depth(*this);
    tcontext& c = Context();
    c.FrameStack.push_front(Top(c));
    IShellUI& ui = State.UI;
    ui.AddTraceLine("ДОКАЗЫВАЕТСЯ Правило "_cp + rule.Name);
    int running = 100;
    value.clear();
    bool proved = false;
    for (int i = 0; i < rule.Conditions.Count(); ++i) {
        if (!ProveCondition(*rule.Conditions.Items(i), running)) {
            proved = false;
            break;
        }
        proved = true;
    }
    c.FrameStack.pop_front();
    if (!proved) {
        ui.AddTraceLine("Правило "_cp + rule.Name + " НЕ ДОКАЗАНО"_cp);
        return false;
    }
    const long long number = common::StrToIntRange(rule.Name, INT32_MIN, INT32_MAX);
    c.RuleIndex = static_cast<std::int32_t>(number == INT32_MIN ? INT32_MIN : number - 1);
    ui.AddTraceLine("Правило "_cp + rule.Name + " ДОКАЗАНО"_cp);
    const std::string wantFrame = Lower(goalFrame), wantSlot = Lower(goalSlot);
    std::uint8_t conclusionCert = 0;
    for (int i = 0; i < rule.Conclusions.Count(); ++i) {
        TDo& d = *rule.Conclusions.Items(i);
        std::string v = ExecuteConclusion(d, running, conclusionCert);
        std::string f, s;
        Frame_Slot(d.Subject, f, s);
        if (f == wantFrame && s == wantSlot) {
            value = std::move(v);
            cert = conclusionCert;
        }
    }
    if (Top(c) == "цель"_cpv) {
        ui.AddSolutionLine("(Правило "_cp + rule.Name + ")");
        ui.AddTraceLine("(Правило "_cp + rule.Name + ")");
    }
    return true;
}

// ---------------------------------------------------------------- conditions

bool TEngine::ProveCondition(TIf& condition, int& runningCertainty) {
    IShellUI& ui = State.UI;
    tcontext& c = Context();
    bool holds = false;
    std::string shownFrame, slotName;
    Frame_Slot(condition.Subject, shownFrame, slotName);
    std::string compare = condition.Value;
    std::string found;
    TSlot* foundSlot = nullptr;
    std::uint8_t cert = 0;
    bool isNumber = false;

    if (condition.Relation == "in") {
        holds = ProveMembership(shownFrame, slotName, condition);
        cert = 100;
    } else {
        const std::string& value = condition.Value;
        if (value == "any") holds = true;
        if (shownFrame.empty()) {
            if (GoalHasSlot(slotName)) shownFrame = "Цель"_cp;
        } else {
            Top(c) = shownFrame;
        }
        int frameIndex = -1;
        if (TExpress::IsExpression(value)) {
            const double x = Express.Evaluate(value);
            compare = common::FormatFixed(x, 10, 4, State.Locale);
            ui.AddTraceLine("      получено значение выражения "_cp + compare);
        } else if ((frameIndex = index_->FindFrame(State.KnowledgeBase.Frames, value)) >= 0) {
            const TFrame* t = State.KnowledgeBase.Frames.Items(frameIndex);
            if (t->Kind == fkTemplate) ConfirmTemplate(*t, value, shownFrame, slotName, cert);
        } else if (!value.empty() && value != "any") {
            const std::string_view rest = common::TrimView(value);
            const char first = rest.empty() ? '\0' : rest.front();
            const bool startsNumberOrSign = (first >= '0' && first <= '9') || first == '(' || first == ')' ||
                                            first == '*' || first == '+' || first == '-' || first == '/';
            if (!startsNumberOrSign) {
                std::string f2, s2;
                Frame_Slot(value, f2, s2);
                compare = DeriveSlotValue(f2, s2, "", cert, foundSlot);
                if (compare.empty()) compare = DeriveInOuterFrames(s2, "", cert, foundSlot);
                StripNumberMarker(compare);
            }
        }
        std::string f, s;
        Frame_Slot(condition.Subject, f, s);
        found = DeriveSlotValue(f, s, "", cert, foundSlot);
        if (found.empty()) found = DeriveInOuterFrames(s, value, cert, foundSlot);
        std::string& rel = condition.Relation;
        if (rel == "eq") rel = "=";
        else if (rel == "ne") rel = "<>";
        else if (rel == "gt") rel = ">";
        else if (rel == "lt") rel = "<";
        isNumber = StripNumberMarker(found);
        if (cert < condition.Certainty) return false;
        // A fact entry reported by an earlier derivation may have been replaced since.
        if (foundSlot && !SlotAlive(foundSlot)) foundSlot = nullptr;

        const SlotType type = foundSlot ? foundSlot->SlotType : stSymbolic;
        if (rel == "=") {
            if (foundSlot && type == stLingvar) GradeLinguistic(*foundSlot, condition, found, isNumber, cert, holds);
            if (Lower(found) == value) holds = true;
        } else if (rel == "<" || rel == ">") {
            if (foundSlot) {
                if (type == stSymbolic) {
                    ui.ShowMessage(rel == "<" ? "Ошибка: условие \"<\" не применимо к символьному слоту"_cp
                                              : "Ошибка: условие \">\" не применимо к символьному слоту"_cp);
                } else {
                    const double a = common::StrToFloat(compare, State.Locale);
                    const double b = common::StrToFloat(found, State.Locale);
                    if (rel == "<" ? b < a : b > a) holds = true;
                }
            }
        } else if (rel == "<>") {
            if (foundSlot) {
                if (type == stSymbolic) {
                    if (value != Lower(found)) holds = true;
                } else {
                    // Numbers compare as numbers: "38" and "38,0" are the same value.
                    const double a = common::StrToFloat(compare, State.Locale);
                    const double b = common::StrToFloat(found, State.Locale);
                    if (a != b) holds = true;
                }
            }
        }
    }
    const std::string line = shownFrame + "." + slotName + " " + condition.Relation + " " + condition.Value;
    if (holds) {
        runningCertainty = std::min<int>(cert, runningCertainty);
        ui.AddTraceLine("      доказано условие "_cp + line);
    } else {
        ui.AddTraceLine("      не доказано условие "_cp + line);
    }
    return holds;
}

bool TEngine::SlotAlive(const TSlot* slot) {
    if (index_->IsKnowledgeSlot(State.KnowledgeBase.Frames, slot)) return true;
    for (const auto& f : State.FactBase.Facts)
        if (f)
            for (const auto& s : f->Slots)
                if (s.get() == slot) return true;
    return false;
}

bool TEngine::ProveMembership(std::string& shownFrame, std::string& slotName, const TIf& condition) {
    IShellUI& ui = State.UI;
    bool holds = false;
    if (shownFrame == "<>") {
        ui.ShowMessage("Ошибка: неверное имя фрейма "_cp + shownFrame + "." + slotName);
        return false;
    }
    shownFrame = slotName;
    std::string f2, s2;
    Frame_Slot(condition.Value, f2, s2);
    if (!f2.empty()) {
        ui.ShowMessage("Ошибка: неверное имя фрейма "_cp + f2 + "." + s2);
    } else {
        int a = -1, b = -1;
        const TFrameList& facts = State.FactBase.Facts;
        const TFrameList& frames = State.KnowledgeBase.Frames;
        if (facts.Find(s2, a) && facts.Find(shownFrame, b)) {
            holds = Lower(facts.Items(b)->Owner) == s2;
        } else if (frames.Find(s2, a) && frames.Find(shownFrame, b)) {
            holds = Lower(frames.Items(b)->Owner) == s2;
        }
    }
    slotName.clear();
    return holds;
}

void TEngine::ConfirmTemplate(const TFrame& t, const std::string& templateName, std::string& shownFrame,
                              const std::string& slotName, std::uint8_t& cert) {
    int entered = 0;
    if (!AskAllValues(t, false, entered)) return;
    cert = 100;
    if (shownFrame.empty() && GoalHasSlot(slotName)) shownFrame = "Цель"_cp;
    tcontext& c = Context();
    State.FactBase.AddFact(Top(c), slotName, stSymbolic, templateName, 100, true);
    State.FactBase.SaveFacts();
    const std::uint8_t slotCert = ToCertainty(entered);
    auto copy = State.NewFrame();
    copy->Kind = fkFact;
    copy->Name = t.Name;
    for (const auto& s : t.Slots) {
        auto slot = State.NewSlot();
        slot->Name = s->Name;
        slot->Remembered = true;
        slot->SlotType = s->SlotType;
        slot->Certainty = slotCert;
        slot->Values = s->Values;
        copy->Slots.Add(std::move(slot));
    }
    State.FactBase.Facts.Add(std::move(copy));
    State.FactBase.SaveFacts();
}

void TEngine::GradeLinguistic(const TSlot& foundSlot, const TIf& condition, std::string& found, bool isNumber,
                              std::uint8_t& cert, bool& holds) {
    const TLingvar* l = nullptr;
    for (const auto& lv : State.KnowledgeBase.Lingvars)
        if (common::AnsiSameText(lv->Name, foundSlot.Name)) {
            l = lv.get();
            break;
        }
    if (!l) {
        State.UI.ShowMessage("Ошибка: нет описания лингвистической переменной  "_cp + condition.Subject);
        return;
    }
    const TValue* term = nullptr;
    for (const auto& v : l->Terms)
        if (common::AnsiSameText(v.Name, condition.Value)) {
            term = &v;
            break;
        }
    if (!term) return;
    const std::size_t n = std::min(l->Points.size(), term->Grades.size());
    double x = 0;
    if (isNumber) {
        x = common::StrToFloat(found, State.Locale);
    } else if (condition.Value == Lower(found)) {
        holds = true;
        cert = 100;
        return;
    } else {
        // Another term was found: grade its typical value, the point of its largest grade.
        const TValue* other = nullptr;
        for (const auto& v : l->Terms)
            if (common::AnsiSameText(v.Name, found)) {
                other = &v;
                break;
            }
        const std::size_t m = other ? std::min(l->Points.size(), other->Grades.size()) : 0;
        if (m == 0) return;  // neither a number nor a term: only the plain test decides
        std::size_t j = 0;
        for (std::size_t k = 1; k < m; ++k)
            if (other->Grades[k] > other->Grades[j]) j = k;
        x = l->Points[j];
    }
    found = term->Name;
    if (n == 0) return;
    const std::vector<double>& p = l->Points;
    const std::vector<int>& g = term->Grades;
    long long grade;
    if (x <= p[0]) {
        grade = g[0];
    } else if (x >= p[n - 1]) {
        grade = g[n - 1];
    } else {
        grade = g[n - 1];
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (p[i] <= x && x < p[i + 1]) {
                grade = std::fabs(x - p[i]) < std::fabs(x - p[i + 1]) ? g[i] : g[i + 1];
                break;
            }
        }
    }
    cert = ToCertainty(grade);
}

// ---------------------------------------------------------------- derivation

// The frames of FrameStack from entry 1 down, until one gives a value. Deep proofs repeat the
// same names many times over. A name whose derivation found nothing is not derived again in the
// same walk: when that derivation changed nothing but entry 0 and CurrentFrame its effects are
// replayed, so the result is exactly that of trying every entry; otherwise (it asked, proved or
// wrote) repeating it would only ask and prove the same again, once per copy of the name, which
// multiplies at every level of a deep proof.
std::string TEngine::DeriveInOuterFrames(const std::string& slotName, const std::string& valueFilter,
                                         std::uint8_t& cert, TSlot*& slotObj) {
    tcontext& c = Context();
    struct Tried {
        std::string name;
        bool inert;
        bool visited;
        TFrame* frame;
    };
    std::vector<Tried> tried;
    std::string value;
    for (std::size_t i = 1; value.empty() && i < c.FrameStack.size(); ++i) {
        const std::string name = c.FrameStack[i];
        auto same = std::find_if(tried.begin(), tried.end(), [&](const Tried& t) { return t.name == name; });
        if (same != tried.end()) {
            Top(c) = name;
            if (same->inert && same->visited) State.CurrentFrame = same->frame;
            continue;
        }
        const auto effects = effects_, visits = visits_;
        const std::uint8_t certBefore = cert;
        TSlot* const slotBefore = slotObj;
        value = DeriveSlotValue(name, slotName, valueFilter, cert, slotObj);
        if (!value.empty()) break;
        const bool inert = effects == effects_ && cert == certBefore && slotObj == slotBefore;
        // After a derivation that did something, the inert ones are tried again: what they look
        // at may have changed.
        if (!inert) tried.erase(std::remove_if(tried.begin(), tried.end(), [](const Tried& t) { return t.inert; }), tried.end());
        tried.push_back({name, inert, visits != visits_, State.CurrentFrame});
    }
    return value;
}

bool TEngine::FindSlotInFrame(const std::string& frameName, const std::string& slotName, bool inherit,
                              std::string& resolvedName, TSlot*& slotObj) {
    const TFrameList& frames = State.KnowledgeBase.Frames;
    resolvedName = frameName;
    std::string cur = frameName;
    const std::string bound = State.KnowledgeBase.FindBinding(frameName);
    if (!bound.empty()) {
        resolvedName = bound;
        cur = bound;
    }
    auto climb = [&](std::string name) {
        std::vector<const TFrame*> visited;  // a cycle of parents stops at a frame seen before
        int fi = -1;
        while (!name.empty() && (fi = index_->FindFrame(frames, name)) >= 0) {
            TFrame* fr = frames.Items(fi);
            if (std::find(visited.begin(), visited.end(), fr) != visited.end()) break;
            visited.push_back(fr);
            State.CurrentFrame = fr;
            ++visits_;
            const int si = index_->FindSlot(*fr, slotName, 0);
            if (si >= 0) {
                slotObj = fr->Slots.Items(si);
                return true;
            }
            name = inherit ? fr->Parent : std::string();
        }
        return false;
    };
    if (climb(cur)) return true;
    return climb(frameName);
}

std::string TEngine::DeriveSlotValue(const std::string& frameName, const std::string& slotName,
                                     const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj) {
    CountStep();
    tcontext& c = Context();
    std::string f = frameName;
    if (!f.empty()) {
        Top(c) = f;
    } else {
        std::string resolved;
        TSlot* goalSlot = nullptr;
        if (FindSlotInFrame("Цель"_cp, slotName, false, resolved, goalSlot)) slotObj = goalSlot;
        else f = Top(c);
    }

    // Stored value: a fact, or the slot's single value as its default.
    {
        std::string resolved;
        TSlot* k = nullptr;
        if (FindSlotInFrame(f, slotName, true, resolved, k)) {
            slotObj = k;
            if (k->Remembered) {
                SlotType type = stSymbolic;
                std::string value;
                std::uint8_t factCert = cert;
                bool produced = State.FactBase.FindFact(f, slotName, factCert, type, value);
                if (!produced && k->Values.size() == 1) {
                    value = k->Values.front();
                    factCert = k->Certainty;
                    type = k->SlotType;
                    produced = true;
                }
                if (produced) {
                    ++effects_;
                    cert = factCert;
                    if (type == stNumeric) value.insert(0, kNumberMarker);
                    State.UI.AddTraceLine("     найден факт "_cp + f + "." + slotName + " = " + value + ", KD=" +
                                          std::to_string(cert) + "%");
                    return value;
                }
            }
        }
    }

    const std::string key = Lower(f) + "." + slotName;
    if (deriving_.count(key) != 0) {
        ++effects_;
        State.UI.AddTraceLine("     значение "_cp + f + "." + slotName +
                              " уже выводится выше по цепочке: значение не найдено"_cp);
        return std::string();
    }
    EngineDetail::Deriving marker(deriving_, key);

    {
        int cursor = 0;
        bool candidate = FindFirstRuleFor(f, slotName, valueFilter, cursor);
        while (candidate) {
            ++effects_;
            std::string value;
            if (ProveRule(*State.KnowledgeBase.Rules.Items(cursor), f, slotName, cert, value)) {
                std::string ff = f;
                const std::string bound = State.KnowledgeBase.FindBinding(ff);
                if (!bound.empty()) ff = bound;
                if (ff.empty()) ff = GoalHasSlot(slotName) ? "Цель"_cp : Top(c);
                int fi = -1, si = -1;
                if (State.FactBase.Facts.Find(ff, fi)) {
                    TFrame* fact = State.FactBase.Facts.Items(fi);
                    State.CurrentFrame = fact;
                    if (fact->Slots.Find(slotName, si, cert)) slotObj = fact->Slots.Items(si);
                    else State.UI.ShowMessage("Ошибка: не верен найденный факт"_cp);
                } else {
                    State.UI.ShowMessage("Ошибка: не верен найденный факт"_cp);
                }
                return value;
            }
            candidate = FindNextRuleFor(f, slotName, valueFilter, cursor);
        }
    }

    int sourceIndex = -1;
    if (State.KnowledgeBase.Sources.Find(f, sourceIndex)) {
        ++effects_;
        const DatabaseResult loaded = State.UI.LoadFrameFromDatabase({f, slotName});
        if (!loaded.Unavailable) {
            std::string value;
            TFrameList& frames = State.KnowledgeBase.Frames;
            if (!loaded.Value.empty()) {
                value = loaded.Numeric ? std::string(kNumberMarker) + loaded.Value : loaded.Value;
                int fi = -1, si = -1;
                if (frames.Find(f, fi)) {
                    State.CurrentFrame = frames.Items(fi);
                    if (frames.Items(fi)->Slots.Find(slotName, si, cert)) slotObj = frames.Items(fi)->Slots.Items(si);
                }
                cert = 100;
            }
            int ti = -1;
            if (!valueFilter.empty() && frames.Find(valueFilter, ti) && frames.Items(ti)->Kind == fkTemplate) {
                const TFrame* t = frames.Items(ti);
                int fi = -1, si = -1;
                bool replace = true;
                if (frames.Find(f, fi)) {
                    State.CurrentFrame = frames.Items(fi);
                    if (frames.Items(fi)->Slots.Find(slotName, si, cert)) {
                        slotObj = frames.Items(fi)->Slots.Items(si);
                        replace = slotObj->Remembered;
                    } else {
                        State.UI.ShowMessage("Ошибка: не верен найденный факт"_cp);
                    }
                } else {
                    State.UI.ShowMessage("Ошибка: не верен найденный факт"_cp);
                }
                int entered = 0;
                if (AskAllValues(*t, true, entered)) {
                    cert = ToCertainty(entered);
                    value = valueFilter;
                    State.FactBase.AddFact(f, slotName, stSymbolic, value, cert, replace);
                    State.FactBase.SaveFacts();
                    for (const auto& s : t->Slots) {
                        State.FactBase.AddFact(t->Name, s->Name, stSymbolic, FirstValue(*s), cert, s->Remembered);
                        State.FactBase.SaveFacts();
                    }
                }
            }
            return value;
        }
    }

    std::string resolved;
    TSlot* k = nullptr;
    if (FindSlotInFrame(f, slotName, true, resolved, k)) {
        slotObj = k;
        f = resolved;
        ++effects_;
        if (k->Values.size() == 1) {
            cert = 100;
            return k->SlotType == stNumeric ? std::string(kNumberMarker) + k->Values.front() : k->Values.front();
        }
        return AskSlotValue(*k, f, k->Remembered, cert);
    }
    return std::string();
}

// ---------------------------------------------------------------- questions

std::string TEngine::AskSlotValue(TSlot& k, const std::string& frameName, bool replace, std::uint8_t& cert) {
    if (k.SlotType != stSymbolic && k.SlotType != stNumeric && k.SlotType != stLingvar) return std::string();
    tcontext& c = Context();
    ValueQuestion q;
    q.FrameName = frameName;
    q.SlotName = k.Name;
    q.FrameLabel = (frameName.empty() ? (c.FrameStack.empty() ? std::string() : c.FrameStack.back()) : frameName) +
                   ", " + k.Name;
    q.SlotType = k.SlotType;
    q.CommentFile = k.CommentFile;
    q.TextComment = common::Contains(k.CommentFile, "txt");
    if (k.SlotType != stNumeric) q.Menu = k.Values;
    TBaseOfFacts& facts = State.FactBase;
    IShellUI& ui = State.UI;

    auto typedNumber = [&](const std::string& text, std::string& value) {
        double ignored;
        if (!common::TryStrToFloat(text, State.Locale, ignored)) {
            ui.ShowMessage("Ошибка: неверный символ"_cp);
            return false;
        }
        cert = 100;
        facts.AddFact(frameName, k.Name, stNumeric, text, 100, replace);
        facts.SaveFacts();
        value = std::string(kNumberMarker) + text;
        return true;
    };
    auto ask = [&]() {
        ValueAnswer a = ui.AskValue(q);
        if (a.Result == DialogResult::Break) State.ContinueInference = false;
        CheckContinue();
        return a;
    };

    std::string value;
    if (q.Menu.empty()) {
        if (k.SlotType == stLingvar) return value;
        q.Caption = "ВВОД ЗНАЧЕНИЯ"_cp;
        q.Prompt = k.Question.empty() ? "ВВЕДИТЕ ЗНАЧЕНИЕ:"_cp : k.Question;
        q.NumericInput = k.SlotType == stNumeric;
        const ValueAnswer a = ask();
        if (a.Result != DialogResult::Ok) return value;
        if (k.SlotType == stNumeric) {
            typedNumber(a.Typed, value);
            return value;
        }
        value = a.Typed;
        cert = 100;
        facts.AddFact(frameName, k.Name, stSymbolic, value, 100, replace);
        facts.SaveFacts();
        int fi = -1, ignored = -1;
        if (State.KnowledgeBase.Frames.Find(k.Name, fi)) {
            TFrame* instanceClass = State.KnowledgeBase.Frames.Items(fi);
            State.CurrentFrame = instanceClass;
            if (common::AnsiSameText(instanceClass->Parent, frameName)) {
                State.KnowledgeBase.AddBinding(k.Name, value);
                if (!facts.Facts.Find(value, ignored)) {
                    facts.AddFactFrame(value, frameName);
                    facts.SaveFacts();
                }
            }
        }
        return value;
    }

    q.Caption = "ВЫБОР ЗНАЧЕНИЯ"_cp;
    q.Prompt = k.Question.empty() ? "ВЫБЕРИТЕ ЗНАЧЕНИЕ:"_cp : k.Question;
    q.NumberAllowed = k.SlotType == stLingvar;
    int chosen = 0;
    std::string typed;
    if (q.Menu.size() > 1) {
        const ValueAnswer a = ask();
        if (a.Result != DialogResult::Ok) return value;
        chosen = a.Chosen;
        if (k.SlotType == stLingvar) typed = a.Typed;
        if (typed.empty() && (chosen < 0 || chosen >= static_cast<int>(q.Menu.size()))) return value;
    }
    if (!typed.empty()) {
        typedNumber(typed, value);
        return value;
    }
    value = q.Menu[static_cast<std::size_t>(chosen)];
    cert = 100;
    if (k.SlotType == stSymbolic) {
        facts.AddFact(frameName, k.Name, stSymbolic, value, 100, replace);
        facts.SaveFacts();
        return value;
    }
    // A chosen term is stored as its typical value, the point of its (first) largest grade.
    const TLingvar* l = nullptr;
    for (const auto& lv : State.KnowledgeBase.Lingvars)
        if (common::AnsiSameText(lv->Name, k.Name)) {
            l = lv.get();
            break;
        }
    const TValue* term = nullptr;
    if (l)
        for (const auto& t : l->Terms)
            if (common::AnsiSameText(t.Name, value)) {
                term = &t;
                break;
            }
    const std::size_t m = term ? std::min(l->Points.size(), term->Grades.size()) : 0;
    if (m == 0) {
        // No description of the term: the answer is kept as the term itself, not lost.
        facts.AddFact(frameName, k.Name, stLingvar, value, 100, replace);
        facts.SaveFacts();
        return value;
    }
    std::size_t j = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (term->Grades[i] > term->Grades[j]) j = i;
    facts.AddFact(frameName, k.Name, stNumeric, common::FloatToStr(l->Points[j], State.Locale), 100, replace);
    facts.SaveFacts();
    return value;
}

bool TEngine::AskAllValues(const TFrame& t, bool lockList, int& cert) {
    AllValuesQuestion q;
    q.TemplateName = t.Name;
    q.LockList = lockList;
    for (const auto& s : t.Slots) q.Lines.push_back(s->Name + ": " + FirstValue(*s));
    const AllValuesAnswer a = State.UI.AskAllValues(q);
    CheckContinue();
    if (!a.Confirmed) return false;
    cert = static_cast<int>(common::StrToIntRange(a.CertaintyText, INT32_MIN, INT32_MAX));
    return true;
}

// ---------------------------------------------------------------- conclusions

std::string TEngine::ExecuteConclusion(TDo& conclusion, int runningCertainty, std::uint8_t& cert) {
    IShellUI& ui = State.UI;
    const std::string& op = conclusion.Operation;
    const bool assign = op == "=" || Lower(op) == "eq";
    ui.AddTraceLine("     доказывается заключение "_cp + conclusion.Subject + (assign ? " = " : " " + op + " ") +
                    conclusion.Value);
    std::string v = conclusion.Value;
    if (TExpress::IsExpression(conclusion.Value)) {
        v = common::FormatFixed(Express.Evaluate(conclusion.Value), 10, 4, State.Locale);
        ui.AddTraceLine("      получено значение выражения "_cp + v);
    }
    std::string f, s;
    Frame_Slot(conclusion.Subject, f, s);
    if (assign) {
        Establish(conclusion, f, s, v, runningCertainty, cert);
    } else if (op == "ex") {
        cert = 100;
        if (!ui.OpenDocument(v)) ui.ShowMessage("Ошибка: не удалось открыть "_cp + v);
    } else if (op == "ms") {
        cert = 100;
        ui.ShowMessage(v);
    } else if (op == "fr") {
        cert = 100;
        ListFrame(v);
    } else if (op == "gr") {
        ui.ShowCommentFile(v, ckGif | ckAvi | ckWebPage);
    } else if (op == "dl") {
        DeleteFact(v);
    } else if (op == "go") {
        GoRule(v);
    }
    return v;
}

void TEngine::Establish(const TDo& conclusion, const std::string& f, const std::string& s, const std::string& v,
                        int runningCertainty, std::uint8_t& cert) {
    IShellUI& ui = State.UI;
    const long long scaled = common::RoundHalfEven(runningCertainty * static_cast<double>(conclusion.Certainty) / 100.0);
    cert = ToCertainty(scaled);
    std::string ff = f;
    if (ff.empty()) {
        std::string resolved;
        TSlot* goalSlot = nullptr;
        if (FindSlotInFrame("Цель"_cp, s, false, resolved, goalSlot)) {
            State.CurrentSlot = goalSlot;
            ff = "Цель"_cp;
        } else {
            ff = Top(Context());
        }
    }
    const bool replace = ff != "цель"_cpv;
    TFrameList& frames = State.KnowledgeBase.Frames;
    const int fi = index_->FindFrame(frames, ff);
    if (fi < 0) {
        ui.ShowMessage("Ошибка: не найден фрейм "_cp + ff + ", участвующий в заключении"_cp);
        return;
    }
    TFrame* frame = frames.Items(fi);
    State.CurrentFrame = frame;
    const int si = index_->FindSlot(*frame, s, cert);
    if (si < 0) {
        ui.ShowMessage("Ошибка: не найден слот "_cp + s + ", участвующий в заключении"_cp);
        return;
    }
    TSlot* slot = frame->Slots.Items(si);
    State.CurrentSlot = slot;
    State.FactBase.AddFact(ff, s, slot->SlotType, v, cert, replace);
    State.FactBase.SaveFacts();
    ui.AddSolutionLine(conclusion.Subject + " = " + v + " с уверенностью "_cp + std::to_string(cert) + " %");
}

void TEngine::ListFrame(std::string& v) {
    const std::string name = Lower(v);
    int i = -1;
    TFrame* frame = nullptr;
    if (State.FactBase.Facts.Find(name, i)) frame = State.FactBase.Facts.Items(i);
    else if (State.KnowledgeBase.Frames.Find(name, i)) frame = State.KnowledgeBase.Frames.Items(i);
    if (frame) {
        State.CurrentFrame = frame;
        ShowFrame(*frame);
    } else {
        State.UI.ShowMessage("Фрейма "_cp + v + " нет"_cp);
    }
    v = "\"" + v + "\"";
}

void TEngine::DeleteFact(const std::string& v) {
    std::string ff = Top(Context());
    std::string ss, vv;
    const std::size_t eq = v.find('='), dot = v.find('.');
    if (dot == std::string::npos && eq == std::string::npos) {
        ss = v;
    } else if (eq != std::string::npos && (dot == std::string::npos || dot > eq)) {
        ss = TextBetween("", "=", v);
        vv = TextBetween("=", "\r", v);
    } else if (eq != std::string::npos) {
        ff = TextBetween("", ".", v);
        ss = TextBetween(".", "=", v);
        vv = TextBetween("=", "\r", v);
    }
    double number = 0;
    const bool isNum = common::TryStrToFloat(vv, State.Locale, number);
    bool removed = false;
    int fi = -1;
    if (State.FactBase.Facts.Find(Lower(ff), fi)) {
        TFrame* frame = State.FactBase.Facts.Items(fi);
        State.CurrentFrame = frame;
        for (int i = 0; i < frame->Slots.Count(); ++i) {
            TSlot* e = frame->Slots.Items(i);
            State.CurrentSlot = e;
            if (!common::AnsiSameText(e->Name, ss)) continue;
            bool match = vv.empty();
            if (!match && e->SlotType == stSymbolic && !isNum) match = common::AnsiSameText(FirstValue(*e), vv);
            if (!match && e->SlotType == stNumeric && isNum) {
                double stored = 0;
                match = common::TryStrToFloat(FirstValue(*e), State.Locale, stored) && stored == number;
            }
            if (match) {
                State.CurrentSlot = nullptr;  // the entry it names is about to go
                frame->Slots.Delete(i);
                removed = true;
                break;
            }
        }
    }
    const std::string what = ff + "." + ss + "=" + vv;
    State.UI.ShowMessage(removed ? "Удален "_cp + what : "Для удаления не найден "_cp + what);
}

void TEngine::GoRule(const std::string& v) {
    const std::string name = TextBetween(" ", "\r", v);
    int ri = -1;
    if (!State.KnowledgeBase.Rules.Find(name, ri)) {
        State.UI.ShowMessage("Для запуска не найдено правило "_cp + name + "!");
        return;
    }
    std::uint8_t cert = 0;
    std::string value;
    ProveRule(*State.KnowledgeBase.Rules.Items(ri), std::string(), std::string(), cert, value);
}

std::vector<std::string> TEngine::FrameListing(const TFrame& frame) const {
    const bool tmpl = frame.Kind == fkTemplate;
    std::vector<std::string> lines;
    lines.push_back("Frame"_cp + (tmpl ? "(экземпляр)"_cp : std::string()) + " = " + frame.Name + " " +
                    (tmpl ? " (" + frame.Date + "," + frame.Time + ")" : std::string()));
    for (const auto& s : frame.Slots)
        lines.push_back(s->Name + ":(" + FirstValue(*s) + ") " + std::to_string(s->Certainty) +
                        (tmpl ? " (" + s->Date + "," + s->Time + ")" : std::string()));
    lines.push_back("EndF");
    return lines;
}

void TEngine::ShowFrame(const TFrame& frame) { State.UI.ShowFrameListing(FrameListing(frame)); }

}  // namespace vornik
