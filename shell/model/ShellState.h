// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shell's program-wide objects, made once by the front end and handed to the core.
// CurrentFrame never dangles: whoever destroys frames calls ForgetCurrent first.
#include <memory>
#include <string>
#include <vector>

#include "common/locale.h"
#include "shell/model/FactBase.h"
#include "shell/model/KBStruct.h"
#include "shell/model/KnowledgeLines.h"
#include "shell/model/ShellUI.h"

namespace vornik {

// The front end as the core sees it: before every box, dialog or window it opens, the facts
// marked by MarkChanged are written, so the file is current wherever a person can look at it
// (a message a front end only prints is no such place, see PrintsMessages, nor a question
// answered from a prepared list, see AnswersWithoutWaiting).
class FactSavingUI final : public IShellUI {
public:
    FactSavingUI(IShellUI& ui, TBaseOfFacts& facts) : ui_(ui), facts_(facts) {}

    void SetCaption(const std::string& text) override { ui_.SetCaption(text); }
    void SetGoalLabel(const std::string& text) override { ui_.SetGoalLabel(text); }
    void ClearGoalItems() override { ui_.ClearGoalItems(); }
    void AddGoalItem(const std::string& name) override { ui_.AddGoalItem(name); }
    void SetGoalText(const std::string& text) override { ui_.SetGoalText(text); }
    void SetGoalListEnabled(bool enabled) override { ui_.SetGoalListEnabled(enabled); }
    void SetSelectGoalEnabled(bool enabled) override { ui_.SetSelectGoalEnabled(enabled); }
    void ClearSolutions() override { ui_.ClearSolutions(); }
    void AddSolutionLine(const std::string& line) override { ui_.AddSolutionLine(line); }
    void AddTraceLine(const std::string& line) override { ui_.AddTraceLine(line); }
    void ShowMessage(const std::string& text) override { Shown().ShowMessage(text); }
    void ShowWarning(const std::string& text) override { Shown().ShowWarning(text); }
    void ShowError(const std::string& text) override { Shown().ShowError(text); }
    ValueAnswer AskValue(const ValueQuestion& question) override { return Asked().AskValue(question); }
    AllValuesAnswer AskAllValues(const AllValuesQuestion& question) override { return Asked().AskAllValues(question); }
    std::optional<int> SelectTask(const std::vector<std::string>& names) override { return Asked().SelectTask(names); }
    void ShowFrameListing(const std::vector<std::string>& lines) override { Shown().ShowFrameListing(lines); }
    void ShowTextComment(const std::string& fileName) override { Saved().ShowTextComment(fileName); }
    void ShowCommentFile(const std::string& fileName, std::uint8_t kinds) override {
        Saved().ShowCommentFile(fileName, kinds);
    }
    bool OpenDocument(const std::string& target) override { return Saved().OpenDocument(target); }
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& request) override {
        return Saved().LoadFrameFromDatabase(request);
    }
    bool SearchProgress(long long stepsTaken) override { return ui_.SearchProgress(stepsTaken); }
    bool PrintsMessages() const override { return ui_.PrintsMessages(); }
    bool AnswersWithoutWaiting() const override { return ui_.AnswersWithoutWaiting(); }
    bool KeepsTrace() const override { return ui_.KeepsTrace(); }

private:
    IShellUI& Saved() {
        facts_.FlushFacts();
        return ui_;
    }
    // A box waits for a person, who may look at the file meanwhile; a printed line does not.
    IShellUI& Shown() { return ui_.PrintsMessages() ? ui_ : Saved(); }
    // A question waits for a person, unless its answer comes from a prepared list.
    IShellUI& Asked() { return ui_.AnswersWithoutWaiting() ? ui_ : Saved(); }

    IShellUI& ui_;
    TBaseOfFacts& facts_;
};

struct ShellState {
    ShellState(IShellUI& ui, const common::Clock& clock, common::Locale locale = {});
    ShellState(const ShellState&) = delete;
    ShellState& operator=(const ShellState&) = delete;

private:
    FactSavingUI windows_;

public:
    // The front end's interface, through FactSavingUI.
    IShellUI& UI;
    const common::Clock& Clock;
    common::Locale Locale;

    TKBase KnowledgeBase;
    TBaseOfFacts FactBase{*this};
    TFrame* CurrentFrame = nullptr;  // never null
    TSlot* CurrentSlot = nullptr;

    std::string KBFileName;
    std::string MainCaption;  // the main window caption as the core last set it
    bool HasLingvarSlots = false;
    std::vector<tcontext*> GoalContexts;  // not owning
    bool ContinueInference = true;
    // When set, the loader records the file lines of what it reads there (not owned).
    KnowledgeLines* Lines = nullptr;

    // Today's date and the time now, as texts of the locale.
    std::string Today() const;
    std::string NowTime() const;
    // A frame dated now.
    std::unique_ptr<TFrame> NewFrame() const;
    // A slot dated from CurrentFrame.
    std::unique_ptr<TSlot> NewSlot() const;
    // A new context with the goal's name; the state keeps it alive for the whole run.
    tcontext* NewContext(const std::string& goal);
    // Points CurrentFrame at the start-up frame and clears CurrentSlot; called before frames die.
    void ForgetCurrent();

private:
    std::unique_ptr<TFrame> startFrame_;
    std::vector<std::unique_ptr<tcontext>> contexts_;
};

// The knowledge base loader: knowledge-base mode for names containing ".klb", fact-file mode
// for ".dtb". Reports problems through the UI and goes on; raises the run-time error for a
// certainty that is no whole number or out of 0..255 in a condition.
void LoadKnowledgeFile(ShellState& state, const std::string& fileName);
// The same over lines already read (fileName decides the mode and names the file in messages).
void LoadKnowledgeLines(ShellState& state, const std::string& fileName, const std::vector<std::string>& lines);

// Reads the ".lvd" companion of KBFileName into KnowledgeBase.Lingvars.
void LoadLingvar(ShellState& state);
void LoadLingvarLines(ShellState& state, const std::vector<std::string>& lines);

std::string FactFileName(const std::string& kbFileName);     // ".dtb" companion
std::string LingvarFileName(const std::string& kbFileName);  // ".lvd" companion

}  // namespace vornik
