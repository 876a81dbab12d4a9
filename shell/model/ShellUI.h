#pragma once
// The one way the shell's core reaches a person. The core never calls a window: the desktop
// windows, the terminal front end and the tests implement this interface. Every text is cp1251.
#include <string>

namespace vornik {

class IShellUI {
public:
    virtual ~IShellUI() = default;

    // Main window, as the knowledge base loader changes it.
    virtual void SetCaption(const std::string& text) = 0;       // window caption
    virtual void SetGoalLabel(const std::string& text) = 0;     // Label1
    virtual void ClearGoalItems() = 0;                          // ComboBox1 items
    virtual void AddGoalItem(const std::string& name) = 0;
    virtual void SetGoalText(const std::string& text) = 0;      // ComboBox1 text
    virtual void SetGoalListEnabled(bool enabled) = 0;          // ComboBox1
    virtual void SetSelectGoalEnabled(bool enabled) = 0;        // menu item "Выбор цели"

    // Output panes: the solution pane (RichEdit2) and the trace window.
    virtual void ClearSolutions() = 0;
    virtual void AddSolutionLine(const std::string& line) = 0;
    virtual void AddTraceLine(const std::string& line) = 0;

    // Boxes with one OK button: plain message, warning, and the error box of a failed command.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace vornik
