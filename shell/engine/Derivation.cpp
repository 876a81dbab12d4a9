// The value of a frame.slot: facts, defaults, rules, databases, inheritance, questions.
#include "shell/engine/Engine.h"

#include "common/numbers.h"
#include "common/text.h"
#include "shell/engine/EngineDetail.h"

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
                const TExplain::Source source = produced ? TExplain::Source::Fact : TExplain::Source::Default;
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
                    explain_.Found(source, f, slotName, value, cert);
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
                explain_.FoundByRule(f, slotName, value, cert);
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
                TExplain::Question asked(explain_, *t);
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
            explain_.Found(value == valueFilter && !value.empty() ? TExplain::Source::DatabaseTemplate
                                                                  : TExplain::Source::Database,
                           f, slotName, value, cert, valueFilter);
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
            explain_.Found(TExplain::Source::Single, f, slotName, k->Values.front(), cert);
            return k->SlotType == stNumeric ? std::string(kNumberMarker) + k->Values.front() : k->Values.front();
        }
        TExplain::Question asked(explain_, f, *k);
        std::string answer = AskSlotValue(*k, f, k->Remembered, cert);
        explain_.Answered(State.FactBase, f, *k, answer, cert);
        return answer;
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

}  // namespace vornik
