// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/AllValuesDialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "common/error.h"
#include "common/numbers.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/MessageBox.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

namespace vornik::ui {

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("ОПРЕДЕЛЕНИЕ ВСЕХ ЗНАЧЕНИЙ"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(775, 495);
    const QFont labels = PixelFont(font(), 13);
    Label1 = Place(new QLabel(this), "Label1", 20, 20, 710, 20);
    Label1->setFont(PixelFont(font(), 13, true));
    ListBox1 = Place(new QListWidget(this), "ListBox1", 20, 49, 710, 257);
    ListBox1->setFont(labels);
    Label2 = Place(new QLabel(QStringLiteral("Оцените степень Вашей уверенности (от 50% до 100%) или нажмите кнопку Отмена"),
                              this),
                   "Label2", 20, 325, 735, 20);
    Label2->setFont(labels);
    Edit1 = Place(new QLineEdit(QStringLiteral("100"), this), "Edit1", 20, 364, 188, 24);
    Button1 = MakeButton(this, "Button1", QStringLiteral("&OK"), 532, 433, 92, 31, false);
    Button2 = MakeButton(this, "Button2", QStringLiteral("&Отмена"), 640, 433, 92, 31, false);
    // Left of "OK" on the buttons' row, which is free there.
    WhyButton = MakeButton(this, "WhyButton", QStringLiteral("&Почему?"), 424, 433, 92, 31, false);
    WhyButton->setToolTip(QStringLiteral("Почему задаётся этот вопрос"));
    // ShowWhy is looked up at the click, so it can be set after the dialog is built; Ask greys the
    // button while there is none.
    connect(WhyButton, &QPushButton::clicked, this, [this] {
        if (ShowWhy) ShowWhy();
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited comes only from the user's typing, not from clear() in code. With textChanged,
    // the clearing in Edit1Exit would call Edit1Change as well.
    connect(Edit1, &QLineEdit::textEdited, this, &TForm7::Edit1Change);
    // The field's focus events go to the field itself, so the dialog needs the filter to see them.
    Edit1->installEventFilter(this);
    CentreOnScreen(this);
}

// Fills the window, runs it modally and returns once it closes. Edit1 is not refilled here: it
// opens with 100 the first time and later with whatever the previous question left.
AllValuesAnswer TForm7::Ask(const AllValuesQuestion& q) {
    Label1->setText(ToQt(q.TemplateName));
    ListBox1->clear();
    // Edit1Exit may have disabled the button and taken its default mark during an earlier
    // question, so both are restored.
    Button1->setDefault(true);
    Button1->setEnabled(true);
    for (const std::string& line : q.Lines) ListBox1->addItem(ToQt(line));
    // A locked list is shown disabled; an unlocked one is usable again.
    ListBox1->setEnabled(!q.LockList);
    WhyButton->setEnabled(static_cast<bool>(ShowWhy));
    Edit1->setFocus();
    CentreOnScreen(this);
    AllValuesAnswer a;
    // Only OK gives Accepted; Cancel, Escape and the window's close button all leave Confirmed
    // false.
    a.Confirmed = exec() == QDialog::Accepted;
    // Copied as it stands, also after a cancel; no range or number test is made here.
    a.CertaintyText = FromQtLossy(Edit1->text());
    return a;
}

// An edit is enough to enable OK again; the new text is tested when the field is next left.
void TForm7::Edit1Change() { Button1->setEnabled(true); }

// Tests the certainty on leaving the field: 75 enables OK, 30 is cleared and disables it, and text
// that StrToInt refuses is reported and left in place.
void TForm7::Edit1Exit() {
    const std::string text = FromQtLossy(Edit1->text());
    // An empty field is not judged, so leaving it again after an out-of-range value was cleared
    // keeps OK disabled and shows no error.
    if (text.empty()) return;
    long long v = 0;
    try {
        v = common::StrToInt(text);
    } catch (const common::RunTimeError& e) {
        TMessageBox::Show(this, TMessageBox::Kind::Error, ToQt(e.Message()));
        return;
    }
    // Both ends are accepted: 50 and 100 pass, 49 and 101 do not.
    if (v < 50 || v > 100) {
        Edit1->clear();
        Button1->setEnabled(false);
        Button1->setDefault(false);
    } else {
        Button1->setEnabled(true);
    }
}

void TForm7::keyPressEvent(QKeyEvent* event) {
    // Keys that PressOnEnter does not take go on to QDialog, which closes the window on Escape.
    if (!PressOnEnter(event, Button1)) QDialog::keyPressEvent(event);
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the field, not the window: switching windows or closing the dialog tests nothing.
    if (watched == Edit1 && event->type() == QEvent::FocusOut && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        Edit1Exit();
    // The event is passed on even after the test, so the field still handles its own loss of
    // focus.
    return QDialog::eventFilter(watched, event);
}

}  // namespace vornik::ui
