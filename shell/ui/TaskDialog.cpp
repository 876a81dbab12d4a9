// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/TaskDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "shell/widgets/DesktopSupport.h"
#include "shell/widgets/Icons.h"
#include "shell/widgets/Printing.h"
#include "shell/widgets/QtText.h"
#include "shell/widgets/Widgets.h"

namespace vornik::ui {

// One window serves two uses: a blocking choice from a list and a modeless listing that can be
// printed. The constructor builds the controls of both on top of each other, and SelectTask and
// ShowListing then show one set and hide the other. In the choice, clicks only enable OK, while
// accept() and reject() end exec(), after which SelectTask reads the row from the list. In the
// listing there is no result to read, and the text stays in RichEdit1 for printing.
TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("ВЫБОР ЗАДАЧИ"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(670, 361);
    setFont(PixelFont(font(), 10, true));
    Label1 = Place(new QLabel(QStringLiteral("ВЫБЕРИТЕ ЗАДАЧУ:"), this), "Label1", 16, 18, 631, 18);
    Label1->setFont(PixelFont(font(), 13, true));
    ListBox1 = Place(new QListWidget(this), "ListBox1", 18, 59, 631, 246);
    ListBox1->setFont(PixelFont(font(), 13, false));
    RichEdit1 = Place(new QPlainTextEdit(this), "RichEdit1", 20, 39, 629, 242);
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setFont(PixelFont(font(), 13, false));
    Button1 = MakeButton(this, "Button1", QStringLiteral("&OK"), 245, 314, 92, 31, true);
    // Stands almost exactly where OK stands, so the two must not be visible together: SelectTask
    // shows OK, ShowListing shows this one.
    Button3 = MakeButton(this, "Button3", QStringLiteral("&Печать"), 246, 314, 92, 31, true);
    Button2 = MakeButton(this, "Button2", QStringLiteral("&Отмена"), 353, 314, 93, 31, true);
    Button2->setDefault(true);
    connect(ListBox1, &QListWidget::itemClicked, this, &TForm3::ListBox1Click);
    // Choosing with the keyboard counts as a click.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when a selection is taken away, and that must not enable OK.
        if (!ListBox1->selectedItems().isEmpty()) ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm3::ListBox1DblClick);
    // "Отмена" stays the default button; Enter on a chosen entry chooses it, as a double click.
    ListBox1->installEventFilter(this);
    ShortcutClicks(Button3, QKeySequence::Print);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    CentreOnScreen(this);
}

std::optional<int> TForm3::SelectTask(const std::vector<std::string>& names) {
    // Qt applies a change of modality only to a window that is hidden, so this has to come before
    // setModal(true).
    hide();  // a listing on view gives way to the modal choice
    ListBox1->clear();
    setWindowTitle(QStringLiteral("ВЫБОР ЗАДАЧИ"));
    Label1->setText(QStringLiteral("ВЫБЕРИТЕ ЗАДАЧУ:"));
    ListBox1->setEnabled(true);
    ListBox1->setVisible(true);
    RichEdit1->setEnabled(false);
    RichEdit1->setVisible(false);
    // OK stays off until an entry is clicked or selected, which is what ListBox1Click reports.
    Button1->setEnabled(false);
    Button1->setVisible(true);
    Button2->setEnabled(true);
    Button2->setVisible(true);
    Button3->setEnabled(false);
    Button3->setVisible(false);
    for (const std::string& n : names) ListBox1->addItem(ToQt(n));
    ListBox1->setCurrentRow(-1);
    ListBox1->setFocus();
    CentreOnScreen(this);
    setModal(true);
    // Blocks in an event loop of its own until accept() or reject(); the list keeps its rows and
    // selection after closing, so they can be read below.
    const int result = exec();
    setModal(false);
    // Entries were added in the order of names, so the row is the index into it: with three names,
    // choosing the second gives 1.
    const int row = ListBox1->currentRow();
    // No entry selected: no answer, the goal stays.
    if (result != QDialog::Accepted || row < 0 || !ListBox1->currentItem()->isSelected()) return std::nullopt;
    return row;
}

void TForm3::ShowListing(const std::vector<std::string>& lines) {
    setWindowTitle(QStringLiteral("Фрейм"));
    Label1->setText(QString());
    ListBox1->setEnabled(false);
    ListBox1->setVisible(false);
    RichEdit1->setEnabled(true);
    RichEdit1->setVisible(true);
    RichEdit1->clear();
    Button1->setEnabled(false);
    Button1->setVisible(false);
    Button2->setEnabled(true);
    Button2->setVisible(true);
    Button3->setEnabled(true);
    Button3->setVisible(true);
    QString text;
    for (const std::string& l : lines) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += ToQt(l);
    }
    RichEdit1->setPlainText(text);
    setModal(false);
    show();
    // show() does nothing for a listing already on view, so this brings it in front of the windows
    // that cover it.
    raise();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QListWidgetItem* item = ListBox1->currentItem();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item && item->isSelected() && ListBox1->isVisible()) {
            ListBox1DblClick();
            // Consumes the key. Passed on, it would reach QDialog, which presses the default
            // button, and the choice would end as "Отмена".
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::ListBox1Click() { Button1->setEnabled(true); }
void TForm3::ListBox1DblClick() { accept(); }
void TForm3::Button1Click() { accept(); }
// In the listing use this only hides the window.
void TForm3::Button2Click() { reject(); }

void TForm3::Button3Click() {
    QTextDocument* doc = RichEdit1->document();
    // Each text line is one block of the document, numbered from 0, so a listing of three lines is
    // fetched as blocks 0, 1 and 2.
    PrintLines(this, QStringLiteral("Фрейм"), static_cast<std::size_t>(doc->blockCount()),
               [doc](std::size_t i) { return doc->findBlockByNumber(static_cast<int>(i)).text(); });
}

}  // namespace vornik::ui
