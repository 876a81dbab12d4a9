/*
 * Stores each call in a public field that a test can read afterwards. The caption, label, text and
 * enabled flags keep only the latest value, while boxes and trace lines pile up for the object's
 * life; goal items and solutions go when their own clear call comes. The class stays abstract:
 * questions, listing and comment windows, documents and the database loader are left to a derived
 * class.
 */
#pragma once
// An IShellUI that keeps everything the core showed, for tests and fuzzers.
#include <string>
#include <vector>

#include "shell/model/ShellUI.h"

namespace vornik {

class RecordingUI : public IShellUI {
public:
    std::string Caption, GoalLabel, GoalText;
    std::vector<std::string> GoalItems;
    // True is also the starting value, so only false proves that the core made the call.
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
    void ShowMessage(const std::string& t) override { Messages.push_back(t); Boxes.push_back("message: " + t); }
    void ShowWarning(const std::string& t) override { Warnings.push_back(t); Boxes.push_back("warning: " + t); }
    void ShowError(const std::string& t) override { Errors.push_back(t); Boxes.push_back("error: " + t); }
};

}  // namespace vornik
