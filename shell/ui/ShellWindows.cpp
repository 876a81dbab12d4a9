// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/ShellWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/text.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/AllValuesDialog.h"
#include "shell/ui/CommentViewer.h"
#include "shell/ui/DatabaseWindow.h"
#include "shell/ui/FactViewer.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/HowWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/TaskDialog.h"
#include "shell/ui/TraceWindow.h"
#include "shell/ui/ValueDialog.h"
#include "shell/ui/WhyWindow.h"
#include "shell/widgets/LineView.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

using namespace common::literals;

namespace vornik::ui {

namespace {
QSize ScreenSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(1024, 768);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "kb/a.klb" gives "kb", "/a.klb" gives "/" and a bare "a.klb" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}
}  // namespace

TShellWindows::TShellWindows(app::IOpener& opener) : opener_(opener) {}

// Defined here, where the window classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete one.
TShellWindows::~TShellWindows() = default;

void TShellWindows::CreateWindows(ShellState& state, TEngine& engine) {
    state_ = &state;
    const QSize screen = ScreenSize();
    form1_ = std::make_unique<TForm1>(state, engine, *this);
    Form1 = form1_.get();
    form3_ = std::make_unique<TForm3>();
    Form3 = form3_.get();
    form4_ = std::make_unique<TForm4>(state.Locale, screen.width(), screen.height());
    Form4 = form4_.get();
    form5_ = std::make_unique<TForm5>(state);
    Form5 = form5_.get();
    // A child window of the value dialog, so the dialog's modality leaves the comment usable.
    Form6 = new TForm6([this](const std::string& name) { return Locate(name); }, Form4);
    form11_ = std::make_unique<TForm11>();
    Form11 = form11_.get();
    form2_ = std::make_unique<TForm2>();
    Form2 = form2_.get();
    form7_ = std::make_unique<TForm7>();
    Form7 = form7_.get();
    form8_ = std::make_unique<TForm8>(state, databases_);
    Form8 = form8_.get();
    // The help window is the platform's, last.
    help_ = std::make_unique<THelpWindow>();
    Help = help_.get();
    // The explanations: "Почему?" of the value and all-values dialogs, "Как получено решение".
    Why = new TWhyWindow(Form4);
    how_ = std::make_unique<THowWindow>();
    How = how_.get();
    CentreOnScreen(How);

    Form4->ShowComment = [this](const std::string& file) { ShowTextComment(file); };
    Form4->CloseComment = [this] { Form6->hide(); };
    // The chain window belongs to the dialog that asks: its modality leaves a child usable.
    auto showWhy = [this, &engine](QWidget* dialog) {
        if (Why->parentWidget() != dialog) Why->setParent(dialog, Why->windowFlags());
        Why->resize(640, 260);
        // Beside the dialog, never over it: below where the screen has room, else above, else
        // right or left of it, else in the larger band above or below, shortened to fit it.
        QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QRect d = dialog->frameGeometry();
        const QRect f = Why->frameGeometry();
        // The window manager's frame, known after the first showing; until then a usual one.
        const bool framed = Why->testAttribute(Qt::WA_WState_Created) && f.height() > Why->height();
        const int extraW = framed ? f.width() - Why->width() : 8, extraH = framed ? f.height() - Why->height() : 32;
        const int w = std::min(Why->width() + extraW, avail.width()), h = Why->height() + extraH, gap = 10;
        const int left = std::clamp(d.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - w));
        if (d.bottom() + gap + h <= avail.bottom()) {
            Why->move(left, d.bottom() + gap);
        } else if (d.top() - gap - h >= avail.top()) {
            Why->move(left, d.top() - gap - h);
        } else if (avail.right() - d.right() - gap >= 320) {
            // Right of the dialog, narrowed to the room there (over the comment, if any).
            Why->resize(std::min(w, avail.right() - d.right() - gap) - extraW, Why->height());
            Why->move(d.right() + gap, std::max(avail.top(), d.top()));
        } else if (d.left() - gap - avail.left() >= 320) {
            const int room = std::min(w, d.left() - gap - avail.left());
            Why->resize(room - extraW, Why->height());
            Why->move(d.left() - gap - room, std::max(avail.top(), d.top()));
        } else {
            // No room anywhere: the question goes to the top of the screen, the chain below it,
            // shortened to the room left.
            dialog->move(dialog->x(), avail.top());
            const QRect moved = dialog->frameGeometry();
            const int room = avail.bottom() - moved.bottom() - gap;
            Why->resize(w - extraW, std::max(40, room - extraH));
            Why->move(left, moved.bottom() + gap);
        }
        Why->ShowWhy(engine);
    };
    Form4->ShowWhy = [showWhy, this] { showWhy(Form4); };
    Form7->ShowWhy = [showWhy, this] { showWhy(Form7); };
}

std::string TShellWindows::Locate(const std::string& name) const {
    return common::LocateBeside(name, state_ ? FolderOf(state_->KBFileName) : std::string());
}

void TShellWindows::SetCaption(const std::string& text) { Form1->setWindowTitle(ToQt(text)); }
void TShellWindows::SetGoalLabel(const std::string& text) { Form1->Label1->setText(ToQt(text)); }

// The loader's changes of the goal list are no choice of the user's.
void TShellWindows::ClearGoalItems() {
    const QSignalBlocker quiet(Form1->ComboBox1);
    Form1->ComboBox1->clear();
}
void TShellWindows::AddGoalItem(const std::string& name) {
    // Unblocked, editTextChanged would reach TForm1::ComboBox1Change, which takes a text equal to
    // an item as the goal chosen.
    const QSignalBlocker quiet(Form1->ComboBox1);
    // Qt makes the first item added to an empty box current, which would put its name into the
    // edit field.
    Form1->ComboBox1->addItem(ToQt(name));
    // An added item is no choice: the text stays as the loader set it (empty).
    Form1->ComboBox1->setCurrentIndex(-1);
    Form1->ComboBox1->setEditText(QString());
}
void TShellWindows::SetGoalText(const std::string& text) {
    const QSignalBlocker quiet(Form1->ComboBox1);
    Form1->ComboBox1->setEditText(ToQt(text));
}
void TShellWindows::SetGoalListEnabled(bool enabled) { Form1->ComboBox1->setEnabled(enabled); }
void TShellWindows::SetSelectGoalEnabled(bool enabled) { Form1->N4->setEnabled(enabled); }

void TShellWindows::ClearSolutions() { Form1->RichEdit2->Clear(); }
void TShellWindows::AddSolutionLine(const std::string& line) { Form1->RichEdit2->AddLine(line); }
void TShellWindows::AddTraceLine(const std::string& line) { Form2->AddLine(line); }

namespace {
// A box told while a modal window is open (the database loader) belongs to that window: over
// the main window, the window manager would raise the main window above the loader with it.
QWidget* BoxOwner(QWidget* mainWindow) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : mainWindow;
}
}  // namespace

void TShellWindows::ShowMessage(const std::string& text) {
    if (Ending) return;
    Form1->PauseBusy();
    TMessageBox::Show(BoxOwner(Form1), TMessageBox::Kind::Message, ToQt(text));
    Form1->ResumeBusy();
}
void TShellWindows::ShowWarning(const std::string& text) {
    if (Ending) return;
    Form1->PauseBusy();
    TMessageBox::Show(BoxOwner(Form1), TMessageBox::Kind::Warning, ToQt(text));
    Form1->ResumeBusy();
}
void TShellWindows::ShowError(const std::string& text) {
    if (Ending) return;
    Form1->PauseBusy();
    TMessageBox::Show(BoxOwner(Form1), TMessageBox::Kind::Error, ToQt(text));
    Form1->ResumeBusy();
}

ValueAnswer TShellWindows::AskValue(const ValueQuestion& q) {
    if (Ending) {
        ValueAnswer a;
        a.Result = DialogResult::Break;
        return a;
    }
    Form1->PauseBusy();
    // A picture, clip or page is on view before the question opens, the two side by side.
    if (!q.CommentFile.empty() && !q.TextComment) {
        const QSize screen = ScreenSize();
        Form4->PlaceBesideViewer(Form6->y(), Form6->height());
        const int left = 20 + Form4->DialogWidth() + 10;
        Form6->resize(std::max(100, screen.width() - left), Form6->height());
        Form6->move(left, Form6->y());
        ShowCommentFile(q.CommentFile, ckBitmap | ckGif | ckAvi | ckWebPage);
    }
    ValueAnswer a = Form4->Ask(q);
    Why->hide();  // the chain was that question's
    Form1->ResumeBusy();
    return a;
}

AllValuesAnswer TShellWindows::AskAllValues(const AllValuesQuestion& q) {
    if (Ending) return AllValuesAnswer{};
    Form1->PauseBusy();
    AllValuesAnswer a = Form7->Ask(q);
    Why->hide();
    Form1->ResumeBusy();
    return a;
}

std::optional<int> TShellWindows::SelectTask(const std::vector<std::string>& names) {
    if (Ending) return std::nullopt;
    Form1->PauseBusy();
    std::optional<int> a = Form3->SelectTask(names);
    Form1->ResumeBusy();
    return a;
}

void TShellWindows::ShowFrameListing(const std::vector<std::string>& lines) { Form3->ShowListing(lines); }

void TShellWindows::ShowTextComment(const std::string& fileName) {
    // From 100 pixels right of the value dialog's left edge to the screen's edge.
    const QSize screen = ScreenSize();
    const int left = Form4->x() + 100;
    // With the dialog at x = 200 on a screen 1024 wide, the viewer starts at 300 and is 724 wide;
    // a dialog close to the right edge still leaves it 100.
    Form6->resize(std::max(100, screen.width() - left), Form6->height());
    Form6->move(left, Form6->y());
    Form6->ShowTextComment(fileName);
}

void TShellWindows::ShowCommentFile(const std::string& fileName, std::uint8_t kinds) {
    Form6->ShowCommentFile(fileName, kinds);
}

bool TShellWindows::OpenDocument(const std::string& target) {
    const app::OpenOutcome outcome = opener_.Open(common::NativePath(Locate(target)));
    return outcome.Result == app::OpenOutcome::Kind::Opened;
}

DatabaseResult TShellWindows::LoadFrameFromDatabase(const DatabaseRequest& r) {
    return Form8->Run(r);
}

// False asks the search to stop; Form1 decides it from the Stop button and from a close request.
bool TShellWindows::SearchProgress(long long stepsTaken) { return Form1->SearchProgress(stepsTaken); }

}  // namespace vornik::ui
