// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shell's windows as the core sees them: every IShellUI call is routed to the window that
// shows it. All windows are created here, once, in the order of start-up, and live until the
// end; only the main window is visible at start.
#include <QPointer>
#include <memory>
#include <string>

#include "shell/app/Opener.h"
#include "shell/db/QtDatabase.h"
#include "shell/engine/Engine.h"
#include "shell/model/ShellUI.h"

class QPlainTextEdit;

namespace vornik::ui {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm11;
class TForm8;
class THelpWindow;
}  // namespace vornik::ui

namespace vornik {
class THowWindow;
class TWhyWindow;
}  // namespace vornik

namespace vornik::ui {

class TShellWindows : public IShellUI {
public:
    explicit TShellWindows(app::IOpener& opener);
    ~TShellWindows() override;

    // Main window, task selection, value dialog, (fact viewer, comment viewer), About box, trace,
    // all-values dialog, database frame loader; then the help and the explanation windows.
    void CreateWindows(ShellState& state, TEngine& engine);

    TForm1* Form1 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;  // a window of the value dialog's own, usable beside it
    TForm11* Form11 = nullptr;
    TForm2* Form2 = nullptr;
    TForm7* Form7 = nullptr;
    TForm8* Form8 = nullptr;
    THelpWindow* Help = nullptr;
    TWhyWindow* Why = nullptr;  // a child of the dialog that asks, so usable beside it
    THowWindow* How = nullptr;
    // The program is ending (a signal, the close box): questions are answered "Прервать" and
    // boxes are not shown any more, so the running command comes to its end at once.
    bool Ending = false;

    // Where a comment or document of that name is: as given when it exists, else in the
    // knowledge base's folder when it is there, else as given.
    std::string Locate(const std::string& name) const;

    // IShellUI
    void SetCaption(const std::string& text) override;
    void SetGoalLabel(const std::string& text) override;
    void ClearGoalItems() override;
    void AddGoalItem(const std::string& name) override;
    void SetGoalText(const std::string& text) override;
    void SetGoalListEnabled(bool enabled) override;
    void SetSelectGoalEnabled(bool enabled) override;
    void ClearSolutions() override;
    void AddSolutionLine(const std::string& line) override;
    void AddTraceLine(const std::string& line) override;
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
    bool SearchProgress(long long stepsTaken) override;

private:
    app::IOpener& opener_;
    ShellState* state_ = nullptr;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm11> form11_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm7> form7_;
    db::QtConnector databases_;
    std::unique_ptr<TForm8> form8_;
    std::unique_ptr<THelpWindow> help_;
    std::unique_ptr<THowWindow> how_;
};

}  // namespace vornik::ui
