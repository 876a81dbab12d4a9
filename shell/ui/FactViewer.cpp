// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/FactViewer.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/text.h"
#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/Printing.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

using namespace common::literals;

namespace vornik::ui {

namespace {
// What a line of the list stands for, kept in its item: the row's kind, frame and entry.
constexpr int kRowKind = Qt::UserRole, kRowFrame = Qt::UserRole + 1, kRowEntry = Qt::UserRole + 2;

// Rebuilds a row from the three values Fill stored in the item; the text is not restored. The
// pointers travel as plain numbers and do not keep the facts alive, so they may be followed only
// while the frame or slot still exists.
TFactRow RowOf(const QListWidgetItem& item) {
    TFactRow row;
    row.What = static_cast<TFactRow::Kind>(item.data(kRowKind).toInt());
    row.Frame = reinterpret_cast<const TFrame*>(item.data(kRowFrame).value<quintptr>());
    row.Slot = reinterpret_cast<const TSlot*>(item.data(kRowEntry).value<quintptr>());
    return row;
}
}  // namespace

// Turns cp1251 lines into an RTF text that is pure ASCII. The header names code page 1251, and the
// hex escapes rely on it: the Cyrillic letter with byte 0xC0 becomes \'c0. Braces and backslashes
// get a backslash because RTF uses them itself, and each line ends as a paragraph, so an empty
// list still gives a complete document.
std::string RtfDocument(const std::vector<std::string>& lines) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset204 Courier New;}}\r\n"
                      "\\f0\\fs20\r\n";
    char hex[8];
    for (const std::string& line : lines) {
        for (char ch : line) {
            // Where char is signed, byte 0xC0 would be -64: it would fail the test against 0x80
            // and be printed as ffffffc0.
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += ch;
            } else if (c == '\t') {
                // The space ends the control word and is not printed; without it the letters after
                // a tab would join the word.
                out += "\\tab ";
            } else if (c >= 0x80 || c < 0x20) {
                std::snprintf(hex, sizeof hex, "\\'%02x", c);
                out += hex;
            } else {
                out += ch;
            }
        }
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

TForm5::TForm5(ShellState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("База данных"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    TextListBox1 = Place(new QListWidget(this), "TextListBox1", 8, 8, 761, 473);
    TextListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TextListBox1->setFont(PixelFont(font(), 13));
    Button5 = MakeButton(this, "Button5", QStringLiteral("&Сохранить в RTF"), 16, 504, 145, 33, true);
    Button4 = MakeButton(this, "Button4", QStringLiteral("&Печать"), 296, 504, 123, 33, true);
    Button1 = MakeButton(this, "Button1", QStringLiteral("&Удалить"), 443, 502, 92, 31, true);
    Button1->setEnabled(false);
    Button2 = MakeButton(this, "Button2", QStringLiteral("Удалить &все"), 551, 502, 103, 31, true);
    Button3 = MakeButton(this, "Button3", QStringLiteral("&Отмена"), 670, 502, 92, 31, true);
    // The design's places as margins: the list takes what a resize gives or takes; "Сохранить
    // в RTF" stays at the left, the other buttons at the right of the row below it.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addSpacing(8);
    for (QPushButton* b : {Button5, Button4, Button1, Button2, Button3}) b->setMinimumSize(b->size());
    buttons->addWidget(Button5);
    buttons->addStretch(1);
    buttons->addWidget(Button4);
    buttons->addSpacing(8);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    // At the starting width of 790 the side margins of 8 and 21 leave the list 761 pixels, the
    // width it was placed with.
    layout->setContentsMargins(8, 8, 21, 51);
    layout->setSpacing(21);
    layout->addWidget(TextListBox1, 1);
    layout->addLayout(buttons);
    ShortcutClicks(Button4, QKeySequence::Print);
    ShortcutClicks(Button5, QKeySequence::Save);
    ShortcutClicks(Button1, QKeySequence::Delete);
    RichEdit1 = Place(new QPlainTextEdit(this), "RichEdit1", 0, 0, 10, 10);
    RichEdit1->hide();
    SaveDialog1 = new QFileDialog(this, QStringLiteral("Сохранить в RTF"), QStringLiteral("."),
                                  QStringLiteral(".rtf (*.rtf)"));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QStringLiteral("rtf"));
    connect(TextListBox1, &QListWidget::itemClicked, this, &TForm5::TextListBox1Click);
    // Moving through the list with the keyboard gives no click, so the selection signal enables
    // the delete button as well. The test keeps a selection that has just been emptied from
    // enabling it.
    connect(TextListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!TextListBox1->selectedItems().isEmpty()) TextListBox1Click();
    });
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::DelOnClick);
    connect(Button3, &QPushButton::clicked, this, &TForm5::Button3OnClick);
    connect(Button4, &QPushButton::clicked, this, &TForm5::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm5::Button5Click);
    resize(790, 588);
    CentreOnScreen(this);
}

void TForm5::Fill() {
    show();
    raise();
    activateWindow();
    TextListBox1->clear();
    // The innermost frame of the derivation, or an empty text when there is no context or its
    // stack is empty.
    const std::string shownEmpty =
        state_.FactBase.Context && !state_.FactBase.Context->FrameStack.empty() ? state_.FactBase.Context->FrameStack.back().str()
                                                                                 : std::string();
    for (TFactRow& row : state_.FactBase.ViewerRows()) {
        // "Frame=" has six characters, so substr(6) keeps everything from the blank on: with the
        // frame "Pump" being derived, "Frame= (x)" is shown as "Frame=Pump (x)". Only the text
        // changes; the item still refers to the row's own frame.
        std::string& line = row.Text;
        // A frame without a name shows the frame being derived in its place.
        if (line.rfind("Frame= (", 0) == 0) line = "Frame=" + shownEmpty + line.substr(6);
        auto* item = new QListWidgetItem(ToQt(line));
        item->setData(kRowKind, static_cast<int>(row.What));
        item->setData(kRowFrame, QVariant::fromValue(reinterpret_cast<quintptr>(row.Frame)));
        item->setData(kRowEntry, QVariant::fromValue(reinterpret_cast<quintptr>(row.Slot)));
        TextListBox1->addItem(item);
    }
    // The new list has no selection, so deleting is disabled again. Calling it here also covers a
    // window that was already visible, for which show() brings no show event.
    FormActivate();
}

void TForm5::hideEvent(QHideEvent* event) {
    SaveWindowGeometry(this);
    QDialog::hideEvent(event);
}

void TForm5::showEvent(QShowEvent* event) {
    // The saved geometry is applied at the first showing only. Later the hidden window still has
    // its place, and FitToScreen comes last so that it sees the restored geometry.
    if (!placed_) {
        placed_ = true;
        RestoreWindowGeometry(this);
        FitToScreen(this);
    }
    QDialog::showEvent(event);
    FormActivate();
}

void TForm5::FormActivate() { Button1->setEnabled(false); }
void TForm5::TextListBox1Click() { Button1->setEnabled(true); }

// One command of the viewer: what it changed in the facts is written when it ends; a
// run-time error or memory exhaustion is shown and the viewer goes on.
void TForm5::RunGuarded(const std::function<void()>& f) {
    const auto show = [this](const std::string& message) {
        TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt(message));
    };
    common::CatchOutOfMemory(
        [&] {
            try {
                f();
                // Inside the try, so a failed write is shown in the same way as an error of the
                // command. If the command itself throws, this step is skipped.
                state_.FactBase.FlushFacts();
                return true;
            } catch (const common::RunTimeError& e) {
                show(e.Message());
                return false;
            }
        },
        show);
}

void TForm5::Button1Click() {
    const int i = TextListBox1->currentRow();
    if (i < 0) return;
    // A copy, because the item it was read from is deleted in the loop below.
    const TFactRow row = RowOf(*TextListBox1->item(i));
    RunGuarded([&] {
        // After this call the pointers in row and in the remaining items are only compared as
        // addresses, not followed.
        const TBaseOfFacts::Deleted done = state_.FactBase.DeleteRow(row);
        if (done == TBaseOfFacts::Deleted::Nothing) return;
        // The lines of what went: the entry's, or all of its frame's.
        for (int k = TextListBox1->count() - 1; k >= 0; --k) {
            const TFactRow shown = RowOf(*TextListBox1->item(k));
            if (done == TBaseOfFacts::Deleted::Frame ? shown.Frame == row.Frame : shown.Slot == row.Slot)
                delete TextListBox1->takeItem(k);
        }
    });
}

void TForm5::DelOnClick() {
    TextListBox1->clear();
    RunGuarded([&] {
        // If clearing fails with a run-time error, the guard shows it and the rule index keeps its
        // value. Context is null when there is none to reset.
        state_.FactBase.ClearFacts();
        if (state_.FactBase.Context) state_.FactBase.Context->RuleIndex = 0;
    });
}

void TForm5::Button3OnClick() { hide(); }

std::string TForm5::FactFile() const { return FactFileName(state_.KBFileName); }

// Gives the lines of the fact file to printing and export, and puts the same text into the hidden
// editor. On false the user has already seen the reason, so the callers just return.
bool TForm5::LoadFactFile(std::vector<std::string>& lines) {
    const std::string name = FactFile();
    bool read = false;
    bool flushed = false;
    common::FileError error;
    // The file is brought up to date with the facts before it is printed or exported.
    RunGuarded([&] {
        // The flag is set only if the save did not throw. It separates a failed save, which the
        // guard has already shown, from a failed read, which is reported below with its reason.
        state_.FactBase.FlushFacts();
        flushed = true;
        read = common::ReadTextLines(name, lines, &error);
    });
    if (!flushed) return false;  // the failed save has been shown
    if (!read) {
        TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt("Не удалось открыть файл "_cp + name + ": " + error.Reason));
        return false;
    }
    QString text;
    for (const std::string& l : lines) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += ToQt(l);
    }
    RichEdit1->setPlainText(text);
    return true;
}

void TForm5::Button4Click() {
    std::vector<std::string> lines;
    if (!LoadFactFile(lines)) return;
    // Lines are converted one by one as the printing asks for them. The callback refers to the
    // local list, so it may be used only until this method returns.
    PrintLines(this, QStringLiteral("База фактов"), lines.size(), [&lines](std::size_t i) { return ToQt(lines[i]); });
}

void TForm5::Button5Click() {
    std::vector<std::string> lines;
    if (!LoadFactFile(lines)) return;
    // The facts are read before the dialog opens, so a failure shows up before a name is chosen.
    // Cancelling writes nothing and leaves the remembered folder as it was.
    UseRememberedFolder(SaveDialog1);
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return;
    RememberFolder(SaveDialog1);
    const std::string target = PathFromQt(SaveDialog1->selectedFiles().constFirst());
    // Run under the guard, so a run-time error while writing ends in an error box and the viewer
    // stays usable.
    RunGuarded([&] { common::WriteFileSafely(target, RtfDocument(lines)); });
}

}  // namespace vornik::ui
