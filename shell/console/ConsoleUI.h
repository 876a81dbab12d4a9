// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shell's windows as a terminal: the solution pane prints on standard output as it grows,
// every box goes to standard error, the trace is kept for the trace command and the trace
// file, and questions are answered at the terminal or from a scripted list of answers.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/LineList.h"
#include "common/locale.h"
#include "shell/app/Opener.h"
#include "shell/console/Answers.h"
#include "shell/console/Terminal.h"
#include "shell/model/ShellUI.h"

namespace vornik::console {

// Documents are opened by the program's shared opener.
using app::DesktopOpener;
using app::IOpener;
using app::OpenOutcome;

class ConsoleDatabase;

class ConsoleUI : public IShellUI {
public:
    enum class Mode {
        Interactive,  // questions read from the terminal; windows print on standard output
        Scripted,     // answers from a list; only solution lines print on standard output
    };

    ConsoleUI(Terminal& terminal, Mode mode, IOpener& opener, const common::Locale& locale);

    // Scripted answers, one per question in the order the questions come (cp1251).
    void SetAnswers(std::vector<std::string> answers);
    // Folder of the knowledge base (cp1251, may be empty): relative comment and document
    // names that are not found from the current folder are looked for there.
    void SetBaseFolder(std::string folder);
    // The database frame loader; without one a database frame is reported unavailable.
    void SetDatabase(ConsoleDatabase* database) { database_ = database; }
    // The chain that "??" prints at an open question (the engine's WhyLines).
    void SetWhy(std::function<std::vector<std::string>()> why) { why_ = std::move(why); }
    // Whether trace lines are kept (for the trace command and the trace file).
    void SetKeepTrace(bool keep) { keepTrace_ = keep; }

    Mode RunMode() const { return mode_; }
    // The interactive input ended inside a question (the question was answered "Прервать").
    bool InputEnded() const { return inputEnded_; }
    // Boxes shown so far (messages, warnings and errors).
    std::size_t BoxCount() const { return boxes_; }

    const std::string& Caption() const { return caption_; }
    const std::string& GoalLabel() const { return goalLabel_; }
    const std::vector<std::string>& GoalItems() const { return goalItems_; }
    bool SelectGoalEnabled() const { return selectGoalEnabled_; }
    const common::LineList& TraceLines() const { return trace_; }

    // Where a comment or document of that name is: as given when it exists, else in the
    // knowledge base's folder when it exists there, else as given.
    std::string Locate(const std::string& name) const;
    std::string FromCurrentFolder(const std::string& path) const;

    // IShellUI
    void SetCaption(const std::string& text) override { caption_ = text; }
    void SetGoalLabel(const std::string& text) override { goalLabel_ = text; }
    void ClearGoalItems() override { goalItems_.clear(); }
    void AddGoalItem(const std::string& name) override { goalItems_.push_back(name); }
    void SetGoalText(const std::string& text) override { goalText_ = text; }
    void SetGoalListEnabled(bool enabled) override { goalListEnabled_ = enabled; }
    void SetSelectGoalEnabled(bool enabled) override { selectGoalEnabled_ = enabled; }
    void ClearSolutions() override {}
    void AddSolutionLine(const std::string& line) override;
    void AddTraceLine(const std::string& line) override {
        if (keepTrace_) trace_.push_back(line);
    }
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowError(const std::string& text) override;
    ValueAnswer AskValue(const ValueQuestion& question) override;
    AllValuesAnswer AskAllValues(const AllValuesQuestion& question) override;
    std::optional<int> SelectTask(const std::vector<std::string>& names) override;
    void ShowFrameListing(const std::vector<std::string>& lines) override;
    void ShowTextComment(const std::string& fileName) override;
    void ShowCommentFile(const std::string& fileName, std::uint8_t kinds) override;
    bool OpenDocument(const std::string& target) override;
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& request) override;
    bool PrintsMessages() const override { return true; }
    bool AnswersWithoutWaiting() const override { return mode_ == Mode::Scripted; }
    bool KeepsTrace() const override { return keepTrace_; }

private:
    // A window's line: standard output at the terminal, standard error in scripted runs.
    void Show(const std::string& line);
    // The next scripted answer; false (with a message naming the question) when none is left.
    bool NextAnswer(const std::string& question, std::string& answer);
    // The next terminal line after the prompt; false at the end of the input.
    bool ReadAnswer(const std::string& prompt, std::string& answer);

    Terminal& term_;
    Mode mode_;
    IOpener& opener_;
    common::Locale locale_;
    std::vector<std::string> answers_;
    std::size_t nextAnswer_ = 0;
    std::string baseFolder_;
    bool inputEnded_ = false;
    ConsoleDatabase* database_ = nullptr;
    std::size_t boxes_ = 0;

    std::string caption_, goalLabel_, goalText_;
    std::vector<std::string> goalItems_;
    bool goalListEnabled_ = true, selectGoalEnabled_ = true;
    common::LineList trace_;
    bool keepTrace_ = true;
    std::function<std::vector<std::string>()> why_;
    // True when the answer was "??" and the chain has been printed.
    bool PrintedWhy(const std::string& answer);
};

}  // namespace vornik::console
