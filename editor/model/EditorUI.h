// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The only way the editor's model speaks to the person at the keyboard. The editor's windows
// implement it; every text is cp1251.
#include <string>
#include <vector>

namespace brenmar {

class IEditorUI {
public:
    virtual ~IEditorUI() = default;
    // A modal box with one OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // A warning box with one OK button.
    virtual void ShowWarning(const std::string& text) = 0;
    // The error box of a command that stopped on a run-time error.
    virtual void ShowError(const std::string& text) = 0;
};

// Keeps every box in the order shown, for tests and fuzzers.
class RecordingEditorUI : public IEditorUI {
public:
    std::vector<std::string> Messages, Warnings, Errors;
    // Every box, prefixed "message: ", "warning: " or "error: ".
    std::vector<std::string> Boxes;

    void ShowMessage(const std::string& t) override { Messages.push_back(t); Boxes.push_back("message: " + t); }
    void ShowWarning(const std::string& t) override { Warnings.push_back(t); Boxes.push_back("warning: " + t); }
    void ShowError(const std::string& t) override { Errors.push_back(t); Boxes.push_back("error: " + t); }
};

}  // namespace brenmar
