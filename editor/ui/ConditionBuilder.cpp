// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/ConditionBuilder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/cp1251.h"
#include "common/relations.h"
#include "editor/model/RuleEditing.h"
#include "editor/ui/FrameChooser.h"
#include "editor/ui/FrameEditor.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Keys.h"

namespace brenmar::ui {

using namespace common::literals;

// Builds one condition or conclusion of a rule from four texts: subject, relation, value and
// certainty, typed or picked from lists. Picking goes from frame to slot to value: each click
// fills the next list or an edit field, and the choice is kept in BuilderFrame and BuilderSlot for
// the following step. Nothing reaches the rule until the OK button hands the texts to
// ApplyBuiltItem. BuilderForCondition must be set before the dialog is shown, because showing it
// fills the relation list accordingly.
TForm7::TForm7(EditorState& state, TForm2& form2, TForm3& form3, QWidget* parent)
    : QDialog(parent), St(state), Form2(form2), Form3(form3) {
    setObjectName("Form7");
    setWindowTitle(QStringLiteral("Формирование условия (заключения)"));
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // A relation typed by hand stays in the edit field and is not added to the list on Enter.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    TextListBox3 = new QListWidget(this);
    TextListBox3->setObjectName("TextListBox3");
    TextListBox1 = new QListWidget(this);
    TextListBox1->setObjectName("TextListBox1");
    TextListBox2 = new QListWidget(this);
    TextListBox2->setObjectName("TextListBox2");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    Button3 = new QPushButton(QStringLiteral("&Фрейм"), this);
    Button3->setObjectName("Button3");
    Button1 = new QPushButton(QStringLiteral("О&К"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button2->setObjectName("Button2");
    // An auto-default button becomes the default one when it gets the focus, which would take
    // Enter away from Button1.
    for (QPushButton* b : {Button1, Button2, Button3}) b->setAutoDefault(false);
    // Enter is "ОК", Esc "Отмена".
    Button1->setDefault(true);
    auto buddy = [&label](const char* name, const QString& text, QWidget* field) {
        QLabel* l = label(name, text);
        l->setBuddy(field);
        return l;
    };

    auto* g = new QGridLayout(this);
    g->addWidget(buddy("Label1", QStringLiteral("Фрейм.с&лот"), Edit1), 0, 0);
    g->addWidget(buddy("Label2", QStringLiteral("Отно&шение"), ComboBox1), 0, 1);
    g->addWidget(buddy("Label3", QStringLiteral("&Значение"), Edit2), 0, 2);
    g->addWidget(Edit1, 1, 0);
    g->addWidget(ComboBox1, 1, 1);
    g->addWidget(Edit2, 1, 2);
    g->addWidget(buddy("Label5", QStringLiteral("Ф&реймы"), TextListBox3), 2, 0);
    g->addWidget(buddy("Label6", QStringLiteral("Сло&ты"), TextListBox1), 2, 1);
    g->addWidget(buddy("Label7", QStringLiteral("Зна&чения"), TextListBox2), 2, 2);
    g->addWidget(TextListBox3, 3, 0);
    g->addWidget(TextListBox1, 3, 1);
    g->addWidget(TextListBox2, 3, 2);
    g->addWidget(ComboBox2, 4, 2);
    g->addWidget(buddy("Label4", QStringLiteral("Коэфф. &дост."), Edit3), 4, 0);
    g->addWidget(Edit3, 4, 1);
    g->addWidget(Button3, 5, 0);
    g->addWidget(Button1, 5, 1);
    g->addWidget(Button2, 5, 2);
    resize(640, 380);
    QWidget* order[] = {Edit1, ComboBox1, Edit2, TextListBox3, TextListBox1, TextListBox2, Edit3, ComboBox2,
                        Button3, Button1, Button2};
    // setTabOrder links two widgets at a time, so the 11 widgets take 10 calls, made from first to
    // last.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Turns a method of this form into a slot that runs it through RunCommand. The method pointer
    // is captured by value because the slot lives longer than this constructor.
    auto cmd = [this](auto fn) { return [this, fn] { RunCommand(this, [this, fn] { (this->*fn)(); }); }; };
    connect(TextListBox3, &QListWidget::itemClicked, this, cmd(&TForm7::TextListBox3Click));
    connect(TextListBox1, &QListWidget::itemClicked, this, cmd(&TForm7::TextListBox1Click));
    connect(TextListBox2, &QListWidget::itemClicked, this, cmd(&TForm7::TextListBox2Click));
    // itemClicked comes from the mouse only; moving through a list with the keys has to run the
    // same handlers.
    for (auto [list, fn] : {std::pair{TextListBox3, &TForm7::TextListBox3Click}, std::pair{TextListBox1, &TForm7::TextListBox1Click},
                            std::pair{TextListBox2, &TForm7::TextListBox2Click}})
        OnKeyboardMove(list, cmd(fn));
    // This signal comes for typed text, for a pick and for setEditText alike, so SetFields also
    // runs ComboBox1Change.
    connect(ComboBox1, &QComboBox::editTextChanged, this, cmd(&TForm7::ComboBox1Change));
    // activated comes only from the user's own pick, so refilling the box in code does not
    // overwrite Edit2.
    connect(ComboBox2, &QComboBox::activated, this, cmd(&TForm7::ComboBox2Change));
    connect(Button1, &QPushButton::clicked, this, cmd(&TForm7::Button1Click));
    connect(Button2, &QPushButton::clicked, this, cmd(&TForm7::Button2Click));
    connect(Button3, &QPushButton::clicked, this, cmd(&TForm7::Button3Click));
}

// May be called before the dialog is shown: FormActivate refills the lists but keeps the relation
// text and does not touch the three edits.
void TForm7::SetFields(const std::string& subject, const std::string& relation, const std::string& value,
                       const std::string& certainty) {
    Edit1->setText(Q(subject));
    ComboBox1->setEditText(Q(relation));
    Edit2->setText(Q(value));
    Edit3->setText(Q(certainty));
}

void TForm7::showEvent(QShowEvent* e) {
    FormActivate();
    QDialog::showEvent(e);
}

// Refills the lists from the model on every show, as frames may have changed since the last one.
// The rows of TextListBox3 follow the order of St.Frames, and TextListBox3Click depends on that.
void TForm7::FormActivate() {
    TextListBox3->clear();
    for (const auto& f : St.Frames) TextListBox3->addItem(Q(f->Name));
    TextListBox1->clear();
    TextListBox2->clear();
    ComboBox2->clear();
    for (const auto& f : St.Frames) ComboBox2->addItem(Q(f->Name));
    ComboBox2->setCurrentIndex(-1);
    // clear() below empties the edit text too, so the relation is saved here and put back after
    // the refill.
    const QString relation = ComboBox1->currentText();
    {
        // Keeps ComboBox1Change from running for the passing texts of the refill; it is called
        // once at the end instead.
        const QSignalBlocker b(ComboBox1);
        ComboBox1->clear();
        if (BuilderForCondition) {
            // The relations a condition compares with, in the shell's one table.
            for (const common::RelationEntry& r : common::kRelations)
                ComboBox1->addItem(QString::fromLatin1(r.Sign.data(), static_cast<int>(r.Sign.size())));
        } else
            ComboBox1->addItems({"=", "in", "EX", "MS", "FR", "GR", "Go", "Dl"});
        // The first item added to an empty box becomes current, so the choice is taken back before
        // the saved text is set.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(relation);
    }
    ComboBox1Change();
}

// The slots and values on show belong to the frame picked before, so both lists are emptied before
// the new slots go in.
void TForm7::TextListBox3Click() {
    const int row = TextListBox3->currentRow();
    if (row < 0 || row >= static_cast<int>(St.Frames.size())) return;
    BuilderFrame = St.Frames[static_cast<std::size_t>(row)];
    TextListBox1->clear();
    TextListBox2->clear();
    for (const auto& s : BuilderFrame->Slots) TextListBox1->addItem(Q(s->Name));
}

void TForm7::TextListBox1Click() {
    const int row = TextListBox1->currentRow();
    // The row is tested first: with no slot picked it is -1, and BuilderFrame, which may not be
    // set yet, is not looked into.
    if (row < 0 || row >= static_cast<int>(BuilderFrame->Slots.size())) return;
    TextListBox2->clear();
    BuilderSlot = BuilderFrame->Slots[static_cast<std::size_t>(row)];
    // Only these two slot types offer values to pick; for the others the list stays empty and the
    // value is typed. Values counts from 1.
    if (BuilderSlot->SlotType == stSymbolic || BuilderSlot->SlotType == stLingvar)
        for (int i = 1; i <= BuilderSlot->ValueCount; ++i) TextListBox2->addItem(Q(BuilderSlot->Values(i)));
    // A slot of the frame "Цель" is written by its name alone, any other with its frame in front:
    // slot "B" of frame "A" gives "A.B".
    Edit1->setText(Q(BuilderFrame->Name == "Цель"_cp ? BuilderSlot->Name : BuilderFrame->Name + "." + BuilderSlot->Name));
}

void TForm7::TextListBox2Click() {
    if (TextListBox2->currentItem()) Edit2->setText(TextListBox2->currentItem()->text());
}

void TForm7::ComboBox2Change() { Edit2->setText(ComboBox2->currentText()); }

void TForm7::ComboBox1Change() {
    const QString t = ComboBox1->currentText();
    // Emptied first, so the frame names go away when the relation changes, for example from "=" to
    // "in".
    ComboBox2->clear();
    if (t == "=" || t == "EQ" || t == "Fr") {
        for (const auto& f : St.Frames) ComboBox2->addItem(Q(f->Name));
        ComboBox2->setCurrentIndex(-1);
    }
}

void TForm7::Button1Click() {
    // The order is the same as in SetFields: subject, relation, value, certainty.
    const ItemTexts texts{Cp(Edit1->text()), Cp(ComboBox1->currentText()), Cp(Edit2->text()), Cp(Edit3->text())};
    // A certainty that is no whole number stops here with the conversion error; a new item is
    // then not added and the builder stays open.
    if (!ApplyBuiltItem(St, BuilderForCondition ? RulePart::Conditions : RulePart::Conclusions, BuilderNewItem, texts))
        return;
    // Set only once the item has been applied; when ApplyBuiltItem returns false, the builder
    // stays open with its texts.
    BuilderAccepted = true;
    accept();
}

void TForm7::Button2Click() {
    BuilderAccepted = false;
    reject();
}

void TForm7::Button3Click() {
    // Without a choice the builder stays open. Otherwise the frame editor runs until it is closed,
    // and then the builder closes too, without applying its texts.
    if (!Form2.Choose()) return;
    Form3.exec();
    reject();
}

}  // namespace brenmar::ui
