// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An IShellUI that keeps everything the core showed, for tests and fuzzers, and answers every
// question from its queues; an empty queue answers "Отмена" (no database: a message, then
// Unavailable).
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "shell/model/ShellUI.h"

namespace vornik {

// Stands in for the shell's windows in memory: what the core shows is stored in public fields, and
// each question is stored before an answer is taken from the front of that question's own queue.
// Calls return at once, so a test fills the queues first, runs the core, then reads the fields.
// Single values such as the caption keep only the last one set, while lists grow until the core
// clears them, which it can do just for goal items and solutions. One object used for two runs
// therefore still holds the first run's trace, boxes and questions.
class RecordingUI : public IShellUI {
public:
    std::string Caption, GoalLabel, GoalText;
    std::vector<std::string> GoalItems;
    // Starts as true, so only false proves that the core made a call.
    bool GoalListEnabled = true;
    bool SelectGoalEnabled = true;
    std::vector<std::string> Solutions, Trace;
    std::vector<std::string> Messages, Warnings, Errors;
    // Every box in the order shown, prefixed "message: ", "warning: " or "error: ".
    std::vector<std::string> Boxes;

    void SetCaption(const std::string& t) override { Caption = t; }
    void SetGoalLabel(const std::string& t) override { GoalLabel = t; }
    void ClearGoalItems() override { GoalItems.clear(); }
    void AddGoalItem(const std::string& n) override { GoalItems.push_back(n); }
    void SetGoalText(const std::string& t) override { GoalText = t; }
    void SetGoalListEnabled(bool e) override { GoalListEnabled = e; }
    void SetSelectGoalEnabled(bool e) override { SelectGoalEnabled = e; }
    void ClearSolutions() override { Solutions.clear(); }
    void AddSolutionLine(const std::string& l) override { Solutions.push_back(l); }
    void AddTraceLine(const std::string& l) override { Trace.push_back(l); }
    // Stored twice on purpose: Messages lets a test look at one kind of box, Boxes keeps the order
    // across kinds. ShowWarning and ShowError do the same.
    void ShowMessage(const std::string& t) override { Messages.push_back(t); Boxes.push_back("message: " + t); }
    void ShowWarning(const std::string& t) override { Warnings.push_back(t); Boxes.push_back("warning: " + t); }
    void ShowError(const std::string& t) override { Errors.push_back(t); Boxes.push_back("error: " + t); }

    // Questions asked, in order, and the answers still to give.
    std::vector<ValueQuestion> ValueQuestions;
    // The Answer helpers below fill this queue alone; a test pushes to the other three directly.
    std::deque<ValueAnswer> ValueAnswers;
    std::vector<AllValuesQuestion> AllValuesQuestions;
    std::deque<AllValuesAnswer> AllValuesAnswers;
    std::vector<std::vector<std::string>> TaskQuestions;
    // A queued nullopt acts like an empty queue for one call, which lets a test refuse once and
    // choose a task the next time.
    std::deque<std::optional<int>> TaskAnswers;
    std::vector<DatabaseRequest> DatabaseRequests;
    std::deque<DatabaseResult> DatabaseResults;
    // Windows shown and documents opened.
    std::vector<std::vector<std::string>> FrameListings;
    std::vector<std::string> TextComments;
    std::vector<std::pair<std::string, std::uint8_t>> CommentFiles;
    std::vector<std::string> Opened;
    bool OpenSucceeds = true;

    // Queue helpers for tests.
    void AnswerChoice(int index) { ValueAnswers.push_back({DialogResult::Ok, index, {}}); }
    // Index -1 marks that no menu item was chosen and the text counts; AnswerChoice does the
    // reverse, with an index and empty text.
    void AnswerTyped(const std::string& text) { ValueAnswers.push_back({DialogResult::Ok, -1, text}); }
    void AnswerCancel() { ValueAnswers.push_back({DialogResult::Cancel, -1, {}}); }
    // Break has to be queued, as an empty queue never gives it.
    void AnswerBreak() { ValueAnswers.push_back({DialogResult::Break, -1, {}}); }

    ValueAnswer AskValue(const ValueQuestion& q) override {
        // Recorded before the queue is looked at, so a question that found no answer is still
        // counted.
        ValueQuestions.push_back(q);
        if (ValueAnswers.empty()) return {};
        // Copied out first, because pop_front destroys the element.
        ValueAnswer a = ValueAnswers.front();
        ValueAnswers.pop_front();
        return a;
    }
    AllValuesAnswer AskAllValues(const AllValuesQuestion& q) override {
        AllValuesQuestions.push_back(q);
        if (AllValuesAnswers.empty()) return {};
        AllValuesAnswer a = AllValuesAnswers.front();
        AllValuesAnswers.pop_front();
        return a;
    }
    std::optional<int> SelectTask(const std::vector<std::string>& names) override {
        TaskQuestions.push_back(names);
        if (TaskAnswers.empty()) return std::nullopt;
        std::optional<int> a = TaskAnswers.front();
        TaskAnswers.pop_front();
        return a;
    }
    void ShowFrameListing(const std::vector<std::string>& lines) override { FrameListings.push_back(lines); }
    void ShowTextComment(const std::string& f) override { TextComments.push_back(f); }
    void ShowCommentFile(const std::string& f, std::uint8_t kinds) override { CommentFiles.emplace_back(f, kinds); }
    bool OpenDocument(const std::string& target) override {
        // The target is kept even when OpenSucceeds is false, so a failed opening can be checked
        // too.
        Opened.push_back(target);
        return OpenSucceeds;
    }
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& r) override {
        DatabaseRequests.push_back(r);
        if (DatabaseResults.empty()) {
            using namespace common::literals;
            // Goes through ShowMessage, so the text lands in Messages and Boxes. A result taken
            // from the queue adds no box, even if it stands for a failure.
            ShowMessage("Нет доступа к базе данных: фрейм "_cp + r.FrameName + " не загружен"_cp);
            return {};
        }
        DatabaseResult a = DatabaseResults.front();
        DatabaseResults.pop_front();
        return a;
    }
};

}  // namespace vornik
