// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MainWindow: class TForm1, the main window.
// The main window: menu, tool bar, goal list, the knowledge base text and the solution pane.
// It reasons about nothing: every command calls the loader or the engine through one runner,
// which shows a run-time error in the error box, keeps commands from starting inside a running
// one, and shows that a long search is working.
#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <string>

#include "shell/engine/Engine.h"
#include "shell/widgets/TextPane.h"

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QTimer;
class QToolButton;

namespace vornik::ui {

class TLineView;
class TShellWindows;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(ShellState& state, TEngine& engine, TShellWindows& windows);

    // Tops and heights of the panes for a screen (or window) height h.
    struct Layout {
        int Label1Top, RichEdit2Top, RichEdit1Height, RichEdit2Height;
    };
    static Layout LayoutFor(int h);
    // The window's height rule when it is resized: the panes fill what the window has.
    static int LayoutHeightFor(int clientHeight) { return clientHeight + 78; }

    // Controls under their component names.
    QToolBar* ToolBar1 = nullptr;
    // The tool bar's buttons (left to right 1, 2, the goal box, 3, 4, 5, 8, 9, 6, 7), each the
    // same command as the menu action named.
    QToolButton* SpeedButton1 = nullptr;  // "Открыть БЗ": open a knowledge base, as OpenF
    QToolButton* SpeedButton2 = nullptr;  // "Открыть базу фактов": read a fact file, as Facts
    QToolButton* SpeedButton3 = nullptr;  // "Решение": search a solution of the goal, as LogOutput
    QToolButton* SpeedButton4 = nullptr;  // "Следующее решение": search the next one, as LogOutputAgain
    QToolButton* SpeedButton5 = nullptr;  // "Трассировка": the trace window, as N6
    QToolButton* SpeedButton6 = nullptr;  // "Помощь": the help window, as N7
    QToolButton* SpeedButton7 = nullptr;  // "Выход": end the program, as N5
    QToolButton* SpeedButton8 = nullptr;  // "Факты": the fact base viewer, as ViewFact
    QToolButton* SpeedButton9 = nullptr;  // "Удалить факты": empty the fact base, as DelFact
    QComboBox* ComboBox1 = nullptr;
    TTextPane* RichEdit1 = nullptr;
    QLabel* Label1 = nullptr;
    TLineView* RichEdit2 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* OpenDialog2 = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* N2 = nullptr;
    QMenu* N3 = nullptr;
    QMenu* RecentMenu = nullptr;  // "Последние файлы"
    QAction *OpenF = nullptr, *Facts = nullptr, *N1 = nullptr, *N5 = nullptr;
    QAction *N4 = nullptr, *LogOutput = nullptr, *LogOutputAgain = nullptr, *N6 = nullptr, *ViewFact = nullptr,
            *DelFact = nullptr, *HowSolution = nullptr, *SearchSettings = nullptr;
    QAction *N7 = nullptr, *N8 = nullptr, *N9 = nullptr, *N10 = nullptr;
    QLabel* StatusLine = nullptr;
    QPushButton* StopButton = nullptr;

    // Handlers of the menu items and tool bar buttons.
    void OpenFClick();
    void OpenFactsClick();
    void ExitOnClick();
    void Select_Goal();
    void Solution_Search();
    void NextSolution();
    void N6Click();
    // "Как получено решение": every solution line of the last search, or the one clicked.
    void HowSolutionClick();
    void HowSolutionOfLine(const std::string& line);
    void ViewFactClick();
    void DelOnClick();
    void SearchSettingsClick();  // "Параметры поиска..."
    void HelpOnClick();
    void AboutOnClick();
    void N10Click();
    void ComboBox1Change(const QString& text);

    // `vornik FILE`: the file as if chosen in the open dialog (cp1251 name).
    void OpenChosenFile(const std::string& fileName);
    // Open steps after the choice: goal list, text, loader, ".lvd"; a file that is there joins
    // the recent files.
    void LoadKnowledgeBase();
    // A file named by the desktop (a recent entry, a drop): opened as if chosen.
    void OpenNamedFile(const QString& path);
    // A recent entry: opened, or when it is gone, removed from the list with a message.
    void OpenRecentFile(const QString& path);
    void RebuildRecentMenu();
    // A signal or the close box: the open boxes end ("Прервать" for a question), the running
    // command stops, and the window closes as "Выход" closes it.
    void EndProgram();

    // The search's periodic call: after half a second a busy cursor, the steps so far and
    // "Прервать"; false once that was pressed.
    bool SearchProgress(long long steps);
    // Around every dialog a search opens: the busy signs go while the user answers.
    void PauseBusy();
    void ResumeBusy();
    bool Running() const { return running_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ApplyLayout(int h);
    void BuildMenu();
    void BuildToolBar();
    // Runs one command; false when it failed or another command is running.
    bool Run(const std::function<void()>& command);
    void EndBusy();
    void CloseModalBoxes();

    ShellState& state_;
    TEngine& engine_;
    TShellWindows& windows_;
    QWidget* central_ = nullptr;
    bool running_ = false, busy_ = false, stop_ = false, closeRequested_ = false;
    QElapsedTimer clock_, sinceEvents_;
    QTimer* endTimer_ = nullptr;
};

}  // namespace vornik::ui
