// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model as one text of everything the writer puts into a file, so two models compare in
// one assertion and a difference shows where it is. Rule numbers are left out (the writer
// renumbers), and so are the comment-file names of source slots (never written) and the keys
// of comments (a comment whose position is gone is written at the end, in its order).
#include <string>

#include "editor/model/Model.h"

namespace brenmar::testing {

inline std::string ModelText(const EditorState& s) {
    std::string out = "title=" + s.KBTitle + "\ncompany=" + s.KBCompany + "\n";
    auto block = [&](const char* what, const RefList<TFrame>& frames, bool commentFiles) {
        for (const auto& f : frames) {
            out += std::string(what) + " kind=" + std::to_string(f->Kind) + " name=" + f->Name + " parent=" + f->Parent + "\n";
            for (const auto& sl : f->Slots) {
                out += "  slot name=" + sl->Name + " q=" + sl->Question +
                       " file=" + (commentFiles ? sl->CommentFile : std::string()) +
                       " type=" + std::to_string(sl->SlotType) + " value=" + sl->Value + " menu=";
                for (int i = 1; i <= sl->ValueCount; ++i) out += "|" + sl->Values(i);
                out += "\n";
            }
        }
    };
    block("frame", s.Frames, true);
    block("source", s.Sources, false);
    for (const auto& r : s.Rules) {
        out += "rule\n";
        auto items = [&](const char* what, const RefList<TIf>& list) {
            for (const auto& i : list)
                out += std::string("  ") + what + " rel=" + i->Relation() + " subj=" + i->Subject + " value=" + i->Value +
                       " cert=" + std::to_string(i->Certainty) + "\n";
        };
        items("if", r->Conditions);
        items("do", r->Conclusions);
    }
    for (const auto& c : s.Comments) out += "comment " + c.substr(c.find('=') + 1) + "\n";
    return out;
}

}  // namespace brenmar::testing
