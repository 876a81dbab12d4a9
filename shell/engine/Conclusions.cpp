// SPDX-License-Identifier: GPL-3.0-or-later
// The conclusions of a proved rule and the frame listing.
#include "shell/engine/Engine.h"

#include "common/numbers.h"
#include "common/text.h"
#include "shell/engine/EngineDetail.h"

namespace vornik {

namespace {

// The trace line of a conclusion and the value of an expression are made outside the frame of
// ExecuteConclusion, which a chain of "go" holds once a level on the machine stack.
[[gnu::noinline]] void TraceConclusion(IShellUI& ui, const TDo& conclusion, bool assign) {
    const std::string& op = conclusion.Operation;
    // "eq" is shown as "=", so both spellings of an assignment read the same in the trace; other
    // operations are printed as written.
    ui.AddTraceLine("     доказывается заключение "_cp + conclusion.Subject + (assign ? " = " : " " + op + " ") +
                    conclusion.Value);
}

[[gnu::noinline]] void EvaluateConclusion(TExpress& express, IShellUI& ui, const common::Locale& locale,
                                          const TDo& conclusion, bool traced, std::string& v) {
    // The number is formatted in the same locale that DeleteFact and the numeric conditions use to
    // read stored values back, so a computed value can be compared later.
    v = common::FormatFixed(express.Evaluate(conclusion.Value), 10, 4, locale);
    if (traced) ui.AddTraceLine("      получено значение выражения "_cp + v);
}

// Kept out of line for the same reason as the two helpers above: the temporaries of the message
// take no room in ExecuteConclusion's frame.
[[gnu::noinline]] void ShowNotOpened(IShellUI& ui, const std::string& v) {
    ui.ShowMessage("Ошибка: не удалось открыть "_cp + v);
}

}  // namespace

// Returns the value text: as written, as the formatted result of an expression, or, for "fr", as
// the name put in quotes by ListFrame. The assignment, "ex", "ms" and "fr" set cert; "gr", "dl",
// "go" and an operation that matches no branch leave the caller's certainty as it was.
std::string TEngine::ExecuteConclusion(TDo& conclusion, int runningCertainty, std::uint8_t& cert) {
    IShellUI& ui = State.UI;
    const std::string& op = conclusion.Operation;
    const bool assign = op == "=" || common::AnsiSameText(op, "eq");
    if (traceShown_) TraceConclusion(ui, conclusion, assign);
    std::string v = conclusion.Value;
    if (TExpress::IsExpression(conclusion.Value)) EvaluateConclusion(Express, ui, State.Locale, conclusion, traceShown_, v);
    std::string f, s;
    Frame_Slot(conclusion.Subject, f, s);
    if (assign) {
        Establish(conclusion, f, s, v, runningCertainty, cert);
    } else if (op == "ex") {
        cert = 100;
        if (!ui.OpenDocument(v)) ShowNotOpened(ui, v);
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

// The certainty of the new fact is the running certainty of the rule scaled by the conclusion's
// own: 80 with 90 gives 72. A half goes to the even neighbour, so 25 with 50 is 12.5 and becomes
// 12. A frame or slot the knowledge base lacks ends the work with a message before a fact is
// written.
[[gnu::noinline]] void TEngine::Establish(const TDo& conclusion, const std::string& f, const std::string& s, const std::string& v,
                        int runningCertainty, std::uint8_t& cert) {
    IShellUI& ui = State.UI;
    const long long scaled = common::RoundHalfEven(runningCertainty * static_cast<double>(conclusion.Certainty) / 100.0);
    // Set ahead of the lookups, so the caller gets a certainty on the early returns too.
    cert = ToCertainty(scaled);
    std::string ff = f;
    if (ff.empty()) {
        std::string resolved;
        TSlot* goalSlot = nullptr;
        // A subject written without a frame belongs to the goal frame if that frame has the slot,
        // otherwise to the frame on top of the context.
        if (FindSlotInFrame("Цель"_cp, s, false, resolved, goalSlot)) {
            State.CurrentSlot = goalSlot;
            ff = "Цель"_cp;
        } else {
            ff = Top(Context());
        }
    }
    const bool replace = ff != "цель"_cpv;
    TFrameList& frames = State.KnowledgeBase.Frames;
    // Frame and slot are looked up in the knowledge base and not among the facts, because the
    // declared slot supplies the type AddFact needs.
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
    // AddFact receives this record by address and it is handed on to the explanation below, so it
    // must outlive both calls.
    TFactChange change;
    State.FactBase.AddFact(ff, s, slot->SlotType, v, cert, replace, &change);
    State.FactBase.MarkChanged();
    std::string line;
    const std::string number = std::to_string(cert);
    // The fixed parts take 21 bytes in cp1251 (3, 16 and 2), so the extra 32 lets the line be
    // built with one allocation.
    line.reserve(conclusion.Subject.size() + v.size() + number.size() + 32);
    line.append(conclusion.Subject).append(" = ").append(v).append(" с уверенностью "_cpv).append(number).append(" %");
    ui.AddSolutionLine(line);
    explain_.Established(conclusion, ff, s, v, runningCertainty, cert, change);
}

// Facts are searched before the knowledge base, so a frame present in both is shown with its
// current facts. Both searches take the name in lower case.
[[gnu::noinline]] void TEngine::ListFrame(std::string& v) {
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
    // The quotes go on last, since the message above needs the plain name; ExecuteConclusion
    // returns the quoted text.
    v = "\"" + v + "\"";
}

// Removes at most one entry, the first that matches. The argument may be a slot, "slot=value" or
// "frame.slot=value"; without a frame the one on top of the context is used.
[[gnu::noinline]] void TEngine::DeleteFact(const std::string& v) {
    std::string ff = Top(Context());
    std::string ss, vv;
    const std::size_t eq = v.find('='), dot = v.find('.');
    if (dot == std::string::npos && eq == std::string::npos) {
        ss = v;
    } else if (eq != std::string::npos && (dot == std::string::npos || dot > eq)) {
        // A dot after the equals sign is part of the value: "temp=38.5" has "=" at 4 and "." at 7,
        // so the slot is "temp" and the value "38.5".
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
            // Without a value the slot name alone decides, whatever the type. With one, symbolic
            // slots are compared as text and numeric slots as numbers, so a different spelling of
            // the same number still matches; slots of other types do not match.
            bool match = vv.empty();
            if (!match && e->SlotType == stSymbolic && !isNum) match = common::AnsiSameText(FirstValue(*e), vv);
            if (!match && e->SlotType == stNumeric && isNum) {
                double stored = 0;
                match = common::TryStrToFloat(FirstValue(*e), State.Locale, stored) && stored == number;
            }
            if (match) {
                // The removal itself is not saved (the file keeps the entry until the next
                // change), so the file is brought up to the changes before it first.
                State.FactBase.FlushFacts();
                State.CurrentSlot = nullptr;  // the entry it names is about to go
                frame->Slots.Delete(i);
                removed = true;
                // Deleting shifts the entries behind index i, so the scan must not go on with it.
                break;
            }
        }
    }
    const std::string what = ff + "." + ss + "=" + vv;
    State.UI.ShowMessage(removed ? "Удален "_cp + what : "Для удаления не найден "_cp + what);
}

void TEngine::GoRule(const std::string& v) {
    // The rule name is what follows the first space of the value; the word before it is not
    // checked.
    const std::string name = TextBetween(" ", "\r", v);
    const TRuleList& rules = State.KnowledgeBase.Rules;
    // The index is rebuilt when it no longer fits the rule list, as FindRule would otherwise
    // search by outdated positions.
    if (!index_->Fits(rules)) index_->Build(rules);
    const int ri = index_->FindRule(rules, name);
    if (ri < 0) {
        State.UI.ShowMessage("Для запуска не найдено правило "_cp + name + "!");
        return;
    }
    // A rule that runs itself again and again is held by the step budget like any proof.
    CountStep();
    // Certainty and value of the started rule stay in these locals, so "go" passes neither back to
    // the conclusion that ran it.
    std::uint8_t cert = 0;
    std::string value;
    ProveRule(*State.KnowledgeBase.Rules.Items(ri), std::string(), std::string(), cert, value);
}

// Builds a header, one line for each slot and a closing "EndF". A slot "temp" with value 38 and
// certainty 90 gives "temp:(38) 90"; template frames also carry date and time, on the header and
// on each slot.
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
