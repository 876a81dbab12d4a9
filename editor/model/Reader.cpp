// SPDX-License-Identifier: GPL-3.0-or-later
// Every line is classified by a fixed sequence of substring tests on its Latin-upper-cased
// form; the first test that matches decides the line, and no line stops the reading.
#include "editor/model/Reader.h"

#include <algorithm>

#include "common/cp1251.h"
#include "common/text.h"

namespace brenmar {

using namespace common::literals;
using common::Contains;
using common::Pos;

namespace {

// Which counting rule applies is decided by the whole line read from the text, so the pieces
// of a long line are read whole as well.
enum class Width { Byte, Whole };

Width WidthOf(std::string_view line) { return line.size() <= 255 ? Width::Byte : Width::Whole; }

std::string Field(Width width, long long from, std::string_view delim, std::string_view line);

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanksAndTabs(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankOrTab(s[b])) ++b;
    while (e > b && IsBlankOrTab(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// The text of the group that opens at the first open character and closes at the first close
// character after it (or at the end of the line), and the line with that group replaced by a
// blank. A closer standing before the opener does not close it, and the blank keeps the pieces
// on either side from joining into a keyword, so the line the writer makes reads the same.
std::string TakeGroup(std::string& s, char open, char close) {
    const std::size_t o = s.find(open);
    const std::size_t c = s.find(close, o + 1);
    const std::size_t end = c == std::string::npos ? s.size() : c;
    std::string text = TrimBlanksAndTabs(std::string_view(s).substr(o + 1, end - o - 1));
    s.replace(o, (c == std::string::npos ? s.size() : c + 1) - o, " ");
    return text;
}

void AppendGroupText(std::string& to, const std::string& text) {
    if (text.empty()) return;
    if (!to.empty()) to += ' ';
    to += text;
}

// The type word runs from the first "(" to the first ")" after it, as the shell reads it: a ")"
// in the slot name before the group must not stretch the word to the end of the line, or a
// typed slot whose name holds one would come back symbolic after a save.
std::string TypeWord(std::string_view s) {
    const std::size_t open = s.find('(');
    const std::size_t close = s.find(')', open + 1);
    return TrimBlanksAndTabs(s.substr(open + 1, close == std::string_view::npos ? s.npos : close - open - 1));
}

void ReadSlotType(EditorState& state, TSlot& slot, const std::string& word) {
    if (word == "символьный"_cpv) slot.SlotType = stSymbolic;
    else if (word == "численный"_cpv) slot.SlotType = stNumeric;
    else if (word == "лп"_cpv) {
        slot.SlotType = stLingvar;
        state.HasLingvarSlots = true;
    }
}

// The value part of a slot line: the text from its first "(" up to the first ")" after it, or,
// when a ";" follows that "(", the menu entries between the semicolons, the last one ending at
// the first ")" after it. Each piece is searched after the one before, so no entry holds a ";"
// and what the writer makes of the slot reads back the same.
void ReadValuePart(EditorState& state, TSlot& slot, std::string_view tail) {
    const std::size_t open = tail.find('(');
    const std::size_t from = open == std::string_view::npos ? 0 : open + 1;
    auto upToClose = [&](std::size_t at) {
        const std::size_t close = tail.find(')', at);
        return TrimBlanksAndTabs(tail.substr(at, close == std::string_view::npos ? tail.npos : close - at));
    };
    std::size_t semi = tail.find(';', from);
    if (semi == std::string_view::npos) {
        slot.Value = upToClose(from);
        return;
    }
    std::size_t at = from;
    for (; semi != std::string_view::npos; at = semi + 1, semi = tail.find(';', at))
        InsertValue(state.UI, slot, slot.ValueCount + 1, TrimBlanksAndTabs(tail.substr(at, semi - at)));
    const bool full = slot.ValueCount >= TSlot::MaxValues;
    InsertValue(state.UI, slot, slot.ValueCount + 1, upToClose(at));
    // Entries past the limit are dropped; the one kept last is then the menu's last entry and
    // ends, as a last entry does, before its first ")".
    if (full) {
        std::string& last = slot.Values(slot.ValueCount);
        last = TrimBlanksAndTabs(std::string_view(last).substr(0, last.find(')')));
    }
}

void ReadSlotLine(EditorState& state, const std::string& line) {
    auto slot = std::make_shared<TSlot>();
    slot->Certainty = 100;
    state.CurrentSlot = slot;
    state.CurrentFrame->Slots.push_back(slot);

    const Width w = WidthOf(line);
    std::string s = line;
    // Every question group goes into the question and every comment-file group into the comment
    // file, so no name keeps a bracket that would open a group when the slot is written.
    while (Contains(s, '[')) AppendGroupText(slot->Question, TakeGroup(s, '[', ']'));
    while (Contains(s, '{')) AppendGroupText(slot->CommentFile, TakeGroup(s, '{', '}'));
    const bool colon = Contains(s, ':'), bracket = Contains(s, '(');
    if (!colon && !bracket) {
        slot->Name = Field(w, 1, kEndOfLine, s);
    } else if (!bracket) {
        slot->Name = Field(w, 1, ":", s);
    } else if (!colon) {
        slot->Name = Field(w, 1, "(", s);
        ReadSlotType(state, *slot, TypeWord(s));
    } else {
        std::string head = Field(w, 1, ":", s);
        std::string tail = Field(w, static_cast<long long>(Pos(':', s)) + 1, kEndOfLine, s);
        if (!Contains(head, '(')) {
            slot->Name = head;
        } else {
            slot->Name = Field(w, 1, "(", head);
            ReadSlotType(state, *slot, TypeWord(head));
        }
        ReadValuePart(state, *slot, tail);
    }
}

void StartFrame(EditorState& state, const std::string& line) {
    auto frame = std::make_shared<TFrame>();
    // The kind group stands before the "=" that starts the name, so a name may hold brackets.
    const std::string head = line.substr(0, line.find('='));
    if (Contains(head, '(')) {
        std::string word = GetField(static_cast<long long>(Pos('(', head)) + 1, ")", head);
        if (word == "экземпляр"_cpv) frame->Kind = fkInstance;
        else if (word == "шаблон"_cpv) frame->Kind = fkTemplate;
    }
    frame->Name = GetField(static_cast<long long>(Pos('=', line)) + 1, kEndOfLine, line);
    state.CurrentFrame = std::move(frame);
}

// The relation runs to the first "(", the subject from there to the first ";" after it, the
// value from that ";" to the last ")" after it and the certainty follows that ")", as the shell
// reads them; a value may hold brackets of its own. A missing delimiter runs its piece to the end.
void ReadRuleLine(EditorState& state, const std::string& line, bool conclusion) {
    auto item = std::make_shared<TIf>();
    const std::string_view l(line);
    const std::size_t open = l.find('(');
    const std::size_t subjectFrom = open == std::string_view::npos ? 0 : open + 1;
    const std::size_t semi = l.find(';', subjectFrom);
    const std::size_t valueFrom = semi == std::string_view::npos ? 0 : semi + 1;
    std::size_t close = l.rfind(')');
    if (close != std::string_view::npos && close < valueFrom) close = std::string_view::npos;
    // Cut to its width first and trimmed again, so a blank at the cut is not kept.
    item->SetRelation(TrimBlanksAndTabs(
        common::AsciiUpperCase(TrimBlanksAndTabs(l.substr(0, open))).substr(0, TIf::MaxRelation)));
    item->Subject = TrimBlanksAndTabs(l.substr(subjectFrom, semi == std::string_view::npos ? l.npos : semi - subjectFrom));
    item->Value = TrimBlanksAndTabs(l.substr(valueFrom, close == std::string_view::npos ? l.npos : close - valueFrom));
    const std::string certainty = close == std::string_view::npos ? std::string() : TrimBlanksAndTabs(l.substr(close + 1));
    if (!certainty.empty()) item->Certainty = LowByteOfNumber(certainty, item->Certainty);
    (conclusion ? state.CurrentRule->Conclusions : state.CurrentRule->Conditions).push_back(std::move(item));
}

}  // namespace

std::string GetField(long long from, std::string_view delim, std::string_view line) {
    return Field(WidthOf(line), from, delim, line);
}

namespace {

std::string Field(Width width, long long from, std::string_view delim, std::string_view line) {
    const long long length = static_cast<long long>(line.size());
    const long long p = static_cast<long long>(Pos(delim, line));
    long long start, count;
    if (width == Width::Byte && line.size() <= 255) {
        // Positions and lengths wrap in 8 bits; a delimiter before the start gives a "negative"
        // length that wraps to one running past the end of the line.
        const auto from8 = static_cast<std::uint8_t>(from);
        const auto p8 = static_cast<std::uint8_t>(p);
        start = from8;
        count = p8 != 0 ? static_cast<std::uint8_t>(p8 - from8) : static_cast<std::uint8_t>(length + 1 - from8);
    } else {
        start = from;
        count = (p != 0 && p >= from) ? p - from : length + 1 - from;
    }
    return TrimBlanksAndTabs(common::Copy(line, start, count));
}

}  // namespace

std::uint8_t LowByteOfNumber(std::string_view text, std::uint8_t fallback) {
    std::size_t i = 0;
    while (i < text.size() && common::IsBlankOrControl(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return fallback;
    unsigned value = 0;  // modulo 256 all along: the low 8 bits of any length of digits
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFF;
    if (negative) value = (256 - value) & 0xFF;
    return static_cast<std::uint8_t>(value);
}

void LoadBase(EditorState& state, const std::vector<std::string>& lines) {
    state.Frames.clear();
    state.Rules.clear();
    state.Lingvars.clear();
    state.Sources.clear();
    state.Comments.clear();
    state.CurrentLingv.reset();
    state.CurrentTerm.reset();
    bool inFrame = false, inConclusions = false;

    for (const std::string& line : lines) {
        // A line of blanks and control characters only is an empty line, not a slot or an item.
        if (std::all_of(line.begin(), line.end(), common::IsBlankOrControl)) continue;
        const std::string u = common::AsciiUpperCase(line);
        if (Contains(u, "TITLE")) {
            state.KBTitle = GetField(static_cast<long long>(Pos('=', line)) + 1, kEndOfLine, line);
        } else if (Contains(u, "COMPANY")) {
            state.KBCompany = GetField(static_cast<long long>(Pos('=', line)) + 1, kEndOfLine, line);
        } else if (Contains(u, "FRAME")) {
            StartFrame(state, line);
            inFrame = true;
        } else if (Contains(u, "ENDF")) {
            inFrame = false;
            state.Frames.push_back(state.CurrentFrame);
        } else if (Contains(u, "SOURCE")) {
            // A source block is built like a frame; its closing line decides its list.
            StartFrame(state, line);
            inFrame = true;
        } else if (Contains(u, "ENDS")) {
            inFrame = false;
            state.Sources.push_back(state.CurrentFrame);
        } else if (inFrame) {
            const bool parent = Contains(u, "PARENT"), owner = Contains(u, "OWNER");
            if (parent) state.CurrentFrame->Parent = GetField(static_cast<long long>(Pos(':', line)) + 1, kEndOfLine, line);
            if (owner) state.CurrentFrame->Owner = GetField(static_cast<long long>(Pos(':', line)) + 1, kEndOfLine, line);
            if (!parent && !owner) ReadSlotLine(state, line);
        } else if (Contains(u, "RULE ")) {
            auto rule = std::make_shared<TRule>();
            rule->Number = LowByteOfNumber(GetField(static_cast<long long>(Pos('E', u)) + 1, kEndOfLine, line), 0);
            state.CurrentRule = std::move(rule);
            inConclusions = false;
        } else if (Contains(u, "//")) {
            std::string key = state.Rules.empty() ? "f" + std::to_string(state.Frames.size())
                                                  : "r" + std::to_string(state.Rules.size());
            state.Comments.push_back(key + "=" + line);
        } else if (Contains(u, "ENDR")) {
            state.Rules.push_back(state.CurrentRule);
        } else if (Contains(u, "DO")) {
            inConclusions = true;
        } else {
            ReadRuleLine(state, line, inConclusions);
        }
    }
}

}  // namespace brenmar
