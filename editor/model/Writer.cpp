// SPDX-License-Identifier: GPL-3.0-or-later
// Comments go back in the order they were read, each at its position (f0 before the title,
// f(n) after frame or source n, r(n) after rule n); whatever the walk could not place is
// written at the end, so a save never drops a comment line.
#include "editor/model/Writer.h"

#include <filesystem>
#include <vector>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "editor/model/LingvFile.h"

namespace brenmar {

using namespace common::literals;

namespace {

struct Lines {
    const EditorState& state;
    std::vector<std::string> out;
    std::size_t cursor = 0;

    void Comments(char letter, long long number) {
        for (std::string c = NextComment(state, letter, number, cursor); !c.empty();
             c = NextComment(state, letter, number, cursor))
            out.push_back(std::move(c));
    }

    void Slot(const TSlot& slot, bool withCommentFile) {
        std::string s = "  " + slot.Name;
        if (!slot.Question.empty()) s += " [" + slot.Question + "]";
        if (withCommentFile && !slot.CommentFile.empty()) s += " {" + slot.CommentFile + "}";
        if (slot.SlotType == stNumeric) s += "(численный)"_cp;
        else if (slot.SlotType == stLingvar) s += "(лп)"_cp;
        s += ": (";
        if (slot.ValueCount == 0) {
            s += slot.Value;
        } else {
            for (int i = 1; i <= slot.ValueCount; ++i) {
                if (i > 1) s += "; ";
                s += slot.Values(i);
            }
        }
        s += ")";
        out.push_back(std::move(s));
    }

    void Block(const TFrame& frame, const char* header, const char* end, bool frameBlock) {
        out.emplace_back();
        std::string h = header;
        if (frame.Kind == fkTemplate) h += "(шаблон)"_cp;
        else if (frame.Kind == fkInstance) h += "(экземпляр)"_cp;
        out.push_back(h + "=" + frame.Name);
        out.push_back("  Parent: " + frame.Parent);
        for (const auto& slot : frame.Slots) Slot(*slot, frameBlock);
        out.emplace_back(end);
    }

    void Rule(const TRule& rule, long long k) {
        out.emplace_back();
        out.push_back("Rule " + std::to_string(k));
        // A condition's certainty is the least the shell accepts for it: written unless it is
        // the default 100, so files without such certainties keep their bytes.
        for (const auto& c : rule.Conditions)
            out.push_back("  " + c->Relation() + "(" + c->Subject + "; " + c->Value + ")" +
                          (c->Certainty == 100 ? std::string() : " " + std::to_string(static_cast<unsigned>(c->Certainty))));
        out.emplace_back("Do");
        for (const auto& c : rule.Conclusions)
            out.push_back("  " + c->Relation() + "(" + c->Subject + "; " + c->Value + ") " +
                          std::to_string(static_cast<unsigned>(c->Certainty)));
        out.emplace_back("EndR");
    }
};

// The number of a comment key ("f12=..." gives 12); false when the key holds none.
bool KeyNumber(const std::string& entry, std::size_t eq, long long& number) {
    if (eq < 2) return false;
    return common::TryStrToInt(std::string_view(entry).substr(1, eq - 1), number);
}

}  // namespace

std::string NextComment(const EditorState& state, char letter, long long number, std::size_t& cursor) {
    if (cursor >= state.Comments.size()) return {};
    const std::string& entry = state.Comments[cursor];
    const std::size_t eq = entry.find('=');
    long long n = 0;
    if (entry.empty() || entry[0] != letter || eq == std::string::npos || !KeyNumber(entry, eq, n) || n != number)
        return {};
    ++cursor;
    return entry.substr(eq + 1);
}

std::string KnowledgeBaseText(const EditorState& state) {
    Lines w{state, {}, 0};
    w.Comments('f', 0);
    w.out.push_back("TITLE=" + state.KBTitle);
    w.Comments('f', 0);
    w.out.push_back("COMPANY=" + state.KBCompany);
    w.Comments('f', 0);
    for (std::size_t i = 0; i < state.Frames.size(); ++i) {
        w.Block(*state.Frames[i], "Frame", "EndF", true);
        w.Comments('f', static_cast<long long>(i) + 1);
    }
    for (std::size_t j = 0; j < state.Sources.size(); ++j) {
        w.Block(*state.Sources[j], "Source", "EndS", false);
        w.Comments('f', static_cast<long long>(j) + 1);
    }
    for (std::size_t k = 0; k < state.Rules.size(); ++k) {
        w.Rule(*state.Rules[k], static_cast<long long>(k) + 1);
        w.Comments('r', static_cast<long long>(k) + 1);
    }
    // Entries keyed to a frame or rule that is gone, or out of order, would stop the walk and
    // be lost with all after them; they keep their order at the end instead.
    for (std::size_t i = w.cursor; i < state.Comments.size(); ++i) {
        const std::string& entry = state.Comments[i];
        const std::size_t eq = entry.find('=');
        w.out.push_back(eq == std::string::npos ? entry : entry.substr(eq + 1));
    }
    return common::JoinCrLf(w.out);
}

void SaveBase(EditorState& state, const std::string& fileName) {
    state.KBFileName = fileName;
    const std::string text = KnowledgeBaseText(state);
    if (state.Lingvars.empty()) {
        common::WriteFileSafely(fileName, text);
        state.Modified = false;
        return;
    }
    // Both files are written and flushed before either name changes, then renamed one right
    // after the other, so the pair never mixes two saves.
    common::WriteFilePairSafely(fileName, text, LingvFileName(fileName), LingvText(state));
    state.Modified = false;
}

}  // namespace brenmar
