// Every line is classified by a fixed sequence of substring tests on its Latin-upper-cased
// form; the first test that matches decides the line, and no line stops the reading.
#include "editor/model/Reader.h"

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

// Removes the characters from the first open through the first close; nothing when the closer
// is missing or stands before the opener.
void CutGroup(std::string& s, char open, char close) {
    std::size_t o = Pos(open, s), c = Pos(close, s);
    if (o != 0 && c > o) s.erase(o - 1, c - o + 1);
}

// Drops the text up to and including the first ';'.
void CutThroughSemicolon(std::string& s) { s.erase(0, Pos(';', s)); }

void ReadSlotType(EditorState& state, TSlot& slot, const std::string& word) {
    if (word == "символьный"_cpv) slot.SlotType = stSymbolic;
    else if (word == "численный"_cpv) slot.SlotType = stNumeric;
    else if (word == "лп"_cpv) {
        slot.SlotType = stLingvar;
        state.HasLingvarSlots = true;
    }
}

void ReadValuePart(EditorState& state, TSlot& slot, std::string tail, Width w) {
    if (!Contains(tail, ';')) {
        slot.Value = Field(w, static_cast<long long>(Pos('(', tail)) + 1, ")", tail);
        return;
    }
    InsertValue(state.UI, slot, slot.ValueCount + 1, Field(w, static_cast<long long>(Pos('(', tail)) + 1, ";", tail));
    CutThroughSemicolon(tail);
    while (Contains(tail, ';')) {
        InsertValue(state.UI, slot, slot.ValueCount + 1, Field(w, 1, ";", tail));
        CutThroughSemicolon(tail);
    }
    InsertValue(state.UI, slot, slot.ValueCount + 1, Field(w, 1, ")", tail));
}

void ReadSlotLine(EditorState& state, const std::string& line) {
    auto slot = std::make_shared<TSlot>();
    slot->Certainty = 100;
    state.CurrentSlot = slot;
    state.CurrentFrame->Slots.push_back(slot);

    const Width w = WidthOf(line);
    std::string s = line;
    if (Contains(s, '[')) {
        slot->Question = Field(w, static_cast<long long>(Pos('[', s)) + 1, "]", s);
        CutGroup(s, '[', ']');
    }
    if (Contains(s, '{')) {
        slot->CommentFile = Field(w, static_cast<long long>(Pos('{', s)) + 1, "}", s);
        CutGroup(s, '{', '}');
    }
    const bool colon = Contains(s, ':'), bracket = Contains(s, '(');
    if (!colon && !bracket) {
        slot->Name = Field(w, 1, kEndOfLine, s);
    } else if (!bracket) {
        slot->Name = Field(w, 1, ":", s);
    } else if (!colon) {
        slot->Name = Field(w, 1, "(", s);
        ReadSlotType(state, *slot, Field(w, static_cast<long long>(Pos('(', s)) + 1, ")", s));
    } else {
        std::string head = Field(w, 1, ":", s);
        std::string tail = Field(w, static_cast<long long>(Pos(':', s)) + 1, kEndOfLine, s);
        if (!Contains(head, '(')) {
            slot->Name = head;
        } else {
            slot->Name = Field(w, 1, "(", head);
            ReadSlotType(state, *slot, Field(w, static_cast<long long>(Pos('(', head)) + 1, ")", head));
        }
        ReadValuePart(state, *slot, std::move(tail), w);
    }
}

void StartFrame(EditorState& state, const std::string& line) {
    auto frame = std::make_shared<TFrame>();
    if (Contains(line, '(')) {
        std::string word = GetField(static_cast<long long>(Pos('(', line)) + 1, ")", line);
        if (word == "экземпляр"_cpv) frame->Kind = fkInstance;
        else if (word == "шаблон"_cpv) frame->Kind = fkTemplate;
    }
    frame->Name = GetField(static_cast<long long>(Pos('=', line)) + 1, kEndOfLine, line);
    state.CurrentFrame = std::move(frame);
}

void ReadRuleLine(EditorState& state, const std::string& line, bool conclusion) {
    auto item = std::make_shared<TIf>();
    item->SetRelation(common::AsciiUpperCase(GetField(1, "(", line)));
    item->Subject = GetField(static_cast<long long>(Pos('(', line)) + 1, ";", line);
    item->Value = GetField(static_cast<long long>(Pos(';', line)) + 1, ")", line);
    std::string certainty = GetField(static_cast<long long>(Pos(')', line)) + 1, kEndOfLine, line);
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
        if (line.empty()) continue;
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
