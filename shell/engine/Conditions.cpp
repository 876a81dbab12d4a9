// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions of a rule: comparisons, membership, templates, linguistic grades.
#include "shell/engine/Engine.h"

#include <cmath>
#include <memory>

#include "common/numbers.h"
#include "common/relations.h"
#include "common/text.h"
#include "shell/engine/EngineDetail.h"

namespace vornik {

namespace {

// The texts a condition works with live on the heap, and its trace lines are made in frames of
// their own: every nested level of a chain of rules holds one condition's frame.

[[gnu::noinline]] void TraceExpressionValue(IShellUI& ui, const std::string& value) {
    ui.AddTraceLine("      получено значение выражения "_cp + value);
}

// The subject's frame as ConditionStart showed it: made again from the condition, which stays
// as it is while the condition is proved.
std::string ShownFrame(const TIf& condition, const ConditionState& st) {
    // The goal frame is not written in the condition, so it cannot be split out of the subject and
    // has to be named here.
    if (st.shown == ConditionState::ShownGoal) return "Цель"_cp;
    std::string frame, slot;
    Frame_Slot(condition.Subject, frame, slot);
    // For "in" the object's name was parsed as a slot, and ProveMembership moved it to the frame's
    // place; returning the slot repeats that move.
    return st.shown == ConditionState::ShownSlot ? slot : frame;
}

}  // namespace

// A chain of conditions is as certain as its weakest one: a running 90 and a condition at 70 leave
// 70. A condition that does not hold leaves the running certainty alone and is reported to the
// trace, not to the explanation.
void EngineDetail::ConditionEnd(TEngine& e, const TIf& condition, const ConditionTexts& t, const ConditionState& st,
                                int& runningCertainty) {
    if (st.holds) {
        runningCertainty = std::min<int>(st.cert, runningCertainty);
        e.explain_.Held(condition, st.cert);
    }
    if (!e.traceShown_) return;
    const std::string line = ShownFrame(condition, st) + "." + t.slotName + " " +
                             std::string(common::NormalRelation(condition.Relation)) + " " + condition.Value;
    e.State.UI.AddTraceLine((st.holds ? "      доказано условие "_cp : "      не доказано условие "_cp) + line);
}

// Fills in the frame exactly as the condition writes it, so it stays empty for a subject without a
// frame even if the goal frame is shown. The explanation's record is reset here because
// ConditionStart may have derived a slot for the right-hand side, and the subject's own derivation
// comes next.
void EngineDetail::ConditionSlot(TEngine& e, const TIf& condition, ConditionTexts& t) {
    std::string slot;
    Frame_Slot(condition.Subject, t.f, slot);
    e.explain_.ResetFound();
}

bool TEngine::ProveCondition(const TIf& condition, int& runningCertainty) {
    return EngineDetail::Condition(*this, condition, runningCertainty);
}

// Proves one condition in three steps: ConditionStart prepares the value to compare with,
// Derivation finds the subject's value, and ConditionAfter compares them and closes the condition.
bool EngineDetail::Condition(TEngine& e, const TIf& condition, int& runningCertainty) {
    static const std::string none;
    ConditionTexts t;
    ConditionState st;
    // Read before any derivation starts, so that SlotAlive can notice each fact entry that goes
    // while this condition is being proved.
    st.since = static_cast<std::uint32_t>(e.State.FactBase.EntryDepartures());
    if (!ConditionStart(e, condition, t, st)) {
        // False from ConditionStart means that "in" has been decided already, not that it failed;
        // the answer is in st.holds.
        ConditionEnd(e, condition, t, st, runningCertainty);
        return st.holds;
    }
    ConditionSlot(e, condition, t);
    Derivation(e, t.f, t.slotName, none, st.cert, st.foundSlot, t.found);
    return ConditionAfter(e, condition, t, st, runningCertainty);
}

bool EngineDetail::ConditionAfter(TEngine& e, const TIf& condition, ConditionTexts& t, ConditionState& st, int& running) {
    // The outer frames are a fallback, tried when the subject's own derivation brought no value.
    if (t.found.empty()) FromOuterFrames(e, condition, t, st);
    // Too low a certainty ends here without ConditionEnd, so the running certainty, the
    // explanation and the trace get nothing from this condition.
    if (!ConditionCompare(e, condition, t, st)) return false;
    ConditionEnd(e, condition, t, st, running);
    return st.holds;
}

void EngineDetail::FromOuterFrames(TEngine& e, const TIf& condition, ConditionTexts& texts, ConditionState& st) {
    texts.found = e.DeriveInOuterFrames(texts.slotName, condition.Value, st.cert, st.foundSlot);
}

// Before the slot's derivation: "in", or the value to compare with; false for "in".
bool EngineDetail::ConditionStart(TEngine& e, const TIf& condition, ConditionTexts& texts, ConditionState& st) {
    ShellState& State = e.State;
    IShellUI& ui = State.UI;
    tcontext& c = e.Context();
    auto& [slotName, found, f] = texts;
    bool& holds = st.holds;
    std::uint8_t& cert = st.cert;
    TSlot*& foundSlot = st.foundSlot;
    std::string shownFrame;
    Frame_Slot(condition.Subject, shownFrame, slotName);
    std::string compare = condition.Value;
    if (common::RelationOf(condition.Relation) == common::Relation::In) {
        // Only a frame named "<>" leaves the frame and slot as they were.
        st.shown = shownFrame == "<>" ? ConditionState::ShownFrame : ConditionState::ShownSlot;
        // On return the object's name has moved from slotName to shownFrame and slotName is empty,
        // except for a frame named "<>".
        holds = e.ProveMembership(shownFrame, slotName, condition);
        cert = 100;
        assert(ShownFrame(condition, st) == shownFrame);
        return false;
    }
    const bool noFrame = shownFrame.empty();
    {
        const std::string& value = condition.Value;
        // Set ahead of the derivation; the comparisons later on can set holds but do not clear it.
        // The subject is still derived, and ConditionCompare can still reject it for its
        // certainty.
        if (value == "any") holds = true;
        if (shownFrame.empty()) {
            if (e.GoalHasSlot(slotName)) shownFrame = "Цель"_cp;
        } else {
            // The subject's frame becomes the top of the context, so names without a frame that
            // are resolved from there refer to it while this condition is proved.
            Top(c) = shownFrame;
        }
        int frameIndex = -1;
        // The order decides how a value is read: first as an expression, then as the name of a
        // knowledge base frame, and last as a reference to another slot.
        if (TExpress::IsExpression(value)) {
            const double x = e.Express.Evaluate(value);
            compare = common::FormatFixed(x, 10, 4, State.Locale);
            if (e.traceShown_) TraceExpressionValue(ui, compare);
        } else if ((frameIndex = e.index_->FindFrame(State.KnowledgeBase.Frames, value)) >= 0) {
            // Only a template has to be confirmed by questions. For any frame name, compare stays
            // the name as written.
            const TFrame* t = State.KnowledgeBase.Frames.Items(frameIndex);
            if (t->Kind == fkTemplate) e.ConfirmTemplate(*t, value, shownFrame, slotName, cert);
        } else if (!value.empty() && value != "any") {
            const std::string_view rest = common::TrimView(value);
            const char first = rest.empty() ? '\0' : rest.front();
            // A value that begins with a digit, a bracket or an operator sign is taken literally:
            // "38" and "-5" stay as they are, while "norm.temp" is derived as slot "temp" of frame
            // "norm".
            const bool startsNumberOrSign = (first >= '0' && first <= '9') || first == '(' || first == ')' ||
                                            first == '*' || first == '+' || first == '-' || first == '/';
            if (!startsNumberOrSign) {
                std::string f2, s2;
                Frame_Slot(value, f2, s2);
                compare = e.DeriveSlotValue(f2, s2, "", cert, foundSlot);
                // As with the subject, the outer frames are asked when the direct derivation gives
                // nothing.
                if (compare.empty()) compare = e.DeriveInOuterFrames(s2, "", cert, foundSlot);
                StripNumberMarker(compare);
            }
        }
    }
    // The goal frame stands for a subject without a frame (here or in ConfirmTemplate).
    st.shown = noFrame && !shownFrame.empty() ? ConditionState::ShownGoal : ConditionState::ShownFrame;
    assert(ShownFrame(condition, st) == shownFrame);
    if (compare.empty() && !condition.Value.empty()) {
        // A reference without a value is recorded as empty and not replaced by its own name. An
        // equality is not affected, since it tests against the condition's text.
        st.compare = ConditionState::CompareEmpty;
    } else if (compare != condition.Value) {
        // Stored on the engine's stack only if it differs from the condition's text, as for "2+3".
        // Conditions nested in the coming derivation push and pop above it, so ConditionCompare
        // finds this entry on top again.
        e.compares_.push_back(std::move(compare));
        st.compare = ConditionState::CompareOwn;
    }
    return true;
}

// After the derivation: the relation; false when the certainty found is below the condition's.
bool EngineDetail::ConditionCompare(TEngine& e, const TIf& condition, ConditionTexts& texts, ConditionState& st) {
    ShellState& State = e.State;
    IShellUI& ui = State.UI;
    auto& [slotName, found, f] = texts;
    bool& holds = st.holds;
    std::uint8_t& cert = st.cert;
    TSlot*& foundSlot = st.foundSlot;
    const std::string& value = condition.Value;
    // The value ConditionStart made is taken back at once: nothing below may push another.
    static const std::string none;
    const bool own = st.compare == ConditionState::CompareOwn, empty = st.compare == ConditionState::CompareEmpty;
    std::string made;
    // Popped before the certainty check below, so the stack stays balanced on the early return as
    // well.
    if (own) {
        assert(!e.compares_.empty());
        made = std::move(e.compares_.back());
        e.compares_.pop_back();
    }
    st.compare = ConditionState::CompareCondition;
    const std::string& compare = own ? made : empty ? none : value;
    using common::Relation;
    const Relation rel = common::RelationOf(condition.Relation);
    const bool isNumber = StripNumberMarker(found);
    // This applies to "any" too: it fails here when the slot was found with less certainty than
    // the condition asks for.
    if (cert < condition.Certainty) return false;
    // A fact entry reported by an earlier derivation may have been replaced since.
    if (foundSlot && !e.SlotAlive(foundSlot, st.since)) foundSlot = nullptr;

    // Without a slot the type counts as symbolic, and then only an equality can hold, by its text;
    // "<", ">" and "<>" all require a slot.
    const SlotType type = foundSlot ? foundSlot->SlotType : stSymbolic;
    if (rel == Relation::Equal) {
        // Grading may replace found with the term asked for and cert with its grade, so it must
        // run before the text comparison below.
        if (foundSlot && type == stLingvar) e.GradeLinguistic(*foundSlot, condition, found, isNumber, cert, holds);
        // Only the found text is lowered, so the condition's value has to be in lower case already
        // to match.
        if (Lower(found) == value) holds = true;
    } else if (rel == Relation::Less || rel == Relation::Greater) {
        if (foundSlot) {
            if (type == stSymbolic) {
                ui.ShowMessage(rel == Relation::Less ? "Ошибка: условие \"<\" не применимо к символьному слоту"_cp
                                                     : "Ошибка: условие \">\" не применимо к символьному слоту"_cp);
            } else {
                // a is the condition's side and b the found one: for "temp < 38" with 37 found, b
                // is 37 and a is 38, and the condition holds.
                const double a = common::StrToFloat(compare, State.Locale);
                const double b = common::StrToFloat(found, State.Locale);
                if (rel == Relation::Less ? b < a : b > a) holds = true;
            }
        }
    } else if (rel == Relation::NotEqual) {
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
    return true;
}

// Tells whether a slot pointer kept across derivations may still be used. since must be a
// departure count read before the slot was found, as Condition does at its start.
bool TEngine::SlotAlive(const TSlot* slot, std::uint32_t since) {
    // Knowledge base slots are never freed while a consultation runs: with no fact entry gone
    // since the slot was found, it is alive whichever it is, and neither index is needed.
    if (State.FactBase.NoDepartureSince(since)) return true;
    return index_->IsKnowledgeSlot(State.KnowledgeBase.Frames, slot) || State.FactBase.HoldsEntry(slot, since);
}

// Decides "object in class". A subject without a frame is parsed as a slot, so the object's name
// arrives in slotName; both names are rewritten for the caller's trace.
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
    // The class has to be a single name; one with a frame part is reported and the condition does
    // not hold.
    if (!f2.empty()) {
        ui.ShowMessage("Ошибка: неверное имя фрейма "_cp + f2 + "." + s2);
    } else {
        int a = -1, b = -1;
        const TBaseOfFacts& facts = State.FactBase;
        const TFrameList& frames = State.KnowledgeBase.Frames;
        const TFrame* object = nullptr;
        // The facts decide if both names are found there, and the knowledge base is then not asked
        // even if the owner differs. A mix of one fact and one knowledge base frame does not count
        // as found.
        if (facts.FindFrame(s2) && (object = facts.FindFrame(shownFrame)) != nullptr) {
            // Only the direct owner is compared: if "rex" is owned by "dog" and "dog" by "animal",
            // then "rex in dog" holds and "rex in animal" does not.
            holds = Lower(object->Owner) == s2;
        } else if (frames.Find(s2, a) && frames.Find(shownFrame, b)) {
            holds = Lower(frames.Items(b)->Owner) == s2;
        }
    }
    slotName.clear();
    return holds;
}

// Has the user fill in the template, then records two things: the template's name as the value of
// the subject's slot, and a fact frame holding the answers. If AskAllValues returns false, neither
// is written and cert keeps its value.
void TEngine::ConfirmTemplate(const TFrame& t, const std::string& templateName, std::string& shownFrame,
                              const std::string& slotName, std::uint8_t& cert) {
    int entered = 0;
    TExplain::Question asked(explain_, t);
    if (!AskAllValues(t, false, entered)) return;
    cert = 100;
    if (shownFrame.empty() && GoalHasSlot(slotName)) shownFrame = "Цель"_cp;
    tcontext& c = Context();
    // This goes to the top of the context, which ConditionStart has set if the subject names a
    // frame. It is in place before Condition derives the subject, so the derivation can find the
    // template's name.
    State.FactBase.AddFact(Top(c), slotName, stSymbolic, templateName, 100, true);
    State.FactBase.MarkChanged();
    // The answers keep the certainty that was entered, while the match with the template itself
    // counts as 100.
    const std::uint8_t slotCert = ToCertainty(entered);
    // Built after the questions, so that the copied values are those present once AskAllValues has
    // finished. Ownership passes to the fact base at the end, and copy must not be used after
    // that.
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
    State.FactBase.MarkChanged();
    explain_.TemplateConfirmed(Top(c), slotName, templateName, entered);
}

// Turns what was found for a linguistic slot into the grade of the term the condition names, and
// returns that grade as cert. The variable is looked up by the slot's name and the term by the
// condition's value; if either is missing, found, cert and holds stay unchanged.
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
    // Points and grades are separate lists, so the shorter one bounds every index used below.
    const std::size_t n = std::min(l->Points.size(), term->Grades.size());
    double x = 0;
    if (isNumber) {
        x = common::StrToFloat(found, State.Locale);
    } else if (condition.Value == Lower(found)) {
        // The same term was found by name, so no grading is needed and it counts in full.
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
        // With equal grades the first point wins: grades 0, 100, 100 select index 1.
        std::size_t j = 0;
        for (std::size_t k = 1; k < m; ++k)
            if (other->Grades[k] > other->Grades[j]) j = k;
        x = l->Points[j];
    }
    // From here on found names the requested term, which lets the equality test in
    // ConditionCompare succeed; how well the value fits is expressed by cert alone.
    found = term->Name;
    if (n == 0) return;
    const std::vector<double>& p = l->Points;
    const std::vector<int>& g = term->Grades;
    long long grade;
    // Values outside the points take the grade of the nearest end. The intervals below assume that
    // the points ascend.
    if (x <= p[0]) {
        grade = g[0];
    } else if (x >= p[n - 1]) {
        grade = g[n - 1];
    } else {
        // Kept as the result if no interval contains x, so grade is never left unset.
        grade = g[n - 1];
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (p[i] <= x && x < p[i + 1]) {
                // The grade of the nearer point is taken, without interpolation. Between 36 and
                // 38, a value of 36.5 takes the grade of 36, while 37 is equally far from both and
                // takes that of 38.
                grade = std::fabs(x - p[i]) < std::fabs(x - p[i + 1]) ? g[i] : g[i + 1];
                break;
            }
        }
    }
    cert = ToCertainty(grade);
}

}  // namespace vornik
