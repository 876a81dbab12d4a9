// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A RecordingUI whose answers come from a stream of bytes (the fuzzers' input): every question
// takes what it needs from the front and is cancelled once the stream is used up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/RecordingUI.h"

namespace vornik::testing {

// Answers consultation questions from fuzz input, so that one byte string fixes a whole dialogue.
// Each override first records its question in a list inherited from RecordingUI, then decodes the
// answer through Byte and Text, which share one read position that only moves forward. The order
// of the reads is thus the input format: changing it gives saved inputs another meaning.
class ScriptedUI : public RecordingUI {
public:
    explicit ScriptedUI(std::string_view answers) : in_(answers) {}

    ValueAnswer AskValue(const ValueQuestion& q) override {
        ValueQuestions.push_back(q);
        ValueAnswer a;
        switch (Byte() % 5) {
            case 0: a.Result = DialogResult::Cancel; break;
            // With 3 menu entries the choice runs from -1 to 3, one step out of range at either
            // end. The cast comes before the subtraction because the remainder is unsigned.
            case 1: a.Result = DialogResult::Ok; a.Chosen = static_cast<int>(Byte() % (q.Menu.size() + 2)) - 1; break;
            case 2: a.Result = DialogResult::Ok; a.Typed = Text(); break;
            case 3: a.Result = DialogResult::Ok; a.Chosen = 0; a.Typed = Text(); break;
            default: a.Result = DialogResult::Break; break;
        }
        return a;
    }
    AllValuesAnswer AskAllValues(const AllValuesQuestion& q) override {
        AllValuesQuestions.push_back(q);
        AllValuesAnswer a;
        a.Confirmed = Byte() % 2 == 1;
        a.CertaintyText = Text();
        return a;
    }
    std::optional<int> SelectTask(const std::vector<std::string>& names) override {
        TaskQuestions.push_back(names);
        const int b = Byte();
        if (b == 0) return std::nullopt;
        return b % static_cast<int>(names.size() + 1) - 1;
    }
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& r) override {
        DatabaseRequests.push_back(r);
        DatabaseResult d;
        d.Unavailable = Byte() % 2 == 0;
        d.Value = d.Unavailable ? std::string() : Text();
        d.Numeric = Byte() % 2 == 1;
        return d;
    }
    bool OpenDocument(const std::string& target) override {
        Opened.push_back(target);
        return Byte() % 2 == 0;
    }

private:
    int Byte() {
        // Zero after the end makes AskValue cancel and SelectTask return nothing, while
        // OpenDocument still reports success.
        if (pos_ >= in_.size()) return 0;
        return static_cast<unsigned char>(in_[pos_++]);
    }
    // A text of up to 15 bytes: its length first.
    std::string Text() {
        const std::size_t n = static_cast<std::size_t>(Byte() % 16);
        // A length byte of 18 asks for 2 bytes, and fewer come back when the stream ends first.
        std::string t(in_.substr(pos_ < in_.size() ? pos_ : in_.size(), n));
        pos_ += t.size();
        return t;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
};

}  // namespace vornik::testing
