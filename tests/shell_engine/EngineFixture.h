// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh shell state per test: the knowledge base text is written to a temporary folder, loaded
// as the program loads it, and consulted through a RecordingUI that answers from queues.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/cp1251.h"
#include "common/files.h"
#include "shell/engine/Engine.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "tests/support/TempFolder.h"

namespace vornik::testing {

// cp1251 from the UTF-8 of the test source, and back for readable comparisons.
inline std::string Cp(std::string_view utf8) { return common::Utf8ToCp1251Lossy(utf8); }
inline std::string U(std::string_view cp) { return common::Cp1251ToUtf8(cp); }
inline std::vector<std::string> U(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(U(l));
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::TempFolder>("vornik_engine");
        dir_ = folder_->Dir();
    }
    void TearDown() override {
        engine.reset();
        state.reset();
        folder_.reset();
    }

    // Loads a knowledge base (UTF-8 text, one line per line) and, when given, its ".lvd".
    void Load(const std::string& klbUtf8, const std::string& lvdUtf8 = {}, bool clean = true) {
        const std::string klb = (dir_ / "kb.klb").string();
        std::ofstream(klb, std::ios::binary) << klbUtf8;
        if (!lvdUtf8.empty()) std::ofstream((dir_ / "kb.lvd").string(), std::ios::binary) << lvdUtf8;
        engine.reset();
        ui = RecordingUI{};
        state = std::make_unique<ShellState>(ui, clock);
        state->KBFileName = klb;
        LoadKnowledgeFile(*state, klb);
        if (state->HasLingvarSlots && !lvdUtf8.empty()) LoadLingvar(*state);
        if (clean) {
            ASSERT_EQ(U(ui.Boxes), std::vector<std::string>{}) << "the fixture itself should load cleanly";
        }
        ui = RecordingUI{};
        engine = std::make_unique<TEngine>(*state);
    }

    // Runs "Поиск решения" as a front end does.
    bool Search() { return RunCommand(ui, [&] { engine->Solution_Search(); }); }
    bool Next() { return RunCommand(ui, [&] { engine->NextSolution(); }); }

    std::vector<std::string> Trace() const { return U(ui.Trace); }
    std::string LastTrace() const { return ui.Trace.empty() ? "(no trace)" : U(ui.Trace.back()); }
    std::vector<std::string> Solutions() const { return U(ui.Solutions); }
    std::vector<std::string> Boxes() const { return U(ui.Boxes); }
    std::string FactsText() const { return U(state->FactBase.FactsText()); }
    // The fact file as a front end that asks for it to be current sees it.
    std::string FactFile() const {
        state->FactBase.FlushFacts();
        std::string bytes;
        common::ReadFileBytes((dir_ / "kb.dtb").string(), bytes);
        return U(bytes);
    }
    tcontext& Context() { return *state->FactBase.Context; }

    // The trace from the first rule line on (without the goal header).
    std::vector<std::string> TraceBody() const {
        auto t = Trace();
        return t.size() >= 3 ? std::vector<std::string>(t.begin() + 3, t.end()) : t;
    }

    std::unique_ptr<testsupport::TempFolder> folder_;
    std::filesystem::path dir_;
    common::FixedClock clock{common::DateTime{2024, 3, 5, 14, 7, 9}};
    RecordingUI ui;
    std::unique_ptr<ShellState> state;
    std::unique_ptr<TEngine> engine;
};

inline const std::string kHeaderLine(95, '=');

// Lines joined, so that a failed comparison shows a line diff.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace vornik::testing
