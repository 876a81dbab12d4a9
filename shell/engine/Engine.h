// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inference engine: goal-driven search over the rules of ShellState.KnowledgeBase, working
// in FactBase.Context. Every person-facing step goes through ShellState.UI; the engine keeps no
// state of its own between commands except the evaluator, the chain it is deriving now and the
// record behind the explanations (Explain.h).
//
// How a front end runs a command ("Выбор цели", the goal list, "Поиск решения", "Поиск
// следующего решения", "Очистка базы данных"):
//
//     TEngine engine(state);                 // once, next to the ShellState
//     RunCommand(state.UI, [&] { engine.Solution_Search(); });
//
// RunCommand catches common::RunTimeError (a text that is no number, a range error, a division
// by zero, a file that cannot be written, a chain of rules deeper than MaxProofDepth, a search
// longer than MaxInferenceSteps), shows its
// message in the error box (IShellUI::ShowError) and returns false; what was done before the
// error stays (facts, lines). A consultation ended by an error leaves FrameStack as it was
// before the consultation. "Прервать" in a value dialog ends the search quietly: the engine
// writes one line saying so to the trace and the solution pane and the command returns normally.
// Nothing else escapes a command. The facts a command changed are written to the fact file at
// its end and before every box, dialog or window it opens (also when it stops with an error,
// before the error box), never between. A search runs on a stack of its own (reserved for the deepest
// chain allowed) on the calling thread, so a front end needs no thread or stack size of its own
// and may drive its windows from every IShellUI call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/error.h"
#include "shell/engine/DeepStack.h"
#include "shell/engine/Explain.h"
#include "shell/model/KBStruct.h"
#include "shell/model/ShellState.h"

namespace vornik {

class TEngine;

// Splits "frame.slot" at the first point into a trimmed frame and slot, in their case; without a
// point the frame is empty. The parts are views of reference.
void SplitReference(std::string_view reference, std::string_view& frame, std::string_view& slot);
// The same parts, lower-cased.
void Frame_Slot(std::string_view reference, std::string& frame, std::string& slot);

// The arithmetic of "#..." values: strictly left to right, parentheses group, every
// intermediate result kept as its text. Each Evaluate keeps its own text, position and stack,
// so slot references derived through rules (which may evaluate other expressions) never
// disturb the evaluation in progress.
class TExpress {
public:
    enum TokenKind : std::uint8_t { tkName = 0, tkNumber = 1, tkOperator = 2, tkClose = 3 };

    explicit TExpress(TEngine& engine) : engine_(engine) {}

    // True when s starts with "#".
    static bool IsExpression(std::string_view s) { return !s.empty() && s[0] == '#'; }
    // The value of text ("#" included). Structural faults show "Ошибка в выражении: " + text;
    // a character that starts no token shows it too and ends the evaluation there. Raises the
    // run-time error for an operand that is no number, a division by zero, an empty result.
    double Evaluate(const std::string& text);

private:
    TEngine& engine_;
};

// Thrown inside a search when the user chose "Прервать"; BeginLogicalOut catches it.
struct InferenceInterrupted {};

class TEngine {
public:
    // Nested rule proofs a consultation may hold at once; one more ends it with an error. A rule
    // proved for a condition's slot is a level of a list (about 220 bytes), not a frame of the
    // machine stack, so the depth is bounded by memory: the ceiling only stops a chain before it
    // takes all of it ("Недостаточно памяти" when memory ends first). One started another way (a
    // value that names a slot, an expression, the outer frames, "go") still nests on the stack,
    // about 1.2 KB a level, several times that under the address sanitizer, and an error thrown
    // from deeper than 64 MB of stack is beyond what the sanitizer can clean up after, so fewer
    // are allowed there.
#ifdef VORNIK_ASAN
    static constexpr int DefaultMaxProofDepth = 5000;
#else
    static constexpr int DefaultMaxProofDepth = 10000000;
#endif
    int MaxProofDepth = DefaultMaxProofDepth;

    // Rule proofs and slot derivations one search may make; one more ends it with an error, so a
    // knowledge base whose proofs branch or loop without end cannot hold the program. 0 (the
    // default): the budget grows with the knowledge base, 100 steps for each rule and each slot
    // of its frames, never below DefaultMaxInferenceSteps; any other value is the budget itself.
    static constexpr long long DefaultMaxInferenceSteps = 1000000;
    static constexpr long long StepsPerKnowledgeItem = 100;
    long long MaxInferenceSteps = 0;
    // The budget a search over kb takes when given is the budget set (0: by kb's size).
    static long long Budget(long long given, const TKBase& kb);
    // The budget of the next search over the knowledge base as it is now.
    long long StepBudget() const { return Budget(MaxInferenceSteps, State.KnowledgeBase); }
    // Steps and nested proofs of the search in progress (or of the last one), for a progress line.
    long long Steps() const { return steps_; }
    int Depth() const { return depth_; }

    explicit TEngine(ShellState& state);
    ~TEngine();
    TEngine(const TEngine&) = delete;
    TEngine& operator=(const TEngine&) = delete;

    ShellState& State;
    TExpress Express;

    // ---- Commands of the "Решение" menu and the goal list (front end entry points).
    // "Выбор цели": one goal is chosen at once, several through IShellUI::SelectTask.
    void Select_Goal();
    // The goal list's text changed: a text that is exactly one of the goals chooses it.
    void ChooseGoal(const std::string& text);
    // "Поиск решения".
    void Solution_Search();
    // "Поиск следующего решения".
    void NextSolution();
    // "Очистка базы данных": empties the fact base (and the solution pane), first rule again.
    void ClearFactBase();

    // ---- The search.
    void BeginLogicalOut(bool resume, const std::string& goal);
    // First rule from position cursor (next: from cursor + 1) with a conclusion on
    // frame.slot (and value filter when not empty); cursor := its position.
    bool FindFirstRuleFor(std::string_view frameName, std::string_view slotName,
                          std::string_view valueFilter, int& cursor);
    bool FindNextRuleFor(std::string_view frameName, std::string_view slotName,
                         std::string_view valueFilter, int& cursor);
    bool ProveRule(TRule& rule, const std::string& goalFrame, const std::string& goalSlot,
                   std::uint8_t& cert, std::string& value);
    bool ProveCondition(const TIf& condition, int& runningCertainty);
    bool FindSlotInFrame(const std::string& frameName, const std::string& slotName, bool inherit,
                         std::string& resolvedName, TSlot*& slotObj);
    // The value of frame.slot ("(number)" in front for numeric values); empty when none.
    std::string DeriveSlotValue(const std::string& frameName, const std::string& slotName,
                                const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj);
    // Carries out one conclusion of a proved rule; returns its value, cert its certainty
    // (left as it was for "gr", "dl", "go" and unknown codes).
    std::string ExecuteConclusion(TDo& conclusion, int runningCertainty, std::uint8_t& cert);

    // ---- What the engine shows and asks.
    // The lines of the frame listing ("Frame ... ", one per slot, "EndF").
    std::vector<std::string> FrameListing(const TFrame& frame) const;
    void ShowFrame(const TFrame& frame);
    // Asks for slot k of frameName, records the answer as a fact; empty value when cancelled.
    std::string AskSlotValue(TSlot& k, const std::string& frameName, bool replace, std::uint8_t& cert);
    // Shows the slots of template t; true when confirmed, cert := the certainty entered.
    bool AskAllValues(const TFrame& t, bool lockList, int& cert);

    // ---- Explanations (Explain.h). While a question is open (from inside IShellUI::AskValue or
    // AskAllValues): why it is asked, innermost first; after a search: how each solution line
    // of it was concluded.
    std::vector<std::string> WhyLines() const { return explain_.WhyLines(); }
    std::vector<THowTree> HowTrees() const { return explain_.HowTrees(State.FactBase, State.Locale); }
    const TExplain& Explanations() const { return explain_; }
    // For a front end that never shows explanations: the search records none (see TExplain).
    void RecordExplanations(bool on) { explain_.SetRecording(on); }

private:
    friend class TExpress;
    friend struct EngineDetail;  // the helpers of the engine's sources

    tcontext& Context();
    void SearchGoal(bool resume, const std::string& goal);
    bool FindRuleFrom(std::string_view frameName, std::string_view slotName, std::string_view valueFilter,
                      int start, int& cursor);
    bool GoalHasSlot(const std::string& slotName);
    void CheckContinue();
    // Counts one rule proof or slot derivation: the step budget and the front end's progress call.
    void CountStep();
    bool ProveMembership(std::string& shownFrame, std::string& slotName, const TIf& condition);
    void ConfirmTemplate(const TFrame& t, const std::string& templateName, std::string& shownFrame,
                         const std::string& slotName, std::uint8_t& cert);
    void GradeLinguistic(const TSlot& foundSlot, const TIf& condition, std::string& found, bool isNumber,
                         std::uint8_t& cert, bool& holds);
    void Establish(const TDo& conclusion, const std::string& f, const std::string& s, const std::string& v,
                   int runningCertainty, std::uint8_t& cert);
    void ListFrame(std::string& v);
    void DeleteFact(const std::string& v);
    void GoRule(const std::string& v);
    // Whether a slot found (a knowledge base slot or a fact entry) after the fact base's
    // EntryDepartures gave since is still one.
    bool SlotAlive(const TSlot* slot, std::uint32_t since);
    // DeriveSlotValue into the caller's value, which a proof's frame holds anyway.
    void Derive(const std::string& frameName, const std::string& slotName, const std::string& valueFilter,
                std::uint8_t& cert, TSlot*& slotObj, std::string& value);
    // FindSlotInFrame's climb through frames and parents; without a slot name it only visits.
    bool ClimbFrames(const std::string& frameName, const std::string* slotName, bool inherit,
                     std::string& resolvedName, TSlot*& slotObj);
    std::string DeriveInOuterFrames(const std::string& slotName, const std::string& valueFilter, std::uint8_t& cert,
                                    TSlot*& slotObj);

    struct RuleIndex;  // rules by concluded slot name, in list order
    struct OuterFrames;  // FrameStack from entry 1 down as runs of equal names, during a search
    struct ProofLevel;   // one rule proof in progress
    struct Derivations;  // the frame.slot derivations in progress
    struct Proofs;       // the rule proofs in progress, innermost last

    // The frame.slot derivations in progress (innermost last) and the proof depth.
    std::unique_ptr<RuleIndex> index_;
    std::unique_ptr<OuterFrames> outer_;
    std::unique_ptr<Derivations> deriving_;
    std::unique_ptr<Proofs> proofs_;  // after deriving_: a level ends its derivation when it goes
    int depth_ = 0;
    long long steps_ = 0;
    long long stepBudget_ = DefaultMaxInferenceSteps;  // of the search in progress
    // Counters that tell a derivation which found nothing and changed nothing but the current
    // frame (effects_ unchanged) from one that asked, proved, loaded or wrote a line.
    unsigned long long effects_ = 0;
    unsigned long long visits_ = 0;
    const char* stackFloor_ = nullptr;
    // Whether the front end keeps trace lines (KeepsTrace), read when a search starts: the
    // lines of the steps are made only then.
    bool traceShown_ = true;
    // The values conditions compare with where they are not the condition's own value (an
    // expression's, another slot's), from ConditionStart to ConditionCompare, innermost last:
    // a proof level keeps only a flag for it. Emptied when a search starts.
    std::vector<std::string> compares_;
    TExplain explain_;
};

// Runs one command; a run-time error is shown in the error box and gives false.
template <class F>
bool RunCommand(IShellUI& ui, F&& command) {
    try {
        std::forward<F>(command)();
        return true;
    } catch (const common::RunTimeError& e) {
        ui.ShowError(e.Message());
        return false;
    }
}

}  // namespace vornik
