// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/RuleBrowser.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "editor/model/Model.h"
#include "editor/model/RuleEditing.h"
#include "editor/ui/ConditionBuilder.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Keys.h"

namespace brenmar::ui {

namespace {

// Only EQ is turned into a sign; any other relation is printed by its own name between spaces.
// Subject "A", value "5" and certainty 100 give "A = 5, 100" for EQ, and "A XX 5, 100" for a
// relation named XX.
std::string ItemLine(const TIf& item) {
    const std::string relation = item.Relation() == "EQ" ? " = " : " " + item.Relation() + " ";
    return item.Subject + relation + item.Value + ", " + std::to_string(static_cast<unsigned>(item.Certainty));
}

}  // namespace

TForm6::TForm6(EditorState& state, QWidget* parent) : QDialog(parent), St(state) {
    setObjectName("Form6");
    setWindowTitle(QStringLiteral("Правила-продукции"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so Enter pressed in a list could also press
        // one of them. With this off, Enter is left to the OnEnter handlers of the lists.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // The number is output only: the current rule changes through the buttons, and ShowRule writes
    // the result here.
    Edit1->setReadOnly(true);
    Edit1->setFixedWidth(60);
    Button1 = button("Button1", QStringLiteral("<"));
    Button2 = button("Button2", QStringLiteral(">"));
    for (QPushButton* b : {Button1, Button2}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setFixedWidth(32);
    }
    Button9 = button("Button9", QStringLiteral("Уд&алить правило"));
    Button8 = button("Button8", QStringLiteral("Добавить &новое правило"));
    TextListBox1 = new QListWidget(this);
    TextListBox1->setObjectName("TextListBox1");
    TextListBox2 = new QListWidget(this);
    TextListBox2->setObjectName("TextListBox2");
    Button4 = button("Button4", QStringLiteral("&Удалить"));
    Button5 = button("Button5", QStringLiteral("&Добавить"));
    Button6 = button("Button6", QStringLiteral("Удал&ить"));
    Button7 = button("Button7", QStringLiteral("Доба&вить"));
    Button3 = button("Button3", QStringLiteral("&Закрыть"));

    auto* top = new QHBoxLayout;
    QLabel* number = label("Label1", QStringLiteral("&Правило №"));
    // The buddy gives the label's underlined letter a target: Alt with that letter moves the focus
    // to the field. The two list labels below work the same way.
    number->setBuddy(Edit1);
    top->addWidget(number);
    top->addWidget(Edit1);
    top->addWidget(Button1);
    top->addWidget(Button2);
    top->addStretch();
    top->addWidget(Button9);
    top->addWidget(Button8);
    auto* g = new QGridLayout(this);
    g->addLayout(top, 0, 0, 1, 2);
    QLabel* ifLabel = label("Label3", QStringLiteral("&ЕСЛИ"));
    ifLabel->setBuddy(TextListBox1);
    g->addWidget(ifLabel, 1, 0);
    g->addWidget(TextListBox1, 2, 0, 1, 2);
    auto* condButtons = new QHBoxLayout;
    condButtons->addStretch();
    condButtons->addWidget(Button4);
    condButtons->addWidget(Button5);
    g->addLayout(condButtons, 3, 0, 1, 2);
    QLabel* thenLabel = label("Label2", QStringLiteral("&ТО"));
    thenLabel->setBuddy(TextListBox2);
    g->addWidget(thenLabel, 4, 0);
    g->addWidget(TextListBox2, 5, 0, 1, 2);
    auto* conclButtons = new QHBoxLayout;
    conclButtons->addStretch();
    conclButtons->addWidget(Button6);
    conclButtons->addWidget(Button7);
    g->addLayout(conclButtons, 6, 0, 1, 2);
    g->addWidget(Button3, 7, 1, Qt::AlignRight);
    resize(620, 460);

    // Turns a member function into a slot that runs it through RunCommand with this dialog as the
    // parent. The slot takes no arguments, so one wrapper fits both clicked(bool) and the list
    // signals that carry an item. The member pointer is captured by value because the slot
    // outlives the constructor.
    auto cmd = [this](auto fn) { return [this, fn] { RunCommand(this, [this, fn] { (this->*fn)(); }); }; };
    connect(Button1, &QPushButton::clicked, this, cmd(&TForm6::Button1Click));
    connect(Button2, &QPushButton::clicked, this, cmd(&TForm6::Button2Click));
    connect(Button4, &QPushButton::clicked, this, cmd(&TForm6::Button4Click));
    connect(Button5, &QPushButton::clicked, this, cmd(&TForm6::Button5Click));
    connect(Button6, &QPushButton::clicked, this, cmd(&TForm6::Button6Click));
    connect(Button7, &QPushButton::clicked, this, cmd(&TForm6::Button7Click));
    connect(Button8, &QPushButton::clicked, this, cmd(&TForm6::Button8Click));
    connect(Button9, &QPushButton::clicked, this, cmd(&TForm6::Button9Click));
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);
    connect(TextListBox1, &QListWidget::itemClicked, this, cmd(&TForm6::TextListBox1Click));
    connect(TextListBox2, &QListWidget::itemClicked, this, cmd(&TForm6::TextListBox2Click));
    // itemClicked comes from the mouse alone, so moves by keyboard are hooked separately; without
    // this the selection in St would lag behind the highlighted line.
    OnKeyboardMove(TextListBox1, cmd(&TForm6::TextListBox1Click));
    OnKeyboardMove(TextListBox2, cmd(&TForm6::TextListBox2Click));
    connect(TextListBox1, &QListWidget::itemDoubleClicked, this, cmd(&TForm6::TextListBox1DblClick));
    connect(TextListBox2, &QListWidget::itemDoubleClicked, this, cmd(&TForm6::TextListBox2DblClick));
    // Enter on a line changes it, as a double click does; Esc closes the browser.
    OnEnter(TextListBox1, cmd(&TForm6::TextListBox1DblClick));
    OnEnter(TextListBox2, cmd(&TForm6::TextListBox2DblClick));
}

// The contents are refreshed before the base class handles the event, since the rules may have
// changed while the window was hidden.
void TForm6::showEvent(QShowEvent* e) {
    FormActivate();
    QDialog::showEvent(e);
}

// Besides showEvent, the main window calls this directly after show(), because showing a window
// that is already visible sends no show event.
void TForm6::FormActivate() {
    ShowRule(St.CurrentRuleNumber);
    Button8->setFocus();
}

// Takes a number counted from 1 and only displays it; CurrentRuleNumber is left to the caller.
// Both lists are emptied before the range check, so a number such as 0 leaves them blank. With
// three rules, number 3 reads Rules[2], enables Button1 and disables Button2.
void TForm6::ShowRule(int number) {
    EditorState& st = St;
    TextListBox1->clear();
    TextListBox2->clear();
    if (number <= 0 || number > static_cast<int>(st.Rules.size())) {
        // No rule to show: the number field keeps its text.
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        return;
    }
    Edit1->setText(QString::number(number));
    Button1->setEnabled(number != 1);
    Button2->setEnabled(number != static_cast<int>(st.Rules.size()));
    const TRule& rule = *st.Rules[static_cast<std::size_t>(number - 1)];
    // Lines are added in the order of the rule's items, so row r stands for item r + 1. Select and
    // DeleteSelected depend on this match.
    for (const auto& c : rule.Conditions) TextListBox1->addItem(Q(ItemLine(*c)));
    for (const auto& c : rule.Conclusions) TextListBox2->addItem(Q(ItemLine(*c)));
}

void TForm6::Button2Click() {
    EditorState& st = St;
    // At the last rule, or with no rules at all, the number stays put, so it never steps past
    // Rules.size().
    if (st.CurrentRuleNumber >= static_cast<int>(st.Rules.size())) return;
    ++st.CurrentRuleNumber;
    Button1->setEnabled(true);
    ShowRule(st.CurrentRuleNumber);
}

void TForm6::Button1Click() {
    EditorState& st = St;
    if (st.CurrentRuleNumber <= 1) return;
    --st.CurrentRuleNumber;
    Button2->setEnabled(true);
    ShowRule(st.CurrentRuleNumber);
}

void TForm6::Button8Click() { ShowRule(AddRule(St)); }

void TForm6::Button9Click() {
    const int before = St.CurrentRuleNumber;
    // A false result means nothing was removed, and the display stays as it is.
    if (!RemoveCurrentRule(St)) return;
    // The last rule went: there is none after the one now shown.
    if (St.CurrentRuleNumber != before) Button2->setEnabled(false);
    // Redrawn even when the number is unchanged, because the same number can now stand for a
    // different rule.
    ShowRule(St.CurrentRuleNumber);
}

// Rows count from 0 and model items from 1, so row 2 selects item 3. With no current row
// currentRow() is -1, and SelectItem receives 0.
void TForm6::Select(QListWidget* list, bool conditions) {
    SelectItem(St, conditions ? RulePart::Conditions : RulePart::Conclusions, list->currentRow() + 1);
}

void TForm6::TextListBox1Click() { Select(TextListBox1, true); }
void TForm6::TextListBox2Click() { Select(TextListBox2, false); }

// Callers set the builder's mode flags first, then this runs it modally. The accepted flag is
// cleared beforehand, so a cancelled round is not taken for an earlier accepted one, and the lists
// are rebuilt only after acceptance.
void TForm6::RunBuilder() {
    Builder->BuilderAccepted = false;
    Builder->exec();
    if (Builder->BuilderAccepted) ShowRule(St.CurrentRuleNumber);
}

void TForm6::Button5Click() {
    Builder->BuilderForCondition = true;
    Builder->BuilderNewItem = true;
    // A new condition starts with an empty subject and value, the relation EQ and certainty 100.
    Builder->SetFields("", "EQ", "", "100");
    RunBuilder();
}

void TForm6::Button7Click() {
    Builder->BuilderForCondition = false;
    Builder->BuilderNewItem = true;
    RunBuilder();
}

void TForm6::EditSelected(bool conditions) {
    QListWidget* list = conditions ? TextListBox1 : TextListBox2;
    // Without a current line there is no item to edit, and CurrentCondition below must not be
    // dereferenced.
    if (list->currentRow() < 0) return;
    // Selects again even if a click already did, because the other list may have been selected
    // since. CurrentCondition then refers to this line's item, for conclusions as well as
    // conditions.
    Select(list, conditions);
    const TIf& c = *St.CurrentCondition;
    Builder->BuilderForCondition = conditions;
    Builder->BuilderNewItem = false;
    Builder->SetFields(c.Subject, c.Relation(), c.Value, std::to_string(static_cast<unsigned>(c.Certainty)));
    RunBuilder();
}

void TForm6::TextListBox1DblClick() { EditSelected(true); }
void TForm6::TextListBox2DblClick() { EditSelected(false); }

// Works from the highlighted line, not the current row. The row and the rule are both obtained
// before the line is taken out, so an early return leaves list and rule in step.
void TForm6::DeleteSelected(QListWidget* list, bool conditions) {
    const auto sel = list->selectedItems();
    if (sel.isEmpty()) return;
    const int row = list->row(sel.front());
    const Ref<TRule> rule = RuleAt(St, St.CurrentRuleNumber);
    if (!rule) return;
    // takeItem hands ownership of the line to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    // Qt may move the highlight to a neighbour when a line goes. Clearing it means another press
    // of the button deletes nothing until a line is chosen again.
    list->clearSelection();
    RemoveItem(*rule, conditions ? RulePart::Conditions : RulePart::Conclusions, row + 1);
}

void TForm6::Button4Click() { DeleteSelected(TextListBox1, true); }
void TForm6::Button6Click() { DeleteSelected(TextListBox2, false); }

}  // namespace brenmar::ui
