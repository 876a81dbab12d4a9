// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QShortcut>
#include <QTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/text.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/DatabaseWindow.h"
#include "shell/ui/FactViewer.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/HowWindow.h"
#include "shell/ui/SearchSettings.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/TraceWindow.h"
#include "shell/ui/ValueDialog.h"
#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/LineView.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

using namespace common::literals;

namespace vornik::ui {

namespace {
// Runs the main window: its menu, tool bar and drops become commands on the knowledge base, the
// facts and the engine. Commands that change these pass through Run, which admits one at a time,
// writes changed facts and reports failures. During a long search SearchProgress turns on the busy
// state, lets events through and passes a request to stop back to its caller; EndBusy undoes that
// state. Closing during a command or under a modal box is put off: closeEvent asks everything to
// end, and Run or a timer closes the window afterwards.
constexpr int kBusyAfterMs = 500;
// Once a search is busy, the stop button and repainting are served only at these intervals: a
// larger value makes stopping sluggish, a smaller one spends more of the search on events.
constexpr int kEventsEveryMs = 40;
// Least height of either text pane; in a low window the layout arithmetic would otherwise give
// tiny or negative heights.
constexpr int kMinPane = 40;
constexpr int kCloseBoxesEveryMs = 20;

// The first local ".klb" file among dropped ones; empty when there is none.
QString DroppedKnowledgeBase(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".klb"), Qt::CaseInsensitive))
            return url.toLocalFile();
    return QString();
}

// The dialog belongs to the parent and is run again for each command, so callers must not delete
// it.
QFileDialog* MakeOpenDialog(QWidget* parent, const char* name, const QString& suffix, const QStringList& filters) {
    auto* d = new QFileDialog(parent, QString(), QStringLiteral("."));
    d->setObjectName(QString::fromLatin1(name));
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setDefaultSuffix(suffix);
    d->setNameFilters(filters);
    return d;
}
}  // namespace

// Splits a height into two panes with the goal label between them. For h = 768 the label is at
// 384, the lower pane at 404 with height 274, ending 90 above the bottom, and the upper pane is
// 349 high; placed at 32, it ends 3 above the label. Small heights give negative results, which
// ApplyLayout raises.
TForm1::Layout TForm1::LayoutFor(int h) {
    Layout l{};
    l.Label1Top = h / 2;
    l.RichEdit2Top = l.Label1Top + 20;
    l.RichEdit1Height = l.Label1Top - 35;
    l.RichEdit2Height = h - l.RichEdit2Top - 90;
    return l;
}

// The order of building matters: BuildToolBar puts its icons on actions made by BuildMenu, and
// FormCreate lays out the tool bar, both panes and the label, so all of them must exist by then.
TForm1::TForm1(ShellState& state, TEngine& engine, TShellWindows& windows)
    : state_(state), engine_(engine), windows_(windows) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Экспертная система"));
    setWindowIcon(ProgramIcon());
    resize(640, 480);
    setMinimumSize(480, 360);
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central_);
    central_->installEventFilter(this);
    // A ".klb" dropped anywhere on the window opens as the open command would open it.
    setAcceptDrops(true);

    RichEdit1 = Place(new TTextPane(central_), "RichEdit1", 0, 32, 640, 153);
    Label1 = Place(new QLabel(QStringLiteral("Цель: "), central_), "Label1", 8, 200, 600, 20);
    Label1->setFont(PixelFont(font(), 13));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    RichEdit2 = Place(new TLineView(central_), "RichEdit2", 0, 224, 640, 185);
    RichEdit2->ExtendMenu = [this](QMenu& menu, std::optional<std::size_t> line) {
        if (!line || RichEdit2->Line(*line).empty()) return;
        // The text is copied because Line returns only a view into the pane's storage, while the
        // action runs later, when the pane may have changed.
        const std::string text(RichEdit2->Line(*line));
        QAction* a = menu.addAction(QStringLiteral("Как получено решение"), this, [this, text] { HowSolutionOfLine(text); });
        a->setObjectName(QStringLiteral("HowSolutionOfLine"));
        menu.addSeparator();
    };

    BuildMenu();
    BuildToolBar();
    OpenDialog1 = MakeOpenDialog(this, "OpenDialog1", QStringLiteral("klb"),
                                 {QStringLiteral("Базы знаний (*.klb)"), QStringLiteral("Все файлы (*.*)")});
    OpenDialog2 = MakeOpenDialog(this, "OpenDialog2", QStringLiteral("dtb"),
                                 {QStringLiteral("Факты (*.dtb)"), QStringLiteral("Все файлы (*.*)")});

    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StopButton = new QPushButton(QStringLiteral("&Прервать"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setToolTip(QStringLiteral("Процесс логического вывода будет прерван"));
    // The click only sets a flag. The search learns of it when SearchProgress next returns false,
    // so the command ends in its own time.
    connect(StopButton, &QPushButton::clicked, this, [this] { stop_ = true; });
    statusBar()->addWidget(StatusLine, 1);
    statusBar()->addPermanentWidget(StopButton);
    statusBar()->hide();

    FormCreate();
}

// Fills the menu bar and keeps the actions in members, because BuildToolBar later gives some of
// them icons. The recent files are filled in last, once RecentMenu exists.
void TForm1::BuildMenu() {
    auto action = [this](QMenu* menu, const char* name, const QString& text, void (TForm1::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (handler) connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The captions carry their mnemonics (the underlined letter); the texts read stay as they are.
    FileMenu = bar->addMenu(QStringLiteral("&Файл"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    OpenF = action(FileMenu, "OpenF", QStringLiteral("&Открыть базу знаний..."), &TForm1::OpenFClick);
    OpenF->setShortcut(QKeySequence::Open);
    Facts = action(FileMenu, "Facts", QStringLiteral("Открыть базу &данных..."), &TForm1::OpenFactsClick);
    RecentMenu = FileMenu->addMenu(QStringLiteral("&Последние файлы"));
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    N1 = separator(FileMenu, "N1");
    N5 = action(FileMenu, "N5", QStringLiteral("В&ыход"), &TForm1::ExitOnClick);
    N5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    N2 = bar->addMenu(QStringLiteral("&Решение"));
    N2->setObjectName(QStringLiteral("N2"));
    N4 = action(N2, "N4", QStringLiteral("&Выбор цели"), &TForm1::Select_Goal);
    LogOutput = action(N2, "LogOutput", QStringLiteral("&Поиск решения"), &TForm1::Solution_Search);
    LogOutputAgain = action(N2, "LogOutputAgain", QStringLiteral("Поиск &следующего решения"), &TForm1::NextSolution);
    N6 = action(N2, "N6", QStringLiteral("&Трассировка решения"), &TForm1::N6Click);
    HowSolution = action(N2, "HowSolution", QStringLiteral("&Как получено решение"), &TForm1::HowSolutionClick);
    ViewFact = action(N2, "ViewFact", QStringLiteral("Просмотр &базы данных"), &TForm1::ViewFactClick);
    DelFact = action(N2, "DelFact", QStringLiteral("&Очистка базы данных"), &TForm1::DelOnClick);
    SearchSettings = action(N2, "SearchSettings", QStringLiteral("П&араметры поиска..."), &TForm1::SearchSettingsClick);
    N3 = bar->addMenu(QStringLiteral("П&омощь"));
    N3->setObjectName(QStringLiteral("N3"));
    N7 = action(N3, "N7", QStringLiteral("&Вызов справки"), &TForm1::HelpOnClick);
    N7->setShortcut(QKeySequence::HelpContents);
    N8 = separator(N3, "N8");
    N9 = action(N3, "N9", QStringLiteral("&О программе"), &TForm1::AboutOnClick);
    N10 = bar->addAction(QStringLiteral("&Выход"));
    N10->setObjectName(QStringLiteral("N10"));
    connect(N10, &QAction::triggered, this, &TForm1::N10Click);
    // F10 opens the first menu, as on every desktop.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("MenuBarShortcut"));
    connect(f10, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the window, not to the menu bar, so it still fires while a
        // search has the bar disabled; hence the check.
        if (menuBar()->isEnabled()) menuBar()->setActiveAction(FileMenu->menuAction());
    });
    RebuildRecentMenu();
}

void TForm1::BuildToolBar() {
    // The bar is a plain child of the client area and not docked in the main window, so
    // ApplyLayout has to place it and keep its width.
    ToolBar1 = new QToolBar(central_);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setGeometry(0, 0, 640, 29);
    auto button = [this](const char* name, const QString& hint, const char* theme, QStyle::StandardPixmap fallback,
                         void (TForm1::*handler)(), int width = 23) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(ToolIcon(theme, fallback));
        b->setAutoRaise(true);
        b->setFixedSize(width, 23);
        connect(b, &QToolButton::clicked, this, handler);
        ToolBar1->addWidget(b);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("Открыть БЗ"), "document-open", QStyle::SP_DialogOpenButton,
                          &TForm1::OpenFClick);
    // No action of its own yet: the same command as "Открыть базу данных...".
    SpeedButton2 = button("SpeedButton2", QStringLiteral("Открыть базу фактов"), "folder-open",
                          QStyle::SP_DirOpenIcon, &TForm1::OpenFactsClick);
    ComboBox1 = new QComboBox(ToolBar1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Pressing Enter must not add the typed text to the list, since ComboBox1Change takes whatever
    // text it finds there for a goal.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setFixedWidth(145);
    ComboBox1->setToolTip(QStringLiteral("Выбор цели"));
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::ComboBox1Change);
    ToolBar1->addWidget(ComboBox1);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("Решение"), "media-playback-start", QStyle::SP_MediaPlay,
                          &TForm1::Solution_Search, 24);
    SpeedButton4 = button("SpeedButton4", QStringLiteral("Следующее решение"), "media-skip-forward",
                          QStyle::SP_MediaSkipForward, &TForm1::NextSolution);
    // The hint's fourth letter is a Latin "c", as the program always had it.
    SpeedButton5 = button("SpeedButton5", QStringLiteral("Тра") + QLatin1Char('c') + QStringLiteral("сировка"), "document-properties",
                          QStyle::SP_FileDialogDetailedView, &TForm1::N6Click);
    SpeedButton8 = button("SpeedButton8", QStringLiteral("Факты"), "x-office-spreadsheet",
                          QStyle::SP_FileDialogContentsView, &TForm1::ViewFactClick);
    SpeedButton9 = button("SpeedButton9", QStringLiteral("Удалить факты"), "edit-delete", QStyle::SP_TrashIcon,
                          &TForm1::DelOnClick);
    SpeedButton6 = button("SpeedButton6", QStringLiteral("Помощь"), "help-contents", QStyle::SP_DialogHelpButton,
                          &TForm1::HelpOnClick);
    SpeedButton7 = button("SpeedButton7", QStringLiteral("Выход"), "application-exit", QStyle::SP_DialogCloseButton,
                          &TForm1::ExitOnClick);
    // Menu entries share the icon of the button that runs the same command, so the two cannot
    // drift apart.
    OpenF->setIcon(SpeedButton1->icon());
    LogOutput->setIcon(SpeedButton3->icon());
    LogOutputAgain->setIcon(SpeedButton4->icon());
    N6->setIcon(SpeedButton5->icon());
    ViewFact->setIcon(SpeedButton8->icon());
    DelFact->setIcon(SpeedButton9->icon());
    N7->setIcon(SpeedButton6->icon());
    N5->setIcon(SpeedButton7->icon());
}

void TForm1::FormCreate() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // A first layout from the screen height, or 768 without a screen; the first resize of the
    // client area replaces it through eventFilter.
    ApplyLayout(screen ? screen->geometry().height() : 768);
}

// Places the children by hand, as the client area has no layout manager. The clamps matter in
// small windows: h = 100 gives pane heights of 15 and -60, and both become 40.
void TForm1::ApplyLayout(int h) {
    const Layout l = LayoutFor(h);
    const int w = central_->width();
    ToolBar1->setGeometry(0, 0, w, 29);
    RichEdit1->setGeometry(0, 32, w, std::max(kMinPane, l.RichEdit1Height));
    Label1->setGeometry(8, l.Label1Top, std::max(0, w - 16), 20);
    RichEdit2->setGeometry(0, l.RichEdit2Top, w, std::max(kMinPane, l.RichEdit2Height));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The filter only listens: the event still goes on to the base class, and the client area
    // handles its own resize as usual.
    if (watched == central_ && event->type() == QEvent::Resize) ApplyLayout(LayoutHeightFor(central_->height()));
    return QMainWindow::eventFilter(watched, event);
}

// Runs one command from start to finish and returns false if it was refused or threw. The running_
// check is needed because a command can let events through, in a search or a box, and a click
// handled there would otherwise start a second command inside the first.
bool TForm1::Run(const std::function<void()>& command) {
    if (running_) return false;
    running_ = true;
    // A stop asked for during the previous command must not end this one, so the flag is cleared
    // before the command starts.
    stop_ = false;
    clock_.start();
    sinceEvents_.start();
    bool ok = false;
    try {
        // The facts a command changed are written when it ends (the engine's commands write
        // their own); memory exhaustion is shown like any other failure of a command.
        ok = common::CatchOutOfMemory(
            [&] {
                return RunCommand(windows_, [&] {
                    command();
                    // Inside the guarded call, so that a failure to write the facts is handled
                    // like a failure of the command itself. It is skipped when the command throws.
                    state_.FactBase.FlushFacts();
                });
            },
            [&](const std::string& message) { windows_.ShowError(message); });
    } catch (const std::exception& e) {
        // Not a run-time error of the system: still shown, and the program goes on.
        windows_.ShowError("Внутренняя ошибка: "_cp + e.what());
    }
    EndBusy();
    running_ = false;
    // A close put off by closeEvent is carried out here. running_ must already be false, or
    // closeEvent would put it off again.
    if (closeRequested_) {
        closeRequested_ = false;
        close();
    }
    return ok;
}

void TForm1::OpenFClick() {
    if (running_) return;
    UseRememberedFolder(OpenDialog1);
    const int chosenResult = OpenDialog1->exec();
    // The dialog may have returned because the program is ending and CloseModalBoxes rejected it;
    // nothing may be loaded then.
    if (windows_.Ending) return;
    if (chosenResult == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty()) {
        RememberFolder(OpenDialog1);
        state_.KBFileName = PathFromQt(OpenDialog1->selectedFiles().constFirst());
    }
    // The name in state_ changes only when a file was chosen. After a cancel the earlier name
    // stands, so a base that is already open is loaded again; with no name there is nothing to do.
    if (state_.KBFileName.empty()) return;
    LoadKnowledgeBase();
}

void TForm1::OpenChosenFile(const std::string& fileName) {
    if (running_) return;
    state_.KBFileName = fileName;
    if (state_.KBFileName.empty()) return;
    LoadKnowledgeBase();
}

// Replaces the current base with the one named in state_.KBFileName. The readability check comes
// before anything is cleared, so an unreadable file leaves the goals, the text and the solutions
// as they were.
void TForm1::LoadKnowledgeBase() {
    Run([this] {
        IShellUI& ui = windows_;
        // A name that is there but cannot be read (a folder, a device, no permission) is said
        // with its reason and changes nothing; a missing one is the loader's to report.
        common::FileError unreadable;
        if (!common::CanReadFile(state_.KBFileName, &unreadable) && !unreadable.Missing()) {
            ui.ShowWarning(common::ReadFailureMessage(state_.KBFileName, unreadable));
            return;
        }
        ui.ClearGoalItems();
        ui.SetGoalText(std::string());
        ui.SetGoalListEnabled(true);
        RichEdit1->clear();
        {
            // The bytes go before the loader reads the file again.
            std::string bytes;
            if (common::ReadFileBytes(state_.KBFileName, bytes)) RichEdit1->SetFileText(bytes, state_.KBFileName);
        }
        state_.GoalContexts.clear();
        if (state_.FactBase.Context) state_.FactBase.Context->Goal.clear();
        ui.SetGoalLabel("Цель: "_cp);
        // Cleared before the load because it is tested right after it: a value left by the
        // previous base would otherwise start LoadLingvar for one without such slots.
        state_.HasLingvarSlots = false;
        LoadKnowledgeFile(state_, state_.KBFileName);
        ui.ClearSolutions();
        if (state_.HasLingvarSlots) LoadLingvar(state_);
    });
    const QString native = PathToQt(state_.KBFileName);
    // This does not depend on how the load went: a file that exists is remembered even if loading
    // it failed, while a folder or a missing name is not.
    if (QFileInfo(native).isFile()) {
        TRecentFiles::Add(native);
        RebuildRecentMenu();
    }
    RichEdit1->setFocus();
}

void TForm1::RebuildRecentMenu() {
    RecentMenu->clear();
    const QStringList files = TRecentFiles::Files();
    // The number is filled in before the path, so a "%1" or "%2" inside a file name is not taken
    // for a placeholder.
    for (int i = 0; i < files.size(); ++i) {
        // "&1" .. "&8": the number is the entry's mnemonic.
        QAction* a = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
        a->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        a->setData(files[i]);
        // Each action keeps its own copy of the path, because the list read here is gone when the
        // entry is clicked.
        const QString file = files[i];
        connect(a, &QAction::triggered, this, [this, file] { OpenRecentFile(file); });
    }
    RecentMenu->setEnabled(!files.isEmpty());
}

void TForm1::OpenRecentFile(const QString& path) {
    if (running_) return;
    // A file that has vanished is dropped from the list first, so the menu is already right while
    // the message is open.
    if (!QFileInfo::exists(path)) {
        TRecentFiles::Remove(path);
        RebuildRecentMenu();
        TMessageBox::Show(this, TMessageBox::Kind::Warning,
                          QStringLiteral("Файл %1 не найден; он убран из списка последних файлов").arg(path));
        return;
    }
    OpenNamedFile(path);
}

void TForm1::OpenNamedFile(const QString& path) {
    if (running_) return;
    OpenChosenFile(PathFromQt(path));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!running_ && !DroppedKnowledgeBase(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString file = DroppedKnowledgeBase(event->mimeData());
    // Checked again, because a command may have started between the drag entering the window and
    // the drop.
    if (running_ || file.isEmpty()) return;
    event->acceptProposedAction();
    // After the drop has ended: the load may show boxes of its own.
    QTimer::singleShot(0, this, [this, file] { OpenNamedFile(file); });
}

void TForm1::OpenFactsClick() {
    if (running_) return;
    // A base must be open first, since the facts read are saved to that base's own fact file.
    if (state_.KBFileName.empty()) {
        TMessageBox::Show(this, TMessageBox::Kind::Warning, QStringLiteral("Сначала откройте базу знаний"));
        return;
    }
    UseRememberedFolder(OpenDialog2);
    // Besides a cancel, this catches the dialog being closed because the program is ending.
    if (OpenDialog2->exec() != QDialog::Accepted || OpenDialog2->selectedFiles().isEmpty() || windows_.Ending) return;
    RememberFolder(OpenDialog2);
    const QString chosen = OpenDialog2->selectedFiles().constFirst();
    const std::string name = PathFromQt(chosen);
    // The loader reads facts only from a name with ".dtb"; any other would be read as something else.
    if (!common::Contains(common::AnsiLowerCase(name), ".dtb")) {
        TMessageBox::Show(this, TMessageBox::Kind::Warning,
                          QStringLiteral("Файл %1 не является файлом фактов (.dtb)").arg(chosen));
        return;
    }
    // The facts read join the current ones, which are then saved where they always are: the
    // knowledge base's own fact file.
    Run([this, name] {
        LoadKnowledgeFile(state_, name);
        // Without the mark the facts just read would not count as a change, and the flush at the
        // end of Run would have no reason to write them.
        state_.FactBase.MarkChanged();
    });
}
void TForm1::ExitOnClick() { close(); }
void TForm1::N10Click() { close(); }
// This and the two searches below go through Run, so choosing one while another command is under
// way does nothing.
void TForm1::Select_Goal() { Run([this] { engine_.Select_Goal(); }); }
void TForm1::Solution_Search() { Run([this] { engine_.Solution_Search(); }); }
void TForm1::NextSolution() { Run([this] { engine_.NextSolution(); }); }

void TForm1::N6Click() {
    windows_.Form2->show();
    windows_.Form2->raise();
    windows_.Form2->activateWindow();
}

void TForm1::HowSolutionClick() {
    // The window may not exist, in which case the command does nothing.
    if (windows_.How) windows_.How->ShowHow(engine_);
}

void TForm1::HowSolutionOfLine(const std::string& line) {
    if (windows_.How) windows_.How->ShowHowOfLine(engine_, line);
}

void TForm1::ViewFactClick() { windows_.Form5->Fill(); }

void TForm1::DelOnClick() {
    // The facts and the parameters held by Form8's loader are cleared in one command, so neither
    // outlives the other, and Run then flushes the emptied fact base.
    Run([this] {
        engine_.ClearFactBase();
        windows_.Form8->Loader().ClearParameters();
    });
}

void TForm1::HelpOnClick() { windows_.Help->ShowContents(); }

void TForm1::AboutOnClick() {
    windows_.Form11->show();
    windows_.Form11->raise();
    windows_.Form11->activateWindow();
}

void TForm1::ComboBox1Change(const QString& text) {
    // The signal comes with every keystroke, not just with a choice from the list. If the list
    // holds "abc", typing "ab" does nothing and the "c" chooses the goal; "ABC" does not match, as
    // case counts.
    if (ComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) return;
    std::string goal;
    // Text that cannot be converted to the engine's encoding is ignored without a message.
    if (!FromQt(text, goal)) return;
    Run([this, goal] { engine_.ChooseGoal(goal); });
}

// Called during a search with the steps made so far; false tells the caller to stop. A search that
// ends within 500 ms never shows the busy state, so short ones do not flicker.
bool TForm1::SearchProgress(long long steps) {
    if (!busy_ && clock_.isValid() && clock_.elapsed() >= kBusyAfterMs) {
        busy_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        menuBar()->setEnabled(false);
        ToolBar1->setEnabled(false);
        // The search holds facts it is working with: the viewer may not delete them meanwhile.
        windows_.Form5->setEnabled(false);
        StopButton->setEnabled(true);
        statusBar()->show();
    }
    if (busy_) {
        StatusLine->setText(QStringLiteral("Идёт поиск решения: шагов вывода (правил и слотов) %1, вложенных правил %2")
                                .arg(steps)
                                .arg(engine_.Depth()));
        if (sinceEvents_.elapsed() >= kEventsEveryMs) {
            sinceEvents_.restart();
            // Here a click on the stop button is handled, in the middle of the search. stop_ is
            // read after this call, so the click takes effect in the same report.
            QCoreApplication::processEvents();
        }
    }
    return !stop_;
}

void TForm1::SearchSettingsClick() { EditSearchSettings(this, engine_); }

void TForm1::EndBusy() {
    // Both Run and PauseBusy call this, whether or not the busy state was reached. The check keeps
    // the override cursor balanced: one restore for each one set.
    if (!busy_) return;
    busy_ = false;
    QApplication::restoreOverrideCursor();
    menuBar()->setEnabled(true);
    ToolBar1->setEnabled(true);
    windows_.Form5->setEnabled(true);
    statusBar()->hide();
}

void TForm1::PauseBusy() { EndBusy(); }

void TForm1::ResumeBusy() {
    // Restarting the clock keeps the time spent paused from counting as search time; otherwise the
    // busy state would return at the next report. Outside a command there is nothing to time.
    if (running_) clock_.restart();
}

void TForm1::CloseModalBoxes() {
    // Innermost first; each closed box returns to the one below it once the loop turns.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) break;
        // The order of the tests matters: Form4 is ended through its own button handler, and a
        // progress dialog is also a QDialog, so it must be recognised before the general case to
        // be cancelled and not merely rejected.
        if (box == windows_.Form4) windows_.Form4->Button4Click();
        else if (auto* progress = qobject_cast<QProgressDialog*>(box)) progress->cancel();
        else if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
        else box->close();
        // A box still on screen would be found again as the active one, so the loop gives up here;
        // when the window is closing, the timer in closeEvent tries again.
        if (box->isVisible()) break;
    }
}

void TForm1::EndProgram() {
    // Set before closing, so that commands returning from a dialog see that the program is ending
    // and start nothing new.
    windows_.Ending = true;
    close();
}

// Closes at once only when no command runs and no modal box is open. Otherwise the event is
// ignored and the end is prepared: during a search, stop_ makes the next SearchProgress return
// false, the command returns, and Run calls close again, which then takes the direct path.
void TForm1::closeEvent(QCloseEvent* event) {
    if (running_ || QApplication::activeModalWidget()) {
        // A question or another box is open: it ends as "Прервать" would end it, every box
        // that opens meanwhile is closed, and the window closes once the command has ended.
        windows_.Ending = true;
        closeRequested_ = true;
        stop_ = true;
        CloseModalBoxes();
        // The timer is made once and reused, so repeated attempts to close only restart it.
        if (!endTimer_) {
            endTimer_ = new QTimer(this);
            endTimer_->setObjectName(QStringLiteral("EndTimer"));
            connect(endTimer_, &QTimer::timeout, this, [this] {
                CloseModalBoxes();
                // Covers boxes opened outside Run, where no command end would repeat the close.
                // Closing while a box or command remains would only be put off again.
                if (!running_ && !QApplication::activeModalWidget()) {
                    endTimer_->stop();
                    close();
                }
            });
        }
        endTimer_->start(kCloseBoxesEveryMs);
        event->ignore();
        return;
    }
    // When Run carried out the delayed close, the timer may still be going and would call close
    // once more.
    if (endTimer_) endTimer_->stop();
    SaveWindowGeometry(this);
    event->accept();
    // Said outright, because other windows, such as the trace or the help, may still be open and
    // would keep the event loop going.
    QCoreApplication::quit();
}

}  // namespace vornik::ui
