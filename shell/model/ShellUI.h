// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the shell's core reaches a person. The core never calls a window: the desktop
// windows, the terminal front end and the tests implement this interface. Every text is cp1251.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/model/KBStruct.h"

namespace vornik {

// How a dialog was closed: "OK", "Отмена", or "Прервать" (break the consultation).
enum class DialogResult : std::uint8_t { Ok, Cancel, Break };

// The value question of one knowledge base slot (the value dialog).
struct ValueQuestion {
    std::string Caption;      // "ВЫБОР ЗНАЧЕНИЯ" (menu) or "ВВОД ЗНАЧЕНИЯ" (typed value)
    std::string FrameName;    // frame the answer is stored under (an instance name when bound)
    std::string SlotName;
    std::string FrameLabel;   // Label1: FrameName + ", " + SlotName
    std::string Prompt;       // Label3: the slot's question, or the instruction
    ::vornik::SlotType SlotType = stSymbolic;
    std::vector<std::string> Menu;  // empty: a value is typed
    bool NumericInput = false;      // the typed value must be a number
    bool NumberAllowed = false;     // linguistic slot: a number may be typed instead of a choice
    std::string CommentFile;        // empty when the slot has none
    bool TextComment = false;       // "Комментарий" enabled: the file is a text comment shown on request
};

// The user's answer. With Ok: Chosen is the menu entry (0-based, -1 none) and Typed the typed
// text (the value field, or the number field of a linguistic slot; a typed number wins over a
// choice). A menu answer with neither a valid entry nor a typed number counts as cancelled.
struct ValueAnswer {
    DialogResult Result = DialogResult::Cancel;
    int Chosen = -1;
    std::string Typed;
};

// The all-values question of a template frame.
struct AllValuesQuestion {
    std::string TemplateName;        // Label1
    std::vector<std::string> Lines;  // slot name + ": " + its first value
    bool LockList = false;           // the list is shown disabled
};

struct AllValuesAnswer {
    bool Confirmed = false;
    std::string CertaintyText;  // the certainty field's text; the engine converts it
};

// Kinds of comment file the comment viewer is asked to show.
enum CommentKind : std::uint8_t { ckBitmap = 1, ckGif = 2, ckAvi = 4, ckWebPage = 8 };

// The database frame loader's window for frame FrameName, wanted parameter SlotName.
struct DatabaseRequest {
    std::string FrameName;
    std::string SlotName;
};

struct DatabaseResult {
    // Unavailable: this front end has no database (it has said so in a message); derivation
    // goes on by asking. Otherwise Value is what the loader left (empty for none).
    bool Unavailable = true;
    std::string Value;
    bool Numeric = false;  // the loaded parameter is numeric
};

// Steps of a search between two IShellUI::SearchProgress calls.
inline constexpr long long SearchProgressInterval = 4096;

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

    // Engine dialogs, all modal.
    virtual ValueAnswer AskValue(const ValueQuestion& question) = 0;
    virtual AllValuesAnswer AskAllValues(const AllValuesQuestion& question) = 0;
    // Task selection: the goal names in order; the chosen index, or none when cancelled.
    virtual std::optional<int> SelectTask(const std::vector<std::string>& names) = 0;

    // Non-modal windows: the frame listing (caption "Фрейм", printable), the comment viewer.
    virtual void ShowFrameListing(const std::vector<std::string>& lines) = 0;
    virtual void ShowTextComment(const std::string& fileName) = 0;
    virtual void ShowCommentFile(const std::string& fileName, std::uint8_t kinds) = 0;

    // Opens a document or starts a program with the system's opener, no shell in between.
    // False when it could not be opened (the engine reports it).
    virtual bool OpenDocument(const std::string& target) = 0;

    // Runs the database frame loader's window.
    virtual DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& request) = 0;

    // Called every SearchProgressInterval steps (rule proofs and slot derivations) of a running
    // search, so a front end can show that it is working. False stops the search the way
    // "Прервать" in a value dialog does. Must stay cheap: it runs inside the search.
    virtual bool SearchProgress(long long stepsTaken) {
        (void)stepsTaken;
        return true;
    }

    // True when messages, warnings, errors and frame listings are lines printed on the way that
    // nothing waits on, as in the terminal: the facts are then written at the next question,
    // window or document and at the end of the command, not before each such line, so a rule
    // loop that prints on every step does not write the whole fact file at every step.
    virtual bool PrintsMessages() const { return false; }

    // True when questions are answered from a prepared list with nobody waiting on them, as in a
    // scripted terminal run: the facts are then written at the end of the command and at the
    // windows that remain, not before each question, so a rule loop that asks on every step does
    // not write the whole, growing fact file at every step.
    virtual bool AnswersWithoutWaiting() const { return false; }

    // False when no trace line can ever be shown (a scripted run without a trace file): the
    // engine then does not make the lines of a search's steps at all. Read once per search.
    virtual bool KeepsTrace() const { return true; }
};

}  // namespace vornik
