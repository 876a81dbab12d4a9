// SPDX-License-Identifier: GPL-3.0-or-later
// The frame chooser, the frame editor, the rule browser and the builder, on the model itself.
#include <QComboBox>

#include "UiTestSupport.h"
#include "editor/model/Model.h"
#include "editor/ui/ConditionBuilder.h"
#include "editor/ui/FrameChooser.h"
#include "editor/ui/FrameEditor.h"
#include "editor/ui/RuleBrowser.h"

using namespace brenmar;
using namespace brenmar::uitest;

namespace {

// The frame starts without slots or parent text from the caller, and its kind is a class unless
// stated otherwise. It belongs to no model until a test puts it into the Frames list of the state.
Ref<TFrame> Frame(const char* name, FrameKind kind = fkClass) {
    auto f = std::make_shared<TFrame>();
    f->Name = Cp(name);
    f->Kind = kind;
    return f;
}

// The menu goes in through the model's own InsertValue and not by direct assignment, so ValueCount
// and the entries stay in step. The type is set before the first entry goes in.
Ref<TSlot> Slot(const char* name, std::vector<const char*> menu = {}, SlotType type = stSymbolic) {
    auto s = std::make_shared<TSlot>();
    s->Name = Cp(name);
    s->SlotType = type;
    // InsertValue needs a UI object. This one lives and dies with the call, so what it is told
    // stays out of the test.
    RecordingEditorUI quiet;
    // Positions count from 1, so ValueCount + 1 is the place after the last entry: with {"да",
    // "нет"} the positions are 1 and then 2, and the menu keeps the order of the list.
    for (const char* v : menu) InsertValue(quiet, *s, s->ValueCount + 1, Cp(v));
    return s;
}

// The certainty is held in one byte, so arguments have to stay within 0 to 255; a larger one would
// wrap round. Conditions and conclusions share this type, and the list a test puts the item in
// decides which it is.
Ref<TIf> Item(const char* rel, const char* subject, const char* value, int certainty = 100) {
    auto i = std::make_shared<TIf>();
    i->SetRelation(rel);
    i->Subject = Cp(subject);
    i->Value = Cp(value);
    i->Certainty = static_cast<std::uint8_t>(certainty);
    return i;
}

// Reads the menu back in order. Values counts from 1, hence the loop from 1 up to and including
// ValueCount; a slot without entries gives an empty list.
QStringList Menu(const TSlot& s) {
    QStringList out;
    for (int i = 1; i <= s.ValueCount; ++i) out << U(s.Values(i));
    return out;
}

}  // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// every run starts with new windows and the same two frames. The tests work the windows through
// their control names and then look at both the controls and the model behind them.
class FramesRulesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::EditorWindows> w;
    // Stands in for the user at message boxes. Answers holds the replies to the questions, set
    // before the click that raises them, and Shown keeps the texts with the sort of box in front,
    // such as "yesno: " or "message: ".
    std::unique_ptr<BoxRecorder> boxes;
    EditorState& st() { return w->State; }
    QWidget* editor() { return w->F.Form3; }

    // Opens the frame editor on frame index without modality, as the chooser would leave it.
    void Edit(int index) {
        // The index counts from 0 and has to be set together with the frame pointer, as the two
        // describe the same current frame. An index past the end makes at() throw.
        st().CurrentFrameIndex = index;
        st().CurrentFrame = st().Frames.at(static_cast<std::size_t>(index));
        // Showing a window that is already visible does nothing in Qt. Hiding it first makes the
        // next line a real showing, even if the editor was open.
        w->F.Form3->hide();
        w->F.Form3->show();
    }

private slots:
    void init() {
        boxes = std::make_unique<BoxRecorder>();
        w = std::make_unique<ui::EditorWindows>();
        // Index 0 is "Цель" and index 1 is "Больной". The tests count on these positions, and a
        // frame made during a test gets index 2.
        st().Frames = {Frame("Цель"), Frame("Больной")};
        w->F.Form1->show();
    }
    void cleanup() {
        // The windows go first, while the recorder is still there. Left to the destructor the
        // order would be the reverse, as members are destroyed from the last declared to the
        // first.
        w.reset();
        boxes.reset();
    }

    // The steps are queued before the menu command, because the command does not return until the
    // modal windows are closed. A failing QCOMPARE or QVERIFY in a step leaves just that lambda,
    // so the clicks after it are not made.
    void chooserRefusesANameThatDiffersOnlyInLetterCase() {
        ModalScript script;
        boxes->Answers = {false, false};  // no instance of "Больной", nor of "Цель"
        script.Then(Press("Button3"))
            .Then([](QWidget* d) {
                Type(d, "Edit1", QStringLiteral("БОЛЬНОЙ"));
                Click(d, "Button1");
            })
            .Then([this](QWidget* d) {
                // The whole list is compared, so this also proves that nothing else was asked up
                // to here. "БОЛЬНОЙ" matched "Больной" and took the first of the two false
                // answers; "цЕЛЬ" below takes the second.
                QCOMPARE(boxes->Shown, QStringList({"yesno: Фрейм с таким именем уже есть. Создать экземпляр этого фрейма?"}));
                QVERIFY(d->isVisible());
                Type(d, "Edit1", QStringLiteral("цЕЛЬ"));
                Click(d, "Button1");
            })
            .Then([](QWidget* d) {
                QVERIFY(d->isVisible());
                Type(d, "Edit1", QStringLiteral("Лекарство"));
                Click(d, "Button1");
            })
            .Then([this](QWidget* d) {  // the frame editor on the new frame
                QCOMPARE(d->objectName(), QStringLiteral("Form3"));
                QCOMPARE(d->windowTitle(), QStringLiteral("Фрейм: Лекарство"));
                // Two frames were there, at 0 and 1, so the new one is at index 2.
                QCOMPARE(st().CurrentFrameIndex, 2);
                Click(d, "Button11");
            })
            .Then([](QWidget* d) {  // the chooser again: a typed name chooses nothing, then cancel
                auto* combo = Child<QComboBox>(d, "ComboBox1");
                combo->setEditText(QStringLiteral("нет такого"));
                Click(d, "Button1");
                QVERIFY(d->isVisible());
                Click(d, "Button2");
            });
        // Cleared just before the command, so that the flag found set at the end can come from
        // making the frame and not from the preparation.
        st().Modified = false;
        Trigger(w->F.Form1, "N7");
        QVERIFY(script.Done());
        QCOMPARE(st().Frames.size(), 3u);
        QCOMPARE(U(st().Frames[2]->Name), QStringLiteral("Лекарство"));
        QCOMPARE(st().Frames[2]->Kind, fkClass);
        QVERIFY(st().Modified);
        // The frame was made, but the chooser was last left by its cancel button, and that last
        // outcome is what the flag holds.
        QVERIFY(!w->F.Form2->FrameChosen);
    }

    // A name already taken goes to a new frame only as an instance, and only while the name has
    // no instance: the one way a class frame and its instance share a name.
    void chooserMakesAnInstanceNamedAfterAFrameWithoutOne_data() {
        // The kind travels through the table as an int and is cast back to FrameKind where the
        // test uses it.
        QTest::addColumn<int>("kind");     // of the frame named "Больной" already there
        QTest::addColumn<bool>("answer");  // to "Создать экземпляр этого фрейма?"
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("made");
        const QString ask = QStringLiteral("yesno: Фрейм с таким именем уже есть. Создать экземпляр этого фрейма?");
        const QString refused = QStringLiteral("message: Фрейм с таким именем уже есть. Выберите другое имя");
        QTest::newRow("class, yes: its instance") << int(fkClass) << true << ask << true;
        QTest::newRow("class, no: nothing") << int(fkClass) << false << ask << false;
        QTest::newRow("template, yes: its instance") << int(fkTemplate) << true << ask << true;
        // The true answer has nothing to reply to in this row: with an instance of the name
        // already there, the expected box is a plain message and no question.
        QTest::newRow("instance: refused") << int(fkInstance) << true << refused << false;
    }
    void chooserMakesAnInstanceNamedAfterAFrameWithoutOne() {
        QFETCH(int, kind);
        QFETCH(bool, answer);
        QFETCH(QString, box);
        QFETCH(bool, made);
        st().Frames[1]->Kind = static_cast<FrameKind>(kind);
        boxes->Answers = {answer};
        ModalScript script;
        script.Then(Press("Button3")).Then([](QWidget* d) {
            // Typed in lower case on purpose: it has to match "Больной" regardless of case, yet be
            // stored as typed, which the check on the new frame's name below confirms.
            Type(d, "Edit1", QStringLiteral("больной"));
            Click(d, "Button1");
        });
        // The next modal window depends on the row. If an instance is made, the frame editor opens
        // and the chooser comes back after it, which takes two steps; otherwise the same chooser
        // is still open and one step cancels it.
        if (made) {
            script.Then([this](QWidget* d) {  // the frame editor on the instance, its kind box open
                QCOMPARE(d->objectName(), QStringLiteral("Form3"));
                auto* kindBox = Child<QComboBox>(d, "ComboBox3");
                QCOMPARE(kindBox->currentText(), QStringLiteral("Экземпляр"));
                QVERIFY(kindBox->isEnabled());
                // A second frame of the name that is no instance: refused, the kind stays.
                Choose(d, "ComboBox3", 0);
                // In the template row the frame already there is a template and the kind chosen
                // here is a class, and it is refused all the same. Class and template thus count
                // as one sort when names are compared, with instance as the other.
                QVERIFY(boxes->Saw(QStringLiteral("message: Фрейм с таким именем и типом уже есть")));
                QCOMPARE(kindBox->currentIndex(), 1);
                QCOMPARE(st().CurrentFrame->Kind, fkInstance);
                Click(d, "Button11");
            });
            script.Then([](QWidget* d) { Click(d, "Button2"); });  // the chooser again
        } else {
            script.Then([](QWidget* d) {
                QCOMPARE(d->objectName(), QStringLiteral("Form2"));
                Click(d, "Button2");
            });
        }
        Trigger(w->F.Form1, "N7");
        QVERIFY(script.Done());
        // value(0) gives an empty string when no box was shown, so the comparison fails instead of
        // reading past the end. Just the first box is compared, since the refused kind change adds
        // a second one in the rows that make an instance.
        QCOMPARE(boxes->Shown.value(0), box);
        QCOMPARE(st().Frames.size(), made ? 3u : 2u);
        if (made) {
            QCOMPARE(U(st().Frames[2]->Name), QStringLiteral("больной"));
            QCOMPARE(st().Frames[2]->Kind, fkInstance);
            QCOMPARE(st().Frames[1]->Kind, static_cast<FrameKind>(kind));
        }
    }

    // The kind box of a frame that shares its name with an instance does not make it a second one.
    void kindBoxRefusesASecondInstanceOfAName() {
        // The instance goes to index 2, so index 1, the one edited next, is still the class frame
        // of that name.
        st().Frames.push_back(Frame("Больной", fkInstance));
        Edit(1);
        // The entries of the kind box are 0 for class, 1 for instance and 2 for template.
        Choose(editor(), "ComboBox3", 1);
        QVERIFY(boxes->Saw(QStringLiteral("message: Фрейм с таким именем и типом уже есть")));
        QCOMPARE(st().Frames[1]->Kind, fkClass);
        // The box has to go back to the kind the frame still has; otherwise window and model would
        // disagree after a refusal.
        QCOMPARE(Child<QComboBox>(editor(), "ComboBox3")->currentIndex(), 0);
        Choose(editor(), "ComboBox3", 2);  // a template beside the instance is still one of each
        QCOMPARE(st().Frames[1]->Kind, fkTemplate);
    }

    // The first line of the slot list is "Parent", which is no slot, so the slot at index i in the
    // model stands on line i + 1. The kind can be changed just while the frame has no slots.
    void slotsGoBeforeTheSelectedLineAndTheKindFollowsTheSlots() {
        Edit(1);
        auto* kind = Child<QComboBox>(editor(), "ComboBox3");
        QVERIFY(kind->isEnabled());
        Type(editor(), "Edit2", QStringLiteral("Кашель"));
        Click(editor(), "Button4");  // nothing selected: appended
        QVERIFY(!kind->isEnabled());
        ClickLine(editor(), "TextListBox1", 1);
        Type(editor(), "Edit2", QStringLiteral("Температура"));
        Click(editor(), "Button4");  // before the selected slot
        QCOMPARE(Lines(editor(), "TextListBox1"), QStringList({"Parent", "Температура", "Кашель"}));
        ClickLine(editor(), "TextListBox1", 0);
        Type(editor(), "Edit2", QStringLiteral("Вес"));
        Click(editor(), "Button4");  // before "Parent": refused
        QVERIFY(boxes->Saw(QStringLiteral("message: Сюда нельзя вставить слот")));
        QCOMPARE(st().Frames[1]->Slots.size(), 2u);
        ClickLine(editor(), "TextListBox1", 2, true);  // double-click: nothing selected
        Type(editor(), "Edit2", QStringLiteral("Вес"));
        Click(editor(), "Button4");
        QCOMPARE(Lines(editor(), "TextListBox1"), QStringList({"Parent", "Температура", "Кашель", "Вес"}));
        // Deleting every slot gives the kind back.
        for (int i = 0; i < 3; ++i) {
            ClickLine(editor(), "TextListBox1", 1);
            Click(editor(), "Button3");
        }
        QVERIFY(st().Frames[1]->Slots.empty());
        QVERIFY(kind->isEnabled());
        Choose(editor(), "ComboBox3", 1);
        QCOMPARE(st().Frames[1]->Kind, fkInstance);
        QVERIFY(w->F.Form3->FrameDirty);
    }

    void menuValuesAreInsertedDeletedAndReplaced() {
        st().Frames[1]->Slots = {Slot("Кашель", {"да", "нет"}), Slot("Вес", {}, stNumeric)};
        Edit(1);
        ClickLine(editor(), "TextListBox1", 1);
        QCOMPARE(Lines(editor(), "TextListBox2"), QStringList({"да", "нет"}));
        ClickLine(editor(), "TextListBox2", 1);
        Type(editor(), "Edit1", QStringLiteral("иногда"));
        Click(editor(), "Button6");  // before the selected entry
        // A reference into the model, not a copy, so later checks see what the buttons did. It
        // stays valid because this test never removes the slot.
        TSlot& cough = *st().Frames[1]->Slots[0];
        QCOMPARE(Menu(cough), QStringList({"да", "иногда", "нет"}));
        Click(editor(), "Button5");  // deletes the selected one...
        Click(editor(), "Button5");  // ...and only that one
        QCOMPARE(Menu(cough), QStringList({"да", "нет"}));
        ClickLine(editor(), "TextListBox2", 0);
        Type(editor(), "Edit1", QStringLiteral("конечно"));
        Click(editor(), "Button7");  // replace the selected entry
        QCOMPARE(Menu(cough), QStringList({"конечно", "нет"}));
        QCOMPARE(cough.Value, std::string());  // typing in a class frame sets no value
        // A double-click takes the selection away. With no entry selected, the replace button
        // below works on the slot's name from Edit2 and not on an entry.
        ClickLine(editor(), "TextListBox2", 0, true);
        Type(editor(), "Edit2", QStringLiteral("Кашляет"));
        Click(editor(), "Button7");  // no entry selected: renames the slot
        QCOMPARE(U(cough.Name), QStringLiteral("Кашляет"));
        // Fifty entries, and no more, without a message.
        ClickLine(editor(), "TextListBox2", 1, true);
        for (int i = 0; i < 50; ++i) {
            Type(editor(), "Edit1", QString::number(i));
            Click(editor(), "Button6");
            // Keeps the selection from carrying over, so each pass begins with no entry selected.
            // The menu starts with 2 entries, so the numbers 0 to 47 fill it to 50 and the last
            // two passes change nothing.
            Child<QListWidget>(editor(), "TextListBox2")->clearSelection();
        }
        QCOMPARE(cough.ValueCount, 50);
        QVERIFY(boxes->Shown.empty());
        // A numeric slot takes no entries.
        ClickLine(editor(), "TextListBox1", 2);
        Type(editor(), "Edit1", QStringLiteral("5"));
        Click(editor(), "Button6");
        QCOMPARE(st().Frames[1]->Slots[1]->ValueCount, 0);
    }

    // In an instance a slot has a value of its own, which is stored as soon as the text changes or
    // an entry is clicked, without a button. On the "Parent" line the same edit box writes the
    // frame's parent instead.
    void instanceFrameValuesFollowTypingAndMenuClicks() {
        st().Frames[1]->Kind = fkInstance;
        st().Frames[1]->Slots = {Slot("Кашель", {"да", "нет"})};
        Edit(1);
        ClickLine(editor(), "TextListBox1", 1);
        Type(editor(), "Edit1", QStringLiteral("сильный"));
        QCOMPARE(U(st().Frames[1]->Slots[0]->Value), QStringLiteral("сильный"));
        ClickLine(editor(), "TextListBox2", 1);
        QCOMPARE(U(st().Frames[1]->Slots[0]->Value), QStringLiteral("нет"));
        ClickLine(editor(), "TextListBox1", 0);
        Type(editor(), "Edit1", QStringLiteral("Больной"));
        QCOMPARE(U(st().Frames[1]->Parent), QStringLiteral("Больной"));
    }

    void linguisticSlotTakesItsEntriesFromTheVariablesTerms() {
        auto v = std::make_shared<TLingv>();
        // The variable bears the same name as the slot made below, and that name is how the editor
        // finds the terms to offer.
        v->Name = Cp("Температура");
        for (const char* t : {"нормальная", "высокая"}) {
            auto term = std::make_shared<tvalue>();
            term->Name = Cp(t);
            v->Terms.push_back(term);
        }
        st().Lingvars = {v};
        st().Frames[1]->Slots = {Slot("Температура", {}, stLingvar)};
        Edit(1);
        ClickLine(editor(), "TextListBox1", 1);
        auto* terms = Child<QComboBox>(editor(), "ComboBox4");
        QVERIFY(terms->isVisible());
        // For this slot type the term box takes the place of the free text box, so an entry can be
        // picked from the terms but not typed.
        QVERIFY(!Child<QLineEdit>(editor(), "Edit1")->isVisible());
        QCOMPARE(terms->currentText(), QStringLiteral("нормальная"));
        terms->setCurrentIndex(1);
        Click(editor(), "Button6");
        // Just the chosen term, number 1, becomes an entry; the slot does not take over the
        // variable's whole list.
        QCOMPARE(Menu(*st().Frames[1]->Slots[0]), QStringList({"высокая"}));
        QVERIFY(!Child<QComboBox>(editor(), "ComboBox1")->isEnabled());  // the type is fixed once it has entries
    }

    // Modal windows open on top of one another here: builder, chooser, frame editor. Cancelling
    // the chooser brings the builder back to the front, which is why the third step finds Form7.
    // Finishing the frame editor ends the builder as well, and the rule gets no condition.
    void builderFrameButtonEditsAFrameAndClosesWithoutStoring() {
        st().Rules = {std::make_shared<TRule>()};
        Trigger(w->F.Form1, "N14");
        ModalScript script;
        script.Then(Press("Button3"))        // "Фрейм" in the builder
            .Then(Press("Button2"))          // chooser cancelled: the builder stays
            .Then([](QWidget* d) {
                QCOMPARE(d->objectName(), QStringLiteral("Form7"));
                Click(d, "Button3");
            })
            .Then([](QWidget* d) {
                Child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1);
                Click(d, "Button1");
            })
            .Then([](QWidget* d) {
                QCOMPARE(d->objectName(), QStringLiteral("Form3"));
                Click(d, "Button11");
            });
        Click(w->F.Form6, "Button5");
        QVERIFY(script.Done());
        QVERIFY(!w->F.Form7->isVisible());
        QVERIFY(st().Rules[0]->Conditions.empty());
    }

    void movingWithChangesAsksAndKeepsThemAndDeletingTheLastFrameCloses() {
        Edit(0);
        Type(editor(), "Edit2", QStringLiteral("Диагноз"));
        Click(editor(), "Button4");
        // The slot was written to the model when Button4 was clicked, so refusing the question
        // neither stops the move nor takes the slot back: frame 0 still has it afterwards.
        boxes->Answers = {false};  // "Отмена" to "Сохранить изменения во фрейме?"
        Click(editor(), "Button9");
        QVERIFY(boxes->Saw(QStringLiteral("okcancel: Сохранить изменения во фрейме?")));
        QCOMPARE(st().CurrentFrameIndex, 1);
        QCOMPARE(editor()->windowTitle(), QStringLiteral("Фрейм: Больной"));
        QCOMPARE(st().Frames[0]->Slots.size(), 1u);
        Click(editor(), "Button9");  // the last frame: nothing
        QCOMPARE(st().CurrentFrameIndex, 1);
        // Replies for the two clicks on the delete button below. The first removes frame 1, the
        // last one, and steps back to frame 0; the second empties the list.
        boxes->Answers = {true, true};
        Click(editor(), "Button10");
        QCOMPARE(st().Frames.size(), 1u);
        QCOMPARE(st().CurrentFrameIndex, 0);
        Click(editor(), "Button10");
        QVERIFY(st().Frames.empty());
        QVERIFY(!editor()->isVisible());
    }

    void ruleBrowserNavigatesAddsAndDeletes() {
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_shared<TRule>();
            // The rules differ just in the weight, 0, 1 or 2, which tells them apart after
            // deletions. The string made by to_string lives until the end of the statement, long
            // enough for Item to read it.
            r->Conditions = {Item("EQ", "Больной.Кашель", "да"), Item(">", "Больной.Вес", std::to_string(i).c_str())};
            r->Conclusions = {Item("=", "Диагноз", "грипп", 90), Item("FR", "Больной", "x")};
            st().Rules.push_back(r);
        }
        Trigger(w->F.Form1, "N14");
        QWidget* b = w->F.Form6;
        QCOMPARE(Child<QLineEdit>(b, "Edit1")->text(), QStringLiteral("1"));
        // A line reads subject, relation, value, certainty. "EQ" is written as "=", while "FR" in
        // the conclusions appears as it is.
        QCOMPARE(Lines(b, "TextListBox1"), QStringList({"Больной.Кашель = да, 100", "Больной.Вес > 0, 100"}));
        QCOMPARE(Lines(b, "TextListBox2"), QStringList({"Диагноз = грипп, 90", "Больной FR x, 100"}));
        QVERIFY(!Child<QPushButton>(b, "Button1")->isEnabled());
        Click(b, "Button2");
        Click(b, "Button2");
        QVERIFY(!Child<QPushButton>(b, "Button2")->isEnabled());
        Click(b, "Button9");  // deleting the last rule shows rule 2
        QCOMPARE(st().Rules.size(), 2u);
        // The number shown counts from 1, so rule 2 is Rules[1], the one with weight 1.
        QCOMPARE(Child<QLineEdit>(b, "Edit1")->text(), QStringLiteral("2"));
        QVERIFY(!Child<QPushButton>(b, "Button2")->isEnabled());
        ClickLine(b, "TextListBox1", 0);
        // Removes "Больной.Кашель" from rule 2, which leaves the single line expected once rule 1
        // is gone.
        Click(b, "Button4");
        QCOMPARE(st().Rules[1]->Conditions.size(), 1u);
        ClickLine(b, "TextListBox2", 1);
        Click(b, "Button6");
        QCOMPARE(st().Rules[1]->Conclusions.size(), 1u);
        Click(b, "Button1");
        Click(b, "Button9");  // deleting rule 1 shows the former rule 2 as rule 1
        QCOMPARE(Lines(b, "TextListBox1"), QStringList({"Больной.Вес > 1, 100"}));
        // The model is emptied behind the window's back, so the current number is set to 0 by hand
        // and FormActivate called to make the window read the state again. The rule added next
        // becomes number 1.
        st().Rules.clear();
        st().CurrentRuleNumber = 0;
        w->F.Form6->FormActivate();
        Click(b, "Button8");
        QCOMPARE(Child<QLineEdit>(b, "Edit1")->text(), QStringLiteral("1"));
        QVERIFY(Lines(b, "TextListBox1").isEmpty());
        QVERIFY(!Child<QPushButton>(b, "Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>(b, "Button2")->isEnabled());
    }

    void builderMakesConditionsAndConclusions() {
        st().Frames[0]->Slots = {Slot("Диагноз", {"грипп", "здоров"})};
        st().Frames[1]->Slots = {Slot("Кашель", {"да", "нет"}), Slot("Вес", {"1", "2"}, stNumeric)};
        st().Rules = {std::make_shared<TRule>()};
        Trigger(w->F.Form1, "N14");
        QWidget* b = w->F.Form6;
        ModalScript script;
        script.Then([](QWidget* d) {  // a new condition as it comes: "EQ", empty texts, 100
            QCOMPARE(Child<QComboBox>(d, "ComboBox1")->currentText(), QStringLiteral("EQ"));
            QCOMPARE(Child<QComboBox>(d, "ComboBox1")->count(), 5);
            QCOMPARE(Child<QComboBox>(d, "ComboBox2")->count(), 2);  // "EQ" offers frame names
            Click(d, "Button1");
        });
        Click(b, "Button5");
        QVERIFY(script.Done());
        // Subject and value are both empty, so just the separators, the relation and the default
        // certainty are left.
        QCOMPARE(Lines(b, "TextListBox1"), QStringList({" = , 100"}));
        script.Then([this](QWidget* d) {
            ClickLine(d, "TextListBox3", 1);
            ClickLine(d, "TextListBox1", 1);  // numeric: no values offered
            QVERIFY(Lines(d, "TextListBox2").isEmpty());
            ClickLine(d, "TextListBox1", 0);
            ClickLine(d, "TextListBox2", 1);
            QCOMPARE(Child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("Больной.Кашель"));
            QCOMPARE(Child<QLineEdit>(d, "Edit2")->text(), QStringLiteral("нет"));
            // The offer of frame names follows the relation: "EQ" had 2, one per frame, and "<>"
            // has none.
            Child<QComboBox>(d, "ComboBox1")->setEditText(QStringLiteral("<>"));
            QCOMPARE(Child<QComboBox>(d, "ComboBox2")->count(), 0);
            Type(d, "Edit3", QStringLiteral("300"));
            Click(d, "Button1");
            QCOMPARE(st().Rules[0]->Conditions.size(), 2u);
        });
        Click(b, "Button5");
        QVERIFY(script.Done());
        const TIf& c = *st().Rules[0]->Conditions[1];
        QCOMPARE(c.Relation(), std::string("<>"));
        // The 300 typed is accepted and kept in one byte: 300 - 256 = 44.
        QCOMPARE(c.Certainty, 44);
        // A conclusion: the relation list of conclusions; the goal frame's slot alone as subject.
        script.Then([this](QWidget* d) {
            auto* rel = Child<QComboBox>(d, "ComboBox1");
            QStringList items;
            for (int i = 0; i < rel->count(); ++i) items << rel->itemText(i);
            QCOMPARE(items, QStringList({"=", "in", "EX", "MS", "FR", "GR", "Go", "Dl"}));
            QCOMPARE(Child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("Больной.Кашель"));  // as left last time
            ClickLine(d, "TextListBox3", 0);
            ClickLine(d, "TextListBox1", 0);
            // A slot of "Цель" is written without its frame, unlike "Больной.Кашель" above.
            QCOMPARE(Child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("Диагноз"));
            rel->setEditText(QStringLiteral("FR"));
            QCOMPARE(Child<QComboBox>(d, "ComboBox2")->count(), 0);
            // The relation is compared with regard to case: "FR" offers no frame names, "Fr"
            // offers both.
            rel->setEditText(QStringLiteral("Fr"));
            QCOMPARE(Child<QComboBox>(d, "ComboBox2")->count(), 2);
            rel->setEditText(QStringLiteral("verylongrel"));
            Type(d, "Edit3", QStringLiteral("много"));
            Click(d, "Button1");  // not a whole number: error, stays open, nothing added
            QVERIFY(boxes->Saw(QStringLiteral("error: ")));
            QVERIFY(d->isVisible());
            QVERIFY(st().Rules[0]->Conclusions.empty());
            // An empty certainty is no error, unlike the word before it; it is stored as 100.
            Type(d, "Edit3", QString());
            Click(d, "Button1");
        });
        Click(b, "Button7");
        QVERIFY(script.Done());
        QCOMPARE(st().Rules[0]->Conclusions.size(), 1u);
        // A relation keeps 7 characters, so "verylongrel" loses its last four.
        QCOMPARE(st().Rules[0]->Conclusions[0]->Relation(), std::string("verylon"));
        QCOMPARE(st().Rules[0]->Conclusions[0]->Certainty, 100);
        // Changing a condition by double-click, then cancelling another.
        script.Then([](QWidget* d) {
            // The window opens with the stored 44, not the 300 once typed.
            QCOMPARE(Child<QLineEdit>(d, "Edit3")->text(), QStringLiteral("44"));
            Type(d, "Edit3", QStringLiteral("75"));
            Click(d, "Button1");
        });
        ClickLine(b, "TextListBox1", 1, true);
        QVERIFY(script.Done());
        QCOMPARE(st().Rules[0]->Conditions[1]->Certainty, 75);
        QCOMPARE(Lines(b, "TextListBox1").at(1), QStringLiteral("Больной.Кашель <> нет, 75"));
        // Cancelling a new condition adds nothing, so the count below is still 2.
        script.Then(Press("Button2"));
        Click(b, "Button5");
        QVERIFY(script.Done());
        QCOMPARE(st().Rules[0]->Conditions.size(), 2u);
    }
};

// Makes the application object and runs the private slots as tests. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(FramesRulesTest)
#include "frames_rules_test.moc"
