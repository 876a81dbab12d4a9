// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/FrameEditor.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include "common/cp1251.h"
#include "editor/model/FrameEditing.h"
#include "editor/model/Model.h"
#include "editor/widgets/Boxes.h"
#include "editor/widgets/Keys.h"

namespace brenmar::ui {

using namespace common::literals;

namespace {

// Makes a button with a fixed object name, which is also how code outside the class can find it; a
// tooltip is set only when a hint is given.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!hint.isEmpty()) b->setToolTip(hint);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take Enter from the default button, Button1.
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The label's Alt letter goes to the field it names.
QLabel* Buddy(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    return label;
}

}  // namespace

// Builds the controls once; FormActivate fills them at each showing. The edits go straight into
// St.CurrentFrame and St.CurrentSlot through the handlers connected below, so there is no separate
// working copy of the frame.
TForm3::TForm3(EditorState& state, QWidget* parent) : QDialog(parent), St(state) {
    setObjectName("Form3");
    setWindowTitle(QStringLiteral("Фрейм: "));
    Button10 = MakeButton(this, "Button10", QStringLiteral("Удалить &фрейм"));
    Button8 = MakeButton(this, "Button8", QStringLiteral("<"));
    Button9 = MakeButton(this, "Button9", QStringLiteral(">"));
    for (QPushButton* b : {Button8, Button9}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setFixedWidth(32);
    }
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName("ComboBox3");
    // The order of these lines is relied on elsewhere: 0 is fkClass, 1 is fkInstance and 2 is
    // fkTemplate in FormActivate and ComboBox3Change.
    ComboBox3->addItems({QStringLiteral("Класс"), QStringLiteral("Экземпляр"), QStringLiteral("Шаблон")});
    ComboBox3->setToolTip(QStringLiteral("Задание типа фрейма. \nРазрешается только для пустого фрейма"));
    TextListBox1 = new QListWidget(this);
    TextListBox1->setObjectName("TextListBox1");
    TextListBox1->setToolTip(QStringLiteral("Отмена выделения слота двойным нажатием левой кнопки мыши"));
    TextListBox2 = new QListWidget(this);
    TextListBox2->setObjectName("TextListBox2");
    TextListBox2->setToolTip(QStringLiteral(
        "Меню значений слота (символьного или линг.переменной). \nВыделение отменяется двойным нажатием левой кнопки мыши"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems(
        {QStringLiteral("Символьный"), QStringLiteral("Численный"), QStringLiteral("Лингвистическая переменная")});
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    FilenameEdit1 = new QLineEdit(this);
    FilenameEdit1->setObjectName("FilenameEdit1");
    FilenameEdit1->setText(QStringLiteral("*.txt"));
    QAction* browse = FilenameEdit1->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName("FilenameEdit1Browse");
    Button3 = MakeButton(this, "Button3", QStringLiteral("&Удалить слот"));
    Button4 = MakeButton(this, "Button4", QStringLiteral("&Добавить слот"),
                         QStringLiteral("Добавляется новый слот (только его имя)  в список слотов\n (перед выделенным или в конец)"));
    Button5 = MakeButton(this, "Button5", QStringLiteral("Удалить зн&ачение"));
    Button6 = MakeButton(this, "Button6", QStringLiteral("Добавить &значение"),
                         QStringLiteral("Добавляется новое значение в меню значений слота\n (перед выделенным или в конец)"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setToolTip(
        QStringLiteral("Здесь можно выбрать значение слота\nили возможное значение слота из списка\nимен фреймов"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setToolTip(QStringLiteral("Значение слота"));
    ComboBox4 = new QComboBox(this);
    ComboBox4->setObjectName("ComboBox4");
    ComboBox4->setToolTip(QStringLiteral("Выбор значения лингвистической переменной"));
    Button7 = MakeButton(this, "Button7", QStringLiteral("За&мена"),
                         QStringLiteral("Замена имени отмеченного слота или значения на новое"));
    Button1 = MakeButton(this, "Button1", QStringLiteral("&OK"), QStringLiteral("Сохранение отредактированных параметров фрейма"));
    Button11 = MakeButton(this, "Button11", QStringLiteral("За&крыть"),
                          QStringLiteral("Если Вы не нажали OK,\nизменения фрейма не сохранятся"));

    auto* g = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Button10);
    top->addWidget(Button8);
    top->addWidget(Button9);
    top->addStretch();
    top->addWidget(Buddy(MakeLabel(this, "Label8", QStringLiteral("&Тип фрейма")), ComboBox3));
    top->addWidget(ComboBox3);
    g->addLayout(top, 0, 0, 1, 4);
    g->addWidget(Buddy(MakeLabel(this, "Label1", QStringLiteral("&Слоты :")), TextListBox1), 1, 0);
    g->addWidget(Buddy(MakeLabel(this, "Label2", QStringLiteral("Значения слота (мен&ю):")), TextListBox2), 1, 1);
    // The list spans grid rows 2 to 7, which leaves rows 8 and 9 under it for the buttons that
    // remove and add a slot.
    g->addWidget(TextListBox1, 2, 0, 6, 1);
    g->addWidget(TextListBox2, 2, 1, 6, 1);
    g->addWidget(Buddy(MakeLabel(this, "Label3", QStringLiteral("Т&ип слота :")), ComboBox1), 1, 2);
    g->addWidget(ComboBox1, 2, 2, 1, 2);
    g->addWidget(Buddy(MakeLabel(this, "Label4", QStringLiteral("&Вопрос к слоту :")), Edit3), 3, 2);
    g->addWidget(Edit3, 4, 2, 1, 2);
    g->addWidget(Buddy(MakeLabel(this, "Label5", QStringLiteral("Комме&нтарий :")), FilenameEdit1), 5, 2);
    g->addWidget(FilenameEdit1, 6, 2, 1, 2);
    g->addWidget(Button3, 8, 0);
    g->addWidget(Button5, 8, 1);
    g->addWidget(Button4, 9, 0);
    g->addWidget(Button6, 9, 1);
    g->addWidget(Buddy(MakeLabel(this, "Label6", QStringLiteral("Им&я нового слота ")), Edit2), 7, 2);
    g->addWidget(Edit2, 8, 2, 1, 2);
    g->addWidget(Buddy(MakeLabel(this, "Label7", QStringLiteral("Вы&бор фрейма в качестве имени(значения)")), ComboBox2), 9, 2, 1, 2);
    g->addWidget(ComboBox2, 10, 2, 1, 2);
    g->addWidget(Buddy(MakeLabel(this, "Label9", QStringLiteral("Зна&чение слота")), Edit1), 10, 0);
    g->addWidget(Edit1, 11, 0, 1, 2);
    // Shares its cell with Edit1. ShowLingvarTerms keeps exactly one of the two visible, so they
    // do not cover each other.
    g->addWidget(ComboBox4, 11, 0, 1, 2);
    g->addWidget(Button7, 11, 2);
    g->addWidget(Button1, 12, 2);
    g->addWidget(Button11, 12, 3);
    resize(760, 480);
    // Enter is "OK" (the frame is put back); Esc is "Закрыть", with its question. Tab follows
    // the columns: slots, menu, then the fields of the slot, then the buttons.
    Button1->setDefault(true);
    OnEscape(this, [this] { RunCommand(this, [this] { Button11Click(); }); });
    QWidget* order[] = {Button10, Button8, Button9, ComboBox3, TextListBox1, TextListBox2, ComboBox1, Edit3,
                        FilenameEdit1, Edit2, ComboBox2, Button3, Button5, Button4, Button6, Edit1, ComboBox4,
                        Button7, Button1, Button11};
    // Each call links one neighbouring pair, so the 20 controls take 19 calls. A control added to
    // the form needs a place in the array to get a defined turn.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Turns a member function into a slot without arguments that runs through RunCommand. Qt drops
    // the signal's surplus arguments, so the same wrapper serves signals that carry an item or a
    // text.
    auto cmd = [this](auto fn) { return [this, fn] { RunCommand(this, [this, fn] { (this->*fn)(); }); }; };
    connect(TextListBox1, &QListWidget::itemClicked, this, cmd(&TForm3::TextListBox1Click));
    connect(TextListBox1, &QListWidget::itemDoubleClicked, this, cmd(&TForm3::TextListBox1DblClick));
    connect(TextListBox2, &QListWidget::itemClicked, this, cmd(&TForm3::TextListBox2Click));
    // Moving through the list with the keys does not raise itemClicked, so the click handlers are
    // attached to keyboard moves as well and the fields follow the selection either way.
    OnKeyboardMove(TextListBox1, cmd(&TForm3::TextListBox1Click));
    OnKeyboardMove(TextListBox2, cmd(&TForm3::TextListBox2Click));
    connect(TextListBox2, &QListWidget::itemDoubleClicked, this, cmd(&TForm3::TextListBox2DblClick));
    // textEdited comes only from the user's typing, not from setText, so filling the fields from a
    // slot does not write back into the model. Code that sets a text and wants it stored must call
    // the handler itself, as TextListBox2Click and ComboBox2Change do.
    connect(Edit1, &QLineEdit::textEdited, this, cmd(&TForm3::Edit1Change));
    connect(Edit3, &QLineEdit::textEdited, this, cmd(&TForm3::Edit3Change));
    connect(FilenameEdit1, &QLineEdit::textEdited, this, cmd(&TForm3::FilenameEdit1Change));
    connect(browse, &QAction::triggered, this, [this] { BrowseCommentFile(); });
    // activated is raised by the user's choice and not by setCurrentIndex, so showing a slot's
    // type does not count as changing it.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { RunCommand(this, [&] { ComboBox1Change(i); }); });
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) { RunCommand(this, [&] { ComboBox2Change(i); }); });
    connect(ComboBox3, &QComboBox::activated, this, [this](int i) { RunCommand(this, [&] { ComboBox3Change(i); }); });
    connect(Button1, &QPushButton::clicked, this, cmd(&TForm3::Button1Click));
    connect(Button3, &QPushButton::clicked, this, cmd(&TForm3::Button3Click));
    connect(Button4, &QPushButton::clicked, this, cmd(&TForm3::Button4Click));
    connect(Button5, &QPushButton::clicked, this, cmd(&TForm3::Button5Click));
    connect(Button6, &QPushButton::clicked, this, cmd(&TForm3::Button6Click));
    connect(Button7, &QPushButton::clicked, this, cmd(&TForm3::Button7Click));
    connect(Button8, &QPushButton::clicked, this, cmd(&TForm3::Button8Click));
    connect(Button9, &QPushButton::clicked, this, cmd(&TForm3::Button9Click));
    connect(Button10, &QPushButton::clicked, this, cmd(&TForm3::Button10Click));
    connect(Button11, &QPushButton::clicked, this, cmd(&TForm3::Button11Click));
}

void TForm3::showEvent(QShowEvent* e) {
    // Filled before the base class handles the event, so the window appears with the current
    // frame's data instead of that of the previous showing.
    FormActivate();
    QDialog::showEvent(e);
}

// Goes by the selection and not by the current row, since Qt keeps the two apart. Row 0 is
// "Parent", so row n is slot n counted from 1, and the result can be passed to SlotAt, InsertSlot
// and RemoveSlot unchanged. It is -1 when nothing is selected.
int TForm3::SlotLine() const {
    const auto sel = TextListBox1->selectedItems();
    return sel.isEmpty() ? -1 : TextListBox1->row(sel.front());
}

// Rows count from 0 but the slot's values count from 1, so callers add 1 before they go to the
// model. It is -1 when no value is selected.
int TForm3::MenuLine() const {
    const auto sel = TextListBox2->selectedItems();
    return sel.isEmpty() ? -1 : TextListBox2->row(sel.front());
}

// Covers the controls that need a selected line. Button4 is left out because a slot can be added
// with nothing selected.
void TForm3::EnableSlotControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{FilenameEdit1, TextListBox2, ComboBox1, Edit3, Button3, Button6,
                                                      Button7, ComboBox2})
        w->setEnabled(on);
    // Button5 is only switched off here: removing a value also needs a selected menu line, so
    // TextListBox2Click and Button6Click switch it on.
    if (!on) Button5->setEnabled(false);
}

void TForm3::ShowLingvarTerms(bool on) {
    ComboBox4->setVisible(on);
    Edit1->setVisible(!on);
}

// Shows St.CurrentFrame from the beginning with no line selected. CurrentFrame must point to a
// frame, so callers that move to another one do so before calling this.
void TForm3::FormActivate() {
    EditorState& st = St;
    TFrame& frame = *st.CurrentFrame;
    // The flag speaks of the frame being shown, so it starts afresh with each one.
    FrameDirty = false;
    ShowLingvarTerms(false);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    {
        const QSignalBlocker b(ComboBox3);
        ComboBox3->setCurrentIndex(frame.Kind == fkInstance ? 1 : frame.Kind == fkTemplate ? 2 : 0);
    }
    // The kind may be changed only while the frame has no slots. Button4Click and Button3Click
    // keep this up to date as slots come and go.
    ComboBox3->setEnabled(frame.Slots.empty());
    setWindowTitle(QStringLiteral("Фрейм: ") + Q(frame.Name));
    {
        const QSignalBlocker b(TextListBox1);
        TextListBox1->clear();
        // This extra first line is what makes row numbers equal slot numbers: the first slot lands
        // on row 1.
        TextListBox1->addItem(QStringLiteral("Parent"));
        for (const auto& s : frame.Slots) TextListBox1->addItem(Q(s->Name));
    }
    TextListBox2->clear();
    {
        const QSignalBlocker b(ComboBox2);
        ComboBox2->clear();
        for (const auto& f : st.Frames) ComboBox2->addItem(Q(f->Name));
        // Adding to an empty combo box makes its first item current, so the choice is taken back
        // to leave no frame picked.
        ComboBox2->setCurrentIndex(-1);
    }
    Edit2->setFocus();
    EnableSlotControls(false);
}

// Loads the selected line into the fields. For a slot it also makes that slot St.CurrentSlot,
// which the field handlers then write to.
void TForm3::TextListBox1Click() {
    EditorState& st = St;
    const int line = SlotLine();
    if (line < 0) return;
    TextListBox2->clear();
    if (TextListBox1->item(line)->text().toLower() == QStringLiteral("parent")) {
        Edit1->setText(Q(st.CurrentFrame->Parent));
        Edit2->setText(QStringLiteral("Parent"));
        // The parent link has no slot type, so the type box is left without a choice.
        const QSignalBlocker b(ComboBox1);
        ComboBox1->setCurrentIndex(-1);
        ShowLingvarTerms(false);
    } else {
        Ref<TSlot> slot = SlotAt(*st.CurrentFrame, line);
        if (!slot) return;
        // Ref is a shared pointer, so the slot stays alive through CurrentSlot even if it leaves
        // the frame's list.
        st.CurrentSlot = std::move(slot);
        const TSlot& s = *st.CurrentSlot;
        Edit1->setText(Q(s.Value));
        Edit2->setText(Q(s.Name));
        Edit3->setText(Q(s.Question));
        FilenameEdit1->setText(Q(s.CommentFile));
        bool terms = false;
        if (s.SlotType == stLingvar) {
            for (const auto& v : st.Lingvars) {
                // A linguistic slot is tied to its variable by name alone. If a variable named
                // like the slot has three terms, ComboBox4 lists the three with the first chosen;
                // if none matches or the match has no terms, terms stays false and the plain Edit1
                // is shown.
                if (v->Name == s.Name && !v->Terms.empty()) {
                    ComboBox4->clear();
                    for (const auto& t : v->Terms) ComboBox4->addItem(Q(t->Name));
                    ComboBox4->setCurrentIndex(0);
                    terms = true;
                    break;
                }
            }
        }
        ShowLingvarTerms(terms);
        {
            const QSignalBlocker b(ComboBox1);
            ComboBox1->setCurrentIndex(s.SlotType == stNumeric ? 1 : s.SlotType == stLingvar ? 2 : 0);
        }
        // Value 1 goes to row 0, value 2 to row 1 and so on, the offset that MenuLine's callers
        // undo.
        for (int i = 1; i <= s.ValueCount; ++i) TextListBox2->addItem(Q(s.Values(i)));
    }
    EnableSlotControls(true);
    // The menu has just been refilled and none of its lines is selected, so there is no value to
    // remove yet.
    Button5->setEnabled(false);
}

// A double click is preceded by an ordinary click, which has already loaded the line; this handler
// then takes the selection away again. With nothing selected, Button4Click adds the next slot at
// the end.
void TForm3::TextListBox1DblClick() {
    if (SlotLine() < 0) return;
    TextListBox1->clearSelection();
    // Clearing the selection leaves the current row in place, so that is reset separately.
    TextListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
    TextListBox2->clear();
    Edit1->clear();
    Edit2->clear();
    EnableSlotControls(false);
}

void TForm3::Edit1Change() {
    EditorState& st = St;
    const int line = SlotLine();
    if (line == 0) {
        st.CurrentFrame->Parent = Cp(Edit1->text());
    } else if ((st.CurrentFrame->Kind == fkInstance || st.CurrentFrame->Kind == fkTemplate) && st.CurrentSlot) {
        st.CurrentSlot->Value = Cp(Edit1->text());
    }
}

void TForm3::Edit3Change() {
    if (St.CurrentSlot) St.CurrentSlot->Question = Cp(Edit3->text());
}

void TForm3::FilenameEdit1Change() {
    FrameDirty = true;
    if (St.CurrentSlot) St.CurrentSlot->CommentFile = Cp(FilenameEdit1->text());
}

void TForm3::BrowseCommentFile() {
    QFileDialog dialog(this, QString(), QStringLiteral("."));
    dialog.setObjectName("FilenameEdit1Dialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("Текстовые файлы(*.txt)"), QStringLiteral("HTML-файлы(*.htm)"),
                           QStringLiteral("Графические файлы(*.bmp)"), QStringLiteral("Графические файлы(*.gif)"),
                           QStringLiteral("Анимация(*.avi)"), QStringLiteral("Все файлы(*.*)")});
    // A cancelled dialog leaves both the field and the slot as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    FilenameEdit1->setText(dialog.selectedFiles().front());
    // setText raises no textEdited, so the handler is called by hand to carry the path into the
    // slot.
    RunCommand(this, [this] { FilenameEdit1Change(); });
}

void TForm3::ComboBox1Change(int index) {
    if (SlotLine() < 1 || !St.CurrentSlot) return;
    TSlot& s = *St.CurrentSlot;
    if (index == 0) {
        s.SlotType = stSymbolic;
        ShowLingvarTerms(false);
    } else if (index == 1) {
        s.SlotType = stNumeric;
    } else if (index == 2) {
        s.SlotType = stLingvar;
        ShowLingvarTerms(true);
    }
}

void TForm3::ComboBox2Change(int index) {
    FrameDirty = true;
    if (index < 0) return;
    // The chosen frame name goes the same way as a typed one: on the "Parent" line Edit1Change
    // makes it the parent, on a slot of an instance it becomes the value.
    Edit1->setText(ComboBox2->itemText(index));
    Edit1Change();
}

void TForm3::ComboBox3Change(int index) {
    FrameDirty = true;
    // The lines of the kind list: "Класс", "Экземпляр", "Шаблон".
    static constexpr FrameKind kinds[] = {fkClass, fkInstance, fkTemplate};
    if (index < 0 || index >= static_cast<int>(std::size(kinds))) return;
    TFrame& frame = *St.CurrentFrame;
    // The box already shows the user's choice at this point. When the model refuses the kind, the
    // box is set back to the kind the frame really has.
    if (!SetFrameKind(St, frame, kinds[index])) {
        Boxes::Message(this, "Фрейм с таким именем и типом уже есть"_cp);
        const QSignalBlocker b(ComboBox3);
        ComboBox3->setCurrentIndex(frame.Kind == fkInstance ? 1 : frame.Kind == fkTemplate ? 2 : 0);
        return;
    }
    // Menu values are added for a class and not for an instance. A template leaves the button in
    // its present state.
    if (frame.Kind == fkClass) Button6->setEnabled(true);
    else if (frame.Kind == fkInstance) Button6->setEnabled(false);
}

// Picking a menu line copies its text to Edit1, and Edit1Change decides whether it is stored: an
// instance or a template takes it as the slot's value, a class does not.
void TForm3::TextListBox2Click() {
    if (MenuLine() < 0) return;
    Edit1->setText(TextListBox2->item(MenuLine())->text());
    Edit1Change();
    Button5->setEnabled(true);
}

// Drops only the selection, so that Button6Click appends and Button7Click turns to the slot's
// name. The text copied by the preceding click stays in Edit1.
void TForm3::TextListBox2DblClick() {
    TextListBox2->clearSelection();
    TextListBox2->setCurrentRow(-1, QItemSelectionModel::Clear);
    Button5->setEnabled(false);
}

void TForm3::Button4Click() {
    EditorState& st = St;
    FrameDirty = true;
    const std::string name = Cp(Edit2->text());
    if (name.empty()) return;
    const int line = SlotLine();
    // Inserting before row 0 would push "Parent" off the first line and break the match between
    // rows and slot numbers.
    if (line == 0) {
        Boxes::Message(this, "Сюда нельзя вставить слот"_cp);
        return;
    }
    Button6->setEnabled(true);
    TextListBox2->clear();
    // Before the selected slot's line, or after the last slot when none is selected.
    const int position = line < 0 ? static_cast<int>(st.CurrentFrame->Slots.size()) + 1 : line;
    // With three slots and no selection the position is 4, after the last. With row 2 selected it
    // is 2: the new slot takes that number and the old second slot becomes the third. The list
    // below is changed at the same place, so rows and slots stay in step.
    st.CurrentSlot = InsertSlot(*st.CurrentFrame, position, name);
    {
        const QSignalBlocker b(ComboBox1);
        ComboBox1->setCurrentIndex(0);
    }
    ShowLingvarTerms(false);
    // Holds until the end of the method, so inserting and selecting the row sends no signals from
    // the list.
    const QSignalBlocker b(TextListBox1);
    int at;
    if (line < 0) {
        TextListBox1->addItem(Q(name));
        at = TextListBox1->count() - 1;
    } else {
        TextListBox1->insertItem(line, Q(name));
        at = line;
    }
    TextListBox1->setCurrentRow(at, QItemSelectionModel::ClearAndSelect);
    // The new slot's line is the selected one, so its fields can be filled at once.
    EnableSlotControls(true);
    Edit3->clear();
    FilenameEdit1->clear();
    // The frame now has at least one slot, so its kind is fixed until Button3Click removes the
    // last one.
    ComboBox3->setEnabled(false);
}

void TForm3::Button3Click() {
    EditorState& st = St;
    FrameDirty = true;
    const int line = SlotLine();
    // The slot is looked up before the question, so a line without one brings up no question.
    if (SlotAt(*st.CurrentFrame, line) && Boxes::YesNo(this, "Вы уверены, что хотите удалить слот?"_cp)) {
        RemoveSlot(*st.CurrentFrame, line);
        const QSignalBlocker b(TextListBox1);
        // takeItem hands the item over to the caller, which must delete it.
        delete TextListBox1->takeItem(line);
        TextListBox1->clearSelection();
        TextListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
        TextListBox2->clear();
        Button6->setEnabled(false);
        // CurrentSlot shares ownership and would keep the removed slot alive, with later edits
        // going into it, so it is let go.
        st.CurrentSlot.reset();
    }
    if (st.CurrentFrame->Slots.empty()) ComboBox3->setEnabled(true);
}

// Adds a value to the menu of the selected slot. The text comes from the term list for a
// linguistic slot and from Edit1 for a symbolic one; a numeric slot has no menu, and a full one
// takes nothing more.
void TForm3::Button6Click() {
    EditorState& st = St;
    FrameDirty = true;
    if (SlotLine() < 1 || !st.CurrentSlot) return;
    TSlot& s = *st.CurrentSlot;
    if (s.SlotType == stNumeric) return;
    const QString text = s.SlotType == stLingvar ? ComboBox4->currentText() : Edit1->text();
    if (text.isEmpty() || s.ValueCount >= TSlot::MaxValues) return;
    // The type is held while values are being added; clicking a slot's line enables the box again
    // through EnableSlotControls.
    ComboBox1->setEnabled(false);
    const int menuLine = MenuLine();
    const int at = menuLine < 0 ? TextListBox2->count() : menuLine;
    // With three values and none selected, at is 3 and the model position is 4, after the last;
    // with row 1 selected they are 1 and 2. The model goes first: if it refuses the value, the
    // list is left alone and the two still agree.
    if (!InsertValue(st.UI, s, at + 1, Cp(text))) return;
    TextListBox2->insertItem(at, text);
    // The new value stays selected, so the next one added goes in front of it unless the selection
    // is cleared by a double click.
    TextListBox2->setCurrentRow(at, QItemSelectionModel::ClearAndSelect);
    Button5->setEnabled(true);
}

void TForm3::Button5Click() {
    FrameDirty = true;
    const int line = MenuLine();
    if (line < 0 || !St.CurrentSlot) return;
    // Row 0 is value 1, hence the added 1. The row is then taken from the list so that later rows
    // keep matching their values.
    DeleteValue(*St.CurrentSlot, line + 1);
    delete TextListBox2->takeItem(line);
    TextListBox2->clearSelection();
    TextListBox2->setCurrentRow(-1, QItemSelectionModel::Clear);
    Button5->setEnabled(false);
}

// One button serves two replacements, and a selected menu value comes first: its text is replaced
// from Edit1 and the slot's name is not touched. To rename the slot from Edit2, the menu must have
// no selection.
void TForm3::Button7Click() {
    EditorState& st = St;
    FrameDirty = true;
    const int menuLine = MenuLine();
    if (menuLine >= 0 && st.CurrentSlot && menuLine < st.CurrentSlot->ValueCount) {
        st.CurrentSlot->Values(menuLine + 1) = Cp(Edit1->text());
        TextListBox2->item(menuLine)->setText(Edit1->text());
        return;
    }
    const int line = SlotLine();
    // SlotAt yields nothing for a line without a slot, and then nothing is renamed.
    if (const Ref<TSlot> s = SlotAt(*st.CurrentFrame, line)) {
        s->Name = Cp(Edit2->text());
        TextListBox1->item(line)->setText(Edit2->text());
        st.CurrentSlot = s;
    }
}

// Has no data to copy; lowering the flag means that moving on or closing afterwards asks no
// question.
void TForm3::Button1Click() {
    // The frame is already at its place in Frames: the model was changed directly.
    FrameDirty = false;
    Boxes::Message(this, "Фрейм отредактирован"_cp);
}

// Asks only while FrameDirty is set. It has to run before ChooseFrame, because the question
// concerns the frame still on show.
void TForm3::PutBackAfterPrompt() {
    if (FrameDirty && Boxes::OkCancel(this, "Сохранить изменения во фрейме?"_cp)) FrameDirty = false;
}

void TForm3::Button8Click() {
    EditorState& st = St;
    // At the first frame, or with no current index, there is nothing before it, so the method ends
    // before any question is asked.
    if (st.CurrentFrameIndex <= 0) return;
    PutBackAfterPrompt();
    ChooseFrame(st, st.CurrentFrameIndex - 1);
    FormActivate();
}

void TForm3::Button9Click() {
    EditorState& st = St;
    // With five frames the last index is 4, and 4 + 1 reaches the size, so the method stops there.
    if (st.CurrentFrameIndex + 1 >= static_cast<int>(st.Frames.size())) return;
    PutBackAfterPrompt();
    ChooseFrame(st, st.CurrentFrameIndex + 1);
    FormActivate();
}

void TForm3::Button10Click() {
    EditorState& st = St;
    if (!Boxes::YesNo(this, "Вы уверены, что хотите удалить фрейм?"_cp)) return;
    // A false result closes the editor instead of refilling it. FormActivate dereferences
    // CurrentFrame, so it is called only after a true one.
    if (!RemoveCurrentFrame(st)) {
        accept();
        return;
    }
    FormActivate();
}

// Shared by the button and Esc, so both ways out ask the same question before the dialog closes.
void TForm3::Button11Click() {
    PutBackAfterPrompt();
    accept();
}

}  // namespace brenmar::ui
