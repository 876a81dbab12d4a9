// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/ValueDialog.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>

#include "common/cp1251.h"
#include "common/numbers.h"
#include "shell/engine/TypedNumber.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

namespace vornik::ui {

namespace {
// Puts one question to the user and blocks until it is answered, cancelled or broken off. Ask
// resets the controls left from the question before, shows either the menu or a single free field,
// runs the dialog and reads the answer from the controls, which keep their contents after closing.
// Meanwhile the list and field handlers decide whether OK is enabled. The buttons end the dialog
// through CloseWith, Esc and the close box through reject(). ShowComment, CloseComment and ShowWhy
// are set from outside and may be empty, so each is tested before its call.
constexpr int kDesignHeight = 498;
// Must differ from QDialog::Rejected (0) and QDialog::Accepted (1), since all three come back from
// exec().
constexpr int kBreak = 2;  // the dialog's result for "Прервать"
}  // namespace

TForm4::TForm4(const common::Locale& locale, int screenWidth, int screenHeight, QWidget* parent)
    : QDialog(parent), locale_(locale), screenWidth_(screenWidth), screenHeight_(screenHeight) {
    setObjectName(QStringLiteral("Form4"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    const QFont labels = PixelFont(font(), 13);
    Label1 = Place(new QLabel(QStringLiteral("Фрейм:"), this), "Label1", 20, 10, 500, 18);
    Label3 = Place(new QLabel(QStringLiteral("ВЫБЕРИТЕ ЗНАЧЕНИЕ: "), this), "Label3", 20, 32, 346, 97);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4 = Place(new QLabel(QStringLiteral("ВВЕДИТЕ ЗНАЧЕНИЕ:"), this), "Label4", 20, 339, 300, 18);
    Label4->hide();
    for (QLabel* l : {Label1, Label3, Label4}) l->setFont(labels);
    ListBox1 = Place(new QListWidget(this), "ListBox1", 0, 148, 521, 253);
    ListBox1->setFont(labels);
    Edit1 = Place(new QLineEdit(this), "Edit1", 12, 373, 149, 24);
    Edit1->hide();
    // Shares its top left corner with the list; Ask shows one of the two and hides the other.
    Edit2 = Place(new QLineEdit(this), "Edit2", 0, 148, 185, 24);
    Button1 = MakeButton(this, "Button1", QStringLiteral("&OK"), 30, 422, 92, 31, false);
    Button1->setEnabled(false);
    Button3 = MakeButton(this, "Button3", QStringLiteral("&Комментарий"), 138, 422, 123, 31, false);
    Button2 = MakeButton(this, "Button2", QStringLiteral("&Отмена"), 276, 422, 92, 31, false);
    Button2->setToolTip(QStringLiteral("Факт не будет сформирован"));
    Button4 = MakeButton(this, "Button4", QStringLiteral("П&рервать"), 384, 424, 121, 33, false);
    Button4->setToolTip(QStringLiteral("Процесс логического вывода будет прерван"));
    // Tab goes from the answer to the buttons in the order they stand.
    // Right of the question text, above the list: the room the other controls leave free.
    WhyButton = MakeButton(this, "WhyButton", QStringLiteral("По&чему?"), 384, 40, 121, 31, false);
    WhyButton->setToolTip(QStringLiteral("Почему задаётся этот вопрос"));
    connect(WhyButton, &QPushButton::clicked, this, [this] {
        if (ShowWhy) ShowWhy();
    });

    connect(ListBox1, &QListWidget::itemClicked, this, &TForm4::ListBox1Click);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the list or its selection also raises this signal, and that must not enable OK.
        if (!ListBox1->selectedItems().isEmpty()) ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm4::ListBox1DblClick);
    // textEdited reports only the user's typing, so the clear() calls in Ask and FormActivate do
    // not start a check.
    connect(Edit1, &QLineEdit::textEdited, this, &TForm4::Edit1Change);
    connect(Edit2, &QLineEdit::textEdited, this, &TForm4::Edit2Change);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    ListBox1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm4::Button4Click);

    // Creation: a screen too low for the centred dialog shortens it from the bottom.
    resize(width(), kDesignHeight);
    const int top = (screenHeight_ - kDesignHeight) / 2;
    // The bottom edge must stay at least 10 above the screen's end. For a height of 500, top is 1
    // and 499 > 490, so d = 1 + 498 + 10 - 500 = 9 and the dialog becomes 489 high. Ask later sets
    // the dialog's height, the button tops and the list's height afresh, so of these shifts only
    // that of Edit1 lasts.
    if (top + kDesignHeight > screenHeight_ - 10) {
        const int d = top + kDesignHeight + 10 - screenHeight_;
        resize(width(), kDesignHeight - d);
        Button1->move(Button1->x(), Button1->y() - d);
        // All buttons stay on one row (the first button's).
        Button2->move(Button2->x(), Button1->y());
        Button3->move(Button3->x(), Button1->y());
        edit1Top_ -= d;
        Edit1->move(Edit1->x(), edit1Top_);
        ListBox1->resize(ListBox1->width(), ListBox1->height() - d);
    }
}

ValueAnswer TForm4::Ask(const ValueQuestion& q) {
    const int w = DialogWidth();
    ListBox1->clear();
    // "OK" is no default button: Enter presses the focused button, Enter on a menu entry
    // chooses it as a double click does, and Enter from a field presses "OK" while it is enabled.
    Button1->setDefault(false);
    Button1->setEnabled(false);
    Button2->setDefault(false);
    Button2->setEnabled(true);
    Button3->setDefault(false);
    Button3->setEnabled(false);
    WhyButton->setDefault(false);
    WhyButton->setEnabled(static_cast<bool>(ShowWhy));

    const bool numeric = q.SlotType == stNumeric;
    // Both layouts leave 70 below the top of the buttons: 270 - 200 and 480 - 410.
    const int buttonsTop = numeric ? 200 : 410;
    int h = numeric ? 270 : 480;
    Button1->move(Button1->x(), buttonsTop);
    Button2->move(Button2->x(), buttonsTop);
    Button3->move(Button3->x(), buttonsTop);
    Button4->move(Button4->x(), buttonsTop);
    // The list starts at 148. With 175 it ends at 323, above Label4 at 339 and the number field
    // below it; with 245 it ends at 393, just above the buttons at 410.
    ListBox1->resize(ListBox1->width(), q.SlotType == stLingvar ? 175 : 245);
    for (const std::string& entry : q.Menu) ListBox1->addItem(ToQt(entry));

    CommentFileName = q.CommentFile;
    // CommentFileName is replaced for every question, so the button cannot open the comment of an
    // earlier one.
    if (!CommentFileName.empty() && q.TextComment) Button3->setEnabled(true);

    Edit1->hide();
    Label1->setVisible(true);
    Label1->setText(ToQt(q.FrameLabel));
    Label3->setVisible(true);
    Label4->hide();
    setWindowTitle(ToQt(q.Caption));
    Label3->setText(ToQt(q.Prompt));
    // Without a menu the answer is typed into Edit2. With one it is chosen from the list, or typed
    // as a number into Edit1 where the question allows that.
    if (q.Menu.empty()) {
        Edit2->setVisible(true);
        Edit2->clear();
        Edit2->resize(q.NumericInput ? 185 : 385, Edit2->height());
        NumericInput = q.NumericInput;
        ListBox1->hide();
        Edit2->setFocus();
    } else {
        Edit2->hide();
        ListBox1->setVisible(true);
        // This flag matters to Edit2 only; Edit1 takes numbers alone and is checked without it.
        NumericInput = false;
        if (q.NumberAllowed) {
            Edit1->setVisible(true);
            Edit1->clear();
            Label4->setVisible(true);
        }
        // Nothing is chosen in advance, so OK stays off until the user selects an entry or types a
        // number.
        ListBox1->setCurrentRow(-1);
        ListBox1->setFocus();
    }
    if (beside_) {
        h = besideHeight_;
        setFixedSize(w, h);
        move(20, besideTop_);
        // A placement holds for one question; the next is centred again unless PlaceBesideViewer
        // is called anew.
        beside_ = false;
    } else {
        setFixedSize(w, h);
        CentreOnScreen(this);
    }

    const int result = exec();
    // Esc and the close box do not pass through CloseWith, so the comment is closed here for them.
    // After a button this is the second call, which CloseComment has to allow.
    if (CloseComment) CloseComment();
    ValueAnswer a;
    // The close box of the dialog is "Отмена"; a program that ends breaks the consultation.
    if (result == kBreak) {
        a.Result = DialogResult::Break;
        return a;
    }
    if (result != QDialog::Accepted) return a;
    a.Result = DialogResult::Ok;
    QListWidgetItem* item = ListBox1->currentItem();
    // A current row need not be selected, so the selection decides; -1 means that no entry was
    // chosen.
    a.Chosen = item && item->isSelected() ? ListBox1->currentRow() : -1;
    // Reads the field this question offered. For a menu without number entry there is none, and
    // Typed is left as it was.
    const QLineEdit* typed = q.Menu.empty() ? Edit2 : (q.NumberAllowed ? Edit1 : nullptr);
    if (typed) a.Typed = FromQtLossy(typed->text());
    return a;
}

void TForm4::PlaceBesideViewer(int viewerTop, int viewerHeight) {
    // Only records the place; Ask applies it when it has finished laying out the controls.
    beside_ = true;
    besideTop_ = viewerTop;
    besideHeight_ = viewerHeight;
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Runs at each showing, so a number typed for an earlier question does not remain in Edit1.
void TForm4::FormActivate() { Edit1->clear(); }

void TForm4::ListBox1Click() { Button1->setEnabled(true); }
void TForm4::ListBox1DblClick() { CloseWith(QDialog::Accepted); }

void TForm4::CheckNumber(QLineEdit* edit) {
    // A character cp1251 cannot hold comes as "?", which no number holds either.
    const std::string error = TypedNumberError(FromQtLossy(edit->text()), locale_);
    Button1->setEnabled(error.empty());
    if (!error.empty()) TMessageBox::Show(this, TMessageBox::Kind::Message, ToQt(error));
}

void TForm4::Edit1Change() {
    // Emptying the number field need not turn OK off, because a selected list entry is still an
    // answer; EditExit decides.
    if (Edit1->text().isEmpty()) EditExit(Edit1);
    else CheckNumber(Edit1);
}

void TForm4::Edit2Change() {
    if (Edit2->text().isEmpty()) {
        // An emptied field is no answer: OK goes off again.
        Button1->setEnabled(false);
        return;
    }
    if (NumericInput) {
        CheckNumber(Edit2);
        return;
    }
    std::string ignored;
    // Only the success of the conversion to cp1251 matters here; Ask converts the text again when
    // the dialog closes.
    if (FromQt(Edit2->text(), ignored)) {
        Button1->setEnabled(true);
    } else {
        Button1->setEnabled(false);
        TMessageBox::Show(this, TMessageBox::Kind::Message, QStringLiteral("Ошибка: неверный символ"));
    }
}

void TForm4::EditExit(QLineEdit* edit) {
    // OK goes off only when both kinds of answer are missing, the typed text and the selected
    // entry.
    if (edit->text().isEmpty() && ListBox1->selectedItems().isEmpty()) Button1->setEnabled(false);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (ListBox1->currentItem() && ListBox1->currentItem()->isSelected()) ListBox1DblClick();
            // Enter is consumed even with nothing selected, so it does not travel on to
            // keyPressEvent and press OK.
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == Edit1 || watched == Edit2))
        EditExit(static_cast<QLineEdit*>(watched));
    // A loss of focus is only observed, not consumed: the field still needs the event for its own
    // handling.
    return QDialog::eventFilter(watched, event);
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    // Keys that PressOnEnter does not take keep their usual meaning in a dialog, such as Esc for
    // reject().
    if (!PressOnEnter(event, Button1)) QDialog::keyPressEvent(event);
}

void TForm4::CloseWith(int result) {
    // The comment goes first, while the dialog is still open; done() then makes exec() in Ask
    // return this result.
    if (CloseComment) CloseComment();
    done(result);
}

void TForm4::Button1Click() { CloseWith(QDialog::Accepted); }
void TForm4::Button2Click() { CloseWith(QDialog::Rejected); }
void TForm4::Button4Click() { CloseWith(kBreak); }

void TForm4::Button3Click() {
    // The dialog stays open, so the comment can be read while the question is still waiting.
    if (ShowComment) ShowComment(CommentFileName);
}

}  // namespace vornik::ui
