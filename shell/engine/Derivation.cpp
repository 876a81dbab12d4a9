// SPDX-License-Identifier: GPL-3.0-or-later
// The value of a frame.slot: facts, defaults, rules, databases, inheritance, questions.
#include "shell/engine/Engine.h"

#include <iterator>
#include <memory>
#include <unordered_set>

#include "common/numbers.h"
#include "common/text.h"
#include "shell/engine/EngineDetail.h"
#include "shell/engine/TypedNumber.h"

namespace vornik {

// The frames of FrameStack from entry 1 down, until one gives a value. Deep proofs repeat the
// same names many times over. A name whose derivation found nothing is not derived again in the
// same walk: when that derivation changed nothing but entry 0 and CurrentFrame its effects are
// replayed, so the result is exactly that of trying every entry; otherwise (it asked, proved or
// wrote) repeating it would only ask and prove the same again, once per copy of the name, which
// multiplies at every level of a deep proof.
std::string TEngine::DeriveInOuterFrames(const std::string& slotName, const std::string& valueFilter,
                                         std::uint8_t& cert, TSlot*& slotObj) {
    tcontext& c = Context();
    // What one derivation that found nothing left behind: whether it was inert, whether it moved
    // CurrentFrame, and where CurrentFrame stood afterwards. That is what a later copy of the name
    // needs for its replay.
    struct Tried {
        std::string name;
        bool inert;
        bool visited;
        TFrame* frame;
    };
    std::vector<Tried> tried;
    std::string value;
    // One entry of the given name; false when its derivation gave a value.
    auto tryEntry = [&](const std::string& name) {
        auto same = std::find_if(tried.begin(), tried.end(), [&](const Tried& t) { return t.name == name; });
        // A repeated name is answered from the record. Derive would have put the name into entry
        // 0, so that is done here too, and CurrentFrame moves only if the recorded derivation
        // visited a frame. A name that was not inert gets just its entry 0 back.
        if (same != tried.end()) {
            Top(c) = name;
            if (same->inert && same->visited) State.CurrentFrame = same->frame;
            return true;
        }
        // Derive reports nothing about its side effects, so they are detected by comparing these
        // counters and copies with their state after the call.
        const auto effects = effects_, visits = visits_;
        const std::uint8_t certBefore = cert;
        TSlot* const slotBefore = slotObj;
        Derive(name, slotName, valueFilter, cert, slotObj, value);
        // An empty value means not found. On success cert and slotObj already describe the value,
        // and the walk has to stop before another entry overwrites them.
        if (!value.empty()) return false;
        const bool inert = effects == effects_ && cert == certBefore && slotObj == slotBefore;
        // After a derivation that did something, the inert ones are tried again: what they look
        // at may have changed.
        if (!inert) tried.erase(std::remove_if(tried.begin(), tried.end(), [](const Tried& t) { return t.inert; }), tried.end());
        // Pushed after the erase above, so this name stays recorded even when it was not inert.
        // With the entries A, B, A, where A is inert and B asked something, B drops A's record and
        // the second A is derived afresh, while a second B would not be.
        tried.push_back({name, inert, visits != visits_, State.CurrentFrame});
        return true;
    };
    if (outer_->Describes(c)) {
        // The entries after the first of a run repeat a name just tried: one replay stands for
        // all of them, since replaying a name twice leaves what replaying it once leaves.
        for (std::size_t r = outer_->runs.size(); r > 0; --r) {
            // A copy, because a nested proof may change the stack and its runs while this name is
            // still in use.
            const std::string name = outer_->runs[r - 1].name;
            const std::size_t count = outer_->runs[r - 1].count;
            if (!tryEntry(name)) break;
            // The first call has put the name into tried, so this one can only replay. A run of
            // five equal entries costs at most one derivation and one replay.
            if (count > 1) tryEntry(name);
        }
        return value;
    }
    // Starts at 1 because entry 0 is the working entry that each derivation overwrites.
    for (std::size_t i = 1; i < c.FrameStack.size(); ++i) {
        const std::string name = c.FrameStack[i];
        if (!tryEntry(name)) break;
    }
    return value;
}

// Passes a slot name to ClimbFrames, so this search does a real climb every time; remembered
// climbs serve just the calls without a slot.
bool TEngine::FindSlotInFrame(const std::string& frameName, const std::string& slotName, bool inherit,
                              std::string& resolvedName, TSlot*& slotObj) {
    return ClimbFrames(frameName, &slotName, inherit, resolvedName, slotObj);
}

// Climbs from the frame's binding, if it has one, and then from the frame itself, through the
// parents when inherit is set. CurrentFrame is left at the last frame visited, found or not. With
// a null slotName the result is always false and the call is made for its effects: CurrentFrame,
// resolvedName and visits_.
bool TEngine::ClimbFrames(const std::string& frameName, const std::string* slotName, bool inherit,
                          std::string& resolvedName, TSlot*& slotObj) {
    const TFrameList& frames = State.KnowledgeBase.Frames;
    const std::deque<TBinding>& bindings = State.KnowledgeBase.Bindings;
    if (!slotName) {
        index_->Index(frames);
        if (const RuleIndex::Climb* known = index_->FindClimb(frameName, inherit, bindings)) {
            resolvedName = known->resolved;
            // A climb that met no known frame never touched CurrentFrame, so its replay must not
            // either. visits_ grows by the original number, so that DeriveInOuterFrames sees a
            // remembered climb exactly as it would a real one.
            if (known->visits) {
                State.CurrentFrame = known->last;
                visits_ += known->visits;
            }
            return false;
        }
    }
    const unsigned long long visitsBefore = visits_;
    TFrame* const currentBefore = State.CurrentFrame;
    const std::string name = slotName ? std::string() : frameName;  // frameName may be resolvedName
    resolvedName = frameName;
    const std::string bound = State.KnowledgeBase.FindBinding(frameName);
    std::string_view cur = frameName;
    // The bound name is reported as resolvedName even when the slot is then found by the second
    // climb, from frameName. Callers use it as the name under which to ask and store.
    if (!bound.empty()) {
        resolvedName = bound;
        cur = bound;
    }
    // Names are viewed where they live: the caller's, the binding's, a frame's parent.
    auto climb = [&](std::string_view name) {
        // A cycle of parents stops at a frame seen before. Short climbs, nearly all of them,
        // compare with the few frames seen; long ones keep them in a hash set.
        const TFrame* near[8];
        std::size_t nearCount = 0;
        std::unordered_set<const TFrame*> far;
        // Records the frame and tells whether this climb has already met it. The first eight go
        // into the array; the ninth copies those eight into the set and is added there, after
        // which the array is no longer consulted.
        auto seenBefore = [&](const TFrame* fr) {
            if (nearCount < std::size(near)) {
                if (std::find(near, near + nearCount, fr) != near + nearCount) return true;
                near[nearCount++] = fr;
                return false;
            }
            if (far.empty()) far.insert(near, near + nearCount);
            return !far.insert(fr).second;
        };
        int fi = -1;
        while (!name.empty() && (fi = index_->FindFrame(frames, name)) >= 0) {
            TFrame* fr = frames.Items(fi);
            // Checked before CurrentFrame moves: with A the parent of B and B the parent of A, a
            // climb from A visits A and B, then stops with CurrentFrame at B and two visits
            // counted.
            if (seenBefore(fr)) break;
            State.CurrentFrame = fr;
            ++visits_;
            const int si = slotName ? index_->FindSlot(*fr, *slotName, 0) : -1;
            if (si >= 0) {
                // slotObj is written on a hit and at no other point, so a failed climb leaves the
                // caller's pointer as it was. The inertness test in DeriveInOuterFrames relies on
                // this.
                slotObj = fr->Slots.Items(si);
                return true;
            }
            // Without inherit the name becomes empty and the loop ends after one frame. The view
            // points into the frame's own Parent, so frames must not be altered during a climb.
            name = inherit ? std::string_view(fr->Parent) : std::string_view();
        }
        return false;
    };
    if (climb(cur)) return true;
    // Without a binding the second climb would visit the same frames to the same end.
    if (cur != frameName && climb(frameName)) return true;
    if (!slotName) {
        const unsigned long long visited = visits_ - visitsBefore;
        // The result depends on the bindings, so their count and the address of the first one are
        // kept with it for FindClimb to compare. When nothing was visited the frame kept is the
        // one from before the climb.
        index_->KeepClimb({name, inherit, bindings.size(), bindings.empty() ? nullptr : &bindings.front(), resolvedName,
                           visited ? State.CurrentFrame : currentBefore, visited});
    }
    return false;
}

// Returns the value as a string for callers that need no buffer of their own. Empty means not
// found, and a numeric value carries kNumberMarker in front.
std::string TEngine::DeriveSlotValue(const std::string& frameName, const std::string& slotName,
                                     const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj) {
    std::string value;
    Derive(frameName, slotName, valueFilter, cert, slotObj, value);
    return value;
}

void TEngine::Derive(const std::string& frameName, const std::string& slotName, const std::string& valueFilter,
                     std::uint8_t& cert, TSlot*& slotObj, std::string& value) {
    EngineDetail::Derivation(*this, frameName, slotName, valueFilter, cert, slotObj, value);
}

// Tries the sources in a fixed order: a fact or default, then the rules, then a database, single
// value or question. The first to give a value ends the derivation, so the user is asked only
// after the stored values and rules have failed.
void EngineDetail::Derivation(TEngine& e, const std::string& frameName, const std::string& slotName,
                              const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj, std::string& value) {
    std::string f, key;
    if (!DerivationStart(e, frameName, slotName, cert, slotObj, value, f, key)) return;
    // Takes the key off the chain on every way out, including an exception thrown by a proof or a
    // question. A key left behind would make later derivations of the same frame.slot look
    // circular and end without a value.
    struct Marker {
        TEngine::Derivations& derivations;
        int k;
        ~Marker() { derivations.Pop(k); }
    } marker{*e.deriving_, e.deriving_->Push(key)};
    int cursor = 0;
    bool candidate = e.FindFirstRuleFor(f, slotName, valueFilter, cursor);
    while (candidate) {
        // Counted before the proof, so even a rule that fails makes this derivation not inert: its
        // conditions may have asked the user or stored facts.
        ++e.effects_;
        if (e.ProveRule(*e.State.KnowledgeBase.Rules.Items(cursor), f, slotName, cert, value)) {
            AfterProof(e, f, slotName, cert, slotObj, value);
            return;
        }
        candidate = e.FindNextRuleFor(f, slotName, valueFilter, cursor);
    }
    DeriveElsewhere(e, f, slotName, valueFilter, cert, slotObj, value);
}

// Returns true only when the rules should be tried. False covers two outcomes that the caller
// tells apart by value: filled when a fact or default was found, empty when there is nothing to
// derive or the slot is already being derived. On true, f is the frame to use and key is ready to
// be pushed.
bool EngineDetail::DerivationStart(TEngine& e, const std::string& frameName, const std::string& slotName,
                                   std::uint8_t& cert, TSlot*& slotObj, std::string& value, std::string& f,
                                   std::string& key) {
    value.clear();
    if (NothingToDerive(e, frameName, slotName)) return false;
    f = frameName;
    // Must come before the key is built, since it can replace an empty f with entry 0.
    if (StoredValue(e, f, slotName, cert, slotObj, value)) return false;
    return !AlreadyDeriving(e, f, slotName, key);
}

// A short cut for a slot that no rule or frame names: neither a proof nor a question could result.
// It reproduces what the full path would do to entry 0 and CurrentFrame and leaves effects_ alone,
// so the derivation counts as inert.
bool EngineDetail::NothingToDerive(TEngine& e, const std::string& frameName, const std::string& slotName) {
    e.CountStep();
    if (!e.index_->NamesNoSlot(e.State.KnowledgeBase.Rules, e.State.KnowledgeBase.Frames, slotName)) return false;
    tcontext& c = e.Context();
    std::string resolved;
    TSlot* none = nullptr;
    std::string f = frameName;
    if (!f.empty()) {
        Top(c) = f;
    } else {
        // Stands for the goal lookup in StoredValue. No frame has the slot, so that lookup could
        // only fail, move CurrentFrame and fall back to entry 0.
        e.ClimbFrames("Цель"_cp, nullptr, false, resolved, none);
        f = Top(c);
    }
    // A database may still hold a value for a slot that the knowledge base does not name, so the
    // full derivation must run. It repeats the steps above with the same result.
    int source = -1;
    if (e.State.KnowledgeBase.Sources.Find(f, source)) return false;
    // A full derivation climbs from f twice (for a fact, then for a question) to the same end.
    e.ClimbFrames(f, nullptr, true, resolved, none);
    return true;
}

// The frame a derivation names (the goal frame or entry 0 when none), then a fact, or the
// slot's single value as its default.
bool EngineDetail::StoredValue(TEngine& e, std::string& f, const std::string& slotName, std::uint8_t& cert,
                               TSlot*& slotObj, std::string& out) {
    ShellState& State = e.State;
    tcontext& c = e.Context();
    if (!f.empty()) {
        Top(c) = f;
    } else {
        std::string resolved;
        TSlot* goalSlot = nullptr;
        // Looks in the goal frame without its parents. If the slot is there, f stays empty and
        // entry 0 is not touched; AfterProof later turns the empty name back into the goal.
        if (e.FindSlotInFrame("Цель"_cp, slotName, false, resolved, goalSlot)) slotObj = goalSlot;
        else f = Top(c);
    }
    std::string resolved;
    TSlot* k = nullptr;
    if (!e.FindSlotInFrame(f, slotName, true, resolved, k)) return false;
    slotObj = k;
    // A slot that is not remembered is worked out anew each time, so neither its stored fact nor
    // its default is used here.
    if (!k->Remembered) return false;
    SlotType type = stSymbolic;
    std::string value;
    // The lookup works on a copy, so the caller's certainty changes only once a value has really
    // been found.
    std::uint8_t factCert = cert;
    bool produced = State.FactBase.FindFact(f, slotName, factCert, type, value);
    const TExplain::Source source = produced ? TExplain::Source::Fact : TExplain::Source::Default;
    // Exactly one value acts as a default, with the slot's own certainty. Several values are a
    // menu to choose from, and none gives nothing to take.
    if (!produced && k->Values.size() == 1) {
        value = k->Values.front();
        factCert = k->Certainty;
        type = k->SlotType;
        produced = true;
    }
    if (!produced) return false;
    ++e.effects_;
    cert = factCert;
    if (type == stNumeric) value.insert(0, kNumberMarker);
    if (e.traceShown_)
        State.UI.AddTraceLine("     найден факт "_cp + f + "." + slotName + " = " + value + ", KD=" +
                          std::to_string(cert) + "%");
    e.explain_.Found(source, f, slotName, value, cert);
    // Moved last, because the trace line and the explanation above still read value.
    out = std::move(value);
    return true;
}

// The frame part is lowered so that spellings differing in case meet in one key; the slot name is
// used as received.
std::string EngineDetail::DerivingKey(const std::string& f, const std::string& slotName) {
    return Lower(f) + "." + slotName;
}

// Stops circular rules. If a rule for a.x needs b.y and a rule for b.y needs a.x, the second
// request for a.x ends here with no value, and b.y goes on to its other sources.
bool EngineDetail::AlreadyDeriving(TEngine& e, const std::string& f, const std::string& slotName, std::string& key) {
    key = DerivingKey(f, slotName);
    if (!e.deriving_->Contains(key)) return false;
    // This failure depends on what is being derived higher up the chain, not on the name alone, so
    // it must not be recorded as inert.
    ++e.effects_;
    if (e.traceShown_)
        e.State.UI.AddTraceLine("     значение "_cp + f + "." + slotName +
                            " уже выводится выше по цепочке: значение не найдено"_cp);
    return true;
}

void EngineDetail::AfterProof(TEngine& e, const std::string& f, const std::string& slotName, std::uint8_t& cert,
                              TSlot*& slotObj, const std::string& value) {
    ShellState& State = e.State;
    tcontext& c = e.Context();
    std::string ff = f;
    const std::string bound = State.KnowledgeBase.FindBinding(ff);
    if (!bound.empty()) ff = bound;
    if (ff.empty()) ff = e.GoalHasSlot(slotName) ? "Цель"_cp : Top(c).str();
    if (TFrame* fact = State.FactBase.FindFrame(ff)) {
        State.CurrentFrame = fact;
        if (TSlot* entry = State.FactBase.FindEntry(*fact, slotName, cert)) slotObj = entry;
        else State.UI.ShowMessage("Ошибка: не верен найденный факт"_cp);
    } else {
        State.UI.ShowMessage("Ошибка: не верен найденный факт"_cp);
    }
    e.explain_.FoundByRule(f, slotName, value, cert);
}

// No rule gave the value: a database, the slot's single value, or a question.
void EngineDetail::DeriveElsewhere(TEngine& e, std::string& f, const std::string& slotName,
                                   const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj,
                                   std::string& out) {
    out = Elsewhere(e, f, slotName, valueFilter, cert, slotObj);
}

std::string EngineDetail::Elsewhere(TEngine& e, std::string& f, const std::string& slotName,
                                    const std::string& valueFilter, std::uint8_t& cert, TSlot*& slotObj) {
    ShellState& State = e.State;
    int sourceIndex = -1;
    if (State.KnowledgeBase.Sources.Find(f, sourceIndex)) {
        ++e.effects_;
        const int factsBefore = State.FactBase.Facts.Count();
        const DatabaseResult loaded = State.UI.LoadFrameFromDatabase({f, slotName});
        // The frames the loader added are explained as loaded, not as facts found on file.
        for (int i = factsBefore; i < State.FactBase.Facts.Count(); ++i)
            if (const TFrame* added = State.FactBase.Facts.Items(i))
                for (const auto& s : added->Slots)
                    if (!s->Values.empty()) e.explain_.LoadedFromDatabase(added->Name, s->Name, s->Values.front(), f);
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
                TExplain::Question asked(e.explain_, *t);
                if (e.AskAllValues(*t, true, entered)) {
                    cert = ToCertainty(entered);
                    value = valueFilter;
                    State.FactBase.AddFact(f, slotName, stSymbolic, value, cert, replace);
                    State.FactBase.MarkChanged();
                    for (const auto& s : t->Slots) {
                        State.FactBase.AddFact(t->Name, s->Name, stSymbolic, FirstValue(*s), cert, s->Remembered);
                        State.FactBase.MarkChanged();
                    }
                }
            }
            e.explain_.Found(value == valueFilter && !value.empty() ? TExplain::Source::DatabaseTemplate
                                                                    : TExplain::Source::Database,
                             f, slotName, value, cert, valueFilter);
            return value;
        }
    }

    std::string resolved;
    TSlot* k = nullptr;
    if (e.FindSlotInFrame(f, slotName, true, resolved, k)) {
        slotObj = k;
        f = resolved;
        ++e.effects_;
        if (k->Values.size() == 1) {
            cert = 100;
            e.explain_.Found(TExplain::Source::Single, f, slotName, k->Values.front(), cert);
            return k->SlotType == stNumeric ? std::string(kNumberMarker) + k->Values.front() : k->Values.front();
        }
        TExplain::Question asked(e.explain_, f, *k);
        std::string answer = e.AskSlotValue(*k, f, k->Remembered, cert);
        e.explain_.Answered(State.FactBase, f, *k, answer, cert);
        return answer;
    }
    return std::string();
}

// ---------------------------------------------------------------- questions

namespace {

// An answer kept as a fact of full certainty; the fact base is marked changed at once, as after
// every change.
void KeepAnswer(TBaseOfFacts& facts, const std::string& frameName, const std::string& slotName, SlotType type,
                const std::string& value, bool replace) {
    facts.AddFact(frameName, slotName, type, value, 100, replace);
    facts.MarkChanged();
}

// A typed number (of a numeric slot, or given for a linguistic one): kept as a number and
// returned marked as one. A text that is no number is refused with the message: nothing.
std::string KeepTypedNumber(ShellState& state, const TSlot& k, const std::string& frameName, const std::string& text,
                            bool replace, std::uint8_t& cert) {
    if (const std::string error = TypedNumberError(text, state.Locale); !error.empty()) {
        state.UI.ShowMessage(error);
        return std::string();
    }
    cert = 100;
    KeepAnswer(state.FactBase, frameName, k.Name, stNumeric, text, replace);
    return std::string(kNumberMarker) + text;
}

// A typed text of a symbolic slot. A slot named as a class frame becomes the current frame; when
// that class's parent is the frame asked, the answer is bound as an instance of the class and
// gets a fact frame of its own.
std::string KeepTypedText(ShellState& state, const TSlot& k, const std::string& frameName, const std::string& text,
                          bool replace, std::uint8_t& cert) {
    TBaseOfFacts& facts = state.FactBase;
    cert = 100;
    KeepAnswer(facts, frameName, k.Name, stSymbolic, text, replace);
    int fi = -1;
    if (state.KnowledgeBase.Frames.Find(k.Name, fi)) {
        TFrame* instanceClass = state.KnowledgeBase.Frames.Items(fi);
        state.CurrentFrame = instanceClass;
        if (common::AnsiSameText(instanceClass->Parent, frameName)) {
            state.KnowledgeBase.AddBinding(k.Name, text);
            if (!facts.FindFrame(text)) {
                facts.AddFactFrame(text, frameName);
                facts.MarkChanged();
            }
        }
    }
    return text;
}

// A chosen term of a linguistic slot, stored as its typical value, the point of its (first)
// largest grade.
void KeepChosenTerm(ShellState& state, const TSlot& k, const std::string& frameName, const std::string& value,
                    bool replace) {
    const TLingvar* l = nullptr;
    for (const auto& lv : state.KnowledgeBase.Lingvars)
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
        KeepAnswer(state.FactBase, frameName, k.Name, stLingvar, value, replace);
        return;
    }
    std::size_t j = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (term->Grades[i] > term->Grades[j]) j = i;
    KeepAnswer(state.FactBase, frameName, k.Name, stNumeric, common::FloatToStr(l->Points[j], state.Locale), replace);
}

}  // namespace

std::string TEngine::AskSlotValue(TSlot& k, const std::string& frameName, bool replace, std::uint8_t& cert) {
    if (k.SlotType != stSymbolic && k.SlotType != stNumeric && k.SlotType != stLingvar) return std::string();
    tcontext& c = Context();
    ValueQuestion q;
    q.FrameName = frameName;
    q.SlotName = k.Name;
    q.FrameLabel = (frameName.empty() ? (c.FrameStack.empty() ? std::string() : c.FrameStack.back().str()) : frameName) +
                   ", " + k.Name;
    q.SlotType = k.SlotType;
    q.CommentFile = k.CommentFile;
    q.TextComment = common::Contains(k.CommentFile, "txt");
    if (k.SlotType != stNumeric) q.Menu = k.Values;
    auto ask = [&]() {
        ValueAnswer a = State.UI.AskValue(q);
        if (a.Result == DialogResult::Break) State.ContinueInference = false;
        CheckContinue();
        return a;
    };

    if (q.Menu.empty()) {
        // Typed: a number for a numeric slot, a text for a symbolic one; a linguistic slot
        // without terms is not asked.
        if (k.SlotType == stLingvar) return std::string();
        q.Caption = "ВВОД ЗНАЧЕНИЯ"_cp;
        q.Prompt = k.Question.empty() ? "ВВЕДИТЕ ЗНАЧЕНИЕ:"_cp : k.Question.str();
        q.NumericInput = k.SlotType == stNumeric;
        const ValueAnswer a = ask();
        if (a.Result != DialogResult::Ok) return std::string();
        if (k.SlotType == stNumeric) return KeepTypedNumber(State, k, frameName, a.Typed, replace, cert);
        return KeepTypedText(State, k, frameName, a.Typed, replace, cert);
    }

    // Chosen from the menu, a menu of one entry without asking; a linguistic slot may be given
    // a number instead of a term.
    q.Caption = "ВЫБОР ЗНАЧЕНИЯ"_cp;
    q.Prompt = k.Question.empty() ? "ВЫБЕРИТЕ ЗНАЧЕНИЕ:"_cp : k.Question.str();
    q.NumberAllowed = k.SlotType == stLingvar;
    int chosen = 0;
    std::string typed;
    if (q.Menu.size() > 1) {
        const ValueAnswer a = ask();
        if (a.Result != DialogResult::Ok) return std::string();
        chosen = a.Chosen;
        if (k.SlotType == stLingvar) typed = a.Typed;
        if (typed.empty() && (chosen < 0 || chosen >= static_cast<int>(q.Menu.size()))) return std::string();
    }
    if (!typed.empty()) return KeepTypedNumber(State, k, frameName, typed, replace, cert);
    std::string value = q.Menu[static_cast<std::size_t>(chosen)];
    cert = 100;
    if (k.SlotType == stSymbolic) KeepAnswer(State.FactBase, frameName, k.Name, stSymbolic, value, replace);
    else KeepChosenTerm(State, k, frameName, value, replace);
    return value;
}

// Returns false, leaving cert untouched, when the user does not confirm. The certainty is limited
// here only to what an int holds; Elsewhere passes it through ToCertainty before storing it.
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

}  // namespace vornik
