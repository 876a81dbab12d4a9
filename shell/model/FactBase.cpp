// The fact base. Facts holds the fact frames in order of last change; AddFact only ever
// changes frames of kind fkFact, and the ".dtb" text is always rebuilt from Facts alone.
#include "shell/model/FactBase.h"

#include <cmath>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/numbers.h"
#include "shell/model/ShellState.h"

using namespace common::literals;

namespace vornik {

namespace {

bool IsGoalFrameName(std::string_view name) { return common::AnsiSameText(name, "цель"_cpv); }

const std::string& FirstValue(const TSlot& s) {
    static const std::string empty;
    return s.Values.empty() ? empty : s.Values.front();
}

// C + N * (1 - C / 100), rounded halves to even. Certainties above 100 (a conclusion may
// confer up to 255) can push the sum outside a byte; it is held to 0..255 instead of wrapping.
std::uint8_t Combine(std::uint8_t c, std::uint8_t n) {
    const double v = c + n * (1.0 - c / 100.0);
    long long r = common::RoundHalfEven(v);
    if (r < 0) r = 0;
    if (r > 255) r = 255;
    return static_cast<std::uint8_t>(r);
}

const char* TypeSuffix(SlotType t) {
    static const std::string numeric = "(численный)"_cp, lingvar = "(лп)"_cp, date = "(дата)"_cp,
                             time = "(время)"_cp;
    switch (t) {
        case stNumeric: return numeric.c_str();
        case stLingvar: return lingvar.c_str();
        case stDate: return date.c_str();
        case stTime: return time.c_str();
        default: return "";
    }
}

}  // namespace

void TBaseOfFacts::AddFactFrame(const std::string& frameName, const std::string& parentName) {
    auto f = state_.NewFrame();
    f->Name = frameName;
    f->Kind = fkFact;
    f->Parent = parentName;
    Facts.Add(std::move(f));
}

void TBaseOfFacts::AddFact(const std::string& frameName, const std::string& slotName, SlotType slotType,
                           const std::string& value, std::uint8_t certainty, bool replace) {
    auto newEntry = [&] {
        auto s = state_.NewSlot();
        s->Name = slotName;
        s->SlotType = slotType;
        s->Certainty = certainty;
        s->Remembered = replace;
        s->Values.push_back(value);
        return s;
    };
    bool seen = false;
    for (int i = 0; i < Facts.Count(); ++i) {
        TFrame* f = Facts.Items(i);
        if (!f || f->Kind != fkFact || !common::AnsiSameText(f->Name, frameName)) continue;
        seen = true;
        TSlotList& slots = f->Slots;
        if (IsGoalFrameName(f->Name)) {
            // Solutions keep their history: a new entry unless the last one says the same.
            const TSlot* last = nullptr;
            for (const auto& s : slots)
                if (common::AnsiSameText(s->Name, slotName) && s->SlotType == slotType) last = s.get();
            if (last && common::AnsiSameText(FirstValue(*last), value) && last->Certainty == certainty) continue;
            slots.Add(newEntry());
            Facts.MoveToEnd(i);
            return;
        }
        TSlot* same = nullptr;
        int lastEarlier = -1;
        for (int k = 0; k < slots.Count(); ++k) {
            TSlot* s = slots.Items(k);
            if (!common::AnsiSameText(s->Name, slotName) || s->SlotType != slotType) continue;
            lastEarlier = k;
            if (!same && common::AnsiSameText(FirstValue(*s), value)) same = s;
        }
        if (same) {
            if (same->Certainty != certainty) {
                same->Certainty = Combine(same->Certainty, certainty);
                Facts.MoveToEnd(i);
            }
            return;
        }
        TSlot* added = slots.Add(newEntry());
        Facts.MoveToEnd(i);
        if (replace && lastEarlier >= 0) {
            if (state_.CurrentSlot == slots.Items(lastEarlier)) state_.CurrentSlot = added;
            slots.Delete(lastEarlier);
        }
        return;
    }
    if (seen) return;  // only a goal frame that already held the same solution

    auto f = state_.NewFrame();
    f->Name = frameName;
    f->Kind = fkFact;
    const TFrameList& frames = state_.KnowledgeBase.Frames;
    for (int k = frames.Count() - 1; k >= 0; --k) {
        const TFrame* kb = frames.Items(k);
        if (kb && kb->Kind == fkClass && common::AnsiSameText(kb->Name, frameName)) {
            f->Parent = kb->Parent;
            break;
        }
    }
    TFrame* frame = Facts.Add(std::move(f));
    state_.CurrentFrame = frame;
    state_.CurrentSlot = frame->Slots.Add(newEntry());
}

bool TBaseOfFacts::FindFact(std::string_view frameName, std::string_view slotName, std::uint8_t& minCertainty,
                            SlotType& slotType, std::string& value) const {
    bool found = false;
    for (const auto& f : Facts) {
        if (!f || !common::AnsiSameText(f->Name, frameName)) continue;
        for (const auto& s : f->Slots) {
            if (s->Certainty >= minCertainty && common::AnsiSameText(s->Name, slotName)) {
                minCertainty = s->Certainty;
                slotType = s->SlotType;
                value = FirstValue(*s);
                found = true;
                break;
            }
        }
    }
    return found;
}

// One frame as the fact file holds it; a frame without a name stands under the frame at the
// bottom of the current context's stack.
void TBaseOfFacts::AppendFrame(std::string& out, const TFrame& f) const {
    out += "Frame=";
    if (!f.Name.empty() || !Context || Context->FrameStack.empty()) out += f.Name;
    else out += Context->FrameStack.back();
    out += " (";
    out += f.Date;
    out += ',';
    out += f.Time;
    out += ")\r\n";
    for (const auto& s : f.Slots) {
        out += "  ";
        out += s->Name;
        out += TypeSuffix(s->SlotType);
        out += ":(";
        out += FirstValue(*s);
        out += ") ";
        out += std::to_string(static_cast<unsigned>(s->Certainty));
        out += " (";
        out += s->Date;
        out += ',';
        out += s->Time;
        out += ")\r\n";
    }
    out += "EndF\r\n";
}

std::string TBaseOfFacts::FactsText() const {
    std::size_t size = 0;
    for (const auto& f : Facts) {
        size += f->Name.size() + f->Date.size() + f->Time.size() + 20;
        for (const auto& s : f->Slots) size += s->Name.size() + FirstValue(*s).size() + s->Date.size() + s->Time.size() + 32;
    }
    std::string out;
    out.reserve(size);
    for (const auto& f : Facts) AppendFrame(out, *f);
    return out;
}

std::vector<std::string> TBaseOfFacts::ViewerLines() const {
    std::string text;
    for (const auto& f : Facts)
        if (f->Kind == fkFact) AppendFrame(text, *f);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void TBaseOfFacts::SaveFacts() const {
    // Without a knowledge base file there is no companion to mirror the facts into.
    if (state_.KBFileName.empty()) return;
    // The rename alone keeps the old or the new file whole; a flush to disk after every
    // change would make each step of a consultation wait for the disk.
    common::WriteFileSafely(FactFileName(state_.KBFileName), FactsText(), false);
}

void TBaseOfFacts::ClearFacts() {
    state_.ForgetCurrent();
    Facts.Clear();
    state_.UI.ClearSolutions();
    SaveFacts();
}

}  // namespace vornik
