// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/TraceWindow.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QShowEvent>

#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/LineView.h"
#include "shell/widgets/Printing.h"
#include "shell/widgets/Widgets.h"

namespace vornik::ui {

// Shows a growing text in a resizable window with buttons to print, clear and hide it. AddLine
// passes each line straight to the line view, which is the only store of the text, so printing
// reads it back from there and clearing empties it for good. Size and place are saved whenever the
// window hides and restored at the first showing.
TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Трассировка"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window);
    RichEdit1 = Place(new TLineView(this), "RichEdit1", 20, 20, 739, 464);
    RichEdit1->SetWordWrap(true);
    Button2 = MakeButton(this, "Button2", QStringLiteral("&Печать"), 453, 502, 92, 31, true);
    Button3 = MakeButton(this, "Button3", QStringLiteral("О&чистить"), 561, 502, 90, 31, true);
    Button1 = MakeButton(this, "Button1", QStringLiteral("&Отмена"), 670, 502, 92, 31, true);
    // The design's places as margins: the text takes what a resize gives or takes, the
    // buttons stay in their row at the bottom right.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    for (QPushButton* b : {Button2, Button3, Button1}) {
        // Keeps the designed size as the lower limit, since the layout would otherwise size the
        // buttons by their own hints.
        b->setMinimumSize(b->size());
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    // At the starting size of 799 by 579 these margins give back the placed geometry: 799 - 20 -
    // 40 = 739 for the text's width, and 579 - 20 - 46 - 31 - 18 = 464 for its height.
    layout->setContentsMargins(20, 20, 40, 46);
    layout->setSpacing(18);
    layout->addWidget(RichEdit1, 1);
    layout->addLayout(buttons);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3OnClick);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    ShortcutClicks(Button2, QKeySequence::Print);
    resize(799, 579);
    CentreOnScreen(this);
}

void TForm2::AddLine(std::string_view line) { RichEdit1->AddLine(line); }

void TForm2::showEvent(QShowEvent* event) {
    // Later showings skip this, so a window already placed in this run is not moved again.
    if (!placed_) {
        placed_ = true;
        RestoreWindowGeometry(this);
        FitToScreen(this);
    }
    QDialog::showEvent(event);
}

void TForm2::hideEvent(QHideEvent* event) {
    SaveWindowGeometry(this);
    QDialog::hideEvent(event);
}

void TForm2::Button2Click() {
    // Lines are fetched by index from the view, so what is printed is what it holds at that time.
    PrintLines(this, QStringLiteral("Трассировка"), RichEdit1->LineCount(),
               [this](std::size_t i) { return RichEdit1->LineText(i); });
}

void TForm2::Button3OnClick() { RichEdit1->Clear(); }

// Esc closes a dialog through reject(); both only hide the window, the lines stay.
void TForm2::Button1Click() { hide(); }

}  // namespace vornik::ui
