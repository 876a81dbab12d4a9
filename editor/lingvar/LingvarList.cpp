// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lingvar/LingvarList.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/numbers.h"
#include "editor/lingvar/MembershipEditor.h"
#include "editor/lingvar/Placed.h"
#include "editor/model/LingvEditing.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Keys.h"

namespace brenmar::lingvar {

using ui::Q;
using ui::RunCommand;

// Shows the model's linguistic variables and passes the chosen one to the membership editor.
// FormActivate fills the left list from St.Lingvars in order, so a row number is also an index
// into that vector. A click stores the variable in SelectedLingv and lists its terms, and a click
// on a term then shows the scale. The edit button works from the current rows instead and leaves
// its choice in St before it calls Fuzzy.
TForm5::TForm5(EditorState& state, TFuzzy& fuzzy, QWidget* parent) : QDialog(parent), St(state), Fuzzy(fuzzy) {
    setObjectName("Form5");
    setWindowTitle(QStringLiteral("Лингвистические переменные"));
    // The small dialog font of the design: the window keeps its designed size with it.
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPixelSize(11);
    setFont(small);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName("ListBox2");
    Edit1 = NamedEdit(this, "Edit1", 57, 24);
    Edit2 = NamedEdit(this, "Edit2", 73, 24);
    Edit3 = NamedEdit(this, "Edit3", 73, 24);
    Button3 = NamedButton(this, "Button3", QStringLiteral("&Новая"), 75, 25);
    Button2 = NamedButton(this, "Button2", QStringLiteral("&Редактировать"), 99, 25);
    Button1 = NamedButton(this, "Button1", QStringLiteral("&Закрыть"), 75, 25);
    // Enter edits the variable chosen (or the one edited last), Esc closes the window.
    Button2->setDefault(true);

    // The variables on the left; the terms, the scale and the buttons on the right, growing
    // with the window.
    auto* right = new QVBoxLayout;
    right->addWidget(NamedLabel(this, "Label1", QStringLiteral("&Символьные значения :"), ListBox2));
    right->addWidget(ListBox2, 1);
    right->addWidget(NamedLabel(this, "Label4", QStringLiteral("Диапазон численных значений :")));
    auto* range = new QGridLayout;
    range->addWidget(NamedLabel(this, "Label2", QStringLiteral("От")), 0, 0);
    range->addWidget(Edit1, 0, 1);
    range->addWidget(NamedLabel(this, "Label3", QStringLiteral("до")), 0, 2);
    range->addWidget(Edit2, 0, 3);
    range->addWidget(NamedLabel(this, "Label5", QStringLiteral("Кол-во значений :")), 1, 0, 1, 3);
    range->addWidget(Edit3, 1, 3);
    right->addLayout(range);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    right->addLayout(buttons);
    right->addStretch();
    right->addWidget(Button1, 0, Qt::AlignRight);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 8, 4, 6);
    lay->addWidget(ListBox1, 1);
    // Equal stretch factors share the extra width between the two halves when the window grows.
    lay->addLayout(right, 1);
    resize(414, 280);

    // Wraps a member function so that every handler runs through RunCommand. The lambdas copy fn
    // because cmd's parameter is gone by the time a signal arrives.
    auto cmd = [this](void (TForm5::*fn)()) { return [this, fn] { RunCommand(this, [this, fn] { (this->*fn)(); }); }; };
    connect(ListBox1, &QListWidget::itemClicked, this, cmd(&TForm5::ListBox1Click));
    connect(ListBox2, &QListWidget::itemClicked, this, cmd(&TForm5::ListBox2Click));
    // itemClicked answers the mouse only, so moves by keyboard are tied to the same handlers to
    // keep terms and scale in step with the current row.
    ui::OnKeyboardMove(ListBox1, cmd(&TForm5::ListBox1Click));
    ui::OnKeyboardMove(ListBox2, cmd(&TForm5::ListBox2Click));
    connect(Button1, &QPushButton::clicked, this, cmd(&TForm5::Button1Click));
    connect(Button2, &QPushButton::clicked, this, cmd(&TForm5::Button2Click));
    connect(Button3, &QPushButton::clicked, this, cmd(&TForm5::Button3Click));
}

void TForm5::showEvent(QShowEvent* e) {
    // The list is rebuilt on showing, before the base class handles the event, so changes made to
    // the model while the window was hidden appear.
    FormActivate();
    QDialog::showEvent(e);
}

void TForm5::FormActivate() {
    // The selected line stays selected when it is still there.
    const int row = ListBox1->currentRow();
    // Clearing loses the current row, which is why it was read first.
    ListBox1->clear();
    for (const auto& v : St.Lingvars) ListBox1->addItem(Q(v->Name));
    // The row is marked again only if the same variable object still stands at that index; one
    // that moved to another row loses its mark.
    if (SelectedLingv && row >= 0 && row < ListBox1->count() && St.Lingvars[static_cast<std::size_t>(row)] == SelectedLingv)
        ListBox1->setCurrentRow(row);
    else
        ListBox1->setCurrentRow(-1);
}

void TForm5::ModelReplaced() {
    // Must come before FormActivate, which could otherwise compare the new model's rows with the
    // old variable.
    SelectedLingv.reset();
    ListBox2->clear();
    ListBox1->setCurrentRow(-1);
    FormActivate();
}

void TForm5::ListBox1Click() {
    const int row = ListBox1->currentRow();
    // The row is -1 when nothing is current. The upper bound covers a model that has become
    // shorter since the list was filled.
    if (row < 0 || row >= static_cast<int>(St.Lingvars.size())) return;
    SelectedLingv = St.Lingvars[static_cast<std::size_t>(row)];
    ListBox2->clear();
    for (const auto& t : SelectedLingv->Terms) ListBox2->addItem(Q(t->Name));
}

void TForm5::ListBox2Click() {
    // Points may be empty, and front and back need at least one element. The fields then keep
    // their earlier text.
    if (!SelectedLingv || SelectedLingv->Points.empty()) return;
    // The scale belongs to the variable, so whichever term is clicked, the same first point, last
    // point and point count are shown.
    Edit1->setText(Q(common::FloatToStr(SelectedLingv->Points.front(), St.Locale)));
    Edit2->setText(Q(common::FloatToStr(SelectedLingv->Points.back(), St.Locale)));
    Edit3->setText(QString::number(SelectedLingv->Points.size()));
}

void TForm5::Button3Click() {
    // The model is changed before the editor opens. This window's list does not show the change
    // until the next FormActivate.
    AddLingv(St);
    Fuzzy.ClearNames();
    Fuzzy.Open();
}

void TForm5::Button2Click() {
    const int term = ListBox2->currentRow();
    // Terms are numbered from 1 in St: the third row, index 2, gives 3, and no current term gives
    // the first.
    St.CurrentTermNumber = term >= 0 ? term + 1 : 1;
    const int row = ListBox1->currentRow();
    // Without a current row St.CurrentLingv keeps its earlier value, so a variable can be edited
    // again after the list has lost its mark.
    if (row >= 0 && row < static_cast<int>(St.Lingvars.size())) St.CurrentLingv = St.Lingvars[static_cast<std::size_t>(row)];
    // Nothing was ever chosen, so the editor stays closed; only the term number has changed.
    if (!St.CurrentLingv) return;
    Fuzzy.Fill();
    Fuzzy.Open();
}

// Hiding keeps the object and SelectedLingv, so the next showing can mark the same row again.
void TForm5::Button1Click() { hide(); }

}  // namespace brenmar::lingvar
